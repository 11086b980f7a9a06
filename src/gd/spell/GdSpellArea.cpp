/*
 * Carries out spells that strike or heal everyone around a point at once. The constructor picks a
 * routine by spell class, the routine gathers its victims and applies damage or healing, and the
 * spell then ends, so no state is carried from one step to the next. Victims come either from a
 * collector or from a circle query sorted by distance, and most amounts, radii and limits are read
 * from numbered spell parameters. The functions at the end enter the classes in the factory table
 * and offer a direct way to cast the divine bolt.
 */
#include "gd/spell/GdSpellArea.h"

#include <cmath>
#include <map>
#include <vector>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/entity/GdTerrain.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "gd/world/GdSpatialQuery.h"
#include "gd/world/GdWorld.h"

namespace {
using C = EGdSpellClass;
constexpr uint32_t kFigures = 1u << kGdCategoryFigure;
// Used by the shaking earth alone; the other routines search with kFigures.
constexpr uint32_t kAreaFiguresAndBuildings = kFigures | (1u << kGdCategoryBuilding);
constexpr uint32_t kSpellExtinctNearest = 119;
// The landed single-target shock's lower bound stands in for a victim
// without mana.
constexpr float kShockRatioMin = 0.4f;
constexpr float kShockRatioMax = 3.0f;

// The cast is unchecked, so the type must name an aspect derived from CGdAspectAttributesBase,
// such as health, mana or armour class. Null means that the entity or its aspect is absent, and
// callers test for it.
CGdAspectAttributesBase* Attribute(CGdEntity* e, uint16_t type) {
  return e ? static_cast<CGdAspectAttributesBase*>(e->GetAspect(type)) : nullptr;
}


// Height is ignored: the point's y is compared with the world's z.
float GroundDistance(const CGdEntityPositioned& e, const SGdPoint2& from) {
  const CGeoVector3& p = e.GetPosition();
  const float dx = p.x - from.x;
  const float dy = p.z - from.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Candidates of a direct circle query ordered by their distance, one per
// distance: a later one at an equal distance is dropped.
template <class Accept>
std::map<float, CGdEntityPositioned*> NearestByDistance(const SGdPoint2& centre, float radius,
                                                        const SGdPoint2& from, Accept accept) {
  // The map iterates from near to far, which lets callers apply their victim limit by simply
  // stopping early. Entities refused by `accept` never enter it and so use up none of that limit.
  std::map<float, CGdEntityPositioned*> byDistance;
  CGdSpatialQuery query;
  query.QueryCircle(centre, radius, SGdCategoryMask{kFigures, 0});
  for (CGdEntityPositioned* e : query.GetResults()) {
    if (accept(*e)) byDistance.emplace(GroundDistance(*e, from), e);
  }
  return byDistance;
}

uint8_t Relation(uint8_t a, uint8_t b) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetTeamManager()->GetRelation(a, b) : 0;
}

// The local player's avatar in a single-player game: that game has one
// human party, found in the registry (the interface's own record of its
// player lies above the simulation); computer and scripted parties and
// parties without an avatar figure are passed over. Every replay of the
// game finds the same one.
CGdFigure* FirstHumanAvatar() {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  for (const auto& [id, e] : registry->GetIdMap()) {
    if (e->GetCategory() != kGdCategoryPlayer) continue;
    const auto* player = static_cast<const CGdPlayerBase*>(e);
    if (player->IsComputerPlayer()) continue;
    const uint32_t avatar = player->GetAvatarFigure();
    // An avatar id of 0 means none. An id that no longer leads to a figure does not stop the
    // search; the next party is tried.
    if (auto* figure = avatar ? dynamic_cast<CGdFigure*>(registry->GetEntity(avatar)) : nullptr) return figure;
  }
  return nullptr;
}
}  // namespace

// The far edges are outside, so a point exactly at the world size fails. Without a registry or a
// world every point fails, and the routines that test their point here then do nothing.
bool GdIsInsideMap(const SGdPoint2& p) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdWorld* world = registry ? registry->GetWorld() : nullptr;
  return world && p.x >= 0.0f && p.x < world->GetWorldSizeXMeter() && p.y >= 0.0f &&
         p.y < world->GetWorldSizeYMeter();
}

CGdSpellArea::CGdSpellArea(EGdSpellClass cls, uint32_t source, uint8_t team, float power, const CGdTarget& target,
                           uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  // The class selects the routine while the spell id selects the parameters, so several spell ids
  // can share one routine. End follows in every case, also when a routine returns early or the
  // class has no case.
  switch (cls) {
    case C::AreaHeal:
    case C::AreaPain:
    case C::AreaShock:
    case C::AreaLifeTap:
    case C::DivineBolt:
      Split(cls);
      break;
    case C::ThunderFlash:
      ThunderFlash();
      break;
    case C::Benefaction:
      Benefaction();
      break;
    case C::Extinct:
      Extinct();
      break;
    case C::ShakingEarth:
      ShakingEarth();
      break;
    default:
      break;
  }
  End();
}

