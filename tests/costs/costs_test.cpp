#include "database/u_dmCon.h"
#include "forms/FormKit.h"
#include "forms/u_wExportDataSet.h"
#include "screens/couriers/u_wAnalizaCheltCurieri.h"
#include "screens/couriers/u_wAnalizaCheltCurieriArt.h"
#include "screens/couriers/u_wAnalizaCheltCurieriBrand.h"
#include "screens/couriers/u_wImportCheltAwb_Fan.h"
#include "services/couriers/CourierInvoiceImport.h"
#include "services/workbook/WorkbookReader.h"
#include "services/workbook/u_fmxProcConversie.h"

#include "platform/data/Connection.h"
#include "platform/data/MemTable.h"
#include "platform/ui/BusyCall.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "ChildBudget.h"

#include <algorithm>
#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>
#include <libpq-fe.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <map>
#include <set>
#include <string>
#include <gtest/gtest.h>

using wqivtest::companySql;
using wqivtest::companyValue;
using wqivtest::failureOf;

namespace {

// The workbooks of make_workbooks.py, written once per run.
const QString &workbooks()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(WQIV_SOURCE_DIR "/tests/costs/make_workbooks.py"), dir.path()});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            throw std::runtime_error("make_workbooks.py failed: " + p.readAllStandardError().toStdString());
        made = true;
    }
    static const QString path = dir.path();
    return path;
}

QString book(const char *name)
{
    return workbooks() + u'/' + QString::fromLatin1(name);
}

// A workbook kept among the test files, written by an office suite (data/make-workbooks.sh).
QString suiteBook(const char *name)
{
    return QStringLiteral(WQIV_SOURCE_DIR "/tests/costs/data/") + QString::fromLatin1(name);
}

// Romanian regional settings: day-first dates with dots, decimal comma.
class RomanianLocale
{
public:
    RomanianLocale() { QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania)); }
    ~RomanianLocale() { QLocale::setDefault(QLocale::c()); }
};

// A computer on Romanian time, whose clocks change on 30.03.2025 and 26.10.2025.
class RomanianTime
{
public:
    RomanianTime() : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "Europe/Bucharest");
        tzset();
    }
    ~RomanianTime()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// Column "Valoare" of a converted sheet by its column "Caz" (standard strings, which a failed
// comparison prints readably).
std::map<std::string, std::string> valuesByCase(const QString &path)
{
    std::map<std::string, std::string> out;
    const QJsonArray rows = QJsonDocument::fromJson(fmxProcConversie->OExcelInArieJson(path, 1).toUtf8()).array();
    for (const auto &row : rows)
        out[row[QStringLiteral("Caz")].toString().toStdString()] = row[QStringLiteral("Valoare")].toString().toStdString();
    return out;
}

class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_costs", QStringLiteral("demo")) {}

protected:
    void createReference() override
    {
        companySql(QStringLiteral(R"SQL(
            INSERT INTO partener (partener) VALUES ('CST Client') ON CONFLICT DO NOTHING;
            INSERT INTO articol (articol, um, da_nu_stocabil, greutate_bruta, brand) VALUES
                ('CST Cafea', 'buc', true, 1.25, 'Aroma'),
                ('CST Cana', 'buc', true, 0.5, 'Casa'),
                ('CST Transport', 'buc', false, NULL, 'Aroma');
            INSERT INTO doc (data_doc, tip_doc, nr_doc, partener) VALUES
                ('2025-03-01', 'AVZ_C', 'CST1', 'CST Client'),
                ('2025-03-02', 'AVZ_C', 'CST2', 'CST Client'),
                ('2025-03-02', 'FactCI', 'CST3', 'CST Client');
            INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) VALUES
                ('2025-03-01', 'AVZ_C', 'CST1', 'CST Cafea', 3, 10),
                ('2025-03-01', 'AVZ_C', 'CST1', 'CST Cana', 1, 10),
                ('2025-03-01', 'AVZ_C', 'CST1', 'CST Transport', 1, 10),
                ('2025-03-02', 'AVZ_C', 'CST2', 'CST Cafea', 2, 10),
                ('2025-03-02', 'FactCI', 'CST3', 'CST Cana', 4, 10);
            INSERT INTO awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb) VALUES
                ('IMP-AWB-1', 'Fan Courier', '2025-03-01', 'AVZ_C', 'CST1', '2025-03-01'),
                ('IMP-AWB-2', 'Fan Courier', '2025-03-02', 'AVZ_C', 'CST2', '2025-03-02'),
                ('IMP-AWB-2', 'Fan Courier', '2025-03-02', 'FactCI', 'CST3', '2025-03-02'),
                ('DPD-CST-9', 'DPD', '2025-03-02', 'FactCI', 'CST3', '2025-03-02');
            UPDATE doc_poz p SET awb = a.awb, firma_curier = a.firma_curier
              FROM awb a
             WHERE a.firma_curier = 'Fan Courier' AND p.data_doc = a.data_doc AND p.tip_doc = a.tip_doc
               AND p.nr_doc = a.nr_doc;
        )SQL"));
    }
    void createInstances() override
    {
        instances.make(fmxProcConversie);
        instances.make(wExportDataSet);
        instances.make(wImportCheltAwb_Fan);
        instances.make(wAnalizaCheltCurieriArt);
        instances.make(wAnalizaCheltCurieriBrand);
        instances.make(wAnalizaCheltCurieri);
    }
};

const auto *const environment = ::testing::AddGlobalTestEnvironment(new Environment);

void resetInvoices()
{
    companySql(QStringLiteral("update awb set data_awb_fact = null, val_fara_tva = null"));
}

} // namespace

// --- the worksheet as JSON

TEST(Workbook, CellsInTheRegionalFormatsInColumnOrder)
{
    RomanianLocale ro;
    EXPECT_EQ(fmxProcConversie->OExcelInArieJson(book("costs.xlsx"), 1).toStdString(),
              std::string(R"([{"Data":"31.01.2025","AWB":"2150000000001","Expeditor":"Demo SRL",)"
                             R"("Destinatar":"Client Unu","Valoare":"18,5","Livrat":"True","Ora":"31.01.2025 14:30:05"},)"
                             R"({"Data":"01.02.2025","AWB":"2345000111","Expeditor":"Demo SRL","Destinatar":"",)"
                             R"("Valoare":"1234,25","Livrat":"False","Ora":""}])"));
    EXPECT_EQ(fmxProcConversie->OExcelInArieJson(book("costs.xlsx"), 2), QStringLiteral(R"([{"Cheie":"unu","Numar":"7"}])"));
}

TEST(Workbook, UsedRangeInlineAndRichStringsAndErrors)
{
    // the used range starts at B3; rich text joins its runs and leaves the phonetic hint out
    EXPECT_EQ(fmxProcConversie->OExcelInArieJson(book("inline.xlsx"), 1),
              QStringLiteral(R"([{"Nume ":"Ștefan & fiii","Oras":"Iași"},{"Nume ":"","Oras":"#N/A"}])"));
}

TEST(Workbook, HeaderOnlyOrEmptySheetGivesAnEmptyArray)
{
    EXPECT_EQ(fmxProcConversie->OExcelInArieJson(book("header.xlsx"), 1), "[]");
    EXPECT_EQ(fmxProcConversie->OExcelInArieJson(book("empty.xlsx"), 1), "[]");
}

TEST(Workbook, UnreadableFilesGiveAClearMessage)
{
    const struct
    {
        QString path;
        int sheet;
        QString message;
    } cases[] = {
        {book("not-a-workbook.xlsx"), 1, "nu este un registru Excel (.xlsx) care poate fi citit"},
        {book("lipseste.xlsx"), 1, "nu este un registru Excel (.xlsx) care poate fi citit"},
        {book("costs.xlsx"), 3, "Registrul nu are foaia 3 (are 2)."},
        {book("costs.xlsx"), 0, "Registrul nu are foaia 0 (are 2)."},
    };
    for (const auto &c : cases) {
        const QString msg = failureOf([&] { fmxProcConversie->OExcelInArieJson(c.path, c.sheet); });
        EXPECT_TRUE(msg.contains(c.message)) << msg.toStdString();
    }
}

// Each cell as the regional settings write the value written in it, on a computer on Romanian
// time: colour and condition sections are no elapsed times, a midnight is a date, the days the
// clocks change keep their hours, and the file format's escapes are decoded.
TEST(Workbook, FormatsDateTimesAndEscapesReadAsWritten)
{
    RomanianLocale ro;
    RomanianTime bucharest;
    const std::map<std::string, std::string> expected = {
        {"magenta", "12,5"},
        {"red", "1234,5"},
        {"condition", "99"},
        {"elapsed hours", "06:00:00"},
        {"elapsed minutes", "00:18:00"},
        {"midnight", "06.05.2024"},
        {"clocks forward 14:30:05", "30.03.2025 14:30:05"},
        {"clocks forward 23:30", "30.03.2025 23:30:00"},
        {"clocks forward 03:30", "30.03.2025 03:30:00"}, // an hour the local clock skips
        {"clocks back 03:30", "26.10.2025 03:30:00"},
        {"iso date-time", "30.03.2025 03:30:00"},
        {"iso midnight", "30.03.2025"},
        {"shared escapes", "_x000D_ ramane; Aâ"},
        {"inline escapes", "Linia 1\r\nLinia_2"},
        {"formula escapes", "a\tb"},
        {"not escapes", "_x00é0_ _x中文字符_ _x12_"}, // letters that are no hex digits stay
    };
    EXPECT_EQ(valuesByCase(book("formats.xlsx")), expected);
}

// The same faults in files the office suites wrote themselves.
TEST(Workbook, OfficeSuiteFilesReadAsWritten)
{
    RomanianLocale ro;
    RomanianTime bucharest;
    std::map<std::string, std::string> expected = {
        {"midnight", "06.05.2024"},
        {"red", "12,5"},
        {"magenta", "12,5"},
        {"condition", "99"},
        {"elapsed", "06:00:00"},
        {"forward", "30.03.2025 14:30:05"},
        {"late", "30.03.2025 23:30:00"},
        {"back", "26.10.2025 03:30:00"},
        {"return", "Linia 1\rLinia 2"},
        {"underscore", "_x0041_"}, // written "_x005F_x0041_"
    };
    EXPECT_EQ(valuesByCase(suiteBook("libreoffice.xlsx")), expected);
    // Gnumeric writes the carriage return as is, which XML reads as a line feed, and leaves
    // "_x0041_" unescaped, which the file format reads as "A"
    expected["return"] = "Linia 1\nLinia 2";
    expected["underscore"] = "A";
    EXPECT_EQ(valuesByCase(suiteBook("gnumeric.xlsx")), expected);
}

// Sheets are counted among worksheets; a chart sheet holds no cells.
TEST(Workbook, ChartSheetsAreNotCounted)
{
    RomanianLocale ro;
    EXPECT_EQ(fmxProcConversie->OExcelInArieJson(book("chart-first.xlsx"), 1),
              QStringLiteral(R"([{"Data":"03.03.2025","AWB":"IMP-AWB-1","Expeditor":"Demo","Destinatar":"A","Valoare":"10,5"}])"));
    EXPECT_EQ(failureOf([&] { fmxProcConversie->OExcelInArieJson(book("chart-first.xlsx"), 2); }),
              "Registrul nu are foaia 2 (are 1).");
}

// A hostile file is refused before it costs more than its cells: a text nested 200,000 deep
// (refused as the parser opens the text's 33rd level; it keeps a frame for each level), and a used
// range of 49 million cells from two values (refused by the reader's own bound, before one cell of
// the range is made).
TEST(Workbook, HostileWorkbooksAreRefusedBeforeTheyCostMemory)
{
    const struct
    {
        const char *file;
        QString message;
    } cases[] = {
        {"deep-shared.xlsx", "Partea xl/sharedStrings.xml a registrului are un text cu elemente imbricate pe mai mult "
                             "de 32 de niveluri."},
        {"deep-inline.xlsx", "Partea xl/worksheets/foaie.xml a registrului are un text cu elemente imbricate pe mai "
                             "mult de 32 de niveluri."},
        {"far-apart.xlsx", "Foaia are 3000 randuri x 16384 coloane (49152000 celule) intre prima si ultima celula "
                           "completata; pentru acest registru se pot citi cel mult 2000000 celule (de 4 ori cei 1105 "
                           "octeti XML cititi, dar cel putin 2000000)."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf([&] { fmxProcConversie->OExcelInArieJson(book(c.file), 1); }).toStdString(),
                  c.message.toStdString()) << c.file;
    EXPECT_EQ(workbook::kMinRangeCells, 2'000'000);
}

TEST(Workbook, FanCourierDetailedInvoiceCsvToJson)
{
    QStringList header;
    for (int i = 1; i <= 30; ++i)
        header << QStringLiteral("c%1").arg(i);
    QStringList row(30, QString());
    row[0] = "01.03.2025";
    row[1] = "2150000000001";
    row[2] = "\"Demo, SRL\"";
    row[7] = "\"Client \"\"Unu\"\"\"";
    row[20] = "\"18,50\""; // a decimal comma comes quoted
    QByteArray csv = "\xEF\xBB\xBF" + header.join(u',').toUtf8() + "\r\n" + row.join(u',').toUtf8() + "\r\n\r\n";
    QBuffer in(&csv);
    in.open(QIODevice::ReadOnly);
    const auto out = fmxProcConversie->CsvToJsonFanCourierFactDet(in);
    EXPECT_EQ(out->readAll().toStdString(), std::string(R"([{"data":"01.03.2025","awb":"2150000000001","expeditor":"Demo, SRL",)"
                                         R"("destinatar":"Client \"Unu\"","valoare":"18,50"}])"));
}

// A quote left open or standing inside a field would merge lines into one record without a
// word: the file is refused, naming the line where it goes wrong.
TEST(Workbook, FanCourierCsvWithStrayQuotesIsRefusedNamingTheLine)
{
    const QByteArray header = "Data,AWB,Expeditor,c4,c5,c6,c7,Destinatar\n";
    const struct
    {
        QByteArray lines;
        QString message;
    } cases[] = {
        {"01.03.2025,1,\"Demo SRL,a\n02.03.2025,2,Beta\n03.03.2025,3,Gama\n",
         "Linia 2 a fisierului CSV are ghilimele care nu se inchid."},
        {"01.03.2025,1,\"Demo\nSRL\",a\n02.03.2025,2,Monitor 24\" SRL,x\n03.03.2025,3,Gama\n",
         "Linia 4 a fisierului CSV are ghilimele in interiorul unui camp fara ghilimele."},
        {"01.03.2025,1,\"Demo\" SRL,a\n", "Linia 2 a fisierului CSV are text dupa ghilimelele care inchid un camp."},
    };
    for (const auto &c : cases) {
        QByteArray csv = header + c.lines;
        QBuffer in(&csv);
        in.open(QIODevice::ReadOnly);
        EXPECT_EQ(failureOf([&] { fmxProcConversie->CsvToJsonFanCourierFactDet(in); }).toStdString(),
                  c.message.toStdString()) << c.lines.constData();
    }
}

// --- workbooks that expand: each built here from a few parts

using Parts = std::map<QString, QByteArray>;

const QByteArray kDecl = R"(<?xml version="1.0" encoding="UTF-8"?>)";
const QByteArray kMain = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";

// A workbook of one worksheet: the rows of its <sheetData> and the <si> elements of its shared
// strings.
Parts oneSheet(const QByteArray &rows, const QByteArray &shared = {})
{
    const QByteArray rels = R"( xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
    const QByteArray types = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    return {
        {"[Content_Types].xml", kDecl + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                                R"(<Default Extension="xml" ContentType="application/xml"/></Types>)"},
        {"_rels/.rels", kDecl + "<Relationships" + rels + R"(><Relationship Id="rId1" Type=")" + types
                            + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml", kDecl + "<workbook" + kMain + " xmlns:r=\"" + types
                                + R"("><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels", kDecl + "<Relationships" + rels + R"(><Relationship Id="rId1" Type=")" + types
                                           + R"(worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
        {"xl/styles.xml", kDecl + "<styleSheet" + kMain + R"(><cellXfs><xf numFmtId="0"/></cellXfs></styleSheet>)"},
        {"xl/sharedStrings.xml", kDecl + "<sst" + kMain + ">" + shared + "</sst>"},
        {"xl/worksheets/sheet1.xml", kDecl + "<worksheet" + kMain + "><sheetData>" + rows + "</sheetData></worksheet>"},
    };
}

// The parts zipped into a file of the run's folder; level 0 stores them as they are.
QString zipped(const Parts &parts, int level = 9)
{
    static QTemporaryDir dir;
    static int count = 0;
    const QString path = dir.filePath(QStringLiteral("built-%1.xlsx").arg(++count));
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        throw std::runtime_error("cannot create " + path.toStdString());
    for (const auto &[name, data] : parts) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, level ? Z_DEFLATED : 0, level)
            || file.write(data) != data.size())
            throw std::runtime_error("cannot write " + name.toStdString());
        file.close();
    }
    zip.close();
    return path;
}

