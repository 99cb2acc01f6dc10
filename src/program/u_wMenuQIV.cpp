/*
 * The main window shows a login strip that, once the login dialog returns OK, gives way to a
 * company name and a tree menu of screens. Each menu item keeps its name in Qt::UserRole.
 * m_screens maps the items that have a screen to the action opening it; items without one, and
 * groups left empty by that, are hidden. Clicks, double-clicks and Enter on the tree all lead to
 * ItemClick, and this window's event filter also makes the help label clickable. After login a
 * database listener turns named events into desktop notifications, and closing the window settles
 * pending edits, writes an audit row and emits closed.
 */
#include "program/u_wMenuQIV.h"

#include "database/u_dmCon.h"
#include "screens/app/u_mLogin.h"
#include "screens/app/u_wLogCron.h"
#include "screens/couriers/u_wAnalizaCheltCurieri.h"
#include "screens/couriers/u_wAwbMultiDoc.h"
#include "screens/documents/u_wAvizeNefacturate.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/stock/u_wArticole.h"
#include "screens/stock/u_wDocsStoc.h"
#include "screens/stock/u_wParteneri.h"
#include "screens/stock/u_wVerifArticolLotDataExpirare.h"
#include "settings/AppConfig.h"

#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notifier.h"
#include "platform/ui/PendingEdits.h"
#include "platform/ui/Shell.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// Assigned by createInstances; this is the single instance the rest of the program reaches.
TwMenuQIV *wMenuQIV = nullptr;

const QString TwMenuQIV::versionText = QStringLiteral("qiv v.2025-04-15");
// The only event name the alerter listens for; each one received becomes a desktop notification.
const QString TwMenuQIV::crosspointEvent = QStringLiteral("wms crosspoint scanat partial");

namespace {

const char *const versionStyle = "color: tomato;";

// With no parent the item goes to the top level of tree; name is kept in Qt::UserRole, apart from
// the shown text.
QTreeWidgetItem *menuItem(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &name, const QString &text)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, name);
    return item;
}

} // namespace

TwMenuQIV::TwMenuQIV(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wMenuQIV"));
    setWindowTitle(QStringLiteral("MenuQIV"));
    // This is only a starting size; WindowFit fits the window into the screen when it is shown.
    resize(420, 640);

    // --- the Login strip
    Layout1 = new QWidget(this);
    Layout1->setObjectName(QStringLiteral("Layout1"));
    // The fixed vertical policy keeps the strip at its own height.
    Layout1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Button1 = new QPushButton(QStringLiteral("Login"), Layout1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setMinimumWidth(96);
    Label1 = new QLabel(versionText + QStringLiteral("  "), Layout1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setStyleSheet(QString::fromLatin1(versionStyle));
    auto *strip = new QHBoxLayout(Layout1);
    strip->setContentsMargins(8, 8, 8, 8);
    strip->addWidget(Button1);
    strip->addStretch(1);
    strip->addWidget(Label1);

    // --- after the login
    Layout2 = new QWidget(this);
    Layout2->setObjectName(QStringLiteral("Layout2"));
    Label2 = new QLabel(versionText, Layout2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2->setStyleSheet(QString::fromLatin1(versionStyle));
    LabelNumeFirma = new QLabel(QStringLiteral("Nume firma"), Layout2);
    LabelNumeFirma->setObjectName(QStringLiteral("LabelNumeFirma"));
    QFont big = LabelNumeFirma->font();
    // 1.4 times the inherited size: 10 pt becomes 14 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    LabelNumeFirma->setFont(big);
    LabelNumeFirma->setWordWrap(true);
    TreeView1 = new QTreeWidget(Layout2);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setAlternatingRowColors(true);
    TreeView1->setRootIsDecorated(true);
    TreeView1->setIndentation(18);
    TreeView1->setUniformRowHeights(true);
    TreeView1->setStyleSheet(QStringLiteral("QTreeView::item { padding: 4px 2px; }"));
    TreeView1->setIconSize(QSize(18, 18));
    QFont menuFont = TreeView1->font();
    // 1.1 times the inherited size: 10 pt becomes 11 pt.
    menuFont.setPointSizeF(menuFont.pointSizeF() * 1.1);
    TreeView1->setFont(menuFont);
    LabelLinkDocumentatie = new QLabel(QStringLiteral("Vezi documentatie utilizare"), Layout2);
    LabelLinkDocumentatie->setObjectName(QStringLiteral("LabelLinkDocumentatie"));
    LabelLinkDocumentatie->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelLinkDocumentatie->setCursor(Qt::PointingHandCursor);
    LabelLinkDocumentatie->setStyleSheet(QStringLiteral("color: palette(link); text-decoration: underline;"));
    // A QLabel has no clicked signal; this window's eventFilter turns a left-button release on it
    // into LabelLinkDocumentatieClick.
    LabelLinkDocumentatie->installEventFilter(this);

    auto *body = new QVBoxLayout(Layout2);
    body->setContentsMargins(10, 8, 10, 10);
    body->setSpacing(6);
    body->addWidget(Label2);
    body->addWidget(LabelNumeFirma);
    // Stretch 1 gives the tree all the height the other three widgets leave.
    body->addWidget(TreeView1, 1);
    body->addWidget(LabelLinkDocumentatie);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(Layout1);
    // While Layout2 is hidden the layout skips it, and the trailing stretch takes the spare
    // height. Button1Click later sets that stretch's factor to 0 so the menu takes it all.
    lay->addWidget(Layout2, 1);
    lay->addStretch(1); // keeps the Login strip at the top until the menu takes the room

    // Built on dmCon->conQiv, so dmCon must exist before this window. It stays inactive until a
    // login succeeds.
    PgAlerterCrosspoint = new data::Alerter(dmCon->conQiv, this);
    PgAlerterCrosspoint->setObjectName(QStringLiteral("PgAlerterCrosspoint"));
    PgAlerterCrosspoint->setEvents({crosspointEvent});
    connect(PgAlerterCrosspoint, &data::Alerter::event, this,
            [this](const QString &name, int pid, const QString &payload) {
                // Called inside ui::runGuarded, like the other handlers of this window.
                ui::runGuarded([&] { PgAlerterCrosspointEvent(name, pid, payload); });
            });

    // The tree is built while the window is hidden; icons wait until the tree is first shown.
    buildMenu();

    connect(Button1, &QPushButton::clicked, this, ui::guarded([this] { Button1Click(); }));
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { ui::runGuarded([&] { ItemClick(item); }); });
    // a double-click opens a screen as a click does; on a group it only opens or closes it once
    TreeView1->setExpandsOnDoubleClick(false);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // For a screen entry this opens it again after the click already did; group entries are
        // toggled only by the click.
        if (m_screens.contains(item))
            ui::runGuarded([&] { ItemClick(item); });
    });
    TreeView1->installEventFilter(this); // Enter on an entry: as a click

    // Hides Layout2, so the window starts with the login strip alone.
    FormCreate();
}

