#include "platform/data/Query.h"

#include <QSet>

#include <libpq-fe.h>
#include <limits>

namespace data {

namespace {

// A column's value as a refusal names it: by the caption the user sees.
QString columnWhat(const Dataset &ds, int c)
{
    return QStringLiteral("campului \"%1\"").arg(ds.captionOf(ds.field(c)));
}

QByteArray quoteIdent(const QString &name)
{
    QByteArray n = name.toUtf8();
    n.replace('"', "\"\"");
    return '"' + n + '"';
}

// Types without an equality operator (json, xml, geometry) are compared as their text,
// which is exact: the text a column's value is read as is its cast to text.
bool comparedAsText(unsigned oid)
{
    switch (oid) {
    case 114:  // json
    case 199:  // json[]
    case 142:  // xml
    case 143:  // xml[]
    case 600:  // point
    case 601:  // lseg
    case 602:  // path
    case 603:  // box
    case 604:  // polygon
    case 628:  // line
    case 718:  // circle
        return true;
    default:
        return false;
    }
}

QByteArray stripTrailingSemicolon(QByteArray sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(';'))
        sql.chop(1);
    return sql;
}

} // namespace

Query::Query(Connection *connection, QObject *parent) : Dataset(parent), m_connection(connection)
{
    m_masterFollowsByFilter = false;
    setReadOnly(true);
}

void Query::setSQL(const QString &sql)
{
    if (active())
        close();
    m_sql = sql;
    m_parsed = parseSql(sql);
}

void Query::setUpdatingTable(const QString &table)
{
    m_table = table;
    m_tableOid = 0;
    setReadOnly(table.isEmpty());
}

Connection &Query::conn() const
{
    if (!m_connection)
        throw DataError(QStringLiteral("%1: no connection").arg(objectName()));
    return *m_connection;
}

PgResult Query::run(const QByteArray &sql, const PgParams &params)
{
    return conn().exec(sql, params);
}

void Query::doOpen()
{
    if (master()) {
        // a detail takes the master row's values as its parameters (null without a master row)
        for (int i = 0; i < masterFields().size(); ++i)
            m_params.setValue(masterFields()[i], m_lastMasterValues.value(i));
    }
    PgResult res = run(m_parsed.text, m_params.bind(m_parsed.names));
    std::vector<FieldDef> defs = resultFieldDefs(res.get());
    m_fromTable.assign(defs.size(), false);
    if (!m_table.isEmpty()) {
        if (!m_tableOid) {
            PgResult t = run("select coalesce(to_regclass($1)::oid, 0)", {m_table.toUtf8()});
            m_tableOid = unsigned(std::strtoul(PQgetvalue(t.get(), 0, 0), nullptr, 10));
            if (!m_tableOid)
                throw DataError(QStringLiteral("%1: table %2 not found").arg(objectName(), m_table));
            PgResult cols = run("select attnum, attname from pg_attribute where attrelid = $1 and attnum > 0 "
                                "and not attisdropped",
                                {QByteArray::number(m_tableOid)});
            m_tableColumns.clear();
            for (int r = 0; r < PQntuples(cols.get()); ++r)
                m_tableColumns.insert(std::atoi(PQgetvalue(cols.get(), r, 0)),
                                      QString::fromUtf8(PQgetvalue(cols.get(), r, 1)));
        }
        // A column is the table's own when it comes from the table under its own name and is
        // the first to do so: an alias, or a second copy of the table joined in (a document's
        // base document), is shown but never written.
        QSet<int> taken;
        for (size_t c = 0; c < defs.size(); ++c) {
            const int attnum = PQftablecol(res.get(), int(c));
            bool own = PQftable(res.get(), int(c)) == m_tableOid && attnum > 0
                && m_tableColumns.value(attnum) == defs[c].name && !taken.contains(attnum);
            if (own && !m_writable.isEmpty())
                own = m_writable.contains(defs[c].name, Qt::CaseInsensitive);
            if (own)
                taken.insert(attnum);
            m_fromTable[c] = own; // joined and computed columns can be set locally, never written
            defs[c].serverColumn = own; // what the server cannot store is refused as it is typed
        }
    }
    m_columnOids.clear();
    for (int c = 0; c < int(defs.size()); ++c)
        m_columnOids.push_back(PQftype(res.get(), c));
    setFieldDefs(defs);
    int rows = PQntuples(res.get());
    if (master() && m_lastMasterValues.isEmpty())
        rows = 0; // a detail under a closed or empty master is empty
    m_rowSource = std::make_shared<PgRowSource>(res, defs);
    setRows(m_rowSource, rows);
}

