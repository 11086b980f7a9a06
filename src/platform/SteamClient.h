#pragma once
// The store client interface, as far as the game starts it: start-up, the
// per-frame callbacks, the overlay's notification corner and shut-down.
//
// This build has no store client; a local stand-in starts and does nothing.
// Setting the environment variable MB2_STEAM_FAIL to anything but "" or "0"
// makes the start-up fail, to exercise the game's error path.

namespace plat {

bool SteamClientInit();
void SteamClientShutdown();
// Runs the callbacks that are due; they run on the calling thread.
void SteamClientRunCallbacks();
// Corner of the overlay's notifications: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
void SteamClientSetNotificationPosition(int position);

}  // namespace plat
