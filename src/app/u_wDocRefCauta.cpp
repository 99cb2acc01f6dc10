/*
 * Lists one partner's client orders (tip_doc 'Cmd_C') that are neither cancelled nor closed, in a
 * read-only grid with a filter button above it. The constructor builds the query, the model that
 * shows eight of its columns, the grid and the layout, then wires the buttons. Each time the
 * dialog is shown, FormShow binds pPartener to the query and passes the query to
 * picker::refreshOrOpen, so pPartener must be set before showing. The filter button hands the
 * model and its label to showFilterDialog. OK closes through picker::okOrCancel with whether the
 * query has a row, and Cancel closes with mrCancel.
 */
#include "u_wDocRefCauta.h"

#include "FilterButton.h"
#include "PickerSupport.h"

#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TwDocRefCauta *wDocRefCauta = nullptr;

TwDocRefCauta::TwDocRefCauta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wDocRefCauta"));
    setWindowTitle(QStringLiteral("Comenzi DocRef"));
    resize(760, 480);

    // The :pPartener placeholder stays unbound until FormShow. Rows sort by date with the newest
    // first, then by tip_doc descending, then by nr_doc ascending.
    dsComenzi = picker::newQuery(this, "dsComenzi", QStringLiteral(
        "select data_doc, tip_doc, nr_doc, data_anulare, data_inchidere, moneda, curs, obs_txt, "
        "partener, partener_punct_lucru from doc where partener = :pPartener and tip_doc = 'Cmd_C' "
        "and data_anulare is null and data_inchidere is null order by data_doc desc, tip_doc desc, "
        "nr_doc"));

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsComenzi, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    // data_anulare and data_inchidere are selected but not listed here, so the grid leaves them
    // out. The where clause already keeps only rows where both are null.
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("data_doc"), QStringLiteral("dataDoc"), {}, true, 90},
        {QStringLiteral("tip_doc"), QStringLiteral("tipDoc"), {}, true, 70},
        {QStringLiteral("nr_doc"), QStringLiteral("nrDoc"), {}, true, 90},
        {QStringLiteral("moneda"), {}, {}, true, 60},
        {QStringLiteral("curs"), {}, {}, true, 70},
        {QStringLiteral("obs_txt"), QStringLiteral("observatii"), {}, true, 200},
        {QStringLiteral("partener"), {}, {}, true, 200},
        {QStringLiteral("partener_punct_lucru"), QStringLiteral("partenerPunctLucru"), {}, true, 150},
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
    connect(ButtonOK, &QPushButton::clicked, this, [this] { picker::okOrCancel(this, picker::hasRow(*dsComenzi)); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

void TwDocRefCauta::showEvent(QShowEvent *event)
{
    // The base handler runs first and FormShow runs on every showing. A pPartener changed between
    // two showings therefore takes effect at the next one.
    QDialog::showEvent(event);
    ui::runGuarded([this] { FormShow(); });
}

void TwDocRefCauta::FormShow()
{
    dsComenzi->setParam(QStringLiteral("pPartener"), pPartener);
    picker::refreshOrOpen(*dsComenzi);
}

void TwDocRefCauta::ButtonFilterClick()
{
    showFilterDialog(QStringLiteral("Filtru - Comenzi DocRef"),
                     ButtonFilter, LinkGridToDataSourceBindSourceDB1, LabelFilterF);
}
