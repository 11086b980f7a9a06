/*
 * Sets SDL_VIDEODRIVER before InitVideo, because SDL chooses its driver while video starts.
 */
#include "support/HeadlessVideo.h"

#include <cstdlib>

#include "platform/window/Window.h"

CTestHeadlessVideo::CTestHeadlessVideo(const char* driver) {
  ::setenv("SDL_VIDEODRIVER", driver, 1);
  plat::InitVideo();
}

CTestHeadlessVideo::~CTestHeadlessVideo() { plat::ShutdownVideo(); }
