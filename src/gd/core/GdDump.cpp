/*
 * Formats numbers for the dumps; the writers append to the caller's stream, and the DumpWrite ones
 * return it so that calls can be chained.
 */
#include "gd/core/GdDump.h"

#include <cstdio>

#include "base/DbgLogger.h"

std::string GdFormatFloat(float value) {
  char buf[32];
  // %g turns 0.1f into 0.1 and 1234567 into 1.23457e+06, far shorter than the buffer.
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
  return buf;
}

CBaseStreamTextOutput& DumpWriteInt(CBaseStreamTextOutput& out, int32_t value) {
  out.Write(std::to_string(value));
  return out;
}

CBaseStreamTextOutput& DumpWriteUInt16(CBaseStreamTextOutput& out, uint16_t value) { return IntToString(out, value); }

void GdDumpLine(CBaseStreamTextOutput& out, const char* label, uint32_t value) {
  out.Write(std::string(label) + ": ");
  IntToString(out, value);
  out.Write("\n");
}

CBaseStreamTextOutput& DumpWriteUInt8(CBaseStreamTextOutput& out, uint8_t value) {
  out.Write(std::string(1, static_cast<char>(value)));
  return out;
}
