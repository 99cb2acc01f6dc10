#include "platform/net/Soap.h"

#include "ChildBudget.h"
#include "FakeHttpServer.h"

#include <QStringEncoder>

#include <functional>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace net;
using nettest::FakeHttpServer;
using nettest::httpResponse;

namespace {

const QByteArray soapNs = "http://schemas.xmlsoap.org/soap/envelope/";

QByteArray envelope(const QByteArray &body)
{
    return "<?xml version='1.0' encoding='UTF-8'?><S:Envelope xmlns:S=\"" + soapNs
         + "\"><S:Body>" + body + "</S:Body></S:Envelope>";
}

QByteArray printDocBody()
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeNamespace("http://qivWebReport/", "ns1");
    w.writeStartElement("http://qivWebReport/", "printDoc");
    w.writeStartElement("accessPoint");
    w.writeTextElement("dataBase", "firma_ș&<>");
    w.writeEndElement();
    w.writeEndElement();
    return out;
}

QString endpoint(const FakeHttpServer &server)
{
    return QStringLiteral("http://127.0.0.1:%1/JavaReportService/QivWebReportService?WSDL")
        .arg(server.port());
}

} // namespace

TEST(SoapTest, RequestIsASoap11PostAndTheReplyBodyElementIsReturned)
{
    FakeHttpServer server([](const nettest::FakeRequest &) {
        return httpResponse(200, "OK", "text/xml;charset=utf-8",
                            envelope("<ns2:printDocResponse xmlns:ns2=\"http://qivWebReport/\">"
                                     "<return>JVBERi0xLjQK</return></ns2:printDocResponse>"));
    });
    const SoapElement reply = SoapClient::call(endpoint(server), "", printDocBody());
    EXPECT_EQ(reply.name, "printDocResponse");
    EXPECT_EQ(reply.namespaceUri, "http://qivWebReport/");
    EXPECT_EQ(reply.childText("return"), "JVBERi0xLjQK");
    EXPECT_FALSE(reply.child("return")->isNil());
    EXPECT_EQ(reply.child("missing"), nullptr);

    ASSERT_EQ(server.requests().size(), 1);
    const nettest::FakeRequest r = server.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/JavaReportService/QivWebReportService?WSDL");
    EXPECT_EQ(r.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(r.header("SOAPAction"), "\"\"");
    EXPECT_TRUE(r.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    // Envelope > Body > ns1:printDoc > accessPoint (unqualified) > dataBase, text intact.
    QXmlStreamReader x(r.body);
    QStringList path;
    QString text;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement())
            path << x.namespaceUri().toString() + "|" + x.name().toString();
        if (x.isCharacters())
            text += x.text();
    }
    ASSERT_FALSE(x.hasError()) << x.errorString().toStdString();
    EXPECT_EQ(path, (QStringList{soapNs + "|Envelope", soapNs + "|Body",
                                 "http://qivWebReport/|printDoc", "|accessPoint", "|dataBase"}));
    EXPECT_EQ(text, QString::fromUtf8("firma_ș&<>"));
}

TEST(SoapTest, FaultsRaiseSoapFaultWithTheBestMessage)
{
    struct Case { const char *what; QByteArray fault; QString message; QString faultString; };
    const Case cases[] = {
        {"detail Exception/message",
         "<S:Fault><faultcode>S:Server</faultcode><faultstring>java.lang.Exception</faultstring>"
         "<detail><ns2:Exception xmlns:ns2=\"http://qivWebReport/\"><message>Raportul FactCI nu "
         "exista</message></ns2:Exception></detail></S:Fault>",
         "Raportul FactCI nu exista", "java.lang.Exception"},
        {"faultstring only",
         "<S:Fault><faultcode>S:Client</faultcode><faultstring>Cannot find dispatch method"
         "</faultstring></S:Fault>",
         "Cannot find dispatch method", "Cannot find dispatch method"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeHttpServer server([&](const nettest::FakeRequest &) {
            return httpResponse(500, "Internal Server Error", "text/xml", envelope(c.fault));
        });
        try {
            SoapClient::call(endpoint(server), "", printDocBody());
            FAIL() << "no SoapFault";
        } catch (const SoapFault &e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.faultString(), c.faultString);
        }
    }
}