void TwMenuQIV::buildMenu()
{
    Documente = menuItem(TreeView1, nullptr, QStringLiteral("Documente"), QStringLiteral("Documente"));
    Clienti = menuItem(TreeView1, Documente, QStringLiteral("Clienti"), QStringLiteral("Clienti"));
    CmdAvzFact = menuItem(TreeView1, Clienti, QStringLiteral("CmdAvzFact"), QStringLiteral("CmdAvzFact"));
    AvizeNefacturate = menuItem(TreeView1, Clienti, QStringLiteral("AvizeNefacturate"), QStringLiteral("Avize Nefacturate"));
    Stoc = menuItem(TreeView1, Documente, QStringLiteral("Stoc"), QStringLiteral("Stoc"));
    AwbMultiDocument = menuItem(TreeView1, Documente, QStringLiteral("AwbMultiDocument"), QStringLiteral("Awb - MultiDocument"));
    Functii = menuItem(TreeView1, nullptr, QStringLiteral("Functii"), QStringLiteral("Functii"));
    LogCron = menuItem(TreeView1, Functii, QStringLiteral("LogCron"), QStringLiteral("LogCron"));
    Articole = menuItem(TreeView1, nullptr, QStringLiteral("Articole"), QStringLiteral("Articole"));
    Parteneri = menuItem(TreeView1, nullptr, QStringLiteral("Parteneri"), QStringLiteral("Parteneri"));
    Analiza = menuItem(TreeView1, nullptr, QStringLiteral("Analiza"), QStringLiteral("Analiza"));
    CheltuieliCurieri = menuItem(TreeView1, Analiza, QStringLiteral("CheltuieliCurieri"), QStringLiteral("Cheltuieli Curieri"));
    Verificari = menuItem(TreeView1, nullptr, QStringLiteral("Verificari"), QStringLiteral("Verificari"));
    ArticolLotDataExpirare = menuItem(TreeView1, Verificari, QStringLiteral("ArticolLotDataExpirare"),
                                      QStringLiteral("Articol, lot, data expirare"));

    // Each screen adds its line here when it exists.
    m_screens.insert(LogCron, [this] { LogCronClick(); });
    // Shows the instance made at start-up; nothing is created here.
    m_screens.insert(Articole, [] { ui::showNonModal(wArticole); });
    m_screens.insert(Parteneri, [] { ui::showNonModal(wParteneri); });
    m_screens.insert(ArticolLotDataExpirare, [] { ui::showNonModal(wVerifArticolLotDataExpirare); });
    m_screens.insert(AwbMultiDocument, [] { ui::showNonModal(wAwbMultiDoc); });
    m_screens.insert(Stoc, [] { ui::showNonModal(wDocsStoc); });
    m_screens.insert(CheltuieliCurieri, [this] { CheltuieliCurieriClick(); });
    m_screens.insert(CmdAvzFact, [] { ui::showNonModal(wDocsClienti); });
    m_screens.insert(AvizeNefacturate, [] { ui::showNonModal(wAvizeNefacturate); });

    // This must follow the inserts, because visibility is read from m_screens.
    updateMenuVisibility();
    // Groups start closed; a click on a group's name opens it.
    TreeView1->collapseAll();
}

