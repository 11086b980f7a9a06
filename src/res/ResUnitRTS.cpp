/*
 * Reads a buildable unit: the common part, then a second versioned block with production data,
 * button place, attacks, costs and requirements.
 */
#include "res/ResUnitRTS.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResUnitRTS::CResUnitRTS(CBaseStreamInput& in) : CResUnitBase(in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1) throw ResVersionError("CResUnitRTS::CResUnitRTS: wrong file version! (Version: ", version, ")\n");
  m_unitSlots = StreamRead<uint8_t>(in);
  m_productionTime = StreamRead<uint32_t>(in);
  m_fraction = StreamRead<uint8_t>(in);
  for (float& v : m_vector) v = StreamRead<float>(in);
  m_buttonRow = StreamRead<uint8_t>(in);
  m_buttonColumn = StreamRead<uint8_t>(in);
  m_attacks.Load(in);
  m_costs = ResReadCostList(in);
  m_requirements = SResRequirements(in);
  // Must follow the base constructor, which has already filled the kind from the stream.
  m_kind = kKindRTS;
}
