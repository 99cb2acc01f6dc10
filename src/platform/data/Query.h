#pragma once

#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/SqlText.h"

namespace data {

// A dataset over a SELECT with :name parameters. A writable query names its table and key
// fields; each post is one statement, and the written row is read back through the query's
// own SQL restricted to the key, so joined and computed columns show the server's values.
class Query : public Dataset
{
    Q_OBJECT
public:
    explicit Query(Connection *connection = nullptr, QObject *parent = nullptr);

    void setConnection(Connection *c) { m_connection = c; }
    Connection *connection() const { return m_connection; }
    void setSQL(const QString &sql);
    QString sql() const { return m_sql; }
    QStringList paramNames() const { return m_parsed.names; }

    void setParam(const QString &name, const QVariant &value) { m_params.setValue(name, value); }
    QVariant param(const QString &name) const { return m_params.value(name); }
    Params &params() { return m_params; }

    // Writes go to this table; columns that do not come from it (joins, expressions) are
    // never written: after a post they show the server's values again. An empty table
    // makes the query read-only.
    void setUpdatingTable(const QString &table);
    QString updatingTable() const { return m_table; }
    // Restricts the written columns (default: every column of the table in the result).
    void setWritableFields(const QStringList &fields) { m_writable = fields; }

    std::optional<QByteArray> storedText(int row, int column) const override;
    bool sourceText(int row, int column, QByteArrayView &text) const override;

protected:
    void doOpen() override;
    void doClose() override;
    void doPostInsert(Record &rec) override;
    void doPostUpdate(Record &rec, const std::vector<bool> &changed) override;
    void doDelete(const Record &rec) override;
    bool doRefreshRecord(Record &rec) override;

private:
    PgResult run(const QByteArray &sql, const PgParams &params);
    // run() for a write: a server message quoting a column names it by its caption.
    PgResult runNamingFields(const QByteArray &sql, const PgParams &params);
    Connection &conn() const;
    bool isWritable(int column) const;
    bool readBack(Record &rec, const QVariantList &key);
    void takeReturned(Record &rec, const PgResult &res);
    QByteArray keyWhere(int firstParam, const QString &alias) const;
    std::optional<QByteArray> asRead(const Record &rec, int column) const;
    void takeAsRead(Record &rec);
    QByteArray compared(int column) const;
    QByteArray rowAsReadWhere(const Record &rec, const std::vector<int> &columns, PgParams &params) const;

    Connection *m_connection = nullptr;
    QString m_sql;
    ParsedSql m_parsed;
    Params m_params;
    QString m_table;
    QStringList m_writable;
    std::vector<bool> m_fromTable;
    unsigned m_tableOid = 0;
    std::vector<unsigned> m_columnOids;               // type of each result column
    std::shared_ptr<PgRowSource> m_rowSource;   // the rows of the last open
    QHash<int, QString> m_tableColumns; // attnum -> name
};

// One statement with :name parameters; each execution commits by itself.
class Sql : public QObject
{
    Q_OBJECT
public:
    explicit Sql(Connection *connection = nullptr, QObject *parent = nullptr);
    void setConnection(Connection *c) { m_connection = c; }
    Connection *connection() const { return m_connection; }
    void setSQL(const QString &sql);
    QString sql() const { return m_sql; }
    void setParam(const QString &name, const QVariant &value) { m_params.setValue(name, value); }
    QVariant param(const QString &name) const { return m_params.value(name); }
    Params &params() { return m_params; }
    QStringList paramNames() const { return m_parsed.names; }

    // Runs the statement; returns the number of rows it affected.
    int execute();
    // Columns of the first row the last execution returned, by name ignoring case.
    QVariant outputByName(const QString &name) const;
    bool hasOutput(const QString &name) const;
    int outputRowCount() const;
    QVariant outputAt(int row, const QString &name) const;

protected:
    Connection *m_connection = nullptr;
    QString m_sql;
    ParsedSql m_parsed;
    Params m_params;
    PgResult m_result;
};

// A server-function call: SELECT * FROM name(:p1, ...). Output columns are read by name,
// ignoring case; a function returning a scalar answers to its own name and to "result".
class StoredProc : public Sql
{
    Q_OBJECT
public:
    StoredProc(Connection *connection, const QString &functionName, const QStringList &paramNames,
               QObject *parent = nullptr);
    QString functionName() const { return m_function; }
    QVariant outputByName(const QString &name) const;

private:
    QString m_function;
};

} // namespace data
