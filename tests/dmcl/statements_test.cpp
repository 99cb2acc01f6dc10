// The module's statements and server-function calls: parameters by name in any letter case,
// outputs by name, the server's time stamps and errors.

#include "platform/data/DataError.h"

#include "DmclTestSupport.h"

#include <QThread>

using namespace dmcltest;

// Fixture for the module's statements and calls. Its helpers key every statement by date, kind and
// number, and read a document's column back with plain SQL.
class StatementsTest : public DmclTest
{
protected:
    // Sets the three key parameters that the statements name pDataDoc, pTipDoc and pNrDoc. The
    // default date is the one column() reads, so a test passing another date must read the result
    // with its own query.
    static void setKey(data::Sql *s, const QString &kind, const QString &nr, const QDate &date = QDate(2023, 1, 10))
    {
        s->setParam("pDataDoc", date);
        s->setParam("pTipDoc", kind);
        s->setParam("pNrDoc", nr);
    }
    static QString column(const QString &col, const QString &kind, const QString &nr)
    {
        // Casts the column to text so any type compares as a string. The tests take a SQL null as
        // a null string and check it with isNull(). Only documents dated 2023-01-10 are seen.
        return value(QStringLiteral("select %1::text from doc where data_doc = '2023-01-10' and tip_doc = '%2'"
                                    " and nr_doc = '%3'")
                         .arg(col, kind, nr));
    }
};

// Cancelling again moves the cancellation to the second moment; un-cancelling clears it, also twice.
TEST_F(StatementsTest, CancelTwiceMovesTheTimeStamp)
{
    doc("'2023-01-10'", "AVZ_C", "ANU-1");
    setKey(dmQiv_cl->PgSQLAnuleazaDoc, "AVZ_C", "ANU-1");
    // One row changed: the document exists and is now cancelled.
    EXPECT_EQ(dmQiv_cl->PgSQLAnuleazaDoc->execute(), 1);
    const QString first = column("data_anulare", "AVZ_C", "ANU-1");
    // The pause keeps the second stamp from equalling the first, so the comparison below passes
    // only if the stamp really moved.
    QThread::msleep(20);
    dmQiv_cl->PgSQLAnuleazaDoc->execute(); // parameters kept from the first execution
    const QString second = column("data_anulare", "AVZ_C", "ANU-1");
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(second, first);

    setKey(dmQiv_cl->PgSQLDezAnuleazaDoc, "AVZ_C", "ANU-1");
    // Two runs: un-cancelling a document that is already clear must leave data_anulare null and
    // must not fail.
    for (int i = 0; i < 2; ++i) {
        dmQiv_cl->PgSQLDezAnuleazaDoc->execute();
        EXPECT_TRUE(column("data_anulare", "AVZ_C", "ANU-1").isNull());
    }
    // no such document: nothing happens, no error
    setKey(dmQiv_cl->PgSQLDezAnuleazaDoc, "AVZ_C", "NU-EXISTA");
    // Zero rows affected is the only sign that the key matched nothing.
    EXPECT_EQ(dmQiv_cl->PgSQLDezAnuleazaDoc->execute(), 0);
}

