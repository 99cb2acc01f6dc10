#include "platform/data/Query.h"

#include "DataTestSupport.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace data;

TEST(Connection, StatementsShareOneBackendAndSurviveAKilledIdleSession)
{
    auto conn = companyConnection();
    Sql sql(conn.get());
    sql.setSQL("select pg_backend_pid() as pid, (select ssl from pg_stat_ssl where pid = pg_backend_pid()) as ssl");
    sql.execute();
    const int pid = sql.outputByName("PID").toInt();
    EXPECT_TRUE(sql.outputByName("ssl").toBool());
    for (int i = 0; i < 20; ++i) {
        sql.execute();
        ASSERT_EQ(sql.outputByName("pid").toInt(), pid) << "statement " << i << " paid for a new session";
    }

    // Another session ends ours while it is idle: the next statement must simply work.
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    for (int i = 0; i < 100 && dbs.queryValue(dbs.companyDb(),
             QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid)) != "0"; ++i)
        QThread::msleep(50);
    QThread::msleep(20);
    ASSERT_NO_THROW(sql.execute());
    EXPECT_NE(sql.outputByName("pid").toInt(), pid);
}

TEST(Connection, ExplicitOpenKeepsTemporaryTablesUntilClose)
{
    auto conn = companyConnection();
    conn->open();
    Sql create(conn.get());
    create.setSQL("create temporary table tmp_sel (x int)");
    create.execute();
    Sql count(conn.get());
    count.setSQL("select count(*) as n from tmp_sel");
    EXPECT_NO_THROW(count.execute());
    EXPECT_TRUE(conn->connected());

    conn->close();
    EXPECT_FALSE(conn->connected());
    try {
        count.execute();
        FAIL() << "the temporary table outlived close()";
    } catch (const DataError &e) {
        EXPECT_TRUE(e.message().contains("tmp_sel")) << e.message().toStdString();
    }
}

TEST(Connection, ServerErrorsCarryTheServersMessage)
{
    auto conn = companyConnection();
    Sql sql(conn.get());
    sql.setSQL("do $$ begin raise exception 'Document anulat, nu se trimite AWB!'; end $$");
    try {
        sql.execute();
        FAIL() << "no error";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Document anulat, nu se trimite AWB!"));
        EXPECT_EQ(e.sqlState(), QStringLiteral("P0001"));
    }
    // the session is still usable after an error
    sql.setSQL("select 1 as one");
    sql.execute();
    EXPECT_EQ(sql.outputByName("one").toInt(), 1);
}

TEST(Connection, WrongPasswordAndUnknownDatabaseGiveClearMessages)
{
    auto conn = companyConnection();
    conn->setPassword("definitely-wrong");
    Sql sql(conn.get());
    sql.setSQL("select 1");
    try {
        sql.execute();
        FAIL() << "logged in with a wrong password";
    } catch (const DataError &e) {
        EXPECT_TRUE(e.message().contains("password authentication failed")) << e.message().toStdString();
    }
    conn = companyConnection();
    conn->setDatabase("no_such_db_here");
    sql.setConnection(conn.get());
    try {
        sql.execute();
        FAIL();
    } catch (const DataError &e) {
        EXPECT_TRUE(e.message().contains("no_such_db_here")) << e.message().toStdString();
    }
}

// A server that answers the SSL request with "N" (no SSL), as a server with ssl = off does.
class NoSslServer : public QThread
{
public:
    int port = 0;
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port = server.serverPort();
        ready.release();
        if (!server.waitForNewConnection(10000))
            return;
        QTcpSocket *s = server.nextPendingConnection();
        if (s->waitForReadyRead(5000)) {
            s->readAll(); // SSLRequest
            s->write("N");
            s->waitForBytesWritten(2000);
            s->waitForReadyRead(2000); // a client that goes on without SSL sends its startup here
            gotPlainStartup = s->bytesAvailable() > 0;
        }
        s->close();
    }
    QSemaphore ready;
    bool gotPlainStartup = false;
};

