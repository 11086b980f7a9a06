// A running game on llvmpipe at 640 x 480: its movie frames with and without
// the interface, and then its replay kept and played, with the replay's
// controls (time and progress bar) drawn over the world.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/GUIRunningGameTest.h"
#include "GlTestRunningGame.h"
#include "GlTestScreenGolden.h"
#include "base/StringConversion.h"
#include "content/TempFolder.h"
#include "dsp/DspImage.h"
#include "gui/GUIMovieControl.h"
#include "log/LogTriggerMoviePlayer.h"
#include "ui/UIRect.h"

namespace gui_movie_gl {

// The replay controls in colours of their own: a dark panel, a light time
// label wide enough for its text at this size, a green bar on black.
std::string MovieControlLayout() {
  std::string layout =
      "<Screen name=\"gui_movie_control\" pos_x=\"212\" pos_y=\"8\" width=\"600\" height=\"84\" "
      "bg_red=\"40\" bg_green=\"36\" bg_blue=\"48\"><Children>"
      "<UIProgressBar name=\"gui_movie_control_progress\" pos_x=\"10\" pos_y=\"12\" width=\"320\" height=\"16\" "
      "bg_red=\"0\" bg_green=\"0\" bg_blue=\"0\" prog_bg_red=\"60\" prog_bg_green=\"200\" prog_bg_blue=\"80\"/>"
      "<UILabel name=\"gui_movie_control_time_lbl\" pos_x=\"340\" pos_y=\"4\" width=\"255\" height=\"32\" "
      "bg_alpha=\"0\" font_red=\"230\" font_green=\"220\" font_blue=\"200\" text_align_horiz=\"center\" "
      "text_align_vert=\"center\"/>";
  // The pause button's text is the game's; the others' are the layout's.
  const struct {
    const char* name;
    int x, width;
    const char* text;
  } buttons[] = {{"pause_resume", 10, 240, ""}, {"single_speed", 255, 45, "1x"}, {"double_speed", 305, 45, "2x"},
                 {"triple_speed", 355, 45, "3x"}, {"restart", 405, 95, "Restart"}, {"main_menu", 505, 85, "Menu"}};
  for (const auto& b : buttons) {
    layout += std::string("<UIButton name=\"gui_movie_control_") + b.name + "_btn\" pos_x=\"" + std::to_string(b.x) +
              "\" pos_y=\"44\" width=\"" + std::to_string(b.width) + "\" height=\"32\" text=\"" + b.text +
              "\" bg_red=\"90\" bg_green=\"70\" bg_blue=\"50\" font_red=\"230\" font_green=\"220\" "
              "font_blue=\"200\" text_align_horiz=\"center\" text_align_vert=\"center\"/>";
  }
  return layout + "</Children></Screen>";
}

// A movie frame the recorder wrote, as A8R8G8B8 values, rows top down.
struct SFrame {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t At(uint32_t x, uint32_t y) const { return argb[y * width + x]; }
};

SFrame ReadFrame(const CTestTempFolder& folder, const std::string& name) {
  SFrame frame;
  const std::string bytes = folder.ReadFile(name);
  SDspImageData image;
  std::string error;
  if (!DspCreateTgaCodec()->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, error)) {
    ADD_FAILURE() << name << ": " << error;
    return frame;
  }
  frame.width = image.width;
  frame.height = image.height;
  const std::vector<uint8_t>& surface = image.Surface(0, 0);
  const uint32_t pitch = uint32_t(surface.size() / image.height);
  const uint32_t bytesPerPixel = pitch / image.width;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      uint32_t argb = 0;
      EXPECT_TRUE(DspReadPixel(image.format, surface.data() + y * pitch + x * bytesPerPixel, argb));
      frame.argb.push_back(argb | 0xFF000000u);
    }
  return frame;
}

