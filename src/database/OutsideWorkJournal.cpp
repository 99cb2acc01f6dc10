/*
 * Keeps replies the outside system accepted but the database did not record as JSON files in a
 * per-user directory, one file per claim, so a later press can find and record them. writeJournal
 * writes a claim's entry atomically through QSaveFile and readable by the owner only. journal()
 * reads back only the entries tagged with the current database and returns them as accepted
 * Pending items marked inJournal. journalFile derives each file's name from that tag and the
 * claim's token.
 */
#include "database/OutsideWorkDetail.h"

#include "settings/AppConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace outside {

using namespace detail;

QString Ledger::journalDir() { return QDir(AppConfig::dataDir()).filePath(QStringLiteral("raspunsuri-neinregistrate")); }

QString Ledger::databaseTag() const
{
    // The tag tells apart entries of different databases sharing one directory, e.g. server "srv",
    // port 5432, database "db" gives "srv:5432/db".
    return QStringLiteral("%1:%2/%3").arg(m_con.server()).arg(m_con.port()).arg(m_con.database());
}

QString Ledger::journalFile(const QString &token) const
{
    // one file per claim: its token is unique whatever the database's ids
    QString tag = databaseTag() + u'-' + token;
    // Makes the name usable as a file name: each character other than a letter, digit, '-' or '_'
    // becomes '_', so "srv:5432/db-ab12" becomes "srv_5432_db-ab12".
    for (QChar &c : tag)
        if (!c.isLetterOrNumber() && c != u'-' && c != u'_')
            c = u'_';
    return QDir(journalDir()).filePath(tag + QStringLiteral(".json"));
}

QString Ledger::writeJournal(const Work &work, const Claim &c, const QString &reply, const QString &reference,
                             bool senderDone)
{
    const QString dir = journalDir();
    if (!QDir().mkpath(dir))
        return QStringLiteral("dosarul %1 nu poate fi creat").arg(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QJsonObject entry{{QStringLiteral("database"), databaseTag()},
                            {QStringLiteral("id"), QString::number(c.id)},
                            {QStringLiteral("token"), c.token},
                            {QStringLiteral("domain"), work.domain},
                            {QStringLiteral("service"), work.service},
                            {QStringLiteral("documents"), keysJson(work.documents)},
                            {QStringLiteral("context"), work.context},
                            {QStringLiteral("reply"), reply},
                            {QStringLiteral("reference"), reference},
                            {QStringLiteral("user"), userName()},
                            {QStringLiteral("senderDone"), senderDone},
                            {QStringLiteral("created"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    QSaveFile f(journalFile(c.token));
    const QByteArray bytes = QJsonDocument(entry).toJson();
    // The existing file is replaced only by commit, after every step succeeded; otherwise the file
    // name and error text are returned, and an empty string means the entry was written.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        f.write(bytes) != bytes.size() || !f.commit())
        return QStringLiteral("%1: %2").arg(f.fileName(), f.errorString());
    return {};
}

QList<Pending> Ledger::journal() const
{
    QList<Pending> out;
    const QDir dir(journalDir());
    const QString tag = databaseTag();
    // Files are read in name order; one that cannot be opened is skipped.
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        // Text that is not a JSON object parses to an empty object, whose tag does not match, so
        // the file is skipped.
        if (o.value(QStringLiteral("database")).toString() != tag)
            continue;
        Pending p;
        p.id = o.value(QStringLiteral("id")).toString().toLongLong();
        p.token = o.value(QStringLiteral("token")).toString();
        p.documents = keysOf(o.value(QStringLiteral("documents")).toArray());
        p.domain = o.value(QStringLiteral("domain")).toString();
        p.service = o.value(QStringLiteral("service")).toString();
        // An entry is written only after the outside system accepted the work, so every one reads
        // back as accepted.
        p.state = Pending::State::Accepted;
        p.reply = o.value(QStringLiteral("reply")).toString();
        p.reference = o.value(QStringLiteral("reference")).toString();
        p.context = o.value(QStringLiteral("context")).toObject();
        p.user = o.value(QStringLiteral("user")).toString();
        p.created = QDateTime::fromString(o.value(QStringLiteral("created")).toString(), Qt::ISODate);
        p.inJournal = true;
        p.senderDone = o.value(QStringLiteral("senderDone")).toBool();
        // Entries without a positive id or a token are dropped.
        if (p.id > 0 && !p.token.isEmpty())
            out.append(p);
    }
    return out;
}
} // namespace outside
