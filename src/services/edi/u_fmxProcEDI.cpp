/*
 * Sends one FactCI or AVZ_C document to an EDI provider. The document row is read first, and the
 * database clock and the company's cci code give the file name. A database function chosen by the
 * document type builds the XML. The partner's ws_docprocess row supplies the host and credentials,
 * and the host picks FTP or SFTP. The statements are built once in the constructor and reused on
 * each call; the file name reaches the caller only after the upload returns.
 */
#include "services/edi/u_fmxProcEDI.h"

#include "database/u_dmCon.h"
#include "settings/AppConfig.h"

#include "platform/net/FileUpload.h"
#include "platform/ui/Messages.h"
#include "platform/data/DisplayFormat.h"

#include <QLocale>

TfmxProcEDI *fmxProcEDI = nullptr;

namespace {

const QString kFactCI = QStringLiteral("FactCI");
const QString kAvzC = QStringLiteral("AVZ_C");

// Builds the key shown in error messages, with the date in the short display format, for example
// "dataDoc=<date>, tipDoc=FactCI, nrDoc=123".
QString keyText(const QDate &d, const QString &tip, const QString &nr)
{
    return QStringLiteral("dataDoc=") + d.toString(data::shortDateFormat()) + QStringLiteral(", tipDoc=") + tip
           + QStringLiteral(", nrDoc=") + nr;
}

// Opens the dataset on first use; later calls re-read the rows of the already open dataset.
void openOrRefresh(data::Dataset *ds)
{
    if (ds->active())
        ds->refresh();
    else
        ds->open();
}

} // namespace

TfmxProcEDI::TfmxProcEDI(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("fmxProcEDI"));
    data::Connection *con = dmCon ? dmCon->conQiv : nullptr;

    // All four statements use the conQiv connection and have this object as parent, so they are
    // deleted with it.
    dsWsDocprocess = new data::Query(con, this);
    dsWsDocprocess->setObjectName(QStringLiteral("dsWsDocprocess"));
    dsWsDocprocess->setSQL(QStringLiteral("select * from ws_docprocess where partener = :pPartener"));

    dsDoc = new data::Query(con, this);
    dsDoc->setObjectName(QStringLiteral("dsDoc"));
    dsDoc->setSQL(QStringLiteral(
        "select * from doc where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc"));

    // The column aliases "fact" and "ptextxml" are the names TransmitereDocPrinDocProcess reads
    // the generated XML by.
    o_doc_process_gen_xml_factci = new data::Sql(con, this);
    o_doc_process_gen_xml_factci->setObjectName(QStringLiteral("o_doc_process_gen_xml_factci"));
    o_doc_process_gen_xml_factci->setSQL(
        QStringLiteral("SELECT o_doc_process_gen_xml_factci(:pdatadoc, :ptipdoc, :pnrdoc) as fact"));

    o_gen_xml_docprocess_aviz = new data::Sql(con, this);
    o_gen_xml_docprocess_aviz->setObjectName(QStringLiteral("o_gen_xml_docprocess_aviz"));
    o_gen_xml_docprocess_aviz->setSQL(
        QStringLiteral("SELECT o_gen_xml_docprocess_aviz(:pdatadoc, :ptipdoc, :pnrdoc) as ptextxml"));
}

// With timestamp T and cci code C, AVZ_C gives "DESADV_T_VAT_C.xml" and any other type gives
// "T_C.xml".
QString TfmxProcEDI::numeFisier(const QString &pTipDoc, const QString &timestamp, const QString &codCci)
{
    if (pTipDoc == kAvzC)
        return QStringLiteral("DESADV_") + timestamp + QStringLiteral("_VAT_") + codCci + QStringLiteral(".xml");
    return timestamp + QStringLiteral("_") + codCci + QStringLiteral(".xml");
}