// The share of pixels of a rectangle whose colour differs between two frames
// by more than 24 in a channel.
double ShareDifferent(const SFrame& a, const SFrame& b, const SUIRect& r) {
  uint32_t different = 0, all = 0;
  for (uint32_t y = uint32_t(r.top); y < uint32_t(r.bottom); ++y)
    for (uint32_t x = uint32_t(r.left); x < uint32_t(r.right); ++x) {
      ++all;
      for (int shift : {0, 8, 16}) {
        const int d = int((a.At(x, y) >> shift) & 0xFF) - int((b.At(x, y) >> shift) & 0xFF);
        if (std::abs(d) > 24) {
          ++different;
          break;
        }
      }
    }
  return all ? double(different) / all : 0.0;
}

}  // namespace gui_movie_gl

class GUIMovieControlGlTest : public CGlTestRunningGame<CGUIRunningGameTest> {};

TEST_F(GUIMovieControlGlTest, MovieFramesWithAndWithoutTheHudThenTheReplaysControlsMatchTheirGolden) {
  folder.WriteFile("base/ui/dialogs/gui_movie_control.xml", gui_movie_gl::MovieControlLayout());
  StartGame();
  if (HasFatalFailure()) return;
  Frames(3);

  // One frame recorded at each capture point (the first file each time).
  // The pointer rests on the minimap, away from the screen's edges.
  MoveTo(600, 430);
  const std::string first = folder.Tmp() / "movie_00000.tga";
  gui_movie_gl::SFrame frames[2];
  for (const int32_t mode : {0, 1}) {
    widget->StartMovieRecording(mode);
    Frame();
    widget->StopMovieRecording();
    ASSERT_TRUE(std::filesystem::is_regular_file(first)) << mode;
    frames[mode] = gui_movie_gl::ReadFrame(folder.Tmp(), "movie_00000.tga");
    std::filesystem::remove(first);
  }
  ASSERT_EQ(frames[0].width, kWidth);
  ASSERT_EQ(frames[0].height, kHeight);
  ASSERT_EQ(frames[1].width, kWidth);
  // The detail view (lower left, a white panel in the test layouts) is in
  // the whole screen's frame only; the middle of the screen shows the world
  // in both.
  const float toPixel = float(kWidth) / 1024.0f;
  const CUIWidget* panel = widget->FindChild("gui_detail_view");
  ASSERT_NE(panel, nullptr);
  const SUIRect at = panel->GetAbsoluteRect();
  const SUIRect hud{at.left * toPixel + 4, at.top * toPixel + 4, at.left * toPixel + 100, at.top * toPixel + 100};
  const SUIRect world{260, 180, 380, 300};
  EXPECT_GT(gui_movie_gl::ShareDifferent(frames[0], frames[1], hud), 0.9);
  EXPECT_LT(gui_movie_gl::ShareDifferent(frames[0], frames[1], world), 0.02);

  // The game goes on for about two seconds, then its replay plays.
  Frames(60);
  ui.Desktop().RemoveChild(widget, 1);  // the recording ends with the game
  widget = nullptr;
  const std::string replay = folder.UserFolder() + "replay.zrv";
  std::filesystem::copy_file(CLogGameStart::DefaultMoviePath(), replay,
                             std::filesystem::copy_options::overwrite_existing);
  Load(replay, SGameSetup(), 1);
  if (HasFatalFailure()) return;
  CGUIMovieControl* controls = widget->GetMovieControl();
  ASSERT_NE(controls, nullptr);
  auto* player = dynamic_cast<CLogTriggerMoviePlayer*>(widget->GetTrigger());
  ASSERT_NE(player, nullptr);
  const uint32_t length = player->GetPlayer().GetMovieLength();
  ASSERT_GE(length, 20u);
  for (int i = 0; i < 600 && widget->GetTrigger()->GetStep() < 10; ++i) Frame();
  widget->SetPaused(true);
  Frames(2);
  const uint32_t step = widget->GetTrigger()->GetStep();
  EXPECT_EQ(WideToUtf8(widget->FindChild("gui_movie_control_time_lbl")->GetText()),
            WideToUtf8(CGUIMovieControl::TimeText(step, length)));
  const SUIRect shown = controls->GetAbsoluteRect();  // the kit takes the interface's units
  GlTestExpectScreenGolden(*display, *install, "GUIMovieControl", &shown);
}
