#include "res/ResRace.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

SResRace::SResRace(CBaseStreamInput& in) {
  Version = StreamRead<uint8_t>(in);
  // Refused rather than skipped: the rest of an unknown record would be
  // misread as the next records.
  if (Version != 1) throw ResVersionError("SResRace::SResRace: unhandled version (Version: ", Version);
  ID = StreamRead<uint8_t>(in);
  for (uint8_t& b : Bytes2to4) b = StreamRead<uint8_t>(in);
  SearchRange = StreamRead<uint8_t>(in);
  Byte6 = StreamRead<uint8_t>(in);
  HatePercent = StreamRead<uint8_t>(in);
  Flags = StreamRead<uint8_t>(in);
  for (uint8_t& b : Bytes9to10) b = StreamRead<uint8_t>(in);
  Mask = StreamRead<uint16_t>(in);
  for (uint8_t& b : Bytes14to17) b = StreamRead<uint8_t>(in);
  for (uint16_t& w : Words18to22) w = StreamRead<uint16_t>(in);
  Factor = StreamRead<float>(in);
  Abilities = ResReadAbilityList(in);
}
