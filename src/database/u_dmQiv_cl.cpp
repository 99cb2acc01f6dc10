/*
 * Builds the data module of customer documents: the lists of orders (Cmd_C), delivery notes
 * (AVZ_C) and invoices (FactCI) read from doc, their lines from doc_poz, detail queries that
 * follow the current list row, independent lists, update statements and server-function calls, all
 * on dmCon->conQiv. The constructor assembles each list's SQL from shared column arrays and
 * fragments and marks which of its columns may be written back. It then wires handlers: opening a
 * list opens its lines, a new row gets the day, type and user, posting or deleting a line re-reads
 * the document's row, and editing the currency recomputes the report flags. dmCon must exist
 * before construction, since every component takes its connection from it.
 */
#include "database/u_dmQiv_cl.h"

#include "database/WmsOrder.h"
#include "database/u_dmCon.h"

#include <QDate>

#include <tuple>

TdmQiv_cl *dmQiv_cl = nullptr;

using data::Dataset;
using data::FieldDef;
using data::FieldType;

namespace {

// The key of a document in doc and every table and view keyed like it; used as master and detail
// fields for every link below.
const QStringList kDocKey{QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};
// A line's key: the document key plus its number scv.
const QStringList kLineKey{QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                           QStringLiteral("scv")};

// Columns of doc every document list shows.
const char *const kDocColumns[] = {
    "data_doc", "tip_doc", "nr_doc", "tip_doc_fel", "emitent", "moneda", "curs", "val_mon", "val_mon_tva",
    "val_mon_marfa", "data_livrare", "obs_txt", "data_emitere", "data_anulare", "data_edi", "magazie_sursa",
    "data_stoc", "partener", "partener_punct_lucru", "adr_livrare_cod_iso_tara", "adr_livrare_cod_iso_judet",
    "adr_livrare_judet", "adr_livrare_localitate", "adr_livrare_strada", "adr_livrare_nr_strada",
    "adr_livrare_adresa", "adr_livrare_cod_postal", "adr_livrare_persoana_contact",
    "adr_livrare_persoana_contact_telefon", "com_int", "operator", "comisionar", "termeni_livrare",
    "conditii_plata", "loc_incarcare", "loc_destinatie", "data_incepe_scanare", "data_sf_scanare", "transport",
    "mod_livrare_marfa"};

// Further columns of doc per list.
const char *const kCmdColumns[] = {"data_inchidere", "magazie_dest", "da_nu_dropshipping_cl", "clientul_emite_awb",
                                   "url_awb_cl", "url_avzc_cl", "url_factc_cl"};
// Delivery-note columns; invoices share most of them but carry data_scadenta where notes carry
// magazie_dest and gr_doc.
const char *const kAvzColumns[] = {"data_listare", "eu_punct_lucru", "data_doc_baza", "tip_doc_baza", "nr_doc_baza",
                                   "da_nu_scazut_total_stoc", "doc_id", "da_nu_emis_calculator", "da_nu_jurnal_tva",
                                   "data_expediere", "magazie_dest", "gr_doc"};
const char *const kFactColumns[] = {"data_listare", "eu_punct_lucru", "data_doc_baza", "tip_doc_baza", "nr_doc_baza",
                                    "da_nu_scazut_total_stoc", "doc_id", "da_nu_emis_calculator",
                                    "da_nu_jurnal_tva", "data_expediere", "data_scadenta"};

// Columns the lists show but the server keeps: state changes go through the statements.
const QStringList kMasterNotEditable{
    QStringLiteral("stare"), QStringLiteral("nr_zile_scadenta"), QStringLiteral("val_mon"),
    QStringLiteral("val_mon_tva"), QStringLiteral("val_mon_marfa"), QStringLiteral("data_edi"),
    QStringLiteral("data_stoc"), QStringLiteral("data_incepe_scanare"), QStringLiteral("data_sf_scanare"),
    QStringLiteral("wms_serviciu")};
// Columns of the note and invoice lists that come from joined tables, from doc_creare or from the
// server; added to kMasterNotEditable for those two lists.
const QStringList kAvzFactNotEditable{
    QStringLiteral("data_listare"), QStringLiteral("data_anulare"), QStringLiteral("da_nu_scazut_total_stoc"),
    QStringLiteral("da_nu_jurnal_tva"), QStringLiteral("wms_data_comanda_livrare"),
    QStringLiteral("firma_externalizare_stoc"), QStringLiteral("stare_cmd_wms"), QStringLiteral("dt_stare_cmd_wms"),
    QStringLiteral("este_facturat"), QStringLiteral("da_nu_persoana_juridica")};

// Turns a column array into a list, order kept.
template<size_t N> QStringList names(const char *const (&cols)[N])
{
    QStringList out;
    for (const char *c : cols)
        out << QString::fromLatin1(c);
    return out;
}

// Prefixes each column with the alias and joins them, e.g. {"data_doc", "tip_doc"} with "doc"
// gives "doc.data_doc, doc.tip_doc".
QString qualified(const QStringList &cols, const QString &alias)
{
    QStringList out;
    for (const QString &c : cols)
        out << alias + u'.' + c;
    return out.join(QStringLiteral(", "));
}

// The doc columns a list may write: its own columns less those the server keeps.
QStringList writable(const QStringList &cols, const QStringList &notEditable)
{
    QStringList out;
    for (const QString &c : cols)
        if (!notEditable.contains(c))
            out << c;
    return out;
}

// Which report list applies to a document: lei ("Lei" exactly, letter case included) or another currency.
const QString kRaport = QStringLiteral(
    ", case when doc.moneda is null then null else doc.moneda = 'Lei' end as este_raport_lei"
    ", case when doc.moneda is null then null else doc.moneda <> 'Lei' end as este_raport_valuta");

// Newest date first; within a date by type, then by number descending.
const QString kOrderBy = QStringLiteral(" order by doc.data_doc desc, doc.tip_doc, doc.nr_doc desc");

// Delivery notes and invoices: the outside-warehouse state, the partner flag and the base
// order's columns (only when the base document is an order).
const QString kAvzFactJoins = QStringLiteral(
    " from doc"
    " left join magazie on doc.magazie_sursa = magazie.magazie"
    " left join doc_stoc_extern dse on dse.data_doc = doc.data_doc and dse.tip_doc = doc.tip_doc"
    " and dse.nr_doc = doc.nr_doc"
    " left join partener on doc.partener = partener.partener"
    " left join doc cmd on cmd.data_doc = doc.data_doc_baza and cmd.tip_doc = doc.tip_doc_baza"
    " and cmd.nr_doc = doc.nr_doc_baza and doc.tip_doc_baza = 'Cmd_C'");

// Columns joined for notes and invoices; the outside-warehouse date is renamed
// wms_data_comanda_livrare, and the base order's columns stay null when the base document is not a
// Cmd_C order.
const QString kAvzFactExtra = QStringLiteral(
    ", magazie.wms_serviciu"
    ", dse.data_comanda_livrare as wms_data_comanda_livrare, dse.firma_externalizare_stoc, dse.stare_cmd_wms"
    ", dse.dt_stare_cmd_wms"
    ", partener.da_nu_persoana_juridica"
    ", cmd.da_nu_dropshipping_cl, cmd.clientul_emite_awb, cmd.url_awb_cl, cmd.url_avzc_cl, cmd.url_factc_cl");

// True when doc_creare records an FactCI created from this document as an AVZ_C source; the source
// type is fixed, so it is selected only for the note list.
QString estefacturat()
{
    return QStringLiteral(
        ", exists (select 1 from doc_creare dc where dc.data_doc_sursa = doc.data_doc"
        " and dc.tip_doc_sursa = 'AVZ_C' and dc.nr_doc_sursa = doc.nr_doc and dc.tip_doc = 'FactCI') as este_facturat");
}

} // namespace

