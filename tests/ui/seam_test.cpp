/*
 * Exercises the UI test seam. While a ui::ScriptedDialogs object lives, confirm answers come from
 * its script, and messages, errors, opened links, notifications and modal dialogs are recorded for
 * the test to read. Each test makes its own ScriptedDialogs first, so every recording starts
 * empty. The modal tests drive a small Picker dialog found by object name. They show that a
 * scripted callback runs inside showModal, that acceptWith keeps the dialog open when its check
 * throws, and that a dialog left open or closed gives cancel.
 */
#include "platform/data/DataError.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notifier.h"
#include "platform/ui/Shell.h"
#include "platform/ui/TestSeam.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(Seam, ConfirmDefaultsToNoAndTakesScriptedAnswersInOrder)
{
    ui::ScriptedDialogs s;
    // With nothing scripted, confirm gives No, yet the question is still recorded and so comes
    // first in confirmations().
    EXPECT_FALSE(ui::confirm("Stergeti?"));
    s.answerConfirm(true);
    s.answerConfirm(false);
    EXPECT_TRUE(ui::confirm("A?"));
    EXPECT_FALSE(ui::confirm("B?"));
    EXPECT_FALSE(ui::confirm("C?")); // answers used up: the default button
    // Every question is recorded in the order asked, whether it was answered or not, and
    // confirmations stay out of messages().
    EXPECT_EQ(s.confirmations(), (QStringList{"Stergeti?", "A?", "B?", "C?"}));
    EXPECT_TRUE(s.messages().isEmpty());
}

TEST(Seam, RecordsMessagesUrlsAndNotifications)
{
    ui::ScriptedDialogs s;
    ui::showMessage("Datele au fost exportate.");
    ui::showError("Eroare");
    EXPECT_TRUE(ui::openUrlOrFile("www.example.test/help.html"));
    ui::notify("nume", "titlu", "text");
    // showError lands in both lists, so messages() holds both texts in call order while errors()
    // holds only the error.
    EXPECT_EQ(s.messages(), (QStringList{"Datele au fost exportate.", "Eroare"}));
    EXPECT_EQ(s.errors(), QStringList{"Eroare"});
    EXPECT_EQ(s.opened(), QStringList{"www.example.test/help.html"});
    ASSERT_EQ(s.notifications().size(), 1u);
    EXPECT_EQ(s.notifications()[0].title, "titlu");
    EXPECT_EQ(s.notifications()[0].text, "text");
}

TEST(Seam, GuardedHandlersShowTheErrorText)
{
    ui::ScriptedDialogs s;
    QPushButton button;
    QObject receiver;
    // The exception does not escape click(). Its text becomes the first entry of errors().
    ui::connectGuarded(&button, &QPushButton::clicked, &receiver, [] { throw ui::UserError("Apasati butonul \"Cauta\"."); });
    button.click();
    // runGuarded returns false when the action throws and true when it finishes. Only the
    // DataError's first argument is shown.
    EXPECT_FALSE(ui::runGuarded([] { throw data::DataError("server says no", "P0001"); }));
    EXPECT_FALSE(ui::runGuarded([] { throw std::runtime_error("plain"); }));
    EXPECT_TRUE(ui::runGuarded([] {}));
    EXPECT_EQ(s.errors(), (QStringList{"Apasati butonul \"Cauta\".", "server says no", "plain"}));
}

namespace {
// A dialog whose OK button runs a check that can refuse.
struct Picker : QDialog
{
    QLineEdit *edit = new QLineEdit(this);
    QString chosen;
    // The object name is the key the seam uses to pick this dialog's scripted callback.
    Picker() { setObjectName("wPicker"); }
    void OkClick()
    {
        // Throwing here is what keeps the dialog open under acceptWith. chosen is set only for
        // non-empty text.
        if (edit->text().isEmpty())
            throw ui::UserError("Alegeti ceva");
        chosen = edit->text();
    }
};
} // namespace

TEST(Seam, ModalCallbackRunsBeforeShowModalReturns)
{
    ui::ScriptedDialogs s;
    Picker p;
    s.onModal("wPicker", [](QDialog *d) {
        static_cast<Picker *>(d)->edit->setText("X1");
        return ui::mrOk;
    });
    QStringList order;
    ui::showModal(&p, [&](int r) { order << QString("callback %1 %2").arg(r).arg(p.edit->text()); });
    order << "after";
    // The showModal callback has already run with mrOk (1) and the scripted text before the next
    // line runs.
    EXPECT_EQ(order, (QStringList{"callback 1 X1", "after"}));
    EXPECT_EQ(s.modals(), QStringList{"wPicker"});
}

TEST(Seam, FailingConfirmHandlerKeepsTheDialogOpenAndItsResult)
{
    ui::ScriptedDialogs s;
    Picker p;
    bool stayedOpen = false;
    int resultAfterFailure = -99;
    s.onModal("wPicker", [&](QDialog *d) {
        auto *pk = static_cast<Picker *>(d);
        // The first OK fails on the empty text: acceptWith returns false, the dialog stays visible
        // with result mrNone, and the UserError text is shown as a message.
        EXPECT_FALSE(ui::acceptWith(pk, [pk] { pk->OkClick(); }));
        stayedOpen = pk->isVisible();
        resultAfterFailure = pk->result();
        pk->edit->setText("ART1"); // the user corrects and presses OK again
        EXPECT_TRUE(ui::acceptWith(pk, [pk] { pk->OkClick(); }));
        // UseDialogResult takes the result the dialog ended with, here the mrOk from the second
        // acceptWith.
        return ui::ScriptedDialogs::UseDialogResult;
    });
    int got = -1;
    ui::showModal(&p, [&](int r) { got = r; });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(resultAfterFailure, ui::mrNone);
    EXPECT_EQ(s.messages(), QStringList{"Alegeti ceva"});
    EXPECT_EQ(got, ui::mrOk);
    EXPECT_EQ(p.chosen, "ART1");
}

TEST(Seam, ClosingTheWindowGivesCancel)
{
    ui::ScriptedDialogs s;
    Picker p;
    s.onModal("wPicker", [](QDialog *d) {
        d->reject(); // the window's close box
        return ui::ScriptedDialogs::UseDialogResult;
    });
    EXPECT_EQ(ui::execModal(&p), ui::mrCancel);
    // A dialog the callback leaves open also yields mrCancel.
    s.onModal("wPicker", [](QDialog *) { return ui::ScriptedDialogs::UseDialogResult; }); // left open
    EXPECT_EQ(ui::execModal(&p), ui::mrCancel);
    QDialog other;
    other.setObjectName("wNotScripted");
    // A dialog with no script yields mrCancel and is listed by name in unscriptedModals().
    EXPECT_EQ(ui::execModal(&other), ui::mrCancel);
    EXPECT_EQ(s.unscriptedModals(), QStringList{"wNotScripted"});
}
