// Printing and e-mail from the client-documents browser, with the real database, the fake
// report server and a real SMTP server.

#include "screens/documents/u_wDocsClienti.h"

#include "platform/ui/DateEdit.h"

#include "PrintTestSupport.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

using namespace printtest;
using wqivtest::SmtpServerOptions;
using wqivtest::SmtpTestServer;

namespace {

// This is the refusal the tests expect from print, DeclConf and delivery-note mail before the
// tab's list has been searched; the invoice-mail button uses a lower-case variant instead.
const QString kCauta = QStringLiteral("Apasati butonul \"Cauta\".");
// This is the refusal for a document the listing check rejects; the tests reach it by setting
// data_anulare.
const QString kNuSePoateLista = QStringLiteral("(SQL o_cl_doc_verif_list) nu se poate lista.");

class BrowserPrintTest : public ServiceTest
{
protected:
    // Runs once for the whole suite, starting the application and adding the partners and the
    // operator every test uses.
    static void SetUpTestSuite()
    {
        application();
        // Two partners have an address and FARA EMAIL SRL has none. The upsert on emitent restores
        // the password and clears discontinued even if an earlier run changed them.
        companySql(R"(
            insert into partener (partener, email_adr) values ('ACME SRL', 'office@acme.example'),
                ('FARA EMAIL SRL', null), ('DOI SRL', 'contabilitate@doi.example')
                on conflict do nothing;
            insert into emitent (emitent, operator_parola) values ('ion', 'pw-ion')
                on conflict (emitent) do update set operator_parola = 'pw-ion', discontinued = false;
        )");
    }

    void SetUp() override
    {
        ServiceTest::SetUp();
        // Each of Cmd_C, AVZ_C and FactCI gets a lei report (da_nu_valuta false) and a currency
        // one, while DeclConf and FactCIM get one report each, which later tests add to or remove.
        // Mail log rows and documents with BP- numbers are cleared, and the stock check on listing
        // is turned off, which MailGuardsRefuseBeforeRendering turns back on.
        companySql(R"(
            delete from raport_tipizate;
            insert into raport_tipizate (tipizat, r_java_service, da_nu_valuta) values
                ('Cmd_C', 'rptCmdC', false), ('Cmd_C', 'rptCmdCValuta', true),
                ('AVZ_C', 'rptAvzC', false), ('AVZ_C', 'rptAvzCValuta', true),
                ('FactCI', 'rptFactCI', false), ('FactCI', 'rptFactCIValuta', true),
                ('DeclConf', 'rptDeclConf', false), ('FactCIM', 'rptFactCIM', false);
            delete from doc_email where nr_doc like 'BP-%';
            delete from doc where nr_doc like 'BP-%';
            insert into config_qiv (id, da_nu_verif_stoc_la_listare_factura) values (1, false)
                on conflict (id) do update set da_nu_verif_stoc_la_listare_factura = false;
        )");
        mailSettings(false);
        // The report server marks a document listed when asked to.
        jas.onMarkListed = [](const wqivtest::ReportRequest &r) {
            // Stands in for the listing mark by finding the document from the request's key.
            // dataDoc is cut to its first ten characters, so a value such as '2025-04-15 00:00'
            // still matches data_doc '2025-04-15'.
            companySql(QStringLiteral("update doc set data_listare = localtimestamp where data_doc = '%1'"
                                      " and tip_doc = '%2' and nr_doc = '%3'")
                           .arg(r.params.value("dataDoc").left(10), r.params.value("tipDoc"), r.params.value("nrDoc")));
        };

        // The helper current() calls through the global wDocsClienti, so the global and the
        // fixture's pointer refer to the same new form; TearDown deletes it and clears the global.
        w = wDocsClienti = new TwDocsClienti;
        w->FormShow();
        // Uses a fixed search date, so search results do not depend on the day the tests run.
        w->DateEditCautaDocs->setDate(QDate(2025, 1, 1));
    }

