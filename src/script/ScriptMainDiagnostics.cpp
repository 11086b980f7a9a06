// What mission designers read of their scripts: the console's dumps into the
// diagnostics folder, a graph file per state machine, and the debug
// overlay's statistics, machine pages and histories.

#include <memory>
#include <string>

#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "rpg/RPGData.h"
#include "script/ScriptMain.h"
#include "script/ScriptWorld.h"
#include "script/actions/ScriptAction.h"
#include "script/conditions/ScriptCondition.h"

namespace {
// Collects an object's text for a larger one.
class CTextCollector : public CBaseStreamTextOutput {
 public:
  void Write(const std::string& text) override { m_text += text; }
  void WriteWide(const std::u16string& text) override {
    // Only ASCII survives: "Grün" becomes "Gr?n", and a character stored as a surrogate pair gives
    // two question marks.
    for (char16_t c : text) m_text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  }
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};

// Works for any type whose ToString writes to a text stream; the graph uses it for conditions and
// actions.
template <class T>
std::string TextOf(const T& object) {
  CTextCollector out;
  object.ToString(out);
  return out.Text();
}

// The campaign variables of every player entity (category 7), in id order.
template <class Fn>
void MainDiagnosticsForEachPlayerStore(Fn&& fn) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // Without a registry no store is visited, so the dumps hold only the map's own variables.
  if (!registry) return;
  for (const auto& [id, entity] : registry->GetIdMap()) {
    if (entity && entity->GetCategory() == kGdCategoryPlayer) {
      // A player entity without RPG data is passed over.
      if (CRPGData* data = ScriptGetPlayerData(entity)) fn(data->GetScriptData());
    }
  }
}

// Deletes the diagnostics file and opens it anew; null without a folder.
std::unique_ptr<CFsFileTextOutput> FreshDiagFile(const char* name) {
  const std::string path = CFsFileSystem::MakeUserFilePath(name);
  if (path.empty()) return nullptr;
  CFsFileSystem::Instance()->DeleteFile(path);
  return std::make_unique<CFsFileTextOutput>(path, true);
}
}  // namespace

// Separators, colons and control characters become underscores, so the result is one file name and
// never a path: "a/b:c" gives "a_b_c.dot", and an empty name "_.dot".
std::string CScriptMain::GraphFileName(const std::string& machine) {
  std::string name = machine;
  for (char& c : name) {
    // Where char is signed, a byte such as 0xE4 would be negative and pass for a control
    // character; the cast keeps it in the name.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') c = '_';
  }
  return (name.empty() ? std::string("_") : name) + ".dot";
}

// Writes Graphviz DOT in which transitions are nodes of their own between the states. Transition 5
// from state 1 to state 2 becomes "1 -> t5" and "t5 -> 2".
std::string CScriptMain::StateMachineGraphText(const CScriptStateMachine& machine) {
  std::string text = "digraph " + machine.GetName() + "\n{\n";
  for (const auto& [id, state] : machine.GetStates()) {
    const std::string from = std::to_string(state->GetId());
    text += from + " [peripheries=3,color=red,style=filled,label=\"" + state->GetName() + "\"];\n";
    for (size_t i = 0; i < state->GetTransitionCount(); ++i) {
      const CScriptTransition& t = state->GetTransition(i);
      // States and transitions are numbered by separate counters, so the "t" keeps state 5 and
      // transition 5 from becoming the same node.
      const std::string node = "t" + std::to_string(t.GetId());
      text += from + " -> " + node + "\n" + node + " -> " + std::to_string(t.GetNextStateId()) + "\n";
      text += node + " [shape=record,label=\"{Transition: '" + t.GetName() + "'|";
      // The doubled backslash puts a backslash and an n into the label, which Graphviz shows as a
      // line break.
      for (size_t c = 0; c < t.GetConditionCount(); ++c) text += TextOf(t.GetCondition(c)) + "\\n";
      // A bar starts a new field of the record, so a transition without actions has no empty field
      // for them.
      if (t.GetActionCount() > 0) text += "|";
      for (size_t a = 0; a < t.GetActionCount(); ++a) text += TextOf(t.GetAction(a)) + "\\n";
      text += "}\"];\n";
    }
  }
  return text + "}\n";
}

// The graph goes to the diagnostics folder, under a cleaned name: machine
// names come from scripts and savegames.
void CScriptMain::DumpStateMachineGraph(const std::string& name) const {
  const auto it = m_machines.find(name);
  // An unknown machine name writes nothing.
  if (it == m_machines.end()) return;
  const std::string path = CFsFileSystem::MakeUserFilePath(GraphFileName(name));
  if (path.empty()) return;
  CFsFileTextOutput out(path, false);
  out.Write(StateMachineGraphText(*it->second));
}

void CScriptMain::DumpVars() const {
  auto out = FreshDiagFile(kLogVarsFile);
  if (!out) return;
  // Read once, so the map's variables and those of each player are logged with the same step.
  const auto step = static_cast<int32_t>(CurrentStep());
  m_variables.WriteVariablesLog(*out, step);
  MainDiagnosticsForEachPlayerStore([&](const CRPGScriptData& store) { store.WriteVariablesLog(*out, step); });
}

