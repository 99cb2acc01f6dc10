// The AWB panels of "Avize" and "Facturi": emitting an AWB for the current document with FAN
// Courier, DPD or Sameday, and printing, asking the status of and deleting the AWB selected in
// the panel's grid.

#include "database/u_dmAWB.h"
#include "database/u_dmQiv_cl.h"
#include "screens/couriers/u_wAwbDpdTrimite.h"
#include "screens/couriers/u_wAwbFanCourierTrimite.h"
#include "screens/couriers/u_wAwbSamedayTrimite.h"
#include "screens/couriers/u_wAwbTrimite.h"
#include "screens/documents/u_wDocsClienti.h"
#include "services/couriers/AwbShipmentSums.h"
#include "services/couriers/u_fmxProcAWB.h"

#include "platform/data/DatasetModel.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Shell.h"

#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <QPushButton>

namespace {

// Each courier action compares these three names verbatim with the firma_curier field of the
// current AWB row. A firm matching none of them makes the print actions return without a word and
// the status action do nothing, and deletion refuses it.
const QString kFan = QStringLiteral("Fan Courier");
const QString kDpd = QStringLiteral("DPD");
const QString kSameDay = QStringLiteral("SameDay");

// What the two tabs act on.
struct AwbTab
{
    // True selects the invoice tab's datasets and grid links and lets the invoice-origin checks of
    // garziFacturaGenerata run; false selects the delivery-note tab.
    bool facturi;
    data::Query *doc;    // current row: the document
    data::Query *linii;  // its lines
    data::Query *awb;    // its AWBs; current row: the AWB acted on
    data::DatasetModel *liniiLink;
    data::DatasetModel *awbLink;
};

QString str(const data::Dataset *ds, const char *field)
{
    return ds->fieldByName(QString::fromLatin1(field)).asString();
}

// The date, type and number taken from the current row identify the document, both for the courier
// queries and for the key that ties a status message to a document.
TdmAWB::DocKey docKey(const data::Dataset *doc)
{
    return {doc->fieldByName(QStringLiteral("data_doc")).asDate(), str(doc, "tip_doc"), str(doc, "nr_doc")};
}

// The current document as one comparable text (empty: no current row).
QString docKeyText(const data::Dataset *doc)
{
    // A closed or empty list gives an empty key. Otherwise the date in ISO form, tip_doc and
    // nr_doc are joined with '|'. Comparing this text rather than row positions means a refresh
    // that lands back on the same document counts as no move.
    if (!doc->active() || doc->isEmpty())
        return {};
    const TdmAWB::DocKey k = docKey(doc);
    return k.dataDoc.toString(Qt::ISODate) + QLatin1Char('|') + k.tipDoc + QLatin1Char('|') + k.nrDoc;
}

// The AWB numbers of a document's AWB list.
QSet<QString> awbNumbers(data::Dataset *awb)
{
    // The set is empty when the list is closed or has no "awb" column. Every row is read by index,
    // and duplicate numbers collapse into one entry.
    QSet<QString> numbers;
    if (!awb->active())
        return numbers;
    const data::Field *field = awb->findField(QStringLiteral("awb"));
    if (!field)
        return numbers;
    for (int row = 0; row < awb->recordCount(); ++row)
        numbers.insert(awb->valueAt(row, field->index()).toString());
    return numbers;
}

// The base-document reference the couriers print in their remarks.
QString nrDocBaza(const data::Dataset *doc)
{
    // For example, nr_doc_baza "CMD7" and doc_id 42 give "CMD7, C42".
    return str(doc, "nr_doc_baza") + QStringLiteral(", C") + str(doc, "doc_id");
}

// The account that issued the current AWB, as the courier operations take it.
struct AwbCont
{
    QString awb, firma, clientId, user, pass, baseUrl;
};

AwbCont awbCurent(const data::Dataset *awb)
{
    return {str(awb, "awb"),       str(awb, "firma_curier"), str(awb, "client_id"),
            str(awb, "user_name"), str(awb, "user_pass"),
            str(awb, "protocol_transmisie") + QStringLiteral("://") + str(awb, "adresa_ip")};
}

// The lines are re-read too, because emitting or deleting an AWB can change the marks on the
// document's lines.
void refreshAwbThenLines(const AwbTab &t)
{
    TwDocsClienti::refreshAndReload(t.awb, t.awbLink);
    TwDocsClienti::refreshAndReload(t.linii, t.liniiLink);
}

// A path the shell cannot open becomes a UserError naming it. runAwbAction rethrows it, and the
// form's guard shows it.
void openLabel(const QString &path)
{
    if (!ui::openUrlOrFile(path))
        throw ui::UserError(QStringLiteral("Nu pot deschide fisierul ") + path);
}

} // namespace

