#include "platform/data/DatasetModel.h"
#include "platform/data/FieldLink.h"
#include "platform/ui/Bindings.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/TestSeam.h"

#include "ui_test_support.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QFormLayout>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using data::DatasetState;
using data::FieldType;

namespace {
std::unique_ptr<data::MemTable> docs()
{
    return makeTable({{"nr_doc", FieldType::Integer},
                      {"obs_txt", FieldType::String},
                      {"data_livrare", FieldType::Date},
                      {"anulat", FieldType::Boolean}},
                     {{10, "prima", QDate(2024, 3, 5), false}, {11, "a doua", QVariant(), true}});
}
// What the user does in a line edit: type (textEdited per keystroke), then leave.
void type(QLineEdit *e, const QString &text)
{
    e->setText(text);
    emit e->textEdited(text);
}
void leave(QLineEdit *e) { emit e->editingFinished(); }
} // namespace

TEST(FieldLink, WritesWhenTheUserLeavesTheControlNotPerKeystroke)
{
    ui::ScriptedDialogs s;
    auto t = docs();
    QLineEdit obs, nr;
    data::link(&obs, t.get(), "obs_txt");
    data::link(&nr, t.get(), "nr_doc");
    EXPECT_EQ(obs.text(), "prima");
    EXPECT_EQ(nr.text(), "10");

    type(&obs, "prima modificata");
    EXPECT_EQ(t->state(), DatasetState::Browse);
    EXPECT_EQ(t->fieldByName("obs_txt").asString(), "prima");
    leave(&obs);
    EXPECT_EQ(t->state(), DatasetState::Edit);
    EXPECT_EQ(t->fieldByName("obs_txt").asString(), "prima modificata");
    leave(&obs); // leaving again without typing writes nothing more
    t->post();
    EXPECT_EQ(t->valueAt(0, 1).toString(), "prima modificata");

    // leaving without typing never starts an edit
    leave(&nr);
    EXPECT_EQ(t->state(), DatasetState::Browse);

    // the controls follow the current row
    t->next();
    EXPECT_EQ(obs.text(), "a doua");
    EXPECT_EQ(nr.text(), "11");

    // a value the field refuses is reported; the box keeps what was typed, the field is untouched
    // and a cancel shows it again
    type(&nr, "unsprezece");
    leave(&nr);
    EXPECT_EQ(s.errors(), QStringList{"Valoare invalida pentru \"nr_doc\": unsprezece"});
    EXPECT_EQ(nr.text(), "unsprezece");
    EXPECT_EQ(t->fieldByName("nr_doc").asInteger(), 11);
    t->cancel();
    EXPECT_EQ(nr.text(), "11");
    EXPECT_EQ(t->state(), DatasetState::Browse);

    // a value set by code (a lookup) shows at once
    t->edit();
    t->fieldByName("obs_txt").setValue("din picker");
    EXPECT_EQ(obs.text(), "din picker");
    t->cancel();
    EXPECT_EQ(obs.text(), "a doua");
}

TEST(FieldLink, FirstValueTypedIntoAnEmptyTableCreatesTheRow)
{
    auto t = makeTable({{"firma", FieldType::String}, {"user", FieldType::String}}, {});
    QLineEdit firma, user;
    data::link(&firma, t.get(), "firma");
    data::link(&user, t.get(), "user");
    EXPECT_EQ(firma.text(), "");
    type(&firma, "ACME");
    leave(&firma);
    EXPECT_EQ(t->state(), DatasetState::Insert);
    type(&user, "ion");
    leave(&user);
    t->post();
    ASSERT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->fieldByName("firma").asString(), "ACME");
    EXPECT_EQ(t->fieldByName("user").asString(), "ion");
}

TEST(FieldLink, ReadOnlyLinksNeverWriteButClearButtonsDo)
{
    auto t = docs();
    QLineEdit nr;
    auto *l = data::link(&nr, t.get(), "obs_txt", true);
    EXPECT_TRUE(nr.isReadOnly());
    type(&nr, "x");
    leave(&nr);
    EXPECT_EQ(t->state(), DatasetState::Browse);
    EXPECT_EQ(t->fieldByName("obs_txt").asString(), "prima");
    ASSERT_TRUE(l->clearField());
    EXPECT_EQ(t->state(), DatasetState::Edit);
    EXPECT_TRUE(t->fieldByName("obs_txt").isNull());
    EXPECT_EQ(nr.text(), "");

    QLabel label;
    data::link(&label, t.get(), "nr_doc");
    EXPECT_EQ(label.text(), "10");
}

