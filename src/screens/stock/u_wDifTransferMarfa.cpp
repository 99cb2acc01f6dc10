/*
 * Shows a read-only grid of dmQiv_stoc->dsDifTransferMarfa for one supplier document and the
 * document it was generated from. FormShow passes the six params into the query and opens or
 * refreshes it. It then sets the header from the first row, or shows a "no differences" title and
 * closes the query when there are no rows. The destination line always comes from the params,
 * which must be set before the dialog is shown.
 */
#include "screens/stock/u_wDifTransferMarfa.h"

#include "database/u_dmQiv_stoc.h"
#include "forms/FormKit.h"

#include "platform/data/DatasetModel.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/data/DisplayFormat.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

TwDifTransferMarfa *wDifTransferMarfa = nullptr;

namespace {
// Returns an empty string for an invalid date, as QDate::toString does.
QString shortDate(const QDate &d) { return d.toString(data::shortDateFormat()); }
} // namespace

TwDifTransferMarfa::TwDifTransferMarfa(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wDifTransferMarfa"));
    setWindowTitle(QStringLiteral("Diferente transfer marfa"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setBold(true);
    // The title font is 1.3 times the label's default size, for example 9 pt becomes 11.7 pt.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    Label1->setFont(f);
    LabelDocSursa = new QLabel(this);
    LabelDocSursa->setObjectName(QStringLiteral("LabelDocSursa"));
    LabelDocDest = new QLabel(this);
    LabelDocDest->setObjectName(QStringLiteral("LabelDocDest"));

    // The model wraps the data module's shared query. The params and the open or closed state this
    // dialog leaves are therefore what the next user of dsDifTransferMarfa finds.
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dmQiv_stoc->dsDifTransferMarfa, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    QList<data::DatasetModel::Column> columns;
    // All four columns start at width 0; only the article column is then widened to 320.
    for (const char *name : {"articol", "cant_client", "cant_furn", "diferenta"})
        columns.append(forms::column(name, 0));
    columns[0].width = 320;
    LinkGridToDataSourceBindSourceDB1->setColumns(columns);
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(LabelDocSursa);
    lay->addWidget(LabelDocDest);
    lay->addWidget(Grid1, 1);
    resize(720, 480);
    ui::onFormShow(this, [this] { FormShow(); });
}

void TwDifTransferMarfa::FormShow()
{
    data::Query *ds = dmQiv_stoc->dsDifTransferMarfa;
    ds->setParam(QStringLiteral("pDataDoc"), paramDataDoc);
    ds->setParam(QStringLiteral("pTipDoc"), paramTipDoc);
    ds->setParam(QStringLiteral("pNrDoc"), paramNrDoc);
    ds->setParam(QStringLiteral("pDataDocSursa"), paramDataDocSursa);
    ds->setParam(QStringLiteral("pTipDocSursa"), paramTipDocSursa);
    ds->setParam(QStringLiteral("pNrDocSursa"), paramNrDocSursa);
    // A query still open from an earlier showing is refreshed with the new params; otherwise it is
    // opened.
    if (ds->active())
        ds->refresh();
    else
        ds->open();

    // The source document line is built from the first row's tip_avzc, nr_avzc and data_avzc.
    if (!ds->isEmpty()) {
        ds->first();
        Label1->setText(QStringLiteral("Diferente transfer marfa"));
        LabelDocSursa->setText(QStringLiteral("Document sursa : ") + ds->fieldByName(QStringLiteral("tip_avzc")).asString() +
                               QStringLiteral(" nr. ") + ds->fieldByName(QStringLiteral("nr_avzc")).asString() +
                               QStringLiteral(" din ") + shortDate(ds->fieldByName(QStringLiteral("data_avzc")).asDate()));
    } else {
        Label1->setText(QStringLiteral("Nu sunt diferente la transfer marfa"));
        LabelDocSursa->clear();
        // Closing the empty query means the next showing takes the open branch.
        ds->close();
    }
    // Shown in both cases, for example "Document destinatie : X nr. 5 din " followed by the short
    // date of paramDataDoc.
    LabelDocDest->setText(QStringLiteral("Document destinatie : ") + paramTipDoc + QStringLiteral(" nr. ") + paramNrDoc +
                          QStringLiteral(" din ") + shortDate(paramDataDoc));
}
