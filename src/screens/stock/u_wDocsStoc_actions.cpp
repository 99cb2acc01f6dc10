// Actions of the stock-documents browser on the current document: stock posting and its
// views, printing, the generations, the editors and the price check, adding articles, and the
// "Menu" entries (scanning, the outside warehouse).

#include "database/WmsOrder.h"
#include "database/u_dmCon.h"
#include "database/u_dmQiv_stoc.h"
#include "forms/BrowserKit.h"
#include "screens/app/u_mArticolCauta.h"
#include "screens/documents/u_wDocVerificaPretFurnizor.h"
#include "screens/documents/u_wScadStocOf.h"
#include "screens/documents/u_wVeziScadereStoc.h"
#include "screens/documents/u_wVizualizareScanari.h"
#include "screens/stock/u_wDifTransferMarfa.h"
#include "screens/stock/u_wDocCmdWmsR.h"
#include "screens/stock/u_wDocPozCmdWmsR.h"
#include "screens/stock/u_wDocsStoc.h"
#include "screens/stock/u_wGenDocDinDoc_CmdWmsR.h"
#include "services/reports/u_fmxProcedures.h"
#include "services/wms/WmsOrderSend.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/Expander.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>

using namespace browser;

namespace {

// The only WMS name for which sending and cancelling go ahead; it is compared as exact,
// case-sensitive text.
const QString kCrosspoint = QStringLiteral("Crosspoint");

// Date, kind and number together identify a stock document; a default DocKey (null date, empty
// strings) is passed when no document is current.
struct DocKey
{
    QDate dataDoc;
    QString tipDoc;
    QString nrDoc;
};

// All helpers below read the row the cursor is on at call time, so they follow any refresh or move
// made just before.
data::Query *docs() { return dmQiv_stoc->dsDocStoc; }

QString text(const char *field)
{
    return docs()->fieldByName(QLatin1String(field)).asString();
}

bool isNull(const char *field)
{
    return docs()->fieldByName(QLatin1String(field)).isNull();
}

// The kind of the current document; empty when the list shows none.
QString currentKind()
{
    // Checks that the list is open and has rows before reading, so callers may use it with no
    // prior requireRows; an empty list yields an empty kind that then appears in their messages.
    return docs()->active() && !docs()->isEmpty() ? text("tip_doc") : QString();
}

DocKey currentKey()
{
    // Reads the current row with no check; callers first make sure a row exists, or guard as
    // ButtonVeziScanariClick does.
    return {docs()->fieldByName(QStringLiteral("data_doc")).asDate(), text("tip_doc"), text("nr_doc")};
}

void setKeyParams(data::Sql *sql, const DocKey &k)
{
    // These parameter names are shared by PgSQLAnularePrint and PgSQLIncepeScanarea, the two
    // statements that take the key this way.
    sql->setParam(QStringLiteral("pDataDoc"), k.dataDoc);
    sql->setParam(QStringLiteral("pTipDoc"), k.tipDoc);
    sql->setParam(QStringLiteral("pNrDoc"), k.nrDoc);
}

template<typename Form>
void setKey(Form *form, const DocKey &k)
{
    // Accepts any form that has public pDataDoc, pTipDoc and pNrDoc members; a form lacking one
    // fails to compile.
    form->pDataDoc = k.dataDoc;
    form->pTipDoc = k.tipDoc;
    form->pNrDoc = k.nrDoc;
}

// Forms made at start-up; a process that did not make one (a test of the browser alone) gets
// it on first use.
template<typename Form>
Form *instance(Form *&global)
{
    // The pointer is taken by reference, so a form created here is stored in the global and reused
    // on later calls; it is never deleted here.
    if (!global)
        global = new Form;
    return global;
}

} // namespace

// ==================================================================== stock

