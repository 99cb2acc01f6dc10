/*
 * Lists every locality with its county and the code of a matching county that is not discontinued,
 * in a read-only grid with a filter. The query left-joins the locality table to a county subquery
 * on uppercased names. distinct on keeps one county row per uppercased name, so no locality
 * repeats, and a locality with no active county still shows with an empty cod_judet. FormShow
 * passes the query to picker::refreshOrOpen each time the dialog is shown. OK closes through
 * picker::okOrCancel with whether the query has a row, and Cancel closes with mrCancel.
 */
#include "u_wLocalitateJudetTara.h"

#include "FilterButton.h"
#include "PickerSupport.h"

#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TwLocalitateJudetTara *wLocalitateJudetTara = nullptr;

TwLocalitateJudetTara::TwLocalitateJudetTara(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wLocalitateJudetTara"));
    setWindowTitle(QStringLiteral("Localitate Judet Tara"));
    resize(760, 480);

    // For example, a locality with judet 'cluj' matches a county row 'Cluj' through upper(). If
    // two active county rows both read 'CLUJ' in upper case, the locality is still joined only
    // once.
    dsLocalitateJudetTara = picker::newQuery(this, "dsLocalitateJudetTara", QStringLiteral(
        "select localitate_judet_tara.*, judet.cod_judet from localitate_judet_tara left join "
        "(select distinct on (upper(judet)) * from judet where not discontinued) as judet on "
        "upper(localitate_judet_tara.judet) = upper(judet.judet) order by localitate"));
    // county names are typed in any case: the filter matches them that way too
    dsLocalitateJudetTara->setFilterCaseInsensitive(true);

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsLocalitateJudetTara, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    // cod_judet comes from the joined subquery, not from the locality table, so it stays empty for
    // localities whose county has no active row.
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("localitate"), {}, {}, true, 250},
        {QStringLiteral("judet"), {}, {}, true, 150},
        {QStringLiteral("cod_judet"), QStringLiteral("codJudet"), {}, true, 70},
        {QStringLiteral("cod_postal_localitate"), QStringLiteral("codPostalLocalitate"), {}, true, 120},
        {QStringLiteral("cod_iso_tara"), QStringLiteral("CodTara"), {}, true, 70},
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
    connect(ButtonOK, &QPushButton::clicked, this, [this] { picker::okOrCancel(this, picker::hasRow(*dsLocalitateJudetTara)); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

void TwLocalitateJudetTara::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::runGuarded([this] { FormShow(); });
}

void TwLocalitateJudetTara::FormShow()
{
    picker::refreshOrOpen(*dsLocalitateJudetTara);
}

void TwLocalitateJudetTara::ButtonFilterClick()
{
    // The filter dialog gets the button, the model and the label, which starts as 'No
    // filtering...' from the constructor.
    showFilterDialog(QStringLiteral("Filtru - Localitate Judet Tara"),
                     ButtonFilter, LinkGridToDataSourceBindSourceDB1, LabelFilterF);
}
