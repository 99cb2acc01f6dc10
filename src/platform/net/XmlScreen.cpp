#include "platform/net/XmlScreen.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace net {

namespace {

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

void XmlScreen::startTag()
{
    if (qsizetype(m_open.size()) + 1 > m_bounds.depth)
        throw Refused::Depth;
    m_tag = {};
    m_inName = false;
    m_declaring = false;
}

// Of a name in a start tag, only whether it declares a namespace matters: "xmlns" or "xmlns:p".
void XmlScreen::nameChar(char16_t c)
{
    static constexpr char16_t xmlns[] = u"xmlns:";
    if (!m_inName) {
        m_inName = true;
        m_nameLength = 0;
        m_nameIsXmlns = true;
    }
    if (m_nameLength < 6 && c != xmlns[m_nameLength])
        m_nameIsXmlns = false;
    ++m_nameLength;
}

void XmlScreen::attribute()
{
    m_inName = false;
    if (m_inScope.attributes + ++m_tag.attributes > m_bounds.attributes)
        throw Refused::Attributes;
    m_declaring = m_nameIsXmlns && m_nameLength >= 5;
    if (!m_declaring)
        return;
    if (m_inScope.namespaces + ++m_tag.namespaces > m_bounds.namespaces)
        throw Refused::Namespaces;
    namespaceChars(std::max<qsizetype>(m_nameLength - 6, 0)); // the prefix; none for "xmlns"
}

// The parser keeps each declaration's prefix and URI while it is in scope.
void XmlScreen::namespaceChars(qsizetype count)
{
    m_tag.namespaceChars += count;
    if (m_inScope.namespaceChars + m_tag.namespaceChars > m_bounds.namespaceChars)
        throw Refused::NamespaceChars;
}

void XmlScreen::endStartTag(bool empty)
{
    m_state = Text;
    if (empty)
        return;
    // the element stays open: its declarations (and attributes, when counted so) stay in scope
    if (!m_bounds.attributesInScope)
        m_tag.attributes = 0;
    m_open.push_back(m_tag);
    m_inScope.attributes += m_tag.attributes;
    m_inScope.namespaces += m_tag.namespaces;
    m_inScope.namespaceChars += m_tag.namespaceChars;
}

void XmlScreen::endTag()
{
    m_state = Text;
    if (m_open.empty())
        return; // not well-formed: the parser says so
    const Scope &closed = m_open.back();
    m_inScope.attributes -= closed.attributes;
    m_inScope.namespaces -= closed.namespaces;
    m_inScope.namespaceChars -= closed.namespaceChars;
    m_open.pop_back();
}

void XmlScreen::scan(QStringView text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (m_state) {
        case Text:
            if (c == u'<')
                m_state = Open;
            break;
        case Open:
            if (c == u'!') {
                m_state = Bang;
            } else if (c == u'?') {
                m_state = Instruction;
            } else if (c == u'/') {
                m_state = EndTag;
            } else {
                startTag();
                m_state = Tag;
                nameChar(c);
            }
            break;
        case Bang:
            if (c == u'D' || c == u'd')
                throw Refused::Doctype;
            m_state = c == u'-' ? Comment : c == u'[' ? CData : Declaration;
            break;
        case Tag:
            if (c == u'"' || c == u'\'') {
                m_quote = c;
                m_inName = false;
                m_state = Quoted;
            } else if (c == u'=') {
                attribute();
            } else if (c == u'>') {
                endStartTag(m_prev == u'/');
            } else if (isSpace(c) || c == u'/') {
                m_inName = false;
            } else {
                nameChar(c);
            }
            break;
        case Quoted:
            if (c == m_quote) {
                m_declaring = false;
                m_state = Tag;
            } else if (m_declaring) {
                namespaceChars(1);
            }
            break;
        case EndTag:
            if (c == u'>')
                endTag();
            break;
        case Comment:
            if (c == u'>' && m_prev == u'-' && m_prev2 == u'-')
                m_state = Text;
            break;
        case CData:
            if (c == u'>' && m_prev == u']' && m_prev2 == u']')
                m_state = Text;
            break;
        case Instruction:
            if (c == u'>' && m_prev == u'?')
                m_state = Text;
            break;
        case Declaration:
            if (c == u'>')
                m_state = Text;
            break;
        }
        m_prev2 = m_prev;
        m_prev = c;
    }
}

QStringDecoder xmlDecoderFor(const QByteArray &start)
{
    const auto marked = QStringConverter::encodingForData(start, u'<');
    const QStringConverter::Encoding first = marked.value_or(QStringConverter::Utf8);
    const QString text = QStringDecoder(first).decode(start);
    static const QRegularExpression opening(QStringLiteral(R"(^\s*<\?xml\s)"));
    if (!opening.match(text).hasMatch())
        return QStringDecoder(first);
    // The whole declaration, however padded: a parser reads it whole.
    const qsizetype end = text.indexOf(u"?>");
    if (end < 0)
        throw XmlScreen::Refused::Declaration;
    const QString declaration = text.left(end + 2);
    static const QRegularExpression named(QStringLiteral(R"(\sencoding\s*=\s*(["'])(.*?)\1)"));
    const QRegularExpressionMatch m = named.match(declaration);
    if (!m.hasMatch())
        return QStringDecoder(first);
    const QByteArray encoding = m.captured(2).toLatin1();
    QStringDecoder decoder(encoding.constData());
    // Read in the encoding it names, the declaration must read as it was read to find the name; a
    // parser that switched to that encoding after it would read what follows otherwise.
    if (!decoder.isValid() || !QString(QStringDecoder(encoding.constData()).decode(start)).startsWith(declaration))
        throw XmlScreen::Refused::Declaration;
    return marked ? QStringDecoder(*marked) : std::move(decoder);
}

QString XmlTextDecoder::decode(QByteArrayView bytes)
{
    QString text = m_decoder.decode(bytes);
    if (!m_held.isNull()) {
        text.prepend(m_held);
        m_held = QChar();
    }
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        m_held = text.back();
        text.chop(1);
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            m_error = true;
    }
    return text;
}

namespace {

// What a decoder keeps of a character its input ended inside: Qt's own decoders count its bytes;
// those of ICU keep them out of sight.
struct DecoderState : QStringDecoder
{
    static const State &of(const QStringDecoder &d) { return d.*(&DecoderState::state); }
};

} // namespace

void XmlTextDecoder::finish()
{
    const auto &state = DecoderState::of(m_decoder);
    if (!m_held.isNull() || state.remainingChars > 0)
        m_error = true;
    else if (state.flags & QStringConverter::Flag::UsesIcu)
        // a newline reads as itself unless bytes of a character wait before it (ICU then gives a
        // replacement, flagged or not)
        m_error = QString(m_decoder.decode(QByteArrayView("\n", 1))) != QLatin1String("\n");
}

} // namespace net
