#pragma once

// The shell's forms and data modules against the test databases: a company "ACME" in the
// directory, users and applications in its database, the sound host refusing connections.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "program/u_wMenuQIV.h"
#include "screens/app/u_mLogin.h"
#include "screens/app/u_wLogCron.h"
#include "settings/AppConfig.h"

#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "LocalServers.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace apptest {

inline QApplication &application() { return wqivtest::application(); }

inline wqivtest::TestDatabases &databases()
{
    auto &dbs = wqivtest::TestDatabases::instance();
    static int seeded = -1;
    if (wqivtest::firstUseOfDatabases(seeded)) {
        wqivtest::registerCompany(QStringLiteral("ACME"));
        wqivtest::registerCompany(QStringLiteral("Inchisa"), false);
        wqivtest::companySql(QStringLiteral(R"(
            insert into emitent (emitent, operator_parola, eu_punct_lucru, da_nu_modif_data_listare, da_nu_fact_pe_calc)
            values ('ion', 'pw1', 'PL1', true, true), ('ana', 'pw2', 'PL2', false, false);
            insert into emitent (emitent, operator_parola, discontinued) values ('vechi', 'pw3', true);
            insert into aplicatie_mob (aplicatie_mob, activ) values ('WQIV', true), ('mWmsQIV', true), ('wSmsDorvan', false);
            insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ('mwmsqiv', 'ana', 'sef');
            insert into eu (eu, jas_ip) values ('ACME SRL', '10.1.2.3:8080');
        )"));
    }
    return dbs;
}

// A port on 127.0.0.1 where nothing listens.
inline int refusingPort()
{
    static const int port = wqivtest::freeLoopbackPort();
    return port;
}

// Fresh single instances for one test, pointed at the test databases.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application();
        databases();
        wqivtest::useFixtureDirectory("127.0.0.1:" + QByteArray::number(refusingPort()));
        QCoreApplication::setApplicationName(QStringLiteral("wQiv"));
        wqivtest::isolateStandardPaths();
        QDir(AppConfig::dataDir()).removeRecursively();

        wqivtest::pointAtFixtureDirectory(instances.make(dmCon));
        instances.make(wMenuQIV);
        instances.make(dmQiv_cl);
        instances.make(mLogin);
        instances.make(wLogCron);
    }

    void TearDown() override
    {
        instances.destroyAll();
        QCoreApplication::setApplicationName(QStringLiteral("wQiv"));
    }

    // Types into the login form as a user would and presses Login; returns the message of a
    // failed attempt (empty on success).
    static QString pressLogin(const QString &company, const QString &user, const QString &password)
    {
        return wqivtest::logIn(company, user, password);
    }

    static QString value(const QString &sql) { return wqivtest::companyValue(sql); }
    static void companySql(const QString &sql) { wqivtest::companySql(sql); }

    wqivtest::Instances instances;
};

} // namespace apptest
