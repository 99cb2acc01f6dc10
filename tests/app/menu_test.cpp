#include "AppTestSupport.h"

#include "Instances.h"

#include "data/DatasetModel.h"
#include "data/MemTable.h"
#include "ui/Grid.h"
#include "ui/PendingEdits.h"

#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QTreeWidget>

using apptest::ShellTest;

namespace {

// Fills the login form and presses its Login button the way a user does.
ui::ScriptedDialogs::ModalScript typeAndPressLogin(QString company, QString user, QString password)
{
    return [=](QDialog *dialog) {
        auto *form = static_cast<TmLogin *>(dialog);
        form->Edit1->setText(company);
        form->Edit2->setText(user);
        form->Edit3->setText(password);
        form->Button1->click();
        return ui::ScriptedDialogs::UseDialogResult;
    };
}

int auditRows(const QString &action, const QString &user)
{
    auto &dbs = apptest::databases();
    return dbs.queryValue(dbs.companyDb(), QStringLiteral("select count(*) from super_login_log_apl "
                                                          "where actiune = '%1' and utiliz = '%2'")
                                               .arg(action, user))
        .toInt();
}

void waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace

TEST_F(ShellTest, BeforeLoginOnlyTheLoginStripShows)
{
    EXPECT_FALSE(wMenuQIV->Layout1->isHidden());
    EXPECT_TRUE(wMenuQIV->Layout2->isHidden());
    EXPECT_EQ(wMenuQIV->windowTitle(), "MenuQIV");
    EXPECT_EQ(wMenuQIV->Label1->text(), "qiv v.2025-04-15  ");
    EXPECT_EQ(wMenuQIV->LabelNumeFirma->text(), "Nume firma");
    EXPECT_FALSE(wMenuQIV->PgAlerterCrosspoint->active());
}

TEST_F(ShellTest, CloseBeforeLoginWritesNoAuditRow)
{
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
    wMenuQIV->show();
    wMenuQIV->Button1Click();

    EXPECT_EQ(presses, 2);
    EXPECT_EQ(dialogs.errors(), QStringList{"User, Password eronate"});
    EXPECT_TRUE(wMenuQIV->Layout1->isHidden());
    EXPECT_FALSE(wMenuQIV->Layout2->isHidden());
    EXPECT_EQ(wMenuQIV->LabelNumeFirma->text(), "ACME");
    EXPECT_TRUE(wMenuQIV->PgAlerterCrosspoint->active());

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
    wMenuQIV->Button1Click();
    ASSERT_TRUE(wMenuQIV->PgAlerterCrosspoint->active());

    companySql("select pg_notify('alt canal', 'nu'); "
               "select pg_notify('wms crosspoint scanat partial', 'AVZ_C 77 scanat partial'); "
               "select pg_notify('wms crosspoint scanat partial', '')");
    waitFor([&] { return dialogs.notifications().size() >= 2; });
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
    qputenv("WQIV_WEB_HOST", "docs.example.test");
    wMenuQIV->LabelLinkDocumentatieClick();
    EXPECT_EQ(dialogs.opened(), QStringList{"https://docs.example.test/help_qiv/DocumentatieUtilizare_wQiv.html"});

    dialogs.setOpenResult(false); // a failure to open it is not reported
    wMenuQIV->LabelLinkDocumentatieClick();
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ShellTest, MenuShowsTheScreensThatExistAndOpensThem)
{
    EXPECT_EQ(wMenuQIV->TreeView1->topLevelItemCount(), 6);
    EXPECT_FALSE(wMenuQIV->Functii->isHidden());
    EXPECT_FALSE(wMenuQIV->LogCron->isHidden());
    EXPECT_EQ(wMenuQIV->LogCron->parent(), wMenuQIV->Functii);
    EXPECT_EQ(wMenuQIV->LogCron->text(0), "LogCron");
    EXPECT_FALSE(wMenuQIV->Functii->isExpanded()); // groups start collapsed

    EXPECT_FALSE(wLogCron->isVisible());
    wMenuQIV->ItemClick(wMenuQIV->Functii); // a group opens no screen, only itself
    EXPECT_FALSE(wLogCron->isVisible());
    EXPECT_TRUE(wMenuQIV->Functii->isExpanded());
    wMenuQIV->ItemClick(wMenuQIV->LogCron);
    EXPECT_TRUE(wLogCron->isVisible());
    wLogCron->hide();
}

TEST(Instances, CreatedInTheStartUpOrderWithoutOpeningAnything)
{
    apptest::application();
    wqivtest::isolateStandardPaths();
    qputenv("WQIV_DIR_PORT", QByteArray::number(apptest::refusingPort()));
    ASSERT_EQ(dmCon, nullptr);
    createInstances();
    ASSERT_NE(dmCon, nullptr);
    ASSERT_NE(wMenuQIV, nullptr);
    ASSERT_NE(dmQiv_cl, nullptr);
    ASSERT_NE(mLogin, nullptr);
    ASSERT_NE(wLogCron, nullptr);
    EXPECT_EQ(dmQiv_cl->dsLogCron->connection(), dmCon->conQiv);
    EXPECT_EQ(mLogin->dsQivMobil->connection(), dmCon->conQivMob);
    EXPECT_FALSE(dmCon->conQiv->connected());
    EXPECT_FALSE(dmQiv_cl->dsLogCron->active());
    EXPECT_TRUE(wMenuQIV->Layout2->isHidden());
    // the first form made is the main window: nothing else is shown at start-up
    EXPECT_FALSE(wLogCron->isVisible());
    wqivtest::destroy(wLogCron, mLogin, dmQiv_cl, wMenuQIV, dmCon);
}

TEST_F(ShellTest, EnterAndDoubleClickOnAMenuEntryOpenItsScreen)
{
    ui::ScriptedDialogs dialogs;
    QTreeWidget *tree = wMenuQIV->TreeView1;
    wMenuQIV->Layout2->show();
    wMenuQIV->show();
    tree->expandAll();
    QCoreApplication::processEvents();

    tree->setCurrentItem(wMenuQIV->LogCron);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &enter);
    EXPECT_TRUE(wLogCron->isVisible());
    wLogCron->hide();

