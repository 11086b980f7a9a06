// Savegames of a running game through the game widget: the interface's chunk
// round trip, quick save and quick load, the auto-save's wait, savegames that
// cannot be loaded, avatar names that cannot name a file and named copies
// that fail.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "GUIRunningGameTest.h"
#include "log/LogMovie.h"
#include "log/LogTriggerMoviePlayer.h"
#include "base/BaseConstants.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "support/GdTestCombat.h"
#include "support/LogTestSavegameChunks.h"
#include "content/GdTestEntities.h"
#include "content/GdTestGameRecords.h"
#include "base/StringConversion.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectTravelStone.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gui/GUILoadScreen.h"
#include "gui/GUILocalization.h"
#include "gui/GUIMessageLog.h"
#include "gui/GUIOutcryLayer.h"
#include "gui/GUISaveState.h"
#include "gui/GUISelection.h"
#include "gui/GUISelectionManager.h"
#include "log/LogSaveGame.h"
#include "log/LogTrigger.h"
#include "platform/MessageBox.h"
#include "platform/PlatformFiles.h"
#include "platform/window/SdlMessageBox.h"
#include "platform/window/Window.h"
#include "support/TestScopedEnv.h"
#include "support/UiTestInput.h"
#include "rpg/RPGData.h"
#include "script/ScriptMain.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

// Notes the texts of the system's own message boxes and answers Ok.
class CRecordingMessageBox final : public plat::IPlatMessageBox {
 public:
  CRecordingMessageBox() { plat::SetMessageBox(this); }
  ~CRecordingMessageBox() override { plat::SetMessageBox(nullptr); }
  plat::EMessageBoxAnswer Show(const std::string& text, const std::string& caption, plat::EMessageBoxButtons,
                               plat::EMessageBoxIcon) override {
    texts.push_back(text);
    // A reader's assertion goes on, as from the debugger.
    return caption == "Critical Error" ? plat::EMessageBoxAnswer::Ignore : plat::EMessageBoxAnswer::Ok;
  }
  std::vector<std::string> texts;
};

class GUIGameWidgetSaveTest : public CGUIRunningGameTest {
 protected:
  GUIGameWidgetSaveTest() = default;
  explicit GUIGameWidgetSaveTest(void (*scripts)(SGdPlugins&)) : CGUIRunningGameTest(scripts) {}
  bool Exists(const std::string& belowSaveFolder) const {
    return CFsFileSystem::Instance()->FileExists(GetSaveFolder() + belowSaveFolder);
  }
  // The interface's chunk of the savegame's current map.
  static std::string InterfaceChunk(const std::string& name) {
    CLogSaveGame save(name);
    CCnkFileInput* map = save.GetMapContainer(save.GetCurrentMap());
    if (!map || !map->FindChunk(kLogChunkLoadSaveGUI, 0, 1)) return {};
    CBaseMemoryStreamInput* chunk = map->GetChunk(kLogChunkLoadSaveGUI, 0, 1);
    std::string bytes(reinterpret_cast<const char*>(chunk->GetData()), chunk->GetSize());
    map->CloseChunk();
    return bytes;
  }
  // A savegame's load through its load screen.
  void LoadSaved(const std::string& name) {
    widget->LoadSavegame(name);
    PassLoadScreen();
    ASSERT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());
    controls = widget->GetControls();
    ASSERT_NE(controls, nullptr);
  }
  CUIMessageBoxDialog* Box() {
    const auto& modal = ui.Desktop().GetModalLayers();
    return modal.empty() ? nullptr : dynamic_cast<CUIMessageBoxDialog*>(modal.front());
  }
  // A chunk of the savegame's current map.
  static std::string MapChunk(const std::string& name, uint16_t id) {
    CLogSaveGame save(name);
    CCnkFileInput* map = save.GetMapContainer(save.GetCurrentMap());
    if (!map || !map->FindChunk(id, 0, 1)) return {};
    CBaseMemoryStreamInput* chunk = map->GetChunk(id, 0, 1);
    std::string bytes(reinterpret_cast<const char*>(chunk->GetData()), chunk->GetSize());
    map->CloseChunk();
    return bytes;
  }
  void WriteOutcryLayout() {
    WriteGuiOutcryTestLayout(folder);
  }
  // False, and the widget forgotten, once a load closed it to the menus.
  bool StillThere() {
    if (ui.Desktop().FindChild(CGUIGameWidget::kName) == widget) return true;
    widget = nullptr;
    recorder = nullptr;
    return false;
  }
  // An own figure to select (the test map has no avatar).
  CGdEntity* Figure() const {
    return GdTestCreateFighter(human->GetTeam(), 22.0f, 20.0f, gdtest::kUnitWolf, human->GetId(), true);
  }
};

