#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QPushButton;
namespace ui {
class Grid;
}

// What the two courier-cost analyses share: a period given by the caller, a header naming it,
// "Cauta", "Export", "Filter" and a read-only grid over one query of view_val_awb_art. The
// query's "total" column names its subtotal and total rows, which the grid marks.
class CheltCurieriAnalysis : public QWidget
{
    Q_OBJECT
public:
    struct Kind
    {
        const char *objectName;
        const char *queryName;
        QString header;       // followed by the period
        QString filterCaption;
        QString exportFile;
        QString sql;
        QList<data::DatasetModel::Column> columns;
    };

    CheltCurieriAnalysis(const Kind &kind, QWidget *parent);

    QDate paramDataIncep, paramDataSf; // the period, set before showing

    QLabel *LabelHeader;
    QPushButton *ButtonCauta;
    QPushButton *ButtonExport;
    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    data::Query *query;
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSource;

    void FormShow();
    void ButtonCautaClick();
    void ButtonExportClick();
    void ButtonFilterClick();

private:
    Kind m_kind;
};
