/*
 * Tests the shell's login path against the test databases. One group checks the outcome of many
 * company, user, password and executable-name combinations. Others check the session fields dmCon
 * keeps, the report protocol chosen from the host text, and that each attempt asks the directory
 * again and leaves no session there. The rest check the file of remembered names, which box the
 * login form focuses and what Enter does, and the fetching of sound files. ShellTest gives each
 * test fresh instances, and pressLogin drives the form the way a user does.
 */
#include "AppTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using apptest::ShellTest;

namespace {

// One row of the outcome table.
struct LoginCase
{
    const char *what;
    const char *applicationName; // the executable's name
    const char *company;
    const char *user;
    const char *password;
    const char *message; // empty: the login succeeds
};

} // namespace

TEST_F(ShellTest, LoginOutcomes)
{
    // Users, roles and applications come from the rows seeded in AppTestSupport. 'vechi' is
    // discontinued, 'wSmsDorvan' is listed but inactive, and only 'ana' has a role for 'mwmsqiv'.
    // The company name must match exactly, and the messages show the application's title.
    const LoginCase cases[] = {
        {"unknown company", "wQiv", "Nimeni", "ion", "pw1", "Companie inexistenta"},
        {"company name is exact", "wQiv", "acme", "ion", "pw1", "Companie inexistenta"},
        {"wrong password", "wQiv", "ACME", "ion", "PW1", "User, Password eronate"},
        {"unknown user", "wQiv", "ACME", "nobody", "pw1", "User, Password eronate"},
        {"retired user", "wQiv", "ACME", "vechi", "pw3", "User, Password eronate"},
        {"password injection is data", "wQiv", "ACME", "ion", "' or ''='", "User, Password eronate"},
        {"application not listed", "wAltceva", "ACME", "ion", "pw1", "Aplicatia waltceva nu este disponibila"},
        {"application listed but not active", "wSmsDorvan", "ACME", "ion", "pw1",
         "Aplicatia wsmsdorvan nu este disponibila"},
        {"sibling title without a role", "MWMSQIV.exe", "ACME", "ion", "pw1",
         "Aplicatia Mwmsqiv, emitent ion, nu are rol definit."},
        {"sibling title with a role", "mWmsQIV", "ACME", "ana", "pw2", ""},
        {"this application needs no role", "wQiv", "ACME", "ion", "pw1", ""},
        {"inactive company still logs in", "wQiv", "Inchisa", "ion", "pw1", ""},
    };
    for (const LoginCase &c : cases) {
        // The case's description labels any failure inside this iteration.
        SCOPED_TRACE(c.what);
        // a fresh session each time
        TearDown();
        SetUp();
        // Set after SetUp, because SetUp resets the application name; this way the login sees the
        // case's own executable name.
        QCoreApplication::setApplicationName(QString::fromLatin1(c.applicationName));
        // Counts 'in' audit rows before and after the attempt: a success must add exactly one and
        // a failure none.
        const QString before = value("select count(*) from super_login_log_apl where actiune = 'in'");

        const QString message = pressLogin(c.company, c.user, c.password);

        EXPECT_EQ(message, QString::fromUtf8(c.message));
        const QString after = value("select count(*) from super_login_log_apl where actiune = 'in'");
        // *c.message is the first character of the expected message; non-zero means a failure is
        // expected, so no new row.
        EXPECT_EQ(after.toInt() - before.toInt(), *c.message ? 0 : 1);
        EXPECT_EQ(dmCon->glNumeFirma, QString::fromLatin1(c.company)); // set by every attempt
        // Every attempt turns on required SSL for all three connections, whether it succeeds or
        // not.
        EXPECT_EQ(dmCon->conQivMob->sslMode(), "require");
        EXPECT_EQ(dmCon->conQivGen->sslMode(), "require");
        EXPECT_EQ(dmCon->conQiv->sslMode(), "require");
        if (*c.message) {
            // On failure the session goes back to the default user and password the module starts
            // with.
            EXPECT_EQ(dmCon->glUser, "B2B");
            EXPECT_EQ(dmCon->glUserPass, "k7m905");
            EXPECT_EQ(mLogin->Edit3->text(), QString::fromLatin1(c.password)); // left for correcting
        } else {
            EXPECT_EQ(dmCon->glUser, QString::fromLatin1(c.user));
            EXPECT_EQ(dmCon->glUserPass, QString::fromLatin1(c.password));
            EXPECT_TRUE(mLogin->Edit3->text().isEmpty());
            // A success points the company connection at the database the directory names for that
            // company.
            EXPECT_EQ(dmCon->conQiv->database(), apptest::databases().companyDb());
            EXPECT_EQ(value("select utiliz || '|' || aplic from super_login_log_apl where actiune = 'in' "
                            "order by id desc limit 1"),
                      QString::fromLatin1(c.user) + "|" + AppConfig::applicationTitle());
        }
        // nothing stays open after an attempt
        EXPECT_FALSE(mLogin->dsQivMobil->active());
        EXPECT_FALSE(dmCon->dsEmitent->active());
        EXPECT_FALSE(dmCon->dsAplicatieMob->active());
        EXPECT_FALSE(dmCon->dsEu->active());
    }
}

