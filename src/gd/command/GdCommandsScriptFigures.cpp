// The script commands on figures and other entities.

#include <memory>

#include "base/DbgLogger.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectRoam.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/command/GdCommands.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/command/GdCommandsScriptCommon.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGScript.h"
#include "gd/entity/GdTarget.h"
#include "gd/entity/GdTerrain.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobChainTalk.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdCastSpell.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/world/GdFreeSpot.h"
#include "res/ResMain.h"

using gdscript::ForEachTagged;
using gdscript::TaggedEntity;

namespace {

// Kill sends this amount through TakeDamage instead of setting health to zero, so it has to exceed
// the health of whatever it is used on. Buildings get ten times as much, 320000 against 32000.
constexpr float kKillDamageFigure = 32000.0f;
constexpr float kKillDamageBuilding = 320000.0f;
// Upper end of the range in which DoCmdScriptFigureTeleport looks for a free spot around the
// wanted point. A larger value makes a crowded destination less likely to fail, but lets figures
// land farther away from it.
constexpr float kTeleportRange = 10.0f;
constexpr float kChangeUnitRange = 20.0f;
// CanTakeOrders compares this plain number with GetTask(), whereas kTaskAvatar and kTaskHero come
// from CGdFigure itself. If the task numbers there change, this one has to follow by hand.
constexpr uint32_t kTaskBusy = 5;
// Bit mask for the flags of a unit record. DoCmdScriptFigureChangeUnit needs it because it must
// know whether the new unit flies before there is a figure that could answer IsFlying().
constexpr uint8_t kScriptFiguresUnitFlagFlying = 2;

// The figures of the tag (a script group's members included).
template <class Fn>
void ForEachTaggedFigure(const std::string& tag, Fn&& fn) {
  ForEachTagged(tag, [&](CGdEntity& entity) {
    // Buildings, players and other entities under the same tag are passed over without a message.
    // A command that wants to treat or report them has to use ForEachTagged directly.
    if (auto* figure = dynamic_cast<CGdFigure*>(&entity)) fn(*figure);
  });
}

template <class Fn>
void ForEachLivingFigure(const std::string& tag, Fn&& fn) {
  ForEachTaggedFigure(tag, [&](CGdFigure& figure) {
    // The test is made when the figure's turn comes, not once for the group beforehand, so a
    // figure that died through the callback of an earlier one is skipped.
    if (figure.IsAlive()) fn(figure);
  });
}

// Alive, not busy with a task that takes no orders, not under a spell that
// forces its behaviour.
bool CanTakeOrders(const CGdFigure& figure) {
  // DoCmdScriptFigureStopJob, DoCmdScriptHoldPosition and DoCmdScriptFigureFollow pass over a
  // figure that fails one of these tests, and the rest of its group still gets the order.
  return figure.IsAlive() && figure.GetTask() != kTaskBusy && !figure.HasForcedBehaviourSpell();
}

// Deals one large hit through the normal damage path. An entity without a position, one already
// dead and one that is not attackable are left as they are, so a script cannot kill a figure while
// it is set unattackable.
void Kill(CGdEntity& entity, float amount) {
  auto* positioned = dynamic_cast<CGdEntityPositioned*>(&entity);
  if (!positioned || !entity.IsAlive() || !entity.IsAttackable()) return;
  SGdDamageList damage;
  damage.damage.push_back({3, amount});
  positioned->TakeDamage(0, 1, damage);
}

// The running activity is reset first and the idle chain handed over second; the other way round,
// the reset could act on the new chain. The job manager takes ownership of the chain through the
// unique_ptr.
void GiveIdleChain(CGdFigure& figure) {
  ResetFigureActivity(figure, 1);
  figure.GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainIdle>(&figure), false);
}

// An empty tag selects the position. A tag that finds no entity gives a default CGdTarget and does
// not fall back to the position, so callers must ask IsValid() before they use the result.
CGdTarget ScriptTarget(const SGdScriptTarget& target) {
  if (target.tag.empty()) return CGdTarget::AtPoint(target.position);
  const CGdEntity* entity = TaggedEntity(target.tag);
  return entity ? entity->GetTarget() : CGdTarget();
}

