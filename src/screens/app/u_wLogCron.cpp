/*
 * Cron log viewer, a plain QWidget over the shared dmQiv_cl->dsLogCron dataset. The date box
 * starts one week before today. Cauta binds that date to pDataLog and opens or refreshes the
 * dataset. The filter button edits the grid's filter and updates LabelFilterF. Four read-only
 * columns are declared: the log timestamp, the application, the message type and the message text.
 */
#include "screens/app/u_wLogCron.h"

#include "database/u_dmQiv_cl.h"
#include "forms/FilterButton.h"
#include "forms/FormKit.h"
#include "forms/Keyboard.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/data/DisplayFormat.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TwLogCron *wLogCron = nullptr;

TwLogCron::TwLogCron(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wLogCron"));
    setWindowTitle(QStringLiteral("wLogCron"));
    resize(900, 520);

    LabelTitlu = forms::newTitle(this, QStringLiteral("LogCron"), 1.3);
    DateEdit1 = new ui::DateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setProperty("caption", QStringLiteral("Data")); // no label beside it: the messages name it
    DateEdit1->setDisplayFormat(data::shortDateFormat());
    Button1 = forms::newButton(this, "Button1", QStringLiteral("Cauta"));
    QVBoxLayout *filterBox = forms::newFilterBox(this, ButtonFilter, LabelFilterF);

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dmQiv_cl->dsLogCron, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("data_log"), {}, data::shortDateFormat() + QStringLiteral(" HH:mm:ss"), true, 150},
        {QStringLiteral("aplic"), {}, {}, true, 150},
        {QStringLiteral("tip_mesaj"), {}, {}, true, 150},
        {QStringLiteral("mesaj"), {}, {}, true, 400},
    });
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    auto *top = new QHBoxLayout;
    top->addWidget(LabelTitlu);
    top->addSpacing(16);
    top->addWidget(DateEdit1);
    top->addWidget(Button1);
    top->addStretch(1);
    top->addLayout(filterBox);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);

    connect(Button1, &QPushButton::clicked, this, ui::guarded([this] { Button1Click(); }));
    forms::setMainButton(this, Button1); // Enter in the date box searches
    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));

    // FormCreate runs last, once DateEdit1 exists, so the default date can be set on it.
    FormCreate();
}

void TwLogCron::FormCreate()
{
    // Default start date: today minus 7 days.
    DateEdit1->setDate(QDate::currentDate().addDays(-7));
}

void TwLogCron::Button1Click()
{
    // The parameter is bound before refreshOrOpen, so a search that is run again uses the date now
    // in the box.
    dmQiv_cl->dsLogCron->setParam(QStringLiteral("pDataLog"), DateEdit1->readDate());
    forms::refreshOrOpen(*dmQiv_cl->dsLogCron);
}

void TwLogCron::ButtonFilterClick()
{
    // The grid's model is passed to the filter dialog, and LabelFilterF is updated with the
    // result.
    showFilterDialog(QStringLiteral("Filtru - LogCron"), ButtonFilter, LinkGridToDataSourceBindSourceDB1, LabelFilterF);
}
