#include "XmlScreenProperty.h"

#include <QDir>
#include <QFile>

#include <array>
#include <random>

#include <gtest/gtest.h>

using xmlproperty::Outcome;

namespace {

// Markup built from the tokens where a screen and a parser can part ways: comment, CDATA and
// instruction openers and closers alone and run together, declarations, quotes, '>' and '=' in
// and out of values, references, line ends; with elements and attributes enough to pass the
// bounds, so that a construct the screen misread lets the parser read past one.
class MarkupGenerator
{
public:
    explicit MarkupGenerator(unsigned seed) : m_random(seed) {}

    QString next()
    {
        static const std::array<const char *, 52> fragments = {
            "<!--", "-->", "<!-->", "<!--->", "--", "-", "->", "<!---->", "<![CDATA[", "]]>", "]]", "]", "]]]>",
            "<![CDATA", "<![cdata[", "<?", "?>", "<?p ", "<?p?>", "<?xml ", "<!DOCTYPE r [<!ENTITY e \"xx\">]>",
            "<!DOCTYPE r>", "<!ENTITY e 'x'>", "<!ATTLIST a b CDATA 'x'>", "<!", "&e;", "&lt;", "&#60;", "&#34;",
            "&quot;", "\"", "'", ">", "<", "/>", "</a>", "<a>", "<a", " b=\"1\"", " c='2'", " d=\"x>y\"",
            " e='a\"b=c'", " xmlns:p=\"urn:p\"", " xmlns=\"urn:d\"", " p:f=\"1\"", "=", " ", "xyz", "\r\n",
            "<p:a>", "</p:a>", "<a/>"};
        static const std::array<const char *, 8> wholes = {
            "<a b='1' c='2' d='3' e='4'>", "<a b='1'><a c='2'><a d='3'>", "<![CDATA[<a b='1' c='2' d='3' e='4'>]]>",
            "<!--<a b='1' c='2' d='3' e='4'>-->", "<a xmlns:p='urn:p' xmlns:q='urn:q'><a xmlns:r='urn:r' xmlns:s='urn:s'>",
            "<!-- a long comment that runs on and on, longer than its bound -->",
            "<?p a long instruction that runs on and on, longer than its bound?>", "<a><a><a><a><a><a>"};
        QString text;
        if (pick(3) == 0)
            text += QStringLiteral("<?xml version=\"1.0\"?>");
        else if (pick(3) == 0) // a declaration built of fragments too
            text += QStringLiteral("<?xml version='1.0'") + QString::fromLatin1(fragments[pick(fragments.size())])
                  + QString::fromLatin1(fragments[pick(fragments.size())]) + QStringLiteral("?>");
        text += QStringLiteral("<r>");
        const int count = 1 + int(pick(24));
        for (int i = 0; i < count; ++i)
            text += QString::fromLatin1(pick(5) == 0 ? wholes[pick(wholes.size())] : fragments[pick(fragments.size())]);
        if (pick(2) == 0)
            text += QStringLiteral("</r>");
        return text;
    }

private:
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

    std::mt19937 m_random;
};

} // namespace

// Thousands of generated texts, each handed over whole and in pieces of several sizes: whatever the
// screen passes, the parser reads within every bound. The texts reach every outcome many times
// (refused by the screen, refused as the parser reports a token, not well-formed, read), so none of
// the bounds is left untried.
TEST(XmlScreenTest, WhatTheScreenPassesTheParserReadsWithinEveryBound)
{
    MarkupGenerator generator(20261213);
    std::map<Outcome, int> outcomes;
    int failures = 0;
    for (int i = 0; i < 4000; ++i) {
        const QString text = generator.next();
        const std::string v = xmlproperty::violation(text);
        if (!v.empty() && ++failures <= 5)
            ADD_FAILURE() << v << "\n  in: " << text.toStdString();
        ++outcomes[xmlproperty::check(text, 0, xmlproperty::smallBounds(true)).outcome];
    }
    EXPECT_EQ(failures, 0);
    for (const Outcome o : {Outcome::ScreenRefused, Outcome::TokenRefused, Outcome::ParserError, Outcome::Read})
        EXPECT_GE(outcomes[o], 50) << "outcome " << int(o);
}

