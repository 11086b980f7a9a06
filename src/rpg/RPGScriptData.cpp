/*
 * Stores script variables and time stamps by name and turns them into streams, checksums and
 * debugging text. A variable carries a text and an integer side by side, and its type byte decides
 * which of them the value getters use. Text becomes a number through RPGTextToInt, both when a
 * variable is set from text and when a text variable is read as an integer. The watch list holds
 * names rather than pointers, so each description looks the variables up afresh.
 */
#include "rpg/RPGScriptData.h"

#include <climits>
#include <stdexcept>

#include "base/BaseChecksum32.h"
#include "rpg/RPGStream.h"

namespace {

constexpr uint8_t kVariableVersion = 0;
constexpr uint8_t kScriptDataVersion = 0;
// Version, name, type, text and integer, with 4 bytes for each string when it is empty: 14 in all.
// It has to follow the layout that Save writes.
constexpr uint32_t kMinVariableBytes = 1 + 4 + 1 + 4 + 4;
// Name, time and enabled flag: 12 bytes with an empty name. A stamp has no version byte of its
// own.
constexpr uint32_t kMinTimeStampBytes = 4 + 4 + 4;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// For example, "  -42abc" gives -42: the blanks are skipped, the sign is taken and the digits end
// at 'a'. "+-5" gives 0, since only one sign is taken.
int32_t RPGTextToInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The bound is one above INT32_MAX so that "-2147483648" comes out exactly. Stopping here also
    // keeps the 64-bit value from overflowing on long digit strings: "9999999999" leaves the loop
    // and is cut to INT32_MAX below.
    if (value > int64_t(INT32_MAX) + 1) break;  // saturated either way
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// --- CRPGScriptVariable ----------------------------------------------------------

CRPGScriptVariable::CRPGScriptVariable(CBaseStreamInput& in) {
  // The version byte is read only to move the stream on to the name.
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_name);
  // Any type byte is kept. One above kText makes the integer value 0 and the value text empty, and
  // is saved again unchanged.
  m_type = StreamRead<uint8_t>(in);
  StreamReadString(in, m_text);
  m_integer = StreamRead<int32_t>(in);
}

int32_t CRPGScriptVariable::GetIntegerValue() const {
  switch (m_type) {
    case kInteger: return m_integer;
    // Parsed from the text at each call; the integer field, which may hold another number, is not
    // consulted.
    case kText: return RPGTextToInt(m_text);
    default: return 0;
  }
}

std::string CRPGScriptVariable::GetValueText() const {
  switch (m_type) {
    case kNil: return "nil";
    case kInteger: return std::to_string(m_integer);
    case kText: return m_text;
    default: return "";
  }
}

void CRPGScriptVariable::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVariableVersion);
  WriteFields(out);
}

// Leaves out the version byte, so a new stored version alone would not alter the checksum.
void CRPGScriptVariable::WriteCrc(CBaseStreamOutput& crc) const { WriteFields(crc); }

void CRPGScriptVariable::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_name);
  StreamWrite<uint8_t>(out, m_type);
  StreamWriteString(out, m_text);
  StreamWrite<int32_t>(out, m_integer);
}

void CRPGScriptVariable::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGScriptVariable #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  out.Write("Name: " + m_name + "\n");
  RPGDumpUInt(out, "Type: ", m_type);
  out.Write("StringValue: " + m_text + "\n");
  RPGDumpInt(out, "IntegerValue: ", m_integer);
  out.Write("# \\CRPGScriptVariable #\n");
  out.Write(std::string(89, '-') + "\n");
}

// Both values count whatever the type: two integer variables with the same number but different
// texts are unequal.
bool operator==(const CRPGScriptVariable& a, const CRPGScriptVariable& b) {
  return a.m_type == b.m_type && a.m_text == b.m_text && a.m_integer == b.m_integer;
}

