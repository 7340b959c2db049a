#include "records/XlsWriter.h"

#include "platform/WholeFile.h"

#include <algorithm>
#include <cstring>

namespace {

// Record numbers of the BIFF8 records written.
enum Record : uint16_t {
    Bof = 0x0809,
    Eof = 0x000A,
    InterfaceHdr = 0x00E1,
    Mms = 0x00C1,
    InterfaceEnd = 0x00E2,
    CodePage = 0x0042,
    Dsf = 0x0161,
    TabId = 0x013D,
    FnGroupCount = 0x009C,
    WindowProtect = 0x0019,
    Protect = 0x0012,
    Password = 0x0013,
    Prot4Rev = 0x01AF,
    Prot4RevPass = 0x01BC,
    Backup = 0x0040,
    HideObj = 0x008D,
    Window1 = 0x003D,
    DateMode = 0x0022,
    Precision = 0x000E,
    RefreshAll = 0x01B7,
    BookBool = 0x00DA,
    Font = 0x0031,
    Xf = 0x00E0,
    Style = 0x0293,
    UsesElfs = 0x0160,
    BoundSheet = 0x0085,
    Country = 0x008C,
    Sst = 0x00FC,
    Continue = 0x003C,
    ExtSst = 0x00FF,
    CalcMode = 0x000D,
    CalcCount = 0x000C,
    RefMode = 0x000F,
    Iteration = 0x0011,
    Delta = 0x0010,
    SaveRecalc = 0x005F,
    DefColWidth = 0x0055,
    Dimensions = 0x0200,
    Window2 = 0x023E,
    Number = 0x0203,
    LabelSst = 0x00FD,
};

// Largest data part of one record.
constexpr std::size_t MaxRecordData = 8224;

// The cell format of every cell: the first cell XF after the 15 style XFs.
constexpr uint16_t CellXf = 15;

// Appends little-endian values to a byte buffer.
class Bytes {
public:
    explicit Bytes(std::string& out) : out(out) {}
    void U8(unsigned v) { out.push_back(static_cast<char>(v & 0xFF)); }
    void U16(unsigned v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(static_cast<uint32_t>(bits));
        U32(static_cast<uint32_t>(bits >> 32));
    }
    void Raw(const void* data, std::size_t size) {
        out.append(static_cast<const char*>(data), size);
    }
    void Zeros(std::size_t n) { out.append(n, '\0'); }
    std::size_t Size() const { return out.size(); }
    std::string& out;
};

bool IsLatin1(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// The UTF-16 units of the character at `at` of `text`: 2 for a surrogate
// pair, 0 past the end, else 1.
qsizetype WholeCharUnits(const QString& text, qsizetype at) {
    if (at >= text.size())
        return 0;
    return at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2
                                                                                               : 1;
}

// The characters of `text` from `from`, `count` of them, one byte each when
// `wide` is false, else UTF-16LE.
void AppendChars(Bytes& b, const QString& text, qsizetype from, qsizetype count, bool wide) {
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData()) + from;
    std::string& out = b.out;
    const std::size_t at = out.size();
    out.resize(at + std::size_t(count) * (wide ? 2 : 1));
    char* to = out.data() + at;
    for (qsizetype i = 0; i < count; ++i) {
        *to++ = static_cast<char>(chars[i] & 0xFF);
        if (wide)
            *to++ = static_cast<char>(chars[i] >> 8);
    }
}

// A whole record with its header.
class RecordWriter {
public:
    explicit RecordWriter(std::string& out) : b(out) {}

    // Starts a record; its length is filled in by End.
    void Begin(uint16_t id) {
        b.U16(id);
        lengthAt = b.Size();
        b.U16(0);
    }
    void End() {
        const std::size_t length = b.Size() - lengthAt - 2;
        b.out[lengthAt] = static_cast<char>(length & 0xFF);
        b.out[lengthAt + 1] = static_cast<char>(length >> 8);
    }
    // A record with 16-bit values as data.
    void Simple(uint16_t id, std::initializer_list<unsigned> values) {
        Begin(id);
        for (unsigned v : values)
            b.U16(v);
        End();
    }
    // A unicode string with an 8-bit character count (sheet and font names).
    void ShortString(const QString& text) {
        const bool wide = !IsLatin1(text);
        b.U8(static_cast<unsigned>(text.size()));
        b.U8(wide ? 1 : 0);
        AppendChars(b, text, 0, text.size(), wide);
    }

