// The browser's document state actions: scanning start, order closing, cancelling and
// un-cancelling, clearing the print mark, deleting a document made from an order, the
// warehouse receipt order from a delivery note, and the dialogs that generate, copy, invoice,
// receive into stock or price-check a document or show its scans.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/documents/u_wAvzCNefactUnPartener.h"
#include "screens/documents/u_wCopiereDocRosuNegru.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/documents/u_wDocVerificaPret.h"
#include "screens/documents/u_wGenereazaDocDinDocClient.h"
#include "screens/documents/u_wNirDinAvzC.h"
#include "screens/documents/u_wVizualizareScanari.h"

#include "platform/data/Connection.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// A field of the current row; null on a closed or empty list (the key is then empty and no
// document matches it).
QVariant cur(const data::Dataset *ds, const QString &name)
{
    // The result is null for a null pointer, a closed list, an empty list or a null field, so
    // callers never read a missing row.
    if (!ds || !ds->active() || ds->isEmpty())
        return {};
    const data::Field &f = ds->fieldByName(name);
    return f.isNull() ? QVariant() : f.value();
}

bool curIsNull(const data::Dataset *ds, const QString &name)
{
    // On a closed or empty list this returns true, so checks such as "must be null" pass when
    // there is no document.
    return cur(ds, name).isNull();
}

QString curText(const data::Dataset *ds, const QString &name)
{
    const QVariant v = cur(ds, name);
    // A missing value gives a null QString, which textParam turns into a null parameter.
    return v.isNull() ? QString() : v.toString();
}

QDate curDate(const data::Dataset *ds, const QString &name)
{
    const QVariant v = cur(ds, name);
    return v.isNull() ? QDate() : v.toDate();
}

QVariant dateParam(const QDate &d)
{
    // An invalid date, which is what curDate returns for a missing value, becomes a null parameter
    // instead of a date.
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant textParam(const QString &s)
{
    // A null QString becomes a null parameter, so a missing value reaches the statement as NULL.
    return s.isNull() ? QVariant() : QVariant(s);
}

// The key of ds's current row as the parameters of a doc statement.
void setKeyParams(data::Sql *sql, const data::Dataset *ds)
{
    // The parameter names pDataDoc, pTipDoc and pNrDoc must match both the prepared statements and
    // the stillHolds query in stateAction.
    sql->setParam(QStringLiteral("pDataDoc"), dateParam(curDate(ds, QStringLiteral("data_doc"))));
    sql->setParam(QStringLiteral("pTipDoc"), textParam(curText(ds, QStringLiteral("tip_doc"))));
    sql->setParam(QStringLiteral("pNrDoc"), textParam(curText(ds, QStringLiteral("nr_doc"))));
}

template <typename Dlg>
void setKey(Dlg *dlg, const data::Dataset *ds)
{
    // Any dialog with members named pDataDoc, pTipDoc and pNrDoc works here; an empty list gives
    // an invalid date and null strings.
    dlg->pDataDoc = curDate(ds, QStringLiteral("data_doc"));
    dlg->pTipDoc = curText(ds, QStringLiteral("tip_doc"));
    dlg->pNrDoc = curText(ds, QStringLiteral("nr_doc"));
}

} // namespace

// ==================================================================== state timestamps

