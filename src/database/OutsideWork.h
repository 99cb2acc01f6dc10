#pragma once

// Work handed to an outside system (a courier's AWB, the outside warehouse's order) is sent once
// and never forgotten.
//
// Before the call a row of lucru_extern is committed for the documents (the claim: a second
// session claiming one of them fails at the unique index), with a token of its own; after the
// call it holds the reply, and it is marked recorded in the same transaction as the recording of
// that reply. Once claimed, the documents are checked again (setCheck): what another window
// recorded meanwhile is refused, nothing sent. While the call runs, the sender's own database
// session holds an advisory lock on the claim: a claim still "being sent" whose lock nobody holds
// was left by a sender that is gone (its process or connection ended), whatever the clock says.
// The reply is also written at once to a journal file in the user's data folder (owner-only), so
// that it survives a database connection lost before the recording; the file goes once the reply
// is recorded. Until then the documents get no second request: the next press (from any window,
// machine or user) records the kept reply instead, or, when the outcome is unknown, asks the
// user to check at the outside system first.
//
//     outside::Ledger ledger(*dmCon->conQiv);
//     const outside::Outcome o = ledger.run(work, {send, referenceOf, ui::confirm});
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

// One press's work.
struct Work
{
    QString domain;          // kAwb or kWms
    QString service;         // the outside system as recorded and named in messages ("DPD")
    QList<DocKey> documents; // what it is sent for
    QJsonObject context;     // what the recording needs besides the reply (recorded with it)
    QString request;         // what is sent, for the record; no passwords
};

// Work not finished: being sent, accepted but not recorded, or ended without a reply.
struct Pending
{
    enum class State { Sending, Accepted, Unknown };

    qint64 id = 0;
    QString token; // the claim's own, in its row and its journal file
    QString domain;
    QString service;
    State state = State::Sending;
    QString reply;
    QString reference; // the AWB or order the reply names
    QJsonObject context;
    QList<DocKey> documents;
    QString user;
    QDateTime created;
    bool senderGone = false;  // Sending, but no session holds its lock: the sender ended during the call
    bool inJournal = false;   // the reply comes from this user's journal
};

struct Outcome
{
    bool sent = false; // false: a kept reply was recorded, nothing was sent
    bool recordedMeanwhile = false; // the kept reply had been recorded by another window already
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

// Whether a failed call ended without the outside system's answer (time-out, connection lost):
// what it did is unknown. An answer that refused (an HTTP status, an error in the reply) is not,
// nor a request that never left (name not found, connection refused, TLS handshake failed).
bool endedWithoutReply(const std::exception &e);

class Ledger
{
public:
    struct Calls
    {
        std::function<QString()> send;                           // the reply text; throws when refused
        std::function<QString(const QString &)> referenceOf;     // the AWB/order in it; throws when none
        std::function<bool(const QString &question)> confirm;    // the user's yes (default no)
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
    // With `chosen`, the documents the user chose: refused unless they are the work's own.
    std::optional<Outcome> settle(const Pending &p, const std::function<bool(const QString &)> &confirm,
                                  const QList<DocKey> &chosen = {});

    // Records a pending accepted reply (nothing is sent).
    Outcome record(const Pending &p);
    // Forgets a pending piece of work: the documents may be sent again. False when the work was
    // settled meanwhile by another session (recorded, discarded): nothing was changed then.
    bool discard(const Pending &p);

    // Records every reply of this user's journal for this database; one line per reply saying
    // whether it was recorded (those that were not stay).
    QStringList recordJournal();

    // What the user reads when a window opens on documents with pending work; empty when none.
    static QString notice(const Pending &p);
    static QString referenceText(const Pending &p); // "AWB-ul 123" / "comanda X"

    // The advisory lock a sender holds on its claim for the length of the call: (kLockClass, id).
    static constexpr int kLockClass = 0x4C455854;

    // The folder of the journal: <user data folder>/raspunsuri-neinregistrate.
    static QString journalDir();

private:
    struct Claim
    {
        qint64 id = 0;
        QString token;
        std::unique_ptr<data::Connection> session; // holds the claim's lock until the call ends
    };

    std::optional<Pending> fromDatabase(const QString &domain, const QList<DocKey> &documents,
                                        bool openOnly = true);
    QList<Pending> journal() const; // this database's entries
    std::optional<Pending> fromJournal(const QString &domain, const QList<DocKey> &documents);
    Claim claim(const Work &work);
    [[noreturn]] void refuseClaim(const Work &work, const data::DataError &e);
    void setState(const Claim &c, const char *state, const QString &error);
    QString keepReply(const Claim &c, const QString &reply, const QString &reference);
    Outcome recordReply(const Pending &p);
    QString databaseTag() const;
    QString journalFile(const QString &token) const;
    QString writeJournal(const Work &work, const Claim &c, const QString &reply, const QString &reference);

    data::Connection &m_con;
};

} // namespace outside
