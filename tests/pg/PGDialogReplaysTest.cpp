// The replays dialog: which files it lists, their cells, the sort headers,
// deleting with the question, and playing through the main menu.
#include <gtest/gtest.h>

#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PgTestShell.h"
#include "gui/GUIGameWidget.h"
#include "log/LogGameSetup.h"
#include "log/LogMovie.h"
#include "pg/PGDialogReplays.h"
#include "pg/PGMenuMain.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

// Each test writes its replay files first and then calls Open(), which starts the shell and clicks
// through to the dialog. The tests call the handlers directly and compare the dialog's entries,
// rows and message boxes with the files on disk. Distinct file times keep the newest-first order
// predictable, so a test can pick an entry by its place.
class PgReplaysTest : public PgShellTest {
 protected:
  PgReplaysTest() {
    game.WriteTexts({{"MapTitleArena", u"Arena"}, {"MapTitleZone", u"Zone"}});
    game.WriteMap("base/map/PVP/Arena.map", "MapTitleArena");
    game.WriteMap("base/map/PVP/Zone.map", "MapTitleZone");
    game.WriteMap("base/map/PVP/Untitled.map", "");
    EXPECT_TRUE(CResMain::LoadAtStartup());  // as the application does before the pre-game
  }

  // The folder is created on each call, so a test can write into it before any dialog exists; an
  // existing folder is left alone. Callers append a bare file name, so the path has to end in a
  // separator.
  static std::string Folder() {
    std::filesystem::create_directories(CPGDialogReplays::GetReplaysFolder());
    return CPGDialogReplays::GetReplaysFolder();
  }
  // A replay of `steps` steps on the map, last written `time` (seconds since 1970).
  static void Replay(const std::string& name, const std::string& map, uint32_t steps, int64_t time,
                     const SGameSetup& setup = SGameSetup()) {
    // The inner block destroys the recorder before Touch runs. A write on closing would otherwise
    // move the file's time to now and upset the order by date.
    const std::string path = Folder() + name;
    {
      SLogMovieInfo info;
      info.FilePath = path;
      info.MapName = map;
      info.Setup = &setup;
      CLogMovieRecorder recorder(info);
      // One record is enough for any length, because the length shown comes from the step number
      // and not from the number of records. With zero steps no step record is written.
      if (steps) recorder.WriteStep(steps, 1, reinterpret_cast<const uint8_t*>("x"));
    }
    Touch(path, time);
  }
  static void Touch(const std::string& path, int64_t time) {
    utimbuf times{static_cast<time_t>(time), static_cast<time_t>(time)};
    utime(path.c_str(), &times);
  }
  // Bytes of a file with one i32 replaced.
  static void PatchI32(const std::string& name, size_t offset, int32_t value) {
    // Opening for both reading and writing keeps the rest of the file; output alone would truncate
    // it. The bytes go out lowest first, so 199 becomes C7 00 00 00.
    std::fstream f(Folder() + name, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    for (int i = 0; i < 4; ++i) f.put(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
  }
  static SGameSetup WithAvatar(const std::u16string& avatar) {
    SGameSetup setup;
    CRPGData party;
    party.GetAvatar().SetName(avatar);
    setup.Players.emplace_back("Human", SGameSetup::kDefaultLocalPlayer, 0, 0, 0, 1, 1, party);
    return setup;
  }

  // Open calls Start itself, so a test that opens twice has to call Stop in between. A missing
  // dialog is recorded as a failure and returned as null, which is why callers assert on the
  // result before using it.
  CPGDialogReplays* Open() {
    Start();
    Frame();
    main = static_cast<CPGMenuMain*>(Menu());
    main->OnReplaysClicked(nullptr, nullptr);
    auto* dialog = dynamic_cast<CPGDialogReplays*>(Find("pg_dialog_replays"));
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  static std::vector<std::string> Files(const CPGDialogReplays& d) {
    std::vector<std::string> names;
    for (const auto& e : d.GetEntries()) names.push_back(e.fileName);
    return names;
  }
  // Looks only at the desktop's direct children and returns the last message box among them, or
  // null when there is none.
  CUIMessageBoxDialog* Box() {
    CUIMessageBoxDialog* box = nullptr;
    for (CUIWidget* child : Desktop().GetChildren()) {
      if (auto* b = dynamic_cast<CUIMessageBoxDialog*>(child)) box = b;
    }
    return box;
  }
  // Chooses the row of the entry at that place.
  static void Choose(CPGDialogReplays& d, size_t index) {
    // The entry's rowId links it to its list row. The index is a place in the current sort order
    // and must be below the number of entries.
    d.GetListView()->SelectEntry(d.GetListView()->GetRowWidget(d.GetEntries()[index].rowId));
  }

  CPGMenuMain* main = nullptr;
};

}  // namespace

TEST_F(PgReplaysTest, OnlyGoodReplaysOfThisGameAreListedAndAddon1OnesOnlyWithTheAddon) {
  Replay("good.zrv", "base/map/PVP/Arena.map", 10, 1000);
  std::ofstream(Folder() + "short.zrv") << "ZRV123456789";  // 12 bytes
  Replay("magic.zrv", "base/map/PVP/Arena.map", 10, 1000);
  // Four bytes are replaced from offset 0, so this also overwrites the first byte of the number at
  // offset 3 that the next replay patches. The number at offset 7 is untouched.
  PatchI32("magic.zrv", 0, 0x41414141);
  Replay("format.zrv", "base/map/PVP/Arena.map", 10, 1000);
  PatchI32("format.zrv", 3, 199);
  Replay("version.zrv", "base/map/PVP/Arena.map", 10, 1000);
  PatchI32("version.zrv", 7, 85917);
  Replay("cut.zrv", "base/map/PVP/Arena.map", 10, 1000);  // its step record cut short
  // Only the tail is lost and the start of the file stays intact, so leaving this one out takes
  // more than a check of the first fields.
  std::filesystem::resize_file(Folder() + "cut.zrv", std::filesystem::file_size(Folder() + "cut.zrv") - 2);
  // The setup is what ties this replay to the addon: the header test lists a replay on the same
  // Zone map without any addon installed.
  Replay("addon.zrv", "base/map/PVP/Zone.map", 10, 2000, WithAvatar(u"Rob"));
  std::ofstream(game.UserFolder() + "movie.zrv") << "";  // the running recording
  // This complete replay lies one level above the replays folder and must stay out of the list.
  Replay("../movie.zrv", "base/map/PVP/Arena.map", 10, 1000);

  CPGDialogReplays* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Files(*d), std::vector<std::string>{"good.zrv"});
  Desktop().RemoveChild(d, 1);

  game.Install("addon1");
  Stop();
  d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Files(*d), (std::vector<std::string>{"addon.zrv", "good.zrv"}));
  const SReplayMovieEntry& addon = d->GetEntries()[0];
  EXPECT_EQ(addon.avatarName, u"Rob");
  EXPECT_EQ(addon.product, 2);
  ASSERT_NE(addon.dateCell, nullptr);
  EXPECT_NE(addon.dateCell->FindChild("pg_dialog_replay_movie_product_wgt"), nullptr);
  // The date is placed right of the icon (the test desktop has no font to measure it by).
  EXPECT_EQ(addon.dateCell->GetTextAlignHoriz(), CUIWidget::kAlignUser);
  EXPECT_EQ(d->GetEntries()[1].dateCell->GetTextAlignHoriz(), CUIWidget::kAlignCenter);
  EXPECT_EQ(d->GetEntries()[1].dateCell->FindChild("pg_dialog_replay_movie_product_wgt"), nullptr);
}

