/*
 * Builds the header editor for the current row of dmQiv_stoc->dsDocStoc. Each edit and date box is
 * tied to a document field by name. Lookup actions fill partner, warehouses and currency, and
 * clear actions sit on the point of work and both warehouses. The boxes are arranged in three
 * groups under a title bar. When the form is shown, FormShow reads tip_doc from the current row
 * and shows or hides the currency and rate group.
 */
#include "screens/stock/u_wDocCmdWmsR.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_stoc.h"
#include "screens/app/u_mMonedaCauta.h"
#include "screens/app/u_mParteneriCauta.h"
#include "screens/app/u_wMagazieCauta.h"

#include "platform/ui/FormShow.h"
#include "platform/ui/WhenPolished.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TwDocCmdWmsR *wDocCmdWmsR = nullptr;

// The base class gets the form's object name, its caption and the dataset every edit below reads
// and writes.
TwDocCmdWmsR::TwDocCmdWmsR(QWidget *parent)
    : DocEditorForm("wDocCmdWmsR", QStringLiteral("Document stoc"), dmQiv_stoc->dsDocStoc, parent)
{
    // Each edit is created with its object name and the document field it stands for, e.g.
    // EditNrDoc for nr_doc.
    EditDataDoc = newEdit("EditDataDoc", "data_doc", true);
    EditTipDoc = newEdit("EditTipDoc", "tip_doc", true);
    EditNrDoc = newEdit("EditNrDoc", "nr_doc");
    EditPartener = newEdit("EditPartener", "partener", true);
    EditPlPartener = newEdit("EditPlPartener", "partener_punct_lucru", true);
    EditMagazieSursa = newEdit("EditMagazieSursa", "magazie_sursa", true);
    EditMagazieDest = newEdit("EditMagazieDest", "magazie_dest");
    DateEditDataStoc = newDate("DateEditDataStoc", "data_stoc", true);
    DateEditListare = newDate("DateEditListare", "data_listare", true);
    EditMoneda = newEdit("EditMoneda", "moneda");
    EditCurs = newEdit("EditCurs", "curs");

    // Each action is attached to its edit, and its lambda calls the matching Click handler, so the
    // handlers can also be called directly.
    EllipsesEditButtonPartener =
        addLookup(EditPartener, "EllipsesEditButtonPartener", [this] { EllipsesEditButtonPartenerClick(); });
    ClearEditButtonPlPartener =
        addClear(EditPlPartener, "ClearEditButtonPlPartener", [this] { ClearEditButtonPlPartenerClick(); });
    EllipsesEditButtonMagazieSursa = addLookup(EditMagazieSursa, "EllipsesEditButtonMagazieSursa",
                                               [this] { EllipsesEditButtonMagazieSursaClick(); });
    ClearEditButtonMagazieSursa =
        addClear(EditMagazieSursa, "ClearEditButtonMagazieSursa", [this] { ClearEditButtonMagazieSursaClick(); });
    EllipsesEditButtonMagazieDest = addLookup(EditMagazieDest, "EllipsesEditButtonMagazieDest",
                                              [this] { EllipsesEditButtonMagazieDestClick(); });
    ClearEditButtonMagazieDest =
        addClear(EditMagazieDest, "ClearEditButtonMagazieDest", [this] { ClearEditButtonMagazieDestClick(); });
    EllipsesEditButtonMoneda =
        addLookup(EditMoneda, "EllipsesEditButtonMoneda", [this] { EllipsesEditButtonMonedaClick(); });

    // ---- layout
    QHBoxLayout *top = newTitleBar();

    // newGroup returns the group box and hands back through g the grid that the addRow calls fill.
    QGridLayout *g = nullptr;
    QGroupBox *doc = newGroup(QStringLiteral("Document"), &g);
    // The two numbers are row and column: data_doc and tip_doc share row 0, and the two warehouses
    // share row 4.
    addRow(g, 0, 0, QStringLiteral("DataDoc"), EditDataDoc);
    addRow(g, 0, 1, QStringLiteral("TipDoc"), EditTipDoc);
    addRow(g, 1, 0, QStringLiteral("NrDoc"), EditNrDoc);
    // The partner rows pass -1 where the others pass a column, and each holds a single edit.
    addRow(g, 2, -1, QStringLiteral("Partener"), EditPartener);
    addRow(g, 3, -1, QStringLiteral("PL Partener"), EditPlPartener);
    addRow(g, 4, 0, QStringLiteral("MagDocument"), EditMagazieSursa);
    addRow(g, 4, 1, QStringLiteral("MagAsociata"), EditMagazieDest);

    QGridLayout *d = nullptr;
    QGroupBox *dates = newGroup(QStringLiteral("Data"), &d);
    dates->setObjectName(QStringLiteral("GroupBoxData"));
    addRow(d, 0, 0, QStringLiteral("OperareStoc"), DateEditDataStoc);
    addRow(d, 0, 1, QStringLiteral("Listare"), DateEditListare);

    QGridLayout *m = nullptr;
    // This group has no caption but is kept as a member so that FormShow can hide or show it.
    GroupBoxMonedaCurs = newGroup(QString(), &m);
    GroupBoxMonedaCurs->setObjectName(QStringLiteral("GroupBoxMonedaCurs"));
    addRow(m, 0, 0, QStringLiteral("Moneda"), EditMoneda);
    addRow(m, 0, 1, QStringLiteral("Curs"), EditCurs);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(doc);
    lay->addWidget(dates);
    lay->addWidget(GroupBoxMonedaCurs);
    lay->addStretch(1);
    // The width is set to 720 through ui::sizeWhenPolished, not at once.
    ui::sizeWhenPolished(this, 720);
    // Hooked to the form's show, so the currency group follows the kind of the document that is
    // current when the form appears.
    ui::onFormShow(this, [this] { FormShow(); });
}

