#pragma once
// A visual node of one game entity: hidden under the fog of war, faded when
// the camera comes close, and the overlay interface (donut decal, health bar,
// text, dialog state) whose defaults do nothing; `CVisNotificationNode`
// really carries overlays.

#include <cstdint>
#include <string>

#include "base/GeoVector3.h"
#include "vis/base/VisInterfaceTwin.h"
#include "vis/node/VisNodeBase.h"

class CGdEntity;
class CMtlDiffuseSpecularMaskedColorRuntimeData;
class CSkSkeletonPose;
class CVisOverlaySet;

// Every entity visual takes the interface's marks (selection kind,
// highlight, rally flag).
class CVisNode : public CVisNodeBase, public IVisInterfaceTwin {
 public:
  // Fog visibility below this hides a node.
  static constexpr uint32_t kFogHideBelow = 128;
  // Nodes at most this high never fade near the camera.
  static constexpr float kFadeMinHeight = 1.4f;

  CVisNode(IDrwRenderScene* context, CGdEntity* entity);
  // Releases the overlay set (health bar, donut decal, text, dialog state).
  ~CVisNode() override;

  CGdEntity* GetEntity() const override { return m_entity; }
  // Fog hidden from the visibility at the drawn box's centre, the near-camera
  // fade factor into the opacity. Never asks to be removed.
  bool Update(CDspView* view) override;

  // The factor multiplies the draw tint of the node and the models below it
  // (it is the node's own fade factor, which the draws inherit); overlays
  // hung below keep their own colours.
  void SetHighlightFactor(float factor) override;

  virtual void SetDonutDecal(uint32_t /*state*/) {}
  virtual void RemoveDonutDecal() {}
  virtual void ShowHealthBar(uint32_t /*show*/) {}
  virtual void ShowText(uint32_t /*ignored*/, const std::u16string& /*text*/, const CGeoVector3* /*offset*/,
                        const uint32_t* /*colour*/) {}
  virtual void RemoveText() {}
  virtual void ShowDialogState(uint32_t /*kind*/, const CGeoVector3& /*offset*/) {}
  virtual void HideDialogState() {}
  virtual CGeoVector3 GetOverlayOffset() const { return {}; }
  virtual CSkSkeletonPose* GetBodyPose() const { return nullptr; }
  virtual CSkSkeletonPose* GetSecondPose() const { return nullptr; }
  virtual CMtlDiffuseSpecularMaskedColorRuntimeData* GetTeamColor() const { return nullptr; }

  bool IsFogHidden() const { return m_fogHidden != 0; }
  CVisOverlaySet* GetOverlaySet() const { return m_overlays; }

  // The near-camera fade factor of a node (used by `Update`): 1 unless the
  // switch is on, the kind fades and the box is taller than 1.4; then by the
  // distance of the sphere's centre before the camera plane.
  static float NearCameraFade(uint32_t fadeSwitch, uint8_t nodeKind, uint8_t cameraKind, const CGeoBox& box,
                              const CGeoVector3& sphereCentre, const CGeoVector3& eye, const CGeoVector3& forward);

 protected:
  uint32_t m_fogHidden = 0;
  CGdEntity* m_entity;
  CVisOverlaySet* m_overlays = nullptr;
};
