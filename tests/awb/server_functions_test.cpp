// The AWB server functions through the module's calls: what goes in, what comes out, what is
// recorded, and errors reaching the caller with the server's text.

#include "AwbTestSupport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace awbtest;

namespace {

// Returns one item per doc_poz line as nr:scv=awb/courier, or '-' when awb or firma_curier is
// null, because concatenating a null makes the whole item null; ordering by nr_doc and scv keeps
// the text stable. nrs is inserted unquoted, so callers pass a quoted SQL list such as
// 'FAN-1','FAN-2'.
QString marks(const QString &nrs)
{
    return value(QStringLiteral("select string_agg(nr_doc || ':' || scv || '=' || coalesce(awb || '/' || firma_curier, '-'),"
                                " ' ' order by nr_doc, scv) from doc_poz where nr_doc in (%1)")
                     .arg(nrs));
}

// Every awb row with this number, fields joined by '|' and rows by ' ; ' in nr_doc order; coalesce
// turns no rows into an empty string, which the tests compare with QString().
QString awbRows(const QString &awb)
{
    return value(QStringLiteral("select coalesce(string_agg(firma_curier || '|' || tip_doc || '|' || nr_doc || '|' ||"
                                " data_awb::text || '|' || tip_flux_awb || '|' || tip_awb || '|' || loc_emitere_awb,"
                                " ' ; ' order by nr_doc), '') from awb where awb = '%1'")
                     .arg(awb));
}

// Parcel numbers of one AWB, ascending and joined by '|', or an empty string when it has none.
QString colete(const QString &awb)
{
    return value(QStringLiteral("select coalesce(string_agg(nr_colet, '|' order by nr_colet), '') from awb_colete"
                                " where awb = '%1'")
                     .arg(awb));
}

// The Fan Courier procedure takes the document list as pJson and the typed number as pAwb; the
// other write procedures take pJsonDocs and the courier's JSON reply as pJsonAwb. The flow is
// always "trimitere", so every row checked later shows it.
void setWrite(data::StoredProc *p, const QString &docs, const QString &awbOrReply, const QString &tipAwb,
              const QString &loc)
{
    // Chosen by comparing the pointer with the module's Fan Courier procedure, so any other
    // procedure gets the reply-style parameter names.
    const bool fan = p == dmAWB->o_awb_multi_doc_scrie_awb;
    p->setParam(fan ? QStringLiteral("pJson") : QStringLiteral("pJsonDocs"), docs);
    p->setParam(fan ? QStringLiteral("pAwb") : QStringLiteral("pJsonAwb"), awbOrReply);
    p->setParam(QStringLiteral("pTipFluxAwb"), QStringLiteral("trimitere"));
    p->setParam(QStringLiteral("pTipAwb"), tipAwb);
    p->setParam(QStringLiteral("pLocEmitereAwb"), loc);
}

} // namespace

// Fixture whose twoDocs fills docs with a two-document key list that most tests pass to the
// procedures.
class AwbFunctionsTest : public AwbTest
{
protected:
    // Two notes with lines; the first has one line already shipped.
    void twoDocs(const QString &prefix, const QString &date = QStringLiteral("2026-05-01"))
    {
        // Only the first note gets a delivery mode, so a list holding just the second note yields
        // a null pModLivrareMarfa.
        doc(date, QStringLiteral("AVZ_C"), prefix + QStringLiteral("-1"), QStringLiteral("mod_livrare_marfa"),
            QStringLiteral("'Curier rapid'"));
        line(date, "AVZ_C", prefix + "-1", 1, "A-Stocabil", 2, 10, 19);
        line(date, "AVZ_C", prefix + "-1", 2, "A-Usor", -1, 100, 19);
        line(date, "AVZ_C", prefix + "-1", 3, "A-Stocabil", 10, 10, 19, QStringLiteral("OLD") + prefix);
        doc(date, QStringLiteral("FactCI"), prefix + QStringLiteral("-2"));
        line(date, "FactCI", prefix + "-2", 1, "A-Produs finit", 3, 10, 9);
        // Both keys in this order, built with the same docKeyList the dialogs use.
        docs = TdmAWB::docKeyList({key(date, QStringLiteral("AVZ_C"), prefix + QStringLiteral("-1")),
                                   key(date, QStringLiteral("FactCI"), prefix + QStringLiteral("-2"))});
    }
    // Key list of the two documents made by the last twoDocs call.
    QString docs;
};

