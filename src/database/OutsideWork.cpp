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

constexpr const char *kOpen = "('trimis', 'acceptat', 'necunoscut')";

// The words of a domain's messages.
struct Words
{
    QString the;      // "AWB-ul" / "comanda"
    QString a;        // "un AWB" / "o comanda"
    QString created;  // "creat" ("a creat", whatever is created)
    QString recorded; // "inregistrat" / "inregistrata"
    QString cancelled; // "anulat" / "anulata"
    QString toRecord;  // "a-l inregistra" / "a o inregistra"
};

Words wordsOf(const QString &domain)
{
    if (domain == kWms)
        return {QStringLiteral("comanda"), QStringLiteral("o comanda"), QStringLiteral("creat"),
                QStringLiteral("inregistrata"), QStringLiteral("anulata"), QStringLiteral("a o inregistra")};
    return {QStringLiteral("AWB-ul"), QStringLiteral("un AWB"), QStringLiteral("creat"), QStringLiteral("inregistrat"),
            QStringLiteral("anulat"), QStringLiteral("a-l inregistra")};
}

// The failure of a recording after the outside system accepted the work.
ui::UserError notRecorded(const QString &domain, const QString &reference, const QString &service,
                          const QString &error)
{
    if (domain == kWms)
        return ui::UserError(QStringLiteral("Comanda %1 a fost acceptata de %2, dar nu a fost inregistrata: %3\n"
                                            "Apasati din nou butonul pentru a reincerca doar inregistrarea "
                                            "(fara o comanda noua).")
                                 .arg(reference, service, error));
    return ui::UserError(QStringLiteral("AWB-ul %1 a fost creat la %2, dar nu a fost inregistrat: %3\n"
                                        "Apasati din nou butonul pentru a reincerca doar inregistrarea "
                                        "(fara un AWB nou).")
                             .arg(reference, service, error));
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

// Longer than any call to an outside system lasts: a row still being sent is left by a sender
// that is gone (the program ended during the call).
int staleSeconds()
{
    const int ms = std::max(AppConfig::timeouts(AppConfig::Service::Couriers).totalMs,
                            AppConfig::timeouts(AppConfig::Service::Warehouse).totalMs);
    return 2 * ms / 1000 + 60;
}

QString when(const QDateTime &t) { return t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

QString userName()
{
    return dmCon && !dmCon->glUser.isEmpty() ? dmCon->glUser : QString();
}

} // namespace

QList<DocKey> keysOfJson(const QString &json)
{
    return keysOf(QJsonDocument::fromJson(json.toUtf8()).array());
}

void setRecorder(const QString &service, Recorder recorder) { recorders().insert(service, std::move(recorder)); }

void setCheck(const QString &domain, Check check) { checks().insert(domain, std::move(check)); }

bool endedWithoutReply(const std::exception &e)
{
    if (dynamic_cast<const PartlyAccepted *>(&e) || dynamic_cast<const OutcomeUnknown *>(&e))
        return true;
    const auto *n = dynamic_cast<const net::NetError *>(&e);
    return n && !n->nothingSent() && !dynamic_cast<const net::HttpStatusError *>(&e);
}

Ledger::Ledger(data::Connection &con) : m_con(con) {}

QString Ledger::journalDir() { return QDir(AppConfig::dataDir()).filePath(QStringLiteral("raspunsuri-neinregistrate")); }

QString Ledger::databaseTag() const
{
    return QStringLiteral("%1:%2/%3").arg(m_con.server()).arg(m_con.port()).arg(m_con.database());
}

QString Ledger::journalFile(qint64 id) const
{
    // one file per piece of work of one database
    QString tag = databaseTag();
    for (QChar &c : tag)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u'_';
    return QDir(journalDir()).filePath(QStringLiteral("%1-%2.json").arg(tag).arg(id));
}

void Ledger::writeJournal(const Work &work, qint64 id, const QString &reply, const QString &reference)
{
    const QString dir = journalDir();
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QJsonObject entry{{QStringLiteral("database"), databaseTag()},
                            {QStringLiteral("id"), QString::number(id)},
                            {QStringLiteral("domain"), work.domain},
                            {QStringLiteral("service"), work.service},
                            {QStringLiteral("documents"), keysJson(work.documents)},
                            {QStringLiteral("context"), work.context},
                            {QStringLiteral("reply"), reply},
                            {QStringLiteral("reference"), reference},
                            {QStringLiteral("user"), userName()},
                            {QStringLiteral("created"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    QSaveFile f(journalFile(id));
    if (!f.open(QIODevice::WriteOnly))
        return; // the database row still holds the reply
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(QJsonDocument(entry).toJson());
    f.commit();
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
        if (p.id > 0)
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

std::optional<Pending> Ledger::fromDatabase(const QString &domain, const QList<DocKey> &documents)
{
    data::Sql q(&m_con);
    q.setSQL(QStringLiteral(
                 "select l.id, l.domeniu, l.serviciu, l.stare, l.raspuns, l.referinta, l.context, l.utilizator,"
                 " l.creat, now() - l.creat > make_interval(secs => :pStale) as vechi,"
                 " (select json_agg(json_build_object('dataDoc', d.data_doc, 'tipDoc', d.tip_doc, 'nrDoc', d.nr_doc))"
                 "    from lucru_extern_doc d where d.id_lucru = l.id)::text as documente"
                 " from lucru_extern l"
                 " where l.stare in %1 and l.domeniu = :pDomeniu"
                 "   and exists (select 1 from lucru_extern_doc d"
                 "                 join json_to_recordset(cast(:pDocs as json)) as x(\"dataDoc\" date, \"tipDoc\" text, \"nrDoc\" text)"
                 "                   on x.\"dataDoc\" = d.data_doc and x.\"tipDoc\" = d.tip_doc and x.\"nrDoc\" = d.nr_doc"
                 "                where d.id_lucru = l.id and d.deschis)"
                 " order by l.id limit 1")
                 .arg(QLatin1String(kOpen)));
    q.setParam(QStringLiteral("pStale"), staleSeconds());
    q.setParam(QStringLiteral("pDomeniu"), domain);
    q.setParam(QStringLiteral("pDocs"), compact(keysJson(documents)));
    q.execute();
    if (q.outputRowCount() == 0)
        return std::nullopt;
    Pending p;
    p.id = q.outputByName(QStringLiteral("id")).toLongLong();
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
    p.stale = q.outputByName(QStringLiteral("vechi")).toBool();
    p.documents = keysOfJson(q.outputByName(QStringLiteral("documente")).toString());
    return p;
}

std::optional<Pending> Ledger::pendingFor(const QString &domain, const QList<DocKey> &documents)
{
    if (auto j = fromJournal(domain, documents))
        return j;
    return fromDatabase(domain, documents);
}

QString Ledger::referenceText(const Pending &p)
{
    const Words w = wordsOf(p.domain);
    return p.reference.isEmpty() ? w.the : w.the + u' ' + p.reference;
}

QString Ledger::notice(const Pending &p)
{
    const Words w = wordsOf(p.domain);
    const QString by = QStringLiteral("trimis de %1 la %2").arg(p.user, when(p.created));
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
        if (p.stale)
            return QStringLiteral("Trimiterea catre %1 (%2) nu s-a incheiat: nu se stie daca %1 a %3 %4.\n"
                                  "Verificati la %1 inainte de a trimite din nou.")
                .arg(p.service, by, w.created, w.the);
        return QStringLiteral("Documentele sunt trimise acum catre %1 (%2). Asteptati sa se termine trimiterea.")
            .arg(p.service, by);
    }
    return {};
}

qint64 Ledger::claim(const Work &work)
{
    return data::inTransaction(m_con, [&] {
        data::Sql ins(&m_con);
        ins.setSQL(QStringLiteral("insert into lucru_extern (domeniu, serviciu, cerere, context, utilizator)"
                                  " values (:pDomeniu, :pServiciu, :pCerere, :pContext,"
                                  " coalesce(nullif(:pUser, ''), current_user)) returning id"));
        ins.setParam(QStringLiteral("pDomeniu"), work.domain);
        ins.setParam(QStringLiteral("pServiciu"), work.service);
        ins.setParam(QStringLiteral("pCerere"), work.request);
        ins.setParam(QStringLiteral("pContext"), compact(work.context));
        ins.setParam(QStringLiteral("pUser"), userName());
        ins.execute();
        const qint64 id = ins.outputByName(QStringLiteral("id")).toLongLong();
        data::Sql docs(&m_con);
        docs.setSQL(QStringLiteral(
            "insert into lucru_extern_doc (id_lucru, domeniu, data_doc, tip_doc, nr_doc)"
            " select distinct cast(:pId as bigint), cast(:pDomeniu as text), x.\"dataDoc\", x.\"tipDoc\", x.\"nrDoc\""
            "   from json_to_recordset(cast(:pDocs as json)) as x(\"dataDoc\" date, \"tipDoc\" text, \"nrDoc\" text)"));
        docs.setParam(QStringLiteral("pId"), id);
        docs.setParam(QStringLiteral("pDomeniu"), work.domain);
        docs.setParam(QStringLiteral("pDocs"), compact(keysJson(work.documents)));
        docs.execute();
        return id;
    });
}

void Ledger::setState(qint64 id, const char *state, const QString &error)
{
    try {
        data::Sql q(&m_con);
        q.setSQL(QStringLiteral("update lucru_extern set stare = :pStare, eroare = :pEroare where id = :pId"
                                " and stare in %1")
                     .arg(QLatin1String(kOpen)));
        q.setParam(QStringLiteral("pStare"), QString::fromLatin1(state));
        q.setParam(QStringLiteral("pEroare"), error);
        q.setParam(QStringLiteral("pId"), id);
        q.execute();
    } catch (const std::exception &) {
        // the row stays "being sent"; once stale it reads as unknown, which errs on the safe side
    }
}

Outcome Ledger::recordReply(qint64 id, const QString &service, const QString &domain, const QJsonObject &context,
                            const QString &reply, const QString &reference)
{
    const auto recorder = recorders().value(service);
    if (!recorder)
        throw ui::UserError(QStringLiteral("Nu se stie inregistra raspunsul de la %1.").arg(service));
    std::optional<QString> notOpen; // the row's state when it was no longer open; empty when it is gone
    data::inTransaction(m_con, [&] {
        // Marking it first locks the row: a second session recording the same reply waits here,
        // then finds it recorded.
        data::Sql mark(&m_con);
        mark.setSQL(QStringLiteral("update lucru_extern set stare = 'inregistrat', eroare = null,"
                                   " raspuns = coalesce(raspuns, :pRaspuns), referinta = coalesce(referinta, :pRef)"
                                   " where id = :pId and stare in %1 returning id")
                        .arg(QLatin1String(kOpen)));
        mark.setParam(QStringLiteral("pRaspuns"), reply);
        mark.setParam(QStringLiteral("pRef"), reference);
        mark.setParam(QStringLiteral("pId"), id);
        mark.execute();
        if (mark.outputRowCount() == 0) {
            data::Sql now(&m_con);
            now.setSQL(QStringLiteral("select coalesce((select stare from lucru_extern where id = :pId), '') as stare"));
            now.setParam(QStringLiteral("pId"), id);
            now.execute();
            notOpen = now.outputByName(QStringLiteral("stare")).toString();
            return;
        }
        recorder(context, reply, reference);
    });
    Pending p;
    p.domain = domain;
    p.reference = reference;
    // A kept reply whose row is gone (a database restored from before the call) is not recorded:
    // its journal entry stays until it is recorded or discarded knowingly.
    if (notOpen && notOpen->isEmpty())
        throw ui::UserError(QStringLiteral("Trimiterea lui %1 catre %2 nu mai apare in baza de date; nu a fost %3.")
                                .arg(referenceText(p), service, wordsOf(domain).recorded));
    QFile::remove(journalFile(id));
    if (notOpen && *notOpen != QLatin1String("inregistrat"))
        throw ui::UserError(QStringLiteral("S-a renuntat intre timp la %1 de la %2; nu a fost %3.")
                                .arg(referenceText(p), service, wordsOf(domain).recorded));
    return {false, reply, reference};
}

Outcome Ledger::record(const Pending &p)
{
    if (p.state != Pending::State::Accepted)
        throw ui::UserError(notice(p));
    return recordReply(p.id, p.service, p.domain, p.context, p.reply, p.reference);
}

void Ledger::discard(const Pending &p)
{
    data::Sql q(&m_con);
    q.setSQL(QStringLiteral("update lucru_extern set stare = 'renuntat', eroare = :pCine where id = :pId"
                            " and stare in %1")
                 .arg(QLatin1String(kOpen)));
    q.setParam(QStringLiteral("pCine"), QStringLiteral("renuntat de ") + userName());
    q.setParam(QStringLiteral("pId"), p.id);
    q.execute();
    QFile::remove(journalFile(p.id));
}

std::optional<Outcome> Ledger::settle(const Pending &p, const std::function<bool(const QString &)> &confirm)
{
    const Words w = wordsOf(p.domain);
    switch (p.state) {
    case Pending::State::Accepted:
        try {
            return record(p);
        } catch (const std::exception &e) {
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
            throw notRecorded(p.domain, p.reference, p.service, ui::errorText(e));
        }
    case Pending::State::Sending:
        if (!p.stale)
            throw ui::UserError(notice(p));
        [[fallthrough]];
    case Pending::State::Unknown: {
        const QString q = notice(p) +
                          QStringLiteral("\n\nTrimiteti din nou? Raspundeti Da doar daca ati verificat ca %1 "
                                         "nu are %2 pentru aceste documente (altfel se creeaza inca unul).")
                              .arg(p.service, w.a);
        if (!confirm || !confirm(q))
            throw ui::UserError(QStringLiteral("Nu s-a trimis nimic catre %1.").arg(p.service));
        discard(p);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

Outcome Ledger::run(const Work &work, const Calls &calls)
{
    const Words w = wordsOf(work.domain);
    if (const auto p = pendingFor(work.domain, work.documents))
        if (auto done = settle(*p, calls.confirm))
            return *done;

    qint64 id = 0;
    try {
        id = claim(work);
    } catch (const data::DataError &e) {
        if (e.sqlState() != QLatin1String("23505"))
            throw;
        // another session claimed one of the documents in the meantime
        const auto p = fromDatabase(work.domain, work.documents);
        if (!p)
            throw;
        if (p->state == Pending::State::Accepted)
            return record(*p);
        throw ui::UserError(notice(*p));
    }

    // Claimed: what another window recorded before the claim is seen now.
    if (const Check check = checks().value(work.domain)) {
        try {
            check(work);
        } catch (const std::exception &e) {
            setState(id, "esuat", ui::errorText(e));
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
        if (dynamic_cast<const PartlyAccepted *>(&e)) {
            setState(id, "necunoscut", text);
            throw ui::UserError(QStringLiteral("%1\nVerificati la %2 inainte de a trimite din nou.").arg(text, work.service));
        }
        if (endedWithoutReply(e)) {
            setState(id, "necunoscut", text);
            throw ui::UserError(QStringLiteral("%1 nu a raspuns: %2\nNu se stie daca %1 a %3 %4. Verificati la %1 "
                                               "inainte de a trimite din nou.")
                                    .arg(work.service, text, w.created, w.the));
        }
        setState(id, "esuat", text);
        throw;
    }

    // Kept at once where no lost database connection can take it.
    writeJournal(work, id, reply, reference);
    try {
        data::Sql q(&m_con);
        q.setSQL(QStringLiteral("update lucru_extern set stare = 'acceptat', raspuns = :pRaspuns, referinta = :pRef"
                                " where id = :pId and stare = 'trimis'"));
        q.setParam(QStringLiteral("pRaspuns"), reply);
        q.setParam(QStringLiteral("pRef"), reference);
        q.setParam(QStringLiteral("pId"), id);
        q.execute();
    } catch (const std::exception &) {
        // the journal holds it; the recording below says what went wrong
    }

    try {
        Outcome o = recordReply(id, work.service, work.domain, work.context, reply, reference);
        o.sent = true;
        return o;
    } catch (const std::exception &e) {
        throw notRecorded(work.domain, reference, work.service, ui::errorText(e));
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
