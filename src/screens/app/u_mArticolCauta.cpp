/*
 * Builds the article picker dialog and the browser routine that moves its selection into document
 * lines. Three read-only queries (in stock, services, stockable articles) each feed a grid on its
 * own tab. Each tab has a Search button that reopens its query, a criterion box naming the column
 * to filter on, and an edit box whose text filters the rows already read. Select appends the tab's
 * current row to the in-memory dsSelected with quantity 1, where GridSelected lets the quantity be
 * edited and Delete drops rows. addArticles shows the dialog modally and, on OK, turns each
 * selected row into a posted line of the caller's dataset.
 */
#include "screens/app/u_mArticolCauta.h"

#include "database/u_dmCon.h"
#include "forms/BrowserKit.h"
#include "forms/FormKit.h"
#include "forms/Keyboard.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

// Created lazily by addArticles when still null and then reused, so a selection left after Cancel
// is still there at the next showing.
TmArticolCauta *mArticolCauta = nullptr;

namespace {

// Shared by the services and stockable queries so both return every field articleColumns shows,
// plus articol and proc_tva, which selectFrom reads.
const char *const kArticolColumns = "articol, um, cod_bare, cod_art, cod_ean, proc_tva, cod_la_producator";

// Columns every article grid shows, between the in-stock grid's quantity and warehouse.
QList<data::DatasetModel::Column> articleColumns()
{
    // The in-stock grid takes this list with cant put first and magazie_sursa put last, so the
    // shared columns keep one order on all three tabs.
    return {
        {QStringLiteral("cod_art"), QStringLiteral("codArticol"), {}, true, 90},
        {QStringLiteral("articol"), {}, {}, true, 260},
        {QStringLiteral("um"), {}, {}, true, 50},
        {QStringLiteral("cod_bare"), QStringLiteral("codBare"), {}, true, 120},
        {QStringLiteral("cod_ean"), QStringLiteral("codEAN"), {}, true, 120},
        {QStringLiteral("cod_la_producator"), QStringLiteral("codLaProducator"), {}, true, 110},
        {QStringLiteral("proc_tva"), QStringLiteral("%TVA"), {}, true, 60},
    };
}

// The item texts are used as column names: filterChanged passes currentText() to the filter, so
// each one must be a field of all three queries. Index 0 makes articol the default, and it is set
// before the constructor connects currentIndexChanged, so no handler runs while the dialog is
// built.
QComboBox *newCriterion(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems({QStringLiteral("articol"), QStringLiteral("cod_art"), QStringLiteral("cod_ean"),
                 QStringLiteral("cod_bare"), QStringLiteral("cod_la_producator")});
    c->setCurrentIndex(0);
    return c;
}

} // namespace