void TwDocsClienti::stateAction(const StateAction &a)
{
    // In order: a rights check when the action needs it, an editing check, a refusal for documents
    // of an outside warehouse when scanning, a re-read, the precondition on the stored row, and
    // finally a locked re-check and the change in one transaction.
    if (a.needsListingRight && !dmCon->glEuDaNuModifDataListare)
        throw ui::UserError(QStringLiteral("Nu aveti drepturi de a modifica data_listarii!"));
    requireNotEditing(a.master);
    // an outside warehouse scans by itself; judged on the row as shown
    if (a.scanning && !curIsNull(a.master, QStringLiteral("wms_serviciu")))
        throw ui::UserError(QStringLiteral("Magazia sursa a documentului = ") +
                            curText(a.master, QStringLiteral("magazie_sursa")) +
                            QStringLiteral(", este o magazie externalizata ") +
                            curText(a.master, QStringLiteral("wms_serviciu")) +
                            QStringLiteral(". La magaziile exernalizate nu se completeaza data_incepe_scanare."));

    // the precondition is tested on the stored state, not on what the grid showed
    refreshChosen(a.master, a.link);
    // no document (list empty or not searched yet): nothing to change, and no outcome to claim
    if (!a.master->active() || a.master->isEmpty()) {
        // The status is cleared and the method returns without an error message.
        clearStatus();
        return;
    }
    // For example, cancelling a note whose data_anulare is already set: mustBeNull is true and the
    // field is not null, so the action is refused with kDejaAnulat.
    if (curIsNull(a.master, a.field) != a.mustBeNull) {
        clearStatus();
        throw ui::UserError(a.refusal + (a.refusalWithNr ? curText(a.master, QStringLiteral("nr_doc")) : QString()));
    }
    // The statement takes its key from the row as re-read, not from the row the grid showed
    // before.
    setKeyParams(a.statement, a.master);
    // Another user may change the same timestamp between the re-read and the change: it is
    // tested again under a row lock, in one transaction with the change, so that of two users
    // acting at once the second gets the refusal instead of overwriting the first one's work.
    data::Sql stillHolds(a.statement->connection());
    // With field data_anulare and mustBeNull true, the query ends in "data_anulare is null for
    // update"; with mustBeNull false, it ends in "is not null". The field name is put into the SQL
    // text, so it must be a column of doc.
    stillHolds.setSQL(QStringLiteral("select 1 from doc where data_doc = :pDataDoc and tip_doc = :pTipDoc"
                                     " and nr_doc = :pNrDoc and %1 is %2null for update")
                          .arg(a.field, a.mustBeNull ? QString() : QStringLiteral("not ")));
    setKeyParams(&stillHolds, a.master);
    // The lock query and the statement use the same connection, so the lock holds until the change
    // is done. When no row matches, the lambda returns false and the statement is not executed.
    const bool changed = data::inTransaction(*a.statement->connection(), [&] {
        stillHolds.execute();
        if (stillHolds.outputRowCount() == 0)
            return false;
        a.statement->execute();
        return true;
    });
    if (!changed) {
        // The list is re-read so that the grid shows the other user's change, and then the same
        // refusal as the early check is thrown.
        refreshChosen(a.master, a.link);
        clearStatus();
        throw ui::UserError(a.refusal + (a.refusalWithNr ? curText(a.master, QStringLiteral("nr_doc")) : QString()));
    }
    // The success status is set only after the refresh, and the menu is collapsed only when the
    // action came from a menu.
    refreshAndReload(a.master, a.link);
    setStatus(a.outcome);
    if (a.menu)
        collapseMenu(a.menu);
}

namespace {
// These texts are shared by the delivery-note and invoice actions.
const QString kDejaScanare = QStringLiteral("Documentul are deja completata data_incepe_scanare");
const QString kScanareOk = QStringLiteral("Data_incepe_scanare a fost completata.");
const QString kDejaAnulat = QStringLiteral("Document deja anulat...");
const QString kNuAnulat = QStringLiteral("Document nu este anulat...");
const QString kNuPrintat = QStringLiteral("Document nu este printat...");
const QString kPrintAnulat = QStringLiteral("Printare anulata");
} // namespace

void TwDocsClienti::incepeScanarea(data::Query *master, data::DatasetModel *link)
{
    // The scanning start date must still be empty; these actions have no menu to collapse and are
    // the only ones that use the outside-warehouse check.
    stateAction({master, link, nullptr, dmQiv_cl->PgSQLIncepeScanarea, QStringLiteral("data_incepe_scanare"), true,
                 kDejaScanare, false, kScanareOk, false, true});
}

void TwDocsClienti::ButtonCmdIncepeScanClick()
{
    incepeScanarea(dmQiv_cl->dsDocClientiCmdC, LinkGridToDataSourcebsDocClientiCmdC);
}

void TwDocsClienti::ButtonAvzIncepeScanClick()
{
    incepeScanarea(dmQiv_cl->dsDocClientiAvzC, LinkGridToDataSourcebsDocClientiAvzC);
}

void TwDocsClienti::ButtonFactIncepeScanClick()
{
    incepeScanarea(dmQiv_cl->dsDocClientiFactCI, LinkGridToDataSourcebsDocClientiFactCI);
}

