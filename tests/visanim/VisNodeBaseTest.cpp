// The visual node bases: fog of war and near-camera fade, the overlay set of
// a notification node, and the fade node.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/BaseTimer.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderScene.h"
#include "support/DspTestDrwScene.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisTime.h"
#include "vis/node/VisFadeNode.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/node/VisOverlaySet.h"

namespace {

// Serves the test's visual manager, whose display switches the nodes read.
class CTestFogScene : public IVisRoomScene {
 public:
  CVisManager* GetServices() const override { return CVisManager::Instance(); }
  IVisWorld* GetWorld() const override { return nullptr; }
  bool HasFogOfWar() const override { return true; }
  uint32_t GetFogOfWarVisibility(const CGeoVector3& point) const override {
    asked = point;
    return fog;
  }
  uint32_t fog = 255;
  mutable CGeoVector3 asked;
};

// A health bar that counts its fade-outs and leaves its owner as overlays do.
class CTestBar : public CVisOverlayNode {
 public:
  CTestBar(CVisNotificationNode* owner, int& fadedOut) : CVisOverlayNode(owner, nullptr, 0.1f), m_fadedOut(fadedOut) {}
  void OnFadedOut() override {
    ++m_fadedOut;
    GetOwner()->DeleteHealthBar();
  }

 private:
  int& m_fadedOut;
};

class CTestBoxNode : public CVisNotificationNode {
 public:
  CTestBoxNode(IDrwRenderScene* scene, const CGeoBox& box, uint8_t kind = kVisNodeKindFades)
      : CVisNotificationNode(scene, nullptr), m_box(box), m_kind(kind) {
    UpdateWorldTransform();
  }
  // The drawn extent only: no reference box (kind 3), which would win.
  void UpdateBoundingBox() override {
    Bounds().Clear();
    Bounds().SetBox(kDrwBoundsDrawn, m_box);
  }
  uint8_t GetNodeKind() const override { return m_kind; }
  CVisOverlayNode* CreateHealthBar() override {
    ++barsMade;
    return new CTestBar(this, barsFadedOut);
  }
  int barsMade = 0;
  int barsFadedOut = 0;

 private:
  CGeoBox m_box;
  uint8_t m_kind;
};

class CTestFade : public CVisFadeNode {
 public:
  using CVisFadeNode::CVisFadeNode;
  void OnFadedOut() override { ++fadedOut; }
  int fadedOut = 0;
};

// A visual clock and a frame timer stepping 10 ms a frame.
class CVisNodeBaseTest : public testing::Test {
 protected:
  // The manager holds the display switches: each test starts on defaults.
  CVisNodeBaseTest() {
    CVisManager::CreateInstance();
    CVisTime::CreateInstance(0);
    CBaseTimer::Instance()->SetFixedStep(0.01f);
    // The timer averages its last three frames: let it settle on the step.
    for (int i = 0; i < 3; ++i) Frame();
  }
  ~CVisNodeBaseTest() override {
    CVisTime::DestroyInstance();
    CBaseTimer::Destroy();
    CVisManager::DestroyInstance();
  }
  void Frame() {
    CBaseTimer::Instance()->Update();
    m_visNow += 0.01;
    CVisTime::Instance()->Update(m_visNow, 1u << 30, 0.0, 10.0f);
  }
  static float Now() { return CBaseTimer::Instance()->GetTime(); }

  CTestFogScene scene;
  double m_visNow = 0.0;
};

CGeoBox TallBoxAt(float z, float height = 2.0f) { return {-0.5f, 0.0f, z - 0.5f, 0.5f, height, z + 0.5f}; }

}  // namespace

TEST_F(CVisNodeBaseTest, FogBelow128AtTheBoxCentreHidesTheNode) {
  CTestBoxNode node(&scene, {0, 0, 0, 2, 4, 6});
  scene.fog = 127;
  EXPECT_TRUE(node.Update(nullptr));
  EXPECT_TRUE(node.IsFogHidden());
  EXPECT_EQ(scene.asked, CGeoVector3(1, 2, 3));
  scene.fog = 128;
  node.Update(nullptr);
  EXPECT_FALSE(node.IsFogHidden());
}