TEST(SoapTest, NonSoapRepliesAndBadRequestsFailClearly)
{
    struct Case { const char *what; QByteArray reply; QString expected; };
    const Case cases[] = {
        {"HTTP error page", httpResponse(404, "Not Found", "text/html", "<html>404</html>"),
         "HTTP 404 Not Found"},
        {"500 without a fault", httpResponse(500, "Server Error", "text/plain", "boom"),
         "HTTP 500 Server Error"},
        {"200 that is not SOAP", httpResponse(200, "OK", "text/html", "<html><body/></html>"),
         "not a SOAP 1.1 message"},
        {"200 that is not XML", httpResponse(200, "OK", "text/plain", "plain"),
         "not a SOAP 1.1 message"},
        {"empty body", httpResponse(200, "OK", "text/xml", envelope("")), "empty body"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeHttpServer server([&](const nettest::FakeRequest &) { return c.reply; });
        try {
            SoapClient::call(endpoint(server), "", printDocBody());
            FAIL() << "no error";
        } catch (const SoapFault &e) {
            FAIL() << "unexpected fault " << e.what();
        } catch (const NetError &e) {
            EXPECT_TRUE(e.message().contains(c.expected)) << e.what();
            EXPECT_TRUE(e.message().contains("/JavaReportService/QivWebReportService")) << e.what();
        }
    }

    // A malformed request body is refused before anything is sent.
    FakeHttpServer server([](const nettest::FakeRequest &) { return httpResponse(200, "OK", "text/xml", ""); });
    EXPECT_THROW(SoapClient::call(endpoint(server), "", "<printDoc><a></printDoc>"), NetError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(SoapTest, NilElementsAreRecognised)
{
    const SoapElement e = SoapClient::parseReply(envelope(
        "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><return xsi:nil=\"true\"/></r>"));
    ASSERT_NE(e.child("return"), nullptr);
    EXPECT_TRUE(e.child("return")->isNil());
    EXPECT_EQ(e.childText("return"), "");
}

// A reply nested ~40,000 elements deep once overflowed the stack of the recursive reader.
TEST(SoapTest, DeeplyNestedRepliesAreRefusedNotOverflowingTheStack)
{
    auto nested = [](int depth) {
        QByteArray open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<a>";
            close += "</a>";
        }
        return envelope("<r>" + open + "x" + close + "</r>");
    };
    for (const int depth : {40000, 254}) { // Envelope, Body and r above them
        SCOPED_TRACE(depth);
        try {
            SoapClient::parseReply(nested(depth));
            FAIL() << "no error";
        } catch (const NetError &e) {
            EXPECT_EQ(e.message(), "Raspunsul are elemente imbricate pe mai mult de 256 de niveluri; raspunsul a fost "
                                   "refuzat.");
        }
    }
    // Within the limit (256 levels in all) the whole tree is read.
    const SoapElement e = SoapClient::parseReply(nested(253));
    const SoapElement *leaf = &e;
    int levels = 0;
    while (!leaf->children.isEmpty()) {
        leaf = &leaf->children.first();
        ++levels;
    }
    EXPECT_EQ(levels, 253);
    EXPECT_EQ(leaf->text, "x");

    // Over HTTP the message also names where the reply came from.
    FakeHttpServer server([&](const nettest::FakeRequest &) {
        return httpResponse(200, "OK", "text/xml", nested(40000));
    });
    HttpOptions options;
    options.service = "Report server";
    try {
        SoapClient::call(endpoint(server), "", printDocBody(), options);
        FAIL() << "no error";
    } catch (const NetError &e) {
        EXPECT_EQ(e.message(), "Report server: raspunsul are elemente imbricate pe mai mult de 256 de niveluri; "
                               "raspunsul a fost refuzat.");
        EXPECT_TRUE(e.detail().startsWith("Report server: POST http://127.0.0.1:")) << e.detail().toStdString();
        EXPECT_TRUE(e.detail().endsWith("the SOAP reply is nested deeper than 256 elements")) << e.detail().toStdString();
    }
}

// Replies whose shape costs the reader memory or time without end are refused before it reads
// them, naming the service, and replies that only look costly are read within the budget:
// - a DTD's entities (a 1.1 KB compressed reply once took 2.3 GB as text), a DOCTYPE of any kind;
// - a flood of attributes on one element (their pairwise duplicate check grows with the square of
//   their number: seconds for a reply of a megabyte), also when a declaration the screening could
//   not read hid it (the parser once read another encoding than the screening: 50 s);
// - namespace declarations piling up in scope (the parser looks each prefix up among them), or
//   with long URIs (the attributes kept from the parser shared its storage, so each element copied
//   the URI: 1.65 GB for 100 elements), nesting and elements without end.
// Each runs in a child process with a memory and time budget.
TEST(SoapTest, HostileRepliesAreRefusedWithinABudget)
{
    const QByteArray entity = "<!DOCTYPE S:Envelope [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
    QByteArray attributes;
    QByteArray namespaces;
    for (int i = 0; i < 100000; ++i) {
        attributes += " a" + QByteArray::number(i) + "=\"v\"";
        namespaces += " xmlns:n" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"";
    }
    QByteArray levels, closings; // 252 levels of 64 declarations, the deepest 256th
    for (int level = 0; level < 252; ++level) {
        levels += "<p:l";
        for (int i = 0; i < 64; ++i)
            levels += " xmlns:n" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(level) + "\"";
        levels += ">";
        closings += "</p:l>";
    }
    QByteArray levels50; // 100 levels of 50 declarations
    for (int level = 0; level < 100; ++level) {
        levels50 += "<p:l";
        for (int i = 0; i < 50; ++i)
            levels50 += " xmlns:n" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(level) + "\"";
        levels50 += ">";
    }
    const QByteArray trick = "<!--><![CDATA[-->";
    const QByteArray utf16Declaration = "<?xml version='1.0' encoding='UTF-16' ?>"; // 40 bytes
    const QByteArray longUri = "urn:" + QByteArray(1024 * 1024, 'u');
    const QString refused = QStringLiteral("Serverul de rapoarte: %1; raspunsul a fost refuzat.");
    const QString doctype = refused.arg("raspunsul contine o declaratie DOCTYPE, pe care programul nu o accepta");
    const QString tooMany = refused.arg("un element al raspunsului are mai mult de 64 de atribute");
    const QString unreadable = refused.arg("raspunsul are o declaratie XML care nu poate fi citita (numeste o "
                                           "codificare necunoscuta sau alta decat cea in care este scrisa, sau are "
                                           "alte atribute decat version, encoding si standalone)");
    QByteArray declarationNamespaces;
    for (int i = 0; i < 200000; ++i)
        declarationNamespaces += " xmlns:d" + QByteArray::number(i) + "='u'";
    const QString namespacesInScope =
        refused.arg("un element al raspunsului are in vigoare mai mult de 64 de declaratii de spatii de nume");
    const QString uriChars = refused.arg("declaratiile de spatii de nume in vigoare pentru un element al raspunsului "
                                         "au peste 8192 de caractere");
    const QString tooDeep = refused.arg("raspunsul are elemente imbricate pe mai mult de 256 de niveluri");
    const QString tooLarge = refused.arg("raspunsul are mai mult de 100000 de elemente si atribute");
    const QString markup = refused.arg("raspunsul contine un marcaj \"<!\" care nu este nici comentariu, nici sectiune "
                                       "CDATA, sau un comentariu cu \"--\" in el");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder utf16le(QStringConverter::Utf16LE);
    QStringEncoder ebcdic("IBM037");
    ASSERT_TRUE(ebcdic.isValid());
    struct Case
    {
        const char *what;
        QByteArray xml;
        QString message; // "accepted" when read
    };
    // the declaration, a DOCTYPE, then the envelope
    auto withDoctype = [](const QByteArray &declaration, const QByteArray &doctype, const QByteArray &body) {
        const QByteArray e = envelope(body);
        return declaration + doctype + e.mid(e.indexOf("<S:Envelope"));
    };
    // the envelope without its declaration, as text
    auto bare = [](const QByteArray &body) {
        const QByteArray e = envelope(body);
        return QString::fromUtf8(e.mid(e.indexOf("<S:Envelope")));
    };
    const Case cases[] = {
        {"entities expanded 300,000 times",
         withDoctype("<?xml version='1.0'?>", entity, "<r>" + QByteArray("&e;").repeated(300000) + "</r>"), doctype},
        {"a plain DOCTYPE", withDoctype({}, "<!DOCTYPE S:Envelope>", "<r>x</r>"), doctype},
        {"a DOCTYPE in UTF-16",
         utf16(QString::fromLatin1(withDoctype("<?xml version='1.0' encoding='UTF-16'?>", entity, "<r>&e;</r>"))),
         doctype},
        {"100,000 attributes on one element", envelope("<r" + attributes + ">x</r>"), tooMany},
        // a declaration is an attribute: the parser checks it with the others of its element
        {"100,000 namespace declarations on one element", envelope("<r" + namespaces + ">x</r>"), tooMany},
        {"a declaration padded past 256 bytes naming EBCDIC, then 100,000 attributes",
         "<?xml version='1.0'" + QByteArray(300, ' ') + " encoding='IBM037'?>"
             + ebcdic(bare("<r" + attributes + ">x</r>")),
         unreadable},
        // The parser read the declaration as ASCII, then the whole reply again as UTF-16 from where it
        // stood, 80 bytes in: a lone quote in the 40 bytes it skipped kept the screening in a quoted value.
        {"a declaration in ASCII naming UTF-16, a lone quote, then 100,000 attributes in UTF-16",
         utf16Declaration + QByteArray("<\0a\0\"\0", 6) + QByteArray(34, ' ') + utf16le(bare("<r" + attributes + ">x</r>")),
         unreadable},
        {"a declaration that does not end", "<?xml version='1.0'" + QByteArray(100000, ' '), unreadable},
        {"an encoding nobody knows", "<?xml version='1.0' encoding='x-wqiv-none'?>" + bare("<r>x</r>").toUtf8(),
         unreadable},
        {"252 levels of 64 declarations, then 4,000 prefixed elements with an attribute",
         envelope("<p:r xmlns:p=\"urn:p\">" + levels + QByteArray("<n0:e n0:a='1'/>").repeated(4000) + closings + "</p:r>"),
         namespacesInScope},
        {"a prefix with a 1 MiB URI, then 400 prefixed elements",
         envelope("<p:r xmlns:p=\"" + longUri + "\">" + QByteArray("<p:e a='1'/>").repeated(400) + "</p:r>"),
         uriChars},
        {"40,000 levels of nesting",
         envelope("<r>" + QByteArray("<a>").repeated(40000) + "x" + QByteArray("</a>").repeated(40000) + "</r>"),
         tooDeep},
        {"2 million empty elements", envelope("<r>" + QByteArray("<a/>").repeated(2'000'000) + "</r>"), tooLarge},
        // "<!-->" once ended a comment for the screening at its very opening, where the parser read on
        // to "-->": the screening then took the "<![CDATA[" inside for a section never ending and
        // passed the rest unread (a stack overflow in the reader, seconds, gigabytes)
        {"a comment opened as <!--> hiding 20,000 levels of nesting",
         envelope(trick + "<r>" + QByteArray("<a>").repeated(20000) + "x" + QByteArray("</a>").repeated(20000) + "</r>"),
         tooDeep},
        {"a comment opened as <!--> hiding a DOCTYPE whose entity is referenced 30,000 times",
         withDoctype("<?xml version='1.0'?>", trick + entity, "<r>" + QByteArray("&e;").repeated(30000) + "</r>"), doctype},
        {"a comment opened as <!--> hiding 20,000 attributes on one element",
         envelope(trick + "<r" + attributes.left(attributes.indexOf(" a20000=")) + ">x</r>"), tooMany},
        {"a comment opened as <!--> hiding 5,000 namespace declarations on one element",
         envelope(trick + "<r" + namespaces.left(namespaces.indexOf(" xmlns:n5000=")) + ">x</r>"), tooMany},
        {"a comment opened as <!--> hiding 100 levels of 50 namespace declarations",
         envelope(trick + "<p:r xmlns:p=\"urn:p\">" + levels50 + "x" + QByteArray("</p:l>").repeated(100) + "</p:r>"),
         namespacesInScope},
        // The parser reads the XML declaration's values as quoted, and keeps a namespace declared in it
        // in scope for the whole reply, reported with no element: a "?>" inside a value ended the
        // declaration for the screening only, and every unprefixed element was then looked up among
        // the 200,000 declarations behind it (minutes of CPU)
        {"an XML declaration holding 200,000 namespace declarations behind a quoted \"?>\", then 90,000 elements",
         "<?xml version='1.0' xmlns:q='?>'" + declarationNamespaces + "?>" + bare("<r>" + QByteArray("<e/>").repeated(90000) + "</r>").toUtf8(),
         unreadable},
        {"an XML declaration declaring a prefix", "<?xml version='1.0' xmlns:p='urn:p'?>" + bare("<p:r>x</p:r>").toUtf8(),
         unreadable},
        {"\"<!\" markup other than a comment or a CDATA section", envelope("<r><!ELEMENT r ANY>x</r>"), markup},
        {"\"--\" inside a comment", envelope("<r><!-- a -- b -->x</r>"), markup},
        // the parser, handed a reply a piece at a time, read a comment or CDATA section still open
        // at a piece's end again from its start with each piece: 27 s and 11 s for these
        {"one comment of 16 MB", envelope("<r><!--" + QByteArray(16 * 1024 * 1024, 'c') + "-->x</r>"), "accepted"},
        {"one CDATA section of 16 MB", envelope("<r><![CDATA[" + QByteArray(16 * 1024 * 1024, 'c') + "]]></r>"),
         "accepted"},
        {"a prefix with an 8,000-character URI, then 20,000 elements with an attribute in it",
         envelope("<p:r xmlns:p=\"urn:" + QByteArray(7996, 'u') + "\">"
                  + QByteArray("<p:e p:a='1'/>").repeated(20000) + "</p:r>"),
         "accepted"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // sent compressed, as the report server may: the bound on replies counts the decoded text
        const QByteArray deflated = qCompress(c.xml, 9).mid(4);
        FakeHttpServer server([&](const nettest::FakeRequest &) {
            return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Encoding: deflate\r\nContent-Length: " +
                   QByteArray::number(deflated.size()) + "\r\nConnection: close\r\n\r\n" + deflated;
        });
        const wqivtest::ChildOutcome o = wqivtest::runInBudget({.memoryMiB = 256, .seconds = 10}, [&] {
            HttpOptions options;
            options.service = QStringLiteral("Serverul de rapoarte");
            try {
                SoapClient::call(endpoint(server), "", printDocBody(), options);
                return std::string("accepted");
            } catch (const NetError &e) {
                return (e.message() + "\n" + e.detail()).toStdString();
            }
        });
        EXPECT_TRUE(o.finished) << o.describe();
        const QString output = QString::fromStdString(o.output);
        EXPECT_EQ(output.section(QLatin1Char('\n'), 0, 0).toStdString(), c.message.toStdString());
        if (c.message != QLatin1String("accepted")) {
            EXPECT_TRUE(output.section(QLatin1Char('\n'), 1).startsWith("Serverul de rapoarte: POST http://127.0.0.1:"))
                << o.output;
        }
    }
}

// What the screening skips or allows is read as before: the bound of attributes itself, '=' and
// '>' inside quoted values, a DOCTYPE that is only text in a comment or a CDATA section.
TEST(SoapTest, RepliesWithinTheShapeBoundsAreRead)
{
    QByteArray sixtyFour;
    for (int i = 0; i < 64; ++i)
        sixtyFour += " a" + QByteArray::number(i) + "='v'";
    const SoapElement many = SoapClient::parseReply(envelope("<r" + sixtyFour + ">x</r>"));
    EXPECT_EQ(many.attributes.size(), 64);
    EXPECT_EQ(many.text, "x");

    const SoapElement quoted = SoapClient::parseReply(
        envelope("<!-- <!DOCTYPE a> --><?pi <!DOCTYPE b> ?><r a=\"x=y>z\" b='1=2=3=4'><![CDATA[<!DOCTYPE c [<!ENTITY e 'x'>]>]]></r>"));
    EXPECT_EQ(quoted.attribute("a"), QStringLiteral("x=y>z"));
    EXPECT_EQ(quoted.attribute("b"), QStringLiteral("1=2=3=4"));
    EXPECT_EQ(quoted.text, "<!DOCTYPE c [<!ENTITY e 'x'>]>");

    // one more attribute than the bound is refused also when read directly
    try {
        SoapClient::parseReply(envelope("<r" + sixtyFour + " b='v'>x</r>"));
        FAIL() << "no error";
    } catch (const NetError &e) {
        EXPECT_EQ(e.message(), "Un element al raspunsului are mai mult de 64 de atribute; raspunsul a fost refuzat.");
    }
}

// Names resolve to the namespace declared nearest in scope, as the parser resolves them, up to the
// bounds of declarations in scope; a reply reads as written in whatever encoding its declaration
// names, however padded, and bytes that are no text in it are refused.
TEST(SoapTest, NamespacesAndEncodingsReadAsDeclared)
{
    const SoapElement r = SoapClient::parseReply(envelope(
        "<a:r xmlns:a='urn:1' xmlns='urn:default' xml:lang='ro'>"
        "<a:x xmlns:a='urn:2' a:k='2' k='none'><a:y/></a:x><a:z a:k='1'/><w/><v xmlns=''/></a:r>"));
    QStringList names;
    const std::function<void(const SoapElement &)> walk = [&](const SoapElement &e) {
        names << e.name + '=' + e.namespaceUri;
        for (const SoapAttribute &a : e.attributes)
            names << '@' + a.name + '=' + a.namespaceUri + ':' + a.value;
        for (const SoapElement &c : e.children)
            walk(c);
    };
    walk(r);
    EXPECT_EQ(names, (QStringList{"r=urn:1", "@lang=http://www.w3.org/XML/1998/namespace:ro", "x=urn:2", "@k=urn:2:2",
                                  "@k=:none", "y=urn:2", "z=urn:1", "@k=urn:1:1", "w=urn:default", "v="}));
    EXPECT_EQ(r.children[0].attribute("k", "urn:2"), "2");
    EXPECT_EQ(r.children[0].attribute("k"), "none");
    EXPECT_TRUE(r.attribute("k").isNull());

    // The envelope declares one namespace (prefix and URI: 42 characters), the reply's own one
    // more, whose prefix is 1 character: they may reach the bounds, not pass them.
    auto declaring = [](int count, int uriChars) {
        QByteArray d = " xmlns:p=\"" + QByteArray(uriChars, 'u') + "\"";
        for (int i = 1; i < count; ++i)
            d += " xmlns:n" + QByteArray::number(i) + "=\"u\"";
        return envelope("<p:r" + d + ">x</p:r>");
    };
    EXPECT_EQ(SoapClient::parseReply(declaring(63, 100)).namespaceUri, QString(100, u'u'));
    EXPECT_EQ(SoapClient::parseReply(declaring(1, 8192 - 43)).namespaceUri.size(), 8192 - 43);
    const struct
    {
        QByteArray xml;
        const char *message;
    } refused[] = {
        {declaring(64, 100), "Un element al raspunsului are in vigoare mai mult de 64 de declaratii de spatii de nume; "
                             "raspunsul a fost refuzat."},
        {declaring(1, 8192 - 42), "Declaratiile de spatii de nume in vigoare pentru un element al raspunsului au peste "
                                  "8192 de caractere; raspunsul a fost refuzat."},
        {"<?xml version='1.0' encoding='UTF-8'?>" + envelope("<r>caf\xE9</r>").mid(38), "the reply is not valid UTF-8 text"},
        // half a character at the very end, after the envelope: no text that was sent either
        {envelope("<r>x</r>") + "\n\xC3", "the reply is not valid UTF-8 text"},
        {"<?xml version='1.0' encoding='Shift_JIS'?>" + envelope("<r>x</r>").mid(38) + "\x82",
         "the reply is not valid Shift_JIS text"},
    };
    for (const auto &c : refused) {
        try {
            SoapClient::parseReply(c.xml);
            ADD_FAILURE() << "no error: " << c.message;
        } catch (const NetError &e) {
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
    }

    const QString text = QString::fromUtf8("Ștefan, café");
    auto bare = [](const QString &body) {
        const QString e = QString::fromUtf8(envelope(body.toUtf8()));
        return e.mid(e.indexOf("<S:Envelope"));
    };
    QStringEncoder latin2("ISO-8859-2");
    const struct
    {
        const char *what;
        QByteArray xml;
    } encodings[] = {
        {"UTF-16 with a byte-order mark",
         QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(
             "<?xml version='1.0' encoding='UTF-16'?>" + bare("<r>" + text + "</r>"))},
        {"UTF-16BE without one", QStringEncoder(QStringConverter::Utf16BE)("<?xml version='1.0' encoding='UTF-16BE'?>"
                                                                            + bare("<r>" + text + "</r>"))},
        {"ISO-8859-2 named past 256 bytes",
         "<?xml version='1.0'" + QByteArray(300, ' ') + " encoding='ISO-8859-2'?>" + latin2(bare("<r>Ştefan, café</r>"))},
        {"UTF-8 without a declaration", bare("<r>" + text + "</r>").toUtf8()},
    };
    for (const auto &c : encodings) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SoapClient::parseReply(c.xml).text, c.what == encodings[2].what ? QString::fromUtf8("Ştefan, café") : text);
    }
}

// A character whose UTF-16 surrogate pair falls across 64 KiB, where the reply was once cut (the
// parser read each half as "?"), reads whole wherever it falls, and half a pair alone, which no
// encoder writes for a character, is refused like any byte that is no text.
TEST(SoapTest, ACharacterPartedBetweenTwoPiecesReadsWhole)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString start = QStringLiteral("<?xml version='1.0' encoding='UTF-16'?><S:Envelope xmlns:S=\"")
                          + QString::fromLatin1(soapNs) + QStringLiteral("\"><S:Body><r>");
    const QString end = QStringLiteral("</r></S:Body></S:Envelope>");
    const auto utf16 = [](const QString &s) -> QByteArray {
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return encoder.encode(s); // converted while the encoder lives
    };
    // the smile's four bytes wholly before the cut, across it, wholly after it
    for (const int at : {65536 - 4, 65536 - 2, 65536}) {
        SCOPED_TRACE(at);
        const QString text = QString((at - 2 - 2 * start.size()) / 2, u'a') + smile + QStringLiteral("z");
        const QByteArray xml = utf16(start + text + end);
        ASSERT_EQ(xml.indexOf("\x3D\xD8\x00\xDE"), at);
        EXPECT_EQ(SoapClient::parseReply(xml).text.right(3).toStdU32String(), text.right(3).toStdU32String());
    }
    for (const QByteArray &xml : {utf16(start + QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + end),
                                  // the reply's very end: a pair's first half, or one byte of a unit
                                  utf16(start + QStringLiteral("x") + end + QChar(0xD83D)),
                                  utf16(start + QStringLiteral("x") + end + u' ').chopped(1)}) {
        try {
            SoapClient::parseReply(xml);
            ADD_FAILURE() << "half a character read";
        } catch (const NetError &e) {
            EXPECT_EQ(e.message(), "the reply is not valid UTF-16LE text");
        }
    }
}
