#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QWidget>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace ui {
class DateEdit;
class Expander;
class Grid;
class Navigator;
} // namespace ui

// The stock-documents browser: stock documents of dmQiv_stoc from a date on, with their lines,
// the documents each was made from and made, the supplier invoice's typed and computed totals,
// and the actions on the current document (stock, printing, scanning, the outside warehouse,
// generation of warehouse orders and supplier documents, price check, editors). Created once;
// closing it only hides it. Actions report in LabelStatus; refusals are message boxes.
class TwDocsStoc : public QWidget
{
    Q_OBJECT
public:
    explicit TwDocsStoc(QWidget *parent = nullptr);

    static const QString title;

    // ---- top
    QLabel *LabelTitlu;
    QLabel *LabelStatus;
    ui::DateEdit *DateEditCautaDocs;
    QPushButton *ButtonCauta;
    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    QToolButton *ButtonStocCmdWmsR; // header editor
    QComboBox *ComboBoxTipDoc;      // kind of a newly inserted document
    ui::Navigator *BindNavigator1;
    data::Query *dsRaportTipizate; // reports of the current document's kind
    ui::Grid *GridRaport;
    data::DatasetModel *LinkGridToDataSourcedsRaportTipizate;
    QPushButton *ButtonPrint, *ButtonAnuleazaPrint;
    QPushButton *Button1; // "Scade Stoc"
    QPushButton *Button2; // "Anuleaza Stoc"
    QPushButton *ButtonBtVeziScaderea, *ButtonVeziScanari, *ButtonGenDoc, *ButtonBtScadeStocOf;
    QPushButton *Button5; // "Genereaza CmdWmsR din Cmd_F"
    ui::Expander *ExpanderMenuStoc;
    QTreeWidget *TreeViewMenuStoc;
    QTreeWidgetItem *TreeViewItemAwbTrimitere, *TreeViewItemAwbFan, *TreeViewItemAwbNemo,
        *TreeViewItemIncepeScanare, *TreeViewItemWmsTransmite, *TreeViewItemWmsAnuleaza;

    // ---- documents
    ui::Grid *GridDocStoc;
    data::DatasetModel *LinkGridToDataSourcedsDocStoc;

    // ---- links between documents
    ui::Grid *GridDocSurse;
    data::DatasetModel *LinkGridToDataSourcedsDocCreareSurse;
    QPushButton *ButtonSyncSurse;
    ui::Grid *GridDocDest;
    data::DatasetModel *LinkGridToDataSourcedsDocCreareDest;
    QPushButton *ButtonSyncDest;
    QLabel *LabelTipDoc;
    QPushButton *ButtonDifTrMarfa;
    QGroupBox *GroupBoxFacturaFurnizor; // "Valoare DocumentFurnizor/Calculata/Diferente"

    // ---- lines
    ui::Navigator *BindNavigator2;
    QPushButton *ButtonFilterPoz;
    QLabel *LabelFilterFPoz;
    QToolButton *Button3; // line editor
    QPushButton *Button4; // "Adauga articole"
    QPushButton *ButtonVerificaPreturi, *ButtonExport;
    ui::Grid *GridDocPozStoc;
    data::DatasetModel *LinkGridToDataSourcedsDocPozStoc;

    // ---- handlers
    void FormCreate();
    void ButtonCautaClick();
    void ComboBoxTipDocChange() {} // the combo only gives a new document its kind
    void ExpanderMenuStocClick();
    void Button1Click();
    void Button2Click();
    void ButtonBtScadeStocOfClick();
    void ButtonBtVeziScadereaClick();
    void ButtonVeziScanariClick();
    void ButtonVerificaPreturiClick();
    void ButtonPrintClick();
    void ButtonAnuleazaPrintClick();
    void Button5Click();
    void ButtonGenDocClick();
    void ButtonStocCmdWmsRClick();
    void Button3Click();
    void Button4Click();
    void ButtonDifTrMarfaClick();
    void ButtonSyncSurseClick();
    void ButtonSyncDestClick();
    void ButtonFilterClick();
    void ButtonFilterPozClick();
    void ButtonExportClick();
    void TreeViewItemAwbTrimitereClick();
    void TreeViewItemIncepeScanareClick();
    void TreeViewItemWmsTransmiteClick();
    void TreeViewItemWmsAnuleazaClick();
    // Runs what a menu entry does, as a click on it would.
    void MenuItemClick(QTreeWidgetItem *item);

    void setStatus(const QString &text);
    void clearStatus() { setStatus(QString()); }
    QString status() const;
    // GroupBoxFacturaFurnizor for a supplier invoice, ButtonDifTrMarfa for a supplier note made
    // from a warehouse order: the data module's after-scroll rule, applied after a search too.
    void updateLinkArea();

private:
    // The grids, navigators and bound boxes on dmQiv_stoc's datasets (made after this form at
    // start-up): on construction when the module exists, else when first shown.
    void bindDataModule();
    bool m_bound = false;
    struct SupplierRow
    {
        QLineEdit *typed;
        QString typedField;
        QLineEdit *computed;
        QString computedField;
        QLineEdit *difference;
        QString differenceField;
    };
    QList<SupplierRow> m_supplierRows;

    enum class Posted { Required, Refused };
    // G1-G4 of the stock buttons, in that order.
    void requireStockDocument(Posted rule) const;
    // Refresh the list: dsDocStoc re-read and its grid reloaded.
    void refreshList();
    // The same before an action on the current document, which stays the chosen one; refused
    // when another session deleted it meanwhile.
    void refreshChosenDocument();
    void syncDoc(data::Dataset *links, const QString &dateField, const QString &kindField,
                 const QString &numberField);
    void build();
    void connectHandlers();
};

extern TwDocsStoc *wDocsStoc;
