/*
 * Lists the replays in the user's replay folder and lets the player sort, play or delete them.
 * Construction binds the widgets, creates the columns, scans the folder into m_entries and builds
 * one list row per entry. FillList writes each new row's id into its entry, and FindEntry uses
 * that id to get from a list row back to the file, so rows and entries must change together. A
 * column click sorts m_entries and rebuilds the rows without reading the folder again.
 */
#include "pg/PGDialogReplays.h"

#include <algorithm>
#include <ctime>
#include <exception>

#include "base/BaseConstants.h"
#include "base/BaseFormat.h"
#include "base/FsDirectoryListing.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogGameSetup.h"
#include "log/LogMovie.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuBase.h"
#include "pg/PGMenuMain.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIButton.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"

namespace {

using Self = CPGDialogReplays;
using ClickHandler = void (Self::*)(CUIWidget*, const CUIMouseEvent*);


// One list column: its localized heading, the names given to its two widgets, its width, the size
// part of its texture file names and the sort handler of its button.
struct SColumn {
  const char* textTag;
  const char* back;
  const char* button;
  float width;
  const char* textureSize;
  ClickHandler handler;
};

// The order here is the column order, and FillList takes cell widths from it by index: 0 date, 1
// map, 2 duration, 3 avatar. Reordering means changing FillList as well.
const SColumn kColumns[4] = {
    {"PGReplayDateColumn", "pg_dialog_replay_date_back", "pg_dialog_replay_date_btn", 178, "middle",
     &Self::OnDateColumnClicked},
    {"PGReplayMapColumn", "pg_dialog_replay_map_name_back", "pg_dialog_replay_map_btn", 221, "big",
     &Self::OnMapColumnClicked},
    {"PGReplayDurationColumn", "pg_dialog_replay_duration_back", "pg_dialog_replay_duration_btn", 152, "small",
     &Self::OnDurationColumnClicked},
    {"PGReplayAvatarColumn", "pg_dialog_replay_avatar_back", "pg_dialog_replay_avatar_btn", 221, "big",
     &Self::OnAvatarColumnClicked},
};

void BindClick(Self* self, CUIWidget& widget, ClickHandler handler) {
  widget.SetRecord<kRecClick>(CBaseDelegateImpl2<Self, CUIWidget*, const CUIMouseEvent*>(self, handler));
}

// Whether a comes before b in the mode's order.
bool Before(const SReplayMovieEntry& a, const SReplayMovieEntry& b, EReplaySortMode mode) {
  // Descending cases swap the operands instead of negating the result, so equal keys give false
  // both ways, as std::stable_sort requires. Titles and names compare by code unit, so "Zoo" comes
  // before "apple".
  switch (mode) {
    case kReplaySortDateOldest:
      return static_cast<uint64_t>(a.date) < static_cast<uint64_t>(b.date);
    case kReplaySortMapAscending:
      return a.mapTitle < b.mapTitle;
    case kReplaySortMapDescending:
      return b.mapTitle < a.mapTitle;
    case kReplaySortLengthShortest:
      return a.length < b.length;
    case kReplaySortLengthLongest:
      return b.length < a.length;
    case kReplaySortAvatarAscending:
      return a.avatarName < b.avatarName;
    case kReplaySortAvatarDescending:
      return b.avatarName < a.avatarName;
    // Newest first, and also the order for any value not listed above.
    default:
      return static_cast<uint64_t>(b.date) < static_cast<uint64_t>(a.date);
  }
}

// Makes a cell without a parent; FillList hands it to the list.
CUIButton* Cell(const char* name, const std::u16string& text, float width) {
  auto* cell = new CUIButton(name, text, SUIRect{0, 0, width, 20}, nullptr);
  cell->SetTextAlignHoriz(CUIWidget::kAlignCenter, 0);
  cell->SetFontColor(kPGMenuTextColor);
  cell->SetBackgroundColor(0x00FFFFFF);
  return cell;
}

}  // namespace

CPGDialogReplays::CPGDialogReplays(CUIWidget* /*parent*/, CPGMenuMain* owner)
    : CPGDialogReplays(CPGLayoutFile(pglayout::kReplaysDialog, UIIsWideScreen() != 0), owner) {}

CPGDialogReplays::CPGDialogReplays(CPGLayoutFile&& layout, CPGMenuMain* owner)
    : CUIDialog(nullptr, layout.Root()), m_owner(owner) {
  BindWidgets(layout.GetPath());
}

