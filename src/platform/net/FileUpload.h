#pragma once

// Upload of bytes from memory to an FTP or SFTP server, replacing a file of the same name.
//
//   net::UploadTarget t{.protocol = net::UploadProtocol::Sftp, .host = "edi.example.ro",
//                       .port = 2222, .user = u, .password = p, .remotePath = "in/F1.xml"};
//   net::FileUpload::upload(t, xml);   // throws net::NetError
//
// remotePath: a path starting with '/' is absolute on the server; any other path is relative to
// the directory the login lands in (the home directory). No directory is created.
// SFTP authenticates by password (or keyboard-interactive) and accepts any host key: the peers
// are named by configuration and their keys are not distributed to the clients.

#include "platform/net/NetError.h"

#include <QByteArray>
#include <QString>

namespace net {

enum class UploadProtocol { Ftp, Sftp };

struct UploadTarget
{
    UploadProtocol protocol = UploadProtocol::Ftp;
    QString host;
    int port = 0;             // 0: the protocol's default (21, 22)
    QString user;
    QString password;
    QString remotePath;
    bool ftpActive = false;   // FTP active data connections (PORT); passive otherwise
    int connectTimeoutMs = 10000; // connecting, SSH handshake included; 0: curl's default
    int timeoutMs = 120000;   // whole upload; 0: none
    QString service;          // the server as messages name it; may be empty
};

class FileUpload
{
public:
    static void upload(const UploadTarget &target, const QByteArray &data);

    // The libcurl address for the target (exposed for messages and tests).
    static QString url(const UploadTarget &target);
};

} // namespace net
