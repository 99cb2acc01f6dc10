// The browser's "Stoc Comercial" button.

#include "u_wDocsClienti.h"
#include "u_wStocComercial.h"

void TwDocsClienti::ButtonStocComercialClick()
{
    if (!wStocComercial)
        wStocComercial = new TwStocComercial;
    wStocComercial->show();
    wStocComercial->raise();
    wStocComercial->activateWindow();
}
