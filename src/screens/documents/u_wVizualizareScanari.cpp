/*
 * Compares a document's lines with the barcode scans recorded for it. The upper grid shows, per
 * article, the quantity, the scanned quantity and the difference, and the lower grid lists every
 * scan. Both queries are private copies built from the SQL of the shared dmQiv_cl queries, so
 * reopening them here leaves the shared ones untouched. FormShow fills the read-only key fields
 * and reopens both queries for pDataDoc, pTipDoc and pNrDoc. The two generate buttons call one
 * stored procedure and differ only in the pcantplus flag.
 */
#include "screens/documents/u_wVizualizareScanari.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "forms/FilterButton.h"
#include "forms/FormKit.h"

#include "platform/data/Query.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/data/DisplayFormat.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TwVizualizareScanari *wVizualizareScanari = nullptr;

namespace {

// The key fields are for display only; the document key used everywhere comes from the p fields,
// not from these editors.
QLineEdit *keyEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// The query is closed before the parameters are set so the new values apply on open, even if it
// was left open by an earlier showing. Both queries must declare pdata_doc, ptip_doc and pnr_doc.
void reopen(data::Query *ds, const QDate &date, const QString &tip, const QString &nr)
{
    ds->close();
    ds->setParam(QStringLiteral("pdata_doc"), date);
    ds->setParam(QStringLiteral("ptip_doc"), tip);
    ds->setParam(QStringLiteral("pnr_doc"), nr);
    ds->open();
}

} // namespace

TwVizualizareScanari::TwVizualizareScanari(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wVizualizareScanari"));
    setWindowTitle(QStringLiteral("Vizualizari scanari"));
    resize(1100, 700);

    // Only the SQL text is copied, so each query here has its own parameters and rows and is owned
    // by this widget.
    dsViewScanareStoc = dmCon->newQuery(this, "dsViewScanareStoc", dmQiv_cl->dsViewScanareStoc->sql());
    dsDocPozMarfaTM = dmCon->newQuery(this, "dsDocPozMarfaTM", dmQiv_cl->dsDocPozMarfaTM->sql());

    EditDataDoc = keyEdit(this, "EditDataDoc");
    EditTipDoc = keyEdit(this, "EditTipDoc");
    EditNrDoc = keyEdit(this, "EditNrDoc");
    ButtonGenPlus = forms::newButton(this, "ButtonGenPlus", QStringLiteral("Genereaza pozitii document(+)"));
    ButtonGenMinus = forms::newButton(this, "ButtonGenMinus", QStringLiteral("Genereaza pozitii document(-)"));

    LabelArticole = new QLabel(QStringLiteral("Articole document"), this);
    // newFilterBox fills ButtonFilter1 and LabelFilterF1 through its parameters. Object names are
    // set afterwards so the two filter boxes can be told apart.
    QVBoxLayout *filter1 = forms::newFilterBox(this, ButtonFilter1, LabelFilterF1);
    ButtonFilter1->setObjectName(QStringLiteral("ButtonFilter1"));
    LabelFilterF1->setObjectName(QStringLiteral("LabelFilterF1"));
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsViewScanareStoc, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({forms::column("articol", 450), forms::column("cant", 90),
                                                   forms::column("cant_scanata", 90, "cantScanata"),
                                                   forms::column("diferenta", 90),
                                                   forms::column("cod_bare", 150, "codBare")});
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    LabelScanari = new QLabel(QStringLiteral("Scanari articole"), this);
    QVBoxLayout *filter2 = forms::newFilterBox(this, ButtonFilter2, LabelFilterF2);
    ButtonFilter2->setObjectName(QStringLiteral("ButtonFilter2"));
    LabelFilterF2->setObjectName(QStringLiteral("LabelFilterF2"));
    LinkGridToDataSourceBindSourceDB2 = new data::DatasetModel(dsDocPozMarfaTM, this);
    LinkGridToDataSourceBindSourceDB2->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB2->setColumns({
        forms::column("articol", 350),
        forms::column("id_tranz", 150, "idTranz"),
        forms::column("cant", 70),
        forms::column("lot", 100),
        {QStringLiteral("data_expirare"), QStringLiteral("dataExpirare"), data::shortDateFormat(), true, 90},
        forms::column("cod_bare", 150, "codBare"),
        forms::column("emitent", 150),
        forms::column("id_terminal", 150, "idTerminal"),
    });
    Grid2 = ui::newGrid(this, "Grid2", LinkGridToDataSourceBindSourceDB2);

    auto *key = new QHBoxLayout;
    key->addWidget(new QLabel(QStringLiteral("DataDoc"), this));
    key->addWidget(EditDataDoc);
    key->addWidget(new QLabel(QStringLiteral("TipDoc"), this));
    key->addWidget(EditTipDoc);
    key->addWidget(new QLabel(QStringLiteral("NrDoc"), this));
    key->addWidget(EditNrDoc);
    key->addStretch(1);
    key->addWidget(ButtonGenPlus);
    key->addWidget(ButtonGenMinus);
    auto *head1 = new QHBoxLayout;
    head1->addWidget(LabelArticole, 1);
    head1->addLayout(filter1);
    auto *head2 = new QHBoxLayout;
    head2->addWidget(LabelScanari, 1);
    head2->addLayout(filter2);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(key);
    lay->addLayout(head1);
    lay->addWidget(Grid1, 1);
    lay->addLayout(head2);
    lay->addWidget(Grid2, 1);

    connect(ButtonGenPlus, &QPushButton::clicked, this, ui::guarded([this] { ButtonGenPlusClick(); }));
    connect(ButtonGenMinus, &QPushButton::clicked, this, ui::guarded([this] { ButtonGenMinusClick(); }));
    connect(ButtonFilter1, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilter1Click(); }));
    connect(ButtonFilter2, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilter2Click(); }));
    ui::onFormShow(this, [this] { FormShow(); });
}

