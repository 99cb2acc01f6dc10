#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Expander.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The client-documents browser: client orders, delivery notes and invoices of the data
// module dmQiv_cl on three tabs (each with its lines, linked documents and, for notes and
// invoices, AWBs and web addresses), the documents sent to the outside warehouse and the
// invoices with their e-mail count. Created once; closing it only hides it.
//
// Every action of the form follows the same conventions, offered here as helpers: guards
// raise ui::UserError with fixed texts before anything changes, the outcome goes to
// LabelStatus, confirmations default to "No", after a change the affected lists are
// refreshed and their grids reloaded, and a Menu action collapses its expander.
class TwDocsClienti : public QWidget
{
    Q_OBJECT
public:
    explicit TwDocsClienti(QWidget *parent = nullptr);

    // ---- fixed guard texts
    static const QString msgApasatiCauta;       // "Apasati butonul \"Cauta\"." (empty list)
    static const QString msgApasatiCautaFilter; // "Apasati butonul \"Cauta\"" (list not open)
    static const QString msgComitSauCancel;     // "Apasati tasta comit sau cancel!"
    static const QString msgDocNegasit;         // "Sync Doc" target not found
    static const QString msgInCursDeImplementare;

    // ---- form level
    QTabWidget *TabControl1;
    QWidget *TabItem1;         // "Comenzi"
    QWidget *TabItem2;         // "Avize"
    QWidget *TabItem3;         // "Facturi"
    QWidget *TabItem4;         // "Facturi Externe"
    QWidget *TabItem11;        // "DocumenteWMS"
    QWidget *TabItemEmailFact; // "E-mail facturi"
    QLabel *LabelStatus;
    ui::DateEdit *DateEditCautaDocs; // from-date of every document search
    ui::DateEdit *DateEditDataInceputEmail;
    ui::DateEdit *DateEditDataSfEmail;

    QComboBox *ComboBoxRaportPrintCmdC;
    QComboBox *ComboBoxRaportPrintCmdCValuta;
    QComboBox *ComboBoxRaportPrintAvzC;
    QComboBox *ComboBoxRaportPrintAvzCValuta;
    QComboBox *ComboBoxRaportPrintFactCI;
    QComboBox *ComboBoxRaportPrintFactCIValuta;

    data::Query *dsRaportTipizate;      // fills the report combos (pTipizat, pDaNuValuta)
    data::Query *dsRapTipizateFactCIM;  // invoice e-mail report
    data::Query *dsRapTipizatDeclConf;  // declaration of conformity report

    // ---- grids and their grid links
    ui::Grid *Grid1, *Grid2, *Grid3, *Grid4, *Grid5, *Grid6, *Grid7, *Grid8, *Grid9, *Grid10, *Grid11,
        *Grid12, *Grid13;
    data::DatasetModel *LinkGridToDataSourcebsDocClientiCmdC;    // Grid3
    data::DatasetModel *LinkGridToDataSourcebsDocPozClientiCmdC; // Grid2
    data::DatasetModel *LinkGridToDataSourceBindSourceDB3;       // Grid1 dsCmdRefAvzFact
    data::DatasetModel *LinkGridToDataSourcebsDocClientiAvzC;    // Grid7
    data::DatasetModel *LinkGridToDataSourcebsDocPozClientiAvzC; // Grid6
    data::DatasetModel *LinkGridToDataSourceBindSourceDB5;       // Grid5 dsAwbAvzC
    data::DatasetModel *LinkGridToDataSourceBindSourceDB4;       // Grid4 dsDocAsocAvzC
    data::DatasetModel *LinkGridToDataSourcebsDocClientiFactCI;  // Grid11
    data::DatasetModel *LinkGridToDataSourcebsDocPozClientiFactCI; // Grid10
    data::DatasetModel *LinkGridToDataSourceBindSourceDB7;       // Grid9 dsAwbFactCI
    data::DatasetModel *LinkGridToDataSourceBindSourceDB6;       // Grid8 dsDocAsocFactCI
    data::DatasetModel *LinkGridToDataSourceBindSourceDB8;       // Grid12 dsDocStocExtern
    data::DatasetModel *LinkGridToDataSourceBindSourceDB9;       // Grid13 dsEmailFacturi

