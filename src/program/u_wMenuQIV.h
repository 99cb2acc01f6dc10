#pragma once

#include "platform/data/Alerter.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The main window: a Login strip until a user logs in, then the company name and the menu of
// every screen. After the login it shows the company database's "wms crosspoint scanat
// partial" notifications on the desktop.
class TwMenuQIV : public QWidget
{
    Q_OBJECT
public:
    explicit TwMenuQIV(QWidget *parent = nullptr);

    QWidget *Layout1; // the Login strip
    QPushButton *Button1;
    QLabel *Label1;
    QWidget *Layout2; // everything after the login
    QLabel *Label2;
    QLabel *LabelNumeFirma;
    QTreeWidget *TreeView1;
    QLabel *LabelLinkDocumentatie;
    data::Alerter *PgAlerterCrosspoint;

    // menu items, in display order
    QTreeWidgetItem *Documente;
    QTreeWidgetItem *Clienti;
    QTreeWidgetItem *CmdAvzFact;
    QTreeWidgetItem *AvizeNefacturate;
    QTreeWidgetItem *Stoc;
    QTreeWidgetItem *AwbMultiDocument;
    QTreeWidgetItem *Functii;
    QTreeWidgetItem *LogCron;
    QTreeWidgetItem *Articole;
    QTreeWidgetItem *Parteneri;
    QTreeWidgetItem *Analiza;
    QTreeWidgetItem *CheltuieliCurieri;
    QTreeWidgetItem *Verificari;
    QTreeWidgetItem *ArticolLotDataExpirare;

    static const QString versionText;
    static const QString crosspointEvent;

    // handlers
    void FormCreate();
    void Button1Click();
    void LogCronClick();
    void CheltuieliCurieriClick();
    void LabelLinkDocumentatieClick();
    void PgAlerterCrosspointEvent(const QString &eventName, int senderPid, const QString &payload);
    void FormClose();

    // Whether a user has logged in (the menu part is shown).
    bool loggedIn() const;
    // What a click on the item does; items without a screen only group.
    void ItemClick(QTreeWidgetItem *item);
    // The help page of the maker's web site.
    static QString helpUrl();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void updateMenuVisibility();
    // The items' icons, set when the menu first shows (after the login): the style decodes
    // every size of an icon's images, a cost the start-up need not pay.
    void setMenuIcons();
    bool m_menuIconsSet = false;
    // Screens reachable from the menu: item -> handler. An item appears once its screen exists.
    QHash<QTreeWidgetItem *, std::function<void()>> m_screens;
};

extern TwMenuQIV *wMenuQIV;
