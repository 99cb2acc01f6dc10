/*
 * Tests the main menu window and the start-up of the program. It covers what shows before and
 * after login, audit rows written at login and close, cancelled and half-failed logins, and
 * desktop notifications raised from a database channel. It also covers the help link, the menu
 * tree against its table, and the order in which createInstances makes the single instances. The
 * last tests open entries by keyboard and mouse and close the window with rows still being edited.
 * ui::ScriptedDialogs answers modal forms with scripts and records errors, messages,
 * confirmations, notifications and opened links instead of showing them.
 */
#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "database/u_dmQiv_stoc.h"
#include "forms/u_mFilterDs.h"
#include "forms/u_wExportDataSet.h"
#include "program/Instances.h"
#include "program/u_wMenuQIV.h"
#include "screens/app/u_mArticolCauta.h"
#include "screens/app/u_mLogin.h"
#include "screens/app/u_mMonedaCauta.h"
#include "screens/app/u_mParteneriCauta.h"
#include "screens/app/u_wComIntCauta.h"
#include "screens/app/u_wComisionarCauta.h"
#include "screens/app/u_wDocRefCauta.h"
#include "screens/app/u_wGrDocCauta.h"
#include "screens/app/u_wLocalitateJudetTara.h"
#include "screens/app/u_wLogCron.h"
#include "screens/app/u_wMagazieCauta.h"
#include "screens/app/u_wModLivrareMarfaCauta.h"
#include "screens/app/u_wTipDocFel.h"
#include "screens/app/u_wTransportatorCauta.h"
#include "screens/couriers/u_wAnalizaCheltCurieri.h"
#include "screens/couriers/u_wAnalizaCheltCurieriArt.h"
#include "screens/couriers/u_wAnalizaCheltCurieriBrand.h"
#include "screens/couriers/u_wAwbDpdTrimite.h"
#include "screens/couriers/u_wAwbFanCourierTrimite.h"
#include "screens/couriers/u_wAwbMultiDoc.h"
#include "screens/couriers/u_wAwbSamedayTrimite.h"
#include "screens/couriers/u_wAwbTrimite.h"
#include "screens/couriers/u_wFanPickLists.h"
#include "screens/couriers/u_wImportCheltAwb_Fan.h"
#include "screens/documents/u_wAvizeNefacturate.h"
#include "screens/documents/u_wAvzCNefactUnPartener.h"
#include "screens/documents/u_wCopiereDocRosuNegru.h"
#include "screens/documents/u_wDocAvzC.h"
#include "screens/documents/u_wDocCmdC.h"
#include "screens/documents/u_wDocFactCI.h"
#include "screens/documents/u_wDocPozAvz.h"
#include "screens/documents/u_wDocPozCmd.h"
#include "screens/documents/u_wDocPozFact.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/documents/u_wDocVerificaPret.h"
#include "screens/documents/u_wDocVerificaPretFurnizor.h"
#include "screens/documents/u_wGenereazaDocDinDocClient.h"
#include "screens/documents/u_wNirDinAvzC.h"
#include "screens/documents/u_wScadStocOf.h"
#include "screens/documents/u_wStocComercial.h"
#include "screens/documents/u_wVeziScadereStoc.h"
#include "screens/documents/u_wVizualizareScanari.h"
#include "screens/stock/u_wArticole.h"
#include "screens/stock/u_wDialogAvizCrosspoint.h"
#include "screens/stock/u_wDialogFactCrosspoint.h"
#include "screens/stock/u_wDifTransferMarfa.h"
#include "screens/stock/u_wDocCmdWmsR.h"
#include "screens/stock/u_wDocPozCmdWmsR.h"
#include "screens/stock/u_wDocsStoc.h"
#include "screens/stock/u_wGenDocDinDoc_CmdWmsR.h"
#include "screens/stock/u_wParteneri.h"
#include "screens/stock/u_wVerifArticolLotDataExpirare.h"
#include "services/couriers/u_fmxProcAWB.h"
#include "services/downloads/u_fmxProcURL.h"
#include "services/edi/u_fmxProcEDI.h"
#include "services/reports/u_fmxProcedures.h"
#include "services/wms/u_fmxProcWMS.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"
#include "services/workbook/u_fmxProcConversie.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/MemTable.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PendingEdits.h"

