/*
 * Stores, checksums and saves actions made of plain fields, and runs those described by a table
 * row. Reading and saving must keep the same order: base part, version byte, fields. The helpers
 * at the end resolve script tags for the action families.
 */
#include "script/actions/ScriptActionRecord.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"

CScriptActionRecord::CScriptActionRecord(uint32_t type, const char* kinds, uint8_t version)
    : CScriptAction(type), m_fields(kinds), m_version(version), m_saveVersion(version) {}

CScriptActionRecord::CScriptActionRecord(uint32_t type, const char* kinds, CBaseStreamInput& in, FieldsOfVersion fields,
                                         uint8_t current)
    : CScriptAction(type, in), m_fields(kinds) {
  m_version = StreamRead<uint8_t>(in);
  const size_t all = m_fields.GetCount();
  // Fields an older record lacks keep their zero or empty start value. If version 1 is read where
  // `current` is 2, Save writes all fields under version 2, while GetClassVersion still returns 1.
  m_fields.Read(in, fields ? fields(type, m_version, all) : all);
  // Save writes every field: an older record is written in today's layout.
  m_saveVersion = fields ? current : m_version;
}

CScriptActionRecord& CScriptActionRecord::Set(size_t i, const std::string& text) {
  m_fields.Set(i, text);
  return *this;
}

CScriptActionRecord& CScriptActionRecord::Set(size_t i, uint32_t value) {
  m_fields.Set(i, value);
  return *this;
}

CScriptActionRecord& CScriptActionRecord::SetFloat(size_t i, float value) {
  m_fields.SetFloat(i, value);
  return *this;
}

void CScriptActionRecord::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  // The version byte is left out of what is added here, unlike in Save.
  WriteFields(out, m_fields.GetCount());
}

void CScriptActionRecord::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  StreamWrite<uint8_t>(out, m_saveVersion);
  WriteFields(out, m_fields.GetCount());
}

size_t ScriptActionVersion0Only(uint32_t type, uint8_t version, size_t all) {
  if (version == 0) return all;
  throw std::runtime_error(std::string("CScriptAction") + ScriptActionTypeName(type) + " (type " +
                           std::to_string(type) + "): unknown version " + std::to_string(version));
}

void CScriptActionRowed::ToString(CBaseStreamTextOutput& out) const {
  // A null text suppresses the base part too, so this check comes first.
  if (!m_row.text) return;
  CScriptAction::ToString(out);
  out.Write(m_row.text(*this));
}

void CScriptActionRowed::Execute() { m_row.execute(*this); }

void CScriptActionRowed::WriteCrc(CBaseStreamOutput& out) const {
  // The negative markers must be dealt with before the cast to size_t, which would turn -2 into a
  // huge count. A value of 2 takes the first two fields.
  if (m_row.crcFields == SScriptActionRow::kCrcNone) return;
  CScriptAction::WriteCrc(out);
  WriteFields(out, m_row.crcFields == SScriptActionRow::kCrcAll ? GetFieldCount() : size_t(m_row.crcFields),
              m_row.crcKinds);
}

std::string ScriptActionFixed2(float value) {
  // The longest finite float needs 43 characters with sign and decimals, so 64 are enough.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

CGdEntity* ScriptActionTagged(const std::string& tag) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetEntityByScriptTag(tag) : nullptr;
}

// On false, x and y are left untouched. An entity without a position still returns true, with 0,
// 0.
bool ScriptActionTaggedPosition(const std::string& tag, bool noGroups, float& x, float& y) {
  const CGdEntity* entity = ScriptActionTagged(tag);
  if (!entity || (noGroups && entity->GetCategory() == kGdCategoryScriptGroup)) return false;
  const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(entity);
  x = positioned ? positioned->GetWorldPosition().x : 0.0f;
  y = positioned ? positioned->GetWorldPosition().z : 0.0f;
  return true;
}