TmArticolCauta::TmArticolCauta(QWidget *parent) : PickerDialog(parent)
{
    setObjectName(QStringLiteral("mArticolCauta"));
    setWindowTitle(QStringLiteral("Articole"));
    resize(1100, 640);

    // stock of the warehouses of the user's work point and of the outsourced ones, reservation
    // warehouses left out
    dsArtInStoc = dmCon->newQuery(
        this, "dsArtInStoc",
        QStringLiteral("select view_stoc_curent_ma_simplu.*, articol.cod_bare, articol.um, articol.proc_tva, "
                       "articol.cod_art, articol.cod_ean, articol.cod_la_producator "
                       "from view_stoc_curent_ma_simplu left join articol on view_stoc_curent_ma_simplu.articol = "
                       "articol.articol "
                       "where view_stoc_curent_ma_simplu.magazie_sursa in (select distinct magazie.magazie from "
                       "magazie where (magazie.eu_punct_lucru = (select emitent.eu_punct_lucru from emitent where "
                       "emitent.emitent = :pEmitent) or magazie.wms_serviciu is not null) and not "
                       "magazie.da_nu_magazie_rezervare) "
                       "order by view_stoc_curent_ma_simplu.articol, view_stoc_curent_ma_simplu.magazie_sursa"));
    // Services and stockable articles differ only in da_nu_stocabil. Neither query is opened here:
    // FormShow leaves their filter boxes disabled until Search opens them.
    dsArtServ = dmCon->newQuery(this, "dsArtServ",
                                 QStringLiteral("select %1 from articol where not da_nu_stocabil order by articol")
                                     .arg(QLatin1String(kArticolColumns)));
    dsArtStocabile = dmCon->newQuery(this, "dsArtStocabile",
                                      QStringLiteral("select %1 from articol where da_nu_stocabil order by articol")
                                          .arg(QLatin1String(kArticolColumns)));

    // Belongs to the dialog, not to one showing: rows stay until addArticles removes them or
    // Delete drops them.
    dsSelected = new data::MemTable(this);
    dsSelected->setObjectName(QStringLiteral("dsSelected"));
    // Size defaults to 0, which the two Float fields keep; only articol gets a length of 200.
    auto def = [](const char *name, data::FieldType type, int size = 0) {
        data::FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        d.size = size;
        return d;
    };
    dsSelected->addFieldDef(def("cant", data::FieldType::Float));
    dsSelected->addFieldDef(def("articol", data::FieldType::String, 200));
    dsSelected->addFieldDef(def("proc_tva", data::FieldType::Float));

    // The three lists can only be browsed; the selection model below is left writable so its
    // quantity cell can be edited.
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsArtInStoc, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    auto inStocColumns = articleColumns();
    inStocColumns.prepend({QStringLiteral("cant"), QStringLiteral("cantitate"), {}, true, 80});
    inStocColumns.append({QStringLiteral("magazie_sursa"), QStringLiteral("magazie"), {}, true, 70});
    LinkGridToDataSourceBindSourceDB1->setColumns(inStocColumns);
    LinkGridToDataSourceBindSourceDB2 = new data::DatasetModel(dsArtServ, this);
    LinkGridToDataSourceBindSourceDB2->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB2->setColumns(articleColumns());
    LinkGridToDataSourceBindSourceDB3 = new data::DatasetModel(dsArtStocabile, this);
    LinkGridToDataSourceBindSourceDB3->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB3->setColumns(articleColumns());
    LinkGridToDataSourceBindSourceDB4 = new data::DatasetModel(dsSelected, this);
    LinkGridToDataSourceBindSourceDB4->setColumns({
        {QStringLiteral("cant"), {}, {}, false, 70},
        {QStringLiteral("articol"), {}, {}, true, 220},
        {QStringLiteral("proc_tva"), QStringLiteral("%TVA"), {}, true, 50},
    });

    Button3 = forms::newButton(this, "Button3", QStringLiteral("Search"));
    ComboBoxCriteriuFiltruInStoc = newCriterion(this, "ComboBoxCriteriuFiltruInStoc");
    Edit1 = forms::newFilterEdit(this, "Edit1");
    Button2 = forms::newButton(this, "Button2", QStringLiteral("Select"));
    GridInStoc = ui::newGrid(this, "GridInStoc", LinkGridToDataSourceBindSourceDB1);

    Button4 = forms::newButton(this, "Button4", QStringLiteral("Search"));
    ComboBoxCriteriuFiltruServicii = newCriterion(this, "ComboBoxCriteriuFiltruServicii");
    Edit2 = forms::newFilterEdit(this, "Edit2");
    Button1 = forms::newButton(this, "Button1", QStringLiteral("Select"));
    GridServicii = ui::newGrid(this, "GridServicii", LinkGridToDataSourceBindSourceDB2);

    Button9 = forms::newButton(this, "Button9", QStringLiteral("Search"));
    ComboBoxCriteriuFiltruStocabile = newCriterion(this, "ComboBoxCriteriuFiltruStocabile");
    Edit3 = forms::newFilterEdit(this, "Edit3");
    Button7 = forms::newButton(this, "Button7", QStringLiteral("Select"));
    GridStocabile = ui::newGrid(this, "GridStocabile", LinkGridToDataSourceBindSourceDB3);

    GridSelected = ui::newGrid(this, "GridSelected", LinkGridToDataSourceBindSourceDB4, true);
    // AnyKeyPressed lets a typed digit start editing the quantity without a double-click first.
    GridSelected->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    // Errors raised while storing an edited cell are shown in a message box.
    LinkGridToDataSourceBindSourceDB4->setErrorHandler([](const QString &m) { ui::showError(m); });
    Button8 = forms::newButton(this, "Button8", QStringLiteral("Delete"));
    ButtonOK = forms::newButton(this, "ButtonOK", QStringLiteral("OK"));
    ButtonCancel = forms::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));

    GridInStoc->chooseWith(Button2);
    GridServicii->chooseWith(Button1);
    GridStocabile->chooseWith(Button7);
    // Enter in a filter box chooses the row it leaves current, as in the grid
    forms::enterClicks(Edit1, Button2);
    forms::enterClicks(Edit2, Button1);
    forms::enterClicks(Edit3, Button7);

    TabControl1 = new QTabWidget(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    // Tab order here is In stoc, Servicii, Stocabile; each page is built from the same Tab triple
    // the handlers use.
    TabControl1->addTab(buildTab(inStoc(), Button3, Button2, GridInStoc), QStringLiteral("In stoc"));
    TabControl1->addTab(buildTab(servicii(), Button4, Button1, GridServicii), QStringLiteral("Servicii"));
    TabControl1->addTab(buildTab(stocabile(), Button9, Button7, GridStocabile), QStringLiteral("Stocabile"));

    auto *selBox = new QWidget(this);
    auto *selLay = new QVBoxLayout(selBox);
    selLay->setContentsMargins(0, 0, 0, 0);
    selLay->addWidget(new QLabel(QStringLiteral("Selectate"), selBox));
    selLay->addWidget(GridSelected, 1);
    auto *selButtons = new QHBoxLayout;
    selButtons->addWidget(Button8);
    selButtons->addStretch(1);
    selButtons->addWidget(ButtonOK);
    selButtons->addWidget(ButtonCancel);
    selLay->addLayout(selButtons);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(TabControl1);
    split->addWidget(selBox);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(split, 1);

    connect(Button3, &QPushButton::clicked, this, ui::guarded([this] { Button3Click(); }));
    connect(Button4, &QPushButton::clicked, this, ui::guarded([this] { Button4Click(); }));
    connect(Button9, &QPushButton::clicked, this, ui::guarded([this] { Button9Click(); }));
    connect(ComboBoxCriteriuFiltruInStoc, &QComboBox::currentIndexChanged, this,
            ui::guarded([this] { ComboBoxCriteriuFiltruInStocChange(); }));
    connect(ComboBoxCriteriuFiltruServicii, &QComboBox::currentIndexChanged, this,
            ui::guarded([this] { ComboBoxCriteriuFiltruServiciiChange(); }));
    connect(ComboBoxCriteriuFiltruStocabile, &QComboBox::currentIndexChanged, this,
            ui::guarded([this] { ComboBoxCriteriuFiltruStocabileChange(); }));
    connect(Edit1, &QLineEdit::textChanged, this, ui::guarded([this] { Edit1ChangeTracking(); }));
    connect(Edit2, &QLineEdit::textChanged, this, ui::guarded([this] { Edit2ChangeTracking(); }));
    connect(Edit3, &QLineEdit::textChanged, this, ui::guarded([this] { Edit3ChangeTracking(); }));
    connect(Button2, &QPushButton::clicked, this, ui::guarded([this] { Button2Click(); }));
    connect(Button1, &QPushButton::clicked, this, ui::guarded([this] { Button1Click(); }));
    connect(Button7, &QPushButton::clicked, this, ui::guarded([this] { Button7Click(); }));
    connect(Button8, &QPushButton::clicked, this, ui::guarded([this] { Button8Click(); }));
    // a quantity still being typed is kept before the caller copies the selection
    connect(ButtonOK, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { dsSelected->checkBrowseMode(); }); });
    // Only an unfinished edit of the selection is dropped; the posted rows stay for the next
    // showing.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        ui::runGuarded([this] {
            if (dsSelected->isEditing())
                dsSelected->cancel();
        });
        ui::closeWith(this, ui::mrCancel);
    });
}

