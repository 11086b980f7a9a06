#pragma once
// The OpenGL 3.3 core device behind our Direct3D 9 shaped interface. The
// context is made by SDL on the game's window (which must carry the OpenGL
// flag); functions come through libepoxy, so GLX and EGL contexts serve alike.
// The back buffer is a texture of our own that Present draws onto the window
// through the gamma ramp, so captures are the same headless and on a screen.

#include <cstdint>
#include <string>
#include <vector>

class IDspDirect3D9;
class IDspDevice9;

// What the device knows of the cursor, handed to the window layer that shows
// it (a colour cursor of the host); the image is the level-0 pixels of the
// surface given to SetCursorProperties, 0xAARRGGBB words row by row.
struct SDspGlCursor {
  std::vector<uint32_t> argb;
  uint32_t width = 0, height = 0;
  uint32_t hotSpotX = 0, hotSpotY = 0;
  bool visible = true;
  int32_t x = 0, y = 0;
};

struct SDspGlOptions {
  // Extensions treated as absent (tests of the creation checks).
  std::vector<std::string> hiddenExtensions;
  // Where creation failures and program errors go (module, text); null: nowhere.
  void (*log)(const char* module, const char* text) = nullptr;
  // Called whenever the cursor's image, visibility or position changes; null: nobody shows it.
  void (*cursor)(const SDspGlCursor& cursor) = nullptr;
  // Present waits for the next 60th of a second, as a vertical sync would
  // (headless runs, whose swaps wait for nothing, so that they do not spin).
  bool paced = false;
};

// Makes the context on an SDL window and the Direct3D object over it (one
// reference for the caller). Null, with the reason, when no OpenGL 3.3 core
// context can be made. A missing required extension does not stop this: the
// object then refuses CreateDevice with D3DERR_NOTAVAILABLE, naming it, and
// DspGlMissingExtension tells it beforehand.
IDspDirect3D9* DspCreateGlDirect3D9(void* sdlWindow, const SDspGlOptions& options, std::string* reason);
// The first required extension the object's context lacks, "" when none.
std::string DspGlMissingExtension(IDspDirect3D9* d3d);

// What Present put on the window last, as RGBA8 rows from the top (empty until
// the device keeps it; keeping costs a read-back per Present).
void DspGlKeepPresentedImage(IDspDevice9* device, bool keep);
const std::vector<uint8_t>& DspGlPresentedImage(IDspDevice9* device, uint32_t* width, uint32_t* height);
