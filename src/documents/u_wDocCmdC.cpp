/*
 * Edits the header row that dmQiv_cl->bsDocClientiCmdC points at, in a window titled Comanda, on
 * the same DocHeaderEditor helpers as the other header editors. Besides the common fields it has
 * com_int, with a lookup and a clear button. It has five dates: only data_edi is read-only, and
 * each of the other four has its own clear button. The com_int lookup writes the chosen value to
 * the row and leaves the edit to show it.
 */
#include "u_wDocCmdC.h"

#include "u_dmCon.h"
#include "u_dmQiv_cl.h"
#include "u_wComIntCauta.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

TwDocCmdC *wDocCmdC = nullptr;

TwDocCmdC::TwDocCmdC(QWidget *parent)
    : DocHeaderEditor("wDocCmdC", QStringLiteral("Comanda"), dmQiv_cl->bsDocClientiCmdC, parent)
{
    EditComInt = newEdit("EditComInt", "com_int", true);
    EllipsesEditButtonComInt = addLookup(EditComInt, "EllipsesEditButtonComInt", [this] { EllipsesEditButtonComIntClick(); });
    ClearEditButtonComInt = addClear(EditComInt, "ClearEditButtonComInt", [this] { ClearEditButtonComIntClick(); });

    DateEditCmdDataEmitere = newDate("DateEditCmdDataEmitere", "data_emitere");
    DateEditCmdDataLivrare = newDate("DateEditCmdDataLivrare", "data_livrare");
    DateEditCmdDataInchidere = newDate("DateEditCmdDataInchidere", "data_inchidere");
    // Unlike the Aviz and Factura editors, this editor makes the cancel date editable and gives it
    // a clear button.
    DateEditCmdDataAnulare = newDate("DateEditCmdDataAnulare", "data_anulare");
    DateEditCmdDataEdi = newDate("DateEditCmdDataEdi", "data_edi", true); // set by the EDI exchange only
    ButtonClearDataEmitere = newDateClear("ButtonClearDataEmitere", [this] { ButtonClearDataEmitereClick(); });
    ButtonClearDataLivrare = newDateClear("ButtonClearDataLivrare", [this] { ButtonClearDataLivrareClick(); });
    ButtonClearDataInchidere = newDateClear("ButtonClearDataInchidere", [this] { ButtonClearDataInchidereClick(); });
    ButtonClearDataAnulare = newDateClear("ButtonClearDataAnulare", [this] { ButtonClearDataAnulareClick(); });

    QGridLayout *g = nullptr;
    QGroupBox *doc = newGroup(QStringLiteral("Document"), &g);
    addRow(g, 0, 0, QStringLiteral("Data doc"), EditDataDoc);
    addRow(g, 0, 1, QStringLiteral("Nr doc"), EditNrDoc);
    addRow(g, 1, -1, QStringLiteral("Partener"), EditPartener);
    addRow(g, 2, -1, QStringLiteral("Punct lucru"), EditPlPartener);
    addRow(g, 3, 0, QStringLiteral("Magazie"), EditMagazie);
    addRow(g, 3, 1, QStringLiteral("Com int"), EditComInt);
    addRow(g, 4, 0, QStringLiteral("Moneda"), EditMoneda);
    addRow(g, 4, 1, QStringLiteral("Curs"), EditCurs);
    addRow(g, 5, -1, QStringLiteral("Comisionar"), EditComisionar);
    addRow(g, 6, -1, QStringLiteral("Observatii"), EditObs);

    QGridLayout *d = nullptr;
    QGroupBox *dates = newGroup(QStringLiteral("Date"), &d);
    addRow(d, 0, 0, QStringLiteral("Data emitere"), DateEditCmdDataEmitere, ButtonClearDataEmitere);
    addRow(d, 0, 1, QStringLiteral("Data livrare"), DateEditCmdDataLivrare, ButtonClearDataLivrare);
    addRow(d, 1, 0, QStringLiteral("Data inchidere"), DateEditCmdDataInchidere, ButtonClearDataInchidere);
    addRow(d, 1, 1, QStringLiteral("Data anulare"), DateEditCmdDataAnulare, ButtonClearDataAnulare);
    // Read-only, so it takes datePad() where the other dates have a clear button.
    addRow(d, 2, 0, QStringLiteral("Data EDI"), DateEditCmdDataEdi, datePad());

    arrange(doc, dates);
}

void TwDocCmdC::EllipsesEditButtonComIntClick()
{
    lookup(wComIntCauta, [this] {
        // The pick comes from dmCon->SelComInt. startEdit comes first so that the row is in edit
        // when the field is written, and the edit's text is not set here.
        startEdit();
        setField(QStringLiteral("com_int"), dmCon->SelComInt); // the link shows it
    });
}

// Only moves focus back to the edit; the value itself is not cleared here.
void TwDocCmdC::ClearEditButtonComIntClick() { EditComInt->setFocus(); }

void TwDocCmdC::ButtonClearDataEmitereClick() { clearDate(DateEditCmdDataEmitere, QStringLiteral("data_emitere")); }
void TwDocCmdC::ButtonClearDataLivrareClick() { clearDate(DateEditCmdDataLivrare, QStringLiteral("data_livrare")); }
void TwDocCmdC::ButtonClearDataInchidereClick()
{
    clearDate(DateEditCmdDataInchidere, QStringLiteral("data_inchidere"));
}
void TwDocCmdC::ButtonClearDataAnulareClick() { clearDate(DateEditCmdDataAnulare, QStringLiteral("data_anulare")); }
