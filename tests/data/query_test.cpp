/*
 * Tests Query, Sql, StoredProc, parseSql and Field against the company PostgreSQL database that
 * wqivtest::TestDatabases provides. Each test opens a Connection through companyConnection() and
 * passes it as a raw pointer to the statements it builds. Statements declared later are destroyed
 * first, so the connection outlives them. Writable queries name an updating table and key fields;
 * joined or computed columns are read back but never written. createDocTables and headerQuery make
 * the order-header, line and partner tables, and the header query, that several tests share. The
 * tests check type mapping, parameter parsing, master/detail, refresh, range checks before the
 * server, and refusal messages that use the grid's headings.
 */
#include "platform/data/DatasetModel.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"

#include "DataTestSupport.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace data;

namespace {

// Orders with lines, a server-numbered key and a computed column, as documents have.
void createDocTables()
{
    // The static done is handed to firstUseOfDatabases, and the DDL below runs only when that call
    // returns true, so the many tests calling this function don't run it twice.
    static int done = -1;
    if (!wqivtest::firstUseOfDatabases(done))
        return;
    auto &dbs = wqivtest::TestDatabases::instance();
    // t_hdr is keyed on (data_doc, tip_doc, nr_doc). Its before-insert trigger fills a null or
    // empty nr_doc with 'N' followed by the next t_hdr_nr value, so a posted header can get its
    // key from the server.
    dbs.exec(dbs.companyDb(), R"sql(
        create table t_hdr (
            data_doc date not null, tip_doc varchar(7) not null, nr_doc varchar(15) not null,
            partener varchar(100), moneda varchar(3), total numeric(15,2) not null default 0,
            primary key (data_doc, tip_doc, nr_doc));
        create sequence t_hdr_nr;
        create function t_hdr_number() returns trigger language plpgsql as $$
        begin
            if new.nr_doc is null or new.nr_doc = '' then
                new.nr_doc := 'N' || nextval('t_hdr_nr');
            end if;
            return new;
        end $$;
        create trigger t_hdr_number before insert on t_hdr for each row execute function t_hdr_number();
        create table t_line (
            data_doc date not null, tip_doc varchar(7) not null, nr_doc varchar(15) not null,
            scv integer not null, art text, cant numeric(15,3),
            primary key (data_doc, tip_doc, nr_doc, scv));
        create table t_partner (partener varchar(100) primary key, oras text);
        insert into t_partner values ('Ștefan SRL', 'Iași'), ('Beta', 'Cluj');
    )sql");
}

// The caller owns the returned query. Its SQL spells the second parameter :PTIPDOC while the tests
// set "pTipDoc", so every use relies on parameter names matching without regard to case.
std::unique_ptr<Query> headerQuery(Connection *conn)
{
    auto q = std::make_unique<Query>(conn);
    q->setObjectName("dsHdr");
    // oras comes from the left join and moneda_mare is computed, so neither belongs to t_hdr.
    // Ordering by data_doc descending puts the newest header first.
    q->setSQL("select h.*, p.oras, upper(h.moneda) as moneda_mare from t_hdr h "
              "left join t_partner p on p.partener = h.partener "
              "where h.data_doc >= :pDataDoc and h.tip_doc = :PTIPDOC order by h.data_doc desc, h.nr_doc");
    // The updating table and the three key fields let the query insert, update and reread t_hdr
    // rows; the WHERE clause of each update is built from the key.
    q->setUpdatingTable("t_hdr");
    q->setKeyFields({"data_doc", "tip_doc", "nr_doc"});
    return q;
}

} // namespace

TEST(Query, ParametersMatchIgnoringCaseAndKeepTheirValues)
{
    auto conn = companyConnection();
    Query q(conn.get());
    // :pA and :pa are one parameter, listed under its first spelling. "::int" is a cast and 'x:y'
    // a literal, so neither adds a name.
    q.setSQL("select :pA::int + :pa::int as twice, :Other as other, 'x:y' as lit, '10'::int as cast");
    EXPECT_EQ(q.paramNames(), (QStringList{"pA", "Other"}));
    // "PA" sets that single parameter, so twice = 21 + 21 = 42.
    q.setParam("PA", 21);
    q.setParam("other", QStringLiteral("ăîșțâ"));
    q.open();
    EXPECT_EQ(q.fieldByName("twice").asInteger(), 42);
    EXPECT_EQ(q.fieldByName("other").asString(), QStringLiteral("ăîșțâ"));
    EXPECT_EQ(q.fieldByName("lit").asString(), "x:y");
    q.close();
    q.open(); // values kept between executions
    EXPECT_EQ(q.fieldByName("twice").asInteger(), 42);
}

