#pragma once

// The property the screened XML reader (net::ScreenedXmlReader) must hold, checked by the tests on
// generated markup and by the fuzzing target (fuzz/xml_screen_fuzz.cpp) on whatever it makes up:
// whatever the screen passes, the parser reads within every bound. The reader is handed the text
// in pieces of several sizes, as the readers of replies and workbooks hand it over, and each token
// its parser reports is measured on its own: no DTD at all (the screen refuses one before the
// parser reads it), no element with more attributes than the bound, no comment, CDATA section or
// instruction longer than its bound (the parser pays for these before it reports them), and no
// element opened past the bounds of depth and namespaces in scope (the reader refuses it as it is
// reported), and no namespace declared in the XML declaration (the parser keeps it in scope to the
// end, reported with no element). The bounds are small, so that short inputs reach them.

#include "platform/net/XmlScreen.h"

#include <QString>

#include <string>

namespace xmlproperty {

// Bounds as the readers of replies set them (attributes of one element; comments, CDATA sections and
// instructions of any length) or as the workbook reader does (attributes in scope; those bound).
net::XmlBounds smallBounds(bool workbook);

// How the screened reader ended on a text.
enum class Outcome { ScreenRefused, TokenRefused, ParserError, Read };

struct Result
{
    std::string violation; // what the parser read past a bound; empty when nothing
    Outcome outcome = Outcome::Read;
};

// The text handed over in pieces of `piece` characters (all of it at once when piece <= 0).
Result check(const QString &text, qsizetype piece, const net::XmlBounds &bounds);

// The first violation of the text handed over whole and in pieces of 1, 2, 3, 7 and 64
// characters, with the bounds of replies and of workbooks; empty when none.
std::string violation(const QString &text);

} // namespace xmlproperty
