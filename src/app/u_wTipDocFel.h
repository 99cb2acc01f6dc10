#pragma once

#include "data/DatasetModel.h"
#include "data/Query.h"

#include <QDialog>

class QPushButton;
class QTableView;

// Subtypes of one document type (paramTipDoc); the caller reads tip_doc_fel of the current row.
class TwTipDocFel : public QDialog
{
    Q_OBJECT
public:
    explicit TwTipDocFel(QWidget *parent = nullptr);

    QString paramTipDoc; // the document type whose subtypes are listed

    QTableView *Grid1;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    data::Query *dsTipDocFel;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dsTipDocFel

    // handlers
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TwTipDocFel *wTipDocFel;
