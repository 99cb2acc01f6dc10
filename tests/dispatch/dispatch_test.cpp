// Dispatch of delivery notes and invoices to the WMS from the client-documents browser, against
// the test company database, the fake WMS and the fake report server.

#include "database/OutsideWork.h"
#include "database/WmsOrder.h"
#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/stock/u_wDialogAvizCrosspoint.h"
#include "screens/stock/u_wDialogFactCrosspoint.h"
#include "services/downloads/u_fmxProcURL.h"
#include "services/reports/u_fmxProcedures.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/data/DisplayFormat.h"
#include "platform/data/Query.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Expander.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TestSeam.h"

#include "../net/FakeHttpServer.h"
#include "../wms/FakeWms.h"
#include "AppFixture.h"
#include "FakeReportServer.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QThread>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>
#include <memory>

using wmstest::Fault;
using wmstest::FakeWms;
using wqivtest::companySql;
using wqivtest::companyValue;

namespace {

// The login and client code the FakeWms is built with in SetUp. The same three values are written
// into the WMS config row, so the credentials the application reads from the company database are
// the ones the fake was made with.
const QString kUser = QStringLiteral("dispecer");
const QString kPass = QStringLiteral("parola");
const QString kCod = QStringLiteral("CL-9");

// Seeds the rows the tests share. DSP1 is a warehouse on the WMS service with a depot code, DSP2
// names another service and DSP3 none. 'DSP Client' is a legal person with a work point and 'DSP
// Persoana' is not. 'DSP Surub' is stockable and 'DSP Manopera' is not. Notes D1 to D7 and invoice
// F1 are dated 2025-04-15, and D7 is then cancelled through data_anulare.
void createReference()
{
    // Marker handed to wqivtest::firstUseOfDatabases by reference. It is static, so every SetUp in
    // the process passes the same one, and the inserts below run only when that call reports a
    // first use.
    static int done = -1;
    if (!wqivtest::firstUseOfDatabases(done))
        return;
    // Unlike the service and operator rows, the partner, work point, doc and doc_poz inserts carry
    // no ON CONFLICT clause, so this block is meant to run once, behind the guard above. D3, D4
    // and D6 get no lines. D1 and D2 each mix a stockable and a non-stockable line.
    companySql(QStringLiteral(R"SQL(
        INSERT INTO wms_serviciu (wms_serviciu) VALUES ('Crosspoint'), ('Zeta WMS') ON CONFLICT DO NOTHING;
        INSERT INTO emitent (emitent, operator_parola) VALUES ('ion', 'pw-ion') ON CONFLICT DO NOTHING;
        INSERT INTO partener (partener, cod_fiscal, da_nu_persoana_juridica, adr_cod_iso_tara, adr_judet,
                              adr_localitate, adr_adresa)
        VALUES ('DSP Client', 'RO55', true, 'RO', 'Ilfov', 'Otopeni', 'Str. A 1'),
               ('DSP Persoana', NULL, false, 'RO', 'Cluj', 'Cluj', 'Str. B 2');
        INSERT INTO partener_punct_lucru (partener, partener_punct_lucru, adr_pl_judet, adr_pl_localitate, adr_pl_adresa)
        VALUES ('DSP Client', 'DSP Punct', 'Prahova', 'Ploiesti', 'Bd. 1');
        INSERT INTO magazie (magazie, den_magazie, wms_serviciu, wms_cod_depozit)
        VALUES ('DSP1', 'Crosspoint', 'Crosspoint', 'CP-1'), ('DSP2', 'Zeta', 'Zeta WMS', NULL),
               ('DSP3', 'Local', NULL, NULL);
        INSERT INTO articol (articol, um, da_nu_stocabil) VALUES ('DSP Surub', 'buc', true), ('DSP Manopera', 'buc', false);
        INSERT INTO doc (data_doc, tip_doc, nr_doc, operator, magazie_sursa, partener, partener_punct_lucru, moneda) VALUES
            ('2025-04-15', 'AVZ_C', 'D1', 'ion', 'DSP1', 'DSP Client', 'DSP Punct', 'Lei'),
            ('2025-04-15', 'AVZ_C', 'D2', 'ion', 'DSP1', 'DSP Persoana', NULL, 'Lei'),
            ('2025-04-15', 'AVZ_C', 'D3', 'ion', 'DSP2', 'DSP Client', NULL, 'Lei'),
            ('2025-04-15', 'AVZ_C', 'D4', 'ion', 'DSP3', 'DSP Client', NULL, 'Lei'),
            ('2025-04-15', 'AVZ_C', 'D5', 'ion', 'DSP1', 'DSP Client', NULL, 'Lei'),
            ('2025-04-15', 'AVZ_C', 'D6', 'ion', 'DSP1', 'DSP Client', NULL, 'Lei'),
            ('2025-04-15', 'AVZ_C', 'D7', 'ion', 'DSP1', 'DSP Client', NULL, 'Lei'),
            ('2025-04-15', 'FactCI', 'F1', 'ion', 'DSP1', 'DSP Client', NULL, 'Lei');
        INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) VALUES
            ('2025-04-15', 'AVZ_C', 'D1', 1, 'DSP Surub', 10, 1), ('2025-04-15', 'AVZ_C', 'D1', 2, 'DSP Manopera', 1, 5),
            ('2025-04-15', 'AVZ_C', 'D2', 1, 'DSP Manopera', 1, 5), ('2025-04-15', 'AVZ_C', 'D2', 2, 'DSP Surub', 2, 1), ('2025-04-15', 'AVZ_C', 'D5', 1, 'DSP Surub', 1, 1),
            ('2025-04-15', 'AVZ_C', 'D7', 1, 'DSP Surub', 1, 1), ('2025-04-15', 'FactCI', 'F1', 1, 'DSP Surub', 3, 1);
        UPDATE doc SET data_anulare = localtimestamp WHERE nr_doc = 'D7' AND tip_doc = 'AVZ_C';
    )SQL"));
}

// Fixture for the client-documents browser's WMS entries. Each test gets its own data modules,
// dialog instances, FakeWms and FakeReportServer, a config row pointing at that fake, and a
// browser searching from 2025-01-01, so the seeded 2025-04-15 documents are listed.
class DispatchTest : public ::testing::Test
{
protected:
    // Order matters here. The application and isolated paths come first, then the company
    // connection for the seeded operator, then the data modules. The reference data and per-test
    // resets follow, and only then is the browser made and shown, so it opens on a database
    // already in its test state.
    void SetUp() override
    {
        wqivtest::application("test_dispatch");
        wqivtest::isolateStandardPaths();
        wqivtest::makeCompanyDmCon(instances, QStringLiteral("ion"));
        instances.make(dmQiv_cl);
        instances.make(fmxProcWmsCrosspoint);
        instances.make(fmxProcedures);
        instances.make(fmxProcURL);
        instances.make(wDialogAvizCrosspoint);
        instances.make(wDialogFactCrosspoint);
        createReference();
        // Reset before each test. raport_tipizate gets one non-currency and one currency report
        // per document type and exactly one DeclConf report. Every doc_stoc_extern row with a D…
        // or F… number is dropped, which clears what earlier tests recorded for their own notes.
        // Then D5 starts recorded as sent to the WMS and D6 as sent to another firm.
        companySql(QStringLiteral(R"SQL(
            DELETE FROM raport_tipizate;
            INSERT INTO raport_tipizate (tipizat, r_java_service, da_nu_valuta) VALUES
                ('AVZ_C', 'rptAvzC', false), ('AVZ_C', 'rptAvzCValuta', true), ('FactCI', 'rptFactCI', false),
                ('FactCI', 'rptFactCIValuta', true), ('DeclConf', 'rptDeclConf', false);
            DELETE FROM doc_stoc_extern WHERE nr_doc LIKE 'D%' OR nr_doc LIKE 'F%';
            INSERT INTO doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc) VALUES
                ('2025-04-15', 'AVZ_C', 'D5', 'Crosspoint'), ('2025-04-15', 'AVZ_C', 'D6', 'DSV');
        )SQL"));
        // A fresh fake for each test, so its resources() list starts empty. sent(), the request
        // counts and the indexes into json() then cover only this test's requests.
        wms = std::make_unique<FakeWms>(kUser, kPass, kCod);
        // The config table is emptied before the insert, so exactly one row exists and it points
        // at this test's fake.
        companySql(QStringLiteral("delete from config_crosspoint"));
        // arg() fills the four placeholders in order: the fake's base URL (followed by a slash in
        // the SQL), the user, the password and the client code.
        companySql(QStringLiteral("insert into config_crosspoint (firma_wms, base_url, username_wms, pass_wms, "
                                  "cod_client_3pl) values ('Crosspoint', '%1/', '%2', '%3', '%4')")
                       .arg(wms->baseUrl(), kUser, kPass, kCod));
        // Matches operator_parola of the seeded operator row. The report protocol and host:port
        // below send PDF rendering to the jas member, so every render a press asks for shows up in
        // jas.requests().
        dmCon->glUserPass = QStringLiteral("pw-ion");
        dmCon->glJasProtocol = QStringLiteral("http");
        dmCon->glJasIP = jas.hostAndPort();

        // The browser is made through instances like the other forms. Its search date is set back
        // to 2025-01-01 after FormShow, so the search buttons list the 2025-04-15 documents.
        w = instances.make(wDocsClienti);
        w->FormShow();
        w->DateEditCautaDocs->setDate(QDate(2025, 1, 1));
    }
    // The fake WMS is dropped first, then every instance made through the instances member.
    void TearDown() override
    {
        wms.reset();
        instances.destroyAll();
    }

