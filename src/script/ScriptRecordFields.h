#pragma once
// A fixed list of plain fields as action and condition records hold them:
// strings and numbers, each of a kind that gives its width in the record
// and the checksum ('s' string, 'u' u32, 'h' u16, 'c' u8, 'f' f32).

#include <cstdint>
#include <string>
#include <vector>

class CBaseStreamInput;
class CBaseStreamOutput;

class CScriptRecordFields {
 public:
  // Fields zero and empty.
  explicit CScriptRecordFields(const char* kinds);

  // The leading `end` fields, in order.
  void Read(CBaseStreamInput& in, size_t end);
  // The leading `count` fields as the record holds them, or with the kinds
  // given (a checksum that widens a field).
  void Write(CBaseStreamOutput& out, size_t count, const char* kinds = nullptr) const;

  size_t GetCount() const { return m_kinds.size(); }
  const std::string& S(size_t i) const { return m_strings.at(i); }
  uint32_t U(size_t i) const { return m_values.at(i); }
  float F(size_t i) const;
  // Numbers are cut to the field's width.
  void Set(size_t i, const std::string& text) { m_strings.at(i) = text; }
  void Set(size_t i, uint32_t value);
  void SetFloat(size_t i, float value);

 private:
  std::string m_kinds;
  std::vector<std::string> m_strings;
  std::vector<uint32_t> m_values;
};