TEST(Query, EveryFieldTypeRoundTrips)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    // Each column has a different server type, so the checks below cover the mapping from server
    // type to FieldType.
    dbs.exec(dbs.companyDb(), "create table t_types (id int primary key, t varchar(20), i int, b bigint, "
                              "f double precision, n numeric(15,4), ok boolean, d date, ts timestamp, "
                              "tz timestamptz, tm time)");
    auto conn = companyConnection();
    Query q(conn.get());
    q.setSQL("select * from t_types order by id");
    q.setUpdatingTable("t_types");
    q.setKeyFields({"id"});
    q.open();
    EXPECT_EQ(q.fieldByName("t").type(), FieldType::String);
    // The varchar length 20 becomes the field's size.
    EXPECT_EQ(q.fieldByName("t").size(), 20);
    EXPECT_EQ(q.fieldByName("i").type(), FieldType::Integer);
    EXPECT_EQ(q.fieldByName("b").type(), FieldType::LargeInt);
    EXPECT_EQ(q.fieldByName("f").type(), FieldType::Float);
    EXPECT_EQ(q.fieldByName("n").type(), FieldType::Numeric);
    EXPECT_EQ(q.fieldByName("ok").type(), FieldType::Boolean);
    EXPECT_EQ(q.fieldByName("d").type(), FieldType::Date);
    EXPECT_EQ(q.fieldByName("ts").type(), FieldType::DateTime);
    EXPECT_EQ(q.fieldByName("tm").type(), FieldType::Time);

    const QDateTime ts(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    const QDateTime tz = QDateTime(QDate(2023, 12, 31), QTime(22, 30, 0), QTimeZone(7200));
    q.append();
    q.fieldByName("id").setValue(1);
    q.fieldByName("t").setValue(QStringLiteral("Țară, „șir” 'x'"));
    q.fieldByName("i").setValue(-2147483647);
    // 9007199254740993 is 2^53 + 1, so the bigint must travel without going through a double.
    q.fieldByName("b").setValue(qint64(9007199254740993LL));
    q.fieldByName("f").setValue(0.1);
    // The numeric value is set as text because its 15 significant digits would not all survive a
    // double.
    q.fieldByName("n").setValue(QStringLiteral("12345678901.2345"));
    q.fieldByName("ok").setValue(false);
    q.fieldByName("d").setValue(QDate(1999, 1, 31));
    q.fieldByName("ts").setValue(ts);
    q.fieldByName("tz").setValue(tz);
    q.fieldByName("tm").setValue(QTime(7, 5, 3));
    q.post();
    q.append();
    q.fieldByName("id").setValue(2); // every other column null
    q.post();

    // A second query with no updating table reads the rows as the server stored them.
    Query r(conn.get());
    r.setSQL("select * from t_types order by id");
    r.open();
    ASSERT_EQ(r.recordCount(), 2);
    EXPECT_EQ(r.fieldByName("t").asString(), QStringLiteral("Țară, „șir” 'x'"));
    EXPECT_EQ(r.fieldByName("i").asInteger(), -2147483647);
    EXPECT_EQ(r.fieldByName("b").asLargeInt(), 9007199254740993LL);
    EXPECT_EQ(r.fieldByName("f").asFloat(), 0.1);
    EXPECT_EQ(r.fieldByName("n").asString(), "12345678901.2345");
    EXPECT_FALSE(r.fieldByName("ok").isNull());
    EXPECT_FALSE(r.fieldByName("ok").asBoolean());
    EXPECT_EQ(r.fieldByName("d").asDate(), QDate(1999, 1, 31));
    EXPECT_EQ(r.fieldByName("ts").asDateTime(), ts);
    // timestamptz comes back in the session's zone, so only the instants are compared, in UTC.
    EXPECT_EQ(r.fieldByName("tz").asDateTime().toUTC(), tz.toUTC());
    EXPECT_EQ(r.fieldByName("tm").value().toTime(), QTime(7, 5, 3));
    r.next();
    for (const char *col : {"t", "i", "b", "f", "n", "ok", "d", "ts", "tz", "tm"})
        EXPECT_TRUE(r.fieldByName(col).isNull()) << col;
}

