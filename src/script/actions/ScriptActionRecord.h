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

#include "script/ScriptRecordFields.h"
#include "script/actions/ScriptAction.h"

class CScriptActionRecord : public CScriptAction {
 public:
  // Fields zero and empty.
  CScriptActionRecord(uint32_t type, const char* kinds, uint8_t version);
  // How many leading fields a record of the version holds (classes with
  // older versions that lack fields); null: all, whatever the version.
  using FieldsOfVersion = size_t (*)(uint32_t type, uint8_t version, size_t all);
  // After the base block: the class version byte, then the fields in order.
  // A class with older layouts (`fields`) saves again as `current`, the
  // layout it writes; one read whatever its byte says keeps the byte.
  CScriptActionRecord(uint32_t type, const char* kinds, CBaseStreamInput& in, FieldsOfVersion fields = nullptr,
                      uint8_t current = 0);

  void WriteCrc(CBaseStreamOutput& out) const override;
  void Save(CBaseStreamOutput& out, uint32_t mode) const override;

  size_t GetFieldCount() const { return m_fields.GetCount(); }
  const std::string& S(size_t i) const { return m_fields.S(i); }
  uint32_t U(size_t i) const { return m_fields.U(i); }
  int32_t I(size_t i) const { return static_cast<int32_t>(m_fields.U(i)); }
  float F(size_t i) const { return m_fields.F(i); }
  // Numbers are cut to the field's width.
  CScriptActionRecord& Set(size_t i, const std::string& text);
  CScriptActionRecord& Set(size_t i, uint32_t value);
  CScriptActionRecord& SetFloat(size_t i, float value);
  uint8_t GetClassVersion() const { return m_version; }

  // The leading `count` fields as the record holds them, or with the kinds
  // given (a checksum that widens a field).
  void WriteFields(CBaseStreamOutput& out, size_t count, const char* kinds = nullptr) const {
    m_fields.Write(out, count, kinds);
  }

 private:
  CScriptRecordFields m_fields;
  uint8_t m_version = 0;
  uint8_t m_saveVersion = 0;
};

class CGdEntity;
class CScriptMain;
CScriptMain* ScriptGetMain();

// Runs fn(main) on the running game's script runtime, if there is one (the
// actions that only hand their fields to its broadcasts).
template <class Fn>
void ScriptActionOnMain(Fn&& fn) {
  if (CScriptMain* main = ScriptGetMain()) fn(*main);
}

// A float in texts: two decimals.
std::string ScriptActionFixed2(float value);
// The entity of the script tag, or null.
CGdEntity* ScriptActionTagged(const std::string& tag);
// The ground position (x, z) of the tagged entity; false when the tag names
// none, or with `noGroups` a script group.
bool ScriptActionTaggedPosition(const std::string& tag, bool noGroups, float& x, float& y);

// A FieldsOfVersion for classes that only know version 0: any other version
// ends the load (the rest of the record would be misread).
size_t ScriptActionVersion0Only(uint32_t type, uint8_t version, size_t all);

// One type of a table-driven family.
struct SScriptActionRow {
  static constexpr int kCrcAll = -1;
  static constexpr int kCrcNone = -2;  // not even the base part

  uint32_t type;
  const char* kinds;
  uint8_t version;
  CScriptActionRecord::FieldsOfVersion fieldsOfVersion;  // null: all fields whatever the version
  std::string (*text)(const CScriptActionRecord&);       // null: ToString writes nothing at all
  void (*execute)(const CScriptActionRecord&);
  int crcFields = kCrcAll;  // or how many leading fields the checksum takes
  const char* crcKinds = nullptr;  // the checksum's widths where they differ from the record's
};

// An action of a table row.
class CScriptActionRowed : public CScriptActionRecord {
 public:
  explicit CScriptActionRowed(const SScriptActionRow& row)
      : CScriptActionRecord(row.type, row.kinds, row.version), m_row(row) {}
  CScriptActionRowed(const SScriptActionRow& row, CBaseStreamInput& in)
      : CScriptActionRecord(row.type, row.kinds, in, row.fieldsOfVersion, row.version), m_row(row) {}

  void ToString(CBaseStreamTextOutput& out) const override;
  void Execute() override;
  void WriteCrc(CBaseStreamOutput& out) const override;

 private:
  const SScriptActionRow& m_row;
};

// The row of the type in the table, or null.
template <size_t N>
const SScriptActionRow* FindScriptActionRow(const SScriptActionRow (&rows)[N], uint32_t type) {
  for (const SScriptActionRow& row : rows) {
    if (row.type == type) return &row;
  }
  return nullptr;
}
