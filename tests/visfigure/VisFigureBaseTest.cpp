// The figure visual base: following the figure between steps (interpolation,
// jumps over teleports and about-turns, standing exactly on a stopped
// figure), the job table, the aim weight, hits, invisibility, sheathing,
// freezing and third-person steering.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <numbers>
#include <string>

#include "base/GeoMatrix.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/job/GdJob.h"
#include "gd/job/GdJobChain.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobManager.h"
#include "gd/job/GdPathFollower.h"
#include "log/LogGameStart.h"
#include "content/GdTestGameData.h"
#include "content/GdTestUnitModels.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/sound/VisCharacterSoundSet.h"
#include "vis/base/VisSettings.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/sound/VisCharacterSoundSet.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/camera/VisCameraShake.h"
#include "vis/figure/VisFigure.h"
#include "vis/overlay/VisHealthBar.h"
#include "vis/overlay/VisText.h"
#include "visfigure/VisFigureTestKit.h"

namespace {

// Drives figure visuals in a small running game and checks what they make of the figures behind
// them. A typical test adds a figure, fetches its visual from the kit, changes the figure or calls
// one of the visual's handlers, and then reads positions, animation job, opacity or effects, with
// a frame and an Update in between where time matters. Effects gather in the kit until TakeEffects
// empties it, so a test drains them before the event it measures. The settings and the visual
// manager are reached through global access, so the tests that change the digit setting or the
// digit hook set them back at their end.
float Distance(const CGeoVector3& a, const CGeoVector3& b) { return std::sqrt((a - b).LengthSquared()); }

// Googletest builds a new fixture object for each test, so each test gets its own kit and no
// figure or recorded effect is handed on through this member.
class VisFigureBaseTest : public ::testing::Test {
 protected:
  CFigureVisKit kit;
};

// The cases sit in pairs on either side of a limit: 1.9 and 2.1 around a move of 2, and 170 and
// 175 degrees around the turn that counts as an about-turn. The turning cases move only 0.1, so
// that only the angle can cause their jump.
TEST_F(VisFigureBaseTest, ItInterpolatesAStepsMoveAndJumpsOverTeleportsAndAboutTurns) {
  const struct {
    float move;
    float turnDegrees;
    bool jumps;
  } cases[] = {{1.9f, 0.0f, false}, {2.1f, 0.0f, true}, {0.1f, 170.0f, false}, {0.1f, 175.0f, true}};
  float x = 20.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "move " << c.move << " turn " << c.turnDegrees);
    CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, x, 10.0f);
    // Each case takes a new figure 8 further along, at x 20, 28, 36 and 44, so no case starts from
    // the previous and current poses that another one left.
    x += 8.0f;
    CVisFigureBase* visual = kit.Visual(figure);
    ASSERT_NE(visual, nullptr);
    // Kept as a copy, because the visual's current position changes with the move below and the
    // old one is needed for comparison.
    const CGeoVector3 start = visual->GetCurrentPosition();
    EXPECT_EQ(Distance(start, figure->GetVisPosition()), 0.0f);
    // Within one step: the angle quietly, then the position tells.
    figure->SetAngle(c.turnDegrees * std::numbers::pi_v<float> / 180.0f, true);
    figure->SetVisPosition(figure->GetVisPosition() + CGeoVector3(c.move, 0.0f, 0.0f));
    const float moved = Distance(start, figure->GetVisPosition());
    // The distance really covered is measured, since the position read back need not be exactly
    // the sum passed in. If it landed on the other side of 2 from the requested move, the case
    // would test the wrong branch, so the test stops here.
    ASSERT_EQ(moved > 2.0f, c.move > 2.0f) << "the ground changed the distance";
    EXPECT_EQ(Distance(visual->GetCurrentPosition(), figure->GetVisPosition()), 0.0f);
    // A jump shows as previous equal to current, which leaves nothing to interpolate. Otherwise
    // previous stays at the start and the visual slides from there to the new position.
    if (c.jumps) {
      EXPECT_EQ(Distance(visual->GetPreviousPosition(), visual->GetCurrentPosition()), 0.0f);
    } else {
      EXPECT_EQ(Distance(visual->GetPreviousPosition(), start), 0.0f);
    }
    // The orientations stay on one hemisphere.
    const CGeoQuaternion& p = visual->GetPreviousOrientation();
    const CGeoQuaternion& q = visual->GetCurrentOrientation();
    // A quaternion and its negative mean the same rotation, but blending between opposite signs
    // goes the long way round. A dot product of at least 0 rules that out: orientations 170
    // degrees apart give cos 85 degrees, about 0.087, and with one sign flipped they would give
    // -0.087 and fail.
    EXPECT_GE(p.w * q.w + p.x * q.x + p.y * q.y + p.z * q.z, 0.0f);
  }
}

