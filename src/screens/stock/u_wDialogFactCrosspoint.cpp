/*
 * Builds the invoice checklist: twelve boxes, then notes for the delivery order and AWB rows, and
 * finally layOut, so OK/Cancel come after the boxes.
 */
#include "screens/stock/u_wDialogFactCrosspoint.h"

#include <QCheckBox>

// Starts null; nothing in this file assigns it.
TwDialogFactCrosspoint *wDialogFactCrosspoint = nullptr;

TwDialogFactCrosspoint::TwDialogFactCrosspoint(QWidget *parent) : CrosspointChecklist(QStringLiteral("wDialogFactCrosspoint"), parent)
{
    CheckBoxFactCmdL = newCheckBox("CheckBoxFactCmdL", QStringLiteral("Cmd Livrare"));
    CheckBoxFactPDF = newCheckBox("CheckBoxFactPDF", QStringLiteral("Factura QIV (PDF)"));
    CheckBoxFactAwb = newCheckBox("CheckBoxFactAwb", QStringLiteral("AWB QIV (PDF)"));
    CheckBoxFactDConf = newCheckBox("CheckBoxFactDConf", QStringLiteral("Declaratie de conformitate QIV (PDF)"));
    // CheckBoxAvizExt and CheckBoxAwbExt have the same object names as in the delivery note
    // dialog. They are separate widgets in a separate dialog.
    CheckBoxAvizExt = newCheckBox("CheckBoxAvizExt", QStringLiteral("Aviz URL extern"));
    CheckBoxFactExt = newCheckBox("CheckBoxFactExt", QStringLiteral("Factura URL extern"));
    CheckBoxAwbExt = newCheckBox("CheckBoxAwbExt", QStringLiteral("AWB URL extern"));
    CheckBoxFactDConfExt = newCheckBox("CheckBoxFactDConfExt", QStringLiteral("Declaratie de conformitate URL extern"));
    CheckBoxFactCopieCmdCl = newCheckBox("CheckBoxFactCopieCmdCl", QStringLiteral("Copie comanda client URL extern"));
    CheckBoxFactDispLiv = newCheckBox("CheckBoxFactDispLiv", QStringLiteral("Dispozitie de livrare URL extern"));
    CheckBoxFactCertifEco = newCheckBox("CheckBoxFactCertifEco", QStringLiteral("Certificat ECO URL extern"));
    CheckBoxFactCodBareNotif = newCheckBox("CheckBoxFactCodBareNotif", QStringLiteral("Cod bare/Notificare URL extern"));
    // The notes start with no text.
    LabelFactCmdL = newNote("LabelFactCmdL");
    LabelFactAwb = newNote("LabelFactAwb");
    // Only the Cmd Livrare and AWB rows get a note label. Every other row passes nullptr and
    // leaves its second column empty.
    layOut({{CheckBoxFactCmdL, LabelFactCmdL}, {CheckBoxFactPDF, nullptr},         {CheckBoxFactAwb, LabelFactAwb},
        {CheckBoxFactDConf, nullptr},      {CheckBoxAvizExt, nullptr},         {CheckBoxFactExt, nullptr},
        {CheckBoxAwbExt, nullptr},         {CheckBoxFactDConfExt, nullptr},    {CheckBoxFactCopieCmdCl, nullptr},
        {CheckBoxFactDispLiv, nullptr},    {CheckBoxFactCertifEco, nullptr},   {CheckBoxFactCodBareNotif, nullptr}});
}
