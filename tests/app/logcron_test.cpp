/*
 * Tests the jobs log screen against the test company database. The tests that search log in first,
 * delete and plant rows tagged with their own job name in log_cron, and read back only those rows
 * from the grid's model, so rows from other jobs in the shared table don't count. They cover the
 * default start date seven days back, the grid's columns and widths, searching again from another
 * day, and a search error reported by dialog. A last test checks Enter in the date box under three
 * locales, each writing dates day first.
 */
#include "platform/ui/Grid.h"

#include "AppTestSupport.h"

#include "platform/ui/DateEdit.h"
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

using apptest::ShellTest;

namespace {

// The messages of this test's job, as the grid shows them, in the grid's order.
QStringList shownMessages()
{
    // Column 1 of the model holds the job name and column 3 the message. Rows from any other job
    // are skipped, and the grid's own row order is kept.
    QStringList out;
    auto *model = wLogCron->LinkGridToDataSourceBindSourceDB1;
    const int aplic = 1, mesaj = 3;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, aplic).data().toString() == "test_logcron")
            out << model->index(r, mesaj).data().toString();
    return out;
}

} // namespace

TEST_F(ShellTest, JobsLogFromSevenDaysAgoThenFromTheChosenDay)
{
    ASSERT_EQ(pressLogin("ACME", "ion", "pw1"), "");
    // The rows sit on the window's edges. The first is one second before the day seven days back
    // begins, the second is that day's midnight, and the third is now. A search from day minus
    // seven must take the last two only.
    companySql("delete from log_cron where aplic = 'test_logcron';"
               "insert into log_cron (data_log, aplic, tip_mesaj, mesaj) values "
               "(current_date - 8 + time '23:59:59', 'test_logcron', 'info', 'opt zile'),"
               "(current_date - 7, 'test_logcron', 'info', 'sapte zile'),"
               "(localtimestamp, 'test_logcron', 'eroare', 'acum')");

    EXPECT_EQ(wLogCron->DateEdit1->date(), QDate::currentDate().addDays(-7));
    EXPECT_EQ(wLogCron->windowTitle(), "wLogCron");
    EXPECT_EQ(wLogCron->LabelFilterF->text(), "No filtering...");

    // Button1Click is the search action; it opens dsLogCron from the day in DateEdit1.
    wLogCron->Button1Click();
    ASSERT_TRUE(dmQiv_cl->dsLogCron->active());
    QStringList got = shownMessages();
    // Sorted because the test checks which messages are shown, not their order.
    got.sort();
    EXPECT_EQ(got, (QStringList{"acum", "sapte zile"}));

    // columns, in order, with their widths
    auto *model = wLogCron->LinkGridToDataSourceBindSourceDB1;
    // Four columns are expected, matching the four fields below in the same order.
    ASSERT_EQ(model->columnCount(), 4);
    const QStringList fields{"data_log", "aplic", "tip_mesaj", "mesaj"};
    const int widths[] = {150, 150, 150, 400};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), fields[c]);
        EXPECT_EQ(wLogCron->Grid1->columnWidth(c), widths[c]);
    }

    // another day, and Cauta again re-reads with it
    wLogCron->DateEdit1->setDate(QDate::currentDate().addDays(-8));
    wLogCron->Button1Click();
    got = shownMessages();
    got.sort();
    EXPECT_EQ(got, (QStringList{"acum", "opt zile", "sapte zile"}));

    // Tomorrow is after every planted row, so the search finds none of them.
    wLogCron->DateEdit1->setDate(QDate::currentDate().addDays(1));
    wLogCron->Button1Click();
    EXPECT_TRUE(shownMessages().isEmpty());
}

TEST_F(ShellTest, JobsLogSearchErrorIsShown)
{
    // no login: the company connection points nowhere usable
    dmCon->conQiv->setPort(apptest::refusingPort());
    // Records the error dialogs the click raises instead of showing them.
    ui::ScriptedDialogs dialogs;
    // click() goes through the button's signal, so the failure comes out as exactly one error
    // dialog and the dataset stays closed.
    wLogCron->Button1->click();
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_FALSE(dmQiv_cl->dsLogCron->active());
}

// Enter in the date box searches from the day typed there, as "Cauta" does; under any locale
// the box and the list write dates day first.
TEST_F(ShellTest, EnterInTheJobsLogsDateBoxSearchesFromTheDayTyped)
{
    ASSERT_EQ(pressLogin("ACME", "ion", "pw1"), "");
    companySql("delete from log_cron where aplic = 'test_logcron';"
               "insert into log_cron (data_log, aplic, tip_mesaj, mesaj) values "
               "(date '2026-03-04' + time '10:11:12', 'test_logcron', 'info', 'martie'),"
               "(date '2026-02-01', 'test_logcron', 'info', 'februarie')");
    ui::ScriptedDialogs dialogs;
    wLogCron->show();
    QLineEdit *box = wLogCron->DateEdit1->lineEdit();
    // Three locales with different default date orders; the typed text and the grid must stay day
    // first under each.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Romanian, QLocale::Romania)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Setting the default locale affects every QLocale made afterwards in the process.
        QLocale::setDefault(locale);
        // Closed first so that the active check below shows Enter opened it again.
        dmQiv_cl->dsLogCron->close();
        box->setFocus();
        box->setText("01.03.2026");
        // setText does not emit textEdited, while typing does, so the signal is sent by hand to
        // act like typing.
        emit box->textEdited(box->text());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Enter goes to the box itself, not to a button, which is the case under test.
        QApplication::sendEvent(box, &enter);
        ASSERT_TRUE(dmQiv_cl->dsLogCron->active());
        EXPECT_EQ(shownMessages(), QStringList{"martie"});
        // The box keeps the typed text as it was; reformatting it into another order would fail
        // here.
        EXPECT_EQ(box->text(), "01.03.2026");
        auto *model = wLogCron->LinkGridToDataSourceBindSourceDB1;
        QStringList when;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 1).data().toString() == "test_logcron")
                when << model->index(r, 0).data().toString();
        // Column 0 shows the timestamp day first with seconds, for the row planted on 4 March.
        EXPECT_EQ(when, QStringList{"04.03.2026 10:11:12"});
    }
    // Restores the C locale so the tests that follow don't inherit the last one in the list.
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    wLogCron->hide();
}