// Each server type becomes one kind of value, read the same on every row and through every way
// in (the current row, a grid's valueAt, a statement's output): null stays distinct from an
// empty text or byte string, and values at the edges of a type keep their exact value.
TEST(Query, EachServerTypeIsReadAsItsValue)
{
    struct Case
    {
        const char *sql;
        QVariant expected; // invalid: null
    };
    const QDateTime tzUtc(QDate(2023, 12, 31), QTime(20, 30, 0), Qt::UTC);
    const std::vector<Case> cases{
        {"'Țară „șir” 🙂'::text", QStringLiteral("Țară „șir” 🙂")},
        {"''::text", QStringLiteral("")},
        {"null::text", QVariant()},
        {"'ab'::char(4)", QStringLiteral("ab  ")},
        {"'{\"a\": [1, 2]}'::json", QStringLiteral("{\"a\": [1, 2]}")},
        {"2147483647::int4", 2147483647},
        {"(-2147483648)::int4", int(-2147483647 - 1)},
        {"(-32768)::int2", -32768},
        {"4294967295::oid", qlonglong(4294967295LL)},
        {"(-9223372036854775808)::int8", qlonglong(std::numeric_limits<qint64>::min())},
        {"null::int8", QVariant()},
        {"true", true},
        {"false", false},
        {"null::boolean", QVariant()},
        {"0.1::float8", 0.1},
        {"1.5::float4", 1.5},
        {"1::float8 / 3", 1.0 / 3},
        {"'-Infinity'::float8", -std::numeric_limits<double>::infinity()},
        {"'NaN'::float8", std::numeric_limits<double>::quiet_NaN()},
        {"12345678901.2345::numeric(15,4)", 12345678901.2345},
        {"'NaN'::numeric", std::numeric_limits<double>::quiet_NaN()},
        {"(-1234.5)::money", -1234.5},
        {"'2024-02-29'::date", QDate(2024, 2, 29)},
        {"'infinity'::date", QDate()},
        {"'0044-03-15 BC'::date", QDate(-44, 3, 15)},
        {"'10000-01-01'::date", QDate(10000, 1, 1)},
        {"null::date", QVariant()},
        {"'2024-02-29 23:59:58.123456'::timestamp", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123))},
        {"'1999-01-31 00:00:00'::timestamp", QDateTime(QDate(1999, 1, 31), QTime(0, 0))},
        {"'0044-03-15 12:00:00.5 BC'::timestamp", QDateTime(QDate(-44, 3, 15), QTime(12, 0, 0, 500))},
        {"'12024-02-29 23:59:58'::timestamp", QDateTime(QDate(12024, 2, 29), QTime(23, 59, 58))},
        {"'infinity'::timestamp", QDateTime()},
        {"'0001-01-01 12:00:00+00 BC'::timestamptz", QDateTime(QDate(-1, 1, 1), QTime(12, 0), Qt::UTC).toLocalTime()},
        {"'2023-12-31 22:30:00+02'::timestamptz", tzUtc.toLocalTime()},
        {"'07:05:03.5'::time", QTime(7, 5, 3, 500)},
        {"'1 day 02:03:04'::interval", QStringLiteral("1 day 02:03:04")},
        {"'\\x00ff41'::bytea", QByteArray("\x00\xff" "A", 3)},
        {"''::bytea", QByteArray("")},
        {"null::bytea", QVariant()},
    };
    // Each case becomes a column named c0, c1 and so on, so a failure can be traced back to its
    // cast.
    QStringList columns;
    for (size_t i = 0; i < cases.size(); ++i)
        columns << QStringLiteral("%1 as c%2").arg(QString::fromUtf8(cases[i].sql)).arg(i);
    auto conn = companyConnection();
    Query q(conn.get());
    // the same row twice: the second read must not lean on anything the first one left behind
    q.setSQL("select " + columns.join(", ") + " from generate_series(1, 2)");
    q.open();
    ASSERT_EQ(q.fieldCount(), int(cases.size()));
    ASSERT_EQ(q.recordCount(), 2);
    // The same expressions run once more through Sql, with no FROM, giving one output row read
    // with outputAt.
    Sql out(conn.get());
    out.setSQL("select " + columns.join(", "));
    out.execute();

    // A null expectation (an invalid QVariant) needs a null result. The type ids must match
    // exactly, NaN is compared with isnan because NaN never equals itself, and a QDateTime must
    // also match its timeSpec, since == on QDateTime compares instants only.
    auto same = [](const QVariant &got, const QVariant &want) {
        if (!want.isValid())
            return !got.isValid();
        if (got.typeId() != want.typeId())
            return false;
        if (want.typeId() == QMetaType::Double && std::isnan(want.toDouble()))
            return std::isnan(got.toDouble());
        if (want.typeId() == QMetaType::QDateTime && got.toDateTime().timeSpec() != want.toDateTime().timeSpec())
            return false;
        return got == want;
    };
    for (int row = 0; row < 2; ++row) {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].sql);
            const QVariant want = cases[i].expected;
            const QVariant current = q.field(int(i)).value();
            EXPECT_TRUE(same(current, want)) << current.typeName() << " " << current.toString().toStdString();
            // valueAt reads a cell by row and column without moving the cursor, so it must agree
            // with the current-row value.
            EXPECT_TRUE(same(q.valueAt(row, int(i)), want));
            EXPECT_EQ(q.field(int(i)).isNull(), !want.isValid());
            // Sql produced only one row, so its output is checked on the first pass only.
            if (row == 0) {
                EXPECT_TRUE(same(out.outputAt(0, QStringLiteral("c%1").arg(i)), want));
            }
        }
        // Moves to the second, identical row for the next pass.
        q.next();
    }

    // a date or time stamp of a year before 1 or after 9999 goes back to the server as it was read
    const struct
    {
        QVariant value;
        const char *cast, *text;
    } written[] = {
        {QDate(-44, 3, 15), "date", "0044-03-15 BC"},
        {QDate(10000, 1, 1), "date", "10000-01-01"},
        {QDateTime(QDate(-44, 3, 15), QTime(12, 0, 0, 500)), "timestamp", "0044-03-15 12:00:00.5 BC"},
        {QDateTime(QDate(-1, 1, 1), QTime(12, 0), Qt::UTC), "timestamptz at time zone 'UTC'", "0001-01-01 12:00:00 BC"},
        {QDateTime(QDate(12024, 2, 29), QTime(23, 59, 58)), "timestamp", "12024-02-29 23:59:58"},
    };
    for (const auto &w : written) {
        SCOPED_TRACE(w.text);
        Sql back(conn.get());
        // The value goes out as parameter p, is cast on the server to the target type and then to
        // text, so the comparison is with the server's own spelling.
        back.setSQL(QStringLiteral("select (:p::%1)::text as t").arg(QLatin1String(w.cast)));
        back.setParam(QStringLiteral("p"), w.value);
        back.execute();
        EXPECT_EQ(back.outputByName(QStringLiteral("t")).toString().toStdString(), w.text);
    }
}

