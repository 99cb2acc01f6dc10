/*
 * Builds and runs the client-documents browser: tabs for orders, delivery notes and invoices, plus
 * an external-invoices tab, a WMS documents list and an invoice e-mail list. Each of the three
 * document tabs is described as a DocTab value and laid out by buildDocTab, which creates each
 * widget and stores it in the form member named through NAMED. The constructor builds every tab.
 * connectHandlers then wires this form's own handlers and disables every action handled elsewhere
 * until setAction or setMenuAction gives it one, and FormCreate sets the defaults. Searches read
 * their date from DateEditCautaDocs, and syncDoc moves from a linked row to its document on
 * another tab.
 */
#include "screens/documents/u_wDocsClienti.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "forms/BrowserKit.h"
#include "forms/FilterButton.h"
#include "forms/Keyboard.h"
#include "forms/u_mFilterDs.h"
#include "forms/u_wExportDataSet.h"

#include "platform/data/DisplayFormat.h"
#include "platform/data/FieldLink.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Expander.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

TwDocsClienti *wDocsClienti = nullptr;

// The form's message texts are taken from the browser namespace rather than written here.
const QString TwDocsClienti::msgApasatiCauta = browser::msgApasatiCauta;
const QString TwDocsClienti::msgApasatiCautaFilter = browser::msgApasatiCautaFilter;
const QString TwDocsClienti::msgComitSauCancel = browser::msgComitSauCancel;
const QString TwDocsClienti::msgDocNegasit = browser::msgDocNegasit;
const QString TwDocsClienti::msgInCursDeImplementare = browser::msgInCursDeImplementare;

namespace {

using namespace browser;

// Name of the date parameter that search and syncDoc set on every master query.
const QString kDataDoc = QStringLiteral("pDataDoc");
// Display formats handed to column definitions: four decimals for the exchange rate, and none for
// the VAT percentage and the remaining quantity.
const QString kCurs = QStringLiteral("0.0000");
const QString kNoDecimals = QStringLiteral("0");

// The ten delivery-address columns, the same on the three masters but for the address header.
QList<Col> addressColumns(const char *addressHeader)
{
    // Only the adr_livrare_adresa header varies: orders and invoices pass "adresaLivrare",
    // delivery notes pass "adresa". These ten columns keep this order in every master grid.
    return {c("adr_livrare_cod_iso_tara", "codIsoTara"),
            c("adr_livrare_cod_iso_judet", "codIsoJudet"),
            c("adr_livrare_judet", "judet"),
            c("adr_livrare_localitate", "localitate"),
            c("adr_livrare_strada", "strada"),
            c("adr_livrare_nr_strada", "nrStrada"),
            c("adr_livrare_adresa", addressHeader),
            c("adr_livrare_cod_postal", "codPostal"),
            c("adr_livrare_persoana_contact", "persoanaContact"),
            c("adr_livrare_persoana_contact_telefon", "telefonPersoanaContact")};
}

QComboBox *reportCombo(QWidget *parent, const char *name)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(QString::fromLatin1(name));
    // The combo keeps a width of fourteen characters whatever its items, so a long report name
    // does not widen the header bar it sits in.
    cb->setMinimumContentsLength(14);
    cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return cb;
}

QLineEdit *readOnlyEdit(QWidget *parent, const char *name, const QString &prompt)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // With no label beside it, the prompt shows both as placeholder and as tooltip.
    e->setPlaceholderText(prompt);
    e->setToolTip(prompt);
    // The edit only displays; its value comes from the data link set in connectHandlers.
    e->setReadOnly(true);
    e->setMaximumWidth(120);
    return e;
}

// ---- the columns of the document tabs' grids

QList<Col> ordersColumns()
{
    // The orders' master columns; the address block sits between the stock date and the transport
    // columns.
    return QList<Col>{c("data_doc", "dataDoc"), c("nr_doc", "nrDoc"), c("stare"),
                      c("nr_zile_scadenta", "zileScadenta"), c("data_livrare", "dtLivrare"),
                      ro("data_inchidere", "dtInchidere"), ro("partener"),
                      ro("partener_punct_lucru", "partenerPunctLucru"), ro("data_anulare", "dtAnulare"),
                      c("data_edi", "dtEDI"), c("comisionar"), c("emitent"), c("operator"), c("val_mon", "valMon"),
                      c("val_mon_tva", "valMonTva"), c("val_mon_marfa", "valMonMarfa"), ro("moneda"),
                      ro("curs", nullptr, kCurs), c("obs_txt", "obsTxt"), ro("tip_doc_fel", "tipDocFel"),
                      c("magazie_sursa", "magazie"), c("magazie_dest", "magazieDest"), c("data_stoc", "dtStoc")} +
           addressColumns("adresaLivrare") +
           QList<Col>{c("transport"), c("mod_livrare_marfa"), ro("com_int", "comInt"),
                      c("termeni_livrare", "termeniLivrare"), c("conditii_plata", "conditiiPlata"),
                      c("loc_incarcare", "locIncarcare"), c("loc_destinatie", "locDestinatie"),
                      ro("da_nu_dropshipping_cl", "daNuDropshippingCl"), ro("clientul_emite_awb", "clientulEmiteAwb"),
                      ro("url_awb_cl", "urlAwbCl"), ro("url_avzc_cl", "urlAvzcCl"), ro("url_factc_cl", "urlFactcCl"),
                      c("wms_serviciu", "wmsServiciu")};
}

QList<Col> deliveryNotesColumns()
{
    // Delivery-note masters add the invoiced flag, the WMS state and the printing date that orders
    // lack, and their address block uses the header "adresa".
    return QList<Col>{c("data_doc", "dataDoc"), c("nr_doc", "nrDoc"), c("este_facturat", "facturat"),
                      c("magazie_sursa", "magazie"), c("data_stoc", "dtStoc"), c("data_edi", "dtEDI"),
                      c("wms_data_comanda_livrare", "dtWmsTrimitere"), c("stare_cmd_wms", "stareCmdWms"),
                      c("dt_stare_cmd_wms", "dtStareCmdWms"), c("data_listare", "dtListare"),
                      c("data_anulare", "dtAnulare"), c("partener"), c("partener_punct_lucru", "partenerPunctLucru"),
                      c("eu_punct_lucru", "euPunctLucru"), c("comisionar"), c("emitent"), c("operator"),
                      c("val_mon", "valMon"), c("val_mon_tva", "valMonTva"), c("val_mon_marfa", "valMonMarfa"),
                      ro("moneda"), ro("curs", nullptr, kCurs), c("obs_txt", "obsTxt"), ro("tip_doc_fel"),
                      c("magazie_dest", "magazieDest"), c("da_nu_scazut_total_stoc", "daNuScazutTotalStoc")} +
           addressColumns("adresa") +
           QList<Col>{c("mod_livrare_marfa", "modLivrareMarfa"), c("transport"), c("gr_doc", "grDoc"),
                      ro("com_int", "comInt"), c("termeni_livrare", "termeniLivrare"),
                      c("conditii_plata", "conditiiPlata"), c("loc_incarcare", "locIncarcare"),
                      c("loc_destinatie", "locDestinatie"), c("wms_serviciu", "wmsServiciu"),
                      c("firma_externalizare_stoc", "firmaExternalizareStoc"), c("da_nu_jurnal_tva", "daNuJurnalTva")};
}

QList<Col> invoicesColumns()
{
    // Invoices carry data_scadenta where orders carry nr_zile_scadenta, and they end with
    // da_nu_emis_calculator.
    return QList<Col>{c("data_doc", "dataDoc"), c("nr_doc", "nrDoc"), c("magazie_sursa", "magazie"),
                      c("data_stoc", "dtStoc"), c("data_edi", "dtEDI"), c("wms_data_comanda_livrare", "dtWmsTrimitere"),
                      c("stare_cmd_wms", "stareCmdWms"), c("dt_stare_cmd_wms", "dtStareCmdWms"),
                      c("data_listare", "dtListare"), c("data_anulare", "dtAnulare"), c("partener"),
                      c("partener_punct_lucru", "partenerPunctLucru"), c("data_scadenta", "dtScadenta"),
                      c("eu_punct_lucru", "euPunctLucru"), c("comisionar"), c("emitent"), c("operator"),
                      c("val_mon", "valMon"), c("val_mon_tva", "valMonTva"), c("val_mon_marfa", "valMonMarfa"),
                      ro("moneda"), ro("curs", nullptr, kCurs), c("obs_txt", "obsTxt"), ro("tip_doc_fel", "tipDocFel"),
                      c("da_nu_scazut_total_stoc", "daNuScazutTotalStoc")} +
           addressColumns("adresaLivrare") +
           QList<Col>{c("transport"), c("mod_livrare_marfa", "modLivrareMarfa"), ro("com_int", "comInt"),
                      c("termeni_livrare", "termeniLivrare"), c("conditii_plata", "conditiiPlata"),
                      c("da_nu_jurnal_tva", "daNuJurnalTva"), c("loc_incarcare", "locIncarcare"),
                      c("loc_destinatie", "locDestinatie"), c("wms_serviciu", "wmsServiciu"),
                      c("firma_externalizare_stoc", "firmaExternalizareStoc"),
                      c("da_nu_emis_calculator", "daNuEmisCalculator")};
}

QList<Col> orderLinesColumns()
{
    // Order lines show the price with thousands separators and five decimals, so 1234.5 shows as
    // 1,234.50000; the remaining quantity shows without decimals.
    return {c("scv"), ro("articol"), c("cant"), c("cant_rest_de_livrat", "restDeLivrat", false, kNoDecimals),
            c("pret", nullptr, false, QStringLiteral("#,##0.00000")), ro("um"),
            c("proc_tva", "procTva", false, kNoDecimals), c("cod_art", "codArt"), c("da_nu_urm_lot", "daNuUrmLot"),
            ro("nr_um_ambalare", "nrUmAmbalare"), c("proc_discont_emitent", "procDiscontEmitent"),
            ro("com_int", "comInt"), c("locatie_livrare", "locatieLivrare"), c("detaliu_text", "detaliuText")};
}

