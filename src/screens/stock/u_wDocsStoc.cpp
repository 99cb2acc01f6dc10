/*
 * Builds the stock-documents browser window and connects its buttons and menu entries to handlers.
 * The constructor lays out every widget with no dataset. bindDataModule then attaches the grids,
 * navigators, report list, kind label and supplier-total boxes to dmQiv_stoc's datasets, either at
 * once if the module exists or on the first show, and only once thanks to m_bound. A search writes
 * the chosen date into dsDocStoc's pDataDoc parameter and then opens or refreshes the document,
 * line, link, report and sum datasets. Refusals are thrown as ui::UserError from checks such as
 * requireStockDocument; handlers run through ui::guarded or ui::runGuarded, and status text goes
 * to LabelStatus.
 */
#include "screens/stock/u_wDocsStoc.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_stoc.h"
#include "forms/BrowserKit.h"
#include "forms/FilterButton.h"
#include "forms/Keyboard.h"
#include "forms/u_wExportDataSet.h"

#include "platform/data/FieldLink.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Expander.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Navigator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TwDocsStoc *wDocsStoc = nullptr;

using namespace browser;

// Shown in LabelTitlu with word wrap on, so the long list of kinds breaks over several lines.
const QString TwDocsStoc::title = QStringLiteral(
    "Documente stoc ('NIR', 'NP', 'BC', 'BT', 'PVC+/-', 'PVSUZ', 'ScadINV', 'NecCom', 'BTF', 'BCsg', 'CmdWmsR', "
    "'FactFI', 'FactFE', 'AVZ_F', 'Cmd_F')");

namespace {

// This is the key for locating a document in syncDoc: date, kind and number. It is in the same
// order as the value list syncDoc builds from a link row, so changing one order without the other
// makes every locate miss.
const QStringList kKey{QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};

// A column of the given width.
Col sized(Col col, int width)
{
    // The column arrives by value, so only the copy gets the width; sized(c("tip_doc", "tipDoc"),
    // 82) yields the kind column 82 wide.
    col.width = width;
    return col;
}

QList<Col> documentColumns()
{
    // The document grid's columns in display order. The rate carries the pattern 0.0000, and the
    // two scan dates are widened to 150.
    return {ro("data_doc", "dataDoc"),
            sized(c("tip_doc", "tipDoc"), 82),
            ro("nr_doc", "nrDoc"),
            ro("data_stoc", "dtScadStoc"),
            c("wms_data_comanda_livrare", "dtWmsSent"),
            c("dt_stare_cmd_wms", "dtWmsScan"),
            c("wms_serviciu", "wmsServiciu"),
            sized(ro("data_incepe_scanare", "dtIncepeScan"), 150),
            sized(ro("data_sf_scanare", "dtSfScan"), 150),
            ro("magazie_sursa", "Sursa"),
            ro("magazie_dest", "Destinatie"),
            ro("partener"),
            ro("partener_punct_lucru", "partenerPunctLucru"),
            c("val_mon", "valMon"),
            ro("val_mon_marfa", "valMonMarfa"),
            c("val_mon_tva", "valMonTva"),
            c("moneda"),
            c("curs", nullptr, false, QStringLiteral("0.0000")),
            ro("data_listare", "dtListare"),
            ro("firma_externalizare_stoc", "firmaExternalizareStoc"),
            c("emitent"),
            c("operator")};
}

QList<Col> lineColumns()
{
    // The line grid's columns. The price uses the pattern #,##0.00000 and the VAT percent uses 0,
    // so 19 shows as 19.
    return {c("scv"),
            ro("articol"),
            c("cant"),
            c("um"),
            c("pret", nullptr, false, QStringLiteral("#,##0.00000")),
            c("cod_art", "codArt"),
            c("cod_bare", "codBare"),
            c("cod_ean", "codEan"),
            c("lot"),
            c("data_expirare", "dtExpirare"),
            c("da_nu_urm_lot", "urmLot"),
            c("proc_tva", "%tva", false, QStringLiteral("0")),
            ro("data_doc_initial", "dataDocInitial"),
            ro("tip_doc_initial", "tipDocInitial"),
            ro("nr_doc_initial", "nrDocInitial"),
            c("detaliu_text", "detaliuText")};
}

// A value box of the supplier-invoice group, named after its field.
QLineEdit *amountEdit(QWidget *parent, const char *field, bool readOnly)
{
    // The object name is Edit_ plus the field, e.g. Edit_dif_doc_sum; the width is capped at 110
    // and the text is right-aligned for amounts.
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("Edit_") + QLatin1String(field));
    e->setMaximumWidth(110);
    e->setAlignment(Qt::AlignRight);
    e->setReadOnly(readOnly);
    // Read-only boxes, which are the computed and difference columns, get a grey background that
    // sets them apart from the typed column.
    if (readOnly)
        e->setStyleSheet(QStringLiteral("background: #f0f0f0"));
    return e;
}

} // namespace

