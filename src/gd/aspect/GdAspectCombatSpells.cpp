// How a combat aspect ranks the spells its owner could cast: memorised
// spells on enemies, allies and the owner itself, a rod's spell, and the
// spell that raises or revives the dead. Like the attacks, a spell replaces
// the scratch record only with a strictly higher rank.

#include <cmath>

#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/aspect/GdCombatValues.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdSpatialQuery.h"
#include "res/ResMain.h"

namespace {
// These are bits of the single byte GetTargetFlags returns, so a spell can carry several. The
// predicates below decide which combinations count as self, ground or area.
constexpr uint8_t kTargetFigures = 0x01;
constexpr uint8_t kTargetBuildings = 0x02;
constexpr uint8_t kTargetGround = 0x08;
constexpr uint8_t kTargetSelf = 0x80;
constexpr uint32_t kStackingExclusive = 3;
constexpr uint32_t kCombatSpellsSightMask = 44;

// The school bits with abilities that invite, protect against or cancel
// their damage. Bits without a row change nothing.
struct SSchool {
  // Bit is matched against a spell's resistance bits. The other three are ability ids looked up on
  // the target.
  uint8_t bit;
  uint32_t protection, immunity, vulnerability;
};
constexpr SSchool kSchools[] = {{0x02, 70, 85, 80}, {0x08, 67, 83, 78}, {0x10, 68, 84, 79}, {0x40, 69, 82, 77}};

bool IsSelfSpell(uint8_t flags) { return (flags & kTargetSelf) != 0; }
// Needs the ground bit and none of the three others, but tolerates bits not named here.
// IsAreaSpell is stricter and wants the byte to equal 0x08 exactly: 0x0C is a ground spell yet no
// area spell, while 0x0A is neither, since it also carries the buildings bit.
bool IsGroundSpell(uint8_t flags) {
  return (flags & kTargetGround) && !(flags & (kTargetSelf | kTargetBuildings | kTargetFigures));
}
bool IsAreaSpell(uint8_t flags) { return IsSelfSpell(flags) || flags == kTargetGround; }

// A linear scan whose length is deduced from the array, so ids can be added to a list in any order
// without touching a count.
template <size_t N>
bool OneOf(uint32_t id, const uint32_t (&ids)[N]) {
  for (uint32_t v : ids) {
    if (v == id) return true;
  }
  return false;
}

// An id may sit in several of these lists and then has to pass the rules of each: 106 is in
// kNoLevelLimit, kCorpseSpells and kCorpseFriends, 115 in kShadowSpells and kGroundOnly.
constexpr uint32_t kShadowSpells[] = {115, 116, 117, 232, 233};
constexpr uint32_t kNoLevelLimit[] = {82,  106, 107, 108, 109, 132, 190, 197, 200, 202,
                                      253, 265, 267, 310, 326, 339, 392, 393, 424};
constexpr uint32_t kGroundOnly[] = {115, 131, 138, 163, 233, 314, 331};
constexpr uint32_t kCorpseSpells[] = {106, 107, 108, 109, 125, 197, 200, 202, 267, 326, 339, 392, 393, 424};
constexpr uint32_t kHeals[] = {2, 52, 53, 64, 66, 104, 199, 245, 264, 271, 300, 337, 401};
constexpr uint32_t kFinishers[] = {119, 165, 196};
constexpr uint32_t kShadowStrikes[] = {118, 175};
constexpr uint32_t kUndeadBane[] = {34, 69, 201, 341};
constexpr uint32_t kManaDrains[] = {48, 235, 239, 318, 404};
constexpr uint32_t kByHealth[] = {33, 60, 75, 198, 244, 257, 258, 266, 324, 328, 384};
constexpr uint32_t kManaUsers[] = {35, 70, 315};
constexpr uint32_t kCorpseFriends[] = {106, 107, 200, 202, 339, 392, 393, 424};

// Yields null for an id the data does not hold, so callers test the pointer before using it.
const CResSpell* CombatSpellsSpellRecord(uint32_t id) {
  const CResMain& data = *CResMain::Instance();
  return data.SpellExists(id) ? &data.SpellGet(id) : nullptr;
}

bool IsShadowFormFigure(const CGdEntity& entity) {
  const auto* figure = dynamic_cast<const CGdFigure*>(&entity);
  return figure && (figure->GetFlags() & CGdFigure::kFlagShadow);
}

// The cast is unchecked: pass only aspect types that derive from the attributes base, such as
// health and mana. A null aspect stays null.
const CGdAspectAttributesBase* Attribute(const CGdEntity& entity, uint16_t type) {
  return static_cast<const CGdAspectAttributesBase*>(entity.GetAspect(type));
}
}  // namespace

