/*
 * Reads a head record in either of two layouts, which differ by one kind byte after the ID.
 */
#include "res/ResHead.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResHead::CResHead(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 1 && m_version != 2) {
    throw ResVersionError("CResHead::CResHead: unhandled version (Version: ", m_version);
  }
  m_id = StreamRead<uint32_t>(in);
  m_kindFlags = 1;
  if (m_version == 2) {
    const uint8_t kind = StreamRead<uint8_t>(in);
    // Kind 3 gives 0x01 | 0x04 = 0x05. Other values add no bit, and the check keeps the shift
    // count from going negative.
    if (kind >= 1 && kind <= 4) m_kindFlags |= static_cast<uint8_t>(1u << (kind - 1));
  }
  m_selectable = StreamRead<uint32_t>(in);
  m_female = StreamRead<uint32_t>(in);
  StreamReadString(in, m_animationSet);
  m_models = CResModelList(in);
}
