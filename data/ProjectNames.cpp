/*
 * Keeps, beside CurrentProject's 16-byte name fields, the text each name was stored or read as,
 * with a copy of the bytes the field had then, and an optional text group of the project's own. A
 * held text is returned only while the field still has those bytes; otherwise the bytes are read
 * in the project's group. Branch list edits must move the held texts along with the records
 * through the copy, swap and clear calls. Sending to an instrument goes through
 * ConvertProjectNames and then TakeWrittenNames.
 */
#include "data/ProjectNames.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Empty until a group is set or kept. While it is empty the names follow CurrentTextGroup, so a
// change of the group in use changes how names without a held text read.
std::optional<TextGroup> OwnGroup;

// The held texts of CurrentProject's name fields.
HeldName HeaderName;
HeldName LastChange;
BranchNameTexts BranchNames;

// The held text of `field` when it is a name field of CurrentProject: the
// field is known by its place, never by what it holds.
HeldName* HeldFor(const uint8_t* field) {
    if (field == CurrentProject.header.name)
        return &HeaderName;
    if (field == CurrentProject.header.lastChange)
        return &LastChange;
    const auto* first = reinterpret_cast<const uint8_t*>(CurrentProject.branches);
    const auto* end = reinterpret_cast<const uint8_t*>(CurrentProject.branches + BranchSlots);
    if (field < first || field >= end)
        return nullptr;
    // Branch names sit at offset 0 of each 78-byte record. A field at first+156 is the name of
    // slot 2, while slot 2's valveIndex at first+174 leaves 18 and gets nothing. swapBranch lies
    // past `end`, so it never has a held text.
    const auto offset = static_cast<std::size_t>(field - first);
    if (offset % sizeof(BranchRecord) != offsetof(BranchRecord, name))
        return nullptr;
    return &BranchNames[offset / sizeof(BranchRecord)];
}

bool SameBytes(const HeldName& held, const uint8_t* field) {
    return std::memcmp(held.bytes.data(), field, DeviceTextLength) == 0;
}

void Hold(HeldName& held, const QString& text, const uint8_t* field) {
    held.text = text;
    std::memcpy(held.bytes.data(), field, DeviceTextLength);
    held.held = true;
}

// Makes one name field of `converted` fit for `group` from `text`; adds
// what `group` cannot hold to `unheld`.
void ConvertName(const QString& text, uint8_t* field, TextGroup group, QStringList& unheld) {
    // A field whose bytes already read as the text keeps them, so bytes read from an instrument go
    // back unchanged. Only otherwise are the missing characters noted, each once, and the field
    // made again from the text.
    if (FromDeviceTextGroup(field, DeviceTextLength, group) == text)
        return;
    for (const QString& c : UnheldCharacters(text, group))
        if (!unheld.contains(c))
            unheld << c;
    ToDeviceTextGroup(text, field, DeviceTextLength, group);
}

int BranchesOf(const ProjectImage& project) {
    // A stored count outside 0..MaxBranches is clamped, so the loops that use it stay inside the
    // branch slots.
    return std::clamp<int>(project.header.branchCount, 0, MaxBranches);
}

} // namespace

TextGroup ProjectTextGroup() {
    return OwnGroup.value_or(CurrentTextGroup());
}

void SetProjectTextGroup(TextGroup group) {
    OwnGroup = group;
}

void KeepProjectTextGroup() {
    OwnGroup = ProjectTextGroup();
}

void ResetProjectNames() {
    OwnGroup.reset();
    ClearFileNameTexts();
}

QString CutNameText(const QString& text) {
    if (text.size() <= DeviceTextLength)
        return text;
    qsizetype length = DeviceTextLength;
    // With a 16-unit field, a 17-unit text whose 16th unit is a high surrogate and whose 17th is
    // the matching low one is cut to 15 units, so the pair is not split.
    if (text[length - 1].isHighSurrogate() && text[length].isLowSurrogate())
        --length;
    return text.left(length);
}