#include "AppTestSupport.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QtGlobal>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <map>
#include <vector>

using apptest::ShellTest;

namespace {

// Fills the login form and presses its Login button the way a user does.
ui::ScriptedDialogs::ModalScript typeAndPressLogin(QString company, QString user, QString password)
{
    // Captures copies of the three strings, so the script stays valid after this function returns.
    // UseDialogResult keeps the result the form set when Login closed it.
    return [=](QDialog *dialog) {
        auto *form = static_cast<TmLogin *>(dialog);
        form->Edit1->setText(company);
        form->Edit2->setText(user);
        form->Edit3->setText(password);
        form->Button1->click();
        return ui::ScriptedDialogs::UseDialogResult;
    };
}

// Counts audit rows for one action and user, with the values placed into the SQL text as they are
// given.
int auditRows(const QString &action, const QString &user)
{
    auto &dbs = apptest::databases();
    return dbs.queryValue(dbs.companyDb(), QStringLiteral("select count(*) from super_login_log_apl "
                                                          "where actiune = '%1' and utiliz = '%2'")
                                               .arg(action, user))
        .toInt();
}

// Runs the event loop in 50 ms slices until done() is true or ms milliseconds pass. It returns in
// either case, so the caller must check the result itself.
void waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

TEST_F(ShellTest, BeforeLoginOnlyTheLoginStripShows)
{
    // Layout1 is the login strip and Layout2 the menu; before login only the strip shows.
    EXPECT_FALSE(wMenuQIV->Layout1->isHidden());
    EXPECT_TRUE(wMenuQIV->Layout2->isHidden());
    EXPECT_EQ(wMenuQIV->windowTitle(), "MenuQIV");
    EXPECT_EQ(wMenuQIV->Label1->text(), "qiv v.2025-04-15  ");
    EXPECT_EQ(wMenuQIV->LabelNumeFirma->text(), "Nume firma");
    // The listener for database notifications starts only after a login.
    EXPECT_FALSE(wMenuQIV->PgAlerterCrosspoint->active());
}

TEST_F(ShellTest, CloseBeforeLoginWritesNoAuditRow)
{
    // Total audit rows are read before and after: closing with no login must add none.
    const int before = apptest::databases().queryValue(apptest::databases().companyDb(),
                                                       "select count(*) from super_login_log_apl").toInt();
    ui::ScriptedDialogs dialogs;
    wMenuQIV->show();
    wMenuQIV->close();
    EXPECT_EQ(apptest::databases().queryValue(apptest::databases().companyDb(),
                                              "select count(*) from super_login_log_apl").toInt(),
              before);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ShellTest, LoginThroughTheMainWindowThenCloseWritesOneOutRow)
{
    ui::ScriptedDialogs dialogs;
    // a wrong password first: the form stays open with the message, then the right one
    int presses = 0;
    // The script presses Login twice in one showing. The wrong password leaves the form open with
    // one error, and the right one closes it.
    dialogs.onModal("mLogin", [&](QDialog *dialog) {
        auto *form = static_cast<TmLogin *>(dialog);
        form->Edit1->setText("ACME");
        form->Edit2->setText("ana");
        form->Edit3->setText("gresit");
        form->Button1->click();
        ++presses;
        EXPECT_TRUE(form->isVisible());
        form->Edit3->setText("pw2");
        form->Button1->click();
        ++presses;
        return ui::ScriptedDialogs::UseDialogResult;
    });
    // made when the menu first shows, not at start-up
    EXPECT_TRUE(wMenuQIV->Documente->icon(0).isNull());
    EXPECT_TRUE(wMenuQIV->LogCron->icon(0).isNull());
    wMenuQIV->show();
    // Button1Click opens the login form modally, and the script above runs in place of a user.
    wMenuQIV->Button1Click();

    EXPECT_EQ(presses, 2);
    EXPECT_EQ(dialogs.errors(), QStringList{"User, Password eronate"});
    EXPECT_TRUE(wMenuQIV->Layout1->isHidden());
    EXPECT_FALSE(wMenuQIV->Layout2->isHidden());
    // the menu shows its icons
    EXPECT_FALSE(wMenuQIV->Documente->icon(0).isNull());
    EXPECT_FALSE(wMenuQIV->LogCron->icon(0).isNull());
    EXPECT_EQ(wMenuQIV->LabelNumeFirma->text(), "ACME");
    EXPECT_TRUE(wMenuQIV->PgAlerterCrosspoint->active());

    // the audit table only grows: writing a row reads none of those before it
    ASSERT_GE(auditRows("in", "ana"), 1);
    dmCon->dsSuperLoginLogApl->open();
    EXPECT_EQ(dmCon->dsSuperLoginLogApl->recordCount(), 0);
    dmCon->dsSuperLoginLogApl->close();

    // Counted first because rows from earlier tests remain; closing a logged-in window must add
    // exactly one 'out' row, tagged with the application's title.
    const int outBefore = auditRows("out", "ana");
    wMenuQIV->close();
    EXPECT_EQ(auditRows("out", "ana"), outBefore + 1);
    EXPECT_EQ(apptest::databases().queryValue(apptest::databases().companyDb(),
                                              "select aplic from super_login_log_apl where actiune = 'out' "
                                              "order by id desc limit 1"),
              "wqiv");
}

TEST_F(ShellTest, CancelledLoginLeavesTheWindowLoggedOut)
{
    ui::ScriptedDialogs dialogs;
    // The script returns cancel without touching the form.
    dialogs.onModal("mLogin", [](QDialog *) { return ui::mrCancel; });
    wMenuQIV->Button1Click();
    EXPECT_FALSE(wMenuQIV->loggedIn());
    EXPECT_FALSE(wMenuQIV->Layout1->isHidden());
    EXPECT_FALSE(wMenuQIV->PgAlerterCrosspoint->active());

    // a later login works normally
    dialogs.onModal("mLogin", typeAndPressLogin("ACME", "ion", "pw1"));
    wMenuQIV->Button1Click();
    EXPECT_TRUE(wMenuQIV->loggedIn());
    EXPECT_EQ(dmCon->glUser, "ion");
}

TEST_F(ShellTest, ListenerErrorKeepsTheCompanyNameAndShowsTheMessage)
{
    ui::ScriptedDialogs dialogs;
    // The script logs in, then changes the company connection's password before the form returns.
    // Starting the listener after the login then fails.
    dialogs.onModal("mLogin", [](QDialog *dialog) {
        typeAndPressLogin("ACME", "ion", "pw1")(dialog);
        // the company database now refuses new sessions: the listener cannot start
        dmCon->conQiv->setPassword("not the password");
        return ui::ScriptedDialogs::UseDialogResult;
    });
    wMenuQIV->Button1->click(); // as the user presses it: errors are shown, not thrown
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].contains("password authentication failed")) << dialogs.errors()[0].toStdString();
    EXPECT_TRUE(wMenuQIV->loggedIn()); // the menu is shown anyway
    EXPECT_EQ(wMenuQIV->LabelNumeFirma->text(), "ACME");
    EXPECT_FALSE(wMenuQIV->PgAlerterCrosspoint->active());
}

