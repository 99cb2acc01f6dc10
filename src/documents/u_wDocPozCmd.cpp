/*
 * Edits one line of the rows behind dmQiv_cl->bsDocPozClientiCmdC, adding com_int and
 * locatie_livrare edits to the fields of DocLineEditor, each with a lookup. The com_int lookup
 * writes only the field. The locatie_livrare lookup writes both the field and the edit's text.
 */
#include "u_wDocPozCmd.h"

#include "u_dmCon.h"
#include "u_dmQiv_cl.h"
#include "u_mParteneriCauta.h"
#include "u_wComIntCauta.h"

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
    // As in the order header editor, the value comes from dmCon->SelComInt.
    lookup(wComIntCauta, [this] {
        startEdit();
        setField(QStringLiteral("com_int"), dmCon->SelComInt); // the link shows it
    });
}

// The chosen partner's work point is the delivery place; the partner itself is not copied.
void TwDocPozCmd::EllipsesEditButtonLocatieLivrareClick()
{
    lookup(mParteneriCauta, [this] {
        startEdit();
        setField(QStringLiteral("locatie_livrare"), dmCon->SelPartenerPL);
        EditLocatieLivrare->setText(dmCon->SelPartenerPL);
    });
}
