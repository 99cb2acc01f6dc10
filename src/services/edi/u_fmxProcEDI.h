#pragma once

#include "platform/data/Query.h"

#include <QDate>
#include <QObject>
#include <QString>

// Service form of the EDI upload: the XML of a client invoice or delivery note comes from a
// server function and is uploaded, under a name made from the server clock and the company's
// fiscal code, to the partner's EDI provider by FTP or SFTP. The two provider hosts come from
// the configuration (AppConfig::ediFtpHost / ediSftpHost).
class TfmxProcEDI : public QObject
{
    Q_OBJECT
public:
    explicit TfmxProcEDI(QObject *parent = nullptr);

    data::Query *dsWsDocprocess;
    data::Query *dsDoc;
    data::Sql *o_doc_process_gen_xml_factci;
    data::Sql *o_gen_xml_docprocess_aviz;

    // Makes the XML of one "FactCI" or "AVZ_C" and uploads it; pNumeFisier gets the remote
    // file name. Throws ui::UserError / data::DataError / net::NetError on every failure.
    void TransmitereDocPrinDocProcess(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                      QString &pNumeFisier);

    // The remote file name for a kind, the server timestamp and the company's fiscal code.
    static QString numeFisier(const QString &pTipDoc, const QString &timestamp, const QString &codCci);
};

extern TfmxProcEDI *fmxProcEDI;
