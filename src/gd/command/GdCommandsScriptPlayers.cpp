// The script commands on players, teams and the role-playing data.

#include <cmath>
#include <cstdlib>

#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/aspect/GdAspectTravelStone.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/command/GdCommandsScriptCommon.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdPlayerKit.h"
#include "gd/entity/GdRPGInteraction.h"
#include "gd/entity/GdRPGScript.h"
#include "gd/entity/GdTeamManager.h"
#include "res/ResFactionTables.h"
#include "res/ResGenericItemID.h"
#include "res/ResMain.h"

using gdscript::FindPlayer;
using gdscript::TeamNumber;

namespace {

// The result of FindPlayer goes to GdRPGScript untested, null included, so the callers have a
// single pointer to check: null means there is no record to work on.
IGdRPGScript* ScriptRecord(const std::string& tag, bool playersOnly = false) {
  return GdRPGScript(FindPlayer(tag, playersOnly));
}

IGdRPGInteraction* InteractionRecord(const std::string& tag) { return GdRPGInteraction(FindPlayer(tag)); }

// The players and clans of the team, in the registry's order.
template <class Fn>
void ForEachPlayerOfTeam(uint8_t team, Fn&& fn) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  // Two passes, players first and clans second. The iterator stays open while fn runs, so fn
  // should change the player it gets but not create or remove entities of these categories.
  for (uint32_t category : {uint32_t(kGdCategoryPlayer), uint32_t(kGdCategoryAiClan)}) {
    CGdEntityIterator it(*registry, category);
    while (CGdEntity* e = it.Next()) {
      auto* player = dynamic_cast<CGdPlayerBase*>(e);
      if (player && player->GetTeam() == team) fn(*player);
    }
  }
}

// The sign picks the direction: 50 adds 50, -50 takes up to 50, and 0 goes the adding way.
void TransferGood(CGdPlayerBase& player, uint32_t good, int32_t amount) {
  if (amount >= 0) {
    player.AddGood(good, static_cast<uint32_t>(amount));
    return;
  }
  // Widened to 64 bits before the sign is turned, because the lowest int32_t, -2147483648, has no
  // positive counterpart in 32 bits.
  const uint32_t wanted = static_cast<uint32_t>(-static_cast<int64_t>(amount));
  const uint32_t held = player.GetGoodAmount(good);
  // No more is taken than the player holds: with 30 in stock, an amount of -50 takes 30 and leaves
  // 0. The script is not told about the difference.
  player.TakeGood(good, held >= wanted ? wanted : held, 3, 0);
}

}  // namespace

void CGdCommandsScript::DoCmdScriptSpawnAvatar(const std::string& playerTag, const SGdPoint2& position, float yaw,
                                               uint32_t value) {
  CGdPlayerBase* player = FindPlayer(playerTag);
  // Id 0 means the player has no avatar figure yet. A second call therefore does nothing instead
  // of putting another avatar on the map.
  if (!player || player->GetAvatarFigure() != 0) return;
  if (CGdFigure* avatar = player->SpawnAvatar(position, 0, value)) avatar->SetAngle(yaw, false);
}

void CGdCommandsScript::DoCmdScriptSpawnHero(const std::string& playerTag, const std::string& heroName,
                                             const SGdPoint2& position, float yaw, uint32_t value) {
  CGdPlayerBase* player = FindPlayer(playerTag);
  const IGdRPGScript* rpg = GdRPGScript(player);
  if (!rpg) return;
  // This is the hero's place in the player's record, not a point on the map; SpawnHero takes both.
  // An unknown name gives kNoHero and must not get that far.
  const uint16_t position16 = rpg->FindHeroByName(heroName);
  if (position16 == IGdRPGScript::kNoHero) return;
  if (CGdFigure* hero = player->SpawnHero(position, position16, 0, value)) hero->SetAngle(yaw, false);
}

void CGdCommandsScript::DoCmdScriptGiveAvatarXP(const std::string& playerTag, uint32_t amount) {
  if (IGdRPGScript* rpg = ScriptRecord(playerTag, true)) rpg->AddXP(amount);
}

void CGdCommandsScript::DoCmdScriptAddSpellAvatar(const std::string& playerTag, uint32_t spell) {
  if (IGdRPGScript* rpg = ScriptRecord(playerTag, true)) rpg->AddAvatarSpell(spell);
}

