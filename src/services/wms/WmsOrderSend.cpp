#include "services/wms/WmsOrderSend.h"

#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/ui/Messages.h"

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

Press send(data::Connection &con, const QString &service, const QDate &dataDoc, const QString &tipDoc,
           const QString &nrDoc, const std::function<void()> &prepare, const Confirm &confirm)
{
    if (auto text = recordKept(con, dataDoc, tipDoc, nrDoc, confirm))
        return {false, false, {}, *text};
    const bool returnDue = requireNotSent(&con, dataDoc, tipDoc, nrDoc).returnDue;
    const TfmxProcWmsCrosspoint::OrderBodies bodies = fmxProcWmsCrosspoint->orderBodies(dataDoc, tipDoc, nrDoc);
    const bool delivery = !returnDue && !bodies.delivery.isEmpty();
    const bool receipt = !bodies.receipt.isEmpty();
    if (!delivery && !receipt)
        throw NothingToSend();
    // a document with both orders names each; one with a single order names the document's
    const bool two = returnDue || (delivery && receipt);

    outside::Ledger ledger(con);
    const QList<outside::DocKey> docs{{dataDoc, tipDoc, nrDoc}};
    bool prepared = false;
    bool reached = false; // the order itself went out to the warehouse
    QString mesaj;
    const auto run = [&](Part part, const QString &body, bool returnFollows, const Confirm &ask) {
        const Part named = two ? part : Part::Whole;
        const QString reference = orderName(tipDoc, nrDoc, named);
        const auto post = [&](outside::Call &call) -> QString {
            // every request (partner, articles, login, the order) renews the claim first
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
        reached = false;
        mesaj.clear();
        return ledger.run(work(service, dataDoc, tipDoc, nrDoc, part, returnFollows),
                          {post, [reference](const QString &) { return reference; }, ask});
    };
    const auto kept = [&](const outside::Outcome &o) {
        return Press{false, false, {}, keptText(con, dataDoc, tipDoc, nrDoc, o.reference, service)};
    };

    Press press;
    if (delivery) {
        const outside::Outcome o = run(Part::Delivery, bodies.delivery, receipt, confirm);
        if (!o.sent)
            return kept(o);
        press.sent = true;
        press.replies = mesaj;
        if (!receipt)
            return press;
        try {
            run(Part::Return, bodies.receipt, false, confirm);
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
        ask = [&](const QString &q) {
            return confirm && confirm(QStringLiteral("Comanda %1 este inregistrata; ce urmeaza priveste doar comanda "
                                                     "de retur.\n\n")
                                          .arg(orderName(tipDoc, nrDoc, Part::Delivery)) +
                                      q);
        };
    const outside::Outcome o = run(Part::Return, bodies.receipt, false, ask);
    if (!o.sent)
        return kept(o);
    press.sent = true;
    press.returnOnly = returnDue;
    press.replies = mesaj;
    return press;
}

QString statusText(const Press &press, const QString &service, const QString &sentWhat)
{
    if (!press.sent)
        return press.recorded;
    return (press.returnOnly ? QStringLiteral("Comanda de retur") : sentWhat) + QStringLiteral(" transmisa catre ") +
           service + QStringLiteral(", raspuns=") + press.replies;
}

} // namespace wmsOrder
