/*
 * Holds one table of rows that turns action type numbers into script commands about owners, teams,
 * heroes, platforms and maps. A row pairs a type with its field letters, the rule for how many
 * fields a version holds, its display text and the function that runs it. The factory picks a row
 * by type and fills a record from the stream, while the Lua classes fill the same kind of record
 * from constructor arguments. Both then run through the row, so a change to a row's field order
 * affects stored records, display text, execution and the bindings together.
 */
#include "script/actions/ScriptActionTeamFlow.h"

#include <stdexcept>
#include <string>

#include "gd/command/GdCommandsScript.h"
#include "script/ScriptMain.h"
#include "script/actions/ScriptActionRowedBind.h"

namespace {
using R = CScriptActionRecord;
using TeamFlowRow = SScriptActionRow;

// Stored records are matched to their row by these numbers, so changing one makes existing records
// resolve to a different row or to none.
enum : uint32_t {
  kFigureChangePlayer = 27,
  kFigureChangeTeam = 53,
  kPlayerChangeTeam = 57,
  kPlayerGameOver = 74,
  kPlayerHeroAdd = 76,
  kPlayerHeroRemove = 91,
  kPlatformTravelEnable = 104,
  kSwitchMap = 118,
  kTeamSetCommonSight = 119,
  kPlayerVanishRTSUnitsAndBuildingChangeTeam = 127,
  kPlayerSwitchPlatform = 129,
  kEndGame = 132,
  kBuildingChangeTeam = 133,
  kDragonCall = 154,
  kIncreaseLevel = 158,
  kPlayerChangeFraction = 159,
  kSetSurianWithAvatar = 161,
};

std::string TeamFlowEmpty(const R&) { return std::string(); }
// Shared by the figure and building rows, which both keep the tag in field 0 and the team in field
// 1. Fields gate and red give (Tag = 'gate', Team = 'red').
std::string TagTeam(const R& a) { return "(Tag = '" + a.S(0) + "', Team = '" + a.S(1) + "')"; }

// Version 2 holds Player, FocusTag and Text, 1 the first two, 0 the Player.
size_t GameOverFields(uint32_t type, uint8_t version, size_t all) {
  // The sum works only because each version appended one field at the end: version 0 gives 1 and
  // version 2 gives 3. A version that adds more than one field, or puts one in the middle, needs
  // its own case.
  if (version <= 2) return version + 1u;
  (void)all;
  // An unknown version has no known field count, and a guessed one would leave the stream at the
  // wrong place for whatever is read next.
  throw std::runtime_error("CScriptActionPlayerGameOver (type " + std::to_string(type) + "): unknown version " +
                           std::to_string(version));
}

// The accepted values have a gap: 0, 4 to 7 and everything above 9 are refused.
bool IsFraction(uint32_t f) { return f == 1 || f == 2 || f == 3 || f == 8 || f == 9; }

constexpr auto TeamFlowV0 = ScriptActionVersion0Only;

// An index passed to S or U is the position of a letter in the row's field string, with S for an s
// and U for a u. Reordering the letters therefore means changing the indices in both functions of
// the row and in the binding below.
const TeamFlowRow kTeamFlowRows[] = {
    {kFigureChangePlayer, "ss", 0, TeamFlowV0, [](const R& a) { return "(Tag = '" + a.S(0) + "', Player = '" + a.S(1) + "')"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptFigureChangePlayer(a.S(0), a.S(1)); }},
    {kFigureChangeTeam, "ss", 0, TeamFlowV0, TagTeam,
     [](const R& a) { CGdCommandsScript::DoCmdScriptFigureChangeTeam(a.S(0), a.S(1)); }},
    {kBuildingChangeTeam, "ss", 0, TeamFlowV0, TagTeam,
     [](const R& a) { CGdCommandsScript::DoCmdScriptBuildingChangeTeam(a.S(0), a.S(1)); }},
    // The closing quote of Player is missing, as it always was.
    {kPlayerChangeTeam, "ss", 0, TeamFlowV0, [](const R& a) { return "(Player = '" + a.S(0) + ", Team = '" + a.S(1) + "')"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptPlayerChangeTeam(a.S(0), a.S(1)); }},
    // Team before Player in the record.
    {kPlayerVanishRTSUnitsAndBuildingChangeTeam, "ss", 0, TeamFlowV0, TeamFlowEmpty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptPlayerVanishRTSUnitsAndBuildingChangeTeam(a.S(1), a.S(0)); }},
    {kTeamSetCommonSight, "su", 0, TeamFlowV0, TeamFlowEmpty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptTeamSetCommonSight(a.S(0), a.U(1)); }},
    {kPlayerChangeFraction, "su", 1, nullptr, nullptr,
     [](const R& a) {
       // An empty player or a value outside the accepted set issues no command at all. Player p
       // with 2 goes through, while p with 4 is dropped without a message.
       if (!a.S(0).empty() && IsFraction(a.U(1))) CGdCommandsScript::DoCmdScriptPlayerChangeFraction(a.S(0), a.U(1));
     },
     TeamFlowRow::kCrcNone},
    {kPlayerHeroAdd, "su", 0, TeamFlowV0,
     [](const R& a) { return "(Player = '" + a.S(0) + "', Template = " + std::to_string(a.U(1)) + ")"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptPlayerHeroAdd(a.S(0), a.U(1)); }},
    {kPlayerHeroRemove, "ss", 0, TeamFlowV0, [](const R& a) { return "(Player = '" + a.S(0) + " Hero = " + a.S(1) + "')"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptPlayerHeroRemove(a.S(0), a.S(1)); }},
    {kSetSurianWithAvatar, "u", 1, nullptr, nullptr,
     [](const R& a) { CGdCommandsScript::DoCmdScriptSetSurianWithAvatar(a.U(0)); }, TeamFlowRow::kCrcNone},
    {kIncreaseLevel, "", 0, TeamFlowV0, nullptr, [](const R&) { CGdCommandsScript::DoCmdScriptIncreaseLevel(); },
     TeamFlowRow::kCrcNone},
    {kDragonCall, "u", 0, TeamFlowV0, TeamFlowEmpty, [](const R& a) { CGdCommandsScript::DoCmdScriptDragonCall(a.U(0)); }},
    {kPlatformTravelEnable, "u", 0, TeamFlowV0, TeamFlowEmpty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptPlatformTravelEnable(a.U(0)); }},
    {kPlayerSwitchPlatform, "sss", 0, TeamFlowV0, TeamFlowEmpty,
     [](const R& a) {
       CGdCommandsScript::DoCmdScriptPlayerSwitchPlatform(a.S(0), a.S(1), a.S(2));
       // The same command that type 158 issues, sent right after the switch. A script that runs
       // that action as well sends it twice.
       CGdCommandsScript::DoCmdScriptIncreaseLevel();
     }},
    // Player, FocusTag, Text; the checksum takes the first two.
    {kPlayerGameOver, "sss", 2, GameOverFields, [](const R& a) { return "(Player = '" + a.S(0) + "')"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptPlayerGameOver(a.S(0), a.S(1), a.S(2)); }, 2},
    {kEndGame, "", 0, TeamFlowV0, TeamFlowEmpty,
     [](const R&) {
       // Ending the game and switching the map call the script main directly instead of issuing a
       // command, and do nothing while there is no main.
       if (CScriptMain* main = ScriptGetMain()) main->EndGame();
     }},
    {kSwitchMap, "sss", 0, TeamFlowV0, TeamFlowEmpty,
     [](const R& a) {
       if (CScriptMain* main = ScriptGetMain()) main->SwitchMap(a.S(0), a.S(1), a.S(2));
     }},
};

