// Invoice imports against other sessions on the same AWBs: another import, a user editing one.
// What another session holds delays a row, it never refuses it; and nobody waits longer than one
// statement of the import.

#include "database/u_dmCon.h"
#include "services/couriers/CourierInvoiceImport.h"

#include "platform/data/Connection.h"

#include "AppFixture.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QScopeGuard>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <libpq-fe.h>

using wqivtest::companySql;
using wqivtest::companyValue;

// Workbooks built part by part (costs_test.cpp).
using Parts = std::map<QString, QByteArray>;
Parts oneSheet(const QByteArray &rows, const QByteArray &shared);
QString zipped(const Parts &parts, int level);
QByteArray inlineCell(const QByteArray &ref, const QByteArray &text);
QByteArray headerRow(const QStringList &names);

namespace {

// An invoice of FAN Courier AWBs: each one with its value, dated 05.03.2025, in the order given.
QString invoice(const QList<std::pair<QString, QString>> &rows)
{
    QByteArray xml = headerRow({"Data", "AWB", "Expeditor", "Destinatar", "Valoare"});
    int r = 1;
    for (const auto &[awb, value] : rows) {
        const QByteArray n = QByteArray::number(++r);
        xml += "<row r=\"" + n + "\">" + inlineCell("A" + n, "05.03.2025") + inlineCell("B" + n, awb.toUtf8())
               + "<c r=\"E" + n + "\"><v>" + value.toUtf8() + "</v></c></row>";
    }
    return zipped(oneSheet(xml, {}), 9);
}

// An import of `path` recorded on a session of its own in another thread, as a second user's
// program would: what it refused and what stopped it (empty when nothing did).
class ImportElsewhere
{
public:
    explicit ImportElsewhere(const QString &path)
        : m_import(QStringLiteral("Fan Courier")), m_session(dmCon->conQiv->twin())
    {
        m_import.read(path);
        m_thread = std::thread([this] {
            m_failure = wqivtest::failureOf([this] { m_import.record(*m_session, [](qint64, qint64) {}); });
            m_done = true;
        });
    }
    ~ImportElsewhere() { wait(); }
    bool done() const { return m_done; }
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    QMap<int, QString> refused()
    {
        wait();
        return m_import.errors();
    }
    QString failure()
    {
        wait();
        return m_failure;
    }

private:
    CourierInvoiceImport m_import;
    std::unique_ptr<data::Connection> m_session;
    std::thread m_thread;
    std::atomic<bool> m_done = false;
    QString m_failure;
};

// Refused rows as "row: message" lines, which a failed comparison prints readably.
std::string described(const QMap<int, QString> &refused)
{
    QStringList lines;
    for (auto it = refused.cbegin(); it != refused.cend(); ++it)
        lines << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    return lines.join(u'\n').toStdString();
}

// Waits (bounded: a minute, then the test fails) until `ready` holds; false when `stop` came
// first or the time ran out.
bool waitFor(const std::function<bool()> &ready, const std::function<bool()> &stop = [] { return false; })
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready())
            return true;
        if (stop())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "waited a minute in vain";
    return false;
}

// Sessions that wait for a lock the session `pid` holds.
int blockedBy(int pid)
{
    return companyValue(QStringLiteral("select count(*) from pg_stat_activity where %1 = any(pg_blocking_pids(pid))")
                            .arg(pid))
        .toInt();
}

bool isBlocked(int pid)
{
    return companyValue(QStringLiteral("select cardinality(pg_blocking_pids(%1)) > 0").arg(pid)) == QLatin1String("t");
}

// A user's session: a transaction of its own, lock waits bounded by a minute.
std::unique_ptr<data::Connection> userSession()
{
    auto user = dmCon->conQiv->twin();
    user->exec("select set_config('lock_timeout', '60s', false), "
               "set_config('default_transaction_isolation', 'read committed', false)");
    return user;
}

// A default of the company database for the sessions that start while it lives (the imports'),
// taken back after.
class DatabaseDefault
{
public:
    DatabaseDefault(const QString &name, const QString &value) : m_name(name)
    {
        if (!name.isEmpty())
            alter(QStringLiteral("set %1 = '%2'").arg(name, value));
    }
    ~DatabaseDefault()
    {
        if (!m_name.isEmpty())
            alter(QStringLiteral("reset %1").arg(m_name));
    }

private:
    static void alter(const QString &what)
    {
        companySql(QStringLiteral("do $$ begin execute format('alter database %I %1', current_database()); end $$")
                       .arg(QString(what).replace(u'\'', QStringLiteral("''"))));
    }
    QString m_name;
};