// Goes from the player to the id of its avatar and from there to the figure. Null covers an
// unknown player as well as an id with no figure behind it, and the callers read it differently:
// DoCmdScriptAvatarKill does nothing, IsAvatarDead answers true.
CGdFigure* AvatarOf(const std::string& playerTag) {
  CGdPlayerBase* player = gdscript::FindPlayer(playerTag);
  CGdIdAdministration* registry = GetGdIdAdministration();
  return player ? dynamic_cast<CGdFigure*>(registry->GetEntity(player->GetAvatarFigure())) : nullptr;
}

// The static_cast relies on the aspect type naming the class: whatever is stored under
// kGdAspectTypeLoot has to be a CGdAspectLoot. An entity without loot gives null.
CGdAspectLoot* LootOf(CGdEntity& entity) { return static_cast<CGdAspectLoot*>(entity.GetAspect(kGdAspectTypeLoot)); }

}  // namespace

void CGdCommandsScript::DoCmdScriptFigureVanish(const std::string& tag) {
  // Walks all tagged entities rather than just the figures, so that a tag placed on something else
  // ends up in the log instead of being passed over silently.
  ForEachTagged(tag, [&](CGdEntity& entity) {
    if (auto* figure = dynamic_cast<CGdFigure*>(&entity)) {
      gdscript::VanishFigure(*figure);
      // Leaves the callback for this entity only; the loop goes on with the next one.
      return;
    }
    CDbgLogger::Instance()->LogFormatted(
        kLogError, "GD",
        "[%i] CGdCommandsScript::DoCmdScriptFigureVanish: entity not a figure! (Tag: %s / ID: %u / Category: %u)",
        static_cast<int>(GdCurrentStep()), tag.c_str(), entity.GetId(), entity.GetCategory());
  });
}

// Puts a new figure of another unit in the place of each tagged one. Owner, team, task, NPC tag
// and the shares of health and mana are carried over, and the level too unless the script gives
// one. Jobs, spells and abilities are not copied, and the new figure does not take over the
// identity of the old.
void CGdCommandsScript::DoCmdScriptFigureChangeUnit(const std::string& tag, uint32_t unitId, uint16_t level) {
  ForEachTaggedFigure(tag, [&](CGdFigure& old) {
    // An RTS figure stays RTS; a figure of any other kind looks up its new unit as an NPC.
    const CResUnitID unit(unitId,
                          old.GetUnitKind() == CResUnitID::kKindRTS ? CResUnitID::kKindRTS : CResUnitID::kKindNPC);
    uint32_t ignored = 0;
    const CResUnitBase* record = GdSpawnUnitRecord(unit, ignored);
    // The record is fetched before anything is changed, so a unit id without a record leaves the
    // old figure standing.
    if (!record) return;
    // Ground points are two-dimensional: their y holds the world's z, and the height is dropped.
    // The same mapping is undone below where spot.y goes into info.z.
    const SGdPoint2 at{old.GetWorldPosition().x, old.GetWorldPosition().z};
    const uint32_t task = old.GetTask();
    const uint32_t owner = old.GetOwner();
    const uint8_t team = old.GetTeam();
    // Level 0 means keep the level. A figure of level 12 stays at 12 with level 0 and becomes 5
    // with level 5.
    const uint16_t newLevel = level != 0 ? level : old.GetLevel();
    // Health and mana travel as percentages because the new unit can have other maximum values. A
    // figure with 50 of 200 points is at 25 percent, which makes 100 points on a unit with a
    // maximum of 400. Without the aspect, 100 percent is assumed.
    const uint8_t health = old.GetAspectHealth() ? GetPercentRounded(*old.GetAspectHealth()) : 100;
    const uint8_t mana = old.GetAspectMana() ? GetPercentRounded(*old.GetAspectMana()) : 100;
    const auto* tagAspect = static_cast<const CGdAspectNPCTag*>(old.GetAspect(kGdAspectTypeNPCTag));
    const std::string npcTag = tagAspect ? tagAspect->GetTag() : std::string();
    // Everything the new figure needs has been copied into locals by now, npcTag as its own
    // string. Do not read old after this call.
    gdscript::RemoveFigure(old);

    SGdPoint2 spot;
    const bool flying = (record->GetFlags() & kScriptFiguresUnitFlagFlying) != 0;
    if (!FindFreeSpotForUnitType(at, 0, {0.0f, kChangeUnitRange}, record->GetSizeClass(), 0.0f, flying, spot, true)) {
      return;
    }
    SGdFigureCreateInfo info;
    info.x = spot.x;
    info.z = spot.y;
    info.owner = owner;
    info.unit = record;
    info.task = task;
    info.team = team;
    CGdFigure* figure = CreateGdFigure(info);
    if (!figure) return;
    // The level is set before the unit record is applied, as in DoCmdScriptSetLevel. The
    // percentages follow last, so that they refer to the values the figure has with its final
    // level and unit.
    figure->SetLevel(newLevel);
    figure->ApplyUnitRecord();
    // The aspect is tied to the figure passed to its constructor, so the pointer is not kept here.
    // A figure that had no tag gets no empty one.
    if (!npcTag.empty()) new CGdAspectNPCTag(figure, npcTag);
    if (CGdAspectHealth* aspect = figure->GetAspectHealth()) aspect->SetCurrentPercent(health);
    if (CGdAspectMana* aspect = figure->GetAspectMana()) aspect->SetCurrentPercent(mana);
  });
}

