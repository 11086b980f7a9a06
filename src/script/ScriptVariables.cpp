/*
 * Stores named script variables and time stamps and turns them into savegame records and checksum
 * bytes. A variable carries a text and an integer side by side; its type decides which of them
 * GetIntegerValue uses, and ScriptAtoi leads from text to number. Reading and writing must agree
 * field by field, since a record does not store its total size and a reader could not skip to the
 * next one.
 */
#include "script/ScriptVariables.h"

#include <stdexcept>

#include "base/BaseStream.h"

int32_t ScriptAtoi(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  // Takes one sign and steps past it. A second one ends the number before its first digit, so
  // "--5" gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // 2147483648 must still pass, because its negative is INT32_MIN. Stopping above it keeps the
    // int64_t from overflowing, however many digits follow.
    if (value > int64_t(INT32_MAX) + 1) break;
  }
  // The sign is applied before the limits, so "-2147483648" comes out exact while "2147483648"
  // becomes 2147483647.
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

CScriptVariable::CScriptVariable(CBaseStreamInput& in) {
  StreamRead<uint8_t>(in);  // any version reads the same fields
  StreamReadString(in, m_name);
  m_type = StreamRead<uint8_t>(in);
  StreamReadString(in, m_string);
  m_integer = StreamRead<int32_t>(in);
}

int32_t CScriptVariable::GetIntegerValue() const {
  if (m_type == kTypeInteger) return m_integer;
  // The text is parsed at each call; m_integer plays no part for a string variable.
  if (m_type == kTypeString) return ScriptAtoi(m_string);
  return 0;
}

void CScriptVariable::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 0);
  // The record's body is the checksum feed, so a field added there also enters the savegame and
  // must be read in the stream constructor at the same place.
  WriteCrc(out);
}

void CScriptVariable::WriteCrc(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_name);
  StreamWrite<uint8_t>(out, m_type);
  StreamWriteString(out, m_string);
  StreamWrite<int32_t>(out, m_integer);
}

// A stamp that was reset keeps its time, and that time still counts in the savegame and the
// checksum.
void CScriptVariables::STimeStamp::Save(CBaseStreamOutput& out) const {
  StreamWriteString(out, name);
  StreamWrite<uint32_t>(out, time);
  StreamWrite<uint32_t>(out, enabled);
}

CScriptVariable* CScriptVariables::FindVariable(const std::string& name) {
  auto it = m_variables.find(name);
  return it == m_variables.end() ? nullptr : &it->second;
}

const CScriptVariable* CScriptVariables::FindVariable(const std::string& name) const {
  auto it = m_variables.find(name);
  return it == m_variables.end() ? nullptr : &it->second;
}

void CScriptVariables::AddVariable(const std::string& name, const CScriptVariable& variable) {
  m_variables.emplace(name, variable);
}

void CScriptVariables::SetVariableFromText(const std::string& name, const std::string& text) {
  const int32_t value = ScriptAtoi(text);
  if (CScriptVariable* v = FindVariable(name)) {
    v->SetStringValue(text);
    v->SetIntegerField(value);
  } else {
    // For a missing name the text "12 men" leaves only the integer 12. An existing string variable
    // keeps the whole text and reads 12 from it.
    m_variables.emplace(name, CScriptVariable(name, value));
  }
}

// The pointer leads into the map. It stays valid while other names are added, but not past Load,
// which clears the stamps.
CScriptVariables::STimeStamp* CScriptVariables::FindTimeStamp(const std::string& name) {
  auto it = m_stamps.find(name);
  return it == m_stamps.end() ? nullptr : &it->second;
}

void CScriptVariables::SetTimeStamp(const std::string& name, uint32_t step) {
  auto [it, added] = m_stamps.try_emplace(name);
  // Save writes the name held in the stamp, not the map's key, so a new entry has to be given it.
  if (added) it->second.name = name;
  it->second.Set(step);
}

void CScriptVariables::SetWatchFilter(const std::string& filter) {
  m_watchList.clear();
  m_watchFilter = filter;
  // The list is a snapshot: a variable added later is missing until the filter is set again. An
  // empty filter matches every name.
  for (const auto& [name, v] : m_variables) {
    if (name.find(filter) != std::string::npos) m_watchList.push_back(name);
  }
}

void CScriptVariables::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_variables.size()));
  for (const auto& [name, v] : m_variables) v.Save(out);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_stamps.size()));
  for (const auto& [name, s] : m_stamps) s.Save(out);
}

void CScriptVariables::Load(CBaseStreamInput& in) {
  if (StreamRead<uint8_t>(in) != 0) throw std::runtime_error("CRPGScriptData::Load: wrong version!");
  // Each record holds at least its version, type, two lengths and its value.
  const uint16_t variables = StreamRead<uint16_t>(in);
  // 1 + 1 + 4 + 4 + 4 = 14 bytes, so a count of 3 needs at least 42 bytes left. The test stops an
  // excessive count before the loop.
  StreamCheckRemaining(in, uint64_t(variables) * 14);
  for (uint16_t i = 0; i < variables; ++i) {
    CScriptVariable v(in);
    // The record has been read in full even when emplace then drops it for a name already present,
    // so the stream stands at the next record.
    m_variables.emplace(v.GetName(), v);
  }
  m_stamps.clear();
  const uint16_t stamps = StreamRead<uint16_t>(in);
  // The name's length, the time and the enabled mark take 4 bytes each.
  StreamCheckRemaining(in, uint64_t(stamps) * 12);
  for (uint16_t i = 0; i < stamps; ++i) {
    STimeStamp s;
    StreamReadString(in, s.name);
    s.time = StreamRead<uint32_t>(in);
    s.enabled = StreamRead<uint32_t>(in);
    m_stamps.emplace(s.name, s);
  }
}

// Leaves out the version bytes of the store and of each variable. Stamps have none, so their Save
// serves both uses.
void CScriptVariables::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_variables.size()));
  for (const auto& [name, v] : m_variables) v.WriteCrc(out);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_stamps.size()));
  for (const auto& [name, s] : m_stamps) s.Save(out);
}
