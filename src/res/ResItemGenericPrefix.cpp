/*
 * Reads one prefix record and serves its language texts, which the stream constructor leaves empty
 * for SetText to fill.
 */
#include "res/ResItemGenericPrefix.h"

#include "base/BaseStream.h"
#include "res/ResRead.h"

CResItemGenericPrefix::CResItemGenericPrefix(CBaseStreamInput& in, uint8_t contentBit) : m_contentBit(contentBit) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // Checked before the other fields, which carry no markers: a different layout would be misread
  // without notice.
  if (version != 7) {
    throw ResVersionError("CResItemGenericPrefix::CResItemGenericPrefix: unhandled version (Version: ", version);
  }
  m_id = StreamRead<uint32_t>(in);
  m_acPercent = StreamRead<float>(in);
  m_healthPercent = StreamRead<float>(in);
  m_manaPercent = StreamRead<float>(in);
  m_damagePercent = StreamRead<float>(in);
  m_speedPercent = StreamRead<float>(in);
  m_rating = StreamRead<float>(in);
  m_drawWeight = StreamRead<uint16_t>(in);
  m_flags = StreamRead<uint8_t>(in);
  StreamReadString(in, m_name);
  // The set drops repeated ids.
  for (uint32_t id : ResReadU32List(in)) m_groups.insert(id);
}

SResPrefixText CResItemGenericPrefix::GetText(uint8_t a, uint8_t b) const {
  // Unlike operator[], find adds no entry for a missing pair.
  const auto it = m_texts.find({a, b});
  return it == m_texts.end() ? SResPrefixText() : it->second;
}
