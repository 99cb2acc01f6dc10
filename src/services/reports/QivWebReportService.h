#pragma once

// Interface of the report server ("QivWebReport", namespace http://qivWebReport/): its data
// classes and the one operation the application calls, printDoc.
//
// Document-style SOAP 1.1 in UTF-8 with an empty SOAP action; parameters and their properties
// are unqualified elements. Every property of a data class has a "specified" flag that its
// setter turns on; only specified properties are written, so a property never assigned is
// left out of the request (the server then applies its own default).

#include "platform/net/Http.h"
#include "platform/net/Soap.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QXmlStreamWriter;

namespace QivWebReportService {

inline const QString qivWebReportNamespace = QStringLiteral("http://qivWebReport/");

// A value with the flag that says whether it goes into the request.
template<typename T>
class Specified
{
public:
    const T &value() const { return m_value; }
    bool specified() const { return m_specified; }
    void set(const T &v)
    {
        m_value = v;
        m_specified = true;
    }

private:
    T m_value{};
    bool m_specified = false;
};

class accessClass
{
public:
    QString dataBase() const { return m_dataBase.value(); }
    void setDataBase(const QString &v) { m_dataBase.set(v); }
    bool dataBase_Specified() const { return m_dataBase.specified(); }

    QString fileType() const { return m_fileType.value(); }
    void setFileType(const QString &v) { m_fileType.set(v); }
    bool fileType_Specified() const { return m_fileType.specified(); }

    QString password() const { return m_password.value(); }
    void setPassword(const QString &v) { m_password.set(v); }
    bool password_Specified() const { return m_password.specified(); }

    QString reportName() const { return m_reportName.value(); }
    void setReportName(const QString &v) { m_reportName.set(v); }
    bool reportName_Specified() const { return m_reportName.specified(); }

    QString user() const { return m_user.value(); }
    void setUser(const QString &v) { m_user.set(v); }
    bool user_Specified() const { return m_user.specified(); }

    // Writes <elementName> with the specified properties, unqualified, in declaration order.
    void writeXml(QXmlStreamWriter &w, const QString &elementName) const;

private:
    Specified<QString> m_dataBase, m_fileType, m_password, m_reportName, m_user;
};

class parametersClass
{
public:
    // Date-times travel as UTC xsd:dateTime ("2025-04-15T12:00:00Z").
    QDateTime dataDoc() const { return m_dataDoc.value(); }
    void setDataDoc(const QDateTime &v) { m_dataDoc.set(v); }
    bool dataDoc_Specified() const { return m_dataDoc.specified(); }

    bool marcheazaListare() const { return m_marcheazaListare.value(); }
    void setMarcheazaListare(bool v) { m_marcheazaListare.set(v); }
    bool marcheazaListare_Specified() const { return m_marcheazaListare.specified(); }

    QString nrDoc() const { return m_nrDoc.value(); }
    void setNrDoc(const QString &v) { m_nrDoc.set(v); }
    bool nrDoc_Specified() const { return m_nrDoc.specified(); }

    QString tipDoc() const { return m_tipDoc.value(); }
    void setTipDoc(const QString &v) { m_tipDoc.set(v); }
    bool tipDoc_Specified() const { return m_tipDoc.specified(); }

    void writeXml(QXmlStreamWriter &w, const QString &elementName) const;

private:
    Specified<QDateTime> m_dataDoc;
    Specified<bool> m_marcheazaListare;
    Specified<QString> m_nrDoc, m_tipDoc;
};

class parametersClassListaDocCuData
{
public:
    QDateTime dataList() const { return m_dataList.value(); }
    void setDataList(const QDateTime &v) { m_dataList.set(v); }
    bool dataList_Specified() const { return m_dataList.specified(); }

    QString numeLista() const { return m_numeLista.value(); }
    void setNumeLista(const QString &v) { m_numeLista.set(v); }
    bool numeLista_Specified() const { return m_numeLista.specified(); }

    QString partener() const { return m_partener.value(); }
    void setPartener(const QString &v) { m_partener.set(v); }
    bool partener_Specified() const { return m_partener.specified(); }

    void writeXml(QXmlStreamWriter &w, const QString &elementName) const;

private:
    Specified<QDateTime> m_dataList;
    Specified<QString> m_numeLista, m_partener;
};

class paramDataList
{
public:
    double cursRaportare() const { return m_cursRaportare.value(); }
    void setCursRaportare(double v) { m_cursRaportare.set(v); }
    bool cursRaportare_Specified() const { return m_cursRaportare.specified(); }