// Items whose screen is not part of the program yet stay out of sight, and so do groups left
// empty by that.
void TwMenuQIV::updateMenuVisibility()
{
    // std::function lets the lambda call itself for each child.
    std::function<bool(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *item) {
        bool show = m_screens.contains(item);
        for (int i = 0; i < item->childCount(); ++i)
            show = visit(item->child(i)) || show;
        item->setHidden(!show);
        return show;
    };
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        visit(TreeView1->topLevelItem(i));
}

void TwMenuQIV::setMenuIcons()
{
    // Set before the work, so the eventFilter makes the icons only once.
    m_menuIconsSet = true;
    // made once for all the items
    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon screenIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        (*it)->setIcon(0, (*it)->childCount() ? groupIcon : screenIcon);
}

void TwMenuQIV::FormCreate()
{
    Layout2->hide();
}

bool TwMenuQIV::loggedIn() const
{
    // isHidden reads the explicit hide flag, so this holds even while the window itself is not
    // shown.
    return !Layout2->isHidden();
}

void TwMenuQIV::Button1Click()
{
    // The result comes to the callback; anything but mrOk leaves the login strip in place.
    ui::showModal(mLogin, [this](int result) {
        if (result != ui::mrOk)
            return;
        Layout1->hide();
        Layout2->show();
        // Index 2 is the trailing stretch added in the constructor; setting it to 0 gives Layout2
        // all the spare height.
        if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
            box->setStretch(2, 0);
        // the company name goes up first, so a listener that cannot start leaves it right
        LabelNumeFirma->setText(dmCon->glNumeFirma);
        // Events reach PgAlerterCrosspointEvent only after a successful login.
        PgAlerterCrosspoint->setActive(true);
    });
}

void TwMenuQIV::ItemClick(QTreeWidgetItem *item)
{
    // A null item does nothing.
    if (!item)
        return;
    // An item with a screen opens it; otherwise a group toggles, and a leaf without a screen,
    // hidden anyway, does nothing.
    auto it = m_screens.constFind(item);
    if (it != m_screens.constEnd())
        (*it)();
    else if (item->childCount() > 0)
        item->setExpanded(!item->isExpanded()); // a group opens and closes on a click on its name
}

void TwMenuQIV::LogCronClick()
{
    ui::showNonModal(wLogCron);
}

void TwMenuQIV::CheltuieliCurieriClick()
{
    ui::showNonModal(wAnalizaCheltCurieri);
}

QString TwMenuQIV::helpUrl()
{
    // Built on each call from AppConfig::webHost, over https.
    return QStringLiteral("https://") + AppConfig::webHost() + QStringLiteral("/help_qiv/DocumentatieUtilizare_wQiv.html");
}

void TwMenuQIV::LabelLinkDocumentatieClick()
{
    ui::openUrlOrFile(helpUrl()); // a failure to open it is not reported
}

void TwMenuQIV::PgAlerterCrosspointEvent(const QString &eventName, int senderPid, const QString &payload)
{
    Q_UNUSED(senderPid);
    // Every event gets the same notification name; the event name becomes the title and the
    // payload the text.
    ui::notify(QStringLiteral("nume"), eventName, payload);
}

void TwMenuQIV::FormClose()
{
    // The audit row is written only after a login.
    if (loggedIn())
        dmCon->writeAuditRow(QStringLiteral("out"));
}

void TwMenuQIV::closeEvent(QCloseEvent *event)
{
    // closing the main window ends the process: no row being edited anywhere is dropped unasked
    if (!ui::settlePendingEdits()) {
        // When settling is refused, the close is ignored and the window stays open.
        event->ignore();
        return;
    }
    ui::runGuarded([this] { FormClose(); });
    event->accept();
    // startProgram connects this signal to quit with a queued connection, so the process ends only
    // after this handler returns.
    emit closed();
}

bool TwMenuQIV::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LabelLinkDocumentatie && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ui::runGuarded([this] { LabelLinkDocumentatieClick(); });
        // Consumed, so the label does nothing else with the release.
        return true;
    }
    // The tree is first shown after login, so icons are made only then.
    if (watched == TreeView1 && event->type() == QEvent::Show && !m_menuIconsSet)
        setMenuIcons();
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Without a current item, the key goes on to the tree.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && TreeView1->currentItem()) {
            ui::runGuarded([this] { ItemClick(TreeView1->currentItem()); });
            // Returning true keeps the tree from handling the key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