void TwDocsStoc::Button1Click()
{
    // Posting asks requireStockDocument with Posted::Refused, while the cancel below asks
    // Posted::Required; the check runs before the key is read.
    requireStockDocument(Posted::Refused);
    const DocKey k = currentKey();
    data::StoredProc *p = dmQiv_stoc->o_stoc_scad;
    // This procedure takes parameters named vdata_doc, vtip_doc and vnr_doc, unlike the cancel
    // procedure's p-prefixed names; they must match the procedure's own.
    p->setParam(QStringLiteral("vdata_doc"), k.dataDoc);
    p->setParam(QStringLiteral("vtip_doc"), k.tipDoc);
    p->setParam(QStringLiteral("vnr_doc"), k.nrDoc);
    p->execute();
    setStatus(QStringLiteral("Scazut din stoc"));
    refreshList();
}

void TwDocsStoc::Button2Click()
{
    requireStockDocument(Posted::Required);
    const DocKey k = currentKey();
    data::StoredProc *p = dmQiv_stoc->o_stoc_scad_anul;
    // The cancel also records the current user as pemitent.
    p->setParam(QStringLiteral("pemitent"), dmCon->glUser);
    p->setParam(QStringLiteral("pdatadoc"), k.dataDoc);
    p->setParam(QStringLiteral("ptipdoc"), k.tipDoc);
    p->setParam(QStringLiteral("pnrdoc"), k.nrDoc);
    p->execute();
    setStatus(QStringLiteral("Anulat scazut din stoc"));
    refreshList();
}

void TwDocsStoc::ButtonBtScadeStocOfClick()
{
    requireStockDocument(Posted::Refused);
    // The dialog is reused across clicks, so the key and source warehouse are set again before
    // each showing.
    TwScadStocOf *dlg = instance(wScadStocOf);
    setKey(dlg, currentKey());
    dlg->pMagSursa = text("magazie_sursa");
    // Only an OK close re-reads the list; a cancelled dialog leaves it as it was.
    ui::showModal(dlg, [this](int result) {
        if (result == ui::mrOk)
            refreshList();
    });
}

void TwDocsStoc::ButtonBtVeziScadereaClick()
{
    requireStockDocument(Posted::Required);
    TwVeziScadereStoc *view = instance(wVeziScadereStoc);
    setKey(view, currentKey());
    // Besides the key, the view receives the document's WMS service.
    view->pWmsServiciu = text("wms_serviciu");
    // a window already open shows the new document at once (showing it again would not re-read)
    if (view->isVisible())
        view->FormShow();
    // Non-modal, so the browser stays usable while the view is open.
    ui::showNonModal(view);
}

void TwDocsStoc::ButtonVeziScanariClick()
{
    // one more window per click; the earlier ones stay open
    wVizualizareScanari = new TwVizualizareScanari;
    // With no current document, the new window gets an empty key.
    const bool any = docs()->active() && !docs()->isEmpty();
    setKey(wVizualizareScanari, any ? currentKey() : DocKey{});
    wVizualizareScanari->show();
}

void TwDocsStoc::ButtonVerificaPreturiClick()
{
    // Needs a current row; the kind test then admits exactly four kinds, matched case-sensitively.
    requireRows(docs());
    const QString kind = text("tip_doc");
    if (!QStringList{QStringLiteral("FactFI"), QStringLiteral("FactFE"), QStringLiteral("AVZ_F"),
                     QStringLiteral("CmdWmsR")}
             .contains(kind))
        throw ui::UserError(
            QStringLiteral("Verificarea de pret se face doar pentru documentele: FactFI, FactFE, AVZ_F, CmdWmsR"));
    TwDocVerificaPretFurnizor *dlg = instance(wDocVerificaPretFurnizor);
    setKey(dlg, currentKey());
    // The result is ignored, so both the list and its lines grid are re-read however the dialog
    // was closed.
    dlg->ShowModal([this](int) {
        refreshList();
        refreshAndReload(dmQiv_stoc->dsDocPozStoc, LinkGridToDataSourcedsDocPozStoc);
    });
}