    void TearDown() override
    {
        // Cleared first, so no later report request can run this fixture's database update.
        jas.onMarkListed = nullptr;
        delete w;
        wDocsClienti = nullptr;
        ServiceTest::TearDown();
    }

    static void mailSettings(bool secure)
    {
        companySql(QStringLiteral("update emitent set em_outgoing_email_server = '127.0.0.1', em_outgoing_email_port = 25,"
                                  " em_outgoing_email_secure = %1, em_outgoing_email_user = 'vanzari@firma.example',"
                                  " em_outgoing_email_psw = 'x' where emitent = 'ion'")
                       .arg(secure ? "true" : "false"));
    }

    // Inserts a document for operator ion. extra is SQL run in the same call, which tests use to
    // mark the new document as listed or cancelled.
    static void doc(const QString &date, const QString &kind, const QString &nr, const QString &moneda = "Lei",
                    const QString &partener = "ACME SRL", const QString &extra = QString())
    {
        companySql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, operator, partener, moneda) values "
                                  "('%1', '%2', '%3', 'ion', '%4', '%5'); %6")
                       .arg(date, kind, nr, partener, moneda, extra));
    }

    // Searches the tab's list and makes the document current.
    static void current(data::Query *master, void (TwDocsClienti::*search)(), const QString &date, const QString &kind,
                        const QString &nr)
    {
        (wDocsClienti->*search)();
        // The date is parsed from ISO text to match the data_doc column, and the document number
        // is printed if the row is not found.
        ASSERT_TRUE(master->locate(QStringList{"data_doc", "tip_doc", "nr_doc"},
                                   QVariantList{QDate::fromString(date, Qt::ISODate), kind, nr}))
            << nr.toStdString();
    }

    static int docEmailRows(const QString &nr)
    {
        // Counts the mail log rows for a document number, whatever their date or type.
        return companySqlValue(QStringLiteral("select count(*) from doc_email where nr_doc = '%1'").arg(nr)).toInt();
    }

    // Owned by the fixture, which creates it in SetUp and deletes it in TearDown.
    TwDocsClienti *w = nullptr;
};

// ---------------------------------------------------------------- Print

TEST_F(BrowserPrintTest, PrintUsesTheLeiReportOnlyForExactlyLeiAndMarksTheDocument)
{
    // Each case pairs a currency with the report it must pick. Only the exact text Lei picks the
    // lei report, so lower-case lei goes to the currency report, just like EUR.
    struct Case
    {
        QString nr, moneda, report;
    };
    const QList<Case> cases = {{"BP-77", "Lei", "rptCmdC"}, {"BP-78", "lei", "rptCmdCValuta"},
                               {"BP-79", "EUR", "rptCmdCValuta"}};
    for (const Case &c : cases)
        doc("2025-04-15", "Cmd_C", c.nr, c.moneda);

    // The request and seam records are cleared for each case, so each case sees only its own
    // request and its own opened file.
    for (const Case &c : cases) {
        jas.clear();
        seam.clear();
        // The print must replace this status with Printat, so if the status is unchanged the print
        // did not finish.
        w->setStatus("inainte");
        current(dmQiv_cl->dsDocClientiCmdC, &TwDocsClienti::Button1CautaClick, "2025-04-15", "Cmd_C", c.nr);
        w->ButtonCmdPrint->click(); // through the button, as the user does
        EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join("; ").toStdString();

        ASSERT_EQ(jas.requests().size(), 1) << c.nr.toStdString();
        const auto r = jas.requests().first();
        EXPECT_EQ(r.access.value("reportName"), c.report) << c.nr.toStdString();
        EXPECT_EQ(r.params.value("marcheazaListare"), "true");
        EXPECT_EQ(r.params.value("nrDoc"), c.nr);
        // The file is named from the short form of the kind, the date and the number, for example
        // CmdC_2025-04-15_nr_BP-77.pdf.
        const QString path = dataFile("CmdC_2025-04-15_nr_" + c.nr + ".pdf");
        EXPECT_EQ(seam.opened(), QStringList{path});
        // The written file holds exactly what the fake report server returned for that report and
        // document.
        EXPECT_EQ(readFile(path), wqivtest::FakeReportServer::pdfFor(c.report, "Cmd_C", c.nr));
        EXPECT_EQ(w->status(), "Printat");
    }
}

