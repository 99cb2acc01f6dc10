// What must hold of every window the program makes at start-up, so that a screen added to the
// start-up list later is checked without touching this file.

#include "program/Instances.h"

#include "platform/ui/Grid.h"

#include "AppFixture.h"
#include "TestPaths.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The smaller laptop screen every window must work on, less a task bar and a title bar.
const QSize kRoom(1280, 720 - 40 - 30);

class Screens : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        wqivtest::application("test_screens");
        wqivtest::isolateStandardPaths();
        createInstances();
    }

    // Every start-up form, and the windows (dialogs) each one holds.
    static QList<QWidget *> windows()
    {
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

} // namespace

TEST_F(Screens, StartUpMakesEveryForm)
{
    // the list covers the screens, not only a few
    EXPECT_GE(startupForms().size(), 40);
}

TEST_F(Screens, EveryWindowFitsASmallLaptopScreen)
{
    for (QWidget *w : windows()) {
        SCOPED_TRACE(w->objectName().toStdString());
        const QSize minimum = w->minimumSizeHint().expandedTo(w->minimumSize());
        if (qEnvironmentVariableIsSet("WQIV_PRINT_SIZES"))
            std::printf("%s %dx%d\n", qPrintable(w->objectName()), minimum.width(), minimum.height());
        EXPECT_LE(minimum.width(), kRoom.width());
        EXPECT_LE(minimum.height(), kRoom.height());
    }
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
            auto *grid = qobject_cast<ui::Grid *>(table);
            ASSERT_NE(grid, nullptr);
            EXPECT_NE(grid->datasetModel(), nullptr);
            EXPECT_FALSE(grid->horizontalHeader()->isHidden());
            EXPECT_GE(grid->horizontalHeader()->minimumHeight(), grid->fontMetrics().height());
        }
    EXPECT_GE(grids, 20);
}
