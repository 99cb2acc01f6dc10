#pragma once

#include "platform/data/Dataset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

#include <functional>

namespace data {

// A grid's view of a dataset: chosen columns with headers and display formats. Its active
// switch is the grid link: off, the grid shows no rows; on again, it reloads from the dataset.
//
// While the dataset edits a row, that row shows the edit buffer; while it inserts, the new
// row appears as an extra last row.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString header;   // the field's display label when empty
        QString format;   // "0.00", "#,##0.00", "dd.MM.yyyy"... (see DisplayFormat.h)
        bool readOnly = false;
        int width = 0;    // pixels; 0 = the grid decides
    };

    explicit DatasetModel(Dataset *dataset = nullptr, QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }
    void setDataset(Dataset *dataset);

    // No columns set: every field of the dataset, in order.
    void setColumns(const QList<Column> &columns);
    void addColumn(const QString &field, const QString &header = {}, const QString &format = {}, bool readOnly = false);
    const QList<Column> &columns() const { return m_columns; }
    // The columns shown (the set list, or the dataset's fields), with headers resolved.
    QList<Column> effectiveColumns() const;

    // The grid link switch.
    void setActive(bool active);
    bool active() const { return m_active; }
    // Off and on: what screens do to reload a grid.
    void reload()
    {
        setActive(false);
        setActive(true);
    }

    // Marks summary rows: a non-empty label for a model row makes it a total row, shown bold
    // with the label in its first empty cell ("Total general"). Rows of an empty label are
    // ordinary.
    void setTotalLabel(std::function<QString(const Dataset &dataset, int row)> label);
    bool hasTotalLabels() const { return bool(m_totalLabel); }
    // The label of a model row (empty for an ordinary row).
    QString totalLabel(int row) const;

    // No cell can be edited.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }

    // Receives the message of a failed edit (a view has no caller to throw to); by default
    // data::reportUserError.
    void setErrorHandler(std::function<void(const QString &)> handler) { m_errorHandler = std::move(handler); }

    // Model row of the dataset's current row (-1 when none or inactive).
    int currentRow() const;
    // Moves the dataset to a model row (posting a pending edit; throws DataError when that fails).
    void setCurrentRow(int row);
    // The dataset field index of a model column (-1 when unknown).
    int fieldIndex(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The dataset's current row moved to this model row (-1 when none).
    void currentRowChanged(int row);

private:
    void connectDataset();
    void resetAll();
    void resolveColumns();
    QVariant cellValue(int row, int field) const;
    QString displayText(int row, int column) const;
    bool insertRowShown() const;
    void reportError(const QString &message) const;

    QPointer<Dataset> m_dataset;
    QList<Column> m_columns;
    struct Resolved
    {
        Column column;
        int field = -1;
        FieldType type = FieldType::String;
    };
    QList<Resolved> m_resolved;
    int m_rowCount = 0;
    bool m_insertRow = false;
    bool m_active = true;
    bool m_readOnly = false;
    std::function<void(const QString &)> m_errorHandler;
    std::function<QString(const Dataset &, int)> m_totalLabel;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace data
