/*
 * Provides the helpers the figures share. Both sides are pointed at the bench database: an
 * application connection with SSL required, and a libpq connection that throws the server's
 * message when it cannot connect. Statement helpers turn server errors into exceptions, or into -1
 * for a count. Other helpers bulk-insert document lines with user triggers off, compute a checksum
 * over every value of a result, and read and reset the process's peak resident size from /proc.
 */
#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"

#include "platform/data/Connection.h"

#include "BenchSupport.h"

#include <QFile>

#include <stdexcept>
#include <string>

namespace bench {

void pointAt(data::Connection &conn, const Env &env)
{
    conn.setServer(env.host);
    conn.setPort(env.port);
    conn.setDatabase(env.database);
    conn.setUsername(env.user);
    conn.setPassword(env.password);
    conn.setSslMode(QStringLiteral("require"));
}

ClientModule::ClientModule(const Env &env)
{
    // dmCon is made and its conQiv pointed at the bench database before dmQiv_cl is made, so
    // dmQiv_cl never exists while conQiv is unconfigured.
    dmCon = new TdmCon;
    pointAt(*dmCon->conQiv, env);
    dmQiv_cl = new TdmQiv_cl;
}

ClientModule::~ClientModule()
{
    // The globals are freed in the reverse order they were made, and each is set to nullptr
    // afterwards.
    delete dmQiv_cl;
    dmQiv_cl = nullptr;
    delete dmCon;
    dmCon = nullptr;
}

RawConnection::RawConnection(const Env &env) : m_conn(PQconnectdb(env.conninfo().constData()))
{
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The message is copied before PQfinish frees the connection that owns it.
        const std::string err = PQerrorMessage(m_conn);
        PQfinish(m_conn);
        throw std::runtime_error(err);
    }
}

void rawExec(PGconn *c, const char *sql)
{
    // With several statements in sql, the status checked is that of the last one's result.
    PGresult *r = PQexec(c, sql);
    const auto st = PQresultStatus(r);
    const std::string err = PQresultErrorMessage(r);
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(err);
}

long long rawCount(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    // Zero rows and a failed statement both give -1, so a caller comparing a count with >= treats
    // them as too few.
    const long long n = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
                            ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong()
                            : -1;
    PQclear(r);
    return n;
}

void insertLinesWithoutTriggers(PGconn *c, const char *insertSql)
{
    rawExec(c, "alter table doc_poz disable trigger user");
    try {
        rawExec(c, insertSql);
    } catch (...) {
        // Triggers are re-enabled before the error goes on, so a failed insert does not leave them
        // off.
        rawExec(c, "alter table doc_poz enable trigger user");
        throw;
    }
    rawExec(c, "alter table doc_poz enable trigger user");
}

long long readAll(const PGresult *r)
{
    long long sink = 0;
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c)
            sink += PQgetvalue(r, i, c)[0];
    return sink;
}

long peakResidentKiB()
{
    long kib = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                kib = line.mid(6).trimmed().split(' ').value(0).toLong();
    // writing 5 resets the peak to what is resident now
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return kib;
}

} // namespace bench