void Query::doClose()
{
    // The written table is looked up again at the next open: a temporary table made anew
    // for each session has a new identity each time.
    m_tableOid = 0;
    m_rowSource.reset();
}

std::optional<QByteArray> Query::asRead(const Record &rec, int column) const
{
    if (!rec.asRead().empty())
        return column < int(rec.asRead().size()) ? rec.asRead()[size_t(column)] : std::nullopt;
    if (m_rowSource && rec.source >= 0)
        return m_rowSource->text(rec.source, column);
    return std::nullopt;
}

std::optional<QByteArray> Query::storedText(int row, int column) const
{
    const Record *rec = visibleRecord(row);
    if (!rec || column < 0 || column >= int(m_columnOids.size()) || field(column).calculated())
        return std::nullopt;
    return asRead(*rec, column);
}

bool Query::sourceText(int row, int column, QByteArrayView &text) const
{
    const Record *rec = visibleRecord(row);
    // money's text carries a currency sign and group separators: its value is not its text
    if (!rec || !rec->values.empty() || rec->source < 0 || !m_rowSource || column < 0
        || column >= int(m_columnOids.size()) || m_columnOids[size_t(column)] == 790 || field(column).calculated())
        return false;
    text = m_rowSource->view(rec->source, column);
    return true;
}

void Query::takeAsRead(Record &rec)
{
    if (!rec.asRead().empty())
        return;
    rec.asRead().resize(size_t(fieldCount()));
    for (int c = 0; c < fieldCount(); ++c)
        rec.asRead()[size_t(c)] = asRead(rec, c);
}

QByteArray Query::compared(int column) const
{
    QByteArray col = quoteIdent(field(column).name());
    if (column < int(m_columnOids.size()) && comparedAsText(m_columnOids[size_t(column)]))
        col += "::text";
    return col;
}

// The row to write, found by its key as read and, for each of columns, the value it had when
// read: a change another user made meanwhile makes it match nothing.
QByteArray Query::rowAsReadWhere(const Record &rec, const std::vector<int> &columns, PgParams &params) const
{
    QByteArray where;
    for (int k = 0; k < keyFields().size(); ++k) {
        const Field *f = findField(keyFields()[k]);
        if (!where.isEmpty())
            where += " and ";
        if (f && f->index() < int(m_columnOids.size())) {
            // "=": a key is never null, and unlike "is not distinct from" it finds the row by index
            params.push_back(asRead(rec, f->index()));
            where += compared(f->index()) + " = $" + QByteArray::number(params.size());
        } else {
            params.push_back(toPgText(rec.original().at(size_t(k))));
            where += quoteIdent(keyFields()[k]) + " = $" + QByteArray::number(params.size());
        }
    }
    for (int c : columns) {
        if (keyFields().contains(field(c).name(), Qt::CaseInsensitive))
            continue;
        params.push_back(asRead(rec, c));
        where += " and " + compared(c) + " is not distinct from $" + QByteArray::number(params.size());
    }
    return where;
}

bool Query::isWritable(int column) const
{
    return column < int(m_fromTable.size()) && m_fromTable[size_t(column)];
}

QByteArray Query::keyWhere(int firstParam, const QString &alias) const
{
    QByteArray where;
    int p = firstParam;
    for (const QString &k : keyFields()) {
        if (!where.isEmpty())
            where += " and ";
        if (!alias.isEmpty())
            where += alias.toUtf8() + '.';
        where += quoteIdent(k) + " = $" + QByteArray::number(p++);
    }
    return where;
}

