// The DPD, Sameday and Nemo Express operations of the courier client against fakes of the
// couriers' services (plain HTTP on loopback) and the test company database.

#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "services/couriers/u_fmxProcAWB.h"
#include "settings/AppConfig.h"

#include "DpdTestSupport.h"
#include "LocalServers.h"
#include "MisbehavingServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <set>

using namespace dpdtest;
using wqivtest::failureOf;

namespace {

// Fixture shared by every test below: each test gets its own temporary data home, a new set of
// fake courier servers and emptied company tables, and then calls the shared fmxProcAWB object
// directly, as the application would.
class DpdSamedayTest : public ::testing::Test
{
protected:
    // The order matters: the data home is checked and exported before the data folder is cleared,
    // and the fake servers exist before any account row names their port. The cached Sameday state
    // is reset last, so each test's first Sameday call must read the account again.
    void SetUp() override
    {
        // A temporary folder that could not be created would send the labels into a real data
        // folder, so the test stops here.
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        // the data folder may be shared by every test of the program (Qt's test mode of the
        // standard paths): nothing an earlier test (or repeat) left there is this one's
        QDir(AppConfig::dataDir()).removeRecursively();
        // A new fake per test means that recorded requests, registered AWBs, injected faults and
        // issued tokens all start empty. The tests rely on this when they expect the first Sameday
        // token to be "tok-1".
        fake = std::make_unique<FakeCouriers>();
        // Every table the tests write is emptied, so the counts from stored() and the string_agg
        // checks see only this test's rows.
        wqivtest::companySql(QStringLiteral("delete from firma_servicii_web; delete from awb_colete;"
                                            " delete from doc_poz; delete from awb; delete from doc;"));
        // fmxProcAWB outlives each test. Closing the account query and clearing the cached token
        // and base URL forces the next Sameday call to reread firma_servicii_web, which now points
        // at this test's fake port. The test without an account also expects the query to stay
        // inactive.
        fmxProcAWB->dsFirmaServiciiWeb->close();
        fmxProcAWB->vTokenSameDay.clear();
        fmxProcAWB->vBaseUrlSameDay.clear();
    }
    // Only the variable needs undoing; the temporary folder goes with the fixture.
    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    // Writes the single SameDay account row, with adresa_ip set to the loopback address and the
    // fake's port and protocol plain http. The password is spliced into an SQL literal, so its
    // single quotes are doubled first: a'b becomes a''b.
    void sameDayAccount()
    {
        wqivtest::companySql(
            QStringLiteral("insert into firma_servicii_web (firma, user_name, user_pass, protocol_transmisie, adresa_ip)"
                           " values ('SameDay', '%1', '%2', 'http', '127.0.0.1:%3')")
                .arg(kSdUser, QString(kSdPass).replace(u'\'', QStringLiteral("''")),
                     QString::number(QUrl(fake->base()).port())));
    }
    // Stores one AVZ_C document, one document line carrying the AWB and courier, the AWB row
    // itself, and one awb_colete row per parcel number. All of them share the same AWB and
    // courier, which is how the deletion tests can tell couriers apart for one number.
    static void storeAwb(const QString &nrDoc, const QString &awb, const QString &firma, const QStringList &colete)
    {
        QString sql = QStringLiteral(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa)"
            " values ('2025-05-02', 'AVZ_C', '%1', 'd-tester', 'd-tester', 'D-Client SRL', 'DM1');"
            "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, awb, firma_curier)"
            " values ('2025-05-02', 'AVZ_C', '%1', 1, 'D-Art', 2, 10, '%2', '%3');"
            "insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc)"
            " values ('%2', '%3', '2025-05-02', 'AVZ_C', '%1');")
                          .arg(nrDoc, awb, firma);
        // An empty list writes no parcel rows. The DPD label request then carries an empty parcels
        // parameter.
        for (const QString &c : colete)
            sql += QStringLiteral("insert into awb_colete (awb, firma_curier, nr_colet) values ('%1', '%2', '%3');")
                       .arg(awb, firma, c);
        wqivtest::companySql(sql);
    }
    static QString stored(const QString &awb)
    {
        return wqivtest::companyValue(QStringLiteral("select (select count(*) from awb where awb = '%1') || '/' ||"
                                                     " (select count(*) from doc_poz where awb = '%1')")
                                          .arg(awb));
    }
    // An unreadable file yields "<missing>" instead of an empty array, so a missing label can
    // never compare equal to an empty expected body.
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Paths returned by the client are passed through fromNativeSeparators before they are
    // compared with this.
    QString dataFile(const QString &name) const { return QDir(AppConfig::dataDir()).filePath(name); }

    // The DPD calls take the whole operation URL, ending in "?", and append their own query to it.
    QString dpdUrl(const char *op) const { return fake->base() + QString::fromLatin1(op); }

    // Becomes XDG_DATA_HOME in SetUp; its contents are removed when the fixture is destroyed.
    QTemporaryDir home;
    std::unique_ptr<FakeCouriers> fake;
};

// --- DPD

TEST_F(DpdSamedayTest, DpdLabelSendsAccountAndParcelsAndSavesTheReplyAsAwbPdf)
{
    // Two parcels. The fake answers with kPdf followed by the parcel numbers it received, joined
    // by '|', so the saved file shows exactly what was sent.
    storeAwb(QStringLiteral("D1"), QStringLiteral("8000001"), QStringLiteral("DPD"),
             {QStringLiteral("80000011"), QStringLiteral("80000012")});
    // Returns the path of the saved label.
    const QString path = fmxProcAWB->fncDPDPrintAWB(QStringLiteral("cid"), kDpdUser, kDpdPass, dpdUrl("/print?"),
                                                    QStringLiteral("8000001"));
    // The DPD label is always saved as awb.pdf, whatever the AWB. The Sameday and Nemo labels are
    // named after the AWB instead.
    EXPECT_EQ(QDir::fromNativeSeparators(path), dataFile(QStringLiteral("awb.pdf")));
    EXPECT_EQ(fileBytes(path), kPdf + "80000011|80000012");

    const auto rs = fake->requests();
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs[0].method, "GET");
    // The query is parsed from the text after the first '?', so these checks do not depend on the
    // path.
    const QUrlQuery q(QString::fromUtf8(rs[0].target.mid(rs[0].target.indexOf('?') + 1)));
    EXPECT_EQ(q.queryItemValue("format"), "pdf");
    EXPECT_EQ(q.queryItemValue("paperSize"), "A6");
    // DPD labels are requested by parcel numbers alone: the AWB number appears neither as a value
    // followed by '&' nor as shipmentId.
    EXPECT_FALSE(rs[0].target.contains("8000001&")) << "the AWB number itself is not sent";
    EXPECT_FALSE(q.hasQueryItem("shipmentId"));

    // No parcels: "&parcels=" with nothing after it; the earlier label is replaced.
    storeAwb(QStringLiteral("D2"), QStringLiteral("8000002"), QStringLiteral("DPD"), {});
    // A second print to the same file name. Passing the client id as {} shows it is not needed for
    // the request to succeed.
    fmxProcAWB->fncDPDPrintAWB({}, kDpdUser, kDpdPass, dpdUrl("/print?"), QStringLiteral("8000002"));
    EXPECT_TRUE(fake->requests().last().target.endsWith("&parcels="));
    // With no parcels the fake's reply is kPdf alone. A byte-for-byte equal file proves the
    // earlier label was overwritten, not appended to.
    EXPECT_EQ(fileBytes(path), kPdf);
}

