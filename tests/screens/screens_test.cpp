// What must hold of every window the program makes at start-up, so that a screen added to the
// start-up list later is checked without touching this file.

#include "program/Instances.h"

#include "platform/data/DatasetModel.h"
#include "platform/ui/Caption.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumberBox.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "TestPaths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The smaller laptop screen every window must work on, less a task bar and a title bar.
const QSize kRoom(1280, 720 - 40 - 30);

// The suite-level set-up creates the program's instances once, and every test in the suite shares
// them.
class Screens : public ::testing::Test
{
protected:
    // The application and the isolated standard paths come first. createInstances runs last, so
    // the forms are made with both already in place.
    static void SetUpTestSuite()
    {
        wqivtest::application("test_screens");
        wqivtest::isolateStandardPaths();
        createInstances();
    }

    // Every start-up form, and the windows (dialogs) each one holds.
    static QList<QWidget *> windows()
    {
        // A form comes first, then every window among its descendants. findChildren is recursive,
        // so a dialog held by a dialog is listed too. Popups and tool tips are windows to Qt but
        // are left out.
        QList<QWidget *> all;
        for (QWidget *form : startupForms()) {
            all << form;
            for (QWidget *w : form->findChildren<QWidget *>())
                if (w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                    all << w;
        }
        return all;
    }
};

// Keys as the user types them into the focused box.
void type(QWidget *box, const QString &text)
{
    // Each character is sent as a key press with key code 0 and the character as text. The box
    // sees it as typed text only. No key release is sent.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &press);
    }
}

void pressEnter(QWidget *box)
{
    // Return is sent with no text, as the key that ends an entry.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
}

} // namespace

// The threshold keeps the window checks below from passing on a list that holds only a few forms.
TEST_F(Screens, StartUpMakesEveryForm)
{
    // the list covers the screens, not only a few
    EXPECT_GE(startupForms().size(), 40);
}

TEST_F(Screens, EveryWindowFitsASmallLaptopScreen)
{
    for (QWidget *w : windows()) {
        SCOPED_TRACE(w->objectName().toStdString());
        // The smallest size the window can take is the larger of its layout's hint and its
        // explicit minimum in each dimension. kRoom is 1280 by 650, since 720 - 40 - 30 = 650.
        const QSize minimum = w->minimumSizeHint().expandedTo(w->minimumSize());
        // Setting WQIV_PRINT_SIZES prints every window's minimum. The sizes can then be read even
        // when all checks pass.
        if (qEnvironmentVariableIsSet("WQIV_PRINT_SIZES"))
            std::printf("%s %dx%d\n", qPrintable(w->objectName()), minimum.width(), minimum.height());
        EXPECT_LE(minimum.width(), kRoom.width());
        EXPECT_LE(minimum.height(), kRoom.height());
    }
}

// A status line quotes a server's reply, which may be of any length.
TEST_F(Screens, AStatusQuotingALongReplyKeepsItsWindowWithinTheScreen)
{
    // A prefix plus 5000 characters, with no space among the x's. A status label that neither
    // wraps nor elides would push the window's minimum width far past 1280.
    const QString reply = QStringLiteral("Comanda transmisa catre Crosspoint, raspuns=") + QString(5000, u'x');
    int statuses = 0;
    for (QWidget *w : windows())
        for (QLabel *status : w->findChildren<QLabel *>(QStringLiteral("LabelStatus"))) {
            SCOPED_TRACE(w->objectName().toStdString());
            ++statuses;
            const QString before = status->text();
            status->setText(reply);
            const QSize minimum = w->minimumSizeHint().expandedTo(w->minimumSize());
            EXPECT_LE(minimum.width(), kRoom.width());
            EXPECT_LE(minimum.height(), kRoom.height());
            // The original text is put back, so later windows and tests measure the status as it
            // was.
            status->setText(before);
        }
    // At least two windows carry a LabelStatus, so the check cannot pass by finding none.
    EXPECT_GE(statuses, 2);
}

