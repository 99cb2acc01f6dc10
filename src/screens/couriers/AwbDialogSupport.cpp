/*
 * Helpers shared by the courier AWB dialogs: the SQL of the recipient and document-list queries,
 * turning the recipient row into a Recipient and into line edits, the legal-person test and the
 * sent name, reading numbers from boxes with errors that name the box, and AwbSending over
 * outside::Ledger. AwbSending::open keeps the documents and what is pending for them. run then
 * either settles a kept accepted reply without sending, or sends and records through the ledger.
 * On any exception run re-reads what is pending before rethrowing, so the next press acts on the
 * current state.
 */
#include "screens/couriers/AwbDialogSupport.h"

#include "database/u_dmAWB.h"

#include "platform/data/DisplayFormat.h"
#include "platform/ui/Messages.h"
#include "platform/ui/NumberBox.h"

#include <QLocale>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <utility>

namespace awb {

QString docPartenerSql(const QStringList &extraPartnerColumns)
{
    // Each extra column gets a leading ", ", so {"partener.a", "partener.b"} becomes ",
    // partener.a, partener.b" after da_nu_persoana_juridica; an empty list adds nothing.
    QString extra;
    for (const QString &c : extraPartnerColumns)
        extra += QStringLiteral(", ") + c;
    // The left join keeps the document row when no partner matches; da_nu_persoana_juridica is
    // then null, which isLegalPerson reads as false.
    return QStringLiteral("select view_doc_adr_livrare.*, partener.da_nu_persoana_juridica%1"
                          " from view_doc_adr_livrare"
                          " left join partener on partener.partener = view_doc_adr_livrare.partener"
                          " where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc")
        .arg(extra);
}

QString jsonDocSql()
{
    // The base-order columns are filled only when the base document is a Cmd_C and are null
    // otherwise. The ordinality column ord keeps the rows in JSON list order. A key with no
    // matching doc still yields a row, with null partner columns.
    return QStringLiteral(
        "select x.\"dataDoc\" as data_doc, x.\"tipDoc\" as tip_doc, x.\"nrDoc\" as nr_doc,"
        " doc.partener, doc.partener_punct_lucru,"
        " case when doc.tip_doc_baza = 'Cmd_C' then doc.data_doc_baza end as data_cmdc,"
        " case when doc.tip_doc_baza = 'Cmd_C' then doc.tip_doc_baza end as tip_cmdc,"
        " case when doc.tip_doc_baza = 'Cmd_C' then doc.nr_doc_baza end as nr_cmdc,"
        " magazie.eu_punct_lucru as magazie_punct_lucru"
        // a column definition list takes WITH ORDINALITY only inside ROWS FROM
        " from rows from (json_to_recordset(:pJson::json) as (\"dataDoc\" date, \"tipDoc\" text, \"nrDoc\" text))"
        " with ordinality as x(\"dataDoc\", \"tipDoc\", \"nrDoc\", ord)"
        " left join doc on doc.data_doc = x.\"dataDoc\" and doc.tip_doc = x.\"tipDoc\" and doc.nr_doc = x.\"nrDoc\""
        " left join magazie on magazie.magazie = doc.magazie_sursa"
        " order by x.ord");
}

namespace {

QString text(const data::Dataset &ds, const QString &field)
{
    // A field the query lacks reads as an empty string instead of failing.
    const data::Field *f = ds.findField(field);
    return f ? f->asString() : QString();
}
QString text(const data::Dataset &ds, const char *field) { return text(ds, QString::fromLatin1(field)); }

// <set>_strada + " " + <set>_nr_strada + " " + <set>_adresa
QString joined(const data::Dataset &ds, const QString &set)
{
    // Parts are joined by single spaces even when empty, so "X", "" and "Y" give "X  Y".
    return text(ds, set + QStringLiteral("_strada")) + u' ' + text(ds, set + QStringLiteral("_nr_strada")) + u' ' +
           text(ds, set + QStringLiteral("_adresa"));
}

} // namespace

Recipient recipientOf(const data::Dataset &ds)
{
    Recipient r;
    // With no active dataset or no row, every member, the name included, stays empty.
    if (!ds.active() || ds.isEmpty())
        return r;
    // The name is built before the address choice, so every adresa_dedusa value keeps it; an empty
    // work point leaves a trailing space.
    r.nume = text(ds, "partener") + u' ' + text(ds, "partener_punct_lucru");
    const QString adresa = text(ds, "adresa_dedusa");
    // The comparisons are exact and case-sensitive. The livrare branch fills a contact person but
    // no email; the two partner branches fill an email but no contact person.
    if (adresa == QStringLiteral("livrare")) {
        r.judet = text(ds, "livrare_judet");
        r.localitate = text(ds, "livrare_localitate");
        r.adresa = joined(ds, QStringLiteral("livrare"));
        r.persoanaContact = text(ds, "livrare_persoana_contact");
        r.telefon = text(ds, "livrare_persoana_contact_telefon");
    } else if (adresa == QStringLiteral("partenerPL")) {
        r.judet = text(ds, "pl_judet");
        r.localitate = text(ds, "pl_localitate");
        r.adresa = joined(ds, QStringLiteral("pl"));
        r.telefon = text(ds, "pl_telefon");
        r.email = text(ds, "pl_email_adr");
    } else if (adresa == QStringLiteral("partener")) {
        r.judet = text(ds, "partener_judet");
        r.localitate = text(ds, "partener_localitate");
        r.adresa = joined(ds, QStringLiteral("partener"));
        r.telefon = text(ds, "partener_telefon");
        r.email = text(ds, "partener_email_adr");
    }
    return r;
}

void fillRecipient(const RecipientBoxes &b, const Recipient &r)
{
    const auto put = [](QLineEdit *box, const QString &value) {
        if (box) {
            box->setText(value);
            box->setCursorPosition(0); // a long text shows its beginning
        }
    };
    put(b.nume, r.nume);
    put(b.persoanaContact, r.persoanaContact);
    put(b.telefon, r.telefon);
    put(b.email, r.email);
    put(b.judet, r.judet);
    put(b.localitate, r.localitate);
    put(b.adresa, r.adresa);
}

bool isLegalPerson(const data::Dataset &ds)
{
    if (!ds.active() || ds.isEmpty())
        return false;
    const data::Field *f = ds.findField(QStringLiteral("da_nu_persoana_juridica"));
    // A missing or null field gives false, that is, a natural person.
    return f && !f->isNull() && f->asBoolean();
}

QString numeDestinatarGdpr(const QString &typed, bool legalPerson, int maxLength)
{
    // section takes the text before the first "(", or the whole text when there is none, so "Name
    // (note)" gives "Name". A legal person's text is kept untrimmed.
    QString name = legalPerson ? typed : typed.section(u'(', 0, 0).trimmed();
    // A maxLength of zero or less leaves the name whole; the cut is applied after trimming.
    if (maxLength > 0)
        name = name.left(maxLength);
    return name;
}

// ---------------------------------------------------------------- numbers

QString numberText(double value) { return data::formatValue(value, data::FieldType::Float); }

double readDecimal(const QString &text, const QString &caption)
{
    // A box holding only blanks also reads 0.
    if (text.trimmed().isEmpty())
        return 0;
    double v = 0;
    // The error quotes the caption and the text as typed.
    if (!ui::readNumber(text, v))
        throw ui::UserError(QStringLiteral("Campul \"%1\" nu contine un numar: \"%2\"").arg(caption, text));
    return v;
}

int readWhole(const QString &text, const QString &caption)
{
    if (text.trimmed().isEmpty())
        return 0;
    double v = 0;
    // Fractions such as 2.5 are refused, and so are magnitudes above 2147483647, which keeps the
    // int conversion in range.
    if (!ui::readNumber(text, v) || v != std::trunc(v) || std::abs(v) > 2147483647.0)
        throw ui::UserError(QStringLiteral("Campul \"%1\" nu contine un numar intreg: \"%2\"").arg(caption, text));
    return int(v);
}

// ---------------------------------------------------------------- sending and recording

outside::OutcomeUnknown unreadableReply(const QString &courier, const QString &reply)
{
    // A blank reply is shown as "(nimic)". The result is an unknown outcome rather than a refusal,
    // since the courier may have created a shipment.
    return outside::OutcomeUnknown(ui::quoteServer(
        QStringLiteral("%1 a raspuns fara numarul AWB, intr-o forma care nu poate fi citita: ").arg(courier),
        reply.trimmed().isEmpty() ? QStringLiteral("(nimic)") : reply));
}

QString AwbSending::open(data::Connection &con, const QList<outside::DocKey> &documents)
{
    // Kept so that a later run whose work carries no documents uses these.
    m_documents = documents;
    m_pending = outside::Ledger(con).pendingFor(outside::kAwb, documents);
    // The ledger's notice when something is pending for these documents, otherwise empty.
    return m_pending ? outside::Ledger::notice(*m_pending) : QString();
}

void AwbSending::reset()
{
    m_pending.reset();
    m_documents.clear();
}

void AwbSending::run(data::Connection &con, const outside::Work &work, const Send &send, const AwbOf &awbOf)
{
    outside::Ledger ledger(con);
    const outside::Confirm confirm = outside::askUser;
    // The work's own documents win; only an empty list falls back to the ones given to open.
    const QList<outside::DocKey> documents = work.documents.isEmpty() ? m_documents : work.documents;
    if (dmAWB)
        dmAWB->takeRecordingNotes(); // only this press's are told
    try {
        if (hasPendingReply()) {
            // A press on a kept reply only records it, never sends: when another window recorded
            // it meanwhile, that is said and the dialog's work is done.
            const outside::Pending kept = *m_pending;
            // Settles the copy of the kept pending reply; an empty result shows nothing.
            const std::optional<outside::Outcome> o = ledger.settle(kept, confirm, documents);
            if (o && !o->note.isEmpty())
                ui::showMessage(o->note);
            if (o && o->recordedMeanwhile)
                ui::showMessage(QStringLiteral("%1 de la %2 a fost inregistrat intre timp din alta fereastra; "
                                               "nu s-a trimis nimic.")
                                    .arg(outside::Ledger::referenceText(kept), kept.service));
        } else {
            outside::Work w = work;
            w.documents = documents;
            // Sends and records through the ledger, with send, awbOf and the askUser confirmation.
            const outside::Outcome o = ledger.run(w, {send, awbOf, confirm});
            if (!o.note.isEmpty())
                ui::showMessage(o.note);
        }
    } catch (...) {
        // what is pending now, for the next press and for the caller's view
        try {
            // Whatever the ledger holds now replaces the old pending state; if this lookup fails
            // too, the state is cleared. Either way the original exception is rethrown.
            m_pending = ledger.pendingFor(outside::kAwb, documents);
        } catch (const std::exception &) {
            m_pending.reset();
        }
        throw;
    }
    // Only reached on success: nothing stays pending, so hasPendingReply is false for the next
    // press.
    m_pending.reset();
    // recorded, but not on every line the courier was told of
    if (dmAWB)
        if (const QStringList notes = dmAWB->takeRecordingNotes(); !notes.isEmpty())
            ui::showMessage(notes.join(u'\n'));
}

} // namespace awb
