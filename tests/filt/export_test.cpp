/*
 * Tests the export dialog and the CSV and JSON writers against tables in the test company
 * database, comparing the files they write byte for byte or through an outside CSV reader. The
 * fixture connects a query to the company database, points the remembered settings at a file in a
 * fresh temporary folder, and creates the global wExportDataSet. It also swaps in a save-file
 * asker that records each proposed filter and path and returns the fixture's answer, where an
 * empty answer stands for Cancel. Tests either drive the dialog (query and name set, shown,
 * location button clicked) or call exportDatasetCsv and exportDatasetJson directly.
 */
#include "FiltTestSupport.h"

#include "platform/ui/Remembered.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>

#include <ctime>

using namespace filttest;

namespace {

// Rows as an independent CSV reader sees them (Python's csv module).
QJsonArray readWithPythonCsv(const QString &path)
{
    // Python's csv module is used as a reader independent of the code under test; utf-8-sig drops
    // a leading byte-order mark, and newline='' keeps newlines inside quoted fields.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                             "    print(json.dumps(list(csv.reader(f))))\n"),
              path});
    // If Python fails or runs past 30 seconds, the test is marked failed and an empty array is
    // returned, so the comparison that follows fails as well.
    if (!py.waitForFinished(30000) || py.exitCode() != 0) {
        ADD_FAILURE() << "python csv reader failed: " << py.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The call makes sure the application object exists before any widget is built.
        application();
        dir = wqivtest::freshTempDir();
        static int seeded = -1;
        // Seeding runs only when the helper reports a first use for this counter; later tests
        // reuse the rows. Row 2 holds a comma, quotes and a newline with a null obs, row 3 holds
        // diacritics with nulls and an empty obs, and row 4 is the one filtering hides.
        if (wqivtest::firstUseOfDatabases(seeded)) {
            companySql(QString::fromUtf8(R"(
                create table filt_export (id int primary key, nume text, cant numeric(15,3), pret double precision,
                                          activ boolean, data_doc date, data_log timestamp, obs text);
                insert into filt_export values
                  (1, 'Simplu', 1.5, 10.25, true, '2024-03-01', '2024-03-01 10:15:30', 'x'),
                  (2, E'Virgula, "ghilimele"\nlinie noua', 0, -3.5, false, '2024-12-31', '2024-12-31 00:00', null),
                  (3, 'Șoseaua Ștefan cel Mare, ăâîșț ĂÂÎȘȚ', 1234567.125, 0.1, null, null, null, ''),
                  (4, 'Ascuns', 2, 2, true, '2024-01-01', '2024-01-01 00:00', 'y');
            )"));
        }
        pointAtCompany(&conn);
        query = new data::Query(&conn);
        query->setSQL(QStringLiteral("select * from filt_export order by id"));
        // each test starts with nothing remembered
        ui::setRememberedFile(dir + "/remembered.conf");
        wExportDataSet = new TwExportDataSet;
        // The asker records "filter|proposed path" and returns answer; an empty answer is treated
        // as the user cancelling.
        TwExportDataSet::setSaveFileAsker([this](QWidget *, const QString &filter, const QString &proposed) {
            asked << filter + QLatin1Char('|') + proposed;
            return answer;
        });
    }

    void TearDown() override
    {
        // The asker's lambda captures this, so it is cleared before the fixture goes away, and the
        // dialog is deleted before the query it points at.
        TwExportDataSet::setSaveFileAsker({});
        delete wExportDataSet;
        wExportDataSet = nullptr;
        delete query;
    }

    // The caller's protocol, then the user's click on "Alegeti locatie fisier".
    void exportThroughDialog(const QString &fileName)
    {
        // The dialog gets the query and proposed name as a caller would set them; the click then
        // asks for a file and, on a non-empty answer, writes the export.
        wExportDataSet->PgQuery1 = query;
        wExportDataSet->pFileName = fileName;
        wExportDataSet->show();
        wExportDataSet->ButtonLocatieFisier->click();
    }

    // Only rows 1 to 3 are visible: row 4 is filtered out.
    void openFiltered()
    {
        query->open();
        // The filter "id < 4" leaves 3 rows; the current row is set to 2 so the tests can check
        // that exporting restores it.
        query->setFilter(QStringLiteral("id < 4"));
        query->setFiltered(true);
        ASSERT_EQ(query->recordCount(), 3);
        query->setRecNo(2);
    }

    QString dir;
    QString answer;
    QStringList asked;
    data::Connection conn;
    data::Query *query = nullptr;
    ui::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(ExportTest, CsvWritesTheVisibleRowsAndAReaderGetsEveryValueBack)
{
    openFiltered();
    answer = dir + "/comenzi.csv";
    // An older, longer file already sits at the target, so any bytes left over from it would show
    // up as an extra row in the reader's result.
    QFile old(answer);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older export, longer than nothing\n");
    old.close();

    exportThroughDialog("ExportComenzi");
    EXPECT_EQ(dialogs.messages(), QStringList{"Datele au fost exportate."});
    EXPECT_EQ(query->recNo(), 2); // the user's row stays current

    const QJsonArray rows = readWithPythonCsv(answer);
    const QJsonArray expected = QJsonDocument::fromJson(QString::fromUtf8(R"([
        ["id", "nume", "cant", "pret", "activ", "data_doc", "data_log", "obs"],
        ["1", "Simplu", "1.5", "10.25", "true", "2024-03-01", "2024-03-01 10:15:30", "x"],
        ["2", "Virgula, \"ghilimele\"\nlinie noua", "0", "-3.5", "false", "2024-12-31", "2024-12-31 00:00:00", ""],
        ["3", "Șoseaua Ștefan cel Mare, ăâîșț ĂÂÎȘȚ", "1234567.125", "0.1", "", "", "", ""]
    ])").toUtf8()).array();
    // The reader sees a null and an empty text both as "", and the "00:00" stamp comes back as
    // "00:00:00"; the byte checks below tell the null and the empty text apart.
    EXPECT_EQ(rows, expected) << QJsonDocument(rows).toJson().toStdString();

    // the layout itself: names and texts quoted, other values bare, a null empty, "" an empty text
    const QByteArray bytes = wqivtest::readFile(answer);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\"id\",\"nume\",\"cant\",\"pret\",\"activ\",\"data_doc\",\"data_log\",\"obs\"\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n1,\"Simplu\",1.5,10.25,true,2024-03-01,2024-03-01 10:15:30,\"x\"\r\n"));
    EXPECT_TRUE(bytes.contains(",false,2024-12-31,2024-12-31 00:00:00,\r\n"));
    EXPECT_TRUE(bytes.endsWith(",0.1,,,,\"\"\r\n"));
    EXPECT_FALSE(bytes.contains("Ascuns"));
}