TEST_F(BrowserPrintTest, PrintOfNotesAndInvoicesNamesTheFileAndRefreshesTheList)
{
    doc("2025-04-15", "AVZ_C", "BP-12", "EUR");
    doc("2025-04-16", "FactCI", "BP-13", "Lei");

    current(dmQiv_cl->dsDocClientiAvzC, &TwDocsClienti::Button2CautaClick, "2025-04-15", "AVZ_C", "BP-12");
    // The document is not yet listed before the print, so the non-null check afterwards proves the
    // list was read again.
    ASSERT_TRUE(dmQiv_cl->dsDocClientiAvzC->fieldByName("data_listare").isNull());
    w->ButtonAvzPrintClick();
    // The note is in EUR, so its currency report is used; the invoice below is in Lei and gets
    // rptFactCI.
    EXPECT_EQ(jas.requests().last().access.value("reportName"), "rptAvzCValuta");
    EXPECT_EQ(seam.opened(), QStringList{dataFile("Aviz_2025-04-15_nr_BP-12.pdf")});
    // the list was read again: the mark the report server set is shown, on the same row
    EXPECT_EQ(dmQiv_cl->dsDocClientiAvzC->fieldByName("nr_doc").asString(), "BP-12");
    EXPECT_FALSE(dmQiv_cl->dsDocClientiAvzC->fieldByName("data_listare").isNull());

    seam.clear();
    current(dmQiv_cl->dsDocClientiFactCI, &TwDocsClienti::Button3CautaClick, "2025-04-16", "FactCI", "BP-13");
    w->ButtonFactPrintClick();
    EXPECT_EQ(jas.requests().last().access.value("reportName"), "rptFactCI");
    EXPECT_EQ(seam.opened(), QStringList{dataFile("Fact_2025-04-16_nr_BP-13.pdf")});
    EXPECT_FALSE(dmQiv_cl->dsDocClientiFactCI->fieldByName("data_listare").isNull());
    EXPECT_EQ(w->status(), "Printat");
}

TEST_F(BrowserPrintTest, PrintGuards)
{
    // before any search
    EXPECT_EQ(failureOf([&] { w->ButtonCmdPrintClick(); }), kCauta);
    // DeclConf refuses with the same message before any search.
    EXPECT_EQ(failureOf([&] { w->Button3Click(); }), kCauta);

    doc("2025-04-15", "Cmd_C", "BP-1");
    current(dmQiv_cl->dsDocClientiCmdC, &TwDocsClienti::Button1CautaClick, "2025-04-15", "Cmd_C", "BP-1");
    // A pending edit on the list blocks printing until it is posted or cancelled.
    dmQiv_cl->dsDocClientiCmdC->edit();
    EXPECT_EQ(failureOf([&] { w->ButtonCmdPrintClick(); }), "Apasati tasta comit sau cancel!");
    dmQiv_cl->dsDocClientiCmdC->cancel();

    // no report of the kind: refused before the report server is asked
    w->ComboBoxRaportPrintCmdC->clear();
    EXPECT_EQ(failureOf([&] { w->ButtonCmdPrintClick(); }),
              "Nu aveti configurat un raport tipizat pentru acest document.");

    // an order that may not be listed
    companySql("update doc set data_anulare = localtimestamp where nr_doc = 'BP-1'");
    // Searching again reads the cancellation into the list.
    w->Button1CautaClick();
    // A report is put back, so only the cancellation can cause the refusal.
    w->ComboBoxRaportPrintCmdC->addItem("rptCmdC");
    w->ComboBoxRaportPrintCmdC->setCurrentIndex(0);
    w->setStatus("inainte");
    EXPECT_EQ(failureOf([&] { w->ButtonCmdPrintClick(); }), kNuSePoateLista);
    // A refused print leaves the status, the report server and the data folder untouched.
    EXPECT_EQ(w->status(), "inainte");
    EXPECT_TRUE(jas.requests().isEmpty());
    EXPECT_TRUE(dataFiles().isEmpty());
}