QList<Col> deliveryNoteLinesColumns()
{
    return {c("scv"), ro("articol"), c("cant"), c("pret", nullptr, false, QStringLiteral("#,##0.00000")), ro("um"),
            c("proc_tva", "procTva", false, kNoDecimals), c("detaliu_articol", "detaliuArticol"),
            c("cod_art", "codArt"), c("da_nu_urm_lot", "daNuUrmLot"), ro("nr_um_ambalare", "nrUmAmbalare"),
            c("com_int", "comInt"), ro("awb"), c("firma_curier", "firmaCurier"),
            c("gr_chelt_ven_postc", "grCheltVenPostc"), c("nr_obiect", "nrObiect"),
            c("tip_tratare_tva", "tipTratareTva"), c("proc_discont_emitent", "procDiscountEmitent"),
            c("detaliu_text", "detaliuText")};
}

QList<Col> invoiceLinesColumns()
{
    // Invoice lines format the price as "0.00000", without the thousands separator the other two
    // line grids use, and add da_nu_avans at the end.
    return {c("scv"), c("articol"), c("cant"), c("pret", nullptr, false, QStringLiteral("0.00000")), c("um"),
            c("proc_tva", "procTva", false, kNoDecimals), c("detaliu_articol", "detaliuArticol"),
            c("cod_art", "codArt"), c("da_nu_urm_lot", "daNuUrmLot"), ro("nr_um_ambalare", "nrUmAmbalare"),
            ro("com_int", "comInt"), c("awb"), c("firma_curier", "firmaCurier"),
            c("gr_chelt_ven_postc", "grCheltVenPostc"), c("nr_obiect", "nrObiect"),
            c("tip_tratare_tva", "tipTratareTva"), c("proc_discont_emitent", "procDiscontEmitent"),
            c("detaliu_text", "detaliuText"), c("da_nu_avans", "daNuAvans")};
}

// The courier is typed on a delivery note's AWB and only shown on an invoice's.
QList<Col> awbColumns(bool courierReadOnly)
{
    // buildAvize passes false and buildFacturi passes true; every other AWB column goes through
    // ro.
    return {ro("awb"), c("firma_curier", "firmaCurier", courierReadOnly), ro("data_awb", "dtAwb"),
            ro("tip_flux_awb", "tipFluxAwb"), ro("tip_awb", "tipAwb"), ro("loc_emitere_awb", "locEmitereAwb"),
            ro("status"), ro("data_status", "dtStatus")};
}

// The linked documents of a delivery note or an invoice: its key fields are named after the link.
QList<Col> linkedDocColumns(const char *date, const char *kind, const char *number)
{
    // The key names differ by tab: buildAvize passes the *_asoc fields and buildFacturi the
    // *_sursa ones. Button13Click and Button14Click read the same names back in syncDoc.
    return {c(date, "dtDocAsoc"), c(kind, "tipDocAsoc"), c(number, "nrDocAsoc"), c("data_livrare", "dtLivrare")};
}

// ---- the parts every document tab ("Comenzi", "Avize", "Facturi") has

// A member of the form and its object name, which is always the member's own name.
template<typename T>
struct Named
{
    // Points at the form's own pointer member, so a builder can store the widget it creates
    // straight into that field.
    T **member = nullptr;
    const char *name = nullptr;
};
// Stringizes the member, so the object name cannot drift from the field's name.
#define NAMED(member) {&member, #member}

// A grid with its grid link over one list.
struct GridPart
{
    Named<ui::Grid> grid;
    Named<data::DatasetModel> link;
    // ds is the dataset that the grid and its link show; columns holds that grid's definitions.
    data::Dataset *ds = nullptr;
    QList<Col> columns;
};

ui::Grid *makeGrid(QWidget *parent, const GridPart &g, bool readOnly)
{
    // The new grid is stored in the grid member and also returned; the link member and its name
    // are passed to grid() alongside it.
    return *g.grid.member = grid(parent, g.grid.name, *g.link.member, g.link.name, g.ds, g.columns, readOnly);
}

struct CaptionedButton
{
    Named<QPushButton> button;
    QString caption;
};

// The lines panel: "Adauga articole", the line editor, the lines filter and the grid.
struct LinesPart
{
    Named<ui::Navigator> navigator;
    Named<QPushButton> addArticles;
    Named<QToolButton> edit;
    Named<QPushButton> filter;
    Named<QLabel> filterLabel;
    GridPart grid;
};

// What one document tab is made of besides its own header controls, which exist already.
// Delivery notes and invoices also have the AWB and URL panels; orders leave them empty.
struct DocTab
{
    // The tab page that every part of this DocTab is created on and laid out in.
    QWidget *page = nullptr;
    // the header: the tab's own controls in two rows; the filter box and "Export Grid" end the second
    QList<QWidget *> bar1, bar2;
    // The expander placed left of the master grid; the tab's build method has already filled its
    // tree.
    ui::Expander *menu = nullptr;
    Named<QPushButton> filter;
    Named<QLabel> filterLabel;
    Named<QPushButton> exportGrid;
    GridPart master;
    LinesPart lines;
    // AWB panel: the buttons of kAwbButtons, in that order
    QList<Named<QPushButton>> awbButtons{};
    GridPart awb{};
    // linked documents
    QList<CaptionedButton> linkedButtons;
    // Unlike the AWB grid, the linked-documents grid is made on every tab.
    GridPart linked;
    // URL panel: for kind "Avz" the edits EditAvzUrlAwb..., with EditButtonAvzUrlAwb... to open
    // and ClearEditButtonAvzUrlAwb... to clear them, in the order of kUrlRows
    const char *urlKind = nullptr;
    // Each array holds one pointer to a form member per kUrlRows row, and urlPanel fills them in
    // that order.
    std::array<QLineEdit **, 8> urlEdits{};
    std::array<QToolButton **, 8> urlOpen{}, urlClear{};
    // The read-only checkbox placed under the URL rows.
    Named<QCheckBox> clientulEmiteAwb{};
};

// Captions in the order of DocTab::awbButtons; the first three carry a hint naming their courier.
const struct
{
    const char *caption;
    // A null hint leaves the button without a tooltip.
    const char *hint;
} kAwbButtons[] = {{"FAN", "Emite AWB Fan Courier"}, {"DPD", "Emite AWB DPD"}, {"SMD", "Emite AWB Sameday"},
                   {"Print - PDF", nullptr}, {"Print - HTML", nullptr}, {"Get Status", nullptr},
                   {"Delete AWB", nullptr}};

// The name part builds the object names: kind "Avz" with name "Awb" gives EditAvzUrlAwb,
// EditButtonAvzUrlAwb and ClearEditButtonAvzUrlAwb, the members that buildAvize lists first.
const struct
{
    const char *name;
    const char *caption;
} kUrlRows[] = {{"Awb", "Url AWB"},         {"Aviz", "Url Aviz"},       {"Fact", "Url Factura"},
                {"DConf", "Url DConf"},     {"CmdCL", "Url CmdCL"},     {"DispLiv", "Url DispLiv"},
                {"CertECO", "Url CertECO"}, {"CBNotif", "Url CB/Notif"}};

QWidget *urlPanel(QWidget *parent, const DocTab &d)
{
    auto *urls = new QWidget(parent);
    // One grid row per kUrlRows entry, holding the caption, the edit, the open button and the
    // clear button in columns 0 to 3.
    auto *ul = new QGridLayout(urls);
    ul->setContentsMargins(0, 0, 0, 0);
    ul->setVerticalSpacing(1);
    const QString kind = QString::fromLatin1(d.urlKind);
    // The loop runs over kUrlRows while the DocTab arrays hold eight entries, so the two counts
    // must stay equal.
    for (int row = 0; row < int(std::size(kUrlRows)); ++row) {
        const QString url = kind + QLatin1String("Url") + QLatin1String(kUrlRows[row].name);
        // The chained assignment stores the widget in the form member the array points at and
        // keeps it local for the layout.
        auto *edit = *d.urlEdits[row] = new QLineEdit(urls);
        edit->setObjectName(QLatin1String("Edit") + url);
        auto *open = *d.urlOpen[row] = new QToolButton(urls);
        open->setObjectName(QLatin1String("EditButton") + url);
        open->setText(QStringLiteral("\u2197"));
        open->setToolTip(QStringLiteral("Deschide"));
        auto *clear = *d.urlClear[row] = new QToolButton(urls);
        clear->setObjectName(QLatin1String("ClearEditButton") + url);
        clear->setText(QStringLiteral("\u2715"));
        clear->setToolTip(QStringLiteral("Sterge"));
        ul->addWidget(new QLabel(QString::fromLatin1(kUrlRows[row].caption), urls), row, 0);
        ul->addWidget(edit, row, 1);
        ul->addWidget(open, row, 2);
        ul->addWidget(clear, row, 3);
    }
    // The checkbox takes row 8, right after the eight URL rows, and stays disabled because it only
    // shows a field.
    auto *box = *d.clientulEmiteAwb.member = new QCheckBox(QStringLiteral("ClientulEmiteAwb"), urls);
    box->setObjectName(QString::fromLatin1(d.clientulEmiteAwb.name));
    box->setEnabled(false);
    ul->addWidget(box, 8, 1);
    // The empty stretching row 9 keeps the rows packed at the top when the panel is taller than
    // its content.
    ul->setRowStretch(9, 1);
    return urls;
}

