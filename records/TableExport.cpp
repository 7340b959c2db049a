#include "records/TableExport.h"

#include "data/ParseNumber.h"
#include "lang/Lang.h"
#include "platform/CNumericLocale.h"
#include "platform/Utf16File.h"
#include "platform/WholeFile.h"
#include "records/AnySepNumber.h"
#include "records/XlsWriter.h"
#include "records/XlsxCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/resource.h>
#include <sys/statvfs.h>

#include <xlsxwriter.h>

namespace {

// True when a cell of a workbook holds only the first part of `text`.
bool IsCutInWorkbook(const QString& text) {
    return text.size() > XlsWriter::MaxTextLength;
}

// HTML text of a cell: the four characters that would end the text or start
// markup escaped, an empty cell as a non-breaking space.
void AppendHtmlCell(platform::Utf16Writer& out, QStringView text) {
    if (text.isEmpty()) {
        out.Write(u"&nbsp;");
        return;
    }
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t* entity = nullptr;
        switch (c) {
        case u'&':
            entity = u"&amp;";
            break;
        case u'<':
            entity = u"&lt;";
            break;
        case u'>':
            entity = u"&gt;";
            break;
        case u'"':
            entity = u"&quot;";
            break;
        default:
            continue;
        }
        out.Write(text.sliced(plain, i - plain));
        out.Write(QStringView(entity));
        plain = i + 1;
    }
    out.Write(text.sliced(plain));
}

// Why the library's part, or the archive, of `cutSize` bytes was cut short,
// in the system's words where they can be told: the library does not keep
// the reasons of the writes it lets fail. A part that reached the largest
// file this process may write was stopped by that limit. A part larger than
// what the temporary folder `folder` still has free, now that the library has
// closed and removed its parts, ran out of room there.
QString CutWorkbookReason(qint64 cutSize, const QString& what, const QString& folder) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        quint64(cutSize) >= quint64(limit.rlim_cur))
        return QString::fromLocal8Bit(std::strerror(EFBIG));
    struct statvfs space {};
    if (cutSize > 0 && ::statvfs(QFile::encodeName(folder).constData(), &space) == 0 &&
        quint64(space.f_bavail) * space.f_frsize < quint64(cutSize))
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    return QStringLiteral("The workbook was not written whole (%1)").arg(what);
}

// A failure the library reports itself: the system's reason when the last
// failed call left one that says why a file could not be written, else the
// library's own text.
QString WorkbookLibraryReason(lxw_error failure, int systemError) {
    switch (systemError) {
    case EFBIG:
    case ENOSPC:
    case EDQUOT:
    case EIO:
        return QString::fromLocal8Bit(std::strerror(systemError));
    default:
        return QString::fromUtf8(lxw_strerror(failure));
    }
}

// The folder the workbook is made in: TMPDIR when it names a folder, else
// /tmp, as the C library chooses its temporary folder. When neither is a
// folder, none is used (the workbook is not made in whatever folder an empty
// path leads to) and `error` names the folder TMPDIR asks for.
QString WorkbookFolder(QString& error) {
    const QString asked = qEnvironmentVariable("TMPDIR");
    const QString fallback = QStringLiteral("/tmp");
    for (const QString& candidate : {asked, fallback}) {
        const QFileInfo folder(candidate);
        if (!candidate.isEmpty() && folder.isDir())
            return folder.canonicalFilePath();
    }
    error = TranslateFormat(QStringLiteral("The temporary folder %s does not exist"),
                            asked.isEmpty() ? fallback : asked);
    return {};
}

