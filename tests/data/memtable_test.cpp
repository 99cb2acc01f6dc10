/*
 * Tests MemTable, an in-memory dataset, through its public methods. The tests cover defining
 * fields, appending and posting rows, saving to and loading from a JSON file with an FDBS layout,
 * index order, locate and filter, master/detail links, event hooks with calculated fields,
 * whole-number range checks on loaded files, and plain-decimal display of floats. Each test builds
 * its own table with the helpers below, and every field must be defined before open(). The file
 * tests also rely on wqivtest for temporary directories and isolated standard paths.
 */
#include "platform/data/DisplayFormat.h"
#include "platform/data/MemTable.h"

#include "TestPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace data;

namespace {

// Builds a FieldDef from a Latin-1 name, a type and a size; size 0 is what the non-string fields
// get here.
FieldDef def(const char *name, FieldType type, int size = 0)
{
    FieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.size = size;
    return d;
}

// Gives the table eight columns, one for each field type the storage tests round-trip. It only
// defines them, so callers still open the table, and loadFromFile can read into it.
void defineLots(MemTable &t)
{
    t.setObjectName("dsLots");
    t.addFieldDef(def("art", FieldType::String, 30));
    t.addFieldDef(def("lot", FieldType::String, 20));
    t.addFieldDef(def("cant", FieldType::Numeric));
    t.addFieldDef(def("nr", FieldType::Integer));
    t.addFieldDef(def("big", FieldType::LargeInt));
    t.addFieldDef(def("ok", FieldType::Boolean));
    t.addFieldDef(def("data_exp", FieldType::Date));
    t.addFieldDef(def("scanat", FieldType::DateTime));
}

// An open table of articles (art), one row each.
void openArticles(MemTable &t, std::initializer_list<const char *> articles)
{
    t.addFieldDef(def("art", FieldType::String, 30));
    // Opening after the single definition means the table has only the art column, which is all a
    // master in the detail tests needs.
    t.open();
    for (const char *a : articles) {
        t.append();
        t.fieldByName("art").setValue(a);
        t.post();
    }
}

// Appends and posts one row with only art, lot and cant set, so every other column of defineLots
// stays null.
void addLot(MemTable &t, const QString &art, const QString &lot, double cant)
{
    t.append();
    t.fieldByName("art").setValue(art);
    t.fieldByName("lot").setValue(lot);
    t.fieldByName("cant").setValue(cant);
    t.post();
}

} // namespace

TEST(MemTable, StorageJsonRoundTripKeepsTypesNullsAndText)
{
    // Isolates the standard paths before anything is written, so the file goes only under the
    // fresh temporary directory.
    wqivtest::isolateStandardPaths();
    const QString path = wqivtest::freshTempDir() + "/lots.json";
    MemTable t;
    defineLots(t);
    t.open();
    t.append();
    // The text holds quotes, a comma and a slash, so the JSON writer's escaping is checked as well
    // as non-Latin letters.
    t.fieldByName("art").setValue(QStringLiteral("Măr \"roșu\", 1/2"));
    t.fieldByName("lot").setValue("L1");
    t.fieldByName("cant").setValue(12.375);
    t.fieldByName("nr").setValue(-7);
    // qint64(1) << 53 is 9007199254740992, so the stored value must keep every one of its 16
    // digits.
    t.fieldByName("big").setValue(qint64(1) << 53);
    t.fieldByName("ok").setValue(true);
    t.fieldByName("data_exp").setValue(QDate(2027, 3, 31));
    t.fieldByName("scanat").setValue(QDateTime(QDate(2026, 12, 1), QTime(8, 15, 30)));
    t.post();
    t.append();
    t.fieldByName("art").setValue("A2"); // the rest null
    t.post();
    t.saveToFile(path);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    // Walks the stored layout FDBS, Manager, TableList[0] to reach the single table's columns and
    // rows.
    const QJsonObject table = root["FDBS"].toObject()["Manager"].toObject()["TableList"].toArray()[0].toObject();
    EXPECT_TRUE(root["FDBS"].toObject().contains("Version"));
    EXPECT_EQ(table["ColumnList"].toArray().size(), 8);
    // RowID counts from 0, so the second row carries 1.
    EXPECT_EQ(table["RowList"].toArray()[1].toObject()["RowID"].toInt(), 1);
    // The first row was read from no file, yet its values are stored under Original.
    EXPECT_EQ(table["RowList"].toArray()[0].toObject()["Original"].toObject()["lot"].toString(), "L1");

    MemTable back;
    back.loadFromFile(path);
    ASSERT_TRUE(back.active());
    ASSERT_EQ(back.recordCount(), 2);
    EXPECT_EQ(back.fieldByName("art").asString(), QStringLiteral("Măr \"roșu\", 1/2"));
    // The string size, 30, comes back from the stored column list, not from a definition on the
    // loading table.
    EXPECT_EQ(back.fieldByName("art").size(), 30);
    EXPECT_EQ(back.fieldByName("cant").asFloat(), 12.375);
    EXPECT_EQ(back.fieldByName("nr").asInteger(), -7);
    EXPECT_EQ(back.fieldByName("big").asLargeInt(), qint64(1) << 53);
    EXPECT_TRUE(back.fieldByName("ok").asBoolean());
    EXPECT_EQ(back.fieldByName("data_exp").asDate(), QDate(2027, 3, 31));
    EXPECT_EQ(back.fieldByName("scanat").asDateTime(), QDateTime(QDate(2026, 12, 1), QTime(8, 15, 30)));
    // The second row had only art set, so each typed column must read back as null rather than 0,
    // false or an invalid date.
    back.next();
    EXPECT_TRUE(back.fieldByName("cant").isNull());
    EXPECT_TRUE(back.fieldByName("ok").isNull());
    EXPECT_TRUE(back.fieldByName("data_exp").isNull());
}

