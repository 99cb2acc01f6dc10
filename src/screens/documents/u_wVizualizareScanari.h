#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class Grid;
}

// A document's articles against what the mobile terminals scanned for it; the scans can be
// turned into document lines.
class TwVizualizareScanari : public QWidget
{
    Q_OBJECT
public:
    explicit TwVizualizareScanari(QWidget *parent = nullptr);

    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;

    // Each window reads its own document: copies of the data module's two scans queries, so an
    // older window keeps showing the document its buttons act on.
    data::Query *dsViewScanareStoc;
    data::Query *dsDocPozMarfaTM;

    QLineEdit *EditDataDoc, *EditTipDoc, *EditNrDoc;
    QPushButton *ButtonGenPlus;  // "Genereaza pozitii document(+)"
    QPushButton *ButtonGenMinus; // "Genereaza pozitii document(-)"
    QLabel *LabelArticole;       // "Articole document"
    QPushButton *ButtonFilter1;
    QLabel *LabelFilterF1;
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // dsViewScanareStoc
    QLabel *LabelScanari;                                   // "Scanari articole"
    QPushButton *ButtonFilter2;
    QLabel *LabelFilterF2;
    ui::Grid *Grid2;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB2; // dsDocPozMarfaTM

    void FormShow();
    void ButtonGenPlusClick();
    void ButtonGenMinusClick();
    void ButtonFilter1Click();
    void ButtonFilter2Click();

private:
    void generate(bool cantPlus);
};

// Created at start-up and again by every opening click of its callers.
extern TwVizualizareScanari *wVizualizareScanari;