// Office Open XML reads "_x" with four hex digits and "_" as an escaped
// character. So that a reader shows the text as it stands, every "_" that
// begins "_x" and four hex digits is written as the escape of "_",
// "_x005F_", whatever follows the digits: the library writes a control
// character there as an escape that begins with "_".
bool BeginsEscapeLikeRun(QStringView text, qsizetype at) {
    if (at + 6 > text.size() || text[at] != u'_' || text[at + 1] != u'x')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const char16_t c = text[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// `shown`, a cell text as WorkbookCellText gives it, as the library is to be
// given it: in UTF-8 with the escapes above. The library takes texts of up to
// XlsWriter::MaxTextLength characters, escapes counted; a text its escapes
// would take past that is cut before the first character that does not fit,
// and `cut` is set.
QByteArray XlsxLibraryText(const QString& shown, bool& cut) {
    static const QString EscapeStart = QStringLiteral("_x");
    if (!shown.contains(EscapeStart))
        return shown.toUtf8();
    static const QString EscapedUnderscore = QStringLiteral("_x005F_");
    QString escaped;
    escaped.reserve(shown.size() + 64);
    qsizetype characters = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const bool pair =
            shown[i].isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate();
        const bool escape = BeginsEscapeLikeRun(shown, i);
        characters += escape ? EscapedUnderscore.size() : 1;
        if (characters > XlsWriter::MaxTextLength) {
            cut = true;
            break;
        }
        if (escape) {
            escaped += EscapedUnderscore;
        } else {
            escaped += shown[i];
            if (pair)
                escaped += shown[++i];
        }
    }
    return escaped.toUtf8();
}

// The Office Open XML workbook: the same cells through libxlsxwriter, which
// writes to a file of its own choosing. It writes into a temporary file in
// the temporary folder (WorkbookFolder), with its own temporary parts beside
// it, so that an export cut short leaves nothing in the user's folder. The
// finished workbook is then read back and checked whole, since the library
// does not check the writes of its own temporary parts, and only then copied
// into the target through the same whole-file writer as the other exports,
// so that it is refused, kept whole and given permissions in the same way.
bool ExportXlsx(const TableCells& grid, const QString& fileName, QString* error, int& cutTexts) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Checked before the work, started only after it: the whole-file
    // writer's temporary file stands beside the target.
    platform::WholeFileWriter target;
    if (!target.Open(fileName))
        return fail(target.ErrorString());
    target.Cancel();

    QString folderError;
    const QString folder = WorkbookFolder(folderError);
    if (folder.isEmpty())
        return fail(folderError);
    // A failure here is the temporary folder's, which the reason names: the
    // reason alone would read as the target's.
    QTemporaryFile workbookFile(folder + QStringLiteral("/k740-export-XXXXXX.xlsx"));
    if (!workbookFile.open())
        return fail(folder + QStringLiteral(": ") + workbookFile.errorString());
    const QByteArray workbookPath = QFile::encodeName(workbookFile.fileName());
    QByteArray partsFolder = QFile::encodeName(folder);

    // libxlsxwriter writes numbers with printf, which follows the numeric
    // locale: under a decimal comma the sheet would hold "0,12", which no
    // reader takes for 0.12.
    const platform::CNumericLocale cNumbers;
    lxw_workbook_options options{};
    options.tmpdir = partsFolder.data();
    lxw_workbook* workbook = workbook_new_opt(workbookPath.constData(), &options);
    if (!workbook)
        return fail(QStringLiteral("The workbook could not be created"));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    workbook_add_worksheet(workbook, nullptr);
    workbook_add_worksheet(workbook, nullptr);

    const int rows = grid.Rows();
    const int columns = grid.Columns();
    const QString separator = LocaleDecimalSeparator();
    // What the workbook must hold when it is read back.
    XlsxCells given;
    lxw_error cellError = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (int r = 0; r < rows && cellError == LXW_NO_ERROR; ++r) {
        for (int c = 0; c < columns && cellError == LXW_NO_ERROR; ++c) {
            const QString& text = grid.Text(r, c);
            bool ok = false;
            const double number = StrToFloatAnySep(text, separator, ok);
            if (ok) {
                cellError =
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), number, nullptr);
                ++given.cells;
                continue;
            }
            bool escapesCut = false;
            const QByteArray utf8 =
                XlsxLibraryText(WorkbookCellText(text, WorkbookFormat::Xlsx), escapesCut);
            cutTexts += IsCutInWorkbook(text) || escapesCut ? 1 : 0;
            cellError = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(),
                                               nullptr);
            // An empty text makes no cell.
            if (!utf8.isEmpty()) {
                ++given.cells;
                ++given.texts;
            }
        }
    }
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    const int closeErrno = errno;
    if (cellError != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(cellError)));
    if (closed != LXW_NO_ERROR)
        return fail(WorkbookLibraryReason(closed, closeErrno));

    // libxlsxwriter wrote through a name of its own; read what it wrote.
    QFile written(workbookFile.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return fail(written.errorString());
    const QByteArray bytes = written.readAll();
    if (written.error() != QFileDevice::NoError)
        return fail(written.errorString());
    QString cut;
    qint64 cutSize = 0;
    if (!XlsxIsWhole(bytes, given, &cut, &cutSize))
        return fail(CutWorkbookReason(cutSize, cut, folder));

    if (!target.Open(fileName) || !target.Write(bytes) || !target.Commit())
        return fail(target.ErrorString());
    return true;
}

} // namespace

QString ExportFileName(ExportKind kind, const QString& fileName) {
    QLatin1StringView lower;
    QLatin1StringView upper;
    switch (kind) {
    case ExportKind::Csv:
        lower = QLatin1StringView(".csv");
        upper = QLatin1StringView(".CSV");
        break;
    case ExportKind::Html:
        lower = QLatin1StringView(".htm");
        upper = QLatin1StringView(".HTM");
        break;
    case ExportKind::Xls:
        lower = QLatin1StringView(".xls");
        upper = QLatin1StringView(".XLS");
        break;
    }
    if (fileName.contains(lower) || fileName.contains(upper))
        return fileName;
    return fileName + lower;
}

