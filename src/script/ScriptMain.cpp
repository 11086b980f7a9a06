/*
 * Holds the Lua host, the named state machines and the scripts' variables, and steps the machines
 * once for each step trigger. The runtime is made through the two factories handed to the game,
 * fills its Lua state while being constructed, and from then on is driven by Trigger. While the
 * machines are walked, m_walking is set: creations and deletions of machines are queued, and
 * counts and tag look-ups are cached; both are settled when the walk ends. What scripts want shown
 * or played goes out through m_listeners, so no interface is called directly except the optional
 * tutorial one. Registry events keep the recorded unit information in line with the game.
 */
#include "script/ScriptMain.h"
#include "script/ScriptTagEntities.h"

#include <algorithm>
#include <cmath>

#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/DbgProfiler.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "platform/MessageBox.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "script/LuaHost.h"
#include "script/ScriptLuaPackage.h"
#include "script/ScriptTutorialGameData.h"
#include "script/ScriptWorld.h"
#include "script/actions/ScriptActionValueModify.h"

namespace {
constexpr const char* kModule = "SCRIPT";

// An unknown tag and an entity without a position both end as null here, because dynamic_cast
// turns a null pointer into null. Callers need one check for both cases.
const CGdEntityPositioned* FindPositioned(const std::string& tag) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  return dynamic_cast<const CGdEntityPositioned*>(registry->GetEntityByScriptTag(tag));
}

// Every player's campaign variables, in registry order.
template <class Fn>
void ForEachPlayerStore(Fn&& fn) {
  // A registry that does not exist yet, or one without a player category, means no calls at all.
  // Entities in the category that carry no player data are passed over, so fn gets a real store
  // each time.
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  const CGdIdAdministration::EntityMap* players = registry->FindCategory(kGdCategoryPlayer);
  if (!players) return;
  for (const auto& [id, entity] : *players) {
    if (CRPGData* data = ScriptGetPlayerData(entity)) fn(data->GetScriptData());
  }
}
}  // namespace

// Null comes back in two cases: no game is running, or the game's script runtime is of another
// class than CScriptMain. Callers have to check before use.
CScriptMain* ScriptGetMain() {
  CGdMain* game = GdGetServices().game;
  return game ? dynamic_cast<CScriptMain*>(&game->GetScriptMain()) : nullptr;
}

// Hands the game two ways to get a runtime, a fresh one or one read from a save container, so the
// game needs to know only the CGdScriptRuntime interface. Both lambdas capture nothing and so
// depend on no object's lifetime.
void ScriptRegisterPlugins(SGdPlugins& plugins) {
  plugins.createScriptRuntime = []() -> std::unique_ptr<CGdScriptRuntime> { return std::make_unique<CScriptMain>(); };
  plugins.loadScriptRuntime = [](CCnkFileInput& container, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load) -> std::unique_ptr<CGdScriptRuntime> {
    return CScriptMain::LoadScriptMain(container, mode, load);
  };
}

// --- Life ---------------------------------------------------------------------------

CScriptMain::CScriptMain() {
  // Construct comes first because a scheduled trigger or a registry event may need the members it
  // sets up. Without a trigger manager the runtime still exists, but this constructor leaves it
  // without a step schedule.
  Construct();
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleEveryStep(this, kReasonStep);
  Listen();
}

// The tag parameter only selects this overload. It shares Construct and Listen with the default
// constructor but schedules no step itself, and it marks the object through m_fromSave.
CScriptMain::CScriptMain(SFromSave) {
  Construct();
  m_fromSave = 1;
  Listen();
}

void CScriptMain::Listen() {
  // The registry is kept in a member so that the destructor takes the listener off the very
  // registry it was added to, instead of asking for the current one again.
  m_registry = GetGdIdAdministration();
  if (m_registry) m_registry->AddListener(this, "CScriptMain::CScriptMain");
}

void CScriptMain::Construct() {
  const SLuaLimits limits = SLuaLimits::Read();
  // The limit is given in megabytes and shifted to bytes: 64 becomes 64 << 20 = 67108864. The cast
  // comes before the shift so that the arithmetic is done in size_t and not in the narrower type
  // of the setting.
  m_lua = std::make_unique<CLuaHost>(static_cast<size_t>(limits.memoryMb) << 20);
  m_lua->SetInstructionLimit(limits.instructions);
  m_visualTimer.stamp.Name.clear();
  m_visualTimer.stamp.Time = CurrentStep();
  // The package keeps a reference to this object, and the host is then filled from it. It
  // therefore has to be created after the host and must not outlive the runtime.
  m_package = std::make_unique<CScriptLuaPackage>(*this);
  m_lua->RegisterPackage(*m_package);
  // The dump this switches on writes nothing; the key is read so that it is there.
  CConfig::Instance()->GetInt("Script", "OptionDump", 0);
  m_visualTimer.stamp.Reset();
  m_executedActionCount = 0;
  m_logHistory.clear();
}

CScriptMain::~CScriptMain() {
  // Pending changes can own machines too, so both containers are emptied while the registry, the
  // package and the Lua host are still there. The host goes last, the reverse of the order in
  // Construct.
  m_pending.clear();
  m_machines.clear();
  if (m_registry) m_registry->RemoveListener(this);
  m_package.reset();
  m_lua.reset();
}

uint32_t CScriptMain::CurrentStep() const { return GdCurrentStep(); }