TEST_F(ShellTest, CrosspointNotificationsBecomeDesktopNotifications)
{
    ui::ScriptedDialogs dialogs;
    dialogs.onModal("mLogin", typeAndPressLogin("ACME", "ion", "pw1"));
    // Logging in starts the listener checked next.
    wMenuQIV->Button1Click();
    ASSERT_TRUE(wMenuQIV->PgAlerterCrosspoint->active());

    // Sends three notifications. One on another channel must be ignored. Two on the watched
    // channel, one with an empty payload, must each become a desktop notification whose title is
    // the channel and whose text is the payload.
    companySql("select pg_notify('alt canal', 'nu'); "
               "select pg_notify('wms crosspoint scanat partial', 'AVZ_C 77 scanat partial'); "
               "select pg_notify('wms crosspoint scanat partial', '')");
    // Notifications arrive through the event loop, so the test waits up to five seconds for two of
    // them.
    waitFor([&] { return dialogs.notifications().size() >= 2; });
    // One more pass of the event loop gives an unwanted third notification the chance to arrive
    // before the count is checked.
    QCoreApplication::processEvents();

    const auto &got = dialogs.notifications();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "nume");
    EXPECT_EQ(got[0].title, "wms crosspoint scanat partial");
    EXPECT_EQ(got[0].text, "AVZ_C 77 scanat partial");
    EXPECT_EQ(got[1].title, "wms crosspoint scanat partial");
    EXPECT_EQ(got[1].text, "");
}

