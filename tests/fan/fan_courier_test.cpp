// The FAN Courier client against a fake of the courier's API (TLS, loopback) and the test
// company database.

#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "screens/couriers/u_wAwbFanCourierTrimite.h"
#include "screens/couriers/u_wAwbTrimite.h"
#include "screens/couriers/u_wFanPickLists.h"
#include "services/couriers/u_fmxProcAWB.h"

#include "platform/net/Base64.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "FakeFanCourier.h"
#include "FanDialogSupport.h"
#include "TestDatabases.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using fantest::Fault;
using fantest::FakeFanCourier;
using wqivtest::failureOf;

namespace {

// Credentials and client id the fake is built with. The password mixes an ampersand, an equals
// sign, a space, double quotes and a non-ASCII letter, so the login test can show that the
// multipart form carries it as raw UTF-8, with nothing encoded or escaped.
const QString kUser = QStringLiteral("fan user");
const QString kPass = QStringLiteral("p&a=ss \"ș\"");
// The client id comes back in every request the client builds: as clientId in the write's JSON
// body, and in the query strings of the label, tracking and delete requests.
const QString kClient = QStringLiteral("7032158");

// Runs once for the whole binary. createReference fills the company database with the rows the
// tests read, then createInstances builds the global objects (fmxProcAWB and the dialogs) that the
// tests share and reuse from one test to the next.
class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    // The emitter name matches the emitent row inserted below, and also the emitent and operator
    // of every document storeAwb writes.
    Environment() : SharedInstancesEnvironment("test_fan", QStringLiteral("f-tester")) {}

protected:
    void createReference() override
    {
        // Partner F-Client SRL, warehouse FM1 and article F-Art are the values storeAwb's
        // documents refer to. They are inserted only once, so storeAwb must use exactly these.
        wqivtest::companySql(QStringLiteral(R"sql(
            insert into partener (partener, da_nu_persoana_juridica) values ('F-Client SRL', true);
            insert into magazie (magazie, den_magazie) values ('FM1', 'Depozit');
            insert into articol (articol, da_nu_stocabil) values ('F-Art', true);
            insert into emitent (emitent, operator_parola) values ('f-tester', 'x');
        )sql"));
        // The dialog tests' rows go into the same databases during the same run.
        fantest::createDialogReference();
    }
    void createInstances() override
    {
        // the courier localities live in the shared reference database
        wqivtest::pointAtCompany(dmCon->conQivGen);
        // setDatabase comes after pointAtCompany, so it has the last word on which database
        // conQivGen opens: the shared reference one.
        dmCon->conQivGen->setDatabase(wqivtest::TestDatabases::instance().genDb());
        // Each instance is made once and kept for the run, so state such as vTokenFanCourier or
        // httpOptions survives between tests; SetUp resets the parts the tests depend on.
        instances.make(dmAWB);
        instances.make(fmxProcAWB);
        instances.make(wLocalitatiFan);
        instances.make(wEuBanca);
        instances.make(wTipPlata);
        instances.make(wObservatii);
        instances.make(wAwbTrimite);
        instances.make(wAwbFanCourierTrimite);
    }
};

// Registered during static initialisation, so it runs before the first test; googletest takes
// ownership of the environment.
const testing::Environment *const kEnv = testing::AddGlobalTestEnvironment(new Environment);

// Each test gets a fresh fake. Tests that loop over cases call SetUp again themselves, which gives
// each case a new fake and a client holding no token, while the label directory stays the same for
// the whole test.
class FanCourierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The label directory must exist before its path is exported, because the print functions
        // write awb.pdf and awb.html into it.
        ASSERT_TRUE(labels.isValid());
        // A new fake starts with an empty request log, no AWBs and no issued tokens. The request
        // indexes and counts in the tests rely on this; request 0 is the login in every test here.
        fake = std::make_unique<FakeFanCourier>(kUser, kPass, kClient);
        // Points the client at the loopback fake through the environment variable it consults for
        // the courier's host.
        qputenv("WQIV_FAN_API_HOST", fake->host().toUtf8());
        qputenv("WQIV_COMMON_DATA_DIR", labels.path().toUtf8());
        // the fake's certificate is self-signed
        fmxProcAWB->httpOptions = {};
        fmxProcAWB->httpOptions.verifyPeer = false;
        // Starts each test, and each case of the looping tests, with no token held.
        fmxProcAWB->vTokenFanCourier.clear();
    }
    // Both variables are unset because the fake and the label directory go away with the fixture.
    void TearDown() override
    {
        qunsetenv("WQIV_FAN_API_HOST");
        qunsetenv("WQIV_COMMON_DATA_DIR");
    }

    // Base URL of the fake, passed as the url argument of every client call.
    QString url() const { return fake->baseUrl(); }

    // A stored AWB of one document whose lines carry it.
    static void storeAwb(const QString &nrDoc, const QString &awb)
    {
        wqivtest::companySql(QStringLiteral(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa)"
            " values ('2025-05-02', 'AVZ_C', '%1', 'f-tester', 'f-tester', 'F-Client SRL', 'FM1');"
            "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, awb, firma_curier)"
            " values ('2025-05-02', 'AVZ_C', '%1', 1, 'F-Art', 2, 10, '%2', 'Fan Courier'),"
            "        ('2025-05-02', 'AVZ_C', '%1', 2, 'F-Art', 1, 10, '%2', 'Fan Courier');"
            "insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc)"
            " values ('%2', 'Fan Courier', '2025-05-02', 'AVZ_C', '%1');"
            "insert into awb_colete (awb, firma_curier, nr_colet) values ('%2', 'Fan Courier', '%2' || '001');")
                                 .arg(nrDoc, awb));
    }
    // Counts the awb, doc_poz and awb_colete rows of the AWB into one string, for example 1/2/1
    // after storeAwb and 0/0/0 once a delete has removed all three.
    static QString stored(const QString &awb)
    {
        return wqivtest::companyValue(
            QStringLiteral("select (select count(*) from awb where awb = '%1') || '/' ||"
                           " (select count(*) from doc_poz where awb = '%1') || '/' ||"
                           " (select count(*) from awb_colete where awb = '%1')")
                .arg(awb));
    }

    // Writes an AWB with fixed values except the county and locality. The numbers 1, 3, 7.25,
    // 150.5, 200, 10, 20, 30 come back in the body as envelopes 1, parcels 3, weight 7.25, cash on
    // delivery 150.5, then 200, height 10, width 20 and length 30, as the write test checks.
    QString write(const QString &judet, const QString &localitate)
    {
        return fmxProcAWB->fncFanCourierScrieAWBApi(
            kClient, kUser, kPass, url(), QStringLiteral("Cont Colector"), QStringLiteral("BT"),
            QStringLiteral("RO49AAAA1B31007593840000"), QStringLiteral("expeditor"), QStringLiteral("destinatar"),
            QStringLiteral("Fragil \"sus\""), QStringLiteral("Surub M6"), QStringLiteral("Ion Popescu"),
            QStringLiteral("Maria"), QStringLiteral("0722000000"), QStringLiteral("ion@example.ro"), judet,
            localitate, QStringLiteral("Str. Lunga"), QStringLiteral("12A"), QStringLiteral("012345"),
            QStringLiteral("restituire"), QStringLiteral("CC1"), QStringLiteral("X"), 1, 3, 7.25, 150.5, 200,
            10, 20, 30);
    }

    // Removed together with the fixture. SetUp calls inside a test reuse it, so a later case can
    // still see files an earlier case wrote.
    QTemporaryDir labels;
    std::unique_ptr<FakeFanCourier> fake;
};