TEST(Connection, RequireRefusesAServerWithoutSsl)
{
    NoSslServer server;
    server.start();
    server.ready.acquire();
    Connection conn;
    conn.setServer("127.0.0.1");
    conn.setPort(server.port);
    conn.setDatabase("x");
    conn.setUsername("qiv");
    conn.setPassword("p");
    conn.setSslMode("require");
    Sql sql(&conn);
    sql.setSQL("select 1");
    try {
        sql.execute();
        FAIL() << "connected without SSL";
    } catch (const DataError &e) {
        EXPECT_TRUE(e.message().contains("SSL")) << e.message().toStdString();
    }
    server.wait();
    EXPECT_FALSE(server.gotPlainStartup);
}

// One user action of several statements: all stand, or a failure in any leaves nothing.
TEST(Connection, TransactionCommitsAllOrRollsBackAll)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), "create table t_tx (k int primary key, v text)");
    auto conn = companyConnection();
    Sql ins(conn.get());
    ins.setSQL("insert into t_tx values (:k, :v)");
    auto insert = [&](int k) {
        ins.setParam("k", k);
        ins.setParam("v", QStringLiteral("row %1").arg(k));
        ins.execute();
    };

    // the second statement fails (duplicate key): the first is undone too
    EXPECT_THROW(inTransaction(*conn, [&] { insert(1); insert(1); }), DataError);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_tx"), "0");

    // an exception of the caller's own between statements also undoes them
    EXPECT_THROW(inTransaction(*conn, [&] { insert(2); throw std::runtime_error("refused"); }), std::runtime_error);
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_tx"), "0");

    // nothing is visible to others before the commit; everything after it
    {
        Transaction tx(*conn);
        insert(3);
        insert(4);
        EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_tx"), "0");
        tx.commit();
    }
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select string_agg(k::text, ',' order by k) from t_tx"), "3,4");

    // after the transaction the connection is back in disconnected mode: single statements commit
    insert(5);
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_tx"), "3");
}

// A session lost in the middle of a transaction is an error, never a silent reconnect that
// would commit the later statements without the earlier ones.
TEST(Connection, LostSessionInsideATransactionIsNotReplaced)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), "create table t_tx_lost (k int primary key)");
    auto conn = companyConnection();
    Sql sql(conn.get());
    Transaction tx(*conn);
    sql.setSQL("insert into t_tx_lost values (1)");
    sql.execute();
    const int pid = conn->backendPid();
    dbs.exec(dbs.companyDb(), QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    for (int i = 0; i < 100 && dbs.queryValue(dbs.companyDb(),
             QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid)) != "0"; ++i)
        QThread::msleep(50);
    sql.setSQL("insert into t_tx_lost values (2)");
    EXPECT_THROW(sql.execute(), DataError);
    EXPECT_THROW(tx.commit(), DataError);
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_tx_lost"), "0");
    // the next statement outside the transaction works on a new session
    sql.setSQL("insert into t_tx_lost values (3)");
    EXPECT_NO_THROW(sql.execute());
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_tx_lost"), "1");
}

// After a lost session inside a transaction, every later statement of it is refused as well:
// none may run on a new session and commit by itself without the ones before.
TEST(Connection, StatementsAfterALostSessionInsideATransactionAreRefused)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), "create table t_tx_after (k int primary key)");
    auto conn = companyConnection();
    Sql sql(conn.get());
    {
        Transaction tx(*conn);
        sql.setSQL("insert into t_tx_after values (1)");
        sql.execute();
        const int pid = conn->backendPid();
        dbs.exec(dbs.companyDb(), QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
        for (int i = 0; i < 100 && dbs.queryValue(dbs.companyDb(),
                 QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(pid)) != "0"; ++i)
            QThread::msleep(50);
        sql.setSQL("insert into t_tx_after values (2)");
        EXPECT_THROW(sql.execute(), DataError); // finds the session gone
        EXPECT_TRUE(conn->inTransaction());
        sql.setSQL("insert into t_tx_after values (3)"); // a caller going on regardless
        try {
            sql.execute();
            ADD_FAILURE() << "ran on a new session";
        } catch (const DataError &e) {
            EXPECT_TRUE(e.message().contains("lost during a transaction")) << e.message().toStdString();
        }
    } // left without commit: rolled back
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_tx_after"), "0");
}

