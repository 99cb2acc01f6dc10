// The warehouse-order editors and dialogs on the real company database: the header editor's
// lookups writing the shared row, its clear buttons and close guard, the line editor, the
// generation dialog's currency rules and the transfer-differences view.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "database/u_dmQiv_stoc.h"
#include "screens/app/u_mMonedaCauta.h"
#include "screens/app/u_mParteneriCauta.h"
#include "screens/app/u_wMagazieCauta.h"
#include "screens/stock/u_wDifTransferMarfa.h"
#include "screens/stock/u_wDocCmdWmsR.h"
#include "screens/stock/u_wDocPozCmdWmsR.h"
#include "screens/stock/u_wGenDocDinDoc_CmdWmsR.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

#include <memory>

namespace {

// Tests for the warehouse-order forms, run against a shared company database. A global environment
// inserts reference partners, warehouses and articles once, then creates the shared forms and data
// modules in a fixed order. Each test begins by deleting documents whose number starts with W-,
// and after it any pending dataset edit is cancelled and the stock queries are closed. Helper
// methods insert documents, position the shared stock query on one of them, and script the modal
// pickers through ScriptedDialogs so lookups run without a user. The tests then check the
// in-memory row through field() and isNull(), and the table itself through stored().
void sql(const QString &text) { wqivtest::companySql(text); }
// Returns one text value from a company query; stored() and the quantity check after posting read
// the table through it.
QString value(const QString &text) { return wqivtest::companyValue(text); }

// The exact text the close guard must show when an editor is closed with an unsaved row; it is
// compared against the whole message list, so it must appear once and alone.
const QString kComitSauCancel = QStringLiteral("Apasati tasta comit sau cancel!");

// Passes the database name and user to the shared environment base; createReference and
// createInstances override that base to insert data and build the forms.
class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_cmdwms", QStringLiteral("w-user")) {}

protected:
    void createReference() override
    {
        // W-Fara Moneda has no default currency, which lets the partner lookup's fallback to Lei
        // be checked. W-Cu Euro has EUR and the only seeded work point. XAU is the default that
        // the generation dialog test treats as an inactive currency. The long article name is
        // there for the tooltip and full-name checks.
        sql(R"sql(
            insert into partener (partener, moneda_default) values
                ('W-Fara Moneda', null), ('W-Cu Euro', 'EUR'), ('W-Client', 'Lei'), ('W-Moneda Rara', 'XAU');
            insert into partener_punct_lucru (partener, partener_punct_lucru) values ('W-Cu Euro', 'W-PL Depozit');
            insert into magazie (magazie, den_magazie) values ('WM1', 'W depozit'), ('WM2', 'W magazin');
            insert into articol (articol, da_nu_stocabil, cod_art, cod_bare, um, proc_tva) values
                ('W-Articol cu o denumire foarte lunga, mai lunga decat campul', true, 'WA1', 'B-W1', 'buc', 19),
                ('W-Art 2', true, 'WA2', null, 'kg', 9);
        )sql");
    }
    // the start-up order of these classes
    void createInstances() override
    {
        instances.make(dmQiv_cl);
        instances.make(mParteneriCauta);
        instances.make(wMagazieCauta);
        instances.make(dmQiv_stoc);
        instances.make(wDocCmdWmsR);
        instances.make(wDocPozCmdWmsR);
        instances.make(wGenDocDinDoc_CmdWmsR);
        instances.make(wDifTransferMarfa);
        instances.make(mMonedaCauta);
    }
};

// Registered during static initialisation so gtest runs the environment before any test; gtest
// takes ownership of the object, and g_env exists only so the call can sit at namespace scope.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Must match the seeded article name exactly, because lines insert it as a foreign value and the
// editor is expected to show it whole.
const QString kArtLung = QStringLiteral("W-Articol cu o denumire foarte lunga, mai lunga decat campul");

class CmdWmsTest : public ::testing::Test
{
protected:
    // Links and lines are deleted before the headers, so no dependent row is left pointing at a
    // removed document.
    void SetUp() override
    {
        // Links are matched on both ends, because a test document can be either the source or the
        // target of a generation link.
        sql(QStringLiteral("delete from doc_creare where nr_doc like 'W-%' or nr_doc_sursa like 'W-%'"));
        sql(QStringLiteral("delete from doc_poz where nr_doc like 'W-%'"));
        sql(QStringLiteral("delete from doc where nr_doc like 'W-%'"));
    }
    void TearDown() override
    {
        // Lines are cancelled before the header, so the next test does not start with either
        // shared dataset still in Edit.
        for (data::Dataset *ds : {static_cast<data::Dataset *>(dmQiv_stoc->dsDocPozStoc),
                                  static_cast<data::Dataset *>(dmQiv_stoc->dsDocStoc)})
            if (ds->isEditing())
                ds->cancel();
        wDocCmdWmsR->hide();
        wDocPozCmdWmsR->hide();
        // Closing the queries makes current() reopen dsDocStoc in the next test, so documents
        // inserted by that test are read.
        wqivtest::closeQueries(dmQiv_stoc);
    }

