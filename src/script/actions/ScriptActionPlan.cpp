/*
 * Describes each plan and loot action as one table row: its field kinds, its text and the function
 * that runs it. For a stored record the type number selects the row, and for a script the bound
 * class names it; both ways lead to the same generic action, which calls back into the row. Most
 * rows pass their fields straight to a game command, while the two for stored loot go to the
 * script runtime and do nothing when there is none. Adding entity loot is the one case with logic
 * of its own, as it may draw a random item first.
 */
#include "script/actions/ScriptActionPlan.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gd/aspect/GdAspectLoot.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "script/ScriptMain.h"
#include "script/actions/ScriptActionRowedBind.h"

namespace {
using R = CScriptActionRecord;

// These numbers are matched against the type of a stored record, so a changed number would leave
// existing records without a row.
enum : uint32_t {
  kTransferPlayerkit = 19,
  kPlayerAddBuilding = 62,
  kPlayerAddBuildingUpgrade = 63,
  kPlayerAddTravelStone = 103,
  kAddLoot = 120,
  kRemoveLoot = 121,
  kEntityLootAdd = 126,
  kPlayerKitCreate = 137,
  kEntityLootRemove = 139,
  kPlayerUnitUpgradeAdd = 144,
};

// Item 0 of an entity loot row stands for an item drawn from 300 to 1128.
constexpr uint32_t kDrawnItemFirst = 300;
constexpr uint32_t kDrawnItemCount = 829;

// An empty text is not the same as a null text function: the base part of the action is still
// written, where null would write nothing at all.
std::string PlanEmpty(const R&) { return std::string(); }

// Tag, DropChance, ItemType, Item, Count, GenericItemLevel, GenericItemSkillID.
void EntityLootAdd(const R& a) {
  // A tag that names no entity adds nothing: no rolls, no draws.
  if (!ScriptActionTagged(a.S(0))) return;
  // The fields are copied by meaning, not by position: Count, field 4, is not part of the entry
  // and only sets how often it is added.
  SGdLootEntry entry;
  entry.Chance = static_cast<uint8_t>(a.U(1));
  // The record holds 32 bits here and the entry 8, so only the low byte counts: 257 becomes 1.
  // Level is cut to 16 bits in the same way.
  entry.Kind = static_cast<uint8_t>(a.U(2));
  entry.ItemId = a.U(3);
  entry.Level = static_cast<uint16_t>(a.U(5));
  entry.ItemKind = a.U(6);
  if (entry.ItemId == 0) {
    // Two draws of the game's generator, as the item roll always made two
    // draws; the second picks the item, once for the whole execution.
    CGtRandom* random = GetGdRandom();
    if (!random) return;
    random->Next(0xFFFF);
    // The remainder runs from 0 to 828, which gives items 300 to 1128. A draw of 1000 leaves 171
    // and picks item 471.
    entry.ItemId = random->Next(0xFFFF) % kDrawnItemCount + kDrawnItemFirst;
  }
  const std::vector<SGdLootEntry> loot{entry};
  // The cap bounds the loop whatever count the record holds. A count of 0 adds nothing, though the
  // draws above have been made by then. With a count of 3 and item 471 drawn, item 471 is added
  // three times.
  const uint32_t count = std::min(a.U(4), kScriptActionMaxRepeat);
  for (uint32_t i = 0; i < count; ++i) CGdCommandsScript::DoCmdScriptEntityLootAdd(a.S(0), loot);
}

// Each action keeps a reference to its row, so the table has to outlive them all. The null in the
// fourth column means that all fields are read whatever version byte the record has.
const SScriptActionRow kPlanRows[] = {
    {kPlayerAddBuilding, "su", 0, nullptr,
     [](const R& a) { return "(Player = '" + a.S(0) + "', Building = " + std::to_string(a.U(1)) + ")"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptPlayerAddBuilding(a.S(0), a.U(1)); }},
    {kPlayerAddBuildingUpgrade, "su", 0, nullptr,
     [](const R& a) { return "(Player = '" + a.S(0) + "', BuildingUpgrade = " + std::to_string(a.U(1)) + ")"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptPlayerAddBuildingUpgrade(a.S(0), a.U(1)); }},
    {kPlayerUnitUpgradeAdd, "su", 0, nullptr, PlanEmpty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptPlayerUnitUpgradeAdd(a.S(0), a.U(1)); }},
    {kPlayerAddTravelStone, "ss", 0, nullptr,
     [](const R& a) { return "(Player = '" + a.S(0) + "', Tag = '" + a.S(1) + "')"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptPlayerAddTravelStone(a.S(0), a.S(1)); }},
    {kPlayerKitCreate, "s", 0, nullptr, [](const R& a) { return "(PlayerKit = '" + a.S(0) + "')"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptPlayerKitCreate(a.S(0)); }},
    {kTransferPlayerkit, "ss", 0, nullptr,
     [](const R& a) { return "(Player = '" + a.S(0) + "', PlayerKit = '" + a.S(1) + "')"; },
     [](const R& a) { CGdCommandsScript::DoCmdScriptTransferPlayerkit(a.S(0), a.S(1)); }},
    {kEntityLootAdd, "scuuuuu", 0, nullptr, PlanEmpty, EntityLootAdd},
    // Tag, ItemType, Item, All.
    {kEntityLootRemove, "suuu", 0, nullptr, PlanEmpty,
     [](const R& a) { CGdCommandsScript::DoCmdScriptEntityLootRemove(a.S(0), a.U(1), a.U(2), a.U(3)); }},
    // Tag, ItemType, DropChance, Item, Count.
    {kAddLoot, "sucuu", 0, nullptr, [](const R&) { return std::string("()"); },
     [](const R& a) {
       if (CScriptMain* main = ScriptGetMain()) {
         // The drop chance is passed before the item type, although the record stores them the
         // other way round.
         main->AddLoot(a.S(0), static_cast<uint8_t>(a.U(2)), a.U(1), a.U(3), a.U(4));
       }
     }},
    // Tag, ItemType, Item, Count.
    {kRemoveLoot, "suuu", 0, nullptr, [](const R&) { return std::string("()"); },
     [](const R& a) {
       if (CScriptMain* main = ScriptGetMain()) main->RemoveLoot(a.S(0), a.U(1), a.U(2), a.U(3));
     }},
};

