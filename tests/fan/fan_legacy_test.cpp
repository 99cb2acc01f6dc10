// The FAN Courier client's older interfaces (the hidden writers' calls, the legacy labels,
// tracking and deletion) and the label and query rules of the live ones, against the fake.

#include "database/u_dmCon.h"
#include "services/couriers/u_fmxProcAWB.h"

#include "platform/net/Base64.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "FakeFanCourier.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

using fantest::FakeFanCourier;
using fantest::Fault;
using wqivtest::failureOf;

namespace {

const QString kUser = QStringLiteral("fan user");
const QString kPass = QStringLiteral("p&a=ss \"ș\"");
const QString kClient = QStringLiteral("7032158");

// Each test gets a fresh fake courier and temporary data folders, and the shared client object is
// reset so nothing from an earlier test carries over.
class FanLegacyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dirs.isValid());
        fake = std::make_unique<FakeFanCourier>(kUser, kPass, kClient);
        // Both the live and the legacy hosts point at the same fake, so every call in these tests,
        // old or new interface, reaches it.
        qputenv("WQIV_FAN_API_HOST", fake->host().toUtf8());
        qputenv("WQIV_FAN_LEGACY_HOST", fake->host().toUtf8());
        // The common and user data folders live inside the temporary directory, which is where the
        // first test later looks for the kept CSV copy.
        qputenv("WQIV_COMMON_DATA_DIR", (dirs.path() + "/common").toUtf8());
        qputenv("XDG_DATA_HOME", (dirs.path() + "/user").toUtf8());
        // fmxProcAWB is shared by every test, so its options and any token from an earlier test
        // are cleared here; peer verification is turned off for calls to the fake.
        fmxProcAWB->httpOptions = {};
        fmxProcAWB->httpOptions.verifyPeer = false;
        fmxProcAWB->vTokenFanCourier.clear();
    }
    void TearDown() override
    {
        // The variables are removed so tests outside this fixture do not reach a fake that no
        // longer exists.
        for (const char *v : {"WQIV_FAN_API_HOST", "WQIV_FAN_LEGACY_HOST", "WQIV_COMMON_DATA_DIR", "XDG_DATA_HOME"})
            qunsetenv(v);
    }
    QString url() const { return fake->baseUrl(); }
    // The recipient name holds quotes and a comma to exercise CSV quoting, and the county is upper
    // case, which the tests compare against the exact spelling "Bucuresti".
    static FanAwbFields fields()
    {
        FanAwbFields f;
        f.tipServiciu = QStringLiteral("Standard");
        f.numeDestinatar = QStringLiteral("Ion \"Popescu\", jr");
        f.telefon = QStringLiteral("0722000000");
        f.judet = QStringLiteral("BUCURESTI");
        f.localitate = QStringLiteral("Sector 1");
        f.nrColete = 2;
        f.greutate = 1.5;
        f.ramburs = 10.25;
        return f;
    }

    QTemporaryDir dirs;
    std::unique_ptr<FakeFanCourier> fake;
};

