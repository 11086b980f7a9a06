/*
 * Makes the living figures of a running game cast spells from a mix, at one of two paces. Orders
 * works from the step and a figure's position among the living and keeps nothing between calls.
 * PacedOrders works from the figure's id and the due step and cast count that the caller keeps in
 * SPace, so deaths of others do not shift a figure's turn. Both copy the ids first, look each
 * figure up again before its cast, aim through NearestEnemyOf and cast nothing when no enemy is in
 * sight.
 */
#include "support/GdTestSpellBattle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "res/ResMain.h"
#include "res/ResSpell.h"
#include "support/GdTestGame.h"
#include "content/GdTestProtectSummon.h"
#include "content/GdTestSpellArena.h"

namespace {
constexpr float kTestSpellBattleSight = 25.0f;
constexpr uint32_t kEvery = 7;

CGdEntityPositioned* NearestEnemyOf(const CGdEntityPositioned& from) {
  CCollectorEnemy enemies(from.GetTeam());
  // Kept for the next look: every caster looks each step it casts.
  thread_local std::vector<SGdSpellTarget> found;
  // The vector outlives the call, so without this an enemy of an earlier caster could be returned
  // from the front.
  found.clear();
  const CGeoVector3& p = from.GetWorldPosition();
  enemies.Collect({p.x, p.z}, kTestSpellBattleSight, 1, found, 1u << kGdCategoryFigure);
  return found.empty() ? nullptr : found.front().entity;
}
}  // namespace

namespace gdtest {
// Built on the first call and alive until the program ends, which CTestSpellBattle needs because
// it keeps only a pointer to the mix. The order counts, as casters walk through the list entry by
// entry. No entry here is marked as bringing figures, so a figure cap has no effect on this mix.
const std::vector<SGdTestSpellUse>& SpellMixArea() {
  using U = SGdTestSpellUse;
  static const std::vector<SGdTestSpellUse> mix{
      {kSpellAreaPain, U::kPoint},        {kSpellFrailty, U::kEnemy},        {kSpellBitingWrath, U::kSelf},
      {kSpellThunderFlash, U::kPoint},    {kSpellHypnotize, U::kEnemy},      {kSpellFrenzyArena, U::kSelf},
      {kSpellAreaHeal, U::kSelf},         {kSpellMarkOfDraveth, U::kEnemy},  {kSpellBerserk, U::kSelf},
      {kSpellAreaShock, U::kPoint},       {kSpellSlowWalk, U::kEnemy},       {kSpellDeathblows, U::kSelf},
      {kSpellBenefaction, U::kSelf},      {kSpellManaFrost, U::kEnemy},      {kSpellCombatShooting, U::kSelf},
      {kSpellExtinct, U::kPoint},         {kSpellFireBreath, U::kEnemy},     {kSpellTrueshot, U::kSelf},
      {kSpellShakingEarth, U::kPoint},    {kSpellAcidBreath, U::kEnemy},     {kSpellScythe, U::kSelf},
      {kSpellManaFreezeArea, U::kPoint},  {kSpellFireStorm, U::kEnemy},      {kSpellBloodFreeze, U::kSelf},
      {kSpellAreaHypnotize, U::kPoint},   {kSpellFireBreathThree, U::kEnemy}, {kSpellPoisonSting, U::kSelf},
      {kSpellAreaDecay, U::kPoint},       {kSpellStun, U::kSelf},            {kSpellInvisible, U::kSelf},
      {kSpellAreaShield, U::kSelf},       {kSpellFastWalk, U::kSelf},        {kSpellSteadfast, U::kSelf},
      {kSpellWarCry403, U::kSelf},        {kSpellRapidFire, U::kSelf},       {kSpellReserve, U::kSelf},
      {kSpellRavage, U::kSelf},           {kSpellWillPowerArea, U::kSelf},   {kSpellDegeneration, U::kPoint},
      {kSpellSilenceArea, U::kPoint},     {kSpellPeace, U::kSelf},           {kSpellAreaLifeTap, U::kPoint},
  };
  return mix;
}

const std::vector<SGdTestSpellUse>& SpellMixSummon() {
  using U = SGdTestSpellUse;
  // A third value of true marks a spell that brings figures, which Orders passes over once the cap
  // is reached. A new summoning entry without it would slip past the cap.
  static const std::vector<SGdTestSpellUse> mix{
      {kSpellElementalShield, U::kSelf},  {kSpellCharmP, U::kEnemy},         {kSpellPetManaBound, U::kSelf, true},
      {kSpellEndure, U::kSelf},           {kSpellAmok, U::kEnemy},           {kSpellPetAssisting, U::kSelf, true},
      {kSpellChannelDamage, U::kSelf},    {kSpellTauntAnnounced, U::kEnemy}, {kSpellRaiseDead, U::kPoint, true},
      {kSpellVoodoo, U::kSelf},           {kSpellTaunt, U::kEnemy},          {kSpellResurrect, U::kPoint, true},
      {kSpellRiposte, U::kSelf},          {kSpellBloodCurse, U::kEnemy},     {kSpellEvade, U::kSelf},
      {kSpellBloodOfAncestors, U::kSelf}, {kSpellGrandMasterCharm, U::kEnemy}, {kSpellHolyRevenge, U::kSelf},
      {kSpellSummonLimited, U::kEnemy, true}, {kSpellEdgedArmor, U::kSelf}, {kSpellRedCloud, U::kSelf},
  };
  return mix;
}
}  // namespace gdtest