void TwDocsClienti::ButtonCmdDtInchidereClick()
{
    // Closing an order needs data_inchidere to be empty, and undoing the closing needs it to be
    // set.
    stateAction({dmQiv_cl->dsDocClientiCmdC, LinkGridToDataSourcebsDocClientiCmdC, nullptr,
                 dmQiv_cl->PgSQLDtInchidereCmd, QStringLiteral("data_inchidere"), true,
                 QStringLiteral("Documentul are deja completata data_inchidere."), false,
                 QStringLiteral("Data_inchidere a fost completata."), false, false});
}

void TwDocsClienti::ButtonCmdAnulareDtInchidereClick()
{
    stateAction({dmQiv_cl->dsDocClientiCmdC, LinkGridToDataSourcebsDocClientiCmdC, nullptr,
                 dmQiv_cl->PgSQLAnulareDtInchidereCmd, QStringLiteral("data_inchidere"), false,
                 QStringLiteral("Documentul nu are completata data_inchidere."), false,
                 QStringLiteral("Data_inchidere a fost anulata."), false, false});
}

void TwDocsClienti::TreeViewItemMenuAvizAnuleazaAvizClick()
{
    // Cancelling needs data_anulare to be empty, and un-cancelling needs it to be set; delivery
    // notes and invoices use the same statements.
    stateAction({dmQiv_cl->dsDocClientiAvzC, LinkGridToDataSourcebsDocClientiAvzC, ExpanderMenuAvz,
                 dmQiv_cl->PgSQLAnuleazaDoc, QStringLiteral("data_anulare"), true, kDejaAnulat, false,
                 QStringLiteral("Avizul a fost anulat."), false, false});
}

void TwDocsClienti::TreeViewItemMenuFactAnuleazaFacturaClick()
{
    stateAction({dmQiv_cl->dsDocClientiFactCI, LinkGridToDataSourcebsDocClientiFactCI, ExpanderMenuFactCI,
                 dmQiv_cl->PgSQLAnuleazaDoc, QStringLiteral("data_anulare"), true, kDejaAnulat, false,
                 QStringLiteral("Factura a fost anulata."), false, false});
}

void TwDocsClienti::TreeViewItemMenuAvizDezAnuleazaAvizClick()
{
    stateAction({dmQiv_cl->dsDocClientiAvzC, LinkGridToDataSourcebsDocClientiAvzC, ExpanderMenuAvz,
                 dmQiv_cl->PgSQLDezAnuleazaDoc, QStringLiteral("data_anulare"), false, kNuAnulat, false,
                 QStringLiteral("Avizul a fost dezanulat."), false, false});
}

void TwDocsClienti::TreeViewItemMenuFactDezAnuleazaFacturaClick()
{
    stateAction({dmQiv_cl->dsDocClientiFactCI, LinkGridToDataSourcebsDocClientiFactCI, ExpanderMenuFactCI,
                 dmQiv_cl->PgSQLDezAnuleazaDoc, QStringLiteral("data_anulare"), false, kNuAnulat, false,
                 QStringLiteral("Factura a fost dezanulata."), false, false});
}

void TwDocsClienti::TreeViewItemMenuAvizAnularePrintClick()
{
    // Clearing the print mark needs data_listare to be set. The note's refusal ends with its
    // number; the invoice's refusal does not.
    stateAction({dmQiv_cl->dsDocClientiAvzC, LinkGridToDataSourcebsDocClientiAvzC, ExpanderMenuAvz,
                 dmQiv_cl->PgSQLAnularePrint, QStringLiteral("data_listare"), false, kNuPrintat, true, kPrintAnulat,
                 true, false});
}

void TwDocsClienti::TreeViewItemMenuFactAnuleazaPrintClick()
{
    stateAction({dmQiv_cl->dsDocClientiFactCI, LinkGridToDataSourcebsDocClientiFactCI, ExpanderMenuFactCI,
                 dmQiv_cl->PgSQLAnularePrint, QStringLiteral("data_listare"), false, kNuPrintat, false, kPrintAnulat,
                 true, false});
}

// ==================================================================== scans and price check

void TwDocsClienti::veziScanari(data::Query *master)
{
    // There is no row check here, so on an empty list the window opens with an empty key.
    requireNotEditing(master);
    // one more window per click; the earlier ones stay open
    wVizualizareScanari = new TwVizualizareScanari;
    setKey(wVizualizareScanari, master);
    wVizualizareScanari->show();
}