// ==================================================================== construction

TwDocsStoc::TwDocsStoc(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wDocsStoc"));
    setWindowTitle(QStringLiteral("Documente stoc"));

    // The query is created even when dmCon does not exist yet; it then gets no connection.
    dsRaportTipizate = new data::Query(dmCon ? dmCon->conQiv : nullptr, this);
    dsRaportTipizate->setObjectName(QStringLiteral("dsRaportTipizate"));
    // Lists only reports for the document's kind that have r_java_service set and are not
    // discontinued, sorted by name. :tip_doc is filled by the master link set in bindDataModule.
    dsRaportTipizate->setSQL(QStringLiteral(
        "select * from raport_tipizate where tipizat = :tip_doc and r_java_service is not null"
        " and not discontinued order by den_raport"));
    dsRaportTipizate->setReadOnly(true);

    // build must run before connectHandlers and bindDataModule, because both use the widgets it
    // creates.
    build();
    connectHandlers();
    // the data module is created after this form at start-up: bound when it exists
    if (dmQiv_stoc)
        bindDataModule();
    // The show hook covers a module created after construction; m_bound turns any later call into
    // a no-op.
    ui::onFormShow(this, [this] { bindDataModule(); });
    // Runs last, so the initial values it sets land on widgets that already exist.
    FormCreate();
}

void TwDocsStoc::bindDataModule()
{
    // The guard ensures the datasets are linked once, whichever of construction or the first show
    // gets here first.
    if (m_bound)
        return;
    m_bound = true;
    data::Query *docs = dmQiv_stoc->dsDocStoc;
    // Hands the module this form, a getter for the kind chosen in the combo, and a callback that
    // shows or hides the supplier-total group and ButtonDifTrMarfa.
    dmQiv_stoc->setBrowser({this,
                            [this] {
                                // With no item chosen the index is -1, and the getter yields an
                                // empty string instead of the combo's text.
                                return ComboBoxTipDoc->currentIndex() >= 0 ? ComboBoxTipDoc->currentText() : QString();
                            },
                            [this](bool facturaFurnizor, bool difTransfer) {
                                GroupBoxFacturaFurnizor->setVisible(facturaFurnizor);
                                ButtonDifTrMarfa->setVisible(difTransfer);
                            }});
    // The report list follows the current document: its tip_doc parameter comes from the
    // document's tip_doc.
    dsRaportTipizate->setMaster(docs, {QStringLiteral("tip_doc")}, {QStringLiteral("tip_doc")});
    BindNavigator1->setDataset(docs);
    BindNavigator2->setDataset(dmQiv_stoc->dsDocPozStoc);
    LinkGridToDataSourcedsDocStoc->setDataset(docs);
    LinkGridToDataSourcedsDocPozStoc->setDataset(dmQiv_stoc->dsDocPozStoc);
    LinkGridToDataSourcedsDocCreareSurse->setDataset(dmQiv_stoc->dsDocCreareSurse);
    LinkGridToDataSourcedsDocCreareDest->setDataset(dmQiv_stoc->dsDocCreareDest);
    // LabelTipDoc shows tip_doc of the current document.
    data::link(LabelTipDoc, docs, QStringLiteral("tip_doc"));
    data::Dataset *sums = dmQiv_stoc->dsDocPozStocSum;
    const QString amount = QStringLiteral("0.00");
    // In each supplier row the typed box is linked to the document's own field, and the computed
    // and difference boxes to dsDocPozStocSum. All three use the 0.00 format, so 1234.5 shows as
    // 1234.50.
    for (const SupplierRow &row : m_supplierRows) {
        data::link(row.typed, docs, row.typedField, false)->setFormat(amount);
        data::link(row.computed, sums, row.computedField, true)->setFormat(amount);
        data::link(row.difference, sums, row.differenceField, true)->setFormat(amount);
    }
}