// Makes the parts of d in the same order on every tab and lays the tab out: the header rows and
// the master grid above; below them the lines, then the AWBs over the linked documents, then
// the URLs (orders: the lines and the linked documents).
void buildDocTab(const DocTab &d)
{
    QWidget *t = d.page;
    QPushButton *filter = *d.filter.member = button(t, d.filter.name, QStringLiteral("Filter"));
    QLabel *label = *d.filterLabel.member = filterLabel(t, d.filterLabel.name);
    QPushButton *exportGrid = *d.exportGrid.member = button(t, d.exportGrid.name, QStringLiteral("Export Grid"));
    // Every grid here is made with readOnly false; read-only columns come from the column lists
    // instead.
    ui::Grid *masterGrid = makeGrid(t, d.master, false);

    const LinesPart &l = d.lines;
    // The lines navigator moves over the lines dataset, while the header navigator moves over the
    // master.
    QWidget *linesNavigator = *l.navigator.member = navigator(t, l.navigator.name, l.grid.ds);
    QWidget *add = *l.addArticles.member = button(t, l.addArticles.name, QStringLiteral("Adauga articole"));
    QWidget *lineEdit = *l.edit.member = iconButton(t, l.edit.name, QStringLiteral("Editeaza pozitia"));
    QPushButton *linesFilter = *l.filter.member = button(t, l.filter.name, QStringLiteral("Filter"));
    QLabel *linesLabel = *l.filterLabel.member = filterLabel(t, l.filterLabel.name);
    ui::Grid *linesGrid = makeGrid(t, l.grid, false);

    QList<QWidget *> awbBar;
    // A tab has either no AWB buttons or all seven; with a partial list, captions and hints would
    // pair with the wrong members.
    Q_ASSERT(d.awbButtons.isEmpty() || d.awbButtons.size() == qsizetype(std::size(kAwbButtons)));
    for (qsizetype i = 0; i < d.awbButtons.size(); ++i) {
        QPushButton *b = *d.awbButtons[i].member =
            button(t, d.awbButtons[i].name, QString::fromLatin1(kAwbButtons[i].caption));
        if (kAwbButtons[i].hint)
            b->setToolTip(QString::fromLatin1(kAwbButtons[i].hint));
        awbBar << b;
    }
    // With no buttons, no AWB grid is made, as on orders.
    ui::Grid *awbGrid = awbBar.isEmpty() ? nullptr : makeGrid(t, d.awb, false);

    QList<QWidget *> linkedBar;
    for (const CaptionedButton &b : d.linkedButtons)
        linkedBar << (*b.button.member = button(t, b.button.name, b.caption));
    ui::Grid *linkedGrid = makeGrid(t, d.linked, false); // the orders' list marks its columns read-only

    QWidget *urls = d.urlKind ? urlPanel(t, d) : nullptr;

    // layout
    QWidget *bar1 = hbox(t, d.bar1);
    // The filter box and the export button always end the second header row, after the tab's own
    // controls.
    QWidget *bar2 = hbox(t, d.bar2 + QList<QWidget *>{filterBox(t, filter, label), exportGrid});
    auto *masterArea = new QWidget(t);
    auto *ml = new QVBoxLayout(masterArea);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(2);
    ml->addWidget(bar1);
    ml->addWidget(bar2);
    auto *gridRow = new QHBoxLayout;
    // The menu is aligned to the top so it does not stretch to the grid's height, and the grid
    // takes the rest of the row.
    gridRow->addWidget(d.menu, 0, Qt::AlignTop);
    gridRow->addWidget(masterGrid, 1);
    ml->addLayout(gridRow, 1);

    // Each panel gets a caption, a bar and a grid; the URL panel below gets no bar.
    QWidget *lines = panel(t, QStringLiteral("Pozitii"),
                           hbox(t, {linesNavigator, add, lineEdit, filterBox(t, linesFilter, linesLabel)}), linesGrid);
    QWidget *awb = awbGrid ? panel(t, QStringLiteral("AWB"), hbox(t, awbBar), awbGrid) : nullptr;
    QWidget *linked = panel(t, QStringLiteral("Documente asociate"), hbox(t, linkedBar), linkedGrid);
    QSplitter *bottom = nullptr;
    if (awb) { // delivery notes and invoices: their URL panel too
        // An AWB panel implies a URL panel, so a DocTab with awbButtons must also set urlKind.
        Q_ASSERT(urls);
        QWidget *urlBox = panel(t, QStringLiteral("URL"), nullptr, urls);
        auto *right = splitter(Qt::Vertical, t, {awb, linked}, {1, 1});
        // Stretch factors 4, 3 and 2: of nine shares, the lines get four, the AWBs over the linked
        // documents three, and the URLs two.
        bottom = splitter(Qt::Horizontal, t, {lines, right, urlBox}, {4, 3, 2});
    } else {
        // Orders split the bottom between the lines and the linked documents in the ratio 3 to 2.
        bottom = splitter(Qt::Horizontal, t, {lines, linked}, {3, 2});
    }
    // The header and the master grid take three parts of the height, and the bottom panels take
    // two.
    auto *main = splitter(Qt::Vertical, t, {masterArea, bottom}, {3, 2});
    auto *lay = new QVBoxLayout(t);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(main);
}

// The entries the delivery notes' and the invoices' menus both begin with: "Anuleaza Print",
// the copy entry with "In rosu" and "In negru" under it, "EDI trimitere" and the three WMS entries.
void sharedMenuEntries(QTreeWidget *tree, const QString &copyCaption, const std::array<Named<QTreeWidgetItem>, 8> &e)
{
    // Each entry gives a caption and the index in e of its parent, with -1 for a top-level item.
    // The null caption is the copy entry, which takes copyCaption. "In rosu" and "In negru" point
    // at index 1, so e must list the copy entry second and its two children right after it.
    const std::pair<const char *, int> entries[] = {{"Anuleaza Print", -1}, {nullptr, -1},
                                                    {"In rosu", 1},         {"In negru", 1},
                                                    {"EDI trimitere", -1},  {"WMS - livreaza", -1},
                                                    {"WMS - anuleaza", -1}, {"WMS - (r)scanat partial", -1}};
    for (size_t i = 0; i < e.size(); ++i) {
        // Parents are created before their children, because every parent index is lower than its
        // child's.
        const auto &[caption, parent] = entries[i];
        *e[i].member = menuItem(tree, parent < 0 ? nullptr : *e[parent].member, e[i].name,
                                caption ? QString::fromLatin1(caption) : copyCaption);
    }
}

} // namespace

// ==================================================================== construction

