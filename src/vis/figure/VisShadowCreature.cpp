/*
 * Turns the ability's state into a fade target and an optional effect, then applies the fade to
 * the figure's opacity on each update outside cut-scenes. State changes reach OnShadowStateChanged
 * from the ability as listener calls, or through Reevaluate at construction and on a team colour
 * change. The result depends on who is looking: the local player's id and team are compared with
 * the figure's owner and the visibility bits. The creature owns its effect and deletes it on a
 * state change or when the figure dies.
 */
#include "vis/figure/VisShadowCreature.h"

#include "vis/base/VisFxNode.h"

#include "gd/entity/GdFigure.h"
#include "log/LogCmdSender.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"

namespace {

CGdEntity* ShadowLocalPlayer(const CDrwNode& visual) {
  CVisManager* manager = VisServicesOf(visual.GetContext());
  CLogCmdSender* sender = manager ? manager->GetCmdSender() : nullptr;
  return sender ? sender->GetLocalPlayer() : nullptr;
}

}  // namespace

CVisShadowCreature::CVisShadowCreature(IDrwRenderScene* context, CGdFigure* figure,
                                       CGdAbilityShadowCreature* ability, uint32_t place)
    : CVisFigure(context, figure, place), CVisFadeNode(context, visfigure::kShadowFadeSeconds), m_ability(ability) {
  if (m_ability) m_ability->AddListener(this, "CVisFigureBase::CVisFigureBase");
  Reevaluate();
}

CVisShadowCreature::~CVisShadowCreature() {
  if (m_ability) m_ability->RemoveListener(this);
}

void CVisShadowCreature::Reevaluate() {
  if (m_figure && m_ability)
    OnShadowStateChanged((m_figure->GetFlags() & CGdFigure::kFlagShadow) ? 1 : 0, m_ability->GetState());
}

void CVisShadowCreature::OnShadowAbilityDestroyed(CGdAbilityShadowCreature* ability) {
  // Forgetting the ability here keeps the destructor from calling RemoveListener on an object that
  // is gone.
  if (ability == m_ability) m_ability = nullptr;
}

void CVisShadowCreature::DeleteShadowEffect() {
  if (!m_shadowEffect) return;
  m_shadowEffect->SetParentLink(nullptr);
  delete m_shadowEffect;
  m_shadowEffect = nullptr;
}

void CVisShadowCreature::OnShadowStateChanged(uint32_t hidden, uint32_t visibility) {
  // The old effect goes before any early return, so repeated calls never stack effects, and
  // without a local player none remains.
  DeleteShadowEffect();
  const CGdEntity* local = ShadowLocalPlayer(*this);
  if (!local || !m_figure) return;
  if (!hidden) {
    SVisFigureEffect effect;
    effect.file = visfigure::kShadowAttackable;
    effect.source = this;
    effect.target = this;
    m_shadowEffect = VisStartFigureEffect(GetContext(), effect);
    // The creature deletes the effect itself: the timed sweep must not.
    if (auto* timed = dynamic_cast<CVisFxNode*>(m_shadowEffect))
      if (CVisManager* manager = VisServicesOf(GetContext())) manager->KeepFxNode(timed);
    FadeIn();
    return;
  }
  if (local->GetId() == m_figure->GetOwner()) {
    FadeIn();
  } else if (visibility & (1u << (local->GetTeam() % 32))) {
    // Visibility holds one bit per team, wrapped at 32: team 3 tests bit value 8, and team 35
    // tests the same one.
    FadeTo(visfigure::kShadowDetected);
  } else {
    FadeOut();
  }
}

void CVisShadowCreature::SetTeamColor(CMtlDiffuseSpecularMaskedColorRuntimeData* data) {
  // A new owner or team: who sees the creature may have changed.
  Reevaluate();
  CVisFigure::SetTeamColor(data);
}

void CVisShadowCreature::SetFadedOut(bool out) {
  if (out)
    FadeOut();
  else
    FadeIn();
}

bool CVisShadowCreature::Update(CDspView* view) {
  const bool base = CVisFigure::Update(view);
  // During a cut-scene the creature keeps what it showed.
  if (!VisSettingsOf(GetContext()).frame.cutSceneActive) {
    const float value = GetPublishedValue();
    SetOpacity(GetOpacity() * value);
    if (value > 0.1f)
      AddFlags(kDrwNodeEnabled);
    else
      RemoveFlags(kDrwNodeEnabled);
  }
  // Both updates run before their results are joined, so the fade advances even when the base
  // returns false.
  const bool fade = CVisFadeNode::Update();
  return base && fade;
}

void CVisShadowCreature::OnFigureDied(CGdFigure* figure, uint32_t alreadyDead) {
  if (figure == m_figure) DeleteShadowEffect();
  CVisFigure::OnFigureDied(figure, alreadyDead);
}