TdmQiv_cl::TdmQiv_cl(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmQiv_cl"));

    const QStringList docCols = names(kDocColumns);

    // ---------------------------------------------------------------- the three lists
    {
        // The order list adds the warehouse service, the status computed by o_cmdc_get_status, the
        // days left until delivery (a delivery 10 days ahead gives 10, a past one a negative
        // number) and the report flags, inserted where %1 stands.
        const QStringList cols = docCols + names(kCmdColumns);
        dsDocClientiCmdC = newQuery(
            "dsDocClientiCmdC",
            QStringLiteral("select ") + qualified(cols, QStringLiteral("doc")) +
                QStringLiteral(", magazie.wms_serviciu"
                               ", o_cmdc_get_status(doc.data_doc, doc.tip_doc, doc.nr_doc) as stare"
                               ", (doc.data_livrare::date - current_date) as nr_zile_scadenta"
                               "%1 from doc left join magazie on doc.magazie_sursa = magazie.magazie"
                               " where doc.data_doc >= :pDataDoc and doc.tip_doc = 'Cmd_C'")
                    .arg(kRaport) +
                kOrderBy);
        // What remains writable: the order's own doc columns, less the totals, EDI, stock and
        // scanning columns the server keeps.
        dsDocClientiCmdC->setWritableFields(writable(cols, kMasterNotEditable));
        // Sets the updating table, key, required fields and handlers common to the three lists.
        setupMaster(dsDocClientiCmdC, QStringLiteral("Cmd_C"));
    }
    {
        const QStringList cols = docCols + names(kAvzColumns);
        // The note list adds the joined warehouse, outside-warehouse, partner and base-order
        // columns, whether it was invoiced, and the report flags.
        dsDocClientiAvzC = newQuery("dsDocClientiAvzC",
                                    QStringLiteral("select ") + qualified(cols, QStringLiteral("doc")) + kAvzFactExtra +
                                        estefacturat() + kRaport + kAvzFactJoins +
                                        QStringLiteral(" where doc.data_doc >= :pDataDoc and doc.tip_doc = 'AVZ_C'") +
                                        kOrderBy);
        // the base order is doc too: only the note's own columns are written
        dsDocClientiAvzC->setWritableFields(writable(cols, kMasterNotEditable + kAvzFactNotEditable));
        setupMaster(dsDocClientiAvzC, QStringLiteral("AVZ_C"));
        // Read-only marking is applied after setupMaster, to the same columns that were left out
        // of the writable ones.
        dsDocClientiAvzC->setReadOnlyFields(kMasterNotEditable + kAvzFactNotEditable);
    }
    {
        const QStringList cols = docCols + names(kFactColumns);
        // The invoice list has the same joins as the notes but no invoiced flag.
        dsDocClientiFactCI = newQuery(
            "dsDocClientiFactCI",
            QStringLiteral("select ") + qualified(cols, QStringLiteral("doc")) + kAvzFactExtra + kRaport + kAvzFactJoins +
                QStringLiteral(" where doc.data_doc >= :pDataDoc and doc.tip_doc = 'FactCI'") + kOrderBy);
        dsDocClientiFactCI->setWritableFields(writable(cols, kMasterNotEditable + kAvzFactNotEditable));
        setupMaster(dsDocClientiFactCI, QStringLiteral("FactCI"));
        dsDocClientiFactCI->setReadOnlyFields(kMasterNotEditable + kAvzFactNotEditable);
    }
    // The order list joins no base order, so only the server-kept columns are read-only.
    dsDocClientiCmdC->setReadOnlyFields(kMasterNotEditable);

    // Opening a list opens its lines.
    dsDocClientiCmdC->afterOpen = [this](Dataset &ds) { dsDocClientiCmdCAfterOpen(ds); };
    dsDocClientiAvzC->afterOpen = [this](Dataset &ds) { dsDocClientiAvzCAfterOpen(ds); };
    dsDocClientiFactCI->afterOpen = [this](Dataset &ds) { dsDocClientiFactCIAfterOpen(ds); };
    // run on a new row and when the currency is edited (the rows read carry the flags already)
    dsDocClientiCmdC->onCalcFields = [this](Dataset &ds) { dsDocClientiCmdCCalcFields(ds); };
    dsDocClientiAvzC->onCalcFields = [this](Dataset &ds) { dsDocClientiAvzCCalcFields(ds); };
    dsDocClientiFactCI->onCalcFields = [this](Dataset &ds) { dsDocClientiFactCICalcFields(ds); };
    // New rows get the date, type and user; the invoice list also gets the session's calculator
    // flag.
    dsDocClientiCmdC->onNewRecord = [this](Dataset &ds) { dsDocClientiCmdCNewRecord(ds); };
    dsDocClientiAvzC->onNewRecord = [this](Dataset &ds) { dsDocClientiAvzCNewRecord(ds); };
    dsDocClientiFactCI->onNewRecord = [this](Dataset &ds) { dsDocClientiFactCINewRecord(ds); };
    // The filter handlers let every row through, leaving the decision to the filter expression.
    dsDocClientiCmdC->onFilterRecord = [this](Dataset &ds) { return dsDocClientiCmdCFilterRecord(ds); };
    dsDocClientiAvzC->onFilterRecord = [this](Dataset &ds) { return dsDocClientiAvzCFilterRecord(ds); };
    dsDocClientiFactCI->onFilterRecord = [this](Dataset &ds) { return dsDocClientiFactCIFilterRecord(ds); };

    // ---------------------------------------------------------------- lines
    const QString lineWhere = QStringLiteral(
        " where doc_poz.data_doc = :data_doc and doc_poz.tip_doc = :tip_doc and doc_poz.nr_doc = :nr_doc"
        " order by doc_poz.scv");
    // Whether a line goes to the warehouse service: true when its article is marked da_nu_stocabil
    // or is also a produs; a line whose article has no row gives false.
    const QString wmsFlag = QStringLiteral(
        ", (coalesce(articol.da_nu_stocabil, false) or produs.produs is not null) as se_transmite_wms");
    // Line columns shared by the note and invoice line lists, including the AWB and courier each
    // line carries.
    const QString avzLineCols = QStringLiteral(
        "doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv, doc_poz.articol, doc_poz.cant,"
        " doc_poz.pret, doc_poz.um, doc_poz.proc_tva, doc_poz.detaliu_articol, doc_poz.nr_um_ambalare,"
        " doc_poz.com_int, doc_poz.gr_chelt_ven_postc, doc_poz.nr_obiect, doc_poz.tip_tratare_tva,"
        " doc_poz.proc_discont_emitent, doc_poz.awb, doc_poz.firma_curier, doc_poz.detaliu_text");
    const QString avzLineJoins = QStringLiteral(
        ", articol.cod_art, articol.da_nu_stocabil, articol.da_nu_urm_lot, produs.produs") +
                                 wmsFlag +
                                 QStringLiteral(" from doc_poz left join articol on doc_poz.articol = articol.articol"
                                                " left join produs on articol.articol = produs.produs");

    // Order lines carry the quantity still to deliver, joined only to the line whose scv equals
    // the view's scv_min, so it appears once for that line and is null on the others.
    dsDocPozClientiCmdC = newQuery(
        "dsDocPozClientiCmdC",
        QStringLiteral(
            "select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv, doc_poz.articol, doc_poz.cant,"
            " doc_poz.pret, doc_poz.um, doc_poz.proc_tva, doc_poz.nr_um_ambalare, doc_poz.proc_discont_emitent,"
            " doc_poz.locatie_livrare, doc_poz.com_int, doc_poz.detaliu_text,"
            " rest.cant_rest_de_livrat, articol.cod_art, articol.da_nu_urm_lot"
            " from doc_poz"
            " left join view_cmdc_cant_rest_de_livrat_pl rest on rest.data_cmd = doc_poz.data_doc"
            " and rest.tip_cmd = doc_poz.tip_doc and rest.nr_cmd = doc_poz.nr_doc and doc_poz.scv = rest.scv_min"
            " left join articol on doc_poz.articol = articol.articol") +
            lineWhere);
    dsDocPozClientiAvzC =
        newQuery("dsDocPozClientiAvzC", QStringLiteral("select ") + avzLineCols + avzLineJoins + lineWhere);
    // Invoice lines add the advance flag and the initial lei sale price to the note line columns.
    dsDocPozClientiFactCI =
        newQuery("dsDocPozClientiFactCI", QStringLiteral("select ") + avzLineCols +
                                              QStringLiteral(", doc_poz.da_nu_avans, doc_poz.pret_vanz_lei_initial") +
                                              avzLineJoins + lineWhere);
    // Each line list follows its list's current document through the :data_doc, :tip_doc and
    // :nr_doc parameters of lineWhere.
    setupLines(dsDocPozClientiCmdC, dsDocClientiCmdC);
    setupLines(dsDocPozClientiAvzC, dsDocClientiAvzC);
    setupLines(dsDocPozClientiFactCI, dsDocClientiFactCI);
    // After a line is posted or deleted the document's row is re-read, for the totals the server
    // recomputes.
    dsDocPozClientiCmdC->afterPost = [this](Dataset &ds) { dsDocPozClientiCmdCAfterPost(ds); };
    dsDocPozClientiCmdC->afterDelete = [this](Dataset &ds) { dsDocPozClientiCmdCAfterDelete(ds); };
    dsDocPozClientiAvzC->afterPost = [this](Dataset &ds) { dsDocPozClientiAvzCAfterPost(ds); };
    dsDocPozClientiAvzC->afterDelete = [this](Dataset &ds) { dsDocPozClientiAvzCAfterDelete(ds); };
    dsDocPozClientiFactCI->afterPost = [this](Dataset &ds) { dsDocPozClientiFactCIAfterPost(ds); };
    dsDocPozClientiFactCI->afterDelete = [this](Dataset &ds) { dsDocPozClientiFactCIAfterDelete(ds); };

    // The bind sources are the datasets themselves, not separate objects.
    bsDocClientiCmdC = dsDocClientiCmdC;
    bsDocClientiAvzC = dsDocClientiAvzC;
    bsDocClientiFactCI = dsDocClientiFactCI;
    bsDocPozClientiCmdC = dsDocPozClientiCmdC;
    bsDocPozClientiAvzC = dsDocPozClientiAvzC;
    bsDocPozClientiFactCI = dsDocPozClientiFactCI;

    // ---------------------------------------------------------------- other details
    dsCmdRefAvzFact = newQuery(
        "dsCmdRefAvzFact",
        QStringLiteral("select r.data_doc_cmdc, r.tip_doc_cmdc, r.nr_doc_cmdc, r.data_doc, r.tip_doc, r.nr_doc,"
                       " r.magazie_sursa, r.data_stoc, r.data_anulare_doc, r.numar_avize, r.data_doc_urm,"
                       " r.tip_doc_urm, r.nr_doc_urm, doc.data_livrare"
                       " from (select * from view_cmdc_ref_avz_fact where data_doc_cmdc = :data_doc"
                       " and tip_doc_cmdc = :tip_doc and nr_doc_cmdc = :nr_doc"
                       " order by data_doc, tip_doc, nr_doc) r"
                       " left join doc on doc.data_doc = r.data_doc and doc.tip_doc = r.tip_doc"
                       " and doc.nr_doc = r.nr_doc"
                       " order by r.data_doc, r.tip_doc, r.nr_doc"));
    // The documents made from an order follow the current order: the order's key is matched to
    // data_doc_cmdc, tip_doc_cmdc and nr_doc_cmdc of the view.
    dsCmdRefAvzFact->setMaster(dsDocClientiCmdC, kDocKey,
                               {QStringLiteral("data_doc_cmdc"), QStringLiteral("tip_doc_cmdc"),
                                QStringLiteral("nr_doc_cmdc")});
    // A row is known by the note's or invoice's own key, not by the order's.
    dsCmdRefAvzFact->setKeyFields(kDocKey);

    const QString keyWhere =
        QStringLiteral(" where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc");
    // Documents associated with the current delivery note, one row per associated document.
    dsDocAsocAvzC = newQuery("dsDocAsocAvzC", QStringLiteral("select * from view_avzc_doc_asoc_etc") + keyWhere +
                                                  QStringLiteral(" order by data_doc, nr_doc, tip_doc,"
                                                                 " data_doc_asoc, tip_doc_asoc, nr_doc_asoc"));
    dsDocAsocAvzC->setMaster(dsDocClientiAvzC, kDocKey, kDocKey);
    // Rows of the same note differ only by the associated document, so that is their key.
    dsDocAsocAvzC->setKeyFields({QStringLiteral("data_doc_asoc"), QStringLiteral("tip_doc_asoc"),
                                 QStringLiteral("nr_doc_asoc")});

    dsDocAsocFactCI = newQuery("dsDocAsocFactCI", QStringLiteral("select * from view_factci_doc_asoc_etc") +
                                                      keyWhere +
                                                      QStringLiteral(" order by data_doc, nr_doc, tip_doc,"
                                                                     " data_doc_sursa, tip_doc_sursa, nr_doc_sursa"));
    // The invoice's associations are keyed by their source document instead.
    dsDocAsocFactCI->setMaster(dsDocClientiFactCI, kDocKey, kDocKey);
    dsDocAsocFactCI->setKeyFields({QStringLiteral("data_doc_sursa"), QStringLiteral("tip_doc_sursa"),
                                   QStringLiteral("nr_doc_sursa")});

    // An AWB is known by its number together with its courier.
    const QStringList awbKey{QStringLiteral("awb"), QStringLiteral("firma_curier")};
    // The AWB columns the lists may write; the courier account columns stay read-only below.
    const QStringList awbWritable{QStringLiteral("awb"),          QStringLiteral("firma_curier"),
                                  QStringLiteral("data_doc"),     QStringLiteral("tip_doc"),
                                  QStringLiteral("nr_doc"),       QStringLiteral("data_awb"),
                                  QStringLiteral("tip_flux_awb"), QStringLiteral("tip_awb"),
                                  QStringLiteral("loc_emitere_awb"), QStringLiteral("status"),
                                  QStringLiteral("data_status")};
    // Builds the same AWB query for notes and for invoices, each following its own list, and
    // stores it through the member pointer.
    for (auto [member, name, master] : {std::tuple{&dsAwbAvzC, "dsAwbAvzC", dsDocClientiAvzC},
                                        std::tuple{&dsAwbFactCI, "dsAwbFactCI", dsDocClientiFactCI}}) {
        data::Query *q = newQuery(name, QStringLiteral("select * from view_awb") + keyWhere +
                                            QStringLiteral(" order by data_awb, firma_curier, awb"));
        // Rows are written to view_awb, the view the query reads from.
        q->setUpdatingTable(QStringLiteral("view_awb"));
        q->setWritableFields(awbWritable);
        q->setKeyFields(awbKey + kDocKey); // one row per AWB and document
        // A row cannot be posted without its AWB number and courier.
        q->setRequiredFields(awbKey);
        // the courier account comes with the AWB
        q->setReadOnlyFields({QStringLiteral("client_id"), QStringLiteral("user_name"), QStringLiteral("user_pass"),
                              QStringLiteral("protocol_transmisie"), QStringLiteral("adresa_ip")});
        q->setMaster(master, kDocKey, kDocKey);
        *member = q;
    }

    // BC documents whose lines name the current document as their initial one; the distinct inner
    // query gives one row per BC and initial document, so a BC naming the document on several
    // lines shows once.
    const QString bcSql = QStringLiteral(
        "select * from (select distinct doc.data_doc, doc.tip_doc, doc.nr_doc, doc.magazie_sursa, doc.data_stoc,"
        " doc_poz.data_doc_initial, doc_poz.tip_doc_initial, doc_poz.nr_doc_initial"
        " from doc left join doc_poz on doc_poz.data_doc = doc.data_doc and doc_poz.tip_doc = doc.tip_doc"
        " and doc_poz.nr_doc = doc.nr_doc) bc"
        " where bc.data_doc_initial = :data_doc and bc.tip_doc_initial = :tip_doc"
        " and bc.nr_doc_initial = :nr_doc and bc.tip_doc = 'BC'"
        " order by bc.data_doc, bc.tip_doc, bc.nr_doc");
    const QStringList initialKey{QStringLiteral("data_doc_initial"), QStringLiteral("tip_doc_initial"),
                                 QStringLiteral("nr_doc_initial")};
    dsBcAsocScadStocOfAvzC = newQuery("dsBcAsocScadStocOfAvzC", bcSql);
    // The current document's key is matched to the BC lines' initial-document columns, not to the
    // BC's own key.
    dsBcAsocScadStocOfAvzC->setMaster(dsDocClientiAvzC, kDocKey, initialKey);
    dsBcAsocScadStocOfAvzC->setKeyFields(kDocKey);
    // The same query serves invoices, following the invoice list.
    dsBcAsocScadStocOfFactCI = newQuery("dsBcAsocScadStocOfFactCI", bcSql);
    dsBcAsocScadStocOfFactCI->setMaster(dsDocClientiFactCI, kDocKey, initialKey);
    dsBcAsocScadStocOfFactCI->setKeyFields(kDocKey);

    dsPartener = newQuery("dsPartener", QStringLiteral("select * from partener where partener = :partener"));
    // Follows only the delivery note list, by its partner code.
    dsPartener->setMaster(dsDocClientiAvzC, {QStringLiteral("partener")}, {QStringLiteral("partener")});
    dsPartener->setKeyFields({QStringLiteral("partener")});

    // ---------------------------------------------------------------- independent lists
    dsMagazie = newQuery("dsMagazie",
                         QStringLiteral("select * from magazie where discontinued is false order by magazie asc"));
    // Lists of active warehouses and of internal orders, keyed by their code.
    dsMagazie->setKeyFields({QStringLiteral("magazie")});
    dsComInt = newQuery("dsComInt", QStringLiteral("select * from com_int"));
    dsComInt->setKeyFields({QStringLiteral("com_int")});
    // The scheduled-job log from the :pDataLog date on.
    dsLogCron = newQuery("dsLogCron", QStringLiteral("select * from log_cron where data_log >= :pDataLog"));
    // A single warehouse by code.
    dsMag = newQuery("dsMag", QStringLiteral("select * from magazie where magazie = :pMagazie"));

    dsDocStocExtern = newQuery(
        "dsDocStocExtern",
        QStringLiteral("select dse.stare_cmd_wms, dse.dt_stare_cmd_wms, doc.partener, dse.data_doc, dse.tip_doc,"
                       " dse.nr_doc, cmd.data_livrare as dtlivrare, dse.data_comanda_livrare as dtwmstrimitere,"
                       " dse.firma_externalizare_stoc"
                       " from doc_stoc_extern dse"
                       " left join doc on doc.data_doc = dse.data_doc and doc.tip_doc = dse.tip_doc"
                       " and doc.nr_doc = dse.nr_doc"
                       " left join doc cmd on cmd.data_doc = doc.data_doc_baza and cmd.tip_doc = doc.tip_doc_baza"
                       " and cmd.nr_doc = doc.nr_doc_baza and doc.tip_doc_baza = 'Cmd_C'"
                       " where dse.data_doc >= :pDataDoc order by dse.dt_stare_cmd_wms desc"));
    // One row per document kept outside, newest state change first; the joined order gives the
    // delivery date when the document's base is a Cmd_C order.
    dsDocStocExtern->setKeyFields(kDocKey);
    dsDocStocExtern->setFilterCaseInsensitive(true);
    // Its text filters ignore case, like the document lists.
    dsDocStocExtern->onFilterRecord = [this](Dataset &ds) { return dsDocStocExternFilterRecord(ds); };

    dsEmailFacturi = newQuery(
        "dsEmailFacturi",
        QStringLiteral("select doc.data_doc, doc.tip_doc, doc.nr_doc, doc.partener, partener.email_adr, em.email_nr"
                       " from doc left join partener on partener.partener = doc.partener"
                       " left join (select data_doc, tip_doc, nr_doc, count(*) as email_nr from doc_email"
                       " group by data_doc, tip_doc, nr_doc) em on em.data_doc = doc.data_doc"
                       " and em.tip_doc = doc.tip_doc and em.nr_doc = doc.nr_doc"
                       " where doc.tip_doc = 'FactCI' and doc.data_doc between :pDataIncep and :pDataSf"
                       " order by doc.data_doc desc, doc.tip_doc, doc.nr_doc desc"));
    // Invoices between the two dates with the partner's email address and how many emails were
    // recorded for each (PgSQLInsertDocEmail adds one row per email); never emailed gives a null
    // count.
    dsEmailFacturi->setKeyFields(kDocKey);

    dsEdiOfertant = newQuery("dsEdiOfertant", QStringLiteral("select * from edi_ofertant where partener = :pPartener"));
    // A row cannot be posted without its edi_ofertant.
    dsEdiOfertant->setRequiredFields({QStringLiteral("edi_ofertant")});

    // Commercial stock for every article and warehouse, ordered by article then warehouse.
    dsStocComercial =
        newQuery("dsStocComercial", QStringLiteral("select * from view_stoc_comercial order by articol, magazie"));
    // What is still to scan per line: cant less the scanned quantity, counted as 0 when nothing
    // was scanned (10 ordered, none scanned gives 10).
    dsViewScanareStoc = newQuery(
        "dsViewScanareStoc",
        QStringLiteral("select *, cant - coalesce(cant_scanata, 0) as diferenta from view_scanare_stoc"
                       " where data_doc = :pdata_doc and tip_doc = :ptip_doc and nr_doc = :pnr_doc"));
    // Goods scanned on terminals, matched to articles by barcode; a barcode no article carries
    // gives a null articol.
    dsDocPozMarfaTM = newQuery(
        "dsDocPozMarfaTM",
        QStringLiteral("select doc_poz_marfa_tm.*, articol.articol from doc_poz_marfa_tm"
                       " left join articol on doc_poz_marfa_tm.cod_bare = articol.cod_bare"
                       " where doc_poz_marfa_tm.data_doc = :pdata_doc and doc_poz_marfa_tm.tip_doc = :ptip_doc"
                       " and doc_poz_marfa_tm.nr_doc = :pnr_doc"
                       " order by articol.articol, doc_poz_marfa_tm.id_tranz"));
    // How the stock taken by a note or invoice line is made up, per line and per BC document and
    // line.
    dsViewStocScadereAvzFactDet = newQuery(
        "dsViewStocScadereAvzFactDet",
        QStringLiteral("select * from view_stoc_scadere_avz_fact_det"
                       " where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc"
                       " order by data_doc, tip_doc, nr_doc, scv, data_doc_bc, tip_doc_bc, nr_doc_bc, scv_bc,"
                       " data_doc_i, tip_doc_i, nr_doc_i, scv_i"));

    // ---------------------------------------------------------------- statements
    const QString where = QStringLiteral(" where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc");
    // Every statement below acts on one document, named by :pDataDoc, :pTipDoc and :pNrDoc.
    PgSQLStergeDoc = newSql("PgSQLStergeDoc", QStringLiteral("delete from doc") + where);
    // clock_timestamp gives the time of the statement itself, not of the transaction's start.
    PgSQLAnuleazaDoc = newSql("PgSQLAnuleazaDoc", QStringLiteral("update doc set data_anulare = clock_timestamp()") + where);
    PgSQLDezAnuleazaDoc = newSql("PgSQLDezAnuleazaDoc", QStringLiteral("update doc set data_anulare = null") + where);
    // Clearing data_listare marks the document as not printed.
    PgSQLAnularePrint = newSql("PgSQLAnularePrint", QStringLiteral("update doc set data_listare = null") + where);
    PgSQLIncepeScanarea =
        newSql("PgSQLIncepeScanarea", QStringLiteral("update doc set data_incepe_scanare = clock_timestamp()") + where);
    PgSQLDtInchidereCmd =
        newSql("PgSQLDtInchidereCmd", QStringLiteral("update doc set data_inchidere = clock_timestamp()") + where);
    PgSQLAnulareDtInchidereCmd =
        newSql("PgSQLAnulareDtInchidereCmd", QStringLiteral("update doc set data_inchidere = null") + where);
    // Records that a document went to an outside warehouse, naming the firm in :pFirmaWMS.
    PgSQLDocStocExternINS = newSql(
        "PgSQLDocStocExternINS",
        QStringLiteral("insert into doc_stoc_extern(data_doc, tip_doc, nr_doc, firma_externalizare_stoc)"
                       " values(:pDataDoc, :pTipDoc, :pNrDoc, :pFirmaWMS)"));
    // an order the warehouse accepted is recorded through it, whichever window sent it
    wmsOrder::setRecorder(QStringLiteral("Crosspoint"), PgSQLDocStocExternINS);
    // Removes the outside-warehouse record and the scanned goods of one document.
    PgSQLDocStocExternDEL = newSql("PgSQLDocStocExternDEL", QStringLiteral("delete from doc_stoc_extern") + where);
    PgSQLDocPozMarfaTmDel = newSql("PgSQLDocPozMarfaTmDel", QStringLiteral("delete from doc_poz_marfa_tm") + where);
    // Sets the outside-warehouse state of one document to a fixed text.
    PgSQLRScanatPartial = newSql(
        "PgSQLRScanatPartial",
        QStringLiteral("update doc_stoc_extern set stare_cmd_wms = '(r)scanat partial'") + where);
    // One row per email sent for a document.
    PgSQLInsertDocEmail = newSql(
        "PgSQLInsertDocEmail",
        QStringLiteral("insert into doc_email (data_doc, tip_doc, nr_doc, emitent, email_adr)"
                       " values (:pDataDoc, :pTipDoc, :pNrDoc, :pEmitent, :pEmailAdr)"));

    // ---------------------------------------------------------------- server functions
    const QStringList emitentKey{QStringLiteral("pemitent"), QStringLiteral("pdatadoc"), QStringLiteral("ptipdoc"),
                                 QStringLiteral("pnrdoc")};
    // The document key under the parameter names these functions take, without the issuer.
    const QStringList pKey{QStringLiteral("pdatadoc"), QStringLiteral("ptipdoc"), QStringLiteral("pnrdoc")};
    o_stoc_scad = newProc("o_stoc_scad", QStringLiteral("o_stoc_scad"),
                          {QStringLiteral("vdata_doc"), QStringLiteral("vtip_doc"), QStringLiteral("vnr_doc")});
    // A scalar function: called as such, its value is the single output column.
    o_stoc_scad->setSQL(QStringLiteral("SELECT o_stoc_scad(:vdata_doc, :vtip_doc, :vnr_doc)"));
    // Reversing the stock taken also takes the issuer first.
    o_stoc_scad_anul = newProc("o_stoc_scad_anul", QStringLiteral("o_stoc_scad_anul"), emitentKey);
    o_stoc_scad_anul->setSQL(QStringLiteral("SELECT o_stoc_scad_anul(:pemitent, :pdatadoc, :ptipdoc, :pnrdoc)"));
    // Called with no SQL of its own, so in the StoredProc's own form.
    o_stoc_scad_plus_bc = newProc("o_stoc_scad_plus_bc", QStringLiteral("o_stoc_scad_plus_bc"), pKey);
    o_stoc_scad_anul_plus_bc = newProc("o_stoc_scad_anul_plus_bc", QStringLiteral("o_stoc_scad_anul_plus_bc"),
                                       emitentKey);
    // Takes all its input as one JSON parameter.
    o_stoc_scad_oferta_json =
        newProc("o_stoc_scad_oferta_json", QStringLiteral("o_stoc_scad_oferta_json"), {QStringLiteral("pjson")});
    // Generates the scanned lines of a document; pcantplus follows the document key.
    oGenDocPozScanate = newProc("oGenDocPozScanate", QStringLiteral("o_gen_doc_poz_scanate_terminale_mobile"),
                                pKey + QStringList{QStringLiteral("pcantplus")});
    o_fact_copiere_doc_rosu_negru = newProc(
        "o_fact_copiere_doc_rosu_negru", QStringLiteral("o_fact_copiere_doc_rosu_negru"),
        {QStringLiteral("vdata_doc"), QStringLiteral("vtip_doc"), QStringLiteral("vnr_doc"),
         QStringLiteral("vdata_doc_sursa"), QStringLiteral("vtip_doc_sursa"), QStringLiteral("vnr_doc_sursa"),
         QStringLiteral("vemitent"), QStringLiteral("veu_punct_lucru"), QStringLiteral("da_nu_rosu")});
    // Nine parameters: the new document, the source document, the issuer, the issuer's work point
    // and the da_nu_rosu flag.
    o_fact_copiere_doc_rosu_negru->setSQL(
        QStringLiteral("SELECT o_fact_copiere_doc_rosu_negru(:vdata_doc, :vtip_doc, :vnr_doc, :vdata_doc_sursa,"
                       " :vtip_doc_sursa, :vnr_doc_sursa, :vemitent, :veu_punct_lucru, :da_nu_rosu)"));
    // Computes a document number from type, issuer, warehouse and date.
    o_gen_calc_nr_doc = newProc("o_gen_calc_nr_doc", QStringLiteral("o_gen_calc_nr_doc"),
                                {QStringLiteral("vtip_doc"), QStringLiteral("vemitent"), QStringLiteral("vmag"),
                                 QStringLiteral("vdata_doc")});
    // p1 to p9, in order; the adaos variant adds p10.
    QStringList nirParams;
    for (int i = 1; i <= 9; ++i)
        nirParams << QStringLiteral("p%1").arg(i);
    o_gen_generare_NIR = newProc("o_gen_generare_NIR", QStringLiteral("o_gen_generare_NIR"), nirParams);
    o_gen_generare_NIR->setSQL(
        QStringLiteral("SELECT o_gen_generare_NIR(:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)"));
    o_gen_generare_nir_adaos = newProc("o_gen_generare_nir_adaos", QStringLiteral("o_gen_generare_nir_adaos"),
                                       nirParams + QStringList{QStringLiteral("p10")});
    o_gen_generare_nir_adaos->setSQL(
        QStringLiteral("SELECT o_gen_generare_nir_adaos(:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10)"));
    // Builds the outside-warehouse order from a delivery note; takes the issuer and the document
    // key.
    o_wms_cmdWmsR_din_avz_c =
        newProc("o_wms_cmdWmsR_din_avz_c", QStringLiteral("o_wms_cmdWmsR_din_avz_c"), emitentKey);
}

