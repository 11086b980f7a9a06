/*
 * Compares stored script data and the clock with fixed limits: a variable against a number or a
 * second variable, the steps since a time stamp, and the hour of the day. The first two look up
 * their store through Variables at each Update, so a store or entry that appears later is picked
 * up then, and a missing one reads as unfulfilled. Each reading constructor takes the fields in
 * the order in which Save writes them, and both orders must change together.
 */
#include "script/conditions/ScriptConditionValue.h"

#include <cstdio>

#include "base/BaseStream.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "rpg/RPGScriptData.h"
#include "script/ScriptMain.h"
#include "script/ScriptWorld.h"

namespace {
// The variables of a tag: the map's for an empty one, else a player's or a
// computer clan's; null when the tag names neither.
CRPGScriptData* Variables(const std::string& player) {
  if (!player.empty()) return ScriptFindPlayerVariables(player, true);
  CScriptMain* main = ScriptGetMain();
  return main ? &main->GetMapVariables() : nullptr;
}

// "%g" drops trailing zeros, so 12.5 prints as 12.5 and 6 as 6. It gives at most six significant
// digits, which fits the buffer for any float.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}
}  // namespace

// --- Value --------------------------------------------------------------------------

CScriptConditionValue::CScriptConditionValue(const std::string& player, const std::string& name, int32_t value,
                                             uint8_t op)
    : CScriptCondition(kScriptConditionValue), m_value(value), m_player(player), m_name(name), m_operator(op) {}

// This form sets no number to compare with; Update copies the second variable into m_value first.
CScriptConditionValue::CScriptConditionValue(const std::string& player, const std::string& name,
                                             const std::string& variablePlayer, const std::string& variable,
                                             uint8_t op)
    : CScriptCondition(kScriptConditionValue),
      m_variablePlayer(variablePlayer),
      m_variable(variable),
      m_player(player),
      m_name(name),
      m_operator(op) {}

// The record order differs from the parameter order of the constructors: both player tags come
// last.
CScriptConditionValue::CScriptConditionValue(CBaseStreamInput& in) : CScriptCondition(kScriptConditionValue, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_name);
  m_value = StreamRead<int32_t>(in);
  StreamReadString(in, m_variable);
  m_operator = StreamRead<uint8_t>(in);
  StreamReadString(in, m_player);
  StreamReadString(in, m_variablePlayer);
}

void CScriptConditionValue::DeclareVariables(CScriptMain& main) const {
  main.DeclareVariable(m_name, m_player);
  // An empty second name marks the form that compares with a fixed number, so there is nothing
  // more to declare.
  if (!m_variable.empty()) main.DeclareVariable(m_variable, m_variablePlayer);
}

void CScriptConditionValue::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  static const char* const kOps[] = {"'more'", "'less'", "'equal'"};
  std::string text = m_player.empty() ? "(Name = '" + m_name : "(Player = '" + m_player + "', Name = '" + m_name;
  text += "'";
  if (!m_variable.empty()) text += ", Variable = '" + m_variable + "'";
  // The operator byte can come from a record, so it is checked before it indexes the three names;
  // a larger one prints as empty text.
  text += ", Operator = " + std::string(m_operator < 3 ? kOps[m_operator] : "") + ", Value = " +
          std::to_string(m_value) + ")";
  out.Write(text);
}

void CScriptConditionValue::Update() {
  m_previous = m_fulfilled;
  const CRPGScriptData* store = Variables(m_player);
  const CRPGScriptVariable* variable = store ? store->FindVariable(m_name) : nullptr;
  if (!variable) {
    m_fulfilled = 0;
    return;
  }
  const int32_t v = variable->GetIntegerValue();
  // The second variable's value overwrites m_value, which is also what ToString, Save and WriteCrc
  // then show. If that variable is not found, the comparison uses the m_value already there. For
  // example, with the first at 5, the second at 3 and kMore, m_value becomes 3 and the condition
  // holds.
  if (!m_variable.empty()) {
    const CRPGScriptData* second = Variables(m_variablePlayer);
    if (const CRPGScriptVariable* other = second ? second->FindVariable(m_variable) : nullptr) {
      m_value = other->GetIntegerValue();
    }
  }
  switch (m_operator) {
    case kMore:
      m_fulfilled = v > m_value ? 1 : 0;
      break;
    case kLess:
      m_fulfilled = v < m_value ? 1 : 0;
      break;
    case kEqual:
      m_fulfilled = v == m_value ? 1 : 0;
      break;
    // An unknown operator keeps the result of the evaluation before.
    default:
      break;
  }
}

