/*
 * Runs the quest, timer and on-screen text actions from a table with one row per type. Stored
 * records find their row by type number and scripts through the bound classes, and the generic
 * action then calls the row's functions. Quest state and team defeat become game commands, whereas
 * the timer and text rows call the script runtime and do nothing without one. Every row accepts
 * version 0 records only.
 */
#include "script/actions/ScriptActionQuestTimer.h"

#include <string>

#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "script/ScriptMain.h"
#include "script/ScriptWorld.h"
#include "script/actions/ScriptActionRowedBind.h"

namespace {
using R = CScriptActionRecord;
using QuestTimerRow = SScriptActionRow;

enum : uint32_t {
  kSetQuestState = 15,
  kStartVisualTimer = 42,
  kStopVisualTimer = 43,
  kFigureWeaponsHide = 128,
  kDisplayVisualText = 146,
  kTeamGameOver = 163,
};

constexpr uint32_t kQuestSolved = 2;

// Player, Quest, State (u8), ActivateSolved.
void SetQuestState(const R& a) {
  // The references point into the action's own fields and are valid as long as the action is.
  const std::string& playerTag = a.S(0);
  const std::string& quest = a.S(1);
  const uint32_t state = a.U(2);
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Without a registry there is no player data, and the quest part is skipped as a whole.
  const CRPGData* rpg = registry ? ScriptGetPlayerData(registry->GetEntityByScriptTag(playerTag), true) : nullptr;
  if (rpg && CResMain::HasInstance() && CResMain::Instance()->QuestExists(quest)) {
    // The current state is looked up by the quest's numeric ID, while the command below takes its
    // name. With a current state of 2 and ActivateSolved 0 no command is sent, whatever state is
    // asked for; with ActivateSolved 1 it is.
    const uint32_t current = rpg->GetQuests().GetState(CResMain::Instance()->QuestGet(quest).GetID());
    // A solved quest is only solved again when the script asks for it.
    if (current != kQuestSolved || a.U(3) != 0) CGdCommandsScript::DoCmdScriptSetQuestState(playerTag, quest, state);
  }
  // The interface hears of a solved quest whatever became of the quest.
  if (state == kQuestSolved) {
    // This also runs when the command above was held back, for example when state 2 is set on a
    // quest already solved.
    if (CScriptMain* main = ScriptGetMain()) main->QuestSolved();
  }
}

std::string QuestTimerBare(const R&) { return "()"; }

// A record with another version byte throws before any of its fields is read.
constexpr auto QuestTimerV0 = ScriptActionVersion0Only;

// State is a one-byte field, so a value of 258 is kept as 2 and counts as solved.
const QuestTimerRow kQuestTimerRows[] = {
    // State prints as the byte itself.
    {kSetQuestState, "sscu", 0, QuestTimerV0,
     [](const R& a) {
       return "(Player = '" + a.S(0) + "', Quest = '" + a.S(1) + "', State = " +
              std::string(1, static_cast<char>(a.U(2))) + ", ActivateSolved = " + std::to_string(a.U(3)) + ")";
     },
     SetQuestState},
    {kStartVisualTimer, "u", 0, QuestTimerV0, [](const R& a) { return "(Seconds = " + std::to_string(a.U(0)) + ")"; },
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.StartVisualTimer(a.U(0)); }); }},
    {kStopVisualTimer, "", 0, QuestTimerV0, QuestTimerBare, [](const R&) { ScriptActionOnMain([](CScriptMain& m) { m.StopVisualTimer(); }); }},
    {kDisplayVisualText, "s", 0, QuestTimerV0, [](const R& a) { return "(text = " + a.S(0) + ")"; },
     [](const R& a) { ScriptActionOnMain([&](CScriptMain& m) { m.DisplayVisualText(a.S(0)); }); }},
    // The quote after Team was never closed.
    {kTeamGameOver, "s", 0, QuestTimerV0, [](const R& a) { return "(Team = '" + a.S(0) + ")"; },
     [](const R& a) {
       // An empty team tag ends nobody's game: no command is sent.
       if (!a.S(0).empty()) CGdCommandsScript::DoCmdScriptTeamGameOver(a.S(0));
     }},
    // Old records only (Tag, Hide): scripts build the figure weapons action.
    {kFigureWeaponsHide, "su", 0, QuestTimerV0, QuestTimerBare, [](const R&) {}},
};

// The row is dereferenced unchecked, so only types listed in the table may be bound.
const QuestTimerRow& QuestTimerRowOf(uint32_t type) { return *FindScriptActionRow(kQuestTimerRows, type); }
}  // namespace

std::unique_ptr<CScriptAction> CreateScriptActionQuestTimer(uint32_t type, CBaseStreamInput& in) {
  const QuestTimerRow* row = FindScriptActionRow(kQuestTimerRows, type);
  // An unknown type gives null and leaves the stream where it was.
  return row ? std::make_unique<CScriptActionRowed>(*row, in) : nullptr;
}

void ScriptBindQuestTimerActions(CLuaBindings& b) {
  using S = std::string;
  using I = int32_t;
  BindScriptActionRow<kSetQuestState, QuestTimerRowOf, S, S, I, I>(b, "CScriptActionSetQuestState", {0, 1, 2, 3});
  BindScriptActionRow<kStartVisualTimer, QuestTimerRowOf, I>(b, "CScriptActionStartVisualTimer", {0});
  BindScriptActionRow<kStopVisualTimer, QuestTimerRowOf>(b, "CScriptActionStopVisualTimer", {});
  BindScriptActionRow<kDisplayVisualText, QuestTimerRowOf, S>(b, "CScriptActionDisplayVisualText", {0});
  BindScriptActionRow<kTeamGameOver, QuestTimerRowOf, S>(b, "CScriptActionTeamGameOver", {0});
}
