#include "gd/entity/GdFigure.h"

#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/aspect/GdAspectHealth.h"
#include "res/ResUnitBase.h"

// The figure's size class is the unit record's, so both read the same table.
float CGdFigure::GetCylinderRadius() const { return SizeClassToRadius(m_radiusClass); }

bool CGdFigure::IsSpecialUnitType() const {
  switch (m_unitId) {
    case 80:
    case 95:
    case 107:
    case 177:
    case 194:
      return true;
    default:
      return false;
  }
}

CGdFigure* CreateGdFigure(const SGdFigureCreateInfo& info) {
  const GdFigureCreator creator = GdGetPlugins().createFigure;
  return creator ? creator(info) : nullptr;
}

CGdAspectHealth* CGdFigure::GetAspectHealth() const {
  return static_cast<CGdAspectHealth*>(GetAspect(kGdAspectTypeHealth));
}

float CGdFigure::GetFightSpeedFactor() const {
  if ((m_flags & kFlagFightSpeed) == 0) return 1.0f;
  float factor = 1.0f;
  for (const CGdAbilityBase* ability : GetAbilities()) {
    switch (ability->GetType()) {
      case 61:
        factor = 2.0f;
        break;
      case 62:
        factor = 1.33f;
        break;
      case 63:
        factor = 0.8f;
        break;
      case 64:
        factor = 0.66f;
        break;
      default:
        break;
    }
  }
  constexpr uint32_t kSpellFrenzy = 360;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (const uint32_t id = GetSpellEntityId(kSpellFrenzy); id && registry) {
    if (const auto* frenzy = dynamic_cast<const CGdSpellBase*>(registry->GetEntity(id))) {
      factor -= frenzy->GetCurrentValue() * 0.01f;
    }
  }
  return factor;
}