    // Selects the delivery-note or invoice master, runs the matching search button to re-read it
    // from the database, and moves to the row numbered nr. The ASSERT inside this void helper only
    // returns from the helper, so a test keeps running on whatever row is current when the number
    // is not found.
    void current(bool aviz, const QString &nr)
    {
        data::Query *m = aviz ? dmQiv_cl->dsDocClientiAvzC : dmQiv_cl->dsDocClientiFactCI;
        aviz ? w->Button2CautaClick() : w->Button3CautaClick();
        ASSERT_TRUE(m->locate(QStringLiteral("nr_doc"), nr)) << nr.toStdString();
    }
    // Runs an entry; the checklist, when shown, gets `script` (OK when none).
    QStringList click(QTreeWidgetItem *item)
    {
        // Clears the recorded messages, modals and confirmations but keeps the scripted checklist
        // and confirm answers, which tests set first and then call click. The returned list holds
        // only this press's message boxes. Success text goes to LabelStatus instead.
        seam.clear();
        w->MenuItemClick(item);
        return seam.messages();
    }
    // Registers the checklist script under the dialog's object name. The aviz flag picks the
    // delivery-note or the invoice checklist.
    void onChecklist(bool aviz, std::function<int(QDialog *)> script)
    {
        seam.onModal(aviz ? "wDialogAvizCrosspoint" : "wDialogFactCrosspoint", std::move(script));
    }
    // The delivery note's checklist answered with the order alone ticked.
    static int onlyOrder(QDialog *)
    {
        // Unticks every box, presets included, except the order box, so a press answered this way
        // sends the order and no attachment. It is static, so it can be passed as a plain function
        // and called from inside other scripts.
        for (QCheckBox *b : wDialogAvizCrosspoint->findChildren<QCheckBox *>())
            b->setChecked(b == wDialogAvizCrosspoint->CheckBoxCmdL);
        return int(ui::mrOk);
    }
    // The delivery note's checklist answered with the order, the AVIZ PDF and the DConf link ticked.
    void tickOrderWithAttachments()
    {
        // The AVIZ PDF is rendered by the report server and sent as base64, while the DConf
        // attachment goes as a link. Tests using this therefore fill EditAvzUrlDConf first.
        onChecklist(true, [](QDialog *) {
            TwDialogAvizCrosspoint *d = wDialogAvizCrosspoint;
            for (QCheckBox *b : d->findChildren<QCheckBox *>())
                b->setChecked(b == d->CheckBoxCmdL || b == d->CheckBoxAviz || b == d->CheckBoxDConfExt);
            return int(ui::mrOk);
        });
    }
    // Requests to the WMS after logging in, as "resource TipDocument NumarDocument".
    QStringList sent() const
    {
        // Login requests are left out, so only the business requests remain. For example, the
        // first test's AVIZ PDF becomes 'PostDocument AVIZ D1 pdf b64': the resource, then
        // TipDocument, NumarDocument and Extensie, then 'link' when the body has a Link field and
        // 'b64' otherwise. resources() and json() are read with the same index, so they have to
        // stay parallel.
        QStringList out;
        const QStringList r = wms->resources();
        for (int i = 0; i < r.size(); ++i) {
            if (r[i] == QLatin1String("Login"))
                continue;
            const QJsonObject o = wms->json(i);
            QString line = r[i];
            if (r[i] == QLatin1String("PostDocument"))
                line += QLatin1Char(' ') + o.value("TipDocument").toString() + QLatin1Char(' ') +
                        o.value("NumarDocument").toString() + QLatin1Char(' ') + o.value("Extensie").toString() +
                        (o.contains("Link") ? QStringLiteral(" link") : QStringLiteral(" b64"));
            out << line;
        }
        return out;
    }
    // Walks the requests from the newest back and returns the body of the last PostDocument, or an
    // empty object when none was sent.
    QJsonObject lastDocument() const
    {
        const QStringList r = wms->resources();
        for (int i = r.size() - 1; i >= 0; --i)
            if (r[i] == QLatin1String("PostDocument"))
                return wms->json(i);
        return {};
    }
    // Counts doc_stoc_extern rows by number alone, over every date and type. The number is pasted
    // into the SQL text as it is given.
    static int stocExtern(const QString &nr)
    {
        return companyValue(QStringLiteral("select count(*) from doc_stoc_extern where nr_doc = '%1'").arg(nr)).toInt();
    }
    // Where a press reports success and what went. Refusals come back from click as message boxes,
    // and several tests expect this label to be empty after a refused press.
    QString status() const { return w->LabelStatus->text(); }

    // Holds the data modules and forms made in SetUp. instances.make also returns the browser that
    // w points at, and destroyAll in TearDown ends them.
    wqivtest::Instances instances;
    // Held through unique_ptr, so SetUp can build it with the test credentials and TearDown can
    // drop it before the instances.
    std::unique_ptr<FakeWms> wms;
    // Built with the fixture. SetUp points dmCon's report settings at its hostAndPort, and
    // requests() lists each render the application asked for.
    wqivtest::FakeReportServer jas;
    // Stands in for the dialogs. It runs the scripted checklist, answers confirmations in the
    // order answerConfirm queued them, and records messages, errors, modals, confirmations and
    // opened files.
    ui::ScriptedDialogs seam;
    // Null until SetUp. Other browser windows a test makes are held by that test itself.
    TwDocsClienti *w = nullptr;
};

// ---------------------------------------------------------------- dispatch

TEST_F(DispatchTest, DeliveryNoteWithOrderSendsPartnerArticlesAttachmentsThenOrderAndRecordsIt)
{
    // D1 goes from the WMS warehouse DSP1 to a legal person with a work point, and has one
    // stockable and one non-stockable line.
    current(true, "D1");
    // The extension is kept as written: the DConf request below carries 'PDF' in upper case, while
    // the notification link carries 'txt'.
    w->EditAvzUrlDConf->setText("https://docs.example/dc/conf-1.PDF");
    w->EditAvzUrlCBNotif->setText("https://docs.example/cb/notif.txt");
    // Set by the script, so the ASSERT after the press proves the checklist was shown and its
    // expectations ran.
    bool shown = false;
    onChecklist(true, [&](QDialog *) {
        shown = true;
        TwDialogAvizCrosspoint *d = wDialogAvizCrosspoint;
        // The header joins type, number and the date in data::shortDateFormat, so the expected
        // text builds the date the same way instead of fixing a format.
        EXPECT_EQ(d->LabelDataDocTipDocNrDoc->text(),
                  "AVZ_C nr. D1 din " + QDate(2025, 4, 15).toString(data::shortDateFormat()));
        EXPECT_EQ(d->LabelPartener->text(), "DSP Client");
        EXPECT_EQ(d->LabelPartenerPL->text(), "DSP Punct");
        // presets: not sent, no URL for the note, no associated invoice, no AWB, a declaration link
        EXPECT_TRUE(d->CheckBoxCmdL->isChecked() && d->CheckBoxCmdL->isEnabled());
        EXPECT_EQ(d->LabelCmdL->text(), "");
        EXPECT_TRUE(d->CheckBoxAviz->isChecked());
        EXPECT_FALSE(d->CheckBoxAvizExt->isChecked() || d->CheckBoxAvizExt->isEnabled());
        EXPECT_FALSE(d->CheckBoxFact->isChecked() || d->CheckBoxFact->isEnabled());
        EXPECT_EQ(d->LabelFactura->text(), "Selectati o factura asociata");
        EXPECT_FALSE(d->CheckBoxAwb->isChecked() || d->CheckBoxAwb->isEnabled());
        EXPECT_EQ(d->LabelAwb->text(), "Nu aveti AWB");
        EXPECT_FALSE(d->CheckBoxDConf->isChecked());
        EXPECT_TRUE(d->CheckBoxDConfExt->isChecked());
        EXPECT_TRUE(d->CheckBoxCodBareNotif->isChecked());
        EXPECT_FALSE(d->CheckBoxCopieCmdCl->isChecked());
        return int(ui::mrOk);
    });
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList());
    ASSERT_TRUE(shown);

    // The order's id is date, type and number, with '(L)' for the delivery: here 2025-04-15 +
    // AVZ_C + D1 + (L). The two link attachments are named after it, with the suffixes '_DConf'
    // and '_CBN'.
    const QString id = "2025-04-15AVZ_CD1(L)";
    // the attachments go right before the order they travel with
    EXPECT_EQ(sent(), (QStringList{"PostPartener", "PostPartener", "PostProdus", "PostDocument AVIZ D1 pdf b64",
                                   "PostDocument DConf " + id + "_DConf PDF link",
                                   "PostDocument CBN " + id + "_CBN txt link", "PostLivrare"}));
    // every attachment names the document and the delivery method
    const QStringList r = wms->resources();
    // Every attachment is checked, not just one, since each must point at the order's id and at
    // the delivery method.
    for (int i = 0; i < r.size(); ++i)
        if (r[i] == "PostDocument") {
            EXPECT_EQ(wms->json(i).value("IdDocumentAsociat").toString(), id);
            EXPECT_EQ(wms->json(i).value("MetodaAsociata").toString(), "PostLivrare");
        }
    // Only one render is expected. The AVIZ PDF is built by the report server, while the DConf and
    // notification attachments are links and need none. The report used is rptAvzC, the AVZ_C row
    // with da_nu_valuta false.
    ASSERT_EQ(jas.requests().size(), 1);
    EXPECT_EQ(jas.requests()[0].access.value("reportName"), "rptAvzC");
    // The status lists each attachment, then the order and the start of the WMS reply. startsWith
    // is used because the reply text goes on.
    EXPECT_TRUE(status().startsWith("AVIZ transmis, DConfExt transmis, CB/Notif transmis, "
                                    "Comanda de Livrare transmisa catre Crosspoint, raspuns=Livrarea "))
        << status().toStdString();
    // One sending record, naming the WMS service as the outsourcing firm.
    EXPECT_EQ(stocExtern("D1"), 1);
    EXPECT_EQ(companyValue("select firma_externalizare_stoc from doc_stoc_extern where nr_doc = 'D1'"), "Crosspoint");
    // the free edits are emptied by a sent order; the master shows the document as sent
    EXPECT_EQ(w->EditAvzUrlDConf->text(), "");
    EXPECT_EQ(w->EditAvzUrlCBNotif->text(), "");
    EXPECT_FALSE(dmQiv_cl->dsDocClientiAvzC->fieldByName("wms_data_comanda_livrare").isNull());
    // The browser's menu expander is closed after the order went. The cancelled-checklist test
    // shows it stays open when nothing is sent.
    EXPECT_FALSE(w->ExpanderMenuAvz->isExpanded());
    // The browser takes input again once the press ends.
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(DispatchTest, NaturalPersonIsNotSentAndOnlyWmsLinesAre)
{
    // D2's partner is not a legal person and its first line is the non-stockable article, so the
    // expected requests drop the partner and keep one product.
    current(true, "D2");
    onChecklist(true, [](QDialog *) {
        for (QCheckBox *b : wDialogAvizCrosspoint->findChildren<QCheckBox *>())
            b->setChecked(b == wDialogAvizCrosspoint->CheckBoxCmdL);
        return int(ui::mrOk);
    });
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList());
    // no partner (not a legal person); the service line is not sent, the stock line is
    EXPECT_EQ(sent(), (QStringList{"PostProdus", "PostLivrare"}));
    // indexOf finds the single PostProdus, whose body must name the stockable article, not the
    // service line.
    EXPECT_EQ(wms->json(wms->resources().indexOf("PostProdus")).value("CodProdus").toString(), "DSP Surub");
    EXPECT_TRUE(status().startsWith("Comanda de Livrare transmisa catre Crosspoint, raspuns=")) << status().toStdString();
    // The note is recorded even though no partner was sent.
    EXPECT_EQ(stocExtern("D2"), 1);
}