// The result of the search is used without a null check, so a type bound below must have a row in
// the table.
const SScriptActionRow& PlanRowOf(uint32_t type) { return *FindScriptActionRow(kPlanRows, type); }
}  // namespace

std::unique_ptr<CScriptAction> CreateScriptActionPlan(uint32_t type, CBaseStreamInput& in) {
  const SScriptActionRow* row = FindScriptActionRow(kPlanRows, type);
  return row ? std::make_unique<CScriptActionRowed>(*row, in) : nullptr;
}

// The two rows that go to the script runtime get no class here; they are reached through
// CreateScriptActionPlan.
void ScriptBindPlanActions(CLuaBindings& b) {
  using S = std::string;
  using U = uint32_t;
  BindScriptActionRow<kPlayerAddBuilding, PlanRowOf, S, U>(b, "CScriptActionPlayerAddBuilding", {0, 1});
  BindScriptActionRow<kPlayerAddBuildingUpgrade, PlanRowOf, S, U>(b, "CScriptActionPlayerAddBuildingUpgrade", {0, 1});
  BindScriptActionRow<kPlayerUnitUpgradeAdd, PlanRowOf, S, U>(b, "CScriptActionPlayerUnitUpgradeAdd", {0, 1});
  BindScriptActionRow<kPlayerAddTravelStone, PlanRowOf, S, S>(b, "CScriptActionPlayerAddTravelStone", {0, 1});
  BindScriptActionRow<kPlayerKitCreate, PlanRowOf, S>(b, "CScriptActionPlayerKitCreate", {0});
  BindScriptActionRow<kTransferPlayerkit, PlanRowOf, S, S>(b, "CScriptActionTransferPlayerkit", {0, 1});
  BindScriptActionRow<kEntityLootAdd, PlanRowOf, S, U, U, U, U, U, U>(b, "CScriptActionEntityLootAdd",
                                                                  {0, 1, 2, 3, 4, 5, 6});
  BindScriptActionRow<kEntityLootRemove, PlanRowOf, S, U, U, U>(b, "CScriptActionEntityLootRemove", {0, 1, 2, 3});
}
