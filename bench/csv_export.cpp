/*
 * Times a CSV export of the seeded rows against psql's \copy of the same query, each side run
 * env.rounds(7) times and compared by median. On our side, each round opens a fresh
 * data::Connection, opens a Query and calls exportDatasetCsv. On the reference side, each round
 * starts a new psql process. prepareRows seeds the table first, and lineCount checks both output
 * files only after all timing is done.
 */
#include "forms/u_wExportDataSet.h"

#include "platform/data/Query.h"

#include "BenchSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Both sides run this one statement, so they export the same rows in the same id order.
const char *kExportSql = "select * from bench_export_rows order by id";

// Inserts ids 1..rows: every tenth name gains a comma and double quotes, and every third obs is
// null (i=30 gets both). On conflict do nothing, so rerunning with the same count adds nothing.
void prepareRows(const bench::Env &env, int rows)
{
    bench::RawConnection c(env);
    // Texts that need quoting (commas, quotes, diacritics), numbers, dates, Booleans, nulls.
    bench::rawExec(c,
        "set client_min_messages = warning;"
        "create table if not exists bench_export_rows (id int primary key, nume varchar(100), "
        "cant numeric(15,3), pret double precision, data_doc date, data_log timestamp, activ boolean, obs text);"
        "insert into bench_export_rows select i, 'Articol ' || i || case when i % 10 = 0 then ', \"special\"' else '' end, "
        "i % 1000 / 7.0, i * 1.5, date '2024-01-01' + (i % 365), timestamp '2024-01-01 08:30' + i * interval '1 minute', "
        "i % 2 = 0, case when i % 3 = 0 then null else 'Observatie ăîșțâ ' || i end "
        "from generate_series(1, " + QByteArray::number(rows) + ") i on conflict do nothing");
}

// Counts '\n' bytes by reading 1 MiB (1 << 20) at a time, so memory stays bounded however large
// the file is.
qint64 lineCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    qint64 lines = 0;
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 20);
        lines += chunk.count('\n');
    }
    return lines;
}

QString psqlProgram()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("psql"));
    // Uses the psql found on PATH, and the fixed path only when the search returns empty.
    return onPath.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin/psql") : onPath;
}

} // namespace

// Exporting 100,000 rows to CSV, end to end from a new connection (connect, run the query,
// write the file), against psql's \copy of the same query to a CSV file with a header.
WQIV_FIGURE("csv-export")
{
    const int rows = env.rows(100000);
    prepareRows(env, rows);
    QTemporaryDir dir;
    const QString ourFile = dir.filePath(QStringLiteral("ours.csv"));
    const QString refFile = dir.filePath(QStringLiteral("psql.csv"));

    // The Connection is built inside the round, so connecting counts in our time just as it does
    // in each psql run.
    const double ours = bench::medianMs(env.rounds(7), [&] {
        data::Connection conn;
        bench::pointAt(conn, env);
        data::Query q(&conn);
        q.setSQL(QString::fromLatin1(kExportSql));
        q.open();
        exportDatasetCsv(q, ourFile);
    });

    const QString program = psqlProgram();
    // -X skips the user's psqlrc file, and ON_ERROR_STOP=1 turns a failing \copy into a nonzero
    // exit code, which is tested after the run.
    const QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                           QStringLiteral("-d"),
                           QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 sslmode=require")
                               .arg(env.host).arg(env.port).arg(env.database, env.user),
                           QStringLiteral("-c"),
                           QStringLiteral("\\copy (%1) to '%2' csv header").arg(QString::fromLatin1(kExportSql), refFile)};
    // The password goes through PGPASSWORD in the child's environment, not through the -d
    // connection string.
    auto procEnv = QProcessEnvironment::systemEnvironment();
    procEnv.insert(QStringLiteral("PGPASSWORD"), env.password);
    const double ref = bench::medianMs(env.rounds(7), [&] {
        QProcess p;
        p.setProcessEnvironment(procEnv);
        p.start(program, args);
        // Waits at most 120000 ms for psql; a timeout, a crash or a nonzero exit ends the figure
        // with psql's stderr.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("psql failed: " + p.readAllStandardError().toStdString());
    });

    // Both files hold the header and every row (no value of this table has a line break).
    if (lineCount(ourFile) != rows + 1 || lineCount(refFile) != rows + 1)
        throw std::runtime_error("csv-export: unexpected line count");
    // Reported only when both files pass the line check; a thrown error skips the report.
    bench::report("csv-export", ours, ref);
}
