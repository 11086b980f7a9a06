/*
 * Combines conditions into trees and provides a condition that holds at a fixed update interval.
 * NOT, AND and OR own their sub-conditions and pass updates, text, checksum and saving down to
 * them, while their own result is computed on demand from the children. Constructors reject a
 * missing child by throwing, so the other methods dereference without a check. Loading must read
 * exactly the sequence that Save writes.
 */
#include "script/conditions/ScriptConditionLogic.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "script/ScriptFactory.h"

namespace {
// A sub-condition read back; one that cannot be restored ends the load.
std::unique_ptr<CScriptCondition> ReadSubCondition(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load,
                                                   uint8_t chunkVersion, const char* owner) {
  // Restoring a child may itself build a further logic condition, so nested trees load
  // recursively. The exception leaves the constructor under way, and children already read are
  // released by their unique_ptr.
  std::unique_ptr<CScriptCondition> condition = CreateScriptConditionFromStream(in, load, chunkVersion);
  if (!condition) throw std::runtime_error(std::string(owner) + ": a sub-condition cannot be restored");
  return condition;
}

// Checks the pointer while the member is being initialised, so a logic condition without its child
// cannot come into existence.
std::unique_ptr<CScriptCondition> Required(std::unique_ptr<CScriptCondition> condition, const char* owner) {
  if (!condition) throw std::invalid_argument(std::string(owner) + ": no sub-condition");
  return condition;
}
}  // namespace

CScriptConditionNOT::CScriptConditionNOT(std::unique_ptr<CScriptCondition> condition)
    : CScriptCondition(kScriptConditionNOT), m_condition(Required(std::move(condition), "CScriptConditionNOT")) {}

CScriptConditionNOT::CScriptConditionNOT(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load, uint8_t chunkVersion)
    : CScriptCondition(kScriptConditionNOT, in) {
  // Skips the version byte that Save writes between the base record and the sub-condition.
  StreamRead<uint8_t>(in);
  m_condition = ReadSubCondition(in, load, chunkVersion, "CScriptConditionNOT");
}

void CScriptConditionNOT::ToString(CBaseStreamTextOutput& out) const {
  out.Write("NOT( ");
  m_condition->ToString(out);
  out.Write(" );");
}

void CScriptConditionNOT::WriteCrc(CBaseStreamOutput& out) const {
  CScriptCondition::WriteCrc(out);
  // The child's id goes in ahead of its data, so children of different types with equal fields
  // still feed different bytes to the checksum. Unlike Save, no version byte is included.
  StreamWrite<uint32_t>(out, m_condition->GetType());
  m_condition->WriteCrc(out);
}

void CScriptConditionNOT::Save(CBaseStreamOutput& out) const {
  CScriptCondition::Save(out);
  StreamWrite<uint8_t>(out, 0);
  // The id precedes the record because loading needs it to choose the class to build.
  StreamWrite<uint32_t>(out, m_condition->GetType());
  m_condition->Save(out);
}

CScriptBinaryCondition::CScriptBinaryCondition(uint32_t type, std::unique_ptr<CScriptCondition> first,
                                               std::unique_ptr<CScriptCondition> second)
    : CScriptCondition(type),
      m_first(Required(std::move(first), "CScriptBinaryCondition")),
      m_second(Required(std::move(second), "CScriptBinaryCondition")) {}

CScriptBinaryCondition::CScriptBinaryCondition(uint32_t type, CBaseStreamInput& in, CGdListenerLoadSaveLoad* load,
                                               uint8_t chunkVersion)
    : CScriptCondition(type, in) {
  // Used only in the error text; every type other than AND is reported as OR.
  const char* owner = type == kScriptConditionAND ? "CScriptConditionAND" : "CScriptConditionOR";
  StreamRead<uint8_t>(in);
  m_first = ReadSubCondition(in, load, chunkVersion, owner);
  m_second = ReadSubCondition(in, load, chunkVersion, owner);
  // Consumes the closing byte that Save writes. Leaving it unread would shift everything that
  // follows in the stream by one.
  StreamRead<uint8_t>(in);
}

void CScriptBinaryCondition::WriteText(CBaseStreamTextOutput& out, const char* name) const {
  out.Write(std::string(name) + "( ");
  m_first->ToString(out);
  out.Write(",\\n    ");
  m_second->ToString(out);
  out.Write(" );");
}

// Order matters: swapping the two children changes the checksum, although AND and OR give the same
// result either way.
void CScriptBinaryCondition::WriteCrc(CBaseStreamOutput& out) const {
  CScriptCondition::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_first->GetType());
  m_first->WriteCrc(out);
  StreamWrite<uint32_t>(out, m_second->GetType());
  m_second->WriteCrc(out);
}

void CScriptBinaryCondition::Save(CBaseStreamOutput& out) const {
  CScriptCondition::Save(out);
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, m_first->GetType());
  m_first->Save(out);
  StreamWrite<uint32_t>(out, m_second->GetType());
  m_second->Save(out);
  StreamWrite<uint8_t>(out, 0);
}

CScriptConditionUpdateInterval::CScriptConditionUpdateInterval(uint32_t steps)
    : CScriptDelayedCondition(kScriptConditionUpdateInterval), m_steps(steps == 0 ? 1 : steps) {
  // Uses the corrected m_steps, not the raw argument, so an argument of 0 sets an interval of 1.
  SetUpdateInterval(m_steps);
}

// The delayed base reads its own block first; only the version byte and the step count are left
// for this class.
CScriptConditionUpdateInterval::CScriptConditionUpdateInterval(CBaseStreamInput& in)
    : CScriptDelayedCondition(kScriptConditionUpdateInterval, in) {
  StreamRead<uint8_t>(in);
  m_steps = StreamRead<uint32_t>(in);
}

void CScriptConditionUpdateInterval::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Steps = " + std::to_string(m_steps) + ")");
}

void CScriptConditionUpdateInterval::WriteCrc(CBaseStreamOutput& out) const {
  CScriptDelayedCondition::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_steps);
}

void CScriptConditionUpdateInterval::Save(CBaseStreamOutput& out) const {
  CScriptDelayedCondition::Save(out);
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, m_steps);
}

void CScriptConditionUpdateInterval::Update() {
  m_previous = m_fulfilled;
  // The due check comes before the base Update, so it sees the delay state as the previous update
  // left it. Swapping the two would test the state after this update.
  m_fulfilled = IsDue() ? 1 : 0;
  CScriptDelayedCondition::Update();
}
