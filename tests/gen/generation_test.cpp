/*
 * Drives the dialog that generates documents from a client order, against a real database, with
 * modal dialogs answered by scripts. SetUp writes a fresh two-line order G-CMD1 for each test and
 * moves the order browser onto it, because the dialog reads its current order from that browser.
 * generate() runs one pass of the dialog: a script set on ui::ScriptedDialogs picks a choice,
 * presses the generate button and records whether the dialog closed. made() then reads back what
 * the server created from the order through doc_creare. The form is one shared instance, so tests
 * that change its radio buttons or boxes set them back before they end.
 */
#include "platform/ui/DateEdit.h"

#include "GenTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace gentest;

namespace {

// Fixture for every test below: the order is rewritten and the form pointed at it before each
// test, and the module's datasets are closed after it.
class GenerationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Closes the module's datasets so that none of them keeps rows from the previous test.
        wqivtest::closeQueries(dmQiv_cl);
        // Every row the tests make has the G- prefix in its number or its partner, so this removes
        // what earlier runs generated, including the doc_creare links, before the order is written
        // again.
        sql(QStringLiteral("delete from doc_creare where nr_doc_sursa like 'G-%' or nr_doc like 'G-%';"
                           "delete from doc where nr_doc like 'G-%' or partener like 'G-%'"));
        // an order of two lines in lei; G-A1 costs more than its policy price, G-A2 has none
        doc(QStringLiteral("Cmd_C"), QStringLiteral("G-CMD1"), QStringLiteral("G-Client"));
        // The arguments after the number are scv, article, quantity and price: G-A1 is 3 at 12,
        // above the price of 10 that the price tests later reach; G-A2 is 5 at 4.
        line(QStringLiteral("Cmd_C"), QStringLiteral("G-CMD1"), 1, QStringLiteral("G-A1"), 3, 12);
        line(QStringLiteral("Cmd_C"), QStringLiteral("G-CMD1"), 2, QStringLiteral("G-A2"), 5, 4);
        // The shared form instance; its p-fields name the order it works on and must match the row
        // the browser is moved to below.
        w = wGenereazaDocDinDocClient;
        w->pDataDoc = docDate();
        w->pTipDoc = QStringLiteral("Cmd_C");
        w->pNrDoc = QStringLiteral("G-CMD1");
        // the browser stands on the order
        dmQiv_cl->dsDocClientiCmdC->setParam(QStringLiteral("pDataDoc"), docDate());
        dmQiv_cl->dsDocClientiCmdC->open();
        // An ASSERT in SetUp stops the test when the order cannot be found, since every check
        // reads the order through the browser's current row.
        ASSERT_TRUE(dmQiv_cl->dsDocClientiCmdC->locate(QStringLiteral("nr_doc"), QStringLiteral("G-CMD1")));
    }
    void TearDown() override { wqivtest::closeQueries(dmQiv_cl); }

    // Shows the dialog; the script picks the choice and presses "Genereaza Document".
    int generate(ui::ScriptedDialogs &s, const std::function<void()> &choose)
    {
        // Stays -1 if the script never ran, that is, if the dialog was not shown modally.
        int result = -1;
        // choose is copied into the script; result and this are used by reference, which works
        // because ShowModal returns only after the script has run.
        s.onModal(QStringLiteral("wGenereazaDocDinDocClient"), [&, choose](QDialog *d) {
            choose();
            w->ButtonGenereaza->click();
            // A refused generation leaves the dialog visible and is reported as 0; a successful
            // one closes it, and the dialog's own result (ui::mrOk in these tests) is kept.
            result = d->isVisible() ? 0 : d->result();
            // Lets ShowModal finish with the result the dialog itself set.
            return ui::ScriptedDialogs::UseDialogResult;
        });
        w->ShowModal();
        return result;
    }
    // Lists what was generated from G-CMD1 of one document type, as number:currency:kind entries
    // joined by spaces in number order, with '-' for a missing kind. With no such document the
    // aggregate is SQL null, and the tests compare that with an empty QString.
    static QString made(const QString &kind)
    {
        return value(QStringLiteral("select string_agg(d.nr_doc || ':' || d.moneda || ':' || coalesce(d.tip_doc_fel, '-'), ' ' "
                                    "order by d.nr_doc) from doc_creare c join doc d on d.data_doc = c.data_doc and "
                                    "d.tip_doc = c.tip_doc and d.nr_doc = c.nr_doc where c.nr_doc_sursa = 'G-CMD1' "
                                    "and d.tip_doc = '%1'")
                         .arg(kind));
    }

    // Set in SetUp to the shared form instance; the fixture does not own it.
    TwGenereazaDocDinDocClient *w = nullptr;
};