void CGdCommandsScript::DoCmdScriptFigureKill(const std::string& tag) {
  ForEachTaggedFigure(tag, [](CGdFigure& figure) { Kill(figure, kKillDamageFigure); });
}

void CGdCommandsScript::DoCmdScriptKillBuilding(const std::string& tag) {
  ForEachTagged(tag, [](CGdEntity& entity) {
    // The category is tested as well as the tag because Kill itself accepts figures too; without
    // the test, this command would also hit figures that share the tag.
    if (entity.GetCategory() == kGdCategoryBuilding) Kill(entity, kKillDamageBuilding);
  });
}

// The avatar with the lower share of health dies, not the one with fewer points: 300 of 1000 is 30
// percent and loses against 50 of 100. If either avatar is missing, dead or without health, nobody
// is killed.
void CGdCommandsScript::DoCmdScriptAvatarKill(const std::string& playerA, const std::string& playerB) {
  CGdFigure* a = AvatarOf(playerA);
  CGdFigure* b = AvatarOf(playerB);
  if (!a || !b || !a->IsAlive() || !b->IsAlive() || !a->GetAspectHealth() || !b->GetAspectHealth()) return;
  const uint8_t pa = GetPercentRounded(*a->GetAspectHealth());
  const uint8_t pb = GetPercentRounded(*b->GetAspectHealth());
  // On equal percentages the second player's avatar dies: 40 against 75 kills the first, 60
  // against 60 the second. Swapping the arguments therefore changes the result of a tie.
  Kill(pa < pb ? *a : *b, kKillDamageFigure);
}

void CGdCommandsScript::DoCmdScriptFigureTeleport(const std::string& tag, const SGdPoint2& position,
                                                  uint32_t searchFlag) {
  ForEachTaggedFigure(tag, [&](CGdFigure& figure) {
    SGdPoint2 spot;
    // The search is made anew for every figure, with its own size and flying state. A figure that
    // finds no spot within 10 units stays where it is and keeps its jobs, so a group can arrive
    // incomplete.
    if (!FindFreeSpotForUnitType(position, 0, {0.0f, kTeleportRange}, figure.GetSizeClass(), 0.0f, figure.IsFlying(),
                                 spot, searchFlag != 0)) {
      return;
    }
    // Given before the move, so that a path begun at the old place is not continued from the new
    // one.
    GiveIdleChain(figure);
    CGdFigureToolBox::EndSummonSpells(figure);
    // The spot has no height of its own: (12, 30) becomes x 12, z 30 and the terrain height at
    // that point.
    figure.SetPosition(CGeoVector3(spot.x, GdTerrainHeightAt(spot.x, spot.y), spot.y));
    if (figure.GetTask() == CGdFigure::kTaskAvatar) {
      if (CGdPlayerBase* owner = GdGetPlayerById(figure.GetOwner())) owner->NotifyFigureTeleported(&figure);
    }
    CGdFigureToolBox::StopBlockedFollowers(figure);
  });
}

