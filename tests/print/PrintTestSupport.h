#pragma once

// Printing and e-mail against the test databases, the fake report server and a real SMTP server.

#include "FakeReportServer.h"
#include "LocalServers.h"
#include "TestDatabases.h"
#include "TestPaths.h"

#include "AppConfig.h"
#include "u_dmCon.h"
#include "u_dmQiv_cl.h"
#include "u_fmxProcURL.h"
#include "u_fmxProcedures.h"

#include "ui/Messages.h"
#include "ui/TestSeam.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <ctime>

// Readable values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join("|").toStdString() << ']'; }
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << '"' << b.toStdString() << '"'; }

namespace printtest {

inline QApplication &application()
{
    static int argc = 1;
    static char name[] = "wQiv";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        // A zone east of UTC with summer time: a document date sent as local midnight or local
        // noon would show up as another day or hour.
        qputenv("TZ", "Europe/Bucharest");
        tzset();
        auto *a = new QApplication(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("wQiv"));
        return a;
    }();
    return *app;
}

inline wqivtest::TestDatabases &databases() { return wqivtest::TestDatabases::instance(); }

inline QString companySqlValue(const QString &sql)
{
    auto &dbs = databases();
    return dbs.queryValue(dbs.companyDb(), sql);
}

inline void companySql(const QString &sql)
{
    auto &dbs = databases();
    dbs.exec(dbs.companyDb(), sql);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The message a failing call shows the user; empty when it did not fail.
template<typename F>
QString failureOf(F &&call)
{
    try {
        call();
    } catch (const std::exception &e) {
        return ui::errorText(e);
    }
    return {};
}

// dmCon / dmQiv_cl / the two service forms on the test company, a session user, and the
// report server of the session pointed at a fake.
class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application();
        wqivtest::isolateStandardPaths();
        auto &dbs = databases();
        QDir(AppConfig::dataDir()).removeRecursively();

        dmCon = new TdmCon;
        dmCon->conQiv->setServer(dbs.host());
        dmCon->conQiv->setPort(dbs.port());
        dmCon->conQiv->setDatabase(dbs.companyDb());
        dmCon->conQiv->setUsername(dbs.user());
        dmCon->conQiv->setPassword(dbs.password());
        dmCon->conQiv->setSslMode(QStringLiteral("require"));
        dmQiv_cl = new TdmQiv_cl;
        fmxProcedures = new TfmxProcedures;
        fmxProcURL = new TfmxProcURL;

        dmCon->glUser = QStringLiteral("ion");
        dmCon->glUserPass = QStringLiteral("pw-ion");
        dmCon->glJasProtocol = QStringLiteral("http");
        dmCon->glJasIP = jas.hostAndPort();
    }

    void TearDown() override
    {
        delete fmxProcURL;
        delete fmxProcedures;
        delete dmQiv_cl;
        delete dmCon;
        fmxProcURL = nullptr;
        fmxProcedures = nullptr;
        dmQiv_cl = nullptr;
        dmCon = nullptr;
    }

    static QString dataFile(const QString &name) { return QDir(AppConfig::dataDir()).filePath(name); }
    static QStringList dataFiles() { return QDir(AppConfig::dataDir()).entryList(QDir::Files, QDir::Name); }

    wqivtest::FakeReportServer jas;
    ui::ScriptedDialogs seam;
};

} // namespace printtest
