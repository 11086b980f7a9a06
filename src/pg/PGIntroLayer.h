#pragma once
// Plays a list of videos over everything else, one after the other; Escape
// or Space skips a skippable one. Files that are missing, or that the
// decoder cannot open, are passed over; after the last video the layer
// closes itself and its creator hears of it through its close delegate.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIScreenLayer.h"

class CUIBinkPlayer;

struct SIntroVideo {
  std::string file;
  uint32_t skippable = 1;
};

class CPGIntroLayer final : public CUIScreenLayer {
 public:
  static constexpr const char* kPublisherLogo = "base/video/pub_logo.bik";

  CPGIntroLayer(CUIWidget* owner, const std::vector<SIntroVideo>& videos);
  ~CPGIntroLayer() override;

  void PlayNext();
  void OnVideoFinished(CUIWidget* player);
  void Update() override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;

  CUIBinkPlayer* GetPlayer() const { return m_player; }
  uint32_t GetNextIndex() const { return m_next; }
  bool IsClosing() const { return m_closing; }

 private:
  CPGIntroLayer(CUIWidget* owner, const std::vector<SIntroVideo>& videos, class CPGLayoutFile&& layout);

  std::vector<SIntroVideo> m_videos;
  CUIBinkPlayer* m_player = nullptr;
  uint32_t m_next = 0;
  uint32_t m_finished = 0;
  uint32_t m_skippable = 1;
  bool m_closing = false;
};
