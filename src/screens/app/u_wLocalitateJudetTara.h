#pragma once

#include "forms/ListPicker.h"

// Locality picker: localities with their county and the active county code; the caller reads
// localitate, judet and cod_judet of the current row.
class TwLocalitateJudetTara : public FilteredListPicker
{
    Q_OBJECT
public:
    explicit TwLocalitateJudetTara(QWidget *parent = nullptr);

    data::Query *dsLocalitateJudetTara;
};

extern TwLocalitateJudetTara *wLocalitateJudetTara;
