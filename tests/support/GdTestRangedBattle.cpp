/*
 * Starts arrows, spells and tower shots for a running game from nothing but the step number and
 * the registry. Step gives the orders first and then advances the game, so the orders see the
 * state before that step. Orders lists the living figures, lets a sixth of the positions act, and
 * looks up each actor's nearest enemy figure through NearestEnemy. No state is kept between calls,
 * so the same step and the same entities give the same orders.
 */
#include "support/GdTestRangedBattle.h"

#include <vector>

#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdProjectile.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "res/GtAttack.h"
#include "support/GdTestGame.h"
#include "content/GdTestGameData.h"

namespace {
constexpr float kSight = 25.0f;

CGdEntityPositioned* NearestEnemy(const CGdEntityPositioned& from) {
  CCollectorEnemy enemies(from.GetTeam());
  std::vector<SGdSpellTarget> found;
  const CGeoVector3& p = from.GetWorldPosition();
  enemies.Collect({p.x, p.z}, kSight, 1, found, 1u << kGdCategoryFigure);
  return found.empty() ? nullptr : found.front().entity;
}

CGtAttack Bow() {
  CGtAttack attack;
  attack.WeaponType = 3;
  attack.Damage.push_back({kGdDamageWeapon, 2.0f, 5.0f});
  return attack;
}
}  // namespace

uint32_t CTestRangedBattle::Step() {
  Orders(m_game->GetStep());
  return m_game->Step();
}

void CTestRangedBattle::Orders(uint32_t step) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  uint32_t index = 0;
  // The list is complete before the first order, so figures that appear during the orders wait for
  // a later call.
  std::vector<CGdEntityPositioned*> actors;
  if (const auto* figures = registry->FindCategory(kGdCategoryFigure)) {
    for (const auto& [id, e] : *figures) {
      if (e->IsAlive()) actors.push_back(static_cast<CGdEntityPositioned*>(e));
    }
  }
  for (CGdEntityPositioned* actor : actors) {
    ++index;
    // Spreads the load: position 2 acts at steps 4, 10 and 16, as 10 + 2 = 12 divides by 6.
    if ((step + index) % 6 != 0) continue;
    CGdEntityPositioned* enemy = NearestEnemy(*actor);
    if (!enemy) continue;
    const uint8_t team = actor->GetTeam();
    // The role follows from the position among the living: 1, 4 and 5 shoot, 2 casts the second
    // pair, 3 the last. A death earlier in the list shifts the roles behind it.
    switch (index % 4) {
      case 0:
      case 1:
        GdLaunchArrow(1, actor->GetId(), team, enemy->GetTarget(), Bow());
        break;
      case 2: {
        const CGeoVector3& at = enemy->GetWorldPosition();
        GdCreateSpellById(actor->GetId(), team, 1.0f, gdtest::kSpellFireBall, CGdTarget::AtPoint({at.x, at.z}));
        GdCreateSpellById(actor->GetId(), team, 1.0f, gdtest::kSpellIceCometDOT, enemy->GetTarget());
        break;
      }
      default:
        GdCreateSpellById(actor->GetId(), team, 1.0f, gdtest::kSpellFireBallDOT, enemy->GetTarget());
        GdCreateSpellById(actor->GetId(), team, 1.0f, gdtest::kSpellRock, enemy->GetTarget());
        break;
    }
  }
  if (step % 10 == 0) {
    const auto* buildings = registry->FindCategory(kGdCategoryBuilding);
    if (buildings && !buildings->empty()) {
      auto* tower = static_cast<CGdEntityPositioned*>(buildings->begin()->second);
      if (CGdEntityPositioned* enemy = NearestEnemy(*tower)) {
        GdLaunchSpellProjectile(kGdProjectileTowerArrow, tower->GetId(), tower->GetTeam(), enemy->GetTarget(), 12.0f,
                                gdtest::kSpellTowerArrow, 1.0f, 0, 0);
      }
    }
  }
}
