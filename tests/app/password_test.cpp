// The database role's password: no built-in one; a settings file that holds it must be readable
// by its owner alone. The desktop's secret store is asked first; here there is none (no session
// bus or no Secret Service on it), so the lookup must give up at once and fall back.

#include "AppTestSupport.h"

#include <QFile>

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