    // ---- navigators (masters 1-3, lines 4-6)
    ui::Navigator *BindNavigator1, *BindNavigator2, *BindNavigator3, *BindNavigator4, *BindNavigator5,
        *BindNavigator6;

    // ---- "Comenzi"
    QPushButton *Button1Cauta;
    ui::Expander *ExpanderMenuDoc;
    QTreeWidget *TreeViewCmdC;
    QTreeWidgetItem *TreeViewItemCmdAlteFunctiuni; // "Alte functiuni", no action
    QLabel *LabelComenzi;
    QPushButton *ButtonGenDoc, *ButtonCmdPrint, *ButtonCmdIncepeScan, *ButtonCmdVeziScanari,
        *ButtonCmdVerificaPret, *ButtonStocComercial, *ButtonCmdDtInchidere, *ButtonCmdAnulareDtInchidere,
        *ButtonCmdFilter, *ButtonExportGridComenzi;
    QToolButton *ButtonCmdEdit;
    QLabel *LabelFilterFCmd;
    QPushButton *Button1; // "Adauga articole"
    QToolButton *ButtonCmdPozEdit;
    QPushButton *ButtonCmdPozFilter;
    QLabel *LabelFilterFCmdPoz;
    QPushButton *ButtonCmdDocAsocRefresh, *ButtonCmdDocAsocSync, *ButtonCmdDocAsocSterg, *ButtonCmdDocAsocScadStoc,
        *ButtonCmdDocAsocAnulStoc;

    // ---- "Avize"
    QPushButton *Button2Cauta;
    QLabel *LabelAvize;
    QPushButton *Button16, *ButtonAvzPrint, *ButtonAvzScadeStoc, *ButtonAvzAnuleazaScadStoc, *ButtonAvzIncepeScan,
        *ButtonAvzVeziScanari, *ButtonAvzVerificaPret, *ButtonScadeStocOf, *ButtonScadeStocOfBc,
        *ButtonAvzVeziScaderea, *ButtonAvzAnuleazaScadStocBC, *ButtonAvzClientMail, *Button3, *ButtonAvzFilter,
        *ButtonExportGridAvize;
    QToolButton *ButtonAvzEdit;
    QLineEdit *EditAvzNrBC, *EditAvzDataStocBC;
    ui::Expander *ExpanderMenuAvz;
    QTreeWidget *TreeViewAvzC;
    QTreeWidgetItem *TreeViewItemMenuAvizAnularePrint, *TreeViewItemMenuAvizCopiazaAviz,
        *TreeViewItemMenuAvizCopiazaAvizInRosu, *TreeViewItemMenuAvizCopiazaAvizInNegru,
        *TreeViewItemMenuAvizEdiTrimitere, *TreeViewItemMenuAvizWmsLivreaza,
        *TreeViewItemMenuAvizWmsAnuleazaLivrarea, *TreeViewItemMenuAvizWmsRScanatPartial,
        *TreeViewItemMenuAvizAnuleazaAviz, *TreeViewItemMenuAvizDezAnuleazaAviz, *TreeViewItemMenuAvizEmitereNir,
        *TreeViewItemMenuAvizGenerareCmdWmsR;
    QLabel *LabelFilterFAvz;
    QPushButton *Button15; // "Adauga articole"
    QToolButton *ButtonAvzPozEdit;
    QPushButton *ButtonAvzPozFilter;
    QLabel *LabelFilterFAvzPoz;
    QPushButton *ButtonEmiteAwbAvzC, *ButtonEmiteAwbAvzCDpd, *ButtonEmiteAwbAvzCSmd, *ButtonPrintAwbPdfAvzC,
        *ButtonPrintAwbHtmlAvzC, *ButtonGetStatusAwbAvzC, *ButtonDeleteAwbAvzC;
    QPushButton *Button7;  // linked documents "Refresh"
    QPushButton *Button13; // linked documents "Sync Doc"
    QLineEdit *EditAvzUrlAwb, *EditAvzUrlAviz, *EditAvzUrlFact, *EditAvzUrlDConf, *EditAvzUrlCmdCL, *EditAvzUrlDispLiv,
        *EditAvzUrlCertECO, *EditAvzUrlCBNotif;
    QToolButton *EditButtonAvzUrlAwb, *EditButtonAvzUrlAviz, *EditButtonAvzUrlFact, *EditButtonAvzUrlDConf,
        *EditButtonAvzUrlCmdCL, *EditButtonAvzUrlDispLiv, *EditButtonAvzUrlCertECO, *EditButtonAvzUrlCBNotif;
    QToolButton *ClearEditButtonAvzUrlAwb, *ClearEditButtonAvzUrlAviz, *ClearEditButtonAvzUrlFact,
        *ClearEditButtonAvzUrlDConf, *ClearEditButtonAvzUrlCmdCL, *ClearEditButtonAvzUrlDispLiv,
        *ClearEditButtonAvzUrlCertECO, *ClearEditButtonAvzUrlCBNotif;
    QCheckBox *CheckBoxAvzClientulEmiteAwb;

