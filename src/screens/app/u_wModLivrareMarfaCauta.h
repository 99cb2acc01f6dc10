#pragma once

#include "forms/ListPicker.h"

// Delivery-mode picker, retired modes included (shown by their flag); the caller reads
// mod_livrare_marfa of the current row.
class TwModLivrareMarfaCauta : public ListPicker
{
    Q_OBJECT
public:
    explicit TwModLivrareMarfaCauta(QWidget *parent = nullptr);

    data::Query *dsModLivrMarfa;
};

extern TwModLivrareMarfaCauta *wModLivrareMarfaCauta;