CPGDialogReplays::~CPGDialogReplays() = default;

// The order counts: the list must be found before columns are added to it, and the columns and the
// scanned entries must be there before FillList.
void CPGDialogReplays::BindWidgets(const std::string& layout) {
  BindClick(this, PGRequireWidget(*this, layout, "pg_dialog_replays_play_btn"), &Self::OnPlayClicked);
  BindClick(this, PGRequireWidget(*this, layout, "pg_dialog_replays_delete_btn"), &Self::OnDeleteClicked);
  BindClick(this, PGRequireWidget(*this, layout, "pg_dialog_replays_close_btn"), &Self::OnCloseClicked);
  m_list = &PGRequireWidget<CUIListView>(*this, layout, "pg_dialog_replays_view");
  CreateColumns();
  ScanReplays();
  FillList();
}

void CPGDialogReplays::CreateColumns() {
  for (const SColumn& column : kColumns) {
    auto* back = new CUIWidget(column.back, u"", SUIRect{0, 0, column.width, 43}, nullptr);
    back->SetBackgroundColor(0x00FFFFFF);
    auto* button = new CUIButton(column.button, GetLocalizedText(column.textTag), SUIRect{0, 0, column.width, 37}, back);
    button->SetTextAlignHoriz(kAlignCenter, 0);
    button->SetFontColor(kPGMenuTextColor);
    button->SetBackgroundColor(0xFFFFFFFF);
    const std::string texture = std::string("base/gfx/ui/main_menu/main_playback_column_") + column.textureSize;
    button->SetTexture(texture + "_up.tga", 0);
    button->SetTexture(texture + "_over.tga", 2);
    button->SetTexture(texture + "_down.tga", 3);
    BindClick(this, *button, column.handler);
    m_list->AddColumn(back);
  }
}

// The result ends in a slash, so callers append a file name directly.
std::string CPGDialogReplays::GetReplaysFolder() {
  return CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName)) + std::string(kReplayFolderName) + "/";
}

void CPGDialogReplays::ScanReplays() {
  m_entries.clear();
  const std::string folder = GetReplaysFolder();
  std::vector<SFsDirectoryEntry> files;
  try {
    files = CFsDirectoryListing(folder + "*.zrv").GetEntries();
  } catch (const std::exception&) {
    return;  // a folder that cannot be listed lists nothing
  }
  const bool addon1 = IsAddon1Installed();
  for (const SFsDirectoryEntry& file : files) {
    if (file.isFolder) continue;
    SReplayMovieEntry entry;
    entry.fileName = file.name;
    entry.date = file.lastWriteTime;
    entry.sortMode = m_sortMode;
    // Each file has its own try, so one unreadable replay does not end the scan. The entry is
    // stored last, once everything has been read.
    try {
      const std::string path = folder + file.name;
      SLogMovieInfo info;
      info.FilePath = path;
      info.Play = 1;
      CLogMoviePlayer player(info);
      entry.length = player.GetMovieLength();
      entry.mapPath = player.GetMapName();
      entry.mapTitle = GetMapDisplayName(entry.mapPath);
      const SGameSetup setup = player.GetGameSetup();
      entry.avatarName = GetAvatarName(setup);
      // Product 2 needs the add-on: without it such a replay is dropped below.
      entry.product = GetProduct(setup);
      // The reader has checked the format version; the game version must be ours.
      const bool valid = IsMovieFile(path) && player.GetGameVersion() == kLogMovieGameVersion &&
                         (entry.product != 2 || addon1);
      if (valid) m_entries.push_back(std::move(entry));
    } catch (const std::exception&) {
      // A replay that cannot be read is left out.
    }
  }
  SortEntries();
}

void CPGDialogReplays::SortEntries() {
  // Stable, so that equal keys keep the listing's order.
  const EReplaySortMode mode = m_sortMode;
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [mode](const SReplayMovieEntry& a, const SReplayMovieEntry& b) { return Before(a, b, mode); });
}

