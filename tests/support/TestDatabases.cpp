/*
 * Gives each test process three PostgreSQL databases cloned from templates, and runs SQL in them.
 * The constructor reads the cluster's address from the environment and names the databases after
 * the process id and a random number. createDatabases() then clones them through a session on the
 * postgres database, applying the foreign defaults when that mode is on. exec() and queryValue()
 * share one cached session per database name under m_mutex. A GoogleTest listener calls renew() at
 * each repeat after the first, and the destructor drops the databases only in the process that
 * made them.
 */
#include "TestDatabases.h"

#include "platform/data/Connection.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace wqivtest {

namespace {

QString envOr(const char *name, const QString &fallback)
{
    // An empty variable counts as unset, so the fallback is used.
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : QString::fromUtf8(value);
}

std::string errorText(pg_conn *conn)
{
    // libpq messages end in a newline; trailing newlines and spaces are cut so the text fits
    // inside one exception message.
    std::string text = PQerrorMessage(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

QString quoteIdent(const QString &name)
{
    // Every double quote is doubled before the name is wrapped in quotes, e.g. ab"c becomes
    // "ab""c".
    QString quoted = name;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

} // namespace

QStringList TestDatabases::foreignDefaults()
{
    // Only the exact value 1 turns the mode on; any other value, or none, leaves every database at
    // the server's defaults.
    if (qgetenv("WQIV_TEST_FOREIGN_DEFAULTS") != "1")
        return {};
    return {QStringLiteral("DateStyle = 'German, DMY'"), QStringLiteral("IntervalStyle = 'sql_standard'"),
            QStringLiteral("extra_float_digits = 0"), QStringLiteral("bytea_output = 'escape'"),
            QStringLiteral("standard_conforming_strings = off"), QStringLiteral("idle_session_timeout = '1s'"),
            QStringLiteral("default_transaction_isolation = 'serializable'"), QStringLiteral("array_nulls = off"),
            QStringLiteral("search_path = \"$user\", public"), QStringLiteral("lc_messages = 'de_DE.UTF-8'")};
}

QString TestDatabases::foreignSchemaSql(const QString &user)
{
    if (foreignDefaults().isEmpty())
        return {};
    // The schema takes the user's name, so "$user" in the foreign search_path finds it before
    // public, and its function is met before one of the same name in public.
    const QString schema = quoteIdent(user);
    return "create schema " + schema + "; create function " + schema
           + ".o_awb_text_numar(ptext text) returns double precision language sql immutable as 'select 0::float8'";
}

namespace {
bool g_made = false;
}

TestDatabases &TestDatabases::instance()
{
    // A function-local static: a failed construction (no cluster) is retried, and reported, by
    // every test that asks.
    static TestDatabases databases;
    // This line is reached only once construction has succeeded: when the constructor throws, the
    // static stays unmade and madeInThisProcess() stays false.
    g_made = true;
    return databases;
}

bool TestDatabases::madeInThisProcess() { return g_made; }

TestDatabases::TestDatabases()
{
    const QByteArray port = qgetenv("WQIV_PGPORT");
    if (port.isEmpty())
        throw std::runtime_error("WQIV_PGPORT not set: run scripts/test");
    bool ok = false;
    m_port = port.toInt(&ok);
    // Accepts 1 to 65535; text that toInt cannot read, such as 5432x, is refused.
    if (!ok || m_port <= 0 || m_port > 65535)
        throw std::runtime_error("WQIV_PGPORT is not a port number: " + port.toStdString());
    m_host = envOr("WQIV_PGHOST", "127.0.0.1");
    m_user = envOr("WQIV_PGUSER", "qiv");
    m_password = envOr("WQIV_PGPASSWORD", "qivpass");
    m_ownerPid = static_cast<long>(getpid());

    // The process id plus eight zero-padded hex digits of a random number, e.g. t4242_00001a2b, so
    // the company database becomes t4242_00001a2b_company.
    const QString prefix = QStringLiteral("t%1_%2")
                               .arg(m_ownerPid)
                               .arg(QRandomGenerator::system()->generate(), 8, 16, QChar('0'));
    m_companyDb = prefix + "_company";
    m_mobDb = prefix + "_qiv_mob";
    m_genDb = prefix + "_qiv_gen";
    createDatabases();
}

void TestDatabases::createDatabases()
{
    // Throws if the admin session cannot be made, before anything is created.
    pg_conn *admin = connect("postgres");
    const std::vector<std::pair<QString, QString>> clones = {
        {m_companyDb, "tpl_company"}, {m_mobDb, "tpl_qiv_mob"}, {m_genDb, "tpl_qiv_gen"}};
    std::vector<QString> made;
    for (const auto &[name, tpl] : clones) {
        const QString sql = "CREATE DATABASE " + quoteIdent(name) + " TEMPLATE " + quoteIdent(tpl);
        PGresult *res = PQexec(admin, sql.toUtf8().constData());
        // The error text comes from the connection, not the result, and is read before PQclear.
        const bool failed = PQresultStatus(res) != PGRES_COMMAND_OK;
        const std::string message = failed ? errorText(admin) : std::string();
        PQclear(res);
        if (failed) {
            // Leave nothing half made behind.
            for (const QString &done : made) {
                const QString drop = "DROP DATABASE IF EXISTS " + quoteIdent(done) + " WITH (FORCE)";
                PQclear(PQexec(admin, drop.toUtf8().constData()));
            }
            PQfinish(admin);
            throw std::runtime_error("cannot create test database " + name.toStdString() + " from "
                                     + tpl.toStdString() + ": " + message
                                     + " (were the templates loaded? run scripts/test)");
        }
        made.push_back(name);
    }
    // Every setting is tried on every database, but only the first failure is kept for the
    // message.
    std::string failedSetting;
    for (const QString &name : made) {
        for (const QString &setting : foreignDefaults()) {
            const QString sql = "ALTER DATABASE " + quoteIdent(name) + " SET " + setting;
            // ALTER DATABASE ... SET changes the defaults of sessions opened later, which is why
            // no session is open on these databases yet.
            PGresult *res = PQexec(admin, sql.toUtf8().constData());
            if (PQresultStatus(res) != PGRES_COMMAND_OK && failedSetting.empty())
                failedSetting = sql.toStdString() + ": " + errorText(admin);
            PQclear(res);
        }
    }
    // The schema is made only when all the settings took, through a new session on the company
    // database that already runs with those settings.
    if (failedSetting.empty() && !foreignSchemaSql(m_user).isEmpty()) {
        pg_conn *company = connect(m_companyDb);
        PGresult *res = PQexec(company, foreignSchemaSql(m_user).toUtf8().constData());
        if (PQresultStatus(res) != PGRES_COMMAND_OK)
            failedSetting = "the schema named as the user: " + errorText(company);
        PQclear(res);
        PQfinish(company);
    }
    // Any failure in this second stage drops all three databases, so a throw leaves none behind
    // and m_created stays false.
    if (!failedSetting.empty()) {
        for (const QString &done : made) {
            const QString drop = "DROP DATABASE IF EXISTS " + quoteIdent(done) + " WITH (FORCE)";
            PQclear(PQexec(admin, drop.toUtf8().constData()));
        }
        PQfinish(admin);
        throw std::runtime_error("cannot give the test databases foreign defaults: " + failedSetting);
    }
    PQfinish(admin);
    m_created = true;
}

void TestDatabases::renew()
{
    // The cached sessions are on the databases about to be dropped, so they are ended first.
    closeConnections();
    if (m_created)
        dropDatabases();
    // Cleared before creating, so that if createDatabases() throws, the destructor does not try to
    // drop databases that were not remade.
    m_created = false;
    createDatabases();
    // Raised only after a successful creation; firstUseOfDatabases() compares callers' marks
    // against it.
    ++m_generation;
}

bool firstUseOfDatabases(int &seededIn)
{
    const int now = TestDatabases::instance().generation();
    // For example, with a static mark starting at -1: generation 0 gives true and sets the mark to
    // 0, later calls give false, and after one renew() generation 1 gives true once more.
    if (seededIn == now)
        return false;
    seededIn = now;
    return true;
}

namespace {

// Under --gtest_repeat every repeat starts as the first one did: the shared environments are set
// up again (their reference rows, their instances) on databases cloned afresh from the templates,
// so that no row of an earlier repeat meets a test that expects a fresh database.
class FreshDatabasesEachRepeat : public ::testing::EmptyTestEventListener
{
    // here, not where the listener is added: GoogleTest's own flags may be initialised after that
    void OnTestProgramStart(const ::testing::UnitTest &) override
    {
        GTEST_FLAG_SET(recreate_environments_when_repeating, true);
    }
    void OnTestIterationStart(const ::testing::UnitTest &, int iteration) override
    {
        // Iteration 0 uses the databases as first made, and a program that never called instance()
        // gets none made here.
        if (iteration > 0 && TestDatabases::madeInThisProcess())
            TestDatabases::instance().renew();
    }
};

// Runs during static initialisation, before main; once the listener is appended, GoogleTest owns
// it.
const bool g_freshEachRepeat = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDatabasesEachRepeat);
    return true;
}();

} // namespace

TestDatabases::~TestDatabases()
{
    // A forked child (death tests) must not drop its parent's databases.
    if (static_cast<long>(getpid()) != m_ownerPid)
        return;
    closeConnections();
    // There is nothing to drop when creation failed, since createDatabases() already dropped what
    // it had made.
    if (m_created)
        dropDatabases();
}

pg_conn *TestDatabases::connect(const QString &db) const
{
    const QByteArray host = m_host.toUtf8();
    const QByteArray port = QByteArray::number(m_port);
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    const QByteArray dbname = db.toUtf8();
    // the formats and time-outs the callers expect, whatever the databases' defaults: the
    // program's own
    const QByteArray options = data::sessionOptions();
    // Both arrays end in nullptr, as PQconnectdbParams expects; the values point into the
    // QByteArrays above, which outlive the call.
    const char *keys[] = {"host", "port", "user", "password", "dbname", "sslmode",
                          "connect_timeout", "client_encoding", "application_name", "options", nullptr};
    const char *values[] = {host.constData(), port.constData(), user.constData(),
                            password.constData(), dbname.constData(), "require",
                            "10", "UTF8", "wqiv-test-support", options.constData(), nullptr};
    // With expand_dbname 0 the database name is taken literally and never parsed as a connection
    // string.
    pg_conn *conn = PQconnectdbParams(keys, values, 0);
    // On failure the message is read before PQfinish frees the connection object.
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string message = errorText(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot connect to " + db.toStdString() + " at "
                                 + host.toStdString() + ":" + port.toStdString() + ": " + message);
    }
    return conn;
}