TEST_F(ShellTest, SuccessfulLoginFillsTheSession)
{
    ASSERT_EQ(pressLogin("ACME", "ion", "pw1"), "");
    EXPECT_EQ(dmCon->glNumeFirma, "ACME");
    EXPECT_EQ(dmCon->glUser, "ion");
    EXPECT_EQ(dmCon->glUserPass, "pw1");
    // 'ion' has no role row, and this application needs none, so the role stays empty.
    EXPECT_EQ(dmCon->glUserRol, "");
    EXPECT_EQ(dmCon->glEuPL, "PL1");
    EXPECT_TRUE(dmCon->glEuDaNuModifDataListare);
    EXPECT_TRUE(dmCon->glDaNuEmisCalculator);
    EXPECT_EQ(dmCon->glJasIP, "10.1.2.3:8080");
    // The seeded host text ends in 8080, so the protocol is http.
    EXPECT_EQ(dmCon->glJasProtocol, "http");
    EXPECT_EQ(dmCon->conQiv->server(), apptest::databases().host());
    EXPECT_EQ(dmCon->conQiv->port(), apptest::databases().port());
}

TEST_F(ShellTest, ModuleStartsWithTheDefaultSessionAndNoConnection)
{
    EXPECT_EQ(dmCon->glUser, "B2B");
    EXPECT_EQ(dmCon->glUserPass, "k7m905");
    EXPECT_TRUE(dmCon->glNumeFirma.isEmpty());
    EXPECT_TRUE(dmCon->glJasProtocol.isEmpty());
    EXPECT_FALSE(dmCon->glDaNuEmisCalculator);
    EXPECT_EQ(dmCon->conQivMob->database(), apptest::databases().mobDb()); // set by the test
    EXPECT_EQ(dmCon->conQivMob->username(), "qiv");
    EXPECT_NE(dmCon->conQiv->sslMode(), "require"); // made mandatory only by a login attempt
    EXPECT_FALSE(dmCon->conQiv->connected());
    EXPECT_FALSE(dmCon->dsEu->active());
}

TEST_F(ShellTest, JasProtocolFollowsThe8080Rule)
{
    // The rule the cases show: http when the text contains 8080 anywhere, even inside 18080 or
    // followed by other characters, and https otherwise, including for an empty text.
    const std::pair<const char *, const char *> cases[] = {
        {"h:8080", "http"}, {"h18080x", "http"}, {"rap.firma.ro:18080", "http"},
        {"h:443", "https"}, {"h", "https"},      {"", "https"},
    };
    for (const auto &[jas, protocol] : cases) {
        SCOPED_TRACE(jas);
        // Each login reads the company row again, so updating it between attempts is enough to
        // change the result.
        companySql(QStringLiteral("update eu set jas_ip = '%1'").arg(QString::fromLatin1(jas)));
        ASSERT_EQ(pressLogin("ACME", "ion", "pw1"), "");
        EXPECT_EQ(dmCon->glJasIP, QString::fromLatin1(jas));
        EXPECT_EQ(dmCon->glJasProtocol, QString::fromLatin1(protocol));
    }
    // Restores the seeded value the other tests expect.
    companySql("update eu set jas_ip = '10.1.2.3:8080'");
}

