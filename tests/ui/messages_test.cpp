// What a message box shows of a long text, and how a server's text is quoted in a message: a
// few hundred characters in the box, the rest (bounded) behind "Detalii".

#include "platform/ui/Messages.h"
#include "platform/ui/TestSeam.h"

#include <gtest/gtest.h>

namespace {

// A text of n characters that says where each part of it came from.
QString numbered(qsizetype n)
{
    QString s;
    s.reserve(n + 16);
    for (int i = 0; s.size() < n; ++i)
        s += QStringLiteral("<%1>").arg(i);
    s.truncate(n);
    return s;
}

// Every character whole: no half of a surrogate pair left at a cut.
bool wholeCharacters(const QString &s) { return QString::fromUtf8(s.toUtf8()) == s; }

constexpr qsizetype kNoteRoom = 64; // the words that say a text was cut

TEST(MessageBox, ATextPastTheBoundShowsItsStartAndTheRestWaitsBehindDetails)
{
    ui::ScriptedDialogs s;
    const QString huge = numbered(4 * 1024 * 1024);
    ui::showError(huge);
    ASSERT_EQ(s.errors().size(), 1);
    const QString shown = s.errors()[0];
    const QString details = s.errorDetails()[0];
    EXPECT_LE(shown.size(), ui::messageShownMaxChars + kNoteRoom);
    EXPECT_TRUE(shown.startsWith(huge.left(ui::messageShownMaxChars)));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("[... text trunchiat; restul este la \"Detalii\"]"))) << shown.toStdString();
    // the rest follows on behind "Detalii", itself bounded and saying so
    EXPECT_TRUE(details.startsWith(huge.mid(ui::messageShownMaxChars, 1000)));
    EXPECT_LE(details.size(), ui::messageDetailsMaxChars + kNoteRoom);
    EXPECT_TRUE(details.endsWith(QStringLiteral("[... restul textului nu este afisat]")));

    // an information box the same; a text within the bound, and its detail, are left whole
    const QString medium = numbered(1000);
    ui::showMessage(medium, QStringLiteral("tehnic"));
    ui::showMessage(QStringLiteral("Datele au fost exportate."), QStringLiteral("tehnic"));
    ASSERT_EQ(s.messages().size(), 3);
    EXPECT_EQ(s.messages()[1], medium.left(ui::messageShownMaxChars) +
                                   QStringLiteral("\n[... text trunchiat; restul este la \"Detalii\"]"));
    EXPECT_EQ(s.messageDetails()[1], medium.mid(ui::messageShownMaxChars) + QStringLiteral("\n\ntehnic"));
    EXPECT_EQ(s.messages()[2], "Datele au fost exportate.");
    EXPECT_EQ(s.messageDetails()[2], "tehnic");
}

TEST(MessageBox, ManyLinesAreCutLikeManyCharactersAndACutNeverSplitsACharacter)
{
    ui::ScriptedDialogs s;
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("linia %1").arg(i);
    ui::showMessage(lines.join(u'\n'));
    EXPECT_EQ(s.messages()[0], lines.mid(0, int(ui::messageShownMaxLines)).join(u'\n') +
                                   QStringLiteral("\n[... text trunchiat; restul este la \"Detalii\"]"));
    EXPECT_TRUE(s.messageDetails()[0].startsWith(QStringLiteral("\nlinia 20\nlinia 21")));

    // a character beyond the 16-bit range straddling the cut goes whole to the rest
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString text = QString(ui::messageShownMaxChars - 1, u'a') + emoji + QString(2000, u'b');
    ui::showError(text, QString(ui::messageDetailsMaxChars, u'd'));
    EXPECT_TRUE(wholeCharacters(s.errors()[0]));
    EXPECT_TRUE(s.errors()[0].startsWith(QString(ui::messageShownMaxChars - 1, u'a') + QStringLiteral("\n[...")));
    EXPECT_TRUE(s.errorDetails()[0].startsWith(emoji + QStringLiteral("bbb")));
    EXPECT_TRUE(wholeCharacters(s.errorDetails()[0]));
    EXPECT_LE(s.errorDetails()[0].size(), ui::messageDetailsMaxChars + kNoteRoom);

    // nor where the rest behind "Detalii" is cut
    ui::showMessage(QString(ui::messageShownMaxChars + ui::messageDetailsMaxChars - 1, u'c') + emoji + QStringLiteral("c"));
    EXPECT_TRUE(wholeCharacters(s.messageDetails().last()));
    EXPECT_TRUE(s.messageDetails().last().endsWith(QStringLiteral("c\n[... restul textului nu este afisat]")));

    // a question without a paragraph of its own is cut the same, its rest behind "Detalii"
    const QString question = numbered(100000);
    ui::confirm(question);
    EXPECT_LE(s.confirmations()[0].size(), ui::messageShownMaxChars + kNoteRoom);
    EXPECT_TRUE(s.confirmationDetails()[0].startsWith(question.mid(ui::messageShownMaxChars, 1000)));
}