bool operator<(const CRPGScriptVariable& a, const CRPGScriptVariable& b) {
  // Across types the texts decide, so integer 10 is less than text "9", because '1' sorts before
  // '9'. Two integers 9 and 10 compare as numbers instead.
  if (a.m_type != b.m_type) return a.GetValueText() < b.GetValueText();
  switch (a.m_type) {
    case CRPGScriptVariable::kInteger: return a.m_integer < b.m_integer;
    case CRPGScriptVariable::kText: return a.m_text < b.m_text;
    default: return false;
  }
}

// --- time stamps -------------------------------------------------------------------

CRPGScriptData::SRPGScriptTimeStamp::SRPGScriptTimeStamp(CBaseStreamInput& in) {
  StreamReadString(in, Name);
  Time = StreamRead<uint32_t>(in);
  Enabled = StreamRead<uint32_t>(in);
}

void CRPGScriptData::SRPGScriptTimeStamp::Save(CBaseStreamOutput& out) const {
  StreamWriteString(out, Name);
  StreamWrite<uint32_t>(out, Time);
  StreamWrite<uint32_t>(out, Enabled);
}

// The stored form has no version byte, so it serves as the checksum record as it stands; a field
// added to Save changes the checksum too.
void CRPGScriptData::SRPGScriptTimeStamp::WriteCrc(CBaseStreamOutput& crc) const { Save(crc); }

void CRPGScriptData::SRPGScriptTimeStamp::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGScriptData::SRPGScriptTimeStamp #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  out.Write("Name: " + Name + "\n");
  RPGDumpUInt(out, "Time: ", Time);
  RPGDumpInt(out, "Enabled: ", static_cast<int32_t>(Enabled));
  out.Write("# \\CRPGScriptData::SRPGScriptTimeStamp #\n");
}

// --- CRPGScriptData ----------------------------------------------------------------

CRPGScriptVariable* CRPGScriptData::FindVariable(const std::string& name) {
  // The pointer leads into a map node: adding other variables or merging in a Load leaves it
  // valid.
  const auto it = m_variables.find(name);
  return it == m_variables.end() ? nullptr : &it->second;
}

const CRPGScriptVariable* CRPGScriptData::FindVariable(const std::string& name) const {
  const auto it = m_variables.find(name);
  return it == m_variables.end() ? nullptr : &it->second;
}

void CRPGScriptData::AddVariable(const std::string& name, const CRPGScriptVariable& variable) {
  m_variables.emplace(name, variable);
}

void CRPGScriptData::SetVariableFromText(const std::string& name, const std::string& text) {
  const int32_t value = RPGTextToInt(text);
  if (CRPGScriptVariable* variable = FindVariable(name)) {
    // The type stays: an integer variable given "12abc" then holds 12 beside that text, and its
    // value text is "12".
    variable->SetValues(text, value);
  } else {
    // The text itself is not kept here: a new variable set from "abc" is the integer 0 with an
    // empty text.
    m_variables.emplace(name, CRPGScriptVariable(name, value));
  }
}

void CRPGScriptData::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kScriptDataVersion);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_variables.size()));
  // The map key is not written. Load takes the key from the variable's own name, so the two should
  // agree when a variable is added.
  for (const auto& entry : m_variables) entry.second.Save(out);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_timeStamps.size()));
  for (const auto& entry : m_timeStamps) entry.second.Save(out);
}

void CRPGScriptData::Load(CBaseStreamInput& in) {
  if (StreamRead<uint8_t>(in) != kScriptDataVersion) throw std::runtime_error("CRPGScriptData::Load: wrong version!");
  const uint16_t variables = RPGReadCount(in, kMinVariableBytes);
  Variables loaded;
  for (uint16_t i = 0; i < variables; ++i) {
    CRPGScriptVariable variable(in);
    // Of two records with the same name in the stream, the first one counts.
    loaded.emplace(variable.GetName(), variable);
  }
  const uint16_t stamps = RPGReadCount(in, kMinTimeStampBytes);
  TimeStamps loadedStamps;
  for (uint16_t i = 0; i < stamps; ++i) {
    SRPGScriptTimeStamp stamp(in);
    loadedStamps.emplace(stamp.Name, stamp);
  }
  // Reached only when the whole record has been read, so an exception before it leaves both maps
  // untouched. Variables already present win over loaded ones.
  m_variables.merge(loaded);
  // Replacing the map ends the life of the old stamps, and with it any pointer obtained from
  // FindTimeStamp.
  m_timeStamps = std::move(loadedStamps);
}

