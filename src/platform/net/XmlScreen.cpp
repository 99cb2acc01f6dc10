#include "platform/net/XmlScreen.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>


namespace net {

namespace {

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

// The characters of a comment, CDATA section or instruction, its `closer` ("--", "]]>", "?>") counted
// among them: one of at most tokenChars characters passes, however it ends.
void XmlScreen::longToken(int closer)
{
    if (m_bounds.tokenChars > 0 && ++m_length > m_bounds.tokenChars + closer)
        throw Refused::TokenLength;
}

// What the parser reads as one construct, the screen reads as the same: a comment from "<!--" to the
// first "--" after it (which must close it), a CDATA section from "<![CDATA[" to the first "]]>"
// after it, an instruction from "<?" to the first "?>" after it, a start tag to the first ">" outside
// its quoted values. The XML declaration ("<?xml" and a space) the parser reads as a start tag, its
// values quoted, and keeps a namespace declared in it in scope unreported: it may hold version,
// encoding and standalone only. Character and entity references never become markup: without a
// DTD the parser reads what they stand for as text.
void XmlScreen::scan(QStringView text)
{
    static constexpr char16_t cdata[] = u"[CDATA[";
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (m_state) {
        case Text:
            if (c == u'<')
                m_state = Open;
            break;
        case Open:
            m_run = 0;
            m_length = 0;
            if (c == u'!') {
                m_state = Bang;
            } else if (c == u'?') {
                m_target = 0;
                m_state = Instruction;
            } else if (c == u'/') {
                m_state = EndTag;
            } else {
                m_attributes = 0;
                m_declaration = false;
                m_state = Tag;
            }
            break;
        case Bang:
            if (c == u'D')
                throw Refused::Doctype;
            if (c == u'-') {
                m_state = BangDash;
            } else if (c == u'[') {
                m_run = 1;
                m_state = CDataOpen;
            } else {
                throw Refused::Markup;
            }
            break;
        case BangDash:
            if (c != u'-')
                throw Refused::Markup;
            m_state = Comment;
            break;
        case CDataOpen:
            if (c != cdata[m_run])
                throw Refused::Markup;
            if (++m_run == 7) {
                m_run = 0;
                m_state = CData;
            }
            break;
        case Tag:
            if (m_declaration)
                longToken(2);
            if (c == u'"' || c == u'\'') {
                m_quote = c;
                m_state = Quoted;
            } else if (c == u'=') {
                if (m_declaration)
                    pseudoAttribute();
                else if (++m_attributes > m_bounds.attributes)
                    throw Refused::Attributes;
            } else if (c == u'>') {
                m_state = Text;
            } else if (m_declaration && !isSpace(c)) {
                if (m_name.size() == 10) // longer than "standalone"
                    throw Refused::Declaration;
                m_name += QChar(c);
            }
            break;
        case Quoted:
            if (m_declaration)
                longToken(2);
            if (c == m_quote)
                m_state = Tag;
            break;
        case EndTag:
            if (c == u'>')
                m_state = Text;
            break;
        case Comment:
            longToken(2);
            m_run = c == u'-' ? m_run + 1 : 0;
            if (m_run == 2)
                m_state = CommentEnd;
            break;
        case CommentEnd:
            if (c != u'>')
                throw Refused::Markup; // "--" inside a comment, which the parser refuses too
            m_state = Text;
            break;
        case CData:
            longToken(3);
            if (c == u'>' && m_run >= 2)
                m_state = Text;
            m_run = c == u']' ? m_run + 1 : 0;
            break;
        case Instruction:
            longToken(2);
            if (m_target >= 0) { // still on the target
                static constexpr char16_t xml[] = u"xml";
                if (m_target < 3 && c == xml[m_target]) {
                    ++m_target;
                } else if (m_target == 3 && isSpace(c)) {
                    m_attributes = 0;
                    m_name.clear();
                    m_declaration = true;
                    m_state = Tag;
                    break;
                } else {
                    m_target = -1;
                }
            }
            if (c == u'>' && m_run > 0)
                m_state = Text;
            m_run = c == u'?' ? 1 : 0;
            break;
        }
    }
}

// The name before an "=" of the XML declaration: the parser takes any other for an attribute, and
// one named xmlns for a namespace declaration in scope to the end.
void XmlScreen::pseudoAttribute()
{
    static const QString names[] = {QStringLiteral("version"), QStringLiteral("encoding"), QStringLiteral("standalone")};
    if (++m_attributes > 3 || std::find(std::begin(names), std::end(names), m_name) == std::end(names))
        throw Refused::Declaration;
    m_name.clear();
}

void XmlTokenBounds::check(const QXmlStreamReader &reader)
{
    switch (reader.tokenType()) {
    case QXmlStreamReader::DTD:
    case QXmlStreamReader::EntityReference: // an entity no DTD declared
        throw XmlScreen::Refused::Doctype;
    case QXmlStreamReader::StartElement: {
        if (qsizetype(m_open.size()) + 1 > m_bounds.depth)
            throw XmlScreen::Refused::Depth;
        const QXmlStreamNamespaceDeclarations declared = reader.namespaceDeclarations();
        Scope scope{.attributes = int(reader.attributes().size() + declared.size()), .namespaces = int(declared.size())};
        for (const QXmlStreamNamespaceDeclaration &d : declared)
            scope.namespaceChars += d.prefix().size() + d.namespaceUri().size();
        if (!m_bounds.attributesInScope)
            scope.attributes = 0; // the screen has bound those of one element
        else if (m_inScope.attributes + scope.attributes > m_bounds.attributes)
            throw XmlScreen::Refused::Attributes;
        if (m_inScope.namespaces + scope.namespaces > m_bounds.namespaces)
            throw XmlScreen::Refused::Namespaces;
        if (m_inScope.namespaceChars + scope.namespaceChars > m_bounds.namespaceChars)
            throw XmlScreen::Refused::NamespaceChars;
        m_open.push_back(scope);
        m_inScope.attributes += scope.attributes;
        m_inScope.namespaces += scope.namespaces;
        m_inScope.namespaceChars += scope.namespaceChars;
        break;
    }
    case QXmlStreamReader::EndElement: {
        const Scope &closed = m_open.back(); // the parser reports no end without its start
        m_inScope.attributes -= closed.attributes;
        m_inScope.namespaces -= closed.namespaces;
        m_inScope.namespaceChars -= closed.namespaceChars;
        m_open.pop_back();
        break;
    }
    default:
        break;
    }
}

void ScreenedXmlReader::addData(const QString &text)
{
    m_screen.scan(text);
    m_reader.addData(text);
}

QXmlStreamReader::TokenType ScreenedXmlReader::readNext()
{
    const QXmlStreamReader::TokenType token = m_reader.readNext();
    m_tokens.check(m_reader);
    return token;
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
