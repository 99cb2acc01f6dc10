/*
 * Keeps the courier-shipment (AWB) data of client documents: it lists documents with no AWB yet,
 * the lines of one document still to ship, and records an AWB on the documents and lines it was
 * issued for. The constructor builds every query, statement and server function on dmCon's conQiv
 * connection and registers, through the global dmAWB, a recorder for DPD, SameDay and Fan Courier
 * and the outside::kAwb check. Small helpers build the JSON document lists the server functions
 * take, and pinLines turns such a list into one whose lines are pinned. Before a claimed shipment
 * goes out, refuseShipped refuses lines already taken or changed. After the courier replies,
 * recordShipment writes the AWB through the procedure of that courier and leaves notes that
 * takeRecordingNotes hands over once.
 */
#include "database/u_dmAWB.h"

#include "database/OutsideWork.h"
#include "database/u_dmCon.h"

#include "platform/ui/Messages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <utility>

// Read by the recorder and check lambdas only when they run, so they refuse with a DataError while
// no module exists.
TdmAWB *dmAWB = nullptr;

namespace {

// A query whose one tick column is edited by the user and kept only in the open result: a post
// keeps the tick in memory and writes nothing; rows can be neither added nor deleted. The other
// columns are read-only. Reopening brings the ticks back to what the statement gives.
class TickQuery : public data::Query
{
public:
    // Only the tick column is left editable: it is removed from the read-only list, and the
    // dataset itself is made writable so the grid can post it.
    TickQuery(data::Connection *c, const QString &tick, const QStringList &readOnlyColumns, QObject *parent)
        : data::Query(c, parent)
    {
        setReadOnly(false);
        // Starts with no key; each owner sets its own afterwards (scv for dsAwbPoz, the three
        // document columns for dsDocFaraAwb).
        setKeyFields({});
        QStringList ro = readOnlyColumns;
        ro.removeAll(tick);
        setReadOnlyFields(ro);
    }

protected:
    // Inserting and deleting both end in refuse(), so the row set stays what the statement
    // returned.
    void doPostInsert(data::Record &) override { refuse(); }
    // An update is accepted and does nothing, so the edited tick lives only in the in-memory
    // record until the query is reopened.
    void doPostUpdate(data::Record &, const std::vector<bool> &) override {}
    void doDelete(const data::Record &) override { refuse(); }

private:
    void refuse() const
    {
        // objectName is the name given by named() in the constructor, so the message tells which
        // dataset refused.
        throw data::DataError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    }
};

// A JSON string literal, escaped as JSON requires.
QString jsonString(const QString &s)
{
    // Serialises a one-element array and strips its brackets, leaving the quoted, escaped literal:
    // for s = ab, ["ab"] gives "ab" with its quotes; a quote or backslash inside s comes out
    // escaped.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString docObjectStart(const TdmAWB::DocKey &d)
{
    // A document without a valid date is refused rather than sent with an empty dataDoc.
    if (!d.dataDoc.isValid())
        throw data::DataError(QStringLiteral("Documentul %1 %2 nu are data.").arg(d.tipDoc, d.nrDoc));
    // The object is left open: callers append '}' or further members such as secvente.
    return QStringLiteral("{\"dataDoc\":") + jsonString(d.dataDoc.toString(QStringLiteral("yyyy-MM-dd"))) +
           QStringLiteral(",\"tipDoc\":") + jsonString(d.tipDoc) + QStringLiteral(",\"nrDoc\":") +
           jsonString(d.nrDoc);
}

} // namespace

TdmAWB::TdmAWB(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmAWB"));
    // Without dmCon every query below is built with a null connection.
    data::Connection *con = dmCon ? dmCon->conQiv : nullptr;

    auto named = [](QObject *o, const char *name) { o->setObjectName(QString::fromLatin1(name)); };

    // ---------------------------------------------------------------- lines still to ship
    dsAwbPoz = new TickQuery(con, QStringLiteral("selectat"),
                             {QStringLiteral("scv"), QStringLiteral("articol"), QStringLiteral("detaliu_articol"),
                              QStringLiteral("um"), QStringLiteral("cant"), QStringLiteral("pret"),
                              QStringLiteral("proc_tva"), QStringLiteral("den_scurta"),
                              QStringLiteral("da_nu_stocabil"), QStringLiteral("greutate_poz"),
                              QStringLiteral("ramburs"), QStringLiteral("cant_text"), QStringLiteral("semn")},
                             this);
    named(dsAwbPoz, "dsAwbPoz");
    // Lines of one document with no AWB yet; greutate_poz is abs(cant) times gross weight, so
    // return lines weigh as positive; ramburs is the line value with VAT; selectat starts true, so
    // every line comes ticked.
    dsAwbPoz->setSQL(QStringLiteral(
        "select doc_poz.scv, doc_poz.articol, doc_poz.detaliu_articol, doc_poz.um,"
        " doc_poz.cant::double precision as cant, doc_poz.pret::double precision as pret,"
        " doc_poz.proc_tva::double precision as proc_tva, articol.den_scurta, articol.da_nu_stocabil,"
        " (abs(doc_poz.cant) * articol.greutate_bruta)::double precision as greutate_poz,"
        " (o_doc_poz_valoare(doc_poz.cant, doc_poz.pret, doc_poz.proc_discont_emitent)"
        "  * (1 + doc_poz.proc_tva / 100))::double precision as ramburs,"
        " true as selectat,"
        // what the line is, for a shipment pinned to it (TdmAWB::LineRef)
        " trim_scale(doc_poz.cant)::text as cant_text, o_awb_linie_semn(doc_poz) as semn"
        " from doc_poz left join articol on doc_poz.articol = articol.articol"
        " where doc_poz.data_doc = :pDataDoc and doc_poz.tip_doc = :pTipDoc and doc_poz.nr_doc = :pNrDoc"
        " and doc_poz.awb is null"
        " order by doc_poz.scv"));
    // Keyed by line number so that posting the tick finds its row.
    dsAwbPoz->setKeyFields({QStringLiteral("scv")});
    // Both members point at the same object.
    dsouAwbPoz = dsAwbPoz;

    // ---------------------------------------------------------------- source of an invoice
    dsVerifFactGenerata = new data::Query(con, this);
    named(dsVerifFactGenerata, "dsVerifFactGenerata");
    // Maps a generated document to the document it was created from, returned under the plain key
    // column names.
    dsVerifFactGenerata->setSQL(
        QStringLiteral("select data_doc_sursa as data_doc, tip_doc_sursa as tip_doc, nr_doc_sursa as nr_doc"
                       " from doc_creare where data_doc = :pdata_doc and tip_doc = :ptip_doc and nr_doc = :pnr_doc"));

    dsAwbDocumente = new data::Query(con, this);
    named(dsAwbDocumente, "dsAwbDocumente");
    // :pjson is an array like the one docKeyList builds; each AWB of any of those documents is
    // returned once, in order.
    dsAwbDocumente->setSQL(QStringLiteral(
        "select distinct a.awb from awb a"
        " join json_to_recordset(cast(:pjson as json)) as d(\"dataDoc\" date, \"tipDoc\" text, \"nrDoc\" text)"
        " on a.data_doc = d.\"dataDoc\" and a.tip_doc = d.\"tipDoc\" and a.nr_doc = d.\"nrDoc\""
        " order by a.awb"));

    // ---------------------------------------------------------------- statements
    cmdScrieAWB = new data::Sql(con, this);
    named(cmdScrieAWB, "cmdScrieAWB");
    // Used by recordTickedLines to write the AWB header row for one document.
    cmdScrieAWB->setSQL(QStringLiteral(
        "insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, tip_awb,"
        " loc_emitere_awb) values (:pawb, :pfirma_curier, :pdata_doc, :ptip_doc, :pnr_doc, :pdata_awb,"
        " :ptip_flux_awb, :ptip_awb, :ploc_emitere_awb )"));

    cmdActualizeazaDoc_poz = new data::Sql(con, this);
    named(cmdActualizeazaDoc_poz, "cmdActualizeazaDoc_poz");
    cmdActualizeazaDoc_poz->setSQL(QStringLiteral(
        "update doc_poz set awb = :pawb, firma_curier = :pfirma_curier where data_doc = :pDataDoc"
        " and tip_doc = :pTipDoc and nr_doc = :pNrDoc"
        " and scv in (select unnest(string_to_array(:pScv, ','))::integer)"));

    dsPozCuAwb = new data::Query(con, this);
    named(dsPozCuAwb, "dsPozCuAwb");
    dsPozCuAwb->setReadOnly(true);
    dsPozCuAwb->setSQL(QStringLiteral("select coalesce(string_agg(scv::text || ' (' || awb || ')', ', ' order by scv)"
                                      " filter (where awb is not null), '') as luate"
                                      " from (select scv, awb from doc_poz"
                                      " where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc"
                                      " and scv in (select unnest(string_to_array(:pScv, ','))::integer) for update) p"));

    // a shipment is recorded from what was kept of it, whichever window sent it
    for (const QString &firma : {QStringLiteral("DPD"), QStringLiteral("SameDay"), QStringLiteral("Fan Courier")})
        outside::setRecorder(firma, [firma](const QJsonObject &context, const QString &reply, const QString &awb) {
            // The courier's name is captured, so one recorder per courier routes to recordShipment
            // with that name.
            if (!dmAWB)
                throw data::DataError(QStringLiteral("AWB-urile nu se pot inregistra acum."));
            dmAWB->recordShipment(firma, context, reply, awb);
        });
    // and checked, once claimed, against what another window recorded meanwhile
    outside::setCheck(outside::kAwb, [](const outside::Work &work) {
        // Run once the ledger has claimed the work, against lines another window may have recorded
        // meanwhile.
        if (!dmAWB)
            throw data::DataError(QStringLiteral("AWB-urile nu se pot verifica acum."));
        dmAWB->refuseShipped(work.context, work.documents);
    });

    // ---------------------------------------------------------------- documents without AWB
    dsDocFaraAwb = new TickQuery(
        con, QStringLiteral("selected"),
        {QStringLiteral("partener"), QStringLiteral("partener_punct_lucru"), QStringLiteral("data_doc"),
         QStringLiteral("tip_doc"), QStringLiteral("nr_doc"), QStringLiteral("eu_punct_lucru"),
         QStringLiteral("magazie_sursa"), QStringLiteral("magazie_dest"), QStringLiteral("mod_livrare_marfa"),
         QStringLiteral("doc_id"), QStringLiteral("data_cmdc"), QStringLiteral("tip_cmdc"), QStringLiteral("nr_cmdc"),
         QStringLiteral("magazie_punct_lucru")},
        this);
    named(dsDocFaraAwb, "dsDocFaraAwb");
    // Documents of type AVZ_C, FactCI or RepServ since :pDataIncep that have stockable or
    // finished-product lines, none of them with an AWB; a FactCI created from an AVZ_C is left
    // out, and the Cmd_C columns are filled only when the base document is a Cmd_C.
    dsDocFaraAwb->setSQL(QStringLiteral(
        "select cast(false as boolean) as selected, doc.partener, doc.partener_punct_lucru, doc.data_doc,"
        " doc.tip_doc, doc.nr_doc, doc.eu_punct_lucru, doc.magazie_sursa, doc.magazie_dest, doc.mod_livrare_marfa,"
        " doc.doc_id,"
        " case when doc.tip_doc_baza = 'Cmd_C' then doc.data_doc_baza end as data_cmdc,"
        " case when doc.tip_doc_baza = 'Cmd_C' then doc.tip_doc_baza end as tip_cmdc,"
        " case when doc.tip_doc_baza = 'Cmd_C' then doc.nr_doc_baza end as nr_cmdc,"
        " ms.eu_punct_lucru as magazie_punct_lucru"
        " from doc"
        " left join magazie ms on doc.magazie_sursa = ms.magazie"
        " join (select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc"
        "  from doc_poz left join articol on doc_poz.articol = articol.articol"
        "  where doc_poz.data_doc >= :pDataIncep and doc_poz.tip_doc in ('AVZ_C', 'FactCI', 'RepServ')"
        "  and (articol.da_nu_stocabil or not articol.da_nu_stocabil and articol.da_nu_produs_finit)"
        "  group by doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc"
        "  having count(doc_poz.awb) = 0 and count(*) > 0) dp"
        "  on dp.data_doc = doc.data_doc and dp.tip_doc = doc.tip_doc and dp.nr_doc = doc.nr_doc"
        " left join (select distinct dc.data_doc, dc.tip_doc, dc.nr_doc from doc_creare dc"
        "  where dc.tip_doc = 'FactCI' and dc.tip_doc_sursa = 'AVZ_C' and dc.data_doc >= :pDataIncep) fa"
        "  on fa.data_doc = doc.data_doc and fa.tip_doc = doc.tip_doc and fa.nr_doc = doc.nr_doc"
        " where doc.data_doc >= :pDataIncep and doc.tip_doc in ('AVZ_C', 'FactCI', 'RepServ')"
        " and fa.nr_doc is null"
        " order by doc.partener, doc.partener_punct_lucru, ms.eu_punct_lucru, doc.magazie_sursa, doc.data_doc,"
        " doc.tip_doc, doc.nr_doc"));
    // The document key identifies a row, so the tick posts to the right document.
    dsDocFaraAwb->setKeyFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")});
    // the grid filter dialog sets the filter text; its matching ignores case
    dsDocFaraAwb->setFilterCaseInsensitive(true);

    // ---------------------------------------------------------------- server functions
    auto proc = [this, con](const char *name, const QStringList &params) {
        // Each procedure is owned by the module and named after its server function.
        auto *p = new data::StoredProc(con, QString::fromLatin1(name), params, this);
        p->setObjectName(QString::fromLatin1(name));
        return p;
    };
    // Takes a document list and returns the total weight, COD value, short names and delivery mode
    // read by getInfoCurier.
    o_awb_multi_doc_get_info_curier = proc("o_awb_multi_doc_get_info_curier", {QStringLiteral("pjson")});
    o_awb_multi_doc_scrie_awb =
        proc("o_awb_multi_doc_scrie_awb", {QStringLiteral("pjson"), QStringLiteral("pawb"),
                                           QStringLiteral("ptipfluxawb"), QStringLiteral("ptipawb"),
                                           QStringLiteral("plocemitereawb")});
    o_awb_multi_doc_scrie_awb_dpd =
        proc("o_awb_multi_doc_scrie_awb_dpd", {QStringLiteral("pjsondocs"), QStringLiteral("pjsonawb"),
                                               QStringLiteral("ptipfluxawb"), QStringLiteral("ptipawb"),
                                               QStringLiteral("plocemitereawb")});
    // Called by stergeAwbStersLaCurier; the courier may be null.
    o_awb_sterge = proc("o_awb_sterge", {QStringLiteral("pawb"), QStringLiteral("pfirmacurier")});
    o_awb_multi_doc_scrie_awb_gen =
        proc("o_awb_multi_doc_scrie_awb_gen",
             {QStringLiteral("pjsondocs"), QStringLiteral("pjsonawb"), QStringLiteral("pfirmacurier"),
              QStringLiteral("ptipfluxawb"), QStringLiteral("ptipawb"), QStringLiteral("plocemitereawb")});

    // Updates the status of one AWB of one courier.
    PgSQLScrieStatusAwb = new data::Sql(con, this);
    named(PgSQLScrieStatusAwb, "PgSQLScrieStatusAwb");
    // A status time is an instant with its offset (the courier's text, or Nemo's seconds as a
    // local time): read as timestamptz, it is stored in the server's clock as the server's own
    // times are, whoever sent it; a timestamp would drop the offset and keep the sender's clock.
    PgSQLScrieStatusAwb->setSQL(
        QStringLiteral("update awb set status = :pStatus, data_status = cast(:pDataStatus as timestamptz)"
                       " where awb = :pAwb and firma_curier = :pFirmaCurier"));
}

// Two documents give [{...},{...}]; an empty vector gives "[]"; each invalid date throws in
// docObjectStart.
QString TdmAWB::docKeyList(const std::vector<DocKey> &docs)
{
    QString out = QStringLiteral("[");
    for (size_t i = 0; i < docs.size(); ++i) {
        if (i)
            out += u',';
        out += docObjectStart(docs[i]) + u'}';
    }
    return out + u']';
}

// One document with its lines under secvente; scv is written as a JSON string, and cant and semn
// are left out when empty.
QString TdmAWB::docLinesList(const DocKey &doc, const std::vector<LineRef> &lines)
{
    QString out = QStringLiteral("[") + docObjectStart(doc) + QStringLiteral(",\"secvente\":[");
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += u',';
        out += QStringLiteral("{\"scv\":") + jsonString(QString::number(lines[i].scv)) + QStringLiteral(",\"art\":") +
               jsonString(lines[i].art);
        if (!lines[i].cant.isEmpty())
            out += QStringLiteral(",\"cant\":") + jsonString(lines[i].cant);
        if (!lines[i].semn.isEmpty())
            out += QStringLiteral(",\"semn\":") + jsonString(lines[i].semn);
        out += u'}';
    }
    return out + QStringLiteral("]}]");
}