pg_conn *TestDatabases::cachedConnection(const QString &db)
{
    // Must be called with m_mutex held; exec() and queryValue() take it.
    auto it = m_connections.find(db);
    if (it != m_connections.end()) {
        // A session that libpq reports as broken, e.g. one ended by the server, is finished and
        // replaced by a new connection.
        if (PQstatus(it->second) == CONNECTION_OK)
            return it->second;
        PQfinish(it->second);
        m_connections.erase(it);
    }
    pg_conn *conn = connect(db);
    m_connections.emplace(db, conn);
    return conn;
}

void TestDatabases::closeConnections()
{
    std::lock_guard lock(m_mutex);
    for (auto &[name, conn] : m_connections)
        PQfinish(conn);
    m_connections.clear();
}

void TestDatabases::exec(const QString &db, const QString &sql)
{
    std::lock_guard lock(m_mutex);
    pg_conn *conn = cachedConnection(db);
    PGresult *res = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(res);
    PQclear(res);
    // With several statements PQexec reports the last result, or the first error, which stops the
    // rest; an empty statement gives EMPTY_QUERY and is accepted.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        throw std::runtime_error("SQL failed in " + db.toStdString() + ": " + errorText(conn)
                                 + "\n  statement: " + sql.left(500).toStdString());
}

