#pragma once
#include <QString>

namespace platform {

// Full path of the running program file, with "/" separators.
QString ExecutableFilePath();

// Folder of the running program file, ending in "/".
QString ExecutableFolder();

} // namespace platform
