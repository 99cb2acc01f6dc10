/*
 * Installs two translators for Qt's texts: a table mapping (context, source text) pairs to the
 * program's Romanian, and Qt's qtbase catalogue when one loads. When a translator answers with a
 * null string, Qt moves on to the next one, so the table only fills what the catalogue lacks, and
 * a text neither knows keeps Qt's source text.
 */
#include "platform/ui/QtTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

namespace {

// Qt's texts as its classes ask for them (context, source text), in the program's spelling
// (no diacritics, like its own texts).
class RomanianQtTexts : public QTranslator
{
public:
    // The lookup is built once, here; each row becomes one hash entry under key(context, source).
    explicit RomanianQtTexts(QObject *parent) : QTranslator(parent)
    {
        // The same source text under two contexts, such as "&Undo" for QLineEdit and
        // QWidgetTextControl, needs one row per context, because lookups are keyed by both parts.
        const struct
        {
            const char *context, *source, *text;
        } table[] = {
            {"QPlatformTheme", "&Yes", "&Da"},
            {"QPlatformTheme", "&No", "&Nu"},
            {"QPlatformTheme", "OK", "OK"},
            {"QPlatformTheme", "Cancel", "Anuleaza"},
            {"QPlatformTheme", "Close", "Inchide"},
            {"QPlatformTheme", "Open", "Deschide"},
            {"QPlatformTheme", "Save", "Salveaza"},
            {"QPlatformTheme", "Apply", "Aplica"},
            {"QPlatformTheme", "Yes to &All", "Da la &toate"},
            {"QPlatformTheme", "N&o to All", "N&u la toate"},
            {"QPlatformTheme", "Abort", "Renunta"},
            {"QPlatformTheme", "Retry", "Reincearca"},
            {"QPlatformTheme", "Ignore", "Ignora"},
            {"QMessageBox", "Show Details...", "Detalii..."},
            {"QMessageBox", "Hide Details...", "Ascunde detaliile..."},
            {"QFileDialog", "Look in:", "Cauta in:"},
            {"QFileDialog", "File &name:", "&Nume fisier:"},
            {"QFileDialog", "Files of type:", "Fisiere de tipul:"},
            {"QFileDialog", "&Open", "&Deschide"},
            {"QFileDialog", "&Save", "&Salveaza"},
            {"QFileDialog", "All Files (*)", "Toate fisierele (*)"},
            {"QFileDialog", "Back", "Inapoi"},
            {"QFileDialog", "Go back", "Inapoi"},
            {"QFileDialog", "Forward", "Inainte"},
            {"QFileDialog", "Go forward", "Inainte"},
            {"QFileDialog", "Parent Directory", "Dosarul parinte"},
            {"QFileDialog", "Go to the parent directory", "Mergeti la dosarul parinte"},
            {"QFileDialog", "Create New Folder", "Dosar nou"},
            {"QFileDialog", "Create a New Folder", "Creati un dosar nou"},
            {"QFileDialog", "&New Folder", "Dosar &nou"},
            {"QFileDialog", "New Folder", "Dosar nou"},
            {"QFileDialog", "List View", "Lista"},
            {"QFileDialog", "Change to list view mode", "Afisare ca lista"},
            {"QFileDialog", "Detail View", "Detalii"},
            {"QFileDialog", "Change to detail view mode", "Afisare cu detalii"},
            {"QFileDialog", "&Delete", "&Sterge"},
            {"QFileDialog", "&Rename", "&Redenumeste"},
            {"QFileDialog", "Show &hidden files", "Arata fisierele &ascunse"},
            {"QFileDialog", "Files", "Fisiere"},
            {"QFileDialog", "Sidebar", "Locuri"},
            {"QFileDialog", "List of places and bookmarks", "Locuri si semne de carte"},
            {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 exista deja.\nDoriti sa il inlocuiti?"},
            {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
             "%1\nFisierul nu a fost gasit.\nVerificati numele fisierului."},
            {"QFileSystemModel", "Name", "Nume"},
            {"QFileSystemModel", "Size", "Marime"},
            {"QFileSystemModel", "Type", "Tip"},
            {"QFileSystemModel", "Date Modified", "Data modificarii"},
            {"QFileSystemModel", "Computer", "Calculator"},
            {"QAbstractFileIconProvider", "Folder", "Dosar"},
            {"QAbstractFileIconProvider", "Drive", "Unitate"},
            {"QLineEdit", "&Undo", "&Anuleaza"},
            {"QLineEdit", "&Redo", "&Refa"},
            {"QLineEdit", "Cu&t", "&Taie"},
            {"QLineEdit", "&Copy", "&Copiaza"},
            {"QLineEdit", "&Paste", "&Lipeste"},
            {"QLineEdit", "Delete", "Sterge"},
            {"QLineEdit", "Select All", "Selecteaza tot"},
            {"QWidgetTextControl", "&Undo", "&Anuleaza"},
            {"QWidgetTextControl", "&Redo", "&Refa"},
            {"QWidgetTextControl", "Cu&t", "&Taie"},
            {"QWidgetTextControl", "&Copy", "&Copiaza"},
            {"QWidgetTextControl", "&Paste", "&Lipeste"},
            {"QWidgetTextControl", "Delete", "Sterge"},
            {"QWidgetTextControl", "Select All", "Selecteaza tot"},
        };
        // QHash::insert replaces, so a later row with the same key would override an earlier one.
        for (const auto &t : table)
            m_texts.insert(key(t.context, t.source), QString::fromUtf8(t.text));
    }

    // QTranslator's own isEmpty reports on loaded translation data, and nothing is loaded here;
    // answering false tells Qt that this translator holds texts.
    bool isEmpty() const override { return false; }
    // The disambiguation and plural count are ignored, so every use of a source text within a
    // context gets the same answer. A pair not in the table gives a null QString, which Qt takes
    // as no translation.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return m_texts.value(key(context, sourceText));
    }

private:
    static QByteArray key(const char *context, const char *source)
    {
        // The separator byte keeps pairs such as ("ab", "c") and ("a", "bc") apart as distinct
        // keys.
        return QByteArray(context) + '\x01' + QByteArray(source);
    }
    // Filled only by the constructor and only read by translate.
    QHash<QByteArray, QString> m_texts;
};

} // namespace

void installQtTranslations(QCoreApplication &app)
{
    // Translators installed later are asked first: Qt's own, where the system has it, before the
    // table.
    app.installTranslator(new RomanianQtTexts(&app));
    // Both translators are parented to app, so the application owns them and they live as long as
    // it does.
    auto *qt = new QTranslator(&app);
    // Loading by locale tries file names built from the locale's languages, such as qtbase_ro_RO
    // and then qtbase_ro, in Qt's translations folder. A catalogue that does not load is deleted
    // rather than installed, leaving the table alone.
    if (qt->load(QLocale(QLocale::Romanian, QLocale::Romania), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    else
        delete qt;
}

} // namespace ui
