#include "drivers/sim/SimStorage.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace k740sim {

namespace {

const char* const EepromFile = "eeprom.bin";
const char* const DataFile = "data.bin";

std::string PathIn(const char* folder, const char* name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name;
}

// Reads up to size bytes into memory; a shorter file leaves the rest as it
// was. False when the file cannot be opened.
bool ReadFile(const std::string& path, uint8_t* memory, uint32_t size) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const std::size_t got = std::fread(memory, 1, size, file);
    (void)got;
    std::fclose(file);
    return true;
}

// Writes the file whole or not at all: a temporary file beside it is renamed
// over the old one.
bool WriteFile(const std::string& path, const uint8_t* memory, uint32_t size) {
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(memory, 1, size, file) == size;
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

bool EnsureFolder(const char* folder) {
    struct stat info {};
    if (::stat(folder, &info) == 0)
        return S_ISDIR(info.st_mode);
    return ::mkdir(folder, 0755) == 0 || errno == EEXIST;
}

} // namespace

bool LoadFromFolder(Memory& memory, const char* folder) {
    FillDemoMemory(memory);
    if (!folder || !*folder || !EnsureFolder(folder))
        return false;
    bool ok = true;
    const std::string eeprom = PathIn(folder, EepromFile);
    if (!ReadFile(eeprom, memory.eeprom, EepromSize))
        ok = WriteFile(eeprom, memory.eeprom, EepromSize) && ok;
    const std::string data = PathIn(folder, DataFile);
    if (!ReadFile(data, memory.data, DataSize))
        ok = WriteFile(data, memory.data, DataSize) && ok;
    return ok;
}

bool SaveEeprom(const Memory& memory, const char* folder) {
    if (!folder || !*folder)
        return false;
    return WriteFile(PathIn(folder, EepromFile), memory.eeprom, EepromSize);
}

bool SaveData(const Memory& memory, const char* folder) {
    if (!folder || !*folder)
        return false;
    return WriteFile(PathIn(folder, DataFile), memory.data, DataSize);
}

} // namespace k740sim
