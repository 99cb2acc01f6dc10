/*
 * Drives the WMS form against FakeWms through the fixture and checks both sides of each exchange.
 * One side is what the form sent: resources, bodies, headers and tokens. The other is how each
 * outcome reaches the caller: an out-parameter message, a failure text read by failureOf, or boxes
 * recorded by ScriptedDialogs. Tests rewrite the configuration row to cover missing configuration,
 * wrong passwords, dead ports and misbehaving servers. They use fail() to make one resource answer
 * with a chosen fault. Each operation here starts with a Login, so resources() shows a Login ahead
 * of its posts.
 */
#include "platform/net/NetError.h"

#include "LocalServers.h"
#include "MisbehavingServer.h"
#include "WmsTestSupport.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <functional>

using namespace wmstest;

namespace {

const QString kPrefix = QString::fromLatin1(FakeWms::kPath);

QJsonObject parse(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

} // namespace

// --- login and configuration

TEST_F(WmsTest, EveryOperationRefusesWithoutExactlyOneConfigurationRow)
{
    // Each operation carries a name so that a failed expectation says which one broke.
    struct Op { const char *name; std::function<void()> call; };
    QString m1, m2;
    const std::vector<Op> ops = {
        {"PostPartener", [&] { form()->PostPartener("WMS Client SRL", false, m1); }},
        {"PostPartenerPL", [&] { form()->PostPartenerPL("WMS Client SRL", "Depozit Nord", m1); }},
        {"PostArticol", [&] { form()->PostArticol("WMS Surub M6", m1); }},
        {"PostUmCoresp", [&] { form()->PostUmCoresp("WMS Surub M6", m1); }},
        {"PostLivrareRetur", [&] { form()->PostLivrareRetur(QDate(2025, 4, 15), "AVZ_C", "W100", m1, m2); }},
        {"PostDocument", [&] { form()->PostDocument("id", "PostLivrare", "QUJD", "pdf", "AVIZ", "1"); }},
        {"PostDocumentURL", [&] { form()->PostDocumentURL("id", "PostLivrare", "http://x/a.pdf", "pdf", "AVIZ", "1"); }},
        {"getStock", [&] { form()->getStock(); }},
    };
    ui::ScriptedDialogs dialogs;
    // Zero rows and two rows are refused alike: the form needs exactly one configuration row.
    for (int rows : {0, 2}) {
        companySql("delete from config_crosspoint");
        for (int i = 0; i < rows; ++i)
            companySql(QStringLiteral("insert into config_crosspoint (firma_wms, base_url) values ('Crosspoint', %1)")
                           .arg(lit(wms->baseUrl())));
        for (const auto &op : ops)
            EXPECT_EQ(failureOf(op.call), "config_crosspoint nu are articole") << op.name << " rows=" << rows;
        // The delivery pull reports a different text from the receipt pull for the same missing
        // row.
        EXPECT_EQ(failureOf([&] { form()->PreluareLivrari(); }), "tabela config_crosspoint nu este completata");
        EXPECT_EQ(failureOf([&] { form()->PreluareReceptii(); }), "config_crosspoint nu are articole");
        EXPECT_FALSE(form()->dsCofigCross->active());
    }
    // The refusals come before any login, so no request reaches the server and no box is shown.
    EXPECT_TRUE(wms->requests().isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(WmsTest, LoginSendsEscapedCredentialsAndTheTokenGoesBackUnencoded)
{
    QString mesaj;
    form()->PostPartener("WMS Client SRL", false, mesaj);
    EXPECT_EQ(mesaj, "Partener WMS Client SRL salvat");

    const auto reqs = wms->requests();
    ASSERT_EQ(wms->resources(), QStringList({"Login", "PostPartener"}));
    EXPECT_EQ(reqs[0].method, "POST");
    // The configured base URL ends in "/", yet the target has a single slash before Login.
    EXPECT_EQ(reqs[0].target, kPrefix.toUtf8() + "Login"); // the configured trailing slash is not doubled
    EXPECT_EQ(reqs[0].body, "{\"username\":\"depozit ERP\",\"password\":\"p\\\"a\\\\ss \\u0103\"}");
    EXPECT_TRUE(reqs[0].header("Content-Type").startsWith("application/json"));
    EXPECT_EQ(reqs[0].header("Accept"), "application/json, text/plain; q=0.9, text/html;q=0.8,");
    // header() gives "<absent>" for a header that was not sent.
    EXPECT_EQ(reqs[0].header("ApiToken"), "<absent>");
    // The token goes back byte for byte: its %2F is not decoded and its + is not encoded.
    EXPECT_EQ(reqs[1].header("ApiToken"), "tk+1/a=b%2F");
    EXPECT_EQ(reqs[1].header("Accept-Charset"), "utf-8, *;q=0.8");
}

TEST_F(WmsTest, LoginFailuresSurfaceWithTheLoginsOwnMessages)
{
    QString m;
    setConfig(wms->baseUrl(), "wrong");
    EXPECT_EQ(failureOf([&] { form()->PostArticol("WMS Cablu", m); }),
              "Err: fProcWmsCrosspoint.getToken , mesaj=Utilizator sau parola incorecta");
    setConfig(wms->baseUrl());

    wms->fail("Login", Fault::Status404);
    EXPECT_EQ(failureOf([&] { form()->PostPartener("WMS Client SRL", false, m); }),
              "Err: fProcWmsCrosspoint.getToken , StatusCode=404");

    // the transport's own errors pass through unchanged
    wms->fail("Login", Fault::Status503);
    try {
        form()->PostPartener("WMS Client SRL", false, m);
        ADD_FAILURE() << "no error";
    } catch (const net::HttpStatusError &e) {
        EXPECT_EQ(e.status(), 503);
        EXPECT_TRUE(e.message().contains("Service Unavailable")) << e.message().toStdString();
    }
    wms->fail("Login", Fault::HangUp);
    // An empty reply surfaces as the transport's NetError.
    EXPECT_THROW(form()->PostDocument("id", "PostLivrare", "QQ==", "pdf", "AVIZ", "1"), net::NetError);

    wms->fail("Login", Fault::NotJson);
    EXPECT_TRUE(failureOf([&] { form()->PostPartener("WMS Client SRL", false, m); })
                    .startsWith("Raspunsul WMS la Login nu este un obiect JSON: <html>"));
    wms->fail("Login", Fault::NoSuccesKey);
    EXPECT_TRUE(failureOf([&] { form()->PostPartener("WMS Client SRL", false, m); })
                    .startsWith("Raspunsul WMS la Login nu are campul \"succes\""));
    // None of the failed logins was followed by a PostPartener request.
    EXPECT_EQ(wms->resources().count("PostPartener"), 0);
}

TEST_F(WmsTest, NothingListensAtTheConfiguredAddress)
{
    int deadPort;
    {
        // The server is destroyed at the end of this block, so its port no longer has this
        // listener.
        FakeWms gone(kUser, kPass, kCod);
        deadPort = gone.port();
    }
    setConfig(QStringLiteral("http://127.0.0.1:%1/CrosspointInterfaceREST/Interface.svc").arg(deadPort));
    QString m;
    EXPECT_THROW(form()->PostPartener("WMS Client SRL", false, m), net::NetError);
}

// Under short time-outs from the settings, each way the warehouse system can fail gives a
// message naming it, and the operation hands back no reply.
TEST_F(WmsTest, ServersThatFailGiveAMessageNamingTheWarehouseSystem)
{
    wqivtest::MisbehavingServer silent(wqivtest::Misbehaviour::Silent);
    wqivtest::MisbehavingServer garbage(wqivtest::Misbehaviour::Garbage);
    wqivtest::HttpTestServer https(true); // a self-signed certificate
    const QString path = QStringLiteral("/CrosspointInterfaceREST/Interface.svc");
    struct Failure { const char *what; QString base; QString expected; };
    const Failure failures[] = {
        {"refused connection", QStringLiteral("http://127.0.0.1:%1").arg(wqivtest::freeLoopbackPort()),
         "Couldn't connect"},
        {"silent server", QStringLiteral("http://127.0.0.1:%1").arg(silent.port()), "no answer within 0.5 s"},
        {"garbage reply", QStringLiteral("http://127.0.0.1:%1").arg(garbage.port()), QString()},
        {"unknown certificate", https.baseUrl(), "certificate"},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.what);
        // only a silent server is met with short time-outs; the others must not wait for one
        const QByteArray bound = f.expected.startsWith("no answer") ? "0.5" : "20";
        qputenv("WQIV_TIMEOUT_CONNECT", bound);
        qputenv("WQIV_TIMEOUT_WAREHOUSE", bound);
        setConfig(f.base + path);
        // m starts non-empty so the final check proves that the failure clears it.
        QString m = "old";
        // the user reads the warehouse system's name and what to check; the exchange and the
        // transport's own words wait behind "Detalii"
        const auto [message, details] =
            wqivtest::shownFailureOf([&] { form()->PostPartener("WMS Client SRL", false, m); });
        EXPECT_TRUE(message.startsWith("WMS Crosspoint: ")) << message.toStdString();
        EXPECT_TRUE(message.contains("Verificati")) << message.toStdString();
        EXPECT_TRUE(details.startsWith("WMS Crosspoint: ")) << details.toStdString();
        // Each of these servers fails at the Login, and the details name that request by method
        // and full URL.
        EXPECT_TRUE(details.contains("POST " + f.base + path + "/Login")) << details.toStdString();
        EXPECT_TRUE(details.contains(f.expected)) << details.toStdString();
        // The password travels in the Login body but must appear in neither text.
        EXPECT_FALSE(message.contains(kPass) || details.contains(kPass)) << details.toStdString();
        EXPECT_EQ(m, QString());
    }
    // Unset so that later tests do not inherit these bounds.
    qunsetenv("WQIV_TIMEOUT_CONNECT");
    qunsetenv("WQIV_TIMEOUT_WAREHOUSE");
}

// --- partners and articles

TEST_F(WmsTest, PartnerAndDeliveryPointBodiesComeFromTheDatabaseUnchanged)
{
    QString m = "old";
    form()->PostPartener("WMS Client SRL", true, m);
    EXPECT_EQ(m, "Partener WMS Client SRL salvat");
    // The body sent is exactly the string the database function returns.
    EXPECT_EQ(QString::fromUtf8(wms->requests()[1].body),
              companyValue("select o_wms_crosspoint_post_partener('WMS Client SRL', true)"));
    QJsonObject p = wms->json(1);
    // Passing true marks the partner as a supplier and not as a client.
    EXPECT_EQ(p["EsteFurnizor"].toBool(), true);
    EXPECT_EQ(p["EsteClient"].toBool(), false);
    EXPECT_EQ(p["CodClient3PL"].toString(), kCod);
    EXPECT_EQ(p["CodFiscal"].toString(), "RO123");

    form()->PostPartenerPL("WMS Client SRL", "Depozit Nord", m);
    EXPECT_EQ(m, "Punct livrare Depozit Nord salvat");
    // The delivery point goes through the same PostPartener resource, after its own login.
    ASSERT_EQ(wms->resources(), QStringList({"Login", "PostPartener", "Login", "PostPartener"}));
    p = wms->json(3);
    EXPECT_EQ(p["CodPartener"].toString(), "WMS Client SRL");
    EXPECT_EQ(p["Localitate"].toString(), "Ploiesti");
    EXPECT_EQ(p["PersoanaContact"].toString(), "Maria");
    EXPECT_EQ(p["Telefon"].toString(), "0700"); // the partner's, the point has none
    EXPECT_EQ(wms->requests()[3].header("ApiToken"), "tk+2/a=b%2F"); // a fresh login each time
}

TEST_F(WmsTest, UnknownPartnerOrPointIsNotSent)
{
    QString m = "old";
    // An empty body is refused before sending, but only after the login, and m is cleared.
    EXPECT_EQ(failureOf([&] { form()->PostPartener("WMS Nimeni", false, m); }),
              "???PostPartener vJsonPartener gol la partenerul=WMS Nimeni");
    EXPECT_TRUE(m.isEmpty());
    EXPECT_EQ(failureOf([&] { form()->PostPartenerPL("WMS Client SRL", "Sud", m); }),
              "???PostPartenerPL_1 Message=WMS Client SRL, Sud");
    EXPECT_EQ(wms->resources(), QStringList({"Login", "Login"}));
}

TEST_F(WmsTest, ArticleIsSentWithItsAlternativeUnit)
{
    QString m;
    // The product and its alternative unit are posted in turn, each after its own login.
    form()->PostArticol("WMS Surub M6", m);
    EXPECT_EQ(m, "Produs WMS Surub M6 salvat");
    ASSERT_EQ(wms->resources(), QStringList({"Login", "PostProdus", "Login", "PostUnitateAlternativa"}));
    EXPECT_EQ(wms->json(1)["CodBare"].toString(), "5940000000000");
    const QJsonObject um = wms->json(3);
    EXPECT_EQ(um["UnitateAlternativa"].toString(), "cut");
    EXPECT_EQ(um["Coeficient"].toDouble(), 100);
    EXPECT_EQ(um["CodBare"].toString(), "5940000000017");

    // no alternative unit: nothing is sent after the second login, the message stays empty
    form()->PostUmCoresp("WMS Cablu", m);
    EXPECT_TRUE(m.isEmpty());
    form()->PostArticol("WMS Cablu", m);
    EXPECT_EQ(m, "Produs WMS Cablu salvat");
    // From index 4 on: the login of PostUmCoresp alone, then the login and PostProdus of
    // PostArticol, then a last login for the unit it does not send.
    EXPECT_EQ(wms->resources().mid(4), QStringList({"Login", "Login", "PostProdus", "Login"}));
}

TEST_F(WmsTest, ArticleFailures)
{
    QString m;
    EXPECT_EQ(failureOf([&] { form()->PostArticol("WMS Inexistent", m); }),
              "???vJsonAricol este gol la articol=WMS Inexistent");

    // a unit announced without a factor has no body to send
    EXPECT_EQ(failureOf([&] { form()->PostUmCoresp("WMS Bax fara coef", m); }),
              "???vJsonAricolUmCoresp este gol la articol=WMS Bax fara coef");

    // The unit refusal is wrapped in a prefix naming the unit step, while m keeps the product
    // reply.
    wms->fail("PostUnitateAlternativa", Fault::Refuse);
    EXPECT_EQ(failureOf([&] { form()->PostArticol("WMS Surub M6", m); }),
              "Eroare transmitere articol um coresp = Err: fmxProcWmsCrosspoint.PostUmCoresp , "
              "mesaj=Refuzat de WMS: PostUnitateAlternativa");
    EXPECT_EQ(m, "Produs WMS Surub M6 salvat"); // the product itself was accepted

    // A 503 on the unit step is wrapped, unlike a 503 on Login.
    wms->fail("PostUnitateAlternativa", Fault::Status503);
    EXPECT_EQ(failureOf([&] { form()->PostArticol("WMS Surub M6", m); }),
              "Eroare transmitere articol um coresp = ???PostArticolUmCoresp Message=WMS in mentenanta");
}

// --- the error columns of every operation that sends a server-made body

TEST_F(WmsTest, ReplyFaultsGiveEachOperationsMessages)
{
    // Each case gives the resource to fault, the call, and that operation's prefixes for a failed
    // send, a non-200 status and a refusal.
    struct Case { const char *resource; std::function<void(QString &)> call; QString sendFailed, status, mesaj; };
    const std::vector<Case> cases = {
        {"PostPartener", [&](QString &m) { form()->PostPartener("WMS Client SRL", false, m); },
         "???PostPartener Message=", "Err: fmxProcWmsCrosspoint.PostPartener , StatusCode=",
         "Err: fmxProcWmsCrosspoint.PostPartener , mesaj="},
        {"PostPartener", [&](QString &m) { form()->PostPartenerPL("WMS Client SRL", "Depozit Nord", m); },
         "???PostPartenerPL Message=", "Err: fmxProcWmsCrosspoint.PostPartenerPL , StatusCode=",
         "Err: fmxProcWmsCrosspoint.PostPartenerPL , mesaj="},
        {"PostProdus", [&](QString &m) { form()->PostArticol("WMS Cablu", m); },
         "???Post Articol Message=", "Err: fmxProcWmsCrosspoint.PostArticol , StatusCode=",
         "Err: fmxProcWmsCrosspoint.PostArticol , mesaj="},
        {"PostUnitateAlternativa", [&](QString &m) { form()->PostUmCoresp("WMS Surub M6", m); },
         "???PostArticolUmCoresp Message=", "Err: fmxProcWmsCrosspoint.PostUmCoresp , StatusCode=",
         "Err: fmxProcWmsCrosspoint.PostUmCoresp , mesaj="},
        {"PostLivrare", [&](QString &m) { QString r; form()->PostLivrareRetur(QDate(2025, 4, 15), "AVZ_C", "W100", m, r); },
         "???PostLivrare Message=", "Err: fmxProcWmsCrosspoint.PostLivrareRetur , StatusCode=",
         "Err: fmxProcWmsCrosspoint.PostLivrareRetur , mesaj="},
        {"PostReceptie", [&](QString &m) { QString l; form()->PostLivrareRetur(QDate(2025, 4, 15), "AVZ_C", "W100", l, m); },
         "???PostReceptie Message=", "Err: fmxProcWmsCrosspoint.PostLivrare , StatusCode=",
         "Err: fmxProcWmsCrosspoint.PostLivrare , mesaj="},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sendFailed.toStdString());
        QString m = "old";
        // Two cases share PostPartener, so the loop resets the fault to None at its end.
        wms->fail(c.resource, Fault::Refuse);
        EXPECT_EQ(failureOf([&] { c.call(m); }), c.mesaj + "Refuzat de WMS: " + c.resource);
        EXPECT_TRUE(m.isEmpty());
        wms->fail(c.resource, Fault::Status404);
        EXPECT_EQ(failureOf([&] { c.call(m); }), c.status + "404");
        wms->fail(c.resource, Fault::Status503);
        // The 503 body follows the send-failure prefix.
        EXPECT_EQ(failureOf([&] { c.call(m); }), c.sendFailed + "WMS in mentenanta");
        wms->fail(c.resource, Fault::HangUp);
        const QString hangUp = failureOf([&] { c.call(m); });
        EXPECT_TRUE(hangUp.startsWith(c.sendFailed)) << hangUp.toStdString();
        EXPECT_GT(hangUp.size(), c.sendFailed.size()); // says what happened
        // The hang-up message must not quote the earlier Login reply, which holds the token.
        EXPECT_FALSE(hangUp.contains("tk+")); // not the login reply with its token
        wms->fail(c.resource, Fault::NotJson);
        // A reply that is not JSON is reported with the resource name and the whole body.
        EXPECT_EQ(failureOf([&] { c.call(m); }),
                  QStringLiteral("Raspunsul WMS la %1 nu este un obiect JSON: <html><body>Eroare interna</body></html>")
                      .arg(c.resource));
        wms->fail(c.resource, Fault::None);
    }
}

// An accepted reply is accepted, whatever it lacks: its missing message is at most a note.
TEST_F(WmsTest, AcceptedRepliesWithoutMesajAreAccepted)
{
    QString l = "old", r;
    wms->fail("PostPartener", Fault::AcceptedWithoutMesaj);
    // An accepted partner reply without mesaj leaves m empty.
    form()->PostPartener("WMS Client SRL", false, l);
    EXPECT_EQ(l, "");
    wms->fail("PostLivrare", Fault::AcceptedWithoutMesaj);
    EXPECT_TRUE(form()->PostLivrareRetur(QDate(2025, 4, 15), "AVZ_C", "W100", l, r));
    // For a delivery, the missing mesaj is replaced by a note, and the receipt half still runs.
    EXPECT_EQ(l, "(acceptata, raspuns fara mesaj)");
    EXPECT_EQ(r, "Receptia 2025-04-15AVZ_CW100(R) inregistrata;");
}

TEST_F(WmsTest, SlowServerTimesOutAfterTenSeconds)
{
    wms->fail("PostLivrare", Fault::Slow);
    QString l = "x", r = "y";
    QElapsedTimer t;
    t.start();
    const QString err = failureOf([&] { form()->PostLivrareRetur(QDate(2025, 4, 15), "AVZ_C", "W100", l, r); });
    const qint64 ms = t.elapsed();
    EXPECT_TRUE(err.startsWith("???PostLivrare Message=")) << err.toStdString();
    // The client gives up between 9.5 s and kSlowMs (11.5 s), so the late reply is never read.
    EXPECT_GE(ms, 9500);
    EXPECT_LT(ms, FakeWms::kSlowMs);
    EXPECT_TRUE(l.isEmpty() && r.isEmpty());
    EXPECT_EQ(wms->resources(), QStringList({"Login", "PostLivrare"})); // the receipt half is not tried
}

// --- delivery and receipt orders

TEST_F(WmsTest, DocumentWithBothHalvesSendsDeliveryThenReceipt)
{
    QString l, r;
    form()->PostLivrareRetur(QDate(2025, 4, 15), "AVZ_C", "W100", l, r);
    // The fake echoes IdDocumentERP, so this shows the id the form builds: date, type, number and
    // (L).
    EXPECT_EQ(l, "Livrarea 2025-04-15AVZ_CW100(L) inregistrata;");
    EXPECT_EQ(r, "Receptia 2025-04-15AVZ_CW100(R) inregistrata;");
    ASSERT_EQ(wms->resources(), QStringList({"Login", "PostLivrare", "PostReceptie"}));
    // Both halves use one login's token.
    EXPECT_EQ(wms->requests()[1].header("ApiToken"), wms->requests()[2].header("ApiToken"));

    const QJsonObject liv = wms->json(1);
    // CP-OTP is the warehouse code of WMS1, the document's source warehouse.
    EXPECT_EQ(liv["CodDepozit"].toString(), "CP-OTP");
    EXPECT_EQ(liv["CodPunctLivrare"].toString(), "Depozit Nord");
    EXPECT_EQ(liv["Localitate"].toString(), "Ploiesti"); // the delivery point's address
    const QJsonArray livLines = liv["Linii"].toArray();
    ASSERT_EQ(livLines.size(), 1); // the non-stockable transport line stays out
    EXPECT_EQ(livLines[0]["CodProdus"].toString(), "WMS Surub M6");
    EXPECT_EQ(livLines[0]["Cantitate"].toDouble(), 10);
    EXPECT_EQ(livLines[0]["Lot"].toString(), "L1");
    const QJsonArray retLines = wms->json(2)["Linii"].toArray();
    ASSERT_EQ(retLines.size(), 1);
    EXPECT_EQ(retLines[0]["CodProdus"].toString(), "WMS Cablu");
    EXPECT_EQ(retLines[0]["Cantitate"].toDouble(), 2.5); // a return is received as a positive quantity
}

TEST_F(WmsTest, HalvesWithoutLinesAreNotSent)
{
    QString l = "x", r = "y";
    form()->PostLivrareRetur(QDate(2025, 4, 16), "AVZ_C", "W101", l, r); // returns only
    EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(r, "Receptia 2025-04-16AVZ_CW101(R) inregistrata;");
    form()->PostLivrareRetur(QDate(2025, 4, 17), "AVZ_C", "W102", l, r); // nothing for the warehouse
    EXPECT_TRUE(l.isEmpty());
    EXPECT_TRUE(r.isEmpty());
    form()->PostLivrareRetur(QDate(2025, 4, 18), "NIR", "W103", l, r); // a receiving document
    EXPECT_TRUE(l.isEmpty());
    EXPECT_EQ(r, "Receptia 2025-04-18NIRW103(R) inregistrata;");
    // A half with no lines is skipped, yet each call still logs in. W102 sends nothing after its
    // login.
    EXPECT_EQ(wms->resources(), QStringList({"Login", "PostReceptie", "Login", "Login", "PostReceptie"}));

    // a receipt refused after an accepted delivery: the delivery reply is kept
    wms->fail("PostReceptie", Fault::Status404);
    // The 404 on the receipt fails the call with the PostLivrare prefix; l keeps the delivery
    // reply and r is cleared.
    EXPECT_EQ(failureOf([&] { form()->PostLivrareRetur(QDate(2025, 4, 15), "AVZ_C", "W100", l, r); }),
              "Err: fmxProcWmsCrosspoint.PostLivrare , StatusCode=404");
    EXPECT_EQ(l, "Livrarea 2025-04-15AVZ_CW100(L) inregistrata;");
    EXPECT_TRUE(r.isEmpty());
}

TEST_F(WmsTest, UnknownDocumentFailsWithTheServersMessage)
{
    QString l, r;
    // The lookup fails after the login and before any post, naming the type, number and date.
    const QString err = failureOf([&] { form()->PostLivrareRetur(QDate(2025, 4, 15), "AVZ_C", "NUEXISTA", l, r); });
    EXPECT_TRUE(err.contains("Documentul AVZ_C nr. NUEXISTA din 2025-04-15 nu exista")) << err.toStdString();
    EXPECT_EQ(wms->resources(), QStringList({"Login"}));
}

// --- attachments

TEST_F(WmsTest, AttachmentsCarryTheirKeysInOrder)
{
    form()->PostDocument("2025-04-15AVZ_CW100(L)", "PostLivrare", "JVBERi0x\r\nLjQK", "pdf", "AVIZ", "W100");
    form()->PostDocumentURL("2025-04-15AVZ_CW100(L)", "PostLivrare", "https://files.example/a b/aviz.pdf?x=1&y=ţ",
                            "pdf", "AVIZ", "2025-04-15AVZ_CW100(L)_Aviz");
    ASSERT_EQ(wms->resources(), QStringList({"Login", "PostDocument", "Login", "PostDocument"}));
    EXPECT_EQ(wms->requests()[1].body,
              "{\"CodClient3PL\":\"CL-3PL-07\",\"IdDocumentAsociat\":\"2025-04-15AVZ_CW100(L)\","
              "\"MetodaAsociata\":\"PostLivrare\",\"Document\":\"JVBERi0x\\u000d\\u000aLjQK\",\"Extensie\":\"pdf\","
              "\"TipDocument\":\"AVIZ\",\"NumarDocument\":\"W100\"}");
    // The URL variant has the same seven keys, with Link in place of Document.
    EXPECT_EQ(wms->json(3).keys().size(), 7);
    EXPECT_EQ(wms->json(3)["Link"].toString(), "https://files.example/a b/aviz.pdf?x=1&y=ţ");
    EXPECT_TRUE(wms->requests()[3].body.contains("\"Link\":\"https://files.example/a b/aviz.pdf?x=1&y=\\u0163\""));
}

TEST_F(WmsTest, AttachmentFailures)
{
    wms->fail("PostDocument", Fault::Refuse);
    EXPECT_EQ(failureOf([&] { form()->PostDocument("id", "PostLivrare", "QQ==", "pdf", "AVIZ", "1"); }),
              "Err: fmxProcWmsCrosspoint.PostDocument , mesaj=Refuzat de WMS: PostDocument");
    // The URL variant posts to the same resource but reports with its own prefix.
    EXPECT_EQ(failureOf([&] { form()->PostDocumentURL("id", "PostLivrare", "http://x/a.pdf", "pdf", "AVIZ", "1"); }),
              "Err: fmxProcWmsCrosspoint.PostDocumentURL , mesaj=Refuzat de WMS: PostDocument");
    wms->fail("PostDocument", Fault::Status404);
    EXPECT_EQ(failureOf([&] { form()->PostDocumentURL("id", "PostLivrare", "http://x/a.pdf", "pdf", "AVIZ", "1"); }),
              "Err: fmxProcWmsCrosspoint.PostDocumentURL , StatusCode=404");
    wms->fail("PostDocument", Fault::Status503);
    // For attachments, a 503 and a hang-up reach the caller as transport exceptions, unlike the
    // posting operations above.
    EXPECT_THROW(form()->PostDocument("id", "PostLivrare", "QQ==", "pdf", "AVIZ", "1"), net::HttpStatusError);
    wms->fail("PostDocument", Fault::HangUp);
    EXPECT_THROW(form()->PostDocumentURL("id", "PostLivrare", "http://x/a.pdf", "pdf", "AVIZ", "1"), net::NetError);
}

// --- the maintenance operations

TEST_F(WmsTest, PullsAndStockShowWhatWasSentAndAnswered)
{
    ui::ScriptedDialogs dialogs;
    form()->PreluareReceptii();
    form()->PreluareLivrari();
    const QString stock = form()->getStock();
    EXPECT_TRUE(stock.contains("\"CodProdus\":\"A1\""));
    EXPECT_EQ(wms->resources(), QStringList({"Login", "PreluareReceptiiStartERP", "Login", "PreluareLivrariStartERP",
                                             "Login", "getStock"}));
    // getStock is sent with an empty body, which the fake demands.
    EXPECT_TRUE(wms->requests()[5].body.isEmpty());
    const QStringList shown = dialogs.messages();
    // Each pull shows its body and then its reply; getStock shows only its reply, so there are
    // five boxes.
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown[0], "{\"CodClient3PL\":\"CL-3PL-07\"}");
    EXPECT_EQ(parse(shown[1])["mesaj"].toString(), "Preluare pornita");
    EXPECT_EQ(shown[4], stock);