const QString kRaceAwbs = QStringLiteral("awb like 'RACE-%'");

} // namespace

// Two accountants import invoices of the same 1,000 AWBs at once, one file in the order of the
// other reversed, while a user edits one of the AWBs. Both imports start while a third session
// holds the AWB in the middle, so that they overlap: taken in file order, each would hold half
// of what the other needs. Neither refuses a row, and the user's edit waits only for statements
// of the imports (its lock waits are bounded by 30 s, far above one statement's time).
TEST(CostImportRaces, TwoImportsOfTheSameAwbsInOppositeOrdersRefuseNothing)
{
    constexpr int kAwbs = 1000;
    companySql(QStringLiteral("insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb) "
                              "select 'RACE-' || lpad(i::text, 4, '0'), 'Fan Courier', '2025-03-01', 'AVZ_C', 'CST1', "
                              "'2025-03-01' from generate_series(1, %1) i on conflict do nothing")
                   .arg(kAwbs));
    const auto cleanUp = qScopeGuard([] { companySql(QStringLiteral("delete from awb where ") + kRaceAwbs); });
    QList<std::pair<QString, QString>> forward, backward;
    for (int i = 1; i <= kAwbs; ++i) {
        const QString awb = QStringLiteral("RACE-%1").arg(i, 4, 10, QChar(u'0'));
        forward.append({awb, QStringLiteral("1")});
        backward.prepend({awb, QStringLiteral("2")});
    }
    const QString forwardFile = invoice(forward), backwardFile = invoice(backward);
    const QString middle = QStringLiteral("RACE-%1").arg(kAwbs / 2, 4, 10, QChar(u'0'));

    // the imports end before the sessions they wait for are gone, whatever fails
    std::unique_ptr<ImportElsewhere> first, second;
    auto holder = userSession();
    holder->begin();
    holder->exec(QStringLiteral("select 1 from awb where awb = '%1' for update").arg(middle).toUtf8());
    const int holderPid = holder->backendPid();
    first = std::make_unique<ImportElsewhere>(forwardFile);
    second = std::make_unique<ImportElsewhere>(backwardFile);
    // both imports stopped behind the holder: one waits for it, the other for it or for the first
    const QString chain = QStringLiteral(
        "with h as (select pid from pg_stat_activity where %1 = any(pg_blocking_pids(pid))) "
        "select (select count(*) from h) + (select count(*) from pg_stat_activity a where a.pid not in (select pid from h) "
        "and exists (select 1 from h where h.pid = any(pg_blocking_pids(a.pid))))").arg(holderPid);
    EXPECT_TRUE(waitFor([&] { return companyValue(chain).toInt() >= 2; }));

    auto user = userSession();
    user->exec("select set_config('lock_timeout', '30s', false)");
    const int userPid = user->backendPid();
    QString editError;
    std::thread edit([&] {
        editError = wqivtest::failureOf(
            [&] { user->exec(QStringLiteral("update awb set val_fara_tva = 99 where awb = '%1'").arg(middle).toUtf8()); });
    });
    EXPECT_TRUE(waitFor([&] { return isBlocked(userPid); }));
    holder->commit();
    edit.join();

    EXPECT_EQ(editError.toStdString(), "");
    EXPECT_EQ(first->failure().toStdString(), "");
    EXPECT_EQ(second->failure().toStdString(), "");
    EXPECT_EQ(described(first->refused()), "");
    EXPECT_EQ(described(second->refused()), "");
    // every AWB has the value of one import or the other (the middle one perhaps the user's)
    EXPECT_EQ(companyValue(QStringLiteral("select count(*) from awb where %1 and (val_fara_tva in (1, 2) or awb = '%2' "
                                          "and val_fara_tva = 99) and data_awb_fact = '2025-03-05'")
                               .arg(kRaceAwbs, middle))
                  .toInt(),
              kAwbs);
}