// A note with no line for the warehouse gets no order body from the server: nothing goes out,
// nothing is recorded as sent, and the status says so.
TEST_F(DispatchTest, NothingToDeliverIsNotRecordedAsSent)
{
    // D8 is rebuilt on each run, deleted first, with a natural-person partner and one
    // non-stockable line. The WMS therefore gets no partner, no product and no order.
    companySql(QStringLiteral(
        "DELETE FROM doc_poz WHERE nr_doc = 'D8'; DELETE FROM doc WHERE nr_doc = 'D8';"
        " INSERT INTO doc (data_doc, tip_doc, nr_doc, operator, magazie_sursa, partener, moneda)"
        " VALUES ('2025-04-15', 'AVZ_C', 'D8', 'ion', 'DSP1', 'DSP Persoana', 'Lei');"
        " INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
        " VALUES ('2025-04-15', 'AVZ_C', 'D8', 1, 'DSP Manopera', 1, 5)"));
    current(true, "D8");
    // A DConf address is set, but the script leaves only the order ticked. Since no order goes,
    // the edit must still hold the address afterwards.
    w->EditAvzUrlDConf->setText("https://docs.example/dc/conf-8.pdf");
    onChecklist(true, [](QDialog *) {
        for (QCheckBox *b : wDialogAvizCrosspoint->findChildren<QCheckBox *>())
            b->setChecked(b == wDialogAvizCrosspoint->CheckBoxCmdL);
        return int(ui::mrOk);
    });
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList());
    EXPECT_EQ(sent(), QStringList());
    EXPECT_EQ(stocExtern("D8"), 0);
    // This exact status takes the place of the usual list of what went.
    EXPECT_EQ(status(), "Nimic de transmis catre Crosspoint: documentul nu are pozitii de livrat sau de returnat.");
    EXPECT_TRUE(dmQiv_cl->dsDocClientiAvzC->fieldByName("wms_data_comanda_livrare").isNull());
    EXPECT_EQ(w->EditAvzUrlDConf->text(), "https://docs.example/dc/conf-8.pdf") << "kept for a later sending";
}

// The note chosen was deleted by another session: the re-read before the checklist refuses
// instead of sending the note that took its place.
TEST_F(DispatchTest, NoteDeletedMeanwhileIsRefusedBeforeTheChecklist)
{
    // Registered once for both entries. The expectations below require that it is never called.
    onChecklist(true, [](QDialog *) { return int(ui::mrOk); });
    // Both the send entry and the cancel entry must refuse a note that vanished after it was
    // listed.
    for (QTreeWidgetItem *entry : {w->TreeViewItemMenuAvizWmsLivreaza, w->TreeViewItemMenuAvizWmsAnuleazaLivrarea}) {
        SCOPED_TRACE(entry->text(0).toStdString());
        // D9 is inserted afresh on each pass, since the previous pass deleted it.
        companySql(QStringLiteral(
            "INSERT INTO doc (data_doc, tip_doc, nr_doc, operator, magazie_sursa, partener, moneda)"
            " VALUES ('2025-04-15', 'AVZ_C', 'D9', 'ion', 'DSP1', 'DSP Client', 'Lei');"
            " INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
            " VALUES ('2025-04-15', 'AVZ_C', 'D9', 1, 'DSP Surub', 1, 1)"));
        // The master is positioned on D9 while it exists, so the browser still shows the row that
        // is then deleted behind its back.
        current(true, "D9");
        // another session deletes the note
        companySql(QStringLiteral("DELETE FROM doc_poz WHERE nr_doc = 'D9'; DELETE FROM doc WHERE nr_doc = 'D9'"));
        click(entry);
        // The refusal comes through errors(). It names the type, number and date, and says nothing
        // was changed.
        EXPECT_EQ(seam.errors(), QStringList{"Documentul AVZ_C nr. D9 din " +
                                             QDate(2025, 4, 15).toString(data::shortDateFormat()) +
                                             " nu mai este in lista: a fost sters sau modificat intre timp."
                                             " Nu s-a modificat nimic."});
        // Neither the checklist nor a confirmation was reached, because the re-read happens first.
        EXPECT_TRUE(seam.modals().isEmpty());
        EXPECT_TRUE(seam.confirmations().isEmpty());
    }
    EXPECT_EQ(sent(), QStringList());
    // D5's record from SetUp is untouched, so the refusal did not act on a neighbouring row.
    EXPECT_EQ(stocExtern("D5"), 1) << "the neighbour's record stays";
}

TEST_F(DispatchTest, InvoiceOrderOnlyReadsItsOwnStatusText)
{
    // F1 is the invoice for the legal-person partner, with no work point and one stockable line.
    current(false, "F1");
    // The invoice checklist presets its PDF box and reports no AWB. The script keeps only the
    // order and the PDF ticked.
    onChecklist(false, [](QDialog *) {
        TwDialogFactCrosspoint *d = wDialogFactCrosspoint;
        EXPECT_TRUE(d->CheckBoxFactPDF->isChecked());
        EXPECT_EQ(d->LabelFactAwb->text(), "Nu aveti AWB");
        for (QCheckBox *b : d->findChildren<QCheckBox *>())
            b->setChecked(b == d->CheckBoxFactCmdL || b == d->CheckBoxFactPDF);
        return int(ui::mrOk);
    });
    EXPECT_EQ(click(w->TreeViewItemMenuFactWmsLivreaza), QStringList());
    // One partner request here, where D1 with its work point had two. The invoice PDF goes as
    // base64 right before the order.
    EXPECT_EQ(sent(), (QStringList{"PostPartener", "PostProdus", "PostDocument FACTURA F1 pdf b64", "PostLivrare"}));
    // value(0) yields an empty request instead of failing when nothing was rendered, so the check
    // simply fails on the name.
    EXPECT_EQ(jas.requests().value(0).access.value("reportName"), "rptFactCI");
    // The invoice's status uses its own wording, which differs from the delivery note's.
    EXPECT_TRUE(status().startsWith("FACTURA transmisa, Comanda transmisa catre Crosspoint, raspuns=Livrarea "))
        << status().toStdString();
    EXPECT_EQ(stocExtern("F1"), 1);
}

TEST_F(DispatchTest, RefusalMidwayKeepsWhatWasSentAndWritesNoRecord)
{
    // D1 is pressed with the checklist's presets and with a command URL filled in.
    current(true, "D1");
    w->EditAvzUrlCmdCL->setText("https://docs.example/cmd.pdf");
    onChecklist(true, [](QDialog *) { return int(ui::mrOk); });
    // The first partner request is refused, so the press has to stop at once.
    wms->fail("PostPartener", Fault::Refuse);
    const QStringList messages = click(w->TreeViewItemMenuAvizWmsLivreaza);
    // A single box names the partner error and ends by saying the ticked documents did not go.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Eroare transmitere partener = ")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith("\nDocumentele bifate nu au fost transmise.")) << messages[0].toStdString();
    EXPECT_EQ(status(), "") << "no attachment goes before a refusal of the order's partner";
    // Only the refused request reached the WMS: no product, attachment or order came after it.
    EXPECT_EQ(sent(), QStringList{"PostPartener"});
    EXPECT_EQ(stocExtern("D1"), 0);
    // The command URL stays for a later press, since no order went.
    EXPECT_EQ(w->EditAvzUrlCmdCL->text(), "https://docs.example/cmd.pdf");
    EXPECT_TRUE(w->isEnabled()) << "the browser takes input again after a failure";

    // a refused attachment stops before the order
    wms->fail("PostPartener", Fault::None);
    // The partner fault is lifted and attachments are refused instead.
    wms->fail("PostDocument", Fault::Refuse);
    seam.clear();
    // Request count before this press, so mid() keeps only its requests.
    const int before = sent().size();
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza).size(), 1);
    // The partners and the product go, then the AVIZ PDF is refused, and the order never follows.
    EXPECT_EQ(sent().mid(before), (QStringList{"PostPartener", "PostPartener", "PostProdus", "PostDocument AVIZ D1 pdf b64"}));
    // The status stays empty: the refused attachment is not reported as sent.
    EXPECT_EQ(status(), "");
    EXPECT_EQ(stocExtern("D1"), 0);
}

// The warehouse accepted the order but doc_stoc_extern refused it: the next press records it
// without the checklist and without a request.
TEST_F(DispatchTest, AnAcceptedOrderWhoseRecordingFailedIsRecordedByTheNextPressAlone)
{
    // D1 with only the order ticked, so the one request of interest is PostLivrare.
    current(true, "D1");
    onChecklist(true, [](QDialog *) {
        for (QCheckBox *b : wDialogAvizCrosspoint->findChildren<QCheckBox *>())
            b->setChecked(b == wDialogAvizCrosspoint->CheckBoxCmdL);
        return int(ui::mrOk);
    });
    // A trigger that raises on each insert into doc_stoc_extern makes the recording step fail
    // after the WMS has accepted the order.
    companySql(R"SQL(
        create function t_dse_refuz() returns trigger language plpgsql as
        $$ begin raise exception 'doc_stoc_extern blocat'; end $$;
        create trigger t_dse_refuz before insert on doc_stoc_extern for each row execute function t_dse_refuz();)SQL");
    const QStringList failed = click(w->TreeViewItemMenuAvizWmsLivreaza);
    // Dropped right after the press and before any ASSERT, so a failed check cannot leave the
    // trigger in the shared database for later tests.
    companySql("drop trigger t_dse_refuz on doc_stoc_extern; drop function t_dse_refuz();");
    ASSERT_EQ(failed.size(), 1);
    // The message says the order was accepted but not recorded, and carries the trigger's own
    // text.
    EXPECT_TRUE(failed[0].startsWith("Comanda AVZ_C nr. D1 a fost acceptata de Crosspoint, dar nu a fost "
                                     "inregistrata: ") && failed[0].contains("doc_stoc_extern blocat"))
        << failed[0].toStdString();
    // The order went exactly once.
    EXPECT_EQ(sent().count("PostLivrare"), 1);
    EXPECT_EQ(stocExtern("D1"), 0);

    // Request count before the second press, which must add none.
    const qsizetype before = sent().size();
    seam.clear();
    // The second press records the accepted order with no checklist and no request.
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList());
    EXPECT_EQ(seam.modals(), QStringList()) << "no checklist: nothing is to be sent";
    EXPECT_EQ(sent().size(), before);
    // The status says the accepted order is now recorded and nothing was sent.
    EXPECT_EQ(status(), "Comanda AVZ_C nr. D1, acceptata de Crosspoint, a fost inregistrata; nu s-a trimis nimic.");
    EXPECT_EQ(stocExtern("D1"), 1);
}