TEST_F(DpdSamedayTest, DpdLabelFailureKeepsThePreviousLabel)
{
    // This print succeeds and leaves a known label. No parcels are stored for 8000003, so the file
    // holds kPdf alone.
    fmxProcAWB->fncDPDPrintAWB({}, kDpdUser, kDpdPass, dpdUrl("/print?"), QStringLiteral("8000003"));
    const QString path = dataFile(QStringLiteral("awb.pdf"));
    ASSERT_EQ(fileBytes(path), kPdf);

    // A wrong password gets a JSON error from the fake. The message quotes that body after its
    // prefix.
    EXPECT_TRUE(failureOf([&] {
                    fmxProcAWB->fncDPDPrintAWB({}, kDpdUser, QStringLiteral("gresit"), dpdUrl("/print?"),
                                               QStringLiteral("8000003"));
                }).startsWith(QStringLiteral("Eroare de la DPD= {\"error\"")));
    // The fake now answers every path that starts with "/print" with status 500 and this body,
    // until another fail() call replaces the fault. The message shows only the status, not the
    // body.
    fake->fail("/print", Fault::Status, 500, "boom");
    EXPECT_EQ(failureOf([&] {
                  fmxProcAWB->fncDPDPrintAWB({}, kDpdUser, kDpdPass, dpdUrl("/print?"), QStringLiteral("8000003"));
              }),
              QStringLiteral("StatusCode=500"));
    // A connection closed without a reply produces text from the network layer, so the test only
    // requires that the message is not empty.
    fake->fail("/print", Fault::HangUp);
    EXPECT_FALSE(failureOf([&] {
                     fmxProcAWB->fncDPDPrintAWB({}, kDpdUser, kDpdPass, dpdUrl("/print?"), QStringLiteral("8000003"));
                 }).isEmpty());
    // None of the three failures touched the file: a failed reply is never written over the
    // earlier label.
    EXPECT_EQ(fileBytes(path), kPdf);
}

