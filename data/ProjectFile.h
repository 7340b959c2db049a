#pragma once
// The project file (*.proj): CurrentProject as tag-per-line XML.
//
// These are plain functions; the main window's New, Open, Save and Save as
// actions call them and keep the file name and the project flags themselves.
#include <QString>

// Writes CurrentProject to `fileName`, whole or not at all. True when the file
// was written and is in place; false when it could not be created or a write
// failed, and then an earlier file of that name is left as it was.
bool SaveProjectFile(const QString& fileName);

// Reads `fileName` into CurrentProject. The file is read into a copy of the
// project first, which replaces CurrentProject only when the whole read
// succeeds, so on false CurrentProject is unchanged. False when the file
// cannot be opened, when its first line lacks "xml", and when a whole-number
// field is not a whole number; in that last case `errorText`, when given, is
// set to "'<text>' is not a valid integer value" (it is left empty in the
// other two).
//
// Fields missing from the file keep what CurrentProject held, and so do the
// bytes the file does not hold. At most 60 branches are read; the branch
// count becomes the number read.
bool LoadProjectFile(const QString& fileName, QString* errorText = nullptr);

// Empties the project header: branch count 0 and empty name and last-change
// texts (only their first bytes are cleared). The branch slots keep their
// contents. The caller resets its own file name and flags. Returns true.
bool ResetProject();