TEST(FieldLink, CheckBoxDateEditAndVisibility)
{
    auto t = docs();
    QCheckBox anulat;
    ui::DateEdit livrare;
    QWidget banner;
    data::link(&anulat, t.get(), "anulat");
    ui::link(&livrare, t.get(), "data_livrare");
    data::VisibilityLink vis(&banner, t.get(), "anulat");
    EXPECT_FALSE(anulat.isChecked());
    EXPECT_EQ(livrare.date(), QDate(2024, 3, 5));
    EXPECT_TRUE(banner.isHidden());

    t->next(); // null date, anulat true
    EXPECT_TRUE(livrare.isNull());
    EXPECT_EQ(livrare.lineEdit()->text(), "");
    EXPECT_TRUE(anulat.isChecked());
    EXPECT_FALSE(banner.isHidden());

    // the user picks a date on the null one, then empties the first row's date
    emit livrare.calendar()->clicked(QDate(2024, 4, 1));
    EXPECT_EQ(t->state(), DatasetState::Edit);
    EXPECT_EQ(t->fieldByName("data_livrare").asDate(), QDate(2024, 4, 1));
    anulat.click();
    EXPECT_FALSE(t->fieldByName("anulat").asBoolean());
    EXPECT_TRUE(banner.isHidden()); // follows the edit buffer
    t->post();
    t->first();
    livrare.lineEdit()->setText("");
    emit livrare.lineEdit()->editingFinished();
    EXPECT_TRUE(t->fieldByName("data_livrare").isNull());
    t->post();
    EXPECT_TRUE(t->valueAt(0, 2).isNull());
    EXPECT_EQ(t->valueAt(1, 2).toDate(), QDate(2024, 4, 1));
}

TEST(Navigator, ButtonsFollowTheStateAndDeleteAsksFirst)
{
    ui::ScriptedDialogs s;
    auto t = docs();
    ui::Navigator nav(t.get());
    using B = ui::Navigator;
    auto enabled = [&] {
        QList<B::Button> on;
        for (B::Button b : B::allButtons())
            if (nav.button(b)->isEnabled())
                on << b;
        return on;
    };
    EXPECT_EQ(enabled(), (QList<B::Button>{B::Next, B::Last, B::Insert, B::Delete, B::Edit, B::Refresh}));
    nav.click(B::Last);
    EXPECT_EQ(t->recNo(), 2);
    EXPECT_EQ(enabled(), (QList<B::Button>{B::First, B::Prior, B::Insert, B::Delete, B::Edit, B::Refresh}));
    nav.click(B::Edit);
    EXPECT_EQ(enabled(), (QList<B::Button>{B::First, B::Prior, B::Insert, B::Delete, B::Post, B::Cancel}));

    // Post writes what the user typed although the focus never left the edit
    QLineEdit obs;
    data::link(&obs, t.get(), "obs_txt");
    type(&obs, "nepostat");
    EXPECT_TRUE(nav.click(B::Post));
    EXPECT_EQ(t->valueAt(1, 1).toString(), "nepostat");

    EXPECT_FALSE(nav.click(B::Delete)); // no answer: the default No
    EXPECT_EQ(t->recordCount(), 2);
    s.answerConfirm(true);
    EXPECT_TRUE(nav.click(B::Delete));
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(s.confirmations(), (QStringList{"Delete record?", "Delete record?"}));

    t->close();
    EXPECT_TRUE(enabled().isEmpty());
    nav.setVisibleButtons({B::Post, B::Cancel});
    EXPECT_TRUE(nav.button(B::First)->isHidden());
    EXPECT_FALSE(nav.button(B::Post)->isHidden());
}

TEST(Navigator, ADatasetErrorIsShown)
{
    ui::ScriptedDialogs s;
    auto t = docs();
    t->setRequiredFields({"obs_txt"});
    ui::Navigator nav(t.get());
    nav.click(ui::Navigator::Insert);
    EXPECT_FALSE(nav.click(ui::Navigator::Post));
    EXPECT_EQ(s.errors(), QStringList{"Campul \"obs_txt\" trebuie completat."});
    EXPECT_EQ(t->state(), DatasetState::Insert);
}

TEST(Navigator, ARequiredFieldIsNamedByTheLabelOfItsBox)
{
    ui::ScriptedDialogs s;
    auto t = docs();
    t->setRequiredFields({"obs_txt"});
    QWidget form;
    auto *obs = new QLineEdit;
    auto *rows = new QFormLayout(&form);
    data::link(obs, t.get(), "obs_txt");
    rows->addRow(QStringLiteral("*Observatii:"), obs); // laid out after it was linked, as forms do
    ui::Navigator nav(t.get());
    nav.click(ui::Navigator::Insert);
    EXPECT_FALSE(nav.click(ui::Navigator::Post));
    EXPECT_EQ(s.errors(), QStringList{"Campul \"Observatii\" trebuie completat."});
}

