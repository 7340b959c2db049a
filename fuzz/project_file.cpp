// The project file reader: any file either loads or leaves the project
// untouched, and a loaded project saved, loaded and saved again gives the same
// bytes both times.
#include "data/ProjectFile.h"
#include "data/ProjectImage.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::memset(&CurrentProject, 0, sizeof CurrentProject);
    const ProjectImage before = CurrentProject;
    const QString input = fuzz::WriteScratchFile(QStringLiteral("input.proj"), data, size);

    if (!LoadProjectFile(input)) {
        fuzz::Check(std::memcmp(&before, &CurrentProject, sizeof before) == 0,
                    "a failed load changed the project");
        return 0;
    }
    fuzz::Check(CurrentProject.header.branchCount >= 0 &&
                    CurrentProject.header.branchCount <= MaxBranches,
                "branch count out of range after a load");

    const QString first = fuzz::ScratchFolder() + QStringLiteral("first.proj");
    const QString second = fuzz::ScratchFolder() + QStringLiteral("second.proj");
    fuzz::Check(SaveProjectFile(first), "saving the loaded project");
    std::memset(&CurrentProject, 0, sizeof CurrentProject);
    fuzz::Check(LoadProjectFile(first), "loading the saved project");
    fuzz::Check(SaveProjectFile(second), "saving the project again");
    fuzz::Check(fuzz::ReadFileBytes(first) == fuzz::ReadFileBytes(second),
                "save, load, save gave other bytes");
    return 0;
}
