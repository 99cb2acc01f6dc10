#include "screens/couriers/u_wImportCheltAwb_Fan.h"

#include "database/u_dmCon.h"
#include "forms/FormKit.h"
#include "services/workbook/u_fmxProcConversie.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TwImportCheltAwb_Fan *wImportCheltAwb_Fan = nullptr;

namespace {

const QString kCurier = QStringLiteral("Fan Courier");

} // namespace

TwImportCheltAwb_Fan::OpenFileAsker &TwImportCheltAwb_Fan::asker()
{
    static OpenFileAsker a;
    return a;
}

void TwImportCheltAwb_Fan::setOpenFileAsker(OpenFileAsker a)
{
    asker() = std::move(a);
}

TwImportCheltAwb_Fan::TwImportCheltAwb_Fan(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wImportCheltAwb_Fan"));
    setWindowTitle(QStringLiteral("Import Cheltuiele AWB Fan Courier"));
    resize(1100, 600);

    // the members named by the workbook's header cells, case as written; rows in file order
    dsJsonFactFan = dmCon->newQuery(this, "dsJsonFactFan", QStringLiteral(
        "select 'Fan Courier'::text as firma_curier, x.\"Data\", x.\"AWB\", x.\"Expeditor\", x.\"Destinatar\", "
        "x.\"Valoare\", x.err, a.data_doc, a.tip_doc, a.nr_doc, e.nr_linie "
        "from json_array_elements(cast(:pJson as json)) with ordinality as e(obj, nr_linie) "
        "cross join lateral json_to_record(e.obj) as x(\"Data\" text, \"AWB\" text, \"Expeditor\" text, "
        "\"Destinatar\" text, \"Valoare\" text, err text) "
        "left join awb a on a.firma_curier = 'Fan Courier' and a.awb = x.\"AWB\" "
        "order by e.nr_linie, a.data_doc, a.tip_doc, a.nr_doc"));
    mtJsonFactFan = new data::MemTable(this);
    mtJsonFactFan->setObjectName(QStringLiteral("mtJsonFactFan"));
    o_upsert_un_awb_factura_curier = new data::StoredProc(dmCon->conQiv, QStringLiteral("o_upsert_un_awb_factura_curier"),
        {QStringLiteral("pfirmacurier"), QStringLiteral("pawb"), QStringLiteral("pdatafactawb"),
         QStringLiteral("pvalfaratva")}, this);
    o_upsert_un_awb_factura_curier->setObjectName(QStringLiteral("o_upsert_un_awb_factura_curier"));

    LabelTitlu = forms::newTitle(this, QStringLiteral("Import Cheltuiele AWB Fan Courier"), 1.2);
    ButtonImport = forms::newButton(this, "ButtonImport", QStringLiteral("Import"));
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(mtJsonFactFan, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({
        forms::column("firma_curier", 100), forms::column("Data", 90), forms::column("AWB", 110),
        forms::column("Expeditor", 150), forms::column("Destinatar", 150), forms::column("Valoare", 80),
        forms::column("err", 220), {QStringLiteral("data_doc"), {}, QStringLiteral("dd.MM.yyyy"), true, 85},
        forms::column("tip_doc", 60), forms::column("nr_doc", 90)});
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    auto *top = new QHBoxLayout;
    top->addWidget(LabelTitlu);
    top->addStretch(1);
    top->addWidget(ButtonImport);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);

    connect(ButtonImport, &QPushButton::clicked, this, ui::guarded([this] { ButtonImportClick(); }));
}

void TwImportCheltAwb_Fan::ButtonImportClick()
{
    const QString file = asker() ? asker()(this) : QFileDialog::getOpenFileName(this);
    if (file.isEmpty())
        throw ui::UserError(QStringLiteral("Nu s-a ales nici un fisier."));
    // a cell the database cannot hold (a NUL) refuses its row here, as the server function
    // refuses others: the list still shows it, with the reason
    QMap<int, QString> refused;
    const QString json = fmxProcConversie->OExcelInArieJson(file, 1, &refused);

    dsJsonFactFan->close();
    dsJsonFactFan->setParam(QStringLiteral("pJson"), json);
    dsJsonFactFan->open();
    mtJsonFactFan->copyFrom(*dsJsonFactFan);
    dsJsonFactFan->close();
    if (mtJsonFactFan->recordCount() == 0)
        throw ui::UserError(QStringLiteral("Foaia 1 a fisierului nu are nici un rand de importat sub capul de tabel; "
                                           "nu s-a importat nimic."));

    // each row stands by itself: one the database refuses keeps its message and the rest go on
    bool errors = false;
    auto &ds = *mtJsonFactFan;
    for (ds.first(); !ds.eof(); ds.next()) {
        const auto why = refused.constFind(ds.fieldByName(QStringLiteral("nr_linie")).asInteger());
        if (why != refused.cend()) {
            errors = true;
            ds.edit();
            ds.fieldByName(QStringLiteral("err")).setValue(*why);
            ds.post();
            continue;
        }
        try {
            o_upsert_un_awb_factura_curier->setParam(QStringLiteral("pfirmacurier"), kCurier);
            o_upsert_un_awb_factura_curier->setParam(QStringLiteral("pawb"), ds.fieldByName(QStringLiteral("AWB")).asString());
            o_upsert_un_awb_factura_curier->setParam(QStringLiteral("pdatafactawb"), ds.fieldByName(QStringLiteral("Data")).asString());
            o_upsert_un_awb_factura_curier->setParam(QStringLiteral("pvalfaratva"), ds.fieldByName(QStringLiteral("Valoare")).asString());
            o_upsert_un_awb_factura_curier->execute();
        } catch (const std::exception &e) {
            errors = true;
            ds.edit();
            ds.fieldByName(QStringLiteral("err")).setValue(ui::errorText(e));
            ds.post();
        }
    }
    ds.first();
    if (errors)
        throw ui::UserError(QStringLiteral("Exista erori. Editati fisierul Excel si reluati importul"));
    ui::showMessage(QStringLiteral("Fisierul a fost importat."));
}