// Divides one total among the figures found. Healing looks for friends of the caster, the other
// classes for enemies of the spell's team.
void CGdSpellArea::Split(EGdSpellClass cls) {
  CGdTarget target = GetSpellTarget();
  const SGdPoint2 centre = target.GetPosition(true);
  if (!GdIsInsideMap(centre)) return;
  CGdEntity* caster = GetSourceEntity();
  // Healing collects by the caster and the life tap pays out to it. The divine bolt needs only the
  // team, so it works without a caster.
  if (!caster && cls != C::DivineBolt) return;
  const float radius = GetParam(10);
  const float total = GetParam(8);
  const float cap = GetParam(2);
  const uint32_t maximum = GetParamCount(17);
  std::vector<SGdSpellTarget> found;
  CGdSpellTargetCollector::SFilter filter;
  // The life tap is not filtered here because LifeTapDrain tests this ability itself. A bearer
  // therefore still counts when the total is divided, but yields nothing.
  filter.skipAbility442 = cls == C::AreaHeal || cls == C::AreaShock;
  if (cls == C::AreaHeal) {
    CCollectorFriend friends(caster);
    friends.Collect(centre, radius, maximum, found, kFigures, 0, filter);
  } else {
    CCollectorEnemy enemies(GetTeam());
    enemies.Collect(centre, radius, maximum, found, kFigures, 0, filter);
  }
  // Also keeps a count of zero out of the division below.
  if (found.empty()) return;
  // The count is fixed before the dead are passed over and resistance is tested. With four found
  // and one of them dead, the other three still get a quarter share each, not a third.
  const float share = DivideAmount(total, static_cast<uint32_t>(found.size()), cap);
  if (cls == C::AreaLifeTap) {
    LifeTapDrain(found, share);
    return;
  }
  for (const SGdSpellTarget& t : found) {
    CGdEntityPositioned* e = t.entity;
    if (cls == C::AreaHeal) {
      m_amountPerTarget = share;
      if (ApplyHeal(e, share, false)) ShowHitEffect(e);
      continue;
    }
    if (!e->IsAlive()) continue;
    SGdDamageList damage;
    if (cls == C::AreaPain) {
      damage = SGdDamageList::Single(kGdDamageBlack, share);
    } else if (cls == C::AreaShock) {
      const CGdAspectAttributesBase* mana = Attribute(e, kGdAspectTypeMana);
      const CGdAspectAttributesBase* health = Attribute(e, kGdAspectTypeHealth);
      float ratio = kShockRatioMin;
      if (mana && health && health->GetMaximum() != 0.0f) {
        // Compares the maxima, not the current values. At a share of 100, mana 300 against health
        // 600 gives 0.5 and 50 damage; 1000 against 100 would be 10 and is held at 3.0, for 300
        // damage; 50 against 500 would be 0.1 and is raised to 0.4, for 40.
        ratio = std::fmin(std::fmax(mana->GetMaximum() / health->GetMaximum(), kShockRatioMin), kShockRatioMax);
      }
      damage = SGdDamageList::Single(kGdDamageMental, share * ratio);
    } else {
      float amount = share;
      // The bonus is added after the division, so each flying victim takes it in full. The
      // category test must come before the cast, which is unchecked.
      if (e->GetRef().category == kGdCategoryFigure && static_cast<CGdFigure*>(e)->IsFlying()) amount += GetParam(1);
      damage = SGdDamageList::Single(kGdDamageHoly, amount);
    }
    ApplyDamage(e, kGdAttackKindSpell, damage, caster, true);
  }
}

// Tests resistance and deals the damage itself instead of using ApplyDamage, because it has to
// compare each victim's health before and after. Split calls it only with a caster present.
void CGdSpellArea::LifeTapDrain(const std::vector<SGdSpellTarget>& victims, float share) {
  CGdEntity* caster = GetSourceEntity();
  float drained = 0.0f;
  for (const SGdSpellTarget& t : victims) {
    CGdEntityPositioned* e = t.entity;
    if (!e || !e->IsAlive()) {
      ShowResistEffect(e);
      continue;
    }
    SGdDamageList damage = SGdDamageList::Single(kGdDamageBlack, share);
    const uint32_t answer = TestResistance(e, kGdAttackKindSpell, damage, caster, true);
    if (answer == kHit) {
      if (e->HasAbility(442)) {
        ShowResistEffect(e);
        continue;
      }
      ShowHitEffect(e);
      if (const CGdAspectAttributesBase* health = Attribute(e, kGdAspectTypeHealth)) {
        // Must be read before TakeDamage. The drain is the health really lost: from 80 down to 55
        // adds 25, whatever the share was.
        const float old = health->GetCurrent();
        const float remaining = e->TakeDamage(caster ? caster->GetId() : 0, kGdAttackKindSpell, damage);
        drained += old - remaining;
      } else {
        drained += share;
      }
      continue;
    }
    // The kinds of hate match those of a refused amok: 1 for immunity, 0 for a resisted spell.
    if (answer == kImmune) ChangeHate(1, e);
    if (answer == kResisted) ChangeHate(0, e);
    ShowResistEffect(e);
  }
  // The caster is healed once with the sum, after all victims are done.
  ApplyHeal(caster, drained, false);
}

