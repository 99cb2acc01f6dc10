#pragma once

// Printing and e-mail against the test databases, the fake report server and a real SMTP server.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "services/downloads/u_fmxProcURL.h"
#include "services/reports/u_fmxProcedures.h"
#include "settings/AppConfig.h"

#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "FakeReportServer.h"
#include "LocalServers.h"
#include "QtPrinters.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <ctime>

namespace printtest {

inline QApplication &application()
{
    // A zone east of UTC with summer time: a document date sent as local midnight or local
    // noon would show up as another day or hour. Set before the application exists.
    static const bool zoneSet = [] {
        qputenv("TZ", "Europe/Bucharest");
        tzset();
        return true;
    }();
    (void)zoneSet;
    return wqivtest::application();
}

inline wqivtest::TestDatabases &databases() { return wqivtest::TestDatabases::instance(); }

inline QString companySqlValue(const QString &sql) { return wqivtest::companyValue(sql); }
using wqivtest::companySql;
using wqivtest::failureOf;
using wqivtest::readFile;

// dmCon / dmQiv_cl / the two service forms on the test company, a session user, and the
// report server of the session pointed at a fake.
class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application();
        wqivtest::isolateStandardPaths();
        QDir(AppConfig::dataDir()).removeRecursively();

        wqivtest::makeCompanyDmCon(instances, QStringLiteral("ion"));
        instances.make(dmQiv_cl);
        instances.make(fmxProcedures);
        instances.make(fmxProcURL);

        dmCon->glUserPass = QStringLiteral("pw-ion");
        dmCon->glJasProtocol = QStringLiteral("http");
        dmCon->glJasIP = jas.hostAndPort();
    }

    void TearDown() override { instances.destroyAll(); }

    static QString dataFile(const QString &name) { return QDir(AppConfig::dataDir()).filePath(name); }
    static QStringList dataFiles() { return QDir(AppConfig::dataDir()).entryList(QDir::Files, QDir::Name); }

    wqivtest::FakeReportServer jas;
    ui::ScriptedDialogs seam;
    wqivtest::Instances instances;
};

} // namespace printtest
