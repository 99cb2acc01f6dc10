// The document-key list and the document-lines list: their exact text, and what the server reads
// back from them the way the courier dialogs and server functions read them.

#include "AwbTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace awbtest;

namespace {

// One table row: the name shown by SCOPED_TRACE, the documents in the order they are passed, and
// the exact UTF-8 text docKeyList must return for them.
struct KeyListCase
{
    const char *name;
    std::vector<TdmAWB::DocKey> docs;
    const char *expected;
};

} // namespace

TEST(AwbJsonLists, DocumentKeyListText)
{
    // d1 has a one-digit month and day, so the expected text shows each date written as yyyy-MM-dd
    // with zero padding, as in 2026-03-07.
    const QDate d1(2026, 3, 7), d2(2025, 12, 31);
    // The rows cover an empty vector giving "[]", the key order dataDoc, tipDoc, nrDoc inside each
    // object, list order following the vector rather than dates, and JSON escaping of a quote and
    // a backslash in nrDoc.
    const KeyListCase cases[] = {
        {"none", {}, "[]"},
        {"one", {{d1, "AVZ_C", "A-100"}}, R"([{"dataDoc":"2026-03-07","tipDoc":"AVZ_C","nrDoc":"A-100"}])"},
        {"two in the order ticked",
         {{d1, "FactCI", "F9"}, {d2, "AVZ_C", "A1"}},
         R"([{"dataDoc":"2026-03-07","tipDoc":"FactCI","nrDoc":"F9"},{"dataDoc":"2025-12-31","tipDoc":"AVZ_C","nrDoc":"A1"}])"},
        {"quotes and backslash escaped",
         {{d2, "RepServ", "N\"1\\2"}},
         R"([{"dataDoc":"2025-12-31","tipDoc":"RepServ","nrDoc":"N\"1\\2"}])"},
    };
    for (const KeyListCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison is on the exact string, so added whitespace or reordered keys fail it
        // just as wrong values do.
        EXPECT_EQ(TdmAWB::docKeyList(c.docs), QString::fromUtf8(c.expected));
    }
}

TEST(AwbJsonLists, DocumentLinesListText)
{
    const TdmAWB::DocKey doc{QDate(2026, 1, 2), QStringLiteral("AVZ_C"), QStringLiteral("A-7")};
    // Each pair is a line number and an article; the number is written quoted, as "1" and "3", and
    // an empty pair list still writes an empty "secvente" array.
    EXPECT_EQ(TdmAWB::docLinesList(doc, {{1, QStringLiteral("A-Stocabil")}, {3, QStringLiteral("Art \"x\"")}}),
              QStringLiteral(R"([{"dataDoc":"2026-01-02","tipDoc":"AVZ_C","nrDoc":"A-7","secvente":[)"
                             R"({"scv":"1","art":"A-Stocabil"},{"scv":"3","art":"Art \"x\""}]}])"));
    EXPECT_EQ(TdmAWB::docLinesList(doc, {}),
              QStringLiteral(R"([{"dataDoc":"2026-01-02","tipDoc":"AVZ_C","nrDoc":"A-7","secvente":[]}])"));

    // "scv" is a string, never a number, whatever a JSON reader makes of it
    const QJsonArray arr =
        QJsonDocument::fromJson(TdmAWB::docLinesList(doc, {{12, QStringLiteral("z")}}).toUtf8()).array();
    // ASSERT rather than EXPECT, because the indexing below assumes exactly one document object.
    ASSERT_EQ(arr.size(), 1);
    const QJsonValue scv = arr[0].toObject()[QStringLiteral("secvente")].toArray()[0].toObject()[QStringLiteral("scv")];
    EXPECT_TRUE(scv.isString());
    EXPECT_EQ(scv.toString(), QStringLiteral("12"));
}

TEST(AwbJsonLists, DocumentWithoutDateIsRefused)
{
    // failureOf gives the failure text, empty when the call succeeds; an invalid QDate must make
    // both builders fail instead of writing a list with no usable date.
    EXPECT_FALSE(wqivtest::failureOf([] { TdmAWB::docKeyList({{QDate(), QStringLiteral("AVZ_C"), QStringLiteral("1")}}); })
                     .isEmpty());
    EXPECT_FALSE(
        wqivtest::failureOf([] { TdmAWB::docLinesList({QDate(), QStringLiteral("AVZ_C"), QStringLiteral("1")}, {}); })
            .isEmpty());
}

// The dialogs read a list with json_to_recordset; both lists give back exactly the keys written,
// non-ASCII and quote characters included.
TEST(AwbJsonLists, ServerReadsTheKeysBack)
{
    // Ș, a single quote and a double quote all sit in one nrDoc; 2024-02-29 is a leap day the
    // server's date column must accept as written.
    const std::vector<TdmAWB::DocKey> docs{{QDate(2026, 2, 28), QStringLiteral("AVZ_C"), QStringLiteral("Ș-1'\"")},
                                           {QDate(2024, 2, 29), QStringLiteral("FactCI"), QStringLiteral("F 2")}};
    // Single quotes are doubled so the JSON can stand inside a SQL string literal: Ș-1'" is sent
    // as Ș-1''" and must come back as Ș-1'".
    const auto readBack = [](const QString &json) {
        QString lit = json;
        lit.replace(u'\'', QStringLiteral("''"));
        return value(QStringLiteral("select string_agg(x.\"dataDoc\"::text || '|' || x.\"tipDoc\" || '|' || x.\"nrDoc\","
                                    " ';') from json_to_recordset('%1'::json)"
                                    " as x(\"dataDoc\" date, \"tipDoc\" text, \"nrDoc\" text)")
                         .arg(lit));
    };
    EXPECT_EQ(readBack(TdmAWB::docKeyList(docs)), QStringLiteral("2026-02-28|AVZ_C|Ș-1'\";2024-02-29|FactCI|F 2"));
    // The record type names only the three key columns, so the "secvente" member is ignored and
    // the lines list reads back as its single document.
    EXPECT_EQ(readBack(TdmAWB::docLinesList(docs[0], {{2, QStringLiteral("A-Usor")}})),
              QStringLiteral("2026-02-28|AVZ_C|Ș-1'\""));
}
