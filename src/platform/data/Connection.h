#pragma once

#include "platform/data/DataError.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace data {

// Owns a PGresult.
using PgResult = std::shared_ptr<PGresult>;

// A statement's parameter values as sent: text, or no value for NULL.
using PgParams = std::vector<std::optional<QByteArray>>;

// Throws DataError, nothing being sent, when a parameter's text holds a NUL character (U+0000),
// at which libpq's C strings would silently cut it. `what` names the value as the message says
// it: "parametrului :pStatus", "campului \"Partener\"".
void refuseNul(const QByteArray &text, const QString &what);

// The server settings every session of the program starts with (libpq's `options`): keepalive
// probes, the text formats the data layer reads and writes, read committed transactions, the
// schema public alone and no idle-session time-out, whatever the server, database or role set as
// default; idleInTransactionMs > 0 also ends a session left idle inside a transaction after that
// long.
QByteArray sessionOptions(int idleInTransactionMs = 0);

// The oldest server the program works with (as its server_version_num): every session sets
// idle_session_timeout, which PostgreSQL 14 introduced.
constexpr int kOldestServerVersion = 140000;
// A server_version_num as the version users know it: 150004 is "15.4", 90624 "9.6.24".
QString serverVersionText(int versionNum);
// Throws DataError naming the server's version when it is older than kOldestServerVersion.
void refuseOldServer(int versionNum);

// A PostgreSQL connection in disconnected mode: a statement takes a session when it needs
// one and leaves it idle for the next (one TCP+TLS handshake, not one per statement).
// An explicit open() keeps one session, with its temporary tables, until close().
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setServer(const QString &host) { setParam(m_host, host); }
    void setPort(int port) { setParam(m_port, port); }
    void setDatabase(const QString &db) { setParam(m_database, db); }
    void setUsername(const QString &user) { setParam(m_user, user); }
    void setPassword(const QString &password) { setParam(m_password, password); }
    // "disable", "allow", "prefer", "require", "verify-ca", "verify-full"
    void setSslMode(const QString &mode) { setParam(m_sslMode, mode); }
    void setConnectTimeout(int seconds) { setParam(m_connectTimeout, seconds); }
    // Milliseconds after which the server ends a session left idle inside a transaction (a
    // client frozen or gone), freeing its locks; 0: the server's own setting.
    void setIdleInTransactionTimeout(int ms) { setParam(m_idleInTransactionMs, ms); }
    QString server() const { return m_host; }
    int port() const { return m_port; }
    QString database() const { return m_database; }
    QString username() const { return m_user; }
    QString sslMode() const { return m_sslMode; }

    // Explicit session: kept until close().
    void open();
    // Ends every session of this connection (temporary tables go with it).
    void close();
    bool connected() const { return m_explicit; }

    // Explicit transaction on one session: the session is held from begin() until commit()
    // or rollback(), then released as in disconnected mode. Statements in between belong to
    // the transaction; a lost session inside it is an error, never a silent reconnect.
    // Prefer the Transaction guard below, which rolls back when left by an exception.
    // commit() of a transaction in which a statement failed throws: the server rolled it back.
    void begin();
    void commit();
    void rollback();

    // For tests: a network cut between the server's answer to a COMMIT and this program. `lose`
    // is asked at every COMMIT once the server has answered it (the transaction stands) and
    // before the answer is read; true drops the session unread, and commit() throws as for a
    // connection lost. Empty (the default): every answer is read.
    static void setCommitAnswerLost(std::function<bool()> lose);
    bool inTransaction() const { return m_inTransaction; }

    // Runs one statement (parameters $1..$n as text) and returns its result; a server
    // error throws DataError with the server's message. Each statement commits by itself.
    PgResult exec(const QByteArray &sql, const PgParams &params = {});

    // A new physical connection with the same parameters, owned by the caller (listener). A
    // server older than kOldestServerVersion is refused, naming its version.
    PGconn *connectNew() const;
    // A connection object with the same parameters and no session yet: a session of its own
    // (for instance one that holds a lock while this one works on).
    std::unique_ptr<Connection> twin() const;

    // Backend process id of the session in use (opens one when needed).
    int backendPid();

    // Text of a failed connection or result.
    static QString errorText(PGconn *conn);
    static QString resultErrorText(const PGresult *res);

private:
    template<typename T> void setParam(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        dropSession(); // the next statement connects with the new parameters
    }
    PGconn *session();
    void dropSession();
    // A new physical connection with these session options, connected or failed.
    PGconn *connectWith(const QByteArray &options) const;
    PgResult commitUnlessAnswerLost(const std::function<bool()> &lose);

    QString m_host = QStringLiteral("127.0.0.1");
    int m_port = 5432;
    QString m_database, m_user, m_password;
    QString m_sslMode = QStringLiteral("prefer");
    int m_connectTimeout = 15;
    int m_idleInTransactionMs = 0;
    PGconn *m_conn = nullptr;
    bool m_explicit = false;
    bool m_inTransaction = false;
    int m_savepoints = 0; // nested Transaction scopes open
    friend class Transaction;
};

// Scope of one transaction: begins on construction, rolls back on destruction unless
// commit() was called, so an exception leaving the scope undoes every statement in it.
//     data::Transaction tx(con);
//     ...statements on con...
//     tx.commit();
//
// A Transaction made while another is open on the same connection is nested: it works on a
// savepoint, so leaving it by an error undoes only its own statements, and its commit leaves
// the decision to the outer transaction.
class Transaction
{
public:
    explicit Transaction(Connection &con);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Connection &m_con;
    QByteArray m_savepoint; // empty for the outermost transaction
    bool m_done = false;
};

// Runs fn inside one transaction: all its statements stand, or none does.
template<typename Fn> auto inTransaction(Connection &con, Fn &&fn)
{
    Transaction tx(con);
    if constexpr (std::is_void_v<decltype(fn())>) {
        fn();
        tx.commit();
    } else {
        auto result = fn();
        tx.commit();
        return result;
    }
}

} // namespace data
