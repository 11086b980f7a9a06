#pragma once
// Lines of the desync text dumps: label, ": ", value, line feed. Floats are
// printed as a default-formatted stream prints them (6 significant digits).

#include <cstdint>
#include <string>

#include "base/BaseStream.h"

std::string GdFormatFloat(float value);

// Number writers of the desync dumps, without label or line feed.
// Signed decimal text.
CBaseStreamTextOutput& DumpWriteInt(CBaseStreamTextOutput& out, int32_t value);
// Unsigned decimal text.
CBaseStreamTextOutput& DumpWriteUInt16(CBaseStreamTextOutput& out, uint16_t value);
// The byte itself as one character, not its digits: 1 writes the character
// 0x01. Records whose peers compare dumps byte for byte rely on this form.
CBaseStreamTextOutput& DumpWriteUInt8(CBaseStreamTextOutput& out, uint8_t value);

inline void GdDumpLine(CBaseStreamTextOutput& out, const char* label, const std::string& value) {
  out.Write(std::string(label) + ": " + value + "\n");
}
inline void GdDumpLine(CBaseStreamTextOutput& out, const char* label, const char* value) {
  GdDumpLine(out, label, std::string(value));
}
// Unsigned decimal, as every unsigned field and checksum of the dumps.
void GdDumpLine(CBaseStreamTextOutput& out, const char* label, uint32_t value);
inline void GdDumpLine(CBaseStreamTextOutput& out, const char* label, int32_t value) {
  GdDumpLine(out, label, std::to_string(value));
}
inline void GdDumpLine(CBaseStreamTextOutput& out, const char* label, float value) {
  GdDumpLine(out, label, GdFormatFloat(value));
}
