#pragma once

// The shell's forms and data modules against the test databases: a company "ACME" in the
// directory, users and applications in its database, the sound host refusing connections.

#include "TestDatabases.h"
#include "TestPaths.h"
#include "LocalServers.h"

#include "AppConfig.h"
#include "u_dmCon.h"
#include "u_dmQiv_cl.h"
#include "u_mLogin.h"
#include "u_wLogCron.h"
#include "u_wMenuQIV.h"

#include "ui/Messages.h"
#include "ui/TestSeam.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace apptest {

inline QApplication &application()
{
    static int argc = 1;
    static char name[] = "wQiv";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        auto *a = new QApplication(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("wQiv"));
        return a;
    }();
    return *app;
}

inline wqivtest::TestDatabases &databases()
{
    auto &dbs = wqivtest::TestDatabases::instance();
    static bool seeded = false;
    if (!seeded) {
        seeded = true;
        const QString company = dbs.companyDb();
        dbs.exec(dbs.mobDb(), QStringLiteral("insert into m_firma (nume_firma, ip, port, db_name, activ) values "
                                             "('ACME', '%1', %2, '%3', true), ('Inchisa', '%1', %2, '%3', false)")
                                  .arg(dbs.host())
                                  .arg(dbs.port())
                                  .arg(company));
        dbs.exec(company, QStringLiteral(R"(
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
        wqivtest::isolateStandardPaths();
        auto &dbs = databases();
        qputenv("WQIV_CONFIG", (wqivtest::freshTempDir() + "/none.conf").toUtf8());
        qputenv("WQIV_DIR_HOST", dbs.host().toUtf8());
        qputenv("WQIV_DIR_PORT", QByteArray::number(dbs.port()));
        qputenv("WQIV_DB_PASSWORD", dbs.password().toUtf8());
        qputenv("WQIV_WEB_HOST", "127.0.0.1:" + QByteArray::number(refusingPort()));
        QCoreApplication::setApplicationName(QStringLiteral("wQiv"));
        QDir(AppConfig::dataDir()).removeRecursively();

        dmCon = new TdmCon;
        dmCon->conQivMob->setDatabase(dbs.mobDb());
        dmCon->conQivGen->setDatabase(dbs.genDb());
        wMenuQIV = new TwMenuQIV;
        dmQiv_cl = new TdmQiv_cl;
        mLogin = new TmLogin;
        wLogCron = new TwLogCron;
    }

    void TearDown() override
    {
        delete wLogCron;
        delete mLogin;
        delete dmQiv_cl;
        delete wMenuQIV;
        delete dmCon;
        wLogCron = nullptr;
        mLogin = nullptr;
        dmQiv_cl = nullptr;
        wMenuQIV = nullptr;
        dmCon = nullptr;
        QCoreApplication::setApplicationName(QStringLiteral("wQiv"));
    }

    // Types into the login form as a user would and presses Login; returns the message of a
    // failed attempt (empty on success).
    static QString pressLogin(const QString &company, const QString &user, const QString &password)
    {
        mLogin->Edit1->setText(company);
        mLogin->Edit2->setText(user);
        mLogin->Edit3->setText(password);
        try {
            mLogin->Button1Click();
        } catch (const std::exception &e) {
            return ui::errorText(e);
        }
        return {};
    }

    static QString value(const QString &sql)
    {
        auto &dbs = databases();
        return dbs.queryValue(dbs.companyDb(), sql);
    }

    static void companySql(const QString &sql)
    {
        auto &dbs = databases();
        dbs.exec(dbs.companyDb(), sql);
    }
};

} // namespace apptest