TEST_F(FanLegacyTest, CsvUploadSendsTheFileAndKeepsACopy)
{
    const QString reply = fmxProcAWB->fncFanCourierScrieAWB(kClient, kUser, kPass, url(), fields());
    EXPECT_TRUE(reply.startsWith("1,1,3")) << reply.toStdString();
    ASSERT_EQ(fake->csvLines().size(), 1);
    const QStringList f = fake->csvLines()[0];
    // The fake splits the uploaded line into fields: 35 of them, with the name at 13, the county
    // and locality at 18 and 19, and the cash-on-delivery amount at 7.
    EXPECT_EQ(f.size(), 35);
    EXPECT_EQ(f.value(13), "Ion \"Popescu\", jr"); // quoted, its quotes doubled
    EXPECT_EQ(f.value(18) + "/" + f.value(19), "BUCURESTI/Sector 1") << "only \"Bucuresti\" exactly";
    EXPECT_EQ(f.value(7), "10.25");

    // a copy of the file stays in the user's application-data folder
    QStringList csv;
    // The copy is searched for recursively under the user folder, since its exact subfolder is not
    // fixed here.
    QDirIterator it(dirs.path() + "/user", {"zarvo*awb.csv"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        csv << it.next();
    ASSERT_EQ(csv.size(), 1);
    EXPECT_TRUE(QFileInfo(csv[0]).fileName().contains(QRegularExpression("^zarvo\\d{17}awb\\.csv$")));
    // The kept file starts with a line of 29 commas ended by CRLF, and the next line opens with a
    // quoted field.
    EXPECT_TRUE(wqivtest::readFile(csv[0]).startsWith(QByteArray(29, ',') + "\r\n\""));

    FanAwbFields b = fields();
    b.judet = QStringLiteral("Bucuresti");
    fmxProcAWB->fncFanCourierScrieAWB(kClient, kUser, kPass, url(), b);
    EXPECT_EQ(fake->csvLines().value(1).value(19), "Bucuresti");
}

TEST_F(FanLegacyTest, SecondClientTokenAndWrite)
{
    fmxProcAWB->GetToken(url(), kUser, kPass);
    // The token the client keeps is the first one the fake issued.
    EXPECT_EQ(fmxProcAWB->vTokenFanCourier, fake->issuedTokens().value(0));
    const QString reply = fmxProcAWB->fncFanCourierScrieAWB_V2(kClient, url(), fields());
    EXPECT_TRUE(reply.contains("awbNumber"));
    // Request 0 is the login, so request 1 is the write; in its JSON the locality is "Bucuresti"
    // even though the fields carry county "BUCURESTI" and locality "Sector 1".
    const QJsonObject sent = QJsonDocument::fromJson(fake->requests().value(1).body).object();
    EXPECT_EQ(sent.value("shipments").toArray().at(0)["recipient"]["address"]["locality"].toString(), "Bucuresti");

    // A wrong password makes the fake answer 401; the failure text carries the status and the
    // start of the body.
    EXPECT_TRUE(failureOf([&] { fmxProcAWB->GetToken(url(), kUser, QStringLiteral("gresit")); })
                    .startsWith("Eroare GetToken. StatusCode = 401. Err. {"));
    fake->fail("/login", Fault::NoToken);
    EXPECT_EQ(failureOf([&] { fmxProcAWB->GetToken(url(), kUser, kPass); }), "Eroare parsare GetToken.");
    fake->fail("/intern-awb", Fault::Status400);
    EXPECT_TRUE(failureOf([&] { fmxProcAWB->fncFanCourierScrieAWB_V2(kClient, url(), fields()); })
                    .startsWith("StatusCode = 400, content = {"));
}

TEST_F(FanLegacyTest, LegacyLabelsTrackingAndDeletion)
{
    fake->addAwb(QStringLiteral("3000000001"));
    // The HTML label is saved as awb.html; relative links are rewritten to the fake host over
    // https, while absolute links are left as they are.
    const QString html = fmxProcAWB->fncFanCourierPrintAWB_html(kClient, kUser, kPass, url(), "3000000001");
    EXPECT_EQ(QFileInfo(html).fileName(), "awb.html");
    const QByteArray page = wqivtest::readFile(html);
    const QByteArray site = "https://" + fake->host().toUtf8() + "/";
    EXPECT_TRUE(page.contains("href=\"" + site + "css/awb.css\"")) << page.toStdString();
    EXPECT_TRUE(page.contains("src=\"" + site + "images/logo.png\""));
    EXPECT_TRUE(page.contains("src='" + site + "barcode.php?nr=3000000001'"));
    EXPECT_TRUE(page.contains("href=\"https://www.example.ro/x\"")) << "absolute links stay";

    const QString pdf = fmxProcAWB->fncFanCourierPrintAWB(kClient, kUser, kPass, url(), "3000000001");
    EXPECT_EQ(wqivtest::readFile(pdf), FakeFanCourier::pdfFor("3000000001"));
    // an answer that is not a PDF keeps the label there is
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncFanCourierPrintAWB(kClient, kUser, kPass, url(), "3999"); }),
              "FanCourier nu a trimis eticheta PDF: AWB inexistent");
    EXPECT_EQ(wqivtest::readFile(pdf), FakeFanCourier::pdfFor("3000000001"));

    // The base64 call takes no URL argument, yet it decodes to the same PDF bytes the fake serves.
    EXPECT_EQ(net::base64Decode(fmxProcAWB->fncFanCourierPrintAWBb64(kClient, kUser, kPass, "3000000001").toLatin1()),
              FakeFanCourier::pdfFor("3000000001"));
    EXPECT_EQ(fmxProcAWB->fncFanCourierGetStatusAWB(kClient, kUser, kPass, "3000000001"),
              "AWB 3000000001: Expeditie in livrare");
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncFanCourierGetStatusAWB(kClient, kUser, kPass, "3999"); }),
              "Err: fncFanCourierGetStatusAWB , StatusCode=404");
    const auto rs = fake->requests();
    // The query is form-encoded: a space becomes +, & becomes %26, = becomes %3D and a quote %22,
    // so "p&a=ss \"" arrives as "p%26a%3Dss+%22".
    EXPECT_TRUE(rs.value(4).target.startsWith("/awb_tracking_integrat.php?username=fan+user&user_pass=p%26a%3Dss+%22"))
        << rs.value(4).target.toStdString();
    EXPECT_TRUE(rs.value(4).target.endsWith("&client_id=7032158&AWB=3000000001&display_mode=3"));

    // A 404 gives a message with the status code, while a 500 gives a different text carrying the
    // reason phrase.
    fake->fail("/view_awb_integrat_pdf.php", Fault::Status404);
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncFanCourierPrintAWBb64(kClient, kUser, kPass, "3000000001"); }),
              "Err: fncFanCourierPrintAWBb64 , StatusCode=404");
    fake->fail("/view_awb_integrat_pdf.php", Fault::Status500);
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncFanCourierPrintAWBb64(kClient, kUser, kPass, "3000000001"); }),
              "err. la preluare AWB de la FanCourier=Internal Server Error");

    // deletion: only "<awb> DELETED" removes the AWB here too
    wqivtest::companySql("insert into partener (partener) values ('FL-P') on conflict do nothing;"
                         "insert into doc (data_doc, tip_doc, nr_doc, partener) values ('2025-07-01', 'AVZ_C', 'FG-1', 'FL-P');"
                         "insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc)"
                         " values ('3000000001', 'Fan Courier', '2025-07-01', 'AVZ_C', 'FG-1')");
    ui::ScriptedDialogs dialogs;
    // A refused deletion returns an error string and shows the courier's own message in a dialog,
    // which ScriptedDialogs captures.
    EXPECT_EQ(fmxProcAWB->fncFanCourierStergeAWB(kClient, kUser, kPass, url(), "3999"), "Eroare la stergere AWB = 3999");
    EXPECT_EQ(dialogs.messages(), QStringList{"Mesaj de la FanCourier la stergerea AWB=AWB-ul 3999 nu poate fi sters"});
    EXPECT_EQ(fmxProcAWB->fncFanCourierStergeAWB(kClient, kUser, kPass, url(), "3000000001"), "OK");
    EXPECT_EQ(wqivtest::companyValue("select count(*) from awb where awb = '3000000001'"), "0");
}

