/*
 * Exercises FilterExpression from text to selected rows. The expression is parsed when
 * constructed, bound to columns through a name lookup, then evaluated once per row through a
 * callback that fetches cell values, with a flag choosing case-insensitive text comparison. A
 * small in-memory Table supplies the fields and rows, and its matching method runs those three
 * steps in that order. Other tests check that malformed or overly nested text throws DataError
 * quoting the expression, that an unknown column fails only at bind, and that MemTable filters
 * through the same rules.
 */
#include "platform/data/DataError.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/MemTable.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <set>
#include <vector>

using data::FieldDef;
using data::FieldType;
using data::FilterExpression;

namespace {

// Column definitions and row values side by side: the value of column c in row r is rows[r][c], so
// every row needs one value per field, in field order.
struct Table
{
    std::vector<data::Field> fields;
    std::vector<std::vector<QVariant>> rows;

    // Case-insensitive lookup returning the first field whose name matches, or nullptr; the
    // pointer points into fields and stays valid only while fields is not resized.
    const data::Field *find(const QString &name) const
    {
        for (const auto &f : fields)
            if (f.name().compare(name, Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    }

    // Returns the indexes of rows that evaluate true; rows the expected results treat as unknown
    // because of nulls are left out just like false ones.
    std::set<int> matching(const QString &expr, bool caseInsensitive) const
    {
        FilterExpression fe(expr);
        // Binding must come before any evaluate call; an unknown name throws here, not in the
        // constructor.
        fe.bind([this](const QString &n) { return find(n); });
        std::set<int> out;
        for (int r = 0; r < int(rows.size()); ++r)
            if (fe.evaluate([&](int c) { return rows[size_t(r)][size_t(c)]; }, caseInsensitive))
                out.insert(r);
        return out;
    }
};

// Six columns, one per FieldType under test, and five rows, with nulls in different columns so
// each comparison meets a missing value. Row 4's name holds the like wildcards _ and % as plain
// text, and its timestamp is half a second past midnight, so it cannot equal a date-only value.
Table sampleTable()
{
    Table t;
    const std::vector<std::pair<const char *, FieldType>> defs{
        {"name", FieldType::String},   {"qty", FieldType::Integer}, {"price", FieldType::Numeric},
        {"active", FieldType::Boolean}, {"d", FieldType::Date},      {"ts", FieldType::DateTime}};
    int i = 0;
    for (auto [n, type] : defs) {
        FieldDef def;
        def.name = QString::fromLatin1(n);
        def.type = type;
        // i is the column's position, which matching later uses to index rows[r].
        t.fields.emplace_back(nullptr, i++, def);
    }
    // A default-constructed QVariant serves as the null cell.
    const QVariant null;
    auto dt = [](int y, int m, int d, int h, int mi, int s, int ms = 0) {
        return QVariant(QDateTime(QDate(y, m, d), QTime(h, mi, s, ms)));
    };
    t.rows = {
        {QString("Alpha"), 10, 12.5, true, QDate(2024, 3, 5), dt(2024, 3, 5, 0, 0, 0)},
        {QString("alpine"), 2, 100.0, false, QDate(2024, 3, 6), dt(2024, 3, 5, 13, 45, 0)},
        {QString("Beta's"), null, 3.0, null, null, dt(2024, 3, 6, 0, 0, 0)},
        {null, 25, null, true, QDate(2024, 3, 5), null},
        {QString("b_x%"), 0, -1.5, false, QDate(2023, 12, 31), dt(2024, 3, 5, 0, 0, 0, 500)},
    };
    return t;
}

// One expectation: the expression, whether matching ignores case, and the exact set of row indexes
// expected to pass.
struct Case
{
    const char *expr;
    bool ci;
    std::set<int> rows;
};

} // namespace

TEST(FilterExpression, SelectsTheExpectedRows)
{
    const Table t = sampleTable();
    // Taken from the system locale, so the text differs from machine to machine; it is checked in
    // the loop after the fixed cases.
    const QString localeDate = QLocale::system().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
    // For example "qty like '2%'" matches the integers 2 and 25 through their text, giving rows 1
    // and 3, while "qty > 5" compares numerically; "name = 'alp*'" treats a trailing star as a
    // prefix match, giving rows 0 and 1 ignoring case but only row 1 with case.
    const std::vector<Case> cases{
        // prefix and like, honouring case sensitivity
        {"name like 'al%'", true, {0, 1}},
        {"name like 'al%'", false, {1}},
        {"name like 'AL%'", false, {}},
        {"name = 'alp*'", true, {0, 1}},
        {"name = 'alp*'", false, {1}},
        {"name = 'alpha'", true, {0}},
        {"name = 'alpha'", false, {}},
        {"name like '%A'", true, {0}},
        {"name like '_lp%'", true, {0, 1}},
        {"name like 'b_x%'", true, {4}},
        {"name like 'a'", true, {}},
        {"name not like 'a%'", true, {2, 4}},
        {"name = 'Beta''s'", false, {2}},
        {"name like 'beta''%'", true, {2}},
        {"name <> 'Alpha'", false, {1, 2, 4}}, // null never compares
        {"name > 'B'", true, {2, 4}},
        {"name > 'B'", false, {1, 2, 4}}, // case-sensitive order puts lower case after upper
        // null tests
        {"name = Null", true, {3}},
        {"name <> Null", true, {0, 1, 2, 4}},
        {"not name = Null", true, {0, 1, 2, 4}},
        {"name is not null", true, {0, 1, 2, 4}},
        {"qty is null", true, {2}},
        // Booleans
        {"active = True", true, {0, 3}},
        {"active = false", true, {1, 4}},
        {"active = 'True'", true, {0, 3}},
        {"active = 'false'", true, {1, 4}},
        {"not active = True", true, {1, 4}},
        {"active <> True", true, {1, 4}},
        {"active = Null", true, {2}},
        // numbers compare numerically; text patterns see the number's text
        {"qty > 5", true, {0, 3}},
        {"qty >= 10", true, {0, 3}},
        {"qty = 2", true, {1}},
        {"qty = '2'", true, {1}},
        {"qty < 0.5", true, {4}},
        {"qty like '2%'", true, {1, 3}},
        {"qty = '2*'", true, {1, 3}},
        {"qty = 'abc'", true, {}},
        {"price = 12.50", true, {0}},
        {"price > -2 and price < 4", true, {2, 4}},
        {"price >= 100", true, {1}},
        {"price < 10", true, {2, 4}}, // 3 < 10 numerically, although "3" > "10" as text
        // dates
        {"d = '2024-03-05'", true, {0, 3}},
        {"d = '05.03.2024'", true, {0, 3}},
        {"d > '2024-03-05'", true, {1}},
        {"d < '2024-01-01'", true, {4}},
        {"d <> '2024-03-05'", true, {1, 4}},
        // a date on a date-time column matches only midnight exactly
        {"ts = '2024-03-05'", true, {0}},
        {"ts = '05.03.2024'", true, {0}},
        {"ts >= '2024-03-06'", true, {2}},
        {"ts < '2024-03-05 13:45:00'", true, {0, 4}},
        {"ts = '2024-03-05 13:45:00'", true, {1}},
        // logic, precedence, keyword and column case
        {"(name like 'a%' or qty > 20) and not active = False", true, {0, 3}},
        {"NAME LIKE 'a%' AND Qty > 5", true, {0}},
        {"qty = 2 or qty = 0 and active = True", true, {1}},
        {"(qty = 2 or qty = 0) and active = False", true, {1, 4}},
        {"not (qty > 5)", true, {1, 4}},
        {"not not qty > 5", true, {0, 3}},
        {"  qty>5  ", true, {0, 3}},
        {"qty != 10 and qty <= 2", true, {1, 4}},
        {"[name] = 'alpha' or \"qty\" = 0", true, {0, 4}},
    };
    for (const Case &c : cases) {
        // Adds the expression and its case mode to any failure reported inside this iteration.
        SCOPED_TRACE(std::string(c.expr) + (c.ci ? " (ci)" : " (cs)"));
        EXPECT_EQ(t.matching(QString::fromUtf8(c.expr), c.ci), c.rows);
    }
    // the regional short format, as the locale writes it and with a four-digit year
    QString fourDigit = QLocale::system().dateFormat(QLocale::ShortFormat);
    // Widens a two-digit year such as dd.MM.yy to dd.MM.yyyy, so the second string is the same day
    // written with four year digits; when the format already has yyyy both strings may be
    // identical.
    if (!fourDigit.contains("yyyy"))
        fourDigit.replace("yy", "yyyy");
    for (const QString &text : {localeDate, QLocale::system().toString(QDate(2024, 3, 5), fourDigit)}) {
        SCOPED_TRACE(text.toStdString());
        // Date-only text matches both rows of that day on the date column but only row 0, the
        // exact midnight, on the date-time column.
        EXPECT_EQ(t.matching("d = '" + text + "'", true), (std::set<int>{0, 3}));
        EXPECT_EQ(t.matching("ts = '" + text + "'", true), (std::set<int>{0}));
    }
}

// Each string must throw DataError from the constructor itself, before any bind; a string that
// constructs without throwing is reported as a failure. Ordering against Null, as in "name >
// Null", is refused although = and <> Null are accepted.
TEST(FilterExpression, SyntaxErrorsNameTheExpression)
{
    const std::vector<const char *> bad{
        "",          "   ",        "name =",         "name like",     "name 'x'",       "(name = 'x'",
        "name = 'x", "name = 'x' and", "name = 'x' foo", "= 'x'",       "name > Null",    "name @ 1",
        "name = 'x')", "and name = 'x'", "name like True", "name is 'x'", "name = 1..2",    "not",
    };
    for (const char *expr : bad) {
        SCOPED_TRACE(expr);
        try {
            FilterExpression fe{QString::fromUtf8(expr)};
            ADD_FAILURE() << "accepted";
        } catch (const data::DataError &e) {
            // The message must quote the whole expression in double quotes; for the empty
            // expression that means the text "" with nothing between the marks.
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(expr))))
                << e.message().toStdString();
        }
    }
}

