#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QWidget>

namespace ui {
class DateEdit;
}
class QLabel;
class QPushButton;
namespace ui {
class Grid;
}

// The AWBs the couriers invoiced in a period, and the way to the cost import and analyses.
class TwAnalizaCheltCurieri : public QWidget
{
    Q_OBJECT
public:
    explicit TwAnalizaCheltCurieri(QWidget *parent = nullptr);

    QLabel *LabelTitlu;
    ui::DateEdit *DateEditDataIncep;  // "Data inceput"
    ui::DateEdit *DateEditDataSf;     // "Data sfarsit"
    QPushButton *ButtonCauta;      // "Cauta"
    QPushButton *ButtonImportFan;  // "Import cheltuieli AWB Fan Courier"
    QPushButton *ButtonAnalizaArt; // "Analiza cheltuieli pe articole"
    QPushButton *ButtonAnalizaBrand; // "Analiza cheltuieli pe brand"
    QPushButton *ButtonAsociazaDoc;  // "Asociaza Document"
    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    data::Query *dsAwb;
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1;

    void FormCreate();
    void ButtonCautaClick();
    void ButtonFilterClick();
    void ButtonImportFanClick();
    void ButtonAnalizaArtClick();
    void ButtonAnalizaBrandClick();
    void ButtonAsociazaDocClick();
};

extern TwAnalizaCheltCurieri *wAnalizaCheltCurieri;
