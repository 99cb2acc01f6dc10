// Two users on one row: each user is a query on a connection of its own, as two programs are.
// A write finds the row by its key and by the values it had when read, so a change made
// meanwhile is never overwritten or deleted unseen.

#include "platform/data/Query.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace data;

namespace {

void companyExec(const QString &sql)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), sql);
}

QString companyValue(const QString &sql)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    return dbs.queryValue(dbs.companyDb(), sql);
}

void createDocuments()
{
    static int made = -1;
    if (!wqivtest::firstUseOfDatabases(made))
        return;
    companyExec(R"sql(
        create table t_cc_doc (data_doc date, tip_doc varchar(7), nr_doc varchar(15), partener text,
                               obs text, total numeric(15,2), primary key (data_doc, tip_doc, nr_doc));
        create table t_cc_partner (partener text primary key, oras text);
        insert into t_cc_partner values ('Alfa', 'Arad'), ('Beta', 'Brasov');
    )sql");
}

// A document header with a joined and a computed column, as the browsers read it.
std::unique_ptr<Query> documents(Connection *conn)
{
    auto q = std::make_unique<Query>(conn);
    q->setObjectName("dsDoc");
    q->setSQL("select d.*, p.oras, d.total * 2 as dublu from t_cc_doc d left join t_cc_partner p using (partener) "
              "where d.tip_doc = :pTipDoc order by d.nr_doc");
    q->setUpdatingTable("t_cc_doc");
    q->setKeyFields({"data_doc", "tip_doc", "nr_doc"});
    return q;
}

void expectRefusedAsChanged(Dataset &ds)
{
    try {
        ds.post();
        ADD_FAILURE() << "the second post overwrote the first";
    } catch (const RowChangedError &e) {
        EXPECT_TRUE(e.message().contains("changed by another user since it was read")) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith("dsDoc:")) << e.message().toStdString();
    }
}

} // namespace

TEST(TwoUsers, TheSecondPostOfAChangedRowIsRefusedAndARefreshShowsTheFirst)
{
    createDocuments();
    companyExec("insert into t_cc_doc values ('2025-03-01', 'U1', 'D1', 'Alfa', 'initial', 10)");
    auto conA = companyConnection(), conB = companyConnection();
    auto a = documents(conA.get()), b = documents(conB.get());
    for (Query *q : {a.get(), b.get()}) {
        q->setParam("pTipDoc", "U1");
        q->open();
    }

    a->edit();
    a->fieldByName("partener").setValue("Beta");
    a->fieldByName("obs").setValue("changed by A");
    a->post();

    // B read the row before A's post: its change of the same column is refused, kept in edit
    b->edit();
    b->fieldByName("obs").setValue("changed by B");
    expectRefusedAsChanged(*b);
    EXPECT_EQ(b->state(), DatasetState::Edit);
    EXPECT_EQ(b->fieldByName("obs").asString(), "changed by B") << "what B typed stays on screen";
    EXPECT_EQ(companyValue("select obs || '/' || partener from t_cc_doc where nr_doc = 'D1'"), "changed by A/Beta");
    expectRefusedAsChanged(*b); // posting again does not force it through

    // a refresh drops the refused edit and shows A's values, joined columns included
    b->refresh();
    EXPECT_EQ(b->state(), DatasetState::Browse);
    EXPECT_EQ(b->fieldByName("obs").asString(), "changed by A");
    EXPECT_EQ(b->fieldByName("oras").asString(), "Brasov");

    // now B writes over what it has seen
    b->edit();
    b->fieldByName("obs").setValue("changed by B");
    b->post();
    EXPECT_EQ(companyValue("select obs from t_cc_doc where nr_doc = 'D1'"), "changed by B");

    // a column the other user did not write is no conflict: both changes stand
    a->edit();
    a->fieldByName("total").setValue(25);
    a->post();
    EXPECT_EQ(a->fieldByName("obs").asString(), "changed by B") << "the row read back shows B's change";
    EXPECT_EQ(a->fieldByName("dublu").asFloat(), 50.0);
    EXPECT_EQ(companyValue("select obs || '/' || total from t_cc_doc where nr_doc = 'D1'"), "changed by B/25.00");

    // refreshRecord also drops a refused edit
    b->edit();
    b->fieldByName("total").setValue(30);
    expectRefusedAsChanged(*b);
    b->refreshRecord();
    EXPECT_EQ(b->state(), DatasetState::Browse);
    EXPECT_EQ(b->fieldByName("total").asFloat(), 25.0);
}

