// Dispatch of delivery notes and invoices to the Crosspoint WMS: the "WMS - livreaza", "WMS -
// anuleaza" and "WMS - (r)scanat partial" entries of both menus, the URL panel's buttons and the
// "DocumenteWMS" tab.

#include "database/WmsOrder.h"
#include "database/u_dmQiv_cl.h"
#include "database/u_dmQiv_stoc.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/stock/u_wDialogAvizCrosspoint.h"
#include "screens/stock/u_wDialogFactCrosspoint.h"
#include "services/couriers/u_fmxProcAWB.h"
#include "services/downloads/u_fmxProcURL.h"
#include "services/reports/u_fmxProcedures.h"
#include "services/wms/WmsOrderSend.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/data/DatasetModel.h"
#include "platform/ui/Expander.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

// The only WMS service that wmsLivreaza sends to, and the only stock firm that wmsAnuleaza cancels
// at.
const QString kCrosspoint = QStringLiteral("Crosspoint");
// An AWB label PDF can be fetched and attached only when the AWB row's courier equals this name.
const QString kFanCourier = QStringLiteral("Fan Courier");

// Reads a field of the current row as a string. Used for nearly every key and text field read
// below.
QString str(const data::Dataset *ds, const char *field)
{
    return ds->fieldByName(QString::fromLatin1(field)).asString();
}

// The eight URL edits of a tab in the order the extension check reads them, with the names its
// message gives them.
enum UrlIdx { uAviz, uFact, uAwb, uDConf, uCmdCL, uDispLiv, uCertECO, uCBNotif, uCount };
// This array is indexed by UrlIdx, so its eight entries must stay in the enum's order. It supplies
// the name that the extension error message shows for each address.
const char *const kUrlNames[] = {"Aviz", "Fact", "AWB", "DConf", "CmdCL", "DispLiv", "CertECO", "CB/Notif"};

// Extension of the address's last segment (after the last slash, backslash or colon), as written;
// empty when the segment has no dot.
QString urlExtension(const QString &url)
{
    // Stays at -1 when the address has no separator, so the whole text becomes the name.
    qsizetype cut = -1;
    for (QChar c : {QChar('/'), QChar('\\'), QChar(':')})
        cut = std::max(cut, url.lastIndexOf(c));
    const QString name = url.mid(cut + 1);
    const qsizetype dot = name.lastIndexOf(QChar('.'));
    // Only the part after the last dot is kept, so "a.tar.gz" gives "gz". Case is kept as written:
    // "aviz.PDF" gives "PDF".
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Stops the browser from taking input (and so from moving the rows a dispatch reads) while the
// event loop runs between sends.
class InputLock
{
public:
    // The widget is disabled for the lock's lifetime and re-enabled by the destructor, including
    // when an exception leaves the scope.
    explicit InputLock(QWidget *w) : m_w(w) { m_w->setEnabled(false); }
    ~InputLock() { m_w->setEnabled(true); }
    // Copying is deleted so that exactly one object re-enables the widget.
    InputLock(const InputLock &) = delete;
    InputLock &operator=(const InputLock &) = delete;

private:
    // Not owned: the lock only toggles the enabled state of a widget that outlives it.
    QWidget *m_w;
};

} // namespace

// Everything the two tabs do differently.
struct TwDocsClienti::DispatchTab
{
    // True for the delivery-note (Aviz) tab and false for the invoice (FactCI) tab. It decides
    // which dialog, labels and send order wmsLivreaza uses.
    bool aviz;
    // The document list, its lines and its AWB row for the tab. The lines are walked for article
    // sends; the AWB row feeds the Fan Courier label.
    data::Query *master, *lines, *awb;
    // The grid binding that is refreshed and reloaded after each action, so the tab shows the new
    // state.
    data::DatasetModel *link;
    ui::Expander *expander;
    // The URL edits, held in UrlIdx order so that has(i), ext[i] and kUrlNames[i] all refer to the
    // same address.
    std::array<QLineEdit *, uCount> urls;
    // Read and restored around the refresh in wmsLivreaza, like the URL texts.
    QCheckBox *emiteAwb;
};

// Picks one of two fixed widget sets. Each URL list is written in UrlIdx order (Aviz, Fact, Awb,
// DConf, CmdCL, DispLiv, CertECO, CBNotif); reordering it would attach addresses under the wrong
// names.
TwDocsClienti::DispatchTab TwDocsClienti::dispatchTab(bool aviz) const
{
    if (aviz)
        return {true,
                dmQiv_cl->dsDocClientiAvzC,
                dmQiv_cl->dsDocPozClientiAvzC,
                dmQiv_cl->dsAwbAvzC,
                LinkGridToDataSourcebsDocClientiAvzC,
                ExpanderMenuAvz,
                {EditAvzUrlAviz, EditAvzUrlFact, EditAvzUrlAwb, EditAvzUrlDConf, EditAvzUrlCmdCL, EditAvzUrlDispLiv,
                 EditAvzUrlCertECO, EditAvzUrlCBNotif},
                CheckBoxAvzClientulEmiteAwb};
    return {false,
            dmQiv_cl->dsDocClientiFactCI,
            dmQiv_cl->dsDocPozClientiFactCI,
            dmQiv_cl->dsAwbFactCI,
            LinkGridToDataSourcebsDocClientiFactCI,
            ExpanderMenuFactCI,
            {EditFactUrlAviz, EditFactUrlFact, EditFactUrlAwb, EditFactUrlDConf, EditFactUrlCmdCL, EditFactUrlDispLiv,
             EditFactUrlCertECO, EditFactUrlCBNotif},
            CheckBoxFactClientulEmiteAwb};
}

