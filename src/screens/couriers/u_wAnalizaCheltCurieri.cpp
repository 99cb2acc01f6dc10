/*
 * Lists the AWBs whose courier invoice date falls in the period in the two date boxes, and opens
 * the cost import and the two cost analyses. FormCreate, run last in the constructor, sets the
 * boxes to the first of the current month and today. "Cauta", or Enter in a date box, binds them
 * into dsAwb and opens or refreshes it. The analysis buttons hand the same two dates to the shared
 * article or brand window, which keeps them until its own "Cauta". "Asociaza Document" only checks
 * the current row.
 */
#include "screens/couriers/u_wAnalizaCheltCurieri.h"

#include "database/u_dmCon.h"
#include "forms/FilterButton.h"
#include "forms/FormKit.h"
#include "forms/Keyboard.h"
#include "screens/couriers/u_wAnalizaCheltCurieriArt.h"
#include "screens/couriers/u_wAnalizaCheltCurieriBrand.h"
#include "screens/couriers/u_wImportCheltAwb_Fan.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/data/DisplayFormat.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TwAnalizaCheltCurieri *wAnalizaCheltCurieri = nullptr;

namespace {

// The short date format is also the one the grids use, so typed dates and shown dates read alike.
ui::DateEdit *newDateEdit(QWidget *parent, const char *name)
{
    auto *d = new ui::DateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(data::shortDateFormat());
    return d;
}

// Copies the period into the analysis window without running its query; that window searches only
// at its own "Cauta".
void showAnalysis(CheltCurieriAnalysis *form, const QDate &dataIncep, const QDate &dataSf)
{
    // Set before showing, so the FormShow that the showing runs already names this period.
    form->paramDataIncep = dataIncep;
    form->paramDataSf = dataSf;
    // a window already open is not shown again: its header must name the new period now, or it
    // would announce one period over the results of another
    if (form->isVisible())
        form->FormShow();
    ui::showNonModal(form);
}

} // namespace

TwAnalizaCheltCurieri::TwAnalizaCheltCurieri(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wAnalizaCheltCurieri"));
    setWindowTitle(QStringLiteral("Analiza cheltuieli curieri"));
    resize(1200, 640);

    // "between" includes both ends, so an AWB invoiced on the end date is listed.
    dsAwb = dmCon->newQuery(this, "dsAwb", QStringLiteral(
        "select * from awb where data_awb_fact between :pDataIncep and :pDataSf "
        "order by data_awb_fact, data_awb, awb, firma_curier"));

    LabelTitlu = forms::newTitle(this, QStringLiteral("Analiza cheltuieli curieri"), 1.3);
    DateEditDataIncep = newDateEdit(this, "DateEditDataIncep");
    DateEditDataSf = newDateEdit(this, "DateEditDataSf");
    ButtonCauta = forms::newButton(this, "ButtonCauta", QStringLiteral("Cauta"));
    ButtonImportFan = forms::newButton(this, "ButtonImportFan", QStringLiteral("Import cheltuieli AWB Fan Courier"));
    ButtonAnalizaArt = forms::newButton(this, "ButtonAnalizaArt", QStringLiteral("Analiza cheltuieli pe articole"));
    ButtonAnalizaBrand = forms::newButton(this, "ButtonAnalizaBrand", QStringLiteral("Analiza cheltuieli pe brand"));
    ButtonAsociazaDoc = forms::newButton(this, "ButtonAsociazaDoc", QStringLiteral("Asociaza Document"));
    QVBoxLayout *filterBox = forms::newFilterBox(this, ButtonFilter, LabelFilterF);

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsAwb, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    // Computed once and used for both date columns; data_status adds hours and minutes to it.
    const QString date = data::shortDateFormat();
    // "#,##0.00" shows thousands separators and two decimals: 1234.5 reads 1,234.50.
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("data_awb_fact"), {}, date, true, 90}, forms::column("firma_curier", 100),
        forms::column("awb", 120), {QStringLiteral("val_fara_tva"), {}, QStringLiteral("#,##0.00"), true, 90},
        {QStringLiteral("data_doc"), {}, date, true, 85}, forms::column("tip_doc", 60), forms::column("nr_doc", 90),
        forms::column("status", 160), {QStringLiteral("data_status"), {}, data::shortDateFormat() + QStringLiteral(" HH:mm"), true, 120},
        forms::column("tip_flux_awb", 90), forms::column("tip_awb", 80), forms::column("loc_emitere_awb", 100)});
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    auto *period = new QFormLayout;
    period->addRow(QStringLiteral("Data inceput"), DateEditDataIncep);
    period->addRow(QStringLiteral("Data sfarsit"), DateEditDataSf);
    // Cauta and Asociaza Document share column 0, the import sits in column 1, and the two
    // analyses are stacked in column 2.
    auto *actions = new QGridLayout;
    actions->addWidget(ButtonCauta, 0, 0);
    actions->addWidget(ButtonAsociazaDoc, 1, 0);
    actions->addWidget(ButtonImportFan, 0, 1);
    actions->addWidget(ButtonAnalizaArt, 0, 2);
    actions->addWidget(ButtonAnalizaBrand, 1, 2);
    auto *top = new QHBoxLayout;
    top->addWidget(LabelTitlu);
    top->addSpacing(12);
    top->addLayout(period);
    top->addLayout(actions);
    top->addStretch(1);
    top->addLayout(filterBox);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);

    connect(ButtonCauta, &QPushButton::clicked, this, ui::guarded([this] { ButtonCautaClick(); }));
    forms::setMainButton(this, ButtonCauta); // Enter in a date box searches
    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
    connect(ButtonImportFan, &QPushButton::clicked, this, ui::guarded([this] { ButtonImportFanClick(); }));
    connect(ButtonAnalizaArt, &QPushButton::clicked, this, ui::guarded([this] { ButtonAnalizaArtClick(); }));
    connect(ButtonAnalizaBrand, &QPushButton::clicked, this, ui::guarded([this] { ButtonAnalizaBrandClick(); }));
    connect(ButtonAsociazaDoc, &QPushButton::clicked, this, ui::guarded([this] { ButtonAsociazaDocClick(); }));

    // Runs after the date boxes exist; it fills them but does not search, so the grid stays empty
    // until "Cauta".
    FormCreate();
}