TEST_F(GUIGameWidgetSaveTest, SaveLoadSaveKeepsTheInterfaceChunk) {
  StartGame();
  Frames(5);
  CGdEntity* avatar = Figure();
  ASSERT_NE(avatar, nullptr);
  controls->GetSelectionManager().AddEntity(avatar, kGUISlotActive, 1, 1);
  ASSERT_EQ(widget->Save("first.sav"), 1u);
  const std::string first = InterfaceChunk("first.sav");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(uint8_t(first[0]), kGUISaveStateVersion);

  // Saved again before a frame moves the cameras or the fog on. The iso
  // camera builds its rotation from its angles when it is read, which may turn
  // a stored -0 into 0; from then on the chunk stays the same.
  widget->LoadSavegame("first.sav");
  ASSERT_EQ(widget->Save("second.sav"), 1u);
  const std::string second = InterfaceChunk("second.sav");
  ASSERT_EQ(second.size(), first.size());
  constexpr size_t kIsoCamera = 2 + 132;
  EXPECT_EQ(second.substr(kIsoCamera), first.substr(kIsoCamera));
  widget->LoadSavegame("second.sav");
  ASSERT_EQ(widget->Save("third.sav"), 1u);
  EXPECT_EQ(InterfaceChunk("third.sav"), second);
  LoadSaved("first.sav");
  ASSERT_TRUE(Exists(kLogWorkingSetName));  // the loaded savegame became the working set
  EXPECT_EQ(controls->GetSelectionManager().GetSelection(kGUISlotActive)->GetCount(), 1u);
}

TEST_F(GUIGameWidgetSaveTest, ADamagedInterfaceChunkChangesNothing) {
  StartGame();
  CGdEntity* avatar = Figure();
  ASSERT_NE(avatar, nullptr);
  controls->GetSelectionManager().AddEntity(avatar, kGUISlotActive, 1, 1);
  ASSERT_EQ(widget->Save("first.sav"), 1u);
  std::string chunk = InterfaceChunk("first.sav");
  // The last block's name count runs past the end.
  chunk.resize(chunk.size() - 1);
  controls->GetSelectionManager().ClearSelection(kGUISlotActive);
  SGUISaveStateOwners owners;
  owners.selection = &controls->GetSelectionManager();
  EXPECT_THROW(GUIReadSaveState(reinterpret_cast<const uint8_t*>(chunk.data()), uint32_t(chunk.size()), owners),
               CBaseStreamException);
  EXPECT_EQ(controls->GetSelectionManager().GetSelection(kGUISlotActive)->GetCount(), 0u);
}

// A savegame written anew from another's party and current map state, chunk
// by chunk, with the interface's chunk left out (`gui` empty) or replaced and
// the chunks of id `drop` left out.
void CopySavegame(const std::string& from, const std::string& to, const std::optional<std::string>& gui,
                  uint16_t drop = 0) {
  SSavegameChunks chunks = ReadSavegameChunks(from);
  for (SChunk& c : chunks.map) {
    if (c.header.id == kLogChunkLoadSaveGUI && gui) c.bytes = *gui;
  }
  std::erase_if(chunks.map, [&gui](const SChunk& c) { return c.header.id == kLogChunkLoadSaveGUI && !gui; });
  const auto dropped = [drop](const SChunk& c) { return c.header.id == drop; };
  std::erase_if(chunks.map, dropped);
  std::erase_if(chunks.party, dropped);
  WriteSavegameChunks(to, chunks);
}

bool LoggedLine(const std::string& part) {
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
    if (CDbgLogger::Instance()->GetHistoryLine(i).find(part) != std::string::npos) return true;
  }
  return false;
}

