#pragma once
// The named state machines that mission scripts build: a machine has states,
// a state has transitions, a transition owns conditions and actions and names
// the state it leads to. Each step the machine's current state evaluates its
// transitions: every self-transition, then the ordinary ones until the first
// fires. A firing transition switches the machine and runs its actions.
//
// State and transition ids come from the counters of the game's runtime.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/LuaBind.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CGdListenerLoadSaveLoad;
class CScriptAction;
class CScriptCondition;
class CScriptMain;
class CScriptStateMachine;

// The next ids of a game's states and transitions.
struct SScriptIdCounters {
  uint32_t nextState = 0;
  uint32_t nextTransition = 1;
};

class CScriptTransition : public CLuaBound {
 public:
  CScriptTransition(const std::string& name, uint32_t id, uint32_t machineId, uint32_t nextStateId, uint32_t log,
                    bool self);
  // Conditions come back as a chunk of the version wrote them.
  CScriptTransition(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load, uint8_t chunkVersion);
  ~CScriptTransition() override;

  // Takes the action over and stamps it with the machine's id.
  void AddAction(std::unique_ptr<CScriptAction> action);
  void AddCondition(std::unique_ptr<CScriptCondition> condition);

  // Updates the conditions in order until one does not hold; when all hold,
  // switches the machine and runs the actions. A condition that throws counts
  // as not holding, an action that throws is skipped; both are logged.
  uint32_t Evaluate(CScriptStateMachine& machine, CScriptMain& main);
  // Every condition back to not fulfilled and due at its next update.
  void ResetConditions();

  void SetLog(uint32_t log, const std::string& machineName) {
    m_log = log;
    m_machineName = machineName;
  }

  void Save(CBaseStreamOutput& out, uint32_t mode) const;
  void WriteCrc(CBaseStreamOutput& out) const;

  const std::string& GetName() const { return m_name; }
  const std::string& GetMachineName() const { return m_machineName; }
  uint32_t GetId() const { return m_id; }
  uint32_t GetNextStateId() const { return m_nextStateId; }
  uint32_t GetMachineId() const { return m_machineId; }
  uint32_t GetLog() const { return m_log; }
  bool IsSelf() const { return m_self != 0; }
  size_t GetActionCount() const { return m_actions.size(); }
  size_t GetConditionCount() const { return m_conditions.size(); }
  const CScriptAction& GetAction(size_t i) const { return *m_actions[i]; }
  const CScriptCondition& GetCondition(size_t i) const { return *m_conditions[i]; }

 private:
  uint32_t m_self = 0;
  uint32_t m_log = 0;
  std::string m_name;
  std::string m_machineName;
  uint32_t m_id = 0;
  uint32_t m_nextStateId = 0;
  uint32_t m_machineId = 0;
  std::vector<std::unique_ptr<CScriptAction>> m_actions;
  std::vector<std::unique_ptr<CScriptCondition>> m_conditions;
};

class CScriptState : public CLuaBound {
 public:
  CScriptState(CScriptStateMachine& machine, const std::string& name, uint32_t id, uint32_t log);
  CScriptState(CScriptStateMachine& machine, CBaseStreamInput& in, CGdListenerLoadSaveLoad* load,
               uint8_t chunkVersion);
  ~CScriptState() override;

  // A transition to a state of the same machine (the state itself makes a
  // self-transition); any other target throws CLuaError.
  CScriptTransition* AddTransition(const std::string& name, CScriptState* target);
  // Evaluates the transitions; 1 when an ordinary one fired.
  uint32_t Step(CScriptStateMachine& machine, CScriptMain& main);
  void ResetConditions();

  void Save(CBaseStreamOutput& out, uint32_t mode) const;
  void WriteCrc(CBaseStreamOutput& out) const;

  const std::string& GetName() const { return m_name; }
  uint32_t GetId() const { return m_id; }
  uint32_t GetLog() const { return m_log; }
  size_t GetTransitionCount() const { return m_transitions.size(); }
  CScriptTransition& GetTransition(size_t i) { return *m_transitions[i]; }
  const CScriptTransition& GetTransition(size_t i) const { return *m_transitions[i]; }

 private:
  friend class CScriptStateMachine;

  CScriptStateMachine* m_machine;
  uint32_t m_log = 0;
  std::string m_name;
  uint32_t m_id = 0;
  uint32_t m_machineId = 0;
  std::vector<std::unique_ptr<CScriptTransition>> m_transitions;
};

class CScriptStateMachine : public CLuaBound {
 public:
  CScriptStateMachine(SScriptIdCounters& ids, uint32_t id, const std::string& name, uint32_t log);
  // Ids as stored; the current state is none when no state has its id.
  CScriptStateMachine(SScriptIdCounters& ids, CBaseStreamInput& in, CGdListenerLoadSaveLoad* load,
                      uint8_t chunkVersion);
  ~CScriptStateMachine() override;

  // The first state added becomes the current one.
  CScriptState* AddState(const std::string& name);
  // The flag for the machine and for every transition it has (which also
  // learn the machine's name); states keep theirs.
  void Log(uint32_t flag);
  void Step(CScriptMain& main);
  CScriptState* SetCurrentState(uint32_t id);
  CScriptState* GetState(uint32_t id);
  // Of the first state in id order with the name; -1 for none.
  int64_t FindStateId(const std::string& name) const;
  CScriptState* GetCurrentState() const { return m_current; }

  void Save(CBaseStreamOutput& out, uint32_t mode) const;
  void WriteCrc(CBaseStreamOutput& out) const;

  uint32_t GetId() const { return m_id; }
  const std::string& GetName() const { return m_name; }
  uint32_t GetLog() const { return m_log; }
  const std::map<uint32_t, std::unique_ptr<CScriptState>>& GetStates() const { return m_states; }
  SScriptIdCounters& GetIds() { return m_ids; }

 private:
  SScriptIdCounters& m_ids;
  uint32_t m_log = 0;
  uint32_t m_id = 0;
  std::string m_name;
  std::map<uint32_t, std::unique_ptr<CScriptState>> m_states;
  uint32_t m_currentId = 0;
  CScriptState* m_current = nullptr;
};
