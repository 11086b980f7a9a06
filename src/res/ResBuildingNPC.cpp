/*
 * Reads the shared building part through the base constructor, then a version byte of its own,
 * which must be 1.
 */
#include "res/ResBuildingNPC.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResBuildingNPC::CResBuildingNPC(CBaseStreamInput& in) : CResBuildingBase(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1) throw ResVersionError("CResBuildingNPC::CResBuildingNPC: unhandled version (Version: ", version);
}
