/*
 * Downloads a document by GET and keeps it as "Awb.pdf" in the application-data folder. Timeouts
 * and limits come from the Downloads service settings, with the host shown as the server's name in
 * messages.
 */
#include "services/downloads/u_fmxProcURL.h"

#include "settings/AppConfig.h"

#include "platform/net/Http.h"
#include "platform/net/NetError.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>

TfmxProcURL *fmxProcURL = nullptr;

TfmxProcURL::TfmxProcURL(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("fmxProcURL"));
}

QString TfmxProcURL::GetFileFromURL(const QString &file_url)
{
    net::HttpOptions options =
        AppConfig::bounded(net::HttpOptions(), AppConfig::Service::Downloads,
                           QStringLiteral("Serverul documentului (%1)").arg(QUrl(file_url).host()));
    options.followRedirects = true; // document links often point at a redirect
    const net::HttpReply reply = net::Http::get(file_url, {}, options);
    if (!reply.isSuccess()) {
        // An error page is no document: keep the previous file and say what the server answered.
        const QString shown = QUrl(file_url).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
        // The message shows the address without its query and user part, so a key or password
        // carried there stays out of the error text.
        throw net::HttpStatusError(reply.status, reply.statusText, reply.body,
                                   QStringLiteral("GET %1: HTTP %2 %3")
                                       .arg(shown)
                                       .arg(reply.status)
                                       .arg(QString::fromUtf8(reply.statusText))
                                       .trimmed());
    }

    const QString path = QDir(AppConfig::dataDir()).filePath(QStringLiteral("Awb.pdf"));
    // QSaveFile replaces the file only on commit, so a short write or a failed commit leaves the
    // earlier Awb.pdf as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reply.body) != reply.body.size() || !file.commit())
        throw net::NetError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, file.errorString()));
    return path;
}
