/*
 * Tests the shared filter dialog mFilterDs against two callers: the jobs log screen wLogCron over
 * dmQiv_cl->dsLogCron, and a ListScreen over a query on filt_rows. The fixture seeds the company
 * database once per run, builds the forms, and each test opens the dialog through a screen's
 * ButtonFilter, so the dialog works on whichever caller opened it last. Typed text becomes a
 * prefix like expression, the date picker an equality on a day, and the buttons boolean or null
 * tests. Each expression is checked on the dataset's filter, on both labels and on the rows shown,
 * and the switching tests check that each caller gets back its own column, text and label.
 */
#include "FiltTestSupport.h"


using namespace filttest;

namespace {

class FilterDialogTest : public ::testing::Test
{
protected:
    // application() comes first so that a Qt application exists before any form is made. The
    // static seeded keeps its value across tests, so the seed SQL runs only when
    // firstUseOfDatabases reports a first use. The log rows hold two rows on day -2 (one at
    // midnight, one at 10:15), a null tip_mesaj and quoted messages; filt_rows holds one null in
    // each of activ, obs and data_doc.
    void SetUp() override
    {
        application();
        wqivtest::isolateStandardPaths();
        static int seeded = -1;
        if (wqivtest::firstUseOfDatabases(seeded)) {
            companySql(R"(
                delete from log_cron;
                insert into log_cron (data_log, aplic, tip_mesaj, mesaj) values
                  (current_date - 2,                       'Export',       'info',   'Export terminat'),
                  (current_date - 2 + time '10:15',        'export',       'eroare', 'O''Brien, "raport"'),
                  (current_date - 1,                       'Import',       'info',   'Import terminat'),
                  (current_date - 1 + time '08:00',        'Sincronizare', null,     'O''Neil');
                create table filt_rows (id int primary key, nume text, activ boolean, data_doc date, obs text);
                insert into filt_rows values
                  (1, 'Alfa', true, '2024-03-01', 'x'),
                  (2, 'Beta', false, '2024-03-02', null),
                  (3, 'alfa mic', null, '2024-03-01', 'y'),
                  (4, 'Gama', true, null, 'z');
            )");
        }
        // The company connection is made before rowsB, whose query is built on dmCon->conQiv.
        wqivtest::makeCompanyDmCon(instances, QString());
        instances.make(dmQiv_cl);
        instances.make(wLogCron);
        instances.make(mFilterDs);
        // rowsB stays closed here; openFilterB opens it on first use.
        rowsB = new data::Query(dmCon->conQiv);
        rowsB->setSQL(QStringLiteral("select id, nume, activ, data_doc, obs from filt_rows order by id"));
        screenB = new ListScreen(QStringLiteral("wB"), rowsB);
    }

    void TearDown() override
    {
        // The screen is deleted before the query it was built over, and both go before destroyAll.
        delete screenB;
        delete rowsB;
        instances.destroyAll();
    }

    // Search in the jobs log and open its filter, as the user does.
    void openLogCronFilter()
    {
        // Button1 is the search that opens dsLogCron; ButtonFilter refuses while the list is
        // closed, so the search must come first. processEvents lets the dialog show before its
        // visibility is checked.
        activate(wLogCron);
        wLogCron->Button1->click();
        ASSERT_TRUE(dmQiv_cl->dsLogCron->active());
        wLogCron->ButtonFilter->click();
        QApplication::processEvents();
        ASSERT_TRUE(mFilterDs->isVisible());
        ASSERT_EQ(mFilterDs->dataset(), dmQiv_cl->dsLogCron);
    }

    void openFilterB()
    {
        activate(screenB);
        // The query is opened only once, so a second call keeps its current filter and rows.
        if (!rowsB->active())
            rowsB->open();
        screenB->ButtonFilter->click();
        QApplication::processEvents();
        ASSERT_EQ(mFilterDs->dataset(), rowsB);
    }

