#pragma once

// Work handed to an outside system (a courier's AWB, the outside warehouse's order) is sent once
// and never forgotten.
//
// Before the call a row of lucru_extern is committed for the documents (the claim: a second
// session claiming one of them fails at the unique index), with a token of its own; after the
// call it holds the reply, and it is marked recorded in the same transaction as the recording of
// that reply. Once claimed, the documents are checked again (setCheck): what another window
// recorded meanwhile is refused, nothing sent. The states a claim goes through, and who moves it
// from which to which, are listed once, in OutsideWorkRow.cpp ("The life of a claim").
//
// A sender is gone only when it can no longer be calling. While the call runs, the sender's own
// database session holds an advisory lock on the claim, and the row says until when (server
// time) its outstanding request may still be answered: the service's time-out from the moment it
// was made, renewed before the request that creates the work (Call::creating). A claim whose
// lock nobody holds is taken for gone only past that moment; before it the sender has lost its
// database session (a server restart, a cut network) but its call may still be answered, and
// nothing is offered to anyone.
// The reply is also written at once to a journal file in the user's data folder (owner-only), so
// that it survives a database connection lost before the recording; the file goes once the reply
// is recorded. Until then the documents get no second request: the next press (from any window,
// machine or user) records the kept reply instead, or, when the outcome is unknown, asks the
// user to check at the outside system first.
//
//     outside::Ledger ledger(*dmCon->conQiv);
//     const outside::Outcome o = ledger.run(work, {[&](outside::Call &call) {
//                                                       login();          // a failure here sent nothing
//                                                       call.creating();  // the request that creates it leaves now
//                                                       return post();
//                                                   }, referenceOf, outside::askUser});
//
// The recording of each service is registered once (setRecorder) by the data module that owns
// its statements, so that a reply can be recorded without the window that sent it.

#include "platform/data/Connection.h"
#include "platform/ui/Messages.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace outside {

struct DocKey
{
    QDate dataDoc;
    QString tipDoc;
    QString nrDoc;
    bool operator==(const DocKey &) const = default;
};

// The documents of a document-key list [{"dataDoc":"YYYY-MM-DD","tipDoc":..,"nrDoc":..},..].
QList<DocKey> keysOfJson(const QString &json);

// Domains: what a document may have only one of while it is being sent or waits to be recorded.
inline const QString kAwb = QStringLiteral("AWB");
inline const QString kWms = QStringLiteral("WMS");

// The user's yes (default no) to a question about `context`: the question is shown whole and
// first, the context bounded after it, as ui::confirm(question, context) does.
using Confirm = std::function<bool(const QString &question, const ui::MessageText &context)>;
inline bool askUser(const QString &question, const ui::MessageText &context) { return ui::confirm(question, context); }

// One press's work.
struct Work
{
    QString domain;          // kAwb or kWms
    QString service;         // the outside system as recorded and named in messages ("DPD")
    QList<DocKey> documents; // what it is sent for
    QJsonObject context;     // what the recording needs besides the reply (recorded with it)
    QString request;         // what is sent, for the record; no passwords
};

// The states of a claim (lucru_extern.stare), in the order of its life.
enum class State {
    Sending,   // "trimis": claimed, its call may be out
    Accepted,  // "acceptat": the outside system accepted; the reply is kept, not recorded yet
    Unknown,   // "necunoscut": the call ended without a reply, or its sender is gone
    Recorded,  // "inregistrat"
    Failed,    // "esuat": refused, or nothing was sent
    Discarded, // "renuntat": given up knowingly by a user
};
QString stateName(State s); // as stored
std::optional<State> stateOf(const QString &name);
QStringList stateNames(); // every state, as stored
bool stateIsOpen(State s); // its documents stay claimed (lucru_extern_stari.deschis)

// The sender of a claim still being sent, as its lock and its deadline show it.
enum class Sender {
    Live,         // its session holds the claim's lock
    Disconnected, // its session is gone, but its call may still be answered (before answerBy)
    Gone,         // no lock, and past answerBy: it can no longer be calling
};

// Work not finished: being sent, accepted but not recorded, or ended without a reply.
struct Pending
{
    using State = outside::State;