TEST(Grid, ACutCellShowsItsWholeTextAsTooltip)
{
    // a cell's markup is shown as typed
    const QString whole = QStringLiteral("Articolul <b>12345</b> &amp; <img width=4000 height=3000> nu exista in "
                                         "nomenclator; verificati codul furnizorului");
    auto t = makeTable({{"nr", FieldType::Integer}, {"err", FieldType::String}}, {{1, whole}, {2, "ok"}, {3, QVariant()}});
    data::DatasetModel model(t.get());
    ui::Grid grid;
    grid.setDatasetModel(&model);
    grid.resize(600, 200);
    grid.show();
    grid.horizontalHeader()->setStretchLastSection(false);
    grid.setColumnWidth(1, 80);
    EXPECT_EQ(grid.cutCellText(model.index(0, 1)), whole);
    EXPECT_EQ(grid.cutCellText(model.index(1, 1)), QString()) << "a text shown whole needs no tooltip";
    EXPECT_EQ(grid.cutCellText(model.index(2, 1)), QString());
    EXPECT_EQ(grid.cutCellText(model.index(0, 0)), QString());
    // the mouse resting on the cell shows it
    const QPoint at = grid.visualRect(model.index(0, 1)).center();
    QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(grid.viewport(), &help);
    EXPECT_EQ(shownAsText(QToolTip::text()), whole);
    QToolTip::hideText();
    grid.setColumnWidth(1, grid.fontMetrics().horizontalAdvance(whole) + 40);
    EXPECT_EQ(grid.cutCellText(model.index(0, 1)), QString());
}

TEST(Grid, SelectionAndCurrentRowFollowEachOther)
{
    ui::ScriptedDialogs s;
    auto t = makeTable({{"n", FieldType::Integer}}, {{1}, {2}, {3}});
    data::DatasetModel model(t.get());
    ui::Grid grid;
    grid.setDatasetModel(&model);
    grid.show();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    grid.setCurrentIndex(model.index(2, 0)); // the user clicks the third row
    EXPECT_EQ(t->recNo(), 3);
    t->prior();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(1, {}));
    model.reload();
    EXPECT_EQ(grid.currentIndex().row(), 1);

    // a row that cannot be left (post refused) keeps the grid where the dataset is
    t->setRequiredFields({"n"});
    t->edit();
    t->fieldByName("n").clear();
    grid.setCurrentIndex(model.index(0, 0));
    EXPECT_EQ(t->recNo(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(s.errors(), QStringList{"Campul \"n\" trebuie completat."});
}

TEST(FieldLink, RefusedInputNamesTheCaptionAndStaysInTheBoxUntilCorrectedOrCancelled)
{
    ui::ScriptedDialogs s;
    auto t = makeTable({{"cant", FieldType::Float}, {"obs_txt", FieldType::String}}, {{2.5, "a"}, {4.0, "b"}});
    QWidget form;
    auto *cantLabel = new QLabel(QStringLiteral("Cantitate:"), &form);
    auto *cant = new QLineEdit(&form);
    cantLabel->setBuddy(cant);
    auto *obs = new QLineEdit(&form);
    data::link(cant, t.get(), "cant");
    auto *obsLink = data::link(obs, t.get(), "obs_txt");
    obsLink->setCaption(QStringLiteral("Observatii"));
    ui::Navigator nav(t.get());

    type(cant, "abc");
    leave(cant);
    EXPECT_EQ(s.errors(), QStringList{"Valoare invalida pentru \"Cantitate\": abc"});
    EXPECT_EQ(cant->text(), "abc"); // to be corrected, not typed again
    EXPECT_EQ(t->state(), DatasetState::Edit);
    EXPECT_EQ(t->fieldByName("cant").asFloat(), 2.5);

    // the navigator's post and moves stop at it, saying it again
    type(obs, "alta");
    leave(obs);
    EXPECT_FALSE(nav.click(ui::Navigator::Post));
    EXPECT_FALSE(nav.click(ui::Navigator::Next));
    EXPECT_EQ(s.errors().size(), 3);
    EXPECT_EQ(t->recNo(), 1);
    EXPECT_EQ(cant->text(), "abc");

    // corrected, it goes with the row
    type(cant, "3");
    EXPECT_TRUE(nav.click(ui::Navigator::Post));
    EXPECT_EQ(t->fieldByName("cant").asFloat(), 3.0);
    EXPECT_EQ(t->fieldByName("obs_txt").asString(), "alta");

    // cancel drops a refused text
    type(cant, "x");
    leave(cant);
    EXPECT_TRUE(nav.click(ui::Navigator::Cancel));
    EXPECT_EQ(cant->text(), "3");
    EXPECT_EQ(t->state(), DatasetState::Browse);

    // a post from code (a button, the focus still in the box) that meets a refused text says
    // so and shows the field's value again: the box never shows what the row does not hold
    t->edit();
    type(cant, "1,2,3");
    EXPECT_NO_THROW(t->post());
    EXPECT_EQ(s.errors().size(), 5);
    EXPECT_EQ(cant->text(), "3");
    EXPECT_EQ(obsLink->caption(), "Observatii");
}
