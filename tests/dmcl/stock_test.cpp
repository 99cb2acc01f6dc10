// Stock operations, consumption documents, lot choice, generated and copied documents, through
// the module's calls.

#include "platform/data/DataError.h"
#include "platform/data/MemTable.h"

#include "DmclTestSupport.h"

#include <QJsonDocument>

using namespace dmcltest;

// Fixture whose helpers build stock through plain SQL and drive the module's stored procedures by
// parameter name.
class StockTest : public DmclTest
{
protected:
    // A receipt of lots in a warehouse, operated in stock.
    static void receipt(const QString &date, const QString &nr, const QString &mag,
                        const QList<std::tuple<QString, double, double, QString, QString>> &lots)
    {
        // The receipt is created with its warehouse, given its lines, and only then operated,
        // because the lines of an operated document cannot change afterwards.
        doc(date, "NIR", nr, "magazie_sursa", "'" + mag + "'");
        sql("update doc set magazie_sursa = '" + mag + "' where tip_doc = 'NIR' and nr_doc = '" + nr + "'");
        // Each tuple holds article, quantity, price, lot and expiry date. The date argument
        // arrives already quoted as SQL; the text values are quoted here.
        for (const auto &[art, cant, pret, lot, exp] : lots)
            sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, lot, data_expirare)"
                               " values (%1, 'NIR', '%2', '%3', %4, %5, '%6', '%7')")
                    .arg(date, nr, art)
                    .arg(cant)
                    .arg(pret)
                    .arg(lot, exp));
        // Puts the receipt into stock; until this runs, stock() reads nothing from its lots.
        sql("select o_stoc_scad(" + date + ", 'NIR', '" + nr + "')");
    }
    static double stock(const QString &mag, const QString &art)
    {
        // Sums every lot of the article in the warehouse. coalesce turns no rows into 0, so an
        // emptied or never-stocked article reads 0.
        const QString v = value("select coalesce(sum(cant), 0) from stoc_curent_ma where magazie_sursa = '" + mag +
                                "' and articol = '" + art + "'");
        return v.toDouble();
    }
    static void call(data::StoredProc *p, const QVariantList &values, const QStringList &names)
    {
        // Pairs names with values by position. values must hold at least as many entries as names,
        // and the procedure runs once, after all are set.
        for (int i = 0; i < names.size(); ++i)
            p->setParam(names[i], values[i]);
        p->execute();
    }
};

