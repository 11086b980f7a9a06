/*
 * PlayJob turns a job type of the simulation into one animation request. ChooseJobClip sets
 * m_animationJob, the key of the clip, and returns the play style; StartJobEffects then starts the
 * job's spell effect, and StartAnimation packs key, style, steps, blend and aim into the record
 * VisFigurePlay takes. The steps talk through members as well as arguments: m_animationJob,
 * m_attitude and m_weaponSet are written first and read at the end. So the clip has to be chosen
 * before the cross-fade is looked up or the record is filled.
 */
#include "vis/figure/VisFigureBase.h"

// A figure's jobs as it plays them: which clip and play style a job of the
// simulation takes, the spell effects it starts, and the animation it hands
// to the animation system.

#include "gd/entity/GdFigure.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainCollectResource.h"
#include "gd/job/GdJobChainCombat.h"
#include "gd/job/GdJobManager.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisTime.h"
#include "vis/figure/VisFigureLinks.h"

namespace {

// While this bit is set in GetFlags(), a melee hit refreshes m_weaponSet in PlayJob; without it
// the set keeps its earlier value.
constexpr uint32_t kFigureFlagMeleeWeaponSet = 0x4000;
// The one rod spell whose effect runs to the target's visual; StartJobEffects ties the effect of
// other rod spells to the figure itself.
constexpr uint32_t kFigureRodSpell = 216;

// Null without a figure, and also when the current chain is missing or is no combat chain, so
// users test the result first.
const IGdJobChainCombat* CombatOfFigure(const CGdFigure* figure) {
  if (!figure) return nullptr;
  return dynamic_cast<const IGdJobChainCombat*>(figure->GetJobManager().GetCurrentJobChain());
}

// A rod's blow is the spell of its attack: the chain itself casts none.
uint32_t RodSpellOf(const IGdJobChainCombat* combat) { return combat ? combat->GetCombatAttack().RodSpell : 0; }

}  // namespace

// Sets the clip key and returns the style that goes with it. A missing figure counts as one that
// does not fly and walks with key 1.
uint8_t CVisFigureBase::StartMoveAnimation() {
  const bool flying = m_figure && m_figure->IsFlying();
  m_animationJob = flying ? 2 : 1;
  return flying ? kVisStyleLoop : kVisStyleWalk;
}

// Flying and standing figures share key 0; only the style differs.
uint8_t CVisFigureBase::StartIdleAnimation() {
  m_animationJob = 0;
  return m_figure && m_figure->IsFlying() ? kVisStyleLoop : kVisStyleOnce;
}

uint8_t CVisFigureBase::StartMeleeAnimation() {
  m_animationJob = 8;
  return kVisStyleVariantRange;
}

// Each call with true renews the time stamp, so a row of combat jobs keeps moving it forward.
// Switching off leaves the old stamp; without a clock the stamp is 0.
void CVisFigureBase::SetAttitude(bool on) {
  m_attitude = on ? 1 : 0;
  if (on) {
    const CVisTime* clock = VisTimeOf(GetContext());
    m_attitudeStep = clock ? static_cast<uint32_t>(clock->GetStepTime()) : 0;
  }
}