TEST_F(ExportTest, JsonWritesTheVisibleRowsAsAnArrayOfObjects)
{
    openFiltered();
    answer = dir + "/comenzi.json";
    wExportDataSet->RadioButtonJson->setChecked(true);
    exportThroughDialog("ExportComenzi");
    EXPECT_EQ(dialogs.messages(), QStringList{"Datele au fost exportate."});

    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(wqivtest::readFile(answer), &err);
    ASSERT_EQ(err.error, QJsonParseError::NoError) << err.errorString().toStdString();
    ASSERT_TRUE(doc.isArray());
    const QJsonArray rows = doc.array();
    ASSERT_EQ(rows.size(), 3);
    const QJsonObject r1 = rows[0].toObject(), r2 = rows[1].toObject(), r3 = rows[2].toObject();
    EXPECT_EQ(r1.keys().size(), 8);
    EXPECT_EQ(r1["id"], QJsonValue(1));
    EXPECT_EQ(r1["cant"], QJsonValue(1.5));
    EXPECT_EQ(r1["activ"], QJsonValue(true));
    EXPECT_EQ(r1["data_doc"], QJsonValue("2024-03-01"));
    // JSON stamps use ISO form with a T; a null obs in row 2 and an empty one in row 3 stay
    // distinct.
    EXPECT_EQ(r1["data_log"], QJsonValue("2024-03-01T10:15:30"));
    EXPECT_EQ(r2["nume"], QJsonValue("Virgula, \"ghilimele\"\nlinie noua"));
    EXPECT_EQ(r2["obs"], QJsonValue(QJsonValue::Null));
    EXPECT_EQ(r2["pret"], QJsonValue(-3.5));
    EXPECT_EQ(r3["nume"], QJsonValue(QString::fromUtf8("Șoseaua Ștefan cel Mare, ăâîșț ĂÂÎȘȚ")));
    EXPECT_EQ(r3["cant"], QJsonValue(1234567.125));
    EXPECT_EQ(r3["activ"], QJsonValue(QJsonValue::Null));
    EXPECT_EQ(r3["obs"], QJsonValue(""));
}