// Operating a note through a consumption document takes the oldest-expiring lots first; the
// list's consumption-document detail shows it; undoing gives everything back.
TEST_F(StockTest, ConsumptionDocumentOfADeliveryNote)
{
    const QString d = "'2024-02-01'";
    sql("insert into magazie (magazie) values ('TS1')");
    // 9 of T-Stocabil in two lots: 4 expiring 2030 and 5 expiring 2029.
    receipt(d, "BC-NIR", "TS1",
            {{"T-Stocabil", 4, 10, "L-TARZIU", "2030-01-01"}, {"T-Stocabil", 5, 11, "L-DEVREME", "2029-01-01"}});
    doc(d, "AVZ_C", "BC-AVZ");
    sql("update doc set magazie_sursa = 'TS1' where tip_doc = 'AVZ_C' and nr_doc = 'BC-AVZ'");
    line(d, "AVZ_C", "BC-AVZ", "T-Stocabil", 7, 20);
    line(d, "AVZ_C", "BC-AVZ", "T-Serviciu", 1, 50);
    // Stock of T-Stocabil changes only through its own line of 7, from 9 here to 2 after
    // operating.
    EXPECT_DOUBLE_EQ(stock("TS1", "T-Stocabil"), 9);

    openAt(dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "BC-AVZ");
    // Before operating, no consumption document is associated with the note.
    dmQiv_cl->dsBcAsocScadStocOfAvzC->open();
    EXPECT_EQ(dmQiv_cl->dsBcAsocScadStocOfAvzC->recordCount(), 0);

    // Operates the note through a consumption document. 7 are needed: the 5 of L-DEVREME, expiring
    // 2029, go first, then 2 come from L-TARZIU, leaving 2.
    call(dmQiv_cl->o_stoc_scad_plus_bc, {QDate(2024, 2, 1), "AVZ_C", "BC-AVZ"}, {"pDataDoc", "pTipDoc", "pNrDoc"});
    // The list and its detail are refreshed so that they show the server's stamps.
    dmQiv_cl->dsDocClientiAvzC->refresh();
    dmQiv_cl->dsBcAsocScadStocOfAvzC->refresh();
    EXPECT_FALSE(dmQiv_cl->dsDocClientiAvzC->fieldByName("data_stoc").isNull());
    EXPECT_TRUE(dmQiv_cl->dsDocClientiAvzC->fieldByName("da_nu_scazut_total_stoc").asBoolean());
    ASSERT_EQ(dmQiv_cl->dsBcAsocScadStocOfAvzC->recordCount(), 1);
    // The single associated document is of kind BC and is itself operated.
    EXPECT_EQ(dmQiv_cl->dsBcAsocScadStocOfAvzC->fieldByName("tip_doc").asString(), "BC");
    EXPECT_FALSE(dmQiv_cl->dsBcAsocScadStocOfAvzC->fieldByName("data_stoc").isNull());
    EXPECT_DOUBLE_EQ(stock("TS1", "T-Stocabil"), 2);

    // The detail is keyed by the note, not by the consumption document; each row names the BC it
    // came through.
    dmQiv_cl->dsViewStocScadereAvzFactDet->setParam("pDataDoc", QDate(2024, 2, 1));
    dmQiv_cl->dsViewStocScadereAvzFactDet->setParam("pTipDoc", "AVZ_C");
    dmQiv_cl->dsViewStocScadereAvzFactDet->setParam("pNrDoc", "BC-AVZ");
    dmQiv_cl->dsViewStocScadereAvzFactDet->open();
    // rows in receipt-line order: 2 of the later lot, 5 of the earlier-expiring one, taken first
    ASSERT_EQ(dmQiv_cl->dsViewStocScadereAvzFactDet->recordCount(), 2);
    EXPECT_EQ(dmQiv_cl->dsViewStocScadereAvzFactDet->fieldByName("lot").asString(), "L-TARZIU");
    EXPECT_DOUBLE_EQ(dmQiv_cl->dsViewStocScadereAvzFactDet->fieldByName("cant").asFloat(), 2);
    EXPECT_EQ(dmQiv_cl->dsViewStocScadereAvzFactDet->fieldByName("tip_doc_bc").asString(), "BC");
    dmQiv_cl->dsViewStocScadereAvzFactDet->next();
    EXPECT_EQ(dmQiv_cl->dsViewStocScadereAvzFactDet->fieldByName("lot").asString(), "L-DEVREME");
    EXPECT_DOUBLE_EQ(dmQiv_cl->dsViewStocScadereAvzFactDet->fieldByName("cant").asFloat(), 5);

    // a second operation is refused; the lines of an operated note cannot change
    EXPECT_THROW(dmQiv_cl->o_stoc_scad_plus_bc->execute(), data::DataError);
    // A direct SQL refusal surfaces as std::runtime_error from the sql helper, whereas the
    // module's calls throw DataError.
    EXPECT_THROW(sql("update doc_poz set cant = 1 where nr_doc = 'BC-AVZ' and scv = 1"), std::runtime_error);

    // Undoing takes the sender plus the key. It gives back all 9 and removes both the BC
    // association and the note's stock stamp.
    call(dmQiv_cl->o_stoc_scad_anul_plus_bc, {"tester", QDate(2024, 2, 1), "AVZ_C", "BC-AVZ"},
         {"pEmitent", "pDataDoc", "pTipDoc", "pNrDoc"});
    EXPECT_DOUBLE_EQ(stock("TS1", "T-Stocabil"), 9);
    dmQiv_cl->dsBcAsocScadStocOfAvzC->refresh();
    EXPECT_EQ(dmQiv_cl->dsBcAsocScadStocOfAvzC->recordCount(), 0);
    EXPECT_TRUE(value("select data_stoc from doc where nr_doc = 'BC-AVZ'").isNull());
}

