/*
 * Tests the article, partner and lot-expiry screens against a seeded company database and a fake
 * warehouse service that runs on a loopback HTTP server. SetUp builds the application, the company
 * connection, the warehouse service module and three screens. It seeds the shared rows once,
 * starts a FakeWms that accepts the configured user, password and client code, and stores a config
 * row whose base URL points at it. Tests press the screens' buttons and then check three things:
 * what reached the fake service through sent(), what the screens wrote into their result boxes
 * through lines(), and which message boxes appeared through dialogs. Faults set with fail() make
 * the fake service refuse a resource or answer 503 for it until Fault::None clears them.
 */
#include "database/u_dmCon.h"
#include "forms/FormKit.h"
#include "screens/stock/u_wArticole.h"
#include "screens/stock/u_wParteneri.h"
#include "screens/stock/u_wVerifArticolLotDataExpirare.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/data/DataError.h"
#include "platform/ui/TestSeam.h"

#include "../wms/FakeWms.h"
#include "AppFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using wqivtest::companySql;
using wqivtest::companyValue;
using wmstest::Fault;
using wmstest::FakeWms;

namespace {

// The fake service is built with these same values and setConfig stores them, so the screens'
// requests are accepted.
const QString kUser = QStringLiteral("depozit");
const QString kPass = QStringLiteral("secret");
const QString kCod = QStringLiteral("CL-3PL");

// Splits a result box into its lines; an empty box gives an empty list instead of one empty line.
QStringList lines(QPlainTextEdit *m)
{
    const QString t = m->toPlainText();
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

void createRows()
{
    // firstUseOfDatabases decides through this counter whether the seed still has to be applied to
    // the current databases; the inserts have no conflict clause, so they must not run twice on
    // the same data.
    static int done = -1;
    if (!wqivtest::firstUseOfDatabases(done))
        return;
    // Every existing article is retired first, which leaves LST Alfa and LST Gama as the only
    // active articles, both tracked by lot; LST Beta is retired and not tracked. Warehouses drop
    // their service before the service table is emptied, and the two services then fill the
    // combo's two entries. The invoices give LST Client only client invoices, LST Furnizor only a
    // supplier one, LST Mixt both kinds and LST Nou none, and that decides how each partner is
    // sent.
    companySql(QStringLiteral(R"SQL(
        UPDATE articol SET discontinued = true;
        INSERT INTO articol (articol, um, da_nu_stocabil, discontinued, da_nu_urm_lot) VALUES
            ('LST Alfa', 'buc', true, false, true),
            ('LST Beta', 'buc', true, true, false),
            ('LST Gama', 'kg', true, false, true);
        UPDATE magazie SET wms_serviciu = NULL;
        DELETE FROM wms_serviciu;
        INSERT INTO wms_serviciu (wms_serviciu) VALUES ('Crosspoint'), ('Zeta WMS');
        INSERT INTO partener (partener, cod_fiscal, da_nu_persoana_juridica, adr_cod_iso_tara, adr_judet,
                              adr_localitate, adr_adresa)
        VALUES ('LST Client', 'RO1', true, 'RO', 'Ilfov', 'Otopeni', 'Str. A 1'),
               ('LST Furnizor', 'RO2', true, 'RO', 'Ilfov', 'Otopeni', 'Str. B 2'),
               ('LST Mixt', 'RO3', true, 'RO', 'Ilfov', 'Otopeni', 'Str. C 3'),
               ('LST Nou', 'RO4', true, 'RO', 'Ilfov', 'Otopeni', 'Str. D 4');
        INSERT INTO partener_punct_lucru (partener, partener_punct_lucru, adr_pl_judet, adr_pl_localitate, adr_pl_adresa)
        VALUES ('LST Client', 'PL Client 1', 'Prahova', 'Ploiesti', 'Bd. 1'),
               ('LST Client', 'PL Client 2', 'Prahova', 'Ploiesti', 'Bd. 2'),
               ('LST Furnizor', 'PL Furnizor', 'Prahova', 'Ploiesti', 'Bd. 3'),
               ('LST Mixt', 'PL Mixt', 'Prahova', 'Ploiesti', 'Bd. 4'),
               ('LST Nou', 'PL Nou', 'Prahova', 'Ploiesti', 'Bd. 5');
        INSERT INTO doc (data_doc, tip_doc, nr_doc, partener) VALUES
            ('2025-05-01', 'FactCI', 'L1', 'LST Client'),
            ('2025-05-01', 'FactCE', 'L2', 'LST Client'),
            ('2025-05-01', 'FactFI', 'L3', 'LST Furnizor'),
            ('2025-05-01', 'FactFE', 'L4', 'LST Mixt'),
            ('2025-05-01', 'FactCI', 'L5', 'LST Mixt');
    )SQL"));
}

void setConfig(const QString &baseUrl)
{
    // Only one configuration row exists at a time, so the old one is deleted before the new URL is
    // stored.
    companySql(QStringLiteral("delete from config_crosspoint"));
    companySql(QStringLiteral("insert into config_crosspoint (firma_wms, base_url, username_wms, pass_wms, cod_client_3pl) "
                              "values ('Crosspoint', '%1', '%2', '%3', '%4')")
                   .arg(baseUrl, kUser, kPass, kCod));
}

class ListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wqivtest::application("test_lists");
        wqivtest::makeCompanyDmCon(instances, QStringLiteral("ion"));
        instances.make(fmxProcWmsCrosspoint);
        instances.make(wArticole);
        instances.make(wParteneri);
        instances.make(wVerifArticolLotDataExpirare);
        createRows();
        // Each test gets a new fake service with no recorded requests and no faults; a trailing
        // slash is added to its base URL before it is stored.
        wms = std::make_unique<FakeWms>(kUser, kPass, kCod);
        setConfig(wms->baseUrl() + "/");
    }
    void TearDown() override
    {
        wms.reset();
        // Removes the forms made in SetUp so that the next test builds new ones.
        instances.destroyAll();
    }

    // The requests to resource, as JSON, in order.
    QList<QJsonObject> sent(const QString &resource) const
    {
        // resources() and json() share one index per request received, so the filter keeps the
        // requests in the order they arrived.
        QList<QJsonObject> out;
        const QStringList r = wms->resources();
        for (int i = 0; i < r.size(); ++i)
            if (r[i] == resource)
                out << wms->json(i);
        return out;
    }

    ui::ScriptedDialogs dialogs;
    wqivtest::Instances instances;
    std::unique_ptr<FakeWms> wms;
};

// --- articles

TEST_F(ListsTest, ArticlesGuardsBeforeAndAfterSearch)
{
    TwArticole *w = wArticole;
    // The WMS group stays disabled until a search fills its combo.
    EXPECT_FALSE(w->GroupBoxWMS->isEnabled());
    // Filtering before a search only shows a reminder message.
    w->ButtonFilter->click();
    w->ButtonCatreWMS->click(); // inside the disabled group: does nothing
    EXPECT_EQ(dialogs.messages(), (QStringList{"Apasati butonul \"Cauta\""}));

    w->ButtonCauta->click();
    EXPECT_TRUE(w->GroupBoxWMS->isEnabled());
    // The two seeded services fill the combo, and the first one is selected.
    ASSERT_EQ(w->ComboBoxWMS->count(), 2);
    EXPECT_EQ(w->ComboBoxWMS->currentText(), "Crosspoint");
    EXPECT_EQ(w->windowTitle(), "Articole");

    // The second service is not supported: both send buttons answer with a message, and nothing
    // reaches the fake service.
    w->ComboBoxWMS->setCurrentIndex(1);
    w->ButtonTrimiteTotLaWMS->click();
    w->ButtonCatreWMS->click();
    // mid(1) skips the reminder shown before the search.
    EXPECT_EQ(dialogs.messages().mid(1), (QStringList{"Functie indisponibila pentru Zeta WMS",
                                                      "Functie indisponibila pentru Zeta WMS"}));
    EXPECT_TRUE(wms->resources().isEmpty());

    // a second search keeps the user's choice of service
    w->ButtonCauta->click();
    EXPECT_EQ(w->ComboBoxWMS->count(), 2);
    EXPECT_EQ(w->ComboBoxWMS->currentText(), "Zeta WMS");
}

TEST_F(ListsTest, ArticleSelectedSuccessAndRefusalGoToTheirBoxes)
{
    TwArticole *w = wArticole;
    w->ButtonCauta->click();
    // Sending the selected article reports success in the OK box only.
    ASSERT_TRUE(w->dsArticole->locate("articol", "LST Alfa"));
    w->ButtonCatreWMS->click();
    EXPECT_EQ(lines(w->MemoMesajeOk), QStringList{"Produs LST Alfa salvat"});
    EXPECT_TRUE(lines(w->MemoMesajeErr).isEmpty());

    // Refuse makes the fake service reject PostProdus; the failure goes to the error box with an
    // err= prefix followed by the service's text.
    wms->fail("PostProdus", Fault::Refuse);
    w->ButtonCatreWMS->click();
    ASSERT_EQ(lines(w->MemoMesajeErr).size(), 1);
    EXPECT_TRUE(lines(w->MemoMesajeErr)[0].startsWith("err=")) << lines(w->MemoMesajeErr)[0].toStdString();
    EXPECT_TRUE(lines(w->MemoMesajeErr)[0].contains("Refuzat de WMS: PostProdus"));
    EXPECT_EQ(lines(w->MemoMesajeOk).size(), 1); // boxes only grow
    EXPECT_TRUE(dialogs.messages().isEmpty());   // WMS failures never come as a message box
}

TEST_F(ListsTest, ActiveArticlesSkipRetiredAndGoOnAfterAFailure)
{
    TwArticole *w = wArticole;
    w->ButtonCauta->click();
    wms->fail("PostProdus", Fault::Status503); // every product fails: the run still visits all
    w->ButtonTrimiteTotLaWMS->click();
    // There are two error lines, one for each active article, because LST Beta and all older
    // articles are retired.
    EXPECT_EQ(lines(w->MemoMesajeErr).size(), 2);
    for (const QString &l : lines(w->MemoMesajeErr))
        EXPECT_TRUE(l.startsWith("err=")) << l.toStdString();

    wms->fail("PostProdus", Fault::None);
    // Requests are counted before the second run so that only the posts of that run are compared.
    const int before = int(sent("PostProdus").size());
    w->ButtonTrimiteTotLaWMS->click();
    QStringList codes;
    const auto posted = sent("PostProdus");
    for (int i = before; i < posted.size(); ++i)
        codes << posted[i].value("CodProdus").toString();
    // Only the active articles are posted, in list order.
    EXPECT_EQ(codes, (QStringList{"LST Alfa", "LST Gama"}));
    EXPECT_EQ(lines(w->MemoMesajeOk), (QStringList{"Produs LST Alfa salvat", "Produs LST Gama salvat"}));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ListsTest, ArticleEditIsWrittenAndCloseRefusedWhileEditing)
{
    TwArticole *w = wArticole;
    w->ButtonCauta->click();
    ASSERT_TRUE(w->dsArticole->locate("articol", "LST Gama"));
    // Leaves the dataset in Edit with an unsaved change.
    w->dsArticole->edit();
    w->dsArticole->fieldByName("cod_la_producator").setValue(QStringLiteral("PRD-9"));
    w->show();
    // Closing is refused while the dataset is being edited; a message appears and the edit is
    // kept.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(dialogs.messages(), QStringList{"Apasati Commit sau RollBack."});
    EXPECT_EQ(w->dsArticole->state(), data::DatasetState::Edit);
    // Once posted, the change is in the table and the form may close.
    w->dsArticole->post();
    EXPECT_EQ(companyValue("select cod_la_producator from articol where articol = 'LST Gama'"), "PRD-9");
    EXPECT_TRUE(w->close());
}

// The five required columns are marked; an edit that empties one is refused before it reaches
// the database, and the stored article stays as it was.
TEST_F(ListsTest, ArticleRequiredFieldsRefuseAnEmptyValue)
{
    TwArticole *w = wArticole;
    w->ButtonCauta->click();
    data::Query *ds = w->dsArticole;
    QStringList required;
    // Collects the columns marked required, in field order.
    for (int i = 0; i < ds->fieldCount(); ++i)
        if (ds->field(i).required())
            required << ds->field(i).name();
    EXPECT_EQ(required, (QStringList{"articol", "da_nu_stocabil", "discontinued", "data_ins", "um"}));

    ASSERT_TRUE(ds->locate("articol", "LST Gama"));
    // Each column is emptied in turn: post must throw a DataError that names it, and cancel drops
    // the edit before the next column is tried.
    for (const char *col : {"um", "da_nu_stocabil"}) {
        SCOPED_TRACE(col);
        ds->edit();
        ds->fieldByName(col).setValue(QVariant());
        try {
            ds->post();
            ADD_FAILURE() << "posted without " << col;
        } catch (const data::DataError &e) {
            EXPECT_TRUE(e.message().contains(col)) << e.message().toStdString();
        }
        ds->cancel();
    }
    // Neither refused post changed the stored article.
    EXPECT_EQ(companyValue("select um || ':' || da_nu_stocabil from articol where articol = 'LST Gama'"), "kg:true");
}

// --- partners

TEST_F(ListsTest, PartnerSelectedAsSupplierSendsNoWorkPoints)
{
    TwParteneri *w = wParteneri;
    // The group starts disabled and RadioButton2 starts checked; choosing RadioButton1 sends the
    // partner as a supplier.
    EXPECT_FALSE(w->GroupBox1->isEnabled());
    EXPECT_TRUE(w->RadioButton2->isChecked());
    w->ButtonCauta->click();
    ASSERT_TRUE(w->dsPartener->locate("partener", "LST Client"));
    w->RadioButton1->setChecked(true);
    // As a supplier only the partner itself is posted, with EsteFurnizor true.
    w->Button1->click();
    const auto p = sent("PostPartener");
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].value("EsteFurnizor").toBool(), true);
    EXPECT_EQ(lines(w->MemoOK), QStringList{"P  - Partener LST Client salvat"});
}

