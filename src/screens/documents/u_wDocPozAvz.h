#pragma once

#include "forms/DocEditorBase.h"

// Line editor of delivery notes: the current row of dmQiv_cl->dsDocPozClientiAvzC.
class TwDocPozAvz : public DocLineEditor
{
    Q_OBJECT
public:
    explicit TwDocPozAvz(QWidget *parent = nullptr);

    QLineEdit *EditComInt;
    QAction *EllipsesEditButtonComInt;
    void EllipsesEditButtonComIntClick();
};

extern TwDocPozAvz *wDocPozAvz;