void CGdCommandsScript::DoCmdScriptFigureStopJob(const std::string& tag) {
  ForEachTaggedFigure(tag, [](CGdFigure& figure) {
    if (CanTakeOrders(figure)) GiveIdleChain(figure);
  });
}

void CGdCommandsScript::DoCmdScriptHoldPosition(const std::string& tag) {
  ForEachTaggedFigure(tag, [](CGdFigure& figure) {
    if (!CanTakeOrders(figure)) return;
    GiveIdleChain(figure);
    // Added to the existing flags, so the others stay set. It comes after GiveIdleChain so that
    // the reset in there has no chance to undo it.
    figure.SetFlags(figure.GetFlags() | CGdFigure::kFlagHoldPosition);
  });
}

void CGdCommandsScript::DoCmdScriptCommandGoto(const std::string& tag, const std::vector<SGdPoint2>& wayPoints,
                                               float spread, uint32_t mode, uint32_t runMode, uint32_t walkStraight) {
  ForEachTaggedFigure(tag, [&](CGdFigure& figure) {
    std::vector<SGdPoint2> spots;
    // Each way point is replaced by a free spot that fits this figure, within spread of the point.
    // Points without one are dropped and the order of the rest is kept: if the second of three is
    // blocked, the figure walks from the first to the third.
    for (const SGdPoint2& point : wayPoints) {
      SGdPoint2 spot;
      if (FindFreeSpotForFigure(figure, figure.GetCylinderRadius(), point, {0.0f, spread}, spot, true)) {
        spots.push_back(spot);
      }
    }
    // The check comes before the reset, so a figure whose route is empty or refused carries on
    // with what it was doing.
    if (spots.empty() || !CGdCommands::CheckCmdGoto(figure.GetId(), spots, 0, 1, 0)) return;
    ResetFigureActivity(figure, 1);
    figure.GetJobManager().SetNextJobChain(
        std::make_unique<CGdJobChainGoto>(&figure, spots, SGdRange{0.0f, 0.0f}, mode, runMode, walkStraight), false);
  });
}

// The leader may carry the followers' tag as well; it is kept out of its own following. Figures
// hostile to it are left out too.
void CGdCommandsScript::DoCmdScriptFigureFollow(const std::string& tag, const std::string& leaderTag) {
  auto* leader = dynamic_cast<CGdFigure*>(TaggedEntity(leaderTag));
  if (!leader || !leader->IsAlive()) return;
  std::vector<uint32_t> ids;
  ForEachTaggedFigure(tag, [&](CGdFigure& figure) {
    if (&figure != leader && CanTakeOrders(figure) && !IsHostileTo(figure, *leader)) ids.push_back(figure.GetId());
  });
  // The ids are gathered first because GroupFollow gets all followers in one call rather than one
  // call per figure.
  if (!ids.empty()) CGdFigureToolBox::GroupFollow(ids, leader->GetId());
}

void CGdCommandsScript::DoCmdScriptAttack(const std::string& tag, const std::string& targetTag, uint32_t option) {
  CGdEntity* target = TaggedEntity(targetTag);
  if (!target || !target->IsAttackable()) return;
  // The target is resolved once, so the whole group attacks the same entity even if several carry
  // the tag.
  const CGdTarget ref = target->GetTarget();
  ForEachTaggedFigure(tag, [&](CGdFigure& figure) {
    CGdAspectCombat* combat = figure.GetAspectCombat();
    if (!combat) return;
    // The reset precedes the new target, so that it clears the old activity and not the attack
    // just ordered. Figures without a combat aspect are not even reset.
    ResetFigureActivity(figure, 1);
    combat->SetUserTarget(ref, option);
  });
}

