// What the combat aspect knows of its owner before a scan: the kind of
// fighter (AttributeFlags), what it can do in this trigger (StyleFlags), its
// ready spells in random order, and the spell effects that forbid or force
// a fight.

#include <vector>

#include "gd/aspect/GdAspectAttackable.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellBase.h"
#include "res/ResMain.h"

namespace {
constexpr uint32_t kAbilityCatapult = 93;
constexpr uint32_t kCombatOwnerAbilitySeesShadows = 102;
constexpr uint32_t kCombatOwnerSpellUnattackableByTeams = 449;
// A mask over m_attributeFlags, not m_styleFlags. PrepareScan clears these bits together under
// certain spell effects, and the loss lasts until UpdateAttributeFlags next works the flags out
// again.
constexpr uint32_t kPursuitBits = 0x10 | 0x20 | 0x100;

// Merely knowing one of these spells is enough for kStyleSupport: Refresh asks before it looks at
// the record or at readiness. The style cuts the rank of the owner's plain attacks to a tenth in
// EvaluateAttacks.
bool IsSupportSpell(uint32_t id) {
  switch (id) {
    case 2:
    case 52:
    case 53:
    case 66:
    case 264:
    case 271:
    case 337:
    case 401:
      return true;
    default:
      return false;
  }
}

// Unlike a support spell, one of these counts only once it has a record and, if Refresh was told
// to check, is ready.
bool IsCorpseSpell(uint32_t id) {
  switch (id) {
    case 106:
    case 107:
    case 108:
    case 109:
    case 125:
    case 202:
    case 267:
    case 326:
    case 339:
    case 392:
    case 393:
    case 424:
      return true;
    default:
      return false;
  }
}

// SpellGet hands out a reference and so cannot say that an id is unknown; here that case becomes
// null. The record belongs to the resource data, not to the caller.
const CResSpell* SpellRecord(uint32_t id) {
  const CResMain& data = *CResMain::Instance();
  return data.SpellExists(id) ? &data.SpellGet(id) : nullptr;
}
}  // namespace

// Works out every flag afresh except the two pet perception bits, which nothing here can derive
// and which are therefore carried over from the old value.
void CGdAspectCombat::UpdateAttributeFlags() {
  uint32_t flags = m_attributeFlags & (kAttrPetPerception | kAttrPetPerceptionOwnHate);
  CGdEntity* owner = GetOwner();
  if (owner->HasAbility(kAbilityCatapult)) flags |= kAttrCatapult;
  if (CGdFigure* figure = OwnerFigure()) {
    flags |= kAttrFigure;
    // Without an owning player neither the human nor the AI bit is set, and a figure with an
    // ordinary task then gets no limit on pursuit here.
    const CGdPlayerBase* player = figure->GetOwner() ? GdGetPlayerById(figure->GetOwner()) : nullptr;
    if (player) {
      if (player->GetCategory() == kGdCategoryPlayer) {
        flags |= kAttrHumanUnit;
      } else if (player->GetCategory() == kGdCategoryAiClan) {
        flags |= kAttrAiUnit;
      }
    }
    const bool human = (flags & kAttrHumanUnit) != 0;
    const bool forced = figure->IsGotoWalkModeThreeOrFive();
    switch (figure->GetTask()) {
      case CGdFigure::kTaskWorker:
        flags |= kAttrNarrowPursuit | kAttrNoPursuit | kAttrHateOnly;
        break;
      case CGdFigure::kTaskAvatar:
        if (human) {
          uint32_t mode = 1;
          // Flag 1 on the player keeps mode 1. Otherwise the RPG record decides, and a missing
          // record counts as mode 3. Mode 1 narrows pursuit, 3 limits it by distance, and another
          // value such as 2 forbids it. The human bit implies that player is not null.
          if (!player->HasFlags(1)) {
            const IGdRPGRecord* rpg = player->GetRPGData();
            mode = rpg ? rpg->GetAvatarThirdPersonAttackMode() : 3;
          }
          if (mode == 1) {
            if (!forced) flags |= kAttrNarrowPursuit;
          } else if (mode == 3) {
            flags |= kAttrThirdPersonLimited;
          } else {
            flags |= kAttrNoPursuit;
          }
          flags |= kAttrAvatarHuman | kAttrHumanHero;
        }
        break;
      case CGdFigure::kTaskHero:
        if (human) {
          if (!forced) flags |= kAttrNarrowPursuit;
          flags |= kAttrHumanHero;
        }
        break;
      default:
        if (player) {
          if (human) {
            if (!forced) flags |= kAttrNarrowPursuit;
          } else {
            flags |= kAttrAiMinion;
          }
        }
        break;
    }
  } else {
    // An owner that is not a figure may not pursue at all. A building becomes a tower either by
    // its type or by knowing at least one spell, and a tower gets its own visual range and uses it
    // for aggro too.
    flags |= kAttrNoPursuit;
    if (const auto* building = dynamic_cast<const CGdBuilding*>(owner)) {
      flags |= kAttrBuilding;
      const auto* memory = static_cast<const CGdAspectSpellMemory*>(owner->GetAspect(kGdAspectTypeSpellMemory));
      if (GdIsAttackingBuildingType(*building) || (memory && !memory->GetSpells().empty())) flags |= kAttrTower;
    }
  }
  m_attributeFlags = flags;
}

