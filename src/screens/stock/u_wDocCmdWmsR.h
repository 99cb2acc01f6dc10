#pragma once

#include "forms/DocEditorBase.h"

class QGroupBox;

// Header editor of the current stock document (dmQiv_stoc->dsDocStoc). The stock browser makes a
// new one per click; every instance shows whichever document is current.
class TwDocCmdWmsR : public DocEditorForm
{
    Q_OBJECT
public:
    explicit TwDocCmdWmsR(QWidget *parent = nullptr);

    QLineEdit *EditDataDoc, *EditTipDoc, *EditNrDoc, *EditPartener, *EditPlPartener, *EditMagazieSursa,
        *EditMagazieDest, *EditMoneda, *EditCurs;
    ui::DateEdit *DateEditDataStoc, *DateEditListare;
    QGroupBox *GroupBoxMonedaCurs;

    QAction *EllipsesEditButtonPartener, *EllipsesEditButtonMagazieSursa, *EllipsesEditButtonMagazieDest,
        *EllipsesEditButtonMoneda;
    QAction *ClearEditButtonPlPartener, *ClearEditButtonMagazieSursa, *ClearEditButtonMagazieDest;

    // handlers
    void FormShow();
    void EllipsesEditButtonPartenerClick();
    void EllipsesEditButtonMagazieSursaClick();
    void EllipsesEditButtonMagazieDestClick();
    void EllipsesEditButtonMonedaClick();
    void ClearEditButtonPlPartenerClick();
    void ClearEditButtonMagazieSursaClick();
    void ClearEditButtonMagazieDestClick();
};

extern TwDocCmdWmsR *wDocCmdWmsR;
