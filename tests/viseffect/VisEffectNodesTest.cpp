// Effect nodes of the running game's visual world: effects hung from the
// figures' visuals, the simulation's effect events and the script's effects
// through the visual main, their ends and their sounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseTimer.h"
#include "dsp/drw/DrwNode.h"
#include "fx/FxNodeLink.h"
#include "fx/FxNodeMaster.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChainCastSpell.h"
#include "gd/job/GdJobChainRod.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdProjectile.h"
#include "log/LogCmdSender.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "content/FxTestFiles.h"
#include "content/GdTestGameData.h"
#include "content/GdTestPlugins.h"
#include "content/GdTestSpellArena.h"
#include "content/GdTestSpells.h"
#include "content/GdTestUnitModels.h"
#include "support/SndTestCapture.h"
#include "support/VisTestUnit.h"
#include "support/VisTestWorld.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisAnimationSet.h"
#include "vis/main/VisMain.h"
#include "vis/main/VisPlugins.h"
#include "vis/base/VisManager.h"
#include "vis/camera/VisCameraShake.h"
#include "vis/camera/VisIsoCameraController.h"
#include "snd/SndMain.h"
#include "snd/SndSfxManager.h"
#include "snd/SndMusicManager.h"
#include "vis/sound/VisSound.h"
#include "vis/sound/VisSoundEffectPlugin.h"
#include "vis/sound/VisSoundNode.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/effect/VisFxNodeMasterHelper.h"
#include "vis/effect/VisPositionedFXNode.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/scene/VisScene.h"
#include "geo/TrnQuadTree.h"

namespace {

// The effects of a node's subtree that the effect layer made.
template <class T>
std::vector<T*> EffectsBelow(const CDrwNode& node) {
  std::vector<T*> found;
  for (CDrwNode* child : node.GetChildren())
    if (auto* effect = dynamic_cast<T*>(child)) found.push_back(effect);
  return found;
}

template <class T>
std::vector<T*> EffectsInScene(const CVisScene& scene) {
  std::vector<CDrwNode*> nodes;
  scene.CollectInBox(CGeoBox(-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f), 1, nodes);
  std::vector<T*> found;
  for (CDrwNode* node : nodes)
    if (auto* effect = dynamic_cast<T*>(node)) found.push_back(effect);
  return found;
}

size_t ListenerCount(const CGdEntity& entity, const CGdEntityListener* listener) {
  size_t n = 0;
  for (const auto& e : entity.GetListeners().GetEntries()) n += e.listener == listener;
  return n;
}

// A running test game with the modelled units' files, a few effect files
// and the visual main (which installs the real effect starters), on a frame
// timer of quarter-second frames.
class VisEffectNodesTest : public ::testing::Test {
 protected:
  VisEffectNodesTest() {
    CBaseTimer::Instance()->SetFixedStep(0.25f);
    for (int i = 0; i < 4; ++i) CBaseTimer::Instance()->Update();
    vistest::WriteUnitContent(world.Folder().Path());
    Write("fx/endless.xml", CTestFxEffectFile());
    Write("fx/two.xml", CTestFxEffectFile(TestFxAttributes{{"length", "2"}}));
    world.Folder().WriteFile("fx/boom.xml", TestWriteFxSoundSet({{100, "boom.wav"}}));
    CTestFxEffectFile loud(TestFxAttributes{{"length", "1"}});
    loud.Static("SoundFilename", "fx/boom.xml");
    Write("fx/loud.xml", loud);
    CTestFxEffectFile slots;
    slots.Element("Effect", {{"embedded", "1"}}, {{"slot", "LeftHand"}, {"destinationslot", "Weapon"}, {"parent", "Source"}})
        .End();
    Write("fx/slots.xml", slots);
    // The spell's effects: 5 (impact) lasts 1.5 s.
    for (int slot = 1; slot <= 6; ++slot)
      Write("fx/spell_" + std::to_string(slot) + ".xml",
            CTestFxEffectFile(slot == 5 ? TestFxAttributes{{"length", "1.5"}} : TestFxAttributes{}));
    world.CreateVisMain();
    // No player's sight reveals the test map: without the fog of war the
    // effects' sounds are heard wherever they stand.
    world.Vis().SetFOWDisplayFlag(false, true);
    // A sound system without output, so that effects make their sound nodes.
    SSndStartupSettings settings;
    settings.device = ESndDevice::None;
    sound = std::make_unique<CSndMain>(settings, SSndCrossFadeConfig());
    SVisSoundContext context;
    context.sound = sound.get();
    context.game = world.Vis().GetGdMain();
    context.scene = &Scene();
    CreateVisSound(context);
  }
  ~VisEffectNodesTest() override {
    world.DestroyVisMain();
    DestroyVisSound();
    CBaseTimer::Instance()->ClearFixedStep();
  }

