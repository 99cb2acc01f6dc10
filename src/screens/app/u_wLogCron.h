#pragma once

#include "platform/data/DatasetModel.h"

#include <QWidget>

namespace ui {
class DateEdit;
}
class QLabel;
class QPushButton;
namespace ui {
class Grid;
}

// The jobs log: messages the company's scheduled jobs left in log_cron, from a chosen day on.
class TwLogCron : public QWidget
{
    Q_OBJECT
public:
    explicit TwLogCron(QWidget *parent = nullptr);

    QLabel *LabelTitlu;
    ui::DateEdit *DateEdit1;   // first day shown
    QPushButton *Button1;   // "Cauta"
    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // grid link of Grid1 (dmQiv_cl->dsLogCron)

    // handlers
    void FormCreate();
    void Button1Click();
    void ButtonFilterClick();
};

extern TwLogCron *wLogCron;