TwDocsClienti::TwDocsClienti(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wDocsClienti"));
    setWindowTitle(QStringLiteral("Documente clienti"));
    resize(1280, 720);

    // Without dmCon the queries get a null connection, but the widgets are still built.
    auto *conn = dmCon ? dmCon->conQiv : nullptr;
    dsRaportTipizate = new data::Query(conn, this);
    dsRaportTipizate->setObjectName(QStringLiteral("dsRaportTipizate"));
    // fillReportCombo reuses this query for each report combo with new parameters; it lists only
    // rows with a java service that are not discontinued.
    dsRaportTipizate->setSQL(QStringLiteral(
        "select * from raport_tipizate where tipizat = :pTipizat and da_nu_valuta = :pDaNuValuta "
        "and r_java_service is not null and not discontinued order by r_java_service"));
    dsRapTipizateFactCIM = new data::Query(conn, this);
    dsRapTipizateFactCIM->setObjectName(QStringLiteral("dsRapTipizateFactCIM"));
    dsRapTipizateFactCIM->setSQL(QStringLiteral(
        "select tipizat, r_java_service from raport_tipizate "
        "where tipizat = 'FactCIM' and r_java_service is not null and not discontinued "
        "order by r_java_service")); // several rows: "the first" is the same on every run
    // FormShow opens this query together with the detail lists.
    dsRapTipizatDeclConf = new data::Query(conn, this);
    dsRapTipizatDeclConf->setObjectName(QStringLiteral("dsRapTipizatDeclConf"));
    dsRapTipizatDeclConf->setSQL(QStringLiteral(
        "select tipizat, r_java_service from raport_tipizate "
        "where tipizat = 'DeclConf' and r_java_service is not null and not discontinued"));

    TabControl1 = new QTabWidget(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    // Tab indices follow the order of these calls, from Comenzi at 0 to E-mail facturi at 5;
    // tabComenzi and the other tab constants, used with setCurrentIndex and in the tabBarClicked
    // switch, refer to these positions.
    auto page = [this](const char *name, const QString &text) {
        auto *w = new QWidget(TabControl1);
        w->setObjectName(QString::fromLatin1(name));
        TabControl1->addTab(w, text);
        return w;
    };
    TabItem1 = page("TabItem1", QStringLiteral("Comenzi"));
    TabItem2 = page("TabItem2", QStringLiteral("Avize"));
    TabItem3 = page("TabItem3", QStringLiteral("Facturi"));
    TabItem4 = page("TabItem4", QStringLiteral("Facturi Externe"));
    TabItem11 = page("TabItem11", QStringLiteral("DocumenteWMS"));
    TabItemEmailFact = page("TabItemEmailFact", QStringLiteral("E-mail facturi"));

    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    // Selectable so that a status can be copied.
    LabelStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelStatus->setMinimumHeight(22);
    // a status can quote a server's reply at any length: it takes the room there is (the window
    // stays within the screen), and the whole shows as its tooltip
    LabelStatus->setSizePolicy(QSizePolicy::Ignored, LabelStatus->sizePolicy().verticalPolicy());

    // The tabs are built before connectHandlers, which links and wires the members these methods
    // create.
    buildComenzi();
    buildAvize();
    buildFacturi();
    buildDocumenteWms();
    buildEmailFacturi();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(TabControl1, 1);
    lay->addWidget(LabelStatus);

    // The index is set from code, so no tab click handler runs for the first tab.
    TabControl1->setCurrentIndex(tabComenzi);
    connectHandlers();
    // FormCreate comes after connectHandlers, so the dates it sets and the menus it collapses
    // belong to controls that are already wired.
    FormCreate();
    connectStockActions();
    // FormShow runs on each showing; it opens the detail lists and fills any empty report combos.
    ui::onFormShow(this, [this] { FormShow(); });
}

void TwDocsClienti::buildComenzi()
{
    QWidget *t = TabItem1;
    Button1Cauta = button(t, "Button1Cauta", QStringLiteral("Cauta"));
    DateEditCautaDocs = new ui::DateEdit(t);
    DateEditCautaDocs->setObjectName(QStringLiteral("DateEditCautaDocs"));
    DateEditCautaDocs->setProperty("caption", QStringLiteral("De la data")); // no label beside it: messages name it
    // The header navigator moves over the orders master dataset.
    BindNavigator1 = navigator(t, "BindNavigator1", dmQiv_cl->bsDocClientiCmdC);
    // menuExpander gets the tree member along with its name, and the next line already uses
    // TreeViewCmdC, so it is set by then.
    ExpanderMenuDoc = menuExpander(t, "ExpanderMenuDoc", TreeViewCmdC, "TreeViewCmdC");
    // The orders' menu has only this entry, with no children.
    TreeViewItemCmdAlteFunctiuni = menuItem(TreeViewCmdC, nullptr, "TreeViewItemCmdAlteFunctiuni",
                                            QStringLiteral("Alte functiuni"));
    LabelComenzi = titleLabel(t, "LabelComenzi", QStringLiteral("Comenzi"));
    ButtonGenDoc = button(t, "ButtonGenDoc", QStringLiteral("Genereaza Doc"));
    ComboBoxRaportPrintCmdC = reportCombo(t, "ComboBoxRaportPrintCmdC");
    ComboBoxRaportPrintCmdCValuta = reportCombo(t, "ComboBoxRaportPrintCmdCValuta");
    ButtonCmdPrint = button(t, "ButtonCmdPrint", QStringLiteral("Print"));
    ButtonCmdIncepeScan = button(t, "ButtonCmdIncepeScan", QStringLiteral("Incepe Scanarea"));
    ButtonCmdVeziScanari = button(t, "ButtonCmdVeziScanari", QStringLiteral("Vezi Scanari"));
    ButtonCmdVerificaPret = button(t, "ButtonCmdVerificaPret", QStringLiteral("Verifica Preturi"));
    ButtonStocComercial = button(t, "ButtonStocComercial", QStringLiteral("Stoc Comercial"));
    ButtonCmdEdit = iconButton(t, "ButtonCmdEdit", QStringLiteral("Editeaza comanda"));
    ButtonCmdDtInchidere = button(t, "ButtonCmdDtInchidere", QStringLiteral("Inchide Comanda"));
    ButtonCmdAnulareDtInchidere = button(t, "ButtonCmdAnulareDtInchidere", QStringLiteral("Anulare Inchidere"));

    // Orders pass no AWB buttons and no urlKind, so buildDocTab lays out only the lines and the
    // linked documents below the master grid; all the linked columns go through ro.
    buildDocTab({
        .page = t,
        .bar1 = {Button1Cauta, DateEditCautaDocs, BindNavigator1, LabelComenzi, ButtonGenDoc, ComboBoxRaportPrintCmdC,
                 ComboBoxRaportPrintCmdCValuta, ButtonCmdPrint},
        .bar2 = {ButtonCmdIncepeScan, ButtonCmdVeziScanari, ButtonCmdVerificaPret, ButtonStocComercial, ButtonCmdEdit,
                 ButtonCmdDtInchidere, ButtonCmdAnulareDtInchidere},
        .menu = ExpanderMenuDoc,
        .filter = NAMED(ButtonCmdFilter),
        .filterLabel = NAMED(LabelFilterFCmd),
        .exportGrid = NAMED(ButtonExportGridComenzi),
        .master = {NAMED(Grid3), NAMED(LinkGridToDataSourcebsDocClientiCmdC), dmQiv_cl->bsDocClientiCmdC,
                   ordersColumns()},
        .lines = {NAMED(BindNavigator4), NAMED(Button1), NAMED(ButtonCmdPozEdit), NAMED(ButtonCmdPozFilter),
                  NAMED(LabelFilterFCmdPoz),
                  {NAMED(Grid2), NAMED(LinkGridToDataSourcebsDocPozClientiCmdC), dmQiv_cl->bsDocPozClientiCmdC,
                   orderLinesColumns()}},
        .linkedButtons = {{NAMED(ButtonCmdDocAsocRefresh), QStringLiteral("Refresh")},
                          {NAMED(ButtonCmdDocAsocSync), QStringLiteral("Sync Doc")},
                          {NAMED(ButtonCmdDocAsocSterg), QStringLiteral("Sterg Doc")},
                          {NAMED(ButtonCmdDocAsocScadStoc), QStringLiteral("Scad Stoc")},
                          {NAMED(ButtonCmdDocAsocAnulStoc), QStringLiteral("Anul Stoc")}},
        .linked = {NAMED(Grid1), NAMED(LinkGridToDataSourceBindSourceDB3), dmQiv_cl->dsCmdRefAvzFact,
                   {ro("data_doc", "dataDoc"), ro("tip_doc", "tipDoc"), ro("nr_doc", "nrDoc"), ro("data_stoc", "Stoc"),
                    ro("numar_avize", "nrAvz"), ro("data_doc_urm", "dtDocUrm"), ro("tip_doc_urm", "tipDocUrm"),
                    ro("nr_doc_urm", "nrDocUrm"), ro("data_anulare_doc", "dtAnulare"),
                    ro("data_livrare", "dtLivrare")}},
    });
}

void TwDocsClienti::buildAvize()
{
    QWidget *t = TabItem2;
    Button2Cauta = button(t, "Button2Cauta", QStringLiteral("Cauta"));
    BindNavigator2 = navigator(t, "BindNavigator2", dmQiv_cl->bsDocClientiAvzC);
    LabelAvize = titleLabel(t, "LabelAvize", QStringLiteral("Avize"));
    Button16 = button(t, "Button16", QStringLiteral("Gen fact din avizele partenerului"));
    ComboBoxRaportPrintAvzC = reportCombo(t, "ComboBoxRaportPrintAvzC");
    ComboBoxRaportPrintAvzCValuta = reportCombo(t, "ComboBoxRaportPrintAvzCValuta");
    ButtonAvzPrint = button(t, "ButtonAvzPrint", QStringLiteral("Print"));
    ButtonAvzScadeStoc = button(t, "ButtonAvzScadeStoc", QStringLiteral("Scade Stoc"));
    ButtonAvzAnuleazaScadStoc = button(t, "ButtonAvzAnuleazaScadStoc", QStringLiteral("Anuleaza Stoc"));
    ButtonAvzIncepeScan = button(t, "ButtonAvzIncepeScan", QStringLiteral("Incepe Scanarea"));
    ButtonAvzVeziScanari = button(t, "ButtonAvzVeziScanari", QStringLiteral("Vezi Scanari"));
    ButtonAvzEdit = iconButton(t, "ButtonAvzEdit", QStringLiteral("Editeaza avizul"));
    ButtonAvzVerificaPret = button(t, "ButtonAvzVerificaPret", QStringLiteral("Verifica Preturi"));
    ButtonScadeStocOf = button(t, "ButtonScadeStocOf", QStringLiteral("Scade Stoc Of"));
    ButtonScadeStocOfBc = button(t, "ButtonScadeStocOfBc", QStringLiteral("Scade Stoc Of BC"));
    EditAvzNrBC = readOnlyEdit(t, "EditAvzNrBC", QStringLiteral("Numar BC asoc"));
    EditAvzDataStocBC = readOnlyEdit(t, "EditAvzDataStocBC", QStringLiteral("dtStoc BC"));
    ButtonAvzVeziScaderea = button(t, "ButtonAvzVeziScaderea", QStringLiteral("Vezi Scaderea"));
    ButtonAvzAnuleazaScadStocBC = button(t, "ButtonAvzAnuleazaScadStocBC", QStringLiteral("Anuleaza Stoc BC"));
    ButtonAvzClientMail = button(t, "ButtonAvzClientMail", QStringLiteral("Mail"));
    Button3 = button(t, "Button3", QStringLiteral("DeclConf"));
    ExpanderMenuAvz = menuExpander(t, "ExpanderMenuAvz", TreeViewAvzC, "TreeViewAvzC");
    // The eight members must follow the order of the entries table in sharedMenuEntries, because
    // the copy entry's children find their parent by index.
    sharedMenuEntries(TreeViewAvzC, QStringLiteral("Copiaza aviz"),
                      {{NAMED(TreeViewItemMenuAvizAnularePrint), NAMED(TreeViewItemMenuAvizCopiazaAviz),
                        NAMED(TreeViewItemMenuAvizCopiazaAvizInRosu), NAMED(TreeViewItemMenuAvizCopiazaAvizInNegru),
                        NAMED(TreeViewItemMenuAvizEdiTrimitere), NAMED(TreeViewItemMenuAvizWmsLivreaza),
                        NAMED(TreeViewItemMenuAvizWmsAnuleazaLivrarea), NAMED(TreeViewItemMenuAvizWmsRScanatPartial)}});
    // The delivery notes' own entries come after the shared ones, as top-level items.
    TreeViewItemMenuAvizAnuleazaAviz = menuItem(TreeViewAvzC, nullptr, "TreeViewItemMenuAvizAnuleazaAviz",
                                                QStringLiteral("Anuleaza Aviz"));
    TreeViewItemMenuAvizDezAnuleazaAviz = menuItem(TreeViewAvzC, nullptr, "TreeViewItemMenuAvizDezAnuleazaAviz",
                                                   QStringLiteral("DezAnuleaza Aviz"));
    TreeViewItemMenuAvizEmitereNir = menuItem(TreeViewAvzC, nullptr, "TreeViewItemMenuAvizEmitereNir",
                                              QStringLiteral("Emitere NIR"));
    TreeViewItemMenuAvizGenerareCmdWmsR = menuItem(TreeViewAvzC, nullptr, "TreeViewItemMenuAvizGenerareCmdWmsR",
                                                   QStringLiteral("Generare CmdWmsR"));
    // Expanding shows the two children of the copy entry without a click.
    TreeViewAvzC->expandAll();

    // bar1 and bar2 list the header controls in display order. The AWB members follow kAwbButtons:
    // FAN, DPD and SMD, then PDF, HTML, status and delete.
    buildDocTab({
        .page = t,
        .bar1 = {Button2Cauta, BindNavigator2, LabelAvize, Button16, ComboBoxRaportPrintAvzC,
                 ComboBoxRaportPrintAvzCValuta, ButtonAvzPrint, ButtonAvzScadeStoc, ButtonAvzAnuleazaScadStoc,
                 ButtonAvzIncepeScan, ButtonAvzVeziScanari, ButtonAvzEdit},
        .bar2 = {ButtonAvzVerificaPret, ButtonScadeStocOf, ButtonScadeStocOfBc, EditAvzNrBC, EditAvzDataStocBC,
                 ButtonAvzVeziScaderea, ButtonAvzAnuleazaScadStocBC, ButtonAvzClientMail, Button3},
        .menu = ExpanderMenuAvz,
        .filter = NAMED(ButtonAvzFilter),
        .filterLabel = NAMED(LabelFilterFAvz),
        .exportGrid = NAMED(ButtonExportGridAvize),
        .master = {NAMED(Grid7), NAMED(LinkGridToDataSourcebsDocClientiAvzC), dmQiv_cl->bsDocClientiAvzC,
                   deliveryNotesColumns()},
        .lines = {NAMED(BindNavigator5), NAMED(Button15), NAMED(ButtonAvzPozEdit), NAMED(ButtonAvzPozFilter),
                  NAMED(LabelFilterFAvzPoz),
                  {NAMED(Grid6), NAMED(LinkGridToDataSourcebsDocPozClientiAvzC), dmQiv_cl->bsDocPozClientiAvzC,
                   deliveryNoteLinesColumns()}},
        .awbButtons = {NAMED(ButtonEmiteAwbAvzC), NAMED(ButtonEmiteAwbAvzCDpd), NAMED(ButtonEmiteAwbAvzCSmd),
                       NAMED(ButtonPrintAwbPdfAvzC), NAMED(ButtonPrintAwbHtmlAvzC), NAMED(ButtonGetStatusAwbAvzC),
                       NAMED(ButtonDeleteAwbAvzC)},
        .awb = {NAMED(Grid5), NAMED(LinkGridToDataSourceBindSourceDB5), dmQiv_cl->dsAwbAvzC, awbColumns(false)},
        .linkedButtons = {{NAMED(Button7), QStringLiteral("Refresh")}, {NAMED(Button13), QStringLiteral("Sync Doc")}},
        .linked = {NAMED(Grid4), NAMED(LinkGridToDataSourceBindSourceDB4), dmQiv_cl->dsDocAsocAvzC,
                   linkedDocColumns("data_doc_asoc", "tip_doc_asoc", "nr_doc_asoc")},
        .urlKind = "Avz",
        .urlEdits = {&EditAvzUrlAwb, &EditAvzUrlAviz, &EditAvzUrlFact, &EditAvzUrlDConf, &EditAvzUrlCmdCL,
                     &EditAvzUrlDispLiv, &EditAvzUrlCertECO, &EditAvzUrlCBNotif},
        .urlOpen = {&EditButtonAvzUrlAwb, &EditButtonAvzUrlAviz, &EditButtonAvzUrlFact, &EditButtonAvzUrlDConf,
                    &EditButtonAvzUrlCmdCL, &EditButtonAvzUrlDispLiv, &EditButtonAvzUrlCertECO,
                    &EditButtonAvzUrlCBNotif},
        .urlClear = {&ClearEditButtonAvzUrlAwb, &ClearEditButtonAvzUrlAviz, &ClearEditButtonAvzUrlFact,
                     &ClearEditButtonAvzUrlDConf, &ClearEditButtonAvzUrlCmdCL, &ClearEditButtonAvzUrlDispLiv,
                     &ClearEditButtonAvzUrlCertECO, &ClearEditButtonAvzUrlCBNotif},
        .clientulEmiteAwb = NAMED(CheckBoxAvzClientulEmiteAwb),
    });
}

void TwDocsClienti::buildFacturi()
{
    QWidget *t = TabItem3;
    Button3Cauta = button(t, "Button3Cauta", QStringLiteral("Cauta"));
    BindNavigator3 = navigator(t, "BindNavigator3", dmQiv_cl->bsDocClientiFactCI);
    // menuExpander comes first because the next calls fill TreeViewFactCI.
    ExpanderMenuFactCI = menuExpander(t, "ExpanderMenuFactCI", TreeViewFactCI, "TreeViewFactCI");
    sharedMenuEntries(TreeViewFactCI, QStringLiteral("Copiaza factura"),
                      {{NAMED(TreeViewItemMenuFactAnuleazaPrint), NAMED(TreeViewItemMenuFactCopiazaFactura),
                        NAMED(TreeViewItemMenuFactCopiazaFacturaInRosu),
                        NAMED(TreeViewItemMenuFactCopiazaFacturaInNegru), NAMED(TreeViewItemMenuFactEdiTrimitere),
                        NAMED(TreeViewItemMenuFactWmsLivreaza), NAMED(TreeViewItemMenuFactWmsAnuleazaLivrarea),
                        NAMED(TreeViewItemMenuFactWmsRScanatPartial)}});
    TreeViewItemMenuFactAnuleazaFactura = menuItem(TreeViewFactCI, nullptr, "TreeViewItemMenuFactAnuleazaFactura",
                                                   QStringLiteral("Anuleaza Factura"));
    TreeViewItemMenuFactDezAnuleazaFactura = menuItem(TreeViewFactCI, nullptr, "TreeViewItemMenuFactDezAnuleazaFactura",
                                                      QStringLiteral("DezAnuleaza Factura"));
    TreeViewFactCI->expandAll();
    LabelFacturi = titleLabel(t, "LabelFacturi", QStringLiteral("Facturi"));
    ComboBoxRaportPrintFactCI = reportCombo(t, "ComboBoxRaportPrintFactCI");
    ComboBoxRaportPrintFactCIValuta = reportCombo(t, "ComboBoxRaportPrintFactCIValuta");
    ButtonFactPrint = button(t, "ButtonFactPrint", QStringLiteral("Print"));
    ButtonFactScadeStoc = button(t, "ButtonFactScadeStoc", QStringLiteral("Scade Stoc"));
    ButtonFactAnuleazaScadStoc = button(t, "ButtonFactAnuleazaScadStoc", QStringLiteral("Anuleaza Stoc"));
    ButtonFactIncepeScan = button(t, "ButtonFactIncepeScan", QStringLiteral("Incepe Scanarea"));
    ButtonFactVeziScanari = button(t, "ButtonFactVeziScanari", QStringLiteral("Vezi Scanari"));
    ButtonFactEdit = iconButton(t, "ButtonFactEdit", QStringLiteral("Editeaza factura"));
    ButtonFactVerificaPret = button(t, "ButtonFactVerificaPret", QStringLiteral("Verifica Preturi"));
    ButtonFactScadeStocOf = button(t, "ButtonFactScadeStocOf", QStringLiteral("Scade Stoc Of"));
    ButtonFactScadeStocOfBc = button(t, "ButtonFactScadeStocOfBc", QStringLiteral("Scade Stoc Of BC"));
    ButtonFactAnuleazaStocBc = button(t, "ButtonFactAnuleazaStocBc", QStringLiteral("Anuleaza Stoc BC"));
    ButtonFactVeziScaderea = button(t, "ButtonFactVeziScaderea", QStringLiteral("Vezi Scaderea"));
    // Edit2 and Edit1 are the invoice counterparts of EditAvzNrBC and EditAvzDataStocBC;
    // connectHandlers binds them to the invoice's BC number and stock date.
    Edit2 = readOnlyEdit(t, "Edit2", QStringLiteral("Numar BC asoc"));
    Edit1 = readOnlyEdit(t, "Edit1", QStringLiteral("dtStoc BC"));
    Button2 = button(t, "Button2", QStringLiteral("DeclConf"));

    // Invoices pass awbColumns(true), so the courier is shown but not typed, and their linked grid
    // reads the *_sursa key fields.
    buildDocTab({
        .page = t,
        .bar1 = {Button3Cauta, BindNavigator3, LabelFacturi, ComboBoxRaportPrintFactCI, ComboBoxRaportPrintFactCIValuta,
                 ButtonFactPrint, ButtonFactScadeStoc, ButtonFactAnuleazaScadStoc, ButtonFactIncepeScan,
                 ButtonFactVeziScanari, ButtonFactEdit},
        .bar2 = {ButtonFactVerificaPret, ButtonFactScadeStocOf, ButtonFactScadeStocOfBc, ButtonFactAnuleazaStocBc,
                 ButtonFactVeziScaderea, Edit2, Edit1, Button2},
        .menu = ExpanderMenuFactCI,
        .filter = NAMED(ButtonFactFilter),
        .filterLabel = NAMED(LabelFilterFFact),
        .exportGrid = NAMED(ButtonExportGridFacturi),
        .master = {NAMED(Grid11), NAMED(LinkGridToDataSourcebsDocClientiFactCI), dmQiv_cl->bsDocClientiFactCI,
                   invoicesColumns()},
        .lines = {NAMED(BindNavigator6), NAMED(Button6), NAMED(ButtonFactPozEdit), NAMED(ButtonFactPozFilter),
                  NAMED(LabelFilterFFactPoz),
                  {NAMED(Grid10), NAMED(LinkGridToDataSourcebsDocPozClientiFactCI), dmQiv_cl->bsDocPozClientiFactCI,
                   invoiceLinesColumns()}},
        .awbButtons = {NAMED(ButtonEmiteAwbFactCI), NAMED(ButtonEmiteAwbFactCIDpd), NAMED(ButtonEmiteAwbFactCISmd),
                       NAMED(ButtonPrintAwbPdfFactCI), NAMED(ButtonPrintAwbHtmlFactCI),
                       NAMED(ButtonGetStatusAwbFactCI), NAMED(ButtonDeleteAwbFactCI)},
        .awb = {NAMED(Grid9), NAMED(LinkGridToDataSourceBindSourceDB7), dmQiv_cl->dsAwbFactCI, awbColumns(true)},
        .linkedButtons = {{NAMED(Button9), QStringLiteral("Refresh")}, {NAMED(Button14), QStringLiteral("Sync Doc")}},
        .linked = {NAMED(Grid8), NAMED(LinkGridToDataSourceBindSourceDB6), dmQiv_cl->dsDocAsocFactCI,
                   linkedDocColumns("data_doc_sursa", "tip_doc_sursa", "nr_doc_sursa")},
        .urlKind = "Fact",
        .urlEdits = {&EditFactUrlAwb, &EditFactUrlAviz, &EditFactUrlFact, &EditFactUrlDConf, &EditFactUrlCmdCL,
                     &EditFactUrlDispLiv, &EditFactUrlCertECO, &EditFactUrlCBNotif},
        .urlOpen = {&EditButtonFactUrlAwb, &EditButtonFactUrlAviz, &EditButtonFactUrlFact, &EditButtonFactUrlDConf,
                    &EditButtonFactUrlCmdCL, &EditButtonFactUrlDispLiv, &EditButtonFactUrlCertECO,
                    &EditButtonFactUrlCBNotif},
        .urlClear = {&ClearEditButtonFactUrlAwb, &ClearEditButtonFactUrlAviz, &ClearEditButtonFactUrlFact,
                     &ClearEditButtonFactUrlDConf, &ClearEditButtonFactUrlCmdCL, &ClearEditButtonFactUrlDispLiv,
                     &ClearEditButtonFactUrlCertECO, &ClearEditButtonFactUrlCBNotif},
        .clientulEmiteAwb = NAMED(CheckBoxFactClientulEmiteAwb),
    });
}

void TwDocsClienti::buildDocumenteWms()
{
    QWidget *t = TabItem11;
    LabelDocumenteWms = titleLabel(t, "LabelDocumenteWms", QStringLiteral("DocumenteWms"));
    Button18 = button(t, "Button18", QStringLiteral("Cauta"));
    ButtonDocWmsFilter = button(t, "ButtonDocWmsFilter", QStringLiteral("Filter"));
    LabelFilterFDocWms = filterLabel(t, "LabelFilterFDocWms");
    ButtonExport = button(t, "ButtonExport", QStringLiteral("Export"));
    Button19 = button(t, "Button19", QStringLiteral("Sync Doc"));
    QList<Col> cols{c("stare_cmd_wms", "stareCmdWms"), c("dt_stare_cmd_wms", "dtStareCmdWms"), c("partener"),
                    c("data_doc", "dataDoc"), c("tip_doc", "tipDoc"), c("nr_doc", "nrDoc"), c("dtlivrare", "dtLivrare"),
                    c("dtwmstrimitere", "dtWmsTrimitere"), c("firma_externalizare_stoc", "firmaExternalizareStoc")};
    // One width per column of cols, by position; adding a column needs a width here too, or the
    // loop reads past the array.
    const int widths[] = {90, 120, 200, 90, 90, 90, 90, 100, 120};
    for (int i = 0; i < cols.size(); ++i)
        cols[i].width = widths[i];
    // The WMS list is made read-only as a whole, unlike the grids of the document tabs.
    Grid12 = grid(t, "Grid12", LinkGridToDataSourceBindSourceDB8, "LinkGridToDataSourceBindSourceDB8",
                  dmQiv_cl->dsDocStocExtern, cols, true);
    auto *lay = new QVBoxLayout(t);
    lay->setContentsMargins(2, 2, 2, 2);
    // No navigator and no lines here, only the header bar and the grid.
    lay->addWidget(hbox(t, {LabelDocumenteWms, Button18, filterBox(t, ButtonDocWmsFilter, LabelFilterFDocWms),
                            ButtonExport, Button19}));
    lay->addWidget(Grid12, 1);
}

void TwDocsClienti::buildEmailFacturi()
{
    QWidget *t = TabItemEmailFact;
    LabelEmailFacturi = titleLabel(t, "LabelEmailFacturi", QStringLiteral("E-mail facturi"));
    DateEditDataInceputEmail = new ui::DateEdit(t);
    DateEditDataInceputEmail->setObjectName(QStringLiteral("DateEditDataInceputEmail"));
    DateEditDataSfEmail = new ui::DateEdit(t);
    DateEditDataSfEmail->setObjectName(QStringLiteral("DateEditDataSfEmail"));
    Button6CautaFact = button(t, "Button6CautaFact", QStringLiteral("Cauta"));
    Button6SendMail = button(t, "Button6SendMail", QStringLiteral("SendMail"));
    Button20 = button(t, "Button20", QStringLiteral("Sync Doc"));
    // Read-only like the WMS grid; Button20 jumps from its current row to the invoice.
    Grid13 = grid(t, "Grid13", LinkGridToDataSourceBindSourceDB9, "LinkGridToDataSourceBindSourceDB9",
                  dmQiv_cl->dsEmailFacturi,
                  {c("data_doc", "dataDoc"), c("tip_doc", "tipDoc"), c("nr_doc", "nrDoc"), c("partener"),
                   c("email_adr", "emailAdr"), c("email_nr", "emailNr")},
                  true);
    auto *lay = new QVBoxLayout(t);
    lay->setContentsMargins(2, 2, 2, 2);
    // Plain labels name the two date boxes; Enter in either of them clicks Button6CautaFact, as
    // set in connectHandlers.
    lay->addWidget(hbox(t, {LabelEmailFacturi, new QLabel(QStringLiteral("Data inceput"), t), DateEditDataInceputEmail,
                            new QLabel(QStringLiteral("Data sfarsit"), t), DateEditDataSfEmail, Button6CautaFact,
                            Button6SendMail, Button20}));
    lay->addWidget(Grid13, 1);
}

// Wires the controls to their handlers. The actions of other units start disabled and get
// their handler through setAction / setMenuAction.
void TwDocsClienti::connectHandlers()
{
    // the current row's bound controls
    data::Dataset *avz = dmQiv_cl->dsDocClientiAvzC;
    data::Dataset *fact = dmQiv_cl->dsDocClientiFactCI;
    // Only the first three URL edits of each kind are linked here, to the client URLs of the
    // current delivery note or invoice.
    data::link(EditAvzUrlAwb, avz, QStringLiteral("url_awb_cl"), true);
    data::link(EditAvzUrlAviz, avz, QStringLiteral("url_avzc_cl"), true);
    data::link(EditAvzUrlFact, avz, QStringLiteral("url_factc_cl"), true);
    data::link(CheckBoxAvzClientulEmiteAwb, avz, QStringLiteral("clientul_emite_awb"), true);
    data::link(EditFactUrlAwb, fact, QStringLiteral("url_awb_cl"), true);
    data::link(EditFactUrlAviz, fact, QStringLiteral("url_avzc_cl"), true);
    data::link(EditFactUrlFact, fact, QStringLiteral("url_factc_cl"), true);
    data::link(CheckBoxFactClientulEmiteAwb, fact, QStringLiteral("clientul_emite_awb"), true);
    // The BC number and stock date come from the BC dataset tied to the delivery note, not from
    // the note itself.
    data::link(EditAvzNrBC, dmQiv_cl->dsBcAsocScadStocOfAvzC, QStringLiteral("nr_doc"), true);
    data::link(EditAvzDataStocBC, dmQiv_cl->dsBcAsocScadStocOfAvzC, QStringLiteral("data_stoc"), true);
    data::link(Edit2, dmQiv_cl->dsBcAsocScadStocOfFactCI, QStringLiteral("nr_doc"), true);
    data::link(Edit1, dmQiv_cl->dsBcAsocScadStocOfFactCI, QStringLiteral("data_stoc"), true);
    // The boxes only show clientul_emite_awb and stay disabled after being linked.
    for (QCheckBox *box : {CheckBoxAvzClientulEmiteAwb, CheckBoxFactClientulEmiteAwb})
        box->setEnabled(false);

    // report combos shown by the currency of the current document
    const struct
    {
        QComboBox *combo;
        data::Dataset *ds;
        const char *field;
    } combos[] = {{ComboBoxRaportPrintCmdC, dmQiv_cl->dsDocClientiCmdC, "este_raport_lei"},
                  {ComboBoxRaportPrintCmdCValuta, dmQiv_cl->dsDocClientiCmdC, "este_raport_valuta"},
                  {ComboBoxRaportPrintAvzC, avz, "este_raport_lei"},
                  {ComboBoxRaportPrintAvzCValuta, avz, "este_raport_valuta"},
                  {ComboBoxRaportPrintFactCI, fact, "este_raport_lei"},
                  {ComboBoxRaportPrintFactCIValuta, fact, "este_raport_valuta"}};
    // Each link is parented to its combo, so it is destroyed together with it.
    for (const auto &cb : combos)
        (new data::VisibilityLink(cb.combo, cb.ds, QString::fromLatin1(cb.field)))->setParent(cb.combo);

    // this form's handlers
    auto on = [this](QPushButton *b, void (TwDocsClienti::*handler)()) {
        connect(b, &QPushButton::clicked, this, ui::guarded([this, handler] { (this->*handler)(); }));
    };
    on(Button1Cauta, &TwDocsClienti::Button1CautaClick);
    // Enter in a date box searches with it
    forms::enterClicks(DateEditCautaDocs, Button1Cauta);
    // Both e-mail date boxes start the same e-mail search.
    forms::enterClicks(DateEditDataInceputEmail, Button6CautaFact);
    forms::enterClicks(DateEditDataSfEmail, Button6CautaFact);
    on(Button2Cauta, &TwDocsClienti::Button2CautaClick);
    on(Button3Cauta, &TwDocsClienti::Button3CautaClick);
    on(ButtonCmdFilter, &TwDocsClienti::ButtonCmdFilterClick);
    on(ButtonAvzFilter, &TwDocsClienti::ButtonAvzFilterClick);
    on(ButtonFactFilter, &TwDocsClienti::ButtonFactFilterClick);
    on(ButtonExportGridComenzi, &TwDocsClienti::ButtonExportGridComenziClick);
    on(ButtonExportGridAvize, &TwDocsClienti::ButtonExportGridAvizeClick);
    on(ButtonExportGridFacturi, &TwDocsClienti::ButtonExportGridFacturiClick);
    on(ButtonCmdDocAsocRefresh, &TwDocsClienti::ButtonCmdDocAsocRefreshClick);
    on(Button7, &TwDocsClienti::Button7Click);
    on(Button9, &TwDocsClienti::Button9Click);
    on(ButtonCmdDocAsocSync, &TwDocsClienti::ButtonCmdDocAsocSyncClick);
    on(Button13, &TwDocsClienti::Button13Click);
    on(Button14, &TwDocsClienti::Button14Click);
    on(Button19, &TwDocsClienti::Button19Click);
    on(Button20, &TwDocsClienti::Button20Click);

    // the expanders' header runs the form's handler instead of toggling by itself
    const std::pair<ui::Expander *, void (TwDocsClienti::*)()> expanders[] = {
        {ExpanderMenuDoc, &TwDocsClienti::ExpanderMenuDocClick},
        {ExpanderMenuAvz, &TwDocsClienti::ExpanderMenuAvzClick},
        {ExpanderMenuFactCI, &TwDocsClienti::ExpanderMenuFactCIClick}};
    for (const auto &[e, handler] : expanders) {
        // Every connection from the header button to the expander is dropped, so a click no longer
        // expands or collapses it on its own.
        QObject::disconnect(e->headerButton(), nullptr, e, nullptr);
        connect(e->headerButton(), &QToolButton::clicked, this, [this, e, h = handler] {
            // A click may already have flipped the button. Resetting it to the expander's state
            // leaves the change to the handler, which toggles.
            e->headerButton()->setChecked(e->isExpanded()); // the handler decides
            ui::runGuarded([this, h] { (this->*h)(); });
        });
    }

    // only the user's clicks on a tab run its click handler; switching tabs from code does not
    connect(TabControl1, &QTabWidget::tabBarClicked, this, [this](int index) {
        ui::runGuarded([this, index] {
            switch (index) {
            case tabComenzi: TabItem1Click(); break;
            case tabAvize: TabItem2Click(); break;
            case tabFacturi: TabItem3Click(); break;
            case tabFacturiExterne: TabItem4Click(); break;
            default: break;
            }
        });
    });

    // menu entries run what they were given; those without an action stay disabled
    for (QTreeWidget *tree : {TreeViewCmdC, TreeViewAvzC, TreeViewFactCI}) {
        // A click on any item goes to MenuItemClick, which runs only what setMenuAction gave the
        // item.
        connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { MenuItemClick(item); });
        // Only leaf items are disabled; parents stay enabled so that their children can still be
        // expanded.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->childCount() == 0)
                (*it)->setDisabled(true);
    }

    // Actions of other units: placed, disabled until their handler is set.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             ButtonGenDoc, ButtonCmdPrint, ButtonCmdIncepeScan, ButtonCmdVeziScanari, ButtonCmdVerificaPret,
             ButtonStocComercial, ButtonCmdEdit, ButtonCmdDtInchidere, ButtonCmdAnulareDtInchidere, Button1,
             ButtonCmdPozEdit, ButtonCmdPozFilter, ButtonCmdDocAsocSterg, ButtonCmdDocAsocScadStoc,
             ButtonCmdDocAsocAnulStoc, Button16, ButtonAvzPrint, ButtonAvzScadeStoc, ButtonAvzAnuleazaScadStoc,
             ButtonAvzIncepeScan, ButtonAvzVeziScanari, ButtonAvzEdit, ButtonAvzVerificaPret, ButtonScadeStocOf,
             ButtonScadeStocOfBc, ButtonAvzVeziScaderea, ButtonAvzAnuleazaScadStocBC, ButtonAvzClientMail, Button3,
             Button15, ButtonAvzPozEdit, ButtonAvzPozFilter, ButtonEmiteAwbAvzC, ButtonEmiteAwbAvzCDpd,
             ButtonEmiteAwbAvzCSmd, ButtonPrintAwbPdfAvzC, ButtonPrintAwbHtmlAvzC, ButtonGetStatusAwbAvzC,
             ButtonDeleteAwbAvzC, EditButtonAvzUrlAwb, EditButtonAvzUrlAviz, EditButtonAvzUrlFact,
             EditButtonAvzUrlDConf, EditButtonAvzUrlCmdCL, EditButtonAvzUrlDispLiv, EditButtonAvzUrlCertECO,
             EditButtonAvzUrlCBNotif, ClearEditButtonAvzUrlAwb, ClearEditButtonAvzUrlAviz, ClearEditButtonAvzUrlFact,
             ClearEditButtonAvzUrlDConf, ClearEditButtonAvzUrlCmdCL, ClearEditButtonAvzUrlDispLiv,
             ClearEditButtonAvzUrlCertECO, ClearEditButtonAvzUrlCBNotif, ButtonFactPrint, ButtonFactScadeStoc,
             ButtonFactAnuleazaScadStoc, ButtonFactIncepeScan, ButtonFactVeziScanari, ButtonFactEdit,
             ButtonFactVerificaPret, ButtonFactScadeStocOf, ButtonFactScadeStocOfBc, ButtonFactAnuleazaStocBc,
             ButtonFactVeziScaderea, Button2, Button6, ButtonFactPozEdit, ButtonFactPozFilter, ButtonEmiteAwbFactCI,
             ButtonEmiteAwbFactCIDpd, ButtonEmiteAwbFactCISmd, ButtonPrintAwbPdfFactCI, ButtonPrintAwbHtmlFactCI,
             ButtonGetStatusAwbFactCI, ButtonDeleteAwbFactCI, EditButtonFactUrlAwb, EditButtonFactUrlAviz,
             EditButtonFactUrlFact, EditButtonFactUrlDConf, EditButtonFactUrlCmdCL, EditButtonFactUrlDispLiv,
             EditButtonFactUrlCertECO, EditButtonFactUrlCBNotif, ClearEditButtonFactUrlAwb, ClearEditButtonFactUrlAviz,
             ClearEditButtonFactUrlFact, ClearEditButtonFactUrlDConf, ClearEditButtonFactUrlCmdCL,
             ClearEditButtonFactUrlDispLiv, ClearEditButtonFactUrlCertECO, ClearEditButtonFactUrlCBNotif, Button18,
             ButtonDocWmsFilter, ButtonExport, Button6CautaFact, Button6SendMail})
        b->setEnabled(false);

    // printing and e-mail (u_wDocsClienti_print.cpp)
    connectPrintActions();
    // lines panels and editors (u_wDocsClienti_lines.cpp)
    connectLinesActions();
    // commercial stock (u_wDocsClienti_stocComercial.cpp)
    setAction(ButtonStocComercial, [this] { ButtonStocComercialClick(); });
    // document state actions (u_wDocsClienti_state.cpp)
    connectStateActions();
    // EDI sending (u_wDocsClienti_edi.cpp)
    connectEdiActions();
    // This call and the ones around it come after the disabling loop. setAction enables its
    // button, and the loop would turn it off again if it ran later.
    connectDispatchActions();
    // AWB panels (u_wDocsClienti_awb.cpp)
    connectAwbActions();
}

