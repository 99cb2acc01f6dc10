#include "services/couriers/CourierInvoiceImport.h"
#include "services/workbook/u_fmxProcConversie.h"

#include "platform/data/Connection.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"

#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

constexpr int kExtraColumns = 25;

// `count` FAN Courier AWBs ("BA1", ...), a hundred per document, as a company of some 1,700
// parcels a day has after a few months. All or nothing.
void ensureAwbs(PGconn *c, int count)
{
    if (bench::rawCount(c, "select count(*) from awb where awb like 'BA%'") >= count)
        return;
    bench::rawExec(c, "begin");
    bench::rawExec(c, QByteArray(R"sql(
        set client_min_messages = warning;
        insert into partener (partener) values ('BENCH SRL') on conflict do nothing;
        insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener)
        select date '2024-01-01' + (i % 365), 'AVZ_C', 'BC' || i, 'bench', 'bench', 'BENCH SRL'
          from generate_series(1, (%1 + 99) / 100) i on conflict do nothing;
        insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb)
        select 'BA' || i, 'Fan Courier', date '2024-01-01' + ((i - 1) / 100 + 1) % 365, 'AVZ_C', 'BC' || ((i - 1) / 100 + 1),
               date '2024-01-01'
          from generate_series(1, %1) i on conflict do nothing;
        analyze awb;
    )sql").replace("%1", QByteArray::number(count)));
    bench::rawExec(c, "commit");
}

QByteArray xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// A FAN Courier invoice of `rows` rows as an office suite writes it: Data (a date cell), AWB,
// Expeditor, Destinatar (shared strings), Valoare (a number) and kExtraColumns more, numbers and
// shared strings in turn. Every 100th AWB is unknown to the database. Written a row at a time,
// so that making a large one costs the bench no memory of its own.
void writeInvoice(const QString &path, int rows)
{
    QStringList header{"Data", "AWB", "Expeditor", "Destinatar", "Valoare"};
    for (int i = 1; i <= kExtraColumns; ++i)
        header << QStringLiteral("Coloana %1").arg(i);
    // the shared strings: the header's, the sender and the service, then each row's AWB and
    // recipient
    const qsizetype sender = header.size(), service = sender + 1;
    const auto awbAt = [&](int i) { return service + 1 + 2 * qsizetype(i - 1); };
    const auto awb = [](int i) { return i % 100 == 0 ? QStringLiteral("NU%1").arg(i) : QStringLiteral("BA%1").arg(i); };
    const auto recipient = [](int i) { return QStringLiteral("Client %1, Str. Lunga %2").arg(i).arg(i % 97); };
    const auto ref = [](int column, int row) {
        QByteArray r;
        for (int n = column; n > 0; n = (n - 1) / 26)
            r.prepend(char('A' + (n - 1) % 26));
        return r + QByteArray::number(row);
    };

    const QByteArray decl = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    const QByteArray rels = R"( xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
    const QByteArray types = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QByteArray main = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    // each part as a function writing it a piece at a time
    using Writer = std::function<void(const std::function<void(const QByteArray &)> &)>;
    const auto whole = [](QByteArray data) { return Writer([data](const auto &put) { put(data); }); };
    const Writer sheet = [&](const auto &put) {
        put(decl + "<worksheet" + main + "><sheetData><row r=\"1\">");
        for (int c = 0; c < header.size(); ++c)
            put("<c r=\"" + ref(c + 1, 1) + "\" t=\"s\"><v>" + QByteArray::number(c) + "</v></c>");
        put("</row>");
        for (int r = 2; r <= rows + 1; ++r) {
            const int i = r - 1;
            QByteArray row = "<row r=\"" + QByteArray::number(r) + "\">";
            row += "<c r=\"" + ref(1, r) + "\" s=\"1\"><v>" + QByteArray::number(45292 + i % 28) + "</v></c>";
            row += "<c r=\"" + ref(2, r) + "\" t=\"s\"><v>" + QByteArray::number(awbAt(i)) + "</v></c>";
            row += "<c r=\"" + ref(3, r) + "\" t=\"s\"><v>" + QByteArray::number(sender) + "</v></c>";
            row += "<c r=\"" + ref(4, r) + "\" t=\"s\"><v>" + QByteArray::number(awbAt(i) + 1) + "</v></c>";
            row += "<c r=\"" + ref(5, r) + "\"><v>" + QByteArray::number(12.5 + i % 300 * 0.37, 'f', 2) + "</v></c>";
            for (int c = 6; c <= 5 + kExtraColumns; ++c)
                row += c % 2 ? "<c r=\"" + ref(c, r) + "\" t=\"s\"><v>" + QByteArray::number(service) + "</v></c>"
                             : "<c r=\"" + ref(c, r) + "\"><v>" + QByteArray::number(i * c % 1000 * 0.25, 'f', 2) + "</v></c>";
            put(row + "</row>");
        }
        put("</sheetData></worksheet>");
    };
    const Writer strings = [&](const auto &put) {
        put(decl + "<sst" + main + ">");
        for (const QString &s : std::as_const(header))
            put("<si><t>" + xmlEscaped(s) + "</t></si>");
        put("<si><t>BENCH SRL</t></si><si><t>Standard</t></si>");
        for (int i = 1; i <= rows; ++i)
            put("<si><t>" + xmlEscaped(awb(i)) + "</t></si><si><t>" + xmlEscaped(recipient(i)) + "</t></si>");
        put("</sst>");
    };
    const std::pair<const char *, Writer> parts[] = {
        {"[Content_Types].xml", whole(decl + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                                     R"(<Default Extension="xml" ContentType="application/xml"/></Types>)")},
        {"_rels/.rels", whole(decl + "<Relationships" + rels + R"(><Relationship Id="rId1" Type=")" + types
                              + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)")},
        {"xl/workbook.xml", whole(decl + "<workbook" + main + " xmlns:r=\"" + types
                                  + R"("><sheets><sheet name="Factura" sheetId="1" r:id="rId1"/></sheets></workbook>)")},
        {"xl/_rels/workbook.xml.rels", whole(decl + "<Relationships" + rels + R"(><Relationship Id="rId1" Type=")" + types
                                             + R"(worksheet" Target="worksheets/sheet1.xml"/></Relationships>)")},
        {"xl/styles.xml", whole(decl + "<styleSheet" + main + R"(><cellXfs><xf numFmtId="0"/>)"
                                R"(<xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>)")},
        {"xl/sharedStrings.xml", strings},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        throw std::runtime_error("cannot create " + path.toStdString());
    for (const auto &[name, write] : parts) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name)), nullptr, 0, Z_DEFLATED, 6))
            throw std::runtime_error(std::string("cannot write ") + name);
        write([&](const QByteArray &data) {
            if (file.write(data) != data.size())
                throw std::runtime_error(std::string("cannot write ") + name);
        });
        file.close();
    }
    zip.close();
}

} // namespace

