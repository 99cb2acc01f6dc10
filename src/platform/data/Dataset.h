#pragma once

#include "platform/data/DataError.h"
#include "platform/data/Field.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace data {

class FilterExpression;

enum class DatasetState { Inactive, Browse, Edit, Insert };

// Rows read from a server result are decoded only when touched, so opening a large
// result costs little more than receiving it.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual QVariant value(int row, int column) const = 0;
    // Whether value() would give no value, found without decoding it.
    virtual bool isNull(int row, int column) const { return isNullValue(value(row, column)); }
    static bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }
};

struct Record
{
    enum class State { Unchanged, Inserted, Modified };

    std::vector<QVariant> values;   // empty while the row still lives only in the source
    int source = -1;                // row index in the dataset's RowSource

    // What a row remembers of its past lives aside, made on the first write, so that an open
    // list of many rows that nobody edits pays nothing for it. Reading it from a const row
    // never makes it.
    // Key values as last read, for updates and deletes.
    std::vector<QVariant> &original() { return history().original; }
    const std::vector<QVariant> &original() const { return view().original; }
    // A query's row: each column's text as the server last sent it (empty while that is still
    // the row source's), compared exactly on update and delete to find changes made meanwhile.
    std::vector<std::optional<QByteArray>> &asRead() { return history().asRead; }
    const std::vector<std::optional<QByteArray>> &asRead() const { return view().asRead; }
    // Change log of an in-memory table (its storage format records each row's state), and the
    // values before the first change (Inserted: as appended).
    State state() const { return view().state; }
    void setState(State state) { history().state = state; }
    std::vector<QVariant> &stored() { return history().stored; }
    const std::vector<QVariant> &stored() const { return view().stored; }

    Record() = default;
    Record(const Record &other) : values(other.values), source(other.source), m_history(copy(other)) {}
    Record &operator=(const Record &other)
    {
        if (this != &other) {
            values = other.values;
            source = other.source;
            m_history = copy(other);
        }
        return *this;
    }
    Record(Record &&) noexcept = default;
    Record &operator=(Record &&) noexcept = default;

private:
    struct History
    {
        std::vector<QVariant> original;
        std::vector<std::optional<QByteArray>> asRead;
        State state = State::Unchanged;
        std::vector<QVariant> stored;
    };
    History &history()
    {
        if (!m_history)
            m_history = std::make_unique<History>();
        return *m_history;
    }
    const History &view() const
    {
        static const History none;
        return m_history ? *m_history : none;
    }
    static std::unique_ptr<History> copy(const Record &r)
    {
        return r.m_history ? std::make_unique<History>(*r.m_history) : nullptr;
    }
    std::unique_ptr<History> m_history;
};

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };

