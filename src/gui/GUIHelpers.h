#pragma once
// Helpers the menus and the in-game interface share: which content is
// installed, the menu music, map titles, the newest campaign savegame and the
// avatar used last. They keep no state.

#include <cstdint>
#include <string>

struct SFsDirectoryEntry;
class CGUIMouseToolScroll;
class CGUISelection;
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
// Whether the avatar's name followed by `tail` can name a savegame (or a
// pattern of them) inside a campaign folder. The name comes from savegame
// data: one with a separator, "..", ":", a control character or a wildcard,
// or such a tail, is refused with a log line.
bool CanNameSavegame(const std::u16string& avatarName, const std::string& tail = "");
// Newest first: a's last write is later than b's.
bool IsNewerFileEntry(const SFsDirectoryEntry& a, const SFsDirectoryEntry& b);

// ---- The running game's interface ----------------------------------------

class CRPGData;
class CRPGFigureBase;
class CGdEntity;
struct SGdEntityRef;

// Party slots of a campaign party: 0 the avatar, 1 to 7 the heroes of hero
// slots 0 to 6. Slots above 7 address nobody.
bool HasPartyMember(uint32_t slot, const CRPGData& data);
// The member's record; null for an empty hero slot and for slots above 7.
const CRPGFigureBase* GetPartyMember(const CRPGData& data, uint32_t slot);
// 0 for an empty hero slot and for slots above 7.
uint16_t GetRPGFigureLevel(uint32_t slot, const CRPGData& data);
// The member's skill points left, from the player's role-playing data; 0 for
// no player (or no data), an empty hero slot and slots above 7.
uint16_t GetPartySkillPointsLeft(const class CGdPlayerBase* player, uint32_t slot);
// The avatar's own name, a hero's localized unit name; empty for an empty
// hero slot, a slot above 7 and a hero template the database does not know.
std::u16string GetPartyMemberName(uint32_t slot, const CRPGData& data);

// Each 8-bit channel (1 - t) * a + t * b, truncated.
uint32_t LerpColour(uint32_t a, uint32_t b, float t);
// Red at 0, yellow at half, green at full; the ratio is held to 0..1 so that
// health above its maximum (or below 0) cannot wrap the channels.
uint32_t GetHealthColor(float value, float maximum);

// Green for the viewer's own figures and buildings, light grey for friends
// and neutrals, red for enemies; white when the reference names no entity.
uint32_t GetEntityLabelColour(const SGdEntityRef& entity, const CGdEntity& viewer);

// The visual terrain's fog-of-war grid as the interface reads it: 4-byte
// cells, row by row.
struct SGUIFogOfWarGrid {
  float xFactor = 0;  // cells per world unit
  float zFactor = 0;
  uint32_t width = 0;  // 0 while the grid holds no data
  uint32_t height = 0;
  // Row-major planes of one byte a cell: explored, and shown now.
  const uint8_t* explored = nullptr;
  const uint8_t* shown = nullptr;
  uint32_t cellCount = 0;
};
enum EGUIFogFlags : uint32_t { kGUIFogExplored = 0x10, kGUIFogInSight = 0x08 };
// The flags of the cell under the point; 0 outside the grid. The cell is
// held to the last row and column, never one past them.
uint32_t GetFogOfWarFlagsAt(const SGUIFogOfWarGrid& grid, float x, float z);

// The command group of an order to the selection. While the player steers
// the avatar directly it takes no part; 0xFFFF (no order) when the steered
// avatar is all that is selected. A null tool changes nothing.
uint16_t GetSelectionCommandGroup(CGUISelection& selection, const CGUIMouseToolScroll* tool);

// A modal message box on the desktop with these (localized) texts and buttons
// (EMessageBoxButtons); the answer goes to `result` when given.
void GUIShowMessageBox(const std::u16string& caption, const std::u16string& text, int32_t buttons,
                       const CBaseDelegate2<CUIDialog*, EMessageBoxResult>* result = nullptr);
// The title of the map file at `path` (its description's title tag,
// localized), else the file name of `path` without folder and extension.
std::u16string GUIReadMapTitle(const std::string& path);