void TwDocsStoc::build()
{
    QWidget *t = this;
    data::Query *docs = nullptr; // bound with the data module

    // ---- title and status
    LabelTitlu = titleLabel(t, "LabelTitlu", title);
    LabelTitlu->setWordWrap(true);
    LabelStatus = label(t, "LabelStatus", QString());
    LabelStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The status can be selected with the mouse, so a warehouse reply can be copied out.
    LabelStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelStatus->setStyleSheet(QStringLiteral("color: #1a4d8f; font-weight: bold"));
    // a status can quote the warehouse's reply at any length: it takes the room there is (the
    // window stays within the screen), and the whole shows as its tooltip
    LabelStatus->setSizePolicy(QSizePolicy::Ignored, LabelStatus->sizePolicy().verticalPolicy());

    // ---- search row and actions
    DateEditCautaDocs = new ui::DateEdit(t);
    DateEditCautaDocs->setObjectName(QStringLiteral("DateEditCautaDocs"));
    ButtonCauta = button(t, "ButtonCauta", QStringLiteral("Cauta"));
    ButtonFilter = button(t, "ButtonFilter", QStringLiteral("Filter"));
    LabelFilterF = filterLabel(t, "LabelFilterF");
    ButtonStocCmdWmsR = iconButton(t, "ButtonStocCmdWmsR", QStringLiteral("Editeaza documentul"));
    ComboBoxTipDoc = new QComboBox(t);
    ComboBoxTipDoc->setObjectName(QStringLiteral("ComboBoxTipDoc"));
    ComboBoxTipDoc->addItems({QStringLiteral("CmdWmsR"), QStringLiteral("NIR"), QStringLiteral("NP"),
                              QStringLiteral("BC"), QStringLiteral("BT"), QStringLiteral("PVC+/-"),
                              QStringLiteral("PVSUZ"), QStringLiteral("ScadINV"), QStringLiteral("NecCom"),
                              QStringLiteral("BTF"), QStringLiteral("BCsg"), QStringLiteral("FactFI"),
                              QStringLiteral("FactFE")});
    // Index 0, CmdWmsR, is the kind a new document gets until another is chosen.
    ComboBoxTipDoc->setCurrentIndex(0);
    // docs is still null here, so this navigator, like the grids below, gets its dataset only in
    // bindDataModule.
    BindNavigator1 = navigator(t, "BindNavigator1", docs);
    // The report grid is given dsRaportTipizate directly, because that query already exists when
    // build runs.
    GridRaport = grid(t, "GridRaport", LinkGridToDataSourcedsRaportTipizate, "LinkGridToDataSourcedsRaportTipizate",
                      dsRaportTipizate, {sized(ro("den_raport", "Raport"), 170)}, true);
    // The fixed size of 200 by 66 keeps the report list next to the print buttons without pushing
    // the action rows aside.
    GridRaport->setFixedSize(200, 66);
    ButtonPrint = button(t, "ButtonPrint", QStringLiteral("Print"));
    ButtonAnuleazaPrint = button(t, "ButtonAnuleazaPrint", QStringLiteral("Anuleaza Print"));
    Button1 = button(t, "Button1", QStringLiteral("Scade Stoc"));
    Button2 = button(t, "Button2", QStringLiteral("Anuleaza Stoc"));
    ButtonBtVeziScaderea = button(t, "ButtonBtVeziScaderea", QStringLiteral("Vezi Scaderea"));
    ButtonVeziScanari = button(t, "ButtonVeziScanari", QStringLiteral("Vezi Scanari"));
    ButtonGenDoc = button(t, "ButtonGenDoc", QStringLiteral("Genereaza Doc"));
    ButtonBtScadeStocOf = button(t, "ButtonBtScadeStocOf", QStringLiteral("Scade Stoc Of"));
    Button5 = button(t, "Button5", QStringLiteral("Genereaza CmdWmsR din Cmd_F"));

    // In the side menu, AWB trimitere has FAN and NEMO under it, and the other three entries are
    // top level.
    ExpanderMenuStoc = menuExpander(t, "ExpanderMenuStoc", TreeViewMenuStoc, "TreeViewMenuStoc");
    TreeViewItemAwbTrimitere =
        menuItem(TreeViewMenuStoc, nullptr, "TreeViewItemAwbTrimitere", QStringLiteral("AWB trimitere"));
    TreeViewItemAwbFan = menuItem(TreeViewMenuStoc, TreeViewItemAwbTrimitere, "TreeViewItemAwbFan",
                                  QStringLiteral("FAN"));
    TreeViewItemAwbNemo = menuItem(TreeViewMenuStoc, TreeViewItemAwbTrimitere, "TreeViewItemAwbNemo",
                                   QStringLiteral("NEMO"));
    TreeViewItemIncepeScanare =
        menuItem(TreeViewMenuStoc, nullptr, "TreeViewItemIncepeScanare", QStringLiteral("Incepe Scanare"));
    TreeViewItemWmsTransmite =
        menuItem(TreeViewMenuStoc, nullptr, "TreeViewItemWmsTransmite", QStringLiteral("WMS - transmite"));
    TreeViewItemWmsAnuleaza =
        menuItem(TreeViewMenuStoc, nullptr, "TreeViewItemWmsAnuleaza", QStringLiteral("WMS - anuleaza"));
    // Expanded fully so the FAN and NEMO entries are visible without a click.
    TreeViewMenuStoc->expandAll();
    TreeViewMenuStoc->setMinimumWidth(160);
    TreeViewMenuStoc->setMaximumWidth(180);

    // ---- documents
    GridDocStoc = grid(t, "GridDocStoc", LinkGridToDataSourcedsDocStoc, "LinkGridToDataSourcedsDocStoc", docs,
                       documentColumns(), false);

    // ---- links between documents
    GridDocSurse = grid(t, "GridDocSurse", LinkGridToDataSourcedsDocCreareSurse, "LinkGridToDataSourcedsDocCreareSurse",
                        nullptr,
                        {sized(ro("data_doc_sursa", "dataDoc"), 82), sized(ro("tip_doc_sursa", "tipDoc"), 72),
                         sized(ro("nr_doc_sursa", "nrDoc"), 66)},
                        true);
    // The source grid shows the *_sursa fields, and this button passes those same names to
    // syncDoc.
    ButtonSyncSurse = button(t, "ButtonSyncSurse", QStringLiteral("Sync Doc"));
    // The destination grid uses the plain data_doc, tip_doc and nr_doc names, which
    // ButtonSyncDestClick passes to syncDoc.
    GridDocDest = grid(t, "GridDocDest", LinkGridToDataSourcedsDocCreareDest, "LinkGridToDataSourcedsDocCreareDest",
                       nullptr,
                       {sized(ro("data_doc", "dataDoc"), 82), sized(ro("tip_doc", "tipDoc"), 72),
                        sized(ro("nr_doc", "nrDoc"), 66)},
                       true);
    ButtonSyncDest = button(t, "ButtonSyncDest", QStringLiteral("Sync Doc"));
    for (ui::Grid *g : {GridDocSurse, GridDocDest})
        g->setMinimumHeight(70);
    LabelTipDoc = label(t, "LabelTipDoc", QString());
    {
        // The label's font is copied, made bold and set back, so only the weight changes.
        QFont f = LabelTipDoc->font();
        f.setBold(true);
        LabelTipDoc->setFont(f);
    }
    ButtonDifTrMarfa = button(t, "ButtonDifTrMarfa", QStringLiteral("DifTransMarfa"));

    // The group starts hidden in FormCreate, and the data module's callback shows it.
    GroupBoxFacturaFurnizor = new QGroupBox(QStringLiteral("Valoare DocumentFurnizor/Calculata/Diferente"), t);
    GroupBoxFacturaFurnizor->setObjectName(QStringLiteral("GroupBoxFacturaFurnizor"));
    {
        auto *g = new QGridLayout(GroupBoxFacturaFurnizor);
        g->setContentsMargins(4, 4, 4, 4);
        g->setVerticalSpacing(2);
        // One entry per row: the caption, the document's typed field, the summed field and the
        // difference field. For example, Total pairs val_mon with doc_sum and dif_doc_sum.
        const struct
        {
            const char *caption, *typed, *computed, *difference;
        } rows[] = {{"Total", "val_mon", "doc_sum", "dif_doc_sum"},
                    {"Baza", "val_mon_marfa", "marfa_sum", "dif_marfa_sum"},
                    {"TVA", "val_mon_tva", "tva_sum", "dif_tva_sum"}};
        int r = 0;
        for (const auto &row : rows) {
            g->addWidget(new QLabel(QString::fromLatin1(row.caption), GroupBoxFacturaFurnizor), r, 0);
            // The edits are kept with their field names so bindDataModule can link them later.
            // Only the typed box is editable.
            SupplierRow sr{amountEdit(GroupBoxFacturaFurnizor, row.typed, false), QString::fromLatin1(row.typed),
                           amountEdit(GroupBoxFacturaFurnizor, row.computed, true), QString::fromLatin1(row.computed),
                           amountEdit(GroupBoxFacturaFurnizor, row.difference, true),
                           QString::fromLatin1(row.difference)};
            // Column 0 holds the caption, then the typed, computed and difference boxes in columns
            // 1 to 3 of row r.
            g->addWidget(sr.typed, r, 1);
            g->addWidget(sr.computed, r, 2);
            g->addWidget(sr.difference, r, 3);
            // Pushed in table order, Total, Baza, TVA, which is the order bindDataModule links
            // them.
            m_supplierRows.push_back(sr);
            ++r;
        }
    }

    // ---- lines
    data::Query *lines = nullptr; // bound with the data module
    // Like docs, lines is null at build time, so the navigator is bound to dsDocPozStoc later.
    BindNavigator2 = navigator(t, "BindNavigator2", lines);
    ButtonFilterPoz = button(t, "ButtonFilterPoz", QStringLiteral("Filter"));
    LabelFilterFPoz = filterLabel(t, "LabelFilterFPoz");
    Button3 = iconButton(t, "Button3", QStringLiteral("Editeaza pozitia"));
    Button4 = button(t, "Button4", QStringLiteral("Adauga articole"));
    ButtonVerificaPreturi = button(t, "ButtonVerificaPreturi", QStringLiteral("Verifica preturi"));
    ButtonExport = button(t, "ButtonExport", QStringLiteral("Export"));
    GridDocPozStoc = grid(t, "GridDocPozStoc", LinkGridToDataSourcedsDocPozStoc, "LinkGridToDataSourcedsDocPozStoc",
                          lines, lineColumns(), false);

    // ---- layout: title and status; two action rows; the menu beside the documents; below
    // them the lines beside the links between documents
    auto *top = new QHBoxLayout;
    top->addWidget(LabelTitlu, 3);
    top->addWidget(LabelStatus, 2);
    // The first action row holds the search controls, the header-editor button, the kind combo and
    // the document navigator. The second row holds the stock and generation buttons.
    QWidget *row1 = hbox(t, {new QLabel(QStringLiteral("De la data"), t), DateEditCautaDocs, ButtonCauta,
                             filterBox(t, ButtonFilter, LabelFilterF), ButtonStocCmdWmsR,
                             new QLabel(QStringLiteral("TipDoc"), t), ComboBoxTipDoc, BindNavigator1});
    QWidget *row2 = hbox(t, {Button1, Button2, ButtonBtVeziScaderea, ButtonVeziScanari, ButtonBtScadeStocOf,
                             ButtonGenDoc, Button5});
    auto *rows = new QVBoxLayout;
    rows->setSpacing(2);
    rows->addWidget(row1);
    rows->addWidget(row2);
    auto *actions = new QHBoxLayout;
    // The two action rows take the spare width, and the report grid and the print buttons sit at
    // the right.
    actions->addLayout(rows, 1);
    actions->addWidget(GridRaport);
    auto *printButtons = new QVBoxLayout;
    printButtons->setSpacing(2);
    printButtons->addWidget(ButtonPrint);
    printButtons->addWidget(ButtonAnuleazaPrint);
    actions->addLayout(printButtons);

    auto *docArea = new QWidget(t);
    auto *dl = new QHBoxLayout(docArea);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(ExpanderMenuStoc, 0, Qt::AlignTop);
    dl->addWidget(GridDocStoc, 1);

    QWidget *linesPanel = panel(t, QStringLiteral("Pozitii"),
                                hbox(t, {BindNavigator2, filterBox(t, ButtonFilterPoz, LabelFilterFPoz), Button3,
                                         Button4, ButtonVerificaPreturi, ButtonExport}),
                                GridDocPozStoc);
    QWidget *surse = panel(t, QStringLiteral("DocSurse"), hbox(t, {ButtonSyncSurse}), GridDocSurse);
    QWidget *dest = panel(t, QStringLiteral("DocDestinatii"), hbox(t, {ButtonSyncDest}), GridDocDest);
    auto *linkArea = new QWidget(t);
    auto *la = new QVBoxLayout(linkArea);
    la->setContentsMargins(0, 0, 0, 0);
    la->setSpacing(2);
    auto *linkGrids = new QHBoxLayout;
    linkGrids->addWidget(surse);
    linkGrids->addWidget(dest);
    la->addLayout(linkGrids, 1);
    la->addWidget(hbox(t, {LabelTipDoc, ButtonDifTrMarfa}));
    la->addWidget(GroupBoxFacturaFurnizor);

    // The lines and the link area share the lower part in proportions 4 to 3, and the documents
    // and that lower part share the height evenly.
    QSplitter *bottom = splitter(Qt::Horizontal, t, {linesPanel, linkArea}, {4, 3});
    QSplitter *main = splitter(Qt::Vertical, t, {docArea, bottom}, {1, 1});

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(3);
    lay->addLayout(top);
    lay->addLayout(actions);
    lay->addWidget(main, 1);

    setMinimumSize(1000, 560);
    // within the screen's free area, with room for the window frame
    QSize size(1340, 720);
    if (QScreen *s = QGuiApplication::primaryScreen())
        size = size.boundedTo(s->availableGeometry().size() - QSize(16, 40));
    // With a free area of 900 by 600, the bound is 884 by 560, and expandedTo lifts it to the 1000
    // by 560 minimum, so the minimum wins over the screen.
    resize(size.expandedTo(minimumSize()));
}

