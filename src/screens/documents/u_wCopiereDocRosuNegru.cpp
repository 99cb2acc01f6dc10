/*
 * Copies an existing document as a new one in red or in black by calling the stored procedure
 * o_fact_copiere_doc_rosu_negru. The caller fills pDataDoc, pTipDoc, pNrDoc and pInRosu, then
 * calls ShowModal. FormShow sets today's date and builds the title from those fields. Pressing OK
 * runs ButtonOKClick through ui::acceptWith with ui::mrOk. Only the target date and number come
 * from the dialog; the type, the source key, the issuer and the work point come from the fields
 * and from dmCon.
 */
#include "screens/documents/u_wCopiereDocRosuNegru.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "forms/DocNumberFields.h"
#include "forms/FormKit.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/Modal.h"
#include "platform/data/DisplayFormat.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

// Stays null until some other code assigns it.
TwCopiereDocRosuNegru *wCopiereDocRosuNegru = nullptr;

TwCopiereDocRosuNegru::TwCopiereDocRosuNegru(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wCopiereDocRosuNegru"));
    setWindowTitle(QStringLiteral("Copiere document"));

    LabelTitlu = forms::newTitle(this);
    // Fills DateEdit1 and EditNrDoc, which the layout and the handlers use below, so this call
    // must come before them.
    docfields::newDateAndNumber(this, DateEdit1, EditNrDoc);
    LabelNota = new QLabel(QStringLiteral("daca nrDoc nu se completeaza, se va genera un numar conform regulilor"), this);
    LabelNota->setObjectName(QStringLiteral("LabelNota"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Data doc"), DateEdit1);
    form->addRow(QStringLiteral("Nr doc"), EditNrDoc);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ButtonOK);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(LabelTitlu);
    lay->addLayout(form);
    lay->addWidget(LabelNota);
    lay->addLayout(bottom);

    // ButtonOKClick runs inside ui::acceptWith, and the dialog's result is ui::mrOk.
    connect(ButtonOK, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonOKClick(); }, ui::mrOk); });
}

// FormShow runs before the dialog is shown, so the title and date follow whatever p-fields the
// caller set for this opening; onClose receives the modal result.
void TwCopiereDocRosuNegru::ShowModal(const std::function<void(int)> &onClose)
{
    FormShow();
    ui::showModal(this, onClose);
}

void TwCopiereDocRosuNegru::FormShow()
{
    // The date goes back to today at every opening, but EditNrDoc is not cleared.
    DateEdit1->setDate(QDate::currentDate());
    // For example, pInRosu true, pTipDoc "FactCI" and pNrDoc "123" give "Copiaza document in rosu
    // din FactCI nr.123, din " followed by the short-format date.
    LabelTitlu->setText((pInRosu ? QStringLiteral("Copiaza document in rosu din ")
                                 : QStringLiteral("Copiaza document in negru din ")) +
                        pTipDoc + QStringLiteral(" nr.") + pNrDoc + QStringLiteral(", din ") +
                        pDataDoc.toString(data::shortDateFormat()));
}

void TwCopiereDocRosuNegru::ButtonOKClick()
{
    // The procedure object belongs to dmQiv_cl and is shared, so every parameter is set again on
    // each call and none keeps its earlier value.
    data::StoredProc *p = dmQiv_cl->o_fact_copiere_doc_rosu_negru;
    p->setParam(QStringLiteral("vdata_doc"), ui::dateOrNull(DateEdit1->readDate()));
    // vtip_doc and vtip_doc_sursa both take pTipDoc, so the copy always has the same type as its
    // source.
    p->setParam(QStringLiteral("vtip_doc"), pTipDoc);
    // an empty number goes as empty text: the server numbers the copy
    p->setParam(QStringLiteral("vnr_doc"), EditNrDoc->text().isNull() ? QStringLiteral("") : EditNrDoc->text());
    p->setParam(QStringLiteral("vdata_doc_sursa"), pDataDoc);
    p->setParam(QStringLiteral("vtip_doc_sursa"), pTipDoc);
    p->setParam(QStringLiteral("vnr_doc_sursa"), pNrDoc);
    // The issuer and the work point are the session values held in dmCon.
    p->setParam(QStringLiteral("vemitent"), dmCon->glUser);
    p->setParam(QStringLiteral("veu_punct_lucru"), dmCon->glEuPL);
    p->setParam(QStringLiteral("da_nu_rosu"), pInRosu);
    // No result is read back, and any exception from the procedure leaves this method for
    // acceptWith to handle.
    p->execute();
}
