/*
 * Starts the helper servers the tests use on loopback: Python scripts for HTTP, SMTP and FTP, and
 * OpenSSH sshd for SFTP, each run as a ChildProcess that lives as long as the owning object. A
 * script server reports its port by printing a "PORT <n>" line, which the ChildProcess constructor
 * waits for. sshd gets its port from freeLoopbackPort and is then polled with waitForPort.
 * Certificates, host keys and the stderr log go into a fresh folder per server, and the log text
 * is put into the exception when start-up fails. The SFTP server also needs root, to create the
 * shared local account and set its password.
 */
#include "LocalServers.h"
#include "TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef WQIV_SOURCE_DIR
// Without a definition from the build, the server scripts are looked up relative to the working
// directory.
#define WQIV_SOURCE_DIR "."
#endif

namespace wqivtest {

namespace {

// Every failure here becomes a std::runtime_error carrying the message, which is what the
// constructors are documented to throw.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Runs a command to completion; throws with its output when it fails.
void run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    // stderr is merged into the output pipe, so the error text of a failing command ends up in the
    // exception.
    int inPipe[2], outPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0)
        fail("pipe failed");
    std::vector<QByteArray> store;
    store.push_back(program.toLocal8Bit());
    for (const QString &a : args)
        store.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (auto &s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(outPipe[1], 2);
        close(inPipe[1]);
        close(outPipe[0]);
        execv(argv[0], argv.data());
        // 127 is the exit code when execv fails, which the status check below reports as a
        // failure.
        _exit(127);
    }
    close(inPipe[0]);
    close(outPipe[1]);
    // The input goes in one write and stdin is closed right after, so the command sees the end of
    // its input, as chpasswd needs for its single line.
    if (!input.isEmpty())
        (void)!write(inPipe[1], input.constData(), size_t(input.size()));
    close(inPipe[1]);
    QByteArray output;
    char buf[4096];
    // Reading stops at end of file, which comes once every holder of the pipe's write end has
    // exited.
    for (ssize_t n; (n = read(outPipe[0], buf, sizeof buf)) > 0;)
        output.append(buf, n);
    close(outPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit by a signal fails as well as a non-zero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("%1 %2 failed: %3")
                 .arg(program, args.join(' '), QString::fromLocal8Bit(output)));
}

} // namespace

ChildProcess::ChildProcess(const QString &program, const QStringList &args, bool portFromStdout,
                           const QString &logFile)
{
    int inPipe[2], outPipe[2];
    // O_CLOEXEC keeps the unused pipe ends out of the started program; dup2 clears the flag on the
    // copies made as descriptors 0 and 1.
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0)
        fail("pipe failed");
    std::vector<QByteArray> store;
    store.push_back(program.toLocal8Bit());
    for (const QString &a : args)
        store.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (auto &s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const QByteArray log = logFile.isEmpty() ? QByteArray("/dev/null") : logFile.toLocal8Bit();
    // The parent's pid is taken before fork so the child can tell whether it was orphaned before
    // its death signal was set.
    const pid_t parent = getpid();

    m_pid = fork();
    if (m_pid < 0)
        fail("fork failed");
    if (m_pid == 0) {
        // Ends with the test process, even when that one crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the test process died before prctl ran, no SIGTERM would ever arrive, so the child
        // quits at once.
        if (getppid() != parent)
            _exit(1);
        // Its own process group means signals sent to the test's process group do not reach the
        // server directly.
        setpgid(0, 0);
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        // stderr is appended to the log, or goes to /dev/null when no log is given; if open fails,
        // stderr stays inherited.
        const int err = open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0)
            dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(inPipe[0]);
    close(outPipe[1]);
    m_stdin = inPipe[1];

    if (!portFromStdout) {
        close(outPipe[0]);
        return;
    }
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    // Waits up to 15 s for the first line, polling every 200 ms; a read of 0 or an error (stdout
    // closed or the child gone) ends the wait early.
    while (!output.contains('\n') && timer.elapsed() < 15000) {
        pollfd p{outPipe[0], POLLIN, 0};
        if (poll(&p, 1, 200) > 0) {
            char buf[256];
            const ssize_t n = read(outPipe[0], buf, sizeof buf);
            if (n <= 0)
                break;
            output.append(buf, n);
        }
    }
    close(outPipe[0]);
    // Only the first line counts: "PORT 40123" gives 40123, and anything else leaves m_port at 0
    // and fails with the log's content.
    const QByteArray line = output.left(output.indexOf('\n')).trimmed();
    if (line.startsWith("PORT "))
        m_port = line.mid(5).toInt();
    if (m_port <= 0) {
        QString detail;
        if (!logFile.isEmpty()) {
            QFile f(logFile);
            if (f.open(QIODevice::ReadOnly))
                detail = QString::fromLocal8Bit(f.readAll());
        }
        // args.value(0, program) names the script rather than the interpreter, when there is one.
        fail(QStringLiteral("%1 did not start: %2").arg(args.value(0, program), detail));
    }
}