void TwDocsClienti::ButtonCmdVeziScanariClick() { veziScanari(dmQiv_cl->dsDocClientiCmdC); }
void TwDocsClienti::ButtonAvzVeziScanariClick() { veziScanari(dmQiv_cl->dsDocClientiAvzC); }
void TwDocsClienti::ButtonFactVeziScanariClick() { veziScanari(dmQiv_cl->dsDocClientiFactCI); }

void TwDocsClienti::verificaPret(data::Query *master, data::Query *lines, data::DatasetModel *linesLink)
{
    // The list must have rows. On any result other than OK nothing is re-read; on OK only the
    // lines list is re-read, not the header.
    requireRows(master);
    setKey(wDocVerificaPret, master);
    wDocVerificaPret->ShowModal([lines, linesLink](int modalResult) {
        if (modalResult != ui::mrOk)
            return;
        refreshAndReload(lines, linesLink);
    });
}

void TwDocsClienti::ButtonCmdVerificaPretClick()
{
    verificaPret(dmQiv_cl->dsDocClientiCmdC, dmQiv_cl->dsDocPozClientiCmdC, LinkGridToDataSourcebsDocPozClientiCmdC);
}

void TwDocsClienti::ButtonAvzVerificaPretClick()
{
    verificaPret(dmQiv_cl->dsDocClientiAvzC, dmQiv_cl->dsDocPozClientiAvzC, LinkGridToDataSourcebsDocPozClientiAvzC);
}

void TwDocsClienti::ButtonFactVerificaPretClick()
{
    verificaPret(dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocPozClientiFactCI,
                 LinkGridToDataSourcebsDocPozClientiFactCI);
}

// ==================================================================== orders

void TwDocsClienti::ButtonGenDocClick()
{
    data::Query *master = dmQiv_cl->dsDocClientiCmdC;
    if (!master->active() || master->isEmpty())
        throw ui::UserError(msgApasatiCautaFilter);
    data::Query *lines = dmQiv_cl->dsDocPozClientiCmdC;
    if (!lines->active() || lines->isEmpty())
        throw ui::UserError(QStringLiteral("Documentul nu are pozitii!"));

    setKey(wGenereazaDocDinDocClient, master);
    wGenereazaDocDinDocClient->ShowModal();
    // pDocGenerat is read once ShowModal has returned. When it is false, nothing is refreshed.
    if (!wGenereazaDocDinDocClient->pDocGenerat)
        return;
    // The header, the lines and the list of documents made from the order are all re-read after a
    // document is generated.
    refreshAndReload(master, LinkGridToDataSourcebsDocClientiCmdC);
    refreshAndReload(lines, LinkGridToDataSourcebsDocPozClientiCmdC);
    refreshAndReload(dmQiv_cl->dsCmdRefAvzFact, LinkGridToDataSourceBindSourceDB3);
}

void TwDocsClienti::ButtonCmdDocAsocStergClick()
{
    data::Query *linked = dmQiv_cl->dsCmdRefAvzFact;
    if (!linked->active() || linked->isEmpty())
        throw ui::UserError(QStringLiteral("Nu aveti documente de sters."));
    // The current row of the linked documents list is the document that gets deleted. If that
    // document is in stock, it is refused before the confirmation question.
    if (!curIsNull(linked, QStringLiteral("data_stoc")))
        throw ui::UserError(
            QStringLiteral("Documentul este operat in stoc, anulati operarea ca sa-l puteti sterge."));
    setKeyParams(dmQiv_cl->PgSQLStergeDoc, linked);
    if (!confirmYes(QStringLiteral("Doriti sa stergeti documentul?"))) {
        setStatus(QStringLiteral("Stergere anulata."));
        return;
    }
    // The key is saved before the delete and the refreshes, so the message below still names the
    // document after the list has been re-read.
    const QString tipDoc = curText(linked, QStringLiteral("tip_doc"));
    const QString nrDoc = curText(linked, QStringLiteral("nr_doc"));
    const QDate dataDoc = curDate(linked, QStringLiteral("data_doc"));
    // execute returns the number of rows deleted; zero means the key no longer matched any
    // document.
    const int deleted = dmQiv_cl->PgSQLStergeDoc->execute();
    refreshAndReload(linked, LinkGridToDataSourceBindSourceDB3);
    refreshAndReload(dmQiv_cl->dsDocClientiCmdC, LinkGridToDataSourcebsDocClientiCmdC);
    refreshAndReload(dmQiv_cl->dsDocPozClientiCmdC, LinkGridToDataSourcebsDocPozClientiCmdC);
    // renumbered or removed by another user since the list was read: nothing was deleted here
    if (deleted == 0) {
        clearStatus();
        throw ui::UserError(QStringLiteral("Documentul ") + tipDoc + QStringLiteral(" nr. ") + nrDoc +
                            QStringLiteral(" din ") + dataDoc.toString(data::shortDateFormat()) +
                            QStringLiteral(" nu mai este in lista: a fost sters sau modificat intre timp."
                                           " Nu s-a modificat nimic."));
    }
    setStatus(QStringLiteral("Documentul a fost sters"));
}