TEST_F(DpdSamedayTest, DpdCancellationRemovesTheAwbOnlyWhenDpdAccepts)
{
    // One parcel is stored locally and the AWB is registered at the fake, so the final
    // cancellation can succeed.
    storeAwb(QStringLiteral("D4"), QStringLiteral("8000004"), QStringLiteral("DPD"), {QStringLiteral("1")});
    fake->addAwb(QStringLiteral("8000004"));

    // refused: wrong password, unknown shipment
    EXPECT_TRUE(failureOf([&] {
                    fmxProcAWB->fncDPDStergeAWB({}, kDpdUser, QStringLiteral("x"), dpdUrl("/shipment/cancel?"),
                                                QStringLiteral("8000004"));
                }).startsWith(QStringLiteral("Eroare de la DPD= {\"error\":{\"message\":\"Invalid")));
    // A refusal removes nothing, neither in the database nor at the fake.
    EXPECT_EQ(stored(QStringLiteral("8000004")), "1/1");
    EXPECT_TRUE(fake->hasAwb(QStringLiteral("8000004")));

    // Transport-level failures. An empty message means any non-empty text is accepted.
    struct Case
    {
        Fault fault;
        int status;
        QByteArray body;
        QString message; // empty: any
    };
    // A 404 with a body gives "StatusCode=404", while a 503 with an empty body gives "Failed
    // Here". The message therefore depends on both status and body, not on status alone.
    const Case cases[] = {
        {Fault::Status, 404, "nf", QStringLiteral("StatusCode=404")},
        {Fault::Status, 503, "", QStringLiteral("Failed Here")},
        {Fault::HangUp, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // The prefix "/shipment" also matches "/shipment/cancel".
        fake->fail("/shipment", c.fault, c.status, c.body);
        const QString msg = failureOf([&] {
            fmxProcAWB->fncDPDStergeAWB({}, kDpdUser, kDpdPass, dpdUrl("/shipment/cancel?"), QStringLiteral("8000004"));
        });
        if (c.message.isEmpty())
            EXPECT_FALSE(msg.isEmpty());
        else
            EXPECT_EQ(msg, c.message);
        EXPECT_EQ(stored(QStringLiteral("8000004")), "1/1");
    }
    // Replaces the injected fault with none. The prefix "-" matches no request path, since every
    // path starts with '/'.
    fake->fail("-", Fault::None);

    // An accepted cancellation returns an empty string. The AWB is gone at the fake, and both its
    // awb row and its document line are removed.
    EXPECT_EQ(fmxProcAWB->fncDPDStergeAWB({}, kDpdUser, kDpdPass, dpdUrl("/shipment/cancel?"),
                                          QStringLiteral("8000004")),
              QString());
    EXPECT_FALSE(fake->hasAwb(QStringLiteral("8000004")));
    EXPECT_EQ(stored(QStringLiteral("8000004")), "0/0");
    // The last request's query must carry comment=CancelAwb and shipmentId set to the AWB number.
    const QUrlQuery q(QString::fromUtf8(fake->requests().last().target.mid(fake->requests().last().target.indexOf('?') + 1)));
    EXPECT_EQ(q.queryItemValue("comment"), "CancelAwb");
    EXPECT_EQ(q.queryItemValue("shipmentId"), "8000004");
}

TEST_F(DpdSamedayTest, DpdCancellationWithAnyOther200BodyCountsAsSuccess)
{
    storeAwb(QStringLiteral("D5"), QStringLiteral("8000005"), QStringLiteral("DPD"), {});
    // The body contains "error" but is not JSON. Any 200 reply that is not recognised as a refusal
    // counts as accepted, and the local rows are removed.
    fake->fail("/shipment", Fault::Body, 200, "not json, error later \"error\"");
    fmxProcAWB->fncDPDStergeAWB({}, kDpdUser, kDpdPass, dpdUrl("/shipment/cancel?"), QStringLiteral("8000005"));
    EXPECT_EQ(stored(QStringLiteral("8000005")), "0/0");
}

TEST_F(DpdSamedayTest, DpdCancellationRefusalIsAnObjectWhoseFirstMemberIsError)
{
    struct Case
    {
        QByteArray body;
        bool refused;
    };
    const Case cases[] = {
        {" {\"error\":{\"message\":\"Shipment already picked up\"}}", true},
        {"\r\n{\"error\":{\"message\":\"x\"}}", true},
        {"\xEF\xBB\xBF{\"error\":{\"message\":\"x\"}}", true},
        {"{ \"error\" : \"x\", \"id\": 1}", true},
        {"{\"\\u0065rror\":\"x\"}", true},
        {"{\"id\":\"8000006\",\"error\":null}", false},
        {"[{\"error\":\"x\"}]", false},
        {"{\"result\":\"the error list is empty\"}", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.constData());
        // Every case stores the same document and AWB again, because an accepted case removes
        // them. The delete at the end of the loop clears whatever is left, so each case starts
        // with exactly "1/1".
        storeAwb(QStringLiteral("D6"), QStringLiteral("8000006"), QStringLiteral("DPD"), {});
        fake->fail("/shipment", Fault::Body, 200, c.body);
        const QString msg = failureOf([&] {
            fmxProcAWB->fncDPDStergeAWB({}, kDpdUser, kDpdPass, dpdUrl("/shipment/cancel?"), QStringLiteral("8000006"));
        });
        if (c.refused) {
            // The refusal is quoted verbatim after the prefix, including any leading whitespace or
            // byte order mark.
            EXPECT_EQ(msg, QStringLiteral("Eroare de la DPD= ") + QString::fromUtf8(c.body));
            EXPECT_EQ(stored(QStringLiteral("8000006")), "1/1") << "still at DPD, so still stored";
        } else {
            EXPECT_EQ(msg, QString());
            EXPECT_EQ(stored(QStringLiteral("8000006")), "0/0");
        }
        wqivtest::companySql(QStringLiteral("delete from awb; delete from doc_poz; delete from doc;"));
    }
}

// Another courier's AWB may carry the same number: cancelling the DPD one leaves it stored.
TEST_F(DpdSamedayTest, DpdCancellationLeavesAnotherCouriersAwbOfTheSameNumber)
{
    // The same number is stored for DPD (D6) and for Fan Courier (F6). The reply "{}" is an
    // acceptance.
    storeAwb(QStringLiteral("D6"), QStringLiteral("8000006"), QStringLiteral("DPD"), {QStringLiteral("80000061")});
    storeAwb(QStringLiteral("F6"), QStringLiteral("8000006"), QStringLiteral("Fan Courier"), {});
    fake->fail("/shipment", Fault::Body, 200, "{}");
    fmxProcAWB->fncDPDStergeAWB({}, kDpdUser, kDpdPass, dpdUrl("/shipment/cancel?"), QStringLiteral("8000006"));
    // Only the Fan Courier row survives. The remaining "1/1" is that row and its document line:
    // the deletion is limited to the DPD rows.
    EXPECT_EQ(wqivtest::companyValue(QStringLiteral("select string_agg(firma_curier || ':' || nr_doc, ' ') from awb"
                                                    " where awb = '8000006'")),
              QStringLiteral("Fan Courier:F6"));
    EXPECT_EQ(stored(QStringLiteral("8000006")), "1/1");
}

// A refusal of several megabytes (a few kilobytes gzipped) is quoted by its start: the box
// shows a short message and "Detalii" a bounded rest, and the AWB stays stored.
TEST_F(DpdSamedayTest, AMultiMegabyteRefusalIsShownByItsStartWithABoundedRestBehindDetails)
{
    // Only the Sameday case needs this account; it does not affect the other two.
    sameDayAccount();
    // 4 MiB of 'x' goes into each refusal body, far beyond what a message box or its details may
    // show.
    const QByteArray filler(4 * 1024 * 1024, 'x');
    const QString nemoUrl = fake->base() + QStringLiteral("/nemo");
    struct Case
    {
        const char *awb, *firma, *prefix;
        Fault fault;
        int status;
        QByteArray body;
        QString lead;
        std::function<void()> cancel;
    };
    // Each case gives the AWB and courier to store, the path prefix to fail, the fault, the
    // expected start of the shown message and the call that cancels.
    const Case cases[] = {
        {"8000008", "DPD", "/shipment", Fault::Body, 200, "{\"error\":{\"message\":\"" + filler + "\"}}",
         QStringLiteral("Eroare de la DPD= {\"error\":{\"message\":\"xxx"),
         [&] { fmxProcAWB->fncDPDStergeAWB({}, kDpdUser, kDpdPass, dpdUrl("/shipment/cancel?"), "8000008"); }},
        {"1SD8", "SameDay", "/api/awb/", Fault::Status, 400, "{\"message\":\"" + filler + "\"}",
         QStringLiteral("Error Message = {\"message\":\"xxx"),
         [&] { fmxProcAWB->fncSameDayStergeAWB(QStringLiteral("1SD8")); }},
        {"N800", "NemoExpres", "/nemo/change_status", Fault::Status, 400, "{\"error\":\"" + filler + "\"}",
         QStringLiteral("Error Message = {\"error\":\"xxx"),
         [&] { fmxProcAWB->fncNemoStergeAWB(nemoUrl, QStringLiteral("k"), QStringLiteral("N800")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firma);
        storeAwb(QStringLiteral("R-") + QString::fromLatin1(c.awb), QString::fromLatin1(c.awb),
                 QString::fromLatin1(c.firma), {});
        fake->fail(c.prefix, c.fault, c.status, c.body);
        // Collects the error dialogs and their details instead of showing them, for the lifetime
        // of this object.
        ui::ScriptedDialogs dialogs;
        // runGuarded returns false here because the cancellation failed and its error was reported
        // as a dialog.
        EXPECT_FALSE(ui::runGuarded(c.cancel));
        ASSERT_EQ(dialogs.errors().size(), 1);
        const QString text = dialogs.errors()[0];
        const QString details = dialogs.errorDetails()[0];
        EXPECT_TRUE(text.startsWith(c.lead)) << text.left(80).toStdString();
        // The short text ends with the truncation note and stays within 400 characters. The
        // details start with at least 1000 'x' and stay within messageDetailsMaxChars plus 64.
        EXPECT_TRUE(text.endsWith(QStringLiteral("... [raspuns trunchiat; restul este la \"Detalii\"]")));
        EXPECT_LE(text.size(), 400);
        EXPECT_TRUE(details.startsWith(QString(1000, u'x')));
        EXPECT_LE(details.size(), ui::messageDetailsMaxChars + 64);
        // A refused cancellation, however large its reply, keeps the AWB stored.
        EXPECT_EQ(stored(QString::fromLatin1(c.awb)), "1/1");
    }
}

// --- Sameday

TEST_F(DpdSamedayTest, WithoutASamedayAccountEveryOperationFailsAndSendsNothing)
{
    // Every Sameday operation fails with this message before any request is sent, and the account
    // query is left closed.
    const QString msg = QStringLiteral("Nu aveti setate credentiale pentru firma de curier SameDay.");
    EXPECT_EQ(failureOf([&] { fmxProcAWB->GetTokenSameDay(); }), msg);
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncSameDayPrintAwb(QStringLiteral("pdf"), QStringLiteral("1")); }), msg);
    EXPECT_EQ(failureOf([&] { fmxProcAWB->GetStatusAWBSameDay(QStringLiteral("1")); }), msg);
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncSameDayStergeAWB(QStringLiteral("1")); }), msg);
    EXPECT_TRUE(fake->requests().isEmpty());
    EXPECT_FALSE(fmxProcAWB->dsFirmaServiciiWeb->active());
}

