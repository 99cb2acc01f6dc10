#include "services/wms/WmsOrderSend.h"

#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/ui/Messages.h"
#include "platform/data/DisplayFormat.h"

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

} // namespace

Press send(data::Connection &con, const QString &service, const QDate &dataDoc, const QString &tipDoc,
           const QString &nrDoc, const std::function<void()> &prepare, const Confirm &confirm)
{
    if (auto text = recordKept(con, dataDoc, tipDoc, nrDoc, confirm))
        return recordedOnly(*text);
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
    bool prepared = false;
    bool reached = false; // the order itself went out to the warehouse
    QString mesaj;
    const auto run = [&](Part part, const QString &body, bool returnFollows, const Confirm &ask) {
        const QString suffix = Plan::suffixOf(body);
        const Part named = two ? part : Part::Whole;
        const QString reference = orderName(tipDoc, nrDoc, named) + (suffix.isEmpty() ? QString() : u' ' + suffix);
        const auto post = [&](outside::Call &call) -> QString {
            // every request (partner, articles, login, attachments, the order) renews the claim first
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
        };
        // The warehouse has an order of a recorded document in any case: a question about this
        // order's pending work (whether the warehouse has it) names it, else a user who checks
        // finds the first one there. The return left due says so already.
        Confirm question = ask;
        if (addition && !(part == Part::Return && returnDue))
            question = about(ask, QStringLiteral("Comenzile inregistrate ale documentului %1 raman cum sunt; "
                                                 "intrebarea priveste doar comanda %2, cu pozitiile adaugate dupa ele.")
                                      .arg(orderName(tipDoc, nrDoc), reference));
        reached = false;
        mesaj.clear();
        return ledger.run(work(service, dataDoc, tipDoc, nrDoc, part, returnFollows, body, addition),
                          {post, [reference](const QString &) { return reference; }, question});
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
            if (reached && !pending)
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