TEST_F(Screens, EveryGridIsTheSharedGridAndShowsItsHeadingRow)
{
    int grids = 0;
    for (QWidget *w : windows())
        for (QTableView *table : w->findChildren<QTableView *>()) {
            if (table->objectName().startsWith(QLatin1String("qt_")))
                continue; // Qt's own (a date editor's calendar)
            SCOPED_TRACE((w->objectName() + QLatin1Char('.') + table->objectName()).toStdString());
            ++grids;
            // Every other table must be the shared ui::Grid. The ASSERT ends the test at the first
            // one that is not.
            auto *grid = qobject_cast<ui::Grid *>(table);
            ASSERT_NE(grid, nullptr);
            EXPECT_NE(grid->datasetModel(), nullptr);
            EXPECT_FALSE(grid->horizontalHeader()->isHidden());
            // The heading row must be at least one line of the grid's text tall, or the headings
            // would be clipped.
            EXPECT_GE(grid->horizontalHeader()->minimumHeight(), grid->fontMetrics().height());
        }
    EXPECT_GE(grids, 20);
}

TEST_F(Screens, EveryGridShowsItsHeadingsWholeBeforeAnySearch)
{
    // Nothing has been searched at start-up: each grid's headings are all the user has to read.
    int grids = 0;
    for (QWidget *w : windows())
        for (auto *grid : w->findChildren<ui::Grid *>()) {
            SCOPED_TRACE((w->objectName() + QLatin1Char('.') + grid->objectName()).toStdString());
            data::DatasetModel *model = grid->datasetModel();
            ASSERT_NE(model, nullptr);
            ++grids;
            EXPECT_GT(model->columnCount(), 0) << "no headings until the list opens";
            // Headings are measured in the bold form of the header font. A heading that fits only
            // in regular weight still counts as cut.
            QFont bold = grid->horizontalHeader()->font();
            bold.setBold(true);
            const QFontMetrics metrics(bold);
            for (int c = 0; c < model->columnCount(); ++c) {
                if (grid->isColumnHidden(c))
                    continue;
                const QString heading = model->headerData(c, Qt::Horizontal).toString();
                SCOPED_TRACE(heading.toStdString());
                EXPECT_FALSE(heading.trimmed().isEmpty());
                // The column must be at least as wide as the heading's text advance. No margin is
                // added to the measure.
                EXPECT_GE(grid->columnWidth(c), metrics.horizontalAdvance(heading)) << "heading cut";
            }
        }
    EXPECT_GE(grids, 20);
}

TEST_F(Screens, EveryNumberBoxRefusesWhatIsNoNumberAndKeepsItsValue)
{
    // The scripted dialogs collect error messages instead of showing them, so the test can read
    // them and nothing blocks.
    ui::ScriptedDialogs dialogs;
    int boxes = 0;
    for (QWidget *w : windows())
        for (auto *box : w->findChildren<ui::NumberBox *>()) {
            SCOPED_TRACE((w->objectName() + QLatin1Char('.') + box->objectName()).toStdString());
            ++boxes;
            dialogs.clear();
            // minimum + 1 is a value inside the range that differs from the minimum. Its text is
            // what a refused entry must leave.
            box->setValue(box->minimum() + 1);
            const QString kept = box->text();
            const QString caption = ui::captionOf(box);
            // captionOf falling back to the object name would mean no label names the box, and its
            // messages would show an internal name.
            EXPECT_NE(caption.toStdString(), box->objectName().toStdString()) << "no label names the box in its messages";

            // letters, a second decimal point and a decimal too many are not taken; the box
            // says why
            const QString point = QLocale().decimalPoint();
            // With decimals, 1 point point 2 keeps only the first point and shows 1.2. Without
            // decimals both points are refused and 12 is shown.
            const QString two = box->decimals() > 0 ? QStringLiteral("1") + point + QStringLiteral("2") : "12";
            const struct
            {
                QString keys, shown;
            } cases[] = {
                {QStringLiteral("abc"), kept}, // not even the first key replaces the value
                {QStringLiteral("1x"), QStringLiteral("1")},
                {QStringLiteral("1") + point + point + QStringLiteral("2"), two},
                {QStringLiteral("1") + point + QStringLiteral("2345"),
                 box->decimals() > 0 ? QStringLiteral("1") + point + QStringLiteral("2345").left(box->decimals())
                                     : QStringLiteral("12345")},
            };
            int refusals = 0;
            // Counts the box's refused signal per case. It is disconnected below because the
            // lambda holds a reference to refusals, which ends with this iteration.
            const auto counting = QObject::connect(box, &ui::NumberBox::refused, box, [&] { ++refusals; });
            for (const auto &c : cases) {
                SCOPED_TRACE(c.keys.toStdString());
                // Each case starts from the same value with all text selected, so the first
                // accepted key replaces it.
                box->setValue(box->minimum() + 1);
                box->selectAll();
                refusals = 0;
                type(box, c.keys);
                EXPECT_EQ(box->text(), c.shown);
                EXPECT_GE(refusals, 1);
                EXPECT_TRUE(box->lastRefusal().contains(caption)) << box->lastRefusal().toStdString();
            }
            QObject::disconnect(counting);

            // typed text that reads as no number of the range: refused, the value stays
            for (const QString &typed : {QString::number(qlonglong(box->maximum())) + QStringLiteral("9"),
                                         box->minimum() > 0 ? QStringLiteral("0") : QString()}) {
                if (typed.isEmpty())
                    continue;
                SCOPED_TRACE(typed.toStdString());
                dialogs.clear();
                box->setValue(box->minimum() + 1);
                box->selectAll();
                type(box, typed);
                // These entries are judged on Enter and reported through an error dialog, not the
                // refused signal. There must be exactly one error, naming the box.
                pressEnter(box);
                EXPECT_EQ(box->text(), kept);
                ASSERT_EQ(dialogs.errors().size(), 1);
                EXPECT_TRUE(dialogs.errors().front().contains(caption)) << dialogs.errors().front().toStdString();
            }

            // a number typed is taken in the box's own format
            dialogs.clear();
            // Replaces the kept text. The box must show 2 exactly as its own format(2) writes it,
            // and report no error.
            box->selectAll();
            type(box, QStringLiteral("2"));
            pressEnter(box);
            EXPECT_EQ(box->text(), box->format(2));
            EXPECT_TRUE(dialogs.errors().isEmpty());
        }
    // The message names the boxes that make up the floor of five.
    EXPECT_GE(boxes, 5) << "the courier dialogs' amount, weight, count and insured-value boxes";
}