void Query::takeReturned(Record &rec, const PgResult &res)
{
    if (PQntuples(res.get()) < 1)
        return;
    takeAsRead(rec);
    const int n = PQnfields(res.get());
    for (int c = 0; c < n; ++c) {
        Field *f = findField(QString::fromUtf8(PQfname(res.get(), c)));
        if (f && isWritable(f->index())) {
            rec.values[size_t(f->index())] =
                resultValue(res.get(), 0, c, fieldTypeForOid(PQftype(res.get(), c)));
            rec.asRead()[size_t(f->index())] = resultText(res.get(), 0, c);
        }
    }
}

bool Query::readBack(Record &rec, const QVariantList &key)
{
    if (keyFields().isEmpty())
        return false;
    const QByteArray sql = "select * from (" + stripTrailingSemicolon(m_parsed.text) + ") as wqiv_row where " +
                           keyWhere(int(m_parsed.names.size()) + 1, QStringLiteral("wqiv_row"));
    PgParams params = m_params.bind(m_parsed.names);
    for (const QVariant &k : key)
        params.push_back(toPgText(k));
    PgResult res = run(sql, params);
    if (PQntuples(res.get()) < 1)
        return false;
    takeAsRead(rec);
    const int n = std::min(PQnfields(res.get()), fieldCount());
    for (int c = 0; c < n; ++c)
        if (!field(c).calculated()) {
            rec.values[size_t(c)] = resultValue(res.get(), 0, c, field(c).type());
            rec.asRead()[size_t(c)] = resultText(res.get(), 0, c);
        }
    return true;
}

PgResult Query::runNamingFields(const QByteArray &sql, const PgParams &params)
{
    try {
        return run(sql, params);
    } catch (const RowChangedError &) {
        throw;
    } catch (const DataError &e) {
        // a field's value refused: said with the field's caption, the server's text as detail
        const QString column = e.diagnostics().column;
        const Field *f = column.isEmpty() ? nullptr : findField(column);
        const QString said = fieldRefusalMessage(e.sqlState(), f ? captionOf(*f) : column);
        if (!said.isEmpty())
            throw DataError(said, e.sqlState(), e.diagnostics(), e.message());
        // the server names columns ("null value in column \"val_mon\""): the user knows boxes
        throw DataError(withCaptions(e), e.sqlState(), e.diagnostics(), e.details());
    }
}

void Query::doPostInsert(Record &rec)
{
    if (m_table.isEmpty())
        throw DataError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    QByteArray cols, vals;
    PgParams params;
    for (int c = 0; c < fieldCount(); ++c) {
        if (!isWritable(c))
            continue;
        const QVariant &v = rec.values[size_t(c)];
        if (!v.isValid() || v.isNull())
            continue; // let the server fill defaults
        if (!cols.isEmpty()) {
            cols += ", ";
            vals += ", ";
        }
        cols += quoteIdent(field(c).name());
        params.push_back(toPgParam(v, columnWhat(*this, c)));
        vals += '$' + QByteArray::number(params.size());
    }
    const QByteArray sql = cols.isEmpty()
        ? "insert into " + m_table.toUtf8() + " default values returning *"
        : "insert into " + m_table.toUtf8() + " (" + cols + ") values (" + vals + ") returning *";
    takeReturned(rec, runNamingFields(sql, params));
    readBack(rec, keyValuesOf(rec));
}

void Query::doPostUpdate(Record &rec, const std::vector<bool> &changed)
{
    if (m_table.isEmpty())
        throw DataError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    if (keyFields().isEmpty())
        throw DataError(QStringLiteral("%1: no key fields to identify the row").arg(objectName()));
    QByteArray set;
    PgParams params;
    std::vector<int> written;
    for (int c = 0; c < fieldCount(); ++c) {
        if (!isWritable(c) || c >= int(changed.size()) || !changed[size_t(c)])
            continue;
        if (!set.isEmpty())
            set += ", ";
        params.push_back(toPgParam(rec.values[size_t(c)], columnWhat(*this, c)));
        set += quoteIdent(field(c).name()) + " = $" + QByteArray::number(params.size());
        written.push_back(c);
    }
    if (set.isEmpty())
        return;
    // the key as read (keys can be edited), and the written columns as read: another user's
    // change to any of them since is not overwritten
    const QByteArray where = rowAsReadWhere(rec, written, params);
    PgResult res = runNamingFields("update " + m_table.toUtf8() + " set " + set + " where " + where + " returning *", params);
    if (PQntuples(res.get()) != 1)
        throw RowChangedError(QStringLiteral("%1: the row was changed by another user since it was read (or deleted); "
                                             "your changes were not saved. Refresh to see the current values.")
                                  .arg(objectName()));
    takeReturned(rec, res);
    readBack(rec, keyValuesOf(rec));
}