void CRPGScriptData::WriteCrc(CBaseStreamOutput& crc) const {
  StreamWrite<uint16_t>(crc, static_cast<uint16_t>(m_variables.size()));
  for (const auto& entry : m_variables) entry.second.WriteCrc(crc);
  StreamWrite<uint16_t>(crc, static_cast<uint16_t>(m_timeStamps.size()));
  for (const auto& entry : m_timeStamps) entry.second.WriteCrc(crc);
}

void CRPGScriptData::Dump(CBaseStreamTextOutput& out) const {
  out.Write("# CRPGScriptData #\n");
  RPGDumpUInt(out, "Crc: ", RPGCrcOf(*this));
  RPGDumpUInt(out, "Num script variables: ", static_cast<uint32_t>(m_variables.size()));
  for (const auto& [name, variable] : m_variables) {
    out.Write("Script variable name: " + name + " ");
    variable.Dump(out);
  }
  RPGDumpUInt(out, "Num time stamps: ", static_cast<uint32_t>(m_timeStamps.size()));
  for (const auto& [name, stamp] : m_timeStamps) {
    out.Write("time stamp name: " + name + " ");
    stamp.Dump(out);
  }
  out.Write("# \\CRPGScriptData #\n");
}

void CRPGScriptData::SetWatchFilter(const std::string& filter) {
  m_watchList.clear();
  m_watchFilter = filter;
  // The names are gathered once: a variable added later is not watched until the filter is set
  // again. Map order makes the list sorted by name.
  for (const auto& entry : m_variables) {
    if (entry.first.find(filter) != std::string::npos) m_watchList.push_back(entry.first);
  }
}

std::string CRPGScriptData::DescribeWatchedVariables() const {
  std::string text;
  for (const std::string& name : m_watchList) {
    // A watched name without a variable is passed over.
    if (const CRPGScriptVariable* variable = FindVariable(name)) text += "\n" + name + ": " + variable->GetValueText();
  }
  return text;
}

void CRPGScriptData::WriteVariablesLog(CBaseStreamTextOutput& out, int32_t prefix) const {
  for (const auto& [name, variable] : m_variables) {
    // Text variables are logged by their leading number: "12abc" as 12, "abc" as 0.
    out.Write(std::to_string(prefix) + ";" + name + ";" + std::to_string(variable.GetIntegerValue()) + "\n");
  }
}

void CRPGScriptData::WriteMatchingVariables(CBaseStreamTextOutput& out, const std::string& filter) const {
  // Searches the variables directly and leaves the watch list and its filter alone.
  for (const auto& [name, variable] : m_variables) {
    if (name.find(filter) != std::string::npos) {
      out.Write(name + " == " + std::to_string(variable.GetIntegerValue()) + "\n");
    }
  }
}

CRPGScriptData::SRPGScriptTimeStamp* CRPGScriptData::FindTimeStamp(const std::string& name) {
  auto it = m_timeStamps.find(name);
  return it == m_timeStamps.end() ? nullptr : &it->second;
}

void CRPGScriptData::SetTimeStamp(const std::string& name, uint32_t time) {
  // A new stamp starts enabled through its field default. An existing one goes through Set, which
  // enables it again after a Reset: a disabled stamp of time 100 set to 250 ends up with 250 and
  // enabled.
  auto [it, added] = m_timeStamps.try_emplace(name, name, time);
  if (!added) it->second.Set(time);
}
