#pragma once
// A balancing project in exactly the layout of an instrument project slot: a
// 44-byte header and up to 60 branch records of 78 bytes, packed and
// little-endian. The transfers copy these records byte for byte.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct ProjectHeader {
    uint8_t name[16];       // device text
    uint8_t reserved1[2];   // carried unchanged
    int16_t branchCount;    // 0 .. MaxBranches
    uint8_t reserved2[8];   // carried unchanged
    uint8_t lastChange[16]; // device text, normally "%i.%i.%04i %02i:%02i"
};

struct BranchRecord {
    uint8_t name[16];     // device text
    uint8_t reserved[2];  // carried unchanged
    uint16_t valveIndex;  // global index into the valve database
    uint16_t valveChecksum; // carried, never computed or compared
    double requestedFlow; // l/h
    double initialPresetting;
    double initialPressure; // Pa
    double initialFlow;     // l/h
    double finalPresetting;
    double finalPressure; // Pa
    double finalFlow;     // l/h
};

#pragma pack(pop)

static_assert(sizeof(ProjectHeader) == 44);
static_assert(offsetof(ProjectHeader, reserved1) == 16);
static_assert(offsetof(ProjectHeader, branchCount) == 18);
static_assert(offsetof(ProjectHeader, reserved2) == 20);
static_assert(offsetof(ProjectHeader, lastChange) == 28);

static_assert(sizeof(BranchRecord) == 78);
static_assert(offsetof(BranchRecord, reserved) == 16);
static_assert(offsetof(BranchRecord, valveIndex) == 18);
static_assert(offsetof(BranchRecord, valveChecksum) == 20);
static_assert(offsetof(BranchRecord, requestedFlow) == 22);
static_assert(offsetof(BranchRecord, initialPresetting) == 30);
static_assert(offsetof(BranchRecord, initialPressure) == 38);
static_assert(offsetof(BranchRecord, initialFlow) == 46);
static_assert(offsetof(BranchRecord, finalPresetting) == 54);
static_assert(offsetof(BranchRecord, finalPressure) == 62);
static_assert(offsetof(BranchRecord, finalFlow) == 70);

// The records are moved as raw bytes, which keeps the instrument's
// little-endian layout only on a little-endian host.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

constexpr int MaxBranches = 60;
constexpr int BranchSlots = MaxBranches + 1;

// Special values of the number fields, compared exactly.
constexpr double NoValue = -9999999.0;
constexpr double NoPresetting = -1000.0;
constexpr double PresettingNone = -1.0;

struct ProjectImage {
    ProjectHeader header;
    BranchRecord branches[BranchSlots]; // back to back, as in the instrument
    BranchRecord swapBranch;            // scratch for moves and the tree selection
};

// The program's one project; all zero at start.
extern ProjectImage CurrentProject;

// Makes branch slot i (0 .. 60) of CurrentProject an empty branch. The name
// reads as empty but keeps its bytes after the first; bytes 16-17 and the
// checksum are left alone.
void InitBranch(int i);
// The same for a branch record of another image.
void InitBranch(BranchRecord& branch);
