/*
 * Tests wDocVerificaPret, which compares a client document's line prices with price-policy prices
 * and writes the policy price into ticked lines. SetUp removes PC- documents and any refusing
 * trigger, closes a dataset left open, then writes FactCI PC-1 with four lines. setKey must point
 * the dialog at a document before ShowModal or FormShow reads it. Some tests act through onModal
 * handlers while the modal is open; others call FormShow and work the grid model directly. The
 * database is then checked with prices() and value().
 */
#include "platform/data/DisplayFormat.h"
#include "platform/ui/Grid.h"

#include "PriceTestSupport.h"

#include <QLabel>
#include <QPushButton>

using namespace pricetest;

namespace {

class PolicyCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        allowLines();
        sql(QStringLiteral("delete from doc where nr_doc like 'PC-%'"));
        // A pending edit is cancelled before closing, so no row change from an earlier test
        // carries into this one.
        if (wDocVerificaPret->dsVerificaPret->active()) {
            if (wDocVerificaPret->dsVerificaPret->isEditing())
                wDocVerificaPret->dsVerificaPret->cancel();
            wDocVerificaPret->dsVerificaPret->close();
        }
        // lines: a client price of its own policy that differs, one equal to the general policy,
        // one without any policy price, one differing from the general policy
        document(QStringLiteral("FactCI"), QStringLiteral("PC-1"), QStringLiteral("PC-Client"), QStringLiteral("Lei"),
                 {{"PC-A1", "10"}, {"PC-A2", "20"}, {"PC-A3", "7"}, {"PC-A4", "9"}});
    }
    void TearDown() override { allowLines(); }

    static void setKey(const QString &kind, const QString &nr)
    {
        wDocVerificaPret->pDataDoc = docDate();
        wDocVerificaPret->pTipDoc = kind;
        wDocVerificaPret->pNrDoc = nr;
    }
    static QStringList column(const QString &field) { return wqivtest::shown(wDocVerificaPret->dsVerificaPret, field); }
    // Finds the column by field name rather than by position. If the field is missing, it records
    // a failure and returns an invalid index, so the caller's setData fails too.
    static QModelIndex cell(int row, const QString &field)
    {
        auto *m = wDocVerificaPret->LinkGridToDataSourceBindSourceDB1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->columns()[c].field == field)
                return m->index(row, c);
        ADD_FAILURE() << "no column " << field.toStdString();
        return {};
    }
    // The heading's window colour tells the states apart: tomato for a checkable document, crimson
    // for a refusal.
    static QColor headingColour() { return wDocVerificaPret->LabelTitlu->palette().color(QPalette::Window); }
};

TEST_F(PolicyCheckTest, OtherDocumentKindsAreRefusedBeforeAnythingIsRead)
{
    document(QStringLiteral("FactFI"), QStringLiteral("PC-F"), QStringLiteral("PC-Furnizor"), QStringLiteral("Lei"),
             {{"PC-A1", "1"}});
    // FactFI is a real stored document and is still refused. "factci" shows the kind is compared
    // case-sensitively, and an empty kind is refused too. Each refusal comes before the modal
    // opens, so no callback runs and the dataset stays closed.
    for (const QString &kind : {QStringLiteral("FactFI"), QStringLiteral("BC"), QStringLiteral("factci"), QString()}) {
        SCOPED_TRACE(kind.toStdString());
        ui::ScriptedDialogs s;
        setKey(kind, kind == QLatin1String("FactFI") ? QStringLiteral("PC-F") : QStringLiteral("PC-1"));
        bool called = false;
        EXPECT_EQ(wqivtest::failureOf([&] { wDocVerificaPret->ShowModal([&](int) { called = true; }); }),
                  QStringLiteral("Verificarea de pret se face doar pentru documentele: Cmd_C, AVZ_C, FactCI."));
        EXPECT_TRUE(s.modals().isEmpty());
        EXPECT_FALSE(called);
        EXPECT_FALSE(wDocVerificaPret->dsVerificaPret->active());
    }
}