    // ---- "Facturi"
    QPushButton *Button3Cauta;
    ui::Expander *ExpanderMenuFactCI;
    QTreeWidget *TreeViewFactCI;
    QTreeWidgetItem *TreeViewItemMenuFactAnuleazaPrint, *TreeViewItemMenuFactCopiazaFactura,
        *TreeViewItemMenuFactCopiazaFacturaInRosu, *TreeViewItemMenuFactCopiazaFacturaInNegru,
        *TreeViewItemMenuFactEdiTrimitere, *TreeViewItemMenuFactWmsLivreaza, *TreeViewItemMenuFactWmsAnuleazaLivrarea,
        *TreeViewItemMenuFactWmsRScanatPartial, *TreeViewItemMenuFactAnuleazaFactura,
        *TreeViewItemMenuFactDezAnuleazaFactura;
    QLabel *LabelFacturi;
    QPushButton *ButtonFactPrint, *ButtonFactScadeStoc, *ButtonFactAnuleazaScadStoc, *ButtonFactIncepeScan,
        *ButtonFactVeziScanari, *ButtonFactVerificaPret, *ButtonFactScadeStocOf, *ButtonFactScadeStocOfBc,
        *ButtonFactAnuleazaStocBc, *ButtonFactVeziScaderea, *Button2, *ButtonFactFilter, *ButtonExportGridFacturi;
    QToolButton *ButtonFactEdit;
    QLineEdit *Edit1; // "dtStoc BC"
    QLineEdit *Edit2; // "Numar BC asoc"
    QLabel *LabelFilterFFact;
    QPushButton *Button6; // "Adauga articole"
    QToolButton *ButtonFactPozEdit;
    QPushButton *ButtonFactPozFilter;
    QLabel *LabelFilterFFactPoz;
    QPushButton *ButtonEmiteAwbFactCI, *ButtonEmiteAwbFactCIDpd, *ButtonEmiteAwbFactCISmd, *ButtonPrintAwbPdfFactCI,
        *ButtonPrintAwbHtmlFactCI, *ButtonGetStatusAwbFactCI, *ButtonDeleteAwbFactCI;
    QPushButton *Button9;  // linked documents "Refresh"
    QPushButton *Button14; // linked documents "Sync Doc"
    QLineEdit *EditFactUrlAwb, *EditFactUrlAviz, *EditFactUrlFact, *EditFactUrlDConf, *EditFactUrlCmdCL,
        *EditFactUrlDispLiv, *EditFactUrlCertECO, *EditFactUrlCBNotif;
    QToolButton *EditButtonFactUrlAwb, *EditButtonFactUrlAviz, *EditButtonFactUrlFact, *EditButtonFactUrlDConf,
        *EditButtonFactUrlCmdCL, *EditButtonFactUrlDispLiv, *EditButtonFactUrlCertECO, *EditButtonFactUrlCBNotif;
    QToolButton *ClearEditButtonFactUrlAwb, *ClearEditButtonFactUrlAviz, *ClearEditButtonFactUrlFact,
        *ClearEditButtonFactUrlDConf, *ClearEditButtonFactUrlCmdCL, *ClearEditButtonFactUrlDispLiv,
        *ClearEditButtonFactUrlCertECO, *ClearEditButtonFactUrlCBNotif;
    QCheckBox *CheckBoxFactClientulEmiteAwb;