void CScriptMain::DeleteLogFiles() {
  // Set before the first attempt, so the deletion is tried once per runtime even if it fails.
  // Later steps do not come back to it.
  m_logsDeleted = true;
  // A log that cannot be removed is no reason to stop the game.
  for (const char* file : {kLogFile, kLogVarsFile, kLogQuestsFile}) {
    const std::string path = CFsFileSystem::MakeUserFilePath(file);
    if (path.empty()) continue;
    // The try block sits inside the loop so that one file that cannot be deleted does not keep the
    // remaining ones from being tried.
    try {
      CFsFileSystem::Instance()->DeleteFile(path);
    } catch (const std::exception& e) {
      CDbgLogger::Instance()->Log(kLogWarn, kModule, std::string("CScriptMain: ") + e.what() + " (" + path + ")");
    }
  }
}

// --- Step ---------------------------------------------------------------------------

int CScriptMain::Trigger(uint32_t reason) {
  // Reasons other than the step are answered with 1 and change nothing, so the work below happens
  // only for the scheduled step.
  if (reason != kReasonStep) return 1;
  if (!m_logsDeleted) DeleteLogFiles();
  CDbgProfileScope sample(kDbgProfScript);
  // The timer moves on before the machines run, so a condition that looks at it sees the seconds
  // left as of this step and not those of the step before.
  AdvanceVisualTimer();
  m_activeConditionCount = 0;
  // Machines made or removed while they step join or go after the walk.
  m_walking = true;
  // Called with m_walking already set and once more after the walk. The first call drops counts
  // left from earlier, the second makes sure the counts of this walk are not reused in the next
  // one.
  InvalidateWalkCaches();
  const CScriptStateMachine* finished = nullptr;
  std::string finishedName;
  for (const auto& [name, machine] : m_machines) {
    machine->Step(*this);
    // Asked after Step, so a machine that enters its last state in this step is noticed at once. A
    // state without transitions can never be left by one, which is why it counts as the end, just
    // like having no state.
    const CScriptState* current = machine->GetCurrentState();
    if (!current || current->GetTransitionCount() == 0) {
      // One finished machine is remembered per step, the last in map order. If A and C both end in
      // this step, C is removed now and A is found again by the next walk.
      finished = machine.get();
      // The name is copied because the map key may be gone once the pending changes have been
      // applied.
      finishedName = name;
    }
  }
  m_walking = false;
  InvalidateWalkCaches();
  // Must run after m_walking is cleared and the loop is over: it inserts into and erases from the
  // map the loop was iterating.
  ApplyPendingChanges();
  if (finished) {
    auto it = m_machines.find(finishedName);
    // The pending changes may have deleted the finished machine or put a new one under its name,
    // so the pointer is compared first. It is not dereferenced, as it may be stale. A replacement
    // cannot share its address, because it was allocated while the old machine was still alive.
    if (it != m_machines.end() && it->second.get() == finished) m_machines.erase(it);
  }
  // Counts down one per step after the machines have run, so they see the value before the
  // decrement. The test against 0 keeps the unsigned counter from wrapping round.
  if (m_cutSceneSayCountdown != 0) --m_cutSceneSayCountdown;
  return 1;
}

namespace {
// Each figure lands in exactly one of the three counters. Hero and avatar tasks share one, and a
// task not named here goes to others, so the sum of the three is the number of figures counted.
void CountFigure(CScriptMain::SFigureCounts& counts, const CGdFigure& figure) {
  const uint32_t task = figure.GetTask();
  if (task == CGdFigure::kTaskWorker) {
    ++counts.workers;
  } else if (task == CGdFigure::kTaskHero || task == CGdFigure::kTaskAvatar) {
    ++counts.heroes;
  } else {
    ++counts.others;
  }
}
}  // namespace

// Works in two ways that give living figures by task for one owner. Outside the walk it counts
// afresh on each call; during the walk the first call counts for all owners and later calls are a
// map look-up, since many conditions may ask in the same step.
CScriptMain::SFigureCounts CScriptMain::CountOwnerFigures(uint32_t owner) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return {};
  const std::vector<CGdEntity*>& figures = registry->GetCategoryWalk(kGdCategoryFigure);
  if (!m_walking) {
    SFigureCounts counts;
    for (CGdEntity* entity : figures) {
      const CGdFigure* figure = GdAsFigure(entity);
      if (figure && figure->GetOwner() == owner && figure->IsAlive()) CountFigure(counts, *figure);
    }
    return counts;
  }
  // Filled on the first question of a walk, not at its start, so steps in which no script asks pay
  // nothing. Within the walk the answers stay as they were at that first question.
  if (!m_figureCountsValid) {
    m_figureCounts.clear();
    for (CGdEntity* entity : figures) {
      const CGdFigure* figure = GdAsFigure(entity);
      if (figure && figure->IsAlive()) CountFigure(m_figureCounts[figure->GetOwner()], *figure);
    }
    m_figureCountsValid = true;
  }
  auto it = m_figureCounts.find(owner);
  // An owner without living figures has no entry in the map, so zeros are returned for it without
  // adding one.
  return it == m_figureCounts.end() ? SFigureCounts{} : it->second;
}

// The two caches follow different rules. Figure counts are dropped on each call, while resolved
// tags survive from step to step as long as the registry reports the same stamp for its script
// tags.
void CScriptMain::InvalidateWalkCaches() {
  m_figureCountsValid = false;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const uint64_t stamp = registry ? registry->GetScriptTagStamp() : 0;
  // A stamp of 0, which is also used when there is no registry, never counts as unchanged. With
  // stamps 7 and 7 the tags are kept; with 7 and 8, or 0 and 0, they are cleared.
  if (stamp == 0 || stamp != m_walkTagStamp) m_walkTagEntities.clear();
  m_walkTagStamp = stamp;
}

