/*
 * Builds the data module for stock documents: a list over doc joined with warehouse,
 * external-stock, document-type and partner data; its lines; the doc_creare links in both
 * directions; the computed sums; the transfer-difference query; server-function calls; and
 * update/delete statements. Every component is created on dmCon->conQiv, or on no connection if
 * dmCon does not exist yet, and is parented to the module, so it is destroyed with it. The lines,
 * links and sums follow the list's current document through setMaster. The handlers keep the lines
 * open once the list opens, reread the current document and its sums after line changes, fill
 * defaults on new rows, and tell the browser callbacks which panels to show. stergeTransmitereaWms
 * removes a document's external-stock row and its doc_poz_marfa_tm rows inside one transaction.
 */
#include "database/u_dmQiv_stoc.h"

#include "database/WmsOrder.h"
#include "database/u_dmCon.h"

#include "platform/data/Connection.h"

#include <QDate>

// Module-wide instance pointer; it starts null and the constructor below never assigns it.
TdmQiv_stoc *dmQiv_stoc = nullptr;

using data::Dataset;

namespace {

// A document's key. It is the key of the list, the link from every detail query to the list, and
// the key of the sums.
const QStringList kDocKey{QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};

// doc's own columns of the list, in the list's order; the rest come from the joins.
const QStringList kDocOwn{
    QStringLiteral("data_doc"),        QStringLiteral("tip_doc"),       QStringLiteral("nr_doc"),
    QStringLiteral("partener"),        QStringLiteral("partener_punct_lucru"), QStringLiteral("magazie_sursa"),
    QStringLiteral("magazie_dest"),    QStringLiteral("data_stoc"),     QStringLiteral("data_incepe_scanare"),
    QStringLiteral("data_sf_scanare"), QStringLiteral("data_listare"),  QStringLiteral("emitent"),
    QStringLiteral("operator"),        QStringLiteral("val_mon"),       QStringLiteral("val_mon_tva"),
    QStringLiteral("val_mon_marfa"),   QStringLiteral("da_nu_ue"),      QStringLiteral("moneda"),
    QStringLiteral("curs")};

// Only these columns are written back to doc_poz; the joined article columns are left out here and
// marked read-only in the constructor.
const QStringList kLineOwn{
    QStringLiteral("data_doc"),         QStringLiteral("tip_doc"),         QStringLiteral("nr_doc"),
    QStringLiteral("scv"),              QStringLiteral("articol"),         QStringLiteral("cant"),
    QStringLiteral("pret"),             QStringLiteral("um"),              QStringLiteral("proc_tva"),
    QStringLiteral("lot"),              QStringLiteral("data_expirare"),   QStringLiteral("data_doc_initial"),
    QStringLiteral("tip_doc_initial"),  QStringLiteral("nr_doc_initial"),  QStringLiteral("tip_tratare_tva"),
    QStringLiteral("detaliu_text")};

// Rows start at :pDataDoc and cover only the listed document types, newest date first and, within
// a date, by type and then by descending number. The left joins keep documents with no warehouse,
// external-stock or partner row; the joined columns are then null, except
// moneda_default_la_partener, which falls back to 'Lei'.
const QString kDocStocSql = QStringLiteral(
    "select doc.data_doc, doc.tip_doc, doc.nr_doc, doc.partener, doc.partener_punct_lucru, doc.magazie_sursa,"
    " doc.magazie_dest, magazie.wms_serviciu, dse.data_comanda_livrare as wms_data_comanda_livrare,"
    " dse.firma_externalizare_stoc, doc.data_stoc, doc.data_incepe_scanare, doc.data_sf_scanare,"
    " doc.data_listare, dse.dt_stare_cmd_wms, doc.emitent, doc.operator, doc.val_mon, doc.val_mon_tva,"
    " doc.val_mon_marfa, doc.da_nu_ue, tip_doc.stoc_intrare, tip_doc.stoc_iesire, doc.moneda,"
    " coalesce(partener.moneda_default, 'Lei')::text as moneda_default_la_partener, doc.curs"
    " from doc"
    " left join magazie on doc.magazie_sursa = magazie.magazie"
    " left join doc_stoc_extern dse on dse.data_doc = doc.data_doc and dse.tip_doc = doc.tip_doc"
    " and dse.nr_doc = doc.nr_doc"
    " left join tip_doc on tip_doc.tip_doc = doc.tip_doc"
    " left join partener on partener.partener = doc.partener"
    " where doc.data_doc >= :pDataDoc::date"
    " and doc.tip_doc in ('NIR', 'NP', 'BC', 'BT', 'PVC+/-', 'PVSUZ', 'ScadINV', 'NecCom', 'BTF', 'BCsg',"
    " 'CmdWmsR', 'FactFI', 'FactFE', 'AVZ_F', 'Cmd_F')"
    " order by doc.data_doc desc, doc.tip_doc, doc.nr_doc desc");

// The parameters carry the master's field names, so the setMaster link in the constructor can fill
// them from the current document.
const QString kDocPozStocSql = QStringLiteral(
    "select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv, doc_poz.articol, doc_poz.cant,"
    " doc_poz.pret, doc_poz.um, doc_poz.proc_tva, articol.cod_art, articol.cod_bare, articol.cod_ean,"
    " articol.da_nu_urm_lot, doc_poz.lot, doc_poz.data_expirare, doc_poz.data_doc_initial,"
    " doc_poz.tip_doc_initial, doc_poz.nr_doc_initial, doc_poz.tip_tratare_tva, doc_poz.detaliu_text"
    " from doc_poz left join articol on doc_poz.articol = articol.articol"
    " where doc_poz.data_doc = :data_doc and doc_poz.tip_doc = :tip_doc and doc_poz.nr_doc = :nr_doc"
    " order by doc_poz.scv");

// Column list shared by the two doc_creare queries, which differ only in which key they filter on.
const QString kCreareCols = QStringLiteral(
    "data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_export, data_import");

// The who step: supplier document -> its warehouse order -> the client note behind that order.
const QString kDifTransferSql = QStringLiteral(
    "with who as ("
    " select f.data_doc as data_doc_furn, f.tip_doc as tip_doc_furn, f.nr_doc as nr_doc_furn,"
    " f.data_doc_sursa as data_doc_wms, f.tip_doc_sursa as tip_doc_wms, f.nr_doc_sursa as nr_doc_wms,"
    " c.data_doc_sursa as data_doc_client, c.tip_doc_sursa as tip_doc_client, c.nr_doc_sursa as nr_doc_client"
    " from doc_creare f"
    " join doc_creare c on c.data_doc = f.data_doc_sursa and c.tip_doc = f.tip_doc_sursa"
    " and c.nr_doc = f.nr_doc_sursa and c.tip_doc_sursa = 'AVZ_C'"
    " where f.data_doc = :pDataDoc::date and f.tip_doc = :pTipDoc::text and f.nr_doc = :pNrDoc::text"
    " and f.data_doc_sursa = :pDataDocSursa::date and f.tip_doc_sursa = :pTipDocSursa::text"
    " and f.nr_doc_sursa = :pNrDocSursa::text"
    " limit 1),"
    " furn as ("
    " select who.data_doc_furn, who.tip_doc_furn, who.nr_doc_furn, p.articol, sum(p.cant) as cant"
    " from who join doc_poz p on p.data_doc = who.data_doc_furn and p.tip_doc = who.tip_doc_furn"
    " and p.nr_doc = who.nr_doc_furn"
    " group by who.data_doc_furn, who.tip_doc_furn, who.nr_doc_furn, p.articol),"
    " client as ("
    " select who.data_doc_client, who.tip_doc_client, who.nr_doc_client, p.articol, sum(p.cant) as cant"
    " from who join doc_poz p on p.data_doc = who.data_doc_client and p.tip_doc = who.tip_doc_client"
    " and p.nr_doc = who.nr_doc_client"
    " group by who.data_doc_client, who.tip_doc_client, who.nr_doc_client, p.articol)"
    // the two documents' keys come from who: an article on one side only still names both
    " select coalesce(furn.articol, client.articol)::varchar(200) as articol,"
    " who.data_doc_client as data_avzc, who.tip_doc_client as tip_avzc, who.nr_doc_client as nr_avzc,"
    " client.cant::float8 as cant_client,"
    " who.data_doc_furn as data_avzf, who.tip_doc_furn as tip_avzf, who.nr_doc_furn as nr_avzf,"
    " furn.cant::float8 as cant_furn,"
    " (coalesce(client.cant, 0) - coalesce(furn.cant, 0))::float8 as diferenta"
    " from furn full outer join client on client.articol = furn.articol cross join who"
    " where furn.cant is distinct from client.cant"
    " order by 1");

} // namespace

