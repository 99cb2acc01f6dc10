#pragma once

// Sessions of their own on the test company database, for the server functions and triggers
// run as two users at once: one session holds its transaction open while a statement of the
// other runs (sent without waiting), and the test waits until that statement is blocked on a lock
// or done before it lets the first commit.

#include "TestDatabases.h"

#include "platform/data/Connection.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <ostream>
#include <stdexcept>
#include <thread>

// Failures show texts, not their bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace companydb {

inline wqivtest::TestDatabases &dbs() { return wqivtest::TestDatabases::instance(); }

// Runs on the test support's own connection (autocommit).
inline void sql(const QString &text) { dbs().exec(dbs().companyDb(), text); }
inline QString value(const QString &text) { return dbs().queryValue(dbs().companyDb(), text); }

// One database session (one user), connected like the application: as "qiv", SSL required.
class Session
{
public:
    Session()
    {
        const QByteArray host = dbs().host().toUtf8(), port = QByteArray::number(dbs().port()),
                         user = dbs().user().toUtf8(), password = dbs().password().toUtf8(),
                         dbname = dbs().companyDb().toUtf8(), options = data::sessionOptions();
        const char *keys[] = {"host", "port", "user", "password", "dbname", "sslmode", "connect_timeout",
                              "client_encoding", "application_name", "options", nullptr};
        const char *values[] = {host.constData(), port.constData(), user.constData(), password.constData(),
                                dbname.constData(), "require", "10", "UTF8", "wqiv-companydb-test",
                                options.constData(), nullptr};
        m_conn = PQconnectdbParams(keys, values, 0);
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(m_conn);
            PQfinish(m_conn);
            throw std::runtime_error("cannot connect: " + message);
        }
        // a lock that is never released fails the statement instead of hanging the test
        exec(QStringLiteral("set lock_timeout = '60s'; set client_min_messages = warning"));
    }
    ~Session() { PQfinish(m_conn); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    int pid() const { return PQbackendPID(m_conn); }

    // Runs and waits; throws std::runtime_error with the server's primary message on error.
    void exec(const QString &text)
    {
        const QString e = error(text);
        if (!e.isNull())
            throw std::runtime_error(e.toStdString());
    }

    // Runs and waits; the server's primary message, or a null string when it succeeded.
    QString error(const QString &text)
    {
        send(text);
        return finish();
    }

    // First column of the first row.
    QString value(const QString &text)
    {
        PGresult *res = PQexec(m_conn, text.toUtf8().constData());
        QString out;
        const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0;
        if (ok && !PQgetisnull(res, 0, 0))
            out = QString::fromUtf8(PQgetvalue(res, 0, 0));
        const std::string message = ok ? std::string() : std::string(PQerrorMessage(m_conn));
        PQclear(res);
        if (!ok)
            throw std::runtime_error("no value from " + text.toStdString() + ": " + message);
        return out;
    }

    // Sends without waiting for the result.
    void send(const QString &text)
    {
        if (!PQsendQuery(m_conn, text.toUtf8().constData()))
            throw std::runtime_error(std::string("cannot send: ") + PQerrorMessage(m_conn));
    }

    // Has the statement sent last finished?
    bool done()
    {
        PQconsumeInput(m_conn);
        return !PQisBusy(m_conn);
    }

    // Waits for the statement sent last: the primary message of its first error, or a null string.
    QString finish()
    {
        QString first;
        while (PGresult *res = PQgetResult(m_conn)) {
            const ExecStatusType st = PQresultStatus(res);
            if (first.isNull() && st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) {
                const char *m = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
                first = QString::fromUtf8(m ? m : PQresultErrorMessage(res));
            }
            PQclear(res);
        }
        return first;
    }

private:
    pg_conn *m_conn = nullptr;
};

enum class Second { Blocked, Done };

// Sends `text` on `second` and returns once it waits for a lock held by another session, or has
// finished. Bounded: a statement that neither waits nor ends within a minute fails the test.
inline Second sendAndWaitBlockedOrDone(Session &second, const QString &text)
{
    second.send(text);
    const QString blocked = QStringLiteral("select coalesce(cardinality(pg_blocking_pids(%1)) > 0, false)")
                                .arg(second.pid());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (second.done())
            return Second::Done;
        if (value(blocked) == QStringLiteral("t"))
            return Second::Blocked;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the second session neither waited for a lock nor finished: " << text.toStdString();
    return Second::Done;
}

// Two users: the first runs `first` in a transaction it keeps open; meanwhile the second runs
// `second` (in its own implicit transaction); once the second is blocked or done, the first
// commits. Returns the second's error (null when it succeeded); `state` tells whether it had to
// wait for the first: when both touch the same rows it must, since it cannot have finished
// before the first committed without reading what the first was changing.
struct Overlap
{
    QString firstError;
    QString secondError;
    Second state = Second::Done;
};

inline Overlap overlap(const QString &first, const QString &second)
{
    Session a, b;
    Overlap out;
    a.exec(QStringLiteral("begin"));
    out.firstError = a.error(first);
    if (!out.firstError.isNull()) {
        a.exec(QStringLiteral("rollback"));
        ADD_FAILURE() << "the first session failed: " << out.firstError.toStdString();
        return out;
    }
    out.state = sendAndWaitBlockedOrDone(b, second);
    a.exec(QStringLiteral("commit"));
    out.secondError = b.finish();
    return out;
}

} // namespace companydb
