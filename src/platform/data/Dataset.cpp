/*
 * Keeps a table of rows in memory, along with a view of them and a current position, and handles
 * browsing, editing, filtering and following a master dataset around the reading and storing that
 * doOpen, doPostInsert, doPostUpdate, doDelete and doRefreshRecord do. m_rows holds the records,
 * and m_view lists the indices of the visible records in display order, built by rebuildView from
 * the master link, the filter and the index field names. m_current is a position in m_view, not in
 * m_rows. Editing works on a copy in m_editBuffer that post() stores back into m_rows. Moving,
 * refreshing or changing the filter calls checkBrowseMode first, so any pending edit is posted
 * before the view changes. A detail dataset registers with its master and follows the master's
 * currentChanged, rowChanged and reopened signals.
 */
#include "platform/data/Dataset.h"
#include "platform/data/FieldLink.h"

#include "platform/data/FilterExpression.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace data {

namespace {
// Lists every live Dataset: the constructor adds it and the destructor removes it. The
// function-local static exists from the first call on, whatever order the datasets are built in.
std::vector<Dataset *> &registry()
{
    static std::vector<Dataset *> datasets;
    return datasets;
}

// How a text orders: one that reads whole as an amount ("9", "10,5", "-3.25", "1.234,5") by its value, one
// that reads as a day (dd.MM.yyyy) by the calendar, as a list read from a sheet is read; amounts
// come before days and days before other text, so that the order stays one order.
struct TextOrder
{
    // compareTextOrders relies on this declaration order, so amounts sort before days and days
    // before other text.
    enum Kind { Amount, Day, Other } kind = Other;
    double amount = 0;
    qint64 day = 0;
};

// Tries an amount first, then a day. For example, "1.234,5" contains both marks, the grouped
// pattern captures ".", the dots are removed and the comma becomes a point, giving 1234.5. "10,5"
// reads as 10.5. A text with only commas, such as "1,234", reads as 1.234. Empty or blank text
// stays Other.
TextOrder textOrder(const QString &text)
{
    TextOrder o;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return o;
    bool ok = false;
    QString dotted = t;
    // "1.234,5" and "1,234.5": the last mark is the decimal one, the other groups thousands
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}([.,])\\d{3}(?:\\1\\d{3})*(?!\\1)[.,]\\d+$"));
    if (t.contains(u'.') && t.contains(u',')) {
        if (const auto m = grouped.match(t); m.hasMatch())
            dotted.remove(m.captured(1).at(0));
    }
    dotted.replace(u',', u'.');
    const double v = QLocale::c().toDouble(dotted, &ok);
    // Non-finite results are refused, and so is any text with an exponent, so "1e3" sorts as text
    // rather than as 1000.
    if (ok && std::isfinite(v) && !t.contains(u'e', Qt::CaseInsensitive)) {
        o.kind = TextOrder::Amount;
        o.amount = v;
        return o;
    }
    if (const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy")); d.isValid()) {
        o.kind = TextOrder::Day;
        o.day = d.toJulianDay();
    }
    return o;
}

// Returns 0 when both are the same kind with equal values, or when both are Other; the caller then
// falls back to case-insensitive text comparison.
int compareTextOrders(const TextOrder &a, const TextOrder &b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == TextOrder::Amount && a.amount != b.amount)
        return a.amount < b.amount ? -1 : 1;
    if (a.kind == TextOrder::Day && a.day != b.day)
        return a.day < b.day ? -1 : 1;
    return 0;
}
} // namespace

Dataset::Dataset(QObject *parent) : QObject(parent)
{
    registry().push_back(this);
}

// Leaves the registry and the master's detail list, and clears each detail's master pointer, so no
// other dataset keeps a pointer to this one after it is gone.
Dataset::~Dataset()
{
    auto &r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    if (m_master)
        std::erase(m_master->m_details, this);
    for (Dataset *d : m_details)
        d->m_master = nullptr;
}

// A snapshot: datasets built or destroyed afterwards do not change the returned list.
QList<Dataset *> Dataset::all()
{
    return QList<Dataset *>(registry().begin(), registry().end());
}

// ---------------------------------------------------------------- fields