    // ---- "DocumenteWMS"
    QLabel *LabelDocumenteWms;
    QPushButton *Button18, *ButtonDocWmsFilter, *ButtonExport, *Button19;
    QLabel *LabelFilterFDocWms;

    // ---- "E-mail facturi"
    QLabel *LabelEmailFacturi;
    QPushButton *Button6CautaFact, *Button6SendMail, *Button20;

    // ---- handlers
    void FormCreate();
    void FormShow();
    void Button1CautaClick();
    void ButtonStocComercialClick();
    void Button2CautaClick();
    void Button3CautaClick();
    void TabItem1Click();
    void TabItem2Click();
    void TabItem3Click();
    void TabItem4Click();
    void ExpanderMenuDocClick();
    void ExpanderMenuAvzClick();
    void ExpanderMenuFactCIClick();
    void ButtonCmdFilterClick();
    void ButtonAvzFilterClick();
    void ButtonFactFilterClick();
    void ButtonExportGridComenziClick();
    void ButtonExportGridAvizeClick();
    void ButtonExportGridFacturiClick();
    void ButtonCmdDocAsocRefreshClick();
    void Button7Click();
    void Button9Click();
    void ButtonCmdDocAsocSyncClick();
    void Button13Click();
    void Button14Click();
    void Button19Click();
    void Button20Click();

    // ---- printing and e-mail (u_wDocsClienti_print.cpp)
    void ButtonCmdPrintClick();
    void ButtonAvzPrintClick();
    void ButtonFactPrintClick();
    void Button3Click(); // "DeclConf" of a delivery note
    void Button2Click(); // "DeclConf" of an invoice
    void ButtonAvzClientMailClick();
    void Button6CautaFactClick();
    void Button6SendMailClick();
    // Gives the buttons above their handlers (called once the form's controls exist).
    void connectPrintActions();
    // ---- end of printing and e-mail

    // ---- lines panels, line and header editor buttons (u_wDocsClienti_lines.cpp)
    static const QString msgDocFaraPozitii; // "Document fara pozitii."
    void Button1Click();  // "Adauga articole" on orders
    void Button15Click(); // "Adauga articole" on delivery notes
    void Button6Click();  // "Adauga articole" on invoices
    void ButtonCmdPozEditClick();
    void ButtonAvzPozEditClick();
    void ButtonFactPozEditClick();
    void ButtonCmdPozFilterClick();
    void ButtonAvzPozFilterClick();
    void ButtonFactPozFilterClick();
    void ButtonCmdEditClick();
    void ButtonAvzEditClick();
    void ButtonFactEditClick();
    // Gives the buttons above their handlers (called once the form's controls exist).
    void connectLinesActions();
    // ---- end of lines panels

    // ---- document state actions (u_wDocsClienti_state.cpp)
    void ButtonCmdIncepeScanClick();
    void ButtonAvzIncepeScanClick();
    void ButtonFactIncepeScanClick();
    void ButtonCmdVeziScanariClick();
    void ButtonAvzVeziScanariClick();
    void ButtonFactVeziScanariClick();
    void ButtonCmdVerificaPretClick();
    void ButtonAvzVerificaPretClick();
    void ButtonFactVerificaPretClick();
    void ButtonCmdDtInchidereClick();
    void ButtonCmdAnulareDtInchidereClick();
    void ButtonGenDocClick();
    void ButtonCmdDocAsocStergClick();
    void Button16Click(); // "Gen fact din avizele partenerului"
    void TreeViewItemMenuAvizAnularePrintClick();
    void TreeViewItemMenuFactAnuleazaPrintClick();
    void TreeViewItemMenuAvizAnuleazaAvizClick();
    void TreeViewItemMenuFactAnuleazaFacturaClick();
    void TreeViewItemMenuAvizDezAnuleazaAvizClick();
    void TreeViewItemMenuFactDezAnuleazaFacturaClick();
    void TreeViewItemMenuAvizCopiazaAvizInRosuClick();
    void TreeViewItemMenuAvizCopiazaAvizInNegruClick();
    void TreeViewItemMenuFactCopiazaFacturaInRosuClick();
    void TreeViewItemMenuFactCopiazaFacturaInNegruClick();
    void TreeViewItemMenuAvizEmitereNirClick();
    void TreeViewItemMenuAvizGenerareCmdWmsRClick();
    // Gives the buttons and menu entries above their handlers.
    void connectStateActions();
    // ---- end of document state actions