    data::Query *logCron() const { return dmQiv_cl->dsLogCron; }

    // Collects the error messages the code under test raises, read back through errors().
    ui::ScriptedDialogs dialogs;
    wqivtest::Instances instances;
    data::Query *rowsB = nullptr;
    ListScreen *screenB = nullptr;
};

} // namespace

TEST_F(FilterDialogTest, CallerKeyIsTheButtonAndItsParentsUpToTheForm)
{
    // The key joins object names from the button up to its form, e.g. ButtonFilter, then PanelTop,
    // then wB.
    EXPECT_EQ(TmFilterDs::callerKey(wLogCron->ButtonFilter), "ButtonFilterwLogCron");
    EXPECT_EQ(TmFilterDs::callerKey(screenB->ButtonFilter), "ButtonFilterPanelTopwB");
}

TEST_F(FilterDialogTest, FilterButtonRefusesWhileTheListIsClosed)
{
    // No search has run, so dsLogCron is closed and the click only reports an error.
    wLogCron->ButtonFilter->click();
    EXPECT_EQ(dialogs.errors(), QStringList{"Apasati butonul \"Cauta\""});
    EXPECT_FALSE(mFilterDs->isVisible());
    // and the list-less case of the scans view: allowed, with the editors disabled
    showFilterDialog("Filtru - Scanari articole", screenB->ButtonFilter, screenB->LinkGridToDataSourceBindSourceDB1,
                     screenB->LabelFilterF, false);
    // With false as the last argument the dialog opens but its filter group stays disabled.
    EXPECT_TRUE(mFilterDs->isVisible());
    EXPECT_FALSE(mFilterDs->GroupBoxFilter->isEnabled());
    EXPECT_EQ(mFilterDs->windowTitle(), "Filtru - Scanari articole");
}

