#pragma once

#include "DataError.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace data {

// Owns a PGresult.
using PgResult = std::shared_ptr<PGresult>;

// A statement's parameter values as sent: text, or no value for NULL.
using PgParams = std::vector<std::optional<QByteArray>>;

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

    // Runs one statement (parameters $1..$n as text) and returns its result; a server
    // error throws DataError with the server's message. Each statement commits by itself.
    PgResult exec(const QByteArray &sql, const PgParams &params = {});

    // A new physical connection with the same parameters, owned by the caller (listener).
    PGconn *connectNew() const;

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

    QString m_host = QStringLiteral("127.0.0.1");
    int m_port = 5432;
    QString m_database, m_user, m_password;
    QString m_sslMode = QStringLiteral("prefer");
    int m_connectTimeout = 15;
    PGconn *m_conn = nullptr;
    bool m_explicit = false;
};

} // namespace data
