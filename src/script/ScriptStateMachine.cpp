/*
 * Runs, stores and checksums the state machines of scripts. A step goes from the machine to its
 * current state and on to that state's transitions, and a firing transition calls back into the
 * machine to switch it before its actions run. The machine owns its states in a map by id and
 * m_current only points into that map, so the two change together through SetCurrentState. Loading
 * reads fields in exactly the order Save writes them, whereas WriteCrc has its own order and
 * widths.
 */
#include "script/ScriptStateMachine.h"

#include <stdexcept>

#include "base/BaseStream.h"
#include "script/ScriptFactory.h"
#include "script/ScriptMain.h"
#include "script/actions/ScriptAction.h"
#include "script/conditions/ScriptCondition.h"

namespace {
// The least bytes a record of each kind takes, to check stored counts.
constexpr uint64_t kMinState = 19;
// An empty transition: version 1, two text lengths 8, four numbers ahead of the lists 16, two list
// counts 4, log flag 4, together 33. A field added to Save changes this sum.
constexpr uint64_t kMinTransition = 33;
constexpr uint64_t kMinAction = 4 + 5;
constexpr uint64_t kMinCondition = 4 + 9;

// Takes the leading version byte of a record and throws on anything but 0; a 2 in a state record
// gives "CScriptState: unknown version 2".
void ReadVersion(CBaseStreamInput& in, const char* who) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 0) {
    throw std::runtime_error(std::string(who) + ": unknown version " + std::to_string(version));
  }
}

// A four-byte length and then the bare characters, with no terminator: "abc" takes 7 bytes and an
// empty text 4. The loading constructors take it back with StreamReadString.
void StateMachineWriteText(CBaseStreamOutput& out, const std::string& text) {
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(text.size()));
  out.Write(text.data(), static_cast<uint32_t>(text.size()));
}
}  // namespace

// --- Transition -------------------------------------------------------------------

CScriptTransition::CScriptTransition(const std::string& name, uint32_t id, uint32_t machineId, uint32_t nextStateId,
                                     uint32_t log, bool self)
    : m_self(self ? 1 : 0), m_log(log), m_name(name), m_id(id), m_nextStateId(nextStateId), m_machineId(machineId) {}

CScriptTransition::CScriptTransition(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load, uint8_t chunkVersion) {
  ReadVersion(in, "CScriptTransition");
  StreamReadString(in, m_name);
  m_id = StreamRead<uint32_t>(in);
  m_nextStateId = StreamRead<uint32_t>(in);
  m_machineId = StreamRead<uint32_t>(in);
  // The flag is taken as stored, not worked out again from the state ids.
  m_self = StreamRead<uint32_t>(in);
  const uint16_t actions = StreamRead<uint16_t>(in);
  // Checked before the loop, so that a damaged count is held against the bytes left before any
  // action is created.
  StreamCheckRemaining(in, actions * kMinAction);
  for (uint16_t i = 0; i < actions; ++i) m_actions.push_back(CreateScriptActionFromStream(in));
  const uint16_t conditions = StreamRead<uint16_t>(in);
  StreamCheckRemaining(in, conditions * kMinCondition);
  for (uint16_t i = 0; i < conditions; ++i) {
    // A condition that saves nothing of itself cannot come back; dropped.
    if (std::unique_ptr<CScriptCondition> c = CreateScriptConditionFromStream(in, load, chunkVersion)) {
      m_conditions.push_back(std::move(c));
    }
  }
  StreamReadString(in, m_machineName);
  m_log = StreamRead<uint32_t>(in);
}

CScriptTransition::~CScriptTransition() = default;

void CScriptTransition::AddAction(std::unique_ptr<CScriptAction> action) {
  if (!action) throw CLuaError("CScriptTransition:AddAction: no action");
  // Only actions get the machine's id; conditions are added without one.
  action->SetStateMachineId(m_machineId);
  m_actions.push_back(std::move(action));
}

void CScriptTransition::AddCondition(std::unique_ptr<CScriptCondition> condition) {
  if (!condition) throw CLuaError("CScriptTransition:AddCondition: no condition");
  m_conditions.push_back(std::move(condition));
}

