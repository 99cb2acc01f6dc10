/*
 * Implements the article list screen and the wms_lists helpers declared with it. ButtonCauta opens
 * or refreshes dsArticole, then fills the WMS service combo the first time a service is found. The
 * two send buttons first check that the service is "Crosspoint" and that a row exists. They then
 * post one article, or every non-discontinued article, through fmxProcWmsCrosspoint, appending
 * each reply to the success or error box. Closing hands pending editor input to dsArticole and is
 * refused while the dataset is still in Edit or Insert state.
 */
#include "screens/stock/u_wArticole.h"

#include "database/u_dmCon.h"
#include "forms/FilterButton.h"
#include "forms/FormKit.h"
#include "forms/u_wExportDataSet.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/data/FieldLink.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Navigator.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

TwArticole *wArticole = nullptr;

namespace wms_lists {

void requireCrosspoint(QComboBox *combo)
{
    // The comparison is exact and case-sensitive. An empty combo has empty text, so it throws too,
    // with nothing after "pentru ".
    if (combo->currentText() != QLatin1String("Crosspoint"))
        throw ui::UserError(QStringLiteral("Functie indisponibila pentru ") + combo->currentText());
}

void fillServices(data::Query *dsWms, QComboBox *combo, QWidget *group)
{
    // Once filled, the combo is never reloaded by later searches.
    if (combo->count() > 0)
        return;
    // The query is opened, read once and closed again. Each wms_serviciu row becomes one item, in
    // the query's order.
    dsWms->open();
    for (dsWms->first(); !dsWms->eof(); dsWms->next())
        combo->addItem(dsWms->fieldByName(QStringLiteral("wms_serviciu")).asString());
    dsWms->close();
    // With no rows the group keeps its earlier state, which the constructor sets to disabled.
    // Because the combo is still empty, the next search tries again.
    if (combo->count() > 0) {
        combo->setCurrentIndex(0);
        group->setEnabled(true);
    }
}

void scrollAndPaint(QPlainTextEdit *a, QPlainTextEdit *b)
{
    // Scrolls each box to its last line so the newest reply is visible.
    for (QPlainTextEdit *m : {a, b})
        m->verticalScrollBar()->setValue(m->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
}

QPlainTextEdit *newMemo(QWidget *parent, const char *name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    return m;
}

static QWidget *titled(QWidget *parent, const QString &title, QWidget *inner)
{
    // Adding inner to the box's layout reparents it into the group box, so a memo created on the
    // screen ends up inside its titled group.
    auto *box = new QGroupBox(title, parent);
    auto *l = new QVBoxLayout(box);
    l->addWidget(inner);
    return box;
}

QHBoxLayout *messageBoxes(QWidget *parent, QPlainTextEdit *err, QPlainTextEdit *ok)
{
    auto *memos = new QHBoxLayout;
    memos->addWidget(titled(parent, QStringLiteral("Mesaje de eroare"), err));
    memos->addWidget(titled(parent, QStringLiteral("Mesaje de succes"), ok));
    return memos;
}

// Disables every given button and keeps the list, so the destructor re-enables exactly the same
// ones.
SendRun::SendRun(std::initializer_list<QWidget *> buttons) : m_buttons(buttons)
{
    for (QWidget *b : m_buttons)
        b->setEnabled(false);
}

SendRun::~SendRun()
{
    // Runs when the owning scope ends, including when it is left by an exception from the send
    // loop.
    for (QWidget *b : m_buttons)
        b->setEnabled(true);
}

} // namespace wms_lists

TwArticole::TwArticole(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wArticole"));
    setWindowTitle(QStringLiteral("Articole"));
    resize(1100, 650);

    dsArticole = dmCon->newQuery(this, "dsArticole",
        QStringLiteral("select articol, da_nu_stocabil, cod_art, cod_bare, cod_ean, discontinued, data_ins, "
                       "cod_la_producator, da_nu_urm_lot, um, um_coresp, coef_um_coresp, nr_unitati_pe_rand, "
                       "nr_randuri_pe_palet, cod_bare_um_coresp from articol order by articol"));
    // The key articol is also the first grid column, where it is read-only, so existing keys are
    // not edited in the grid.
    dsArticole->setUpdatingTable(QStringLiteral("articol"));
    dsArticole->setKeyFields({QStringLiteral("articol")});
    dsArticole->setRequiredFields({QStringLiteral("articol"), QStringLiteral("da_nu_stocabil"), QStringLiteral("um"),
                                   QStringLiteral("discontinued"), QStringLiteral("data_ins")});
    dsWms = dmCon->newQuery(this, "dsWms", QStringLiteral("select * from wms_serviciu order by wms_serviciu"));

    ButtonCauta = forms::newButton(this, "ButtonCauta", QStringLiteral("Cauta"));
    GroupBoxWMS = new QGroupBox(QStringLiteral("Trimite la WMS"), this);
    GroupBoxWMS->setObjectName(QStringLiteral("GroupBoxWMS"));
    // Stays disabled until fillServices finds at least one service.
    GroupBoxWMS->setEnabled(false);
    ComboBoxWMS = new QComboBox(GroupBoxWMS);
    ComboBoxWMS->setObjectName(QStringLiteral("ComboBoxWMS"));
    ButtonCatreWMS = forms::newButton(GroupBoxWMS, "ButtonCatreWMS", QStringLiteral("Articol Selectat"));
    ButtonTrimiteTotLaWMS = forms::newButton(GroupBoxWMS, "ButtonTrimiteTotLaWMS", QStringLiteral("Articole Active"));
    auto *wl = new QHBoxLayout(GroupBoxWMS);
    wl->addWidget(ComboBoxWMS);
    wl->addWidget(ButtonCatreWMS);
    wl->addWidget(ButtonTrimiteTotLaWMS);

    Navigator1 = new ui::Navigator(dsArticole, this);
    Navigator1->setObjectName(QStringLiteral("Navigator1"));
    QVBoxLayout *filterBox = forms::newFilterBox(this, ButtonFilter, LabelFilterF);
    Button1 = forms::newButton(this, "Button1", QStringLiteral("Export grid"));

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsArticole, this);
    // Builds a Column in the order field, header, a default third member, read-only flag, width.
    // The header is empty unless h is given; the defaults are width 0, no header and editable.
    auto col = [](const char *f, int w = 0, const char *h = nullptr, bool ro = false) {
        return data::DatasetModel::Column{QString::fromLatin1(f), h ? QString::fromLatin1(h) : QString(), {}, ro, w};
    };
    // nr_unitati_pe_rand is shown under the header nr_baxuri_pe_rand. data_ins is read-only, like
    // articol.
    LinkGridToDataSourceBindSourceDB1->setColumns({
        col("articol", 500, nullptr, true), col("da_nu_stocabil"), col("cod_art"), col("cod_bare"), col("cod_ean"),
        col("cod_la_producator"), col("da_nu_urm_lot"), col("um"), col("um_coresp"), col("coef_um_coresp"),
        col("cod_bare_um_coresp"), col("nr_unitati_pe_rand", 0, "nr_baxuri_pe_rand"), col("nr_randuri_pe_palet"),
        col("discontinued"), col("data_ins", 0, nullptr, true),
    });
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1, true);

    MemoMesajeErr = wms_lists::newMemo(this, "MemoMesajeErr");
    MemoMesajeOk = wms_lists::newMemo(this, "MemoMesajeOk");

    auto *top = new QHBoxLayout;
    top->addWidget(ButtonCauta);
    top->addWidget(GroupBoxWMS);
    top->addWidget(Navigator1);
    top->addLayout(filterBox);
    top->addWidget(Button1);
    top->addStretch(1);
    QHBoxLayout *memos = wms_lists::messageBoxes(this, MemoMesajeErr, MemoMesajeOk);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    // With stretch factors 3 and 1, the grid takes three quarters of the spare height and the
    // message boxes one quarter.
    lay->addWidget(Grid1, 3);
    lay->addLayout(memos, 1);

    connect(ButtonCauta, &QPushButton::clicked, this, ui::guarded([this] { ButtonCautaClick(); }));
    connect(ButtonCatreWMS, &QPushButton::clicked, this, ui::guarded([this] { ButtonCatreWMSClick(); }));
    connect(ButtonTrimiteTotLaWMS, &QPushButton::clicked, this, ui::guarded([this] { ButtonTrimiteTotLaWMSClick(); }));
    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
    connect(Button1, &QPushButton::clicked, this, ui::guarded([this] { Button1Click(); }));
    ui::onFormShow(this, [this] { FormShow(); });
}

