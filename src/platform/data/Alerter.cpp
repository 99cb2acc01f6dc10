/*
 * Listens for database notifications on a libpq session of its own, separate from the
 * Connection's. setActive(true) opens that session with connectNew, sends LISTEN for each event
 * name, then watches its socket with a QSocketNotifier. readNotifications drains libpq's queue and
 * emits one event per notification. A failed read stops listening and emits connectionLost; stop
 * closes notifier and session together.
 */
#include "platform/data/Alerter.h"

#include <QSocketNotifier>

#include <libpq-fe.h>

namespace data {

Alerter::Alerter(Connection *connection, QObject *parent) : QObject(parent), m_connection(connection) {}

Alerter::~Alerter()
{
    stop();
}

int Alerter::backendPid() const
{
    // 0 whenever not listening.
    return m_conn ? PQbackendPID(m_conn) : 0;
}

void Alerter::setActive(bool on)
{
    if (on == active())
        return;
    if (!on) {
        stop();
        return;
    }
    if (!m_connection)
        throw DataError(QStringLiteral("%1: no connection").arg(objectName()));
    PGconn *conn = m_connection->connectNew();
    for (const QString &ev : m_events) {
        const QByteArray name = ev.toUtf8();
        // Quoting keeps the name's case and any special characters, so the LISTEN matches the
        // exact channel name.
        char *ident = PQescapeIdentifier(conn, name.constData(), size_t(name.size()));
        const QByteArray sql = QByteArray("LISTEN ") + ident;
        PQfreemem(ident);
        PGresult *res = PQexec(conn, sql.constData());
        const bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
        const QString msg = res ? Connection::resultErrorText(res) : Connection::errorText(conn);
        PQclear(res);
        // The new session is closed on the first failed LISTEN, so active() stays false and
        // nothing half-listening is kept.
        if (!ok) {
            PQfinish(conn);
            throw DataError(msg);
        }
    }
    // Stored only after every LISTEN succeeded, since active() is just whether m_conn is set.
    m_conn = conn;
    PQsetnonblocking(m_conn, 1);
    m_notifier = new QSocketNotifier(PQsocket(m_conn), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Alerter::readNotifications);
    // An event sent while the LISTEN commands ran may already sit in libpq's buffer, where the
    // socket notifier never sees it: hand it over from the event loop as well.
    QMetaObject::invokeMethod(this, &Alerter::readNotifications, Qt::QueuedConnection);
}

void Alerter::readNotifications()
{
    if (!m_conn)
        return;
    if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK) {
        const QString msg = Connection::errorText(m_conn);
        stop();
        emit connectionLost(msg);
        return;
    }
    while (PGnotify *n = PQnotifies(m_conn)) {
        const QString name = QString::fromUtf8(n->relname);
        const int pid = n->be_pid;
        const QString payload = QString::fromUtf8(n->extra);
        // Name and payload are copied first, because the notification's memory is freed before the
        // signal is emitted.
        PQfreemem(n);
        emit event(name, pid, payload);
        if (!m_conn)
            return; // a handler stopped us
    }
}

void Alerter::stop()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        // Deleted later because stop can run inside the notifier's own activated signal.
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

} // namespace data