// Each call adds another set of connections, including the two status-clearing hooks below, so
// this is meant to run once.
void TwDocsClienti::connectAwbActions()
{
    setAction(ButtonEmiteAwbAvzC, [this] { ButtonEmiteAwbAvzCClick(); });
    setAction(ButtonEmiteAwbAvzCDpd, [this] { ButtonEmiteAwbAvzCDpdClick(); });
    setAction(ButtonEmiteAwbAvzCSmd, [this] { ButtonEmiteAwbAvzCSmdClick(); });
    setAction(ButtonEmiteAwbFactCI, [this] { ButtonEmiteAwbFactCIClick(); });
    setAction(ButtonEmiteAwbFactCIDpd, [this] { ButtonEmiteAwbFactCIDpdClick(); });
    setAction(ButtonEmiteAwbFactCISmd, [this] { ButtonEmiteAwbFactCISmdClick(); });
    setAction(ButtonPrintAwbPdfAvzC, [this] { ButtonPrintAwbPdfAvzCClick(); });
    setAction(ButtonPrintAwbPdfFactCI, [this] { ButtonPrintAwbPdfFactCIClick(); });
    setAction(ButtonPrintAwbHtmlAvzC, [this] { ButtonPrintAwbHtmlAvzCClick(); });
    setAction(ButtonPrintAwbHtmlFactCI, [this] { ButtonPrintAwbHtmlFactCIClick(); });
    setAction(ButtonGetStatusAwbAvzC, [this] { ButtonGetStatusAwbAvzCClick(); });
    setAction(ButtonGetStatusAwbFactCI, [this] { ButtonGetStatusAwbFactCIClick(); });
    setAction(ButtonDeleteAwbAvzC, [this] { ButtonDeleteAwbAvzCClick(); });
    setAction(ButtonDeleteAwbFactCI, [this] { ButtonDeleteAwbFactCIClick(); });
    clearAwbStatusOnMove(dmQiv_cl->dsDocClientiAvzC);
    clearAwbStatusOnMove(dmQiv_cl->dsDocClientiFactCI);
    clearAwbStatusOnTab();
}

// The list, the document key and the exact text are all kept, so the move and tab hooks can tell
// later whether the line still shows this outcome and about which document.
void TwDocsClienti::setAwbStatus(data::Dataset *doc, const QString &text)
{
    setStatus(text);
    m_awbStatusDoc = doc;
    m_awbStatusKey = docKeyText(doc);
    m_awbStatusText = text;
}

void TwDocsClienti::clearAwbStatusOnMove(data::Dataset *doc)
{
    // The lambda captures doc, so each of the two lists gets its own hook that ignores a status
    // belonging to the other list.
    connect(doc, &data::Dataset::currentChanged, this, [this, doc] {
        // a later action's own status is left alone
        if (m_awbStatusDoc != doc || status() != m_awbStatusText)
            return;
        // The status is cleared only when the current row now holds a different document.
        // Re-reading the list after an action keeps the message as long as the same document stays
        // current.
        if (docKeyText(doc) != m_awbStatusKey) {
            clearStatus();
            m_awbStatusDoc = nullptr;
        }
    });
}

void TwDocsClienti::clearAwbStatusOnTab()
{
    // the line lies under every tab: on another, it would seem to speak of that tab's document
    connect(TabControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // A status from the note list belongs to tabAvize (1), any other to tabFacturi (2). For
        // example, an invoice outcome followed by a switch to "Comenzi" (index 0, not 2) is
        // dropped.
        const data::Dataset *avize = dmQiv_cl->dsDocClientiAvzC;
        if (m_awbStatusDoc && index != (m_awbStatusDoc == avize ? tabAvize : tabFacturi))
            dropAwbStatus();
    });
}

// The status of an AWB action, while it still shows, goes.
void TwDocsClienti::dropAwbStatus()
{
    // The text is cleared only while it is still the AWB outcome, so a newer status from another
    // action survives. The owner is forgotten either way, so the hooks stop acting.
    if (m_awbStatusDoc && status() == m_awbStatusText)
        clearStatus();
    m_awbStatusDoc = nullptr;
}