// Null means that no walk is going on and the caller has to resolve the tag itself; it does not
// mean that nothing was found. A tag without entities gives an empty list. The pointer leads into
// the cache, so it must not be kept beyond the walk.
const std::vector<uint32_t>* CScriptMain::FindWalkTagEntities(const std::string& tag) {
  if (!m_walking) return nullptr;
  auto [it, added] = m_walkTagEntities.try_emplace(tag);
  // Resolving happens only when the key is new. An empty result is cached as well, so a tag that
  // matches nothing is not searched for again by each condition that names it.
  if (added) CScriptTagEntities::Resolve(tag, it->second);
  return &it->second;
}

void CScriptMain::ApplyPendingChanges() {
  // The queue is moved into a local first, so the loop stays valid even if destroying a machine
  // queues something. The clear that follows is needed because a moved-from vector is only
  // guaranteed to be valid, not empty.
  std::vector<PendingChange> pending = std::move(m_pending);
  m_pending.clear();
  // Changes are applied in the order they were asked for, so the last one for a name wins. Create
  // "A" then delete "A" leaves no machine; delete "A" then create "A" leaves the new one.
  for (PendingChange& change : pending) {
    if (auto* create = std::get_if<SCreate>(&change)) {
      m_machines[create->name] = std::move(create->machine);
    } else {
      m_machines.erase(std::get<SDelete>(change).name);
    }
  }
}

// --- Machines -----------------------------------------------------------------------

CScriptStateMachine* CScriptMain::CreateStateMachine(const std::string& name, uint32_t log) {
  auto machine = std::make_unique<CScriptStateMachine>(m_ids, m_nextMachineId, name, log);
  // The number goes up with each creation and is not taken back when a machine is deleted, so ids
  // are not handed out again for a later machine of the same name.
  ++m_nextMachineId;
  CScriptStateMachine* made = machine.get();
  if (m_walking) {
    m_pending.push_back(SCreate{name, std::move(machine)});
  } else {
    m_machines[name] = std::move(machine);
  }
  return made;
}

// During the walk the machine stays in the map and can still be found and stepped until the walk
// is over. A machine may therefore delete itself from one of its own actions. An unknown name does
// nothing.
void CScriptMain::DeleteStateMachine(const std::string& name) {
  if (m_walking) {
    m_pending.push_back(SDelete{name});
  } else {
    m_machines.erase(name);
  }
}

// Looks only at machines already in the map. One created during the current walk is not found by
// name until the pending changes are applied; FindStateMachineById does find it.
CScriptStateMachine* CScriptMain::FindStateMachine(const std::string& name) const {
  auto it = m_machines.find(name);
  return it == m_machines.end() ? nullptr : it->second.get();
}

CScriptStateMachine* CScriptMain::FindStateMachineById(uint32_t id) const {
  for (const auto& [name, machine] : m_machines) {
    if (machine->GetId() == id) return machine.get();
  }
  // Queued machines are searched too, because a machine's id is known from its creation on, while
  // the map gets it only after the walk.
  for (const PendingChange& change : m_pending) {
    const auto* create = std::get_if<SCreate>(&change);
    if (create && create->machine->GetId() == id) return create->machine.get();
  }
  return nullptr;
}

// Compares without regard to case and therefore has to go through the whole map instead of using
// its find. If two names differ only in case, the first in map order is taken. No match gives
// kNoMachine.
uint32_t CScriptMain::GetStateMachineId(const std::string& name) const {
  for (const auto& [key, machine] : m_machines) {
    if (StringEqualsNoCase(key, name)) return machine->GetId();
  }
  return kNoMachine;
}

void CScriptMain::SetMachineState(const std::string& machineName, const std::string& stateName) {
  CScriptStateMachine* machine = FindStateMachine(machineName);
  if (!machine) return;
  // The id is held in 64 bits so that a negative value can stand for a state that was not found
  // beside the full range of 32-bit ids. Only after that check may it be narrowed.
  const int64_t id = machine->FindStateId(stateName);
  if (id >= 0) machine->SetCurrentState(static_cast<uint32_t>(id));
}

// --- Variables ----------------------------------------------------------------------

void CScriptMain::AddIntVariable(const std::string& name, int32_t value) {
  m_variables.AddVariable(name, CRPGScriptVariable(name, value));
}

void CScriptMain::AddStringVariable(const std::string& name, const std::string& text) {
  m_variables.AddVariable(name, CRPGScriptVariable(name, text));
}

void CScriptMain::AddVariable(const std::string& name, uint8_t type, int32_t value, const std::string& text) {
  m_variables.AddVariable(name, CRPGScriptVariable(name, type, text, value));
}

void CScriptMain::AddVariableMask(const std::string& mask) {
  m_variables.SetWatchFilter(mask);
  // The mask goes to the runtime's own variables and to the stores of the players registered at
  // this moment. ClearVariableMask walks the same two places.
  ForEachPlayerStore([&](CRPGScriptData& store) { store.SetWatchFilter(mask); });
}

void CScriptMain::ClearVariableMask() {
  m_variables.ClearWatchList();
  ForEachPlayerStore([](CRPGScriptData& store) { store.ClearWatchList(); });
}

// An empty player tag selects the runtime's own variables, so the result is never null for it.
// With a tag the store is looked up among the players and may be missing, which callers have to
// check.
CRPGScriptData* CScriptMain::GetVariableStore(const std::string& playerTag, bool clans) {
  return playerTag.empty() ? &m_variables : ScriptFindPlayerVariables(playerTag, clans);
}

void CScriptMain::SetVariable(const std::string& name, const std::string& value, const std::string& playerTag) {
  // A player tag for which no store is found makes this do nothing, without a report to the
  // script.
  if (CRPGScriptData* store = GetVariableStore(playerTag)) store->SetVariableFromText(name, value);
}

