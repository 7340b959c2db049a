#include "data/ProjectFile.h"

#include "data/DeviceText.h"
#include "data/ParseNumber.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "data/ValueText.h"
#include "data/Xml.h"
#include "lang/Lang.h"
#include "platform/Paths.h"
#include "platform/ShownText.h"

#include <QHash>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// The text each name field of the project being read got from the file, the
// last one where the file repeats a field.
using FileNames = QHash<const uint8_t*, QString>;

// A name goes into its field cut at a whole character; the field's text is
// kept beside it.
void ReadName(const QString& text, uint8_t* field, FileNames& names) {
    const QString cut = CutNameText(text);
    ToDeviceText(cut, field, DeviceTextLength);
    names.insert(field, cut);
}

// Element names, with their lengths known when compiling.
constexpr QStringView BranchTag = u"Branch";
constexpr QStringView BranchCountTag = u"Branch_Count";
constexpr QStringView BranchesTag = u"Branches";
constexpr QStringView DeviceTag = u"Device";
constexpr QStringView FinalFlowTag = u"Final_Flow";
constexpr QStringView FinalPresettingTag = u"Final_Presetting";
constexpr QStringView FinalPressureTag = u"Final_Pressure";
constexpr QStringView InitialFlowTag = u"Initial_Flow";
constexpr QStringView InitialPresettingTag = u"Initial_Presetting";
constexpr QStringView InitialPressureTag = u"Initial_Pressure";
constexpr QStringView LastChangeTag = u"Last_Change";
constexpr QStringView NameTag = u"Name";
constexpr QStringView ProjectTag = u"Project";
constexpr QStringView RequestFlowTag = u"Request_Flow";
constexpr QStringView ValveChksmTag = u"Valve_Chksm";
constexpr QStringView ValveIndexTag = u"Valve_Index";
constexpr QStringView VersionTag = u"Version";

void WriteBranch(const BranchRecord& branch) {
    XmlSave.BeginElement(BranchTag);
    XmlSave.WriteString(NameTag, ProjectNameText(branch.name));
    XmlSave.WriteString(ValveIndexTag, UShortText(branch.valveIndex));
    XmlSave.WriteString(ValveChksmTag, UShortText(branch.valveChecksum));
    XmlSave.WriteDouble(RequestFlowTag, branch.requestedFlow);
    XmlSave.WriteDouble(InitialPressureTag, branch.initialPressure);
    XmlSave.WriteDouble(InitialPresettingTag, branch.initialPresetting);
    XmlSave.WriteDouble(InitialFlowTag, branch.initialFlow);
    XmlSave.WriteDouble(FinalPresettingTag, branch.finalPresetting);
    XmlSave.WriteDouble(FinalFlowTag, branch.finalFlow);
    XmlSave.WriteDouble(FinalPressureTag, branch.finalPressure);
    XmlSave.EndElement(BranchTag);
}

// The number fields of a branch by element name. The records are packed, so
// the fields are written through their offsets rather than bound to
// references, which could be misaligned.
struct NumberField {
    QStringView tag;
    std::size_t offset;
};
constexpr NumberField DoubleFields[] = {
    {RequestFlowTag, offsetof(BranchRecord, requestedFlow)},
    {InitialPressureTag, offsetof(BranchRecord, initialPressure)},
    {InitialPresettingTag, offsetof(BranchRecord, initialPresetting)},
    {InitialFlowTag, offsetof(BranchRecord, initialFlow)},
    {FinalPresettingTag, offsetof(BranchRecord, finalPresetting)},
    {FinalFlowTag, offsetof(BranchRecord, finalFlow)},
    {FinalPressureTag, offsetof(BranchRecord, finalPressure)},
};
constexpr NumberField UShortFields[] = {
    {ValveIndexTag, offsetof(BranchRecord, valveIndex)},
    {ValveChksmTag, offsetof(BranchRecord, valveChecksum)},
};

template <typename T> void StoreAt(BranchRecord& branch, std::size_t offset, T number) {
    std::memcpy(reinterpret_cast<uint8_t*>(&branch) + offset, &number, sizeof number);
}

// A number element that holds no number; what the reader throws, like the
// ConversionError of a whole-number element.
struct NotANumber {};