TEST_F(DpdSamedayTest, SamedayAuthenticationSendsCredentialHeadersAndKeepsTokenAndBase)
{
    sameDayAccount();
    // Authentication is a POST to /api/authenticate with an empty body. The fake issues "tok-1",
    // which is kept in vTokenSameDay. The base URL is built from the account's protocol and
    // adresa_ip, so it equals the fake's base.
    fmxProcAWB->GetTokenSameDay();
    const auto rs = fake->requests();
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs[0].method, "POST");
    EXPECT_EQ(rs[0].target, "/api/authenticate");
    EXPECT_EQ(rs[0].body, "");
    EXPECT_EQ(fmxProcAWB->vTokenSameDay, QStringLiteral("tok-1"));
    EXPECT_EQ(fmxProcAWB->vBaseUrlSameDay, fake->base());
    EXPECT_TRUE(fmxProcAWB->dsFirmaServiciiWeb->active());

    // a second authentication refreshes the open account query and replaces the token
    fmxProcAWB->GetTokenSameDay();
    EXPECT_EQ(fmxProcAWB->vTokenSameDay, QStringLiteral("tok-2"));
}

TEST_F(DpdSamedayTest, AFailedSamedayAuthenticationStopsTheOperation)
{
    sameDayAccount();
    // The AWB is stored and registered at the fake, so only a failed authentication can explain
    // why it is not deleted.
    storeAwb(QStringLiteral("S0"), QStringLiteral("1SD0"), QStringLiteral("SameDay"), {});
    fake->addAwb(QStringLiteral("1SD0"));
    struct Case
    {
        Fault fault;
        int status;
        QByteArray body;
        QString message;
    };
    // A 401 is reported with its status, and a 502 with an empty body as "Failed Here". A reply
    // that is not JSON, lacks a token, holds a token with CR LF in it or is an array all give
    // "Error Message". A hang-up gives any non-empty message.
    const Case cases[] = {
        {Fault::Status, 401, "{}", QStringLiteral("Eroare token, StatusCode = 401")},
        {Fault::Status, 502, "", QStringLiteral("Failed Here")},
        {Fault::NotJson, 0, {}, QStringLiteral("Error Message")},
        {Fault::Body, 200, R"({"expire_at":"x"})", QStringLiteral("Error Message")},
        {Fault::Body, 200, R"({"token":"a\r\nX-Evil: 1"})", QStringLiteral("Error Message")},
        {Fault::Body, 200, R"([{"token":"t"}])", QStringLiteral("Error Message")},
        {Fault::HangUp, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.constData());
        // Exactly one request is added per case, the authentication, so no DELETE is sent and the
        // AWB stays stored.
        const int before = fake->requests().size();
        fake->fail("/api/authenticate", c.fault, c.status, c.body);
        const QString msg = failureOf([&] { fmxProcAWB->fncSameDayStergeAWB(QStringLiteral("1SD0")); });
        if (c.message.isEmpty())
            EXPECT_FALSE(msg.isEmpty());
        else
            EXPECT_EQ(msg, c.message);
        EXPECT_EQ(fake->requests().size(), before + 1) << "only the authentication was sent";
        EXPECT_EQ(stored(QStringLiteral("1SD0")), "1/1");
    }
}

TEST_F(DpdSamedayTest, SamedayLabelsArePdfAndHtmlFilesReplacedAtEachPrint)
{
    sameDayAccount();
    fake->addAwb(QStringLiteral("1SD1"));
    // Each print authenticates first, which is why the two downloads carry "tok-1" and "tok-2".
    // Files are named Awb_<nr>.<format> in the data folder, and the download path asks for A4, the
    // format and "inline".
    const QString pdf = fmxProcAWB->fncSameDayPrintAwb(QStringLiteral("pdf"), QStringLiteral("1SD1"));
    const QString html = fmxProcAWB->fncSameDayPrintAwb(QStringLiteral("html"), QStringLiteral("1SD1"));
    EXPECT_EQ(QDir::fromNativeSeparators(pdf), dataFile(QStringLiteral("Awb_1SD1.pdf")));
    EXPECT_EQ(QDir::fromNativeSeparators(html), dataFile(QStringLiteral("Awb_1SD1.html")));
    EXPECT_EQ(fileBytes(pdf), kPdf + " 1SD1");
    EXPECT_EQ(fileBytes(html), "<html>label</html> 1SD1");
    EXPECT_EQ(fake->paths(), (QStringList{"POST /api/authenticate", "GET /api/awb/download/1SD1/A4/pdf/inline",
                                          "POST /api/authenticate", "GET /api/awb/download/1SD1/A4/html/inline"}));
    const auto rs = fake->requests();
    EXPECT_EQ(rs[1].header("X-AUTH-TOKEN"), "tok-1");
    EXPECT_EQ(rs[3].header("X-AUTH-TOKEN"), "tok-2");

    // failures leave the earlier file as it was
    fake->fail("/api/awb/download", Fault::Status, 403, "{}");
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncSameDayPrintAwb(QStringLiteral("pdf"), QStringLiteral("1SD1")); }),
              QStringLiteral("Error Message, StatusCode = 403"));
    fake->fail("/api/awb/download", Fault::HangUp);
    EXPECT_FALSE(failureOf([&] { fmxProcAWB->fncSameDayPrintAwb(QStringLiteral("pdf"), QStringLiteral("1SD1")); })
                     .isEmpty());
    EXPECT_EQ(fileBytes(pdf), kPdf + " 1SD1");
    fake->fail("-", Fault::None);
    // An AWB the fake does not know is answered with 404.
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncSameDayPrintAwb(QStringLiteral("pdf"), QStringLiteral("nope")); }),
              QStringLiteral("Error Message, StatusCode = 404"));
    // an AWB number cannot steer the file out of the folder, nor the request to another resource
    EXPECT_FALSE(failureOf([&] { fmxProcAWB->fncSameDayPrintAwb(QStringLiteral("pdf"), QStringLiteral("../x")); })
                     .isEmpty());
    EXPECT_TRUE(fake->requests().last().target.startsWith("/api/awb/download/..%2Fx/"));
}