// ---------------------------------------------------------------- construction helpers

data::Query *TdmQiv_cl::newQuery(const char *name, const QString &sql)
{
    // Without dmCon the component gets no connection, so dmCon must be created first.
    auto *q = new data::Query(dmCon ? dmCon->conQiv : nullptr, this);
    q->setObjectName(QString::fromLatin1(name));
    q->setSQL(sql);
    return q;
}

// A statement on conQiv, owned by the module.
data::Sql *TdmQiv_cl::newSql(const char *name, const QString &sql)
{
    auto *s = new data::Sql(dmCon ? dmCon->conQiv : nullptr, this);
    s->setObjectName(QString::fromLatin1(name));
    s->setSQL(sql);
    return s;
}

// A server-function call with its parameters in the order given, owned by the module.
data::StoredProc *TdmQiv_cl::newProc(const char *name, const QString &function, const QStringList &params)
{
    auto *p = new data::StoredProc(dmCon ? dmCon->conQiv : nullptr, function, params, this);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

// Saves to doc by the document key; a row needs its date, type and operator, which newDocument
// fills.
void TdmQiv_cl::setupMaster(data::Query *ds, const QString &kind)
{
    Q_UNUSED(kind);
    ds->setUpdatingTable(QStringLiteral("doc"));
    ds->setKeyFields(kDocKey);
    ds->setRequiredFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("operator")});
    // The report flags arrive with every row (the same rule, evaluated by the server, so that
    // opening a long list decodes no row); an edit of the currency re-computes them here.
    QObject::connect(ds, &Dataset::editValueChanged, ds, [ds](int column) {
        // Only an edit of moneda recomputes the flags; other edits leave them as read.
        if (ds->field(column).name() == QLatin1String("moneda") && ds->onCalcFields)
            ds->onCalcFields(*ds);
    });
    // A new row gets its flags computed once; with no currency yet both stay null.
    ds->afterInsert = [](Dataset &d) {
        if (d.onCalcFields)
            d.onCalcFields(d);
    };
    // text filters of the filter dialog ignore case
    ds->setFilterCaseInsensitive(true);
}