// The inputs the fuzzing target keeps (fuzz/corpus/xml-screen: the crafted ones that once passed
// the screen, and what fuzzing found worth keeping) hold the property too.
TEST(XmlScreenTest, TheFuzzingCorpusHoldsTheProperty)
{
    const QDir corpus(QStringLiteral(WQIV_SOURCE_DIR "/fuzz/corpus/xml-screen"));
    const QStringList files = corpus.entryList(QDir::Files);
    ASSERT_GE(files.size(), 10) << corpus.path().toStdString();
    for (const QString &name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(xmlproperty::violation(QString::fromUtf8(file.readAll())), "") << name.toStdString();
    }
}

// What the screen follows as the parser does: a comment ends at the first "--" after its "<!--"
// (which must close it), a CDATA section at the first "]]>" after its "<![CDATA[", an instruction
// at the first "?>" after its "<?"; each may hold its bound of characters and no more (an
// instruction's target counted, the XML declaration among them). Any other
// "<!" is refused, never passed.
TEST(XmlScreenTest, CommentsCDataAndInstructionsEndWhereTheParserEndsThem)
{
    const net::XmlBounds bounds = xmlproperty::smallBounds(true); // 3 attributes, 40 characters
    const std::string forty(40, 'c'), fortyOne(41, 'c');
    const struct
    {
        std::string xml;
        Outcome outcome;
    } cases[] = {
        {"<r><!-->--><a b='1' c='2' d='3' e='4'/></r>", Outcome::ScreenRefused},
        {"<r><!--->--><a b='1' c='2' d='3' e='4'/></r>", Outcome::ScreenRefused},
        {"<r><!---->x</r>", Outcome::Read},
        {"<r><!-- a -- b --><a/></r>", Outcome::ScreenRefused},
        {"<r><!-x-><a/></r>", Outcome::ScreenRefused},
        {"<r><![CDATA[]]><a b='1' c='2' d='3'/></r>", Outcome::Read},
        {"<r><![CDATA[]]]><a b='1' c='2' d='3' e='4'/></r>", Outcome::ScreenRefused},
        {"<r><![CDATA[-->]]><a b='1' c='2' d='3' e='4'/></r>", Outcome::ScreenRefused},
        {"<r><![CDATA x]]></r>", Outcome::ScreenRefused},
        {"<r><?p?><a b='1' c='2' d='3'/></r>", Outcome::Read},
        {"<r><?p ?>?><a b='1' c='2' d='3' e='4'/></r>", Outcome::ScreenRefused},
        {"<r a='>' b=\"'\" c='\"'/>", Outcome::Read},
        {"<r a='>' b=\"'\" c='\"' d='='/>", Outcome::ScreenRefused},
        {"<r>&#60;!DOCTYPE r&#62;&lt;a b='1' c='2' d='3' e='4'/&gt;</r>", Outcome::Read},
        {"<!DOCTYPE r><r/>", Outcome::ScreenRefused},
        {"<r><!ENTITY e 'x'></r>", Outcome::ScreenRefused},
        // the bound of one comment, CDATA section or instruction (its target counted), and one past it
        {"<r><!--" + forty + "--></r>", Outcome::Read},
        {"<r><!--" + fortyOne + "--></r>", Outcome::ScreenRefused},
        {"<r><![CDATA[" + forty + "]]></r>", Outcome::Read},
        {"<r><![CDATA[" + fortyOne + "]]></r>", Outcome::ScreenRefused},
        {"<r><?p " + forty.substr(2) + "?></r>", Outcome::Read},
        {"<r><?p " + fortyOne.substr(2) + "?></r>", Outcome::ScreenRefused},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", Outcome::Read},
        // the XML declaration's values are quoted as a start tag's are, and it holds no more than
        // version, encoding and standalone (a namespace declared in it stays in scope unreported)
        {"<?xml version='1.0' xmlns:p=\"?>\" xmlns:q='urn:q'?><r/>", Outcome::ScreenRefused},
        {"<?xml version='1.0' xmlns:p='urn:p'?><p:r/>", Outcome::ScreenRefused},
        {"<?xml\tversion='1.0'\nstandalone = 'yes' ?><r/>", Outcome::Read},
        {"<?xml-p x='?>'?><r/>", Outcome::ParserError},
    };
    for (const auto &c : cases)
        for (const qsizetype piece : {0, 1, 5}) {
            const xmlproperty::Result r = xmlproperty::check(QString::fromStdString(c.xml), piece, bounds);
            EXPECT_EQ(int(r.outcome), int(c.outcome)) << c.xml << " in pieces of " << piece;
            EXPECT_EQ(r.violation, "") << c.xml;
        }
}
