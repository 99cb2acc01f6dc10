/*
 * Imports a FAN Courier expense workbook in two busy calls: CourierInvoiceImport reads the file,
 * then records its rows on a twin session of conQiv and opens the resulting list into
 * dsJsonFactFan. The rows are copied into mtJsonFactFan, which the grid shows, and dsJsonFactFan
 * is closed again. Scope guards make sure every exit does two things: it tells LabelFisier when
 * the chosen file was not listed, and it returns dsJsonFactFan to conQiv. A stop, refused rows and
 * an empty workbook are reported only after the label and the list are updated.
 */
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
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>
#include <optional>

TwImportCheltAwb_Fan *wImportCheltAwb_Fan = nullptr;

namespace {

// The courier name that each import is made for.
const QString kCurier = QStringLiteral("Fan Courier");

} // namespace

// A function-local static: one asker for every instance, built at first use and empty until a test
// installs one.
TwImportCheltAwb_Fan::OpenFileAsker &TwImportCheltAwb_Fan::asker()
{
    static OpenFileAsker a;
    return a;
}

void TwImportCheltAwb_Fan::setOpenFileAsker(OpenFileAsker a)
{
    // Moving in an empty function makes ButtonImportClick fall back to the file dialog.
    asker() = std::move(a);
}

TwImportCheltAwb_Fan::TwImportCheltAwb_Fan(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wImportCheltAwb_Fan"));
    setWindowTitle(QStringLiteral("Import Cheltuiele AWB Fan Courier"));
    resize(1100, 600);

    // the rows read from the workbook, each with its message, joined with the documents of its AWB
    dsJsonFactFan = dmCon->newQuery(this, "dsJsonFactFan", CourierInvoiceImport::listSql());
    // The grid shows this copy, not dsJsonFactFan, because that query is closed and returned to
    // conQiv after each import.
    mtJsonFactFan = new data::MemTable(this);
    mtJsonFactFan->setObjectName(QStringLiteral("mtJsonFactFan"));
    LabelTitlu = forms::newTitle(this, QStringLiteral("Import Cheltuiele AWB Fan Courier"), 1.2);
    ButtonImport = forms::newButton(this, "ButtonImport", QStringLiteral("Import"));
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(mtJsonFactFan, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    // Only data_doc has an explicit display format, the short date one.
    LinkGridToDataSourceBindSourceDB1->setColumns({
        forms::column("Rand", 50), forms::column("firma_curier", 100), forms::column("Data", 90),
        forms::column("AWB", 110), forms::column("Expeditor", 150), forms::column("Destinatar", 150),
        forms::column("Valoare", 80), forms::column("err", 220),
        {QStringLiteral("data_doc"), {}, data::shortDateFormat(), true, 85}, forms::column("tip_doc", 60),
        forms::column("nr_doc", 90)});
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);
    // "Rand" numbers the rows as the workbook does; the grid's own numbers would not
    Grid1->verticalHeader()->hide();
    LabelFisier = new QLabel(QStringLiteral("Lista este goala: apasati \"Import\" si alegeti registrul."), this);
    LabelFisier->setObjectName(QStringLiteral("LabelFisier"));
    LabelFisier->setWordWrap(true);
    LabelFisier->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MemoErr = new QPlainTextEdit(this);
    MemoErr->setObjectName(QStringLiteral("MemoErr"));
    MemoErr->setReadOnly(true);
    MemoErr->setFixedHeight(MemoErr->fontMetrics().lineSpacing() * 3 + 12);

    auto *top = new QHBoxLayout;
    top->addWidget(LabelTitlu);
    top->addStretch(1);
    top->addWidget(ButtonImport);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(LabelFisier);
    lay->addWidget(Grid1, 1);
    lay->addWidget(MemoErr);

    connect(ButtonImport, &QPushButton::clicked, this, ui::guarded([this] { ButtonImportClick(); }));
    // structureChanged is needed too, because copyFrom and emptyDataset replace the rows and do
    // not necessarily move the current row.
    connect(mtJsonFactFan, &data::Dataset::currentChanged, this, [this] { showCurrentRow(); });
    connect(mtJsonFactFan, &data::Dataset::structureChanged, this, [this] { showCurrentRow(); });
}

void TwImportCheltAwb_Fan::showCurrentRow()
{
    // A closed or empty table clears the message box.
    if (!mtJsonFactFan->active() || mtJsonFactFan->isEmpty()) {
        MemoErr->clear();
        return;
    }
    const QString err = mtJsonFactFan->fieldByName(QStringLiteral("err")).asString();
    // Row 7 with an empty err shows "Randul 7 al registrului: inregistrat."
    MemoErr->setPlainText(QStringLiteral("Randul %1 al registrului: %2")
                              .arg(mtJsonFactFan->fieldByName(QStringLiteral("Rand")).asString(),
                                   err.isEmpty() ? QStringLiteral("inregistrat.") : err));
}

void TwImportCheltAwb_Fan::notListed(const QString &file)
{
    // An empty m_listed means no file has been listed yet.
    LabelFisier->setText(QStringLiteral("Registrul %1 nu apare in lista (vezi mesajul); ").arg(QFileInfo(file).fileName())
                         + (m_listed.isEmpty() ? QStringLiteral("lista este goala.")
                                               : QStringLiteral("lista arata tot ") + m_listed));
}

