#pragma once

// Looks at XML markup before a parser does, for what would cost the parser far more than the
// bytes it reads: a DOCTYPE (an entity declared once and referenced thousands of times expands a
// thousandfold), start tags with many attributes (QXmlStreamReader compares each attribute with
// every other one of its element), namespace declarations piling up in scope (it looks each
// prefix up among them, and keeps them all) and elements nested without end (it keeps a frame for
// each open one). The servers' XML and workbooks use none of these. Fed decoded text, chunk by
// chunk, in one linear pass, with the parser given the very text it was fed:
//
//   net::XmlScreen screen({.attributes = 64, .depth = 256, .namespaces = 64, .namespaceChars = 8192});
//   QStringDecoder decoder = net::xmlDecoderFor(firstChunk); // throws XmlScreen::Refused
//   screen.scan(decoder.decode(chunk));                      // throws XmlScreen::Refused
//
// Comments, CDATA sections, processing instructions and quoted attribute values (which may hold
// '=' and '>') are skipped.

#include <QByteArray>
#include <QStringDecoder>
#include <QStringView>

#include <vector>

namespace net {

class XmlScreen
{
public:
    // Namespaces: too many declarations in scope; NamespaceChars: too long together.
    enum class Refused { Doctype, Attributes, Depth, Namespaces, NamespaceChars, Declaration };

    struct Bounds
    {
        int attributes = 0;              // the most attributes on a start tag...
        bool attributesInScope = false;  // ...counted with those of the open elements enclosing it
        int depth = 0;                   // the most elements open at once, counting an empty one
        int namespaces = 0;              // the most namespace declarations in scope at once
        qsizetype namespaceChars = 0;    // the most characters of their prefixes and URIs, as written
    };

    explicit XmlScreen(const Bounds &bounds) : m_bounds(bounds) {}

    void scan(QStringView text);

private:
    enum State { Text, Open, Bang, Tag, Quoted, EndTag, Comment, CData, Instruction, Declaration };
    struct Scope
    {
        int attributes = 0, namespaces = 0;
        qsizetype namespaceChars = 0;
    };
    void startTag();
    void nameChar(char16_t c);
    void attribute();
    void namespaceChars(qsizetype count);
    void endStartTag(bool empty);
    void endTag();

    Bounds m_bounds;
    State m_state = Text;
    char16_t m_quote = 0, m_prev = 0, m_prev2 = 0;
    bool m_inName = false;       // reading a name in a start tag
    qsizetype m_nameLength = 0;  // its characters so far
    bool m_nameIsXmlns = false;  // it still reads "xmlns" or "xmlns:..."
    bool m_declaring = false;    // the quoted value being read is a namespace's URI
    Scope m_tag;                 // of the start tag being read
    Scope m_inScope;             // of the open elements, together
    std::vector<Scope> m_open;   // of each open element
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
