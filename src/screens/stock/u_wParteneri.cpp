/*
 * Lists partners, their invoice counts and their work points, and sends them to the Crosspoint WMS
 * service. ButtonCautaClick opens or refreshes both queries and fills the service combo together
 * with the WMS group box, which starts disabled. Button1Click sends the selected partner as
 * supplier or client and, as client, its work points. Button2Click sends every loaded partner in
 * roles derived from its invoice counts. Each send logs a line prefixed "P  - " or "PL - " into
 * MemoOK or MemoErr, so one failure never stops the rest.
 */
#include "screens/stock/u_wParteneri.h"

#include "database/u_dmCon.h"
#include "forms/FilterButton.h"
#include "forms/FormKit.h"
#include "screens/stock/u_wArticole.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TwParteneri *wParteneri = nullptr;

TwParteneri::TwParteneri(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wParteneri"));
    setWindowTitle(QStringLiteral("Parteneri"));
    resize(1100, 700);

    // counts joined per partner: null when the partner has no invoice of the kind
    dsPartener = dmCon->newQuery(this, "dsPartener", QStringLiteral(
        "select p.partener, p.cod_cci, p.reg_comert_jud, p.reg_comert_nr, p.reg_comert_data, "
        "p.da_nu_persoana_juridica, p.telefon, p.email_adr, p.adr_judet, p.adr_localitate, p.adr_strada, "
        "p.adr_adresa, c.nr_f_c, f.nr_f_f "
        "from partener p "
        "left outer join (select partener, count(*) as nr_f_c from doc where tip_doc in ('FactCI', 'FactCE') "
        "group by partener) c on c.partener = p.partener "
        "left outer join (select partener, count(*) as nr_f_f from doc where tip_doc in ('FactFI', 'FactFE') "
        "group by partener) f on f.partener = p.partener "
        "order by p.partener"));
    // The :partener parameter is filled from the master row through the link set just below, so
    // the grid shows only the current partner's work points.
    dsPartenerPunctLucru = dmCon->newQuery(this, "dsPartenerPunctLucru", QStringLiteral(
        "select partener, partener_punct_lucru, adr_pl_cod_iso_judet, adr_pl_localitate, adr_pl_strada, "
        "adr_pl_nr_strada, adr_pl_adresa from partener_punct_lucru where partener = :partener "
        "order by partener_punct_lucru"));
    // Links field "partener" of dsPartener to parameter "partener" of the work-point query.
    dsPartenerPunctLucru->setMaster(dsPartener, {QStringLiteral("partener")}, {QStringLiteral("partener")});
    // Every service row is read, in name order, to fill ComboBoxWMS.
    dsWms = dmCon->newQuery(this, "dsWms", QStringLiteral("select * from wms_serviciu order by wms_serviciu"));

    ButtonCauta = forms::newButton(this, "ButtonCauta", QStringLiteral("Cauta"));
    GroupBox1 = new QGroupBox(QStringLiteral("WMS"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Stays disabled at construction; ButtonCautaClick hands it to wms_lists::fillServices along
    // with the service list.
    GroupBox1->setEnabled(false);
    ComboBoxWMS = new QComboBox(GroupBox1);
    ComboBoxWMS->setObjectName(QStringLiteral("ComboBoxWMS"));
    Button1 = forms::newButton(GroupBox1, "Button1", QStringLiteral("Trimite partener Selectat"));
    RadioButton1 = new QRadioButton(QStringLiteral("este furnizor"), GroupBox1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("este client"), GroupBox1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // "este client" starts checked, so by default Button1Click sends the partner as client
    // together with its work points.
    RadioButton2->setChecked(true);
    Button2 = forms::newButton(GroupBox1, "Button2", QStringLiteral("Trimite tot"));
    auto *gl = new QHBoxLayout(GroupBox1);
    gl->addWidget(ComboBoxWMS);
    gl->addWidget(Button1);
    gl->addWidget(RadioButton1);
    gl->addWidget(RadioButton2);
    gl->addWidget(Button2);

    QVBoxLayout *filterBox = forms::newFilterBox(this, ButtonFilter, LabelFilterF);
    auto *filterPl = new QVBoxLayout;
    ButtonFilterPl = forms::newButton(this, "ButtonFilterPl", QStringLiteral("Filter"));
    LabelFilterFPl = new QLabel(this);
    LabelFilterFPl->setObjectName(QStringLiteral("LabelFilterFPl"));
    filterPl->addWidget(ButtonFilterPl);
    filterPl->addWidget(LabelFilterFPl);

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsPartener, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    QList<data::DatasetModel::Column> cols;
    for (const char *f : {"partener", "cod_cci", "reg_comert_jud", "reg_comert_nr", "reg_comert_data",
                          "da_nu_persoana_juridica", "telefon", "email_adr", "adr_judet", "adr_localitate",
                          "adr_strada", "adr_adresa"})
        cols << forms::column(f, QByteArray(f) == "partener" ? 300 : 0);
    LinkGridToDataSourceBindSourceDB1->setColumns(cols);
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    LinkGridToDataSourceBindSourceDB2 = new data::DatasetModel(dsPartenerPunctLucru, this);
    LinkGridToDataSourceBindSourceDB2->setReadOnly(true);
    // declared, so that the headings show before the first search
    QList<data::DatasetModel::Column> plCols;
    for (const char *f : {"partener", "partener_punct_lucru", "adr_pl_cod_iso_judet", "adr_pl_localitate",
                          "adr_pl_strada", "adr_pl_nr_strada", "adr_pl_adresa"})
        plCols << forms::column(f, 0);
    LinkGridToDataSourceBindSourceDB2->setColumns(plCols);
    Grid2 = ui::newGrid(this, "Grid2", LinkGridToDataSourceBindSourceDB2);

    MemoErr = wms_lists::newMemo(this, "MemoErr");
    MemoOK = wms_lists::newMemo(this, "MemoOK");

    auto *top = new QHBoxLayout;
    top->addWidget(ButtonCauta);
    top->addWidget(GroupBox1);
    top->addLayout(filterBox);
    top->addStretch(1);
    auto *plTop = new QHBoxLayout;
    plTop->addWidget(new QLabel(QStringLiteral("Puncte de lucru la partener"), this));
    plTop->addLayout(filterPl);
    plTop->addStretch(1);
    QHBoxLayout *memos = wms_lists::messageBoxes(this, MemoErr, MemoOK);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 3);
    lay->addLayout(plTop);
    lay->addWidget(Grid2, 2);
    lay->addLayout(memos, 1);

    // Each handler runs through ui::guarded, which wraps the handler call.
    connect(ButtonCauta, &QPushButton::clicked, this, ui::guarded([this] { ButtonCautaClick(); }));
    connect(Button1, &QPushButton::clicked, this, ui::guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, ui::guarded([this] { Button2Click(); }));
    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
    connect(ButtonFilterPl, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterPlClick(); }));
    ui::onFormShow(this, [this] { FormShow(); });
}

