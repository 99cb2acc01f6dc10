#pragma once

#include <QObject>
#include <QString>

// Service form that downloads a web address into the user's application-data folder.
class TfmxProcURL : public QObject
{
    Q_OBJECT
public:
    explicit TfmxProcURL(QObject *parent = nullptr);

    // Downloads file_url (GET, redirects followed) into "Awb.pdf" of the user's application-data
    // folder and returns that file's full path. Only a successful reply replaces the file: an
    // HTTP error status raises an error carrying the status, a transport failure its own error.
    QString GetFileFromURL(const QString &file_url);
};

extern TfmxProcURL *fmxProcURL;
