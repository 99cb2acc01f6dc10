// Stock operations of the browser: operate a delivery note or invoice in stock (in one server
// call or with the user's lot choice), cancel that, the same for its consumption ("BC")
// document, the view of how it was consumed, and the two stock buttons of an order's linked
// documents. The stock rules themselves are server functions.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/documents/u_wScadStocOf.h"
#include "screens/documents/u_wVeziScadereStoc.h"

#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QPushButton>

namespace {

const QString kScazut = QStringLiteral("Scazut din stoc");
const QString kAnulat = QStringLiteral("Anulat scazut din stoc");
const QString kNuEsteScazut = QStringLiteral("Documentul nu este scazut din stoc.");

// A document's key as the stock functions take it.
struct DocKey
{
    QVariant dataDoc; // null when there is no row
    QString tipDoc;
    QString nrDoc;
};

// The key of ds's current row; an empty key when ds is closed or has no rows.
DocKey keyOf(const data::Dataset *ds)
{
    if (!ds || !ds->active() || ds->isEmpty())
        return {};
    const data::Field &d = ds->fieldByName(QStringLiteral("data_doc"));
    return {d.isNull() ? QVariant() : QVariant(d.asDate()), ds->fieldByName(QStringLiteral("tip_doc")).asString(),
            ds->fieldByName(QStringLiteral("nr_doc")).asString()};
}

bool stockDateNull(const data::Dataset *ds)
{
    return !ds || !ds->active() || ds->isEmpty() || ds->fieldByName(QStringLiteral("data_stoc")).isNull();
}

// One of the two document tabs the stock actions work on.
struct StockTab
{
    data::Query *master;
    data::DatasetModel *link;
    data::Query *bc;
};

StockTab avizeTab(TwDocsClienti *w)
{
    return {dmQiv_cl->dsDocClientiAvzC, w->LinkGridToDataSourcebsDocClientiAvzC, dmQiv_cl->dsBcAsocScadStocOfAvzC};
}

StockTab facturiTab(TwDocsClienti *w)
{
    return {dmQiv_cl->dsDocClientiFactCI, w->LinkGridToDataSourcebsDocClientiFactCI,
            dmQiv_cl->dsBcAsocScadStocOfFactCI};
}

// What every successful action on a tab shows: the master's new data_stoc and its BC list.
void refreshTab(const StockTab &t)
{
    TwDocsClienti::refreshAndReload(t.master, t.link);
    t.bc->refresh();
}

void callScadPlusBc(const DocKey &k)
{
    data::StoredProc *p = dmQiv_cl->o_stoc_scad_plus_bc;
    p->setParam(QStringLiteral("pDataDoc"), k.dataDoc);
    p->setParam(QStringLiteral("pTipDoc"), k.tipDoc);
    p->setParam(QStringLiteral("pNrDoc"), k.nrDoc);
    p->execute();
}

void callAnulPlusBc(const DocKey &k)
{
    data::StoredProc *p = dmQiv_cl->o_stoc_scad_anul_plus_bc;
    p->setParam(QStringLiteral("pEmitent"), dmCon->glUser);
    p->setParam(QStringLiteral("pDataDoc"), k.dataDoc);
    p->setParam(QStringLiteral("pTipDoc"), k.tipDoc);
    p->setParam(QStringLiteral("pNrDoc"), k.nrDoc);
    p->execute();
}

void callScad(const DocKey &k)
{
    data::StoredProc *p = dmQiv_cl->o_stoc_scad;
    p->setParam(QStringLiteral("vData_doc"), k.dataDoc);
    p->setParam(QStringLiteral("vTip_doc"), k.tipDoc);
    p->setParam(QStringLiteral("vNr_doc"), k.nrDoc);
    p->execute();
}

void callAnul(const DocKey &k)
{
    data::StoredProc *p = dmQiv_cl->o_stoc_scad_anul;
    p->setParam(QStringLiteral("pEmitent"), dmCon->glUser);
    p->setParam(QStringLiteral("pDataDoc"), k.dataDoc);
    p->setParam(QStringLiteral("pTipDoc"), k.tipDoc);
    p->setParam(QStringLiteral("pNrDoc"), k.nrDoc);
    p->execute();
}

void scadeStoc(TwDocsClienti *w, const StockTab &t)
{
    TwDocsClienti::requireRows(t.master);
    TwDocsClienti::requireNotEditing(t.master);
    // the server decides what an already operated document gets; its refusal is shown both
    // beside the buttons and in a message box, and nothing is re-read
    try {
        callScadPlusBc(keyOf(t.master));
    } catch (const std::exception &e) {
        const QString message = ui::errorText(e);
        w->setStatus(message);
        throw ui::UserError(message);
    }
    w->setStatus(kScazut);
    refreshTab(t);
}

void anuleazaStoc(TwDocsClienti *w, const StockTab &t)
{
    TwDocsClienti::requireRows(t.master);
    TwDocsClienti::requireNotEditing(t.master);
    if (stockDateNull(t.master))
        throw ui::UserError(kNuEsteScazut);
    callAnulPlusBc(keyOf(t.master));
    w->setStatus(kAnulat);
    refreshTab(t);
}

// Only the BC document: the note or invoice itself is not touched, so its row may be in edit.
void anuleazaStocBc(TwDocsClienti *w, const StockTab &t)
{
    TwDocsClienti::requireRows(t.master);
    if (stockDateNull(t.bc))
        throw ui::UserError(kNuEsteScazut);
    callAnul(keyOf(t.bc));
    w->setStatus(kAnulat);
    t.bc->refresh();
}

TwScadStocOf *scadStocOfDialog()
{
    if (!wScadStocOf)
        wScadStocOf = new TwScadStocOf;
    return wScadStocOf;
}

// Shows the consumption-by-offer dialog for ds's current row; afterOk runs once it consumed.
void showScadStocOf(const data::Dataset *ds, const std::function<void()> &afterOk)
{
    TwScadStocOf *dlg = scadStocOfDialog();
    const DocKey k = keyOf(ds);
    dlg->pDataDoc = k.dataDoc.toDate();
    dlg->pTipDoc = k.tipDoc;
    dlg->pNrDoc = k.nrDoc;
    dlg->pMagSursa = ds->fieldByName(QStringLiteral("magazie_sursa")).asString();
    ui::showModal(dlg, [&afterOk](int result) {
        if (result == ui::mrOk)
            afterOk();
    });
}

void scadeStocOf(const StockTab &t)
{
    TwDocsClienti::requireRows(t.master);
    showScadStocOf(t.master, [&t] { refreshTab(t); });
}

void scadeStocOfBc(const StockTab &t)
{
    TwDocsClienti::requireRows(t.master);
    // none or several BC documents: nothing to choose from, and nothing said
    if (!t.bc->active() || t.bc->recordCount() != 1)
        return;
    showScadStocOf(t.bc, [&t] { t.bc->refresh(); });
}

void veziScaderea(const StockTab &t)
{
    TwDocsClienti::requireRows(t.master);
    TwDocsClienti::requireNotEditing(t.master);
    if (stockDateNull(t.master))
        throw ui::UserError(kNuEsteScazut);
    if (!wVeziScadereStoc)
        wVeziScadereStoc = new TwVeziScadereStoc;
    TwVeziScadereStoc *view = wVeziScadereStoc;
    const DocKey k = keyOf(t.master);
    view->pDataDoc = k.dataDoc.toDate();
    view->pTipDoc = k.tipDoc;
    view->pNrDoc = k.nrDoc;
    view->pWmsServiciu = t.master->fieldByName(QStringLiteral("wms_serviciu")).asString();
    // a window already open shows the new document at once (showing it again would not re-read)
    if (view->isVisible())
        view->FormShow();
    else
        view->show();
    view->raise();
    view->activateWindow();
}

} // namespace

