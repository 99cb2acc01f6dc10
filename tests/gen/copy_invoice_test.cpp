/*
 * Drives the document copy dialog, the NIR dialog and the two uninvoiced-notes dialogs against the
 * company database. Each modal dialog is scripted through ScriptedDialogs: a handler registered
 * under the dialog's name runs while it is shown and clicks its buttons, then the test checks the
 * result code, the captured messages and errors, and the rows the server wrote. Fixtures delete
 * every G- document and its doc_creare links and insert fresh sources, so each test starts from
 * the same rows. The invoicing tests also follow the session temporary table and the shared
 * connection around the single-partner dialog.
 */
#include "platform/ui/DateEdit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"

#include "GenTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

using namespace gentest;

namespace {

// The links go first, while the doc rows their exists clause looks up are still there; deleting
// the documents first would leave links whose only G- trace was the target's partner.
void clean()
{
    sql(QStringLiteral("delete from doc_creare where nr_doc_sursa like 'G-%' or nr_doc like 'G-%' or "
                       "exists (select 1 from doc d where d.data_doc = doc_creare.data_doc and d.tip_doc = "
                       "doc_creare.tip_doc and d.nr_doc = doc_creare.nr_doc and d.partener like 'G-%');"
                       "delete from doc where nr_doc like 'G-%' or partener like 'G-%'"));
}

class CopyTest : public ::testing::Test
{
protected:
    // Each copy test starts from FactCI G-F1 with one line of 4 at 12 and points the copy dialog
    // at it by date, type and number.
    void SetUp() override
    {
        clean();
        doc(QStringLiteral("FactCI"), QStringLiteral("G-F1"), QStringLiteral("G-Client"));
        line(QStringLiteral("FactCI"), QStringLiteral("G-F1"), 1, QStringLiteral("G-A1"), 4, 12);
        wCopiereDocRosuNegru->pDataDoc = docDate();
        wCopiereDocRosuNegru->pTipDoc = QStringLiteral("FactCI");
        wCopiereDocRosuNegru->pNrDoc = QStringLiteral("G-F1");
    }
    // Each copy of G-F1 as number@dated-today=quantity, space-separated in number order; a red
    // copy made today with the quantity negated reads G-ROSU@true=-4.
    static QString copies()
    {
        return value(QStringLiteral(
            "select string_agg(c.nr_doc || '@' || (c.data_doc = current_date) || '=' || p.cant::float8, ' ' "
            "order by c.nr_doc) from doc_creare c join doc_poz p on p.data_doc = c.data_doc and p.tip_doc = c.tip_doc "
            "and p.nr_doc = c.nr_doc where c.nr_doc_sursa = 'G-F1' and c.tip_doc = 'FactCI'"));
    }
};

TEST_F(CopyTest, CopiesInRedOrBlackWithTypedOrServerNumber)
{
    ui::ScriptedDialogs s;
    QString heading;
    int got = -1;
    // A red copy is expected to carry the source quantity 4 negated, hence -4 in copies().
    wCopiereDocRosuNegru->pInRosu = true;
    // Clearing first makes the number typed in the handler the only number the dialog sees.
    wCopiereDocRosuNegru->EditNrDoc->clear();
    // The handler runs while the dialog is modal; UseDialogResult leaves the result set by the OK
    // click in place.
    s.onModal(QStringLiteral("wCopiereDocRosuNegru"), [&](QDialog *) {
        heading = wCopiereDocRosuNegru->LabelTitlu->text();
        // The dialog proposes today's date, not the source's date three days back, which is why
        // copies() reports @true.
        EXPECT_EQ(wCopiereDocRosuNegru->DateEdit1->date(), QDate::currentDate());
        wCopiereDocRosuNegru->EditNrDoc->setText(QStringLiteral("G-ROSU"));
        wCopiereDocRosuNegru->ButtonOK->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    // ShowModal hands its result to the callback, which stores it in got.
    wCopiereDocRosuNegru->ShowModal([&](int r) { got = r; });
    EXPECT_EQ(got, ui::mrOk);
    EXPECT_EQ(heading, QStringLiteral("Copiaza document in rosu din FactCI nr.G-F1, din ") +
                           docDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(copies(), QStringLiteral("G-ROSU@true=-4"));
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join(u'|').toStdString();

    // the number typed last time is still there; the same number again is refused by the server
    s.clear();
    wCopiereDocRosuNegru->pInRosu = false;
    QString kept;
    s.onModal(QStringLiteral("wCopiereDocRosuNegru"), [&](QDialog *d) {
        heading = wCopiereDocRosuNegru->LabelTitlu->text();
        kept = wCopiereDocRosuNegru->EditNrDoc->text();
        // Reusing G-ROSU is refused by the server; the dialog stays visible and this refusal is
        // the one error counted after it closes.
        wCopiereDocRosuNegru->ButtonOK->click();
        EXPECT_TRUE(d->isVisible());
        // an empty number: the server numbers the copy
        wCopiereDocRosuNegru->EditNrDoc->clear();
        // With the number left empty the second OK succeeds and the server chooses the copy's
        // number.
        wCopiereDocRosuNegru->ButtonOK->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    got = -1;
    wCopiereDocRosuNegru->ShowModal([&](int r) { got = r; });
    EXPECT_EQ(kept, QStringLiteral("G-ROSU"));
    EXPECT_TRUE(heading.startsWith(QStringLiteral("Copiaza document in negru din FactCI nr.G-F1, din ")));
    EXPECT_EQ(s.errors().size(), 1) << s.errors().join(u'|').toStdString();
    EXPECT_EQ(got, ui::mrOk);
    const QStringList all = copies().split(u' ');
    ASSERT_EQ(all.size(), 2) << copies().toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("G-ROSU@true=-4")));
    // The two entries' order depends on the number the server chose, so the black copy is
    // whichever entry is not the red one.
    const QString black = all[0] == QLatin1String("G-ROSU@true=-4") ? all[1] : all[0];
    EXPECT_TRUE(black.endsWith(QStringLiteral("@true=4"))) << black.toStdString();
    EXPECT_FALSE(black.startsWith(u'@'));
}

// The dialog shows the date and number preset in its parameters, and after OK its edit still holds
// the text typed before the click.
TEST(NirDialogTest, ShowsTheProposedDateAndNumberAndClosesWithOk)
{
    ui::ScriptedDialogs s;
    wNirDinAvzC->pDataDoc = QDate(2026, 3, 4);
    wNirDinAvzC->pNrDoc = QStringLiteral("NIR-7");
    QDate date;
    QString nr;
    int got = -1;
    s.onModal(QStringLiteral("wNirDinAvzC"), [&](QDialog *) {
        date = wNirDinAvzC->DateEdit1->date();
        nr = wNirDinAvzC->EditNrDoc->text();
        wNirDinAvzC->EditNrDoc->setText(QStringLiteral("NIR-8"));
        wNirDinAvzC->ButtonOK->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    wNirDinAvzC->ShowModal([&](int r) { got = r; });
    EXPECT_EQ(date, QDate(2026, 3, 4));
    EXPECT_EQ(nr, QStringLiteral("NIR-7"));
    EXPECT_EQ(got, ui::mrOk);
    EXPECT_EQ(wNirDinAvzC->EditNrDoc->text(), QStringLiteral("NIR-8"));
    EXPECT_TRUE(wNirDinAvzC->EditNrDoc->isClearButtonEnabled());
}

class InvoicingTest : public ::testing::Test
{
protected:
    // Five AVZ_C notes of G-Client awaiting invoice, each with one line of 2 at 12. G-NA is then
    // cancelled and G-N3 moved one day later; G-X1 belongs to G-Altul and has no lines, and G-NE
    // is linked through doc_creare to the export invoice G-FE.
    void SetUp() override
    {
        wqivtest::closeQueries(dmQiv_cl);
        clean();
        // three notes of G-Client awaiting invoices, one already invoiced by an export invoice, one
        // cancelled, one of another partner
        for (const char *nr : {"G-N1", "G-N2", "G-N3", "G-NE", "G-NA"}) {
            doc(QStringLiteral("AVZ_C"), QString::fromLatin1(nr), QStringLiteral("G-Client"),
                QStringLiteral("tip_doc_fel"), QStringLiteral("'Urmeaza factura'"));
            line(QStringLiteral("AVZ_C"), QString::fromLatin1(nr), 1, QStringLiteral("G-A1"), 2, 12);
        }
        sql(QStringLiteral("update doc set data_anulare = current_date where nr_doc = 'G-NA';"
                           "update doc set data_doc = current_date - 1 where nr_doc = 'G-N3'"));
        doc(QStringLiteral("AVZ_C"), QStringLiteral("G-X1"), QStringLiteral("G-Altul"), QStringLiteral("tip_doc_fel"),
            QStringLiteral("'Urmeaza factura'"));
        doc(QStringLiteral("FactCE"), QStringLiteral("G-FE"), QStringLiteral("G-Client"));
        sql(QStringLiteral("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, nr_doc) "
                           "values (current_date - 3, 'AVZ_C', 'G-NE', current_date - 3, 'FactCE', 'G-FE')"));
    }
    // The dialog instances live for the whole process, so the list dataset is closed and its
    // window hidden here; the guard test relies on finding the list closed.
    void TearDown() override
    {
        wqivtest::closeQueries(dmQiv_cl);
        if (wAvizeNefacturate->dsAvizeNefact->active())
            wAvizeNefacturate->dsAvizeNefact->close();
        wAvizeNefacturate->hide();
    }
    // The note numbers in the order the dialog's dataset shows them.
    static QStringList listed() { return wqivtest::shown(wAvzCNefactUnPartener->dsAvizeNefacturate, QStringLiteral("nr_doc")); }
    // Source numbers of every FactCI link from a G- note, space-separated in order; the tests
    // expect an empty string when nothing was invoiced.
    static QString invoicedFrom()
    {
        return value(QStringLiteral("select string_agg(c.nr_doc_sursa, ' ' order by c.nr_doc_sursa) from doc_creare c "
                                    "where c.tip_doc = 'FactCI' and c.nr_doc_sursa like 'G-%'"));
    }
};

TEST_F(InvoicingTest, TheSessionTableLivesExactlyWhileTheDialogIsOpen)
{
    ui::ScriptedDialogs s;
    // the browser stands on G-N2
    dmQiv_cl->dsDocClientiAvzC->setParam(QStringLiteral("pDataDoc"), docDate());
    // The browser is opened and placed on G-N2 before the dialog, so the test can check that the
    // dialog starts on the same note and that the browser survives the dialog's connection
    // closing.
    dmQiv_cl->dsDocClientiAvzC->open();
    ASSERT_TRUE(dmQiv_cl->dsDocClientiAvzC->locate(QStringLiteral("nr_doc"), QStringLiteral("G-N2")));
    const int before = dmQiv_cl->dsDocClientiAvzC->recordCount();
    EXPECT_EQ(tempTables(), 0);

    wAvzCNefactUnPartener->pPartener = QStringLiteral("G-Client");
    // Text left in the number edit must be gone once the dialog opens; nrEdit records that and is
    // expected empty.
    wAvzCNefactUnPartener->EditNrDoc->setText(QStringLiteral("left over"));
    QStringList shown;
    QString current, heading, nrEdit;
    int whileOpen = -1;
    bool connected = false;
    s.onModal(QStringLiteral("wAvzCNefactUnPartener"), [&](QDialog *) {
        whileOpen = tempTables();
        connected = dmCon->conQiv->connected();
        shown = listed();
        current = wAvzCNefactUnPartener->dsAvizeNefacturate->fieldByName(QStringLiteral("nr_doc")).asString();
        heading = wAvzCNefactUnPartener->LabelTitlu->text();
        nrEdit = wAvzCNefactUnPartener->EditNrDoc->text();
        // a tick left in edit state is posted before the invoice is made
        auto *ds = wAvzCNefactUnPartener->dsAvizeNefacturate;
        // The tick stays in edit state when generation starts; G-N3 alone being invoiced shows it
        // was posted first.
        EXPECT_TRUE(ds->locate(QStringLiteral("nr_doc"), QStringLiteral("G-N3")));
        ds->edit();
        ds->fieldByName(QStringLiteral("selectat")).setValue(true);
        wAvzCNefactUnPartener->EditNrDoc->setText(QStringLiteral("G-FACT1"));
        wAvzCNefactUnPartener->ButtonGenCumulat->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    wAvzCNefactUnPartener->ShowModal();

    EXPECT_EQ(whileOpen, 1);
    EXPECT_TRUE(connected);
    // G-N3 is one day newer, so it leads; G-NE is already linked to an invoice, G-NA is cancelled
    // and G-X1 belongs to another partner, so none of them is listed.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("G-N3"), QStringLiteral("G-N2"), QStringLiteral("G-N1")}));
    EXPECT_EQ(current, QStringLiteral("G-N2"));
    EXPECT_EQ(heading, QStringLiteral("Avize nefacturate la partenerul G-Client"));
    EXPECT_EQ(nrEdit, QString());
    EXPECT_EQ(s.messages(), QStringList{QStringLiteral("S-a generat factura nr = G-FACT1")});
    EXPECT_EQ(invoicedFrom(), QStringLiteral("G-N3"));
    // closed: the session and its table are gone; the other screens keep their rows and reconnect
    EXPECT_FALSE(dmCon->conQiv->connected());
    // With the temporary table gone, the browser keeps its row count, and a refresh succeeds on a
    // fresh connection and gives the same count.
    EXPECT_EQ(tempTables(), 0);
    EXPECT_EQ(dmQiv_cl->dsDocClientiAvzC->recordCount(), before);
    EXPECT_NO_THROW(dmQiv_cl->dsDocClientiAvzC->refresh());
    EXPECT_EQ(dmQiv_cl->dsDocClientiAvzC->recordCount(), before);
}

TEST_F(InvoicingTest, SelectAllNecumulatAndFailuresKeepTheDialogOpen)
{
    ui::ScriptedDialogs s;
    wAvzCNefactUnPartener->pPartener = QStringLiteral("G-Client");
    QStringList ticks, afterDeselect;
    s.onModal(QStringLiteral("wAvzCNefactUnPartener"), [&](QDialog *d) {
        // nothing ticked: the server refuses, the dialog stays open
        wAvzCNefactUnPartener->ButtonGenNecumulat->click();
        // The refusal of an empty selection keeps the dialog open, so the handler can go on
        // ticking.
        EXPECT_TRUE(d->isVisible());
        wAvzCNefactUnPartener->ButtonSelectatiTot->click();
        ticks = wqivtest::shown(wAvzCNefactUnPartener->dsAvizeNefacturate, QStringLiteral("selectat"));
        wAvzCNefactUnPartener->ButtonDeselectati->click();
        afterDeselect = wqivtest::shown(wAvzCNefactUnPartener->dsAvizeNefacturate, QStringLiteral("selectat"));
        wAvzCNefactUnPartener->ButtonSelectatiTot->click();
        wAvzCNefactUnPartener->ButtonGenNecumulat->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    wAvzCNefactUnPartener->ShowModal();
    ASSERT_EQ(s.messages().size(), 2) << s.messages().join(u'|').toStdString();
    EXPECT_EQ(s.errors(), QStringList{QStringLiteral("Nu ati selectat niciun aviz.")});
    EXPECT_TRUE(s.messages()[1].startsWith(QStringLiteral("S-a generat factura nr = ")));
    EXPECT_GT(s.messages()[1].size(), QStringLiteral("S-a generat factura nr = ").size());
    EXPECT_EQ(ticks.size(), 3);
    // After select all, the three selectat values are equal; after deselect they are equal again
    // but differ from the first, so each button set every row.
    EXPECT_EQ(ticks.count(ticks.first()), 3);
    EXPECT_EQ(afterDeselect.count(afterDeselect.first()), 3);
    EXPECT_NE(ticks.first(), afterDeselect.first());
    EXPECT_EQ(invoicedFrom(), QStringLiteral("G-N1 G-N2 G-N3"));
    // The invoice linked to G-N1 holds three lines, one for each ticked note's single line, so
    // lines of different notes are not merged.
    EXPECT_EQ(value(QStringLiteral("select count(*) from doc_poz p join doc_creare c on c.data_doc = p.data_doc and "
                                   "c.tip_doc = p.tip_doc and c.nr_doc = p.nr_doc where c.nr_doc_sursa = 'G-N1' and "
                                   "p.tip_doc = 'FactCI'")),
              QStringLiteral("3")); // one invoice line per note line
    EXPECT_EQ(tempTables(), 0);

    // a partner without notes: an empty list; generating still asks the server, which refuses
    s.clear();
    // A partner with no notes: the list is empty, the generate button still reaches the server,
    // and the connection and temporary table are gone afterwards.
    wAvzCNefactUnPartener->pPartener = QStringLiteral("G-Fara avize");
    int rows = -1;
    s.onModal(QStringLiteral("wAvzCNefactUnPartener"), [&](QDialog *) {
        rows = wAvzCNefactUnPartener->dsAvizeNefacturate->recordCount();
        wAvzCNefactUnPartener->ButtonGenCumulat->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    wAvzCNefactUnPartener->ShowModal();
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(s.errors(), QStringList{QStringLiteral("Nu ati selectat niciun aviz.")});
    EXPECT_FALSE(dmCon->conQiv->connected());
    EXPECT_EQ(tempTables(), 0);
}

TEST_F(InvoicingTest, TicksInTheGridArePostedToTheSessionTable)
{
    ui::ScriptedDialogs s;
    wAvzCNefactUnPartener->pPartener = QStringLiteral("G-Client");
    bool otherEditable = true;
    s.onModal(QStringLiteral("wAvzCNefactUnPartener"), [&](QDialog *) {
        auto *m = wAvzCNefactUnPartener->LinkGridToDataSourceBindSourceDB1;
        int tick = -1, nr = -1;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->columns()[c].field == QLatin1String("selectat"))
                tick = c;
            if (m->columns()[c].field == QLatin1String("nr_doc"))
                nr = c;
        }
        EXPECT_EQ(tick, 0);
        // Neither editable nor checkable on nr_doc, so in this grid only the tick column can be
        // changed.
        otherEditable = m->flags(m->index(0, nr)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        // rows: G-N3, G-N2, G-N1; moving to the next row posts the first tick, the second is
        // still pending when the invoice is asked for
        EXPECT_TRUE(m->setData(m->index(0, tick), Qt::Checked, Qt::CheckStateRole));
        // Rows 0 and 2 are G-N3 and G-N1; ticking row 2 moves off row 0 and posts its tick, while
        // row 2 stays in edit until the generate click posts it, as the result G-N1 G-N3 shows.
        EXPECT_TRUE(m->setData(m->index(2, tick), Qt::Checked, Qt::CheckStateRole));
        EXPECT_TRUE(wAvzCNefactUnPartener->dsAvizeNefacturate->isEditing());
        wAvzCNefactUnPartener->ButtonGenNecumulat->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    wAvzCNefactUnPartener->ShowModal();
    EXPECT_FALSE(otherEditable);
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join(u'|').toStdString();
    EXPECT_EQ(invoicedFrom(), QStringLiteral("G-N1 G-N3"));
    EXPECT_EQ(tempTables(), 0);
}

// The list's navigator moves through the notes and ticks one: edit, tick, post.
TEST_F(InvoicingTest, NavigatorMovesAndPostsATick)
{
    ui::ScriptedDialogs s;
    wAvzCNefactUnPartener->pPartener = QStringLiteral("G-Client");
    s.onModal(QStringLiteral("wAvzCNefactUnPartener"), [&](QDialog *) {
        ui::Navigator *nav = wAvzCNefactUnPartener->BindNavigator1;
        auto *ds = wAvzCNefactUnPartener->dsAvizeNefacturate;
        EXPECT_TRUE(nav->isVisible());
        EXPECT_EQ(nav->dataset(), ds);
        // rows: G-N3, G-N2, G-N1
        EXPECT_TRUE(nav->click(ui::Navigator::Last));
        // Last lands on G-N1 and Prior on G-N2, the order of the list being newest first.
        EXPECT_EQ(ds->fieldByName(QStringLiteral("nr_doc")).asString(), QStringLiteral("G-N1"));
        EXPECT_TRUE(nav->click(ui::Navigator::Prior));
        EXPECT_EQ(ds->fieldByName(QStringLiteral("nr_doc")).asString(), QStringLiteral("G-N2"));
        // Edit, set the tick, then Post through the navigator; the dataset must leave edit state
        // before generating.
        EXPECT_TRUE(nav->click(ui::Navigator::Edit));
        ds->fieldByName(QStringLiteral("selectat")).setValue(true);
        EXPECT_TRUE(nav->click(ui::Navigator::Post));
        EXPECT_FALSE(ds->isEditing());
        wAvzCNefactUnPartener->ButtonGenCumulat->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    wAvzCNefactUnPartener->ShowModal();
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join(u'|').toStdString();
    EXPECT_EQ(invoicedFrom(), QStringLiteral("G-N2"));
}

// The shared list is closed after TearDown, so filtering and invoicing fail with their messages
// and no modal dialog opens.
TEST_F(InvoicingTest, AllPartnersListGuardsAndOpensOnePartnersNotes)
{
    ui::ScriptedDialogs s;
    // closed list: the filter and the invoice refuse
    EXPECT_EQ(wqivtest::failureOf([] { wAvizeNefacturate->ButtonFilterClick(); }),
              QStringLiteral("Apasati butonul \"Cauta\""));
    EXPECT_EQ(wqivtest::failureOf([] { wAvizeNefacturate->ButtonGenereazaFactClick(); }),
              QStringLiteral("Apasati butonul \"Cauta\"."));
    EXPECT_TRUE(s.modals().isEmpty());

    // Only G- numbers are kept below, since other rows in the company database may also be listed.
    wAvizeNefacturate->show(); // opens the list
    ASSERT_TRUE(wAvizeNefacturate->dsAvizeNefact->active());
    QStringList mine;
    for (const QString &nr : wqivtest::shown(wAvizeNefacturate->dsAvizeNefact, QStringLiteral("nr_doc")))
        if (nr.startsWith(QLatin1String("G-")))
            mine << nr;
    // the export invoice does not count here; cancelled notes never do
    // by partner, then date
    EXPECT_EQ(mine, (QStringList{QStringLiteral("G-X1"), QStringLiteral("G-N1"), QStringLiteral("G-N2"),
                                 QStringLiteral("G-NE"), QStringLiteral("G-N3")}));

    // Invoicing from the list opens the single-partner dialog for the partner of the current row,
    // here G-Client.
    ASSERT_TRUE(wAvizeNefacturate->dsAvizeNefact->locate(QStringLiteral("nr_doc"), QStringLiteral("G-N2")));
    QString partner;
    s.onModal(QStringLiteral("wAvzCNefactUnPartener"), [&](QDialog *) {
        partner = wAvzCNefactUnPartener->pPartener;
        auto *ds = wAvzCNefactUnPartener->dsAvizeNefacturate;
        EXPECT_TRUE(ds->locate(QStringLiteral("nr_doc"), QStringLiteral("G-N1")));
        ds->edit();
        ds->fieldByName(QStringLiteral("selectat")).setValue(true);
        ds->post();
        wAvzCNefactUnPartener->EditNrDoc->clear();
        wAvzCNefactUnPartener->ButtonGenCumulat->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    // The click opens the single-partner dialog, so the handler above runs inside it.
    wAvizeNefacturate->ButtonGenereazaFact->click();
    EXPECT_EQ(partner, QStringLiteral("G-Client"));
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join(u'|').toStdString();
    EXPECT_EQ(invoicedFrom(), QStringLiteral("G-N1"));
    // refreshed after the dialog: the invoiced note is gone
    EXPECT_FALSE(wqivtest::shown(wAvizeNefacturate->dsAvizeNefact, QStringLiteral("nr_doc")).contains(QStringLiteral("G-N1")));
    // G-N1 no longer appears once the list is refreshed after the dialog, and the temporary table
    // is gone.
    EXPECT_EQ(tempTables(), 0);
}

// SetUp runs again for each case, because the first change cancels G-N2 and the second needs all
// notes back.
TEST_F(InvoicingTest, ANoteCancelledOrDeletedByAnotherUserWhileTheListIsOpenIsNotInvoiced)
{
    const struct
    {
        QString change, refusal;
    } cases[] = {
        {QStringLiteral("update doc set data_anulare = current_date where nr_doc = 'G-N2'"),
         QStringLiteral("Avizul G-N2 este anulat.")},
        {QStringLiteral("delete from doc where nr_doc = 'G-N1'"), QStringLiteral("Avizul G-N1 nu mai exista.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change.toStdString());
        SetUp();
        ui::ScriptedDialogs s;
        wAvzCNefactUnPartener->pPartener = QStringLiteral("G-Client");
        bool stayedOpen = false;
        s.onModal(QStringLiteral("wAvzCNefactUnPartener"), [&](QDialog *d) {
            wAvzCNefactUnPartener->ButtonSelectatiTot->click();
            // another user changes one of the listed notes meanwhile
            sql(c.change);
            // The change is made through the test's own SQL connection between ticking and
            // generating, so the list the dialog holds is stale.
            wAvzCNefactUnPartener->ButtonGenCumulat->click();
            stayedOpen = d->isVisible();
            return ui::ScriptedDialogs::UseDialogResult;
        });
        wAvzCNefactUnPartener->ShowModal();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(s.errors(), QStringList{c.refusal});
        // nothing of the invoice is kept, not even for the notes still valid
        EXPECT_EQ(invoicedFrom(), QString());
        // Besides the links, no FactCI document of G-Client is left after the refusal.
        EXPECT_EQ(value(QStringLiteral("select count(*) from doc where tip_doc = 'FactCI' and partener = 'G-Client'")),
                  QStringLiteral("0"));
    }
}

TEST_F(InvoicingTest, NotesInDifferentCurrenciesAreNotAddedUpInOneInvoice)
{
    ui::ScriptedDialogs s;
    // G-N1 is moved to EUR while G-N2 and G-N3 stay in Lei, so a cumulated invoice over all three
    // is refused and nothing is written.
    sql(QStringLiteral("update doc set moneda = 'EUR' where nr_doc = 'G-N1'"));
    wAvzCNefactUnPartener->pPartener = QStringLiteral("G-Client");
    s.onModal(QStringLiteral("wAvzCNefactUnPartener"), [&](QDialog *) {
        wAvzCNefactUnPartener->ButtonSelectatiTot->click();
        wAvzCNefactUnPartener->ButtonGenCumulat->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    wAvzCNefactUnPartener->ShowModal();
    EXPECT_EQ(s.errors(), QStringList{QStringLiteral("Avizele selectate au monede diferite.")});
    EXPECT_EQ(invoicedFrom(), QString());
    EXPECT_EQ(value(QStringLiteral("select count(*) from doc where tip_doc = 'FactCI' and partener = 'G-Client'")),
              QStringLiteral("0"));
}

} // namespace
