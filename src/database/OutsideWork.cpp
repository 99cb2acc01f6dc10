#include "database/OutsideWork.h"

#include "database/u_dmCon.h"
#include "settings/AppConfig.h"

#include "platform/data/Query.h"
#include "platform/net/NetError.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <initializer_list>

namespace outside {

namespace {

QMap<QString, Recorder> &recorders()
{
    static QMap<QString, Recorder> map;
    return map;
}

QMap<QString, Check> &checks()
{
    static QMap<QString, Check> map;
    return map;
}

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

// "AWB-ul 123" / "comanda X", or "AWB-ului 123" with ofThe.
QString named(const QString &domain, const QString &reference, bool ofThe = false)
{
    const Words w = wordsOf(domain);
    const QString word = ofThe ? w.ofThe : w.the;
    return reference.isEmpty() ? word : word + u' ' + reference;
}

// ---------------------------------------------------------------- the life of a claim
//
//   (none) --claim--> trimis --accept--> acceptat --record--> inregistrat
//                       |  \                 \--discard--> renuntat
//                       |   \--fail--> esuat  (refused, or nothing sent)
//                       |    \--lose--> necunoscut --discard--> renuntat
//                       |                 |  \--accept (the sender's late reply)--> acceptat
//                       |                 \--record (a reply kept in the sender's journal)--> inregistrat
//                       |--abandon (no session holds its lock, past raspuns_pana)--> necunoscut
//                       \--discard (a journal's reply the row never got; its sender done or gone)--> renuntat
//
// Every change of a row is one of these steps and one guarded statement: it changes the row only
// from the state the actor saw, and only the claim of its token. A row found otherwise is not
// touched; the actor says what it found. The sender alone renews, accepts, fails and loses.

struct StateRow
{
    State state;
    const char *name; // lucru_extern.stare; the check constraint and o_lucru_extern_deschis() list the same
    bool open;        // the documents stay claimed
};
constexpr StateRow kStates[] = {
    {State::Sending, "trimis", true},         {State::Accepted, "acceptat", true},
    {State::Unknown, "necunoscut", true},     {State::Recorded, "inregistrat", false},
    {State::Failed, "esuat", false},          {State::Discarded, "renuntat", false},
};

enum class Step { Renew, Accept, Fail, Lose, Abandon, Record, Discard };
struct Transition
{
    Step step;
    State from;
    State to;
};
constexpr Transition kLife[] = {
    {Step::Renew, State::Sending, State::Sending},     // the sender, before its creating request
    {Step::Accept, State::Sending, State::Accepted},   // the sender keeps its reply
    {Step::Accept, State::Unknown, State::Accepted},   // ... arrived after it was taken for gone
    {Step::Fail, State::Sending, State::Failed},       // the sender: refused, or nothing sent
    {Step::Lose, State::Sending, State::Unknown},      // the sender: ended without a reply
    {Step::Abandon, State::Sending, State::Unknown},   // anyone: the sender can no longer be calling
    {Step::Record, State::Accepted, State::Recorded},  // anyone
    {Step::Record, State::Unknown, State::Recorded},   // the reply in the journal of a sender taken for gone
    {Step::Record, State::Sending, State::Recorded},   // the sender, whose reply did not reach the row
    {Step::Discard, State::Accepted, State::Discarded}, // a user, knowingly
    {Step::Discard, State::Unknown, State::Discarded},  // a user who checked at the outside system
    {Step::Discard, State::Sending, State::Discarded},  // the user of a journal's reply its row never got,
                                                        // its sender done or past raspuns_pana
};

QString name(State s)
{
    for (const StateRow &r : kStates)
        if (r.state == s)
            return QString::fromLatin1(r.name);
    return {};
}

bool isOpen(State s)
{
    for (const StateRow &r : kStates)
        if (r.state == s)
            return r.open;
    return false;
}

QString openStatesSql()
{
    QStringList names;
    for (const StateRow &r : kStates)
        if (r.open)
            names << u'\'' + QString::fromLatin1(r.name) + u'\'';
    return names.join(QStringLiteral(", "));
}

using detail::Moved;

// The one statement of a step, inside the caller's transaction. `set` writes what the step
// keeps besides the state (", raspuns = :pRaspuns"), `guard` what it needs besides the state and
// token; `bind` sets their parameters.
Moved move(data::Connection &con, qint64 id, const QString &token, Step step, State from, State to,
           const QString &set = {}, const QString &guard = {}, const std::function<void(data::Sql &)> &bind = {})
{
    const bool known = std::any_of(std::begin(kLife), std::end(kLife), [&](const Transition &t) {
        return t.step == step && t.from == from && t.to == to;
    });
    if (!known)
        throw std::logic_error("lucru_extern: pas nepermis");
    data::Sql q(&con);
    q.setSQL(QStringLiteral("update lucru_extern set stare = :pLa%1 where id = :pId and jeton = :pJeton"
                            " and stare = :pDin%2 returning stare")
                 .arg(set, guard));
    q.setParam(QStringLiteral("pLa"), name(to));
    q.setParam(QStringLiteral("pDin"), name(from));
    q.setParam(QStringLiteral("pId"), id);
    q.setParam(QStringLiteral("pJeton"), token);
    if (bind)
        bind(q);
    q.execute();
    if (q.outputRowCount() > 0)
        return {true, true, to, {}};
    data::Sql now(&con);
    now.setSQL(QStringLiteral("select stare, referinta from lucru_extern where id = :pId and jeton = :pJeton"));
    now.setParam(QStringLiteral("pId"), id);
    now.setParam(QStringLiteral("pJeton"), token);
    now.execute();
    if (now.outputRowCount() == 0)
        return {false, true, std::nullopt, {}};
    return {false, true, stateOf(now.outputByName(QStringLiteral("stare")).toString()),
            now.outputByName(QStringLiteral("referinta")).toString()};
}

// The key of a claim's advisory lock, (kLockClass, id), with the claim's id bound as :pId.
QString lockKeySql()
{
    return QString::number(Ledger::kLockClass) + QStringLiteral(", cast(cast(:pId as bigint) % 2147483647 as integer)");
}

// A claim's deadline: now, plus the time its request may take and a margin, bound as :pMs by bindDeadline().
const QString kDeadlineSql = QStringLiteral("now() + cast(:pMs as bigint) * interval '1 millisecond'");

void bindDeadline(data::Sql &q, int requestMs)
{
    q.setParam(QStringLiteral("pMs"), QString::number(qint64(requestMs) + Ledger::kDeadlineMarginMs));
}

// Takes, for the caller's transaction, the lock a live sender holds on its claim: false when a
// session holds it (the sender is alive). What is read after it is read after the lock was seen
// free: a sender that finished meanwhile shows its row's new state.
bool senderLockFree(data::Connection &con, qint64 id)
{
    data::Sql q(&con);
    q.setSQL(QStringLiteral("select pg_try_advisory_xact_lock(") + lockKeySql() + QStringLiteral(") as libera"));
    q.setParam(QStringLiteral("pId"), id);
    q.execute();
    return q.outputByName(QStringLiteral("libera")).toBool();
}

// The condition of an abandon besides the free lock: the sender's last request can no longer be
// answered (a claim from before deadlines were kept has none).
const QString kPastDeadline = QStringLiteral(" and coalesce(raspuns_pana, '-infinity') < now()");

QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QJsonArray keysJson(const QList<DocKey> &docs)
{
    QJsonArray a;
    for (const DocKey &k : docs)
        a.append(QJsonObject{{QStringLiteral("dataDoc"), k.dataDoc.toString(Qt::ISODate)},
                             {QStringLiteral("tipDoc"), k.tipDoc},
                             {QStringLiteral("nrDoc"), k.nrDoc}});
    return a;
}

QList<DocKey> keysOf(const QJsonArray &a)
{
    QList<DocKey> out;
    for (const QJsonValue &v : a) {
        const QJsonObject o = v.toObject();
        const DocKey k{QDate::fromString(o.value(QStringLiteral("dataDoc")).toString().left(10), Qt::ISODate),
                       o.value(QStringLiteral("tipDoc")).toString(), o.value(QStringLiteral("nrDoc")).toString()};
        if (!out.contains(k))
            out.append(k);
    }
    return out;
}

QString compact(const QJsonArray &a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); }
QString compact(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

bool overlaps(const QList<DocKey> &a, const QList<DocKey> &b)
{
    return std::any_of(a.begin(), a.end(), [&](const DocKey &k) { return b.contains(k); });
}

bool sameDocuments(const QList<DocKey> &a, const QList<DocKey> &b)
{
    return std::all_of(a.begin(), a.end(), [&](const DocKey &k) { return b.contains(k); }) &&
           std::all_of(b.begin(), b.end(), [&](const DocKey &k) { return a.contains(k); });
}

QString documentList(const QList<DocKey> &docs)
{
    QStringList names;
    for (const DocKey &k : docs)
        names << k.tipDoc + u' ' + k.nrDoc;
    return names.join(QStringLiteral(", "));
}

QString when(const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

QString userName()
{
    return dmCon && !dmCon->glUser.isEmpty() ? dmCon->glUser : QString();
}

// Every wait for a lock in the statements of a claim or a recording is bounded: a session that
// froze inside a transaction on the same documents makes them fail with say::locked(), not hang.
void boundLockWaits(data::Connection &con)
{
    data::Sql q(&con);
    q.setSQL(QStringLiteral("select set_config('lock_timeout', :pMs, true)"));
    q.setParam(QStringLiteral("pMs"), QString::number(AppConfig::databaseLockTimeoutMs()));
    q.execute();
}

bool lockTimedOut(const std::exception &e)
{
    const auto *d = dynamic_cast<const data::DataError *>(&e);
    return d && d->sqlState() == QLatin1String("55P03");
}

// Runs fn in one transaction whose lock waits are bounded.
template<typename Fn> auto bounded(data::Connection &con, Fn &&fn)
{
    return data::inTransaction(con, [&] {
        boundLockWaits(con);
        return fn();
    });
}

// ---------------------------------------------------------------- what the user reads
//
// Every text of the ledger. A question comes first and whole; what it quotes (an error, the state
// of the work) follows, bounded, so that the question is on screen however long that is.
namespace say {

QString by(const Pending &p)
{
    return QStringLiteral("%1 de %2 la %3").arg(wordsOf(p.domain).sent, p.user, when(p.created));
}

// Work another sender is sending now.
QString sendingNow(const Pending &p)
{
    return QStringLiteral("Documentele sunt trimise acum catre %1 (%2). Asteptati sa se termine trimiterea.")
        .arg(p.service, by(p));
}

// A quoted text cut to what a box shows beside its question.
QString quoted(const QString &text)
{
    constexpr qsizetype max = ui::serverQuoteMaxChars;
    return text.size() <= max ? text : text.left(max) + QStringLiteral(" [...]");
}

QString notice(const Pending &p)
{
    const Words w = wordsOf(p.domain);
    switch (p.state) {
    case State::Accepted:
        return QStringLiteral("%1 a acceptat deja %2 pentru aceste documente (%3), dar nu este %4.\n"
                              "Apasati butonul de trimitere pentru %5; nu se trimite nimic la %1.")
            .arg(p.service, Ledger::referenceText(p), by(p), w.recorded, w.toRecord);
    case State::Unknown:
        return QStringLiteral("Trimiterea catre %1 (%2) s-a incheiat fara raspuns: nu se stie daca %1 a %3 %4.\n"
                              "Verificati la %1 inainte de a trimite din nou.")
            .arg(p.service, by(p), w.created, w.the);
    case State::Sending:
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
                                  "Nu se trimite nimic pana atunci; apasati din nou dupa %3.")
                .arg(p.service, by(p), p.answerBy.toLocalTime().toString(QStringLiteral("HH:mm")));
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
    return QStringLiteral("Documentele sunt blocate de alta sesiune de lucru (asteptare de peste %1 s); "
                          "nu s-a trimis nimic. Incercati din nou peste cateva minute.")
        .arg(AppConfig::databaseLockTimeoutMs() / 1000.0);
}

// The failure of a recording after the outside system accepted the work; `kept` says whether
// the reply is kept anywhere a next press finds it.
ui::UserError notRecorded(const QString &domain, const QString &reference, const QString &service,
                          const QString &error, bool kept = true)
{
    const bool order = domain == kWms;
    const QString accepted = order ? QStringLiteral("Comanda %1 a fost acceptata de %2, dar nu a fost inregistrata: %3")
                                   : QStringLiteral("AWB-ul %1 a fost creat la %2, dar nu a fost inregistrat: %3");
    QString text = accepted.arg(reference, service, error);
    if (kept)
        text += order ? QStringLiteral("\nApasati din nou butonul pentru a reincerca doar inregistrarea "
                                       "(fara o comanda noua).")
                      : QStringLiteral("\nApasati din nou butonul pentru a reincerca doar inregistrarea "
                                       "(fara un AWB nou).");
    return ui::UserError(text);
}

QString sendAgain(const Pending &p, const QString &sendsTo, const QString &note)
{
    const Words w = wordsOf(p.domain);
    QString q = sendsTo.isEmpty() || sendsTo == p.service
                    ? QStringLiteral("Trimiteti din nou catre %1? Raspundeti Da doar daca ati verificat ca %1 nu are "
                                     "%2 pentru aceste documente (altfel se creeaza %3).")
                          .arg(p.service, w.a, w.oneMore)
                    : QStringLiteral("Trimiteti catre %1? Raspundeti Da doar daca ati verificat ca %2 nu are %3 "
                                     "pentru aceste documente (altfel documentele vor avea %3 si la %2, si la %1).")
                          .arg(sendsTo, p.service, w.a);
    q += QStringLiteral("\n\n") + quoted(notice(p));
    if (!note.isEmpty())
        q += u'\n' + note;
    return q;
}

QString discardQuestion(const Pending &p, const QString &error)
{
    const Words w = wordsOf(p.domain);
    const QString ref = Ledger::referenceText(p);
    return QStringLiteral("Renuntati la %1? Renuntati doar daca %1 a fost %3 la %2 sau %4 altfel: "
                          "documentele vor putea fi trimise din nou.\n\n%5 nu a putut fi %4: %6")
        .arg(ref, p.service, w.cancelled, w.recorded, capitalized(ref), quoted(error));
}

// A journal's reply whose documents were all deleted: only a knowing discard ends it. One
// paragraph, the question first and the list of documents bounded: the box shows it whole.
QString discardOrphanQuestion(const Pending &p)
{
    const Words w = wordsOf(p.domain);
    const QString ref = Ledger::referenceText(p);
    return QStringLiteral("Renuntati la %1 de la %2? %3 nu mai poate fi %4: documentele %5 nu mai exista (au fost "
                          "sterse intre timp). Renuntati doar daca %1 a fost %6 la %2 sau nu mai trebuie; cu Nu, "
                          "raspunsul ramane pastrat si este aratat din nou la fiecare pornire.")
        .arg(ref, p.service, capitalized(ref), w.recorded, quoted(documentList(p.documents)), w.cancelled);
}

QString discarded(const Pending &p)
{
    return QStringLiteral("Ati renuntat la %1 de la %2. Nu s-a trimis nimic.").arg(Ledger::referenceText(p), p.service);
}

QString sentNothing(const QString &service) { return QStringLiteral("Nu s-a trimis nimic catre %1.").arg(service); }

// What a step found instead of the state the user saw.
QString foundOtherwise(const Pending &p, const std::optional<State> &found, const QString &reference)
{
    const Words w = wordsOf(p.domain);
    const QString ref = named(p.domain, reference.isEmpty() ? p.reference : reference);
    if (found == State::Recorded)
        return QStringLiteral("%1 de la %2 a fost %3 intre timp; nu s-a trimis nimic.")
            .arg(capitalized(ref), p.service, w.recorded);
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

// A discard the user answered Yes to found the work otherwise.
QString notDiscarded(const Pending &p, const std::optional<State> &found, const QString &reference)
{
    const Words w = wordsOf(p.domain);
    const QString ref = named(p.domain, reference.isEmpty() ? p.reference : reference);
    if (found == State::Recorded)
        return QStringLiteral("%1 de la %2 a fost %3 intre timp; nu s-a renuntat la nimic.")
            .arg(capitalized(ref), p.service, w.recorded);
    return foundOtherwise(p, found, reference);
}

QString partlyCovered(const Pending &p, const QList<DocKey> &chosen)
{
    return QStringLiteral("Documentele %1 au o trimitere catre %2 neterminata (%3), iar cele alese sunt %4.\n"
                          "Deschideti fereastra pentru documentele %1 ca sa o incheiati; nu s-a trimis nimic.")
        .arg(documentList(p.documents), p.service, Ledger::referenceText(p), documentList(chosen));
}

QString documentsGone(const QList<DocKey> &gone)
{
    return QStringLiteral("Documentele %1 nu mai exista (au fost sterse intre timp); trimiterea neterminata "
                          "se incheie pentru documentele ramase.")
        .arg(documentList(gone));
}

QString notSent(const QString &service, const QString &error)
{
    return error + QStringLiteral("\nNu s-a trimis nimic catre %1; apasati din nou butonul cand %1 raspunde.")
                       .arg(service);
}

// What a sender stopped before its creating request did not send. A warehouse order's press may
// have sent its attachments already (the caller names them): only the order is said not sent.
QString notSentBefore(const QString &domain, const QString &service)
{
    return domain == kWms ? QStringLiteral("comanda nu a fost trimisa catre %1").arg(service)
                          : QStringLiteral("nu s-a trimis nimic catre %1").arg(service);
}

QString takenOver(const QString &domain, const QString &service)
{
    return QStringLiteral("Trimiterea catre %1 a fost luata drept oprita de alta sesiune (legatura cu baza de date "
                          "s-a pierdut); %2.")
        .arg(service, domain == kWms ? notSentBefore(domain, service) : QStringLiteral("nu s-a trimis nimic"));
}

QString cannotRenew(const QString &domain, const QString &service, const QString &error)
{
    return QStringLiteral("Legatura cu baza de date s-a pierdut inainte de trimitere (%1); %2.")
        .arg(error, notSentBefore(domain, service));
}

QString unknown(const Work &work, const std::exception &e)
{
    const Words w = wordsOf(work.domain);
    // A network failure's or a reply's text names the service already; the technical words
    // stay behind "Detalii".
    QString what = ui::errorText(e);
    if (const auto *h = dynamic_cast<const net::HttpStatusError *>(&e))
        what = QStringLiteral("%1 a raspuns cu o eroare a serverului (HTTP %2 %3), care poate veni dupa ce "
                              "cererea a fost primita.")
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

// A recording that found its row no longer open: recorded (by another window), discarded or
// failed meanwhile, or gone (a database put back from an older copy).
class NotOpen : public ui::UserError
{
public:
    NotOpen(const QString &message, std::optional<State> state) : ui::UserError(message), state(state) {}
    std::optional<State> state; // nothing: no row of this claim
};

} // namespace

QList<DocKey> keysOfJson(const QString &json)
{
    return keysOf(QJsonDocument::fromJson(json.toUtf8()).array());
}

void setRecorder(const QString &service, Recorder recorder) { recorders().insert(service, std::move(recorder)); }

void setCheck(const QString &domain, Check check) { checks().insert(domain, std::move(check)); }

bool endedWithoutReply(const std::exception &e)
{
    if (dynamic_cast<const OutcomeUnknown *>(&e))
        return true;
    // a status is a refusal only when it says the request was not acted on
    if (const auto *h = dynamic_cast<const net::HttpStatusError *>(&e))
        return !h->saysNotActedOn();
    const auto *n = dynamic_cast<const net::NetError *>(&e);
    return n && !n->nothingSent();
}

Ledger::Ledger(data::Connection &con) : m_con(con) {}

QString Ledger::journalDir() { return QDir(AppConfig::dataDir()).filePath(QStringLiteral("raspunsuri-neinregistrate")); }

QString Ledger::databaseTag() const
{
    return QStringLiteral("%1:%2/%3").arg(m_con.server()).arg(m_con.port()).arg(m_con.database());
}

QString Ledger::journalFile(const QString &token) const
{
    // one file per claim: its token is unique whatever the database's ids
    QString tag = databaseTag() + u'-' + token;
    for (QChar &c : tag)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u'_';
    return QDir(journalDir()).filePath(tag + QStringLiteral(".json"));
}

QString Ledger::writeJournal(const Work &work, const Claim &c, const QString &reply, const QString &reference,
                             bool senderDone)
{
    const QString dir = journalDir();
    if (!QDir().mkpath(dir))
        return QStringLiteral("dosarul %1 nu poate fi creat").arg(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QJsonObject entry{{QStringLiteral("database"), databaseTag()},
                            {QStringLiteral("id"), QString::number(c.id)},
                            {QStringLiteral("token"), c.token},
                            {QStringLiteral("domain"), work.domain},
                            {QStringLiteral("service"), work.service},
                            {QStringLiteral("documents"), keysJson(work.documents)},
                            {QStringLiteral("context"), work.context},
                            {QStringLiteral("reply"), reply},
                            {QStringLiteral("reference"), reference},
                            {QStringLiteral("user"), userName()},
                            {QStringLiteral("senderDone"), senderDone},
                            {QStringLiteral("created"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    QSaveFile f(journalFile(c.token));
    const QByteArray bytes = QJsonDocument(entry).toJson();
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        f.write(bytes) != bytes.size() || !f.commit())
        return QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
    return {};
}

QList<Pending> Ledger::journal() const
{
    QList<Pending> out;
    const QDir dir(journalDir());
    const QString tag = databaseTag();
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        if (o.value(QStringLiteral("database")).toString() != tag)
            continue;
        Pending p;
        p.id = o.value(QStringLiteral("id")).toString().toLongLong();
        p.token = o.value(QStringLiteral("token")).toString();
        p.documents = keysOf(o.value(QStringLiteral("documents")).toArray());
        p.domain = o.value(QStringLiteral("domain")).toString();
        p.service = o.value(QStringLiteral("service")).toString();
        p.state = Pending::State::Accepted;
        p.reply = o.value(QStringLiteral("reply")).toString();
        p.reference = o.value(QStringLiteral("reference")).toString();
        p.context = o.value(QStringLiteral("context")).toObject();
        p.user = o.value(QStringLiteral("user")).toString();
        p.created = QDateTime::fromString(o.value(QStringLiteral("created")).toString(), Qt::ISODate);
        p.inJournal = true;
        p.senderDone = o.value(QStringLiteral("senderDone")).toBool();
        if (p.id > 0 && !p.token.isEmpty())
            out.append(p);
    }
    return out;
}

QString stateName(State s) { return name(s); }

std::optional<State> stateOf(const QString &text)
{
    for (const StateRow &r : kStates)
        if (text == QLatin1String(r.name))
            return r.state;
    return std::nullopt;
}

QStringList stateNames()
{
    QStringList names;
    for (const StateRow &r : kStates)
        names << QString::fromLatin1(r.name);
    return names;
}

std::optional<Pending> Ledger::fromDatabase(const QString &domain, const QList<DocKey> &documents, bool openOnly)
{
    data::Sql q(&m_con);
    q.setSQL(QStringLiteral(
                 "select l.id, l.jeton, l.domeniu, l.serviciu, l.stare, l.raspuns, l.referinta, l.context, l.utilizator,"
                 " l.creat,"
                 " (select json_agg(json_build_object('dataDoc', d.data_doc, 'tipDoc', d.tip_doc, 'nrDoc', d.nr_doc))"
                 "    from lucru_extern_doc d where d.id_lucru = l.id)::text as documente"
                 " from lucru_extern l"
                 " where l.domeniu = :pDomeniu %1"
                 "   and exists (select 1 from lucru_extern_doc d"
                 "                 join json_to_recordset(cast(:pDocs as json)) as x(\"dataDoc\" date, \"tipDoc\" text, \"nrDoc\" text)"
                 "                   on x.\"dataDoc\" = d.data_doc and x.\"tipDoc\" = d.tip_doc and x.\"nrDoc\" = d.nr_doc"
                 "                where d.id_lucru = l.id and (d.deschis or not :pDeschis))"
                 " order by %2 limit 1")
                 .arg(openOnly ? QStringLiteral("and l.stare in (%1)").arg(openStatesSql()) : QString())
                 .arg(openOnly ? QStringLiteral("l.id") : QStringLiteral("l.id desc")));
    q.setParam(QStringLiteral("pDomeniu"), domain);
    q.setParam(QStringLiteral("pDocs"), compact(keysJson(documents)));
    q.setParam(QStringLiteral("pDeschis"), openOnly);
    q.execute();
    if (q.outputRowCount() == 0)
        return std::nullopt;
    Pending p;
    p.id = q.outputByName(QStringLiteral("id")).toLongLong();
    p.token = q.outputByName(QStringLiteral("jeton")).toString();
    p.domain = q.outputByName(QStringLiteral("domeniu")).toString();
    p.service = q.outputByName(QStringLiteral("serviciu")).toString();
    p.state = stateOf(q.outputByName(QStringLiteral("stare")).toString()).value_or(State::Sending);
    p.reply = q.outputByName(QStringLiteral("raspuns")).toString();
    p.reference = q.outputByName(QStringLiteral("referinta")).toString();
    p.context = QJsonDocument::fromJson(q.outputByName(QStringLiteral("context")).toString().toUtf8()).object();
    p.user = q.outputByName(QStringLiteral("utilizator")).toString();
    p.created = q.outputByName(QStringLiteral("creat")).toDateTime();
    p.documents = keysOfJson(q.outputByName(QStringLiteral("documente")).toString());
    if (p.state == State::Sending)
        judgeSender(p);
    if (openOnly && !isOpen(p.state))
        return fromDatabase(domain, documents, openOnly); // settled while it was judged
    return p;
}

Ledger::RowNow Ledger::rowNow(const Pending &p)
{
    const auto now = fromDatabase(p.domain, p.documents, false);
    if (!now || now->id != p.id)
        return {};
    return {now->state, now->reference};
}

void Ledger::judgeSender(Pending &p)
{
    // The lock first, the row after: a sender that finished meanwhile shows its row's new state,
    // and a row still being sent whose lock was free is one whose sender's session is gone.
    bounded(m_con, [&] {
        const bool free = senderLockFree(m_con, p.id);
        data::Sql q(&m_con);
        q.setSQL(QStringLiteral("select stare, raspuns, referinta, raspuns_pana,"
                                " coalesce(raspuns_pana < now(), true) as trecut"
                                " from lucru_extern where id = :pId and jeton = :pJeton"));
        q.setParam(QStringLiteral("pId"), p.id);
        q.setParam(QStringLiteral("pJeton"), p.token);
        q.execute();
        if (q.outputRowCount() == 0)
            return;
        const State now = stateOf(q.outputByName(QStringLiteral("stare")).toString()).value_or(State::Sending);
        if (p.inJournal && now == State::Recorded) {
            // recorded from its row (another machine's window): nothing of it is pending any more
            p.state = State::Recorded;
            return;
        }
        if (!p.inJournal) {
            p.state = now;
            p.reply = q.outputByName(QStringLiteral("raspuns")).toString();
            p.reference = q.outputByName(QStringLiteral("referinta")).toString();
        }
        if (now != State::Sending)
            return;
        p.answerBy = q.outputByName(QStringLiteral("raspuns_pana")).toDateTime();
        p.sender = !free ? Sender::Live
                   : q.outputByName(QStringLiteral("trecut")).toBool() ? Sender::Gone
                                                                      : Sender::Disconnected;
        // a reply in this user's journal is the work of a sender that is still at it (another
        // instance of the program), or that has ended or can no longer be calling: then it is
        // recorded as any kept reply
        if (p.inJournal)
            p.state = p.senderDone || p.sender == Sender::Gone ? State::Accepted : State::Sending;
    });
}

std::optional<Pending> Ledger::pendingFor(const QString &domain, const QList<DocKey> &documents)
{
    for (Pending j : journal()) {
        if (j.domain != domain || !overlaps(j.documents, documents))
            continue;
        judgeSender(j);
        if (j.state != State::Recorded)
            return j;
        QFile::remove(journalFile(j.token)); // its reply is recorded: the copy has done its work
    }
    return fromDatabase(domain, documents);
}

QString Ledger::referenceText(const Pending &p) { return named(p.domain, p.reference); }

QString Ledger::notice(const Pending &p) { return say::notice(p); }

Ledger::Claim Ledger::claim(const Work &work)
{
    // The claim is made on a session of its own, which keeps the claim's lock until the call
    // ends: while it lives, everybody sees the sender alive. Its deadline covers the first
    // request; the creating one renews it.
    Claim c;
    c.domain = work.domain;
    c.service = work.service;
    c.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    c.requestMs = AppConfig::timeouts(work.domain == kWms ? AppConfig::Service::Warehouse : AppConfig::Service::Couriers)
                      .totalMs;
    c.session = m_con.twin();
    c.session->open();
    data::Connection &con = *c.session;
    c.id = bounded(con, [&] {
        data::Sql ins(&con);
        ins.setSQL(QStringLiteral("insert into lucru_extern (domeniu, serviciu, cerere, context, utilizator, jeton,"
                                  " raspuns_pana)"
                                  " values (:pDomeniu, :pServiciu, :pCerere, :pContext,"
                                  " coalesce(nullif(:pUser, ''), current_user), :pJeton,"
                                  " ") +
                   kDeadlineSql + QStringLiteral(") returning id"));
        ins.setParam(QStringLiteral("pDomeniu"), work.domain);
        ins.setParam(QStringLiteral("pServiciu"), work.service);
        ins.setParam(QStringLiteral("pCerere"), work.request);
        ins.setParam(QStringLiteral("pContext"), compact(work.context));
        ins.setParam(QStringLiteral("pUser"), userName());
        ins.setParam(QStringLiteral("pJeton"), c.token);
        bindDeadline(ins, c.requestMs);
        ins.execute();
        const qint64 id = ins.outputByName(QStringLiteral("id")).toLongLong();
        data::Sql docs(&con);
        docs.setSQL(QStringLiteral(
            "insert into lucru_extern_doc (id_lucru, domeniu, data_doc, tip_doc, nr_doc)"
            " select distinct cast(:pId as bigint), cast(:pDomeniu as text), x.\"dataDoc\", x.\"tipDoc\", x.\"nrDoc\""
            "   from json_to_recordset(cast(:pDocs as json)) as x(\"dataDoc\" date, \"tipDoc\" text, \"nrDoc\" text)"));
        docs.setParam(QStringLiteral("pId"), id);
        docs.setParam(QStringLiteral("pDomeniu"), work.domain);
        docs.setParam(QStringLiteral("pDocs"), compact(keysJson(work.documents)));
        docs.execute();
        // session-level: it outlives the commit, and goes with the session
        data::Sql lock(&con);
        lock.setSQL(QStringLiteral("select pg_advisory_lock(") + lockKeySql() + QStringLiteral(")"));
        lock.setParam(QStringLiteral("pId"), id);
        lock.execute();
        return id;
    });
    return c;
}

void Ledger::refuseClaim(const Work &work, const data::DataError &e)
{
    if (lockTimedOut(e))
        throw ui::UserError(say::locked());
    if (e.sqlState() != QLatin1String("23505"))
        throw e;
    // Another session claimed one of the documents in the meantime, and may have recorded its
    // work already: say what became of them.
    if (const auto p = fromDatabase(work.domain, work.documents)) {
        if (p->state == State::Accepted && sameDocuments(p->documents, work.documents)) {
            try {
                recordReply(*p);
            } catch (const NotOpen &) {
                throw; // settled otherwise meanwhile: says so in words
            } catch (const std::exception &e) {
                if (lockTimedOut(e))
                    throw ui::UserError(say::locked());
                throw say::claimedNotRecorded(*p, e);
            }
            throw ui::UserError(say::claimedMeanwhile(*p));
        }
        throw ui::UserError(notice(*p));
    }
    throw ui::UserError(say::sentMeanwhile(work, fromDatabase(work.domain, work.documents, false)));
}

void Ledger::renew(const Claim &c)
{
    // On the claim's own session, or, when that one is lost, on the module's: a renewal before
    // the deadline keeps the claim the sender's (an abandon needs the deadline passed), and one
    // that finds the claim taken for gone stops the send.
    QString error;
    for (data::Connection *con : {c.session.get(), &m_con}) {
        Moved m;
        try {
            m = bounded(*con, [&] {
                return move(*con, c.id, c.token, Step::Renew, State::Sending, State::Sending,
                            QStringLiteral(", raspuns_pana = ") + kDeadlineSql, {},
                            [&](data::Sql &q) { bindDeadline(q, c.requestMs); });
            });
        } catch (const std::exception &e) {
            error = ui::errorText(e);
            continue;
        }
        if (!m.done)
            throw ui::UserError(say::takenOver(c.domain, c.service));
        return;
    }
    throw ui::UserError(say::cannotRenew(c.domain, c.service, error));
}

void Ledger::end(const Claim &c, State to, const QString &error)
{
    // on the claim's own session, or, when that one is lost, on the module's
    const Step step = to == State::Failed ? Step::Fail : Step::Lose;
    for (data::Connection *con : {c.session.get(), &m_con}) {
        try {
            bounded(*con, [&] {
                move(*con, c.id, c.token, step, State::Sending, to, QStringLiteral(", eroare = :pEroare"), {},
                     [&](data::Sql &q) { q.setParam(QStringLiteral("pEroare"), error); });
            });
            return;
        } catch (const std::exception &) {
            // tried on the next; when neither can, the row stays "being sent" and its lock
            // goes with the session: past its deadline it reads as unknown, which errs on the
            // safe side
        }
    }
}

Moved Ledger::keepReply(const Claim &c, const QString &reply, const QString &reference)
{
    for (data::Connection *con : {c.session.get(), &m_con}) {
        try {
            return bounded(*con, [&] {
                const auto bind = [&](data::Sql &q) {
                    q.setParam(QStringLiteral("pRaspuns"), reply);
                    q.setParam(QStringLiteral("pRef"), reference);
                };
                const QString set = QStringLiteral(", raspuns = :pRaspuns, referinta = :pRef");
                Moved m = move(*con, c.id, c.token, Step::Accept, State::Sending, State::Accepted, set, {}, bind);
                if (!m.done && m.found == State::Unknown) // taken for gone meanwhile: the reply settles it
                    m = move(*con, c.id, c.token, Step::Accept, State::Unknown, State::Accepted, set, {}, bind);
                if (!m.done && m.found) {
                    // settled otherwise meanwhile: the row still keeps what the outside system accepted
                    data::Sql note(con);
                    note.setSQL(QStringLiteral("update lucru_extern set raspuns = coalesce(raspuns, :pRaspuns),"
                                               " referinta = coalesce(referinta, :pRef)"
                                               " where id = :pId and jeton = :pJeton and stare = :pStare"));
                    bind(note);
                    note.setParam(QStringLiteral("pId"), c.id);
                    note.setParam(QStringLiteral("pJeton"), c.token);
                    note.setParam(QStringLiteral("pStare"), name(*m.found)); // as found: never another step's row
                    note.execute();
                }
                return m;
            });
        } catch (const std::exception &) {
            // tried on the next
        }
    }
    return {false, false, std::nullopt, {}};
}

QList<DocKey> Ledger::existing(const QList<DocKey> &documents)
{
    data::Sql q(&m_con);
    q.setSQL(QStringLiteral(
        "select json_agg(json_build_object('dataDoc', x.\"dataDoc\", 'tipDoc', x.\"tipDoc\", 'nrDoc', x.\"nrDoc\"))::text"
        " as documente"
        " from json_to_recordset(cast(:pDocs as json)) as x(\"dataDoc\" date, \"tipDoc\" text, \"nrDoc\" text)"
        " where exists (select 1 from doc d where d.data_doc = x.\"dataDoc\" and d.tip_doc = x.\"tipDoc\""
        "               and d.nr_doc = x.\"nrDoc\")"));
    q.setParam(QStringLiteral("pDocs"), compact(keysJson(documents)));
    q.execute();
    return keysOfJson(q.outputByName(QStringLiteral("documente")).toString());
}

Outcome Ledger::recordReply(const Pending &p, bool bySender)
{
    const auto recorder = recorders().value(p.service);
    if (!recorder)
        throw ui::UserError(QStringLiteral("Nu se stie inregistra raspunsul de la %1.").arg(p.service));
    std::optional<Moved> notOpen;
    bounded(m_con, [&] {
        // The state the user was shown is where the recording starts from. A reply from the
        // journal was shown as kept: it is recorded from whichever open state its row holds,
        // once its sender is done (accepted, lost, or gone: abandoned here first).
        State from = p.state;
        const bool asSender = bySender || p.senderDone;
        if (p.inJournal || bySender) {
            const bool free = asSender || senderLockFree(m_con, p.id);
            data::Sql now(&m_con);
            now.setSQL(QStringLiteral("select stare from lucru_extern where id = :pId and jeton = :pJeton for update"));
            now.setParam(QStringLiteral("pId"), p.id);
            now.setParam(QStringLiteral("pJeton"), p.token);
            now.execute();
            if (now.outputRowCount() == 0) {
                notOpen = Moved{false, true, std::nullopt, {}};
                return;
            }
            from = stateOf(now.outputByName(QStringLiteral("stare")).toString()).value_or(State::Sending);
            if (from == State::Sending && !asSender) {
                const Moved m = free ? move(m_con, p.id, p.token, Step::Abandon, State::Sending, State::Unknown,
                                            QStringLiteral(", eroare = 'expeditor oprit'"), kPastDeadline)
                                     : Moved{false, true, State::Sending, {}};
                if (!m.done) {
                    // its sender may still be calling: it records its own reply
                    Pending shown = p;
                    shown.state = State::Sending;
                    shown.sender = free ? Sender::Disconnected : Sender::Live;
                    throw ui::UserError(say::notice(shown));
                }
                from = State::Unknown;
            }
        }
        const Moved m = !isOpen(from)
                            ? Moved{false, true, from, {}}
                            : move(m_con, p.id, p.token, Step::Record, from, State::Recorded,
                                   QStringLiteral(", eroare = null, raspuns = coalesce(raspuns, :pRaspuns),"
                                                  " referinta = coalesce(referinta, :pRef)"),
                                   {}, [&](data::Sql &q) {
                                       q.setParam(QStringLiteral("pRaspuns"), p.reply);
                                       q.setParam(QStringLiteral("pRef"), p.reference);
                                   });
        if (!m.done) {
            notOpen = m;
            return;
        }
        recorder(p.context, p.reply, p.reference);
    });
    // A kept reply whose claim is not in the database (put back from a copy older than the call)
    // or was given up meanwhile is not recorded: its journal entry stays until it is recorded or
    // discarded knowingly.
    if (notOpen && !notOpen->found)
        throw NotOpen(say::notInDatabase(p), std::nullopt);
    if (notOpen && notOpen->found != State::Recorded)
        throw NotOpen(notOpen->found == State::Discarded || notOpen->found == State::Failed
                          ? say::givenUp(p)
                          : say::foundOtherwise(p, notOpen->found, notOpen->reference),
                      notOpen->found);
    QFile::remove(journalFile(p.token));
    Outcome o;
    o.recordedMeanwhile = bool(notOpen);
    o.reply = p.reply;
    o.reference = p.reference;
    return o;
}

Outcome Ledger::record(const Pending &p)
{
    if (p.state != State::Accepted)
        throw ui::UserError(notice(p));
    return recordReply(p);
}

bool Ledger::discard(const Pending &p)
{
    // A reply kept in this user's journal is the user's own to give up, whatever became of its
    // row; a row is given up only from the state the user was shown.
    const auto discardFrom = [&](State from, const QString &guard = {}) {
        return move(m_con, p.id, p.token, Step::Discard, from, State::Discarded, QStringLiteral(", eroare = :pCine"),
                    guard, [&](data::Sql &q) {
                        q.setParam(QStringLiteral("pCine"), QStringLiteral("renuntat de ") + userName());
                    });
    };
    Moved m;
    if (p.state == State::Accepted || p.state == State::Unknown)
        m = bounded(m_con, [&] { return discardFrom(p.state); });
    if (p.inJournal && !m.done && (m.found == State::Accepted || m.found == State::Unknown))
        // the user was shown the journal's reply: its row is given up from whichever open state it holds
        m = bounded(m_con, [&] { return discardFrom(*m.found); });
    if (p.inJournal && !m.done && m.found == State::Sending)
        // the row never got the reply (its sender ended before it, or could not reach the
        // database): given up once that sender is done, or can no longer be calling
        m = bounded(m_con, [&] {
            if (!senderLockFree(m_con, p.id))
                return Moved{false, true, State::Sending, {}};
            return discardFrom(State::Sending, p.senderDone ? QString() : kPastDeadline);
        });
    if (p.inJournal && (m.done || !m.found || m.found == State::Discarded || m.found == State::Failed))
        return QFile::remove(journalFile(p.token)) || m.done;
    return m.done;
}

std::optional<Outcome> Ledger::settle(const Pending &shown, const std::function<bool(const QString &)> &confirm,
                                      const QList<DocKey> &chosen, const QString &sendsTo)
{
    Pending p = shown;
    const QString service = sendsTo.isEmpty() ? p.service : sendsTo;
    // Pending work is settled for exactly its own documents: a list that only partly covers
    // them would record (or send) for documents the user did not choose. Documents deleted since
    // the work was claimed cannot be chosen any more: it is settled from those that remain.
    QString note;
    if (!chosen.isEmpty() && !sameDocuments(p.documents, chosen)) {
        const QList<DocKey> remaining = existing(p.documents);
        if (remaining.isEmpty() || remaining.size() == p.documents.size() || !sameDocuments(remaining, chosen))
            throw ui::UserError(say::partlyCovered(p, chosen));
        QList<DocKey> gone;
        for (const DocKey &k : p.documents)
            if (!remaining.contains(k))
                gone << k;
        note = say::documentsGone(gone);
    }
    switch (p.state) {
    case State::Accepted:
        try {
            Outcome o = record(p);
            o.note = note;
            return o;
        } catch (const std::exception &e) {
            if (lockTimedOut(e))
                throw ui::UserError(say::locked());
            const auto *gone = dynamic_cast<const NotOpen *>(&e);
            // a row settled by another session, with no copy of this user's to give up
            if (gone && !p.inJournal)
                throw ui::UserError(gone->message());
            if (confirm && confirm(say::discardQuestion(p, ui::errorText(e)))) {
                if (discard(p))
                    throw ui::UserError(say::discarded(p));
                const RowNow now = rowNow(p);
                throw ui::UserError(say::notDiscarded(p, now.state, now.reference));
            }
            if (gone) // pressing again would not record it: only a knowing discard ends it
                throw ui::UserError(gone->message() +
                                    QStringLiteral("\nRaspunsul ramane pastrat pana cand renuntati la el."));
            throw say::notRecorded(p.domain, p.reference, p.service, ui::errorText(e));
        }
    case State::Sending: {
        if (p.sender != Sender::Gone)
            throw ui::UserError(notice(p));
        // taken for gone in one step with what it rests on: the lock free and the deadline past
        const Moved m = bounded(m_con, [&] {
            if (!senderLockFree(m_con, p.id))
                return Moved{false, true, State::Sending, {}};
            return move(m_con, p.id, p.token, Step::Abandon, State::Sending, State::Unknown,
                        QStringLiteral(", eroare = 'expeditor oprit'"), kPastDeadline);
        });
        if (!m.done) {
            if (const auto now = fromDatabase(p.domain, p.documents))
                throw ui::UserError(notice(*now));
            throw ui::UserError(say::foundOtherwise(p, m.found, m.reference));
        }
        p.state = State::Unknown;
        [[fallthrough]];
    }
    case State::Unknown: {
        if (!confirm || !confirm(say::sendAgain(shown, service, note)))
            throw ui::UserError(say::sentNothing(service));
        if (!discard(p)) {
            // Settled by another session while the user checked (accepted, recorded, or given
            // up and sent again by someone else): nothing is sent on an answer to a question no
            // longer true.
            const RowNow now = rowNow(p);
            throw ui::UserError(say::foundOtherwise(p, now.state, now.reference));
        }
        return std::nullopt;
    }
    case State::Recorded:
    case State::Failed:
    case State::Discarded:
        break;
    }
    return std::nullopt;
}

Outcome Ledger::run(const Work &work, const Calls &calls)
{
    if (const auto p = pendingFor(work.domain, work.documents)) {
        if (p->state == State::Sending && p->sender != Sender::Gone)
            throw ui::UserError(notice(*p));
        if (auto done = settle(*p, calls.confirm, work.documents, work.service))
            return *done;
    }

    Claim c;
    try {
        c = claim(work);
    } catch (const data::DataError &e) {
        refuseClaim(work, e);
    }

    // Claimed: what another window recorded before the claim is seen now.
    if (const Check check = checks().value(work.domain)) {
        try {
            check(work);
        } catch (const std::exception &e) {
            end(c, State::Failed, ui::errorText(e));
            if (lockTimedOut(e))
                throw ui::UserError(say::locked());
            throw;
        }
    }

    Call call(*this, c);
    QString reply, reference;
    try {
        reply = calls.send(call);
        reference = calls.referenceOf(reply);
        if (reference.isEmpty())
            reference = QStringLiteral("?");
    } catch (const std::exception &e) {
        if (!call.started()) {
            // nothing that creates the work left: a failure, whatever the reason
            end(c, State::Failed, ui::errorText(e));
            if (endedWithoutReply(e))
                throw ui::UserError(say::notSent(work.service, ui::errorText(e)), ui::errorDetails(e));
            throw;
        }
        if (endedWithoutReply(e)) {
            end(c, State::Unknown, ui::errorText(e));
            throw ui::UserError(say::unknown(work, e), ui::errorDetails(e));
        }
        end(c, State::Failed, ui::errorText(e));
        throw;
    }

    // Kept at once where no lost database connection can take it, and in the row.
    const QString journalError = writeJournal(work, c, reply, reference);
    const Moved kept = keepReply(c, reply, reference);
    if (kept.found == State::Recorded) {
        // recorded from the journal by another instance of the program, once its sender was
        // taken for gone: done, once
        QFile::remove(journalFile(c.token));
        Outcome o;
        o.sent = true;
        o.recordedMeanwhile = true;
        o.note = say::lateReply(work, reference, State::Recorded);
        o.reply = reply;
        o.reference = reference;
        return o;
    }
    // From here on this sender is done whatever happens: its journal entry says so, for the
    // next press or start that records it.
    const auto done = [&] {
        if (journalError.isEmpty())
            writeJournal(work, c, reply, reference, true);
    };
    if (!kept.done && kept.found) {
        // given up meanwhile by another session that judged this one gone: kept, not recorded
        done();
        throw ui::UserError(say::lateReply(work, reference, *kept.found));
    }

    Pending p;
    p.id = c.id;
    p.token = c.token;
    p.domain = work.domain;
    p.service = work.service;
    p.state = kept.done ? State::Accepted : State::Sending;
    p.reply = reply;
    p.reference = reference;
    p.context = work.context;
    p.documents = work.documents;
    p.inJournal = journalError.isEmpty();
    try {
        Outcome o = recordReply(p, true);
        o.sent = true;
        if (o.recordedMeanwhile)
            o.note = say::lateReply(work, reference, State::Recorded);
        return o;
    } catch (const std::exception &e) {
        done();
        // given up meanwhile, and the row was not reached when the reply came (a computer put to
        // sleep during the call): told as a late reply, as when the row got it; the journal keeps it
        if (const auto *n = dynamic_cast<const NotOpen *>(&e); n && n->state == State::Discarded && journalError.isEmpty())
            throw ui::UserError(say::lateReply(work, reference, State::Discarded));
        const QString error = lockTimedOut(e) ? say::locked() : ui::errorText(e);
        if (journalError.isEmpty() || kept.done)
            throw say::notRecorded(work.domain, reference, work.service, error);
        // Kept nowhere a next press would find it: the user must note it.
        throw ui::UserError(say::keptNowhere(work, reference, error, journalError));
    }
}

QString Ledger::giveUpIfDocumentsGone(const Pending &p, const QString &error,
                                      const std::function<bool(const QString &)> &confirm)
{
    try {
        if (!confirm || p.documents.isEmpty() || !existing(p.documents).isEmpty() ||
            !confirm(say::discardOrphanQuestion(p)))
            return say::journalNotRecorded(p, error);
        if (discard(p))
            return say::discarded(p);
        const RowNow now = rowNow(p);
        if (now.state == State::Recorded)
            QFile::remove(journalFile(p.token)); // recorded by another window: the copy has done its work
        return say::notDiscarded(p, now.state, now.reference);
    } catch (const std::exception &e) {
        // it stays for the next start
        return say::journalNotRecorded(p, lockTimedOut(e) ? say::locked() : ui::errorText(e));
    }
}

QStringList Ledger::recordJournal(const std::function<bool(const QString &)> &confirm)
{
    QStringList said;
    for (Pending p : journal()) {
        try {
            judgeSender(p);
            if (p.state == State::Sending)
                continue; // its sender may still be at it (another instance): it records its own reply
            if (p.state == State::Recorded) { // from its row, by another machine's window
                QFile::remove(journalFile(p.token));
                said << say::journalRecorded(p);
                continue;
            }
            record(p);
            said << say::journalRecorded(p);
        } catch (const std::exception &e) {
            // it stays for the next start or press, unless nothing is left to press on
            said << giveUpIfDocumentsGone(p, ui::errorText(e), confirm);
        }
    }
    return said;
}

void Call::creating()
{
    m_ledger.renew(m_claim);
    m_started = true;
}

void Call::renew() { m_ledger.renew(m_claim); }

} // namespace outside
