/*
 * Creates every global form and data module once, in a fixed order, and records which top-level
 * windows that creation brought into being. The record holds guarded pointers, so a window deleted
 * later drops out of startupForms without any bookkeeping.
 */
#include "Instances.h"

#include "u_dmAWB.h"
#include "u_dmCon.h"
#include "u_dmQiv_cl.h"
#include "u_dmQiv_stoc.h"
#include "u_fmxProcAWB.h"
#include "u_wAwbMultiDoc.h"
#include "u_fmxProcConversie.h"
#include "u_wAnalizaCheltCurieri.h"
#include "u_wAnalizaCheltCurieriArt.h"
#include "u_wAnalizaCheltCurieriBrand.h"
#include "u_wAwbFanCourierTrimite.h"
#include "u_wAwbTrimite.h"
#include "u_wFanPickLists.h"
#include "u_wImportCheltAwb_Fan.h"
#include "u_fmxProcURL.h"
#include "u_fmxProcWMS.h"
#include "u_fmxProcWmsCrosspoint.h"
#include "u_fmxProcEDI.h"
#include "u_fmxProcedures.h"
#include "u_mArticolCauta.h"
#include "u_mFilterDs.h"
#include "u_mLogin.h"
#include "u_mMonedaCauta.h"
#include "u_mParteneriCauta.h"
#include "u_wComIntCauta.h"
#include "u_wAvizeNefacturate.h"
#include "u_wAvzCNefactUnPartener.h"
#include "u_wCopiereDocRosuNegru.h"
#include "u_wGenereazaDocDinDocClient.h"
#include "u_wNirDinAvzC.h"
#include "u_wComisionarCauta.h"
#include "u_wDocRefCauta.h"
#include "u_wExportDataSet.h"
#include "u_wVeziScadereStoc.h"
#include "u_wScadStocOf.h"
#include "u_wStocComercial.h"
#include "u_wVizualizareScanari.h"
#include "u_wGrDocCauta.h"
#include "u_wLocalitateJudetTara.h"
#include "u_wDocsClienti.h"
#include "u_wDocsStoc.h"
#include "u_wDocVerificaPret.h"
#include "u_wDocVerificaPretFurnizor.h"
#include "u_wDifTransferMarfa.h"
#include "u_wDocCmdWmsR.h"
#include "u_wDocPozCmdWmsR.h"
#include "u_wGenDocDinDoc_CmdWmsR.h"
#include "u_wDocAvzC.h"
#include "u_wDocCmdC.h"
#include "u_wDocFactCI.h"
#include "u_wDocPozAvz.h"
#include "u_wDocPozCmd.h"
#include "u_wDocPozFact.h"
#include "u_wArticole.h"
#include "u_wAwbDpdTrimite.h"
#include "u_wAwbSamedayTrimite.h"
#include "u_wLogCron.h"
#include "u_wParteneri.h"
#include "u_wDialogAvizCrosspoint.h"
#include "u_wDialogFactCrosspoint.h"
#include "u_wVerifArticolLotDataExpirare.h"
#include "u_wMagazieCauta.h"
#include "u_wMenuQIV.h"
#include "u_wModLivrareMarfaCauta.h"
#include "u_wTipDocFel.h"
#include "u_wTransportatorCauta.h"

#include <QApplication>
#include <QList>
#include <QPointer>

namespace {
// A function-local static, so the list exists on first use. Its QPointer entries turn null when
// their widget is destroyed.
QList<QPointer<QWidget>> &startupWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}
} // namespace

// Returns only the windows still alive, in the order they were recorded. Destroyed ones are
// skipped, not removed from the list.
QList<QWidget *> startupForms()
{
    QList<QWidget *> forms;
    for (const QPointer<QWidget> &w : startupWindows())
        if (w)
            forms << w;
    return forms;
}