// ==================================================================== delivery notes and invoices

void TwDocsClienti::Button16Click()
{
    // An empty notes list gives a null partner. Both lists are re-read after the dialog whatever
    // its result.
    wAvzCNefactUnPartener->pPartener = curText(dmQiv_cl->dsDocClientiAvzC, QStringLiteral("partener"));
    wAvzCNefactUnPartener->ShowModal();
    refreshAndReload(dmQiv_cl->dsDocAsocAvzC, LinkGridToDataSourceBindSourceDB4);
    refreshAndReload(dmQiv_cl->dsDocClientiAvzC, LinkGridToDataSourcebsDocClientiAvzC);
}

void TwDocsClienti::copiazaRosuNegru(data::Query *master, data::DatasetModel *link, ui::Expander *menu, bool inRosu)
{
    // The key and the red-or-black choice are set before the dialog is shown. The list and the
    // menu are refreshed only when the result is OK.
    setKey(wCopiereDocRosuNegru, master);
    wCopiereDocRosuNegru->pInRosu = inRosu;
    wCopiereDocRosuNegru->ShowModal([this, master, link, menu](int modalResult) {
        if (modalResult != ui::mrOk)
            return;
        refreshAndReload(master, link);
        collapseMenu(menu);
    });
}

void TwDocsClienti::TreeViewItemMenuAvizCopiazaAvizInRosuClick()
{
    copiazaRosuNegru(dmQiv_cl->dsDocClientiAvzC, LinkGridToDataSourcebsDocClientiAvzC, ExpanderMenuAvz, true);
}

void TwDocsClienti::TreeViewItemMenuAvizCopiazaAvizInNegruClick()
{
    copiazaRosuNegru(dmQiv_cl->dsDocClientiAvzC, LinkGridToDataSourcebsDocClientiAvzC, ExpanderMenuAvz, false);
}

void TwDocsClienti::TreeViewItemMenuFactCopiazaFacturaInRosuClick()
{
    copiazaRosuNegru(dmQiv_cl->dsDocClientiFactCI, LinkGridToDataSourcebsDocClientiFactCI, ExpanderMenuFactCI, true);
}

void TwDocsClienti::TreeViewItemMenuFactCopiazaFacturaInNegruClick()
{
    copiazaRosuNegru(dmQiv_cl->dsDocClientiFactCI, LinkGridToDataSourcebsDocClientiFactCI, ExpanderMenuFactCI,
                     false);
}

