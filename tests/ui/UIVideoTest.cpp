/*
 * Runs both video players against a fake video whose log records what was decoded, presented and
 * closed. Each player test sets up the fake before opening a file, then moves time on in frames of
 * 0.02 s. A spy counts the finished calls, which a player repeats on every update after its end,
 * so the counts depend on how many frames have run. The player for the desktop window is also
 * checked for its state codes and for handing drawing back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/UiDialogKit.h"
#include "support/UiFakeTextures.h"
#include "support/UiFakeVideo.h"
#include "support/UiTestDesktop.h"
#include "ui/UIDesktop.h"
#include "ui/UIScreenLayer.h"
#include "ui/UIVideoPlayers.h"

namespace {

// One count for all players of a test: with two ended players it grows by two per frame.
struct SFinishedSpy {
  void Take(CUIWidget*) { ++count; }
  int count = 0;
};

// A width of 0 makes a sound-only file. At 25 frames per second a new frame is due every 0.04 s,
// that is every second desktop frame.
SUiFakeVideoSpec Video(uint32_t width, uint32_t height, uint32_t frames, bool audio = true) {
  SUiFakeVideoSpec spec;
  spec.info.width = width;
  spec.info.height = height;
  spec.info.frameCount = frames;
  spec.info.framesPerSecond = 25;
  spec.info.hasVideo = width > 0;
  spec.info.hasAudio = audio;
  return spec;
}

struct UIVideo : ::testing::Test {
  CUiTestDesktop ui;
  CUiFakeTextures textures;
  SFinishedSpy spy;
  CBaseDelegateImpl1<SFinishedSpy, CUIWidget*> finished{&spy, &SFinishedSpy::Take};
};

}  // namespace

TEST(UIVideoTextureSize, IsThePowerOfTwoAboveTheHighestBitOfTheLargerEdge) {
  // An exact power of two is doubled as well: 1024 gives 2048, just as 640, with highest bit 512,
  // gives 1024. Two zero edges give 0, meaning no texture.
  for (auto [w, h, size] : {std::tuple{800u, 600u, 1024u}, {640u, 480u, 1024u}, {1024u, 10u, 2048u}, {1u, 1u, 2u},
                            {0u, 0u, 0u}}) {
    SCOPED_TRACE(w);
    EXPECT_EQ(UIVideoTextureSize(w, h), size);
  }
}

TEST_F(UIVideo, ABinkPlayerShowsEveryFrameOnTimeAndReportsTheEndOnEveryUpdateWhilePlaying) {
  CUiFakeVideo video(Video(800, 600, 3));
  auto* player = new CUIBinkPlayer();
  ui.Desktop().AddChild(player);
  player->SetFinishedDelegate(finished);
  player->Open("intro.bik");
  player->Open("intro.bik");  // a second open closes the first
  EXPECT_EQ(CUiFakeVideo::Log().closed, 1);
  EXPECT_EQ(player->GetTextureSize(), 1024u);
  SUIRect uv, source;
  EXPECT_NE(player->GetTexture(uv, source), nullptr);
  // The picture fills 800 / 1024 = 0.78125 of the width and 600 / 1024 = 0.5859375 of the height.
  // The vertical values are swapped, with the larger one in top.
  EXPECT_EQ(uv, (SUIRect{0, 0.5859375f, 0.78125f, 0}));
  EXPECT_EQ(source, (SUIRect{0, 0, 1024, 1024}));

  player->Play();
  // Play decodes frame 0 itself, without waiting for an update.
  EXPECT_EQ(CUiFakeVideo::Log().decoded, std::vector<uint32_t>{0});
  const CUiFakeTextures::STexture* t = textures.FindTexture(player->GetVideoTexture());
  ASSERT_NE(t, nullptr);
  ui.Frames(10);  // 0.2 s: frames 1 and 2 were due at 0.04 and 0.08 s, the end at 0.12 s
  EXPECT_EQ(CUiFakeVideo::Log().decoded, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(t->pixels[0], 2);
  // Several updates fall between the end at 0.12 s and 0.2 s. Only a lower bound is checked; the
  // exact step of one per frame follows below.
  EXPECT_GE(spy.count, 2);
  const int before = spy.count;
  ui.Frame();
  EXPECT_EQ(spy.count, before + 1);
  player->Stop();  // halts; the video stays open
  ui.Frame();
  EXPECT_EQ(spy.count, before + 1);
  EXPECT_TRUE(player->IsOpen());
}

TEST_F(UIVideo, AFileThatCannotOpenEndsAtTheNextUpdate) {
  CUiFakeVideo video(Video(320, 240, 5));
  auto* bink = new CUIBinkPlayer();
  ui.Desktop().AddChild(bink);
  bink->SetFinishedDelegate(finished);
  bink->Open("missing.bik");
  EXPECT_FALSE(bink->IsOpen());
  ui.Frame();
  EXPECT_EQ(spy.count, 1);

  auto* show = new CUIDShowPlayer();
  ui.Desktop().AddChild(show);
  show->SetFinishedDelegate(finished);
  EXPECT_EQ(show->Open("missing.wmv"), VFW_E_CANNOT_RENDER);
  EXPECT_EQ(show->GetState(), CUIDShowPlayer::kClosed);
  EXPECT_EQ(show->Play(), VFW_E_WRONG_STATE);
  ui.Frame();
  // The Bink player reports again in this frame and the window player for the first time: 1 + 2 =
  // 3.
  EXPECT_EQ(spy.count, 3);
}

TEST_F(UIVideo, TheWindowPlayerSuspendsDrawingOnlyWhileItRunsAndEveryExitGivesTheWindowBack) {
  // 50 frames last 2 s, so the few updates below never reach the end and drawing is resumed by the
  // calls under test.
  CUiFakeVideo video(Video(640, 480, 50));
  CUIDesktop& desktop = ui.Desktop();
  auto* player = new CUIDShowPlayer();
  desktop.AddChild(player);
  EXPECT_EQ(player->Play(), VFW_E_WRONG_STATE);  // closed
  ASSERT_EQ(player->Open("movie.wmv"), 0u);
  EXPECT_EQ(player->GetState(), CUIDShowPlayer::kPaused);
  EXPECT_EQ(player->GetTextureSize(), 2048u);  // from the window's 1024 x 768, as the Bink rule sizes it
  // Opening leaves the player paused, and Stop is refused unless it is running.
  EXPECT_EQ(player->Stop(), VFW_E_WRONG_STATE);
  ASSERT_EQ(player->Play(), 0u);
  EXPECT_EQ(desktop.m_suspendDrawing, 1);
  ui.Frames(5);
  EXPECT_FALSE(CUiFakeVideo::Log().presented.empty());
  EXPECT_EQ(player->Stop(), 0u);
  EXPECT_EQ(desktop.m_suspendDrawing, 0);
  // Stop kept the file open, so Play works without another Open. Close is then tried on a running
  // player.
  EXPECT_EQ(player->Play(), 0u);
  player->Close();
  EXPECT_EQ(desktop.m_suspendDrawing, 0);
  EXPECT_EQ(player->Open("movie.wmv"), 0u);
  EXPECT_EQ(player->Play(), 0u);
  delete player;  // skipped by deleting the layer
  EXPECT_EQ(desktop.m_suspendDrawing, 0);
}

TEST_F(UIVideo, AnAudioOnlyFilePlaysSoundWithoutATexture) {
  CUiFakeVideo video(Video(0, 0, 10, true));
  auto* player = new CUIDShowPlayer();
  ui.Desktop().AddChild(player);
  // Set before any file is open: the player must remember it and apply it on Open. -10000 is
  // silence on DirectShow's scale, hence the factor 0.
  player->SetVolume(-10000, false);
  ASSERT_EQ(player->Open("voice.wmv"), 0u);
  EXPECT_TRUE(player->HasAudio());
  EXPECT_EQ(player->GetVideoTexture(), 0u);
  EXPECT_FLOAT_EQ(CUiFakeVideo::Log().volume, 0);
  EXPECT_EQ(player->Play(), 0u);
  ui.Frames(3);
  EXPECT_TRUE(CUiFakeVideo::Log().decoded.empty());
}

TEST_F(UIVideo, DialogFilesMakeBothPlayersAndOpenTheirFile) {
  CUiFakeVideo video(Video(320, 240, 5));
  const auto layer = UiLoadDialog(UiDialogDocument(
      CUiDialogElement("Root").Child(CUiDialogElement("Children")
                                         .Child(CUiDialogElement("UIBinkPlayer").Attr("name", "b").Attr("binkfile", "a.bik"))
                                         .Child(CUiDialogElement("UIDShowPlayer").Attr("name", "d")))));
  ASSERT_NE(layer, nullptr);
  auto* bink = dynamic_cast<CUIBinkPlayer*>(layer->FindChild("b"));
  ASSERT_NE(bink, nullptr);
  EXPECT_TRUE(bink->IsOpen());
  auto* show = dynamic_cast<CUIDShowPlayer*>(layer->FindChild("d"));
  ASSERT_NE(show, nullptr);
  // This element names no file, so the player is created but stays closed.
  EXPECT_EQ(show->GetState(), CUIDShowPlayer::kClosed);
}