// A statement of the import that loses to a user's session refuses none of its rows for it: it
// runs again, and the rows are recorded over what the user wrote; a row wrong in itself is
// refused, once. The user holds IMP-AWB-1 (one
// document) or one document of IMP-AWB-2 (two) while the import waits for it, and then: keeps
// it past the import's lock time-out (the import's next try goes through once the user commits);
// takes the AWB's other document, which the import holds (a deadlock: the import, waiting first,
// is the one stopped); commits a change the import's serializable snapshot did not see.
TEST(CostImportRaces, AStatementThatLosesToAnotherSessionRunsAgainAndRefusesOnlyAWrongRow)
{
    // the second row is wrong in itself, and refused once whatever the tries
    const QString file = invoice({{QStringLiteral("IMP-AWB-1"), QStringLiteral("7")},
                                  {QStringLiteral("IMP-AWB-LIPSA"), QStringLiteral("9")},
                                  {QStringLiteral("IMP-AWB-2"), QStringLiteral("8")}});
    const QMap<int, QString> wrong{{2, QStringLiteral("AWB IMP-AWB-LIPSA (Fan Courier) nu exista in baza de date.")}};
    enum class Then { OutwaitTimeOut, Deadlock, CommitUnderSnapshot };
    const struct
    {
        const char *what;
        QString setting, value; // the imports' sessions' default
        QString held;           // what the user changes first
        Then then;
    } cases[] = {
        {"lock time-out", "lock_timeout", "1s", "awb = 'IMP-AWB-1'", Then::OutwaitTimeOut},
        {"deadlock", "", "", "awb = 'IMP-AWB-2' and nr_doc = '%2'", Then::Deadlock},
        {"serialization failure", "default_transaction_isolation", "serializable", "awb = 'IMP-AWB-1'",
         Then::CommitUnderSnapshot},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        companySql(QStringLiteral("update awb set data_awb_fact = null, val_fara_tva = null"));
        std::unique_ptr<ImportElsewhere> import; // ends before the session it waits for is gone
        auto user = userSession();
        // the order in which an update of IMP-AWB-2 takes its documents' rows, as they lie now
        user->begin();
        const data::PgResult order = user->exec(
            "with u as (update awb set val_fara_tva = val_fara_tva where awb = 'IMP-AWB-2' and firma_curier = 'Fan Courier' "
            "returning nr_doc) select string_agg(nr_doc, ',') from u");
        const QStringList docs = QString::fromUtf8(PQgetvalue(order.get(), 0, 0)).split(u',');
        user->rollback();
        ASSERT_EQ(docs.size(), 2);
        user->begin();
        user->exec(QStringLiteral("update awb set val_fara_tva = 5 where %1")
                       .arg(QString(c.held).replace(QStringLiteral("%2"), docs[1]))
                       .toUtf8());
        const int userPid = user->backendPid();
        {
            const DatabaseDefault setting(c.setting, c.value);
            import = std::make_unique<ImportElsewhere>(file);
            ASSERT_TRUE(waitFor([&] { return blockedBy(userPid) > 0; }));
        }
        switch (c.then) {
        case Then::OutwaitTimeOut: {
            // the first try gives up waiting; the user commits once the next one waits
            const QString waiting = QStringLiteral("select string_agg(query_start::text, ',') from pg_stat_activity "
                                                   "where %1 = any(pg_blocking_pids(pid))").arg(userPid);
            const QString firstTry = companyValue(waiting);
            EXPECT_TRUE(waitFor([&] { const QString now = companyValue(waiting); return !now.isEmpty() && now != firstTry; },
                                [&] { return import->done(); }))
                << "the import did not try again";
            user->commit();
            break;
        }
        case Then::Deadlock: {
            QString error;
            std::atomic<bool> updated = false;
            std::thread other([&] {
                error = wqivtest::failureOf([&] {
                    user->exec(QStringLiteral("update awb set val_fara_tva = 6 where awb = 'IMP-AWB-2' and nr_doc = '%1'")
                                   .arg(docs[0]).toUtf8());
                });
                updated = true;
            });
            // the user waits for the import, which waits for the user; the import, waiting first,
            // sees the deadlock first and lets go
            EXPECT_TRUE(waitFor([&] { return isBlocked(userPid); }, [&] { return bool(updated); }))
                << "the import did not hold the other document";
            other.join();
            EXPECT_EQ(error.toStdString(), "");
            user->commit();
            break;
        }
        case Then::CommitUnderSnapshot:
            user->commit();
            break;
        }
        EXPECT_EQ(import->failure().toStdString(), "");
        EXPECT_EQ(described(import->refused()), described(wrong));
        EXPECT_EQ(companyValue("select string_agg(awb || ' ' || nr_doc || ' ' || val_fara_tva, '; ' order by awb, nr_doc) "
                               "from awb where awb like 'IMP-AWB-%'")
                      .toStdString(),
                  "IMP-AWB-1 CST1 7; IMP-AWB-2 CST2 8; IMP-AWB-2 CST3 8");
    }
    companySql(QStringLiteral("update awb set data_awb_fact = null, val_fara_tva = null"));
}