void TwDocsStoc::connectHandlers()
{
    // Each button's click runs its handler as a member-function pointer wrapped in ui::guarded,
    // the same wrapper the menu entries reach through ui::runGuarded.
    auto on = [this](QAbstractButton *b, void (TwDocsStoc::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, ui::guarded([this, handler] { (this->*handler)(); }));
    };
    on(ButtonCauta, &TwDocsStoc::ButtonCautaClick);
    forms::enterClicks(DateEditCautaDocs, ButtonCauta); // Enter in the date box searches with it
    on(ButtonFilter, &TwDocsStoc::ButtonFilterClick);
    on(ButtonStocCmdWmsR, &TwDocsStoc::ButtonStocCmdWmsRClick);
    on(ButtonPrint, &TwDocsStoc::ButtonPrintClick);
    on(ButtonAnuleazaPrint, &TwDocsStoc::ButtonAnuleazaPrintClick);
    on(Button1, &TwDocsStoc::Button1Click);
    on(Button2, &TwDocsStoc::Button2Click);
    on(ButtonBtVeziScaderea, &TwDocsStoc::ButtonBtVeziScadereaClick);
    on(ButtonVeziScanari, &TwDocsStoc::ButtonVeziScanariClick);
    on(ButtonGenDoc, &TwDocsStoc::ButtonGenDocClick);
    on(ButtonBtScadeStocOf, &TwDocsStoc::ButtonBtScadeStocOfClick);
    on(Button5, &TwDocsStoc::Button5Click);
    on(ButtonSyncSurse, &TwDocsStoc::ButtonSyncSurseClick);
    on(ButtonSyncDest, &TwDocsStoc::ButtonSyncDestClick);
    on(ButtonDifTrMarfa, &TwDocsStoc::ButtonDifTrMarfaClick);
    on(ButtonFilterPoz, &TwDocsStoc::ButtonFilterPozClick);
    on(Button3, &TwDocsStoc::Button3Click);
    on(Button4, &TwDocsStoc::Button4Click);
    on(ButtonVerificaPreturi, &TwDocsStoc::ButtonVerificaPreturiClick);
    on(ButtonExport, &TwDocsStoc::ButtonExportClick);
    // ComboBoxTipDocChange has an empty body, so a change of kind only alters what the kind getter
    // passed to the data module returns.
    connect(ComboBoxTipDoc, &QComboBox::currentIndexChanged, this, [this] { ComboBoxTipDocChange(); });

    // the expander's header runs the form's handler instead of toggling by itself
    QObject::disconnect(ExpanderMenuStoc->headerButton(), nullptr, ExpanderMenuStoc, nullptr);
    connect(ExpanderMenuStoc->headerButton(), &QToolButton::clicked, this, [this] {
        // Puts the header button's check state back to the expander's current state before the
        // handler runs, since the click may already have flipped it; ExpanderMenuStocClick then
        // does the toggle.
        ExpanderMenuStoc->headerButton()->setChecked(ExpanderMenuStoc->isExpanded());
        ui::runGuarded([this] { ExpanderMenuStocClick(); });
    });
    // A click on any item goes to MenuItemClick, which sorts out the entry.
    connect(TreeViewMenuStoc, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { MenuItemClick(item); });
}