// The checks made before anything is torn down: a file that is no savegame
// and savegames without the session's chunk or the party each leave the
// running game and the working set as they were.
TEST_F(GUIGameWidgetSaveTest, AnUnreadableSavegameKeepsTheRunningGame) {
  StartGame();
  ASSERT_EQ(widget->Save("good.sav"), 1u);
  ASSERT_TRUE(Exists(kLogWorkingSetName));
  const std::string gui = InterfaceChunk("good.sav");
  ASSERT_FALSE(gui.empty());
  std::ofstream(GetSaveFolder() + "bad.sav") << "not a savegame";
  CopySavegame("good.sav", "no-logic.sav", gui, kLogChunkLoadSaveLogic);
  CopySavegame("good.sav", "no-party.sav", gui, kLogChunkSaveGameRPGData);
  const auto workingSet = [] {
    std::ifstream in(GetSaveFolder() + kLogWorkingSetName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string kept = workingSet();
  CRecordingMessageBox boxes;
  CLogTypeBase* running = widget->GetLogType();
  const std::pair<const char*, const char*> cases[] = {
      {"bad.sav", ""}, {"no-logic.sav", "(9009)"}, {"no-party.sav", "(9003)"}};
  for (const auto& [name, logged] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Exists(name));
    boxes.texts.clear();
    CDbgLogger::Instance()->ClearHistory();
    widget->LoadSavegame(name);
    Frames(2);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Error while loading savegame!"});
    EXPECT_TRUE(LoggedLine(logged));
    EXPECT_EQ(widget->GetLogType(), running);
    EXPECT_EQ(workingSet(), kept);
  }
  // A missing file does nothing at all.
  boxes.texts.clear();
  widget->LoadSavegame("missing.sav");
  EXPECT_TRUE(boxes.texts.empty());
}

// Without the interface's chunk a savegame loads with the interface's
// defaults and a log line; a damaged one is refused with the running game
// kept.
namespace {

// What the platform's dialog box last handed to SDL.
void* g_refusalOwner = nullptr;
std::string g_refusalText;

int RecordRefusal(const void* data, int* pressed) {
  const auto* box = static_cast<const SDL_MessageBoxData*>(data);
  g_refusalOwner = box->window;
  g_refusalText = box->message;
  *pressed = 0;
  return 0;
}

}  // namespace

// The refusal of a savegame, shown by the platform's dialog while the game
// runs, stands above the game's shown window: a window manager cannot put it
// behind a full-screen game, which would then look frozen.
TEST_F(GUIGameWidgetSaveTest, TheRefusalInTheSystemsDialogStandsAboveTheGamesWindow) {
  StartGame();
  std::ofstream(GetSaveFolder() + "bad.sav") << "not a savegame";
  plat::CWindow* window = ui.Input().Window();
  window->Show();
  const CTestScopedEnv dialogs("MB2_NATIVE_DIALOGS", nullptr);  // shown, not refused as in test runs
  plat::CSdlMessageBox box;
  box.SetShowFunction(&RecordRefusal);
  plat::SetMessageBox(&box);
  widget->LoadSavegame("bad.sav");
  Frames(2);
  plat::SetMessageBox(nullptr);
  EXPECT_EQ(g_refusalText, "Error while loading savegame!");
  EXPECT_EQ(g_refusalOwner, window->GetNativeHandle());
}

TEST_F(GUIGameWidgetSaveTest, WithoutTheInterfaceChunkDefaultsAndADamagedOneIsRefused) {
  StartGame();
  CGdEntity* avatar = Figure();
  ASSERT_NE(avatar, nullptr);
  controls->GetSelectionManager().AddEntity(avatar, kGUISlotActive, 1, 1);
  ASSERT_EQ(widget->Save("good.sav"), 1u);
  std::string damaged = InterfaceChunk("good.sav");
  ASSERT_FALSE(damaged.empty());
  damaged.resize(damaged.size() - 1);
  CopySavegame("good.sav", "plain.sav", std::nullopt);
  CopySavegame("good.sav", "damaged.sav", damaged);
  ASSERT_TRUE(InterfaceChunk("plain.sav").empty());

  CDbgLogger::Instance()->ClearHistory();
  CRecordingMessageBox boxes;
  CLogTypeBase* before = widget->GetLogType();
  LoadSaved("plain.sav");
  EXPECT_NE(widget->GetLogType(), before);
  EXPECT_EQ(controls->GetSelectionManager().GetSelection(kGUISlotActive)->GetCount(), 0u);
  EXPECT_TRUE(LoggedLine("Chunk kLogChunkLoadSaveGUI (9007) does not exist."));
  // (A load also tells of the test map's missing ground textures.)
  const auto errors = [&boxes] {
    return std::count(boxes.texts.begin(), boxes.texts.end(), "Error while loading savegame!");
  };
  EXPECT_EQ(errors(), 0);

  CLogTypeBase* loaded = widget->GetLogType();
  widget->LoadSavegame("damaged.sav");
  Frames(2);
  EXPECT_EQ(errors(), 1);
  EXPECT_TRUE(LoggedLine("The savegame cannot be loaded"));
  ASSERT_TRUE(StillThere());
  EXPECT_EQ(widget->GetLogType(), loaded);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(plat::ResolvePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Damaged copies of a campaign savegame: every chunk the load reads cut at
// 7-byte steps (its first, middle and last) and its first byte flipped, and
// steps past the last one a game can run.
std::vector<std::pair<std::string, SSavegameChunks>> DamagedSavegames(const SSavegameChunks& good) {
  std::vector<std::pair<std::string, SSavegameChunks>> damaged;
  const auto damage = [&](const std::string& label, bool party, size_t index, auto change) {
    SSavegameChunks copy = good;
    change((party ? copy.party : copy.map)[index].bytes);
    damaged.emplace_back(label, std::move(copy));
  };
  for (const bool party : {true, false}) {
    const std::vector<SChunk>& chunks = party ? good.party : good.map;
    for (size_t i = 0; i < chunks.size(); ++i) {
      const size_t size = chunks[i].bytes.size();
      if (size == 0) continue;
      const std::string name = "chunk " + std::to_string(chunks[i].header.id);
      std::vector<size_t> cuts{(size - 1) / 2};
      if (size > 7) cuts = {7, (size / 14) * 7, ((size - 1) / 7) * 7};
      cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
      for (const size_t cut : cuts) {
        damage(name + " cut at " + std::to_string(cut), party, i, [cut](std::string& b) { b.resize(cut); });
      }
      damage(name + " first byte flipped", party, i, [](std::string& b) { b[0] = char(b[0] ^ 0xFF); });
    }
  }
  return damaged;
}

// The step of a savegame's session chunk 9009 (after the local player).
SSavegameChunks WithStep(SSavegameChunks chunks, uint32_t step) {
  for (SChunk& c : chunks.map) {
    if (c.header.id != kLogChunkLoadSaveLogic) continue;
    for (int k = 0; k < 4; ++k) c.bytes[4 + k] = char(step >> (8 * k));
  }
  return chunks;
}

// The local player's global id that a savegame's session chunk 9009 starts with.
SSavegameChunks WithLocalPlayer(SSavegameChunks chunks, uint32_t id) {
  for (SChunk& c : chunks.map) {
    if (c.header.id != kLogChunkLoadSaveLogic) continue;
    for (int k = 0; k < 4; ++k) c.bytes[k] = char(id >> (8 * k));
  }
  return chunks;
}

// Damaged savegames loaded from inside a running game: each one a reader
// refuses leaves the player in the running game with the box, the
// interface and the working set as they were; a damage no reader can tell
// loads as a new game. Either way the game that runs on steps as if no load
// had been tried.
TEST_F(GUIGameWidgetSaveTest, DamagedSavegamesLoadedInAGameLeaveItRunning) {
  StartGame();
  Frames(5);
  const auto press = [this](SDL_Scancode key) {
    ui.Input().Key(key, true);
    Frame();
    ui.Input().Key(key, false);
    Frame();
  };
  CRecordingMessageBox boxes;
  const auto errors = [&boxes] {
    return std::count(boxes.texts.begin(), boxes.texts.end(), "Error while loading savegame!");
  };
  press(SDL_SCANCODE_F9);
  const std::string quick = widget->GetQuickSavePath();
  ASSERT_TRUE(Exists(quick));
  const SSavegameChunks good = ReadSavegameChunks(quick);
  WriteSavegameChunks("good.sav", good);

  // The quick save replaced by one past the last step, or by one whose local
  // player is global player 0 (nobody's), then F12 and Ok: the player stays
  // in the running game with the box, and F12 asks again.
  CLogGameStart* running = widget->GetGame();
  const std::pair<SSavegameChunks, const char*> quickCases[] = {
      {WithStep(good, 1u << 31), "past the last step a game can run"},
      {WithLocalPlayer(good, 0), "names player 0 as the local player"}};
  for (const auto& [chunks, line] : quickCases) {
    SCOPED_TRACE(line);
    WriteSavegameChunks(quick, chunks);
    boxes.texts.clear();
    const uint32_t step = widget->GetTrigger()->GetStep();
    CDbgLogger::Instance()->ClearHistory();
    press(SDL_SCANCODE_F12);
    ASSERT_NE(Box(), nullptr);
    Box()->Close(kMessageBoxOk);
    Frames(3);
    ASSERT_TRUE(StillThere());
    EXPECT_EQ(errors(), 1);
    EXPECT_TRUE(LoggedLine(line));
    EXPECT_EQ(widget->GetGame(), running);
    EXPECT_GT(widget->GetTrigger()->GetStep(), step);
  }

  // The reference: the good savegame loaded and played on.
  constexpr int kFramesOn = 30;
  LoadSaved("good.sav");
  Frames(kFramesOn);
  ASSERT_EQ(widget->Save("reference.sav"), 1u);

  LoadSaved("good.sav");
  const std::u16string marker = u"the running game";
  widget->GetMessageLog()->AddMessage(0, marker);
  auto cases = DamagedSavegames(good);
  for (const uint32_t late : {kLogLastStep + 1, 1u << 31, 0xFFFFFFFFu}) {
    cases.emplace_back("step " + std::to_string(late), WithStep(good, late));
  }
  // A local player the map does not hold (the human is player 100), and
  // global player 0, which names no one.
  for (const uint32_t id : {155u, 0u}) cases.emplace_back("local player " + std::to_string(id), WithLocalPlayer(good, id));
  const std::string workingSetPath = GetSaveFolder() + kLogWorkingSetName;
  for (const auto& [label, chunks] : cases) {
    SCOPED_TRACE(label);
    WriteSavegameChunks("damaged.sav", chunks);
    boxes.texts.clear();
    const std::string workingSet = FileBytes(workingSetPath);
    running = widget->GetGame();
    widget->LoadSavegame("damaged.sav");
    if (label.starts_with("step ") || label.starts_with("chunk 9007 cut") || label.starts_with("local player")) {
      EXPECT_EQ(errors(), 1);
    }
    if (errors() == 1) {
      EXPECT_EQ(widget->GetGame(), running);
      const CGUIMessageLog* log = widget->GetMessageLog();
      EXPECT_TRUE(log && !log->GetEntries().empty() && log->GetEntries().back().m_text == marker);
      EXPECT_EQ(FileBytes(workingSetPath), workingSet);
      EXPECT_TRUE(ui.Desktop().GetInputCaptureLayers().empty());  // no load screen left
    } else {
      ASSERT_EQ(errors(), 0);
      EXPECT_NE(widget->GetGame(), nullptr);
      LoadSaved("good.sav");
      widget->GetMessageLog()->AddMessage(0, marker);
    }
  }
  Frames(kFramesOn);
  ASSERT_TRUE(StillThere());
  ASSERT_EQ(widget->Save("after.sav"), 1u);
  const SSavegameChunks reference = ReadSavegameChunks("reference.sav");
  const SSavegameChunks after = ReadSavegameChunks("after.sav");
  ASSERT_EQ(after.map.size(), reference.map.size());
  for (size_t i = 0; i < after.map.size(); ++i) {
    // (The interface's chunk holds the cameras and the log this test marked.)
    const uint16_t id = after.map[i].header.id;
    if (id == kLogChunkLoadSaveGUI || id == kLogChunkMessageLog) continue;
    SCOPED_TRACE(id);
    std::string bytes = after.map[i].bytes, expected = reference.map[i].bytes;
    // The session's start time is the clock's, which went on between the two
    // runs; the step beside it is the game's.
    if (id == kLogChunkLoadSaveLogic) {
      ASSERT_GE(bytes.size(), 12u);
      ASSERT_EQ(expected.size(), bytes.size());
      bytes.erase(8, 4);
      expected.erase(8, 4);
    }
    EXPECT_EQ(bytes, expected);
  }
}

// A savegame at or just before the last step a game runs: its load screen
// goes when the game reaches that step (it cannot run the steps the screen
// waits for otherwise), and the game's keys work again; the game holds there.
TEST_F(GUIGameWidgetSaveTest, ASavegameNearTheLastStepLoadsAndItsLoadScreenGoes) {
  StartGame();
  Frames(5);
  widget->QuickSave();
  const SSavegameChunks good = ReadSavegameChunks(widget->GetQuickSavePath());
  for (const uint32_t step : {kLogLastStep - 2, kLogLastStep - 1, kLogLastStep}) {
    SCOPED_TRACE(step);
    WriteSavegameChunks("late.sav", WithStep(good, step));
    LoadSaved("late.sav");
    Frames(10);
    EXPECT_EQ(widget->GetTrigger()->GetStep(), kLogLastStep);
    // F9 reaches the game: it saves where it holds.
    CFsFileSystem::Instance()->DeleteFile(GetSaveFolder() + widget->GetQuickSavePath());
    ui.Input().Key(SDL_SCANCODE_F9, true);
    Frame();
    ui.Input().Key(SDL_SCANCODE_F9, false);
    Frame();
    ASSERT_TRUE(Exists(widget->GetQuickSavePath()));
    uint32_t saved = 0;
    for (const SChunk& c : ReadSavegameChunks(widget->GetQuickSavePath()).map) {
      if (c.header.id != kLogChunkLoadSaveLogic) continue;
      for (int k = 0; k < 4; ++k) saved |= uint32_t(uint8_t(c.bytes[4 + k])) << (8 * k);
    }
    EXPECT_EQ(saved, kLogLastStep);
    ASSERT_TRUE(StillThere());
  }
}

TEST_F(GUIGameWidgetSaveTest, QuickSaveOnlyInARunningSinglePlayerGame) {
  WriteGuiOutcryTestLayout(folder);
  StartGame();
  const std::string path = widget->GetQuickSavePath();
  ASSERT_NE(path.find("~Quicksave.sav"), std::string::npos);
  struct SCase {
    const char* name;
    uint32_t mode;
    uint32_t gameOver;
    bool saved;
  };
  const SCase cases[] = {
      {"cooperative", 2, 0, false}, {"versus", 3, 0, false}, {"game over", 1, 1, false}, {"single player", 1, 0, true}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    GetGdGameSettings()->SetGameMode(c.mode);
    human->SetGameOver(c.gameOver);
    widget->PostEvent(new CGUIEvent(kGUIEventQuickSave, 0));
    Frame();
    EXPECT_EQ(Exists(path), c.saved);
    // A save that was written is told on screen.
    const std::vector<SOutcryEntry>& queue = widget->GetOutcryLayer()->GetQueue();
    EXPECT_EQ(std::any_of(queue.begin(), queue.end(),
                          [](const SOutcryEntry& e) { return e.Kind == kOutcrySavegameSaved; }),
              c.saved);
  }
  EXPECT_NE(widget->GetOutcryLayer()->GetLabel()->GetText().find(GetLocalizedText("OCSavegameSaved")),
            std::u16string::npos);
}

// A savegame names its map by the file name alone: the load screen takes the
// map's title from the savegame.
TEST_F(GUIGameWidgetSaveTest, TheLoadScreenOfASavegameShowsTheMapsTitle) {
  StartGame();
  widget->QuickSave();
  widget->LoadSavegame(widget->GetQuickSavePath());
  const CUIWidget* title = widget->FindChild("gui_load_screen_mapname_text");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetText(), u"map_title");
  EXPECT_TRUE(widget->FindChild("gui_load_screen_mapname_back")->IsVisible());
}

// A replay whose records skip steps plays on to its last recorded step
// before it holds, so its last command is carried out.
TEST_F(GUIGameWidgetSaveTest, AReplayHoldsOnlyAfterItsLastRecordedStep) {
  StartGame();
  Frames(10);
  widget->GetCmdSender()->SendCmdSetPartyFollow(1);
  Frames(3);
  ui.Desktop().RemoveChild(widget, 1);  // the recording ends with the game
  widget = nullptr;
  const std::string replay = folder.UserFolder() + "replay.zrv";
  std::filesystem::copy_file(CLogGameStart::DefaultMoviePath(), replay,
                             std::filesystem::copy_options::overwrite_existing);
  Load(replay, SGameSetup(), 1);
  auto* movie = dynamic_cast<CLogTriggerMoviePlayer*>(widget->GetTrigger());
  ASSERT_NE(movie, nullptr);
  const uint32_t length = movie->GetPlayer().GetMovieLength();
  for (int i = 0; i < 300 && !widget->IsPaused(); ++i) Frame();
  ASSERT_TRUE(widget->IsPaused());
  EXPECT_EQ(movie->GetStep(), length);
  EXPECT_NE(human->GetPartyFollow(), 0u) << "the last command ran";
}

TEST_F(GUIGameWidgetSaveTest, QuickSaveDuringAReplayDoesNothing) {
  StartReplay();
  widget->QuickSave();
  EXPECT_FALSE(Exists(kLogWorkingSetName));
}

TEST_F(GUIGameWidgetSaveTest, QuickLoadAsksOnlyWhenThereIsAFile) {
  StartGame();
  widget->RequestQuickLoad();
  EXPECT_EQ(Box(), nullptr);
  EXPECT_FALSE(widget->IsPaused());
  widget->QuickSave();
  widget->RequestQuickLoad();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBQuickLoadText"));
  EXPECT_TRUE(widget->IsPaused());
}

// The avatar's name comes from savegame data: quick save and auto-save write
// nothing, not even the working set, for one that cannot name a file.
TEST_F(GUIGameWidgetSaveTest, AvatarNamesThatCannotNameAFileSaveNothing) {
  StartGame();
  CRPGData* party = widget->GetLocalRPGData();
  ASSERT_NE(party, nullptr);
  const auto before = SavedFiles();
  for (const char16_t* name : {u"a/b", u"a\\b", u"..", u"..\\..\\x", u"a:b", u"a\x01"}) {
    party->GetAvatar().SetName(name);
    for (const bool autoSave : {false, true}) {
      SCOPED_TRACE(WideToUtf8(name) + (autoSave ? " auto-save" : " quick save"));
      if (autoSave) {
        widget->AutoSave();
      } else {
        widget->QuickSave();
      }
      ASSERT_NE(Box(), nullptr);
      EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageSaveFailed"));
      ui.Desktop().RemoveChild(Box(), 1);
      EXPECT_EQ(SavedFiles(), before);
      EXPECT_FALSE(widget->IsPaused());
    }
  }
}

// Copies under another name write beside the target and replace it only when
// whole: a copy that cannot be written (a folder where its temporary file
// goes) or has no source leaves the old file and says so.
TEST_F(GUIGameWidgetSaveTest, ANamedCopyThatFailsKeepsTheOldFileAndSaysSo) {
  StartGame();
  const std::string quick = GetSaveFolder() + widget->GetQuickSavePath();
  widget->QuickSave();
  ASSERT_TRUE(plat::IsRegularFile(quick));
  const auto bytes = [](const std::string& path) {
    std::ifstream in(plat::ResolvePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string saved = bytes(quick);
  const std::string blocker = plat::ResolvePath(quick + ".tmp");
  ASSERT_TRUE(std::filesystem::create_directory(blocker));
  Frames(5);
  widget->QuickSave();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageSaveFailed"));
  ui.Desktop().RemoveChild(Box(), 1);
  EXPECT_EQ(bytes(quick), saved);
  std::filesystem::remove(blocker);
  widget->QuickSave();
  EXPECT_EQ(Box(), nullptr);

  // The loaded savegame's copy as the working set: the game is loaded all
  // the same, and the log tells.
  const std::string workingSetBlocker = plat::ResolvePath(GetSaveFolder() + kLogWorkingSetName + ".tmp");
  ASSERT_TRUE(std::filesystem::create_directory(workingSetBlocker));
  CDbgLogger::Instance()->ClearHistory();
  CRecordingMessageBox boxes;
  CLogTypeBase* before = widget->GetLogType();
  LoadSaved(widget->GetQuickSavePath());
  EXPECT_NE(widget->GetLogType(), before);
  // (A load also tells of the test map's missing ground textures.)
  EXPECT_EQ(std::count(boxes.texts.begin(), boxes.texts.end(), "Error while loading savegame!"), 0);
  EXPECT_TRUE(LoggedLine("The savegame could not become the working set"));
  std::filesystem::remove(workingSetBlocker);

  // The replay's copy without the recording: nothing in the replays folder.
  ASSERT_TRUE(std::filesystem::remove(plat::ResolvePath(CLogGameStart::DefaultMoviePath())));
  EXPECT_EQ(widget->SaveReplay(), 0u);
  const std::string replays =
      CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName)) + std::string(kReplayFolderName);
  EXPECT_TRUE(plat::ListFolder(replays).empty());
}

TEST_F(GUIGameWidgetSaveTest, AnAutoSaveAskedInACutSceneWaitsForItsEnd) {
  WriteGuiOutcryTestLayout(folder);
  StartGame();
  const std::string path = widget->GetAutoSavePath();
  widget->OnCutSceneBegin("");
  EXPECT_EQ(widget->OnAutoSaveRequest(), 1u);
  Frames(10);
  EXPECT_FALSE(Exists(path));
  widget->OnCutSceneEnd();
  // The first quiet frame starts the wait; three frames later it is written.
  Frames(3);
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(widget->GetOutcryLayer()->GetQueue().empty());
  // The notice draws a frame at each report: 5 as it shows, then 1, 15, 20,
  // 30, 35, 40, 50, 55, 60, 70, 80, 90, 95 and 100 through the map's state;
  // with the frame itself, 16.
  const int framesBefore = ui.Display().GetFrames();
  Frame();
  EXPECT_EQ(ui.Display().GetFrames() - framesBefore, 16);
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(widget->IsAutoSavePending(), 0u);
  EXPECT_EQ(widget->GetAutoSave()->GetProgress(), 100u);
  ASSERT_FALSE(widget->GetOutcryLayer()->GetQueue().empty());
  EXPECT_EQ(widget->GetOutcryLayer()->GetQueue().back().Kind, kOutcrySavegameSaved);
  // After the game is over a request asks nothing and answers the value.
  human->SetGameOver(2);
  EXPECT_EQ(widget->OnAutoSaveRequest(), 2u);
  EXPECT_EQ(widget->IsAutoSavePending(), 0u);
}

}  // namespace

namespace {

TEST_F(GUIGameWidgetSaveTest, ThePortalBoxTravelsOnlyOnOk) {
  StartGame();
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    sent.clear();
    widget->OnPortalReached(human, 7);
    EXPECT_EQ(widget->GetPortalValue(), 7u);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBPfSwitchText"));
    Box()->Close(ok ? kMessageBoxOk : kMessageBoxCancel);
    Frames(2);
    EXPECT_EQ(Count(4044), ok ? 1u : 0u);
  }
  // Another player's portal asks nothing.
  widget->OnPortalReached(nullptr, 3);
  EXPECT_EQ(Box(), nullptr);
}

TEST_F(GUIGameWidgetSaveTest, ASwitchToAMissingMapEndsTheGame) {
  StartGame();
  widget->OnSwitchPlatform(human, "map/missing.map", "start");
  Frames(2);
  EXPECT_EQ(ui.Desktop().FindChild(CGUIGameWidget::kName), nullptr);
  widget = nullptr;  // closed with the desktop's close event
  recorder = nullptr;
}

}  // namespace