  void Write(const std::string& name, const CTestFxEffectFile& file) { world.Folder().WriteFile(name, file.Xml()); }
  CGdFigure* AddFigure(float x, float z, uint8_t team = 255) {
    world.Game().GetSession().GetGdMain()->MakeCurrent();
    return GdTestSpellFigure(gdtest::kUnitModelled, 0, {x, z}, team);
  }
  CVisFigureBase* Visual(const CGdEntity* entity) const {
    return dynamic_cast<CVisFigureBase*>(CVisManager::Instance()->GetVisual(entity->GetRef()));
  }
  // The game's next step, as the visual main runs it.
  void Step() {
    world.Clock().time += 0.1f;
    world.Vis().Update();
  }
  // One frame: the frame timer, then the visual main's frame work (the
  // timed sweep).
  void Frame() {
    CBaseTimer::Instance()->Update();
    world.Vis().PrepareFrame(nullptr);
  }
  CVisScene& Scene() { return *world.Vis().GetScene(); }
  // The sound nodes of the scene: "effect <tag hex> <file> at <x y z>".
  std::vector<std::string> Sounds() {
    const float* b = Scene().GetSettings().bounds;
    std::vector<CDrwNode*> nodes;
    Scene().CollectInBox(CGeoBox(b[0], b[1], b[2], b[3], b[4], b[5]), 1u << CVisSoundNode::kIndexList, nodes);
    std::vector<std::string> out;
    for (CDrwNode* node : nodes) {
      auto* sound = dynamic_cast<CVisSoundNode*>(node);
      if (!sound) continue;
      const CGeoVector3 p = sound->GetSoundPosition();
      char text[160];
      std::snprintf(text, sizeof text, "effect %08x %s at %g %g %g", sound->GetTag(), sound->GetFile().c_str(),
                    double(p.x), double(p.y), double(p.z));
      out.push_back(text);
    }
    return out;
  }

  std::unique_ptr<CSndMain> sound;  // outlives the visual world
  std::unique_ptr<CTestSoundRig> rig;
  CTestVisWorld world;
};

TEST(VisFxNodeMasterHelper, AttachmentLinkNamesBecomeTheSetsBones) {
  CVisAnimationSet set;
  ASSERT_TRUE(set.ReadText(vistest::UnitAnimationSetFile()));
  CVisFxNodeMasterHelper helper(&set, nullptr);
  struct SCase {
    const char* name;
    int32_t side;
    std::string expected;
  };
  for (const SCase& c : {
           SCase{"LeftHand", 0, vistest::kBoneHandLeft},
           SCase{"HealthBar", 0, ""},         // link 0 never names a bone
           SCase{"Weapon", 0, "Weapon"},      // no attachment link
           SCase{"lefthand", 0, "lefthand"},  // names are exact
           SCase{"LeftHand", 1, "LeftHand"},  // no destination set
           SCase{"LeftHand", 2, "LeftHand"},
       }) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.side));
    EXPECT_EQ(helper.MapSlotName(c.name, c.side), c.expected);
  }
}

// A node whose drawn box has the diagonal 30 and, when asked, a reference
// box of 7.5.
class CTestBoxNode : public CDrwNode {
 public:
  explicit CTestBoxNode(bool reference) : CDrwNode(nullptr, nullptr), m_reference(reference) { UpdateWorldTransform(); }
  void UpdateBoundingBox() override {
    Bounds().Clear();
    Bounds().SetBox(kDrwBoundsDrawn, CGeoBox(0, 0, 0, 30, 0, 0));
    if (m_reference) Bounds().SetBox(kDrwBoundsReference, CGeoBox(0, 0, 0, 0, 7.5f, 0));
  }

 private:
  bool m_reference;
};

TEST(VisFxSize, TheReferenceBoxWhenValidElseTheDrawnOne) {
  EXPECT_EQ(VisFxSizeOf(CTestBoxNode(false)), 0.99999f);
  EXPECT_NEAR(VisFxSizeOf(CTestBoxNode(true)), 0.5f, 1e-6f);
}

TEST_F(VisEffectNodesTest, AnAttachedEffectMapsItsSlotsAndListensOnceToASharedEntity) {
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  CVisFigureBase* visual = Visual(figure);
  ASSERT_NE(visual, nullptr);
  CVisFXNode* node = CVisFXNode::CreateAttached(visual, visual, "fx/slots.xml", 0.0f);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetParent(), visual);
  EXPECT_EQ(node->GetOwnContext().sourceNode, visual);
  EXPECT_EQ(node->GetOwnContext().sourceSkeleton, visual->GetBodyPose());
  EXPECT_EQ(node->GetOwnContext().size, VisFxSizeOf(*visual));
  EXPECT_TRUE(node->IsEndless());
  EXPECT_FALSE(CVisManager::Instance()->IsTimedFxNode(node));
  EXPECT_EQ(node->Clone(nullptr), nullptr);
  // Both visuals are the figure's: one registration.
  EXPECT_EQ(ListenerCount(*figure, node), 1u);
  ASSERT_EQ(node->GetChildren().GetCount(), 1u);
  const auto* link = dynamic_cast<const CFxNodeLink*>(node->GetChildren()[0]->GetParentLink());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetSourceSlot(), vistest::kBoneHandLeft);
  EXPECT_EQ(link->GetDestinationSlot(), "Weapon");
  delete node;
  EXPECT_EQ(ListenerCount(*figure, node), 0u);
  EXPECT_TRUE(EffectsBelow<CVisFXNode>(*visual).empty());
}

TEST_F(VisEffectNodesTest, AnEmptyNameShowsTheDummyEffectForItsDuration) {
  Write("base/gfx/effects/Effect_Dummy.xml", CTestFxEffectFile(TestFxAttributes{{"length", "3"}}));
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  CVisFXNode* node = CVisFXNode::CreateAttached(Visual(figure), nullptr, "", 1.0f);
  ASSERT_NE(node, nullptr);
  // The dummy's own length puts it into the sweep; the duration given
  // replaced its window.
  EXPECT_TRUE(CVisManager::Instance()->IsTimedFxNode(node));
  EXPECT_FLOAT_EQ(node->GetOwnContext().endTime - node->GetOwnContext().startTime, 1.0f);
  EXPECT_EQ(CVisFXNode::CreateAttached(nullptr, Visual(figure), "fx/endless.xml", 0.0f), nullptr);
}

