#pragma once
// The maps a host set-up menu offers: the folders searched for the game mode,
// view and content, each map described by its description chunk, the filter
// of the list and the text of a list entry.

#include <cstdint>
#include <string>
#include <vector>

// One map found in a map folder.
struct SPGHostMapEntry {
  SPGHostMapEntry() = default;
  SPGHostMapEntry(std::string fileName, std::string folder, std::u16string displayName, uint8_t product,
                  uint32_t mapKind, uint32_t community, uint32_t minLevel, uint32_t maxLevel)
      : FileName(std::move(fileName)),
        Folder(std::move(folder)),
        DisplayName(std::move(displayName)),
        Product(product),
        MapKind(mapKind),
        Community(community),
        MinLevel(minLevel),
        MaxLevel(maxLevel) {}

  std::string FileName;  // with ".map", without folder
  std::string Folder;    // as searched, e.g. ".\base\map\PVP"
  std::u16string DisplayName;
  uint8_t Product = 1;
  uint32_t MapKind = 1;    // 1 versus, 2 cooperative
  uint32_t Community = 0;  // listed only in the view of this flag
  uint32_t MinLevel = 0;
  uint32_t MaxLevel = 0;

  std::string GetPath() const { return Folder + "\\" + FileName; }
};

// What the list is built for.
struct SPGHostMapQuery {
  uint8_t GameMode = 3;    // 2 cooperative, 3 versus
  uint32_t Community = 0;  // 0 official, 1 community
  bool Domination = false;
  // The first add-on's maps are searched (official view only); with the
  // cooperative game mode they replace the base game's.
  bool Addon1 = false;
};

// Every map of the folders the query searches, in folder order and listing
// order within a folder. A map without a description gets the game mode's
// kind, the view flag and levels 0 (domination maps: official); a map whose
// title cannot be read is left out with a log line, the others stay.
std::vector<SPGHostMapEntry> PGCollectHostMaps(const SPGHostMapQuery& query);
// Whether the entry gets a button: its kind fits the game mode and its marker the view.
bool PGIsHostMapListed(const SPGHostMapEntry& entry, uint8_t gameMode, uint32_t community);
// The entry's text: the display name, for a cooperative game followed by
// "  (Level: <min> - <max>)".
std::u16string PGHostMapEntryText(const SPGHostMapEntry& entry, uint8_t gameMode);