    // ---- stock operations (u_wDocsClienti_stock.cpp)
    void ButtonAvzScadeStocClick();
    void ButtonFactScadeStocClick();
    void ButtonAvzAnuleazaScadStocClick();
    void ButtonFactAnuleazaScadStocClick();
    void ButtonAvzAnuleazaScadStocBCClick();
    void ButtonFactAnuleazaStocBcClick();
    void ButtonScadeStocOfClick();
    void ButtonFactScadeStocOfClick();
    void ButtonScadeStocOfBcClick();
    void ButtonFactScadeStocOfBcClick();
    void ButtonAvzVeziScadereaClick();
    void ButtonFactVeziScadereaClick();
    void ButtonCmdDocAsocScadStocClick();
    void ButtonCmdDocAsocAnulStocClick();
    // Gives the buttons above their handlers (called once the form's controls exist).
    void connectStockActions();
    // ---- end of stock operations

    // ---- EDI sending (u_wDocsClienti_edi.cpp)
    void TreeViewItemMenuAvizEdiTrimitereClick();
    void TreeViewItemMenuFactEdiTrimitereClick();
    // Gives the two "EDI trimitere" entries their handlers (called once the form's controls exist).
    void connectEdiActions();
    // ---- end of EDI sending

    // ---- warehouse dispatch (u_wDocsClienti_dispatch.cpp)
    void TreeViewItemMenuAvizWmsLivreazaClick();
    void TreeViewItemMenuFactWmsLivreazaClick();
    void TreeViewItemMenuAvizWmsAnuleazaLivrareaClick();
    void TreeViewItemMenuFactWmsAnuleazaLivrareaClick();
    void TreeViewItemMenuAvizWmsRScanatPartialClick();
    void TreeViewItemMenuFactWmsRScanatPartialClick();
    // open button of a URL edit: downloads the address and opens the file
    void UrlEditButtonClick(QLineEdit *edit);
    void Button18Click();
    void TabItem11Click();
    void ButtonDocWmsFilterClick();
    void ButtonExportClick();
    // Gives the WMS entries, the URL buttons and "DocumenteWMS" their handlers.
    void connectDispatchActions();
    struct DispatchTab;
    DispatchTab dispatchTab(bool aviz) const;
    void wmsLivreaza(bool aviz);
    void wmsAnuleaza(bool aviz);
    void wmsRScanatPartial(bool aviz);
    // ---- end of warehouse dispatch

    // ---- AWB panels of "Avize" and "Facturi" (u_wDocsClienti_awb.cpp)
    void ButtonEmiteAwbAvzCClick();
    void ButtonEmiteAwbAvzCDpdClick();
    void ButtonEmiteAwbAvzCSmdClick();
    void ButtonEmiteAwbFactCIClick();
    void ButtonEmiteAwbFactCIDpdClick();
    void ButtonEmiteAwbFactCISmdClick();
    void ButtonPrintAwbPdfAvzCClick();
    void ButtonPrintAwbPdfFactCIClick();
    void ButtonPrintAwbHtmlAvzCClick();
    void ButtonPrintAwbHtmlFactCIClick();
    void ButtonGetStatusAwbAvzCClick();
    void ButtonGetStatusAwbFactCIClick();
    void ButtonDeleteAwbAvzCClick();
    void ButtonDeleteAwbFactCIClick();
    // Gives the AWB buttons of both tabs their handlers.
    void connectAwbActions();
    class AwbActions;
    // An AWB action's outcome is about the document it was done on: the status line says it
    // until the user moves to another document of that list or to another tab, or a later AWB
    // action fails.
    void setAwbStatus(data::Dataset *doc, const QString &text);
    void clearAwbStatusOnMove(data::Dataset *doc);
    void clearAwbStatusOnTab();
    void dropAwbStatus();
    void runAwbAction(bool facturi, void (AwbActions::*action)());
    data::Dataset *m_awbStatusDoc = nullptr;
    QString m_awbStatusKey;
    QString m_awbStatusText;
    // ---- end of AWB panels

