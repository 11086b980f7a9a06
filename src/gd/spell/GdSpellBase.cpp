#include "gd/spell/GdSpellBase.h"

#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"

namespace {
void MarkAttacksDirty(CGdEntity* target) {
  if (auto* figure = dynamic_cast<CGdFigure*>(target)) figure->GetAttackManager().SetDirty();
}
}  // namespace

void CGdSpellBase::AttachToTarget(CGdEntity& target) {
  m_targetId = target.GetId();
  target.AddSpell(GetId(), m_spellId);
  if (IsAttackModifier()) MarkAttacksDirty(&target);
}

void CGdSpellBase::End() {
  if (IsEnded()) return;
  m_flags |= kFlagEnded;
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* target = registry && m_targetId ? registry->GetEntity(m_targetId) : nullptr;
  if (!target) return;
  target->RemoveSpell(GetId());
  if (IsAttackModifier()) MarkAttacksDirty(target);
}
