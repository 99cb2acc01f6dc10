#pragma once

#include "data/DatasetModel.h"
#include "data/Query.h"

#include <QDialog>

class QPushButton;
class QTableView;

// Document-group picker; the caller reads gr_doc of the current row.
class TwGrDocCauta : public QDialog
{
    Q_OBJECT
public:
    explicit TwGrDocCauta(QWidget *parent = nullptr);

    QTableView *Grid1;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    data::Query *dsGrDoc;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dsGrDoc

    // handlers
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TwGrDocCauta *wGrDocCauta;
