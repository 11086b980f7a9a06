#pragma once
// The mission-script runtime of one running game. It owns the game's Lua
// state, the named state machines the scripts build, the map's variables,
// the on-screen countdown, what it remembers of tagged figures for respawns,
// and the listeners through which scripts reach the interface. The game
// root creates it through the plug-in record and steps it every simulation
// step (reason 58); savegames keep it in chunk 4000.
//
// Everything here is the game's own: two games in one process share nothing,
// not even the counters of state and transition ids. Actions and conditions
// find the running game's runtime through the service set (ScriptGetMain).

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gd/core/GdPoint2.h"
#include "gd/core/GdScriptRuntime.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "rpg/RPGScriptData.h"
#include "script/LuaBind.h"
#include "script/ScriptFactory.h"
#include "script/ScriptMainListener.h"
#include "script/ScriptMainUnitInfo.h"
#include "script/ScriptStateMachine.h"
#include "script/ScriptTutorialTable.h"

class CBaseStreamInput;
class CCnkFileInput;
class CFsFileTextOutput;
class CGdFigure;
class CGdIdAdministration;
class CGdListenerLoadSaveLoad;
class CLuaHost;
class CScriptLuaPackage;
struct SGdPlugins;

class CScriptMain : public CGdScriptRuntime, public CGdIdAdministrationListener, public CLuaBound {
 public:
  using SUnitInformation = SScriptUnitInformation;

  static constexpr uint16_t kChunkId = 4000;
  // Version 3: the Lua test condition keeps its record. Version 4: the
  // line countdown and the cut-scene skip mark.
  static constexpr uint8_t kChunkVersion = kScriptChunkVersion;
  static constexpr uint32_t kSavegameVersionMajor = 2;
  static constexpr uint32_t kSavegameVersionMinor = 2;
  static constexpr uint32_t kNoMachine = 0xFFFFFFFFu;
  static constexpr const char* kBaseScript = "base\\script\\GDS\\GdsBase.lua";
  static constexpr const char* kPatchName = "_ScriptSaveGamePatch.lua";
  static constexpr const char* kLogFile = "ScriptLog.txt";
  static constexpr const char* kLogVarsFile = "ScriptLogVars.txt";
  static constexpr const char* kLogQuestsFile = "ScriptLogQuests.txt";

  // The iEntityType values the loader passes to scripts.
  enum EScriptEntityType : uint32_t { kPlattform = 0, kFigure = 1, kBuilding = 2, kObject = 3 };

  // The single on-screen countdown; running while its stamp is enabled.
  struct SVisualTimer {
    uint32_t endStep = 0;
    uint32_t seconds = 0;
    CRPGScriptData::SRPGScriptTimeStamp stamp{"", 0};
  };

  struct SFromSave {};
  // A new game: scheduled every step from now on.
  CScriptMain();
  // The object a savegame fills (Load); its schedule comes from the chunk.
  explicit CScriptMain(SFromSave);
  ~CScriptMain() override;
  CScriptMain(const CScriptMain&) = delete;
  CScriptMain& operator=(const CScriptMain&) = delete;

  // A savegame's runtime from chunk 4000 (mode 2 when the chunk is there),
  // else a new one.
  static std::unique_ptr<CScriptMain> LoadScriptMain(CCnkFileInput& container, uint32_t mode,
                                                     CGdListenerLoadSaveLoad* load);