QString TdmAWB::tickedLinesList(const QString &dataDoc, const QString &tipDoc, const QString &nrDoc,
                                const QString &secvente)
{
    // SkipEmptyParts drops empty items, so "1,,3" gives two lines, each number trimmed and kept as
    // a string.
    QJsonArray lines;
    for (const QString &scv : secvente.split(u',', Qt::SkipEmptyParts))
        lines.append(QJsonObject{{QStringLiteral("scv"), scv.trimmed()}});
    const QJsonObject doc{{QStringLiteral("dataDoc"), dataDoc},
                          {QStringLiteral("tipDoc"), tipDoc},
                          {QStringLiteral("nrDoc"), nrDoc},
                          {QStringLiteral("secvente"), lines}};
    // Same shape as docLinesList but with no cant, art or semn.
    return QString::fromUtf8(QJsonDocument(QJsonArray{doc}).toJson(QJsonDocument::Compact));
}

QString TdmAWB::pinLines(const QString &pjson)
{
    // A local statement on the same connection as dsAwbDocumente; the server returns the list with
    // its lines pinned.
    data::Sql fix(dsAwbDocumente->connection());
    fix.setSQL(QStringLiteral("select o_awb_docs_fixeaza_linii(:pjson) as documente"));
    fix.setParam(QStringLiteral("pjson"), pjson);
    fix.execute();
    return fix.outputByName(QStringLiteral("documente")).toString();
}

