/*
 * Gives the record classes one common form for version errors, checked counts and labelled dump
 * lines, and maps faction numbers to list positions.
 */
#include "rpg/RPGStream.h"

#include "gd/core/GdDump.h"
#include "res/ResRead.h"

std::runtime_error RPGVersionError(const char* where, uint8_t version) {
  return ResVersionError(std::string(where) + ": wrong file version! (Version: ", version, ")\n");
}

uint16_t RPGReadCount(CBaseStreamInput& in, uint32_t minBytesEach) {
  const uint16_t count = StreamRead<uint16_t>(in);
  // Widened before multiplying, so that the product cannot wrap to a small number and pass the
  // check.
  StreamCheckRemaining(in, uint64_t(count) * minBytesEach);
  return count;
}

void RPGDumpUInt(CBaseStreamTextOutput& out, const char* label, uint32_t value) {
  out.Write(std::string(label) + std::to_string(value) + "\n");
}

void RPGDumpInt(CBaseStreamTextOutput& out, const char* label, int32_t value) {
  out.Write(label);
  DumpWriteInt(out, value);
  out.Write("\n");
}

// Callers must test for -1 before using the result as an index.
int RPGFactionListIndex(uint32_t faction) {
  switch (faction) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 8: return 3;
    case 9: return 4;
    default: return -1;
  }
}
