/*
 * Decides whether a spell may land on its target and creates the spell objects for it. GdCastSpell
 * resolves the caster, takes the cost if asked to, puts the target through GdSpellStackCheck and
 * then creates one spell, or one for each living target that a salvo ability supplies. The cost
 * comes before the stacking check, so a cast refused by the rule has already been paid for.
 * GdIsCastAllowed gives the answer of the same check without casting.
 */
#include "gd/spell/GdCastSpell.h"

#include <vector>

#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTarget.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"
#include "res/ResMain.h"

namespace {
constexpr uint32_t kSpellNeverWidened = 38;

bool CastsWithoutMemory(uint32_t spellId) { return spellId == 38 || spellId == 76 || spellId == 390; }

void CreateSpell(uint32_t casterId, uint8_t team, float power, uint32_t spellId, const CGdTarget& target) {
  GdCreateSpellById(casterId, team, power, spellId, target);
}
}  // namespace

uint32_t GdSpellStackCheck(uint32_t spellId, float power, const CGdTarget& target) {
  if (target.ref.category == kGdCategoryWorld) return kGdSpellStackFree;
  const CResMain& data = *CResMain::Instance();
  // An unknown spell gets rule 0 and so counts as free here; GdCastSpell has turned such ids away
  // before it asks.
  const uint32_t rule = data.SpellExists(spellId) ? data.SpellGet(spellId).GetStackingRule() : 0;
  if (rule == 2) return kGdSpellStackStacks;
  if (rule != 1 && rule != 3) return kGdSpellStackFree;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* entity = registry ? registry->GetEntityByRef(target.ref) : nullptr;
  if (!entity) return kGdSpellStackRefused;
  std::vector<uint32_t> ids;
  if (!entity->GetSpellsById(spellId, ids)) return kGdSpellStackNotThere;
  // Only the first spell found is examined, and one that is not a CGdSpellBase does not stand in
  // the way.
  const auto* first = dynamic_cast<const CGdSpellBase*>(registry->GetEntity(ids.front()));
  if (!first) return kGdSpellStackFree;
  if (rule == 3) return kGdSpellStackRefused;
  // Equal power passes: a spell of power 5 on the target refuses a new one of 4 but lets another 5
  // through.
  return first->GetSpellPower() > power ? kGdSpellStackRefusedStronger : kGdSpellStackNotThere;
}

bool GdIsCastAllowed(uint32_t spellId, float power, const CGdTarget& target) {
  const uint32_t r = GdSpellStackCheck(spellId, power, target);
  return r == kGdSpellStackFree || r == kGdSpellStackNotThere || r == kGdSpellStackStacks;
}

void GdCastSpell(uint32_t casterId, uint32_t spellId, float power, const CGdTarget& target, uint32_t useMemory) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Ids come from commands and scripts: a caster or spell that does not
  // exist casts nothing.
  CGdEntity* caster = registry ? registry->GetEntity(casterId) : nullptr;
  if (!caster || !CResMain::Instance()->SpellExists(spellId)) return;
  const uint8_t team = caster->GetTeam();
  if (useMemory != 0) {
    auto* memory = static_cast<CGdAspectSpellMemory*>(caster->GetAspect(kGdAspectTypeSpellMemory));
    if (!memory) return;
    if (!memory->HasSpell(spellId) && !CastsWithoutMemory(spellId)) return;
    // PayCast is the last of the memory tests, so a spell the caster may not cast costs nothing.
    if (!memory->PayCast(spellId, power, true)) return;
  }
  const uint32_t stack = GdSpellStackCheck(spellId, power, target);
  if (stack == kGdSpellStackRefusedStronger) {
    CGdEntity* victim = registry->GetEntityByRef(target.ref);
    if (auto* hate = victim ? static_cast<CGdAspectHate*>(victim->GetAspect(kGdAspectTypeHate)) : nullptr) {
      hate->AddHate20(caster->GetRef());
    }
    registry->NotifyEntityEffect(caster, victim, spellId);
    return;
  }
  // Unlike the refusal by a stronger spell, this one ends without hate or notice.
  if (stack == kGdSpellStackRefused) return;
  std::vector<uint32_t> salvo;
  if (spellId != kSpellNeverWidened) {
    for (size_t i = 0; i < caster->GetAbilities().size(); ++i) {
      CGdAbilityBase* ability = caster->GetAbilities()[i];
      // The first salvo ability ends the search, whether or not it finds targets; with none found
      // the spell goes to the original target below.
      if (!ability->IsSalvoSpells()) continue;
      if (const GdSalvoTargetCollector collect = GdGetPlugins().collectSalvoTargets) {
        collect(*ability, registry->GetEntityByRef(target.ref), spellId, salvo);
      }
      break;
    }
  }
  if (salvo.empty()) {
    CreateSpell(casterId, team, power, spellId, target);
    return;
  }
  for (uint32_t id : salvo) {
    const CGdEntity* e = registry->GetEntity(id);
    // Each id is looked up when its turn comes, so a target that is gone or dead by then is passed
    // over.
    if (e && e->IsAlive()) CreateSpell(casterId, team, power, spellId, e->GetTarget());
  }
}

void GdPaySpellCost(uint32_t casterId, uint32_t spellId, float power) {
  CGdAspectSpellMemory::PayForCast(casterId, spellId, power);
}