// Guards against a visual that keeps trailing its figure after the last move, because nothing
// reports a new position once the figure stands still.
TEST_F(VisFigureBaseTest, AStoppedFigureIsDrawnExactlyWhereItStands) {
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  kit.Frame();
  // A move of 1 is below the jump limit of 2, so previous is left behind at the old place and has
  // to catch up in the frames that follow.
  figure->SetVisPosition(figure->GetVisPosition() + CGeoVector3(1.0f, 0.0f, 0.0f));
  // A new step without a position call: previous takes current, whatever
  // the interpolation factor.
  for (int i = 0; i < 3; ++i) {
    kit.Frame(0.05f);
    visual->Update(nullptr);
  }
  // Both ends must be the figure's position: then every interpolation factor gives the same point,
  // which the drawn transform in the next check confirms.
  EXPECT_EQ(Distance(visual->GetPreviousPosition(), figure->GetVisPosition()), 0.0f);
  EXPECT_EQ(Distance(visual->GetWorldTransform().translation, figure->GetVisPosition()), 0.0f);
}

// The cases run one after the other on the same visual, so each job starts from the animation job
// the case before it left. The critical hit, for example, leaves 11, and the freeze after it must
// bring that back to 0.
TEST_F(VisFigureBaseTest, JobsPickTheirAnimationJobAndStyle) {
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  const struct {
    // The first number is the game's job, the second the animation job the visual must report
    // after playing it. Several game jobs may share one animation job, as the war cry and the
    // special melee hit share 26.
    uint32_t job, animationJob;
    uint8_t style;
    uint8_t attitude;
  } cases[] = {
      {kGdJobIdle, 0, kVisStyleOnce, 0},
      {kGdJobGoto, 1, kVisStyleWalk, 0},
      {kGdJobBuild, 4, kVisStyleVariantRange, 0},
      {kGdJobHitTargetMelee, 8, kVisStyleVariantRange, 1},
      {kGdJobHitTargetRanged1, 15, kVisStyleAimRange, 1},
      {kGdJobHitTargetRanged2, 10, kVisStyleVariantRange, 1},
      {kGdJobCast, 18, kVisStyleAimClip, 1},
      {kGdJobDie, 12, kVisStyleDeath, 0},
      // The corpse rots without playing anything.
      {kGdJobCorpseRot, 13, kVisStyleNone, 0},
      {kGdJobRod, 27, kVisStyleAimRange, 1},
      {kGdJobTalk, 25, kVisStyleOnce, 0},
      // Job 28 is a war cry, not a melee hit.
      {kGdJobWarCry, 26, kVisStyleSpellRange, 1},
      {kGdJobHitTargetMeleeSpecial, 26, kVisStyleSpellRange, 1},
      {kGdJobCriticalHit, 11, kVisStyleVariantRange, 0},
      {kGdJobFreeze, 0, kVisStyleOnce, 0},
      {kGdJobPauseWork, 0, kVisStyleOnce, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    // Lowered before each case, so that an attitude of 1 comes from the job being played and is
    // not left over from an earlier fighting job.
    visual->SetAttitude(false);
    EXPECT_EQ(visual->PlayJob(visual->GetAnimationJob(), c.job), c.style);
    EXPECT_EQ(visual->GetAnimationJob(), c.animationJob);
    EXPECT_EQ(visual->GetAttitude(), c.attitude);
  }
  // A flying figure walks in a loop.
  figure->SetFlags(figure->GetFlags() | CGdFigure::kFlagFlying);
  EXPECT_EQ(visual->PlayJob(0, kGdJobGoto), kVisStyleLoop);
  // The same goto job gave animation job 1 on foot; the flying flag alone turns it into 2.
  EXPECT_EQ(visual->GetAnimationJob(), 2u);
}

// A titan's melee swing lands 0.9 s after it began: the blow's effect, the
// shake of the world's camera for 1.5 s, and the swing is over.
TEST_F(VisFigureBaseTest, ATitansMeleeBlowShowsItsEffectAndShakesTheCamera) {
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitTitan, 30.0f, 10.0f, CGdFigure::kTaskUnit, 0, 255, true);
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  kit.Frame();
  // Drops whatever effects were recorded up to now, so that the loop counts only those of the
  // swing.
  kit.TakeEffects();
  const CVisCameraShake& shake = kit.world.Vis().GetCameraShake();
  visual->PlayJob(visual->GetAnimationJob(), kGdJobHitTargetMelee);
  ASSERT_EQ(visual->GetAnimationJob(), 8u);
  int blows = 0;
  // Thirty frames of 0.1 s cover 3 s, well past the 0.9 s at which the blow is due, so a blow that
  // does not come ends the loop and fails the count instead of hanging the test.
  for (int frame = 0; frame < 30 && blows == 0; ++frame) {
    SCOPED_TRACE(frame);
    // Checked before each frame and no more once the blow has been seen, so it proves that the
    // shake does not start ahead of the blow.
    EXPECT_FALSE(shake.IsRunning());
    kit.Frame(0.1f);
    visual->Update(nullptr);
    // The comparison adds 1 for each matching file. Two blow effects in the same frame would make
    // the count 2 and fail the check after the loop.
    for (const std::string& file : kit.TakeEffects()) blows += file == visfigure::kTitanMelee;
  }
  EXPECT_EQ(blows, 1);
  EXPECT_TRUE(shake.IsRunning());
  EXPECT_EQ(shake.GetDuration(), 1.5);
  EXPECT_EQ(visual->GetAnimationJob(), 0u);
}