ChildProcess::~ChildProcess()
{
    if (m_stdin >= 0)
        close(m_stdin);
    if (m_pid <= 0)
        return;
    // Asks politely first, then polls 50 times 20 ms (about one second) before SIGKILL; the final
    // blocking waitpid reaps the child so no zombie is left.
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        QThread::msleep(20);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

bool ChildProcess::isRunning()
{
    // waitpid with WNOHANG returns 0 while the child still runs; once it has been reaped, the call
    // stops returning 0, so this reports false.
    return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0;
}

bool waitForPort(int port, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        // A new socket is used for each try, since a socket whose connect failed cannot be reused;
        // at least one try is made even with a zero timeout.
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        close(s);
        if (ok)
            return true;
        QThread::msleep(50);
    } while (timer.elapsed() < timeoutMs);
    return false;
}

// Binding port 0 lets the kernel choose, and getsockname reads the choice. The socket is closed
// before returning, so another process may take the port, which is why the SFTP server retries.
int freeLoopbackPort()
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        close(s);
        fail("no free loopback port");
    }
    close(s);
    return ntohs(a.sin_port);
}

QString serversDir()
{
    return QStringLiteral(WQIV_SOURCE_DIR "/tests/support/servers");
}

QString systemPython()
{
    return QStringLiteral("/usr/bin/python3");
}

void makeSelfSignedCertificate(const QString &dir)
{
    run(QStringLiteral("/usr/bin/openssl"),
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
         "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", dir + "/key.pem",
         "-out", dir + "/cert.pem"});
}

HttpTestServer::HttpTestServer(bool tls, bool tls11Only) : m_tls(tls), m_dir(freshTempDir())
{
    QStringList args{serversDir() + "/http_server.py"};
    if (tls) {
        makeSelfSignedCertificate(m_dir);
        args << "--cert" << m_dir + "/cert.pem" << "--key" << m_dir + "/key.pem";
        if (tls11Only)
            args << "--tls-1.1-only";
    }
    m_process = std::make_unique<ChildProcess>(systemPython(), args, true, m_dir + "/log");
}

QString HttpTestServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(port());
}

SmtpTestServer::SmtpTestServer(const SmtpServerOptions &o)
    : m_dir(freshTempDir()), m_out(m_dir + "/mail")
{
    QDir().mkpath(m_out);
    QStringList args{serversDir() + "/smtp_server.py", "--out", m_out};
    if (o.startTls) {
        makeSelfSignedCertificate(m_dir);
        args << "--cert" << m_dir + "/cert.pem" << "--key" << m_dir + "/key.pem";
    }
    if (o.requireStartTls)
        args << "--require-starttls";
    if (!o.user.isEmpty())
        args << "--user" << o.user << "--password" << o.password;
    m_process = std::make_unique<ChildProcess>(systemPython(), args, true, m_dir + "/log");
}