void TwDocsClienti::ButtonAvzScadeStocClick() { scadeStoc(this, avizeTab(this)); }
void TwDocsClienti::ButtonFactScadeStocClick() { scadeStoc(this, facturiTab(this)); }
void TwDocsClienti::ButtonAvzAnuleazaScadStocClick() { anuleazaStoc(this, avizeTab(this)); }
void TwDocsClienti::ButtonFactAnuleazaScadStocClick() { anuleazaStoc(this, facturiTab(this)); }
void TwDocsClienti::ButtonAvzAnuleazaScadStocBCClick() { anuleazaStocBc(this, avizeTab(this)); }
void TwDocsClienti::ButtonFactAnuleazaStocBcClick() { anuleazaStocBc(this, facturiTab(this)); }
void TwDocsClienti::ButtonScadeStocOfClick() { scadeStocOf(avizeTab(this)); }
void TwDocsClienti::ButtonFactScadeStocOfClick() { scadeStocOf(facturiTab(this)); }
void TwDocsClienti::ButtonScadeStocOfBcClick() { scadeStocOfBc(avizeTab(this)); }
void TwDocsClienti::ButtonFactScadeStocOfBcClick() { scadeStocOfBc(facturiTab(this)); }
void TwDocsClienti::ButtonAvzVeziScadereaClick() { veziScaderea(avizeTab(this)); }
void TwDocsClienti::ButtonFactVeziScadereaClick() { veziScaderea(facturiTab(this)); }

