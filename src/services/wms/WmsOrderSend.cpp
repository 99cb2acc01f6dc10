#include "services/wms/WmsOrderSend.h"

#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/ui/Messages.h"
#include "platform/data/DisplayFormat.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

namespace wmsOrder {

namespace {

QString keptText(data::Connection &con, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc,
                 const QString &reference, const QString &service)
{
    QString text = recordedText(reference, service);
    if (recorded(&con, dataDoc, tipDoc, nrDoc).returnDue)
        text += QStringLiteral(" Comanda de retur nu a fost inca trimisa: apasati din nou butonul pentru a o trimite.");
    return text;
}

} // namespace

std::optional<QString> recordKept(data::Connection &con, const QDate &dataDoc, const QString &tipDoc,
                                  const QString &nrDoc, const Confirm &confirm)
{
    outside::Ledger ledger(con);
    const auto p = ledger.pendingFor(outside::kWms, {{dataDoc, tipDoc, nrDoc}});
    if (!p || p->state != outside::Pending::State::Accepted)
        return std::nullopt;
    ledger.settle(*p, confirm); // records it, or throws saying why not
    return keptText(con, dataDoc, tipDoc, nrDoc, p->reference, p->service);
}

namespace {

QString indented(const QString &lines)
{
    QString out;
    for (const QString &l : lines.split(u'\n', Qt::SkipEmptyParts))
        out += QStringLiteral("\n - ") + l;
    return out;
}

// What a recorded document's press finds changed since its orders were recorded.
QString changesText(const Plan &p, const QString &service)
{
    QString text;
    if (!p.newDelivery.isEmpty())
        text += QStringLiteral("\nPozitii noi de livrat:") + indented(p.newDelivery);
    if (!p.newReceipt.isEmpty())
        text += QStringLiteral("\nPozitii noi de returnat:") + indented(p.newReceipt);
    if (!p.changed.isEmpty())
        text += QStringLiteral("\nPozitii pe care %1 le are altfel decat documentul (nu se trimit din nou; "
                               "modificati-le la %1):")
                    .arg(service) +
                indented(p.changed);
    if (p.returnNoLongerNeeded())
        text += QStringLiteral("\nComanda de retur nu mai este necesara: documentul nu mai are pozitii de returnat.");
    return text;
}

Press recordedOnly(const QString &text)
{
    Press p;
    p.recorded = text;
    return p;
}

// The ledger's send of one order: what the orders need first (partner, articles; once a press),
// then the order itself. Every request renews the claim first.
struct OrderPost
{
    explicit OrderPost(const std::function<void()> &prepare) : prepare(prepare) {}

    const std::function<void()> &prepare;
    bool prepared = false;
    bool reached = false; // the order itself went out to the warehouse
    QString mesaj;