// --- login

TEST_F(FanCourierTest, LoginSendsTheCredentialsAsAMultipartFormOverHttps)
{
    // Obtaining a token sends exactly one request, the login, and nothing else.
    fmxProcAWB->GetTokenFanCourierApi(kUser, kPass);

    const auto rs = fake->requests();
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs[0].method, "POST");
    EXPECT_EQ(rs[0].target, "/login");
    // A boundary must be declared, and the declared length must match the body the fake received
    // byte for byte.
    EXPECT_TRUE(rs[0].header("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_EQ(rs[0].header("Content-Length").toLongLong(), rs[0].body.size());
    // The parts arrive in form order, username first. The parser returns raw bytes, so comparing
    // them with kPass shows that its special characters travel unaltered.
    const auto parts = fantest::parseMultipart(rs[0].header("Content-Type"), rs[0].body);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].name, "username");
    EXPECT_EQ(QString::fromUtf8(parts[0].data), kUser);
    EXPECT_EQ(parts[1].name, "password");
    EXPECT_EQ(QString::fromUtf8(parts[1].data), kPass);
    // The token kept is the one the fake issued, which is its only one.
    EXPECT_EQ(fmxProcAWB->vTokenFanCourier, fake->issuedTokens().value(0));
}

TEST_F(FanCourierTest, AFailedLoginStopsTheOperationBeforeItsRequest)
{
    // The message the client raises whenever the login reply yields no usable token.
    const QString noToken = QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token.");
    struct Case
    {
        Fault fault;
        QByteArray body;
        QString message; // empty: any message
    };
    // Every case makes the login fail and then asks for tracking. Empty, numeric and CR-LF-bearing
    // tokens are refused like a missing token; HTTP errors carry the status text; a hang-up only
    // has to produce some message.
    const Case cases[] = {
        {Fault::NotJson, {}, noToken},
        {Fault::NoToken, {}, noToken},
        {Fault::Custom, R"({"status":"success","data":{"token":""}})", noToken},
        {Fault::Custom, R"({"status":"success","data":{"token":12345}})", noToken},
        {Fault::Custom, R"({"status":"success","data":{"token":"ab\r\nX-Injected: 1"}})", noToken},
        {Fault::Status401, {}, QStringLiteral("Unauthorized")},
        {Fault::Status503, {}, QStringLiteral("Service Unavailable")},
        {Fault::HangUp, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.fault));
        // A new fake and a cleared token for each case, so the request log holds only this case's
        // traffic.
        SetUp();
        // The AWB exists so that tracking would succeed if it were reached; only the login failure
        // can stop it.
        fake->addAwb(QStringLiteral("2000000077"));
        fake->fail("/login", c.fault, c.body);
        const QString msg = failureOf([&] {
            fmxProcAWB->fncFanCourierGetStatusAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000077"));
        });
        if (c.message.isEmpty())
            EXPECT_FALSE(msg.isEmpty());
        else
            EXPECT_EQ(msg, c.message);
        // The single logged path proves the operation stopped before sending its own request.
        EXPECT_EQ(fake->paths(), QStringList{"POST /login"});
    }
}