void CScriptMain::SetQuestState(const std::string& playerTag, const std::string& quest, uint8_t state) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Each link from tag to player to campaign data can be missing, and each one passes null on to
  // the single check below. Nothing changes unless the whole chain and the resource data are
  // there.
  auto* player = registry ? dynamic_cast<CGdPlayerBase*>(registry->GetEntityByScriptTag(playerTag)) : nullptr;
  auto* rpg = player ? dynamic_cast<CRPGData*>(player->GetRPGData()) : nullptr;
  if (!rpg || !CResMain::HasInstance()) return;
  const CResMain* res = CResMain::Instance();
  // The script names the quest by text while the campaign data wants its id. The name is checked
  // first, so QuestGet is asked only for a quest that exists.
  if (!res->QuestExists(quest)) return;
  rpg->SetQuestState(res->QuestGet(quest).GetID(), state, rpg->GetFlags());
}

void CScriptMain::ModifyValue(const std::string& playerTag, const std::string& name, int32_t value,
                              uint8_t operation) {
  // Builds the action class on the stack and runs it at once, so a direct call from Lua and the
  // same change made by a transition's action follow one set of rules.
  CScriptActionValueModify(playerTag, name, value, operation).Execute();
}

// Only notes the name and the player tag. The variable exists after CreateDeclaredVariables has
// run, which lets a script declare variables before the player's store can be found.
void CScriptMain::DeclareVariable(const std::string& name, const std::string& playerTag) {
  m_declared.emplace(name, playerTag);
}

void CScriptMain::CreateDeclaredVariables() {
  for (const auto& [name, tag] : m_declared) {
    // Each declared variable is added with the number 0 to the store its tag selects. Declarations
    // whose store cannot be found are skipped, and the list is emptied afterwards, so a second
    // call adds nothing.
    if (CRPGScriptData* store = GetVariableStore(tag)) store->AddVariable(name, CRPGScriptVariable(name, 0));
  }
  m_declared.clear();
}

// --- Helpers for scripts ------------------------------------------------------------

float CScriptMain::GetEntityX(const std::string& tag) const {
  const CGdEntityPositioned* e = FindPositioned(tag);
  return e ? e->GetPosition().x : 0.0f;
}

float CScriptMain::GetEntityY(const std::string& tag) const {
  const CGdEntityPositioned* e = FindPositioned(tag);
  // The second map coordinate that scripts see is the z component of the 3D position, not its y.
  // Code that takes coordinates back from scripts has to keep to the same mapping.
  return e ? e->GetPosition().z : 0.0f;
}

float CScriptMain::GetEntityDirection(const std::string& tag) const {
  const CGdEntityPositioned* e = FindPositioned(tag);
  return e ? ScriptEntityAngle(*e) : 0.0f;
}

uint16_t CScriptMain::GetEntityLevel(const std::string& tag) const {
  const CGdEntityPositioned* e = FindPositioned(tag);
  return e ? e->GetLevel() : 0;
}

// Answers with an integer, 1 or 0, for use in Lua. A tag that leads to no player data gives 0, the
// same answer as for a male avatar.
int32_t CScriptMain::AvatarIsFemale(const std::string& playerTag) const {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CRPGData* data = registry ? ScriptGetPlayerData(registry->GetEntityByScriptTag(playerTag)) : nullptr;
  return data ? static_cast<int32_t>(data->GetAvatar().IsFemale()) : 0;
}

int32_t CScriptMain::IsSurianWithAvatar() const {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // Takes no tag from the script: the question is always put to the entity tagged "pl_Human", and
  // a missing one gives 0.
  const CRPGData* data = registry ? ScriptGetPlayerData(registry->GetEntityByScriptTag("pl_Human")) : nullptr;
  return data ? static_cast<int32_t>(data->IsSurianWithAvatar()) : 0;
}

uint32_t CScriptMain::GdRandom(uint32_t min, uint32_t max) const {
  return min + GdRequireRandom("CScriptMain::GdRandom").Next(static_cast<uint16_t>(max - min));
}

void CScriptMain::ShowMessage(const std::string& text) {
  // In a network game the text goes to the log only, as a message box waiting for a click would
  // hold up this machine while the others play on.
  if (m_networked) {
    CDbgLogger::Instance()->Log(kLogInfo, kModule, "Lua Message: " + text);
    return;
  }
  plat::ShowMessageBox(text, "Lua Message", plat::EMessageBoxButtons::Ok, plat::EMessageBoxIcon::Error);
}

// The return value decides whether the script is read again, so outside a network game this waits
// for the answer. In a network game nobody is asked, the answer is No, and the log gets the text
// with that answer added.
bool CScriptMain::AskReload(const std::string& message) {
  const std::string text = message + "\n\nReload this Script?";
  if (m_networked) {
    CDbgLogger::Instance()->Log(kLogError, kModule, "Lua Script Error: " + text + " (network game: No)");
    return false;
  }
  return plat::ShowMessageBox(text, "Lua Script Error", plat::EMessageBoxButtons::YesNo,
                              plat::EMessageBoxIcon::Error) == plat::EMessageBoxAnswer::Yes;
}

// --- Visual timer and cut-scene lines ---------------------------------------------

void CScriptMain::StartVisualTimer(uint32_t seconds) {
  if (m_visualTimer.stamp.Enabled) return;
  m_visualTimer.seconds = seconds;
  m_visualTimer.stamp.Name.clear();
  m_visualTimer.stamp.Set(CurrentStep());
  // With the stamp at step 100 and 30 seconds asked for, the end is 100 + 300 = step 400. The end
  // is stored as an absolute step, so the rest is worked out anew each time and cannot drift.
  m_visualTimer.endStep = m_visualTimer.stamp.Time + seconds * 10;
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnVisualTimerStarted(m_visualTimer.seconds); });
}