TEST_F(BrowserPrintTest, NumberWithASlashStaysInTheDataFolder)
{
    doc("2025-04-15", "AVZ_C", "BP-12/2025");
    current(dmQiv_cl->dsDocClientiAvzC, &TwDocsClienti::Button2CautaClick, "2025-04-15", "AVZ_C", "BP-12/2025");
    w->ButtonAvzPrintClick();
    // The slash becomes an underscore, so BP-12/2025 gives a single file directly in the data
    // folder.
    EXPECT_EQ(dataFiles(), QStringList{"Aviz_2025-04-15_nr_BP-12_2025.pdf"});
    EXPECT_EQ(seam.opened(), QStringList{dataFile("Aviz_2025-04-15_nr_BP-12_2025.pdf")});
}

// ---------------------------------------------------------------- DeclConf

TEST_F(BrowserPrintTest, DeclConfNeedsExactlyOneReportAndDoesNotMark)
{
    // One note and one invoice are created, so DeclConf is tried from both lists.
    doc("2025-04-15", "AVZ_C", "BP-123");
    doc("2025-04-15", "FactCI", "BP-124");
    const QString refused =
        "In tabela raport_tipizate exista 0 sau mai mult de o inregistrare la tipizatul \"DeclConf\"";

    current(dmQiv_cl->dsDocClientiAvzC, &TwDocsClienti::Button2CautaClick, "2025-04-15", "AVZ_C", "BP-123");
    w->setStatus("inainte");
    w->Button3->click();
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join("; ").toStdString();
    ASSERT_EQ(jas.requests().size(), 1);
    EXPECT_EQ(jas.requests().first().access.value("reportName"), "rptDeclConf");
    // DeclConf asks the report server not to mark the document, so data_listare stays null and the
    // status stays as set.
    EXPECT_EQ(jas.requests().first().params.value("marcheazaListare"), "false");
    // The file is named from the document's kind and number without its date, for example
    // DeclConf_AVZ_C_nrDoc_BP-123.pdf.
    EXPECT_EQ(seam.opened(), QStringList{dataFile("DeclConf_AVZ_C_nrDoc_BP-123.pdf")});
    EXPECT_EQ(w->status(), "inainte");
    EXPECT_TRUE(dmQiv_cl->dsDocClientiAvzC->fieldByName("data_listare").isNull());

    current(dmQiv_cl->dsDocClientiFactCI, &TwDocsClienti::Button3CautaClick, "2025-04-15", "FactCI", "BP-124");
    // From the invoices' list the same report is used, with the invoice's kind in the file name.
    w->Button2Click();
    EXPECT_EQ(seam.opened().last(), dataFile("DeclConf_FactCI_nrDoc_BP-124.pdf"));

    // two rows, then none (the list is read when the browser is shown)
    jas.clear();
    companySql("insert into raport_tipizate (tipizat, r_java_service) values ('DeclConf', 'rptDeclConf2')");
    w->FormShow();
    // With two active DeclConf rows, and below with none, the same refusal is given and no request
    // is sent.
    EXPECT_EQ(failureOf([&] { w->Button2Click(); }), refused);
    companySql("update raport_tipizate set discontinued = true where tipizat = 'DeclConf'");
    w->FormShow();
    EXPECT_EQ(failureOf([&] { w->Button3Click(); }), refused);
    EXPECT_TRUE(jas.requests().isEmpty());
}

