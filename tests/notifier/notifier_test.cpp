#include "platform/ui/Notifier.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's notification server on a private session bus.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList received;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        (void)replacesId;
        (void)icon;
        (void)actions;
        (void)hints;
        received << QStringList{appName, summary, body, QString::number(timeout)}.join(u'|');
        return 7;
    }
};

} // namespace

TEST(Notifier, SendsAFreedesktopNotificationOverDBus)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(bus.waitForStarted(10000)) << "dbus-daemon not available";
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    const QByteArray address = bus.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    // before anything in this process opens the session bus
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    int argc = 1;
    char name[] = "test_notifier";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    {
        QDBusConnection server = QDBusConnection::connectToBus(QString::fromUtf8(address), "fake-server");
        ASSERT_TRUE(server.isConnected());
        FakeNotifications fake;
        ASSERT_TRUE(server.registerObject("/org/freedesktop/Notifications", &fake, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server.registerService("org.freedesktop.Notifications"));

        ui::notify("nume", "wms crosspoint scanat partial", "AVZ_C 123");
        QElapsedTimer waited;
        waited.start();
        while (fake.received.isEmpty() && waited.elapsed() < 10000)
            app.processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(fake.received, QStringList{"nume|wms crosspoint scanat partial|AVZ_C 123|-1"});
        server.unregisterService("org.freedesktop.Notifications");
    }
    QDBusConnection::disconnectFromBus("fake-server");
    bus.kill();
    bus.waitForFinished(5000);
}

#include "notifier_test.moc"
