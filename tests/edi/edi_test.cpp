// EDI sending: the service form against the test company database and real FTP (pyftpdlib) and
// SFTP (OpenSSH) servers on loopback; the browser's "EDI trimitere" entries on top of it.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/documents/u_wDocsClienti.h"
#include "services/edi/u_fmxProcEDI.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "LocalServers.h"
#include "MisbehavingServer.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using wqivtest::companySql;
using wqivtest::companyValue;
using wqivtest::failureOf;

namespace {

// Tests sending documents to EDI providers through the EDI service form.
// TransmitereDocPrinDocProcess takes a day, a kind and a number, reads the partner's provider
// settings, uploads the XML a server function makes, and returns the uploaded file's name in its
// last argument. createReference gives nine partners an invoice, a delivery note and an order
// each, all dated kDaySql. EdiTest starts an FTP server for every test and points the FTP host and
// port settings at it, while the SFTP port stays 1 until EdiSftpTest starts a server. Tests
// compare the uploaded file with the server function's result, check the names, and check that
// each refusal or transport failure gives its message and names no file. EdiBrowserTest reaches
// the same sending through the document browser's menu entries.
const QDate kDay = QDate::currentDate().addDays(-1);
// This is the SQL counterpart of kDay. The documents inserted through SQL and the day passed to
// the form therefore name the same date.
const QString kDaySql = QStringLiteral("current_date - 1");

// Partners: E-FTP and E-SFTP send through the two providers; the others stop somewhere on the way.
void createReference()
{
    // firstUseOfDatabases decides from done whether the rows must be inserted. SetUp calls this
    // function for every test.
    static int done = -1;
    if (!wqivtest::firstUseOfDatabases(done))
        return;
    companySql(QStringLiteral(R"SQL(
        delete from eu;
        insert into eu (eu, cod_cci, denumire) values ('EU', 'RO999', 'Firma Noastra');
        insert into emitent (emitent, operator_parola) values ('ion', 'x') on conflict do nothing;
        insert into partener (partener, cod_fiscal, da_nu_persoana_juridica) values
            ('E-FTP SRL', 'RO11', true), ('E-SFTP SRL', 'RO12', true), ('E-FARA WS', 'RO13', true),
            ('E-EXPERT', 'RO14', true), ('E-ALT', 'RO15', true), ('E-MAJUSCULE', 'RO16', true),
            ('E-NECUNOSCUT', 'RO17', true), ('E-FARA FLAG', 'RO18', true), ('E-FARA EDI', 'RO19', true);
        insert into articol (articol, da_nu_stocabil, cod_ean, um, proc_tva) values
            ('E-Pâine', true, '5940000000001', 'buc', 9);
        insert into edi_ofertant (edi_ofertant, partener, edi_serviciu, aviz_client, fact_client) values
            ('o1', 'E-FTP SRL', 'DocExchange', true, true), ('o2', 'E-SFTP SRL', 'DocExchange', true, true),
            ('o3', 'E-FARA WS', 'DocExchange', true, true), ('o4', 'E-EXPERT', 'ExpertSupplier', true, true),
            ('o5', 'E-ALT', 'docexchange', true, true), ('o6', 'E-MAJUSCULE', 'DocExchange', true, true),
            ('o7', 'E-NECUNOSCUT', 'DocExchange', true, true), ('o8', 'E-FARA FLAG', 'DocExchange', false, false);
        insert into ws_docprocess (partener, user_n, psw, wsdl_loc) values
            ('E-FTP SRL', 'edi', 'ftp-pass', '127.0.0.1'), ('E-SFTP SRL', 'wqivsftp', 'sftp-pass', 'localhost'),
            ('E-MAJUSCULE', 'edi', 'ftp-pass', 'LOCALHOST'), ('E-NECUNOSCUT', 'edi', 'ftp-pass', '127.0.0.2'),
            ('E-FARA FLAG', 'edi', 'ftp-pass', '127.0.0.1');
    )SQL"));
    const QStringList partners{"E-FTP SRL", "E-SFTP SRL", "E-FARA WS", "E-EXPERT", "E-ALT", "E-MAJUSCULE",
                               "E-NECUNOSCUT", "E-FARA FLAG", "E-FARA EDI"};
    // The number comes from the partner's index, so all three kinds of one partner share it. For
    // example, E-SFTP SRL has E1 as FactCI, AVZ_C and Cmd_C.
    for (int i = 0; i < partners.size(); ++i)
        for (const QString kind : {"FactCI", "AVZ_C", "Cmd_C"}) {
            const QString nr = QStringLiteral("E%1").arg(i);
            companySql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, operator, partener, moneda) values "
                                      "(%1, '%2', '%3', 'ion', '%4', 'Lei');"
                                      "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva)"
                                      " values (%1, '%2', '%3', 1, 'E-Pâine', 2, 3.5, 9)")
                           .arg(kDaySql, kind, nr, partners[i]));
        }
}

