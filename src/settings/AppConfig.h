#pragma once

#include "platform/net/Http.h"

#include <QString>

// Values the installation decides: where the central directory lives, the password of the
// database role, the maker's web host. Read from the settings file in the user's configuration
// folder; a WQIV_* environment variable overrides each one.
//
//   setting          environment          default
//   directory/host   WQIV_DIR_HOST        127.0.0.1
//   directory/port   WQIV_DIR_PORT        5432
//   database/password WQIV_DB_PASSWORD    (none)      see databasePassword()
//   web/host         WQIV_WEB_HOST        127.0.0.1
//   edi/ftpHost      WQIV_EDI_FTP_HOST    127.0.0.1   host name of the EDI provider reached by FTP
//   edi/ftpPort      WQIV_EDI_FTP_PORT    21
//   edi/sftpHost     WQIV_EDI_SFTP_HOST   127.0.0.1   host name of the EDI provider reached by SFTP
//   edi/sftpPort     WQIV_EDI_SFTP_PORT   2222
//   mail/caFile      WQIV_MAIL_CA_FILE    (none)      certificates trusted for STARTTLS besides the system's
//   timeouts/connect WQIV_TIMEOUT_CONNECT 10 s        connecting to any outside service
//   timeouts/<service> WQIV_TIMEOUT_<SERVICE>         a whole exchange with that service (see Service)
//   maxReply/<service> WQIV_MAX_REPLY_<SERVICE> 64 MiB an HTTP reply's body from that service, decoded
//
// The settings file is <config>/wqiv/wqiv.conf (WQIV_CONFIG names another file).
namespace AppConfig {

QString settingsFile();

QString directoryHost();
int directoryPort();
QString databaseUser(); // the role every connection logs in as
// The password of the database role: WQIV_DB_PASSWORD when set; else what the desktop's secret
// store holds under the service "wQiv", key "database/password"; else "database/password" of
// the settings file, but only when no one but its owner may read that file. Throws
// ui::UserError saying what to do when none of them gives a password, or when the settings file
// that holds it is open to other users. There is no built-in password.
QString databasePassword();
// WQIV_DB_PASSWORD alone (empty when unset): what the connections start with before the login.
QString databasePasswordFromEnvironment();
// The secret store's service and key of the database password.
inline constexpr const char *secretService = "wQiv";
inline constexpr const char *databasePasswordKey = "database/password";
QString webHost();
QString ediFtpHost();
int ediFtpPort();
QString ediSftpHost();
int ediSftpPort();

// The outside services whose waits are bounded by settings.
enum class Service { ReportServer, Mail, Couriers, Warehouse, Edi, Downloads };

struct Timeouts
{
    int connectMs = 0; // connecting, TLS or SSH handshake included
    int totalMs = 0;   // the whole exchange
};

// Seconds in the settings (decimals allowed); a missing, unreadable or non-positive value gives
// the default: connecting 10 s; the whole exchange 120 s for the report server, mail and EDI,
// 60 s for the couriers, the warehouse system and downloads.
Timeouts timeouts(Service service);

// How long a statement that must stand with an outside system's work (claiming it, recording its
// reply) waits for a lock another session holds before it gives up: `timeouts/databaseLock`
// (WQIV_TIMEOUT_DATABASE_LOCK), 15 s by default.
int databaseLockTimeoutMs();
// How long the server keeps a session that stopped inside an open transaction (a frozen or
// vanished client) before it ends it and frees its locks: `timeouts/databaseIdleInTransaction`
// (WQIV_TIMEOUT_DATABASE_IDLE_IN_TRANSACTION), 120 s by default.
int databaseIdleInTransactionMs();

// The most an HTTP reply of `service` may hold once decoded: MiB in the settings (decimals
// allowed, at most 4096); a missing, unreadable or non-positive value gives 64 MiB, room for
// any label, report or document and far below a computer's memory.
qint64 maxReplyBytes(Service service);

// `options` bounded by the settings of `service` (time-outs and reply size), naming the peer
// `name` in its messages.
net::HttpOptions bounded(net::HttpOptions options, Service service, const QString &name);

// Extra PEM file of certificates trusted for the mail server's STARTTLS; empty: the system's only.
QString mailCaFile();

// Folder of the user's local files ("qivmob.json", the sound files); created when missing.
QString dataDir();
// What the program remembers for the user (the last export folder): remembered.conf beside the
// settings file, apart from it so that writing it never touches a file that may hold a password.
QString rememberedFile();

// The executable's file name up to its first dot, every character after the first in
// lower case: "wQiv" -> "wqiv".
QString titleFromFileName(const QString &fileName);
// This application's title, from the application name (by default the executable's name).
QString applicationTitle();

} // namespace AppConfig
