#include "screens/couriers/u_wImportCheltAwb_Fan.h"

#include "database/u_dmCon.h"
#include "forms/FormKit.h"
#include "services/couriers/CourierInvoiceImport.h"

#include "platform/ui/BusyCall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/data/DisplayFormat.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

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

    // the rows read from the workbook, each with its message, joined with the documents of its AWB
    dsJsonFactFan = dmCon->newQuery(this, "dsJsonFactFan", CourierInvoiceImport::listSql());
    mtJsonFactFan = new data::MemTable(this);
    mtJsonFactFan->setObjectName(QStringLiteral("mtJsonFactFan"));
    LabelTitlu = forms::newTitle(this, QStringLiteral("Import Cheltuiele AWB Fan Courier"), 1.2);
    ButtonImport = forms::newButton(this, "ButtonImport", QStringLiteral("Import"));
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(mtJsonFactFan, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({
        forms::column("firma_curier", 100), forms::column("Data", 90), forms::column("AWB", 110),
        forms::column("Expeditor", 150), forms::column("Destinatar", 150), forms::column("Valoare", 80),
        forms::column("err", 220), {QStringLiteral("data_doc"), {}, data::shortDateFormat(), true, 85},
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
    const QString file = asker() ? asker()(this)
                                 : QFileDialog::getOpenFileName(
                                       this, QStringLiteral("Alegeti registrul cu cheltuielile AWB Fan Courier"), QString(),
                                       QStringLiteral("Registre Excel (*.xlsx);;Toate fisierele (*)"));
    if (file.isEmpty())
        throw ui::UserError(QStringLiteral("Nu s-a ales nici un fisier."));

    // held only until the list is open: the grid's copy of a large invoice then needs no room
    // beside it
    auto reading = std::make_unique<CourierInvoiceImport>(kCurier);
    CourierInvoiceImport &import = *reading;
    ui::runBusyWork(QStringLiteral("Se citeste registrul %1...").arg(QFileInfo(file).fileName()),
                    [&](const ui::Progress &) { import.read(file); });
    // the list shows this file from here on (nothing, for a sheet without rows)
    if (mtJsonFactFan->active())
        mtJsonFactFan->emptyDataset();
    if (import.rowCount() == 0)
        throw ui::UserError(QStringLiteral("Foaia 1 a fisierului nu are nici un rand de importat sub capul de tabel; "
                                           "nu s-a importat nimic."));

    // The rows are recorded, and listed, on sessions of their own: the worker's statements never
    // meet one the window makes meanwhile on the shared connection.
    const auto session = dmCon->conQiv->twin();
    dsJsonFactFan->close();
    dsJsonFactFan->setConnection(session.get());
    const auto restore = qScopeGuard([this] {
        dsJsonFactFan->close();
        dsJsonFactFan->setConnection(dmCon->conQiv);
    });
    ui::runBusyWork(QStringLiteral("Se inregistreaza cheltuielile celor %1 randuri ale registrului...").arg(import.rowCount()),
                    [&](const ui::Progress &progress) {
                        import.record(*session, progress);
                        import.openList(*dsJsonFactFan);
                    });
    const bool refusedRows = !import.errors().isEmpty();
    reading.reset();
    mtJsonFactFan->copyFrom(*dsJsonFactFan);
    dsJsonFactFan->close();
    mtJsonFactFan->first();
    if (refusedRows)
        throw ui::UserError(QStringLiteral("Exista erori. Editati fisierul Excel si reluati importul"));
    ui::showMessage(QStringLiteral("Fisierul a fost importat."));
}
