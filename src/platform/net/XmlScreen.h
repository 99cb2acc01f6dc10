#pragma once

// Looks at XML markup before a parser does, for what would cost the parser far more than the
// bytes it reads: a DOCTYPE (an entity declared once and referenced thousands of times expands a
// thousandfold) and start tags with many attributes (QXmlStreamReader compares each attribute with
// every other one of its element, and looks each prefix up among the declarations in scope). The
// servers' XML and workbooks use neither. Fed decoded text, chunk by chunk, in one linear pass:
//
//   net::XmlScreen screen(64);
//   screen.scan(decoder.decode(chunk));   // throws XmlScreen::Refused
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
    enum class Refused { Doctype, Attributes };

    // maxAttributes: the most attributes a start tag may carry; counted together with those of
    // the open elements enclosing it when countEnclosing.
    explicit XmlScreen(int maxAttributes, bool countEnclosing = false)
        : m_maxAttributes(maxAttributes), m_countEnclosing(countEnclosing) {}

    void scan(QStringView text);

private:
    enum State { Text, Open, Bang, Tag, Quoted, EndTag, Comment, CData, Instruction, Declaration };
    int m_maxAttributes;
    bool m_countEnclosing;
    State m_state = Text;
    char16_t m_quote = 0, m_prev = 0, m_prev2 = 0;
    int m_attributes = 0;    // of the start tag being read
    int m_inScope = 0;       // of the open elements
    std::vector<int> m_open; // attributes of each open element
};

// The decoder of an XML text, by its first bytes as a parser would choose it: a byte-order mark
// or the UTF-16 or UTF-32 form of "<", else the encoding its XML declaration names, else UTF-8.
QStringDecoder xmlDecoderFor(const QByteArray &start);

} // namespace net
