#include "platform/ui/BusyCall.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <thread>

namespace ui {

namespace {

int g_depth = 0;

// Drops user input for every window while installed: a nested event loop must not run a
// handler (or the same one again) under the one that is waiting.
class InputBlocker : public QObject
{
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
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
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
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
};

class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QDialog *makeNotice(const QString &service)
{
    auto *notice = new QDialog(QApplication::activeWindow(),
                               Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    notice->setObjectName(QString::fromLatin1(busyNoticeName));
    notice->setWindowTitle(QGuiApplication::applicationDisplayName());
    notice->setWindowModality(Qt::ApplicationModal);
    notice->setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(notice);
    layout->addWidget(new QLabel(busyNoticeText(service), notice));
    auto *bar = new QProgressBar(notice);
    bar->setRange(0, 0); // moves while waiting: the program is alive
    bar->setTextVisible(false);
    layout->addWidget(bar);
    notice->setFixedWidth(qMax(notice->sizeHint().width(), 320));
    return notice;
}

} // namespace

QString busyNoticeText(const QString &service)
{
    return service.isEmpty() ? QStringLiteral("Se asteapta raspunsul serverului...")
                             : QStringLiteral("Se asteapta raspunsul de la %1...").arg(service);
}

void runBusy(const QString &service, const std::function<void()> &call)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread() || g_depth > 0) {
        call();
        return;
    }
    ++g_depth;
    struct Depth
    {
        ~Depth() { --g_depth; }
    } depth;
    WaitCursor cursor;
    InputBlocker blocker;

    QEventLoop loop;
    std::atomic<bool> done = false;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    QPointer<QDialog> notice;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &loop, [&] {
        if (done)
            return;
        notice = makeNotice(service);
        notice->show();
    });
    later.start(busyNoticeDelayMs);
    if (!done)
        loop.exec();
    worker.join();
    later.stop();
    delete notice.data();

    if (failure)
        std::rethrow_exception(failure);
}

} // namespace ui
