/*
 * Tests the dialog that sets a supplier invoice's line prices from the supplier's own prices. The
 * form reads its document key from pDataDoc, pTipDoc and pNrDoc and fills dsDifPretDocVsFurnizor
 * with one row per line. OK copies supplier prices into the document, either for every line or
 * only for the current row. Each test builds its documents through the support helpers, sets the
 * key, and opens the form either modally under ScriptedDialogs or by calling FormShow directly. It
 * then checks the grid's columns and the stored prices. The fixture resets the shared form's query
 * and mode before every test, because they keep their state from test to test.
 */
#include "platform/data/DisplayFormat.h"
#include "platform/ui/Grid.h"

#include "PriceTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace pricetest;

namespace {

class SupplierCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Lifts any line refusal set by refuseLine, so a refusal from an earlier test cannot stop
        // this test's OK presses; TearDown does the same.
        allowLines();
        // Removes every document with a PC- number, so the fixed numbers used below can be created
        // again on each run.
        sql(QStringLiteral("delete from doc where nr_doc like 'PC-%'"));
        // The form's query keeps its state between tests, so a pending edit is cancelled rather
        // than posted, and the query is closed so each test's FormShow reads fresh data.
        data::Query *ds = wDocVerificaPretFurnizor->dsDifPretDocVsFurnizor;
        if (ds->active()) {
            if (ds->isEditing())
                ds->cancel();
            ds->close();
        }
        // Returns the form to the all-lines mode, since some tests leave the current-row button
        // checked.
        wDocVerificaPretFurnizor->RadioButtonToate->setChecked(true);
        // supplier prices: PC-A1 in the document's currency, PC-A2 in lei, none for PC-A3 (the
        // client's price of it must not count), PC-A4 with decimals
        document(QStringLiteral("FactFI"), QStringLiteral("PC-F1"), QStringLiteral("PC-Furnizor"),
                 QStringLiteral("EUR"), {{"PC-A1", "10.1"}, {"PC-A2", "20"}, {"PC-A3", "7"}, {"PC-A4", "9"}});
    }
    void TearDown() override { allowLines(); }

    // Sets the key the form reads when it is shown, so call it before FormShow or ShowModal; the
    // date is the same docDate() the document label is checked against.
    static void setKey(const QString &nr)
    {
        wDocVerificaPretFurnizor->pDataDoc = docDate();
        wDocVerificaPretFurnizor->pTipDoc = QStringLiteral("FactFI");
        wDocVerificaPretFurnizor->pNrDoc = nr;
    }
    // Returns the column's values as text, in the form the grid shows them, so an empty string
    // stands for a missing value.
    static QStringList column(const QString &field)
    {
        return wqivtest::shown(wDocVerificaPretFurnizor->dsDifPretDocVsFurnizor, field);
    }
};

TEST_F(SupplierCheckTest, ShowsTheDocumentBesideTheSuppliersPrices)
{
    // Answers the modal dialog through onModal and collects the error messages the form raises,
    // which tests read through errors().
    ui::ScriptedDialogs s;
    setKey(QStringLiteral("PC-F1"));
    QString partner, docText;
    // The labels are read while the dialog is open; returning mrCancel then closes it.
    s.onModal("wDocVerificaPretFurnizor", [&](QDialog *) {
        partner = wDocVerificaPretFurnizor->LabelPartener->text();
        docText = wDocVerificaPretFurnizor->LabelDoc->text();
        return ui::mrCancel;
    });
    // Starts at a value the test does not expect, so the check fails if the close callback is
    // never called.
    int result = -5;
    wDocVerificaPretFurnizor->ShowModal([&](int r) { result = r; });
    EXPECT_EQ(result, ui::mrCancel);
    EXPECT_EQ(partner, QStringLiteral("PC-Furnizor"));
    EXPECT_EQ(docText, QStringLiteral("FactFI nr. PC-F1 din ") + QLocale().toString(docDate(), data::shortDateFormat()));
    EXPECT_EQ(column("scv"), (QStringList{"1", "2", "3", "4"}));
    // The supplier prices are 11 EUR for PC-A1, 30 lei for PC-A2, none for PC-A3 and 6.25 EUR for
    // PC-A4, while the document's currency is EUR on every row.
    EXPECT_EQ(column("pret_la_furnizor"), (QStringList{"11", "30", "", "6.25"}));
    EXPECT_EQ(column("moneda_pret"), (QStringList{"EUR", "Lei", "", "EUR"}));
    EXPECT_EQ(column("moneda_doc"), (QStringList{"EUR", "EUR", "EUR", "EUR"}));
    // exact decimals: 10.1 - 11 is -0.9, not a binary neighbour of it
    EXPECT_EQ(value("select (pret - 11)::text from doc_poz where nr_doc = 'PC-F1' and scv = 1"),
              QStringLiteral("-0.90000"));
    // dif is the document price minus the supplier price, with no currency conversion and a
    // missing supplier price counted as zero: 10.1-11=-0.9, 20-30=-10, 7-0=7, 9-6.25=2.75.
    EXPECT_EQ(column("dif"), (QStringList{"-0.9", "-10", "7", "2.75"}));
}

