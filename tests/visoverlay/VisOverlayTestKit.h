#pragma once
// What the overlay and file-node tests share: a view that only holds a
// camera and a viewport, an owner node whose bounds a test can take away
// and whose health bar is real, a scene that records its tree calls, and
// the clocks (frame timer and visual clock) stepped a tenth of a second a
// frame.

#include <cstdint>
#include <string>
#include <vector>

#include "base/BaseTimer.h"
#include "base/GeoBox.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderScene.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"
#include "vis/node/VisNotificationNode.h"
#include "vis/overlay/VisHealthBar.h"

class CTestOverlayView final : public CDspView {
 public:
  CTestOverlayView(uint32_t width = 800, uint32_t height = 600) : CDspView(width, height) {}
  void Release() override {}
  void SetStreamSource(uint32_t, int32_t, uint32_t, uint32_t) override {}
  void ResetStreams() override {}
  bool SetVertexDeclaration(int32_t) override { return true; }
  void SetIndices(int32_t, uint32_t) override {}
  uint32_t SetWorldTransform(const CGeoTransform&) override { return 8; }
  void SetViewport(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void SetScissorRect(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void EnableScissorTest(bool) override {}
  bool BeginScene(uint32_t) override { return true; }
  void EndScene() override {}
  void DrawIndexed(uint32_t, uint32_t, int32_t, uint32_t) override {}
  void Draw(uint32_t, uint32_t, uint32_t) override {}
  void SetTarget(CDspTexture*, uint32_t) override {}
  void SetTargetRect(uint32_t, uint32_t, uint32_t, uint32_t, CDspTexture*, uint32_t) override {}
  void SetTargetRectBottomUp(uint32_t, uint32_t, uint32_t, uint32_t, CDspTexture*, uint32_t) override {}
  void UploadCamera() override {}
};

// The scene of owners the test gives none: it hands their overlays the
// test's visual manager.
class CTestOverlayRoomScene final : public IVisRoomScene {
 public:
  CVisManager* GetServices() const override { return CVisManager::Instance(); }
  IVisWorld* GetWorld() const override { return nullptr; }
  static CTestOverlayRoomScene* Shared() {
    static CTestOverlayRoomScene scene;
    return &scene;
  }
};

// An owner with a settable box; its health bar is the real one.
class CTestOverlayOwner : public CVisNotificationNode {
 public:
  explicit CTestOverlayOwner(CGdEntity* entity = nullptr, IDrwRenderScene* scene = nullptr)
      : CVisNotificationNode(scene ? scene : CTestOverlayRoomScene::Shared(), entity) {}
  void UpdateBoundingBox() override {
    Bounds().Clear();
    if (!boundsValid) return;
    Bounds().SetBox(kDrwBoundsDrawn, box);
    Bounds().SetBox(kDrwBoundsReference, box);
  }
  CVisOverlayNode* CreateHealthBar() override { return VisCreateHealthBar(*this, health); }
  // Bounds again from the box (and the children's from them).
  void Refresh() { UpdateWorldTransform(); }

  CGeoBox box{0, 0, 0, 1, 1, 1};
  bool boundsValid = true;
  float health = 1.0f;
};

// The tree calls a node makes on its scene, which hands its rooms the
// test's visual manager and no running world.
class CTestRecordingScene final : public IVisRoomScene {
 public:
  CVisManager* GetServices() const override { return CVisManager::Instance(); }
  IVisWorld* GetWorld() const override { return nullptr; }
  struct SCall {
    char kind;  // 'a'dd, 'm'ove, 'r'emove
    CDrwNode* node;
    uint32_t selector;
  };
  void AddIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox&) override {
    calls.push_back({'a', node, selector});
  }
  void RemoveIndexItem(CDrwNode* node, uint32_t selector) override { calls.push_back({'r', node, selector}); }
  void MoveIndexItem(CDrwNode* node, uint32_t selector, const CGeoBox&) override {
    calls.push_back({'m', node, selector});
  }
  size_t Count(char kind, const CDrwNode* node) const {
    size_t n = 0;
    for (const SCall& c : calls) n += c.kind == kind && c.node == node;
    return n;
  }
  std::vector<SCall> calls;
};

// The visual manager and both clocks, a tenth of a second a frame.
class CTestOverlayClocks {
 public:
  static constexpr float kStep = 0.1f;
  CTestOverlayClocks() {
    CVisManager::CreateInstance();
    CVisTime::CreateInstance(0)->Reset();
    CBaseTimer::Instance()->SetFixedStep(kStep);
    // The timer averages three frames: let it settle on the step.
    for (int i = 0; i < 4; ++i) CBaseTimer::Instance()->Update();
    CVisTime::Instance()->Update(m_now, kSteps, 0.0, 10.0f);
  }
  ~CTestOverlayClocks() {
    CBaseTimer::Instance()->ClearFixedStep();
    CVisTime::DestroyInstance();
    CVisManager::DestroyInstance();
  }
  // One frame of both clocks.
  void Frame() {
    m_now += kStep;
    CBaseTimer::Instance()->Update();
    CVisTime::Instance()->Update(m_now, kSteps, 0.0, 10.0f);
  }

 private:
  // A step far ahead: the visual time follows the frames.
  static constexpr uint32_t kSteps = 1000000;
  double m_now = 0.0;
};