TEST_F(ShellTest, HelpLinkOpensTheHelpPageOverHttps)
{
    ui::ScriptedDialogs dialogs;
    // The help page's address is built from this host with https.
    qputenv("WQIV_WEB_HOST", "docs.example.test");
    wMenuQIV->LabelLinkDocumentatieClick();
    EXPECT_EQ(dialogs.opened(), QStringList{"https://docs.example.test/help_qiv/DocumentatieUtilizare_wQiv.html"});

    dialogs.setOpenResult(false); // a failure to open it is not reported
    wMenuQIV->LabelLinkDocumentatieClick();
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The menu against its table: every item in its place with its text; an item whose screen is
// part of the program is visible and opens exactly that screen; an item whose screen is not is
// hidden, and so is a group left without a visible item.
TEST_F(ShellTest, MenuMatchesItsTableAndOpensEachScreen)
{
    // ShellTest makes only the shell's instances; the screens the menu opens are made here so each
    // item below has its screen.
    instances.make(wDocsClienti);
    instances.make(wAvizeNefacturate);
    instances.make(wArticole);
    instances.make(wParteneri);
    instances.make(wVerifArticolLotDataExpirare);
    instances.make(wAnalizaCheltCurieri);
    instances.make(dmAWB);
    instances.make(wAwbMultiDoc);
    instances.make(dmQiv_stoc);
    instances.make(wDocsStoc);
    ui::ScriptedDialogs dialogs;
    ASSERT_EQ(pressLogin("ACME", "ion", "pw1"), QString());

    TwMenuQIV *m = wMenuQIV;
    struct Row
    {
        QTreeWidgetItem *item;
        const char *text;
        QTreeWidgetItem *parent;
        QWidget *screen; // null: a group, or a screen not in the program yet
    };
    // The table lists items in the tree's depth-first order; a null parent means a top-level item.
    const Row rows[] = {
        {m->Documente, "Documente", nullptr, nullptr},
        {m->Clienti, "Clienti", m->Documente, nullptr},
        {m->CmdAvzFact, "CmdAvzFact", m->Clienti, wDocsClienti},
        {m->AvizeNefacturate, "Avize Nefacturate", m->Clienti, wAvizeNefacturate},
        {m->Stoc, "Stoc", m->Documente, wDocsStoc},
        {m->AwbMultiDocument, "Awb - MultiDocument", m->Documente, wAwbMultiDoc},
        {m->Functii, "Functii", nullptr, nullptr},
        {m->LogCron, "LogCron", m->Functii, wLogCron},
        {m->Articole, "Articole", nullptr, wArticole},
        {m->Parteneri, "Parteneri", nullptr, wParteneri},
        {m->Analiza, "Analiza", nullptr, nullptr},
        {m->CheltuieliCurieri, "Cheltuieli Curieri", m->Analiza, wAnalizaCheltCurieri},
        {m->Verificari, "Verificari", nullptr, nullptr},
        {m->ArticolLotDataExpirare, "Articol, lot, data expirare", m->Verificari, wVerifArticolLotDataExpirare},
    };
    // display order: the rows above, depth first
    QList<QTreeWidgetItem *> order;
    // The iterator visits every item depth first, hidden and collapsed ones included, so the list
    // can be compared with the table row by row.
    for (QTreeWidgetItemIterator it(m->TreeView1); *it; ++it)
        order << *it;
    ASSERT_EQ(order.size(), int(std::size(rows)));

    const QSet<QTreeWidgetItem *> groups{m->Documente, m->Clienti, m->Functii, m->Analiza, m->Verificari};
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.text);
        EXPECT_EQ(order[int(i)], r.item);
        EXPECT_EQ(r.item->text(0), r.text);
        EXPECT_EQ(r.item->parent(), r.parent);
        EXPECT_FALSE(r.item->isExpanded()) << "groups start collapsed";
        // Groups are checked for visibility after the loop, once their items have been checked.
        if (groups.contains(r.item))
            continue;
        // An item must be hidden exactly when it has no screen.
        EXPECT_EQ(r.item->isHidden(), r.screen == nullptr);
        if (!r.screen)
            continue;
        ASSERT_FALSE(r.screen->isVisible());
        // ItemClick is what a click on the item runs. The screen must become visible, and it is
        // hidden again so the next row starts with it closed.
        m->ItemClick(r.item);
        EXPECT_TRUE(r.screen->isVisible());
        r.screen->hide();
    }
    // a group shows when one of its items does, and a click on it opens or closes it
    EXPECT_FALSE(m->Documente->isHidden());
    EXPECT_FALSE(m->Clienti->isHidden());
    EXPECT_FALSE(m->Functii->isHidden());
    EXPECT_FALSE(m->Analiza->isHidden());
    EXPECT_FALSE(m->Verificari->isHidden());
    // A click on a collapsed group expands it.
    m->ItemClick(m->Functii);
    EXPECT_TRUE(m->Functii->isExpanded());
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
}

