#include "platform/net/XmlScreen.h"

#include <QRegularExpression>
#include <QString>

namespace net {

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
            m_state = c == u'!' ? Bang : c == u'?' ? Instruction : c == u'/' ? EndTag : Tag;
            m_attributes = 0;
            break;
        case Bang:
            if (c == u'D' || c == u'd')
                throw Refused::Doctype;
            m_state = c == u'-' ? Comment : c == u'[' ? CData : Declaration;
            break;
        case Tag:
            if (c == u'"' || c == u'\'') {
                m_quote = c;
                m_state = Quoted;
            } else if (c == u'=') {
                if (m_inScope + ++m_attributes > m_maxAttributes)
                    throw Refused::Attributes;
            } else if (c == u'>') {
                if (m_countEnclosing && m_prev != u'/') { // not an empty element: its attributes stay in scope
                    m_open.push_back(m_attributes);
                    m_inScope += m_attributes;
                }
                m_state = Text;
            }
            break;
        case Quoted:
            if (c == m_quote)
                m_state = Tag;
            break;
        case EndTag:
            if (c == u'>') {
                if (!m_open.empty()) {
                    m_inScope -= m_open.back();
                    m_open.pop_back();
                }
                m_state = Text;
            }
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
    if (const auto marked = QStringConverter::encodingForData(start, u'<'))
        return QStringDecoder(*marked);
    static const QRegularExpression declared(QStringLiteral(R"(^\s*<\?xml\s[^>]*?\bencoding\s*=\s*["']([A-Za-z][\w.:-]*)["'])"));
    const QRegularExpressionMatch m = declared.match(QString::fromLatin1(start.left(256)));
    if (m.hasMatch()) {
        QStringDecoder named(m.captured(1).toLatin1().constData());
        if (named.isValid())
            return named;
    }
    return QStringDecoder(QStringDecoder::Utf8);
}

} // namespace net
