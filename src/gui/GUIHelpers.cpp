/*
 * Answers small questions for the menus and the running game's interface: which content is
 * installed, where maps and savegames lie, what a party slot holds and which colour or fog state
 * to draw. The functions keep no state of their own; each works from its arguments, the file
 * system, the configuration or the game's registries. The installation checks feed both the menu
 * music and the savegame search, and the party functions all count slots in the same way. Missing
 * files, members or entities mostly give a neutral answer such as an empty string, null, zero or
 * white, so callers must expect these.
 */
#include "gui/GUIHelpers.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/CnkFileInput.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/FsDirectoryListing.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdFigure.h"
#include "gui/GUILocalization.h"
#include "gui/GUIMouseToolScroll.h"
#include "gui/GUISelection.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIDesktop.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

bool Exists(const std::string& path) { return CFsFileSystem::Instance()->FileExists(path); }

}  // namespace

// A product counts as installed when its marker file exists. The path is relative, so the answer
// depends on the working directory.
bool IsAddon1Installed() { return Exists("./addon1/data/addon1.xml"); }
bool IsAddon2Installed() { return Exists("./addon2/data/addon2.xml"); }
bool IsModInstalled() { return Exists("./mod/data/mod.xml"); }
bool IsDebugModeEnabled() { return Exists("./dbg.dat"); }

// The order decides: with several products installed the first match wins, so a mod's track goes
// before both add-ons.
std::string GetMenuMusicTrack() {
  if (IsModInstalled()) return "./mod/sound/00_music/mod_theme.mp3";
  if (IsAddon2Installed()) return "./addon2/sound/00_music/ze2_theme.mp3";
  if (IsAddon1Installed()) return "./addon1/sound/00_music/cv_01_cindervault.mp3";
  return "./base/sound/00_music/mb2_menu_zavazoveda.mp3";
}

int32_t IsExtendedTooltipsEnabled() { return CConfig::Instance()->GetInt("gui", "extended_tooltips", 1); }

void SaveLastUsedAvatar(const std::u16string& avatarName, bool cooperative) {
  CConfig::Instance()->SetString("gui", cooperative ? "last_used_coop_avatar" : "last_used_campaign_avatar",
                                 WideToUtf8(avatarName));
}

// Kinds 0 to 11 index the table as four products for each game mode: kind 6 is 4 + 2, the Coop
// row's third entry, addon2.
std::string GetMapFolder(int32_t kind, const std::string& callerFolder) {
  static const char* const kFolders[] = {
      ".\\base\\map\\PVP",      ".\\addon1\\map\\PVP",      ".\\addon2\\map\\PVP",      ".\\mod\\map\\PVP",
      ".\\base\\map\\Coop",     ".\\addon1\\map\\Coop",     ".\\addon2\\map\\Coop",     ".\\mod\\map\\Coop",
      ".\\base\\map\\Campaign", ".\\addon1\\map\\Campaign", ".\\addon2\\map\\Campaign", ".\\mod\\map\\Campaign",
  };
  // The table is asked first, so the special kinds below are reached only with values outside 0 to
  // 11.
  if (kind >= 0 && kind < 12) return kFolders[kind];
  if (kind == kMapFolderCaller) return callerFolder;
  if (kind == kMapFolderAddon2Dom) return ".\\addon2\\map\\Dom";
  return "";
}

std::u16string GetMapTitle(const std::string& mapFile, int32_t kind, const std::string& callerFolder) {
  const std::string folder = GetMapFolder(kind, callerFolder);
  // An unknown kind has to leave the path empty; joining it anyway would look for the file in the
  // drive's root.
  std::string path = folder.empty() ? std::string() : folder + "\\" + mapFile;
  if (path.empty() || !Exists(path)) {
    path.clear();
    for (const char* fallback : {".\\base\\map\\QA", ".\\base\\map\\!Scripttest", ".\\base\\map\\test"}) {
      const std::string candidate = std::string(fallback) + "\\" + mapFile;
      if (Exists(candidate)) {
        path = candidate;
        break;
      }
    }
  }
  // Found nowhere, the map is still listed, under its bare file name.
  if (path.empty()) return AnsiToWide(mapFile);
  return GUIReadMapTitle(path);
}