// The info call sums weight and cash on delivery over the lines that have no AWB yet, joins short
// names and reports the delivery mode.
TEST_F(AwbFunctionsTest, InfoCurierTotals)
{
    twoDocs(QStringLiteral("INF"));
    data::StoredProc *p = dmAWB->o_awb_multi_doc_get_info_curier;
    // An invalid mod means the delivery mode output is expected to be null, not merely empty.
    struct Case
    {
        const char *name;
        QString json;
        double greutate, ramburs;
        const char *den;
        QVariant mod;
    } cases[] = {
        // lines without AWB: 2*2.5 + |-1|*0.5 + 3*1 kg; 23.8 - 119 + 32.7 lei
        {"two documents", docs, 8.5, -62.5, "Stoc, A-Usor, Produs", QStringLiteral("Curier rapid")},
        {"chosen lines only",
         TdmAWB::docLinesList(key("2026-05-01", "AVZ_C", "INF-1"), {{1, QStringLiteral("A-Stocabil")}}), 5.0, 23.8,
         "Stoc", QStringLiteral("Curier rapid")},
        {"no mode of delivery", TdmAWB::docKeyList({key("2026-05-01", "FactCI", "INF-2")}), 3.0, 32.7, "Produs",
         QVariant()},
        {"empty list", QStringLiteral("[]"), 0, 0, "", QVariant()},
    };
    // One procedure object serves every case; pJson is overwritten before each execute, so no
    // input carries over between rows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p->setParam(QStringLiteral("pJson"), c.json);
        p->execute();
        // never null: the callers convert both numbers straight away
        ASSERT_FALSE(p->outputByName(QStringLiteral("pGreutateTotala")).isNull());
        ASSERT_FALSE(p->outputByName(QStringLiteral("pvalramburs")).isNull());
        // The tolerance allows floating-point sums: 5 + 0.5 + 3 = 8.5 kg and 23.8 - 119 + 32.7 =
        // -62.5 for the first row.
        EXPECT_NEAR(p->outputByName(QStringLiteral("pGreutateTotala")).toDouble(), c.greutate, 1e-9);
        EXPECT_NEAR(p->outputByName(QStringLiteral("pValRamburs")).toDouble(), c.ramburs, 1e-9);
        EXPECT_EQ(p->outputByName(QStringLiteral("pDenScurtaAgg")).toString(), QString::fromUtf8(c.den));
        // Checked both ways: null where no document in the list has a mode, equal text where one
        // has.
        EXPECT_EQ(p->outputByName(QStringLiteral("pModLivrareMarfa")).isNull(), !c.mod.isValid());
        EXPECT_EQ(p->outputByName(QStringLiteral("pModLivrareMarfa")).toString(), c.mod.toString());
    }
}

