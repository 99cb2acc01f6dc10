#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// Checklist of what an invoice's dispatch to the Crosspoint WMS sends. The caller presets every
// box and note, shows it and reads the boxes afterwards.
class TwDialogFactCrosspoint : public QDialog
{
    Q_OBJECT
public:
    explicit TwDialogFactCrosspoint(QWidget *parent = nullptr);

    QDate paramDataDoc;
    QString paramTipDoc, paramNrDoc, paramPartener, paramPartenerPL;

    QLabel *LabelTitlu, *LabelDataDocTipDocNrDoc, *LabelPartener, *LabelPartenerPL;
    QCheckBox *CheckBoxFactCmdL, *CheckBoxFactPDF, *CheckBoxFactAwb, *CheckBoxFactDConf, *CheckBoxAvizExt,
        *CheckBoxFactExt, *CheckBoxAwbExt, *CheckBoxFactDConfExt, *CheckBoxFactCopieCmdCl, *CheckBoxFactDispLiv,
        *CheckBoxFactCertifEco, *CheckBoxFactCodBareNotif;
    QLabel *LabelFactCmdL, *LabelFactAwb;
    QPushButton *Button1, *Button2;

    // Shows it modally (labels filled from the params); returns the modal result.
    int ShowModal();
    void FormShow();
};

extern TwDialogFactCrosspoint *wDialogFactCrosspoint;
