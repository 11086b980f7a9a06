#include "gui/GUIHelpers.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "base/CnkFileInput.h"
#include "base/Config.h"
#include "base/DbgLogger.h"
#include "base/FsDirectoryListing.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gui/GUILocalization.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "ui/UIDesktop.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

bool Exists(const std::string& path) { return CFsFileSystem::Instance()->FileExists(path); }

}  // namespace

bool IsAddon1Installed() { return Exists("./addon1/data/addon1.xml"); }
bool IsAddon2Installed() { return Exists("./addon2/data/addon2.xml"); }
bool IsModInstalled() { return Exists("./mod/data/mod.xml"); }
bool IsDebugModeEnabled() { return Exists("./dbg.dat"); }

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

std::string GetMapFolder(int32_t kind, const std::string& callerFolder) {
  static const char* const kFolders[] = {
      ".\\base\\map\\PVP",      ".\\addon1\\map\\PVP",      ".\\addon2\\map\\PVP",      ".\\mod\\map\\PVP",
      ".\\base\\map\\Coop",     ".\\addon1\\map\\Coop",     ".\\addon2\\map\\Coop",     ".\\mod\\map\\Coop",
      ".\\base\\map\\Campaign", ".\\addon1\\map\\Campaign", ".\\addon2\\map\\Campaign", ".\\mod\\map\\Campaign",
  };
  if (kind >= 0 && kind < 12) return kFolders[kind];
  if (kind == kMapFolderCaller) return callerFolder;
  if (kind == kMapFolderAddon2Dom) return ".\\addon2\\map\\Dom";
  return "";
}

std::u16string GetMapTitle(const std::string& mapFile, int32_t kind, const std::string& callerFolder) {
  const std::string folder = GetMapFolder(kind, callerFolder);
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
  if (path.empty()) return AnsiToWide(mapFile);
  return GUIReadMapTitle(path);
}

std::u16string GUIReadMapTitle(const std::string& path) {
  try {
    CCnkFileInput container(path);
    const CLogMapDescription description(container);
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

std::string GetNewestSavegame(const std::string& prefix) {
  try {
    const std::pair<uint32_t, bool> contents[] = {
        {1u, true}, {2u, IsAddon1Installed()}, {4u, IsAddon2Installed()}, {8u, IsModInstalled()}};
    std::vector<std::pair<int64_t, std::string>> saves;
    for (const auto& [product, installed] : contents) {
      if (!installed) continue;
      const std::string folder = GetSaveFolder() + GetCampaignSaveFolder(product) + "\\";
      const CFsDirectoryListing listing(folder + prefix + "*.sav");
      for (const SFsDirectoryEntry& e : listing.GetEntries()) {
        if (e.isFolder || e.name.find('~') == std::string::npos) continue;
        saves.emplace_back(e.lastWriteTime, folder + e.name);
      }
    }
    std::stable_sort(saves.begin(), saves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return saves.empty() ? std::string() : saves.back().second;
  } catch (const std::exception&) {
    return {};
  }
}

bool IsNewerFileEntry(const SFsDirectoryEntry& a, const SFsDirectoryEntry& b) {
  return a.lastWriteTime > b.lastWriteTime;
}