std::u16string GUIReadMapTitle(const std::string& path) {
  try {
    CCnkFileInput container(path);
    const CLogMapDescription description(container);
    // The description's title is a key for the localization. An empty key or an empty translation
    // falls through to the file name at the end.
    if (!description.GetTitle().empty()) {
      std::u16string title = GetLocalizedText(description.GetTitle());
      if (!title.empty()) return title;
    }
  } catch (const std::exception& e) {
    // One damaged map must not take the menu that lists it down.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Map %s cannot be read: %s", path.c_str(), e.what());
  }
  return AnsiToWide(PathGetFileName(path));
}

void GUIShowMessageBox(const std::u16string& caption, const std::u16string& text, int32_t buttons,
                       const CBaseDelegate2<CUIDialog*, EMessageBoxResult>* result) {
  CUIDesktop* desktop = CUIDesktop::Instance();
  CUIMessageBoxDialog* box = result ? new CUIMessageBoxDialog(desktop, caption, text, buttons, 0, *result)
                                    : new CUIMessageBoxDialog(desktop, caption, text, buttons, 0);
  box->SetModal(1);
}

// Gathers the matching saves of all installed products and returns the full path of the one
// written last, or an empty string when there is none.
std::string GetNewestSavegame(const std::string& prefix) {
  try {
    const std::pair<uint32_t, bool> contents[] = {
        {1u, true}, {2u, IsAddon1Installed()}, {4u, IsAddon2Installed()}, {8u, IsModInstalled()}};
    std::vector<std::pair<int64_t, std::string>> saves;
    for (const auto& [product, installed] : contents) {
      if (!installed) continue;
      const std::string folder = GetSaveFolder() + GetCampaignSaveFolder(product) + "\\";
      // The prefix goes into the pattern as it is, so a wildcard in it would match other saves
      // too.
      const CFsDirectoryListing listing(folder + prefix + "*.sav");
      for (const SFsDirectoryEntry& e : listing.GetEntries()) {
        if (e.isFolder || e.name.find('~') == std::string::npos) continue;
        saves.emplace_back(e.lastWriteTime, folder + e.name);
      }
    }
    // Ascending and stable, so the newest is at the back. Of two saves with equal times, the one
    // collected later wins.
    std::stable_sort(saves.begin(), saves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return saves.empty() ? std::string() : saves.back().second;
  } catch (const std::exception&) {
    // An error in one folder also drops what the earlier folders gave.
    return {};
  }
}

// The name checks report a bad name by throwing; the catch turns that into a log entry and false.
// Only the avatar's part is tested for wildcards here.
bool CanNameSavegame(const std::u16string& avatarName, const std::string& tail) {
  const std::string avatar = WideToUtf8(avatarName);
  try {
    LogCheckMapStateName(avatar);
    LogCheckMapStateName(tail);
    if (avatar.find_first_of("*?") != std::string::npos) throw std::runtime_error("a wildcard in \"" + avatar + "\"");
    return true;
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "No savegame for this avatar: %s", e.what());
    return false;
  }
}

// Puts the newest first when used for sorting. Equal times give false both ways, as a strict
// ordering requires.
bool IsNewerFileEntry(const SFsDirectoryEntry& a, const SFsDirectoryEntry& b) {
  return a.lastWriteTime > b.lastWriteTime;
}

// ---- The running game's interface ----------------------------------------

namespace {

// Slot 0 is the avatar and slots 1 to 7 are heroes 0 to 6, hence the slot - 1 below.
constexpr uint32_t kLastPartySlot = 7;

}  // namespace

bool HasPartyMember(uint32_t slot, const CRPGData& data) {
  if (slot == 0) return true;
  // The range is tested before the cast to 16 bits: slot 65537 would otherwise be cut down to hero
  // 0.
  return slot <= kLastPartySlot && data.HasHero(static_cast<uint16_t>(slot - 1));
}

const CRPGFigureBase* GetPartyMember(const CRPGData& data, uint32_t slot) {
  if (slot == 0) return &data.GetAvatar();
  // Slots above 7 used to answer hero 0, which let a wrong slot act on a
  // member nobody asked for.
  if (slot > kLastPartySlot) return nullptr;
  return data.FindHero(static_cast<uint16_t>(slot - 1));
}

uint16_t GetRPGFigureLevel(uint32_t slot, const CRPGData& data) {
  const CRPGFigureBase* member = GetPartyMember(data, slot);
  return member ? member->GetLevel() : 0;
}

uint16_t GetPartySkillPointsLeft(const CGdPlayerBase* player, uint32_t slot) {
  const auto* data = player ? dynamic_cast<const CRPGData*>(player->GetRPGData()) : nullptr;
  const CRPGFigureBase* member = data ? GetPartyMember(*data, slot) : nullptr;
  return member ? member->GetSkillPointsLeft() : 0;
}

