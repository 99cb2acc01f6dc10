/*
 * Partner picker with two linked grids: partners above, and the work points of the current partner
 * beside them. Neither search runs on opening; Button1 or Button3 reopens dsParteneri with sqlToti
 * or sqlActivi, and until then the filter box stays disabled. Typing in Edit1 filters the partner
 * rows on partener. Select copies the partner, its selected work point and its default currency
 * into dmCon's Sel fields, and pickPartner then writes those into a document editor's row.
 */
#include "screens/app/u_mParteneriCauta.h"

#include "database/u_dmCon.h"
#include "forms/DocEditorBase.h"
#include "forms/FormKit.h"
#include "forms/Keyboard.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TmParteneriCauta *mParteneriCauta = nullptr;

// Non-discontinued partners, ordered by name. dsParteneri is built with this SQL but stays closed
// until a search button is pressed.
const QString TmParteneriCauta::sqlToti =
    QStringLiteral("select partener, moneda_default from partener where not discontinued order by partener");

// Partners with an order or an invoice in the last 100 days, retired ones included.
const QString TmParteneriCauta::sqlActivi = QStringLiteral(
    "select a.partener, partener.moneda_default from (select distinct partener from doc where data_doc > "
    "current_date - 100 and tip_doc in ('FactCI', 'Cmd_C')) as a left outer join partener on a.partener = "
    "partener.partener order by partener;");

TmParteneriCauta::TmParteneriCauta(QWidget *parent) : PickerDialog(parent)
{
    setObjectName(QStringLiteral("mParteneriCauta"));
    setWindowTitle(QStringLiteral("Parteneri"));
    resize(900, 560);

    dsParteneri = dmCon->newQuery(this, "dsParteneri", sqlToti);
    // Work points of one partner; the :partener parameter is filled from the master link below.
    dsPartenerPL = dmCon->newQuery(
        this, "dsPartenerPL",
        QStringLiteral("select partener, partener_punct_lucru, adr_pl_cod_iso_judet, adr_pl_localitate, "
                       "adr_pl_strada, adr_pl_nr_strada, adr_pl_adresa from partener_punct_lucru where partener "
                       "= :partener order by partener_punct_lucru"));
    // Ties :partener to the partener field of dsParteneri, so moving the current partner in Grid1
    // changes the work points shown in Grid2.
    dsPartenerPL->setMaster(dsParteneri, {QStringLiteral("partener")}, {QStringLiteral("partener")});

    Button1 = forms::newButton(this, "Button1", QStringLiteral("Search (toti)"));
    Button3 = forms::newButton(this, "Button3", QStringLiteral("Search (activi in ultimele 3 luni)"));
    Edit1 = forms::newFilterEdit(this, "Edit1");
    Button2 = forms::newButton(this, "Button2", QStringLiteral("Select"));
    ButtonCancel = forms::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));

    // Only the partener column is shown, although moneda_default is read too; Button2Click uses
    // it.
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsParteneri, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({forms::column("partener", 300, "Partener")});
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    LinkGridToDataSourceBindSourceDB2 = new data::DatasetModel(dsPartenerPL, this);
    LinkGridToDataSourceBindSourceDB2->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB2->setColumns({
        forms::column("partener_punct_lucru", 180, "PartenerPunctLucru"),
        forms::column("adr_pl_cod_iso_judet", 70, "CodJudet"),
        forms::column("adr_pl_localitate", 140, "Localitate"),
        forms::column("adr_pl_strada", 160, "Strada"),
        forms::column("adr_pl_nr_strada", 70, "NrStrada"),
        forms::column("adr_pl_adresa", 160, "Adresa"),
    });
    Grid2 = ui::newGrid(this, "Grid2", LinkGridToDataSourceBindSourceDB2);

    // Enter or a double-click in either list chooses the partner with its selected work point
    Grid1->chooseWith(Button2);
    Grid2->chooseWith(Button2);
    // and Enter in the filter box, the partner it leaves current
    forms::enterClicks(Edit1, Button2);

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
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(grids, 1);
    lay->addLayout(forms::newOkCancelRow(this, Button2, ButtonCancel));

    connect(Button1, &QPushButton::clicked, this, ui::guarded([this] { Button1Click(); }));
    connect(Button3, &QPushButton::clicked, this, ui::guarded([this] { Button3Click(); }));
    connect(Edit1, &QLineEdit::textChanged, this, ui::guarded([this] { Edit1ChangeTracking(); }));
    // Button2Click runs through ui::acceptWith, which ties the dialog's acceptance to it; the
    // handler fills dmCon's Sel fields.
    connect(Button2, &QPushButton::clicked, this, [this] { ui::acceptWith(this, [this] { Button2Click(); }); });
}

