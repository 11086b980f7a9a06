#pragma once
// Script variables and named time stamps: the map's own (one store in the
// script runtime) and each player's campaign variables. The campaign's
// role-playing data will bring its own store of the same record; until it
// lands the runtime keeps this one, whose record, checksum and rules are the
// same, so savegames written now stay readable.
//
// Variables and stamps are kept ordered by name (byte order), which fixes
// the order of records and checksums on every peer.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CBaseStreamInput;
class CBaseStreamOutput;

// Reads a decimal integer as C's atoi does (leading blanks, a sign, digits up
// to the first other character, 0 when there are none), saturating beyond
// 32 bits.
int32_t ScriptAtoi(const std::string& text);

class CScriptVariable {
 public:
  enum EType : uint8_t { kTypeNil = 0, kTypeInteger = 1, kTypeString = 2 };

  CScriptVariable() = default;
  CScriptVariable(const std::string& name, int32_t value) : m_type(kTypeInteger), m_name(name), m_integer(value) {}
  CScriptVariable(const std::string& name, const std::string& text)
      : m_type(kTypeString), m_name(name), m_string(text) {}
  CScriptVariable(const std::string& name, uint8_t type, const std::string& text, int32_t value)
      : m_type(type), m_name(name), m_string(text), m_integer(value) {}
  // The record: u8 version (any), name, u8 type, text, u32 integer.
  explicit CScriptVariable(CBaseStreamInput& in);

  // Type 1 its integer, type 2 its text read as atoi, else 0.
  int32_t GetIntegerValue() const;
  uint8_t GetType() const { return m_type; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetStringValue() const { return m_string; }
  int32_t GetIntegerField() const { return m_integer; }
  void SetIntegerField(int32_t value) { m_integer = value; }
  void SetStringValue(const std::string& text) { m_string = text; }

  void Save(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseStreamOutput& out) const;

 private:
  uint8_t m_type = kTypeNil;
  std::string m_name;
  std::string m_string;
  int32_t m_integer = 0;
};

class CScriptVariables {
 public:
  struct STimeStamp {
    std::string name;
    uint32_t time = 0;
    uint32_t enabled = 1;
    void Set(uint32_t step) {
      time = step;
      enabled = 1;
    }
    void Reset() { enabled = 0; }
    // Name, u32 time, u32 enabled (also its checksum feed).
    void Save(CBaseStreamOutput& out) const;
  };

  CScriptVariable* FindVariable(const std::string& name);
  const CScriptVariable* FindVariable(const std::string& name) const;
  // Inserts unless the name exists; an existing variable stays unchanged.
  void AddVariable(const std::string& name, const CScriptVariable& variable);
  // Existing: keeps its type, takes the text and atoi(text). Missing: a new
  // integer variable of atoi(text) with an empty text.
  void SetVariableFromText(const std::string& name, const std::string& text);
  const std::map<std::string, CScriptVariable>& GetVariables() const { return m_variables; }

  STimeStamp* FindTimeStamp(const std::string& name);
  // Creates the stamp, or sets an existing one: time = step, enabled.
  void SetTimeStamp(const std::string& name, uint32_t step);
  const std::map<std::string, STimeStamp>& GetTimeStamps() const { return m_stamps; }

  // Empties the watch list, keeps the filter and lists every variable name
  // containing it.
  void SetWatchFilter(const std::string& filter);
  void ClearWatchList() { m_watchList.clear(); }
  const std::vector<std::string>& GetWatchList() const { return m_watchList; }

  // u8 version 0, u16 variable count and records, u16 stamp count and records.
  void Save(CBaseStreamOutput& out) const;
  // Variables are merged (a name present keeps its variable), stamps
  // replaced. Another version throws "CRPGScriptData::Load: wrong version!".
  void Load(CBaseStreamInput& in);
  void WriteCrc(CBaseStreamOutput& out) const;

 private:
  std::vector<std::string> m_watchList;
  std::string m_watchFilter;
  std::map<std::string, CScriptVariable> m_variables;
  std::map<std::string, STimeStamp> m_stamps;
};
