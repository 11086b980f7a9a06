#pragma once
// The computer players of a running game: what every computer clan shares.
// The state word that lets them think at all, the unit categories and group
// templates of the AI data files, the building black list, a cache of unit
// classification flags, the resource kinds the AI gathers, and one entry per
// clan profile name with its personality parameters and map-authored
// settings. It is stored in chunk 3000 of maps and savegames.
//
// It also owns the game's shared AI objects (the influence grid and the
// resource map), created on first use: they belong to this game, never to
// the process, so two games in one process stay apart.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/AiChiefBase.h"
#include "ai/AiSeams.h"
#include "gd/core/GdComputerPlayers.h"

class CAiClan;
class CAiGridMap;
class CAiInfluenceMapResource;
class CBaseStreamInput;
class CBaseStreamOutput;
class CResBuildingRTS;
class CResUnitID;
struct SGdPlugins;

inline constexpr uint16_t kAiChunkMain = 3000;

// The settings of one clan profile name.
struct SAiMainEntry {
  std::map<uint32_t, uint32_t> Values;  // parameters by selector
  std::vector<std::string> EnemyTags;
  std::vector<std::pair<uint32_t, uint32_t>> Pairs;  // {id, kind}: buildings production leaves out
  std::vector<uint32_t> List;                        // unit upgrades the military leaves out
  std::set<uint32_t> Set;
  bool operator==(const SAiMainEntry&) const = default;
};

class CAiMain : public CGdComputerPlayers {
 public:
  // The AI data files, below the game folder.
  static constexpr const char* kGroupsFile = "base\\data\\AI\\AiGroups.xml";
  static constexpr const char* kBlackListFile = "base\\data\\AI\\AiBuildingBlackList.xml";
  static constexpr const char* kRankingFile = "base\\data\\AI\\Ranking.lua";

  // Unit classification bits.
  static constexpr uint32_t kFlagAvatar = 0x2;
  static constexpr uint32_t kFlagHero = 0x4;
  static constexpr uint32_t kFlagSpecial = 0x8;
  static constexpr uint32_t kFlagRecordBit3 = 0x10;
  static constexpr uint32_t kFlagAbility102 = 0x20;
  static constexpr uint32_t kFlagAbility101 = 0x40;
  static constexpr uint32_t kFlagCatapult = 0x80;
  static constexpr uint32_t kFlagRider = 0x100;
  static constexpr uint32_t kFlagRangedBySpell = 0x200;
  static constexpr uint32_t kFlagRanged = 0x400;
  static constexpr uint32_t kFlagAirborn = 0x800;
  static constexpr uint32_t kFlagHealer = 0x1000;
  static constexpr uint32_t kFlagSpellUser = 0x2000;

  using GroupTemplate = std::map<std::string, uint8_t>;

  // Reads the group templates and the black list (a missing or unreadable
  // file loads nothing) and checks that the ranking script compiles: a
  // script that does not throws CLuaException, a missing one the file
  // system's exception.
  CAiMain();
  ~CAiMain() override;

  // --- the state word ----------------------------------------------------------
  // GetState / SetState of the base: 0 means no clan thinks.

  // --- per-name entries ------------------------------------------------------
  // -1 when there is no entry or no value for the selector.
  int32_t LookupValue(const std::string& name, uint32_t selector) const;
  // The same for a computer clan's profile name (the gathering chain's
  // delivery percentage, the co-op scaling of clan entities); -1 for
  // players that are no clan.
  int32_t LookupValue(const CGdPlayerBase& player, uint32_t selector) const override;
  const std::map<uint32_t, uint32_t>* GetValues(const std::string& name) const;
  const SAiMainEntry* GetEntry(const std::string& name) const;
  void SetValue(const std::string& name, uint32_t selector, uint32_t value);
  void AddTag(const std::string& name, const std::string& tag);
  // A unit type a clockwork clan of the profile may spawn.
  void AddSetValue(const std::string& name, uint32_t value);
  void AddPair(const std::string& name, uint32_t first, uint32_t second);
  bool HasPair(const std::string& name, uint32_t first, uint32_t second) const;
  const std::vector<std::pair<uint32_t, uint32_t>>* GetPairs(const std::string& name) const;
  bool HasListValue(const std::string& name, uint32_t value) const;
  const std::map<std::string, SAiMainEntry>& GetEntries() const { return m_entries; }