TEST_F(FanLegacyTest, LivePdfLabelThatIsNotAPdfIsAFailureAndKeepsTheLastFile)
{
    fake->addAwb(QStringLiteral("2000000001"));
    const QString pdf = fmxProcAWB->fncFanCourierPrintAWBApi(kClient, kUser, kPass, url(), "2000000001");
    fake->fail("/awb/label", Fault::Custom, R"({"status":"fail","message":"AWB invalid"})");
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncFanCourierPrintAWBApi(kClient, kUser, kPass, url(), "2000000001"); }),
              R"(FanCourier nu a trimis eticheta PDF: {"status":"fail","message":"AWB invalid"})");
    EXPECT_EQ(wqivtest::readFile(pdf), FakeFanCourier::pdfFor("2000000001"));
}

TEST_F(FanLegacyTest, AwbNumberAndClientIdAreEncodedInEveryQuery)
{
    // The AWB holds a space, &, = and #, and the client id holds +; enc is the form-encoded AWB,
    // and + in the client id must become %2B.
    const QString odd = QStringLiteral("12 3&x=#");
    const QString client = QStringLiteral("70+32");
    const QByteArray enc = "12+3%26x%3D%23";
    // A new fake accepts the odd client id; only the live API host is redirected, since only live
    // calls follow.
    fake = std::make_unique<FakeFanCourier>(kUser, kPass, client);
    qputenv("WQIV_FAN_API_HOST", fake->host().toUtf8());
    fmxProcAWB->fncFanCourierGetStatusAWBApi(client, kUser, kPass, url(), odd);
    // These label calls are expected to fail, so their messages go unchecked; only the requests
    // they send matter.
    failureOf([&] { fmxProcAWB->fncFanCourierPrintAWBApi(client, kUser, kPass, url(), odd); });
    failureOf([&] { fmxProcAWB->fncFanCourierPrintAWBb64Api(client, kUser, kPass, url(), odd); });
    ui::ScriptedDialogs dialogs;
    fmxProcAWB->fncFanCourierStergeAWBApi(client, kUser, kPass, url(), odd);
    QList<QByteArray> targets;
    // Login requests are skipped, so the four targets left are the four calls above, in order.
    for (const auto &r : fake->requests())
        if (r.path() != "/login")
            targets << r.target;
    ASSERT_EQ(targets.size(), 4);
    EXPECT_EQ(targets[0], "/reports/awb/tracking?clientId=70%2B32&awb[]=" + enc + "&language=ro");
    // Both the PDF and the base64 label calls ask for the same label target.
    EXPECT_EQ(targets[1], "/awb/label?clientId=70%2B32&awbs[]=" + enc + "&pdf=1&language=ro");
    EXPECT_EQ(targets[2], "/awb/label?clientId=70%2B32&awbs[]=" + enc + "&pdf=1&language=ro");
    EXPECT_EQ(targets[3], "/awb?clientId=70%2B32&awb=" + enc);
}

} // namespace
