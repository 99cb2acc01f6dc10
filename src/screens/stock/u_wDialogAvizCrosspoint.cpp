/*
 * Builds the delivery note checklist: thirteen boxes, then the notes for the delivery order,
 * invoice and AWB rows, and finally layOut. Creating them in this order makes the boxes come
 * before OK/Cancel.
 */
#include "screens/stock/u_wDialogAvizCrosspoint.h"

#include <QCheckBox>

// Starts null; nothing in this file assigns it.
TwDialogAvizCrosspoint *wDialogAvizCrosspoint = nullptr;

TwDialogAvizCrosspoint::TwDialogAvizCrosspoint(QWidget *parent) : CrosspointChecklist(QStringLiteral("wDialogAvizCrosspoint"), parent)
{
    // Boxes are created in the same order as their rows, so the focus chain follows the rows from
    // top to bottom.
    CheckBoxCmdL = newCheckBox("CheckBoxCmdL", QStringLiteral("Cmd Livrare"));
    CheckBoxAviz = newCheckBox("CheckBoxAviz", QStringLiteral("Aviz QIV (PDF)"));
    CheckBoxFact = newCheckBox("CheckBoxFact", QStringLiteral("Factura QIV (PDF)"));
    CheckBoxAwb = newCheckBox("CheckBoxAwb", QStringLiteral("AWB QIV (PDF)"));
    CheckBoxDConf = newCheckBox("CheckBoxDConf", QStringLiteral("Declaratie de conformitate QIV (PDF)"));
    CheckBoxAvizExt = newCheckBox("CheckBoxAvizExt", QStringLiteral("Aviz URL extern"));
    CheckBoxFactExt = newCheckBox("CheckBoxFactExt", QStringLiteral("Factura URL extern"));
    CheckBoxAwbExt = newCheckBox("CheckBoxAwbExt", QStringLiteral("AWB URL extern"));
    CheckBoxDConfExt = newCheckBox("CheckBoxDConfExt", QStringLiteral("Declaratie de conformitate URL extern"));
    CheckBoxCopieCmdCl = newCheckBox("CheckBoxCopieCmdCl", QStringLiteral("Copie comanda client URL extern"));
    CheckBoxDispLiv = newCheckBox("CheckBoxDispLiv", QStringLiteral("Dispozitie de livrare URL extern"));
    CheckBoxCertifEco = newCheckBox("CheckBoxCertifEco", QStringLiteral("Certificat ECO URL extern"));
    CheckBoxCodBareNotif = newCheckBox("CheckBoxCodBareNotif", QStringLiteral("Cod bare/Notificare URL extern"));
    // The notes start with no text.
    LabelCmdL = newNote("LabelCmdL");
    LabelFactura = newNote("LabelFactura");
    LabelAwb = newNote("LabelAwb");
    // Only the Cmd Livrare, Factura and AWB rows get a note label. Every other row passes nullptr
    // and leaves its second column empty.
    layOut({{CheckBoxCmdL, LabelCmdL},       {CheckBoxAviz, nullptr},        {CheckBoxFact, LabelFactura},
        {CheckBoxAwb, LabelAwb},         {CheckBoxDConf, nullptr},       {CheckBoxAvizExt, nullptr},
        {CheckBoxFactExt, nullptr},      {CheckBoxAwbExt, nullptr},      {CheckBoxDConfExt, nullptr},
        {CheckBoxCopieCmdCl, nullptr},   {CheckBoxDispLiv, nullptr},     {CheckBoxCertifEco, nullptr},
        {CheckBoxCodBareNotif, nullptr}});
}