    // a group: Enter opens and closes it, as a click does
    tree->setCurrentItem(wMenuQIV->Functii);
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
    auto table = [](const char *name) {
        auto t = std::make_unique<data::MemTable>();
        t->setObjectName(QString::fromLatin1(name));
        data::FieldDef d;
        d.name = QStringLiteral("n");
        t->addFieldDef(d);
        t->open();
        return t;
    };
    auto inserted = table("dsInserted"); // shown in a grid of a window
    inserted->append();
    inserted->fieldByName("n").setValue("nou");
    QWidget list;
    list.setWindowTitle(QStringLiteral("Lista"));
    data::DatasetModel model(inserted.get());
    ui::newGrid(&list, "Grid1", &model);
    auto edited = table("dsEdited"); // shown nowhere
    edited->append();
    edited->fieldByName("n").setValue("vechi");
    edited->post();
    edited->edit();
    edited->fieldByName("n").setValue("schimbat");

    // a post that fails keeps the main window open, the row still in edit
    auto refused = table("dsRefused");
    refused->setRequiredFields({"n"});
    refused->append();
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
    EXPECT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(refused->isEditing());
    EXPECT_TRUE(wMenuQIV->isVisible());

    // cancelled on the second try: the window closes
    dialogs.clear();
    wMenuQIV->close();
    EXPECT_EQ(dialogs.confirmations(), QStringList{ui::pendingEditQuestion("dsRefused")});
    EXPECT_FALSE(refused->isEditing());
    EXPECT_FALSE(wMenuQIV->isVisible());
}