void TwParteneri::FormShow()
{
    // Set on every showing, so both grids' filters match text whatever its case.
    dsPartener->setFilterCaseInsensitive(true);
    dsPartenerPunctLucru->setFilterCaseInsensitive(true);
}

void TwParteneri::ButtonCautaClick()
{
    // Partners are refreshed before their work points, so the detail query follows the current
    // master row.
    forms::refreshOrOpen(*dsPartener);
    forms::refreshOrOpen(*dsPartenerPunctLucru);
    wms_lists::fillServices(dsWms, ComboBoxWMS, GroupBox1);
}

bool TwParteneri::postPartener(const QString &partener, bool esteFurnizor)
{
    // Receives the service's reply text, which is logged only on success.
    QString mesaj;
    try {
        fmxProcWmsCrosspoint->PostPartener(partener, esteFurnizor, mesaj);
    } catch (const std::exception &e) {
        MemoErr->appendPlainText(QStringLiteral("P  - ") + ui::errorText(e));
        return false;
    }
    MemoOK->appendPlainText(QStringLiteral("P  - ") + mesaj);
    return true;
}

void TwParteneri::postPuncteLucru(const QString &partener)
{
    // read from storage for this partner, not from the grid, which the user may move meanwhile
    data::Query puncte(dsPartenerPunctLucru->connection());
    puncte.setSQL(dsPartenerPunctLucru->sql());
    puncte.setParam(QStringLiteral("partener"), partener);
    puncte.open();
    QStringList names;
    for (puncte.first(); !puncte.eof(); puncte.next())
        names << puncte.fieldByName(QStringLiteral("partener_punct_lucru")).asString();
    // Closed before any send; only the collected names are used afterwards.
    puncte.close();
    for (const QString &punct : std::as_const(names)) {
        QString mesaj;
        try {
            // Each work point is posted on its own; a failure is logged and the next one is still
            // tried.
            fmxProcWmsCrosspoint->PostPartenerPL(partener, punct, mesaj);
            MemoOK->appendPlainText(QStringLiteral("PL - ") + mesaj);
        } catch (const std::exception &e) {
            MemoErr->appendPlainText(QStringLiteral("PL - ") + ui::errorText(e));
        }
    }
}