// Before standard time a zone's offset has seconds ("+01:44:24"): a time stamp of then keeps its
// instant, to the second.
TEST(Query, TimeStampsInAZonesLocalMeanTimeKeepTheirInstant)
{
    auto conn = companyConnection();
    // The time zone setting belongs to the session, so the connection is opened first and both
    // statements run on it.
    conn->open();
    Sql zone(conn.get());
    zone.setSQL("set timezone = 'Europe/Bucharest'");
    zone.execute();
    Sql sql(conn.get());
    sql.setSQL("select '1890-06-01 12:00:00+00'::timestamptz as t, '1890-06-01 12:00:00+00'::timestamptz::text as raw");
    sql.execute();
    EXPECT_EQ(sql.outputByName("raw").toString(), QStringLiteral("1890-06-01 13:44:24+01:44:24"));
    // The instant converted to UTC must be exactly 12:00; an offset cut to whole minutes would
    // shift it by 24 seconds.
    EXPECT_EQ(sql.outputByName("t").toDateTime().toUTC(), QDateTime(QDate(1890, 6, 1), QTime(12, 0), Qt::UTC));
}

TEST(Query, InsertReadsBackServerKeyAndJoinedColumns)
{
    createDocTables();
    auto conn = companyConnection();
    auto q = headerQuery(conn.get());
    q->setParam("pDataDoc", QDate(2024, 1, 1));
    // The name differs in case from :PTIPDOC in the SQL and still binds.
    q->setParam("pTipDoc", "Cmd_C");
    q->open();

    q->append();
    // nr_doc is left null, so the server trigger assigns it.
    q->fieldByName("data_doc").setValue(QDate(2024, 5, 6));
    q->fieldByName("tip_doc").setValue("Cmd_C");
    q->fieldByName("partener").setValue(QStringLiteral("Ștefan SRL"));
    q->fieldByName("moneda").setValue("eur");
    q->fieldByName("oras").setValue("not a column of t_hdr"); // joined: never written
    q->post();
    // After the post the row is read back, which is how the joined and computed columns get the
    // server's values checked below.
    EXPECT_EQ(q->state(), DatasetState::Browse);
    EXPECT_TRUE(q->fieldByName("nr_doc").asString().startsWith("N")) << q->fieldByName("nr_doc").asString().toStdString();
    EXPECT_EQ(q->fieldByName("oras").asString(), QStringLiteral("Iași"));
    EXPECT_EQ(q->fieldByName("moneda_mare").asString(), "EUR");
    EXPECT_EQ(q->fieldByName("total").asFloat(), 0.0); // server default
}

TEST(Query, UpdateAfterKeyEditUsesTheOriginalKey)
{
    createDocTables();
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), "insert into t_hdr values ('2024-03-01', 'AVZ_C', 'K1', 'Beta', 'RON', 5)");
    auto conn = companyConnection();
    auto q = headerQuery(conn.get());
    q->setParam("pDataDoc", QDate(2024, 1, 1));
    q->setParam("pTipDoc", "AVZ_C");
    q->open();
    // Positions on the row inserted directly into the database, so the edit below changes its key.
    ASSERT_TRUE(q->locate("nr_doc", "K1"));
    q->edit();
    q->fieldByName("nr_doc").setValue("K2");
    q->fieldByName("partener").setValue(QStringLiteral("Ștefan SRL"));
    // The update finds the row by its original key K1 even though nr_doc now holds K2.
    q->post();
    EXPECT_EQ(q->fieldByName("oras").asString(), QStringLiteral("Iași"));
    // No row is left with K1, so the key changed in place instead of a new row being inserted.
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_hdr where nr_doc = 'K1'"), "0");
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select partener from t_hdr where nr_doc = 'K2'"), QStringLiteral("Ștefan SRL"));

    // a second edit of the same row now goes by the new key
    q->edit();
    q->fieldByName("moneda").setValue("EUR");
    q->post();
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select moneda from t_hdr where nr_doc = 'K2'"), "EUR");

    // a row deleted behind our back is reported, not silently "updated"
    dbs.exec(dbs.companyDb(), "delete from t_hdr where nr_doc = 'K2'");
    // The update now matches no row, so the post must fail rather than report success.
    q->edit();
    q->fieldByName("moneda").setValue("USD");
    EXPECT_THROW(q->post(), DataError);
    EXPECT_EQ(q->state(), DatasetState::Edit);
    q->cancel();
}

TEST(Query, RequiredFieldIsRefusedNamingItAndTheRowStaysInEdit)
{
    createDocTables();
    auto conn = companyConnection();
    auto q = headerQuery(conn.get());
    // partener becomes required on the client side only; the table itself allows it to be null.
    q->setRequiredFields({"partener"});
    q->setParam("pDataDoc", QDate(2024, 1, 1));
    q->setParam("pTipDoc", "FactCI");
    q->open();
    q->append();
    q->fieldByName("data_doc").setValue(QDate(2024, 7, 1));
    q->fieldByName("tip_doc").setValue("FactCI");
    try {
        // The refusal comes from the data layer before anything is sent, because partener is still
        // null.
        q->post();
        FAIL() << "posted without a required value";
    } catch (const DataError &e) {
        EXPECT_TRUE(e.message().contains("partener")) << e.message().toStdString();
    }
    EXPECT_EQ(q->state(), DatasetState::Insert);
    EXPECT_EQ(q->fieldByName("data_doc").asDate(), QDate(2024, 7, 1)); // what was typed stays
    q->fieldByName("partener").setValue("Beta");
    q->post();
    EXPECT_EQ(q->state(), DatasetState::Browse);

    // a server refusal (constraint) also leaves the row in edit with its values
    q->edit();
    q->fieldByName("moneda").setValue("EUR");
    // total is declared not null, so clearing it makes the server refuse the update.
    q->fieldByName("total").clear();
    EXPECT_THROW(q->post(), DataError);
    EXPECT_EQ(q->state(), DatasetState::Edit);
    EXPECT_EQ(q->fieldByName("moneda").asString(), "EUR");
    q->cancel();
    // cancel drops the edit and restores moneda as it was read, which is null.
    EXPECT_TRUE(q->fieldByName("moneda").isNull());
}