// The widgets passed in were created with the dialog as parent; adding them to the page layouts
// reparents them onto the page.
QWidget *TmArticolCauta::buildTab(const Tab &tab, QPushButton *search, QPushButton *select, ui::Grid *grid)
{
    auto *page = new QWidget(this);
    auto *top = new QHBoxLayout;
    top->addWidget(search);
    top->addWidget(new QLabel(QStringLiteral("Filter By"), page));
    top->addWidget(tab.criterion);
    top->addWidget(tab.edit, 1);
    top->addWidget(select);
    auto *lay = new QVBoxLayout(page);
    lay->addLayout(top);
    lay->addWidget(grid, 1);
    return page;
}

// Runs at every showing. A list not yet searched keeps its filter box disabled, so nothing can be
// typed to filter rows that were never read. dsSelected is opened here so Select and Delete find
// an active table.
void TmArticolCauta::FormShow()
{
    for (const Tab &tab : {inStoc(), servicii(), stocabile()}) {
        tab.ds->setFilterCaseInsensitive(true);
        tab.edit->setEnabled(tab.ds->active());
    }
    if (!dsSelected->active())
        dsSelected->open();
}

// Closing first means the cleared edit's textChanged reaches filterChanged while the query is
// inactive, so it returns without filtering. The filter is then reset, and the reopened query
// shows all rows.
void TmArticolCauta::search(const Tab &tab)
{
    tab.ds->close();
    tab.edit->clear();
    tab.ds->setFiltered(false);
    tab.ds->setFilter(QString());
    // Only the in-stock query has a parameter: the logged-in user, whose work point picks the
    // warehouses.
    if (tab.ds == dsArtInStoc)
        dsArtInStoc->setParam(QStringLiteral("pEmitent"), dmCon->glUser);
    tab.ds->open();
    // If open threw, this line is not reached and the box keeps its earlier state; otherwise it
    // follows whether the query is open.
    tab.edit->setEnabled(tab.ds->active());
}