    // A document two days back; extra "col, col" with values "v, v".
    static void doc(const QString &kind, const QString &nr, const QString &cols = {}, const QString &vals = {})
    {
        // Empty cols and vals add nothing; cols "a" with vals "1" append ",a" and ",1" to the two
        // lists. The fixed values W-Client, WM1, WM2, USD and rate 4.5 are what the header tests
        // expect to see.
        sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa,"
                           " magazie_dest, partener_punct_lucru, moneda, curs%1) values (current_date - 2, '%2', '%3',"
                           " 'x', 'x', 'W-Client', 'WM1', 'WM2', 'W-PL vechi', 'USD', 4.5%4)")
                .arg(cols.isEmpty() ? QString() : u',' + cols, kind, nr, vals.isEmpty() ? QString() : u',' + vals));
    }
    // The stock list opened and the document current, as the browser leaves it.
    static void current(const QString &kind, const QString &nr)
    {
        // The query opens only when it is closed, with a date 30 days back, so a document from
        // doc(), dated two days back, falls inside the range.
        data::Query *ds = dmQiv_stoc->dsDocStoc;
        if (!ds->active()) {
            ds->setParam(QStringLiteral("pDataDoc"), QDate::currentDate().addDays(-30));
            ds->open();
        }
        // A failed ASSERT in this void helper returns only from the helper, so callers go on to
        // fail on their own checks.
        ASSERT_TRUE(ds->locate(QStringList{QStringLiteral("tip_doc"), QStringLiteral("nr_doc")}, QVariantList{kind, nr}))
            << nr.toStdString();
    }
    // field() and isNull() read the in-memory row, while stored() reads the table, so a test can
    // tell an unposted change from a posted one.
    static QString field(data::Dataset *ds, const char *name) { return ds->fieldByName(QLatin1String(name)).asString(); }
    static bool isNull(data::Dataset *ds, const char *name) { return ds->fieldByName(QLatin1String(name)).isNull(); }
    // Uses coalesce so a NULL column reads as "<null>" rather than as empty text, and ::text so
    // every column type compares as a string.
    static QString stored(const QString &nr, const char *col)
    {
        return value(QStringLiteral("select coalesce(%1::text, '<null>') from doc where nr_doc = '%2'")
                         .arg(QLatin1String(col), nr));
    }

    // The picker is answered only when it opens modally: Button1 is clicked, the partner and, when
    // given, the work point are located, then Button2 is clicked. UseDialogResult lets the
    // dialog's own result decide the outcome.
    static void answerPartner(ui::ScriptedDialogs &seam, const QString &partner, const QString &workPoint = {})
    {
        seam.onModal(QStringLiteral("mParteneriCauta"), [partner, workPoint](QDialog *) {
            mParteneriCauta->Button1->click();
            EXPECT_TRUE(mParteneriCauta->dsParteneri->locate(QStringLiteral("partener"), partner));
            if (!workPoint.isEmpty()) {
                EXPECT_TRUE(mParteneriCauta->dsPartenerPL->locate(QStringLiteral("partener_punct_lucru"), workPoint));
            }
            mParteneriCauta->Button2->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
    }
    // The warehouse row is located before Button1 is clicked, so the form reads the located row
    // when it is accepted.
    static void answerMagazie(ui::ScriptedDialogs &seam, const QString &magazie)
    {
        seam.onModal(QStringLiteral("wMagazieCauta"), [magazie](QDialog *) {
            EXPECT_TRUE(dmQiv_cl->dsMagazie->locate(QStringLiteral("magazie"), magazie));
            wMagazieCauta->Button1->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
    }
    // The currency the picker opened on is captured before anything is changed. Exactly one list
    // item must match; if none matches, OK is still clicked, which leaves the picker's starting
    // currency selected.
    static void answerMoneda(ui::ScriptedDialogs &seam, const QString &moneda, QString *preselected = nullptr)
    {
        seam.onModal(QStringLiteral("mMonedaCauta"), [moneda, preselected](QDialog *) {
            if (preselected)
                *preselected = mMonedaCauta->selectedMoneda();
            const auto items = mMonedaCauta->ListBoxMoneda->findItems(moneda, Qt::MatchExactly);
            EXPECT_EQ(items.size(), 1);
            if (!items.isEmpty())
                mMonedaCauta->ListBoxMoneda->setCurrentItem(items.first());
            mMonedaCauta->ButtonOK->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
    }
};

// ==================================================================== header editor

TEST_F(CmdWmsTest, HeaderShowsTheCurrentDocumentAndTheCurrencyGroupOnlyForSupplierDocuments)
{
    // currency marks the kinds whose editor shows the currency and rate group. In the table it is
    // true only for FactFE, FactFI and AVZ_F.
    struct Case
    {
        const char *kind, *nr;
        bool currency;
    };
    const Case cases[] = {{"NIR", "W-N", false},      {"FactFE", "W-FE", true}, {"FactFI", "W-FI", true},
                          {"AVZ_F", "W-AF", true},    {"CmdWmsR", "W-R", false}};
    for (const Case &c : cases)
        doc(QString::fromLatin1(c.kind), QString::fromLatin1(c.nr));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nr);
        current(QString::fromLatin1(c.kind), QString::fromLatin1(c.nr));
        // Hiding first makes the next show() run the form's show handling again, since Qt's show()
        // does nothing on a widget that is already visible.
        wDocCmdWmsR->hide();
        wDocCmdWmsR->show();
        // isHidden reads the group's own hidden flag, which stays correct even when Qt reports the
        // group as not visible because of its parents.
        EXPECT_EQ(!wDocCmdWmsR->GroupBoxMonedaCurs->isHidden(), c.currency);
        EXPECT_EQ(wDocCmdWmsR->EditNrDoc->text(), QString::fromLatin1(c.nr));
        EXPECT_EQ(wDocCmdWmsR->EditTipDoc->text(), QString::fromLatin1(c.kind));
        EXPECT_EQ(wDocCmdWmsR->EditPartener->text(), QStringLiteral("W-Client"));
        EXPECT_EQ(wDocCmdWmsR->EditMagazieSursa->text(), QStringLiteral("WM1"));
        EXPECT_EQ(wDocCmdWmsR->EditMagazieDest->text(), QStringLiteral("WM2"));
        EXPECT_EQ(wDocCmdWmsR->EditMoneda->text(), QStringLiteral("USD"));
    }
    // Read-only flags are checked once, on the state left by the last case, the CmdWmsR document.
    for (QLineEdit *ro : {wDocCmdWmsR->EditDataDoc, wDocCmdWmsR->EditTipDoc, wDocCmdWmsR->EditPartener,
                          wDocCmdWmsR->EditPlPartener, wDocCmdWmsR->EditMagazieSursa})
        EXPECT_TRUE(ro->isReadOnly()) << ro->objectName().toStdString();
    for (QLineEdit *rw : {wDocCmdWmsR->EditNrDoc, wDocCmdWmsR->EditMagazieDest, wDocCmdWmsR->EditMoneda, wDocCmdWmsR->EditCurs})
        EXPECT_FALSE(rw->isReadOnly()) << rw->objectName().toStdString();
    EXPECT_TRUE(wDocCmdWmsR->DateEditDataStoc->isReadOnly());
    EXPECT_TRUE(wDocCmdWmsR->DateEditListare->isReadOnly());

    // a further editor made on demand works on the same row
    auto second = std::make_unique<TwDocCmdWmsR>();
    // W-R is the last current row, so a newly built editor that shows it reads the shared dataset
    // and not a copy of its own.
    second->show();
    EXPECT_EQ(second->EditNrDoc->text(), QStringLiteral("W-R"));
    EXPECT_TRUE(second->GroupBoxMonedaCurs->isHidden());
}

TEST_F(CmdWmsTest, PartnerLookupWritesPartnerWorkPointCurrencyAndClearsTheRate)
{
    doc(QStringLiteral("FactFE"), QStringLiteral("W-FE"));
    current(QStringLiteral("FactFE"), QStringLiteral("W-FE"));
    wDocCmdWmsR->show();
    data::Dataset *ds = dmQiv_stoc->dsDocStoc;
    struct Choice
    {
        const char *partner, *workPoint, *moneda;
    };
    // W-Fara Moneda has no default currency and is expected to give Lei. W-Cu Euro gives EUR and
    // its seeded work point. Each choice must also empty the rate.
    const Choice choices[] = {{"W-Fara Moneda", "", "Lei"}, {"W-Cu Euro", "W-PL Depozit", "EUR"}};
    for (const Choice &c : choices) {
        SCOPED_TRACE(c.partner);
        ui::ScriptedDialogs seam;
        answerPartner(seam, QString::fromLatin1(c.partner), QString::fromLatin1(c.workPoint));
        // Each lookup leaves the row in Edit, so the table still holds W-Client until the single
        // post after the loop.
        wDocCmdWmsR->EllipsesEditButtonPartenerClick();
        EXPECT_EQ(seam.modals(), QStringList{QStringLiteral("mParteneriCauta")});
        EXPECT_EQ(ds->state(), data::DatasetState::Edit);
        EXPECT_EQ(field(ds, "partener"), QString::fromLatin1(c.partner));
        EXPECT_EQ(field(ds, "partener_punct_lucru"), QString::fromLatin1(c.workPoint));
        EXPECT_EQ(field(ds, "moneda"), QString::fromLatin1(c.moneda));
        EXPECT_TRUE(isNull(ds, "curs"));
        EXPECT_EQ(wDocCmdWmsR->EditPartener->text(), QString::fromLatin1(c.partner));
        EXPECT_EQ(wDocCmdWmsR->EditPlPartener->text(), QString::fromLatin1(c.workPoint));
        EXPECT_EQ(wDocCmdWmsR->EditMoneda->text(), QString::fromLatin1(c.moneda));
        EXPECT_EQ(wDocCmdWmsR->EditCurs->text(), QString());
        EXPECT_EQ(stored(QStringLiteral("W-FE"), "partener"), QStringLiteral("W-Client")) << "posted by the lookup";
        EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join(u'|').toStdString();
    }
    // One post for both choices, so the table ends with the second partner and EUR, and with the
    // rate at "<null>".
    ds->post();
    EXPECT_EQ(stored(QStringLiteral("W-FE"), "partener"), QStringLiteral("W-Cu Euro"));
    EXPECT_EQ(stored(QStringLiteral("W-FE"), "moneda"), QStringLiteral("EUR"));
    EXPECT_EQ(stored(QStringLiteral("W-FE"), "curs"), QStringLiteral("<null>"));

    // a cancelled picker changes nothing
    ui::ScriptedDialogs seam;
    // Returning mrCancel without clicking any button means the row was already posted and stays in
    // Browse with the last partner.
    seam.onModal(QStringLiteral("mParteneriCauta"), [](QDialog *) { return int(ui::mrCancel); });
    wDocCmdWmsR->EllipsesEditButtonPartenerClick();
    EXPECT_EQ(ds->state(), data::DatasetState::Browse);
    EXPECT_EQ(field(ds, "partener"), QStringLiteral("W-Cu Euro"));
}

TEST_F(CmdWmsTest, WarehouseAndCurrencyLookupsWriteTheirFields)
{
    doc(QStringLiteral("AVZ_F"), QStringLiteral("W-AF"));
    current(QStringLiteral("AVZ_F"), QStringLiteral("W-AF"));
    wDocCmdWmsR->show();
    data::Dataset *ds = dmQiv_stoc->dsDocStoc;
    ui::ScriptedDialogs seam;

    // The source lookup must not touch the destination; the reverse is checked next, so the two
    // fields are shown to be independent.
    answerMagazie(seam, QStringLiteral("WM2"));
    wDocCmdWmsR->EllipsesEditButtonMagazieSursaClick();
    EXPECT_EQ(field(ds, "magazie_sursa"), QStringLiteral("WM2"));
    EXPECT_EQ(wDocCmdWmsR->EditMagazieSursa->text(), QStringLiteral("WM2"));
    EXPECT_EQ(field(ds, "magazie_dest"), QStringLiteral("WM2"));

    answerMagazie(seam, QStringLiteral("WM1"));
    wDocCmdWmsR->EllipsesEditButtonMagazieDestClick();
    EXPECT_EQ(field(ds, "magazie_dest"), QStringLiteral("WM1"));
    EXPECT_EQ(wDocCmdWmsR->EditMagazieDest->text(), QStringLiteral("WM1"));
    EXPECT_EQ(field(ds, "magazie_sursa"), QStringLiteral("WM2"));

    QString preselected;
    // USD comes from doc(), so the picker opening on it shows that it starts from the row's
    // currency.
    answerMoneda(seam, QStringLiteral("EUR"), &preselected);
    wDocCmdWmsR->EllipsesEditButtonMonedaClick();
    EXPECT_EQ(preselected, QStringLiteral("USD")) << "the picker starts on the document's currency";
    EXPECT_EQ(field(ds, "moneda"), QStringLiteral("EUR"));
    EXPECT_TRUE(isNull(ds, "curs"));
    EXPECT_EQ(wDocCmdWmsR->EditMoneda->text(), QStringLiteral("EUR"));
    EXPECT_EQ(wDocCmdWmsR->EditCurs->text(), QString());
    EXPECT_EQ(ds->state(), data::DatasetState::Edit);
    // The table still has WM1 while the row says WM2, because none of the three lookups posts.
    EXPECT_EQ(stored(QStringLiteral("W-AF"), "magazie_sursa"), QStringLiteral("WM1")) << "posted by a lookup";
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join(u'|').toStdString();

    ds->post();
    EXPECT_EQ(stored(QStringLiteral("W-AF"), "magazie_sursa"), QStringLiteral("WM2"));
    EXPECT_EQ(stored(QStringLiteral("W-AF"), "magazie_dest"), QStringLiteral("WM1"));
    EXPECT_EQ(stored(QStringLiteral("W-AF"), "moneda"), QStringLiteral("EUR"));
    EXPECT_EQ(stored(QStringLiteral("W-AF"), "curs"), QStringLiteral("<null>"));
}

TEST_F(CmdWmsTest, ClearButtonsEmptyWorkPointAndWarehousesInTheDocument)
{
    doc(QStringLiteral("CmdWmsR"), QStringLiteral("W-R"));
    current(QStringLiteral("CmdWmsR"), QStringLiteral("W-R"));
    wDocCmdWmsR->show();
    data::Dataset *ds = dmQiv_stoc->dsDocStoc;
    struct Case
    {
        QAction *button;
        QLineEdit *edit;
        const char *col;
    };
    // Each clear action is paired with its edit and column, so one loop checks that the edit
    // empties and the field becomes NULL.
    const Case cases[] = {{wDocCmdWmsR->ClearEditButtonPlPartener, wDocCmdWmsR->EditPlPartener, "partener_punct_lucru"},
                          {wDocCmdWmsR->ClearEditButtonMagazieSursa, wDocCmdWmsR->EditMagazieSursa, "magazie_sursa"},
                          {wDocCmdWmsR->ClearEditButtonMagazieDest, wDocCmdWmsR->EditMagazieDest, "magazie_dest"}};
    ui::ScriptedDialogs seam;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.col);
        EXPECT_FALSE(c.edit->text().isEmpty());
        // Triggering the action only empties the text. The field becomes NULL once editingFinished
        // is emitted, which is why the test emits it before checking the column.
        c.button->trigger();
        EXPECT_EQ(c.edit->text(), QString());
        emit c.edit->editingFinished(); // the user leaves the edit
        EXPECT_TRUE(isNull(ds, c.col));
    }
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join(u'|').toStdString();
    // One post covers all three cleared columns.
    ds->post();
    for (const Case &c : cases)
        EXPECT_EQ(stored(QStringLiteral("W-R"), c.col), QStringLiteral("<null>")) << c.col;
}

TEST_F(CmdWmsTest, EditorsRefuseToCloseWhileTheRowIsEdited)
{
    doc(QStringLiteral("CmdWmsR"), QStringLiteral("W-R"));
    // A line for the long article gives the line editor a row to put into Edit.
    sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) values"
                       " (current_date - 2, 'CmdWmsR', 'W-R', '%1', 3, 10)").arg(kArtLung));
    current(QStringLiteral("CmdWmsR"), QStringLiteral("W-R"));
    // Opened after current(), so the line query is positioned while the header is on W-R.
    dmQiv_stoc->dsDocPozStoc->open();

    struct Case
    {
        DocEditorForm *form;
        data::Dataset *ds;
        QLineEdit *typed;
    };
    const Case cases[] = {{wDocCmdWmsR, dmQiv_stoc->dsDocStoc, wDocCmdWmsR->EditNrDoc},
                          {wDocPozCmdWmsR, dmQiv_stoc->dsDocPozStoc, wDocPozCmdWmsR->EditCant}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form->objectName().toStdString());
        c.form->show();
        ui::ScriptedDialogs seam;
        // setText does not emit textEdited in Qt, so the test emits it and editingFinished by hand
        // to make the form put its dataset into Edit.
        c.typed->setText(QStringLiteral("7"));
        emit c.typed->textEdited(QStringLiteral("7"));
        emit c.typed->editingFinished();
        ASSERT_EQ(c.ds->state(), data::DatasetState::Edit);
        // A refused close returns false, keeps the form shown and shows the commit-or-cancel
        // message exactly once.
        EXPECT_FALSE(c.form->close());
        EXPECT_TRUE(c.form->isVisible());
        EXPECT_EQ(seam.messages(), QStringList{kComitSauCancel});
        // Once the row is out of Edit, the same close is accepted.
        c.ds->cancel();
        EXPECT_TRUE(c.form->close());
        EXPECT_FALSE(c.form->isVisible());
    }
}