  // --- The simulation's interface ---
  int Trigger(uint32_t reason) override;
  // Runs the base library, the map's script, the dialog and entity scripts of
  // the tagged entities and the global PostScriptLoad(). A script error asks
  // whether to load the script again.
  void PostScriptLoad(const std::string& mapPath) override;
  void Save(CCnkFileOutput& container, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void SetVariable(const std::string& name, const std::string& value, const std::string& playerTag) override;
  void SetNetworked(bool networked) override { m_networked = networked; }
  void RestartScripts() override;
  void SetQuestState(const std::string& playerTag, const std::string& quest, uint8_t state) override;
  void ModifyValue(const std::string& playerTag, const std::string& name, int32_t value, uint8_t operation) override;

  // The chunk's content, into an object made from a savegame.
  void Load(CBaseStreamInput& in, CGdListenerLoadSaveLoad* load);
  void SaveChunk(CBaseStreamOutput& out, uint32_t mode) const;

  // --- The registry's events ---
  void OnTeamChanged(CGdEntity* entity, uint32_t oldTeam) override;
  void OnScriptTagAdded(const char* tag, uint32_t entityId) override;
  void OnSkipCutscene() override;

  // --- State machines ---
  // Replaces a machine of the same name. Made during a step, the machine
  // joins (and the old one goes) when the step's walk is over.
  CScriptStateMachine* CreateStateMachine(const std::string& name, uint32_t log);
  void DeleteStateMachine(const std::string& name);
  CScriptStateMachine* FindStateMachine(const std::string& name) const;
  CScriptStateMachine* FindStateMachineById(uint32_t id) const;
  // The id of the first machine (in name order) of that name in any letter
  // case; kNoMachine for none.
  uint32_t GetStateMachineId(const std::string& name) const;
  void SetMachineState(const std::string& machine, const std::string& state) override;
  const std::map<std::string, std::unique_ptr<CScriptStateMachine>>& GetStateMachines() const {
    return m_machines;
  }
  uint32_t GetNextMachineId() const { return m_nextMachineId; }

  // --- Variables ---
  CRPGScriptData& GetMapVariables() { return m_variables; }
  void AddIntVariable(const std::string& name, int32_t value);
  void AddStringVariable(const std::string& name, const std::string& text);
  void AddVariable(const std::string& name, uint8_t type, int32_t value, const std::string& text);
  void AddVariableMask(const std::string& mask);
  void ClearVariableMask();
  // The store of a player tag: the map's for an empty tag, else the campaign
  // variables of the player the tag names (null when it names none).
  CRPGScriptData* GetVariableStore(const std::string& playerTag, bool clans = false);
  // Remembers that a variable shall exist as integer 0 once the map is loaded.
  void DeclareVariable(const std::string& name, const std::string& playerTag);
  void CreateDeclaredVariables() override;
  const std::map<std::string, std::string>& GetDeclaredVariables() const { return m_declared; }

  // --- Bound helpers for scripts ---
  float GetEntityX(const std::string& tag) const;
  float GetEntityY(const std::string& tag) const;
  float GetEntityDirection(const std::string& tag) const;
  uint16_t GetEntityLevel(const std::string& tag) const;
  int32_t AvatarIsFemale(const std::string& playerTag) const;
  int32_t IsSurianWithAvatar() const;
  uint32_t GdRandom(uint32_t min, uint32_t max) const;
  void ShowMessage(const std::string& text);
  uint32_t TestNamedCondition(const std::string& /*name*/) const { return 1; }

  // --- Visual timer and cut-scene lines ---
  void StartVisualTimer(uint32_t seconds);
  void StopVisualTimer();
  const SVisualTimer& GetVisualTimer() const { return m_visualTimer; }
  // A line started: its countdown is the steps of `seconds`, never lower than
  // the one running; 0 while the cut-scene is being skipped.
  void NotifyCutSceneSayStarted(float seconds);
  uint32_t GetCutSceneSayCountdown() const { return m_cutSceneSayCountdown; }
  // Set by the skip command (4050) in its step, on every peer alike, until
  // the next cut-scene begins: the rest of the lines run out at once.
  uint32_t IsCutSceneSkipped() const { return m_cutSceneSkip; }
  // Reads and clears the flag of a line that started.
  uint32_t TakeCutSceneSayPending() {
    const uint32_t pending = m_cutSceneSayPending;
    m_cutSceneSayPending = 0;
    return pending;
  }

  // --- Stored positions (teleport) ---
  void StoreFigurePosition(const std::string& tag, const SGdPoint2& position) { m_storedPositions[tag] = position; }
  std::optional<SGdPoint2> TakeStoredPosition(const std::string& tag);

  // --- Unit information ---
  void RecordUnitInformation(const std::string& tag, const CGdFigure& figure);
  // The record of the tag in any letter case; logs and answers null when the
  // figure was not placed on the map.
  const SUnitInformation* FigureRespawn(const std::string& tag) const;
  // At most 255 slots per record; count 0 adds nothing.
  void AddLoot(const std::string& tag, uint8_t dropChance, uint32_t itemType, uint32_t item, uint32_t count);
  // Count 0 removes every match.
  void RemoveLoot(const std::string& tag, uint32_t itemType, uint32_t item, uint32_t count);
  const std::map<std::string, SUnitInformation>& GetUnitInformation() const { return m_unitInformation; }

  // --- Listeners ---
  void AddListener(CScriptMainListener* listener, const std::string& tag) { m_listeners.Add(listener, tag); }
  void RemoveListener(CScriptMainListener* listener) { m_listeners.Remove(listener); }
  void SetTutorialListener(CScriptTutorialListener* listener) { m_tutorial = listener; }
  const CScriptListenerList& GetListeners() const { return m_listeners; }
  // The answers and states the tutorial's scripts read; the interface
  // compares its own answers with them and sends the differences.
  const CScriptTutorialTable& GetTutorialTable() const { return m_tutorialTable; }
  // The tutorial-answer command, executed in a step.
  void SetTutorialAnswer(uint32_t player, const std::string& key, uint32_t value) override;

  void QuestSolved();
  void SetStillCamera(const CGeoVector3& position, const CGeoVector3& lookAt);
  void StopStillCamera();
  void CutSceneBegin(const std::string& music);
  void CutSceneEnd();
  void CutSceneSay(const std::string& textTag, const std::string& speakerTag, const std::string& text,
                   uint32_t colour, uint32_t gesture);
  void CutSceneOutCry(const std::string& textTag, const std::string& speakerTag, const std::string& text,
                      uint32_t colour, uint8_t value, const std::string& key);
  void PlayOneTimeAnim(const SGdEntityRef& entity, const std::string& animation, uint32_t flag);
  void StartEffect(const std::string& tag, const std::string& file, uint32_t atPosition);
  void StopEffect(const std::string& tag);
  void StartSound3D(const SScriptSound3D& sound);
  void StartSound(const std::string& file, uint32_t loop);
  void StopSound(const std::string& file);
  void DisplayVisualText(const std::string& text);
  void DialogSay(const std::string& tag, const std::string& textTag, const std::string& text, int32_t answerId,
                 uint32_t colour);
  void DialogChoice(const std::string& textTag, const std::string& text, int32_t answerId, uint32_t colour);
  void DialogBegin(const std::string& playerTag, const std::string& npcTag);
  void DialogRequestEnd(const std::string& playerTag, const std::string& npcTag);
  void DialogShowChoices();
  void AddCameraTake(const std::string& take, const std::string& sourceTag, const std::string& targetTag);
  void CameraTrackBegin();
  void CameraTrackEnd();
  void SetCurrentTake(const std::string& take);
  void FigureFreeze(const std::string& tag);
  void FOWDiscover(uint32_t area, float x, float y, float radius, float height, uint32_t value);
  void FOWCover(uint32_t area);
  void MinimapAlert(const CGeoVector3& position, uint8_t kind);
  void SetCamera(const std::string& tag, uint8_t zoomStep);
  void FigureHideWeapons(const std::string& tag, uint32_t flag);
  void FigureRenderOnly(const std::vector<std::string>& tags, uint32_t keepNPCs);
  void FigureRenderOnlyUnhide();
  void ThirdPersonFigureLookAtDirection(const std::string& tag);
  void SwitchMap(const std::string& a, const std::string& b, const std::string& c);
  void EndGame();
  void PlayBinkVideo(const std::string& file);
  void FigureCopyEquipment(const std::string& sourceTag, const std::string& targetTag);
  void FadeIn();

  int TutorialIsFigureSelected(const std::string& tag);
  int TutorialGroupContainsUnits(uint8_t group, uint32_t unit, uint32_t amount);
  int TutorialIsUnitAmountSelected(uint32_t amount);
  int TutorialIsEquipmentDialogVisible(uint8_t index);
  int TutorialIsQuestbookDialogVisible(uint8_t index);
  int TutorialAvatarHasMinLevel(const std::string& playerTag, uint16_t level);
  int TutorialAvatarHasSkill(const std::string& playerTag, uint32_t skill);
  int TutorialAvatarHasItemEquipped(const std::string& playerTag, uint32_t item);
  int TutorialAvatarIsCastingSpell(const std::string& playerTag, uint32_t spell);
  int TutorialIsFigureFollowing(const std::string& followerTag, const std::string& targetTag);
  int TutorialIsRallyPointInRange(const std::string& playerTag, uint16_t buildingType, const CGeoVector3& position,
                                  float range);
  int TutorialIsTextOnScreen(uint32_t id);
  int TutorialIsTextFinished(uint32_t id);
  int TutorialIsLootDialogVisible();
  int TutorialIsCameraActive(uint32_t kind);
  int TutorialIsInventoryPageSelected(uint8_t page);
  int TutorialIsSpellMemorized(const std::string& playerTag, uint8_t figure, uint32_t spell);
  // 1 when the skill points left reach the amount.
  int TutorialHasSkillPointsLeft(const std::string& playerTag, uint8_t figure, uint32_t amount);
  int TutorialIsBuildingTypeSelected(uint16_t type);
  int TutorialIsBuildHouseMouseToolActive(uint16_t type);
  int TutorialIsStateSet(const std::string& state);
  void TutorialSay(uint32_t id, const std::string& tag, const std::string& text, uint8_t type, uint32_t colour);
  void TutorialSetSolved(uint32_t id);
  void TutorialSetItemDeleteButtonEnabled(uint32_t flag);
  void TutorialSetState(const std::string& state);
  void TutorialResetState(const std::string& state);
  void TutorialSetUIMarker(float x, float y, float width, float height, const std::string& texture);
  void TutorialResetUIMarker();

  // --- Diagnostics (ScriptMainDiagnostics.cpp) ---
  // The console's operations. Files go to the diagnostics folder; a missing
  // machine or entity does nothing.
  void DumpStateMachineGraph(const std::string& machine) const;
  void DumpAll() const {}
  void DumpVars() const;
  void DumpSubVars(const std::string& filter) const;
  void DumpQuestStates(const std::string& playerTag) const;
  // Logging of one machine's transitions; switching it on starts the one
  // log file afresh.
  void SetMachineLog(const std::string& machine, uint32_t flag);
  // The graph of a machine as a Graphviz "dot" text.
  static std::string StateMachineGraphText(const CScriptStateMachine& machine);
  // The name of a machine's graph file: characters that could leave the
  // diagnostics folder become '_'.
  static std::string GraphFileName(const std::string& machine);
  // The debug overlay's texts.
  std::string GetStatisticsText() const;
  std::string GetStateMachinePageText(uint32_t index) const;
  std::string GetLogHistoryText(uint32_t count) const;
  std::string GetVariableHistoryText() const;

  // --- Loading (ScriptMainLoad.cpp) ---
  // Runs a file, ignoring every failure.
  void RunScriptFile(const std::string& path);
  void LoadEntityScripts(const std::string& mapFolder);
  const std::string& GetScriptPath() const { return m_scriptPath; }
  const std::string& GetMapPath() const { return m_mapPath; }
  uint32_t GetPatchRan() const { return m_patchRan; }
  uint32_t IsFromSave() const { return m_fromSave; }
  const std::vector<uint32_t>& GetTaggedEntities() const { return m_taggedEntities; }

  // --- For the conditions and transitions ---
  // The live figures of an owner (figures of category 1 by their owner's id)
  // by kind. While the machines step, every owner's are counted in one walk
  // and kept until an action runs (what changes figures during the walk) or
  // the walk ends; so dozens of counting conditions cost one walk a step.
  // Otherwise they are counted at the call. Never stored.
  struct SFigureCounts {
    uint32_t workers = 0;
    uint32_t heroes = 0;  // heroes and avatars
    uint32_t others = 0;
  };
  SFigureCounts CountOwnerFigures(uint32_t owner);
  // The ids a tag names (see CScriptTagEntities) while the machines step;
  // null otherwise. They are kept across steps while the registry's tag
  // stamp stays (no tag, group member or entity came or went), so the
  // conditions of every step do not look each group member up again.
  const std::vector<uint32_t>* FindWalkTagEntities(const std::string& tag);
  // An action is about to change the game: what the conditions counted
  // during the walk is stale, and so are resolved tags once the registry's
  // stamp moved. Never called inside a condition, so the ids a tag loop
  // holds stay put while it runs.
  void InvalidateWalkCaches();
  void CountActiveCondition() { ++m_activeConditionCount; }
  void CountExecutedAction() { ++m_executedActionCount; }
  uint32_t GetActiveConditionCount() const { return m_activeConditionCount; }
  // Appends "[step] machine transition" to the script log.
  void WriteTransitionLog(const CScriptTransition& transition);
  // Logs a condition or action that failed; the step goes on.
  void ReportFailure(const CScriptStateMachine& machine, const CScriptTransition& transition, const char* what,
                     uint32_t type, const char* message);

  // The savegame's listener relinking while chunk 4000 is written, else null.
  CGdListenerLoadSaveSave* GetSaveRelink() const { return m_saveRelink; }

  CLuaHost& GetLua() { return *m_lua; }
  bool IsNetworked() const { return m_networked; }

 private:
  struct SCreate {
    std::string name;
    std::unique_ptr<CScriptStateMachine> machine;
  };
  struct SDelete {
    std::string name;
  };
  using PendingChange = std::variant<SCreate, SDelete>;

  void Construct();
  void Listen();
  // Drops the last game's script logs: at the first step, once the game runs,
  // so that a game built for a load that is then refused keeps the running
  // game's logs.
  void DeleteLogFiles();
  void AdvanceVisualTimer();
  void ApplyPendingChanges();
  uint32_t CurrentStep() const;
  // A script error box: Retry means load again. Asks nobody in network games.
  bool AskReload(const std::string& message);
  void RunMapScripts(const std::string& mapName);
  void RunSaveGamePatch(uint32_t major, uint32_t minor);
  void RunEntityScripts(CGdEntity& entity, const std::string& mapFolder);
  // The map folder of a stored script path ("...\script\_<name>.lua"), or
  // none when the path has another form.
  static std::optional<std::string> MapFolderOfScriptPath(const std::string& scriptPath);
  void ContinueIdsAboveLoaded();

  std::string m_mapPath;
  std::deque<std::string> m_logHistory;
  std::map<std::string, std::unique_ptr<CScriptStateMachine>> m_machines;
  CRPGScriptData m_variables;
  std::map<std::string, SUnitInformation> m_unitInformation;
  std::vector<uint32_t> m_taggedEntities;
  std::unique_ptr<CLuaHost> m_lua;
  std::unique_ptr<CScriptLuaPackage> m_package;
  CScriptListenerList m_listeners;
  CScriptTutorialListener* m_tutorial = nullptr;
  CScriptTutorialTable m_tutorialTable;
  uint32_t m_cutSceneSayCountdown = 0;
  uint32_t m_cutSceneSkip = 0;
  SVisualTimer m_visualTimer;
  uint32_t m_nextMachineId = 0;
  std::map<std::string, SGdPoint2> m_storedPositions;
  std::map<std::string, std::string> m_declared;
  std::string m_scriptPath;
  uint32_t m_cutSceneSayPending = 0;
  uint32_t m_patchRan = 0;
  uint32_t m_fromSave = 0;

  // Ids and statistics are the game's own, so that games in one process
  // stay apart.
  SScriptIdCounters m_ids;
  uint32_t m_activeConditionCount = 0;
  uint32_t m_executedActionCount = 0;

  CGdIdAdministration* m_registry = nullptr;  // listened to
  CGdListenerLoadSaveSave* m_saveRelink = nullptr;
  bool m_networked = false;
  bool m_walking = false;
  bool m_logsDeleted = false;
  std::vector<PendingChange> m_pending;
  std::map<uint32_t, SFigureCounts> m_figureCounts;
  bool m_figureCountsValid = false;
  std::map<std::string, std::vector<uint32_t>> m_walkTagEntities;
  uint64_t m_walkTagStamp = 0;
};

// The runtime of the running game (through the service set), or null when
// no game runs or its runtime is not this one.
CScriptMain* ScriptGetMain();

// Plugs the script runtime into the simulation.
void ScriptRegisterPlugins(SGdPlugins& plugins);
