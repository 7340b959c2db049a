// The three exports of a full records table (50002 rows of 4 columns), each
// beside a peer doing the same job on the same rows in the same run:
// Python's csv module for the tab-separated text, a plain templated HTML
// writer in Python, and xlwt writing the same number and text cells to .xls.
//
// Each peer runs as a /usr/bin/python3 process that reads the rows from a
// file and writes its export; the benchmark times the whole process (the
// time "real_time" column). The peer also measures its own writing alone,
// reading the rows and starting Python left out; that stricter figure is the
// counter "peer_write_ms".
#include "records/TableExport.h"
#include "tests/records/ExportSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// In memory where the system offers it, so the disk does not drown the
// writers' own time.
QTemporaryDir& Folder() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/k740-export-bench-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/k740-export-bench-XXXXXX"));
    return dir;
}

QString FilePath(const char* name) {
    return Folder().filePath(QString::fromLatin1(name));
}

const TextGrid& Grid() {
    static const TextGrid grid = SampleGrid(50001);
    return grid;
}

// The rows for the peers: one line a row, cells separated by TAB, UTF-8.
QString RowsFile() {
    static const QString path = [] {
        const QString name = FilePath("rows.txt");
        QFile file(name);
        if (file.open(QIODevice::WriteOnly)) {
            for (const QStringList& row : Grid().rows)
                file.write(row.join(QLatin1Char('\t')).toUtf8() + '\n');
        }
        return name;
    }();
    return path;
}

// Reads the rows, then times `body` writing them to the output; prints the
// milliseconds of the writing.
const char* const PeerPrologue = R"(
import sys, time
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8")]
out = sys.argv[2]
start = time.perf_counter()
)";
const char* const PeerEpilogue = R"(
print((time.perf_counter() - start) * 1000.0)
)";

const char* const CsvPeer = R"(
import csv
with open(out, "w", encoding="utf-16-le", newline="") as f:
    w = csv.writer(f, delimiter="\t", lineterminator="\n", quoting=csv.QUOTE_NONE,
                   quotechar=None, escapechar=None)
    w.writerows(rows)
    f.write("\n")
)";

const char* const HtmlPeer = R"(
from html import escape
from string import Template
head = Template('<html><head>\n<meta http-equiv="Content-Type" content="text/html; charset=utf-16">\n'
                '<title>$title</title>\n<style>\n<!--\nTD{ font-family: "arial", "helvetica"; font-size: 10pt }\n'
                '-->\n</style>\n<table width="100%" border="1" cellpadding="2" cellspacing="2">\n')
header_cell = Template("<td><b>$text</b></td>\n")
cell = Template("<td>$text</td>\n")
with open(out, "w", encoding="utf-16") as f:
    f.write(head.substitute(title="Export"))
    for i, row in enumerate(rows):
        f.write('<tr bgcolor="#BDD6EF">\n' if i == 0 else "<tr>\n")
        t = header_cell if i == 0 else cell
        for text in row:
            f.write(t.substitute(text=escape(text) if text else "&nbsp;"))
        f.write("</tr>\n")
    f.write("</table></body></html>")
)";

const char* const XlsPeer = R"(
import xlwt
def number(text):
    for t in (text, text.replace(",", ".")):
        try:
            return float(t)
        except ValueError:
            pass
    return None
book = xlwt.Workbook()
sheet = book.add_sheet("Sheet1")
book.add_sheet("Sheet2")
book.add_sheet("Sheet3")
for r, row in enumerate(rows):
    for c, text in enumerate(row):
        v = number(text)
        sheet.write(r, c, text if v is None else v)
book.save(out)
)";

void RunPeer(benchmark::State& state, const char* body, const char* output) {
    const QString script =
        QString::fromUtf8(PeerPrologue) + QString::fromUtf8(body) + QString::fromUtf8(PeerEpilogue);
    const QString rows = RowsFile();
    double writeMs = 0.0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), script, rows, FilePath(output)});
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError(python.readAllStandardError().constData());
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        writeMs = python.readAllStandardOutput().trimmed().toDouble();
    }
    state.counters["peer_write_ms"] = writeMs;
}

template <typename Write> void RunOurs(benchmark::State& state, Write write, const char* output) {
    const TextGrid& grid = Grid();
    const QString path = FilePath(output);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!write(grid, path)) {
            state.SkipWithError("export failed");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_Csv_Ours(benchmark::State& state) {
    RunOurs(
        state, [](const auto& g, const auto& p) { return ExportGridCsv(g, p); }, "ours.csv");
}
void BM_Csv_PythonCsv(benchmark::State& state) {
    RunPeer(state, CsvPeer, "peer.csv");
}
void BM_Html_Ours(benchmark::State& state) {
    RunOurs(
        state, [](const auto& g, const auto& p) { return ExportGridHtml(g, p); }, "ours.htm");
}
void BM_Html_PythonTemplate(benchmark::State& state) {
    RunPeer(state, HtmlPeer, "peer.htm");
}
void BM_Xls_Ours(benchmark::State& state) {
    RunOurs(
        state, [](const auto& g, const auto& p) { return ExportGridXls(g, p); }, "ours.xls");
}
void BM_Xls_PythonXlwt(benchmark::State& state) {
    RunPeer(state, XlsPeer, "peer.xls");
}

BENCHMARK(BM_Csv_Ours)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv_PythonCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Html_Ours)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Html_PythonTemplate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Xls_Ours)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xls_PythonXlwt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