// Lines are saved to doc_poz by the line key and need an article.
void TdmQiv_cl::setupLines(data::Query *lines, data::Query *master)
{
    lines->setUpdatingTable(QStringLiteral("doc_poz"));
    lines->setKeyFields(kLineKey);
    lines->setRequiredFields({QStringLiteral("articol")});
    // the discount is the issuer's, kept by the server
    QStringList own{QStringLiteral("data_doc"),
                    QStringLiteral("tip_doc"),
                    QStringLiteral("nr_doc"),
                    QStringLiteral("scv"),
                    QStringLiteral("articol"),
                    QStringLiteral("cant"),
                    QStringLiteral("pret"),
                    QStringLiteral("um"),
                    QStringLiteral("proc_tva"),
                    QStringLiteral("nr_um_ambalare"),
                    QStringLiteral("locatie_livrare"),
                    QStringLiteral("com_int"),
                    QStringLiteral("detaliu_text"),
                    QStringLiteral("detaliu_articol"),
                    QStringLiteral("gr_chelt_ven_postc"),
                    QStringLiteral("nr_obiect"),
                    QStringLiteral("tip_tratare_tva"),
                    QStringLiteral("awb"),
                    QStringLiteral("firma_curier"),
                    QStringLiteral("da_nu_avans"),
                    QStringLiteral("pret_vanz_lei_initial")};
    // Only these columns are written back; joined columns such as cod_art stay out.
    lines->setWritableFields(own);
    lines->setReadOnlyFields({QStringLiteral("proc_discont_emitent")});
    // Lines follow their list's current document by the document key.
    lines->setMaster(master, kDocKey, kDocKey);
}