// ==================================================================== shared conventions

void TwDocsClienti::requireRows(const data::Dataset *ds) { browser::requireRows(ds); }
void TwDocsClienti::requireNotEditing(const data::Dataset *ds) { browser::requireNotEditing(ds); }
void TwDocsClienti::requireOpen(const data::Dataset *ds) { browser::requireOpen(ds); }

void TwDocsClienti::setStatus(const QString &text)
{
    LabelStatus->setText(text);
    // The tooltip carries the whole text, because the label's ignored width may cut it.
    LabelStatus->setToolTip(text);
}

QString TwDocsClienti::status() const
{
    return LabelStatus->text();
}

bool TwDocsClienti::confirmYes(const QString &text)
{
    return ui::confirm(text);
}

void TwDocsClienti::reloadGrid(data::DatasetModel *link) { browser::reloadGrid(link); }

void TwDocsClienti::refreshAndReload(data::Dataset *ds, data::DatasetModel *link)
{
    browser::refreshAndReload(ds, link);
}

void TwDocsClienti::refreshChosen(data::Dataset *master, data::DatasetModel *link)
{
    // clearStatus is passed as the callback that browser::refreshChosen may run.
    browser::refreshChosen(master, link, [this] { clearStatus(); });
}

void TwDocsClienti::openOrRefresh(data::Dataset *ds) { browser::openOrRefresh(ds); }