// Returns the style it chose. previousJob goes into the cross-fade look-up beside m_animationJob,
// while jobType is a job type of the simulation.
uint8_t CVisFigureBase::PlayJob(uint32_t previousJob, uint32_t jobType) {
  // Hidden weapons come back after a resolve, or after a cast followed by anything but its
  // resolve; from cast to resolve they stay hidden. A resolve followed by a new cast shows them
  // here and ChooseJobClip hides them again. m_lastJobType must still name the earlier job at this
  // point.
  if ((m_lastJobType == kGdJobCastResolve || (m_lastJobType == kGdJobCast && jobType != kGdJobCastResolve)) &&
      m_hideWeaponsWhileCasting)
    ShowWeaponNodes();
  const CGdJob* job = visfigure::CurrentJob(m_figure);
  // Without a job both steps are 0, and so are the effect durations worked out from them.
  const uint32_t start = job ? job->GetStartStep() : 0;
  const uint32_t end = job ? job->GetEndStep() : 0;
  const IGdJobChainCombat* combat = CombatOfFigure(m_figure);
  const uint32_t spell = combat ? combat->GetCombatSpell() : 0;
  CGdTarget aimTarget;
  const uint8_t style = ChooseJobClip(jobType, job, combat, aimTarget);
  StartJobEffects(jobType, combat, start, end);
  // Has to come before StartAnimation, which tests m_weaponSet for 0. VisMeleeWeaponSet yields 1,
  // so a flagged melee hit plays under the plain weapon kind.
  if (jobType == kGdJobHitTargetMelee && m_figure && (m_figure->GetFlags() & kFigureFlagMeleeWeaponSet))
    m_weaponSet = VisMeleeWeaponSet(job);
  // Aim weight: the target's elevation as seen from the figure.
  float aim = 0.0f;
  // Only the aimed clips fill aimTarget. A target whose entity has no position leaves the weight
  // at 0.
  if (aimTarget.IsValid()) {
    if (const auto* entity = dynamic_cast<const CGdEntityPositioned*>(aimTarget.GetEntity()))
      aim = VisAimWeight(GetWorldTransform().translation, entity->GetPosition());
  }
  CVisManager* manager = VisServicesOf(GetContext());
  // m_animationJob already holds the new key here, so the look-up gets the old and the new clip;
  // 0.3 stands in without a manager.
  const float blend = manager ? manager->GetCrossFadeDuration(previousJob, m_animationJob) : 0.3f;
  StartAnimation(style, blend, start, end, aim, spell);
  return style;
}

// Writes m_animationJob, returns the style and fills aimTarget for aimed clips only. Combat cases
// may also switch the attitude on; no case here switches it off.
uint8_t CVisFigureBase::ChooseJobClip(uint32_t jobType, const CGdJob* job, const IGdJobChainCombat* combat,
                                      CGdTarget& aimTarget) {
  switch (jobType) {
    case 0:
    case kGdJobIdle:
    case kGdJobPauseWork:
      return StartIdleAnimation();
    case kGdJobGoto:
      return StartMoveAnimation();
    case kGdJobCollectResource: {
      const auto* collect = dynamic_cast<const CGdJobCollectResource*>(job);
      // Resource 1 plays key 6, 4 plays 7 and 5 plays 5. Other resources, and a job of another
      // class (taken as 0), keep the key of the job before.
      switch (collect ? collect->GetResource() : 0) {
        case 1:
          m_animationJob = 6;
          break;
        case 4:
          m_animationJob = 7;
          break;
        case 5:
          m_animationJob = 5;
          break;
        default:
          break;
      }
      return kVisStyleOnce;
    }
    case kGdJobBuild:
      m_animationJob = 4;
      return kVisStyleVariantRange;
    case kGdJobHitTargetMelee: {
      const uint8_t style = StartMeleeAnimation();
      SetAttitude(true);
      return style;
    }
    case kGdJobHitTargetRanged1:
      m_animationJob = 15;
      SetAttitude(true);
      if (combat) aimTarget = combat->GetCombatTarget();
      return kVisStyleAimRange;
    case kGdJobHitTargetRanged2:
      m_animationJob = 10;
      SetAttitude(true);
      return kVisStyleVariantRange;
    case kGdJobCast:
      m_animationJob = 18;
      SetAttitude(true);
      if (combat) aimTarget = combat->GetCombatTarget();
      if (m_hideWeaponsWhileCasting) HideWeaponNodes();
      return kVisStyleAimClip;
    case kGdJobCastResolve: {
      SetAttitude(true);
      // The avatar's spell 397 hits in the simulation (the cast chain); the
      // visual only plays.
      const CGdTarget target = combat ? combat->GetCombatTarget() : CGdTarget();
      // A cast on the figure itself sets no aim target and plays over the job's steps.
      // StartJobEffects makes the same test, so both must change together.
      if (m_figure && target.GetEntity() == m_figure) {
        m_animationJob = 20;
        return kVisStyleVariantRange;
      }
      m_animationJob = 19;
      aimTarget = target;
      return kVisStyleAimClip;
    }
    case kGdJobDie:
      m_animationJob = 12;
      return kVisStyleDeath;
    case kGdJobCorpseRot:
      m_animationJob = 13;
      // StartAnimation returns at once for this style: the key is stored, but no new clip starts.
      return kVisStyleNone;
    case kGdJobRod:
      // Without a combat chain the rod spell is 0, its kind is 0 and key 27 is played.
      m_animationJob = VisSpellKind(RodSpellOf(combat)) == 1 ? 29 : 27;
      SetAttitude(true);
      if (combat) aimTarget = combat->GetCombatTarget();
      return kVisStyleAimRange;
    case kGdJobTalk:
      m_animationJob = 25;
      return kVisStyleOnce;
    case kGdJobWarCry:
    case kGdJobHitTargetMeleeSpecial:
    case kGdJobSpecialAbilityCast:
      SetAttitude(true);
      m_animationJob = 26;
      return kVisStyleSpellRange;
    case kGdJobCriticalHit:
      m_animationJob = 11;
      return kVisStyleVariantRange;
    default:
      m_animationJob = 0;
      return kVisStyleOnce;
  }
}

