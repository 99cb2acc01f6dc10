#pragma once

#include "screens/couriers/CheltCurieriAnalysis.h"

// The couriers' invoiced cost of a period spread over the stockable articles they carried,
// with subtotals per brand and per brand and courier, and the grand total last.
class TwAnalizaCheltCurieriArt : public CheltCurieriAnalysis
{
    Q_OBJECT
public:
    explicit TwAnalizaCheltCurieriArt(QWidget *parent = nullptr);
    data::Query *dsview_val_awb_art;
};

extern TwAnalizaCheltCurieriArt *wAnalizaCheltCurieriArt;
