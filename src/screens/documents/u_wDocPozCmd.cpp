/*
 * Line editor of client-order lines, built on DocLineEditor with the flag false and bound to
 * dmQiv_cl->bsDocPozClientiCmdC. It adds the com_int and locatie_livrare edits, each with a
 * lookup. com_int is taken from dmCon->SelComInt. locatie_livrare is taken from
 * dmCon->SelPartenerPL after a pick in mParteneriCauta.
 */
#include "screens/documents/u_wDocPozCmd.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/app/u_mParteneriCauta.h"
#include "screens/app/u_wComIntCauta.h"

#include <QLineEdit>

TwDocPozCmd *wDocPozCmd = nullptr;

TwDocPozCmd::TwDocPozCmd(QWidget *parent)
    : DocLineEditor("wDocPozCmd", QStringLiteral("Poz Cmd"), dmQiv_cl->bsDocPozClientiCmdC, false, parent)
{
    EditComInt = newEdit("EditComInt", "com_int");
    EditLocatieLivrare = newEdit("EditLocatieLivrare", "locatie_livrare");
    EllipsesEditButtonComInt = addLookup(EditComInt, "EllipsesEditButtonComInt", [this] { EllipsesEditButtonComIntClick(); });
    EllipsesEditButtonLocatieLivrare = addLookup(EditLocatieLivrare, "EllipsesEditButtonLocatieLivrare",
                                                 [this] { EllipsesEditButtonLocatieLivrareClick(); });
    arrange({{QStringLiteral("Com int"), EditComInt}, {QStringLiteral("Locatie livrare"), EditLocatieLivrare}});
}

void TwDocPozCmd::EllipsesEditButtonComIntClick()
{
    pickInto(wComIntCauta, [] { return dmCon->SelComInt; }, QStringLiteral("com_int")); // the link shows it
}

// The chosen partner's work point is the delivery place; the partner itself is not copied.
void TwDocPozCmd::EllipsesEditButtonLocatieLivrareClick()
{
    // The edit is passed here so it shows the new value; the com_int lookup passes none.
    pickInto(mParteneriCauta, [] { return dmCon->SelPartenerPL; }, QStringLiteral("locatie_livrare"),
             EditLocatieLivrare);
}