// The constructor accepts any column name; only bind, asking the lookup for each name, rejects
// nosuch, and its message has to name it.
TEST(FilterExpression, UnknownColumnFailsAtBind)
{
    const Table t = sampleTable();
    FilterExpression fe(QStringLiteral("name = 'a' or nosuch = 1"));
    try {
        fe.bind([&](const QString &n) { return t.find(n); });
        FAIL() << "bound an unknown column";
    } catch (const data::DataError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nosuch"))) << e.message().toStdString();
    }
}

// Same engine through MemTable: the case flag and filter text are set, then setFiltered turns
// filtering on, after which recordCount counts only the rows that pass.
TEST(FilterExpression, FiltersAMemTable)
{
    data::MemTable t;
    for (auto [n, type] : std::vector<std::pair<const char *, FieldType>>{{"name", FieldType::String},
                                                                           {"ts", FieldType::DateTime}}) {
        FieldDef def;
        def.name = QString::fromLatin1(n);
        def.type = type;
        t.addFieldDef(def);
    }
    // The dataset is opened after its field definitions are added and before rows are appended.
    t.open();
    const std::vector<std::pair<QString, QDateTime>> rows{
        {"Popescu", QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
        {"popa", QDateTime(QDate(2024, 1, 2), QTime(9, 30))},
        {"Ionescu", QDateTime(QDate(2024, 1, 3), QTime(0, 0))}};
    for (const auto &[n, ts] : rows) {
        t.append();
        t.fieldByName("name").setValue(n);
        t.fieldByName("ts").setValue(ts);
        t.post();
    }
    t.setFilterCaseInsensitive(true);
    // Ignoring case, the two names starting with pop in either case pass and the third does not.
    t.setFilter(QStringLiteral("name like 'pop%'"));
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 2);
    // Replacing the filter while filtering is on takes effect at once; the date-only text keeps
    // only the midnight row of the two on that day.
    t.setFilter(QStringLiteral("ts = '2024-01-02'"));
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName("name").asString(), "Popescu");
    // A syntax error in setFilter throws instead of installing the new text.
    EXPECT_THROW(t.setFilter(QStringLiteral("name like")), data::DataError);
    EXPECT_EQ(t.recordCount(), 1); // a refused expression leaves the filter as it was
}