TEST_F(VisEffectNodesTest, WithTheEffectCacheOffEveryEffectReadsItsFileAgain) {
  CVisFigureBase* visual = Visual(AddFigure(20.0f, 20.0f));
  const auto window = [&](const char* length) {
    Write("fx/window.xml", CTestFxEffectFile(TestFxAttributes{{"length", length}}));
    const SFxContext& c = CVisFXNode::CreateAttached(visual, nullptr, "fx/window.xml", 0.0f)->GetOwnContext();
    return c.endTime - c.startTime;
  };
  VisEditSettings()->overlay.fxCache = 0;
  EXPECT_FLOAT_EQ(window("2"), 2.0f);
  EXPECT_FLOAT_EQ(window("3"), 3.0f);
  VisEditSettings()->overlay.fxCache = 1;
  EXPECT_FLOAT_EQ(window("4"), 3.0f);
}

TEST_F(VisEffectNodesTest, AnEffectTowardsAnotherVisualEndsWhenThatEntityGoes) {
  CGdFigure* caster = AddFigure(20.0f, 20.0f);
  CGdFigure* target = AddFigure(24.0f, 20.0f);
  CVisFigureBase* casterVisual = Visual(caster);
  CVisFXNode* node = CVisFXNode::CreateAttached(casterVisual, Visual(target), "fx/endless.xml", 0.0f);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetOwnContext().destinationNode, Visual(target));
  EXPECT_EQ(ListenerCount(*caster, node), 1u);
  EXPECT_EQ(ListenerCount(*target, node), 1u);
  delete target;
  EXPECT_TRUE(EffectsBelow<CVisFXNode>(*casterVisual).empty());
  EXPECT_EQ(ListenerCount(*caster, node), 0u);
}

// A figure casting at itself through the game's steps: the wind-up hangs
// the spell's effect 1 on its visual for the wind-up's length, the release
// its effect 2, both read from the spell of the figure's current job, drawn
// at the effect's own size from the figure's second pose, and watching no
// entity (the figure's own goes with its visual). Towards another figure an effect watches only that one.
TEST_F(VisEffectNodesTest, ACastAtItselfShowsTheCurrentSpellsEffectsAtTheirOwnSize) {
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  CVisFigureBase* visual = Visual(figure);
  ASSERT_NE(visual, nullptr);
  // The figure casts nothing: no spell, no effect; nor without a second
  // visual, for another kind or on a node that shows no figure.
  EXPECT_EQ(CVisFXNode::CreateFromCurrentSpell(1, visual, visual, 0.0f), nullptr);
  EXPECT_EQ(CVisFXNode::CreateFromCurrentSpell(1, visual, nullptr, 0.0f), nullptr);
  EXPECT_EQ(CVisFXNode::CreateFromCurrentSpell(3, visual, visual, 0.0f), nullptr);
  CDrwNode plain(world.Vis().GetScene(), nullptr);
  EXPECT_EQ(CVisFXNode::CreateFromCurrentSpell(1, &plain, visual, 0.0f), nullptr);
  ASSERT_NE(VisFxSizeOf(*visual), 1.0f);
  // The modelled unit's visual has a second pose: the effects play from it.
  ASSERT_NE(visual->GetSecondPose(), nullptr);
  ASSERT_NE(visual->GetSecondPose(), visual->GetBodyPose());

  figure->GetJobManager().PushJobChain(
      std::make_unique<CGdJobChainCastSpell>(figure, figure->GetTarget(), gdtest::kSpellShownEffects, false));
  struct SSeen {
    double window;
    float size;
    const CSkSkeletonPose* skeleton;
    size_t listeners;
  };
  std::vector<const CVisFXNode*> nodes;
  std::vector<SSeen> seen;
  for (int step = 0; step < 100 && figure->GetJobManager().GetCurrentJobChain(); ++step) {
    for (const CVisFXNode* node : EffectsBelow<CVisFXNode>(*visual)) {
      if (std::find(nodes.begin(), nodes.end(), node) != nodes.end()) continue;
      nodes.push_back(node);
      const SFxContext& c = node->GetOwnContext();
      seen.push_back({c.endTime - c.startTime, c.size, c.sourceSkeleton, ListenerCount(*figure, node)});
      EXPECT_EQ(node->GetSecondEntity(), figure);
    }
    Step();
  }
  ASSERT_EQ(seen.size(), 2u) << "the wind-up's and the release's effects";
  EXPECT_GT(seen[0].window, 0.0);
  EXPECT_EQ(seen[1].window, 0.0);
  for (const SSeen& s : seen) {
    EXPECT_EQ(s.size, 1.0f);
    EXPECT_EQ(s.skeleton, visual->GetSecondPose());
    EXPECT_EQ(s.listeners, 0u);
  }
  // Towards another figure: only that figure is watched, and its going ends
  // the effect.
  CGdFigure* target = AddFigure(24.0f, 20.0f);
  figure->GetJobManager().PushJobChain(
      std::make_unique<CGdJobChainCastSpell>(figure, target->GetTarget(), gdtest::kSpellShownEffects, false));
  CVisFXNode* node = CVisFXNode::CreateFromCurrentSpell(2, visual, Visual(target), 1.0f);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetOwnContext().destinationNode, Visual(target));
  EXPECT_EQ(ListenerCount(*figure, node), 0u);
  EXPECT_EQ(ListenerCount(*target, node), 1u);
  for (CVisFXNode* other : EffectsBelow<CVisFXNode>(*visual))
    if (other != node) delete other;
  delete target;
  EXPECT_TRUE(EffectsBelow<CVisFXNode>(*visual).empty());
}

