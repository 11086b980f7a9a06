/*
 * Runs the pregame shell from start-up to shut-down on a stepped frame loop and checks what it
 * shows, plays, logs and passes on from the matchmaking service. A test puts files, settings and
 * flags in place first, then calls Start, which picks them up; Frame advances the shell one step,
 * and Stop ends the cycle so that another can begin in the same test. Order matters because the
 * intro's removal and the service's events happen inside a frame, not in the call that causes
 * them. Many checks therefore come in pairs, one before the frame and one after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PgTestShell.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "mtm/MtMIrcNames.h"
#include "mtm/MtMMainIrc.h"
#include "pg/PGIntroLayer.h"
#include "pg/PGMain.h"
#include "pg/PGMenuBase.h"
#include "pg/PGMtMListener.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndVolumeControl.h"
#include "support/MtMTestServer.h"
#include "support/SndTestCapture.h"
#include "support/UiVideoClip.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIVideoFileDecoder.h"
#include "ui/UIVideoPlayers.h"

namespace {

// Looks at the desktop's direct children and takes the first intro layer. Null means that no intro
// is left, which the tests use both as the sign that it has closed and as the end condition of a
// wait.
CPGIntroLayer* FindIntro(CUIDesktop& desktop) {
  for (CUIWidget* child : desktop.GetChildren()) {
    if (auto* intro = dynamic_cast<CPGIntroLayer*>(child)) return intro;
  }
  return nullptr;
}

constexpr const char* kBaseTheme = "./base/sound/00_music/mb2_menu_zavazoveda.mp3";

}  // namespace

// Three full cycles run on one fixture, and their order matters: the first needs the video file
// absent, and the file written for the second is still there for the third. In each, the intro is
// already closing when Start returns, but its removal, the cursor and the music come with the next
// frame.
TEST_F(PgShellTest, BootClosesTheIntroWithoutAVideoAndStartsMenuMusicAndCursor) {
  struct SCase {
    const char* what;
    uint32_t restarted;
    const char* videoFile;  // written as "base/video/pub_logo.bik" when set
  };
  const SCase cases[] = {
      {"no video file", 0, nullptr},
      {"a video the decoder cannot open", 0, "not a video"},
      {"a restarted cycle (empty video list)", 1, "not a video"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.videoFile) game.WriteFile("base/video/pub_logo.bik", c.videoFile);
    Start(c.restarted);
    CPGIntroLayer* intro = FindIntro(Desktop());
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->IsClosing());
    EXPECT_FALSE(intro->IsVisible());
    // The layer keeps the input capture while it closes, although it is no longer visible; the
    // capture list empties in the same frame that removes the layer.
    EXPECT_EQ(Desktop().GetInputCaptureLayers().front(), intro);
    EXPECT_EQ(MenuMusic(), "");  // the close delegate runs with the next event pass
    Frame();
    // The intro has left the desktop by now, so it is looked up afresh instead of being read
    // through the earlier pointer.
    EXPECT_EQ(FindIntro(Desktop()), nullptr);
    EXPECT_TRUE(Desktop().GetInputCaptureLayers().empty());
    EXPECT_EQ(MenuId(), kPGMenuMain);
    EXPECT_EQ(Desktop().GetCurrentCursorName(), "Default_Cursor");
    EXPECT_TRUE(textures.IsCursorShown());
    EXPECT_EQ(MenuMusic(), kBaseTheme);
    Stop();
  }
}

// The music volume and the skip-point file are put in place ahead of Start because start-up reads
// both. Volume 4 follows the configured 0.25, while volume 1, which the test leaves alone, stands
// at 0.5.
TEST_F(PgShellTest, StartUpReadsTheSoundSettingsAndShutDownEndsEverythingOfTheCycle) {
  CConfig::Instance()->SetFloat("Application", "MusicVolume", 0.25f);
  game.WriteFile("base/sound/trackSkipInPoints.xml",
                 "<root><trackSkipInPoints><track fn=\"a.mp3\"><value>4</value></track></trackSkipInPoints></root>");
  Start();
  CSndMain& sound = *shell->GetSound();
  EXPECT_EQ(sound.GetSettings().cacheLimit, 4000000u);
  EXPECT_EQ(sound.GetSettings().channels3d, 16);
  EXPECT_EQ(sound.GetSettings().provider, "Miles");
  EXPECT_FLOAT_EQ(sound.GetVolumeControl().GetVolume(4).target, 0.25f);
  EXPECT_FLOAT_EQ(sound.GetVolumeControl().GetVolume(1).target, 0.5f);
  EXPECT_FLOAT_EQ(sound.GetVolumeControl().GetMasterVolume().target, 1.0f);
  // The dash is the fallback for an absent key, so a different answer shows that the key exists
  // after start-up.
  EXPECT_NE(CConfig::Instance()->GetString("Application", "SpeechVolume", "-"), "-");  // written back
  EXPECT_EQ(*sound.GetMusicManager().GetSkipInPoints("a.mp3"), std::vector<int32_t>{4});
  EXPECT_EQ(shell->GetCommandLine(), "mythbinder2 -anything");

  // The player colours: team colours 1 to 8, opaque (unset until the team-colour file is read).
  std::vector<uint32_t> colors;
  GetPlayerColors(colors);
  EXPECT_EQ(GetPlayerColorCount(), 8u);
  EXPECT_EQ(colors, std::vector<uint32_t>(8, 0xFFFFFF00u));
  EXPECT_EQ(*GetPlayerColor(7), 0xFFFFFF00u);

  Frame();
  Stop();
  EXPECT_EQ(CUIDesktop::Instance(), nullptr);
  // The vector still holds the eight old colours. Comparing it with exactly eight zeros also shows
  // that the call replaces the contents and does not append to them.
  GetPlayerColors(colors);
  EXPECT_EQ(colors, std::vector<uint32_t>(8, 0u));  // a next cycle starts afresh
}

TEST_F(PgShellTest, WindowMessagesReachTheDesktopAndActivationPausesSound) {
  Start();
  Frame();
  // Of the messages sent here, the cursor message alone answers 1. On Windows a nonzero answer
  // stops further handling, which could otherwise put the window's own cursor in place of the
  // game's.
  EXPECT_EQ(shell->OnWindowMessage(plat::WM_SETCURSOR, 0, 0), 1);
  EXPECT_EQ(shell->OnWindowMessage(plat::WM_CHAR, 'a', 0), 0);
  EXPECT_EQ(shell->OnWindowMessage(plat::WM_KEYDOWN, 0x08, 0), 0);
  EXPECT_EQ(shell->OnWindowMessage(0x0200, 0, 0), 0);
  shell->OnActivateApp(false);
  // The whole bit set is compared: losing activation sets this bit and no other, and regaining it
  // leaves none.
  EXPECT_EQ(shell->GetSound()->GetPauseBits(), CPGMain::kPauseInactive);
  shell->OnActivateApp(true);
  EXPECT_EQ(shell->GetSound()->GetPauseBits(), 0u);
}

TEST_F(PgShellTest, TheWideScreenFlagPicksTheTwinLayoutsAndAMissingTwinFallsBack) {
  // The twin is deleted before the shell starts, so the single-player menu has to fall back from
  // pg_menu_singleplayer_01.xml to pg_menu_singleplayer.xml, while the main menu still finds its
  // own twin.
  std::remove((game.Tmp() / "base/ui/dialogs/pg_menu_singleplayer_01.xml").c_str());
  UISetWideScreen(1);
  Start();
  Frame();
  ASSERT_EQ(MenuId(), kPGMenuMain);
  EXPECT_EQ(Menu()->GetLayoutPath(), "base\\ui\\dialogs\\pg_menu_main_01.xml");
  EXPECT_EQ(Menu()->GetName(), "pg_menu_main_01");
  // Read as left, top, right and bottom, the button is 195.5 - 35 = 160.5 wide here and 249 - 35 =
  // 214 in the standard layout: three quarters of the width, with the left edge and the height
  // unchanged.
  EXPECT_EQ(Menu()->GetBackButton()->GetRect(), (SUIRect{35, 686, 195.5f, 729}));
  Click("pg_menu_main_singleplayer_btn");
  ASSERT_EQ(MenuId(), kPGMenuSingleplayer);
  EXPECT_EQ(Menu()->GetLayoutPath(), "base\\ui\\dialogs\\pg_menu_singleplayer.xml");
  Frame();
  Click("pg_menu_singleplayer_option_btn");  // the single-player menu's options: always the standard layout
  EXPECT_NE(Find("pg_dialog_options"), nullptr);
  EXPECT_EQ(Find("pg_dialog_options_01"), nullptr);
  Stop();

  // The flag is cleared before the second Start, so the new cycle's main menu takes the standard
  // layout. This also leaves the flag off when the test ends.
  UISetWideScreen(0);
  Start();
  Frame();
  EXPECT_EQ(Menu()->GetLayoutPath(), "base\\ui\\dialogs\\pg_menu_main.xml");
  EXPECT_EQ(Menu()->GetBackButton()->GetRect(), (SUIRect{35, 686, 249, 729}));
}

// Without the main menu's layout the error's message box is the screen (its
// OK ends the game), never an empty desktop; no intro plays over it.
TEST_F(PgShellTest, AGameFolderWithoutLayoutsShowsWhyInsteadOfAnEmptyDesktop) {
  // Both layouts go, so two things are missing at once: the main menu's has to be logged and shown
  // in the box, and the intro's must leave no line of its own in the log.
  std::remove((game.Tmp() / "base/ui/dialogs/pg_menu_main.xml").c_str());
  std::remove((game.Tmp() / "base/ui/dialogs/pg_intro_layer.xml").c_str());
  Start();
  Frame();
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_EQ(Desktop().GetCurrentCursorName(), "Default_Cursor");  // the intro's end ran all the same
  // Joining the history lets one search cover it whatever line holds the message, and a failed
  // check prints the whole log.
  std::string log;
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i)
    log += CDbgLogger::Instance()->GetHistoryLine(i) + "\n";
  EXPECT_NE(
      log.find(
          "[ERROR][PREGAME]: The main menu cannot be shown: Layout file missing: base\\ui\\dialogs\\pg_menu_main.xml"),
      std::string::npos)
      << log;
  EXPECT_EQ(log.find("The intro cannot be shown"), std::string::npos) << log;
  EXPECT_NE(Find("UIMessageBoxDialog"), nullptr);
}

// The logo video of the start-up, played by FFmpeg as the application
// installs it, is heard through the sound system's output (the loopback
// device, rendered frame by frame): at the player's full volume while it
// plays, played out at its end, cut off at once when skipped.
TEST_F(PgShellTest, TheIntroVideoIsHeardUntilItEndsOrIsSkipped) {
  // The maker has to be in place before Start, because the intro opens its video during start-up.
  // It is cleared again after both passes.
  UISetVideoDecoderMaker(&UIMakeVideoFileDecoder);
  SUiVideoClipSpec clip;
  clip.width = 32;
  clip.height = 24;
  clip.frames = 25;  // 1 s
  clip.audioRate = CTestSoundCapture::kRate;
  clip.audioFrames = CTestSoundCapture::kRate;
  clip.toneHz = 440;
  const std::vector<uint8_t> bytes = UiWriteVideoClip(clip);
  game.WriteFile(CPGIntroLayer::kPublisherLogo, std::string(bytes.begin(), bytes.end()));
  // This would halve the tone if it applied to the video: the level measured below would be 0.25
  // instead of the expected 0.5.
  CConfig::Instance()->SetFloat("Application", "GlobalVolume", 0.5f);  // not the video's
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "to its end");
    Start(0, ESndDevice::Loopback);
    ASSERT_NE(shell->GetSound()->GetDevice(), nullptr);
    // The capture is bound to the device of the running cycle, so each pass builds its own after
    // Start.
    CTestSoundCapture capture(*shell->GetSound()->GetDevice());
    // Each step runs one frame and then renders the same span of sound, which keeps the picture's
    // clock and the audio in step. Rendering more or less would shift where the sound ends
    // relative to the video.
    auto frame = [&] {
      Frame();
      capture.Render(static_cast<uint32_t>(CUiTestInput::kFrameMs));
    };
    for (int i = 0; i < 20; ++i) frame();  // 0.4 s
    ASSERT_NE(FindIntro(Desktop()), nullptr);
    const uint64_t playing = capture.GetFrames();
    // At 0.2 s for 4410 samples the rate is 22050 a second. Measuring just the latest stretch
    // leaves out any silence before the sound began.
    EXPECT_NEAR(capture.Tone(440, 2, playing - 4410, 4410), 0.5, 0.05);  // the last 0.2 s
    if (skip) {
      Escape();
      // Escape takes effect without a further Frame, so just the sound is rendered here to catch
      // up with it.
      capture.Render(static_cast<uint32_t>(CUiTestInput::kFrameMs));
    }
    // The bound of 100 frames, 2 s at 20 ms each, ends the wait if the intro never closes; the
    // assertion after it then reports that.
    for (int i = 0; i < 100 && FindIntro(Desktop()); ++i) frame();
    ASSERT_EQ(FindIntro(Desktop()), nullptr);
    const uint64_t closed = capture.GetFrames();
    // Ten more frames render 4410 samples past the close, so the 2205 measured at the end lie
    // wholly after the intro is gone.
    for (int i = 0; i < 10; ++i) frame();
    const double heard = capture.Tone(440, 2, playing, closed - playing);
    const double after = capture.Rms(2, capture.GetFrames() - 2205, 2205);  // the last 0.1 s
    if (skip) {
      EXPECT_LT(heard, 0.2) << "silent from the skip on";
    } else {
      EXPECT_NEAR(heard, 0.5, 0.05);
      // Its whole second of sound came out: the tone's frames above half its level.
      uint64_t loud = 0;
      // A window of 441 samples lasts 20 ms, so one second of tone fills 50 of them. The limit
      // 0.25 is half the tone's 0.5, and the tolerance of 2 allows for windows that the tone's
      // start and end fill in part.
      for (uint64_t f = 0; f + 441 <= capture.GetFrames(); f += 441) loud += capture.Tone(440, 2, f, 441) > 0.25;
      EXPECT_NEAR(static_cast<double>(loud), 50.0, 2.0);
    }
    EXPECT_LT(after, 0.001);
    Stop();
  }
  UISetVideoDecoderMaker(nullptr);
}

// The next index is one past the video now playing, so it reads 1 during the first. The trace is
// 1, then 2 after the first skip, then 4, because the absent file at index 2 is passed over and
// the one at index 3 plays.
TEST_F(PgShellTest, TheIntroSkipsOnlySkippableVideosAndPlaysTheNextWhenOneEnds) {
  SUiFakeVideoSpec spec;
  spec.info.width = 64;
  spec.info.height = 64;
  spec.info.frameCount = 3;
  spec.info.framesPerSecond = 25;
  spec.info.hasVideo = true;
  CUiFakeVideo video(spec);
  for (const char* name : {"one", "two", "three"}) game.WriteFile(std::string("base/video/") + name + ".bik", "video");
  // No logo file is written, so the shell's own intro closes in this first frame and later lookups
  // can find just the layer that the test adds.
  Start();
  Frame();
  auto* intro = new CPGIntroLayer(nullptr, {{"base/video/one.bik", 1},
                                            {"base/video/two.bik", 0},
                                            {"base/video/absent.bik", 1},
                                            {"base/video/three.bik", 1}});
  Desktop().AddChild(intro);
  intro->SetInputCapture(1);
  EXPECT_EQ(intro->GetNextIndex(), 1u);
  EXPECT_TRUE(intro->GetPlayer()->IsPlaying());
  EXPECT_FALSE(textures.IsCursorShown());
  Escape();  // skippable: the next one
  EXPECT_EQ(intro->GetNextIndex(), 2u);
  Escape();  // not skippable
  // A second key is tried on the video that cannot be skipped; neither it nor Escape may move the
  // index.
  input.Tap(SDL_SCANCODE_SPACE);
  Frame();
  EXPECT_EQ(intro->GetNextIndex(), 2u);
  int frames = 0;
  // The video has to run out by itself here. The limit of 50 frames keeps a stuck player from
  // hanging the test.
  while (intro->GetNextIndex() == 2u && frames < 50) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(intro->GetNextIndex(), 4u);  // the missing file passed over
  EXPECT_GE(frames, 3);                  // 3 frames at 25 a second, and a frame more
  input.Tap(SDL_SCANCODE_SPACE);         // the last one skipped: the layer closes within the event pass
  Frame();
  EXPECT_EQ(FindIntro(Desktop()), nullptr);
  EXPECT_TRUE(textures.IsCursorShown());
}

namespace {

// Writes each event down as one line of text, so that order, codes and arguments can be compared
// in a single vector comparison. A join with code 0, id halves 7 and 9 and one address reads
// "joined 0 7 9 1". The hooks run after the line is stored, so an event stays on record even if
// its hook removes listeners or ends the service.
class CMtMHeard final : public CPGMtMListener {
 public:
  void OnAccountCreated(uint32_t r) override { heard.push_back("account " + std::to_string(r)); }
  void OnLoggedIn(uint32_t r) override { heard.push_back("login " + std::to_string(r)); }
  void OnChannelCreated(uint32_t r) override { heard.push_back("created " + std::to_string(r)); }
  void OnChannelList(const std::vector<SMtMChannel>& list) override {
    heard.push_back("list " + std::to_string(list.size()));
  }
  void OnChannelJoined(uint32_t r, uint32_t low, uint32_t high, const std::vector<std::string>& addresses) override {
    heard.push_back("joined " + std::to_string(r) + " " + std::to_string(low) + " " + std::to_string(high) + " " +
                    std::to_string(addresses.size()));
    if (onJoined) onJoined();
  }
  void OnKicked(uint32_t r) override { heard.push_back("kicked " + std::to_string(r)); }
  void OnDisconnected() override {
    heard.push_back("disconnected");
    if (onDisconnected) onDisconnected();
  }
  std::vector<std::string> heard;
  // Both hooks start empty and are tested before use, since calling an empty std::function throws.
  std::function<void()> onJoined;
  std::function<void()> onDisconnected;
};

}  // namespace

TEST_F(PgShellTest, TheShellPassesTheServicesEventsToItsListenersInTheFrame) {
  Start();
  // A client that needs a login: it connects for the account.
  CMtMScriptedLobby service("Ayla", true);
  // The address is taken before the client is handed over; the shell must afterwards return this
  // same object.
  CMtMMainIrc* mtm = &service.Client();
  shell->SetMatchmaking(service.TakeClient());
  ASSERT_EQ(shell->GetMatchmaking(), mtm);
  CMtMHeard a, b;
  shell->AddMtMListener(&a, "a");
  // Adding the same listener twice must not double its events: its record is later compared with a
  // list that holds each event once.
  shell->AddMtMListener(&a, "a again");
  shell->AddMtMListener(&b, "b");
  const std::function<void()> frame = [this] { Frame(); };
  std::vector<std::string> all;
  // The server's lines are in before the frame; their events arrive only in it.
  const auto answer = [&](const std::string& lines, const std::vector<std::string>& events) {
    service.Say(lines);
    EXPECT_EQ(a.heard, all) << "nothing arrives outside the frame";
    all.insert(all.end(), events.begin(), events.end());
    EXPECT_TRUE(service.RunUntil(frame, [&] { return a.heard.size() >= all.size(); })) << events.front();
  };
  // The last JOIN line the server received decides, so the result moves on as the client enters
  // another channel. It is 0 while there is no JOIN.
  const auto joinedId = [&] {
    uint64_t id = 0;
    for (const std::string& line : service.server.received) {
      if (line.rfind("JOIN ", 0) == 0) MtMParseChannelName(line.substr(5), id);
    }
    return id;
  };

  mtm->CreateAccount("Ayla", "secret", "ayla@example.org");
  // The reply has to carry the nickname the client registered with, so the test waits for its USER
  // line before reading the name.
  ASSERT_TRUE(service.RunUntil(frame, [&] { return service.Got("USER ") > 0; }));
  service.nick = service.server.Nick();
  answer(":srv 001 " + service.nick + " :Welcome\r\n", {"account 0"});
  mtm->Login("Ayla", "secret");
  EXPECT_EQ(a.heard, all) << "no event inside a request";
  // The event is added to the expected list after the check above and before the frame, which
  // marks the exact step in which it may arrive.
  all.push_back("login 0");
  Frame();
  EXPECT_EQ(a.heard, all);

  SMtMChannel created;
  created.Title = "Mine";
  created.MaxUsers = 4;
  mtm->CreateChannel(created);
  ASSERT_TRUE(service.RunUntil(frame, [&] { return joinedId() != 0; }));
  // The test does not choose the new channel's id; it reads it from the JOIN that the client sends
  // and answers with the same id.
  created.Id = joinedId();
  answer(service.Entered(created, 0, false),
         {"created 0", "joined 0 " + std::to_string(created.IdLow()) + " " + std::to_string(created.IdHigh()) + " 0"});

  SMtMChannel game;
  game.Id = SMtMChannel::MakeId(7, 9);
  game.Title = "Game";
  game.MaxUsers = 4;
  game.Game.MapName = "Vale";
  game.Game.HostAddresses = "10.0.0.1:2802";
  mtm->JoinChannel(game.Id, "");
  ASSERT_TRUE(service.RunUntil(frame, [&] { return joinedId() == game.Id; }));
  answer(service.Entered(game), {"joined 0 7 9 1"});
  mtm->RefreshChannelList(500);
  ASSERT_TRUE(service.RunUntil(frame, [&] { return service.Got("LIST ") > 0; }));
  // The same entry is sent twice and counts as two: the stored list keeps what the server said
  // without merging equal ids.
  answer(CMtMScriptedLobby::ListEntry(game) + CMtMScriptedLobby::ListEntry(game) + CMtMScriptedLobby::ListEnd(),
         {"list 2"});
  std::vector<SMtMChannel> list;
  shell->GetChannelList(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Title, "Game");
  answer(":" + MtMFormatUserNick(0x77) + "!u@h KICK " + MtMFormatChannelName(game.Id) + " " + service.nick + " :out\r\n",
         {"kicked 1"});
  // A lost service empties the stored list before the menus hear of it.
  size_t listedWhenTold = 99;
  // The starting value 99 matches neither the two games listed before nor an empty list, so the
  // check for 0 also proves that the hook ran.
  a.onDisconnected = [&] {
    std::vector<SMtMChannel> now;
    shell->GetChannelList(now);
    listedWhenTold = now.size();
  };
  service.server.Hang();
  answer("", {"disconnected"});
  EXPECT_EQ(listedWhenTold, 0u);
  EXPECT_EQ(a.heard, all);
  EXPECT_EQ(b.heard, all);

  // A listener removed by another during one event hears no more of it; a
  // menu that leaves the service from its event does not pull the object
  // from under the delivery, and the list goes with the service.
  CMtMScriptedLobby second;
  shell->SetMatchmaking(second.TakeClient());
  ASSERT_TRUE(second.Welcome(frame));
  a.heard.clear();
  b.heard.clear();
  // Listener a was added first and hears the event first, so b is removed before its turn comes.
  // The service is then ended from inside its own event.
  a.onJoined = [&] {
    shell->RemoveMtMListener(&b);
    shell->DestroyMatchmaking();
  };
  second.Client().JoinChannel(5, "");
  ASSERT_TRUE(second.RunUntil(frame, [&] { return second.Got("JOIN ") > 0; }));
  second.Say(second.Refused(5));
  ASSERT_TRUE(second.RunUntil(frame, [&] { return !a.heard.empty(); }));
  // A refused join arrives as the same joined event, here with code 17, both id halves 0 and no
  // addresses, although channel 5 was asked for.
  EXPECT_EQ(a.heard, (std::vector<std::string>{"joined 17 0 0 0"}));
  EXPECT_TRUE(b.heard.empty());
  EXPECT_EQ(shell->GetMatchmaking(), nullptr);
  // The vector still holds the two games fetched earlier, so the call has to clear it as well.
  shell->GetChannelList(list);
  EXPECT_TRUE(list.empty());
  Frame();
  // The listeners are locals and end before the fixture's shell does, so a must be taken out here;
  // b was already removed in the hook.
  shell->RemoveMtMListener(&a);
}