QStringList TdmAWB::awbsOfDocuments(const QString &docKeyListJson)
{
    // Closed first so the new :pjson takes effect on open, and closed after so no rows of an
    // earlier list linger.
    data::Query *q = dsAwbDocumente;
    q->close();
    q->setParam(QStringLiteral("pjson"), docKeyListJson);
    q->open();
    QStringList out;
    for (q->first(); !q->eof(); q->next())
        out << q->fieldByName(QStringLiteral("awb")).asString();
    q->close();
    return out;
}

TdmAWB::InfoCurier TdmAWB::getInfoCurier(const QString &pjson)
{
    InfoCurier info;
    // The pinned list, not pjson, is what the procedure reads and what the caller keeps in
    // documente.
    info.documente = pinLines(pjson);
    data::StoredProc *p = o_awb_multi_doc_get_info_curier;
    p->setParam(QStringLiteral("pjson"), info.documente);
    p->execute();
    const QVariant greutate = p->outputByName(QStringLiteral("pgreutatetotala"));
    const QVariant ramburs = p->outputByName(QStringLiteral("pvalramburs"));
    bool okG = false, okR = false;
    info.greutateTotala = greutate.toDouble(&okG);
    info.valRamburs = ramburs.toDouble(&okR);
    // A null or non-numeric weight or COD value throws, naming the list as the caller passed it.
    if (greutate.isNull() || ramburs.isNull() || !okG || !okR)
        throw data::DataError(QStringLiteral("o_awb_multi_doc_get_info_curier nu a dat greutatea sau valoarea"
                                             " rambursului pentru documentele %1")
                                  .arg(pjson));
    info.denScurtaAgg = p->outputByName(QStringLiteral("pdenscurtaagg")).toString();
    info.modLivrareMarfa = p->outputByName(QStringLiteral("pmodlivraremarfa")).toString();
    return info;
}