// The actions, told once for both tabs.
class TwDocsClienti::AwbActions
{
public:
    // runAwbAction builds one of these per click, so the datasets are fetched from dmQiv_cl at
    // click time. The invoice branch pairs the lines grid Grid10 with the AWB grid Grid9, and the
    // note branch pairs Grid6 with Grid5.
    AwbActions(TwDocsClienti *form, bool facturi)
        : w(form),
          t(facturi ? AwbTab{true, dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocPozClientiFactCI, dmQiv_cl->dsAwbFactCI,
                             form->LinkGridToDataSourcebsDocPozClientiFactCI, form->LinkGridToDataSourceBindSourceDB7}
                    : AwbTab{false, dmQiv_cl->dsDocClientiAvzC, dmQiv_cl->dsDocPozClientiAvzC, dmQiv_cl->dsAwbAvzC,
                             form->LinkGridToDataSourcebsDocPozClientiAvzC, form->LinkGridToDataSourceBindSourceDB5})
    {
    }

    // ---- guards before an emit
    void garzi(bool garziFactura)
    {
        // These checks run before any dialog or courier query opens: rows present, no pending
        // edit, document not cancelled, then the invoice-origin checks. A refusal on a cancelled
        // document clears the status first, so no earlier outcome stands beside the message box.
        requireRows(t.doc);
        requireNotEditing(t.doc);
        if (!t.doc->fieldByName(QStringLiteral("data_anulare")).isNull()) {
            w->clearStatus();
            throw ui::UserError(QStringLiteral("Document anulat, nu se trimite AWB!"));
        }
        // emiteSmd passes false, so that path skips the invoice-origin checks.
        if (t.facturi && garziFactura)
            garziFacturaGenerata();
    }

    // An invoice made from a delivery note travels with that note's AWB; one made from a
    // service report has nothing to ship.
    void garziFacturaGenerata()
    {
        // This refusal needs no query; it is decided from tip_doc_baza alone.
        if (str(t.doc, "tip_doc_baza") == QLatin1String("RepServ")) {
            w->clearStatus();
            throw ui::UserError(QStringLiteral("Nu se admite emitere AWB! Factura este generata din RepServ %1.")
                                    .arg(str(t.doc, "nr_doc_baza")));
        }
        // The two queries run in order, and the first one returning a row decides the refusal.
        // Both alias their columns to tip_doc and nr_doc, so the same code fills %1 and %2 from
        // the first row found.
        const struct
        {
            const char *sql;
            const char *refuz;
        } verificari[] = {
            {"select data_doc_sursa as data_doc,tip_doc_sursa as tip_doc,nr_doc_sursa as nr_doc from doc_creare"
             " where data_doc=:pdata_doc and tip_doc=:ptip_doc and nr_doc=:pnr_doc  and tip_doc_sursa='AVZ_C'",
             "Nu se admite AWB! Factura este generata din %1 %2."},
            // the source notes of its lines, to name them
            {"select distinct data_doc_initial as data_doc,tip_doc_initial as tip_doc,nr_doc_initial as nr_doc"
             " from doc_poz  where data_doc=:pdata_doc and tip_doc=:ptip_doc"
             " and nr_doc=:pnr_doc and tip_doc_initial='AVZ_C'",
             "Nu se admite AWB! Factura are pozitii din %1 %2."},
        };
        // One shared query object serves both checks. It is closed and its SQL replaced on every
        // round, so whatever it held before is lost.
        data::Query *q = dmAWB->dsVerifFactGenerata;
        const TdmAWB::DocKey k = docKey(t.doc);
        for (const auto &v : verificari) {
            q->close();
            q->setSQL(QString::fromLatin1(v.sql));
            q->setParam(QStringLiteral("pdata_doc"), k.dataDoc);
            q->setParam(QStringLiteral("ptip_doc"), k.tipDoc);
            q->setParam(QStringLiteral("pnr_doc"), k.nrDoc);
            q->open();
            // An empty result means no such origin exists. Only when both queries come back empty
            // does the emission go on.
            if (!q->isEmpty()) {
                w->clearStatus();
                // the document the user would look for, not the table that told
                throw ui::UserError(QString::fromLatin1(v.refuz).arg(q->fieldByName(QStringLiteral("tip_doc")).asString(),
                                                                     q->fieldByName(QStringLiteral("nr_doc")).asString()));
            }
        }
    }

