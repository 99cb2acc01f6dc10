#include "services/reports/u_fmxProcedures.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "settings/AppConfig.h"

#include "platform/net/Base64.h"
#include "platform/net/Smtp.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Shell.h"

#include <QDir>
#include <QSaveFile>
#include <QTimeZone>

TfmxProcedures *fmxProcedures = nullptr;

TfmxProcedures::TfmxProcedures(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("fmxProcedures"));
    HTTPRIOprintDoc = new QivWebReportService::QivWebReport();
    // owned for the life of the process, like the form that holds it
    connect(this, &QObject::destroyed, [rio = HTTPRIOprintDoc] { delete rio; });
}

QString TfmxProcedures::reportEndpoint(const QString &protocol, const QString &host)
{
    return protocol + QStringLiteral("://") + host + QStringLiteral("/JavaReportService/QivWebReportService?WSDL");
}

QString TfmxProcedures::safeFileName(const QString &pFileName)
{
    QString name = pFileName;
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("__"));
    return name;
}

QByteArray TfmxProcedures::renderDoc(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                     bool pDaNuMarcheazaListarea, const QString &pRptNume)
{
    // Delivery notes and invoices are always checked; orders only when the print marks them.
    const bool check = pTipDoc == QLatin1String("FactCI") || pTipDoc == QLatin1String("AVZ_C")
                       || (pTipDoc == QLatin1String("Cmd_C") && pDaNuMarcheazaListarea);
    if (check) {
        data::StoredProc *p = dmCon->o_cl_doc_verif_list;
        p->setParam(QStringLiteral("p_data_doc"), pDataDoc);
        p->setParam(QStringLiteral("p_tip_doc"), pTipDoc);
        p->setParam(QStringLiteral("p_nr_doc"), pNrDoc);
        p->execute();
        const QVariant ok = p->outputByName(QStringLiteral("result"));
        if (ok.isNull() || !ok.toBool())
            throw ui::UserError(QStringLiteral("(SQL o_cl_doc_verif_list) nu se poate lista."));
    }

    QivWebReportService::accessClass access;
    access.setDataBase(dmCon->conQiv->database());
    access.setFileType(QStringLiteral("pdf"));
    access.setPassword(dmCon->glUserPass);
    access.setReportName(pRptNume);
    access.setUser(dmCon->glUser);

    QivWebReportService::parametersClass params;
    params.setDataDoc(QDateTime(pDataDoc, QTime(12, 0, 0), QTimeZone::utc()));
    params.setMarcheazaListare(pDaNuMarcheazaListarea);
    params.setNrDoc(pNrDoc);
    params.setTipDoc(pTipDoc);

    // Whatever the client held before: default transport options (certificates checked), the
    // configured bounds and this session's address.
    HTTPRIOprintDoc->setHttpOptions(
        AppConfig::bounded(net::HttpOptions(), AppConfig::Service::ReportServer, QStringLiteral("Serverul de rapoarte")));
    HTTPRIOprintDoc->setUrl(reportEndpoint(dmCon->glJasProtocol, dmCon->glJasIP));
    return HTTPRIOprintDoc->printDoc(access, params);
}

QString TfmxProcedures::printDocNume(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                     bool pDaNuMarcheazaListarea, const QString &pRptNume,
                                     const QString &pFileName, const QString &pPrintOpen, int pNrExemplare)
{
    const QByteArray pdf = renderDoc(pDataDoc, pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume);

    // Written only now that the reply is here; an older file of that name is replaced whole.
    const QString path = QDir(AppConfig::dataDir()).filePath(safeFileName(pFileName) + QStringLiteral(".pdf"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw ui::UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, file.errorString()));

    // The desktop has one way to open a file: every verb the callers use ("open") maps to it.
    Q_UNUSED(pPrintOpen);
    for (int i = 0; i < pNrExemplare; ++i)
        ui::openUrlOrFile(path);
    return path;
}

QString TfmxProcedures::getB64PrintDocNume(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                           bool pDaNuMarcheazaListarea, const QString &pRptNume)
{
    return QString::fromLatin1(net::base64Lines(renderDoc(pDataDoc, pTipDoc, pNrDoc, pDaNuMarcheazaListarea, pRptNume)));
}

void TfmxProcedures::sendMailQIV(const QString &pSubject, const QString &pBody, const QString &pToEmailAdress,
                                 const QStringList &pListaFisiereDeAtasat)
{
    data::Query *ds = dmCon->dsEmitent;
    if (ds->active())
        ds->close();
    ds->setParam(QStringLiteral("pEmitent"), dmCon->glUser);
    ds->setParam(QStringLiteral("pP"), dmCon->glUserPass);
    ds->open();

    net::SmtpServer server;
    try {
        // A password changed since the log-in leaves no row to read: no server is configured
        // for this session.
        if (ds->isEmpty() || ds->fieldByName(QStringLiteral("em_outgoing_email_server")).isNull())
            throw ui::UserError(QStringLiteral("Email_server - neconfigurat"));
        if (ds->fieldByName(QStringLiteral("em_outgoing_email_port")).isNull())
            throw ui::UserError(QStringLiteral("Email_port - neconfigurat"));
        if (ds->fieldByName(QStringLiteral("em_outgoing_email_user")).isNull())
            throw ui::UserError(QStringLiteral("Email_user - neconfigurat"));
        server.host = ds->fieldByName(QStringLiteral("em_outgoing_email_server")).asString();
        server.secure = ds->fieldByName(QStringLiteral("em_outgoing_email_secure")).asBoolean();
        server.user = ds->fieldByName(QStringLiteral("em_outgoing_email_user")).asString();
        server.password = ds->fieldByName(QStringLiteral("em_outgoing_email_psw")).asString();
    } catch (...) {
        ds->close();
        throw;
    }
    ds->close();
    server.port = SmtpPort;
    // The certificate is checked before the password is sent; the bounds are the installation's.
    server.caFile = AppConfig::mailCaFile();
    const AppConfig::Timeouts bounds = AppConfig::timeouts(AppConfig::Service::Mail);
    server.connectTimeoutMs = bounds.connectMs;
    server.timeoutMs = bounds.totalMs;
    server.service = QStringLiteral("Serverul de e-mail");

    net::MailMessage message;
    // The SMTP user is the mailbox the message comes from: without a From the message breaks
    // the mail standard and many servers refuse it.
    message.from = server.user;
    message.to = QStringList{pToEmailAdress};
    message.subject = pSubject;
    message.body = pBody;
    message.attachmentPaths = pListaFisiereDeAtasat;
    net::Smtp::send(server, message);
}

void TfmxProcedures::InsertDocEmail(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                    const QString &pEmitent, const QString &pEmailAdr)
{
    data::Sql *s = dmQiv_cl->PgSQLInsertDocEmail;
    s->setParam(QStringLiteral("pDataDoc"), pDataDoc);
    s->setParam(QStringLiteral("pTipDoc"), pTipDoc);
    s->setParam(QStringLiteral("pNrDoc"), pNrDoc);
    s->setParam(QStringLiteral("pEmitent"), pEmitent);
    s->setParam(QStringLiteral("pEmailAdr"), pEmailAdr);
    s->execute();
}