void TdmAWB::stergeAwbStersLaCurier(const QString &awb, const QString &firmaCurier)
{
    o_awb_sterge->setParam(QStringLiteral("pawb"), awb);
    // An empty courier name is sent as SQL null.
    o_awb_sterge->setParam(QStringLiteral("pfirmacurier"), firmaCurier.isEmpty() ? QVariant() : QVariant(firmaCurier));
    // the courier is not left behind for a caller that names only the AWB
    const auto uitaFirma = qScopeGuard([this] { o_awb_sterge->setParam(QStringLiteral("pfirmacurier"), QVariant()); });
    try {
        o_awb_sterge->execute();
    } catch (const data::DataError &e) {
        // The error keeps its sqlState and tells that the AWB was deleted at the courier but is
        // still in the database.
        throw data::DataError(QStringLiteral("AWB-ul %1 a fost sters la %2, dar a ramas in baza de date: %3")
                                  .arg(awb, firmaCurier.isEmpty() ? QStringLiteral("curier") : firmaCurier,
                                       e.message()),
                              e.sqlState());
    }
}

QString TdmAWB::liniiCuAwb(const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc, const QString &scv)
{
    dsPozCuAwb->close();
    dsPozCuAwb->setParam(QStringLiteral("pDataDoc"), dataDoc);
    dsPozCuAwb->setParam(QStringLiteral("pTipDoc"), tipDoc);
    dsPozCuAwb->setParam(QStringLiteral("pNrDoc"), nrDoc);
    dsPozCuAwb->setParam(QStringLiteral("pScv"), scv);
    dsPozCuAwb->open();
    // The aggregate returns one row; the isEmpty check keeps an empty result from reading a
    // missing field.
    const QString taken = dsPozCuAwb->isEmpty() ? QString() : dsPozCuAwb->fieldByName(QStringLiteral("luate")).asString();
    dsPozCuAwb->close();
    return taken;
}

