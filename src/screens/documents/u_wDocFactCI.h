#pragma once

#include "screens/documents/DocHeaderEditor.h"

class QPushButton;

// Header editor of invoices: the current row of dmQiv_cl->dsDocClientiFactCI, with the
// reference to the order the invoice is based on ("DocReferinta").
class TwDocFactCI : public DocHeaderEditor
{
    Q_OBJECT
public:
    explicit TwDocFactCI(QWidget *parent = nullptr);

    QLineEdit *EditTipDocFel;
    ui::DateEdit *DateEditFactDataEmitere, *DateEditFactDataLivrare, *DateEditFactDataListare,
        *DateEditFactDataAnulare, *DateEditFactDataEDI, *DateEditFactDataScadenta, *DateEditDataExpediere;
    // "DocReferinta"
    ui::DateEdit *DateEditDataDocBaza;
    QLineEdit *EditTipDocBaza, *EditNrDocBaza;
    QPushButton *ButtonReferintaCauta, *ButtonReferintaClear;

    QAction *EllipsesEditButtonTipDocFel;
    void EllipsesEditButtonTipDocFelClick();
    void ButtonReferintaCautaClick();
    void ButtonReferintaClearClick();

    QToolButton *ButtonClearDataEmitere, *ButtonClearDataLivrare, *ButtonClearDataExpediere;
    void ButtonClearDataEmitereClick();
    void ButtonClearDataLivrareClick();
    void ButtonClearDataExpediereClick();
};

extern TwDocFactCI *wDocFactCI;
