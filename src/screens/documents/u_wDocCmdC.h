/*
 * Declares the client-order header editor: the com_int edit with its lookup and clear actions,
 * five date editors, four date clear buttons with their handlers, and the global wDocCmdC pointer.
 */
#pragma once

#include "screens/documents/DocHeaderEditor.h"

// Header editor of client orders: the current row of dmQiv_cl->dsDocClientiCmdC.
class TwDocCmdC : public DocHeaderEditor
{
    Q_OBJECT
public:
    explicit TwDocCmdC(QWidget *parent = nullptr);

    QLineEdit *EditComInt;
    ui::DateEdit *DateEditCmdDataEmitere, *DateEditCmdDataLivrare, *DateEditCmdDataInchidere,
        *DateEditCmdDataAnulare, *DateEditCmdDataEdi;

    QAction *EllipsesEditButtonComInt, *ClearEditButtonComInt;
    void EllipsesEditButtonComIntClick();
    void ClearEditButtonComIntClick();

    QToolButton *ButtonClearDataEmitere, *ButtonClearDataLivrare, *ButtonClearDataInchidere, *ButtonClearDataAnulare;
    void ButtonClearDataEmitereClick();
    void ButtonClearDataLivrareClick();
    void ButtonClearDataInchidereClick();
    void ButtonClearDataAnulareClick();
};

// Null until some other code creates the editor.
extern TwDocCmdC *wDocCmdC;