TEST(TwoUsers, ARowChangedOrDeletedMeanwhileIsNotDeleted)
{
    createDocuments();
    companyExec("insert into t_cc_doc values ('2025-03-01', 'U2', 'D1', 'Alfa', 'x', 10), "
                "('2025-03-01', 'U2', 'D2', 'Alfa', 'y', 20)");
    auto conA = companyConnection(), conB = companyConnection();
    auto a = documents(conA.get()), b = documents(conB.get());
    for (Query *q : {a.get(), b.get()}) {
        q->setParam("pTipDoc", "U2");
        q->open();
    }

    a->edit();
    a->fieldByName("total").setValue(11);
    a->post();
    try {
        b->remove();
        ADD_FAILURE() << "deleted a row changed since it was read";
    } catch (const RowChangedError &e) {
        EXPECT_TRUE(e.message().contains("changed by another user since it was read")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("not deleted")) << e.message().toStdString();
    }
    EXPECT_EQ(b->recordCount(), 2);
    EXPECT_EQ(companyValue("select count(*) from t_cc_doc where tip_doc = 'U2'"), "2");
    b->refresh();
    EXPECT_EQ(b->fieldByName("total").asFloat(), 11.0);
    b->remove(); // seen now: deleted
    EXPECT_EQ(companyValue("select count(*) from t_cc_doc where tip_doc = 'U2'"), "1");

    // A deletes the other row; B's edit of it is refused, not silently lost
    ASSERT_TRUE(a->locate("nr_doc", "D2"));
    a->remove();
    b->edit();
    b->fieldByName("obs").setValue("z");
    expectRefusedAsChanged(*b);
    b->refresh();
    EXPECT_TRUE(b->isEmpty());
}

// The values compared are the server's own text, so no type loses a digit on the way: a
// timestamp's microseconds, a numeric's 30 digits, a json document's spacing. Each column,
// changed by the other user by the smallest step its type has, refuses the write; read afresh,
// it takes it (no false conflict from a value the client cannot hold exactly).
TEST(TwoUsers, EveryTypeIsComparedExactly)
{
    companyExec(R"sql(
        create table t_cc_exact (id int primary key, f float8, r real, n numeric(30,12), tz timestamptz,
            ts timestamp, tm time, j json, jb jsonb, c char(5), b bytea, m money, iv interval, t text, d date);
    )sql");
    struct Case
    {
        const char *column;
        const char *otherUser; // the other user's change, as SQL
        QVariant ours;         // what this user writes
    };
    const std::vector<Case> cases{
        {"f", "f = 0.30000000000000010", 2.5},
        {"r", "r = 1.1000001", 2.5},
        {"n", "n = n + 0.000000000001", QStringLiteral("1.5")},
        {"tz", "tz = tz + interval '1 microsecond'", QDateTime(QDate(2020, 1, 1), QTime(1, 2, 3))},
        {"ts", "ts = ts + interval '1 microsecond'", QDateTime(QDate(2020, 1, 1), QTime(1, 2, 3))},
        {"tm", "tm = tm + interval '1 microsecond'", QTime(1, 2, 3)},
        {"j", "j = '{\"a\": 1, \"b\": [1,2]}'", QStringLiteral("[1]")},
        {"jb", "jb = '{\"a\": 1, \"b\": [1, 2, 3]}'", QStringLiteral("[2]")},
        {"c", "c = 'abc'", QStringLiteral("xy")},
        {"b", "b = '\\x00fe'", QByteArray("\x01")},
        {"m", "m = 12.35", 5},
        {"iv", "iv = iv + interval '1 microsecond'", QStringLiteral("2 days")},
        {"t", "t = 'set'", QStringLiteral("ours")},
        {"d", "d = null", QDate(2021, 2, 3)},
    };
    auto conA = companyConnection(), conB = companyConnection();
    Sql other(conA.get());
    Query q(conB.get());
    q.setObjectName("dsExact");
    q.setSQL("select * from t_cc_exact");
    q.setUpdatingTable("t_cc_exact");
    q.setKeyFields({"id"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        companyExec(R"sql(
            delete from t_cc_exact;
            insert into t_cc_exact values (1, 0.1::float8 + 0.2::float8, 1.1, 123456789012345678.123456789012,
                '2024-01-02 03:04:05.123456+02', '2024-01-02 03:04:05.654321', '10:11:12.345678',
                '{"a": 1,  "b": [1,2]}', '{"b": [1, 2], "a": 1}', 'ab', '\x00ff', 12.34,
                '1 day 00:00:00.000001', null, '2024-02-29');
        )sql");
        q.close();
        q.open();
        other.setSQL(QStringLiteral("update t_cc_exact set %1").arg(QString::fromLatin1(c.otherUser)));
        ASSERT_EQ(other.execute(), 1);
        q.edit();
        q.fieldByName(c.column).setValue(c.ours);
        EXPECT_THROW(q.post(), RowChangedError);
        EXPECT_EQ(q.state(), DatasetState::Edit);

        q.refresh(); // read afresh: the same write goes through
        q.edit();
        q.fieldByName(c.column).setValue(c.ours);
        EXPECT_NO_THROW(q.post());
        // and once more on the row as read back after that post
        q.edit();
        q.fieldByName(c.column).setValue(QVariant());
        EXPECT_NO_THROW(q.post());
        EXPECT_EQ(companyValue(QStringLiteral("select %1 is null from t_cc_exact").arg(QString::fromLatin1(c.column))), "t");
    }

    // the other columns of the row, untouched by this user, were never compared: a change to
    // them by the other user is kept alongside this user's write
    companyExec("update t_cc_exact set t = 'theirs'");
    q.edit();
    q.fieldByName("n").setValue(QStringLiteral("7"));
    q.post();
    EXPECT_EQ(companyValue("select t || ' ' || n::float8 from t_cc_exact"), "theirs 7");
}