// Currency and rate matter only for the supplier documents.
void TwDocCmdWmsR::FormShow()
{
    // The comparison is exact and case-sensitive: with kind "FactFE" the group shows, and with
    // "NIR" or an empty tip_doc it is hidden.
    const QString kind = fieldValue(QStringLiteral("tip_doc")).toString();
    GroupBoxMonedaCurs->setVisible(kind == QLatin1String("FactFI") || kind == QLatin1String("FactFE") ||
                                   kind == QLatin1String("AVZ_F"));
}

void TwDocCmdWmsR::EllipsesEditButtonPartenerClick()
{
    // pickPartner gets the form and EditPartener.
    pickPartner(this, EditPartener);
}

void TwDocCmdWmsR::EllipsesEditButtonMagazieSursaClick()
{
    // The selection is read through a lambda, so dmCon->SelMagazie is taken when pickInto calls it
    // and not when the click starts. The result goes to the magazie_sursa field and its edit.
    pickInto(wMagazieCauta, [] { return dmCon->SelMagazie; }, QStringLiteral("magazie_sursa"), EditMagazieSursa);
}

void TwDocCmdWmsR::EllipsesEditButtonMagazieDestClick()
{
    // Same lookup screen as the source warehouse, but the pick lands in magazie_dest and
    // EditMagazieDest.
    pickInto(wMagazieCauta, [] { return dmCon->SelMagazie; }, QStringLiteral("magazie_dest"), EditMagazieDest);
}

void TwDocCmdWmsR::EllipsesEditButtonMonedaClick()
{
    // One pick fills two boxes: the currency code in EditMoneda and the rate in EditCurs.
    pickMoneda(this, EditMoneda, EditCurs);
}

// The clear action empties the edit and its field after the handler (see addClear); the focus
// goes to the edit so that leaving it writes the empty value like any typed one.
void TwDocCmdWmsR::ClearEditButtonPlPartenerClick() { EditPlPartener->setFocus(); }
void TwDocCmdWmsR::ClearEditButtonMagazieSursaClick() { EditMagazieSursa->setFocus(); }
void TwDocCmdWmsR::ClearEditButtonMagazieDestClick() { EditMagazieDest->setFocus(); }