void TmArticolCauta::Button3Click() { search(inStoc()); }
void TmArticolCauta::Button4Click() { search(servicii()); }
void TmArticolCauta::Button9Click() { search(stocabile()); }

// Text typed for the old column means nothing for the new one, so the filter is switched off and
// the box emptied. The grid then reloads to show the whole list.
void TmArticolCauta::criterionChanged(const Tab &tab)
{
    tab.ds->setFiltered(false);
    tab.edit->clear();
    tab.link->reload();
}

void TmArticolCauta::ComboBoxCriteriuFiltruInStocChange() { criterionChanged(inStoc()); }
void TmArticolCauta::ComboBoxCriteriuFiltruServiciiChange() { criterionChanged(servicii()); }
void TmArticolCauta::ComboBoxCriteriuFiltruStocabileChange() { criterionChanged(stocabile()); }

// Returns early for a list not yet searched and for the clear done inside search. Otherwise it
// rebuilds the filter from the chosen column and the current text, for example column cod_art with
// text 12. It then reloads the grid model so the view matches the filtered dataset.
void TmArticolCauta::filterChanged(const Tab &tab)
{
    if (!tab.ds->active())
        return;
    forms::setPrefixFilter(*tab.ds, tab.criterion->currentText(), tab.edit->text());
    tab.link->reload();
}

void TmArticolCauta::Edit1ChangeTracking() { filterChanged(inStoc()); }
void TmArticolCauta::Edit2ChangeTracking() { filterChanged(servicii()); }
void TmArticolCauta::Edit3ChangeTracking() { filterChanged(stocabile()); }

