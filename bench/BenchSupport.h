#pragma once

// What the figures share: the connections of both sides of a measurement, the client-documents
// module on the bench database, and raw libpq helpers for the reference side and for making the
// bench's rows.

#include "Bench.h"

#include <QByteArray>

#include <libpq-fe.h>

namespace data {
class Connection;
}

namespace bench {

// conn on the bench database, SSL required as in the application.
void pointAt(data::Connection &conn, const Env &env);

// dmCon (conQiv on the bench database) and dmQiv_cl for the life of this object.
class ClientModule
{
public:
    explicit ClientModule(const Env &env);
    ~ClientModule();
    ClientModule(const ClientModule &) = delete;
    ClientModule &operator=(const ClientModule &) = delete;
};

// A raw libpq connection on the bench database, closed with this object; throws with the
// server's message when it cannot connect.
class RawConnection
{
public:
    explicit RawConnection(const Env &env);
    ~RawConnection() { PQfinish(m_conn); }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;
    operator PGconn *() const { return m_conn; }

private:
    PGconn *m_conn;
};

// Runs SQL (several statements allowed); throws with the server's message on error.
void rawExec(PGconn *c, const char *sql);
inline void rawExec(PGconn *c, const QByteArray &sql) { rawExec(c, sql.constData()); }

// The first value of the first row as a number (a count); -1 when the statement fails.
long long rawCount(PGconn *c, const char *sql);

// Inserts document lines with doc_poz's own triggers off: the bench's documents already carry
// their totals, and recomputing them line by line would only slow the set-up down.
void insertLinesWithoutTriggers(PGconn *c, const char *insertSql);

// Reads every value of a result, as a caller showing all of it would; returns a checksum that
// keeps the reads from being optimised away.
long long readAll(const PGresult *r);

// The process's peak resident size (KiB) since the last call, which starts the count anew.
long peakResidentKiB();

} // namespace bench
