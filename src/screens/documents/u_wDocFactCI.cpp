/*
 * Header editor of invoices, built on DocHeaderEditor and bound to dmQiv_cl->bsDocClientiFactCI.
 * Besides tip_doc_fel and the dates, it has a reference group holding the date, type and number of
 * a base document. That reference is filled from wDocRefCauta, which is given the invoice's
 * partner, or it is emptied. Only the two reference buttons write the data_doc_baza, tip_doc_baza
 * and nr_doc_baza fields.
 */
#include "screens/documents/u_wDocFactCI.h"

#include "database/u_dmQiv_cl.h"
#include "screens/app/u_wDocRefCauta.h"

#include "platform/ui/Messages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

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
    // The due date has no clear button; its datesGroup row has only two elements.
    DateEditFactDataScadenta = newDate("DateEditFactDataScadenta", "data_scadenta");
    DateEditDataExpediere = newDate("DateEditDataExpediere", "data_expediere");
    ButtonClearDataEmitere = newDateClear("ButtonClearDataEmitere", [this] { ButtonClearDataEmitereClick(); });
    ButtonClearDataLivrare = newDateClear("ButtonClearDataLivrare", [this] { ButtonClearDataLivrareClick(); });
    ButtonClearDataExpediere = newDateClear("ButtonClearDataExpediere", [this] { ButtonClearDataExpediereClick(); });

    // The reference fields get the third argument true; the buttons below write them instead.
    DateEditDataDocBaza = newDate("DateEditDataDocBaza", "data_doc_baza", true);
    EditTipDocBaza = newEdit("EditTipDocBaza", "tip_doc_baza", true);
    EditNrDocBaza = newEdit("EditNrDocBaza", "nr_doc_baza", true);
    ButtonReferintaCauta = new QPushButton(QStringLiteral("DocReferinta"), this);
    ButtonReferintaCauta->setObjectName(QStringLiteral("ButtonReferintaCauta"));
    ButtonReferintaClear = new QPushButton(QStringLiteral("Sterge referinta"), this);
    ButtonReferintaClear->setObjectName(QStringLiteral("ButtonReferintaClear"));
    // These plain buttons are connected directly, and each handler is wrapped in ui::guarded.
    connect(ButtonReferintaCauta, &QPushButton::clicked, this, ui::guarded([this] { ButtonReferintaCautaClick(); }));
    connect(ButtonReferintaClear, &QPushButton::clicked, this, ui::guarded([this] { ButtonReferintaClearClick(); }));

    QGroupBox *doc = documentGroup({{QStringLiteral("Tip doc fel"), EditTipDocFel}});
    QGroupBox *dates = datesGroup({{QStringLiteral("Data emitere"), DateEditFactDataEmitere, ButtonClearDataEmitere},
                                   {QStringLiteral("Data livrare"), DateEditFactDataLivrare, ButtonClearDataLivrare},
                                   {QStringLiteral("Data expediere"), DateEditDataExpediere, ButtonClearDataExpediere},
                                   {QStringLiteral("Data scadenta"), DateEditFactDataScadenta},
                                   {QStringLiteral("Data listare"), DateEditFactDataListare},
                                   {QStringLiteral("Data anulare"), DateEditFactDataAnulare},
                                   {QStringLiteral("Data EDI"), DateEditFactDataEDI}});

    // newGroup sets r to the group's grid through the pointer argument, and the addRow calls below
    // rely on that.
    QGridLayout *r = nullptr;
    QGroupBox *ref = newGroup(QStringLiteral("DocReferinta"), &r);
    ref->setObjectName(QStringLiteral("GroupBoxDocReferinta"));
    // The date and the type share row 0, the number sits in row 1, and the button strip fills row
    // 1 from grid column 2 across two columns.
    addRow(r, 0, 0, QStringLiteral("Data doc"), DateEditDataDocBaza);
    addRow(r, 0, 1, QStringLiteral("Tip doc"), EditTipDocBaza);
    addRow(r, 1, 0, QStringLiteral("Nr doc"), EditNrDocBaza);
    auto *buttons = new QWidget(ref);
    auto *hb = new QHBoxLayout(buttons);
    hb->setContentsMargins(0, 0, 0, 0);
    hb->addWidget(ButtonReferintaCauta);
    hb->addWidget(ButtonReferintaClear);
    hb->addStretch(1);
    r->addWidget(buttons, 1, 2, 1, 2);

    arrange(doc, dates, ref);
}

void TwDocFactCI::EllipsesEditButtonTipDocFelClick() { tipDocFelLookup(EditTipDocFel); }

void TwDocFactCI::ButtonReferintaCautaClick()
{
    // The partner must be set before lookup opens the search window, so that it works on the
    // invoice's own partner.
    wDocRefCauta->pPartener = fieldValue(QStringLiteral("partener")).toString();
    // The chosen values are read into locals from the dsComenzi row before startEdit. They are
    // then written both to the row fields and, directly, to the three editors.
    lookup(wDocRefCauta, [this] {
        data::Dataset *ds = wDocRefCauta->dsComenzi;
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

// The date becomes null while the type and number become empty strings, not null. The editors are
// not touched here, unlike in the lookup path.
void TwDocFactCI::ButtonReferintaClearClick()
{
    startEdit();
    setField(QStringLiteral("data_doc_baza"), QVariant());
    setField(QStringLiteral("tip_doc_baza"), QString(QLatin1String("")));
    setField(QStringLiteral("nr_doc_baza"), QString(QLatin1String("")));
}

// Each handler pairs an editor with the field name it was bound to; the two must match.
void TwDocFactCI::ButtonClearDataEmitereClick() { clearDate(DateEditFactDataEmitere, QStringLiteral("data_emitere")); }
void TwDocFactCI::ButtonClearDataLivrareClick() { clearDate(DateEditFactDataLivrare, QStringLiteral("data_livrare")); }
void TwDocFactCI::ButtonClearDataExpediereClick()
{
    clearDate(DateEditDataExpediere, QStringLiteral("data_expediere"));
}
