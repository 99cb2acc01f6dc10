// The database role's password: no built-in one; a settings file that holds it must be readable
// by its owner alone. The desktop's secret store is asked first; here there is none (no session
// bus or no Secret Service on it), so the lookup must give up at once and fall back.

#include "AppTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

using apptest::ShellTest;

namespace {

class PasswordTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        password = qgetenv("WQIV_DB_PASSWORD");
        qunsetenv("WQIV_DB_PASSWORD");
        settings = wqivtest::freshTempDir() + "/wqiv.conf";
        qputenv("WQIV_CONFIG", settings.toUtf8());
    }
    void TearDown() override
    {
        qputenv("WQIV_DB_PASSWORD", password);
        ShellTest::TearDown();
    }

    // The settings file with that password line (none when empty) and those permissions.
    void writeSettings(const QByteArray &dbPassword, QFile::Permissions permissions) const
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[web]\nhost=127.0.0.1\n");
        if (!dbPassword.isEmpty())
            f.write("[database]\npassword=" + dbPassword + "\n");
        f.close();
        ASSERT_TRUE(QFile::setPermissions(settings, permissions));
    }

    int logins() const { return value("select count(*) from super_login_log_apl where actiune = 'in'").toInt(); }

    QByteArray password;
    QString settings;
};

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

TEST_F(PasswordTest, SettingsFileCountsOnlyWhenOwnerOnly)
{
    struct Case
    {
        const char *what;
        QFile::Permissions permissions;
        const char *mode;
    };
    const Case refused[] = {
        {"group may read", ownerOnly | QFile::ReadGroup, "0640"},
        {"anyone may read", ownerOnly | QFile::ReadGroup | QFile::ReadOther, "0644"},
        {"others may write", ownerOnly | QFile::WriteOther, "0602"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        writeSettings(password, c.permissions);
        const int before = logins();
        const QString message = pressLogin("ACME", "ion", "pw1");
        EXPECT_TRUE(message.startsWith("The settings file " + settings + " holds the database password but other "
                                       "users may read it (permissions " + c.mode + ")"))
            << message.toStdString();
        EXPECT_TRUE(message.contains("chmod 600")) << message.toStdString();
        EXPECT_FALSE(message.contains(QString::fromUtf8(password))) << message.toStdString();
        EXPECT_EQ(logins(), before);
    }

    writeSettings(password, ownerOnly);
    const int before = logins();
    EXPECT_EQ(pressLogin("ACME", "ion", "pw1"), QString());
    EXPECT_EQ(logins(), before + 1);
}

TEST_F(PasswordTest, NoPasswordAnywhereIsRefusedWithWhatToDo)
{
    for (const bool fileExists : {false, true}) {
        SCOPED_TRACE(fileExists ? "settings file without the password" : "no settings file");
        if (fileExists)
            writeSettings({}, ownerOnly | QFile::ReadGroup | QFile::ReadOther);
        const QString message = pressLogin("ACME", "ion", "pw1");
        EXPECT_TRUE(message.startsWith("No database password is configured.")) << message.toStdString();
        EXPECT_TRUE(message.contains("wQiv --store-database-password")) << message.toStdString();
        EXPECT_TRUE(message.contains(settings)) << message.toStdString();
    }
}

TEST_F(PasswordTest, TheEnvironmentOverridesTheSettingsFile)
{
    writeSettings("gresit", ownerOnly | QFile::ReadOther);
    qputenv("WQIV_DB_PASSWORD", password);
    EXPECT_EQ(pressLogin("ACME", "ion", "pw1"), QString());
}

} // namespace

// `wQiv --store-database-password` on a desktop without a secret store: with no session bus, or
// with one that has no Secret Service on it, the program says so and ends instead of waiting.
TEST(StoreDatabasePassword, WithoutASecretStoreItFailsAndSaysSo)
{
    apptest::application();
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    ASSERT_TRUE(bus.waitForStarted(10000)) << "dbus-daemon not available";
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(bus.readLine().trimmed());
    ASSERT_FALSE(address.isEmpty());

    for (const QString &busAddress : {QString(), address}) {
        SCOPED_TRACE(busAddress.isEmpty() ? "no session bus" : "a session bus without a Secret Service");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.remove("WQIV_DB_PASSWORD");
        if (!busAddress.isEmpty())
            env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        QProcess wqiv;
        wqiv.setProcessEnvironment(env);
        wqiv.start(QCoreApplication::applicationDirPath() + "/wQiv", {"--store-database-password"});
        ASSERT_TRUE(wqiv.waitForStarted(10000));
        wqiv.write("parola secreta\n");
        wqiv.closeWriteChannel();
        // a guard against hanging the suite, far above the store's own bound
        ASSERT_TRUE(wqiv.waitForFinished(60000)) << "still waiting for the secret store";
        const QString err = QString::fromUtf8(wqiv.readAllStandardError());
        EXPECT_EQ(wqiv.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains("The secret store refused the password: ")) << err.toStdString();
        EXPECT_FALSE(err.contains("parola secreta")) << err.toStdString();
    }
    bus.terminate();
    bus.waitForFinished(5000);
}