// ==================================================================== printing

void TwDocsStoc::ButtonPrintClick()
{
    // Printing needs a typed report selected in dsRaportTipizate.
    if (!dsRaportTipizate->active() || dsRaportTipizate->isEmpty())
        throw ui::UserError(QStringLiteral("Nu aveti nici un raport tipizat."));
    const DocKey k = currentKey();
    // Example: tipizat "T1" and document number "45" give "T1_", then the date as yyyy-MM-dd, then
    // "_nr_45".
    const QString fileName = dsRaportTipizate->fieldByName(QStringLiteral("tipizat")).asString() + QLatin1Char('_') +
                             k.dataDoc.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_nr_") + k.nrDoc;
    // The report passed to printDocNume comes from the selected row's r_java_service column.
    const QString report = dsRaportTipizate->fieldByName(QStringLiteral("r_java_service")).asString();
    fmxProcedures->printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, true, report, fileName, QStringLiteral("open"), 1);
    // The list is re-read after printing, so it shows the document as it is now stored.
    refreshList();
    setStatus(QStringLiteral("Printat"));
}

void TwDocsStoc::ButtonAnuleazaPrintClick()
{
    // The right to change the print date is checked before anything is read.
    if (!dmCon->glEuDaNuModifDataListare)
        throw ui::UserError(QStringLiteral("Nu aveti drepturi de a modifica data listarii!"));
    // The document is read again, so the data_listare test below uses the stored value;
    // requireRows follows because the re-read can leave the list empty.
    refreshChosenDocument();
    requireRows(docs());
    if (isNull("data_listare")) {
        // Cleared before the refusal, so no earlier outcome stays on show beside it.
        clearStatus();
        throw ui::UserError(QStringLiteral("Document nu este printat..."));
    }
    setKeyParams(dmQiv_stoc->PgSQLAnularePrint, currentKey());
    dmQiv_stoc->PgSQLAnularePrint->execute();
    refreshList();
    setStatus(QStringLiteral("Printare anulata"));
}

// ==================================================================== generations

void TwDocsStoc::Button5Click()
{
    const QString kind = currentKind();
    // Only Cmd_F documents generate a CmdWmsR; other kinds, and an empty list, get a message
    // rather than an error.
    if (kind != QLatin1String("Cmd_F")) {
        ui::showMessage(QStringLiteral("Nu se genereaza \"CmdWmsR\" pentru ") + kind);
        return;
    }
    refreshChosenDocument();
    const DocKey k = currentKey();
    data::StoredProc *p = dmQiv_stoc->o_gen_cmdWmsR_din_cmdF;
    p->setParam(QStringLiteral("pemitent"), dmCon->glUser);
    p->setParam(QStringLiteral("pdatadocsursa"), k.dataDoc);
    p->setParam(QStringLiteral("ptipdocsursa"), k.tipDoc);
    p->setParam(QStringLiteral("pnrdocsursa"), k.nrDoc);
    // The new order is dated today and has kind CmdWmsR; its number is passed empty and read back
    // from the procedure's pnrdocdest output.
    p->setParam(QStringLiteral("pdatadocdest"), QDate::currentDate());
    p->setParam(QStringLiteral("ptipdocdest"), QStringLiteral("CmdWmsR"));
    p->setParam(QStringLiteral("pnrdocdest"), QString(QLatin1String("")));
    p->execute();
    const QString nr = p->outputByName(QStringLiteral("pnrdocdest")).toString();
    refreshList();
    // The destinations grid is reloaded, so the new CmdWmsR appears there as well as in the
    // message.
    refreshAndReload(dmQiv_stoc->dsDocCreareDest, LinkGridToDataSourcedsDocCreareDest);
    ui::showMessage(QStringLiteral("S-a generat CmdWmsR nr. ") + nr);
}

