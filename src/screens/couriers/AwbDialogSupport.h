#pragma once

// What the courier shipment dialogs (FAN Courier, DPD, Sameday) share.
//
// A dialog uses these pieces as follows.
//
//  Shown:
//    dsDocPartener = new data::Query(dmCon->conQiv, this);
//    dsDocPartener->setSQL(awb::docPartenerSql());          // or with extra partner columns
//    ... set :data_doc, :tip_doc, :nr_doc, forms::refreshOrOpen(*dsDocPartener) ...
//    awb::fillRecipient(boxes, awb::recipientOf(*dsDocPartener));
//    dsJsonDoc->setSQL(awb::jsonDocSql());                   // the documents of a key list
//    const QString note = sending.open(*dmCon->conQiv, documents); // what is pending for them
//    if (!note.isEmpty()) ui::showMessage(note);
//
//  Number boxes: awb::NumberBox for the boxes that hold a number (two decimals, or whole
//  numbers, within a range); plain text boxes that hold numbers are read with readDecimal /
//  readWhole, which refuse text that does not read as a number (an empty box reads 0).
//
//  Written ("Scrie AWB"):
//    const QString nume = awb::numeDestinatarGdpr(EditNume->text(), awb::isLegalPerson(*dsDocPartener));
//    ...checks...
//    sending.run(*dmCon->conQiv, {outside::kAwb, QStringLiteral("DPD"), documents, context, request},
//                [&](outside::Call &call) {                            // the reply text
//                    ...login...;            // a failure here sent nothing
//                    call.creating();        // the request that creates the AWB leaves now
//                    return ...courier request...; },
//                [&](const QString &reply) { return ...AWB number in it, or throw...; });
//    // the recording: TdmAWB::recordShipment, from the context and the reply
//    // only now: disable the button, close with OK
//
//  AwbSending keeps the courier's reply (in the company database and in the user's journal)
//  when the recording fails after the courier created the AWB: the message names the AWB, and
//  the next run() for any of those documents, from this dialog or another, records that same
//  reply without a new courier request. The recording statements of one run stand or fall
//  together (one transaction).

#include "database/OutsideWork.h"

#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/ui/NumberBox.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace awb {

// ---------------------------------------------------------------- recipient

// The recipient query of a document: view_doc_adr_livrare.* plus
// partener.da_nu_persoana_juridica and the further partner columns named in extraPartnerColumns
// (for instance "partener.mod_livrare_marfa_default"), for :data_doc, :tip_doc, :nr_doc.
QString docPartenerSql(const QStringList &extraPartnerColumns = {});

// The documents of a document-key list (:pJson), in list order, with their partner, work point,
// base order (when it is a client order) and the work point of the source warehouse:
// data_doc, tip_doc, nr_doc, partener, partener_punct_lucru, data_cmdc, tip_cmdc, nr_cmdc,
// magazie_punct_lucru.
QString jsonDocSql();

// The recipient boxes as the address chosen by adresa_dedusa fills them.
struct Recipient
{
    QString nume; // partener + " " + partener_punct_lucru
    QString persoanaContact;
    QString telefon;
    QString email;
    QString judet;
    QString localitate;
    QString adresa;
};

// From the current row of a docPartenerSql() query: "livrare" takes the document's delivery
// address, "partenerPL" the work point's, "partener" the partner's (exact comparison); any
// other value, or no row, leaves everything but the name empty.
Recipient recipientOf(const data::Dataset &dsDocPartener);

// The boxes a dialog fills from a Recipient; a null box is skipped.
struct RecipientBoxes
{
    QLineEdit *nume = nullptr;
    QLineEdit *persoanaContact = nullptr;
    QLineEdit *telefon = nullptr;
    QLineEdit *email = nullptr;
    QLineEdit *judet = nullptr;
    QLineEdit *localitate = nullptr;
    QLineEdit *adresa = nullptr;
};
void fillRecipient(const RecipientBoxes &boxes, const Recipient &r);

// Whether the document's partner is a legal person; a missing partner row counts as a person.
bool isLegalPerson(const data::Dataset &dsDocPartener);

// The recipient name as sent: a legal person's name as typed; a natural person's name is the
// text before the first "(" (a note in brackets is not part of the name), blanks trimmed.
// maxLength > 0 cuts the result to that many characters.
QString numeDestinatarGdpr(const QString &typed, bool legalPerson, int maxLength = 0);

// ---------------------------------------------------------------- numbers

// A number as the dialogs write it into a box: its shortest decimal text, the regional
// decimal separator, no thousands separator.
QString numberText(double value);

// Reads a box holding a decimal (whole) number with the regional settings; a point is taken
// as the decimal separator too, and no thousands separator is accepted. An empty box reads 0.
// Text that does not read as a number is refused with a message naming the box's caption, so
// that no amount is lost by being sent as 0.
double readDecimal(const QString &text, const QString &caption);
int readWhole(const QString &text, const QString &caption);

// The dialogs' number boxes are the program's one number box.
using NumberBox = ui::NumberBox;

// ---------------------------------------------------------------- sending and recording

// A courier's success status whose reply does not say what was created (not the JSON it sends,
// or without the AWB number): the courier may have created a shipment, so the outcome is unknown
// (outside::OutcomeUnknown), not a refusal. The message shows the start of the reply.
outside::OutcomeUnknown unreadableReply(const QString &courier, const QString &reply);

class AwbSending
{
public:
    using Send = std::function<QString(outside::Call &call)>;
    using AwbOf = std::function<QString(const QString &reply)>;

    // Looks up the unfinished shipment of any of these documents (any courier, any user, this
    // user's journal): its notice for the user, or empty when there is none.
    QString open(data::Connection &con, const QList<outside::DocKey> &documents);
    // Forgets what open() found (the dialog shows other documents).
    void reset();

    // Whether an accepted shipment waits to be recorded for the documents: the next run()
    // records it and sends nothing.
    bool hasPendingReply() const { return m_pending && m_pending->state == outside::Pending::State::Accepted; }
    QString pendingAwb() const { return hasPendingReply() ? m_pending->reference : QString(); }
    QString pendingReply() const { return hasPendingReply() ? m_pending->reply : QString(); }

    // Without a kept reply: send() asks the courier (calling call.creating() just before the
    // request that creates the AWB: what fails before it sent nothing) and awbOf() reads the AWB number out of its
    // reply (throwing when the courier created none); the shipment is claimed for its documents
    // before and recorded after, through outside::Ledger with the recorder registered for
    // work.service. With a kept reply it is only recorded. When the recording fails the failure
    // is raised as "AWB-ul <nr> a fost creat la <courier>, dar nu a fost inregistrat: <error>"
    // with the advice to press again; the next run() only records. A call that ended without a
    // reply is unknown: the next run() asks the user to check at the courier first.
    void run(data::Connection &con, const outside::Work &work, const Send &send, const AwbOf &awbOf);

private:
    std::optional<outside::Pending> m_pending;
    QList<outside::DocKey> m_documents;
};

} // namespace awb