QString TestDatabases::queryValue(const QString &db, const QString &sql)
{
    std::lock_guard lock(m_mutex);
    pg_conn *conn = cachedConnection(db);
    PGresult *res = PQexec(conn, sql.toUtf8().constData());
    if (PQresultStatus(res) != PGRES_TUPLES_OK) {
        PQclear(res);
        throw std::runtime_error("SQL failed in " + db.toStdString() + ": " + errorText(conn)
                                 + "\n  statement: " + sql.left(500).toStdString());
    }
    // A query with no row, or a statement that returns no columns, is an error rather than a null
    // value.
    if (PQntuples(res) == 0 || PQnfields(res) == 0) {
        PQclear(res);
        throw std::runtime_error("query returned no row in " + db.toStdString() + ": "
                                 + sql.left(500).toStdString());
    }
    // SQL NULL gives a null QString.
    const QString value = PQgetisnull(res, 0, 0) ? QString()
                                                  : QString::fromUtf8(PQgetvalue(res, 0, 0));
    PQclear(res);
    return value;
}

void TestDatabases::dropDatabases()
{
    pg_conn *admin = nullptr;
    // A failure to connect is printed rather than thrown, because a throw out of the destructor
    // would end the program.
    try {
        admin = connect("postgres");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "test databases not dropped: %s\n", e.what());
        return;
    }
    for (const QString &name : {m_companyDb, m_mobDb, m_genDb}) {
        // IF EXISTS accepts a database that is already gone; WITH (FORCE) ends other sessions
        // still on it, such as one from newSession() not yet finished.
        const QString sql = "DROP DATABASE IF EXISTS " + quoteIdent(name) + " WITH (FORCE)";
        PGresult *res = PQexec(admin, sql.toUtf8().constData());
        // Each failure is printed, and the remaining databases are still dropped.
        if (PQresultStatus(res) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "cannot drop test database %s: %s\n", qPrintable(name),
                         errorText(admin).c_str());
        PQclear(res);
    }
    PQfinish(admin);
}

} // namespace wqivtest