void TfmxProcEDI::TransmitereDocPrinDocProcess(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                               QString &pNumeFisier)
{
    // Cleared first, so a call that throws at any step leaves the caller with no file name.
    pNumeFisier.clear();
    if (pTipDoc != kAvzC && pTipDoc != kFactCI)
        throw ui::UserError(QStringLiteral("Tip document eronat. ") + keyText(pDataDoc, pTipDoc, pNrDoc));

    // The query is closed before new parameters are set, so open runs it again for this key.
    dsDoc->close();
    dsDoc->setParam(QStringLiteral("pDataDoc"), pDataDoc);
    dsDoc->setParam(QStringLiteral("pTipDoc"), pTipDoc);
    dsDoc->setParam(QStringLiteral("pNrDoc"), pNrDoc);
    dsDoc->open();
    if (dsDoc->isEmpty())
        throw ui::UserError(QStringLiteral("Document inexistent. ") + keyText(pDataDoc, pTipDoc, pNrDoc));
    // These values come from the found row and are used for XML generation and later messages.
    const QDate dataDoc = dsDoc->fieldByName(QStringLiteral("data_doc")).asDate();
    const QString tipDoc = dsDoc->fieldByName(QStringLiteral("tip_doc")).asString();
    const QString nrDoc = dsDoc->fieldByName(QStringLiteral("nr_doc")).asString();
    const QString partener = dsDoc->fieldByName(QStringLiteral("partener")).asString();

    // Refreshed so that every call reads the clock anew.
    openOrRefresh(dmCon->dsEu);
    openOrRefresh(dmCon->dsDataPostgreSQL);
    const QString numeFisier = TfmxProcEDI::numeFisier(
        pTipDoc, dmCon->dsDataPostgreSQL->fieldByName(QStringLiteral("data_postgresql_fmt")).asString(),
        dmCon->dsEu->fieldByName(QStringLiteral("cod_cci")).asString());

    // Any type other than FactCI takes the aviz generator; the check above limits that case to
    // AVZ_C.
    data::Sql *gen = tipDoc == kFactCI ? o_doc_process_gen_xml_factci : o_gen_xml_docprocess_aviz;
    gen->setParam(QStringLiteral("pdatadoc"), dataDoc);
    gen->setParam(QStringLiteral("ptipdoc"), tipDoc);
    gen->setParam(QStringLiteral("pnrdoc"), nrDoc);
    gen->execute();
    const QByteArray xml =
        gen->outputByName(tipDoc == kFactCI ? QStringLiteral("fact") : QStringLiteral("ptextxml")).toString().toUtf8();
    // an empty file at the provider is no document sent
    if (xml.trimmed().isEmpty())
        throw ui::UserError(QStringLiteral("XML EDI gol pentru documentul ") + keyText(dataDoc, tipDoc, nrDoc));

    dsWsDocprocess->close();
    dsWsDocprocess->setParam(QStringLiteral("pPartener"), partener);
    dsWsDocprocess->open();
    if (dsWsDocprocess->isEmpty()) {
        dsWsDocprocess->close();
        throw ui::UserError(QStringLiteral("Partenerul ") + partener
                            + QStringLiteral(" nu este configurat in tabela ws_docprocess. Luati legatura cu QIV!"));
    }
    // Only the first row for the partner is read, and the dataset is closed once its values are
    // copied.
    const QString user = dsWsDocprocess->fieldByName(QStringLiteral("user_n")).asString();
    const QString psw = dsWsDocprocess->fieldByName(QStringLiteral("psw")).asString();
    const QString host = dsWsDocprocess->fieldByName(QStringLiteral("wsdl_loc")).asString();
    dsWsDocprocess->close();

    net::UploadTarget t;
    t.host = host;
    t.user = user;
    t.password = psw;
    // Exact comparison: a host differing only in letter case is neither provider's.
    if (host == AppConfig::ediFtpHost()) {
        t.protocol = net::UploadProtocol::Ftp;
        t.port = AppConfig::ediFtpPort();
        t.ftpActive = true;
        // FTP runs in active mode with an absolute "/in/" path. SFTP uses "./in/", relative to the
        // login directory.
        t.remotePath = QStringLiteral("/in/") + numeFisier;
    } else if (host == AppConfig::ediSftpHost()) {
        t.protocol = net::UploadProtocol::Sftp;
        t.port = AppConfig::ediSftpPort();
        t.remotePath = QStringLiteral("./in/") + numeFisier;
    } else {
        // Never report as sent what went nowhere.
        throw ui::UserError(QStringLiteral("Server EDI necunoscut = ") + host + QStringLiteral(" pentru partenerul ")
                            + partener);
    }
    // Connect and total timeouts come from the Edi service settings.
    const AppConfig::Timeouts bounds = AppConfig::timeouts(AppConfig::Service::Edi);
    t.connectTimeoutMs = bounds.connectMs;
    t.timeoutMs = bounds.totalMs;
    t.service = QStringLiteral("Serverul EDI");
    net::FileUpload::upload(t, xml);
    // The file name is set only after upload has returned.
    pNumeFisier = numeFisier;
}
