// Downloading a document link into "Awb.pdf".

#include "PrintTestSupport.h"

using namespace printtest;

namespace {

class UrlDownloadTest : public ServiceTest
{
protected:
    // Builds the expected body for a size: byte i is i mod 251, so 3000 bytes run through the
    // values 0 to 250 almost twelve times. The comparisons below hold only if the server's /bytes
    // reply follows the same pattern for the same size.
    static QByteArray bytes(int size)
    {
        QByteArray b;
        for (int i = 0; i < size; ++i)
            b.append(char(i % 251));
        return b;
    }
};

TEST_F(UrlDownloadTest, SuccessfulReplyReplacesAwbPdf)
{
    wqivtest::HttpTestServer http;
    // The first download fixes the one destination path. Every later call in this test must return
    // it and overwrite its contents.
    const QString path = fmxProcURL->GetFileFromURL(http.baseUrl() + "/bytes?size=3000");
    EXPECT_EQ(path, dataFile("Awb.pdf"));
    EXPECT_EQ(readFile(path), bytes(3000));

    // Whatever the address, the same file; a redirect is followed to the document.
    EXPECT_EQ(fmxProcURL->GetFileFromURL(http.baseUrl() + "/bytes?size=10"), path);
    EXPECT_EQ(readFile(path), bytes(10));
    EXPECT_EQ(fmxProcURL->GetFileFromURL(http.baseUrl() + "/redirect"), path);
    // The echo reply's JSON may be written with or without a space after the colon, so both
    // spellings are accepted. The body is printed when neither matches.
    EXPECT_TRUE(readFile(path).contains("\"path\": \"/echo\"") || readFile(path).contains("\"path\":\"/echo\""))
        << readFile(path).toStdString();
    // Only the one file is left in the data folder, so no download leaves a second or temporary
    // file beside it.
    EXPECT_EQ(dataFiles(), QStringList{"Awb.pdf"});
}

TEST_F(UrlDownloadTest, ErrorStatusOrTransportFailureKeepsThePreviousFile)
{
    wqivtest::HttpTestServer http;
    // Known 100-byte contents that every failing call below must leave untouched.
    const QString path = fmxProcURL->GetFileFromURL(http.baseUrl() + "/bytes?size=100");

    // failureOf runs the call and returns the text of its failure. An empty string means no
    // failure. Both the code and the reason phrase must reach the message.
    const QString notFound = failureOf(
        [&] { fmxProcURL->GetFileFromURL(http.baseUrl() + "/status?code=404&reason=Not+Found&body=pagina"); });
    EXPECT_TRUE(notFound.contains("404")) << notFound.toStdString();
    EXPECT_TRUE(notFound.contains("Not Found")) << notFound.toStdString();
    EXPECT_EQ(readFile(path), bytes(100));

    try {
        fmxProcURL->GetFileFromURL(http.baseUrl() + "/status?code=500&reason=Boom");
        ADD_FAILURE() << "no error for status 500";
    } catch (const net::HttpStatusError &e) {
        EXPECT_EQ(e.status(), 500);
    }
    EXPECT_EQ(readFile(path), bytes(100));

    // A reply that hangs up, a route named nothing, a loopback port handed out by
    // freeLoopbackPort, and an empty address each must fail and keep the earlier file.
    for (const QString &url : {http.baseUrl() + "/hangup", http.baseUrl() + "/nothing",
                              QStringLiteral("http://127.0.0.1:%1/x").arg(wqivtest::freeLoopbackPort()),
                              QString()}) {
        EXPECT_FALSE(failureOf([&] { fmxProcURL->GetFileFromURL(url); }).isEmpty()) << url.toStdString();
        EXPECT_EQ(readFile(path), bytes(100)) << url.toStdString();
    }
}

// The downloads' reply bound comes from the settings and counts the decoded body.
TEST_F(UrlDownloadTest, ReplyPastTheConfiguredBoundKeepsThePreviousFile)
{
    wqivtest::HttpTestServer http;
    const QString path = fmxProcURL->GetFileFromURL(http.baseUrl() + "/bytes?size=100");
    // The expected message names 512 KiB, so the value 0.5 is read as half of 1024 KiB.
    qputenv("WQIV_MAX_REPLY_DOWNLOADS", "0.5");
    // 8388608 bytes are sent plain. The second reply is gzip whose decoded size is 67108864 bytes.
    // Both lie well past 524288 bytes.
    for (const char *target : {"/big?size=8388608", "/bomb?encoding=gzip&size=67108864"}) {
        const QString message = failureOf([&] { fmxProcURL->GetFileFromURL(http.baseUrl() + target); });
        EXPECT_TRUE(message.contains("raspunsul depaseste 512 KiB")) << message.toStdString();
        EXPECT_EQ(readFile(path), bytes(100)) << target;
    }
    // 500000 bytes are under the 524288-byte bound, so this reply still goes through.
    EXPECT_EQ(readFile(fmxProcURL->GetFileFromURL(http.baseUrl() + "/bytes?size=500000")), bytes(500000));
    // Unset so that later tests run with the bound the settings give by default.
    qunsetenv("WQIV_MAX_REPLY_DOWNLOADS");
}

} // namespace
