/*
 * Declares the delivery-note header editor: its field edits and date editors, the lookup and clear
 * actions with their handlers, the date clear buttons, FormShow and the global wDocAvzC pointer.
 */
#pragma once

#include "screens/documents/DocHeaderEditor.h"

// Header editor of delivery notes: the current row of dmQiv_cl->dsDocClientiAvzC.
class TwDocAvzC : public DocHeaderEditor
{
    Q_OBJECT
public:
    explicit TwDocAvzC(QWidget *parent = nullptr);

    QLineEdit *EditTipDocFel, *EditMagazieDest, *EditGrDoc;
    ui::DateEdit *DateEditAvzDataEmitere, *DateEditAvzDataLivrare, *DateEditAvzDataListare, *DateEditAvzDataAnulare,
        *DateEditAvzDataEDI, *DateEditDataExpediere;

    // These hold the actions returned by addLookup and addClear; each one has a matching ...Click
    // handler below.
    QAction *EllipsesEditButtonTipDocFel, *EllipsesEditButtonGrDoc, *ClearEditButtonGrDoc,
        *EllipsesEditButtonMagazieDest, *ClearEditButtonMagazieDest;
    void EllipsesEditButtonTipDocFelClick();
    void EllipsesEditButtonGrDocClick();
    void ClearEditButtonGrDocClick();
    void EllipsesEditButtonMagazieDestClick();
    void ClearEditButtonMagazieDestClick();

    QToolButton *ButtonClearDataEmitere, *ButtonClearDataLivrare, *ButtonClearDataExpediere;
    void ButtonClearDataEmitereClick();
    void ButtonClearDataLivrareClick();
    void ButtonClearDataExpediereClick();

    void FormShow();
};

// Null until some other code creates the editor.
extern TwDocAvzC *wDocAvzC;