TEST_F(FanCourierTest, WrongPasswordIsRefusedWithTheServersStatusText)
{
    // The fake accepts only kPass, so any other password gets a 401, and its reason phrase becomes
    // the message.
    EXPECT_EQ(failureOf([&] { fmxProcAWB->GetTokenFanCourierApi(kUser, QStringLiteral("gresit")); }),
              QStringLiteral("Unauthorized"));
}

TEST_F(FanCourierTest, EveryOperationLogsInAnewAndUsesItsOwnToken)
{
    // Two operations in a row. Each logs in although the first one's token is still held, and each
    // request carries the Bearer token of its own login.
    fake->addAwb(QStringLiteral("2000000001"));
    fmxProcAWB->fncFanCourierGetStatusAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000001"));
    fmxProcAWB->fncFanCourierPrintAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000001"));

    EXPECT_EQ(fake->paths(), (QStringList{"POST /login", "GET /reports/awb/tracking", "POST /login",
                                          "GET /awb/label"}));
    const auto rs = fake->requests();
    const QStringList tokens = fake->issuedTokens();
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_NE(tokens[0], tokens[1]);
    EXPECT_EQ(rs[1].header("Authorization"), "Bearer " + tokens[0].toUtf8());
    EXPECT_EQ(rs[3].header("Authorization"), "Bearer " + tokens[1].toUtf8());
    // Each login overwrites the stored token, so it ends up holding the second one.
    EXPECT_EQ(fmxProcAWB->vTokenFanCourier, tokens[1]);
}

// --- AWB write