TEST_F(ShellTest, SecondAttemptRunsTheDirectoryLookupAgain)
{
    auto &dbs = apptest::databases();
    // A second directory entry, 'Mutata', that leads to the same server, port and company database
    // as the test company.
    dbs.exec(dbs.mobDb(), QStringLiteral("insert into m_firma values ('Mutata', '%1', %2, '%3', true)")
                              .arg(dbs.host())
                              .arg(dbs.port())
                              .arg(dbs.companyDb()));
    // An inactive application fails the attempt only after the user check, so the session shows
    // how far the attempt got.
    QCoreApplication::setApplicationName("wSmsDorvan"); // fails after the user check
    EXPECT_EQ(pressLogin("Mutata", "ion", "pw1"), "Aplicatia wsmsdorvan nu este disponibila");
    EXPECT_EQ(dmCon->glEuPL, "PL1"); // the user check passed

    // the company moves: the next attempt must ask the directory again
    dbs.exec(dbs.mobDb(), "update m_firma set db_name = 'nu_exista' where nume_firma = 'Mutata'");
    // The directory row now names a database that does not exist. The error naming it shows that
    // the lookup ran again rather than reusing the first answer.
    const QString moved = pressLogin("Mutata", "ion", "pw1");
    EXPECT_TRUE(moved.contains("nu_exista")) << moved.toStdString();

    dbs.exec(dbs.mobDb(), "delete from m_firma where nume_firma = 'Mutata'");
    // With the entry removed the company is unknown, and the session falls back to the default
    // user.
    EXPECT_EQ(pressLogin("Mutata", "ion", "pw1"), "Companie inexistenta");
    EXPECT_EQ(dmCon->glUser, "B2B");
}

TEST_F(ShellTest, DirectoryUnreachableGivesTheDataLayerMessage)
{
    // The directory connection is aimed at a port where nothing listens. The message is then the
    // data layer's connection error, not the unknown-company text.
    dmCon->conQivMob->setPort(apptest::refusingPort());
    const QString message = pressLogin("ACME", "ion", "pw1");
    EXPECT_FALSE(message.isEmpty());
    EXPECT_NE(message, "Companie inexistenta");
    EXPECT_EQ(dmCon->glUser, "B2B");
    // the names were remembered all the same
    EXPECT_TRUE(QFile::exists(TmLogin::loginFile()));
}

// The central directory is shared by every client of every company: once an attempt is over,
// this client keeps no session there, whatever the outcome.
TEST_F(ShellTest, NoSessionStaysOnTheDirectoryAfterAnAttempt)
{
    auto &dbs = apptest::databases();
    // Counts this client's sessions on the directory database; they carry the lower-cased title as
    // the application name.
    const QString sessions = QStringLiteral("select count(*) from pg_stat_activity "
                                            "where datname = current_database() and application_name = 'wqiv'");
    // a backend leaves pg_stat_activity shortly after its client hangs up
    auto directorySessions = [&] {
        QString n;
        // Polls up to 100 times, 50 ms apart, for about five seconds in all. It returns "0" as
        // soon as the count reaches zero, or otherwise the last count read.
        for (int i = 0; i < 100; ++i) {
            n = dbs.queryValue(dbs.mobDb(), sessions);
            if (n == "0")
                break;
            QThread::msleep(50);
        }
        return n;
    };
    // One attempt fails at the directory, one fails at the password, and one succeeds; an empty
    // message means success.
    const std::pair<const char *, const char *> attempts[] = {
        {"Nimeni", "Companie inexistenta"},
        {"ACME", "User, Password eronate"},
        {"ACME", ""},
    };
    for (const auto &[company, message] : attempts) {
        SCOPED_TRACE(company);
        // A non-empty expected message picks a wrong password, and an empty one picks the right
        // one.
        ASSERT_EQ(pressLogin(company, "ion", *message ? "gresit" : "pw1"), QString::fromLatin1(message));
        EXPECT_EQ(directorySessions().toStdString(), "0");
    }
}

TEST(Title, ExecutableNameUpToTheFirstDotWithTheRestInLowerCase)
{
    // The title rule as the cases show it: cut at the first dot, keep the first character,
    // lower-case the rest. For example "MWMSQIV.x.y" gives "Mwmsqiv", "W" stays "W" and an empty
    // name stays empty.
    const std::pair<const char *, const char *> cases[] = {
        {"wQiv", "wqiv"}, {"wQiv.exe", "wqiv"}, {"MWMSQIV.x.y", "Mwmsqiv"},
        {"W", "W"},       {"", ""},             {"Ab.Cd", "Ab"},
    };
    for (const auto &[file, title] : cases)
        EXPECT_EQ(AppConfig::titleFromFileName(QString::fromLatin1(file)), QString::fromLatin1(title)) << file;
}

