#pragma once

// Fresh PostgreSQL databases for one test process.
//
// scripts/test starts a private cluster, loads the templates tpl_company, tpl_qiv_mob and
// tpl_qiv_gen from db/, and exports WQIV_PGHOST, WQIV_PGPORT, WQIV_PGUSER, WQIV_PGPASSWORD.
// The first call of TestDatabases::instance() in a process clones the three templates into
// databases named t<pid>_<random>_company / _qiv_mob / _qiv_gen; they are dropped when the
// process exits. Every test of one binary therefore shares the same three databases: give rows
// you insert names of their own, or clean up after yourself. Under --gtest_repeat each repeat
// gets them afresh, its shared environments set up again on them, as a new process would.
//
//   #include "TestDatabases.h"
//
//   TEST(Login, UnknownCompany)
//   {
//       auto &dbs = wqivtest::TestDatabases::instance();   // throws when no cluster is set up
//       dbs.exec(dbs.mobDb(), "insert into m_firma values ('ACME', '127.0.0.1', "
//                             + QString::number(dbs.port()) + ", '" + dbs.companyDb() + "')");
//       EXPECT_EQ(dbs.queryValue(dbs.companyDb(), "select count(*) from emitent"), "0");
//       // connect the code under test with dbs.host(), dbs.port(), dbs.user(), dbs.password()
//   }
//
// The connections are made as the role "qiv" (not a superuser) with SSL required, like the
// application's own, and set the text formats they read (ISO dates, ...) whatever the server's
// defaults: a test's expected values never depend on them.
//
// With WQIV_TEST_FOREIGN_DEFAULTS=1 the three databases get defaults unlike PostgreSQL's own
// (foreignDefaults(): DateStyle 'German, DMY', IntervalStyle 'sql_standard', no extra float
// digits, bytea as escapes, idle sessions ended after a second, serializable transactions, no
// NULL in array literals, German messages, ...), as a company's
// administrator may set them, and the company database a schema named as the user, searched
// before public, with a function named as one of ours (foreignSchemaSql()): the program's own
// sessions must read, write and mean as before. CTest runs some test programs a second time in
// this mode (NAME-foreign-defaults).

#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <string>

struct pg_conn;

namespace wqivtest {

class TestDatabases
{
public:
    // Creates the databases on first use. Throws std::runtime_error when the cluster is not
    // configured ("WQIV_PGPORT not set: run scripts/test") or the databases cannot be made;
    // inside a test body GoogleTest reports that as a failure with the message.
    static TestDatabases &instance();
    // Whether instance() has made the databases (a test program that never asked has none).
    static bool madeInThisProcess();
    // Drops the databases and clones them afresh from the templates, under the same names: the
    // start of every repeat after the first (--gtest_repeat), once the environments are down.
    void renew();
    // How many times the databases were renewed: 0 in the first repeat.
    int generation() const { return m_generation; }

    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }

    QString companyDb() const { return m_companyDb; }
    QString mobDb() const { return m_mobDb; }
    QString genDb() const { return m_genDb; }

    // The settings of a database made in the foreign-defaults mode, as ALTER DATABASE ... SET
    // clauses; empty when the mode is off.
    static QStringList foreignDefaults();
    // What the foreign-defaults mode adds to the company database; empty when the mode is off.
    static QString foreignSchemaSql(const QString &user);

    // Runs SQL (several statements allowed) in database db; throws std::runtime_error with the
    // server's message on error.
    void exec(const QString &db, const QString &sql);

    // First column of the first row as text (a null QString for SQL NULL); throws when the
    // statement fails or returns no row.
    QString queryValue(const QString &db, const QString &sql);

    // A session of its own on database db (another user, in race tests), owned by the caller,
    // who ends it with PQfinish; throws when it cannot connect.
    pg_conn *newSession(const QString &db) const { return connect(db); }

    TestDatabases(const TestDatabases &) = delete;
    TestDatabases &operator=(const TestDatabases &) = delete;
    ~TestDatabases();

private:
    TestDatabases();
    pg_conn *connect(const QString &db) const;
    pg_conn *cachedConnection(const QString &db);
    void closeConnections();
    void dropDatabases();
    void createDatabases();

    QString m_host;
    int m_port = 0;
    QString m_user;
    QString m_password;
    QString m_companyDb;
    QString m_mobDb;
    QString m_genDb;
    long m_ownerPid = 0;
    bool m_created = false;
    int m_generation = 0;

    std::mutex m_mutex;
    std::map<QString, pg_conn *> m_connections;
};

// For rows or tables a test program makes once, the first time a test needs them: true the first
// time it is asked with `seededIn` on the databases as they are now (once per process, and once more
// in each repeat, whose databases are fresh), which it then marks. Keep `seededIn` static, from -1.
bool firstUseOfDatabases(int &seededIn);

} // namespace wqivtest
