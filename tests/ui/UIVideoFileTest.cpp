#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "content/TempFolder.h"
#include "support/PakWriter.h"
#include "support/UiFakeTextures.h"
#include "support/UiTestDesktop.h"
#include "support/UiVideoClip.h"
#include "ui/UIDesktop.h"
#include "ui/UIVideoFileDecoder.h"
#include "ui/UIVideoPlayers.h"

namespace {

// Each player keeps reporting its end on every update: counted per player.
struct SVideoEndSpy {
  void Take(CUIWidget* player) { ++ends[player]; }
  int Ends(const CUIWidget* player) const {
    const auto it = ends.find(player);
    return it == ends.end() ? 0 : it->second;
  }
  std::map<const CUIWidget*, int> ends;
};

// What the players send to the sound output.
struct SVideoSoundRecord final : IUIVideoSoundSink {
  void Write(const int16_t* s, uint32_t frames, uint32_t channels, uint32_t, float v) override {
    heard.insert(heard.end(), s, s + frames * channels);
    volume = v;
  }
  void End(bool drain) override { ends.push_back(drain); }
  std::vector<int16_t> heard;
  float volume = -1;
  std::vector<bool> ends;  // drained or stopped, in order
};

// The widgets play real files of a temporary game folder through FFmpeg.
struct UIVideoFile : ::testing::Test {
  CTestTempFolder folder;
  CTestWorkingFolder cwd{folder.Path()};
  CUiTestDesktop ui;
  CUiFakeTextures textures;
  SVideoEndSpy spy;
  CBaseDelegateImpl1<SVideoEndSpy, CUIWidget*> finished{&spy, &SVideoEndSpy::Take};

  UIVideoFile() { UISetVideoDecoderMaker(&UIMakeVideoFileDecoder); }
  ~UIVideoFile() override {
    UISetVideoDecoderMaker(nullptr);
    UISetVideoSoundSink(nullptr);
  }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
  }

  CUIBinkPlayer* Bink(const std::string& file) {
    auto* player = new CUIBinkPlayer();
    ui.Desktop().AddChild(player);
    player->SetFinishedDelegate(finished);
    player->Open(file);
    return player;
  }

  // The texture's top-left width x height pixels, rows of width * 4 bytes.
  std::vector<uint8_t> Shown(const CUIVideoWidget& player, uint32_t width, uint32_t height) {
    const CUiFakeTextures::STexture* t = textures.FindTexture(player.GetVideoTexture());
    std::vector<uint8_t> out;
    if (!t) return out;
    const uint32_t pitch = t->info.width * 4;
    for (uint32_t y = 0; y < height; ++y) {
      out.insert(out.end(), t->pixels.begin() + y * pitch, t->pixels.begin() + y * pitch + width * 4);
    }
    return out;
  }
};

SUiVideoClipSpec Clip(uint32_t width, uint32_t height, uint32_t frames) {
  SUiVideoClipSpec spec;
  spec.width = width;
  spec.height = height;
  spec.frames = frames;
  return spec;
}

}  // namespace

TEST_F(UIVideoFile, An800By600ClipFillsA1024TextureAndShowsTheWrittenFramesInTime) {
  const SUiVideoClipSpec spec = Clip(800, 600, 12);
  Write("base/video/intro.bik", UiWriteVideoClip(spec));
  CUIBinkPlayer* player = Bink("base\\video\\INTRO.bik");
  ASSERT_TRUE(player->IsOpen());
  EXPECT_EQ(player->GetInfo().frameCount, 12u);
  EXPECT_EQ(player->GetTextureSize(), 1024u);
  SUIRect uv, source;
  EXPECT_NE(player->GetTexture(uv, source), nullptr);
  EXPECT_EQ(uv, (SUIRect{0, 0.5859375f, 0.78125f, 0}));

  player->Play();
  EXPECT_EQ(Shown(*player, 800, 600), UiVideoClipFrame(spec, 0));
  for (int i = 0; i < 200 && player->GetFrame() <= 10; ++i) ui.Frame();
  ASSERT_EQ(player->GetFrame(), 11u);  // frame 10 is the one shown
  EXPECT_EQ(Shown(*player, 800, 600), UiVideoClipFrame(spec, 10));
  EXPECT_EQ(spy.Ends(player), 0);
  for (int i = 0; i < 200 && spy.Ends(player) == 0; ++i) ui.Frame();
  EXPECT_EQ(spy.Ends(player), 1);
  EXPECT_EQ(Shown(*player, 800, 600), UiVideoClipFrame(spec, 11));  // the last frame stays

  // Again from the start: the first frame once more.
  player->Play();
  EXPECT_EQ(Shown(*player, 800, 600), UiVideoClipFrame(spec, 0));
}