// Works in two phases: conditions in order, where the first that fails ends the call with nothing
// switched, then the switch and the actions. Once the switch is made the result is 1, even if
// every action throws.
uint32_t CScriptTransition::Evaluate(CScriptStateMachine& machine, CScriptMain& main) {
  bool earlierBecameFulfilled = false;
  // By index: a Lua condition may add to the lists while they are walked.
  for (size_t i = 0; i < m_conditions.size(); ++i) {
    // The reference is to the condition itself, not to its place in the list, so it stays good if
    // Update makes the list grow.
    CScriptCondition& c = *m_conditions[i];
    main.CountActiveCondition();
    try {
      // Must come before Update: when an earlier condition has just become fulfilled in this pass,
      // a delayed one behind it is updated with its delay reset. With A newly fulfilled and B
      // delayed, B is reset; on a later pass where A merely still holds, B's delay is left alone.
      if (earlierBecameFulfilled && c.IsDelayed()) c.ResetDelay();
      c.Update();
      if (c.BecameFulfilled()) earlierBecameFulfilled = true;
      if (!c.IsFulfilled()) return 0;
    } catch (const std::exception& e) {
      main.ReportFailure(machine, *this, "condition", c.GetType(), e.what());
      return 0;
    }
  }
  // The switch comes first, so the actions already find the machine in the new state. An id no
  // state has leaves the machine without a current state, yet the actions still run.
  CScriptState* next = machine.SetCurrentState(m_nextStateId);
  // A state entered from another one starts afresh. A self-transition skips this, so the
  // conditions of its state keep their progress.
  if (!m_self && next) next->ResetConditions();
  // The actions change the game: what the conditions counted is stale.
  if (!m_actions.empty()) main.InvalidateWalkCaches();
  for (size_t i = 0; i < m_actions.size(); ++i) {
    CScriptAction& a = *m_actions[i];
    try {
      a.Execute();
      // Counted after Execute, so an action that throws is not counted; the loop goes on with the
      // next one.
      main.CountExecutedAction();
    } catch (const std::exception& e) {
      main.ReportFailure(machine, *this, "action", a.GetType(), e.what());
    }
  }
  // And what they changed is seen by the conditions after them.
  if (!m_actions.empty()) main.InvalidateWalkCaches();
  if (m_log) main.WriteTransitionLog(*this);
  return 1;
}

// Used on both sides of an ordinary switch: Evaluate resets the state entered, CScriptState::Step
// the state left.
void CScriptTransition::ResetConditions() {
  for (size_t i = 0; i < m_conditions.size(); ++i) {
    CScriptCondition& c = *m_conditions[i];
    c.SetFulfilled(0);
    if (c.IsDelayed()) c.ResetDelay();
  }
}

void CScriptTransition::Save(CBaseStreamOutput& out, uint32_t mode) const {
  StreamWrite<uint8_t>(out, 0);
  StateMachineWriteText(out, m_name);
  StreamWrite<uint32_t>(out, m_id);
  StreamWrite<uint32_t>(out, m_nextStateId);
  StreamWrite<uint32_t>(out, m_machineId);
  StreamWrite<uint32_t>(out, m_self);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_actions.size()));
  for (const auto& a : m_actions) {
    // The type goes ahead of the action's own data, since the reader has to know what to create
    // before it can load it.
    StreamWrite<uint32_t>(out, a->GetType());
    a->Save(out, mode);
  }
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_conditions.size()));
  for (const auto& c : m_conditions) {
    StreamWrite<uint32_t>(out, c->GetType());
    c->Save(out);
  }
  StateMachineWriteText(out, m_machineName);
  StreamWrite<uint32_t>(out, m_log);
}

// Unlike Save, this writes no version byte and gives the list counts four bytes instead of two.
void CScriptTransition::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_self);
  StreamWrite<uint32_t>(out, m_log);
  StateMachineWriteText(out, m_name);
  StateMachineWriteText(out, m_machineName);
  StreamWrite<uint32_t>(out, m_id);
  StreamWrite<uint32_t>(out, m_nextStateId);
  StreamWrite<uint32_t>(out, m_machineId);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_actions.size()));
  for (const auto& a : m_actions) a->WriteCrc(out);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_conditions.size()));
  for (const auto& c : m_conditions) c->WriteCrc(out);
}