TEST_F(VisFigureBaseTest, AJobChangeKeepsTheRodTheWalkCycleAndClearsAFreeze) {
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  // The figure idles: a job change plays idle and ends a script's freeze.
  ASSERT_NE(visual->FreezeAnimation(), nullptr);
  EXPECT_TRUE(visual->IsFrozen());
  visual->OnJobChainChanged(figure);
  EXPECT_FALSE(visual->IsFrozen());
  EXPECT_EQ(visual->GetLastJobType(), kGdJobIdle);
  EXPECT_EQ(visual->GetAnimationJob(), 0u);
  // Aroused and idle again within 50 steps: the running idle stays (the
  // animation job a test set meanwhile is not replaced).
  visual->SetAttitude(true);
  // Animation job 4 serves as a marker: restarting idle would set it back to 0, so finding 4 after
  // the job change shows that nothing was replayed.
  visual->PlayJob(0, kGdJobBuild);
  ASSERT_EQ(visual->GetAnimationJob(), 4u);
  visual->OnJobChainChanged(figure);
  EXPECT_EQ(visual->GetAnimationJob(), 4u);
  // The attitude raised above is still 1 after both the build job and the job change.
  EXPECT_EQ(visual->GetAttitude(), 1u);
}

// The factor 0.88147354 is 1 divided by 65 degrees in radians (1.13446). A target one along and
// one up stands at 45 degrees, and 45 / 65 gives about 0.692.
TEST_F(VisFigureBaseTest, TheAimWeightIsTheElevationOver65Degrees) {
  EXPECT_NEAR(VisAimWeight({0, 0, 0}, {1, 1, 0}), std::numbers::pi_v<float> / 4 * 0.88147354f, 1e-5f);
  EXPECT_NEAR(VisAimWeight({0, 0, 0}, {1, 1, 0}), 0.692f, 0.001f);
  // The weight does not go negative: a target below the shooter counts like one on the same level.
  EXPECT_EQ(VisAimWeight({0, 0, 0}, {1, -1, 0}), 0.0f);
  EXPECT_EQ(VisAimWeight({0, 0, 0}, {1, 0, 0}), 0.0f);
  // Equal points have no direction to measure, and the result must still be a plain 0.
  EXPECT_EQ(VisAimWeight({0, 0, 0}, {0, 0, 0}), 0.0f);
  // Steeper than 65 degrees: 1.
  EXPECT_EQ(VisAimWeight({0, 0, 0}, {0.1f, 5, 0}), 1.0f);
}