// Each stored row carries its state: rows read back from storage are unchanged, a row edited
// after that is modified (its earlier values under "Original", the new ones under "Current"),
// a row appended is inserted; reading the text back takes every row's latest values.
TEST(MemTable, StorageJsonRecordsEachRowsState)
{
    const QString path = wqivtest::freshTempDir() + "/state.json";
    MemTable t;
    defineLots(t);
    t.open();
    t.append();
    t.fieldByName("art").setValue("A1");
    t.fieldByName("cant").setValue(1.0);
    t.post();
    t.append();
    t.fieldByName("art").setValue("A2");
    t.post();
    t.edit(); // an inserted row edited stays inserted
    t.fieldByName("cant").setValue(2.0);
    t.post();
    // QJsonValue's operator[] returns an undefined value on a missing key instead of throwing, so
    // the chain reads straight down to RowList.
    auto rowsOf = [](const QJsonObject &root) {
        return root["FDBS"]["Manager"]["TableList"][0]["RowList"].toArray();
    };
    QJsonArray rows = rowsOf(t.toJson());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1)["RowState"].toString(), "Inserted");
    EXPECT_EQ(rows.at(1)["Current"]["cant"].toVariant().toDouble(), 2.0);
    EXPECT_FALSE(rows.at(1)["Original"].toObject().contains("cant")) << "the values as appended";
    t.saveToFile(path);

    MemTable back;
    // The columns are defined before loading, so the stored columns are read into an existing
    // definition.
    defineLots(back);
    back.loadFromFile(path);
    // locate moves the cursor onto the A2 row and returns whether a row was found.
    ASSERT_TRUE(back.locate("art", "A2"));
    EXPECT_EQ(back.fieldByName("cant").asFloat(), 2.0) << "the latest values are read";
    back.edit();
    back.fieldByName("cant").setValue(5.0);
    back.post();
    back.append();
    back.fieldByName("art").setValue("A3");
    back.post();
    rows = rowsOf(back.toJson());
    ASSERT_EQ(rows.size(), 3);
    QStringList states;
    for (const QJsonValue &r : rows) {
        // Each row is labelled with its art from Original and its RowState, and its RowID must
        // equal its position, counting from 0.
        states << r["Original"]["art"].toString() + ":" + r["RowState"].toString();
        EXPECT_EQ(r["RowID"].toInt(), int(states.size()) - 1);
    }
    EXPECT_EQ(states, (QStringList{"A1:Unchanged", "A2:Modified", "A3:Inserted"}));
    EXPECT_EQ(rows.at(0)["Original"]["cant"].toVariant().toDouble(), 1.0);
    // An unchanged row has no Current object, only Original.
    EXPECT_FALSE(rows.at(0).toObject().contains("Current"));
    EXPECT_EQ(rows.at(1)["Original"]["cant"].toVariant().toDouble(), 2.0);
    EXPECT_EQ(rows.at(1)["Current"]["cant"].toVariant().toDouble(), 5.0);
}

