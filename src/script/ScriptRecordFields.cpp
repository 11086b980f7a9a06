/*
 * Holds a record's fields in two parallel lists, one for strings and one for 32-bit numbers, both
 * indexed by the position in the kind string. That string drives reading, writing and the cutting
 * of numbers, so each field leaves its slot in the other list unused.
 */
#include "script/ScriptRecordFields.h"

#include <bit>
#include <stdexcept>

#include "base/BaseStream.h"

CScriptRecordFields::CScriptRecordFields(const char* kinds)
    : m_kinds(kinds), m_strings(m_kinds.size()), m_values(m_kinds.size()) {}

// Fields from `end` on keep the values they had.
void CScriptRecordFields::Read(CBaseStreamInput& in, size_t end) {
  for (size_t i = 0; i < end && i < m_kinds.size(); ++i) {
    switch (m_kinds[i]) {
      case 's':
        StreamReadString(in, m_strings[i]);
        break;
      case 'u':
      case 'f':
        m_values[i] = StreamRead<uint32_t>(in);
        break;
      case 'h':
        m_values[i] = StreamRead<uint16_t>(in);
        break;
      case 'c':
        m_values[i] = StreamRead<uint8_t>(in);
        break;
      default:
        throw std::logic_error("CScriptRecordFields: unknown field kind");
    }
  }
}

void CScriptRecordFields::Write(CBaseStreamOutput& out, size_t count, const char* kinds) const {
  // Other kinds change the stored width: an 'h' field written as 'u' takes four bytes, not two.
  // They are indexed like m_kinds, and at() throws when they are too short.
  const std::string widths = kinds ? kinds : m_kinds;
  for (size_t i = 0; i < count && i < m_kinds.size(); ++i) {
    switch (widths.at(i)) {
      case 's':
        StreamWriteString(out, m_strings[i]);
        break;
      case 'h':
        StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_values[i]));
        break;
      case 'c':
        StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_values[i]));
        break;
      default:
        StreamWrite<uint32_t>(out, m_values[i]);
        break;
    }
  }
}

float CScriptRecordFields::F(size_t i) const { return std::bit_cast<float>(m_values.at(i)); }

void CScriptRecordFields::Set(size_t i, uint32_t value) {
  const char kind = m_kinds.at(i);
  // Setting 0x12345 on an 'h' field keeps 0x2345, the same value a write and read would give back.
  m_values[i] = kind == 'h' ? (value & 0xFFFFu) : kind == 'c' ? (value & 0xFFu) : value;
}

void CScriptRecordFields::SetFloat(size_t i, float value) { m_values.at(i) = std::bit_cast<uint32_t>(value); }
