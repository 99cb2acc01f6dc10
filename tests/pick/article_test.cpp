/*
 * Drives the article picker mArticolCauta through the seam as a user would. It has three tabs (in
 * stock, services, stockables), each with a search button, a list and a filter box, plus
 * dsSelected, a selection list that Select appends to and that survives Cancel. TearDown puts the
 * shared instance back after each test: criteria at their first entry, the three lists closed and
 * unfiltered, the selection emptied. Without that, each test would start from what the previous
 * one left. selection() reads dsSelected as ordered (articol, cant) pairs for the tests to
 * compare.
 */
#include "PickTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

using namespace picktest;

namespace {

class ArticlePicker : public ::testing::Test
{
protected:
    // Static so the test lambdas, which capture nothing, can still reach the process-wide picker.
    static TmArticolCauta *a() { return mArticolCauta; }
    void TearDown() override
    {
        // FilterFollowsCriterionAndSwitchingRemovesIt switches the stockables criterion to
        // cod_art, and without this reset the next test would start there.
        for (QComboBox *c : {a()->ComboBoxCriteriuFiltruInStoc, a()->ComboBoxCriteriuFiltruServicii,
                             a()->ComboBoxCriteriuFiltruStocabile})
            c->setCurrentIndex(0);
        // Closed and unfiltered, so no test finds a list, or a filter on it, that an earlier test
        // opened.
        for (data::Query *q : {a()->dsArtInStoc, a()->dsArtServ, a()->dsArtStocabile}) {
            q->close();
            q->setFiltered(false);
        }
        // Emptied only when open; the guard avoids touching a selection list that is not active.
        if (a()->dsSelected->active())
            a()->dsSelected->emptyDataset();
    }
    // One pair per row in dataset order, so an article chosen twice appears as two pairs.
    static QList<std::pair<QString, double>> selection()
    {
        QList<std::pair<QString, double>> out;
        data::Dataset *s = a()->dsSelected;
        for (int r = 0; r < s->recordCount(); ++r)
            out.append({s->valueAt(r, s->fieldByName(QStringLiteral("articol")).index()).toString(),
                        s->valueAt(r, s->fieldByName(QStringLiteral("cant")).index()).toDouble()});
        return out;
    }
};

// Of the six stock rows, three remain. PMA sits at another work point with no wms service, PMR is
// the reservation warehouse, and P-Cana at PM1 holds 0. PMX, at another point but served by wms,
// stays.
TEST_F(ArticlePicker, InStockListsTheUsersAndOutsourcedWarehouses)
{
    ui::ScriptedDialogs seam;
    pick(seam, a(), [](QDialog *) {
        a()->Button3->click();
        QStringList rows;
        data::Dataset *ds = a()->dsArtInStoc;
        for (int r = 0; r < ds->recordCount(); ++r)
            rows << ds->valueAt(r, ds->fieldByName(QStringLiteral("articol")).index()).toString() + u'@' +
                        ds->valueAt(r, ds->fieldByName(QStringLiteral("magazie_sursa")).index()).toString();
        // not the other work point's warehouse, not the reservation one, not a zero stock
        EXPECT_EQ(own(rows), (QStringList{QStringLiteral("P-Cafea boabe@PM1"), QStringLiteral("P-Cafea boabe@PMX"),
                                          QStringLiteral("p-cafea macinata@PM1")}));
        EXPECT_EQ(a()->LinkGridToDataSourceBindSourceDB1->headerData(0, Qt::Horizontal).toString(),
                  QStringLiteral("cantitate"));
        a()->ButtonCancel->click();
    });
}

TEST_F(ArticlePicker, FilterFollowsCriterionAndSwitchingRemovesIt)
{
    ui::ScriptedDialogs seam;
    // Edit3, the stockables filter box, is disabled until that tab's search (Button9) runs.
    pick(seam, a(), [](QDialog *) {
        EXPECT_FALSE(a()->Edit3->isEnabled());
        a()->Button9->click(); // "Stocabile"
        EXPECT_TRUE(a()->Edit3->isEnabled());
        data::Query *ds = a()->dsArtStocabile;
        EXPECT_FALSE(own(shown(ds, QStringLiteral("articol"))).contains(QStringLiteral("P-Montaj")));

        // Typed text becomes a prefix filter on the current criterion, "articol = 'p-caf*'", and
        // it matches both "P-Cafea boabe" and "p-cafea macinata" regardless of case.
        a()->Edit3->setText(QStringLiteral("p-caf"));
        EXPECT_EQ(ds->filter(), QStringLiteral("articol = 'p-caf*'"));
        EXPECT_EQ(sorted(shown(ds, QStringLiteral("articol"))),
                  sorted({QStringLiteral("P-Cafea boabe"), QStringLiteral("p-cafea macinata")}));

        // Switching the criterion clears the box and the filter. All three stockable articles
        // (P-Cafea boabe, p-cafea macinata, P-Cana) show again, and the services are absent.
        a()->ComboBoxCriteriuFiltruStocabile->setCurrentIndex(
            a()->ComboBoxCriteriuFiltruStocabile->findText(QStringLiteral("cod_art")));
        EXPECT_FALSE(ds->filtered());
        EXPECT_TRUE(a()->Edit3->text().isEmpty());
        EXPECT_EQ(own(shown(ds, QStringLiteral("articol"))).size(), 3);

        // "CAF*" on cod_art keeps CAF1 and caf2 and drops CAN1.
        a()->Edit3->setText(QStringLiteral("CAF"));
        EXPECT_EQ(ds->filter(), QStringLiteral("cod_art = 'CAF*'"));
        EXPECT_EQ(sorted(shown(ds, QStringLiteral("cod_art"))), sorted({QStringLiteral("CAF1"), QStringLiteral("caf2")}));

        // another tab's filter is its own
        a()->Button4->click();
        EXPECT_TRUE(ds->filtered());
        EXPECT_FALSE(a()->dsArtServ->filtered());

        // a new search empties the box and the filter
        a()->Button9->click();
        EXPECT_FALSE(ds->filtered());
        EXPECT_TRUE(a()->Edit3->text().isEmpty());
        a()->ButtonCancel->click();
    });
}

// Select (Button1) adds a row with quantity 1 on each click and leaves the picker open, so
// P-Montaj picked twice gives two rows. Cancel ends with mrCancel, yet dsSelected keeps all three.
TEST_F(ArticlePicker, SameArticleTwiceGivesTwoRowsKeptAfterCancel)
{
    ui::ScriptedDialogs seam;
    const int first = pick(seam, a(), [](QDialog *d) {
        a()->Button4->click(); // "Servicii"
        ASSERT_TRUE(a()->dsArtServ->locate(QStringLiteral("articol"), QStringLiteral("P-Montaj")));
        a()->Button1->click();
        a()->Button1->click();
        ASSERT_TRUE(a()->dsArtServ->locate(QStringLiteral("articol"), QStringLiteral("P-Transport")));
        a()->Button1->click();
        EXPECT_TRUE(d->isVisible()) << "Select closed the picker";
        a()->ButtonCancel->click();
    });
    EXPECT_EQ(first, ui::mrCancel);
    EXPECT_EQ(selection(), (QList<std::pair<QString, double>>{
                               {QStringLiteral("P-Montaj"), 1.0}, {QStringLiteral("P-Montaj"), 1.0}, {QStringLiteral("P-Transport"), 1.0}}));
    // Both services carry 19, so whichever row is current reads 19.
    EXPECT_DOUBLE_EQ(a()->dsSelected->fieldByName(QStringLiteral("proc_tva")).asFloat(), 19.0);

    // next showing: the rows are still there; delete one, change a quantity, OK
    const int second = pick(seam, a(), [](QDialog *) {
        EXPECT_EQ(a()->dsSelected->recordCount(), 3);
        // Button8 deletes the current row, the first P-Montaj. After first() again, grid row 0 is
        // the remaining P-Montaj, and column 0 takes its quantity 2.5.
        a()->dsSelected->first();
        a()->Button8->click();
        a()->dsSelected->first();
        a()->LinkGridToDataSourceBindSourceDB4->setData(a()->LinkGridToDataSourceBindSourceDB4->index(0, 0), 2.5);
        a()->ButtonOK->click();
    });
    EXPECT_EQ(second, ui::mrOk);
    EXPECT_EQ(selection(), (QList<std::pair<QString, double>>{{QStringLiteral("P-Montaj"), 2.5},
                                                              {QStringLiteral("P-Transport"), 1.0}}));
}

// Button2 is Select before any search: the picker shows its message and appends nothing.
TEST_F(ArticlePicker, SelectWithoutListIsRefused)
{
    ui::ScriptedDialogs seam;
    pick(seam, a(), [](QDialog *) {
        a()->Button2->click();
        a()->ButtonCancel->click();
    });
    EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("Apasati butonul \"Cauta\".")});
    EXPECT_EQ(a()->dsSelected->recordCount(), 0);
}

} // namespace

