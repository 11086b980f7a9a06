/*
 * Reads one miscellaneous item record, ending with its four name strings.
 */
#include "res/ResItemMisc.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResItemMisc::CResItemMisc(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 1) throw ResVersionError("CResItemMisc::CResItemMisc: unhandled version (Version: ", m_version);
  m_id = StreamRead<uint32_t>(in);
  m_flag = StreamRead<uint8_t>(in);
  m_value = StreamRead<uint32_t>(in);
  m_tradePrice = StreamRead<uint32_t>(in);
  // Each of the four strings must be read, even if empty; the first is the icon name.
  for (std::string& name : m_names) StreamReadString(in, name);
}