    // ---- "FAN": the user picks the lines, the FAN Courier dialog sends them
    void emiteFan()
    {
        // This is a two-step flow: wAwbTrimite lets the user pick lines for the document key, then
        // the lines checked in dmAWB->dsAwbPoz feed the courier dialog.
        garzi(true);
        const TdmAWB::DocKey k = docKey(t.doc);
        wAwbTrimite->paramDataDoc = k.dataDoc;
        wAwbTrimite->paramTipDoc = k.tipDoc;
        wAwbTrimite->paramNrDoc = k.nrDoc;
        // Cancelling the first dialog leaves the status and both lists untouched.
        if (ui::execModal(wAwbTrimite) != ui::mrOk)
            return;

        const awb::LiniiBifate alese = awb::liniiBifate(dmAWB->dsAwbPoz);
        if (alese.empty())
            throw ui::UserError(
                QStringLiteral("Nu ati selectat nici un articol stocabil sau nu aveti articole de selectat."));

        // Every parameter is reset here, including a cleared multi-document list, so nothing from
        // an earlier use of the shared dialog carries over.
        TwAwbFanCourierTrimite *d = wAwbFanCourierTrimite;
        d->paramMultiDoc = false;
        d->paramDocumente.clear();
        d->paramUnDocCuScv = TdmAWB::docLinesList(k, alese.linii);
        d->paramDataDoc = k.dataDoc;
        d->paramTipDoc = k.tipDoc;
        d->paramNrDoc = k.nrDoc;
        d->paramSecvente = alese.secvente();
        d->paramNrDocBaza = nrDocBaza(t.doc);
        // The weight and the cash-on-delivery sums pass through awb::greutateInSus and
        // awb::rambursLaBani before the dialog sees them.
        d->paramGreutateTotala = awb::greutateInSus(alese.greutate);
        d->paramRamburs = awb::rambursLaBani(alese.ramburs);
        d->paramDenScurtaAgg = alese.denScurtaAgg();
        d->paramModLivrareMarfaDoc = str(t.doc, "mod_livrare_marfa");

        // The AWB numbers are captured before the dialog opens, so reportNewAwb can name only the
        // ones it added.
        const QSet<QString> before = awbNumbers(t.awb);
        const int rezultat = ui::execModal(d);
        // Only an OK result re-reads the AWB list and reports. The lines are re-read on every path
        // after the dialog.
        if (rezultat == ui::mrOk) {
            refreshAndReload(t.awb, t.awbLink);
            reportNewAwb(before);
        }
        // lines may have been marked even by an attempt the user then gave up on
        refreshAndReload(t.linii, t.liniiLink);
    }

    // ---- "DPD" and "SMD": the server sums up the whole document
    TdmAWB::InfoCurier infoDocument(QString &documente)
    {
        // info.documente is copied into documente and passed to the dialog alongside the info.
        TdmAWB::InfoCurier info = dmAWB->getInfoCurier(TdmAWB::docKeyList({docKey(t.doc)}));
        documente = info.documente; // with the lines the totals are of
        return info;
    }

    void emiteDpd()
    {
        garzi(true);
        QString documente;
        const TdmAWB::InfoCurier info = infoDocument(documente);
        const QSet<QString> before = awbNumbers(t.awb);
        // ShowFor returning false leaves the status and both lists as they were.
        if (wAwbDpdTrimite->ShowFor(info, documente)) {
            refreshAwbThenLines(t);
            reportNewAwb(before);
        }
    }

    void emiteSmd()
    {
        garzi(false);
        QString documente;
        const TdmAWB::InfoCurier info = infoDocument(documente);
        const QSet<QString> before = awbNumbers(t.awb);
        if (wAwbSamedayTrimite->ShowFor(info, documente, nrDocBaza(t.doc))) {
            refreshAwbThenLines(t);
            reportNewAwb(before);
        }
    }

