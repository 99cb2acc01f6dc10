/*
 * Subscribes an Alerter to one channel whose name has spaces and sends notifications on it and on
 * another channel. It then pumps the event loop until the handler records a delivery, and checks
 * the channel, payload, sender pid and thread. Finally it ends the listener's server session and
 * expects connectionLost with the alerter inactive.
 */
#include "platform/data/Alerter.h"
#include "platform/data/Query.h"

#include "DataTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace data;

TEST(Alerter, NotificationOnAChannelWithSpacesReachesTheOwningThread)
{
    // QCoreApplication keeps argc by reference, so argc and argv are locals that outlive app.
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name};
    QCoreApplication app(argc, argv);

    auto conn = companyConnection();
    Alerter alerter(conn.get());
    alerter.setEvents({"wms crosspoint scanat partial"});
    QList<QStringList> got;
    Qt::HANDLE thread = nullptr;
    QObject::connect(&alerter, &Alerter::event, [&](const QString &ev, int pid, const QString &payload) {
        got << QStringList{ev, payload, QString::number(pid)};
        thread = QThread::currentThreadId();
    });
    alerter.setActive(true);
    ASSERT_TRUE(alerter.active());

    Sql notify(conn.get());
    notify.setSQL("select pg_notify(:ch, :payload)");
    notify.setParam("ch", "other channel");
    notify.setParam("payload", "ignored");
    notify.execute();
    notify.setParam("ch", "wms crosspoint scanat partial");
    notify.setParam("payload", QStringLiteral("AVZ_C 123 scanat parțial"));
    notify.execute();
    // The listener runs its own session (its backendPid is ended below), so the pid reported must
    // be that of the statements' session.
    const int senderPid = conn->backendPid();

    QElapsedTimer timer;
    timer.start();
    // Deliveries arrive only while events are processed, in 50 ms slices for at most 5 s.
    while (got.isEmpty() && timer.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 50);
    // A size of one shows the notify on "other channel" was not delivered.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0][0], "wms crosspoint scanat partial");
    EXPECT_EQ(got[0][1], QStringLiteral("AVZ_C 123 scanat parțial"));
    EXPECT_EQ(got[0][2].toInt(), senderPid);
    EXPECT_EQ(thread, QThread::currentThreadId());

    // the listener's session ends: it reports and is not restarted
    bool lost = false;
    QObject::connect(&alerter, &Alerter::connectionLost, [&] { lost = true; });
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), QStringLiteral("select pg_terminate_backend(%1)").arg(alerter.backendPid()));
    timer.restart();
    while (!lost && timer.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(lost);
    EXPECT_FALSE(alerter.active());
}
