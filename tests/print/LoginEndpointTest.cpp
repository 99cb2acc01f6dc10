// The report server's address as the log-in leaves it: a port with "8080" is plain http.

#include "screens/app/u_mLogin.h"

#include "PrintTestSupport.h"

#include <QLineEdit>

using namespace printtest;

namespace {

// Uses ServiceTest's setup and teardown unchanged.
class LoginEndpointTest : public ServiceTest
{
};

TEST_F(LoginEndpointTest, AfterLoginAReportServerOnAPortWith8080IsReachedOverHttp)
{
    // The test needs a report server whose port contains 8080, so it is skipped when the server
    // ends up on any other port.
    wqivtest::FakeReportServer jas8080({18080, 28080, 38080, 48080, 58080, 8080});
    if (!QString::number(jas8080.port()).contains("8080"))
        GTEST_SKIP() << "no free port containing 8080";

    auto &dbs = databases();
    // The company directory is set to a free loopback port before the company is registered, and
    // eu's jas_ip gives the fake server's host and port.
    wqivtest::useFixtureDirectory("127.0.0.1:" + QByteArray::number(wqivtest::freeLoopbackPort()));
    wqivtest::registerCompany("PRINT");
    companySql(QStringLiteral("delete from eu; insert into eu (eu, jas_ip) values ('ACME SRL', '%1');"
                              "insert into aplicatie_mob (aplicatie_mob, activ) values ('wqiv', true) on conflict do nothing;"
                              "insert into emitent (emitent, operator_parola) values ('ion', 'pw-ion')"
                              " on conflict (emitent) do update set operator_parola = 'pw-ion', discontinued = false")
                   .arg(jas8080.hostAndPort()));
    // dmCon was made before the directory's address was set
    for (data::Connection *c : {dmCon->conQivMob, dmCon->conQivGen}) {
        c->setServer(dbs.host());
        c->setPort(dbs.port());
        c->setUsername(dbs.user());
        c->setPassword(dbs.password());
    }
    wqivtest::pointAtFixtureDirectory(dmCon);
    // Both are cleared, so the protocol and the address can only come from the log-in.
    dmCon->glJasProtocol.clear();
    dmCon->glJasIP.clear();

    mLogin = new TmLogin;
    const QString loginError = wqivtest::logIn("PRINT", "ion", "pw-ion");
    // The log-in form is destroyed before the result is checked, so a failed assert leaves no form
    // behind.
    wqivtest::destroy(mLogin);
    ASSERT_EQ(loginError, QString());

    const QString path = fmxProcedures->printDocNume(QDate(2025, 4, 15), "NIR", "1", false, "rptNir", "login", "open", 0);
    // A single request with no problem recorded, carrying the logged-in operator's user and
    // password, shows the server was reached at the address the log-in set.
    ASSERT_EQ(jas8080.requests().size(), 1);
    EXPECT_EQ(jas8080.requests().first().problem, QString());
    EXPECT_EQ(jas8080.requests().first().access.value("user"), "ion");
    EXPECT_EQ(jas8080.requests().first().access.value("password"), "pw-ion");
    EXPECT_EQ(readFile(path), wqivtest::FakeReportServer::pdfFor("rptNir", "NIR", "1"));
}

} // namespace
