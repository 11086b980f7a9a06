/*
 * Stores a unit identity as two u32 values.
 */
#include "res/ResUnitID.h"

#include "base/BaseStream.h"

void CResUnitID::Load(CBaseStreamInput& in) {
  // Held back until the kind is read too, so a read that throws leaves the old identity whole.
  const uint32_t id = StreamRead<uint32_t>(in);
  m_kind = StreamRead<uint32_t>(in);
  m_id = id;
}

void CResUnitID::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_id);
  StreamWrite<uint32_t>(out, m_kind);
}