void TwDocsStoc::MenuItemClick(QTreeWidgetItem *item)
{
    // The AWB parent and both its children run the same handler; an item that matches no branch,
    // such as none here, does nothing.
    if (item == TreeViewItemAwbTrimitere || item == TreeViewItemAwbFan || item == TreeViewItemAwbNemo)
        ui::runGuarded([this] { TreeViewItemAwbTrimitereClick(); });
    else if (item == TreeViewItemIncepeScanare)
        ui::runGuarded([this] { TreeViewItemIncepeScanareClick(); });
    else if (item == TreeViewItemWmsTransmite)
        ui::runGuarded([this] { TreeViewItemWmsTransmiteClick(); });
    else if (item == TreeViewItemWmsAnuleaza)
        ui::runGuarded([this] { TreeViewItemWmsAnuleazaClick(); });
}

// ==================================================================== conventions

void TwDocsStoc::setStatus(const QString &text)
{
    // The tooltip gets the same text, so a status cut off by the label's ignored width can still
    // be read in full.
    LabelStatus->setText(text);
    LabelStatus->setToolTip(text);
}

QString TwDocsStoc::status() const
{
    return LabelStatus->text();
}

void TwDocsStoc::refreshList()
{
    // dsDocStoc is re-read and the document grid's model reloaded with it.
    refreshAndReload(dmQiv_stoc->dsDocStoc, LinkGridToDataSourcedsDocStoc);
}