// ==================================================================== line editor

TEST_F(CmdWmsTest, LineEditorShowsTheLineAndTheWholeArticleAsHint)
{
    doc(QStringLiteral("CmdWmsR"), QStringLiteral("W-R"));
    // Two lines; the long article is the row the editor shows first, and W-Art 2 is the row the
    // tooltip check moves to.
    sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, um) values"
                       " (current_date - 2, 'CmdWmsR', 'W-R', '%1', 3, 10, 'buc'),"
                       " (current_date - 2, 'CmdWmsR', 'W-R', 'W-Art 2', 1.5, 2, 'kg')").arg(kArtLung));
    current(QStringLiteral("CmdWmsR"), QStringLiteral("W-R"));
    data::Query *lines = dmQiv_stoc->dsDocPozStoc;
    lines->open();
    wDocPozCmdWmsR->show();
    EXPECT_EQ(wDocPozCmdWmsR->EditArticol->text(), kArtLung);
    EXPECT_EQ(wDocPozCmdWmsR->EditCodArt->text(), QStringLiteral("WA1"));
    EXPECT_EQ(wDocPozCmdWmsR->EditCodBare->text(), QStringLiteral("B-W1"));
    for (QLineEdit *ro : {wDocPozCmdWmsR->EditArticol, wDocPozCmdWmsR->EditUM, wDocPozCmdWmsR->EditCodArt,
                          wDocPozCmdWmsR->EditCodBare, wDocPozCmdWmsR->EditNrDoc})
        EXPECT_TRUE(ro->isReadOnly()) << ro->objectName().toStdString();
    for (QLineEdit *rw : {wDocPozCmdWmsR->EditScv, wDocPozCmdWmsR->EditCant, wDocPozCmdWmsR->EditPret,
                          wDocPozCmdWmsR->EditProcTVA})
        EXPECT_FALSE(rw->isReadOnly()) << rw->objectName().toStdString();

    // One Enter event is sent before and after moving the line query, so the tooltip must follow
    // the current line and not keep the first name.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(wDocPozCmdWmsR->EditArticol, &enter);
    EXPECT_EQ(wDocPozCmdWmsR->EditArticol->toolTip(), kArtLung);
    ASSERT_TRUE(lines->locate(QStringLiteral("articol"), QStringLiteral("W-Art 2")));
    QCoreApplication::sendEvent(wDocPozCmdWmsR->EditArticol, &enter);
    EXPECT_EQ(wDocPozCmdWmsR->EditArticol->toolTip(), QStringLiteral("W-Art 2"));

    // a typed quantity reaches the line when posted
    wDocPozCmdWmsR->EditCant->setText(QStringLiteral("4"));
    // textEdited and editingFinished are emitted as in the close test, then posting writes 4 in
    // place of 1.5.
    emit wDocPozCmdWmsR->EditCant->textEdited(QStringLiteral("4"));
    emit wDocPozCmdWmsR->EditCant->editingFinished();
    // The float8 cast makes a posted 4 read back as "4", whatever scale the column stores.
    lines->post();
    EXPECT_EQ(value(QStringLiteral("select cant::float8::text from doc_poz where nr_doc = 'W-R' and articol = 'W-Art 2'")),
              QStringLiteral("4"));
}