namespace {

// Every QObject made while the hook is set, in order (the latest making counts for an address
// that was used before).
std::map<const QObject *, int> g_made;
// Next creation index to hand out. The map keeps the latest index for each address, because a
// freed address can be used again.
int g_madeCount = 0;

} // namespace

// Qt's hook table for tools that follow object creation (exported by QtCore).
extern quintptr qtHookData[];

// The single instances come in the start-up order: each one is made after the one before it in
// the order of creations (the classes not yet in the program keep their places unmade), dmCon
// first and the main window second; making them opens nothing and shows nothing.
TEST(Instances, CreatedInTheStartUpOrderWithoutOpeningAnything)
{
    apptest::application();
    wqivtest::isolateStandardPaths();
    qputenv("WQIV_DIR_PORT", QByteArray::number(apptest::refusingPort()));
    ASSERT_EQ(dmCon, nullptr);

    constexpr int kAddQObject = 3; // QHooks::AddQObject
    // The previous hook is saved so it can be put back as soon as createInstances returns.
    const quintptr previous = qtHookData[kAddQObject];
    // The unary plus turns the captureless lambda into a plain function pointer, which is what the
    // hook slot holds.
    qtHookData[kAddQObject] = reinterpret_cast<quintptr>(+[](QObject *o) { g_made[o] = g_madeCount++; });
    createInstances();
    // Restored at once, so objects the test makes later are not recorded.
    qtHookData[kAddQObject] = previous;

    struct Instance
    {
        const char *name;
        QObject *object;
        std::function<void()> destroy;
    };
// Each entry keeps a name for traces, the global's pointer after createInstances, and a way to
// destroy it through the test helper.
#define I(var) Instance{#var, var, [] { wqivtest::destroy(var); }}
    const std::vector<Instance> made{
        I(dmCon),
        I(wMenuQIV),
        I(dmQiv_cl),
        I(mLogin),
        I(wDocsClienti),
        I(wDocAvzC),
        I(wDocFactCI),
        I(mParteneriCauta),
        I(wMagazieCauta),
        I(mArticolCauta),
        I(wComIntCauta),
        I(wGenereazaDocDinDocClient),
        I(wLogCron),
        I(fmxProcWmsCrosspoint),
        I(fmxProcedures),
        I(wVizualizareScanari),
        I(wAwbTrimite),
        I(wAwbFanCourierTrimite),
        I(wLocalitateJudetTara),
        I(wTipPlata),
        I(wObservatii),
        I(wEuBanca),
        I(dmAWB),
        I(fmxProcAWB),
        I(fmxProcWMS),
        I(wDocsStoc),
        I(wCopiereDocRosuNegru),
        I(wAvizeNefacturate),
        I(wAvzCNefactUnPartener),
        I(dmQiv_stoc),
        I(wDocVerificaPret),
        I(wArticole),
        I(wParteneri),
        I(wDialogAvizCrosspoint),
        I(wDialogFactCrosspoint),
        I(wStocComercial),
        I(fmxProcEDI),
        I(wAwbDpdTrimite),
        I(wScadStocOf),
        I(wVeziScadereStoc),
        I(wDocPozCmd),
        I(wDocPozAvz),
        I(wDocPozFact),
        I(fmxProcConversie),
        I(wImportCheltAwb_Fan),
        I(wAnalizaCheltCurieri),
        I(fmxProcURL),
        I(wAnalizaCheltCurieriArt),
        I(wAnalizaCheltCurieriBrand),
        I(wExportDataSet),
        I(wDocCmdWmsR),
        I(wDocPozCmdWmsR),
        I(wGenDocDinDoc_CmdWmsR),
        I(wTipDocFel),
        I(wGrDocCauta),
        I(wAwbMultiDoc),
        I(wDocCmdC),
        I(wNirDinAvzC),
        I(wComisionarCauta),
        I(wDocRefCauta),
        I(wTransportatorCauta),
        I(wModLivrareMarfaCauta),
        I(wVerifArticolLotDataExpirare),
        I(mFilterDs),
        I(wLocalitatiFan),
        I(wDifTransferMarfa),
        I(wAwbSamedayTrimite),
        I(mMonedaCauta),
        I(wDocVerificaPretFurnizor),
    };
#undef I
    // Creation indices must rise strictly along the list; other objects made between two listed
    // instances don't matter.
    int last = -1;
    for (const Instance &i : made) {
        SCOPED_TRACE(i.name);
        ASSERT_NE(i.object, nullptr);
        ASSERT_TRUE(g_made.count(i.object));
        EXPECT_GT(g_made[i.object], last) << "made after the instance before it in the start-up order";
        last = g_made[i.object];
    }

    // Making the instances wires datasets to their connections but opens neither.
    EXPECT_EQ(dmQiv_cl->dsLogCron->connection(), dmCon->conQiv);
    EXPECT_EQ(mLogin->dsQivMobil->connection(), dmCon->conQivMob);
    EXPECT_FALSE(dmCon->conQiv->connected());
    EXPECT_FALSE(dmQiv_cl->dsLogCron->active());
    EXPECT_TRUE(wMenuQIV->Layout2->isHidden());
    // the first form made is the main window: nothing else is shown at start-up
    for (const Instance &i : made) {
        if (auto *w = qobject_cast<QWidget *>(i.object)) {
            EXPECT_FALSE(w->isVisible()) << i.name;
        }
    }
    // Destroyed in the reverse of the start-up order, so dmCon goes last.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        it->destroy();
}