TEST_F(CVisNodeBaseTest, TallNodesFadeNearTheCameraPlaneByCameraKind) {
  CTestDrwFrame frame;  // camera at the origin looking along +z
  struct SCase {
    uint8_t camera;
    float z;
    float height;
    uint32_t fadeSwitch;
    uint8_t kind;
    float factor;
  };
  const SCase cases[] = {
      {4, 5.0f, 2.0f, 1, 2, 0.0f},    {4, 17.0f, 2.0f, 1, 2, 1.0f},  {4, 11.0f, 2.0f, 1, 2, 0.5f},
      {0, 11.0f, 2.0f, 1, 2, 0.0f},   {0, 15.0f, 2.0f, 1, 2, 1.0f},  {0, 13.0f, 2.0f, 1, 2, 0.5f},
      {1, 11.0f, 2.0f, 1, 2, 0.0f},   {0, -15.0f, 2.0f, 1, 2, 1.0f},  // behind: the absolute distance
      {0, -11.0f, 2.0f, 1, 2, 0.0f},  {0, 11.0f, 1.4f, 1, 2, 1.0f},  {0, 11.0f, 1.41f, 1, 2, 0.0f},
      {4, 5.0f, 2.0f, 0, 2, 1.0f},    {4, 5.0f, 2.0f, 1, 3, 1.0f},   {4, 5.0f, 2.0f, 1, 0, 1.0f},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "camera " << int(c.camera) << " z " << c.z << " height " << c.height
                                    << " switch " << c.fadeSwitch << " kind " << int(c.kind));
    VisEditSettings()->cameraKind = c.camera;
    VisEditSettings()->nearCameraFade = c.fadeSwitch;
    CTestBoxNode node(&scene, TallBoxAt(c.z, c.height), c.kind);
    node.SetOpacity(0.25f);
    node.Update(frame.view);
    EXPECT_NEAR(node.GetOpacity(), c.factor, 1e-5f);
  }
}

TEST_F(CVisNodeBaseTest, TheOverlaySetAppearsOnTheFirstShowOnly) {
  CTestBoxNode node(&scene, TallBoxAt(0));
  node.RemoveDonutDecal();
  node.RemoveText();
  node.HideDialogState();
  node.HideOverlays(1);
  node.DeleteHealthBar();
  EXPECT_EQ(node.GetOverlaySet(), nullptr);
  node.ShowHealthBar(0);
  ASSERT_NE(node.GetOverlaySet(), nullptr);
  EXPECT_EQ(node.barsMade, 0);
  // No donut decal is made for state 0.
  node.SetDonutDecal(0);
  EXPECT_EQ(node.GetOverlaySet()->donutDecal, nullptr);
}

TEST_F(CVisNodeBaseTest, AHealthBarFadesOutLeavesItsOwnerAndTheNextShowMakesANewOne) {
  auto node = std::make_unique<CTestBoxNode>(&scene, TallBoxAt(0));
  node->ShowHealthBar(1);
  node->ShowHealthBar(1);
  ASSERT_EQ(node->barsMade, 1);
  CVisOverlayNode* bar = node->GetOverlaySet()->healthBar;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetParent(), node.get());
  node->HideOverlays(1);
  EXPECT_EQ(bar->GetFlags() & kDrwNodeEnabled, 0u);
  node->HideOverlays(0);
  EXPECT_NE(bar->GetFlags() & kDrwNodeEnabled, 0u);

  node->ShowHealthBar(0);
  bool alive = true;
  for (int i = 0; i < 30 && alive; ++i) {
    Frame();
    alive = bar->UpdateFade();
  }
  EXPECT_FALSE(alive);
  EXPECT_EQ(node->barsFadedOut, 1);
  EXPECT_EQ(node->GetOverlaySet()->healthBar, nullptr);
  node->ShowHealthBar(1);
  EXPECT_EQ(node->barsMade, 2);
  // The node's end takes the live bar with it (once: the sanitizer checks).
  node.reset();
}