TEST_F(Screens, EveryDateBoxRefusesAnImpossibleDateAndNoActionUsesIt)
{
    ui::ScriptedDialogs dialogs;
    // A valid date set before each try. Each impossible entry must leave it as the box's date.
    const QDate kept(2024, 1, 15);
    int boxes = 0;
    for (QWidget *w : windows())
        for (auto *box : w->findChildren<ui::DateEdit *>()) {
            // Read-only date boxes are skipped, since the user cannot type into them.
            if (box->isReadOnly())
                continue;
            SCOPED_TRACE((w->objectName() + QLatin1Char('.') + box->objectName()).toStdString());
            ++boxes;
            const QString caption = ui::captionOf(box);
            EXPECT_NE(caption.toStdString(), box->objectName().toStdString()) << "no label names the box in its messages";
            // Day 31 of February, day 32, month 13, and a word. None of these reads as a date in
            // the day.month.year form these strings use.
            for (const char *typed : {"31.02.2024", "32.01.2024", "15.13.2024", "ieri"}) {
                SCOPED_TRACE(typed);
                dialogs.clear();
                box->setDate(kept);
                box->lineEdit()->selectAll();
                type(box->lineEdit(), QString::fromLatin1(typed));
                // an action started before the box is left (a shortcut) reads no date either
                EXPECT_THROW(box->readDate(), ui::UserError);
                pressEnter(box->lineEdit());
                EXPECT_EQ(box->date(), kept);
                EXPECT_TRUE(box->holdsUnreadableText());
                EXPECT_EQ(box->lineEdit()->text(), QString::fromLatin1(typed)) << "left for the user to correct";
                ASSERT_EQ(dialogs.errors().size(), 1);
                EXPECT_TRUE(dialogs.errors().front().contains(caption));
                EXPECT_TRUE(dialogs.errors().front().contains(QString::fromLatin1(typed)));
                try {
                    box->readDate();
                    ADD_FAILURE() << "an action ran on a date nobody typed";
                } catch (const ui::UserError &e) {
                    EXPECT_TRUE(e.message().contains(caption));
                }
            }
            // corrected, the box reads again
            box->lineEdit()->selectAll();
            // 29.02.2024 is a real date because 2024 is a leap year. Accepting it clears the
            // unreadable state.
            type(box->lineEdit(), QStringLiteral("29.02.2024"));
            pressEnter(box->lineEdit());
            EXPECT_FALSE(box->holdsUnreadableText());
            EXPECT_NO_THROW(box->readDate());
            // The kept date is put back so later tests see the box as before.
            box->setDate(kept);
        }
    // At least eight editable date boxes are checked, so the test cannot pass on a handful.
    EXPECT_GE(boxes, 8);
}