void TwDocsStoc::refreshChosenDocument()
{
    // Same as refreshList but kept on the chosen document, and clearStatus is handed to
    // refreshChosen as its callback.
    refreshChosen(dmQiv_stoc->dsDocStoc, LinkGridToDataSourcedsDocStoc, [this] { clearStatus(); });
}

void TwDocsStoc::requireStockDocument(Posted rule) const
{
    data::Query *docs = dmQiv_stoc->dsDocStoc;
    // The checks run in this order, so an empty list or an open edit is reported before the flags
    // are read.
    requireRows(docs);
    requireNotEditing(docs);
    // A document with neither stoc_intrare nor stoc_iesire set is refused whatever the rule.
    if (!docs->fieldByName(QStringLiteral("stoc_intrare")).asBoolean() &&
        !docs->fieldByName(QStringLiteral("stoc_iesire")).asBoolean())
        throw ui::UserError(QStringLiteral("Nu este un document de stoc."));
    // A document counts as posted when data_stoc has a value. With data_stoc set and rule Refused,
    // the call throws "Documentul este scazut din stoc."
    const bool posted = !docs->fieldByName(QStringLiteral("data_stoc")).isNull();
    if (rule == Posted::Refused && posted)
        throw ui::UserError(QStringLiteral("Documentul este scazut din stoc."));
    if (rule == Posted::Required && !posted)
        throw ui::UserError(QStringLiteral("Documentul nu este scazut din stoc."));
}

