#pragma once

#include "platform/data/MemTable.h"
#include "platform/data/Query.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The login: company, user name and password; finds the company's database in the central
// directory, checks the user and this application, fills the session of dmCon.
class TmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TmLogin(QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLineEdit *Edit1; // company
    QLineEdit *Edit2; // user name
    QLineEdit *Edit3; // password
    QPushButton *Button1;

    data::MemTable *dsLogin;  // last company and user name, kept in "qivmob.json"
    data::Query *dsQivMobil;  // central directory (conQivMob)

    // Sound files fetched from the maker's web host when missing.
    static const QStringList soundFiles;
    static QString loginFile(); // path of "qivmob.json"

    // handlers
    void FormShow();
    void Button1Click();

private:
    void fetchMissingSounds();
    // Records the replies of outside systems kept in the journal (see outside::Ledger).
    void recordKeptReplies();
    void loadLoginFile();
    void defineLoginFields();
    void showLoginRow();
    void storeBox(QLineEdit *box, const QString &field);

    bool m_soundHostFailed = false; // a sound download failed in this run
};

extern TmLogin *mLogin;