// Order matters: ClearScanState empties the style flags and the spell list that the rest fills,
// and UpdateAttributeFlags must have set kAttrHumanHero before the choice between rods and spell
// memory. With checkSpells false, every known spell that has a record is listed, ready or not.
void CGdAspectCombat::Refresh(bool checkSpells) {
  ClearScanState();
  m_combat.Clear();
  m_bestTargetSet = 0;
  m_bestAttackSet = 0;
  UpdateAttributeFlags();
  m_refreshStep = GdCurrentStep();
  CGdEntityPositioned* owner = OwnerPositioned();
  CGdFigure* figure = OwnerFigure();
  // Stays zero for an owner that is neither figure nor building. GetLevelFactor takes zero as "no
  // comparison", and the power of its spells becomes zero too.
  m_ownerLevel = (owner->GetCategory() == kGdCategoryFigure || owner->GetCategory() == kGdCategoryBuilding)
                     ? owner->GetLevel()
                     : 0;
  if (figure && (figure->GetFlags() & CGdFigure::kFlagCombatMode)) m_styleFlags |= kStyleCombatMode;
  // Compares the whole value, so a state holding anything besides kStatePursuing is left as it is.
  if (m_stateFlags == kStatePursuing) SetState(kStateEngaged);
  // The attacker counted by the last hand-off is counted again by the next.
  if (auto* target = dynamic_cast<CGdFigure*>(m_bestCombat.Target.GetEntity()); target && target->IsAlive()) {
    if (!target->HasSpell(kCombatOwnerSpellUnattackableByTeams)) {
      if (auto* attackable = static_cast<CGdAspectAttackable*>(target->GetAspect(kGdAspectTypeAttackable))) {
        attackable->RemoveAttackers(1);
      }
    }
  }
  if (figure && (figure->GetFlags() & CGdFigure::kFlagShadow)) m_styleFlags |= kStyleShadowForm;
  if (owner->HasAbility(kCombatOwnerAbilitySeesShadows)) m_styleFlags |= kStyleSeesShadows;

  std::vector<std::pair<uint32_t, float>> ready;
  // Heroes and avatars of a human player are judged by their rods alone. Their spell memory is not
  // read, so m_spellList stays empty and the mana fields stay zero.
  if (m_attributeFlags & kAttrHumanHero) {
    if (figure) {
      for (const CGtAttack& a : figure->GetAttackManager().GetAttacks()) {
        if (a.WeaponType != 9) continue;
        m_styleFlags |= kStyleRod;
        if (a.RodSpell == 197 || a.RodSpell == 200) {
          m_styleFlags |= kStyleCorpses;
          m_corpseSpell = a.RodSpell;
        } else if (a.RodSpell == 199 || a.RodSpell == 245) {
          m_styleFlags |= kStyleSupport;
        }
      }
    }
  } else if (const auto* memory =
                 static_cast<const CGdAspectSpellMemory*>(owner->GetAspect(kGdAspectTypeSpellMemory))) {
    // Read before the loop because IsSpellReady compares costs with m_manaValue. An owner without
    // a mana aspect keeps zero and passes only spells that cost nothing.
    if (const auto* mana = static_cast<const CGdAspectAttributesBase*>(owner->GetAspect(kGdAspectTypeMana))) {
      m_manaLevel = GetPercentRounded(*mana);
      m_manaValue = mana->GetCurrent();
    }
    if (!memory->GetSpells().empty()) m_styleFlags |= kStyleHasSpells;
    for (const auto& [id, entry] : memory->GetSpells()) {
      const CResSpell* record = SpellRecord(id);
      if (IsSupportSpell(id)) m_styleFlags |= kStyleSupport;
      // Spells the game data lacks are never cast.
      if (!record) continue;
      const float power = static_cast<float>(m_ownerLevel) * entry.PowerFactor;
      if (checkSpells && !IsSpellReady(id, *memory)) continue;
      m_styleFlags |= record->GetKind() == 1 ? kStyleHostileSpell : kStyleFriendlySpell;
      ready.emplace_back(id, power);
      if (id == 118 || id == 175) m_styleFlags |= kStyleShadowStriker;
      if (IsCorpseSpell(id)) {
        m_styleFlags |= kStyleCorpses;
        // With several corpse spells ready, the last one in the memory's order stays. Scan uses it
        // to choose which corpses to collect.
        m_corpseSpell = id;
      }
      if (id == 115) m_styleFlags |= kStyleShadow115;
      if (id == 116) m_styleFlags |= kStyleShadow116;
      if (id == 117) m_styleFlags |= kStyleShadow117;
    }
  }
  // The order in which spells are tried is drawn: peers draw alike.
  if (!ready.empty()) {
    CGtRandom& random = GdRequireRandom("CGdAspectCombat::Refresh");
    while (!ready.empty()) {
      // One draw for each spell, the last one included: three spells ask for Next(2), Next(1) and
      // Next(0). Leaving out the draw for a single remaining spell would change the sequence of
      // calls that peers must share.
      const uint16_t k = random.Next(static_cast<uint16_t>(ready.size() - 1));
      m_spellList.push_back(ready[k]);
      ready.erase(ready.begin() + k);
    }
  }
}

