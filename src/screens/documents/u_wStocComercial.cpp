/*
 * Lists the commercial stock from the shared query dsStocComercial in dmQiv_cl in a read-only
 * grid. Cauta opens or refreshes that query. The filter button works on the grid's model and shows
 * the active filter in LabelFilterF, and Export hands the same query to the export dialog. Each
 * handler is wrapped in ui::guarded, which is where a thrown ui::UserError ends up instead of
 * leaving the Qt slot.
 */
#include "screens/documents/u_wStocComercial.h"

#include "database/u_dmQiv_cl.h"
#include "forms/FilterButton.h"
#include "forms/FormKit.h"
#include "forms/u_wExportDataSet.h"

#include "platform/data/Query.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TwStocComercial *wStocComercial = nullptr;

TwStocComercial::TwStocComercial(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wStocComercial"));
    setWindowTitle(QStringLiteral("Stoc comercial"));
    resize(950, 600);

    LabelTitlu = forms::newTitle(this, QStringLiteral("Stoc comercial"));
    Button1 = forms::newButton(this, "Button1", QStringLiteral("Cauta"));
    ButtonExport = forms::newButton(this, "ButtonExport", QStringLiteral("Export"));
    // newFilterBox creates ButtonFilter and LabelFilterF through its parameters. Both are used
    // later in the connect calls, so this call must come before them.
    QVBoxLayout *filterBox = forms::newFilterBox(this, ButtonFilter, LabelFilterF);

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dmQiv_cl->dsStocComercial, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({forms::column("articol", 500), forms::column("magazie", 70),
                                                   forms::column("cant", 110),
                                                   forms::column("cant_nescazuta", 110, "cantNescazuta"),
                                                   forms::column("cant_comerciala", 110, "cantComerciala")});
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    auto *top = new QHBoxLayout;
    top->addWidget(LabelTitlu);
    top->addSpacing(16);
    top->addWidget(Button1);
    top->addWidget(ButtonExport);
    top->addStretch(1);
    top->addLayout(filterBox);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);

    connect(Button1, &QPushButton::clicked, this, ui::guarded([this] { Button1Click(); }));
    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
    connect(ButtonExport, &QPushButton::clicked, this, ui::guarded([this] { ButtonExportClick(); }));
}

void TwStocComercial::Button1Click()
{
    forms::refreshOrOpen(*dmQiv_cl->dsStocComercial);
}

void TwStocComercial::ButtonFilterClick()
{
    // Filtering needs an open dataset, so the user is asked to run the search first.
    if (!dmQiv_cl->dsStocComercial->active())
        throw ui::UserError(QStringLiteral("Apasati butonul \"Cauta\""));
    showFilterDialog(QStringLiteral("Filtru - Stoc comercial"), ButtonFilter, LinkGridToDataSourceBindSourceDB1,
                     LabelFilterF);
}

void TwStocComercial::ButtonExportClick()
{
    // The export dialog is created on first use and kept in its global pointer for later exports.
    if (!wExportDataSet)
        wExportDataSet = new TwExportDataSet;
    showExportDialog(dmQiv_cl->dsStocComercial, QStringLiteral("StocComercial"));
}
