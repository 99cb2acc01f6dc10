#pragma once

#include <QFontMetrics>
#include <QMessageBox>
#include <QString>

#include <memory>

namespace ui {

// The box a message is shown in. Its text is plain (a server's "<img>" or "<br>" is shown as
// typed, never laid out as markup), a word too long for a line wraps, and the details (plain
// too) wait behind "Detalii". The text is expected bounded already (boundedMessage).
std::unique_ptr<QMessageBox> messageBox(QMessageBox::Icon icon, const QString &text, const QString &details,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QWidget *parent = nullptr);

// `text` with an invisible break opportunity (U+200B) wherever a run without one grows wider than
// `maxRun` pixels in `fm`'s font, so a long word, a URL or a token wraps instead of running off
// the box. Only for what is shown: a character and the marks over it stay together.
QString wrappable(const QString &text, const QFontMetrics &fm, int maxRun = 200);

// Whether `text` laid out in a box leaves room, within a 1366x768 screen, for the box's icon,
// its buttons and the opened "Detalii", and no line runs off its side. True where no font can be
// measured (no application).
bool fitsBoxText(const QString &text);

} // namespace ui
