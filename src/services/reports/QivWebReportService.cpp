/*
 * Builds the SOAP body of the report server's printDoc call and reads its reply. Each data class
 * writes its own element through writeElement, which emits only the properties whose Specified
 * flag is set, in the order the pairs are passed, with each value turned into text by an xmlText
 * overload. printDoc sends the body from printDocRequestBody through net::SoapClient, turns a SOAP
 * fault into Exception, checks the reply element's name and Base64-decodes the "return" text.
 */
#include "services/reports/QivWebReportService.h"

#include "platform/net/Base64.h"
#include "platform/net/NetError.h"

#include <QLocale>
#include <QXmlStreamWriter>

namespace QivWebReportService {

namespace {

QString xmlText(const QString &v) { return v; }
// Date-times go through toXsDateTime, so they are always sent in UTC.
QString xmlText(const QDateTime &v) { return toXsDateTime(v); }
QString xmlText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
// Shortest text that reads back to the same double: 0.1 gives "0.1" and 4.0 gives "4".
QString xmlText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// Ends the recursion: each step of the variadic writeProperties consumes one name/property pair
// and calls this once none are left.
void writeProperties(QXmlStreamWriter &) {}

// Unqualified elements: no namespace, so they inherit none from the operation element.
template<typename T, typename... Rest>
void writeProperties(QXmlStreamWriter &w, const char *name, const Specified<T> &p, const Rest &...rest)
{
    // An unset property writes nothing, not even an empty element, so the server applies its own
    // default.
    if (p.specified())
        w.writeTextElement(QString::fromLatin1(name), xmlText(p.value()));
    writeProperties(w, rest...);
}

// <elementName> with the specified ones of the (name, property) pairs, in the order given.
template<typename... Properties>
void writeElement(QXmlStreamWriter &w, const QString &elementName, const Properties &...properties)
{
    w.writeStartElement(elementName);
    writeProperties(w, properties...);
    w.writeEndElement();
}

} // namespace

QString toXsDateTime(const QDateTime &dt)
{
    // A local 12:00 at UTC+3 is written as 09:00 with the "Z" suffix.
    return dt.toUTC().toString(Qt::ISODate); // UTC is written with "Z"
}

void accessClass::writeXml(QXmlStreamWriter &w, const QString &elementName) const
{
    // The order of the pairs here is the order of the elements in the request.
    writeElement(w, elementName, "dataBase", m_dataBase, "fileType", m_fileType, "password", m_password,
                 "reportName", m_reportName, "user", m_user);
}

void parametersClass::writeXml(QXmlStreamWriter &w, const QString &elementName) const
{
    writeElement(w, elementName, "dataDoc", m_dataDoc, "marcheazaListare", m_marcheazaListare, "nrDoc", m_nrDoc,
                 "tipDoc", m_tipDoc);
}

void parametersClassListaDocCuData::writeXml(QXmlStreamWriter &w, const QString &elementName) const
{
    writeElement(w, elementName, "dataList", m_dataList, "numeLista", m_numeLista, "partener", m_partener);
}

void paramDataList::writeXml(QXmlStreamWriter &w, const QString &elementName) const
{
    writeElement(w, elementName, "cursRaportare", m_cursRaportare, "dataIncep", m_dataIncep, "dataIncepBal",
                 m_dataIncepBal, "dataIncepFin", m_dataIncepFin, "dataSf", m_dataSf, "dataSfBal", m_dataSfBal,
                 "dataSfFin", m_dataSfFin, "monedaRaportare", m_monedaRaportare, "titluRaport", m_titluRaport,
                 "whereClause", m_whereClause);
}

void Exception2::writeXml(QXmlStreamWriter &w, const QString &elementName) const
{
    writeElement(w, elementName, "message", m_message);
}

QByteArray QivWebReport::printDocRequestBody(const accessClass &accessPoint, const parametersClass &paramsCall)
{
    QByteArray body;
    QXmlStreamWriter w(&body);
    // The operation element is qualified by a prefix, so its parameters stay unqualified.
    w.writeNamespace(qivWebReportNamespace, QStringLiteral("ns1"));
    w.writeStartElement(qivWebReportNamespace, QStringLiteral("printDoc"));
    accessPoint.writeXml(w, QStringLiteral("accessPoint"));
    paramsCall.writeXml(w, QStringLiteral("paramsCall"));
    // No document start is written, so the body carries no XML declaration.
    w.writeEndElement();
    return body;
}

QByteArray QivWebReport::printDoc(const accessClass &accessPoint, const parametersClass &paramsCall)
{
    const QByteArray body = printDocRequestBody(accessPoint, paramsCall);
    net::SoapElement reply;
    try {
        // An empty SOAP action. Exception derives from net::SoapFault, so it is caught first and
        // rethrown unchanged rather than wrapped a second time.
        reply = net::SoapClient::call(m_url, QByteArray(), body, m_options);
    } catch (const Exception &) {
        throw;
    } catch (const net::SoapFault &fault) {
        throw Exception(fault);
    }

    if (reply.name != QLatin1String("printDocResponse"))
        throw net::NetError(QStringLiteral("The report server answered with \"%1\" instead of \"printDocResponse\".")
                                .arg(reply.name));
    const net::SoapElement *ret = reply.child(QStringLiteral("return"));
    // "return" is nillable: no element, nil or empty text all mean an empty file.
    if (!ret || ret->isNil())
        return {};
    try {
        // Base64 text is ASCII, so toLatin1 loses nothing. A decode error is rethrown with the
        // report server named in its message.
        return net::base64Decode(ret->text.toLatin1());
    } catch (const net::NetError &e) {
        throw net::NetError(QStringLiteral("The report server's reply is not valid Base64: %1").arg(e.message()));
    }
}

} // namespace QivWebReportService