// Not enough stock: the server's message, nothing taken.
TEST_F(StockTest, InsufficientStockIsRefused)
{
    const QString d = "'2024-02-02'";
    sql("insert into magazie (magazie) values ('TS2')");
    // Only 3 in stock against the 4 the invoice needs.
    receipt(d, "INS-NIR", "TS2", {{"T-Stocabil", 3, 10, "L1", "2030-01-01"}});
    doc(d, "FactCI", "INS-F");
    sql("update doc set magazie_sursa = 'TS2' where nr_doc = 'INS-F'");
    line(d, "FactCI", "INS-F", "T-Stocabil", 4, 20);
    try {
        // Lower-case names again, relying on parameter names ignoring case.
        call(dmQiv_cl->o_stoc_scad, {QDate(2024, 2, 2), "FactCI", "INS-F"}, {"vdata_doc", "vtip_doc", "vnr_doc"});
        ADD_FAILURE() << "no error";
    } catch (const data::DataError &e) {
        EXPECT_TRUE(e.message().contains("Stoc insuficient pentru articolul T-Stocabil in magazia TS2"))
            << e.message().toStdString();
    }
    // Stock stays at 3 and data_stoc stays null: the refusal leaves nothing half done.
    EXPECT_DOUBLE_EQ(stock("TS2", "T-Stocabil"), 3);
    EXPECT_TRUE(value("select data_stoc from doc where nr_doc = 'INS-F'").isNull());
}

// The user's lot choice, sent as the lot-selection table in the dataset storage JSON.
TEST_F(StockTest, LotChoiceFromTheSelectionTable)
{
    const QString d = "'2024-02-03'";
    sql("insert into magazie (magazie) values ('TS3')");
    // 9 in stock, L-A with 4 expiring 2030 and L-B with 5 expiring 2029; the note needs 6.
    receipt(d, "OF-NIR", "TS3",
            {{"T-Stocabil", 4, 10, "L-A", "2030-01-01"}, {"T-Stocabil", 5, 11, "L-B", "2029-01-01"}});
    doc(d, "AVZ_C", "OF-AVZ");
    sql("update doc set magazie_sursa = 'TS3' where nr_doc = 'OF-AVZ'");
    line(d, "AVZ_C", "OF-AVZ", "T-Stocabil", 6, 20);

    // The selection table is built on the client and sent whole as JSON. The server's check below
    // compares its cant_selectata total with cant_necesara.
    data::MemTable sel;
    sel.setObjectName("FDMemTable1");
    const std::pair<const char *, data::FieldType> cols[] = {
        {"data_doc", data::FieldType::Date},     {"tip_doc", data::FieldType::String},
        {"nr_doc", data::FieldType::String},     {"magazie_sursa", data::FieldType::String},
        {"scv", data::FieldType::Integer},       {"articol", data::FieldType::String},
        {"cant_necesara", data::FieldType::Float}, {"cant_disponibila", data::FieldType::Float},
        {"data_expirare", data::FieldType::Date}, {"lot", data::FieldType::String},
        {"pret", data::FieldType::Float},        {"data_doc_i", data::FieldType::Date},
        {"tip_doc_i", data::FieldType::String},  {"nr_doc_i", data::FieldType::String},
        {"scv_i", data::FieldType::Integer},     {"cant_selectata", data::FieldType::Float},
    };
    for (auto [name, type] : cols) {
        data::FieldDef def;
        def.name = name;
        def.type = type;
        sel.addFieldDef(def);
    }
    sel.open();
    auto addLot = [&](int scvI, const char *lot, QVariant chosen) {
        sel.append();
        sel.fieldByName("data_doc").setValue(QDate(2024, 2, 3));
        sel.fieldByName("tip_doc").setValue("AVZ_C");
        sel.fieldByName("nr_doc").setValue("OF-AVZ");
        sel.fieldByName("scv").setValue(1);
        sel.fieldByName("articol").setValue("T-Stocabil");
        sel.fieldByName("cant_necesara").setValue(6);
        sel.fieldByName("lot").setValue(lot);
        sel.fieldByName("data_doc_i").setValue(QDate(2024, 2, 3));
        sel.fieldByName("tip_doc_i").setValue("NIR");
        sel.fieldByName("nr_doc_i").setValue("OF-NIR");
        sel.fieldByName("scv_i").setValue(scvI);
        sel.fieldByName("cant_selectata").setValue(chosen);
        sel.post();
    };
    addLot(1, "L-A", 4);
    addLot(2, "L-B", 1); // 5 of 6: refused

    auto send = [&] {
        // The table is serialised compactly as the only parameter, so each send carries the rows
        // as they stand at that moment.
        dmQiv_cl->o_stoc_scad_oferta_json->setParam("pJson", QString::fromUtf8(QJsonDocument(sel.toJson()).toJson(QJsonDocument::Compact)));
        dmQiv_cl->o_stoc_scad_oferta_json->execute();
    };
    try {
        send();
        ADD_FAILURE() << "an incomplete choice was accepted";
    } catch (const data::DataError &e) {
        EXPECT_TRUE(e.message().contains("cantitatea selectata 5 difera de cantitatea necesara 6"))
            << e.message().toStdString();
    }
    // The last row is L-B; raising it to 2 gives 4 + 2 = 6, matching the need.
    sel.last();
    sel.edit();
    sel.fieldByName("cant_selectata").setValue(2);
    sel.post();
    send();
    EXPECT_EQ(value("select string_agg(nr_doc_i || '/' || scv_i || '=' || cant::float8, ',' order by scv_i)"
                    " from doc_poz_scad where nr_doc = 'OF-AVZ'"),
              "OF-NIR/1=4,OF-NIR/2=2");
    EXPECT_DOUBLE_EQ(stock("TS3", "T-Stocabil"), 3);
    EXPECT_FALSE(value("select data_stoc from doc where nr_doc = 'OF-AVZ'").isNull());
}