// Offers the piece read last to the fields of a branch; the fields may come
// in any order. Throws ConversionError or NotANumber for a number element
// that holds none.
void ReadBranchField(BranchRecord& branch, FileNames& names) {
    QString text;
    if (XmlLoad.GetString(NameTag, text)) {
        ReadName(text, branch.name, names);
        return;
    }
    uint16_t whole = 0;
    for (const NumberField& field : UShortFields) {
        if (XmlLoad.GetUShort(field.tag, whole)) {
            StoreAt(branch, field.offset, whole);
            return;
        }
    }
    for (const NumberField& field : DoubleFields) {
        if (XmlLoad.tag == field.tag) {
            double number = 0.0;
            if (!IsFileNumber(XmlLoad.value, number))
                throw NotANumber{};
            StoreAt(branch, field.offset, number);
            return;
        }
    }
}

// Whether the piece just read, at `depth` after `previous`, is an element
// of a project at the project's level: a header field, or the opening line of
// the branch list. A file of another program whose root is also named
// Project holds none of them.
bool IsProjectElement(int depth, int previous, QStringView tag) {
    if (depth == 1)
        return tag == DeviceTag || tag == VersionTag || tag == NameTag || tag == LastChangeTag ||
               tag == BranchCountTag;
    return depth == 2 && previous == 1 && tag == BranchesTag;
}

void ReadHeaderField(ProjectHeader& header, FileNames& names) {
    QString text;
    if (XmlLoad.GetString(NameTag, text))
        ReadName(text, header.name, names);
    else if (XmlLoad.GetString(LastChangeTag, text))
        ReadName(text, header.lastChange, names);
    else {
        int16_t count = 0;
        if (XmlLoad.GetShort(BranchCountTag, count))
            header.branchCount = count;
    }
}

// Closes the shared reader however the read ends.
struct CloseReader {
    ~CloseReader() { XmlLoad.Close(); }
};

// The most of a bad number that a message quotes.
constexpr qsizetype QuotedNumberLength = 40;

// "The field <name> does not hold ...: '<text>'", the text cut to
// QuotedNumberLength characters.
QString BadNumberText(const QString& sourceText, const QString& field, const QString& value) {
    QString quoted = value;
    if (quoted.size() > QuotedNumberLength)
        quoted = platform::ShownText(quoted, QuotedNumberLength) + QStringLiteral("...");
    return TranslateFormat(sourceText, field) + QStringLiteral(": '") + quoted + u'\'';
}

} // namespace

bool SaveProjectFile(const QString& fileName, QString* reason) {
    const auto fail = [reason] {
        if (reason)
            *reason = XmlSave.ErrorString();
        return false;
    };
    if (!XmlSave.Open(fileName))
        return fail();
    const ProjectHeader& header = CurrentProject.header;
    XmlSave.WriteHeader();
    XmlSave.BeginElement(ProjectTag);
    XmlSave.WriteString(DeviceTag, u"K740 User Software");
    XmlSave.WriteString(VersionTag, FileVersionString());
    XmlSave.WriteString(NameTag, ProjectNameText(header.name));
    XmlSave.WriteString(LastChangeTag, ProjectNameText(header.lastChange));
    XmlSave.WriteShort(BranchCountTag, header.branchCount);
    XmlSave.BeginElement(BranchesTag);
    const int count = std::clamp<int>(header.branchCount, 0, MaxBranches);
    for (int i = 0; i < count; ++i)
        WriteBranch(CurrentProject.branches[i]);
    XmlSave.EndElement(BranchesTag);
    XmlSave.EndElement(ProjectTag);
    return XmlSave.Close() || fail();
}