// Two users dispatching the same note at once: the order goes to the warehouse only once.
TEST_F(DispatchTest, OrderBeingSentOrSentByAnotherUserIsNotSentAgain)
{
    current(true, "D1");
    // A second connection to the company database plays the other user.
    data::Connection other;
    wqivtest::pointAtCompany(&other);
    // the other user's dispatch is under way: claimed, the warehouse has not answered yet
    const auto theirs = [&](outside::Call &) -> QString {
        // Runs as the other user's call, while that user's claim on D1 is held and unanswered.
        // This user's press made inside it is refused as being sent right now, with nothing sent
        // or recorded. Afterwards the call throws, as if the WMS refused the other user's order.
        onChecklist(true, onlyOrder);
        const QStringList msgs = click(w->TreeViewItemMenuAvizWmsLivreaza);
        EXPECT_EQ(msgs.size(), 1);
        EXPECT_TRUE(msgs.value(0).startsWith("Documentele sunt trimise acum catre Crosspoint (trimisa de "))
            << msgs.value(0).toStdString();
        EXPECT_EQ(sent(), QStringList());
        EXPECT_EQ(stocExtern("D1"), 0);
        EXPECT_TRUE(w->isEnabled());
        throw ui::UserError(QStringLiteral("refuzat")); // the warehouse refused theirs
    };
    // The ledger on the other connection runs D1's WMS order work with that call and with a reply
    // function that returns its input unchanged. EXPECT_THROW checks that the UserError comes out
    // of run.
    EXPECT_THROW(outside::Ledger(other).run(wmsOrder::work("Crosspoint", QDate(2025, 4, 15), "AVZ_C", "D1"),
                                            {theirs, [](const QString &r) { return r; }, {}}),
                 ui::UserError);

    // the other user's order is accepted and recorded while this user's checklist is open
    onChecklist(true, [&](QDialog *d) {
        // While this user's checklist is open, a sending record for D1 appears, as the other
        // user's accepted and recorded order would leave it. The press that follows the checklist
        // is refused, naming when that order was recorded.
        companySql("INSERT INTO doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc)"
                   " VALUES ('2025-04-15', 'AVZ_C', 'D1', 'Crosspoint')");
        return onlyOrder(d);
    });
    const QStringList refused = click(w->TreeViewItemMenuAvizWmsLivreaza);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("Document deja trimis catre Crosspoint: comanda AVZ_C nr. D1 a fost inregistrata la "))
        << refused[0].toStdString();
    // Neither part of the test sent any request.
    EXPECT_EQ(sent(), QStringList());
    EXPECT_EQ(stocExtern("D1"), 1);
}

// Two windows of the browser on one note: this window's checklist is open while the other window
// sends the order and records it. This window's press is refused, naming that order, before its
// attachments; the warehouse got one order.
TEST_F(DispatchTest, TwoWindowsOnOneNoteSendTheOrderOnce)
{
    // D1 is current, and this window has a DConf link that must not go.
    current(true, "D1");
    // A second browser window, owned here rather than by instances, so it is freed at the end of
    // the test.
    std::unique_ptr<TwDocsClienti> other(new TwDocsClienti);
    w->EditAvzUrlDConf->setText("https://docs.example/dc/conf-1.pdf");
    bool otherPressed = false;
    // The same script answers both checklists. The first call is this window's; inside it the
    // other window presses, so that window's checklist is the nested second call, and its whole
    // press, order recorded, ends before this window's checklist returns.
    onChecklist(true, [&](QDialog *) {
        // Read before otherPressed is set, so the nested call sees the flag and takes the other
        // window's path instead of pressing again.
        const bool mine = !otherPressed;
        if (mine) {
            otherPressed = true;
            other->MenuItemClick(other->TreeViewItemMenuAvizWmsLivreaza); // its checklist: the next call
        }
        for (QCheckBox *b : wDialogAvizCrosspoint->findChildren<QCheckBox *>())
            b->setChecked(b == wDialogAvizCrosspoint->CheckBoxCmdL ||
                          (mine && b == wDialogAvizCrosspoint->CheckBoxDConfExt));
        return int(ui::mrOk);
    });
    // This window's press resumes after its checklist and finds the order already recorded.
    const QStringList refused = click(w->TreeViewItemMenuAvizWmsLivreaza);
    ASSERT_TRUE(otherPressed);
    EXPECT_EQ(stocExtern("D1"), 1);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("Document deja trimis catre Crosspoint: comanda AVZ_C nr. D1 a fost inregistrata la "))
        << refused[0].toStdString();
    // The WMS got one order in all.
    EXPECT_EQ(wms->resources().count("PostLivrare"), 1);
    // The other window ticked the order alone, so the list holds its partners, product and order,
    // and this window's DConf link is absent.
    EXPECT_EQ(sent(), (QStringList{"PostPartener", "PostPartener", "PostProdus", "PostLivrare"}))
        << "the other window's order alone; this window's attachment did not go either";
}

// The other window's order is recorded just as this press claims the note (after every look this
// window took): the claim's check refuses, naming the order, and nothing more goes out.
TEST_F(DispatchTest, OrderRecordedByAnotherWindowAsThisOneClaimsIsRefusedNamingIt)
{
    current(true, "D1");
    w->EditAvzUrlDConf->setText("https://docs.example/dc/conf-1.pdf");
    onChecklist(true, [](QDialog *) {
        for (QCheckBox *b : wDialogAvizCrosspoint->findChildren<QCheckBox *>())
            b->setChecked(b == wDialogAvizCrosspoint->CheckBoxCmdL || b == wDialogAvizCrosspoint->CheckBoxDConfExt);
        return int(ui::mrOk);
    });
    // Filled inside the braces below, so the object that records the order ends before the checks.
    QStringList refused;
    {
        // For the lifetime of this object, which the braces limit to one press, D1's order is
        // recorded just as the press claims the note.
        const wqivtest::OrderRecordedAtClaim otherWindow("D1");
        refused = click(w->TreeViewItemMenuAvizWmsLivreaza);
    }
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("Document deja trimis catre Crosspoint: comanda AVZ_C nr. D1 a fost inregistrata la "))
        << refused[0].toStdString();
    // Nothing went at all, because the attachment waits for the claim.
    EXPECT_EQ(sent(), QStringList()) << "the attachment goes only under the claim, with the order";
    // The newest ledger row for D1 is closed as failed once the claim's check refuses.
    EXPECT_EQ(companyValue("select l.stare from lucru_extern l join lucru_extern_doc d on d.id_lucru = l.id"
                           " where d.nr_doc = 'D1' order by l.id desc limit 1"),
              "esuat")
        << "the claim is closed";
}

// A note with goods leaving and goods coming back: the warehouse accepts the delivery and
// refuses the return. The delivery stays recorded with its reply, the message says exactly that,
// and the next press sends only the return.
TEST_F(DispatchTest, AcceptedDeliveryIsKeptWhenTheReturnIsRefusedAndOnlyTheReturnGoesNext)
{
    companySql(QStringLiteral(
        "DELETE FROM doc_poz WHERE nr_doc = 'D10'; DELETE FROM doc WHERE nr_doc = 'D10';"
        " INSERT INTO doc (data_doc, tip_doc, nr_doc, operator, magazie_sursa, partener, moneda)"
        " VALUES ('2025-04-15', 'AVZ_C', 'D10', 'ion', 'DSP1', 'DSP Persoana', 'Lei');"
        " INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
        " VALUES ('2025-04-15', 'AVZ_C', 'D10', 1, 'DSP Surub', 10, 1), ('2025-04-15', 'AVZ_C', 'D10', 2, 'DSP Surub', -2, 1)"));
    current(true, "D10");
    onChecklist(true, onlyOrder);
    // Only the return is refused; the delivery sent before it is accepted.
    wms->fail("PostReceptie", Fault::Refuse);
    const QStringList first = click(w->TreeViewItemMenuAvizWmsLivreaza);
    wms->fail("PostReceptie", Fault::None);
    // One box with three sentences: the delivery was accepted and recorded, the return was refused
    // with the fake's reason, and pressing again sends only the return.
    EXPECT_EQ(first, QStringList{"Comanda de livrare AVZ_C nr. D10 a fost acceptata de Crosspoint si inregistrata.\n"
                                 "Comanda de retur nu a fost acceptata: Err: fmxProcWmsCrosspoint.PostLivrare , "
                                 "mesaj=Refuzat de WMS: PostReceptie\n"
                                 "Apasati din nou butonul pentru a trimite doar comanda de retur."});
    // One product request per line, then the delivery and the refused return.
    EXPECT_EQ(sent(), (QStringList{"PostProdus", "PostProdus", "PostLivrare", "PostReceptie"}));
    // retur_netransmis marks a recorded note whose return is still owed.
    EXPECT_EQ(companyValue("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'D10'"), "true");
    // The delivery's ledger row is recorded with its reference, and it keeps the WMS reply.
    EXPECT_EQ(companyValue("select l.stare || ' ' || l.referinta from lucru_extern l where l.cerere = 'PostLivrare AVZ_C nr. D10'"),
              "inregistrat de livrare AVZ_C nr. D10");
    EXPECT_TRUE(companyValue("select raspuns from lucru_extern where cerere = 'PostLivrare AVZ_C nr. D10'")
                    .contains("Livrarea 2025-04-15AVZ_CD10(L) inregistrata;"));
    // The refused return's row is closed as failed.
    EXPECT_EQ(companyValue("select stare from lucru_extern where cerere = 'PostReceptie AVZ_C nr. D10'"), "esuat");

    // the next press offers the return alone and sends only it
    const qsizetype before = sent().size();
    // The order box is still offered, with a label saying only the return goes.
    onChecklist(true, [&](QDialog *d) {
        EXPECT_TRUE(wDialogAvizCrosspoint->CheckBoxCmdL->isChecked() && wDialogAvizCrosspoint->CheckBoxCmdL->isEnabled());
        EXPECT_EQ(wDialogAvizCrosspoint->LabelCmdL->text(),
                  "Comanda de livrare a fost transmisa; se transmite doar comanda de retur");
        return onlyOrder(d);
    });
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList());
    // No question is asked: the return was refused outright, so its outcome is not in doubt.
    EXPECT_TRUE(seam.confirmations().isEmpty());
    // The products again, then the return alone, with no second delivery.
    EXPECT_EQ(sent().mid(before), (QStringList{"PostProdus", "PostProdus", "PostReceptie"}));
    EXPECT_EQ(status(), "Comanda de retur transmisa catre Crosspoint, raspuns=Receptia 2025-04-15AVZ_CD10(R) inregistrata;");
    // The flag clears once the return is accepted.
    EXPECT_EQ(companyValue("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'D10'"), "false");

    // nothing is left to send
    onChecklist(true, [&](QDialog *d) {
        // The order box is disabled now. onlyOrder still ticks it, since setChecked works on a
        // disabled box, and the press is refused below.
        EXPECT_FALSE(wDialogAvizCrosspoint->CheckBoxCmdL->isEnabled());
        EXPECT_EQ(wDialogAvizCrosspoint->LabelCmdL->text(), "Comanda de Livrare a fost deja transmisa");
        return onlyOrder(d);
    });
    const QStringList third = click(w->TreeViewItemMenuAvizWmsLivreaza);
    ASSERT_EQ(third.size(), 1);
    EXPECT_TRUE(third[0].startsWith("Document deja trimis catre Crosspoint: comanda AVZ_C nr. D10 a fost inregistrata la "))
        << third[0].toStdString();
    // Over the whole test, one delivery and two returns: the refused one and the accepted one.
    EXPECT_EQ(wms->resources().count("PostLivrare"), 1);
    EXPECT_EQ(wms->resources().count("PostReceptie"), 2);
}

