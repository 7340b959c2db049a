#pragma once
// The settings file Valdrix.ini in the user's data folder: the display units,
// the print margins, the language and the instrument firmware number last
// seen. The main window reads it once at start-up and writes it once when it
// closes; in between the values live in the window's members.
#include <QString>

struct Settings {
    int flowUnit = 1;      // [Units] Flow: index into the flow units, 0..9
    int pressUnit = 2;     // [Units] Pressure: index into the pressure units, 0..11
    int marginLeft = 25;   // [Print] Left, millimetres
    int marginRight = 25;  // [Print] Right
    int marginTop = 25;    // [Print] Top
    int marginBottom = 25; // [Print] Bottom
    int language = 0;      // [Options] Language: 0 is the source language
    int lastFirmware = 0;  // [Options] Firmware
    int textGroup = 0;     // [Options] TextGroup: of the instrument read last, 0..65535
};

// The highest unit indexes a setting may hold: one past the last unit of each
// list, the fallback unit "---".
constexpr int MaxFlowUnitSetting = 9;
constexpr int MaxPressureUnitSetting = 11;

// UserDataPath("K740 User Software") followed by "Valdrix.ini"; the bare file
// name when there is no user data folder.
QString SettingsFilePath();

// Reads the eight settings, each with its default when the file, its section
// or its key is missing or the value is no integer. The units are clamped to
// 0..9 (flow) and 0..11 (pressure). A language outside the language tables
// (0..99) reads as 0, the source language, and a text group outside 0..65535
// as 0. Margins and firmware are taken as they stand. The caller puts the
// units into DisplayFlow and DisplayPressure and the language into
// CurrentLanguage.
void LoadSettingsFile(Settings& settings);

// Writes the eight settings in the order Units (Flow, Pressure), Options
// (Language, Firmware), Print (Left, Right, Top, Bottom), then the text group
// (Options, TextGroup), keeping every other
// key and section of the file. The file is replaced whole or not at all;
// returns false when it could not be written, with the system's reason in
// `reason` when one is given.
bool SaveSettingsFile(const Settings& settings, QString* reason = nullptr);