TEST_F(BrowserPrintTest, DeclConfOfANoteThatMayNotBeListedIsRefused)
{
    // The note is cancelled by doc's extra SQL right after it is inserted.
    doc("2025-04-15", "AVZ_C", "BP-5", "Lei", "ACME SRL", "update doc set data_anulare = localtimestamp where nr_doc = 'BP-5'");
    current(dmQiv_cl->dsDocClientiAvzC, &TwDocsClienti::Button2CautaClick, "2025-04-15", "AVZ_C", "BP-5");
    EXPECT_EQ(failureOf([&] { w->Button3Click(); }), kNuSePoateLista);
    EXPECT_TRUE(jas.requests().isEmpty());
}

// ---------------------------------------------------------------- Mail of a delivery note

TEST_F(BrowserPrintTest, MailSendsTheNoteToItsPartnerAndRecordsIt)
{
    SmtpTestServer smtp(SmtpServerOptions{});
    // The mail goes to the test server's port through fmxProcedures->SmtpPort, not the port stored
    // for the operator.
    fmxProcedures->SmtpPort = smtp.port();
    // The note is already listed, which mailing requires, as MailGuardsRefuseBeforeRendering
    // shows.
    doc("2025-04-15", "AVZ_C", "BP-123", "EUR", "ACME SRL",
        "update doc set data_listare = localtimestamp where nr_doc = 'BP-123'");
    current(dmQiv_cl->dsDocClientiAvzC, &TwDocsClienti::Button2CautaClick, "2025-04-15", "AVZ_C", "BP-123");

    w->ButtonAvzClientMail->click();
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join("; ").toStdString();
    EXPECT_EQ(w->status(), "E-mail-ul a fost trimis.");

    ASSERT_EQ(jas.requests().size(), 1);
    // the lei report whatever the currency, marked, written and not opened
    EXPECT_EQ(jas.requests().first().access.value("reportName"), "rptAvzC");
    EXPECT_EQ(jas.requests().first().params.value("marcheazaListare"), "true");
    EXPECT_TRUE(seam.opened().isEmpty());
    // The attachment's name joins AVZC_, the number and the partner with no separator between
    // them.
    EXPECT_EQ(dataFiles(), QStringList{"AVZC_BP-123ACME SRL.pdf"});

    const auto mails = smtp.waitForMessages(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails.first().rcptTos, QStringList{"office@acme.example"});
    EXPECT_EQ(mails.first().mailFrom, "vanzari@firma.example");
    EXPECT_EQ(mails.first().parsed.value("subject").toString(), "Avizul nr. BP-123 din 2025-04-15");
    EXPECT_EQ(mails.first().parsed.value("body").toString().trimmed(),
              "Am transmis atasat avizul nr. BP-123, din data 2025-04-15.");
    const QJsonArray att = mails.first().parsed.value("attachments").toArray();
    ASSERT_EQ(att.size(), 1);
    // Each attachment is an array whose first item is the file name and whose third item is the
    // base64 content.
    EXPECT_EQ(att[0].toArray()[0].toString(), "AVZC_BP-123ACME SRL.pdf");
    EXPECT_EQ(QByteArray::fromBase64(att[0].toArray()[2].toString().toLatin1()),
              wqivtest::FakeReportServer::pdfFor("rptAvzC", "AVZ_C", "BP-123"));

    // One log row records the document's date and type, the operator, and the address used.
    EXPECT_EQ(companySqlValue("select string_agg(data_doc || '|' || tip_doc || '|' || emitent || '|' || email_adr, ',')"
                              " from doc_email where nr_doc = 'BP-123'"),
              "2025-04-15|AVZ_C|ion|office@acme.example");
}

