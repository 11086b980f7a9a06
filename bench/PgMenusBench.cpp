// The pre-game menus over many files and realistic user folders: each case
// builds its own folder of content and times what a player waits for.
// - Skirmish set-up: the menu opens over 50 maps in the base game's pak.
// - Replays: the dialog lists 100 one-hour replays (36,000 step records
//   each; the length is the last record's step, so every record is passed
//   over) and fills its rows in well under 0.5 s.
// - Avatar scan: 20 campaign savegames of 10 MB, of which the scan reads only
//   the packed party (chunk 9003), never the stored maps.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "UiCountingSurface.h"
#include "base/BaseMemoryStream.h"
#include "base/CnkFileOutput.h"
#include "base/FsFileSystem.h"
#include "base/FsPakFiles.h"
#include "gui/GUIFactory.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogGameSetup.h"
#include "log/LogMovie.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "pg/PGDialogReplays.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuSkirmishSetup.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "support/PakWriter.h"
#include "ui/UIDesktop.h"
#include "ui/UIFactory.h"
#include "ui/UIToolkit.h"

namespace {

// --- skirmish set-up: 50 maps in the base game's pak -------------------------

std::string SkirmishLayout() {
  // The widget names come from the shared layout table, so a control added there for this menu
  // also appears in this layout without an edit here.
  std::string xml = "<?xml version=\"1.0\"?>\n<Screen name=\"pg_menu_skirmish_setup\" pos_x=\"0\" pos_y=\"0\" "
                    "width=\"1024\" height=\"768\"><Children>";
  for (const SPGLayoutUse& use : pglayout::kUses) {
    if (std::string(use.screenClass) != "CPGMenuSkirmishSetup") continue;
    int y = 100;
    for (const char* name : use.widgets) {
      const std::string n = name;
      // The avatar panel takes no row: the continue skips the step of y, so the next control still
      // lands on the current row. Its extern_xml names the file that CSkirmishMapFolder writes
      // into the working folder.
      if (n == "pg_skirmish_createloadavatar_widget") {
        // The avatar panel in a corner, over a layout of its own.
        xml += "<GUICreateLoadAvatarWidget name=\"" + n +
               "\" pos_x=\"1000\" pos_y=\"760\" width=\"10\" height=\"10\" extern_xml=\"avatar.xml\"/>";
        continue;
      }
      // The name's ending picks the control class, and whatever matches no ending becomes a
      // button. A name ending in _drop_down_static gives a UIDropDownStatic, for example. A
      // control of another kind needs its own ending tested here.
      const char* cls = n.ends_with("_view")               ? "UIScrollView"
                        : n.ends_with("_drop_down_static") ? "UIDropDownStatic"
                        : n.ends_with("_label")            ? "UILabel"
                                                           : "UIButton";
      xml += std::string("<") + cls + " name=\"" + n + "\" pos_x=\"400\" pos_y=\"" + std::to_string(y) +
             "\" width=\"400\" height=\"30\"/>";
      y += 40;
    }
  }
  return xml + "</Children></Screen>\n";
}

// Every control the avatar panel binds, each label and edit in its panel.
std::string AvatarPanelLayout() {
  // Wraps one control under the panel's name prefix. w("UIEdit", "name_edit") yields a UIEdit
  // named dlg_create_load_avatar_name_edit; an empty inner text leaves the Children element out
  // altogether.
  const auto w = [](const char* cls, const std::string& name, const std::string& inner = "") {
    return std::string("<") + cls + " name=\"dlg_create_load_avatar_" + name + "\" width=\"10\" height=\"10\">" +
           (inner.empty() ? "" : "<Children>" + inner + "</Children>") + "</" + cls + ">";
  };
  std::string xml = "<?xml version=\"1.0\"?>\n<UIWidget name=\"avatar\"><Children>";
  // Written by hand because this name does not start with the prefix that w puts before the
  // others.
  xml += "<UIWidget name=\"pg_dialog_avatarcreateloadsave\"/>";
  xml += w("UIWidget", "new_character_widget", w("UIEdit", "name_edit"));
  xml += w("UIWidget", "select_character_widget", w("UILabel", "curr_avatar_lbl") + w("UILabel", "show_level_lbl"));
  xml += w("UIWidget", "select_template_widget",
           w("UILabel", "curr_templateavatar_lbl") + w("UILabel", "show_templatelevel_lbl"));
  xml += w("GUIEntityPreviewWidget", "3d_preview");
  xml += w("UIWidget", "select_character_import_widget",
           w("UILabel", "curr_avatar_import_lbl") + w("UILabel", "show_level_import_lbl") +
               w("UIEdit", "name_import_edit") + w("UIButton", "prev_avatar_import_btn") +
               w("UIButton", "next_avatar_import_btn"));
  // Only the middle of each name is listed: "male" ends up as dlg_create_load_avatar_male_btn.
  for (const char* b : {"prev_avatar", "next_avatar", "prev_templateavatar", "next_templateavatar", "prev_head",
                        "next_head", "new_avatar", "character_list", "templates", "delete_avatar", "import", "male",
                        "female"}) {
    xml += w("UIButton", std::string(b) + "_btn");
  }
  return xml + "</Children></UIWidget>\n";
}

// Owns the whole setting of the skirmish case for its lifetime: the temporary tree, the working
// folder and the opened pak. All of these belong to the process, and the folder name differs only
// by process id, so two instances must not live at the same time.
class CSkirmishMapFolder {
 public:
  // Serves both as the number of pak entries written and as the count the benchmark expects the
  // menu to list.
  static constexpr int kMaps = 50;

