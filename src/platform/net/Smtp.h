#pragma once

// One e-mail through an SMTP server, built as MIME and sent by libcurl: multipart/mixed with the
// text inline (UTF-8) and the attachments in order (Base64, named after the file).
//
//   net::SmtpServer server{.host = "mail.example.ro", .port = 25, .secure = true,
//                          .user = "u", .password = "p"};
//   net::MailMessage m{.to = {"a@example.ro"}, .subject = "Factura", .body = "...",
//                      .attachmentPaths = {"/path/F1.pdf"}};
//   net::Smtp::send(server, m);   // throws net::NetError
//
// Secure means STARTTLS on the plain port, required: the session fails when the server does not
// offer it. The server's certificate and name are checked against the system's CA store before
// the user name and password are sent; caFile adds the certificates of a mail server whose
// certificate is of its own making.

#include "platform/net/NetError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace net {

struct SmtpServer
{
    QString host;
    int port = 25;
    bool secure = false;   // STARTTLS required; otherwise plain SMTP, TLS never attempted
    QString user;          // empty: no authentication
    QString password;
    bool verifyPeer = true;
    QString caFile;        // PEM certificates trusted besides the system's; empty: none
    int connectTimeoutMs = 10000; // connecting, STARTTLS handshake included; 0: curl's default
    int timeoutMs = 120000;       // whole session; 0: none
    QString service;       // the server as messages name it; empty: "SMTP <host>:<port>"
};

struct MailMessage
{
    QString from;                // empty: null sender (MAIL FROM:<>) and no From header
    QStringList to;              // each entry is one envelope recipient, used as given
    QString subject;
    QString body;                // plain text
    QStringList attachmentPaths; // attached in this order, named after the file
};

class Smtp
{
public:
    // Checks that every attachment can be read first (a missing file fails before any
    // connection), then connects, authenticates when a user is given, sends and disconnects.
    static void send(const SmtpServer &server, const MailMessage &message);

    // RFC 2047 form of a header text: as it is when plain ASCII, else UTF-8 Base64 encoded
    // words of at most 75 characters, folded onto continuation lines.
    static QByteArray encodeHeaderText(const QString &text);
};

} // namespace net