// Dereferences the lookup unchecked, so it may be asked only for types that have a row. The
// bindings below keep to this by naming types from the table.
const TeamFlowRow& TeamFlowRowOf(uint32_t type) { return *FindScriptActionRow(kTeamFlowRows, type); }
}  // namespace

std::unique_ptr<CScriptAction> CreateScriptActionTeamFlow(uint32_t type, CBaseStreamInput& in) {
  const TeamFlowRow* row = FindScriptActionRow(kTeamFlowRows, type);
  // The lookup needs only the type, so for a foreign type nothing has been taken from the stream
  // when null is returned.
  return row ? std::make_unique<CScriptActionRowed>(*row, in) : nullptr;
}

// The type list gives the Lua constructor's parameters and the braces give the field each one goes
// to. With {1, 0} a call with (p, t) puts p in field 1 and t in field 0, and the row then passes
// field 1 first, so the command gets p, t again.
void ScriptBindTeamFlowActions(CLuaBindings& b) {
  using S = std::string;
  using U = uint32_t;
  BindScriptActionRow<kFigureChangePlayer, TeamFlowRowOf, S, S>(b, "CScriptActionFigureChangePlayer", {0, 1});
  BindScriptActionRow<kFigureChangeTeam, TeamFlowRowOf, S, S>(b, "CScriptActionFigureChangeTeam", {0, 1});
  BindScriptActionRow<kBuildingChangeTeam, TeamFlowRowOf, S, S>(b, "CScriptActionBuildingChangeTeam", {0, 1});
  BindScriptActionRow<kPlayerChangeTeam, TeamFlowRowOf, S, S>(b, "CScriptActionPlayerChangeTeam", {0, 1});
  // Lua takes Player first.
  BindScriptActionRow<kPlayerVanishRTSUnitsAndBuildingChangeTeam, TeamFlowRowOf, S, S>(
      b, "CScriptActionPlayerVanishRTSUnitsAndBuildingChangeTeam", {1, 0});
  BindScriptActionRow<kTeamSetCommonSight, TeamFlowRowOf, S, U>(b, "CScriptActionTeamSetCommonSight", {0, 1});
  BindScriptActionRow<kPlayerChangeFraction, TeamFlowRowOf, S, U>(b, "CScriptActionPlayerChangeFraction", {0, 1});
  BindScriptActionRow<kPlayerHeroAdd, TeamFlowRowOf, S, U>(b, "CScriptActionPlayerHeroAdd", {0, 1});
  BindScriptActionRow<kPlayerHeroRemove, TeamFlowRowOf, S, S>(b, "CScriptActionPlayerHeroRemove", {0, 1});
  BindScriptActionRow<kSetSurianWithAvatar, TeamFlowRowOf, U>(b, "CScriptActionSetSurianWithAvatar", {0});
  BindScriptActionRow<kIncreaseLevel, TeamFlowRowOf>(b, "CScriptActionIncreaseLevel", {});
  BindScriptActionRow<kDragonCall, TeamFlowRowOf, U>(b, "CScriptActionDragonCall", {0});
  BindScriptActionRow<kPlatformTravelEnable, TeamFlowRowOf, U>(b, "CScriptActionPlatformTravelEnable", {0});
  BindScriptActionRow<kPlayerSwitchPlatform, TeamFlowRowOf, S, S, S>(b, "CScriptActionPlayerSwitchPlatform", {0, 1, 2});
  using GameOver = CScriptActionRowedOf<kPlayerGameOver, TeamFlowRowOf>;
  // Bound by hand because it offers two constructors, where the helper takes a single parameter
  // list.
  b.Class<GameOver>("CScriptActionPlayerGameOver")
      .Base<CScriptAction>()
      .Constructor<S>([](const S& player) {
        auto a = std::make_unique<GameOver>();
        // Sets only field 0. The row still passes fields 1 and 2 to the command, with whatever a
        // fresh record holds there.
        a->Set(0, player);
        return a;
      })
      .Constructor<S, S, S>([](const S& player, const S& focus, const S& text) {
        auto a = std::make_unique<GameOver>();
        a->Set(0, player).Set(1, focus).Set(2, text);
        return a;
      });
  BindScriptActionRow<kEndGame, TeamFlowRowOf>(b, "CScriptActionEndGame", {});
  BindScriptActionRow<kSwitchMap, TeamFlowRowOf, S, S, S>(b, "CScriptActionSwitchMap", {0, 1, 2});
}
