#pragma once

#include "forms/ListPicker.h"

// Open client orders of one partner (pPartener), to reference from an invoice; the caller
// reads data_doc, tip_doc and nr_doc of the current row.
class TwDocRefCauta : public FilteredListPicker
{
    Q_OBJECT
public:
    explicit TwDocRefCauta(QWidget *parent = nullptr);

    QString pPartener; // the partner whose open orders are listed

    data::Query *dsComenzi;

    // handlers
    void FormShow() override;
};

extern TwDocRefCauta *wDocRefCauta;
