/*
 * Parses a SQL-like filter text into a tree: a column compared with a literal, is [not] null,
 * like, combined with and/or/not and parentheses. The constructor tokenizes and parses, and throws
 * DataError with a 1-based position on bad syntax. bind() must run before evaluate(): it resolves
 * each column to an index and chooses, from the field's type and the literal, how values compare;
 * an unbound comparison throws when evaluated. Evaluation reads row values through a callback by
 * column index, uses three-valued logic, and accepts a row only when the root is True.
 */
#include "platform/data/FilterExpression.h"

#include "platform/data/DataError.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTimeZone>

#include <cmath>
#include <optional>
#include <vector>

namespace data {

namespace {

// compareOrdered returns Unknown for Like and NotLike; only the Like mode evaluates them.
enum class Op { Eq, Ne, Lt, Le, Gt, Ge, Like, NotLike };

enum class LitKind { Null, Bool, Number, Text };

struct Literal
{
    LitKind kind = LitKind::Null;
    bool b = false;
    double num = 0;
    // Number literals keep their source text, so "like 12" and text-mode comparisons use what was
    // written.
    QString text; // the literal as written (numbers: their source text)
};

// Three-valued result: a comparison with a null value is unknown, as in SQL, so
// "col <> 'x'" does not keep rows where col is null.
enum class Tri { False, True, Unknown };

// Unknown stays Unknown, so "not (col = 1)" also drops rows where col is null.
Tri triNot(Tri t) { return t == Tri::True ? Tri::False : t == Tri::False ? Tri::True : Tri::Unknown; }
Tri triOf(bool b) { return b ? Tri::True : Tri::False; }

// ---------------------------------------------------------------- literal conversions

std::optional<bool> boolFromText(const QString &s)
{
    // Trimmed and compared regardless of case; any other text is not a boolean (nullopt).
    const QString t = s.trimmed().toLower();
    if (t == u"true" || t == u"t" || t == u"1" || t == u"yes")
        return true;
    if (t == u"false" || t == u"f" || t == u"0" || t == u"no")
        return false;
    return std::nullopt;
}

std::optional<double> numberFromText(const QString &s)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The C locale is tried first ("1.5"), then the system locale ("1,5" where the comma is the
    // decimal mark). Infinities and NaN are rejected.
    double d = t.toDouble(&ok);
    if (!ok)
        d = QLocale::system().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// A two-digit year ("yy") parses as 19xx; bring it into the century window around today.
QDate fixTwoDigitYear(QDate d, const QString &format)
{
    // Only formats with "yy" and without "yyyy" are adjusted. A year more than 50 years before the
    // current one moves up a century: a year parsed as 80 years back becomes 20 years ahead.
    if (!d.isValid() || format.contains(QLatin1String("yyyy")) || !format.contains(QLatin1String("yy")))
        return d;
    const int thisYear = QDate::currentDate().year();
    while (d.year() < thisYear - 50)
        d = d.addYears(100);
    return d;
}

QDate dateFromText(const QString &s)
{
    const QString t = s.trimmed();
    // Fixed formats come first; "d.M.yyyy" also accepts single-digit day and month.
    for (const char *fmt : {"yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(fmt));
        if (d.isValid())
            return d;
    }
    // the regional short format as written (two-digit years included) or with a four-digit year
    for (const QLocale &loc : {QLocale::system(), QLocale()}) {
        for (auto kind : {QLocale::ShortFormat, QLocale::LongFormat}) {
            const QString fmt = loc.dateFormat(kind);
            QDate d = fixTwoDigitYear(loc.toDate(t, fmt), fmt);
            // When the locale format has only "yy", it is retried with "yyyy", so a four-digit
            // year typed into a two-digit regional format still parses.
            if (!d.isValid() && !fmt.contains(QLatin1String("yyyy")))
                d = loc.toDate(t, QString(fmt).replace(QLatin1String("yy"), QLatin1String("yyyy")));
            if (d.isValid())
                return d;
        }
    }
    return {};
}

QTime timeFromText(const QString &s)
{
    const QString t = s.trimmed();
    // 24-hour forms with and without a leading zero, then the system locale's short time format.
    for (const char *fmt : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm"}) {
        const QTime tm = QTime::fromString(t, QString::fromLatin1(fmt));
        if (tm.isValid())
            return tm;
    }
    const QLocale loc = QLocale::system();
    return loc.toTime(t, QLocale::ShortFormat);
}

// Date with optional time; a plain date means midnight.
std::optional<std::pair<QDate, QTime>> dateTimeFromText(const QString &s)
{
    const QString t = s.trimmed();
    // A text that parses as a date alone wins first and means midnight. Next come ISO (with 'T'
    // and milliseconds), then the fixed formats, then the locale's short date-time format with the
    // two-digit-year fix.
    if (const QDate d = dateFromText(t); d.isValid())
        return std::make_pair(d, QTime(0, 0));
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        for (const char *fmt : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                                "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm"}) {
            dt = QDateTime::fromString(t, QString::fromLatin1(fmt));
            if (dt.isValid())
                break;
        }
    }
    if (!dt.isValid()) {
        const QLocale loc = QLocale::system();
        const QString fmt = loc.dateTimeFormat(QLocale::ShortFormat);
        dt = loc.toDateTime(t, fmt);
        if (dt.isValid())
            dt.setDate(fixTwoDigitYear(dt.date(), fmt));
    }
    if (!dt.isValid())
        return std::nullopt;
    return std::make_pair(dt.date(), dt.time());
}

// ---------------------------------------------------------------- text matching

// SQL LIKE: % any run (also empty), _ exactly one character.
bool likeMatch(const QString &text, const QString &pattern)
{
    // Greedy matching with backtracking to the last '%'. starP is that '%' in the pattern, and
    // starT is where its run ends in the text. On a mismatch the '%' absorbs one more character.
    // For "abc" like "a%c", 'b' fails against 'c', the '%' takes 'b', and 'c' matches. Characters
    // compare exactly; there is no escape for a literal % or _.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing '%' characters match the empty rest of the text.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

template<typename T>
Tri compareOrdered(const T &a, const T &b, Op op)
{
    // Only == and < are used, so the same template serves ints, doubles, QDate, QTime and
    // date/time pairs.
    switch (op) {
    case Op::Eq: return triOf(a == b);
    case Op::Ne: return triOf(!(a == b));
    case Op::Lt: return triOf(a < b);
    case Op::Le: return triOf(!(b < a));
    case Op::Gt: return triOf(b < a);
    case Op::Ge: return triOf(!(a < b));
    case Op::Like:
    case Op::NotLike: break;
    }
    return Tri::Unknown;
}

// The expression as quoted in a message: a pasted page of text is cut short.
QString shown(const QString &expression)
{
    // Quotes at most 200 characters, then adds "...".
    constexpr qsizetype kMax = 200;
    return expression.size() <= kMax ? expression : expression.left(kMax) + QStringLiteral("...");
}

// Compares the sign of a compare() result with 0: a negative result with Lt gives True.
Tri fromCompareResult(int cmp, Op op) { return compareOrdered(cmp, 0, op); }

QString opText(Op op)
{
    switch (op) {
    case Op::Eq: return QStringLiteral("=");
    case Op::Ne: return QStringLiteral("<>");
    case Op::Lt: return QStringLiteral("<");
    case Op::Le: return QStringLiteral("<=");
    case Op::Gt: return QStringLiteral(">");
    case Op::Ge: return QStringLiteral(">=");
    case Op::Like: return QStringLiteral("like");
    case Op::NotLike: return QStringLiteral("not like");
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------- tree

struct FilterExpression::Node
{
    // And and Or hold operands, Not holds left, and Compare and IsNull hold a column and literal.
    enum class Kind { And, Or, Not, Compare, IsNull };
    Kind kind = Kind::Compare;
    // And / Or: every operand of a chain in one node, so a long chain is wide, not deep
    std::vector<std::unique_ptr<Node>> operands;
    std::unique_ptr<Node> left; // Not

    // Compare / IsNull
    QString column;
    Op op = Op::Eq;
    Literal lit;
    bool negated = false; // IsNull: "is not null"

    // Resolved by bind(): how the literal compares with this column's values.
    enum class Mode { Unbound, Text, Prefix, Like, Number, Bool, Date, DateTime, Time };
    // Stays -1 until bind(); eval throws DataError while it is.
    int index = -1;
    Mode mode = Mode::Unbound;
    QString textLit;     // Text / Prefix / Like
    // Filled only for Like; used when matching is case-insensitive.
    QString foldedLit;   // Like, case-insensitive
    double numLit = 0;
    bool boolLit = false;
    QDate dateLit;
    QTime timeLit;

    Tri eval(const std::function<QVariant(int)> &valueOf, bool ci) const;
    Tri evalCompare(const QVariant &v, bool ci) const;
};

// Text, Prefix and Like match the value's shown text, so they apply to a column of any type.
static QString valueText(const QVariant &v)
{
    return variantToText(v);
}

Tri FilterExpression::Node::evalCompare(const QVariant &v, bool ci) const
{
    const auto cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    switch (mode) {
    case Mode::Unbound:
        return Tri::Unknown;
    case Mode::Text:
        // The case flag affects only Text, Prefix and Like.
        return fromCompareResult(valueText(v).compare(textLit, cs), op);
    case Mode::Prefix: {
        const bool starts = valueText(v).startsWith(textLit, cs);
        // resolve() picks Prefix only for = and <>; <> keeps the values that do not start with the
        // prefix.
        return op == Op::Ne ? triOf(!starts) : triOf(starts);
    }
    case Mode::Like: {
        // Case-insensitive matching folds both the value and the pattern.
        const bool m = ci ? likeMatch(valueText(v).toCaseFolded(), foldedLit)
                          : likeMatch(valueText(v), textLit);
        return op == Op::NotLike ? triOf(!m) : triOf(m);
    }
    case Mode::Number: {
        bool ok = false;
        // String values are trimmed and parsed in the C locale. A value that does not parse gives
        // Unknown, so the row fails both = and <>.
        double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        if (!ok)
            return Tri::Unknown;
        return compareOrdered(d, numLit, op);
    }
    case Mode::Bool: {
        bool b;
        if (v.typeId() == QMetaType::QString) {
            const auto parsed = boolFromText(v.toString());
            if (!parsed)
                return Tri::Unknown;
            b = *parsed;
        } else {
            b = v.toBool();
        }
        // Booleans compare as 0 and 1, so ordering works with false below true.
        return compareOrdered(int(b), int(boolLit), op);
    }
    case Mode::Date: {
        QDate d;
        // A date-time value is cut to its date.
        if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else if (v.typeId() == QMetaType::QString)
            d = dateFromText(v.toString());
        else
            d = v.toDate();
        if (!d.isValid())
            return Tri::Unknown;
        return compareOrdered(d, dateLit, op);
    }
    case Mode::DateTime: {
        // Wall-clock comparison: the value as the row shows it.
        QDate d;
        // Values without a time count as midnight, so a plain Date value equals a literal that
        // gives no time.
        QTime t(0, 0);
        if (v.typeId() == QMetaType::QDate) {
            d = v.toDate();
        } else if (v.typeId() == QMetaType::QString) {
            const auto p = dateTimeFromText(v.toString());
            if (p) {
                d = p->first;
                t = p->second;
            }
        } else {
            const QDateTime dt = v.toDateTime();
            d = dt.date();
            t = dt.time();
        }
        if (!d.isValid())
            return Tri::Unknown;
        // Pairs compare by date first, then by time.
        return compareOrdered(std::make_pair(d, t), std::make_pair(dateLit, timeLit), op);
    }
    case Mode::Time: {
        const QTime t = v.typeId() == QMetaType::QString ? timeFromText(v.toString()) : v.toTime();
        if (!t.isValid())
            return Tri::Unknown;
        return compareOrdered(t, timeLit, op);
    }
    }
    return Tri::Unknown;
}

Tri FilterExpression::Node::eval(const std::function<QVariant(int)> &valueOf, bool ci) const
{
    switch (kind) {
    case Kind::And:
    case Kind::Or: {
        // SQL's three-valued logic: one deciding operand (False for and, True for or) decides
        const Tri decides = kind == Kind::And ? Tri::False : Tri::True;
        bool unknown = false;
        for (const auto &o : operands) {
            const Tri t = o->eval(valueOf, ci);
            if (t == decides)
                return decides;
            unknown = unknown || t == Tri::Unknown;
        }
        // With no deciding operand, any Unknown makes the result Unknown; otherwise And yields
        // True and Or yields False.
        return unknown ? Tri::Unknown : triNot(decides);
    }
    case Kind::Not:
        return triNot(left->eval(valueOf, ci));
    case Kind::IsNull: {
        if (index < 0)
            throw DataError(QStringLiteral("Filter on \"%1\" is evaluated before its columns are known").arg(column));
        const QVariant v = valueOf(index);
        // is null never yields Unknown: an invalid QVariant counts as null too.
        const bool isNull = !v.isValid() || v.isNull();
        return triOf(negated ? !isNull : isNull);
    }
    case Kind::Compare: {
        if (index < 0)
            throw DataError(QStringLiteral("Filter on \"%1\" is evaluated before its columns are known").arg(column));
        const QVariant v = valueOf(index);
        // Comparing a null yields Unknown, so neither "col = 'x'" nor "col <> 'x'" keeps rows
        // where col is null.
        if (!v.isValid() || v.isNull())
            return Tri::Unknown;
        return evalCompare(v, ci);
    }
    }
    return Tri::Unknown;
}

// ---------------------------------------------------------------- parser

namespace {

struct Token
{
    enum class Type { End, Ident, String, Number, Op, LParen, RParen };
    Type type = Type::End;
    QString text;
    qsizetype pos = 0;
    bool quoted = false; // a "quoted" or [bracketed] column name is never a keyword
};

// Parentheses and "not" nest the parser (and the tree it builds) one level each; a filter
// nested deeper than any screen writes is refused rather than exhausting the stack.
constexpr int kMaxFilterDepth = 100;

class Parser
{
public:
    // Tokenizing happens eagerly, so a lexical error throws from the constructor.
    explicit Parser(const QString &source) : m_src(source) { tokenize(); }

    std::unique_ptr<FilterExpression::Node> parse()
    {
        // Also reached for text made only of whitespace.
        if (peek().type == Token::Type::End)
            fail(QStringLiteral("the expression is empty"), 0);
        auto node = parseOr();
        // Rejects leftovers such as the b in "a = 1 b".
        if (peek().type != Token::Type::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(peek().text), peek().pos);
        return node;
    }

private:
    using Node = FilterExpression::Node;

    [[noreturn]] void fail(const QString &what, qsizetype pos) const
    {
        // The position is shown 1-based.
        throw DataError(QStringLiteral("Invalid filter expression \"%1\": %2 (at position %3)")
                            .arg(shown(m_src), what)
                            .arg(pos + 1));
    }

    void tokenize()
    {
        const QString &s = m_src;
        qsizetype i = 0;
        const qsizetype n = s.size();
        while (i < n) {
            const QChar c = s[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token tok;
            tok.pos = i;
            // Inside quotes a doubled quote is one character: 'it''s' reads as it's.
            if (c == u'\'') {
                QString text;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (s[i] == u'\'') {
                        if (i + 1 < n && s[i + 1] == u'\'') {
                            text += u'\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    text += s[i++];
                }
                if (!closed)
                    fail(QStringLiteral("unterminated string literal"), tok.pos);
                tok.type = Token::Type::String;
                tok.text = text;
            } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
                qsizetype j = i;
                while (j < n && (s[j].isDigit() || s[j] == u'.'))
                    ++j;
                if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                    qsizetype k = j + 1;
                    if (k < n && (s[k] == u'+' || s[k] == u'-'))
                        ++k;
                    if (k < n && s[k].isDigit()) {
                        while (k < n && s[k].isDigit())
                            ++k;
                        j = k;
                    }
                }
                tok.type = Token::Type::Number;
                tok.text = s.mid(i, j - i);
                bool ok = false;
                tok.text.toDouble(&ok);
                if (!ok)
                    fail(QStringLiteral("invalid number \"%1\"").arg(tok.text), i);
                i = j;
            } else if (c.isLetter() || c == u'_') {
                qsizetype j = i;
                // Dots are part of an identifier, so a name like t.col is one token.
                while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_' || s[j] == u'.'))
                    ++j;
                tok.type = Token::Type::Ident;
                tok.text = s.mid(i, j - i);
                i = j;
            } else if (c == u'"' || c == u'[') {
                const QChar close = c == u'"' ? u'"' : u']';
                const qsizetype end = s.indexOf(close, i + 1);
                if (end < 0)
                    fail(QStringLiteral("unterminated column name"), i);
                tok.type = Token::Type::Ident;
                tok.text = s.mid(i + 1, end - i - 1);
                i = end + 1;
                tok.quoted = true;
            } else if (c == u'(' || c == u')') {
                tok.type = c == u'(' ? Token::Type::LParen : Token::Type::RParen;
                tok.text = c;
                ++i;
            } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
                QString op(c);
                // Two-character operators are <>, <=, >= and !=. "!=" is stored as "<>", and a
                // lone "!" is refused.
                if (i + 1 < n && ((c == u'<' && (s[i + 1] == u'>' || s[i + 1] == u'='))
                                  || (c == u'>' && s[i + 1] == u'=') || (c == u'!' && s[i + 1] == u'=')))
                    op += s[i + 1];
                if (op == u"!")
                    fail(QStringLiteral("unexpected \"!\""), i);
                tok.type = Token::Type::Op;
                tok.text = op == u"!=" ? QStringLiteral("<>") : op;
                i += op.size();
            } else if (c == u'-' || c == u'+') {
                // a signed number literal
                qsizetype j = i + 1;
                // Spaces may separate the sign from the digits: "- 5" becomes "-5" and "+5"
                // becomes "5".
                while (j < n && s[j].isSpace())
                    ++j;
                if (j < n && (s[j].isDigit() || s[j] == u'.')) {
                    qsizetype k = j;
                    while (k < n && (s[k].isDigit() || s[k] == u'.'))
                        ++k;
                    tok.type = Token::Type::Number;
                    tok.text = (c == u'-' ? QStringLiteral("-") : QString()) + s.mid(j, k - j);
                    bool ok = false;
                    tok.text.toDouble(&ok);
                    if (!ok)
                        fail(QStringLiteral("invalid number \"%1\"").arg(s.mid(i, k - i)), i);
                    i = k;
                } else {
                    fail(QStringLiteral("unexpected \"%1\"").arg(c), i);
                }
            } else {
                fail(QStringLiteral("unexpected \"%1\"").arg(c), i);
            }
            m_tokens.push_back(tok);
        }
        Token end;
        // The End token sits after the last character, so "ends too early" errors point past the
        // text.
        end.pos = n;
        m_tokens.push_back(end);
    }

    const Token &peek(int ahead = 0) const
    {
        // Reading past the end always returns the End token, so lookahead never leaves the vector.
        const size_t i = std::min(m_next + size_t(ahead), m_tokens.size() - 1);
        return m_tokens[i];
    }
    Token take() { return m_tokens[std::min(m_next++, m_tokens.size() - 1)]; }

    bool isKeyword(int ahead, const char *word) const
    {
        const Token &t = peek(ahead);
        // Keywords match regardless of case; quoted names never count as keywords.
        return t.type == Token::Type::Ident && !t.quoted
            && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // One more level of nesting for as long as the returned guard lives.
    auto deeper(qsizetype pos)
    {
        if (m_depth >= kMaxFilterDepth)
            fail(QStringLiteral("nested more than %1 levels deep").arg(kMaxFilterDepth), pos);
        ++m_depth;
        // The guard restores the depth on every exit, including when fail() throws.
        return qScopeGuard([this] { --m_depth; });
    }

    // a or b or c / a and b and c: one node holding the whole chain
    template<typename Next>
    std::unique_ptr<Node> parseChain(Node::Kind kind, const char *keyword, Next next)
    {
        // next is a pointer to a member parser for the tighter-binding level. A single operand is
        // returned as it is, with no chain node.
        auto first = (this->*next)();
        if (!isKeyword(0, keyword))
            return first;
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->operands.push_back(std::move(first));
        // Operands are collected into one flat vector, so a chain of any length adds no nesting
        // depth.
        while (isKeyword(0, keyword)) {
            take();
            n->operands.push_back((this->*next)());
        }
        return n;
    }

    std::unique_ptr<Node> parseOr() { return parseChain(Node::Kind::Or, "or", &Parser::parseAnd); }
    std::unique_ptr<Node> parseAnd() { return parseChain(Node::Kind::And, "and", &Parser::parseNot); }

    std::unique_ptr<Node> parseNot()
    {
        // Each "not" adds one level: "not not a" nests twice.
        if (isKeyword(0, "not")) {
            const auto level = deeper(peek().pos);
            take();
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Not;
            n->left = parseNot();
            return n;
        }
        return parsePrimary();
    }

    std::unique_ptr<Node> parsePrimary()
    {
        const Token &t = peek();
        if (t.type == Token::Type::LParen) {
            const auto level = deeper(t.pos);
            take();
            // Parentheses add no node; the inner expression is returned as it is.
            auto inner = parseOr();
            if (peek().type != Token::Type::RParen)
                fail(QStringLiteral("missing \")\""), peek().pos);
            take();
            return inner;
        }
        if (t.type == Token::Type::End)
            fail(QStringLiteral("the expression ends too early"), t.pos);
        // A bare keyword where a column belongs is refused ("and = 1"); a quoted or bracketed
        // [and] is accepted.
        if (t.type != Token::Type::Ident || isKeywordAt(0))
            fail(QStringLiteral("a column name was expected, found \"%1\"").arg(t.text), t.pos);
        return parseComparison();
    }

    bool isKeywordAt(int ahead) const
    {
        for (const char *kw : {"and", "or", "not", "like", "is", "null", "true", "false"})
            if (isKeyword(ahead, kw))
                return true;
        return false;
    }

    std::unique_ptr<Node> parseComparison()
    {
        const Token col = take();
        auto n = std::make_unique<Node>();
        n->column = col.text;

        // col is [not] null
        if (isKeyword(0, "is")) {
            take();
            n->kind = Node::Kind::IsNull;
            if (isKeyword(0, "not")) {
                take();
                n->negated = true;
            }
            if (!isKeyword(0, "null"))
                fail(QStringLiteral("\"null\" expected after \"is\""), peek().pos);
            take();
            return n;
        }

        const Token &opTok = peek();
        if (isKeyword(0, "like")) {
            take();
            n->op = Op::Like;
        } else if (isKeyword(0, "not") && isKeyword(1, "like")) {
            take();
            take();
            n->op = Op::NotLike;
        } else if (opTok.type == Token::Type::Op) {
            const QString o = take().text;
            // The tokenizer makes only these six operators, so anything not matched earlier is
            // ">=".
            n->op = o == u"=" ? Op::Eq : o == u"<>" ? Op::Ne : o == u"<" ? Op::Lt : o == u"<=" ? Op::Le
                  : o == u">" ? Op::Gt : Op::Ge;
        } else {
            fail(QStringLiteral("a comparison operator was expected after \"%1\"").arg(col.text), opTok.pos);
        }

        const Token lt = peek();
        Literal lit;
        if (lt.type == Token::Type::String) {
            lit.kind = LitKind::Text;
            lit.text = lt.text;
        } else if (lt.type == Token::Type::Number) {
            lit.kind = LitKind::Number;
            lit.text = lt.text;
            lit.num = lt.text.toDouble();
        } else if (isKeyword(0, "true") || isKeyword(0, "false")) {
            lit.kind = LitKind::Bool;
            lit.b = isKeyword(0, "true");
            // This text is what a boolean literal compares as when the column ends up in text
            // mode.
            lit.text = lit.b ? QStringLiteral("True") : QStringLiteral("False");
        } else if (isKeyword(0, "null")) {
            lit.kind = LitKind::Null;
        } else {
            fail(QStringLiteral("a value was expected after \"%1 %2\"").arg(col.text, opText(n->op)), lt.pos);
        }
        take();

        // "= null" becomes is null, "<> null" becomes is not null, and any other operator with
        // null is refused; "like null" is refused here as well.
        if (lit.kind == LitKind::Null) {
            if (n->op != Op::Eq && n->op != Op::Ne)
                fail(QStringLiteral("Null can only be compared with = or <>"), lt.pos);
            n->kind = Node::Kind::IsNull;
            n->negated = n->op == Op::Ne;
            return n;
        }
        if ((n->op == Op::Like || n->op == Op::NotLike) && lit.kind == LitKind::Bool)
            fail(QStringLiteral("\"like\" needs a text or number"), lt.pos);
        n->kind = Node::Kind::Compare;
        n->lit = lit;
        return n;
    }

    QString m_src;
    std::vector<Token> m_tokens;
    size_t m_next = 0;
    int m_depth = 0;
};

// Decides, once the column's type is known, how a comparison is evaluated.
void resolve(FilterExpression::Node &n, const Field &f)
{
    using Mode = FilterExpression::Node::Mode;
    // The column index comes from the field that lookup returns.
    n.index = f.index();
    const Literal &lit = n.lit;
    const QString text = lit.text;

    if (n.op == Op::Like || n.op == Op::NotLike) {
        // Like always compares text, whatever the column type.
        n.mode = Mode::Like; // any column: its shown text against the pattern
        n.textLit = text;
        n.foldedLit = text.toCaseFolded();
        return;
    }
    // A trailing '*' on a text literal with = or <> means a prefix: name = 'Sm*' matches names
    // starting with "Sm".
    const bool prefix = lit.kind == LitKind::Text && text.endsWith(u'*') && (n.op == Op::Eq || n.op == Op::Ne);
    auto asText = [&] {
        if (prefix) {
            n.mode = Mode::Prefix;
            n.textLit = text.chopped(1);
        } else {
            n.mode = Mode::Text;
            n.textLit = text;
        }
    };

    switch (f.type()) {
    case FieldType::String:
    case FieldType::Bytes:
        asText();
        return;
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Numeric: {
        std::optional<double> d;
        // A number literal, text that parses as a number ('12', or '1,5' in the system locale), or
        // a boolean as 1 or 0. Anything else, such as '12*', compares as text.
        if (lit.kind == LitKind::Number)
            d = lit.num;
        else if (lit.kind == LitKind::Text && !prefix)
            d = numberFromText(text);
        else if (lit.kind == LitKind::Bool)
            d = lit.b ? 1.0 : 0.0;
        if (d) {
            n.mode = Mode::Number;
            n.numLit = *d;
        } else {
            asText(); // "12*" or non-numeric text: compare the number's text
        }
        return;
    }
    case FieldType::Boolean: {
        std::optional<bool> b;
        if (lit.kind == LitKind::Bool)
            b = lit.b;
        else if (!prefix)
            b = boolFromText(text);
        if (b) {
            n.mode = Mode::Bool;
            n.boolLit = *b;
        } else {
            asText();
        }
        return;
    }
    case FieldType::Date: {
        // The literal may carry a time, but a Date column keeps only its date. A number literal
        // here falls back to text comparison of its source text.
        const auto p = lit.kind == LitKind::Text && !prefix ? dateTimeFromText(text) : std::nullopt;
        if (p) {
            n.mode = Mode::Date;
            n.dateLit = p->first;
        } else {
            asText();
        }
        return;
    }
    case FieldType::DateTime: {
        const auto p = lit.kind == LitKind::Text && !prefix ? dateTimeFromText(text) : std::nullopt;
        if (p) {
            n.mode = Mode::DateTime;
            n.dateLit = p->first;
            n.timeLit = p->second;
        } else {
            asText();
        }
        return;
    }
    case FieldType::Time: {
        // Only text literals can become times; others compare as text.
        const QTime t = lit.kind == LitKind::Text && !prefix ? timeFromText(text) : QTime();
        if (t.isValid()) {
            n.mode = Mode::Time;
            n.timeLit = t;
        } else {
            asText();
        }
        return;
    }
    }
    // Covers any field type that the switch does not return for.
    asText();
}

} // namespace

FilterExpression::FilterExpression(const QString &text) : m_text(text)
{
    // Parse errors throw DataError out of the constructor.
    Parser p(text);
    m_root = p.parse();
}

FilterExpression::~FilterExpression() = default;

void FilterExpression::bind(const std::function<const Field *(const QString &name)> &lookup)
{
    // Children are bound before their parent, by recursion through the std::function. An unknown
    // column throws DataError naming it. Calling bind() again re-resolves every node against the
    // new fields.
    std::function<void(Node &)> walk = [&](Node &n) {
        if (n.left)
            walk(*n.left);
        for (auto &o : n.operands)
            walk(*o);
        if (n.kind != Node::Kind::Compare && n.kind != Node::Kind::IsNull)
            return;
        const Field *f = lookup(n.column);
        if (!f)
            throw DataError(QStringLiteral("Invalid filter expression \"%1\": unknown column \"%2\"").arg(shown(m_text), n.column));
        if (n.kind == Node::Kind::IsNull)
            n.index = f->index();
        else
            resolve(n, *f);
    };
    walk(*m_root);
}

bool FilterExpression::evaluate(const std::function<QVariant(int column)> &valueOf, bool caseInsensitive) const
{
    // False and Unknown both reject the row.
    return m_root->eval(valueOf, caseInsensitive) == Tri::True;
}

} // namespace data