void CScriptMain::StopVisualTimer() {
  m_visualTimer.stamp.Reset();
  // The listeners get the seconds that were left. That is 0 after an expiry, because
  // AdvanceVisualTimer clears the value first, and the rest at the last update if a script stops
  // the timer early.
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnVisualTimerStopped(m_visualTimer.seconds); });
}

void CScriptMain::AdvanceVisualTimer() {
  if (!m_visualTimer.stamp.Enabled) return;
  const uint32_t step = CurrentStep();
  if (m_visualTimer.endStep < step) {
    // Expired: nothing is left (the unsigned difference would be huge).
    m_visualTimer.seconds = 0;
    StopVisualTimer();
    return;
  }
  // Whole seconds, rounded down. With the end at step 400, step 385 gives 15 / 10 = 1 and step 395
  // gives 0. Step 400 itself still ticks with 0, and step 401 takes the branch above.
  m_visualTimer.seconds = (m_visualTimer.endStep - step) / 10;
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnVisualTimerTick(m_visualTimer.seconds); });
}

// Turns the length of a spoken line into a countdown in steps, which Trigger lowers: 2.5 seconds
// become 25 steps. The pending mark is set in any case, even while the cut-scene is being skipped.
void CScriptMain::NotifyCutSceneSayStarted(float seconds) {
  m_cutSceneSayPending = 1;
  const float steps = seconds * 10.0f;
  // Converting a float that is negative, not a number or too large to an unsigned integer is
  // undefined in C++. Those that are not finite or not positive therefore become 0, and those
  // beyond 32 bits become the largest value.
  const uint32_t countdown = std::isfinite(steps) && steps > 0.0f
                                 ? (steps >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(steps))
                                 : 0;
  if (m_cutSceneSkip) return;
  // The longer of two overlapping lines decides. With 40 steps left, a new line of 25 changes
  // nothing, while one of 60 raises the countdown to 60.
  if (countdown >= m_cutSceneSayCountdown) m_cutSceneSayCountdown = countdown;
}

// Hands a stored position out once. The value is copied before the entry is erased, since the
// iterator is invalid afterwards; a second call for the same tag finds nothing.
std::optional<SGdPoint2> CScriptMain::TakeStoredPosition(const std::string& tag) {
  auto it = m_storedPositions.find(tag);
  if (it == m_storedPositions.end()) return std::nullopt;
  const SGdPoint2 position = it->second;
  m_storedPositions.erase(it);
  return position;
}

// --- Unit information ---------------------------------------------------------------

void CScriptMain::RecordUnitInformation(const std::string& tag, const CGdFigure& figure) {
  // Keys are upper case throughout, so the tag matches however a script spells it. Each access to
  // m_unitInformation has to convert its tag in the same way or it will miss the entry.
  const std::string key = StringToUpper(tag);
  // The first record for a tag stays. A later call for the same tag must not overwrite it, because
  // scripts may have changed its loot or team in the meantime.
  if (m_unitInformation.count(key)) return;
  // GetAspect hands back a general aspect, and the static_cast relies on the type constant
  // matching the class. Both aspects are optional: without a kit the name is empty, without loot
  // the list is.
  const auto* kit = static_cast<const CGdAspectPlayerKit*>(figure.GetAspect(kGdAspectTypePlayerKit));
  std::vector<SScriptLootSlot> loot;
  if (const auto* aspect = static_cast<const CGdAspectLoot*>(figure.GetAspect(kGdAspectTypeLoot))) {
    for (const SGdLootEntry& entry : aspect->GetLootTable()) {
      // Entries beyond kMaxLoot are left out, in table order. AddLoot observes the same limit, so
      // a record never holds more slots than that.
      if (loot.size() == SUnitInformation::kMaxLoot) break;
      loot.push_back(ScriptLootSlot(entry));
    }
  }
  m_unitInformation.emplace(key, SUnitInformation(figure.GetTeam(), CResUnitID(figure.GetUnitId(), figure.GetUnitKind()),
                                                  kit ? kit->GetName() : std::string(), figure.GetLevel(),
                                                  ScriptEntityAngle(figure), std::move(loot)));
}

// Looks the record up and returns it; creating the figure is left to the caller. A missing record
// is logged as an error and gives null. The pointer leads into the map and holds as long as the
// entry does.
const CScriptMain::SUnitInformation* CScriptMain::FigureRespawn(const std::string& tag) const {
  auto it = m_unitInformation.find(StringToUpper(tag));
  if (it != m_unitInformation.end()) return &it->second;
  CDbgLogger::Instance()->LogFormatted(kLogError, "ScriptMainUnitInfo",
                                       "FigureRespawn: ScriptTag %s can not be respawned, missing UnitInformation. "
                                       "Unit is probably not placed on map. Script-spawned units cannot be respawned!",
                                       tag.c_str());
  return nullptr;
}

void CScriptMain::AddLoot(const std::string& tag, uint8_t dropChance, uint32_t itemType, uint32_t item,
                          uint32_t count) {
  // FigureRespawn serves as the check that there is a record, with its error message, so the find
  // on the next line cannot come back empty.
  if (!FigureRespawn(tag)) return;
  SUnitInformation& info = m_unitInformation.find(StringToUpper(tag))->second;
  // Adds count equal slots but stops at the limit: with one slot free, a count of 3 adds one. A
  // count of 0 adds nothing, unlike in RemoveLoot.
  for (uint32_t i = 0; i < count && info.loot.size() < SUnitInformation::kMaxLoot; ++i) {
    info.loot.push_back({dropChance, itemType, item, 0, 0});
  }
}