    Bytes b;

private:
    std::size_t lengthAt = 0;
};

void WriteBof(RecordWriter& w, uint16_t type) {
    w.Begin(Bof);
    w.b.U16(0x0600); // BIFF8
    w.b.U16(type);   // 0x0005 workbook globals, 0x0010 worksheet
    w.b.U16(0x0DBB); // build
    w.b.U16(0x07CC); // year
    w.b.U32(0);      // file history flags
    w.b.U32(0x06);   // lowest version that can read all records
    w.End();
}

void WriteFont(RecordWriter& w) {
    w.Begin(Font);
    w.b.U16(200);    // 10 pt in twips
    w.b.U16(0);      // no attributes
    w.b.U16(0x7FFF); // window text colour
    w.b.U16(400);    // normal weight
    w.b.U16(0);      // no super- or subscript
    w.b.U8(0);       // no underline
    w.b.U8(0);       // family
    w.b.U8(0);       // character set
    w.b.U8(0);
    w.ShortString(QStringLiteral("Arial"));
    w.End();
}

// One XF record: `style` for a style XF (parent none), else a cell XF whose
// parent is the Normal style.
void WriteXf(RecordWriter& w, bool style, unsigned usedAttributes) {
    w.Begin(Xf);
    w.b.U16(0);                       // font 0
    w.b.U16(0);                       // number format General
    w.b.U16(style ? 0xFFF5 : 0x0001); // locked; style XF, parent
    w.b.U8(0x20);                     // bottom aligned
    w.b.U8(0);                        // no rotation
    w.b.U8(0);                        // no indent
    w.b.U8(usedAttributes);           // attributes of its own
    w.b.U32(0);                       // no borders
    w.b.U32(0);                       // border colours
    w.b.U16(0x20C0);                  // pattern colours: automatic
    w.End();
}

// The shared string table in an SST record and as many CONTINUE records as
// it needs, and the EXTSST record that indexes it. `out` is the workbook
// stream so far, so its size is the stream position.
void WriteSst(std::string& out, const QStringList& strings, uint32_t total) {
    const std::size_t count = static_cast<std::size_t>(strings.size());
    // Strings per EXTSST bucket: at least 8, and no more than 128 buckets.
    const std::size_t perBucket = std::max<std::size_t>(8, (count + 127) / 128);
    struct Bucket {
        uint32_t position;
        uint16_t offset;
    };
    std::vector<Bucket> buckets;

    Bytes b(out);
    std::size_t recordStart = 0; // position of the current record's header
    auto begin = [&](uint16_t id) {
        recordStart = b.Size();
        b.U16(id);
        b.U16(0);
    };
    auto end = [&] {
        const std::size_t length = b.Size() - recordStart - 4;
        out[recordStart + 2] = static_cast<char>(length & 0xFF);
        out[recordStart + 3] = static_cast<char>(length >> 8);
    };
    auto room = [&] { return MaxRecordData - (b.Size() - recordStart - 4); };

    begin(Sst);
    b.U32(total);
    b.U32(static_cast<uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const QString& text = strings[qsizetype(i)];
        const bool wide = !IsLatin1(text);
        const std::size_t charSize = wide ? 2 : 1;
        // The header and the first whole character stay together.
        if (room() < 3 + std::size_t(WholeCharUnits(text, 0)) * charSize) {
            end();
            begin(Continue);
        }
        if (i % perBucket == 0)
            buckets.push_back(
                {static_cast<uint32_t>(b.Size()), static_cast<uint16_t>(b.Size() - recordStart)});
        b.U16(static_cast<unsigned>(text.size()));
        b.U8(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < text.size()) {
            // Readers decode each record's part of a string on its own, so a
            // part ends between whole characters, never between the two
            // halves of a surrogate pair.
            qsizetype n = std::min(static_cast<qsizetype>(room() / charSize), text.size() - done);
            if (n > 0 && done + n < text.size() && text[done + n - 1].isHighSurrogate() &&
                text[done + n].isLowSurrogate())
                --n;
            if (n == 0) {
                // The rest goes on in a CONTINUE record that starts with the
                // option flags of the remaining characters.
                end();
                begin(Continue);
                b.U8(wide ? 1 : 0);
                continue;
            }
            AppendChars(b, text, done, n, wide);
            done += n;
        }
    }
    end();

    begin(ExtSst);
    b.U16(static_cast<unsigned>(perBucket));
    for (const Bucket& bucket : buckets) {
        b.U32(bucket.position);
        b.U16(bucket.offset);
        b.U16(0);
    }
    end();
}

} // namespace