// A rod's blow shows its attack spell's effect 2 on the striker: an effect
// that watches the striker's entity, played from the body pose even where
// the visual has a second one (only a riding avatar plays from that).
TEST_F(VisEffectNodesTest, ARodShowsItsAttackSpellsEffectOnTheStrikersBodyPose) {
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  CGdFigure* target = AddFigure(21.0f, 20.0f);
  CVisFigureBase* visual = Visual(figure);
  ASSERT_NE(visual, nullptr);
  ASSERT_NE(visual->GetSecondPose(), nullptr);
  CGtAttack rod;
  rod.WeaponType = 9;
  rod.RodSpell = gdtest::kSpellShownEffects;
  rod.RodSpellPower = 1.0f;
  figure->GetJobManager().PushJobChain(std::make_unique<CGdJobChainRod>(figure, target->GetTarget(), rod, false));
  std::vector<CVisFXNode*> nodes;
  bool rodSeen = false;
  for (int step = 0; step < 60 && nodes.empty(); ++step) {
    const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
    rodSeen |= chain && chain->GetCurrentJob() && chain->GetCurrentJob()->GetType() == kGdJobRod;
    nodes = EffectsBelow<CVisFXNode>(*visual);
    if (nodes.empty()) Step();
  }
  ASSERT_TRUE(rodSeen);
  ASSERT_EQ(nodes.size(), 1u) << "the rod's effect";
  const SFxContext& c = nodes[0]->GetOwnContext();
  EXPECT_EQ(c.sourceSkeleton, visual->GetBodyPose());
  EXPECT_EQ(c.destinationNode, visual);
  EXPECT_EQ(nodes[0]->GetSecondEntity(), figure);
  EXPECT_EQ(ListenerCount(*figure, nodes[0]), 1u);
}

TEST_F(VisEffectNodesTest, TimedEffectsGoInTheSweepAndPositionedOnesToo) {
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  CVisFigureBase* visual = Visual(figure);
  CVisFxNodeBase* timed = CVisFxNodeBase::Create("fx/two.xml", nullptr, visual, visual, visual, nullptr, nullptr,
                                                 new CVisFxNodeMasterHelper(), {}, false);
  ASSERT_NE(timed, nullptr);
  EXPECT_TRUE(CVisManager::Instance()->IsTimedFxNode(timed));
  // One made endless by its creator after the offer is left alone.
  CVisFxNodeBase* endless = CVisFxNodeBase::Create("fx/two.xml", nullptr, visual, nullptr, nullptr, nullptr, nullptr,
                                                   new CVisFxNodeMasterHelper(), {}, false);
  endless->GetOwnContext().startTime = endless->GetOwnContext().endTime = 0.0f;
  // A positioned node nobody looks at still goes at its end.
  auto* positioned = new CVisPositionedFXNode(&Scene(), "fx/endless.xml", CGeoBox(-5, -5, -5, 5, 5, 5),
                                              {10.0f, 0.0f, 10.0f}, 1.0f, 0);
  EXPECT_EQ(EffectsInScene<CVisPositionedFXNode>(Scene()).size(), 1u);
  for (int i = 0; i < 5; ++i) Frame();  // 1.25 s
  EXPECT_TRUE(EffectsInScene<CVisPositionedFXNode>(Scene()).empty());
  EXPECT_FALSE(CVisManager::Instance()->IsTimedFxNode(positioned));
  EXPECT_EQ(EffectsBelow<CVisFxNodeBase>(*visual).size(), 2u);
  for (int i = 0; i < 4; ++i) Frame();  // 2.25 s
  EXPECT_EQ(EffectsBelow<CVisFxNodeBase>(*visual), std::vector<CVisFxNodeBase*>{endless});
  // Left over at the end of the visual world: deleted with it.
  new CVisPositionedFXNode(&Scene(), "fx/endless.xml", CGeoBox(), {}, 30.0f, 1);
}

TEST_F(VisEffectNodesTest, ASpellBuffLivesAsLongAsItsSpell) {
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  CVisFigureBase* visual = Visual(figure);
  auto* spell =
      GdTestSpawn<CTestProbeSpell>(figure->GetId(), figure->GetTeam(), gdtest::kSpellShownEffects, 1.0f, figure->GetTarget());
  auto* buff = new CVisSpellBuffFXNode(spell, "fx/endless.xml", nullptr, visual);
  EXPECT_EQ(buff->GetParent(), visual);
  EXPECT_EQ(buff->GetOwnContext().destinationSkeleton, visual->GetBodyPose());
  EXPECT_EQ(ListenerCount(*spell, buff), 1u);
  const size_t sounds = Sounds().size();
  delete spell;
  EXPECT_TRUE(EffectsBelow<CVisSpellBuffFXNode>(*visual).empty());
  EXPECT_EQ(Sounds().size(), sounds);  // buffs start no sound
}