// A failed statement whose error the caller swallowed leaves the transaction failed: its
// commit is an error (the server answers COMMIT with a rollback), never reported as saved.
TEST(Connection, CommitAfterASwallowedErrorIsAnError)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), "create table t_tx_swallow (k int primary key)");
    auto conn = companyConnection();
    Sql sql(conn.get());
    Transaction tx(*conn);
    sql.setSQL("insert into t_tx_swallow values (1)");
    sql.execute();
    try {
        sql.execute(); // duplicate key
    } catch (const DataError &) {
    }
    try {
        tx.commit();
        ADD_FAILURE() << "commit reported success";
    } catch (const DataError &e) {
        EXPECT_TRUE(e.message().contains("rolled back")) << e.message().toStdString();
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_tx_swallow"), "0");
    sql.setSQL("insert into t_tx_swallow values (2)"); // the connection works on
    sql.execute();
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from t_tx_swallow"), "1");
}

// A transaction opened inside another works on a savepoint: its failure undoes only its own
// statements, its commit waits for the outer one, and the outer rollback undoes everything.
TEST(Connection, NestedTransactionsUseSavepoints)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    dbs.exec(dbs.companyDb(), "create table t_tx_nested (k int primary key)");
    auto conn = companyConnection();
    Sql ins(conn.get());
    ins.setSQL("insert into t_tx_nested values (:k)");
    auto insert = [&](int k) {
        ins.setParam("k", k);
        ins.execute();
    };
    auto count = [&] { return dbs.queryValue(dbs.companyDb(), "select string_agg(k::text, ',' order by k) from t_tx_nested"); };

    inTransaction(*conn, [&] {
        insert(1);
        EXPECT_THROW(inTransaction(*conn, [&] { insert(2); insert(1); }), DataError); // inner fails alone
        inTransaction(*conn, [&] { insert(3); });
        EXPECT_TRUE(conn->inTransaction()) << "the inner commit leaves the outer open";
        EXPECT_EQ(count(), "") << "nothing visible before the outer commit";
    });
    EXPECT_EQ(count(), "1,3");

    EXPECT_THROW(inTransaction(*conn, [&] {
        inTransaction(*conn, [&] { insert(4); });
        throw std::runtime_error("the outer action fails after the inner committed");
    }), std::runtime_error);
    EXPECT_EQ(count(), "1,3");
    EXPECT_FALSE(conn->inTransaction());
}

namespace {

// Runs `sql` in the company database when the scope ends (a role's settings reset), however the
// test left it.
struct CompanySqlOnExit
{
    QString sql;
    ~CompanySqlOnExit()
    {
        auto &dbs = wqivtest::TestDatabases::instance();
        try {
            dbs.exec(dbs.companyDb(), sql);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
};

} // namespace

// A company's administrator may give the role or the database defaults of their own: dates
// written day first, rounded floats, bytea as escapes, backslashes in literals as escapes, idle
// sessions ended after a second. A session made without the program's settings shows each of them
// (so they are in force); the program's sessions, its statements' and its listener's alike, read
// and write every value as before and outlive an idle spell longer than the server's limit.
TEST(Connection, SessionsKeepTheirFormatsAndLifeWhateverTheRoleSets)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    const QString roleInDb = QStringLiteral("alter role current_user in database \"%1\" ").arg(dbs.companyDb());
    dbs.exec(dbs.companyDb(), roleInDb + "set DateStyle = 'German, DMY'; " + roleInDb
                                  + "set IntervalStyle = 'sql_standard'; " + roleInDb + "set extra_float_digits = 0; "
                                  + roleInDb + "set bytea_output = 'escape'; " + roleInDb
                                  + "set standard_conforming_strings = off; " + roleInDb
                                  + "set idle_session_timeout = '1s'");
    const CompanySqlOnExit reset{roleInDb + "reset all"};

