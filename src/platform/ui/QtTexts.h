#pragma once

class QCoreApplication;

namespace ui {

// Qt's own texts (the Yes/No of a question, "Show Details...", the file dialogs, a line edit's
// menu) in the program's language, Romanian: Qt's translation when the system has one
// (qtbase_ro in Qt's translations folder), and under it the program's own table of the texts its
// windows show, for the systems whose Qt has none. Installed once, at start.
void installQtTranslations(QCoreApplication &app);

} // namespace ui
