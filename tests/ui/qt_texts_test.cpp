// Qt's standard buttons and dialogs in the program's language.

#include "platform/ui/QtTexts.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Gathers the text of every push button and label beneath the widget, at any depth, buttons first,
// so a test can look for a word without knowing which child holds it.
QStringList texts(const QWidget *w)
{
    QStringList out;
    for (const QPushButton *b : w->findChildren<QPushButton *>())
        out << b->text();
    for (const QLabel *l : w->findChildren<QLabel *>())
        out << l->text();
    return out;
}

TEST(QtTexts, TheQuestionTheDetailsButtonAndTheFileDialogSpeakRomanian)
{
    // Installed before any box or dialog below is built, so each of them is made with the
    // program's language already in place.
    ui::installQtTranslations(*qApp);

    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("Doriti sa stergeti AWB-ul?"),
                    QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Da");
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&Nu");
    QMessageBox error(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
    // Setting a detailed text is what gives the box its details button, whose label the next line
    // looks for.
    error.setDetailedText(QStringLiteral("GET http://...: Couldn't connect to server"));
    EXPECT_TRUE(texts(&error).contains("Detalii...")) << texts(&error).join('|').toStdString();

    QFileDialog save(nullptr, QStringLiteral("Export"), QDir::tempPath());
    // Qt's own dialog, not the platform's, so its labels and buttons are widgets the search can
    // reach.
    save.setOption(QFileDialog::DontUseNativeDialog);
    // Save mode makes the accept button carry the save label checked below.
    save.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList shown = texts(&save);
    for (const char *t : {"Cauta in:", "&Nume fisier:", "Fisiere de tipul:", "&Salveaza", "Anuleaza"})
        EXPECT_TRUE(shown.contains(t)) << t << " in " << shown.join('|').toStdString();
}

} // namespace
