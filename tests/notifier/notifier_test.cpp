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
    QStringList capabilities{QStringLiteral("body")};

public slots:
    QStringList GetCapabilities() { return capabilities; }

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
    // One bus for the process: the program opens its session bus once and keeps it, so a repeat of
    // this test meets the bus of the first; it stops with the process.
    static struct Bus
    {
        QProcess daemon;
        QByteArray address;
        ~Bus()
        {
            daemon.kill();
            daemon.waitForFinished(5000);
        }
    } bus;
    if (bus.address.isEmpty()) {
        bus.daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        ASSERT_TRUE(bus.daemon.waitForStarted(10000)) << "dbus-daemon not available";
        ASSERT_TRUE(bus.daemon.waitForReadyRead(10000));
        bus.address = bus.daemon.readLine().trimmed();
        ASSERT_FALSE(bus.address.isEmpty());
        // before anything in this process opens the session bus
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address);
    }
    const QByteArray address = bus.address;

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

        const auto received = [&](int n) {
            QElapsedTimer waited;
            waited.start();
            while (fake.received.size() < n && waited.elapsed() < 10000)
                app.processEvents(QEventLoop::AllEvents, 50);
            return fake.received;
        };
        ui::notify("nume", "wms crosspoint scanat partial", "AVZ_C 123");
        EXPECT_EQ(received(1), QStringList{"nume|wms crosspoint scanat partial|AVZ_C 123|-1"});

        // a body from outside reaches a server that lays out markup escaped, one that does not as it is
        const QString payload = QStringLiteral("AVZ_C <img src=\"/tmp/x.png\"> & <b>co</b>");
        ui::notify("nume", "wms", payload);
        received(2);
        fake.capabilities << QStringLiteral("body-markup");
        ui::notify("nume", "wms", payload);
        const QStringList got = received(3);
        ASSERT_EQ(got.size(), 3);
        EXPECT_EQ(got[1], "nume|wms|" + payload + "|-1");
        EXPECT_EQ(got[2], "nume|wms|AVZ_C &lt;img src=&quot;/tmp/x.png&quot;&gt; &amp; &lt;b&gt;co&lt;/b&gt;|-1");
        server.unregisterService("org.freedesktop.Notifications");
    }
    QDBusConnection::disconnectFromBus("fake-server");
}

#include "notifier_test.moc"