// The common dataset: typed fields, rows, a current row, edit states, navigation,
// filtering, master/detail, and the events screens hook into.
//
// Subclasses supply the rows (open), and how a post or delete reaches storage.
class Dataset : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(Dataset &)>;
    using FilterHandler = std::function<bool(Dataset &)>;

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // Every dataset of the process, in the order made (what must be settled before it ends).
    static QList<Dataset *> all();

    // --- fields
    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int index) { return *m_fields.at(size_t(index)); }
    const Field &field(int index) const { return *m_fields.at(size_t(index)); }
    Field *findField(const QString &name) const;               // case-insensitive; null when absent
    Field &fieldByName(const QString &name) const;             // throws DataError when absent
    QStringList fieldNames() const;
    // Field definitions added before opening (calculated fields, or a MemTable's columns).
    void addFieldDef(const FieldDef &def);
    const std::vector<FieldDef> &fieldDefs() const { return m_extraDefs; }
    // Marks fields required / read-only by name (applies at each open).
    void setRequiredFields(const QStringList &names) { m_requiredNames = names; applyFieldFlags(); }
    void setReadOnlyFields(const QStringList &names) { m_readOnlyNames = names; applyFieldFlags(); }
    void setDisplayLabel(const QString &field, const QString &label);
    // Sets a field's display label unless one is set already: a grid offers its heading, so
    // that messages name the field as the user sees it.
    void offerDisplayLabel(const QString &field, const QString &label);
    // The name a message gives a field: the caption of a box linked to it, else its display
    // label.
    QString captionOf(const Field &field) const;
    // A server error's message with the column it is about (its PG_DIAG_COLUMN_NAME, "val_mon")
    // named by that field's caption.
    QString withCaptions(const DataError &error) const;

    // --- state
    bool active() const { return m_state != DatasetState::Inactive; }
    DatasetState state() const { return m_state; }
    bool isEditing() const { return m_state == DatasetState::Edit || m_state == DatasetState::Insert; }
    // The pending edit's post was refused because another user changed the row meanwhile.
    bool postRefused() const { return m_postRefused; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    void open();
    void close();
    void setActive(bool active) { active ? open() : close(); }
    // Re-reads with the current parameters, keeping the current row (by key where the
    // dataset has one) when it still exists. A pending edit is posted first, except one whose
    // post was refused because another user changed the row: that edit is dropped, so the
    // refresh shows the other user's values.
    virtual void refresh();
    // Re-reads the current row from storage (no-op when the dataset cannot); a pending edit
    // as for refresh().
    virtual void refreshRecord();

    // --- navigation over the visible (filtered, sorted) rows
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_current + 1; } // 1-based; 0 when empty
    // The record shown at a visible row (0-based), and the visible row of a record: the same
    // record found again after a post or a new order moved it (-1: none).
    int recordAt(int row) const { return row >= 0 && row < int(m_view.size()) ? m_view[size_t(row)] : -1; }
    int rowOfRecord(int record) const;
    void setRecNo(int recNo);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    bool locate(const QStringList &fields, const QVariantList &values, int options = 0);
    bool locate(const QString &field, const QVariant &value, int options = 0)
    { return locate(QStringList{field}, QVariantList{value}, options); }

    // Values of a visible row without moving the current row (grids).
    QVariant valueAt(int row, int column) const;
    // A visible row's value as the text storage last gave it; none where there is no such text.
    virtual std::optional<QByteArray> storedText(int /*row*/, int /*column*/) const { return std::nullopt; }
    // A visible row's value as the server sent it, for a writer that would otherwise decode
    // every value only to format it again: true while the row shows that text's value as read
    // (nothing written to it here) and the text reads back as the field's type says; a null
    // value gives a null view. No copy: the view lives until the dataset is closed or re-read.
    virtual bool sourceText(int /*row*/, int /*column*/, QByteArrayView & /*text*/) const { return false; }
    // Current row values: the edit buffer while editing.
    QVariant currentValue(int column) const;
    bool currentIsNull(int column) const;
    void setCurrentValue(int column, const QVariant &value);

    // --- editing
    void edit();
    void append();
    void insert() { append(); }
    void post();
    void cancel();
    void remove(); // delete the current row
    // Posts when editing; used before actions that need the row saved.
    void checkBrowseMode();

    // --- filtering
    void setFilter(const QString &expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool on);
    bool filterCaseInsensitive() const { return m_filterCaseInsensitive; }

    // --- ordering (MemTable index; a Query keeps its SQL order unless set)
    // "a;b": by a, then b; a name ending in ":D" orders that field descending ("a:D;b"). Text
    // that reads as an amount or a dd.MM.yyyy day orders by its value, before other text.
    void setIndexFieldNames(const QString &names);
    QString indexFieldNames() const { return m_indexFieldNames; }

    // --- master/detail: this dataset follows master's current row by key fields.
    // masterFields name the master's columns; detailFields this dataset's columns (and,
    // for a query, its parameters take the master's values by the master field names).
    void setMaster(Dataset *master, const QStringList &masterFields, const QStringList &detailFields);
    Dataset *master() const { return m_master; }
    QStringList masterFields() const { return m_masterFields; }
    QStringList detailFields() const { return m_detailFields; }

    // Key fields identify a row for refresh, update and delete.
    void setKeyFields(const QStringList &keys) { m_keyFields = keys; }
    QStringList keyFields() const { return m_keyFields; }
    QVariantList keyValues() const;

    // Copies the visible rows of source into this (active) dataset by column name.
    void appendRowsFrom(Dataset &source);

    // --- events
    Handler beforeOpen, afterOpen, afterClose, onNewRecord, beforePost, afterPost, beforeDelete,
        afterDelete, afterScroll, onCalcFields, afterEdit, afterInsert, afterCancel, afterRefresh;
    FilterHandler onFilterRecord;

    // Disables/enables the model notifications (bulk work); each level counts.
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

signals:
    void structureChanged();              // opened, closed, re-filtered, re-sorted: reset views
    void rowChanged(int row);             // a visible row's values changed
    void currentChanged(int row);         // the current row moved (-1 when none)
    void stateChanged(data::DatasetState state);
    void editValueChanged(int column);    // a field of the edit buffer was set
    void reopened();                      // re-read from storage (open, refresh): details follow
    void aboutToPost();                   // controls hand over what the user is still typing

