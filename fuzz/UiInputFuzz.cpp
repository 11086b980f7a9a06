// Everything the player's keyboard and mouse send is outside input: any
// sequence of host events (any scan code, malformed text, huge motion,
// overflowing device buffers, focus loss) goes through the translation, the
// devices' poll and the desktop's input pump without a crash, and after the
// devices are switched off every press they reported has had its release.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/window/InputState.h"
#include "platform/window/Window.h"
#include "ui/InpControlsDX8.h"
#include "ui/UIDesktop.h"
#include "ui/UIToolkit.h"

namespace {

plat::CWindow* g_window = nullptr;
std::map<uint32_t, int> g_held;  // presses reported and not yet released
size_t g_noted = 0;              // records already counted, until the desktop takes them

plat::LResult Procedure(plat::CWindow* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

void SetUp() {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!plat::InitVideo()) std::abort();
  plat::RegisterWindowClass(u"UiInputFuzz", Procedure, -1);
  g_window = plat::CWindow::Create(u"UiInputFuzz", u"fuzz", plat::WS_POPUP, 0, 0, 1024, 768);
  if (!g_window) std::abort();
  CreateInputControls(g_window, 1024, 768, 0);
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  auto* layer = new CUIScreenLayer("layer", u"", {0, 0, 1024, 768}, CUIDesktop::Instance());
  auto* button = new CUIWidget("button", u"", {100, 100, 300, 200}, layer);
  button->SetDraggable(1);
  button->SetFocusable(1);
}

// Notes the records the desktop is about to take.
void NoteRecords() {
  const std::vector<SInpRecord>& records = CInpControlsDX8::Get()->GetRecords();
  for (; g_noted < records.size(); ++g_noted) {
    const SInpRecord& r = records[g_noted];
    if (r.code >= kKeyDoubleLeft) continue;  // double clicks and axes are never held
    if (r.pressed) ++g_held[r.code];
    else if (g_held[r.code] > 0) --g_held[r.code];
  }
}

void SwitchOff() {
  CInpControlsDX8* controls = CInpControlsDX8::Get();
  controls->SetActive(false);
  NoteRecords();
  for (const auto& [code, count] : g_held) {
    if (count != 0) std::abort();  // a press without its release
  }
  CUIDesktop::Instance()->PumpInput();
  g_noted = 0;
}

void Frame() {
  CInpControlsDX8* controls = CInpControlsDX8::Get();
  controls->Poll();
  NoteRecords();
  plat::SMessage m;
  while (plat::PeekMessage(m)) {
    if (m.message == plat::WM_ACTIVATEAPP) {
      if (m.wParam) controls->SetActive(true);
      else SwitchOff();
    }
    // Characters and key presses, as the pre-game main hands them on.
    CUIDesktop* desktop = CUIDesktop::Instance();
    if (m.message == plat::WM_CHAR) desktop->OnWmChar(m.message, static_cast<uint32_t>(m.wParam), m.lParam);
    if (m.message == plat::WM_KEYDOWN) desktop->OnWmKeyDown(m.message, static_cast<uint32_t>(m.wParam), m.lParam);
  }
  CUIDesktop::Instance()->Update();
  g_noted = 0;
}

struct SReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{Byte()} << (8 * i);
    return static_cast<int32_t>(v);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SetUp(), true);
  (void)ready;
  SReader in{data, size};
  const uint32_t id = g_window->GetId();
  while (in.at < in.size) {
    SDL_Event e;
    SDL_zero(e);
    switch (in.Byte() % 9) {
      case 0:
      case 1: {
        const uint8_t flags = in.Byte();
        e.type = (flags & 1) ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.state = (flags & 1) ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = (flags >> 1) & 1;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(in.Byte() | ((flags >> 2) & 1) << 8);
        e.key.keysym.sym = in.Int();
        e.key.keysym.mod = static_cast<uint16_t>(in.Int());
        break;
      }
      case 2: {
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        const size_t n = in.Byte() % sizeof(e.text.text);
        for (size_t i = 0; i < n; ++i) e.text.text[i] = static_cast<char>(in.Byte());
        break;
      }
      case 3:
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = in.Int();
        e.motion.y = in.Int();
        e.motion.xrel = in.Int();
        e.motion.yrel = in.Int();
        break;
      case 4: {
        const uint8_t b = in.Byte();
        e.type = (b & 0x80) ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = b & 0x7F;
        break;
      }
      case 5:
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id;
        e.wheel.y = in.Int();
        e.wheel.direction = in.Byte() & 1;
        break;
      case 6:
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = (in.Byte() & 1) ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
        break;
      case 7:
        // A burst that overflows a device buffer within one frame.
        for (int i = 0; i < 300; ++i) plat::PushDeviceEvent(plat::EInputDevice::Keyboard, 0x1E, (i & 1) ? 0 : 0x80);
        continue;
      default:
        Frame();
        continue;
    }
    SDL_PushEvent(&e);
  }
  Frame();
  SwitchOff();
  Frame();
  CInpControlsDX8::Get()->SetActive(true);
  g_held.clear();
  return 0;
}
