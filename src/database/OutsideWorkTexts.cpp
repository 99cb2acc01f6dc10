/*
 * Builds every Romanian text the user reads about work sent to an outside service: notices,
 * questions and errors. The wording is for a warehouse order when the domain is kWms and for an
 * AWB otherwise. wordsOf supplies the grammatical forms for each domain, so each say:: function
 * fills one template for both nouns. notice turns a Pending's state and sender into the reason a
 * press sends nothing or must be checked first, and sendAgain puts that notice as context after
 * its question. The functions keep no state and can be called in any order.
 */
#include "database/OutsideWorkDetail.h"

#include "settings/AppConfig.h"

#include "platform/data/DisplayFormat.h"
#include "platform/net/NetError.h"

namespace outside::detail {

namespace {

// The words of a domain's messages.
struct Words
{
    QString the;       // "AWB-ul" / "comanda"
    QString ofThe;     // "AWB-ului" / "comenzii"
    QString a;         // "un AWB" / "o comanda"
    QString created;   // "creat" ("a creat", whatever is created)
    QString sent;      // "trimis" / "trimisa"
    QString recorded;  // "inregistrat" / "inregistrata"
    QString cancelled; // "anulat" / "anulata"
    QString toRecord;  // "a-l inregistra" / "a o inregistra"
    QString another;   // "alt AWB" / "alta comanda"
    QString oneMore;   // "inca unul" / "inca una"
};

// Any domain other than kWms, including an empty or unknown one, gets the AWB forms.
Words wordsOf(const QString &domain)
{
    if (domain == kWms)
        return {QStringLiteral("comanda"), QStringLiteral("comenzii"), QStringLiteral("o comanda"),
                QStringLiteral("creat"), QStringLiteral("trimisa"), QStringLiteral("inregistrata"),
                QStringLiteral("anulata"), QStringLiteral("a o inregistra"), QStringLiteral("alta comanda"),
                QStringLiteral("inca una")};
    return {QStringLiteral("AWB-ul"), QStringLiteral("AWB-ului"), QStringLiteral("un AWB"), QStringLiteral("creat"),
            QStringLiteral("trimis"), QStringLiteral("inregistrat"), QStringLiteral("anulat"),
            QStringLiteral("a-l inregistra"), QStringLiteral("alt AWB"), QStringLiteral("inca unul")};
}

} // namespace

// Joins the domain's noun, in its genitive form when ofThe is set, with the reference; an empty
// reference gives the bare noun. For example, kWms with reference "123" gives "comanda 123", or
// "comenzii 123" with ofThe.
QString named(const QString &domain, const QString &reference, bool ofThe)
{
    const Words w = wordsOf(domain);
    const QString word = ofThe ? w.ofThe : w.the;
    return reference.isEmpty() ? word : word + u' ' + reference;
}

namespace {

// Upper-cases only the first character so that a reference can start a sentence; empty text is
// returned unchanged.
QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Shows each key as "tipDoc nrDoc" and joins them with ", "; an empty list gives an empty string.
QString documentList(const QList<DocKey> &docs)
{
    QStringList names;
    for (const DocKey &k : docs)
        names << k.tipDoc + u' ' + k.nrDoc;
    return names.join(QStringLiteral(", "));
}

// Converts to local time, then formats it with the application's short date format followed by
// hours and minutes.
QString when(const QDateTime &t) { return t.toLocalTime().toString(data::shortDateFormat() + QStringLiteral(" HH:mm")); }

} // namespace

// ---------------------------------------------------------------- what the user reads
//
// Every text of the ledger. A question comes first and whole; what it quotes (an error, the state
// of the work) follows, bounded, so that the question is on screen however long that is.
namespace say {

QString by(const Pending &p)
{
    // The participle agrees with the domain's noun ("trimis" or "trimisa"), followed by the user
    // and the creation time.
    return QStringLiteral("%1 de %2 la %3").arg(wordsOf(p.domain).sent, p.user, when(p.created));
}

// Work another sender is sending now.
QString sendingNow(const Pending &p)
{
    return QStringLiteral("Documentele sunt trimise acum catre %1 (%2). Asteptati sa se termine trimiterea.")
        .arg(p.service, by(p));
}

// The minute from which a press goes, for a deadline: rounded up, so that no press in the minute
// named is still refused.
QString pressFrom(const QDateTime &deadline)
{
    QDateTime t = deadline.toLocalTime();
    const QTime in = t.time();
    // Example: a deadline of 14:05:30.250 gets 30 s added and 250 ms taken away, giving
    // 14:06:00.000, shown as "14:06". A deadline exactly on a minute is shown as it is.
    if (in.second() != 0 || in.msec() != 0)
        t = t.addSecs(60 - in.second()).addMSecs(-in.msec());
    return t.toString(QStringLiteral("HH:mm"));
}

// Returns text only for Accepted, Unknown and Sending; Recorded, Failed and Discarded fall through
// to an empty string.
QString notice(const Pending &p)
{
    const Words w = wordsOf(p.domain);
    switch (p.state) {
    case State::Accepted:
        // The reply is in hand but not recorded, so the text tells the user that the next press
        // only records it and sends nothing.
        return QStringLiteral("%1 a acceptat deja %2 pentru aceste documente (%3), dar nu este %4.\n"
                              "Apasati butonul de trimitere pentru %5; nu se trimite nimic la %1.")
            .arg(p.service, Ledger::referenceText(p), by(p), w.recorded, w.toRecord);
    case State::Unknown:
        // The send ended without a reply, so the user must check with the service before sending
        // again.
        return QStringLiteral("Trimiterea catre %1 (%2) s-a incheiat fara raspuns: nu se stie daca %1 a %3 %4.\n"
                              "Verificati la %1 inainte de a trimite din nou.")
            .arg(p.service, by(p), w.created, w.the);
    case State::Sending:
        // When the sender is Disconnected, the journal text also names the minute from which
        // another press goes, computed from answerBy.
        if (p.inJournal) // the reply is here already: its sender, another instance of the program, is not done
            return QStringLiteral("%1 a acceptat %2 pentru aceste documente (%3). Raspunsul este pastrat in jurnalul "
                                  "acestui utilizator si va fi %4 dupa ce programul care l-a trimis termina "
                                  "trimiterea sau nu mai poate trimite%5.\nNu se trimite nimic.")
                .arg(p.service, Ledger::referenceText(p), by(p), w.recorded,
                     p.sender == Sender::Disconnected
                         ? QStringLiteral(" (apasati din nou de la %1)").arg(pressFrom(p.answerBy))
                         : QString());
        // Without the reply in the journal, the sender's status picks the text: Gone means the
        // outcome is unknown, Disconnected means waiting until answerBy, and Live falls through to
        // sendingNow.
        switch (p.sender) {
        case Sender::Gone:
            // its program may have stopped, or lost the database with the answer in hand: which, nobody knows
            return QStringLiteral("Trimiterea catre %1 (%2) nu s-a incheiat: programul care o trimitea s-a oprit "
                                  "sau a pierdut legatura cu baza de date, iar timpul in care %1 putea raspunde a "
                                  "trecut, deci nu se stie daca %1 a %3 %4.\n"
                                  "Verificati la %1 inainte de a trimite din nou.")
                .arg(p.service, by(p), w.created, w.the);
        case Sender::Disconnected:
            return QStringLiteral("Trimiterea catre %1 (%2) nu s-a incheiat: programul care o trimite a pierdut "
                                  "legatura cu baza de date, iar raspunsul lui %1 mai poate veni pana la %3.\n"
                                  "Nu se trimite nimic pana atunci; apasati din nou de la %3.")
                .arg(p.service, by(p), pressFrom(p.answerBy));
        case Sender::Live:
            break;
        }
        return sendingNow(p);
    case State::Recorded:
    case State::Failed:
    case State::Discarded:
        break;
    }
    return {};
}

QString locked()
{
    // The timeout is kept in milliseconds and divided as a double, so 1500 ms is shown as 1.5 s.
    return QStringLiteral("Documentele sunt blocate de alta sesiune de lucru (asteptare de peste %1 s); "
                          "nu s-a trimis nimic. Incercati din nou peste cateva minute.")
        .arg(AppConfig::databaseLockTimeoutMs() / 1000.0);
}

// The failure of a recording after the outside system accepted the work; `kept` says whether
// the reply is kept anywhere a next press finds it.
ui::UserError notRecorded(const QString &domain, const QString &reference, const QString &service,
                          const QString &error, bool kept)
{
    // Each domain has its own fully written template; any domain other than kWms gets the AWB
    // wording.
    const bool order = domain == kWms;
    const QString accepted = order ? QStringLiteral("Comanda %1 a fost acceptata de %2, dar nu a fost inregistrata: %3")
                                   : QStringLiteral("AWB-ul %1 a fost creat la %2, dar nu a fost inregistrat: %3");
    QString text = accepted.arg(reference, service, error);
    // The hint to press again only for the recording is added only when kept is true; keptNowhere
    // passes false and appends its own warning instead.
    if (kept)
        text += order ? QStringLiteral("\nApasati din nou butonul pentru a reincerca doar inregistrarea "
                                       "(fara o comanda noua).")
                      : QStringLiteral("\nApasati din nou butonul pentru a reincerca doar inregistrarea "
                                       "(fara un AWB nou).");
    return ui::UserError(text);
}

Question sendAgain(const Pending &p, const QString &sendsTo, const QString &note)
{
    const Words w = wordsOf(p.domain);
    Question q;
    // An empty sendsTo, or one equal to p.service, asks about resending to the same service. A
    // different sendsTo asks about sending elsewhere and warns that the documents would then have
    // work at both services.
    q.question = sendsTo.isEmpty() || sendsTo == p.service
                     ? QStringLiteral("Trimiteti din nou catre %1? Raspundeti Da doar daca ati verificat ca %1 nu are "
                                      "%2 pentru aceste documente (altfel se creeaza %3).")
                           .arg(p.service, w.a, w.oneMore)
                     : QStringLiteral("Trimiteti catre %1? Raspundeti Da doar daca ati verificat ca %2 nu are %3 "
                                      "pentru aceste documente (altfel documentele vor avea %3 si la %2, si la %1).")
                           .arg(sendsTo, p.service, w.a);
    // The notice for p, followed by the note when one is given, is placed after the question as
    // its context.
    q.context.text = notice(p);
    if (!note.isEmpty())
        q.context.text += u'\n' + note;
    return q;
}

Question discardQuestion(const Pending &p, const QString &error)
{
    const Words w = wordsOf(p.domain);
    const QString ref = Ledger::referenceText(p);
    // The first member is the question; the second quotes the server error through
    // ui::quoteServer, prefixed by a sentence saying the reference could not be recorded.
    return {QStringLiteral("Renuntati la %1? Renuntati doar daca %1 a fost %3 la %2 sau %4 altfel: documentele vor "
                           "putea fi trimise din nou.")
                .arg(ref, p.service, w.cancelled, w.recorded),
            ui::quoteServer(QStringLiteral("%1 nu a putut fi %2: ").arg(capitalized(ref), w.recorded), error)};
}

// A journal's reply whose documents were all deleted: only a knowing discard ends it.
Question discardOrphanQuestion(const Pending &p)
{
    const Words w = wordsOf(p.domain);
    const QString ref = Ledger::referenceText(p);
    // The context names the deleted documents and has no quoted error part; answering No keeps the
    // reply, which is shown again at each start.
    return {QStringLiteral("Renuntati la %1 de la %2? Renuntati doar daca %1 a fost %3 la %2 sau nu mai trebuie; cu "
                           "Nu, raspunsul ramane pastrat si este aratat din nou la fiecare pornire.")
                .arg(ref, p.service, w.cancelled),
            {QStringLiteral("%1 nu mai poate fi %2: documentele %3 nu mai exista (au fost sterse intre timp).")
                 .arg(capitalized(ref), w.recorded, documentList(p.documents)),
             {}}};
}

QString discarded(const Pending &p)
{
    return QStringLiteral("Ati renuntat la %1 de la %2. Nu s-a trimis nimic.").arg(Ledger::referenceText(p), p.service);
}

QString sentNothing(const QString &service) { return QStringLiteral("Nu s-a trimis nimic catre %1.").arg(service); }

namespace {

// What a step found instead of the state the user saw; `undone` says what was not done when the
// work was found recorded.
QString foundOtherwise(const Pending &p, const std::optional<State> &found, const QString &reference,
                       const QString &undone)
{
    const Words w = wordsOf(p.domain);
    // A non-empty reference argument takes precedence over p.reference.
    const QString ref = named(p.domain, reference.isEmpty() ? p.reference : reference);
    // Recorded ends with the caller's `undone` text, Accepted tells the user to press again to
    // record, and Sending reuses sendingNow. Any other state, including an empty optional, says
    // another session resolved the send.
    if (found == State::Recorded)
        return QStringLiteral("%1 de la %2 a fost %3 intre timp; %4.").arg(capitalized(ref), p.service, w.recorded, undone);
    if (found == State::Accepted)
        return QStringLiteral("%1 a acceptat intre timp %2 pentru aceste documente; nu s-a trimis nimic. "
                              "Apasati din nou butonul pentru %3.")
            .arg(p.service, ref, w.toRecord);
    if (found == State::Sending)
        return sendingNow(p);
    return QStringLiteral("Intre timp trimiterea catre %1 a fost rezolvata de alta sesiune; nu s-a trimis nimic. "
                          "Verificati documentele inainte de a apasa din nou.")
        .arg(p.service);
}

} // namespace

// The overload used by a press, where the recorded case reports that nothing was sent.
QString foundOtherwise(const Pending &p, const std::optional<State> &found, const QString &reference)
{
    return foundOtherwise(p, found, reference, QStringLiteral("nu s-a trimis nimic"));
}

// A discard the user answered Yes to found the work otherwise.
QString notDiscarded(const Pending &p, const std::optional<State> &found, const QString &reference)
{
    return foundOtherwise(p, found, reference, QStringLiteral("nu s-a renuntat la nimic"));
}

// Used when the unfinished work covers documents other than the chosen ones; both lists are named
// so that the user can open the window for the pending set.
QString partlyCovered(const Pending &p, const QList<DocKey> &chosen)
{
    return QStringLiteral("Documentele %1 au o trimitere catre %2 neterminata (%3), iar cele alese sunt %4.\n"
                          "Deschideti fereastra pentru documentele %1 ca sa o incheiati; nu s-a trimis nimic.")
        .arg(documentList(p.documents), p.service, Ledger::referenceText(p), documentList(chosen));
}

QString documentsGone(const QList<DocKey> &gone)
{
    // The unfinished work goes on for the documents that remain.
    return QStringLiteral("Documentele %1 nu mai exista (au fost sterse intre timp); trimiterea neterminata "
                          "se incheie pentru documentele ramase.")
        .arg(documentList(gone));
}

QString notSent(const QString &service, const QString &error)
{
    // The error comes first and unchanged, then the hint to press again when the service responds.
    return error + QStringLiteral("\nNu s-a trimis nimic catre %1; apasati din nou butonul cand %1 raspunde.")
                       .arg(service);
}

// What a sender stopped before its creating request did not send. A warehouse order's press may
// have sent its attachments already (the caller names them): only the order is said not sent.
QString notSentBefore(const QString &domain, const QString &service)
{
    // For any other domain, the text says that nothing at all was sent.
    return domain == kWms ? QStringLiteral("comanda nu a fost trimisa catre %1").arg(service)
                          : QStringLiteral("nu s-a trimis nimic catre %1").arg(service);
}

QString takenOver(const QString &domain, const QString &service)
{
    // The outcome clause is notSentBefore's text for kWms and the generic "nothing sent"
    // otherwise.
    return QStringLiteral("Trimiterea catre %1 a fost luata drept oprita de alta sesiune (legatura cu baza de date "
                          "s-a pierdut); %2.")
        .arg(service, domain == kWms ? notSentBefore(domain, service) : QStringLiteral("nu s-a trimis nimic"));
}

QString lostBeforeSending(const QString &domain, const QString &service, const QString &error)
{
    return QStringLiteral("Legatura cu baza de date s-a pierdut inainte de trimitere (%1); %2.")
        .arg(error, notSentBefore(domain, service));
}

QString claimNotHeard(const QString &domain, const QString &service, const QString &error, bool ended)
{
    QString text = QStringLiteral("Trimiterea catre %1 nu a putut fi inceputa in baza de date (%2); %3. Apasati din "
                                  "nou butonul.")
                       .arg(service, error, notSentBefore(domain, service));
    // When ended is false, a second paragraph is added: if the next press reports the documents as
    // being sent now, this send did not leave, and the user should press again at the time that
    // message names.
    if (!ended)
        text += QStringLiteral("\nBaza de date nu a putut fi citita: daca apasarea urmatoare spune ca documentele se "
                               "trimit acum, aceasta trimitere nu a plecat; apasati din nou la ora pe care o numeste.");
    return text;
}

QString unknown(const Work &work, const std::exception &e)
{
    const Words w = wordsOf(work.domain);
    // A network failure's or a reply's text names the service already; the technical words
    // stay behind "Detalii".
    QString what = ui::errorText(e);
    if (const auto *h = dynamic_cast<const net::HttpStatusError *>(&e))
        what = QString::fromLatin1(h->status() >= 500
                                  ? "%1 a raspuns cu o eroare a serverului (HTTP %2 %3), care poate veni dupa ce "
                                    "cererea a fost primita."
                                  : "%1 a raspuns cu un cod (HTTP %2 %3) care nu spune daca cererea a fost "
                                    "indeplinita.")
                   .arg(work.service)
                   .arg(h->status())
                   .arg(QString::fromUtf8(h->statusText()))
                   .replace(QStringLiteral(" )"), QStringLiteral(")"));
    return what + u'\n' +
           QStringLiteral("Nu se stie daca %1 a %2 %3. Verificati la %1 inainte de a trimite din nou.")
               .arg(work.service, w.created, w.the);
}

// A reply that arrived for a claim settled otherwise meanwhile.
QString lateReply(const Work &work, const QString &reference, State found)
{
    const Words w = wordsOf(work.domain);
    // Recorded by another session means the documents have the reference exactly once. Any other
    // found state is treated as a discard from another session: the reply stays kept and the user
    // is asked to cancel any extra at the service.
    if (found == State::Recorded)
        return QStringLiteral("%1 a acceptat %2, iar raspunsul pastrat a fost %3 intre timp de alta sesiune. "
                              "Documentele au %2, o singura data.")
            .arg(work.service, named(work.domain, reference), w.recorded);
    return QStringLiteral("%1 a acceptat %2, dar intre timp s-a renuntat la aceasta trimitere din alta sesiune; "
                          "nu a fost %3. Raspunsul este pastrat. Verificati la %1 daca documentele au acum %4 "
                          "si anulati ce este de prisos.")
        .arg(work.service, named(work.domain, reference), w.recorded, w.another);
}

QString keptNowhere(const Work &work, const QString &reference, const QString &error, const QString &journalError)
{
    // Reuses notRecorded with kept set to false, so no retry hint appears, then warns that a new
    // press would send again and asks the user to note the reference.
    return notRecorded(work.domain, reference, work.service, error, false).message() +
           QStringLiteral("\nRaspunsul nu a putut fi pastrat nici in baza de date, nici in jurnal (%1). "
                          "Notati %2 si verificati la %3 inainte de orice alta trimitere: o noua apasare ar "
                          "trimite din nou.")
               .arg(journalError, named(work.domain, reference), work.service);
}

QString claimedMeanwhile(const Pending &p)
{
    return QStringLiteral("%1 de la %2 fusese acceptat chiar acum pentru aceste documente, de alta sesiune; "
                          "a fost %3. Nu s-a trimis nimic.")
        .arg(capitalized(Ledger::referenceText(p)), p.service, wordsOf(p.domain).recorded);
}

// Another session's reply, accepted for these documents just before this press claimed them,
// that this press could not record. What the recording said in words is kept; a server's or a
// library's text goes behind "Detalii".
ui::UserError claimedNotRecorded(const Pending &p, const std::exception &e)
{
    const Words w = wordsOf(p.domain);
    // A ui::UserError has its message quoted after ": " in the main text. Any other exception
    // gives " acum", and its errorText moves into the details.
    const auto *told = dynamic_cast<const ui::UserError *>(&e);
    const QString text =
        QStringLiteral("%1 tocmai a acceptat %2 pentru aceste documente (%3), dar %4 nu a putut fi %5%6. "
                       "Nu s-a trimis nimic.\nApasati din nou butonul pentru a reincerca doar inregistrarea (fara %7 "
                       "nou%8).")
            .arg(p.service, Ledger::referenceText(p), by(p), w.the, w.recorded,
                 told ? QStringLiteral(": ") + told->message() : QStringLiteral(" acum"), w.a,
                 p.domain == kWms ? QStringLiteral("a") : QString());
    QString details = told ? QString() : ui::errorText(e);
    const QString more = ui::errorDetails(e);
    if (!more.isEmpty())
        details += (details.isEmpty() ? QString() : QStringLiteral("\n\n")) + more;
    return ui::UserError(text, details);
}

QString sentMeanwhile(const Work &work, const std::optional<Pending> &last)
{
    const Words w = wordsOf(work.domain);
    return QStringLiteral("Documentele tocmai au fost trimise catre %1 de alta sesiune (%2, %3); nu s-a trimis nimic.")
        .arg(last ? last->service : work.service, last ? Ledger::referenceText(*last) : w.the,
             last && !last->user.isEmpty() ? QStringLiteral("de %1").arg(last->user) : w.sent);
}

QString notInDatabase(const Pending &p)
{
    return QStringLiteral("Trimiterea %1 catre %2 nu mai apare in baza de date; nu a fost %3.")
        .arg(named(p.domain, p.reference, true), p.service, wordsOf(p.domain).recorded);
}

QString givenUp(const Pending &p)
{
    return QStringLiteral("S-a renuntat intre timp la %1 de la %2; nu a fost %3.")
        .arg(Ledger::referenceText(p), p.service, wordsOf(p.domain).recorded);
}

QString journalRecorded(const Pending &p)
{
    return QStringLiteral("%1 de la %2 a fost %3 (raspuns pastrat de la o trimitere anterioara).")
        .arg(capitalized(Ledger::referenceText(p)), p.service, wordsOf(p.domain).recorded);
}

QString journalNotRecorded(const Pending &p, const QString &error)
{
    return QStringLiteral("%1 de la %2 nu a putut fi %3: %4")
        .arg(capitalized(Ledger::referenceText(p)), p.service, wordsOf(p.domain).recorded, error);
}

} // namespace say

} // namespace outside::detail
