// The read-back check of .xlsx workbooks: a zip archive that is not whole,
// and a sound archive around a part that is cut short or has lost a piece.
#include "records/XlsxCheck.h"
#include "records/AnySepNumber.h"
#include "records/TableExport.h"
#include "records/ZipArchive.h"
#include "tests/records/ExportSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An archive of `members`, each stored as it is or deflated, laid out as a
// zip writer lays one out.
using Members = std::vector<std::pair<QString, QByteArray>>;

void Put16(QByteArray& bytes, quint32 value) {
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8 & 0xFF));
}

void Put32(QByteArray& bytes, quint32 value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

QByteArray Deflate(const QByteArray& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray Zip(const Members& members, bool deflated) {
    QByteArray archive;
    QByteArray directory;
    for (const auto& member : members) {
        const QByteArray name = member.first.toUtf8();
        const QByteArray& data = member.second;
        const QByteArray packed = deflated ? Deflate(data) : data;
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(archive.size());
        for (QByteArray* header : {&archive, &directory}) {
            const bool central = header == &directory;
            Put32(*header, central ? 0x02014b50 : 0x04034b50);
            if (central)
                Put16(*header, 20); // made by
            Put16(*header, 20);     // needed to extract
            Put16(*header, 0);      // flags
            Put16(*header, deflated ? 8 : 0);
            Put32(*header, 0); // time and date
            Put32(*header, crc);
            Put32(*header, quint32(packed.size()));
            Put32(*header, quint32(data.size()));
            Put16(*header, quint32(name.size()));
            Put16(*header, 0); // extra field
            if (central) {
                Put16(*header, 0); // comment
                Put16(*header, 0); // disk
                Put16(*header, 0); // internal attributes
                Put32(*header, 0); // external attributes
                Put32(*header, offset);
            }
            header->append(name);
        }
        archive.append(packed);
    }
    const quint32 start = quint32(archive.size());
    archive.append(directory);
    Put32(archive, 0x06054b50);
    Put32(archive, 0); // disks
    Put16(archive, quint32(members.size()));
    Put16(archive, quint32(members.size()));
    Put32(archive, quint32(directory.size()));
    Put32(archive, start);
    Put16(archive, 0); // comment
    return archive;
}

// What the export hands the library for `grid`.
XlsxCells CellsOf(const TextGrid& grid) {
    XlsxCells cells;
    for (const QStringList& row : grid.rows) {
        for (const QString& text : row) {
            bool number = false;
            StrToFloatAnySep(text, number);
            cells.cells += number || !text.isEmpty() ? 1 : 0;
            cells.texts += !number && !text.isEmpty() ? 1 : 0;
        }
    }
    return cells;
}

class XlsxCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = dir.filePath(QStringLiteral("whole.xlsx"));
        QString error;
        ASSERT_TRUE(ExportGridXls(grid, path, &error)) << error.toStdString();
        workbook = Contents(path);
        ASSERT_TRUE(ReadZipArchive(
            workbook,
            [this](const QString& name, const QByteArray& contents) {
                members.emplace_back(name, contents);
                return true;
            },
            &error))
            << error.toStdString();
    }

    // The index of the member called `name`.
    std::size_t Member(const char* name) const {
        for (std::size_t i = 0; i < members.size(); ++i)
            if (members[i].first == QLatin1StringView(name))
                return i;
        ADD_FAILURE() << "no member " << name;
        return 0;
    }

    QTemporaryDir dir;
    const TextGrid grid = SampleGrid(200);
    QByteArray workbook;
    Members members;
};

TEST_F(XlsxCheckTest, APartCutInASoundArchiveIsFound) {
    const XlsxCells expected = CellsOf(grid);
    ASSERT_GT(expected.texts, 0);
    for (const bool deflated : {false, true}) {
        SCOPED_TRACE(deflated ? "deflated" : "stored");
        EXPECT_TRUE(XlsxIsWhole(Zip(members, deflated), expected));
        // Any part cut short, as a write stopped by a limit leaves it.
        for (std::size_t i = 0; i < members.size(); ++i) {
            for (const qsizetype kept :
                 {qsizetype(0), members[i].second.size() / 2, members[i].second.size() - 10}) {
                SCOPED_TRACE(members[i].first.toStdString() + " cut to " + std::to_string(kept));
                Members cut = members;
                cut[i].second.truncate(kept);
                QString why;
                qint64 cutSize = -1;
                EXPECT_FALSE(XlsxIsWhole(Zip(cut, deflated), expected, &why, &cutSize));
                EXPECT_TRUE(why.startsWith(members[i].first)) << why.toStdString();
                EXPECT_EQ(cutSize, kept);
            }
        }
    }
    // A piece lost in the middle of a part, which still ends as it should:
    // a cell of the sheet, a string of the string table.
    const struct {
        const char* member;
        const char* from;
        const char* to;
    } holes[] = {
        {"xl/worksheets/sheet1.xml", "<c r=\"C100\"", "<c r=\"D100\""},
        {"xl/sharedStrings.xml", "<si><t>00:01:40", "<si><t>00:01:41"},
    };
    for (const auto& hole : holes) {
        SCOPED_TRACE(hole.from);
        Members holed = members;
        QByteArray& part = holed[Member(hole.member)].second;
        const qsizetype from = part.indexOf(hole.from);
        const qsizetype to = part.indexOf(hole.to);
        ASSERT_GT(from, 0);
        ASSERT_GT(to, from);
        part.remove(from, to - from);
        EXPECT_FALSE(XlsxIsWhole(Zip(holed, true), expected));
    }
    // More or fewer cells than the export gave.
    EXPECT_FALSE(XlsxIsWhole(workbook, {expected.cells + 1, expected.texts}));
    EXPECT_FALSE(XlsxIsWhole(workbook, {expected.cells, expected.texts - 1}));
    EXPECT_TRUE(XlsxIsWhole(workbook, expected));
}

TEST_F(XlsxCheckTest, AnArchiveThatIsNotWholeIsFound) {
    const XlsxCells expected = CellsOf(grid);
    // Cut anywhere, as a size limit or a full disk cuts the archive.
    for (qsizetype kept = 0; kept < workbook.size(); ++kept) {
        qint64 cutSize = -1;
        ASSERT_FALSE(XlsxIsWhole(workbook.left(kept), expected, nullptr, &cutSize)) << kept;
        ASSERT_EQ(cutSize, kept);
    }
    EXPECT_FALSE(XlsxIsWhole(workbook + QByteArray("more"), expected));

    // A changed byte in a part's stored or deflated data: the XML still reads
    // as whole, the CRC-32 does not match or the data does not inflate.
    const std::size_t sheet = Member("xl/worksheets/sheet1.xml");
    for (const bool deflated : {false, true}) {
        SCOPED_TRACE(deflated ? "deflated" : "stored");
        const QByteArray sound = Zip(members, deflated);
        ASSERT_TRUE(XlsxIsWhole(sound, expected));
        QByteArray packed = members[sheet].second;
        if (deflated)
            packed = Deflate(packed);
        const qsizetype at = sound.indexOf(packed) + packed.size() / 2;
        for (const char change : {'\x01', '\x10', '\x80'}) {
            QByteArray changed = sound;
            changed[at] = char(changed[at] ^ change);
            EXPECT_FALSE(XlsxIsWhole(changed, expected)) << int(change);
        }
    }
}

} // namespace
