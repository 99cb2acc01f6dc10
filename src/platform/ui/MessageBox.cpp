#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>

namespace ui {

namespace {

// The narrowest a box lays out a wrapped text (a box is at least 500 pixels wide, less its
// icon and margins), and the height left for its text: with the title bar, the buttons and the
// opened "Detalii" (some 120 pixels) the box stays within a 768-pixel screen.
constexpr int kTextMinWidth = 380;
constexpr int kTextMaxHeight = 420;

constexpr char16_t kBreakOpportunity = 0x200B;

QString boxTitle()
{
    const QString t = QGuiApplication::applicationDisplayName();
    return t.isEmpty() ? QCoreApplication::applicationName() : t;
}

// Spaces a line may wrap at (not the no-break ones).
bool isBreakOpportunity(char32_t c)
{
    return c == kBreakOpportunity || (QChar::isSpace(c) && c != 0xA0 && c != 0x2007 && c != 0x202F);
}

// A character that belongs to the one before it: a break there would part them.
bool joinsPrevious(char32_t c, char32_t previous)
{
    return QChar::isMark(c) || c == 0x200D || previous == 0x200D || (c >= 0xFE00 && c <= 0xFE0F)
        || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

} // namespace

QString wrappable(const QString &text, const QFontMetrics &fm, int maxRun)
{
    QString out;
    out.reserve(text.size() + text.size() / 8 + 1);
    int run = 0; // pixels since the last break opportunity
    char32_t previous = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype at = i;
        char32_t c = text.at(i++).unicode();
        if (QChar::isHighSurrogate(c) && i < text.size() && text.at(i).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(i++).unicode());
        const QStringView ch = QStringView(text).mid(at, i - at);
        const int width = fm.horizontalAdvance(ch.toString());
        if (isBreakOpportunity(c)) {
            run = 0;
        } else if (run > 0 && run + width > maxRun && !joinsPrevious(c, previous)) {
            out += QChar(kBreakOpportunity);
            run = 0;
        }
        out += ch;
        run += isBreakOpportunity(c) ? 0 : width;
        previous = c;
    }
    return out;
}

bool fitsBoxText(const QString &text)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    const QFontMetrics fm(QApplication::font("QMessageBox"));
    const QRect room(0, 0, kTextMinWidth, 1 << 20);
    const QRect used = fm.boundingRect(room, Qt::TextWordWrap | Qt::TextExpandTabs, wrappable(text, fm));
    // a run no line may break (letters joined by U+200D) lays out wider than the room: the box
    // would cut it off at its edge
    return used.height() <= kTextMaxHeight && used.width() <= room.width();
}

std::unique_ptr<QMessageBox> messageBox(QMessageBox::Icon icon, const QString &text, const QString &details,
                                        QMessageBox::StandardButtons buttons, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(icon, boxTitle(), QString(), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(wrappable(text, QFontMetrics(box->font())));
    if (!details.isEmpty())
        box->setDetailedText(details); // a plain text view, which wraps anywhere by itself
    return box;
}

} // namespace ui