// --- the remembered names

TEST_F(ShellTest, FailedAttemptRemembersNamesButNeverThePassword)
{
    // SetUp removed the data directory, so no names file exists yet and FormShow leaves both boxes
    // blank.
    EXPECT_FALSE(QFile::exists(TmLogin::loginFile()));
    mLogin->FormShow();
    EXPECT_TRUE(mLogin->Edit1->text().isEmpty());
    EXPECT_TRUE(mLogin->Edit2->text().isEmpty());

    ASSERT_EQ(pressLogin("ACME", "ion", "secret-pw-42"), "User, Password eronate");

    // The file is JSON with a top-level "FDBS" key, and the typed password must not appear
    // anywhere in its bytes.
    QFile f(TmLogin::loginFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("secret-pw-42"));
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    EXPECT_TRUE(root.contains("FDBS"));

    // the next showing of a new form shows them again
    delete mLogin;
    mLogin = new TmLogin;
    mLogin->FormShow();
    EXPECT_EQ(mLogin->Edit1->text(), "ACME");
    EXPECT_EQ(mLogin->Edit2->text(), "ion");
    // The password box is never filled from the file.
    EXPECT_TRUE(mLogin->Edit3->text().isEmpty());

    // changed names replace the old ones
    ASSERT_EQ(pressLogin("Inchisa", "ana", "x"), "User, Password eronate");
    delete mLogin;
    mLogin = new TmLogin;
    mLogin->FormShow();
    EXPECT_EQ(mLogin->Edit1->text(), "Inchisa");
    EXPECT_EQ(mLogin->Edit2->text(), "ana");
}

// The log-in opens with the focus in the first box still to fill, and Enter there logs in.
TEST_F(ShellTest, LoginOpensInTheFirstEmptyBoxAndEnterLogsIn)
{
    struct Case
    {
        const char *company;
        const char *user;
        const char *focused;
    };
    // The remembered names decide which box gets focus. With none remembered it is the company
    // box, with a company only it is the user box, and with both it is the password box.
    const Case cases[] = {
        {"", "", "Edit1"},        // the first log-in
        {"ACME", "", "Edit2"},
        {"ACME", "ion", "Edit3"}, // names remembered: the password
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.focused);
        // Removed first so each case sees only the names its own attempt writes.
        QFile::remove(TmLogin::loginFile());
        if (*c.company)
            pressLogin(QString::fromLatin1(c.company), QString::fromLatin1(c.user), "x"); // remembers the names
        delete mLogin;
        mLogin = new TmLogin;
        ui::ScriptedDialogs seam;
        mLogin->show();
        // Lets the show and focus events run before focusWidget is read.
        QCoreApplication::processEvents();
        ASSERT_TRUE(mLogin->focusWidget());
        EXPECT_EQ(mLogin->focusWidget()->objectName(), QString::fromLatin1(c.focused));

        // typed into the focused box, then Enter: the Login button's work
        mLogin->Edit1->setText("ACME");
        mLogin->Edit2->setText("ion");
        mLogin->Edit3->setText("gresit");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Enter goes to whichever box has focus. In each case it must run the login, which fails
        // on the wrong password with exactly one error.
        QApplication::sendEvent(mLogin->focusWidget(), &enter);
        EXPECT_EQ(seam.errors(), QStringList{"User, Password eronate"});
        mLogin->hide();
    }
}

