/*
 * Keeps a running flag and a notification corner: start-up sets the flag unless the environment
 * asks for failure, shut-down clears it, and a corner is stored only while it is set.
 */
#include "platform/SteamClient.h"

#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

bool g_running = false;
int g_notificationPosition = 3;  // the client's own default: bottom right

}  // namespace

bool SteamClientInit() {
  const char* fail = std::getenv("MB2_STEAM_FAIL");
  if (fail && *fail && std::strcmp(fail, "0") != 0) return false;
  g_running = true;
  return true;
}

void SteamClientShutdown() { g_running = false; }

void SteamClientRunCallbacks() {}

void SteamClientSetNotificationPosition(int position) {
  if (g_running) g_notificationPosition = position;
}

}  // namespace plat
