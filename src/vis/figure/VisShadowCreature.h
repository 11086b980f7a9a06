#pragma once
// The visual of a figure with the shadow-creature ability: it fades between
// shown, half shown (0.8, for teams that detected the hidden creature) and
// faded out as the ability hides it, and shows an effect while it can be
// attacked.

#include <cstdint>

#include "gd/ability/GdAbilityShadowCreature.h"
#include "vis/figure/VisFigure.h"
#include "vis/node/VisFadeNode.h"

namespace visfigure {
// The effect's name holds a space.
inline constexpr const char* kShadowAttackable = "base/gfx/effects/Effect_Shadow_Assasin_ Attackable.xml";
inline constexpr float kShadowFadeSeconds = 0.15f;
inline constexpr float kShadowDetected = 0.8f;
}  // namespace visfigure

class CVisShadowCreature : public CVisFigure, public CGdAbilityShadowCreatureListener, public CVisFadeNode {
 public:
  CVisShadowCreature(IDrwRenderScene* context, CGdFigure* figure, CGdAbilityShadowCreature* ability, uint32_t place);
  ~CVisShadowCreature() override;

  bool Update(CDspView* view) override;
  void SetTeamColor(CMtlDiffuseSpecularMaskedColorRuntimeData* data) override;
  void OnFigureDied(CGdFigure* figure, uint32_t alreadyDead) override;
  void OnShadowStateChanged(uint32_t hidden, uint32_t visibility) override;
  void OnShadowAbilityDestroyed(CGdAbilityShadowCreature* ability) override;
  void OnFadedOut() override {}
  void SetFadedOut(bool out);

  CDrwNode* GetShadowEffect() const { return m_shadowEffect; }

 private:
  void DeleteShadowEffect();
  void Reevaluate();

  CGdAbilityShadowCreature* m_ability;
  CDrwNode* m_shadowEffect = nullptr;
};
