/*
 * Builds every single-instance global of the program in one fixed order and records which
 * top-level windows that building made. createInstances takes a snapshot of the application's
 * top-level widgets, assigns each global in turn, and then keeps the widgets that were not in the
 * snapshot. startupForms hands those back, skipping any that have since been deleted. The record
 * is a function-local static of QPointers, so a deleted window reads as null rather than as a
 * dangling pointer.
 */
#include "program/Instances.h"

#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "database/u_dmQiv_stoc.h"
#include "forms/u_mFilterDs.h"
#include "forms/u_wExportDataSet.h"
#include "program/u_wMenuQIV.h"
#include "screens/app/u_mArticolCauta.h"
#include "screens/app/u_mLogin.h"
#include "screens/app/u_mMonedaCauta.h"
#include "screens/app/u_mParteneriCauta.h"
#include "screens/app/u_wComIntCauta.h"
#include "screens/app/u_wComisionarCauta.h"
#include "screens/app/u_wDocRefCauta.h"
#include "screens/app/u_wGrDocCauta.h"
#include "screens/app/u_wLocalitateJudetTara.h"
#include "screens/app/u_wLogCron.h"
#include "screens/app/u_wMagazieCauta.h"
#include "screens/app/u_wModLivrareMarfaCauta.h"
#include "screens/app/u_wTipDocFel.h"
#include "screens/app/u_wTransportatorCauta.h"
#include "screens/couriers/u_wAnalizaCheltCurieri.h"
#include "screens/couriers/u_wAnalizaCheltCurieriArt.h"
#include "screens/couriers/u_wAnalizaCheltCurieriBrand.h"
#include "screens/couriers/u_wAwbDpdTrimite.h"
#include "screens/couriers/u_wAwbFanCourierTrimite.h"
#include "screens/couriers/u_wAwbMultiDoc.h"
#include "screens/couriers/u_wAwbSamedayTrimite.h"
#include "screens/couriers/u_wAwbTrimite.h"
#include "screens/couriers/u_wFanPickLists.h"
#include "screens/couriers/u_wImportCheltAwb_Fan.h"
#include "screens/documents/u_wAvizeNefacturate.h"
#include "screens/documents/u_wAvzCNefactUnPartener.h"
#include "screens/documents/u_wCopiereDocRosuNegru.h"
#include "screens/documents/u_wDocAvzC.h"
#include "screens/documents/u_wDocCmdC.h"
#include "screens/documents/u_wDocFactCI.h"
#include "screens/documents/u_wDocPozAvz.h"
#include "screens/documents/u_wDocPozCmd.h"
#include "screens/documents/u_wDocPozFact.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/documents/u_wDocVerificaPret.h"
#include "screens/documents/u_wDocVerificaPretFurnizor.h"
#include "screens/documents/u_wGenereazaDocDinDocClient.h"
#include "screens/documents/u_wNirDinAvzC.h"
#include "screens/documents/u_wScadStocOf.h"
#include "screens/documents/u_wStocComercial.h"
#include "screens/documents/u_wVeziScadereStoc.h"
#include "screens/documents/u_wVizualizareScanari.h"
#include "screens/stock/u_wArticole.h"
#include "screens/stock/u_wDialogAvizCrosspoint.h"
#include "screens/stock/u_wDialogFactCrosspoint.h"
#include "screens/stock/u_wDifTransferMarfa.h"
#include "screens/stock/u_wDocCmdWmsR.h"
#include "screens/stock/u_wDocPozCmdWmsR.h"
#include "screens/stock/u_wDocsStoc.h"
#include "screens/stock/u_wGenDocDinDoc_CmdWmsR.h"
#include "screens/stock/u_wParteneri.h"
#include "screens/stock/u_wVerifArticolLotDataExpirare.h"
#include "services/couriers/u_fmxProcAWB.h"
#include "services/downloads/u_fmxProcURL.h"
#include "services/edi/u_fmxProcEDI.h"
#include "services/reports/u_fmxProcedures.h"
#include "services/wms/u_fmxProcWMS.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"
#include "services/workbook/u_fmxProcConversie.h"

#include <QApplication>
#include <QList>
#include <QPointer>

namespace {
// Made on first use, so it exists whichever of createInstances or startupForms runs first.
QList<QPointer<QWidget>> &startupWindows()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}
} // namespace

// Returns an empty list before createInstances has run.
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
    // This snapshot keeps widgets that already exist, such as a test's own windows, out of the
    // record.
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    dmCon = new TdmCon;
    // Its constructor builds an Alerter on dmCon->conQiv, so it must come after dmCon.
    wMenuQIV = new TwMenuQIV;
    dmQiv_cl = new TdmQiv_cl;
    mLogin = new TmLogin;
    // A constructor here can use only globals assigned on earlier lines. Later ones still hold
    // their initial values, which for wMenuQIV is nullptr.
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
    // Every form made here stays hidden; startProgram shows only wMenuQIV afterwards.
    wDocVerificaPretFurnizor = new TwDocVerificaPretFurnizor;

    // every line above that made a window, whenever it was added
    startupWindows().clear();
    // Every new top-level widget counts, hidden ones too, including any a constructor makes
    // besides its own form.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!before.contains(w))
            startupWindows() << w;
}