TEST_F(PgReplaysTest, CellsShowDateLengthAndTitleOrFileName) {
  // Ten steps make a second, so 36000 are an hour and 600 a minute. The remaining 35 steps are 3.5
  // seconds, cut down to 03 in the cell.
  Replay("long.zrv", "base/map/PVP/Untitled.map", 4 * 36000 + 2 * 600 + 35, 1000);
  // 3600000 / 36000 is 100 hours: the hours neither wrap at 24 nor stop at two digits. No map file
  // of this name is written, so the title falls back to the file name.
  Replay("missing.zrv", "base/map/PVP/P500_Dream.map", 3600000, 2000);
  Replay("outside.zrv", "/etc/Arena.map", 1, 3000);
  CPGDialogReplays* d = Open();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetEntries().size(), 3u);
  EXPECT_EQ(d->GetEntries()[2].mapTitle, u"Untitled");
  EXPECT_EQ(d->GetEntries()[1].mapTitle, u"P500_Dream");
  EXPECT_EQ(d->GetEntries()[0].mapTitle, u"Arena");  // the file name; the absolute path is never opened
  CUIListView& list = *d->GetListView();
  EXPECT_EQ(list.GetCell(d->GetEntries()[2].rowId, 1)->GetText(), u"04:02:03");
  EXPECT_EQ(list.GetCell(d->GetEntries()[1].rowId, 1)->GetText(), u"100:00:00");
  EXPECT_EQ(list.GetCell(d->GetEntries()[2].rowId, 0)->GetText(), u"Untitled");
  EXPECT_EQ(CPGDialogReplays::GetMapDisplayName("base/map/PVP/Zone.map"), u"Zone");

  const char* tz = std::getenv("TZ");
  // The value is copied because the setenv below may invalidate the pointer from getenv.
  // Afterwards tz only tells whether the variable was set at all.
  const std::string saved = tz ? tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(CPGDialogReplays::FormatDate(1261677909), u"24.12.2009 18:05:09");
  // Restoring the zone, or unsetting it if it was unset, keeps the change from reaching later
  // tests in the same process.
  if (tz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST_F(PgReplaysTest, HeadersToggleTheirOrders) {
  Replay("a.zrv", "base/map/PVP/Arena.map", 30, 1000);
  Replay("b.zrv", "base/map/PVP/Zone.map", 10, 3000);
  Replay("c.zrv", "base/map/PVP/Untitled.map", 20, 2000);
  CPGDialogReplays* d = Open();
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* header;
    std::vector<std::string> order;
  } cases[] = {
      {nullptr, {"b.zrv", "c.zrv", "a.zrv"}},  // newest first
      {"pg_dialog_replay_date_btn", {"a.zrv", "c.zrv", "b.zrv"}},
      {"pg_dialog_replay_date_btn", {"b.zrv", "c.zrv", "a.zrv"}},
      {"pg_dialog_replay_map_btn", {"b.zrv", "c.zrv", "a.zrv"}},  // Zone, Untitled, Arena
      {"pg_dialog_replay_map_btn", {"a.zrv", "c.zrv", "b.zrv"}},
      {"pg_dialog_replay_duration_btn", {"a.zrv", "c.zrv", "b.zrv"}},  // longest first
  };
  // The cases run on one dialog and build on each other: every click starts from the order the
  // previous one left. Dates begin newest first, so the first date click already reverses them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header ? c.header : "initial");
    if (c.header) d->FindChild(c.header)->OnClick(nullptr);
    EXPECT_EQ(Files(*d), c.order);
    // The rows follow the entries.
    ASSERT_EQ(d->GetListView()->GetRowCount(), 3);
  }
}