TEST_F(PolicyCheckTest, ShowsEachLineBesideItsPolicyPriceAndTicksOnlyDifferentPrices)
{
    ui::ScriptedDialogs s;
    setKey(QStringLiteral("FactCI"), QStringLiteral("PC-1"));
    QString heading;
    QColor colour;
    bool enabled = false;
    // -5 is no dialog result, so it shows whether the callback ran at all.
    int result = -5;
    s.onModal("wDocVerificaPret", [&](QDialog *) {
        heading = wDocVerificaPret->LabelTitlu->text();
        colour = headingColour();
        enabled = wDocVerificaPret->ButtonModifica->isEnabled();
        return ui::mrCancel;
    });
    wDocVerificaPret->ShowModal([&](int r) { result = r; });
    EXPECT_EQ(result, ui::mrCancel);
    EXPECT_EQ(heading, QStringLiteral("Verifica pret FactCI nr. PC-1 din ") +
                           QLocale().toString(docDate(), data::shortDateFormat()));
    EXPECT_EQ(colour, QColor(QStringLiteral("tomato")));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(column("articol"), (QStringList{"PC-A1", "PC-A2", "PC-A3", "PC-A4"}));
    // the client's own policy wins over the general one for PC-A1; the ended one is never used
    EXPECT_EQ(column("ppolitica_pret"), (QStringList{"PC-Client", "PC-General", "", "PC-General"}));
    // Traced per line: PC-A1 10 against 12 differs and is ticked; PC-A2 20 equals 20 and cannot be
    // ticked. PC-A3 has only the ended policy, so its price is empty and perr names it. PC-A4 9
    // against 5 is ticked.
    EXPECT_EQ(column("ppret_vanz_fara_tva_lei"), (QStringList{"12", "20", "", "5"}));
    EXPECT_EQ(column("selectat"), (QStringList{"true", "false", "false", "true"}));
    EXPECT_EQ(column("selectabil"), (QStringList{"true", "false", "false", "true"}));
    const QStringList errs = column("perr");
    EXPECT_TRUE(errs[0].isEmpty());
    EXPECT_TRUE(errs[2].contains(QStringLiteral("PC-A3"))) << errs[2].toStdString();
    // nothing was written by looking
    EXPECT_EQ(prices("FactCI", "PC-1"), QStringLiteral("10 20 7 9"));
}