void CPGDialogReplays::FillList() {
  m_list->RemoveAllRows();
  const auto doubleClick = [this](CUIWidget* cell) {
    cell->SetRecord<kRecDoubleClick>(
        CBaseDelegateImpl2<Self, CUIWidget*, const CUIMouseEvent*>(this, &Self::OnRowDoubleClicked));
  };
  // Taken by reference, because rowId and dateCell are written back into the entry.
  for (SReplayMovieEntry& entry : m_entries) {
    CUIButton* date = Cell("pg_dialog_replay_movie_date_entry_btn", FormatDate(entry.date), kColumns[0].width);
    entry.rowId = m_list->AddRow(date);
    entry.dateCell = date;
    if (entry.product == 2) {
      constexpr float kIcon = 20;
      auto* icon = new CUIWidget("pg_dialog_replay_movie_product_wgt", u"", SUIRect{0, 0, kIcon, kIcon}, date);
      icon->SetBackgroundColor(0xFFFFFFFF);
      icon->AddInactiveArea({0, 0, kIcon, kIcon});
      icon->SetTexture("./base/gfx/ui/icon/icon_cindervault_small.tga", 0);
      // The date is centred in the room right of the icon, which would
      // otherwise cover its first digits.
      const float room = kColumns[0].width - kIcon;
      // With a column of 178 the room is 158: a date 100 wide starts at 20 + 29 = 49, and one
      // wider than 158 starts at 20, right after the icon.
      date->SetTextAlignHoriz(CUIWidget::kAlignUser, kIcon + std::max(0.0f, (room - date->GetTextWidth()) * 0.5f));
    }
    CUIButton* cells[3] = {
        Cell("pg_dialog_replay_movie_mapname_entry_btn", entry.mapTitle, kColumns[1].width),
        Cell("pg_dialog_replay_movie_duration_entry_btn", FormatDuration(entry.length), kColumns[2].width),
        Cell("pg_dialog_replay_movie_avatar_entry_btn", entry.avatarName, kColumns[3].width),
    };
    // The date cell went in with AddRow, so the index here starts at 0 for the map title.
    for (int32_t i = 0; i < 3; ++i) m_list->SetCell(cells[i], entry.rowId, i);
    doubleClick(date);
    for (CUIButton* cell : cells) doubleClick(cell);
  }
}

// Sorts the entries only; the rows keep their old order until FillList runs, which ColumnClicked
// calls next.
void CPGDialogReplays::SetSortMode(EReplaySortMode mode) {
  if (mode == m_sortMode) return;
  m_sortMode = mode;
  for (SReplayMovieEntry& entry : m_entries) entry.sortMode = mode;
  SortEntries();
}

// Repeated clicks on the map column give descending, ascending, descending; coming from another
// column it starts with descending again.
void CPGDialogReplays::ColumnClicked(EReplaySortMode descending, EReplaySortMode ascending) {
  SetSortMode(m_sortMode == descending ? ascending : descending);
  FillList();
}

void CPGDialogReplays::OnDateColumnClicked(CUIWidget*, const CUIMouseEvent*) {
  ColumnClicked(kReplaySortDateNewest, kReplaySortDateOldest);
}
void CPGDialogReplays::OnMapColumnClicked(CUIWidget*, const CUIMouseEvent*) {
  ColumnClicked(kReplaySortMapDescending, kReplaySortMapAscending);
}
void CPGDialogReplays::OnDurationColumnClicked(CUIWidget*, const CUIMouseEvent*) {
  ColumnClicked(kReplaySortLengthLongest, kReplaySortLengthShortest);
}
void CPGDialogReplays::OnAvatarColumnClicked(CUIWidget*, const CUIMouseEvent*) {
  ColumnClicked(kReplaySortAvatarDescending, kReplaySortAvatarAscending);
}

// The pointer goes into m_entries and is good only until the vector is changed or sorted. Null
// means that there is no row (-1) or that no entry has this id.
SReplayMovieEntry* CPGDialogReplays::FindEntry(int32_t rowId) {
  if (rowId == -1) return nullptr;
  const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [rowId](const SReplayMovieEntry& e) { return e.rowId == rowId; });
  return it == m_entries.end() ? nullptr : &*it;
}