// Each call adds a new row, even for an article already selected: choosing one article twice gives
// two rows of quantity 1, not one row of 2.
void TmArticolCauta::selectFrom(const Tab &tab)
{
    forms::requireRow(*tab.ds);
    if (!dsSelected->active())
        dsSelected->open();
    const QVariant articol = tab.ds->fieldByName(QStringLiteral("articol")).value();
    const data::Field &tva = tab.ds->fieldByName(QStringLiteral("proc_tva"));
    // A missing VAT rate is copied as null, not as 0.
    const QVariant procTva = tva.isNull() ? QVariant() : QVariant(tva.asFloat());
    // Posts a quantity still being edited in GridSelected before the new row is appended.
    dsSelected->checkBrowseMode();
    dsSelected->append();
    dsSelected->fieldByName(QStringLiteral("cant")).setValue(1.0);
    dsSelected->fieldByName(QStringLiteral("articol")).setValue(articol);
    dsSelected->fieldByName(QStringLiteral("proc_tva")).setValue(procTva);
    dsSelected->post();
}

void TmArticolCauta::Button2Click() { selectFrom(inStoc()); }
void TmArticolCauta::Button1Click() { selectFrom(servicii()); }
void TmArticolCauta::Button7Click() { selectFrom(stocabile()); }

// Nothing happens on an empty selection.
void TmArticolCauta::Button8Click()
{
    if (!forms::hasRow(*dsSelected))
        return;
    if (dsSelected->state() == data::DatasetState::Insert) {
        dsSelected->cancel(); // the row being added is the current one: dropping it is the delete
        return;
    }
    // An edit of an already stored row is dropped first; remove then deletes that current row.
    if (dsSelected->isEditing())
        dsSelected->cancel();
    dsSelected->remove();
}

namespace browser {

void addArticles(data::Dataset *lines, data::DatasetModel *gridLink, const FillLine &fill)
{
    if (!mArticolCauta) // made at start-up; a process without it gets it on first use
        mArticolCauta = new TmArticolCauta;
    TmArticolCauta *picker = mArticolCauta;
    // The result callback reads the picker's dsSelected; nothing is copied after Cancel or a close
    // other than OK.
    ui::showModal(picker, [&](int result) {
        if (result != ui::mrOk)
            return;
        data::MemTable *sel = picker->dsSelected;
        try {
            if (sel->active()) {
                sel->first();
                // Each pass takes the first row, posts its line and removes it, so the loop ends
                // when the table is empty. If append, fill or post throws, the row being copied
                // stays in the selection and the catch below runs. For example, with three rows
                // and a failure on the second, one line is stored and two rows remain.
                while (!sel->isEmpty()) {
                    sel->first();
                    lines->append(); // the document's key comes from the master
                    lines->fieldByName(QStringLiteral("articol"))
                        .setValue(sel->fieldByName(QStringLiteral("articol")).asString());
                    lines->fieldByName(QStringLiteral("cant")).setValue(sel->fieldByName(QStringLiteral("cant")).value());
                    // Runs after articol and cant are set, so fill can read them from the line or
                    // overwrite them before post.
                    if (fill)
                        fill(*lines, *sel);
                    lines->post();
                    sel->remove();
                }
                // Empties the table once the loop has removed every row.
                sel->emptyDataset();
            }
            // Reloads the model so the selection grid shows the emptied table, then re-reads the
            // lines and reloads the caller's grid.
            picker->LinkGridToDataSourceBindSourceDB4->reload(); // the selection grid
            lines->refresh();
            reloadGrid(gridLink);
        } catch (const std::exception &e) {
            // The message is taken before the pending line is cancelled. On this path lines is
            // neither refreshed nor its grid reloaded.
            const QString message = ui::errorText(e);
            if (lines->isEditing())
                ui::runGuarded([lines] { lines->cancel(); });
            // The selection grid now shows only the rows not yet turned into lines.
            picker->LinkGridToDataSourceBindSourceDB4->reload(); // what is left to add
            ui::showMessage(message);
        }
    });
}

} // namespace browser