// Tries each entry of the spell list on one target, with kind telling which spells are wanted.
// Every accepted spell raises m_combat.Rank, so later entries must beat it. The penalty goes into
// the copy y and leaves the caller's record alone.
void CGdAspectCombat::EvaluateSpells(CGdEntityPositioned& entity, const SGdCombatRecord& r, uint32_t kind,
                                     bool mayPursue, bool checkSight, bool noDistanceFactor) {
  if (entity.IsCorpse() && !(m_styleFlags & kStyleCorpses)) return;
  if (m_attributeFlags & kAttrHumanHero) return;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* owner = GetOwner();
  if (!registry || !registry->EntityExists(owner->GetId())) return;
  SGdCombatRecord y = r;
  if (kind == 1 && !m_spellList.empty()) {
    // The target is made unattractive rather than refused: a rank of 100 drops to 1 and can still
    // win if nothing better turns up.
    if ((IsHostileTo(entity, *owner) && entity.HasSpell(58)) || entity.HasSpell(316)) y.Rank *= 0.01f;
  }
  // A copy: ranking may not change the list, but the list is the scan's.
  for (size_t i = 0; i < m_spellList.size(); ++i) {
    const auto [id, power] = m_spellList[i];
    EvaluateSpell(entity, y, id, power, kind, mayPursue, checkSight, noDistanceFactor);
  }
}

