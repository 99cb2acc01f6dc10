#pragma once

#include "forms/ListPicker.h"

// Document-group picker; the caller reads gr_doc of the current row.
class TwGrDocCauta : public ListPicker
{
    Q_OBJECT
public:
    explicit TwGrDocCauta(QWidget *parent = nullptr);

    data::Query *dsGrDoc;
};

extern TwGrDocCauta *wGrDocCauta;