    qint64 id = 0;
    QString token; // the claim's own, in its row and its journal file
    QString domain;
    QString service;
    State state = State::Sending; // as the user is shown it; a journal entry's reply reads Accepted
                                  // (Sending while its sender may still be at it)
    QString reply;
    QString reference; // the AWB or order the reply names
    QJsonObject context;
    QList<DocKey> documents;
    QString user;
    QDateTime created;
    Sender sender = Sender::Live; // Sending only
    QDateTime answerBy;           // Sending only: until when its call may still be answered
    bool inJournal = false;       // the reply comes from this user's journal
    bool senderDone = false;      // ... written by a sender that has ended its send
};

struct Outcome
{
    bool sent = false; // false: a kept reply was recorded, nothing was sent
    bool recordedMeanwhile = false; // the kept reply had been recorded by another window already
    QString note; // what the user reads besides (a document gone since, a reply recorded elsewhere)
    QString reply;
    QString reference;
};

// Records a reply: the statements of the service's own recording, run inside the transaction
// that marks the work recorded.
using Recorder = std::function<void(const QJsonObject &context, const QString &reply, const QString &reference)>;
void setRecorder(const QString &service, Recorder recorder);

// Checks, once the documents are claimed and before anything is sent, that they still need the
// work (another window may have recorded it meanwhile): throws ui::UserError naming what they
// have already. One per domain, registered by the data module that records that domain's work.
using Check = std::function<void(const Work &work)>;
void setCheck(const QString &domain, Check check);

// Thrown by a send, or by referenceOf, when the outside system may have done the work but its
// answer does not say so (a gateway failed on the way back, a reply that cannot be read): the
// outcome is unknown, not a refusal.
class OutcomeUnknown : public ui::UserError
{
public:
    using ui::UserError::UserError;
};

class Call;

namespace detail {
// What a guarded step did, said explicitly: it moved its row, found the row of its token in
// another state, found no row of its token, or did not reach the database. There is no default
// value: "no row" is never read from a result nobody set.
class Moved
{
public:
    enum class Result { Moved, Found, NoRow, NotReached };
    static Moved to(State s) { return Moved(Result::Moved, s, {}); }
    static Moved foundIn(State s, const QString &reference = {}) { return Moved(Result::Found, s, reference); }
    static Moved noRow() { return Moved(Result::NoRow, std::nullopt, {}); }
    static Moved notReached() { return Moved(Result::NotReached, std::nullopt, {}); }

    Result result() const { return m_result; }
    bool done() const { return m_result == Result::Moved; }
    // The state the row was found in instead; nothing unless Found.
    std::optional<State> found() const { return m_result == Result::Found ? m_state : std::nullopt; }
    QString reference() const { return m_reference; } // the row's, when Found

private:
    Moved(Result r, std::optional<State> s, const QString &reference) : m_result(r), m_state(s), m_reference(reference) {}
    Result m_result;
    std::optional<State> m_state;
    QString m_reference;
};
} // namespace detail

class Ledger
{
public:
    struct Calls
    {
        std::function<QString(Call &)> send;                     // the reply text; throws when refused
        std::function<QString(const QString &)> referenceOf;     // the AWB/order in it; throws when none
        Confirm confirm;                                         // the user's yes (default no)
    };

    explicit Ledger(data::Connection &con);

    // The unfinished work of `domain` on any of the documents: this user's journal first, then
    // the database.
    std::optional<Pending> pendingFor(const QString &domain, const QList<DocKey> &documents);

    // Sends the work once, or settles what is pending for its documents first (records an
    // accepted reply, refuses while another session sends, asks before sending again after an
    // unknown outcome). Throws ui::UserError with what happened and what to do.
    Outcome run(const Work &work, const Calls &calls);

    // Settles pending work before anything is sent: records an accepted reply (and asks whether
    // to discard it when that fails), refuses while another session sends, asks before a new
    // send after an unknown outcome. An outcome when it recorded; nothing when the caller may send.
    // With `chosen`, the documents the user chose: refused unless they are the work's own (those
    // of them that still exist). `sendsTo` names the service a Yes to "send again?" sends to.
    std::optional<Outcome> settle(const Pending &p, const Confirm &confirm,
                                  const QList<DocKey> &chosen = {}, const QString &sendsTo = {});

    // Records a pending accepted reply (nothing is sent).
    Outcome record(const Pending &p);
    // Forgets a pending piece of work, from the state the user was shown (p.state): the documents
    // may be sent again. False when the row is found in another state (settled, or accepted
    // meanwhile), or when the work was shown as being sent (its sender's, journal copy included):
    // nothing was changed then.
    bool discard(const Pending &p);