// Receipt note of a delivery note, numbered as proposed, with the mark-up variant's prices.
TEST_F(StockTest, ReceiptNoteFromADeliveryNote)
{
    const QString d = "'2024-02-04'";
    sql("insert into magazie (magazie) values ('TS4'), ('TS5')");
    // TS4 holds 10 of lot LX. The note moves 3 of them from TS4 to TS5 and bills a service as
    // well.
    receipt(d, "NIRS-1", "TS4", {{"T-Stocabil", 10, 10, "LX", "2030-01-01"}});
    doc(d, "AVZ_C", "NIRS-AVZ", "magazie_dest", "'TS5'");
    sql("update doc set magazie_sursa = 'TS4' where nr_doc = 'NIRS-AVZ'");
    line(d, "AVZ_C", "NIRS-AVZ", "T-Stocabil", 3, 20);
    line(d, "AVZ_C", "NIRS-AVZ", "T-Serviciu", 1, 5);

    QStringList p;
    // The generator's parameters are named p1 to p10 and are filled in order from args.
    for (int i = 1; i <= 10; ++i)
        p << QStringLiteral("p%1").arg(i);
    // The new NIR's date, kind and number, the destination warehouse, two user names, the note's
    // key, and 10 as the last value, which the price check below reflects.
    const QVariantList args{QDate(2024, 2, 5), "NIR", "NIRS-2", "TS5", "tester", "tester",
                            QDate(2024, 2, 4), "AVZ_C", "NIRS-AVZ", 10.0};
    // the note must be operated first
    try {
        call(dmQiv_cl->o_gen_generare_nir_adaos, args, p);
        ADD_FAILURE() << "no error";
    } catch (const data::DataError &e) {
        EXPECT_TRUE(e.message().contains("Operati avizul in stoc!")) << e.message().toStdString();
    }
    // Operating the note first is what lets the generator go ahead.
    call(dmQiv_cl->o_stoc_scad, {QDate(2024, 2, 4), "AVZ_C", "NIRS-AVZ"}, {"vData_doc", "vTip_doc", "vNr_doc"});
    call(dmQiv_cl->o_gen_generare_nir_adaos, args, p);
    // The NIR is then operated itself, which puts the 3 into TS5.
    call(dmQiv_cl->o_stoc_scad, {QDate(2024, 2, 5), "NIR", "NIRS-2"}, {"vData_doc", "vTip_doc", "vNr_doc"});
    // One line only: the service is left out, the 3 of T-Stocabil keep lot LX, and the price 22 is
    // consistent with the note's 20 raised by the 10 passed as p10.
    EXPECT_EQ(value("select string_agg(articol || ' ' || cant::float8 || ' ' || pret::float8 || ' ' || lot, ';')"
                    " from doc_poz where nr_doc = 'NIRS-2'"),
              "T-Stocabil 3 22 LX");
    EXPECT_DOUBLE_EQ(stock("TS5", "T-Stocabil"), 3);
    // the NIR shows among the note's associated documents
    openAt(dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "NIRS-AVZ");
    dmQiv_cl->dsDocAsocAvzC->open();
    EXPECT_TRUE(dmQiv_cl->dsDocAsocAvzC->locate("nr_doc_asoc", "NIRS-2"));
    // only one receipt per note
    EXPECT_THROW(call(dmQiv_cl->o_gen_generare_NIR, args.mid(0, 9), p.mid(0, 9)), data::DataError);
}

