/*
 * Builds the maps a host can choose from by turning a query into a list of folders and reading the
 * map files found there. PGCollectHostMaps picks the folders and SearchHostMapFolder appends the
 * entries, so folder order becomes list order. The result can hold maps that do not fit the
 * current view. PGIsHostMapListed sorts those out afterwards by the kind and community flag stored
 * in the entry.
 */
#include "pg/PGHostMapList.h"

#include <exception>

#include "base/CnkFileInput.h"
#include "base/DbgLogger.h"
#include "base/FsDirectoryListing.h"
#include "base/StringConversion.h"
#include "gui/GUIHelpers.h"
#include "log/LogTeamSetup.h"
#include "pg/PGSetupRecords.h"

namespace {

struct SHostMapFolder {
  const char* folder;
  int32_t kind;
  uint8_t product;
  bool domination;  // the folder of domination maps: official, whatever its maps say
};

void SearchHostMapFolder(const SHostMapFolder& f, const SPGHostMapQuery& query, std::vector<SPGHostMapEntry>& out) {
  std::vector<SFsDirectoryEntry> files;
  try {
    // A folder that cannot be listed adds nothing, and the caller goes on with the next one.
    files = CFsDirectoryListing(std::string(f.folder) + "\\*.map").GetEntries();
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The map folder %s cannot be listed: %s", f.folder,
                                         e.what());
    return;
  }
  for (const SFsDirectoryEntry& file : files) {
    if (file.isFolder) continue;
    // While domination is chosen only its own folder contributes.
    if (query.Domination && !f.domination) continue;
    const std::string path = std::string(f.folder) + "\\" + file.name;
    std::u16string title;
    try {
      title = GetMapTitle(file.name, f.kind, f.folder);
    } catch (const std::exception& e) {
      // One broken map must not empty the list of the others.
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The map %s is left out: %s", path.c_str(), e.what());
      continue;
    }
    SPGHostMapEntry entry(file.name, f.folder, title, f.product, query.GameMode == kPGGameModeCoop ? 2u : 1u,
                          f.domination ? 0 : query.Community, 0, 0);
    // The fields are overwritten one by one, so a read that fails midway keeps those already set
    // and leaves the defaults in the rest. A map in a community folder whose description gives
    // user map 0 ends with Community 0 and gets no button in the community view.
    try {
      CCnkFileInput container(path);
      const CLogMapDescription description(container);
      entry.MapKind = description.GetKind();
      if (!f.domination) entry.Community = description.GetUserMap();
      entry.MinLevel = description.GetMinLevel();
      entry.MaxLevel = description.GetMaxLevel();
    } catch (const std::exception&) {
      // Listed with the defaults of a map without a description.
    }
    out.push_back(std::move(entry));
  }
}

}  // namespace

std::vector<SPGHostMapEntry> PGCollectHostMaps(const SPGHostMapQuery& query) {
  const bool coop = query.GameMode == kPGGameModeCoop;
  const bool official = query.Community == 0;
  std::vector<SHostMapFolder> folders;
  // The base folder is skipped only when all these conditions hold, so a cooperative query still
  // gets it while the add-on is not installed. A versus query with Addon1 set and the add-on
  // installed searches base PVP first, then addon1 PVP.
  if (!(coop && official && query.Addon1 && IsAddon1Installed())) {
    if (official) {
      folders.push_back(coop ? SHostMapFolder{".\\base\\map\\Coop", kMapFolderBaseCoop, 1, false}
                             : SHostMapFolder{".\\base\\map\\PVP", kMapFolderBasePvp, 1, false});
    } else {
      folders.push_back({coop ? ".\\base\\map\\CoopCommunity" : ".\\base\\map\\PvPCommunity", kMapFolderCaller, 1, false});
    }
  }
  if (official && query.Addon1 && IsAddon1Installed()) {
    folders.push_back(coop ? SHostMapFolder{".\\addon1\\map\\Coop", kMapFolderAddon1Coop, 2, false}
                           : SHostMapFolder{".\\addon1\\map\\PVP", kMapFolderAddon1Pvp, 2, false});
  }
  if (query.Domination) folders.push_back({".\\addon2\\map\\Dom", kMapFolderAddon2Dom, 4, true});
  std::vector<SPGHostMapEntry> entries;
  for (const SHostMapFolder& f : folders) SearchHostMapFolder(f, query, entries);
  return entries;
}

bool PGIsHostMapListed(const SPGHostMapEntry& entry, uint8_t gameMode, uint32_t community) {
  const uint32_t kind = gameMode == kPGGameModeCoop ? 2 : 1;
  return entry.MapKind == kind && entry.Community == community;
}

// A cooperative map whose description could not be read shows its default levels, as "Name
// (Level: 0 - 0)".
std::u16string PGHostMapEntryText(const SPGHostMapEntry& entry, uint8_t gameMode) {
  if (gameMode != kPGGameModeCoop) return entry.DisplayName;
  return entry.DisplayName + u"  (Level: " + AnsiToWide(std::to_string(entry.MinLevel)) + u" - " +
         AnsiToWide(std::to_string(entry.MaxLevel)) + u")";
}
