#pragma once
// A pre-game menu's ear on the matchmaking service: the shell hears the
// service's events and passes these on, on the main thread inside its frame,
// to every menu registered with CPGMain::AddMtMListener.

#include <cstdint>
#include <string>
#include <vector>

#include "mtm/MtMDefines.h"

class CPGMtMListener {
 public:
  virtual ~CPGMtMListener() = default;
  virtual void OnAccountCreated(uint32_t /*result*/) {}
  virtual void OnLoggedIn(uint32_t /*result*/) {}
  virtual void OnChannelCreated(uint32_t /*result*/) {}
  virtual void OnChannelList(const std::vector<SMtMChannel>& /*channels*/) {}
  virtual void OnChannelJoined(uint32_t /*result*/, uint32_t /*idLow*/, uint32_t /*idHigh*/,
                               const std::vector<std::string>& /*hostAddresses*/) {}
  virtual void OnKicked(uint32_t /*reason*/) {}
  virtual void OnDisconnected() {}
};
