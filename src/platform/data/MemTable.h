#pragma once

#include "platform/data/Dataset.h"

#include <QJsonObject>

namespace data {

// An in-memory dataset: define its fields, open it, append rows. It can be saved to and
// loaded from the dataset storage JSON (root "FDBS"), sorted by an index, and follow a
// master by key fields (it keeps all rows and shows those of the master's current row).
class MemTable : public Dataset
{
    Q_OBJECT
public:
    explicit MemTable(QObject *parent = nullptr);

    // Columns are the field definitions added with addFieldDef() (or taken from a load).
    void clearFieldDefs();
    // Drops every row (stays open).
    void emptyDataset();

    QJsonObject toJson() const;
    void loadFromJson(const QJsonObject &root); // replaces fields and rows, and opens
    void saveToFile(const QString &path) const; // throws DataError when it cannot write
    void loadFromFile(const QString &path);     // throws DataError when unreadable

    // Fields and rows copied from any dataset's visible rows (opens this table).
    void copyFrom(Dataset &source);

protected:
    void doOpen() override;
    // The change log: rows appended since the table was filled or loaded are inserted, rows
    // edited after that are modified; the storage format writes each row with its state.
    void doPostInsert(Record &rec) override;
    void doPostUpdate(Record &rec, const std::vector<bool> &changed) override;

private:
    std::vector<Record> m_pending;
};

} // namespace data