TEST_F(FanCourierTest, WriteSendsTheServerFunctionsBodyAndReturnsTheReply)
{
    // Two requests are expected: the login and the write.
    const QString replyText = write(QStringLiteral("Cluj"), QStringLiteral("Cluj-Napoca"));

    const auto rs = fake->requests();
    ASSERT_EQ(rs.size(), 2);
    const auto &w = rs[1];
    EXPECT_EQ(w.method, "POST");
    EXPECT_EQ(w.target, "/intern-awb");
    EXPECT_EQ(w.header("Authorization"), "Bearer " + fake->issuedTokens().value(0).toUtf8());
    EXPECT_EQ(w.header("Content-Type"), "application/json");
    EXPECT_EQ(w.header("Content-Length").toLongLong(), w.body.size());

    // The body goes out exactly as the server function made it.
    const QString expected = wqivtest::companyValue(QStringLiteral(
        "select pjson from o_awb_fan_v2_genereaza('7032158', 'Cont Colector', 'BT', 'RO49AAAA1B31007593840000', 3, 1,"
        " 7.25, 150.5, 200, 'expeditor', 'restituire', 'destinatar', 'Fragil \"sus\"', 'Surub M6', 30, 10, 20,"
        " 'CC1', 'X', 'Ion Popescu', 'Maria', '0722000000', 'ion@example.ro', 'Cluj', 'Cluj-Napoca',"
        " 'Str. Lunga', '12A', '012345')"));
    EXPECT_EQ(QString::fromUtf8(w.body), expected);

    // Parsing the same body pins down which argument landed in which field.
    const QJsonObject body = QJsonDocument::fromJson(w.body).object();
    const QJsonObject ship = body["shipments"].toArray()[0].toObject();
    const QJsonObject info = ship["info"].toObject();
    EXPECT_EQ(body["clientId"].toString(), kClient);
    EXPECT_EQ(info["packages"].toObject()["parcel"].toInt(), 3);
    EXPECT_EQ(info["packages"].toObject()["envelopes"].toInt(), 1);
    EXPECT_EQ(info["dimensions"].toObject()["length"].toDouble(), 30);
    EXPECT_EQ(info["dimensions"].toObject()["height"].toDouble(), 10);
    EXPECT_EQ(info["dimensions"].toObject()["width"].toDouble(), 20);
    EXPECT_EQ(info["weight"].toDouble(), 7.25);
    EXPECT_EQ(info["cod"].toDouble(), 150.5);
    EXPECT_EQ(info["payment"].toString(), "expeditor");
    EXPECT_EQ(info["returnPayment"].toString(), "destinatar");
    EXPECT_EQ(info["refund"].toString(), "restituire");
    EXPECT_EQ(ship["recipient"].toObject()["address"].toObject()["locality"].toString(), "Cluj-Napoca");

    // The reply text is returned as received; the fake's reply names the AWB it issued.
    const QJsonObject r = QJsonDocument::fromJson(replyText.toUtf8()).object();
    EXPECT_EQ(r["response"].toArray()[0].toObject()["awbNumber"].toString(), "2000000001");
}

