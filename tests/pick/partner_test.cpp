/*
 * Tests the partner-choosing dialog mParteneriCauta against the test database. Each test drives it
 * through pick() with a ScriptedDialogs seam and a callback that works its controls while it is
 * open: Button1 or Button3 loads the list, Edit1 filters it, Button2 selects and ButtonCancel
 * cancels. Each test then checks what the dialog left in dmCon's three selected-partner fields.
 * SetUp primes those fields with sentinel values, so a field left unchanged can be told from one
 * that was cleared. The same mParteneriCauta serves every test, so TearDown empties the filter and
 * closes both datasets before the next test.
 */
#include "PickTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

using namespace picktest;

namespace {

class PartnerPicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dmCon->SelPartener = QStringLiteral("before");
        dmCon->SelPartenerPL = QStringLiteral("before-pl");
        dmCon->SelPartenerMonedaDefault = QStringLiteral("XXX");
    }
    // Clearing Edit1 first drops the filter, so the next test's search is not narrowed by text
    // typed here.
    void TearDown() override
    {
        mParteneriCauta->Edit1->clear();
        mParteneriCauta->dsParteneri->close();
        mParteneriCauta->dsPartenerPL->close();
    }
    static TmParteneriCauta *p() { return mParteneriCauta; }
};

// Typing "p-alf" becomes the pattern 'p-alf*' and matches three partners whose names differ only
// in case. This shows the filter ignores case. A quote in the typed text is doubled inside the
// pattern.
TEST_F(PartnerPicker, FilterTypedInLowerCaseKeepsAnyCaseAndDoublesQuote)
{
    ui::ScriptedDialogs seam;
    pick(seam, p(), [](QDialog *) {
        EXPECT_FALSE(p()->Edit1->isEnabled()) << "filter box enabled before any search";
        p()->Button1->click();
        EXPECT_TRUE(p()->Edit1->isEnabled());

        p()->Edit1->setText(QStringLiteral("p-alf"));
        EXPECT_EQ(p()->dsParteneri->filter(), QStringLiteral("partener = 'p-alf*'"));
        EXPECT_EQ(sorted(shown(p()->dsParteneri, QStringLiteral("partener"))),
                  sorted({QStringLiteral("p-alfa market"), QStringLiteral("P-Alfa SRL"), QStringLiteral("P-ALFONS")}));
        // The grid model is checked as well as the dataset, because a filter that changes the
        // dataset but not the grid would leave stale rows on screen.
        EXPECT_EQ(p()->LinkGridToDataSourceBindSourceDB1->rowCount(), 3) << "grid not reloaded";

        p()->Edit1->setText(QStringLiteral("p-o'n"));
        EXPECT_EQ(p()->dsParteneri->filter(), QStringLiteral("partener = 'p-o''n*'"));
        EXPECT_EQ(shown(p()->dsParteneri, QStringLiteral("partener")), QStringList{QStringLiteral("P-O'Neill")});

        // a filter typed before stays on the next search's list
        p()->Edit1->setText(QStringLiteral("P-ALFA"));
        p()->Button1->click();
        EXPECT_EQ(sorted(shown(p()->dsParteneri, QStringLiteral("partener"))),
                  sorted({QStringLiteral("p-alfa market"), QStringLiteral("P-Alfa SRL")}));

        p()->Edit1->clear();
        // An empty filter box turns filtering off entirely rather than leaving an empty pattern.
        // The full list from Button1 still omits P-Retras, so this search leaves out retired
        // partners.
        EXPECT_FALSE(p()->dsParteneri->filtered());
        const QStringList all = shown(p()->dsParteneri, QStringLiteral("partener"));
        EXPECT_TRUE(all.contains(QStringLiteral("P-Beta")));
        EXPECT_FALSE(all.contains(QStringLiteral("P-Retras"))) << "retired partner listed";
        p()->ButtonCancel->click();
    });
    // Any message box raised during the run shows up in seam.messages(). The messages are joined
    // with '|' so a failure prints all of them.
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(u'|').toStdString();
}

TEST_F(PartnerPicker, SelectLeavesPartnerWorkPointAndCurrency)
{
    struct Case
    {
        const char *partner;
        const char *workPoint; // the work point made current, null: the first shown
        const char *selPL;
        const char *selMoneda;
    };
    // With no work point located, the first one shown is taken, e.g. PL-Depozit for P-Alfa SRL.
    // Partners with no work point or no default currency must clear the "before" sentinels to
    // empty strings, not leave them in place.
    const Case cases[] = {
        {"P-Alfa SRL", nullptr, "PL-Depozit", "EUR"},
        {"P-Alfa SRL", "PL-Magazin", "PL-Magazin", "EUR"},
        {"P-ALFONS", nullptr, "PL-Sediu", "Lei"},
        {"p-alfa market", nullptr, "", ""}, // no work point, no default currency
        {"P-O'Neill", nullptr, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.partner);
        ui::ScriptedDialogs seam;
        const int result = pick(seam, p(), [&c](QDialog *) {
            p()->Button1->click();
            ASSERT_TRUE(p()->dsParteneri->locate(QStringLiteral("partener"), QString::fromUtf8(c.partner)));
            if (c.workPoint) {
                ASSERT_TRUE(p()->dsPartenerPL->locate(QStringLiteral("partener_punct_lucru"),
                                                      QString::fromUtf8(c.workPoint)));
            }
            p()->Button2->click();
        });
        EXPECT_EQ(result, ui::mrOk);
        EXPECT_EQ(dmCon->SelPartener, QString::fromUtf8(c.partner));
        EXPECT_EQ(dmCon->SelPartenerPL, QString::fromUtf8(c.selPL));
        EXPECT_EQ(dmCon->SelPartenerMonedaDefault, QString::fromUtf8(c.selMoneda));
    }
}