protected:
    // Subclass hooks.
    virtual void doOpen() = 0; // set fields (setFieldDefs) and rows (setRows)
    virtual void doClose() {}
    // Writes a new or changed record; may replace rec's values with what storage returns.
    virtual void doPostInsert(Record &rec) { (void)rec; }
    virtual void doPostUpdate(Record &rec, const std::vector<bool> &changed) { (void)rec; (void)changed; }
    virtual void doDelete(const Record &rec) { (void)rec; }
    virtual bool doRefreshRecord(Record &rec) { (void)rec; return false; }
    virtual void masterChanged();

    void setFieldDefs(const std::vector<FieldDef> &defs);
    void setRows(std::shared_ptr<RowSource> source, int count);
    void setRows(std::vector<Record> rows);
    bool sameStructure(const std::vector<FieldDef> &defs) const;

    std::vector<FieldDef> &mutableFieldDefs() { return m_extraDefs; }
    QVariant recordValue(const Record &rec, int column) const;
    bool recordIsNull(const Record &rec, int column) const;
    void materialize(Record &rec) const;
    void rememberOriginal(Record &rec) const;
    std::vector<Record> &records() { return m_rows; }
    const std::vector<Record> &records() const { return m_rows; }
    Record *currentRecord();
    const Record *visibleRecord(int row) const
    { return row >= 0 && row < int(m_view.size()) ? &m_rows[size_t(m_view[size_t(row)])] : nullptr; }
    int currentRecordIndex() const { return m_current >= 0 ? m_view[size_t(m_current)] : -1; }
    // Rebuilds the visible rows (filter, master range, order) keeping a row when possible.
    void rebuildView(int keepRecord = -1);
    bool masterValuesAvailable(QVariantList &values) const;
    void calcRecord(Record &rec);
    void setStateInternal(DatasetState state);
    QVariantList keyValuesOf(const Record &rec) const;
    int findRecordByKey(const QVariantList &key) const;
    void notifyScrolled();

    QVariantList m_lastMasterValues;
    bool m_masterFollowsByFilter = true; // MemTable keeps all rows and shows the master's range

private:
    friend class Field;
    void applyFieldFlags();
    void reshow();
    bool recordVisible(const Record &rec);
    void connectMaster();

    std::vector<std::unique_ptr<Field>> m_fields;
    std::vector<FieldDef> m_extraDefs;
    QStringList m_requiredNames, m_readOnlyNames;
    QHash<QString, QString> m_labels;
    std::vector<Record> m_rows;
    std::shared_ptr<RowSource> m_source;
    std::vector<int> m_view;
    int m_current = -1;
    bool m_bof = true, m_eof = true;
    DatasetState m_state = DatasetState::Inactive;
    bool m_readOnly = false;
    Record m_editBuffer;
    std::vector<bool> m_changed;
    int m_insertAt = -1;

    QString m_filterText;
    bool m_filtered = false;
    bool m_filterCaseInsensitive = false;
    std::unique_ptr<FilterExpression> m_filterExpr;
    QString m_indexFieldNames;
    std::vector<std::pair<int, bool>> m_indexColumns; // field, descending

    Dataset *m_master = nullptr;
    std::vector<Dataset *> m_details; // the datasets following this one
    QStringList m_masterFields, m_detailFields;
    QMetaObject::Connection m_masterConn[3];
    QStringList m_keyFields;
    int m_controlsDisabled = 0;
    bool m_inCalc = false;
    bool m_postRefused = false; // the edit's post found the row changed by someone else
};

// Inline: every value read from a dataset passes here.
Q_ALWAYS_INLINE QVariant Dataset::recordValue(const Record &rec, int column) const
{
    if (!rec.values.empty())
        return column < int(rec.values.size()) ? rec.values[size_t(column)] : QVariant();
    if (rec.source >= 0 && m_source)
        return m_source->value(rec.source, column);
    return {};
}

// Inline with Field::value: a loop over every field of every row (export, sums, locate) spends
// a tenth of its time in the calls otherwise.
inline QVariant Dataset::currentValue(int column) const
{
    if (Q_UNLIKELY(isEditing() || m_inCalc))
        return recordValue(m_editBuffer, column);
    if (m_current < 0)
        return {};
    return recordValue(m_rows[size_t(m_view[size_t(m_current)])], column);
}

// recordValue's null test: a typed caller asks isNull() before each value, and a value read from
// the server need not be decoded (a text allocated) to answer it.
Q_ALWAYS_INLINE bool Dataset::recordIsNull(const Record &rec, int column) const
{
    if (!rec.values.empty())
        return column < int(rec.values.size()) ? RowSource::isNullValue(rec.values[size_t(column)]) : true;
    if (rec.source >= 0 && m_source)
        return m_source->isNull(rec.source, column);
    return true;
}

inline bool Dataset::currentIsNull(int column) const
{
    if (Q_UNLIKELY(isEditing() || m_inCalc))
        return recordIsNull(m_editBuffer, column);
    if (m_current < 0)
        return true;
    return recordIsNull(m_rows[size_t(m_view[size_t(m_current)])], column);
}

inline QVariant Field::value() const { return m_dataset->currentValue(m_index); }
inline bool Field::isNull() const { return m_dataset->currentIsNull(m_index); }

} // namespace data