TEST_F(FanCourierTest, ABucharestCountyInAnyCaseSendsTheLocalityBucuresti)
{
    // The county is compared with Bucuresti ignoring case but not spaces. Any casing replaces the
    // locality, even an empty one, while a trailing space keeps the typed Sector 2. The county
    // itself is sent as typed in every case.
    const struct
    {
        const char *judet, *localitate, *sent;
    } cases[] = {
        {"Bucuresti", "Sector 3", "Bucuresti"},
        {"BUCURESTI", "Sectorul 1", "Bucuresti"},
        {"bUcUrEsTi", "", "Bucuresti"},
        {"Ilfov", "Voluntari", "Voluntari"},
        {"Bucuresti ", "Sector 2", "Sector 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.judet);
        // Reset for each case, so the write is request 1 of this case.
        SetUp();
        write(QString::fromUtf8(c.judet), QString::fromUtf8(c.localitate));
        const auto rs = fake->requests();
        ASSERT_EQ(rs.size(), 2);
        const QJsonObject addr = QJsonDocument::fromJson(rs[1].body)
                                     .object()["shipments"].toArray()[0].toObject()["recipient"].toObject()["address"]
                                     .toObject();
        EXPECT_EQ(addr["locality"].toString(), QString::fromUtf8(c.sent));
        EXPECT_EQ(addr["county"].toString(), QString::fromUtf8(c.judet));
    }
}

TEST_F(FanCourierTest, WriteReturnsA2xxReplyUncheckedButFailsOn400OrMore)
{
    // A 2xx reply is returned as text even when it lists errors and carries no AWB, so the caller
    // has to read it. From 400 up, the call raises the reason phrase instead.
    fake->fail("/intern-awb", Fault::Custom, R"({"response":[{"errors":{"phone":"invalid"},"awbNumber":null}]})");
    EXPECT_EQ(write(QStringLiteral("Cluj"), QStringLiteral("Dej")),
              QStringLiteral(R"({"response":[{"errors":{"phone":"invalid"},"awbNumber":null}]})"));

    // Setting a new fault for the same path turns the next write into a 400.
    fake->fail("/intern-awb", Fault::Status400);
    EXPECT_EQ(failureOf([&] { write(QStringLiteral("Cluj"), QStringLiteral("Dej")); }), QStringLiteral("Bad Request"));
}

// --- labels

TEST_F(FanCourierTest, PdfLabelIsWrittenUnchangedAndReplacedByTheNextPrint)
{
    // Two AWBs the fake knows, each with a distinct PDF, so the overwrite can be seen.
    fake->addAwb(QStringLiteral("2000000011"));
    fake->addAwb(QStringLiteral("2000000012"));
    const QString first =
        fmxProcAWB->fncFanCourierPrintAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000011"));
    // The label goes to a fixed file name in the directory named by WQIV_COMMON_DATA_DIR.
    EXPECT_EQ(first, QDir(labels.path()).filePath("awb.pdf"));
    EXPECT_EQ(wqivtest::readFile(first), FakeFanCourier::pdfFor("2000000011"));

    const QString second =
        fmxProcAWB->fncFanCourierPrintAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000012"));
    // The same path is reused: the second print overwrites the first file and creates no other.
    EXPECT_EQ(second, first);
    EXPECT_EQ(wqivtest::readFile(second), FakeFanCourier::pdfFor("2000000012"));
    EXPECT_EQ(QDir(labels.path()).entryList(QDir::Files), QStringList{"awb.pdf"});

    const auto rs = fake->requests();
    ASSERT_EQ(rs.size(), 4);
    EXPECT_EQ(rs[3].method, "GET");
    // Request 3 is the second label request, after two logins; pdf=1 asks for a PDF.
    EXPECT_EQ(rs[3].target, "/awb/label?clientId=7032158&awbs[]=2000000012&pdf=1&language=ro");
    EXPECT_EQ(rs[3].header("Authorization"), "Bearer " + fake->issuedTokens().value(1).toUtf8());
    EXPECT_EQ(rs[3].header("Content-Type"), "application/json");
}

TEST_F(FanCourierTest, HtmlLabelIsSavedAsTextWithALineBreak)
{
    // pdf=0 asks for HTML. The text is saved with one newline appended, so the file holds the
    // fake's HTML plus a newline.
    fake->addAwb(QStringLiteral("2000000021"));
    const QString path =
        fmxProcAWB->fncFanCourierPrintAWB_htmlApi(kClient, kUser, kPass, url(), QStringLiteral("2000000021"));
    EXPECT_EQ(QFileInfo(path).fileName(), "awb.html");
    // Absolute paths are compared, so a differently spelled form of the same directory still
    // matches.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(labels.path()).absoluteFilePath());
    EXPECT_EQ(wqivtest::readFile(path), FakeFanCourier::htmlFor("2000000021") + '\n');
    EXPECT_EQ(fake->requests().value(1).target, "/awb/label?clientId=7032158&awbs[]=2000000021&pdf=0&language=ro");
}

TEST_F(FanCourierTest, AFailedLabelLeavesTheEarlierFileAlone)
{
    // A 404 for an AWB the fake does not know raises Not Found, and a hang-up raises some message.
    // In both cases the earlier PDF stays intact, so the file is written only after a good reply.
    fake->addAwb(QStringLiteral("2000000031"));
    const QString path =
        fmxProcAWB->fncFanCourierPrintAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000031"));

    EXPECT_EQ(failureOf([&] {
                  fmxProcAWB->fncFanCourierPrintAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2999999999"));
              }),
              QStringLiteral("Not Found"));
    fake->fail("/awb/label", Fault::HangUp);
    EXPECT_FALSE(failureOf([&] {
                     fmxProcAWB->fncFanCourierPrintAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000031"));
                 }).isEmpty());
    EXPECT_EQ(wqivtest::readFile(path), FakeFanCourier::pdfFor("2000000031"));
}

TEST_F(FanCourierTest, Base64LabelIsThePdfInLinesOf76)
{
    // Returns the PDF as base64 text instead of writing a file. The text is cut into lines of 76
    // characters joined by CRLF, with the last line possibly shorter; removing the breaks gives
    // plain base64 of the same bytes.
    fake->addAwb(QStringLiteral("2000000041"));
    const QString b64 =
        fmxProcAWB->fncFanCourierPrintAWBb64Api(kClient, kUser, kPass, url(), QStringLiteral("2000000041"));

    const QByteArray pdf = FakeFanCourier::pdfFor("2000000041");
    EXPECT_EQ(net::base64Decode(b64.toLatin1()), pdf);
    const QStringList lines = b64.split(QStringLiteral("\r\n"));
    // More than two lines means the PDF is long enough for the 76-character check to cover at
    // least two full lines.
    ASSERT_GT(lines.size(), 2);
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76);
    // Every newline is part of a CRLF pair, so there is no bare LF.
    EXPECT_EQ(b64.count(u'\n'), b64.count(QStringLiteral("\r\n")));
    EXPECT_EQ(QString::fromLatin1(pdf.toBase64()), lines.join(QString()));

    const auto rs = fake->requests();
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs[1].target, "/awb/label?clientId=7032158&awbs[]=2000000041&pdf=1&language=ro");
    EXPECT_EQ(rs[1].header("Authorization"), "Bearer " + fake->issuedTokens().value(0).toUtf8());
    // The base64 variant leaves the label directory empty.
    EXPECT_EQ(QDir(labels.path()).entryList(QDir::Files), QStringList{}); // nothing written
}

