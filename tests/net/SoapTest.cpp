#include "platform/net/Soap.h"

#include "ChildBudget.h"
#include "FakeHttpServer.h"

#include <QStringEncoder>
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
    for (const int depth : {40000, 300}) {
        SCOPED_TRACE(depth);
        try {
            SoapClient::parseReply(nested(depth));
            FAIL() << "no error";
        } catch (const NetError &e) {
            EXPECT_TRUE(e.message().contains("nested deeper than 256 elements")) << e.what();
        }
    }
    // Within the limit the whole tree is read.
    const SoapElement e = SoapClient::parseReply(nested(200));
    const SoapElement *leaf = &e;
    int levels = 0;
    while (!leaf->children.isEmpty()) {
        leaf = &leaf->children.first();
        ++levels;
    }
    EXPECT_EQ(levels, 200);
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
        EXPECT_TRUE(e.message().startsWith("Report server: POST http://127.0.0.1:")) << e.what();
        EXPECT_TRUE(e.message().contains("nested deeper")) << e.what();
    }
}

// Replies whose shape costs the reader memory or time without end are refused before it reads
// them, naming the service: a DTD's entities (a 1.1 KB compressed reply once took 2.3 GB as
// text), a DOCTYPE of any kind, and a flood of attributes on one element (their pairwise
// duplicate check grows with the square of their number: seconds for a reply of a megabyte).
// Each runs in a child process with a memory and time budget.
TEST(SoapTest, DoctypesAndAttributeFloodsAreRefusedWithinABudget)
{
    const QByteArray entity = "<!DOCTYPE S:Envelope [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
    QByteArray attributes;
    QByteArray namespaces;
    for (int i = 0; i < 100000; ++i) {
        attributes += " a" + QByteArray::number(i) + "=\"v\"";
        namespaces += " xmlns:n" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"";
    }
    const QString doctype = "Serverul de rapoarte: raspunsul contine o declaratie DOCTYPE, pe care programul nu o "
                            "accepta; raspunsul a fost refuzat.";
    const QString tooMany = "Serverul de rapoarte: un element al raspunsului are mai mult de 64 de atribute; "
                            "raspunsul a fost refuzat.";
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    struct Case
    {
        const char *what;
        QByteArray xml;
        QString message;
    };
    // the declaration, a DOCTYPE, then the envelope
    auto withDoctype = [](const QByteArray &declaration, const QByteArray &doctype, const QByteArray &body) {
        const QByteArray e = envelope(body);
        return declaration + doctype + e.mid(e.indexOf("<S:Envelope"));
    };
    const Case cases[] = {
        {"entities expanded 300,000 times",
         withDoctype("<?xml version='1.0'?>", entity, "<r>" + QByteArray("&e;").repeated(300000) + "</r>"), doctype},
        {"a plain DOCTYPE", withDoctype({}, "<!DOCTYPE S:Envelope>", "<r>x</r>"), doctype},
        {"a DOCTYPE in UTF-16",
         utf16(QString::fromLatin1(withDoctype("<?xml version='1.0' encoding='UTF-16'?>", entity, "<r>&e;</r>"))),
         doctype},
        {"100,000 attributes on one element", envelope("<r" + attributes + ">x</r>"), tooMany},
        {"100,000 namespace declarations on one element", envelope("<r" + namespaces + ">x</r>"), tooMany},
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
        EXPECT_TRUE(output.section(QLatin1Char('\n'), 1).startsWith("Serverul de rapoarte: POST http://127.0.0.1:"))
            << o.output;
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
    EXPECT_EQ(quoted.attributes.value("a"), QStringLiteral("x=y>z"));
    EXPECT_EQ(quoted.attributes.value("b"), QStringLiteral("1=2=3=4"));
    EXPECT_EQ(quoted.text, "<!DOCTYPE c [<!ENTITY e 'x'>]>");

    // one more attribute than the bound is refused also when read directly
    try {
        SoapClient::parseReply(envelope("<r" + sixtyFour + " b='v'>x</r>"));
        FAIL() << "no error";
    } catch (const NetError &e) {
        EXPECT_EQ(e.message(), "Un element al raspunsului are mai mult de 64 de atribute; raspunsul a fost refuzat.");
    }
}
