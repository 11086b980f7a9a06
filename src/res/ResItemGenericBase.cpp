/*
 * Reads the base record of generic items in stored order, with one extra byte in the newer layout.
 * The language numbers and text are not in this stream; SetLanguageData supplies them later.
 */
#include "res/ResItemGenericBase.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

// The content bit comes from the caller, not from the stream, and is kept unchanged.
CResItemGenericBase::CResItemGenericBase(CBaseStreamInput& in, uint8_t contentBit) : m_contentBit(contentBit) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 6 && version != 7) {
    throw ResVersionError("CResItemGenericBase::CResItemGenericBase: unhandled version (Version: ", version);
  }
  m_id = StreamRead<uint32_t>(in);
  m_groupId = StreamRead<uint32_t>(in);
  m_baseType = StreamRead<uint8_t>(in);
  m_healthPerLevel = StreamRead<float>(in);
  m_manaPerLevel = StreamRead<float>(in);
  m_acPerLevel = StreamRead<float>(in);
  m_recordLevel = StreamRead<uint16_t>(in);
  m_unnamedWord = StreamRead<uint32_t>(in);
  m_valueFactor = StreamRead<uint32_t>(in);
  m_priceFactor = StreamRead<uint32_t>(in);
  m_percentAt30 = StreamRead<uint16_t>(in);
  m_minimumLevel = StreamRead<uint16_t>(in);
  m_drawWeight = StreamRead<uint16_t>(in);
  // Bases of version 6 keep flags of 0, so bit 0 never bars them from random drawing.
  if (version == 7) m_flags = StreamRead<uint8_t>(in);
  for (std::string& name : m_names) StreamReadString(in, name);
  m_attacks.Load(in);
  m_models = CResModelList(in);
  m_kinds = ResReadU32List(in);
}
