#pragma once
// A horizontal chooser of one of a fixed number of steps: step buttons at
// both ends and a draggable handle on the track between them. Every change
// fires the step delegate with the new step.

#include <cstdint>
#include <string>

#include "ui/UIWidget.h"

class CUIButton;

class CUISlider : public CUIWidget {
 public:
  static constexpr const char* kTrackTexture = ".\\base\\gfx\\ui\\icon\\scrollbar_vertical_back.tga";
  static constexpr const char* kHandleTexture = ".\\base\\gfx\\ui\\icon\\scrollbar_handle_vertical.tga";
  static constexpr const char* kLeftTexture = ".\\base\\gfx\\ui\\icon\\scrollbar_left.tga";
  static constexpr const char* kRightTexture = ".\\base\\gfx\\ui\\icon\\scrollbar_right.tga";

  CUISlider(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CUISlider(CUIWidget* parent, CXmlHandle& element);

  void Update() override;
  int32_t OnMouseEvent(CUIMouseEvent* e) override;

  void SetStepDelegate(const CBaseDelegate2<CUISlider*, uint32_t>& delegate) { delegate.GetBinding(m_stepDelegate); }
  void SetPos(uint32_t step);
  uint32_t GetPos() const { return m_step; }
  uint32_t GetSteps() const { return m_steps; }
  // At least 2: one step would leave the handle nowhere to go.
  void SetSteps(uint32_t steps);
  void StepUp();
  void StepDown();
  // The step under a point of the track (x from the track's left edge).
  uint32_t StepFromX(float x) const;
  void LayoutParts(float stepButtonWidth, float handleWidth);

  CUIWidget* GetTrack() const { return m_track; }
  CUIButton* GetHandle() const { return m_handle; }
  CUIButton* GetLeftButton() const { return m_left; }
  CUIButton* GetRightButton() const { return m_right; }

 private:
  void BuildParts();
  CUIButton* MakeStepButton(const std::string& name, const char* texture, bool up);
  void UpdateHandle();
  void FireStep();
  void SetPosFromPointer(float x);

  SBaseDelegateBinding m_stepDelegate;
  CUIWidget* m_track = nullptr;
  CUIButton* m_handle = nullptr;
  CUIButton* m_left = nullptr;
  CUIButton* m_right = nullptr;
  float m_lastRepeatTime = 0;
  int32_t m_leftHeld = 0;
  int32_t m_rightHeld = 0;
  int32_t m_dragging = 0;
  uint32_t m_steps = 2;
  uint32_t m_step = 0;
};
