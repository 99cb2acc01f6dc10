#include "platform/net/NetError.h"
#include "platform/net/Soap.h"
#include "services/workbook/WorkbookReader.h"

#include "Bench.h"

#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <functional>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// 16 MiB of one token (a few KiB in the smoke run).
qsizetype tokenBytes(const bench::Env &env)
{
    return env.smoke ? 4096 : 16 * 1024 * 1024;
}

QByteArray reply(const QByteArray &content)
{
    return "<?xml version='1.0' encoding='UTF-8'?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<S:Body><r>" + content + "</r></S:Body></S:Envelope>";
}

// A SOAP reply holding one long `wrapped` token, read as the services' replies are, against one
// holding a text of the same length.
void figureOfReplies(const char *name, const bench::Env &env, const QByteArray &open, const QByteArray &close)
{
    const QByteArray filler(tokenBytes(env), 'c');
    const QByteArray wrapped = reply(open + filler + close + 'x');
    const QByteArray text = reply(filler);
    const auto [ours, reference] = bench::medianPairMs(
        env.rounds(3), [&] { net::SoapClient::parseReply(wrapped); }, [&] { net::SoapClient::parseReply(text); });
    bench::report(name, ours, reference);
}

} // namespace

// One comment of 16 MiB in a SOAP reply against a text of 16 MiB: handed the reply a piece at a
// time, the parser read a comment still open again from its start with each piece (27 s for this
// one); handed it whole, it reads each character once. Target: at most 3x.
WQIV_FIGURE("xml-long-comment")
{
    figureOfReplies("xml-long-comment", env, "<!--", "-->");
}

// The same with one CDATA section of 16 MiB (11 s before).
WQIV_FIGURE("xml-long-cdata")
{
    figureOfReplies("xml-long-cdata", env, "<![CDATA[", "]]>");
}

namespace {

// The peak resident size of a child process running `body` (fork: nothing the parent holds is freed
// for it, so the figures compare only through the same start).
long childPeakKb(const std::function<void()> &body)
{
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        try {
            body();
        } catch (...) {
            _exit(1); // never back into the figures the parent runs
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the measuring child failed");
    return usage.ru_maxrss;
}

} // namespace

// The memory of reading a SOAP reply of 64 MiB (the largest taken) holding one text, against that of
// holding the reply alone. Read whole, the reply is kept as the parser's UTF-8 and its UTF-16, as the
// text token and as the element's text: some 450 MiB beyond the reply.
WQIV_FIGURE("soap-reply-memory")
{
    const qsizetype size = env.smoke ? 4096 : 64 * 1024 * 1024 - 256;
    const auto make = [&] {
        const QByteArray empty = reply({});
        const qsizetype at = empty.indexOf("</r>");
        QByteArray text;
        text.reserve(size);
        text.append(empty.left(at)).append(size - empty.size(), 'c').append(empty.mid(at));
        return text;
    };
    const long ours = childPeakKb([&] {
        const QByteArray text = make();
        net::SoapClient::parseReply(text);
    });
    const long reference = childPeakKb([&] {
        const QByteArray text = make();
        if (text.isEmpty())
            std::abort();
    });
    bench::reportUnit("soap-reply-memory", double(ours), double(reference), "KB");
}

// A worksheet holding one CDATA cell of 16 MiB against one holding a text cell of 16 MiB, both
// stored: a workbook part is read a chunk at a time, so one CDATA section, comment or instruction
// is bound to what a cell holds, and refused past it (23 s for this one before); the text is read.
WQIV_FIGURE("workbook-long-cdata")
{
    const QByteArray filler(tokenBytes(env), 'c');
    QTemporaryDir dir;
    const auto write = [&](const char *file, const QByteArray &cell) {
        const QByteArray decl = R"(<?xml version="1.0" encoding="UTF-8"?>)";
        const QByteArray main = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
        const QByteArray rels = R"( xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
        const QByteArray types = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        const std::pair<const char *, QByteArray> parts[] = {
            {"xl/workbook.xml", decl + "<workbook" + main + " xmlns:r=\"" + types
                                    + R"("><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
            {"xl/_rels/workbook.xml.rels", decl + "<Relationships" + rels + R"(><Relationship Id="rId1" Type=")" + types
                                               + R"(worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
            {"xl/worksheets/sheet1.xml", decl + "<worksheet" + main + R"(><sheetData><row r="1"><c r="A1" t="inlineStr">)"
                                             "<is><t>" + cell + "</t></is></c></row></sheetData></worksheet>"},
        };
        const QString path = dir.filePath(QString::fromLatin1(file));
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdCreate))
            throw std::runtime_error("cannot create " + path.toStdString());
        for (const auto &[name, data] : parts) {
            QuaZipFile part(&zip);
            if (!part.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name)), nullptr, 0, 0, 0)
                || part.write(data) != data.size())
                throw std::runtime_error(std::string("cannot write ") + name);
        }
        return path;
    };
    const QString cdata = write("cdata.xlsx", "<![CDATA[" + filler + "]]>");
    const QString text = write("text.xlsx", filler);
    const auto [ours, reference] = bench::medianPairMs(
        env.rounds(3),
        [&] {
            try {
                workbook::readSheet(cdata, 1);
            } catch (const workbook::WorkbookError &) {
                // refused past the bound (the smoke run's cell is read)
            }
        },
        [&] { workbook::readSheet(text, 1); });
    bench::report("workbook-long-cdata", ours, reference);
}