namespace {

// The lines a shipment's recording would take: the list of its context (its lines pinned), one
// document's ticked line numbers (a context kept before lines were pinned), or the documents whole.
QString linesOfShipment(const QJsonObject &c, const QList<outside::DocKey> &documents)
{
    // A pinned list wins; a single document's ticked numbers come next; a multi context without a
    // list falls through to the whole documents.
    const QString list = c.value(QStringLiteral("documente")).toString();
    if (!list.trimmed().isEmpty())
        return list;
    const QString secvente = c.value(QStringLiteral("secvente")).toString();
    if (!c.value(QStringLiteral("multi")).toBool() && !secvente.trimmed().isEmpty())
        return TdmAWB::tickedLinesList(c.value(QStringLiteral("dataDoc")).toString(),
                                       c.value(QStringLiteral("tipDoc")).toString(),
                                       c.value(QStringLiteral("nrDoc")).toString(), secvente);
    // Whole documents as dataDoc, tipDoc and nrDoc, the date in ISO form.
    QJsonArray docs;
    for (const outside::DocKey &k : documents)
        docs.append(QJsonObject{{QStringLiteral("dataDoc"), k.dataDoc.toString(Qt::ISODate)},
                                {QStringLiteral("tipDoc"), k.tipDoc},
                                {QStringLiteral("nrDoc"), k.nrDoc}});
    return QString::fromUtf8(QJsonDocument(docs).toJson(QJsonDocument::Compact));
}

QString serverText(data::Connection *con, const QString &sql, const QString &list, const QString &awb = {})
{
    data::Sql q(con);
    q.setSQL(sql);
    q.setParam(QStringLiteral("pjson"), list);
    // A default awb is a null QString, so a call without one leaves :pawb unset.
    if (!awb.isNull())
        q.setParam(QStringLiteral("pawb"), awb);
    q.execute();
    return q.outputByName(QStringLiteral("t")).toString();
}

} // namespace