void CScriptMain::RemoveLoot(const std::string& tag, uint32_t itemType, uint32_t item, uint32_t count) {
  if (!FigureRespawn(tag)) return;
  std::vector<SScriptLootSlot>& loot = m_unitInformation.find(StringToUpper(tag))->second.loot;
  uint32_t removed = 0;
  // A count of 0 removes each matching slot; otherwise at most count are removed, from the front.
  // With three matches and a count of 2, the last one stays.
  for (auto it = loot.begin(); it != loot.end() && (count == 0 || removed < count);) {
    if (it->itemType == itemType && it->item == item) {
      // erase returns the slot after the removed one, so the iterator is not advanced in this
      // branch. Advancing it as well would skip the next slot, which may match too.
      it = loot.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
}

// --- Registry events ----------------------------------------------------------------

void CScriptMain::OnTeamChanged(CGdEntity* entity, uint32_t /*oldTeam*/) {
  if (!entity) return;
  const std::string tag = ScriptEntityTag(*entity);
  if (tag.empty()) return;
  auto it = m_unitInformation.find(StringToUpper(tag));
  if (it != m_unitInformation.end()) it->second.team = entity->GetTeam();
}

// Stores the id and not a pointer, so an entry does not dangle if the entity goes away. The same
// id may be entered more than once if an entity receives several tags.
void CScriptMain::OnScriptTagAdded(const char* /*tag*/, uint32_t entityId) { m_taggedEntities.push_back(entityId); }

// Ends the wait for the current line at once. The flag stays up so that lines started later in the
// same cut-scene do not raise the countdown again; CutSceneBegin takes it down.
void CScriptMain::OnSkipCutscene() {
  m_cutSceneSkip = 1;
  m_cutSceneSayCountdown = 0;
}

// --- Transitions' reports -----------------------------------------------------------

void CScriptMain::WriteTransitionLog(const CScriptTransition& transition) {
  // The transition knows its machine only by id. The search includes queued machines, so one
  // created during this walk can be named too; if none is found, the name is left out and the line
  // is still written.
  const CScriptStateMachine* machine = FindStateMachineById(transition.GetMachineId());
  const std::string path = CFsFileSystem::MakeUserFilePath(kLogFile);
  if (path.empty()) return;
  try {
    CFsFileTextOutput out(path, true);
    // Appended piece by piece: GCC 12 warns of a false -Wrestrict overlap,
    // in Release, for a literal + std::string temporary.
    std::string line = "[";
    // A line reads like "[120] Machine Transition", with the step in front. The file is opened for
    // each line and closed at the end of the block, so what was logged before a crash is already
    // handed over.
    line += std::to_string(CurrentStep());
    line += "] ";
    if (machine) line += machine->GetName();
    line += " ";
    line += transition.GetName();
    line += "\n";
    out.Write(line);
  } catch (const std::exception& e) {
    // A failed write ends in a warning. The exception must not get out, since this is called while
    // machines are being stepped and the game should go on without its script log.
    CDbgLogger::Instance()->Log(kLogWarn, kModule, std::string("script log: ") + e.what());
  }
}

// Writes one error line with the step, the kind and number of the failed part, and the names of
// its transition and machine, so the place in the script can be found. The machine itself is not
// changed.
void CScriptMain::ReportFailure(const CScriptStateMachine& machine, const CScriptTransition& transition,
                                const char* what, uint32_t type, const char* message) {
  CDbgLogger::Instance()->LogFormatted(kLogError, kModule, "[%u] %s %u of transition '%s' of machine '%s' failed: %s",
                                       CurrentStep(), what, type, transition.GetName().c_str(),
                                       machine.GetName().c_str(), message);
}

// --- Listener broadcasts and tutorial forwarders -----------------------------------

void CScriptMain::QuestSolved() {
  // Like the broadcasts that follow, this passes the call to the listener list and keeps nothing.
  // A listener that joins later does not hear of it.
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnQuestSolved(); });
}
void CScriptMain::SetStillCamera(const CGeoVector3& position, const CGeoVector3& lookAt) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnSetStillCamera(position, lookAt); });
}
void CScriptMain::StopStillCamera() {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnStopStillCamera(); });
}
void CScriptMain::CutSceneBegin(const std::string& music) {
  // The skip mark of an earlier cut-scene is cleared before the listeners hear of the new one. A
  // line started from within their handlers thus already counts towards the wait.
  m_cutSceneSkip = 0;
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnCutSceneBegin(music); });
}
void CScriptMain::CutSceneEnd() {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnCutSceneEnd(); });
}
void CScriptMain::CutSceneSay(const std::string& textTag, const std::string& speakerTag, const std::string& text,
                              uint32_t colour, uint32_t gesture) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnCutSceneSay(textTag, speakerTag, text, colour, gesture); });
}
void CScriptMain::CutSceneOutCry(const std::string& textTag, const std::string& speakerTag, const std::string& text,
                                 uint32_t colour, uint8_t value, const std::string& key) {
  m_listeners.Notify(
      [&](CScriptMainListener& l) { l.OnCutSceneOutCry(textTag, speakerTag, text, colour, value, key); });
}
void CScriptMain::PlayOneTimeAnim(const SGdEntityRef& entity, const std::string& animation, uint32_t flag) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnPlayOneTimeAnim(entity, animation, flag); });
}
void CScriptMain::StartEffect(const std::string& tag, const std::string& file, uint32_t atPosition) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnStartEffect(tag, file, atPosition); });
}
void CScriptMain::StopEffect(const std::string& tag) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnStopEffect(tag); });
}
void CScriptMain::StartSound3D(const SScriptSound3D& sound) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnStartSound3D(sound); });
}
void CScriptMain::StartSound(const std::string& file, uint32_t loop) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnStartSound(file, loop); });
}
void CScriptMain::StopSound(const std::string& file) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnStopSound(file); });
}
void CScriptMain::DisplayVisualText(const std::string& text) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnDisplayVisualText(text); });
}
void CScriptMain::DialogSay(const std::string& tag, const std::string& textTag, const std::string& text,
                            int32_t answerId, uint32_t colour) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnDialogSay(tag, textTag, text, answerId, colour); });
}
void CScriptMain::DialogChoice(const std::string& textTag, const std::string& text, int32_t answerId,
                               uint32_t colour) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnDialogChoice(textTag, text, answerId, colour); });
}
void CScriptMain::DialogBegin(const std::string& playerTag, const std::string& npcTag) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnDialogBegin(playerTag, npcTag); });
}
void CScriptMain::DialogRequestEnd(const std::string& playerTag, const std::string& npcTag) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnDialogRequestEnd(playerTag, npcTag); });
}
void CScriptMain::DialogShowChoices() {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnDialogShowChoices(); });
}
void CScriptMain::AddCameraTake(const std::string& take, const std::string& sourceTag, const std::string& targetTag) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnAddCameraTake(take, sourceTag, targetTag); });
}
void CScriptMain::CameraTrackBegin() {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnCameraTrackBegin(); });
}
void CScriptMain::CameraTrackEnd() {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnCameraTrackEnd(); });
}
void CScriptMain::SetCurrentTake(const std::string& take) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnSetCurrentTake(take); });
}
void CScriptMain::FigureFreeze(const std::string& tag) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnFigureFreeze(tag); });
}
void CScriptMain::FOWDiscover(uint32_t area, float x, float y, float radius, float height, uint32_t value) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnFOWDiscover(area, x, y, radius, height, value); });
}
void CScriptMain::FOWCover(uint32_t area) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnFOWCover(area); });
}
void CScriptMain::MinimapAlert(const CGeoVector3& position, uint8_t kind) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnMinimapAlert(position, kind); });
}
void CScriptMain::SetCamera(const std::string& tag, uint8_t zoomStep) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnSetCamera(tag, zoomStep); });
}
void CScriptMain::FigureHideWeapons(const std::string& tag, uint32_t flag) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnFigureHideWeapons(tag, flag); });
}
void CScriptMain::FigureRenderOnly(const std::vector<std::string>& tags, uint32_t keepNPCs) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnFigureRenderOnly(tags, keepNPCs); });
}
void CScriptMain::FigureRenderOnlyUnhide() {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnFigureRenderOnlyUnhide(); });
}
void CScriptMain::ThirdPersonFigureLookAtDirection(const std::string& tag) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnThirdPersonFigureLookAtDirection(tag); });
}
void CScriptMain::SwitchMap(const std::string& a, const std::string& b, const std::string& c) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnSwitchMap(a, b, c); });
}
void CScriptMain::EndGame() {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnEndGame(); });
}
void CScriptMain::PlayBinkVideo(const std::string& file) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnPlayBinkVideo(file); });
}
void CScriptMain::FigureCopyEquipment(const std::string& sourceTag, const std::string& targetTag) {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnFigureCopyEquipment(sourceTag, targetTag); });
}
void CScriptMain::FadeIn() {
  m_listeners.Notify([&](CScriptMainListener& l) { l.OnFadeIn(); });
}

