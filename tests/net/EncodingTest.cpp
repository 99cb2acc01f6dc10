/*
 * Table-driven checks of the encoding helpers: which characters urlEncode keeps, turns into '+' or
 * percent-encodes from their UTF-8 bytes, how base64Lines wraps Base64 into CRLF-separated
 * 76-character lines, and which inputs base64Decode accepts or rejects with NetError.
 */
#include "platform/net/Base64.h"
#include "platform/net/NetError.h"
#include "platform/net/UrlEncode.h"

#include <QList>

#include <gtest/gtest.h>

using namespace net;

TEST(UrlEncodeTest, Table)
{
    struct Case { const char *in; const char *out; };
    // Letters, digits and @!$'()*-._ pass unchanged, a space becomes '+', and everything else, '~'
    // and control characters included, becomes uppercase %XX per UTF-8 byte: "â" is C3 A2, so
    // "%C3%A2", and the 4-byte emoji becomes four escapes.
    const Case cases[] = {
        {"", ""},
        {"AZaz09", "AZaz09"},
        {"@!$'()*-._", "@!$'()*-._"},
        {"ambalaj carton", "ambalaj+carton"},
        {"a&b=c", "a%26b%3Dc"},
        {"+/?#%~", "%2B%2F%3F%23%25%7E"},
        {",;:\"<>[]{}|\\^`", "%2C%3B%3A%22%3C%3E%5B%5D%7B%7D%7C%5C%5E%60"},
        {"\t\r\n", "%09%0D%0A"},
        {"Str. Brâncoveanu, nr. 5", "Str.+Br%C3%A2ncoveanu%2C+nr.+5"},
        {"ȘȚăîș", "%C8%98%C8%9A%C4%83%C3%AE%C8%99"},
        {"€ 😀", "%E2%82%AC+%F0%9F%98%80"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(urlEncode(QString::fromUtf8(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(Base64Test, LinesOf76SeparatedByCrLf)
{
    struct Case { int bytes; int lines; };
    // 57 bytes make exactly one full line of 76 characters.
    const Case cases[] = {{0, 0}, {1, 1}, {56, 1}, {57, 1}, {58, 2}, {114, 2}, {115, 3}, {1000, 18}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        QByteArray data;
        // Byte i is (i*37+11)%256, giving varied byte values; 1000 bytes make 1336 Base64
        // characters, 17 full lines plus one of 44, hence 18 lines.
        for (int i = 0; i < c.bytes; ++i)
            data.append(char((i * 37 + 11) % 256));
        const QByteArray text = base64Lines(data);
        // QByteArray::split on an empty array yields one empty element, so the 0-byte case gets an
        // empty list to match its count of 0.
        const QList<QByteArray> lines = c.bytes == 0 ? QList<QByteArray>{} : text.split('\n');
        ASSERT_EQ(lines.size(), c.lines) << text.constData();
        for (int i = 0; i < lines.size(); ++i) {
            const bool last = i == lines.size() - 1;
            // Splitting on '\n' leaves each '\r' on its line, so every line but the last is 77
            // bytes.
            EXPECT_EQ(lines[i].size(), last ? lines[i].size() : 77); // 76 + CR
            EXPECT_EQ(lines[i].endsWith('\r'), !last);
        }
        EXPECT_FALSE(text.endsWith("\r\n"));
        EXPECT_EQ(QByteArray(text).replace("\r\n", ""), data.toBase64());
        EXPECT_EQ(base64Decode(text), data);
    }
    EXPECT_EQ(base64Lines("Man"), "TWFu");
}

TEST(Base64Test, DecodeRejectsWhatIsNotBase64)
{
    EXPECT_EQ(base64Decode("TW\r\nFu \n"), "Man");
    EXPECT_EQ(base64Decode(""), "");
    // Rejected in turn: a length that is not a multiple of four, a character outside the alphabet,
    // padding after a full group, and an HTML page.
    for (const char *bad : {"TWF", "TW*u", "TWFu=", "<html>"})
        EXPECT_THROW(base64Decode(bad), NetError) << bad;
}
