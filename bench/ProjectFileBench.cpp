// Saving and loading a 60-branch project file, beside Qt's own XML stream
// writer and reader handling the same elements as UTF-16 text.
//
// The project file is written whole or not at all (a temporary file, synced
// and renamed over the target). The reference is measured both that way
// (QSaveFile, the same guarantee) and as a plain QFile write without one. The
// files lie in memory (/dev/shm) where there is one.
#include "data/DeviceText.h"
#include "data/ProjectFile.h"
#include "data/ProjectImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>

namespace {

// In memory where the system offers it, so that the disk's own time does not
// drown the difference between the two writers and readers.
QTemporaryDir& Folder() {
    // Made once, on the first call. The XXXXXX part of the template becomes a unique name. The
    // folder and the files in it are removed when the static is destroyed at program exit.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/k740-bench-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/k740-bench-XXXXXX"));
    return dir;
}

// Every path goes through Folder(), so the first call to this function is what creates the
// temporary folder.
QString FilePath(const char* name) {
    return Folder().filePath(QString::fromLatin1(name));
}

// Fills every slot up to MaxBranches and sets branchCount to match. The load benchmarks treat any
// other count after a read as a failure.
void FillProject() {
    ProjectHeader& h = CurrentProject.header;
    ToDeviceText(QStringLiteral("Boiler room"), h.name, 16);
    ToDeviceText(QStringLiteral("5.3.2024 14:07"), h.lastChange, 16);
    h.branchCount = MaxBranches;
    for (int i = 0; i < MaxBranches; ++i) {
        BranchRecord& b = CurrentProject.branches[i];
        ToDeviceText(QStringLiteral("Radiator %1").arg(i + 1), b.name, 16);
        b.valveIndex = uint16_t(100 + i);
        b.valveChecksum = uint16_t(40000 + i);
        b.requestedFlow = 250.0 + i;
        b.initialPressure = 12345.5 + i;
        b.initialPresetting = 2.5;
        // Odd branches get NoValue and even ones 240.125 (branch 1 → NoValue, branch 2 → 240.125).
        // This way both kinds of value are written and read back.
        b.initialFlow = i % 2 ? NoValue : 240.125;
        b.finalPresetting = PresettingNone;
        b.finalFlow = 251.75;
        b.finalPressure = -1500.0;
    }
}

// The same elements through QXmlStreamWriter, into UTF-16 text.
QString ReferenceText() {
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    // A negative indent means one tab per nesting level instead of spaces.
    xml.setAutoFormattingIndent(-1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Project"));
    const ProjectHeader& h = CurrentProject.header;
    xml.writeTextElement(QStringLiteral("Device"), QStringLiteral("K740 User Software"));
    xml.writeTextElement(QStringLiteral("Version"), QStringLiteral("17.0.0"));
    xml.writeTextElement(QStringLiteral("Name"), FromDeviceText(h.name, 16));
    xml.writeTextElement(QStringLiteral("Last_Change"), FromDeviceText(h.lastChange, 16));
    xml.writeTextElement(QStringLiteral("Branch_Count"), QString::number(h.branchCount));
    xml.writeStartElement(QStringLiteral("Branches"));
    for (int i = 0; i < h.branchCount; ++i) {
        const BranchRecord& b = CurrentProject.branches[i];
        // Six fixed decimals for every number, so 2.5 is written as "2.500000" and -1500.0 as
        // "-1500.000000".
        const auto number = [&](const QString& name, double value) {
            xml.writeTextElement(name, QString::number(value, 'f', 6));
        };
        xml.writeStartElement(QStringLiteral("Branch"));
        xml.writeTextElement(QStringLiteral("Name"), FromDeviceText(b.name, 16));
        xml.writeTextElement(QStringLiteral("Valve_Index"), QString::number(b.valveIndex));
        xml.writeTextElement(QStringLiteral("Valve_Chksm"), QString::number(b.valveChecksum));
        number(QStringLiteral("Request_Flow"), b.requestedFlow);
        number(QStringLiteral("Initial_Pressure"), b.initialPressure);
        number(QStringLiteral("Initial_Presetting"), b.initialPresetting);
        number(QStringLiteral("Initial_Flow"), b.initialFlow);
        number(QStringLiteral("Final_Presetting"), b.finalPresetting);
        number(QStringLiteral("Final_Flow"), b.finalFlow);
        number(QStringLiteral("Final_Pressure"), b.finalPressure);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

template <typename File> bool ReferenceSave(const QString& path) {
    // The byte-order mark is the first unit of the text. Written as it is, it becomes the bytes FF
    // FE, which mark the file as UTF-16LE.
    const QString text = QChar(0xFEFF) + ReferenceText();
    File file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The host is little-endian, so the text's units are UTF-16LE as they are.
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // QSaveFile only replaces the target when commit() succeeds. A plain QFile is only checked for
    // a write error, and its destructor closes it.
    if constexpr (std::is_same_v<File, QSaveFile>)
        return file.commit();
    else
        return file.error() == QFileDevice::NoError;
}

// Reads the reference file into the project as the project file reader does.
bool ReferenceLoad(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    // Reads into a copy, so CurrentProject is changed only at the end and only if the whole file
    // parsed without error.
    ProjectImage scratch = CurrentProject;
    int begun = 0;
    // Nesting level of the current element: Project is 1, the header fields and Branches are 2,
    // each Branch is 3, and the branch fields are 4.
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QStringView name = xml.name();
        if (depth == 3 && name == u"Branch") {
            // Counts Branch elements and stops at MaxBranches. Any further Branch elements leave
            // begun unchanged, so their fields land in the last slot.
            if (begun < MaxBranches)
                ++begun;
            continue;
        }
        // Device, Version and Branches fall through to continue without being read. Their depth
        // stays raised until their own EndElement brings it back down.
        if (depth == 2) {
            if (name == u"Name")
                ToDeviceText(xml.readElementText(), scratch.header.name, 16);
            else if (name == u"Last_Change")
                ToDeviceText(xml.readElementText(), scratch.header.lastChange, 16);
            else if (name == u"Branch_Count")
                scratch.header.branchCount = xml.readElementText().toShort();
            else
                continue;
            // readElementText() consumes the element's EndElement, so the loop never sees that
            // token. Depth is lowered here to keep the count balanced.
            --depth;
        } else if (depth == 4 && begun > 0) {
            BranchRecord& b = scratch.branches[begun - 1];
            const QString text = xml.readElementText();
            // Lowered before the name is checked, because the text has already been read for any
            // depth-4 element, known or not.
            --depth;
            if (name == u"Name")
                ToDeviceText(text, b.name, 16);
            else if (name == u"Valve_Index")
                b.valveIndex = text.toUShort();
            else if (name == u"Valve_Chksm")
                b.valveChecksum = text.toUShort();
            else if (name == u"Request_Flow")
                b.requestedFlow = text.toDouble();
            else if (name == u"Initial_Pressure")
                b.initialPressure = text.toDouble();
            else if (name == u"Initial_Presetting")
                b.initialPresetting = text.toDouble();
            else if (name == u"Initial_Flow")
                b.initialFlow = text.toDouble();
            else if (name == u"Final_Presetting")
                b.finalPresetting = text.toDouble();
            else if (name == u"Final_Flow")
                b.finalFlow = text.toDouble();
            else if (name == u"Final_Pressure")
                b.finalPressure = text.toDouble();
        }
    }
    // A truncated or malformed file returns false here, and CurrentProject is left untouched.
    if (xml.hasError())
        return false;
    // The count comes from the Branch elements actually read, not from the Branch_Count text. A
    // file with 60 Branch elements gives 60 whatever that text says.
    scratch.header.branchCount = int16_t(begun);
    CurrentProject = scratch;
    return true;
}

// Each round saves the same project over the same path, so every round after the first replaces an
// existing file.
void BM_SaveProjectFile(benchmark::State& state) {
    FillProject();
    const QString path = FilePath("save.proj");
    for (auto _ : state)
        if (!SaveProjectFile(path))
            state.SkipWithError("save failed");
}

void BM_SaveReference_QXmlStreamWriter_QSaveFile(benchmark::State& state) {
    FillProject();
    const QString path = FilePath("reference-save.xml");
    for (auto _ : state)
        if (!ReferenceSave<QSaveFile>(path))
            state.SkipWithError("save failed");
}

void BM_SaveReference_QXmlStreamWriter_QFile(benchmark::State& state) {
    FillProject();
    const QString path = FilePath("reference-plain.xml");
    for (auto _ : state)
        if (!ReferenceSave<QFile>(path))
            state.SkipWithError("save failed");
}

// The file is written once before the timing, and that save is not checked. Each round loads the
// same contents back into CurrentProject, and the branch count confirms that every branch arrived.
void BM_LoadProjectFile(benchmark::State& state) {
    FillProject();
    const QString path = FilePath("load.proj");
    SaveProjectFile(path);
    for (auto _ : state)
        if (!LoadProjectFile(path) || CurrentProject.header.branchCount != MaxBranches)
            state.SkipWithError("load failed");
}

void BM_LoadReference_QXmlStreamReader(benchmark::State& state) {
    FillProject();
    const QString path = FilePath("reference-load.xml");
    // The plain QFile variant writes the input. Both save variants write the same bytes, so the
    // choice affects only how the file is written.
    ReferenceSave<QFile>(path);
    for (auto _ : state)
        if (!ReferenceLoad(path) || CurrentProject.header.branchCount != MaxBranches)
            state.SkipWithError("load failed");
}

BENCHMARK(BM_SaveProjectFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveReference_QXmlStreamWriter_QSaveFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveReference_QXmlStreamWriter_QFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadProjectFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadReference_QXmlStreamReader)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Any flag left over after Initialize() is reported, and the program exits with status 1
    // instead of running the benchmarks.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
