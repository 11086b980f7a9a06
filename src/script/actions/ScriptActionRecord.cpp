#include "script/actions/ScriptActionRecord.h"

#include <bit>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"

CScriptActionRecord::CScriptActionRecord(uint32_t type, const char* kinds, uint8_t version)
    : CScriptAction(type),
      m_kinds(kinds),
      m_version(version),
      m_saveVersion(version),
      m_strings(m_kinds.size()),
      m_values(m_kinds.size()) {}

CScriptActionRecord::CScriptActionRecord(uint32_t type, const char* kinds, CBaseStreamInput& in, FieldsOfVersion fields,
                                         uint8_t current)
    : CScriptAction(type, in), m_kinds(kinds), m_strings(m_kinds.size()), m_values(m_kinds.size()) {
  m_version = StreamRead<uint8_t>(in);
  ReadFields(in, fields ? fields(type, m_version, m_kinds.size()) : m_kinds.size());
  // Save writes every field: an older record is written in today's layout.
  m_saveVersion = fields ? current : m_version;
}

void CScriptActionRecord::ReadFields(CBaseStreamInput& in, size_t end) {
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
        throw std::logic_error("CScriptActionRecord: unknown field kind");
    }
  }
}

float CScriptActionRecord::F(size_t i) const { return std::bit_cast<float>(m_values.at(i)); }

CScriptActionRecord& CScriptActionRecord::Set(size_t i, const std::string& text) {
  m_strings.at(i) = text;
  return *this;
}

CScriptActionRecord& CScriptActionRecord::Set(size_t i, uint32_t value) {
  const char kind = m_kinds.at(i);
  m_values[i] = kind == 'h' ? (value & 0xFFFFu) : kind == 'c' ? (value & 0xFFu) : value;
  return *this;
}

CScriptActionRecord& CScriptActionRecord::SetFloat(size_t i, float value) {
  m_values.at(i) = std::bit_cast<uint32_t>(value);
  return *this;
}

void CScriptActionRecord::WriteFields(CBaseStreamOutput& out, size_t count, const char* kinds) const {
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

void CScriptActionRecord::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  WriteFields(out, m_kinds.size());
}

void CScriptActionRecord::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  StreamWrite<uint8_t>(out, m_saveVersion);
  WriteFields(out, m_kinds.size());
}

size_t ScriptActionVersion0Only(uint32_t type, uint8_t version, size_t all) {
  if (version == 0) return all;
  throw std::runtime_error(std::string("CScriptAction") + ScriptActionTypeName(type) + " (type " +
                           std::to_string(type) + "): unknown version " + std::to_string(version));
}

void CScriptActionRowed::ToString(CBaseStreamTextOutput& out) const {
  if (!m_row.text) return;
  CScriptAction::ToString(out);
  out.Write(m_row.text(*this));
}

void CScriptActionRowed::Execute() { m_row.execute(*this); }

void CScriptActionRowed::WriteCrc(CBaseStreamOutput& out) const {
  if (m_row.crcFields == SScriptActionRow::kCrcNone) return;
  CScriptAction::WriteCrc(out);
  WriteFields(out, m_row.crcFields == SScriptActionRow::kCrcAll ? GetFieldCount() : size_t(m_row.crcFields),
              m_row.crcKinds);
}

std::string ScriptActionFixed2(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

CGdEntity* ScriptActionTagged(const std::string& tag) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetEntityByScriptTag(tag) : nullptr;
}

bool ScriptActionTaggedPosition(const std::string& tag, bool noGroups, float& x, float& y) {
  const CGdEntity* entity = ScriptActionTagged(tag);
  if (!entity || (noGroups && entity->GetCategory() == kGdCategoryScriptGroup)) return false;
  const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(entity);
  x = positioned ? positioned->GetWorldPosition().x : 0.0f;
  y = positioned ? positioned->GetWorldPosition().z : 0.0f;
  return true;
}
