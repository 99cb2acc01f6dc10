// The server functions as the files under db/ define them: each in one place, and the text a
// reader finds there is the one the database runs.

#include "CompanyDbTestSupport.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <vector>

using namespace companydb;

namespace {

struct Definition
{
    QString file; // as "500_awb.sql"
    QString body; // between the dollar quotes
};

// Every CREATE FUNCTION of the *.sql files of `folder`, by function name, in the order the
// files load (by version: 000_, 010_, 100_, ...) and, within a file, in the order written.
std::map<QString, std::vector<Definition>> definitionsIn(const QString &folder)
{
    QStringList files = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files);
    QCollator byVersion;
    byVersion.setNumericMode(true);
    std::sort(files.begin(), files.end(), byVersion);
    static const QRegularExpression create(
        QStringLiteral(R"(CREATE\s+(?:OR\s+REPLACE\s+)?FUNCTION\s+([A-Za-z_][A-Za-z0-9_.]*)\s*\(.*?\$(\w*)\$(.*?)\$\2\$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    std::map<QString, std::vector<Definition>> out;
    for (const QString &name : std::as_const(files)) {
        QFile f(folder + u'/' + name);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << f.fileName().toStdString();
            continue;
        }
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = create.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            out[m.captured(1).toLower()].push_back({name, m.captured(3)});
        }
    }
    return out;
}

} // namespace

// A function written twice leaves a reader of the first text misled about what runs. Each of
// the databases' folders defines each function once, and the company database runs that text.
TEST(Definitions, EachServerFunctionIsDefinedOnceAndThatTextIsTheOneInForce)
{
    const struct
    {
        const char *folder;
        QString db;
    } databases[] = {
        {"company", dbs().companyDb()},
        {"qiv_gen", dbs().genDb()},
        {"qiv_mob", dbs().mobDb()},
    };
    for (const auto &d : databases) {
        SCOPED_TRACE(d.folder);
        const auto definitions = definitionsIn(QStringLiteral(WQIV_SOURCE_DIR "/db/") + QLatin1String(d.folder));
        if (QLatin1String(d.folder) == QLatin1String("company")) {
            EXPECT_GT(definitions.size(), size_t(50)) << "the files were not read";
        }
        for (const auto &[name, found] : definitions) {
            QStringList where;
            for (const Definition &def : found)
                where << def.file;
            EXPECT_EQ(found.size(), size_t(1)) << name.toStdString() << " is defined in " << where.join(u", ").toStdString();
            // the last text loaded is the one in force
            const QString inForce = dbs().queryValue(
                d.db, QStringLiteral("select count(*) from pg_proc where proname = '%1' and prosrc = %2")
                          .arg(name, QStringLiteral("$wqiv$%1$wqiv$").arg(found.back().body)));
            EXPECT_EQ(inForce, "1") << name.toStdString() << ": the database does not run the text of "
                                    << found.back().file.toStdString();
        }
    }
}