TEST_F(AwbFunctionsTest, BadListsReachTheCallerWithTheirText)
{
    // a note whose lines have all left with another AWB since the user's list was read
    doc(QStringLiteral("2026-05-02"), QStringLiteral("AVZ_C"), QStringLiteral("BAD-S"));
    line("2026-05-02", "AVZ_C", "BAD-S", 1, "A-Stocabil", 1, 10, 19, QStringLiteral("OLD-S"));
    line("2026-05-02", "AVZ_C", "BAD-S", 2, "A-Usor", 1, 10, 19, QStringLiteral("OLD-S"));
    doc(QStringLiteral("2026-05-02"), QStringLiteral("AVZ_C"), QStringLiteral("BAD-P"));
    line("2026-05-02", "AVZ_C", "BAD-P", 1, "A-Stocabil", 1, 10, 19, QStringLiteral("OLD-P"));
    line("2026-05-02", "AVZ_C", "BAD-P", 2, "A-Usor", 1, 10, 19);
    // the server's own words for text that is no JSON, in whatever language it writes
    const QString notJson = wqivtest::failureOf([] { dmCon->conQiv->exec("select '[{'::json"); });
    ASSERT_FALSE(notJson.isEmpty());
    struct Case
    {
        const char *name;
        QString json;
        QString message;
    } cases[] = {
        {"unknown document", TdmAWB::docKeyList({key("2026-05-02", "AVZ_C", "NIMIC")}),
         "Documentul AVZ_C NIMIC din 2026-05-02 nu exista."},
        {"missing member", QStringLiteral(R"([{"dataDoc":"2026-05-02","tipDoc":"AVZ_C"}])"),
         "Documentul 1 din lista nu are dataDoc, tipDoc si nrDoc"},
        {"not a list", QStringLiteral(R"({"dataDoc":"2026-05-02"})"), "Lista de documente nu este un vector JSON"},
        {"not JSON", QStringLiteral("[{"), notJson},
        // refused before a courier is asked for an AWB that could not be recorded
        {"every line shipped",
         TdmAWB::docKeyList({key("2026-05-02", "AVZ_C", "BAD-P"), key("2026-05-02", "AVZ_C", "BAD-S")}),
         "Documentul AVZ_C nr. BAD-S are deja AWB pe toate pozitiile"},
        {"every chosen line shipped",
         TdmAWB::docLinesList(key("2026-05-02", "AVZ_C", "BAD-P"), {{1, QStringLiteral("A-Stocabil")}}),
         "Documentul AVZ_C nr. BAD-P are deja AWB pe toate pozitiile"},
    };
    // Each bad list runs through both the info call and the Fan Courier write, which must refuse
    // it the same way before anything is written.
    for (data::StoredProc *p : {dmAWB->o_awb_multi_doc_get_info_curier, dmAWB->o_awb_multi_doc_scrie_awb}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(p->objectName().toStdString() + " " + c.name);
            // The write call also gets a number, type and issuing place, so its failure can only
            // come from the list.
            if (p == dmAWB->o_awb_multi_doc_scrie_awb)
                setWrite(p, c.json, QStringLiteral("BAD-1"), QStringLiteral("Standard"), QStringLiteral("A-Cont Fan"));
            else
                p->setParam(QStringLiteral("pjson"), c.json);
            // contains rather than equality, so text the failure carries around the server's
            // message does not matter.
            const QString err = wqivtest::failureOf([p] { p->execute(); });
            EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
        }
    }
    // None of the refused writes left an awb row for BAD-1.
    EXPECT_EQ(awbRows(QStringLiteral("BAD-1")), QString());
}

TEST_F(AwbFunctionsTest, FanCourierAwbForSeveralDocuments)
{
    twoDocs(QStringLiteral("FAN"));
    data::StoredProc *p = dmAWB->o_awb_multi_doc_scrie_awb;
    // The AWB number the user typed for Fan Courier; the courier name in the rows comes from the
    // procedure, not from a parameter.
    setWrite(p, docs, QStringLiteral("2150000000777"), QStringLiteral("Cont Colector"), QStringLiteral("A-Cont Fan"));
    p->execute();
    // data_awb is the day of the call, so the expected rows are built from today's date.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // One awb row per document, both with the same number and the same type and issuing place.
    EXPECT_EQ(awbRows(QStringLiteral("2150000000777")),
              QStringLiteral("Fan Courier|AVZ_C|FAN-1|%1|trimitere|Cont Colector|A-Cont Fan ; "
                             "Fan Courier|FactCI|FAN-2|%1|trimitere|Cont Colector|A-Cont Fan")
                  .arg(today));
    // the lines still to ship get the AWB; the one shipped earlier keeps its own
    EXPECT_EQ(marks(QStringLiteral("'FAN-1','FAN-2'")),
              QStringLiteral("FAN-1:1=2150000000777/Fan Courier FAN-1:2=2150000000777/Fan Courier "
                             "FAN-1:3=OLDFAN/Fan Courier FAN-2:1=2150000000777/Fan Courier"));

    // A number made only of spaces counts as missing and fails with exactly this text.
    setWrite(p, docs, QStringLiteral(" "), QStringLiteral("Standard"), QStringLiteral("A-Cont Fan"));
    EXPECT_EQ(wqivtest::failureOf([p] { p->execute(); }), QStringLiteral("Numarul AWB lipseste."));
}