void TwDocsStoc::ButtonGenDocClick()
{
    const QString kind = currentKind();
    if (kind != QLatin1String("CmdWmsR")) {
        ui::showMessage(QStringLiteral("Nu se genereaza doc pentru ") + kind);
        return;
    }
    refreshChosenDocument();
    const DocKey k = currentKey();
    TwGenDocDinDoc_CmdWmsR *dlg = instance(wGenDocDinDoc_CmdWmsR);
    // The number field starts as the source order's number; the user may change it before OK.
    dlg->Edit1->setText(k.nrDoc);
    dlg->pMonedaDefaultLaPartener = text("moneda_default_la_partener");
    // The key is captured by value, so the generation uses the document current at the click even
    // if the list moves while the dialog is open.
    ui::showModal(dlg, [this, dlg, k](int result) {
        if (result != ui::mrOk)
            return;
        data::StoredProc *p = dmQiv_stoc->o_gen_factf_din_cmdWmsR;
        p->setParam(QStringLiteral("pemitent"), dmCon->glUser);
        p->setParam(QStringLiteral("pdatadocsursa"), k.dataDoc);
        p->setParam(QStringLiteral("ptipdocsursa"), k.tipDoc);
        p->setParam(QStringLiteral("pnrdocsursa"), k.nrDoc);
        // DataDoc() falls back to today when the date editor was left empty.
        p->setParam(QStringLiteral("pdatadocdest"), dlg->DataDoc());
        // The kind is passed as shown, including "AVZ_F Transfer".
        p->setParam(QStringLiteral("ptipdocdest"), dlg->ComboBoxTipDoc->currentText());
        p->setParam(QStringLiteral("pnrdocdest"), dlg->Edit1->text());
        p->setParam(QStringLiteral("pmonedadest"), dlg->ComboBoxMoneda->currentText());
        p->execute();
        refreshList();
        refreshAndReload(dmQiv_stoc->dsDocCreareDest, LinkGridToDataSourcedsDocCreareDest);
    });
}

// ==================================================================== editors and lines

void TwDocsStoc::ButtonStocCmdWmsRClick()
{
    // Needs a current document; unlike the lines editor below, a new editor window is made on each
    // click.
    requireRows(docs());
    // a further editor per click; the earlier ones stay open on the same current document
    wDocCmdWmsR = new TwDocCmdWmsR;
    ui::showNonModal(wDocCmdWmsR);
}

void TwDocsStoc::Button3Click()
{
    requireRows(docs());
    // The lines editor is a single instance, reused and shown again on each click.
    ui::showNonModal(instance(wDocPozCmdWmsR));
}

void TwDocsStoc::ButtonDifTrMarfaClick()
{
    // The source links of the current document; when this dataset is closed or empty, the view
    // gets a null date and empty source strings.
    data::Dataset *src = dmQiv_stoc->dsDocCreareSurse;
    TwDifTransferMarfa *view = instance(wDifTransferMarfa);
    const bool anyDoc = docs()->active() && !docs()->isEmpty();
    const DocKey k = anyDoc ? currentKey() : DocKey{};
    view->paramDataDoc = k.dataDoc;
    view->paramTipDoc = k.tipDoc;
    view->paramNrDoc = k.nrDoc;
    const bool anySource = src->active() && !src->isEmpty();
    view->paramDataDocSursa = anySource ? src->fieldByName(QStringLiteral("data_doc_sursa")).asDate() : QDate();
    view->paramTipDocSursa = anySource ? src->fieldByName(QStringLiteral("tip_doc_sursa")).asString() : QString();
    view->paramNrDocSursa = anySource ? src->fieldByName(QStringLiteral("nr_doc_sursa")).asString() : QString();
    // Modal: the browser waits until the view closes.
    ui::execModal(view);
}

