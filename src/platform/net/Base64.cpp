/*
 * Encodes bytes as standard Base64 wrapped into 76-character lines joined by CR LF, and decodes
 * such text after dropping CR, LF, space and tab, throwing net::NetError on bad characters or a
 * length that is not a multiple of four.
 */
#include "platform/net/Base64.h"

#include "platform/net/NetError.h"

namespace net {

QByteArray base64Lines(const QByteArray &data)
{
    constexpr qsizetype lineLength = 76;
    const QByteArray plain = data.toBase64();
    QByteArray out;
    // Room for one CR LF per full line: 100 Base64 characters make lines at 0 and 76, one break,
    // and 100 + 100 / 76 * 2 = 102 bytes.
    out.reserve(plain.size() + plain.size() / lineLength * 2);
    for (qsizetype at = 0; at < plain.size(); at += lineLength) {
        if (at > 0)
            out.append("\r\n");
        out.append(plain.mid(at, lineLength));
    }
    return out;
}

QByteArray base64Decode(const QByteArray &text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const char c : text)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            compact.append(c);
    auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    // Qt accepts a missing '=' padding; standard Base64 always comes in groups of four.
    if (!result || compact.size() % 4 != 0)
        throw NetError(QStringLiteral("invalid Base64 text"));
    return *result;
}

} // namespace net