// ==================================================================== generation dialog

class GenDialogTest : public CmdWmsTest
{
protected:
    // Always the one shared instance, so state left by one run() can be checked in the next.
    TwGenDocDinDoc_CmdWmsR *dlg() { return wGenDocDinDoc_CmdWmsR; }
    // Combo items are returned in display order, so the comparison also checks their ordering.
    QStringList currencies()
    {
        QStringList items;
        for (int i = 0; i < dlg()->ComboBoxMoneda->count(); ++i)
            items << dlg()->ComboBoxMoneda->itemText(i);
        return items;
    }
    // Shows the dialog as the browser does; script runs while it is open.
    int run(const std::function<void()> &script)
    {
        // The seam lives only for this call; its messages are copied into m_messages before it is
        // destroyed.
        ui::ScriptedDialogs seam;
        seam.onModal(QStringLiteral("wGenDocDinDoc_CmdWmsR"), [&](QDialog *) {
            script();
            return ui::ScriptedDialogs::UseDialogResult;
        });
        // Starts at -1, so a close callback that never runs cannot pass for a real dialog result.
        int result = -1;
        ui::showModal(dlg(), [&result](int r) { result = r; });
        m_messages = seam.messages();
        return result;
    }
    QStringList m_messages;
};

TEST_F(GenDialogTest, CurrencyFollowsTheKindAndTransferMustBeInLei)
{
    // EUR as the partner default is expected to be the starting currency. The expected list holds
    // three currencies in order and no XAU.
    dlg()->pMonedaDefaultLaPartener = QStringLiteral("EUR");
    const QStringList active = {QStringLiteral("EUR"), QStringLiteral("Lei"), QStringLiteral("USD")};
    const int result = run([&] {
        EXPECT_EQ(currencies(), active);
        EXPECT_FALSE(dmCon->dsMoneda->active()) << "the currency list is closed again";
        EXPECT_EQ(dlg()->ComboBoxTipDoc->currentText(), QStringLiteral("AVZ_F"));
        EXPECT_EQ(dlg()->ComboBoxMoneda->currentText(), QStringLiteral("EUR"));
        EXPECT_TRUE(dlg()->DateEdit1->isNull());
        EXPECT_EQ(dlg()->DataDoc(), QDate::currentDate());

        // Switching to the transfer kind forces Lei; switching to FactFI brings back the partner
        // default EUR.
        dlg()->ComboBoxTipDoc->setCurrentText(QStringLiteral("AVZ_F Transfer"));
        EXPECT_EQ(dlg()->ComboBoxMoneda->currentText(), QStringLiteral("Lei"));
        dlg()->ComboBoxTipDoc->setCurrentText(QStringLiteral("FactFI"));
        EXPECT_EQ(dlg()->ComboBoxMoneda->currentText(), QStringLiteral("EUR"));

        // a transfer in another currency is refused and the dialog stays open
        dlg()->ComboBoxTipDoc->setCurrentText(QStringLiteral("AVZ_F Transfer"));
        dlg()->ComboBoxMoneda->setCurrentText(QStringLiteral("USD"));
        dlg()->Button1->click();
        EXPECT_TRUE(dlg()->isVisible());

        dlg()->ComboBoxMoneda->setCurrentText(QStringLiteral("Lei"));
        dlg()->Edit1->setText(QStringLiteral("W-77"));
        // With a date set, DataDoc() returns it. While the date edit is empty, DataDoc() returns
        // today's date.
        dlg()->DateEdit1->setDate(QDate(2034, 5, 6));
        dlg()->Button1->click();
    });
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Moneda \"AVZ_F Transfer\" trebuie sa fie \"Lei\".")});
    EXPECT_EQ(result, int(ui::mrOk));
    // what the browser reads
    EXPECT_EQ(dlg()->ComboBoxTipDoc->currentText(), QStringLiteral("AVZ_F Transfer"));
    EXPECT_EQ(dlg()->ComboBoxMoneda->currentText(), QStringLiteral("Lei"));
    EXPECT_EQ(dlg()->Edit1->text(), QStringLiteral("W-77"));
    EXPECT_EQ(dlg()->DataDoc(), QDate(2034, 5, 6));

    // shown again: the kind starts over, the list is not filled twice, the date is empty again
    dlg()->pMonedaDefaultLaPartener = QStringLiteral("Lei");
    const int again = run([&] {
        EXPECT_EQ(currencies(), active);
        EXPECT_EQ(dlg()->ComboBoxTipDoc->currentText(), QStringLiteral("AVZ_F"));
        EXPECT_EQ(dlg()->ComboBoxMoneda->currentText(), QStringLiteral("Lei"));
        EXPECT_TRUE(dlg()->DateEdit1->isNull());
        dlg()->Button1->click();
    });
    EXPECT_EQ(again, int(ui::mrOk));
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(dlg()->DataDoc(), QDate::currentDate());
}