// Each round re-reads 1.json, 2.json and so on from the start and stops at the first missing
// number. On timeout it returns what it has, which may be fewer than count, and it may also return
// more than count.
QList<ReceivedMail> SmtpTestServer::waitForMessages(int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QList<ReceivedMail> mails;
    for (;;) {
        mails.clear();
        for (int n = 1;; ++n) {
            QFile info(QStringLiteral("%1/%2.json").arg(m_out).arg(n));
            if (!info.open(QIODevice::ReadOnly))
                break;
            // Unreadable JSON gives an empty object, so every field of that mail stays empty.
            const QJsonObject o = QJsonDocument::fromJson(info.readAll()).object();
            ReceivedMail m;
            m.mailFrom = o.value("mail_from").toString();
            for (const auto &r : o.value("rcpt_tos").toArray())
                m.rcptTos << r.toString();
            m.authUser = o.value("auth_user").toString();
            m.tls = o.value("tls").toBool();
            m.parsed = o.value("parsed").toObject();
            QFile data(QStringLiteral("%1/%2.eml").arg(m_out).arg(n));
            if (data.open(QIODevice::ReadOnly))
                m.data = data.readAll();
            mails << m;
        }
        if (mails.size() >= count || timer.elapsed() > timeoutMs)
            return mails;
        QThread::msleep(50);
    }
}

FtpTestServer::FtpTestServer(const QString &user, const QString &password)
{
    const QString dir = freshTempDir();
    m_root = dir + "/root";
    // The "in" folder is created before the server starts, as root() promises.
    QDir().mkpath(m_root + "/in");
    m_process = std::make_unique<ChildProcess>(
        systemPython(),
        QStringList{serversDir() + "/ftp_server.py", "--root", m_root, "--user", user,
                    "--password", password},
        true, dir + "/log");
}

QString SftpTestServer::unavailableReason()
{
    // The checks run in order: sshd installed, then the account exists or can be created, then
    // root.
    if (!QFileInfo::exists("/usr/sbin/sshd"))
        return "OpenSSH server (/usr/sbin/sshd) is not installed";
    if (!getpwnam(userName) && geteuid() != 0)
        return QStringLiteral("the local account %1 does not exist and only root can create it")
            .arg(userName);
    if (geteuid() != 0)
        return "sshd with password login for a local account must run as root";
    return {};
}

namespace {

// Creates the account when missing (no shell: SFTP only) and gives it the shared password: random,
// made once and kept in a root-only file, so test runs at the same time agree on it.
QString prepareAccount()
{
    const QString dir = QStringLiteral("/var/lib/wqiv-test");
    QDir().mkpath(dir);
    const QByteArray lockPath = (dir + "/sftp.lock").toLocal8Bit();
    // An exclusive flock on a shared file makes concurrent test runs create the password and the
    // account one after another; close at the end releases it.
    const int lock = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0)
        fail("cannot lock " + dir + "/sftp.lock");
    QFile file(dir + "/wqivsftp.password");
    QString password;
    if (file.open(QIODevice::ReadOnly))
        password = QString::fromLatin1(file.readAll()).trimmed();
    file.close();
    if (password.isEmpty()) {
        // A 64-bit random number in base 36, giving "pw-" followed by up to 13 characters.
        password = QStringLiteral("pw-%1").arg(QRandomGenerator::system()->generate64(), 0, 36);
        // Permissions are set right after opening and before the password is written, so the file
        // is owner-only when it gets its content.
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            fail("cannot write " + file.fileName());
        file.write(password.toLatin1());
        file.close();
    }
    // useradd creates the home folder (-m) and gives the account a nologin shell.
    if (!getpwnam(SftpTestServer::userName))
        run("/usr/sbin/useradd", {"-m", "-s", "/usr/sbin/nologin", SftpTestServer::userName});
    // Set every time (same value), so a re-created account gets it too.
    run("/usr/sbin/chpasswd", {}, QStringLiteral("%1:%2\n").arg(SftpTestServer::userName, password).toUtf8());
    close(lock);
    return password;
}

} // namespace