// Only creates and wires the components; nothing is opened or executed here.
TdmQiv_stoc::TdmQiv_stoc(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmQiv_stoc"));

    // ---------------------------------------------------------------- documents
    dsDocStoc = newQuery("dsDocStoc", kDocStocSql);
    // Posts go to doc alone, and only the kDocOwn columns are written, so the joined columns are
    // never sent to the server.
    dsDocStoc->setUpdatingTable(QStringLiteral("doc"));
    dsDocStoc->setKeyFields(kDocKey);
    dsDocStoc->setWritableFields(kDocOwn);
    // dsDocStocNewRecord fills data_doc and operator itself, but it fills tip_doc only when the
    // browser supplies a kind, so a new row can still fail this check.
    dsDocStoc->setRequiredFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("operator")});
    dsDocStoc->setReadOnlyFields({QStringLiteral("wms_serviciu"), QStringLiteral("wms_data_comanda_livrare"),
                                  QStringLiteral("firma_externalizare_stoc"), QStringLiteral("dt_stare_cmd_wms"),
                                  QStringLiteral("stoc_intrare"), QStringLiteral("stoc_iesire"),
                                  QStringLiteral("moneda_default_la_partener")});
    dsDocStoc->setFilterCaseInsensitive(true);
    // The second member points to the same query object, not to a copy.
    dsouDocStoc = dsDocStoc;
    // The lambdas capture this; this holds because the query is a child of the module and dies
    // with it.
    dsDocStoc->afterOpen = [this](Dataset &ds) { dsDocStocAfterOpen(ds); };
    dsDocStoc->afterScroll = [this](Dataset &ds) { dsDocStocAfterScroll(ds); };
    dsDocStoc->afterPost = [this](Dataset &ds) { dsDocStocAfterPost(ds); };
    dsDocStoc->onNewRecord = [this](Dataset &ds) { dsDocStocNewRecord(ds); };
    dsDocStoc->onFilterRecord = [this](Dataset &ds) { return dsDocStocFilterRecord(ds); };

    // ---------------------------------------------------------------- lines
    dsDocPozStoc = newQuery("dsDocPozStoc", kDocPozStocSql);
    dsDocPozStoc->setUpdatingTable(QStringLiteral("doc_poz"));
    // A line is identified by its document's key plus scv, its position within the document.
    dsDocPozStoc->setKeyFields(kDocKey + QStringList{QStringLiteral("scv")});
    dsDocPozStoc->setWritableFields(kLineOwn);
    // The document key is required on every line; the master link is what supplies it for new
    // lines.
    dsDocPozStoc->setRequiredFields(kDocKey + QStringList{QStringLiteral("articol")});
    dsDocPozStoc->setReadOnlyFields({QStringLiteral("cod_art"), QStringLiteral("cod_bare"), QStringLiteral("cod_ean"),
                                     QStringLiteral("da_nu_urm_lot")});
    // The master's data_doc, tip_doc and nr_doc feed this query's parameters of the same names.
    // Example: moving to NIR number 5 reloads only that document's doc_poz rows.
    dsDocPozStoc->setMaster(dsDocStoc, kDocKey, kDocKey);
    dsouDocPozStoc = dsDocPozStoc;
    dsDocPozStoc->afterPost = [this](Dataset &ds) { dsDocPozStocAfterPost(ds); };
    dsDocPozStoc->afterDelete = [this](Dataset &ds) { dsDocPozStocAfterDelete(ds); };

    // ---------------------------------------------------------------- links between documents
    const QStringList sourceKey{QStringLiteral("data_doc_sursa"), QStringLiteral("tip_doc_sursa"),
                                QStringLiteral("nr_doc_sursa")};
    // A doc_creare row is identified by both keys together, so one document can list several
    // sources and one source can list several made documents.
    const QStringList creareRequired = kDocKey + sourceKey;
    dsDocCreareSurse = newQuery(
        "dsDocCreareSurse",
        QStringLiteral("select ") + kCreareCols +
            QStringLiteral(" from doc_creare where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc"
                           " order by data_doc, tip_doc, nr_doc"));
    // Lists the rows whose destination is the current document, that is, the documents it was made
    // from.
    dsDocCreareSurse->setMaster(dsDocStoc, kDocKey, kDocKey);
    dsDocCreareSurse->setKeyFields(creareRequired);
    dsDocCreareSurse->setRequiredFields(creareRequired);

    // the master's key reaches this query under the master's names, compared with the source columns
    dsDocCreareDest = newQuery(
        "dsDocCreareDest",
        QStringLiteral("select ") + kCreareCols +
            QStringLiteral(" from doc_creare where data_doc_sursa = :data_doc and tip_doc_sursa = :tip_doc"
                           " and nr_doc_sursa = :nr_doc order by data_doc_sursa, tip_doc_sursa, nr_doc_sursa"));
    // Here the master key is paired with this query's source columns rather than with its own key
    // columns.
    dsDocCreareDest->setMaster(dsDocStoc, kDocKey, sourceKey);
    dsDocCreareDest->setKeyFields(creareRequired);
    dsDocCreareDest->setRequiredFields(creareRequired);

    // Reads the computed totals and the differences for the current document; it has no updating
    // table, so it is display-only. dsDocStocAfterScroll asks for it only for FactFI.
    dsDocPozStocSum = newQuery(
        "dsDocPozStocSum",
        QStringLiteral("select data_doc, tip_doc, nr_doc, doc_sum, tva_sum, tva_sum_invers, marfa_sum, dif_doc_sum,"
                       " dif_marfa_sum, dif_tva_sum from view_factFI_calc_sum"
                       " where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc"));
    dsDocPozStocSum->setMaster(dsDocStoc, kDocKey, kDocKey);
    dsDocPozStocSum->setKeyFields(kDocKey);

    // Not linked to the list: the caller sets the six parameters and opens it. The who step needs
    // a doc_creare row from the supplier document to a warehouse order whose own source is an
    // AVZ_C; without one, no rows come back. Quantities are summed per article on each side, and
    // equal sums are dropped. Example: client 10 and supplier 8 give diferenta 2; an article only
    // on the client side with 5 gives cant_furn null and diferenta 5.
    dsDifTransferMarfa = newQuery("dsDifTransferMarfa", kDifTransferSql);
    dsDifTransferMarfa->setReadOnly(true);

    // ---------------------------------------------------------------- server functions
    o_stoc_scad = newProc("o_stoc_scad",
                          {QStringLiteral("vdata_doc"), QStringLiteral("vtip_doc"), QStringLiteral("vnr_doc")},
                          QStringLiteral("SELECT o_stoc_scad(:vdata_doc::date, :vtip_doc::text, :vnr_doc::text)"));
    // The parameter list names the placeholders used in the SQL, and each placeholder is cast to
    // the function's argument type.
    o_stoc_scad_anul = newProc(
        "o_stoc_scad_anul",
        {QStringLiteral("pemitent"), QStringLiteral("pdatadoc"), QStringLiteral("ptipdoc"), QStringLiteral("pnrdoc")},
        QStringLiteral("SELECT o_stoc_scad_anul(:pemitent::text, :pdatadoc::date, :ptipdoc::text, :pnrdoc::text)"));
    // Called through SELECT * FROM, so the function's result comes back as a row set. The
    // neighbouring calls instead return one scalar value.
    o_gen_cmdWmsR_din_cmdF = newProc(
        "o_gen_cmdWmsR_din_cmdF",
        {QStringLiteral("pemitent"), QStringLiteral("pdatadocsursa"), QStringLiteral("ptipdocsursa"),
         QStringLiteral("pnrdocsursa"), QStringLiteral("pdatadocdest"), QStringLiteral("ptipdocdest"),
         QStringLiteral("pnrdocdest")},
        QStringLiteral("SELECT * FROM o_gen_cmdWmsR_din_cmdF(:pemitent::text, :pdatadocsursa::date,"
                       " :ptipdocsursa::text, :pnrdocsursa::text, :pdatadocdest::date, :ptipdocdest::text,"
                       " :pnrdocdest::text)"));
    // The extra pmonedadest parameter passes the currency of the supplier document that the
    // function generates.
    o_gen_factf_din_cmdWmsR = newProc(
        "o_gen_factf_din_cmdWmsR",
        {QStringLiteral("pemitent"), QStringLiteral("pdatadocsursa"), QStringLiteral("ptipdocsursa"),
         QStringLiteral("pnrdocsursa"), QStringLiteral("pdatadocdest"), QStringLiteral("ptipdocdest"),
         QStringLiteral("pnrdocdest"), QStringLiteral("pmonedadest")},
        QStringLiteral("SELECT o_gen_factf_din_cmdWmsR(:pemitent::text, :pdatadocsursa::date, :ptipdocsursa::text,"
                       " :pnrdocsursa::text, :pdatadocdest::date, :ptipdocdest::text, :pnrdocdest::text,"
                       " :pmonedadest::text)"));

    // ---------------------------------------------------------------- statements
    const QString where = QStringLiteral(
        " where data_doc = :pDataDoc::date and tip_doc = :pTipDoc::text and nr_doc = :pNrDoc::text");
    // All statements built from where take the document key as pDataDoc, pTipDoc and pNrDoc, cast
    // to date and text.
    PgSQLAnularePrint = newSql("PgSQLAnularePrint", QStringLiteral("update doc set data_listare = null") + where);
    // clock_timestamp() is the server's time at the moment the statement runs, not the start time
    // of its transaction.
    PgSQLIncepeScanarea =
        newSql("PgSQLIncepeScanarea", QStringLiteral("update doc set data_incepe_scanare = clock_timestamp()") + where);
    // The external-stock row records which firm received the document, taken from pFirmaWMS.
    PgSQLDocStocExternINS = newSql(
        "PgSQLDocStocExternINS",
        QStringLiteral("insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc)"
                       " values (:pDataDoc::date, :pTipDoc::text, :pNrDoc::text, :pFirmaWMS::text)"));
    // an order the warehouse accepted is recorded through it, whichever window sent it
    wmsOrder::setRecorder(QStringLiteral("Crosspoint"), PgSQLDocStocExternINS);
    // Used together with the statement on the next line by stergeTransmitereaWms.
    PgSQLDocStocExternDEL = newSql("PgSQLDocStocExternDEL", QStringLiteral("delete from doc_stoc_extern") + where);
    PgSQLDocPozMarfaTmDel = newSql("PgSQLDocPozMarfaTmDel", QStringLiteral("delete from doc_poz_marfa_tm") + where);
}

