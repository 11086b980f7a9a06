/*
 * Pays the owner for a kill by running mana and health through the same steps, each with its own
 * value from the entry.
 */
#include "gd/ability/GdAbilityKillResult.h"

#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/entity/GdEntity.h"
#include "res/ResMain.h"

namespace {
enum : uint8_t { kCurrent = 0, kPermanent = 1 };
}  // namespace

void CGdAbilityKillResult::OnKill(CGdEntityPositioned* /*victim*/) {
  CGdEntity* owner = GetOwner();
  SResAbilityParameter p;
  if (!owner || !owner->IsAlive() || !CResMain::Instance()->KillResultParameterGet(GetType(), p)) return;
  const struct {
    uint16_t aspect;
    float value;
  } parts[] = {{kGdAspectTypeMana, p.GetFloatA()}, {kGdAspectTypeHealth, p.GetFloatB()}};
  for (const auto& part : parts) {
    // The cast is unchecked and relies on both aspects being attribute aspects; an absent one is
    // skipped.
    auto* attribute = static_cast<CGdAspectAttributesBase*>(owner->GetAspect(part.aspect));
    if (!attribute || part.value == 0.0f) continue;
    // The value is a percentage of the maximum: 5 with a maximum of 200 gives 10.
    const float amount = attribute->GetMaximum() * part.value * 0.01f;
    if (p.Kind == kCurrent) {
      attribute->ModifyCurrent(amount);
    } else if (p.Kind == kPermanent) {
      attribute->ModifyBuff(amount);
    }
  }
}
