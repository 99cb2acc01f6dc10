// ui::runBusy beyond what a courier dialog shows: what the call throws, calls made meanwhile,
// calls from other threads, input that must not reach a box meanwhile, quitting meanwhile, and
// the message box's technical detail.

#include "platform/net/Http.h"
#include "platform/net/TransferRunner.h"
#include "platform/ui/BusyCall.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TestSeam.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Text an input method commits into `w`, and text dragged and dropped onto it.
void commitText(QWidget *w, const QString &text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// The worker's side of a test: waits (at most 10 s) until the UI thread has done its part.
void waitFor(const std::atomic<bool> &flag)
{
    for (int i = 0; i < 2000 && !flag; ++i)
        QThread::msleep(5);
}

void dropText(QWidget *w, const QString &text)
{
    QMimeData mime;
    mime.setText(text);
    const QPoint at = w->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
}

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

TEST(BusyCall, NeitherAnInputMethodsTextNorADropReachesABoxWhileACallRuns)
{
    QLineEdit edit;
    edit.show();
    commitText(&edit, QStringLiteral("a"));
    dropText(&edit, QStringLiteral("b"));
    ASSERT_EQ(edit.text().size(), 2) << "both reach the box when no call runs: " << edit.text().toStdString();

    edit.clear();
    std::atomic<bool> sent = false;
    QTimer::singleShot(20, [&] {
        commitText(&edit, QStringLiteral("x"));
        dropText(&edit, QStringLiteral("y"));
        sent = true;
    });
    ui::runBusy(QStringLiteral("WMS"), [&] { waitFor(sent); });
    EXPECT_EQ(edit.text(), "");
}

TEST(BusyCall, AnExceptionOutOfTheWaitingLoopLeavesOnlyOnceTheCallIsOver)
{
    // Qt lets an exception of a handler out of the loop that ran it: the worker is still joined
    // (a joinable thread destroyed would end the program) and everything is put back.
    std::atomic<bool> thrown = false, callOver = false;
    QTimer::singleShot(20, [&] {
        thrown = true;
        throw std::runtime_error("din handler");
    });
    EXPECT_THROW(ui::runBusy(QStringLiteral("DPD"),
                             [&] {
                                 waitFor(thrown);
                                 QThread::msleep(100);
                                 callOver = true;
                             }),
                 std::runtime_error);
    EXPECT_TRUE(callOver);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // and the next call is a busy call again, not one run inline as if nested
    std::thread::id ranOn;
    ui::runBusy(QString(), [&] { ranOn = std::this_thread::get_id(); });
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(BusyCall, LongWorkOfTheProgramShowsItsNoticeWithTheProgressReported)
{
    // the notice (after busyNoticeDelayMs) names the work, and its bar moves from "waiting" to
    // the share the call reports: 1 of 4 steps
    std::atomic<bool> seen = false;
    QString noticeText;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String(ui::busyNoticeName) || !w->isVisible())
                continue;
            auto *bar = w->findChild<QProgressBar *>();
            if (auto *label = w->findChild<QLabel *>())
                noticeText = label->text();
            if (bar && bar->maximum() > 0 && bar->value() * 4 == bar->maximum())
                seen = true;
        }
    });
    poll.start(20);
    std::thread::id ranOn;
    ui::runBusyWork(QStringLiteral("Se citeste registrul factura.xlsx..."), [&](const ui::Progress &progress) {
        ranOn = std::this_thread::get_id();
        progress(1, 4);
        waitFor(seen);
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(noticeText, "Se citeste registrul factura.xlsx...");
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Work the user may stop: its notice has "Opreste", which asks the stop once (pressed again, or
// Escape after it, asks nothing more) and says it is stopping; the notice is the only window
// taking input, so a key or a click meant for another still goes nowhere. Work that cannot be
// stopped has no such button.
TEST(BusyCall, StoppableWorkTakesTheStopFromItsNoticeAndNoOtherInput)
{
    QLineEdit edit;
    QPushButton other(QStringLiteral("Alt buton"));
    int otherPressed = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherPressed; });
    edit.show();
    other.show();
    const auto click = [](QWidget *w) {
        const QPointF at = QPointF(w->rect().center());
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, QPointF(w->mapToGlobal(at.toPoint())), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    };
    const auto escape = [](QWidget *w) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };

    std::atomic<int> stops = 0;
    std::atomic<bool> done = false;
    bool hadButton = false;
    QString afterStop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String(ui::busyNoticeName) || !w->isVisible() || done)
                continue;
            auto *stop = w->findChild<QPushButton *>(QString::fromLatin1(ui::busyStopName));
            hadButton = stop != nullptr;
            if (!stop)
                return;
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(&edit, &key);
            click(&other);
            click(stop);
            click(stop);
            escape(w);
            afterStop = stop->text();
            done = true;
        }
    });
    poll.start(20);
    ui::runBusyWork(
        QStringLiteral("Se inregistreaza..."), [&](const ui::Progress &) { waitFor(done); },
        [&] { ++stops; });
    EXPECT_TRUE(hadButton);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(afterStop, "Se opreste...");
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(otherPressed, 0);

    // without a stop: no button, and Escape does not close the notice
    done = false;
    hadButton = true;
    bool stillShown = false;
    QTimer::singleShot(ui::busyNoticeDelayMs + 200, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(ui::busyNoticeName) && w->isVisible()) {
                hadButton = w->findChild<QPushButton *>(QString::fromLatin1(ui::busyStopName)) != nullptr;
                escape(w);
                stillShown = w->isVisible();
            }
        done = true;
    });
    poll.stop();
    ui::runBusyWork(QStringLiteral("Se citeste..."), [&](const ui::Progress &) { waitFor(done); });
    EXPECT_FALSE(hadButton);
    EXPECT_TRUE(stillShown);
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