TEST(Query, DetailFollowsMasterAndAppendedRowTakesMasterKey)
{
    createDocTables();
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), R"sql(
        insert into t_hdr values ('2025-01-02', 'MD', 'A', null, null, 0), ('2025-01-01', 'MD', 'B', null, null, 0);
        insert into t_line values ('2025-01-02', 'MD', 'A', 1, 'art1', 1), ('2025-01-02', 'MD', 'A', 2, 'art2', 2),
                                  ('2025-01-01', 'MD', 'B', 1, 'art3', 3);
    )sql");
    auto conn = companyConnection();
    auto master = headerQuery(conn.get());
    Query lines(conn.get());
    // The detail's parameters carry the master's field names, so they are filled from the master's
    // current row.
    lines.setSQL("select * from t_line where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv");
    lines.setUpdatingTable("t_line");
    lines.setKeyFields({"data_doc", "tip_doc", "nr_doc", "scv"});
    // The detail fields and the master fields are given in the same order, pairing data_doc,
    // tip_doc and nr_doc.
    lines.setMaster(master.get(), {"data_doc", "tip_doc", "nr_doc"}, {"data_doc", "tip_doc", "nr_doc"});

    lines.open(); // master closed: empty
    EXPECT_TRUE(lines.isEmpty());

    master->setParam("pDataDoc", QDate(2025, 1, 1));
    master->setParam("pTipDoc", "MD");
    master->open();
    // A has the later data_doc, so under the descending order it comes first.
    EXPECT_EQ(master->fieldByName("nr_doc").asString(), "A");
    EXPECT_EQ(lines.recordCount(), 2);
    master->next();
    EXPECT_EQ(master->fieldByName("nr_doc").asString(), "B");
    ASSERT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(lines.fieldByName("art").asString(), "art3");

    lines.append();
    // The appended line takes all three key values from master row B; only scv and art are typed.
    EXPECT_EQ(lines.fieldByName("nr_doc").asString(), "B");
    EXPECT_EQ(lines.fieldByName("data_doc").asDate(), QDate(2025, 1, 1));
    lines.fieldByName("scv").setValue(2);
    lines.fieldByName("art").setValue("art4");
    lines.post();
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select art from t_line where nr_doc = 'B' and scv = 2"), "art4");

    master->close();
    // Closing the master leaves the detail open but with no rows.
    EXPECT_TRUE(lines.active());
    EXPECT_TRUE(lines.isEmpty());
}

TEST(Query, RefreshKeepsTheCurrentRowAndRefreshRecordRereadsIt)
{
    createDocTables();
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), "insert into t_hdr values ('2025-02-01', 'RF', 'R1', null, null, 1), "
                              "('2025-02-01', 'RF', 'R2', null, null, 2), ('2025-02-01', 'RF', 'R3', null, null, 3)");
    auto conn = companyConnection();
    auto q = headerQuery(conn.get());
    q->setParam("pDataDoc", QDate(2025, 2, 1));
    q->setParam("pTipDoc", "RF");
    q->open();
    ASSERT_TRUE(q->locate("nr_doc", "R2"));
    // R0 is added behind the query's back, so only a refresh can show it.
    dbs.exec(dbs.companyDb(), "insert into t_hdr values ('2025-02-01', 'RF', 'R0', null, null, 0)");
    q->refresh();
    EXPECT_EQ(q->recordCount(), 4);
    // After the refresh the cursor is still on R2, although a new row was added.
    EXPECT_EQ(q->fieldByName("nr_doc").asString(), "R2");

    dbs.exec(dbs.companyDb(), "update t_hdr set total = 99 where nr_doc = 'R2'");
    const int recNo = q->recNo();
    // refreshRecord rereads only the current row: the new total appears and the position stays the
    // same.
    q->refreshRecord();
    EXPECT_EQ(q->fieldByName("total").asFloat(), 99.0);
    EXPECT_EQ(q->recNo(), recNo);
}

TEST(Query, ReadOnlyQueryRefusesEdits)
{
    auto conn = companyConnection();
    Query q(conn.get());
    // Without an updating table the query can only be read.
    q.setSQL("select 1 as x");
    q.open();
    EXPECT_THROW(q.edit(), DataError);
    EXPECT_THROW(q.append(), DataError);
}

TEST(StoredProc, OutputColumnsByNameAndScalarResult)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), R"sql(
        create function o_test_two(pdatadoc date, ptipdoc text, out vnr text, out vcount int)
        language plpgsql as $$ begin vnr := ptipdoc || to_char(pdatadoc, 'YYYYMMDD'); vcount := 2; end $$;
        create function o_test_scalar(p int) returns boolean language sql as $$ select p > 0 $$;
    )sql");
    auto conn = companyConnection();
    // The list names the function's input parameters in call order. The out parameters vnr and
    // vcount become outputs read by name.
    StoredProc two(conn.get(), "o_test_two", {"pdatadoc", "ptipdoc"});
    two.setParam("pDataDoc", QDate(2024, 12, 24));
    two.setParam("pTipDoc", "AVZ_C");
    two.execute();
    // Output names match without regard to case: "VNR" finds vnr.
    EXPECT_EQ(two.outputByName("VNR").toString(), "AVZ_C20241224");
    EXPECT_EQ(two.outputByName("vcount").toInt(), 2);
    // Asking for an output the function does not have throws instead of returning null.
    EXPECT_THROW(two.outputByName("missing"), DataError);

    StoredProc scalar(conn.get(), "o_test_scalar", {"p"});
    scalar.setParam("P", -1);
    scalar.execute();
    // A function with a single unnamed result is read as "result", and below also under the
    // function's own name.
    EXPECT_FALSE(scalar.outputByName("result").toBool());
    scalar.setParam("p", QVariant()); // null in, null out
    scalar.execute();
    EXPECT_TRUE(scalar.outputByName("o_test_scalar").isNull());
}

