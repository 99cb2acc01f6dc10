#pragma once

#include "forms/PickerDialog.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace ui {
class Grid;
}

// Article picker: three lists (in stock in the user's warehouses, services, stockable
// articles); each "Select" adds the current article to the selection dsSelected with quantity
// 1. The caller copies dsSelected on OK and empties it; after Cancel the selection stays.
class TmArticolCauta : public PickerDialog
{
    Q_OBJECT
public:
    explicit TmArticolCauta(QWidget *parent = nullptr);

    QTabWidget *TabControl1;
    // tab "In stoc"
    QPushButton *Button3; // "Search"
    QComboBox *ComboBoxCriteriuFiltruInStoc;
    QLineEdit *Edit1;
    QPushButton *Button2; // "Select"
    ui::Grid *GridInStoc;
    // tab "Servicii"
    QPushButton *Button4; // "Search"
    QComboBox *ComboBoxCriteriuFiltruServicii;
    QLineEdit *Edit2;
    QPushButton *Button1; // "Select"
    ui::Grid *GridServicii;
    // tab "Stocabile"
    QPushButton *Button9; // "Search"
    QComboBox *ComboBoxCriteriuFiltruStocabile;
    QLineEdit *Edit3;
    QPushButton *Button7; // "Select"
    ui::Grid *GridStocabile;
    // selection
    ui::Grid *GridSelected;
    QPushButton *Button8; // "Delete"
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

    data::Query *dsArtInStoc;
    data::Query *dsArtServ;
    data::Query *dsArtStocabile;
    data::MemTable *dsSelected; // cant, articol, proc_tva
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // GridInStoc - dsArtInStoc
    data::DatasetModel *LinkGridToDataSourceBindSourceDB2; // GridServicii - dsArtServ
    data::DatasetModel *LinkGridToDataSourceBindSourceDB3; // GridStocabile - dsArtStocabile
    data::DatasetModel *LinkGridToDataSourceBindSourceDB4; // GridSelected - dsSelected

    // handlers
    void FormShow() override;
    void Button3Click();
    void Button4Click();
    void Button9Click();
    void ComboBoxCriteriuFiltruInStocChange();
    void ComboBoxCriteriuFiltruServiciiChange();
    void ComboBoxCriteriuFiltruStocabileChange();
    void Edit1ChangeTracking();
    void Edit2ChangeTracking();
    void Edit3ChangeTracking();
    void Button2Click();
    void Button1Click();
    void Button7Click();
    void Button8Click();

private:
    struct Tab
    {
        data::Query *ds;
        QComboBox *criterion;
        QLineEdit *edit;
        data::DatasetModel *link;
    };
    Tab inStoc() const { return {dsArtInStoc, ComboBoxCriteriuFiltruInStoc, Edit1, LinkGridToDataSourceBindSourceDB1}; }
    Tab servicii() const { return {dsArtServ, ComboBoxCriteriuFiltruServicii, Edit2, LinkGridToDataSourceBindSourceDB2}; }
    Tab stocabile() const
    {
        return {dsArtStocabile, ComboBoxCriteriuFiltruStocabile, Edit3, LinkGridToDataSourceBindSourceDB3};
    }
    QWidget *buildTab(const Tab &tab, QPushButton *search, QPushButton *select, ui::Grid *grid);
    void search(const Tab &tab);
    void criterionChanged(const Tab &tab);
    void filterChanged(const Tab &tab);
    void selectFrom(const Tab &tab);
};

extern TmArticolCauta *mArticolCauta;

// What the document browsers do with the picker.
namespace browser {

// "Adauga articole": shows the article picker and appends each chosen article (articol, cant)
// as a line of lines' current master; fill sets the line's further fields from the selection row
// before the line is posted. An article leaves the selection as soon as its line is stored, so
// after a failure (shown in a message box, the pending line cancelled, the earlier lines kept)
// the selection holds exactly the articles still to add. Afterwards the lines are re-read.
using FillLine = std::function<void(data::Dataset &line, const data::Dataset &selected)>;
void addArticles(data::Dataset *lines, data::DatasetModel *gridLink, const FillLine &fill);

} // namespace browser
