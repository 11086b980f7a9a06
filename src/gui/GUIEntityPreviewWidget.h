#pragma once
// The turnable 3D figure of an avatar or unit in the menus. Until the figure
// display exists it draws nothing: it keeps what it was asked to show (the
// party whose avatar it is, the figure flag, the camera set, the angle) so
// that its owners work and can be checked.

#include <cstdint>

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
};
