/*
 * Reads an NPC unit: the common part, then a second version byte, three floats and the attacks.
 */
#include "res/ResUnitNPC.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResUnitNPC::CResUnitNPC(CBaseStreamInput& in) : CResUnitBase(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1) throw ResVersionError("CResUnitNPC::CResUnitNPC: wrong file version! (Version: ", version, ")\n");
  for (float& v : m_vector) v = StreamRead<float>(in);
  m_attacks.Load(in);
}