void TwDocsClienti::TreeViewItemMenuAvizEmitereNirClick()
{
    data::Query *avz = dmQiv_cl->dsDocClientiAvzC;
    // On an empty list curIsNull returns true, so this first refusal is the one shown.
    if (curIsNull(avz, QStringLiteral("data_stoc")))
        throw ui::UserError(QStringLiteral("Operati avizul in stoc!"));
    if (curIsNull(avz, QStringLiteral("magazie_dest")))
        throw ui::UserError(QStringLiteral("Completati magazie destinatie!"));

    // the note's values are taken now: the callback runs after the dialog, whatever the grid shows
    const QString magDest = curText(avz, QStringLiteral("magazie_dest"));
    const QString emitent = curText(avz, QStringLiteral("emitent"));
    const QString operatorDoc = curText(avz, QStringLiteral("operator"));
    const QDate dataDoc = curDate(avz, QStringLiteral("data_doc"));
    const QString tipDoc = curText(avz, QStringLiteral("tip_doc"));
    const QString nrDoc = curText(avz, QStringLiteral("nr_doc"));

    // The stored procedure proposes the NIR number for the destination warehouse and the note's
    // date, and that number fills the dialog.
    data::StoredProc *calc = dmQiv_cl->o_gen_calc_nr_doc;
    calc->setParam(QStringLiteral("vtip_doc"), QStringLiteral("NIR"));
    calc->setParam(QStringLiteral("vemitent"), textParam(emitent));
    calc->setParam(QStringLiteral("vmag"), magDest);
    calc->setParam(QStringLiteral("vdata_doc"), dateParam(dataDoc));
    calc->execute();

    wNirDinAvzC->pNrDoc = calc->outputByName(QStringLiteral("vser_nr_doc")).toString();
    wNirDinAvzC->pDataDoc = dataDoc;
    // The callback captures the saved values by copy, so it uses the note that was current when
    // the menu item was clicked.
    wNirDinAvzC->ShowModal([=, this](int modalResult) {
        if (modalResult != ui::mrOk)
            return;
        // the number is stored trimmed: spaces around it (or only spaces) must not reach the
        // generation and the stock operation as two different numbers
        const QString nrNir = wNirDinAvzC->EditNrDoc->text().trimmed();
        if (nrNir.isEmpty())
            throw ui::UserError(QStringLiteral("Numar NIR necompletat!"));
        // The NIR date comes from the dialog, while p7 to p9 still carry the note's own key.
        const QDate dataNir = wNirDinAvzC->DateEdit1->readDate();

        data::Query *mag = dmQiv_cl->dsMag;
        mag->close();
        mag->setParam(QStringLiteral("pMagazie"), magDest);
        mag->open();
        // A warehouse that is not found counts as not da_nu_pos.
        const bool pos = !mag->isEmpty() && mag->fieldByName(QStringLiteral("da_nu_pos")).asBoolean();

        // Warehouses with da_nu_pos set use the other generation procedure, which also takes p10
        // set to 0.
        data::StoredProc *gen = pos ? dmQiv_cl->o_gen_generare_nir_adaos : dmQiv_cl->o_gen_generare_NIR;
        gen->setParam(QStringLiteral("p1"), dateParam(dataNir));
        gen->setParam(QStringLiteral("p2"), QStringLiteral("NIR"));
        gen->setParam(QStringLiteral("p3"), nrNir);
        gen->setParam(QStringLiteral("p4"), magDest);
        gen->setParam(QStringLiteral("p5"), textParam(emitent));
        gen->setParam(QStringLiteral("p6"), textParam(operatorDoc));
        gen->setParam(QStringLiteral("p7"), dateParam(dataDoc));
        gen->setParam(QStringLiteral("p8"), textParam(tipDoc));
        gen->setParam(QStringLiteral("p9"), textParam(nrDoc));
        if (pos)
            gen->setParam(QStringLiteral("p10"), 0);
        data::StoredProc *scad = dmQiv_cl->o_stoc_scad;
        // The stock operation is keyed by the NIR's date, type and trimmed number, the same values
        // the generation used.
        scad->setParam(QStringLiteral("vData_doc"), dateParam(dataNir));
        scad->setParam(QStringLiteral("vTip_doc"), QStringLiteral("NIR"));
        scad->setParam(QStringLiteral("vNr_doc"), nrNir);
        // generated and put into stock together: a note left without stock could not be
        // generated again ("are deja NIR generat")
        data::inTransaction(*dmCon->conQiv, [&] {
            gen->execute();
            scad->execute();
        });

        setStatus(QStringLiteral("S-a generat si operat NIR-ul ") + nrNir);
    });
}