// The box of an outcome as the real one works: an application-modal window and a local loop,
// which runs only while the application is not quitting.
class BoxWithLoop : public ui::ScriptedDialogs
{
public:
    int loopResult = 0;
    bool quitBeforeTheBox = false;

    void showError(const QString &text, const QString &details) override
    {
        ScriptedDialogs::showError(text, details);
        QDialog box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QEventLoop loop;
        QTimer::singleShot(150, &loop, [&] { loop.exit(7); });
        loopResult = loop.exec();
    }
};

// Runs as the program does, under the application's own loop (QCoreApplication::quit does
// nothing outside it); last here, since it ends that loop.
TEST(BusyCall, AQuitAskedDuringACallWaitsForTheCallAndTheBoxOfItsOutcome)
{
    BoxWithLoop dialogs;
    std::atomic<bool> quitAsked = false, callOver = false;
    bool handlerDone = false;
    int ticksWhileWaiting = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (quitAsked && !callOver)
            ++ticksWhileWaiting;
    });
    ticker.start();
    QTimer::singleShot(0, [&] {
        ui::runGuarded([&] {
            ui::runBusy(QStringLiteral("WMS"), [&] {
                waitFor(quitAsked);
                QThread::msleep(300);
                callOver = true;
                throw ui::UserError(QStringLiteral("WMS a refuzat"));
            });
        });
        handlerDone = true;
    });
    QTimer::singleShot(100, [&] {
        quitAsked = true;
        QCoreApplication::quit();
    });
    // the test must not hang; owned here, so that it cannot end a later repeat's loop
    QTimer hang;
    hang.setSingleShot(true);
    QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    hang.start(10000);

    EXPECT_EQ(QApplication::exec(), 0) << "quit once the box was closed";
    EXPECT_TRUE(callOver);
    EXPECT_TRUE(handlerDone);
    EXPECT_EQ(dialogs.errors(), QStringList{"WMS a refuzat"});
    EXPECT_EQ(dialogs.loopResult, 7) << "the box of the outcome ran its loop";
    EXPECT_GT(ticksWhileWaiting, 5) << "the window stayed alive while the call ended";
}

} // namespace
