/*
 * Heals figures over time and judges whether a hit is critical. The fresh constructor arms a first
 * trigger for figures; from then on Trigger heals once through Regenerate and arms the next one,
 * so the chain keeps itself alive. Current and maximum health, and the count that switches
 * regeneration off, come from the attributes base.
 */
#include "gd/aspect/GdAspectHealth.h"


#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"

CGdAspectHealth::CGdAspectHealth(CGdEntity* owner, float base, float equip, float buff)
    : CGdAspectAttributesBase(owner, kGdAspectTypeHealth, base, equip, buff) {
  // Buildings never regenerate.
  if (owner && owner->GetCategory() == kGdCategoryFigure) ScheduleRegeneration(kTriggerRegenerate);
}

CGdAspectHealth::CGdAspectHealth(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdAspectAttributesBase(owner, kGdAspectTypeHealth, in, mode, load) {
  // Save writes the version byte under this same condition; testing it differently here would
  // shift the reads that follow.
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    GdThrowRecordVersion("CGdAspectHealth::CGdAspectHealth", kGdModeSavegame, version, kVersion, ")");
  }
}

int CGdAspectHealth::Trigger(uint32_t /*reason*/) {
  Regenerate();
  // Armed again even when Regenerate did nothing, because a figure at full health now may be hurt
  // later and nothing else here restarts the chain.
  ScheduleRegeneration(kTriggerRegenerate);
  return 1;
}

void CGdAspectHealth::Regenerate() {
  if (GetSwitchOffRegenCount() > 0 || GetCurrent() == GetMaximum()) return;
  const auto* figure = dynamic_cast<const CGdFigure*>(GetOwner());
  if (!figure) return;
  const float rate = static_cast<float>(figure->GetLevel()) * 2.0f;
  // Over-limit armies do not heal.
  if (figure->GetUnitKind() == CGdFigure::kUnitKindRTS && figure->GetOwner() != 0) {
    // Only a count strictly above the limit stops healing: 80 warriors at a limit of 80 still
    // heal, 81 do not. Without a registry, or with an owner that is no player, the limit is not
    // applied.
    const CGdIdAdministration* registry = GetGdIdAdministration();
    const auto* player =
        registry ? dynamic_cast<const CGdPlayerBase*>(registry->GetEntity(figure->GetOwner())) : nullptr;
    if (player && player->GetWarriorCount() > player->GetWarriorLimitEffective()) return;
  }
  if (rate > 0.0f) ModifyCurrent(RegenerationFactor(*figure, false) * rate);
}

void CGdAspectHealth::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspectAttributesBase::Save(out, mode, save);
  if (SavesBody(mode)) StreamWrite<uint8_t>(out, kVersion);
}

void CGdAspectHealth::Dump(CBaseStreamTextOutput& out) {
  out.Write("# CGdAspectHealth #\n");
  GdDumpLine(out, "Crc", ComputeCrc());
  CGdAspectAttributesBase::Dump(out);
  out.Write("# \\CGdAspectHealth #\n");
}

bool CGdAspectHealth::IsCriticalHit(float damage) {
  CGtRandom& random = GdRequireRandom("CGdAspectHealth::IsCriticalHit");
  // Against a maximum of 0 any positive hit is critical (infinite share) and
  // a hit of 0 is not (no share compares).
  const float share = damage * 100.0f / GetMaximum();
  // Drawn before the share is looked at, so the generator advances equally for weak and strong
  // hits. A hit of 30 against a maximum of 200 is a share of 15, critical on draws 0 to 20.
  const uint16_t draw = random.Next(100);
  if (share >= 25.0f) return true;
  if (share >= 17.0f) return draw <= 33;
  if (share >= 10.0f) return draw <= 20;
  return false;
}
