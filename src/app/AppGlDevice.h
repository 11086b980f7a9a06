#pragma once
// Opens the OpenGL device for the game's display (SDspDeviceChoice::openGl).

#include <string>

class IDspDirect3D9;
namespace plat {
class CWindow;
}

// The OpenGL Direct3D object on the window, or null with the reason: no
// OpenGL window (the dummy video driver), no 3.3 core context, or, on a
// headless run, a missing required extension (on a screen that one fails the
// device creation instead, naming the extension).
IDspDirect3D9* AppOpenGlDevice(plat::CWindow* window, std::string* reason);