// libpq takes each parameter as a C string: a text holding U+0000 would be stored cut at it.
TEST(Query, TextHoldingNulIsRefusedNamingTheParameterAndNothingIsStored)
{
    createDocTables();
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), "create table if not exists t_nul (k int primary key, s text)");
    auto conn = companyConnection();
    // The NUL sits right after "Livrat", so only that part could be quoted back.
    const QString cut = QStringLiteral("Livrat") + QChar(0) + QStringLiteral(" partial - colet lipsa");
    // Returns the DataError message, or "<no error>" when nothing was thrown, so EXPECT_EQ shows
    // what actually happened.
    const auto refusal = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const DataError &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    };

    Sql insert(conn.get());
    insert.setSQL("insert into t_nul values (:pK, :pStatus)");
    insert.setParam("pK", 1);
    insert.setParam("pStatus", cut);
    const QString tail = QStringLiteral(" contine caracterul NUL (U+0000), pe care baza de date nu il poate pastra;"
                                        " nu s-a trimis nimic.");
    // For a named parameter the message gives the name as written, :pStatus, followed by the text
    // before the NUL.
    EXPECT_EQ(refusal([&] { insert.execute(); }), "Valoarea parametrului :pStatus (\"Livrat\")" + tail);

    auto q = headerQuery(conn.get());
    q->setParam("pDataDoc", QDate(2024, 1, 1));
    q->setParam("pTipDoc", "Cmd_C");
    q->open();
    q->append();
    q->fieldByName("data_doc").setValue(QDate(2024, 7, 1));
    q->fieldByName("tip_doc").setValue("Cmd_C");
    q->fieldByName("nr_doc").setValue("NUL1");
    q->fieldByName("partener").setValue(cut);
    // The display label set here is the name the refusal uses for the field.
    q->setDisplayLabel("partener", "Partener client"); // named as the user sees it
    EXPECT_EQ(refusal([&] { q->post(); }), "Valoarea campului \"Partener client\" (\"Livrat\")" + tail);
    q->cancel();

    // by position; the text before the NUL is quoted up to 40 characters, and not at all when empty
    const QString before = QStringLiteral("Colet ") + QString(50, u'x');
    const struct
    {
        QString value, message;
    } positional[] = {
        {cut, "Valoarea parametrului $1 (\"Livrat\")" + tail},
        {before + QChar(0), "Valoarea parametrului $1 (\"" + before.left(40) + "...\")" + tail},
        {QChar(0) + QStringLiteral("Livrat"), "Valoarea parametrului $1" + tail},
    };
    for (const auto &c : positional)
        EXPECT_EQ(refusal([&] { conn->exec("insert into t_nul values (2, $1)", {c.value.toUtf8()}); }), c.message);

    // No refused statement reached the server: both tables are still without those rows.
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_nul"), "0");
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_hdr where nr_doc = 'NUL1'"), "0");
    // a text without one goes through whole
    insert.setParam("pStatus", QStringLiteral("Livrat partial - colet lipsa"));
    insert.execute();
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select s from t_nul"), "Livrat partial - colet lipsa");
}

TEST(Query, WritesATemporaryTableMadeAnewInEachSession)
{
    auto conn = companyConnection();
    Query q(conn.get());
    q.setSQL("select * from tmp_ticks order by id");
    q.setUpdatingTable("tmp_ticks");
    q.setKeyFields({"id"});
    Sql make(conn.get());
    make.setSQL("create temporary table tmp_ticks as select id, false as ticked from generate_series(1, 2) id");
    Sql key(conn.get());
    key.setSQL("alter table tmp_ticks add primary key (id)");
    Sql count(conn.get());
    count.setSQL("select count(*) as n from tmp_ticks where ticked");
    // The temporary table disappears when the session ends, so each pass recreates it after
    // reopening the connection. The Query and Sql objects are the same on both passes, and the
    // second pass checks that they work against the new table.
    for (int session = 0; session < 2; ++session) {
        conn->open();
        make.execute();
        key.execute();
        // After open the cursor is on id 1, so the edit marks exactly one row as ticked.
        q.open();
        q.edit();
        q.fieldByName("ticked").setValue(true);
        q.post();
        count.execute();
        EXPECT_EQ(count.outputByName("n").toInt(), 1) << "session " << session;
        q.close();
        conn->close();
    }
}