void TwDocsClienti::collapseMenu(ui::Expander *expander)
{
    expander->setExpanded(false);
}

bool TwDocsClienti::menuExpanded(const ui::Expander *expander) const
{
    return expander->isExpanded();
}

void TwDocsClienti::setAction(QAbstractButton *button, std::function<void()> handler)
{
    // The button is enabled here, undoing the disabling in connectHandlers. Every call adds
    // another connection, so a second handler set for the same button runs beside the first.
    button->setEnabled(true);
    connect(button, &QAbstractButton::clicked, this, ui::guarded(std::move(handler)));
}

void TwDocsClienti::setMenuAction(QTreeWidgetItem *item, std::function<void()> handler)
{
    // The item is enabled, and its handler is kept in m_menuActions for MenuItemClick.
    item->setDisabled(false);
    m_menuActions.insert(item, std::move(handler));
}

void TwDocsClienti::MenuItemClick(QTreeWidgetItem *item)
{
    auto it = m_menuActions.constFind(item);
    // Items without a handler, such as parent items, and items disabled again do nothing.
    if (it != m_menuActions.constEnd() && !item->isDisabled())
        ui::runGuarded(*it);
}

// ==================================================================== handlers

void TwDocsClienti::FormCreate()
{
    // The search starts thirty days before today; the e-mail range starts and ends today.
    DateEditCautaDocs->setDate(QDate::currentDate().addDays(-30));
    DateEditDataInceputEmail->setDate(QDate::currentDate());
    DateEditDataSfEmail->setDate(QDate::currentDate());
    clearStatus();
    // All three menus begin collapsed.
    collapseMenu(ExpanderMenuDoc);
    collapseMenu(ExpanderMenuAvz);
    collapseMenu(ExpanderMenuFactCI);
}