    const char *kValues = "select pg_backend_pid() as pid, '2024-02-29'::date as d, "
                          "'2024-02-29 23:59:58.5'::timestamp as ts, 1::float8 / 3 as f, "
                          "decode('00ff41', 'hex') as b, '1 day 02:03:04'::interval as i, 'a\\b' as lit";
    // the role's defaults are in force for a session that sets nothing of its own
    const QByteArray plainInfo = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5 sslmode=require")
                                     .arg(dbs.host()).arg(dbs.port()).arg(dbs.user(), dbs.password(), dbs.companyDb())
                                     .toUtf8();
    PGconn *plain = PQconnectdb(plainInfo.constData());
    ASSERT_EQ(PQstatus(plain), CONNECTION_OK) << PQerrorMessage(plain);
    PGresult *res = PQexec(plain, kValues);
    ASSERT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQerrorMessage(plain);
    EXPECT_STREQ(PQgetvalue(res, 0, 1), "29.02.2024");
    EXPECT_STREQ(PQgetvalue(res, 0, 3), "0.333333333333333");
    EXPECT_STREQ(PQgetvalue(res, 0, 4), "\\000\\377A");
    EXPECT_STREQ(PQgetvalue(res, 0, 5), "1 2:03:04");
    EXPECT_STREQ(PQgetvalue(res, 0, 6), "a\b");
    PQclear(res);

    auto conn = companyConnection();
    Sql sql(conn.get());
    sql.setSQL(kValues);
    sql.execute();
    EXPECT_EQ(sql.outputByName("d").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(sql.outputByName("ts").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 500)));
    EXPECT_EQ(sql.outputByName("f").toDouble(), 1.0 / 3);
    EXPECT_EQ(sql.outputByName("b").toByteArray(), QByteArray("\x00\xff" "A", 3));
    EXPECT_EQ(sql.outputByName("i").toString(), QStringLiteral("1 day 02:03:04"));
    EXPECT_EQ(sql.outputByName("lit").toString(), QStringLiteral("a\\b"));
    const int pid = sql.outputByName("pid").toInt();

    // the listener's kind of session: a physical connection of its own, with the same settings
    PGconn *own = conn->connectNew();
    const PQconninfoOption *infoOptions = PQconninfo(own);
    QByteArray userTimeout;
    for (const PQconninfoOption *o = infoOptions; o && o->keyword; ++o)
        if (qstrcmp(o->keyword, "tcp_user_timeout") == 0)
            userTimeout = o->val;
    PQconninfoFree(const_cast<PQconninfoOption *>(infoOptions));
    EXPECT_EQ(userTimeout, "30000");

    QThread::msleep(2200); // past the role's idle limit, every session idle
    res = PQexec(plain, "select 1");
    EXPECT_NE(PQresultStatus(res), PGRES_TUPLES_OK) << "the role's idle limit did not end a plain session";
    PQclear(res);
    PQfinish(plain);

    res = PQexec(own, "select 1");
    EXPECT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQerrorMessage(own);
    PQclear(res);
    PQfinish(own);
    sql.execute();
    EXPECT_EQ(sql.outputByName("pid").toInt(), pid) << "the idle session was ended and replaced";
    EXPECT_EQ(sql.outputByName("d").toDate(), QDate(2024, 2, 29));
}