    // before each order's turn: nothing of it went yet
    void start()
    {
        reached = false;
        mesaj.clear();
    }
    QString operator()(outside::Call &call, Part part, const QString &body)
    {
        fmxProcWmsCrosspoint->beforeRequest = [&call] { call.renew(); };
        const auto unhook = qScopeGuard([] { fmxProcWmsCrosspoint->beforeRequest = {}; });
        if (!prepared) {
            try {
                prepare();
            } catch (const std::exception &e) {
                // nothing of the order went out
                throw ui::UserError(ui::errorText(e), ui::errorDetails(e));
            }
            prepared = true;
        }
        call.creating(); // from here on what happens to the order may be unknown
        reached = true;
        return fmxProcWmsCrosspoint->PostComanda(part == Part::Return, body, mesaj);
    }
};

// The ledger's question, asked with what this press adds said before its context: the question
// stays whole and first.
Confirm about(const Confirm &confirm, const QString &lead)
{
    return [confirm, lead](const QString &question, const ui::MessageText &context) {
        return confirm && confirm(question, {lead + QStringLiteral("\n\n") + context.text, context.details});
    };
}

QString recordedHead(const Recorded &r, const QString &tipDoc, const QString &nrDoc)
{
    return QStringLiteral("Transmiterea documentului %1 catre %2 este inregistrata (la %3); de atunci documentul s-a "
                          "schimbat.")
        .arg(orderName(tipDoc, nrDoc), r.firma, r.sentAt.toString(data::shortDateFormat() + QStringLiteral(" HH:mm")));
}

QJsonObject orderOf(const QString &body) { return QJsonDocument::fromJson(body.toUtf8()).object(); }

// An order of the document claimed meanwhile (another window) other than `body` is settled by its
// own press: the ledger's question would name it while its Yes gives it up and sends `body`. Under
// the same id its lines may differ (the document changed between the two presses): the whole order
// is compared.
void refuseAnotherOpenOrder(outside::Ledger &ledger, const QList<outside::DocKey> &docs, const QString &body)
{
    const auto p = ledger.pendingFor(outside::kWms, docs);
    if (!p || p->state == outside::State::Accepted)
        return;
    const auto other = keptOrder(*p);
    if (other && orderOf(other->body) != orderOf(body))
        throw ui::UserError(QStringLiteral("Comanda %1: ").arg(other->name) + outside::Ledger::notice(*p) +
                            QStringLiteral("\nNu s-a trimis nimic."));
}

// What the document needs now, planned against what the warehouse has: no order of it is open.
Press sendPlanned(data::Connection &con, const QString &service, const QDate &dataDoc, const QString &tipDoc,
                  const QString &nrDoc, OrderPost &post, const Confirm &confirm)
{
    const Plan plan = wmsOrder::plan(&con, dataDoc, tipDoc, nrDoc);
    const Recorded &rec = plan.recorded;
    const bool returnDue = rec.returnDue;
    QString note; // what the press says besides the warehouse's replies
    // recorded, and nothing of it is left to send
    const bool nothing = rec.exists && !plan.hasWork();
    if (nothing) {
        // an order still out (being sent, or its outcome unknown) is told before anything is judged
        if (const auto p = outside::Ledger(con).pendingFor(outside::kWms, {{dataDoc, tipDoc, nrDoc}}))
            throw ui::UserError(outside::Ledger::notice(*p));
    }
    if (rec.exists) {
        // a return left due that the document no longer has is not due: cleared once the user was told
        if (nothing) {
            if (plan.returnNoLongerNeeded())
                clearReturnDue(&con, dataDoc, tipDoc, nrDoc);
            if (!plan.returnNoLongerNeeded() && plan.changed.isEmpty())
                throw ui::UserError(alreadySentText(rec, tipDoc, nrDoc));
            QString text = recordedHead(rec, tipDoc, nrDoc) + changesText(plan, service);
            if (!plan.linesKnown)
                text += QStringLiteral("\nPozitiile trimise atunci nu sunt cunoscute: daca documentul are acum "
                                       "pozitii noi de livrat, verificati comanda la %1.")
                            .arg(rec.firma);
            throw ui::UserError(text + QStringLiteral("\nNu s-a trimis nimic."));
        }
        if (plan.beyondRecorded()) {
            const QString q = QStringLiteral("Se trimit catre %1 doar pozitiile noi, intr-o comanda separata. "
                                             "Trimiteti?")
                                  .arg(service);
            if (!confirm || !confirm(q, {recordedHead(rec, tipDoc, nrDoc) + changesText(plan, service), {}}))
                throw ui::UserError(QStringLiteral("Nu s-a trimis nimic catre %1.").arg(service));
            if (!plan.changed.isEmpty())
                note = QStringLiteral(" Pozitii pe care %1 le are altfel decat documentul, de modificat la %1: ")
                           .arg(service) +
                       QString(plan.changed).replace(u'\n', QStringLiteral("; "));
            if (plan.returnNoLongerNeeded())
                note += QStringLiteral(" Comanda de retur nu mai este necesara.");
        }
        if (plan.returnNoLongerNeeded())
            clearReturnDue(&con, dataDoc, tipDoc, nrDoc);
    }
    // a recorded document sends only what its first orders did not hold
    const bool addition = rec.exists;
    const QString deliveryBody = rec.exists && !plan.linesKnown ? QString() : plan.delivery;
    const bool delivery = !deliveryBody.isEmpty();
    const bool receipt = !plan.receipt.isEmpty();
    if (!delivery && !receipt)
        throw NothingToSend();
    // a document with both orders names each; one with a single order names the document's
    const bool two = rec.exists || (delivery && receipt);

    outside::Ledger ledger(con);
    const QList<outside::DocKey> docs{{dataDoc, tipDoc, nrDoc}};
    QString &mesaj = post.mesaj;
    const auto run = [&](Part part, const QString &body, bool returnFollows, const Confirm &ask) {
        const QString suffix = Plan::suffixOf(body);
        const Part named = two ? part : Part::Whole;
        const QString reference = orderName(tipDoc, nrDoc, named) + (suffix.isEmpty() ? QString() : u' ' + suffix);
        refuseAnotherOpenOrder(ledger, docs, body);
        // The warehouse has an order of a recorded document in any case: a question about this
        // order's pending work (whether the warehouse has it) names it, else a user who checks
        // finds the first one there. The return left due says so already.
        Confirm question = ask;
        if (addition && !(part == Part::Return && returnDue))
            question = about(ask, QStringLiteral("Comenzile inregistrate ale documentului %1 raman cum sunt; "
                                                 "intrebarea priveste doar comanda %2, cu pozitiile adaugate dupa ele.")
                                      .arg(orderName(tipDoc, nrDoc), reference));
        post.start();
        return ledger.run(work(service, dataDoc, tipDoc, nrDoc, part, returnFollows, body, addition),
                          {[&post, part, &body](outside::Call &call) { return post(call, part, body); },
                           [reference](const QString &) { return reference; }, question});
    };
    const auto kept = [&](const outside::Outcome &o) {
        return recordedOnly(keptText(con, dataDoc, tipDoc, nrDoc, o.reference, service));
    };

    Press press;
    press.note = note;
    if (delivery) {
        const outside::Outcome o = run(Part::Delivery, deliveryBody, receipt, confirm);
        if (!o.sent)
            return kept(o);
        press.sent = true;
        press.replies = mesaj;
        if (addition)
            press.sentName = QStringLiteral("Comanda ") + o.reference;
        if (!receipt)
            return press;
        try {
            run(Part::Return, plan.receipt, false, confirm);
            press.replies += mesaj;
            return press;
        } catch (const std::exception &e) {
            const QString head = QStringLiteral("Comanda %1 a fost acceptata de %2 si inregistrata.")
                                     .arg(o.reference, service);
            bool pending = true;
            try {
                pending = ledger.pendingFor(outside::kWms, docs).has_value();
            } catch (const std::exception &) {
            }
            if (post.reached && !pending)
                throw ui::UserError(head + QStringLiteral("\nComanda de retur nu a fost acceptata: %1\n"
                                                          "Apasati din nou butonul pentru a trimite doar comanda "
                                                          "de retur.")
                                               .arg(ui::errorText(e)),
                                    ui::errorDetails(e));
            // not sent, or its outcome unknown, or accepted and not recorded: the text says which
            throw ui::UserError(head + QStringLiteral("\nComanda de retur: ") + ui::errorText(e), ui::errorDetails(e));
        }
    }

    // the return alone: a receiving document's, or the one an earlier press left after its delivery
    Confirm ask = confirm;
    if (returnDue)
        ask = about(confirm, QStringLiteral("Comanda %1 este inregistrata; ce urmeaza priveste doar comanda de retur.")
                                 .arg(orderName(tipDoc, nrDoc, Part::Delivery)));
    const outside::Outcome o = run(Part::Return, plan.receipt, false, ask);
    if (!o.sent)
        return kept(o);
    press.sent = true;
    press.returnOnly = returnDue;
    if (addition && !returnDue)
        press.sentName = QStringLiteral("Comanda ") + o.reference;
    press.replies = mesaj;
    return press;
}

// An order of the document whose outcome is unknown is its own work: the question names it, and a
// Yes gives up that order and sends it again, as it was sent. What the document needs besides goes
// after it, each with its own question.
Press sendAgain(data::Connection &con, const QString &service, const QDate &dataDoc, const QString &tipDoc,
                const QString &nrDoc, const KeptOrder &kept, OrderPost &post, const Confirm &confirm)
{
    const bool recordedBefore = recorded(&con, dataDoc, tipDoc, nrDoc).exists;
    const QString head =
        (recordedBefore ? QStringLiteral("Comenzile inregistrate ale documentului %1 raman cum sunt; intrebarea")
                              .arg(orderName(tipDoc, nrDoc))
                        : QStringLiteral("Intrebarea")) +
        QStringLiteral(" priveste doar comanda %1, cu pozitiile cu care a fost trimisa: ele asteapta raspunsul ei si nu "
                       "se trimit in alta comanda.")
            .arg(kept.name);
    const Confirm ask = about(confirm, head);
    outside::Ledger ledger(con);
    refuseAnotherOpenOrder(ledger, {{dataDoc, tipDoc, nrDoc}}, kept.body);
    const QString name = kept.name;
    post.start();
    const outside::Outcome o =
        ledger.run(work(service, dataDoc, tipDoc, nrDoc, kept.part, kept.returnFollows, kept.body, kept.addition),
                   {[&](outside::Call &call) { return post(call, kept.part, kept.body); },
                    [name](const QString &) { return name; }, ask});
    if (!o.sent)
        return recordedOnly(keptText(con, dataDoc, tipDoc, nrDoc, o.reference, service));
    Press press;
    press.sent = true;
    press.replies = post.mesaj;
    // named as the press that first sent it named it
    if (kept.addition)
        press.sentName = QStringLiteral("Comanda ") + kept.name;
    else
        press.returnOnly = kept.part == Part::Return && recordedBefore;
    if (!plan(&con, dataDoc, tipDoc, nrDoc).hasWork())
        return press;
    try {
        press.note = u' ' + statusText(sendPlanned(con, service, dataDoc, tipDoc, nrDoc, post, confirm), service,
                                       QStringLiteral("Comanda"));
        return press;
    } catch (const NothingToSend &) {
        return press;
    } catch (const std::exception &e) {
        throw ui::UserError(QStringLiteral("Comanda %1 a fost acceptata de %2 si inregistrata.\nCelelalte pozitii ale "
                                           "documentului: %3")
                                .arg(kept.name, service, ui::errorText(e)),
                            ui::errorDetails(e));
    }
}

} // namespace

Press send(data::Connection &con, const QString &service, const QDate &dataDoc, const QString &tipDoc,
           const QString &nrDoc, const std::function<void()> &prepare, const Confirm &confirm)
{
    if (auto text = recordKept(con, dataDoc, tipDoc, nrDoc, confirm))
        return recordedOnly(*text);
    OrderPost post(prepare);
    // The document has one open order at most (its claim): while its outcome is unknown, nothing
    // else is planned, so that its lines are never taken for new ones.
    if (const auto p = outside::Ledger(con).pendingFor(outside::kWms, {{dataDoc, tipDoc, nrDoc}})) {
        if (p->state == outside::State::Sending && p->sender != outside::Sender::Gone)
            throw ui::UserError(outside::Ledger::notice(*p));
        if (const auto kept = keptOrder(*p))
            return sendAgain(con, service, dataDoc, tipDoc, nrDoc, *kept, post, confirm);
    }
    return sendPlanned(con, service, dataDoc, tipDoc, nrDoc, post, confirm);
}

QString statusText(const Press &press, const QString &service, const QString &sentWhat)
{
    if (!press.sent)
        return press.recorded;
    const QString what = !press.sentName.isEmpty() ? press.sentName
                         : press.returnOnly        ? QStringLiteral("Comanda de retur")
                                                   : sentWhat;
    return what + QStringLiteral(" transmisa catre ") + service + QStringLiteral(", raspuns=") + press.replies +
           press.note;
}

} // namespace wmsOrder