TEST_F(AwbFunctionsTest, FanCourierAwbForChosenLinesOfOneDocument)
{
    twoDocs(QStringLiteral("SCV"));
    data::StoredProc *p = dmAWB->o_awb_multi_doc_scrie_awb;
    setWrite(p, TdmAWB::docLinesList(key("2026-05-01", "AVZ_C", "SCV-1"), {{2, QStringLiteral("A-Usor")}}),
             QStringLiteral("FAN-SCV"), QStringLiteral("Standard"), QStringLiteral("A-Cont Fan"));
    p->execute();
    EXPECT_EQ(marks(QStringLiteral("'SCV-1'")),
              QStringLiteral("SCV-1:1=- SCV-1:2=FAN-SCV/Fan Courier SCV-1:3=OLDSCV/Fan Courier"));
}

// The AWB number comes from the reply's top-level id and each parcel id becomes a row in
// awb_colete; price and pickupDate are present but not checked here.
TEST_F(AwbFunctionsTest, DpdAwbFromTheReply)
{
    twoDocs(QStringLiteral("DPD"));
    data::StoredProc *p = dmAWB->o_awb_multi_doc_scrie_awb_dpd;
    // For this procedure the third and fourth arguments are the type 2505 and the issuing place
    // Vanzari, which appear in that order in awbRows.
    setWrite(p, docs,
             QStringLiteral(R"({"id":"80900000001","parcels":[{"id":"80900000001","seqNo":1},)"
                            R"({"id":"80900000002","seqNo":2}],"price":{"amount":21.5},"pickupDate":"2026-05-01"})"),
             QStringLiteral("2505"), QStringLiteral("Vanzari"));
    p->execute();
    EXPECT_EQ(awbRows(QStringLiteral("80900000001")),
              QStringLiteral("DPD|AVZ_C|DPD-1|%1|trimitere|2505|Vanzari ; DPD|FactCI|DPD-2|%1|trimitere|2505|Vanzari")
                  .arg(QDate::currentDate().toString(Qt::ISODate)));
    EXPECT_EQ(colete(QStringLiteral("80900000001")), QStringLiteral("80900000001|80900000002"));
    EXPECT_EQ(marks(QStringLiteral("'DPD-2'")), QStringLiteral("DPD-2:1=80900000001/DPD"));
    // the account reaches the browser's AWB list
    EXPECT_EQ(value(QStringLiteral("select client_id || '|' || user_name from view_awb where awb = '80900000001'"
                                   " and nr_doc = 'DPD-1'")),
              QStringLiteral("8001|dpduser"));
}

