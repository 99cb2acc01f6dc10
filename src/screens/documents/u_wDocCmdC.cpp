/*
 * Header editor of client orders, built on DocHeaderEditor and bound to
 * dmQiv_cl->bsDocClientiCmdC. Its only document field is com_int, with a lookup and a clear
 * action. Five dates sit in the dates group, and four of them have clear buttons. The lookup
 * copies dmCon->SelComInt into com_int through pickInto.
 */
#include "screens/documents/u_wDocCmdC.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/app/u_wComIntCauta.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

TwDocCmdC *wDocCmdC = nullptr;

TwDocCmdC::TwDocCmdC(QWidget *parent)
    : DocHeaderEditor("wDocCmdC", QStringLiteral("Comanda"), dmQiv_cl->bsDocClientiCmdC, parent)
{
    // Unlike the delivery-note edits, com_int gets the third argument true, yet it still carries
    // both a lookup and a clear action.
    EditComInt = newEdit("EditComInt", "com_int", true);
    EllipsesEditButtonComInt = addLookup(EditComInt, "EllipsesEditButtonComInt", [this] { EllipsesEditButtonComIntClick(); });
    ClearEditButtonComInt = addClear(EditComInt, "ClearEditButtonComInt", [this] { ClearEditButtonComIntClick(); });

    DateEditCmdDataEmitere = newDate("DateEditCmdDataEmitere", "data_emitere");
    DateEditCmdDataLivrare = newDate("DateEditCmdDataLivrare", "data_livrare");
    DateEditCmdDataInchidere = newDate("DateEditCmdDataInchidere", "data_inchidere");
    DateEditCmdDataAnulare = newDate("DateEditCmdDataAnulare", "data_anulare");
    DateEditCmdDataEdi = newDate("DateEditCmdDataEdi", "data_edi", true); // set by the EDI exchange only
    ButtonClearDataEmitere = newDateClear("ButtonClearDataEmitere", [this] { ButtonClearDataEmitereClick(); });
    ButtonClearDataLivrare = newDateClear("ButtonClearDataLivrare", [this] { ButtonClearDataLivrareClick(); });
    ButtonClearDataInchidere = newDateClear("ButtonClearDataInchidere", [this] { ButtonClearDataInchidereClick(); });
    // Orders can clear the cancellation date from this screen; delivery notes and invoices cannot.
    ButtonClearDataAnulare = newDateClear("ButtonClearDataAnulare", [this] { ButtonClearDataAnulareClick(); });

    QGroupBox *doc = documentGroup({{QStringLiteral("Com int"), EditComInt}});
    QGroupBox *dates = datesGroup({{QStringLiteral("Data emitere"), DateEditCmdDataEmitere, ButtonClearDataEmitere},
                                   {QStringLiteral("Data livrare"), DateEditCmdDataLivrare, ButtonClearDataLivrare},
                                   {QStringLiteral("Data inchidere"), DateEditCmdDataInchidere, ButtonClearDataInchidere},
                                   {QStringLiteral("Data anulare"), DateEditCmdDataAnulare, ButtonClearDataAnulare},
                                   {QStringLiteral("Data EDI"), DateEditCmdDataEdi}});
    arrange(doc, dates);
}

void TwDocCmdC::EllipsesEditButtonComIntClick()
{
    // No edit is passed here, unlike the delivery-note lookups; the value is read from
    // dmCon->SelComInt only when pickInto calls the getter.
    pickInto(wComIntCauta, [] { return dmCon->SelComInt; }, QStringLiteral("com_int")); // the link shows it
}

// Only puts focus back on the edit.
void TwDocCmdC::ClearEditButtonComIntClick() { EditComInt->setFocus(); }

// The field names here must match the ones given to newDate in the constructor.
void TwDocCmdC::ButtonClearDataEmitereClick() { clearDate(DateEditCmdDataEmitere, QStringLiteral("data_emitere")); }
void TwDocCmdC::ButtonClearDataLivrareClick() { clearDate(DateEditCmdDataLivrare, QStringLiteral("data_livrare")); }
void TwDocCmdC::ButtonClearDataInchidereClick()
{
    clearDate(DateEditCmdDataInchidere, QStringLiteral("data_inchidere"));
}
void TwDocCmdC::ButtonClearDataAnulareClick() { clearDate(DateEditCmdDataAnulare, QStringLiteral("data_anulare")); }