// Takes the record by value and multiplies its rank by one factor after another. m_combat is
// written only in the last step, right before returning true, so a false result means this spell
// did not become the choice.
bool CGdAspectCombat::EvaluateSpell(CGdEntityPositioned& target, SGdCombatRecord r, uint32_t spellId, float power,
                                    uint32_t kind, bool mayPursue, bool checkSight, bool noDistanceFactor) {
  const CResSpell* spell = CombatSpellsSpellRecord(spellId);
  if (!spell) return false;
  CGdEntityPositioned* owner = OwnerPositioned();
  const uint32_t spellKind = spell->GetKind();
  if ((m_styleFlags & kStyleRestricted) && spell->GetInstantCast() == 0) return false;
  if (m_manualAttack && m_userForceAttack && spellKind != 1) return false;
  float x = r.Rank;
  if (spellKind == 1) {
    x *= Values()[kGdCombatRankFactorNegativeSpell];
  } else if (spellKind == 2) {
    x *= Values()[kGdCombatRankFactorPositiveSpell];
  }
  const auto* figure = dynamic_cast<const CGdFigure*>(&target);
  // Keeps the owner from casting an exclusive spell on a target that already has it or, for
  // figures, has one on the way. A manual attack skips this check.
  if (spell->GetStackingRule() == kStackingExclusive && !m_manualAttack) {
    if (target.HasSpell(spellId)) return false;
    if (figure) {
      for (const auto& incoming : figure->GetIncomingSpells()) {
        if (incoming.second == spellId) return false;
      }
    }
  }
  uint8_t school = spell->GetResistanceBits();
  // Parameter 19 names another spell whose resistance bits stand in for this one's. If that spell
  // does not exist, the bits become 0 and no school factor applies.
  if (spell->HasParameter(19)) {
    const CResSpell* other = CombatSpellsSpellRecord(static_cast<uint32_t>(spell->GetParameter(19, 1.0f, 1)));
    school = other ? other->GetResistanceBits() : 0;
  }
  // Every matching row multiplies the rank, so factors pile up over several bits. Having the
  // vulnerability is the full value and lacking it halves: a rank of 100 against a target with
  // protection and no vulnerability becomes 100 * 0.5 * 0.01 = 0.5.
  for (const SSchool& s : kSchools) {
    if (!(school & s.bit)) continue;
    if (!target.HasAbility(s.vulnerability)) x *= 0.5f;
    if (target.HasAbility(s.protection)) x *= 0.01f;
    if (target.HasAbility(s.immunity)) x *= 0.001f;
  }
  if (OneOf(spellId, kShadowSpells)) {
    if (!(m_styleFlags & kStyleShadowForm) || IsShadowFormFigure(target)) return false;
    if (spellId == 117 && !(figure && figure->IsFlying())) return false;
    if ((spellId == 232 || spellId == 233) && !((m_attributeFlags & kAttrHumanUnit) && m_manualAttack)) return false;
  }
  const uint8_t flags = spell->GetTargetFlags();
  const bool self = IsSelfSpell(flags);
  // A self spell is tried only when the target is the owner, and its kind is not compared, so it
  // can be ranked in a pass for either kind.
  if (self) {
    if (target.GetId() != owner->GetId()) return false;
  } else if (spellKind != kind) {
    return false;
  }
  // A figure may be hit without the figures bit by self spells and pure ground spells. A building
  // has no such exception for ground spells and needs its own bit.
  if (figure && !(flags & kTargetFigures) && !self && !IsGroundSpell(flags)) return false;
  if (target.GetCategory() == kGdCategoryBuilding && !(flags & kTargetBuildings) && !self) return false;
  if (!m_manualAttack && spellKind == 1 && m_specialList.empty() && m_normalList.empty()) return false;
  // Parameter 22 is the highest target level allowed, and a level equal to it still passes. Spells
  // in kNoLevelLimit ignore it.
  if (spell->HasParameter(22) && !OneOf(spellId, kNoLevelLimit)) {
    if (static_cast<float>(target.GetLevel()) > spell->GetParameter(22, power, m_ownerLevel)) return false;
  }
  // The range stays 0 to 0 unless both parameters 4 and 5 are present. A rank that no longer beats
  // the record after the distance factor ends the work before GetSpellValue, which may run a
  // spatial query.
  if (!self && !noDistanceFactor) {
    float rangeMin = 0.0f;
    float rangeMax = 0.0f;
    if (spell->HasParameter(4) && spell->HasParameter(5)) {
      rangeMin = spell->GetParameter(4, power, m_ownerLevel);
      rangeMax = spell->GetParameter(5, power, m_ownerLevel);
    }
    x *= GetDistanceFactor(target, rangeMin, rangeMax, mayPursue, 2);
    if (m_combat.Rank >= x) return false;
  }
  // This id gets its factor from the mana fields and never reaches GetSpellValue. Level 0 has a
  // branch of its own because the formula divides by the level.
  if (spellId == 16) {
    // Restoring mana is worth little while there is plenty left.
    const bool plenty = m_manaLevel > 40 || (m_manaLevel == 0 ? m_manaValue > 0.0f
                                                              : (100.0f / static_cast<float>(m_manaLevel) - 1.0f) *
                                                                        m_manaValue >
                                                                    75.0f);
    if (plenty) x *= 0.01f;
  } else {
    x *= GetSpellValue(target, *spell, power);
  }
  // A tie keeps the earlier choice. A value of 0 from GetSpellValue also ends here as long as the
  // record's rank is not negative.
  if (!(x > m_combat.Rank)) return false;
  // Sight comes last because it can cost a ray test through terrain and entities and also updates
  // the sight caches; by now the spell would otherwise win.
  if (checkSight &&
      !CheckSight(*owner, target, GetVisualRange(), Values()[kGdCombatHearrange], kCombatSpellsSightMask, 0)) {
    return false;
  }
  r.Rank = x;
  // A ground spell aims at the spot where the target stands now, not at the target itself.
  if (IsGroundSpell(flags)) {
    r.Target = CGdTarget::AtPoint({target.GetWorldPosition().x, target.GetWorldPosition().z});
  } else {
    r.Target = target.GetTarget();
  }
  // A rod carries its spell: the record stays an attack record.
  r.Spell = r.Attack.WeaponType == 9 ? 0 : spellId;
  m_combat = r;
  return true;
}