// Wires both tabs' menu entries, the sixteen URL open/clear buttons and the DocumenteWMS tab
// controls to their handlers.
void TwDocsClienti::connectDispatchActions()
{
    setMenuAction(TreeViewItemMenuAvizWmsLivreaza, [this] { TreeViewItemMenuAvizWmsLivreazaClick(); });
    setMenuAction(TreeViewItemMenuFactWmsLivreaza, [this] { TreeViewItemMenuFactWmsLivreazaClick(); });
    setMenuAction(TreeViewItemMenuAvizWmsAnuleazaLivrarea, [this] { TreeViewItemMenuAvizWmsAnuleazaLivrareaClick(); });
    setMenuAction(TreeViewItemMenuFactWmsAnuleazaLivrarea, [this] { TreeViewItemMenuFactWmsAnuleazaLivrareaClick(); });
    setMenuAction(TreeViewItemMenuAvizWmsRScanatPartial, [this] { TreeViewItemMenuAvizWmsRScanatPartialClick(); });
    setMenuAction(TreeViewItemMenuFactWmsRScanatPartial, [this] { TreeViewItemMenuFactWmsRScanatPartialClick(); });

    // The three arrays pair by index: edit i belongs to open[i] and clear[i]. Their order differs
    // from UrlIdx, which is harmless as long as all three keep the same order.
    const std::array<QLineEdit *, 16> edits{EditAvzUrlAwb,     EditAvzUrlAviz,    EditAvzUrlFact,     EditAvzUrlDConf,
                                            EditAvzUrlCmdCL,   EditAvzUrlDispLiv, EditAvzUrlCertECO,  EditAvzUrlCBNotif,
                                            EditFactUrlAwb,    EditFactUrlAviz,   EditFactUrlFact,    EditFactUrlDConf,
                                            EditFactUrlCmdCL,  EditFactUrlDispLiv, EditFactUrlCertECO, EditFactUrlCBNotif};
    const std::array<QToolButton *, 16> open{
        EditButtonAvzUrlAwb,   EditButtonAvzUrlAviz,    EditButtonAvzUrlFact,    EditButtonAvzUrlDConf,
        EditButtonAvzUrlCmdCL, EditButtonAvzUrlDispLiv, EditButtonAvzUrlCertECO, EditButtonAvzUrlCBNotif,
        EditButtonFactUrlAwb,  EditButtonFactUrlAviz,   EditButtonFactUrlFact,   EditButtonFactUrlDConf,
        EditButtonFactUrlCmdCL, EditButtonFactUrlDispLiv, EditButtonFactUrlCertECO, EditButtonFactUrlCBNotif};
    const std::array<QToolButton *, 16> clear{
        ClearEditButtonAvzUrlAwb,    ClearEditButtonAvzUrlAviz,    ClearEditButtonAvzUrlFact,
        ClearEditButtonAvzUrlDConf,  ClearEditButtonAvzUrlCmdCL,   ClearEditButtonAvzUrlDispLiv,
        ClearEditButtonAvzUrlCertECO, ClearEditButtonAvzUrlCBNotif, ClearEditButtonFactUrlAwb,
        ClearEditButtonFactUrlAviz,  ClearEditButtonFactUrlFact,   ClearEditButtonFactUrlDConf,
        ClearEditButtonFactUrlCmdCL, ClearEditButtonFactUrlDispLiv, ClearEditButtonFactUrlCertECO,
        ClearEditButtonFactUrlCBNotif};
    for (size_t i = 0; i < edits.size(); ++i) {
        QLineEdit *e = edits[i];
        // Each lambda captures its own edit pointer, so each button acts only on its own address.
        setAction(open[i], [this, e] { UrlEditButtonClick(e); });
        // Clearing needs no access to the screen, so only the edit is captured.
        setAction(clear[i], [e] { e->clear(); });
    }

    setAction(Button18, [this] { Button18Click(); });
    setAction(ButtonDocWmsFilter, [this] { ButtonDocWmsFilterClick(); });
    setAction(ButtonExport, [this] { ButtonExportClick(); });
    // The signal carries the clicked tab index, so the WMS document list is refreshed only when
    // the DocumenteWMS tab itself is clicked.
    connect(TabControl1, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index == tabDocumenteWms)
            ui::runGuarded([this] { TabItem11Click(); });
    });
}

