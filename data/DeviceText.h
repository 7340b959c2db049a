#pragma once
// Conversion between the program's UTF-16 text and the instrument's 8-bit text
// fields. The mapping depends on the instrument's text group: the current one
// is the textGroup of the configuration block read last (0 before any read).
#include <QString>
#include <QStringList>

#include <cstdint>

using TextGroup = uint16_t;

// The text group of the configuration block copy.
TextGroup CurrentTextGroup();

// A character that a group shows for one of its bytes goes out as that byte,
// so whatever is read from an instrument can be written back unchanged.
uint8_t ToDeviceChar(char16_t c);
char16_t FromDeviceChar(uint8_t b);
uint8_t ToDeviceCharGroup(char16_t c, TextGroup group);
char16_t FromDeviceCharGroup(uint8_t b, TextGroup group);

// The length of the instrument's text fields: project, branch and valve
// names and the last-change stamp.
constexpr int DeviceTextLength = 16;

// Fills all n bytes of the field: the text's first n characters, then zeros.
void ToDeviceText(const QString& text, uint8_t* field, int n);
// The characters up to the first zero byte, or all n when there is none.
QString FromDeviceText(const uint8_t* field, int n);
QString FromDeviceTextGroup(const uint8_t* field, int n, TextGroup group);
// ToDeviceText through `group` instead of the current one.
void ToDeviceTextGroup(const QString& text, uint8_t* field, int n, TextGroup group);

// The characters of `text` that `group` cannot hold: those that do not come
// back from it as themselves (they would go out as other characters, or as a
// zero byte that ends the text). Each is listed once, in the order of its
// first appearance; a character beyond U+FFFF is one entry.
QStringList UnheldCharacters(const QString& text, TextGroup group);

// `count` characters from the 1-based position `start`, cut at the end.
QString SubText(const QString& text, int start, int count);
