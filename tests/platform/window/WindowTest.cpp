/*
 * Checks the window layer's message model on a headless SDL video driver. Tests push SDL events or
 * post messages, and reading the queue with PeekMessage or GetMessage turns the events into window
 * messages. Drain shows what was queued without dispatching it, while g_received shows what
 * actually reached the window procedure, either sent directly or through DispatchMessage. Further
 * tests cover the state kept beside the queue, such as keyboard, mouse and cursor, and the named
 * lock.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/CrashHandler.h"
#include "platform/NamedMutex.h"
#include "platform/window/InputState.h"
#include "platform/window/Window.h"
#include "support/HeadlessVideo.h"
#include "content/TempFolder.h"

using namespace plat;

namespace {

// Filled by the procedure and global because a window procedure carries no test context; SetUp
// empties it for each test.
std::vector<SMessage> g_received;

// Records before passing the message on, so a message that the default handling causes in turn
// stands after its cause.
LResult RecordingProc(CWindow* window, uint32_t message, WParam wParam, LParam lParam) {
  g_received.push_back(SMessage{window, message, wParam, lParam});
  return DefWindowProc(window, message, wParam, lParam);
}

class PlatformWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    g_received.clear();
    RegisterWindowClass(u"TestClass", RecordingProc, -1);
    window = CWindow::Create(u"TestClass", u"Test \u00e9", WS_CAPTION, 10, 20, 320, 200);
    ASSERT_NE(window, nullptr);
    // Creation leaves traces of its own. The queue and then the record are emptied, so tests can
    // compare exact counts.
    Drain();
    g_received.clear();
  }
  void TearDown() override { delete window; }

  // Every message now queued, in order (without dispatching).
  std::vector<SMessage> Drain() {
    std::vector<SMessage> all;
    SMessage m;
    while (PeekMessage(m)) all.push_back(m);
    return all;
  }

  // Only queues the event with SDL; it is translated at the next read of the message queue. Scan
  // code and key symbol are given separately, so a test can imitate another keyboard layout.
  void PushKey(bool down, SDL_Scancode scan, SDL_Keycode sym, uint16_t mods = KMOD_NONE, bool repeat = false) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window->GetId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scan;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mods;
    SDL_PushEvent(&e);
  }

  void PushWindowEvent(uint8_t kind, int32_t a = 0, int32_t b = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->GetId();
    e.window.event = kind;
    e.window.data1 = a;
    e.window.data2 = b;
    SDL_PushEvent(&e);
  }

  CTestHeadlessVideo video;
  CWindow* window = nullptr;
};

}  // namespace

TEST_F(PlatformWindow, CreationSendsCreateAndUnknownClassesFail) {
  // Nothing is dispatched below, so a WM_CREATE in the record shows that Create calls the
  // procedure directly, before it returns.
  g_received.clear();
  CWindow* second = CWindow::Create(u"TestClass", u"x", WS_POPUP, 0, 0, 64, 64);
  ASSERT_NE(second, nullptr);
  ASSERT_FALSE(g_received.empty());
  EXPECT_EQ(g_received.front().message, WM_CREATE);
  EXPECT_EQ(g_received.front().window, second);
  EXPECT_EQ(CWindow::GetCount(), 2);
  delete second;
  EXPECT_EQ(CWindow::GetCount(), 1);

  EXPECT_EQ(CWindow::Create(u"NoSuchClass", u"x", WS_POPUP, 0, 0, 64, 64), nullptr);
  // A second registration of a name keeps the first procedure.
  EXPECT_FALSE(RegisterWindowClass(u"TestClass", nullptr, -1));
  // The size passed to Create is that of the client area, and client coordinates start at 0, 0
  // although the window stands at 10, 20.
  EXPECT_EQ(window->GetClientRect(), (SRect{0, 0, 320, 200}));
}

TEST_F(PlatformWindow, KeysBecomeKeyMessagesWithScanCodesAndKeyboardState) {
  // vk is the virtual key expected in wParam; pcScan is the scan code, with bit 7 set for extended
  // keys.
  struct Case {
    SDL_Scancode scan;
    SDL_Keycode sym;
    uint16_t mods;
    uint32_t message;
    WParam vk;
    uint32_t pcScan;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, SDLK_a, KMOD_NONE, WM_KEYDOWN, 'A', 0x1E},
      {SDL_SCANCODE_1, SDLK_1, KMOD_NONE, WM_KEYDOWN, '1', 0x02},
      {SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, WM_KEYDOWN, VK_UP, 0xC8},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, WM_KEYDOWN, VK_NUMPAD0 + 7, 0x47},
      {SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, WM_KEYDOWN, VK_F1 + 11, 0x58},
      {SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, WM_SYSKEYDOWN, VK_F10, 0x44},
      {SDL_SCANCODE_X, SDLK_x, KMOD_LALT, WM_SYSKEYDOWN, 'X', 0x2D},
      // A German layout's Z key sits where Y is on others: the character decides.
      {SDL_SCANCODE_Y, SDLK_z, KMOD_NONE, WM_KEYDOWN, 'Z', 0x15},
  };
  for (const Case& c : cases) {
    PushKey(true, c.scan, c.sym, c.mods);
    std::vector<SMessage> got = Drain();
    // A letter key gives its key-down alone: characters come from SDL's text events, which are not
    // pushed here.
    ASSERT_EQ(got.size(), 1u) << c.vk;
    EXPECT_EQ(got[0].message, c.message) << c.vk;
    EXPECT_EQ(got[0].wParam, c.vk);
    const uint32_t bits = static_cast<uint32_t>(got[0].lParam);
    // Bits 16 to 22 of lParam hold the scan code and bit 24 the extended flag, joined here as bit
    // 7. For the Up key, 0x48 with the flag set gives 0xC8.
    EXPECT_EQ(((bits >> 16) & 0x7F) | (((bits >> 24) & 1) << 7), c.pcScan) << c.vk;
    // The low word is the repeat count, one press per message.
    EXPECT_EQ(bits & 0xFFFF, 1u);
    uint8_t keys[256];
    GetKeyboardState(keys);
    // The state array is indexed by scan code, not by virtual key.
    EXPECT_EQ(keys[c.pcScan], 0x80) << c.vk;

    PushKey(false, c.scan, c.sym, c.mods);
    got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, c.message + 1);  // the matching key-up message
    // The two top bits of a key-up are both set: the key was down before, and it is now being
    // released.
    EXPECT_EQ(static_cast<uint32_t>(got[0].lParam) >> 30, 3u);
    GetKeyboardState(keys);
    EXPECT_EQ(keys[c.pcScan], 0) << c.vk;
  }

  // Auto-repeat of an editing key sets the previous-state bit; other keys
  // do not repeat.
  PushKey(true, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, true);
  std::vector<SMessage> got = Drain();
  ASSERT_EQ(got.size(), 1u);
  // The Left key was not pressed earlier in this test, so the bit follows the event's repeat flag
  // and not the stored key state.
  EXPECT_TRUE(static_cast<uint32_t>(got[0].lParam) & (1u << 30));
  PushKey(true, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(PlatformWindow, TypingGivesUtf16CharactersAndControlKeysTheirCodes) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  e.text.windowID = window->GetId();
  SDL_strlcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", sizeof(e.text.text));  // a é € U+1F600
  SDL_PushEvent(&e);
  // SDL sends no text event for these two keys, so their characters must come from the key-downs
  // themselves.
  PushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN);
  PushKey(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);

  std::vector<WParam> chars;
  std::vector<uint32_t> kinds;
  for (const SMessage& m : Drain()) {
    kinds.push_back(m.message);
    if (m.message == WM_CHAR) chars.push_back(m.wParam);
  }
  EXPECT_EQ(chars, (std::vector<WParam>{'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0x0D, 0x08}));
  EXPECT_EQ(kinds.size(), 9u);  // the two key-down messages come before their characters
  // Entries 0 to 4 are the text, with U+1F600 taking two of them; then each control key adds a
  // key-down followed by its character, at 5 and 6 and at 7 and 8.
  EXPECT_EQ(kinds[5], WM_KEYDOWN);
  EXPECT_EQ(kinds[7], WM_KEYDOWN);
}

TEST_F(PlatformWindow, WindowEventsBecomeActivationSizeAndCloseMessages) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;  // a termination signal or the session ending
  SDL_PushEvent(&quit);

  const std::vector<SMessage> got = Drain();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].message, WM_ACTIVATEAPP);
  EXPECT_EQ(got[0].wParam, 1u);
  EXPECT_EQ(got[1].message, WM_ACTIVATEAPP);
  EXPECT_EQ(got[1].wParam, 0u);
  EXPECT_EQ(got[2].message, WM_SIZE);
  EXPECT_EQ(got[2].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(got[3].message, WM_CLOSE);
  EXPECT_EQ(got[4].message, WM_CLOSE);
  // SDL_QUIT names no window, yet its WM_CLOSE must still be addressed to this one.
  for (const SMessage& m : got) EXPECT_EQ(m.window, window);

  window->SetWindowPos(0, 0, 400, 300, false);
  bool sized = false;
  for (const SMessage& m : Drain()) {
    // Each WM_SIZE overwrites the flag, so the last size reported is the one that counts.
    if (m.message == WM_SIZE) sized = m.wParam == SIZE_RESTORED && m.lParam == MakeLParam(400, 300);
  }
  EXPECT_TRUE(sized);
}

TEST_F(PlatformWindow, PostedMessagesKeepTheirOrderAndQuitEndsTheWait) {
  // The odd parameters check that both values travel unchanged, including the sign of lParam.
  PostMessage(window, WM_CLOSE, 7, -3);
  PostQuitMessage(5);
  SMessage m;
  ASSERT_TRUE(GetMessage(m));
  EXPECT_EQ(m.message, WM_CLOSE);
  EXPECT_EQ(m.window, window);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(m.lParam, -3);
  // GetMessage returns false for WM_QUIT but still fills in the message, whose wParam is the exit
  // code.
  EXPECT_FALSE(GetMessage(m));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 5u);

  // A quit posted by another thread wakes a waiting reader.
  std::thread poster([] {
    // The pause gives the main thread time to enter its wait. Should the quit arrive earlier, it
    // lies in the queue and the read below still ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostQuitMessage(1);
  });
  EXPECT_FALSE(GetMessage(m));
  EXPECT_EQ(m.wParam, 1u);
  poster.join();

  // Messages to a window that is gone are dropped.
  CWindow* other = CWindow::Create(u"TestClass", u"x", WS_POPUP, 0, 0, 8, 8);
  // Posted while the window still exists, so deleting it must remove the entry; otherwise a reader
  // would receive a dangling window pointer.
  PostMessage(other, WM_CLOSE, 0, 0);
  delete other;
  EXPECT_TRUE(Drain().empty());
}

TEST_F(PlatformWindow, DispatchReachesTheProcedureAndAltF4Closes) {
  PushKey(true, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
  SMessage m;
  while (PeekMessage(m)) DispatchMessage(m);
  // The key-down reaches the procedure first, and the default handling it is passed to then
  // produces the WM_CLOSE.
  ASSERT_EQ(g_received.size(), 2u);
  EXPECT_EQ(g_received[0].message, WM_SYSKEYDOWN);
  EXPECT_EQ(g_received[1].message, WM_CLOSE);
}

TEST_F(PlatformWindow, HeadlessWindowIsActivatedOnceWhenShown) {
  ASSERT_TRUE(IsHeadless());
  window->Show();
  window->Show();
  const std::vector<SMessage> got = Drain();
  int activations = 0;
  // The comparison adds 1 for a match and 0 otherwise; the second Show must not add another
  // activation.
  for (const SMessage& m : got) activations += m.message == WM_ACTIVATEAPP && m.wParam == 1;
  EXPECT_EQ(activations, 1);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_TRUE(window->GetStyle() & WS_VISIBLE);
}

TEST_F(PlatformWindow, MouseMovesAccumulateAndAskForTheCursor) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window->GetId();
  e.motion.x = 30;
  e.motion.y = 40;
  e.motion.xrel = 3;
  e.motion.yrel = -2;
  SDL_PushEvent(&e);
  SDL_PushEvent(&e);
  SDL_zero(e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = window->GetId();
  e.wheel.y = -1;
  SDL_PushEvent(&e);

  const std::vector<SMessage> got = Drain();
  // Each of the two motions gives a WM_SETCURSOR and a WM_MOUSEMOVE, and the wheel adds the fifth
  // message.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].message, WM_SETCURSOR);
  EXPECT_EQ(LowWord(static_cast<uintptr_t>(got[0].lParam)), static_cast<uint32_t>(HTCLIENT));
  EXPECT_EQ(got[1].message, WM_MOUSEMOVE);
  EXPECT_EQ(got[1].lParam, MakeLParam(30, 40));
  EXPECT_EQ(got[4].message, WM_MOUSEWHEEL);
  // The wheel distance is the signed upper half of wParam, so it has to be narrowed to 16 bits
  // before comparing.
  EXPECT_EQ(static_cast<int16_t>(HighWord(got[4].wParam)), -WHEEL_DELTA);

  SMouseState mouse;
  ReadMouseState(mouse);
  // Relative motion adds up across events, 2 * 3 and 2 * -2, although both events report the same
  // position.
  EXPECT_EQ(mouse.dx, 6);
  EXPECT_EQ(mouse.dy, -4);
  EXPECT_EQ(mouse.wheel, -WHEEL_DELTA);
  // Reading takes the accumulated motion away, so a second read without new events finds none.
  ReadMouseState(mouse);
  EXPECT_EQ(mouse.dx, 0);
}

TEST_F(PlatformWindow, TheCrashPathFreesAConfinedCursorThroughTheHookOfTheWindowLayer) {
  const SRect w = window->GetWindowRect();
  const SRect inside{w.left + 10, w.top + 10, w.left + 50, w.top + 60};
  ClipCursor(&inside);
  const SDL_Rect* clip = SDL_GetWindowMouseRect(static_cast<SDL_Window*>(window->GetNativeHandle()));
  ASSERT_NE(clip, nullptr);
  // The rectangle is given by its edges but SDL keeps a width: 50 - 10 = 40.
  EXPECT_EQ(clip->w, 40);
  ReleaseCursorAfterCrash();
  // Asks SDL again, since the pointer fetched before the release says nothing about the state
  // after it.
  EXPECT_EQ(SDL_GetWindowMouseRect(static_cast<SDL_Window*>(window->GetNativeHandle())), nullptr);
}

TEST(PlatformNamedMutex, SecondCreatorSeesItExistsUntilTheOwnerCloses) {
  CTestTempFolder tmp;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // Copied because the setenv below may invalidate the string that getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("XDG_RUNTIME_DIR", tmp.Path().c_str(), 1);

  CNamedMutex first, second;
  EXPECT_EQ(first.Create("MB2_Mutex"), CNamedMutex::EResult::Created);
  EXPECT_EQ(CNamedMutex::LockFilePath("MB2_Mutex"), tmp.Path() + "/MB2_Mutex.lock");
  // Both objects live in this process, so the name is exclusive between objects and not merely
  // between processes.
  EXPECT_EQ(second.Create("MB2_Mutex"), CNamedMutex::EResult::AlreadyExists);
  EXPECT_FALSE(second.IsOwned());
  EXPECT_EQ(second.Create("Other/../Name"), CNamedMutex::EResult::Created);  // kept inside the folder
  first.Close();
  // A mutex object can be used again, here after one refusal and while it holds another name.
  EXPECT_EQ(second.Create("MB2_Mutex"), CNamedMutex::EResult::Created);

  // A variable that was absent is removed again, not left behind as an empty string.
  if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(PlatformWindow, CursorChangesReachTheHostOncePerPumpAndEachImageIsMadeOnce) {
  // Reading the queue is also what applies cursor changes, so this settles whatever is pending
  // before the baseline is taken.
  Drain();
  // The counters may already hold counts from earlier work, so they are compared relative to this
  // state.
  const SCursorState start = GetCursorState();
  std::vector<uint32_t> red(4 * 4, 0xFFFF0000u), blue(4 * 4, 0xFF0000FFu);

  // WM_SETCURSOR's hide-then-restore within one pump: only the end state shows.
  SetDeviceCursor(red.data(), 4, 4, 1, 2, true);
  Drain();
  SCursorState s = GetCursorState();
  EXPECT_EQ(s.kind, EAppliedCursor::Device);
  EXPECT_EQ(s.applyCount, start.applyCount + 1);
  EXPECT_EQ(s.imagesMade, start.imagesMade + 1);
  EXPECT_EQ(s.hotSpotX, 1u);
  EXPECT_EQ(s.hotSpotY, 2u);
  SetCursor(ECursor::None);
  SetDeviceCursor(red.data(), 4, 4, 1, 2, true);
  Drain();
  // The cursor was hidden and restored between two pumps, so the end state equals the applied one
  // and nothing is sent.
  EXPECT_EQ(GetCursorState().applyCount, s.applyCount);

  // Another image, then the first again: the first is not made twice.
  SetDeviceCursor(blue.data(), 4, 4, 0, 0, true);
  Drain();
  EXPECT_NE(GetCursorState().imageKey, s.imageKey);
  SetDeviceCursor(red.data(), 4, 4, 1, 2, true);
  Drain();
  EXPECT_EQ(GetCursorState().imageKey, s.imageKey);
  // Red was shown again after blue, yet only two images were made: one for each distinct picture.
  EXPECT_EQ(GetCursorState().imagesMade, start.imagesMade + 2);

  // Hidden by the device, then the arrow.
  SetDeviceCursor(red.data(), 4, 4, 1, 2, false);
  Drain();
  // The image is the same red one as before; only the last argument, visibility, has changed.
  EXPECT_EQ(GetCursorState().kind, EAppliedCursor::None);
  SetCursor(ECursor::Arrow);
  Drain();
  EXPECT_EQ(GetCursorState().kind, EAppliedCursor::Arrow);
  // The arrow uses no device image, so its key is 0.
  EXPECT_EQ(GetCursorState().imageKey, 0u);
}