// All of a partner's documents share one number, so "limit 1" returns it whichever row comes
// first.
QString nr(const QString &partner)
{
    return companyValue(QStringLiteral("select nr_doc from doc where partener = '%1' limit 1").arg(partner));
}

// For example, ("o_gen_xml_docprocess_aviz", "AVZ_C", "E1") runs that function for yesterday's
// delivery note E1. Tests compare the uploaded bytes with this result.
QByteArray serverXml(const QString &function, const QString &kind, const QString &number)
{
    return companyValue(QStringLiteral("select %1(%2, '%3', '%4')").arg(function, kDaySql, kind, number)).toUtf8();
}

QStringList filesIn(const QString &dir)
{
    // Sorted by name, so the names built from 20-digit timestamps come out in sending order.
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

class EdiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wqivtest::application("test_edi");
        wqivtest::makeCompanyDmCon(instances, QStringLiteral("ion"));
        instances.make(fmxProcEDI);
        createReference();
        ftp = std::make_unique<wqivtest::FtpTestServer>("edi", "ftp-pass");
        // The host settings are compared with ws_docprocess.wsdl_loc to choose the provider. The
        // tests expect any other host to be refused as unknown.
        qputenv("WQIV_EDI_FTP_HOST", "127.0.0.1");
        qputenv("WQIV_EDI_FTP_PORT", QByteArray::number(ftp->port()));
        qputenv("WQIV_EDI_SFTP_HOST", "localhost");
        qputenv("WQIV_EDI_SFTP_PORT", "1"); // no SFTP server unless a test starts one
    }
    void TearDown() override
    {
        // The FTP server stops before the instances are destroyed.
        ftp.reset();
        instances.destroyAll();
    }

    QString send(const QString &kind, const QString &number, QDate day = kDay)
    {
        // The preset name lets a test see whether the call set the name or left it alone.
        QString name = QStringLiteral("<unchanged>");
        fmxProcEDI->TransmitereDocPrinDocProcess(day, kind, number, name);
        return name;
    }
    QString sendFailure(const QString &kind, const QString &number, QDate day = kDay)
    {
        QString name = QStringLiteral("<unchanged>");
        const QString message = failureOf([&] { fmxProcEDI->TransmitereDocPrinDocProcess(day, kind, number, name); });
        EXPECT_EQ(name, QString()) << "a failed sending names no file";
        return message;
    }

    wqivtest::Instances instances;
    std::unique_ptr<wqivtest::FtpTestServer> ftp;
};