TEST_F(CVisNodeBaseTest, AnEmptyTextShowsTheLastNonEmptyOne) {
  CTestBoxNode node(&scene, TallBoxAt(0));
  node.ShowText(0, u"", nullptr, nullptr);
  EXPECT_EQ(node.GetText(), u"");
  node.ShowText(0, u"Gold", nullptr, nullptr);
  node.ShowText(0, u"", nullptr, nullptr);
  EXPECT_EQ(node.GetText(), u"Gold");
}

TEST_F(CVisNodeBaseTest, AFadeOutFromHalfTakesTheFullDurationAndReportsOnce) {
  CTestFade fade(&scene, 0.15f);
  fade.FadeTo(0.5f);
  for (int i = 0; i < 30; ++i) {
    Frame();
    ASSERT_TRUE(fade.Update());
  }
  ASSERT_FLOAT_EQ(fade.GetPublishedValue(), 0.5f);
  fade.FadeOut();
  const float start = Now();
  bool alive = true;
  float ended = 0.0f;
  for (int i = 0; i < 40 && alive; ++i) {
    Frame();
    alive = fade.Update();
    ended = Now();
  }
  EXPECT_FALSE(alive);
  EXPECT_EQ(fade.fadedOut, 1);
  EXPECT_EQ(fade.GetPublishedValue(), 0.0f);
  EXPECT_NEAR(ended - start, 0.15f, 0.011f);
  // An owner that keeps the node hears of it once.
  Frame();
  EXPECT_TRUE(fade.Update());
  EXPECT_EQ(fade.fadedOut, 1);
}

TEST_F(CVisNodeBaseTest, FadeToZeroReportsNothing) {
  CTestFade fade(&scene, 0.05f);
  fade.FadeTo(0.0f);
  for (int i = 0; i < 20; ++i) {
    Frame();
    EXPECT_TRUE(fade.Update());
  }
  EXPECT_EQ(fade.GetPublishedValue(), 0.0f);
  EXPECT_EQ(fade.fadedOut, 0);
}

TEST_F(CVisNodeBaseTest, TwoUpdatesInOneVisualFrameAdvanceOnce) {
  CTestFade fade(&scene, 1.0f);
  Frame();
  fade.Update();
  const float once = fade.GetPublishedValue();
  EXPECT_GT(once, 0.0f);
  // The frame timer runs on, the visual frame does not.
  CBaseTimer::Instance()->Update();
  fade.Update();
  EXPECT_EQ(fade.GetPublishedValue(), once);
}

TEST_F(CVisNodeBaseTest, EmptyFadesJumpToTheirTarget) {
  // Zero seconds, and a step range that ends before it starts (its unsigned
  // difference would be a fade of 136 years).
  CTestFade seconds(&scene, 0.0f);
  CTestFade steps(&scene, 10u, 5u);
  for (CTestFade* fade : {&seconds, &steps}) {
    EXPECT_EQ(fade->GetValue(), 1.0f);
    EXPECT_EQ(fade->GetDuration(), 0.0f);
    Frame();
    EXPECT_TRUE(fade->Update());
    EXPECT_EQ(fade->GetPublishedValue(), 1.0f);
    fade->FadeOut();
    Frame();
    EXPECT_FALSE(fade->Update());
    EXPECT_EQ(fade->fadedOut, 1);
    EXPECT_EQ(fade->GetPublishedValue(), 0.0f);
    fade->FadeIn();
    Frame();
    EXPECT_TRUE(fade->Update());
    EXPECT_EQ(fade->GetPublishedValue(), 1.0f);
  }
  CTestFade ranged(&scene, 5u, 25u);
  EXPECT_EQ(ranged.GetDuration(), 20.0f);
  EXPECT_TRUE(ranged.IsStepClocked());
}
