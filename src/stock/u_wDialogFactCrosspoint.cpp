/*
 * Builds the checklist dialog for sending an invoice to the WMS. The constructor makes each label,
 * check box and button as a named child, puts the check boxes one per grid row, and wires OK and
 * Cancel to close the dialog with the matching modal result. The caller sets the param fields and
 * the boxes, then calls ShowModal. ShowModal refreshes the header labels through FormShow before
 * it runs the modal loop, and the caller reads the boxes after it returns.
 */
#include "u_wDialogFactCrosspoint.h"

#include "data/DisplayFormat.h"
#include "ui/Modal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Single instance of the dialog, null until it is made; the start-up order test expects it to be
// made right after the delivery-note dialog.
TwDialogFactCrosspoint *wDialogFactCrosspoint = nullptr;

namespace {
// Makes a T with the given text and parents it to the dialog, so Qt deletes it along with the
// dialog. The object name it gets matches the member that holds it.
template <class T> T *named(QWidget *parent, const char *name, const QString &text)
{
    auto *w = new T(text, parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

TwDialogFactCrosspoint::TwDialogFactCrosspoint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wDialogFactCrosspoint"));
    setWindowTitle(QStringLiteral("WMS Crosspoint"));
    LabelTitlu = named<QLabel>(this, "LabelTitlu", QStringLiteral("WMS Crosspoint. Selectati documentele ce se vor transmite"));
    LabelDataDocTipDocNrDoc = named<QLabel>(this, "LabelDataDocTipDocNrDoc", QString());
    LabelPartener = named<QLabel>(this, "LabelPartener", QString());
    LabelPartenerPL = named<QLabel>(this, "LabelPartenerPL", QString());
    CheckBoxFactCmdL = named<QCheckBox>(this, "CheckBoxFactCmdL", QStringLiteral("Cmd Livrare"));
    CheckBoxFactPDF = named<QCheckBox>(this, "CheckBoxFactPDF", QStringLiteral("Factura QIV (PDF)"));
    CheckBoxFactAwb = named<QCheckBox>(this, "CheckBoxFactAwb", QStringLiteral("AWB QIV (PDF)"));
    CheckBoxFactDConf = named<QCheckBox>(this, "CheckBoxFactDConf", QStringLiteral("Declaratie de conformitate QIV (PDF)"));
    CheckBoxAvizExt = named<QCheckBox>(this, "CheckBoxAvizExt", QStringLiteral("Aviz URL extern"));
    CheckBoxFactExt = named<QCheckBox>(this, "CheckBoxFactExt", QStringLiteral("Factura URL extern"));
    CheckBoxAwbExt = named<QCheckBox>(this, "CheckBoxAwbExt", QStringLiteral("AWB URL extern"));
    CheckBoxFactDConfExt = named<QCheckBox>(this, "CheckBoxFactDConfExt", QStringLiteral("Declaratie de conformitate URL extern"));
    CheckBoxFactCopieCmdCl = named<QCheckBox>(this, "CheckBoxFactCopieCmdCl", QStringLiteral("Copie comanda client URL extern"));
    CheckBoxFactDispLiv = named<QCheckBox>(this, "CheckBoxFactDispLiv", QStringLiteral("Dispozitie de livrare URL extern"));
    CheckBoxFactCertifEco = named<QCheckBox>(this, "CheckBoxFactCertifEco", QStringLiteral("Certificat ECO URL extern"));
    CheckBoxFactCodBareNotif = named<QCheckBox>(this, "CheckBoxFactCodBareNotif", QStringLiteral("Cod bare/Notificare URL extern"));
    LabelFactCmdL = named<QLabel>(this, "LabelFactCmdL", QString());
    LabelFactAwb = named<QLabel>(this, "LabelFactAwb", QString());
    Button1 = named<QPushButton>(this, "Button1", QStringLiteral("OK"));
    Button2 = named<QPushButton>(this, "Button2", QStringLiteral("Cancel"));

    auto *grid = new QGridLayout;
    // Each pair is one grid row, in display order. The check box goes in column 0 and the label,
    // where there is one, in column 1; null means no label. For example, CheckBoxFactAwb is at
    // index 2, so it lands in row 2 with LabelFactAwb beside it. Only the delivery order and AWB
    // rows carry a note label.
    const QList<QPair<QCheckBox *, QLabel *>> rows{
        {CheckBoxFactCmdL, LabelFactCmdL}, {CheckBoxFactPDF, nullptr},         {CheckBoxFactAwb, LabelFactAwb},
        {CheckBoxFactDConf, nullptr},      {CheckBoxAvizExt, nullptr},         {CheckBoxFactExt, nullptr},
        {CheckBoxAwbExt, nullptr},         {CheckBoxFactDConfExt, nullptr},    {CheckBoxFactCopieCmdCl, nullptr},
        {CheckBoxFactDispLiv, nullptr},    {CheckBoxFactCertifEco, nullptr},   {CheckBoxFactCodBareNotif, nullptr}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows[i].first, i, 0);
        // Rows without a label leave column 1 empty, so the loop skips the null instead of adding
        // it.
        if (rows[i].second)
            grid->addWidget(rows[i].second, i, 1);
    }
    auto *bottom = new QHBoxLayout;
    // The stretch pushes OK and Cancel to the right edge of the bottom row.
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    // Giving the dialog as parent makes this vertical layout the dialog's own layout, and the grid
    // and the button row then nest inside it.
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(LabelTitlu);
    lay->addWidget(LabelDataDocTipDocNrDoc);
    lay->addWidget(LabelPartener);
    lay->addWidget(LabelPartenerPL);
    lay->addLayout(grid);
    lay->addLayout(bottom);

    // The result passed to closeWith is what ShowModal returns: ok from OK, cancel from Cancel.
    connect(Button1, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

int TwDialogFactCrosspoint::ShowModal()
{
    // FormShow runs before the loop so the header reflects params set since the last showing.
    FormShow();
    return ui::execModal(this);
}

void TwDialogFactCrosspoint::FormShow()
{
    // Header text is the type, " nr. ", the number, " din " and the date in the shared short
    // format. An unset QDate is invalid and gives an empty date part.
    LabelDataDocTipDocNrDoc->setText(paramTipDoc + QStringLiteral(" nr. ") + paramNrDoc + QStringLiteral(" din ") +
                                     paramDataDoc.toString(data::shortDateFormat()));
    LabelPartener->setText(paramPartener);
    LabelPartenerPL->setText(paramPartenerPL);
}