TEST_F(ShellTest, UnreadableLoginFileIsIgnored)
{
    // Four contents that can't be read: JSON cut short, FDBS of another shape, a top-level array,
    // and an empty file. Each must be ignored without any message.
    const std::pair<const char *, QByteArray> cases[] = {
        {"not JSON", "{\"FDBS\": [tru"},
        {"JSON of another shape", "{\"FDBS\": {\"Version\": 15}}"},
        {"an array", "[1, 2, 3]"},
        {"empty", ""},
    };
    for (const auto &[what, content] : cases) {
        SCOPED_TRACE(what);
        {
            QFile f(TmLogin::loginFile());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        ui::ScriptedDialogs dialogs;
        // Leftover text must be cleared by FormShow even when the file gives nothing.
        mLogin->Edit1->setText("left over");
        mLogin->FormShow();
        EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join("; ").toStdString();
        EXPECT_TRUE(mLogin->Edit1->text().isEmpty());
        EXPECT_TRUE(mLogin->Edit2->text().isEmpty());

        // and the next press writes a good one
        ASSERT_EQ(pressLogin("ACME", "ion", "nu"), "User, Password eronate");
        // A fresh form shows that the file written by the failed press reads back correctly.
        delete mLogin;
        mLogin = new TmLogin;
        mLogin->FormShow();
        EXPECT_EQ(mLogin->Edit1->text(), "ACME");
    }
}

// --- the sound files

namespace {

// Accepts connections on loopback, counts them, and answers each with a plain-text 404, which a
// client expecting TLS takes as a failed handshake.
class CountingRefuser
{
public:
    CountingRefuser()
    {
        // Binding to port 0 on loopback lets the system pick a free port, which getsockname reads
        // back below.
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_fd, 16) != 0)
            throw std::runtime_error("cannot listen");
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // The accept loop runs on its own thread. accept fails once the destructor shuts the
        // socket down, and that ends the loop.
        m_thread = std::thread([this] {
            for (;;) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0)
                    return;
                // Atomic because the test thread reads the count while this thread increments it.
                ++m_count;
                char buf[512];
                (void)::recv(c, buf, sizeof buf, 0);
                // Reads one chunk of the request, then answers in plain text; MSG_NOSIGNAL keeps a
                // peer that already hung up from raising SIGPIPE.
                const char reply[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
                (void)::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    // shutdown wakes the accept blocked on the other thread, so join can return.
    ~CountingRefuser()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    int port() const { return m_port; }
    int count() const { return m_count; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::atomic<int> m_count{0};
    std::thread m_thread;
};

} // namespace

TEST_F(ShellTest, FailedSoundDownloadsLeaveNoFileAndAreTriedAgainAtTheNextStart)
{
    CountingRefuser server;
    // The sounds are fetched from the host given in WQIV_WEB_HOST, here the counting server.
    qputenv("WQIV_WEB_HOST", "127.0.0.1:" + QByteArray::number(server.port()));
    // A failed login still writes the names file, so the FormShow below has names to load.
    ASSERT_EQ(pressLogin("ACME", "ion", "gresit"), "User, Password eronate"); // leaves qivmob.json

    ui::ScriptedDialogs dialogs;
    mLogin->Edit1->clear();
    // The box is cleared so that the names coming back from the file can be seen. This FormShow
    // also starts fetching the sounds.
    mLogin->FormShow();
    EXPECT_EQ(server.count(), 1); // the first failure ends the fetching: one wait, not three
    for (const QString &name : TmLogin::soundFiles)
        EXPECT_FALSE(QFile::exists(QDir(AppConfig::dataDir()).filePath(name))) << name.toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(mLogin->Edit1->text(), "ACME"); // the names were still loaded

    mLogin->FormShow();
    EXPECT_EQ(server.count(), 1); // not again in this run

    // the next start tries again; a sound already present is not fetched again
    {
        // A file already present for one sound is left as it is: only missing sounds are fetched,
        // and the one failure again stops the rest.
        QFile f(QDir(AppConfig::dataDir()).filePath("beepERR.mp3"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID3");
    }
    delete mLogin;
    // A new form counts as a new start, so fetching runs again and the count reaches 2.
    mLogin = new TmLogin;
    mLogin->FormShow();
    EXPECT_EQ(server.count(), 2);
    EXPECT_FALSE(QFile::exists(QDir(AppConfig::dataDir()).filePath("beepOK.mp3")));
    EXPECT_EQ(mLogin->Edit1->text(), "ACME");

    // nobody listening at all
    qputenv("WQIV_WEB_HOST", "127.0.0.1:" + QByteArray::number(apptest::refusingPort()));
    // With no listener at all the connection is refused. No message is shown, no sound file
    // appears, and the names still load.
    delete mLogin;
    mLogin = new TmLogin;
    mLogin->FormShow();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(AppConfig::dataDir()).filePath("beepOK.mp3")));
    EXPECT_EQ(mLogin->Edit2->text(), "ion");
}