TEST_F(ExportTest, ProposesTheNameInTheDocumentsFolderAndCancelWritesNothing)
{
    query->open();
    // With answer empty the asker stands for Cancel, and an empty file name makes the dialog
    // propose and keep "exportDate".
    answer.clear(); // the user cancels
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(docs.isEmpty());
    ASSERT_TRUE(QDir().mkpath(docs));
    exportThroughDialog(QString());
    EXPECT_EQ(asked, QStringList{"*.csv|" + QDir(docs).filePath("exportDate.csv")});
    EXPECT_EQ(wExportDataSet->pFileName, "exportDate");
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(docs).filePath("exportDate.csv")));

    // json proposes the same name with its extension; the choice is kept for the next use
    wExportDataSet->RadioButtonJson->setChecked(true);
    wExportDataSet->ButtonLocatieFisier->click();
    EXPECT_EQ(asked.value(1), "*.json|" + QDir(docs).filePath("exportDate.json"));
    wExportDataSet->hide();
    wExportDataSet->show();
    EXPECT_TRUE(wExportDataSet->RadioButtonJson->isChecked());
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(QDir(docs).entryList(QDir::Files).isEmpty());
}

// The save dialog opens in the folder the last export went to, remembered between runs; else in
// the documents folder; else, where there is none, in the home folder: never in the program's
// working folder.
TEST_F(ExportTest, SaveDialogOpensWhereTheLastExportWentElseInTheDocumentsFolder)
{
    query->open();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen = dir + "/rapoarte";
    ASSERT_TRUE(QDir().mkpath(chosen));
    // The documents folder is removed first, so the very first proposal has to fall back to the
    // home folder.
    QDir(docs).removeRecursively();
    auto proposedFolder = [&] {
        asked.clear();
        wExportDataSet->ButtonLocatieFisier->click();
        return QFileInfo(asked.value(0).section(QLatin1Char('|'), 1)).absolutePath();
    };

    answer.clear();
    exportThroughDialog("avize");
    EXPECT_EQ(QFileInfo(asked.value(0).section(QLatin1Char('|'), 1)).absolutePath(), QDir::homePath())
        << "no documents folder";
    ASSERT_TRUE(QDir().mkpath(docs));
    EXPECT_EQ(proposedFolder(), docs);

    // This click proposes docs and writes the file to chosen; only the following click proposes
    // chosen, since the folder is remembered after a successful export.
    answer = chosen + "/avize.csv";
    EXPECT_EQ(proposedFolder(), docs);
    EXPECT_TRUE(QFile::exists(answer));
    answer.clear();
    EXPECT_EQ(proposedFolder(), chosen);

    // remembered in the settings store: a new dialog, as after a restart, opens there too
    delete wExportDataSet;
    wExportDataSet = new TwExportDataSet;
    exportThroughDialog("avize");
    EXPECT_EQ(QFileInfo(asked.value(0).section(QLatin1Char('|'), 1)).absolutePath(), chosen);
    EXPECT_EQ(QSettings(dir + "/remembered.conf", QSettings::IniFormat).value("export/folder").toString(), chosen);

    // a remembered folder since removed: the documents folder again
    QDir(chosen).removeRecursively();
    EXPECT_EQ(proposedFolder(), docs);
    EXPECT_NE(proposedFolder(), QDir::currentPath());
}

TEST_F(ExportTest, ClosedDatasetAndUnwritableFileAreReportedAndWriteNothing)
{
    // not searched yet: refused before any file is asked for, whether at "Export Grid" or
    // when the list was closed after the dialog opened
    answer = dir + "/avize.csv";
    // runGuarded returns false when the call is refused; an unopened query is rejected with the
    // error before any file is asked for.
    EXPECT_FALSE(ui::runGuarded([&] { showExportDialog(query, "ExportAvize"); }));
    EXPECT_EQ(dialogs.errors(), QStringList{"Apasati butonul \"Cauta\"."});
    query->open();
    // The query is closed after the dialog opens, so the click itself must refuse, and asked stays
    // empty to show the asker was never reached.
    showExportDialog(query, "ExportAvize");
    query->close();
    dialogs.clear();
    wExportDataSet->ButtonLocatieFisier->click();
    EXPECT_EQ(dialogs.errors(), QStringList{"Apasati butonul \"Cauta\"."});
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(QFile::exists(answer));

    // a location that cannot hold a file: the file system's message, no success
    dialogs.clear();
    query->open();
    // dir/plain is a regular file, so no file can be created under it; the single error names the
    // file, and no success message follows.
    QFile plain(dir + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    answer = dir + "/plain/avize.csv";
    wExportDataSet->ButtonLocatieFisier->click();
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors().first().contains("avize.csv")) << dialogs.errors().first().toStdString();
    EXPECT_FALSE(dialogs.messages().contains("Datele au fost exportate."));
}

