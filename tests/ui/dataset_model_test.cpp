/*
 * Checks that DatasetModel shows a MemTable's rows through column specs and writes edits back
 * through setData. Each spec gives a field, an optional heading, a display format, a read-only
 * flag and a width. Values are formatted for display, booleans become check states and nulls show
 * as empty text. The model follows the dataset as it is switched off, appended to, filtered,
 * closed, cancelled or posted.
 */
#include "platform/data/DatasetModel.h"

#include "ui_test_support.h"

#include <QLocale>

#include <gtest/gtest.h>

using data::FieldType;

namespace {
// Row 2 has no date and row 3 no price or active flag, so each formatted column has an empty case
// to show.
std::unique_ptr<data::MemTable> goods()
{
    return makeTable({{"id", FieldType::Integer},
                      {"name", FieldType::String},
                      {"price", FieldType::Float},
                      {"active", FieldType::Boolean},
                      {"d", FieldType::Date}},
                     {{1, "Apa", 1234.5, true, QDate(2024, 3, 5)},
                      {2, "Bere", 7.0, false, QVariant()},
                      {3, "Cafea", QVariant(), QVariant(), QDate(2023, 12, 31)}});
}
// Reads the cell in the given role, the display text by default, so a missing value compares equal
// to an empty string.
QString cell(const data::DatasetModel &m, int r, int c, int role = Qt::DisplayRole)
{
    return m.data(m.index(r, c), role).toString();
}
} // namespace

TEST(DatasetModel, ShowsRowsWithFormatsAndFollowsTheLinkSwitch)
{
    // The C locale fixes ',' as group and '.' as decimal separator, so "#,##0.00" renders 1234.5
    // as "1,234.50"; the system default is put back at the end.
    QLocale::setDefault(QLocale::c());
    auto t = goods();
    data::DatasetModel m(t.get());
    m.setColumns({{"name", "Denumire", {}, false, 0},
                  {"price", {}, "#,##0.00", false, 0},
                  {"active", {}, {}, false, 0},
                  {"d", {}, "dd.MM.yyyy", false, 0}});
    ASSERT_EQ(m.rowCount(), 3);
    ASSERT_EQ(m.columnCount(), 4);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Denumire");
    // An empty heading falls back to the field name.
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "price");
    EXPECT_EQ(cell(m, 0, 0), "Apa");
    EXPECT_EQ(cell(m, 0, 1), "1,234.50");
    EXPECT_EQ(cell(m, 1, 1), "7.00");
    EXPECT_EQ(cell(m, 2, 1), "");
    EXPECT_EQ(cell(m, 0, 3), "05.03.2024");
    EXPECT_EQ(cell(m, 1, 3), "");
    // The Boolean column answers the check-state role instead of giving display text.
    EXPECT_EQ(m.data(m.index(0, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m.data(m.index(1, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(cell(m, 0, 2), ""); // a check box, no text

    int resets = 0;
    // Switching the model off and then on resets it once each time, which gives the count of 2
    // checked below.
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { ++resets; });
    m.setActive(false);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.currentRow(), -1);
    t->append();
    t->fieldByName("name").setValue("Dulceata");
    t->post();
    EXPECT_EQ(m.rowCount(), 0); // switched off: nothing follows
    m.setActive(true);
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(resets, 2);
    // recNo counts from 1 while model rows count from 0.
    EXPECT_EQ(m.currentRow(), t->recNo() - 1);

    // filtering re-shapes the dataset: the model follows
    t->setFilterCaseInsensitive(true);
    // Case-insensitive, 'b%' matches only "Bere" of the four names, so one row remains.
    t->setFilter("name like 'b%'");
    t->setFiltered(true);
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(cell(m, 0, 0), "Bere");
    t->close();
    EXPECT_EQ(m.rowCount(), 0);
    QLocale::setDefault(QLocale::system());
}

TEST(DatasetModel, EditsTheDatasetThroughSetData)
{
    QLocale::setDefault(QLocale::c());
    // Without setColumns the columns follow the table's fields in order, so column 1 is name, 3 is
    // active and 4 is d.
    auto t = goods();
    data::DatasetModel m(t.get());
    QStringList errors;
    m.setErrorHandler([&](const QString &e) { errors << e; });
    QList<int> current;
    QObject::connect(&m, &data::DatasetModel::currentRowChanged, [&](int r) { current << r; });

    // editing a cell of another row moves there and edits; nothing is posted yet
    ASSERT_TRUE(m.setData(m.index(1, 1), "Bere blonda"));
    EXPECT_EQ(t->recNo(), 2);
    EXPECT_EQ(t->state(), data::DatasetState::Edit);
    EXPECT_EQ(cell(m, 1, 1), "Bere blonda"); // the grid shows the edit buffer
    // The stored row still holds the old name until a post.
    EXPECT_EQ(t->valueAt(1, 1).toString(), "Bere");
    ASSERT_FALSE(current.isEmpty());
    // The signal gives the model row, 1, while recNo is 2.
    EXPECT_EQ(current.last(), 1);

    // the check box and a formatted number of the same row
    ASSERT_TRUE(m.setData(m.index(1, 3), int(Qt::Checked), Qt::CheckStateRole));
    // The displayed form, with its group separator, is parsed back under the C locale.
    ASSERT_TRUE(m.setData(m.index(1, 2), "1,000.25"));
    EXPECT_DOUBLE_EQ(t->fieldByName("price").asFloat(), 1000.25);

    // moving to another row posts
    ASSERT_TRUE(m.setData(m.index(0, 4), "2024-01-02"));
    EXPECT_EQ(t->valueAt(1, 1).toString(), "Bere blonda");
    EXPECT_TRUE(t->valueAt(1, 3).toBool());
    EXPECT_EQ(t->recNo(), 1);
    // Moving away posted row 2 but left row 1 in Edit, so only this post writes the date.
    t->post();
    EXPECT_EQ(t->valueAt(0, 4).toDate(), QDate(2024, 1, 2));

    // a value the field refuses is reported and changes nothing
    EXPECT_FALSE(m.setData(m.index(0, 0), "unu"));
    // The handler receives the refusal, and no edit is left open.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(t->state(), data::DatasetState::Browse);
    EXPECT_EQ(t->valueAt(0, 0).toInt(), 1);

    // committing an unchanged cell does not start an edit
    EXPECT_TRUE(m.setData(m.index(2, 1), "Cafea"));
    EXPECT_EQ(t->state(), data::DatasetState::Browse);

    // read-only columns refuse
    m.setColumns({{"id", {}, {}, true, 0}});
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(0, 0), "9"));
    QLocale::setDefault(QLocale::system());
}

TEST(DatasetModel, AnInsertedRowAppearsUntilPostedOrCancelled)
{
    auto t = goods();
    data::DatasetModel m(t.get());
    t->append();
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.currentRow(), 3);
    t->fieldByName("name").setValue("Zahar");
    EXPECT_EQ(cell(m, 3, 1), "Zahar");
    t->cancel();
    EXPECT_EQ(m.rowCount(), 3);
    t->append();
    t->fieldByName("name").setValue("Zahar");
    t->post();
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(cell(m, m.currentRow(), 1), "Zahar");
}
