/*
 * Checks that ui::onFormShow runs its handler when the program shows a plain widget or a dialog,
 * but not when the window system restores it from minimised. It also checks that an exception the
 * handler throws is reported through the ScriptedDialogs seam while the form stays shown.
 */
#include "platform/ui/FormShow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TestSeam.h"

#include <QDialog>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// Counts the show events the window system sent (spontaneous ones).
class SpontaneousShows : public QObject
{
public:
    int count = 0;
    // Returns false so every event still reaches the form; only spontaneous Show events are
    // counted.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show && e->spontaneous())
            ++count;
        return false;
    }
};

} // namespace

// What the program shows runs the show handler; what the window system shows again (restore
// from minimised) does not.
TEST(FormShow, RunsOnShowingNotOnRestore)
{
    for (bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "dialog" : "window");
        std::unique_ptr<QWidget> form(dialog ? new QDialog : new QWidget);
        int runs = 0;
        ui::onFormShow(form.get(), [&] { ++runs; });
        SpontaneousShows shows;
        form->installEventFilter(&shows);

        form->show();
        EXPECT_EQ(runs, 1);
        form->showMinimized();
        form->showNormal();
        EXPECT_TRUE(form->isVisible());
        // Proves the restore did send a show event, so the unchanged run count below means the
        // handler skipped it.
        EXPECT_EQ(shows.count, 1) << "the restore reached the form as a window-system show";
        EXPECT_EQ(runs, 1) << "restored from minimised";

        form->hide();
        form->show();
        EXPECT_EQ(runs, 2) << "shown again by the program";
        form->hide();
    }
}

TEST(FormShow, AFailingHandlerIsShownNotThrown)
{
    ui::ScriptedDialogs seam;
    QWidget form;
    ui::onFormShow(&form, [] { throw ui::UserError(QStringLiteral("Lista nu se poate citi")); });
    form.show();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(seam.errors(), QStringList{"Lista nu se poate citi"});
    form.hide();
}