// The zip's entry `part` made to declare `size` inflated bytes, in its local and central headers.
QString declaringSize(const QString &path, const QByteArray &part, quint32 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open " + path.toStdString());
    QByteArray zip = file.readAll();
    const auto u16 = [&](qsizetype at) { return qsizetype(uchar(zip[at])) | qsizetype(uchar(zip[at + 1])) << 8; };
    // signature, offset of the inflated size, offset of the name's length, offset of the name
    const struct { QByteArray signature; int size, nameLength, name; } headers[] = {
        {QByteArray("PK\x03\x04", 4), 22, 26, 30}, {QByteArray("PK\x01\x02", 4), 24, 28, 46}};
    for (const auto &h : headers)
        for (qsizetype at = zip.indexOf(h.signature); at >= 0; at = zip.indexOf(h.signature, at + 4))
            if (zip.mid(at + h.name, u16(at + h.nameLength)) == part)
                for (int i = 0; i < 4; ++i)
                    zip[at + h.size + i] = char(size >> (8 * i));
    file.seek(0);
    file.write(zip);
    return path;
}

QByteArray inlineCell(const QByteArray &ref, const QByteArray &text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A header row of inline strings in columns A, B, ...
QByteArray headerRow(const QStringList &names)
{
    QByteArray row = "<row r=\"1\">";
    for (int c = 0; c < names.size(); ++c)
        row += inlineCell(workbook::columnLetters(c + 1).toLatin1() + "1", names[c].toUtf8());
    return row + "</row>";
}

// A name in A1 and one value far below it: every row between repeats the name.
QByteArray nameAndFarValue(int nameLength)
{
    return "<row r=\"1\">" + inlineCell("A1", QByteArray(nameLength, 'N')) + "</row>"
           "<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>";
}

QByteArray utf16(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The sheet as JSON, or the message refusing it.
QString converted(const QString &path)
{
    QString json;
    const QString refusal = failureOf([&] { json = fmxProcConversie->OExcelInArieJson(path, 1); });
    return refusal.isEmpty() ? json : refusal;
}

// The refusal of a part for its shape.
QString part(const char *name, const char *what)
{
    return QStringLiteral("Partea %1 a registrului %2").arg(QLatin1String(name), QLatin1String(what));
}

// A sheet whose root declares prefix p with that URI, and a column "N" of `cells` cells below its
// header, each with an attribute in p.
Parts withNamespace(const QByteArray &uri, int cells)
{
    Parts p = oneSheet("<row r=\"1\">" + inlineCell("A1", "N") + "</row>"
                       + QByteArray("<row><c p:k=\"1\"><v>1</v></c></row>").repeated(cells));
    p["xl/worksheets/sheet1.xml"].replace("<worksheet", "<worksheet xmlns:p=\"" + uri + "\"");
    return p;
}

// A sheet whose root declares `count` prefixes of `length` characters, and a column "N" of `cells`
// cells below its header, each with an attribute in the first.
Parts withPrefixes(int length, int count, int cells)
{
    QByteArray declarations;
    for (int i = 0; i < count; ++i)
        declarations += " xmlns:" + QByteArray::number(i).rightJustified(length, 'p') + "=\"u\"";
    Parts p = oneSheet("<row r=\"1\">" + inlineCell("A1", "N") + "</row>"
                       + QByteArray("<row><c " + QByteArray::number(0).rightJustified(length, 'p') + ":k=\"1\"><v>1</v></c></row>")
                             .repeated(cells));
    p["xl/worksheets/sheet1.xml"].replace("<worksheet", "<worksheet" + declarations);
    return p;
}

// A sheet with `count` namespace declarations in scope at its cell (the root's default among them).
Parts declaring(int count)
{
    QByteArray row = "<row r=\"1\">" + inlineCell("A1", "X") + "</row><row r=\"2\"";
    for (int i = 1; i < count; ++i)
        row += " xmlns:n" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"";
    return oneSheet(row + ">" + inlineCell("A2", "Y") + "</row>");
}

// A sheet whose declaration, in ASCII and padded past 256 bytes, names `encoding`, in which the
// rest is written.
Parts declared(const char *encoding)
{
    Parts p = oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row><row r=\"2\">" + inlineCell("A2", "Ş") + "</row>");
    QByteArray &sheet = p["xl/worksheets/sheet1.xml"];
    const QString rest = QString::fromUtf8(sheet.mid(kDecl.size()));
    sheet = "<?xml version=\"1.0\"" + QByteArray(300, ' ') + " encoding=\"" + encoding + "\"?>" + QStringEncoder(encoding)(rest);
    return p;
}

// Parts with the namespaces an office suite declares, prefixed attributes on rows and cells, and
// the root's prefixes used again deeper.
Parts officeSuiteSheet()
{
    const QByteArray ns = R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
                          R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="x14ac xr xr2 xr3")"
                          R"( xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac")"
                          R"( xmlns:xr="http://schemas.microsoft.com/office/spreadsheetml/2014/revision")"
                          R"( xmlns:xr2="http://schemas.microsoft.com/office/spreadsheetml/2015/revision2")"
                          R"( xmlns:xr3="http://schemas.microsoft.com/office/spreadsheetml/2016/revision3")"
                          R"( xr:uid="{00000000-0001-0000-0000-000000000000}")";
    Parts p = oneSheet(R"(<row r="1" spans="1:1" x14ac:dyDescent="0.25">)" + inlineCell("A1", "X") + "</row>"
                       R"(<row r="2" spans="1:1" x14ac:dyDescent="0.25"><c r="A2" s="0" xr3:uid="{1}"><v>2</v></c></row>)");
    QByteArray &sheet = p["xl/worksheets/sheet1.xml"];
    sheet.replace("<worksheet" + kMain, "<worksheet" + kMain + ns);
    sheet.replace("</sheetData>", "</sheetData><extLst><ext uri=\"{1}\" xmlns:x14=\"http://schemas.microsoft.com/"
                                  "office/spreadsheetml/2009/9/main\"><x14:ignoredErrors/></ext></extLst>");
    p["xl/styles.xml"].replace("<styleSheet" + kMain, "<styleSheet" + kMain + ns);
    return p;
}

// A header reaching column AD, then `rows` rows `apart` rows apart, each with a value in A and AD.
QByteArray farRows(int rows, int apart)
{
    QStringList names;
    for (int c = 1; c <= 30; ++c)
        names << QStringLiteral("C%1").arg(c);
    QByteArray sheet = headerRow(names);
    for (int i = 1; i <= rows; ++i) {
        const QByteArray r = QByteArray::number(1 + i * apart - (apart - 1));
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>1</v></c><c r=\"AD" + r + "\"><v>2</v></c></row>";
    }
    return sheet;
}