// Defaults that change what a statement means, not how a value is written: each is in force for a
// session that sets nothing of its own, and the program's sessions work as their statements are
// written. The schema ahead of public stands for one named as the user (searched first by
// default) holding a function named as one of ours.
TEST(Connection, SessionsKeepTheirMeaningWhateverTheRoleSets)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    const QString roleInDb = QStringLiteral("alter role current_user in database \"%1\" ").arg(dbs.companyDb());
    const QString ahead = QStringLiteral("wqiv_ahead");
    struct Case
    {
        QString setting;
        QString setup; // run before, undone by teardown
        QString teardown;
        const char *probe;
        const char *plain; // what a session that sets nothing reads
        const char *ours;  // what the program's sessions read
    };
    const Case cases[] = {
        {"default_transaction_isolation = 'serializable'", {}, {},
         "select current_setting('transaction_isolation')", "serializable", "read committed"},
        {"array_nulls = off", {}, {}, "select (('{NULL}'::text[])[1] is null)::text", "false", "true"},
        {"search_path = " + ahead + ", public",
         "create schema " + ahead + "; create function " + ahead
             + ".o_awb_text_numar(ptext text) returns double precision language sql immutable as 'select 0::float8'",
         "drop schema " + ahead + " cascade", "select o_awb_text_numar('125,5')::text", "0", "125.5"},
    };
    const QByteArray plainInfo = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5 sslmode=require")
                                     .arg(dbs.host()).arg(dbs.port()).arg(dbs.user(), dbs.password(), dbs.companyDb())
                                     .toUtf8();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        if (!c.setup.isEmpty())
            dbs.exec(dbs.companyDb(), c.setup);
        dbs.exec(dbs.companyDb(), roleInDb + "set " + c.setting);
        const CompanySqlOnExit reset{roleInDb + "reset all" + (c.teardown.isEmpty() ? QString() : "; " + c.teardown)};

        PGconn *plain = PQconnectdb(plainInfo.constData());
        ASSERT_EQ(PQstatus(plain), CONNECTION_OK) << PQerrorMessage(plain);
        PGresult *res = PQexec(plain, c.probe);
        EXPECT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQerrorMessage(plain);
        EXPECT_STREQ(PQgetvalue(res, 0, 0), c.plain);
        PQclear(res);
        PQfinish(plain);

        auto conn = companyConnection();
        Transaction tx(*conn);
        PgResult ours = conn->exec(c.probe);
        EXPECT_STREQ(PQgetvalue(ours.get(), 0, 0), c.ours);
        tx.commit();
    }
}

// A role or a database an administrator made read-only (or a standby server) still lets the
// program read; a write is refused in Romanian, saying why, with the server's text behind
// "Detalii".
TEST(Connection, AWriteOnAReadOnlyDatabaseIsRefusedSayingWhy)
{
    auto &dbs = wqivtest::TestDatabases::instance();
    const QString roleInDb = QStringLiteral("alter role current_user in database \"%1\" ").arg(dbs.companyDb());
    dbs.exec(dbs.companyDb(), roleInDb + "set default_transaction_read_only = on");
    // the reset is itself a write: a transaction of its own says so
    const CompanySqlOnExit reset{"begin read write; " + roleInDb + "reset all; commit"};

    auto conn = companyConnection();
    Sql read(conn.get());
    read.setSQL("select count(*) as n from awb");
    EXPECT_NO_THROW(read.execute());
    Sql write(conn.get());
    write.setSQL("delete from awb where false");
    try {
        write.execute();
        FAIL() << "a read-only session wrote";
    } catch (const DataError &e) {
        EXPECT_EQ(e.message(), "Baza de date primeste acum doar citiri (utilizatorul, baza de date sau serverul sunt "
                               "numai pentru citire); nu s-a modificat nimic.");
        EXPECT_EQ(e.sqlState(), "25006");
        // the server's text, in whatever language it writes, names the statement refused
        EXPECT_TRUE(e.details().contains("DELETE")) << e.details().toStdString();
    }
}

// A server older than the program's settings is refused when it connects, naming its version.
// Only PostgreSQL 15 runs here, so the check is tried on the version numbers it reads.
TEST(Connection, AnOlderServerIsRefusedNamingItsVersion)
{
    const struct
    {
        int versionNum;
        const char *refusal; // null: accepted
    } cases[] = {
        {90624, "Serverul bazei de date este PostgreSQL 9.6.24; programul lucreaza cu PostgreSQL 14 sau mai nou."},
        {130011, "Serverul bazei de date este PostgreSQL 13.11; programul lucreaza cu PostgreSQL 14 sau mai nou."},
        {140000, nullptr},
        {170002, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.versionNum);
        try {
            refuseOldServer(c.versionNum);
            EXPECT_EQ(c.refusal, nullptr) << "accepted";
        } catch (const DataError &e) {
            EXPECT_EQ(e.message().toStdString(), c.refusal ? c.refusal : "(accepted)");
        }
    }
    // the server the tests run on passes the same check
    auto conn = companyConnection();
    PGconn *own = conn->connectNew();
    EXPECT_GE(PQserverVersion(own), kOldestServerVersion);
    PQfinish(own);
}
