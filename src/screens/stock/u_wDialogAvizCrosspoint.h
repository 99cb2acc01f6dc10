#pragma once

#include "screens/stock/CrosspointChecklist.h"

// Checklist of what a delivery note's dispatch to the Crosspoint WMS sends. The caller presets
// every box and note, shows it and reads the boxes afterwards.
class TwDialogAvizCrosspoint : public CrosspointChecklist
{
    Q_OBJECT
public:
    explicit TwDialogAvizCrosspoint(QWidget *parent = nullptr);

    QCheckBox *CheckBoxCmdL, *CheckBoxAviz, *CheckBoxFact, *CheckBoxAwb, *CheckBoxDConf, *CheckBoxAvizExt,
        *CheckBoxFactExt, *CheckBoxAwbExt, *CheckBoxDConfExt, *CheckBoxCopieCmdCl, *CheckBoxDispLiv,
        *CheckBoxCertifEco, *CheckBoxCodBareNotif;
    QLabel *LabelCmdL, *LabelFactura, *LabelAwb;
};

extern TwDialogAvizCrosspoint *wDialogAvizCrosspoint;
