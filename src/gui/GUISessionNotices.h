#pragma once
// What a running networked game tells its player about the session: a player
// left it, or it ended. The preparation rooms report through this; the game
// widget shows the notices.

#include <string>

class IGUISessionNotices {
 public:
  virtual ~IGUISessionNotices() = default;
  // "%1% has left the session!" under the sender "Network".
  virtual void OnPlayerLeftSession(const std::u16string& playerName) = 0;
  // The session-ended box over the game; closing it closes the game.
  virtual void OnSessionTerminated() = 0;
};