uint32_t CTestSpellBattle::Step() {
  Orders(m_game->GetStep(), *m_mix, m_figureCap);
  return m_game->Step();
}

void CTestSpellBattle::Orders(uint32_t step, const std::vector<SGdTestSpellUse>& mix, uint32_t figureCap) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Ids rather than pointers, since a cast can add figures to the registry or remove them while
  // the orders are still being given. Newcomers get their first turn in a later call.
  std::vector<uint32_t> actors;
  if (const auto* figures = registry->FindCategory(kGdCategoryFigure)) {
    for (const auto& [id, e] : *figures) {
      if (e->IsAlive()) actors.push_back(id);
    }
  }
  // Decided once from the count before any cast, so the summons of a single step can still carry
  // the number past the cap. With a cap of 0 this stays false.
  const bool capped = figureCap != 0 && actors.size() >= figureCap;
  uint32_t index = 0;
  for (uint32_t id : actors) {
    ++index;
    if ((step + index) % kEvery != 0) continue;
    // An earlier cast of this step may have removed or killed it.
    auto* actor = dynamic_cast<CGdEntityPositioned*>(registry->GetEntity(id));
    if (!actor || !actor->IsAlive()) continue;
    CGdEntityPositioned* enemy = NearestEnemyOf(*actor);
    if (!enemy) continue;
    // Moves each position one entry on per turn: position 1 casts entry 13 / 7 + 1 = 2 at step 13
    // and entry 20 / 7 + 1 = 3 at step 20. The mix must not be empty, as its size is the divisor.
    const SGdTestSpellUse& use = mix[(step / kEvery + index) % mix.size()];
    if (capped && use.bringsFigures) continue;
    // The caster itself is the default target, which kSelf keeps and the two other aims replace.
    CGdTarget target = actor->GetTarget();
    if (use.aim == SGdTestSpellUse::kEnemy) target = enemy->GetTarget();
    if (use.aim == SGdTestSpellUse::kPoint) {
      const CGeoVector3& at = enemy->GetWorldPosition();
      target = CGdTarget::AtPoint({at.x, at.z});
    }
    GdCreateSpellById(actor->GetId(), actor->GetTeam(), 1.0f, use.spellId, target);
  }
}

void CTestSpellBattle::PacedOrders(uint32_t step, const std::vector<SGdTestSpellUse>& mix, SPace& pace) {
  constexpr uint32_t kLookAgain = 10;
  CGdIdAdministration* registry = GetGdIdAdministration();
  std::vector<uint32_t> actors;
  if (const auto* figures = registry->FindCategory(kGdCategoryFigure)) {
    for (const auto& [id, e] : *figures) {
      if (e->IsAlive()) actors.push_back(id);
    }
  }
  const CResMain& data = *CResMain::Instance();
  for (uint32_t id : actors) {
    // Inserts only for an id not seen before, so later calls find the stored values unchanged.
    // With the default recast of 100, figure 250 first seen at step 0 is due at step 50. A
    // defaultRecast of 0 would divide by zero.
    auto it = pace.next.try_emplace(id, step + id % pace.defaultRecast, 0).first;
    // References into the map entry, so the changes below last until the next call.
    auto& [due, casts] = it->second;
    if (due > step) continue;
    auto* actor = dynamic_cast<CGdEntityPositioned*>(registry->GetEntity(id));
    if (!actor || !actor->IsAlive()) continue;
    CGdEntityPositioned* enemy = NearestEnemyOf(*actor);
    if (!enemy) {
      // Only the due step moves. The cast count stays, so the figure does not skip a spell of the
      // mix for want of an enemy.
      due = step + kLookAgain;
      continue;
    }
    // The id shifts the starting entry, so figures with neighbouring ids begin with different
    // spells.
    const SGdTestSpellUse& use = mix[(id + casts) % mix.size()];
    ++casts;
    CGdTarget target = actor->GetTarget();
    if (use.aim == SGdTestSpellUse::kEnemy) target = enemy->GetTarget();
    if (use.aim == SGdTestSpellUse::kPoint) {
      const CGeoVector3& at = enemy->GetWorldPosition();
      target = CGdTarget::AtPoint({at.x, at.z});
    }
    const float cooldownMs =
        data.SpellExists(use.spellId) ? data.SpellGet(use.spellId).GetParameter(7, 1.0f, 0) : 0.0f;
    // Turns milliseconds into steps of 100 ms, rounded down: 2550 ms gives 25 steps. Negative
    // values become 0, and anything under 100 ms also gives 0, which selects the default recast
    // below.
    const auto recast = static_cast<uint32_t>(std::max(0.0, std::trunc(static_cast<double>(cooldownMs) * 0.01)));
    due = step + (recast > 0 ? recast : pace.defaultRecast);
    GdCreateSpellById(actor->GetId(), actor->GetTeam(), 1.0f, use.spellId, target);
  }
}