void TwAnalizaCheltCurieri::FormCreate()
{
    // On the 17th of a month the boxes read from the 1st to the 17th; on the 1st both boxes hold
    // the same day.
    const QDate today = QDate::currentDate();
    DateEditDataIncep->setDate(QDate(today.year(), today.month(), 1));
    DateEditDataSf->setDate(today);
}

void TwAnalizaCheltCurieri::ButtonCautaClick()
{
    // The boxes are read at click time, so dates edited after a search take effect only at the
    // next search.
    dsAwb->setParam(QStringLiteral("pDataIncep"), DateEditDataIncep->readDate());
    dsAwb->setParam(QStringLiteral("pDataSf"), DateEditDataSf->readDate());
    forms::refreshOrOpen(*dsAwb);
}

void TwAnalizaCheltCurieri::ButtonFilterClick()
{
    showFilterDialog(QStringLiteral("Filtru - Analiza cheltuieli curieri"), ButtonFilter,
                     LinkGridToDataSourceBindSourceDB1, LabelFilterF);
}

void TwAnalizaCheltCurieri::ButtonImportFanClick()
{
    // Shows the shared import window; no period is passed to it.
    ui::showNonModal(wImportCheltAwb_Fan);
}

void TwAnalizaCheltCurieri::ButtonAnalizaArtClick()
{
    // Reads the boxes at click time, so the window gets whatever dates the boxes hold now, not
    // those of the last search.
    showAnalysis(wAnalizaCheltCurieriArt, DateEditDataIncep->readDate(), DateEditDataSf->readDate());
}

void TwAnalizaCheltCurieri::ButtonAnalizaBrandClick()
{
    showAnalysis(wAnalizaCheltCurieriBrand, DateEditDataIncep->readDate(), DateEditDataSf->readDate());
}

// Linking a document to an AWB that has none is not part of this screen yet; one that
// already has its document is refused.
void TwAnalizaCheltCurieri::ButtonAsociazaDocClick()
{
    // With no current row nothing is checked; a row whose data_doc is null passes without a
    // message.
    if (forms::hasRow(*dsAwb) && !dsAwb->fieldByName(QStringLiteral("data_doc")).isNull())
        throw ui::UserError(QStringLiteral("AWB-ul are document asociat"));
}
