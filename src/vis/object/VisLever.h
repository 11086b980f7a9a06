#pragma once
// The visual twin of a map object with a lever: its main model, run between
// its two end positions by the model's clip when the lever is switched; an
// enabled lever is marked as usable (dialog marker and highlight), and a
// barrier (a gate lever) stands in the terrain's coverage map while closed
// (state 0) and lies flat while open.

#include <cstdint>
#include <memory>

#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "gd/entity/GdObjectListener.h"
#include "vis/base/VisRoomScene.h"
#include "vis/node/VisMeshUses.h"
#include "vis/node/VisNotificationNode.h"

class CDrwResource;
class CGdObject;
class CResModelList;
class CVisTerrain;
class IVisWorld;

class CVisLever : public CVisNotificationNode, public CGdObjectListener {
 public:
  static constexpr const char* kListenerTag = "CVisLever::CVisObject";
  // A model of a larger volume draws with sort bias 4.
  static constexpr float kLargeVolume = 8.0f;
  static constexpr uint32_t kBiasLarge = 4;
  static constexpr uint32_t kBiasHighlight = 2;
  static constexpr uint32_t kBiasPlain = 1;
  static constexpr uint8_t kCoverageValue = 128;

  CVisLever(IDrwRenderScene* context, CGdObject* object, uint32_t switchState, bool barrier, CVisTerrain* terrain);
  ~CVisLever() override;

  bool Update(CDspView* view) override;
  void AttachListener() override;
  void DetachListener() override;
  uint8_t GetNodeKind() const override { return m_nodeKind; }

  void OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3& old) override;
  void OnObjectDestroyed(CGdObject* object) override;
  void OnLeverEnabled(CGdObject* object) override;
  void OnLeverDisabled(CGdObject* object) override;
  void OnLeverSwitched(CGdObject* object) override;

  // The position in the clip: 1.0 shows state 0, 0.0 any other state.
  float GetPosition() const { return m_element ? m_element->parameter : 0.0f; }
  bool IsAnimated() const { return m_animated != 0; }
  bool IsRunning() const { return m_animating != 0; }
  bool IsBarrier() const { return m_barrier != 0; }
  bool IsHighlightSuppressed() const { return m_suppressed != 0; }
  // The usable marker and highlight are on.
  bool IsMarked() const { return m_marked != 0; }
  bool IsLarge() const { return m_large != 0; }
  uint32_t GetSwitchState() const { return m_switchState; }

 private:
  void BuildModel(const CResModelList& models);
  void SetHighlight(bool on);
  // The main mesh's collision mesh into the coverage map at `height`.
  void DrawCoverage(const CDrwResource* mesh, float height);
  float BoxHeight() const;
  void RemoveFromTree();

  CGdObject* m_object;
  CVisTerrain* m_terrain;
  CVisMeshUses m_meshes{VisServicesOf(GetContext())};
  uint32_t m_animating = 0;
  uint32_t m_animated = 0;
  uint32_t m_switchState;
  float m_runDuration = 0.0f;
  double m_switchTime;
  std::unique_ptr<CSkAnimation> m_clip;
  std::unique_ptr<SSkAnimNode> m_element;
  uint32_t m_barrier;
  uint32_t m_suppressed = 0;
  uint32_t m_marked = 0;
  uint32_t m_large = 0;
  uint32_t m_inTree = 0;
  uint8_t m_nodeKind = 0;
  const CDrwResource* m_mainMesh = nullptr;
};

// The twin creator for the visual main's table (row kLever).
CDrwNode* VisCreateLeverTwin(IVisWorld& world, CGdEntity& entity);