Field *Dataset::findField(const QString &name) const
{
    // Linear and case-insensitive; the first field whose name matches wins.
    for (const auto &f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &Dataset::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    // The message names this dataset by its objectName, so an unknown field can be traced to the
    // dataset it was looked up in.
    throw DataError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names << f->name();
    return names;
}

void Dataset::addFieldDef(const FieldDef &def)
{
    // The definition only takes effect at the next setFieldDefs. sameStructure counts extra
    // definitions, so adding one that is not in the query forces the fields to be rebuilt.
    m_extraDefs.push_back(def);
}

void Dataset::setDisplayLabel(const QString &field, const QString &label)
{
    // Stored under the lower-cased name, so applyFieldFlags applies it again to fields rebuilt
    // later, matching case-insensitively.
    m_labels.insert(field.toLower(), label);
    if (Field *f = findField(field))
        f->def().displayLabel = label;
}

void Dataset::offerDisplayLabel(const QString &field, const QString &label)
{
    // A label offered for a field that already has one, from setDisplayLabel or an earlier offer,
    // is ignored, as is an empty label.
    if (label.isEmpty() || m_labels.contains(field.toLower()))
        return;
    setDisplayLabel(field, label);
}

QString Dataset::captionOf(const Field &field) const
{
    // A caption from FieldLink for this dataset and field takes precedence over the field's own
    // display label.
    const QString linked = FieldLink::captionFor(this, field.name());
    return linked.isEmpty() ? field.displayLabel() : linked;
}

QString Dataset::withCaptions(const DataError &error) const
{
    // The column comes from the error's own field, not from its wording: a server writing its
    // messages in another language quotes the name in its own marks (German: »val_mon«).
    const QString column = error.diagnostics().column;
    // The message is returned unchanged when the server named no column, named one this dataset
    // does not have, or when the caption is the column name itself.
    const Field *f = column.isEmpty() ? nullptr : findField(column);
    if (!f)
        return error.message();
    const QString caption = captionOf(*f);
    if (caption == f->name())
        return error.message();
    // the name as a whole word, whatever marks quote it
    const QRegularExpression name(QStringLiteral("(?<![\\w$])%1(?![\\w$])").arg(QRegularExpression::escape(column)),
                                  QRegularExpression::UseUnicodePropertiesOption);
    QString out = error.message();
    out.replace(name, caption);
    return out;
}

// Only ever sets required and readOnly, never clears them, so flags from the field definitions
// stay.
void Dataset::applyFieldFlags()
{
    for (auto &f : m_fields) {
        if (m_requiredNames.contains(f->name(), Qt::CaseInsensitive))
            f->def().required = true;
        if (m_readOnlyNames.contains(f->name(), Qt::CaseInsensitive))
            f->def().readOnly = true;
        auto it = m_labels.constFind(f->name().toLower());
        if (it != m_labels.constEnd())
            f->def().displayLabel = *it;
    }
}

// The expected field count is the number of definitions plus the extra definitions not named among
// them. For example, 3 definitions and 1 extra with a new name need 4 fields. Only the first
// defs.size() fields are compared, by exact (case-sensitive) name and type.
bool Dataset::sameStructure(const std::vector<FieldDef> &defs) const
{
    size_t extra = 0;
    for (const auto &d : m_extraDefs)
        if (!std::any_of(defs.begin(), defs.end(), [&](const FieldDef &x) { return x.name.compare(d.name, Qt::CaseInsensitive) == 0; }))
            ++extra;
    if (m_fields.size() != defs.size() + extra)
        return false;
    for (size_t i = 0; i < defs.size(); ++i)
        if (m_fields[i]->name() != defs[i].name || m_fields[i]->type() != defs[i].type)
            return false;
    return true;
}

void Dataset::setFieldDefs(const std::vector<FieldDef> &defs)
{
    if (!m_fields.empty() && sameStructure(defs))
        return; // keep Field objects (and references to them) across re-queries
    // Rebuilding destroys every Field, so references to the old fields stop being valid from here
    // on.
    m_fields.clear();
    int i = 0;
    for (const auto &d : defs) {
        FieldDef def = d;
        // a calculated/extra definition of the same name adds its flags
        for (const auto &x : m_extraDefs)
            if (x.name.compare(d.name, Qt::CaseInsensitive) == 0) {
                // A flag set by either definition stays set, and a non-empty extra label replaces
                // the query's label.
                def.required = def.required || x.required;
                def.readOnly = def.readOnly || x.readOnly;
                if (!x.displayLabel.isEmpty())
                    def.displayLabel = x.displayLabel;
            }
        m_fields.push_back(std::make_unique<Field>(this, i++, def));
    }
    // Extra definitions that match no query column are appended after the query's fields, taking
    // the next indices.
    for (const auto &x : m_extraDefs)
        if (!std::any_of(defs.begin(), defs.end(), [&](const FieldDef &d) { return x.name.compare(d.name, Qt::CaseInsensitive) == 0; }))
            m_fields.push_back(std::make_unique<Field>(this, i++, x));
    applyFieldFlags();
}

// ---------------------------------------------------------------- rows

void Dataset::setRows(std::shared_ptr<RowSource> source, int count)
{
    // Each record keeps only its position in the source; its values are read from the source when
    // needed. materialize copies them into the record when it must hold them.
    m_source = std::move(source);
    m_rows.clear();
    m_rows.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        m_rows[size_t(i)].source = i;
    // calcRecord itself runs only when there is both a handler and a calculated field, so rows
    // stay unread from the source unless calculation applies.
    const bool needsCalc = onCalcFields || std::any_of(m_fields.begin(), m_fields.end(), [](const auto &f) { return f->calculated(); });
    // Key values as read are taken when a row is first edited or deleted (see edit()).
    if (needsCalc)
        for (auto &r : m_rows)
            calcRecord(r);
}

void Dataset::setRows(std::vector<Record> rows)
{
    m_source.reset();
    // Rows given directly have no source, so each one is materialized, calculated and has its key
    // values remembered at once.
    m_rows = std::move(rows);
    for (auto &r : m_rows) {
        materialize(r);
        calcRecord(r);
        rememberOriginal(r);
    }
}

void Dataset::materialize(Record &rec) const
{
    // A record that already holds a value for every field is left as it is; otherwise each column
    // is read through recordValue and the record is replaced in full.
    if (int(rec.values.size()) >= fieldCount())
        return;
    std::vector<QVariant> vals(static_cast<size_t>(fieldCount()));
    for (int c = 0; c < fieldCount(); ++c)
        vals[size_t(c)] = recordValue(rec, c);
    rec.values = std::move(vals);
}

void Dataset::rememberOriginal(Record &rec) const
{
    // One entry per name in m_keyFields, in the same order; a key name with no matching field
    // gives a null value. This keeps the size equal to the number of key fields, which edit() and
    // remove() test.
    rec.original().clear();
    for (const QString &k : m_keyFields) {
        Field *f = findField(k);
        rec.original().push_back(f ? recordValue(rec, f->index()) : QVariant());
    }
}

QVariantList Dataset::keyValuesOf(const Record &rec) const
{
    QVariantList out;
    for (const QString &k : m_keyFields) {
        Field *f = findField(k);
        out << (f ? recordValue(rec, f->index()) : QVariant());
    }
    return out;
}

QVariantList Dataset::keyValues() const
{
    // While editing, returns the edit buffer's key values, including any keys the user has
    // changed; with no current row, returns an empty list.
    if (isEditing())
        return keyValuesOf(m_editBuffer);
    if (m_current < 0)
        return {};
    return keyValuesOf(m_rows[size_t(m_view[size_t(m_current)])]);
}

// Returns an index into m_rows, not a view position. It is the first record whose key values equal
// key, or -1 for an empty key or no match.
int Dataset::findRecordByKey(const QVariantList &key) const
{
    if (key.isEmpty())
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (keyValuesOf(m_rows[i]) == key)
            return int(i);
    return -1;
}

// The handler reads and writes the current row through m_editBuffer. For any other record, the
// record is swapped into the buffer with state Edit and m_inCalc set, so setCurrentValue writes to
// it without checks. Both the buffer and the state are restored on return and on an exception.
void Dataset::calcRecord(Record &rec)
{
    const bool hasCalc = std::any_of(m_fields.begin(), m_fields.end(), [](const auto &f) { return f->calculated(); });
    if (!onCalcFields || !hasCalc)
        return;
    materialize(rec);
    if (&rec == &m_editBuffer) { // the row being edited: the handler works on it directly
        // Restores the earlier flag rather than clearing it, so a calculation run while a filter
        // handler is active leaves that handler's flag set.
        const bool was = m_inCalc;
        m_inCalc = true;
        try {
            onCalcFields(*this);
        } catch (...) {
            m_inCalc = was;
            throw;
        }
        m_inCalc = was;
        return;
    }
    // Run the handler with rec as the current row's buffer.
    Record saved = std::move(m_editBuffer);
    DatasetState savedState = m_state;
    m_editBuffer = std::move(rec);
    m_inCalc = true;
    m_state = DatasetState::Edit;
    try {
        onCalcFields(*this);
    } catch (...) {
        m_inCalc = false;
        m_state = savedState;
        rec = std::move(m_editBuffer);
        m_editBuffer = std::move(saved);
        throw;
    }
    m_inCalc = false;
    m_state = savedState;
    rec = std::move(m_editBuffer);
    m_editBuffer = std::move(saved);
}

// Maps the current view position to its record in m_rows; returns null when there is no current
// row.
Record *Dataset::currentRecord()
{
    if (m_current < 0)
        return nullptr;
    return &m_rows[size_t(m_view[size_t(m_current)])];
}

// row is a view position; a position outside the view gives a null QVariant.
QVariant Dataset::valueAt(int row, int column) const
{
    if (row < 0 || row >= int(m_view.size()))
        return {};
    return recordValue(m_rows[size_t(m_view[size_t(row)])], column);
}

void Dataset::setCurrentValue(int column, const QVariant &value)
{
    // Inside a calculation or filter handler the value goes straight into the buffer: no
    // edit-state or read-only checks, no change flag, no recalculation and no signal.
    if (m_inCalc) {
        m_editBuffer.values[size_t(column)] = value;
        return;
    }
    if (!isEditing())
        throw DataError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    Field &f = field(column);
    if (f.readOnly() || f.calculated())
        throw DataError(QStringLiteral("Campul \"%1\" nu poate fi modificat.").arg(captionOf(f)));
    materialize(m_editBuffer);
    m_editBuffer.values[size_t(column)] = value;
    // Marks the column as changed; post() passes these flags to doPostUpdate.
    m_changed[size_t(column)] = true;
    calcRecord(m_editBuffer);
    emit editValueChanged(column);
}

// ---------------------------------------------------------------- view

bool Dataset::masterValuesAvailable(QVariantList &values) const
{
    // Gives no values when there is no master, the master is closed, or the master is empty and
    // not inserting. Otherwise the values follow the order of m_masterFields.
    values.clear();
    if (!m_master || !m_master->active() || (m_master->isEmpty() && m_master->state() != DatasetState::Insert))
        return false;
    for (const QString &mf : m_masterFields)
        values << m_master->fieldByName(mf).value();
    return true;
}

bool Dataset::recordVisible(const Record &rec)
{
    // When following by filter, no master values means no rows are shown. Each detail field must
    // equal the master value coerced to that field's type, and a detail field name that matches no
    // field hides every row.
    if (m_master && m_masterFollowsByFilter) {
        if (m_lastMasterValues.isEmpty())
            return false;
        for (int i = 0; i < m_detailFields.size(); ++i) {
            Field *f = findField(m_detailFields[i]);
            if (!f || recordValue(rec, f->index()) != f->coerce(m_lastMasterValues.value(i)))
                return false;
        }
    }
    if (!m_filtered)
        return true;
    if (m_filterExpr && !m_filterExpr->evaluate([&](int c) { return recordValue(rec, c); }, m_filterCaseInsensitive))
        return false;
    if (onFilterRecord) {
        // the handler reads the row through the fields
        Record tmp = rec;
        materialize(tmp);
        Record saved = std::move(m_editBuffer);
        m_editBuffer = std::move(tmp);
        m_inCalc = true;
        bool keep = true;
        try {
            keep = onFilterRecord(*this);
        } catch (...) {
            m_inCalc = false;
            m_editBuffer = std::move(saved);
            throw;
        }
        m_inCalc = false;
        m_editBuffer = std::move(saved);
        return keep;
    }
    return true;
}

void Dataset::rebuildView(int keepRecord)
{
    // keepRecord is a record index to stay on; -1 means the record that is current now.
    const int oldRecord = keepRecord >= 0 ? keepRecord : currentRecordIndex();
    const int oldPos = m_current;
    if (m_filtered && !m_filterText.trimmed().isEmpty()) {
        // The expression is parsed again only when its text has changed, but names are bound again
        // on every call, since the fields may have been rebuilt.
        if (!m_filterExpr || m_filterExpr->text() != m_filterText)
            m_filterExpr = std::make_unique<FilterExpression>(m_filterText);
        m_filterExpr->bind([this](const QString &n) { return static_cast<const Field *>(findField(n)); });
    } else {
        m_filterExpr.reset();
    }
    m_indexColumns.clear();
    // For example, "Name; Total:D" sorts by Name ascending, then by Total descending. An unknown
    // name throws from fieldByName.
    for (QString n : m_indexFieldNames.split(u';', Qt::SkipEmptyParts)) {
        n = n.trimmed();
        const bool descending = n.endsWith(QLatin1String(":D"), Qt::CaseInsensitive);
        if (descending)
            n.chop(2);
        m_indexColumns.emplace_back(fieldByName(n.trimmed()).index(), descending);
    }
    m_view.clear();
    // Fast path: with no filter and no master filtering, every record is visible in storage order.
    if (!m_filtered && !(m_master && m_masterFollowsByFilter)) {
        m_view.resize(m_rows.size());
        std::iota(m_view.begin(), m_view.end(), 0); // every row visible
    } else {
        m_view.reserve(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (recordVisible(m_rows[i]))
                m_view.push_back(int(i));
    }
    if (!m_indexColumns.empty()) {
        // what each visible row's texts read as, once per row rather than once per comparison
        std::vector<std::vector<TextOrder>> textOrders(m_indexColumns.size());
        for (size_t k = 0; k < m_indexColumns.size(); ++k) {
            if (field(m_indexColumns[k].first).type() != FieldType::String)
                continue;
            textOrders[k].resize(m_rows.size());
            for (int r : m_view)
                textOrders[k][size_t(r)] = textOrder(recordValue(m_rows[size_t(r)], m_indexColumns[k].first).toString());
        }
        // Stable, so rows whose sort columns are all equal keep their storage order.
        std::stable_sort(m_view.begin(), m_view.end(), [this, &textOrders](int a, int b) {
            for (size_t k = 0; k < m_indexColumns.size(); ++k) {
                const auto &[c, descending] = m_indexColumns[k];
                const QVariant va = recordValue(m_rows[size_t(a)], c), vb = recordValue(m_rows[size_t(b)], c);
                const bool na = va.isNull(), nb = vb.isNull();
                if (na != nb)
                    return na != descending; // a null first, or last when descending
                if (na)
                    continue;
                int cmp;
                if (va.typeId() == QMetaType::QString) {
                    // "9" sorts before "10" as amounts, where plain text comparison would put "10"
                    // first. Text values in a non-String column have no precomputed orders and
                    // fall through to case-insensitive comparison.
                    cmp = textOrders[k].empty() ? 0 : compareTextOrders(textOrders[k][size_t(a)], textOrders[k][size_t(b)]);
                    if (cmp == 0)
                        cmp = va.toString().compare(vb.toString(), Qt::CaseInsensitive);
                }
                else {
                    const auto ord = QVariant::compare(va, vb);
                    cmp = ord == QPartialOrdering::Less ? -1 : ord == QPartialOrdering::Greater ? 1 : 0;
                }
                if (cmp != 0)
                    return descending ? cmp > 0 : cmp < 0;
            }
            return false;
        });
    }
    // Stays on the same record if it is still visible; otherwise keeps the old position, clamped
    // to the view; with an empty view there is no current row.
    m_current = -1;
    if (oldRecord >= 0) {
        auto it = std::find(m_view.begin(), m_view.end(), oldRecord);
        if (it != m_view.end())
            m_current = int(it - m_view.begin());
    }
    if (m_current < 0 && !m_view.empty())
        m_current = std::clamp(oldPos, 0, int(m_view.size()) - 1);
    m_bof = m_current <= 0;
    m_eof = m_view.empty();
}

void Dataset::notifyScrolled()
{
    // currentChanged is held back while controls are disabled, but afterScroll still runs whenever
    // the dataset is open.
    if (m_controlsDisabled == 0)
        emit currentChanged(m_current);
    if (afterScroll && active())
        afterScroll(*this);
}

void Dataset::setStateInternal(DatasetState state)
{
    // Emits only when the state actually changes. open() and post() set m_state directly and
    // always emit.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Dataset::enableControls()
{
    // Disabling nests; only the call that brings the count back to zero emits, telling controls to
    // redraw everything and read the current row.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0) {
        emit structureChanged();
        emit currentChanged(m_current);
    }
}

// ---------------------------------------------------------------- open / close

void Dataset::open()
{
    if (active())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    // The master's values are taken before doOpen, so the query or the view filter sees the row
    // the master is on now.
    if (m_master) {
        m_lastMasterValues.clear();
        masterValuesAvailable(m_lastMasterValues);
    }
    doOpen();
    m_state = DatasetState::Browse;
    m_current = -1;
    rebuildView();
    m_current = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    // The state is set directly rather than through setStateInternal, so stateChanged is emitted
    // even if the state was Browse before.
    emit stateChanged(m_state);
    if (afterOpen)
        afterOpen(*this);
    if (m_controlsDisabled == 0)
        emit structureChanged();
    // Details listen for reopened and re-read even when the master's key values have not changed.
    emit reopened();
    notifyScrolled();
}

void Dataset::close()
{
    if (!active())
        return;
    // The edit buffer is dropped without afterCancel; pending edits are not posted.
    m_editBuffer = Record();
    m_postRefused = false;
    doClose();
    m_rows.clear();
    m_view.clear();
    m_source.reset();
    m_current = -1;
    m_bof = m_eof = true;
    setStateInternal(DatasetState::Inactive);
    if (afterClose)
        afterClose(*this);
    if (m_controlsDisabled == 0) {
        emit structureChanged();
        emit currentChanged(-1);
    }
}

void Dataset::refresh()
{
    if (!active())
        return;
    // An edit refused because another user changed the row is dropped here, as post() notes,
    // rather than posted again by checkBrowseMode.
    if (m_postRefused)
        cancel();
    checkBrowseMode();
    const QVariantList key = keyValues();
    const int pos = m_current;
    doOpen();
    m_current = -1;
    rebuildView(-1);
    // After re-reading, the same row is found by its key values. Without key fields, or when the
    // row is gone or hidden, the old position is kept, clamped to the view.
    int rec = m_keyFields.isEmpty() ? -1 : findRecordByKey(key);
    auto it = std::find(m_view.begin(), m_view.end(), rec);
    if (rec >= 0 && it != m_view.end())
        m_current = int(it - m_view.begin());
    else if (!m_view.empty())
        m_current = std::clamp(pos, 0, int(m_view.size()) - 1);
    m_bof = m_current <= 0;
    m_eof = m_view.empty();
    if (m_controlsDisabled == 0)
        emit structureChanged();
    emit reopened();
    if (afterRefresh)
        afterRefresh(*this);
    notifyScrolled();
}

void Dataset::refreshRecord()
{
    if (!active() || m_current < 0)
        return;
    if (m_postRefused)
        cancel();
    checkBrowseMode();
    const int idx = currentRecordIndex();
    // Works on a materialized copy, so a false from doRefreshRecord leaves the stored row and the
    // view untouched.
    Record rec = m_rows[size_t(idx)];
    materialize(rec);
    if (!doRefreshRecord(rec))
        return;
    calcRecord(rec);
    rememberOriginal(rec);
    m_rows[size_t(idx)] = std::move(rec);
    const int pos = m_current;
    // The new values can move the row in the sort order or hide it under the filter, so the view
    // is rebuilt around this record.
    rebuildView(idx);
    if (m_current == pos && m_controlsDisabled == 0)
        emit rowChanged(m_current);
    else if (m_controlsDisabled == 0)
        emit structureChanged();
    if (m_current != pos)
        notifyScrolled();
    else if (m_controlsDisabled == 0)
        emit currentChanged(m_current); // linked controls re-read the row
}

// ---------------------------------------------------------------- navigation

void Dataset::setRecNo(int recNo)
{
    if (!active() || m_view.empty())
        return;
    checkBrowseMode();
    // recNo is 1-based and clamped: 0 goes to the first row, and 100 on five rows goes to the
    // fifth (index 4).
    const int target = std::clamp(recNo - 1, 0, int(m_view.size()) - 1);
    m_bof = m_eof = false;
    if (target == m_current)
        return;
    m_current = target;
    notifyScrolled();
}

void Dataset::first()
{
    if (!active())
        return;
    checkBrowseMode();
    const int old = m_current;
    // On an empty view the position becomes -1 and both bof and eof are true.
    m_current = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    if (old != m_current)
        notifyScrolled();
}

void Dataset::last()
{
    if (!active())
        return;
    checkBrowseMode();
    const int old = m_current;
    m_current = int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
    if (old != m_current)
        notifyScrolled();
}

void Dataset::next()
{
    if (!active())
        return;
    checkBrowseMode();
    m_bof = false;
    // At the last row only eof is set; there is no move and no signal.
    if (m_current + 1 >= int(m_view.size())) {
        m_eof = true;
        return;
    }
    ++m_current;
    m_eof = false;
    notifyScrolled();
}

void Dataset::prior()
{
    if (!active())
        return;
    checkBrowseMode();
    m_eof = false;
    // At the first row only bof is set; there is no move and no signal.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    --m_current;
    m_bof = false;
    notifyScrolled();
}

bool Dataset::locate(const QStringList &fields, const QVariantList &values, int options)
{
    if (!active())
        return false;
    checkBrowseMode();
    std::vector<Field *> fs;
    // An unknown field name throws before any row is examined.
    for (const QString &n : fields)
        fs.push_back(&fieldByName(n));
    const bool ci = options & int(LocateOption::CaseInsensitive);
    const bool partial = options & int(LocateOption::PartialKey);
    QVariantList wanted;
    // Each wanted value is coerced to its field's type; a missing value becomes null. A null
    // matches only a null.
    for (size_t i = 0; i < fs.size(); ++i)
        wanted << fs[i]->coerce(values.value(int(i)));
    for (int row = 0; row < int(m_view.size()); ++row) {
        const Record &rec = m_rows[size_t(m_view[size_t(row)])];
        bool match = true;
        for (size_t i = 0; i < fs.size() && match; ++i) {
            const QVariant v = recordValue(rec, fs[i]->index());
            const QVariant &w = wanted[int(i)];
            if (v.isNull() || w.isNull())
                match = v.isNull() && w.isNull();
            else if (fs[i]->isText()) {
                const QString a = v.toString(), b = w.toString();
                const auto cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                // With PartialKey, "Ab" matches "Abc"; without it the whole text must match. Case
                // follows the CaseInsensitive option.
                match = partial ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
            } else
                match = v == w;
        }
        // Stops at the first match in view order. With no match, the position and bof/eof are left
        // as they were.
        if (match) {
            m_bof = m_eof = false;
            if (row != m_current) {
                m_current = row;
                notifyScrolled();
            }
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- editing

void Dataset::edit()
{
    if (!active())
        throw DataError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    if (isEditing())
        return;
    if (m_readOnly)
        throw DataError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    // On an empty view, edit() starts a new row instead.
    if (m_current < 0) {
        append();
        return;
    }
    m_editBuffer = *currentRecord();
    // Rows taken from a source get their key values as read here, on their first edit, so
    // doPostUpdate can find the stored row even after its key is changed.
    if (m_editBuffer.original().size() != size_t(m_keyFields.size()))
        rememberOriginal(m_editBuffer);
    materialize(m_editBuffer);
    m_changed.assign(size_t(fieldCount()), false);
    setStateInternal(DatasetState::Edit);
    if (afterEdit)
        afterEdit(*this);
}

void Dataset::append()
{
    if (!active())
        throw DataError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    if (m_readOnly)
        throw DataError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    // Any pending edit is posted first; if that post throws, no new row is started.
    checkBrowseMode();
    m_editBuffer = Record();
    m_editBuffer.values.assign(size_t(fieldCount()), QVariant());
    m_changed.assign(size_t(fieldCount()), false);
    setStateInternal(DatasetState::Insert);
    // a row appended to a detail takes the master's key
    if (m_master) {
        QVariantList mv;
        if (masterValuesAvailable(mv))
            for (int i = 0; i < m_detailFields.size(); ++i)
                if (Field *f = findField(m_detailFields[i])) {
                    m_editBuffer.values[size_t(f->index())] = f->coerce(mv.value(i));
                    m_changed[size_t(f->index())] = true;
                }
    }
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        m_editBuffer = Record();
        setStateInternal(DatasetState::Browse);
        throw;
    }
    calcRecord(m_editBuffer);
    if (afterInsert)
        afterInsert(*this);
    // The current position does not change: the new row lives only in the edit buffer and joins
    // the view when posted.
    if (m_controlsDisabled == 0)
        emit currentChanged(m_current);
}

void Dataset::post()
{
    if (!isEditing())
        return;
    // A receiver may post or cancel the edit itself, so the state is checked again afterwards.
    emit aboutToPost();
    if (!isEditing())
        return;
    if (beforePost)
        beforePost(*this);
    for (const auto &f : m_fields) {
        if (!f->required() || f->calculated())
            continue;
        const QVariant v = recordValue(m_editBuffer, f->index());
        // A missing, null, or (for text fields) empty value is refused, naming the field by its
        // caption; calculated fields are exempt.
        if (!v.isValid() || v.isNull() || (f->isText() && v.toString().isEmpty()))
            throw DataError(QStringLiteral("Campul \"%1\" trebuie completat.").arg(captionOf(*f)));
    }
    Record rec = m_editBuffer;
    materialize(rec);
    int idx;
    if (m_state == DatasetState::Insert) {
        doPostInsert(rec);
        calcRecord(rec);
        rememberOriginal(rec);
        // The new record goes at the end of m_rows, and its index is what rebuildView positions
        // on, wherever the sort order places it.
        m_rows.push_back(std::move(rec));
        idx = int(m_rows.size()) - 1;
    } else {
        idx = currentRecordIndex();
        try {
            doPostUpdate(rec, m_changed);
        } catch (const RowChangedError &) {
            // The edit stays open with the user's values; refresh() and refreshRecord() cancel it
            // before re-reading.
            m_postRefused = true; // the row stays in edit; a refresh drops the edit
            throw;
        }
        calcRecord(rec);
        rememberOriginal(rec);
        m_rows[size_t(idx)] = std::move(rec);
    }
    m_editBuffer = Record();
    m_postRefused = false;
    const int oldPos = m_current;
    const DatasetState wasState = m_state;
    rebuildView(idx);
    m_state = DatasetState::Browse;
    emit stateChanged(m_state);
    if (m_controlsDisabled == 0) {
        // An edited row still at the same position needs only a repaint of that row; an inserted
        // or moved row changes the layout.
        if (wasState == DatasetState::Edit && m_current == oldPos)
            emit rowChanged(m_current);
        else
            emit structureChanged();
    }
    if (afterPost)
        afterPost(*this);
    if (m_current != oldPos || wasState == DatasetState::Insert)
        notifyScrolled();
    else if (m_controlsDisabled == 0)
        emit currentChanged(m_current);
}

void Dataset::cancel()
{
    // The refusal flag is cleared even when there is nothing to cancel.
    m_postRefused = false;
    if (!isEditing())
        return;
    m_editBuffer = Record();
    setStateInternal(DatasetState::Browse);
    if (afterCancel)
        afterCancel(*this);
    if (m_controlsDisabled == 0)
        emit currentChanged(m_current);
}

void Dataset::checkBrowseMode()
{
    // A detail's pending edit belongs to this row: it is stored before this dataset moves or
    // re-reads, where following the master would otherwise drop what the user typed unseen. An
    // edit another user's change already refused, or one under a row not stored yet, is left
    // as before.
    if (m_state != DatasetState::Insert)
        for (size_t i = 0; i < m_details.size(); ++i) {
            Dataset *d = m_details[i];
            if (d->active() && d->isEditing() && !d->m_postRefused)
                d->checkBrowseMode();
        }
    // Callers run this before moving or re-reading; a post that throws stops them before the
    // position changes.
    if (isEditing())
        post();
}

void Dataset::remove()
{
    if (!active())
        throw DataError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    // Deleting an unposted new row only discards it.
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (m_readOnly)
        throw DataError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    // A pending edit is discarded, not posted, before the row is deleted.
    if (m_state == DatasetState::Edit)
        cancel();
    if (m_current < 0)
        throw DataError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    if (beforeDelete)
        beforeDelete(*this);
    const int idx = currentRecordIndex();
    Record rec = m_rows[size_t(idx)];
    if (rec.original().size() != size_t(m_keyFields.size()))
        rememberOriginal(rec);
    materialize(rec);
    // The row leaves m_rows only after doDelete returns, so a failed delete keeps it.
    doDelete(rec);
    m_rows.erase(m_rows.begin() + idx);
    const int pos = m_current;
    m_current = -1;
    rebuildView(-1);
    // Stays at the same position, clamped, which shows the row that followed the deleted one, or
    // the new last row.
    if (!m_view.empty())
        m_current = std::clamp(pos, 0, int(m_view.size()) - 1);
    m_eof = m_view.empty();
    if (m_controlsDisabled == 0)
        emit structureChanged();
    if (afterDelete)
        afterDelete(*this);
    notifyScrolled();
}

// ---------------------------------------------------------------- filter / index

void Dataset::setFilter(const QString &expression)
{
    if (expression == m_filterText)
        return;
    if (!expression.trimmed().isEmpty())
        FilterExpression probe(expression); // refuse a bad expression before changing anything
    m_filterText = expression;
    if (m_filtered)
        reshow();
}

void Dataset::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    reshow();
}

void Dataset::setFilterCaseInsensitive(bool on)
{
    if (on == m_filterCaseInsensitive)
        return;
    m_filterCaseInsensitive = on;
    if (m_filtered)
        reshow();
}

int Dataset::rowOfRecord(int record) const
{
    // Maps a record index to its view position; gives -1 for a negative or hidden record.
    const auto it = std::find(m_view.begin(), m_view.end(), record);
    return record >= 0 && it != m_view.end() ? int(it - m_view.begin()) : -1;
}

void Dataset::setIndexFieldNames(const QString &names)
{
    // Reshows even when the names are the same as before.
    m_indexFieldNames = names;
    reshow();
}

// Shows the rows again after the filter or the order changed.
void Dataset::reshow()
{
    if (!active())
        return;
    checkBrowseMode();
    rebuildView();
    if (m_controlsDisabled == 0)
        emit structureChanged();
    notifyScrolled();
}

// ---------------------------------------------------------------- master / detail

void Dataset::setMaster(Dataset *master, const QStringList &masterFields, const QStringList &detailFields)
{
    // Disconnects from the previous master and leaves its detail list before any new link is made.
    for (auto &c : m_masterConn)
        QObject::disconnect(c);
    if (m_master)
        std::erase(m_master->m_details, this);
    m_master = master;
    m_masterFields = masterFields;
    // With no detail field names, the detail's fields are taken to have the master's names.
    m_detailFields = detailFields.isEmpty() ? masterFields : detailFields;
    m_lastMasterValues.clear();
    if (!m_master)
        return;
    m_master->m_details.push_back(this);
    m_masterConn[0] = connect(m_master, &Dataset::currentChanged, this, [this] { masterChanged(); });
    m_masterConn[1] = connect(m_master, &Dataset::rowChanged, this, [this] { masterChanged(); });
    m_masterConn[2] = connect(m_master, &Dataset::reopened, this, [this] {
        // Makes masterChanged's equality test fail unless the master's values equal this marker,
        // so a reopened master makes the detail re-read even when its key is the same.
        m_lastMasterValues = QVariantList{QVariant::fromValue(QStringLiteral("\x01reopened"))};
        masterChanged();
    });
    if (active())
        masterChanged();
}

void Dataset::masterChanged()
{
    if (!active())
        return;
    // While the master is editing, its key may still change, so the detail waits; the rowChanged
    // or currentChanged signal after the post brings it here again.
    if (m_master && m_master->isEditing())
        return; // follow once the master row is posted
    QVariantList values;
    masterValuesAvailable(values);
    if (values == m_lastMasterValues)
        return;
    // A detail edit still pending here belongs to the previous master row and is discarded.
    if (isEditing())
        cancel();
    m_lastMasterValues = values;
    if (!m_masterFollowsByFilter)
        doOpen(); // a query re-reads with the master's values as parameters
    m_current = -1;
    rebuildView();
    // After following the master, the detail goes to its first row.
    m_current = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    if (m_controlsDisabled == 0)
        emit structureChanged();
    notifyScrolled();
}

void Dataset::appendRowsFrom(Dataset &source)
{
    if (!active())
        throw DataError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    checkBrowseMode();
    std::vector<std::pair<int, int>> map; // source column -> our column
    // Columns are matched by name, case-insensitively; columns with no match, or matching a
    // calculated field here, are not copied.
    for (int c = 0; c < source.fieldCount(); ++c)
        if (Field *f = findField(source.field(c).name()); f && !f->calculated())
            map.emplace_back(c, f->index());
    // Source rows are read in the source's view order, so only the rows it shows, as sorted, are
    // appended; each is stored through doPostInsert.
    for (int row = 0; row < source.recordCount(); ++row) {
        Record rec;
        rec.values.assign(size_t(fieldCount()), QVariant());
        for (auto [sc, dc] : map)
            rec.values[size_t(dc)] = field(dc).coerce(source.valueAt(row, sc));
        doPostInsert(rec);
        calcRecord(rec);
        rememberOriginal(rec);
        m_rows.push_back(std::move(rec));
    }
    // The current record is kept if it is still visible after the new rows are added.
    rebuildView();
    if (m_controlsDisabled == 0)
        emit structureChanged();
    notifyScrolled();
}

} // namespace data
