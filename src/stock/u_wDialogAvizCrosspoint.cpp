/*
 * A modal dialog whose check boxes pick the documents to send to the Crosspoint WMS, under labels
 * naming the document and partner. Before ShowModal, the caller fills paramTipDoc, paramNrDoc,
 * paramDataDoc, paramPartener and paramPartenerPL. FormShow turns these into label text each time
 * the dialog is shown. OK and Cancel end the modal run with ui::mrOk or ui::mrCancel, and what was
 * checked stays on the check boxes.
 */
#include "u_wDialogAvizCrosspoint.h"

#include "data/DisplayFormat.h"
#include "ui/Modal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TwDialogAvizCrosspoint *wDialogAvizCrosspoint = nullptr;

namespace {
// Each widget is created parented to the dialog, so Qt deletes it with the dialog. Its object name
// lets it be found with findChild or matched in style sheets.
template <class T> T *named(QWidget *parent, const char *name, const QString &text)
{
    auto *w = new T(text, parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

TwDialogAvizCrosspoint::TwDialogAvizCrosspoint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wDialogAvizCrosspoint"));
    setWindowTitle(QStringLiteral("WMS Crosspoint"));
    LabelTitlu = named<QLabel>(this, "LabelTitlu", QStringLiteral("WMS Crosspoint. Selectati documentele ce se vor transmite"));
    LabelDataDocTipDocNrDoc = named<QLabel>(this, "LabelDataDocTipDocNrDoc", QString());
    LabelPartener = named<QLabel>(this, "LabelPartener", QString());
    LabelPartenerPL = named<QLabel>(this, "LabelPartenerPL", QString());
    CheckBoxCmdL = named<QCheckBox>(this, "CheckBoxCmdL", QStringLiteral("Cmd Livrare"));
    CheckBoxAviz = named<QCheckBox>(this, "CheckBoxAviz", QStringLiteral("Aviz QIV (PDF)"));
    CheckBoxFact = named<QCheckBox>(this, "CheckBoxFact", QStringLiteral("Factura QIV (PDF)"));
    CheckBoxAwb = named<QCheckBox>(this, "CheckBoxAwb", QStringLiteral("AWB QIV (PDF)"));
    CheckBoxDConf = named<QCheckBox>(this, "CheckBoxDConf", QStringLiteral("Declaratie de conformitate QIV (PDF)"));
    CheckBoxAvizExt = named<QCheckBox>(this, "CheckBoxAvizExt", QStringLiteral("Aviz URL extern"));
    CheckBoxFactExt = named<QCheckBox>(this, "CheckBoxFactExt", QStringLiteral("Factura URL extern"));
    CheckBoxAwbExt = named<QCheckBox>(this, "CheckBoxAwbExt", QStringLiteral("AWB URL extern"));
    CheckBoxDConfExt = named<QCheckBox>(this, "CheckBoxDConfExt", QStringLiteral("Declaratie de conformitate URL extern"));
    CheckBoxCopieCmdCl = named<QCheckBox>(this, "CheckBoxCopieCmdCl", QStringLiteral("Copie comanda client URL extern"));
    CheckBoxDispLiv = named<QCheckBox>(this, "CheckBoxDispLiv", QStringLiteral("Dispozitie de livrare URL extern"));
    CheckBoxCertifEco = named<QCheckBox>(this, "CheckBoxCertifEco", QStringLiteral("Certificat ECO URL extern"));
    CheckBoxCodBareNotif = named<QCheckBox>(this, "CheckBoxCodBareNotif", QStringLiteral("Cod bare/Notificare URL extern"));
    LabelCmdL = named<QLabel>(this, "LabelCmdL", QString());
    LabelFactura = named<QLabel>(this, "LabelFactura", QString());
    LabelAwb = named<QLabel>(this, "LabelAwb", QString());
    Button1 = named<QPushButton>(this, "Button1", QStringLiteral("OK"));
    Button2 = named<QPushButton>(this, "Button2", QStringLiteral("Cancel"));

    // Each entry becomes one grid row, in list order: the check box in column 0 and, if there is
    // one, a label in column 1. Only Cmd Livrare, Factura and AWB have labels. These start empty,
    // and FormShow does not fill them.
    auto *grid = new QGridLayout;
    const QList<QPair<QCheckBox *, QLabel *>> rows{
        {CheckBoxCmdL, LabelCmdL},       {CheckBoxAviz, nullptr},        {CheckBoxFact, LabelFactura},
        {CheckBoxAwb, LabelAwb},         {CheckBoxDConf, nullptr},       {CheckBoxAvizExt, nullptr},
        {CheckBoxFactExt, nullptr},      {CheckBoxAwbExt, nullptr},      {CheckBoxDConfExt, nullptr},
        {CheckBoxCopieCmdCl, nullptr},   {CheckBoxDispLiv, nullptr},     {CheckBoxCertifEco, nullptr},
        {CheckBoxCodBareNotif, nullptr}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows[i].first, i, 0);
        if (rows[i].second)
            grid->addWidget(rows[i].second, i, 1);
    }
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    // Passing this installs the layout on the dialog, and the nested grid and button row go inside
    // it.
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(LabelTitlu);
    lay->addWidget(LabelDataDocTipDocNrDoc);
    lay->addWidget(LabelPartener);
    lay->addWidget(LabelPartenerPL);
    lay->addLayout(grid);
    lay->addLayout(bottom);

    // The lambdas use this as their context object, so the connections end when the dialog is
    // destroyed.
    connect(Button1, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

int TwDialogAvizCrosspoint::ShowModal()
{
    // Filling the labels just before running means each showing reflects the params set since the
    // last one.
    FormShow();
    return ui::execModal(this);
}

void TwDialogAvizCrosspoint::FormShow()
{
    // Gives e.g. "Aviz nr. 123 din " followed by the date in the short format. An invalid
    // paramDataDoc converts to empty text, leaving the line ending in " din ".
    LabelDataDocTipDocNrDoc->setText(paramTipDoc + QStringLiteral(" nr. ") + paramNrDoc + QStringLiteral(" din ") +
                                     paramDataDoc.toString(data::shortDateFormat()));
    LabelPartener->setText(paramPartener);
    LabelPartenerPL->setText(paramPartenerPL);
}