// The delivery recorded, the return's answer lost, then a line to deliver added: the checklist and
// the question name the return alone, and none of its lines is planned as new. No sends nothing;
// Yes gives up exactly the return and sends it again as it was sent, then the added line goes in
// an order of its own, after its own question.
TEST_F(DispatchTest, AReturnWithoutAnAnswerIsAskedAboutByNameBeforeTheLinesAddedSince)
{
    // D15 has 10 pieces leaving and 2 coming back, for a natural person.
    companySql(QStringLiteral(
        "INSERT INTO doc (data_doc, tip_doc, nr_doc, operator, magazie_sursa, partener, moneda)"
        " VALUES ('2025-04-15', 'AVZ_C', 'D15', 'ion', 'DSP1', 'DSP Persoana', 'Lei');"
        " INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
        " VALUES ('2025-04-15', 'AVZ_C', 'D15', 1, 'DSP Surub', 10, 1), ('2025-04-15', 'AVZ_C', 'D15', 2, 'DSP Surub', -2, 1)"));
    current(true, "D15");
    onChecklist(true, onlyOrder);
    // Status502 on the return leaves its outcome unknown, unlike a refusal. The delivery is
    // accepted and recorded.
    wms->fail("PostReceptie", Fault::Status502);
    ASSERT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza).size(), 1);
    wms->fail("PostReceptie", Fault::None);
    // A third line, 4 pieces out, is added after the delivery was recorded, and the master is then
    // re-read.
    companySql(QStringLiteral("INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
                              " VALUES ('2025-04-15', 'AVZ_C', 'D15', 3, 'DSP Surub', 4, 1)"));
    current(true, "D15");
    // The ledger rows for D15 as 'cerere=stare', oldest first.
    const auto rows = [] {
        return companyValue("select string_agg(l.cerere || '=' || l.stare, ', ' order by l.id) from lucru_extern l"
                            " join lucru_extern_doc d on d.id_lucru = l.id where d.nr_doc = 'D15'");
    };
    // The paragraph the question must carry: the recorded orders stay as they are, and the
    // question is about the return alone, with the lines it was sent with.
    const QString aboutTheReturn =
        "Comenzile inregistrate ale documentului AVZ_C nr. D15 raman cum sunt; intrebarea priveste doar comanda de "
        "retur AVZ_C nr. D15, cu pozitiile cu care a fost trimisa";
    // The checklist names the return that is waiting for an answer.
    onChecklist(true, [&](QDialog *d) {
        EXPECT_EQ(wDialogAvizCrosspoint->LabelCmdL->text(),
                  "Comanda de retur AVZ_C nr. D15 asteapta raspuns: se intreaba intai de ea");
        return onlyOrder(d);
    });
    // No to the first question.
    seam.answerConfirm(false);
    const qsizetype before = sent().size();
    // Answering No sends nothing and says so.
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList{"Nu s-a trimis nimic catre Crosspoint."});
    ASSERT_EQ(seam.confirmations().size(), 1);
    EXPECT_TRUE(seam.confirmations()[0].startsWith("Trimiteti din nou catre Crosspoint? "))
        << seam.confirmations()[0].toStdString();
    EXPECT_TRUE(seam.confirmations()[0].contains("\n\n" + aboutTheReturn)) << seam.confirmations()[0].toStdString();
    EXPECT_EQ(sent().size(), before);
    // The unknown return stays unknown, and the delivery stays recorded.
    EXPECT_EQ(rows(), "PostLivrare AVZ_C nr. D15=inregistrat, PostReceptie AVZ_C nr. D15=necunoscut");

    // Yes twice, taken in order: the first for resending the return, the second for the added
    // line's own order.
    onChecklist(true, onlyOrder);
    seam.answerConfirm(true); // the return, sent again
    seam.answerConfirm(true); // the added line, in an order of its own
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList());
    ASSERT_EQ(seam.confirmations().size(), 2);
    EXPECT_TRUE(seam.confirmations()[0].startsWith("Trimiteti din nou catre Crosspoint? "))
        << seam.confirmations()[0].toStdString();
    EXPECT_TRUE(seam.confirmations()[0].contains("\n\n" + aboutTheReturn)) << seam.confirmations()[0].toStdString();
    // The second question is about the added line, so it mentions no returning lines.
    EXPECT_FALSE(seam.confirmations()[1].contains("de returnat")) << seam.confirmations()[1].toStdString();
    // The orders of this press, in the order they went: the return first, then the added line's
    // delivery.
    QStringList orders; // this press's, in the order they went
    for (const QString &x : sent().mid(before))
        if (x == QLatin1String("PostReceptie") || x == QLatin1String("PostLivrare"))
            orders << x;
    EXPECT_EQ(orders, (QStringList{"PostReceptie", "PostLivrare"}));
    const QStringList r = wms->resources();
    const QJsonObject ret = wms->json(int(r.lastIndexOf("PostReceptie")));
    const QJsonObject add = wms->json(int(r.lastIndexOf("PostLivrare")));
    // The return goes under its old id, '(R)', with the one returning line it had. The added line
    // travels alone under '(L2)'.
    EXPECT_EQ(ret.value("IdDocumentERP").toString(), "2025-04-15AVZ_CD15(R)");
    EXPECT_EQ(ret.value("Linii").toArray().size(), 1);
    EXPECT_EQ(add.value("IdDocumentERP").toString(), "2025-04-15AVZ_CD15(L2)");
    EXPECT_EQ(add.value("Linii").toArray().size(), 1);
    // The unknown return is given up ('renuntat'), the resent return and the L2 delivery are
    // recorded, and the first delivery stays.
    EXPECT_EQ(rows(), "PostLivrare AVZ_C nr. D15=inregistrat, PostReceptie AVZ_C nr. D15=renuntat, "
                      "PostReceptie AVZ_C nr. D15=inregistrat, PostLivrare AVZ_C nr. D15 (L2)=inregistrat");
    // No return is owed any more.
    EXPECT_EQ(companyValue("select retur_netransmis::text from doc_stoc_extern where nr_doc = 'D15'"), "false");
}