TEST_F(VisFigureBaseTest, HitsShowTheAbsorbedEffectBloodAndDigitsBelow5000) {
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  CGdFigure* attacker = kit.AddFigure(gdtest::kUnitWolf, 32.0f, 10.0f, CGdFigure::kTaskUnit, 0, kit.EnemyTeam());
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  std::vector<uint32_t> digits;
  // Takes the place of the digit's creation and only notes its colour. The lambda refers to the
  // local vector, so the hook must be cleared before this test returns.
  CVisManager::Instance()->GetHooks().damageDigitMaker = [&](CDrwNode&, const std::u16string&, uint32_t colour) {
    digits.push_back(colour);
  };
  // The setting is shared by all visuals, so its old value is kept and written back at the end.
  const uint32_t oldDigits = VisEditSettings()->overlay.figureDamageDigits;
  VisEditSettings()->overlay.figureDamageDigits = 1;
  kit.TakeEffects();
  // Sends one weapon hit straight to the visual's handler. The figure's health is not touched, so
  // even 5000 points do not kill it and the hits can follow one another.
  auto hit = [&](float amount, uint32_t attackerId) {
    SGdDamageList damage;
    damage.damage = {{kGdDamageWeapon, amount}};
    visual->OnHealthChanged(figure, attackerId, kGdAttackKindMelee, damage, 0);
  };
  // A hit that does no damage shows the absorbed effect alone, with neither blood nor a digit.
  hit(0.0f, attacker->GetId());
  EXPECT_EQ(kit.TakeEffects(), (std::vector<std::string>{visfigure::kAbsorbedHit}));
  EXPECT_TRUE(digits.empty());
  hit(12.0f, attacker->GetId());
  // The unit's own blood effect (kind 52) runs from the attacker.
  ASSERT_EQ(kit.effects.size(), 1u);
  EXPECT_EQ(kit.effects[0].file, gdtest::kUnitBlood);
  EXPECT_EQ(kit.effects[0].kind, SVisFigureEffect::kBetween);
  EXPECT_EQ(kit.effects[0].target, visual);
  kit.TakeEffects();
  // Own team: colour 1.
  EXPECT_EQ(digits, (std::vector<uint32_t>{1}));
  // The limit itself is already too large for a digit, so the count stays at the one digit that
  // the hit of 12 left.
  hit(5000.0f, attacker->GetId());
  hit(4999.0f, 0);  // no attacking figure: no digit
  EXPECT_EQ(digits.size(), 1u);
  // Flagged "no visuals": nothing at all.
  kit.TakeEffects();
  SGdDamageList none;
  // The last argument is the flag that silences the hit. The damage list is empty as well, yet not
  // even the absorbed effect may appear.
  visual->OnHealthChanged(figure, attacker->GetId(), kGdAttackKindMelee, none, 1);
  EXPECT_TRUE(kit.TakeEffects().empty());
  VisEditSettings()->overlay.figureDamageDigits = oldDigits;
  CVisManager::Instance()->GetHooks().damageDigitMaker = nullptr;
}