TEST_F(BrowserPrintTest, MailGuardsRefuseBeforeRendering)
{
    // BP-NL is not listed. BP-NS is listed but not taken out of stock. BP-NE is listed but belongs
    // to the partner without an address.
    doc("2025-04-15", "AVZ_C", "BP-NL");
    doc("2025-04-15", "AVZ_C", "BP-NS", "Lei", "ACME SRL",
        "update doc set data_listare = localtimestamp, da_nu_scazut_total_stoc = false where nr_doc = 'BP-NS'");
    doc("2025-04-15", "AVZ_C", "BP-NE", "Lei", "FARA EMAIL SRL",
        "update doc set data_listare = localtimestamp where nr_doc = 'BP-NE'");

    EXPECT_EQ(failureOf([&] { w->ButtonAvzClientMailClick(); }), kCauta);

    current(dmQiv_cl->dsDocClientiAvzC, &TwDocsClienti::Button2CautaClick, "2025-04-15", "AVZ_C", "BP-NL");
    EXPECT_EQ(failureOf([&] { w->ButtonAvzClientMailClick(); }),
              "Avizul trebuie listat inainte de a fi transmis prin e-mail");

    current(dmQiv_cl->dsDocClientiAvzC, &TwDocsClienti::Button2CautaClick, "2025-04-15", "AVZ_C", "BP-NE");
    EXPECT_EQ(failureOf([&] { w->ButtonAvzClientMailClick(); }), "Nu aveti completata adresa de e-mail.");

    // the stock setting only counts when on
    companySql("update config_qiv set da_nu_verif_stoc_la_listare_factura = true");
    current(dmQiv_cl->dsDocClientiAvzC, &TwDocsClienti::Button2CautaClick, "2025-04-15", "AVZ_C", "BP-NS");
    EXPECT_EQ(failureOf([&] { w->ButtonAvzClientMailClick(); }), "Avizul nu este operat in stoc ! Nu se poate lista.");

    EXPECT_TRUE(jas.requests().isEmpty());
    EXPECT_TRUE(dataFiles().isEmpty());
    // No guard renders a report, writes a file or logs a mail.
    EXPECT_EQ(docEmailRows("BP-NL") + docEmailRows("BP-NS") + docEmailRows("BP-NE"), 0);
}

TEST_F(BrowserPrintTest, SmtpFailureWritesNoLogAndKeepsTheStatus)
{
    SmtpTestServer smtp(SmtpServerOptions{}); // offers no STARTTLS
    fmxProcedures->SmtpPort = smtp.port();
    // Asking for secure mail from a server that offers no STARTTLS makes sending fail.
    mailSettings(true);
    doc("2025-04-15", "AVZ_C", "BP-9", "Lei", "ACME SRL", "update doc set data_listare = localtimestamp where nr_doc = 'BP-9'");
    current(dmQiv_cl->dsDocClientiAvzC, &TwDocsClienti::Button2CautaClick, "2025-04-15", "AVZ_C", "BP-9");
    w->setStatus("inainte");
    EXPECT_FALSE(failureOf([&] { w->ButtonAvzClientMailClick(); }).isEmpty());
    // On failure the status and the mail log stay as they were, and no message reaches the server
    // within the short wait.
    EXPECT_EQ(w->status(), "inainte");
    EXPECT_EQ(docEmailRows("BP-9"), 0);
    EXPECT_TRUE(smtp.waitForMessages(1, 300).isEmpty());
}

// ---------------------------------------------------------------- "E-mail facturi"