// A press's attachments travel with its order: a press that settles the order's pending work by
// sending nothing sends none of them (and renders no PDF), one that sends the order sends them
// right before it, and one whose order then fails names exactly what went.
TEST_F(DispatchTest, AttachmentsGoOnlyWithAnOrderThatGoesAndTheMessageNamesWhatWent)
{
    // How the message ends when no attachment went, and when both did.
    const QString nothingAttached = "\nDocumentele bifate nu au fost transmise.";
    const QString bothAttached =
        "\nDocumente transmise catre Crosspoint la aceasta apasare: AVIZ transmis, DConfExt transmis.";
    // One case per note, D21 to D24, each with its own earlier press, its own answer and its own
    // fault for this press.
    struct Case
    {
        // The note's number. Each case inserts a fresh note with one stockable line of 4 pieces.
        const char *nr;
        Fault earlier;    // an earlier press of the order alone (Status502: its outcome unknown)
        bool again;       // the answer to "send again?"
        Fault now;        // this press's order
        int attachments;  // PostDocument requests of this press
        int orders;       // PostLivrare requests of this press
        QString says;     // in the message; empty: no message, the order recorded
        QString endsWith; // what the message says of the attachments
    } cases[] = {
        {"D21", Fault::Status502, false, Fault::None, 0, 0, "Nu s-a trimis nimic catre Crosspoint.", nothingAttached},
        {"D22", Fault::Status502, true, Fault::None, 2, 1, "", ""},
        {"D23", Fault::None, false, Fault::Refuse, 2, 1, "Refuzat de WMS: PostLivrare", bothAttached},
        {"D24", Fault::None, false, Fault::Status502, 2, 1, "Nu se stie daca Crosspoint a creat comanda", bothAttached},
    };
    // D21: the earlier order's outcome is unknown and the answer is No, so nothing goes and
    // nothing is rendered. D22: the same, answered Yes, so both attachments go before the resent
    // order and it is recorded. D23: the order is refused after both attachments went, and the
    // message names them. D24: the order's outcome is unknown after the attachments, and the
    // message names them too.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nr);
        companySql(QStringLiteral("INSERT INTO doc (data_doc, tip_doc, nr_doc, operator, magazie_sursa, partener, moneda)"
                                  " VALUES ('2025-04-15', 'AVZ_C', '%1', 'ion', 'DSP1', 'DSP Persoana', 'Lei');"
                                  " INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
                                  " VALUES ('2025-04-15', 'AVZ_C', '%1', 1, 'DSP Surub', 4, 1)")
                       .arg(c.nr));
        current(true, c.nr);
        // Cases with an earlier fault first press with the order alone, under that fault, which
        // leaves one message.
        if (c.earlier != Fault::None) {
            onChecklist(true, [](QDialog *) {
                for (QCheckBox *b : wDialogAvizCrosspoint->findChildren<QCheckBox *>())
                    b->setChecked(b == wDialogAvizCrosspoint->CheckBoxCmdL);
                return int(ui::mrOk);
            });
            wms->fail("PostLivrare", c.earlier);
            EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza).size(), 1);
            wms->fail("PostLivrare", Fault::None);
        }
        // Counts taken before this press, so every check below measures this press alone.
        const qsizetype documents = wms->resources().count("PostDocument");
        const qsizetype orders = wms->resources().count("PostLivrare");
        const qsizetype renders = jas.requests().size();
        w->EditAvzUrlDConf->setText("https://docs.example/dc/conf.pdf");
        tickOrderWithAttachments();
        wms->fail("PostLivrare", c.now);
        // Queued for every case, but only the cases whose earlier outcome is unknown are asked.
        seam.answerConfirm(c.again);
        const QStringList messages = click(w->TreeViewItemMenuAvizWmsLivreaza);
        wms->fail("PostLivrare", Fault::None);

        EXPECT_EQ(wms->resources().count("PostDocument") - documents, c.attachments);
        // The two attachments are the AVIZ PDF and the DConf link. Only the PDF is rendered, so
        // there is one render when they go and none otherwise.
        EXPECT_EQ(jas.requests().size() - renders, c.attachments > 0 ? 1 : 0) << "the PDF is rendered only to go";
        EXPECT_EQ(wms->resources().count("PostLivrare") - orders, c.orders);
        // A question is asked only when an earlier outcome is unknown.
        EXPECT_EQ(seam.confirmations().size(), c.earlier == Fault::Status502 ? 1 : 0);
        // An empty 'says' marks the case whose order goes and is recorded.
        if (c.says.isEmpty()) {
            EXPECT_EQ(messages, QStringList());
            EXPECT_TRUE(status().startsWith("AVIZ transmis, DConfExt transmis, Comanda de Livrare transmisa catre "
                                            "Crosspoint, raspuns="))
                << status().toStdString();
            EXPECT_EQ(stocExtern(c.nr), 1);
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].endsWith(c.endsWith)) << messages[0].toStdString();
            EXPECT_EQ(stocExtern(c.nr), 0);
            // The DConf address is kept whenever the order did not go.
            EXPECT_EQ(w->EditAvzUrlDConf->text(), "https://docs.example/dc/conf.pdf") << "kept for the order's next press";
        }
    }
}

// The sender's database session ends while it sends the attachments, and another user takes it
// for gone once its deadline has passed: the renewal before its next request stops the press
// before the order. The message says the order did not go, and names the attachment that did;
// it never says that nothing was sent.
TEST_F(DispatchTest, APressTakenForGoneAmongItsAttachmentsSaysWhatWent)
{
    // D25 has one stockable line, for a natural person.
    companySql(QStringLiteral("INSERT INTO doc (data_doc, tip_doc, nr_doc, operator, magazie_sursa, partener, moneda)"
                              " VALUES ('2025-04-15', 'AVZ_C', 'D25', 'ion', 'DSP1', 'DSP Persoana', 'Lei');"
                              " INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
                              " VALUES ('2025-04-15', 'AVZ_C', 'D25', 1, 'DSP Surub', 4, 1)"));
    current(true, QStringLiteral("D25"));
    bool taken = false;
    QString otherSaw;
    // Runs at each WMS request. On the first PostDocument it plays another session that finds this
    // press gone, and after that it does nothing.
    wms->onRequest = [&](const QString &resource) {
        if (resource != QLatin1String("PostDocument") || taken)
            return;
        taken = true;
        data::Connection con;
        wqivtest::pointAtCompany(&con);
        // Selects the advisory locks of the ledger's lock class held in the current database.
        const QString lockOf = QStringLiteral(" from pg_locks where locktype = 'advisory' and classid = %1 and"
                                              " database = (select oid from pg_database where datname = current_database())")
                                   .arg(outside::Ledger::kLockClass);
        // Ends every session holding such a lock, the sender's among them, while its attachment
        // request is under way.
        con.exec(("select pg_terminate_backend(pid)" + lockOf).toUtf8());
        // Waits up to 200 times 10 ms, two seconds in all, for the ended session's locks to
        // disappear.
        for (int i = 0; i < 200; ++i) {
            data::Sql q(&con);
            q.setSQL("select count(*) as n" + lockOf);
            q.execute();
            if (q.outputByName(QStringLiteral("n")).toInt() == 0)
                break;
            QThread::msleep(10);
        }
        // Moves the deadline of rows still 'trimis' one second into the past, so the other ledger
        // takes the sender for gone.
        con.exec("update lucru_extern set raspuns_pana = now() - interval '1 second' where stare = 'trimis'");
        outside::Ledger other(con);
        const QList<outside::DocKey> docs{{QDate(2025, 4, 15), QStringLiteral("AVZ_C"), QStringLiteral("D25")}};
        // The other ledger settles D25's pending work with a decision that returns false, and its
        // failure text is kept for the checks.
        otherSaw = wqivtest::failureOf([&] { other.settle(*other.pendingFor(outside::kWms, docs), [](const QString &, const ui::MessageText &) { return false; }); });
    };
    w->EditAvzUrlDConf->setText("https://docs.example/dc/conf.pdf");
    tickOrderWithAttachments();
    const QStringList messages = click(w->TreeViewItemMenuAvizWmsLivreaza);
    // Cleared, so later requests run plain.
    wms->onRequest = {};

    // The other session, declining, sent nothing.
    EXPECT_EQ(otherSaw, "Nu s-a trimis nimic catre Crosspoint.");
    // Only the first attachment went; the renewal before the next request stopped the press.
    EXPECT_EQ(wms->resources().count("PostDocument"), 1);
    EXPECT_EQ(wms->resources().count("PostLivrare"), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("luata drept oprita de alta sesiune")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("comanda nu a fost trimisa catre Crosspoint")) << messages[0].toStdString();
    // The message must not say nothing was sent, since the AVIZ PDF went.
    EXPECT_FALSE(messages[0].contains("nu s-a trimis nimic")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith("\nDocumente transmise catre Crosspoint la aceasta apasare: AVIZ transmis."))
        << messages[0].toStdString();
    EXPECT_EQ(stocExtern("D25"), 0);
    // The newest ledger row for D25 is left unknown.
    EXPECT_EQ(companyValue("select stare from lucru_extern where id = (select max(id_lucru) from lucru_extern_doc"
                           " where nr_doc = 'D25')"),
              "necunoscut");
}