// These six handlers only choose the tab: true selects the delivery-note widgets, false selects
// the invoice ones.
void TwDocsClienti::TreeViewItemMenuAvizWmsLivreazaClick() { wmsLivreaza(true); }
void TwDocsClienti::TreeViewItemMenuFactWmsLivreazaClick() { wmsLivreaza(false); }
void TwDocsClienti::TreeViewItemMenuAvizWmsAnuleazaLivrareaClick() { wmsAnuleaza(true); }
void TwDocsClienti::TreeViewItemMenuFactWmsAnuleazaLivrareaClick() { wmsAnuleaza(false); }
void TwDocsClienti::TreeViewItemMenuAvizWmsRScanatPartialClick() { wmsRScanatPartial(true); }
void TwDocsClienti::TreeViewItemMenuFactWmsRScanatPartialClick() { wmsRScanatPartial(false); }

void TwDocsClienti::UrlEditButtonClick(QLineEdit *edit)
{
    // The edit text is first resolved to a file, then handed to the platform opener.
    const QString file = fmxProcURL->GetFileFromURL(edit->text());
    ui::openUrlOrFile(file);
}

// Binds the search date to the list, then opens or refreshes it and reloads the grid.
// TabItem11Click refreshes without rebinding, so it keeps the last date chosen here.
void TwDocsClienti::Button18Click()
{
    data::Query *list = dmQiv_cl->dsDocStocExtern;
    list->setParam(QStringLiteral("pDataDoc"), DateEditCautaDocs->readDate());
    openOrRefresh(list);
    reloadGrid(LinkGridToDataSourceBindSourceDB8);
}

void TwDocsClienti::TabItem11Click()
{
    refreshAndReload(dmQiv_cl->dsDocStocExtern, LinkGridToDataSourceBindSourceDB8);
}

void TwDocsClienti::ButtonDocWmsFilterClick()
{
    // The filter applies to the same list and grid that Button18Click and TabItem11Click load.
    showFilter(QStringLiteral("Filtru - Documente WMS"), ButtonDocWmsFilter, LinkGridToDataSourceBindSourceDB8,
               LabelFilterFDocWms, dmQiv_cl->dsDocStocExtern);
}

void TwDocsClienti::ButtonExportClick()
{
    showExport(dmQiv_cl->dsDocStocExtern, QStringLiteral("ExportDocumenteWMS"));
}

namespace {

// Binds the three-part document key (date, type, number) that the per-document statements use as
// parameters.
void keyParams(data::Sql *sql, const data::Dataset *master)
{
    sql->setParam(QStringLiteral("pDataDoc"), master->fieldByName(QStringLiteral("data_doc")).asDate());
    sql->setParam(QStringLiteral("pTipDoc"), str(master, "tip_doc"));
    sql->setParam(QStringLiteral("pNrDoc"), str(master, "nr_doc"));
}

// Name of the selected report of the pair chosen by currency; refused when none is selected, as
// a PDF cannot be rendered without one.
QString reportName(QComboBox *lei, QComboBox *valuta, const QString &moneda, const QString &what)
{
    // "Lei" selects the first combo; any other currency, such as "EUR", selects the
    // foreign-currency combo.
    QComboBox *combo = moneda == QLatin1String("Lei") ? lei : valuta;
    // An empty selection (index -1) is treated like a blank name, so both cases lead to the
    // refusal below.
    const QString name = combo->currentIndex() < 0 ? QString() : combo->currentText();
    if (name.isEmpty())
        throw ui::UserError(QStringLiteral("Selectati un raport pentru ") + what + QStringLiteral(" (moneda ") + moneda +
                            QStringLiteral(")"));
    return name;
}

} // namespace

