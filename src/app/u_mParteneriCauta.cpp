/*
 * Partner picker. One of two searches fills the partner list, typing narrows it by name prefix,
 * and a master-detail link shows the chosen partner's working points. Select copies the partner,
 * its working point if any and its default currency into dmCon. Nothing is loaded until a search
 * button is pressed.
 */
#include "u_mParteneriCauta.h"

#include "PickerSupport.h"
#include "u_dmCon.h"

#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TmParteneriCauta *mParteneriCauta = nullptr;

// Lists only partners not discontinued. The activity query below instead joins to the partner
// table and keeps partners that are discontinued or absent there; for an absent one,
// moneda_default is null.
const QString TmParteneriCauta::sqlToti =
    QStringLiteral("select partener, moneda_default from partener where not discontinued order by partener");

// Partners with an order or an invoice in the last 100 days, retired ones included.
const QString TmParteneriCauta::sqlActivi = QStringLiteral(
    "select a.partener, partener.moneda_default from (select distinct partener from doc where data_doc > "
    "current_date - 100 and tip_doc in ('FactCI', 'Cmd_C')) as a left outer join partener on a.partener = "
    "partener.partener order by partener;");

TmParteneriCauta::TmParteneriCauta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mParteneriCauta"));
    setWindowTitle(QStringLiteral("Parteneri"));
    resize(900, 560);

    // The query starts with the all-partners SQL but is not opened here.
    dsParteneri = picker::newQuery(this, "dsParteneri", sqlToti);
    dsPartenerPL = picker::newQuery(
        this, "dsPartenerPL",
        QStringLiteral("select partener, partener_punct_lucru, adr_pl_cod_iso_judet, adr_pl_localitate, "
                       "adr_pl_strada, adr_pl_nr_strada, adr_pl_adresa from partener_punct_lucru where partener "
                       "= :partener order by partener_punct_lucru"));
    // Master-detail link: :partener in the working-point query takes the partener of dsParteneri's
    // current row, so moving in Grid1 changes Grid2's rows.
    dsPartenerPL->setMaster(dsParteneri, {QStringLiteral("partener")}, {QStringLiteral("partener")});

    Button1 = picker::newButton(this, "Button1", QStringLiteral("Search (toti)"));
    Button3 = picker::newButton(this, "Button3", QStringLiteral("Search (activi in ultimele 3 luni)"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("Filter"));
    Edit1->setClearButtonEnabled(true);
    // Stays disabled until a search opens dsParteneri; search and FormShow then enable it from the
    // dataset's state.
    Edit1->setEnabled(false);
    Button2 = picker::newButton(this, "Button2", QStringLiteral("Select"));
    ButtonCancel = picker::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsParteneri, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({{QStringLiteral("partener"), QStringLiteral("Partener"), {}, true, 300}});
    Grid1 = picker::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    LinkGridToDataSourceBindSourceDB2 = new data::DatasetModel(dsPartenerPL, this);
    LinkGridToDataSourceBindSourceDB2->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB2->setColumns({
        {QStringLiteral("partener_punct_lucru"), QStringLiteral("PartenerPunctLucru"), {}, true, 180},
        {QStringLiteral("adr_pl_cod_iso_judet"), QStringLiteral("CodJudet"), {}, true, 70},
        {QStringLiteral("adr_pl_localitate"), QStringLiteral("Localitate"), {}, true, 140},
        {QStringLiteral("adr_pl_strada"), QStringLiteral("Strada"), {}, true, 160},
        {QStringLiteral("adr_pl_nr_strada"), QStringLiteral("NrStrada"), {}, true, 70},
        {QStringLiteral("adr_pl_adresa"), QStringLiteral("Adresa"), {}, true, 160},
    });
    Grid2 = picker::newGrid(this, "Grid2", LinkGridToDataSourceBindSourceDB2);

    auto *top = new QHBoxLayout;
    top->addWidget(Button1);
    top->addWidget(Button3);
    top->addWidget(Edit1, 1);
    auto *grids = new QHBoxLayout;
    grids->addWidget(Grid1, 2);
    auto *plBox = new QVBoxLayout;
    plBox->addWidget(new QLabel(QStringLiteral("Puncte de lucru"), this));
    plBox->addWidget(Grid2, 1);
    grids->addLayout(plBox, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button2);
    bottom->addWidget(ButtonCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(grids, 1);
    lay->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, ui::guarded([this] { Button1Click(); }));
    connect(Button3, &QPushButton::clicked, this, ui::guarded([this] { Button3Click(); }));
    connect(Edit1, &QLineEdit::textChanged, this, ui::guarded([this] { Edit1ChangeTracking(); }));
    // Select runs Button2Click inside ui::acceptWith, so the UserError thrown when no partner is
    // current goes to acceptWith.
    connect(Button2, &QPushButton::clicked, this, [this] { ui::acceptWith(this, [this] { Button2Click(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

void TmParteneriCauta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Unlike PickerDialog, this does not skip spontaneous show events, so FormShow also runs when
    // the window is restored.
    ui::runGuarded([this] { FormShow(); });
}

void TmParteneriCauta::FormShow()
{
    dsParteneri->setFilterCaseInsensitive(true);
    Edit1->setEnabled(dsParteneri->active());
}

void TmParteneriCauta::search(const QString &sql)
{
    // The query is closed before its SQL changes and then reopened, so the two buttons can switch
    // between lists any number of times.
    dsParteneri->close();
    dsParteneri->setSQL(sql);
    dsParteneri->open();
    // The detail query is opened only once; after that it follows the master's current row.
    if (!dsPartenerPL->active())
        dsPartenerPL->open();
    Edit1->setEnabled(dsParteneri->active());
}

void TmParteneriCauta::Button1Click() { search(sqlToti); }

void TmParteneriCauta::Button3Click() { search(sqlActivi); }

void TmParteneriCauta::Edit1ChangeTracking()
{
    const QString text = Edit1->text();
    // An empty box removes the filter entirely instead of filtering on a bare asterisk, so every
    // partner shows again.
    if (!text.isEmpty()) {
        dsParteneri->setFilter(picker::prefixFilter(QStringLiteral("partener"), text));
        dsParteneri->setFiltered(true);
    } else {
        dsParteneri->setFiltered(false);
    }
    // The model is reloaded after each change so that Grid1 shows the filtered rows.
    LinkGridToDataSourceBindSourceDB1->reload();
}

void TmParteneriCauta::Button2Click()
{
    // nothing chosen yet: the caller must not take an empty partner for a choice
    if (!picker::hasRow(*dsParteneri))
        throw ui::UserError(QStringLiteral("Apasati butonul \"Cauta\"."));
    // The choice is stored in dmCon, not in the dialog, so the caller reads it there.
    dmCon->SelPartener = dsParteneri->fieldByName(QStringLiteral("partener")).asString();
    // A partner with no working points leaves SelPartenerPL empty.
    dmCon->SelPartenerPL = picker::hasRow(*dsPartenerPL)
                               ? dsPartenerPL->fieldByName(QStringLiteral("partener_punct_lucru")).asString()
                               : QString();
    const data::Field &moneda = dsParteneri->fieldByName(QStringLiteral("moneda_default"));
    // A null default currency, as for a partner reached only through the activity query's outer
    // join, is stored as an empty string.
    dmCon->SelPartenerMonedaDefault = moneda.isNull() ? QString() : moneda.asString();
}
