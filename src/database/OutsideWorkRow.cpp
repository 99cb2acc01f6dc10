#include "database/OutsideWorkDetail.h"

#include "settings/AppConfig.h"

#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <initializer_list>

namespace outside {

namespace detail {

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

Moved move(data::Connection &con, qint64 id, const QString &token, Step step, State from, State to,
           const QString &set, const QString &guard, const std::function<void(data::Sql &)> &bind)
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

QString lockKeySql()
{
    return QString::number(Ledger::kLockClass) + QStringLiteral(", cast(cast(:pId as bigint) % 2147483647 as integer)");
}

void bindDeadline(data::Sql &q, int requestMs)
{
    q.setParam(QStringLiteral("pMs"), QString::number(qint64(requestMs) + Ledger::kDeadlineMarginMs));
}

bool senderLockFree(data::Connection &con, qint64 id)
{
    data::Sql q(&con);
    q.setSQL(QStringLiteral("select pg_try_advisory_xact_lock(") + lockKeySql() + QStringLiteral(") as libera"));
    q.setParam(QStringLiteral("pId"), id);
    q.execute();
    return q.outputByName(QStringLiteral("libera")).toBool();
}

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

} // namespace detail

using namespace detail;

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

} // namespace outside
