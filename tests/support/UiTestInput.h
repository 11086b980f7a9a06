#pragma once
// The keyboard and mouse of a test: a headless window with the input devices,
// a manual clock that stamps device events and drives the frame timer at a
// fixed frame step, and helpers that push host events the way the user makes
// them, translated at once (stamped with the clock of the call), so that
// everything goes through the translation and the devices.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/window/WindowMessages.h"
#include "support/HeadlessVideo.h"

class CInpControlsDX8;

// Milliseconds that only move when told.
class CUiManualClock final : public plat::IPlatClock {
 public:
  int64_t GetCounter() override { return m_ms; }
  int64_t GetFrequency() override { return 1000; }
  void Advance(int64_t ms) { m_ms += ms; }
  int64_t GetMs() const { return m_ms; }

 private:
  // Away from 0: the devices take a release stamp of 0 as "long ago".
  int64_t m_ms = 10000;
};

class CUiTestInput {
 public:
  static constexpr int64_t kFrameMs = 20;

  CUiTestInput(int32_t width = 1024, int32_t height = 768);
  ~CUiTestInput();
  CUiTestInput(const CUiTestInput&) = delete;
  CUiTestInput& operator=(const CUiTestInput&) = delete;

  CInpControlsDX8& Controls() { return *m_controls; }
  plat::CWindow* Window() { return m_window; }
  CUiManualClock& Clock() { return m_clock; }

  void Key(SDL_Scancode scan, bool down, bool repeat = false);
  void Tap(SDL_Scancode scan) { Key(scan, true), Key(scan, false); }
  void Text(const std::string& utf8);
  // Buttons as SDL numbers them (SDL_BUTTON_LEFT ...).
  void Button(uint8_t button, bool down);
  void MoveTo(int32_t x, int32_t y);
  void MoveBy(int32_t dx, int32_t dy);
  void Wheel(int32_t notches);
  void FocusLost();
  void Advance(int64_t ms) { m_clock.Advance(ms); }

  // One frame: the clock and the frame timer advance one step, the devices
  // poll, and the window messages are handed to the sink (kept otherwise).
  void Frame();
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void SetMessageSink(std::function<void(const plat::SMessage&)> sink) { m_sink = std::move(sink); }
  std::vector<plat::SMessage> TakeMessages();

  int32_t GetX() const { return m_x; }
  int32_t GetY() const { return m_y; }

 private:
  CTestHeadlessVideo m_video;
  CUiManualClock m_clock;
  plat::CWindow* m_window = nullptr;
  CInpControlsDX8* m_controls = nullptr;
  std::function<void(const plat::SMessage&)> m_sink;
  std::vector<plat::SMessage> m_messages;
  int32_t m_x = 0;
  int32_t m_y = 0;
};