TEST_F(FanCourierTest, Base64LabelFailures)
{
    // The 4xx statuses here give a message naming the function and the code. The 5xx statuses and
    // a hang-up give the courier prefix followed by the reason phrase or the transport error; for
    // a hang-up, that error is only known to be non-empty.
    const struct
    {
        Fault fault;
        QString message; // a prefix for the hang-up
    } cases[] = {
        {Fault::Status404, QStringLiteral("Err: fncFanCourierPrintAWBb64Api , StatusCode=404")},
        {Fault::Status401, QStringLiteral("Err: fncFanCourierPrintAWBb64Api , StatusCode=401")},
        {Fault::Status500, QStringLiteral("err. la preluare AWB de la FanCourier=Internal Server Error")},
        {Fault::Status503, QStringLiteral("err. la preluare AWB de la FanCourier=Service Unavailable")},
        {Fault::HangUp, QStringLiteral("err. la preluare AWB de la FanCourier=")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A fresh fake for each case.
        SetUp();
        fake->addAwb(QStringLiteral("2000000042"));
        fake->fail("/awb/label", c.fault);
        const QString msg = failureOf([&] {
            fmxProcAWB->fncFanCourierPrintAWBb64Api(kClient, kUser, kPass, url(), QStringLiteral("2000000042"));
        });
        if (c.fault == Fault::HangUp) {
            EXPECT_TRUE(msg.startsWith(c.message)) << msg.toStdString();
            EXPECT_GT(msg.size(), c.message.size());
        } else {
            EXPECT_EQ(msg, c.message);
        }
    }
}

// --- tracking

TEST_F(FanCourierTest, TrackingReturnsTheReplyUnchangedAndStoresNothing)
{
    // storeAwb gives the AWB a row, so its null status afterwards shows that tracking writes
    // nothing back.
    storeAwb(QStringLiteral("FT1"), QStringLiteral("2000000051"));
    fake->addAwb(QStringLiteral("2000000051"));
    const QString text =
        fmxProcAWB->fncFanCourierGetStatusAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000051"));

    const auto rs = fake->requests();
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs[1].method, "GET");
    EXPECT_EQ(rs[1].target, "/reports/awb/tracking?clientId=7032158&awb[]=2000000051&language=ro");
    EXPECT_EQ(rs[1].header("Content-Type"), "application/json");
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(o["data"].toArray()[0].toObject()["info"].toObject()["awbNumber"].toString(), "2000000051");
    EXPECT_EQ(wqivtest::companyValue("select coalesce(status, '<null>') from awb where awb = '2000000051'"),
              "<null>");

    // A non-JSON 2xx body is returned verbatim, neither parsed nor refused.
    fake->fail("/reports/awb/tracking", Fault::NotJson);
    EXPECT_EQ(fmxProcAWB->fncFanCourierGetStatusAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000051")),
              QStringLiteral("<html>Mentenanta</html>"));
    // A 500 raises its reason phrase.
    fake->fail("/reports/awb/tracking", Fault::Status500);
    EXPECT_EQ(failureOf([&] {
                  fmxProcAWB->fncFanCourierGetStatusAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000051"));
              }),
              QStringLiteral("Internal Server Error"));
}