// Copies in red and black; an empty number lets the server number the copy.
TEST_F(StockTest, RedAndBlackCopies)
{
    const QString d = "'2024-02-06'";
    // The source invoice is in EUR, with 2 × 10 of T-Stocabil and 1 × 5 of a service.
    doc(d, "FactCI", "CPY-SRC", "moneda", "'EUR'");
    line(d, "FactCI", "CPY-SRC", "T-Stocabil", 2, 10);
    line(d, "FactCI", "CPY-SRC", "T-Serviciu", 1, 5);
    // The last parameter picks the copy's sign: true for red, false for black.
    const QStringList names{"vdata_doc", "vtip_doc", "vnr_doc", "vdata_doc_sursa", "vtip_doc_sursa", "vnr_doc_sursa",
                            "vemitent", "veu_punct_lucru", "da_nu_rosu"};
    call(dmQiv_cl->o_fact_copiere_doc_rosu_negru,
         {QDate(2024, 2, 7), "FactCI", "CPY-ROSU", QDate(2024, 2, 6), "FactCI", "CPY-SRC", "tester", "SEDIU", true},
         names);
    // The red copy keeps the currency and carries the source total with a negative sign, -27.75.
    EXPECT_EQ(value("select val_mon::text || ' ' || moneda from doc where nr_doc = 'CPY-ROSU'"), "-27.75 EUR");
    // The black copy passes an empty number, so the server numbers it. It is found through
    // doc_creare's link to the source, with a non-empty number and the positive 27.75.
    call(dmQiv_cl->o_fact_copiere_doc_rosu_negru,
         {QDate(2024, 2, 7), "FactCI", "", QDate(2024, 2, 6), "FactCI", "CPY-SRC", "tester", "SEDIU", false}, names);
    EXPECT_EQ(value("select count(*) from doc d join doc_creare c on c.data_doc = d.data_doc and c.tip_doc = d.tip_doc"
                    " and c.nr_doc = d.nr_doc where c.nr_doc_sursa = 'CPY-SRC' and d.nr_doc <> '' and d.val_mon = 27.75"),
              "1");
}

// Lines from the terminals' scans, by bar code.
TEST_F(StockTest, LinesFromScans)
{
    const QString d = "'2024-02-08'";
    doc(d, "AVZ_C", "SCN-1");
    // Two scans of T0002 (2 and 1) and one of T0001, each with its own id_tranz.
    sql("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, id_tranz, cod_bare, cant) values"
        " ('2024-02-08', 'AVZ_C', 'SCN-1', 't1', 'T0002', 2), ('2024-02-08', 'AVZ_C', 'SCN-1', 't2', 'T0002', 1),"
        " ('2024-02-08', 'AVZ_C', 'SCN-1', 't3', 'T0001', 1)");
    // The scans become lines by bar code: the two scans of T0002 end up as one T-Stocabil line of
    // 2 + 1 = 3, and T0001 as T-Stocabil cu produs.
    call(dmQiv_cl->oGenDocPozScanate, {QDate(2024, 2, 8), "AVZ_C", "SCN-1", true},
         {"pDataDoc", "pTipDoc", "pNrDoc", "pCantPlus"});
    EXPECT_EQ(value("select string_agg(articol || '=' || cant::float8, ',' order by articol) from doc_poz"
                    " where nr_doc = 'SCN-1'"),
              "T-Stocabil=3,T-Stocabil cu produs=1");

    // Scanned and line quantities compared per article for the document; T-Stocabil shows no
    // difference.
    dmQiv_cl->dsViewScanareStoc->setParam("pdata_doc", QDate(2024, 2, 8));
    dmQiv_cl->dsViewScanareStoc->setParam("ptip_doc", "AVZ_C");
    dmQiv_cl->dsViewScanareStoc->setParam("pnr_doc", "SCN-1");
    dmQiv_cl->dsViewScanareStoc->open();
    ASSERT_TRUE(dmQiv_cl->dsViewScanareStoc->locate("articol", "T-Stocabil"));
    EXPECT_DOUBLE_EQ(dmQiv_cl->dsViewScanareStoc->fieldByName("diferenta").asFloat(), 0);
    dmQiv_cl->dsDocPozMarfaTM->setParam("pdata_doc", QDate(2024, 2, 8));
    dmQiv_cl->dsDocPozMarfaTM->setParam("ptip_doc", "AVZ_C");
    dmQiv_cl->dsDocPozMarfaTM->setParam("pnr_doc", "SCN-1");
    // All three scans are listed, each resolved to its article; the first one reads T-Stocabil.
    dmQiv_cl->dsDocPozMarfaTM->open();
    EXPECT_EQ(dmQiv_cl->dsDocPozMarfaTM->recordCount(), 3);
    EXPECT_EQ(dmQiv_cl->dsDocPozMarfaTM->fieldByName("articol").asString(), "T-Stocabil");

    // A scan with an unknown code and no quantity. The next execution reuses the parameters of the
    // first and stops on this scan.
    sql("insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare) values ('2024-02-08', 'AVZ_C', 'SCN-1', 'NECUNOSCUT')");
    try {
        dmQiv_cl->oGenDocPozScanate->execute();
        ADD_FAILURE() << "no error";
    } catch (const data::DataError &e) {
        EXPECT_TRUE(e.message().contains("Cod de bare necunoscut: NECUNOSCUT")) << e.message().toStdString();
    }
}