TEST(MessageBox, EveryLineSeparatorCountsAsALineAndATabAsTheRoomItTakes)
{
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("linia %1").arg(i);
    const int maxLines = int(ui::messageShownMaxLines);
    for (const QString &separator : {QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\r\n"),
                                    QStringLiteral("\f"), QStringLiteral("\v"), QStringLiteral("\u0085"),
                                    QStringLiteral("\u2028"), QStringLiteral("\u2029")}) {
        SCOPED_TRACE(separator.toStdString());
        const ui::MessageText m = ui::boundedMessage(lines.join(separator));
        EXPECT_EQ(m.text, lines.mid(0, maxLines).join(separator) +
                              QStringLiteral("\n[... text trunchiat; restul este la \"Detalii\"]"));
        EXPECT_EQ(m.details, separator + lines.mid(maxLines).join(separator));
        // as many lines as shown are shown whole
        EXPECT_EQ(ui::boundedMessage(lines.mid(0, maxLines).join(separator)).details, "");
    }
    // a tab takes the room of several characters
    const QString tabs = QString(100, u'\t');
    const ui::MessageText t = ui::boundedMessage(tabs + QStringLiteral("x"));
    const qsizetype shownTabs = ui::messageShownMaxChars / ui::messageTabChars;
    EXPECT_EQ(t.text, QString(shownTabs, u'\t') + QStringLiteral("\n[... text trunchiat; restul este la \"Detalii\"]"));
    EXPECT_EQ(t.details, QString(100 - shownTabs, u'\t') + QStringLiteral("x"));
}

TEST(MessageBox, AServersTextIsQuotedWithinItsBoundBetweenTheLeadAndTheTail)
{
    const QString lead = QStringLiteral("Eroare de la DPD= ");
    // short: quoted as sent (spaces, line breaks and all), no detail
    const QString refusal = QStringLiteral(" {\"error\":{\"message\":\"Shipment already picked up\"}}\r\n");
    const ui::MessageText shortOne = ui::quoteServer(lead, refusal, QStringLiteral(" (AWB 8000004)"));
    EXPECT_EQ(shortOne.text, lead + refusal + QStringLiteral(" (AWB 8000004)"));
    EXPECT_EQ(shortOne.details, "");

    const QString body = numbered(5000);
    const ui::MessageText longOne = ui::quoteServer(lead, body, QStringLiteral(" (AWB 8000004)"));
    EXPECT_EQ(longOne.text, lead + body.left(ui::serverQuoteMaxChars) +
                                QStringLiteral("... [raspuns trunchiat; restul este la \"Detalii\"] (AWB 8000004)"));
    EXPECT_EQ(longOne.details, body.mid(ui::serverQuoteMaxChars));

    // a reply body is decoded only as far as can be shown, and not inside a character
    QByteArray reply;
    while (reply.size() < 64 * 1024 * 1024)
        reply += "\xC4\x83\xC8\x9B"; // "ăț" (two bytes each)
    const ui::MessageText fromBody = ui::quoteServer(lead, reply);
    EXPECT_EQ(fromBody.text.size(), lead.size() + ui::serverQuoteMaxChars +
                                        QStringLiteral("... [raspuns trunchiat; restul este la \"Detalii\"]").size());
    EXPECT_FALSE(fromBody.text.contains(QChar::ReplacementCharacter));
    EXPECT_FALSE(fromBody.details.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(fromBody.details.startsWith(QString::fromUtf8("\xC4\x83\xC8\x9B")));
    EXPECT_LE(fromBody.details.size(), ui::messageDetailsMaxChars + kNoteRoom);

    // thrown, the quote keeps its detail up to the box
    ui::ScriptedDialogs s;
    EXPECT_FALSE(ui::runGuarded([&] { throw ui::UserError(ui::quoteServer(lead, reply)); }));
    EXPECT_EQ(s.errors(), QStringList{fromBody.text});
    EXPECT_EQ(s.errorDetails(), QStringList{fromBody.details});
}

} // namespace