  // --- data files and classification ------------------------------------------
  const std::set<uint32_t>& GetResourceKinds() const { return m_resourceKinds; }
  const std::map<std::string, GroupTemplate>& GetGroups() const { return m_groups; }
  const std::map<std::string, std::vector<uint32_t>>& GetCategories() const { return m_categories; }
  const std::vector<uint32_t>& GetBuildingBlackList() const { return m_blackList; }
  // Whether the clans may build the type (PvP-only types only in game mode 3).
  bool IsBuildingAllowed(const CResBuildingRTS& building) const;
  // The classification word of a unit, cached; -1 for kind 0 or 1 or id 0.
  int32_t GetUnitFlags(const CResUnitID& unit);

  // --- the game's shared objects ---------------------------------------------
  // Created on first use from the running game's world.
  CAiGridMap& GetGridMap();
  // Puts another grid in place of the world's, before any map is made
  // (tests of grids that no world size gives).
  void UseGrid(const CAiGridMap& grid);
  CAiInfluenceMapResource& GetResourceMap();
  bool HasResourceMap() const { return m_resourceMap != nullptr; }
  // The grid and resource map if they were made (readers that must not make them).
  const CAiGridMap* FindGridMap() const { return m_grid.get(); }
  const CAiInfluenceMapResource* FindResourceMap() const { return m_resourceMap.get(); }
  // What the AI reads of deposits, areas and building positions (AiSeams.h):
  // the running game's, made with this object; tests put stand-ins in its
  // place.
  const IAiWorldSeam* GetWorldSeam() const { return m_world.get(); }
  void SetWorldSeam(std::unique_ptr<IAiWorldSeam> seam) { m_world = std::move(seam); }
  // The chief factory of the game (AiChiefBase.h); null makes no chiefs.
  IAiChiefFactory* GetChiefFactory() const { return m_chiefs.get(); }
  void SetChiefFactory(std::unique_ptr<IAiChiefFactory> factory) { m_chiefs = std::move(factory); }

  // --- chunk 3000 ---------------------------------------------------------------
  void Load(CCnkFileInput& container, uint32_t mode, CGdListenerLoadSaveLoad* load) override;
  void Save(CCnkFileOutput& container, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  // The entry record (version 2).
  static void SaveEntry(CBaseStreamOutput& out, const SAiMainEntry& entry);
  // Versions 1 and 2; another version throws std::runtime_error, since the
  // rest of the chunk could not be found.
  static SAiMainEntry LoadEntry(CBaseStreamInput& in);

 private:
  void LoadGroups();
  void LoadBuildingBlackList();
  void LoadRanking();
  uint32_t ComputeUnitFlags(const CResUnitID& unit) const;
  void AssignUnitCategories(uint32_t unitId, uint32_t word);
  void AddUnitToCategory(const std::string& category, uint32_t unitId);
  void ReadEntries(CBaseStreamInput& in);
  void ReadOldEntries(CBaseStreamInput& in);

  std::set<uint32_t> m_resourceKinds{1, 4, 5};
  std::map<std::string, GroupTemplate> m_groups;
  std::map<std::string, std::vector<uint32_t>> m_categories;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_unitFlags;  // (kind, id)
  std::map<std::string, SAiMainEntry> m_entries;
  std::vector<uint32_t> m_blackList;
  std::unique_ptr<IAiWorldSeam> m_world;
  std::unique_ptr<IAiChiefFactory> m_chiefs;
  // The resource map reads the grid: it goes first.
  std::unique_ptr<CAiGridMap> m_grid;
  std::unique_ptr<CAiInfluenceMapResource> m_resourceMap;
};

// The running game's computer players, or null when the game has none of
// this class (or there is no game).
CAiMain* AiGetMain();

// Plugs the computer players into the simulation.
void AiRegisterPlugins(SGdPlugins& plugins);