// The flow is: refresh the chosen row and check it, record an order that was kept earlier, preset
// and show the tab's dialog, validate everything that can be checked up front, then send either
// the attachments alone or the order together with its partner, article and attachment posts.
void TwDocsClienti::wmsLivreaza(bool aviz)
{
    const DispatchTab t = dispatchTab(aviz);
    data::Query *m = t.master;
    // Refused while the row is being edited, since the send reads the row's values.
    requireNotEditing(m);

    // the free URL texts outlive the refresh; the bound ones are put back as the user left them
    std::array<QString, uCount> texts;
    for (int i = 0; i < uCount; ++i)
        texts[i] = t.urls[i]->text();
    // The "client issues AWB" box is saved and restored around the refresh, like the URL texts.
    const bool emiteAwb = t.emiteAwb->isChecked();
    refreshChosen(m, t.link);
    for (int i = 0; i < uCount; ++i)
        t.urls[i]->setText(texts[i]);
    t.emiteAwb->setChecked(emiteAwb);
    // Checked after the refresh, because the refresh can leave the list without a row.
    requireRows(m);

    // A document with a cancellation date is never sent. The status is cleared first so that no
    // old progress text stays beside the error.
    if (!m->fieldByName(QStringLiteral("data_anulare")).isNull()) {
        clearStatus();
        throw ui::UserError(QStringLiteral("Document anulat, nu se transmite catre WMS!"));
    }
    clearStatus();

    const QDate dataDoc = m->fieldByName(QStringLiteral("data_doc")).asDate();
    const QString tipDoc = str(m, "tip_doc"), nrDoc = str(m, "nr_doc"), partener = str(m, "partener"),
                  partenerPL = str(m, "partener_punct_lucru"), moneda = str(m, "moneda"),
                  wms = str(m, "wms_serviciu");
    // Only Crosspoint is handled. Any other wms_serviciu value, including an empty one, is refused
    // before anything is sent.
    if (wms != kCrosspoint) {
        clearStatus();
        throw ui::UserError(QStringLiteral("Serviciu WMS necunoscut = ") + wms + QStringLiteral("  , la magazia sursa"));
    }

    // An order the warehouse accepted but that is not recorded is recorded now: nothing is sent.
    data::Connection *con = dmQiv_cl->PgSQLDocStocExternINS->connection();
    // The same confirmation callback goes to both recordKept and send, so each question reaches
    // the user the same way.
    const outside::Confirm confirm = outside::askUser;
    // When an order the warehouse accepted is found unrecorded, it is recorded and reported, and
    // the handler returns without showing the dialog.
    if (const auto kept = wmsOrder::recordKept(*con, dataDoc, tipDoc, nrDoc, confirm)) {
        setStatus(*kept);
        refreshAndReload(m, t.link);
        collapseMenu(t.expander);
        return;
    }

    // presets
    auto has = [&](int i) { return !t.urls[i]->text().isEmpty(); };
    // A box that is preset off is also disabled, so the user can untick a preset option but cannot
    // tick one that the presets ruled out.
    auto set = [](QCheckBox *box, bool on) {
        box->setChecked(on);
        box->setEnabled(on);
    };
    // What the document still needs: nothing once its orders are recorded, unless a delivery was
    // recorded while its return was refused, or the document changed since.
    const wmsOrder::Plan plan = wmsOrder::plan(con, dataDoc, tipDoc, nrDoc);
    // The order box is preset off and disabled only when the order is recorded and the plan has no
    // work left.
    const bool cmdSent = plan.recorded.exists && !plan.hasWork();
    // an order whose outcome is unknown is asked about first, alone: its lines are no new ones
    std::optional<wmsOrder::KeptOrder> waiting;
    // Asks the ledger about this single document only. Any pending WMS entry is turned into the
    // order the user is asked about first.
    if (const auto p = outside::Ledger(*con).pendingFor(outside::kWms, {{dataDoc, tipDoc, nrDoc}}))
        waiting = wmsOrder::keptOrder(*p);
    // Label priority: a pending order first, then a return-only order, then a document changed
    // since it was sent; otherwise the label is empty.
    const QString cmdNote =
        waiting ? QStringLiteral("Comanda %1 asteapta raspuns: se intreaba intai de ea").arg(waiting->name)
        : plan.returnOnly() ? QStringLiteral("Comanda de livrare a fost transmisa; se transmite doar comanda de retur")
        : plan.recorded.exists && !cmdSent
            ? QStringLiteral("Documentul s-a schimbat dupa transmitere; se transmit doar pozitiile noi")
            : QString();
    // Appended only to the "already sent" label, when the plan no longer needs the return order.
    const QString returnGone = plan.returnNoLongerNeeded()
                                   ? QStringLiteral("; comanda de retur nu mai este necesara")
                                   : QString();
    // An AWB counts only when its query is open, has a row and the awb field is filled.
    const bool awbRow = t.awb->active() && !t.awb->isEmpty() && !t.awb->fieldByName(QStringLiteral("awb")).isNull();
    const bool awbFan = awbRow && str(t.awb, "firma_curier") == kFanCourier;
    // The note stays empty only for a Fan Courier AWB; otherwise it says why no label PDF can be
    // attached.
    const QString awbNote = awbRow ? (awbFan ? QString() : QStringLiteral("Eticheta AWB doar pentru Fan Courier"))
                                   : QStringLiteral("Nu aveti AWB");
    // The associated-document list. Only the delivery-note tab reads it, to find the invoice that
    // goes with the note.
    data::Query *asoc = dmQiv_cl->dsDocAsocAvzC;

    // bAvizPdf starts as nullptr because the invoice dialog has no delivery-note PDF box. Every
    // later use of it checks for null first.
    QCheckBox *bCmd, *bAvizPdf = nullptr, *bFactPdf, *bAwbPdf, *bDConfPdf, *bAvizExt, *bFactExt, *bAwbExt, *bDConfExt,
        *bCcc, *bDLiv, *bCeco, *bCbn;
    if (aviz) {
        TwDialogAvizCrosspoint *d = wDialogAvizCrosspoint;
        d->paramDataDoc = dataDoc;
        d->paramTipDoc = tipDoc;
        d->paramNrDoc = nrDoc;
        d->paramPartener = partener;
        d->paramPartenerPL = partenerPL;
        // Comma-separated assignments: these only map the Aviz dialog's boxes onto the shared
        // pointers.
        bCmd = d->CheckBoxCmdL, bAvizPdf = d->CheckBoxAviz, bFactPdf = d->CheckBoxFact, bAwbPdf = d->CheckBoxAwb;
        bDConfPdf = d->CheckBoxDConf, bAvizExt = d->CheckBoxAvizExt, bFactExt = d->CheckBoxFactExt;
        bAwbExt = d->CheckBoxAwbExt, bDConfExt = d->CheckBoxDConfExt, bCcc = d->CheckBoxCopieCmdCl;
        bDLiv = d->CheckBoxDispLiv, bCeco = d->CheckBoxCertifEco, bCbn = d->CheckBoxCodBareNotif;
        set(bCmd, !cmdSent);
        d->LabelCmdL->setText(cmdSent ? QStringLiteral("Comanda de Livrare a fost deja transmisa") + returnGone
                                      : cmdNote);
        set(bAvizExt, has(uAviz));
        set(bAvizPdf, !has(uAviz));
        set(bFactExt, has(uFact));
        // A filled invoice address replaces the invoice PDF. Without an address, the PDF can be
        // ticked only when the associated document is a FactCI.
        if (has(uFact)) {
            set(bFactPdf, false);
            d->LabelFactura->clear();
        } else {
            const bool factAsoc = asoc->active() && !asoc->isEmpty() &&
                                  str(asoc, "tip_doc_asoc") == QLatin1String("FactCI");
            set(bFactPdf, factAsoc);
            d->LabelFactura->setText(factAsoc ? QString() : QStringLiteral("Selectati o factura asociata"));
        }
        set(bAwbExt, has(uAwb));
        set(bAwbPdf, !has(uAwb) && awbFan);
        // The AWB note is shown only when no AWB address was given.
        d->LabelAwb->setText(has(uAwb) ? QString() : awbNote);
    } else {
        // The invoice dialog gets the same key and partner parameters as the Aviz dialog.
        TwDialogFactCrosspoint *d = wDialogFactCrosspoint;
        d->paramDataDoc = dataDoc;
        d->paramTipDoc = tipDoc;
        d->paramNrDoc = nrDoc;
        d->paramPartener = partener;
        d->paramPartenerPL = partenerPL;
        // bAvizPdf is not set here and stays nullptr on this tab.
        bCmd = d->CheckBoxFactCmdL, bFactPdf = d->CheckBoxFactPDF, bAwbPdf = d->CheckBoxFactAwb;
        bDConfPdf = d->CheckBoxFactDConf, bAvizExt = d->CheckBoxAvizExt, bFactExt = d->CheckBoxFactExt;
        bAwbExt = d->CheckBoxAwbExt, bDConfExt = d->CheckBoxFactDConfExt, bCcc = d->CheckBoxFactCopieCmdCl;
        bDLiv = d->CheckBoxFactDispLiv, bCeco = d->CheckBoxFactCertifEco, bCbn = d->CheckBoxFactCodBareNotif;
        set(bCmd, !cmdSent);
        d->LabelFactCmdL->setText(cmdSent ? QStringLiteral("Comanda de livrare a fost deja transmisa") + returnGone
                                          : cmdNote);
        set(bAvizExt, has(uAviz));
        set(bFactExt, has(uFact));
        set(bFactPdf, !has(uFact));
        set(bAwbExt, has(uAwb));
        set(bAwbPdf, !has(uAwb) && awbFan);
        d->LabelFactAwb->setText(has(uAwb) ? QString() : awbNote);
    }
    set(bDConfExt, has(uDConf));
    set(bDConfPdf, !has(uDConf));
    set(bCcc, has(uCmdCL));
    set(bDLiv, has(uDispLiv));
    set(bCeco, has(uCertECO));
    set(bCbn, has(uCBNotif));

    // Any result other than OK abandons the action before anything has been sent.
    const int result = aviz ? wDialogAvizCrosspoint->ShowModal() : wDialogFactCrosspoint->ShowModal();
    if (result != ui::mrOk)
        return;

    // The order reference is the date as yyyy-MM-dd, then the type, the number and "(L)". It is
    // also the base for the names of the attached addresses, such as the reference followed by
    // "_Aviz".
    const QString id = dataDoc.toString(QStringLiteral("yyyy-MM-dd")) + tipDoc + nrDoc + QStringLiteral("(L)");

    // every non-empty address must name a PDF or text file, ticked or not
    std::array<QString, uCount> ext;
    // For example, "x/aviz.PDF" passes because the comparison is on the lowercase form, and the
    // extension is still sent as "PDF". "x/aviz.docx" throws the message "Extensie fisier Aviz
    // eronata=docx".
    for (int i = 0; i < uCount; ++i) {
        if (!has(i))
            continue;
        ext[i] = urlExtension(t.urls[i]->text());
        const QString lower = ext[i].toLower();
        if (lower != QLatin1String("pdf") && lower != QLatin1String("txt"))
            throw ui::UserError(QStringLiteral("Extensie fisier ") + QString::fromLatin1(kUrlNames[i]) +
                                QStringLiteral(" eronata=") + ext[i]);
    }

    // what is known before the first send is checked before it, so that a refusal sends nothing
    QString rptAviz, rptFact, awbNr;
    QDate asocData;
    QString asocTip, asocNr;
    // The delivery-note report is needed only on the Aviz tab, where the box exists.
    if (bAvizPdf && bAvizPdf->isChecked())
        rptAviz = reportName(ComboBoxRaportPrintAvzC, ComboBoxRaportPrintAvzCValuta, moneda, QStringLiteral("aviz"));
    // On the Aviz tab, the invoice PDF is printed from the associated invoice, and its own
    // currency picks the report combo.
    if (bFactPdf->isChecked()) {
        if (aviz) {
            if (!asoc->active() || asoc->isEmpty())
                throw ui::UserError(QStringLiteral("Selectati o factura asociata"));
            asocData = asoc->fieldByName(QStringLiteral("data_doc_asoc")).asDate();
            asocTip = str(asoc, "tip_doc_asoc");
            asocNr = str(asoc, "nr_doc_asoc");
            rptFact = reportName(ComboBoxRaportPrintFactCI, ComboBoxRaportPrintFactCIValuta, str(asoc, "moneda_asoc"),
                                 QStringLiteral("factura"));
        } else {
            rptFact = reportName(ComboBoxRaportPrintFactCI, ComboBoxRaportPrintFactCIValuta, moneda,
                                 QStringLiteral("factura"));
        }
    }
    // Checked again after the dialog, so a missing or non-Fan AWB is refused before the first
    // send.
    if (bAwbPdf->isChecked()) {
        if (!t.awb->active() || t.awb->isEmpty() || str(t.awb, "firma_curier") != kFanCourier)
            throw ui::UserError(QStringLiteral("Eticheta AWB doar pentru Fan Courier"));
        awbNr = str(t.awb, "awb");
    }

    // read before the event loop first runs between sends
    const bool juridica = m->fieldByName(QStringLiteral("da_nu_persoana_juridica")).asBoolean();
    // Decides whether the partner's work point is posted after the partner.
    const bool arePL = !m->fieldByName(QStringLiteral("partener_punct_lucru")).isNull();

    // The method name passed with every post of this press.
    const QString metoda = QStringLiteral("PostLivrare");
    // Held until the handler returns or throws, so the grid rows read by the lambdas cannot move
    // while events are processed.
    InputLock lock(this);
    QStringList attached; // what went to the warehouse at this press
    // Every progress text ends in ", ", which chopped(2) strips for the list of sent items. For
    // example, "AWB transmis, " adds "AWB transmis" to that list. processEvents lets the status
    // repaint between sends.
    auto progress = [&](const char *text) {
        const QString said = QString::fromUtf8(text);
        attached << said.chopped(2);
        setStatus(status() + said);
        QCoreApplication::processEvents();
    };
    // Sends a ticked address under the box's document type. It uses the extension found by the
    // check and the name formed by the order reference plus the suffix.
    auto link = [&](QCheckBox *box, int url, const char *tip, const char *suffix, const char *text) {
        if (!box->isChecked())
            return;
        fmxProcWmsCrosspoint->PostDocumentURL(id, metoda, t.urls[url]->text(), ext[url], QString::fromLatin1(tip),
                                              id + QString::fromLatin1(suffix));
        progress(text);
    };
    auto avizPdf = [&] {
        // The null check covers the invoice tab, where this box does not exist.
        if (!bAvizPdf || !bAvizPdf->isChecked())
            return;
        fmxProcWmsCrosspoint->PostDocument(id, metoda,
                                           fmxProcedures->getB64PrintDocNume(dataDoc, tipDoc, nrDoc, true, rptAviz),
                                           QStringLiteral("pdf"), QStringLiteral("AVIZ"), nrDoc);
        progress("AVIZ transmis, ");
    };
    auto factPdf = [&] {
        if (!bFactPdf->isChecked())
            return;
        // On the Aviz tab, the associated invoice's key and number are used, so the warehouse sees
        // the invoice's own number.
        const QString b64 = aviz ? fmxProcedures->getB64PrintDocNume(asocData, asocTip, asocNr, true, rptFact)
                                 : fmxProcedures->getB64PrintDocNume(dataDoc, tipDoc, nrDoc, true, rptFact);
        fmxProcWmsCrosspoint->PostDocument(id, metoda, b64, QStringLiteral("pdf"), QStringLiteral("FACTURA"),
                                           aviz ? asocNr : nrDoc);
        progress(aviz ? "Factura transmisa, " : "FACTURA transmisa, ");
    };
    auto awbPdf = [&] {
        if (!bAwbPdf->isChecked())
            return;
        // Fetches the label from Fan Courier with the credentials stored on the AWB row. The
        // service address is built as protocol, "://", then the stored address.
        const QString b64 = fmxProcAWB->fncFanCourierPrintAWBb64Api(
            str(t.awb, "client_id"), str(t.awb, "user_name"), str(t.awb, "user_pass"),
            str(t.awb, "protocol_transmisie") + QStringLiteral("://") + str(t.awb, "adresa_ip"), awbNr);
        fmxProcWmsCrosspoint->PostDocument(id, metoda, b64, QStringLiteral("pdf"), QStringLiteral("AWB"), awbNr);
        progress("AWB transmis, ");
    };
    auto dconfPdf = [&] {
        if (!bDConfPdf->isChecked())
            return;
        // This check runs at send time, so a refusal here can come after earlier attachments were
        // sent. The catch below then lists them.
        data::Query *r = dsRapTipizatDeclConf;
        if (!r->active() || r->recordCount() != 1)
            throw ui::UserError(QStringLiteral(
                "In tabela raport_tipizate exista 0 sau mai mult de o inregistrare la tipizatul \"DeclConf\""));
        fmxProcWmsCrosspoint->PostDocument(
            id, metoda, fmxProcedures->getB64PrintDocNume(dataDoc, tipDoc, nrDoc, true, str(r, "r_java_service")),
            QStringLiteral("pdf"), QStringLiteral("DConf"), nrDoc);
        progress("DConf transmis, ");
    };

    // The send order differs by tab: the Aviz tab starts with the delivery note, AWB and invoice,
    // while the invoice tab starts with the invoice, AWB and delivery-note address. Both tabs end
    // with the same five document types.
    const auto attachments = [&] {
        if (aviz) {
            avizPdf();
            link(bAvizExt, uAviz, "AVIZ", "_Aviz", "AvizUrlExt transmis, ");
            awbPdf();
            link(bAwbExt, uAwb, "AWB", "_Awb", "AwbUrlExt transmis, ");
            factPdf();
            link(bFactExt, uFact, "FACTURA", "_Fact", "FacturaUrlExt transmisa, ");
        } else {
            factPdf();
            link(bFactExt, uFact, "FACTURA", "_Fact", "FacturaUrlExt transmisa, ");
            awbPdf();
            link(bAwbExt, uAwb, "AWB", "_Awb", "AwbUrlExt transmis, ");
            link(bAvizExt, uAviz, "AVIZ", "_Aviz", "AvizUrlExt transmis, ");
        }
        dconfPdf();
        link(bDConfExt, uDConf, "DConf", "_DConf", "DConfExt transmis, ");
        link(bCcc, uCmdCL, "CCC", "_CCC", "CopieCmdCl transmis, ");
        link(bDLiv, uDispLiv, "DLiv", "_DLiv", "DispLiv transmis, ");
        link(bCeco, uCertECO, "CECO", "_CECO", "CertECO transmis, ");
        link(bCbn, uCBNotif, "CBN", "_CBN", "CB/Notif transmis, ");
    };
    // On the invoice tab the first entry is nullptr, which the predicate skips.
    const std::array<const QCheckBox *, 12> boxes{bAvizPdf, bFactPdf, bAwbPdf, bDConfPdf, bAvizExt, bFactExt,
                                                  bAwbExt,  bDConfExt, bCcc,  bDLiv,  bCeco,    bCbn};
    const bool anyAttachment =
        std::any_of(boxes.begin(), boxes.end(), [](const QCheckBox *b) { return b && b->isChecked(); });

    // With the order unticked, only the ticked attachments are sent, right away and without any
    // partner or article posts.
    if (!bCmd->isChecked()) {
        attachments();
        refreshAndReload(m, t.link);
        collapseMenu(t.expander);
        return;
    }
    {
        // The attachments travel with the order: they go once its pending work is settled and the
        // document claimed, right before the order itself (see wmsOrder::send), so that a press
        // that sends no order sends no attachment either. Each order is claimed for the document
        // before it goes to the warehouse and recorded with its answer: a second user, a second
        // press or a failed recording never sends it twice.
        const auto prepare = [&] {
            // Shared by the partner and article posts, which may write a message into it.
            QString mesaj;
            // Partners are posted only for legal entities. The work point follows only when the
            // row has one.
            if (juridica) {
                try {
                    fmxProcWmsCrosspoint->PostPartener(partener, false, mesaj);
                    if (arePL) {
                        try {
                            fmxProcWmsCrosspoint->PostPartenerPL(partener, partenerPL, mesaj);
                        } catch (const std::exception &e) {
                            throw ui::UserError(QStringLiteral("Eroare transmitere partenerPL = ") +
                                                ui::errorText(e), ui::errorDetails(e));
                        }
                    }
                } catch (const std::exception &e) {
                    throw ui::UserError(QStringLiteral("Eroare transmitere partener = ") + ui::errorText(e), ui::errorDetails(e));
                }
            }
            // Each line flagged se_transmite_wms has its article posted before the order. The
            // first failure stops the loop with the article error.
            data::Query *l = t.lines;
            if (!l->active())
                l->open();
            // The cursor position is saved so that the lines grid returns to the row the user had
            // selected.
            const int at = l->recNo();
            for (l->first(); !l->eof(); l->next()) {
                if (!l->fieldByName(QStringLiteral("se_transmite_wms")).asBoolean())
                    continue;
                try {
                    fmxProcWmsCrosspoint->PostArticol(str(l, "articol"), mesaj);
                } catch (const std::exception &e) {
                    throw ui::UserError(QStringLiteral("Eroare transmitere articol = ") + ui::errorText(e), ui::errorDetails(e));
                }
            }
            if (at > 0)
                l->setRecNo(at);
            // Attachments go last in the preparation, right before the order itself.
            attachments();
        };
        // Appended to the status whenever no order went, so the user knows the ticked attachments
        // did not go either.
        const QString notAttached = anyAttachment ? QStringLiteral(" Documentele bifate nu au fost transmise.")
                                                  : QString();
        try {
            // The order label differs by tab: "Comanda de Livrare" on the Aviz tab and "Comanda"
            // on the invoice tab.
            const wmsOrder::Press done = wmsOrder::send(*con, wms, dataDoc, tipDoc, nrDoc, prepare, confirm);
            setStatus(status() + wmsOrder::statusText(done, wms,
                                                      aviz ? QStringLiteral("Comanda de Livrare")
                                                           : QStringLiteral("Comanda")) +
                      (done.sent ? QString() : notAttached));
            // After a sent order, the five per-order addresses are cleared. The Aviz, invoice and
            // AWB addresses stay filled.
            if (done.sent)
                for (int i : {uDConf, uCmdCL, uDispLiv, uCertECO, uCBNotif})
                    t.urls[i]->clear();
        } catch (const wmsOrder::NothingToSend &) {
            // The send found nothing to deliver or return. The status says so, and the attachments
            // are reported as not sent.
            setStatus(status() + QStringLiteral("Nimic de transmis catre ") + wms +
                      QStringLiteral(": documentul nu are pozitii de livrat sau de returnat.") + notAttached);
        } catch (const std::exception &e) {
            // the message says what went with the order that stopped, and what did not
            const QString what = attached.isEmpty()
                                     ? notAttached.trimmed()
                                     : QStringLiteral("Documente transmise catre %1 la aceasta apasare: %2.")
                                           .arg(wms, attached.join(QStringLiteral(", ")));
            // With nothing sent and nothing ticked, the original error is rethrown unchanged.
            if (what.isEmpty())
                throw;
            throw ui::UserError(ui::errorText(e) + u'\n' + what, ui::errorDetails(e));
        }
    }

    // Reached after the order path, whether or not the order was sent, so the grid shows the
    // current state.
    refreshAndReload(m, t.link);
    collapseMenu(t.expander);
}

