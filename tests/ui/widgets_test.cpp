#include "platform/ui/DateEdit.h"
#include "platform/ui/Expander.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TestSeam.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(DateEdit, HoldsAndShowsANullDate)
{
    ui::DateEdit e;
    e.setDisplayFormat("dd.MM.yyyy");
    EXPECT_TRUE(e.isNull());
    EXPECT_FALSE(e.date().isValid());
    EXPECT_EQ(e.lineEdit()->text(), "");

    QList<QDate> changed;
    QObject::connect(&e, &ui::DateEdit::userDateChanged, [&](const QDate &d) { changed << d; });
    e.setDate(QDate(2024, 2, 29));
    EXPECT_EQ(e.lineEdit()->text(), "29.02.2024");
    e.setDate(QDate());
    EXPECT_TRUE(e.isNull());
    EXPECT_EQ(e.lineEdit()->text(), "");
    e.setDate(QDate(2024, 2, 29));
    EXPECT_EQ(changed.count(), 0); // code never reports a user change

    // the user empties the box and leaves it: null
    e.lineEdit()->setText("");
    emit e.lineEdit()->editingFinished();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed.takeFirst().isValid());
    EXPECT_TRUE(e.isNull());

    // text that is not a date is refused with a message: the value stays, without a change,
    // and the text stays for the user to correct; an action reading the box is refused too
    ui::ScriptedDialogs dialogs;
    e.setProperty("caption", QStringLiteral("Data doc"));
    e.setDate(QDate(2023, 1, 15));
    e.lineEdit()->setText("31.02.2023");
    emit e.lineEdit()->editingFinished();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(e.date(), QDate(2023, 1, 15));
    EXPECT_EQ(e.lineEdit()->text(), "31.02.2023");
    const QString refusal = QStringLiteral("Caseta \"Data doc\": \"31.02.2023\" nu este o data valida (dd.mm.yyyy).");
    EXPECT_EQ(dialogs.errors(), QStringList{refusal});
    try {
        e.readDate();
        ADD_FAILURE() << "read a date nobody typed";
    } catch (const ui::UserError &err) {
        EXPECT_EQ(err.message(), refusal);
    }

    // typed dates: its own format and ISO
    for (const auto &[text, date] : std::vector<std::pair<QString, QDate>>{{"01.03.2024", QDate(2024, 3, 1)},
                                                                          {"2024-12-31", QDate(2024, 12, 31)}}) {
        e.lineEdit()->setText(text);
        emit e.lineEdit()->editingFinished();
        EXPECT_EQ(e.date(), date);
    }
    EXPECT_EQ(changed.count(), 2);
    emit e.lineEdit()->editingFinished(); // leaving again without a change
    EXPECT_EQ(changed.count(), 2);
}

TEST(DateEdit, CalendarPickChangesTheDateAndClosesThePopup)
{
    ui::DateEdit e;
    e.show();
    QList<QDate> changed;
    QObject::connect(&e, &ui::DateEdit::userDateChanged, [&](const QDate &d) { changed << d; });
    int closed = 0;
    QObject::connect(&e, &ui::DateEdit::popupClosed, [&] { ++closed; });
    e.popupButton()->click();
    ASSERT_TRUE(e.isPopupVisible());
    EXPECT_EQ(e.calendar()->selectedDate(), QDate::currentDate()); // a null date opens on today
    emit e.calendar()->clicked(QDate(2024, 5, 6));
    EXPECT_FALSE(e.isPopupVisible());
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(e.date(), QDate(2024, 5, 6));

    e.setReadOnly(true);
    e.showPopup();
    EXPECT_FALSE(e.isPopupVisible());
    e.lineEdit()->setText("");
    emit e.lineEdit()->editingFinished();
    EXPECT_EQ(e.date(), QDate(2024, 5, 6));
}

namespace {
void pressKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}
} // namespace

// The calendar is built when the popup first opens; from then on it is the same one, and the
// keyboard picks in it as before.
TEST(DateEdit, CalendarIsBuiltOnFirstOpenAndPicksFromTheKeyboard)
{
    ui::DateEdit e;
    e.setDisplayFormat("dd.MM.yyyy");
    e.setDate(QDate(2024, 2, 28));
    e.show();
    EXPECT_TRUE(e.findChildren<QCalendarWidget *>().isEmpty());
    EXPECT_FALSE(e.isPopupVisible());
    e.hidePopup(); // nothing to hide yet
    QList<QDate> changed;
    QObject::connect(&e, &ui::DateEdit::userDateChanged, [&](const QDate &d) { changed << d; });

    e.popupButton()->click();
    ASSERT_TRUE(e.isPopupVisible());
    QCalendarWidget *cal = e.calendar();
    ASSERT_EQ(e.findChildren<QCalendarWidget *>(), QList<QCalendarWidget *>{cal});
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 2, 28)); // opens on the box's date
    auto *days = cal->findChild<QAbstractItemView *>();
    ASSERT_NE(days, nullptr);
    pressKey(days, Qt::Key_Right);
    pressKey(days, Qt::Key_Return);
    EXPECT_FALSE(e.isPopupVisible());
    EXPECT_EQ(changed, QList<QDate>{QDate(2024, 2, 29)});
    EXPECT_EQ(e.lineEdit()->text(), "29.02.2024");

    e.popupButton()->click(); // opens again on the day picked, with the same calendar
    ASSERT_TRUE(e.isPopupVisible());
    EXPECT_EQ(e.calendar(), cal);
    EXPECT_EQ(e.findChildren<QCalendarWidget *>().size(), 1);
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 2, 29));
    pressKey(days, Qt::Key_Escape);
    EXPECT_FALSE(e.isPopupVisible());
    EXPECT_EQ(changed.size(), 1);
}

TEST(Expander, HeaderCollapsesAndExpandsTheContent)
{
    ui::Expander x("Menu");
    x.show();
    QList<bool> spy;
    QObject::connect(&x, &ui::Expander::expandedChanged, [&](bool on) { spy << on; });
    EXPECT_TRUE(x.isExpanded());
    EXPECT_TRUE(x.contentWidget()->isVisible());
    x.headerButton()->click();
    EXPECT_FALSE(x.isExpanded());
    EXPECT_FALSE(x.contentWidget()->isVisible());
    x.setExpanded(false); // no change, no signal
    x.setExpanded(true);
    EXPECT_TRUE(x.contentWidget()->isVisible());
    EXPECT_EQ(spy, (QList<bool>{false, true}));
}
