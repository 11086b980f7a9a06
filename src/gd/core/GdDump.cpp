#include "gd/core/GdDump.h"

#include <cstdio>

std::string GdFormatFloat(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
  return buf;
}

CBaseStreamTextOutput& DumpWriteInt(CBaseStreamTextOutput& out, int32_t value) {
  out.Write(std::to_string(value));
  return out;
}

CBaseStreamTextOutput& DumpWriteUInt16(CBaseStreamTextOutput& out, uint16_t value) {
  out.Write(std::to_string(value));
  return out;
}

CBaseStreamTextOutput& DumpWriteUInt8(CBaseStreamTextOutput& out, uint8_t value) {
  out.Write(std::string(1, static_cast<char>(value)));
  return out;
}
