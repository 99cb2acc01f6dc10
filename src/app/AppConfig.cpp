/*
 * Resolves each installation setting in three steps: a non-empty WQIV_* environment variable, then
 * a non-empty value in the INI settings file, then a built-in default. The port getters add a
 * range check. Two helpers give the per-user data folder and a title made from the executable's
 * name.
 */
#include "AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace AppConfig {

namespace {

// Each call opens the settings file anew, so the next call sees edits to the file. An empty
// variable or an empty setting counts as absent and falls through to the next step.
QString value(const char *env, const QString &key, const QString &fallback)
{
    const QByteArray fromEnv = qgetenv(env);
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    QSettings s(settingsFile(), QSettings::IniFormat);
    const QString v = s.value(key).toString();
    return v.isEmpty() ? fallback : v;
}

} // namespace

QString settingsFile()
{
    const QByteArray fromEnv = qgetenv("WQIV_CONFIG");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/wqiv/wqiv.conf");
}

QString directoryHost()
{
    return value("WQIV_DIR_HOST", QStringLiteral("directory/host"), QStringLiteral("127.0.0.1"));
}

int directoryPort()
{
    bool ok = false;
    const int port = value("WQIV_DIR_PORT", QStringLiteral("directory/port"), QStringLiteral("5432")).toInt(&ok);
    // A value that is not a number, or that lies outside 1..65535, falls back to 5432. For
    // example, "70000", "0" and "abc" all give 5432.
    return ok && port > 0 && port < 65536 ? port : 5432;
}

QString databaseUser()
{
    return QStringLiteral("qiv");
}

QString databasePassword()
{
    return value("WQIV_DB_PASSWORD", QStringLiteral("database/password"), QStringLiteral("qivpass"));
}

QString webHost()
{
    return value("WQIV_WEB_HOST", QStringLiteral("web/host"), QStringLiteral("127.0.0.1"));
}

QString ediFtpHost()
{
    return value("WQIV_EDI_FTP_HOST", QStringLiteral("edi/ftpHost"), QStringLiteral("127.0.0.1"));
}

int ediFtpPort()
{
    bool ok = false;
    const int port = value("WQIV_EDI_FTP_PORT", QStringLiteral("edi/ftpPort"), QStringLiteral("21")).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 21;
}

QString ediSftpHost()
{
    return value("WQIV_EDI_SFTP_HOST", QStringLiteral("edi/sftpHost"), QStringLiteral("127.0.0.1"));
}

int ediSftpPort()
{
    bool ok = false;
    const int port = value("WQIV_EDI_SFTP_PORT", QStringLiteral("edi/sftpPort"), QStringLiteral("2222")).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 2222;
}

QString dataDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // mkpath runs on every call and its result is not checked, so a folder that cannot be made
    // still has its path returned.
    QDir().mkpath(dir);
    return dir;
}

QString titleFromFileName(const QString &fileName)
{
    // Example: "wQiv.exe" gives "wQiv", then "w" + "qiv" = "wqiv". The first character keeps its
    // case, and a one-character or empty name comes back unchanged.
    QString t = fileName.section(u'.', 0, 0);
    if (t.size() > 1)
        t = t.left(1) + t.mid(1).toLower();
    return t;
}

QString applicationTitle()
{
    return titleFromFileName(QCoreApplication::applicationName());
}

} // namespace AppConfig