// Enter in a tab's filter box chooses the row the filter leaves, as the tab's "Select" does.
TEST_F(ArticlePicker, EnterInAFilterBoxSelectsTheRowItLeaves)
{
    // Each case reaches its tab's search button and filter box through function pointers, which
    // the capture-less lambdas convert to. The typed prefix leaves the one fixture row, and Enter
    // appends it with quantity 1, so after three cases the selection holds three rows.
    struct Case
    {
        int tab;
        QPushButton *(*search)();
        QLineEdit *(*filter)();
        const char *typed;
        const char *chosen;
    };
    const Case cases[] = {
        {0, [] { return a()->Button3; }, [] { return a()->Edit1; }, "p-cafea m", "p-cafea macinata"},
        {1, [] { return a()->Button4; }, [] { return a()->Edit2; }, "P-Mon", "P-Montaj"},
        {2, [] { return a()->Button9; }, [] { return a()->Edit3; }, "P-Can", "P-Cana"},
    };
    ui::ScriptedDialogs seam;
    pick(seam, a(), [&](QDialog *) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.chosen);
            a()->TabControl1->setCurrentIndex(c.tab);
            c.search()->click();
            c.filter()->setFocus();
            c.filter()->setText(QString::fromLatin1(c.typed));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(c.filter(), &enter);
            ASSERT_FALSE(selection().isEmpty());
            EXPECT_EQ(selection().last(), (std::pair<QString, double>{QString::fromLatin1(c.chosen), 1.0}));
        }
        EXPECT_EQ(selection().size(), 3);
        EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join('\n').toStdString();
        a()->ButtonCancel->click();
    });
}
