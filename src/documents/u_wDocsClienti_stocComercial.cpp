// The browser's "Stoc Comercial" button.

#include "u_wDocsClienti.h"
#include "u_wStocComercial.h"

#include "ui/Modal.h"

void TwDocsClienti::ButtonStocComercialClick()
{
    // Created once, on the first click; later clicks show that same window again.
    if (!wStocComercial)
        wStocComercial = new TwStocComercial;
    ui::showNonModal(wStocComercial);
}
