#pragma once

#include "forms/PickerDialog.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

class DocEditorForm;
class QLineEdit;
class QPushButton;
namespace ui {
class Grid;
}

// Partner picker: all active partners or those active lately, with the work points of the
// current partner. "Select" leaves the choice in dmCon (SelPartener, SelPartenerPL,
// SelPartenerMonedaDefault).
class TmParteneriCauta : public PickerDialog
{
    Q_OBJECT
public:
    explicit TmParteneriCauta(QWidget *parent = nullptr);

    QPushButton *Button1; // "Search (toti)"
    QPushButton *Button3; // "Search (activi in ultimele 3 luni)"
    QLineEdit *Edit1;     // partner filter
    ui::Grid *Grid1;    // partners
    ui::Grid *Grid2;    // work points of the current partner
    QPushButton *Button2; // "Select"
    QPushButton *ButtonCancel;

    data::Query *dsParteneri;
    data::Query *dsPartenerPL;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - dsParteneri
    data::DatasetModel *LinkGridToDataSourceBindSourceDB2; // Grid2 - dsPartenerPL

    static const QString sqlToti;
    static const QString sqlActivi;

    // handlers
    void FormShow() override;
    void Button1Click();
    void Button3Click();
    void Edit1ChangeTracking();
    void Button2Click();

private:
    void search(const QString &sql);
};

extern TmParteneriCauta *mParteneriCauta;

// The partner lookup of a document editor: partner, work point and the partner's currency
// (else "Lei") into its row, the rate emptied; display shows the partner.
void pickPartner(DocEditorForm *editor, QLineEdit *display);