// A delivery note of what is left of an order, within stock; the order's lists follow.
TEST_F(StockTest, NoteFromWhatIsLeftOfAnOrder)
{
    const QString d = "'2024-02-09'";
    sql("insert into magazie (magazie) values ('TS6')");
    // Only 4 in stock against an order of 10.
    receipt(d, "RST-NIR", "TS6", {{"T-Stocabil", 4, 10, "L1", "2030-01-01"}});
    doc(d, "Cmd_C", "RST-CMD");
    sql("update doc set magazie_sursa = 'TS6' where nr_doc = 'RST-CMD'");
    line(d, "Cmd_C", "RST-CMD", "T-Stocabil", 10, 20);
    line(d, "Cmd_C", "RST-CMD", "T-Serviciu", 1, 30);

    // A procedure object built here with its own parameter list, outside the module; pnrdoc goes
    // in null and is read back after the call.
    data::StoredProc gen(dmCon->conQiv, "o_gen_avz_fact_din_rest_livr_cmdc",
                         {"pemitent", "pdatadoc", "ptipdoc", "pnrdoc", "pmonedadoc", "pdatacmdc", "ptipcmdc", "pnrcmdc",
                          "pinlimitastocului", "pscadestoc"});
    // Limited to stock and operating it: 4 are delivered and stock falls to 0, while the service
    // line, which takes no stock, is delivered whole.
    call(&gen, {"tester", QDate(2024, 2, 10), "AVZ_C", QVariant(), "Lei", QDate(2024, 2, 9), "Cmd_C", "RST-CMD", true, true},
         {"pemitent", "pdatadoc", "ptipdoc", "pnrdoc", "pmonedadoc", "pdatacmdc", "ptipcmdc", "pnrcmdc",
          "pinlimitastocului", "pscadestoc"});
    const QString nr = gen.outputByName("pnrdoc").toString();
    ASSERT_FALSE(nr.isEmpty());
    EXPECT_DOUBLE_EQ(stock("TS6", "T-Stocabil"), 0);

    // The order now shows partial delivery: 10 - 4 = 6 left of T-Stocabil and 0 of the service.
    openAt(dmQiv_cl->dsDocClientiCmdC, "Cmd_C", "RST-CMD");
    EXPECT_EQ(dmQiv_cl->dsDocClientiCmdC->fieldByName("stare").asString(), "Livrata partial");
    ASSERT_TRUE(dmQiv_cl->dsDocPozClientiCmdC->locate("articol", "T-Stocabil"));
    EXPECT_DOUBLE_EQ(dmQiv_cl->dsDocPozClientiCmdC->fieldByName("cant_rest_de_livrat").asFloat(), 6);
    ASSERT_TRUE(dmQiv_cl->dsDocPozClientiCmdC->locate("articol", "T-Serviciu"));
    EXPECT_DOUBLE_EQ(dmQiv_cl->dsDocPozClientiCmdC->fieldByName("cant_rest_de_livrat").asFloat(), 0);
    // The order's list of referencing documents holds only the new note, which is already
    // operated.
    dmQiv_cl->dsCmdRefAvzFact->open();
    ASSERT_EQ(dmQiv_cl->dsCmdRefAvzFact->recordCount(), 1);
    EXPECT_EQ(dmQiv_cl->dsCmdRefAvzFact->fieldByName("nr_doc").asString(), nr);
    EXPECT_FALSE(dmQiv_cl->dsCmdRefAvzFact->fieldByName("data_stoc").isNull());

    // nothing left within stock: refused with the server's text
    try {
        // A second call with the same parameters finds 6 left to deliver but no stock to cover
        // them.
        gen.execute();
        ADD_FAILURE() << "no error";
    } catch (const data::DataError &e) {
        EXPECT_TRUE(e.message().contains("nu mai are cantitati de livrat in limita stocului disponibil"))
            << e.message().toStdString();
    }
}