// Each state statement sets or clears its own column of the document, from the server's clock.
TEST_F(StatementsTest, StateStatements)
{
    // The document starts with data_listare set, so the print-undo case has a stamp to clear.
    doc("'2023-01-10'", "Cmd_C", "STM-1", "data_listare", "now()");
    struct Case
    {
        data::Sql *TdmQiv_cl::*stmt;
        const char *column;
        bool set;
    } cases[] = {
        {&TdmQiv_cl::PgSQLIncepeScanarea, "data_incepe_scanare", true},
        {&TdmQiv_cl::PgSQLDtInchidereCmd, "data_inchidere", true},
        {&TdmQiv_cl::PgSQLAnulareDtInchidereCmd, "data_inchidere", false},
        {&TdmQiv_cl::PgSQLAnularePrint, "data_listare", false},
        {&TdmQiv_cl::PgSQLAnuleazaDoc, "data_anulare", true},
    };
    // The cases run in order on the same document. data_inchidere is set by the closing case and
    // cleared by the next one, so reordering the cases changes what each check sees.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        data::Sql *s = dmQiv_cl->*c.stmt;
        setKey(s, "Cmd_C", "STM-1");
        s->execute();
        // A case that sets expects a non-null column afterwards; a clearing case expects a null
        // one.
        EXPECT_EQ(column(c.column, "Cmd_C", "STM-1").isNull(), !c.set);
    }
    setKey(dmQiv_cl->PgSQLStergeDoc, "Cmd_C", "STM-1");
    // After all the state changes the delete affects exactly one row, and the count below confirms
    // the document is gone.
    EXPECT_EQ(dmQiv_cl->PgSQLStergeDoc->execute(), 1);
    EXPECT_EQ(value("select count(*) from doc where nr_doc = 'STM-1'"), "0");
}

// The outside-warehouse record: written, marked by hand, removed with the scans.
TEST_F(StatementsTest, OutsideWarehouseRecord)
{
    doc("'2023-01-10'", "AVZ_C", "EXT-1");
    // A scan line for the document, so that the scan delete further down has a row to remove.
    sql("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant) values ('2023-01-10', 'AVZ_C', 'EXT-1', 'T0002', 1)");
    setKey(dmQiv_cl->PgSQLDocStocExternINS, "AVZ_C", "EXT-1");
    // PFIRMAWMS is written in upper case while the key names are mixed; this relies on parameter
    // names ignoring case.
    dmQiv_cl->PgSQLDocStocExternINS->setParam("PFIRMAWMS", "Crosspoint");
    dmQiv_cl->PgSQLDocStocExternINS->execute();
    // The record stores the firm given and gets data_comanda_livrare stamped; both are read
    // together as one string.
    EXPECT_EQ(value("select firma_externalizare_stoc || '/' || (data_comanda_livrare is not null)::text"
                    " from doc_stoc_extern where nr_doc = 'EXT-1'"),
              "Crosspoint/true");
    setKey(dmQiv_cl->PgSQLRScanatPartial, "AVZ_C", "EXT-1");
    // Marking by hand sets the exact state text that the query below compares.
    dmQiv_cl->PgSQLRScanatPartial->execute();
    EXPECT_EQ(value("select stare_cmd_wms from doc_stoc_extern where nr_doc = 'EXT-1'"), "(r)scanat partial");
    // the record can be written only once
    EXPECT_THROW(dmQiv_cl->PgSQLDocStocExternINS->execute(), data::DataError);

    // Removing the record and removing the scans are separate statements; each is checked below by
    // a count of zero.
    setKey(dmQiv_cl->PgSQLDocStocExternDEL, "AVZ_C", "EXT-1");
    dmQiv_cl->PgSQLDocStocExternDEL->execute();
    setKey(dmQiv_cl->PgSQLDocPozMarfaTmDel, "AVZ_C", "EXT-1");
    dmQiv_cl->PgSQLDocPozMarfaTmDel->execute();
    EXPECT_EQ(value("select count(*) from doc_stoc_extern where nr_doc = 'EXT-1'"), "0");
    EXPECT_EQ(value("select count(*) from doc_poz_marfa_tm where nr_doc = 'EXT-1'"), "0");

    // The e-mail insert reuses the same key; only the sender and the address are extra.
    setKey(dmQiv_cl->PgSQLInsertDocEmail, "AVZ_C", "EXT-1");
    dmQiv_cl->PgSQLInsertDocEmail->setParam("pEmitent", "tester");
    dmQiv_cl->PgSQLInsertDocEmail->setParam("pEmailAdr", "a@example.invalid");
    dmQiv_cl->PgSQLInsertDocEmail->execute();
    EXPECT_EQ(value("select email_adr from doc_email where nr_doc = 'EXT-1'"), "a@example.invalid");
}

