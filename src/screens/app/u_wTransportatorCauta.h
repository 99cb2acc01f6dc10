#pragma once

#include "forms/ListPicker.h"

// Transport picker, retired transports included (shown by their flag); the caller reads
// transport of the current row.
class TwTransportatorCauta : public ListPicker
{
    Q_OBJECT
public:
    explicit TwTransportatorCauta(QWidget *parent = nullptr);

    data::Query *dsDiscountAlteTransp;
};

extern TwTransportatorCauta *wTransportatorCauta;