TEST_F(PgReplaysTest, DeleteAsksAndRemovesOneFileAndOneRow) {
  Replay("a.zrv", "base/map/PVP/Arena.map", 1, 1000);
  Replay("b.zrv", "base/map/PVP/Arena.map", 1, 2000);
  Replay("c.zrv", "base/map/PVP/Arena.map", 1, 3000);
  CPGDialogReplays* d = Open();
  ASSERT_NE(d, nullptr);
  d->OnDeleteClicked(nullptr, nullptr);  // nothing chosen: no question
  EXPECT_EQ(Box(), nullptr);
  // Newest first, the entries are c, b, a, so place 1 is b.zrv.
  Choose(*d, 1);
  d->OnDeleteClicked(nullptr, nullptr);
  ASSERT_NE(Box(), nullptr);
  Box()->Close(kMessageBoxNo);
  Frame();
  EXPECT_EQ(Files(*d), (std::vector<std::string>{"c.zrv", "b.zrv", "a.zrv"}));
  EXPECT_TRUE(std::filesystem::exists(Folder() + "b.zrv"));
  // Nothing is chosen again here: the selection outlives the No answer.
  d->OnDeleteClicked(nullptr, nullptr);
  Box()->Close(kMessageBoxYes);
  Frame();
  EXPECT_EQ(Files(*d), (std::vector<std::string>{"c.zrv", "a.zrv"}));
  EXPECT_FALSE(std::filesystem::exists(Folder() + "b.zrv"));
  EXPECT_EQ(d->GetListView()->GetRowCount(), 2);
}

