#pragma once
// The text of the open project's names. The project keeps its names as the
// instrument's 8-bit bytes; what those bytes read as depends on a text group.
// The project remembers the group its names are held in, so that reading
// another instrument's configuration does not change them, and the file's
// own text of a name that the group cannot hold, so that saving the file
// again does not change that name either.
#include "data/DeviceText.h"

#include <QString>
#include <QStringList>

#include <cstdint>

struct ProjectImage;

// The text group of CurrentProject's names: the one they were read in,
// typed in or written in. A new project has none of its own and follows the
// group in use (CurrentTextGroup) until it gets one.
TextGroup ProjectTextGroup();
// Gives the project's names the group `group`.
void SetProjectTextGroup(TextGroup group);
// Keeps the group the names now follow as their own: a name was stored.
void KeepProjectTextGroup();
// A new project: no group of its own and no kept texts.
void ResetProjectNames();

// The text of a DeviceTextLength-byte name field of the project: the file's
// own text when one is kept for those bytes, else the bytes read through the
// project's group.
QString ProjectNameText(const uint8_t* field);

// Keeps `text`, read from a project file into the bytes of `field`, when
// those bytes do not read back as `text` in the project's group. Returns
// true when the text was kept (the name cannot be held as it is).
bool KeepFileNameText(const QString& text, const uint8_t* field);
// Drops every kept text.
void ClearFileNameTexts();

// The names of `project` (its header's name and last-change text and the
// names of its branchCount branches, CurrentProject's in meaning) made
// fit for an instrument of text group `group`: a name that reads the same in
// both groups keeps its bytes; any other is converted through its text. With
// a `typedName`, the header's name becomes that text. Returns the characters
// that `group` cannot hold; `project` is then partly converted and must be
// dropped.
QStringList ConvertProjectNames(ProjectImage& project, TextGroup group,
                                const QString& typedName = QString());