// Returns the factor for the rank, with 0 meaning the spell is of no use on this target. The id
// lists are checked in turn, and each either scales v or returns at once, so moving a block that
// returns changes which later ones are applied.
float CGdAspectCombat::GetSpellValue(CGdEntityPositioned& target, const CResSpell& spell, float power) {
  const uint32_t id = spell.GetID();
  const CGdEntity* owner = GetOwner();
  const auto* figure = dynamic_cast<const CGdFigure*>(&target);
  float v = id == 405 ? 1000.0f : 1.0f;
  if (OneOf(id, kGroundOnly) && figure && figure->IsFlying()) return 0.0f;
  if (OneOf(id, kCorpseSpells)) {
    if (!figure || !target.IsCorpse()) return 0.0f;
    // Id 424 works only on corpses with the hero or avatar task, and the other corpse spells only
    // on corpses without them.
    const bool party = figure->GetTask() == CGdFigure::kTaskHero || figure->GetTask() == CGdFigure::kTaskAvatar;
    if (party != (id == 424)) return 0.0f;
  }
  // The health the target will have once the heals under way arrive.
  auto healthAfter = [&](const CGdAspectAttributesBase& health, float& maximum) {
    float h = health.GetCurrent();
    // Only incoming casts of this same id are added, each valued with this owner's power and level
    // rather than those of whoever cast it.
    if (figure && spell.HasParameter(9)) {
      for (const auto& incoming : figure->GetIncomingSpells()) {
        if (incoming.second == id) h += spell.GetParameter(9, power, m_ownerLevel);
      }
    }
    maximum = health.GetMaximum();
    return std::clamp(h, 0.0f, maximum);
  };
  if (OneOf(id, kHeals)) {
    if (IsHostileTo(target, *owner) || target.HasAbility(93)) return 0.0f;
    if ((id == 64 || id == 300) && &target == owner) return 0.0f;
    const CGdAspectAttributesBase* health = Attribute(target, kGdAspectTypeHealth);
    if (!health || GetPercentRounded(*health) > 90) return 0.0f;
    float maximum = 0.0f;
    const float h = healthAfter(*health, maximum);
    // This also catches a maximum of 0, which would otherwise be a divisor below. The value is the
    // share of health still missing: 40 of 100 with one heal of 30 under way gives 70, hence 0.3.
    if (std::fabs(maximum - h) < 1e-7f) return 0.0f;
    v *= 1.0f - h / maximum;
  }
  if (OneOf(id, kFinishers)) {
    const CGdAspectAttributesBase* health = Attribute(target, kGdAspectTypeHealth);
    if (IsFriendlyTo(target, *owner) || target.HasAbility(93) || !health) return 0.0f;
    float maximum = 0.0f;
    const float h = healthAfter(*health, maximum);
    const float amount = spell.HasParameter(9) ? spell.GetParameter(9, power, m_ownerLevel) : 0.0f;
    // The spell counts only if its amount covers the remaining health: with an amount of 50,
    // health of 50 passes and 51 does not. Without parameter 9 the amount is 0.
    if (h > amount) return 0.0f;
  }
  if (OneOf(id, kShadowStrikes) && !IsShadowFormFigure(target)) return 0.0f;
  if (OneOf(id, kShadowSpells) && IsShadowFormFigure(target)) return 0.0f;
  const uint8_t flags = spell.GetTargetFlags();
  if (IsAreaSpell(flags)) {
    const uint32_t kind = spell.GetKind();
    if (m_candidateCount == 0 && m_allyCount == 0) return 0.0f;
    // With too few targets for an area spell nothing is counted. A figure on the proper side,
    // friendly for kind 2 and not friendly for kind 1, gets 0.1, and one on the wrong side almost
    // nothing.
    if ((m_candidateCount == 1 && kind == 1) || (m_allyCount == 0 && kind == 2)) {
      if (figure) v *= IsFriendlyTo(target, *owner) == (kind == 2) ? 0.1f : 0.00001f;
    } else if (!((m_candidateCount > 50 && kind == 1) || (m_allyCount > 50 && kind == 2))) {
      // Each counted entity adds 0.02, so 10 give 0.2 and 50 give 1. That is why the branch is
      // skipped above 50, leaving v unscaled. Self spells use the totals already held, others
      // count around the target, which is itself left out.
      const CGdEntity* centre = &target;
      uint32_t n = 0;
      if (IsSelfSpell(flags)) {
        centre = owner;
        n = kind == 2 && id != 81 ? m_allyCount : m_candidateCount;
      } else {
        uint32_t allied = 0;
        uint32_t hostile = 0;
        CountAround(target, 5.0f, (flags & kTargetBuildings) ? 6 : 2, 0, true, allied, hostile);
        n = kind == 2 ? allied : hostile;
      }
      if (centre->GetCategory() == kGdCategoryFigure) {
        if (n == 0) {
          if (IsSelfSpell(flags)) return 0.0f;
          v *= 0.1f;
        } else {
          v *= static_cast<float>(n) * 0.02f;
        }
      }
    }
  }
  if (id == 243 && figure) {
    const auto* combat = static_cast<const CGdAspectCombat*>(figure->GetAspect(kGdAspectTypeCombat));
    if (!combat) return 0.0f;
    // A worker that is not fighting qualifies only while its current job is idle; having no job
    // chain or no job counts as not idle. Fighting workers and other tasks pass unchanged.
    if (figure->GetTask() == CGdFigure::kTaskWorker && !combat->IsFighting()) {
      const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
      const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
      if (!job || !job->IsIdle()) return 0.0f;
    }
  }
  if (OneOf(id, kUndeadBane)) {
    if (!figure) return 0.0f;
    if (!figure->HasAbility(54)) return v * 0.5f;
  }
  if (OneOf(id, kManaDrains)) {
    const auto* memory = static_cast<const CGdAspectSpellMemory*>(target.GetAspect(kGdAspectTypeSpellMemory));
    // Refused when the target is no caster, the owner's mana is full or the target's mana rounds
    // to 0 percent. A missing mana aspect on either side does not refuse.
    if (!memory || !memory->IsCaster()) return 0.0f;
    const CGdAspectAttributesBase* ownMana = Attribute(*owner, kGdAspectTypeMana);
    if (ownMana && ownMana->GetCurrent() >= ownMana->GetMaximum()) return 0.0f;
    const CGdAspectAttributesBase* mana = Attribute(target, kGdAspectTypeMana);
    if (mana && GetPercentRounded(*mana) == 0) return 0.0f;
  }
  if (OneOf(id, kByHealth)) {
    const CGdAspectAttributesBase* health = Attribute(target, kGdAspectTypeHealth);
    if (!health) return 0.0f;
    // The healthier the target, the higher the value: 80 percent gives 0.8 of v.
    return static_cast<float>(GetPercentRounded(*health)) * v * 0.01f;
  }
  if (OneOf(id, kManaUsers)) {
    if (!figure) return 0.0f;
    const CGdAspectAttributesBase* mana = Attribute(target, kGdAspectTypeMana);
    if (mana && target.HasAspect(kGdAspectTypeSpellMemory) && mana->GetMaximum() == 0.0f) return 0.0f;
  }
  return v;
}

