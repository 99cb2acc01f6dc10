/*
 * Percent-encodes text for query values, byte by byte over its UTF-8 form.
 */
#include "platform/net/UrlEncode.h"

namespace net {

namespace {

bool keptAsIs(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || QByteArrayView("@!$'()*-._").contains(c);
}

} // namespace

QString urlEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // At most three output bytes per input byte, so one allocation suffices.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (keptAsIs(c)) {
            out.append(c);
        } else if (c == ' ') {
            out.append('+');
        } else {
            // Unsigned so bytes above 0x7F index hex correctly: é (C3 A9) becomes %C3%A9.
            const auto byte = static_cast<unsigned char>(c);
            out.append('%');
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0x0F]);
        }
    }
    return QString::fromLatin1(out);
}

} // namespace net