// Appends the chosen articles as lines of the current document; supplier-priced kinds start at
// price 0, the others leave the price empty.
void TwDocsStoc::Button4Click()
{
    // Built once, on the first call; the kinds are compared exactly against each new line's
    // tip_doc.
    static const QStringList zeroPrice{QStringLiteral("NIR"), QStringLiteral("NP"), QStringLiteral("FactFI"),
                                       QStringLiteral("FactFE")};
    addArticles(dmQiv_stoc->dsDocPozStoc, LinkGridToDataSourcedsDocPozStoc,
                [](data::Dataset &line, const data::Dataset &selected) {
                    // Runs once per added line, with the chosen article's row; the VAT percent is
                    // copied from the article onto the line.
                    line.fieldByName(QStringLiteral("proc_tva"))
                        .setValue(selected.fieldByName(QStringLiteral("proc_tva")).value());
                    // The kind is read from the new line itself, not from the document list.
                    if (zeroPrice.contains(line.fieldByName(QStringLiteral("tip_doc")).asString()))
                        line.fieldByName(QStringLiteral("pret")).setValue(0);
                });
}

// ==================================================================== menu: scanning and the outside warehouse

void TwDocsStoc::TreeViewItemIncepeScanareClick()
{
    requireRows(docs());
    refreshChosenDocument();
    // Checked twice: first that there is a document at all, then again because re-reading it may
    // leave the list empty.
    requireRows(docs());
    // The test uses the freshly read document, so a warehouse made external since the list was
    // loaded is refused.
    if (!isNull("wms_serviciu")) {
        clearStatus(); // the document was just read again: no earlier outcome stays beside the refusal
        throw ui::UserError(QStringLiteral("Magazia sursa a documentului = ") + text("magazie_sursa") +
                            QStringLiteral(", este o magazie externalizata ") + text("wms_serviciu") +
                            QStringLiteral(". La magaziile exernalizate nu se completeaza data_incepe_scanare."));
    }
    // A start date already set is never overwritten.
    if (!isNull("data_incepe_scanare")) {
        clearStatus();
        throw ui::UserError(QStringLiteral("Documentul are deja completata data_incepe_scanare"));
    }
    setKeyParams(dmQiv_stoc->PgSQLIncepeScanarea, currentKey());
    dmQiv_stoc->PgSQLIncepeScanarea->execute();
    refreshList();
    setStatus(QStringLiteral("Data_incepe_scanare a fost completata."));
    // The menu collapses only after success; any refusal throws before this line, so the menu
    // stays open.
    ExpanderMenuStoc->setExpanded(false);
}

