/*
 * Edits the header row that dmQiv_cl->bsDocClientiFactCI points at, in a window titled Factura.
 * Beyond the DocHeaderEditor fields it has tip_doc_fel with a lookup, and seven dates, of which
 * the listing, cancel and EDI dates are read-only. A reference group names another document by its
 * date, kind and number. The reference fields are read-only in the form and change only through
 * two push buttons. One picks a document from a search window that is handed the current partner;
 * the other empties the three fields. Both buttons run their handler through ui::guarded.
 */
#include "u_wDocFactCI.h"

#include "u_dmQiv_cl.h"
#include "u_wDocRefCauta.h"
#include "u_wTipDocFel.h"

#include "ui/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>

TwDocFactCI *wDocFactCI = nullptr;

TwDocFactCI::TwDocFactCI(QWidget *parent)
    : DocHeaderEditor("wDocFactCI", QStringLiteral("Factura"), dmQiv_cl->bsDocClientiFactCI, parent)
{
    EditTipDocFel = newEdit("EditTipDocFel", "tip_doc_fel");
    EllipsesEditButtonTipDocFel =
        addLookup(EditTipDocFel, "EllipsesEditButtonTipDocFel", [this] { EllipsesEditButtonTipDocFelClick(); });

    DateEditFactDataEmitere = newDate("DateEditFactDataEmitere", "data_emitere");
    DateEditFactDataLivrare = newDate("DateEditFactDataLivrare", "data_livrare");
    // printing, cancelling and the EDI exchange set these; the list never writes them
    DateEditFactDataListare = newDate("DateEditFactDataListare", "data_listare", true);
    DateEditFactDataAnulare = newDate("DateEditFactDataAnulare", "data_anulare", true);
    DateEditFactDataEDI = newDate("DateEditFactDataEDI", "data_edi", true);
    DateEditFactDataScadenta = newDate("DateEditFactDataScadenta", "data_scadenta");
    DateEditDataExpediere = newDate("DateEditDataExpediere", "data_expediere");
    ButtonClearDataEmitere = newDateClear("ButtonClearDataEmitere", [this] { ButtonClearDataEmitereClick(); });
    ButtonClearDataLivrare = newDateClear("ButtonClearDataLivrare", [this] { ButtonClearDataLivrareClick(); });
    ButtonClearDataExpediere = newDateClear("ButtonClearDataExpediere", [this] { ButtonClearDataExpediereClick(); });

    // The reference triple is shown read-only; ButtonReferintaCautaClick and
    // ButtonReferintaClearClick are the only code in this form that writes it.
    DateEditDataDocBaza = newDate("DateEditDataDocBaza", "data_doc_baza", true);
    EditTipDocBaza = newEdit("EditTipDocBaza", "tip_doc_baza", true);
    EditNrDocBaza = newEdit("EditNrDocBaza", "nr_doc_baza", true);
    ButtonReferintaCauta = new QPushButton(QStringLiteral("DocReferinta"), this);
    ButtonReferintaCauta->setObjectName(QStringLiteral("ButtonReferintaCauta"));
    ButtonReferintaClear = new QPushButton(QStringLiteral("Sterge referinta"), this);
    ButtonReferintaClear->setObjectName(QStringLiteral("ButtonReferintaClear"));
    // These are plain push buttons rather than edit buttons, so they are connected here by hand,
    // each handler wrapped in ui::guarded.
    connect(ButtonReferintaCauta, &QPushButton::clicked, this, ui::guarded([this] { ButtonReferintaCautaClick(); }));
    connect(ButtonReferintaClear, &QPushButton::clicked, this, ui::guarded([this] { ButtonReferintaClearClick(); }));

    QGridLayout *g = nullptr;
    QGroupBox *doc = newGroup(QStringLiteral("Document"), &g);
    addRow(g, 0, 0, QStringLiteral("Data doc"), EditDataDoc);
    addRow(g, 0, 1, QStringLiteral("Nr doc"), EditNrDoc);
    addRow(g, 1, -1, QStringLiteral("Partener"), EditPartener);
    addRow(g, 2, -1, QStringLiteral("Punct lucru"), EditPlPartener);
    addRow(g, 3, 0, QStringLiteral("Magazie"), EditMagazie);
    addRow(g, 3, 1, QStringLiteral("Tip doc fel"), EditTipDocFel);
    addRow(g, 4, 0, QStringLiteral("Moneda"), EditMoneda);
    addRow(g, 4, 1, QStringLiteral("Curs"), EditCurs);
    addRow(g, 5, -1, QStringLiteral("Comisionar"), EditComisionar);
    addRow(g, 6, -1, QStringLiteral("Observatii"), EditObs);

    QGridLayout *d = nullptr;
    QGroupBox *dates = newGroup(QStringLiteral("Date"), &d);
    addRow(d, 0, 0, QStringLiteral("Data emitere"), DateEditFactDataEmitere, ButtonClearDataEmitere);
    addRow(d, 0, 1, QStringLiteral("Data livrare"), DateEditFactDataLivrare, ButtonClearDataLivrare);
    addRow(d, 1, 0, QStringLiteral("Data expediere"), DateEditDataExpediere, ButtonClearDataExpediere);
    // data_scadenta is editable but gets datePad() in place of a clear button.
    addRow(d, 1, 1, QStringLiteral("Data scadenta"), DateEditFactDataScadenta, datePad());
    addRow(d, 2, 0, QStringLiteral("Data listare"), DateEditFactDataListare, datePad());
    addRow(d, 2, 1, QStringLiteral("Data anulare"), DateEditFactDataAnulare, datePad());
    addRow(d, 3, 0, QStringLiteral("Data EDI"), DateEditFactDataEDI, datePad());

    QGridLayout *r = nullptr;
    QGroupBox *ref = newGroup(QStringLiteral("DocReferinta"), &r);
    ref->setObjectName(QStringLiteral("GroupBoxDocReferinta"));
    addRow(r, 0, 0, QStringLiteral("Data doc"), DateEditDataDocBaza);
    addRow(r, 0, 1, QStringLiteral("Tip doc"), EditTipDocBaza);
    addRow(r, 1, 0, QStringLiteral("Nr doc"), EditNrDocBaza);
    auto *buttons = new QWidget(ref);
    auto *hb = new QHBoxLayout(buttons);
    hb->setContentsMargins(0, 0, 0, 0);
    hb->addWidget(ButtonReferintaCauta);
    hb->addWidget(ButtonReferintaClear);
    hb->addStretch(1);
    // The button row goes on the second row of the reference grid, at column 2, spanning two
    // columns. Zero margins line it up with the grid, and the stretch keeps the buttons at the
    // left.
    r->addWidget(buttons, 1, 2, 1, 2);

    arrange(doc, dates, ref);
}

