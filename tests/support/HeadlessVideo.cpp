#include "support/HeadlessVideo.h"

#include <cstdlib>

#include "platform/window/Window.h"

CTestHeadlessVideo::CTestHeadlessVideo() {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  plat::InitVideo();
}

CTestHeadlessVideo::~CTestHeadlessVideo() { plat::ShutdownVideo(); }
