#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// Checklist of what a delivery note's dispatch to the Crosspoint WMS sends. The caller presets
// every box and note, shows it and reads the boxes afterwards.
class TwDialogAvizCrosspoint : public QDialog
{
    Q_OBJECT
public:
    explicit TwDialogAvizCrosspoint(QWidget *parent = nullptr);

    QDate paramDataDoc;
    QString paramTipDoc, paramNrDoc, paramPartener, paramPartenerPL;

    QLabel *LabelTitlu, *LabelDataDocTipDocNrDoc, *LabelPartener, *LabelPartenerPL;
    QCheckBox *CheckBoxCmdL, *CheckBoxAviz, *CheckBoxFact, *CheckBoxAwb, *CheckBoxDConf, *CheckBoxAvizExt,
        *CheckBoxFactExt, *CheckBoxAwbExt, *CheckBoxDConfExt, *CheckBoxCopieCmdCl, *CheckBoxDispLiv,
        *CheckBoxCertifEco, *CheckBoxCodBareNotif;
    QLabel *LabelCmdL, *LabelFactura, *LabelAwb;
    QPushButton *Button1, *Button2;

    // Shows it modally (labels filled from the params); returns the modal result.
    int ShowModal();
    void FormShow();
};

extern TwDialogAvizCrosspoint *wDialogAvizCrosspoint;