void TdmAWB::refuseShipped(const QJsonObject &c, const QList<outside::DocKey> &documents)
{
    data::Sql q(dsAwbDocumente->connection());
    // Both server functions read the same list, worked out once by linesOfShipment.
    q.setSQL(QStringLiteral("select o_awb_linii_luate(:pjson) as luate, o_awb_linii_schimbate(:pjson) as schimbate"));
    q.setParam(QStringLiteral("pjson"), linesOfShipment(c, documents));
    q.execute();
    const QString taken = q.outputByName(QStringLiteral("luate")).toString();
    // Taken lines are reported first; changed lines are checked only when none is taken.
    if (!taken.isEmpty())
        throw ui::UserError(taken + QStringLiteral("\nNu s-a trimis nimic. Inchideti fereastra si alegeti din nou "
                                                   "documentele."));
    // a line deleted and another added takes its number: the courier would be told of goods
    // that are gone, and the AWB put on goods it was never told of
    const QString changed = q.outputByName(QStringLiteral("schimbate")).toString();
    // The server's text names the changed lines, and nothing is sent.
    if (!changed.isEmpty())
        throw ui::UserError(changed + QStringLiteral("\nNu s-a trimis nimic: documentul s-a schimbat de cand s-a "
                                                     "deschis fereastra; redeschideti."));
}

