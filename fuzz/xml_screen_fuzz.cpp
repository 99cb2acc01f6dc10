// libFuzzer target of the screened XML reader's property (tests/net/XmlScreenProperty.h): whatever
// the screen passes, the parser reads within every bound. Built and run by scripts/fuzz; the inputs
// it keeps, fuzz/corpus/xml-screen, are read again by the tests.

#include "XmlScreenProperty.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::string violation = xmlproperty::violation(text);
    if (!violation.empty()) {
        std::fprintf(stderr, "the parser read past a bound: %s\n", violation.c_str());
        std::abort();
    }
    return 0;
}
