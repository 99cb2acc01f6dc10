/*
 * Edits the header row that dmQiv_cl->bsDocClientiAvzC points at, in a window titled Aviz, on the
 * fields and helpers of DocHeaderEditor. The constructor creates the editor's own edits and dates,
 * hooks each lookup and clear button to a handler, and lays everything out in a Document group and
 * a Date group. Each lookup handler opens a search window; once a row is chosen, it puts the row
 * into edit, writes the field and mirrors the value into its edit. Date clear buttons hand their
 * date edit and field name to clearDate.
 */
#include "u_wDocAvzC.h"

#include "u_dmCon.h"
#include "u_dmQiv_cl.h"
#include "u_wGrDocCauta.h"
#include "u_wMagazieCauta.h"
#include "u_wTipDocFel.h"

#include "ui/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <QShowEvent>

TwDocAvzC *wDocAvzC = nullptr;

TwDocAvzC::TwDocAvzC(QWidget *parent)
    : DocHeaderEditor("wDocAvzC", QStringLiteral("Aviz"), dmQiv_cl->bsDocClientiAvzC, parent)
{
    EditTipDocFel = newEdit("EditTipDocFel", "tip_doc_fel");
    EditMagazieDest = newEdit("EditMagazieDest", "magazie_dest");
    // linked, so that it follows the row and its clear button clears the field
    EditGrDoc = newEdit("EditGrDoc", "gr_doc");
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
    // Only the three editable dates get a clear button; the read-only ones get datePad() in that
    // place in the layout.
    ButtonClearDataEmitere = newDateClear("ButtonClearDataEmitere", [this] { ButtonClearDataEmitereClick(); });
    ButtonClearDataLivrare = newDateClear("ButtonClearDataLivrare", [this] { ButtonClearDataLivrareClick(); });
    ButtonClearDataExpediere = newDateClear("ButtonClearDataExpediere", [this] { ButtonClearDataExpediereClick(); });

    // newGroup returns the group box and hands back its grid through g. Rows go in as row, column,
    // label and widget, and only the fields that sit alone on their row are given column -1.
    QGridLayout *g = nullptr;
    QGroupBox *doc = newGroup(QStringLiteral("Document"), &g);
    addRow(g, 0, 0, QStringLiteral("Data doc"), EditDataDoc);
    addRow(g, 0, 1, QStringLiteral("Nr doc"), EditNrDoc);
    addRow(g, 1, -1, QStringLiteral("Partener"), EditPartener);
    addRow(g, 2, -1, QStringLiteral("Punct lucru"), EditPlPartener);
    addRow(g, 3, 0, QStringLiteral("Magazie"), EditMagazie);
    addRow(g, 3, 1, QStringLiteral("Magazie dest"), EditMagazieDest);
    addRow(g, 4, 0, QStringLiteral("Tip doc fel"), EditTipDocFel);
    addRow(g, 4, 1, QStringLiteral("Grup doc"), EditGrDoc);
    addRow(g, 5, 0, QStringLiteral("Moneda"), EditMoneda);
    addRow(g, 5, 1, QStringLiteral("Curs"), EditCurs);
    addRow(g, 6, -1, QStringLiteral("Comisionar"), EditComisionar);
    addRow(g, 7, -1, QStringLiteral("Observatii"), EditObs);

    QGridLayout *d = nullptr;
    QGroupBox *dates = newGroup(QStringLiteral("Date"), &d);
    addRow(d, 0, 0, QStringLiteral("Data emitere"), DateEditAvzDataEmitere, ButtonClearDataEmitere);
    addRow(d, 0, 1, QStringLiteral("Data livrare"), DateEditAvzDataLivrare, ButtonClearDataLivrare);
    addRow(d, 1, 0, QStringLiteral("Data expediere"), DateEditDataExpediere, ButtonClearDataExpediere);
    addRow(d, 1, 1, QStringLiteral("Data listare"), DateEditAvzDataListare, datePad());
    addRow(d, 2, 0, QStringLiteral("Data anulare"), DateEditAvzDataAnulare, datePad());
    addRow(d, 2, 1, QStringLiteral("Data EDI"), DateEditAvzDataEDI, datePad());

    arrange(doc, dates);
}

void TwDocAvzC::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only shows the program asks for run FormShow. Spontaneous show events come from the window
    // system, for instance when a minimised window is restored, and those are skipped.
    if (!event->spontaneous())
        ui::runGuarded([this] { FormShow(); });
}

void TwDocAvzC::FormShow()
{
    // Copies the current row's tip_doc_fel into the edit each time the window is shown, so the
    // edit matches the row now current rather than the one it showed last.
    EditTipDocFel->setText(fieldValue(QStringLiteral("tip_doc_fel")).toString());
}

void TwDocAvzC::EllipsesEditButtonTipDocFelClick()
{
    // The lookup is handed the document's own tip_doc before it opens. A null tip_doc is passed as
    // an empty string.
    wTipDocFel->paramTipDoc = fieldValue(QStringLiteral("tip_doc")).toString();
    lookup(wTipDocFel, [this] {
        // The chosen value is read from the lookup's dataset before the row is put into edit. It
        // is then written both to the field and to the edit's text.
        const QString v = wTipDocFel->dsTipDocFel->fieldByName(QStringLiteral("tip_doc_fel")).asString();
        startEdit();
        setField(QStringLiteral("tip_doc_fel"), v);
        EditTipDocFel->setText(v);
    });
}

void TwDocAvzC::EllipsesEditButtonGrDocClick()
{
    lookup(wGrDocCauta, [this] {
        const QString v = wGrDocCauta->dsGrDoc->fieldByName(QStringLiteral("gr_doc")).asString();
        startEdit();
        setField(QStringLiteral("gr_doc"), v);
        EditGrDoc->setText(v);
    });
}

// Only moves focus back to the edit; the value itself is not cleared here.
void TwDocAvzC::ClearEditButtonGrDocClick() { EditGrDoc->setFocus(); }

void TwDocAvzC::EllipsesEditButtonMagazieDestClick()
{
    lookup(wMagazieCauta, [this] {
        startEdit();
        // The choice arrives through dmCon->SelMagazie rather than through a lookup dataset, and
        // the same value goes to the field and to the edit.
        setField(QStringLiteral("magazie_dest"), dmCon->SelMagazie);
        EditMagazieDest->setText(dmCon->SelMagazie);
    });
}

void TwDocAvzC::ClearEditButtonMagazieDestClick() { EditMagazieDest->setFocus(); }

// Each date clear button passes clearDate both the date edit and the field that edit shows.
void TwDocAvzC::ButtonClearDataEmitereClick() { clearDate(DateEditAvzDataEmitere, QStringLiteral("data_emitere")); }
void TwDocAvzC::ButtonClearDataLivrareClick() { clearDate(DateEditAvzDataLivrare, QStringLiteral("data_livrare")); }
void TwDocAvzC::ButtonClearDataExpediereClick()
{
    clearDate(DateEditDataExpediere, QStringLiteral("data_expediere"));
}
