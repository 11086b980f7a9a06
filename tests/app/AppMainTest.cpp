/*
 * Runs the game's start-up from the configuration and driver check through the frame loop to the
 * exit code. The AppMain tests call ::AppMain inside the test process: the options carry a
 * recording display and a frame hook, a scripted box answers questions, and config.xml and log.txt
 * in a temporary user folder show the outcome. That folder outlives a call, so a second call in
 * the same test stands for the next start. The GameProcess tests start the real binary instead and
 * can steer it only by environment variables and judge it by exit code, files and error output.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/AppMB2.h"
#include "app/AppMain.h"
#include "base/BaseSingleton.h"
#include "base/Config.h"
#include "dsp/DspBaseMain.h"
#include "platform/display/DspRecordDevice.h"
#include "pg/PGMain.h"
#include "ui/UIDesktop.h"
#include "ui/UIMessageBoxDialog.h"
#include "platform/MessageBox.h"
#include "platform/NamedMutex.h"
#include "platform/SteamClient.h"
#include "platform/window/Window.h"
#include "content/DspPostEffectFiles.h"
#include "content/ResGameDataWriter.h"
#include "content/TempFolder.h"
#include "support/TestProcess.h"
#include "support/TestScopedEnv.h"

extern char** environ;

// Fixtures name only the fields they care about ({.id = 7}).
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using plat::EMessageBoxAnswer;
using plat::EMessageBoxIcon;

namespace {

// Answers boxes from a script and remembers what was shown.
class CScriptedBox : public plat::IPlatMessageBox {
 public:
  struct SShown {
    std::string text, caption;
    plat::EMessageBoxButtons buttons;
    EMessageBoxIcon icon;
  };
  // With no answer left in the script, the box gives the one that lets the start go on: Continue
  // where it is offered, else Ok. Tests that leave the script empty rely on this.
  EMessageBoxAnswer Show(const std::string& text, const std::string& caption, plat::EMessageBoxButtons buttons,
                         EMessageBoxIcon icon) override {
    shown.push_back({text, caption, buttons, icon});
    if (answers.empty()) return buttons == plat::EMessageBoxButtons::CancelTryContinue ? EMessageBoxAnswer::Continue
                                                                                  : EMessageBoxAnswer::Ok;
    const EMessageBoxAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  // A box that can show no dialog (SDL's on X without fonts) asks nothing.
  std::optional<EMessageBoxAnswer> Ask(const std::string& text, const std::string& caption,
                                       plat::EMessageBoxButtons buttons, EMessageBoxIcon icon) override {
    // The text goes to unshown, not to shown, and the script is left alone, so a test can tell a
    // question that was put from one that could not be.
    if (!canShow) {
      unshown.push_back(text);
      return std::nullopt;
    }
    return Show(text, caption, buttons, icon);
  }
  // Taken from the front, one for each box shown; what is left over carries into the next AppMain
  // call of the same test.
  std::deque<EMessageBoxAnswer> answers;
  std::vector<SShown> shown;
  bool canShow = true;
  std::vector<std::string> unshown;
};

const char* const kHwdb =
    "<hwdb>"
    " <hazards>"
    "  <gfxdriver pattern='radeon 9' aboveequal='6.14.10.0' below='6.14.11.0'/>"
    " </hazards>"
    " <settings>"
    "  <gfxpattern pattern='radeon' section='Video' option='Fog' value='2'/>"
    " </settings>"
    "</hwdb>";

// The class has the name of the function under test, so test bodies must write ::AppMain to reach
// the function. It owns the folders, environment, box and recorder that a start needs, and they
// stay the same over several starts in one test.
class AppMain : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir((work / "run").c_str(), 0700);
    TestStagePostEffects(work.Path());
    // Written to config.xml in decimal: 0x1002 becomes 4098 and 0x4150 becomes 16720, which the
    // first test reads back.
    adapter.vendorId = 0x1002;
    adapter.deviceId = 0x4150;
    adapter.description = "ATI Radeon 9600 Series";
    adapter.driverVersion.FromString("6.14.10.6000");
    recorder = CDspRecordDirect3D9::Create();
    // Needs both the recorder and the filled adapter, so it comes after them.
    SetRecorderAdapter();
    // The platform gets a pointer to a member of the fixture; TearDown has to take it back before
    // the member goes.
    plat::SetMessageBox(&box);
  }
  void TearDown() override {
    plat::SetMessageBox(nullptr);
    // Gives up the fixture's own reference to the recorder. The singletons go last, so that the
    // next test does not find those of this one.
    recorder->Release();
    CBaseSingletonRegistry::DestroyAll();
  }

  // The recorder reports the fixture's adapter.
  void SetRecorderAdapter() {
    // The recorder gets a copy. A test that changes the adapter must call this again before the
    // next start, or the game still sees the old values.
    SDspRecordAdapter a = DspDefaultRecordAdapter();
    a.identifier.vendorId = adapter.vendorId;
    a.identifier.deviceId = adapter.deviceId;
    a.identifier.description = adapter.description;
    a.identifier.driverVersion = adapter.driverVersion.ToU64();
    recorder->SetAdapters({a});
  }
  // Options that draw with the fixture's recorder.
  SAppOptions Options() const {
    // No frame limit is set here. A test that reaches the frame loop has to set one or post a quit
    // message.
    SAppOptions options;
    options.display.kind = EDspDeviceKind::Record;
    options.display.recorder = recorder;
    return options;
  }

  std::string ConfigText() const { return docs.ReadFile("Documents/Mythbinder2/config.xml"); }
  // The value of a key as stored in the file, or "-" when absent.
  std::string Stored(const std::string& section, const std::string& key) {
    const std::string text = ConfigText();
    const size_t at = text.find("<" + section);
    if (at == std::string::npos) return "-";
    // The key must stand before the end of the section's tag; otherwise a key of the same name in
    // a later section would be taken for it.
    const size_t end = text.find('>', at);
    const size_t k = text.find(" " + key + "=\"", at);
    if (k == std::string::npos || k > end) return "-";
    // Skips the space, the key, the equals sign and the quote: for fog that is 3 + 3 = 6
    // characters, which leads to the first character of the value.
    const size_t v = k + key.size() + 3;
    return text.substr(v, text.find('"', v) - v);
  }

  CTestTempFolder docs{true};
  // Declared before cwd and runtime, which use its path. Members are destroyed in reverse order,
  // so both are gone before the folder is. The run folder named by runtime does not exist yet;
  // SetUp creates it.
  CTestTempFolder work;
  CTestWorkingFolder cwd{work.Path()};
  CTestScopedEnv runtime{"XDG_RUNTIME_DIR", (work.Path() + "/run").c_str()};
  CTestScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
  CTestScopedEnv steam{"MB2_STEAM_FAIL", nullptr};
  SHwAdapterInfo adapter;
  CScriptedBox box;
  CDspRecordDirect3D9* recorder = nullptr;
};

}  // namespace

TEST_F(AppMain, FirstStartWritesTheApplicationDefaultsAndTheCheckResults) {
  SAppOptions options = Options();
  // Ends the run without a quit message; the hook is called once a frame, so it must count exactly
  // 2.
  options.maxFrames = 2;
  int frames = 0;
  options.frameHook = [&](CAppMB2&) { ++frames; };
  EXPECT_EQ(::AppMain(options), 0);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(plat::CWindow::GetCount(), 0);

  struct Key {
    const char* section;
    const char* key;
    const char* value;
  };
  const Key keys[] = {
      {"application", "screenwidth", "0"}, {"application", "screenheight", "0"}, {"application", "screenrefresh", "0"},
      {"application", "fullscreen", "1"}, {"application", "maxshader", "0"}, {"application", "simd", "1"},
      {"application", "soundprovider", "Miles"}, {"meta", "testcase", "0"}, {"meta", "lastvendorid", "4098"},
      {"meta", "lastdeviceid", "16720"}, {"meta", "lastdriverversion", "6.14.10.6000"},
      {"meta", "forcecheckdriver", "0"}, {"meta", "forcechecksettings", "0"},
  };
  for (const Key& k : keys) EXPECT_EQ(Stored(k.section, k.key), k.value) << k.section << "/" << k.key;
  // Just the start of the number is compared, so the count of decimals written does not matter.
  EXPECT_EQ(Stored("application", "globalvolume").substr(0, 3), "1.0");

  // No database: no warning; the settings prompt comes from the built-in text.
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].buttons, plat::EMessageBoxButtons::OkCancel);
  EXPECT_EQ(box.shown[0].caption, "Mythbinder 2");
  // The text must not be the bare name of the entry, which would mean that no words were found for
  // it.
  EXPECT_NE(box.shown[0].text, "ConfigPromptDetectSettings");
}

TEST_F(AppMain, DriverWarningsRepeatOnTryAgainAndCancelEndsTheProcessWithZero) {
  work.WriteFile("base/data/hwdb.xml", kHwdb);
  SAppOptions options = Options();
  int frames = 0;
  options.frameHook = [&](CAppMB2&) { ++frames; };
  // TryAgain repeats the check and brings up the same warning. Cancel then ends the start with 0
  // before a frame is drawn, and the settings prompt is not reached.
  box.answers = {EMessageBoxAnswer::TryAgain, EMessageBoxAnswer::Cancel};
  EXPECT_EQ(::AppMain(options), 0);
  EXPECT_EQ(frames, 0);
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(box.shown[0].text, box.shown[1].text);
  EXPECT_EQ(box.shown[0].buttons, plat::EMessageBoxButtons::CancelTryContinue);
  EXPECT_EQ(box.shown[0].icon, EMessageBoxIcon::Warning);
  EXPECT_NE(box.shown[0].text.find("ATI Radeon 9600 Series"), std::string::npos);
  // A cancelled check asks again next time.
  EXPECT_EQ(Stored("meta", "forcecheckdriver"), "1");
  EXPECT_EQ(Stored("meta", "forcechecksettings"), "1");

  // Continue, then OK on the settings prompt: the recommended settings go in.
  box.shown.clear();
  // The script is used up by now, so the box gives its default answers, Continue and Ok. The frame
  // limit is needed because this start does reach the frame loop.
  options.maxFrames = 1;
  EXPECT_EQ(::AppMain(options), 0);
  EXPECT_EQ(frames, 1);
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(Stored("video", "fog"), "2");
  EXPECT_EQ(Stored("meta", "forcecheckdriver"), "0");

  // Same adapter and driver: neither warning nor prompt.
  box.shown.clear();
  EXPECT_EQ(::AppMain(options), 0);
  EXPECT_TRUE(box.shown.empty());

  // A driver update brings the warning back, but not the prompt.
  adapter.driverVersion.FromString("6.14.10.6001");
  // 6.14.10.6001 is still in the hazard range, so the new version is warned about. Vendor and
  // device are as stored, which is why the settings prompt stays away.
  SetRecorderAdapter();
  EXPECT_EQ(::AppMain(options), 0);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].buttons, plat::EMessageBoxButtons::CancelTryContinue);
}

// The dev folder's hardware database: the adapter descriptions software
// rasterisers report get its recommended settings when the player answers OK
// at the first start, kept at the next start (where the shader limit, read
// when the display is made, takes hold); a hardware adapter's configuration
// is the very one it gets without the database.
TEST_F(AppMain, TheDevFoldersDatabaseRecommendsSettingsToSoftwareRasterisersOnly) {
  std::ifstream file(MB2_DATA_DIR "/base/data/hwdb.xml");
  const std::string devDatabase{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // A stream that could not be opened gives an empty string, and the cases below would then
  // compare two databases without entries.
  ASSERT_FALSE(devDatabase.empty());
  struct SKey {
    const char* section;
    const char* key;
    const char* value;
  };
  const SKey recommended[] = {
      {"application", "maxshader", "257"},          {"vismain", "optionshadowmap", "0"},
      {"vismain", "optionenablegrass", "0"},        {"vismain", "optiontexturesizebias", "-2"},
      {"vismain", "optionterraintextureanisotropy", "1"},
      {"vismain", "optionwaterquality", "0"},       {"vismain", "optionenableskydome", "0"},
      {"vismain", "optionenableautoexposure", "0"},
  };
  struct SCase {
    const char* description;
    bool software;
  };
  // The names are chosen to catch patterns that are too narrow or too wide: one rasteriser name
  // stands inside another driver's description, and one hardware adapter mentions LLVM without
  // being a software rasteriser.
  const SCase cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"llvmpipe (LLVM 11.0.1, 128 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
      {"Google SwiftShader", true},
      {"GDI Generic", true},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
  };
  SAppOptions options = Options();
  options.maxFrames = 1;
  uint32_t shaderModel = 0;
  // Read during a frame, while the display exists; after AppMain has returned the test has just
  // this copy.
  options.frameHook = [&](CAppMB2&) { shaderModel = GetDisplayDriver()->GetShaderModel(); };
  const std::string config = docs / "Documents/Mythbinder2/config.xml";
  const auto firstStart = [&](const std::string& database) {
    // Without a stored configuration the adapter counts as changed, so the settings prompt comes.
    // The script is empty, and the box therefore answers OK.
    std::filesystem::remove(config);
    work.WriteFile("base/data/hwdb.xml", database);
    box.shown.clear();
    EXPECT_EQ(::AppMain(options), 0);
    // Only the prompt, answered OK.
    EXPECT_EQ(box.shown.size(), 1u);
    return ConfigText();
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.description);
    adapter.description = c.description;
    SetRecorderAdapter();
    const std::string without = firstStart("<hwdb><hazards/><settings/></hwdb>");
    // Both starts differ in nothing but the database, so any difference in the stored text comes
    // from its entries.
    const std::string with = firstStart(devDatabase);
    if (!c.software) {
      EXPECT_EQ(with, without);
      continue;
    }
    EXPECT_GE(shaderModel, 2u);  // the display was made before the check
    for (const SKey& k : recommended) EXPECT_EQ(Stored(k.section, k.key), k.value) << k.section << "/" << k.key;
    box.shown.clear();
    // The configuration is kept this time, so the start finds the same adapter, asks nothing and
    // makes the display with the stored shader limit.
    EXPECT_EQ(::AppMain(options), 0);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_LT(shaderModel, 2u);
    for (const SKey& k : recommended) EXPECT_EQ(Stored(k.section, k.key), k.value) << k.section << "/" << k.key;
  }
}

// Where the platform box can show no dialog (SDL's X11 box on a server
// without fonts), the first start's question on a software rasteriser is
// asked with the game's own box from the first frame of its desktop, with OK
// and Cancel: OK applies the recommended settings (the shader limit from the
// next start), Cancel none of them. An answered question is not asked at the
// next start; one the game ended without answering is asked again.
TEST_F(AppMain, AQuestionNoDialogCouldShowIsAskedWithTheGamesOwnBoxOnItsDesktop) {
  std::ifstream file(MB2_DATA_DIR "/base/data/hwdb.xml");
  work.WriteFile("base/data/hwdb.xml",
                 std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
  adapter.description = "llvmpipe (LLVM 15.0.6, 256 bits)";
  SetRecorderAdapter();
  const std::string config = docs / "Documents/Mythbinder2/config.xml";
  const char* const recommended[][3] = {
      {"application", "maxshader", "257"},          {"vismain", "optionshadowmap", "0"},
      {"vismain", "optionenablegrass", "0"},        {"vismain", "optiontexturesizebias", "-2"},
      {"vismain", "optionterraintextureanisotropy", "1"},
      {"vismain", "optionwaterquality", "0"},       {"vismain", "optionenableskydome", "0"},
      {"vismain", "optionenableautoexposure", "0"},
  };
  SAppOptions options = Options();
  // The question comes up in frame 1, which leaves two more frames after the answer before the run
  // ends.
  options.maxFrames = 3;
  // What a Cancel in the platform's own dialog leaves.
  box.answers = {EMessageBoxAnswer::Cancel};
  ASSERT_EQ(::AppMain(options), 0);
  ASSERT_EQ(box.shown.size(), 1u);
  // Kept as the measure for the game's own box: its Cancel must leave exactly the same text in the
  // file.
  const std::string cancelled = ConfigText();

  // From here on the platform box refuses each question, so the game has to ask on its desktop.
  box.canShow = false;
  enum EAnswer { kOk, kCancel, kUnanswered };
  for (const EAnswer answer : {kOk, kCancel, kUnanswered}) {
    SCOPED_TRACE(answer == kOk ? "OK" : answer == kCancel ? "Cancel" : "unanswered");
    std::filesystem::remove(config);
    box.shown.clear();
    box.unshown.clear();
    uint64_t askedAt = 0;
    std::u16string question;
    bool twoButtons = false;
    uint32_t shaderModel = 0;
    // The hook reads answer and the variables of this round by reference, and it is used again for
    // the next start below.
    options.frameHook = [&](CAppMB2& app) {
      shaderModel = GetDisplayDriver()->GetShaderModel();
      CUIDesktop* desktop = CUIDesktop::Instance();
      // askedAt also marks the question as dealt with, so later frames leave the desktop alone.
      if (askedAt != 0 || !desktop) return;
      // (The work folder has no menus: the shell's own box says so.)
      CUIMessageBoxDialog* own = nullptr;
      // Several boxes may be open at once. The caption picks out the question, as the shell's box
      // about the menus has another one.
      for (CUIWidget* layer : desktop->GetModalLayers()) {
        auto* b = dynamic_cast<CUIMessageBoxDialog*>(layer);
        const CUIWidget* label = b ? b->FindChild("CUIMessageBoxDialog::m_pCaption") : nullptr;
        if (label && label->GetText() == u"Mythbinder 2") own = b;
      }
      if (!own) return;
      askedAt = app.GetFrameCount();
      question = own->GetMessage();
      twoButtons = own->GetFirstButton() && own->GetSecondButton() && !own->GetRetryButton();
      // In the unanswered round the box stays open until the frame limit ends the game.
      if (answer != kUnanswered) own->Close(answer == kOk ? kMessageBoxOk : kMessageBoxCancel);
    };
    EXPECT_EQ(::AppMain(options), 0);
    EXPECT_EQ(box.unshown.size(), 1u);
    EXPECT_TRUE(box.shown.empty()) << "answered without the player";
    // The question must already be there in the first frame.
    EXPECT_EQ(askedAt, 1u);
    EXPECT_EQ(question, u"Your graphics adapter has changed. Apply the recommended settings for it?");
    EXPECT_TRUE(twoButtons);
    if (answer == kOk) {
      for (const auto& k : recommended) EXPECT_EQ(Stored(k[0], k[1]), k[2]) << k[0] << "/" << k[1];
    } else if (answer == kCancel) {
      EXPECT_EQ(ConfigText(), cancelled);
    }
    // A stored 1 asks for the settings check at the next start; an answer, OK or Cancel, sets it
    // to 0.
    EXPECT_EQ(Stored("meta", "forcechecksettings"), answer == kUnanswered ? "1" : "0");

    // The next start.
    askedAt = 0;
    question.clear();
    box.unshown.clear();
    // The same hook runs again, which is why askedAt had to go back to 0. After an answer no box
    // may turn up; in the unanswered round the question comes back and is left open again.
    EXPECT_EQ(::AppMain(options), 0);
    EXPECT_EQ(box.unshown.size(), answer == kUnanswered ? 1u : 0u);
    EXPECT_EQ(askedAt, answer == kUnanswered ? 1u : 0u);
    if (answer == kOk) {
      EXPECT_LT(shaderModel, 2u);
    } else if (answer == kCancel) {
      EXPECT_EQ(ConfigText(), cancelled);
    }
  }
}

// A driver warning no dialog could show waits for the desktop too, before
// the settings question: OK there goes on (as Continue), Cancel ends the
// game and keeps both questions for the next start.
TEST_F(AppMain, ADriverWarningNoDialogCouldShowComesFirstAndItsCancelEndsTheGame) {
  work.WriteFile("base/data/hwdb.xml", kHwdb);
  box.canShow = false;
  SAppOptions options = Options();
  // Far more frames than the answers need. Ending below 20 therefore shows that Cancel stopped the
  // game, and reaching 20 that it went on.
  options.maxFrames = 20;
  std::vector<std::u16string> asked;
  std::deque<EMessageBoxResult> answers;
  uint64_t frames = 0;
  options.frameHook = [&](CAppMB2& app) {
    frames = app.GetFrameCount();
    for (CUIWidget* layer : CUIDesktop::Instance()->GetModalLayers()) {
      auto* own = dynamic_cast<CUIMessageBoxDialog*>(layer);
      const CUIWidget* label = own ? own->FindChild("CUIMessageBoxDialog::m_pCaption") : nullptr;
      // Once the answers run out, boxes are left open and not recorded, so asked holds just the
      // questions that were answered.
      if (!label || label->GetText() != u"Mythbinder 2" || answers.empty()) continue;
      asked.push_back(own->GetMessage());
      const EMessageBoxResult answer = answers.front();
      answers.pop_front();
      own->Close(answer);
      // Stops after closing a box, so that one frame gives at most one answer and the walk does
      // not go on over layers that closing can change.
      break;
    }
  };
  answers = {kMessageBoxCancel};
  EXPECT_EQ(::AppMain(options), 0);
  EXPECT_LT(frames, 20u);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(u"ATI Radeon 9600 Series"), std::u16string::npos);
  EXPECT_EQ(Stored("meta", "forcecheckdriver"), "1");
  EXPECT_EQ(Stored("meta", "forcechecksettings"), "1");
  // "-" means the key is absent: the Cancel came before the settings question, so nothing
  // recommended was written.
  EXPECT_EQ(Stored("video", "fog"), "-");

  asked.clear();
  // The first answer is for the driver warning, the second for the settings question; the order of
  // the texts is checked below.
  answers = {kMessageBoxOk, kMessageBoxOk};
  EXPECT_EQ(::AppMain(options), 0);
  EXPECT_EQ(frames, 20u);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].find(u"ATI Radeon 9600 Series"), std::u16string::npos);
  EXPECT_EQ(asked[1], u"Your graphics adapter has changed. Apply the recommended settings for it?");
  EXPECT_EQ(Stored("video", "fog"), "2");
  EXPECT_EQ(Stored("meta", "forcecheckdriver"), "0");
  EXPECT_EQ(Stored("meta", "forcechecksettings"), "0");
  // One platform attempt a start: the questions after it wait without one.
  EXPECT_EQ(box.unshown.size(), 2u);
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(AppMain, QuitWithOneRestartsACycleThatRereadsTheConfiguration) {
  // There is no frame limit, so this run ends by the quit messages of the hook alone.
  SAppOptions options = Options();
  options.commandLine = "mythbinder2 -window";
  struct SCycle {
    uint32_t restarted;
    int32_t width;
    std::string commandLine;
  };
  std::vector<SCycle> cycles;
  options.frameHook = [&](CAppMB2& app) {
    // The frame count starts again in each cycle, so this lets the hook act once a cycle.
    if (app.GetFrameCount() != 1) return;
    cycles.push_back({app.GetShell()->IsRestarted(), app.GetWidth(), app.GetShell()->GetCommandLine()});
    if (cycles.size() == 1) {
      // As the options dialog does after a change of display settings.
      CConfig::Instance()->SetUInt("Application", "ScreenWidth", 640);
      CConfig::Instance()->SetUInt("Application", "ScreenHeight", 480);
      // Quit code 1 asks for another cycle; 0, posted in the second one, ends the game with result
      // 0. The size set just before must be in the configuration by then, because the new cycle
      // reads it again.
      plat::PostQuitMessage(1);
    } else {
      plat::PostQuitMessage(0);
    }
  };
  EXPECT_EQ(::AppMain(options), 0);
  ASSERT_EQ(cycles.size(), 2u);
  EXPECT_EQ(cycles[0].restarted, 0u);
  EXPECT_NE(cycles[0].width, 640);
  // The restart is visible to the shell, and the command line has to survive it, as the last check
  // of this test shows.
  EXPECT_EQ(cycles[1].restarted, 1u);
  EXPECT_EQ(cycles[1].width, 640);
  EXPECT_EQ(cycles[1].commandLine, "mythbinder2 -window");
}

TEST_F(AppMain, StoreClientFailureShowsTheErrorAndReturnsMinusOne) {
  // Covers the fixture's setting of the same variable for the length of this test.
  CTestScopedEnv fail("MB2_STEAM_FAIL", "1");
  EXPECT_EQ(::AppMain(Options()), -1);
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "Failed to initialize Steam. Please make sure that the Steam client is running.");
  EXPECT_EQ(box.shown[0].caption, "Error");
  EXPECT_EQ(box.shown[0].icon, EMessageBoxIcon::Error);
  EXPECT_EQ(plat::CWindow::GetCount(), 0);
}

TEST_F(AppMain, WindowOrDeviceFailureIsShownAndEndsWithAnError) {
  struct Case {
    bool window;
    const char* text;
  };
  for (const Case& c : {Case{true, "window"}, Case{false, "display device"}}) {
    box.shown.clear();
    plat::CWindow::SetCreationFails(c.window);
    // One of the two fails in each round: first the window with a willing device, then the device
    // with a window that can be made. The text of the box tells which one it was.
    recorder->RefuseDeviceCreation(c.window ? D3D_OK : D3DERR_NOTAVAILABLE);
    EXPECT_EQ(::AppMain(Options()), kExitStartupFailed) << c.text;
    // The switch belongs to the class, not to one window, so left on it would make later tests
    // fail. It is put back before the first assertion that could leave the test.
    plat::CWindow::SetCreationFails(false);
    recorder->RefuseDeviceCreation(D3D_OK);
    ASSERT_FALSE(box.shown.empty());
    EXPECT_NE(box.shown.back().text.find(c.text), std::string::npos) << box.shown.back().text;
    EXPECT_EQ(box.shown.back().icon, EMessageBoxIcon::Error);
    // The player's box and the log must carry the same words, here after the log's level and area.
    EXPECT_NE(docs.ReadFile("Documents/Mythbinder2/Diag/log.txt").find("[ERROR][app]: " + box.shown.back().text),
              std::string::npos);
    EXPECT_EQ(plat::CWindow::GetCount(), 0);
  }
}

TEST_F(AppMain, ASecondInstanceEndsAtOnce) {
  // Holds the lock until the end of the test, so both starts below count as second instances.
  plat::CNamedMutex first;
  ASSERT_EQ(first.Create(kAppMutexName), plat::CNamedMutex::EResult::Created);
  // Runs in a child process, since std::exit would end the test program. An exit status keeps just
  // the low eight bits, so the -1 returned by AppMain arrives as 255.
  EXPECT_EXIT(std::exit(::AppMain(Options())), ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(::AppMain(Options()), -1);
  EXPECT_TRUE(box.shown.empty());
  EXPECT_EQ(plat::CWindow::GetCount(), 0);
}

TEST_F(AppMain, ScreenSizesOutsideTheDisplayFallBackToTheDesktopWithAWarning) {
  uint32_t desktopWidth = 0, desktopHeight = 0, hz = 0, maxWidth = 0, maxHeight = 0;
  // The sizes depend on the machine, so the expected values are asked for and not written down.
  ASSERT_TRUE(plat::GetDesktopDisplayMode(desktopWidth, desktopHeight, hz));
  ASSERT_TRUE(plat::GetLargestDisplayMode(maxWidth, maxHeight));
  struct Case {
    const char* width;
    const char* height;
    int32_t expectedWidth;  // 0: the desktop's
    bool warned;
  };
  // 640 x 480 is the smallest size allowed, and 639 or 479 is refused. One bad value refuses the
  // pair: 640 x 100000 gives the desktop's width, not 640. Text that is no number is refused
  // likewise, while a width of 0 is a valid choice and brings no warning.
  const Case cases[] = {
      {"640", "480", 640, false},
      {"0", "480", 0, false},  // the default: the desktop
      {"100000", "0", 0, true},
      {"640", "100000", 0, true},
      {"100000", "768", 0, true},
      {"-800", "600", 0, true},  // atoi read it unsigned: 4294966496
      {"wide", "768", 0, true},
      {"1024", "nan", 0, true},
      {"1", "1", 0, true},
      {"639", "480", 0, true},
      {"640", "479", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    docs.WriteFile("Documents/Mythbinder2/config.xml",
                   std::string("<application screenwidth=\"") + c.width + "\" screenheight=\"" + c.height +
                       "\" fullscreen=\"0\"/>");
    SAppOptions options = Options();
    options.maxFrames = 1;
    // Neither is a possible size, so the checks fail if no frame was drawn.
    int32_t width = -1, height = -1;
    options.frameHook = [&](CAppMB2& app) {
      width = app.GetWidth();
      height = app.GetHeight();
    };
    EXPECT_EQ(::AppMain(options), 0);
    EXPECT_EQ(width, c.expectedWidth ? c.expectedWidth : static_cast<int32_t>(desktopWidth));
    if (c.warned) {
      EXPECT_EQ(height, static_cast<int32_t>(desktopHeight));
    }
    const std::string log = docs.ReadFile("Documents/Mythbinder2/Diag/log.txt");
    const std::string warning = std::string("[WARN][app]: config.xml: ScreenWidth ") + c.width + " and ScreenHeight " +
                                c.height + " do not fit the display (640 x 480 to " + std::to_string(maxWidth) + " x " +
                                std::to_string(maxHeight) + "); the desktop size is used.";
    // Works both ways: a refused size must be told with its original text, and an accepted one
    // must not be told at all.
    EXPECT_EQ(log.find(warning) != std::string::npos, c.warned) << log;
    // The file holds what the game uses: a refused size becomes 0, the desktop's.
    EXPECT_EQ(Stored("application", "screenwidth"), c.warned ? "0" : c.width);
    EXPECT_EQ(Stored("application", "screenheight"), c.warned ? "0" : c.height);
  }
}

// config.xml as a player may write it by hand: a key in other letters is
// told with its value and written back once, under its own name, also when
// the file holds it in both spellings; a section in other letters is told
// too.
TEST_F(AppMain, SettingsInOtherLettersAreToldWithTheirValueAndTheKeyIsKeptOnce) {
  // The width stands under a key in other letters, so 800 is not used and the default 0 is written
  // back. The inner section differs from the outer one in its first letter alone.
  docs.WriteFile("Documents/Mythbinder2/config.xml",
                 "<application ScreenWidth=\"800\" screenheight=\"0\" fullscreen=\"0\">"
                 "<Application fullscreen=\"1\"/></application>");
  SAppOptions options = Options();
  options.maxFrames = 1;
  EXPECT_EQ(::AppMain(options), 0);
  const std::string log = docs.ReadFile("Documents/Mythbinder2/Diag/log.txt");
  const std::string key = "[WARN][BASE]: config.xml: ScreenWidth=\"800\" in section application is not read: keys "
                          "are written in lower case (screenwidth)";
  const std::string section =
      "[WARN][BASE]: config.xml: section Application is not read: sections are written in lower case (application)";
  EXPECT_NE(log.find(key), std::string::npos) << log;
  // The first and the last place found are the same just when the text occurs once.
  EXPECT_EQ(log.find(key), log.rfind(key)) << "told once";
  EXPECT_NE(log.find(section), std::string::npos) << log;
  EXPECT_EQ(log.find(section), log.rfind(section)) << "told once";
  const std::string text = ConfigText();
  EXPECT_EQ(Stored("application", "screenwidth"), "0");
  EXPECT_EQ(text.find("ScreenWidth"), std::string::npos) << text;

  // Both spellings: the key in its own letters is read, the other is told
  // and goes.
  docs.WriteFile("Documents/Mythbinder2/config.xml",
                 "<application ScreenWidth=\"800\" screenwidth=\"640\" screenheight=\"480\" fullscreen=\"0\"/>");
  int32_t width = -1;
  options.frameHook = [&](CAppMB2& app) { width = app.GetWidth(); };
  EXPECT_EQ(::AppMain(options), 0);
  // The lower-case 640 wins although the other spelling comes first in the file.
  EXPECT_EQ(width, 640);
  const std::string both = docs.ReadFile("Documents/Mythbinder2/Diag/log.txt");
  EXPECT_NE(both.find(key), std::string::npos) << both;
  const std::string written = ConfigText();
  EXPECT_EQ(Stored("application", "screenwidth"), "640");
  EXPECT_EQ(written.find("ScreenWidth"), std::string::npos) << written;
}

TEST_F(AppMain, WithoutAnySingleInstanceLockTheGameLogsItAndRuns) {
  // The runtime folder cannot hold files, and in the temporary folder a
  // folder stands where the lock file would be.
  work.WriteFile("tmp/MB2_Mutex.lock/x", "");
  CTestScopedEnv unwritable("XDG_RUNTIME_DIR", "/proc");
  CTestScopedEnv temp("TMPDIR", (work.Path() + "/tmp").c_str());
  SAppOptions options = Options();
  options.maxFrames = 1;
  int frames = 0;
  options.frameHook = [&](CAppMB2&) { ++frames; };
  EXPECT_EQ(::AppMain(options), 0);
  EXPECT_EQ(frames, 1);
  const std::string log = docs.ReadFile("Documents/Mythbinder2/Diag/log.txt");
  // The warning has to name both places that were tried, each with its reason, the runtime folder
  // first.
  EXPECT_NE(log.find("[WARN][app]: No single-instance lock could be made (/proc/MB2_Mutex.lock: "), std::string::npos)
      << log;
  EXPECT_NE(log.find(work.Path() + "/tmp/MB2_Mutex.lock: Is a directory); running without it."), std::string::npos)
      << log;
}

TEST_F(AppMain, DamagedGameDataIsLoggedOnceAtStartAndTheCheckKeepsItsOwnTexts) {
  // The content is no game data, yet the start goes on and returns 0; the failure shows in the log
  // alone.
  work.WriteFile("base/data/GameData.cff", "damaged");
  SAppOptions options = Options();
  options.maxFrames = 2;
  EXPECT_EQ(::AppMain(options), 0);
  ASSERT_EQ(box.shown.size(), 1u);  // the settings prompt, in its built-in words
  EXPECT_NE(box.shown[0].text, "ConfigPromptDetectSettings");
  const std::string log = docs.ReadFile("Documents/Mythbinder2/Diag/log.txt");
  const std::string line = "[ERROR][Res]: The game data could not be loaded: ";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  // Checked over the check at the start and two frames, so loading the data a second time must not
  // repeat the message.
  EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

TEST_F(AppMain, AnErrorLeavingTheStartUpOfACycleIsShownAndEndsWithThree) {
  // The user folder goes while the game runs and a file takes its place; the
  // restarted cycle cannot make it again.
  const std::string folder = docs / "Documents/Mythbinder2";
  SAppOptions options = Options();
  options.frameHook = [&](CAppMB2&) {
    // The folder has to go first, as a file cannot be written where a folder stands. Quit code 1
    // then starts the cycle that needs the folder again.
    std::filesystem::remove_all(folder);
    docs.WriteFile("Documents/Mythbinder2", "a file now");
    plat::PostQuitMessage(1);
  };
  // The failing cycle draws no frame, so the hook runs just once and needs no guard.
  EXPECT_EQ(::AppMain(options), kExitStartupError);
  ASSERT_FALSE(box.shown.empty());
  // EEXIST is the system's code for a path that is already taken, here by the file. Its number is
  // put in from the constant because it may differ between systems.
  EXPECT_EQ(box.shown.back().text,
            "Mythbinder 2 could not start: Cannot create path. Code: " + std::to_string(EEXIST) + " (" + folder + ")");
  EXPECT_EQ(box.shown.back().icon, EMessageBoxIcon::Error);
  EXPECT_EQ(plat::CWindow::GetCount(), 0);
}

TEST_F(AppMain, AnAssertionBeforeTheFrameLoopAnsweredRetryEndsInACrashReport) {
  // An item set naming an item that does not exist fails an assertion while
  // the game data loads, before the frame loop's own guard.
  resbuild::GameData data;
  // Item 5 exists and item 6 does not, so the set 10 with both members fails at its second one.
  data.equipment = {{.id = 5}};
  data.itemSets = {{.id = 10, .members = {5, 6}}};
  work.WriteFile("base/data/GameData.cff", resbuild::GameDataFile(data));
  box.answers = {EMessageBoxAnswer::Retry};
  // The crash ends the process, so the start runs in a child. It writes to the same user folder,
  // where the report and the log are read afterwards.
  EXPECT_EXIT(std::exit(::AppMain(Options())), ::testing::ExitedWithCode(1), "");
  const std::string diag = "Documents/Mythbinder2/Diag/";
  // Retry on the assertion raises a trap, which the crash handler reports and turns into exit code
  // 1.
  EXPECT_NE(docs.ReadFile(diag + "crashdata.mdmp").find("Signal: 5 (SIGTRAP)"), std::string::npos);
  const std::string log = docs.ReadFile(diag + "log.txt");
  EXPECT_NE(log.find("CResMain::LoadItemSets: item not found (ItemSet: 10 / Item: 6)"), std::string::npos) << log;
  EXPECT_NE(log.find("[ERROR][BASE]: Unhandled exception error. Crash dump written."), std::string::npos) << log;
}

namespace {

// The game binary, started the way tools/run.sh starts it on a machine
// without a display.
class CGameProcess : public CTestProcess {
 public:
  // The three names at the end are taken out of the inherited environment, so a desktop session on
  // the test machine has no influence. A test can still set SDL_VIDEODRIVER through env.
  CGameProcess(const std::string& workingFolder, const std::vector<std::string>& env,
               const std::string& errorFile = "")
      : CTestProcess({MB2_GAME_BINARY}, Staged(workingFolder), env, errorFile,
                     {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {}

 private:
  // The game's device reads its post-effect files from the game folder.
  static const std::string& Staged(const std::string& folder) {
    // Called while the arguments for the base class are built, so the files are in place before
    // the process starts.
    TestStagePostEffects(folder);
    return folder;
  }
};

}  // namespace

TEST(GameProcess, RunsHeadlessForTheGivenFramesAndASecondInstanceLeavesWith255) {
  CTestTempFolder docs;
  const std::vector<std::string> env = {"XDG_DOCUMENTS_DIR=" + docs.Path(), "XDG_RUNTIME_DIR=" + docs.Path(),
                                        "MB2_MAX_FRAMES=3"};
  CGameProcess alone(docs.Path(), env);
  EXPECT_EQ(alone.Wait(std::chrono::seconds(60)), 0);
  EXPECT_NE(docs.ReadFile("Mythbinder2/config.xml").find("screenwidth"), std::string::npos);
  EXPECT_NE(docs.ReadFile("Mythbinder2/Diag/log.txt").find("Mythbinder2 Final Build: 85918"), std::string::npos);

  plat::CNamedMutex first;
  // Must come before Create: the lock file lies in the runtime folder, and this process has to use
  // the one given to the game.
  CTestScopedEnv runtime("XDG_RUNTIME_DIR", docs.Path().c_str());
  ASSERT_EQ(first.Create(kAppMutexName), plat::CNamedMutex::EResult::Created);
  // Left over from the first run. With it gone, a file found afterwards could just come from the
  // second process.
  std::filesystem::remove(docs.Path() + "/Mythbinder2/config.xml");
  CGameProcess second(docs.Path(), env);
  EXPECT_EQ(second.Wait(std::chrono::seconds(60)), 255);
  EXPECT_FALSE(std::filesystem::exists(docs.Path() + "/Mythbinder2/config.xml"));  // it did nothing
}

TEST(GameProcess, DrawsHeadlessWithTheChosenDeviceAndLogsTheAdapter) {
  struct Case {
    const char* device;  // MB2_DISPLAY_DEVICE, null: unset (OpenGL)
    const char* video;   // SDL_VIDEODRIVER, null: unset (offscreen without a display)
    const char* adapter;
    bool fallback;  // the OpenGL device cannot start and the recorder draws
  };
  // The last case forces the fallback on any machine, as the dummy video driver has no OpenGL. The
  // others expect the device that was asked for.
  const Case cases[] = {
      {"record", nullptr, "Recording device", false},
      {"gl", nullptr, "llvmpipe", false},
      {nullptr, nullptr, "llvmpipe", false},
      {"gl", "dummy", "Recording device", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device ? c.device : "(unset)") + " on " + (c.video ? c.video : "(unset)"));
    CTestTempFolder docs;
    std::vector<std::string> env = {"XDG_DOCUMENTS_DIR=" + docs.Path(), "XDG_RUNTIME_DIR=" + docs.Path(),
                                    "MB2_MAX_FRAMES=3"};
    if (c.device) env.push_back(std::string("MB2_DISPLAY_DEVICE=") + c.device);
    if (c.video) env.push_back(std::string("SDL_VIDEODRIVER=") + c.video);
    CGameProcess game(docs.Path(), env);
    EXPECT_EQ(game.Wait(std::chrono::seconds(60)), 0);
    const std::string log = docs.ReadFile("Mythbinder2/Diag/log.txt");
    const bool glFailed = log.find("OpenGL could not start (") != std::string::npos;
    // On a machine without OpenGL the case is left out after the exit code was checked. Setting
    // MB2_REQUIRE_GL to 1 turns this into a failure, so a machine that should have OpenGL cannot
    // skip it unnoticed.
    if (!c.fallback && glFailed && std::string(c.adapter) == "llvmpipe") {
      // No OpenGL here: the game still runs, on the recorder.
      if (std::getenv("MB2_REQUIRE_GL") && std::string(std::getenv("MB2_REQUIRE_GL")) == "1") ADD_FAILURE() << log;
      continue;
    }
    EXPECT_NE(log.find(std::string("[INFO][Create Device]: Device description = ") + c.adapter), std::string::npos)
        << log;
    EXPECT_NE(log.find("[INFO][Create Device]: Engine color space is linear.\n"), std::string::npos);
    // Compared with c.fallback, so the message must also be missing where the chosen device did
    // start.
    EXPECT_EQ(log.find("[INFO][Create Device]: OpenGL could not start (the dummy video driver has no OpenGL); drawing "
                       "with the recording device.\n") != std::string::npos,
              c.fallback)
        << log;
  }
}

TEST(GameProcess, AUserFolderThatCannotBeCreatedIsNamedAndEndsWithThree) {
  CTestTempFolder docs;
  // Creates blocked/Mythbinder2 as a real folder and puts a file at Diag, so the first level can
  // be used and the second cannot be made.
  docs.WriteFile("blocked/Mythbinder2/Diag", "a file where the folder would be");
  struct Case {
    const char* name;
    std::string documents;
    std::string folder;  // named in the message
  };
  const Case cases[] = {
      {"documents folder without write access", "/proc", "/proc/Mythbinder2"},
      {"the diagnostics folder is taken by a file", docs / "blocked", docs / "blocked/Mythbinder2/Diag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> env = {"XDG_DOCUMENTS_DIR=" + c.documents, "XDG_RUNTIME_DIR=" + docs.Path(),
                                          "MB2_MAX_FRAMES=3"};
    // The log would lie in the folder that cannot be created, so the message is looked for in the
    // error output, where the box is written when there is no display.
    CGameProcess game(docs.Path(), env, docs / "stderr.txt");
    EXPECT_EQ(game.Wait(std::chrono::seconds(60)), kExitStartupError);
    const std::string err = docs.ReadFile("stderr.txt");
    EXPECT_NE(err.find("[Message box \"Error\" (OK)]\nThe folder for settings and logs could not be created: " +
                       c.folder + "\n(Cannot create path. Code: "),
              std::string::npos)
        << err;
  }
}

TEST(GameProcess, AnUnwritableRuntimeFolderFallsBackToTheTemporaryFolderForTheLock) {
  CTestTempFolder docs;
  const std::vector<std::string> env = {"XDG_DOCUMENTS_DIR=" + docs.Path(), "XDG_RUNTIME_DIR=/proc",
                                        "TMPDIR=" + docs.Path(), "MB2_MAX_FRAMES=3"};
  CGameProcess alone(docs.Path(), env, docs / "stderr.txt");
  EXPECT_EQ(alone.Wait(std::chrono::seconds(60)), 0) << docs.ReadFile("stderr.txt");
  const std::string log = docs.ReadFile("Mythbinder2/Diag/log.txt");
  EXPECT_NE(log.find("Mythbinder2 Final Build: 85918"), std::string::npos);
  // The fallback succeeded, so neither warning nor note about the lock may appear.
  EXPECT_EQ(log.find("single-instance lock"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists(docs / "MB2_Mutex.lock"));

  // The lock in the temporary folder still keeps a second process out.
  plat::CNamedMutex first;
  // Both variables must match those given to the game before Create is called, or the test would
  // lock another file.
  CTestScopedEnv runtime("XDG_RUNTIME_DIR", "/proc");
  CTestScopedEnv temp("TMPDIR", docs.Path().c_str());
  // Succeeds although the file of the ended process is still there: what keeps others out is the
  // lock held on it, not its existence.
  ASSERT_EQ(first.Create(kAppMutexName), plat::CNamedMutex::EResult::Created);
  EXPECT_EQ(first.GetPath(), docs / "MB2_Mutex.lock");
  CGameProcess second(docs.Path(), env);
  EXPECT_EQ(second.Wait(std::chrono::seconds(60)), 255);
}
