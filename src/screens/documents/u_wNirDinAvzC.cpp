/*
 * Shows a small modal form seeded with a proposed date and number. FormShow copies pDataDoc and
 * pNrDoc into the editors right before the dialog opens, and OK closes it with ui::mrOk without
 * doing any work of its own.
 */
#include "screens/documents/u_wNirDinAvzC.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/Modal.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TwNirDinAvzC *wNirDinAvzC = nullptr;

TwNirDinAvzC::TwNirDinAvzC(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wNirDinAvzC"));
    setWindowTitle(QStringLiteral("Genereaza NIR din AVZ_C"));

    DateEdit1 = new ui::DateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    EditNrDoc = new QLineEdit(this);
    EditNrDoc->setObjectName(QStringLiteral("EditNrDoc"));
    EditNrDoc->setClearButtonEnabled(true);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Data NIR"), DateEdit1);
    form->addRow(QStringLiteral("Nr NIR"), EditNrDoc);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ButtonOK);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(bottom);

    // The accept action is empty, so pressing OK only closes the dialog with mrOk and the typed
    // date and number are not acted on here.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ui::acceptWith(this, [] {}, ui::mrOk); });
}

void TwNirDinAvzC::ShowModal(const std::function<void(int)> &onClose)
{
    // FormShow runs before the dialog appears so the editors hold the caller's current pDataDoc
    // and pNrDoc, overwriting whatever an earlier showing left in them.
    FormShow();
    ui::showModal(this, onClose);
}

void TwNirDinAvzC::FormShow()
{
    DateEdit1->setDate(pDataDoc);
    EditNrDoc->setText(pNrDoc);
}