bool IsXlsxName(const QString& fileName) {
    return ExportFileName(ExportKind::Xls, fileName)
        .endsWith(QLatin1StringView(".xlsx"), Qt::CaseInsensitive);
}

namespace {

// A character that would end a CSV cell or row: TAB and the line breaks.
bool BreaksCsvCell(QChar c) {
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// Writes `text` as a CSV cell: a TAB or line break in it becomes a blank, so
// that every row keeps its fields on one line.
void WriteCsvCell(platform::Utf16Writer& out, const QString& text) {
    if (std::none_of(text.begin(), text.end(), BreaksCsvCell)) {
        out.Write(text);
        return;
    }
    QString cell = text;
    for (QChar& c : cell) {
        if (BreaksCsvCell(c))
            c = u' ';
    }
    out.Write(cell);
}

} // namespace

namespace {

// Commits `out`, or gives the writer's reason for a failure in `error`.
bool Finish(platform::Utf16Writer& out, QString* error) {
    if (out.Commit())
        return true;
    if (error)
        *error = out.ErrorString();
    return false;
}

} // namespace

bool ExportGridCsv(const TableCells& grid, const QString& fileName, QString* error) {
    platform::Utf16Writer out;
    if (!out.Open(ExportFileName(ExportKind::Csv, fileName)))
        return Finish(out, error);
    const int rows = grid.Rows();
    const int columns = grid.Columns();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            WriteCsvCell(out, grid.Text(r, c));
            out.Write(c + 1 < columns ? u'\t' : u'\n');
        }
    }
    out.Write(u'\n');
    return Finish(out, error);
}

bool ExportGridHtml(const TableCells& grid, const QString& fileName, QString* error) {
    platform::Utf16Writer out;
    if (!out.Open(ExportFileName(ExportKind::Html, fileName)))
        return Finish(out, error);
    const int rows = grid.Rows();
    const int columns = grid.Columns();
    out.Write(u'\xFEFF');
    out.Write(u"<html><head>\n"
              u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\">\n"
              u"<title>Export</title>\n"
              u"<style>\n"
              u"<!--\n"
              u"TD{ font-family: \"arial\", \"helvetica\"; font-size: 10pt }\n"
              u"-->\n"
              u"</style>\n"
              u"<table width=\"100%\" border=\"1\" cellpadding=\"2\" cellspacing=\"2\">\n");
    for (int r = 0; r < rows; ++r) {
        const bool header = r == 0;
        out.Write(header ? QStringView(u"<tr bgcolor=\"#BDD6EF\">\n") : QStringView(u"<tr>\n"));
        for (int c = 0; c < columns; ++c) {
            out.Write(header ? QStringView(u"<td><b>") : QStringView(u"<td>"));
            AppendHtmlCell(out, grid.Text(r, c));
            out.Write(header ? QStringView(u"</b></td>\n") : QStringView(u"</td>\n"));
        }
        out.Write(u"</tr>\n");
    }
    out.Write(u"</table></body></html>");
    return Finish(out, error);
}

namespace {

// The workbook export; `cutTexts` counts the texts cut to what a cell holds.
bool ExportWorkbook(const TableCells& grid, const QString& fileName, QString* error,
                    int& cutTexts) {
    const QString name = ExportFileName(ExportKind::Xls, fileName);
    if (IsXlsxName(name))
        return ExportXlsx(grid, name, error, cutTexts);

    XlsWriter workbook(3);
    const int rows = grid.Rows();
    const int columns = grid.Columns();
    if (rows > XlsWriter::MaxRows || columns > XlsWriter::MaxColumns) {
        if (error)
            *error = QStringLiteral("The table has more rows or columns than the workbook holds");
        return false;
    }
    workbook.Reserve(0, std::size_t(rows) * std::size_t(columns));
    const QString separator = LocaleDecimalSeparator();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QString& text = grid.Text(r, c);
            bool ok = false;
            const double number = StrToFloatAnySep(text, separator, ok);
            if (ok) {
                workbook.SetNumber(0, r, c, number);
            } else {
                cutTexts += IsCutInWorkbook(text) ? 1 : 0;
                workbook.SetText(0, r, c, text);
            }
        }
    }
    return workbook.Save(name, error);
}

} // namespace

bool ExportGridXls(const TableCells& grid, const QString& fileName, QString* error, int* cutTexts) {
    int cut = 0;
    const bool written = ExportWorkbook(grid, fileName, error, cut);
    if (cutTexts)
        *cutTexts = written ? cut : 0;
    return written;
}
