#pragma once

#include <QByteArray>
#include <QString>

namespace net {

// Query-value encoding of the courier requests: letters A-Z a-z, digits, '@' and
// ! $ ' ( ) * - . _ stay as they are, a space becomes '+', every other character becomes '%'
// and two upper-case hexadecimal digits for each byte of its UTF-8 form.
QString urlEncode(const QString &text);

} // namespace net