void CGdCommandsScript::DoCmdScriptAttach(const std::string& tag, const std::string& targetTag) {
  if (!TaggedEntity(targetTag)) return;
  ForEachTaggedFigure(tag, [](CGdFigure& figure) {
    if (figure.GetAspectCombat()) ResetFigureActivity(figure, 1);
  });
}

void CGdCommandsScript::DoCmdScriptFigureCastSpell(const std::string& casterTag, uint32_t spell, float power,
                                                   const SGdScriptTarget& target) {
  const CGdEntity* caster = TaggedEntity(casterTag);
  if (!caster) return;
  const CGdTarget resolved = ScriptTarget(target);
  // An unresolved target ends the command without a cast, for example when the tag of the target
  // no longer finds an entity.
  if (resolved.IsValid()) GdCastSpell(caster->GetId(), spell, power, resolved, 0);
}

// Casts without a caster: the team is given directly in place of one. An unknown target or team
// number 0 means no spell is made.
void CGdCommandsScript::DoCmdScriptFigureCastSpell2(float power, uint32_t spell, const std::string& teamName,
                                                    const SGdScriptTarget& target) {
  const uint8_t team = gdscript::TeamNumber(teamName);
  if (team == 0) return;
  const CGdTarget resolved = ScriptTarget(target);
  if (resolved.IsValid()) GdCreateSpellById(0, team, power, spell, resolved);
}

void CGdCommandsScript::DoCmdScriptFigureJobTalk(const std::string& tag, uint32_t talkValue) {
  ForEachLivingFigure(tag, [&](CGdFigure& figure) {
    figure.GetJobManager().SetNextJobChain(std::make_unique<CGdJobChainScriptTalk>(&figure, talkValue), false);
  });
}

void CGdCommandsScript::DoCmdScriptFigureLookAt(const std::string& tag, const SGdScriptTarget& target, float yaw) {
  const CGdEntity* entity = target.tag.empty() ? nullptr : TaggedEntity(target.tag);
  // A tag that finds nothing ends the command; yaw is used just for an empty tag. Otherwise a
  // vanished target would turn the figures to an angle the script did not ask for.
  if (!target.tag.empty() && !entity) return;
  const auto* positioned = dynamic_cast<const CGdEntityPositioned*>(entity);
  if (entity && !positioned) return;
  ForEachLivingFigure(tag, [&](CGdFigure& figure) {
    if (positioned) {
      figure.TurnTo(positioned->GetWorldPosition().x, positioned->GetWorldPosition().z);
    } else {
      figure.SetAngle(yaw, false);
    }
  });
}

void CGdCommandsScript::DoCmdScriptClearAllHate(const std::string& tag) {
  if (CGdEntity* entity = TaggedEntity(tag)) gdscript::ClearAllHate(*entity);
}

void CGdCommandsScript::DoCmdScriptCombatSwitch(uint32_t figureId, uint32_t on) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  auto* figure = registry ? dynamic_cast<CGdFigure*>(registry->GetEntity(figureId)) : nullptr;
  if (!figure || !figure->IsAlive()) return;
  if (CGdAspectCombat* combat = figure->GetAspectCombat()) combat->SwitchOn(on != 0);
}

void CGdCommandsScript::DoCmdScriptEntityAbilityAdd(const std::string& tag, uint32_t abilityType) {
  ForEachTagged(tag, [&](CGdEntity& entity) {
    // Makes repeated calls harmless: an entity that already has the ability does not get a second
    // one.
    if (!entity.HasAbility(abilityType)) CGdAbilityFactory::Create(&entity, abilityType);
  });
}

void CGdCommandsScript::DoCmdScriptEntityAbilityRemove(const std::string& tag, uint32_t abilityType) {
  ForEachTagged(tag, [&](CGdEntity& entity) { entity.RemoveAbility(abilityType); });
}

