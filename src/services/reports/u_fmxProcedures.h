#pragma once

#include "services/reports/QivWebReportService.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

// Service form of the document screens, created once and never shown: renders documents as PDF
// through the report server, sends e-mail through the user's SMTP settings and records what was
// e-mailed. Every method runs synchronously and raises its failures as errors.
class TfmxProcedures : public QObject
{
    Q_OBJECT
public:
    explicit TfmxProcedures(QObject *parent = nullptr);

    // The report server's client, set up again before every call.
    QivWebReportService::QivWebReport *HTTPRIOprintDoc;

    // Port of the SMTP server. The user's configured port is required to be filled but not
    // used: mail always goes to the standard port (tests point this at their own server).
    int SmtpPort = 25;

    // Renders the document, writes it as <pFileName>.pdf in the user's application-data folder
    // (replacing a file of that name), opens it pNrExemplare times and returns its full path.
    QString printDocNume(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                         bool pDaNuMarcheazaListarea, const QString &pRptNume, const QString &pFileName,
                         const QString &pPrintOpen, int pNrExemplare);

    // Renders the document and returns the PDF as Base64 in lines of 76 characters (CR LF).
    QString getB64PrintDocNume(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                               bool pDaNuMarcheazaListarea, const QString &pRptNume);

    // Sends one message to pToEmailAdress (used whole, as one recipient) with the files attached
    // in list order, through the current user's SMTP settings.
    void sendMailQIV(const QString &pSubject, const QString &pBody, const QString &pToEmailAdress,
                     const QStringList &pListaFisiereDeAtasat);

    // Records one e-mailed document in doc_email.
    void InsertDocEmail(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                        const QString &pEmitent, const QString &pEmailAdr);

    // The report server's address for the session: protocol, host (and port) and service path.
    static QString reportEndpoint(const QString &protocol, const QString &host);
    // pFileName as a file name of the application-data folder: path separators and ".." are
    // replaced, so document data never places the file elsewhere. Ordinary names are unchanged.
    static QString safeFileName(const QString &pFileName);

private:
    // Pre-print check and the report server's call; returns the rendered bytes.
    QByteArray renderDoc(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                         bool pDaNuMarcheazaListarea, const QString &pRptNume);
};

extern TfmxProcedures *fmxProcedures;