// A note whose delivery was recorded while its return was refused, changed afterwards. The
// checklist says so; the press asks with what is recorded and what changed, sends only the lines
// the warehouse does not have (a delivery of their own, "(L2)"), tells the lines the warehouse has
// otherwise, and a return the note no longer has is no longer due. Nothing recorded goes again.
TEST_F(DispatchTest, ChangedNoteAfterARecordedDeliverySendsOnlyWhatTheWarehouseLacks)
{
    // Each case starts from a note whose delivery was recorded and whose return was refused, and
    // then applies one change.
    struct Case
    {
        // The note's number, also filled into the change's %1.
        const char *nr;
        const char *change; // on the note's lines (%1: its number): 1 leaves 10, 2 comes back 2
        QStringList asks;   // in the question
        QStringList orders; // "resource IdDocumentERP lines" of the press
        QString status;     // starts with
        QString note;       // the status ends with
    } cases[] = {
        {"D31", "UPDATE doc_poz SET cant = 2 WHERE nr_doc = '%1' AND scv = 2",
         {"Pozitii noi de livrat:\n - pozitia 2: 2 buc DSP Surub",
          "Comanda de retur nu mai este necesara: documentul nu mai are pozitii de returnat."},
         {"PostLivrare 2025-04-15AVZ_CD31(L2) 2"},
         "Comanda de livrare AVZ_C nr. D31 (L2) transmisa catre Crosspoint, raspuns=Livrarea 2025-04-15AVZ_CD31(L2) "
         "inregistrata;",
         " Comanda de retur nu mai este necesara."},
        {"D32",
         "INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
         " VALUES ('2025-04-15', 'AVZ_C', '%1', 3, 'DSP Surub', 4, 1)",
         {"Pozitii noi de livrat:\n - pozitia 3: 4 buc DSP Surub", "Pozitii noi de returnat:\n - pozitia 2: "},
         {"PostLivrare 2025-04-15AVZ_CD32(L2) 3", "PostReceptie 2025-04-15AVZ_CD32(R) 2"},
         "Comanda de livrare AVZ_C nr. D32 (L2) transmisa catre Crosspoint, raspuns=Livrarea 2025-04-15AVZ_CD32(L2) "
         "inregistrata;Receptia 2025-04-15AVZ_CD32(R) inregistrata;",
         ""},
        {"D33", "UPDATE doc_poz SET cant = 12 WHERE nr_doc = '%1' AND scv = 1",
         {"(nu se trimit din nou; modificati-le la Crosspoint):\n - pozitia 1: 10 buc DSP Surub, trimisa in comanda "
          "2025-04-15AVZ_CD33(L), este acum 12 buc DSP Surub"},
         {"PostReceptie 2025-04-15AVZ_CD33(R) 2"},
         "Comanda de retur transmisa catre Crosspoint, raspuns=Receptia 2025-04-15AVZ_CD33(R) inregistrata;",
         " Pozitii pe care Crosspoint le are altfel decat documentul, de modificat la Crosspoint: pozitia 1: 10 buc "
         "DSP Surub, trimisa in comanda 2025-04-15AVZ_CD33(L), este acum 12 buc DSP Surub"},
    };
    // the orders sent from request `from` on, as "resource IdDocumentERP lines"
    const auto ordersFrom = [this](qsizetype from) {
        QStringList out;
        const QStringList r = wms->resources();
        for (qsizetype i = from; i < r.size(); ++i) {
            if (r[i] != "PostLivrare" && r[i] != "PostReceptie")
                continue;
            QStringList lines;
            for (const QJsonValue &l : wms->json(int(i)).value("Linii").toArray())
                lines << QString::number(l.toObject().value("NrLinie").toInt());
            // For example 'PostLivrare 2025-04-15AVZ_CD31(L2) 2': the resource, IdDocumentERP and
            // each line's NrLinie, joined by commas.
            out << r[i] + ' ' + wms->json(int(i)).value("IdDocumentERP").toString() + ' ' + lines.join(',');
        }
        return out;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nr);
        companySql(QStringLiteral("INSERT INTO doc (data_doc, tip_doc, nr_doc, operator, magazie_sursa, partener, moneda)"
                                  " VALUES ('2025-04-15', 'AVZ_C', '%1', 'ion', 'DSP1', 'DSP Persoana', 'Lei');"
                                  " INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
                                  " VALUES ('2025-04-15', 'AVZ_C', '%1', 1, 'DSP Surub', 10, 1),"
                                  "        ('2025-04-15', 'AVZ_C', '%1', 2, 'DSP Surub', -2, 1)")
                       .arg(c.nr));
        current(true, c.nr);
        // The first press: the delivery is accepted and recorded, and the return is refused.
        onChecklist(true, onlyOrder);
        wms->fail("PostReceptie", Fault::Refuse);
        EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza).size(), 1);
        wms->fail("PostReceptie", Fault::None);
        // The precondition for every case: a return is still owed.
        ASSERT_EQ(companyValue(QStringLiteral("select retur_netransmis::text from doc_stoc_extern where nr_doc = '%1'")
                                   .arg(c.nr)),
                  "true");

        // Runs the change with the note's number in place of %1.
        companySql(QString::fromLatin1(c.change).arg(c.nr));
        current(true, c.nr);
        const qsizetype before = wms->resources().size();
        // "No" sends nothing
        onChecklist(true, [&](QDialog *d) {
            EXPECT_TRUE(wDialogAvizCrosspoint->CheckBoxCmdL->isEnabled());
            EXPECT_EQ(wDialogAvizCrosspoint->LabelCmdL->text(),
                      "Documentul s-a schimbat dupa transmitere; se transmit doar pozitiile noi");
            return onlyOrder(d);
        });
        seam.answerConfirm(false);
        // No sends nothing.
        EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList{"Nu s-a trimis nimic catre Crosspoint."});
        EXPECT_EQ(wms->resources().size(), before);

        onChecklist(true, onlyOrder);
        // Yes to the one question of this press.
        seam.answerConfirm(true);
        EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList());
        ASSERT_EQ(seam.confirmations().size(), 1);
        const QString q = seam.confirmations()[0];
        // The question names the separate order and says the note's sending is recorded, with a
        // time after 'la '.
        EXPECT_TRUE(q.startsWith(QStringLiteral("Se trimit catre Crosspoint doar pozitiile noi, intr-o comanda separata. "
                                                "Trimiteti?\n\nTransmiterea documentului AVZ_C nr. %1 catre Crosspoint "
                                                "este inregistrata (la ")
                                     .arg(c.nr)))
            << q.toStdString();
        for (const QString &part : c.asks)
            EXPECT_TRUE(q.contains(part)) << q.toStdString() << "\nmissing: " << part.toStdString();
        EXPECT_EQ(ordersFrom(before), c.orders);
        EXPECT_TRUE(status().startsWith(c.status)) << status().toStdString();
        EXPECT_TRUE(status().endsWith(c.note)) << status().toStdString();
        // In all three cases the owed return is settled: sent for D32 and D33, no longer due for
        // D31.
        EXPECT_EQ(companyValue(QStringLiteral("select retur_netransmis::text from doc_stoc_extern where nr_doc = '%1'")
                                   .arg(c.nr)),
                  "false");

        // what the note needs is with the warehouse: nothing more is offered or sent
        const qsizetype after = wms->resources().size();
        // The next press finds the order box disabled and sends nothing.
        onChecklist(true, [&](QDialog *d) {
            EXPECT_FALSE(wDialogAvizCrosspoint->CheckBoxCmdL->isEnabled());
            EXPECT_EQ(wDialogAvizCrosspoint->LabelCmdL->text(), "Comanda de Livrare a fost deja transmisa");
            return onlyOrder(d);
        });
        click(w->TreeViewItemMenuAvizWmsLivreaza);
        EXPECT_EQ(wms->resources().size(), after);
    }

    // the returning line deleted: nothing is left to send, and the checklist no longer offers the return
    companySql("INSERT INTO doc (data_doc, tip_doc, nr_doc, operator, magazie_sursa, partener, moneda)"
               " VALUES ('2025-04-15', 'AVZ_C', 'D35', 'ion', 'DSP1', 'DSP Persoana', 'Lei');"
               " INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)"
               " VALUES ('2025-04-15', 'AVZ_C', 'D35', 1, 'DSP Surub', 10, 1), ('2025-04-15', 'AVZ_C', 'D35', 2, 'DSP Surub', -2, 1)");
    // D35 gets the same first press, then its returning line is deleted, so the return is no
    // longer due and nothing new is left to go.
    current(true, "D35");
    onChecklist(true, onlyOrder);
    wms->fail("PostReceptie", Fault::Refuse);
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza).size(), 1);
    wms->fail("PostReceptie", Fault::None);
    companySql("DELETE FROM doc_poz WHERE nr_doc = 'D35' AND scv = 2");
    current(true, "D35");
    bool shown = false;
    onChecklist(true, [&](QDialog *) {
        shown = true;
        // The order box is unticked and disabled, with a label saying the delivery went and the
        // return is no longer needed.
        EXPECT_FALSE(wDialogAvizCrosspoint->CheckBoxCmdL->isChecked() || wDialogAvizCrosspoint->CheckBoxCmdL->isEnabled());
        EXPECT_EQ(wDialogAvizCrosspoint->LabelCmdL->text(),
                  "Comanda de Livrare a fost deja transmisa; comanda de retur nu mai este necesara");
        // Cancel ends the press; only the checklist's state is checked here.
        return int(ui::mrCancel);
    });
    click(w->TreeViewItemMenuAvizWmsLivreaza);
    EXPECT_TRUE(shown);
}

TEST_F(DispatchTest, GuardsStopBeforeAnythingIsSent)
{
    // Each case gives the note, the AVIZ address put in the edit, the one message expected, and
    // whether the checklist is reached.
    struct Case
    {
        const char *nr;
        const char *url; // into EditAvzUrlAviz
        QString message;
        bool checklist;
    } cases[] = {
        {"D7", "", "Document anulat, nu se transmite catre WMS!", false},
        {"D3", "", "Serviciu WMS necunoscut = Zeta WMS  , la magazia sursa", false},
        {"D4", "", "Serviciu WMS necunoscut =   , la magazia sursa", false},
        {"D1", "https://x.example/a/aviz.docx", "Extensie fisier Aviz eronata=docx", true},
        {"D1", "https://x.example/a/aviz", "Extensie fisier Aviz eronata=", true},
        {"D1", "C:\\docs.d\\aviz", "Extensie fisier Aviz eronata=", true},
    };
    // D7 is cancelled, D3's warehouse names an unknown service and D4's names none, and these
    // refuse before the checklist. The three D1 cases pass the checklist and are refused on the
    // AVIZ address's extension: docx, none, and none for a path whose only dot is in a folder
    // name.
    for (const Case &c : cases) {
        current(true, c.nr);
        w->EditAvzUrlAviz->setText(QString::fromLatin1(c.url));
        // Set to 'old', so the empty expectation below proves that a refused press also clears the
        // status.
        w->LabelStatus->setText("old");
        bool shown = false;
        onChecklist(true, [&](QDialog *) {
            shown = true;
            wDialogAvizCrosspoint->CheckBoxAvizExt->setChecked(false); // unticked: still checked
            return int(ui::mrOk);
        });
        EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList{c.message}) << c.nr;
        EXPECT_EQ(shown, c.checklist) << c.nr;
        EXPECT_EQ(status(), "") << c.nr;
        EXPECT_EQ(sent(), QStringList()) << c.nr;
        // No render either: the guards stop before any PDF is built.
        EXPECT_TRUE(jas.requests().isEmpty()) << c.nr;
    }

    // an edited row
    current(true, "D1");
    // Puts the master row into edit. The press then asks to commit or cancel first, and shows no
    // checklist.
    dmQiv_cl->dsDocClientiAvzC->edit();
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList{"Apasati tasta comit sau cancel!"});
    dmQiv_cl->dsDocClientiAvzC->cancel();
    EXPECT_TRUE(seam.modals().isEmpty());
}

TEST_F(DispatchTest, CancelledChecklistSendsNothingAndKeepsTheMenuOpen)
{
    // The menu is expanded before the press, and a cancelled checklist leaves it that way.
    current(true, "D1");
    w->ExpanderMenuAvz->setExpanded(true);
    onChecklist(true, [](QDialog *) { return int(ui::mrCancel); });
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList());
    EXPECT_EQ(sent(), QStringList());
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(w->ExpanderMenuAvz->isExpanded());
}

TEST_F(DispatchTest, AlreadySentNoteOffersOnlyAttachmentsAndLinkReplacesPdf)
{
    // D5 is already recorded as sent in SetUp, so only attachments are offered.
    current(true, "D5");
    // An external AVIZ address with an upper-case extension, and an AWB address. The checklist
    // presets their link boxes.
    w->EditAvzUrlAviz->setText("https://x.example/aviz.PDF");
    w->EditAvzUrlAwb->setText("https://x.example/awb.pdf");
    onChecklist(true, [](QDialog *) {
        TwDialogAvizCrosspoint *d = wDialogAvizCrosspoint;
        EXPECT_FALSE(d->CheckBoxCmdL->isChecked() || d->CheckBoxCmdL->isEnabled());
        EXPECT_EQ(d->LabelCmdL->text(), "Comanda de Livrare a fost deja transmisa");
        EXPECT_TRUE(d->CheckBoxAvizExt->isChecked());
        EXPECT_FALSE(d->CheckBoxAviz->isChecked() || d->CheckBoxAviz->isEnabled());
        EXPECT_TRUE(d->CheckBoxAwbExt->isChecked());
        EXPECT_FALSE(d->CheckBoxAwb->isChecked());
        EXPECT_EQ(d->LabelAwb->text(), "");
        // The declaration is unticked, so only the two links go.
        d->CheckBoxDConf->setChecked(false);
        return int(ui::mrOk);
    });
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList());
    const QString id = "2025-04-15AVZ_CD5(L)";
    // Two link attachments named after the order's id with '_Aviz' and '_Awb', each with its
    // extension as written, and no order.
    EXPECT_EQ(sent(), (QStringList{"PostDocument AVIZ " + id + "_Aviz PDF link",
                                   "PostDocument AWB " + id + "_Awb pdf link"}));
    EXPECT_EQ(lastDocument().value("Link").toString(), "https://x.example/awb.pdf");
    // The status lists the two links and no order.
    EXPECT_EQ(status(), "AvizUrlExt transmis, AwbUrlExt transmis, ");
    EXPECT_EQ(stocExtern("D5"), 1);
}