TEST_F(GenDialogTest, NoCurrencySelectedIsRefused)
{
    // XAU is not in the list, so no item is selected, and picking FactFE does not select one
    // either.
    dlg()->pMonedaDefaultLaPartener = QStringLiteral("XAU"); // not an active currency
    const int result = run([&] {
        EXPECT_EQ(dlg()->ComboBoxMoneda->currentIndex(), -1);
        dlg()->ComboBoxTipDoc->setCurrentText(QStringLiteral("FactFE"));
        EXPECT_EQ(dlg()->ComboBoxMoneda->currentIndex(), -1);
        dlg()->Button1->click();
        EXPECT_TRUE(dlg()->isVisible());
    });
    EXPECT_EQ(m_messages, QStringList{TwGenDocDinDoc_CmdWmsR::msgMonedaLipsa});
    EXPECT_NE(result, int(ui::mrOk));

    // choosing one lets it through
    const int chosen = run([&] {
        dlg()->ComboBoxMoneda->setCurrentText(QStringLiteral("USD"));
        dlg()->Button1->click();
    });
    EXPECT_EQ(chosen, int(ui::mrOk));
    EXPECT_EQ(dlg()->ComboBoxMoneda->currentText(), QStringLiteral("USD"));
}

// ==================================================================== transfer differences

