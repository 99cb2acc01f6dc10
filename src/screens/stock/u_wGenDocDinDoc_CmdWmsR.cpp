/*
 * Collects the kind, number, date and currency of the supplier document to generate from a CmdWmsR
 * order. TwDocsStoc::ButtonGenDocClick fills Edit1 and pMonedaDefaultLaPartener, shows the dialog,
 * and on OK reads DataDoc(), both combos and Edit1. Each showing runs FormShow, which loads the
 * currency list once, resets the kind to its first item and preselects a currency. Changing the
 * kind preselects again, so "AVZ_F Transfer" jumps to "Lei". OK runs Button1Click through
 * ui::acceptWith; its checks throw UserError on a wrong or missing currency.
 */
#include "screens/stock/u_wGenDocDinDoc_CmdWmsR.h"

#include "database/u_dmCon.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/ui/WhenPolished.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Created on first use by the browser's instance() helper and reused on every later click.
TwGenDocDinDoc_CmdWmsR *wGenDocDinDoc_CmdWmsR = nullptr;

const QString TwGenDocDinDoc_CmdWmsR::msgTransferLei =
    QStringLiteral("Moneda \"AVZ_F Transfer\" trebuie sa fie \"Lei\".");
const QString TwGenDocDinDoc_CmdWmsR::msgMonedaLipsa = QStringLiteral("Alegeti moneda!");

namespace {
// Must match the fourth item added to ComboBoxTipDoc exactly; the comparisons below are plain
// string equality.
const QString kTransfer = QStringLiteral("AVZ_F Transfer");
const QString kLei = QStringLiteral("Lei");
} // namespace

TwGenDocDinDoc_CmdWmsR::TwGenDocDinDoc_CmdWmsR(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wGenDocDinDoc_CmdWmsR"));
    setWindowTitle(QStringLiteral("Genereaza Aviz/Factura Furnizor din CmdWmsR"));

    DateEdit1 = new ui::DateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    ComboBoxTipDoc = new QComboBox(this);
    ComboBoxTipDoc->setObjectName(QStringLiteral("ComboBoxTipDoc"));
    // Index 0, "AVZ_F", is the kind FormShow selects on each showing.
    ComboBoxTipDoc->addItems({QStringLiteral("AVZ_F"), QStringLiteral("FactFI"), QStringLiteral("FactFE"), kTransfer});
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("nr. Doc"));
    Edit1->setClearButtonEnabled(true);
    ComboBoxMoneda = new QComboBox(this);
    ComboBoxMoneda->setObjectName(QStringLiteral("ComboBoxMoneda"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);

    // A user change of kind re-runs the currency preselection; FormShow blocks this signal while
    // it resets the kind.
    connect(ComboBoxTipDoc, &QComboBox::currentIndexChanged, this, [this] { ComboBoxTipDocChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { ui::acceptWith(this, [this] { Button1Click(); }); });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Tip doc"), ComboBoxTipDoc);
    form->addRow(QStringLiteral("Nr doc"), Edit1);
    form->addRow(QStringLiteral("Data doc"), DateEdit1);
    form->addRow(QStringLiteral("Moneda"), ComboBoxMoneda);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    // Width 420 is applied once the dialog has been polished.
    ui::sizeWhenPolished(this, 420);
    ui::onFormShow(this, [this] { FormShow(); });
}

void TwGenDocDinDoc_CmdWmsR::FormShow()
{
    // the active currencies, read once; later showings keep them
    if (ComboBoxMoneda->count() == 0) {
        // dsMoneda belongs to dmCon and may be shared; it is opened only when closed and closed
        // again afterwards, so its open state stays as the dialog found it.
        data::Query *ds = dmCon->dsMoneda;
        const bool wasActive = ds->active();
        if (!wasActive)
            ds->open();
        QStringList items;
        for (ds->first(); !ds->eof(); ds->next())
            items.append(ds->fieldByName(QStringLiteral("moneda")).asString());
        if (!wasActive)
            ds->close();
        ComboBoxMoneda->addItems(items);
    }
    {
        // the kind's change handler runs once, below
        const QSignalBlocker block(ComboBoxTipDoc);
        ComboBoxTipDoc->setCurrentIndex(0);
    }
    preselectMoneda();
    // shown empty; DataDoc() gives today unless the user picks a day
    DateEdit1->setDate(QDate::currentDate());
    DateEdit1->clear();
}

QDate TwGenDocDinDoc_CmdWmsR::DataDoc() const
{
    // readDate gives an invalid date for an empty editor, which the fallback turns into today.
    const QDate d = DateEdit1->readDate();
    return d.isValid() ? d : QDate::currentDate();
}

void TwGenDocDinDoc_CmdWmsR::preselectMoneda()
{
    // Example: a partner default of "EUR" with kind "FactFE" selects "EUR"; switching the kind to
    // "AVZ_F Transfer" selects "Lei" whatever the partner's default.
    const QString wanted = ComboBoxTipDoc->currentText() == kTransfer ? kLei : pMonedaDefaultLaPartener;
    // findText returns -1 when the wanted currency is absent, and setCurrentIndex(-1) leaves no
    // selection; Button1Click then refuses with msgMonedaLipsa.
    ComboBoxMoneda->setCurrentIndex(ComboBoxMoneda->findText(wanted, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TwGenDocDinDoc_CmdWmsR::ComboBoxTipDocChange() { preselectMoneda(); }

void TwGenDocDinDoc_CmdWmsR::Button1Click()
{
    // Checked first, so a Transfer with a non-Lei currency is told about the currency rule rather
    // than about a missing selection.
    if (ComboBoxTipDoc->currentText() == kTransfer && ComboBoxMoneda->currentText() != kLei)
        throw ui::UserError(msgTransferLei);
    // the partner's currency may be missing from the list: never generate without one
    if (ComboBoxMoneda->currentIndex() < 0)
        throw ui::UserError(msgMonedaLipsa);
}
