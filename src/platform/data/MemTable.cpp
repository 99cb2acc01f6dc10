/*
 * Keeps a dataset's rows in memory and saves them to, or loads them from, a JSON storage document
 * whose FDBS root holds a Manager, one Table, its ColumnList and its RowList. Helpers in the
 * anonymous namespace translate field types to storage type names and each value to a JSON form
 * and back, with whole numbers checked strictly. Loading parses every row into m_pending before
 * closing, merges the stored columns with the present definitions, then calls open(), whose doOpen
 * moves m_pending into the live rows. The post-insert and post-update hooks fill each record's
 * stored values, which saving writes under "Original" beside "Current".
 */
#include "platform/data/MemTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cmath>
#include <limits>
#include <optional>

namespace data {

namespace {

// Gives the DataType name written for each column; a value outside the enum also becomes
// WideString.
QString storageTypeName(const FieldDef &d)
{
    switch (d.type) {
    case FieldType::String: return QStringLiteral("WideString");
    case FieldType::Integer: return QStringLiteral("Int32");
    case FieldType::LargeInt: return QStringLiteral("Int64");
    case FieldType::Float: return QStringLiteral("Double");
    case FieldType::Numeric: return QStringLiteral("FmtBCD");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::Bytes: return QStringLiteral("Blob");
    }
    return QStringLiteral("WideString");
}

// Matches the name lowercased and in this order: "int64" and "uint64" are tested before the
// startsWith("int") rule, which would otherwise read them as Integer. For example "UInt16" becomes
// Integer and "FmtBCD" becomes Numeric; an unknown name falls back to String.
FieldType typeFromStorage(const QString &t)
{
    const QString s = t.toLower();
    if (s.contains(u"string") || s.contains(u"memo"))
        return FieldType::String;
    if (s == u"int64" || s == u"uint64")
        return FieldType::LargeInt;
    if (s.startsWith(u"int") || s.startsWith(u"uint") || s == u"byte" || s == u"sbyte" || s == u"autoinc")
        return FieldType::Integer;
    if (s == u"double" || s == u"single" || s == u"extended" || s == u"currency")
        return FieldType::Float;
    if (s.contains(u"bcd"))
        return FieldType::Numeric;
    if (s == u"boolean")
        return FieldType::Boolean;
    if (s == u"date")
        return FieldType::Date;
    if (s == u"datetime" || s == u"datetimestamp")
        return FieldType::DateTime;
    if (s == u"time")
        return FieldType::Time;
    if (s.contains(u"blob") || s.contains(u"bytes"))
        return FieldType::Bytes;
    return FieldType::String;
}

// Numeric is written as text and Bytes as base64; dates use the compact forms yyyyMMdd,
// yyyyMMdd'T'HHmmsszzz and HHmmsszzz, which fromStorage tries first when reading.
QJsonValue storageValue(const QVariant &v, FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: return QJsonValue(v.toLongLong());
    case FieldType::Float: return QJsonValue(v.toDouble());
    case FieldType::Numeric: return QJsonValue(variantToText(v));
    case FieldType::Boolean: return QJsonValue(v.toBool());
    case FieldType::Date: return QJsonValue(v.toDate().toString(QStringLiteral("yyyyMMdd")));
    case FieldType::DateTime: return QJsonValue(v.toDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz")));
    case FieldType::Time: return QJsonValue(v.toTime().toString(QStringLiteral("HHmmsszzz")));
    case FieldType::Bytes: return QJsonValue(QString::fromLatin1(v.toByteArray().toBase64()));
    case FieldType::String: break;
    }
    return QJsonValue(v.toString());
}

// A whole number of a stored file within [min, max]; a file is outside input, so a fraction,
// an overflow or text that is no number is an error, never a silently wrong value.
qint64 storedWholeNumber(const QJsonValue &j, qint64 min, qint64 max, const QString &typeName)
{
    // Stays empty when the value is neither an exact whole number nor parsable text, and an empty
    // value raises the error below.
    std::optional<qint64> v;
    if (j.isDouble()) {
        const QVariant exact = j.toVariant(); // integers keep all 64 bits; others come as double
        // A JSON integer arrives as LongLong, so values above 2^53 are kept without rounding
        // through double.
        if (exact.typeId() == QMetaType::LongLong) {
            v = exact.toLongLong();
        } else {
            // A double is taken only when finite and integral: 3.0 gives 3, while 3.5, infinity or
            // 1e19 leave v empty.
            const double d = j.toDouble();
            // -2^63 <= d < 2^63 is exactly the range a double converts to qint64 without overflow
            if (std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
                v = qint64(d);
        }
    } else if (j.isString()) {
        bool ok = false;
        // Surrounding spaces are trimmed, so " 42 " gives 42, while "4.2" or "abc" fails.
        const qint64 n = j.toString().trimmed().toLongLong(&ok);
        if (ok)
            v = n;
    }
    // The range is checked after conversion: 3000000000 parses fine but exceeds an Int32 column's
    // max, so it is rejected.
    if (!v || *v < min || *v > max) {
        // The message shows at most 40 characters of the offending value.
        const QString shown = j.isString() ? j.toString() : j.toVariant().toString();
        throw DataError(QStringLiteral("%1 is not a whole number within the range of %2").arg(shown.left(40), typeName));
    }
    return *v;
}

QVariant fromStorage(const QJsonValue &j, FieldType type)
{
    // A missing key or JSON null becomes a null QVariant for every type.
    if (j.isNull() || j.isUndefined())
        return {};
    const QString s = j.toVariant().toString();
    switch (type) {
    case FieldType::Integer:
        // Blank text in a whole-number column reads as null rather than as an error.
        if (j.isString() && j.toString().trimmed().isEmpty())
            return {};
        return int(storedWholeNumber(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                     QStringLiteral("Int32")));
    case FieldType::LargeInt:
        if (j.isString() && j.toString().trimmed().isEmpty())
            return {};
        return qlonglong(storedWholeNumber(j, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                                           QStringLiteral("Int64")));
    case FieldType::Float:
    case FieldType::Numeric: return j.isDouble() ? QVariant(j.toDouble()) : QVariant(s.toDouble());
    // Text counts as true only when it equals "true" in any case; every other text is false.
    case FieldType::Boolean: return j.isBool() ? j.toBool() : (s.compare(u"true", Qt::CaseInsensitive) == 0);
    case FieldType::Date: {
        QDate d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
        // Falls back to an ISO date read from the first 10 characters, which drops any time part.
        return d.isValid() ? d : QDate::fromString(s.left(10), Qt::ISODate);
    }
    case FieldType::DateTime: {
        // Formats are tried in order, with milliseconds, without, and with colons, and then ISO
        // with milliseconds; the first valid result wins.
        for (const char *fmt : {"yyyyMMdd'T'HHmmsszzz", "yyyyMMdd'T'HHmmss", "yyyyMMdd'T'HH:mm:ss"}) {
            QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
            if (dt.isValid())
                return dt;
        }
        return QDateTime::fromString(s, Qt::ISODateWithMs);
    }
    case FieldType::Time: {
        QTime t = QTime::fromString(s, QStringLiteral("HHmmsszzz"));
        return t.isValid() ? t : QTime::fromString(s, Qt::ISODateWithMs);
    }
    case FieldType::Bytes: return QByteArray::fromBase64(s.toLatin1());
    case FieldType::String: break;
    }
    return s;
}

} // namespace

MemTable::MemTable(QObject *parent) : Dataset(parent) {}

// Closes the dataset before its definitions are dropped.
void MemTable::clearFieldDefs()
{
    close();
    mutableFieldDefs().clear();
}

// Runs inside open(): fields are rebuilt from the definitions and the rows loaded by loadFromJson
// are taken over; clearing the moved-from m_pending leaves it empty for the next open.
void MemTable::doOpen()
{
    setFieldDefs(fieldDefs());
    setRows(std::move(m_pending));
    m_pending.clear();
}

// Does nothing when closed; any edit in progress is cancelled before the records go,
// structureChanged is emitted only while controls are enabled, and notifyScrolled is always
// called.
void MemTable::emptyDataset()
{
    if (!active())
        return;
    cancel();
    records().clear();
    rebuildView();
    if (!controlsDisabled())
        emit structureChanged();
    notifyScrolled();
}

// An inserted row's stored copy equals its values, so saving writes the same values under both
// "Original" and "Current".
void MemTable::doPostInsert(Record &rec)
{
    rec.setState(Record::State::Inserted);
    rec.stored() = rec.values;
}

// Only the first change to an Unchanged record captures a before-image, taken from a materialized
// copy of the record at the current index; an Inserted or Modified record keeps the stored values
// it already has, and with no current record nothing is marked.
void MemTable::doPostUpdate(Record &rec, const std::vector<bool> &)
{
    if (rec.state() != Record::State::Unchanged)
        return;
    const int idx = currentRecordIndex();
    if (idx < 0)
        return;
    Record before = records()[size_t(idx)];
    materialize(before);
    rec.setState(Record::State::Modified);
    rec.stored() = before.values;
}

QJsonObject MemTable::toJson() const
{
    QJsonArray columns;
    // SourceID counts from 1 over the written columns only, so skipping calculated fields leaves
    // no gaps.
    int id = 1;
    for (int c = 0; c < fieldCount(); ++c) {
        const Field &f = field(c);
        if (f.calculated())
            continue;
        QJsonObject col{{"Name", f.name()},
                        {"SourceName", f.name()},
                        {"SourceID", id++},
                        {"DataType", storageTypeName(f.def())},
                        {"Searchable", true},
                        {"AllowNull", !f.required()},
                        {"Base", true},
                        {"OAllowNull", !f.required()},
                        {"OInUpdate", true},
                        {"OInWhere", true},
                        {"OriginColName", f.name()}};
        // Size is written only when positive; loading reads a missing Size as 0.
        if (f.size() > 0) {
            col.insert("Size", f.size());
            col.insert("SourceSize", f.size());
        }
        columns.append(col);
    }
    QJsonArray rows;
    const auto &recs = records();
    // With stored set, values come from rec.stored(), and an index past its end gives an invalid
    // value; null or invalid values are left out, and loading reads a missing key back as null.
    auto rowValues = [this](const Record &rec, bool stored) {
        QJsonObject out;
        for (int c = 0; c < fieldCount(); ++c) {
            const Field &f = field(c);
            if (f.calculated())
                continue;
            const QVariant v = stored ? (size_t(c) < rec.stored().size() ? rec.stored()[size_t(c)] : QVariant())
                                      : recordValue(rec, c);
            if (!v.isNull() && v.isValid())
                out.insert(f.name(), storageValue(v, f.type()));
        }
        return out;
    };
    for (size_t r = 0; r < recs.size(); ++r) {
        const Record &rec = recs[r];
        // every row carries its identity and state; a changed row keeps its values as first
        // stored under "Original" and its values now under "Current"
        QJsonObject row{{"RowID", int(r)}};
        switch (rec.state()) {
        case Record::State::Unchanged:
            row.insert("RowState", "Unchanged");
            row.insert("Original", rowValues(rec, false));
            break;
        case Record::State::Inserted:
        case Record::State::Modified:
            row.insert("RowState", rec.state() == Record::State::Inserted ? "Inserted" : "Modified");
            row.insert("Original", rowValues(rec, true));
            row.insert("Current", rowValues(rec, false));
            break;
        }
        rows.append(row);
    }
    QJsonObject table{{"class", "Table"},
                      {"Name", objectName()},
                      {"SourceName", objectName()},
                      {"TabID", 0},
                      {"EnforceConstraints", false},
                      {"MinimumCapacity", 50},
                      {"ColumnList", columns},
                      {"ConstraintList", QJsonArray()},
                      {"ViewList", QJsonArray()},
                      {"RowList", rows}};
    QJsonObject manager{{"UpdatesRegistry", true},
                        {"TableList", QJsonArray{table}},
                        {"RelationList", QJsonArray()},
                        {"UpdatesJournal", QJsonObject{{"Changes", QJsonArray()}}}};
    // The root is always FDBS with Version 15 around the single-table manager.
    return QJsonObject{{"FDBS", QJsonObject{{"Version", 15}, {"Manager", manager}}}};
}

void MemTable::loadFromJson(const QJsonObject &root)
{
    const QJsonObject fdbs = root.value("FDBS").toObject();
    const QJsonArray tables = fdbs.value("Manager").toObject().value("TableList").toArray();
    // Only the first table of TableList is read.
    if (fdbs.isEmpty() || tables.isEmpty())
        throw DataError(QStringLiteral("%1: not a dataset storage document").arg(objectName()));
    const QJsonObject table = tables.first().toObject();
    std::vector<FieldDef> defs;
    for (const QJsonValue &cv : table.value("ColumnList").toArray()) {
        const QJsonObject col = cv.toObject();
        FieldDef d;
        d.name = col.value("Name").toString();
        d.type = typeFromStorage(col.value("DataType").toString());
        // A missing or negative Size becomes 0.
        d.size = std::max(0, col.value("Size").toInt());
        if (d.name.isEmpty())
            throw DataError(QStringLiteral("%1: a column without a name").arg(objectName()));
        defs.push_back(d);
    }
    std::vector<Record> rows;
    const QJsonArray rowList = table.value("RowList").toArray();
    for (qsizetype r = 0; r < rowList.size(); ++r) {
        // a row changed before it was saved holds its latest values under "Current"
        const QJsonObject row = rowList[r].toObject();
        // Uses "Current" when it is an object, otherwise "Original".
        const QJsonObject values = row.value("Current").toObject(row.value("Original").toObject());
        Record rec;
        for (const auto &d : defs) {
            try {
                rec.values.push_back(fromStorage(values.value(d.name), d.type));
            } catch (const DataError &e) {
                // Row numbers in the message count from 1, so the third row is reported as row 3.
                throw DataError(QStringLiteral("%1: row %2, column %3: %4")
                                    .arg(objectName()).arg(r + 1).arg(d.name, e.message()));
            }
        }
        rows.push_back(std::move(rec));
    }
    // Nothing is closed until every row has parsed, so a load that throws leaves the open data and
    // definitions as they were.
    close();
    // keep calculated definitions, take the stored columns
    auto &ours = mutableFieldDefs();
    // Stored columns keep file order; a present definition with the same name, ignoring case,
    // lends required, readOnly, displayLabel and, when the file had none, size; an unmatched
    // calculated definition is appended and an unmatched stored one is dropped.
    std::vector<FieldDef> merged = defs;
    for (const auto &x : ours) {
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const FieldDef &d) { return d.name.compare(x.name, Qt::CaseInsensitive) == 0; });
        if (same == merged.end()) {
            if (x.calculated)
                merged.push_back(x);
        } else {
            same->required = x.required;
            same->readOnly = x.readOnly;
            same->displayLabel = x.displayLabel;
            if (same->size == 0)
                same->size = x.size;
        }
    }
    for (auto &rec : rows)
        rec.values.resize(merged.size());
    ours = merged;
    // The rows reach the live dataset only through doOpen, which open() runs.
    m_pending = std::move(rows);
    open();
}

void MemTable::saveToFile(const QString &path) const
{
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw DataError(QStringLiteral("Cannot create file \"%1\": %2").arg(path, f.errorString()));
    f.write(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
    if (!f.commit())
        throw DataError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, f.errorString()));
}

void MemTable::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString()));
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    // A top-level array is rejected as well as a parse error.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw DataError(QStringLiteral("File \"%1\" is not valid JSON: %2").arg(path, err.errorString()));
    try {
        loadFromJson(doc.object());
    } catch (const DataError &e) {
        throw DataError(QStringLiteral("File \"%1\": %2").arg(path, e.message()));
    }
}

// Copies every source column as a plain writable stored column, so calculated source values become
// ordinary data; rows are appended only after open().
void MemTable::copyFrom(Dataset &source)
{
    close();
    auto &ours = mutableFieldDefs();
    ours.clear();
    for (int c = 0; c < source.fieldCount(); ++c) {
        FieldDef d = source.field(c).def();
        d.readOnly = false;
        d.calculated = false;
        d.serverColumn = false; // a copy writes to no server column
        ours.push_back(d);
    }
    open();
    appendRowsFrom(source);
}

} // namespace data