void CGdSpellArea::ThunderFlash() {
  const auto* caster = dynamic_cast<const CGdEntityPositioned*>(GetSourceEntity());
  if (!caster) return;
  const CGeoVector3& own = caster->GetPosition();
  // Here the caster's own position has to lie on the map; the centre of the circle is not tested.
  if (!GdIsInsideMap({own.x, own.z})) return;
  CGdTarget target = GetSpellTarget();
  const SGdPoint2 centre = target.GetPosition(true);
  const uint8_t team = GetTeam();
  // Candidates are nearest first from the centre of the circle.
  const auto candidates = NearestByDistance(centre, GetParam(10), centre, [team](CGdEntityPositioned& e) {
    return e.IsAlive() && GdIsHostileRelation(Relation(e.GetTeam(), team)) && e.IsAttackable();
  });
  uint32_t left = GetParamCount(17);
  const float amount = GetParam(2);
  for (const auto& [distance, e] : candidates) {
    // The count is tested before it is lowered: at 2, two victims are hit and the third pass
    // stops. At 0 nobody is hit. Each victim takes the full amount; nothing is divided.
    if (left-- == 0) break;
    SGdDamageList damage = SGdDamageList::Single(kGdDamageHoly, amount);
    ApplyDamage(e, kGdAttackKindSpell, damage, GetSourceEntity(), false);
  }
}

void CGdSpellArea::Benefaction() {
  auto* caster = dynamic_cast<CGdEntityPositioned*>(GetSourceEntity());
  if (!caster) return;
  CGdTarget target = GetSpellTarget();
  const SGdPoint2 centre = target.GetPosition(true);
  const CGeoVector3& own = caster->GetPosition();
  const uint8_t team = caster->GetTeam();
  // The circle lies around the target, but the distances are measured from the caster, so when the
  // limit is short the allies closest to the caster are served first.
  const auto candidates = NearestByDistance(centre, GetParam(10), {own.x, own.z}, [team](CGdEntityPositioned& e) {
    if (!e.IsAlive() || !GdIsAlliedRelation(Relation(e.GetTeam(), team))) return false;
    const CGdAspectAttributesBase* health = Attribute(&e, kGdAspectTypeHealth);
    if (!health || health->GetMaximum() == 0.0f) return true;
    // Rounded to whole percent, so a tiny loss counts as full health: 996 of 1000 gives 100 and is
    // passed over, 994 gives 99 and is healed.
    const auto percent = static_cast<int32_t>(health->GetCurrent() * 100.0f / health->GetMaximum() + 0.5f);
    return percent != 100;
  });
  const float amount = GetParam(9);
  ShowHitEffect(caster);
  // Directly: no heal bonus and no healing hate. A caster without health
  // has nothing to raise.
  if (CGdAspectAttributesBase* health = Attribute(caster, kGdAspectTypeHealth)) health->ModifyCurrent(amount);
  uint32_t left = GetParamCount(17);
  for (const auto& [distance, e] : candidates) {
    if (left-- == 0) break;
    if (ApplyHeal(e, amount, false)) ShowHitEffect(e);
  }
}