void TwDocsClienti::FormShow()
{
    // The details follow their masters; the masters themselves wait for the first search.
    for (data::Dataset *ds : std::initializer_list<data::Dataset *>{
             dmQiv_cl->dsCmdRefAvzFact, dmQiv_cl->dsDocAsocFactCI, dmQiv_cl->dsDocAsocAvzC, dmQiv_cl->dsAwbFactCI,
             dmQiv_cl->dsAwbAvzC, dmQiv_cl->dsBcAsocScadStocOfAvzC, dmQiv_cl->dsBcAsocScadStocOfFactCI,
             dsRapTipizateFactCIM, dsRapTipizatDeclConf})
        openOrRefresh(ds);

    // Each document type gets two combos, one for lei reports and one for currency reports.
    fillReportCombo(ComboBoxRaportPrintCmdC, QStringLiteral("Cmd_C"), false);
    fillReportCombo(ComboBoxRaportPrintCmdCValuta, QStringLiteral("Cmd_C"), true);
    fillReportCombo(ComboBoxRaportPrintAvzC, QStringLiteral("AVZ_C"), false);
    fillReportCombo(ComboBoxRaportPrintAvzCValuta, QStringLiteral("AVZ_C"), true);
    fillReportCombo(ComboBoxRaportPrintFactCI, QStringLiteral("FactCI"), false);
    fillReportCombo(ComboBoxRaportPrintFactCIValuta, QStringLiteral("FactCI"), true);
}