TEST_F(PolicyCheckTest, ModifyWritesThePolicyPriceIntoTheTickedLinesAndClosesWithOk)
{
    ui::ScriptedDialogs s;
    setKey(QStringLiteral("FactCI"), QStringLiteral("PC-1"));
    // Row 3 is unticked, so Modifica writes only row 0 (10 to 12) and PC-A4 keeps 9.
    // UseDialogResult reports the result that Modifica sets, which is mrOk.
    s.onModal("wDocVerificaPret", [&](QDialog *) {
        // the user leaves PC-A4 as it is
        EXPECT_TRUE(wDocVerificaPret->LinkGridToDataSourceBindSourceDB1->setData(cell(3, "selectat"), Qt::Unchecked,
                                                                                Qt::CheckStateRole));
        wDocVerificaPret->ButtonModifica->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    int result = -5;
    wDocVerificaPret->ShowModal([&](int r) { result = r; });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('|').toStdString();
    EXPECT_EQ(prices("FactCI", "PC-1"), QStringLiteral("12 20 7 9"));
    // the document's totals follow its lines
    EXPECT_EQ(value("select val_mon_marfa::float8::text from doc where nr_doc = 'PC-1'"),
              QString::number(2 * (12 + 20 + 7 + 9)));
}

TEST_F(PolicyCheckTest, TickIsRefusedWhereThePricesDoNotDiffer)
{
    ui::ScriptedDialogs s;
    setKey(QStringLiteral("FactCI"), QStringLiteral("PC-1"));
    // FormShow fills the grid without a modal, so the model can be worked directly while the
    // dialog state stays inspectable.
    wDocVerificaPret->FormShow();
    const QString refusal =
        QStringLiteral("Nu se poate selecta. Preturile trebuie sa fie diferite. Modificati direct pe document...");
    auto *model = wDocVerificaPret->LinkGridToDataSourceBindSourceDB1;
    // equal price, and no policy price at all
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        s.clear();
        EXPECT_FALSE(model->setData(cell(row, "selectat"), Qt::Checked, Qt::CheckStateRole));
        EXPECT_EQ(s.errors(), QStringList{refusal});
        EXPECT_EQ(column("selectat")[row], QStringLiteral("false"));
    }
    // Refused ticks leave no row in edit.
    EXPECT_FALSE(wDocVerificaPret->dsVerificaPret->isEditing());
    // a differing line can be unticked and ticked again
    s.clear();
    EXPECT_TRUE(model->setData(cell(0, "selectat"), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(model->setData(cell(0, "selectat"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(s.errors().isEmpty());
    // Posts row 0's re-tick before another row is moved to.
    wDocVerificaPret->dsVerificaPret->post();

    // ticked by code, the post is refused the same way
    data::Dataset *ds = wDocVerificaPret->dsVerificaPret;
    // scv 2 is PC-A2, whose prices are equal. Setting the field directly bypasses the grid's
    // check, but the post raises the same refusal, and cancel drops the change.
    ASSERT_TRUE(ds->locate(QStringLiteral("scv"), 2));
    ds->edit();
    ds->fieldByName(QStringLiteral("selectat")).setValue(true);
    EXPECT_EQ(wqivtest::failureOf([&] { ds->post(); }), refusal);
    ds->cancel();

    // the untouched policy-less line is never changed
    wDocVerificaPret->ButtonModificaClick();
    // Rows 0 and 3 are still ticked, so 10 becomes 12 and 9 becomes 5, while row 2 stays 7.
    EXPECT_EQ(prices("FactCI", "PC-1"), QStringLiteral("12 20 7 5"));
}

TEST_F(PolicyCheckTest, APriceTypedInTheGridIsWrittenWhenTheRowIsPosted)
{
    ui::ScriptedDialogs s;
    setKey(QStringLiteral("FactCI"), QStringLiteral("PC-1"));
    wDocVerificaPret->FormShow();
    auto *model = wDocVerificaPret->LinkGridToDataSourceBindSourceDB1;
    // Row 1 moves from 20 to 25, so it now differs from its policy.
    ASSERT_TRUE(model->setData(cell(1, "pret"), 25, Qt::EditRole));
    // Moving away from row 1 posts the typed price, and the database then holds 25.
    model->setCurrentRow(0); // leaving the row posts it
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('|').toStdString();
    EXPECT_EQ(prices("FactCI", "PC-1"), QStringLiteral("10 25 7 9"));
    // read back: the line now differs from its policy, but the user did not tick it
    EXPECT_EQ(column("selectabil")[1], QStringLiteral("true"));
    EXPECT_EQ(column("selectat")[1], QStringLiteral("false"));

    // a differing line the user unticked and typed over stays unticked
    ASSERT_TRUE(model->setData(cell(0, "selectat"), Qt::Unchecked, Qt::CheckStateRole));
    // Row 0 now holds 11, which differs from its policy price of 12, yet it stays unticked because
    // the user cleared the tick.
    ASSERT_TRUE(model->setData(cell(0, "pret"), 11, Qt::EditRole));
    model->setCurrentRow(3);
    EXPECT_EQ(column("selectat")[0], QStringLiteral("false"));
    EXPECT_EQ(column("selectat")[3], QStringLiteral("true"));

    // "Modifica" keeps both typed prices and writes the policy price only where ticked
    wDocVerificaPret->ButtonModificaClick();
    EXPECT_TRUE(s.errors().isEmpty()) << s.errors().join('|').toStdString();
    EXPECT_EQ(prices("FactCI", "PC-1"), QStringLiteral("11 25 7 5"));
}

TEST_F(PolicyCheckTest, NoLinesOrAnotherCurrencyTurnTheHeadingIntoTheRefusal)
{
    struct Case
    {
        const char *nr, *currency;
        bool withLines;
        QString refusal;
    };
    const QString notLei = QStringLiteral("Verificarea pretului se face numai la documente in Lei!");
    // "lei", "LEI" and a null currency are all refused, so the currency must be exactly "Lei". The
    // modal still opens, but its heading shows the refusal, Modifica is disabled and the dataset
    // stays closed.
    const Case cases[] = {
        {"PC-gol", "Lei", false, QStringLiteral("Document fara pozitii!")},
        {"PC-eur", "EUR", true, notLei},
        {"PC-lei", "lei", true, notLei},
        {"PC-LEI", "LEI", true, notLei},
        {"PC-nul", nullptr, true, notLei},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nr);
        document(QStringLiteral("Cmd_C"), c.nr, QStringLiteral("PC-Client"),
                 c.currency ? QString::fromLatin1(c.currency) : QString(),
                 c.withLines ? QList<QPair<QString, QString>>{{"PC-A1", "1"}} : QList<QPair<QString, QString>>{});
        ui::ScriptedDialogs s;
        setKey(QStringLiteral("Cmd_C"), c.nr);
        s.onModal("wDocVerificaPret", [&](QDialog *) {
            EXPECT_EQ(wDocVerificaPret->LabelTitlu->text(), c.refusal);
            EXPECT_EQ(headingColour(), QColor(QStringLiteral("crimson")));
            EXPECT_FALSE(wDocVerificaPret->ButtonModifica->isEnabled());
            EXPECT_FALSE(wDocVerificaPret->dsVerificaPret->active());
            return ui::mrCancel;
        });
        wDocVerificaPret->ShowModal();
        EXPECT_EQ(s.modals(), QStringList{"wDocVerificaPret"});
        EXPECT_TRUE(s.errors().isEmpty());
    }
    // the next good document is served again
    setKey(QStringLiteral("FactCI"), QStringLiteral("PC-1"));
    wDocVerificaPret->FormShow();
    EXPECT_TRUE(wDocVerificaPret->ButtonModifica->isEnabled());
    EXPECT_EQ(headingColour(), QColor(QStringLiteral("tomato")));
    EXPECT_EQ(wDocVerificaPret->dsVerificaPret->recordCount(), 4);
}

TEST_F(PolicyCheckTest, ARefusedLineStopsTheLoopKeepsEarlierLinesAndTheDialogOpen)
{
    // The trigger refuses scv 4, so Modifica writes row 0 (10 to 12) before the last ticked line
    // fails. The earlier write is kept, one error is shown and the dialog stays open.
    refuseLine(4);
    ui::ScriptedDialogs s;
    setKey(QStringLiteral("FactCI"), QStringLiteral("PC-1"));
    bool stillOpen = false;
    s.onModal("wDocVerificaPret", [&](QDialog *d) {
        wDocVerificaPret->ButtonModifica->click();
        stillOpen = d->isVisible();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    int result = -5;
    wDocVerificaPret->ShowModal([&](int r) { result = r; });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, ui::mrCancel);
    ASSERT_EQ(s.errors().size(), 1);
    EXPECT_TRUE(s.errors()[0].contains(QStringLiteral("PC refuz linia 4"))) << s.errors()[0].toStdString();
    EXPECT_EQ(prices("FactCI", "PC-1"), QStringLiteral("12 20 7 9"));
    data::Dataset *ds = wDocVerificaPret->dsVerificaPret;
    EXPECT_FALSE(ds->isEditing());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("scv")).asInteger(), 4);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("pret")).asFloat(), 9.0);
}

TEST_F(PolicyCheckTest, EveryShowReadsTheLinesAnew)
{
    ui::ScriptedDialogs s;
    setKey(QStringLiteral("FactCI"), QStringLiteral("PC-1"));
    s.onModal("wDocVerificaPret", [&](QDialog *) {
        wDocVerificaPret->LinkGridToDataSourceBindSourceDB1->setData(cell(0, "selectat"), Qt::Unchecked,
                                                                    Qt::CheckStateRole);
        return ui::mrCancel;
    });
    wDocVerificaPret->ShowModal();
    sql(QStringLiteral("update doc_poz set pret = 5 where nr_doc = 'PC-1' and scv = 4"));
    wDocVerificaPret->FormShow();
    EXPECT_EQ(column("selectat"), (QStringList{"true", "false", "false", "false"}));
    EXPECT_EQ(column("pret")[3], QStringLiteral("5"));
}

} // namespace