void Query::doDelete(const Record &rec)
{
    if (m_table.isEmpty())
        throw DataError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    if (keyFields().isEmpty())
        throw DataError(QStringLiteral("%1: no key fields to identify the row").arg(objectName()));
    // the whole row as read: a row another user changed since is not deleted unseen
    std::vector<int> own;
    for (int c = 0; c < fieldCount(); ++c)
        if (isWritable(c))
            own.push_back(c);
    PgParams params;
    const QByteArray where = rowAsReadWhere(rec, own, params);
    PgResult res = run("delete from " + m_table.toUtf8() + " where " + where, params);
    if (QByteArray(PQcmdTuples(res.get())) == "0")
        throw RowChangedError(QStringLiteral("%1: the row was changed by another user since it was read (or deleted); "
                                             "it was not deleted. Refresh to see the current values.")
                                  .arg(objectName()));
}

bool Query::doRefreshRecord(Record &rec)
{
    return readBack(rec, keyValuesOf(rec));
}

// ---------------------------------------------------------------- Sql

Sql::Sql(Connection *connection, QObject *parent) : QObject(parent), m_connection(connection) {}

void Sql::setSQL(const QString &sql)
{
    m_sql = sql;
    m_parsed = parseSql(sql);
}

int Sql::execute()
{
    if (!m_connection)
        throw DataError(QStringLiteral("%1: no connection").arg(objectName()));
    m_result.reset();
    m_result = m_connection->exec(m_parsed.text, m_params.bind(m_parsed.names));
    const char *n = PQcmdTuples(m_result.get());
    return n && *n ? int(std::min<long long>(std::strtoll(n, nullptr, 10), std::numeric_limits<int>::max())) : 0;
}

static int columnIndex(const PGresult *res, const QString &name)
{
    const int n = PQnfields(res);
    for (int c = 0; c < n; ++c)
        if (QString::fromUtf8(PQfname(res, c)).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool Sql::hasOutput(const QString &name) const
{
    return m_result && columnIndex(m_result.get(), name) >= 0;
}

int Sql::outputRowCount() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

QVariant Sql::outputAt(int row, const QString &name) const
{
    if (!m_result)
        throw DataError(QStringLiteral("%1: not executed").arg(objectName()));
    const int c = columnIndex(m_result.get(), name);
    if (c < 0)
        throw DataError(QStringLiteral("%1: Parameter '%2' not found").arg(objectName(), name));
    if (row >= PQntuples(m_result.get()))
        return {};
    return resultValue(m_result.get(), row, c, fieldTypeForOid(PQftype(m_result.get(), c)));
}

QVariant Sql::outputByName(const QString &name) const
{
    return outputAt(0, name);
}

// ---------------------------------------------------------------- StoredProc

StoredProc::StoredProc(Connection *connection, const QString &functionName, const QStringList &paramNames,
                       QObject *parent)
    : Sql(connection, parent), m_function(functionName)
{
    setObjectName(functionName);
    QStringList args;
    for (const QString &p : paramNames)
        args << u':' + p;
    setSQL(QStringLiteral("select * from %1(%2)").arg(functionName, args.join(QStringLiteral(", "))));
}

QVariant StoredProc::outputByName(const QString &name) const
{
    if (m_result && PQnfields(m_result.get()) == 1 && name.compare(u"result", Qt::CaseInsensitive) == 0
        && columnIndex(m_result.get(), name) < 0)
        return outputAt(0, QString::fromUtf8(PQfname(m_result.get(), 0)));
    return Sql::outputByName(name);
}

} // namespace data