void CGdCommandsScript::DoCmdScriptSetLevel(const std::string& tag, uint16_t level) {
  ForEachTagged(tag, [&](CGdEntity& entity) {
    if (auto* figure = dynamic_cast<CGdFigure*>(&entity)) {
      // The level alone is not enough: ApplyUnitRecord for figures and UpdateAttributes for
      // buildings bring the dependent values up to date afterwards. Level 0 has no special meaning
      // here, unlike in DoCmdScriptFigureChangeUnit.
      figure->SetLevel(level);
      figure->ApplyUnitRecord();
    } else if (auto* building = dynamic_cast<CGdBuilding*>(&entity)) {
      building->SetLevel(level);
      building->UpdateAttributes();
    }
  });
}

void CGdCommandsScript::DoCmdScriptFigureChangeTeam(const std::string& tag, const std::string& teamName) {
  const uint8_t team = gdscript::TeamNumber(teamName);
  if (team == 0) return;
  ForEachTaggedFigure(tag, [&](CGdFigure& figure) { figure.SetTeam(team); });
}

void CGdCommandsScript::DoCmdScriptFigureChangePlayer(const std::string& tag, const std::string& playerTag) {
  const CGdPlayerBase* player = gdscript::FindPlayer(playerTag);
  if (!player) return;
  ForEachLivingFigure(tag, [&](CGdFigure& figure) {
    // Figures of other kinds under the tag keep their owner. Owner and team are set in one call,
    // so the figure does not stay on its former team.
    if (figure.GetUnitKind() == CResUnitID::kKindNPC) figure.SetOwner(player->GetId(), player->GetTeam());
  });
}

void CGdCommandsScript::DoCmdScriptFigureModifyMana(const std::string& tag, float amount) {
  ForEachLivingFigure(tag, [&](CGdFigure& figure) {
    if (CGdAspectMana* mana = figure.GetAspectMana()) mana->ModifyBuff(amount);
  });
}

void CGdCommandsScript::DoCmdScriptFigureRoamingEnable(const std::string& tag, uint32_t on) {
  ForEachTagged(tag, [&](CGdEntity& entity) {
    if (auto* figure = dynamic_cast<CGdFigure*>(&entity)) {
      // Enabling twice leaves the existing roam aspect in place and adds no second one.
      if (on && !figure->HasAspect(kGdAspectTypeRoam)) new CGdAspectRoam(figure);
      if (!on) figure->DeleteAspect(kGdAspectTypeRoam);
      return;
    }
    // A player entity: its avatar stops where it is.
    auto* player = dynamic_cast<CGdPlayerBase*>(&entity);
    if (!player) return;
    CGdIdAdministration* registry = GetGdIdAdministration();
    auto* avatar = registry ? dynamic_cast<CGdFigure*>(registry->GetEntity(player->GetAvatarFigure())) : nullptr;
    if (avatar) avatar->SetWalkSpeedCurrent(0.0f, true);
    if (on) player->DeleteAspect(kGdAspectTypeRoam);
  });
}

void CGdCommandsScript::DoCmdScriptFigureSetCorpseRot(const std::string& tag, uint32_t on) {
  // The flag has to be set while the figure lives; a corpse is skipped and can no longer be
  // changed by this command.
  ForEachLivingFigure(tag, [&](CGdFigure& figure) {
    if (on) {
      figure.SetFlags(figure.GetFlags() | CGdFigure::kFlagNoCorpseRot);
    } else {
      figure.ClearFlags(CGdFigure::kFlagNoCorpseRot);
    }
  });
}

void CGdCommandsScript::DoCmdScriptFigureSetUnswappable(const std::string& tag, uint32_t on) {
  ForEachLivingFigure(tag, [&](CGdFigure& figure) {
    if (on) {
      figure.SetFlags(figure.GetFlags() | CGdFigure::kFlagUnswappable);
    } else {
      figure.ClearFlags(CGdFigure::kFlagUnswappable);
    }
  });
}