// Text inside literals is never taken for a :name parameter; escape-string literals (E'...')
// end only at a quote that no backslash escapes.
TEST(Query, ParameterNamesInsideEscapeStringsAreLeftAlone)
{
    struct Case
    {
        const char *sql;
        const char *rewritten;
        QStringList names;
    };
    // Each case gives the input, the expected text with :name rewritten as $n, and the names in
    // order.
    const std::vector<Case> cases{
        {R"(select E'it\'s :no', :yes)", R"(select E'it\'s :no', $1)", {"yes"}},
        {R"(select e'\\', :a, e'\\\' :b', :c)", R"(select e'\\', $1, e'\\\' :b', $2)", {"a", "c"}},
        {R"(select E'x'':no\'', :p)", R"(select E'x'':no\'', $1)", {"p"}},
        {R"(select 'a\', :p, 'b')", R"(select 'a\', $1, 'b')", {"p"}}, // a plain literal keeps backslashes
        {R"(select date'2024-01-01', :p)", R"(select date'2024-01-01', $1)", {"p"}},
        {R"(select $q1$ :no $q1$, $1x, :p)", R"(select $q1$ :no $q1$, $1x, $1)", {"p"}},
        {R"(select E'unterminated \' :no)", R"(select E'unterminated \' :no)", {}},
        {R"(select E'\)", R"(select E'\)", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const ParsedSql p = parseSql(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.text, QByteArray(c.rewritten));
        EXPECT_EQ(p.names, c.names);
    }

    // and on the server: the literal comes back whole, the parameter takes its value
    auto conn = companyConnection();
    Query q(conn.get());
    q.setSQL(R"(select E'it\'s :notAParam' as lit, :p as p)");
    q.setParam("p", "value");
    q.open();
    // The server reads the escaped quote, so the literal comes back with "it's" and the
    // ":notAParam" text it contains.
    EXPECT_EQ(q.fieldByName("lit").asString(), "it's :notAParam");
    EXPECT_EQ(q.fieldByName("p").asString(), "value");
}

// A number from outside put into a whole-number field is range-checked: 1e300 is refused
// with the field's name instead of being converted with undefined behaviour.
TEST(Field, WholeNumberFieldsRefuseOutOfRangeNumbers)
{
    MemTable t;
    FieldDef i, b;
    i.name = "nr";
    i.type = FieldType::Integer;
    b.name = "big";
    b.type = FieldType::LargeInt;
    t.addFieldDef(i);
    t.addFieldDef(b);
    t.open();
    t.append();
    // Setting a double rounds it to the nearest whole number: 2.6 gives 3.
    t.fieldByName("nr").setValue(2.6);
    EXPECT_EQ(t.fieldByName("nr").value(), QVariant(3));
    t.fieldByName("big").setValue(-9.0e15);
    // -9.0e15 lies within the range of qint64 and is exactly representable, so it is stored as
    // -9000000000000000.
    EXPECT_EQ(t.fieldByName("big").value(), QVariant(qlonglong(-9000000000000000LL)));
    // 2147483648.0 is one past the int maximum; NaN and infinity are no whole number at all. Each
    // must throw InvalidValueError naming the field nr.
    for (double bad : {1e300, -1e300, 2147483648.0, std::nan(""), double(INFINITY)}) {
        SCOPED_TRACE(bad);
        try {
            t.fieldByName("nr").setValue(bad);
            ADD_FAILURE() << "accepted";
        } catch (const InvalidValueError &e) {
            EXPECT_EQ(e.field(), "nr") << e.message().toStdString();
        }
    }
    // 9.3e18 is above the qint64 maximum of about 9.22e18.
    EXPECT_THROW(t.fieldByName("big").setValue(9.3e18), DataError);
    EXPECT_THROW(t.fieldByName("big").setValue(-1e19), DataError);
    EXPECT_EQ(t.fieldByName("nr").value(), QVariant(3)) << "a refused value changes nothing";
}

namespace {

// The current row's total made null and posted: the server refuses it, and the message names the
// column by its heading "Total doc", quoted as the server's language quotes ("Total doc", »Total
// doc«), never by its name.
void expectTheNullTotalRefusedByItsHeading(Query &q)
{
    q.edit();
    q.fieldByName("total").clear();
    try {
        q.post();
        ADD_FAILURE() << "posted without a total";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), "Campul \"Total doc\" trebuie completat.");
        // the server's own text, in whatever language it writes, waits behind "Detalii"
        EXPECT_TRUE(e.details().contains(QRegularExpression("\\btotal\\b"))) << e.details().toStdString();
        // 23502 is the SQLSTATE PostgreSQL uses for a not-null violation.
        EXPECT_EQ(e.sqlState(), "23502");
        // The column and table come from the error's diagnostic fields, which don't depend on the
        // server's message language.
        EXPECT_EQ(e.diagnostics().column, "total");
        EXPECT_EQ(e.diagnostics().table, "t_hdr");
    }
    q.cancel();
}

} // namespace

TEST(Query, RefusalsNameFieldsByTheGridHeadingsNotTheColumnNames)
{
    createDocTables();
    auto conn = companyConnection();
    auto q = headerQuery(conn.get());
    q->setRequiredFields({"partener"});
    q->setParam("pDataDoc", QDate(2024, 1, 1));
    q->setParam("pTipDoc", "FactCI");
    DatasetModel grid(q.get());
    // Each entry gives a field, its heading and a third, empty value. moneda has an empty heading,
    // so it is shown under its own name.
    grid.setColumns({{"nr_doc", "Numar", {}}, {"partener", "Partener", {}}, {"total", "Total doc", {}}, {"moneda", {}, {}}});
    q->open();

    // the data layer's own check and the server's refusal both name what the user reads
    q->append();
    q->fieldByName("data_doc").setValue(QDate(2024, 7, 1));
    q->fieldByName("tip_doc").setValue("FactCI");
    try {
        q->post();
        FAIL() << "posted without a required value";
    } catch (const DataError &e) {
        // The data layer's required-field check uses the heading "Partener" rather than the field
        // name partener.
        EXPECT_EQ(e.message(), "Campul \"Partener\" trebuie completat.");
    }
    q->fieldByName("partener").setValue("Beta");
    q->post();
    expectTheNullTotalRefusedByItsHeading(*q);
    // a column shown under its own name keeps it
    EXPECT_EQ(q->captionOf(q->fieldByName("moneda")), "moneda");
}

