#include "data/ProjectNames.h"

#include "data/ProjectImage.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <optional>

namespace {

std::optional<TextGroup> OwnGroup;

// The file's texts of names the project's group cannot hold, by the bytes
// those names were stored as.
QHash<QByteArray, QString> FileTexts;

QByteArray FieldBytes(const uint8_t* field) {
    return QByteArray(reinterpret_cast<const char*>(field), DeviceTextLength);
}

// Converts one name field into `group`; adds what it cannot hold to
// `unheld`.
void ConvertName(uint8_t* field, TextGroup group, QStringList& unheld,
                 const QString* replacement = nullptr) {
    const TextGroup own = ProjectTextGroup();
    if (!replacement && !FileTexts.contains(FieldBytes(field)) &&
        FromDeviceTextGroup(field, DeviceTextLength, own) ==
            FromDeviceTextGroup(field, DeviceTextLength, group))
        return;
    const QString text = replacement ? *replacement : ProjectNameText(field);
    for (const QString& c : UnheldCharacters(text, group))
        if (!unheld.contains(c))
            unheld << c;
    ToDeviceTextGroup(text, field, DeviceTextLength, group);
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
    FileTexts.clear();
}

QString ProjectNameText(const uint8_t* field) {
    if (!FileTexts.isEmpty()) {
        const auto kept = FileTexts.constFind(FieldBytes(field));
        if (kept != FileTexts.cend())
            return *kept;
    }
    return FromDeviceTextGroup(field, DeviceTextLength, ProjectTextGroup());
}

bool KeepFileNameText(const QString& text, const uint8_t* field) {
    // The field holds at most its length of characters; the rest of a longer
    // text is dropped as for any name.
    const QString stored = text.left(DeviceTextLength);
    if (FromDeviceTextGroup(field, DeviceTextLength, ProjectTextGroup()) == stored)
        return false;
    FileTexts.insert(FieldBytes(field), stored);
    return true;
}

void ClearFileNameTexts() {
    FileTexts.clear();
}

QStringList ConvertProjectNames(ProjectImage& project, TextGroup group, const QString& typedName) {
    QStringList unheld;
    ProjectHeader& header = project.header;
    ConvertName(header.name, group, unheld, typedName.isEmpty() ? nullptr : &typedName);
    ConvertName(header.lastChange, group, unheld);
    const int count = std::clamp<int>(header.branchCount, 0, MaxBranches);
    for (int i = 0; i < count; ++i)
        ConvertName(project.branches[i].name, group, unheld);
    return unheld;
}
