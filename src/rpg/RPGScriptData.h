#pragma once
// Named script variables and time stamps: the campaign's in every party's
// role-playing record, and one more store of a running map's script runtime.
// Both maps are ordered by name (byte order), so that the stored records and
// the checksum come out alike on every peer.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CBaseChecksum32;
class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

class CRPGScriptVariable {
 public:
  enum EType : uint8_t { kNil = 0, kInteger = 1, kText = 2 };

  explicit CRPGScriptVariable(const std::string& name = "") : m_name(name) {}
  CRPGScriptVariable(const std::string& name, int32_t value) : m_type(kInteger), m_name(name), m_integer(value) {}
  CRPGScriptVariable(const std::string& name, const std::string& text) : m_type(kText), m_name(name), m_text(text) {}
  CRPGScriptVariable(const std::string& name, uint8_t type, const std::string& text, int32_t value)
      : m_type(type), m_name(name), m_text(text), m_integer(value) {}
  // Any version byte is taken.
  explicit CRPGScriptVariable(CBaseStreamInput& in);

  uint8_t GetType() const { return m_type; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetStringValue() const { return m_text; }
  // Integer: its value; text: its leading decimal number as C's atoi reads it
  // (saturated to 32 bits); otherwise 0.
  int32_t GetIntegerValue() const;
  // "nil", the decimal integer, the text; empty for other types.
  std::string GetValueText() const;
  void SetValues(const std::string& text, int32_t value) {
    m_text = text;
    m_integer = value;
  }
  // The stored integer itself, whatever the type (scripts count on a text
  // variable's integer apart from its text).
  int32_t GetIntegerField() const { return m_integer; }
  void SetIntegerField(int32_t value) { m_integer = value; }

  void Save(CBaseStreamOutput& out) const;
  void WriteCrc(CBaseStreamOutput& crc) const;
  void Dump(CBaseStreamTextOutput& out) const;

  // Type and values; the name is not compared.
  friend bool operator==(const CRPGScriptVariable& a, const CRPGScriptVariable& b);
  // Same type: integers signed, texts bytewise, others never less; different
  // types: the value texts bytewise.
  friend bool operator<(const CRPGScriptVariable& a, const CRPGScriptVariable& b);

 private:
  // The stored record after its version byte, which is also the checksum record.
  void WriteFields(CBaseStreamOutput& out) const;

  uint8_t m_type = kNil;
  std::string m_name;
  std::string m_text;
  int32_t m_integer = 0;
};

// C's atoi with the result saturated to 32 bits: leading blanks, an optional
// sign, the digits up to the first other character; 0 without digits.
int32_t RPGTextToInt(const std::string& text);

class CRPGScriptData {
 public:
  struct SRPGScriptTimeStamp {
    SRPGScriptTimeStamp(const std::string& name, uint32_t time) : Name(name), Time(time) {}
    explicit SRPGScriptTimeStamp(CBaseStreamInput& in);
    void Set(uint32_t time) {
      Time = time;
      Enabled = 1;
    }
    void Reset() { Enabled = 0; }
    void Save(CBaseStreamOutput& out) const;
    // The stored fields: name, time, enabled.
    void WriteCrc(CBaseStreamOutput& crc) const;
    void Dump(CBaseStreamTextOutput& out) const;

    std::string Name;
    uint32_t Time = 0;
    uint32_t Enabled = 1;
  };
  using Variables = std::map<std::string, CRPGScriptVariable>;
  using TimeStamps = std::map<std::string, SRPGScriptTimeStamp>;

  // Null when there is none of that name.
  CRPGScriptVariable* FindVariable(const std::string& name);
  const CRPGScriptVariable* FindVariable(const std::string& name) const;
  // An existing variable of that name stays as it is.
  void AddVariable(const std::string& name, const CRPGScriptVariable& variable);
  // An existing variable keeps its type and takes the text and its number; a
  // new one is an integer of the text's number.
  void SetVariableFromText(const std::string& name, const std::string& text);
  const Variables& GetVariables() const { return m_variables; }
  TimeStamps& GetTimeStamps() { return m_timeStamps; }
  // Null when there is none of that name.
  SRPGScriptTimeStamp* FindTimeStamp(const std::string& name);
  // Creates the stamp, or sets an existing one: the time, enabled.
  void SetTimeStamp(const std::string& name, uint32_t time);
  const TimeStamps& GetTimeStamps() const { return m_timeStamps; }

  // Version 0. Loading merges the variables (present names keep theirs) and
  // replaces the time stamps; another version throws std::runtime_error.
  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);
  void WriteCrc(CBaseStreamOutput& crc) const;
  void Dump(CBaseStreamTextOutput& out) const;

  // Inspection for the script debugging output.
  void ClearWatchList() { m_watchList.clear(); }
  // The watch list becomes every variable name that contains the filter.
  void SetWatchFilter(const std::string& filter);
  const std::vector<std::string>& GetWatchList() const { return m_watchList; }
  const std::string& GetWatchFilter() const { return m_watchFilter; }
  // "\n<name>: <value text>" per watched name that names a variable.
  std::string DescribeWatchedVariables() const;
  // Per variable: "<prefix>;<name>;<integer value>\n".
  void WriteVariablesLog(CBaseStreamTextOutput& out, int32_t prefix) const;
  // Per variable whose name contains the filter: "<name> == <integer value>\n".
  void WriteMatchingVariables(CBaseStreamTextOutput& out, const std::string& filter) const;

 private:
  std::vector<std::string> m_watchList;
  std::string m_watchFilter;
  Variables m_variables;
  TimeStamps m_timeStamps;
};
