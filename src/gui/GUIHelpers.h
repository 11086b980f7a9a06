#pragma once
// Helpers the menus and the in-game interface share: which content is
// installed, the menu music, map titles, the newest campaign savegame and the
// avatar used last. They keep no state.

#include <cstdint>
#include <string>

struct SFsDirectoryEntry;
class CUIDialog;
template <class A1, class A2>
class CBaseDelegate2;
enum EMessageBoxResult : int32_t;

// Map folders of GetMapTitle.
enum EMapFolder : int32_t {
  kMapFolderBasePvp = 0,
  kMapFolderAddon1Pvp = 1,
  kMapFolderAddon2Pvp = 2,
  kMapFolderModPvp = 3,
  kMapFolderBaseCoop = 4,
  kMapFolderAddon1Coop = 5,
  kMapFolderAddon2Coop = 6,
  kMapFolderModCoop = 7,
  kMapFolderBaseCampaign = 8,
  kMapFolderAddon1Campaign = 9,
  kMapFolderAddon2Campaign = 10,
  kMapFolderModCampaign = 11,
  kMapFolderCaller = 12,
  kMapFolderAddon2Dom = 13,
};

// Content and configuration.
bool IsAddon1Installed();   // "./addon1/data/addon1.xml" exists
bool IsAddon2Installed();   // "./addon2/data/addon2.xml"
bool IsModInstalled();      // "./mod/data/mod.xml"
bool IsDebugModeEnabled();  // "./dbg.dat"
// The menu theme of the newest installed content.
std::string GetMenuMusicTrack();
int32_t IsExtendedTooltipsEnabled();
// "gui" / "last_used_campaign_avatar" (or "last_used_coop_avatar"), as UTF-8.
void SaveLastUsedAvatar(const std::u16string& avatarName, bool cooperative);

// The folder of a map-folder kind ("" for an unknown one).
std::string GetMapFolder(int32_t kind, const std::string& callerFolder);
// The map's title: looked for in the kind's folder, then in the QA,
// !Scripttest and test folders of the base game; the localized title of its
// description, else its file name without folder and extension. A map found
// nowhere gives the name as given; one that cannot be read is logged and
// gives its file name.
std::u16string GetMapTitle(const std::string& mapFile, int32_t kind, const std::string& callerFolder = "");

// The full path of the newest campaign savegame (a "*.sav" with "~" in its
// name, in the campaign save folders of the installed content) whose name
// starts with the prefix; "" when there is none or anything fails.
std::string GetNewestSavegame(const std::string& prefix = "");
// Newest first: a's last write is later than b's.
bool IsNewerFileEntry(const SFsDirectoryEntry& a, const SFsDirectoryEntry& b);

// A modal message box on the desktop with these (localized) texts and buttons
// (EMessageBoxButtons); the answer goes to `result` when given.
void GUIShowMessageBox(const std::u16string& caption, const std::u16string& text, int32_t buttons,
                       const CBaseDelegate2<CUIDialog*, EMessageBoxResult>* result = nullptr);
// The title of the map file at `path` (its description's title tag,
// localized), else the file name of `path` without folder and extension.
std::u16string GUIReadMapTitle(const std::string& path);