// Reads m_ownerLevel and m_manaValue, so Refresh must have filled both. An id without a record is
// not ready.
bool CGdAspectCombat::IsSpellReady(uint32_t spellId, const CGdAspectSpellMemory& memory) const {
  if (memory.HasSpell(spellId) && memory.IsCoolingDown(spellId)) return false;
  if (memory.IsSpellBlocked(spellId)) return false;
  const CResSpell* record = SpellRecord(spellId);
  if (!record) return false;
  if ((m_styleFlags & kStyleRestricted) && record->GetInstantCast() == 0) return false;
  if (record->HasParameter(3)) {
    // A spell that is not in the memory is priced with a factor of 1. At level 20 a factor of 1.5
    // gives power 30, at which the cost is looked up. A cost equal to the mana left still passes.
    const float factor = memory.HasSpell(spellId) ? memory.GetSpell(spellId).PowerFactor : 1.0f;
    const float power = static_cast<float>(m_ownerLevel) * factor;
    if (record->GetParameter(3, power, m_ownerLevel) > m_manaValue) return false;
  }
  return true;
}

// Must follow Refresh, which resets the flags and the spell list that this method then trims.
// False means that the owner should not scan now: it is talking, at work, or has just acted on a
// spell effect.
bool CGdAspectCombat::PrepareScan(bool normal) {
  CGdFigure* figure = OwnerFigure();
  if ((m_attributeFlags & kAttrAvatarHuman) && figure) {
    const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
    if (chain && (chain->GetType() == kGdJobChainTalk || chain->GetType() == kGdJobChainScriptTalk)) return false;
  }
  // A worker is held back only while its current job is not idle, and only in a normal call.
  if (normal && figure && figure->GetTask() == CGdFigure::kTaskWorker) {
    const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
    const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
    if (job && !job->IsIdle()) return false;
  }
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return true;
  const CGdEntity* owner = GetOwner();
  // Ending a spell or attacking changes the list: walk a copy.
  const std::vector<SGdSpellEntry> spells = owner->GetSpellList();
  for (const SGdSpellEntry& entry : spells) {
    auto* spell = dynamic_cast<CGdSpellBase*>(registry->GetEntity(entry.spellEntityId));
    if (!spell) continue;
    switch (entry.spellId) {
      case 49:
      case 243:
      case 320:
        m_styleFlags |= kStyleTurned;
        m_attributeFlags &= ~kPursuitBits;
        break;
      case 95: {
        const auto* force = dynamic_cast<const IGdCombatForceSpell*>(spell);
        if (!normal || !force) break;
        const CGdTarget target = force->GetForceTarget();
        if (!target.IsValid() || !IsUserTargetValid(target)) break;
        const int32_t mode = force->GetForceMode();
        // Modes 0 to 2 only steer the choice: hate is added, 300 for mode 2 and 3000 for the
        // others, the target is noted, and the walk goes on. Another mode attacks at once and ends
        // the preparation.
        if (mode >= 0 && mode <= 2) {
          if (CGdAspectHate* hate = OwnerHate()) hate->AddHate(target.ref, mode == 2 ? 300.0f : 3000.0f);
          m_bestCombat.Target.ref = target.ref;
          break;
        }
        // Read before AttackTarget, since attacking can end spells and this one may be gone
        // afterwards.
        const uint32_t flag = force->GetForceFlag();
        AttackTarget(target, true);
        if (flag != 0) m_userTarget = CGdTarget();
        return false;
      }
      case 127:
      case 279:
        m_styleFlags |= kStyleSilenced;
        // Emptying the list drops the spells Refresh collected; the silenced bit makes
        // EvaluateAttacks refuse ranged attacks and rod spells as well.
        m_spellList.clear();
        m_attributeFlags &= ~kPursuitBits;
        break;
      case 161: {
        const auto* mark = dynamic_cast<const IGdCombatMarkSpell*>(spell);
        // A mark that names its own bearer is ended, and this round goes without a scan.
        if (mark && mark->GetMarkedEntityId() == owner->GetId()) {
          spell->End();
          return false;
        }
        break;
      }
      case 168:
      case 319:
        m_attributeFlags &= ~kPursuitBits;
        m_styleFlags |= kStyleRestricted;
        break;
      case 94:
        m_styleFlags |= kStyleRestricted;
        break;
      default:
        break;
    }
  }
  return true;
}

// Leaves the attribute flags, the user's target and the last chosen record alone. Everything else
// a scan gathers goes, so it must run before a scan is set up and not in the middle of one.
void CGdAspectCombat::ClearScanState() {
  m_candidateCount = 0;
  m_beyondAggroCount = 0;
  m_allyCount = 0;
  m_weightSum = 0.0f;
  m_refreshStep = 0;
  m_corpseSpell = 0;
  m_manaLevel = 0;
  m_manaValue = 0.0f;
  m_ownerLevel = 0;
  m_leashExceeded = 0;
  m_spellList.clear();
  m_nearby.clear();
  m_corpseTargets.clear();
  m_specialList.clear();
  m_normalList.clear();
  m_blockedSeen.clear();
  m_meleePenaltyStrong = 0;
  m_meleePenaltyWeak = 0;
  m_styleFlags = 0;
  // A squared range cannot be negative, so -1 marks both ranges as not yet worked out. The first
  // use in a scan fills them in.
  m_scanLeashSquared = -1.0f;
  m_scanAggroSquared = -1.0f;
  m_bestValid = {};
  m_userValid = {};
}