// One partner's uninvoiced notes, ticked in the session's temporary list, become one invoice; the
// call must run in the session that holds the list.
TEST_F(StockTest, InvoiceFromTickedNotesOfTheSession)
{
    const QString d = "'2024-02-11'";
    // Three notes of the same day, each with 2 of T-Stocabil.
    for (const char *nr : {"TCK-1", "TCK-2", "TCK-3"}) {
        doc(d, "AVZ_C", nr, "tip_doc_fel, moneda", "'Urmeaza factura', 'Lei'");
        line(d, "AVZ_C", nr, "T-Stocabil", 2, 10);
    }
    // Opened here and kept open until the call returns, so that the temporary table made below is
    // visible to it; PostgreSQL drops a temporary table when its session ends.
    dmCon->conQiv->open(); // one session for the temporary list
    data::Sql make(dmCon->conQiv);
    // The list holds every note of the partner on that day, none ticked at first; tick then marks
    // TCK-1 and TCK-3.
    make.setSQL("create temp table temp_avize_nefacturate as select data_doc, tip_doc, nr_doc, partener,"
                " false as selectat from doc where tip_doc = 'AVZ_C' and partener = :pPartener and data_doc = :pData");
    make.setParam("pPartener", "T-PARTENER SRL");
    make.setParam("pData", QDate(2024, 2, 11));
    make.execute();
    data::Sql tick(dmCon->conQiv);
    tick.setSQL("update temp_avize_nefacturate set selectat = true where nr_doc in ('TCK-1', 'TCK-3')");
    tick.execute();
    data::StoredProc gen(dmCon->conQiv, "o_generare_factc_din_avzc_cumulat", {"pemitent", "pdatafactc", "ptipfactc", "pnrfactc"});
    // The number is passed empty and the server's choice is read back as pnrfactc.
    call(&gen, {"tester", QDate(2024, 2, 12), "FactCI", ""}, {"pEmitent", "pDataFactC", "pTipFactC", "pNrFactC"});
    const QString nr = gen.outputByName("pnrfactc").toString();
    // Closing ends the session and the temporary list with it, which the last check relies on.
    dmCon->conQiv->close();
    ASSERT_FALSE(nr.isEmpty());
    // cumulated per article: one line of 4
    EXPECT_EQ(value("select string_agg(articol || '=' || cant::float8, ',') from doc_poz where tip_doc = 'FactCI'"
                    " and nr_doc = '" + nr + "'"),
              "T-Stocabil=4");
    // The ticked TCK-1 is marked invoiced; the unticked TCK-2 is not.
    openAt(dmQiv_cl->dsDocClientiAvzC, "AVZ_C", "TCK-1");
    EXPECT_TRUE(dmQiv_cl->dsDocClientiAvzC->fieldByName("este_facturat").asBoolean());
    ASSERT_TRUE(dmQiv_cl->dsDocClientiAvzC->locate("nr_doc", "TCK-2"));
    EXPECT_FALSE(dmQiv_cl->dsDocClientiAvzC->fieldByName("este_facturat").asBoolean());

    // without the session's list the call says so
    try {
        // The same call, run in a new session, no longer finds the list and says so.
        gen.execute();
        ADD_FAILURE() << "no error";
    } catch (const data::DataError &e) {
        EXPECT_TRUE(e.message().contains("Lista avizelor nefacturate nu exista")) << e.message().toStdString();
    }
}
