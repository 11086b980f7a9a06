#pragma once
// The base of the action families whose classes hold a fixed list of plain
// fields: strings and numbers stored in the record, fed to the checksum and
// handed to one game-data command. A family describes each of its types by
// one row: the field kinds in record order and the class version it writes;
// the class itself carries the row's values.
//
// Field kinds: 's' string, 'u' u32, 'h' u16, 'c' u8, 'f' f32.

#include <cstdint>
#include <string>
#include <vector>

#include "script/actions/ScriptAction.h"

class CScriptActionRecord : public CScriptAction {
 public:
  // Fields zero and empty.
  CScriptActionRecord(uint32_t type, const char* kinds, uint8_t version);
  // How many leading fields a record of the version holds (classes with
  // older versions that lack fields); null: all, whatever the version.
  using FieldsOfVersion = size_t (*)(uint32_t type, uint8_t version, size_t all);
  // After the base block: the class version byte, then the fields in order.
  CScriptActionRecord(uint32_t type, const char* kinds, CBaseStreamInput& in, FieldsOfVersion fields = nullptr);

  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

  size_t GetFieldCount() const { return m_kinds.size(); }
  const std::string& S(size_t i) const { return m_strings.at(i); }
  uint32_t U(size_t i) const { return m_values.at(i); }
  int32_t I(size_t i) const { return static_cast<int32_t>(m_values.at(i)); }
  float F(size_t i) const;
  // Numbers are cut to the field's width.
  CScriptActionRecord& Set(size_t i, const std::string& text);
  CScriptActionRecord& Set(size_t i, uint32_t value);
  CScriptActionRecord& SetFloat(size_t i, float value);
  uint8_t GetClassVersion() const { return m_version; }

 private:
  void ReadFields(CBaseStreamInput& in, size_t end);
  void WriteFields(CBaseStreamOutput& out) const;

  std::string m_kinds;
  uint8_t m_version = 0;
  std::vector<std::string> m_strings;
  std::vector<uint32_t> m_values;
};