void TwDocsStoc::updateLinkArea()
{
    // Calls the module's after-scroll handler with dsDocStoc, as if the list had just scrolled to
    // the current row.
    dmQiv_stoc->dsDocStocAfterScroll(*dmQiv_stoc->dsDocStoc);
}

// ==================================================================== handlers

void TwDocsStoc::FormCreate()
{
    // The search starts thirty days back from today.
    DateEditCautaDocs->setDate(QDate::currentDate().addDays(-30));
    ExpanderMenuStoc->setExpanded(false);
    clearStatus();
    LabelTipDoc->clear();
    GroupBoxFacturaFurnizor->hide();
    ButtonDifTrMarfa->hide();
}

void TwDocsStoc::ButtonCautaClick()
{
    // The date box's value becomes the pDataDoc parameter before the list is opened or refreshed.
    dmQiv_stoc->dsDocStoc->setParam(QStringLiteral("pDataDoc"), DateEditCautaDocs->readDate());
    // Processed in this order, with the document list first, then its lines, links, reports and
    // line sums.
    for (data::Dataset *ds : std::initializer_list<data::Dataset *>{
             dmQiv_stoc->dsDocStoc, dmQiv_stoc->dsDocPozStoc, dmQiv_stoc->dsDocCreareSurse,
             dmQiv_stoc->dsDocCreareDest, dsRaportTipizate, dmQiv_stoc->dsDocPozStocSum})
        openOrRefresh(ds);
    updateLinkArea();
}

