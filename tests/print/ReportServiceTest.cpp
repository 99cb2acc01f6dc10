// Rendering through the report server: the request as the server reads it, the reply, the file.

#include "platform/net/Base64.h"
#include "platform/net/NetError.h"

#include "PrintTestSupport.h"

#include <QTimeZone>
#include <QXmlStreamWriter>

using namespace printtest;
using wqivtest::FakeReportServer;

namespace {

// An empty subclass, so these tests report under their own suite name with ServiceTest's setup.
class ReportServiceTest : public ServiceTest
{
};

// Kinds the pre-print check never asks about, so these tests need no documents.
const QString stockKind = QStringLiteral("NIR");

TEST_F(ReportServiceTest, PrintSendsTheRequestTheServerExpectsAndWritesThePdf)
{
    const QString path = fmxProcedures->printDocNume(QDate(2025, 4, 15), stockKind, QStringLiteral("77"), true,
                                                     QStringLiteral("rptNir"), QStringLiteral("NIR_2025-04-15_nr_77"),
                                                     QStringLiteral("open"), 1);

    ASSERT_EQ(jas.requests().size(), 1);
    const wqivtest::ReportRequest r = jas.requests().first();
    EXPECT_EQ(r.problem, QString());
    // Both element orders are alphabetical, and both lists are complete here because every field
    // was assigned by printDocNume.
    EXPECT_EQ(r.accessOrder, (QStringList{"dataBase", "fileType", "password", "reportName", "user"}));
    // The database, password and user come from the session that ServiceTest::SetUp builds for
    // user ion.
    EXPECT_EQ(r.access.value("dataBase"), databases().companyDb());
    EXPECT_EQ(r.access.value("fileType"), "pdf");
    EXPECT_EQ(r.access.value("password"), "pw-ion");
    EXPECT_EQ(r.access.value("reportName"), "rptNir");
    EXPECT_EQ(r.access.value("user"), "ion");
    EXPECT_EQ(r.paramsOrder, (QStringList{"dataDoc", "marcheazaListare", "nrDoc", "tipDoc"}));
    // The date travels as noon UTC on the same calendar day, even in the Bucharest zone set by
    // application().
    EXPECT_EQ(r.params.value("dataDoc"), "2025-04-15T12:00:00Z");
    EXPECT_EQ(r.params.value("marcheazaListare"), "true");
    EXPECT_EQ(r.params.value("nrDoc"), "77");
    EXPECT_EQ(r.params.value("tipDoc"), "NIR");

    // The file is the given name plus .pdf in the data folder. One copy means it is opened once.
    EXPECT_EQ(path, dataFile("NIR_2025-04-15_nr_77.pdf"));
    EXPECT_EQ(readFile(path), FakeReportServer::pdfFor("rptNir", "NIR", "77"));
    EXPECT_EQ(seam.opened(), QStringList{path});
}

TEST_F(ReportServiceTest, DocumentDateTravelsAsNoonUtcWhateverTheDate)
{
    // Among the dates are a leap day, both ends of a year, a date in 1999, and 2025-03-30 and
    // 2025-10-26, the days the Bucharest clock changes.
    const QList<QDate> dates = {QDate(2025, 1, 1), QDate(2024, 2, 29), QDate(2025, 3, 30), QDate(2025, 10, 26),
                                QDate(2025, 12, 31), QDate(1999, 6, 30)};
    for (const QDate &d : dates) {
        jas.clear();
        fmxProcedures->printDocNume(d, stockKind, "1", false, "rptNir", "f", "open", 0);
        ASSERT_EQ(jas.requests().size(), 1);
        EXPECT_EQ(jas.requests().first().params.value("dataDoc"), d.toString(Qt::ISODate) + "T12:00:00Z")
            << d.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(jas.requests().first().params.value("marcheazaListare"), "false");
    }
}

TEST_F(ReportServiceTest, TextIsSentAsUtf8AndEscaped)
{
    // Ș and Ț are outside Latin-1, and <, & and > need XML escaping. The server must read back
    // exactly the same text with no problem reported.
    fmxProcedures->printDocNume(QDate(2025, 5, 5), stockKind, QString::fromUtf8("Ș-12<&>"), false,
                                QString::fromUtf8("rptȚară"), "f", "open", 0);
    ASSERT_EQ(jas.requests().size(), 1);
    EXPECT_EQ(jas.requests().first().problem, QString());
    EXPECT_EQ(jas.requests().first().params.value("nrDoc"), QString::fromUtf8("Ș-12<&>"));
    EXPECT_EQ(jas.requests().first().access.value("reportName"), QString::fromUtf8("rptȚară"));
}

TEST_F(ReportServiceTest, UnassignedPropertiesAreLeftOut)
{
    QivWebReportService::accessClass access;
    access.setReportName("rptNir");
    // An empty string still counts as assigned, so the user element is written.
    access.setUser(QString()); // assigned, even though empty
    QivWebReportService::parametersClass params;
    params.setTipDoc(stockKind);
    params.setMarcheazaListare(false);

    QivWebReportService::QivWebReport rio;
    rio.setUrl(TfmxProcedures::reportEndpoint("http", jas.hostAndPort()));
    // nrDoc was never assigned, so the expected content uses an empty number.
    EXPECT_EQ(rio.printDoc(access, params), FakeReportServer::pdfFor("rptNir", "NIR", ""));

    ASSERT_EQ(jas.requests().size(), 1);
    const auto r = jas.requests().first();
    EXPECT_EQ(r.problem, QString());
    // Only the assigned properties are written, still in alphabetical order. The _Specified flags
    // record assignment, not whether the value is empty.
    EXPECT_EQ(r.accessOrder, (QStringList{"reportName", "user"}));
    EXPECT_EQ(r.paramsOrder, (QStringList{"marcheazaListare", "tipDoc"}));
    EXPECT_FALSE(access.dataBase_Specified());
    EXPECT_TRUE(access.user_Specified());
}

TEST_F(ReportServiceTest, OtherDataClassesWriteOnlyWhatWasAssignedInTheirOrder)
{
    QivWebReportService::paramDataList p;
    // The setters are called in the order whereClause, cursRaportare, dataSf, yet the expected
    // output is alphabetical. Exception2's message_ is written as the element message.
    p.setWhereClause("x = 1");
    p.setCursRaportare(4.9752);
    p.setDataSf(QDateTime(QDate(2025, 1, 31), QTime(0, 0), QTimeZone::utc()));
    QivWebReportService::parametersClassListaDocCuData l;
    l.setPartener("ACME SRL");
    QivWebReportService::Exception2 e;
    e.setMessage_("boom");

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement("root");
    p.writeXml(w, "p");
    l.writeXml(w, "l");
    e.writeXml(w, "e");
    w.writeEndElement();
    // There is no XML declaration because writeStartDocument is never called. A UTC QDateTime is
    // written with a trailing Z.
    EXPECT_EQ(xml, QByteArray("<root><p><cursRaportare>4.9752</cursRaportare><dataSf>2025-01-31T00:00:00Z</dataSf>"
                              "<whereClause>x = 1</whereClause></p><l><partener>ACME SRL</partener></l>"
                              "<e><message>boom</message></e></root>"));
}

TEST_F(ReportServiceTest, CopiesOpenTheFileThatManyTimesAndZeroOnlyWritesIt)
{
    // Two copies open the same path twice. Zero copies write the file but open nothing.
    const QString path = fmxProcedures->printDocNume(QDate(2025, 4, 15), stockKind, "5", true, "rptNir", "doi",
                                                     "open", 2);
    EXPECT_EQ(seam.opened(), (QStringList{path, path}));
    seam.clear();
    const QString none = fmxProcedures->printDocNume(QDate(2025, 4, 15), stockKind, "6", true, "rptNir", "zero",
                                                     "open", 0);
    EXPECT_TRUE(seam.opened().isEmpty());
    EXPECT_EQ(readFile(none), FakeReportServer::pdfFor("rptNir", "NIR", "6"));
}

TEST_F(ReportServiceTest, PrintingUnderTheSameNameReplacesTheFile)
{
    // Both prints use the name "acelasi". The read-back must equal the second reply only, and just
    // one file may exist.
    const QString first = fmxProcedures->printDocNume(QDate(2025, 4, 15), stockKind, "1", true, "rptLung", "acelasi",
                                                      "open", 0);
    const QString second = fmxProcedures->printDocNume(QDate(2025, 4, 15), stockKind, "2", true, "rpt", "acelasi",
                                                       "open", 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(readFile(second), FakeReportServer::pdfFor("rpt", "NIR", "2"));
    EXPECT_EQ(dataFiles(), QStringList{"acelasi.pdf"});
}

TEST_F(ReportServiceTest, EmptyOrNilReturnGivesAnEmptyFileAndEmptyBase64)
{
    // The fake server answers these reports with an empty or a nil result. Either gives a
    // zero-length file and an empty Base64 string.
    for (const QString &report : {QStringLiteral("rptEmpty"), QStringLiteral("rptNil")}) {
        const QString path = fmxProcedures->printDocNume(QDate(2025, 4, 15), stockKind, "1", false, report, report,
                                                         "open", 0);
        EXPECT_TRUE(QFile::exists(path)) << report.toStdString();
        EXPECT_EQ(QFileInfo(path).size(), 0) << report.toStdString();
        EXPECT_EQ(fmxProcedures->getB64PrintDocNume(QDate(2025, 4, 15), stockKind, "1", false, report), QString());
    }
}

TEST_F(ReportServiceTest, Base64IsStandardWithCrLfEvery76Characters)
{
    const QString b64 = fmxProcedures->getB64PrintDocNume(QDate(2025, 4, 15), stockKind, "77", true, "rptNir");
    const QByteArray pdf = FakeReportServer::pdfFor("rptNir", "NIR", "77");
    // More than 152 Base64 characters means at least two full lines are checked against the 76
    // limit.
    ASSERT_GT(pdf.toBase64().size(), 76 * 2); // at least three lines
    const QStringList lines = b64.split("\r\n");
    for (int i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size()) {
            EXPECT_EQ(lines[i].size(), 76) << i;
        }
        EXPECT_FALSE(lines[i].contains('\n') || lines[i].contains('\r'));
    }
    // Joined without the CRLFs, the lines must equal QByteArray's standard Base64 with its default
    // alphabet and padding.
    EXPECT_EQ(lines.join(QString()).toLatin1(), pdf.toBase64());
    EXPECT_TRUE(dataFiles().isEmpty()); // nothing written
    EXPECT_TRUE(seam.opened().isEmpty());
}

TEST_F(ReportServiceTest, FaultsAndBrokenRepliesFailWithTheirTextAndWriteNothing)
{
    // An older file of the same name must survive a failed print.
    fmxProcedures->printDocNume(QDate(2025, 4, 15), stockKind, "1", false, "rptVechi", "doc", "open", 0);
    const QByteArray before = readFile(dataFile("doc.pdf"));
    seam.clear();

    struct Case
    {
        QString report;
        QString expected; // whole message, or a part of it for transport errors
        bool exact;
    };
    // Faults and the DOCTYPE refusal must match their whole text. HTTP errors, unreadable replies
    // and hang-ups need only contain the given part.
    const QList<Case> cases = {
        {"rptFault", "Raportul rptFault nu exista", true},
        {"rptFaultPlain", "java.lang.NullPointerException", true},
        {"rptHttp503", "503", false},
        {"rptGarbage", "SOAP", false},
        {"rptDoctype", "Serverul de rapoarte: raspunsul contine o declaratie DOCTYPE, pe care programul nu o accepta; "
                       "raspunsul a fost refuzat.", true},
        {"rptHangUp", "Serverul de rapoarte: conexiunea s-a intrerupt inainte de raspuns.", false},
    };
    for (const Case &c : cases) {
        const QString message = failureOf([&] {
            fmxProcedures->printDocNume(QDate(2025, 4, 15), stockKind, "1", false, c.report, "doc", "open", 1);
        });
        if (c.exact)
            EXPECT_EQ(message, c.expected) << c.report.toStdString();
        else
            EXPECT_TRUE(message.contains(c.expected)) << c.report.toStdString() << ": " << message.toStdString();
        // After each failure the older file keeps its bytes, stays the only file, and nothing is
        // opened.
        EXPECT_EQ(readFile(dataFile("doc.pdf")), before) << c.report.toStdString();
        EXPECT_EQ(dataFiles(), QStringList{"doc.pdf"}) << c.report.toStdString();
        EXPECT_TRUE(seam.opened().isEmpty()) << c.report.toStdString();
    }
}

TEST_F(ReportServiceTest, FaultIsTheInterfacesExceptionWithItsDetail)
{
    QivWebReportService::accessClass access;
    access.setReportName("rptFault");
    QivWebReportService::parametersClass params;
    QivWebReportService::QivWebReport rio;
    rio.setUrl(TfmxProcedures::reportEndpoint("http", jas.hostAndPort()));
    // The fault reaches the caller as QivWebReportService::Exception, with message_ and
    // faultString both carrying the server's text. FAIL catches a call that returns instead.
    try {
        rio.printDoc(access, params);
        FAIL() << "no fault raised";
    } catch (const QivWebReportService::Exception &e) {
        EXPECT_EQ(e.message_(), "Raportul rptFault nu exista");
        EXPECT_EQ(e.faultString(), "Raportul rptFault nu exista");
    }
}

TEST_F(ReportServiceTest, UnreachableServerFailsAndWritesNothing)
{
    dmCon->glJasIP = QStringLiteral("127.0.0.1:%1").arg(wqivtest::freeLoopbackPort());
    const QString message = failureOf([] {
        fmxProcedures->printDocNume(QDate(2025, 4, 15), stockKind, "1", false, "rptNir", "doc", "open", 1);
    });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(dataFiles().isEmpty());
}

TEST_F(ReportServiceTest, EveryCallSetsTheAddressAgain)
{
    // Both the URL and peer verification are set wrongly beforehand. printDocNume must rebuild the
    // URL from glJasProtocol and glJasIP and turn verification back on.
    fmxProcedures->HTTPRIOprintDoc->setUrl("http://127.0.0.1:1/elsewhere");
    fmxProcedures->HTTPRIOprintDoc->httpOptions().verifyPeer = false;
    fmxProcedures->printDocNume(QDate(2025, 4, 15), stockKind, "1", false, "rptNir", "doc", "open", 0);
    ASSERT_EQ(jas.requests().size(), 1);
    EXPECT_EQ(fmxProcedures->HTTPRIOprintDoc->url(),
              "http://" + jas.hostAndPort() + "/JavaReportService/QivWebReportService?WSDL");
    EXPECT_TRUE(fmxProcedures->HTTPRIOprintDoc->httpOptions().verifyPeer);
}

// A file name built from document data never leaves the application-data folder.
TEST_F(ReportServiceTest, FileNamesStayInTheDataFolder)
{
    // Slashes, backslashes and each dot of a ".." become "_", while single dots and spaces stay.
    // For example, "AVZC_9../../../tmp/x" has nine characters in "../../../" and so gets nine
    // underscores.
    const QList<QPair<QString, QString>> names = {
        {"CmdC_2025-04-15_nr_77", "CmdC_2025-04-15_nr_77"},
        {"AVZC_123ACME SRL", "AVZC_123ACME SRL"},
        {"AVZC_123ACME S.R.L.", "AVZC_123ACME S.R.L."},
        {"DeclConf_AVZ_C_nrDoc_12/2025", "DeclConf_AVZ_C_nrDoc_12_2025"},
        {"AVZC_9../../../tmp/x", "AVZC_9_________tmp_x"},
        {"..", "__"},
        {"a\\b", "a_b"},
    };
    for (const auto &n : names)
        EXPECT_EQ(TfmxProcedures::safeFileName(n.first), n.second) << n.first.toStdString();

    // "../../" becomes six underscores, so the PDF lands in the data folder as AVZC_9______x.pdf.
    const QString path = fmxProcedures->printDocNume(QDate(2025, 4, 15), stockKind, "9", false, "rptNir",
                                                     "AVZC_9../../x", "open", 0);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(AppConfig::dataDir()).absoluteFilePath());
    EXPECT_EQ(dataFiles(), QStringList{"AVZC_9______x.pdf"});
}

} // namespace

namespace {

TEST_F(ReportServiceTest, NameTheFileSystemCannotHoldFailsWithItsError)
{
    // 300 characters is more than common file systems allow for a single name. The message must
    // carry the name, and nothing is written or opened.
    const QString tooLong(300, QLatin1Char('x'));
    const QString message = failureOf([&] {
        fmxProcedures->printDocNume(QDate(2025, 4, 15), "NIR", "1", false, "rptNir", tooLong, "open", 1);
    });
    EXPECT_TRUE(message.contains(tooLong)) << message.toStdString();
    EXPECT_TRUE(seam.opened().isEmpty());
    EXPECT_TRUE(dataFiles().isEmpty());
}

} // namespace