// The linked documents of an order: no guard and no question; with no linked row the key is
// empty and the server answers for it.
void TwDocsClienti::ButtonCmdDocAsocScadStocClick()
{
    callScad(keyOf(dmQiv_cl->dsCmdRefAvzFact));
    setStatus(kScazut);
    refreshAndReload(dmQiv_cl->dsCmdRefAvzFact, LinkGridToDataSourceBindSourceDB3);
}

void TwDocsClienti::ButtonCmdDocAsocAnulStocClick()
{
    callAnul(keyOf(dmQiv_cl->dsCmdRefAvzFact));
    setStatus(kAnulat);
    refreshAndReload(dmQiv_cl->dsCmdRefAvzFact, LinkGridToDataSourceBindSourceDB3);
}

void TwDocsClienti::connectStockActions()
{
    setAction(ButtonAvzScadeStoc, [this] { ButtonAvzScadeStocClick(); });
    setAction(ButtonFactScadeStoc, [this] { ButtonFactScadeStocClick(); });
    setAction(ButtonAvzAnuleazaScadStoc, [this] { ButtonAvzAnuleazaScadStocClick(); });
    setAction(ButtonFactAnuleazaScadStoc, [this] { ButtonFactAnuleazaScadStocClick(); });
    setAction(ButtonAvzAnuleazaScadStocBC, [this] { ButtonAvzAnuleazaScadStocBCClick(); });
    setAction(ButtonFactAnuleazaStocBc, [this] { ButtonFactAnuleazaStocBcClick(); });
    setAction(ButtonScadeStocOf, [this] { ButtonScadeStocOfClick(); });
    setAction(ButtonFactScadeStocOf, [this] { ButtonFactScadeStocOfClick(); });
    setAction(ButtonScadeStocOfBc, [this] { ButtonScadeStocOfBcClick(); });
    setAction(ButtonFactScadeStocOfBc, [this] { ButtonFactScadeStocOfBcClick(); });
    setAction(ButtonAvzVeziScaderea, [this] { ButtonAvzVeziScadereaClick(); });
    setAction(ButtonFactVeziScaderea, [this] { ButtonFactVeziScadereaClick(); });
    setAction(ButtonCmdDocAsocScadStoc, [this] { ButtonCmdDocAsocScadStocClick(); });
    setAction(ButtonCmdDocAsocAnulStoc, [this] { ButtonCmdDocAsocAnulStocClick(); });
}