TEST(MemTable, UnreadableFilesAreRefusedWithTheFileName)
{
    // Three malformed payloads follow: text that is not JSON, an object without the FDBS root, and
    // a top-level array. Each must raise DataError rather than load an empty table.
    const QString dir = wqivtest::freshTempDir();
    MemTable t;
    defineLots(t);
    try {
        t.loadFromFile(dir + "/missing.json");
        // Reaching this line means loading a file that does not exist went through.
        FAIL();
    } catch (const DataError &e) {
        // Only the missing-file case checks that the message names the file.
        EXPECT_TRUE(e.message().contains("missing.json"));
    }
    for (const QByteArray &bad : {QByteArray("{not json"), QByteArray("{\"other\": 1}"), QByteArray("[]")}) {
        QFile f(dir + "/bad.json");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        EXPECT_THROW(t.loadFromFile(dir + "/bad.json"), DataError) << bad.constData();
    }
}

TEST(MemTable, IndexLocateAndCaseInsensitiveFilterSurvivingChanges)
{
    MemTable t;
    defineLots(t);
    t.open();
    addLot(t, "pere", "L2", 2);
    addLot(t, "Mere", "L1", 1);
    addLot(t, "mure", "L3", 3);
    t.setIndexFieldNames("art");
    // By byte order "Mere" sorts before "mure" and "pere", whatever the case rule, so the first
    // row is Mere and the last is pere.
    t.first();
    EXPECT_EQ(t.fieldByName("art").asString(), "Mere");
    t.last();
    EXPECT_EQ(t.fieldByName("art").asString(), "pere");
    // The ":D" suffix sorts the field in descending order, so pere comes first.
    t.setIndexFieldNames("art:D");
    t.first();
    EXPECT_EQ(t.fieldByName("art").asString(), "pere");
    t.setIndexFieldNames("art");

    // Two fields are matched at once; CaseInsensitive lets "MURE" find "mure" while "L3" must
    // still match the lot.
    EXPECT_TRUE(t.locate(QStringList{"art", "lot"}, QVariantList{"MURE", "L3"}, int(LocateOption::CaseInsensitive)));
    // Without options locate compares case-sensitively, so "MURE" finds nothing.
    EXPECT_FALSE(t.locate(QStringList{"art"}, QVariantList{"MURE"}));
    EXPECT_EQ(t.fieldByName("art").asString(), "mure"); // a failed locate does not move
    // PartialKey matches a prefix: "pe" finds pere.
    EXPECT_TRUE(t.locate("art", "pe", int(LocateOption::PartialKey)));

    t.setFilterCaseInsensitive(true);
    // With case-insensitive filtering, 'm%' keeps Mere and mure and drops pere, so the count is 2.
    t.setFilter("art like 'm%'");
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 2);
    addLot(t, "MANGO", "L4", 4); // a new row is filtered like the others
    addLot(t, "kiwi", "L5", 5);
    // MANGO passes the filter and kiwi does not, so 2 + 1 = 3 rows are visible while all 5 are
    // kept.
    EXPECT_EQ(t.recordCount(), 3);
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 5);

    // an order given before opening applies once the table is open
    MemTable u;
    defineLots(u);
    u.setIndexFieldNames("art");
    u.open();
    addLot(u, "zmeura", "Z", 1);
    addLot(u, "afine", "A", 1);
    u.first();
    EXPECT_EQ(u.fieldByName("art").asString(), "afine");
}

TEST(MemTable, DetailShowsTheMastersRowsAndTakesItsKey)
{
    MemTable master, detail;
    // The master holds rows A and B; detail rows a1 and a2 belong to A and b1 to B.
    openArticles(master, {"A", "B"});
    defineLots(detail);
    detail.open();
    addLot(detail, "A", "a1", 1);
    addLot(detail, "B", "b1", 1);
    addLot(detail, "A", "a2", 1);
    // The link matches the detail's art field to the master's art field, so the detail shows only
    // rows whose art equals the master's current art.
    detail.setMaster(&master, {"art"}, {"art"});
    master.first();
    EXPECT_EQ(detail.recordCount(), 2);
    master.next();
    EXPECT_EQ(detail.recordCount(), 1);
    detail.append();
    // An appended detail row is given the master's current key, B, before anything is typed.
    EXPECT_EQ(detail.fieldByName("art").asString(), "B");
    detail.fieldByName("lot").setValue("b2");
    detail.post();
    EXPECT_EQ(detail.recordCount(), 2);
    master.first();
    // Back on A, the new b2 row is hidden, and A's two rows show again.
    EXPECT_EQ(detail.recordCount(), 2);
}