// The overlay layer's own bar and digits: the bar's fill follows the
// figure's health frame by frame, and a hit leaves a digit on the visual.
TEST_F(VisFigureBaseTest, TheHealthBarFollowsTheFigureAndHitsLeaveADigit) {
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  CGdFigure* attacker = kit.AddFigure(gdtest::kUnitWolf, 32.0f, 10.0f, CGdFigure::kTaskUnit, 0, kit.EnemyTeam());
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);

  // Searches the visual's children anew on each call, so it shows the digits present at that
  // moment.
  const auto digits = [&] {
    std::vector<CVisDigit*> found;
    for (size_t i = 0; i < visual->GetChildren().GetCount(); ++i)
      if (auto* digit = dynamic_cast<CVisDigit*>(visual->GetChildren()[i])) found.push_back(digit);
    return found;
  };
  const uint32_t oldDigits = VisEditSettings()->overlay.figureDamageDigits;
  VisEditSettings()->overlay.figureDamageDigits = 1;
  // With no digit there beforehand, the one found afterwards must come from the hit.
  ASSERT_TRUE(digits().empty());
  SGdDamageList damage;
  damage.damage = {{kGdDamageWeapon, 12.0f}};
  visual->OnHealthChanged(figure, attacker->GetId(), kGdAttackKindMelee, damage, 0);
  ASSERT_EQ(digits().size(), 1u);
  // The amount of 12.0 is written as a whole number, without decimals.
  EXPECT_EQ(digits()[0]->GetText(), u"12");
  VisEditSettings()->overlay.figureDamageDigits = oldDigits;

  CGdAspectHealth* health = figure->GetAspectHealth();
  ASSERT_NE(health, nullptr);
  // The maximum is the divisor of the expected fill below, so it must be above 0.
  ASSERT_GT(health->GetMaximum(), 0.0f);
  visual->ShowHealthBar(1);
  ASSERT_NE(visual->GetOverlaySet(), nullptr);
  auto* bar = dynamic_cast<CVisHealthBar*>(visual->GetOverlaySet()->healthBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->GetHealth(), health->GetCurrent() / health->GetMaximum());
  // Changes only the figure's health and does not tell the bar. The frame and Update that follow
  // have to carry the new fraction over.
  health->SetCurrent(health->GetMaximum() * 0.25f);
  kit.Frame();
  visual->Update(nullptr);
  EXPECT_FLOAT_EQ(bar->GetHealth(), 0.25f);
}

// Both figures get the same call, and only the team decides the result: opacity 0 for the enemy
// and 0.5 for the player's own side.
TEST_F(VisFigureBaseTest, InvisibleFiguresVanishForEnemiesAndShowHalfToAllies) {
  CGdFigure* ally = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  CGdFigure* enemy = kit.AddFigure(gdtest::kUnitModelled, 34.0f, 10.0f, CGdFigure::kTaskUnit, 0, kit.EnemyTeam());
  CVisFigureBase* allyVisual = kit.Visual(ally);
  CVisFigureBase* enemyVisual = kit.Visual(enemy);
  ASSERT_NE(allyVisual, nullptr);
  ASSERT_NE(enemyVisual, nullptr);
  enemyVisual->OnInvisibilityChanged(enemy, 1);
  EXPECT_EQ(enemyVisual->GetOpacity(), 0.0f);
  allyVisual->OnInvisibilityChanged(ally, 1);
  EXPECT_EQ(allyVisual->GetOpacity(), 0.5f);
  // The outline mode lies in the shared frame settings and not in the visual, so one figure's
  // change sets it for the whole picture.
  EXPECT_EQ(VisGetSettings().frame.outlineMode, 1u);
  // The outline follows the last change of any figure.
  allyVisual->OnInvisibilityChanged(ally, 0);
  EXPECT_EQ(allyVisual->GetOpacity(), 1.0f);
  // It is 0 again although the enemy is still invisible: the mode does not count invisible
  // figures.
  EXPECT_EQ(VisGetSettings().frame.outlineMode, 0u);
  // A frame keeps the invisibility under the near-camera fade.
  kit.Frame();
  enemyVisual->Update(nullptr);
  EXPECT_EQ(enemyVisual->GetOpacity(), 0.0f);
}

