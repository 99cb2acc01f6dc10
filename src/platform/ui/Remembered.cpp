/*
 * Keeps remembered values in QSettings: the default store, or an INI file once setRememberedFile
 * names one. Each read or write opens a fresh QSettings, so a file named later takes effect at
 * once.
 */
#include "platform/ui/Remembered.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace ui {

namespace {

QString &fileSlot()
{
    static QString file;
    return file;
}

std::unique_ptr<QSettings> store()
{
    if (fileSlot().isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(fileSlot(), QSettings::IniFormat);
}

bool isFolder(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

} // namespace

void setRememberedFile(const QString &path) { fileSlot() = path; }

QString remembered(const QString &key) { return store()->value(key).toString(); }

void remember(const QString &key, const QString &value)
{
    auto s = store();
    s->setValue(key, value);
    // Writes the value out before the store is dropped.
    s->sync();
}

QString startFolder(const QString &key)
{
    // A remembered folder that has since been removed fails isFolder and is passed over.
    const QString last = remembered(key);
    if (isFolder(last))
        return last;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (isFolder(docs))
        return docs;
    return QDir::homePath();
}

void rememberFolderOf(const QString &key, const QString &filePath)
{
    // Stores the folder rather than the file: "/data/out/a.csv" is remembered as "/data/out".
    remember(key, QFileInfo(filePath).absolutePath());
}

} // namespace ui