TEST_F(PgReplaysTest, PlayHandsTheFullPathToTheMainMenuOrSaysWhatIsMissing) {
  Replay("arena.zrv", "base/map/PVP/Arena.map", 1, 3000);
  Replay("gone.zrv", "base/map/PVP/Gone.map", 1, 2000);
  Replay("vanished.zrv", "base/map/PVP/Arena.map", 1, 1000);
  std::vector<SGUIGameStart> starts;
  CGUIGameWidget::SetStartHook([&](CGUIGameWidget&, const SGUIGameStart& s) { starts.push_back(s); });
  CPGDialogReplays* d = Open();
  ASSERT_NE(d, nullptr);
  std::vector<EMessageBoxResult> results;
  // The delegate keeps the addresses of this local spy and its method, and the spy writes through
  // to the results vector above.
  struct SSpy {
    std::vector<EMessageBoxResult>* results;
    void Take(CUIDialog*, EMessageBoxResult r) { results->push_back(r); }
  } spy{&results};
  d->SetResultDelegate(CBaseDelegateImpl2<SSpy, CUIDialog*, EMessageBoxResult>(&spy, &SSpy::Take));

  // The file goes after the dialog has listed it, so its entry is still there to choose and the
  // play click has to notice the loss.
  std::filesystem::remove(Folder() + "vanished.zrv");
  Choose(*d, 2);
  d->OnPlayClicked(nullptr, nullptr);
  ASSERT_NE(Box(), nullptr);
  // The fixture's text table holds only map titles, so the lookup answers with the missing tag's
  // name, which tells the two messages apart.
  EXPECT_EQ(Box()->GetMessage(), u"TAG NOT FOUND: PGMBReplayNotFoundText");
  Box()->Close(kMessageBoxOk);
  Frame();
  Choose(*d, 1);
  d->OnPlayClicked(nullptr, nullptr);
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetMessage(), u"TAG NOT FOUND: PGMBReplayMapNotFoundText");
  Box()->Close(kMessageBoxOk);
  Frame();
  // Both refusals leave the dialog without a result, so the same dialog can go on to play another
  // replay.
  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(results.empty());

  Choose(*d, 0);
  d->OnPlayClicked(nullptr, nullptr);
  // The hook is static and refers to the local starts vector, so it is cleared once the click has
  // been recorded.
  CGUIGameWidget::SetStartHook(nullptr);
  // No frame runs in between: the result arrives during the click itself.
  EXPECT_EQ(results, std::vector<EMessageBoxResult>{kMessageBoxOk});
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].kind, SGUIGameStart::EKind::Replay);
  EXPECT_EQ(starts[0].path, CPGDialogReplays::GetReplaysFolder() + "arena.zrv");
}
