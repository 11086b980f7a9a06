#pragma once
// Draws attention to one area of the screen while a tutorial step asks the
// player to use it: a texture stretched over a rectangle of the virtual
// 1024 x 768 screen, pulsing, on a layer of its own that lets every mouse
// event through to what lies below. Hidden while a cut-scene or conversation
// suspends it; its state is a record of the savegame's interface state.

#include <cstdint>
#include <string>

#include "ui/UIScreenLayer.h"

class CBaseStreamInput;
class CBaseStreamOutput;

class CGUITutorialMarker : public CUIScreenLayer {
 public:
  static constexpr const char* kName = "gui_tutorial_marker_widget";

  explicit CGUITutorialMarker(CUIWidget* gameWidget);

  void SetMarker(const SUIRect& rect, const std::string& texture);
  void ResetMarker();
  void Suspend();
  void Resume();
  // The whole layer is an inactive area: the marker never takes the mouse.
  void SetRect(const SUIRect& rect, int32_t notifyParent) override;

  // Version 1: u8 version, u32 active, u32 shown, the texture, four floats.
  void Save(CBaseStreamOutput& out) const;
  void Load(CBaseStreamInput& in);

  bool IsActive() const { return m_active != 0; }
  bool IsShown() const { return m_shown != 0; }
  const std::string& GetMarkerTexture() const { return m_texture; }
  const SUIRect& GetMarkerRect() const { return m_markerRect; }

 private:
  void ApplyVisibility() { SetVisible(m_active != 0 && m_shown != 0 ? 1 : 0); }

  uint32_t m_active = 0;
  uint32_t m_shown = 1;
  std::string m_texture;
  SUIRect m_markerRect{};
};