TEST_F(ListsTest, PartnerSelectedAsClientSendsItsWorkPointsAndReportsEachFailure)
{
    TwParteneri *w = wParteneri;
    w->ButtonCauta->click();
    ASSERT_TRUE(w->dsPartener->locate("partener", "LST Client"));
    // With the default choice the partner is posted as a client, followed by each of its two work
    // points.
    w->Button1->click();
    EXPECT_EQ(lines(w->MemoOK), (QStringList{"P  - Partener LST Client salvat", "PL - Punct livrare PL Client 1 salvat",
                                             "PL - Punct livrare PL Client 2 salvat"}));
    const auto p = sent("PostPartener");
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].value("EsteFurnizor").toBool(), false);

    // the partner refused: no work point is sent
    wms->fail("PostPartener", Fault::Refuse);
    w->Button1->click();
    // Only the refused partner post was added, so its work points were skipped, and the single
    // error line carries the partner prefix.
    EXPECT_EQ(sent("PostPartener").size(), 4);
    ASSERT_EQ(lines(w->MemoErr).size(), 1);
    EXPECT_TRUE(lines(w->MemoErr)[0].startsWith("P  - ")) << lines(w->MemoErr)[0].toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ListsTest, SendAllPostsByInvoiceKind)
{
    TwParteneri *w = wParteneri;
    w->ButtonCauta->click();
    // The prefix filter limits the list to the four seeded partners.
    forms::setPrefixFilter(*w->dsPartener, "partener", "LST ");
    ASSERT_EQ(w->dsPartener->recordCount(), 4);
    // Each partner's kind follows its invoices. Supplier invoices give a supplier post without
    // work points. Client invoices, or no invoices at all, give a client post with its work
    // points. A partner with both kinds is posted both ways.
    w->Button2->click();

    QStringList got;
    for (const QJsonObject &o : sent("PostPartener"))
        got << o.value("CodPartener").toString() + "|" + o.value("CodPunctLivrare").toString() + "|"
                   + (o.value("EsteFurnizor").toBool() ? "F" : "C");
    EXPECT_EQ(got, (QStringList{
                       "LST Client||C", "LST Client|PL Client 1|C", "LST Client|PL Client 2|C",
                       "LST Furnizor||F", // supplier only: once, no work points
                       "LST Mixt||F", "LST Mixt||C", "LST Mixt|PL Mixt|C",
                       "LST Nou||C", "LST Nou|PL Nou|C", // no invoices: a client
                   }))
        << got.join("\n").toStdString();
    // One OK line per post, nine in all.
    EXPECT_EQ(lines(w->MemoOK).size(), 9);
    EXPECT_TRUE(lines(w->MemoErr).isEmpty());
    EXPECT_EQ(lines(w->MemoOK)[0], "P  - Partener LST Client salvat");
    EXPECT_EQ(lines(w->MemoOK)[1], "PL - Punct livrare PL Client 1 salvat");
}