// Filters typed or pasted by users are outside input: nesting past the limit is refused with
// a clear message (it used to overflow the stack), while long flat chains still work.
TEST(FilterExpression, DeepNestingIsRefusedAndLongChainsWork)
{
    const Table t = sampleTable();
    auto repeat = [](const QString &s, int n) { return s.repeated(n); };

    // within the limit: deep but accepted
    EXPECT_EQ(t.matching(repeat("(", 100) + "qty = 10" + repeat(")", 100), false), (std::set<int>{0}));
    // A hundred nots count as a hundred levels, the same as a hundred parentheses, and an even
    // count cancels out, so only row 0 with qty 10 remains.
    EXPECT_EQ(t.matching(repeat("not ", 100) + "qty = 10", false), (std::set<int>{0}));

    // crash inputs: 50,000 parentheses, 50,000 nots, a mix
    const std::vector<std::pair<QString, const char *>> tooDeep{
        {repeat("(", 50000) + "qty = 10" + repeat(")", 50000), "parentheses"},
        {repeat("not ", 50000) + "qty = 10", "not chain"},
        {repeat("not (", 30000) + "qty = 10" + repeat(")", 30000), "not and parentheses"},
        {repeat("(", 101) + "qty = 10" + repeat(")", 101), "one past the limit"},
        {repeat("(", 50000), "unclosed parentheses"},
    };
    // Every input must be refused in the constructor, including the unclosed run, which fails on
    // depth rather than on the missing closing parentheses. The message must stay under 400
    // characters although the inputs run to 50,000 or more.
    for (const auto &[expr, what] : tooDeep) {
        SCOPED_TRACE(what);
        try {
            FilterExpression fe(expr);
            ADD_FAILURE() << "accepted";
        } catch (const data::DataError &e) {
            EXPECT_TRUE(e.message().startsWith("Invalid filter expression")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("nested more than 100 levels deep")) << e.message().toStdString();
            EXPECT_LT(e.message().size(), 400) << "the expression is quoted cut short";
        }
    }

    // 100,000 operands in and / or chains: parsed, bound, evaluated and freed without recursion
    QStringList ands, ors;
    // The or operands start at 1000, a value no qty holds, so in that chain only the final qty = 2
    // can match.
    for (int i = 0; i < 100000; ++i) {
        ands << QStringLiteral("qty >= 0");
        ors << QStringLiteral("qty = %1").arg(i + 1000);
    }
    ors << QStringLiteral("qty = 2");
    // Row 2's null qty makes qty >= 0 unknown, so the and chain keeps rows 0, 1, 3 and 4.
    EXPECT_EQ(t.matching(ands.join(" and "), false), (std::set<int>{0, 1, 3, 4}));
    EXPECT_EQ(t.matching(ors.join(" or "), false), (std::set<int>{1}));
    // The and chain keeps rows 0, 1, 3 and 4; negating the or chain drops row 1 with qty 2,
    // leaving 0, 3 and 4; row 2 stays unknown on both sides and is left out.
    EXPECT_EQ(t.matching("(" + ands.join(" and ") + ") and not (" + ors.join(" or ") + ")", false),
              (std::set<int>{0, 3, 4}));
    // three-valued logic through a chain: a null operand leaves "and" unknown unless one is false
    EXPECT_EQ(t.matching("qty > 0 and price > 0 and name like '%'", false), (std::set<int>{0, 1}));
    // Row 4 has qty 0 and price -1.5, so both sides are false and the not is true. Rows 0, 1 and 3
    // have one side true. Row 2 has null qty and price 3, so the or is unknown and stays unknown
    // under not.
    EXPECT_EQ(t.matching("not (qty > 5 or price > 50)", false), (std::set<int>{4}));
}