namespace {

TEST_F(GUIGameWidgetSaveTest, TheMessageLogAndTheOutcryQueueComeBackWithTheSavegame) {
  WriteOutcryLayout();
  StartGame();
  CGUIMessageLog* log = widget->GetMessageLog();
  ASSERT_NE(log, nullptr);
  log->AddMessage(0, u"first");
  log->AddMessage(3, u"chat line");
  CGUIOutcryLayer* layer = widget->GetOutcryLayer();
  ASSERT_NE(layer, nullptr);
  layer->Clear();
  layer->AddOutcry("txt_hello", "", "hello", 0xFFFFFF, 0, "");
  layer->AddSavegameSaved();
  ASSERT_EQ(widget->Save("a.sav"), 1u);
  const auto entries = log->GetEntries();
  ASSERT_FALSE(MapChunk("a.sav", kLogChunkMessageLog).empty());

  LoadSaved("a.sav");
  EXPECT_EQ(widget->GetMessageLog()->GetEntries(), entries);
  // The saved notice belonged to the game that was saved.
  std::vector<int32_t> kinds;
  for (const SOutcryEntry& e : widget->GetOutcryLayer()->GetQueue()) kinds.push_back(e.Kind);
  EXPECT_EQ(kinds, std::vector<int32_t>{kOutcrySpeech});

  // Saved again, loaded and saved: the same log and interface bytes.
  ASSERT_EQ(widget->Save("b.sav"), 1u);
  LoadSaved("b.sav");
  ASSERT_EQ(widget->Save("c.sav"), 1u);
  EXPECT_EQ(MapChunk("c.sav", kLogChunkMessageLog), MapChunk("b.sav", kLogChunkMessageLog));
  constexpr size_t kIsoCamera = 2 + 132;
  EXPECT_EQ(MapChunk("c.sav", kLogChunkLoadSaveGUI).substr(kIsoCamera),
            MapChunk("b.sav", kLogChunkLoadSaveGUI).substr(kIsoCamera));
}

// The party travels with what it gained: back on a map it left, its record
// is the one it arrived with, and what it left there is its own again.
TEST_F(GUIGameWidgetSaveTest, ASwitchKeepsTheTriggerAndAVisitedMapComesBackAsItWasLeft) {
  CLogTeamSetupList teams;
  teams.Add(LogTestTeamSetup());
  LogTestWriteMap(folder.Tmp() / "map/second.map", 6, &teams);
  StartGame();
  CGdEntity* marker = Figure();
  ASSERT_NE(marker, nullptr);
  const uint32_t markerId = marker->GetId();
  // The wolf left behind on the first map, by its id.
  const auto markerThere = [&] {
    widget->GetLogType()->GetGdMain()->MakeCurrent();
    const auto* wolf = dynamic_cast<const CGdFigure*>(
        widget->GetLogType()->GetGdMain()->GetIdAdministration().GetEntity(markerId));
    return wolf && wolf->GetUnitId() == gdtest::kUnitWolf && wolf->GetOwner() == human->GetId();
  };
  CLogTriggerBase* trigger = widget->GetTrigger();
  Frames(5);
  const uint32_t stepBefore = trigger->GetStep();
  // A stock above what one kit entry holds, left on the first map.
  constexpr uint32_t kStone = 70000;
  human->AddGoodEntry(CGdPlayerBase::kGoodStone, kStone);

  // The switch's event, then its load screen let go.
  const auto travel = [this](const std::string& map) {
    widget->OnSwitchPlatform(human, map, "");
    Frame();
    ui.Input().Key(SDL_SCANCODE_SPACE, true);
    Frame();
    ui.Input().Key(SDL_SCANCODE_SPACE, false);
    for (int i = 0; i < 60 && !ui.Desktop().GetInputCaptureLayers().empty(); ++i) Frame();
  };
  travel("map/second.map");
  EXPECT_EQ(widget->GetTrigger(), trigger);
  EXPECT_GE(trigger->GetStep(), stepBefore);
  EXPECT_EQ(widget->GetMapPath(), "map/second.map");
  // The new map runs from its file: the marker is not there.
  human = LogGetPlayerByGlobalPlayer(100);
  ASSERT_NE(human, nullptr);
  EXPECT_FALSE(markerThere());
  // Something the party gains on the second map.
  constexpr uint8_t kGained = 0x40;
  ASSERT_EQ(widget->GetLocalRPGData()->GetFlags() & kGained, 0);
  widget->GetLocalRPGData()->SetFlags(kGained);
  travel("map/test.map");
  EXPECT_EQ(widget->GetTrigger(), trigger);
  EXPECT_EQ(widget->GetMapPath(), "map/test.map");
  human = LogGetPlayerByGlobalPlayer(100);
  ASSERT_NE(human, nullptr);
  EXPECT_EQ(widget->GetLocalPlayer(), human);
  EXPECT_EQ(human->GetState(), CGdPlayerBase::kStateInGame);
  EXPECT_EQ(GetGdIdAdministration()->GetEntityByScriptTag("pl_Human"), human) << "the map's scripts find the party";
  EXPECT_EQ(widget->GetLocalRPGData()->GetFlags() & kGained, kGained) << "the party's record as it arrived";
  EXPECT_TRUE(markerThere());
  EXPECT_EQ(human->GetGoodAmount(CGdPlayerBase::kGoodStone), kStone) << "the stock left there";
  // One player of that number: the one left behind is gone.
  size_t humans = 0;
  for (const auto& [id, entity] : *GetGdIdAdministration()->FindCategory(kGdCategoryPlayer)) {
    const auto* player = dynamic_cast<const CGdPlayerBase*>(entity);
    humans += player && player->GetGlobalPlayer() == 100 ? 1 : 0;
  }
  EXPECT_EQ(humans, 1u);
}

// The map script sends the party to "map/second.map" once "pl_go" names an
// entity.
class GUIGameWidgetScriptedSwitchTest : public GUIGameWidgetSaveTest {
 protected:
  GUIGameWidgetScriptedSwitchTest() : GUIGameWidgetSaveTest(&ScriptRegisterPlugins) {}
  void SetUp() override {
    GUIGameWidgetSaveTest::SetUp();
    CLogTeamSetupList teams;
    teams.Add(LogTestTeamSetup());
    LogTestWriteMap(folder.Tmp() / "map/second.map", 6, &teams);
    WriteTestMapScript(R"(
local m = ScriptMain:CreateStateMachine("travel", 0)
local t = m:AddState("wait"):AddTransition("go", m:AddState("gone"))
t:AddCondition(CScriptConditionTagExists("pl_go"))
t:AddAction(CScriptActionPlayerSwitchPlatform("pl_Human", "map\\second.map", ""))
)");
  }
  std::string PlayerChecksum() const {
    CBaseMemoryStreamOutput out;
    human->ComputeChecksum(out);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  }
};

// A switch whose savegame cannot be written (a folder where the working set's
// file goes, as a full disk would refuse it) says so, and the game goes on as
// it was: the player is not left marked as gone (which would cancel its casts
// and change its checksum, so that the replay no longer matched).
TEST_F(GUIGameWidgetScriptedSwitchTest, ASwitchWhoseSaveFailsLeavesTheGameAsItWas) {
  StartGame();
  ASSERT_FALSE(HasFatalFailure());
  Frames(3);
  const std::string blocker = plat::ResolvePath(GetSaveFolder() + kLogWorkingSetName);
  ASSERT_TRUE(std::filesystem::create_directory(blocker));
  CRecordingMessageBox boxes;
  const std::string before = PlayerChecksum();
  CLogTypeBase* game = widget->GetLogType();
  s->GetGdMain()->GetIdAdministration().AddScriptTag("pl_go", human->GetId());
  const auto failed = [&] {
    return std::count(boxes.texts.begin(), boxes.texts.end(), "Error during platform-switch!") != 0;
  };
  for (int i = 0; i < 30 && !failed(); ++i) Frame();
  ASSERT_TRUE(failed());
  ASSERT_TRUE(StillThere());
  EXPECT_EQ(widget->GetLogType(), game);
  EXPECT_EQ(widget->GetMapPath(), "map/test.map");
  EXPECT_EQ(human->GetState(), CGdPlayerBase::kStateInGame);
  EXPECT_TRUE(PlayerChecksum() == before) << "the player's checksum";
  const uint32_t step = widget->GetTrigger()->GetStep();
  Frames(10);
  EXPECT_GT(widget->GetTrigger()->GetStep(), step) << "the game goes on";
  EXPECT_TRUE(PlayerChecksum() == before) << "the player's checksum";
  std::filesystem::remove(blocker);
}

}  // namespace