// A FAN Courier invoice of 50,000 rows and 30 columns imported into a company of 200,000 AWBs,
// as the import window does it, less the grid: the workbook read and converted, every row
// recorded by the server function (a few thousand per statement, on a session of its own), the
// list read with each AWB's documents and copied into the table the grid shows. Against the
// target of 5 s. WQIV_COST_IMPORT_ROWS=N imports an invoice of N rows instead, once (against at
// least as many AWBs), to measure a larger one (see docs/limits.md).
WQIV_FIGURE("cost-import")
{
    const int asked = qEnvironmentVariableIntValue("WQIV_COST_IMPORT_ROWS");
    const int rows = asked > 0 ? asked : env.rows(50000);
    bench::RawConnection raw(env);
    ensureAwbs(raw, std::max(rows, env.rows(200000)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("factura.xlsx"));
    writeInvoice(path, rows);

    TfmxProcConversie conversion;
    fmxProcConversie = &conversion;
    data::Connection conQiv;
    bench::pointAt(conQiv, env);
    data::Query list(nullptr);
    list.setSQL(CourierInvoiceImport::listSql());
    data::MemTable shown;
    int errors = 0;
    // with a size asked for, each phase's time and peak resident size go to stderr (each phase's
    // peak counted anew, what the phases before it left included)
    QStringList peaks;
    QElapsedTimer clock;
    clock.start();
    const auto phase = [&](const char *name) {
        if (asked > 0)
            peaks << QStringLiteral("%1 %2 ms %3 MiB").arg(QLatin1String(name)).arg(clock.restart())
                         .arg(bench::peakResidentKiB() / 1024);
    };
    phase("written");
    const double ours = bench::medianMs(asked > 0 ? 1 : env.rounds(3), [&] {
        const auto session = conQiv.twin();
        {
            CourierInvoiceImport import(QStringLiteral("Fan Courier"));
            import.read(path);
            phase("read");
            import.record(*session, [](qint64, qint64) {});
            phase("recorded");
            list.setConnection(session.get());
            import.openList(list);
            phase("listed");
            errors = int(import.errors().size());
        } // the rows read go before the list is copied for the grid, as in the window
        shown.copyFrom(list);
        list.close();
        phase("shown");
    });
    if (!peaks.isEmpty())
        std::fprintf(stderr, "cost-import: %d rows, a file of %lld bytes; time and peak resident size by phase: %s\n",
                     rows, QFileInfo(path).size(), qPrintable(peaks.join(QStringLiteral(", "))));
    fmxProcConversie = nullptr;
    // every 100th AWB is unknown, and refused for its row alone
    if (shown.recordCount() != rows || errors != rows / 100)
        throw std::runtime_error("cost-import: " + std::to_string(shown.recordCount()) + " rows listed, "
                                 + std::to_string(errors) + " refused");
    bench::report("cost-import", ours, 5000);
}