SftpTestServer::SftpTestServer() : m_dir(freshTempDir())
{
    const QString reason = unavailableReason();
    if (!reason.isEmpty())
        fail(reason);

    m_password = prepareAccount();
    const passwd *pw = getpwnam(userName);
    if (!pw)
        fail("the test account could not be created");
    m_home = QString::fromLocal8Bit(pw->pw_dir);
    // The process id plus a random number, e.g. /home/wqivsftp/run-1234-567890, keeps folders
    // apart when runs share the account.
    m_runDir = QStringLiteral("%1/run-%2-%3")
                   .arg(m_home)
                   .arg(getpid())
                   .arg(QRandomGenerator::global()->bounded(1000000));
    QDir().mkpath(m_runDir);
    // The folder is handed to the account so the SFTP user can write into it.
    if (chown(m_runDir.toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0)
        fail("cannot hand the run folder to the test account");

    QDir().mkpath("/run/sshd"); // privilege separation directory sshd insists on
    // A new ed25519 host key without a passphrase, kept in this server's folder.
    run("/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", m_dir + "/host_key"});

    // Up to five tries, because the port from freeLoopbackPort can be taken before sshd binds it;
    // each try rewrites the configuration with a new port.
    for (int attempt = 0; attempt < 5 && !m_process; ++attempt) {
        m_port = freeLoopbackPort();
        QFile config(m_dir + "/sshd_config");
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write sshd_config");
        config.write(QStringLiteral("ListenAddress 127.0.0.1\n"
                                    "Port %1\n"
                                    "HostKey %2/host_key\n"
                                    "PidFile %2/sshd.pid\n"
                                    "PasswordAuthentication yes\n"
                                    "KbdInteractiveAuthentication no\n"
                                    "PubkeyAuthentication no\n"
                                    "UsePAM no\n"
                                    "PermitRootLogin no\n"
                                    "AllowUsers %3\n"
                                    "Subsystem sftp internal-sftp\n"
                                    "StrictModes no\n"
                                    "LogLevel ERROR\n")
                         .arg(m_port)
                         .arg(m_dir, userName)
                         .toUtf8());
        config.close();
        auto process = std::make_unique<ChildProcess>(
            "/usr/sbin/sshd", QStringList{"-D", "-e", "-f", m_dir + "/sshd_config"}, false,
            m_dir + "/log");
        // Both conditions are needed: another program holding the port would accept connections
        // even if sshd had already exited.
        if (waitForPort(m_port, 5000) && process->isRunning())
            m_process = std::move(process);
    }
    if (!m_process) {
        QFile log(m_dir + "/log");
        log.open(QIODevice::ReadOnly);
        fail("sshd did not start: " + QString::fromLocal8Bit(log.readAll()));
    }
}

// Each segment is created and handed to the account in turn: "a/b" chowns runDir/a, then
// runDir/a/b. Empty segments are skipped, so "a//b/" works the same, and folders that already
// exist are chowned too.
QString SftpTestServer::makeUserDir(const QString &relative) const
{
    const passwd *pw = getpwnam(userName);
    if (!pw)
        fail("the test account is gone");
    QString path = m_runDir;
    for (const QString &segment : relative.split('/', Qt::SkipEmptyParts)) {
        path += '/' + segment;
        QDir().mkpath(path);
        if (chown(path.toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0)
            fail("cannot hand " + path + " to the test account");
    }
    return path;
}

SftpTestServer::~SftpTestServer()
{
    // sshd is stopped before its run folder is removed.
    m_process.reset();
    if (!m_runDir.isEmpty())
        QDir(m_runDir).removeRecursively();
}

} // namespace wqivtest