// Parameter names reach the same parameter in any letter case, on statements and calls.
TEST_F(StatementsTest, ParameterNamesIgnoreCase)
{
    doc("'2023-01-10'", "AVZ_C", "CASE-1");
    // A receipt with one line of 5 at 2 in TM1 gives o_stoc_scad something to operate.
    doc("'2023-01-10'", "NIR", "CASE-NIR", "magazie_sursa", "'TM1'");
    line("'2023-01-10'", "NIR", "CASE-NIR", "T-Stocabil", 5, 2);

    data::Sql *s = dmQiv_cl->PgSQLAnuleazaDoc;
    // These three spellings differ from the names used elsewhere in the file, yet they reach the
    // same parameters: one row is cancelled.
    s->setParam("PDATADOC", QDate(2023, 1, 10));
    s->setParam("ptipdoc", "AVZ_C");
    s->setParam("pNRdoc", "CASE-1");
    EXPECT_EQ(s->execute(), 1);
    EXPECT_FALSE(column("data_anulare", "AVZ_C", "CASE-1").isNull());

    data::StoredProc *p = dmQiv_cl->o_stoc_scad;
    p->setParam("vData_doc", QDate(2023, 1, 10));
    p->setParam("vTip_doc", "NIR");
    // The stored procedure's parameters ignore case too. The call reports true in result and the
    // document gets data_stoc.
    p->setParam("VNR_DOC", "CASE-NIR");
    p->execute();
    EXPECT_TRUE(p->outputByName("result").toBool());
    EXPECT_FALSE(column("data_stoc", "NIR", "CASE-NIR").isNull());
}

// Output parameters are read by name, in any letter case.
TEST_F(StatementsTest, OutputParametersByName)
{
    // Series TN of NIR in TM2 stands at 41, and the document below takes TN42, so the next free
    // number is 43.
    sql("insert into doc_numerotare (tip_doc, magazie, ser_doc, nr_curent) values ('NIR', 'TM2', 'TN', 41)");
    doc("'2023-01-10'", "NIR", "TN42", "magazie_sursa", "'TM2'");
    data::StoredProc *p = dmQiv_cl->o_gen_calc_nr_doc;
    p->setParam("vTip_Doc", "NIR");
    p->setParam("vEmitent", "tester");
    p->setParam("vMag", "TM2");
    p->setParam("vData_Doc", QDate(2023, 1, 10));
    p->execute();
    // the proposal skips a number already taken
    EXPECT_EQ(p->outputByName("vSer_Nr_Doc").toString(), "TN43");
    EXPECT_EQ(p->outputByName("VSER_DOC").toString(), "TN");
    // The bare number comes back as an integer, read with a third spelling of the name.
    EXPECT_EQ(p->outputByName("vnr_doc").toLongLong(), 43);
    // proposing takes nothing: the next document of the series gets the same number
    sql("insert into doc (data_doc, tip_doc, emitent, operator, magazie_sursa) values ('2023-01-11', 'NIR', 'tester', 'tester', 'TM2')");
    // A document inserted with no number is numbered by the server as TN43, the same as the
    // proposal, so proposing did not advance the series.
    EXPECT_EQ(value("select nr_doc from doc where data_doc = '2023-01-11' and tip_doc = 'NIR' and magazie_sursa = 'TM2'"),
              "TN43");
    // An output name the call does not have throws rather than returning an empty value.
    EXPECT_THROW(p->outputByName("nu_exista"), data::DataError);
}

