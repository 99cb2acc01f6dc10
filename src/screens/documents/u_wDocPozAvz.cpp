/*
 * Line editor of delivery-note lines, built on DocLineEditor with the flag false and bound to
 * dmQiv_cl->bsDocPozClientiAvzC. It adds one com_int edit whose lookup copies dmCon->SelComInt
 * into the row through pickInto.
 */
#include "screens/documents/u_wDocPozAvz.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/app/u_wComIntCauta.h"

#include <QLineEdit>

TwDocPozAvz *wDocPozAvz = nullptr;

TwDocPozAvz::TwDocPozAvz(QWidget *parent)
    : DocLineEditor("wDocPozAvz", QStringLiteral("Poz Aviz"), dmQiv_cl->bsDocPozClientiAvzC, false, parent)
{
    EditComInt = newEdit("EditComInt", "com_int");
    EllipsesEditButtonComInt = addLookup(EditComInt, "EllipsesEditButtonComInt", [this] { EllipsesEditButtonComIntClick(); });
    arrange({{QStringLiteral("Com int"), EditComInt}});
}

void TwDocPozAvz::EllipsesEditButtonComIntClick()
{
    pickInto(wComIntCauta, [] { return dmCon->SelComInt; }, QStringLiteral("com_int")); // the link shows it
}