void CGdCommandsScript::DoCmdScriptEntityLootAdd(const std::string& tag, const std::vector<SGdLootEntry>& loot) {
  CGdEntity* entity = TaggedEntity(tag);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!entity) return;
  CGdAspectLoot* aspect = LootOf(*entity);
  // Remembered before the aspect is created, since the notification at the end is meant for an
  // entity that had no loot until now.
  const bool made = aspect == nullptr;
  if (made) aspect = new CGdAspectLoot(entity);
  aspect->AddLootEntries(loot);
  aspect->CreateLoot(registry->GetHumanPlayerRPGByte());
  // An entity keeps no empty loot aspect. This also removes one that was there before the call, if
  // nothing is in it after the roll.
  if (aspect->IsEmpty()) {
    entity->DeleteAspect(kGdAspectTypeLoot);
    return;
  }
  if (made) registry->NotifyLootChanged(entity);
}

// A set all wins over the other arguments. Kind 2 removes every generic item and ignores item;
// other kinds remove what matches the item number.
void CGdCommandsScript::DoCmdScriptEntityLootRemove(const std::string& tag, uint32_t kind, uint32_t item,
                                                    uint32_t all) {
  CGdEntity* entity = TaggedEntity(tag);
  CGdAspectLoot* aspect = entity ? LootOf(*entity) : nullptr;
  if (!aspect) return;
  if (all) {
    aspect->Clear();
  } else if (kind == 2) {
    // Entries and slots are stored apart, so both have to be cleared, here and in the branch
    // below; otherwise the item would survive in one of them.
    aspect->RemoveGenericEntries();
    aspect->RemoveGenericSlots();
  } else {
    aspect->RemoveEntriesOfItem(item);
    aspect->RemoveSlotsOfItem(item);
  }
  if (aspect->IsEmpty()) {
    entity->DeleteAspect(kGdAspectTypeLoot);
  } else {
    // The dialog lists the slots by number: no holes where items went.
    aspect->RenumberSlots();
    GetGdIdAdministration()->NotifyLootChanged(entity);
  }
}

void CGdCommandsScript::DoCmdScriptFigureLootableDirectly(const std::string& tag) {
  CGdEntity* entity = TaggedEntity(tag);
  if (CGdAspectLoot* aspect = entity ? LootOf(*entity) : nullptr) aspect->SetLootableDirectly(0);
}

void CGdCommandsScript::DoCmdScriptResurrect(const std::string& playerTag, const std::string& heroName) {
  CGdPlayerBase* player = gdscript::FindPlayer(playerTag);
  const IGdRPGScript* rpg = GdRPGScript(player);
  // kNoHero stands for a missing record as well as for an unknown name, so one test below covers
  // both.
  const uint16_t position = rpg ? rpg->FindHeroByName(heroName) : IGdRPGScript::kNoHero;
  if (position != IGdRPGScript::kNoHero) {
    // The place comes from a marker entity whose tag is put together from both names: "pl_Human"
    // and "Mora" give "pl_HumanMora_DEAD". Without such a marker no hero is spawned.
    const auto* marker = dynamic_cast<const CGdEntityPositioned*>(TaggedEntity(playerTag + heroName + "_DEAD"));
    if (marker) {
      const SGdPoint2 at{marker->GetWorldPosition().x, marker->GetWorldPosition().z};
      if (CGdFigure* hero = player->SpawnHero(at, position, 1, 1)) hero->SetAngle(0.0f, false);
    }
  }
  // Runs in every case, even if no hero was spawned above.
  DoCmdScriptDialogEnable(heroName, 1);
}

uint32_t CGdCommandsScript::DoCmdScriptHealthCompare(const std::string& /*playerTag*/) { return 1; }

bool CGdCommandsScript::IsAvatarDead(const std::string& playerTag) {
  const CGdFigure* avatar = AvatarOf(playerTag);
  // A player without an avatar, or a tag without a player, counts as dead. Scripts that ask before
  // the avatar is spawned get true.
  return !avatar || !avatar->IsAlive();
}
