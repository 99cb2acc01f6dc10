/*
 * Records warehouse orders in the database once the outside service accepts them, and refuses to
 * send a document's order twice. work packs the document key, the part and, optionally, the order
 * body into the JSON context of an outside::Work. setRecorder registers with outside a recorder
 * that writes doc_stoc_extern and doc_stoc_extern_comanda from that context, and a check that
 * refuses work already recorded. Both callbacks reach the database through the newest live
 * data::Sql given to setRecorder, kept in one static list, so setRecorder must run before any
 * recording or check. plan and the Plan methods describe what is still to send for a document.
 */
#include "database/WmsOrder.h"

#include "platform/data/Query.h"
#include "platform/ui/Messages.h"
#include "platform/data/DisplayFormat.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>

namespace wmsOrder {

namespace {

// Keys of the Work context JSON; work, keptOrder, the recorder and the check all read or write
// them, so they must agree.
const QString kPart = QStringLiteral("parte");
const QString kReturnFollows = QStringLiteral("returDeTransmis");
const QString kBody = QStringLiteral("corp"); // the order as sent, as text: its lines are kept exactly
const QString kOrderId = QStringLiteral("idErp");
const QString kAddition = QStringLiteral("adaos");

// Binds the three-part document key used by every statement in this file.
void setKey(data::Sql &sql, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    sql.setParam(QStringLiteral("pDataDoc"), dataDoc);
    sql.setParam(QStringLiteral("pTipDoc"), tipDoc);
    sql.setParam(QStringLiteral("pNrDoc"), nrDoc);
}

// Whole has no key, so work leaves "parte" out of the context, and an absent part is read back as
// Whole.
QString partKey(Part part)
{
    switch (part) {
    case Part::Delivery:
        return QStringLiteral("livrare");
    case Part::Return:
        return QStringLiteral("retur");
    case Part::Whole:
        break;
    }
    return {};
}

// every module's statement is kept; the newest one still alive records and checks
QList<QPointer<data::Sql>> &statements()
{
    // QPointer entries become null when their Sql is deleted, so stale statements can be pruned.
    static QList<QPointer<data::Sql>> list;
    return list;
}

data::Sql *newestStatement()
{
    // Prunes deleted statements first. With none left it throws, so a recording or check fails
    // instead of using a dead statement. The first entry is the newest because setRecorder
    // prepends.
    statements().removeAll(nullptr);
    if (statements().isEmpty())
        throw data::DataError(QStringLiteral("Comenzile WMS nu se pot inregistra acum."));
    return statements().first();
}

struct Key
{
    QDate dataDoc;
    QString tipDoc, nrDoc;
};

Key keyOf(const QJsonObject &c)
{
    // dataDoc is parsed from the ISO text that work writes; a missing or malformed date gives an
    // invalid QDate.
    return {QDate::fromString(c.value(QStringLiteral("dataDoc")).toString(), Qt::ISODate),
            c.value(QStringLiteral("tipDoc")).toString(), c.value(QStringLiteral("nrDoc")).toString()};
}

void setReturnDue(data::Connection *con, const Key &k, bool due)
{
    data::Sql q(con);
    q.setSQL(QStringLiteral("update doc_stoc_extern set retur_netransmis = :pDue"
                            " where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc"));
    q.setParam(QStringLiteral("pDue"), due);
    setKey(q, k.dataDoc, k.tipDoc, k.nrDoc);
    q.execute();
}

// A recorded return closes the row a recorded delivery left open; alone, it is recorded as any order.
bool closeReturn(data::Connection *con, const Key &k)
{
    data::Sql q(con);
    q.setSQL(QStringLiteral("update doc_stoc_extern set retur_netransmis = false"
                            " where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc"
                            " and retur_netransmis returning 1 as inchis"));
    setKey(q, k.dataDoc, k.tipDoc, k.nrDoc);
    q.execute();
    // The returning clause yields a row only if retur_netransmis was true, so true means a due
    // return was closed. False leaves the row unchanged, and the caller then records the return as
    // a full order.
    return q.outputRowCount() > 0;
}

// The lines an order of a recorded document would send that are the warehouse's already (another
// window recorded them meanwhile), or the row gone: refused, nothing sent. `r` is the document's
// row, read after the claim.
void requireLinesNotSent(data::Connection *con, const outside::Work &w, const Recorded &r)
{
    const Key k = keyOf(w.context);
    const QString name = w.context.value(kOrderId).toString();
    // A row that has disappeared since the claim means the document's transmission was cancelled,
    // so the order is refused.
    if (!r.exists)
        throw ui::UserError(QStringLiteral("Transmiterea documentului %1 a fost anulata intre timp; nu s-a trimis "
                                           "nimic. Apasati din nou butonul.")
                                .arg(orderName(k.tipDoc, k.nrDoc)));
    data::Sql q(con);
    // Lists the distinct ids of recorded orders for the same document and part whose id equals
    // this order's, or that hold a line with the same NrLinie and CodProdus as a line in this
    // body. With no match, string_agg yields null, read as an empty string, and the order passes.
    q.setSQL(QStringLiteral(
        "select string_agg(distinct c.id_erp, ', ') as comenzi from doc_stoc_extern_comanda c,"
        " jsonb_array_elements(c.linii) l"
        " where c.data_doc = :pDataDoc and c.tip_doc = :pTipDoc and c.nr_doc = :pNrDoc and c.parte = :pParte"
        "   and (c.id_erp = :pId or exists (select 1 from jsonb_array_elements(cast(:pCorp as jsonb)->'Linii') n"
        "          where n->>'NrLinie' = l->>'NrLinie' and n->>'CodProdus' = l->>'CodProdus'))"));
    setKey(q, k.dataDoc, k.tipDoc, k.nrDoc);
    q.setParam(QStringLiteral("pParte"), w.context.value(kPart).toString());
    q.setParam(QStringLiteral("pId"), name);
    q.setParam(QStringLiteral("pCorp"), w.context.value(kBody).toString());
    q.execute();
    const QString taken = q.outputByName(QStringLiteral("comenzi")).toString();
    if (!taken.isEmpty())
        throw ui::UserError(QStringLiteral("Pozitiile comenzii %1 au fost inregistrate intre timp in comanda %2 "
                                           "catre %3. Nu s-a trimis nimic.")
                                .arg(name, taken, r.firma));
}

// The lines of a recorded order, kept as what the warehouse has: only for a document whose first
// order was recorded with its lines.
void recordLines(data::Connection *con, const Key &k, const QJsonObject &c)
{
    // Only orders that carry a body have lines to keep.
    if (!c.contains(kBody))
        return;
    data::Sql q(con);
    // Selects from doc_stoc_extern only where linii_cunoscute is set, so for a document whose
    // lines are not known the insert adds no row.
    q.setSQL(QStringLiteral(
        "insert into doc_stoc_extern_comanda (data_doc, tip_doc, nr_doc, id_erp, parte, linii)"
        " select data_doc, tip_doc, nr_doc, :pId, :pParte, cast(:pCorp as jsonb)->'Linii' from doc_stoc_extern"
        " where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc and linii_cunoscute"));
    setKey(q, k.dataDoc, k.tipDoc, k.nrDoc);
    q.setParam(QStringLiteral("pId"), c.value(kOrderId).toString());
    q.setParam(QStringLiteral("pParte"), c.value(kPart).toString());
    q.setParam(QStringLiteral("pCorp"), c.value(kBody).toString());
    q.execute();
}

void setLinesKnown(data::Connection *con, const Key &k)
{
    data::Sql q(con);
    q.setSQL(QStringLiteral("update doc_stoc_extern set linii_cunoscute = true"
                            " where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc"));
    setKey(q, k.dataDoc, k.tipDoc, k.nrDoc);
    q.execute();
}

} // namespace

QString alreadySentText(const Recorded &r, const QString &tipDoc, const QString &nrDoc)
{
    // When a return is still due, the text names the delivery order and then adds that the return
    // has not yet been sent; a non-empty WMS state is shown in parentheses.
    QString text = QStringLiteral("Document deja trimis catre %1: comanda %2 a fost inregistrata la %3")
                       .arg(r.firma, orderName(tipDoc, nrDoc, r.returnDue ? Part::Delivery : Part::Whole),
                            r.sentAt.toString(data::shortDateFormat() + QStringLiteral(" HH:mm")));
    if (!r.state.isEmpty())
        text += QStringLiteral(" (stare: %1)").arg(r.state);
    if (r.returnDue)
        text += QStringLiteral("; comanda de retur nu a fost inca trimisa");
    return text + QStringLiteral(". Nu s-a trimis nimic.");
}

Recorded recorded(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    data::Sql q(con);
    q.setSQL(QStringLiteral("select coalesce(firma_externalizare_stoc, '') as firma, data_comanda_livrare,"
                            " coalesce(stare_cmd_wms, '') as stare, retur_netransmis, linii_cunoscute"
                            " from doc_stoc_extern"
                            " where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc"));
    setKey(q, dataDoc, tipDoc, nrDoc);
    q.execute();
    Recorded r;
    // With no row, the default Recorded is returned with exists false. The coalesce calls in the
    // query turn a null firma or state into an empty string.
    if (q.outputRowCount() == 0)
        return r;
    r.exists = true;
    r.firma = q.outputByName(QStringLiteral("firma")).toString();
    r.sentAt = q.outputByName(QStringLiteral("data_comanda_livrare")).toDateTime();
    r.state = q.outputByName(QStringLiteral("stare")).toString();
    r.returnDue = q.outputByName(QStringLiteral("retur_netransmis")).toBool();
    r.linesKnown = q.outputByName(QStringLiteral("linii_cunoscute")).toBool();
    return r;
}

Recorded requireNotSent(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc,
                        Part part)
{
    const Recorded r = recorded(con, dataDoc, tipDoc, nrDoc);
    // a recorded delivery still lets its return go, and only that
    if (r.exists && !(r.returnDue && part != Part::Delivery))
        throw ui::UserError(alreadySentText(r, tipDoc, nrDoc));
    return r;
}

bool Plan::returnOnly() const
{
    // True when a recorded document has a due return and a receipt to send, and either its lines
    // are unknown or there is no delivery and no change to send.
    return recorded.exists && recorded.returnDue && (!linesKnown || (delivery.isEmpty() && changed.isEmpty())) &&
           !receipt.isEmpty();
}

bool Plan::hasWork() const
{
    // For a recorded document whose lines are unknown, only a due return with a receipt counts as
    // work; otherwise any delivery or receipt counts.
    if (recorded.exists && !linesKnown)
        return recorded.returnDue && !receipt.isEmpty();
    return !delivery.isEmpty() || !receipt.isEmpty();
}

// A recorded document with known lines whose work is more than a lone return.
bool Plan::beyondRecorded() const { return recorded.exists && linesKnown && hasWork() && !returnOnly(); }

// The return is still marked due but the database function has no receipt to send.
bool Plan::returnNoLongerNeeded() const { return recorded.exists && recorded.returnDue && receipt.isEmpty(); }

QString Plan::suffixOf(const QString &body)
{
    // Reads IdDocumentERP from the body and returns a trailing "(L<digits>)" or "(R<digits>)",
    // parentheses included. For example, "X (L2)" gives "(L2)"; invalid JSON or no match gives an
    // empty string.
    static const QRegularExpression numbered(QStringLiteral("\\(([LR])([0-9]+)\\)$"));
    const QString id = QJsonDocument::fromJson(body.toUtf8()).object().value(QStringLiteral("IdDocumentERP")).toString();
    const QRegularExpressionMatch m = numbered.match(id);
    return m.hasMatch() ? m.captured(0) : QString();
}

Plan plan(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    Plan p;
    // The recorded row is read first, then the outputs of o_wms_crosspoint_de_trimis, each kept as
    // text.
    p.recorded = recorded(con, dataDoc, tipDoc, nrDoc);
    data::Sql q(con);
    q.setSQL(QStringLiteral("select * from o_wms_crosspoint_de_trimis(:pDataDoc, :pTipDoc, :pNrDoc)"));
    setKey(q, dataDoc, tipDoc, nrDoc);
    q.execute();
    const auto out = [&q](const char *name) { return q.outputByName(QString::fromLatin1(name)); };
    p.linesKnown = out("plinii_cunoscute").toBool();
    p.delivery = out("pjsonliv").toString();
    p.receipt = out("pjsonret").toString();
    p.newDelivery = out("pnoiliv").toString();
    p.newReceipt = out("pnoiret").toString();
    p.changed = out("pschimbat").toString();
    return p;
}

void clearReturnDue(data::Connection *con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    setReturnDue(con, {dataDoc, tipDoc, nrDoc}, false);
}

QString orderName(const QString &tipDoc, const QString &nrDoc) { return tipDoc + QStringLiteral(" nr. ") + nrDoc; }

QString orderName(const QString &tipDoc, const QString &nrDoc, Part part)
{
    switch (part) {
    case Part::Delivery:
        return QStringLiteral("de livrare ") + orderName(tipDoc, nrDoc);
    case Part::Return:
        return QStringLiteral("de retur ") + orderName(tipDoc, nrDoc);
    case Part::Whole:
        break;
    }
    return orderName(tipDoc, nrDoc);
}

QString recordedText(const QString &order, const QString &service)
{
    return QStringLiteral("Comanda %1, acceptata de %2, a fost inregistrata; nu s-a trimis nimic.").arg(order, service);
}

std::optional<KeptOrder> keptOrder(const outside::Pending &p)
{
    const QString body = p.context.value(kBody).toString();
    const QString part = p.context.value(kPart).toString();
    // Only a kWms pending that kept a body yields an order.
    if (p.domain != outside::kWms || body.isEmpty())
        return std::nullopt;
    KeptOrder o;
    // Decodes the part through partKey; an absent or unrecognised value becomes Whole.
    o.part = part == partKey(Part::Return) ? Part::Return : part == partKey(Part::Delivery) ? Part::Delivery : Part::Whole;
    o.returnFollows = p.context.value(kReturnFollows).toBool();
    o.addition = p.context.value(kAddition).toBool();
    o.body = body;
    const Key k = keyOf(p.context);
    const QString suffix = Plan::suffixOf(body);
    // Adds the body's suffix, giving the same name that work puts after the resource word.
    o.name = orderName(k.tipDoc, k.nrDoc, o.part) + (suffix.isEmpty() ? QString() : u' ' + suffix);
    return o;
}

outside::Work work(const QString &service, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc,
                   Part part, bool returnFollows, const QString &body, bool addition)
{
    QJsonObject context{{QStringLiteral("dataDoc"), dataDoc.toString(Qt::ISODate)},
                        {QStringLiteral("tipDoc"), tipDoc},
                        {QStringLiteral("nrDoc"), nrDoc}};
    if (part != Part::Whole)
        context.insert(kPart, partKey(part));
    // returnFollows is stored only for a Delivery part.
    if (part == Part::Delivery && returnFollows)
        context.insert(kReturnFollows, true);
    QString suffix;
    // With a body, the whole text is kept along with its IdDocumentERP, which requireLinesNotSent
    // compares against recorded order ids.
    if (!body.isEmpty()) {
        const QJsonObject o = QJsonDocument::fromJson(body.toUtf8()).object();
        context.insert(kBody, body);
        context.insert(kOrderId, o.value(QStringLiteral("IdDocumentERP")).toString());
        suffix = Plan::suffixOf(body);
    }
    if (addition)
        context.insert(kAddition, true);
    // Return orders go to PostReceptie and all others to PostLivrare, followed by the order name
    // and suffix, for example "PostLivrare T nr. 12 (L2)".
    const QString resource = part == Part::Return ? QStringLiteral("PostReceptie ") : QStringLiteral("PostLivrare ");
    return {outside::kWms, service, {{dataDoc, tipDoc, nrDoc}}, context,
            resource + orderName(tipDoc, nrDoc) + (suffix.isEmpty() ? QString() : u' ' + suffix)};
}

void setRecorder(const QString &service, data::Sql *ins)
{
    // Prunes dead statements, then prepends ins so that it becomes the newest one used by both
    // callbacks.
    statements().removeAll(nullptr);
    statements().prepend(ins);
    outside::setRecorder(service, [service](const QJsonObject &c, const QString &, const QString &) {
        data::Sql *stmt = newestStatement();
        const Key k = keyOf(c);
        const QString part = c.value(kPart).toString();
        data::Connection *con = stmt->connection();
        if (c.value(kAddition).toBool()) {
            // The order adds its lines to the document's row (and closes a return left due, or
            // leaves one due that is still to go). A row forgotten meanwhile ("WMS - anuleaza") has
            // nothing to add them to: taken as recorded, the next press would send them again with
            // the whole document, so the reply stays kept and the user decides.
            if (!recorded(con, k.dataDoc, k.tipDoc, k.nrDoc).exists)
                throw ui::UserError(QStringLiteral("Transmiterea documentului %1 catre %2 a fost anulata intre timp "
                                                   "(WMS - anuleaza), iar comanda adauga pozitii la ea. Verificati "
                                                   "la %2 ce are din document.")
                                        .arg(orderName(k.tipDoc, k.nrDoc), service));
            // For an addition, a Return part closes a due return, and a delivery followed by a
            // return marks the return due; otherwise the row itself is left alone.
            if (part == partKey(Part::Return))
                closeReturn(con, k);
            else if (c.value(kReturnFollows).toBool())
                setReturnDue(con, k, true);
        } else if (!(part == partKey(Part::Return) && closeReturn(con, k))) {
            setKey(*stmt, k.dataDoc, k.tipDoc, k.nrDoc);
            stmt->setParam(QStringLiteral("pFirmaWMS"), service);
            stmt->execute();
            if (c.value(kReturnFollows).toBool())
                setReturnDue(con, k, true);
            if (c.contains(kBody))
                setLinesKnown(con, k);
        }
        // Runs on every path; because recordLines requires linii_cunoscute, the setLinesKnown
        // above must run first for an order being recorded for the first time.
        recordLines(con, k, c);
    });
    // Claimed: an order another window recorded meanwhile is not sent again.
    outside::setCheck(outside::kWms, [](const outside::Work &w) {
        const QString part = w.context.value(kPart).toString();
        // Decodes the part the same way as keptOrder, with absence meaning Whole.
        const Part p = part == partKey(Part::Delivery) ? Part::Delivery
                       : part == partKey(Part::Return) ? Part::Return
                                                       : Part::Whole;
        data::Connection *con = newestStatement()->connection();
        if (w.context.value(kAddition).toBool()) {
            const Key k = keyOf(w.context);
            // an addition to a record forgotten meanwhile ("WMS - anuleaza") is refused too
            const Recorded r = recorded(con, k.dataDoc, k.tipDoc, k.nrDoc);
            // An addition is checked line by line only when the row is gone, which is refused, or
            // when its lines are known. An addition to a row whose lines are unknown falls through
            // to the per-document check.
            if (!r.exists || r.linesKnown) {
                requireLinesNotSent(con, w, r);
                return;
            }
        }
        // Every document of the work must pass requireNotSent for this part, or the check throws
        // and nothing is sent.
        for (const outside::DocKey &k : w.documents)
            requireNotSent(con, k.dataDoc, k.tipDoc, k.nrDoc, p);
    });
}

} // namespace wmsOrder
