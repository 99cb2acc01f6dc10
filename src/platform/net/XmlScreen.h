#pragma once

// Bounds on XML markup a parser (QXmlStreamReader) reads, for what would cost it far more than the
// bytes it reads: a DOCTYPE (an entity declared once and referenced thousands of times expands a
// thousandfold), start tags with many attributes (it compares each attribute with every other one
// of its element), namespace declarations piling up in scope (it looks each prefix up among them,
// and keeps them all), elements nested without end (it keeps a frame for each open one) and
// comments, CDATA sections and processing instructions running on (it reads one again from its
// start each time it is handed more text while it is still open). The servers' XML and workbooks
// use none of these. Each bound is checked where it holds for what the parser itself reads:
//
// - on the parser's own tokens (XmlTokenBounds), whatever it reports before it pays: each element
//   opened (depth, namespaces and attributes in scope), a DTD (reported before the content can
//   reference any entity of it);
// - before the parser is handed the text (XmlScreen), only what it pays before it reports: the
//   attributes of one start tag, the length of one comment, CDATA section or instruction, a DTD
//   (whose own declarations it may expand entities into before reporting it), and what the XML
//   declaration holds (a namespace declared there stays in scope, reported with no element). The
//   screen follows these as the parser reads them and refuses any construct it does not follow so (any
//   "<!" but a comment or a CDATA section, "--" inside a comment), never passing one.
//
//   net::ScreenedXmlReader xml({.attributes = 64, .depth = 256, .namespaces = 64, .namespaceChars = 8192});
//   QStringDecoder decoder = net::xmlDecoderFor(firstChunk); // throws XmlScreen::Refused
//   xml.addData(decoder.decode(chunk));                      // throws XmlScreen::Refused
//   while (xml.readNext() ...)                               // throws XmlScreen::Refused

#include <QByteArray>
#include <QStringDecoder>
#include <QStringView>
#include <QXmlStreamReader>

#include <vector>

namespace net {

struct XmlBounds
{
    int attributes = 0;              // the most attributes on a start tag, namespace declarations included...
    bool attributesInScope = false;  // ...counted with those of the open elements enclosing it
    int depth = 0;                   // the most elements open at once, counting an empty one
    int namespaces = 0;              // the most namespace declarations in scope at once
    qsizetype namespaceChars = 0;    // the most characters of their prefixes and URIs
    qsizetype tokenChars = 0;        // the most characters of one comment, CDATA section or instruction; 0: any
};

// Reads markup as the parser will, fed decoded text piece by piece in one linear pass.
class XmlScreen
{
public:
    // Markup: a "<!" construct other than a comment or a CDATA section, or "--" inside a comment;
    // Namespaces: too many declarations in scope; NamespaceChars: too long together; TokenLength: a
    // comment, CDATA section or instruction longer than its bound; Declaration: an XML declaration
    // holding more than version, encoding and standalone (or one xmlDecoderFor cannot read).
    enum class Refused { Doctype, Markup, Attributes, Depth, Namespaces, NamespaceChars, TokenLength, Declaration };

    explicit XmlScreen(const XmlBounds &bounds) : m_bounds(bounds) {}

    void scan(QStringView text);

private:
    enum State { Text, Open, Bang, BangDash, CDataOpen, Tag, Quoted, EndTag, Comment, CommentEnd, CData, Instruction };
    void longToken(int closer);
    void pseudoAttribute();

    XmlBounds m_bounds;
    State m_state = Text;
    char16_t m_quote = 0;
    int m_run = 0;          // of the closer's characters just read ("--", "]]", "?"); of "[CDATA[" when opening
    int m_attributes = 0;   // of the start tag being read
    int m_target = -1;      // characters of "xml" an instruction's target began with; -1: another
    bool m_declaration = false; // the start tag being read is the XML declaration
    QString m_name;         // of the XML declaration's pseudo-attribute being read
    qsizetype m_length = 0; // characters read of the comment, CDATA section or instruction
};

// Checks each token the parser reports against the bounds it reports before it pays.
class XmlTokenBounds
{
public:
    explicit XmlTokenBounds(const XmlBounds &bounds) : m_bounds(bounds) {}

    void check(const QXmlStreamReader &reader); // throws XmlScreen::Refused

private:
    struct Scope
    {
        int attributes = 0, namespaces = 0;
        qsizetype namespaceChars = 0;
    };
    XmlBounds m_bounds;
    Scope m_inScope;           // of the open elements, together
    std::vector<Scope> m_open; // of each open element
};

// The parser handed only screened text, its tokens checked as it reports them.
class ScreenedXmlReader
{
public:
    explicit ScreenedXmlReader(const XmlBounds &bounds) : m_screen(bounds), m_tokens(bounds) {}

    void addData(const QString &text); // throws XmlScreen::Refused
    QXmlStreamReader::TokenType readNext(); // throws XmlScreen::Refused
    const QXmlStreamReader &reader() const { return m_reader; }

private:
    XmlScreen m_screen;
    XmlTokenBounds m_tokens;
    QXmlStreamReader m_reader;
};

// The decoder of an XML text, by its first bytes as a parser would choose it: a byte-order mark
// or the UTF-16 or UTF-32 form of "<", else the encoding its XML declaration names, else UTF-8.
// Throws XmlScreen::Refused::Declaration when the declaration cannot be read so: it does not end
// within `start`, or names an encoding this system does not decode, or one the declaration itself
// is not written in (an ASCII declaration naming UTF-16 or EBCDIC): whatever a parser made of it,
// the screen could not read the same text.
QStringDecoder xmlDecoderFor(const QByteArray &start);

// An XML text's bytes decoded a piece at a time for a parser handed the text (whose
// QXmlStreamReader::addData(QString) reads each piece as UTF-8 of its own): a character whose
// surrogate pair a piece's end parts (UTF-16 parts it where the bytes are cut) waits for the next
// piece and goes whole with it, where the parser would have read each half as "?".
class XmlTextDecoder
{
public:
    XmlTextDecoder() = default;
    explicit XmlTextDecoder(QStringDecoder decoder) : m_decoder(std::move(decoder)) {}

    QString decode(QByteArrayView bytes);
    // After the text's last bytes: a character the end cut (some of its bytes, or the first half
    // of a surrogate pair) is no text that was sent, and sets the error flag.
    void finish();
    // Whether bytes were met that are no text in the encoding (each decoded as U+FFFD), or half a
    // surrogate pair alone (a parser would read it as "?"): either way not the text that was sent.
    bool hasError() const { return m_error || m_decoder.hasError(); }
    const char *name() const { return m_decoder.name(); }

private:
    QStringDecoder m_decoder;
    QChar m_held; // the first half of a pair that ended the last piece
    bool m_error = false;
};

} // namespace net