void CGdCommandsScript::DoCmdScriptPlayerAddMoney(const std::string& playerTag, uint32_t amount) {
  if (IGdRPGInteraction* rpg = InteractionRecord(playerTag)) rpg->AddCoins(amount);
}

void CGdCommandsScript::DoCmdScriptPlayerSubMoney(const std::string& playerTag, uint32_t amount) {
  if (IGdRPGInteraction* rpg = InteractionRecord(playerTag)) rpg->TakeCoins(amount);
}

// Returns the amount to add to a's points, not a new total. Whoever is behind gets a share of the
// gap that grows with it; whoever leads gets a share that shrinks as the lead grows. The casts cut
// off fractions, so a gap of 3 at 15 percent gives 0.
uint32_t CGdCommandsScript::ComputeCatchUpCP(uint32_t a, uint32_t b) {
  // In double, sums such as 0.7 * b + a keep their fractions and cannot wrap around as 32-bit
  // integers would.
  const double da = a;
  const double db = b;
  if (a < b) {
    const double gap = db - da;
    // True when a has at most 30 percent of b. With a 100 and b 1000 the limit is 800, so the gap
    // of 900 gives 360.
    if (db >= 0.7 * db + da) return static_cast<uint32_t>(gap * 0.4);
    // True up to 60 percent of b: 500 against 1000 gives 125. Closer than that, 800 against 1000,
    // the last line gives 30. The larger gap must be tested first, since it meets this condition
    // too.
    if (db >= 0.4 * db + da) return static_cast<uint32_t>(gap * 0.25);
    return static_cast<uint32_t>(gap * 0.15);
  }
  if (a > b) {
    const double lead = da - db;
    // The same limits seen from the leader: 1000 against 100 gives 180, against 500 it gives 150,
    // and against 800 it gives 80.
    if (da >= 0.7 * da + db) return static_cast<uint32_t>(lead * 0.2);
    if (da >= 0.4 * da + db) return static_cast<uint32_t>(lead * 0.3);
    return static_cast<uint32_t>(lead * 0.4);
  }
  // A tie has no gap to take a share of, so it needs its own case; two players at 0 get 100
  // instead of nothing.
  return a + 100;
}

void CGdCommandsScript::DoCmdScriptPlayerAddCP(const std::string& playerA, const std::string& playerB) {
  IGdRPGScript* a = ScriptRecord(playerA);
  if (!a) return;
  const IGdRPGScript* b = ScriptRecord(playerB);
  // A missing second player counts as 0 points. With 1000 points the first then falls into the
  // group with the largest lead and receives 200.
  a->AddCP(ComputeCatchUpCP(a->GetCP(), b ? b->GetCP() : 0));
}

void CGdCommandsScript::DoCmdScriptPlayerTransferGood(const std::string& playerTag, uint32_t good, int32_t amount) {
  if (CGdPlayerBase* player = FindPlayer(playerTag)) TransferGood(*player, good, amount);
}

void CGdCommandsScript::DoCmdScriptTeamTransferGood(const std::string& teamName, uint32_t good, int32_t amount) {
  const uint8_t team = TeamNumber(teamName);
  if (team == 0) return;
  // The amount is not divided: with 100 and three members, each of the three receives 100. When
  // goods are taken, each member's own stock sets the limit.
  ForEachPlayerOfTeam(team, [&](CGdPlayerBase& player) { TransferGood(player, good, amount); });
}

void CGdCommandsScript::DoCmdScriptPlayerGiveItem(const std::string& playerTag, uint32_t kind, uint32_t item,
                                                  uint32_t count) {
  if (IGdRPGScript* rpg = ScriptRecord(playerTag)) {
    // The generic id stays empty because kind and item name the item here. count is narrowed to 16
    // bits, so scripts must keep it at 65535 or below.
    rpg->GiveItem(kind, item, CResGenericItemID(), static_cast<uint16_t>(count));
  }
}

void CGdCommandsScript::DoCmdScriptPlayerGiveItemGeneric(const std::string& playerTag, const CResGenericItemID& generic,
                                                         uint32_t count) {
  // The counterpart for generic items: kind 2 with item number 0, the generic id alone says what
  // is given.
  if (IGdRPGScript* rpg = ScriptRecord(playerTag)) rpg->GiveItem(2, 0, generic, static_cast<uint16_t>(count));
}