QString WorkbookCellText(const QString& text, WorkbookFormat format) {
    qsizetype length = std::min<qsizetype>(text.size(), XlsWriter::MaxTextLength);
    if (length < text.size() && text[length - 1].isHighSurrogate() && text[length].isLowSurrogate())
        --length;
    const bool xml = format == WorkbookFormat::Xlsx;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    QString out; // made only when a character must be replaced
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = units[i];
        if (c < 0xD800 && (c != 0 || !xml))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < length && QChar::isLowSurrogate(units[i + 1])) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c) || (xml && (c == 0 || c >= 0xFFFE))) {
            if (out.isNull())
                out = text.left(length);
            out[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    if (!out.isNull())
        return out;
    return length == text.size() ? text : text.left(length);
}

XlsWriter::XlsWriter(int sheetCount) {
    for (int i = 0; i < std::max(1, sheetCount); ++i)
        sheets.push_back({QStringLiteral("Sheet%1").arg(i + 1), {}});
}

void XlsWriter::Reserve(int sheet, std::size_t cells) {
    if (sheet >= 0 && sheet < SheetCount())
        sheets[std::size_t(sheet)].cells.reserve(cells);
}

bool XlsWriter::Valid(int sheet, int row, int column) const {
    return sheet >= 0 && sheet < SheetCount() && row >= 0 && row < MaxRows && column >= 0 &&
           column < MaxColumns;
}

bool XlsWriter::SetNumber(int sheet, int row, int column, double value) {
    if (!Valid(sheet, row, column))
        return false;
    sheets[std::size_t(sheet)].cells.push_back(
        {static_cast<uint16_t>(row), static_cast<uint16_t>(column), false, 0, value});
    return true;
}

bool XlsWriter::SetText(int sheet, int row, int column, const QString& text) {
    if (!Valid(sheet, row, column))
        return false;
    const QString cut = WorkbookCellText(text, WorkbookFormat::Xls);
    auto found = stringIndex.constFind(cut);
    uint32_t index;
    if (found == stringIndex.cend()) {
        index = static_cast<uint32_t>(strings.size());
        strings.append(cut);
        stringIndex.insert(cut, index);
    } else {
        index = found.value();
    }
    sheets[std::size_t(sheet)].cells.push_back(
        {static_cast<uint16_t>(row), static_cast<uint16_t>(column), true, index, 0.0});
    return true;
}

std::string XlsWriter::Stream() const {
    // Each sheet's cells in row and column order, the last one set winning.
    // Cells set in that order already (as the exports do) are used as they
    // are.
    const auto before = [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    std::vector<std::vector<Cell>> reordered(sheets.size());
    std::vector<const std::vector<Cell>*> sorted;
    uint32_t total = 0;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const std::vector<Cell>& cells = sheets[s].cells;
        const bool inOrder =
            std::adjacent_find(cells.begin(), cells.end(), [&](const Cell& a, const Cell& b) {
                return !before(a, b);
            }) == cells.end();
        if (inOrder) {
            sorted.push_back(&cells);
        } else {
            std::vector<Cell> copy = cells;
            std::stable_sort(copy.begin(), copy.end(), before);
            std::vector<Cell>& unique = reordered[s];
            unique.reserve(copy.size());
            for (const Cell& cell : copy) {
                if (!unique.empty() && unique.back().row == cell.row &&
                    unique.back().column == cell.column)
                    unique.back() = cell;
                else
                    unique.push_back(cell);
            }
            sorted.push_back(&unique);
        }
        for (const Cell& cell : *sorted.back())
            total += cell.text ? 1 : 0;
    }

    std::string out;
    out.reserve(4096 + std::size_t(strings.size()) * 16 + [&] {
        std::size_t n = 0;
        for (const auto* cells : sorted)
            n += cells->size() * 18;
        return n;
    }());
    RecordWriter w(out);

    // Workbook globals.
    WriteBof(w, 0x0005);
    w.Simple(InterfaceHdr, {1200});
    w.Simple(Mms, {0});
    w.Simple(InterfaceEnd, {});
    w.Simple(CodePage, {1200}); // UTF-16
    w.Simple(Dsf, {0});
    w.Begin(TabId);
    for (int i = 0; i < SheetCount(); ++i)
        w.b.U16(unsigned(i + 1));
    w.End();
    w.Simple(FnGroupCount, {14});
    w.Simple(WindowProtect, {0});
    w.Simple(Protect, {0});
    w.Simple(Password, {0});
    w.Simple(Prot4Rev, {0});
    w.Simple(Prot4RevPass, {0});
    w.Simple(Backup, {0});
    w.Simple(HideObj, {0});
    // Window position and size, flags (horizontal and vertical scroll bars,
    // sheet tabs), active sheet, first visible tab, selected tabs, tab ratio.
    w.Simple(Window1, {0x0000, 0x0000, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258});
    w.Simple(DateMode, {0}); // dates count from 1900
    w.Simple(Precision, {1});
    w.Simple(RefreshAll, {0});
    w.Simple(BookBool, {0});
    // Font 4 does not exist in this format; four fonts fill 0 to 3.
    for (int i = 0; i < 4; ++i)
        WriteFont(w);
    // 15 style XFs (the Normal style first), then the one cell XF.
    WriteXf(w, true, 0x00);
    for (int i = 1; i < 15; ++i)
        WriteXf(w, true, 0xF4);
    WriteXf(w, false, 0x00);
    w.Begin(Style);
    w.b.U16(0x8000); // built-in style of XF 0
    w.b.U8(0);       // Normal
    w.b.U8(0xFF);    // no outline level
    w.End();
    w.Simple(UsesElfs, {0});
    std::vector<std::size_t> sheetPositionAt;
    for (const Sheet& sheet : sheets) {
        w.Begin(BoundSheet);
        sheetPositionAt.push_back(out.size());
        w.b.U32(0); // stream position of the sheet's BOF, set below
        w.b.U8(0);  // visible
        w.b.U8(0);  // worksheet
        w.ShortString(sheet.name);
        w.End();
    }
    w.Simple(Country, {1, 1});
    WriteSst(out, strings, total);
    w.Simple(Eof, {});

    // Worksheets.
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const uint32_t position = static_cast<uint32_t>(out.size());
        for (int i = 0; i < 4; ++i)
            out[sheetPositionAt[s] + std::size_t(i)] = static_cast<char>(position >> (8 * i));
        const std::vector<Cell>& cells = *sorted[s];

        WriteBof(w, 0x0010);
        w.Simple(CalcMode, {1});
        w.Simple(CalcCount, {100});
        w.Simple(RefMode, {1});
        w.Simple(Iteration, {0});
        w.Begin(Delta);
        w.b.F64(0.001);
        w.End();
        w.Simple(SaveRecalc, {1});
        w.Simple(DefColWidth, {8});

        w.Begin(Dimensions);
        if (cells.empty()) {
            w.b.Zeros(12);
        } else {
            const auto [first, last] =
                std::minmax_element(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
                    return a.column < b.column;
                });
            w.b.U32(cells.front().row);
            w.b.U32(uint32_t(cells.back().row) + 1);
            w.b.U16(first->column);
            w.b.U16(unsigned(last->column) + 1);
            w.b.U16(0);
        }
        w.End();

        for (const Cell& cell : cells) {
            // The cell records are most of the file: each is put together
            // whole and appended at once.
            unsigned char record[18];
            const auto put16 = [&](int at, unsigned v) {
                record[at] = static_cast<unsigned char>(v & 0xFF);
                record[at + 1] = static_cast<unsigned char>(v >> 8);
            };
            put16(4, cell.row);
            put16(6, cell.column);
            put16(8, CellXf);
            if (cell.text) {
                put16(0, LabelSst);
                put16(2, 10);
                put16(10, cell.sst & 0xFFFF);
                put16(12, cell.sst >> 16);
                out.append(reinterpret_cast<const char*>(record), 14);
            } else {
                uint64_t bits;
                std::memcpy(&bits, &cell.number, sizeof bits);
                put16(0, Number);
                put16(2, 14);
                for (int i = 0; i < 8; ++i)
                    record[10 + i] = static_cast<unsigned char>(bits >> (8 * i));
                out.append(reinterpret_cast<const char*>(record), 18);
            }
        }

        // Gridlines, headings, zero values, default grid colour, outline
        // symbols; the first sheet selected and shown.
        w.Begin(Window2);
        w.b.U16(s == 0 ? 0x06B6 : 0x00B6);
        w.b.U16(0);    // top row
        w.b.U16(0);    // left column
        w.b.U32(0x40); // grid colour index
        w.b.U16(0);    // zoom in page break preview: default
        w.b.U16(0);    // zoom in normal view: default
        w.b.U32(0);
        w.End();
        w.Simple(Eof, {});
    }
    return out;
}