// Works in two ways. In a single-player game it strikes around the human avatar, ignores the
// spell's target and deals damage by health tiers. In other modes it strikes around the target and
// hits only victims whose health is below a threshold.
void CGdSpellArea::Extinct() {
  // Every other spell id hands the collector a maximum of 0.
  const uint32_t maximum = GetSpellId() == kSpellExtinctNearest ? 1 : 0;
  const CGtGameSettings* settings = GetGdGameSettings();
  const bool single = settings && settings->GetGameMode() == kGdGameModeSingle;
  CGdFigure* avatar = nullptr;
  SGdPoint2 centre;
  if (single) {
    avatar = FirstHumanAvatar();
    if (!avatar) return;
    centre = {avatar->GetPosition().x, avatar->GetPosition().z};
  } else {
    CGdTarget target = GetSpellTarget();
    centre = target.GetPosition(true);
    if (!GdIsInsideMap(centre)) return;
  }
  CCollectorEnemy enemies(GetTeam());
  std::vector<SGdSpellTarget> found;
  enemies.Collect(centre, GetParam(10), maximum, found, kFigures);
  const float threshold = GetParam(9);
  for (const SGdSpellTarget& t : found) {
    CGdEntityPositioned* e = t.entity;
    const CGdAspectAttributesBase* health = Attribute(e, kGdAspectTypeHealth);
    if (!e->IsAlive() || !health) continue;
    if (single) {
      // Tiers by the victim's current health against its maximum.
      const float current = health->GetCurrent();
      const float max = health->GetMaximum();
      // Weakened victims take more. With a maximum of 1000, a current health of 900 takes 600, 600
      // takes 800 and 300 takes 1500.
      const float amount = current >= 0.8f * max ? 600.0f : current >= 0.5f * max ? 800.0f : 1500.0f;
      SGdDamageList damage = SGdDamageList::Single(kGdDamageHoly, amount);
      // The avatar counts as the attacker, not the spell's source. The last argument is false for
      // the 600 tier only; comparing floats exactly works because the amount is one of three
      // literals.
      ApplyDamage(e, kGdAttackKindSpell, damage, avatar, amount != 600.0f);
    } else if (threshold > health->GetCurrent()) {
      SGdDamageList damage = SGdDamageList::Single(kGdDamageBlack, health->GetCurrent());
      ApplyDamage(e, kGdAttackKindSpell, damage, GetSourceEntity(), true);
    }
  }
}

void CGdSpellArea::ShakingEarth() {
  CGdTarget target = GetSpellTarget();
  const SGdPoint2 centre = target.GetPosition(true);
  if (!GdIsInsideMap(centre)) return;
  // Comes before the search, so the camera shakes even if nobody is hit. The point's y is passed
  // as the world's z, and the height is looked up from the terrain.
  ShakeCamera(centre.x, GdTerrainHeightAt(centre.x, centre.y), centre.y, 1.0);
  const float toFigures = GetParam(44);
  const float toBuildings = GetParam(45);
  CCollectorEnemy enemies(GetTeam());
  std::vector<SGdSpellTarget> found;
  CGdSpellTargetCollector::SFilter filter;
  filter.skipMarkedFigures = true;
  enemies.Collect(centre, GetParam(10), GetParamCount(17), found, kAreaFiguresAndBuildings, 0, filter);
  CGdEntity* caster = GetSourceEntity();
  for (const SGdSpellTarget& t : found) {
    CGdEntityPositioned* e = t.entity;
    if (!e->IsAlive()) continue;
    // An entity without armour counts as unarmoured.
    const CGdAspectAttributesBase* armour = Attribute(e, kGdAspectTypeArmorClass);
    const float ac = armour ? armour->GetCurrent() : 0.0f;
    const float base = e->GetRef().category == kGdCategoryBuilding ? toBuildings : toFigures;
    // Armour is subtracted from the base and never turns the result negative: 100 against armour
    // 30 leaves 70, against 120 it leaves 0. A victim at 0 still goes through ApplyDamage.
    const float amount = base - ac > 0.0f ? base - ac : 0.0f;
    SGdDamageList damage = SGdDamageList::Single(kGdDamageWeapon, amount);
    ApplyDamage(e, kGdAttackKindSpell, damage, caster, true);
  }
}

namespace {
// The class is a template argument because the table calls creators through a common signature
// that has no place for it. Each instance is thus a function of its own.
template <EGdSpellClass Cls>
CGdEntity* CreateArea(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId,
                      uint32_t) {
  return new CGdSpellArea(Cls, source, team, power, target, spellId);
}
}  // namespace

namespace {
// Registers each class of the pack in turn. The loader is null because these spells end in their
// constructor and leave nothing to restore.
template <EGdSpellClass... Cls>
void RegisterAreaSpells(CGdSpellFactory::Table& table) {
  (CGdSpellFactory::Register(table, Cls, {&CreateArea<Cls>, nullptr}), ...);
}
}  // namespace

// A new area class needs an entry here and a case in the constructor's switch; without the case it
// would be created and end with no effect.
void GdRegisterAreaSpells(CGdSpellFactory::Table& table) {
  RegisterAreaSpells<C::AreaHeal, C::AreaPain, C::AreaShock, C::AreaLifeTap, C::DivineBolt, C::ThunderFlash,
                     C::Benefaction, C::Extinct, C::ShakingEarth>(table);
}

// Casts the bolt without going through the factory table. The constructor already deals the
// damage, so by the time the spell is registered and returned its work is done. Without a registry
// nothing is constructed and nobody is hit.
CGdEntity* GdCreateSpellDivineBolt(uint32_t source, uint8_t team, float power, const CGdTarget& target,
                                   uint32_t spellId) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  auto* spell = new CGdSpellArea(C::DivineBolt, source, team, power, target, spellId);
  registry->RegisterEntity(spell);
  return spell;
}