// Objects put into the running game after the map was loaded (a plain prop,
// a travel stone with its texts and tag) come back from the savegame.
TEST_F(GUIGameWidgetSaveTest, ObjectsAddedToTheRunningGameComeBackFromTheSavegame) {
  StartGame();
  Frames(3);
  CGdObject* prop = GdTestSpawn<CGdObject>(gdtest::kObjectType, CGeoVector3(24.0f, 0.0f, 24.0f), 0.0f);
  CGdObject* stone = GdTestSpawn<CGdObject>(gdtest::kTravelStoneType, CGeoVector3(30.0f, 0.0f, 30.0f), 0.0f);
  ASSERT_NE(prop, nullptr);
  ASSERT_NE(stone, nullptr);
  auto* aspect = dynamic_cast<CGdAspectTravelStone*>(stone->GetAspect(kGdAspectTypeTravelStone));
  ASSERT_NE(aspect, nullptr);
  aspect->SetUITag("The camp");
  new CGdAspectNPCTag(stone, "ts_Camp");
  const uint32_t propId = prop->GetId(), stoneId = stone->GetId();
  Frames(2);
  CRecordingMessageBox boxes;
  ASSERT_EQ(widget->Save("objects.sav"), 1u);
  LoadSaved("objects.sav");
  // A refused load would keep the saved game, objects and all.
  ASSERT_EQ(std::count(boxes.texts.begin(), boxes.texts.end(), "Error while loading savegame!"), 0);
  widget->GetLogType()->GetGdMain()->MakeCurrent();
  CGdIdAdministration* registry = GetGdIdAdministration();
  ASSERT_NE(registry, nullptr);
  const auto* loadedProp = dynamic_cast<const CGdObject*>(registry->GetEntity(propId));
  const auto* loadedStone = dynamic_cast<const CGdObject*>(registry->GetEntity(stoneId));
  ASSERT_NE(loadedProp, nullptr);
  ASSERT_NE(loadedStone, nullptr);
  EXPECT_EQ(loadedProp->GetType(), gdtest::kObjectType);
  const auto* loaded = static_cast<const CGdAspectTravelStone*>(loadedStone->GetAspect(kGdAspectTypeTravelStone));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetUITag(), "The camp");
}
