/*
 * Line editor of invoice lines: the flag passed to DocLineEditor is true, and it adds no fields of
 * its own.
 */
#include "screens/documents/u_wDocPozFact.h"

#include "database/u_dmQiv_cl.h"

TwDocPozFact *wDocPozFact = nullptr;

TwDocPozFact::TwDocPozFact(QWidget *parent)
    : DocLineEditor("wDocPozFact", QStringLiteral("Poz Factura"), dmQiv_cl->bsDocPozClientiFactCI, true, parent)
{
    arrange();
}
