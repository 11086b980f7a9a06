#pragma once
// The vertical or horizontal scroll bar beside a scroll view's content: back
// and forward buttons and a thumb on the track between them. Positions are in
// content units; the owner sets the range and reads the position each frame.

#include <cstdint>
#include <string>

#include "ui/UIWidget.h"

class CUIButton;

class CUIScrollBar : public CUIWidget {
 public:
  static constexpr float kThickness = 15;

  // orientation 1: vertical, 0: horizontal.
  CUIScrollBar(int32_t orientation, const SUIRect& rect);

  void Update() override;
  void SetRect(const SUIRect& rect, int32_t notifyParent) override;
  void SetVisible(int32_t visible) override;
  int32_t OnMouseDown(const CUIMouseEvent* e) override;
  int32_t OnMouseUp(const CUIMouseEvent* e) override;

  void SetRange(float a, float b, float visibleSize, float totalSize);
  void GetRange(float& minimum, float& maximum) const {
    minimum = m_minimum;
    maximum = m_maximum;
  }
  float GetPos() const { return m_position; }
  // Stored as given, even outside the range.
  void SetPos(float position);
  void SetPosClamped(float position);
  void ScrollToStart();
  void StepBack();
  void StepForward();
  void ScrollBack(float amount);
  void ScrollBy(float amount);
  void SetStep(float step) { m_step = step; }
  float GetStep() const { return m_step; }
  void SetBackButtonTexture(const std::string& path, int32_t state);
  void SetForwardButtonTexture(const std::string& path, int32_t state);
  void SetThumbTexture(const std::string& path, int32_t state);
  void SetBackButtonColor(uint32_t color);
  void SetForwardButtonColor(uint32_t color);
  void SetThumbColor(uint32_t color);

  bool IsVertical() const { return m_orientation == 1; }
  float GetTrackLength() const { return m_trackLength; }
  float GetThumbLength() const { return m_thumbLength; }
  float GetTotalSize() const { return m_totalSize; }
  float GetVisibleSize() const { return m_visibleSize; }
  CUIButton* GetBackButton() const { return m_back; }
  CUIButton* GetForwardButton() const { return m_forward; }
  CUIButton* GetThumb() const { return m_thumb; }

 private:
  void BuildParts();
  void UpdateThumb();
  void OnThumbMove(SUIPoint p);

  SUIPoint m_dragAnchor;
  int32_t m_dragging = 0;
  int32_t m_backHeld = 0;
  int32_t m_forwardHeld = 0;
  int32_t m_orientation;
  CUIButton* m_back = nullptr;
  CUIButton* m_forward = nullptr;
  CUIButton* m_thumb = nullptr;
  float m_minimum = 0;
  float m_maximum = 0;
  float m_totalSize = 0;
  float m_visibleSize = 0;
  float m_position = 0;
  float m_step = 5.0f;
  float m_thumbLength = 0;
  float m_trackLength = 0;
  float m_lastRepeatTime = 0;
};