// --- State ------------------------------------------------------------------------

CScriptState::CScriptState(CScriptStateMachine& machine, const std::string& name, uint32_t id, uint32_t log)
    : m_machine(&machine), m_log(log), m_name(name), m_id(id), m_machineId(machine.GetId()) {}

// The link to the machine comes from the caller, while the machine id is read from the stream. The
// state keeps that bare pointer, so the machine has to stay at its address for as long as the
// state lives.
CScriptState::CScriptState(CScriptStateMachine& machine, CBaseStreamInput& in, CGdListenerLoadSaveLoad* load,
                           uint8_t chunkVersion)
    : m_machine(&machine) {
  ReadVersion(in, "CScriptState");
  StreamReadString(in, m_name);
  m_machineId = StreamRead<uint32_t>(in);
  m_id = StreamRead<uint32_t>(in);
  m_log = StreamRead<uint32_t>(in);
  const uint16_t count = StreamRead<uint16_t>(in);
  StreamCheckRemaining(in, count * kMinTransition);
  for (uint16_t i = 0; i < count; ++i) m_transitions.push_back(std::make_unique<CScriptTransition>(in, load, chunkVersion));
}

CScriptState::~CScriptState() = default;

CScriptTransition* CScriptState::AddTransition(const std::string& name, CScriptState* target) {
  // Compares the machines themselves, not their ids or names. A null target is caught first,
  // before it is followed.
  if (!target || target->m_machine != m_machine) {
    throw CLuaError("CScriptState:AddTransition: the target of '" + name + "' is not a state of machine '" +
                    m_machine->GetName() + "'");
  }
  // The counter is shared by everything built on the same SScriptIdCounters, so two machines using
  // it get different transition ids.
  const uint32_t id = m_machine->GetIds().nextTransition++;
  m_transitions.push_back(
      std::make_unique<CScriptTransition>(name, id, m_machineId, target->m_id, m_log, target->m_id == m_id));
  return m_transitions.back().get();
}

// Self-transitions all get their turn and their results are ignored; they neither end the step nor
// reset the state. Of the ordinary ones, at most one fires: if the second of three does, the third
// is not evaluated.
uint32_t CScriptState::Step(CScriptStateMachine& machine, CScriptMain& main) {
  // Walked by index, since conditions and actions run script code that may add transitions on the
  // way.
  for (size_t i = 0; i < m_transitions.size(); ++i) {
    if (m_transitions[i]->IsSelf()) m_transitions[i]->Evaluate(machine, main);
  }
  for (size_t i = 0; i < m_transitions.size(); ++i) {
    if (m_transitions[i]->IsSelf()) continue;
    if (m_transitions[i]->Evaluate(machine, main)) {
      // The machine has already moved on; this clears the state just left, so that old fulfilled
      // marks do not count when it is entered again.
      ResetConditions();
      return 1;
    }
  }
  return 0;
}

void CScriptState::ResetConditions() {
  for (size_t i = 0; i < m_transitions.size(); ++i) m_transitions[i]->ResetConditions();
}

void CScriptState::Save(CBaseStreamOutput& out, uint32_t mode) const {
  StreamWrite<uint8_t>(out, 0);
  StateMachineWriteText(out, m_name);
  StreamWrite<uint32_t>(out, m_machineId);
  StreamWrite<uint32_t>(out, m_id);
  StreamWrite<uint32_t>(out, m_log);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_transitions.size()));
  for (const auto& t : m_transitions) t->Save(out, mode);
}

// The number of transitions is not part of the checksum here, only their contents.
void CScriptState::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_log);
  StateMachineWriteText(out, m_name);
  StreamWrite<uint32_t>(out, m_id);
  StreamWrite<uint32_t>(out, m_machineId);
  for (const auto& t : m_transitions) t->WriteCrc(out);
}

// --- Machine ----------------------------------------------------------------------

CScriptStateMachine::CScriptStateMachine(SScriptIdCounters& ids, uint32_t id, const std::string& name, uint32_t log)
    : m_ids(ids), m_log(log), m_id(id), m_name(name) {}

