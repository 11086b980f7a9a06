/*
 * Implements script actions that change named variables and time stamps, kept either per player or
 * for the map. Most find their store through ScriptActionVariables when they execute; the string
 * setter hands its work to the script main instead. The two arithmetic actions share ApplyOperator
 * but treat the switch operator themselves. A saved record is the base part, a version byte and
 * the fields, and the stream constructors must read in exactly that order. The checksum covers the
 * same fields, so changing their order or width alters both the stored format and the checksum.
 */
#include "script/actions/ScriptActionValueModify.h"

#include <bit>
#include <cmath>
#include <limits>

#include "base/BaseStream.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "rpg/RPGScriptData.h"
#include "script/ScriptMain.h"
#include "script/ScriptWorld.h"

namespace {
// c op v with 32-bit wrap-around; false when the operator changes nothing
// (an unknown one, or a division by 0).
bool ApplyOperator(uint8_t op, int32_t c, int32_t v, int32_t& result) {
  // Signed overflow is undefined in C++, so the sums and products are done unsigned and converted
  // back: 2147483647 + 1 becomes -2147483648.
  const auto uc = static_cast<uint32_t>(c);
  const auto uv = static_cast<uint32_t>(v);
  switch (op) {
    case kScriptOperatorAdd:
      result = static_cast<int32_t>(uc + uv);
      return true;
    case kScriptOperatorSubtract:
      result = static_cast<int32_t>(uc - uv);
      return true;
    case kScriptOperatorMultiply:
      // The low 32 bits of a product are the same for signed and unsigned operands, so -3 * 2
      // still gives -6.
      result = static_cast<int32_t>(uc * uv);
      return true;
    case kScriptOperatorDivide:
      // Leaves result untouched; the callers store it only when true is returned.
      if (v == 0) return false;
      // The smallest integer divided by -1 does not fit in 32 bits and would be undefined, so c
      // itself is kept, which is also the wrapped result. Other quotients are cut toward zero: -7
      // / 2 gives -3.
      result = (c == std::numeric_limits<int32_t>::min() && v == -1) ? c : c / v;
      return true;
    case kScriptOperatorAssign:
      result = v;
      return true;
    // The switch operator would end up here too. Callers handle it first because it means a toggle
    // in one action and a swap in the other.
    default:
      return false;
  }
}

void WriteString(CBaseStreamOutput& out, const std::string& s) { StreamWriteString(out, s); }

std::string Quoted(const std::string& label, const std::string& value) { return label + " = '" + value + "'"; }

// "(Player = 'p', Name = 'n" or "(Name = 'n"
std::string PlayerAndName(const std::string& player, const std::string& name) {
  // Both forms stop inside an open quote, so the caller's text has to start with the closing
  // quote.
  return player.empty() ? "(Name = '" + name : "(Player = '" + player + "', Name = '" + name;
}

uint32_t CurrentStep() { return GdCurrentStep(); }
}  // namespace

// An empty tag selects the map's variables and any other tag that player's. The result can be
// null, with no main or no such player, and callers must test it. The store is not handed over to
// the caller.
CRPGScriptData* ScriptActionVariables(const std::string& player) {
  if (!player.empty()) return ScriptFindPlayerVariables(player);
  CScriptMain* main = ScriptGetMain();
  return main ? &main->GetMapVariables() : nullptr;
}

// --- ValueModify ------------------------------------------------------------------

CScriptActionValueModify::CScriptActionValueModify(const std::string& player, const std::string& name, int32_t value,
                                                   uint8_t op)
    : CScriptAction(kScriptActionValueModify), m_player(player), m_name(name), m_value(value), m_operator(op) {}

CScriptActionValueModify::CScriptActionValueModify(CBaseStreamInput& in) : CScriptAction(kScriptActionValueModify, in) {
  // The version is read only to move past it, as the fields are read the same way whatever it
  // says. Without this read the player string would start one byte early.
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_player);
  StreamReadString(in, m_name);
  m_value = StreamRead<int32_t>(in);
  m_operator = StreamRead<uint8_t>(in);
}

// DeclareVariable takes the name before the player, the reverse of this class's constructor. Both
// are strings, so the compiler would not notice a swap.
void CScriptActionValueModify::DeclareVariables(CScriptMain& main) const { main.DeclareVariable(m_name, m_player); }

