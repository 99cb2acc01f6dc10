#pragma once

#include <QByteArray>

namespace net {

// Standard Base64 in lines of 76 characters separated by CR LF (no line break after the last
// line; an empty input gives an empty text).
QByteArray base64Lines(const QByteArray &data);

// Decodes standard Base64, ignoring line breaks and other white space. Throws net::NetError
// on any other character or a wrong length.
QByteArray base64Decode(const QByteArray &text);

} // namespace net