// Takes the first corpse that replaces the record, not the best one, so the order of
// m_corpseTargets decides. Power stays 0 when the corpse spell is not in the spell list.
void CGdAspectCombat::EvaluateCorpseSpell() {
  float power = 0.0f;
  for (const auto& [id, p] : m_spellList) {
    if (id == m_corpseSpell) {
      power = p;
      break;
    }
  }
  SGdCombatRecord r;
  r.ResetTo100();
  const bool mayPursue = m_manualAttack || !(m_attributeFlags & (kAttrNarrowPursuit | kAttrNoPursuit));
  const CGdEntity* owner = GetOwner();
  const CResSpell* spell = CombatSpellsSpellRecord(m_corpseSpell);
  // Targets stay in the list; ranking adds none.
  for (size_t i = 0; i < m_corpseTargets.size(); ++i) {
    CGdEntityPositioned& corpse = *m_corpseTargets[i];
    const bool hostile = IsHostileTo(corpse, *owner);
    if (hostile && OneOf(m_corpseSpell, kCorpseFriends)) continue;
    if (m_corpseSpell == 125 && IsFriendlyTo(corpse, *owner)) continue;
    if (m_corpseSpell == 392 || m_corpseSpell == 393) {
      const auto* figure = dynamic_cast<const CGdFigure*>(&corpse);
      // The task test is an inclusive range, so it depends on the order of the task values between
      // kTaskHero and kTaskPet.
      if (!figure || figure->GetOwner() != owner->GetOwner() || figure->GetRace() != 47 ||
          figure->GetTask() < CGdFigure::kTaskHero || figure->GetTask() > CGdFigure::kTaskPet) {
        continue;
      }
    }
    bool replaced = false;
    // A human hero casts nothing by itself here and acts only through a rod, ranked as an attack.
    // For others the spell's own kind is passed in, so the kind comparison in EvaluateSpell cannot
    // fail.
    if (m_attributeFlags & kAttrHumanHero) {
      if (m_styleFlags & kStyleRod) replaced = EvaluateAttacks(corpse, r, mayPursue, false, hostile, false);
    } else if (spell) {
      replaced = EvaluateSpell(corpse, r, m_corpseSpell, power, spell->GetKind(), mayPursue, true, false);
    }
    if (replaced) break;
  }
}

// Sides are judged from this aspect's owner, not from the entity at the centre. The centre and
// neutral entities are not counted, and both outputs are reset first. With alive false it counts
// the dead, except those with a loot aspect.
void CGdAspectCombat::CountAround(CGdEntityPositioned& entity, float radius, uint32_t mask, uint32_t mask2,
                                  bool alive, uint32_t& allied, uint32_t& hostile) {
  allied = 0;
  hostile = 0;
  const CGdEntity* owner = GetOwner();
  CGdSpatialQuery query;
  const CGeoVector3& p = entity.GetWorldPosition();
  query.QueryCircle({p.x, p.z}, radius, SGdCategoryMask{mask, mask2});
  while (CGdEntityPositioned* e = query.Next()) {
    if (e == &entity || e->IsAlive() != alive) continue;
    if (!alive && e->HasAspect(kGdAspectTypeLoot)) continue;
    const int8_t relation = GdRelationOf(*e, *owner);
    if (relation < 0) {
      ++hostile;
    } else if (relation > 0) {
      ++allied;
    }
  }
}