TEST_F(FilterDialogTest, BackToTheFirstListRestoresItsColumnTextAndLabelWithoutReapplying)
{
    openLogCronFilter();
    EXPECT_EQ(mFilterDs->windowTitle(), "Filtru - LogCron");
    EXPECT_TRUE(mFilterDs->GroupBoxFilter->isEnabled());
    QStringList columns;
    for (int i = 0; i < mFilterDs->ComboBoxFilter->count(); ++i)
        columns << mFilterDs->ComboBoxFilter->itemText(i);
    EXPECT_EQ(columns, (QStringList{"data_log", "aplic", "tip_mesaj", "mesaj"}));
    // the first column is a date-time: the date picker is the editor
    EXPECT_TRUE(mFilterDs->DateEditFilter->isVisibleTo(mFilterDs));
    EXPECT_FALSE(mFilterDs->EditFilter->isVisibleTo(mFilterDs));

    chooseColumn(mFilterDs, "aplic");
    EXPECT_TRUE(mFilterDs->EditFilter->isVisibleTo(mFilterDs));
    typeText(mFilterDs->EditFilter, "exP");
    EXPECT_EQ(wLogCron->LabelFilterF->text(), "aplic like 'exP%'");
    EXPECT_EQ(mFilterDs->LabelFilter1->text(), "aplic like 'exP%'");
    // 'exP%' keeps both "Export" and "export", so the like match ignores case.
    EXPECT_EQ(shown(logCron(), "aplic"), (QStringList{"Export", "export"})); // case ignored
    EXPECT_EQ(wLogCron->LinkGridToDataSourceBindSourceDB1->rowCount(), 2);

    // list B: a fresh state of its own
    openFilterB();
    EXPECT_EQ(mFilterDs->windowTitle(), "Filtru - Lista");
    EXPECT_EQ(mFilterDs->ComboBoxFilter->currentText(), "id");
    EXPECT_EQ(mFilterDs->EditFilter->text(), "");
    // A caller seen for the first time starts on its first column, an empty box and the "No
    // filtering..." label.
    EXPECT_EQ(mFilterDs->LabelFilter1->text(), "No filtering...");
    EXPECT_EQ(screenB->LabelFilterF->text(), "No filtering...");
    chooseColumn(mFilterDs, "nume");
    typeText(mFilterDs->EditFilter, "al");
    EXPECT_EQ(shown(rowsB, "nume"), (QStringList{"Alfa", "alfa mic"}));
    EXPECT_EQ(screenB->LabelFilterF->text(), "nume like 'al%'");
    EXPECT_EQ(wLogCron->LabelFilterF->text(), "aplic like 'exP%'");

    // back to A: column, text and label come back; nothing is filtered again
    int resets = 0;
    // Counts structureChanged on dsLogCron while reopening; the search in openLogCronFilter
    // accounts for exactly one, so any further count would mean the restored state was applied
    // again.
    QObject counter;
    QObject::connect(logCron(), &data::Dataset::structureChanged, &counter, [&resets] { ++resets; });
    openLogCronFilter();
    EXPECT_EQ(mFilterDs->ComboBoxFilter->currentText(), "aplic");
    EXPECT_EQ(mFilterDs->EditFilter->text(), "exP");
    EXPECT_TRUE(mFilterDs->EditFilter->isVisibleTo(mFilterDs));
    EXPECT_EQ(mFilterDs->LabelFilter1->text(), "aplic like 'exP%'");
    EXPECT_EQ(wLogCron->LabelFilterF->text(), "aplic like 'exP%'");
    EXPECT_EQ(logCron()->filter(), "aplic like 'exP%'");
    EXPECT_EQ(shown(logCron(), "aplic"), (QStringList{"Export", "export"}));
    // The filter survives the fresh search without the dialog reapplying it.
    EXPECT_EQ(resets, 1); // only the search, never the dialog
    // B keeps its own filter
    EXPECT_EQ(shown(rowsB, "nume"), (QStringList{"Alfa", "alfa mic"}));
    EXPECT_EQ(screenB->LabelFilterF->text(), "nume like 'al%'");

    // and once more to B: its column and text
    openFilterB();
    EXPECT_EQ(mFilterDs->ComboBoxFilter->currentText(), "nume");
    EXPECT_EQ(mFilterDs->EditFilter->text(), "al");
    EXPECT_EQ(mFilterDs->LabelFilter1->text(), "nume like 'al%'");
}

TEST_F(FilterDialogTest, TypedTextIsAPrefixAndAQuoteIsDoubled)
{
    openLogCronFilter();
    chooseColumn(mFilterDs, "mesaj");
    struct Case
    {
        const char *typed, *expression;
        QStringList rows;
    };
    const Case cases[] = {
        {"o'", "mesaj like 'o''%'", {"O'Brien, \"raport\"", "O'Neil"}},
        {"O'B", "mesaj like 'O''B%'", {"O'Brien, \"raport\""}},
        {"import", "mesaj like 'import%'", {"Import terminat"}},
        {"terminat", "mesaj like 'terminat%'", {}}, // a prefix, not a substring
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Clearing before each case makes the typed text replace, not extend, the previous case's
        // text.
        mFilterDs->ButtonFilterClear->click();
        typeText(mFilterDs->EditFilter, QString::fromUtf8(c.typed));
        EXPECT_EQ(logCron()->filter(), c.expression);
        EXPECT_EQ(wLogCron->LabelFilterF->text(), c.expression);
        QStringList got = shown(logCron(), "mesaj");
        got.sort();
        EXPECT_EQ(got, c.rows);
    }
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
}

