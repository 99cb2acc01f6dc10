// The boxes as the user meets them, laid out (offscreen) as the program lays them out: a server's
// text shows as typed, the box fits a 1366x768 screen with its buttons in reach, and what it does
// not show waits behind "Detalii". Also the labels and tooltips of windows.

#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TestSeam.h"

#include "ui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolTip>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

const QSize kScreen(1366, 768);
constexpr int kTitleBar = 40; // what a title bar takes of the screen's height
const QString kCutNote = QStringLiteral("\n[... text trunchiat; restul este la \"Detalii\"]");

// One box as it was laid out.
struct LaidOut
{
    QString text, details; // what the box was given
    QString label;         // what its label holds, the invisible break opportunities aside
    Qt::TextFormat format = Qt::AutoText;
    bool labelShowsAll = false; // its text laid out within the label: nothing runs off or below
    QSize size, sizeWithDetails;
    bool buttonsInside = false;
    QString detailsShown;       // the text view behind "Detalii", as it shows it
    QStringList buttons;
};

// Whether every line of the label's text, wrapped as the label wraps it, lies within the label.
bool showsAll(const QLabel *label)
{
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(label->font());
    doc.setPlainText(label->text());
    const QRect room = label->contentsRect();
    doc.setTextWidth(room.width());
    return doc.idealWidth() <= room.width() + 1 && doc.size().height() <= room.height() + 1;
}

bool buttonsWithin(const QMessageBox &box)
{
    const QRect inside(QPoint(0, 0), box.size());
    for (const QAbstractButton *b : box.buttons())
        if (b->isVisible() && !inside.contains(QRect(b->mapTo(&box, QPoint(0, 0)), b->size())))
            return false;
    return !box.buttons().isEmpty();
}

// Lays out each box the program shows, as the program builds it, instead of waiting on the user.
class BoxesLaidOut : public ui::ScriptedDialogs
{
public:
    std::vector<LaidOut> boxes;

    void showMessage(const QString &text, const QString &details) override
    {
        ScriptedDialogs::showMessage(text, details);
        lay(QMessageBox::Information, text, details, QMessageBox::Ok);
    }
    void showError(const QString &text, const QString &details) override
    {
        ScriptedDialogs::showError(text, details);
        lay(QMessageBox::Warning, text, details, QMessageBox::Ok);
    }
    bool confirm(const QString &text, const QString &details) override
    {
        lay(QMessageBox::Question, text, details, QMessageBox::Yes | QMessageBox::No);
        return ScriptedDialogs::confirm(text, details);
    }

private:
    void lay(QMessageBox::Icon icon, const QString &text, const QString &details, QMessageBox::StandardButtons buttons)
    {
        const auto box = ui::messageBox(icon, text, details, buttons);
        box->show();
        LaidOut l;
        l.text = text;
        l.details = details;
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        l.format = label->textFormat();
        l.label = label->text().remove(QChar(0x200B));
        l.labelShowsAll = showsAll(label);
        l.size = box->size();
        l.buttonsInside = buttonsWithin(*box);
        for (QAbstractButton *b : box->buttons()) {
            if (box->buttonRole(b) == QMessageBox::ActionRole) { // "Detalii"
                b->click();
                QCoreApplication::processEvents();
                continue;
            }
            l.buttons << b->text();
        }
        l.sizeWithDetails = box->size();
        l.buttonsInside = l.buttonsInside && buttonsWithin(*box);
        if (const auto *view = box->findChild<QTextEdit *>(); view && view->isVisible())
            l.detailsShown = view->toPlainText();
        box->hide();
        boxes.push_back(l);
    }
};

// What the box shows and what waits behind "Detalii", put back together without the note that
// says where the cut is (a detail of a text shown whole follows it after a blank line).
QString shownAndBehind(const LaidOut &l)
{
    const qsizetype note = l.text.indexOf(kCutNote);
    if (note < 0)
        return l.details.isEmpty() ? l.text : l.text + QStringLiteral("\n\n") + l.details;
    return l.text.left(note) + l.details + l.text.mid(note + kCutNote.size());
}

// A text as a plain text view shows it: each line separator a line break.
QString asLines(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar c : {QChar(u'\r'), QChar(0x2028), QChar(0x2029)})
        s.replace(c, u'\n');
    return s;
}

