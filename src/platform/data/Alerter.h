#pragma once

#include "platform/data/Connection.h"

#include <QObject>
#include <QStringList>

class QSocketNotifier;

namespace data {

// Listens for database notifications on a session of its own; events arrive on the thread
// that owns the alerter (the UI thread) through the event loop. A lost connection ends the
// listening for good (it is not restarted).
class Alerter : public QObject
{
    Q_OBJECT
public:
    explicit Alerter(Connection *connection = nullptr, QObject *parent = nullptr);
    ~Alerter() override;

    void setConnection(Connection *c) { m_connection = c; }
    void setEvents(const QStringList &events) { m_events = events; }
    QStringList events() const { return m_events; }
    void setActive(bool active);
    bool active() const { return m_conn != nullptr; }
    int backendPid() const;

signals:
    void event(const QString &name, int senderPid, const QString &payload);
    void connectionLost(const QString &message);

private:
    void readNotifications();
    void stop();

    Connection *m_connection = nullptr;
    QStringList m_events;
    PGconn *m_conn = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace data