TEST_F(SupplierCheckTest, OkWithToateCopiesEveryPriceInTheDocumentsCurrencyAndStaysOpen)
{
    ui::ScriptedDialogs s;
    setKey(QStringLiteral("PC-F1"));
    bool stillOpen = false;
    s.onModal("wDocVerificaPretFurnizor", [&](QDialog *d) {
        // OK is pressed from inside the modal loop, so d->isVisible() right after it shows whether
        // OK closed the dialog.
        wDocVerificaPretFurnizor->ButtonOK->click();
        stillOpen = d->isVisible();
        return ui::mrCancel;
    });
    wDocVerificaPretFurnizor->ShowModal();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('|').toStdString();
    // the lei price and the line without a supplier price are left alone
    EXPECT_EQ(prices("FactFI", "PC-F1"), QStringLiteral("11 20 7 6.25"));
    // the list was read again
    EXPECT_EQ(column("pret"), (QStringList{"11", "20", "7", "6.25"}));
    // Only the two EUR lines reach zero; the -10 and 7 stay because those lines were left
    // unchanged.
    EXPECT_EQ(column("dif"), (QStringList{"0", "-10", "7", "0"}));
}

TEST_F(SupplierCheckTest, OkWithArticolCurentChangesOnlyTheCurrentRow)
{
    ui::ScriptedDialogs s;
    setKey(QStringLiteral("PC-F1"));
    // FormShow fills the query without the modal loop, so the test can move the current row before
    // pressing OK.
    wDocVerificaPretFurnizor->FormShow();
    data::Dataset *ds = wDocVerificaPretFurnizor->dsDifPretDocVsFurnizor;
    ASSERT_TRUE(ds->locate(QStringLiteral("scv"), 4));
    wDocVerificaPretFurnizor->RadioButtonArticolCurent->setChecked(true);
    wDocVerificaPretFurnizor->ButtonOK->click();
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('|').toStdString();
    // Only the fourth line went from 9 to 6.25; the first keeps 10.1 even though its EUR supplier
    // price is 11.
    EXPECT_EQ(prices("FactFI", "PC-F1"), QStringLiteral("10.1 20 7 6.25"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("scv")).asInteger(), 4); // the refresh keeps the row

    // on a line whose supplier price is in another currency nothing happens
    ASSERT_TRUE(ds->locate(QStringLiteral("scv"), 2));
    wDocVerificaPretFurnizor->ButtonOK->click();
    EXPECT_TRUE(s.errors().isEmpty());
    EXPECT_EQ(prices("FactFI", "PC-F1"), QStringLiteral("10.1 20 7 6.25"));
}

TEST_F(SupplierCheckTest, ADocumentWithoutLinesShowsOneEmptyRowAndOkChangesNothing)
{
    document(QStringLiteral("FactFI"), QStringLiteral("PC-F0"), QStringLiteral("PC-Furnizor"), QStringLiteral("EUR"),
             {});
    ui::ScriptedDialogs s;
    setKey(QStringLiteral("PC-F0"));
    wDocVerificaPretFurnizor->FormShow();
    // The document header still gives one row, with an empty scv.
    EXPECT_EQ(column("scv"), QStringList{""});
    EXPECT_EQ(wDocVerificaPretFurnizor->LabelPartener->text(), QStringLiteral("PC-Furnizor"));
    // Both modes are pressed in turn on that row, and neither may raise an error or create a line.
    for (QRadioButton *mode : {wDocVerificaPretFurnizor->RadioButtonToate, wDocVerificaPretFurnizor->RadioButtonArticolCurent}) {
        mode->setChecked(true);
        wDocVerificaPretFurnizor->ButtonOK->click();
    }
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('|').toStdString();
    EXPECT_EQ(value("select count(*) from doc_poz where nr_doc = 'PC-F0'"), QStringLiteral("0"));
    // PC-F1, made by SetUp, keeps all its original prices, so OK on PC-F0 reached no other
    // document.
    EXPECT_EQ(prices("FactFI", "PC-F1"), QStringLiteral("10.1 20 7 9"));
}

TEST_F(SupplierCheckTest, ARefusedLineStopsTheLoopAndIsCancelled)
{
    // Two PC-A4 lines surround a PC-A1 line, so the loop changes the first line, meets the refused
    // second line, and has the third still to do.
    document(QStringLiteral("FactFI"), QStringLiteral("PC-F2"), QStringLiteral("PC-Furnizor"), QStringLiteral("EUR"),
             {{"PC-A4", "1"}, {"PC-A1", "1"}, {"PC-A4", "2"}});
    refuseLine(2);
    ui::ScriptedDialogs s;
    setKey(QStringLiteral("PC-F2"));
    wDocVerificaPretFurnizor->FormShow();
    wDocVerificaPretFurnizor->ButtonOK->click();
    ASSERT_EQ(s.errors().size(), 1);
    EXPECT_TRUE(s.errors()[0].contains(QStringLiteral("PC refuz linia 2"))) << s.errors()[0].toStdString();
    // The first line took 6.25, the refused second line kept 1, and the third line kept 2 because
    // the loop stopped.
    EXPECT_EQ(prices("FactFI", "PC-F2"), QStringLiteral("6.25 1 2"));
    data::Dataset *ds = wDocVerificaPretFurnizor->dsDifPretDocVsFurnizor;
    EXPECT_FALSE(ds->isEditing());
    // The current row shows the stored price 1, not the supplier's 11, since the refused edit was
    // cancelled.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("pret")).asFloat(), 1.0);

    // once the refusal is gone the same press finishes the job
    allowLines();
    s.clear();
    wDocVerificaPretFurnizor->ButtonOK->click();
    EXPECT_TRUE(s.errors().isEmpty());
    // The second press redoes every EUR line, giving 6.25, 11 and 6.25.
    EXPECT_EQ(prices("FactFI", "PC-F2"), QStringLiteral("6.25 11 6.25"));
}

} // namespace