// A detail row left in edit is posted before the master moves; when that post is refused the
// master stays where it is, with the detail still in edit.
TEST(MemTable, DetailEditIsPostedBeforeTheMasterMoves)
{
    MemTable master, detail;
    openArticles(master, {"A", "B"});
    defineLots(detail);
    detail.open();
    addLot(detail, "A", "a1", 1);
    addLot(detail, "B", "b1", 1);
    detail.setMaster(&master, {"art"}, {"art"});
    master.first();
    detail.edit();
    detail.fieldByName("cant").setValue(5);
    // Moving the master posts the detail's pending edit, so the detail is back in Browse with cant
    // 5 stored.
    master.next();
    EXPECT_EQ(detail.state(), DatasetState::Browse);
    master.first();
    EXPECT_EQ(detail.fieldByName("cant").asFloat(), 5.0);

    // Replacing beforePost with a throwing hook makes every later post of the detail fail.
    detail.beforePost = [](Dataset &) { throw DataError("refused"); };
    detail.edit();
    detail.fieldByName("cant").setValue(6);
    // The refused post surfaces from master.next() as the DataError the hook threw.
    EXPECT_THROW(master.next(), DataError);
    EXPECT_EQ(master.fieldByName("art").asString(), "A");
    EXPECT_EQ(detail.state(), DatasetState::Edit);
    EXPECT_EQ(detail.fieldByName("cant").asFloat(), 6.0);
}

TEST(MemTable, EventsAndCalculatedFields)
{
    MemTable t;
    defineLots(t);
    FieldDef calc = def("valoare", FieldType::Float);
    calc.calculated = true;
    t.addFieldDef(calc);
    QStringList seen;
    // onNewRecord runs inside append, so cant is already 1 before the caller sets anything.
    t.onNewRecord = [&](Dataset &d) { d.fieldByName("cant").setValue(1); seen << "new"; };
    t.beforePost = [&](Dataset &) { seen << "beforePost"; };
    t.afterPost = [&](Dataset &) { seen << "afterPost"; };
    t.afterDelete = [&](Dataset &) { seen << "afterDelete"; };
    // onCalcFields recomputes valoare as cant * 10; setting cant to 2.5 gives 25 right away,
    // before the post.
    t.onCalcFields = [](Dataset &d) { d.fieldByName("valoare").setValue(d.fieldByName("cant").asFloat() * 10); };
    t.open();
    t.append();
    EXPECT_EQ(t.fieldByName("cant").asFloat(), 1.0);
    t.fieldByName("cant").setValue(2.5);
    EXPECT_EQ(t.fieldByName("valoare").asFloat(), 25.0);
    t.post();
    EXPECT_EQ(t.fieldByName("valoare").asFloat(), 25.0);
    // A calculated field accepts a value only from onCalcFields; set from outside it throws
    // DataError.
    EXPECT_THROW(t.fieldByName("valoare").setValue(1), DataError);
    t.remove();
    EXPECT_TRUE(t.isEmpty());
    // The hooks fired in this order, and only once each, across one append, one post and one
    // remove.
    EXPECT_EQ(seen, (QStringList{"new", "beforePost", "afterPost", "afterDelete"}));
}