QStringList TdmAWB::takeRecordingNotes()
{
    // Hands the notes over and empties the member, so each note is returned once.
    return std::exchange(m_recordingNotes, {});
}

void TdmAWB::recordShipment(const QString &firmaCurier, const QJsonObject &c, const QString &reply,
                            const QString &awb)
{
    // A missing key reads as an empty string.
    const auto text = [&c](const char *key) { return c.value(QString::fromLatin1(key)).toString(); };
    const QString trimitere = QStringLiteral("trimitere");
    const QString pinned = text("documente");
    // For DPD the whole reply goes to the procedure as the AWB JSON; the awb argument is not
    // passed.
    if (firmaCurier == QLatin1String("DPD")) {
        data::StoredProc *p = o_awb_multi_doc_scrie_awb_dpd;
        p->setParam(QStringLiteral("pJsonDocs"), pinned);
        p->setParam(QStringLiteral("pJsonAwb"), reply);
        p->setParam(QStringLiteral("pTipFluxAwb"), trimitere);
        p->setParam(QStringLiteral("pTipAwb"), text("tipAwb"));
        p->setParam(QStringLiteral("pLocEmitereAwb"), text("locEmitere"));
        p->execute();
    } else if (firmaCurier != QLatin1String("Fan Courier")) {
        data::StoredProc *p = o_awb_multi_doc_scrie_awb_gen;
        p->setParam(QStringLiteral("pJsonDocs"), pinned);
        p->setParam(QStringLiteral("pJsonAwb"), reply);
        p->setParam(QStringLiteral("pFirmaCurier"), firmaCurier);
        p->setParam(QStringLiteral("pTipFluxAwb"), trimitere);
        p->setParam(QStringLiteral("pTipAwb"), text("tipAwb"));
        p->setParam(QStringLiteral("pLocEmitereAwb"), text("locEmitere"));
        p->execute();
    } else if (c.value(QStringLiteral("multi")).toBool() || !pinned.trimmed().isEmpty()) {
        // several documents, or one document's lines pinned
        data::StoredProc *p = o_awb_multi_doc_scrie_awb;
        p->setParam(QStringLiteral("pJson"), pinned);
        p->setParam(QStringLiteral("pAwb"), awb);
        p->setParam(QStringLiteral("pTipFluxAwb"), trimitere);
        p->setParam(QStringLiteral("pTipAwb"), text("tipAwb"));
        p->setParam(QStringLiteral("pLocEmitereAwb"), text("locEmitere"));
        p->execute();
    } else {
        // An older single-document context is recorded by line numbers and returns early, skipping
        // the check for missed lines below.
        recordTickedLines(c, awb);
        return;
    }
    // The lines that changed during the call kept what they have; the user is told which.
    const QString missed = serverText(dsAwbDocumente->connection(),
                                      QStringLiteral("select o_awb_linii_fara_awb(:pjson, :pawb) as t"), pinned, awb);
    if (!missed.isEmpty())
        m_recordingNotes << QStringLiteral("AWB-ul %1 de la %2 a fost inregistrat doar pe pozitiile ramase asa cum "
                                           "au fost trimise curierului. Nu l-au primit (s-au schimbat in timp ce se "
                                           "astepta raspunsul):\n%3\nVerificati la %2 expeditia (continut, greutate, "
                                           "ramburs) si trimiteti separat ce a ramas.")
                                .arg(awb, firmaCurier, missed);
}