void TwDocsStoc::TreeViewItemWmsTransmiteClick()
{
    requireRows(docs());
    refreshChosenDocument();
    requireRows(docs());
    // The service comes from the freshly read row; a document with no service also takes the
    // unknown-service path below, since its text differs from kCrosspoint.
    const QString service = text("wms_serviciu");
    const DocKey k = currentKey();
    // This statement's connection serves both the already-sent check and the send.
    data::Connection *con = dmQiv_stoc->PgSQLDocStocExternINS->connection();
    if (service != kCrosspoint) {
        clearStatus();
        // a document already sent (to another service, say) is told so before the service is judged
        wmsOrder::requireNotSent(con, k.dataDoc, k.tipDoc, k.nrDoc);
        throw ui::UserError(QStringLiteral("Serviciu WMS necunoscut = ") + service +
                            QStringLiteral("  , la magazia sursa"));
    }
    // Each order is claimed for the document before it goes to the warehouse and recorded with
    // its answer (see wmsOrder::send): a second user, a second press or a failed recording never
    // sends it twice.
    const auto prepare = [&] {
        const QString partner = text("partener");
        // A document with no partner skips the partner post and goes straight to its articles.
        if (!partner.isEmpty()) {
            QString unused;
            try {
                // The true flag is the esteFurnizor argument of PostPartener, so the partner goes
                // out as a supplier.
                fmxProcWmsCrosspoint->PostPartener(partner, true, unused);
            } catch (const std::exception &e) {
                throw ui::UserError(QStringLiteral("Eroare transmitere partener = ") + ui::errorText(e), ui::errorDetails(e));
            }
        }
        // the articles of all the document's lines, as they stand now: a filter on the lines grid
        // must not keep an article of the order from the warehouse
        QStringList articles;
        data::Query *lines = dmQiv_stoc->dsDocPozStoc;
        if (lines->active()) {
            // The filter flag is kept and the grid detached, and the scope guard restores both,
            // even when reading a line throws.
            const bool filtered = lines->filtered();
            lines->disableControls();
            const auto restore = qScopeGuard([lines, filtered] {
                lines->setFiltered(filtered);
                lines->enableControls();
            });
            lines->setFiltered(false);
            for (lines->first(); !lines->eof(); lines->next())
                articles << lines->fieldByName(QStringLiteral("articol")).asString();
        }
        // The posts run after the scope guard has restored the filter and controls, so the grid is
        // back to normal during the network calls.
        for (const QString &article : std::as_const(articles)) {
            QString unused;
            try {
                fmxProcWmsCrosspoint->PostArticol(article, unused);
            } catch (const std::exception &e) {
                throw ui::UserError(QStringLiteral("Eroare transmitere articol = ") + ui::errorText(e), ui::errorDetails(e));
            }
        }
    };
    // send's outcome, which statusText later turns into the message shown.
    wmsOrder::Press done;
    try {
        done = wmsOrder::send(*con, service, k.dataDoc, k.tipDoc, k.nrDoc, prepare, outside::askUser);
    } catch (const wmsOrder::NothingToSend &) {
        clearStatus();
        // nothing went to the warehouse: the document must not look sent
        throw ui::UserError(QStringLiteral("Nu s-a generat nicio comanda pentru ") + service + QStringLiteral(" la ") +
                            k.tipDoc + QStringLiteral(" nr. ") + k.nrDoc +
                            QStringLiteral("; transmiterea nu a fost inregistrata."));
    } catch (...) {
        clearStatus();
        throw;
    }
    refreshList();
    setStatus(wmsOrder::statusText(done, service, QStringLiteral("Comanda")));
    ExpanderMenuStoc->setExpanded(false);
}

void TwDocsStoc::TreeViewItemWmsAnuleazaClick()
{
    requireRows(docs());
    refreshChosenDocument();
    requireRows(docs());
    // Only a document that has a wms_data_comanda_livrare can have its transmission cancelled.
    if (isNull("wms_data_comanda_livrare")) {
        clearStatus();
        throw ui::UserError(QStringLiteral("Document netransmis catre WMS."));
    }
    // Here the firm in firma_externalizare_stoc decides, not wms_serviciu; DSV gets its own
    // refusal ahead of the general unknown-WMS one.
    const QString firma = text("firma_externalizare_stoc");
    if (firma == QLatin1String("DSV")) {
        clearStatus();
        throw ui::UserError(QStringLiteral("Nu se poate anula transmiterea la DSV."));
    }
    if (firma != kCrosspoint) {
        clearStatus();
        throw ui::UserError(QStringLiteral("WMS necunoscut."));
    }
    // On a No, nothing is deleted and the status says so; either way the menu collapses.
    if (ui::confirm(QStringLiteral("Doriti sa anulati transmiterea?"))) {
        const DocKey k = currentKey();
        // The static helper receives both delete statements and the key.
        TdmQiv_stoc::stergeTransmitereaWms(dmQiv_stoc->PgSQLDocStocExternDEL, dmQiv_stoc->PgSQLDocPozMarfaTmDel,
                                           k.dataDoc, k.tipDoc, k.nrDoc);
        setStatus(QStringLiteral("Comanda de livrare a fost anulata in QIV."));
        refreshList();
    } else {
        setStatus(QStringLiteral("Stergerea transmiterii a fost anulata."));
    }
    ExpanderMenuStoc->setExpanded(false);
}