void TwImportCheltAwb_Fan::ButtonImportClick()
{
    const QString file = asker() ? asker()(this)
                                 : QFileDialog::getOpenFileName(
                                       this, QStringLiteral("Alegeti registrul cu cheltuielile AWB Fan Courier"), QString(),
                                       QStringLiteral("Registre Excel (*.xlsx);;Toate fisierele (*)"));
    // The cancel is reported before the scope guard exists, so LabelFisier keeps its previous
    // text.
    if (file.isEmpty())
        throw ui::UserError(QStringLiteral("Nu s-a ales nici un fisier."));
    const QFileInfo info(file);
    const QString named = QStringLiteral("registrul %1 (din %2)").arg(info.fileName(), info.absolutePath());
    // until the list shows this file, it shows the one before, and says so
    bool listed = false;
    // The guard runs on every exit, including throws from read, record or openList. listed is set
    // only on the two paths that change the list.
    const auto saySo = qScopeGuard([&] {
        if (!listed)
            notListed(file);
    });

    // held only until the list is open: the grid's copy of a large invoice then needs no room
    // beside it
    auto reading = std::make_unique<CourierInvoiceImport>(kCurier);
    CourierInvoiceImport &import = *reading;
    ui::runBusyWork(QStringLiteral("Se citeste registrul %1...").arg(info.fileName()),
                    [&](const ui::Progress &) { import.read(file); });
    // An empty workbook also empties the list shown earlier, so the label and the grid agree.
    if (import.rowCount() == 0) {
        if (mtJsonFactFan->active())
            mtJsonFactFan->emptyDataset();
        listed = true;
        m_listed = named + QStringLiteral(": nu are nici un rand de importat.");
        LabelFisier->setText(QStringLiteral("Lista arata ") + m_listed);
        throw ui::UserError(QStringLiteral("Foaia 1 a fisierului nu are nici un rand de importat sub capul de tabel; "
                                           "nu s-a importat nimic."));
    }

    // The rows are recorded, and listed, on sessions of their own: the worker's statements never
    // meet one the window makes meanwhile on the shared connection.
    const auto session = dmCon->conQiv->twin();
    dsJsonFactFan->close();
    // The restore guard closes the query and rebinds it to conQiv on any exit, before the twin
    // session is destroyed.
    dsJsonFactFan->setConnection(session.get());
    const auto restore = qScopeGuard([this] {
        dsJsonFactFan->close();
        dsJsonFactFan->setConnection(dmCon->conQiv);
    });
    // a stop asked for from the notice: the rows recorded so far are listed, then its message
    std::optional<CourierInvoiceImport::Stopped> stopped;
    ui::runBusyWork(
        QStringLiteral("Se inregistreaza cheltuielile celor %1 randuri ale registrului...").arg(import.rowCount()),
        [&](const ui::Progress &progress) {
            // The stop is caught inside the worker so that openList still lists the rows recorded
            // so far. It is thrown again only after the label is set.
            try {
                import.record(*session, progress);
            } catch (const CourierInvoiceImport::Stopped &e) {
                stopped = e;
            }
            import.openList(*dsJsonFactFan);
        },
        [&] { import.stop(); });
    const int rows = import.rowCount(), recorded = import.recordedCount(), refused = import.refusedCount(),
              notSent = import.notSentCount();
    QStringList refusedRows; // the first few, as the workbook numbers them
    // Up to the first ten error keys, in key order, are turned into workbook row numbers. With 13
    // refused rows, ten numbers are followed by "si inca 3".
    for (auto it = import.errors().keyBegin(); it != import.errors().keyEnd() && refusedRows.size() < 10; ++it)
        refusedRows << QString::number(import.workbookRow(*it));
    if (refused > refusedRows.size())
        refusedRows << QStringLiteral("si inca %1").arg(refused - refusedRows.size());
    // The counts and row numbers are taken first because reset destroys the import.
    reading.reset();
    mtJsonFactFan->copyFrom(*dsJsonFactFan);
    dsJsonFactFan->close();
    mtJsonFactFan->first();
    listed = true;
    m_listed = named + QStringLiteral(". Randuri: %1; inregistrate: %2; refuzate: %3").arg(rows).arg(recorded).arg(refused)
               + (notSent ? QStringLiteral("; netrimise: %1 (importul a fost oprit)").arg(notSent) : QString())
               + u'.';
    LabelFisier->setText(QStringLiteral("Lista arata ") + m_listed);
    // A stop takes precedence over the refused-rows message; its own message is shown instead.
    if (stopped)
        throw *stopped;
    if (refused)
        throw ui::UserError(QStringLiteral("Exista erori. Editati fisierul Excel si reluati importul\n"
                                           "Randuri inregistrate: %1; refuzate: %2 (%3 %4 din registru).")
                                .arg(recorded)
                                .arg(refused)
                                .arg(refused == 1 ? QStringLiteral("randul") : QStringLiteral("randurile"),
                                     refusedRows.join(QStringLiteral(", "))));
    // Reached only when the recording was neither stopped nor had any row refused.
    ui::showMessage(QStringLiteral("Fisierul a fost importat."));
}