// An exception raised inside a server function reaches the caller with its text.
TEST_F(StatementsTest, ServerExceptionReachesTheCaller)
{
    // data_anulare is set at creation, so the document is already cancelled before any call.
    doc("'2023-01-10'", "AVZ_C", "RAISE-1", "data_anulare", "now()");
    data::StoredProc *p = dmQiv_cl->o_stoc_scad;
    p->setParam("vdata_doc", QDate(2023, 1, 10));
    p->setParam("vtip_doc", "AVZ_C");
    p->setParam("vnr_doc", "RAISE-1");
    try {
        p->execute();
        ADD_FAILURE() << "no error";
    } catch (const data::DataError &e) {
        EXPECT_TRUE(e.message().contains("Documentul AVZ_C nr. RAISE-1 este anulat.")) << e.message().toStdString();
    }
    // The undo call refuses too, because this document was never operated in stock.
    data::StoredProc *anul = dmQiv_cl->o_stoc_scad_anul;
    anul->setParam("pemitent", "tester");
    anul->setParam("pdatadoc", QDate(2023, 1, 10));
    anul->setParam("ptipdoc", "AVZ_C");
    anul->setParam("pnrdoc", "RAISE-1");
    try {
        anul->execute();
        ADD_FAILURE() << "no error";
    } catch (const data::DataError &e) {
        EXPECT_TRUE(e.message().contains("nu este operat in stoc")) << e.message().toStdString();
    }
}

// Deleting a document takes its lines along; an operated one is refused until its stock is undone.
TEST_F(StatementsTest, DeleteFollowsTheDatabaseRules)
{
    doc("'2023-01-10'", "NIR", "DEL-NIR", "magazie_sursa", "'TM1'");
    line("'2023-01-10'", "NIR", "DEL-NIR", "T-Stocabil", 1, 1);
    doc("'2023-01-10'", "AVZ_C", "DEL-1");
    line("'2023-01-10'", "AVZ_C", "DEL-1", "T-Stocabil", 1, 1);
    // The receipt is operated in stock directly in SQL; that is what makes the delete below
    // refused.
    sql("select o_stoc_scad('2023-01-10', 'NIR', 'DEL-NIR')");

    setKey(dmQiv_cl->PgSQLStergeDoc, "NIR", "DEL-NIR");
    try {
        dmQiv_cl->PgSQLStergeDoc->execute();
        ADD_FAILURE() << "deleted an operated document";
    } catch (const data::DataError &e) {
        EXPECT_TRUE(e.message().contains("Documentul este operat in stoc, anulati operarea ca sa-l puteti sterge."))
            << e.message().toStdString();
    }
    // The note was never operated, so its delete goes through and removes its line as well.
    setKey(dmQiv_cl->PgSQLStergeDoc, "AVZ_C", "DEL-1");
    EXPECT_EQ(dmQiv_cl->PgSQLStergeDoc->execute(), 1);
    EXPECT_EQ(value("select count(*) from doc_poz where nr_doc = 'DEL-1'"), "0");
}

// The invoices' e-mail list counts the e-mails of each invoice; never e-mailed shows null.
TEST_F(StatementsTest, InvoiceEmailCount)
{
    // Two invoices on one day; the list over that single day expects exactly these two.
    doc("'2023-02-01'", "FactCI", "EM-1");
    doc("'2023-02-01'", "FactCI", "EM-2");
    data::Sql *ins = dmQiv_cl->PgSQLInsertDocEmail;
    setKey(ins, "FactCI", "EM-2", QDate(2023, 2, 1));
    ins->setParam("pEmitent", "tester");
    ins->setParam("pEmailAdr", "t@example.invalid");
    // Executed twice with the same parameters, giving two e-mails for EM-2, counted below as 2.
    ins->execute();
    ins->execute();
    data::Query *q = dmQiv_cl->dsEmailFacturi;
    q->setParam("pDataIncep", QDate(2023, 2, 1));
    q->setParam("pDataSf", QDate(2023, 2, 1));
    q->open();
    ASSERT_EQ(q->recordCount(), 2);
    ASSERT_TRUE(q->locate("nr_doc", "EM-1"));
    // EM-1 has no e-mails, so its count is null rather than 0.
    EXPECT_TRUE(q->fieldByName("email_nr").isNull());
    EXPECT_EQ(q->fieldByName("email_adr").asString(), "t@example.invalid");
    ASSERT_TRUE(q->locate("nr_doc", "EM-2"));
    EXPECT_EQ(q->fieldByName("email_nr").asLargeInt(), 2);
}
