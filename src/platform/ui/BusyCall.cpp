#include "platform/ui/BusyCall.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace ui {

namespace {

int g_depth = 0;

// Drops user input for every window while installed: a nested event loop must not run a
// handler (or the same one again) under the one that is waiting, nor change what it works on.
class InputBlocker : public QObject
{
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

    // The one window whose input passes (a notice with a stop button).
    void allow(QWidget *window) { m_allowed = window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_allowed && event->type() != QEvent::Close && watched->isWidgetType()
            && (watched == m_allowed || m_allowed->isAncestorOf(static_cast<QWidget *>(watched))))
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod: // text an input method commits
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter: // refused at the door, so nothing can be dropped
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // A window closed under the waiting handler would leave it working on a dead form.
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> m_allowed;
};

// Holds back a request to quit the application (its Quit event) made while a call runs: carried
// out then, it would end the waiting loop, freeze the window until the call is over and leave
// no loop in which the call's outcome could still be shown. Once the call is over the request
// is carried out, as soon as no box opened since the call started (its outcome) is still open.
class QuitDeferral : public QObject
{
public:
    QuitDeferral() : m_modalAtStart(QApplication::activeModalWidget()) { qApp->installEventFilter(this); }
    ~QuitDeferral() override
    {
        qApp->removeEventFilter(this);
        if (m_asked)
            quitWhenSettled(m_modalAtStart);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != qApp || event->type() != QEvent::Quit)
            return false;
        m_asked = true;
        event->ignore();
        return true;
    }

private:
    static void quitWhenSettled(QPointer<QWidget> modalAtStart)
    {
        QTimer::singleShot(0, qApp, [modalAtStart] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal != modalAtStart) {
                QTimer::singleShot(100, qApp, [modalAtStart] { quitWhenSettled(modalAtStart); });
                return;
            }
            QCoreApplication::quit();
        });
    }

    QPointer<QWidget> m_modalAtStart;
    bool m_asked = false;
};

class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The busy notice; with `stop`, its button "Opreste" and Escape ask the work to stop (once: the
// button then says it is stopping), and nothing closes it but the end of the work.
class BusyNotice : public QDialog
{
public:
    explicit BusyNotice(const std::function<void()> &stop)
        : QDialog(QApplication::activeWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          m_stop(stop)
    {
    }
    void setStopButton(QPushButton *button) { m_button = button; }
    void reject() override
    {
        if (!m_stop || !m_button || !m_button->isEnabled())
            return;
        m_button->setEnabled(false);
        m_button->setText(QStringLiteral("Se opreste..."));
        m_stop();
    }

private:
    std::function<void()> m_stop;
    QPointer<QPushButton> m_button;
};

QDialog *makeNotice(const QString &text, const std::function<void()> &stop)
{
    auto *notice = new BusyNotice(stop);
    notice->setObjectName(QString::fromLatin1(busyNoticeName));
    notice->setWindowTitle(QGuiApplication::applicationDisplayName());
    notice->setWindowModality(Qt::ApplicationModal);
    notice->setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(notice);
    layout->addWidget(new QLabel(text, notice));
    auto *bar = new QProgressBar(notice);
    bar->setRange(0, 0); // moves while waiting: the program is alive
    bar->setTextVisible(false);
    layout->addWidget(bar);
    if (stop) {
        auto *button = new QPushButton(QStringLiteral("Opreste"), notice);
        button->setObjectName(QString::fromLatin1(busyStopName));
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, notice, &QDialog::reject);
        notice->setStopButton(button);
        layout->addWidget(button, 0, Qt::AlignRight);
    }
    notice->setFixedWidth(qMax(notice->sizeHint().width(), 320));
    return notice;
}

// The progress a call reports from its worker, read by the UI thread's timer.
struct SharedProgress
{
    std::atomic<qint64> done = 0, total = 0;
};

void run(const QString &noticeText, const std::function<void(const Progress &)> &call,
         const std::function<void()> &stop = {})
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread() || g_depth > 0) {
        call([](qint64, qint64) {});
        return;
    }
    ++g_depth;
    struct Depth
    {
        ~Depth() { --g_depth; }
    } depth;
    WaitCursor cursor;
    InputBlocker blocker;
    QuitDeferral quitDeferral;

    QEventLoop loop;
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    SharedProgress shared;
    struct Notice
    {
        QPointer<QDialog> dialog;
        ~Notice() { delete dialog.data(); }
    } notice;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &loop, [&] {
        if (done)
            return;
        notice.dialog = makeNotice(noticeText, stop);
        if (stop)
            blocker.allow(notice.dialog);
        notice.dialog->show();
    });
    // the bar follows what the call reports, once it reports anything
    QTimer progressShown;
    QObject::connect(&progressShown, &QTimer::timeout, &loop, [&] {
        const qint64 total = shared.total;
        auto *bar = notice.dialog ? notice.dialog->findChild<QProgressBar *>() : nullptr;
        if (!bar || total <= 0)
            return;
        bar->setRange(0, 1000);
        bar->setValue(int(std::clamp<qint64>(shared.done * 1000 / total, 0, 1000)));
    });
    const Progress report = [&shared](qint64 d, qint64 t) {
        shared.total = t;
        shared.done = d;
    };
    // Declared last, so joined first on every way out (an exception thrown out of the loop
    // included), before anything it uses is gone.
    std::jthread worker([&] {
        try {
            call(report);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    later.start(busyNoticeDelayMs);
    progressShown.start(100);
    if (!done)
        loop.exec();
    // QCoreApplication::exit() ends every loop at once: the windows are kept alive until the
    // call is over all the same.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();

    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

QString busyNoticeText(const QString &service)
{
    return service.isEmpty() ? QStringLiteral("Se asteapta raspunsul serverului...")
                             : QStringLiteral("Se asteapta raspunsul de la %1...").arg(service);
}

void runBusy(const QString &service, const std::function<void()> &call)
{
    run(busyNoticeText(service), [&call](const Progress &) { call(); });
}

void runBusyWork(const QString &notice, const std::function<void(const Progress &)> &call)
{
    run(notice, call);
}

void runBusyWork(const QString &notice, const std::function<void(const Progress &)> &call,
                 const std::function<void()> &stop)
{
    run(notice, call, stop);
}

} // namespace ui