bool LoadProjectFile(const QString& fileName, ProjectFileRead* read) {
    ProjectFileRead ignored;
    ProjectFileRead& result = read ? *read : ignored;
    result = {};
    if (!XmlLoad.Open(fileName)) {
        result.error = XmlLoad.ErrorString();
        return false;
    }
    CloseReader closer;
    const QString notProject = TranslateCStr(QStringLiteral("This is not a project file"));
    if (!XmlLoad.CheckHeader()) {
        result.error = notProject;
        return false;
    }

    // The read fills a fresh project, which takes the place of the project
    // only once the whole file has been read: a refused file leaves the
    // project as it was. It starts as New makes a project; the bytes no file
    // holds keep what the project held.
    ProjectImage scratch = CurrentProject;
    std::memset(scratch.header.name, 0, DeviceTextLength);
    std::memset(scratch.header.lastChange, 0, DeviceTextLength);
    scratch.header.branchCount = 0;
    FileNames names;
    int begun = 0;
    // The names of the elements open at each depth, for telling where a file
    // that ends early was cut.
    std::vector<QString> open;
    int depth = 0;
    bool ended = false;
    bool inRoot = false;
    bool projectElements = false;
    try {
        for (;;) {
            const int previous = depth;
            depth = XmlLoad.ReadElement();
            if (depth == 0 && !inRoot && !XmlLoad.ended) {
                // An element before any root: not a project file.
                result.error = notProject;
                return false;
            }
            if (depth == 0) {
                // The closing line of the root, or the end of the file.
                if (XmlLoad.afterRoot) {
                    // Another file joined on, or a project closed early by
                    // a line of a text: either way not the file it was.
                    result.error = AfterRootText(ProjectTag.toString());
                    return false;
                }
                ended = XmlLoad.tag.startsWith(QLatin1Char('/'));
                break;
            }
            if (depth > previous)
                open.push_back(XmlLoad.tag);
            else if (depth < previous && !open.empty())
                open.pop_back();
            if (XmlLoad.tag.isEmpty()) // indentation and line ends
                continue;
            if (!inRoot) {
                // The first element is the root: a project, or another kind
                // of file (a record file), which is refused whole.
                if (depth != 1 || XmlLoad.tag != ProjectTag) {
                    result.error = notProject;
                    return false;
                }
                inRoot = true;
                continue;
            }
            projectElements = projectElements || IsProjectElement(depth, previous, XmlLoad.tag);
            if (depth == 1) {
                ReadHeaderField(scratch.header, names);
            } else if (depth == 3) {
                if (XmlLoad.tag == BranchTag) {
                    // A branch beyond the 60th is skipped with its fields.
                    if (begun < MaxBranches)
                        InitBranch(scratch.branches[begun]);
                    ++begun;
                } else if (begun >= 1 && begun <= MaxBranches) {
                    ReadBranchField(scratch.branches[begun - 1], names);
                }
            }
        }
    } catch (const ConversionError&) {
        result.error = BadNumberText(QStringLiteral("The field %s does not hold a whole number"),
                                     XmlLoad.tag, XmlLoad.value);
        return false;
    } catch (const NotANumber&) {
        result.error = BadNumberText(QStringLiteral("The field %s does not hold a number"),
                                     XmlLoad.tag, XmlLoad.value);
        return false;
    }
    if (!ended) {
        result.error =
            TranslateFormat(QStringLiteral("The file ends before the end of the element %s"),
                            open.empty() ? ProjectTag.toString() : open.back());
        return false;
    }
    if (!projectElements) {
        // A Project root with nothing of a project in it: another
        // program's file, which a later Save would replace.
        result.error = notProject;
        return false;
    }

    result.branchesLeftOut = begun > MaxBranches;
    scratch.header.branchCount = static_cast<int16_t>(std::min(begun, MaxBranches));

    // Each name field holds the file's text, field by field, in the group
    // in use. A name that group cannot hold is shown and saved as the file
    // has it; the user is told of it.
    CurrentProject = scratch;
    ResetProjectNames();
    KeepProjectTextGroup();
    struct Field {
        const uint8_t* read;
        const uint8_t* held;
    };
    std::vector<Field> fields{{scratch.header.name, CurrentProject.header.name},
                              {scratch.header.lastChange, CurrentProject.header.lastChange}};
    for (int i = 0; i < scratch.header.branchCount; ++i)
        fields.push_back({scratch.branches[i].name, CurrentProject.branches[i].name});
    for (const Field& field : fields) {
        const auto name = names.constFind(field.read);
        if (name != names.cend() && HoldNameText(*name, field.held))
            result.unheldNames << *name;
    }
    return true;
}

bool ResetProject() {
    ProjectHeader& header = CurrentProject.header;
    header.branchCount = 0;
    header.name[0] = 0;
    header.lastChange[0] = 0;
    ResetProjectNames();
    return true;
}