// What a column holds is read from the server's description of the result: a value past it is
// refused as it is written into the field, naming the field and the range, and what is taken
// the server stores. Every case is also sent to the server as a plain statement, so the two
// agree.
TEST(Query, ValuesPastTheColumnsRangeAreRefusedBeforeTheServer)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), "create table if not exists t_range (id int primary key, n smallint, i integer,"
                              " q numeric(5, 2), r numeric(3, -1), t varchar(4), c char(2), free numeric)");
    auto conn = companyConnection();
    Query q(conn.get());
    q.setObjectName("dsRange");
    // q2 is computed from q, so it has no column of t_range behind it.
    q.setSQL("select r.*, r.q * 2 as q2 from t_range r order by id");
    q.setUpdatingTable("t_range");
    q.setKeyFields({"id"});
    q.open();

    struct Case
    {
        const char *field;
        QVariant value;
        const char *refusal; // the reason given, empty: taken
    };
    // Each case gives the field, the value to set, and the expected reason for refusing it; an
    // empty reason means the value is taken.
    const Case cases[] = {
        {"n", 32767, ""},
        {"n", -32768, ""},
        {"n", 32768, "intre -32768 si 32767"},
        {"n", "-40000", "intre -32768 si 32767"},
        {"i", "2147483648", "intre -2147483648 si 2147483647"},
        {"q", 999.99, ""},
        {"q", "-999.994", ""},
        {"q", 999.995, "cel mult 3 cifre inainte de virgula"}, // rounds to 1000.00
        {"q", "99999999999999999999", "cel mult 3 cifre inainte de virgula"},
        {"r", 9994, ""},
        {"r", 9995, "cel mult 4 cifre inainte de virgula"},
        {"t", "abcd", ""},
        {"t", QStringLiteral("ȘțĂî"), ""}, // characters, not bytes
        {"t", "abcd   ", ""},              // the server drops trailing spaces past the length
        {"t", "abcde", "cel mult 4 caractere"},
        {"c", "xyz", "cel mult 2 caractere"},
        {"free", "99999999999999999999", ""},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.toString().toStdString());
        ++id;
        q.append();
        q.fieldByName("id").setValue(id);
        QString refused;
        try {
            // A refused value throws right here, in setValue, before any post.
            q.fieldByName(c.field).setValue(c.value);
        } catch (const InvalidValueError &e) {
            refused = e.reason();
            EXPECT_EQ(e.message(), QStringLiteral("Valoare invalida pentru \"%1\": %2 (%3)")
                                       .arg(QString::fromLatin1(c.field), c.value.toString(), e.reason()));
        }
        EXPECT_EQ(refused, QString::fromUtf8(c.refusal));
        // A refused value never reached the field, so the post always succeeds with what was
        // taken.
        EXPECT_NO_THROW(q.post());
        Sql plain(conn.get());
        // The same value goes to the server in a plain update, bypassing the field checks.
        plain.setSQL(QStringLiteral("update t_range set %1 = :pV where id = :pId").arg(QString::fromLatin1(c.field)));
        plain.setParam("pV", c.value);
        plain.setParam("pId", id);
        bool serverTook = true;
        try {
            plain.execute();
        } catch (const DataError &) {
            serverTook = false;
        }
        // A check that refused a value the server accepts, or the reverse, fails this line.
        EXPECT_EQ(serverTook, refused.isEmpty()) << "the server and the check disagree";
    }
    // a computed column is never written: no range to keep
    q.edit();
    EXPECT_NO_THROW(q.fieldByName("q2").setValue(1e9));
    q.cancel();
}

// The column a refusal is about comes from the error's own field, not from its English wording:
// a server that writes its messages in German (»total«) still has the user read the heading.
TEST(Query, RefusalsNameTheHeadingWhateverLanguageTheServerWrites)
{
    createDocTables();
    // lc_messages belongs to the session, so each pass opens a fresh connection and sets it before
    // building the query.
    for (const char *language : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(language);
        auto conn = companyConnection();
        conn->open();
        conn->exec(QByteArray("set lc_messages = '") + language + "'");
        auto q = headerQuery(conn.get());
        q->setParam("pDataDoc", QDate(2024, 1, 1));
        q->setParam("pTipDoc", "FactLg");
        DatasetModel grid(q.get());
        grid.setColumns({{"nr_doc", "Numar", {}}, {"partener", "Partener", {}}, {"total", "Total doc", {}}});
        q->open();
        // The row L1 is appended only when locate does not find it, so the second pass reuses the
        // row the first pass made.
        if (!q->locate("nr_doc", "L1")) {
            q->append();
            q->fieldByName("data_doc").setValue(QDate(2024, 7, 2));
            q->fieldByName("tip_doc").setValue("FactLg");
            q->fieldByName("nr_doc").setValue("L1");
            q->post();
        }
        expectTheNullTotalRefusedByItsHeading(*q);
    }
}