TEST_F(GenerationTest, ShowPreparesDateCurrencyAndPriceWarning)
{
    ui::ScriptedDialogs s;
    // The flag and the date start at other values so that the test can see FormShow reset them.
    w->pDocGenerat = true;
    w->DateEdit1->setDate(QDate(2000, 1, 1));
    w->FormShow();
    EXPECT_FALSE(w->pDocGenerat);
    EXPECT_EQ(w->DateEdit1->date(), QDate::currentDate());
    EXPECT_EQ(w->ComboBoxMoneda->currentText(), QStringLiteral("Lei"));
    EXPECT_GE(w->ComboBoxMoneda->findText(QStringLiteral("EUR")), 0);
    // The currency list is copied into the combo and its dataset is closed again afterwards.
    EXPECT_FALSE(dmCon->dsMoneda->active());
    EXPECT_FALSE(w->GroupBoxVerifPret->isHidden());
    EXPECT_EQ(w->LabelVerifPret->text(), QStringLiteral("Exista articole cu pret diferit de politica de pret."));
    // the defaults: the first choice with every box ticked
    EXPECT_TRUE(w->RadioButtonAvz->isChecked());
    for (QCheckBox *c : {w->CheckBoxAvzLimStoc, w->CheckBoxAvzScadeStoc, w->CheckBoxFactLimStoc,
                         w->CheckBoxFactScadeStoc, w->CheckBoxAvzPlLimStoc, w->CheckBoxAvzPlScadeStoc})
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();

    // the policy price met, and a line without any policy price: no warning
    sql(QStringLiteral("update doc_poz set pret = 10 where nr_doc = 'G-CMD1' and scv = 1"));
    w->FormShow();
    EXPECT_TRUE(w->GroupBoxVerifPret->isHidden());

    // an order whose currency is not in the list selects nothing
    sql(QStringLiteral("insert into moneda (moneda, denumire, discontinued) values ('GXX', 'retrasa', true) "
                       "on conflict do nothing; update doc set moneda = 'GXX' where nr_doc = 'G-CMD1'"));
    // The browser keeps the row it read, so it is refreshed and located again before FormShow
    // reads the new currency.
    dmQiv_cl->dsDocClientiCmdC->refresh();
    ASSERT_TRUE(dmQiv_cl->dsDocClientiCmdC->locate(QStringLiteral("nr_doc"), QStringLiteral("G-CMD1")));
    w->FormShow();
    // GXX is stored as discontinued and the test expects the combo not to offer it, so no entry is
    // selected.
    EXPECT_EQ(w->ComboBoxMoneda->currentIndex(), -1);
    // None of the three shows raised a message box, not even the one with the missing currency.
    EXPECT_TRUE(s.messages().isEmpty()) << s.messages().join(u'|').toStdString();
}