// Writes to the same file as DumpVars, so each of the two replaces the other's output.
void CScriptMain::DumpSubVars(const std::string& filter) const {
  auto out = FreshDiagFile(kLogVarsFile);
  if (!out) return;
  m_variables.WriteMatchingVariables(*out, filter);
  MainDiagnosticsForEachPlayerStore([&](const CRPGScriptData& store) { store.WriteMatchingVariables(*out, filter); });
}

void CScriptMain::DumpQuestStates(const std::string& playerTag) const {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* entity = registry ? registry->GetEntityByScriptTag(playerTag) : nullptr;
  // Leaves before the file is opened, so a tag that no entity carries keeps the previous dump.
  if (!entity) return;
  auto out = FreshDiagFile(kLogQuestsFile);
  if (!out) return;
  out->Write("[" + std::to_string(CurrentStep()) + "] Begin Dumping Quest States :\n");
  const CRPGData* data = ScriptGetPlayerData(entity, true);
  // The heading is already written here; an entity without player data leaves a dump with that
  // line alone.
  if (!data) return;
  static const char* const kStates[] = {" SolveImpossible ", " Active ", " StateSolved ", " InActive "};
  for (const auto& [id, entry] : data->GetQuests().GetEntries()) {
    std::string line = "quest:" + std::to_string(id);
    // The table is indexed by the state's number, so its order must follow those values. Quest 42
    // in state 1 gives "quest:42 Active (1)"; a state of 4 or more has no name and gives
    // "quest:42(7)", for example.
    if (entry.State < 4) line += kStates[entry.State];
    out->Write(line + "(" + std::to_string(entry.State) + ")\n");
  }
}

void CScriptMain::SetMachineLog(const std::string& name, uint32_t flag) {
  const auto it = m_machines.find(name);
  // Turning the log on starts from an empty file, while turning it off leaves the file there to be
  // read.
  if (flag) {
    const std::string path = CFsFileSystem::MakeUserFilePath(kLogFile);
    if (!path.empty()) CFsFileSystem::Instance()->DeleteFile(path);
  }
  if (it != m_machines.end()) it->second->Log(flag);
}

// The totals are counted afresh from the machines at each call, whereas the active and executed
// figures are counters the runtime keeps.
std::string CScriptMain::GetStatisticsText() const {
  if (m_machines.empty()) return "No scripts on this map!";
  size_t states = 0, transitions = 0, conditions = 0, actions = 0;
  for (const auto& [name, machine] : m_machines) {
    states += machine->GetStates().size();
    for (const auto& [id, state] : machine->GetStates()) {
      transitions += state->GetTransitionCount();
      for (size_t i = 0; i < state->GetTransitionCount(); ++i) {
        conditions += state->GetTransition(i).GetConditionCount();
        actions += state->GetTransition(i).GetActionCount();
      }
    }
  }
  return "StateMachines: " + std::to_string(m_machines.size()) + "\nStates: " + std::to_string(states) +
         "\nTransitions: " + std::to_string(transitions) + "\nConditions: " + std::to_string(conditions) + " (" +
         std::to_string(m_activeConditionCount) + " active)\nActions: " + std::to_string(actions) + " (" +
         std::to_string(m_executedActionCount) + " executed)\n";
}

// The index is a machine's id, not its place in the map, which is ordered by name; hence the
// search. An index at or past m_nextMachineId gives an empty text, which sets the end of the pages
// apart from a gap left by a deleted machine.
std::string CScriptMain::GetStateMachinePageText(uint32_t index) const {
  if (index >= m_nextMachineId) return std::string();
  const CScriptStateMachine* machine = nullptr;
  for (const auto& [name, m] : m_machines) {
    if (m->GetId() == index) {
      machine = m.get();
      break;
    }
  }
  if (!machine || !FindStateMachineById(index)) {
    // Ids start at 0 but are shown from 1, here and in the heading below: id 0 reads "SM: 1 of 12"
    // when m_nextMachineId is 12.
    return "\nError evaluating StateMachine " + std::to_string(index + 1) + ". It was probably deleted...";
  }
  // May be null; the page then shows an empty state name and 0 transitions.
  const CScriptState* current = machine->GetCurrentState();
  std::string text = machine->GetName() + " - SM: " + std::to_string(index + 1) + " of " +
                     std::to_string(m_nextMachineId) + " - States: " + std::to_string(machine->GetStates().size()) +
                     " - C&A: " + std::to_string(m_activeConditionCount) + "/" +
                     std::to_string(m_executedActionCount) + "\n[" + std::to_string(CurrentStep()) + "] [" +
                     (current ? current->GetName() : std::string()) + "] State - Transitions: " +
                     std::to_string(current ? current->GetTransitionCount() : 0);
  // The variables the console's mask watches, the map's and every player's.
  text += m_variables.DescribeWatchedVariables();
  MainDiagnosticsForEachPlayerStore([&](const CRPGScriptData& store) { text += store.DescribeWatchedVariables(); });
  // The machine's history stays empty: nothing writes to it.
  return text + "\n";
}

// Walks from the back and adds no separators: entries A, B, C with a count of 2 give "CB". A count
// above the number of entries returns them all, and 0 returns an empty text.
std::string CScriptMain::GetLogHistoryText(uint32_t count) const {
  std::string text;
  for (auto it = m_logHistory.rbegin(); it != m_logHistory.rend() && count > 0; ++it, --count) text += *it;
  return text;
}

// The variables keep no change history here: the text is empty.
std::string CScriptMain::GetVariableHistoryText() const { return std::string(); }