// ---------------------------------------------------------------- construction helpers

data::Query *TdmQiv_stoc::newQuery(const char *name, const QString &sql)
{
    // Without dmCon the component gets no connection; the module never opens anything itself, so
    // the connection is only needed when a caller uses the component.
    auto *q = new data::Query(dmCon ? dmCon->conQiv : nullptr, this);
    q->setObjectName(QString::fromLatin1(name));
    q->setSQL(sql);
    return q;
}

data::Sql *TdmQiv_stoc::newSql(const char *name, const QString &sql)
{
    auto *s = new data::Sql(dmCon ? dmCon->conQiv : nullptr, this);
    s->setObjectName(QString::fromLatin1(name));
    s->setSQL(sql);
    return s;
}

data::StoredProc *TdmQiv_stoc::newProc(const char *name, const QStringList &params, const QString &sql)
{
    // The function's name and its parameter names are given to the component apart from the SQL
    // text that calls it.
    auto *p = new data::StoredProc(dmCon ? dmCon->conQiv : nullptr, QString::fromLatin1(name), params, this);
    p->setObjectName(QString::fromLatin1(name));
    p->setSQL(sql);
    return p;
}

// Both statements receive the same three key parameters, then run inside data::inTransaction on
// their shared connection: the doc_stoc_extern delete first, then the doc_poz_marfa_tm delete.
void TdmQiv_stoc::stergeTransmitereaWms(data::Sql *docStocExternDel, data::Sql *docPozMarfaTmDel,
                                        const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    // The transaction is opened on the first statement's connection only, so both statements must
    // share it; this is checked only in debug builds.
    Q_ASSERT(docStocExternDel->connection() && docStocExternDel->connection() == docPozMarfaTmDel->connection());
    for (data::Sql *s : {docStocExternDel, docPozMarfaTmDel}) {
        s->setParam(QStringLiteral("pDataDoc"), dataDoc);
        s->setParam(QStringLiteral("pTipDoc"), tipDoc);
        s->setParam(QStringLiteral("pNrDoc"), nrDoc);
    }
    // The lambda captures by reference, which is fine here because inTransaction runs it before
    // this method returns.
    data::inTransaction(*docStocExternDel->connection(), [&] {
        docStocExternDel->execute();
        docPozMarfaTmDel->execute();
    });
}