// An effect that names sounds gets a sound node below it, in the effect
// category, with the drawn variant; an effect without sounds gets none.
TEST_F(VisEffectNodesTest, EffectSoundsPlayAVariantAtTheNodeInTheEffectCategory) {
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  CVisFigureBase* visual = Visual(figure);
  const size_t before = Sounds().size();
  CVisFXNode::CreateAttached(visual, nullptr, "fx/endless.xml", 0.0f);
  EXPECT_EQ(Sounds().size(), before);  // no sound set, no sound
  CVisFXNode::CreateAttached(visual, nullptr, "fx/loud.xml", 0.0f);
  ASSERT_EQ(Sounds().size(), before + 1);
  EXPECT_EQ(Sounds().back().rfind("effect 66786678 boom.wav at ", 0), 0u) << Sounds().back();
  // An impact sounds at its point.
  new CVisImpactFXNode(&Scene(), "fx/loud.xml", CGeoBox(-1, -1, -1, 1, 1, 1), {7.0f, 1.0f, 9.0f});
  const std::vector<std::string> all = Sounds();
  EXPECT_NE(std::find(all.begin(), all.end(), "effect 66786678 boom.wav at 7 1 9"), all.end());
}

// The sound plug-in gives an effect's sphere the distances, volume and loop
// count of its definition, and starts nothing before the camera has placed
// the listener.
TEST_F(VisEffectNodesTest, TheSoundSphereTakesItsEffectsValuesAndWaitsForTheListener) {
  CTestFxEffectFile tuned;
  tuned.Static("SoundFilename", "fx/boom.xml")
      .Static("SoundDistanceMin", "3")
      .Static("SoundDistanceMax", "40")
      .Static("SoundVolume", "0.5")
      .Static("SoundLoop", "2");
  Write("fx/tuned.xml", tuned);
  CVisSoundEffectPlugin* plugin = GetVisSound()->GetEffectPlugin();
  ASSERT_NE(plugin, nullptr);
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  CVisFigureBase* visual = Visual(figure);
  CVisFXNode* effect = CVisFXNode::CreateAttached(visual, nullptr, "fx/tuned.xml", 0.0f);
  ASSERT_NE(effect, nullptr);
  CVisSoundNode* sphere = plugin->CreateSoundSphere(kVisEffectSoundCategory, *effect, *effect);
  ASSERT_NE(sphere, nullptr);
  EXPECT_EQ(sphere->GetFile(), "boom.wav");
  EXPECT_EQ(sphere->GetTag(), kVisEffectSoundCategory);
  EXPECT_EQ(sphere->GetMinDistance(), 3.0f);
  EXPECT_EQ(sphere->GetMaxDistance(), 40.0f);
  EXPECT_EQ(sphere->GetVolume(), 0.5f);
  EXPECT_EQ(sphere->GetLoopCount(), 2);
  CVisFXNode* silent = CVisFXNode::CreateAttached(visual, nullptr, "fx/endless.xml", 0.0f);
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(plugin->CreateSoundSphere(kVisEffectSoundCategory, *silent, *silent), nullptr);

  plugin->Update();
  EXPECT_FALSE(sphere->IsPlaying()) << "no listener yet";
  const CGeoVector3 at = visual->GetWorldTransform().translation;
  const float rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  GetVisSound()->UpdateListener(at + CGeoVector3(0, 2, 0), at, rows);
  plugin->Update();
  EXPECT_TRUE(sphere->IsPlaying());
  // Past the scene's box (maps of more than 803 cells reach beyond it) the
  // sphere still hears of the listener: out of range, its finite sound goes.
  sphere->SetPosition(CGeoVector3(1200.0f, 0.0f, 0.0f));
  ASSERT_GT(sphere->GetSoundPosition().x, Scene().GetSettings().bounds[3]);
  plugin->Update();
  EXPECT_TRUE(EffectsBelow<CVisSoundNode>(*effect).empty());
}