TEST_F(UIVideoFile, ClipsPlayFromPaksAndTruncatedOrForeignBytesEndThePlayerAtOnce) {
  const SUiVideoClipSpec spec = Clip(64, 48, 20);
  const std::vector<uint8_t> clip = UiWriteVideoClip(spec);
  CTestPakWriter().Add("base/video/packed.bik", std::string(clip.begin(), clip.end())).Write(folder.Path() + "/base/pak/mb2_base00.pak");
  CFsFileSystem::Instance()->RegisterPaks("base/pak/mb2_base");
  CUIBinkPlayer* packed = Bink("base/video/packed.bik");
  ASSERT_TRUE(packed->IsOpen());
  packed->Play();
  EXPECT_EQ(Shown(*packed, 64, 48), UiVideoClipFrame(spec, 0));
  ui.Frames(10);
  EXPECT_EQ(spy.Ends(packed), 0);
  CFsFileSystem::Instance()->UnregisterPaks();

  Write("cut.bik", std::vector<uint8_t>(clip.begin(), clip.begin() + clip.size() / 3));
  Write("foreign.bik", std::vector<uint8_t>(4000, 0x5A));
  CDbgLogger* log = CDbgLogger::Instance();
  log->ClearHistory();
  CUIBinkPlayer* cut = Bink("cut.bik");
  ASSERT_TRUE(cut->IsOpen());
  cut->Play();
  CUIBinkPlayer* foreign = Bink("foreign.bik");
  EXPECT_FALSE(foreign->IsOpen());
  ui.Frame();
  EXPECT_EQ(spy.Ends(foreign), 1);  // at the first update
  // The cut clip ends at the first frame it no longer holds, long before its
  // stated 20 frames.
  for (int i = 0; i < 100 && spy.Ends(cut) == 0; ++i) ui.Frame();
  EXPECT_EQ(spy.Ends(cut), 1);
  EXPECT_LT(cut->GetFrame(), 15u);
  EXPECT_GT(cut->GetFrame(), 1u);
  // Each says so in one line naming the file and the reason.
  std::vector<std::string> lines;
  for (size_t i = 0; i < log->GetHistoryCount(); ++i) lines.push_back(log->GetHistoryLine(i));
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind("[WARN][UI]: Video foreign.bik not played: not a video file", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("[WARN][UI]: Video cut.bik ends early: ", 0), 0u) << lines[1];
  Bink("absent.bik");
  ASSERT_EQ(log->GetHistoryCount(), 3u);
  EXPECT_EQ(log->GetHistoryLine(2).rfind("[WARN][UI]: Video absent.bik not played: ", 0), 0u) << log->GetHistoryLine(2);
}

TEST_F(UIVideoFile, SoundAloneAndAWindowPlayerOfAWmvNamedClip) {
  SVideoSoundRecord record;
  std::vector<int16_t>& heard = record.heard;
  const float& volume = record.volume;
  UISetVideoSoundSink(&record);
  SUiVideoClipSpec sound;
  sound.audioRate = 8000;
  sound.audioFrames = 1600;  // 0.2 s
  Write("voice.bik", UiWriteVideoClip(sound));
  CUIBinkPlayer* player = Bink("voice.bik");
  ASSERT_TRUE(player->IsOpen());
  EXPECT_FALSE(player->GetInfo().hasVideo);
  EXPECT_EQ(player->GetTextureSize(), 0u);
  player->Play();
  for (int i = 0; i < 100 && spy.Ends(player) == 0; ++i) ui.Frame();
  EXPECT_EQ(spy.Ends(player), 1);
  EXPECT_EQ(heard, UiVideoClipSound(sound));
  player->Close();
  // Play starts the sound afresh; closed at its end, what was written plays out.
  EXPECT_EQ(record.ends, (std::vector<bool>{false, true}));

  // A video opened while another plays takes the sound over: the earlier one
  // is cut off and no more of it is heard; one closed early is cut off too.
  record.ends.clear();
  CUIBinkPlayer* older = Bink("voice.bik");
  older->Play();
  ui.Frame();
  CUIBinkPlayer* newer = Bink("voice.bik");
  EXPECT_EQ(record.ends, (std::vector<bool>{false, false}));
  newer->Play();
  const size_t before = heard.size();
  for (int i = 0; i < 100 && spy.Ends(newer) == 0; ++i) ui.Frame();
  EXPECT_EQ(heard.size() - before, UiVideoClipSound(sound).size());
  older->Close();
  newer->Open("voice.bik");
  EXPECT_EQ(record.ends, (std::vector<bool>{false, false, false, true}));
  newer->Play();
  ui.Frame();
  newer->Close();
  EXPECT_EQ(record.ends.back(), false);

  // The window player shows each frame on the window itself while it runs.
  SUiVideoClipSpec spec = Clip(80, 60, 5);
  spec.bgra = true;  // the copy without conversion
  spec.audioRate = 8000;
  spec.audioFrames = 1600;
  Write("movie.wmv", UiWriteVideoClip(spec));
  heard.clear();
  auto* show = new CUIDShowPlayer();
  ui.Desktop().AddChild(show);
  show->SetFinishedDelegate(finished);
  ASSERT_EQ(show->Open("movie.wmv"), 0u);
  EXPECT_TRUE(show->HasAudio());
  show->SetVolume(-2000, false);
  ASSERT_EQ(show->Play(), 0u);
  for (int i = 0; i < 100 && spy.Ends(show) == 0; ++i) ui.Frame();
  EXPECT_EQ(spy.Ends(show), 1);
  ASSERT_FALSE(textures.GetPresented().empty());
  const CUiFakeTextures::SPresented& first = textures.GetPresented().front();
  EXPECT_EQ(first.width, 80u);
  EXPECT_EQ(first.bgra, UiVideoClipFrame(spec, 0));
  EXPECT_EQ(textures.GetPresented().back().bgra, UiVideoClipFrame(spec, 4));
  EXPECT_FLOAT_EQ(volume, 0.1f);
  EXPECT_FALSE(heard.empty());
}