void CPGDialogReplays::PlayReplay(int32_t rowId) {
  const SReplayMovieEntry* entry = FindEntry(rowId);
  if (!entry) return;
  const std::string path = GetReplaysFolder() + entry->fileName;
  CFsFileSystem* fs = CFsFileSystem::Instance();
  // The file may have gone since the folder was scanned.
  if (!fs->FileExists(path)) {
    GUIShowMessageBox(GetLocalizedText("PGMBReplayNotFoundCaption"),
                      FormatPositional(GetLocalizedText("PGMBReplayNotFoundText"), {AnsiToWide(entry->fileName)}),
                      kMessageBoxButtonsOk);
    return;
  }
  // A map outside the data roots counts as missing: the path comes from the file.
  if (!LogIsSafeMapPath(entry->mapPath) || !fs->FileExists(entry->mapPath)) {
    GUIShowMessageBox(GetLocalizedText("PGMBReplayMapNotFoundCaption"),
                      FormatPositional(GetLocalizedText("PGMBReplayMapNotFoundText"), {AnsiToWide(entry->mapPath)}),
                      kMessageBoxButtonsOk);
    return;
  }
  FireResult(kMessageBoxOk);
  if (m_owner) m_owner->StartReplay(path);
}

void CPGDialogReplays::OnPlayClicked(CUIWidget*, const CUIMouseEvent*) { PlayReplay(m_list->FindFirstRow()); }

// The row comes from the list, not from the cell that was clicked.
void CPGDialogReplays::OnRowDoubleClicked(CUIWidget*, const CUIMouseEvent*) { PlayReplay(m_list->FindFirstRow()); }

void CPGDialogReplays::OnDeleteClicked(CUIWidget*, const CUIMouseEvent*) {
  if (m_list->FindFirstRow() == -1) return;
  const CBaseDelegateImpl2<Self, CUIDialog*, EMessageBoxResult> answer(this, &Self::OnDeleteConfirmed);
  GUIShowMessageBox(GetLocalizedText("PGMBReplayDeleteCaption"), GetLocalizedText("PGMBReplayDeleteText"),
                    kMessageBoxButtonsYesNo, &answer);
}

void CPGDialogReplays::OnDeleteConfirmed(CUIDialog*, EMessageBoxResult result) {
  if (result != kMessageBoxYes) return;
  // The row is looked up afresh when the answer comes, not remembered from the click on Delete.
  const int32_t rowId = m_list->FindFirstRow();
  SReplayMovieEntry* entry = FindEntry(rowId);
  if (!entry) return;
  // If the file cannot be deleted, row and entry both stay, so the list still matches the folder.
  if (!CFsFileSystem::Instance()->DeleteFile(GetReplaysFolder() + entry->fileName)) return;
  m_list->RemoveRow(rowId);
  // The pointer's distance from the start is the index: the third entry gives 2. After the erase
  // the pointer is invalid. The other entries keep their rowId, so this relies on the remaining
  // rows keeping theirs.
  m_entries.erase(m_entries.begin() + (entry - m_entries.data()));
}

// Reports the same result as a started replay, so the delegate cannot tell the two apart by it.
void CPGDialogReplays::OnCloseClicked(CUIWidget*, const CUIMouseEvent*) { FireResult(kMessageBoxOk); }

std::u16string CPGDialogReplays::GetMapDisplayName(const std::string& mapPath) {
  // The path comes from the replay file: one that LogIsSafeMapPath refuses is not opened, and only
  // its file name is shown.
  if (LogIsSafeMapPath(mapPath)) return GUIReadMapTitle(mapPath);
  return AnsiToWide(PathGetFileName(mapPath));
}

std::u16string CPGDialogReplays::GetAvatarName(const SGameSetup& setup) {
  // When no player matches LocalPlayer the name is empty; the cell is then blank and sorts first
  // in ascending order.
  for (const SGameSetupPlayer& player : setup.Players) {
    if (player.GlobalPlayer == setup.LocalPlayer) return player.RPGData.GetAvatar().GetName();
  }
  return {};
}

uint8_t CPGDialogReplays::GetProduct(const SGameSetup& setup) { return setup.Players.empty() ? 1 : 2; }

std::u16string CPGDialogReplays::FormatDate(int64_t time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 print as 01 and 2024.
  return FormatPositional(u"%1$02d.%2$02d.%3$02d %4$02d:%5$02d:%6$02d",
                          {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min,
                           local.tm_sec});
}

// Ten steps make a second, 600 a minute and 36000 an hour. Of 45678 steps, 36000 make 1 hour, the
// other 9678 hold 16 full minutes, and the last 78 give 7 seconds: 01:16:07. Tenths are dropped.
std::u16string CPGDialogReplays::FormatDuration(uint32_t steps) {
  return FormatPositional(u"%1$02d:%2$02d:%3$02d", {steps / 36000, (steps % 36000) / 600, (steps % 600) / 10});
}