// A reply the function cannot use records nothing and says why.
TEST_F(AwbFunctionsTest, UnusableCourierRepliesRecordNothing)
{
    twoDocs(QStringLiteral("REF"));
    // Every row uses the same two documents; each reply must be refused with a message naming the
    // courier and what is wrong.
    struct Case
    {
        const char *name;
        data::StoredProc *proc;
        const char *reply;
        const char *message;
    } cases[] = {
        {"DPD error", dmAWB->o_awb_multi_doc_scrie_awb_dpd,
         R"({"error":{"context":"x","message":"Adresa invalida","id":"1"}})", "Eroare de la DPD: Adresa invalida"},
        {"DPD no number", dmAWB->o_awb_multi_doc_scrie_awb_dpd, R"({"parcels":[]})",
         "Raspunsul DPD nu contine numarul AWB"},
        {"DPD not JSON", dmAWB->o_awb_multi_doc_scrie_awb_dpd, "<html>502</html>",
         "Raspunsul DPD nu este JSON: <html>502</html>"},
        {"Sameday no number", dmAWB->o_awb_multi_doc_scrie_awb_gen, R"({"awbCost":12})",
         "Raspunsul SameDay nu contine numarul AWB"},
        {"Sameday empty", dmAWB->o_awb_multi_doc_scrie_awb_gen, "", "Raspunsul SameDay nu este JSON"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Type and place are placeholders, since every reply here is refused before they would be
        // stored.
        setWrite(c.proc, docs, QString::fromUtf8(c.reply), QStringLiteral("x"), QStringLiteral("y"));
        c.proc->setParam(QStringLiteral("pFirmaCurier"), QStringLiteral("SameDay"));
        // The DPD not-JSON row shows the message quotes the raw reply text after the colon.
        const QString err = wqivtest::failureOf([&c] { c.proc->execute(); });
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from awb where nr_doc like 'REF-%' and awb <> 'OLDREF'")),
              QStringLiteral("0"));
    // REF-2's only line is still unmarked after all the refusals.
    EXPECT_EQ(marks(QStringLiteral("'REF-2'")), QStringLiteral("REF-2:1=-"));
}

TEST_F(AwbFunctionsTest, SamedayAwbAndItsStatus)
{
    twoDocs(QStringLiteral("SD"));
    data::StoredProc *p = dmAWB->o_awb_multi_doc_scrie_awb_gen;
    // Only SD-2 is listed, so SD-1's lines must stay as they were; the number comes from awbNumber
    // and each parcel's awbNumber goes to awb_colete.
    setWrite(p, TdmAWB::docKeyList({key("2026-05-01", "FactCI", "SD-2")}),
             QStringLiteral(R"({"awbNumber":"1SDY000111","awbCost":15.2,"parcels":[{"position":1,)"
                            R"("awbNumber":"1SDY000111001"}],"pdfLink":"x"})"),
             QStringLiteral("24H"), QStringLiteral("A-Cont Sameday"));
    // The generic procedure takes the courier name as a parameter; that name is what it writes to
    // firma_curier, and here it is "SameDay".
    p->setParam(QStringLiteral("pFirmaCurier"), QStringLiteral("SameDay"));
    p->execute();
    EXPECT_EQ(awbRows(QStringLiteral("1SDY000111")),
              QStringLiteral("SameDay|FactCI|SD-2|%1|trimitere|24H|A-Cont Sameday")
                  .arg(QDate::currentDate().toString(Qt::ISODate)));
    EXPECT_EQ(colete(QStringLiteral("1SDY000111")), QStringLiteral("1SDY000111001"));
    EXPECT_EQ(marks(QStringLiteral("'SD-1'")),
              QStringLiteral("SD-1:1=- SD-1:2=- SD-1:3=OLDSD/Fan Courier")); // not in the list

    data::Sql *s = dmAWB->PgSQLScrieStatusAwb;
    s->setParam(QStringLiteral("pstatus"), QStringLiteral("Livrat"));
    s->setParam(QStringLiteral("pDataStatus"), QDateTime(QDate(2026, 5, 3), QTime(14, 30, 5)));
    s->setParam(QStringLiteral("pAwb"), QStringLiteral("1SDY000111"));
    s->setParam(QStringLiteral("pFirmaCurier"), QStringLiteral("SameDay"));
    // execute returns the number of rows changed: one row matches this number and courier.
    EXPECT_EQ(s->execute(), 1);
    // data_status reads back as text in yyyy-MM-dd hh:mm:ss form, seconds included.
    EXPECT_EQ(value(QStringLiteral("select status || '|' || data_status from awb where awb = '1SDY000111'")),
              QStringLiteral("Livrat|2026-05-03 14:30:05"));
    // another courier's AWB with the same number is not touched
    s->setParam(QStringLiteral("pFirmaCurier"), QStringLiteral("DPD"));
    EXPECT_EQ(s->execute(), 0);

    // Every other parameter is still set from above, so only the missing courier can cause this
    // exact error.
    p->setParam(QStringLiteral("pFirmaCurier"), QString());
    EXPECT_EQ(wqivtest::failureOf([p] { p->execute(); }), QStringLiteral("Firma de curierat lipseste."));
}

TEST_F(AwbFunctionsTest, DeletedAwbLeavesTheDocument)
{
    twoDocs(QStringLiteral("DEL"));
    data::StoredProc *w = dmAWB->o_awb_multi_doc_scrie_awb_dpd;
    // A DPD AWB with two parcels over both documents, so deletion must clear awb, awb_colete and
    // the doc_poz marks.
    setWrite(w, docs, QStringLiteral(R"({"id":"DEL-AWB","parcels":[{"id":"DEL-AWB"},{"id":"DEL-AWB-2"}]})"),
             QStringLiteral("2505"), QStringLiteral("Vanzari"));
    w->execute();
    // ASSERT so the deletion checks below run only on an AWB that was recorded.
    ASSERT_EQ(value(QStringLiteral("select count(*) from view_awb where awb = 'DEL-AWB'")), QStringLiteral("2"));

    // The delete procedure takes just the AWB number.
    data::StoredProc *p = dmAWB->o_awb_sterge;
    p->setParam(QStringLiteral("pAwb"), QStringLiteral("DEL-AWB"));
    p->execute();
    EXPECT_EQ(value(QStringLiteral("select count(*) from view_awb where awb = 'DEL-AWB'")), QStringLiteral("0"));
    EXPECT_EQ(colete(QStringLiteral("DEL-AWB")), QString());
    // its lines are to be shipped again; another AWB's line keeps its mark
    EXPECT_EQ(marks(QStringLiteral("'DEL-1','DEL-2'")),
              QStringLiteral("DEL-1:1=- DEL-1:2=- DEL-1:3=OLDDEL/Fan Courier DEL-2:1=-"));
    // OLDDEL has no awb row, so the OLDDEL mark kept above is only the doc_poz value.
    EXPECT_EQ(value(QStringLiteral("select count(*) from awb where awb = 'OLDDEL'")), QStringLiteral("0"));

    // An empty number is refused with the same text as the Fan Courier write uses.
    p->setParam(QStringLiteral("pawb"), QString());
    EXPECT_EQ(wqivtest::failureOf([p] { p->execute(); }), QStringLiteral("Numarul AWB lipseste."));
}

TEST_F(AwbFunctionsTest, FanCourierRequestBody)
{
    // Built directly on the connection to read the request body this procedure returns in pjson.
    data::StoredProc p(dmCon->conQiv, QStringLiteral("o_awb_fan_v2_genereaza"),
                       {"pclientid", "pservice", "pbank", "pbankaccount", "pparcel", "penvelopes", "pweight", "pcod",
                        "pdeclaredvalue", "ppayment", "prefund", "preturnpayment", "pobservation", "pcontent",
                        "plength", "pheight", "pwidth", "pcostcenter", "poptions", "pname", "pcontactperson",
                        "pphone", "pemail", "pcounty", "plocality", "pstreet", "pstreetno", "pzipcode"});
    // Values cover a bank name with quotes, a zero envelope count, fractional numbers and a null
    // refund, each of which must keep its JSON type in the body.
    const std::pair<const char *, QVariant> in[] = {
        {"pClientId", "7001"}, {"pService", "Cont Colector"}, {"pBank", "Banca \"X\""}, {"pBankAccount", "RO49"},
        {"pParcel", 2}, {"pEnvelopes", 0}, {"pWeight", 8.5}, {"pCod", 150.25}, {"pDeclaredValue", 0.0},
        {"pPayment", "expeditor"}, {"pRefund", QVariant()}, {"pReturnPayment", "destinatar"},
        {"pObservation", "Fragil"}, {"pContent", "Stoc, Produs"}, {"pLength", 30.0}, {"pHeight", 20.0},
        {"pWidth", 10.5}, {"pCostCenter", "C1"}, {"pOptions", "X"}, {"pName", "Ion Pop"},
        {"pContactPerson", "Ion"}, {"pPhone", "0700"}, {"pEmail", "i@example.invalid"}, {"pCounty", "Cluj"},
        {"pLocality", "Cluj-Napoca"}, {"pStreet", "Str. Lunga"}, {"pStreetNo", "5"}, {"pZipCode", "400001"},
    };
    for (const auto &[name, v] : in)
        p.setParam(QString::fromLatin1(name), v);
    p.execute();
    // The body is read as text and parsed with QJsonDocument, just as a courier would receive it.
    const QByteArray body = p.outputByName(QStringLiteral("pjson")).toString().toUtf8();
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    // On a body that is no JSON object the raw text is printed so the fault can be seen.
    ASSERT_FALSE(o.isEmpty()) << body.toStdString();
    EXPECT_EQ(o[QStringLiteral("clientId")].toString(), QStringLiteral("7001"));
    const QJsonArray shipments = o[QStringLiteral("shipments")].toArray();
    ASSERT_EQ(shipments.size(), 1);
    const QJsonObject info = shipments[0].toObject()[QStringLiteral("info")].toObject();
    const QJsonObject rec = shipments[0].toObject()[QStringLiteral("recipient")].toObject();
    EXPECT_EQ(info[QStringLiteral("service")].toString(), QStringLiteral("Cont Colector"));
    EXPECT_EQ(info[QStringLiteral("bank")].toString(), QStringLiteral("Banca \"X\""));
    // Parcels and envelopes are nested under "packages" in info, and zero envelopes stays the
    // number 0.
    EXPECT_EQ(info[QStringLiteral("packages")].toObject()[QStringLiteral("parcel")].toInt(), 2);
    EXPECT_EQ(info[QStringLiteral("packages")].toObject()[QStringLiteral("envelopes")].toInt(), 0);
    EXPECT_DOUBLE_EQ(info[QStringLiteral("weight")].toDouble(), 8.5);
    EXPECT_DOUBLE_EQ(info[QStringLiteral("cod")].toDouble(), 150.25);
    // isNull is true only for a key present with JSON null; QJsonObject gives Undefined for a
    // missing key, so an absent refund fails too.
    EXPECT_TRUE(info[QStringLiteral("refund")].isNull());
    EXPECT_EQ(info[QStringLiteral("returnPayment")].toString(), QStringLiteral("destinatar"));
    EXPECT_DOUBLE_EQ(info[QStringLiteral("dimensions")].toObject()[QStringLiteral("width")].toDouble(), 10.5);
    EXPECT_EQ(info[QStringLiteral("costCenter")].toString(), QStringLiteral("C1"));
    EXPECT_EQ(rec[QStringLiteral("contactPerson")].toString(), QStringLiteral("Ion"));
    // Street number and zip code stay strings even though they look like numbers.
    EXPECT_EQ(rec[QStringLiteral("address")].toObject()[QStringLiteral("streetNo")].toString(), QStringLiteral("5"));
    EXPECT_EQ(rec[QStringLiteral("address")].toObject()[QStringLiteral("zipCode")].toString(),
              QStringLiteral("400001"));
    // keys in the courier's order
    EXPECT_LT(body.indexOf("\"info\""), body.indexOf("\"recipient\""));
    // QJsonObject does not keep key order, so the order the courier expects is checked on the raw
    // bytes.
    EXPECT_LT(body.indexOf("\"clientId\""), body.indexOf("\"shipments\""));
}

TEST_F(AwbFunctionsTest, CourierInvoiceCosts)
{
    doc(QStringLiteral("2026-05-10"), QStringLiteral("AVZ_C"), QStringLiteral("COST-1"));
    // Two awb rows share the number C-AWB under different couriers, so the update must choose by
    // courier as well as number.
    sql(QStringLiteral("insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc) values"
                       " ('C-AWB', 'Fan Courier', '2026-05-10', 'AVZ_C', 'COST-1'),"
                       " ('C-AWB', 'DPD', '2026-05-10', 'AVZ_C', 'COST-1')"));
    // Given dmAWB as parent and deleted explicitly at the end; the same call object serves every
    // case.
    data::Sql *call = new data::StoredProc(dmCon->conQiv, QStringLiteral("o_upsert_un_awb_factura_curier"),
                                           {"pfirmacurier", "pawb", "pdatafactawb", "pvalfaratva"}, dmAWB);
    // Each row gives the invoice date and value as typed text and what must be stored or the exact
    // error.
    struct Case
    {
        const char *data;
        const char *val;
        const char *stored; // "date|value", or the start of the error
    } cases[] = {
        {"15.05.2026", "12,50", "2026-05-15|12.5"},
        {"2026-05-16", "1.234,56", "2026-05-16|1234.56"},
        {"17/05/2026 00:00:00", "1,234.5", "2026-05-17|1234.5"},
        {"3.6.2026", " 7 ", "2026-06-03|7"},
        {"31.02.2026", "1", "AWB C-AWB: data facturii \"31.02.2026\" nu este o data."},
        {"", "1", "AWB C-AWB: data facturii \"\" nu este o data."},
        {"01.06.2026", "abc", "AWB C-AWB: valoarea \"abc\" nu este un numar."},
        {"01.06.2026", "", "AWB C-AWB: valoarea lipseste."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.val);
        // All four parameters are set again for every row so no value from a failed row carries
        // over.
        call->setParam(QStringLiteral("pFirmaCurier"), QStringLiteral("Fan Courier"));
        call->setParam(QStringLiteral("pAwb"), QStringLiteral("C-AWB"));
        call->setParam(QStringLiteral("pDataFactAwb"), QString::fromUtf8(c.data));
        call->setParam(QStringLiteral("pValFaraTva"), QString::fromUtf8(c.val));
        const QString err = wqivtest::failureOf([call] { call->execute(); });
        // A row that should fail but succeeds is caught too: its stored text will not equal the
        // expected error text.
        if (err.isEmpty())
            EXPECT_EQ(value(QStringLiteral("select data_awb_fact || '|' || val_fara_tva from awb"
                                           " where awb = 'C-AWB' and firma_curier = 'Fan Courier'")),
                      QString::fromUtf8(c.stored));
        else
            EXPECT_EQ(err, QString::fromUtf8(c.stored));
    }
    // the other courier's AWB of the same number is untouched; an unknown AWB is refused
    EXPECT_EQ(value(QStringLiteral("select coalesce(val_fara_tva::text, '-') from awb where awb = 'C-AWB'"
                                   " and firma_curier = 'DPD'")),
              QStringLiteral("-"));
    // An AWB number with no row for this courier is refused with a message naming both.
    call->setParam(QStringLiteral("pAwb"), QStringLiteral("NU-EXISTA"));
    call->setParam(QStringLiteral("pDataFactAwb"), QStringLiteral("01.06.2026"));
    call->setParam(QStringLiteral("pValFaraTva"), QStringLiteral("5"));
    EXPECT_EQ(wqivtest::failureOf([call] { call->execute(); }),
              QStringLiteral("AWB NU-EXISTA (Fan Courier) nu exista in baza de date."));
    delete call;
}
