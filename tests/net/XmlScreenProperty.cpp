/*
 * Runs a text through the screening reader while measuring on its own each token the underlying
 * parser reports, so a property test can catch tokens that pass the screening yet break the
 * bounds. check feeds the text in pieces of a chosen size and calls measure after every readNext.
 * measure keeps a stack of Scope values, one per open element, and sums them into in-scope totals.
 * violation tries both sets of bounds and several piece sizes, and returns the first violation
 * found, naming the piece size.
 */
#include "XmlScreenProperty.h"

#include <algorithm>
#include <vector>

namespace xmlproperty {

// Bounds small enough for short generated texts to reach. `workbook` adds the in-scope attribute
// count and a 40-character limit on comments, CDATA sections and instructions.
net::XmlBounds smallBounds(bool workbook)
{
    return {.attributes = 3,
            .attributesInScope = workbook,
            .depth = 4,
            .namespaces = 3,
            .namespaceChars = 64,                // the SOAP envelope's namespace (42) and a short one or two more
            .tokenChars = workbook ? 40 : 0};    // an XML declaration; a reply is read whole, at any length
}

namespace {

// What one open element declares by itself. Summing the stack of these gives what is in scope.
struct Scope
{
    qsizetype attributes = 0, namespaces = 0, namespaceChars = 0;
};

// The token the parser just reported, measured against the bounds; `open` holds what the open
// elements hold in scope.
std::string measure(const QXmlStreamReader &r, const net::XmlBounds &b, std::vector<Scope> &open, bool refusedHere)
{
    // An empty string means within bounds. A tokenChars of 0 turns the check off, so with reply
    // bounds a 1,000-character comment passes.
    const auto longer = [&](QStringView text, const char *what) -> std::string {
        if (b.tokenChars > 0 && text.size() > b.tokenChars)
            return std::string(what) + " of " + std::to_string(text.size()) + " characters read";
        return {};
    };
    switch (r.tokenType()) {
    case QXmlStreamReader::DTD:
        return "a DTD read";
    case QXmlStreamReader::EntityReference:
        return "an entity reference read";
    case QXmlStreamReader::Comment:
        return longer(r.text(), "a comment");
    case QXmlStreamReader::Characters:
        return r.isCDATA() ? longer(r.text(), "a CDATA section") : std::string();
    case QXmlStreamReader::ProcessingInstruction:
        return longer(r.processingInstructionData(), "an instruction");
    case QXmlStreamReader::StartElement: {
        Scope s;
        // Namespace declarations count as attributes too. Two attributes and two xmlns on one
        // element make 4, over the bound of 3, and are reported.
        s.attributes = r.attributes().size() + r.namespaceDeclarations().size();
        s.namespaces = r.namespaceDeclarations().size();
        for (const QXmlStreamNamespaceDeclaration &d : r.namespaceDeclarations())
            s.namespaceChars += d.prefix().size() + d.namespaceUri().size();
        if (s.attributes > b.attributes)
            return "an element of " + std::to_string(s.attributes) + " attributes read";
        if (refusedHere)
            return {}; // the rest is refused as the parser reports it
        Scope inScope = s;
        for (const Scope &o : open) {
            inScope.attributes += o.attributes;
            inScope.namespaces += o.namespaces;
            inScope.namespaceChars += o.namespaceChars;
        }
        // The depth counts this element. With a depth of 4 and four elements open, a fifth is
        // reported.
        if (qsizetype(open.size()) + 1 > b.depth)
            return "an element at depth " + std::to_string(open.size() + 1) + " accepted";
        if (b.attributesInScope && inScope.attributes > b.attributes)
            return std::to_string(inScope.attributes) + " attributes in scope accepted";
        if (inScope.namespaces > b.namespaces)
            return std::to_string(inScope.namespaces) + " namespace declarations in scope accepted";
        if (inScope.namespaceChars > b.namespaceChars)
            return std::to_string(inScope.namespaceChars) + " characters of namespaces in scope accepted";
        // An element is pushed only when nothing was reported. Any report ends check at once, so
        // each EndElement pops the element it closes.
        open.push_back(s);
        return {};
    }
    case QXmlStreamReader::EndElement:
        if (!open.empty())
            open.pop_back();
        return {};
    default:
        return {};
    }
}

} // namespace

Result check(const QString &text, qsizetype piece, const net::XmlBounds &bounds)
{
    // A piece of 0 or less means the whole text at once. The max with 1 keeps the piece positive
    // for an empty text.
    if (piece <= 0)
        piece = std::max<qsizetype>(text.size(), 1);
    net::ScreenedXmlReader reader(bounds);
    std::vector<Scope> open;
    qsizetype at = 0;
    Result result;
    try {
        for (;;) {
            QXmlStreamReader::TokenType token;
            bool refused = false;
            // A refusal from readNext is caught here so the token the parser stopped on is still
            // measured. A refusal thrown from addData reaches the outer catch as ScreenRefused.
            try {
                token = reader.readNext();
            } catch (net::XmlScreen::Refused) {
                refused = true;
                token = reader.reader().tokenType();
            }
            result.violation = measure(reader.reader(), bounds, open, refused);
            // a namespace the XML declaration declares is in scope for the whole text, reported with
            // no element
            if (token == QXmlStreamReader::StartDocument && !refused
                && text.left(reader.reader().characterOffset()).contains(QLatin1String("xmlns")))
                result.violation = "a namespace declared in the XML declaration read";
            if (!result.violation.empty() || refused) {
                result.outcome = Outcome::TokenRefused;
                return result;
            }
            // A premature end while text remains means the parser waits for more. A 10-character
            // text in pieces of 3 is fed at 0, 3, 6 and 9, and the last piece holds 1 character.
            if (token == QXmlStreamReader::Invalid
                && reader.reader().error() == QXmlStreamReader::PrematureEndOfDocumentError && at < text.size()) {
                reader.addData(text.mid(at, piece));
                at += piece;
                continue;
            }
            if (token == QXmlStreamReader::Invalid) {
                // A premature end after all the text was fed counts as Read. Any other parser
                // error counts as ParserError.
                result.outcome = reader.reader().error() == QXmlStreamReader::PrematureEndOfDocumentError
                                     ? Outcome::Read
                                     : Outcome::ParserError;
                return result;
            }
            if (token == QXmlStreamReader::EndDocument)
                return result;
        }
    } catch (net::XmlScreen::Refused) {
        result.outcome = Outcome::ScreenRefused;
    }
    return result;
}

std::string violation(const QString &text)
{
    // The reply bounds are tried before the workbook ones, and a piece of 0 means the whole text.
    for (const bool workbook : {false, true})
        for (const qsizetype piece : {0, 1, 2, 3, 7, 64}) {
            const Result r = check(text, piece, smallBounds(workbook));
            if (!r.violation.empty())
                return r.violation + " (pieces of " + (piece ? std::to_string(piece) : std::string("all")) + ")";
        }
    return {};
}

} // namespace xmlproperty