void CGdCommandsScript::DoCmdScriptPlayerTakeItem(const std::string& playerTag, uint32_t kind, uint32_t item,
                                                  uint32_t count) {
  if (IGdRPGScript* rpg = ScriptRecord(playerTag)) rpg->TakeItems(kind, item, count);
}

uint32_t CGdCommandsScript::PlayerHasItem(const std::string& playerTag, uint32_t kind, uint32_t item, uint32_t count,
                                          uint32_t alsoEquipment, uint32_t alsoHeroes) {
  const IGdRPGScript* rpg = ScriptRecord(playerTag, true);
  // Script conditions expect a number, so the answer is 1 or 0. A player without a record has
  // nothing and gives 0.
  return rpg && rpg->HasItems(kind, item, count, alsoEquipment != 0, alsoHeroes != 0) ? 1 : 0;
}

uint32_t CGdCommandsScript::HeroHasItemEquipped(const std::string& playerTag, const std::string& heroTag,
                                                uint32_t item) {
  const IGdRPGScript* rpg = ScriptRecord(playerTag, true);
  return rpg && rpg->HasItemEquipped(heroTag, item) ? 1 : 0;
}

void CGdCommandsScript::DoCmdScriptPlayerHeroAdd(const std::string& playerTag, uint32_t heroId) {
  IGdRPGScript* rpg = ScriptRecord(playerTag);
  // A hero made from the same template is not added twice, so a script may run this again without
  // harm to the record.
  if (rpg && !rpg->HasHeroWithTemplate(heroId)) rpg->AddHero(IGdRPGScript::kNoHero, heroId);
}

// Removes the hero from the map, then from the player's list of figures, then from the record. The
// position found by name is used in all three steps, so the record goes last.
void CGdCommandsScript::DoCmdScriptPlayerHeroRemove(const std::string& playerTag, const std::string& heroName) {
  CGdPlayerBase* player = FindPlayer(playerTag);
  IGdRPGScript* rpg = GdRPGScript(player);
  if (!rpg) return;
  const uint16_t position = rpg->FindHeroByName(heroName);
  if (position == IGdRPGScript::kNoHero) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  // A hero who is not on the map has no figure here, and just the record is cleared.
  if (auto* figure = dynamic_cast<CGdFigure*>(registry->GetEntity(player->GetHeroFigure(position)))) {
    gdscript::RemoveFigure(*figure);
  }
  // Set to 0 so that the player does not keep the id of a figure that is gone.
  player->SetHeroFigure(position, 0);
  rpg->RemoveHero(position);
}

void CGdCommandsScript::DoCmdScriptPlayerAddBuilding(const std::string& playerTag, uint32_t building) {
  // Buildings and upgrades go through the same call, with 0 for the part that is not meant; the
  // next method fills the other argument.
  if (IGdRPGScript* rpg = ScriptRecord(playerTag)) rpg->AddBuildingPlan(static_cast<uint16_t>(building), 0);
}

void CGdCommandsScript::DoCmdScriptPlayerAddBuildingUpgrade(const std::string& playerTag, uint32_t upgrade) {
  if (IGdRPGScript* rpg = ScriptRecord(playerTag)) rpg->AddBuildingPlan(0, upgrade);
}

void CGdCommandsScript::DoCmdScriptPlayerUnitUpgradeAdd(const std::string& playerTag, uint32_t unitUpgrade) {
  if (IGdRPGScript* rpg = ScriptRecord(playerTag)) rpg->AddUnitUpgrade(unitUpgrade);
}

void CGdCommandsScript::DoCmdScriptPlayerKillCountInc(const std::string& tag, const CResUnitID& unit) {
  gdscript::ForEachTagged(tag, [&](CGdEntity& entity) {
    // The tag can lead to entities of all sorts, and just players and clans keep a kill count.
    if (entity.GetCategory() != kGdCategoryPlayer && entity.GetCategory() != kGdCategoryAiClan) return;
    if (IGdRPGScript* rpg = GdRPGScript(dynamic_cast<CGdPlayerBase*>(&entity))) rpg->IncrementKillCount(unit);
  });
}

void CGdCommandsScript::DoCmdScriptSetQuestState(const std::string& playerTag, const std::string& questTag,
                                                 uint32_t state) {
  const CResMain* data = CResMain::Instance();
  IGdRPGScript* rpg = ScriptRecord(playerTag);
  // The quest tag is checked before QuestGet, which is called further down without a test of its
  // result. An unknown quest leaves the record unchanged.
  if (!data || !rpg || !data->QuestExists(questTag)) return;
  rpg->SetQuest(data->QuestGet(questTag).GetID(), state);
}