// ---------------------------------------------------------------- handlers

// The lines follow the list from its first opening on.
void TdmQiv_cl::dsDocClientiCmdCAfterOpen(Dataset &)
{
    // The active check leaves the lines alone when the list is opened again.
    if (!dsDocPozClientiCmdC->active())
        dsDocPozClientiCmdC->open();
}

void TdmQiv_cl::dsDocClientiAvzCAfterOpen(Dataset &)
{
    if (!dsDocPozClientiAvzC->active())
        dsDocPozClientiAvzC->open();
}

void TdmQiv_cl::dsDocClientiFactCIAfterOpen(Dataset &)
{
    if (!dsDocPozClientiFactCI->active())
        dsDocPozClientiFactCI->open();
}

// Which report list applies: lei ("Lei" exactly) or another currency; no currency, neither.
void TdmQiv_cl::calcRaport(Dataset &ds)
{
    const data::Field &moneda = ds.fieldByName(QStringLiteral("moneda"));
    data::Field &lei = ds.fieldByName(QStringLiteral("este_raport_lei"));
    data::Field &valuta = ds.fieldByName(QStringLiteral("este_raport_valuta"));
    if (moneda.isNull()) {
        lei.setValue(QVariant());
        valuta.setValue(QVariant());
        return;
    }
    // The currency must be "Lei" exactly: "Lei" gives lei true and valuta false, "LEI" gives lei
    // false and valuta true.
    const bool isLei = moneda.asString() == QLatin1String("Lei");
    lei.setValue(isLei);
    valuta.setValue(!isLei);
}

