#pragma once
// The turnable 3D figure of an avatar or unit in the menus. Until the figure
// display exists it draws nothing: it keeps what it was asked to show (the
// party whose avatar it is, the figure flag, the camera set, the angle) so
// that its owners work and can be checked.

#include <cstdint>

#include "gd/entity/GdEntityRef.h"
#include "ui/UIWidget.h"

class CRPGData;

class CGUIEntityPreviewWidget : public CUIWidget {
 public:
  static constexpr const char* kName = "GUIEntityPreviewWidget";

  CGUIEntityPreviewWidget(CUIWidget* parent, CXmlHandle& element);
  CGUIEntityPreviewWidget(const std::string& name, const SUIRect& rect, CUIWidget* parent);

  // Shows the party's avatar (not owned; null shows nothing).
  void SetFigure(const CRPGData* party, uint8_t flag);
  // The figure stops drawing until the next SetFigure.
  void StopFigure();
  // Portrait camera sets: 3 small, 4 large.
  void SetCameraSet(uint32_t set) { m_cameraSet = set; }
  // About the vertical axis, in degrees.
  void Turn(float degrees) { m_angle += degrees; }

  // A figure or building of the world (the detail view); continuous: it
  // follows the entity's animation.
  void SetEntity(const SGdEntityRef& entity, uint32_t continuous) {
    m_entity = entity;
    m_continuous = continuous;
  }
  // Shows nothing until the next SetEntity or SetFigure.
  void Clear() {
    m_entity = SGdEntityRef{};
    m_party = nullptr;
  }
  void SetFrozen(uint32_t frozen) { m_frozen = frozen; }
  // Light and camera set of the scene: 3 the detail view.
  void SetSceneType(uint32_t type) { m_sceneType = type; }

  const SGdEntityRef& GetEntity() const { return m_entity; }
  uint32_t IsContinuous() const { return m_continuous; }
  uint32_t IsFrozen() const { return m_frozen; }
  uint32_t GetSceneType() const { return m_sceneType; }
  const CRPGData* GetFigure() const { return m_party; }
  uint8_t GetFigureFlag() const { return m_flag; }
  uint32_t GetCameraSet() const { return m_cameraSet; }
  float GetAngle() const { return m_angle; }
  // How often SetFigure was called: each call would rebuild the figure.
  uint32_t GetFigureCount() const { return m_figureCount; }

 private:
  const CRPGData* m_party = nullptr;
  uint8_t m_flag = 0;
  uint32_t m_cameraSet = 0;
  float m_angle = 0;
  uint32_t m_figureCount = 0;
  SGdEntityRef m_entity;
  uint32_t m_continuous = 0;
  uint32_t m_frozen = 0;
  uint32_t m_sceneType = 0;
};