void CGdCommandsScript::DoCmdScriptPlayerGameOver(const std::string& playerTag, const std::string& textA,
                                                  const std::string& textB) {
  CGdPlayerBase* player = FindPlayer(playerTag);
  // The first ending stands: once a game over is set, a later call does not replace its texts.
  if (player && player->GetGameOver() == 0) player->SetGameOverWithTexts(textA, textB);
}

void CGdCommandsScript::DoCmdScriptTeamGameOver(const std::string& teamName) {
  const uint8_t team = TeamNumber(teamName);
  if (team == 0) return;
  ForEachPlayerOfTeam(team, [](CGdPlayerBase& player) { player.SetGameOverWithTexts("", ""); });
}

void CGdCommandsScript::DoCmdScriptPlayerSwitchPlatform(const std::string& playerTag, const std::string& mapName,
                                                        const std::string& pointName) {
  if (CGdPlayerBase* player = FindPlayer(playerTag)) player->NotifySwitchPlatform(mapName, pointName);
}

void CGdCommandsScript::DoCmdScriptIncreaseLevel() {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  CGdEntityIterator it(*registry, kGdCategoryFigure);
  while (CGdEntity* e = it.Next()) {
    auto* figure = dynamic_cast<CGdFigure*>(e);
    // Applies to living NPC figures on the whole map, whatever their tag or team; figures of other
    // kinds keep their level.
    if (figure && figure->IsAlive() && figure->GetUnitKind() == CResUnitID::kKindNPC) figure->AdaptLevelToAvatar();
  }
}

void CGdCommandsScript::DoCmdScriptPlayerAddTravelStone(const std::string& playerTag, const std::string& stoneTag) {
  CGdPlayerBase* player = FindPlayer(playerTag);
  if (!player) return;
  gdscript::ForEachTagged(stoneTag, [&](CGdEntity& entity) {
    auto* stone = static_cast<CGdAspectTravelStone*>(entity.GetAspect(kGdAspectTypeTravelStone));
    // A claimed stone stays with whoever claimed it, this player included, so repeated calls
    // change nothing.
    if (stone && !stone->IsClaimed()) stone->Claim(player);
  });
}

void CGdCommandsScript::DoCmdScriptPlayerChangeFraction(const std::string& playerTag, uint32_t fraction) {
  if (CGdPlayerBase* player = FindPlayer(playerTag)) player->SetFraction(fraction);
}

void CGdCommandsScript::DoCmdScriptSetSurianWithAvatar(uint32_t value) {
  // The command carries no player argument, so it is bound to the fixed tag "pl_Human". In a game
  // without a player of that tag, it does nothing.
  if (IGdRPGScript* rpg = ScriptRecord("pl_Human", true)) rpg->SetSurianWithAvatar(value);
}

void CGdCommandsScript::DoCmdScriptPlayerKitCreate(const std::string& kitName) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // The kit's name doubles as its script tag. Nothing is created while any entity carries that
  // tag, which keeps one kit per name.
  if (registry && !registry->GetEntityByScriptTag(kitName)) CGdPlayerKit::Create(kitName);
}

void CGdCommandsScript::DoCmdScriptTransferPlayerkit(const std::string& playerTag, const std::string& kitName) {
  if (CGdPlayerBase* player = FindPlayer(playerTag)) player->TransferPlayerKit(kitName, 1);
}

void CGdCommandsScript::DoCmdScriptSpawnHQ(const std::string& teamName, const SGdPoint2& position,
                                           const std::string& kitTag, uint16_t /*unused*/, const std::string& ownerTag,
                                           uint16_t faction) {
  // A headquarters without a kit would have no use for the aspect added at the end, so nothing is
  // built at all.
  if (kitTag.empty()) return;
  FindPlayer(ownerTag);  // looked up by the action's rule; the result is not used
  const uint16_t type = GetFactionTypeId09(faction);
  // The type comes from the faction and the side from teamName, and the ground point's y becomes
  // the world's z.
  CGdBuilding* building = CGdBuilding::Create(CGeoVector3(position.x, 0.0f, position.y), 0.0f, type, false, 1, 0, true,
                                              TeamNumber(teamName));
  if (!building) return;
  // As a building read from a map: the ground under it levelled and its
  // grass cleared.
  CGdBuilding::ApplyFootprint(building);
  new CGdAspectPlayerKit(building, kitTag);
}