// Job types outside the switch return before an effect is handed over. The listed ones hand it
// over even when the spell has no effect name.
void CVisFigureBase::StartJobEffects(uint32_t jobType, const IGdJobChainCombat* combat, uint32_t start,
                                     uint32_t end) {
  const uint32_t spell = combat ? combat->GetCombatSpell() : 0;
  const CGdTarget target = combat ? combat->GetCombatTarget() : CGdTarget();
  SVisFigureEffect effect;
  effect.source = this;
  switch (jobType) {
    case kGdJobCast:
      effect.kind = SVisFigureEffect::kFromCurrentSpell;
      effect.spellEffect = 1;
      effect.file = VisSpellEffectName(spell, 1);
      effect.target = this;
      // Steps become duration at 0.1 each: from step 100 to 125 gives 2.5. The difference is
      // unsigned, so it relies on the end not lying before the start.
      effect.duration = static_cast<float>(end - start) * 0.1f;
      break;
    case kGdJobCastResolve:
      effect.file = VisSpellEffectName(spell, 2);
      if (m_figure && target.GetEntity() == m_figure) {
        effect.kind = SVisFigureEffect::kFromCurrentSpell;
        effect.spellEffect = 2;
        effect.target = this;
      } else {
        AimEffectAt(effect, target);
      }
      break;
    case kGdJobRod: {
      // Watched like every effect tied to figures: either figure going ends it.
      const uint32_t rodSpell = RodSpellOf(combat);
      effect.file = VisSpellEffectName(rodSpell, 2);
      if (rodSpell == kFigureRodSpell) {
        AimEffectAt(effect, target);
      } else {
        // Source and target are the same figure here, and only this branch fills secondPose.
        effect.kind = SVisFigureEffect::kBetween;
        effect.target = this;
        effect.secondPose = PlaysFromSecondPose();
      }
      break;
    }
    case kGdJobWarCry:
    case kGdJobHitTargetMeleeSpecial:
    case kGdJobSpecialAbilityCast:
      effect.file = VisSpellEffectName(spell, 1);
      effect.target = this;
      // The effect covers 70 percent of the job: 20 steps give 20 * 0.1 * 0.7 = 1.4.
      effect.duration = static_cast<float>(end - start) * 0.1f * 0.7f;
      break;
    default:
      return;
  }
  VisStartFigureEffect(GetContext(), effect);
}

// The kind becomes kBetween in any case; without a manager or a target entity the effect simply
// carries a null target.
void CVisFigureBase::AimEffectAt(SVisFigureEffect& effect, const CGdTarget& target) const {
  CVisManager* manager = VisServicesOf(GetContext());
  const CGdEntity* entity = target.GetEntity();
  effect.kind = SVisFigureEffect::kBetween;
  effect.target = manager && entity ? manager->GetVisual(entity->GetRef()) : nullptr;
}

void CVisFigureBase::StartAnimation(uint8_t style, float blend, uint32_t startStep, uint32_t endStep,
                                    float aimWeight, uint32_t spell) {
  if (style == kVisStyleNone) return;
  SVisFigurePlay play;
  play.style = style;
  // With weapon set 0 a variant clip is looked up under the weapon kind plus 20, so kind 6 becomes
  // 26. Other styles pass the plain kind whatever the set is.
  play.weaponKind = style == kVisStyleVariantRange && m_weaponSet == 0 ? static_cast<uint8_t>(m_weaponKind + 20)
                                                                       : m_weaponKind;
  play.attitude = m_attitude;
  play.job = m_animationJob;
  play.blend = blend;
  play.startStep = startStep;
  play.endStep = endStep;
  play.aimWeight = aimWeight;
  play.spell = spell;
  VisFigurePlay(m_animation, play);
}