TEST_F(FilterDialogTest, EmptyingTheBoxRemovesTheFilter)
{
    openLogCronFilter();
    chooseColumn(mFilterDs, "tip_mesaj");
    typeText(mFilterDs->EditFilter, "inf");
    // "inf" keeps the two info rows; the eroare row and the null row drop out.
    EXPECT_EQ(logCron()->recordCount(), 2);
    // Deleting two characters leaves "i", and the filter follows each edit.
    backspace(mFilterDs->EditFilter, 2);
    EXPECT_EQ(logCron()->filter(), "tip_mesaj like 'i%'");
    backspace(mFilterDs->EditFilter, 1);
    EXPECT_EQ(mFilterDs->EditFilter->text(), "");
    // Once the box is empty there is no filter at all, not a like with an empty prefix: all four
    // rows return.
    EXPECT_FALSE(logCron()->filtered());
    EXPECT_EQ(logCron()->filter(), "");
    EXPECT_EQ(logCron()->recordCount(), 4);
    EXPECT_EQ(wLogCron->LabelFilterF->text(), "No filtering...");
    EXPECT_EQ(mFilterDs->LabelFilter1->text(), "No filtering...");

    // Clear Filter does the same from any filter
    chooseColumn(mFilterDs, "aplic");
    // "S" keeps only "Sincronizare".
    typeText(mFilterDs->EditFilter, "S");
    EXPECT_EQ(logCron()->recordCount(), 1);
    mFilterDs->ButtonFilterClear->click();
    EXPECT_EQ(mFilterDs->EditFilter->text(), "");
    EXPECT_FALSE(logCron()->filtered());
    EXPECT_EQ(logCron()->recordCount(), 4);
    EXPECT_EQ(wLogCron->LabelFilterF->text(), "No filtering...");
    EXPECT_EQ(mFilterDs->LabelFilter1->text(), "No filtering...");
}

TEST_F(FilterDialogTest, DateFilterOnADateTimeColumnKeepsOnlyMidnightRows)
{
    openLogCronFilter();
    chooseColumn(mFilterDs, "data_log");
    EXPECT_TRUE(mFilterDs->DateEditFilter->isVisibleTo(mFilterDs));
    // the picker starts at the current row's day
    EXPECT_EQ(mFilterDs->DateEditFilter->date(), logCron()->fieldByName("data_log").asDate());

    const QDate day = QDate::currentDate().addDays(-2);
    // The picker is moved off the day first so that setting the day is a real change even if it
    // already showed it.
    mFilterDs->DateEditFilter->setDate(day.addDays(1));
    mFilterDs->DateEditFilter->setDate(day); // the user picks the day
    // The day is written as dd.MM.yyyy; equality on a date-time keeps only the row at midnight of
    // day -2, not the 10:15 row.
    const QString expected = "data_log = '" + day.toString(QStringLiteral("dd.MM.yyyy")) + "'";
    EXPECT_EQ(logCron()->filter(), expected);
    EXPECT_EQ(wLogCron->LabelFilterF->text(), expected);
    EXPECT_EQ(shown(logCron(), "mesaj"), QStringList{"Export terminat"});
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
}

TEST_F(FilterDialogTest, ChoosingAnotherTextColumnEmptiesTheBoxAndRemovesTheFilter)
{
    openLogCronFilter();
    chooseColumn(mFilterDs, "aplic");
    typeText(mFilterDs->EditFilter, "Imp");
    EXPECT_EQ(logCron()->recordCount(), 1);
    // Switching to another text column empties the box, and that removes the filter.
    chooseColumn(mFilterDs, "mesaj");
    EXPECT_EQ(mFilterDs->EditFilter->text(), "");
    EXPECT_FALSE(logCron()->filtered());
    EXPECT_EQ(logCron()->recordCount(), 4);
    EXPECT_EQ(wLogCron->LabelFilterF->text(), "No filtering...");
    EXPECT_EQ(mFilterDs->LabelFilter1->text(), "No filtering...");
}

