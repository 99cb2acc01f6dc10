/*
 * Builds one courier-cost analysis window from a Kind, which supplies its query, header, columns,
 * filter caption and export file name, so each analysis screen differs only in the Kind it passes.
 * The caller sets paramDataIncep and paramDataSf before showing the window. FormShow writes the
 * period into the header. "Cauta" binds the same dates as pDataIncep and pDataSf and opens or
 * refreshes the query. The grid model reads that query read-only, and Export and Filter work on
 * that query and model; nothing here opens the query before "Cauta".
 */
#include "screens/couriers/CheltCurieriAnalysis.h"

#include "database/u_dmCon.h"
#include "forms/FilterButton.h"
#include "forms/FormKit.h"
#include "forms/u_wExportDataSet.h"

#include "platform/data/DisplayFormat.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

CheltCurieriAnalysis::CheltCurieriAnalysis(const Kind &kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    setObjectName(QString::fromLatin1(kind.objectName));
    setWindowTitle(kind.header.trimmed());
    resize(1200, 640);

    // The Kind's SQL is expected to use :pDataIncep and :pDataSf, which ButtonCautaClick binds
    // before each open.
    query = dmCon->newQuery(this, kind.queryName, kind.sql);
    LabelHeader = forms::newTitle(this, kind.header, 1.2);
    LabelHeader->setObjectName(QStringLiteral("LabelHeader"));
    ButtonCauta = forms::newButton(this, "ButtonCauta", QStringLiteral("Cauta"));
    ButtonExport = forms::newButton(this, "ButtonExport", QStringLiteral("Export"));
    QVBoxLayout *filterBox = forms::newFilterBox(this, ButtonFilter, LabelFilterF);
    LinkGridToDataSource = new data::DatasetModel(query, this);
    LinkGridToDataSource->setReadOnly(true);
    LinkGridToDataSource->setColumns(kind.columns);
    // subtotals and the grand total are rows of their own: bold, named in their first empty cell
    LinkGridToDataSource->setTotalLabel([](const data::Dataset &ds, int row) {
        // Looked up by name on every call, so a query without a "total" column gives an empty
        // label for every row.
        const data::Field *total = ds.findField(QStringLiteral("total"));
        // On detail lines the SQL's case has no branch that matches, so total is null and the
        // label reads as an empty string.
        return total ? ds.valueAt(row, total->index()).toString() : QString();
    });
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSource);

    auto *top = new QHBoxLayout;
    top->addWidget(LabelHeader, 1);
    top->addWidget(ButtonCauta);
    top->addWidget(ButtonExport);
    top->addLayout(filterBox);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);

    connect(ButtonCauta, &QPushButton::clicked, this, ui::guarded([this] { ButtonCautaClick(); }));
    connect(ButtonExport, &QPushButton::clicked, this, ui::guarded([this] { ButtonExportClick(); }));
    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
    // The header is rebuilt whenever the window is shown; showAnalysis calls FormShow itself for a
    // window that is already visible.
    ui::onFormShow(this, [this] { FormShow(); });
}

void CheltCurieriAnalysis::FormShow()
{
    // The Kind's header ends in two spaces, so the start date follows after a gap, then " - " and
    // the end date; a date never set is invalid and prints as nothing.
    LabelHeader->setText(m_kind.header + paramDataIncep.toString(data::shortDateFormat()) + QStringLiteral(" - ")
                         + paramDataSf.toString(data::shortDateFormat()));
}

void CheltCurieriAnalysis::ButtonCautaClick()
{
    // The period is bound again on each click, so dates handed over later by showAnalysis reach
    // the grid only at the next "Cauta".
    query->setParam(QStringLiteral("pDataIncep"), paramDataIncep);
    query->setParam(QStringLiteral("pDataSf"), paramDataSf);
    forms::refreshOrOpen(*query);
}

void CheltCurieriAnalysis::ButtonExportClick()
{
    // Exports the query's rows under the Kind's file name.
    showExportDialog(query, m_kind.exportFile);
}

void CheltCurieriAnalysis::ButtonFilterClick()
{
    // Passes the button and label that newFilterBox made in the constructor, together with the
    // grid's model.
    showFilterDialog(m_kind.filterCaption, ButtonFilter, LinkGridToDataSource, LabelFilterF);
}
