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
};

Words wordsOf(const QString &domain)
{
    if (domain == kWms)
        return {QStringLiteral("comanda"), QStringLiteral("comenzii"), QStringLiteral("o comanda"),
                QStringLiteral("creat"), QStringLiteral("trimisa"), QStringLiteral("inregistrata"),
                QStringLiteral("anulata"), QStringLiteral("a o inregistra"), QStringLiteral("alta comanda")};
    return {QStringLiteral("AWB-ul"), QStringLiteral("AWB-ului"), QStringLiteral("un AWB"), QStringLiteral("creat"),
            QStringLiteral("trimis"), QStringLiteral("inregistrat"), QStringLiteral("anulat"),
            QStringLiteral("a-l inregistra"), QStringLiteral("alt AWB")};
}

// "AWB-ul 123" / "comanda X", or "AWB-ului 123" with ofThe.
QString named(const QString &domain, const QString &reference, bool ofThe = false)
{
    const Words w = wordsOf(domain);
    const QString word = ofThe ? w.ofThe : w.the;
    return reference.isEmpty() ? word : word + u' ' + reference;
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
// froze inside a transaction on the same documents makes them fail with lockedText(), not hang.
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

QString lockedText()
{
    return QStringLiteral("Documentele sunt blocate de alta sesiune de lucru (asteptare de peste %1 s); "
                          "nu s-a trimis nimic. Incercati din nou peste cateva minute.")
        .arg(AppConfig::databaseLockTimeoutMs() / 1000.0);
}

// Runs fn in one transaction whose lock waits are bounded.
template<typename Fn> auto bounded(data::Connection &con, Fn &&fn)
{
    return data::inTransaction(con, [&] {
        boundLockWaits(con);
        return fn();
    });
}

// A recording that found its row no longer open: recorded (by another window), discarded or
// failed meanwhile, or gone (a database put back from an older copy).
class NotOpen : public ui::UserError
{
public:
    NotOpen(const QString &message, const QString &state) : ui::UserError(message), state(state) {}
    QString state; // empty: no row of this claim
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
    // A gateway's failure (500, 502, 504) may come after the service took the request; a 4xx or
    // a 503 (not taken in) is a refusal.
    if (const auto *h = dynamic_cast<const net::HttpStatusError *>(&e))
        return h->status() == 500 || h->status() == 502 || h->status() == 504;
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

QString Ledger::writeJournal(const Work &work, const Claim &c, const QString &reply, const QString &reference)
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
        if (p.id > 0 && !p.token.isEmpty())
            out.append(p);
    }
    return out;
}

std::optional<Pending> Ledger::fromJournal(const QString &domain, const QList<DocKey> &documents)
{
    for (const Pending &p : journal())
        if (p.domain == domain && overlaps(p.documents, documents))
            return p;
    return std::nullopt;
}

