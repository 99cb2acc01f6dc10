#include "platform/data/Connection.h"

#include <algorithm>
#include <libpq-fe.h>
#include <poll.h>

namespace data {

void refuseNul(const QByteArray &text, const QString &what)
{
    const qsizetype nul = text.indexOf('\0');
    if (nul < 0)
        return;
    // what comes before it, so the user can tell which value it is
    constexpr qsizetype kShown = 40;
    const QString before = QString::fromUtf8(text.left(qMin(nul, kShown * 4))).left(kShown);
    const QString quoted = before.isEmpty() ? QString()
                                            : QStringLiteral(" (\"%1%2\")").arg(before, before.size() < nul ? QStringLiteral("...") : QString());
    throw DataError(QStringLiteral("Valoarea %1%2 contine caracterul NUL (U+0000), pe care baza de date nu il poate "
                                   "pastra; nu s-a trimis nimic.")
                        .arg(what, quoted));
}

Connection::Connection(QObject *parent) : QObject(parent) {}

Connection::~Connection()
{
    dropSession();
}

QString Connection::errorText(PGconn *conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

QString Connection::resultErrorText(const PGresult *res)
{
    const char *primary = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
    if (primary && *primary)
        return QString::fromUtf8(primary).trimmed();
    return QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
}

namespace {

ServerDiagnostics diagnosticsOf(const PGresult *res)
{
    const auto field = [res](int code) { return QString::fromUtf8(PQresultErrorField(res, code)); };
    return {field(PG_DIAG_SCHEMA_NAME), field(PG_DIAG_TABLE_NAME), field(PG_DIAG_COLUMN_NAME),
            field(PG_DIAG_DATATYPE_NAME), field(PG_DIAG_CONSTRAINT_NAME)};
}

// Both ends probe an idle connection (after `idle` seconds, every `interval`, `count` times), so
// that a peer that vanished (a laptop put to sleep, a pulled cable) is noticed within a couple of
// minutes: the server then ends the session and frees whatever it locked, and this side stops
// waiting on a dead socket.
constexpr const char *kKeepaliveIdle = "30", *kKeepaliveInterval = "10", *kKeepaliveCount = "6";
// Data sent and not acknowledged for this long (milliseconds) fails the connection: a statement
// sent into a cut network ends with an error after half a minute, not the kernel's 15 minutes of
// retransmissions.
constexpr const char *kTcpUserTimeoutMs = "30000";
// Made 0 on every session; older servers than kOldestServerVersion do not know it.
constexpr const char *kIdleSessionSetting = "idle_session_timeout";

} // namespace

QByteArray sessionOptions(int idleInTransactionMs)
{
    QByteArray options = QByteArray("-c tcp_keepalives_idle=") + kKeepaliveIdle +
                         " -c tcp_keepalives_interval=" + kKeepaliveInterval +
                         " -c tcp_keepalives_count=" + kKeepaliveCount;
    // The texts the decoders read and the literals the statements write, whatever the server,
    // the database or the role set as default: dates year first (a 'German, DMY' default would
    // make every date read back invalid), floats to their last digit, bytea in hex, money
    // without a locale's separators, backslashes in literals as plain characters.
    options += " -c DateStyle=ISO,YMD -c IntervalStyle=postgres -c extra_float_digits=3 -c bytea_output=hex"
               " -c lc_monetary=C -c standard_conforming_strings=on";
    // What the statements are written for: read committed transactions (under a serializable
    // default a row another user changed meanwhile fails as "could not serialize" instead of
    // waiting for it and giving the designed message), NULL in an array literal as no value, and
    // the company's own schema alone (a schema ahead of public, such as one named as the user,
    // must not put a function of the same name in place of ours).
    options += " -c default_transaction_isolation=read\\ committed -c array_nulls=on -c search_path=public";
    // A session lives as long as the program wants it: a claim's lock, a listener and the idle
    // session kept for the next statement must not end because a server or role ends idle ones.
    options += QByteArray(" -c ") + kIdleSessionSetting + "=0";
    if (idleInTransactionMs > 0)
        options += " -c idle_in_transaction_session_timeout=" + QByteArray::number(idleInTransactionMs);
    return options;
}

QString serverVersionText(int versionNum)
{
    if (versionNum >= 100000)
        return QStringLiteral("%1.%2").arg(versionNum / 10000).arg(versionNum % 10000);
    return QStringLiteral("%1.%2.%3").arg(versionNum / 10000).arg(versionNum / 100 % 100).arg(versionNum % 100);
}

void refuseOldServer(int versionNum)
{
    if (versionNum >= kOldestServerVersion)
        return;
    throw DataError(QStringLiteral("Serverul bazei de date este PostgreSQL %1; programul lucreaza cu PostgreSQL %2 sau mai nou.")
                        .arg(serverVersionText(versionNum), serverVersionText(kOldestServerVersion).section(u'.', 0, 0)));
}

PGconn *Connection::connectWith(const QByteArray &options) const
{
    const QByteArray host = m_host.toUtf8(), port = QByteArray::number(m_port), db = m_database.toUtf8(),
                     user = m_user.toUtf8(), pass = m_password.toUtf8(), ssl = m_sslMode.toUtf8(),
                     timeout = QByteArray::number(m_connectTimeout);
    const char *keys[] = {"host", "port", "dbname", "user", "password", "sslmode", "client_encoding",
                          "connect_timeout", "application_name", "keepalives", "keepalives_idle",
                          "keepalives_interval", "keepalives_count", "tcp_user_timeout", "options", nullptr};
    const char *vals[] = {host.constData(), port.constData(), db.constData(), user.constData(), pass.constData(),
                          ssl.constData(), "UTF8", timeout.constData(), "wqiv", "1", kKeepaliveIdle,
                          kKeepaliveInterval, kKeepaliveCount, kTcpUserTimeoutMs, options.constData(), nullptr};
    PGconn *conn = PQconnectdbParams(keys, vals, 0);
    if (!conn)
        throw DataError(QStringLiteral("out of memory connecting to the database"));
    return conn;
}

PGconn *Connection::connectNew() const
{
    const QByteArray options = sessionOptions(m_idleInTransactionMs);
    PGconn *conn = connectWith(options);
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString msg = errorText(conn);
        PQfinish(conn);
        // A server older than the setting refuses the session for it before it tells its version:
        // ask once more without it, only to name the version the user has to replace.
        if (msg.contains(QLatin1String(kIdleSessionSetting))) {
            PGconn *probe = connectWith(QByteArray(options).replace(QByteArray(" -c ") + kIdleSessionSetting + "=0", ""));
            const int version = PQstatus(probe) == CONNECTION_OK ? PQserverVersion(probe) : 0;
            PQfinish(probe);
            if (version > 0)
                refuseOldServer(version);
        }
        throw DataError(msg);
    }
    try {
        refuseOldServer(PQserverVersion(conn));
    } catch (...) {
        PQfinish(conn);
        throw;
    }
    return conn;
}

std::unique_ptr<Connection> Connection::twin() const
{
    auto c = std::make_unique<Connection>();
    c->m_host = m_host;
    c->m_port = m_port;
    c->m_database = m_database;
    c->m_user = m_user;
    c->m_password = m_password;
    c->m_sslMode = m_sslMode;
    c->m_connectTimeout = m_connectTimeout;
    c->m_idleInTransactionMs = m_idleInTransactionMs;
    return c;
}

// An idle session the server has ended (restart, terminated backend, network loss)
// shows as a readable socket carrying an error or EOF: find that out before using it.
static bool sessionAlive(PGconn *conn)
{
    if (PQstatus(conn) != CONNECTION_OK)
        return false;
    pollfd pfd{PQsocket(conn), POLLIN | POLLRDHUP, 0};
    if (pfd.fd < 0)
        return false;
    if (poll(&pfd, 1, 0) > 0) {
        if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP))
            return false;
        if (!PQconsumeInput(conn))
            return false;
        // a notice or notification is harmless; a terminated backend leaves the connection bad
        while (PGnotify *n = PQnotifies(conn))
            PQfreemem(n);
    }
    return PQstatus(conn) == CONNECTION_OK;
}