TEST_F(EdiTest, InvoiceByFtpLandsInInWithItsNameAndTheServerXml)
{
    const QString number = nr("E-FTP SRL");
    const QString first = send("FactCI", number);
    const QString second = send("FactCI", number);

    // Twenty digits come first, then the eu row's cod_cci RO999.
    const QRegularExpression pattern(QStringLiteral("^(\\d{20})_RO999\\.xml$"));
    EXPECT_TRUE(pattern.match(first).hasMatch()) << first.toStdString();
    // Two sendings within the same second still get two names (microseconds).
    EXPECT_NE(first, second);
    EXPECT_EQ(filesIn(ftp->root() + "/in"), (QStringList{first, second}));

    const QByteArray xml = serverXml("o_doc_process_gen_xml_factci", "FactCI", number);
    EXPECT_TRUE(xml.contains("<Item>E-Pâine</Item>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<VatId>RO999</VatId>"));
    EXPECT_FALSE(xml.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(wqivtest::readFile(ftp->root() + "/in/" + first), xml);
    // The name's timestamp is the server's clock of today.
    EXPECT_EQ(first.left(8), companyValue("select to_char(current_timestamp, 'YYYYMMDD')"));
}

TEST_F(EdiTest, DeliveryNoteByFtpIsADespatchAdvice)
{
    const QString number = nr("E-FTP SRL");
    const QString name = send("AVZ_C", number);
    EXPECT_TRUE(QRegularExpression("^DESADV_\\d{20}_VAT_RO999\\.xml$").match(name).hasMatch()) << name.toStdString();
    const QByteArray xml = serverXml("o_gen_xml_docprocess_aviz", "AVZ_C", number);
    EXPECT_TRUE(xml.contains("<Document type=\"DespatchAdvice\">")) << xml.constData();
    EXPECT_EQ(wqivtest::readFile(ftp->root() + "/in/" + name), xml);
}

TEST_F(EdiTest, FtpFailuresAreClearAndNameNothing)
{
    const QString number = nr("E-FTP SRL");
    // The password is put back before the checks, so the rest of this test uploads with the right
    // one. The 530 reply must be reported without showing the wrong password.
    companySql("update ws_docprocess set psw = 'gresit' where partener = 'E-FTP SRL'");
    QString message = sendFailure("FactCI", number);
    companySql("update ws_docprocess set psw = 'ftp-pass' where partener = 'E-FTP SRL'");
    EXPECT_TRUE(message.contains("530")) << message.toStdString();
    EXPECT_FALSE(message.contains("gresit"));

    // The provider's folder is missing: refused, and no folder is made.
    ASSERT_TRUE(QDir(ftp->root() + "/in").removeRecursively());
    message = sendFailure("FactCI", number);
    EXPECT_TRUE(message.startsWith("Serverul EDI: serverul a refuzat fisierul.")) << message.toStdString();
    EXPECT_FALSE(QDir(ftp->root() + "/in").exists());
    EXPECT_EQ(filesIn(ftp->root()), QStringList());
}

// Providers that fail, under short time-outs from the settings: the message names the EDI
// server, and no file is named or left anywhere.
TEST_F(EdiTest, ProviderServersThatFailGiveTheirMessageAndNoFile)
{
    wqivtest::MisbehavingServer silent(wqivtest::Misbehaviour::Silent);
    wqivtest::MisbehavingServer garbage(wqivtest::Misbehaviour::Garbage);
    struct Failure { const char *what; int port; QString expected; };
    const Failure failures[] = {
        {"refused connection", wqivtest::freeLoopbackPort(), "Couldn't connect"},
        {"silent server", silent.port(), "within 0.5 s"},
        {"garbage reply", garbage.port(), QString()},
    };
    for (const char *protocol : {"FTP", "SFTP"}) {
        const QString partner = QStringLiteral("E-%1 SRL").arg(protocol);
        // The port setting is chosen per protocol, and the partner name chooses the host that
        // leads to that protocol.
        const QByteArray portSetting = QByteArray("WQIV_EDI_") + protocol + "_PORT";
        for (const Failure &f : failures) {
            SCOPED_TRACE(std::string(protocol) + ", " + f.what);
            // only a silent server is met with short time-outs; the others must not wait for one
            const QByteArray bound = f.port == silent.port() ? "0.5" : "20";
            qputenv("WQIV_TIMEOUT_CONNECT", bound);
            qputenv("WQIV_TIMEOUT_EDI", bound);
            qputenv(portSetting.constData(), QByteArray::number(f.port));
            QString name = QStringLiteral("<unchanged>");
            const auto [message, details] = wqivtest::shownFailureOf(
                [&] { fmxProcEDI->TransmitereDocPrinDocProcess(kDay, "FactCI", nr(partner), name); });
            EXPECT_EQ(name, QString()) << "a failed sending names no file";
            EXPECT_TRUE(message.startsWith(QStringLiteral("Serverul EDI: "))) << message.toStdString();
            EXPECT_TRUE(details.startsWith(QStringLiteral("Serverul EDI: "))) << details.toStdString();
            EXPECT_TRUE(details.contains(QStringLiteral("%1 upload to ").arg(protocol))) << details.toStdString();
            // For the garbage reply, expected is empty and contains("") always holds, so that case
            // is checked only by the "Serverul EDI: " prefixes and the upload phrase.
            EXPECT_TRUE(details.contains(f.expected)) << details.toStdString();
        }
    }
    EXPECT_EQ(filesIn(ftp->root() + "/in"), QStringList());
    qunsetenv("WQIV_TIMEOUT_CONNECT");
    qunsetenv("WQIV_TIMEOUT_EDI");
}

TEST_F(EdiTest, RefusalsBeforeAnyUpload)
{
    const QString shortDate = kDay.toString(QStringLiteral("dd.MM.yyyy"));
    struct Case
    {
        QString kind, number, expected;
        QDate day;
    };
    // The lower-case "factci" is refused as a wrong kind even though the document exists. Messages
    // show the day as dd.MM.yyyy.
    const QList<Case> cases{
        {"Cmd_C", nr("E-FTP SRL"), "Tip document eronat. dataDoc=" + shortDate + ", tipDoc=Cmd_C, nrDoc=" + nr("E-FTP SRL"),
         kDay},
        {"factci", nr("E-FTP SRL"), "Tip document eronat. dataDoc=" + shortDate + ", tipDoc=factci, nrDoc=" + nr("E-FTP SRL"),
         kDay},
        {"FactCI", "NU-EXISTA", "Document inexistent. dataDoc=" + shortDate + ", tipDoc=FactCI, nrDoc=NU-EXISTA", kDay},
        {"FactCI", nr("E-FARA WS"),
         "Partenerul E-FARA WS nu este configurat in tabela ws_docprocess. Luati legatura cu QIV!", kDay},
        // Neither provider's host: nothing goes anywhere and the caller hears of it.
        {"FactCI", nr("E-NECUNOSCUT"), "Server EDI necunoscut = 127.0.0.2 pentru partenerul E-NECUNOSCUT", kDay},
        // Letter case counts: "LOCALHOST" is not the SFTP provider's "localhost".
        {"AVZ_C", nr("E-MAJUSCULE"), "Server EDI necunoscut = LOCALHOST pentru partenerul E-MAJUSCULE", kDay},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(sendFailure(c.kind, c.number, c.day), c.expected);
    }
    EXPECT_EQ(filesIn(ftp->root() + "/in"), QStringList());
}

// A server function that makes no XML (null or blanks) uploads nothing and reports no file.
TEST_F(EdiTest, NoXmlFromTheServerUploadsNothing)
{
    const QString shortDate = kDay.toString(QStringLiteral("dd.MM.yyyy"));
    const QString number = nr("E-FTP SRL");
    for (const char *xml : {"NULL", "'  '"}) {
        SCOPED_TRACE(xml);
        // The invoice XML function is replaced by one that returns NULL or blanks. The next
        // statement puts back the definition that calls o_edi_doc_xml before checking, so later
        // tests get real XML.
        companySql(QStringLiteral("CREATE OR REPLACE FUNCTION o_doc_process_gen_xml_factci(pdatadoc date, ptipdoc text,"
                                  " pnrdoc text, OUT fact text) LANGUAGE sql STABLE AS $$ SELECT %1::text $$")
                       .arg(QString::fromLatin1(xml)));
        const QString message = sendFailure("FactCI", number);
        companySql("CREATE OR REPLACE FUNCTION o_doc_process_gen_xml_factci(pdatadoc date, ptipdoc text, pnrdoc text,"
                   " OUT fact text) LANGUAGE sql STABLE AS $$ SELECT o_edi_doc_xml(pdatadoc, ptipdoc, pnrdoc,"
                   " 'Invoice') $$");
        EXPECT_EQ(message, "XML EDI gol pentru documentul dataDoc=" + shortDate + ", tipDoc=FactCI, nrDoc=" + number);
    }
    EXPECT_EQ(filesIn(ftp->root() + "/in"), QStringList());
}

class EdiSftpTest : public EdiTest
{
protected:
    void SetUp() override
    {
        const QString reason = wqivtest::SftpTestServer::unavailableReason();
        // The skip comes before EdiTest::SetUp, so no FTP server or instance is started for a
        // skipped test.
        if (!reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        EdiTest::SetUp();
        sftp = std::make_unique<wqivtest::SftpTestServer>();
        qputenv("WQIV_EDI_SFTP_PORT", QByteArray::number(sftp->port()));
        // The password is replaced with the running server's own password.
        companySql(QStringLiteral("update ws_docprocess set psw = '%1' where partener = 'E-SFTP SRL'")
                       .arg(sftp->password()));
        // "./in/" is the provider's folder in the login directory.
        inDir = sftp->homeDir() + "/in";
        QDir().mkpath(inDir);
        // The folder is handed to the SFTP login user so that user's uploads can land in it.
        const passwd *pw = getpwnam(wqivtest::SftpTestServer::userName);
        ASSERT_TRUE(pw);
        ASSERT_EQ(chown(inDir.toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid), 0);
    }
    void TearDown() override
    {
        // Only the files this test sent are removed from the login folder.
        for (const QString &f : sent)
            QFile::remove(inDir + "/" + f);
        sftp.reset();
        EdiTest::TearDown();
    }

    std::unique_ptr<wqivtest::SftpTestServer> sftp;
    QString inDir;
    QStringList sent;
};

TEST_F(EdiSftpTest, DeliveryNoteBySftpLandsInTheLoginFoldersIn)
{
    const QString number = nr("E-SFTP SRL");
    const QString name = send("AVZ_C", number);
    // The name is kept before any check, so TearDown removes the file even when a check fails.
    sent << name;
    EXPECT_TRUE(QRegularExpression("^DESADV_\\d{20}_VAT_RO999\\.xml$").match(name).hasMatch()) << name.toStdString();
    EXPECT_EQ(wqivtest::readFile(inDir + "/" + name), serverXml("o_gen_xml_docprocess_aviz", "AVZ_C", number));

    const QString invoice = send("FactCI", number);
    sent << invoice;
    EXPECT_EQ(wqivtest::readFile(inDir + "/" + invoice), serverXml("o_doc_process_gen_xml_factci", "FactCI", number));
    // Nothing went to the FTP provider.
    EXPECT_EQ(filesIn(ftp->root() + "/in"), QStringList());
}

TEST_F(EdiSftpTest, WrongPasswordIsRefusedClearly)
{
    companySql("update ws_docprocess set psw = 'gresit' where partener = 'E-SFTP SRL'");
    QString name;
    const auto [message, details] = wqivtest::shownFailureOf(
        [&] { fmxProcEDI->TransmitereDocPrinDocProcess(kDay, "AVZ_C", nr("E-SFTP SRL"), name); });
    EXPECT_EQ(message, "Serverul EDI: autentificarea a fost refuzata. Verificati utilizatorul si parola.");
    EXPECT_TRUE(details.contains("localhost")) << details.toStdString();
    EXPECT_FALSE(message.contains("gresit") || details.contains("gresit"));
    EXPECT_TRUE(details.contains("Authentication")) << details.toStdString();

    // Right password, no "in" folder at the provider: refused, and no folder is made.
    companySql(QStringLiteral("update ws_docprocess set psw = '%1' where partener = 'E-SFTP SRL'").arg(sftp->password()));
    // With the folder gone, the upload is refused, and the details name the remote path, which
    // starts with "in/DESADV_".
    ASSERT_TRUE(QDir(inDir).removeRecursively());
    const auto [missing, missingDetails] = wqivtest::shownFailureOf(
        [&] { fmxProcEDI->TransmitereDocPrinDocProcess(kDay, "AVZ_C", nr("E-SFTP SRL"), name); });
    EXPECT_TRUE(missing.startsWith("Serverul EDI: serverul a refuzat fisierul.")) << missing.toStdString();
    EXPECT_TRUE(missingDetails.contains("in/DESADV_")) << missingDetails.toStdString();
    EXPECT_FALSE(QDir(inDir).exists());
}

// ---------------------------------------------------------------- browser menu entries

class EdiBrowserTest : public EdiTest
{
protected:
    void SetUp() override
    {
        EdiTest::SetUp();
        instances.make(dmQiv_cl);
        w = instances.make(wDocsClienti);
        w->FormShow();
        w->DateEditCautaDocs->setDate(kDay.addDays(-1));
    }

    // Searches the tab's list and makes the partner's document current.
    void current(bool invoice, const QString &partner)
    {
        // Button3 searches invoices and Button2 delivery notes. The partner's row then becomes
        // current in that tab's dataset.
        data::Query *master = invoice ? dmQiv_cl->dsDocClientiFactCI : dmQiv_cl->dsDocClientiAvzC;
        invoice ? w->Button3CautaClick() : w->Button2CautaClick();
        ASSERT_TRUE(master->locate("partener", partner)) << partner.toStdString();
    }
    QStringList click(bool invoice)
    {
        // Clearing first makes the result only the messages shown during this click.
        seam.clear();
        w->MenuItemClick(invoice ? w->TreeViewItemMenuFactEdiTrimitere : w->TreeViewItemMenuAvizEdiTrimitere);
        return seam.messages();
    }

    TwDocsClienti *w = nullptr;
    ui::ScriptedDialogs seam;
};

TEST_F(EdiBrowserTest, InvoiceSentThroughDocExchangeIsReportedInTheStatus)
{
    current(true, "E-FTP SRL");
    w->ExpanderMenuFactCI->setExpanded(true);
    EXPECT_EQ(click(true), QStringList());
    const QStringList files = filesIn(ftp->root() + "/in");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(w->status(), "Am trimis fisierul \"" + files[0] + "\", prin DocExchange");
    // The menu is closed after sending, and the partner's document stays current.
    EXPECT_FALSE(w->menuExpanded(w->ExpanderMenuFactCI));
    EXPECT_EQ(dmQiv_cl->dsDocClientiFactCI->fieldByName("partener").asString(), "E-FTP SRL");

    current(false, "E-FTP SRL");
    EXPECT_EQ(click(false), QStringList());
    EXPECT_TRUE(w->status().startsWith("Am trimis fisierul \"DESADV_")) << w->status().toStdString();
    EXPECT_EQ(filesIn(ftp->root() + "/in").size(), 2);
}

TEST_F(EdiBrowserTest, RefusalsAndWrappedFailures)
{
    struct Case
    {
        bool invoice;
        QString partner, expected;
    };
    // The first five are shown exactly as raised. The last wraps the form's own failure after "err
    // la apel trimitere catre EDI = ". No case leaves a status text.
    const QList<Case> cases{
        {true, "E-FARA EDI", "Nu aveti configurat nici un serviciu EDI pentru partenerul E-FARA EDI"},
        {false, "E-EXPERT", "Serviciu EDI neimplementat = ExpertSupplier"},
        {true, "E-ALT", "serviciu EDI necunoscut = docexchange"},
        {true, "E-FARA FLAG", "Partenerul nu este configurat pentru trimitere Facturi. Partener=E-FARA FLAG"},
        {false, "E-FARA FLAG", "Partenerul nu este configurat pentru trimitere Avize. Partener=E-FARA FLAG"},
        {true, "E-FARA WS", "err la apel trimitere catre EDI = Partenerul E-FARA WS nu este configurat in tabela "
                            "ws_docprocess. Luati legatura cu QIV!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        current(c.invoice, c.partner);
        EXPECT_EQ(click(c.invoice), QStringList{c.expected});
        EXPECT_EQ(w->status(), QString());
    }

    // A transport failure reaches the user wrapped too.
    companySql("update ws_docprocess set psw = 'gresit' where partener = 'E-FTP SRL'");
    current(true, "E-FTP SRL");
    const QStringList messages = click(true);
    companySql("update ws_docprocess set psw = 'ftp-pass' where partener = 'E-FTP SRL'");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("err la apel trimitere catre EDI = Serverul EDI: autentificarea a fost refuzata."))
        << messages[0].toStdString();
    EXPECT_EQ(filesIn(ftp->root() + "/in"), QStringList());
}

TEST_F(EdiBrowserTest, GuardsOfTheList)
{
    // Before any search the invoice entry asks for "Cauta". While the list is being edited, the
    // delivery-note entry asks for a commit or cancel, and nothing is uploaded in either case.
    EXPECT_EQ(click(true), QStringList{"Apasati butonul \"Cauta\"."});
    current(false, "E-FTP SRL");
    dmQiv_cl->dsDocClientiAvzC->edit();
    EXPECT_EQ(click(false), QStringList{"Apasati tasta comit sau cancel!"});
    dmQiv_cl->dsDocClientiAvzC->cancel();
    EXPECT_EQ(filesIn(ftp->root() + "/in"), QStringList());
}

} // namespace