CScriptStateMachine::CScriptStateMachine(SScriptIdCounters& ids, CBaseStreamInput& in, CGdListenerLoadSaveLoad* load,
                                         uint8_t chunkVersion)
    : m_ids(ids) {
  ReadVersion(in, "CScriptStateMachine");
  m_id = StreamRead<uint32_t>(in);
  StreamReadString(in, m_name);
  const uint16_t count = StreamRead<uint16_t>(in);
  StreamCheckRemaining(in, count * kMinState);
  for (uint16_t i = 0; i < count; ++i) {
    auto state = std::make_unique<CScriptState>(*this, in, load, chunkVersion);
    const uint32_t stateId = state->GetId();
    m_states.emplace(stateId, std::move(state));  // of two with one id, the first stays
  }
  // Has to follow the loop, because the stored id is looked up among the states just loaded.
  SetCurrentState(StreamRead<uint32_t>(in));
  m_log = StreamRead<uint32_t>(in);
}

CScriptStateMachine::~CScriptStateMachine() {
  // Dropped before the states go, so that it does not point at a destroyed one meanwhile.
  m_current = nullptr;
  m_states.clear();
}

CScriptState* CScriptStateMachine::AddState(const std::string& name) {
  // With fresh counters the first state gets id 0 and the next one 1. The counter moves on even
  // when the id turns out to be taken.
  const uint32_t id = m_ids.nextState++;
  auto [it, added] = m_states.emplace(id, std::make_unique<CScriptState>(*this, name, id, m_log));
  if (!added) throw CLuaError("CScriptStateMachine:AddState: state id " + std::to_string(id) + " is taken");
  // Asks for a current state, not for an empty map: after a switch to an unknown id, the next
  // state added becomes current too.
  if (!m_current) {
    m_currentId = id;
    m_current = it->second.get();
  }
  return it->second.get();
}

// Reaches the transitions present now. One added later takes the flag of its state, which this
// call leaves alone, and has no machine name until the next call.
void CScriptStateMachine::Log(uint32_t flag) {
  m_log = flag;
  for (auto& [id, state] : m_states) {
    for (size_t i = 0; i < state->GetTransitionCount(); ++i) state->GetTransition(i).SetLog(flag, m_name);
  }
}

void CScriptStateMachine::Step(CScriptMain& main) {
  if (m_current) m_current->Step(*this, main);
}

// The id is kept even when no state has it, and Save and WriteCrc write that id; the machine then
// stands still, as Step does nothing without a current state.
CScriptState* CScriptStateMachine::SetCurrentState(uint32_t id) {
  m_currentId = id;
  m_current = GetState(id);
  return m_current;
}

CScriptState* CScriptStateMachine::GetState(uint32_t id) {
  auto it = m_states.find(id);
  return it == m_states.end() ? nullptr : it->second.get();
}

// The wider return type keeps -1 apart from every 32-bit id, 4294967295 included.
int64_t CScriptStateMachine::FindStateId(const std::string& name) const {
  for (const auto& [id, state] : m_states) {
    if (state->GetName() == name) return id;
  }
  return -1;
}

void CScriptStateMachine::Save(CBaseStreamOutput& out, uint32_t mode) const {
  StreamWrite<uint8_t>(out, 0);
  StreamWrite<uint32_t>(out, m_id);
  StateMachineWriteText(out, m_name);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_states.size()));
  // The map walks in ascending id order, so the order of creation does not affect the bytes.
  for (const auto& [id, state] : m_states) state->Save(out, mode);
  StreamWrite<uint32_t>(out, m_currentId);
  StreamWrite<uint32_t>(out, m_log);
}

void CScriptStateMachine::WriteCrc(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_log);
  StreamWrite<uint32_t>(out, m_id);
  StateMachineWriteText(out, m_name);
  StreamWrite<uint32_t>(out, m_currentId);
  // The current state goes in here and once more in the list below; with none, nothing marks the
  // gap.
  if (m_current) m_current->WriteCrc(out);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_states.size()));
  for (const auto& [id, state] : m_states) {
    StreamWrite<uint32_t>(out, id);
    state->WriteCrc(out);
  }
}