void TwParteneri::reloadPuncteLucru()
{
    forms::refreshOrOpen(*dsPartenerPunctLucru);
    // Deactivating and reactivating the model makes Grid2 bind to the freshly read rows.
    LinkGridToDataSourceBindSourceDB2->setActive(false);
    LinkGridToDataSourceBindSourceDB2->setActive(true);
}

void TwParteneri::Button1Click()
{
    // Both send buttons first require Crosspoint to be chosen in ComboBoxWMS, then a partner row.
    wms_lists::requireCrosspoint(ComboBoxWMS);
    forms::requireRow(*dsPartener);
    const QString partener = dsPartener->fieldByName(QStringLiteral("partener")).asString();
    // Example: with "este furnizor" checked, only the partner is sent, with esteFurnizor true;
    // with "este client" checked, the partner is sent as client and, on success, its work points
    // follow.
    if (!postPartener(partener, RadioButton1->isChecked()))
        return;
    if (!RadioButton2->isChecked())
        return;
    reloadPuncteLucru();
    postPuncteLucru(partener);
}

void TwParteneri::Button2Click()
{
    wms_lists::requireCrosspoint(ComboBoxWMS);
    forms::requireRow(*dsPartener);
    // The cursor goes to the first partner and that partner's work points are reloaded before the
    // run.
    dsPartener->first();
    reloadPuncteLucru();
    // the partners are taken before the first send: the event loop runs between partners, and
    // what the user does with the list meanwhile does not change what is sent
    struct Partener
    {
        QString name;
        bool areFF, areFC;
    };
    // Column indexes are read once, and rows are read with valueAt by row number, so the cursor
    // never moves during collection.
    const int name = dsPartener->fieldByName(QStringLiteral("partener")).index();
    const int nrFF = dsPartener->fieldByName(QStringLiteral("nr_f_f")).index();
    const int nrFC = dsPartener->fieldByName(QStringLiteral("nr_f_c")).index();
    std::vector<Partener> parteneri;
    // Only the rows recordCount reports as loaded are collected.
    for (int row = 0; row < dsPartener->recordCount(); ++row)
        parteneri.push_back({dsPartener->valueAt(row, name).toString(), !dsPartener->valueAt(row, nrFF).isNull(),
                             !dsPartener->valueAt(row, nrFC).isNull()});

    // Lives for the whole loop and is handed both send buttons.
    wms_lists::SendRun run{Button1, Button2};
    for (const Partener &p : parteneri) {
        // Example: FF only gives one send as supplier and no work points; FC only gives a client
        // send plus work points; both give both; neither gives a client send plus work points.
        if (p.areFF)
            postPartener(p.name, true);
        if (p.areFC || !p.areFF) {
            // Work points follow only a successful client send of their partner.
            if (postPartener(p.name, false))
                postPuncteLucru(p.name);
        }
        // Runs after each partner, so both logs scroll and repaint while the run is still going.
        wms_lists::scrollAndPaint(MemoErr, MemoOK);
    }
}

void TwParteneri::ButtonFilterClick()
{
    // Each grid has its own filter button and label; the label is passed to show the filter in
    // force.
    showFilterDialog(QStringLiteral("Filtru - Parteneri"), ButtonFilter, LinkGridToDataSourceBindSourceDB1, LabelFilterF);
}

void TwParteneri::ButtonFilterPlClick()
{
    showFilterDialog(QStringLiteral("Filtru - Puncte de lucru la partener"), ButtonFilterPl,
                     LinkGridToDataSourceBindSourceDB2, LabelFilterFPl);
}
