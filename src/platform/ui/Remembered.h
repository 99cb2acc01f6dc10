#pragma once

#include <QString>

namespace ui {

// What the program remembers for the user between runs (the folder an export was last saved in),
// in the settings file the program names at start-up; until one is named, the desktop's usual
// place for this application's settings. A value that cannot be read is empty.
QString remembered(const QString &key);
void remember(const QString &key, const QString &value);
void setRememberedFile(const QString &path);

// Where a save dialog opens: the folder remembered under key while it exists, else the user's
// documents folder while it exists, else the home folder. Never the working folder.
QString startFolder(const QString &key);
// Remembers the folder of a file the user chose in a save dialog, for startFolder(key).
void rememberFolderOf(const QString &key, const QString &filePath);

} // namespace ui