std::u16string GetPartyMemberName(uint32_t slot, const CRPGData& data) {
  const CRPGFigureBase* member = GetPartyMember(data, slot);
  if (!member) return {};
  // The avatar carries its own name; only heroes are named through their template.
  if (slot == 0) return member->GetName();
  // The template comes from a savegame: an unknown one names nobody.
  if (!CResMain::HasInstance() || !CResMain::Instance()->UnitExistsHero(member->GetTemplate())) return {};
  // The localized name, not the record's own (untranslated) one.
  return CResMain::Instance()->UnitGetHero(member->GetTemplate()).CResLocaStrings::GetName();
}

// Blends each of the four bytes, alpha included, on its own and cuts off the fraction: halfway
// between 0x00 and 0xFF gives 127. t must lie in 0 to 1, or a byte may wrap round.
uint32_t LerpColour(uint32_t a, uint32_t b, float t) {
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF);
    const float cb = static_cast<float>((b >> shift) & 0xFF);
    const float c = (1.0f - t) * ca + t * cb;
    result |= (static_cast<uint32_t>(c) & 0xFF) << shift;
  }
  return result;
}

// Runs from red over yellow at one half to green. 25 of 100 gives r = 0.25, so t = 0.5 between red
// and yellow: 0xFFFF7F00.
uint32_t GetHealthColor(float value, float maximum) {
  constexpr uint32_t kRed = 0xFFFF0000, kYellow = 0xFFFFFF00, kGreen = 0xFF00FF00;
  // A maximum of zero counts as no health; 0 / 0 would give a NaN, which the clamp does not
  // remove.
  float r = maximum == 0.0f ? 0.0f : value / maximum;
  r = std::clamp(r, 0.0f, 1.0f);
  if (r >= 0.5f) return LerpColour(kYellow, kGreen, 2.0f * r - 1.0f);
  return LerpColour(kRed, kYellow, 2.0f * r);
}

uint32_t GetEntityLabelColour(const SGdEntityRef& ref, const CGdEntity& viewer) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* entity = registry ? registry->GetEntityByRef(ref) : nullptr;
  if (!entity) return 0xFFFFFFFF;
  const uint32_t category = entity->GetCategory();
  // Ownership goes before hostility, and only for figures and buildings; entities of other
  // categories are coloured by hostility alone.
  if ((category == kGdCategoryFigure || category == kGdCategoryBuilding) && entity->GetOwner() == viewer.GetId())
    return 0xFF5DF33F;
  if (!IsHostileTo(viewer, *entity)) return 0xFFE3E3E3;
  return 0xFFFF7E70;
}

uint32_t GetFogOfWarFlagsAt(const SGUIFogOfWarGrid& grid, float x, float z) {
  if (!grid.explored || !grid.shown || grid.width == 0 || grid.height == 0) return 0;
  // Held to the last cell: the width itself would read the next row's first
  // cell (or past the grid on the last row).
  const float column = std::clamp(x * grid.xFactor, 0.0f, static_cast<float>(grid.width - 1));
  const float row = std::clamp(z * grid.zFactor, 0.0f, static_cast<float>(grid.height - 1));
  // Casting drops the fraction, so column 6.35 in row 2 of a grid 100 wide is cell 206. The
  // product is taken in 64 bits so that it cannot overflow.
  const uint64_t index = static_cast<uint64_t>(row) * grid.width + static_cast<uint64_t>(column);
  // Width and height alone do not prove that the arrays are that long.
  if (index >= grid.cellCount) return 0;
  uint32_t flags = 0;
  if (grid.explored[index] & 0x80) flags |= kGUIFogExplored;
  if (grid.shown[index] & 0x80) flags |= kGUIFogInSight;
  return flags;
}

// While a figure is steered in third person, it is kept out of the group that gets the command.
// Otherwise the whole selection forms the group.
uint16_t GetSelectionCommandGroup(CGUISelection& selection, const CGUIMouseToolScroll* tool) {
  if (!tool || !tool->IsThirdPersonSteering()) return selection.MakeCommandGroup();
  GUIEntityRefSet steered;
  if (const CGdFigure* figure = tool->GetThirdPersonFigure()) {
    // With the steered figure as the whole selection nobody is left to command, so 0xFFFF is
    // returned and no group is made.
    if (selection.GetCount() == 1 && selection.Contains(figure->GetRef())) return 0xFFFF;
    steered.insert(figure->GetRef());
  }
  return selection.MakeCommandGroupExcept(steered);
}