// Effect sounds as the game's loop plays them: the visual main over a
// started sound system, its camera placing the listener every frame and the
// sound system's update running the effect plug-in. Two impacts of a step
// hum endlessly: the one by the listener is heard, the far one stays
// silent, and both sounds go with their impacts.
TEST_F(VisEffectNodesTest, ImpactHumsAreHeardByTheListenerOnlyAndGoWithTheirImpacts) {
  world.DestroyVisMain();
  rig = std::make_unique<CTestSoundRig>();
  world.Folder().WriteFile("fx/hum.xml", TestWriteFxSoundSet({{100, rig->Tone("hum.wav", 440, 4000)}}));
  CTestFxEffectFile hum(TestFxAttributes{{"length", "1.5"}});
  hum.Static("SoundFilename", "fx/hum.xml")
      .Static("SoundDistanceMin", "4")
      .Static("SoundDistanceMax", "30")
      .Static("SoundLoop", "0");
  Write("fx/spell_5.xml", hum);
  world.CreateVisMain({}, &rig->Sound());
  world.Vis().SetFOWDisplayFlag(false, true);
  world.Vis().RegisterSoundPlugins();  // the load screen's end
  world.Vis().SetFOWDisplayFlag(false, true);
  ASSERT_EQ(rig->Sound().GetPlugins().size(), 4u);
  const CGeoVector3 focus(22, 0, 30);
  CVisIsoCameraController camera(nullptr, "game_widget_isocamera", focus, VisHeightFieldOf(&Scene()));
  camera.SetFocus(focus);
  camera.SetTarget(focus);
  const auto frame = [&] {
    CBaseTimer::Instance()->Update();
    Step();
    camera.Update();
    world.Vis().PrepareFrame(&camera);
    rig->Step(250, 0);
  };
  const auto emitters = [&] {
    std::vector<CDrwNode*> nodes;
    Scene().GetTree().CollectItems(uint64_t(1) << CVisSoundNode::kIndexList, nodes);
    std::vector<CVisSoundNode*> found;
    for (CDrwNode* node : nodes)
      if (auto* sound = dynamic_cast<CVisSoundNode*>(node)) found.push_back(sound);
    return found;
  };
  frame();
  // One target a metre from the listener (which hangs halfway between the
  // camera and its focus, high above the ground: the hum's range reaches
  // down to it), one across the map, out of the hum's range.
  const CGeoVector3 listener = GetVisSound()->GetListenerPoint();
  const CGeoVector3 nearPoint(listener.x + 1.0f, 0.0f, listener.z);
  const CGeoVector3 farPoint(listener.x < 22.0f ? 40.0f : 4.0f, 0.0f, listener.z < 22.0f ? 40.0f : 4.0f);
  ASSERT_GT(std::hypot(farPoint.x - listener.x, farPoint.z - listener.z), 32.0f);
  for (const CGeoVector3& at : {nearPoint, farPoint}) {
    CGdFigure* archer = AddFigure(at.x - 4.0f, at.z);
    CGdFigure* target = AddFigure(at.x, at.z);
    GdLaunchSpellProjectile(kGdProjectileRockBullet, archer->GetId(), archer->GetTeam(), target->GetTarget(), 20.0f,
                            gdtest::kSpellShownEffects, 1.0f, 0, 0);
  }
  for (int i = 0; i < 30 && EffectsInScene<CVisImpactFXNode>(Scene()).size() < 2; ++i) frame();
  ASSERT_EQ(EffectsInScene<CVisImpactFXNode>(Scene()).size(), 2u);
  frame();
  std::vector<CVisSoundNode*> hums = emitters();
  ASSERT_EQ(hums.size(), 2u);
  const auto distance = [&](const CVisSoundNode* node) {
    const CGeoVector3 p = node->GetSoundPosition();
    return std::hypot(p.x - listener.x, p.z - listener.z);
  };
  if (distance(hums[0]) > distance(hums[1])) std::swap(hums[0], hums[1]);
  EXPECT_LT(distance(hums[0]), 2.0f);
  EXPECT_TRUE(hums[0]->IsPlaying());
  EXPECT_FALSE(hums[1]->IsPlaying());
  const uint32_t heard = hums[0]->GetHandle();
  ASSERT_NE(rig->Sound().GetSfxManager().GetChannel(heard), nullptr);
  rig->Capture().Render(100);
  EXPECT_GT(rig->Capture().Rms(), 0.001);
  // The impacts end after 1.5 s: their hums with them, out of the sound list
  // and silent, and later frames touch neither.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_TRUE(EffectsInScene<CVisImpactFXNode>(Scene()).empty());
  EXPECT_TRUE(emitters().empty());
  EXPECT_EQ(rig->Sound().GetSfxManager().GetChannel(heard), nullptr);
}

// The simulation's effect events through the visual main.

TEST_F(VisEffectNodesTest, ARangedHitsImpactEventMakesAnImpactNodeAtThePoint) {
  CGdFigure* archer = AddFigure(20.0f, 20.0f);
  CGdFigure* target = AddFigure(26.0f, 20.0f);
  GdLaunchSpellProjectile(kGdProjectileRockBullet, archer->GetId(), archer->GetTeam(), target->GetTarget(), 20.0f,
                          gdtest::kSpellShownEffects, 1.0f, 0, 0);
  CVisImpactFXNode* impact = nullptr;
  for (int step = 0; step < 30 && !impact; ++step) {
    Step();
    const auto impacts = EffectsInScene<CVisImpactFXNode>(Scene());
    if (!impacts.empty()) impact = impacts.front();
  }
  ASSERT_NE(impact, nullptr);
  EXPECT_EQ(impact->GetWorldTransform().translation, target->GetWorldPosition());
  EXPECT_EQ(impact->GetBounds().box[0].GetSize(), CGeoVector3(2, 2, 2));
  // Effect 5 lasts 1.5 s: the impact goes in the sweep after it.
  EXPECT_FLOAT_EQ(impact->GetEnd() - static_cast<float>(impact->GetStartTime()), 1.5f);
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_TRUE(EffectsInScene<CVisImpactFXNode>(Scene()).empty());
}

TEST_F(VisEffectNodesTest, SpellEventsPlayTheirRecordsEffectsOnTheVisuals) {
  CGdFigure* caster = AddFigure(20.0f, 20.0f);
  CGdFigure* target = AddFigure(24.0f, 20.0f);
  CGdIdAdministration& registry = world.Game().GetSession().GetGdMain()->GetIdAdministration();
  const uint32_t spell = gdtest::kSpellShownEffects;
  struct SCase {
    const char* what;
    std::function<void()> fire;
    CGdFigure* bearer;
    CGdFigure* towards;
  };
  for (const SCase& c : std::vector<SCase>{
           {"hit", [&] { registry.NotifySpellHit(caster, target, spell); }, target, target},
           {"started", [&] { registry.NotifySpellStarted(target, caster, spell); }, target, caster},
           {"cast", [&] { registry.NotifySpellCast(caster, spell); }, caster, caster},
           {"a spell without effects", [&] { registry.NotifySpellHit(caster, target, gdtest::kSpellRock); }, nullptr,
            nullptr},
           {"no entity", [&] { registry.NotifySpellHit(caster, nullptr, spell); }, nullptr, nullptr},
       }) {
    SCOPED_TRACE(c.what);
    c.fire();
    for (CGdFigure* figure : {caster, target}) {
      const auto effects = EffectsBelow<CVisFXNode>(*Visual(figure));
      ASSERT_EQ(effects.size(), figure == c.bearer ? 1u : 0u);
      if (effects.empty()) continue;
      EXPECT_EQ(effects[0]->GetOwnContext().destinationNode, Visual(c.towards));
      delete effects[0];
    }
  }
  // A resist shows the fixed resist effect on a figure, loot a script added
  // shows nothing on a figure, a player leaving the map the spawn effect on
  // its avatar.
  registry.NotifyEntityEffect(caster, target, spell);
  EXPECT_EQ(EffectsBelow<CVisFxNodeBase>(*Visual(target)).size(), 1u);
  registry.NotifyLootChanged(caster);
  EXPECT_TRUE(EffectsBelow<CVisFxNodeBase>(*Visual(caster)).empty());
  CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
  ASSERT_NE(human, nullptr);
  human->SetAvatarFigure(caster->GetId());
  registry.NotifyPlayerLeavesMap(human);
  EXPECT_EQ(EffectsBelow<CVisFxNodeBase>(*Visual(caster)).size(), 1u);
}