void CScriptActionValueModify::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  static const char* const kWords[] = {"add", "substract", "divide", "multiply", "assign", "toggle"};
  // The operator's number is the index, so the words must keep their order, with divide at 2
  // before multiply at 3. From 6 on an empty word is shown instead of reading past the table.
  const std::string word = m_operator < 6 ? kWords[m_operator] : "";
  out.Write(PlayerAndName(m_player, m_name) + "', Operator = '" + word + "', Value = " + std::to_string(m_value) +
            ")");
}

void CScriptActionValueModify::Execute() {
  CRPGScriptData* store = ScriptActionVariables(m_player);
  if (!store) return;
  CRPGScriptVariable* variable = store->FindVariable(m_name);
  if (!variable) {
    // A missing variable starts at 0, so adding 5 to it gives 5. It is looked up again because the
    // object passed in is a temporary and the change has to go to the stored one.
    store->AddVariable(m_name, CRPGScriptVariable(m_name, 0));
    variable = store->FindVariable(m_name);
  }
  const int32_t current = variable->GetIntegerValue();
  // Toggles without using m_value: zero and negative values become 1 and positive ones 0, so 5
  // goes to 0 and then to 1.
  if (m_operator == kScriptOperatorSwitch) {
    variable->SetIntegerField(current <= 0 ? 1 : 0);
    return;
  }
  int32_t result = 0;
  // A division by 0 or an unknown operator keeps the current value, but a variable that was
  // missing has by now been created with 0.
  if (ApplyOperator(m_operator, current, m_value, result)) variable->SetIntegerField(result);
}

// Used for both the record and the checksum, in the order the stream constructor reads.
void CScriptActionValueModify::WriteFields(CBaseStreamOutput& out) const {
  WriteString(out, m_player);
  WriteString(out, m_name);
  StreamWrite<int32_t>(out, m_value);
  StreamWrite<uint8_t>(out, m_operator);
}

void CScriptActionValueModify::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  WriteFields(out);
}

void CScriptActionValueModify::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  // Takes the place of the byte the constructor skips. The checksum leaves it out.
  StreamWrite<uint8_t>(out, 0);
  WriteFields(out);
}

// --- ValueRandom ------------------------------------------------------------------

CScriptActionValueRandom::CScriptActionValueRandom(const std::string& player, const std::string& name, uint32_t min,
                                                   uint32_t max)
    : CScriptAction(kScriptActionValueRandom), m_player(player), m_name(name), m_min(min), m_max(max) {}

CScriptActionValueRandom::CScriptActionValueRandom(CBaseStreamInput& in) : CScriptAction(kScriptActionValueRandom, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_player);
  StreamReadString(in, m_name);
  m_min = StreamRead<uint32_t>(in);
  m_max = StreamRead<uint32_t>(in);
}

void CScriptActionValueRandom::DeclareVariables(CScriptMain& main) const { main.DeclareVariable(m_name, m_player); }

// Maps a draw from 0 to 65535 onto min to max, both ends included, rounding to the nearest
// integer. For 1 to 6, draw 0 gives floor(1.5) = 1, 32768 gives 4 and 65535 gives floor(6.49...) =
// 6. Rounding leaves each end about half the share of an inner value. min must not be above max,
// since the difference is taken unsigned.
int32_t CScriptActionValueRandom::Scale(uint16_t draw, uint32_t min, uint32_t max) {
  // The single-precision value nearest to 1/65535.
  const double k = std::bit_cast<float>(uint32_t{0x37800080});
  const double n = std::floor(static_cast<double>(draw) * k * static_cast<double>(max - min) +
                              static_cast<double>(min) + 0.5);
  // Goes through 64 bits because the bounds are unsigned and n can exceed the int32_t range, where
  // a direct conversion from double is undefined. 4294967295 ends up as -1.
  return static_cast<int32_t>(static_cast<int64_t>(n));
}

void CScriptActionValueRandom::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  out.Write(PlayerAndName(m_player, m_name) + "', MinValue = " + std::to_string(m_min) +
            ", MaxValue = " + std::to_string(m_max) + ")");
}

void CScriptActionValueRandom::Execute() {
  CRPGScriptData* store = ScriptActionVariables(m_player);
  if (!store) return;
  // Drawn before the variable is looked up, so a number is used up even if the map has no such
  // variable. Moving the draw behind that test would shift the later results of the same
  // generator.
  const int32_t n = Scale(GdRequireRandom("CScriptActionValueRandom").Next(0xFFFF), m_min, m_max);
  if (m_player.empty()) {
    // A map variable is changed only if it already exists; nothing is created here. For a player
    // the number is passed on as decimal text instead.
    if (CRPGScriptVariable* variable = store->FindVariable(m_name)) variable->SetIntegerField(n);
  } else {
    store->SetVariableFromText(m_name, std::to_string(n));
  }
}

