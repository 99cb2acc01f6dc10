#pragma once

#include "forms/DocEditorBase.h"

// Line editor of invoices: the current row of dmQiv_cl->dsDocPozClientiFactCI (the unit can be
// edited here).
class TwDocPozFact : public DocLineEditor
{
    Q_OBJECT
public:
    explicit TwDocPozFact(QWidget *parent = nullptr);
};

extern TwDocPozFact *wDocPozFact;
