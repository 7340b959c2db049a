/*
 * Reads and writes the Settings struct through an IniFile, driven by one table of section, key and
 * member pointer, so loading and saving always cover the same keys. Loading takes each key's
 * default from a default-built Settings, then clamps or resets values that would index past the
 * unit or language tables. Saving writes every key, then replaces the file in one step.
 */
#include "platform/Settings.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <algorithm>

namespace {

// The language tables hold 100 languages; a setting outside them would index
// past their end.
constexpr int LanguageCapacity = 100;

// Binds an ini section and key to an int member of Settings, so one loop can read or write any
// setting.
struct Key {
    const char* section;
    const char* key;
    int Settings::*member;
};

// The keys in the order they are written. Reading has no order of its own.
constexpr Key Keys[] = {
    {"Units", "Flow", &Settings::flowUnit},       {"Units", "Pressure", &Settings::pressUnit},
    {"Options", "Language", &Settings::language}, {"Options", "Firmware", &Settings::lastFirmware},
    {"Print", "Left", &Settings::marginLeft},     {"Print", "Right", &Settings::marginRight},
    {"Print", "Top", &Settings::marginTop},       {"Print", "Bottom", &Settings::marginBottom},
    {"Options", "TextGroup", &Settings::textGroup},
};

} // namespace

QString SettingsFilePath() {
    return ProgramDataPath() + QStringLiteral("Valdrix.ini");
}

void LoadSettingsFile(Settings& settings) {
    const platform::IniFile ini(SettingsFilePath());
    const Settings defaults;
    for (const Key& k : Keys) {
        settings.*k.member = ini.ReadInteger(QString::fromLatin1(k.section),
                                             QString::fromLatin1(k.key), defaults.*k.member);
    }
    // Units are clamped: a pressure of 15 becomes 11 and -3 becomes 0.
    settings.pressUnit = std::clamp(settings.pressUnit, 0, MaxPressureUnitSetting);
    settings.flowUnit = std::clamp(settings.flowUnit, 0, MaxFlowUnitSetting);
    // Unlike the units, a language out of range is reset to 0 rather than clamped: 100 reads as 0,
    // not 99.
    if (settings.language < 0 || settings.language >= LanguageCapacity)
        settings.language = 0;
    if (settings.textGroup < 0 || settings.textGroup > 0xFFFF)
        settings.textGroup = 0;
}

bool SaveSettingsFile(const Settings& settings, QString* reason) {
    platform::IniFile ini(SettingsFilePath());
    for (const Key& k : Keys) {
        ini.WriteInteger(QString::fromLatin1(k.section), QString::fromLatin1(k.key),
                         settings.*k.member);
    }
    if (ini.UpdateFile())
        return true;
    // The reason is filled only when the caller passes a pointer; on success it is left untouched.
    if (reason)
        *reason = ini.ErrorString();
    return false;
}