void CScriptActionValueRandom::WriteFields(CBaseStreamOutput& out) const {
  WriteString(out, m_player);
  WriteString(out, m_name);
  StreamWrite<uint32_t>(out, m_min);
  StreamWrite<uint32_t>(out, m_max);
}

void CScriptActionValueRandom::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  WriteFields(out);
}

void CScriptActionValueRandom::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  StreamWrite<uint8_t>(out, 0);
  WriteFields(out);
}

// --- CounterModify ----------------------------------------------------------------

CScriptActionCounterModify::CScriptActionCounterModify(const std::string& player, const std::string& name,
                                                       const std::string& sourcePlayer, const std::string& variable,
                                                       uint8_t op)
    : CScriptAction(kScriptActionCounterModify),
      m_name(name),
      m_variable(variable),
      m_operator(op),
      m_player(player),
      m_sourcePlayer(sourcePlayer) {}

// The record's order is not that of the other constructor: target name, source name and operator
// come first, then the two player tags.
CScriptActionCounterModify::CScriptActionCounterModify(CBaseStreamInput& in)
    : CScriptAction(kScriptActionCounterModify, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_name);
  StreamReadString(in, m_variable);
  m_operator = StreamRead<uint8_t>(in);
  StreamReadString(in, m_player);
  StreamReadString(in, m_sourcePlayer);
}

void CScriptActionCounterModify::DeclareVariables(CScriptMain& main) const {
  // Declares both sides, since Execute does nothing unless target and source both exist.
  main.DeclareVariable(m_name, m_player);
  main.DeclareVariable(m_variable, m_sourcePlayer);
}

void CScriptActionCounterModify::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  // Each entry brings its own quotes and the closing bracket, so nothing is added after it.
  static const char* const kTexts[] = {"'add')", "'subtract')", "'divide')", "'multiply')", "'assign')", "'switch')"};
  out.Write(PlayerAndName(m_player, m_name) + "', Variable = '" + m_variable + "', Operator = " +
            (m_operator < 6 ? kTexts[m_operator] : ""));
}

void CScriptActionCounterModify::Execute() {
  // A tag that names no player means the map's variables here.
  CRPGScriptData* targets = ScriptActionVariables(m_player);
  // Only this action falls back like this; ValueModify and ValueRandom give up when the player is
  // not found. The same name is then looked up among the map's variables.
  if (!targets) targets = ScriptActionVariables("");
  CRPGScriptData* sources = ScriptActionVariables(m_sourcePlayer);
  if (!sources) sources = ScriptActionVariables("");
  if (!targets || !sources) return;
  CRPGScriptVariable* target = targets->FindVariable(m_name);
  CRPGScriptVariable* source = sources->FindVariable(m_variable);
  // Neither variable is created when missing, unlike the target in ValueModify.
  if (!target || !source) return;
  // Both values are read before anything is written, which the swap depends on: target 3 and
  // source 8 end as 8 and 3.
  const int32_t t = target->GetIntegerValue();
  const int32_t s = source->GetIntegerValue();
  if (m_operator == kScriptOperatorSwitch) {
    target->SetIntegerField(s);
    source->SetIntegerField(t);
    return;
  }
  int32_t result = 0;
  // The target is the left operand and the source stays as it was: target 10 and source 4 with
  // subtract leave 6 in the target. A source of 0 with divide changes nothing.
  if (ApplyOperator(m_operator, t, s, result)) target->SetIntegerField(result);
}

void CScriptActionCounterModify::WriteFields(CBaseStreamOutput& out) const {
  WriteString(out, m_name);
  WriteString(out, m_variable);
  StreamWrite<uint8_t>(out, m_operator);
  WriteString(out, m_player);
  WriteString(out, m_sourcePlayer);
}

void CScriptActionCounterModify::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  WriteFields(out);
}

void CScriptActionCounterModify::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  StreamWrite<uint8_t>(out, 0);
  WriteFields(out);
}

// --- StringVariableSet ------------------------------------------------------------

CScriptActionStringVariableSet::CScriptActionStringVariableSet(const std::string& player, const std::string& name,
                                                               const std::string& text)
    : CScriptAction(kScriptActionStringVariableSet), m_name(name), m_text(text), m_player(player) {}

CScriptActionStringVariableSet::CScriptActionStringVariableSet(CBaseStreamInput& in)
    : CScriptAction(kScriptActionStringVariableSet, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_name);
  StreamReadString(in, m_text);
  StreamReadString(in, m_player);
}