TEST_F(VisFigureBaseTest, SheathingKeepsTheWeaponKindAndRestoresKind9As5) {
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  // Without weapon nodes the loops over them below would pass without checking anything.
  ASSERT_FALSE(visual->GetWeaponNodes().empty());
  // Kind 2 stands for the kinds that come back unchanged, and 9 is the one that comes back as
  // another.
  for (uint8_t kind : {uint8_t{2}, uint8_t{9}}) {
    SCOPED_TRACE(int(kind));
    visual->SetWeaponKind(kind);
    visual->SetWeaponsSheathed(true);
    // While sheathed the visual reports 6 whatever it held before, so the earlier kind has to be
    // remembered elsewhere for the way back.
    EXPECT_EQ(visual->GetWeaponKind(), 6u);
    for (CDrwNode* node : visual->GetWeaponNodes()) EXPECT_EQ(node->GetFlags() & kDrwNodeEnabled, 0u);
    visual->SetWeaponsSheathed(false);
    // Traced through: 2 becomes 6 and then 2 again, while 9 becomes 6 and then 5.
    EXPECT_EQ(visual->GetWeaponKind(), kind == 9 ? 5u : kind);
    for (CDrwNode* node : visual->GetWeaponNodes()) EXPECT_NE(node->GetFlags() & kDrwNodeEnabled, 0u);
  }
}

TEST_F(VisFigureBaseTest, DirectControlLeadsTheVisualAndGivesItBackToTheFigure) {
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  CVisDirectControlHandle handle(CVisManager::Instance());
  // Binding alone already takes the visual over: it stops following its figure and plays the
  // walking job 1 before any move is given.
  handle.Bind(figure->GetRef());
  ASSERT_EQ(handle.GetVisual(), visual);
  EXPECT_TRUE(visual->IsDirectControl());
  EXPECT_FALSE(visual->IsFollowing());
  EXPECT_EQ(visual->GetAnimationJob(), 1u);
  const CGeoVector3 ahead = figure->GetVisPosition() + CGeoVector3(0.5f, 0.0f, 0.0f);
  // Copied before the move, since it is what the state must report as the previous position
  // afterwards.
  const CGeoVector3 before = visual->GetCurrentPosition();
  handle.Move(ahead, 0.0f, 5.0f, 1000);
  // The move places the visual at the target at once; the state keeps the old place as previous.
  EXPECT_EQ(Distance(visual->GetCurrentPosition(), ahead), 0.0f);
  const SVisDirectControlState state = handle.GetState();
  EXPECT_EQ(state.current, ahead);
  EXPECT_EQ(state.previous, before);
  EXPECT_TRUE(state.mode == 1 || state.mode == 2);
  // The figure's own moves do not pull it back meanwhile.
  figure->SetVisPosition(figure->GetVisPosition() + CGeoVector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(Distance(visual->GetCurrentPosition(), ahead), 0.0f);
  // Releasing must set both ends to the figure's position. The two are about 1.12 apart on the
  // level (0.5 along x, 1 along z), below the jump limit of 2, so an ordinary position change
  // would slide the visual across instead.
  handle.Release(false);
  EXPECT_TRUE(visual->IsFollowing());
  EXPECT_EQ(Distance(visual->GetCurrentPosition(), figure->GetVisPosition()), 0.0f);
  EXPECT_EQ(Distance(visual->GetPreviousPosition(), figure->GetVisPosition()), 0.0f);
}

TEST_F(VisFigureBaseTest, ADestroyedFigureTakesItsVisualAlong) {
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  // Taken before the delete, because the figure can't be asked for it afterwards.
  const SGdEntityRef ref = figure->GetRef();
  // The visual must exist first, or finding none at the end would prove nothing.
  ASSERT_NE(kit.Visual(figure), nullptr);
  delete figure;
  EXPECT_EQ(CVisManager::Instance()->GetVisual(ref), nullptr);
}

}  // namespace