// ---------------------------------------------------------------- handlers

// The lines follow the list from its first opening on.
void TdmQiv_stoc::dsDocStocAfterOpen(Dataset &)
{
    // The active check makes this open the lines only the first time; after that, reopening the
    // list leaves the lines to follow it through the master link.
    if (!dsDocPozStoc->active())
        dsDocPozStoc->open();
}

// The supplier-invoice sums only for a supplier invoice; the transfer differences only for a
// supplier note made from a warehouse-reception order.
void TdmQiv_stoc::dsDocStocAfterScroll(Dataset &ds)
{
    // If no browser is registered, or it has no arataDocument callback, scrolling does nothing.
    if (!m_browser.owner || !m_browser.arataDocument)
        return;
    // An empty list that is not being edited yields an empty kind, so both panels are hidden; when
    // a first row is being inserted, the kind of the edited row is used.
    const QString kind = ds.isEmpty() && !ds.isEditing() ? QString()
                                                         : ds.fieldByName(QStringLiteral("tip_doc")).asString();
    bool fromWmsOrder = false;
    // Only the current row of the sources query is checked, so when there are several sources the
    // result depends on that row alone.
    if (kind == QLatin1String("AVZ_F") && dsDocCreareSurse->active() && !dsDocCreareSurse->isEmpty())
        fromWmsOrder = dsDocCreareSurse->fieldByName(QStringLiteral("tip_doc_sursa")).asString() ==
                       QLatin1String("CmdWmsR");
    // Example: tip_doc FactFI gives (true, false); AVZ_F whose current source is CmdWmsR gives
    // (false, true); any other case gives (false, false).
    m_browser.arataDocument(kind == QLatin1String("FactFI"), fromWmsOrder);
}

