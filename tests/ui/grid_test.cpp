#include "platform/data/DatasetModel.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TestSeam.h"
#include "platform/ui/WhenPolished.h"
#include "platform/ui/WindowFit.h"

#include "ui_test_support.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using data::FieldType;

namespace {

void pump()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void press(QWidget *w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
}

// A real double-click on a cell: press, release, double-click, release.
void doubleClick(ui::Grid &grid, const QModelIndex &index)
{
    const QPointF at = grid.visualRect(index).center();
    QWidget *vp = grid.viewport();
    const QPointF global = vp->mapToGlobal(at.toPoint());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, global, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
}

std::unique_ptr<data::MemTable> closedTable()
{
    auto t = makeTable({{"articol", FieldType::String}, {"stare", FieldType::String}, {"obs", FieldType::String}}, {});
    t->close();
    return t;
}

void fill(data::MemTable &t, const std::vector<QVariantList> &rows)
{
    t.open();
    for (const auto &r : rows) {
        t.append();
        for (int c = 0; c < r.size(); ++c)
            t.field(c).setValue(r[c]);
        t.post();
    }
    t.first();
}

} // namespace

TEST(Grid, HeadingRowBuiltWhileTheListIsClosedShowsOnceItOpens)
{
    auto t = closedTable();
    data::DatasetModel model(t.get());
    model.setColumns({{"articol", "Articol", {}, true, 120}, {"stare", "Stare", {}, true, 40}});
    QWidget window;
    auto *lay = new QVBoxLayout(&window);
    ui::Grid *grid = ui::newGrid(&window, "Grid1", &model);
    lay->addWidget(grid);
    window.resize(600, 300);
    window.show();
    pump(); // laid out with no columns yet

    fill(*t, {{"Cafea", "activ"}});
    pump();
    QHeaderView *header = grid->horizontalHeader();
    EXPECT_FALSE(header->isHidden());
    EXPECT_GE(header->height(), grid->fontMetrics().height());
    EXPECT_EQ(header->count(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Stare");
    EXPECT_EQ(grid->objectName(), "Grid1");
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers); // read-only unless asked
}

TEST(Grid, ColumnsGrowToTheirContentAfterASearchUpToACapAndKeepTheUsersWidth)
{
    auto t = closedTable();
    data::DatasetModel model(t.get());
    model.setColumns({{"articol", "Articol", {}, true, 300}, {"stare", "Stare", {}, true, 30},
                      {"obs", "Obs", {}, true, 60}});
    ui::Grid grid;
    grid.setDatasetModel(&model);
    grid.resize(900, 300);
    grid.show();
    pump();
    // closed: as the screen gave it, widened to show its heading whole
    EXPECT_EQ(grid.columnWidth(0), 300);
    const int heading = QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance(QStringLiteral("Stare"));
    EXPECT_GE(grid.columnWidth(1), std::max(30, heading));
    EXPECT_LE(grid.columnWidth(1), heading + 40);

    const QString stare = QStringLiteral("scanat partial, in asteptare");
    fill(*t, {{"Cafea", stare, QString(400, QLatin1Char('x'))}});
    model.reload();
    pump();
    EXPECT_EQ(grid.columnWidth(0), 300); // a wide column never shrinks
    EXPECT_GE(grid.columnWidth(1), grid.fontMetrics().horizontalAdvance(stare));
    EXPECT_LE(grid.columnWidth(1), ui::Grid::contentWidthCap);
    EXPECT_EQ(grid.columnWidth(2), ui::Grid::contentWidthCap); // long text: capped

    // the user drags a column narrower: a new search keeps it so
    QWidget *hv = grid.horizontalHeader()->viewport();
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(1, 1), hv->mapToGlobal(QPoint(1, 1)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hv, &down);
    grid.setColumnWidth(1, 50);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(1, 1), hv->mapToGlobal(QPoint(1, 1)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(hv, &up);
    model.reload();
    EXPECT_EQ(grid.columnWidth(1), 50);
    EXPECT_EQ(grid.columnWidth(2), ui::Grid::contentWidthCap);
}

TEST(Grid, EnterAndDoubleClickOnARowPressTheChooseButton)
{
    auto t = makeTable({{"magazie", FieldType::String}, {"cant", FieldType::Float}}, {{"M01", 1.0}, {"M02", 2.0}});
    data::DatasetModel model(t.get());
    model.setColumns({{"magazie", {}, {}, true, 80}, {"cant", {}, {}, false, 80}});
    QPushButton select(QStringLiteral("Select"));
    int chosen = 0;
    QString chosenRow;
    QObject::connect(&select, &QPushButton::clicked, [&] {
        ++chosen;
        chosenRow = t->fieldByName("magazie").asString();
    });
    ui::Grid *grid = ui::newGrid(nullptr, "Grid1", &model, true);
    std::unique_ptr<ui::Grid> owner(grid);
    grid->resize(400, 200);
    grid->show();
    pump();

    press(grid, Qt::Key_Return); // no chooser yet: nothing
    EXPECT_EQ(chosen, 0);

    grid->chooseWith(&select);
    grid->setCurrentIndex(model.index(1, 0));
    press(grid, Qt::Key_Return);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(chosenRow, "M02");
    press(grid, Qt::Key_Enter);
    EXPECT_EQ(chosen, 2);

    doubleClick(*grid, model.index(0, 0)); // a read-only cell: chooses
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(chosenRow, "M01");
    doubleClick(*grid, model.index(0, 1)); // an editable cell: edits
    EXPECT_EQ(chosen, 3);
    EXPECT_TRUE(grid->isPersistentEditorOpen(model.index(0, 1)) || grid->indexWidget(model.index(0, 1))
                || grid->findChild<QLineEdit *>() != nullptr);
}

TEST(Grid, ARefusedCellNamesTheColumnHeadingAndKeepsTheValue)
{
    ui::ScriptedDialogs s;
    auto t = makeTable({{"cant", FieldType::Float}}, {{2.0}});
    data::DatasetModel model(t.get());
    model.setColumns({{"cant", "Cantitate", {}, false, 80}});
    ui::Grid grid;
    grid.setDatasetModel(&model);
    EXPECT_FALSE(model.setData(model.index(0, 0), "abc"));
    EXPECT_EQ(s.errors(), QStringList{"Valoare invalida pentru \"Cantitate\": abc"});
    EXPECT_EQ(t->state(), data::DatasetState::Browse);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "2");
}

// A real click on a column's heading: press and release at its middle.
void clickHeading(ui::Grid &grid, int column)
{
    QHeaderView *header = grid.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QWidget *vp = header->viewport();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
}

QStringList column(const data::DatasetModel &model, int c)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.data(model.index(r, c)).toString();
    return out;
}