TEST_F(CmdWmsTest, TransferDifferencesViewLabelsAndEmptyCase)
{
    // One day apart: the client note, the order and the supplier note, linked AVZ_C to CmdWmsR to
    // AVZ_F through doc_creare.
    const QDate dC(2034, 2, 1), dR(2034, 2, 2), dF(2034, 2, 3);
    // ISO dates give unambiguous SQL date literals.
    auto d = [](const QDate &x) { return x.toString(Qt::ISODate); };
    auto mk = [&](const QDate &date, const char *kind, const char *nr) {
        sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa)"
                           " values ('%1', '%2', '%3', 'x', 'x', 'W-Client', 'WM1')")
                .arg(d(date), QLatin1String(kind), QLatin1String(nr)));
    };
    auto link = [&](const QDate &ds, const char *ks, const char *ns, const QDate &dd, const char *kd, const char *nd) {
        sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc)"
                           " values ('%1', '%2', '%3', '%4', '%5', '%6')")
                .arg(d(ds), QLatin1String(ks), QLatin1String(ns), d(dd), QLatin1String(kd), QLatin1String(nd)));
    };
    auto line = [&](const QDate &date, const char *kind, const char *nr, const QString &art, double cant) {
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) values ('%1', '%2', '%3', '%4', %5, 1)")
                .arg(d(date), QLatin1String(kind), QLatin1String(nr), art, QString::number(cant)));
    };
    mk(dC, "AVZ_C", "W-C");
    mk(dR, "CmdWmsR", "W-R");
    mk(dF, "AVZ_F", "W-F");
    link(dC, "AVZ_C", "W-C", dR, "CmdWmsR", "W-R");
    link(dR, "CmdWmsR", "W-R", dF, "AVZ_F", "W-F");
    // The long article has 5 on both notes; W-Art 2 has 2 against 3, so exactly one row, W-Art 2,
    // is expected.
    line(dC, "AVZ_C", "W-C", kArtLung, 5);
    line(dC, "AVZ_C", "W-C", QStringLiteral("W-Art 2"), 2);
    line(dF, "AVZ_F", "W-F", kArtLung, 5);
    line(dF, "AVZ_F", "W-F", QStringLiteral("W-Art 2"), 3);

    TwDifTransferMarfa *v = wDifTransferMarfa;
    data::Query *q = dmQiv_stoc->dsDifTransferMarfa;
    // All six parameters, naming the supplier note and its source order, are set before each show,
    // and the modal is answered with cancel.
    auto show = [&] {
        v->paramDataDoc = dF;
        v->paramTipDoc = QStringLiteral("AVZ_F");
        v->paramNrDoc = QStringLiteral("W-F");
        v->paramDataDocSursa = dR;
        v->paramTipDocSursa = QStringLiteral("CmdWmsR");
        v->paramNrDocSursa = QStringLiteral("W-R");
        ui::ScriptedDialogs seam;
        seam.onModal(QStringLiteral("wDifTransferMarfa"), [](QDialog *) { return int(ui::mrCancel); });
        ui::showModal(v);
        EXPECT_EQ(seam.modals(), QStringList{QStringLiteral("wDifTransferMarfa")});
        EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join(u'|').toStdString();
    };
    // dd.MM.yyyy turns 2034-02-03 into "03.02.2034".
    const QString dest = QStringLiteral("Document destinatie : AVZ_F nr. W-F din ") + dF.toString(QStringLiteral("dd.MM.yyyy"));

    show();
    EXPECT_EQ(v->Label1->text(), QStringLiteral("Diferente transfer marfa"));
    // The expected source label names W-C, two links back from W-F, although the parameters name
    // only the order W-R.
    EXPECT_EQ(v->LabelDocSursa->text(),
              QStringLiteral("Document sursa : AVZ_C nr. W-C din ") + dC.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(v->LabelDocDest->text(), dest);
    ASSERT_TRUE(q->active());
    EXPECT_EQ(v->LinkGridToDataSourceBindSourceDB1->rowCount(), 1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("articol")).asString(), QStringLiteral("W-Art 2"));

    // made equal: shown again with the query still open, it is re-read
    sql(QStringLiteral("update doc_poz set cant = 2 where nr_doc = 'W-F' and articol = 'W-Art 2'"));
    show();
    EXPECT_EQ(v->Label1->text(), QStringLiteral("Nu sunt diferente la transfer marfa"));
    EXPECT_EQ(v->LabelDocSursa->text(), QString());
    EXPECT_EQ(v->LabelDocDest->text(), dest);
    EXPECT_FALSE(q->active());
    EXPECT_EQ(v->LinkGridToDataSourceBindSourceDB1->rowCount(), 0);

    // an article only on the supplier document comes first: every row still names both
    // documents, so the heading names the client note
    sql(QStringLiteral("insert into articol (articol, da_nu_stocabil, cod_art, um, proc_tva)"
                       " values ('W-Art 0', true, 'WA0', 'buc', 19)"));
    line(dF, "AVZ_F", "W-F", QStringLiteral("W-Art 0"), 1);
    show();
    EXPECT_EQ(v->Label1->text(), QStringLiteral("Diferente transfer marfa"));
    EXPECT_EQ(v->LabelDocSursa->text(),
              QStringLiteral("Document sursa : AVZ_C nr. W-C din ") + dC.toString(QStringLiteral("dd.MM.yyyy")));
    ASSERT_TRUE(q->active());
    // cant_client is NULL because W-Art 0 has no line on the client note, yet the row still
    // carries the supplier note number.
    EXPECT_EQ(q->fieldByName(QStringLiteral("articol")).asString(), QStringLiteral("W-Art 0"));
    EXPECT_TRUE(q->fieldByName(QStringLiteral("cant_client")).isNull());
    EXPECT_EQ(q->fieldByName(QStringLiteral("nr_avzf")).asString(), QStringLiteral("W-F"));
    // SetUp deletes only documents, so the extra line and article are removed here to leave the
    // seeded reference rows as they were.
    sql(QStringLiteral("delete from doc_poz where nr_doc = 'W-F' and articol = 'W-Art 0';"
                       " delete from articol where articol = 'W-Art 0'"));
}

} // namespace