QString ProjectNameText(const uint8_t* field) {
    // When a whole record is copied over the field, its bytes no longer match the held copy, and
    // the field is read from its bytes again.
    if (const HeldName* held = HeldFor(field); held && held->held && SameBytes(*held, field))
        return held->text;
    return FromDeviceTextGroup(field, DeviceTextLength, ProjectTextGroup());
}

void StoreNameText(uint8_t* field, const QString& text) {
    const QString cut = CutNameText(text);
    ToDeviceTextGroup(cut, field, DeviceTextLength, ProjectTextGroup());
    if (HeldName* held = HeldFor(field))
        Hold(*held, cut, field);
}

bool HoldNameText(const QString& text, const uint8_t* field) {
    const QString cut = CutNameText(text);
    if (HeldName* held = HeldFor(field))
        Hold(*held, cut, field);
    // The comparison uses the group in force at this moment, so a caller that changes the group
    // must do so before calling.
    return FromDeviceTextGroup(field, DeviceTextLength, ProjectTextGroup()) != cut;
}

bool KeepFileNameText(const QString& text, const uint8_t* field) {
    return HoldNameText(text, field);
}

void ClearFileNameTexts() {
    HeaderName = {};
    LastChange = {};
    BranchNames = {};
}

BranchNameTexts SaveBranchNameTexts() {
    return BranchNames;
}

void RestoreBranchNameTexts(const BranchNameTexts& texts) {
    BranchNames = texts;
}

void CopyBranchNameText(int to, int from) {
    BranchNames.at(to) = BranchNames.at(from);
}

void SwapBranchNameTexts(int a, int b) {
    std::swap(BranchNames.at(a), BranchNames.at(b));
}

void ClearBranchNameText(int index) {
    BranchNames.at(index) = {};
}

QStringList ConvertProjectNames(const ProjectImage& source, ProjectImage& converted,
                                TextGroup group, const QString& typedName) {
    QStringList unheld;
    const QString name =
        typedName.isEmpty() ? ProjectNameText(source.header.name) : CutNameText(typedName);
    ConvertName(name, converted.header.name, group, unheld);
    ConvertName(ProjectNameText(source.header.lastChange), converted.header.lastChange, group,
                unheld);
    // Only branches present in both images are converted; slots past the smaller count keep their
    // bytes.
    const int count = std::min(BranchesOf(source), BranchesOf(converted));
    for (int i = 0; i < count; ++i)
        ConvertName(ProjectNameText(source.branches[i].name), converted.branches[i].name, group,
                    unheld);
    return unheld;
}

QStringList ConvertProjectNames(ProjectImage& project, TextGroup group, const QString& typedName) {
    return ConvertProjectNames(project, project, group, typedName);
}

void TakeWrittenNames(ProjectImage& project, const ProjectImage& written, TextGroup group,
                      const QString& typedName) {
    // The texts are taken before the bytes change under them.
    struct Field {
        uint8_t* into;
        const uint8_t* from;
        QString text;
    };
    std::vector<Field> fields;
    fields.push_back(
        {project.header.name, written.header.name,
         typedName.isEmpty() ? ProjectNameText(project.header.name) : CutNameText(typedName)});
    fields.push_back({project.header.lastChange, written.header.lastChange,
                      ProjectNameText(project.header.lastChange)});
    const int count = std::min(BranchesOf(project), BranchesOf(written));
    for (int i = 0; i < count; ++i)
        fields.push_back({project.branches[i].name, written.branches[i].name,
                          ProjectNameText(project.branches[i].name)});
    // The group is set first, so that HoldNameText checks the written bytes against each text in
    // the instrument's group.
    SetProjectTextGroup(group);
    for (const Field& field : fields) {
        std::memcpy(field.into, field.from, DeviceTextLength);
        HoldNameText(field.text, field.into);
    }
}