void TwVizualizareScanari::FormShow()
{
    EditDataDoc->setText(pDataDoc.toString(data::shortDateFormat()));
    EditTipDoc->setText(pTipDoc);
    EditNrDoc->setText(pNrDoc);
    reopen(dsViewScanareStoc, pDataDoc, pTipDoc, pNrDoc);
    // The scan list is not linked as a detail of the article grid, so both grids show the whole
    // document.
    reopen(dsDocPozMarfaTM, pDataDoc, pTipDoc, pNrDoc);
}

// One procedure serves both buttons: cantPlus is true for the (+) button and false for the (-)
// button, and the document key comes from the p fields. The confirmation appears only if execute
// returns, and an exception leaves through the ui::guarded wrapper around the click handler.
void TwVizualizareScanari::generate(bool cantPlus)
{
    data::StoredProc *p = dmQiv_cl->oGenDocPozScanate;
    p->setParam(QStringLiteral("pdatadoc"), pDataDoc);
    p->setParam(QStringLiteral("ptipdoc"), pTipDoc);
    p->setParam(QStringLiteral("pnrdoc"), pNrDoc);
    p->setParam(QStringLiteral("pcantplus"), cantPlus);
    p->execute();
    ui::showMessage(QStringLiteral("Pozitiile documentului au fost generate"));
}

void TwVizualizareScanari::ButtonGenPlusClick() { generate(true); }

void TwVizualizareScanari::ButtonGenMinusClick() { generate(false); }

// Each filter button works on its own grid's model and label, so the two filters are independent
// of each other.
void TwVizualizareScanari::ButtonFilter1Click()
{
    showFilterDialog(QStringLiteral("Filtru - Articole document"), ButtonFilter1, LinkGridToDataSourceBindSourceDB1,
                     LabelFilterF1);
}

void TwVizualizareScanari::ButtonFilter2Click()
{
    showFilterDialog(QStringLiteral("Filtru - Scanari articole"), ButtonFilter2, LinkGridToDataSourceBindSourceDB2,
                     LabelFilterF2);
}