void TwArticole::FormShow()
{
    dsArticole->setFilterCaseInsensitive(true);
}

void TwArticole::closeEvent(QCloseEvent *event)
{
    // Pending editor input is handed to dsArticole before FormClose checks its state.
    data::FieldLink::commitPending(dsArticole);
    // The close is accepted only when runGuarded reports success. The UserError that FormClose
    // throws on an unsaved row keeps the window open.
    if (ui::runGuarded([this] { FormClose(); }))
        event->accept();
    else
        event->ignore();
}

void TwArticole::FormClose()
{
    // Only Edit and Insert block closing; any other state lets the window close.
    const auto st = dsArticole->state();
    if (st == data::DatasetState::Edit || st == data::DatasetState::Insert)
        throw ui::UserError(QStringLiteral("Apasati Commit sau RollBack."));
}

void TwArticole::ButtonCautaClick()
{
    forms::refreshOrOpen(*dsArticole);
    // Services are loaded only after a search, so the WMS group stays disabled until the first
    // Cauta.
    wms_lists::fillServices(dsWms, ComboBoxWMS, GroupBoxWMS);
}

void TwArticole::postArticol(const QString &articol)
{
    // PostArticol fills mesaj as an output parameter, and the reply goes to the success box. Any
    // std::exception is caught and written to the error box with an "err=" prefix. As a result,
    // one failing article does not stop a send-all run.
    QString mesaj;
    try {
        fmxProcWmsCrosspoint->PostArticol(articol, mesaj);
        MemoMesajeOk->appendPlainText(mesaj);
    } catch (const std::exception &e) {
        MemoMesajeErr->appendPlainText(QStringLiteral("err=") + ui::errorText(e));
    }
}