std::optional<Pending> Ledger::fromDatabase(const QString &domain, const QList<DocKey> &documents, bool openOnly)
{
    // The sender of a claim still being sent is alive exactly while its session holds the
    // claim's advisory lock (pg_locks shows it to every session).
    data::Sql q(&m_con);
    q.setSQL(QStringLiteral(
                 "select l.id, l.jeton, l.domeniu, l.serviciu, l.stare, l.raspuns, l.referinta, l.context, l.utilizator,"
                 " l.creat, l.stare = 'trimis' and not exists (select 1 from pg_locks k where k.locktype = 'advisory'"
                 "   and k.database = (select oid from pg_database where datname = current_database())"
                 "   and k.classid = %2 and cast(k.objid as bigint) = l.id % 2147483647 and k.objsubid = 2 and k.granted)"
                 "   as plecat,"
                 " (select json_agg(json_build_object('dataDoc', d.data_doc, 'tipDoc', d.tip_doc, 'nrDoc', d.nr_doc))"
                 "    from lucru_extern_doc d where d.id_lucru = l.id)::text as documente"
                 " from lucru_extern l"
                 " where l.domeniu = :pDomeniu %1"
                 "   and exists (select 1 from lucru_extern_doc d"
                 "                 join json_to_recordset(cast(:pDocs as json)) as x(\"dataDoc\" date, \"tipDoc\" text, \"nrDoc\" text)"
                 "                   on x.\"dataDoc\" = d.data_doc and x.\"tipDoc\" = d.tip_doc and x.\"nrDoc\" = d.nr_doc"
                 "                where d.id_lucru = l.id and (d.deschis or not :pDeschis))"
                 " order by %3 limit 1")
                 .arg(openOnly ? QStringLiteral("and l.stare in ('trimis', 'acceptat', 'necunoscut')") : QString())
                 .arg(kLockClass)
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
    const QString state = q.outputByName(QStringLiteral("stare")).toString();
    p.state = state == QLatin1String("acceptat")     ? Pending::State::Accepted
              : state == QLatin1String("necunoscut") ? Pending::State::Unknown
                                                     : Pending::State::Sending;
    p.reply = q.outputByName(QStringLiteral("raspuns")).toString();
    p.reference = q.outputByName(QStringLiteral("referinta")).toString();
    p.context = QJsonDocument::fromJson(q.outputByName(QStringLiteral("context")).toString().toUtf8()).object();
    p.user = q.outputByName(QStringLiteral("utilizator")).toString();
    p.created = q.outputByName(QStringLiteral("creat")).toDateTime();
    p.senderGone = q.outputByName(QStringLiteral("plecat")).toBool();
    p.documents = keysOfJson(q.outputByName(QStringLiteral("documente")).toString());
    return p;
}

std::optional<Pending> Ledger::pendingFor(const QString &domain, const QList<DocKey> &documents)
{
    if (auto j = fromJournal(domain, documents))
        return j;
    return fromDatabase(domain, documents);
}

QString Ledger::referenceText(const Pending &p) { return named(p.domain, p.reference); }

QString Ledger::notice(const Pending &p)
{
    const Words w = wordsOf(p.domain);
    const QString by = QStringLiteral("%1 de %2 la %3").arg(w.sent, p.user, when(p.created));
    switch (p.state) {
    case Pending::State::Accepted:
        return QStringLiteral("%1 a acceptat deja %2 pentru aceste documente (%3), dar nu este %4.\n"
                              "Apasati butonul de trimitere pentru %5; nu se trimite nimic la %1.")
            .arg(p.service, referenceText(p), by, w.recorded, w.toRecord);
    case Pending::State::Unknown:
        return QStringLiteral("Trimiterea catre %1 (%2) s-a incheiat fara raspuns: nu se stie daca %1 a %3 %4.\n"
                              "Verificati la %1 inainte de a trimite din nou.")
            .arg(p.service, by, w.created, w.the);
    case Pending::State::Sending:
        if (p.senderGone)
            return QStringLiteral("Trimiterea catre %1 (%2) nu s-a incheiat: programul care o trimitea s-a oprit "
                                  "inainte de raspuns, deci nu se stie daca %1 a %3 %4.\n"
                                  "Verificati la %1 inainte de a trimite din nou.")
                .arg(p.service, by, w.created, w.the);
        return QStringLiteral("Documentele sunt trimise acum catre %1 (%2). Asteptati sa se termine trimiterea.")
            .arg(p.service, by);
    }
    return {};
}

Ledger::Claim Ledger::claim(const Work &work)
{
    // The claim is made on a session of its own, which keeps the claim's lock until the call
    // ends: while it lives, everybody sees the sender alive.
    Claim c;
    c.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    c.session = m_con.twin();
    c.session->open();
    data::Connection &con = *c.session;
    c.id = bounded(con, [&] {
        data::Sql ins(&con);
        ins.setSQL(QStringLiteral("insert into lucru_extern (domeniu, serviciu, cerere, context, utilizator, jeton)"
                                  " values (:pDomeniu, :pServiciu, :pCerere, :pContext,"
                                  " coalesce(nullif(:pUser, ''), current_user), :pJeton) returning id"));
        ins.setParam(QStringLiteral("pDomeniu"), work.domain);
        ins.setParam(QStringLiteral("pServiciu"), work.service);
        ins.setParam(QStringLiteral("pCerere"), work.request);
        ins.setParam(QStringLiteral("pContext"), compact(work.context));
        ins.setParam(QStringLiteral("pUser"), userName());
        ins.setParam(QStringLiteral("pJeton"), c.token);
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
        lock.setSQL(QStringLiteral("select pg_advisory_lock(%1, cast(cast(:pId as bigint) % 2147483647 as integer))")
                        .arg(kLockClass));
        lock.setParam(QStringLiteral("pId"), id);
        lock.execute();
        return id;
    });
    return c;
}

void Ledger::refuseClaim(const Work &work, const data::DataError &e)
{
    if (lockTimedOut(e))
        throw ui::UserError(lockedText());
    if (e.sqlState() != QLatin1String("23505"))
        throw e;
    // Another session claimed one of the documents in the meantime, and may have recorded its
    // work already: say what became of them.
    if (const auto p = fromDatabase(work.domain, work.documents)) {
        if (p->state == Pending::State::Accepted && sameDocuments(p->documents, work.documents)) {
            recordReply(*p);
            throw ui::UserError(QStringLiteral("%1 de la %2 fusese acceptat chiar acum pentru aceste documente, "
                                               "de alta sesiune; a fost %3. Nu s-a trimis nimic.")
                                    .arg(capitalized(referenceText(*p)), p->service, wordsOf(p->domain).recorded));
        }
        throw ui::UserError(notice(*p));
    }
    const auto last = fromDatabase(work.domain, work.documents, false);
    const Words w = wordsOf(work.domain);
    throw ui::UserError(
        QStringLiteral("Documentele tocmai au fost trimise catre %1 de alta sesiune (%2, %3); nu s-a trimis nimic.")
            .arg(last ? last->service : work.service,
                 last ? referenceText(*last) : w.the,
                 last && !last->user.isEmpty() ? QStringLiteral("de %1").arg(last->user) : w.sent));
}

void Ledger::setState(const Claim &c, const char *state, const QString &error)
{
    // on the claim's own session, or, when that one is lost, on the module's
    for (data::Connection *con : {c.session.get(), &m_con}) {
        try {
            bounded(*con, [&] {
                data::Sql q(con);
                q.setSQL(QStringLiteral("update lucru_extern set stare = :pStare, eroare = :pEroare"
                                        " where id = :pId and jeton = :pJeton and stare = 'trimis'"));
                q.setParam(QStringLiteral("pStare"), QString::fromLatin1(state));
                q.setParam(QStringLiteral("pEroare"), error);
                q.setParam(QStringLiteral("pId"), c.id);
                q.setParam(QStringLiteral("pJeton"), c.token);
                q.execute();
            });
            return;
        } catch (const std::exception &) {
            // tried on the next; when neither can, the row stays "being sent" and its lock
            // goes with the session: it reads as unknown, which errs on the safe side
        }
    }
}

QString Ledger::keepReply(const Claim &c, const QString &reply, const QString &reference)
{
    // The reply goes into the row whatever its state: a row discarded meanwhile (its sender
    // was judged gone) still keeps what the outside system accepted. Empty when the row is
    // now 'acceptat' (as it should), else the state found ("renuntat"), or "?" when the row
    // could not be written.
    for (data::Connection *con : {c.session.get(), &m_con}) {
        try {
            return bounded(*con, [&] {
                data::Sql q(con);
                q.setSQL(QStringLiteral("update lucru_extern set raspuns = :pRaspuns, referinta = :pRef,"
                                        " stare = case when stare = 'trimis' then 'acceptat' else stare end"
                                        " where id = :pId and jeton = :pJeton returning stare"));
                q.setParam(QStringLiteral("pRaspuns"), reply);
                q.setParam(QStringLiteral("pRef"), reference);
                q.setParam(QStringLiteral("pId"), c.id);
                q.setParam(QStringLiteral("pJeton"), c.token);
                q.execute();
                if (q.outputRowCount() == 0)
                    return QStringLiteral("?");
                const QString state = q.outputByName(QStringLiteral("stare")).toString();
                return state == QLatin1String("acceptat") ? QString() : state;
            });
        } catch (const std::exception &) {
            // tried on the next
        }
    }
    return QStringLiteral("?");
}

Outcome Ledger::recordReply(const Pending &p)
{
    const auto recorder = recorders().value(p.service);
    if (!recorder)
        throw ui::UserError(QStringLiteral("Nu se stie inregistra raspunsul de la %1.").arg(p.service));
    std::optional<QString> notOpen; // the row's state when it was no longer open; empty when it is gone
    bounded(m_con, [&] {
        // Marking it first locks the row: a second session recording the same reply waits here,
        // then finds it recorded.
        data::Sql mark(&m_con);
        mark.setSQL(QStringLiteral("update lucru_extern set stare = 'inregistrat', eroare = null,"
                                   " raspuns = coalesce(raspuns, :pRaspuns), referinta = coalesce(referinta, :pRef)"
                                   " where id = :pId and jeton = :pJeton"
                                   " and stare in ('trimis', 'acceptat', 'necunoscut') returning id"));
        mark.setParam(QStringLiteral("pRaspuns"), p.reply);
        mark.setParam(QStringLiteral("pRef"), p.reference);
        mark.setParam(QStringLiteral("pId"), p.id);
        mark.setParam(QStringLiteral("pJeton"), p.token);
        mark.execute();
        if (mark.outputRowCount() == 0) {
            data::Sql now(&m_con);
            now.setSQL(QStringLiteral("select coalesce((select stare from lucru_extern"
                                      " where id = :pId and jeton = :pJeton), '') as stare"));
            now.setParam(QStringLiteral("pId"), p.id);
            now.setParam(QStringLiteral("pJeton"), p.token);
            now.execute();
            notOpen = now.outputByName(QStringLiteral("stare")).toString();
            return;
        }
        recorder(p.context, p.reply, p.reference);
    });
    const Words w = wordsOf(p.domain);
    // A kept reply whose claim is not in the database (put back from a copy older than the call)
    // or was given up meanwhile is not recorded: its journal entry stays until it is recorded or
    // discarded knowingly.
    if (notOpen && notOpen->isEmpty())
        throw NotOpen(QStringLiteral("Trimiterea %1 catre %2 nu mai apare in baza de date; nu a fost %3.")
                          .arg(named(p.domain, p.reference, true), p.service, w.recorded),
                      {});
    if (notOpen && *notOpen != QLatin1String("inregistrat"))
        throw NotOpen(QStringLiteral("S-a renuntat intre timp la %1 de la %2; nu a fost %3.")
                          .arg(referenceText(p), p.service, w.recorded),
                      *notOpen);
    QFile::remove(journalFile(p.token));
    return {false, bool(notOpen), p.reply, p.reference};
}

Outcome Ledger::record(const Pending &p)
{
    if (p.state != Pending::State::Accepted)
        throw ui::UserError(notice(p));
    return recordReply(p);
}

bool Ledger::discard(const Pending &p)
{
    const bool changed = bounded(m_con, [&] {
        data::Sql q(&m_con);
        q.setSQL(QStringLiteral("update lucru_extern set stare = 'renuntat', eroare = :pCine"
                                " where id = :pId and jeton = :pJeton and stare in ('trimis', 'acceptat', 'necunoscut')"
                                " returning id"));
        q.setParam(QStringLiteral("pCine"), QStringLiteral("renuntat de ") + userName());
        q.setParam(QStringLiteral("pId"), p.id);
        q.setParam(QStringLiteral("pJeton"), p.token);
        q.execute();
        return q.outputRowCount() > 0;
    });
    // a kept copy of a reply is the user's own to give up, whatever became of its row
    if (p.inJournal)
        return QFile::remove(journalFile(p.token)) || changed;
    return changed;
}

std::optional<Outcome> Ledger::settle(const Pending &p, const std::function<bool(const QString &)> &confirm,
                                      const QList<DocKey> &chosen)
{
    const Words w = wordsOf(p.domain);
    // Pending work is settled for exactly its own documents: a list that only partly covers
    // them would record (or send) for documents the user did not choose.
    if (!chosen.isEmpty() && !sameDocuments(p.documents, chosen))
        throw ui::UserError(
            QStringLiteral("Documentele %1 au o trimitere catre %2 neterminata (%3), iar cele alese sunt %4.\n"
                           "Deschideti fereastra pentru documentele %1 ca sa o incheiati; nu s-a trimis nimic.")
                .arg(documentList(p.documents), p.service, referenceText(p), documentList(chosen)));
    switch (p.state) {
    case Pending::State::Accepted:
        try {
            return record(p);
        } catch (const std::exception &e) {
            if (lockTimedOut(e))
                throw ui::UserError(lockedText());
            const auto *gone = dynamic_cast<const NotOpen *>(&e);
            // a row settled by another session, with no copy of this user's to give up
            if (gone && !p.inJournal)
                throw ui::UserError(gone->message());
            const QString ref = referenceText(p);
            const QString q = QStringLiteral("%1 de la %2 nu a putut fi %3: %4\n\n"
                                             "Renuntati la %5? Renuntati doar daca %5 a fost %6 la %2 sau "
                                             "%3 altfel: documentele vor putea fi trimise din nou.")
                                  .arg(capitalized(ref), p.service, w.recorded, ui::errorText(e), ref, w.cancelled);
            if (confirm && confirm(q)) {
                discard(p);
                throw ui::UserError(QStringLiteral("Ati renuntat la %1 de la %2. Nu s-a trimis nimic.")
                                        .arg(ref, p.service));
            }
            if (gone) // pressing again would not record it: only a knowing discard ends it
                throw ui::UserError(gone->message() +
                                    QStringLiteral("\nRaspunsul ramane pastrat pana cand renuntati la el."));
            throw notRecorded(p.domain, p.reference, p.service, ui::errorText(e));
        }
    case Pending::State::Sending:
        if (!p.senderGone)
            throw ui::UserError(notice(p));
        [[fallthrough]];
    case Pending::State::Unknown: {
        const QString q = notice(p) +
                          QStringLiteral("\n\nTrimiteti din nou? Raspundeti Da doar daca ati verificat ca %1 "
                                         "nu are %2 pentru aceste documente (altfel se creeaza inca unul).")
                              .arg(p.service, w.a);
        if (!confirm || !confirm(q))
            throw ui::UserError(QStringLiteral("Nu s-a trimis nimic catre %1.").arg(p.service));
        if (!discard(p)) {
            // Settled by another session while the user checked (recorded, or given up and sent
            // again by someone else): nothing is sent on an answer to a question no longer true.
            if (const auto now = fromDatabase(p.domain, p.documents))
                throw ui::UserError(notice(*now));
            throw ui::UserError(QStringLiteral("Intre timp trimiterea catre %1 a fost rezolvata de alta sesiune; "
                                               "nu s-a trimis nimic. Verificati documentele inainte de a apasa "
                                               "din nou.")
                                    .arg(p.service));
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

Outcome Ledger::run(const Work &work, const Calls &calls)
{
    const Words w = wordsOf(work.domain);
    if (const auto p = pendingFor(work.domain, work.documents)) {
        if (p->state == Pending::State::Sending && !p->senderGone)
            throw ui::UserError(notice(*p));
        if (auto done = settle(*p, calls.confirm, work.documents))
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
            setState(c, "esuat", ui::errorText(e));
            if (lockTimedOut(e))
                throw ui::UserError(lockedText());
            throw;
        }
    }

    QString reply, reference;
    try {
        reply = calls.send();
        reference = calls.referenceOf(reply);
        if (reference.isEmpty())
            reference = QStringLiteral("?");
    } catch (const std::exception &e) {
        const QString text = ui::errorText(e);
        if (endedWithoutReply(e)) {
            setState(c, "necunoscut", text);
            // A network failure's or a reply's text names the service already; the technical
            // words stay behind "Detalii".
            QString what = text;
            if (const auto *h = dynamic_cast<const net::HttpStatusError *>(&e))
                what = QStringLiteral("%1 a raspuns cu o eroare a serverului (HTTP %2 %3), care poate veni dupa ce "
                                      "cererea a fost primita.")
                           .arg(work.service)
                           .arg(h->status())
                           .arg(QString::fromUtf8(h->statusText()))
                           .replace(QStringLiteral(" )"), QStringLiteral(")"));
            const QString after =
                QStringLiteral("Nu se stie daca %1 a %2 %3. Verificati la %1 inainte de a trimite din nou.")
                    .arg(work.service, w.created, w.the);
            throw ui::UserError(what + u'\n' + after, ui::errorDetails(e));
        }
        setState(c, "esuat", text);
        throw;
    }

    // Kept at once where no lost database connection can take it, and in the row.
    const QString journalError = writeJournal(work, c, reply, reference);
    const QString rowState = keepReply(c, reply, reference);
    if (!rowState.isEmpty() && rowState != QLatin1String("?"))
        // given up meanwhile by another session that judged this one gone: kept, not recorded
        throw ui::UserError(
            QStringLiteral("%1 a acceptat %2, dar intre timp s-a renuntat la aceasta trimitere din alta sesiune; "
                           "nu a fost %3. Raspunsul este pastrat. Verificati la %1 daca documentele au acum %4 "
                           "si anulati ce este de prisos.")
                .arg(work.service, named(work.domain, reference), w.recorded, w.another));

    Pending p;
    p.id = c.id;
    p.token = c.token;
    p.domain = work.domain;
    p.service = work.service;
    p.state = Pending::State::Accepted;
    p.reply = reply;
    p.reference = reference;
    p.context = work.context;
    p.documents = work.documents;
    p.inJournal = journalError.isEmpty();
    try {
        Outcome o = recordReply(p);
        o.sent = true;
        return o;
    } catch (const std::exception &e) {
        const QString error = lockTimedOut(e) ? lockedText() : ui::errorText(e);
        if (journalError.isEmpty() || rowState.isEmpty())
            throw notRecorded(work.domain, reference, work.service, error);
        // Kept nowhere a next press would find it: the user must note it.
        throw ui::UserError(
            notRecorded(work.domain, reference, work.service, error, false).message() +
            QStringLiteral("\nRaspunsul nu a putut fi pastrat nici in baza de date, nici in jurnal (%1). "
                           "Notati %2 si verificati la %3 inainte de orice alta trimitere: o noua apasare ar "
                           "trimite din nou.")
                .arg(journalError, named(work.domain, reference), work.service));
    }
}

QStringList Ledger::recordJournal()
{
    QStringList said;
    for (const Pending &p : journal()) {
        try {
            record(p);
            said << QStringLiteral("%1 de la %2 a fost %3 (raspuns pastrat de la o trimitere anterioara).")
                        .arg(capitalized(referenceText(p)), p.service, wordsOf(p.domain).recorded);
        } catch (const std::exception &e) {
            // it stays for the next start or press
            said << QStringLiteral("%1 de la %2 nu a putut fi %3: %4")
                        .arg(capitalized(referenceText(p)), p.service, wordsOf(p.domain).recorded, ui::errorText(e));
        }
    }
    return said;
}

} // namespace outside
