/*
 * Exercises FileUpload against local FTP and SFTP test servers and checks how FileUpload::url
 * turns a target into a curl address. The FTP tests run in passive and active mode, read the
 * uploaded files back from the server's root to compare exact bytes, and check that failures carry
 * a clear technical text and leave no file or folder behind. The SFTP fixture skips its tests when
 * its server cannot run and otherwise builds targets for that server's user.
 */
#include "platform/net/FileUpload.h"

#include "LocalServers.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace net;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // "<missing>" keeps an absent file apart from an empty one, which the empty upload into
    // gol.xml relies on.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each line carries non-ASCII UTF-8 and a CRLF, so a transfer that rewrote line endings or
// characters would show as a byte mismatch; n scales the size.
QByteArray sampleXml(int n)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice>";
    for (int i = 0; i < n; ++i)
        xml += "<Line no=\"" + QByteArray::number(i) + "\">Pâine și apă</Line>\r\n";
    return xml + "</Invoice>";
}

// Returns an empty string when the upload succeeds, so a non-empty result means it failed; on
// failure the detail is preferred and the message is used only when no detail is set.
QString uploadError(const UploadTarget &t, const QByteArray &data)
{
    try {
        FileUpload::upload(t, data);
    } catch (const NetError &e) {
        // the technical text (the user's words are checked with the other transports')
        return e.detail().isEmpty() ? e.message() : e.detail();
    }
    return {};
}

} // namespace

TEST(FtpUploadTest, UploadLandsWithExactBytesAndReplacesAnOlderFile)
{
    wqivtest::FtpTestServer server("edi", "ftp-pass");
    for (const bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "passive");
        UploadTarget t;
        t.protocol = UploadProtocol::Ftp;
        t.host = "127.0.0.1";
        t.port = server.port();
        t.user = "edi";
        t.password = "ftp-pass";
        t.remotePath = "/in/20240105123456123456_RO123.xml";
        t.ftpActive = active;
        t.timeoutMs = 20000;

        // The path already holds a file when the second upload runs; the read-back must equal the
        // new bytes exactly, and active mode sends 2000 lines for a larger transfer.
        FileUpload::upload(t, "first version, longer than the second one");
        const QByteArray xml = sampleXml(active ? 2000 : 10);
        FileUpload::upload(t, xml);
        EXPECT_EQ(fileBytes(server.root() + "/in/20240105123456123456_RO123.xml"), xml);

        // A relative path starts in the login directory; an empty file is a file too.
        t.remotePath = "in/gol.xml";
        FileUpload::upload(t, {});
        EXPECT_EQ(fileBytes(server.root() + "/in/gol.xml"), "");
    }
}

TEST(FtpUploadTest, FailuresAreClearAndCreateNothing)
{
    wqivtest::FtpTestServer server("edi", "ftp-pass");
    UploadTarget t;
    t.protocol = UploadProtocol::Ftp;
    t.host = "127.0.0.1";
    t.port = server.port();
    t.user = "edi";
    t.password = "wrong";
    t.remotePath = "/in/a.xml";
    t.timeoutMs = 20000;

    QString message = uploadError(t, "x");
    // Wrong password: the text names protocol, host, port and path, carries the server's 530
    // reply, and does not echo the password.
    EXPECT_TRUE(message.startsWith(QStringLiteral("FTP upload to 127.0.0.1:%1/in/a.xml: ")
                                       .arg(server.port())))
        << message.toStdString();
    EXPECT_TRUE(message.contains("530")) << message.toStdString();
    EXPECT_FALSE(message.contains("wrong"));

    // No folder is created on the way.
    t.password = "ftp-pass";
    t.remotePath = "/out/a.xml";
    message = uploadError(t, "x");
    EXPECT_FALSE(message.isEmpty());
    // /out does not exist on the server, so the upload must fail; neither that folder nor the
    // a.xml from the earlier failed attempt may appear.
    EXPECT_FALSE(QFile::exists(server.root() + "/out"));
    EXPECT_FALSE(QFile::exists(server.root() + "/in/a.xml"));
}

class SftpUploadTest : public ::testing::Test
{
protected:
    // GTEST_SKIP in SetUp skips the test body, so the tests use server only after it has been
    // created here.
    void SetUp() override
    {
        const QString reason = wqivtest::SftpTestServer::unavailableReason();
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        server = std::make_unique<wqivtest::SftpTestServer>();
    }

    UploadTarget target(const QString &remotePath, const QString &password) const
    {
        UploadTarget t;
        t.protocol = UploadProtocol::Sftp;
        t.host = "127.0.0.1";
        t.port = server->port();
        t.user = server->user();
        t.password = password;
        t.remotePath = remotePath;
        t.timeoutMs = 20000;
        return t;
    }

    std::unique_ptr<wqivtest::SftpTestServer> server;
};

TEST_F(SftpUploadTest, UploadOverwritesWithExactBytes)
{
    // runName is the last path segment of runDir; the relative "./runName/in/..." is expected to
    // land inside runDir, so it resolves from the directory above it.
    const QString runName = server->runDir().section('/', -1);
    server->makeUserDir("in");

    const QString relative = runName + "/in/DESADV_20240105_VAT_RO123.xml";
    const QString onDisk = server->runDir() + "/in/DESADV_20240105_VAT_RO123.xml";
    // A 3000-line file, then a 5-line one: reading back exactly second shows the larger content
    // left no tail.
    FileUpload::upload(target("./" + relative, server->password()), sampleXml(3000));
    const QByteArray second = sampleXml(5);
    FileUpload::upload(target("./" + relative, server->password()), second);
    EXPECT_EQ(fileBytes(onDisk), second);

    // Absolute paths too.
    FileUpload::upload(target(server->runDir() + "/in/abs.xml", server->password()), "abs");
    EXPECT_EQ(fileBytes(server->runDir() + "/in/abs.xml"), "abs");
}

TEST_F(SftpUploadTest, WrongPasswordAndMissingFolderFailClearly)
{
    const QString runName = server->runDir().section('/', -1);
    QString message = uploadError(target(runName + "/a.xml", "wrong"), "x");
    EXPECT_TRUE(message.startsWith(QStringLiteral("SFTP upload to 127.0.0.1:%1/").arg(server->port())))
        << message.toStdString();
    EXPECT_TRUE(message.contains("Authentication failure")) << message.toStdString();

    // With the right password but a missing folder the upload fails and creates no folder.
    message = uploadError(target(runName + "/missing/a.xml", server->password()), "x");
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(QFile::exists(server->runDir() + "/missing"));
}

TEST(FileUploadUrlTest, PathsBecomeCurlAddresses)
{
    UploadTarget t;
    t.host = "edi.example.ro";
    t.remotePath = "/in/a b#.xml";
    EXPECT_EQ(FileUpload::url(t), "ftp://edi.example.ro/%2Fin/a%20b%23.xml");
    t.remotePath = "./in/x.xml";
    t.port = 2121;
    // "./" is dropped for FTP, leaving a path relative to the login directory, and an explicit
    // port follows the host.
    EXPECT_EQ(FileUpload::url(t), "ftp://edi.example.ro:2121/in/x.xml");
    t.protocol = UploadProtocol::Sftp;
    t.port = 2222;
    // For SFTP a relative path goes under "/~/", the home directory, while an absolute one stays
    // as given.
    EXPECT_EQ(FileUpload::url(t), "sftp://edi.example.ro:2222/~/in/x.xml");
    t.remotePath = "/data/in/x.xml";
    EXPECT_EQ(FileUpload::url(t), "sftp://edi.example.ro:2222/data/in/x.xml");
}