void expectFitsAndShowsAsText(const LaidOut &l)
{
    EXPECT_EQ(l.format, Qt::PlainText);
    EXPECT_EQ(l.label, l.text) << "the label shows what it was given, markup and all";
    EXPECT_TRUE(l.labelShowsAll) << "a line runs off the box or below it";
    for (const QSize size : {l.size, l.sizeWithDetails}) {
        EXPECT_LE(size.width(), kScreen.width());
        EXPECT_LE(size.height(), kScreen.height() - kTitleBar);
    }
    EXPECT_TRUE(l.buttonsInside);
    EXPECT_EQ(l.detailsShown.toStdString(), asLines(l.details).toStdString()) << "behind \"Detalii\" as plain text";
}

TEST(MessageBoxLaidOut, AServersTextShowsAsTypedWithinTheScreenAndNothingIsLost)
{
    const QString sign = QString(QChar(0x2031)); // "per ten thousand": a letter three times as wide as "x"
    const struct
    {
        const char *name;
        QString text;
        std::optional<bool> whole; // shown entirely, without "Detalii" (none: as wide as the font makes it)
    } cases[] = {
        {"an image tag", QStringLiteral("Eroare de la DPD= <img width=4000 height=3000>"), true},
        {"a proxy's page of line breaks",
         QStringLiteral("<html><body>502 Bad Gateway") + QStringLiteral("<br>").repeated(70) + QStringLiteral("</body></html>"),
         true},
        {"a huge font", QStringLiteral("<span style=\"font-size:900px\">Bad Gateway</span>"), true},
        {"590 line separators", QString(590, QChar(0x2028)) + QStringLiteral("sfarsit"), false},
        {"300 paragraph separators", QString(300, QChar(0x2029)) + QStringLiteral("sfarsit"), false},
        {"300 next-line characters", QString(300, QChar(0x0085)) + QStringLiteral("sfarsit"), false},
        {"300 carriage returns", QString(300, u'\r') + QStringLiteral("sfarsit"), false},
        {"form feeds and vertical tabs", QStringLiteral("a\f").repeated(100) + QStringLiteral("a\v").repeated(100), false},
        {"590 tabs", QString(590, u'\t') + QStringLiteral("sfarsit"), false},
        {"a 600-character word", QStringLiteral("token=") + QString(594, u'x'), true},
        {"a 600-character word of wide letters", sign.repeated(600), std::nullopt},
        {"300 letters joined by U+200D", QStringLiteral("a\u200D").repeated(299) + u'a', false},
        {"a long text", QStringLiteral("Raspuns invalid de la server ").repeated(300), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BoxesLaidOut boxes;
        ui::showError(c.text);
        ui::showMessage(c.text, QStringLiteral("<b>tehnic</b>"));
        ASSERT_EQ(boxes.boxes.size(), 2u);
        for (const LaidOut &l : boxes.boxes)
            expectFitsAndShowsAsText(l);
        const LaidOut &error = boxes.boxes[0];
        if (c.whole) {
            EXPECT_EQ(error.details.isEmpty(), *c.whole);
        }
        EXPECT_EQ(shownAndBehind(error).toStdString(), c.text.toStdString()) << "what is not shown is behind \"Detalii\"";
        EXPECT_EQ(shownAndBehind(boxes.boxes[1]).toStdString(),
                  (c.text + QStringLiteral("\n\n<b>tehnic</b>")).toStdString());
    }
}

TEST(MessageBoxLaidOut, AQuestionIsShownWholeWhatItIsAboutIsCutAndTheRestIsBehindDetails)
{
    const QString lead = QStringLiteral("Eroare de la SameDay= ");
    const QString refusal = QStringLiteral("<h1>") + QString(5000, u'x') +
                            QString(200, QChar(0x2028)) + QStringLiteral("</h1>");
    const QString question = QStringLiteral("Trimiteti din nou? Raspundeti Da doar daca ati verificat ca SameDay "
                                            "nu are AWB-ul pentru aceste documente.");
    BoxesLaidOut boxes;

    // the question last, after the error it is about, as one text
    boxes.answerConfirm(true);
    EXPECT_TRUE(ui::confirm(lead + refusal + QStringLiteral("\n\n") + question));
    // a question after many lines
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("linia %1").arg(i);
    ui::confirm(lines.join(u'\n') + QStringLiteral("\n") + question);
    // the question first, the server's text quoted after it
    ui::confirm(question, ui::quoteServer(lead, refusal));
    // short: as it is, no "Detalii"
    ui::confirm(QStringLiteral("Doriti sa anulati transmiterea?"));
    ASSERT_EQ(boxes.boxes.size(), 4u);

    for (const LaidOut &l : boxes.boxes) {
        expectFitsAndShowsAsText(l);
        EXPECT_EQ(l.buttons.size(), 2) << "Yes and No";
    }
    const LaidOut &last = boxes.boxes[0], &afterLines = boxes.boxes[1], &first = boxes.boxes[2];
    EXPECT_TRUE(last.text.endsWith(QStringLiteral("\n\n") + question)) << last.text.toStdString();
    EXPECT_EQ(shownAndBehind(last), lead + refusal + QStringLiteral("\n\n") + question);
    EXPECT_TRUE(afterLines.text.endsWith(QStringLiteral("\n") + question));
    EXPECT_EQ(shownAndBehind(afterLines), lines.join(u'\n') + QStringLiteral("\n") + question);
    EXPECT_EQ(first.text, question + QStringLiteral("\n\n") + lead + refusal.left(ui::serverQuoteMaxChars) +
                              QStringLiteral("... [raspuns trunchiat; restul este la \"Detalii\"]"));
    EXPECT_EQ(first.details, refusal.mid(ui::serverQuoteMaxChars));
    EXPECT_EQ(boxes.boxes[3].text, "Doriti sa anulati transmiterea?");
    EXPECT_EQ(boxes.boxes[3].details, "");

    // a "question" too long to be one is cut like any text, its rest behind "Detalii"
    const QString rambling = QString(3000, u'q');
    ui::confirm(rambling);
    ASSERT_EQ(boxes.boxes.size(), 5u);
    expectFitsAndShowsAsText(boxes.boxes[4]);
    EXPECT_EQ(shownAndBehind(boxes.boxes[4]), rambling);
}

TEST(PlainText, LabelsAndTooltipsOfWindowsShowOutsideTextAsTyped)
{
    QWidget window;
    auto *partner = new QLabel(&window);
    partner->setText(QStringLiteral("SC <img width=4000 height=3000> SRL"));
    auto *meant = new QLabel(&window);
    meant->setTextFormat(Qt::RichText);
    meant->setText(QStringLiteral("<b>Total</b>"));
    auto *article = new QLineEdit(&window);
    const QString name = QStringLiteral("<span style=\"font-size:900px\">W-Art 2</span> & <br><br>co");
    article->setToolTip(name);
    window.show();

    EXPECT_EQ(partner->textFormat(), Qt::PlainText);
    EXPECT_LT(partner->sizeHint().height(), 3 * partner->fontMetrics().height());
    EXPECT_EQ(meant->textFormat(), Qt::RichText) << "a label meant to show markup keeps it";

    // what the tooltip's window shows, as it lays its text out (it was once made to show the
    // escaped text's markup: "<p>SC &lt;img...</p>"), within the screen
    const auto tipOf = [&](const QString &tip) {
        article->setToolTip(tip);
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), article->mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(article, &help);
        QString shown;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (const auto *label = qobject_cast<QLabel *>(w); label && w->windowType() == Qt::ToolTip && w->isVisible()) {
                shown = label->textFormat() == Qt::PlainText ? label->text().remove(QChar(0x200B)) : shownAsText(label->text());
                EXPECT_LE(w->width(), kScreen.width()) << tip.left(40).toStdString();
                EXPECT_LE(w->height(), kScreen.height()) << tip.left(40).toStdString();
            }
        }
        QToolTip::hideText();
        return shown;
    };
    EXPECT_EQ(tipOf(name).toStdString(), name.toStdString());
    EXPECT_EQ(tipOf(name).toStdString(), name.toStdString()) << "the second tooltip as the first";
    EXPECT_EQ(article->toolTip(), name) << "the widget keeps its tooltip as it was given";
    // a server's long line wraps; spaces and tabs take the room they were given
    const QString line = QStringLiteral("Raspuns invalid de la server ").repeated(20);
    EXPECT_EQ(tipOf(line).toStdString(), line.toStdString());
    EXPECT_EQ(tipOf(QStringLiteral("a  b\tc")).toStdString(), "a  b    c");
    // a tooltip within a box's bounds, saying it was cut
    const QString lines = QStringLiteral("linie\n").repeated(1000);
    EXPECT_EQ(tipOf(lines), QStringLiteral("linie\n").repeated(int(ui::messageShownMaxLines) - 1) +
                                QStringLiteral("linie\n[...]"));
}

} // namespace