TEST_F(DpdSamedayTest, SamedayStatusIsWrittenToTheAwbRow)
{
    sameDayAccount();
    storeAwb(QStringLiteral("S2"), QStringLiteral("1SD2"), QStringLiteral("SameDay"), {});
    // A DPD row with the same number checks that the status is written only to the SameDay row.
    storeAwb(QStringLiteral("S2b"), QStringLiteral("1SD2"), QStringLiteral("DPD"), {});
    fake->addAwb(QStringLiteral("1SD2"), QStringLiteral("Livrat"));
    // The status is read with a GET on /api/client/awb/<nr>/status, carrying the token from that
    // call's own authentication.
    fmxProcAWB->GetStatusAWBSameDay(QStringLiteral("1SD2"));
    EXPECT_EQ(fake->paths().last(), "GET /api/client/awb/1SD2/status");
    EXPECT_EQ(fake->requests().last().header("X-AUTH-TOKEN"), "tok-1");
    // the instant the courier's text names, in the server's clock as every status time
    EXPECT_EQ(wqivtest::companyValue(QStringLiteral(
                  "select string_agg(firma_curier || ':' || coalesce(status, '-') || ':' ||"
                  " coalesce((data_status = '2026-11-05T14:30:00+02:00'::timestamptz::timestamp)::text, '-'),"
                  " ',' order by firma_curier) from awb where awb = '1SD2'")),
              "DPD:-:-,SameDay:Livrat:true");
}

TEST_F(DpdSamedayTest, SamedayStatusFailuresWriteNothing)
{
    sameDayAccount();
    storeAwb(QStringLiteral("S3"), QStringLiteral("1SD3"), QStringLiteral("SameDay"), {});
    fake->addAwb(QStringLiteral("1SD3"));
    // The message used when the reply is not JSON or has no expeditionStatus.
    const QString noExp = QStringLiteral("Eroare la preluare status SameDay(expeditionStatus).");
    struct Case
    {
        Fault fault;
        int status;
        QByteArray body;
        QString message; // empty: any
    };
    // A 404 quotes the body, and a 500 with an empty body gives "Failed Here". An expeditionStatus
    // without a status, without a date, or with a date that cannot be read fails with any message.
    const Case cases[] = {
        {Fault::Status, 404, "{\"message\":\"nu exista\"}", QStringLiteral("Error Message = {\"message\":\"nu exista\"}")},
        {Fault::Status, 500, "", QStringLiteral("Failed Here")},
        {Fault::NotJson, 0, {}, noExp},
        {Fault::Body, 200, R"({"summary":{}})", noExp},
        {Fault::Body, 200, R"({"expeditionStatus":{"status":"Livrat"}})", {}},
        {Fault::Body, 200, R"({"expeditionStatus":{"statusDate":"2026-01-01T00:00:00"}})", {}},
        {Fault::Body, 200, R"({"expeditionStatus":{"status":"x","statusDate":"nu e data"}})", {}},
        // libpq would store the text cut at the NUL: "Livrat"
        {Fault::Body, 200, R"({"expeditionStatus":{"status":"Livrat\u0000 partial - colet lipsa","statusDate":"2026-01-01T10:00:00"}})",
         QStringLiteral("Valoarea parametrului :pStatus (\"Livrat\") contine caracterul NUL (U+0000), pe care baza de date"
                        " nu il poate pastra; nu s-a trimis nimic.")},
        {Fault::HangUp, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body.constData());
        fake->fail("/api/client", c.fault, c.status, c.body);
        const QString msg = failureOf([&] { fmxProcAWB->GetStatusAWBSameDay(QStringLiteral("1SD3")); });
        if (c.message.isEmpty())
            EXPECT_FALSE(msg.isEmpty());
        else
            EXPECT_EQ(msg, c.message);
        // After each case status and data_status are both still null, so the result is "--".
        EXPECT_EQ(wqivtest::companyValue(QStringLiteral(
                      "select coalesce(status, '-') || coalesce(data_status::text, '-') from awb where awb = '1SD3'")),
                  "--");
    }
}