// A stored file is outside input: every whole number in it is range-checked. Out of range,
// fractional or not a number is refused naming the file, row and column, and the table keeps
// what it held (converting 1e300 to Int64 used to be undefined behaviour).
TEST(MemTable, StoredWholeNumbersAreRangeChecked)
{
    const QString path = wqivtest::freshTempDir() + "/numbers.json";
    // Writes a minimal stored table with one column n of the given DataType and a single row whose
    // n holds the given JSON text.
    auto fileWith = [&](const QByteArray &type, const QByteArray &value) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(R"({"FDBS":{"Version":15,"Manager":{"TableList":[{"class":"Table","Name":"dsN","ColumnList":[)"
                R"({"Name":"n","DataType":")" + type + R"("}],"RowList":[{"RowID":0,"Original":{"n":)" + value +
                "}}]}]}}}");
    };
    // Each load goes into a fresh table that has no definitions, so the column comes only from the
    // file.
    auto loaded = [&](const QByteArray &type, const QByteArray &value) {
        fileWith(type, value);
        MemTable t;
        t.loadFromFile(path);
        return t.fieldByName("n").value();
    };

    // the whole range, exactly: 64-bit values are not squeezed through a double
    EXPECT_EQ(loaded("Int64", "9223372036854775807"), QVariant(qlonglong(9223372036854775807LL)));
    EXPECT_EQ(loaded("Int64", "-9223372036854775808"), QVariant(qlonglong(std::numeric_limits<qint64>::min())));
    // 9007199254740993 is 2^53 + 1, which no double can hold, so this row passes only if the
    // digits are parsed as an integer.
    EXPECT_EQ(loaded("Int64", "9007199254740993"), QVariant(qlonglong(9007199254740993LL)));
    EXPECT_EQ(loaded("Int64", "\"-42\""), QVariant(qlonglong(-42)));
    // An exponent form that gives a whole number in range is accepted: 1e3 reads as 1000.
    EXPECT_EQ(loaded("Int64", "1e3"), QVariant(qlonglong(1000)));
    EXPECT_EQ(loaded("Int32", "-2147483648"), QVariant(int(-2147483648LL)));
    EXPECT_EQ(loaded("Int32", "\"\""), QVariant());
    EXPECT_EQ(loaded("Int64", "null"), QVariant());

    const std::vector<std::pair<QByteArray, QByteArray>> bad{
        {"Int64", "1e300"},   {"Int64", "-1e300"}, {"Int64", "9223372036854775808"},
        {"Int64", "1e19"},    {"Int64", "2.5"},    {"Int64", "\"12abc\""},
        {"Int64", "true"},    {"Int32", "2147483648"}, {"Int32", "-3e9"},
        {"Int32", "0.5"},     {"UInt64", "18446744073709551615"}, {"Int32", "\"99999999999\""},
    };
    MemTable t;
    // This table is given its own row first, so each refused load can be shown to leave it
    // untouched.
    defineLots(t);
    t.open();
    addLot(t, "A1", "L1", 1);
    for (const auto &[type, value] : bad) {
        SCOPED_TRACE((type + " " + value).constData());
        fileWith(type, value);
        try {
            t.loadFromFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const DataError &e) {
            EXPECT_TRUE(e.message().contains("numbers.json")) << e.message().toStdString();
            // The single stored row, RowID 0, is reported as row 1.
            EXPECT_TRUE(e.message().contains("row 1, column n")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("is not a whole number within the range of Int")) << e.message().toStdString();
        }
        // nothing lost: the table still holds its own row
        ASSERT_EQ(t.recordCount(), 1);
        EXPECT_EQ(t.fieldByName("art").asString(), "A1");
    }
}

// Quantities and amounts are shown and exported in plain decimals with the digits that read
// back as the same number: never in exponent form, never with a rounding tail.
TEST(MemTable, NumbersShowAsPlainDecimals)
{
    const QLocale userLocale;
    // Setting the C locale makes the decimal separator a point, so the expected texts below
    // compare exactly.
    QLocale::setDefault(QLocale::c()); // the grid's text follows the user's decimal separator
    // The scope guard puts the user's locale back even if a failed assertion leaves the test
    // early.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(userLocale); });
    MemTable t;
    t.addFieldDef(def("cant", FieldType::Float));
    t.open();
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {100000, "100000"}, {150000, "150000"}, {2500000, "2500000"}, {1e21, "1000000000000000000000"},
        {0.1 + 0.2, "0.30000000000000004"}, {12.5, "12.5"}, {-0.0001, "-0.0001"}, {0, "0"},
    };
    for (const auto &c : cases) {
        t.append();
        t.fieldByName("cant").setValue(c.value);
        t.post();
        EXPECT_EQ(t.fieldByName("cant").asString(), QString::fromLatin1(c.text)) << c.text;
        // formatValue must produce the same text as the field's asString, so the grid and exports
        // agree.
        EXPECT_EQ(formatValue(c.value, FieldType::Float), QString::fromLatin1(c.text)) << c.text;
    }
}