PGconn *Connection::session()
{
    if (m_inTransaction) {
        // never reconnect inside a transaction: its earlier statements would be lost unseen
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK)
            throw DataError(QStringLiteral("the connection to the database was lost during a transaction; "
                                           "nothing of it was saved"));
        return m_conn;
    }
    if (m_conn && !m_explicit && !sessionAlive(m_conn)) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    if (!m_conn)
        m_conn = connectNew();
    return m_conn;
}

void Connection::dropSession()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_explicit = false;
    m_inTransaction = false;
    m_savepoints = 0;
}

void Connection::open()
{
    if (m_explicit && m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return;
    session();
    m_explicit = true;
}

void Connection::close()
{
    dropSession();
}

PgResult Connection::exec(const QByteArray &sql, const PgParams &params)
{
    PGconn *conn = session();
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const auto &p : params) {
        if (p)
            refuseNul(*p, QStringLiteral("parametrului $%1").arg(values.size() + 1));
        values.push_back(p ? p->constData() : nullptr);
    }
    PGresult *raw = PQexecParams(conn, sql.constData(), int(params.size()), nullptr, values.data(), nullptr,
                                 nullptr, 0);
    PgResult res(raw, PQclear);
    const ExecStatusType st = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
        return res;
    QString msg = raw ? resultErrorText(raw) : errorText(conn);
    if (msg.isEmpty())
        msg = errorText(conn);
    const QString state = raw ? QString::fromLatin1(PQresultErrorField(raw, PG_DIAG_SQLSTATE)) : QString();
    const ServerDiagnostics diagnostics = raw ? diagnosticsOf(raw) : ServerDiagnostics();
    if (PQstatus(conn) != CONNECTION_OK) {
        // lost mid-statement: start afresh next time, except inside a transaction, which stays
        // open (and failing) until its owner rolls it back: a statement after this one must not
        // quietly commit on a new session without the ones before
        const bool inTx = m_inTransaction;
        dropSession();
        m_inTransaction = inTx;
    }
    // an administrator's read-only role or database, or a standby server: no fault of the
    // statement, and nothing the server's wording tells a user
    if (state == QLatin1String("25006"))
        throw DataError(QStringLiteral("Baza de date primeste acum doar citiri (utilizatorul, baza de date sau serverul "
                                       "sunt numai pentru citire); nu s-a modificat nimic."),
                        state, diagnostics, msg);
    throw DataError(msg, state, diagnostics);
}

