#pragma once
// The pre-game shell under test: a game folder with the screens' layouts
// (written from the layout contract, so every name a screen looks up is
// there), the fake display and input devices on the manual clock, and the
// shell itself, driven frame by frame as the application drives it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pg/PGMain.h"
#include "platform/window/Window.h"
#include "support/PgTestGameFolder.h"
#include "support/UiFakeDisplay.h"
#include "support/UiFakeTextures.h"
#include "support/UiFakeVideo.h"
#include "support/UiTestInput.h"

class CLogTeamSetup;
class CPGMenuBase;
class CUIDesktop;
class CUIWidget;

// Writes every layout of the contract (and the "_01" twins unless left out).
void PgWriteLayouts(const CPgTestGameFolder& game, const std::set<std::string>& withoutTwin = {});
// A map file of one team setup and a description of the kind (1 versus,
// 2 cooperative) with lowest level 1, below the game folder; with
// `paintedPreview` the description stores the 2 x 1 picture below.
void PgWriteTeamMap(const CPgTestGameFolder& game, const std::string& path, const CLogTeamSetup& teams, uint8_t kind,
                    bool paintedPreview = false);
// The pixels (blue, green, red, alpha) of the stored 2 x 1 preview.
inline constexpr uint8_t kPgPaintedPreviewPixels[8] = {10, 20, 30, 255, 40, 50, 60, 128};
// What a map preview label shows in its normal state: the file name of its
// picture, or "stored" for a texture of its own that holds the painted
// preview upside down (as the maps' stored previews are shown).
std::string PgShownPreview(const CUIWidget& label, const CUiFakeTextures& textures);
// Writes the contract's layout `file` again without the widget `missing`.
void PgWriteLayoutWithout(const CPgTestGameFolder& game, const std::string& file, const std::string& missing);

class PgShellTest : public ::testing::Test {
 protected:
  PgShellTest();
  ~PgShellTest() override;

  // Silent unless given a device (the loopback one, to hear what plays).
  void Start(uint32_t restarted = 0, ESndDevice sound = ESndDevice::None);
  void Stop();
  void Frame();
  void Frames(int n);
  CUIDesktop& Desktop();
  CUIWidget* Find(const std::string& name);
  // The visible menu (the last one, when several are), or null.
  CPGMenuBase* Menu();
  int32_t MenuId();
  // Move, press and release at the widget's centre, a frame each; fails the test when it is not clickable.
  void Click(const std::string& name);
  void Click(CUIWidget* widget);
  void Escape();
  // Frames (2 ms apart) until `done`, for at most `timeout`; each also runs
  // `pumpAlso` (a test's other peer, say).
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::function<void()> pumpAlso;
  // The sound system's requests so far.
  // The menu music playing, "" when none.
  std::string MenuMusic();
  // Window messages the frames saw (WM_QUIT ...).
  std::vector<plat::SMessage> messages;

  CPgTestGameFolder game;
  CUiTestInput input;
  CUiFakeDisplay display;
  CUiFakeTextures textures;
  std::unique_ptr<CPGMain> shell;
};
