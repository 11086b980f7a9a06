/*
 * Drives the input controls with simulated keys, buttons and pointer moves and checks their two
 * outputs. Events queue up until a Frame polls them; that poll appends records, which keep every
 * press and release in order, and updates a state table, which holds one number per code. The two
 * can differ for the same input, so most tests compare both or state which one they read. Time
 * comes from the fixture's clock, which each Frame moves on, so click intervals are exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/UiTestInput.h"
#include "ui/InpControlsDX8.h"

namespace {

class InpControls : public ::testing::Test {
 protected:
  // Records taken from the device as "code+" (pressed) and "code-".
  std::vector<std::string> Take(bool buttonsOnly = false) {
    std::vector<SInpRecord> records;
    in.Controls().TakeRecords(records);
    std::vector<std::string> out;
    for (const SInpRecord& r : records) {
      // Drops keys, movement and the wheel, so that a test which moves the pointer can compare
      // clicks alone.
      if (buttonsOnly && (r.code < kKeyMouseLeft || r.code > kKeyDoubleMiddle)) continue;
      out.push_back(std::to_string(r.code) + (r.pressed ? "+" : "-"));
    }
    return out;
  }
  int32_t State(int32_t code) { return in.Controls().GetState(code); }

  CUiTestInput in{64, 64};
};

using Codes = std::vector<std::string>;

}  // namespace

TEST_F(InpControls, KeysAndButtonsCountPollsWhileDownAndMarkTheRelease) {
  // These are the controls' own codes, not SDL scancodes; the records print the same numbers.
  constexpr int32_t kA = 10, kUp = 81;
  in.Key(SDL_SCANCODE_A, true);
  in.Key(SDL_SCANCODE_UP, true);
  in.Button(SDL_BUTTON_RIGHT, true);
  in.Frame();
  EXPECT_EQ(State(kA), 1);
  EXPECT_EQ(State(kUp), 1);
  EXPECT_EQ(State(kKeyMouseRight), 1);
  EXPECT_EQ(State(kKeyMouseLeft), 0);
  EXPECT_EQ(Take(), (Codes{"10+", "81+", "105+"}));
  in.Frame();
  EXPECT_EQ(State(kA), 2);
  in.Key(SDL_SCANCODE_A, false);
  in.Button(SDL_BUTTON_RIGHT, false);
  in.Frame();
  EXPECT_EQ(State(kA), -1);
  EXPECT_EQ(State(kKeyMouseRight), -1);
  EXPECT_EQ(Take(), (Codes{"10-", "105-"}));
  in.Frame();
  EXPECT_EQ(State(kA), 0);
  // The key was never released, so it has counted all four polls, while A went 1, 2, -1, 0.
  EXPECT_EQ(State(kUp), 4);
}

TEST_F(InpControls, AKeyTappedBetweenTwoPollsGivesBothRecordsButNoState) {
  in.Frame();
  in.Tap(SDL_SCANCODE_A);
  in.Frame();
  EXPECT_EQ(Take(), (Codes{"10+", "10-"}));
  // The state is what the poll finds, and the key is up again by then. It was never counted as
  // down, so there is no -1 either.
  EXPECT_EQ(State(10), 0);
}

TEST_F(InpControls, PadAddRecordsTheLowerCodeAndBothStatesFollowWhileCapsLockMakesNoRecord) {
  in.Key(SDL_SCANCODE_KP_PLUS, true);
  in.Key(SDL_SCANCODE_CAPSLOCK, true);
  in.Frame();
  // One physical key gives a single record, though two codes show it in the state table.
  EXPECT_EQ(Take(), (Codes{"65+"}));
  EXPECT_EQ(State(kKeyPadAdd), 1);
  EXPECT_EQ(State(kKeyPadAdd2), 1);
  EXPECT_EQ(State(kKeyCapsLock), 1);
}

TEST_F(InpControls, TwoQuickClicksAreADoubleClickOnlyWhenThePointerStayedClose) {
  struct Case {
    int32_t movement;
    Codes expected;
  };
  // Both cases use the same timing, so only the distance decides. The double click comes after the
  // second release and has no release record of its own.
  const Case cases[] = {{5, {"104+", "104-", "104+", "104-", "107+"}}, {30, {"104+", "104-", "104+", "104-"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movement);
    in.Frame();
    in.Advance(1000);  // far from any earlier click
    in.Button(SDL_BUTTON_LEFT, true);
    in.Button(SDL_BUTTON_LEFT, false);
    in.Frame();
    in.MoveBy(c.movement, 0);
    // The frame above has already moved the clock by 20 ms, so another 230 ms puts the clicks 250
    // ms apart.
    in.Advance(250 - CUiTestInput::kFrameMs);
    in.Button(SDL_BUTTON_LEFT, true);
    in.Button(SDL_BUTTON_LEFT, false);
    in.Frame();
    EXPECT_EQ(Take(true), c.expected);
  }
}

TEST_F(InpControls, MouseRecordsCarryAmountsAndTheStateTableScalesMovement) {
  in.Controls().SetMouseSensitivity(0.5f);
  in.MoveTo(10, 20);
  in.Wheel(-2);
  in.Frame();
  std::vector<SInpRecord> records;
  in.Controls().TakeRecords(records);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].code, uint32_t{kKeyMouseMoveX});
  // The record keeps the raw movement of 10; the sensitivity of 0.5 applies only to the state
  // table, which reads 5 below.
  EXPECT_EQ(records[0].data, 10u);
  EXPECT_EQ(records[1].code, uint32_t{kKeyMouseMoveY});
  EXPECT_EQ(records[2].code, uint32_t{kKeyMouseWheel});
  // A wheel notch counts 120, so two notches back are -240. The data field is unsigned and needs
  // the cast to show the sign.
  EXPECT_EQ(static_cast<int32_t>(records[2].data), -240);
  // The record carries the time of the event, which is one frame earlier than the clock after the
  // poll.
  EXPECT_EQ(records[2].time, static_cast<uint32_t>(in.Clock().GetMs() - CUiTestInput::kFrameMs));
  EXPECT_LT(records[0].sequence, records[2].sequence);
  EXPECT_EQ(State(kKeyMouseMoveX), 5);
  EXPECT_EQ(State(kKeyMouseMoveY), 10);
  EXPECT_EQ(State(kKeyMouseWheel), -2);
  EXPECT_EQ(State(kKeyCursorX), 10);
  EXPECT_EQ(State(kKeyCursorY), 20);
  EXPECT_TRUE(in.Controls().IsActive());
  in.MoveTo(100, 20);  // outside the 64 x 64 client area
  in.Frame();
  EXPECT_FALSE(in.Controls().IsActive());
}

TEST_F(InpControls, FocusLossReleasesEveryHeldKeyAndButton) {
  in.Key(SDL_SCANCODE_W, true);
  in.Button(SDL_BUTTON_MIDDLE, true);
  in.Frame();
  Take();
  in.FocusLost();
  in.Frame();
  // No key or button up was sent: both releases come from the focus loss itself.
  EXPECT_EQ(Take(), (Codes{"32-", "106-"}));
  // Back in focus, the keys are read again.
  in.Controls().SetActive(true);
  in.Tap(SDL_SCANCODE_W);
  in.Frame();
  EXPECT_EQ(Take(), (Codes{"32+", "32-"}));
}

TEST_F(InpControls, AnOverflowingBufferIsAFailedReadThatReleasesEveryHeldKey) {
  in.Key(SDL_SCANCODE_A, true);
  in.Key(SDL_SCANCODE_B, true);
  in.Frame();
  Take();
  // The 150 taps are 300 events for one poll. The whole batch is lost, so no record of C appears,
  // and A and B are released although they are still down.
  for (int i = 0; i < 150; ++i) in.Tap(SDL_SCANCODE_C);
  in.Frame();
  EXPECT_EQ(Take(), (Codes{"10-", "11-"}));
  // The next frame reads normally again.
  in.Key(SDL_SCANCODE_A, false);
  in.Tap(SDL_SCANCODE_C);
  in.Frame();
  // A was already released by the failed read, and its real release is recorded again. Whoever
  // takes the records must accept a release without a press before it.
  EXPECT_EQ(Take(), (Codes{"10-", "12+", "12-"}));
}

TEST_F(InpControls, ClientSizeSingleInstanceAndDoublePressTime) {
  CInpControlsDX8& controls = in.Controls();
  EXPECT_EQ(controls.GetClientWidth(), 64);
  controls.SetClientSize(800, 600);
  CreateInputControls(in.Window(), 1, 1, 1);  // one exists: nothing changes
  EXPECT_EQ(CInpControlsDX8::Get(), &controls);
  EXPECT_EQ(controls.GetClientHeight(), 600);
  EXPECT_EQ(CInpControlsDX8::GetKeyScanCode(0), 0x0B);
  EXPECT_EQ(CInpControlsDX8::GetKeyScanCode(102), 0x45);
  controls.SetDoublePressTime(0.1f);
  EXPECT_FLOAT_EQ(controls.GetDoublePressTime(), 0.1f);
  // 0.1 s also shortens the double click of the records.
  in.Button(SDL_BUTTON_LEFT, true);
  in.Button(SDL_BUTTON_LEFT, false);
  // Both clicks are handled in one poll, so the 150 ms come from the event times. That is over the
  // new limit of 100 ms, though 250 ms passed as a double click before.
  in.Advance(150);
  in.Button(SDL_BUTTON_LEFT, true);
  in.Button(SDL_BUTTON_LEFT, false);
  in.Frame();
  EXPECT_EQ(Take(true), (Codes{"104+", "104-", "104+", "104-"}));
}

TEST_F(InpControls, TheStateTableMarksAButtonPressSoonAfterItsReleaseAsADoublePress) {
  const struct {
    int framesBetween;  // frames of 20 ms from the release to the next press
    int32_t expected;
  } cases[] = {{5, 1}, {20, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.framesBetween);
    // These 600 ms keep the previous case's last press and release from pairing with this one's
    // first press.
    in.Frames(30);
    in.Button(SDL_BUTTON_LEFT, true);
    in.Frame();
    in.Button(SDL_BUTTON_LEFT, false);
    in.Frame();
    // The frame that polled the release counts as the first, so the loop starts at 1: 5 frames
    // make 100 ms, 20 make 400 ms.
    for (int i = 1; i < c.framesBetween; ++i) in.Frame();
    in.Button(SDL_BUTTON_LEFT, true);
    in.Frame();
    // The state table marks the double press as soon as the second press is polled, while the
    // records wait for the second release.
    EXPECT_EQ(State(kKeyDoubleLeft), c.expected);
    in.Frame();
    EXPECT_EQ(State(kKeyDoubleLeft), 0);  // one poll only
    in.Button(SDL_BUTTON_LEFT, false);
    in.Frame();
  }
}
