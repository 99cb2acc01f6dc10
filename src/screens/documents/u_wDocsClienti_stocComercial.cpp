// The browser's "Stoc Comercial" button.

#include "screens/documents/u_wDocsClienti.h"
#include "screens/documents/u_wStocComercial.h"

#include "platform/ui/Modal.h"

// Creates the window on the first click and reuses the same instance on every later click, shown
// without blocking the browser.
void TwDocsClienti::ButtonStocComercialClick()
{
    if (!wStocComercial)
        wStocComercial = new TwStocComercial;
    ui::showNonModal(wStocComercial);
}