// The three lists share the same report rule.
void TdmQiv_cl::dsDocClientiCmdCCalcFields(Dataset &ds) { calcRaport(ds); }
void TdmQiv_cl::dsDocClientiAvzCCalcFields(Dataset &ds) { calcRaport(ds); }
void TdmQiv_cl::dsDocClientiFactCICalcFields(Dataset &ds) { calcRaport(ds); }

// A new document is dated today, of the list's type, with the session user as both issuer and
// operator; needs dmCon.
static void newDocument(Dataset &ds, const QString &kind)
{
    ds.fieldByName(QStringLiteral("data_doc")).setValue(QDate::currentDate());
    ds.fieldByName(QStringLiteral("tip_doc")).setValue(kind);
    ds.fieldByName(QStringLiteral("emitent")).setValue(dmCon->glUser);
    ds.fieldByName(QStringLiteral("operator")).setValue(dmCon->glUser);
}

void TdmQiv_cl::dsDocClientiCmdCNewRecord(Dataset &ds) { newDocument(ds, QStringLiteral("Cmd_C")); }
void TdmQiv_cl::dsDocClientiAvzCNewRecord(Dataset &ds) { newDocument(ds, QStringLiteral("AVZ_C")); }

void TdmQiv_cl::dsDocClientiFactCINewRecord(Dataset &ds)
{
    newDocument(ds, QStringLiteral("FactCI"));
    // Invoices also start with the session's calculator flag.
    ds.fieldByName(QStringLiteral("da_nu_emis_calculator")).setValue(dmCon->glDaNuEmisCalculator);
}