    wms->fail("getStock", Fault::Status503);
    // A 503 on getStock is wrapped in its own prefix.
    EXPECT_EQ(failureOf([&] { form()->getStock(); }), "???getStock Message=WMS in mentenanta");
}

// Replies of megabytes, accepted or refused: the boxes show their start, "Detalii" a bounded
// rest, and the caller of getStock still gets the whole reply.
TEST_F(WmsTest, MegabyteRepliesAreShownByTheirStart)
{
    ui::ScriptedDialogs dialogs;
    for (const char *resource : {"PreluareReceptiiStartERP", "PreluareLivrariStartERP", "getStock"})
        wms->fail(resource, Fault::HugeReply);
    form()->PreluareReceptii();
    form()->PreluareLivrari();
    const QString stock = form()->getStock();
    // The returned text holds all 4 MiB of 'x' plus the JSON around it.
    EXPECT_GT(stock.size(), FakeWms::kHugeBytes);
    // each pull shows what it sends, then the reply; the stock only its reply
    const QStringList shown = dialogs.messages();
    const QStringList details = dialogs.messageDetails();
    ASSERT_EQ(shown.size(), 5);
    // Indexes 1, 3 and 4 are the replies; 0 and 2 are the small bodies sent.
    for (int i : {1, 3, 4}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shown[i].startsWith("{\"succes\":true,\"mesaj\":\"xxx"));
        EXPECT_LE(shown[i].size(), 400);
        EXPECT_TRUE(details[i].startsWith(QString(1000, u'x')));
        // Details are capped at ui::messageDetailsMaxChars with a 64-character margin.
        EXPECT_LE(details[i].size(), ui::messageDetailsMaxChars + 64);
    }

    wms->fail("PostPartener", Fault::Huge503);
    QString m;
    // A 4 MiB 503 body is cut the same way in the failure box and in its details.
    const auto [text, rest] = wqivtest::shownFailureOf([&] { form()->PostPartener("WMS Client SRL", false, m); });
    EXPECT_TRUE(text.startsWith("???PostPartener Message=xxx")) << text.left(80).toStdString();
    EXPECT_LE(text.size(), 400);
    EXPECT_TRUE(rest.startsWith(QString(1000, u'x')));
    EXPECT_LE(rest.size(), ui::messageDetailsMaxChars + 64);
}

// --- the body builders on their own

TEST_F(WmsTest, AlternativeUnitIsAnnouncedOnlyForArticlesThatHaveOne)
{
    // The unit builder also says whether to send. It gives false without an alternative unit, and
    // true with an empty body for a unit without a factor, which is why PostUmCoresp fails for
    // that article.
    EXPECT_EQ(companyValue("select psetransmite::text from o_wms_crosspoint_post_um_coresp('WMS Cablu')"), "false");
    EXPECT_EQ(companyValue("select psetransmite::text || '|' || pjsonarticolumcoresp "
                           "from o_wms_crosspoint_post_um_coresp('WMS Bax fara coef')"),
              "true|");
    // Unknown partners and articles give empty bodies, which the form turns into the failures
    // tested above.
    EXPECT_EQ(companyValue("select pjsonpartener from o_wms_crosspoint_post_partener('nimeni', false)"), "");
    EXPECT_EQ(companyValue("select pjsonarticol from o_wms_crosspoint_post_articol('nimic')"), "");
}