    // Records every reply of this user's journal for this database; one line per reply saying
    // whether it was recorded (those that were not stay). With `confirm`, a reply that cannot be
    // recorded because all its documents were deleted (no window can open on them any more) is
    // offered to be given up: a Yes discards it from the state it was shown in.
    QStringList recordJournal(const Confirm &confirm = {});

    // What the user reads when a window opens on documents with pending work; empty when none.
    static QString notice(const Pending &p);
    static QString referenceText(const Pending &p); // "AWB-ul 123" / "comanda X"

    // The advisory lock a sender holds on its claim for the length of the call: (kLockClass, id).
    static constexpr int kLockClass = 0x4C455854;
    // Added to a request's time-out for the deadline of its claim: the commit before the request
    // and the writing of its reply after it.
    static constexpr int kDeadlineMarginMs = 30000;

    // The folder of the journal: <user data folder>/raspunsuri-neinregistrate.
    static QString journalDir();

private:
    friend class Call;
    struct Claim
    {
        qint64 id = 0;
        QString token;
        QString domain;
        QString service;
        int requestMs = 0; // the longest a request of this claim's service may take
        std::unique_ptr<data::Connection> session; // holds the claim's lock until the call ends
    };
    std::optional<Pending> fromDatabase(const QString &domain, const QList<DocKey> &documents,
                                        bool openOnly = true);
    // The state and reference p's row holds now; nothing when the latest row of its documents is
    // another one.
    struct RowNow
    {
        std::optional<State> state;
        QString reference;
    };
    RowNow rowNow(const Pending &p);
    void judgeSender(Pending &p);
    QList<Pending> journal() const; // this database's entries
    Claim claim(const Work &work);
    qint64 insertClaim(data::Connection &con, const Claim &c, const Work &work); // its id
    [[noreturn]] void refuseClaim(const Work &work, const data::DataError &e);
    void renew(const Claim &c);
    void end(const Claim &c, State to, const QString &error);
    detail::Moved keepReply(const Claim &c, const QString &reply, const QString &reference);
    // A sender's step, on the claim's own session or, when that one is lost, on the module's;
    // `error` gets the last failure's text.
    detail::Moved onEither(const Claim &c, State to, const QString &reference,
                           const std::function<detail::Moved(data::Connection &)> &step, QString *error = nullptr);
    // Ends failed, on the module's connection, a claim whose commit's answer was lost before
    // anything was sent; false when the database could not be reached.
    bool endUnheardClaim(const Claim &c, const QString &error);
    // Whether p's row reads recorded, with p's reference (a recording whose answer was lost).
    bool recordedNow(const Pending &p);
    Outcome recordReply(const Pending &p, bool bySender = false);
    QList<DocKey> existing(const QList<DocKey> &documents);
    QString giveUpIfDocumentsGone(const Pending &p, const QString &error,
                                  const Confirm &confirm);
    QString databaseTag() const;
    QString journalFile(const QString &token) const;
    QString writeJournal(const Work &work, const Claim &c, const QString &reply, const QString &reference,
                         bool senderDone = false);

    data::Connection &m_con;
};

// One send's hold on its claim, handed to the send. Whatever the send throws before creating()
// is a failure with nothing sent (a login refused or unanswered): the claim ends failed and the
// next press sends without asking. Only what is thrown after creating() can leave the outcome
// unknown.
class Call
{
public:
    // The request that creates the work leaves now: the claim is renewed for the time that
    // request may take (the service's time-out). Throws ui::UserError, nothing sent, when the
    // claim is no longer this sender's to send (taken for gone meanwhile) or cannot be renewed.
    void creating();
    // Renews the claim before a request that does not create the work yet, so that a sender
    // making several is not taken for gone between them. Throws as creating() does.
    void renew();
    bool started() const { return m_started; }

private:
    friend class Ledger;
    Call(Ledger &ledger, const Ledger::Claim &claim) : m_ledger(ledger), m_claim(claim) {}
    Ledger &m_ledger;
    const Ledger::Claim &m_claim;
    bool m_started = false;
};

// Whether a failed call ended without the outside system's answer (time-out, connection lost):
// what it did is unknown; so is an HTTP status that does not say the request was not acted on
// (net::HttpStatusError::saysNotActedOn). An answer that refused (4xx, 501, 503, an error in the
// reply) is not, nor a request that never left (name not found, connection refused, TLS handshake
// failed).
bool endedWithoutReply(const std::exception &e);

} // namespace outside
