#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
namespace ui {
class Grid;
}

// The partner list with its work points and invoice counts; partners (as supplier or client)
// and their work points are sent to the WMS, the replies pile up in the two message boxes.
class TwParteneri : public QWidget
{
    Q_OBJECT
public:
    explicit TwParteneri(QWidget *parent = nullptr);

    data::Query *dsPartener;
    data::Query *dsPartenerPunctLucru; // detail of dsPartener on partener
    data::Query *dsWms;

    QPushButton *ButtonCauta;
    QGroupBox *GroupBox1; // "WMS"
    QComboBox *ComboBoxWMS;
    QPushButton *Button1; // "Trimite partener Selectat"
    QRadioButton *RadioButton1; // "este furnizor"
    QRadioButton *RadioButton2; // "este client"
    QPushButton *Button2; // "Trimite tot"
    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    QPushButton *ButtonFilterPl;
    QLabel *LabelFilterFPl;
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1;
    ui::Grid *Grid2;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB2;
    QPlainTextEdit *MemoErr;
    QPlainTextEdit *MemoOK;

    void ButtonCautaClick();
    void Button1Click();
    void Button2Click();
    void ButtonFilterClick();
    void ButtonFilterPlClick();
    void FormShow();

private:
    // "P  - " lines; true when the partner was accepted.
    bool postPartener(const QString &partener, bool esteFurnizor);
    // Every work point of the current partner, "PL - " lines.
    void postPuncteLucru(const QString &partener);
    void reloadPuncteLucru();
};

extern TwParteneri *wParteneri;