// After the document row is posted, the sums are reread so that they match the saved header.
void TdmQiv_stoc::dsDocStocAfterPost(Dataset &) { refreshSums(); }

void TdmQiv_stoc::dsDocStocNewRecord(Dataset &ds)
{
    // A new document is dated today, with the current user as both emitent and operator. dmCon is
    // dereferenced here without a check.
    ds.fieldByName(QStringLiteral("data_doc")).setValue(QDate::currentDate());
    // The kind is taken from the browser only when both the owner and its tipDocNou callback are
    // set; an empty kind leaves tip_doc blank.
    const QString kind = m_browser.owner && m_browser.tipDocNou ? m_browser.tipDocNou() : QString();
    if (!kind.isEmpty())
        ds.fieldByName(QStringLiteral("tip_doc")).setValue(kind);
    ds.fieldByName(QStringLiteral("emitent")).setValue(dmCon->glUser);
    ds.fieldByName(QStringLiteral("operator")).setValue(dmCon->glUser);
}

// Every row passes; the filter expression (set by the filter dialog) decides, ignoring case.
bool TdmQiv_stoc::dsDocStocFilterRecord(Dataset &ds)
{
    ds.setFilterCaseInsensitive(true);
    return true;
}

// Posting and deleting a line both lead to the same reread of the document and its sums.
void TdmQiv_stoc::dsDocPozStocAfterPost(Dataset &) { linesChanged(); }
void TdmQiv_stoc::dsDocPozStocAfterDelete(Dataset &) { linesChanged(); }

// The server recomputes the document's totals when its lines change: show them on the
// document's row without re-running the list, and the computed sums with them.
void TdmQiv_stoc::linesChanged()
{
    // The row is reread only when the list is open, not empty and not in edit, so a pending edit
    // of the document row is never overwritten by the reread.
    if (dsDocStoc->active() && !dsDocStoc->isEditing() && !dsDocStoc->isEmpty())
        dsDocStoc->refreshRecord();
    refreshSums();
}

void TdmQiv_stoc::refreshSums()
{
    // Refreshes the sums only if they are already open; closed sums are not opened here.
    if (dsDocPozStocSum->active())
        dsDocPozStocSum->refresh();
}