    // ---- conventions shared by every action of the form
    // "Apasati butonul \"Cauta\"." when ds is closed or has no rows.
    static void requireRows(const data::Dataset *ds);
    // "Apasati tasta comit sau cancel!" while ds's current row is being edited or inserted.
    static void requireNotEditing(const data::Dataset *ds);
    // "Apasati butonul \"Cauta\"" (no full stop) when ds is not open.
    static void requireOpen(const data::Dataset *ds);
    void setStatus(const QString &text);
    void clearStatus() { setStatus(QString()); }
    QString status() const;
    // Yes/No with "No" as the default; true only for "Yes".
    static bool confirmYes(const QString &text);
    // Off and on: the grid shows the dataset's rows again.
    static void reloadGrid(data::DatasetModel *link);
    // Re-reads ds with its current parameters (a closed list is left closed) and reloads link.
    static void refreshAndReload(data::Dataset *ds, data::DatasetModel *link);
    // The re-read before an action on the master's current document: the list is refreshed and
    // reloaded, and the current row stays the document the user chose. When that document is no
    // longer in the list (deleted by another session meanwhile), the status is cleared and the
    // action is refused, so it never falls on a neighbouring row.
    void refreshChosen(data::Dataset *master, data::DatasetModel *link);
    static void openOrRefresh(data::Dataset *ds);
    void collapseMenu(ui::Expander *expander);
    bool menuExpanded(const ui::Expander *expander) const;
    // Gives a placed button or menu entry its handler: enables it and runs handler guarded on
    // a click (the error shown in a message box).
    void setAction(QAbstractButton *button, std::function<void()> handler);
    void setMenuAction(QTreeWidgetItem *item, std::function<void()> handler);
    // Runs what a menu entry does (as a click on it would); entries without an action do nothing.
    void MenuItemClick(QTreeWidgetItem *item);
    // Tab indexes of the three document kinds.
    enum TabIndex { tabComenzi = 0, tabAvize = 1, tabFacturi = 2, tabFacturiExterne = 3, tabDocumenteWms = 4,
                    tabEmailFacturi = 5 };

private:
    struct SyncTarget
    {
        QString kind;
        data::Query *master;
        data::Query *lines;
        int tab;
    };
    void search(data::Query *master, data::Query *lines);
    void tabRefresh(data::Query *master);
    void syncDoc(data::Dataset *source, const QString &dateField, const QString &kindField,
                 const QString &numberField, const QList<SyncTarget> &targets);
    void fillReportCombo(QComboBox *combo, const QString &tipizat, bool valuta);
    void showFilter(const QString &caption, QPushButton *button, data::DatasetModel *link, QLabel *label,
                    data::Dataset *ds);
    void showExport(data::Dataset *ds, const QString &fileName);
    void buildComenzi();
    void buildAvize();
    void buildFacturi();
    void buildDocumenteWms();
    void buildEmailFacturi();
    void connectHandlers();
    QHash<QTreeWidgetItem *, std::function<void()>> m_menuActions;
    // document state actions: one timestamp of the current document set or cleared
    struct StateAction
    {
        data::Query *master;
        data::DatasetModel *link;
        ui::Expander *menu;     // collapsed afterwards when set
        data::Sql *statement;
        QString field;          // the timestamp tested
        bool mustBeNull;        // precondition: field null (true) or filled (false)
        QString refusal;
        bool refusalWithNr;     // the document's number follows the refusal
        QString outcome;
        bool needsListingRight; // glEuDaNuModifDataListare
        bool scanning;          // refused for an outside warehouse
    };
    void stateAction(const StateAction &a);
    void incepeScanarea(data::Query *master, data::DatasetModel *link);
    void veziScanari(data::Query *master);
    void verificaPret(data::Query *master, data::Query *lines, data::DatasetModel *linesLink);
    void copiazaRosuNegru(data::Query *master, data::DatasetModel *link, ui::Expander *menu, bool inRosu);
};

extern TwDocsClienti *wDocsClienti;
