#pragma once
// Recording stand-ins for what the preparation rooms tell a running game.

#include <string>
#include <vector>

#include "gui/GUISessionNotices.h"

class CPgRecordingSessionNotices final : public IGUISessionNotices {
 public:
  void OnPlayerLeftSession(const std::u16string& playerName) override { leavers.push_back(playerName); }
  void OnSessionTerminated() override { ++terminated; }

  std::vector<std::u16string> leavers;
  int terminated = 0;
};
