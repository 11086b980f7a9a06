#pragma once
// The running game's visual world as the interface sees it: screen rays from
// the current camera, the ground, the fog of war and the twins picked by the
// visual main's services, and the marks the interface shows on them. The
// game widget installs one in its controls; the visual main and the camera
// are asked for on every call, so a new game or camera needs no new adapter.

#include <functional>

#include "gui/GUIVisualWorld.h"
#include "ui/UIRect.h"
#include "vis/object/VisAttachedEffect.h"

class CVisCameraController;
class CVisInterfaceServices;
class CVisMain;
struct SVisPick;
struct SVisPickView;

class CGUIVisVisualWorld : public IGUIVisualWorld {
 public:
  // How far a pick ray reaches (its direction's length).
  static constexpr float kRayLength = 10000.0f;

  using VisMainSource = std::function<CVisMain*()>;
  using CameraSource = std::function<CVisCameraController*()>;
  // The view rectangle in the virtual screen.
  using ViewSource = std::function<SUIRect()>;
  CGUIVisVisualWorld(VisMainSource visMain, CameraSource camera, ViewSource view);

  // The ray from the camera's eye through a point of the virtual screen,
  // with a unit direction; a zero ray without a camera.
  SGUIRay GetScreenRay(float x, float y) const override;
  GUIPickList PickEntities(const SGUIRay& ray, float factor) const override;
  GUIPickList CollectVisualsInScreenRect(const SGUIScreenRect& rect) const override;
  GUIPickList CollectVisualsInFrustum() const override;
  bool IntersectTerrain(const SGUIRay& ray, CGeoVector3& point) const override;
  bool IsFOWDisplayFlagSet() const override;
  // In sight and explored wherever the fog is not shown or not yet known.
  uint32_t GetFogOfWarFlagsAt(float x, float z) const override;

  void ShowWaypoints(const std::vector<SGdPoint2>& points) override;
  void ClearWaypoints() override;
  void SetSelectionMarks(const std::vector<SGUISelectionMark>& marks) override;
  void SetHealthBars(const std::vector<SGUIHealthBar>& bars) override;
  void SetNameLabels(const std::vector<SGUINameLabel>& labels) override;
  void SetFieldLabels(const std::vector<SGUIFieldLabel>& labels) override;
  void SetRallyFlag(const SGdEntityRef& building, bool on) override;
  void ShowGotoEffect(const CGeoVector3& point) override;
  void PlayOrderAcknowledgement(const std::vector<uint32_t>& selection, const CGeoVector3& target,
                                uint32_t setKind) override;
  // Over the visual main's preview object.
  void ShowBuildingGhost(const std::string& displayFile, const CGeoVector3& position, float angle) override;
  void SetBuildingGhostTransform(const CGeoVector3& position, float angle) override;
  void SetBuildingGhostColour(float alpha, float red, float green, float blue, bool visible) override;
  void RemoveBuildingGhost() override;
  // Hung below the figure's visual; the handle empties when the visual goes.
  void ShowToolEffect(const SGdEntityRef& figure, const std::string& effectFile) override;
  void RemoveToolEffect() override;

  // The current camera's pick view (false without a camera).
  bool GetPickView(SVisPickView& view) const;

 private:
  CVisMain* Vis() const;
  CVisInterfaceServices* Services() const;
  SUIRect ViewRect() const;
  GUIPickList ToGUI(const std::vector<SVisPick>& picks, bool withDistance) const;

  VisMainSource m_visMain;
  CameraSource m_camera;
  ViewSource m_view;
  CVisFxHandle m_toolEffect;
};