void Connection::begin()
{
    if (m_inTransaction)
        throw DataError(QStringLiteral("a transaction is already open on this connection"));
    exec("BEGIN");
    m_inTransaction = true;
    m_savepoints = 0;
}

namespace {
std::function<bool()> &commitAnswerLost()
{
    static std::function<bool()> lose;
    return lose;
}
} // namespace

void Connection::setCommitAnswerLost(std::function<bool()> lose) { commitAnswerLost() = std::move(lose); }

PgResult Connection::commitUnlessAnswerLost(const std::function<bool()> &lose)
{
    PGconn *conn = session();
    if (!PQsendQuery(conn, "COMMIT"))
        throw DataError(errorText(conn));
    pollfd pfd{PQsocket(conn), POLLOUT, 0};
    while (PQflush(conn) == 1)
        poll(&pfd, 1, 1000);
    pfd = {PQsocket(conn), POLLIN, 0};
    poll(&pfd, 1, 30000); // the server's answer has arrived: the transaction stands
    if (lose()) {
        dropSession();
        throw DataError(QStringLiteral("server closed the connection unexpectedly"));
    }
    PGresult *last = nullptr;
    while (PGresult *r = PQgetResult(conn)) {
        if (last)
            PQclear(last);
        last = r;
    }
    PgResult res(last, PQclear);
    if (last && PQresultStatus(last) == PGRES_COMMAND_OK)
        return res;
    const QString msg = last ? resultErrorText(last) : errorText(conn);
    const QString state = last ? QString::fromLatin1(PQresultErrorField(last, PG_DIAG_SQLSTATE)) : QString();
    if (PQstatus(conn) != CONNECTION_OK)
        dropSession();
    throw DataError(msg.isEmpty() ? errorText(conn) : msg, state);
}

void Connection::commit()
{
    if (!m_inTransaction)
        throw DataError(QStringLiteral("no transaction is open on this connection"));
    PgResult res;
    try {
        const std::function<bool()> lose = commitAnswerLost();
        res = lose ? commitUnlessAnswerLost(lose) : exec("COMMIT");
    } catch (...) {
        m_inTransaction = false;
        if (m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            dropSession();
        throw;
    }
    // COMMIT of a transaction that had failed is answered with a rollback, not an error
    const bool rolledBack = qstrcmp(PQcmdStatus(res.get()), "ROLLBACK") == 0;
    m_inTransaction = false;
    if (rolledBack)
        throw DataError(QStringLiteral("the transaction was rolled back after an error in it; nothing of it was saved"));
}

void Connection::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        dropSession();
        return;
    }
    PGresult *res = PQexec(m_conn, "ROLLBACK");
    const bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
    PQclear(res);
    if (!ok) // a session left in an unknown state is not handed to the next statement
        dropSession();
}

Transaction::Transaction(Connection &con) : m_con(con)
{
    if (!m_con.inTransaction()) {
        m_con.begin();
        return;
    }
    // inside another transaction: a savepoint, so this part can fail alone while the
    // outer one decides for all
    m_savepoint = "wqiv_sp" + QByteArray::number(m_con.m_savepoints + 1);
    m_con.exec("SAVEPOINT " + m_savepoint);
    ++m_con.m_savepoints;
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    if (m_savepoint.isEmpty()) {
        m_con.rollback();
        return;
    }
    m_con.m_savepoints = std::max(0, m_con.m_savepoints - 1);
    try {
        m_con.exec("ROLLBACK TO SAVEPOINT " + m_savepoint);
        m_con.exec("RELEASE SAVEPOINT " + m_savepoint);
    } catch (const DataError &) {
        // the outer transaction is failing as a whole (lost session): its owner rolls it back
    }
}

void Transaction::commit()
{
    m_done = true;
    if (m_savepoint.isEmpty()) {
        m_con.commit();
        return;
    }
    m_con.m_savepoints = std::max(0, m_con.m_savepoints - 1);
    m_con.exec("RELEASE SAVEPOINT " + m_savepoint);
}

int Connection::backendPid()
{
    return PQbackendPID(session());
}

} // namespace data
