#include "screens/app/u_mLogin.h"

#include "database/OutsideWork.h"
#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "settings/AppConfig.h"

#include "forms/Keyboard.h"

#include "platform/net/Http.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TmLogin *mLogin = nullptr;

const QStringList TmLogin::soundFiles = {QStringLiteral("beepERR.mp3"), QStringLiteral("beepOK.mp3"),
                                         QStringLiteral("beepGata.mp3")};

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw ui::UserError(message);
}

} // namespace

TmLogin::TmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mLogin"));
    setWindowTitle(QStringLiteral("mLogin"));

    Label1 = new QLabel(QStringLiteral("Company"), this);
    Label2 = new QLabel(QStringLiteral("UserName"), this);
    Label3 = new QLabel(QStringLiteral("Password"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(200);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(200);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setEchoMode(QLineEdit::Password);
    Edit3->setPlaceholderText(QStringLiteral("password"));
    Button1 = new QPushButton(QStringLiteral("Login"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setAutoDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit3, 2, 1);
    grid->setColumnMinimumWidth(1, 240);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addSpacing(8);
    lay->addWidget(Button1);

    dsLogin = new data::MemTable(this);
    dsLogin->setObjectName(QStringLiteral("dsLogin"));
    defineLoginFields();

    dsQivMobil = new data::Query(dmCon->conQivMob, this);
    dsQivMobil->setObjectName(QStringLiteral("dsQivMobil"));
    dsQivMobil->setSQL(QStringLiteral("select * from m_firma where nume_firma = :pNumeFirma"));

    // what is typed goes into the remembered row when the box is left
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { storeBox(Edit1, QStringLiteral("company")); });
    connect(Edit2, &QLineEdit::editingFinished, this, [this] { storeBox(Edit2, QStringLiteral("userName")); });
    // the form closes with OK only when the login went through; otherwise it stays open
    connect(Button1, &QPushButton::clicked, this, [this] { ui::acceptWith(this, [this] { Button1Click(); }); });
    ui::onFormShow(this, [this] {
        ui::runGuarded([this] { FormShow(); });
        // the first box still to fill: Company at the first log-in, else the password
        if (!forms::focusFirstEmpty(this))
            Edit3->setFocus();
    });
}

QString TmLogin::loginFile()
{
    return QDir(AppConfig::dataDir()).filePath(QStringLiteral("qivmob.json"));
}

void TmLogin::defineLoginFields()
{
    dsLogin->close();
    dsLogin->clearFieldDefs();
    for (const char *name : {"company", "userName"}) {
        data::FieldDef def;
        def.name = QString::fromLatin1(name);
        def.type = data::FieldType::String;
        def.size = 200;
        dsLogin->addFieldDef(def);
    }
}

void TmLogin::FormShow()
{
    fetchMissingSounds();
    loadLoginFile();
    showLoginRow();
}

// The sounds are only kept for the sibling applications; nothing here plays them, so a failed
// download never stops the login. The first failure ends the fetching until the next start:
// an unreachable or hanging web host delays the login form by one wait, once.
void TmLogin::fetchMissingSounds()
{
    if (m_soundHostFailed)
        return;
    const QDir dir(AppConfig::dataDir());
    // Shorter than other downloads (three of them may delay the login), never longer.
    net::HttpOptions options =
        AppConfig::bounded(net::HttpOptions(), AppConfig::Service::Downloads, QStringLiteral("Serverul fisierelor de sunet"));
    options.connectTimeoutMs = qMin(options.connectTimeoutMs, 5000);
    options.timeoutMs = qMin(options.timeoutMs, 20000);
    for (const QString &name : soundFiles) {
        const QString path = dir.filePath(name);
        if (QFileInfo::exists(path))
            continue;
        const QString url = QStringLiteral("https://") + AppConfig::webHost() + QStringLiteral("/qivSounds/") + name;
        try {
            net::Http::getToFile(url, path, true, {}, options);
        } catch (const net::NetError &) {
            // written only from a complete, successful reply: nothing is left behind
            m_soundHostFailed = true;
            return;
        }
    }
}

void TmLogin::loadLoginFile()
{
    const QString path = loginFile();
    if (QFileInfo::exists(path)) {
        try {
            dsLogin->loadFromFile(path);
            if (dsLogin->findField(QStringLiteral("company")) && dsLogin->findField(QStringLiteral("userName")))
                return;
        } catch (const data::DataError &) {
            // an unreadable file only costs the remembered names
        }
    }
    defineLoginFields();
    dsLogin->open();
}

void TmLogin::showLoginRow()
{
    if (!dsLogin->active())
        dsLogin->open();
    dsLogin->first();
    const bool hasRow = !dsLogin->isEmpty();
    Edit1->setText(hasRow ? dsLogin->fieldByName(QStringLiteral("company")).asString() : QString());
    Edit2->setText(hasRow ? dsLogin->fieldByName(QStringLiteral("userName")).asString() : QString());
}

void TmLogin::storeBox(QLineEdit *box, const QString &field)
{
    if (!dsLogin->active())
        dsLogin->open();
    data::Field &f = dsLogin->fieldByName(field);
    if (dsLogin->isEmpty()) {
        if (box->text().isEmpty())
            return;
        dsLogin->append();
    } else if (f.asString() == box->text()) {
        return;
    } else {
        dsLogin->edit();
    }
    f.setValue(box->text());
    dsLogin->post();
}

void TmLogin::Button1Click()
{
    // the boxes count as left when Login is pressed
    storeBox(Edit1, QStringLiteral("company"));
    storeBox(Edit2, QStringLiteral("userName"));

    const QString company = Edit1->text();
    const QString user = Edit2->text();
    const QString password = Edit3->text();
    const QString title = AppConfig::applicationTitle();

    dsLogin->saveToFile(loginFile());

    // read at every attempt, so a password stored since the last one counts
    dmCon->applyDatabasePassword();

    dmCon->conQivMob->setSslMode(QStringLiteral("require"));
    dmCon->conQivGen->setSslMode(QStringLiteral("require"));
    dmCon->conQiv->setSslMode(QStringLiteral("require"));

    dmCon->glNumeFirma = company;

    struct Cleanup
    {
        TmLogin *form;
        ~Cleanup()
        {
            dmCon->dsAplicatieMob->close();
            dmCon->dsEmitent->close();
            form->dsQivMobil->close();
            dmCon->dsEu->close();
            // the directory serves nothing after the login: no idle session stays on its server
            dmCon->conQivMob->close();
        }
    };

    dsQivMobil->close();
    dsQivMobil->setParam(QStringLiteral("pNumeFirma"), company);
    Cleanup cleanup{this};
    dsQivMobil->open();

    if (dsQivMobil->isEmpty())
        fail(QStringLiteral("Companie inexistenta"));
    dsQivMobil->first();
    dmCon->conQiv->setServer(dsQivMobil->fieldByName(QStringLiteral("ip")).asString());
    dmCon->conQiv->setPort(dsQivMobil->fieldByName(QStringLiteral("port")).asInteger());
    dmCon->conQiv->setDatabase(dsQivMobil->fieldByName(QStringLiteral("db_name")).asString());

    dmCon->dsEmitent->close();
    dmCon->dsEmitent->setParam(QStringLiteral("pEmitent"), user);
    dmCon->dsEmitent->setParam(QStringLiteral("pP"), password);
    dmCon->dsEmitent->open();
    if (dmCon->dsEmitent->isEmpty())
        fail(QStringLiteral("User, Password eronate"));

    dmCon->glEuPL = dmCon->dsEmitent->fieldByName(QStringLiteral("eu_punct_lucru")).asString();
    dmCon->glEuDaNuModifDataListare = dmCon->dsEmitent->fieldByName(QStringLiteral("da_nu_modif_data_listare")).asBoolean();
    dmCon->glDaNuEmisCalculator = dmCon->dsEmitent->fieldByName(QStringLiteral("da_nu_fact_pe_calc")).asBoolean();

    dmCon->dsAplicatieMob->close();
    dmCon->dsAplicatieMob->setParam(QStringLiteral("pAplicatieMob"), title);
    dmCon->dsAplicatieMob->open();
    if (dmCon->dsAplicatieMob->isEmpty())
        fail(QStringLiteral("Aplicatia ") + title + QStringLiteral(" nu este disponibila"));

    dmCon->dsAplicatieMobEmitent->close();
    dmCon->dsAplicatieMobEmitent->setParam(QStringLiteral("pAplicatieMob"), title);
    dmCon->dsAplicatieMobEmitent->setParam(QStringLiteral("pEmitent"), user);
    dmCon->dsAplicatieMobEmitent->open();
    dmCon->glUserRol = dmCon->dsAplicatieMobEmitent->isEmpty()
                           ? QString()
                           : dmCon->dsAplicatieMobEmitent->fieldByName(QStringLiteral("rol")).asString();
    dmCon->dsAplicatieMobEmitent->close();

    const QString lowerTitle = title.toLower();
    if ((lowerTitle == QStringLiteral("wsmsdorvan") || lowerTitle == QStringLiteral("mwmsqiv"))
        && dmCon->glUserRol.isEmpty())
        fail(QStringLiteral("Aplicatia ") + title + QStringLiteral(", emitent ") + user
             + QStringLiteral(", nu are rol definit."));

    dmCon->glUser = user;
    dmCon->glUserPass = password;

    if (dmCon->dsEu->active())
        dmCon->dsEu->refresh();
    else
        dmCon->dsEu->open();
    dmCon->glJasIP = dmCon->dsEu->fieldByName(QStringLiteral("jas_ip")).asString();
    dmCon->glJasProtocol = dmCon->glJasIP.contains(QStringLiteral("8080")) ? QStringLiteral("http")
                                                                            : QStringLiteral("https");

    dmCon->writeAuditRow(QStringLiteral("in"));
    recordKeptReplies();
    Edit3->clear();
    // the caller (the Login button) closes the form with OK
}

void TmLogin::recordKeptReplies()
{
    // What a courier or the warehouse accepted while the database could not record it is
    // recorded now, before anything can be sent again.
    try {
        if (dmAWB)
            dmAWB->takeRecordingNotes();
        QStringList said = outside::Ledger(*dmCon->conQiv).recordJournal(outside::askUser);
        if (dmAWB)
            said << dmAWB->takeRecordingNotes(); // AWBs recorded on fewer lines than the courier was told of
        if (!said.isEmpty())
            ui::showMessage(said.join(u'\n'));
    } catch (const std::exception &e) {
        ui::showMessage(QStringLiteral("Raspunsurile pastrate in %1 nu au putut fi inregistrate: %2")
                            .arg(outside::Ledger::journalDir(), ui::errorText(e)));
    }
}