void CGdCommandsScript::DoCmdScriptPlayerChangeTeam(const std::string& playerTag, const std::string& teamName) {
  const uint8_t team = TeamNumber(teamName);
  CGdPlayerBase* player = FindPlayer(playerTag);
  CGdIdAdministration* registry = GetGdIdAdministration();
  // All three lookups are tested before the first change, so a wrong name cannot leave the player
  // on one team and the figures on another.
  if (team == 0 || !player || !registry) return;
  player->SetTeam(team);
  for (uint32_t category : {uint32_t(kGdCategoryFigure), uint32_t(kGdCategoryBuilding)}) {
    CGdEntityIterator it(*registry, category);
    while (CGdEntity* e = it.Next()) {
      // Ownership decides, not the old team: figures of former allies stay where they were.
      if (e->GetOwner() != player->GetId()) continue;
      e->SetTeam(team);
      // Hate built up under the old team could otherwise keep the player's units fighting those
      // who are now on their side.
      gdscript::ClearAllHate(*e);
    }
  }
}

// Two steps with separate conditions: the living units of the player vanish in any case, and the
// buildings are handed over just if teamName gives a team.
void CGdCommandsScript::DoCmdScriptPlayerVanishRTSUnitsAndBuildingChangeTeam(const std::string& playerTag,
                                                                             const std::string& teamName) {
  CGdPlayerBase* player = FindPlayer(playerTag);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!player || !registry) return;
  const uint32_t id = player->GetId();
  {
    // Collected first and vanished after the walk, so that the registry is not changed under the
    // open iterator.
    std::vector<CGdFigure*> doomed;
    CGdEntityIterator it(*registry, kGdCategoryFigure);
    while (CGdEntity* e = it.Next()) {
      auto* figure = dynamic_cast<CGdFigure*>(e);
      if (!figure || !figure->IsAlive() || figure->GetOwner() != id) continue;
      // Avatar and heroes belong to the role-playing side and stay with the player.
      if (figure->GetTask() == CGdFigure::kTaskAvatar || figure->GetTask() == CGdFigure::kTaskHero) continue;
      doomed.push_back(figure);
    }
    for (CGdFigure* figure : doomed) gdscript::VanishFigure(*figure);
  }
  const uint8_t team = TeamNumber(teamName);
  if (team == 0) return;
  std::vector<CGdBuilding*> buildings;
  CGdEntityIterator it(*registry, kGdCategoryBuilding);
  while (CGdEntity* e = it.Next()) {
    auto* building = dynamic_cast<CGdBuilding*>(e);
    if (building && building->IsAlive() && building->GetOwner() == id) buildings.push_back(building);
  }
  for (CGdBuilding* building : buildings) {
    // Production and upgrade are cancelled while the building still belongs to the player. After
    // the change of owner, they would go on for a building nobody owns.
    if (auto* production =
            static_cast<CGdAspectUnitProductionRTS*>(building->GetAspect(kGdAspectTypeUnitProductionRTS))) {
      production->CancelAll();
    }
    if (auto* upgrade = static_cast<CGdAspectBuildingUpgrade*>(building->GetAspect(kGdAspectTypeBuildingUpgrade))) {
      upgrade->CancelUpgrade();
    }
    // The player's own list is cleared before the owner becomes 0. Otherwise the player would go
    // on counting a building that has left.
    player->RemoveBuilding(building->GetId(), building->GetTypeId());
    building->SetOwner(0);
    building->SetTeam(team);
    gdscript::ClearAllHate(*building);
  }
}

void CGdCommandsScript::DoCmdScriptBuildingChangeTeam(const std::string& tag, const std::string& teamName) {
  const uint8_t team = TeamNumber(teamName);
  gdscript::ForEachTagged(tag, [&](CGdEntity& entity) {
    auto* building = dynamic_cast<CGdBuilding*>(&entity);
    if (!building || !building->IsAlive()) return;
    if (building->GetOwner() != 0) {
      // A building can name an owner that is no longer found; then there is no list to clear, and
      // the owner is still reset to 0. Buildings without an owner just change their team.
      if (CGdPlayerBase* owner = GdGetPlayerById(building->GetOwner())) {
        owner->RemoveBuilding(building->GetId(), building->GetTypeId());
      }
      building->SetOwner(0);
    }
    building->SetTeam(team);
  });
}