QByteArray XlsWriter::WorkbookStream() const {
    const std::string stream = Stream();
    return QByteArray(stream.data(), qsizetype(stream.size()));
}

QByteArray XlsWriter::FileBytes() const {
    return CompoundFile(WorkbookStream());
}

bool XlsWriter::Save(const QString& fileName, QString* error) const {
    const std::string stream = Stream();
    const CompoundParts parts = CompoundLayout(stream.size());
    const std::string padding(parts.padding, '\0');

    platform::WholeFileWriter file;
    if (file.Open(fileName) && file.Write(parts.head) && file.Write(stream) &&
        file.Write(padding) && file.Write(parts.tail) && file.Commit())
        return true;
    if (error)
        *error = file.ErrorString();
    return false;
}

namespace {

constexpr uint32_t SectorSize = 512;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FreeSector = 0xFFFFFFFF;
constexpr uint32_t FatSector = 0xFFFFFFFD;
constexpr uint32_t DifatSector = 0xFFFFFFFC;
constexpr uint32_t NoStream = 0xFFFFFFFF;
constexpr uint32_t HeaderDifatEntries = 109;
constexpr uint32_t EntriesPerSector = SectorSize / 4;
constexpr uint32_t MiniStreamCutoff = 4096;

// One 128-byte directory entry.
void DirectoryEntry(Bytes& b, const QString& name, uint8_t type, uint32_t child, uint32_t start,
                    uint32_t size) {
    const std::size_t begin = b.Size();
    for (QChar c : name)
        b.U16(c.unicode());
    b.U16(0);
    b.Zeros(64 - (b.Size() - begin));
    b.U16(static_cast<unsigned>((name.size() + 1) * 2));
    b.U8(type);
    b.U8(1); // black in the red-black tree
    b.U32(NoStream);
    b.U32(NoStream);
    b.U32(child);
    b.Zeros(16); // class id
    b.U32(0);    // state bits
    b.Zeros(16); // creation and modification times
    b.U32(start);
    b.U32(size);
    b.U32(0); // high part of the size
}

void EmptyEntry(Bytes& b) {
    b.Zeros(64 + 2 + 2);
    b.U32(NoStream);
    b.U32(NoStream);
    b.U32(NoStream);
    b.Zeros(16 + 4 + 16 + 4 + 4 + 4);
}

} // namespace

