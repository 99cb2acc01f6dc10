#pragma once

#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/Field.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

namespace data {

// SQL with :name parameters rewritten to $n (each name once, in order of first use).
// Literals, quoted identifiers, comments, dollar-quoted bodies and ::casts are left alone.
struct ParsedSql
{
    QByteArray text;
    QStringList names;
};
ParsedSql parseSql(const QString &sql);

// Parameter values by name, names matched ignoring case; values stay between executions.
class Params
{
public:
    void setValue(const QString &name, const QVariant &value) { m_values.insert(name.toLower(), value); }
    QVariant value(const QString &name) const { return m_values.value(name.toLower()); }
    bool contains(const QString &name) const { return m_values.contains(name.toLower()); }
    void clear() { m_values.clear(); }
    PgParams bind(const QStringList &names) const;

private:
    QHash<QString, QVariant> m_values;
};

// The number that `count` ASCII digits at `p` write, or -1 when one of them is not a digit (the
// fixed-width fields of the server's date and time texts).
inline int fixedDigits(const char *p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// A value as PostgreSQL text (no value for null).
std::optional<QByteArray> toPgText(const QVariant &value);
// The same for a statement parameter: refuses a text holding a NUL character (refuseNul), naming
// the value by `what` ("parametrului :pawb", "campului \"Partener\"").
std::optional<QByteArray> toPgParam(const QVariant &value, const QString &what);

// Field definitions of a result, by the columns' type OIDs.
std::vector<FieldDef> resultFieldDefs(const PGresult *res);
FieldType fieldTypeForOid(unsigned oid);
// One value of a result, decoded by its type.
QVariant resultValue(const PGresult *res, int row, int column, FieldType type);
// One value of a result as the server sent it (no value for null).
std::optional<QByteArray> resultText(const PGresult *res, int row, int column);

// The rows of a query's result, each value decoded only when it is read.
class PgRowSource : public RowSource
{
public:
    // defs: the result's own field definitions (resultFieldDefs)
    PgRowSource(PgResult res, const std::vector<FieldDef> &defs);
    QVariant value(int row, int column) const override;
    bool isNull(int row, int column) const override;
    // The value as the server sent it (no value for null).
    std::optional<QByteArray> text(int row, int column) const { return resultText(m_res.get(), row, column); }
    // The same without a copy (a null view for null), valid while this source lives.
    QByteArrayView view(int row, int column) const;

private:
    PgResult m_res;
    std::vector<unsigned char> m_decode; // how each column is decoded
};

} // namespace data