void TwDocFactCI::EllipsesEditButtonTipDocFelClick()
{
    // As in the Aviz editor, the current tip_doc is handed to the lookup before it opens.
    wTipDocFel->paramTipDoc = fieldValue(QStringLiteral("tip_doc")).toString();
    lookup(wTipDocFel, [this] {
        const QString v = wTipDocFel->dsTipDocFel->fieldByName(QStringLiteral("tip_doc_fel")).asString();
        startEdit();
        setField(QStringLiteral("tip_doc_fel"), v);
        EditTipDocFel->setText(v);
    });
}

void TwDocFactCI::ButtonReferintaCautaClick()
{
    // The search window is handed the current partner before it opens; a null partner is passed as
    // an empty string.
    wDocRefCauta->pPartener = fieldValue(QStringLiteral("partener")).toString();
    lookup(wDocRefCauta, [this] {
        data::Dataset *ds = wDocRefCauta->dsComenzi;
        // All three key values are read from the current row of dsComenzi before startEdit. They
        // are then written to the fields and mirrored into the three widgets.
        const QDate data = ds->fieldByName(QStringLiteral("data_doc")).asDate();
        const QString tip = ds->fieldByName(QStringLiteral("tip_doc")).asString();
        const QString nr = ds->fieldByName(QStringLiteral("nr_doc")).asString();
        startEdit();
        setField(QStringLiteral("data_doc_baza"), data);
        setField(QStringLiteral("tip_doc_baza"), tip);
        setField(QStringLiteral("nr_doc_baza"), nr);
        DateEditDataDocBaza->setDate(data);
        EditTipDocBaza->setText(tip);
        EditNrDocBaza->setText(nr);
    });
}

void TwDocFactCI::ButtonReferintaClearClick()
{
    // The date is set to a null value, but the kind and number are set to empty strings, so a
    // cleared reference holds null, "" and "". The three widgets are not touched here.
    startEdit();
    setField(QStringLiteral("data_doc_baza"), QVariant());
    setField(QStringLiteral("tip_doc_baza"), QString(QLatin1String("")));
    setField(QStringLiteral("nr_doc_baza"), QString(QLatin1String("")));
}

void TwDocFactCI::ButtonClearDataEmitereClick() { clearDate(DateEditFactDataEmitere, QStringLiteral("data_emitere")); }
void TwDocFactCI::ButtonClearDataLivrareClick() { clearDate(DateEditFactDataLivrare, QStringLiteral("data_livrare")); }
void TwDocFactCI::ButtonClearDataExpediereClick()
{
    clearDate(DateEditDataExpediere, QStringLiteral("data_expediere"));
}