TEST_F(ShellTest, EnterAndDoubleClickOnAMenuEntryOpenItsScreen)
{
    ui::ScriptedDialogs dialogs;
    QTreeWidget *tree = wMenuQIV->TreeView1;
    // The menu part is shown without a login so the tree's entries can be reached.
    wMenuQIV->Layout2->show();
    wMenuQIV->show();
    tree->expandAll();
    QCoreApplication::processEvents();

    tree->setCurrentItem(wMenuQIV->LogCron);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Enter on the current entry opens its screen, as a click does.
    QCoreApplication::sendEvent(tree, &enter);
    EXPECT_TRUE(wLogCron->isVisible());
    wLogCron->hide();

    // a group: Enter opens and closes it, as a click does
    tree->setCurrentItem(wMenuQIV->Functii);
    // expandAll opened Functii, so the first Enter collapses it and the second expands it again,
    // with no screen opened.
    QCoreApplication::sendEvent(tree, &enter);
    EXPECT_FALSE(wMenuQIV->Functii->isExpanded());
    QCoreApplication::sendEvent(tree, &enter);
    EXPECT_TRUE(wMenuQIV->Functii->isExpanded());
    EXPECT_FALSE(wLogCron->isVisible());

    // a double-click on the entry: the press, then the double-click (no release, so no click)
    const QPoint at = tree->visualItemRect(wMenuQIV->LogCron).center();
    QWidget *vp = tree->viewport();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), QPointF(vp->mapToGlobal(at)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    // Press, then double-click, with no release between. A click needs a release, so only the
    // double-click can open the screen here.
    QCoreApplication::sendEvent(vp, &down);
    QCoreApplication::sendEvent(vp, &dbl);
    EXPECT_TRUE(wLogCron->isVisible());
    wLogCron->hide();
    EXPECT_TRUE(dialogs.errors().isEmpty());
    wMenuQIV->hide();
}