// Enter in the filter box chooses the partner the filter leaves, as "Select" does.
TEST_F(PartnerPicker, EnterInTheFilterBoxSelectsThePartnerItLeaves)
{
    ui::ScriptedDialogs seam;
    const int result = pick(seam, p(), [](QDialog *) {
        p()->Button1->click();
        p()->Edit1->setFocus();
        p()->Edit1->setText(QStringLiteral("p-o'n"));
        // Enter is sent as a real key event to the focused line edit, so the dialog's own key
        // handling is exercised rather than a direct slot call.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(p()->Edit1, &enter);
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_EQ(dmCon->SelPartener, QStringLiteral("P-O'Neill"));
    // Errors are kept apart from messages in the seam. An empty errors() list means the selection
    // raised no failure.
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join(u'|').toStdString();
}

TEST_F(PartnerPicker, CancelAndSelectWithoutListChangeNothing)
{
    {
        ui::ScriptedDialogs seam;
        const int result = pick(seam, p(), [](QDialog *) {
            p()->Button1->click();
            p()->ButtonCancel->click();
        });
        EXPECT_EQ(result, ui::mrCancel);
    }
    // Closing dsParteneri puts the dialog back in its state before any search, which the next
    // block needs.
    p()->dsParteneri->close();
    {
        // "Select" before any search: refused, the window stays open, then closed by the user
        ui::ScriptedDialogs seam;
        bool stillOpen = false;
        const int result = pick(seam, p(), [&stillOpen](QDialog *d) {
            p()->Button2->click();
            stillOpen = d->isVisible();
            d->close();
        });
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(result, ui::mrCancel);
        // The refusal is a message, not an error, and the dialog stays visible; only d->close()
        // ends it, with mrCancel.
        EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("Apasati butonul \"Cauta\".")});
    }
    {
        // a filter matching nothing leaves no partner to choose
        ui::ScriptedDialogs seam;
        const int result = pick(seam, p(), [](QDialog *d) {
            p()->Button1->click();
            p()->Edit1->setText(QStringLiteral("nimeni"));
            p()->Button2->click();
            d->close();
        });
        // Button2 on an empty filtered list does not end the dialog with mrOk. The explicit close
        // is what returns mrCancel.
        EXPECT_EQ(result, ui::mrCancel);
    }
    // After three dialogs, none of which selected anything, all three fields still hold SetUp's
    // sentinels.
    EXPECT_EQ(dmCon->SelPartener, QStringLiteral("before"));
    EXPECT_EQ(dmCon->SelPartenerPL, QStringLiteral("before-pl"));
    EXPECT_EQ(dmCon->SelPartenerMonedaDefault, QStringLiteral("XXX"));
}

TEST_F(PartnerPicker, ActiveSearchCoversTheLast100Days)
{
    // Dates are relative to current_date, so every run tests the same edge: an order 99 days old
    // counts, one 100 days old does not. P-Act 99's 200-day invoice plays no part. P-Retras gets a
    // 3-day-old order so the active search can list a partner that Button1's search leaves out.
    sql(R"sql(
        insert into partener (partener) values ('P-Act 99'), ('P-Act 100'), ('P-Act aviz'), ('P-Act factura');
        insert into doc (data_doc, tip_doc, nr_doc, partener) values
            (current_date - 99, 'Cmd_C', 'PA-1', 'P-Act 99'),
            (current_date - 100, 'Cmd_C', 'PA-2', 'P-Act 100'),
            (current_date - 200, 'FactCI', 'PA-3', 'P-Act 99'),
            (current_date - 1, 'AVZ_C', 'PA-4', 'P-Act aviz'),
            (current_date - 30, 'FactCI', 'PA-5', 'P-Act factura'),
            (current_date - 3, 'Cmd_C', 'PA-6', 'P-Retras');
    )sql");
    ui::ScriptedDialogs seam;
    pick(seam, p(), [](QDialog *) {
        p()->Button3->click();
        EXPECT_TRUE(p()->Edit1->isEnabled());
        const QStringList listed = shown(p()->dsParteneri, QStringLiteral("partener"));
        for (const char *in : {"P-Act 99", "P-Act factura", "P-Retras"})
            EXPECT_TRUE(listed.contains(QString::fromUtf8(in))) << in;
        // an order 100 days old, a delivery note, no document at all
        for (const char *out : {"P-Act 100", "P-Act aviz", "P-O'Neill"})
            EXPECT_FALSE(listed.contains(QString::fromUtf8(out))) << out;
        // the retired partner of the recent order can be chosen, with its currency
        ASSERT_TRUE(p()->dsParteneri->locate(QStringLiteral("partener"), QStringLiteral("P-Retras")));
        p()->Button2->click();
    });
    EXPECT_EQ(dmCon->SelPartener, QStringLiteral("P-Retras"));
    EXPECT_EQ(dmCon->SelPartenerMonedaDefault, QStringLiteral("Lei"));
    // P-Retras has no work point, so the work-point field is cleared to an empty string.
    EXPECT_EQ(dmCon->SelPartenerPL, QString());
}

} // namespace
