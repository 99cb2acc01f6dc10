#pragma once

// The pieces of the ledger its files share; nothing outside them uses this header.
//   OutsideWork.cpp          the life of a claim: settle, run, record, discard
//   OutsideWorkRow.cpp       the claim row's statements: the states, every guarded step, the sender's lock
//   OutsideWorkJournal.cpp   the journal of replies not recorded yet
//   OutsideWorkTexts.cpp     what the user reads

#include "database/OutsideWork.h"

#include "platform/data/Query.h"
#include "platform/ui/Messages.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace outside::detail {

// ---------------------------------------------------------------- the claim row (OutsideWorkRow.cpp)

// The steps of a claim's life; the table of which step moves a row from which state to which is
// kLife, in OutsideWorkRow.cpp.
enum class Step { Renew, Accept, Fail, Lose, Abandon, Record, Discard };

QString name(State s);
bool isOpen(State s);
QString openStatesSql();

// The one statement of a step, inside the caller's transaction. `set` writes what the step
// keeps besides the state (", raspuns = :pRaspuns"), `guard` what it needs besides the state and
// token; `bind` sets their parameters.
Moved move(data::Connection &con, qint64 id, const QString &token, Step step, State from, State to,
           const QString &set = {}, const QString &guard = {}, const std::function<void(data::Sql &)> &bind = {});

// The key of a claim's advisory lock, (kLockClass, id), with the claim's id bound as :pId.
QString lockKeySql();

// A claim's deadline: now, plus the time its request may take and a margin, bound as :pMs by bindDeadline().
inline const QString kDeadlineSql = QStringLiteral("now() + cast(:pMs as bigint) * interval '1 millisecond'");
void bindDeadline(data::Sql &q, int requestMs);

// Takes, for the caller's transaction, the lock a live sender holds on its claim: false when a
// session holds it (the sender is alive). What is read after it is read after the lock was seen
// free: a sender that finished meanwhile shows its row's new state.
bool senderLockFree(data::Connection &con, qint64 id);

// The condition of an abandon besides the free lock: the sender's last request can no longer be
// answered (a claim from before deadlines were kept has none).
inline const QString kPastDeadline = QStringLiteral(" and coalesce(raspuns_pana, '-infinity') < now()");

// Every wait for a lock in the statements of a claim or a recording is bounded: a session that
// froze inside a transaction on the same documents makes them fail with say::locked(), not hang.
void boundLockWaits(data::Connection &con);
bool lockTimedOut(const std::exception &e);

// Runs fn in one transaction whose lock waits are bounded.
template<typename Fn> auto bounded(data::Connection &con, Fn &&fn)
{
    return data::inTransaction(con, [&] {
        boundLockWaits(con);
        return fn();
    });
}

// ---------------------------------------------------------------- documents and user (OutsideWork.cpp)

QJsonArray keysJson(const QList<DocKey> &docs);
QList<DocKey> keysOf(const QJsonArray &a);
QString compact(const QJsonArray &a);
QString compact(const QJsonObject &o);
bool overlaps(const QList<DocKey> &a, const QList<DocKey> &b);
bool sameDocuments(const QList<DocKey> &a, const QList<DocKey> &b);
QString userName();

// ---------------------------------------------------------------- what the user reads (OutsideWorkTexts.cpp)

// "AWB-ul 123" / "comanda X", or "AWB-ului 123" with ofThe.
QString named(const QString &domain, const QString &reference, bool ofThe = false);

namespace say {

QString notice(const Pending &p);
QString locked();
// The failure of a recording after the outside system accepted the work; `kept` says whether
// the reply is kept anywhere a next press finds it.
ui::UserError notRecorded(const QString &domain, const QString &reference, const QString &service,
                          const QString &error, bool kept = true);
QString sendAgain(const Pending &p, const QString &sendsTo, const QString &note);
QString discardQuestion(const Pending &p, const QString &error);
// A journal's reply whose documents were all deleted: only a knowing discard ends it. One
// paragraph, the question first and the list of documents bounded: the box shows it whole.
QString discardOrphanQuestion(const Pending &p);
QString discarded(const Pending &p);
QString sentNothing(const QString &service);
// What a step found instead of the state the user saw.
QString foundOtherwise(const Pending &p, const std::optional<State> &found, const QString &reference);
// A discard the user answered Yes to found the work otherwise.
QString notDiscarded(const Pending &p, const std::optional<State> &found, const QString &reference);
QString partlyCovered(const Pending &p, const QList<DocKey> &chosen);
QString documentsGone(const QList<DocKey> &gone);
QString notSent(const QString &service, const QString &error);
QString takenOver(const QString &domain, const QString &service);
QString cannotRenew(const QString &domain, const QString &service, const QString &error);
QString unknown(const Work &work, const std::exception &e);
// A reply that arrived for a claim settled otherwise meanwhile.
QString lateReply(const Work &work, const QString &reference, State found);
QString keptNowhere(const Work &work, const QString &reference, const QString &error, const QString &journalError);
QString claimedMeanwhile(const Pending &p);
// Another session's reply, accepted for these documents just before this press claimed them,
// that this press could not record. What the recording said in words is kept; a server's or a
// library's text goes behind "Detalii".
ui::UserError claimedNotRecorded(const Pending &p, const std::exception &e);
QString sentMeanwhile(const Work &work, const std::optional<Pending> &last);
QString notInDatabase(const Pending &p);
QString givenUp(const Pending &p);
QString journalRecorded(const Pending &p);
QString journalNotRecorded(const Pending &p, const QString &error);

} // namespace say

// A recording that found its row no longer open: recorded (by another window), discarded or
// failed meanwhile, or gone (a database put back from an older copy).
class NotOpen : public ui::UserError
{
public:
    NotOpen(const QString &message, std::optional<State> state) : ui::UserError(message), state(state) {}
    std::optional<State> state; // nothing: no row of this claim
};

} // namespace outside::detail