// A click on a heading orders the rows by it, a second the other way; the row the user was on
// stays current; a list opened anew comes in its own order (the one its screen gave, if any);
// a grid of totals keeps its rows where they are.
TEST(Grid, AClickOnAHeadingSortsByThatColumnUntilTheListReopens)
{
    const std::vector<QVariantList> rows{
        {1, "B-2", QVariant()}, {2, "a-1", "refuzat"}, {3, "C-3", QVariant()}, {4, "b-1", "alt motiv"}};
    auto t = makeTable({{"nr", FieldType::Integer}, {"awb", FieldType::String}, {"err", FieldType::String}}, rows);
    data::DatasetModel model(t.get());
    model.setColumns({{"nr", {}, {}, true, 40}, {"awb", {}, {}, true, 80}, {"err", {}, {}, true, 120}});
    ui::Grid grid;
    grid.setDatasetModel(&model);
    grid.resize(400, 300);
    grid.show();
    pump();
    t->setRecNo(3); // "C-3"

    const struct
    {
        int column;
        QStringList nr; // the rows' order after the click
    } clicks[] = {
        {1, {"2", "4", "1", "3"}}, // by awb, letters whatever their case
        {1, {"3", "1", "4", "2"}}, // again: the other way
        {2, {"1", "3", "4", "2"}}, // by err: the rows without one first
        {2, {"2", "4", "1", "3"}}, // the other way: the refused rows first
        {0, {"1", "2", "3", "4"}}, // by the file's number: its order again
    };
    for (const auto &c : clicks) {
        clickHeading(grid, c.column);
        EXPECT_EQ(column(model, 0), c.nr) << c.column;
        EXPECT_EQ(t->fieldByName("awb").asString(), "C-3") << c.column;
        EXPECT_EQ(grid.currentIndex().row(), model.currentRow());
        EXPECT_TRUE(grid.horizontalHeader()->isSortIndicatorShown());
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), c.column);
    }

    // the screen's own order comes back when the list reopens
    t->setIndexFieldNames("awb:D");
    clickHeading(grid, 2);
    EXPECT_EQ(column(model, 0), (QStringList{"1", "3", "4", "2"}));
    t->close();
    fill(*t, rows);
    EXPECT_EQ(t->indexFieldNames(), "awb:D");
    EXPECT_EQ(column(model, 0), (QStringList{"3", "1", "4", "2"}));
    EXPECT_FALSE(grid.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid.sortColumn(), -1);

    // total rows stand where their list put them
    t->setIndexFieldNames(QString());
    model.setTotalLabel([](const data::Dataset &ds, int row) {
        return ds.valueAt(row, 0).toInt() == 4 ? QStringLiteral("Total") : QString();
    });
    clickHeading(grid, 1);
    EXPECT_EQ(column(model, 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(grid.sortColumn(), -1);
}

TEST(FlowLayout, WrapsInsteadOfWideningTheWindow)
{
    QWidget bar;
    auto *flow = new ui::FlowLayout(&bar);
    std::vector<QPushButton *> buttons;
    for (int i = 0; i < 12; ++i) {
        buttons.push_back(new QPushButton(QStringLiteral("Buton lung %1").arg(i), &bar));
        flow->addWidget(buttons.back());
    }
    const int widest = buttons.front()->sizeHint().width();
    EXPECT_LE(flow->minimumSize().width(), widest + 20);
    const int oneRow = flow->heightForWidth(flow->sizeHint().width());
    EXPECT_GT(flow->heightForWidth(widest * 3), oneRow * 3); // four rows or more
    flow->setGeometry(QRect(0, 0, widest * 3, flow->heightForWidth(widest * 3)));
    for (QPushButton *b : buttons)
        EXPECT_LE(b->geometry().right(), widest * 3);
    EXPECT_GT(buttons.back()->geometry().top(), buttons.front()->geometry().top());
}

TEST(WindowFit, AWindowShownLargerThanItsScreenOpensInsideIt)
{
    QApplication *app = qApp;
    ui::WindowFit fit;
    app->installEventFilter(&fit);
    QWidget wide;
    wide.setWindowTitle(QStringLiteral("Documente clienti"));
    const QRect area = wide.screen()->availableGeometry();
    wide.resize(area.width() + 300, area.height() + 200);
    wide.move(area.topLeft() + QPoint(50, 50));
    wide.show();
    app->removeEventFilter(&fit);
    EXPECT_LE(wide.width(), area.width());
    EXPECT_LT(wide.height(), area.height());
    EXPECT_TRUE(area.contains(QRect(wide.pos(), wide.size())));
}

TEST(WindowFit, WindowsOpenInsideTheAreaAndWideEnoughForTheirTitle)
{
    const QRect laptop(0, 0, 1280, 720);
    struct Case
    {
        QSize size;
        QPoint pos;
        QString title;
    };
    for (const Case &c : {Case{{1462, 860}, {0, 0}, "Documente clienti"}, Case{{900, 500}, {700, 400}, "LogCron"},
                          Case{{149, 111}, {10, 10}, "Export DataSet"}, Case{{300, 200}, {-50, -20}, "x"}}) {
        SCOPED_TRACE(c.title.toStdString());
        QWidget w;
        w.setWindowTitle(c.title);
        w.resize(c.size);
        w.move(c.pos);
        ui::fitIntoArea(&w, laptop);
        EXPECT_LE(w.width(), laptop.width());
        EXPECT_LE(w.height(), laptop.height() - w.fontMetrics().height()); // room left for the title bar
        EXPECT_TRUE(laptop.contains(QRect(w.pos(), w.size())));
        EXPECT_GE(w.width(), std::min(ui::titleWidth(&w), laptop.width()));
        EXPECT_GE(w.width(), std::min(c.size.width(), laptop.width())); // shrunk only as far as needed
    }
}

// A window sized when polished has its width and its contents' height by the time it shows, or
// is first measured, and only then: it is not resized again as its contents change.
TEST(WhenPolished, AWindowSizedWhenPolishedHasItsWidthAndItsContentsHeight)
{
    for (const bool shownFirst : {true, false}) {
        SCOPED_TRACE(shownFirst ? "shown" : "measured");
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        auto *tall = new QWidget;
        tall->setFixedHeight(333);
        lay->addWidget(tall);
        ui::sizeWhenPolished(&w, 456);
        if (shownFirst)
            w.show();
        else
            w.minimumSizeHint();
        EXPECT_EQ(w.width(), 456);
        EXPECT_EQ(w.height(), w.sizeHint().height());
        EXPECT_GE(w.height(), 333);
        const QSize first = w.size();
        tall->setFixedHeight(100);
        w.hide();
        w.show();
        EXPECT_EQ(w.size(), first);
    }
}

// What waits for the polish runs once, in the order registered (a style sheet before the
// measure that depends on it), and at once on a widget already polished.
TEST(WhenPolished, ActionsRunOnceInTheirOrderWhenTheWidgetIsFirstPolished)
{
    QWidget w;
    auto *lay = new QVBoxLayout(&w);
    auto *box = new QLineEdit;
    lay->addWidget(box);
    QStringList ran;
    ui::whenPolished(&w, [&] {
        ran << "style";
        w.setStyleSheet(QStringLiteral("QLineEdit { min-height: 400px; }"));
    });
    ui::sizeWhenPolished(&w, 300);
    ui::whenPolished(&w, [&] { ran << "after"; });
    EXPECT_TRUE(ran.isEmpty());
    w.show();
    EXPECT_EQ(ran, (QStringList{"style", "after"}));
    EXPECT_GE(w.height(), 400); // measured with the style sheet
    EXPECT_EQ(w.width(), 300);
    w.hide();
    w.show();
    ui::whenPolished(&w, [&] { ran << "late"; });
    EXPECT_EQ(ran, (QStringList{"style", "after", "late"}));
}

// In a grid ordered by a heading, a value typed that moves its row elsewhere in the order does
// not change where the arrow keys go: Down goes to the row shown below the edited one, and what
// is typed next goes into that row.
TEST(Grid, AnEditThatMovesItsRowInTheOrderLeavesDownOnTheRowShownBelow)
{
    const std::vector<QVariantList> rows{{1, "B-2"}, {2, "a-1"}, {3, "C-3"}, {4, "b-1"}};
    auto t = makeTable({{"nr", FieldType::Integer}, {"awb", FieldType::String}}, rows);
    data::DatasetModel model(t.get());
    model.setColumns({{"nr", {}, {}, false, 40}, {"awb", {}, {}, false, 80}});
    ui::Grid grid;
    grid.setDatasetModel(&model);
    grid.resize(400, 300);
    grid.show();
    pump();
    clickHeading(grid, 1);
    ASSERT_EQ(column(model, 1), (QStringList{"a-1", "b-1", "B-2", "C-3"}));

    const auto typeInto = [&](int row, const QString &text) {
        const QModelIndex at = model.index(row, 1);
        grid.setCurrentIndex(at);
        grid.setFocus();
        grid.edit(at);
        pump();
        auto *box = grid.findChild<QLineEdit *>();
        ASSERT_NE(box, nullptr);
        box->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        pump();
    };
    const auto down = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&grid, &key);
        pump();
    };
    typeInto(0, "Z-9"); // a-1 goes to the end once written
    down();
    EXPECT_EQ(t->fieldByName("nr").asInteger(), 4) << "b-1, the row shown below, is current";
    EXPECT_EQ(grid.currentIndex().siblingAtColumn(0).data().toString(), "4");
    EXPECT_EQ(column(model, 1), (QStringList{"b-1", "B-2", "C-3", "Z-9"}));
    typeInto(grid.currentIndex().row(), "b-3"); // one row down once written
    down();
    EXPECT_EQ(t->fieldByName("nr").asInteger(), 1) << "B-2, the row shown below, is current";
    EXPECT_EQ(column(model, 0), (QStringList{"1", "4", "3", "2"}));
}