// A combo with a selection keeps it for the whole run; one left empty is asked again.
void TwDocsClienti::fillReportCombo(QComboBox *combo, const QString &tipizat, bool valuta)
{
    // An index of -1 means nothing is selected, which here means the combo was left empty, so only
    // those combos query again.
    if (combo->currentIndex() != -1)
        return;
    dsRaportTipizate->setParam(QStringLiteral("pTipizat"), tipizat);
    dsRaportTipizate->setParam(QStringLiteral("pDaNuValuta"), valuta);
    // Closing before opening makes the query run again with the new parameters.
    dsRaportTipizate->close();
    dsRaportTipizate->open();
    combo->clear();
    data::Field &name = dsRaportTipizate->fieldByName(QStringLiteral("r_java_service"));
    for (dsRaportTipizate->first(); !dsRaportTipizate->eof(); dsRaportTipizate->next())
        combo->addItem(name.asString());
    // With rows, the first report is selected; with none, the combo stays at -1 and is asked again
    // at the next showing.
    if (!dsRaportTipizate->isEmpty())
        combo->setCurrentIndex(0);
    // The query is closed after each fill; the combo keeps only the service names.
    dsRaportTipizate->close();
}

void TwDocsClienti::search(data::Query *master, data::Query *lines)
{
    // Every master search takes the date from DateEditCautaDocs, the box on the orders tab, also
    // for delivery notes and invoices.
    master->setParam(kDataDoc, DateEditCautaDocs->readDate());
    openOrRefresh(master);
    // A null lines query is skipped, as for orders.
    if (lines)
        openOrRefresh(lines);
}

void TwDocsClienti::Button1CautaClick()
{
    // the order lines follow the master: its open handler opens them
    search(dmQiv_cl->dsDocClientiCmdC, nullptr);
}

void TwDocsClienti::Button2CautaClick()
{
    search(dmQiv_cl->dsDocClientiAvzC, dmQiv_cl->dsDocPozClientiAvzC);
}

void TwDocsClienti::Button3CautaClick()
{
    search(dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocPozClientiFactCI);
}

void TwDocsClienti::tabRefresh(data::Query *master)
{
    master->refresh(); // nothing to do for a list never searched
}

void TwDocsClienti::TabItem1Click()
{
    tabRefresh(dmQiv_cl->dsDocClientiCmdC);
}

void TwDocsClienti::TabItem2Click()
{
    tabRefresh(dmQiv_cl->dsDocClientiAvzC);
}

void TwDocsClienti::TabItem3Click()
{
    tabRefresh(dmQiv_cl->dsDocClientiFactCI);
}

void TwDocsClienti::TabItem4Click()
{
    // The external-invoices tab only shows a message.
    ui::showMessage(msgInCursDeImplementare);
}

void TwDocsClienti::ExpanderMenuDocClick()
{
    // Toggles the expander that connectHandlers detached from its own header.
    ExpanderMenuDoc->toggle();
}

void TwDocsClienti::ExpanderMenuAvzClick()
{
    ExpanderMenuAvz->toggle();
}

void TwDocsClienti::ExpanderMenuFactCIClick()
{
    ExpanderMenuFactCI->toggle();
}

void TwDocsClienti::showFilter(const QString &caption, QPushButton *b, data::DatasetModel *link, QLabel *label,
                               data::Dataset *ds)
{
    // requireOpen runs on the master list the filter applies to, before the dialog opens.
    requireOpen(ds);
    showFilterDialog(caption, b, link, label);
}

void TwDocsClienti::ButtonCmdFilterClick()
{
    showFilter(QStringLiteral("Filtru - Comenzi"), ButtonCmdFilter, LinkGridToDataSourcebsDocClientiCmdC,
               LabelFilterFCmd, dmQiv_cl->dsDocClientiCmdC);
}

void TwDocsClienti::ButtonAvzFilterClick()
{
    showFilter(QStringLiteral("Filtru - Avize"), ButtonAvzFilter, LinkGridToDataSourcebsDocClientiAvzC,
               LabelFilterFAvz, dmQiv_cl->dsDocClientiAvzC);
}

void TwDocsClienti::ButtonFactFilterClick()
{
    showFilter(QStringLiteral("Filtru - Facturi"), ButtonFactFilter, LinkGridToDataSourcebsDocClientiFactCI,
               LabelFilterFFact, dmQiv_cl->dsDocClientiFactCI);
}

void TwDocsClienti::showExport(data::Dataset *ds, const QString &fileName)
{
    showExportDialog(ds, fileName);
}

void TwDocsClienti::ButtonExportGridComenziClick()
{
    showExport(dmQiv_cl->dsDocClientiCmdC, QStringLiteral("ExportComenzi"));
}

void TwDocsClienti::ButtonExportGridAvizeClick()
{
    showExport(dmQiv_cl->dsDocClientiAvzC, QStringLiteral("ExportAvize"));
}

void TwDocsClienti::ButtonExportGridFacturiClick()
{
    showExport(dmQiv_cl->dsDocClientiFactCI, QStringLiteral("ExportFacturi"));
}

void TwDocsClienti::ButtonCmdDocAsocRefreshClick()
{
    // The orders' linked documents are re-read first, then the order lines.
    refreshAndReload(dmQiv_cl->dsCmdRefAvzFact, LinkGridToDataSourceBindSourceDB3);
    // before the first orders search the lines are closed: nothing to re-read
    refreshAndReload(dmQiv_cl->dsDocPozClientiCmdC, LinkGridToDataSourcebsDocPozClientiCmdC);
}

void TwDocsClienti::Button7Click()
{
    refreshAndReload(dmQiv_cl->dsDocAsocAvzC, LinkGridToDataSourceBindSourceDB4);
}

void TwDocsClienti::Button9Click()
{
    refreshAndReload(dmQiv_cl->dsDocAsocFactCI, LinkGridToDataSourceBindSourceDB6);
}

// Shows the source row's document on its own tab: the first target whose kind is the row's
// kind (exact text) opens or refreshes its list and locates the document by its whole key.
void TwDocsClienti::syncDoc(data::Dataset *source, const QString &dateField, const QString &kindField,
                            const QString &numberField, const QList<SyncTarget> &targets)
{
    // An inactive or empty source does nothing.
    if (!source->active() || source->isEmpty())
        return;
    const QString kind = source->fieldByName(kindField).asString();
    // Targets are tried in order. The first whose kind equals the row's runs and the method
    // returns; a kind matching no target does nothing and shows no message.
    for (const SyncTarget &t : targets) {
        if (kind != t.kind)
            continue;
        // A target list never searched is opened with the date in DateEditCautaDocs; one already
        // open is refreshed with the parameters it has.
        if (t.master->active()) {
            t.master->refresh();
        } else {
            t.master->setParam(kDataDoc, DateEditCautaDocs->readDate());
            t.master->open();
        }
        // The lines are refreshed only when they are already open.
        if (t.lines->active())
            t.lines->refresh();
        // The key is the row's date value, its kind text and its number as text, in the order
        // data_doc, tip_doc, nr_doc.
        const QVariantList key{source->fieldByName(dateField).value(), kind,
                               source->fieldByName(numberField).asString()};
        // On a match the found row becomes current and its tab is shown from code, so that tab's
        // click handler does not run; otherwise msgDocNegasit is shown and the tab stays as it
        // was.
        if (t.master->locate(QStringList{QStringLiteral("data_doc"), QStringLiteral("tip_doc"),
                                         QStringLiteral("nr_doc")},
                             key))
            TabControl1->setCurrentIndex(t.tab);
        else
            ui::showMessage(msgDocNegasit);
        return;
    }
}

namespace {
// Kind texts that syncDoc compares exactly, case included, with the source row's kind field.
const QString kCmdC = QStringLiteral("Cmd_C");
const QString kAvzC = QStringLiteral("AVZ_C");
const QString kFactCI = QStringLiteral("FactCI");
} // namespace

void TwDocsClienti::ButtonCmdDocAsocSyncClick()
{
    // An order's linked row leads to a delivery note or an invoice.
    syncDoc(dmQiv_cl->dsCmdRefAvzFact, QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
            {{kAvzC, dmQiv_cl->dsDocClientiAvzC, dmQiv_cl->dsDocPozClientiAvzC, tabAvize},
             {kFactCI, dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocPozClientiFactCI, tabFacturi}});
}

void TwDocsClienti::Button13Click()
{
    // A delivery note's linked row, keyed by the *_asoc fields, leads to an invoice or an order.
    syncDoc(dmQiv_cl->dsDocAsocAvzC, QStringLiteral("data_doc_asoc"), QStringLiteral("tip_doc_asoc"),
            QStringLiteral("nr_doc_asoc"),
            {{kFactCI, dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocPozClientiFactCI, tabFacturi},
             {kCmdC, dmQiv_cl->dsDocClientiCmdC, dmQiv_cl->dsDocPozClientiCmdC, tabComenzi}});
}

void TwDocsClienti::Button14Click()
{
    // An invoice's source row, keyed by the *_sursa fields, leads to an order or a delivery note.
    syncDoc(dmQiv_cl->dsDocAsocFactCI, QStringLiteral("data_doc_sursa"), QStringLiteral("tip_doc_sursa"),
            QStringLiteral("nr_doc_sursa"),
            {{kCmdC, dmQiv_cl->dsDocClientiCmdC, dmQiv_cl->dsDocPozClientiCmdC, tabComenzi},
             {kAvzC, dmQiv_cl->dsDocClientiAvzC, dmQiv_cl->dsDocPozClientiAvzC, tabAvize}});
}

void TwDocsClienti::Button19Click()
{
    // A WMS row leads to an invoice or a delivery note; other kinds do nothing.
    syncDoc(dmQiv_cl->dsDocStocExtern, QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
            {{kFactCI, dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocPozClientiFactCI, tabFacturi},
             {kAvzC, dmQiv_cl->dsDocClientiAvzC, dmQiv_cl->dsDocPozClientiAvzC, tabAvize}});
}

void TwDocsClienti::Button20Click()
{
    // E-mail rows lead only to invoices.
    syncDoc(dmQiv_cl->dsEmailFacturi, QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
            {{kFactCI, dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocPozClientiFactCI, tabFacturi}});
}
