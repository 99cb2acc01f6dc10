#pragma once

#include "forms/DocEditorBase.h"

// Line editor of client orders: the current row of dmQiv_cl->dsDocPozClientiCmdC.
class TwDocPozCmd : public DocLineEditor
{
    Q_OBJECT
public:
    explicit TwDocPozCmd(QWidget *parent = nullptr);

    QLineEdit *EditComInt, *EditLocatieLivrare;
    QAction *EllipsesEditButtonComInt, *EllipsesEditButtonLocatieLivrare;
    void EllipsesEditButtonComIntClick();
    void EllipsesEditButtonLocatieLivrareClick();
};

extern TwDocPozCmd *wDocPozCmd;
