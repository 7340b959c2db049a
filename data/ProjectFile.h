#pragma once
// The project file (*.proj): CurrentProject as tag-per-line XML.
//
// These are plain functions; the main window's New, Open, Save and Save as
// actions call them and keep the file name and the project flags themselves.
#include <QString>
#include <QStringList>

// Writes CurrentProject to `fileName`, whole or not at all, its names as the
// project shows them (ProjectNameText), each as itself but for what a line
// cannot carry (CXmlSave::WriteString). True when the file
// was written and is in place; false when it could not be created or a write
// failed, and then an earlier file of that name is left as it was, and
// `reason`, when given, holds the system's reason. A target that is not a
// regular file once links are followed (a named pipe, a device, a folder) is
// refused before anything is written.
bool SaveProjectFile(const QString& fileName, QString* reason = nullptr);

// What reading a project file found besides the project.
struct ProjectFileRead {
    // Why the file was refused, for the user: the system's reason when it
    // could not be opened (it is missing, a folder, a named pipe...), "This
    // is not a project file" (translated) when its first line lacks "xml" or
    // its root element is not a Project or holds nothing of one, that the
    // file is damaged when more follows its root element, or the element at
    // fault. Empty when the file was read.
    QString error;
    // The file holds more than MaxBranches branches; only the first
    // MaxBranches were read.
    bool branchesLeftOut = false;
    // The names that the text group in use cannot hold, as the file has them.
    QStringList unheldNames;
};

// Reads `fileName` into a fresh project that replaces CurrentProject only when
// the whole file has been read, so on false CurrentProject is unchanged.
//
// The fresh project is what New makes: empty name and last-change texts, and
// each branch of the file an empty branch (InitBranch) before the file's
// fields fill it, so a field the file lacks takes a new project's default.
// The bytes no file holds (the header's and branches' unused bytes, the
// checksum of a branch without one, the slots past the branches) keep what
// CurrentProject held. At most MaxBranches branches are read; the branch
// count becomes the number read.
//
// False when the file cannot be opened, when its first line lacks "xml",
// when its root element is not a Project (a record file, for one) or holds
// none of a project's elements directly (Device, Version, Name, Last_Change,
// Branch_Count, Branches: another program's Project file), when it
// ends before its root element does (a file cut short), when more than blank
// space follows its root element (two files joined, or a project closed early
// by a line of a name that holds an LF), when a
// whole-number element holds no whole number, and when a number element holds
// no number (IsFileNumber: the "nan" and "inf" the writer puts for values
// that are no finite number stay as they were). `read`, when given, says why
// and whether branches were left out.
//
// Each name field holds the file's text as it stands, "&amp;", "&lt;" and
// "</" included (a one-line element is its whole line), with only the
// writer's character references turned back (CXmlLoad::GetString), cut to 16
// units at a whole character (CutNameText), and its bytes through the text
// group in use, which becomes the project's. A name that group cannot hold is
// shown and written by SaveProjectFile as that text until the user changes
// it; such names are listed in `read` as they are held.
bool LoadProjectFile(const QString& fileName, ProjectFileRead* read = nullptr);

// Empties the project header: branch count 0 and empty name and last-change
// texts (only their first bytes are cleared). The branch slots keep their
// contents. The names follow the group in use again. The caller resets its
// own file name and flags. Returns true.
bool ResetProject();
