// A figure's side of a hit: the game's difficulty, its health, critical
// hits, the hate of both sides, the abilities that keep it alive, and its
// death. Of its own it draws once from the game's generator per hit (the
// critical-hit roll); the hooks draw what they draw.

#include <algorithm>
#include <memory>

#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainCriticalHit.h"
#include "gd/job/GdJobManager.h"

namespace {
constexpr uint32_t kAbilityKeepAvatarAlive = 90;
constexpr uint32_t kAbilityKnockedDown = 94;
constexpr uint32_t kAbilityInvulnerable = 95;
constexpr uint32_t kSpellCriticalStrike = 90;
constexpr uint32_t kSpellCriticalStrikeLater = 296;

float Scale(uint32_t difficulty, float easy, float hard, float veryHard) {
  switch (difficulty) {
    case kGdDifficultyEasy:
      return easy;
    case kGdDifficultyHard:
      return hard;
    case kGdDifficultyVeryHard:
      return veryHard;
    default:
      return 1.0f;
  }
}

void Multiply(SGdDamageList& damage, float factor) {
  for (SGdDamage& d : damage.damage) d.amount *= factor;
}

// Human players' figures take more on harder settings; the enemies of the
// first human player take less.
void ApplyDifficulty(const CGdFigure& figure, SGdDamageList& damage) {
  const CGtGameSettings* settings = GetGdGameSettings();
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!settings || !registry || settings->GetDifficulty() == kGdDifficultyNormal) return;
  const uint32_t difficulty = settings->GetDifficulty();
  if (const CGdPlayerBase* owner = GdGetPlayerById(figure.GetOwner()); owner && !owner->IsComputerPlayer()) {
    Multiply(damage, Scale(difficulty, 0.75f, 1.15f, 1.25f));
  }
  const CGdIdAdministration::EntityMap* players = registry->FindCategory(kGdCategoryPlayer);
  if (!players) return;
  for (const auto& [id, e] : *players) {
    const auto* player = dynamic_cast<const CGdPlayerBase*>(e);
    if (!player || player->IsComputerPlayer()) continue;
    if (player->GetTeam() != 255 && registry->GetTeamManager()->IsHostile(player->GetTeam(), figure.GetTeam())) {
      Multiply(damage, Scale(difficulty, 1.25f, 0.9f, 0.8f));
    }
    break;
  }
}

bool IsFighter(const CGdEntity& e) {
  return e.GetCategory() == kGdCategoryFigure || e.GetCategory() == kGdCategoryBuilding ||
         e.GetCategory() == kGdCategoryProjectile;
}

bool IsHostile(const CGdEntity& from, const CGdEntity& to) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry && registry->GetTeamManager()->IsHostile(from.GetTeam(), to.GetTeam());
}
}  // namespace

float CGdFigure::TakeDamage(uint32_t attackerId, uint32_t attackKind, SGdDamageList& damage) {
  CGdAspectHealth* health = GetAspectHealth();
  if (HasAbility(kAbilityInvulnerable)) return health ? health->GetCurrent() : 0.0f;
  CGdEntityPositioned::TakeDamage(attackerId, attackKind, damage);
  if (!IsAlive()) return 0.0f;
  ApplyDifficulty(*this, damage);
  NotifyHealthChanged(attackerId, attackKind, damage, 0);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* attacker = registry ? registry->GetEntity(attackerId) : nullptr;
  float amount = damage.Sum();
  // Hooks and listeners may have taken the aspect away.
  health = GetAspectHealth();
  if (health && HasAbility(kAbilityKeepAvatarAlive) && m_task == kTaskAvatar && amount >= health->GetCurrent()) {
    amount = health->GetCurrent() - 1.0f;
  }
  bool crit = false;
  if (health) {
    health->ModifyCurrent(-amount);
    crit = health->IsCriticalHit(amount);
  }
  if (HasAbility(kAbilityKnockedDown)) {
    const float maximum = health ? health->GetMaximum() : 0.0f;
    const float current = health ? health->GetCurrent() : 0.0f;
    if (maximum == 0.0f || static_cast<int32_t>(current * 100.0f / maximum + 0.5f) < 10) {
      if (health) health->SetCurrent(maximum * 10.0f * 0.01f);
      CGdAspectHate::RemoveFromAllHateLists(GetRef());
    }
  }
  const float maximum = health ? health->GetMaximum() : 0.0f;
  // A figure without a maximum feels any hit in full.
  const float share = maximum > 0.0f ? amount / maximum : 1.0f;
  if (attacker) {
    if (!crit) crit = attacker->HasSpell(kSpellCriticalStrike) || attacker->HasSpell(kSpellCriticalStrikeLater);
    if (IsFighter(*attacker) && attacker->IsAlive() && attacker != this && IsHostile(*attacker, *this)) {
      if (auto* hate = static_cast<CGdAspectHate*>(GetAspect(kGdAspectTypeHate))) {
        hate->AddAttacker(attacker->GetRef(), std::max(share, 1.0f));
      }
    }
  }
  health = GetAspectHealth();
  if (health && health->GetCurrent() != 0.0f) {
    CGdJobChain* chain = m_jobs->GetCurrentJobChain();
    if (crit && chain && chain->IsInterruptible()) {
      m_jobs->PushJobChain(std::make_unique<CGdJobChainCriticalHit>(this));
    }
    // The stun may have ended anything; the attacker is looked up again.
    attacker = registry ? registry->GetEntity(attackerId) : nullptr;
    if (attacker && IsFighter(*attacker) && attacker->IsAlive() && IsHostile(*attacker, *this)) {
      if (auto* hate = static_cast<CGdAspectHate*>(attacker->GetAspect(kGdAspectTypeHate))) {
        hate->AddVictim(GetRef(), std::min(share, 1.0f));
      }
    }
    return health->GetCurrent();
  }
  // Dead.
  if (auto* killer = dynamic_cast<CGdEntityPositioned*>(attacker)) killer->OnKill(this);
  const SGdPlugins& plugins = GdGetPlugins();
  for (size_t i = 0; i < GetAbilities().size(); ++i) {
    CGdAbilityBase* ability = GetAbilities()[i];
    if (ability->IsDeathSummoning() && plugins.deathSummon) plugins.deathSummon(*ability, *this);
  }
  GdFigureRemoveFromPlayerCounts(this);
  if (plugins.killFigure) {
    plugins.killFigure(*this);
  } else {
    // Without the job system's death handling the figure is only marked dead.
    m_flags |= kFlagDead;
  }
  return 0.0f;
}