TEST_F(ShellTest, ClosingWithRowsBeingEditedAsksToPostOrCancelEach)
{
    ui::ScriptedDialogs dialogs;
    // Builds an open in-memory table with one field, n.
    auto table = [](const char *name) {
        auto t = std::make_unique<data::MemTable>();
        t->setObjectName(QString::fromLatin1(name));
        data::FieldDef d;
        d.name = QStringLiteral("n");
        t->addFieldDef(d);
        t->open();
        return t;
    };
    // A row appended and not posted, shown in a grid inside a titled window; the question names
    // the window.
    auto inserted = table("dsInserted"); // shown in a grid of a window
    inserted->append();
    inserted->fieldByName("n").setValue("nou");
    QWidget list;
    list.setWindowTitle(QStringLiteral("Lista"));
    data::DatasetModel model(inserted.get());
    ui::newGrid(&list, "Grid1", &model);
    // A posted row being edited and shown nowhere; the question names the dataset.
    auto edited = table("dsEdited"); // shown nowhere
    edited->append();
    edited->fieldByName("n").setValue("vechi");
    edited->post();
    edited->edit();
    edited->fieldByName("n").setValue("schimbat");

    // a post that fails keeps the main window open, the row still in edit
    auto refused = table("dsRefused");
    // n is required and left empty, so posting this row fails.
    refused->setRequiredFields({"n"});
    refused->append();
    // The answers go in question order: post the window's row, cancel the dsEdited edit, then try
    // to post dsRefused, which fails.
    dialogs.answerConfirm(true);
    dialogs.answerConfirm(false);
    dialogs.answerConfirm(true);
    wMenuQIV->show();
    wMenuQIV->close();
    EXPECT_EQ(dialogs.confirmations(),
              (QStringList{ui::pendingEditQuestion("Lista"), ui::pendingEditQuestion("dsEdited"),
                           ui::pendingEditQuestion("dsRefused")}));
    EXPECT_EQ(inserted->state(), data::DatasetState::Browse);
    EXPECT_EQ(inserted->recordCount(), 1);
    EXPECT_EQ(edited->state(), data::DatasetState::Browse);
    EXPECT_EQ(edited->fieldByName("n").asString(), "vechi");
    // The failed post is reported once, and the window stays open with that row still in edit.
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(refused->isEditing());
    EXPECT_TRUE(wMenuQIV->isVisible());

    // cancelled on the second try: the window closes
    dialogs.clear();
    wMenuQIV->close();
    // The second close asks only about the row still in edit.
    EXPECT_EQ(dialogs.confirmations(), QStringList{ui::pendingEditQuestion("dsRefused")});
    EXPECT_FALSE(refused->isEditing());
    EXPECT_FALSE(wMenuQIV->isVisible());
}
