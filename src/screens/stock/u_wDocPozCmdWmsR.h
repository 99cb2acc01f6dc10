#pragma once

#include "forms/DocEditorBase.h"

// Line editor of the current line of the current stock document (dmQiv_stoc->dsDocPozStoc).
class TwDocPozCmdWmsR : public DocLineEditor
{
    Q_OBJECT
public:
    explicit TwDocPozCmdWmsR(QWidget *parent = nullptr);

    QLineEdit *EditCodBare;

    // handlers
    void EditArticolMouseEnter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TwDocPozCmdWmsR *wDocPozCmdWmsR;