void TmParteneriCauta::FormShow()
{
    // The case-insensitive filter is set again on every show. Edit1 is enabled only once a search
    // has opened dsParteneri.
    dsParteneri->setFilterCaseInsensitive(true);
    Edit1->setEnabled(dsParteneri->active());
}

void TmParteneriCauta::search(const QString &sql)
{
    // The SQL is swapped on a closed query and then reopened. Switching between the two searches
    // reruns it from scratch.
    dsParteneri->close();
    dsParteneri->setSQL(sql);
    dsParteneri->open();
    // The work-point query is opened once; after that it follows dsParteneri through the master
    // link.
    if (!dsPartenerPL->active())
        dsPartenerPL->open();
    Edit1->setEnabled(dsParteneri->active());
}

void TmParteneriCauta::Button1Click() { search(sqlToti); }

// sqlActivi starts from doc and left-joins partener. A partner that appears in doc but has no
// partener row is still listed, with a null moneda_default.
void TmParteneriCauta::Button3Click() { search(sqlActivi); }

void TmParteneriCauta::Edit1ChangeTracking()
{
    // Filters dsParteneri on partener using Edit1's text. Case-insensitivity comes from FormShow,
    // and reload makes Grid1 show the filtered rows.
    forms::setPrefixFilter(*dsParteneri, QStringLiteral("partener"), Edit1->text());
    LinkGridToDataSourceBindSourceDB1->reload();
}

void TmParteneriCauta::Button2Click()
{
    // requireRow checks the partner list before any field is read from it.
    forms::requireRow(*dsParteneri);
    dmCon->SelPartener = dsParteneri->fieldByName(QStringLiteral("partener")).asString();
    // A partner with no work points leaves SelPartenerPL empty rather than keeping the value from
    // an earlier choice.
    dmCon->SelPartenerPL = forms::hasRow(*dsPartenerPL)
                               ? dsPartenerPL->fieldByName(QStringLiteral("partener_punct_lucru")).asString()
                               : QString();
    const data::Field &moneda = dsParteneri->fieldByName(QStringLiteral("moneda_default"));
    // A null moneda_default becomes an empty string, which pickPartner turns into "Lei".
    dmCon->SelPartenerMonedaDefault = moneda.isNull() ? QString() : moneda.asString();
}

// The callback does not check for an empty choice; it writes dmCon's Sel fields as Button2Click
// left them. Example: a partner whose default currency is null gets moneda "Lei", and curs is set
// to null.
void pickPartner(DocEditorForm *editor, QLineEdit *display)
{
    DocEditorForm::lookup(mParteneriCauta, [editor, display] {
        editor->startEdit();
        editor->setField(QStringLiteral("partener"), dmCon->SelPartener);
        editor->setField(QStringLiteral("partener_punct_lucru"), dmCon->SelPartenerPL);
        const QString moneda = dmCon->SelPartenerMonedaDefault;
        editor->setField(QStringLiteral("moneda"), moneda.isEmpty() ? QStringLiteral("Lei") : moneda);
        editor->setField(QStringLiteral("curs"), QVariant());
        display->setText(dmCon->SelPartener);
    });
}
