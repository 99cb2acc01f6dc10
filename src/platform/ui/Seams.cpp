/*
 * Supplies the default dialog, shell and notifier objects, plus accessors that return an installed
 * seam when one is set and the default otherwise. Default dialogs are modal message boxes on the
 * active window. The notifier asks the session bus notification service for its capabilities
 * before sending, and falls back to a tray message or stderr. Constructing this file's globals
 * also routes data-layer user errors to showError.
 */
#include "platform/ui/Seams.h"

#include "platform/data/ErrorReport.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QUrl>

#include <cstdio>

namespace ui {

namespace {

class DefaultDialogs : public DialogSeam
{
public:
    void showMessage(const QString &text) override { showMessage(text, QString()); }
    void showMessage(const QString &text, const QString &details) override
    {
        messageBox(QMessageBox::Information, text, details, QMessageBox::Ok, QApplication::activeWindow())->exec();
    }
    void showError(const QString &text) override { showError(text, QString()); }
    void showError(const QString &text, const QString &details) override
    {
        messageBox(QMessageBox::Warning, text, details, QMessageBox::Ok, QApplication::activeWindow())->exec();
    }
    bool confirm(const QString &text) override { return confirm(text, QString()); }
    bool confirm(const QString &text, const QString &details) override
    {
        const auto box = messageBox(QMessageBox::Question, text, details, QMessageBox::Yes | QMessageBox::No,
                                    QApplication::activeWindow());
        // No is both the default and the escape button, so Enter or Esc without another choice
        // answers false.
        box->setDefaultButton(QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
        return box->exec() == QMessageBox::Yes;
    }
    int runModal(QDialog *dialog) override
    {
        const int r = dialog->exec();
        // Closing or rejecting gives QDialog::Rejected, which is mapped to mrCancel; any other
        // result code passes through unchanged.
        return r == QDialog::Rejected ? mrCancel : r;
    }
};

class DefaultShell : public ShellSeam
{
public:
    bool open(const QString &target) override
    {
        const QString t = target.trimmed();
        QUrl url;
        // An existing path, relative or absolute, is made absolute and opened as a local file.
        // Anything else goes through fromUserInput against the working folder, and an invalid URL
        // returns false without reaching the desktop.
        if (QFileInfo::exists(t))
            url = QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
        else
            url = QUrl::fromUserInput(t, QDir::currentPath(), QUrl::AssumeLocalFile);
        if (!url.isValid())
            return false;
        return QDesktopServices::openUrl(url);
    }
};

class DefaultNotifier : public NotifierSeam
{
public:
    void notify(const QString &name, const QString &title, const QString &text) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // If any step is missing (no session bus, no bus interface, no registered service), the
        // notification goes straight to the fallback.
        if (bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service())) {
            // A server that supports markup lays the body out as markup, and the body is often a
            // server's text: asked first, it gets the text escaped. Nothing waits on the answer.
            const QDBusMessage ask = QDBusMessage::createMethodCall(service(), path(), service(),
                                                                    QStringLiteral("GetCapabilities"));
            // The capabilities call times out after 5000 ms. The watcher has no parent and deletes
            // itself in its finished handler.
            auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, 5000));
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                             [bus, name, title, text](QDBusPendingCallWatcher *w) {
                                 const QDBusPendingReply<QStringList> caps = *w;
                                 // An error reply counts as markup support, so the body is escaped
                                 // whenever support is unknown.
                                 const bool markup = caps.isError()
                                                     || caps.value().contains(QStringLiteral("body-markup"));
                                 QDBusMessage call = QDBusMessage::createMethodCall(
                                     service(), path(), service(), QStringLiteral("Notify"));
                                 // Notify's arguments in freedesktop order: application name,
                                 // replaced id 0 (a new notification), no icon, summary, body, no
                                 // actions, no hints, and -1 for the server's default timeout.
                                 call << name << uint(0) << QString() << title
                                      << (markup ? text.toHtmlEscaped() : text) << QStringList() << QVariantMap()
                                      << int(-1);
                                 // A false return means the call could not be sent, and the same
                                 // notification then goes to the fallback.
                                 if (!QDBusConnection(bus).send(call))
                                     withoutService(name, title, text);
                                 w->deleteLater();
                             });
            return;
        }
        withoutService(name, title, text);
    }

private:
    static QString service() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString path() { return QStringLiteral("/org/freedesktop/Notifications"); }

    static void withoutService(const QString &name, const QString &title, const QString &text)
    {
        // The tray path needs a QApplication, not just a core application, and an available system
        // tray.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()) && QSystemTrayIcon::isSystemTrayAvailable()) {
            // A single tray icon is made on first use and then kept; QPointer lets it be made
            // again if it was destroyed.
            static QPointer<QSystemTrayIcon> tray;
            if (!tray) {
                tray = new QSystemTrayIcon(QApplication::windowIcon(), qApp);
                tray->show();
            }
            tray->showMessage(title, text);
            return;
        }
        // Without a widget application or a tray, the message goes to stderr as "[name] title:
        // text".
        std::fprintf(stderr, "[%s] %s: %s\n", qPrintable(name), qPrintable(title), qPrintable(text));
    }
};

// Links and grid models report failed writes through the message box.
struct InstallDataErrorHandler
{
    // Runs when this file's globals are constructed, so data-layer errors reach showError from
    // then on.
    InstallDataErrorHandler() { data::setUserErrorHandler([](const QString &m) { showError(m); }); }
} g_installDataErrorHandler;

DefaultDialogs g_defaultDialogs;
DefaultShell g_defaultShell;
DefaultNotifier g_defaultNotifier;
DialogSeam *g_dialogs = nullptr;
ShellSeam *g_shell = nullptr;
NotifierSeam *g_notifier = nullptr;

} // namespace

// Each accessor returns its file-level default while no seam is installed, so callers always get a
// usable seam.
DialogSeam &dialogSeam() { return g_dialogs ? *g_dialogs : g_defaultDialogs; }
void setDialogSeam(DialogSeam *seam) { g_dialogs = seam; }
ShellSeam &shellSeam() { return g_shell ? *g_shell : g_defaultShell; }
void setShellSeam(ShellSeam *seam) { g_shell = seam; }
NotifierSeam &notifierSeam() { return g_notifier ? *g_notifier : g_defaultNotifier; }
void setNotifierSeam(NotifierSeam *seam) { g_notifier = seam; }

} // namespace ui
