#pragma once
// A full-screen video in a running game: a layer over the whole screen that
// takes every input event first (modal and capturing), holding one video
// player. The video ends when it has played out, or when Escape or Space is
// released; either way the end delegate tells the game widget, which removes
// the layer and resumes the game.

#include <cstdint>
#include <string>

#include "ui/BaseDelegate.h"
#include "ui/UIScreenLayer.h"

class CUIBinkPlayer;
class CUIKeyboardEvent;

class CGUIBinkVideoLayer final : public CUIScreenLayer {
 public:
  static constexpr const char* kName = "bink_video_layer";
  static constexpr int32_t kKeyEscape = 48;
  static constexpr int32_t kKeySpace = 50;

  CGUIBinkVideoLayer(CUIWidget* parent, const std::string& path, const CBaseDelegate0& end);
  ~CGUIBinkVideoLayer() override;

  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  // Keys and clicks end here: nothing below a playing video takes input.
  int32_t HandleEvent(CUIEvent* event) override;

  CUIBinkPlayer* GetPlayer() const { return m_player; }

 private:
  void OnPlayerFinished(CUIWidget* player);

  SBaseDelegateBinding m_end;
  CUIBinkPlayer* m_player = nullptr;  // a child
};