// Cancels only a document that has a delivery-order date. It checks the stock firm, not the WMS
// service, and asks the user before deleting the transmission records.
void TwDocsClienti::wmsAnuleaza(bool aviz)
{
    const DispatchTab t = dispatchTab(aviz);
    data::Query *m = t.master;
    requireNotEditing(m);
    refreshChosen(m, t.link);
    requireRows(m);
    if (m->fieldByName(QStringLiteral("wms_data_comanda_livrare")).isNull()) {
        clearStatus();
        throw ui::UserError(aviz ? QStringLiteral("Document netransmis catre WMS.")
                                 : QStringLiteral("Document netransmis catre WMS..."));
    }
    const QString firma = str(m, "firma_externalizare_stoc");
    // DSV transmissions are refused outright. Any firm other than Crosspoint is refused as
    // unknown.
    if (firma == QLatin1String("DSV"))
        throw ui::UserError(QStringLiteral("Nu se poate anula transmiterea la DSV."));
    if (firma != kCrosspoint)
        throw ui::UserError(QStringLiteral("WMS necunoscut."));
    // Declining still collapses the menu, and leaves a status saying the deletion was cancelled.
    if (!confirmYes(QStringLiteral("Doriti sa anulati transmiterea?"))) {
        setStatus(QStringLiteral("Stergerea transmiterii a fost anulata."));
    } else {
        // Deletes the transmission records keyed on the row's date, type and number, then reports
        // the order as cancelled in QIV.
        TdmQiv_stoc::stergeTransmitereaWms(dmQiv_cl->PgSQLDocStocExternDEL, dmQiv_cl->PgSQLDocPozMarfaTmDel,
                                           m->fieldByName(QStringLiteral("data_doc")).asDate(), str(m, "tip_doc"),
                                           str(m, "nr_doc"));
        setStatus(QStringLiteral("Comanda de livrare a fost anulata in QIV."));
        refreshAndReload(m, t.link);
    }
    collapseMenu(t.expander);
}

// Runs the partial-rescan statement on the current row without refreshing it first. It then
// refreshes and reads the state of the row the refresh leaves current.
void TwDocsClienti::wmsRScanatPartial(bool aviz)
{
    const DispatchTab t = dispatchTab(aviz);
    data::Query *m = t.master;
    requireNotEditing(m);
    requireRows(m);
    clearStatus();
    keyParams(dmQiv_cl->PgSQLRScanatPartial, m);
    dmQiv_cl->PgSQLRScanatPartial->execute();
    refreshAndReload(m, t.link);
    // The status is set only when the refreshed state equals "(r)scanat partial". Otherwise the
    // status stays cleared.
    if (str(m, "stare_cmd_wms") == QLatin1String("(r)scanat partial"))
        setStatus(QStringLiteral("La documentul nr. ") + str(m, "nr_doc") +
                  QStringLiteral(", i s-a modificat starea_cmd_wms in (r)scanat partial."));
    collapseMenu(t.expander);
}
