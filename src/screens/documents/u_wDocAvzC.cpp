/*
 * Header editor of delivery notes, built on DocHeaderEditor and bound to
 * dmQiv_cl->bsDocClientiAvzC. The constructor creates edits and date editors by field name and
 * attaches lookup and clear actions to them. It then places them in a document group and a dates
 * group. Lookups copy a value chosen in wGrDocCauta or wMagazieCauta into the row through
 * pickInto. FormShow, hooked to the form's showing, refreshes the tip_doc_fel edit from the
 * current row.
 */
#include "screens/documents/u_wDocAvzC.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/app/u_wGrDocCauta.h"
#include "screens/app/u_wMagazieCauta.h"

#include "platform/ui/FormShow.h"
#include "platform/ui/Messages.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>

TwDocAvzC *wDocAvzC = nullptr;

// The caption "Aviz" and the binding source go to the base, which the newEdit and newDate calls
// below rely on.
TwDocAvzC::TwDocAvzC(QWidget *parent)
    : DocHeaderEditor("wDocAvzC", QStringLiteral("Aviz"), dmQiv_cl->bsDocClientiAvzC, parent)
{
    EditTipDocFel = newEdit("EditTipDocFel", "tip_doc_fel");
    EditMagazieDest = newEdit("EditMagazieDest", "magazie_dest");
    // linked, so that it follows the row and its clear button clears the field
    EditGrDoc = newEdit("EditGrDoc", "gr_doc");
    // Each action forwards to a named ...Click handler, so the handler can be changed without
    // touching the construction.
    EllipsesEditButtonTipDocFel =
        addLookup(EditTipDocFel, "EllipsesEditButtonTipDocFel", [this] { EllipsesEditButtonTipDocFelClick(); });
    EllipsesEditButtonGrDoc = addLookup(EditGrDoc, "EllipsesEditButtonGrDoc", [this] { EllipsesEditButtonGrDocClick(); });
    ClearEditButtonGrDoc = addClear(EditGrDoc, "ClearEditButtonGrDoc", [this] { ClearEditButtonGrDocClick(); });
    EllipsesEditButtonMagazieDest =
        addLookup(EditMagazieDest, "EllipsesEditButtonMagazieDest", [this] { EllipsesEditButtonMagazieDestClick(); });
    ClearEditButtonMagazieDest =
        addClear(EditMagazieDest, "ClearEditButtonMagazieDest", [this] { ClearEditButtonMagazieDestClick(); });

    DateEditAvzDataEmitere = newDate("DateEditAvzDataEmitere", "data_emitere");
    DateEditAvzDataLivrare = newDate("DateEditAvzDataLivrare", "data_livrare");
    // printing, cancelling and the EDI exchange set these; the list never writes them
    DateEditAvzDataListare = newDate("DateEditAvzDataListare", "data_listare", true);
    DateEditAvzDataAnulare = newDate("DateEditAvzDataAnulare", "data_anulare", true);
    DateEditAvzDataEDI = newDate("DateEditAvzDataEDI", "data_edi", true);
    DateEditDataExpediere = newDate("DateEditDataExpediere", "data_expediere");
    // Only the three dates the user sets get a clear button; the listing, cancellation and EDI
    // dates have none.
    ButtonClearDataEmitere = newDateClear("ButtonClearDataEmitere", [this] { ButtonClearDataEmitereClick(); });
    ButtonClearDataLivrare = newDateClear("ButtonClearDataLivrare", [this] { ButtonClearDataLivrareClick(); });
    ButtonClearDataExpediere = newDateClear("ButtonClearDataExpediere", [this] { ButtonClearDataExpediereClick(); });

    QGroupBox *doc = documentGroup({{QStringLiteral("Magazie dest"), EditMagazieDest},
                                    {QStringLiteral("Tip doc fel"), EditTipDocFel},
                                    {QStringLiteral("Grup doc"), EditGrDoc}});
    // Rows with a third element put that clear button beside their date editor.
    QGroupBox *dates = datesGroup({{QStringLiteral("Data emitere"), DateEditAvzDataEmitere, ButtonClearDataEmitere},
                                   {QStringLiteral("Data livrare"), DateEditAvzDataLivrare, ButtonClearDataLivrare},
                                   {QStringLiteral("Data expediere"), DateEditDataExpediere, ButtonClearDataExpediere},
                                   {QStringLiteral("Data listare"), DateEditAvzDataListare},
                                   {QStringLiteral("Data anulare"), DateEditAvzDataAnulare},
                                   {QStringLiteral("Data EDI"), DateEditAvzDataEDI}});
    arrange(doc, dates);
    // FormShow is registered here instead of being called directly, so the refresh happens when
    // the form is shown and not at construction.
    ui::onFormShow(this, [this] { FormShow(); });
}

void TwDocAvzC::FormShow()
{
    // A null tip_doc_fel becomes empty text through QVariant::toString.
    EditTipDocFel->setText(fieldValue(QStringLiteral("tip_doc_fel")).toString());
}

void TwDocAvzC::EllipsesEditButtonTipDocFelClick() { tipDocFelLookup(EditTipDocFel); }

void TwDocAvzC::EllipsesEditButtonGrDocClick()
{
    // The getter is a lambda, so gr_doc is read from wGrDocCauta->dsGrDoc only when pickInto calls
    // it, after the user has chosen.
    pickInto(wGrDocCauta, [] { return wGrDocCauta->dsGrDoc->fieldByName(QStringLiteral("gr_doc")).asString(); },
             QStringLiteral("gr_doc"), EditGrDoc);
}

// Only puts focus back on the edit.
void TwDocAvzC::ClearEditButtonGrDocClick() { EditGrDoc->setFocus(); }

void TwDocAvzC::EllipsesEditButtonMagazieDestClick()
{
    // The chosen warehouse is taken from dmCon->SelMagazie rather than from the search window's
    // dataset.
    pickInto(wMagazieCauta, [] { return dmCon->SelMagazie; }, QStringLiteral("magazie_dest"), EditMagazieDest);
}

void TwDocAvzC::ClearEditButtonMagazieDestClick() { EditMagazieDest->setFocus(); }

// Each handler passes a date editor together with the field name it was bound to in the
// constructor, and the two must match.
void TwDocAvzC::ButtonClearDataEmitereClick() { clearDate(DateEditAvzDataEmitere, QStringLiteral("data_emitere")); }
void TwDocAvzC::ButtonClearDataLivrareClick() { clearDate(DateEditAvzDataLivrare, QStringLiteral("data_livrare")); }
void TwDocAvzC::ButtonClearDataExpediereClick()
{
    clearDate(DateEditDataExpediere, QStringLiteral("data_expediere"));
}
