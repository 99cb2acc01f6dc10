#pragma once

#include <QString>

// Values the installation decides: where the central directory lives, the password of the
// database role, the maker's web host. Read from the settings file in the user's configuration
// folder; a WQIV_* environment variable overrides each one.
//
//   setting          environment          default
//   directory/host   WQIV_DIR_HOST        127.0.0.1
//   directory/port   WQIV_DIR_PORT        5432
//   database/password WQIV_DB_PASSWORD    qivpass
//   web/host         WQIV_WEB_HOST        127.0.0.1
//   edi/ftpHost      WQIV_EDI_FTP_HOST    127.0.0.1   host name of the EDI provider reached by FTP
//   edi/ftpPort      WQIV_EDI_FTP_PORT    21
//   edi/sftpHost     WQIV_EDI_SFTP_HOST   127.0.0.1   host name of the EDI provider reached by SFTP
//   edi/sftpPort     WQIV_EDI_SFTP_PORT   2222
//
// The settings file is <config>/wqiv/wqiv.conf (WQIV_CONFIG names another file).
namespace AppConfig {

QString settingsFile();

QString directoryHost();
int directoryPort();
QString databaseUser(); // the role every connection logs in as
QString databasePassword();
QString webHost();
QString ediFtpHost();
int ediFtpPort();
QString ediSftpHost();
int ediSftpPort();

// Folder of the user's local files ("qivmob.json", the sound files); created when missing.
QString dataDir();

// The executable's file name up to its first dot, every character after the first in
// lower case: "wQiv" -> "wqiv".
QString titleFromFileName(const QString &fileName);
// This application's title, from the application name (by default the executable's name).
QString applicationTitle();

} // namespace AppConfig