TEST_F(DpdSamedayTest, SamedayDeletionRemovesTheAwbOnlyOn204)
{
    sameDayAccount();
    storeAwb(QStringLiteral("S4"), QStringLiteral("1SD4"), QStringLiteral("SameDay"), {});
    fake->addAwb(QStringLiteral("1SD4"));

    // A 200, even one that says deleted, is not success: the message quotes the body and the AWB
    // stays.
    fake->fail("/api/awb/", Fault::Body, 200, "{\"deleted\":true}");
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncSameDayStergeAWB(QStringLiteral("1SD4")); }),
              QStringLiteral("Error Message = {\"deleted\":true}"));
    EXPECT_EQ(stored(QStringLiteral("1SD4")), "1/1");
    fake->fail("/api/awb/", Fault::HangUp);
    EXPECT_FALSE(failureOf([&] { fmxProcAWB->fncSameDayStergeAWB(QStringLiteral("1SD4")); }).isEmpty());
    EXPECT_EQ(stored(QStringLiteral("1SD4")), "1/1");
    fake->fail("-", Fault::None);

    // With no fault the fake answers the DELETE in the way the client accepts, so it returns an
    // empty string. The token sent is the last one the fake issued.
    EXPECT_EQ(fmxProcAWB->fncSameDayStergeAWB(QStringLiteral("1SD4")), QString());
    EXPECT_EQ(fake->paths().last(), "DELETE /api/awb/1SD4");
    EXPECT_EQ(fake->requests().last().header("X-AUTH-TOKEN"), fake->tokens().last().toUtf8());
    EXPECT_FALSE(fake->hasAwb(QStringLiteral("1SD4")));
    EXPECT_EQ(stored(QStringLiteral("1SD4")), "0/0");

    // gone at the courier: 404 with its message, and nothing else removed
    storeAwb(QStringLiteral("S5"), QStringLiteral("1SD5"), QStringLiteral("SameDay"), {});
    EXPECT_TRUE(failureOf([&] { fmxProcAWB->fncSameDayStergeAWB(QStringLiteral("1SD5")); })
                    .startsWith(QStringLiteral("Error Message = {")));
    EXPECT_EQ(stored(QStringLiteral("1SD5")), "1/1");
}

// --- Nemo Express

// The status time is an instant: stored in the server's clock (as the server's own times are),
// whatever offset the workstation has. Servers half and three quarters of an hour off any
// whole-hour zone, so that no workstation clock can pass for theirs.
TEST_F(DpdSamedayTest, NemoStatusTimeIsStoredInTheServersClock)
{
    const QString url = fake->base() + QStringLiteral("/nemo");
    storeAwb(QStringLiteral("N1"), QStringLiteral("N100"), QStringLiteral("NemoExpres"), {});
    fake->addAwb(QStringLiteral("N100"), QStringLiteral("livrat"));
    // alter role ... in database sets the default time zone only for new sessions of this role in
    // the company database. The open connection keeps its zone until it is closed.
    const QString roleInDb = QStringLiteral("alter role current_user in database \"%1\" ")
                                 .arg(wqivtest::TestDatabases::instance().companyDb());
    for (const char *zone : {"America/St_Johns", "Asia/Kathmandu"}) {
        SCOPED_TRACE(zone);
        wqivtest::companySql(roleInDb + QStringLiteral("set TimeZone = '%1'").arg(zone));
        // The destructor resets the zone and closes the connection even when an expectation fails.
        // An exception from the reset is reported as a test failure instead of leaving the
        // destructor.
        struct Reset
        {
            QString sql;
            ~Reset()
            {
                try {
                    wqivtest::companySql(sql);
                } catch (const std::exception &e) {
                    ADD_FAILURE() << e.what();
                }
                dmCon->conQiv->close();
            }
        } reset{roleInDb + QStringLiteral("reset TimeZone")};
        // Without this close, the client would reuse a session that still has the previous zone.
        dmCon->conQiv->close(); // the next session starts with the server's zone
        // The key contains a space and '&', characters that must be encoded to survive in a query
        // string.
        fmxProcAWB->fncGetStatusAWBNemo(url, QStringLiteral("nemo key&1"), QStringLiteral("N100"));
        // Both sides are computed by the server in the same zone, so the expected text and the
        // equality test follow whatever offset that zone has.
        EXPECT_EQ(wqivtest::companyValue(
                      QStringLiteral("select data_status::text || ' ' || (data_status = to_timestamp(1762353000) at time zone '%1')::text"
                                     " from awb where awb = 'N100'").arg(zone)),
                  wqivtest::companyValue(QStringLiteral("select (to_timestamp(1762353000) at time zone '%1')::text || ' true'").arg(zone)));
    }
}

TEST_F(DpdSamedayTest, NemoExpressStatusLabelsAndCancellation)
{
    const QString url = fake->base() + QStringLiteral("/nemo");
    const QString key = QStringLiteral("nemo key&1");
    storeAwb(QStringLiteral("N1"), QStringLiteral("N100"), QStringLiteral("NemoExpres"), {});
    fake->addAwb(QStringLiteral("N100"), QStringLiteral("livrat"));

    // The status and its time come from the fake's get_status reply for N100.
    fmxProcAWB->fncGetStatusAWBNemo(url, key, QStringLiteral("N100"));
    // seconds since 1970 in UTC, stored in the local time of the session
    EXPECT_EQ(wqivtest::companyValue(QStringLiteral(
                  "select status || '|' || (data_status = to_timestamp(1762353000)::timestamp)::text"
                  " from awb where awb = 'N100'")),
              "livrat|true");

    // The HTML label is saved and its path returned; the file holds what the fake sent.
    EXPECT_EQ(fileBytes(fmxProcAWB->fncNemoPrintAWB_html(url, key, QStringLiteral("N100"))), "<html>nemo</html>");
    // The PDF is saved as Awb_N100.pdf in the data folder.
    const QString pdf = fmxProcAWB->fncNemoPrintAWB(url, key, QStringLiteral("N100"));
    EXPECT_EQ(QDir::fromNativeSeparators(pdf), dataFile(QStringLiteral("Awb_N100.pdf")));
    EXPECT_EQ(fileBytes(pdf), kPdf);

    // A wrong key is refused with a JSON message quoted after "Error Message = ", and the AWB
    // stays stored.
    EXPECT_TRUE(failureOf([&] { fmxProcAWB->fncNemoStergeAWB(url, QStringLiteral("gresit"), QStringLiteral("N100")); })
                    .startsWith(QStringLiteral("Error Message = {")));
    EXPECT_EQ(stored(QStringLiteral("N100")), "1/1");
    // A reply without a date fails. The reply with an error member is quoted verbatim, and the
    // stored status stays "livrat".
    fake->fail("/nemo/get_status", Fault::Body, 200, R"({"data":{"status":"x"}})");
    EXPECT_FALSE(failureOf([&] { fmxProcAWB->fncGetStatusAWBNemo(url, key, QStringLiteral("N100")); }).isEmpty());
    fake->fail("/nemo/get_status", Fault::Body, 200, R"({"error":"nu"})");
    EXPECT_EQ(failureOf([&] { fmxProcAWB->fncGetStatusAWBNemo(url, key, QStringLiteral("N100")); }),
              QStringLiteral(R"({"error":"nu"})"));
    EXPECT_EQ(wqivtest::companyValue(QStringLiteral("select status from awb where awb = 'N100'")), "livrat");
    fake->fail("-", Fault::None);

    // another courier's AWB of the same number stays stored
    storeAwb(QStringLiteral("F1"), QStringLiteral("N100"), QStringLiteral("Fan Courier"), {});
    EXPECT_EQ(fmxProcAWB->fncNemoStergeAWB(url, key, QStringLiteral("N100")), QString());
    EXPECT_FALSE(fake->hasAwb(QStringLiteral("N100")));
    EXPECT_EQ(wqivtest::companyValue(QStringLiteral("select string_agg(firma_curier || ':' || nr_doc, ' ') from awb"
                                                    " where awb = 'N100'")),
              QStringLiteral("Fan Courier:F1"));
    EXPECT_EQ(stored(QStringLiteral("N100")), "1/1");
}