// One line per creation, in the start-up order. A class not yet in the program keeps its
// place as a comment; uncomment its line (and include its header) when it lands.
void createInstances()
{
    // This snapshot is taken before anything is created, so windows that were already open are not
    // counted at the end.
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    // dmCon must come first. picker::newQuery reads dmCon->conQiv without a null check, so any
    // picker dialog created before this line would dereference a null pointer.
    dmCon = new TdmCon;
    // The menu window is made before the other forms. main connects to its closed signal and shows
    // it after this function returns.
    wMenuQIV = new TwMenuQIV;
    // Created after dmCon, so the queries made by its own newQuery get the company connection
    // instead of a null one.
    dmQiv_cl = new TdmQiv_cl;
    mLogin = new TmLogin;
    wDocsClienti = new TwDocsClienti;
    wDocAvzC = new TwDocAvzC;
    wDocFactCI = new TwDocFactCI;
    mParteneriCauta = new TmParteneriCauta;
    wMagazieCauta = new TwMagazieCauta;
    mArticolCauta = new TmArticolCauta;
    wComIntCauta = new TwComIntCauta;
    wGenereazaDocDinDocClient = new TwGenereazaDocDinDocClient;
    wLogCron = new TwLogCron;
    fmxProcWmsCrosspoint = new TfmxProcWmsCrosspoint;
    fmxProcedures = new TfmxProcedures;
    wVizualizareScanari = new TwVizualizareScanari;
    wAwbTrimite = new TwAwbTrimite;
    wAwbFanCourierTrimite = new TwAwbFanCourierTrimite;
    wLocalitateJudetTara = new TwLocalitateJudetTara;
    // wTipServiciu = new TwTipServiciu;
    wTipPlata = new TwTipPlata;
    wObservatii = new TwObservatii;
    wEuBanca = new TwEuBanca;
    dmAWB = new TdmAWB;
    fmxProcAWB = new TfmxProcAWB;
    fmxProcWMS = new TfmxProcWMS;
    wDocsStoc = new TwDocsStoc;
    wCopiereDocRosuNegru = new TwCopiereDocRosuNegru;
    wAvizeNefacturate = new TwAvizeNefacturate;
    wAvzCNefactUnPartener = new TwAvzCNefactUnPartener;
    dmQiv_stoc = new TdmQiv_stoc;
    wDocVerificaPret = new TwDocVerificaPret;
    wArticole = new TwArticole;
    wParteneri = new TwParteneri;
    wDialogAvizCrosspoint = new TwDialogAvizCrosspoint;
    wDialogFactCrosspoint = new TwDialogFactCrosspoint;
    wStocComercial = new TwStocComercial;
    fmxProcEDI = new TfmxProcEDI;
    wAwbDpdTrimite = new TwAwbDpdTrimite;
    wScadStocOf = new TwScadStocOf;
    wVeziScadereStoc = new TwVeziScadereStoc;
    wDocPozCmd = new TwDocPozCmd;
    wDocPozAvz = new TwDocPozAvz;
    // wDocPozAvz = new TwDocPozAvz; // created a second time into the same variable
    wDocPozFact = new TwDocPozFact;
    fmxProcConversie = new TfmxProcConversie;
    wImportCheltAwb_Fan = new TwImportCheltAwb_Fan;
    wAnalizaCheltCurieri = new TwAnalizaCheltCurieri;
    fmxProcURL = new TfmxProcURL;
    wAnalizaCheltCurieriArt = new TwAnalizaCheltCurieriArt;
    wAnalizaCheltCurieriBrand = new TwAnalizaCheltCurieriBrand;
    wExportDataSet = new TwExportDataSet;
    // the stock browser makes a further header editor into this variable on each click
    wDocCmdWmsR = new TwDocCmdWmsR;
    wDocPozCmdWmsR = new TwDocPozCmdWmsR;
    wGenDocDinDoc_CmdWmsR = new TwGenDocDinDoc_CmdWmsR;
    wTipDocFel = new TwTipDocFel;
    wGrDocCauta = new TwGrDocCauta;
    wAwbMultiDoc = new TwAwbMultiDoc;
    wDocCmdC = new TwDocCmdC;
    wNirDinAvzC = new TwNirDinAvzC;
    wComisionarCauta = new TwComisionarCauta;
    wDocRefCauta = new TwDocRefCauta;
    wTransportatorCauta = new TwTransportatorCauta;
    wModLivrareMarfaCauta = new TwModLivrareMarfaCauta;
    wVerifArticolLotDataExpirare = new TwVerifArticolLotDataExpirare;
    mFilterDs = new TmFilterDs;
    wLocalitatiFan = new TwLocalitatiFan;
    wDifTransferMarfa = new TwDifTransferMarfa;
    wAwbSamedayTrimite = new TwAwbSamedayTrimite;
    mMonedaCauta = new TmMonedaCauta;
    wDocVerificaPretFurnizor = new TwDocVerificaPretFurnizor;

    // every line above that made a window, whenever it was added
    startupWindows().clear();
    // Clearing first makes a second call replace the list rather than append to it. A widget
    // counts only if it is top-level now and was not before, so a form that gives itself a parent,
    // or a data module that is not a widget, is not listed.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!before.contains(w))
            startupWindows() << w;
}