// The server recomputes the document's totals when its lines change: show them on the
// document's row without re-running the list.
void TdmQiv_cl::rereadMaster(Dataset &lines)
{
    // Nothing happens without a master or with a closed one; a master in edit is not refreshed, so
    // its unposted changes are kept.
    if (Dataset *m = lines.master(); m && m->active() && !m->isEditing())
        m->refreshRecord();
}

// Each line list re-reads its own document after a post or delete.
void TdmQiv_cl::dsDocPozClientiCmdCAfterPost(Dataset &ds) { rereadMaster(ds); }
void TdmQiv_cl::dsDocPozClientiCmdCAfterDelete(Dataset &ds) { rereadMaster(ds); }
void TdmQiv_cl::dsDocPozClientiAvzCAfterPost(Dataset &ds) { rereadMaster(ds); }
void TdmQiv_cl::dsDocPozClientiAvzCAfterDelete(Dataset &ds) { rereadMaster(ds); }
void TdmQiv_cl::dsDocPozClientiFactCIAfterPost(Dataset &ds) { rereadMaster(ds); }
void TdmQiv_cl::dsDocPozClientiFactCIAfterDelete(Dataset &ds) { rereadMaster(ds); }

// Every row passes; the filter expression itself (set by the filter dialog) decides, ignoring case.
bool TdmQiv_cl::dsDocClientiCmdCFilterRecord(Dataset &) { return true; }
bool TdmQiv_cl::dsDocClientiAvzCFilterRecord(Dataset &) { return true; }
bool TdmQiv_cl::dsDocClientiFactCIFilterRecord(Dataset &) { return true; }
bool TdmQiv_cl::dsDocStocExternFilterRecord(Dataset &) { return true; }