// A sheet of two cells whose <dimension> claims `range`: the reader goes by the cells.
Parts claimingDimension(const QByteArray &range)
{
    Parts p = oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>");
    p["xl/worksheets/sheet1.xml"].replace("<sheetData>", "<dimension ref=\"" + range + "\"/><sheetData>");
    return p;
}

// A small file that expands (an inflating zip entry, an entity, a name every row repeats, an
// element the parser checks in square time) is refused before it costs more than what was read,
// or read within a budget that follows what was read. Each runs in a child process with 64 MiB
// of address space and 2 s of CPU; before these bounds each took seconds to minutes, or all the
// memory there was.
TEST(Workbook, ExpandingWorkbooksAreRefusedOrReadWithinABudget)
{
    const QByteArray doctype = "<!DOCTYPE x [<!ENTITY e \"" + QByteArray(4000, 'e') + "\">]>";
    const auto withDoctype = [&](const char *part, QByteArray refs = {}) {
        Parts p = oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row>", "<si><t>" + refs + "</t></si>");
        p[part].replace(kDecl, kDecl + doctype);
        return zipped(p);
    };
    const QString doctypeRefused = QStringLiteral("Partea %1 a registrului are o declaratie DOCTYPE; registrele nu "
                                                  "folosesc DTD, asa ca nu se citeste.");
    const QString attributesRefused = QStringLiteral("Partea xl/worksheets/sheet1.xml a registrului are un element cu "
                                                     "mai mult de 128 de atribute (numarate cu ale elementelor care il "
                                                     "cuprind); nu se citeste.");
    const QString outside = QStringLiteral("Foaia are o celula dincolo de ultima coloana (XFD) sau de ultimul rand "
                                           "(1048576): XFE1.");
    QByteArray attributes;
    for (int i = 0; i < 4000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    QByteArray nested10;
    for (int i = 0; i < 10; ++i)
        nested10 += " b" + QByteArray::number(i) + "=\"\"";
    // two cells rewritten in turn, the later one first: 7.5 MB, what a 150 KB file may inflate to
    const QByteArray rewritten = "<row r=\"1\">" + inlineCell("A1", "A") + inlineCell("B1", "B") + "</row><row r=\"2\">"
                                 + QByteArray("<c r=\"B2\"><v>1</v></c><c r=\"A2\"><v>1</v></c>").repeated(170'000)
                                 + "<c r=\"B2\"><v>3</v></c><c r=\"A2\"><v>2</v></c></row>";
    Parts utf16Strings = oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>");
    utf16Strings["xl/sharedStrings.xml"] = utf16(R"(<?xml version="1.0" encoding="UTF-16"?><sst)" + kMain + "><si><t>Ștefan</t></si></sst>");
    // "<!-->" once ended a comment for the screening at its very opening, where the parser read on to
    // "-->": the screening then took the "<![CDATA[" inside for a section never ending and passed
    // the rest unread (seconds and 711 MB for these)
    const QByteArray trick = "<!--><![CDATA[-->";
    Parts hiddenDoctype = oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row>",
                                   "<si><t>" + QByteArray("&e;").repeated(30'000) + "</t></si>");
    hiddenDoctype["xl/sharedStrings.xml"].replace(kDecl, kDecl + trick + doctype);
    QByteArray cellAttributes;
    for (int i = 0; i < 60'000; ++i)
        cellAttributes += " a" + QByteArray::number(i) + "=\"\"";
    // The parser reads the XML declaration's values as quoted and keeps a namespace declared in it in
    // scope for the whole part, reported with no element: a "?>" inside a value ended the declaration
    // for the screening only, and each prefixed element was then looked up among the 100,000
    // declarations behind it (seconds for each thousand elements)
    QByteArray declarationNamespaces = R"(<?xml version="1.0" xmlns:q="?>" xmlns:p="urn:p")";
    for (int i = 0; i < 100'000; ++i)
        declarationNamespaces += " xmlns:d" + QByteArray::number(i) + "=\"u\"";
    Parts namespacedDeclaration =
        oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row>" + QByteArray("<p:e/>").repeated(100'000));
    namespacedDeclaration["xl/worksheets/sheet1.xml"].replace(kDecl, declarationNamespaces + "?>");
    const QString longToken = part("xl/worksheets/sheet1.xml", "are un comentariu, o sectiune CDATA sau o instructiune de "
                                                               "peste 65536 de caractere; nu se citeste.");
    const QByteArray sixteenMB(16 * 1024 * 1024, 'c');
    Parts utf16Doctype = oneSheet("");
    utf16Doctype["xl/workbook.xml"] = utf16(utf16Doctype["xl/workbook.xml"].replace(kDecl, R"(<?xml version="1.0" encoding="UTF-16"?>)" + doctype));

    const struct
    {
        const char *what;
        QString path;
        QString result; // the JSON, or the start of the refusal
    } cases[] = {
        {"a 1,000-character name repeated by a million rows", zipped(oneSheet(nameAndFarValue(1000))),
         "Foaia ar da la conversie un text JSON de 1056963602 caractere (fiecare rand repeta numele coloanelor); "
         "pentru acest registru se pot da cel mult 1048576 caractere (de 16 ori cei 2084 octeti XML cititi, dar cel "
         "putin 1048576)."},
        {"a 100,000-character name repeated by a million rows", zipped(oneSheet(nameAndFarValue(100'000))),
         "Foaia ar da la conversie un text JSON de 104865888602 caractere (fiecare rand repeta numele coloanelor); "
         "pentru acest registru se pot da cel mult 1617344 caractere (de 16 ori cei 101084 octeti XML cititi, dar cel "
         "putin 1048576)."},
        {"5,000 cells naming one 100,000-character shared string",
         zipped(oneSheet("<row r=\"1\">" + inlineCell("A1", "Nume") + "</row>"
                             + QByteArray("<row><c t=\"s\"><v>0</v></c></row>").repeated(5000),
                         "<si><t>" + QByteArray(100'000, 's') + "</t></si>")),
         "Foaia ar da la conversie un text JSON de 500060001 caractere (fiecare rand repeta numele coloanelor); "
         "pentru acest registru se pot da cel mult 4176848 caractere (de 16 ori cei 261053 octeti XML cititi, dar cel "
         "putin 1048576)."},
        {"an entity referenced 30,000 times", withDoctype("xl/sharedStrings.xml", QByteArray("&e;").repeated(30'000)),
         doctypeRefused.arg("xl/sharedStrings.xml")},
        {"a DOCTYPE in the workbook", withDoctype("xl/workbook.xml"), doctypeRefused.arg("xl/workbook.xml")},
        {"a DOCTYPE in its relationships", withDoctype("xl/_rels/workbook.xml.rels"),
         doctypeRefused.arg("xl/_rels/workbook.xml.rels")},
        {"a DOCTYPE in the styles", withDoctype("xl/styles.xml"), doctypeRefused.arg("xl/styles.xml")},
        {"a DOCTYPE in the sheet", withDoctype("xl/worksheets/sheet1.xml"), doctypeRefused.arg("xl/worksheets/sheet1.xml")},
        {"a DOCTYPE in a UTF-16 part", zipped(utf16Doctype), doctypeRefused.arg("xl/workbook.xml")},
        {"a comment opened as <!--> hiding a DOCTYPE in the shared strings", zipped(hiddenDoctype),
         doctypeRefused.arg("xl/sharedStrings.xml")},
        {"a comment opened as <!--> hiding 60,000 attributes on one cell",
         zipped(oneSheet("<row r=\"1\">" + trick + "<c r=\"A1\"" + cellAttributes + "><v>1</v></c></row>")),
         attributesRefused},
        // handed a part a chunk at a time, the parser read a comment or CDATA section still open at a
        // chunk's end again from its start with each chunk: 24 s and 23 s for these, stored
        {"one comment of 16 MB in the sheet",
         zipped(oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row><!--" + sixteenMB + "-->"), 0), longToken},
        {"one CDATA cell of 16 MB", zipped(oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row><row r=\"2\">"
                                                    + inlineCell("A2", "<![CDATA[" + sixteenMB + "]]>") + "</row>"), 0),
         longToken},
        {"a CDATA cell of 32,767 characters, what a cell holds",
         zipped(oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row><row r=\"2\">"
                         + inlineCell("A2", "<![CDATA[" + QByteArray(32'767, 'c') + "]]>") + "</row>")),
         "[{\"X\":\"" + QString(32'767, u'c') + "\"}]"},
        {"a UTF-16 part without one", zipped(utf16Strings), R"([{"X":"Ștefan"}])"},
        {"4,000 attributes on an element, three times",
         zipped(oneSheet(QByteArray("<row r=\"1\"" + attributes + "/>").repeated(3))), attributesRefused},
        {"10 attributes on each of 20 nested elements",
         zipped(oneSheet(QByteArray("<g" + nested10 + ">").repeated(20) + QByteArray("</g>").repeated(20))),
         attributesRefused},
        {"a cell rewritten 2 million times, deflated",
         zipped(oneSheet("<row r=\"1\">" + QByteArray("<c r=\"A1\"><v>1</v></c>").repeated(2'000'000) + "</row>")),
         "Partea xl/worksheets/sheet1.xml a registrului creste la dezarhivare de peste 50 de ori (din "},
        {"10 million empty shared strings, deflated", zipped(oneSheet("", QByteArray("<si/>").repeated(10'000'000))),
         "Partea xl/sharedStrings.xml a registrului creste la dezarhivare de peste 50 de ori (din "},
        {"a sheet inflating past the size its entry declares",
         declaringSize(zipped(oneSheet(QByteArray("<row><c><v>1</v></c></row>").repeated(40'000))), "xl/worksheets/sheet1.xml", 100),
         "Partea xl/worksheets/sheet1.xml a registrului este deteriorata."},
        {"two cells rewritten in turn, 7.5 MB stored", zipped(oneSheet(rewritten), 0), R"([{"A":"2","B":"3"}])"},
        {"1.5 million empty shared strings, 7.5 MB stored",
         zipped(oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>1500000</v></c></row>",
                         QByteArray("<si/>").repeated(1'500'000) + "<si><t>ultimul</t></si>"), 0),
         R"([{"X":"ultimul"}])"},
        {"20,000 cells of a row without references",
         zipped(oneSheet("<row r=\"1\">" + QByteArray("<c><v>1</v></c>").repeated(20'000) + "</row>")), outside},
        {"a reference past XFD", zipped(oneSheet("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")), outside},
        // the parser keeps a frame for each open element: 10 million of them took 1.73 GB
        {"500,000 elements nested in the sheet's data, 3.5 MB stored",
         zipped(oneSheet(QByteArray("<a>").repeated(500'000) + QByteArray("</a>").repeated(500'000)), 0),
         part("xl/worksheets/sheet1.xml", "are elemente imbricate pe mai mult de 64 de niveluri; nu se citeste.")},
        {"a text nested 40 deep", zipped(oneSheet("", "<si>" + QByteArray("<r>").repeated(40) + QByteArray("</r>").repeated(40) + "</si>")),
         part("xl/sharedStrings.xml", "are un text cu elemente imbricate pe mai mult de 32 de niveluri.")},
        // the attributes kept from the parser shared its storage, which then copied the URI at
        // each cell: 100,000 cells with a 2 MB URI took 40 s
        {"20,000 cells with an attribute in a prefix of a 1 MiB URI",
         zipped(withNamespace(QByteArray(1024 * 1024, 'u'), 20'000), 0),
         part("xl/worksheets/sheet1.xml", "are declaratii de spatii de nume in vigoare de peste 8192 de caractere; nu se "
                                          "citeste.")},
        {"1,000 cells with an attribute in a prefix of an 8,000-character URI",
         zipped(withNamespace(QByteArray(8000, 'u'), 1'000)), R"([{"N":"1"},{"N":"1"},)"},
        {"a prefix of 4,000 characters, 62 more and 20,000 cells with an attribute in it",
         zipped(withPrefixes(4000, 63, 20'000), 0),
         part("xl/worksheets/sheet1.xml", "are declaratii de spatii de nume in vigoare de peste 8192 de caractere; nu se "
                                          "citeste.")},
        {"65 namespace declarations in scope", zipped(declaring(65)),
         part("xl/worksheets/sheet1.xml", "are un element cu mai mult de 64 de declaratii de spatii de nume in vigoare; "
                                          "nu se citeste.")},
        {"64 of them", zipped(declaring(64)), R"([{"X":"Y"}])"},
        {"a declaration padded past 256 bytes naming EBCDIC", zipped(declared("IBM037")),
         part("xl/worksheets/sheet1.xml", "are o declaratie XML care nu poate fi citita (numeste o codificare "
                                          "necunoscuta sau alta decat cea in care este scrisa, sau are alte atribute "
                                          "decat version, encoding si standalone); nu se citeste.")},
        {"an XML declaration holding 100,000 namespace declarations behind a quoted \"?>\", then 100,000 elements",
         zipped(namespacedDeclaration, 0),
         part("xl/worksheets/sheet1.xml", "are o declaratie XML care nu poate fi citita (numeste o codificare "
                                          "necunoscuta sau alta decat cea in care este scrisa, sau are alte atribute "
                                          "decat version, encoding si standalone); nu se citeste.")},
        {"a declaration padded past 256 bytes naming ISO-8859-2", zipped(declared("ISO-8859-2")), R"([{"X":"Ş"}])"},
        {"the namespaces and prefixed attributes an office suite writes", zipped(officeSuiteSheet()),
         R"([{"X":"2"}])"},
        // the used range is bound by the XML read, and checked before anything is made for it
        {"a value in A1 and one in XFD1048576",
         zipped(oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row><row r=\"1048576\"><c r=\"XFD1048576\">"
                         "<v>1</v></c></row>")),
         "Foaia are 1048576 randuri x 16384 coloane (17179869184 celule) intre prima si ultima celula completata; "
         "pentru acest registru se pot citi cel mult 2000000 celule (de 4 ori cei "},
        {"100 rows 10,000 apart under a header reaching column AD", zipped(oneSheet(farRows(100, 10'000))),
         "Foaia are 990002 randuri x 30 coloane (29700060 celule) intre prima si ultima celula completata; pentru "
         "acest registru se pot citi cel mult 2000000 celule (de 4 ori cei "},
        {"a dimension claiming A1:XFD1048576 over two cells", zipped(claimingDimension("A1:XFD1048576")),
         R"([{"X":"1"}])"},
    };
    for (const auto &c : cases) {
        const auto run = wqivtest::runWithinBudget([&] { return converted(c.path); }, 64, 2);
        EXPECT_TRUE(run.result.startsWith(c.result))
            << c.what << "\n  got: " << run.result.left(400).toStdString() << "\n  want: " << c.result.toStdString();
    }
}

// A part is decoded 64 KiB at a time: a character whose UTF-16 surrogate pair the cut parts reads
// whole (the parser once read each half as "?"), and bytes that are no text in the part's encoding
// are refused, not read as U+FFFD or "?" in their place.
TEST(Workbook, APartReadsAsWrittenWhereverItIsCutAndBytesThatAreNoTextAreRefused)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // a UTF-16 sheet whose A2 holds `text` after as many "a" as put its first byte at `at`
    const auto utf16Sheet = [&](int at, const QString &text) {
        Parts p = oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row><row r=\"2\">" + inlineCell("A2", "@") + "</row>");
        QByteArray &sheet = p["xl/worksheets/sheet1.xml"];
        sheet.replace(kDecl, R"(<?xml version="1.0" encoding="UTF-16"?>)");
        const qsizetype before = 2 + 2 * sheet.indexOf('@');
        const QString written = QString::fromUtf8(sheet).replace(u'@', QString((at - before) / 2, u'a') + text);
        sheet = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(written.utf16()), written.size() * 2);
        return zipped(p);
    };
    const auto utf8EndingInHalf = [] {
        Parts p = oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row>");
        p["xl/worksheets/sheet1.xml"] += "\n\xC3";
        return zipped(p);
    };
    const struct
    {
        const char *what;
        QString path;
        QString result;
    } cases[] = {
        {"a character wholly before the cut", utf16Sheet(65536 - 4, smile + "z"), smile + "z"},
        {"a character across the cut", utf16Sheet(65536 - 2, smile + "z"), smile + "z"},
        {"a character wholly after the cut", utf16Sheet(65536, smile + "z"), smile + "z"},
        {"half a pair alone", utf16Sheet(100, QString(QChar(0xD83D)) + "z"),
         part("xl/worksheets/sheet1.xml", "are octeti care nu sunt text UTF-16LE; nu se citeste.")},
        {"a byte that is no UTF-8", zipped(oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row><row r=\"2\"><c r=\"A2\" t=\"s\">"
                                                   "<v>1</v></c></row>", "<si><t>Cafe</t></si><si><t>caf\xE9</t></si>")),
         part("xl/sharedStrings.xml", "are octeti care nu sunt text UTF-8; nu se citeste.")},
        {"half a character at the part's very end", utf8EndingInHalf(),
         part("xl/worksheets/sheet1.xml", "are octeti care nu sunt text UTF-8; nu se citeste.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString got = converted(c.path);
        if (c.result.startsWith(QLatin1String("Partea")))
            EXPECT_EQ(got.toStdString(), c.result.toStdString());
        else
            EXPECT_TRUE(got.startsWith(QStringLiteral("[{\"X\":\"aaa")) && got.endsWith(c.result + QStringLiteral("\"}]")))
                << got.right(40).toStdString();
    }
}

// Only growth is bounded: a sheet whose JSON is about as long as its XML converts however long
// that is (a real monthly invoice passes 32 Mi characters); the import's columns are bounded by
// what they cost, so rows of empty cells or a repeated text in them are refused before they cost
// more than the file, and a wide column the import does not read costs nothing. Each runs in a
// child process with a budget that follows the file.
TEST(Workbook, OnlyGrowthIsBoundedAndTheImportsColumnsByWhatTheyCost)
{
    const auto columnsRead = [](const QString &path) {
        QString out;
        const QString refusal = failureOf([&] {
            const auto read = fmxProcConversie->readColumns(path, 1, CourierInvoiceImport::columns());
            out = QStringLiteral("%1 randuri").arg(read.values.front().size());
        });
        return refusal.isEmpty() ? out : refusal;
    };
    const auto jsonLength = [](const QString &path) {
        QString out;
        const QString refusal = failureOf([&] { out = QString::number(fmxProcConversie->OExcelInArieJson(path, 1).size()); });
        return refusal.isEmpty() ? out : refusal;
    };
    const QByteArray header = headerRow({"Data", "AWB", "Expeditor", "Destinatar", "Valoare"});
    QByteArray repeated; // 5,000 rows naming one 100,000-character shared string in column `%1`
    for (int r = 2; r <= 5001; ++r)
        repeated += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"%1" + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c></row>";
    const QByteArray longText = "<si><t>" + QByteArray(100'000, 's') + "</t></si>";
    QStringList thirty, importThirty{"Data", "AWB", "Expeditor", "Destinatar", "Valoare"};
    for (int c = 1; c <= 30; ++c)
        thirty << QStringLiteral("C%1").arg(c);
    for (int c = 6; c <= 30; ++c)
        importThirty << QStringLiteral("C%1").arg(c);
    const QByteArray importHeaderTo30 = headerRow(importThirty);
    const struct
    {
        const char *what;
        std::function<QString(const QString &)> run;
        QString path;
        int memoryMiB;
        QString result; // the start of the result or of the refusal
    } cases[] = {
        {"15 rows of a 2.4-million-character text: 36 million characters of JSON", jsonLength,
         zipped(oneSheet("<row r=\"1\">" + inlineCell("A1", "X") + "</row>"
                             + QByteArray("<row><c t=\"s\"><v>0</v></c></row>").repeated(15),
                         "<si><t>" + QByteArray(2'400'000, 'x') + "</t></si>"), 0),
         192, QString::number(2 + 15 * 8 + 14 + 15 * 2'400'000)},
        {"the import's columns and a value 300,000 rows below", columnsRead,
         zipped(oneSheet(header + "<row r=\"300000\"><c r=\"A300000\"><v>1</v></c></row>")), 64,
         "Coloanele Data, AWB, Expeditor, Destinatar, Valoare ale foii ar da la import 4499985 caractere (fiecare rand "
         "le repeta); pentru acest registru se pot da cel mult 1048576 caractere (de 16 ori cei "},
        {"a 100,000-character text repeated in an imported column", columnsRead,
         zipped(oneSheet(header + QByteArray(repeated).replace("%1", "C"), longText)), 64,
         "Coloanele Data, AWB, Expeditor, Destinatar, Valoare ale foii ar da la import "},
        {"the same in a column the import does not read", columnsRead,
         zipped(oneSheet(headerRow({"Data", "AWB", "Expeditor", "Destinatar", "Valoare", "Observatii"})
                             + QByteArray(repeated).replace("%1", "F"),
                         longText)),
         64, "5000 randuri"},
        // 2.1 million cells of range, past the 2 million read whatever the XML: a real invoice whose
        // rows fill few of its columns (or a larger dense one) is read in proportion to its XML
        {"70,000 rows of 30 columns filled at both ends", columnsRead,
         zipped(oneSheet(importHeaderTo30 + QByteArray(farRows(70'000, 1)).remove(0, headerRow(thirty).size()))),
         64, "70000 randuri"},
    };
    for (const auto &c : cases) {
        const auto run = wqivtest::runWithinBudget([&] { return c.run(c.path); }, c.memoryMiB, 2);
        EXPECT_TRUE(run.result.startsWith(c.result))
            << c.what << "\n  got: " << run.result.left(400).toStdString() << "\n  want: " << c.result.toStdString();
    }
}

// Cells written bottom-up, and one of them again at the end, keep their places and the last
// value written (the reader sorts them as they come, thousands at a time).
TEST(Workbook, CellsOutOfOrderKeepTheirPlacesAndTheLastValueWritten)
{
    QByteArray rows;
    for (int r = 6000; r >= 2; --r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"B" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r)
                + "</v></c></row>";
    rows += "<row r=\"1\">" + inlineCell("B1", "Nr") + "</row><row r=\"3\">" + inlineCell("B3", "ultima") + "</row>";
    const QJsonArray json = QJsonDocument::fromJson(converted(zipped(oneSheet(rows))).toUtf8()).array();
    QStringList values;
    for (const auto &row : json)
        values << row[QStringLiteral("Nr")].toString();
    QStringList expected;
    for (int r = 2; r <= 6000; ++r)
        expected << (r == 3 ? QStringLiteral("ultima") : QString::number(r));
    EXPECT_EQ(values, expected);
}

// A caller reading some columns gets the header whole, the cells of those columns below it and
// the range of every cell; when the header comes after rows below it, the sheet is read again
// keeping every cell (the choice was made on the wrong row).
TEST(Workbook, ReadingSomeColumnsKeepsTheirCellsAndTheWholeRange)
{
    const auto row = [](int r, const QByteArray &b) {
        const QByteArray n = QByteArray::number(r);
        return "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c>" + inlineCell("B" + n, b)
               + "<c r=\"C" + n + "\"><v>" + QByteArray::number(r * 10) + "</v></c></row>";
    };
    const QByteArray header = "<row r=\"1\">" + inlineCell("A1", "Nr") + inlineCell("B1", "Nume") + inlineCell("C1", "Nota")
                              + "</row>";
    const workbook::HeaderColumns nameOnly = [](const std::vector<workbook::PlacedCell> &h) {
        QSet<int> kept;
        for (const auto &c : h)
            if (c.value.toString() == QLatin1String("Nume"))
                kept.insert(c.column);
        return kept;
    };
    const auto described = [](const workbook::Sheet &sheet) {
        QStringList out{QStringLiteral("%1x%2 from %3,%4:").arg(sheet.rowCount).arg(sheet.columnCount).arg(sheet.firstRow)
                            .arg(sheet.firstColumn)};
        for (const auto &c : sheet.cells)
            out << QStringLiteral("%1,%2=%3").arg(c.row).arg(c.column).arg(c.value.toString());
        return out.join(u' ');
    };
    const struct
    {
        const char *what;
        QByteArray rows;
        QString cells;
    } cases[] = {
        {"in order", header + row(2, "Ana") + row(3, "Bob"), "3x3 from 1,1: 0,0=Nr 0,1=Nume 0,2=Nota 1,1=Ana 2,1=Bob"},
        {"rows out of order below the header", header + row(3, "Bob") + row(2, "Ana"),
         "3x3 from 1,1: 0,0=Nr 0,1=Nume 0,2=Nota 1,1=Ana 2,1=Bob"},
        {"the header last", row(3, "Bob") + row(2, "Ana") + header,
         "3x3 from 1,1: 0,0=Nr 0,1=Nume 0,2=Nota 1,0=2 1,1=Ana 1,2=20 2,0=3 2,1=Bob 2,2=30"},
        {"a value far right of the header, not kept", header + row(2, "Ana") + "<row r=\"3\"><c r=\"F3\"><v>1</v></c></row>",
         "3x6 from 1,1: 0,0=Nr 0,1=Nume 0,2=Nota 1,1=Ana"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(described(workbook::readSheet(zipped(oneSheet(c.rows)), 1, nameOnly)).toStdString(), c.cells.toStdString())
            << c.what;
}

// A date cell past 31 December 9999 (the last day a workbook holds, shifted by the 1904 date
// system) is refused naming the cell, never read as a year 10000.
TEST(Workbook, DatesPastTheLastDayAreRefusedNamingTheCell)
{
    const struct
    {
        const char *what;
        bool date1904;
        QByteArray serial;
        QString read; // the date read, or the start of the refusal
    } cases[] = {
        {"the last day", false, "2958465", "9999-12-31"},
        {"its last minute", false, "2958465.9993", "9999-12-31"},
        {"the day after", false, "2958466", "Celula B1 are o data dincolo de 31.12.9999 (numarul 2958466)."},
        {"a time rounding up to the day after", false, "2958465.9999999998", "Celula B1 are o data dincolo de 31.12.9999"},
        {"a number no date reaches", false, "1e300", "Celula B1 are o data dincolo de 31.12.9999"},
        {"the last day, 1904 system", true, "2957003", "9999-12-31"},
        {"the day after, 1904 system", true, "2957004", "Celula B1 are o data dincolo de 31.12.9999 (numarul 2957004)."},
        {"the last day of the 1900 system, 1904 system", true, "2958465", "Celula B1 are o data dincolo de 31.12.9999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Parts parts = oneSheet("<row r=\"1\">" + inlineCell("A1", "Data") + "<c r=\"B1\" s=\"1\"><v>" + c.serial
                               + "</v></c></row>");
        parts["xl/styles.xml"] = kDecl + "<styleSheet" + kMain
                                 + "><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/>"
                                   "</cellXfs></styleSheet>";
        if (c.date1904)
            parts["xl/workbook.xml"].replace("<sheets>", "<workbookPr date1904=\"1\"/><sheets>");
        const QString path = zipped(parts);
        QString read;
        try {
            const workbook::Sheet sheet = workbook::readSheet(path, 1);
            read = sheet.cells.size() == 2 ? sheet.cells[1].value.toDate().toString(Qt::ISODate) : QStringLiteral("?");
        } catch (const workbook::WorkbookError &e) {
            read = e.message();
        }
        EXPECT_TRUE(read.startsWith(c.read)) << read.toStdString();
    }
}

// --- the import screen

TEST(CostImport, RefusedRowKeepsItsMessageWhileTheRestIsImported)
{
    RomanianLocale ro;
    resetInvoices();
    ui::ScriptedDialogs dialogs;
    TwImportCheltAwb_Fan::setOpenFileAsker([](QWidget *) { return book("import.xlsx"); });
    wImportCheltAwb_Fan->ButtonImport->click();
    TwImportCheltAwb_Fan::setOpenFileAsker({});

    EXPECT_EQ(dialogs.messages(), QStringList{"Exista erori. Editati fisierul Excel si reluati importul\n"
                  "Randuri inregistrate: 2; refuzate: 1 (randul 3 din registru)."});
    auto *list = wImportCheltAwb_Fan->mtJsonFactFan;
    // one line per document of each AWB, in file order; the unknown AWB has no document
    EXPECT_EQ(wqivtest::shown(list, "AWB"), (QStringList{"IMP-AWB-1", "IMP-AWB-LIPSA", "IMP-AWB-2", "IMP-AWB-2"}));
    EXPECT_EQ(wqivtest::shown(list, "nr_doc"), (QStringList{"CST1", "", "CST2", "CST3"}));
    EXPECT_EQ(wqivtest::shown(list, "firma_curier"), QStringList(4, "Fan Courier"));
    const QStringList err = wqivtest::shown(list, "err");
    EXPECT_EQ(err[0], "");
    EXPECT_TRUE(err[1].contains("AWB IMP-AWB-LIPSA (Fan Courier) nu exista in baza de date.")) << err[1].toStdString();
    EXPECT_EQ(err[2], "");
    EXPECT_EQ(err[3], "");
    EXPECT_EQ(companyValue("select string_agg(awb || ' ' || nr_doc || ' ' || data_awb_fact || ' ' || val_fara_tva, '; ' "
                           "order by awb, nr_doc) from awb where firma_curier = 'Fan Courier' and val_fara_tva is not null"),
              "IMP-AWB-1 CST1 2025-03-03 10.5; IMP-AWB-2 CST2 2025-03-05 1234.75; IMP-AWB-2 CST3 2025-03-05 1234.75");
    EXPECT_EQ(companyValue("select count(*) from awb where firma_curier = 'DPD' and val_fara_tva is not null"), "0");
}

// The file chosen in the import, with the messages it gave.
QStringList imported(const QString &path)
{
    ui::ScriptedDialogs dialogs;
    TwImportCheltAwb_Fan::setOpenFileAsker([&](QWidget *) { return path; });
    wImportCheltAwb_Fan->ButtonImport->click();
    TwImportCheltAwb_Fan::setOpenFileAsker({});
    return dialogs.messages();
}

// The messages the import of `path` gave, each with what it keeps behind "Detalii".
QStringList importedWithDetails(const QString &path)
{
    ui::ScriptedDialogs dialogs;
    TwImportCheltAwb_Fan::setOpenFileAsker([&](QWidget *) { return path; });
    wImportCheltAwb_Fan->ButtonImport->click();
    TwImportCheltAwb_Fan::setOpenFileAsker({});
    QStringList out;
    for (qsizetype i = 0; i < dialogs.messages().size(); ++i)
        out << dialogs.messages()[i] + QStringLiteral(" || ") + dialogs.messageDetails().value(i);
    return out;
}

// A header that does not name a column the import reads is refused once, before any row reaches
// the database: the box says first that nothing was imported and which columns are missing,
// whole however many columns the header has; the columns found wait behind "Detalii".
TEST(CostImport, AHeaderWithoutAColumnTheImportReadsIsRefusedOnce)
{
    resetInvoices();
    const QByteArray row2 = "<row r=\"2\">" + inlineCell("A2", "03.03.2025") + inlineCell("B2", "IMP-AWB-1")
                            + inlineCell("C2", "Demo") + inlineCell("D2", "A") + "<c r=\"E2\"><v>10.5</v></c></row>";
    const auto quoted = [](const QStringList &names) {
        QStringList q;
        for (const QString &n : names)
            q << u'"' + n + u'"';
        return q.join(QStringLiteral(", "));
    };
    const auto numbered = [](const QStringList &first, int from, int to) {
        QStringList out = first;
        for (int i = from; i <= to; ++i)
            out << QStringLiteral("C%1").arg(i);
        return out;
    };
    const QString exact = QStringLiteral(" (numele se scriu exact asa, cu litere mari si mici).");
    const QStringList thirty = numbered({"Data factura", "Nr AWB", "Expeditor", "Destinatar", "Valoare"}, 1, 25);
    const struct
    {
        QStringList header;
        QString message;
        QString details;
    } cases[] = {
        {{"Data", "Nr AWB", "Expeditor", "Destinatar", "Valoare"},
         "Nu s-a importat nimic: capul de tabel al foii 1 nu are coloana \"AWB\"" + exact,
         "Capul de tabel are coloanele: \"Data\", \"Nr AWB\", \"Expeditor\", \"Destinatar\", \"Valoare\"."},
        {{"Data", "awb", "Expeditor", "Destinatar", "Valoare"},
         "Nu s-a importat nimic: capul de tabel al foii 1 nu are coloana \"AWB\"" + exact,
         "Capul de tabel are coloanele: \"Data\", \"awb\", \"Expeditor\", \"Destinatar\", \"Valoare\"."},
        {thirty, "Nu s-a importat nimic: capul de tabel al foii 1 nu are coloanele \"Data\", \"AWB\"" + exact,
         "Capul de tabel are coloanele: " + quoted(thirty) + u'.'},
        {numbered({"Data", "AWB", "Expeditor", "Destinatar"}, 1, 246),
         "Nu s-a importat nimic: capul de tabel al foii 1 nu are coloana \"Valoare\"" + exact,
         "Capul de tabel are coloanele: " + quoted(numbered({"Data", "AWB", "Expeditor", "Destinatar"}, 1, 196))
             + ", si inca 50."},
        {{"Data factura", "AWB", "", "Destinatar"},
         "Nu s-a importat nimic: capul de tabel al foii 1 nu are coloanele \"Data\", \"Expeditor\", \"Valoare\"" + exact,
         "Capul de tabel are coloanele: \"Data factura\", \"AWB\", \"Destinatar\"."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header.join(u'|').toStdString());
        EXPECT_EQ(importedWithDetails(zipped(oneSheet(headerRow(c.header) + row2))),
                  QStringList{c.message + QStringLiteral(" || ") + c.details});
        // the box shows the message whole
        EXPECT_EQ(ui::boundedMessage(c.message, c.details).text, c.message);
    }
    EXPECT_EQ(companyValue("select count(*) from awb where val_fara_tva is not null or data_awb_fact is not null"), "0");
}

// Dates and amounts reach the server as they were meant whatever the user's regional settings:
// the conversion writes them in the regional formats, and the import reads them back with the
// same formats. 13.03 and 03.04 tell a day-first reading from a month-first one.
TEST(CostImport, DatesAndAmountsAreRecordedAlikeUnderAnyRegionalSettings)
{
    Parts parts = oneSheet(headerRow({"Data", "AWB", "Expeditor", "Destinatar", "Valoare"})
                           // a date cell, a date-time cell, and a date and an amount written as text
                           + "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>45364</v></c>" + inlineCell("B2", "IMP-AWB-1")
                           + "<c r=\"E2\"><v>1234.5</v></c></row>"
                           + "<row r=\"3\"><c r=\"A3\" s=\"2\"><v>45385.75</v></c>" + inlineCell("B3", "IMP-AWB-2")
                           + "<c r=\"E3\"><v>0.1</v></c></row>"
                           + "<row r=\"4\">" + inlineCell("A4", "05.04.2024") + inlineCell("B4", "IMP-AWB-T")
                           + inlineCell("E4", "7,25") + "</row>");
    parts["xl/styles.xml"] = kDecl + "<styleSheet" + kMain + "><cellXfs><xf numFmtId=\"0\"/>"
                             "<xf numFmtId=\"14\" applyNumberFormat=\"1\"/><xf numFmtId=\"22\" applyNumberFormat=\"1\"/>"
                             "</cellXfs></styleSheet>";
    const QString path = zipped(parts);
    companySql(QStringLiteral("insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc) "
                              "values ('IMP-AWB-T', 'Fan Courier', '2025-03-01', 'AVZ_C', 'CST1')"));
    const struct
    {
        QLocale locale;
        QString shown; // the first row's date in the list, as the conversion wrote it
    } cases[] = {
        {QLocale(QLocale::Romanian, QLocale::Romania), "13.03.2024"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "13.03.2024"},
        {QLocale::c(), "13.03.2024"},
        {QLocale(QLocale::German, QLocale::Germany), "13.03.2024"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        resetInvoices();
        QLocale::setDefault(c.locale);
        const QStringList messages = imported(path);
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(messages, QStringList{"Fisierul a fost importat."});
        EXPECT_EQ(companyValue("select string_agg(awb || ' ' || nr_doc || ' ' || data_awb_fact || ' ' || val_fara_tva, '; ' "
                               "order by awb, nr_doc) from awb where val_fara_tva is not null or data_awb_fact is not null"),
                  "IMP-AWB-1 CST1 2024-03-13 1234.5; IMP-AWB-2 CST2 2024-04-03 0.1; IMP-AWB-2 CST3 2024-04-03 0.1; "
                  "IMP-AWB-T CST1 2024-04-05 7.25");
        EXPECT_EQ(wqivtest::shown(wImportCheltAwb_Fan->mtJsonFactFan, "Data").value(0), c.shown);
    }
    companySql(QStringLiteral("delete from awb where awb = 'IMP-AWB-T'"));
    resetInvoices();
}

TEST(CostImport, TheFileDialogAsksForAWorkbookInRomanian)
{
    ui::ScriptedDialogs dialogs;
    QString title;
    QStringList filters;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                title = d->windowTitle();
                filters = d->nameFilters();
                d->reject();
            }
    });
    poll.start(20);
    wImportCheltAwb_Fan->ButtonImport->click();
    EXPECT_EQ(title, "Alegeti registrul cu cheltuielile AWB Fan Courier");
    EXPECT_EQ(filters, (QStringList{"Registre Excel (*.xlsx)", "Toate fisierele (*)"}));
    EXPECT_EQ(dialogs.messages(), QStringList{"Nu s-a ales nici un fisier."});
}

TEST(CostImport, CancelledChoiceEmptySheetAndUnreadableFile)
{
    ui::ScriptedDialogs dialogs;
    QString chosen;
    TwImportCheltAwb_Fan::setOpenFileAsker([&](QWidget *) { return chosen; });
    wImportCheltAwb_Fan->ButtonImport->click();
    chosen = book("header.xlsx");
    wImportCheltAwb_Fan->ButtonImport->click();
    const int rowsAfterEmpty = wImportCheltAwb_Fan->mtJsonFactFan->recordCount();
    chosen = book("not-a-workbook.xlsx");
    wImportCheltAwb_Fan->ButtonImport->click();
    TwImportCheltAwb_Fan::setOpenFileAsker({});
    ASSERT_EQ(dialogs.messages().size(), 3);
    EXPECT_EQ(dialogs.messages()[0], "Nu s-a ales nici un fisier.");
    // nothing found is no import
    EXPECT_EQ(dialogs.messages()[1], "Foaia 1 a fisierului nu are nici un rand de importat sub capul de tabel; "
                                     "nu s-a importat nimic.");
    EXPECT_EQ(rowsAfterEmpty, 0);
    EXPECT_TRUE(dialogs.messages()[2].contains("nu este un registru Excel")) << dialogs.messages()[2].toStdString();
}

// A cell holding a NUL (written "_x0000_") is refused for its row, naming it, as the database
// could not hold it; the other rows are listed and imported.
// Rows go to the server a few thousand per statement: each refused row keeps its own message
// across the statements' boundaries, a row refused while read is never sent and shifts no
// other row's message, the later of two rows of one AWB stands, and the window stays alive
// meanwhile (a timer fires while the import runs, under the wait cursor).
TEST(CostImport, RowsSentManyAtATimeKeepEachRowsMessage)
{
    RomanianLocale ro;
    resetInvoices();
    const int rows = 2 * CourierInvoiceImport::kRowsPerStatement + 500;
    const std::set<int> unknown{1, CourierInvoiceImport::kRowsPerStatement, CourierInvoiceImport::kRowsPerStatement + 1, rows};
    const int withNul = 1000;
    QByteArray xml = headerRow({"Data", "AWB", "Expeditor", "Destinatar", "Valoare"});
    for (int i = 1; i <= rows; ++i) {
        const QByteArray r = QByteArray::number(i + 1);
        xml += "<row r=\"" + r + "\">" + inlineCell("A" + r, "05.03.2025")
               + inlineCell("B" + r, unknown.count(i) ? "LIPSA-" + QByteArray::number(i) : QByteArray("IMP-AWB-1"))
               + (i == withNul ? inlineCell("E" + r, "1_x0000_") : "<c r=\"E" + r + "\"><v>" + QByteArray::number(i) + "</v></c>")
               + "</row>";
    }
    const QString path = zipped(oneSheet(xml));
    bool busyWhileImporting = false;
    QTimer::singleShot(0, [&] {
        busyWhileImporting = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    });
    EXPECT_EQ(imported(path), QStringList{"Exista erori. Editati fisierul Excel si reluati importul\n"
                  "Randuri inregistrate: 4495; refuzate: 5 (randurile 2, 1001, 2001, 2002, 4501 din registru)."});
    EXPECT_TRUE(busyWhileImporting);

    const QStringList err = wqivtest::shown(wImportCheltAwb_Fan->mtJsonFactFan, "err");
    ASSERT_EQ(err.size(), rows); // IMP-AWB-1 has one document, the unknown AWBs none
    std::map<int, QString> refused;
    for (int i = 0; i < rows; ++i)
        if (!err[i].isEmpty())
            refused[i + 1] = err[i];
    std::map<int, QString> expected;
    for (int i : unknown)
        expected[i] = QStringLiteral("AWB LIPSA-%1 (Fan Courier) nu exista in baza de date.").arg(i);
    expected[withNul] = QStringLiteral("Celula E%1 (randul %1, coloana E \"Valoare\") contine caracterul NUL (U+0000), pe "
                                       "care baza de date nu il poate pastra.").arg(withNul + 1);
    EXPECT_EQ(refused, expected);
    EXPECT_EQ(companyValue("select string_agg(awb || ' ' || data_awb_fact || ' ' || val_fara_tva, '; ') from awb "
                           "where val_fara_tva is not null or data_awb_fact is not null"),
              QStringLiteral("IMP-AWB-1 2025-03-05 %1").arg(rows - 1));
    resetInvoices();
}

// A statement that fails as a whole (the server out of reach) stops the import with a message
// naming the first row not recorded; the rows before it stay recorded.
TEST(CostImport, AConnectionLostStopsTheImportNamingTheFirstRowNotRecorded)
{
    RomanianLocale ro;
    CourierInvoiceImport import(QStringLiteral("Fan Courier"));
    import.read(book("import.xlsx"));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();
    const auto gone = dmCon->conQiv->twin();
    gone->setPort(port);
    gone->setConnectTimeout(2);
    const QString msg = failureOf([&] { import.record(*gone, [](qint64, qint64) {}); });
    EXPECT_TRUE(msg.startsWith("Importul s-a oprit la randul 2 al fisierului: ")) << msg.toStdString();
    EXPECT_TRUE(msg.endsWith("Randurile de dinaintea lui au fost inregistrate, de la el incolo nu toate; reluati importul."))
        << msg.toStdString();
}

// The connection lost midway, in a later statement of one session: the import stops naming the
// first row of that statement; every row before it is recorded, that row is not.
TEST(CostImport, AConnectionLostMidwayKeepsTheRowsBeforeTheNamedOneRecorded)
{
    RomanianLocale ro;
    // one session's rows span more than one statement whichever way the AWBs split
    const int rows = 2 * CourierInvoiceImport::kRowsPerStatement + 1000;
    companySql(QStringLiteral("insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb)"
                              " select 'MID-' || g, 'Fan Courier', '2025-03-01', 'AVZ_C', 'CST1', '2025-03-01'"
                              " from generate_series(1, %1) g;"
                              " create function t_taie() returns trigger language plpgsql as"
                              " $$ begin perform pg_terminate_backend(pg_backend_pid()); return new; end $$;"
                              " create trigger t_taie before update on awb for each row"
                              " when (new.awb = 'MID-%1') execute function t_taie();")
                   .arg(rows));
    QByteArray xml = headerRow({"Data", "AWB", "Expeditor", "Destinatar", "Valoare"});
    for (int i = 1; i <= rows; ++i) {
        const QByteArray r = QByteArray::number(i + 1);
        xml += "<row r=\"" + r + "\">" + inlineCell("A" + r, "05.03.2025") + inlineCell("B" + r, "MID-" + QByteArray::number(i))
               + "<c r=\"E" + r + "\"><v>" + QByteArray::number(i) + "</v></c></row>";
    }
    CourierInvoiceImport import(QStringLiteral("Fan Courier"));
    import.read(zipped(oneSheet(xml)));
    const auto con = dmCon->conQiv->twin();
    const QString msg = failureOf([&] { import.record(*con, [](qint64, qint64) {}); });
    companySql(QStringLiteral("drop trigger t_taie on awb; drop function t_taie();"));

    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Importul s-a oprit la randul (\\d+) al fisierului: "))
                                          .match(msg);
    ASSERT_TRUE(m.hasMatch()) << msg.toStdString();
    EXPECT_TRUE(msg.endsWith("Randurile de dinaintea lui au fost inregistrate, de la el incolo nu toate; reluati importul."))
        << msg.toStdString();
    const int named = m.captured(1).toInt() - 1; // the sheet's row 1 is the header
    EXPECT_GT(named, CourierInvoiceImport::kRowsPerStatement) << "lost midway, not at the start";
    EXPECT_LT(named, rows);
    EXPECT_EQ(companyValue(QStringLiteral("select count(*) from awb where awb like 'MID-%' and substr(awb, 5)::int < %1"
                                          " and val_fara_tva is distinct from substr(awb, 5)::numeric")
                               .arg(named)),
              "0")
        << "every row before the named one is recorded";
    EXPECT_EQ(companyValue(QStringLiteral("select count(*) from awb where awb in ('MID-%1', 'MID-%2')"
                                          " and val_fara_tva is null")
                               .arg(named)
                               .arg(rows)),
              "2")
        << "the named row and the one that ended the session are not";
    companySql(QStringLiteral("delete from awb where awb like 'MID-%'"));
}

TEST(CostImport, CellWithANulIsRefusedForItsRowAlone)
{
    RomanianLocale ro;
    resetInvoices();
    QByteArray rows = "<row r=\"1\">";
    for (const char *h : {"A1:Data", "B1:AWB", "C1:Expeditor", "D1:Destinatar", "E1:Valoare"})
        rows += inlineCell(QByteArray(h).left(2), QByteArray(h).mid(3));
    rows += "</row><row r=\"2\">" + inlineCell("A2", "03.03.2025") + inlineCell("B2", "IMP-AWB-1") + inlineCell("C2", "Demo")
            + inlineCell("D2", "A") + "<c r=\"E2\"><v>10.5</v></c></row>"
            "<row r=\"3\">" + inlineCell("A3", "05.03.2025") + inlineCell("B3", "IMP-AWB-2") + inlineCell("C3", "Demo")
            + inlineCell("D3", "B") + inlineCell("E3", "12_x0000_") + "</row>";
    const QString path = zipped(oneSheet(rows));
    ui::ScriptedDialogs dialogs;
    TwImportCheltAwb_Fan::setOpenFileAsker([&](QWidget *) { return path; });
    wImportCheltAwb_Fan->ButtonImport->click();
    TwImportCheltAwb_Fan::setOpenFileAsker({});

    EXPECT_EQ(dialogs.messages(), QStringList{"Exista erori. Editati fisierul Excel si reluati importul\n"
                  "Randuri inregistrate: 1; refuzate: 1 (randul 3 din registru)."});
    auto *list = wImportCheltAwb_Fan->mtJsonFactFan;
    // IMP-AWB-2 has two documents: its row is listed twice
    EXPECT_EQ(wqivtest::shown(list, "AWB"), (QStringList{"IMP-AWB-1", "IMP-AWB-2", "IMP-AWB-2"}));
    const QString refused = "Celula E3 (randul 3, coloana E \"Valoare\") contine caracterul NUL (U+0000), pe care baza "
                            "de date nu il poate pastra.";
    EXPECT_EQ(wqivtest::shown(list, "err"), (QStringList{"", refused, refused}));
    EXPECT_EQ(companyValue("select string_agg(awb || ' ' || data_awb_fact || ' ' || val_fara_tva, '; ' order by awb, nr_doc) "
                           "from awb where val_fara_tva is not null or data_awb_fact is not null"),
              "IMP-AWB-1 2025-03-03 10.5");
    resetInvoices();
}

TEST(CostImport, ValuesThatAreNoFiniteNumberAreRefusedForTheirRow)
{
    RomanianLocale ro;
    resetInvoices();
    ui::ScriptedDialogs dialogs;
    TwImportCheltAwb_Fan::setOpenFileAsker([](QWidget *) { return book("not-finite.xlsx"); });
    wImportCheltAwb_Fan->ButtonImport->click();
    TwImportCheltAwb_Fan::setOpenFileAsker({});
    EXPECT_EQ(dialogs.messages(), QStringList{"Exista erori. Editati fisierul Excel si reluati importul\n"
                  "Randuri inregistrate: 0; refuzate: 4 (randurile 2, 3, 4, 5 din registru)."});
    auto *list = wImportCheltAwb_Fan->mtJsonFactFan;
    // IMP-AWB-2 has two documents: two lines for each of its rows
    const QStringList values = wqivtest::shown(list, "Valoare");
    const QStringList err = wqivtest::shown(list, "err");
    ASSERT_EQ(err.size(), 6);
    for (int i = 0; i < err.size(); ++i)
        EXPECT_TRUE(err[i].contains(QStringLiteral("valoarea \"%1\" nu este un numar finit.").arg(values[i])))
            << err[i].toStdString();
    EXPECT_EQ(values.mid(0, 2), (QStringList{"NaN", "Infinity"}));
    EXPECT_EQ(companyValue("select count(*) from awb where val_fara_tva is not null or data_awb_fact is not null"), "0");
}

// --- finding what the import did

namespace {

void pump()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A real click: press and release at `at` of `w`.
void click(QWidget *w, QPoint at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

void clickHeading(ui::Grid *grid, const QString &field)
{
    const auto cols = grid->datasetModel()->effectiveColumns();
    int c = 0;
    while (c < cols.size() && cols[c].field != field)
        ++c;
    QHeaderView *header = grid->horizontalHeader();
    click(header->viewport(), QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
}

void press(QWidget *w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// The import window, shown as a user has it.
TwImportCheltAwb_Fan *shownImportWindow()
{
    wImportCheltAwb_Fan->resize(1100, 600);
    wImportCheltAwb_Fan->show();
    pump();
    return wImportCheltAwb_Fan;
}

} // namespace

// After an import with refused rows, the rows can be found: the message counts them and names
// them by the workbook's row numbers, the list numbers each row so ("Rand", the header being
// row 1), the row the user moves onto shows its message whole below the list, and two clicks
// on the "err" heading bring the refused rows to the top; a click on "Rand" gives back the
// file's order.
TEST(CostImport, RefusedRowsAreCountedNamedByTheirWorkbookRowAndFoundByTheirHeading)
{
    RomanianLocale ro;
    resetInvoices();
    auto *w = shownImportWindow();
    const QString path = book("import.xlsx");
    EXPECT_EQ(imported(path), QStringList{"Exista erori. Editati fisierul Excel si reluati importul\n"
                                          "Randuri inregistrate: 2; refuzate: 1 (randul 3 din registru)."});
    auto *list = w->mtJsonFactFan;
    const QStringList fileOrder{"2", "3", "4", "4"}; // IMP-AWB-2 has two documents
    EXPECT_EQ(wqivtest::shown(list, "Rand"), fileOrder);
    EXPECT_EQ(w->LabelFisier->text(), QStringLiteral("Lista arata registrul import.xlsx (din %1). Randuri: 3; "
                                                     "inregistrate: 2; refuzate: 1.")
                                          .arg(QFileInfo(path).absolutePath()));
    EXPECT_TRUE(w->Grid1->verticalHeader()->isHidden()); // no second numbering, one less than the workbook's

    const QString refused = wqivtest::shown(list, "err").value(1);
    ASSERT_TRUE(refused.startsWith("AWB IMP-AWB-LIPSA (Fan Courier) nu exista in baza de date.")) << refused.toStdString();
    const struct
    {
        int key;
        QString memo;
    } moves[] = {
        {Qt::Key_Down, "Randul 3 al registrului: " + refused},
        {Qt::Key_Down, "Randul 4 al registrului: inregistrat."},
        {Qt::Key_Up, "Randul 3 al registrului: " + refused},
    };
    w->Grid1->setFocus();
    EXPECT_EQ(w->MemoErr->toPlainText(), "Randul 2 al registrului: inregistrat.");
    for (const auto &m : moves) {
        press(w->Grid1, m.key);
        EXPECT_EQ(w->MemoErr->toPlainText(), m.memo);
    }
    EXPECT_TRUE(w->MemoErr->isVisible());

    clickHeading(w->Grid1, "err");
    clickHeading(w->Grid1, "err");
    EXPECT_EQ(wqivtest::shown(list, "Rand").value(0), "3");
    EXPECT_EQ(w->MemoErr->toPlainText(), "Randul 3 al registrului: " + refused); // the same row, now first
    clickHeading(w->Grid1, "Rand");
    EXPECT_EQ(wqivtest::shown(list, "Rand"), fileOrder);

    // the next import lists its file in the file's order, whatever order the last list was in
    clickHeading(w->Grid1, "AWB");
    clickHeading(w->Grid1, "AWB");
    imported(path);
    EXPECT_EQ(wqivtest::shown(list, "Rand"), fileOrder);
    resetInvoices();
}

// A click on "Valoare" or "Data" orders the rows as the user reads them, whatever their text:
// amounts by value ("9" before "10,5"), days by the calendar (dd.MM.yyyy is not in day order as
// text); a text that reads as neither goes after them.
TEST(CostImport, AHeadingClickOrdersAmountsByValueAndDaysByTheCalendar)
{
    RomanianLocale ro;
    resetInvoices();
    auto *w = shownImportWindow();
    const struct
    {
        QByteArray day, value;
    } rows[] = {{"02.04.2025", "10,5"}, {"03.03.2025", "9"}, {"01.12.2024", "125.5"},
                {"15.01.2025", "-3"},   {"fara data", "abc"}, {"28.02.2025", "9,75"},
                {"01.01.2025", "1.234,5"}, {"05.01.2025", "2000"}};
    QByteArray xml = headerRow({"Data", "AWB", "Expeditor", "Destinatar", "Valoare"});
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const QByteArray r = QByteArray::number(i + 2);
        xml += "<row r=\"" + r + "\">" + inlineCell("A" + r, rows[i].day) + inlineCell("B" + r, "SORT-" + r)
               + inlineCell("E" + r, rows[i].value) + "</row>";
    }
    imported(zipped(oneSheet(xml)));
    auto *list = w->mtJsonFactFan;
    ASSERT_EQ(wqivtest::shown(list, "Rand"), (QStringList{"2", "3", "4", "5", "6", "7", "8", "9"}));

    const QStringList byValue{"-3", "9", "9,75", "10,5", "125.5", "1.234,5", "2000", "abc"};
    clickHeading(w->Grid1, "Valoare");
    EXPECT_EQ(wqivtest::shown(list, "Valoare"), byValue);
    clickHeading(w->Grid1, "Valoare");
    QStringList reversed = byValue;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(wqivtest::shown(list, "Valoare"), reversed);
    clickHeading(w->Grid1, "Data");
    EXPECT_EQ(wqivtest::shown(list, "Data"),
              (QStringList{"01.12.2024", "01.01.2025", "05.01.2025", "15.01.2025", "28.02.2025", "03.03.2025", "02.04.2025", "fara data"}));
    resetInvoices();
}

// A file refused whole (a header without a column the import reads, a text file named .xlsx)
// leaves the list as it was, and the window says so, naming the file the list shows; a sheet
// without rows empties it, naming the file.
TEST(CostImport, AFileRefusedWholeLeavesTheListNamedAsTheFileItShows)
{
    RomanianLocale ro;
    resetInvoices();
    auto *w = shownImportWindow();
    const QString first = book("import.xlsx");
    imported(first);
    const QString listed = QStringLiteral("registrul import.xlsx (din %1). Randuri: 3; inregistrate: 2; refuzate: 1.")
                               .arg(QFileInfo(first).absolutePath());
    const QStringList rows = wqivtest::shown(w->mtJsonFactFan, "AWB");
    const struct
    {
        const char *what;
        QString path;
    } refused[] = {
        {"a header without AWB", zipped(oneSheet(headerRow({"Data", "Nr AWB", "Expeditor", "Destinatar", "Valoare"})))},
        {"a text file named .xlsx", book("not-a-workbook.xlsx")},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(imported(r.path).size(), 1);
        EXPECT_EQ(w->LabelFisier->text(), QStringLiteral("Registrul %1 nu apare in lista (vezi mesajul); lista arata tot ")
                                                  .arg(QFileInfo(r.path).fileName())
                                              + listed);
        EXPECT_EQ(wqivtest::shown(w->mtJsonFactFan, "AWB"), rows);
    }

    const QString empty = book("header.xlsx");
    imported(empty);
    EXPECT_EQ(w->mtJsonFactFan->recordCount(), 0);
    const QString emptyListed = QStringLiteral("registrul header.xlsx (din %1): nu are nici un rand de importat.")
                                    .arg(QFileInfo(empty).absolutePath());
    EXPECT_EQ(w->LabelFisier->text(), "Lista arata " + emptyListed);
    imported(book("not-a-workbook.xlsx"));
    EXPECT_EQ(w->LabelFisier->text(), "Registrul not-a-workbook.xlsx nu apare in lista (vezi mesajul); lista arata tot "
                                          + emptyListed);
    resetInvoices();
}

// The recording is stopped from its notice, by its button or by Escape, while a statement is
// under way: that statement is answered, no other is sent, the rows recorded stay, and the
// message says how far the import went; the list marks the rows never sent. The rows are of
// one AWB, whose row another session holds locked until the stop is asked for.
TEST(CostImport, AnImportStoppedFromItsNoticeKeepsTheRowsRecordedAndSaysHowFarItWent)
{
    RomanianLocale ro;
    auto *w = shownImportWindow();
    const int perStatement = CourierInvoiceImport::kRowsPerStatement;
    const int rows = 2 * perStatement + 500;
    QByteArray xml = headerRow({"Data", "AWB", "Expeditor", "Destinatar", "Valoare"});
    for (int i = 1; i <= rows; ++i) {
        const QByteArray r = QByteArray::number(i + 1);
        xml += "<row r=\"" + r + "\">" + inlineCell("A" + r, "05.03.2025") + inlineCell("B" + r, "IMP-AWB-1") + "<c r=\"E"
               + r + "\"><v>" + QByteArray::number(i) + "</v></c></row>";
    }
    const QString path = zipped(oneSheet(xml));
    const struct
    {
        const char *how;
        std::function<void(QDialog *notice)> stop;
    } ways[] = {
        {"the button Opreste",
         [](QDialog *notice) {
             auto *button = notice->findChild<QPushButton *>(QString::fromLatin1(ui::busyStopName));
             ASSERT_NE(button, nullptr);
             EXPECT_EQ(button->text(), "Opreste");
             click(button, button->rect().center());
         }},
        {"Escape", [](QDialog *notice) { press(notice, Qt::Key_Escape); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        resetInvoices();
        const auto holder = dmCon->conQiv->twin();
        holder->begin();
        holder->exec("select 1 from awb where awb = 'IMP-AWB-1' for update");
        bool stopped = false, gaveUp = false;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!stopped && !gaveUp && waited.elapsed() > 60000) { // no notice to stop: let the import end
                gaveUp = true;
                holder->commit();
            }
            QDialog *notice = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String(ui::busyNoticeName) && top->isVisible()
                    && top->findChild<QPushButton *>(QString::fromLatin1(ui::busyStopName)))
                    notice = qobject_cast<QDialog *>(top);
            // stopped while the first statement waits on the lock
            if (stopped || gaveUp || !notice
                || PQgetvalue(holder->exec("select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                           "and query like '%o_upsert_awb_facturi_curier%'").get(), 0, 0)
                       == QByteArray("0"))
                return;
            stopped = true;
            way.stop(notice);
            holder->commit();
        });
        poll.start(20);
        const QStringList messages = imported(path);
        poll.stop();
        if (!stopped && !gaveUp)
            holder->rollback();
        EXPECT_TRUE(stopped);
        EXPECT_EQ(messages, QStringList{QStringLiteral(
                                "Importul a fost oprit, cum ati cerut, la randul %1 al fisierului.\nRandurile de dinaintea "
                                "lui au fost inregistrate, de la el incolo nu toate; reluati importul.\nRanduri "
                                "inregistrate: %2; refuzate: 0; netrimise: %3.")
                                .arg(perStatement + 2)
                                .arg(perStatement)
                                .arg(rows - perStatement)});
        // the last row recorded is the first statement's last
        EXPECT_EQ(companyValue("select val_fara_tva from awb where awb = 'IMP-AWB-1'"), QString::number(perStatement));
        const QStringList err = wqivtest::shown(w->mtJsonFactFan, "err");
        ASSERT_EQ(err.size(), rows);
        EXPECT_EQ(err.count(QString()), perStatement);
        EXPECT_EQ(err[perStatement - 1], "");
        EXPECT_EQ(err[perStatement], "Netrimis: importul s-a oprit inainte de acest rand.");
        EXPECT_TRUE(w->LabelFisier->text().endsWith(QStringLiteral("Randuri: %1; inregistrate: %2; refuzate: 0; "
                                                                   "netrimise: %3 (importul a fost oprit).")
                                                        .arg(rows)
                                                        .arg(perStatement)
                                                        .arg(rows - perStatement)))
            << w->LabelFisier->text().toStdString();
    }
    resetInvoices();
}

// --- the analyses

// Per grid row: "" for an ordinary row (no cell bold), "<column>:<label>" for a total row, all
// of whose cells are bold, with the label in the first empty column.
QStringList totalsShown(const data::DatasetModel *model)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) {
        QString row;
        int bold = 0;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            bold += model->data(i, Qt::FontRole).value<QFont>().bold();
            if (row.isEmpty() && model->data(i).toString().startsWith(QLatin1String("Total")))
                row = QString::number(c) + QLatin1Char(':') + model->data(i).toString();
        }
        if (bold != (row.isEmpty() ? 0 : model->columnCount()))
            row += QStringLiteral(" (bold in %1 of %2 cells)").arg(bold).arg(model->columnCount());
        out << row;
    }
    return out;
}

TEST(CostAnalysis, PeriodIncludesBothLimitsAndAsociazaRefusesALinkedAwb)
{
    ui::ScriptedDialogs dialogs;
    companySql(QStringLiteral("update awb set data_awb_fact = case awb when 'IMP-AWB-1' then date '2025-03-01' "
                              "when 'IMP-AWB-2' then date '2025-03-31' else date '2025-04-01' end, val_fara_tva = 10"));
    auto *w = wAnalizaCheltCurieri;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w->DateEditDataIncep->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(w->DateEditDataSf->date(), today);

    w->ButtonFilter->click();
    w->DateEditDataIncep->setDate(QDate(2025, 3, 1));
    w->DateEditDataSf->setDate(QDate(2025, 3, 31));
    w->ButtonCauta->click();
    EXPECT_EQ(wqivtest::shown(w->dsAwb, "awb"), (QStringList{"IMP-AWB-1", "IMP-AWB-2", "IMP-AWB-2"}));
    w->ButtonAsociazaDoc->click();
    EXPECT_EQ(dialogs.messages(), (QStringList{"Apasati butonul \"Cauta\"", "AWB-ul are document asociat"}));

    // an impossible date typed: refused where typed, and no search runs on the old date
    dialogs.clear();
    w->DateEditDataIncep->lineEdit()->setText(QStringLiteral("31.02.2024"));
    emit w->DateEditDataIncep->lineEdit()->editingFinished();
    EXPECT_EQ(w->DateEditDataIncep->date(), QDate(2025, 3, 1));
    w->dsAwb->close();
    w->ButtonCauta->click();
    EXPECT_FALSE(w->dsAwb->active());
    const QString refusal = QStringLiteral("Caseta \"Data inceput\": \"31.02.2024\" nu este o data valida (dd.mm.yyyy).");
    EXPECT_EQ(dialogs.errors(), (QStringList{refusal, refusal}));
    w->DateEditDataIncep->setDate(QDate(2025, 3, 1));
    resetInvoices();
}

TEST(CostAnalysis, ArticlesSpreadTheAwbValueWithSubtotalsAndTheGrandTotalLast)
{
    RomanianLocale ro;
    // IMP-AWB-1 carried 3 + 1 stockable units for 20: 5 a unit; IMP-AWB-2 carried 2 + 4 for 30
    companySql(QStringLiteral("update awb set data_awb_fact = date '2025-03-10', "
                              "val_fara_tva = case awb when 'IMP-AWB-1' then 20 when 'IMP-AWB-2' then 30 else 99 end"));
    auto *w = wAnalizaCheltCurieri;
    w->DateEditDataIncep->setDate(QDate(2025, 3, 10));
    w->DateEditDataSf->setDate(QDate(2025, 3, 10));
    w->ButtonAnalizaArt->click();
    auto *art = wAnalizaCheltCurieriArt;
    EXPECT_TRUE(art->isVisible());
    EXPECT_EQ(art->LabelHeader->text(), "Analiza cheltuieli curieri pe articole in perioada  10.03.2025 - 10.03.2025");
    EXPECT_FALSE(art->dsview_val_awb_art->active()); // the query does not run by itself
    art->ButtonCauta->click();
    auto *q = art->dsview_val_awb_art;
    EXPECT_EQ(wqivtest::shown(q, "brand"), (QStringList{"Aroma", "Aroma", "Aroma", "Aroma", "Casa", "Casa", "Casa", "Casa", ""}));
    EXPECT_EQ(wqivtest::shown(q, "firma_curier"),
              (QStringList{"Fan Courier", "Fan Courier", "Fan Courier", "", "Fan Courier", "Fan Courier", "Fan Courier", "", ""}));
    EXPECT_EQ(wqivtest::shown(q, "articol"), (QStringList{"CST Cafea", "CST Cafea", "", "", "CST Cana", "CST Cana", "", "", ""}));
    QStringList sums;
    for (q->first(); !q->eof(); q->next())
        sums << QString::number(q->fieldByName("sum_cota_val_articol_pe_awb").asFloat(), 'f', 2);
    // Cafea: 3 x 5 and 2 x 5; Cana: 1 x 5 and 4 x 5; the DPD AWB carried no marked line
    EXPECT_EQ(sums, (QStringList{"15.00", "10.00", "25.00", "25.00", "5.00", "20.00", "25.00", "25.00", "50.00"}));
    // the grid marks the subtotals and the total: bold, named in their first empty cell
    EXPECT_EQ(totalsShown(art->LinkGridToDataSource),
              (QStringList{"", "", "2:Total Fan Courier", "1:Total Aroma", "", "", "2:Total Fan Courier", "1:Total Casa",
                           "0:Total general"}));

    w->ButtonAnalizaBrand->click();
    auto *brand = wAnalizaCheltCurieriBrand;
    EXPECT_EQ(brand->LabelHeader->text(), "Analiza cheltuieli curieri pe brand in perioada  10.03.2025 - 10.03.2025");
    brand->ButtonCauta->click();
    auto *b = brand->dsCheltCurieriBrand;
    EXPECT_EQ(wqivtest::shown(b, "brand"), (QStringList{"Aroma", "Aroma", "Casa", "Casa", ""}));
    EXPECT_EQ(wqivtest::shown(b, "firma_curier"), (QStringList{"Fan Courier", "", "Fan Courier", "", ""}));
    QStringList weights;
    for (b->first(); !b->eof(); b->next())
        weights << QString::number(b->fieldByName("sum_greutate_bruta").asFloat(), 'f', 3);
    // per line as the view gives it: Cafea 1.25 on two lines, not times 3 and 2
    EXPECT_EQ(weights, (QStringList{"2.500", "2.500", "1.000", "1.000", "3.500"}));
    EXPECT_EQ(totalsShown(brand->LinkGridToDataSource),
              (QStringList{"", "1:Total Aroma", "", "1:Total Casa", "0:Total general"}));
    resetInvoices();
}

TEST(CostAnalysis, ExportAndFilterReachTheSharedDialogs)
{
    ui::ScriptedDialogs dialogs;
    auto *art = wAnalizaCheltCurieriArt;
    art->query->close();
    art->ButtonFilter->click();
    EXPECT_EQ(dialogs.messages(), QStringList{"Apasati butonul \"Cauta\""});
    // not searched yet: refused before any file is asked for
    art->ButtonExport->click();
    EXPECT_EQ(dialogs.messages(), (QStringList{"Apasati butonul \"Cauta\"", "Apasati butonul \"Cauta\"."}));
    EXPECT_TRUE(!wExportDataSet || !wExportDataSet->isVisible());
    art->ButtonCauta->click();
    wAnalizaCheltCurieriBrand->ButtonCauta->click();
    art->ButtonExport->click();
    ASSERT_TRUE(wExportDataSet);
    EXPECT_EQ(wExportDataSet->PgQuery1, art->dsview_val_awb_art);
    EXPECT_EQ(wExportDataSet->pFileName, "AnalizaCheltuieliCurieriPeArticole");
    wExportDataSet->hide();
    wAnalizaCheltCurieriBrand->ButtonExport->click();
    EXPECT_EQ(wExportDataSet->pFileName, "AnalizaCheltuieliCurieriPeBrand");
    wExportDataSet->hide();
}

TEST(CostAnalysis, AnOpenAnalysisNamesTheNewPeriodWhenAskedAgain)
{
    RomanianLocale ro;
    auto *w = wAnalizaCheltCurieri;
    w->DateEditDataIncep->setDate(QDate(2025, 3, 1));
    w->DateEditDataSf->setDate(QDate(2025, 3, 10));
    w->ButtonAnalizaArt->click();
    w->ButtonAnalizaBrand->click();
    ASSERT_TRUE(wAnalizaCheltCurieriArt->isVisible());
    ASSERT_TRUE(wAnalizaCheltCurieriBrand->isVisible());

    // asked again while both windows are still open
    w->DateEditDataIncep->setDate(QDate(2025, 4, 1));
    w->DateEditDataSf->setDate(QDate(2025, 4, 30));
    w->ButtonAnalizaArt->click();
    w->ButtonAnalizaBrand->click();
    EXPECT_EQ(wAnalizaCheltCurieriArt->LabelHeader->text(),
              "Analiza cheltuieli curieri pe articole in perioada  01.04.2025 - 30.04.2025");
    EXPECT_EQ(wAnalizaCheltCurieriBrand->LabelHeader->text(),
              "Analiza cheltuieli curieri pe brand in perioada  01.04.2025 - 30.04.2025");
    EXPECT_EQ(wAnalizaCheltCurieriArt->paramDataIncep, QDate(2025, 4, 1));
    EXPECT_EQ(wAnalizaCheltCurieriBrand->paramDataSf, QDate(2025, 4, 30));
    wAnalizaCheltCurieriArt->hide();
    wAnalizaCheltCurieriBrand->hide();
}