TEST_F(ListsTest, SendAllGoesOnAfterFailures)
{
    TwParteneri *w = wParteneri;
    w->ButtonCauta->click();
    forms::setPrefixFilter(*w->dsPartener, "partener", "LST ");
    wms->fail("PostPartener", Fault::Status503);
    // Five partner posts fail: LST Client, LST Furnizor, LST Mixt twice and LST Nou.
    w->Button2->click();
    // every partner post fails: one "P  - " line per post, no work point tried
    EXPECT_EQ(lines(w->MemoErr).size(), 5);
    for (const QString &l : lines(w->MemoErr))
        EXPECT_TRUE(l.startsWith("P  - ")) << l.toStdString();
    EXPECT_TRUE(lines(w->MemoOK).isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// A send-all run lets the event loop work between sends: what the user does meanwhile (moving
// in the list, pressing the send buttons again) neither skips nor repeats an item, and the send
// buttons are back once the run is over.
TEST_F(ListsTest, SendAllRunsSendTheListTakenAtTheStartOnce)
{
    // One entry per screen: its two send buttons, its list, the resource it posts to, how to name
    // a posted item, and the items one run is expected to post.
    struct Screen
    {
        const char *name;
        QPushButton *sendAll, *sendOne;
        data::Query *list;
        const char *resource;
        std::function<QString(const QJsonObject &)> item;
        QStringList expected;
    };
    TwArticole *a = wArticole;
    TwParteneri *p = wParteneri;
    a->ButtonCauta->click();
    p->ButtonCauta->click();
    forms::setPrefixFilter(*p->dsPartener, "partener", "LST ");
    const Screen screens[] = {
        {"articles", a->ButtonTrimiteTotLaWMS, a->ButtonCatreWMS, a->dsArticole, "PostProdus",
         [](const QJsonObject &o) { return o.value("CodProdus").toString(); }, {"LST Alfa", "LST Gama"}},
        {"partners", p->Button2, p->Button1, p->dsPartener, "PostPartener",
         [](const QJsonObject &o) {
             return o.value("CodPartener").toString() + "|" + o.value("CodPunctLivrare").toString() + "|" +
                    (o.value("EsteFurnizor").toBool() ? "F" : "C");
         },
         {"LST Client||C", "LST Client|PL Client 1|C", "LST Client|PL Client 2|C", "LST Furnizor||F", "LST Mixt||F",
          "LST Mixt||C", "LST Mixt|PL Mixt|C", "LST Nou||C", "LST Nou|PL Nou|C"}},
    };
    for (const Screen &sc : screens) {
        SCOPED_TRACE(sc.name);
        // Posts made before this run are left out of the comparison.
        const int before = int(sent(sc.resource).size());
        int clicks = 0;
        bool enabledDuringRun = true;
        // the user's clicks, handled while the run lets the event loop work after its first item
        QTimer::singleShot(0, [&] {
            ++clicks;
            enabledDuringRun = sc.sendAll->isEnabled() || sc.sendOne->isEnabled();
            sc.list->last();
            sc.sendAll->click();
            sc.sendOne->click();
        });
        sc.sendAll->click();
        // A single firing proves the run let events through. The buttons were disabled at that
        // moment, so the clicks did nothing, and the buttons are enabled again after the run.
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(enabledDuringRun);
        EXPECT_TRUE(sc.sendAll->isEnabled());
        EXPECT_TRUE(sc.sendOne->isEnabled());
        QStringList got;
        const auto posted = sent(sc.resource);
        for (int i = before; i < posted.size(); ++i)
            got << sc.item(posted[i]);
        // The posts must match one full run over the list as it stood when the run began.
        EXPECT_EQ(got, sc.expected) << got.join("\n").toStdString();
    }
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join("\n").toStdString();
}

TEST_F(ListsTest, PartnerFiltersAndUnknownService)
{
    TwParteneri *w = wParteneri;
    // Both filters remind the user to search first.
    w->ButtonFilter->click();
    w->ButtonFilterPl->click();
    EXPECT_EQ(dialogs.messages(), (QStringList{"Apasati butonul \"Cauta\"", "Apasati butonul \"Cauta\""}));
    w->ButtonCauta->click();
    w->ComboBoxWMS->setCurrentIndex(1);
    // The unsupported second service refuses a single send.
    w->Button1->click();
    EXPECT_EQ(dialogs.messages().last(), "Functie indisponibila pentru Zeta WMS");

    // nothing left to send once the filter hides every partner
    w->ComboBoxWMS->setCurrentIndex(0);
    // No partner has this prefix, so the list is empty and both sends stop with a reminder; mid(3)
    // skips the three earlier messages.
    forms::setPrefixFilter(*w->dsPartener, "partener", "Nimeni asa");
    w->Button2->click();
    w->Button1->click();
    EXPECT_EQ(dialogs.messages().mid(3), (QStringList{"Apasati butonul \"Cauta\".", "Apasati butonul \"Cauta\"."}));
    // No request reached the fake service during the whole test.
    EXPECT_TRUE(wms->resources().isEmpty());
}

TEST_F(ListsTest, EmptyServiceTableKeepsTheGroupDisabled)
{
    // The service rows are copied aside and the table is emptied before both searches; they are
    // put back before the checks so that later tests still find them.
    companySql("create table lst_ws as select * from wms_serviciu; delete from wms_serviciu");
    wArticole->ButtonCauta->click();
    wParteneri->ButtonCauta->click();
    companySql("insert into wms_serviciu select * from lst_ws; drop table lst_ws");
    // With no service the groups stay disabled, the combo is empty and no message appears.
    EXPECT_FALSE(wArticole->GroupBoxWMS->isEnabled());
    EXPECT_FALSE(wParteneri->GroupBox1->isEnabled());
    EXPECT_EQ(wArticole->ComboBoxWMS->count(), 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// --- lots with several expiry dates

TEST_F(ListsTest, LotsWithSeveralExpiryDates)
{
    // Three receipts with lots, of which only LOT1 and LOT2 are put in stock. Alfa's lot A1 has
    // two dates in stock, Gama's G1 has one, and Beta's B1 has two but Beta does not follow lots.
    companySql(QStringLiteral(R"SQL(
        INSERT INTO doc (data_doc, tip_doc, nr_doc) VALUES
            ('2025-06-01', 'NIR', 'LOT1'), ('2025-06-02', 'NIR', 'LOT2'), ('2025-06-03', 'NIR', 'LOT3');
        INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, lot, data_expirare) VALUES
            ('2025-06-01', 'NIR', 'LOT1', 1, 'LST Alfa', 5, 'A1', '2026-01-01'),
            ('2025-06-02', 'NIR', 'LOT2', 1, 'LST Alfa', 5, 'A1', '2026-02-01'),
            ('2025-06-01', 'NIR', 'LOT1', 2, 'LST Gama', 5, 'G1', '2026-01-01'),
            ('2025-06-02', 'NIR', 'LOT2', 2, 'LST Gama', 5, 'G1', '2026-01-01'),
            ('2025-06-01', 'NIR', 'LOT1', 3, 'LST Beta', 5, 'B1', '2026-01-01'),
            ('2025-06-02', 'NIR', 'LOT2', 3, 'LST Beta', 5, 'B1', '2026-03-01'),
            ('2025-06-03', 'NIR', 'LOT3', 1, 'LST Alfa', 5, 'A1', '2026-03-01');
        -- LOT3 stays unoperated: nothing of it is in stock
        UPDATE doc SET data_stoc = now() WHERE tip_doc = 'NIR' AND nr_doc IN ('LOT1', 'LOT2');
    )SQL"));
    TwVerifArticolLotDataExpirare *w = wVerifArticolLotDataExpirare;
    // Filtering before a search only shows the reminder.
    w->ButtonFilter->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Apasati butonul \"Cauta\""});
    // Only the two in-stock lines of Alfa's lot A1 are listed; the third date, on LOT3, does not
    // count because LOT3 is not in stock.
    w->Button1->click();
    // Gama's lot has one date, Beta is not tracked by lot
    EXPECT_EQ(wqivtest::shown(w->dsArtLotDataExp, "nr_doc"), (QStringList{"LOT1", "LOT2"}));
    EXPECT_EQ(wqivtest::shown(w->dsArtLotDataExp, "articol"), (QStringList{"LST Alfa", "LST Alfa"}));

    // the correction is written to the receipt line; with one date left in stock the lot leaves the list
    w->dsArtLotDataExp->first();
    w->dsArtLotDataExp->edit();
    w->dsArtLotDataExp->fieldByName("data_expirare").setValue(QDate(2026, 2, 1));
    w->dsArtLotDataExp->post();
    // The posted date is written to the receipt line itself.
    EXPECT_EQ(companyValue("select data_expirare from doc_poz where nr_doc = 'LOT1' and scv = 1"), "2026-02-01");
    w->Button1->click();
    // A new search finds A1 with a single date in stock, so the list is empty.
    EXPECT_TRUE(w->dsArtLotDataExp->isEmpty());
}

} // namespace
