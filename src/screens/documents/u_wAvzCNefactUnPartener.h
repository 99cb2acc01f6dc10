#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class DateEdit;
class Grid;
class Navigator;
}

// One partner's delivery notes that await an invoice: the user ticks notes and makes one
// invoice of them, cumulated per article or not. The list lives in a temporary table of the
// company session, which is held open exactly while the dialog is shown.
class TwAvzCNefactUnPartener : public QDialog
{
    Q_OBJECT
public:
    explicit TwAvzCNefactUnPartener(QWidget *parent = nullptr);

    QString pPartener; // set by the caller before showing

    QLabel *LabelTitlu;
    ui::DateEdit *DateEdit1;
    QLineEdit *EditNrDoc;
    QPushButton *ButtonSelectatiTot; // "Selectati tot"
    QPushButton *ButtonDeselectati;  // "Deselectati"
    ui::Navigator *BindNavigator1;   // moves in the list; edits, posts and cancels a tick
    QPushButton *ButtonGenCumulat;   // "Generare factura din avize cumulat"
    QPushButton *ButtonGenNecumulat; // "Generare factura din avize necumulat"
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1;

    data::Sql *PgSQLAvizeNefacturate;
    data::Sql *PgSQLDropTableAvizeNefact;
    data::Sql *PgSQLSelect;
    data::Sql *PgSQLDeselect;
    data::Query *dsAvizeNefacturate;
    data::StoredProc *o_generare_factc_din_avzc_cumulat;
    data::StoredProc *o_generare_factc_din_avzc_necumulat;

    // Prepares the dialog, shows it modally and returns when it closed (the session ended).
    void ShowModal();

    // handlers
    void FormShow();
    void FormClose();
    void ButtonSelectatiTotClick();
    void ButtonDeselectatiClick();
    void ButtonGenCumulatClick();
    void ButtonGenNecumulatClick();

private:
    void genereaza(data::StoredProc *proc);
};

extern TwAvzCNefactUnPartener *wAvzCNefactUnPartener;
