/*
 * Reads one ability record from a stream, field by field in stored order.
 */
#include "res/ResAbility.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResAbility::CResAbility(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 1 && m_version != 2) {
    throw ResVersionError("CResAbility::CResAbility: unhandled version (Version: ", m_version);
  }
  m_id = StreamRead<uint32_t>(in);
  // Version 1 has no such byte, so the flags stay 0.
  if (m_version == 2) m_flags = StreamRead<uint8_t>(in);
  StreamReadString(in, m_firstText);
  StreamReadString(in, m_secondText);
}
