// The program's start as main() does it: the main window shows at once, the other windows made at
// start are polished (styled, measured) when they are first shown, not all before the first.

#include "program/Startup.h"
#include "program/u_wMenuQIV.h"
#include "screens/documents/u_wDocAvzC.h"
#include "screens/stock/u_wDocsStoc.h"

#include "platform/ui/DateEdit.h"

#include "AppFixture.h"
#include "TestPaths.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {
bool polished(const QWidget *w) { return w->testAttribute(Qt::WA_WState_Polished); }
} // namespace

TEST(Startup, TheMainWindowShowsAndTheOthersArePolishedWhenFirstShown)
{
    QApplication &app = wqivtest::application("test_startup");
    wqivtest::isolateStandardPaths();
    startProgram(app);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    EXPECT_TRUE(wMenuQIV->isVisible());
    EXPECT_TRUE(polished(wMenuQIV) && polished(wMenuQIV->Button1));
    // made, not yet styled; no date box has built its calendar
    EXPECT_FALSE(polished(wDocsStoc) || polished(wDocsStoc->LabelStatus));
    EXPECT_FALSE(polished(wDocAvzC));
    EXPECT_TRUE(wDocAvzC->findChildren<QCalendarWidget *>().isEmpty());

    // shown, the browser is styled as its designer set it
    wDocsStoc->show();
    EXPECT_TRUE(polished(wDocsStoc) && polished(wDocsStoc->LabelStatus));
    EXPECT_EQ(wDocsStoc->LabelStatus->palette().color(QPalette::WindowText), QColor(0x1a, 0x4d, 0x8f));
    EXPECT_TRUE(wDocsStoc->LabelStatus->font().bold());
    wDocsStoc->hide();

    // an editor opens sized to its contents (as far as the screen allows), its fields changed
    // only through their buttons shaded
    wDocAvzC->show();
    EXPECT_TRUE(polished(wDocAvzC));
    QLineEdit *readOnly = nullptr;
    for (QLineEdit *e : wDocAvzC->findChildren<QLineEdit *>())
        if (e->isReadOnly() && !qobject_cast<ui::DateEdit *>(e->parentWidget()))
            readOnly = e;
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(readOnly->palette().color(QPalette::Base), QColor(0xf3, 0xf3, 0xf3));
    EXPECT_GE(wDocAvzC->height(), std::min(wDocAvzC->minimumSizeHint().height(),
                                           wDocAvzC->screen()->availableGeometry().height() - 60));
    wDocAvzC->hide();
}
