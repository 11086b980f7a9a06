#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/window/Window.h"
#include "support/HeadlessVideo.h"
#include "ui/InpControlsDX8.h"

namespace {

plat::LResult Proc(plat::CWindow* w, uint32_t m, plat::WParam wp, plat::LParam lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

class InpControls : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::RegisterWindowClass(u"InpTest", Proc, -1);
    window = plat::CWindow::Create(u"InpTest", u"t", plat::WS_POPUP, 0, 0, 64, 64);
    ASSERT_NE(window, nullptr);
    CreateInputControls(window, 64, 64, 0);
    controls = CInpControlsDX8::Get();
  }
  void TearDown() override {
    DestroyInputControls();
    delete window;
  }

  void Key(SDL_Scancode scan, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window->GetId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scan;
    SDL_PushEvent(&e);
  }
  void Button(uint8_t button, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window->GetId();
    e.button.button = button;
    SDL_PushEvent(&e);
  }
  // Lets the message queue read the events, then polls like a frame does.
  void Frame() {
    plat::SMessage m;
    while (plat::PeekMessage(m)) {
    }
    controls->Poll();
  }

  CTestHeadlessVideo video;
  plat::CWindow* window = nullptr;
  CInpControlsDX8* controls = nullptr;
};

}  // namespace

TEST_F(InpControls, KeysAndButtonsCountPollsWhileDownAndMarkTheRelease) {
  constexpr int32_t kA = 10, kPadAdd = 65, kPadAdd2 = 97, kUp = 81;
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_KP_PLUS, true);
  Key(SDL_SCANCODE_UP, true);
  Button(SDL_BUTTON_RIGHT, true);
  Frame();
  EXPECT_EQ(controls->GetState(kA), 1);
  EXPECT_EQ(controls->GetState(kPadAdd), 1);   // both codes read the same key
  EXPECT_EQ(controls->GetState(kPadAdd2), 1);
  EXPECT_EQ(controls->GetState(kUp), 1);
  EXPECT_EQ(controls->GetState(kKeyMouseRight), 1);
  EXPECT_EQ(controls->GetState(kKeyMouseLeft), 0);
  Frame();
  EXPECT_EQ(controls->GetState(kA), 2);
  Key(SDL_SCANCODE_A, false);
  Button(SDL_BUTTON_RIGHT, false);
  Frame();
  EXPECT_EQ(controls->GetState(kA), -1);
  EXPECT_EQ(controls->GetState(kKeyMouseRight), -1);
  Frame();
  EXPECT_EQ(controls->GetState(kA), 0);
  EXPECT_EQ(controls->GetState(kUp), 4);

  // Released devices read every key up.
  controls->SetActive(false);
  Frame();
  EXPECT_EQ(controls->GetState(kUp), 0);
  EXPECT_FALSE(controls->IsActive());
}

TEST_F(InpControls, ClientSizeAndSingleInstance) {
  EXPECT_EQ(controls->GetClientWidth(), 64);
  controls->SetClientSize(800, 600);
  CreateInputControls(window, 1, 1, 1);  // one exists: nothing changes
  EXPECT_EQ(CInpControlsDX8::Get(), controls);
  EXPECT_EQ(controls->GetClientWidth(), 800);
  EXPECT_EQ(controls->GetClientHeight(), 600);
  EXPECT_EQ(CInpControlsDX8::GetKeyScanCode(0), 0x0B);
  EXPECT_EQ(CInpControlsDX8::GetKeyScanCode(102), 0x45);
}
