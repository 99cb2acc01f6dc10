/*
 * Resolves installation settings, each from a non-empty WQIV_* environment variable, else the INI
 * settings file, else a built-in default. Ports, time-outs and reply sizes fall back to their
 * defaults when out of range. The database password goes through the environment, the secret
 * store, then the settings file, which may be used only if no one else can read it. Per-service
 * time-outs and reply limits come from tables indexed by Service, and bounded() copies them into
 * net::HttpOptions.
 */
#include "settings/AppConfig.h"

#include "platform/ui/Messages.h"
#include "platform/ui/SecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace AppConfig {

namespace {

// An environment variable set to an empty string counts as unset. An empty or missing key in the
// file also gives the fallback, so a setting can never be made empty this way. A new QSettings
// reads the file on each lookup.
QString value(const char *env, const QString &key, const QString &fallback)
{
    const QByteArray fromEnv = qgetenv(env);
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    QSettings s(settingsFile(), QSettings::IniFormat);
    const QString v = s.value(key).toString();
    return v.isEmpty() ? fallback : v;
}

// "0644"-style octal text of Qt's owner/group/other permissions.
QString permissionText(QFile::Permissions p)
{
    // Adds 4 for read, 2 for write and 1 for execute within one class of users.
    auto digit = [&](QFile::Permission r, QFile::Permission w, QFile::Permission x) {
        return QString::number((p & r ? 4 : 0) + (p & w ? 2 : 0) + (p & x ? 1 : 0));
    };
    // Example: owner read and write plus group read gives "0" + "6" + "4" + "0" = "0640".
    return QStringLiteral("0") + digit(QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner) +
           digit(QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup) +
           digit(QFile::ReadOther, QFile::WriteOther, QFile::ExeOther);
}

} // namespace

QString settingsFile()
{
    // The path in WQIV_CONFIG is taken as it stands. It also moves remembered.conf, which
    // rememberedFile() places beside it.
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
    // toInt fails on empty or non-numeric text. Values outside 1..65535 are also rejected, so both
    // "abc" and "70000" give 5432.
    const int port = value("WQIV_DIR_PORT", QStringLiteral("directory/port"), QStringLiteral("5432")).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 5432;
}

QString databaseUser()
{
    return QStringLiteral("qiv");
}

QString databasePasswordFromEnvironment()
{
    return QString::fromLocal8Bit(qgetenv("WQIV_DB_PASSWORD"));
}

