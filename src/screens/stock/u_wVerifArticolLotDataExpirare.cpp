/*
 * Lists receipt lines still in stock whose lot-tracked article shows one lot under more than one
 * expiry date, so that lot and expiry date can be corrected in the grid and posted back to
 * doc_poz. The query feeds a dataset model, which feeds the grid. The navigator edits and posts
 * the current row. Button1 loads or reloads the query, and the filter button narrows the rows the
 * grid shows.
 */
#include "screens/stock/u_wVerifArticolLotDataExpirare.h"

#include "database/u_dmCon.h"
#include "forms/FilterButton.h"
#include "forms/FormKit.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TwVerifArticolLotDataExpirare *wVerifArticolLotDataExpirare = nullptr;

TwVerifArticolLotDataExpirare::TwVerifArticolLotDataExpirare(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wVerifArticolLotDataExpirare"));
    setWindowTitle(QStringLiteral("Verificare articole cu lot si data expirare multipla"));
    resize(1000, 600);

    // What is left of a receipt line (cant_sold) is the stock view's; a pair counts once per
    // distinct expiry date.
    dsArtLotDataExp = dmCon->newQuery(this, "dsArtLotDataExp", QStringLiteral(R"SQL(
        with sold as (
            select p.articol, p.lot, p.data_expirare, p.data_doc, p.tip_doc, p.nr_doc, p.scv
              from doc_poz p
              join view_stoc_curent_doc_poz s on s.data_doc_i = p.data_doc and s.tip_doc_i = p.tip_doc
                                             and s.nr_doc_i = p.nr_doc and s.scv_i = p.scv
             where p.tip_doc = 'NIR' and s.cant_sold > 0)
        select articol, lot, data_expirare, data_doc, tip_doc, nr_doc, scv
          from doc_poz
         where (data_doc, tip_doc, nr_doc, scv) in (select data_doc, tip_doc, nr_doc, scv from sold)
           and (articol, lot) in (
                select t.articol, t.lot
                  from (select distinct x.articol, x.lot, x.data_expirare
                          from sold x join articol a on a.articol = x.articol
                         where a.da_nu_urm_lot) t
                 group by t.articol, t.lot
                having count(*) > 1)
         order by articol, lot, data_expirare, data_doc, tip_doc, nr_doc)SQL"));
    // The grouping counts distinct (articol, lot, data_expirare) triples. For example, three
    // stocked receipt lines of one lot dated d1, d1 and d2 give a count of 2, so all three show,
    // while one lot under a single date is left out.
    dsArtLotDataExp->setUpdatingTable(QStringLiteral("doc_poz"));
    // These four columns are the same ones the sold part matches on, so each grid row identifies
    // exactly one doc_poz line for the update.
    dsArtLotDataExp->setKeyFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                                   QStringLiteral("scv")});

    Button1 = forms::newButton(this, "Button1", QStringLiteral("Cauta"));
    Navigator1 = new ui::Navigator(dsArtLotDataExp, this);
    Navigator1->setObjectName(QStringLiteral("Navigator1"));
    Navigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                   ui::Navigator::Last, ui::Navigator::Edit, ui::Navigator::Post,
                                   ui::Navigator::Cancel, ui::Navigator::Refresh});
    QVBoxLayout *filterBox = forms::newFilterBox(this, ButtonFilter, LabelFilterF);

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsArtLotDataExp, this);
    // Each column gets only a field name, a read-only flag and a width; the two brace-initialised
    // members are left empty.
    auto col = [](const char *f, int w, bool ro) {
        return data::DatasetModel::Column{QString::fromLatin1(f), {}, {}, ro, w};
    };
    // Only lot and data_expirare are editable; the key fields and the article stay read-only, so
    // an edit cannot move a row onto another line's key.
    LinkGridToDataSourceBindSourceDB1->setColumns({
        col("articol", 350, true), col("scv", 50, true), col("lot", 120, false), col("data_expirare", 110, false),
        col("data_doc", 100, true), col("tip_doc", 70, true), col("nr_doc", 100, true),
    });
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1, true);

    auto *top = new QHBoxLayout;
    top->addWidget(Button1);
    top->addWidget(Navigator1);
    top->addLayout(filterBox);
    top->addStretch(1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);

    connect(Button1, &QPushButton::clicked, this, ui::guarded([this] { Button1Click(); }));
    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
}

void TwVerifArticolLotDataExpirare::Button1Click()
{
    // Runs the same query again, so lines corrected since the last load drop out once their lot no
    // longer has several dates.
    forms::refreshOrOpen(*dsArtLotDataExp);
}

void TwVerifArticolLotDataExpirare::ButtonFilterClick()
{
    // The filter acts on the grid's model, and LabelFilterF is handed over with it to show the
    // filter in use.
    showFilterDialog(QStringLiteral("Filtru - Verificare articole cu lot si data expirare multipla"), ButtonFilter,
                     LinkGridToDataSourceBindSourceDB1, LabelFilterF);
}
