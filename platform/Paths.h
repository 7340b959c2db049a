#pragma once
// Where the program's files lie, and which version it is.
#include <QString>

// The program's folder, ending in "/", followed by `relative` (callers pass
// "language/"). Build sub-folders "/Win32/Debug" and "/Win32/Release" and a
// "/./" are cut from the folder.
QString AppPath(const QString& relative);

// AppPath computed for a given program file instead of the running one.
QString AppPathFor(const QString& executableFile, const QString& relative);

// The per-user data folder plus `folder`, ending in "/", created on demand;
// empty when there is no data folder: XDG_DATA_HOME is not an absolute path,
// and neither HOME nor the user database gives an absolute home folder.
QString UserDataPath(const QString& folder);

// The home folder the system's user database gives for the user running the
// program (empty when it gives none). Used where HOME is not an absolute
// path. Tests put another lookup in its place; returns the previous one.
using HomeLookup = QString (*)();
HomeLookup SetUserDatabaseHome(HomeLookup lookup);

// The program's own data folder, UserDataPath("K740 User Software"): the
// settings, the valve-database copy and the single-instance lock live there.
QString ProgramDataPath();

// The program's version as "major.minor.release", e.g. "17.0.0".
QString FileVersionString();