// The local player's travel order to another map, executed in a step, shows
// the spawn effect on its avatar as it leaves; without platform travel the
// order does nothing and nothing shows.
TEST_F(VisEffectNodesTest, ATravelOrderToAnotherMapShowsTheAvatarLeaving) {
  CGdMain& main = *world.Game().GetSession().GetGdMain();
  main.MakeCurrent();
  CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
  ASSERT_NE(human, nullptr);
  CGdFigure* avatar = GdTestSpellFigure(gdtest::kUnitModelled, human->GetId(), {20.0f, 20.0f});
  human->SetAvatarFigure(avatar->GetId());
  for (const uint32_t travel : {0u, 1u}) {
    SCOPED_TRACE(travel);
    main.GetGameSettings().SetPlatformTravelEnabled(travel);
    world.Game().GetSession().GetCmdSender()->SendCmdWorldMapTravel("map\\elsewhere.map", "Stone");
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(EffectsBelow<CVisFxNodeBase>(*Visual(avatar)).size(), travel);
  }
}

// A warrior that knows the earthquake casts it at the ground nearby: the
// camera shakes in the step the spell strikes.
TEST_F(VisEffectNodesTest, AnEarthquakeCastInTheGameShakesTheCamera) {
  world.Game().GetSession().GetGdMain()->MakeCurrent();
  CGdFigure* caster = GdTestSpellFigure(gdtest::kUnitWarrior, 0, {20.0f, 20.0f}, 255);
  static_cast<CGdAspectSpellMemory*>(caster->GetAspect(kGdAspectTypeSpellMemory))
      ->AddSpell(gdtest::kSpellShakingEarth, 1.0f, 0);
  const CVisCameraShake& shake = world.Vis().GetCameraShake();
  caster->GetJobManager().PushJobChain(std::make_unique<CGdJobChainCastSpell>(
      caster, CGdTarget::AtPoint({22.0f, 20.0f}), gdtest::kSpellShakingEarth, false));
  EXPECT_FALSE(shake.IsRunning());
  for (int step = 0; step < 100 && !shake.IsRunning(); ++step) Step();
  EXPECT_TRUE(shake.IsRunning());
  EXPECT_EQ(shake.GetDuration(), 1.5);
}

TEST_F(VisEffectNodesTest, ASpellOnAFigureHangsItsBuffOnTheFiguresVisual) {
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  auto* spell =
      GdTestSpawn<CTestProbeSpell>(figure->GetId(), figure->GetTeam(), gdtest::kSpellShownEffects, 1.0f, figure->GetTarget());
  CGdIdAdministration& registry = world.Game().GetSession().GetGdMain()->GetIdAdministration();
  registry.NotifySpellOnFigure(figure, spell);
  const auto buffs = EffectsBelow<CVisSpellBuffFXNode>(*Visual(figure));
  ASSERT_EQ(buffs.size(), 1u);
  EXPECT_EQ(buffs[0]->GetSpell(), spell);
  delete spell;
  EXPECT_TRUE(EffectsBelow<CVisSpellBuffFXNode>(*Visual(figure)).empty());
}

TEST_F(VisEffectNodesTest, ScriptEffectsStartAtTheTaggedEntitysPlaceOrOnItsVisual) {
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  CGdIdAdministration& registry = world.Game().GetSession().GetGdMain()->GetIdAdministration();
  registry.AddScriptTag("hero", figure->GetId());
  CVisMain& vis = world.Vis();
  vis.OnStartEffect("hero", "fx/endless.xml", 1);
  const auto positioned = EffectsInScene<CVisPositionedFXNode>(Scene());
  ASSERT_EQ(positioned.size(), 1u);
  EXPECT_EQ(positioned[0]->GetWorldTransform().translation, figure->GetWorldPosition());
  // No length and no duration: it goes on its first update.
  EXPECT_EQ(positioned[0]->GetEnd(), 0.0);
  vis.OnStartEffect("nobody", "fx/endless.xml", 1);
  EXPECT_EQ(EffectsInScene<CVisPositionedFXNode>(Scene()).size(), 1u);
  // On the visual: endless effects are remembered under the tag until the
  // script stops them; timed ones are not.
  vis.OnStartEffect("hero", "fx/endless.xml", 0);
  vis.OnStartEffect("hero", "fx/two.xml", 0);
  EXPECT_EQ(EffectsBelow<CVisFxNodeBase>(*Visual(figure)).size(), 2u);
  EXPECT_EQ(CVisManager::Instance()->GetNamedEffectCount("hero"), 1u);
  vis.OnStopEffect("hero");
  EXPECT_EQ(EffectsBelow<CVisFxNodeBase>(*Visual(figure)).size(), 1u);
}