    // A successful emission closes its dialog: the status line names what it made.
    void reportNewAwb(const QSet<QString> &before)
    {
        // The new numbers are the set difference, sorted. For example, before {A1} and after {A1,
        // A2, A3} gives "S-au emis AWB-urile A2, A3." When the list shows no new number, a generic
        // sentence is used.
        QStringList made = (awbNumbers(t.awb) - before).values();
        made.sort();
        if (made.isEmpty())
            setStatus(QStringLiteral("AWB-ul a fost emis."));
        else
            setStatus((made.size() == 1 ? QStringLiteral("S-a emis AWB-ul ") : QStringLiteral("S-au emis AWB-urile ")) +
                      made.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }

    // Every status set by an action is bound to t.doc, so it goes away when the user moves to
    // another document or tab.
    void setStatus(const QString &text) { w->setAwbStatus(t.doc, text); }

    // ---- labels
    void printPdf()
    {
        // The AWB selected in the panel's grid decides the account and the routine used. Each
        // routine returns the path of the label it produced.
        if (!t.awb->active() || t.awb->isEmpty())
            throw ui::UserError(QStringLiteral("Nu aveti AWB."));
        const AwbCont c = awbCurent(t.awb);
        QString fisier;
        if (c.firma == kFan)
            fisier = fmxProcAWB->fncFanCourierPrintAWBApi(c.clientId, c.user, c.pass, c.baseUrl, c.awb);
        else if (c.firma == kDpd)
            fisier = fmxProcAWB->fncDPDPrintAWB(c.clientId, c.user, c.pass, c.baseUrl + QStringLiteral("/print?"),
                                                c.awb);
        else if (c.firma == kSameDay)
            fisier = fmxProcAWB->fncSameDayPrintAwb(QStringLiteral("pdf"), c.awb);
        else
            return;
        openLabel(fisier);
    }

    void printHtml()
    {
        // refused like the PDF: silence would leave the user wondering
        if (!t.awb->active() || t.awb->isEmpty())
            throw ui::UserError(QStringLiteral("Nu aveti AWB."));
        const AwbCont c = awbCurent(t.awb);
        QString fisier;
        if (c.firma == kFan) {
            fisier = fmxProcAWB->fncFanCourierPrintAWB_htmlApi(c.clientId, c.user, c.pass, c.baseUrl, c.awb);
        } else if (c.firma == kSameDay) {
            fisier = fmxProcAWB->fncSameDayPrintAwb(QStringLiteral("html"), c.awb);
        } else if (c.firma == kDpd) {
            // For kDpd the user is pointed to the PDF button, and nothing is opened.
            ui::showMessage(QStringLiteral(
                "Awb-urile de la DPD se pot printa doar in format PDF. Folositi butonul \"Print AWB - PDF\""));
            return;
        } else {
            return;
        }
        openLabel(fisier);
    }

    // ---- status
    void getStatus()
    {
        // kFan shows the server's answer in a message, kDpd is refused, and kSameDay has its
        // status fetched and the AWB list re-read.
        if (!t.awb->active() || t.awb->isEmpty())
            throw ui::UserError(QStringLiteral("Acest document nu are AWB."));
        const AwbCont c = awbCurent(t.awb);
        if (c.firma == kFan) {
            ui::showMessage(ui::quoteServer(
                QString(), fmxProcAWB->fncFanCourierGetStatusAWBApi(c.clientId, c.user, c.pass, c.baseUrl, c.awb)));
        } else if (c.firma == kDpd) {
            throw ui::UserError(QStringLiteral("Get Status nu a fost implementat pentru firma de curier DPD."));
        } else if (c.firma == kSameDay) {
            fmxProcAWB->GetStatusAWBSameDay(c.awb);
            t.awb->refresh();
        }
    }

    // ---- deletion at the courier, then here
    void sterge()
    {
        if (!t.awb->active() || t.awb->isEmpty())
            throw ui::UserError(QStringLiteral("Nu aveti AWB-uri de sters."));
        const AwbCont c = awbCurent(t.awb);
        // The question defaults to "No", and refusing leaves the line "Stergere anulata." tied to
        // the document.
        if (!confirmYes(QStringLiteral("Doriti sa stergeti AWB-ul %1 (%2)?").arg(c.awb, c.firma))) {
            setStatus(QStringLiteral("Stergere anulata."));
            return;
        }
        // Whatever happens next, the status line tells this deletion's outcome, not an older one.
        const QString esuat = QStringLiteral("Stergerea AWB-ului %1: ").arg(c.awb);
        try {
            if (c.firma == kFan) {
                const QString r =
                    fmxProcAWB->fncFanCourierStergeAWBApi(c.clientId, c.user, c.pass, c.baseUrl, c.awb);
                // The kFan routine answers with text, and anything but "OK" counts as a refusal.
                // It is shown with the prefix and the lists are re-read, without an exception.
                if (r != QLatin1String("OK")) {
                    setStatus(esuat + r);
                    refreshAwbThenLines(t);
                    return;
                }
            } else if (c.firma == kDpd) {
                fmxProcAWB->fncDPDStergeAWB(c.clientId, c.user, c.pass,
                                            c.baseUrl + QStringLiteral("/shipment/cancel?"), c.awb);
            } else if (c.firma == kSameDay) {
                fmxProcAWB->fncSameDayStergeAWB(c.awb);
            } else {
                // nothing was asked of anyone: saying it was deleted would be false
                throw ui::UserError(QStringLiteral("Stergerea AWB nu este implementata pentru firma de curier ") +
                                    c.firma);
            }
        } catch (const std::exception &e) {
            // The failure is written to the status line before rethrowing. runAwbAction then sees
            // that the status changed and keeps this message beside the error box.
            setStatus(esuat + ui::errorText(e));
            throw;
        }
        // The kDpd and kSameDay calls count as successful when they return without throwing.
        setStatus(QStringLiteral("AWB-ul %1 a fost sters.").arg(c.awb));
        refreshAwbThenLines(t);
    }

private:
    TwDocsClienti *w;
    AwbTab t;
};

// Each button handler runs through here. If the action throws or shows an error box while the
// status line still holds what it held before, the earlier AWB outcome is dropped. For example,
// after "S-a emis AWB-ul X." a print that fails with "Nu aveti AWB." clears that line, while a
// deletion that writes its own failure keeps it.
void TwDocsClienti::runAwbAction(bool facturi, void (AwbActions::*action)())
{
    // A later action that fails, here or in the courier's dialog (which shows the failure and
    // stays open), leaves no earlier outcome beside its message; one that says its own failure
    // keeps it.
    const QString before = status();
    // The counter catches failures that a dialog shows itself without throwing, which a try block
    // alone would miss.
    const quint64 errors = ui::errorBoxesShown();
    const auto dropIfUnchanged = [&] {
        if (m_awbStatusDoc && status() == before)
            dropAwbStatus();
    };
    try {
        AwbActions a(this, facturi);
        (a.*action)();
    } catch (...) {
        dropIfUnchanged();
        throw;
    }
    if (ui::errorBoxesShown() != errors)
        dropIfUnchanged();
}

// Each button only chooses the tab, false for notes and true for invoices, and the action; all
// guards and status handling sit in AwbActions and runAwbAction.
void TwDocsClienti::ButtonEmiteAwbAvzCClick() { runAwbAction(false, &AwbActions::emiteFan); }
void TwDocsClienti::ButtonEmiteAwbAvzCDpdClick() { runAwbAction(false, &AwbActions::emiteDpd); }
void TwDocsClienti::ButtonEmiteAwbAvzCSmdClick() { runAwbAction(false, &AwbActions::emiteSmd); }
void TwDocsClienti::ButtonEmiteAwbFactCIClick() { runAwbAction(true, &AwbActions::emiteFan); }
void TwDocsClienti::ButtonEmiteAwbFactCIDpdClick() { runAwbAction(true, &AwbActions::emiteDpd); }
void TwDocsClienti::ButtonEmiteAwbFactCISmdClick() { runAwbAction(true, &AwbActions::emiteSmd); }
void TwDocsClienti::ButtonPrintAwbPdfAvzCClick() { runAwbAction(false, &AwbActions::printPdf); }
void TwDocsClienti::ButtonPrintAwbPdfFactCIClick() { runAwbAction(true, &AwbActions::printPdf); }
void TwDocsClienti::ButtonPrintAwbHtmlAvzCClick() { runAwbAction(false, &AwbActions::printHtml); }
void TwDocsClienti::ButtonPrintAwbHtmlFactCIClick() { runAwbAction(true, &AwbActions::printHtml); }
void TwDocsClienti::ButtonGetStatusAwbAvzCClick() { runAwbAction(false, &AwbActions::getStatus); }
void TwDocsClienti::ButtonGetStatusAwbFactCIClick() { runAwbAction(true, &AwbActions::getStatus); }
void TwDocsClienti::ButtonDeleteAwbAvzCClick() { runAwbAction(false, &AwbActions::sterge); }
void TwDocsClienti::ButtonDeleteAwbFactCIClick() { runAwbAction(true, &AwbActions::sterge); }
