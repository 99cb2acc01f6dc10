#include "database/OutsideWork.h"

#include "database/OutsideWorkDetail.h"
#include "database/u_dmCon.h"

#include "platform/net/NetError.h"

#include <QFile>
#include <QJsonDocument>
#include <QMap>

#include <algorithm>

namespace outside {

namespace detail {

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

QString userName()
{
    return dmCon && !dmCon->glUser.isEmpty() ? dmCon->glUser : QString();
}

} // namespace detail

using namespace detail;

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
Outcome Ledger::recordReply(const Pending &p, bool bySender)
{
    const auto recorder = recorders().value(p.service);
    if (!recorder)
        throw ui::UserError(QStringLiteral("Nu se stie inregistra raspunsul de la %1.").arg(p.service));
    std::optional<Moved> notOpen;
    const auto recordIt = [&] {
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
                notOpen = Moved::noRow();
                return;
            }
            const auto stored = stateOf(now.outputByName(QStringLiteral("stare")).toString());
            if (!stored)
                throw std::logic_error("lucru_extern: stare necunoscuta");
            from = *stored;
            if (from == State::Sending && !asSender) {
                const Moved m = free ? move(m_con, p.id, p.token, Step::Abandon, State::Sending, State::Unknown,
                                            QStringLiteral(", eroare = 'expeditor oprit'"), kPastDeadline)
                                     : Moved::foundIn(State::Sending);
                if (!m.done()) {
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
                            ? Moved::foundIn(from)
                            : move(m_con, p.id, p.token, Step::Record, from, State::Recorded,
                                   QStringLiteral(", eroare = null, raspuns = coalesce(raspuns, :pRaspuns),"
                                                  " referinta = coalesce(referinta, :pRef)"),
                                   {}, [&](data::Sql &q) {
                                       q.setParam(QStringLiteral("pRaspuns"), p.reply);
                                       q.setParam(QStringLiteral("pRef"), p.reference);
                                   });
        if (!m.done()) {
            notOpen = m;
            return;
        }
        recorder(p.context, p.reply, p.reference);
    };
    try {
        bounded(m_con, recordIt);
    } catch (const std::exception &) {
        // A recording that did not hear its commit's answer reads its row before it tells
        // anything: found recorded with this reply's reference, it is done.
        if (!recordedNow(p))
            throw;
        notOpen.reset();
    }
    // A kept reply whose claim is not in the database (put back from a copy older than the call)
    // or was given up meanwhile is not recorded: its journal entry stays until it is recorded or
    // discarded knowingly.
    if (notOpen && notOpen->result() == Moved::Result::NoRow)
        throw NotOpen(say::notInDatabase(p), std::nullopt);
    if (notOpen && notOpen->found() != State::Recorded)
        throw NotOpen(notOpen->found() == State::Discarded || notOpen->found() == State::Failed
                          ? say::givenUp(p)
                          : say::foundOtherwise(p, notOpen->found(), notOpen->reference()),
                      notOpen->found());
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
    // Work shown as being sent is its sender's: nothing is given up, the journal's copy stays.
    if (p.state != State::Accepted && p.state != State::Unknown)
        return false;
    Moved m = bounded(m_con, [&] { return discardFrom(p.state); });
    if (p.inJournal && (m.found() == State::Accepted || m.found() == State::Unknown))
        // the user was shown the journal's reply: its row is given up from whichever open state it holds
        m = bounded(m_con, [&] { return discardFrom(*m.found()); });
    if (p.inJournal && m.found() == State::Sending)
        // the row never got the reply (its sender ended before it, or could not reach the
        // database): given up once that sender is done, or can no longer be calling
        m = bounded(m_con, [&] {
            if (!senderLockFree(m_con, p.id))
                return Moved::foundIn(State::Sending);
            return discardFrom(State::Sending, p.senderDone ? QString() : kPastDeadline);
        });
    if (p.inJournal && (m.done() || m.result() == Moved::Result::NoRow || m.found() == State::Discarded ||
                        m.found() == State::Failed))
        return QFile::remove(journalFile(p.token)) || m.done();
    return m.done();
}

std::optional<Outcome> Ledger::settle(const Pending &shown, const Confirm &confirm,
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
            if (ask(confirm, say::discardQuestion(p, ui::errorText(e)))) {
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
                return Moved::foundIn(State::Sending);
            return move(m_con, p.id, p.token, Step::Abandon, State::Sending, State::Unknown,
                        QStringLiteral(", eroare = 'expeditor oprit'"), kPastDeadline);
        });
        if (!m.done()) {
            if (const auto now = fromDatabase(p.domain, p.documents))
                throw ui::UserError(notice(*now));
            throw ui::UserError(say::foundOtherwise(p, m.found(), m.reference()));
        }
        p.state = State::Unknown;
        [[fallthrough]];
    }
    case State::Unknown: {
        if (!ask(confirm, say::sendAgain(shown, service, note)))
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
    if (kept.found() == State::Recorded) {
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
    if (kept.found()) {
        // given up meanwhile by another session that judged this one gone: kept, not recorded
        done();
        throw ui::UserError(say::lateReply(work, reference, *kept.found()));
    }

    Pending p;
    p.id = c.id;
    p.token = c.token;
    p.domain = work.domain;
    p.service = work.service;
    p.state = kept.done() ? State::Accepted : State::Sending;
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
        if (journalError.isEmpty() || kept.done())
            throw say::notRecorded(work.domain, reference, work.service, error);
        // Kept nowhere a next press would find it: the user must note it.
        throw ui::UserError(say::keptNowhere(work, reference, error, journalError));
    }
}

QString Ledger::giveUpIfDocumentsGone(const Pending &p, const QString &error,
                                      const Confirm &confirm)
{
    try {
        if (!confirm || p.documents.isEmpty() || !existing(p.documents).isEmpty() ||
            !ask(confirm, say::discardOrphanQuestion(p)))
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

QStringList Ledger::recordJournal(const Confirm &confirm)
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
