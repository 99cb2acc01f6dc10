#include "services/couriers/DpdReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

namespace dpd {

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The name of the first member of the object text starts with, decoded; empty when the
// object has no member.
QString firstMemberName(const QByteArray &object)
{
    qsizetype i = object.indexOf('{') + 1;
    while (i < object.size() && isJsonSpace(object.at(i)))
        ++i;
    if (i >= object.size() || object.at(i) != '"')
        return {};
    qsizetype end = i + 1;
    while (end < object.size() && object.at(end) != '"')
        end += object.at(end) == '\\' ? 2 : 1;
    // The name as a one-element array decodes its escapes ("\u0065rror" is "error" too).
    const QJsonDocument name = QJsonDocument::fromJson('[' + object.mid(i, end - i + 1) + ']');
    return name.array().at(0).toString();
}

} // namespace

bool isRefusal(const QByteArray &reply)
{
    QByteArray text = reply;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error == QJsonParseError::NoError)
        return doc.isObject() && firstMemberName(text) == QLatin1String("error");
    return QString::fromUtf8(reply).mid(1, 7) == QLatin1String("\"error\"");
}

} // namespace dpd
