/*
 * Feeds made-up SDL events through PumpEvents and checks what comes out on two separate paths:
 * device events read from a buffer per device, and window messages taken from the queue. The
 * fixture supplies a window to address the events to and a clock that moves only when a test
 * changes it, so time stamps are exact. Clock and device buffers are shared state outside the
 * fixture, so SetUp installs and empties them and TearDown withdraws the clock.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/window/InputState.h"
#include "platform/window/Window.h"
#include "support/HeadlessVideo.h"

using namespace plat;

namespace {

// With a frequency of 1000 one count is one millisecond, so ms appears unchanged as the time stamp
// of an event.
class CFixedClock final : public IPlatClock {
 public:
  int64_t GetCounter() override { return ms; }
  int64_t GetFrequency() override { return 1000; }
  int64_t ms = 5000;
};

LResult Proc(CWindow* w, uint32_t m, WParam wp, LParam lp) { return DefWindowProc(w, m, wp, lp); }

class InputDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    // The result is not checked: if an earlier test registered the name, its first procedure
    // stays, and that is the same Proc.
    RegisterWindowClass(u"InputDevices", Proc, -1);
    window = CWindow::Create(u"InputDevices", u"t", WS_POPUP, 0, 0, 200, 100);
    ASSERT_NE(window, nullptr);
    SetInputClock(&clock);
    ClearDeviceEvents();
  }
  void TearDown() override {
    // The clock is a member of the fixture, so the input layer must let go of its address before
    // the fixture is destroyed.
    SetInputClock(nullptr);
    delete window;
  }

  // Pumps at once so that the event is stamped with the clock as it stands now. SDL copies the
  // event, so a caller may alter and push it again.
  void Push(SDL_Event& e) {
    SDL_PushEvent(&e);
    PumpEvents();
  }
  void Key(SDL_Scancode scan, bool down, bool repeat = false) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window->GetId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scan;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scan);
    Push(e);
  }
  std::vector<SMessage> Drain() {
    std::vector<SMessage> all;
    SMessage m;
    while (PeekMessage(m)) all.push_back(m);
    return all;
  }
  // A failed read returns -1; the clamp to 0 then gives an empty vector, and the caller tells
  // failure from emptiness by result.
  std::vector<SDeviceEvent> Read(EInputDevice device, int32_t* result = nullptr) {
    SDeviceEvent events[kDeviceBufferSize];
    const int32_t n = ReadDeviceEvents(device, events);
    if (result) *result = n;
    return std::vector<SDeviceEvent>(events, events + std::max(n, 0));
  }

  // Built with the fixture, so it is in place before SetUp creates the window and outlives the
  // deletion in TearDown.
  CTestHeadlessVideo video;
  CFixedClock clock;
  CWindow* window = nullptr;
};

}  // namespace

TEST_F(InputDevices, KeysBecomeStampedScanCodeEventsAndRepeatsOnlyEditingKeyDowns) {
  Key(SDL_SCANCODE_BACKSPACE, true);
  clock.ms += 7;
  Key(SDL_SCANCODE_BACKSPACE, true, true);
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_A, true, true);
  Key(SDL_SCANCODE_UP, false);

  const std::vector<SDeviceEvent> keys = Read(EInputDevice::Keyboard);
  // Five key events leave three entries: the two repeats are not buffered, not even the Backspace
  // one that does become a message.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].offset, 0x0Eu);
  EXPECT_EQ(keys[0].data, 0x80u);
  EXPECT_EQ(keys[0].timeStamp, 5000u);
  EXPECT_EQ(keys[1].offset, 0x1Eu);
  EXPECT_EQ(keys[1].timeStamp, 5007u);
  EXPECT_EQ(keys[2].offset, 0xC8u);  // extended key: bit 7
  EXPECT_EQ(keys[2].data, 0u);
  EXPECT_LT(keys[0].sequence, keys[1].sequence);

  std::vector<uint32_t> downs;
  // Reading the device buffer took nothing from the message queue, so all key-downs are still
  // here.
  for (const SMessage& m : Drain()) {
    if (m.message == WM_KEYDOWN) downs.push_back(static_cast<uint32_t>(m.wParam));
  }
  // The held Backspace repeats its key-down; the held letter does not.
  EXPECT_EQ(downs, (std::vector<uint32_t>{VK_BACK, VK_BACK, 'A'}));
}

TEST_F(InputDevices, TextBecomesOneCharMessagePerUtf16UnitAndMalformedBytesAReplacement) {
  // U+1F600 needs the surrogate pair D83D DE00. A lead byte without its continuation costs one
  // replacement and the '(' after it survives; the cut-off F0 9F gives one replacement per byte.
  const struct {
    const char* utf8;
    std::vector<uint32_t> units;
  } cases[] = {
      {"\xC3\xA4\xF0\x9F\x98\x80", {0xE4, 0xD83D, 0xDE00}},
      {"\xC3(\xF0\x9F", {0xFFFD, '(', 0xFFFD, 0xFFFD}},
      {"\xED\xA0\x80x", {0xFFFD, 0xFFFD, 0xFFFD, 'x'}},  // an encoded surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window->GetId();
    std::snprintf(e.text.text, sizeof(e.text.text), "%s", c.utf8);
    Push(e);
    std::vector<uint32_t> units;
    for (const SMessage& m : Drain()) {
      if (m.message == WM_CHAR) units.push_back(static_cast<uint32_t>(m.wParam));
    }
    EXPECT_EQ(units, c.units);
  }
}

TEST_F(InputDevices, MouseButtonsMotionAndWheelUseTheDeviceOffsets) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window->GetId();
  e.motion.x = 30;
  e.motion.y = 40;
  e.motion.xrel = 3;
  e.motion.yrel = -2;
  Push(e);
  SDL_zero(e);
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = window->GetId();
  e.button.button = SDL_BUTTON_RIGHT;
  Push(e);
  e.button.button = SDL_BUTTON_MIDDLE;
  Push(e);
  SDL_zero(e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = window->GetId();
  e.wheel.y = 2;
  Push(e);

  const std::vector<SDeviceEvent> mouse = Read(EInputDevice::Mouse);
  ASSERT_EQ(mouse.size(), 5u);
  // One motion fills two entries, one per axis. SDL numbers the middle button before the right
  // one, but here right is 13 and middle 14.
  const uint32_t offsets[] = {kMouseOffsetX, kMouseOffsetY, 13, 14, kMouseOffsetWheel};
  // Negative motion is stored as its 32-bit two's complement, and two wheel notches are 2 * 120 =
  // 240.
  const uint32_t data[] = {3, static_cast<uint32_t>(-2), 0x80, 0x80, 240};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(mouse[i].offset, offsets[i]) << i;
    EXPECT_EQ(mouse[i].data, data[i]) << i;
  }
  int32_t x = 0, y = 0;
  GetCursorPos(x, y);
  ScreenToClient(window, x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_TRUE(Read(EInputDevice::Keyboard).empty());
}

TEST_F(InputDevices, AFullBufferFailsItsNextReadWholeAndTheReadAfterWorks) {
  for (uint32_t i = 0; i < kDeviceBufferSize; ++i) PushDeviceEvent(EInputDevice::Mouse, kMouseOffsetX, 1);
  int32_t result = 0;
  EXPECT_EQ(Read(EInputDevice::Mouse, &result).size(), kDeviceBufferSize);
  // One more than the capacity, by the <=. The overflowing read fails as a whole, and it also
  // empties the buffer, or the single event pushed next would not be read alone.
  for (uint32_t i = 0; i <= kDeviceBufferSize; ++i) PushDeviceEvent(EInputDevice::Mouse, kMouseOffsetX, 1);
  Read(EInputDevice::Mouse, &result);
  EXPECT_EQ(result, -1);
  PushDeviceEvent(EInputDevice::Mouse, kMouseOffsetX, 1);
  EXPECT_EQ(Read(EInputDevice::Mouse, &result).size(), 1u);
}

TEST_F(InputDevices, AOnePixelConfinementHoldsThePointerUntilReleased) {
  const SRect w = window->GetWindowRect();
  // Right and bottom are exclusive, so this rectangle covers one pixel.
  const SRect pixel{w.left + 5, w.top + 5, w.left + 6, w.top + 6};
  ClipCursor(&pixel);
  EXPECT_TRUE(IsCursorHeld());
  // Held, not confined: the window keeps no mouse rectangle.
  EXPECT_EQ(SDL_GetWindowMouseRect(static_cast<SDL_Window*>(window->GetNativeHandle())), nullptr);
  ClipCursor(nullptr);
  EXPECT_FALSE(IsCursorHeld());
}