TEST_F(BrowserPrintTest, EmailFacturiSearchSendAndCount)
{
    SmtpTestServer smtp(SmtpServerOptions{});
    fmxProcedures->SmtpPort = smtp.port();
    // BP-F1 and BP-F2 fall inside the 10 to 11 March period searched below, while BP-F3, dated 1
    // May, lies outside it.
    doc("2025-03-10", "FactCI", "BP-F1", "Lei", "DOI SRL");
    doc("2025-03-11", "FactCI", "BP-F2", "Lei", "FARA EMAIL SRL");
    doc("2025-05-01", "FactCI", "BP-F3"); // outside the period
    data::Query *ds = dmQiv_cl->dsEmailFacturi;

    // This tab's refusal before its search is worded differently from kCauta.
    EXPECT_EQ(failureOf([&] { w->Button6SendMailClick(); }), "Apasati butonul cauta.");

    w->DateEditDataInceputEmail->setDate(QDate(2025, 3, 10));
    w->DateEditDataSfEmail->setDate(QDate(2025, 3, 11));
    w->Button6CautaFact->click();
    ASSERT_TRUE(ds->active());
    ASSERT_TRUE(ds->locate(QStringList{"tip_doc", "nr_doc"}, QVariantList{"FactCI", "BP-F1"}));
    EXPECT_FALSE(ds->locate(QStringList{"tip_doc", "nr_doc"}, QVariantList{"FactCI", "BP-F3"}));
    // BP-F1 is located again after the failed search for BP-F3, so BP-F1 is certainly the current
    // row.
    ASSERT_TRUE(ds->locate(QStringList{"tip_doc", "nr_doc"}, QVariantList{"FactCI", "BP-F1"}));
    // email_nr counts the mails sent for the invoice and is null before the first one.
    EXPECT_TRUE(ds->fieldByName("email_nr").isNull());

    // Sends twice in a row: after each send the list is read again on the same invoice, and
    // email_nr rises to 1, then 2.
    for (int sent = 1; sent <= 2; ++sent) {
        w->setStatus(QString());
        w->Button6SendMail->click();
        EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join("; ").toStdString();
        EXPECT_EQ(w->status(), "E-mail-ul a fost trimis.");
        ASSERT_EQ(ds->fieldByName("nr_doc").asString(), "BP-F1");
        EXPECT_EQ(ds->fieldByName("email_nr").asInteger(), sent);
    }
    EXPECT_EQ(docEmailRows("BP-F1"), 2);
    EXPECT_EQ(jas.requests().last().access.value("reportName"), "rptFactCIM");
    EXPECT_EQ(jas.requests().last().params.value("marcheazaListare"), "true");
    // Both sends write the same file name, so only one file remains, named from the number and the
    // date.
    EXPECT_EQ(dataFiles(), QStringList{"Factura_nr_BP-F1_data_2025-03-10.pdf"});
    EXPECT_TRUE(seam.opened().isEmpty());

    const auto mails = smtp.waitForMessages(2);
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails.first().rcptTos, QStringList{"contabilitate@doi.example"});
    EXPECT_EQ(mails.first().parsed.value("subject").toString(), "DOI SRL, factura nr. BP-F1");
    EXPECT_EQ(mails.first().parsed.value("body").toString().trimmed(),
              "Va transmitem atasat factura nr. BP-F1, din data 2025-03-10.");

    // several reports of the kind: the first by name is used, whatever order the rows were made in
    companySql("insert into raport_tipizate (tipizat, r_java_service, da_nu_valuta) values ('FactCIM', 'rptFactCIA', false)");
    // The report list is read when the browser is shown, so the new row only counts after
    // FormShow.
    w->FormShow();
    ASSERT_TRUE(ds->locate(QStringList{"tip_doc", "nr_doc"}, QVariantList{"FactCI", "BP-F1"}));
    w->Button6SendMail->click();
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join("; ").toStdString();
    EXPECT_EQ(jas.requests().last().access.value("reportName"), "rptFactCIA");

    // an invoice without an address, then a company without the report
    ASSERT_TRUE(ds->locate(QStringList{"tip_doc", "nr_doc"}, QVariantList{"FactCI", "BP-F2"}));
    // FARA EMAIL SRL has no address, so BP-F2 is refused.
    EXPECT_EQ(failureOf([&] { w->Button6SendMailClick(); }), "Nu aveti completata adresa de e-mail.");
    ASSERT_TRUE(ds->locate(QStringList{"tip_doc", "nr_doc"}, QVariantList{"FactCI", "BP-F1"}));
    companySql("delete from raport_tipizate where tipizat = 'FactCIM'");
    w->FormShow();
    // With no FactCIM row left after FormShow, sending is refused before any mail goes out.
    EXPECT_EQ(failureOf([&] { w->Button6SendMailClick(); }),
              "Nu aveti configurat raportul pentru transmiterea facturilor multi.");
    // There are three logged mails: the two from the loop and the one sent with rptFactCIA;
    // refused sends add none.
    EXPECT_EQ(docEmailRows("BP-F1"), 3);
}

} // namespace
