#include "records/TableExport.h"

#include "data/ParseNumber.h"
#include "platform/Utf16File.h"
#include "records/AnySepNumber.h"
#include "records/XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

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

// The Office Open XML workbook: the same cells through libxlsxwriter, written
// to a temporary file beside the target and renamed over it only when
// libxlsxwriter reports the whole file written.
bool ExportXlsx(const TableCells& grid, const QString& fileName, QString* error) {
    const QFileInfo target(fileName);
    QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    if (!reserve.open()) {
        if (error)
            *error = reserve.errorString();
        return false;
    }
    reserve.setAutoRemove(false);
    const QString temporary = reserve.fileName();
    const QByteArray temporaryPath = QFile::encodeName(temporary);
    reserve.close();

    // The workbook object owns the name until it is closed, and the
    // temporary file is removed when anything fails.
    auto fail = [&](const QString& why) {
        QFile::remove(temporary);
        if (error)
            *error = why;
        return false;
    };

    lxw_workbook* workbook = workbook_new(temporaryPath.constData());
    if (!workbook)
        return fail(QStringLiteral("The workbook could not be created"));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    workbook_add_worksheet(workbook, nullptr);
    workbook_add_worksheet(workbook, nullptr);

    const int rows = grid.Rows();
    const int columns = grid.Columns();
    const QString separator = LocaleDecimalSeparator();
    lxw_error cellError = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (int r = 0; r < rows && cellError == LXW_NO_ERROR; ++r) {
        for (int c = 0; c < columns && cellError == LXW_NO_ERROR; ++c) {
            const QString& text = grid.Text(r, c);
            bool ok = false;
            const double number = StrToFloatAnySep(text, separator, ok);
            cellError =
                ok ? worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), number, nullptr)
                   : worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                            text.toUtf8().constData(), nullptr);
        }
    }
    const lxw_error closed = workbook_close(workbook);
    if (cellError != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(cellError)));
    if (closed != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(closed)));
    // The temporary file was created private; the workbook gets the
    // permissions of the file it replaces, or those of a new file.
    struct stat existing {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(fileName).constData(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(temporaryPath.constData(), mode);
    // rename() replaces the target in one step.
    if (std::rename(temporaryPath.constData(), QFile::encodeName(fileName).constData()) != 0)
        return fail(QStringLiteral("The file could not be put in place"));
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

bool ExportGridCsv(const TableCells& grid, const QString& fileName) {
    platform::Utf16Writer out;
    if (!out.Open(ExportFileName(ExportKind::Csv, fileName)))
        return false;
    const int rows = grid.Rows();
    const int columns = grid.Columns();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            out.Write(grid.Text(r, c));
            out.Write(c + 1 < columns ? u'\t' : u'\n');
        }
    }
    out.Write(u'\n');
    return out.Commit();
}

bool ExportGridHtml(const TableCells& grid, const QString& fileName) {
    platform::Utf16Writer out;
    if (!out.Open(ExportFileName(ExportKind::Html, fileName)))
        return false;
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
    return out.Commit();
}

bool ExportGridXls(const TableCells& grid, const QString& fileName, QString* error) {
    const QString name = ExportFileName(ExportKind::Xls, fileName);
    if (IsXlsxName(name))
        return ExportXlsx(grid, name, error);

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
            if (ok)
                workbook.SetNumber(0, r, c, number);
            else
                workbook.SetText(0, r, c, text);
        }
    }
    return workbook.Save(name, error);
}