// A status time outside what a date can hold is refused before any conversion, and the stored
// status stays as it was.
TEST_F(DpdSamedayTest, NemoStatusTimesOutOfRangeAreRefused)
{
    const QString url = fake->base() + QStringLiteral("/nemo");
    const QString key = QStringLiteral("nemo key&1");
    storeAwb(QStringLiteral("N2"), QStringLiteral("N200"), QStringLiteral("NemoExpres"), {});
    fake->addAwb(QStringLiteral("N200"), QStringLiteral("livrat"));
    // A known status, so any write made by a refused reply would show.
    wqivtest::companySql(QStringLiteral("update awb set status = 'initial' where awb = 'N200'"));

    // Numbers too large or too small for a date, written as JSON numbers or as strings, and a
    // string with a trailing character. Each case must fail with a message containing the
    // invalid-date text and leave the status "initial".
    const QByteArray dates[] = {"1e300", "-1e300", "9.3e18", "-9.3e18", "253402214400", "-62135510401",
                                "\"99999999999999999999\"", "\"253402214400\"", "\"1762353000x\""};
    for (const QByteArray &d : dates) {
        SCOPED_TRACE(d.toStdString());
        fake->fail("/nemo/get_status", Fault::Body, 200, R"({"data":{"status":"livrat","date":)" + d + "}}");
        const QString message = failureOf([&] { fmxProcAWB->fncGetStatusAWBNemo(url, key, QStringLiteral("N200")); });
        EXPECT_TRUE(message.contains(QStringLiteral("nu este o data valida"))) << message.toStdString();
        EXPECT_EQ(wqivtest::companyValue(QStringLiteral("select status from awb where awb = 'N200'")), "initial");
    }
    // The last second accepted and a count in text are dates.
    for (const QByteArray &d : {QByteArray("253402214399"), QByteArray("\"1762353000\"")}) {
        SCOPED_TRACE(d.toStdString());
        fake->fail("/nemo/get_status", Fault::Body, 200, R"({"data":{"status":"livrat","date":)" + d + "}}");
        fmxProcAWB->fncGetStatusAWBNemo(url, key, QStringLiteral("N200"));
        EXPECT_EQ(wqivtest::companyValue(QStringLiteral("select status from awb where awb = 'N200'")), "livrat");
        wqivtest::companySql(QStringLiteral("update awb set status = 'initial' where awb = 'N200'"));
    }
}

