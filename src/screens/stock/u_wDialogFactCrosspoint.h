#pragma once

#include "screens/stock/CrosspointChecklist.h"

// Checklist of what an invoice's dispatch to the Crosspoint WMS sends. The caller presets every
// box and note, shows it and reads the boxes afterwards.
class TwDialogFactCrosspoint : public CrosspointChecklist
{
    Q_OBJECT
public:
    explicit TwDialogFactCrosspoint(QWidget *parent = nullptr);

    QCheckBox *CheckBoxFactCmdL, *CheckBoxFactPDF, *CheckBoxFactAwb, *CheckBoxFactDConf, *CheckBoxAvizExt,
        *CheckBoxFactExt, *CheckBoxAwbExt, *CheckBoxFactDConfExt, *CheckBoxFactCopieCmdCl, *CheckBoxFactDispLiv,
        *CheckBoxFactCertifEco, *CheckBoxFactCodBareNotif;
    QLabel *LabelFactCmdL, *LabelFactAwb;
};

extern TwDialogFactCrosspoint *wDialogFactCrosspoint;