namespace {
// Packs a question for the tutorial table. Arguments a hook does not use stay 0 or empty, so the
// same question always forms the same query; the order of a, b and c matters to the table.
SScriptTutorialQuery TutorialQuery(EScriptTutorialHook hook, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0,
                                   const std::string& tag = {}) {
  SScriptTutorialQuery q;
  q.hook = hook;
  q.a = a;
  q.b = b;
  q.c = c;
  q.tag = tag;
  return q;
}
}  // namespace

// The questions about the interface read the answers the steps agreed on;
// those about game data are answered here from the game itself, so that no
// peer, replay or headless run depends on an interface for them.
int CScriptMain::TutorialIsFigureSelected(const std::string& tag) {
  // The table may hold any number as an answer; scripts get 1 for each value other than 0. The
  // other interface questions reduce their answers in the same way.
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::FigureSelected, 0, 0, 0, tag)) != 0 ? 1 : 0;
}
int CScriptMain::TutorialGroupContainsUnits(uint8_t group, uint32_t unit, uint32_t amount) {
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::GroupContainsUnits, group, unit, amount)) != 0 ? 1
                                                                                                               : 0;
}
int CScriptMain::TutorialIsUnitAmountSelected(uint32_t amount) {
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::UnitAmountSelected, amount)) != 0 ? 1 : 0;
}
int CScriptMain::TutorialIsEquipmentDialogVisible(uint8_t index) {
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::EquipmentDialogVisible, index)) != 0 ? 1 : 0;
}
int CScriptMain::TutorialIsQuestbookDialogVisible(uint8_t index) {
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::QuestbookDialogVisible, index)) != 0 ? 1 : 0;
}
int CScriptMain::TutorialAvatarHasMinLevel(const std::string& playerTag, uint16_t level) {
  // Read from the game data and not from the table, so it needs no answer to have arrived from an
  // interface. Only the bool is turned into 1 or 0 here.
  return CScriptTutorialGameData::AvatarHasMinLevel(playerTag, level) ? 1 : 0;
}
int CScriptMain::TutorialAvatarHasSkill(const std::string& playerTag, uint32_t skill) {
  return CScriptTutorialGameData::AvatarHasSkill(playerTag, skill) ? 1 : 0;
}
int CScriptMain::TutorialAvatarHasItemEquipped(const std::string& playerTag, uint32_t item) {
  return CScriptTutorialGameData::AvatarHasItemEquipped(playerTag, item) ? 1 : 0;
}
int CScriptMain::TutorialAvatarIsCastingSpell(const std::string& playerTag, uint32_t /*spell*/) {
  return CScriptTutorialGameData::AvatarIsCastingSpell(playerTag) ? 1 : 0;
}
int CScriptMain::TutorialIsFigureFollowing(const std::string& followerTag, const std::string& targetTag) {
  return CScriptTutorialGameData::IsFigureFollowing(followerTag, targetTag) ? 1 : 0;
}
int CScriptMain::TutorialIsRallyPointInRange(const std::string& playerTag, uint16_t buildingType,
                                             const CGeoVector3& position, float range) {
  return CScriptTutorialGameData::IsRallyPointInRange(playerTag, buildingType, position, range) ? 1 : 0;
}
int CScriptMain::TutorialIsTextOnScreen(uint32_t id) {
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::IsTextOnScreen, id)) != 0 ? 1 : 0;
}
int CScriptMain::TutorialIsTextFinished(uint32_t id) {
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::IsTextFinished, id)) != 0 ? 1 : 0;
}
int CScriptMain::TutorialIsLootDialogVisible() {
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::IsLootDialogVisible)) != 0 ? 1 : 0;
}
int CScriptMain::TutorialIsCameraActive(uint32_t kind) {
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::IsCameraActive, kind)) != 0 ? 1 : 0;
}
int CScriptMain::TutorialIsInventoryPageSelected(uint8_t page) {
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::InventoryPageSelected, page)) != 0 ? 1 : 0;
}
int CScriptMain::TutorialIsSpellMemorized(const std::string& playerTag, uint8_t figure, uint32_t spell) {
  return CScriptTutorialGameData::IsSpellMemorized(playerTag, figure, spell) ? 1 : 0;
}
int CScriptMain::TutorialHasSkillPointsLeft(const std::string& playerTag, uint8_t figure, uint32_t amount) {
  // The amount asked for is a minimum: with 3 points left, asking for 3 gives 1 and asking for 4
  // gives 0.
  return CScriptTutorialGameData::GetSkillPointsLeft(playerTag, figure) >= amount ? 1 : 0;
}
int CScriptMain::TutorialIsBuildingTypeSelected(uint16_t type) {
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::GetBuildingTypeSelected, type)) != 0 ? 1 : 0;
}
int CScriptMain::TutorialIsBuildHouseMouseToolActive(uint16_t type) {
  return m_tutorialTable.Query(TutorialQuery(EScriptTutorialHook::GetBuildHouseMouseToolActive, type)) != 0 ? 1 : 0;
}
int CScriptMain::TutorialIsStateSet(const std::string& state) { return m_tutorialTable.IsStateSet(state) ? 1 : 0; }
void CScriptMain::TutorialSay(uint32_t id, const std::string& tag, const std::string& text, uint8_t type,
                              uint32_t colour) {
  // m_tutorial is null when no interface is attached, and the call is then dropped. The other
  // calls that only display something make the same check.
  if (m_tutorial) m_tutorial->Say(id, tag, text, type, colour);
}
void CScriptMain::TutorialSetSolved(uint32_t id) {
  if (m_tutorial) m_tutorial->SetSolved(id);
}
void CScriptMain::TutorialSetItemDeleteButtonEnabled(uint32_t flag) {
  if (m_tutorial) m_tutorial->SetItemDeleteButtonEnabled(flag);
}
// The interface's view of the states follows the runtime's set.
void CScriptMain::TutorialSetState(const std::string& state) {
  // The order of the two operands matters: the table has to change even without an interface,
  // since scripts read it back through TutorialIsStateSet. The interface is told only if the table
  // call returns true.
  if (m_tutorialTable.SetState(state) && m_tutorial) m_tutorial->SetState(state);
}
void CScriptMain::TutorialResetState(const std::string& state) {
  if (m_tutorialTable.ResetState(state) && m_tutorial) m_tutorial->ResetState(state);
}
void CScriptMain::SetTutorialAnswer(uint32_t /*player*/, const std::string& key, uint32_t value) {
  // Has to be read before Apply, which may change this state as a side effect of an answer.
  // Comparing before and after shows whether it switched.
  const bool wasSet = m_tutorialTable.IsStateSet(kTutStateAvatarPortraitRMB);
  if (!m_tutorialTable.Apply(key, value) || !m_tutorial) return;
  const bool isSet = m_tutorialTable.IsStateSet(kTutStateAvatarPortraitRMB);
  // Only a real change is passed on: off to on sets the state in the interface, on to off resets
  // it, and an answer that leaves it as it was sends nothing.
  if (isSet && !wasSet) m_tutorial->SetState(kTutStateAvatarPortraitRMB);
  if (!isSet && wasSet) m_tutorial->ResetState(kTutStateAvatarPortraitRMB);
}
void CScriptMain::TutorialSetUIMarker(float x, float y, float width, float height, const std::string& texture) {
  if (m_tutorial) m_tutorial->SetUIMarker(x, y, width, height, texture);
}
void CScriptMain::TutorialResetUIMarker() {
  if (m_tutorial) m_tutorial->ResetUIMarker();
}

// --- Listener list ------------------------------------------------------------------

void CScriptListenerList::Remove(const CScriptMainListener* listener) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [listener](const SEntry& e) { return e.listener == listener; });
  if (it != m_entries.end()) m_entries.erase(it);
}

// Goes by identity, not by content: two listeners of the same class are different entries.
bool CScriptListenerList::Contains(const CScriptMainListener* listener) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [listener](const SEntry& e) { return e.listener == listener; });
}