// --- delete

TEST_F(FanCourierTest, DeleteConfirmedByTheCourierRemovesTheAwbFromTheDatabase)
{
    // Captures any message box the delete would show; a confirmed delete shows none.
    ui::ScriptedDialogs dialogs;
    storeAwb(QStringLiteral("FD1"), QStringLiteral("2000000061"));
    fake->addAwb(QStringLiteral("2000000061"));
    ASSERT_EQ(stored("2000000061"), "1/2/1");

    EXPECT_EQ(fmxProcAWB->fncFanCourierStergeAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000061")),
              QStringLiteral("OK"));
    // All three kinds of row for the AWB are gone, and the fake no longer knows it.
    EXPECT_EQ(stored("2000000061"), "0/0/0");
    EXPECT_TRUE(fake->awbs().isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());

    const auto rs = fake->requests();
    ASSERT_EQ(rs.size(), 2);
    EXPECT_EQ(rs[1].method, "DELETE");
    // DELETE with the client id and the AWB in the query string, authorised by the token from the
    // same call's login.
    EXPECT_EQ(rs[1].target, "/awb?clientId=7032158&awb=2000000061");
    EXPECT_EQ(rs[1].header("Authorization"), "Bearer " + fake->issuedTokens().value(0).toUtf8());
}

TEST_F(FanCourierTest, DeleteNotConfirmedVerbatimShowsTheReplyAndKeepsTheAwb)
{
    // Two replies say success but differ in spacing or key order, one says fail, and one is HTML.
    // None counts as confirmed: the call returns its error text, shows the reply verbatim after a
    // fixed prefix, and leaves the rows in place.
    const QByteArray replies[] = {
        R"({"status": "success","data":"AWB-ul a fost sters cu succes"})",
        R"({"data":"AWB-ul a fost sters cu succes","status":"success"})",
        R"({"status":"fail","message":"AWB-ul nu poate fi sters"})",
        "<html>Mentenanta</html>",
    };
    // Stored once; the rows are expected unchanged after every case.
    storeAwb(QStringLiteral("FD2"), QStringLiteral("2000000071"));
    for (const QByteArray &reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        // A new fake and a new dialog capture for each case, so messages() holds only this case's
        // box.
        SetUp();
        ui::ScriptedDialogs dialogs;
        fake->addAwb(QStringLiteral("2000000071"));
        fake->fail("/awb", Fault::Custom, reply);
        EXPECT_EQ(fmxProcAWB->fncFanCourierStergeAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000071")),
                  QStringLiteral("Eroare la stergere AWB = 2000000071"));
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Mesaj de la FanCourier la stergerea AWB=") + QString::fromUtf8(reply)});
        EXPECT_EQ(stored("2000000071"), "1/2/1");
    }

    // a reply of megabytes is shown by its start, a bounded rest behind "Detalii"
    SetUp();
    ui::ScriptedDialogs dialogs;
    fake->addAwb(QStringLiteral("2000000071"));
    // A reply of 4 << 20 = 4194304 x characters inside the fail message.
    fake->fail("/awb", Fault::Custom, "{\"status\":\"fail\",\"message\":\"" + QByteArray(4 << 20, 'x') + "\"}");
    EXPECT_EQ(fmxProcAWB->fncFanCourierStergeAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000071")),
              QStringLiteral("Eroare la stergere AWB = 2000000071"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString shown = dialogs.messages()[0];
    EXPECT_TRUE(shown.startsWith("Mesaj de la FanCourier la stergerea AWB={\"status\":\"fail\",\"message\":\"xxx"));
    // The box text is cut to at most 400 characters, and the details to the platform limit plus a
    // margin of 64. The start of the shown text and the first 1000 characters of the details are
    // still the reply's own.
    EXPECT_LE(shown.size(), 400);
    EXPECT_TRUE(dialogs.messageDetails()[0].startsWith(QString(1000, u'x')));
    EXPECT_LE(dialogs.messageDetails()[0].size(), ui::messageDetailsMaxChars + 64);
    EXPECT_EQ(stored("2000000071"), "1/2/1");
}

TEST_F(FanCourierTest, DeleteFailingOnTheWireRaisesAndKeepsTheAwb)
{
    // Transport-level failures raise instead of showing the reply: a 500 raises its reason phrase
    // and a hang-up some message. No box appears and no rows are removed.
    storeAwb(QStringLiteral("FD3"), QStringLiteral("2000000081"));
    fake->addAwb(QStringLiteral("2000000081"));
    ui::ScriptedDialogs dialogs;
    fake->fail("/awb", Fault::Status500);
    EXPECT_EQ(failureOf([&] {
                  fmxProcAWB->fncFanCourierStergeAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000081"));
              }),
              QStringLiteral("Internal Server Error"));
    fake->fail("/awb", Fault::HangUp);
    EXPECT_FALSE(failureOf([&] {
                     fmxProcAWB->fncFanCourierStergeAWBApi(kClient, kUser, kPass, url(), QStringLiteral("2000000081"));
                 }).isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(stored("2000000081"), "1/2/1");
}

TEST_F(FanCourierTest, AServerErrorAfterTheCouriersDeletionSaysTheAwbIsGoneThereButStoredHere)
{
    ui::ScriptedDialogs dialogs;
    // The fake deletes the empty AWB, then the database step refuses it with its own message,
    // which the raised text quotes after saying the AWB is gone at the courier. The empty number
    // sits between two spaces, which leaves the double space in the expected text.
    fake->addAwb(QString()); // the courier accepts it; the database refuses an empty number
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncFanCourierStergeAWBApi(kClient, kUser, kPass, url(), QString()); }),
              QStringLiteral("AWB-ul  a fost sters la Fan Courier, dar a ramas in baza de date: Numarul AWB lipseste."));
    EXPECT_TRUE(fake->awbs().isEmpty());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// --- queries of the form

TEST_F(FanCourierTest, AccountAndParcelQueries)
{
    // Two account rows for one firm. The query returns one record, and the test pins only that its
    // user name is one of the two.
    wqivtest::companySql(QStringLiteral(
        "insert into firma_servicii_web (firma, client_id, user_name, user_pass, protocol_transmisie, adresa_ip)"
        " values ('F-Curier', '1', 'u1', 'p1', 'https', 'h1'), ('F-Curier', '2', 'u2', 'p2', 'https', 'h2');"));
    storeAwb(QStringLiteral("FQ1"), QStringLiteral("2000000091"));
    wqivtest::companySql(QStringLiteral(
        "insert into awb_colete (awb, firma_curier, nr_colet) values ('2000000091', 'Fan Courier', '2000000091000')"));

    data::Query *acc = fmxProcAWB->dsFirmaServiciiWeb;
    acc->setParam(QStringLiteral("PFIRMA"), QStringLiteral("F-Curier"));
    acc->open();
    EXPECT_EQ(acc->recordCount(), 1);
    EXPECT_EQ(acc->fieldByName(QStringLiteral("user_name")).asString().left(1), "u");
    acc->close();

    // storeAwb added the parcel ending 001 and the insert above the one ending 000. The aggregate
    // joins them with a bar in ascending order, not in insertion order.
    data::Query *agg = fmxProcAWB->dsAwbColeteAgg;
    agg->setParam(QStringLiteral("pAwb"), QStringLiteral("2000000091"));
    agg->open();
    EXPECT_EQ(agg->fieldByName(QStringLiteral("agg_colete")).asString(), "2000000091000|2000000091001");
    agg->close();
}

// --- CSV field

TEST(FanCourierCsv, QuotesAndDoublesQuotes)
{
    // Every value is wrapped in double quotes with each inner quote doubled, so a"b becomes
    // "a""b". An empty value becomes two quotes, and commas, semicolons and newlines stay inside
    // the quotes unchanged.
    const struct
    {
        const char *in, *out;
    } cases[] = {{"", "\"\""}, {"abc", "\"abc\""}, {"a\"b", "\"a\"\"b\""}, {"\"\"", "\"\"\"\"\"\""},
                 {"x, y;\nz", "\"x, y;\nz\""}};
    for (const auto &c : cases)
        EXPECT_EQ(TfmxProcAWB::fncQIVsirCSV(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace
