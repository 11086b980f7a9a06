#pragma once
// The clickable widget: it tracks whether the pointer is over it and whether
// a mouse button went down on it, picks its texture from these and its
// enabled flag, plays a click sound and fires the click delegate. The push
// button adds a pressed / released state that every click toggles.

#include <string>

#include "ui/UIWidget.h"

class CUIButton : public CUIWidget {
 public:
  // Texture states beyond the widget's 0 to 2.
  static constexpr int32_t kStatePressed = 3;
  static constexpr int32_t kStatePressedDisabled = 4;
  static constexpr int32_t kStatePressedMouseOver = 5;
  static constexpr const char* kDefaultClickSound = "base/sound/07_ui/ui_default_click.wav";

  CUIButton();
  CUIButton(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CUIButton(CUIWidget* parent, CXmlHandle& element);

  void SetEnabled(int32_t enabled) override;
  bool IsClickable() const override;
  CDspMaterial* GetTexture(SUIRect& textureRect, SUIRect& sourceRect) override;
  int32_t OnMouseEnter(const CUIMouseEvent* e) override;
  int32_t OnMouseLeave(const CUIMouseEvent* e) override;
  int32_t OnMouseDown(const CUIMouseEvent* e) override;
  int32_t OnMouseUp(const CUIMouseEvent* e) override;
  int32_t OnClick(const CUIMouseEvent* e) override;

  void SetClickSound(const std::string& path) { m_clickSound = path; }
  const std::string& GetClickSound() const { return m_clickSound; }
  void SetClickSoundEnabled(int32_t on) { m_clickSoundEnabled = on != 0 ? 1 : 0; }
  bool IsClickSoundEnabled() const { return m_clickSoundEnabled != 0; }
  bool IsPressed() const { return m_pressed != 0; }
  bool IsButtonMouseOver() const { return m_buttonMouseOver != 0; }
  // The state whose texture draws now (before the fall-back to state 0).
  virtual int32_t GetDrawState() const;

 protected:
  // The texture of a state when it has one, else null.
  CDspMaterial* StateTexture(int32_t state, SUIRect& textureRect, SUIRect& sourceRect) const;

 private:
  void ResetButtonState();
  void ReadButtonAttributes(CXmlHandle& element);

  int32_t m_buttonMouseOver = 0;
  int32_t m_pressed = 0;
  int32_t m_clickSoundEnabled = 1;
  std::string m_clickSound;
};

class CUIPushButton : public CUIButton {
 public:
  CUIPushButton();
  CUIPushButton(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  CUIPushButton(CUIWidget* parent, CXmlHandle& element);

  CDspMaterial* GetTexture(SUIRect& textureRect, SUIRect& sourceRect) override;
  int32_t OnClick(const CUIMouseEvent* e) override;
  int32_t GetDrawState() const override;

  // 0 pressed (down), 1 released (up); fires nothing.
  void SetState(int32_t state) { m_pushState = state; }
  int32_t GetState() const { return m_pushState; }
  void Release() { m_pushState = 1; }

 private:
  int32_t m_pushState = 1;
};
