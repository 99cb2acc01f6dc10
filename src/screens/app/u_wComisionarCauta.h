#pragma once

#include "forms/ListPicker.h"

// Commission-agent picker: active users marked as agents; the caller reads emitent of the
// current row.
class TwComisionarCauta : public FilteredListPicker
{
    Q_OBJECT
public:
    explicit TwComisionarCauta(QWidget *parent = nullptr);

    data::Query *dsComisionar;
};

extern TwComisionarCauta *wComisionarCauta;
