#pragma once
// The replay list over the main menu: the kept recordings of the replays
// folder with their date, map, length and the recording player's avatar,
// sortable by each column; a replay is deleted after a question or handed to
// the main menu to play. Only the replay header and the file time are read.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIDialog.h"

class CPGLayoutFile;
class CPGMenuMain;
class CUIButton;
class CUIListView;
struct SGameSetup;

enum EReplaySortMode : uint32_t {
  kReplaySortDateOldest = 0,
  kReplaySortDateNewest = 1,
  kReplaySortMapAscending = 2,
  kReplaySortMapDescending = 3,
  kReplaySortLengthShortest = 4,
  kReplaySortLengthLongest = 5,
  kReplaySortAvatarAscending = 6,
  kReplaySortAvatarDescending = 7,
};

struct SReplayMovieEntry {
  int32_t rowId = -1;
  CUIButton* dateCell = nullptr;  // not owned
  std::string fileName;           // with extension, without folder
  std::string mapPath;            // as the header stores it
  std::u16string mapTitle;
  uint32_t length = 0;  // the last recorded step
  int64_t date = 0;     // last write, seconds since 1970 UTC
  std::u16string avatarName;
  uint8_t product = 1;
  EReplaySortMode sortMode = kReplaySortDateNewest;
};

class CPGDialogReplays final : public CUIDialog {
 public:
  // Chooses its normal or wide layout itself. `owner` starts the chosen
  // replay (null: the dialog only reports result 0).
  CPGDialogReplays(CUIWidget* parent, CPGMenuMain* owner);
  ~CPGDialogReplays() override;

  void ScanReplays();
  void FillList();
  void SetSortMode(EReplaySortMode mode);
  void PlayReplay(int32_t rowId);
  const std::vector<SReplayMovieEntry>& GetEntries() const { return m_entries; }
  CUIListView* GetListView() const { return m_list; }

  void OnPlayClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnRowDoubleClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDeleteClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDeleteConfirmed(CUIDialog* dialog, EMessageBoxResult result);
  void OnCloseClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDateColumnClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnMapColumnClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnDurationColumnClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnAvatarColumnClicked(CUIWidget* sender, const CUIMouseEvent* e);

  // The map's title, else its file name without folder and extension. Only
  // relative paths below the data roots are opened: the path comes from a
  // replay file.
  static std::u16string GetMapDisplayName(const std::string& mapPath);
  static std::u16string GetAvatarName(const SGameSetup& setup);
  static uint8_t GetProduct(const SGameSetup& setup);
  static std::u16string FormatDate(int64_t time);
  static std::u16string FormatDuration(uint32_t steps);
  // The user folder's "replays/".
  static std::string GetReplaysFolder();

 private:
  CPGDialogReplays(CPGLayoutFile&& layout, CPGMenuMain* owner);
  void BindWidgets(const std::string& layout);
  void CreateColumns();
  void SortEntries();
  void ColumnClicked(EReplaySortMode descending, EReplaySortMode ascending);
  SReplayMovieEntry* FindEntry(int32_t rowId);

  CPGMenuMain* m_owner;
  std::vector<SReplayMovieEntry> m_entries;
  CUIListView* m_list = nullptr;
  EReplaySortMode m_sortMode = kReplaySortDateNewest;
};