// Values a double or a calendar date cannot hold are written as the server holds them, in
// both formats: amounts past 15 to 17 digits, dates and stamps at infinity. A value posted
// here since the list was read is written as posted.
TEST_F(ExportTest, LargeAmountsAndInfiniteDatesAreWrittenAsTheServerHoldsThem)
{
    // This table has its own seeding counter, so it is created independently of filt_export.
    static int seeded = -1;
    if (wqivtest::firstUseOfDatabases(seeded)) {
        companySql(QStringLiteral(R"(
            create table filt_export_sume (id int primary key, suma numeric, pret numeric(20,4), valabil date,
                                           marcat timestamp);
            insert into filt_export_sume values
              (1, 12345678901234567.89, 1.5000, 'infinity', '-infinity'),
              (2, -98765432109876543210.123456789, 0.0000, '2024-05-06', '2024-05-06 07:08:09'),
              (3, 0.000000000000000000123, 1234567890123456.7891, null, null),
              (4, 100, null, null, null);
        )"));
    }
    delete query;
    query = new data::Query(&conn);
    query->setSQL(QStringLiteral("select * from filt_export_sume order by id"));
    // The updating table and key field let row 4 be edited and posted later in the test.
    query->setUpdatingTable(QStringLiteral("filt_export_sume"));
    query->setKeyFields({QStringLiteral("id")});
    query->open();

    answer = dir + "/sume.csv";
    exportThroughDialog("Sume");
    const QByteArray csv = wqivtest::readFile(answer);
    // 12345678901234567.89 keeps all its digits, 1.5000 loses its trailing zeros, and infinite
    // date and stamp values are written as quoted text.
    EXPECT_TRUE(csv.contains("\r\n1,12345678901234567.89,1.5,\"infinity\",\"-infinity\"\r\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("\r\n2,-98765432109876543210.123456789,0,2024-05-06,2024-05-06 07:08:09\r\n"))
        << csv.toStdString();
    // The tiny amount is written in plain digits rather than in exponent form.
    EXPECT_TRUE(csv.contains("\r\n3,0.000000000000000000123,1234567890123456.7891,,\r\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("\r\n4,100,,,\r\n")) << csv.toStdString();

    // Row 4's amount is posted as 2.25 after the CSV was written, so the JSON written next has to
    // show the posted value.
    ASSERT_TRUE(query->locate(QStringLiteral("id"), 4));
    query->edit();
    query->fieldByName(QStringLiteral("suma")).setValue(2.25);
    query->post();
    answer = dir + "/sume.json";
    wExportDataSet->RadioButtonJson->setChecked(true);
    // The dialog still holds the query from the earlier export, so switching the format and
    // clicking again is enough.
    wExportDataSet->ButtonLocatieFisier->click();
    const QByteArray json = wqivtest::readFile(answer);
    EXPECT_TRUE(json.contains(
        "{\"id\":1,\"suma\":12345678901234567.89,\"pret\":1.5,\"valabil\":\"infinity\",\"marcat\":\"-infinity\"}"))
        << json.toStdString();
    EXPECT_TRUE(json.contains("\"suma\":-98765432109876543210.123456789,")) << json.toStdString();
    EXPECT_TRUE(json.contains("{\"id\":4,\"suma\":2.25,\"pret\":null,")) << json.toStdString();
    QJsonParseError err;
    QJsonDocument::fromJson(json, &err);
    // The amounts are written with more digits than a double holds, yet the file still parses as
    // JSON.
    EXPECT_EQ(err.error, QJsonParseError::NoError) << err.errorString().toStdString();
}

// The whole file, byte for byte, over every kind of value a list shows: texts that need quoting
// (a byte-order mark at the start of a value is written as stored, like one inside), integers,
// amounts with trailing zeros and past a double's digits, money, floats with their infinities,
// Booleans, dates (infinity as the server writes it), stamps with and without fractions (kept to
// the millisecond), times, bytes, a null of each, and a row edited here since it was read.
TEST_F(ExportTest, CsvAndJsonAreWrittenByteForByte)
{
    static int seeded = -1;
    if (wqivtest::firstUseOfDatabases(seeded)) {
        companySql(QString::fromUtf8(R"(
            create table filt_export_tot (id int primary key, mic smallint, mare bigint, nume text, cod varchar(10),
                                          suma numeric(24,4), bani money, pret double precision, real4 real,
                                          activ boolean, data_doc date, data_log timestamp, ora time, octeti bytea,
                                          js json);
            insert into filt_export_tot values
              (1, 7, 9007199254740993, 'Simplu', 'A1', 1.5000, 1234.5, 0.1, 1.1, true, '2024-03-01',
               '2024-03-01 10:15:30', '10:15:30', '\x0102', '{"a": 1}'),
              (2, -1, -5, E'Virgula, "ghilimele"\nlinie noua\r\tTab \\ bara', '', -0.0100, -2, -3.5, -0.25, false,
               '0999-12-31', '2024-12-31 00:00:00.5', '00:00:00.123456', '\x', '[]'),
              (3, 0, 0, E'\uFEFFCu semn de ordine \uFEFF in mijloc', 'ăî', 12345678901234567.8900, 0, 1e20, 3e38, null,
               'infinity', '2024-06-01 23:59:59.000456', '23:59:59.999', null, null),
              (4, null, null, 'Șoseaua Ștefan cel Mare, ăâîșț ĂÂÎȘȚ 😀', null, 'NaN', null, 'Infinity', 'NaN', true,
               '-infinity', '2024-02-29 12:00:00.123456', null, '\xff', 'null'),
              (5, 1, 1, 'De modificat', 'M', 5, 5, '-Infinity', 1e-7, false, '2024-01-01', 'infinity', '24:00:00', null,
               '"x"'),
              (6, null, null, null, null, null, null, 'NaN', null, null, null, '-infinity', null, null, null);
        )"));
    }
    delete query;
    query = new data::Query(&conn);
    query->setSQL(QStringLiteral("select * from filt_export_tot order by id"));
    query->setUpdatingTable(QStringLiteral("filt_export_tot"));
    query->setKeyFields({QStringLiteral("id")});
    query->open();
    // Row 5 is edited and posted here, and afterwards the server's copy is changed behind the
    // list; the export writes the list's "Modificat \"aici\"", not 'Altcineva'.
    ASSERT_TRUE(query->locate(QStringLiteral("id"), 5));
    query->edit();
    query->fieldByName(QStringLiteral("nume")).setValue(QStringLiteral("Modificat \"aici\""));
    query->fieldByName(QStringLiteral("suma")).setValue(2.25);
    query->post();
    companySql(QStringLiteral("update filt_export_tot set nume = 'Altcineva' where id = 5"));

    exportDatasetCsv(*query, dir + "/tot.csv");
    exportDatasetJson(*query, dir + "/tot.json");
    // bytea goes out as base64, json columns as quoted text, -0.0100 as -0.01, and stamp and time
    // fractions are kept to the millisecond: .5 becomes .500, .123456 becomes .123, and .000456
    // drops its fraction. Year 999 is written as 0999, NaN and infinities are written bare, and
    // 24:00:00 and infinite dates are quoted.
    const QByteArray csv =
        "\xEF\xBB\xBF""\"id\",\"mic\",\"mare\",\"nume\",\"cod\",\"suma\",\"bani\",\"pret\",\"real4\",\"activ\",\"data_doc\",\"data_log\",\"ora\",\"octeti\",\"js\"\r\n"
        "1,7,9007199254740993,\"Simplu\",\"A1\",1.5,1234.5,0.1,1.1,true,2024-03-01,2024-03-01 10:15:30,10:15:30,\"AQI=\",\"{\"\"a\"\": 1}\"\r\n"
        "2,-1,-5,\"Virgula, \"\"ghilimele\"\"\n"
        "linie noua\r\tTab \\ bara\",\"\",-0.01,-2,-3.5,-0.25,false,0999-12-31,2024-12-31 00:00:00.500,00:00:00.123,\"\",\"[]\"\r\n"
        "3,0,0,\"\xEF\xBB\xBF""Cu semn de ordine \xEF\xBB\xBF"" in mijloc\",\"ăî\",12345678901234567.89,0,1e+20,3e+38,,\"infinity\",2024-06-01 23:59:59,23:59:59.999,,\r\n"
        "4,,,\"Șoseaua Ștefan cel Mare, ăâîșț ĂÂÎȘȚ 😀\",,NaN,,Infinity,NaN,true,\"-infinity\",2024-02-29 12:00:00.123,,\"/w==\",\"null\"\r\n"
        "5,1,1,\"Modificat \"\"aici\"\"\",\"M\",2.25,5,-Infinity,1e-07,false,2024-01-01,\"infinity\",\"24:00:00\",,\"\"\"x\"\"\"\r\n"
        "6,,,,,,,NaN,,,,\"-infinity\",,,\r\n";
    EXPECT_EQ(wqivtest::readFile(dir + "/tot.csv"), csv);
    // Unlike the CSV, JSON writes a null wherever a float or numeric value is NaN or infinite, as
    // in pret for rows 4 to 6 and in row 4's suma.
    const QByteArray json =
        "[\n"
        "{\"id\":1,\"mic\":7,\"mare\":9007199254740993,\"nume\":\"Simplu\",\"cod\":\"A1\",\"suma\":1.5,\"bani\":1234.5,\"pret\":0.1,\"real4\":1.1,\"activ\":true,\"data_doc\":\"2024-03-01\",\"data_log\":\"2024-03-01T10:15:30\",\"ora\":\"10:15:30\",\"octeti\":\"AQI=\",\"js\":\"{\\\"a\\\": 1}\"},\n"
        "{\"id\":2,\"mic\":-1,\"mare\":-5,\"nume\":\"Virgula, \\\"ghilimele\\\"\\nlinie noua\\r\\tTab \\\\ bara\",\"cod\":\"\",\"suma\":-0.01,\"bani\":-2,\"pret\":-3.5,\"real4\":-0.25,\"activ\":false,\"data_doc\":\"0999-12-31\",\"data_log\":\"2024-12-31T00:00:00.500\",\"ora\":\"00:00:00.123\",\"octeti\":\"\",\"js\":\"[]\"},\n"
        "{\"id\":3,\"mic\":0,\"mare\":0,\"nume\":\"\xEF\xBB\xBF""Cu semn de ordine \xEF\xBB\xBF"" in mijloc\",\"cod\":\"ăî\",\"suma\":12345678901234567.89,\"bani\":0,\"pret\":1e+20,\"real4\":3e+38,\"activ\":null,\"data_doc\":\"infinity\",\"data_log\":\"2024-06-01T23:59:59\",\"ora\":\"23:59:59.999\",\"octeti\":null,\"js\":null},\n"
        "{\"id\":4,\"mic\":null,\"mare\":null,\"nume\":\"Șoseaua Ștefan cel Mare, ăâîșț ĂÂÎȘȚ 😀\",\"cod\":null,\"suma\":null,\"bani\":null,\"pret\":null,\"real4\":null,\"activ\":true,\"data_doc\":\"-infinity\",\"data_log\":\"2024-02-29T12:00:00.123\",\"ora\":null,\"octeti\":\"/w==\",\"js\":\"null\"},\n"
        "{\"id\":5,\"mic\":1,\"mare\":1,\"nume\":\"Modificat \\\"aici\\\"\",\"cod\":\"M\",\"suma\":2.25,\"bani\":5,\"pret\":null,\"real4\":1e-07,\"activ\":false,\"data_doc\":\"2024-01-01\",\"data_log\":\"infinity\",\"ora\":\"24:00:00\",\"octeti\":null,\"js\":\"\\\"x\\\"\"},\n"
        "{\"id\":6,\"mic\":null,\"mare\":null,\"nume\":null,\"cod\":null,\"suma\":null,\"bani\":null,\"pret\":null,\"real4\":null,\"activ\":null,\"data_doc\":null,\"data_log\":\"-infinity\",\"ora\":null,\"octeti\":null,\"js\":null}\n"
        "]\n";
    EXPECT_EQ(wqivtest::readFile(dir + "/tot.json"), json);
}

// A local time the clock skips (the spring change) is no time of the calendar: it is written
// as the server holds it, as a text; the other times of that day, and a time the autumn change
// makes happen twice, are written as they are.
TEST_F(ExportTest, CsvWritesALocalTimeTheClockSkipsAsTheServerHoldsIt)
{
    struct Zone
    {
        // Zone sets TZ and calls tzset so the C library reads the new zone; on leaving it restores
        // the old value, or unsets TZ if none was set.
        const QByteArray old = qgetenv("TZ");
        Zone()
        {
            qputenv("TZ", "Europe/Bucharest");
            tzset();
        }
        ~Zone()
        {
            if (old.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", old);
            tzset();
        }
    } zone;
    query->setSQL(QStringLiteral("select timestamp '2024-03-31 03:30:00' as sarit, timestamp '2024-03-31 12:00:00'"
                                 " as aceeasi_zi, timestamp '2024-10-27 03:30:00' as de_doua_ori,"
                                 " timestamp '2024-03-30 03:30:00' as alta_zi"));
    query->open();
    exportDatasetCsv(*query, dir + "/ore.csv");
    // Only the skipped 03:30 on the spring-change day is quoted as text; noon that day, the autumn
    // 03:30 and the day before are written bare.
    EXPECT_EQ(wqivtest::readFile(dir + "/ore.csv"),
              QByteArray("\xEF\xBB\xBF\"sarit\",\"aceeasi_zi\",\"de_doua_ori\",\"alta_zi\"\r\n"
                         "\"2024-03-31 03:30:00\",2024-03-31 12:00:00,2024-10-27 03:30:00,2024-03-30 03:30:00\r\n"));
}

// A byte-order mark at the start of a text is part of the value: the list holds it, and the CSV
// and JSON write it as stored, one mark or several, read from the server or edited here.
TEST_F(ExportTest, LeadingByteOrderMarksAreKept)
{
    // The table is dropped and rebuilt on every run, with one mark alone, two leading marks before
    // text, and a plain value that gets edited below.
    companySql(QStringLiteral("drop table if exists filt_export_bom;"
                              " create table filt_export_bom (id int primary key, t text);"
                              " insert into filt_export_bom values (1, E'\\uFEFF'), (2, E'\\uFEFF\\uFEFFdoua'), (3, 'x');"));
    query->setSQL(QStringLiteral("select * from filt_export_bom order by id"));
    query->setUpdatingTable(QStringLiteral("filt_export_bom"));
    query->setKeyFields({QStringLiteral("id")});
    query->open();
    ASSERT_TRUE(query->locate(QStringLiteral("id"), 2));
    // The list keeps both leading marks, which shows nothing strips them on reading.
    EXPECT_EQ(query->fieldByName(QStringLiteral("t")).value().toString(), QStringLiteral(u"\uFEFF\uFEFFdoua"));
    ASSERT_TRUE(query->locate(QStringLiteral("id"), 3));
    query->edit();
    query->fieldByName(QStringLiteral("t")).setValue(QStringLiteral(u"\uFEFFeditat"));
    query->post();

    exportDatasetCsv(*query, dir + "/bom.csv");
    exportDatasetJson(*query, dir + "/bom.json");
    EXPECT_EQ(wqivtest::readFile(dir + "/bom.csv"), "\xEF\xBB\xBF\"id\",\"t\"\r\n"
                                                    "1,\"\xEF\xBB\xBF\"\r\n"
                                                    "2,\"\xEF\xBB\xBF\xEF\xBB\xBF""doua\"\r\n"
                                                    "3,\"\xEF\xBB\xBF""editat\"\r\n");
    EXPECT_EQ(wqivtest::readFile(dir + "/bom.json"), "[\n"
                                                     "{\"id\":1,\"t\":\"\xEF\xBB\xBF\"},\n"
                                                     "{\"id\":2,\"t\":\"\xEF\xBB\xBF\xEF\xBB\xBF""doua\"},\n"
                                                     "{\"id\":3,\"t\":\"\xEF\xBB\xBF""editat\"}\n"
                                                     "]\n");
    // what the server holds is what was saved
    EXPECT_EQ(wqivtest::companyValue(
                  QStringLiteral("select encode(convert_to(t, 'UTF8'), 'hex') from filt_export_bom where id = 3")),
              "efbbbf656469746174");
}
