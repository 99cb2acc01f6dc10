#pragma once

#include "screens/couriers/CheltCurieriAnalysis.h"

// The couriers' invoiced cost of a period per brand and courier, with the brand subtotals and
// the grand total last.
class TwAnalizaCheltCurieriBrand : public CheltCurieriAnalysis
{
    Q_OBJECT
public:
    explicit TwAnalizaCheltCurieriBrand(QWidget *parent = nullptr);
    data::Query *dsCheltCurieriBrand;
};

extern TwAnalizaCheltCurieriBrand *wAnalizaCheltCurieriBrand;
