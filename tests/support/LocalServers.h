#pragma once

// Real servers on loopback for tests of code that talks to the outside: HTTP(S), SMTP (aiosmtpd),
// FTP (pyftpdlib), SFTP (OpenSSH sshd). Each is started by its constructor, accepts connections
// when the constructor returns, and is stopped by its destructor; a server also ends by itself
// when the test process dies. The scripts live in tests/support/servers.
//
//   wqivtest::SmtpTestServer smtp({.startTls = true, .requireStartTls = true,
//                                  .user = "u", .password = "p"});
//   ... send to 127.0.0.1:smtp.port() ...
//   auto messages = smtp.waitForMessages(1);    // raw RFC 5322 text and envelope
//
// Constructors throw std::runtime_error with the reason when a server cannot be started.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <sys/types.h>

namespace wqivtest {

// A child process, stopped (SIGTERM, then SIGKILL) on destruction.
class ChildProcess
{
public:
    // Starts `program` with `args`; its stdout is read for "PORT <n>" when `portFromStdout`,
    // otherwise the caller waits for the port itself. stderr goes to `logFile` when given.
    ChildProcess(const QString &program, const QStringList &args, bool portFromStdout,
                 const QString &logFile = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    bool isRunning();

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

// True once something accepts TCP connections on 127.0.0.1:port (polls up to timeoutMs).
bool waitForPort(int port, int timeoutMs);
// A port that was free a moment ago (for servers that cannot choose their own).
int freeLoopbackPort();
// tests/support/servers in the source tree.
QString serversDir();
// The Debian interpreter that has the server packages (not a pyenv one on PATH).
QString systemPython();
// Writes a self-signed certificate for localhost / 127.0.0.1 into dir (cert.pem, key.pem).
void makeSelfSignedCertificate(const QString &dir);

class HttpTestServer
{
public:
    // tls11Only: the server speaks TLS 1.1 and nothing newer.
    explicit HttpTestServer(bool tls = false, bool tls11Only = false);
    int port() const { return m_process->port(); }
    QString baseUrl() const; // http(s)://127.0.0.1:<port>

private:
    bool m_tls;
    QString m_dir;
    std::unique_ptr<ChildProcess> m_process;
};

struct SmtpServerOptions
{
    bool startTls = false;        // offer STARTTLS with a self-signed certificate
    bool requireStartTls = false; // refuse everything before STARTTLS
    QString user;                 // empty: no AUTH
    QString password;
};

struct ReceivedMail
{
    QString mailFrom;
    QStringList rcptTos;
    QString authUser;
    bool tls = false;
    QByteArray data; // the message as received
    // Python's reading of the MIME text: "subject", "from", "to", "body", "defects",
    // "attachments" ([[file name, content type, base64 data, Content-Type name], ...]); see smtp_server.py.
    QJsonObject parsed;
};

class SmtpTestServer
{
public:
    explicit SmtpTestServer(const SmtpServerOptions &options);
    int port() const { return m_process->port(); }
    // The self-signed certificate offered with STARTTLS (PEM), for clients told to trust it.
    QString certificateFile() const { return m_dir + "/cert.pem"; }
    // Messages received so far, in order; waits up to timeoutMs for at least `count`.
    QList<ReceivedMail> waitForMessages(int count, int timeoutMs = 5000) const;

private:
    QString m_dir;
    QString m_out;
    std::unique_ptr<ChildProcess> m_process;
};

class FtpTestServer
{
public:
    FtpTestServer(const QString &user, const QString &password);
    int port() const { return m_process->port(); }
    QString root() const { return m_root; } // the user's home; has an empty "in" folder

private:
    QString m_root;
    std::unique_ptr<ChildProcess> m_process;
};

// OpenSSH sshd on a loopback port with its own configuration, password login for one local
// account (created when missing: needs root). Internal SFTP subsystem.
class SftpTestServer
{
public:
    static constexpr const char *userName = "wqivsftp";

    // Empty when the server can be run here, else why not (for GTEST_SKIP).
    static QString unavailableReason();

    SftpTestServer();
    ~SftpTestServer();
    int port() const { return m_port; }
    QString user() const { return QString::fromLatin1(userName); }
    QString password() const { return m_password; }
    // A fresh folder of this run inside the user's home, owned by the user, e.g.
    // /home/wqivsftp/run-1234-ab; relative remote paths start from the home.
    QString runDir() const { return m_runDir; }
    QString homeDir() const { return m_home; }
    // Creates runDir()/relative (with parents), owned by the test account; returns its path.
    QString makeUserDir(const QString &relative) const;

private:
    QString m_dir;
    QString m_home;
    QString m_runDir;
    QString m_password;
    int m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace wqivtest