// A status that is no text (or no usable text) is refused, naming the courier and showing a
// short excerpt of what came, and the stored status stays: written as text it once replaced
// the stored one with nothing, "true" or "1e+300".
TEST_F(DpdSamedayTest, NemoStatusesThatAreNoTextAreRefused)
{
    const QString url = fake->base() + QStringLiteral("/nemo");
    const QString key = QStringLiteral("nemo key&1");
    storeAwb(QStringLiteral("N3"), QStringLiteral("N300"), QStringLiteral("NemoExpres"), {});
    fake->addAwb(QStringLiteral("N300"), QStringLiteral("livrat"));
    wqivtest::companySql(QStringLiteral("update awb set status = 'initial' where awb = 'N300'"));

    // %1 receives a compact excerpt of the JSON value that came in place of text.
    const QString notText = QStringLiteral("Nemo Express: statusul primit pentru AWB-ul N300 nu este text (%1); "
                                           "statusul inregistrat a ramas neschimbat.");
    struct Case { QByteArray data; QString message; };
    // Objects, arrays, booleans and numbers are "not text", with 1e300 echoed as "1e+300". A long
    // array is cut after 80 characters ('[' and '"' plus 78 'a') followed by "...". Empty or blank
    // text has its own message. 501 characters is too long and shows its first 80. A null status
    // or a non-numeric date is reported as missing.
    const Case cases[] = {
        {R"({"status":{"cod":7},"date":1762353000})", notText.arg(R"({"cod":7})")},
        {R"({"status":{"cod":7}})", notText.arg(R"({"cod":7})")},
        {R"({"status":[],"date":1762353000})", notText.arg("[]")},
        {R"({"status":true,"date":1762353000})", notText.arg("true")},
        {R"({"status":1e300,"date":1762353000})", notText.arg("1e+300")},
        {R"({"status":7,"date":1762353000})", notText.arg("7")},
        {R"({"status":[")" + QByteArray(500, 'a') + R"("],"date":1762353000})",
         notText.arg(QStringLiteral("[\"") + QString(78, 'a') + QStringLiteral("..."))},
        {R"({"status":"","date":1762353000})",
         QStringLiteral("Nemo Express: statusul primit pentru AWB-ul N300 este gol; statusul inregistrat a ramas "
                        "neschimbat.")},
        {R"({"status":"  ","date":1762353000})",
         QStringLiteral("Nemo Express: statusul primit pentru AWB-ul N300 este gol; statusul inregistrat a ramas "
                        "neschimbat.")},
        {R"({"status":")" + QByteArray(501, 'b') + R"(","date":1762353000})",
         QStringLiteral("Nemo Express: statusul primit pentru AWB-ul N300 are peste 500 de caractere (") +
             QString(80, 'b') + QStringLiteral("...); statusul inregistrat a ramas neschimbat.")},
        {R"({"status":null,"date":1762353000})",
         QStringLiteral("Nemo Express: raspunsul pentru AWB-ul N300 nu are status (status); statusul inregistrat a "
                        "ramas neschimbat.")},
        {R"({"status":"livrat","date":true})",
         QStringLiteral("Nemo Express: raspunsul pentru AWB-ul N300 nu are data statusului (date); statusul "
                        "inregistrat a ramas neschimbat.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        fake->fail("/nemo/get_status", Fault::Body, 200, R"({"data":)" + c.data + "}");
        EXPECT_EQ(failureOf([&] { fmxProcAWB->fncGetStatusAWBNemo(url, key, QStringLiteral("N300")); }).toStdString(),
                  c.message.toStdString());
        EXPECT_EQ(wqivtest::companyValue(QStringLiteral("select status from awb where awb = 'N300'")), "initial");
    }
    // text is stored as it came, up to the column's size
    for (const QByteArray &status : {QByteArray(" in tranzit "), QByteArray(500, 'c')}) {
        fake->fail("/nemo/get_status", Fault::Body, 200,
                   R"({"data":{"status":")" + status + R"(","date":1762353000}})");
        EXPECT_EQ(failureOf([&] { fmxProcAWB->fncGetStatusAWBNemo(url, key, QStringLiteral("N300")); }), QString());
        EXPECT_EQ(wqivtest::companyValue(QStringLiteral("select status from awb where awb = 'N300'")),
                  QString::fromUtf8(status));
    }
}

// Each courier against the ways its server fails, under short time-outs from the settings: the
// message names the courier, and the stored AWB and its status stay as they were.
TEST_F(DpdSamedayTest, CourierServersThatFailLeaveEverythingAsItWas)
{
    // Three local servers: the test expects no reply from the first in time, something that is not
    // a usable reply from the second, and a rejected certificate from the HTTPS one.
    wqivtest::MisbehavingServer silent(wqivtest::Misbehaviour::Silent);
    wqivtest::MisbehavingServer garbage(wqivtest::Misbehaviour::Garbage);
    wqivtest::HttpTestServer https(true); // a self-signed certificate
    // Each case holds a label for the trace, the base URL, the text expected in the message, the
    // text expected in the details, and whether short time-outs apply. The garbage case expects
    // empty strings, which every message contains, so there only the courier prefix and the
    // absence of the password are checked.
    struct Failure { const char *what; QString base; QString expected; QString detail; bool silent; };
    // A free loopback port has no listener, so the connection is refused.
    const Failure failures[] = {
        {"refused connection", QStringLiteral("http://127.0.0.1:%1").arg(wqivtest::freeLoopbackPort()),
         QStringLiteral("conexiunea a fost refuzata. Verificati adresa si conexiunea la retea."),
         QStringLiteral("Couldn't connect"), false},
        {"silent server", QStringLiteral("http://127.0.0.1:%1").arg(silent.port()),
         QStringLiteral("nu a raspuns in 0.5 s."), QStringLiteral("within 0.5 s"), true},
        {"garbage reply", QStringLiteral("http://127.0.0.1:%1").arg(garbage.port()), QString(), QString(), false},
        {"unknown certificate", https.baseUrl(), QStringLiteral("certificatul serverului nu a fost acceptat"),
         QStringLiteral("certificate"), false},
    };
    // One AWB per courier, each with the status "initial", so a failed call that wrote anything
    // would show in the final check.
    storeAwb(QStringLiteral("F1"), QStringLiteral("8000009"), QStringLiteral("DPD"), {QStringLiteral("1")});
    storeAwb(QStringLiteral("F2"), QStringLiteral("1SD9"), QStringLiteral("SameDay"), {});
    storeAwb(QStringLiteral("F3"), QStringLiteral("N900"), QStringLiteral("NemoExpres"), {});
    wqivtest::companySql(QStringLiteral("update awb set status = 'initial'"));
    const QString key = QStringLiteral("nemo key&1");

    struct Operation { QString courier; std::function<void(const QString &base)> call; };
    const Operation operations[] = {
        {QStringLiteral("DPD"),
         [&](const QString &base) {
             fmxProcAWB->fncDPDStergeAWB({}, kDpdUser, kDpdPass, base + QStringLiteral("/shipment/cancel?"),
                                         QStringLiteral("8000009"));
         }},
        {QStringLiteral("DPD"),
         [&](const QString &base) {
             fmxProcAWB->fncDPDPrintAWB({}, kDpdUser, kDpdPass, base + QStringLiteral("/print?"),
                                        QStringLiteral("8000009"));
         }},
        {QStringLiteral("Sameday"),
         [&](const QString &base) {
             // The Sameday account is rewritten for each failure, with the scheme and port of the
             // failing server, so that the authentication goes there.
             const QUrl u(base);
             wqivtest::companySql(
                 QStringLiteral("delete from firma_servicii_web; insert into firma_servicii_web"
                                " (firma, user_name, user_pass, protocol_transmisie, adresa_ip)"
                                " values ('SameDay', 'u', 'p', '%1', '127.0.0.1:%2')")
                     .arg(u.scheme())
                     .arg(u.port()));
             fmxProcAWB->fncSameDayStergeAWB(QStringLiteral("1SD9"));
         }},
        {QStringLiteral("Nemo Express"),
         [&](const QString &base) { fmxProcAWB->fncGetStatusAWBNemo(base + QStringLiteral("/nemo"), key, "N900"); }},
    };
    for (const Operation &op : operations) {
        for (const Failure &f : failures) {
            SCOPED_TRACE(op.courier.toStdString() + ", " + f.what);
            // only a silent server is met with short time-outs; the others must not wait for one
            const QByteArray bound = f.silent ? "0.5" : "20";
            qputenv("WQIV_TIMEOUT_CONNECT", bound);
            qputenv("WQIV_TIMEOUT_COURIERS", bound);
            // Runs the call as the application would and returns the shown message and its
            // details.
            const auto [message, details] = wqivtest::shownFailureOf([&] { op.call(f.base); });
            EXPECT_TRUE(message.startsWith(op.courier + QStringLiteral(": "))) << message.toStdString();
            EXPECT_TRUE(message.contains(f.expected)) << message.toStdString();
            EXPECT_TRUE(details.contains(f.detail)) << details.toStdString();
            // The DPD password must leak into neither the message nor the details, whatever the
            // failure.
            EXPECT_FALSE(message.contains(kDpdPass) || details.contains(kDpdPass)) << details.toStdString();
        }
    }
    // After every failure of every courier, all three statuses are still "initial", and no failed
    // DPD print created awb.pdf.
    EXPECT_EQ(wqivtest::companyValue(QStringLiteral("select string_agg(awb || ':' || status, ',' order by awb)"
                                                    " from awb")),
              "1SD9:initial,8000009:initial,N900:initial");
    EXPECT_FALSE(QFile::exists(dataFile(QStringLiteral("awb.pdf"))));
    qunsetenv("WQIV_TIMEOUT_CONNECT");
    qunsetenv("WQIV_TIMEOUT_COURIERS");
}

} // namespace
