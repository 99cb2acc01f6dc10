// Checks that the test cluster and the fixture give what the other tests rely on: databases
// cloned from the loaded templates, SSL-only log-in as a non-superuser, clones independent of
// each other, and private file locations.

#include "TestDatabases.h"
#include "TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using wqivtest::TestDatabases;

TEST(HarnessDeathTest, MissingClusterIsReportedClearly)
{
    // Runs in a re-executed child, so the parent's databases (if any) do not exist there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child clears WQIV_PGPORT so that TestDatabases::instance() throws. It prints the message
    // to stderr, flushes it because _exit skips the normal shutdown, and exits with 3. If nothing
    // is thrown it exits with 0 and the test fails. The parent matches the child's stderr against
    // the quoted text.
    EXPECT_EXIT(
        {
            unsetenv("WQIV_PGPORT");
            try {
                TestDatabases::instance();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::fflush(stderr);
                _exit(3);
            }
            _exit(0);
        },
        testing::ExitedWithCode(3), "WQIV_PGPORT not set: run scripts/test");
}

TEST(Harness, DatabasesAreClonedFromTheirTemplates)
{
    auto &dbs = TestDatabases::instance();

    // Each template gets its own clone, so the three database names differ.
    EXPECT_NE(dbs.companyDb(), dbs.mobDb());
    EXPECT_NE(dbs.companyDb(), dbs.genDb());

    struct Case { QString db; const char *table; };
    const Case cases[] = {
        {dbs.companyDb(), "emitent"},       {dbs.companyDb(), "aplicatie_mob"},
        {dbs.companyDb(), "aplicatie_mob_emitent"}, {dbs.companyDb(), "eu"},
        {dbs.companyDb(), "config_qiv"},    {dbs.companyDb(), "moneda"},
        {dbs.companyDb(), "super_login_log_apl"},
        {dbs.mobDb(), "m_firma"},
        {dbs.genDb(), "db_version"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        // to_regclass yields null for a table that does not exist, so 't' means the table is
        // there; booleans come back as the text 't' or 'f'.
        EXPECT_EQ(dbs.queryValue(c.db, QStringLiteral("select to_regclass('public.%1') is not null")
                                           .arg(c.table)),
                  "t");
    }
    // The company tables must not leak into the directory database and vice versa.
    EXPECT_EQ(dbs.queryValue(dbs.mobDb(), "select to_regclass('public.emitent') is null"), "t");
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select to_regclass('public.m_firma') is null"), "t");

    // The company template carries the server functions the application calls.
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) > 0 from pg_proc where proname = 'o_cl_doc_verif_list'"),
              "t");
}

TEST(Harness, ConnectionUsesSslAsNonSuperuser)
{
    auto &dbs = TestDatabases::instance();
    // pg_stat_ssl has one row per backend, and filtering on this session's pid shows whether this
    // very connection is encrypted.
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(),
                             "select ssl from pg_stat_ssl where pid = pg_backend_pid()"),
              "t");
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select current_user"), dbs.user());
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(),
                             "select rolsuper from pg_roles where rolname = current_user"),
              "f");
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select pg_encoding_to_char(encoding) from pg_database "
                                              "where datname = current_database()"),
              "UTF8");
}

TEST(Harness, ServerRefusesConnectionsWithoutSsl)
{
    auto &dbs = TestDatabases::instance();
    // The multi-argument arg fills the remaining %3, %4 and %5 in order. sslmode=disable forces a
    // plain connection, and connect_timeout keeps an unreachable server from blocking the test.
    const QByteArray conninfo =
        QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5 sslmode=disable connect_timeout=10")
            .arg(dbs.host()).arg(dbs.port()).arg(dbs.user(), dbs.password(), dbs.companyDb())
            .toUtf8();
    PGconn *conn = PQconnectdb(conninfo.constData());
    // The server must refuse, and its error text must say that the connection had no encryption.
    EXPECT_NE(PQstatus(conn), CONNECTION_OK);
    EXPECT_NE(QString::fromUtf8(PQerrorMessage(conn)).indexOf("no encryption"), -1)
        << PQerrorMessage(conn);
    // PQfinish frees the connection object even though it never connected.
    PQfinish(conn);
}

TEST(Harness, ClonesOfOneTemplateAreIndependent)
{
    auto &dbs = TestDatabases::instance();
    const QString sibling = dbs.companyDb() + "_sibling";

    dbs.exec(dbs.companyDb(),
             "insert into moneda (moneda, denumire) values ('HRN', 'harness currency')");
    // The sibling is cloned from the template after the insert, so it must not contain the row
    // added to the company clone.
    dbs.exec("postgres", QStringLiteral("create database \"%1\" template tpl_company").arg(sibling));

    const QString inSibling = dbs.queryValue(sibling, "select count(*) from moneda where moneda = 'HRN'");
    // with (force) ends any session still open on the sibling, such as one kept from the read
    // above, so the drop does not fail.
    dbs.exec("postgres", QStringLiteral("drop database \"%1\" with (force)").arg(sibling));
    const QString inOwn = dbs.queryValue(dbs.companyDb(),
                                         "select denumire from moneda where moneda = 'HRN'");
    // The row is removed again so that the company database stays as the other tests expect it.
    dbs.exec(dbs.companyDb(), "delete from moneda where moneda = 'HRN'");

    EXPECT_EQ(inSibling, "0");
    EXPECT_EQ(inOwn, "harness currency");
}

TEST(Harness, SqlErrorsCarryTheServerMessage)
{
    auto &dbs = TestDatabases::instance();
    try {
        // The insert breaks a not-null rule and must throw; the comment below explains why either
        // quoting style is accepted.
        dbs.exec(dbs.companyDb(), "insert into eu (eu) values (null)");
        FAIL() << "a not-null violation was accepted";
    } catch (const std::runtime_error &e) {
        // the column named as the server's language quotes it ("eu", »eu«)
        const std::string what = e.what();
        EXPECT_TRUE(what.find("\"eu\"") != std::string::npos || what.find("»eu«") != std::string::npos) << what;
    }
    // A query that returns no row throws, while a row that holds SQL null gives a null QString, so
    // the two cases can be told apart.
    EXPECT_THROW(dbs.queryValue(dbs.companyDb(), "select eu from eu where false"), std::runtime_error);
    EXPECT_TRUE(dbs.queryValue(dbs.companyDb(), "select null::text").isNull());
    // The cached connection still works after an error.
    EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select 1 + 1"), "2");
}

TEST(Harness, TempDirsArePrivateAndDistinct)
{
    const QString a = wqivtest::freshTempDir();
    const QString b = wqivtest::freshTempDir();
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).isDir());
    EXPECT_TRUE(QDir(b).isEmpty());

    // isolateStandardPaths points the home folder at a fresh place and returns it; application
    // data must then lie inside that folder.
    const QString home = wqivtest::isolateStandardPaths();
    EXPECT_EQ(QDir::homePath(), home);
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(appData.startsWith(home + '/')) << appData.toStdString();
}
