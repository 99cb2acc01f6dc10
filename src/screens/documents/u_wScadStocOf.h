#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class Grid;
}

// Consumption by offer: for each stock line of a document the lots that can serve it; the
// user types how much to take from each lot and the whole choice goes to the server.
class TwScadStocOf : public QDialog
{
    Q_OBJECT
public:
    explicit TwScadStocOf(QWidget *parent = nullptr);

    // the document, set by the caller before showing
    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;
    QString pMagSursa; // heading only

    data::Query *dsDocPoz;      // the document's stock lines
    data::Query *dsOferta;      // lots offered for the current line's document
    data::MemTable *FDMemTable1; // the lot-selection table, detail of dsDocPoz on scv

    QLabel *LabelTitlu;
    ui::Grid *GridDocPoz;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // upper grid
    QLabel *LabelDisponibil;                               // "Disponibil in Stoc"
    ui::Grid *GridOferta;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB2; // lower grid
    QLabel *LabelSumCantSelectata;
    QLineEdit *EditSumCantSelectata;
    QPushButton *ButtonScadeStoc;

    void FormShow();
    void ButtonScadeStocClick(); // throws on failure; the button's click closes with OK after it

    // Sum of cant_selectata over the lots of the current line (null when none was typed).
    QVariant SumCantSelectata() const;
    // The lot-selection table as sent to the server.
    QString selectionJson();

private:
    void updateSum();
};

extern TwScadStocOf *wScadStocOf;
