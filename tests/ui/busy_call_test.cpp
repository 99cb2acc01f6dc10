// ui::runBusy beyond what a courier dialog shows: what the call throws, calls made meanwhile,
// calls from other threads, and the message box's technical detail.

#include "platform/net/Http.h"
#include "platform/net/TransferRunner.h"
#include "platform/ui/BusyCall.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TestSeam.h"

#include <QApplication>
#include <QCursor>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(BusyCall, WhatTheCallThrowsReachesTheCallerAndTheCursorIsRestored)
{
    const std::thread::id ui = std::this_thread::get_id();
    std::thread::id ranOn;
    EXPECT_THROW(ui::runBusy(QStringLiteral("DPD"),
                             [&] {
                                 ranOn = std::this_thread::get_id();
                                 throw ui::UserError(QStringLiteral("refuzat"));
                             }),
                 ui::UserError);
    EXPECT_NE(ranOn, ui) << "the blocking part runs off the UI thread";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BusyCall, ACallMadeByATimerDuringAnotherRunsInlineAndBothFinish)
{
    // A timer's handler calling out while the UI thread waits on another call: no second
    // nested loop under the first, no worker of its own, and the first still completes.
    std::thread::id nestedOn;
    bool nestedRan = false;
    QTimer::singleShot(20, [&] {
        ui::runBusy(QStringLiteral("B"), [&] {
            nestedOn = std::this_thread::get_id();
            nestedRan = true;
        });
    });
    ui::runBusy(QStringLiteral("A"), [] { QThread::msleep(200); });
    EXPECT_TRUE(nestedRan);
    EXPECT_EQ(nestedOn, std::this_thread::get_id());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BusyCall, OffTheUiThreadTheCallRunsInlineWithoutTouchingTheCursor)
{
    std::thread::id caller, ranOn;
    std::thread([&] {
        caller = std::this_thread::get_id();
        ui::runBusy(QString(), [&] { ranOn = std::this_thread::get_id(); });
    }).join();
    EXPECT_EQ(ranOn, caller);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BusyCall, ANetworkFailureShowsItsTechnicalTextBehindDetails)
{
    // the program's installation (see AppFixture: as at start)
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort());
    closed.close();
    net::HttpOptions o;
    o.service = QStringLiteral("Sameday");
    ui::ScriptedDialogs dialogs;
    EXPECT_FALSE(ui::runGuarded([&] { net::Http::get(url, {}, o); }));
    EXPECT_EQ(dialogs.errors(),
              QStringList{"Sameday: conexiunea a fost refuzata. Verificati adresa si conexiunea la retea."});
    EXPECT_TRUE(dialogs.errorDetails().value(0).startsWith("Sameday: GET " + url + ": "))
        << dialogs.errorDetails().value(0).toStdString();
    // a wrapped error keeps the detail it was given
    EXPECT_FALSE(ui::runGuarded([] { throw ui::UserError(QStringLiteral("Eroare"), QStringLiteral("tehnic")); }));
    EXPECT_EQ(dialogs.errorDetails().value(1), "tehnic");
}

} // namespace