// The figure visuals' own effects go through the starter the visual main
// installed.
TEST_F(VisEffectNodesTest, FigureVisualsShowTheirEffectsThroughTheInstalledStarter) {
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  CVisFigureBase* visual = Visual(figure);
  SVisFigureEffect effect;
  effect.file = "fx/two.xml";
  effect.source = visual;
  CDrwNode* node = VisStartFigureEffect(visual->GetContext(), effect);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetParent(), visual);
  effect.kind = SVisFigureEffect::kAtPosition;
  effect.position = {5.0f, 0.0f, 6.0f};
  effect.duration = 1.0f;
  EXPECT_EQ(VisStartFigureEffect(visual->GetContext(), effect), nullptr);
  ASSERT_EQ(EffectsInScene<CVisPositionedFXNode>(Scene()).size(), 1u);
  EXPECT_EQ(EffectsInScene<CVisPositionedFXNode>(Scene())[0]->GetWorldTransform().translation, effect.position);
}

// The visual world's plug-in, as the game installs it: the effect that game
// logic asks for (a fast worker's build job) hangs on the figure's visual.
TEST_F(VisEffectNodesTest, TheVisualWorldsPluginHangsTheAskedEffectOnTheFiguresVisual) {
  CGdFigure* figure = AddFigure(20.0f, 20.0f);
  CTestPluginScope plugins;
  plugins.Edit(&VisRegisterPlugins);
  ASSERT_NE(GdGetPlugins().attachFigureEffect, nullptr);
  GdGetPlugins().attachFigureEffect(*figure, "fx/two.xml");
  EXPECT_EQ(EffectsBelow<CVisFXNode>(*Visual(figure)).size(), 1u);
}

// A figure destroyed while an effect on its own visual and one on another
// visual watch it: both go, nothing is touched afterwards (ASan).
// The local player's kill order, executed in a step, kills a unit whose
// record has a wreck: the visual takes the wreck and the destruction effect
// the real starter builds hangs on the visual alone (no source or
// destination node, no skeletons), with its sound.
TEST_F(VisEffectNodesTest, AKilledUnitsDestructionEffectHangsOnItsVisualAlone) {
  // Told from the other effects of the death by its length.
  CTestFxEffectFile destruction(TestFxAttributes{{"length", "3.25"}});
  destruction.Static("SoundFilename", "fx/boom.xml");
  Write(visfigure::kCatapultDestruction, destruction);
  world.Game().GetSession().GetGdMain()->MakeCurrent();
  CGdPlayerBase* human = LogGetPlayerByGlobalPlayer(100);
  ASSERT_NE(human, nullptr);
  CGdFigure* unit = GdTestSpellFigure(gdtest::kUnitModelled, human->GetId(), {20.0f, 20.0f});
  CVisFigureBase* visual = Visual(unit);
  ASSERT_NE(visual, nullptr);
  ASSERT_TRUE(EffectsBelow<CVisFxNodeBase>(*visual).empty());
  const size_t sounds = Sounds().size();
  world.Game().GetSession().GetCmdSender()->SendCmdKillFigure(unit->GetId());
  for (int i = 0; i < 5 && unit->IsAlive(); ++i) Step();
  ASSERT_FALSE(unit->IsAlive());
  std::vector<CVisFxNodeBase*> death;
  for (CVisFxNodeBase* effect : EffectsBelow<CVisFxNodeBase>(*visual))
    if (effect->GetEndTime() - effect->GetStartTime() == 3.25) death.push_back(effect);
  ASSERT_EQ(death.size(), 1u);
  const SFxContext& context = death[0]->GetOwnContext();
  EXPECT_EQ(death[0]->GetParent(), visual);
  EXPECT_EQ(context.sourceNode, nullptr);
  EXPECT_EQ(context.destinationNode, nullptr);
  EXPECT_EQ(context.sourceSkeleton, nullptr);
  EXPECT_EQ(context.destinationSkeleton, nullptr);
  ASSERT_EQ(Sounds().size(), sounds + 1) << "the effect's sound";
  EXPECT_EQ(Sounds().back().rfind("effect 66786678 boom.wav at ", 0), 0u) << Sounds().back();
}

TEST_F(VisEffectNodesTest, ADestroyedFigureWatchedByEffectsOnItsOwnAndAnotherVisualLeavesNothingBehind) {
  CGdFigure* victim = AddFigure(20.0f, 20.0f);
  CGdFigure* other = AddFigure(24.0f, 20.0f);
  CVisFigureBase* otherVisual = Visual(other);
  CVisFXNode::CreateAttached(Visual(victim), otherVisual, "fx/endless.xml", 0.0f);
  CVisFXNode::CreateAttached(Visual(victim), nullptr, "fx/two.xml", 0.0f);
  CVisFXNode::CreateAttached(otherVisual, Visual(victim), "fx/endless.xml", 0.0f);
  CVisFXNode::CreateAttached(otherVisual, Visual(victim), "fx/two.xml", 0.0f);
  const SGdEntityRef ref = victim->GetRef();
  delete victim;
  EXPECT_EQ(CVisManager::Instance()->GetVisual(ref), nullptr);
  EXPECT_TRUE(EffectsBelow<CVisFXNode>(*otherVisual).empty());
  for (const auto& entry : other->GetListeners().GetEntries())
    EXPECT_EQ(dynamic_cast<CVisFXNode*>(entry.listener), nullptr);
  for (int i = 0; i < 10; ++i) Frame();
}

}  // namespace