TEST_F(FilterDialogTest, BooleanAndNullButtons)
{
    openFilterB();
    chooseColumn(mFilterDs, "activ");
    // A boolean column shows True and False buttons instead of the text and date editors.
    EXPECT_TRUE(mFilterDs->ButtonTrue->isVisibleTo(mFilterDs));
    EXPECT_TRUE(mFilterDs->ButtonFalse->isVisibleTo(mFilterDs));
    EXPECT_FALSE(mFilterDs->EditFilter->isVisibleTo(mFilterDs));
    EXPECT_FALSE(mFilterDs->DateEditFilter->isVisibleTo(mFilterDs));
    struct Case
    {
        const char *column;
        QPushButton *button;
        const char *expression;
        QStringList ids;
    };
    const Case cases[] = {
        {"activ", mFilterDs->ButtonTrue, "activ = True", {"1", "4"}},
        {"activ", mFilterDs->ButtonFalse, "activ = False", {"2"}},
        {"activ", mFilterDs->ButtonIsNull, "activ = Null", {"3"}},
        {"activ", mFilterDs->ButtonIsNotNull, "not activ = Null", {"1", "2", "4"}},
        {"obs", mFilterDs->ButtonIsNull, "obs = Null", {"2"}},
        {"data_doc", mFilterDs->ButtonIsNotNull, "not data_doc = Null", {"1", "2", "3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        chooseColumn(mFilterDs, c.column);
        c.button->click();
        EXPECT_EQ(rowsB->filter(), c.expression);
        EXPECT_EQ(screenB->LabelFilterF->text(), c.expression);
        EXPECT_EQ(mFilterDs->LabelFilter1->text(), c.expression);
        EXPECT_EQ(shown(rowsB, "id"), c.ids);
        // The grid follows the filtered dataset row for row.
        EXPECT_EQ(screenB->LinkGridToDataSourceBindSourceDB1->rowCount(), c.ids.size());
    }
    // a date column of a date type: the picker filters on the day
    chooseColumn(mFilterDs, "data_doc");
    // On a plain date column, 2024-03-01 keeps rows 1 and 3.
    mFilterDs->DateEditFilter->setDate(QDate(2024, 3, 1));
    EXPECT_EQ(shown(rowsB, "id"), (QStringList{"1", "3"}));
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
}

TEST_F(FilterDialogTest, TheFilterStaysAcrossSearchesAndClosingTheDialog)
{
    openLogCronFilter();
    chooseColumn(mFilterDs, "aplic");
    typeText(mFilterDs->EditFilter, "sin");
    // Closing the dialog and searching again keeps the filter: only "Sincronizare" starts with
    // "sin".
    mFilterDs->close();
    activate(wLogCron);
    wLogCron->Button1->click(); // search again
    EXPECT_EQ(shown(logCron(), "aplic"), QStringList{"Sincronizare"});
    EXPECT_EQ(wLogCron->LabelFilterF->text(), "aplic like 'sin%'");
    // reopened: the same caller's state, and typing more narrows from there
    wLogCron->ButtonFilter->click();
    EXPECT_EQ(mFilterDs->EditFilter->text(), "sin");
    // The restored "sin" becomes "sinx", which no row matches.
    typeText(mFilterDs->EditFilter, "x");
    EXPECT_EQ(logCron()->recordCount(), 0);
}

TEST_F(FilterDialogTest, TextTypedForANumberColumnMatchesItsDigits)
{
    // on conflict do nothing lets the insert succeed if row 12 is left over; the delete at the end
    // restores the shared seed, which is written only once per run.
    companySql("insert into filt_rows values (12, 'Doisprezece', true, null, null) on conflict do nothing");
    openFilterB();
    EXPECT_EQ(mFilterDs->ComboBoxFilter->currentText(), "id");
    EXPECT_TRUE(mFilterDs->EditFilter->isVisibleTo(mFilterDs));
    typeText(mFilterDs->EditFilter, "1");
    EXPECT_EQ(rowsB->filter(), "id like '1%'");
    // The number is matched as text, so "1%" keeps 1 and 12 but not 2, 3 or 4.
    EXPECT_EQ(shown(rowsB, "id"), (QStringList{"1", "12"}));
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    companySql("delete from filt_rows where id = 12");
}