// The player is not part of this text, though it is part of the record and the checksum.
void CScriptActionStringVariableSet::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  // Appended piece by piece: GCC 12 warns of a false -Wrestrict overlap, in
  // Release, for a literal + std::string temporary.
  std::string text = "(";
  text += Quoted("Name", m_name);
  text += ", ";
  text += Quoted("String", m_text);
  text += ")";
  out.Write(text);
}

void CScriptActionStringVariableSet::Execute() {
  // The lookup of the store is left to SetVariable, which takes name, text and player in that
  // order; without a main nothing is set.
  if (CScriptMain* main = ScriptGetMain()) main->SetVariable(m_name, m_text, m_player);
}

void CScriptActionStringVariableSet::WriteFields(CBaseStreamOutput& out) const {
  WriteString(out, m_name);
  WriteString(out, m_text);
  WriteString(out, m_player);
}

void CScriptActionStringVariableSet::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  WriteFields(out);
}

void CScriptActionStringVariableSet::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  StreamWrite<uint8_t>(out, 0);
  WriteFields(out);
}

// --- Time stamps ------------------------------------------------------------------

CScriptActionTimeStampSet::CScriptActionTimeStampSet(const std::string& name, const std::string& player)
    : CScriptAction(kScriptActionTimeStampSet), m_name(name), m_player(player) {}

CScriptActionTimeStampSet::CScriptActionTimeStampSet(CBaseStreamInput& in) : CScriptAction(kScriptActionTimeStampSet, in) {
  StreamRead<uint8_t>(in);
  StreamReadString(in, m_name);
  StreamReadString(in, m_player);
}

void CScriptActionTimeStampSet::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  out.Write("( Player = " + m_player + ", " + Quoted("Name", m_name) + ")");
}

void CScriptActionTimeStampSet::Execute() {
  // The stamp gets the step at which the action executes, not the one at which it was loaded. If
  // no store is found, nothing is stamped.
  if (CRPGScriptData* store = ScriptActionVariables(m_player)) store->SetTimeStamp(m_name, CurrentStep());
}

void CScriptActionTimeStampSet::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  // The checksum has a 0 where the record has its version.
  StreamWrite<uint8_t>(out, 0);
  WriteString(out, m_name);
  WriteString(out, m_player);
}

void CScriptActionTimeStampSet::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  StreamWrite<uint8_t>(out, 0);
  WriteString(out, m_name);
  WriteString(out, m_player);
}

CScriptActionTimeStampReset::CScriptActionTimeStampReset(const std::string& name, const std::string& player)
    : CScriptAction(kScriptActionTimeStampReset), m_name(name), m_player(player) {}

CScriptActionTimeStampReset::CScriptActionTimeStampReset(CBaseStreamInput& in)
    : CScriptAction(kScriptActionTimeStampReset, in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  StreamReadString(in, m_name);
  // Version 0 has no player, so reading one would run into the data after the record. m_player
  // then stays empty and Execute uses the map's variables.
  if (version >= 1) StreamReadString(in, m_player);
}

void CScriptActionTimeStampReset::ToString(CBaseStreamTextOutput& out) const {
  CScriptAction::ToString(out);
  // Appended piece by piece: GCC 12 warns of a false -Wrestrict overlap, in
  // Release, for a literal + std::string temporary.
  std::string text = "(";
  text += Quoted("Name", m_name);
  text += ")";
  out.Write(text);
}

void CScriptActionTimeStampReset::Execute() {
  CRPGScriptData* store = ScriptActionVariables(m_player);
  if (!store) return;
  // Only an existing stamp is reset; an unknown name has no effect.
  if (CRPGScriptData::SRPGScriptTimeStamp* stamp = store->FindTimeStamp(m_name)) stamp->Reset();
}

// Has no version byte, unlike the checksum of CScriptActionTimeStampSet, so the two cannot share
// one routine as they stand.
void CScriptActionTimeStampReset::WriteCrc(CBaseStreamOutput& out) const {
  CScriptAction::WriteCrc(out);
  WriteString(out, m_name);
  WriteString(out, m_player);
}

void CScriptActionTimeStampReset::Save(CBaseStreamOutput& out, uint32_t mode) const {
  CScriptAction::Save(out, mode);
  // Must be at least 1 as long as the player is written, because the constructor reads the player
  // only from version 1 on.
  StreamWrite<uint8_t>(out, kVersion);
  WriteString(out, m_name);
  WriteString(out, m_player);
}