QString databasePassword()
{
    const QString fromEnv = databasePasswordFromEnvironment();
    if (!fromEnv.isEmpty())
        return fromEnv;

    // The store's error is kept only so the final message can say why the store gave nothing.
    QString storeError;
    const std::optional<QString> stored = ui::SecretStore::read(QString::fromLatin1(secretService),
                                                                QString::fromLatin1(databasePasswordKey), &storeError);
    // An empty stored password counts as none and falls through to the settings file.
    if (stored && !stored->isEmpty())
        return *stored;

    const QString file = settingsFile();
    const QString key = QString::fromLatin1(databasePasswordKey);
    // If there is no settings file, the function goes straight to the error. That message still
    // names the file where the key would go.
    if (QFileInfo::exists(file)) {
        QSettings s(file, QSettings::IniFormat);
        const QString fromFile = s.value(key).toString();
        if (!fromFile.isEmpty()) {
            // As libpq does with its password file: a password others may read is no secret.
            constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            const QFile::Permissions p = QFile::permissions(file);
            // Any group or other bit refuses the password, even execute alone. A file at 0644
            // fails with "(permissions 0644)", while 0600 passes. The file is checked only when it
            // actually holds a password.
            if (p & others)
                throw ui::UserError(
                    QStringLiteral("The settings file %1 holds the database password but other users may read it "
                                   "(permissions %2). Make it readable by its owner alone (chmod 600 %1) or keep "
                                   "the password in the desktop's secret store (wQiv --store-database-password).")
                        .arg(QDir::toNativeSeparators(file), permissionText(p)));
            return fromFile;
        }
    }
    QString message = QStringLiteral("No database password is configured. Store it in the desktop's secret store "
                                     "(wQiv --store-database-password) or as %1 in the settings file %2, readable "
                                     "by its owner alone.")
                          .arg(key, QDir::toNativeSeparators(file));
    if (!storeError.isEmpty())
        message += QStringLiteral(" (Secret store: %1)").arg(storeError);
    throw ui::UserError(message);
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

namespace {

// Milliseconds of a setting in seconds; the default for anything but a positive number of at
// most a day.
int milliseconds(const char *env, const QString &key, double defaultSeconds)
{
    bool ok = false;
    const double seconds = value(env, key, QString()).trimmed().toDouble(&ok);
    // "2.5" gives 2500 ms. "0.0004" rounds to 0 and is raised to 1 ms. "90000" exceeds a day and
    // gives the default, e.g. 10 s → 10000 ms.
    return ok && seconds > 0 && seconds <= 86400 ? qMax(1, qRound(seconds * 1000)) : qRound(defaultSeconds * 1000);
}

} // namespace

Timeouts timeouts(Service service)
{
    struct Setting { const char *env; const char *key; double defaultSeconds; };
    // Rows are indexed by int(service), so their order must match the declaration of Service. A
    // new Service needs a row at its position.
    static const Setting settings[] = {
        {"WQIV_TIMEOUT_REPORT_SERVER", "timeouts/reportServer", 120},
        {"WQIV_TIMEOUT_MAIL", "timeouts/mail", 120},
        {"WQIV_TIMEOUT_COURIERS", "timeouts/couriers", 60},
        {"WQIV_TIMEOUT_WAREHOUSE", "timeouts/warehouse", 60},
        {"WQIV_TIMEOUT_EDI", "timeouts/edi", 120},
        {"WQIV_TIMEOUT_DOWNLOADS", "timeouts/downloads", 60},
    };
    const Setting &s = settings[int(service)];
    // The connect time-out is one setting shared by every service.
    return {milliseconds("WQIV_TIMEOUT_CONNECT", QStringLiteral("timeouts/connect"), 10),
            milliseconds(s.env, QString::fromLatin1(s.key), s.defaultSeconds)};
}

int databaseLockTimeoutMs()
{
    return milliseconds("WQIV_TIMEOUT_DATABASE_LOCK", QStringLiteral("timeouts/databaseLock"), 15);
}

int databaseIdleInTransactionMs()
{
    return milliseconds("WQIV_TIMEOUT_DATABASE_IDLE_IN_TRANSACTION",
                        QStringLiteral("timeouts/databaseIdleInTransaction"), 120);
}

qint64 maxReplyBytes(Service service)
{
    struct Setting { const char *env; const char *key; };
    static const Setting settings[] = {
        {"WQIV_MAX_REPLY_REPORT_SERVER", "maxReply/reportServer"},
        {"WQIV_MAX_REPLY_MAIL", "maxReply/mail"},
        {"WQIV_MAX_REPLY_COURIERS", "maxReply/couriers"},
        {"WQIV_MAX_REPLY_WAREHOUSE", "maxReply/warehouse"},
        {"WQIV_MAX_REPLY_EDI", "maxReply/edi"},
        {"WQIV_MAX_REPLY_DOWNLOADS", "maxReply/downloads"},
    };
    const Setting &s = settings[int(service)];
    constexpr qint64 mib = 1024 * 1024;
    bool ok = false;
    const double mibs = value(s.env, QString::fromLatin1(s.key), QString()).trimmed().toDouble(&ok);
    // "0.5" gives 524288 bytes. "5000", "0" or text gives the default of 64 MiB.
    return ok && mibs > 0 && mibs <= 4096 ? qMax<qint64>(1, qRound64(mibs * mib)) : 64 * mib;
}

// options arrives as a copy. Only the two time-outs, the reply limit and the service name are
// overwritten; every other field is kept.
net::HttpOptions bounded(net::HttpOptions options, Service service, const QString &name)
{
    const Timeouts t = timeouts(service);
    options.connectTimeoutMs = t.connectMs;
    options.timeoutMs = t.totalMs;
    options.maxReplyBytes = maxReplyBytes(service);
    options.service = name;
    return options;
}

QString mailCaFile()
{
    return value("WQIV_MAIL_CA_FILE", QStringLiteral("mail/caFile"), QString());
}

QString dataDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Called each time the folder is asked for; the path is returned either way.
    QDir().mkpath(dir);
    return dir;
}

QString rememberedFile()
{
    return QFileInfo(settingsFile()).dir().filePath(QStringLiteral("remembered.conf"));
}

QString titleFromFileName(const QString &fileName)
{
    // The part before the first dot, or the whole name if there is none. "wQiv.exe" gives "wQiv"
    // and then "wqiv". The first character keeps its case, and a name of one character or none is
    // returned unchanged.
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