void TwDocsClienti::TreeViewItemMenuAvizGenerareCmdWmsRClick()
{
    data::Query *avz = dmQiv_cl->dsDocClientiAvzC;
    data::StoredProc *proc = dmQiv_cl->o_wms_cmdWmsR_din_avz_c;
    // The emitent passed is the current user, not the emitent of the note. No row check is made,
    // so an empty list passes null key parameters.
    proc->setParam(QStringLiteral("pEmitent"), dmCon->glUser);
    proc->setParam(QStringLiteral("pDataDoc"), dateParam(curDate(avz, QStringLiteral("data_doc"))));
    proc->setParam(QStringLiteral("pTipDoc"), textParam(curText(avz, QStringLiteral("tip_doc"))));
    proc->setParam(QStringLiteral("pNrDoc"), textParam(curText(avz, QStringLiteral("nr_doc"))));
    proc->execute();
    // Only the associated documents list is re-read, because that list is where the new number
    // appears.
    refreshAndReload(dmQiv_cl->dsDocAsocAvzC, LinkGridToDataSourceBindSourceDB4);
    setStatus(QStringLiteral("S-a generat CmdWmsR, vedeti numarul documentului in documente asociate"));
}

// ==================================================================== wiring

void TwDocsClienti::connectStateActions()
{
    // Buttons are wired with setAction and tree menu items with setMenuAction.
    setAction(ButtonCmdIncepeScan, [this] { ButtonCmdIncepeScanClick(); });
    setAction(ButtonAvzIncepeScan, [this] { ButtonAvzIncepeScanClick(); });
    setAction(ButtonFactIncepeScan, [this] { ButtonFactIncepeScanClick(); });
    setAction(ButtonCmdVeziScanari, [this] { ButtonCmdVeziScanariClick(); });
    setAction(ButtonAvzVeziScanari, [this] { ButtonAvzVeziScanariClick(); });
    setAction(ButtonFactVeziScanari, [this] { ButtonFactVeziScanariClick(); });
    setAction(ButtonCmdVerificaPret, [this] { ButtonCmdVerificaPretClick(); });
    setAction(ButtonAvzVerificaPret, [this] { ButtonAvzVerificaPretClick(); });
    setAction(ButtonFactVerificaPret, [this] { ButtonFactVerificaPretClick(); });
    setAction(ButtonCmdDtInchidere, [this] { ButtonCmdDtInchidereClick(); });
    setAction(ButtonCmdAnulareDtInchidere, [this] { ButtonCmdAnulareDtInchidereClick(); });
    setAction(ButtonGenDoc, [this] { ButtonGenDocClick(); });
    setAction(ButtonCmdDocAsocSterg, [this] { ButtonCmdDocAsocStergClick(); });
    setAction(Button16, [this] { Button16Click(); });

    setMenuAction(TreeViewItemMenuAvizAnularePrint, [this] { TreeViewItemMenuAvizAnularePrintClick(); });
    setMenuAction(TreeViewItemMenuFactAnuleazaPrint, [this] { TreeViewItemMenuFactAnuleazaPrintClick(); });
    setMenuAction(TreeViewItemMenuAvizAnuleazaAviz, [this] { TreeViewItemMenuAvizAnuleazaAvizClick(); });
    setMenuAction(TreeViewItemMenuFactAnuleazaFactura, [this] { TreeViewItemMenuFactAnuleazaFacturaClick(); });
    setMenuAction(TreeViewItemMenuAvizDezAnuleazaAviz, [this] { TreeViewItemMenuAvizDezAnuleazaAvizClick(); });
    setMenuAction(TreeViewItemMenuFactDezAnuleazaFactura, [this] { TreeViewItemMenuFactDezAnuleazaFacturaClick(); });
    setMenuAction(TreeViewItemMenuAvizCopiazaAvizInRosu, [this] { TreeViewItemMenuAvizCopiazaAvizInRosuClick(); });
    setMenuAction(TreeViewItemMenuAvizCopiazaAvizInNegru, [this] { TreeViewItemMenuAvizCopiazaAvizInNegruClick(); });
    setMenuAction(TreeViewItemMenuFactCopiazaFacturaInRosu,
                  [this] { TreeViewItemMenuFactCopiazaFacturaInRosuClick(); });
    setMenuAction(TreeViewItemMenuFactCopiazaFacturaInNegru,
                  [this] { TreeViewItemMenuFactCopiazaFacturaInNegruClick(); });
    setMenuAction(TreeViewItemMenuAvizEmitereNir, [this] { TreeViewItemMenuAvizEmitereNirClick(); });
    setMenuAction(TreeViewItemMenuAvizGenerareCmdWmsR, [this] { TreeViewItemMenuAvizGenerareCmdWmsRClick(); });
}