CompoundParts CompoundLayout(std::size_t streamLength) {
    const uint32_t streamSize =
        std::max<uint32_t>(static_cast<uint32_t>(streamLength), MiniStreamCutoff);
    const uint32_t streamSectors = (streamSize + SectorSize - 1) / SectorSize;
    const uint32_t directorySectors = 1;

    // FAT sectors and DIFAT sectors enough to map every sector, themselves
    // included.
    uint32_t fatSectors = 1;
    uint32_t difatSectors = 0;
    for (;;) {
        difatSectors =
            fatSectors > HeaderDifatEntries
                ? (fatSectors - HeaderDifatEntries + EntriesPerSector - 2) / (EntriesPerSector - 1)
                : 0;
        const uint32_t total = streamSectors + directorySectors + fatSectors + difatSectors;
        const uint32_t needed = (total + EntriesPerSector - 1) / EntriesPerSector;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }

    // Sector order: the stream, the directory, the FAT, the DIFAT.
    const uint32_t directoryStart = streamSectors;
    const uint32_t fatStart = directoryStart + directorySectors;
    const uint32_t difatStart = fatStart + fatSectors;
    const uint32_t totalSectors = difatStart + difatSectors;

    CompoundParts parts;
    Bytes b(parts.head);

    // Header.
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    b.Raw(signature, sizeof signature);
    b.Zeros(16);   // class id
    b.U16(0x003E); // minor version
    b.U16(0x0003); // major version 3: 512-byte sectors
    b.U16(0xFFFE); // little-endian
    b.U16(9);      // sector size 2^9
    b.U16(6);      // mini sector size 2^6
    b.Zeros(6);
    b.U32(0); // directory sectors (always 0 in version 3)
    b.U32(fatSectors);
    b.U32(directoryStart);
    b.U32(0); // transactions
    b.U32(MiniStreamCutoff);
    b.U32(EndOfChain); // no mini FAT
    b.U32(0);
    b.U32(difatSectors ? difatStart : EndOfChain);
    b.U32(difatSectors);
    for (uint32_t i = 0; i < HeaderDifatEntries; ++i)
        b.U32(i < fatSectors ? fatStart + i : FreeSector);

    // The stream follows, padded to whole sectors.
    parts.padding = std::size_t(streamSectors) * SectorSize - streamLength;

    parts.tail.reserve(std::size_t(SectorSize) * (totalSectors - streamSectors));
    Bytes t(parts.tail);
    // Directory: the root, the workbook stream, two empty entries.
    DirectoryEntry(t, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    DirectoryEntry(t, QStringLiteral("Workbook"), 2, NoStream, 0, streamSize);
    EmptyEntry(t);
    EmptyEntry(t);

    // FAT.
    for (uint32_t i = 0; i < fatSectors * EntriesPerSector; ++i) {
        uint32_t entry = FreeSector;
        if (i < streamSectors)
            entry = i + 1 < streamSectors ? i + 1 : EndOfChain;
        else if (i < fatStart)
            entry = EndOfChain; // the one directory sector
        else if (i < difatStart)
            entry = FatSector;
        else if (i < totalSectors)
            entry = DifatSector;
        t.U32(entry);
    }

    // DIFAT sectors: the FAT sectors past the header's 109, then the next
    // DIFAT sector.
    for (uint32_t d = 0; d < difatSectors; ++d) {
        for (uint32_t k = 0; k < EntriesPerSector - 1; ++k) {
            const uint32_t fat = HeaderDifatEntries + d * (EntriesPerSector - 1) + k;
            t.U32(fat < fatSectors ? fatStart + fat : FreeSector);
        }
        t.U32(d + 1 < difatSectors ? difatStart + d + 1 : EndOfChain);
    }
    return parts;
}

QByteArray CompoundFile(const QByteArray& stream) {
    const CompoundParts parts = CompoundLayout(std::size_t(stream.size()));
    QByteArray file;
    file.reserve(qsizetype(parts.head.size() + std::size_t(stream.size()) + parts.padding +
                           parts.tail.size()));
    file.append(parts.head.data(), qsizetype(parts.head.size()));
    file.append(stream);
    file.append(qsizetype(parts.padding), '\0');
    file.append(parts.tail.data(), qsizetype(parts.tail.size()));
    return file;
}
