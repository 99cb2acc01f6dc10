/*
 * Read-only window that lists every AVZ_C note of every partner still waiting for its invoice,
 * ordered by partner. The list is reopened or refreshed each time the window is shown and again on
 * Refresh. Filtering goes through the shared filter dialog, which works on the grid's model.
 * Generating an invoice hands the partner of the current row to the per-partner dialog, which does
 * the actual invoicing; once it closes, the list is refreshed.
 */
#include "screens/documents/u_wAvizeNefacturate.h"

#include "database/u_dmCon.h"
#include "forms/FilterButton.h"
#include "forms/FormKit.h"
#include "screens/documents/u_wAvzCNefactUnPartener.h"

#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TwAvizeNefacturate *wAvizeNefacturate = nullptr;

TwAvizeNefacturate::TwAvizeNefacturate(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wAvizeNefacturate"));
    setWindowTitle(QStringLiteral("Avize nefacturate"));
    resize(1300, 600);

    dsAvizeNefact = new data::Query(dmCon->conQiv, this);
    dsAvizeNefact->setObjectName(QStringLiteral("dsAvizeNefact"));
    // A note is listed when it is of type AVZ_C with variant 'Urmeaza factura', is not cancelled,
    // and no FactCI document is linked to it through doc_creare. The three invoice columns are
    // typed nulls, so they are always empty here but still give the grid fixed columns. Ordering
    // by partner keeps each partner's notes together.
    dsAvizeNefact->setSQL(QStringLiteral(R"sql(
select d.data_doc, d.tip_doc, d.nr_doc, d.tip_doc_fel, d.val_mon, d.data_anulare, d.data_stoc, d.data_listare,
       d.partener, d.partener_punct_lucru, d.magazie_sursa, d.magazie_dest, d.comisionar, d.com_int, d.loc,
       null::date as data_doc_fact, null::text as tip_doc_fact, null::text as nr_doc_fact
  from doc d
 where d.tip_doc = 'AVZ_C' and d.tip_doc_fel = 'Urmeaza factura' and d.data_anulare is null
   and not exists (select 1 from doc_creare c join doc f on f.data_doc = c.data_doc and f.tip_doc = c.tip_doc
                                                   and f.nr_doc = c.nr_doc
                    where c.data_doc_sursa = d.data_doc and c.tip_doc_sursa = 'AVZ_C'
                      and c.nr_doc_sursa = d.nr_doc and f.tip_doc = 'FactCI')
 order by d.partener, d.data_doc, d.tip_doc, d.nr_doc)sql"));

    LabelTitlu = new QLabel(QStringLiteral("Avize nefacturate"), this);
    LabelTitlu->setObjectName(QStringLiteral("LabelTitlu"));
    QFont big = LabelTitlu->font();
    // The title font is 1.3 times the label's default size, in bold.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    LabelTitlu->setFont(big);
    ButtonRefresh = forms::newButton(this, "ButtonRefresh", QStringLiteral("Refresh"));
    QVBoxLayout *filterBox = forms::newFilterBox(this, ButtonFilter, LabelFilterF);
    ButtonGenereazaFact = forms::newButton(this, "ButtonGenereazaFact", QStringLiteral("Genereaza factura"));

    Grid1 = new ui::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsAvizeNefact, this);
    // The model is read-only: notes are only chosen and invoiced in the per-partner dialog, never
    // edited in this window.
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("partener"), {}, {}, true, 150},
        {QStringLiteral("data_doc"), {}, {}, true, 80},
        {QStringLiteral("tip_doc"), {}, {}, true, 70},
        {QStringLiteral("nr_doc"), {}, {}, true, 90},
        {QStringLiteral("tip_doc_fel"), {}, {}, true, 90},
        {QStringLiteral("partener_punct_lucru"), {}, {}, true, 90},
        {QStringLiteral("val_mon"), {}, {}, true, 90},
        {QStringLiteral("data_anulare"), {}, {}, true, 80},
        {QStringLiteral("data_stoc"), {}, {}, true, 80},
        {QStringLiteral("data_listare"), {}, {}, true, 80},
        {QStringLiteral("magazie_sursa"), {}, {}, true, 90},
        {QStringLiteral("magazie_dest"), {}, {}, true, 90},
        {QStringLiteral("comisionar"), {}, {}, true, 90},
        {QStringLiteral("com_int"), {}, {}, true, 90},
        {QStringLiteral("loc"), {}, {}, true, 90},
        {QStringLiteral("data_doc_fact"), {}, {}, true, 80},
        {QStringLiteral("tip_doc_fact"), {}, {}, true, 70},
        {QStringLiteral("nr_doc_fact"), {}, {}, true, 90},
    });
    // The grid shows the columns in the order set above, with partner first, not in the order the
    // query selects them.
    Grid1->setDatasetModel(LinkGridToDataSourceBindSourceDB1);

    auto *top = new QHBoxLayout;
    top->addWidget(LabelTitlu);
    top->addSpacing(16);
    top->addWidget(ButtonRefresh);
    top->addWidget(ButtonGenereazaFact);
    top->addStretch(1);
    top->addLayout(filterBox);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);

    connect(ButtonRefresh, &QPushButton::clicked, this, ui::guarded([this] { ButtonRefreshClick(); }));
    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
    connect(ButtonGenereazaFact, &QPushButton::clicked, this, ui::guarded([this] { ButtonGenereazaFactClick(); }));
    ui::onFormShow(this, [this] { FormShow(); });
}

void TwAvizeNefacturate::FormShow()
{
    // Shown again after the first time, the window refreshes the query instead of reopening it.
    // The case-insensitive filter setting is applied after the dataset is active.
    forms::refreshOrOpen(*dsAvizeNefact);
    dsAvizeNefact->setFilterCaseInsensitive(true);
}

void TwAvizeNefacturate::ButtonRefreshClick()
{
    forms::refreshOrOpen(*dsAvizeNefact);
}

void TwAvizeNefacturate::ButtonFilterClick()
{
    showFilterDialog(QStringLiteral("Filtru - Avize nefacturate"), ButtonFilter, LinkGridToDataSourceBindSourceDB1,
                     LabelFilterF);
}

void TwAvizeNefacturate::ButtonGenereazaFactClick()
{
    // no row to take the partner from
    if (!dsAvizeNefact->active() || dsAvizeNefact->isEmpty())
        throw ui::UserError(QStringLiteral("Apasati butonul \"Cauta\"."));
    // Only the partner is taken from the current row; the dialog then lists all of that partner's
    // open notes, not just the selected one.
    wAvzCNefactUnPartener->pPartener = dsAvizeNefact->fieldByName(QStringLiteral("partener")).asString();
    // ShowModal returns only after the dialog has closed, so the refresh below sees any invoice
    // the dialog made.
    wAvzCNefactUnPartener->ShowModal();
    dsAvizeNefact->refresh();
    // The model is reloaded after the refresh so the grid drops the notes that were just invoiced.
    LinkGridToDataSourceBindSourceDB1->reload();
}