// Shared by Save and WriteCrc, so the saved fields and the CRC data cannot drift apart.
void CScriptConditionValue::WriteFields(CBaseStreamOutput& out) const {
  StreamWriteString(out, m_name);
  StreamWrite<int32_t>(out, m_value);
  StreamWriteString(out, m_variable);
  StreamWrite<uint8_t>(out, m_operator);
  StreamWriteString(out, m_player);
  StreamWriteString(out, m_variablePlayer);
}

void CScriptConditionValue::WriteCrc(CBaseStreamOutput& out) const {
  CScriptCondition::WriteCrc(out);
  WriteFields(out);
}

void CScriptConditionValue::Save(CBaseStreamOutput& out) const {
  CScriptCondition::Save(out);
  StreamWrite<uint8_t>(out, 0);
  WriteFields(out);
}

// --- TimeElapsed --------------------------------------------------------------------

CScriptConditionTimeElapsed::CScriptConditionTimeElapsed(const std::string& name, uint32_t steps,
                                                         const std::string& player)
    : CScriptCondition(kScriptConditionTimeElapsed), m_player(player), m_name(name), m_steps(steps) {}

CScriptConditionTimeElapsed::CScriptConditionTimeElapsed(CBaseStreamInput& in)
    : CScriptCondition(kScriptConditionTimeElapsed, in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  StreamReadString(in, m_name);
  m_steps = StreamRead<uint32_t>(in);
  // A version 0 record ends after the steps. The player then stays empty, which selects the map's
  // variables.
  if (version >= 1) StreamReadString(in, m_player);
}

void CScriptConditionTimeElapsed::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Name = '" + m_name + "', Steps = " + std::to_string(m_steps) + ")");
}

void CScriptConditionTimeElapsed::Update() {
  m_previous = m_fulfilled;
  CRPGScriptData* store = Variables(m_player);
  const CRPGScriptData::SRPGScriptTimeStamp* stamp = store ? store->FindTimeStamp(m_name) : nullptr;
  // A disabled stamp counts like a missing one, whatever time it holds.
  if (!stamp || !stamp->Enabled) {
    m_fulfilled = 0;
    return;
  }
  // The limit itself counts: a stamp set at step 100 with 50 steps holds from step 150 on.
  m_fulfilled = GdCurrentStep() - stamp->Time >= m_steps ? 1 : 0;
}

void CScriptConditionTimeElapsed::WriteCrc(CBaseStreamOutput& out) const {
  CScriptCondition::WriteCrc(out);
  StreamWriteString(out, m_name);
  StreamWrite<uint32_t>(out, m_steps);
  StreamWriteString(out, m_player);
}

void CScriptConditionTimeElapsed::Save(CBaseStreamOutput& out) const {
  CScriptCondition::Save(out);
  // The reader takes the player only from version 1 on, so the version written here has to be at
  // least 1 as long as the player follows.
  StreamWrite<uint8_t>(out, kVersion);
  StreamWriteString(out, m_name);
  StreamWrite<uint32_t>(out, m_steps);
  StreamWriteString(out, m_player);
}

// --- IsDaytimeBetween ---------------------------------------------------------------

CScriptConditionIsDaytimeBetween::CScriptConditionIsDaytimeBetween(float start, float end)
    : CScriptCondition(kScriptConditionIsDaytimeBetween), m_start(start), m_end(end) {}

CScriptConditionIsDaytimeBetween::CScriptConditionIsDaytimeBetween(CBaseStreamInput& in)
    : CScriptCondition(kScriptConditionIsDaytimeBetween, in) {
  StreamRead<uint8_t>(in);
  m_start = StreamRead<float>(in);
  m_end = StreamRead<float>(in);
}

void CScriptConditionIsDaytimeBetween::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Start = '" + Number(m_start) + ", End = " + Number(m_end) + "')");
}

void CScriptConditionIsDaytimeBetween::Update() {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  // The day time is scaled by 24 to hours, so 0.5 becomes 12. Without a trigger manager the hour
  // is 0.
  const float hour = (triggers ? triggers->GetDayTime() : 0.0f) * 24.0f;
  // Both limits are exclusive: with 6 and 18, hour 12 holds, while exactly 6 or 18 does not.
  m_fulfilled = m_start < hour && hour < m_end ? 1 : 0;
}

// Leaves out the version byte, so the CRC data covers the base part and the two limits.
void CScriptConditionIsDaytimeBetween::WriteCrc(CBaseStreamOutput& out) const {
  CScriptCondition::WriteCrc(out);
  StreamWrite<float>(out, m_start);
  StreamWrite<float>(out, m_end);
}

void CScriptConditionIsDaytimeBetween::Save(CBaseStreamOutput& out) const {
  CScriptCondition::Save(out);
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<float>(out, m_start);
  StreamWrite<float>(out, m_end);
}
