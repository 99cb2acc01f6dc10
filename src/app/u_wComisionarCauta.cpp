/*
 * Commission-agent picker. Each showing re-reads the active agents, a filter dialog narrows the
 * grid, and OK accepts only when a row is current; otherwise it closes as Cancel.
 */
#include "u_wComisionarCauta.h"

#include "FilterButton.h"
#include "PickerSupport.h"

#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Global instance, set by createInstances and null until then.
TwComisionarCauta *wComisionarCauta = nullptr;

TwComisionarCauta::TwComisionarCauta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wComisionarCauta"));
    setWindowTitle(QStringLiteral("Comisionari activi"));
    resize(760, 480);

    // Rows need este_comisionar true and discontinued false, and are sorted by emitent.
    dsComisionar = picker::newQuery(this, "dsComisionar", QStringLiteral(
        "select emitent, este_comisionar, eu_punct_lucru from emitent where not discontinued and "
        "este_comisionar order by emitent"));

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsComisionar, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    // The last number in each entry is the width newGrid gives that column: 250, 100 and 150.
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("emitent"), {}, {}, true, 250},
        {QStringLiteral("este_comisionar"), {}, {}, true, 100},
        {QStringLiteral("eu_punct_lucru"), {}, {}, true, 150},
    });
    Grid1 = picker::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);
    ButtonFilter = picker::newButton(this, "ButtonFilter", QStringLiteral("Filter"));
    LabelFilterF = new QLabel(QStringLiteral("No filtering..."), this);
    LabelFilterF->setObjectName(QStringLiteral("LabelFilterF"));
    ButtonOK = picker::newButton(this, "ButtonOK", QStringLiteral("OK"));
    ButtonCancel = picker::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));

    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    auto *filterBox = new QVBoxLayout;
    filterBox->setSpacing(2);
    filterBox->addWidget(ButtonFilter);
    filterBox->addWidget(LabelFilterF);
    top->addLayout(filterBox);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ButtonOK);
    bottom->addWidget(ButtonCancel);
    lay->addLayout(bottom);

    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
    // the caller reads the current row; an empty list leaves nothing to read
    connect(ButtonOK, &QPushButton::clicked, this, [this] { picker::okOrCancel(this, picker::hasRow(*dsComisionar)); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

void TwComisionarCauta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::runGuarded([this] { FormShow(); });
}

void TwComisionarCauta::FormShow()
{
    // Refreshed on every showing, so agents changed since the last opening appear; the first
    // showing opens the query instead.
    picker::refreshOrOpen(*dsComisionar);
}

void TwComisionarCauta::ButtonFilterClick()
{
    // Passes Grid1's model together with the button and the label, so the filter dialog works on
    // what the grid shows.
    showFilterDialog(QStringLiteral("Filtru - Comisionari activi"),
                     ButtonFilter, LinkGridToDataSourceBindSourceDB1, LabelFilterF);
}