void TdmAWB::recordTickedLines(const QJsonObject &c, const QString &awb)
{
    // a shipment kept before lines were pinned: its lines by number
    const auto text = [&c](const char *key) { return c.value(QString::fromLatin1(key)).toString(); };
    const QString firmaCurier = QStringLiteral("Fan Courier");
    const QString trimitere = QStringLiteral("trimitere");
    // The date was kept in ISO form; an unreadable one gives an invalid QDate.
    const QDate dataDoc = QDate::fromString(text("dataDoc"), Qt::ISODate);
    // Each line travels once: another user's AWB for the same lines is not overwritten.
    const QString taken = liniiCuAwb(dataDoc, text("tipDoc"), text("nrDoc"), text("secvente"));
    if (!taken.isEmpty())
        throw ui::UserError(QStringLiteral("Pozitiile %1 au primit intre timp AWB. "
                                           "Inchideti fereastra si alegeti din nou pozitiile.")
                                .arg(taken));
    // The header row is written first, then the same AWB and courier are set on the lines.
    data::Sql *a = cmdScrieAWB;
    a->setParam(QStringLiteral("pawb"), awb);
    a->setParam(QStringLiteral("pfirma_curier"), firmaCurier);
    a->setParam(QStringLiteral("pdata_doc"), dataDoc);
    a->setParam(QStringLiteral("ptip_doc"), text("tipDoc"));
    a->setParam(QStringLiteral("pnr_doc"), text("nrDoc"));
    // The AWB date is the client's current date.
    a->setParam(QStringLiteral("pdata_awb"), QDate::currentDate());
    a->setParam(QStringLiteral("ptip_flux_awb"), trimitere);
    a->setParam(QStringLiteral("ptip_awb"), text("tipAwb"));
    a->setParam(QStringLiteral("ploc_emitere_awb"), text("locEmitere"));
    a->execute();
    data::Sql *l = cmdActualizeazaDoc_poz;
    l->setParam(QStringLiteral("pawb"), awb);
    l->setParam(QStringLiteral("pfirma_curier"), firmaCurier);
    l->setParam(QStringLiteral("pDataDoc"), dataDoc);
    l->setParam(QStringLiteral("pTipDoc"), text("tipDoc"));
    l->setParam(QStringLiteral("pNrDoc"), text("nrDoc"));
    // The same line list that liniiCuAwb checked, so only those lines take the AWB.
    l->setParam(QStringLiteral("pScv"), text("secvente"));
    l->execute();
}