void TwDocsStoc::ExpanderMenuStocClick()
{
    ExpanderMenuStoc->toggle();
}

void TwDocsStoc::ButtonFilterClick()
{
    // Refuses before the dialog opens when the document list is not open.
    requireOpen(dmQiv_stoc->dsDocStoc);
    showFilterDialog(QStringLiteral("Filtru - Doc Stoc"), ButtonFilter, LinkGridToDataSourcedsDocStoc, LabelFilterF);
}

void TwDocsStoc::ButtonFilterPozClick()
{
    requireOpen(dmQiv_stoc->dsDocPozStoc);
    showFilterDialog(QStringLiteral("Filtru - DocPoz Stoc"), ButtonFilterPoz, LinkGridToDataSourcedsDocPozStoc,
                     LabelFilterFPoz);
}

void TwDocsStoc::ButtonExportClick()
{
    data::Query *lines = dmQiv_stoc->dsDocPozStoc;
    data::Query *docs = dmQiv_stoc->dsDocStoc;
    // An empty string is used when the list is closed or empty, so the export is then named just
    // ExportPozitii_.
    const QString nr = docs->active() && !docs->isEmpty() ? docs->fieldByName(QStringLiteral("nr_doc")).asString()
                                                          : QString();
    // The export dialog is created on the first export and reused after that.
    if (!wExportDataSet)
        wExportDataSet = new TwExportDataSet;
    // The lines of the current document are exported; with nr_doc 123 the name is
    // ExportPozitii_123.
    showExportDialog(lines, QStringLiteral("ExportPozitii_") + nr);
}

// Locates in the list the document a link row names; a document outside the searched period
// (or no row to follow) is not found.
void TwDocsStoc::syncDoc(data::Dataset *links, const QString &dateField, const QString &kindField,
                         const QString &numberField)
{
    data::Query *docs = dmQiv_stoc->dsDocStoc;
    bool found = false;
    // Only tried when both datasets are open and the link list has a row.
    if (docs->active() && links->active() && !links->isEmpty()) {
        // The date is passed as its raw value, and the kind and number as strings, matching kKey's
        // order.
        const QVariantList key{links->fieldByName(dateField).value(), links->fieldByName(kindField).asString(),
                               links->fieldByName(numberField).asString()};
        found = docs->locate(kKey, key);
    }
    if (!found)
        ui::showMessage(msgDocNegasit);
}

void TwDocsStoc::ButtonSyncSurseClick()
{
    // The source link rows carry their own *_sursa field names.
    syncDoc(dmQiv_stoc->dsDocCreareSurse, QStringLiteral("data_doc_sursa"), QStringLiteral("tip_doc_sursa"),
            QStringLiteral("nr_doc_sursa"));
}

void TwDocsStoc::ButtonSyncDestClick()
{
    syncDoc(dmQiv_stoc->dsDocCreareDest, QStringLiteral("data_doc"), QStringLiteral("tip_doc"),
            QStringLiteral("nr_doc"));
}

void TwDocsStoc::TreeViewItemAwbTrimitereClick()
{
    ui::showMessage(msgInCursDeImplementare);
}