namespace {

// In the running game: a walk order plays animation job 1; a dying figure
// plays 12, then its corpse (13, nothing played).
TEST_F(VisFigureBaseTest, InTheRunningGameWalkingAndDyingPlayTheirJobs) {
  CGdFigure* figure = kit.AddFigure(gdtest::kUnitModelled, 30.0f, 10.0f);
  CVisFigureBase* visual = kit.Visual(figure);
  ASSERT_NE(visual, nullptr);
  // Its own fights would take it elsewhere.
  figure->GetAspectCombat()->SwitchOn(false);
  // The list starts with the job before the order and grows only when the job differs from its
  // last entry, so it holds the sequence of jobs and not one entry per frame.
  std::vector<uint32_t> jobs{visual->GetAnimationJob()};
  figure->GetJobManager().PushJobChain(std::make_unique<CGdJobChainGoto>(
      figure, std::vector<SGdPoint2>{{36.0f, 10.0f}}, SGdRange{}, kGdGotoWalk, 1, 0));
  // The order may take effect while it is being pushed, so the job is compared once before the
  // first frame.
  if (jobs.back() != visual->GetAnimationJob()) jobs.push_back(visual->GetAnimationJob());
  // Runs until the goto chain has ended or given way to another, with 200 frames as the bound if
  // the figure never arrives.
  for (int i = 0; i < 200 && figure->GetJobManager().GetCurrentJobChain() &&
                  figure->GetJobManager().GetCurrentJobChain()->GetType() == kGdJobChainGoto;
       ++i) {
    kit.Frame();
    visual->Update(nullptr);
    if (jobs.back() != visual->GetAnimationJob()) jobs.push_back(visual->GetAnimationJob());
  }
  ASSERT_GE(jobs.size(), 2u);
  // Entry 0 is the job before the order, so entry 1 is the first one the walk brought.
  EXPECT_EQ(jobs[1], 1u);
  // The figure walked: the visual stands where it stands.
  EXPECT_GT(figure->GetVisPosition().x, 33.0f);

  SGdDamageList damage;
  damage.damage = {{kGdDamageWeapon, 10000.0f}};
  figure->TakeDamage(0, kGdAttackKindMelee, damage);
  // Read before any further frame, so the death job 12 has to start within the TakeDamage call
  // itself.
  std::vector<uint32_t> death{visual->GetAnimationJob()};
  const CVisCharacterSoundSet* sounds = visual->GetAnimationSystem()->GetSoundSet();
  ASSERT_NE(sounds, nullptr);
  // Held in a string of its own, so that the name survives the sound set moving on when the corpse
  // takes over.
  const std::string dyingClip = sounds->GetAnimationName();
  for (int i = 0; i < 100 && death.back() != 13u; ++i) {
    kit.Frame();
    if (death.back() != visual->GetAnimationJob()) death.push_back(visual->GetAnimationJob());
  }
  // The whole sequence is compared, so another job between dying and the corpse fails, and so does
  // a figure that has not reached 13 within the 100 frames.
  EXPECT_EQ(death, (std::vector<uint32_t>{12, 13}));
  // The rotting corpse plays no clip: its footsteps and cries no longer
  // follow the death clip.
  EXPECT_FALSE(dyingClip.empty());
  EXPECT_EQ(sounds->GetAnimationName(), "");
}

}  // namespace
