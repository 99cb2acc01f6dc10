// The report server's address as the log-in leaves it: a port with "8080" is plain http.

#include "PrintTestSupport.h"

#include "u_mLogin.h"

#include <QLineEdit>

using namespace printtest;

namespace {

class LoginEndpointTest : public ServiceTest
{
};

TEST_F(LoginEndpointTest, AfterLoginAReportServerOnAPortWith8080IsReachedOverHttp)
{
    wqivtest::FakeReportServer jas8080({18080, 28080, 38080, 48080, 58080, 8080});
    if (!QString::number(jas8080.port()).contains("8080"))
        GTEST_SKIP() << "no free port containing 8080";

    auto &dbs = databases();
    qputenv("WQIV_CONFIG", (wqivtest::freshTempDir() + "/none.conf").toUtf8());
    qputenv("WQIV_DIR_HOST", dbs.host().toUtf8());
    qputenv("WQIV_DIR_PORT", QByteArray::number(dbs.port()));
    qputenv("WQIV_DB_PASSWORD", dbs.password().toUtf8());
    qputenv("WQIV_WEB_HOST", "127.0.0.1:" + QByteArray::number(wqivtest::freeLoopbackPort()));
    dbs.exec(dbs.mobDb(), QStringLiteral("insert into m_firma (nume_firma, ip, port, db_name, activ) values "
                                         "('PRINT', '%1', %2, '%3', true) on conflict do nothing")
                              .arg(dbs.host())
                              .arg(dbs.port())
                              .arg(dbs.companyDb()));
    companySql(QStringLiteral("delete from eu; insert into eu (eu, jas_ip) values ('ACME SRL', '%1');"
                              "insert into aplicatie_mob (aplicatie_mob, activ) values ('wqiv', true) on conflict do nothing;"
                              "insert into emitent (emitent, operator_parola) values ('ion', 'pw-ion')"
                              " on conflict (emitent) do update set operator_parola = 'pw-ion', discontinued = false")
                   .arg(jas8080.hostAndPort()));
    for (data::Connection *c : {dmCon->conQivMob, dmCon->conQivGen}) {
        c->setServer(dbs.host());
        c->setPort(dbs.port());
        c->setUsername(dbs.user());
        c->setPassword(dbs.password());
    }
    dmCon->conQivMob->setDatabase(dbs.mobDb());
    dmCon->conQivGen->setDatabase(dbs.genDb());
    dmCon->glJasProtocol.clear();
    dmCon->glJasIP.clear();

    mLogin = new TmLogin;
    mLogin->Edit1->setText("PRINT");
    mLogin->Edit2->setText("ion");
    mLogin->Edit3->setText("pw-ion");
    const QString loginError = failureOf([] { mLogin->Button1Click(); });
    delete mLogin;
    mLogin = nullptr;
    ASSERT_EQ(loginError, QString());

    const QString path = fmxProcedures->printDocNume(QDate(2025, 4, 15), "NIR", "1", false, "rptNir", "login", "open", 0);
    ASSERT_EQ(jas8080.requests().size(), 1);
    EXPECT_EQ(jas8080.requests().first().problem, QString());
    EXPECT_EQ(jas8080.requests().first().access.value("user"), "ion");
    EXPECT_EQ(jas8080.requests().first().access.value("password"), "pw-ion");
    EXPECT_EQ(readFile(path), wqivtest::FakeReportServer::pdfFor("rptNir", "NIR", "1"));
}

} // namespace
