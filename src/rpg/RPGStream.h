#pragma once
// Shared pieces of the role-playing record readers and writers.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"

// "<where>: wrong file version! (Version: N)\n": an unknown version ends the
// load, since the rest of the record would be misread.
std::runtime_error RPGVersionError(const char* where, uint8_t version);

// A stored u16 element count, refused before anything is read or allocated
// when `minBytesEach` bytes per element cannot fit in what is left.
uint16_t RPGReadCount(CBaseStreamInput& in, uint32_t minBytesEach);

// The CRC-32 of an object's checksum record, for the "Crc: " dump lines.
// (Through a virtual WriteCrc this is the most derived object's record.)
template <class T>
uint32_t RPGCrcOf(const T& object) {
  CBaseChecksum32 crc;
  object.WriteCrc(crc);
  return crc.GetValue();
}

// "<label><decimal>\n" with the value unsigned and zero-extended.
void RPGDumpUInt(CBaseStreamTextOutput& out, const char* label, uint32_t value);
// "<label><decimal>\n" with the value signed.
void RPGDumpInt(CBaseStreamTextOutput& out, const char* label, int32_t value);

// The list of a faction in the role-playing faction lists: 0 Realm (1),
// 1 Clan (2), 2 Pact (3), 3 Draveth (8), 4 Demon (9); -1 for other values.
int RPGFactionListIndex(uint32_t faction);