  CSkirmishMapFolder()
      : m_root(std::filesystem::temp_directory_path() / ("mb2bench_skirmish_" + std::to_string(::getpid()))),
        m_old(std::filesystem::current_path()) {
    std::filesystem::create_directories(m_root / "base/ui/dialogs");
    std::ofstream(m_root / "base/ui/dialogs/pg_menu_skirmish_setup.xml") << SkirmishLayout();
    std::ofstream(m_root / "avatar.xml") << AvatarPanelLayout();
    // One map as the menu reads it: its team setups and its description.
    CLogTeamSetup teams("setup");
    // Four teams of one slot each, named Team1 to Team4. The first slot differs from the other
    // three in its third value (3 against 2), and the loop index goes in as the fourth. The team
    // is looked up by the number AddTeam returned, not by the index.
    for (int t = 0; t < 4; ++t) {
      const uint8_t number = teams.AddTeam("Team" + std::to_string(t + 1), 1);
      teams.TeamGet(number).Slots.push_back(SLogTeamSlot{"pl", 1, t == 0 ? 3u : 2u, static_cast<uint8_t>(t), "kit"});
    }
    const std::filesystem::path one = m_root / "one.map";
    {
      // The block ends the writer's life before the file is read back below, so the bytes read are
      // the complete map.
      CCnkFileOutput out(one.string(), 0, 1, false);
      CLogTeamSetupList list;
      list.Add(teams);
      list.Save(out);
      CLogMapDescription description;
      description.SetTitle("map_title");
      description.SetPreview({128, 128, LogBlankTga(128, 128)});
      description.Save(out);
      out.Close();
    }
    // The map is built once and its bytes are reused for every pak entry, so map_0 to map_49
    // differ in name only and the set-up cost stays small.
    std::ifstream in(one, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CTestPakWriter writer;
    for (int i = 0; i < kMaps; ++i) writer.Add("base\\map\\PVP\\map_" + std::to_string(i) + ".map", bytes);
    writer.Write((m_root / "maps.pak").string());
    // From here on relative paths such as base/ui/dialogs resolve inside the temporary folder. The
    // menu is given no folder, so this has to happen before one is built.
    std::filesystem::current_path(m_root);
    CFsPakFiles::Instance()->OpenPakFile((m_root / "maps.pak").string());
  }
  ~CSkirmishMapFolder() {
    // Undoes the constructor in a safe order for the file tree: the pak files are dropped and the
    // working folder is left before the tree is deleted. The error_code overload keeps a failed
    // removal from throwing out of a destructor.
    CFsPakFiles::Destroy();
    std::filesystem::current_path(m_old);
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_old;
};

// Times the menu's constructor. The folder is declared first, so it is destroyed last, after the
// toolkit has been shut down.
void BM_SkirmishSetupOpensWith50PakMaps(benchmark::State& state) {
  CSkirmishMapFolder folder;
  CUiCountingSurface surface;
  UISetDrawSurface(&surface);
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  const CGUIFactory gui;
  // The layouts mix GUI controls with plain UI ones, so the GUI factory's classes are added to the
  // desktop's factory before the first menu is built.
  CUIDesktop::Instance()->GetFactory().CopyClasses(gui);
  size_t listed = 0;
  for (auto _ : state) {
    // Created on the heap so that its destruction can be placed inside the paused stretch; a local
    // object would be torn down on the clock.
    auto* menu = new CPGMenuSkirmishSetup(nullptr, nullptr, kPGMenuSingleplayer, 0);
    listed = menu->GetMapButtons().size();
    state.PauseTiming();
    delete menu;
    state.ResumeTiming();
  }
  ShutdownUIToolkit();
  // The surface is a local object, so the global pointer to it is cleared before it goes out of
  // scope, and only after the toolkit has shut down.
  UISetDrawSurface(nullptr);
  // A menu that finds too few maps would look fast; the mismatch turns the result into an error
  // instead.
  if (listed != CSkirmishMapFolder::kMaps) state.SkipWithError(("listed " + std::to_string(listed)).c_str());
}
BENCHMARK(BM_SkirmishSetupOpensWith50PakMaps)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A temporary game folder that is the working folder and the documents folder.
class CBenchGameFolder {
 public:
  // The process id keeps parallel runs apart. The last argument of setenv is 1, so a documents
  // folder already set in the environment is replaced.
  explicit CBenchGameFolder(const std::string& name)
      : m_root(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))),
        m_old(std::filesystem::current_path()) {
    std::filesystem::create_directories(m_root);
    std::filesystem::current_path(m_root);
    setenv("XDG_DOCUMENTS_DIR", m_root.string().c_str(), 1);
  }
  ~CBenchGameFolder() {
    std::filesystem::current_path(m_old);
    // Drops the file system object together with the folder it worked in, so the next case does
    // not inherit it.
    CFsFileSystem::Destroy();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  const std::filesystem::path& Root() const { return m_root; }

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_old;
};

// --- replays -----------------------------------------------------------------------------

constexpr int kReplays = 100;
constexpr uint32_t kStepsPerReplay = 36000;  // one hour at 10 steps a second

// Appends the lowest byte first whatever the host's byte order: 36,000 is 0x8CA0 and goes out as
// A0 8C 00 00.
void AppendU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Needs the bench folder to be the working folder already, because the dialog's layout is written
// to a relative path.
void WriteReplays() {
  const std::string folder = CPGDialogReplays::GetReplaysFolder();
  std::filesystem::create_directories(folder);
  std::string records;
  // Each record is 9 bytes (step, a second number, one zero byte), so a replay carries 324,000
  // bytes of records and the hundred together about 32 MB. Steps start at 1, which makes the last
  // one equal to kStepsPerReplay.
  for (uint32_t step = 1; step <= kStepsPerReplay; ++step) {
    AppendU32(records, step);
    AppendU32(records, 1);
    records.push_back('\0');
  }
  const SGameSetup setup;
  for (int i = 0; i < kReplays; ++i) {
    const std::string path = folder + "replay_" + std::to_string(i) + ".zrv";
    {
      // The recorder only supplies the file's header. Its scope ends before the file is opened
      // again, and that opening must append: a plain output stream would truncate the header away.
      SLogMovieInfo info;
      info.FilePath = path;
      info.MapName = "base/map/PVP/Arena_" + std::to_string(i % 7) + ".map";
      info.Setup = &setup;
      CLogMovieRecorder header(info);
    }
    std::ofstream(path, std::ios::binary | std::ios::app) << records;
  }
  std::filesystem::create_directories("base/ui/dialogs");
  std::ofstream("base/ui/dialogs/pg_dialog_replays.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Dialog name=\"pg_dialog_replays\" width=\"840\" height=\"500\"><Children>"
         "<UIListView name=\"pg_dialog_replays_view\" pos_y=\"60\" width=\"800\" height=\"360\"/>"
         "<UIButton name=\"pg_dialog_replays_play_btn\" width=\"100\" height=\"40\"/>"
         "<UIButton name=\"pg_dialog_replays_delete_btn\" width=\"100\" height=\"40\"/>"
         "<UIButton name=\"pg_dialog_replays_close_btn\" width=\"100\" height=\"40\"/>"
         "</Children></Dialog>\n";
}

// Unlike the skirmish case, the dialog is a local object, so both its construction and its
// destruction are timed.
void BM_ReplaysDialogOverHundredHourLongReplays(benchmark::State& state) {
  CBenchGameFolder game("mb2bench_replays");
  WriteReplays();
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  size_t listed = 0;
  for (auto _ : state) {
    CPGDialogReplays dialog(nullptr, nullptr);
    listed = dialog.GetEntries().size();
    benchmark::DoNotOptimize(listed);
  }
  ShutdownUIToolkit();
  if (listed != kReplays) state.SkipWithError(("listed " + std::to_string(listed) + " replays").c_str());
  // Makes the items per second read as replays per second.
  state.SetItemsProcessed(int64_t(state.iterations()) * kReplays);
}
BENCHMARK(BM_ReplaysDialogOverHundredHourLongReplays)->Unit(benchmark::kMillisecond);

// --- avatar scan -------------------------------------------------------------------------

constexpr int kSavegames = 20;
constexpr uint32_t kMapStateBytes = 10 * 1024 * 1024;

// Savegames as the campaign writes them: the party, and one stored map of
// 10 MB that does not compress.
std::vector<std::string> WriteSavegames() {
  // The fixed seed gives the same bytes in each run. Random bytes matter here: a buffer left at
  // zero would pack to almost nothing and the size check in the benchmark would stop the case.
  std::vector<uint8_t> state(kMapStateBytes);
  std::mt19937 random(7);
  for (uint8_t& b : state) b = static_cast<uint8_t>(random());
  std::vector<std::string> paths;
  for (int i = 0; i < kSavegames; ++i) {
    const std::string name = "Hero" + std::to_string(i) + "~Map1.sav";
    // One writer per savegame: the party chunk and the map chunk are each begun and ended before
    // Pack. The writer takes the bare file name, while the returned path has the save folder in
    // front.
    CLogSaveGameWriter writer(name);
    CRPGData party;
    party.GetAvatar().SetName(u"Hero");
    CCnkFileOutput& rpg = *writer.GetRPGDataOutput();
    party.Save(*rpg.BeginChunk(kLogChunkSaveGameRPGData, 0, 1));
    rpg.EndChunk();
    CCnkFileOutput& map = *writer.GetMapStateOutput("Map1");
    map.BeginChunk(1, 0, 1, kMapStateBytes)->Write(state.data(), kMapStateBytes);
    map.EndChunk();
    writer.Pack();
    paths.push_back(GetSaveFolder() + name);
  }
  return paths;
}

// Only the reading is timed; writing the savegames comes before the loop.
void BM_AvatarScanOfTwentyTenMegabyteSavegames(benchmark::State& state) {
  CBenchGameFolder game("mb2bench_avatars");
  const std::vector<std::string> paths = WriteSavegames();
  // Looking at the first file is enough, as all are built alike. After SkipWithError the loop
  // below runs no iterations, so no time is reported for files that are too small.
  if (std::filesystem::file_size(paths[0]) < kMapStateBytes) state.SkipWithError("savegames smaller than 10 MB");
  for (auto _ : state) {
    // What the scan does for each listed avatar file.
    for (const std::string& path : paths) benchmark::DoNotOptimize(LogReadSaveGameParty(path));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSavegames);
}
BENCHMARK(BM_AvatarScanOfTwentyTenMegabyteSavegames)->Unit(benchmark::kMillisecond);

}  // namespace