TEST_F(DispatchTest, AwbLabelIsOfferedOnlyForFanCourier)
{
    // the only label operation is FAN Courier's: another courier's AWB is not offered as a PDF
    companySql("insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, tip_awb,"
               " loc_emitere_awb) values ('DPD-1', 'DPD', '2025-04-15', 'AVZ_C', 'D5', '2025-04-15', 'livrare',"
               " 'standard', 'Sediu')");
    // D5, with another courier's AWB just inserted. The AWB list is opened if the search left it
    // closed, and it must show that AWB.
    current(true, "D5");
    if (!dmQiv_cl->dsAwbAvzC->active())
        dmQiv_cl->dsAwbAvzC->open();
    ASSERT_EQ(dmQiv_cl->dsAwbAvzC->fieldByName("awb").asString(), "DPD-1");
    onChecklist(true, [](QDialog *) {
        // The AWB label box is unticked and disabled, with a label saying why.
        EXPECT_FALSE(wDialogAvizCrosspoint->CheckBoxAwb->isChecked() || wDialogAvizCrosspoint->CheckBoxAwb->isEnabled());
        EXPECT_EQ(wDialogAvizCrosspoint->LabelAwb->text(), "Eticheta AWB doar pentru Fan Courier");
        return int(ui::mrCancel);
    });
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza), QStringList());
    // The checklist was shown once and cancelled, so nothing else happened.
    EXPECT_EQ(seam.modals(), QStringList{"wDialogAvizCrosspoint"});
}

TEST_F(DispatchTest, DeclarationNeedsExactlyOneReport)
{
    // A second DeclConf report gives that type two rows, which the press must refuse.
    companySql("insert into raport_tipizate (tipizat, r_java_service) values ('DeclConf', 'rptDeclConf2')");
    w->FormShow();
    current(true, "D5");
    // With the AVIZ PDF unticked, the preset declaration stays ticked and reaches the report
    // lookup.
    onChecklist(true, [](QDialog *) {
        wDialogAvizCrosspoint->CheckBoxAviz->setChecked(false);
        return int(ui::mrOk);
    });
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsLivreaza),
              QStringList{"In tabela raport_tipizate exista 0 sau mai mult de o inregistrare la tipizatul \"DeclConf\""});
    // Refused before any request.
    EXPECT_EQ(sent(), QStringList());
}

// ---------------------------------------------------------------- cancel and mark

TEST_F(DispatchTest, CancelDeletesOnlyAfterYesAndOnlyCrosspointRecords)
{
    // A scanned line for D5, which cancelling must delete together with the sending record.
    companySql("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant) values "
               "('2025-04-15', 'AVZ_C', 'D5', '123', 1)");
    current(true, "D1");
    // D1 was never sent, and the invoice uses its own wording. D6's record names another firm,
    // whose sending cannot be cancelled, so its record stays.
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsAnuleazaLivrarea), QStringList{"Document netransmis catre WMS."});
    current(false, "F1");
    EXPECT_EQ(click(w->TreeViewItemMenuFactWmsAnuleazaLivrarea), QStringList{"Document netransmis catre WMS..."});
    current(true, "D6");
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsAnuleazaLivrarea), QStringList{"Nu se poate anula transmiterea la DSV."});
    EXPECT_EQ(stocExtern("D6"), 1);

    // No to the question keeps the record and says the deletion was called off.
    current(true, "D5");
    seam.answerConfirm(false);
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsAnuleazaLivrarea), QStringList());
    EXPECT_EQ(seam.confirmations(), QStringList{"Doriti sa anulati transmiterea?"});
    EXPECT_EQ(status(), "Stergerea transmiterii a fost anulata.");
    EXPECT_EQ(stocExtern("D5"), 1);

    // Yes deletes the record and the scanned lines and clears the master's order date. The cancel
    // makes no WMS request.
    seam.answerConfirm(true);
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsAnuleazaLivrarea), QStringList());
    EXPECT_EQ(status(), "Comanda de livrare a fost anulata in QIV.");
    EXPECT_EQ(stocExtern("D5"), 0);
    EXPECT_EQ(companyValue("select count(*) from doc_poz_marfa_tm where nr_doc = 'D5'"), "0");
    EXPECT_TRUE(dmQiv_cl->dsDocClientiAvzC->fieldByName("wms_data_comanda_livrare").isNull());
    EXPECT_TRUE(wms->resources().isEmpty());
}

// The sending record and its scanned lines are deleted together: when the second delete
// fails, the first is undone and the document still shows as sent.
TEST_F(DispatchTest, CancelLeavesBothRecordsWhenTheSecondDeleteFails)
{
    companySql("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant) values "
               "('2025-04-15', 'AVZ_C', 'D5', '123', 1)");
    // A trigger that raises on deleting scanned lines makes the second delete fail. The function
    // is created with 'or replace' and left in place; only the trigger is dropped after the press.
    companySql(R"sql(
        create or replace function t_refuse_tm_delete() returns trigger language plpgsql as $$
        begin
            raise exception 'Liniile scanate sunt blocate';
        end $$;
        create trigger t_refuse_tm_delete before delete on doc_poz_marfa_tm
            for each row execute function t_refuse_tm_delete();
    )sql");
    current(true, "D5");
    seam.answerConfirm(true);
    const QStringList shown = click(w->TreeViewItemMenuAvizWmsAnuleazaLivrarea);
    // Dropped before any ASSERT, so a failing check cannot leave deletes blocked.
    companySql("drop trigger t_refuse_tm_delete on doc_poz_marfa_tm");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains("Liniile scanate sunt blocate")) << shown.first().toStdString();
    EXPECT_NE(status(), "Comanda de livrare a fost anulata in QIV.");
    // The sending record's delete was rolled back along with the failed one.
    EXPECT_EQ(stocExtern("D5"), 1) << "the first delete was undone";
    EXPECT_EQ(companyValue("select count(*) from doc_poz_marfa_tm where nr_doc = 'D5'"), "1");

    // the cause removed, the same action goes through
    seam.answerConfirm(true);
    // With the trigger gone, the same press deletes both.
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsAnuleazaLivrarea), QStringList());
    EXPECT_EQ(status(), "Comanda de livrare a fost anulata in QIV.");
    EXPECT_EQ(stocExtern("D5"), 0);
    EXPECT_EQ(companyValue("select count(*) from doc_poz_marfa_tm where nr_doc = 'D5'"), "0");
}

TEST_F(DispatchTest, MarkPartiallyScannedChangesOnlySentDocuments)
{
    // D1 is not sent, so the mark does nothing, and the status set to 'old' is cleared.
    current(true, "D1");
    w->LabelStatus->setText("old");
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsRScanatPartial), QStringList());
    EXPECT_EQ(status(), "");
    EXPECT_EQ(stocExtern("D1"), 0);

    // D5 is sent, so its WMS order state is set and the status names the note.
    current(true, "D5");
    EXPECT_EQ(click(w->TreeViewItemMenuAvizWmsRScanatPartial), QStringList());
    EXPECT_EQ(companyValue("select stare_cmd_wms from doc_stoc_extern where nr_doc = 'D5'"), "(r)scanat partial");
    EXPECT_EQ(status(), "La documentul nr. D5, i s-a modificat starea_cmd_wms in (r)scanat partial.");
}

// ---------------------------------------------------------------- URL panel and DocumenteWMS

TEST_F(DispatchTest, OpenButtonDownloadsTheAddressAndOpensTheFile)
{
    // A local HTTP server that answers every request with a small PDF body.
    nettest::FakeHttpServer http([](const nettest::FakeRequest &) {
        return nettest::httpResponse(200, "OK", "application/pdf", "%PDF-1.4 aviz");
    });
    w->EditAvzUrlAviz->setText(QStringLiteral("http://127.0.0.1:%1/docs/aviz-9.pdf").arg(http.port()));
    seam.clear();
    // The edit's button downloads the address and opens the saved file. The opened path is read
    // back to prove the body arrived.
    w->EditButtonAvzUrlAviz->click();
    EXPECT_EQ(seam.messages(), QStringList());
    ASSERT_EQ(seam.opened().size(), 1);
    EXPECT_EQ(wqivtest::readFile(seam.opened()[0]), QByteArray("%PDF-1.4 aviz")) << seam.opened()[0].toStdString();

    // an address that cannot be fetched: its error, nothing opened
    w->EditFactUrlDConf->setText(QStringLiteral("http://127.0.0.1:1/x.pdf"));
    seam.clear();
    w->EditButtonFactUrlDConf->click();
    // Port 1 on loopback gives a fetch error: one message, and nothing opened.
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.opened().isEmpty());
}

TEST_F(DispatchTest, ClearButtonEmptiesItsEditAndDocumenteWmsListsSentDocuments)
{
    // The clear button beside the certificate edit empties it.
    w->EditFactUrlCertECO->setText("https://x.example/c.pdf");
    w->ClearEditButtonFactUrlCertECO->click();
    EXPECT_EQ(w->EditFactUrlCertECO->text(), "");

    // The WMS documents list is closed before any search.
    EXPECT_FALSE(dmQiv_cl->dsDocStocExtern->active());
    seam.clear();
    // Filtering before the list is open asks the user to search first.
    w->ButtonDocWmsFilter->click();
    EXPECT_EQ(seam.messages(), QStringList{"Apasati butonul \"Cauta\""});
    w->TabItem11Click(); // a closed list stays closed
    EXPECT_FALSE(dmQiv_cl->dsDocStocExtern->active());
    // Button18 opens the list, which includes D6's record from SetUp.
    w->Button18->click();
    ASSERT_TRUE(dmQiv_cl->dsDocStocExtern->active());
    EXPECT_TRUE(dmQiv_cl->dsDocStocExtern->locate("nr_doc", "D6"));
    // Once D6's record is deleted, switching to the tab re-reads the open list, and D6 is gone.
    companySql("delete from doc_stoc_extern where nr_doc = 'D6'");
    w->TabItem11Click();
    EXPECT_FALSE(dmQiv_cl->dsDocStocExtern->locate("nr_doc", "D6"));
}

} // namespace
