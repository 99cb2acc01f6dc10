/*
 * Builds the SOAP body of the report server's printDoc operation, sends it, and turns the reply's
 * Base64 "return" into file bytes. The request classes write their optional fields only when
 * specified, each in its own element and a fixed field order. printDoc checks the reply's element
 * name and converts SOAP faults to Exception.
 */
#include "QivWebReportService.h"

#include "net/Base64.h"
#include "net/NetError.h"

#include <QLocale>
#include <QXmlStreamWriter>

namespace QivWebReportService {

namespace {

// Unqualified elements: no namespace, so they inherit none from the operation element.
void writeText(QXmlStreamWriter &w, const char *name, const Specified<QString> &p)
{
    // An unspecified field produces no element at all, not an empty element; the other writers
    // below follow the same rule.
    if (p.specified())
        w.writeTextElement(QString::fromLatin1(name), p.value());
}

void writeDateTime(QXmlStreamWriter &w, const char *name, const Specified<QDateTime> &p)
{
    if (p.specified())
        w.writeTextElement(QString::fromLatin1(name), toXsDateTime(p.value()));
}

void writeBool(QXmlStreamWriter &w, const char *name, const Specified<bool> &p)
{
    if (p.specified())
        w.writeTextElement(QString::fromLatin1(name), p.value() ? QStringLiteral("true") : QStringLiteral("false"));
}

void writeDouble(QXmlStreamWriter &w, const char *name, const Specified<double> &p)
{
    // Writes the shortest form that reads back to the same value: 0.1 becomes "0.1" and 1e21
    // becomes "1e+21".
    if (p.specified())
        w.writeTextElement(QString::fromLatin1(name),
                           QString::number(p.value(), 'g', QLocale::FloatingPointShortest));
}

} // namespace

QString toXsDateTime(const QDateTime &dt)
{
    // Converted to UTC first, so the text ends in Z whatever the client's time zone.
    return dt.toUTC().toString(Qt::ISODate); // UTC is written with "Z"
}

void accessClass::writeXml(QXmlStreamWriter &w, const QString &elementName) const
{
    // Elements come out in the order of the calls below, so reordering the calls changes the XML
    // that is sent.
    w.writeStartElement(elementName);
    writeText(w, "dataBase", m_dataBase);
    writeText(w, "fileType", m_fileType);
    writeText(w, "password", m_password);
    writeText(w, "reportName", m_reportName);
    writeText(w, "user", m_user);
    w.writeEndElement();
}

void parametersClass::writeXml(QXmlStreamWriter &w, const QString &elementName) const
{
    w.writeStartElement(elementName);
    writeDateTime(w, "dataDoc", m_dataDoc);
    writeBool(w, "marcheazaListare", m_marcheazaListare);
    writeText(w, "nrDoc", m_nrDoc);
    writeText(w, "tipDoc", m_tipDoc);
    w.writeEndElement();
}

void parametersClassListaDocCuData::writeXml(QXmlStreamWriter &w, const QString &elementName) const
{
    w.writeStartElement(elementName);
    writeDateTime(w, "dataList", m_dataList);
    writeText(w, "numeLista", m_numeLista);
    writeText(w, "partener", m_partener);
    w.writeEndElement();
}

void paramDataList::writeXml(QXmlStreamWriter &w, const QString &elementName) const
{
    w.writeStartElement(elementName);
    writeDouble(w, "cursRaportare", m_cursRaportare);
    writeDateTime(w, "dataIncep", m_dataIncep);
    writeDateTime(w, "dataIncepBal", m_dataIncepBal);
    writeDateTime(w, "dataIncepFin", m_dataIncepFin);
    writeDateTime(w, "dataSf", m_dataSf);
    writeDateTime(w, "dataSfBal", m_dataSfBal);
    writeDateTime(w, "dataSfFin", m_dataSfFin);
    writeText(w, "monedaRaportare", m_monedaRaportare);
    writeText(w, "titluRaport", m_titluRaport);
    writeText(w, "whereClause", m_whereClause);
    w.writeEndElement();
}

void Exception2::writeXml(QXmlStreamWriter &w, const QString &elementName) const
{
    w.writeStartElement(elementName);
    writeText(w, "message", m_message);
    w.writeEndElement();
}

QByteArray QivWebReport::printDocRequestBody(const accessClass &accessPoint, const parametersClass &paramsCall)
{
    QByteArray body;
    QXmlStreamWriter w(&body);
    // The operation element is qualified by a prefix, so its parameters stay unqualified.
    w.writeNamespace(qivWebReportNamespace, QStringLiteral("ns1"));
    // Because writeNamespace comes before this start element, the ns1 declaration lands on
    // printDoc, the root of this body.
    w.writeStartElement(qivWebReportNamespace, QStringLiteral("printDoc"));
    accessPoint.writeXml(w, QStringLiteral("accessPoint"));
    paramsCall.writeXml(w, QStringLiteral("paramsCall"));
    w.writeEndElement();
    return body;
}

QByteArray QivWebReport::printDoc(const accessClass &accessPoint, const parametersClass &paramsCall)
{
    const QByteArray body = printDocRequestBody(accessPoint, paramsCall);
    net::SoapElement reply;
    try {
        reply = net::SoapClient::call(m_url, QByteArray(), body, m_options);
    } catch (const Exception &) {
        throw;
    } catch (const net::SoapFault &fault) {
        throw Exception(fault);
    }

    // A reply under any other element name is rejected, and the message names what arrived.
    if (reply.name != QLatin1String("printDocResponse"))
        throw net::NetError(QStringLiteral("The report server answered with \"%1\" instead of \"printDocResponse\".")
                                .arg(reply.name));
    const net::SoapElement *ret = reply.child(QStringLiteral("return"));
    // "return" is nillable: no element, nil or empty text all mean an empty file.
    if (!ret || ret->isNil())
        return {};
    try {
        // Base64 text is ASCII, so toLatin1 loses nothing for a valid reply. A decoding failure is
        // rethrown with a message that names the report server's reply.
        return net::base64Decode(ret->text.toLatin1());
    } catch (const net::NetError &e) {
        throw net::NetError(QStringLiteral("The report server's reply is not valid Base64: %1").arg(e.message()));
    }
}

} // namespace QivWebReportService