TEST_F(GenerationTest, DefaultChoicePassesBothBoxesAndAFailureKeepsTheDialogOpen)
{
    ui::ScriptedDialogs s;
    // no stock at all: within the available stock there is nothing to deliver
    int result = generate(s, [] {});
    EXPECT_EQ(result, 0); // still open
    ASSERT_EQ(s.errors().size(), 1);
    EXPECT_TRUE(s.errors()[0].contains(QStringLiteral("in limita stocului disponibil"))) << s.errors()[0].toStdString();
    EXPECT_FALSE(w->pDocGenerat);
    // Nothing is linked to the order as AVZ_C, so the refusal wrote no note.
    EXPECT_EQ(made(QStringLiteral("AVZ_C")), QString());

    // without the stock limit and the stock operation the note is made, numbered by the server
    s.clear();
    // EUR is picked so that the test can check the note takes the selected currency and not the
    // order's Lei.
    result = generate(s, [this] {
        w->CheckBoxAvzLimStoc->setChecked(false);
        w->CheckBoxAvzScadeStoc->setChecked(false);
        w->ComboBoxMoneda->setCurrentText(QStringLiteral("EUR"));
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join(u'|').toStdString();
    EXPECT_TRUE(w->pDocGenerat);
    const QString note = made(QStringLiteral("AVZ_C"));
    EXPECT_TRUE(note.endsWith(QStringLiteral(":EUR:Urmeaza factura"))) << note.toStdString();
    // A leading colon would mean an empty document number, so this checks that the server numbered
    // the note.
    EXPECT_FALSE(note.startsWith(u':'));
    // Both order lines are copied with their full quantities, 3 and 5, since no stock limit
    // applied.
    EXPECT_EQ(value(QStringLiteral("select string_agg(articol || '=' || cant::float8, ' ' order by scv) from doc_poz p "
                                   "join doc_creare c on c.data_doc = p.data_doc and c.tip_doc = p.tip_doc and "
                                   "c.nr_doc = p.nr_doc where c.nr_doc_sursa = 'G-CMD1' and p.tip_doc = 'AVZ_C'")),
              QStringLiteral("G-A1=3 G-A2=5"));
    // The form outlives the test, so the boxes go back to their ticked defaults for the tests that
    // follow.
    w->CheckBoxAvzLimStoc->setChecked(true);
    w->CheckBoxAvzScadeStoc->setChecked(true);
}

TEST_F(GenerationTest, InvoiceFromTheOrdersNotesAndTheCurrencyGuard)
{
    ui::ScriptedDialogs s;
    // no currency selected: the choices that pass one refuse before calling the server
    int result = generate(s, [this] {
        // The cumulated invoice is one of the choices that pass a currency; with none selected the
        // form refuses with its own message, and the dialog stays open.
        w->RadioButtonFactCumulat->setChecked(true);
        w->ComboBoxMoneda->setCurrentIndex(-1);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s.errors(), QStringList{TwGenereazaDocDinDocClient::refuzMoneda()});
    EXPECT_FALSE(w->pDocGenerat);

    // an order without delivery notes: the server's message, nothing generated
    s.clear();
    // The uncumulated invoice reaches the server, which reports that the order has no uninvoiced
    // notes.
    result = generate(s, [this] { w->RadioButtonFactNecumulat->setChecked(true); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s.errors(), QStringList{QStringLiteral("Comanda G-CMD1 nu are avize nefacturate.")});

    // a note of the order (via doc_creare), then the invoice of its uninvoiced notes
    doc(QStringLiteral("AVZ_C"), QStringLiteral("G-AVZ1"), QStringLiteral("G-Client"), QStringLiteral("tip_doc_fel"),
        QStringLiteral("'Urmeaza factura'"));
    // The note's single line takes 2 of G-A1 at 12; the doc_creare row below ties the note to the
    // order, and that link is how the invoice finds it.
    line(QStringLiteral("AVZ_C"), QStringLiteral("G-AVZ1"), 1, QStringLiteral("G-A1"), 2, 12);
    sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc) "
                       "values (current_date - 3, 'Cmd_C', 'G-CMD1', current_date - 3, 'AVZ_C', 'G-AVZ1')"));
    s.clear();
    // Exactly one invoice must result, of type FactCI, dated today, in Lei and linked to G-AVZ1
    // through doc_creare.
    result = generate(s, [this] { w->RadioButtonFactCumulat->setChecked(true); });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join(u'|').toStdString();
    EXPECT_TRUE(w->pDocGenerat);
    EXPECT_EQ(value(QStringLiteral("select count(*) from doc_creare c join doc f on f.data_doc = c.data_doc and "
                                   "f.tip_doc = c.tip_doc and f.nr_doc = c.nr_doc where c.nr_doc_sursa = 'G-AVZ1' "
                                   "and f.tip_doc = 'FactCI' and f.data_doc = current_date and f.moneda = 'Lei'")),
              QStringLiteral("1"));
    // Puts the default choice back on the shared form.
    w->RadioButtonAvz->setChecked(true);
}

TEST_F(GenerationTest, PerDeliveryPointNeedsNoCurrencyAndPassesItsOwnBoxes)
{
    ui::ScriptedDialogs s;
    // its own boxes ticked (and the note boxes cleared): within the stock nothing is left
    int result = generate(s, [this] {
        // The per-delivery-point choice is made with no currency and with the note boxes cleared
        // while its own boxes stay ticked, so the stock refusal shows that it passes its own
        // boxes.
        w->RadioButtonAvzPl->setChecked(true);
        w->ComboBoxMoneda->setCurrentIndex(-1);
        w->CheckBoxAvzLimStoc->setChecked(false);
        w->CheckBoxAvzScadeStoc->setChecked(false);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s.errors(), QStringList{QStringLiteral("Comanda G-CMD1 nu mai are cantitati de livrat.")});
    EXPECT_FALSE(w->pDocGenerat);

    s.clear();
    // The radio button set by the previous script still selects the per-delivery-point choice;
    // clearing only its own boxes now lets the note through.
    result = generate(s, [this] {
        w->ComboBoxMoneda->setCurrentIndex(-1);
        w->CheckBoxAvzPlLimStoc->setChecked(false);
        w->CheckBoxAvzPlScadeStoc->setChecked(false);
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join(u'|').toStdString();
    EXPECT_TRUE(w->pDocGenerat);
    // No currency was selected, so the note takes the order's Lei.
    EXPECT_TRUE(made(QStringLiteral("AVZ_C")).endsWith(QStringLiteral(":Lei:Urmeaza factura")))
        << made(QStringLiteral("AVZ_C")).toStdString();
    // Restores every box and the default choice on the shared form.
    for (QCheckBox *c : {w->CheckBoxAvzLimStoc, w->CheckBoxAvzScadeStoc, w->CheckBoxAvzPlLimStoc,
                         w->CheckBoxAvzPlScadeStoc})
        c->setChecked(true);
    w->RadioButtonAvz->setChecked(true);
}

TEST_F(GenerationTest, VerificaShowsThePriceCheckForTheOrder)
{
    ui::ScriptedDialogs s;
    // FormShow sets the price warning first, and the cancel case expects it to stay.
    w->FormShow();
    QString key;
    // The script records the key the price dialog received, as type, number and ISO date, and then
    // cancels.
    s.onModal(QStringLiteral("wDocVerificaPret"), [&](QDialog *) {
        key = wDocVerificaPret->pTipDoc + u' ' + wDocVerificaPret->pNrDoc + u' ' +
              wDocVerificaPret->pDataDoc.toString(Qt::ISODate);
        return int(ui::mrCancel);
    });
    w->ButtonVerifica->click();
    EXPECT_EQ(key, QStringLiteral("Cmd_C G-CMD1 ") + docDate().toString(Qt::ISODate));
    // After a cancel the warning text stays as it was.
    EXPECT_EQ(w->LabelVerifPret->text(), QStringLiteral("Exista articole cu pret diferit de politica de pret."));

    // The order-lines dataset is opened before the modify step of the price dialog runs in the
    // script below.
    dmQiv_cl->dsDocPozClientiCmdC->open();
    s.onModal(QStringLiteral("wDocVerificaPret"), [&](QDialog *) {
        // The modify handler is called directly, and the dialog then ends with ui::mrOk.
        wDocVerificaPret->ButtonModificaClick();
        return int(ui::mrOk);
    });
    w->ButtonVerifica->click();
    EXPECT_EQ(w->LabelVerifPret->text(), QStringLiteral("Preturile au fost modificate."));
    // G-A1's price moves from 12 down to 10.
    EXPECT_EQ(value(QStringLiteral("select pret::float8 from doc_poz where nr_doc = 'G-CMD1' and scv = 1")),
              QStringLiteral("10"));
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join(u'|').toStdString();
}

} // namespace
