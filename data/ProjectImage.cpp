#include "data/ProjectImage.h"

#include "data/ProjectNames.h"

ProjectImage CurrentProject{};

void InitBranch(int i) {
    InitBranch(CurrentProject.branches[i]);
    // The emptied name is empty, whatever text the slot held before.
    ClearBranchNameText(i);
}

void InitBranch(BranchRecord& branch) {
    branch.name[0] = 0;
    branch.valveIndex = 0;
    branch.requestedFlow = NoValue;
    branch.initialPressure = NoValue;
    branch.initialFlow = NoValue;
    branch.finalFlow = NoValue;
    branch.finalPressure = NoValue;
    branch.initialPresetting = NoPresetting;
    branch.finalPresetting = NoPresetting;
}
