#pragma once
// The simulated instrument as the transfer tests see it: its EEPROM read and
// written directly, projects put into its slots, and the requests it was
// sent, decoded.
#include "data/DeviceText.h"
#include "data/MemoryMap.h"
#include "data/ProjectImage.h"
#include "drivers/sim/k740sim.h"
#include "link/Fix64usb.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <vector>

namespace sim {

inline QByteArray Eeprom(uint32_t address, uint32_t length) {
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    k740sim_read_eeprom(address, bytes.data(), length);
    return bytes;
}

inline void PutEeprom(uint32_t address, const void* data, uint32_t length) {
    k740sim_write_eeprom(address, data, length);
}

inline QByteArray Bytes(const void* data, std::size_t length) {
    return QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length));
}

inline ConfigBlockLayout Config() {
    ConfigBlockLayout block;
    k740sim_read_eeprom(DeviceMemoryMap::ConfigBlock, &block, sizeof block);
    return block;
}

inline void PutConfig(const ConfigBlockLayout& block) {
    PutEeprom(DeviceMemoryMap::ConfigBlock, &block, sizeof block);
}

inline void SetProjectCount(uint16_t count) {
    ConfigBlockLayout block = Config();
    block.projectCount = count;
    PutConfig(block);
}

// A project whose every byte tells where it came from: a name, `branches`
// records filled with a pattern seeded by `seed`.
inline ProjectImage MakeProject(const QString& name, int branches, uint8_t seed) {
    ProjectImage p;
    std::memset(&p, seed, sizeof p);
    ToDeviceText(name, p.header.name, 16);
    p.header.branchCount = static_cast<int16_t>(branches);
    for (int b = 0; b < BranchSlots; ++b) {
        auto* bytes = reinterpret_cast<uint8_t*>(&p.branches[b]);
        for (std::size_t i = 0; i < sizeof(BranchRecord); ++i)
            bytes[i] = static_cast<uint8_t>(seed + b * 7 + i);
    }
    return p;
}

// Stores the header and `records` branch records of `p` in `slot`.
inline void PutProject(int slot, const ProjectImage& p, int records) {
    PutEeprom(DeviceMemoryMap::ProjectSlot(slot), &p.header, sizeof p.header);
    PutEeprom(DeviceMemoryMap::ProjectBranches(slot), p.branches,
              static_cast<uint32_t>(records * sizeof(BranchRecord)));
}

// One request as the instrument received it.
struct Request {
    uint8_t command = 0;
    uint8_t length = 0;
    uint32_t address = 0;
};

inline std::vector<Request> Requests() {
    std::vector<Request> out;
    for (uint32_t i = 0; i < k740sim_request_count(); ++i) {
        uint8_t frame[64];
        k740sim_request(i, frame);
        Request r;
        r.command = frame[3];
        r.length = frame[4];
        std::memcpy(&r.address, frame + 7, 4);
        out.push_back(r);
    }
    return out;
}

// The requests of one command, in order.
inline std::vector<Request> Requests(uint8_t command) {
    std::vector<Request> out;
    for (const Request& r : Requests())
        if (r.command == command)
            out.push_back(r);
    return out;
}

} // namespace sim
