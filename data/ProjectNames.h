#pragma once
// The text of the open project's names, field by field. The project image
// keeps each name as the instrument's 16 bytes, in the instrument's layout;
// beside it the program holds the text of each name field of CurrentProject
// (the project's name, its last-change text and each branch's name). The
// text is what the program shows, prints and writes to files; it moves with
// its branch through every branch list edit. The bytes are made from it when
// the project goes to an instrument, in that instrument's text group.
// Nothing is looked up by bytes: alike bytes never make two names one.
#include "data/DeviceText.h"
#include "data/ProjectImage.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The text group of CurrentProject's names: the one they were read in,
// typed in or written in. A new project has none of its own and follows the
// group in use (CurrentTextGroup) until it gets one.
TextGroup ProjectTextGroup();
// Gives the project's names the group `group`.
void SetProjectTextGroup(TextGroup group);
// Keeps the group the names now follow as their own: a name was stored.
void KeepProjectTextGroup();
// A new project: no group of its own and no held texts.
void ResetProjectNames();

// `text` cut to the DeviceTextLength characters of a name field, at a whole
// character: the two halves of a character beyond U+FFFF stay together.
QString CutNameText(const QString& text);

// The text held for one name field, with the 16 bytes the field held when
// the text was stored. A field whose bytes were since written by other means
// (a whole image copied over it) reads from its bytes again.
struct HeldName {
    QString text;
    std::array<uint8_t, DeviceTextLength> bytes{};
    bool held = false;
};
// The held texts of CurrentProject's branch slots, by slot.
using BranchNameTexts = std::array<HeldName, BranchSlots>;

// The text of a name field. For a field of CurrentProject, the text held for
// it; for a field without one, and for a field of any other image, its bytes
// read through the project's group.
QString ProjectNameText(const uint8_t* field);

// Stores `text`, cut by CutNameText, into `field`: its bytes through the
// project's group and, for a field of CurrentProject, the text itself.
void StoreNameText(uint8_t* field, const QString& text);

// Holds `text`, cut by CutNameText, as the text of the CurrentProject field
// `field` as its bytes now are (a project file's name, the date stamp).
// Returns true when those bytes do not read back as that text in the
// project's group: the group cannot hold the name.
bool HoldNameText(const QString& text, const uint8_t* field);
// The same, under the name the project file reader first used.
bool KeepFileNameText(const QString& text, const uint8_t* field);
// Drops every held text: each name reads from its bytes again.
void ClearFileNameTexts();

// The held texts of the branch slots, for putting back what a branch list
// edit changed (a pending branch taken out for a save).
BranchNameTexts SaveBranchNameTexts();
void RestoreBranchNameTexts(const BranchNameTexts& texts);
// Moves of the held branch names beside the branch records of CurrentProject.
void CopyBranchNameText(int to, int from);
void SwapBranchNameTexts(int a, int b);
// Slot `index` holds no text: InitBranch emptied it.
void ClearBranchNameText(int index);

// The names of `source` made fit for an instrument of text group `group`
// in `converted` (a copy of it): a name whose bytes read as its text in that
// group keeps its bytes, so a name read from an instrument goes back as the
// same bytes; any other is made from its text. With a `typedName`, the
// header's name becomes that text. Returns the characters that `group`
// cannot hold; `converted` is then partly converted and must be dropped.
QStringList ConvertProjectNames(const ProjectImage& source, ProjectImage& converted,
                                TextGroup group, const QString& typedName = QString());
// The same on one image, which is its own source.
QStringList ConvertProjectNames(ProjectImage& project, TextGroup group,
                                const QString& typedName = QString());

// `project` went to an instrument of text group `group` as `written`
// (converted from it by ConvertProjectNames): its name fields take the bytes
// written, its names keep their texts (the header's name the typed one, when
// given), and they are held in that group from now on.
void TakeWrittenNames(ProjectImage& project, const ProjectImage& written, TextGroup group,
                      const QString& typedName = QString());