void TwArticole::ButtonCatreWMSClick()
{
    // The service is checked first, then the current row.
    wms_lists::requireCrosspoint(ComboBoxWMS);
    forms::requireRow(*dsArticole);
    postArticol(dsArticole->fieldByName(QStringLiteral("articol")).asString());
}

void TwArticole::ButtonTrimiteTotLaWMSClick()
{
    wms_lists::requireCrosspoint(ComboBoxWMS);
    forms::requireRow(*dsArticole);
    // the active articles are taken before the first send: the event loop runs between sends,
    // and what the user does with the list meanwhile does not change what is sent
    const int articol = dsArticole->fieldByName(QStringLiteral("articol")).index();
    const int discontinued = dsArticole->fieldByName(QStringLiteral("discontinued")).index();
    QStringList active;
    for (int row = 0; row < dsArticole->recordCount(); ++row)
        if (!dsArticole->valueAt(row, discontinued).toBool())
            active << dsArticole->valueAt(row, articol).toString();

    // Both send buttons stay disabled until run goes out of scope at the end of this method.
    wms_lists::SendRun run{ButtonCatreWMS, ButtonTrimiteTotLaWMS};
    // std::as_const keeps the range-for from detaching the QStringList.
    for (const QString &a : std::as_const(active)) {
        postArticol(a);
        // Runs after each article, so the replies appear and the screen repaints as the run goes.
        wms_lists::scrollAndPaint(MemoMesajeErr, MemoMesajeOk);
    }
}

void TwArticole::ButtonFilterClick()
{
    // The filter dialog works on the grid's model and shows its state in LabelFilterF.
    showFilterDialog(QStringLiteral("Filtru - Articole"), ButtonFilter, LinkGridToDataSourceBindSourceDB1, LabelFilterF);
}

void TwArticole::Button1Click()
{
    showExportDialog(dsArticole, QStringLiteral("ExportArticole"));
}