    QDateTime dataIncep() const { return m_dataIncep.value(); }
    void setDataIncep(const QDateTime &v) { m_dataIncep.set(v); }
    bool dataIncep_Specified() const { return m_dataIncep.specified(); }

    QDateTime dataIncepBal() const { return m_dataIncepBal.value(); }
    void setDataIncepBal(const QDateTime &v) { m_dataIncepBal.set(v); }
    bool dataIncepBal_Specified() const { return m_dataIncepBal.specified(); }

    QDateTime dataIncepFin() const { return m_dataIncepFin.value(); }
    void setDataIncepFin(const QDateTime &v) { m_dataIncepFin.set(v); }
    bool dataIncepFin_Specified() const { return m_dataIncepFin.specified(); }

    QDateTime dataSf() const { return m_dataSf.value(); }
    void setDataSf(const QDateTime &v) { m_dataSf.set(v); }
    bool dataSf_Specified() const { return m_dataSf.specified(); }

    QDateTime dataSfBal() const { return m_dataSfBal.value(); }
    void setDataSfBal(const QDateTime &v) { m_dataSfBal.set(v); }
    bool dataSfBal_Specified() const { return m_dataSfBal.specified(); }

    QDateTime dataSfFin() const { return m_dataSfFin.value(); }
    void setDataSfFin(const QDateTime &v) { m_dataSfFin.set(v); }
    bool dataSfFin_Specified() const { return m_dataSfFin.specified(); }

    QString monedaRaportare() const { return m_monedaRaportare.value(); }
    void setMonedaRaportare(const QString &v) { m_monedaRaportare.set(v); }
    bool monedaRaportare_Specified() const { return m_monedaRaportare.specified(); }

    QString titluRaport() const { return m_titluRaport.value(); }
    void setTitluRaport(const QString &v) { m_titluRaport.set(v); }
    bool titluRaport_Specified() const { return m_titluRaport.specified(); }

    QString whereClause() const { return m_whereClause.value(); }
    void setWhereClause(const QString &v) { m_whereClause.set(v); }
    bool whereClause_Specified() const { return m_whereClause.specified(); }

    void writeXml(QXmlStreamWriter &w, const QString &elementName) const;

private:
    Specified<double> m_cursRaportare;
    Specified<QDateTime> m_dataIncep, m_dataIncepBal, m_dataIncepFin, m_dataSf, m_dataSfBal, m_dataSfFin;
    Specified<QString> m_monedaRaportare, m_titluRaport, m_whereClause;
};

// The data class of the fault detail (XML type "Exception").
class Exception2
{
public:
    QString message_() const { return m_message.value(); }
    void setMessage_(const QString &v) { m_message.set(v); }
    bool message__Specified() const { return m_message.specified(); }

    // Written as element "message".
    void writeXml(QXmlStreamWriter &w, const QString &elementName) const;

private:
    Specified<QString> m_message;
};

// The interface's fault: a SOAP fault of the report server. message() is the detail's
// "Exception"/"message" when the fault carries one, else the fault string.
class Exception : public net::SoapFault
{
public:
    explicit Exception(const net::SoapFault &fault)
        : net::SoapFault(fault.faultCode(), fault.faultString(), fault.detailMessage()) {}

    QString message_() const { return detailMessage(); }
};

// xsd:dateTime text of a date-time, in UTC.
QString toXsDateTime(const QDateTime &dt);

// The SOAP client of the interface. Set the address before each call.
class QivWebReport
{
public:
    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }
    net::HttpOptions &httpOptions() { return m_options; }
    void setHttpOptions(const net::HttpOptions &options) { m_options = options; }

    // The rendered file. An empty or nil "return" gives an empty array. Throws Exception for a
    // fault of the server, net::NetError for transport, HTTP and malformed replies.
    QByteArray printDoc(const accessClass &accessPoint, const parametersClass &paramsCall);

    // The XML of the printDoc operation element (what goes into the SOAP body).
    static QByteArray printDocRequestBody(const accessClass &accessPoint, const parametersClass &paramsCall);

private:
    QString m_url;
    net::HttpOptions m_options;
};

} // namespace QivWebReportService
