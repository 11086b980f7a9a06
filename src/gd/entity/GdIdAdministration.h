#pragma once
// Registry of the entities of a running game: hands out ids (from 1, never
// reused), owns the entities, finds them by id, reference, category and script
// tag, tells listeners about entity life and game events, holds the party
// relations and writes the desync dumps. Entities of one category are visited
// in ascending id order everywhere (saves, dumps, iterators).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gd/core/GdListenerList.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdTeamManager.h"

class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CCnkFileInput;
class CCnkFileOutput;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;
class CGtLoadProgressListener;
class CGdWorld;

enum EGdIdAdministrationState : uint32_t {
  kGdStateLoadingMap = 1,
  kGdStateLoadingSavegame = 2,
  kGdStateNewGame = 3,
  kGdStateShuttingDown = 6,
  kGdStateRunning = 7,
  // The map editor's state. This game has no editor, so no session ever
  // enters it: what other classes do only there (figures snapping to their
  // places, the ocean refreshing its depths, decals following building
  // flags, flight heights left alone) never happens in a game, and what they
  // would do only there (an upgrade entered as finished at once, clouds
  // without the sky dome) is left out.
  kGdStateMapEditor = 8,
};

class CGdIdAdministration {
 public:
  using EntityMap = std::map<uint32_t, CGdEntity*>;
  using TagMap = std::map<std::string, uint32_t>;

  // Ids from 0xFFFFFFFE on are never handed out.
  static constexpr uint32_t kIdLimit = 0xFFFFFFFEu;

  explicit CGdIdAdministration(uint32_t firstId = 1);
  CGdIdAdministration(const CGdIdAdministration&) = delete;
  CGdIdAdministration& operator=(const CGdIdAdministration&) = delete;
  // Announces state 6 and the end of the registry, then deletes every entity.
  ~CGdIdAdministration();

  uint32_t GetNewID();
  // The highest id any registered entity holds, the world's among them; 0
  // when none.
  uint32_t GetHighestId() const;
  uint32_t GetNextID() const { return m_nextId; }
  void SetNextID(uint32_t id) { m_nextId = id; }

  // An id that another entity (the world among them) already holds, or a
  // second world, throws std::runtime_error naming the id and leaves the
  // registry unchanged: only loaded records can bring one, and their owner
  // frees the entity.
  void RegisterEntity(CGdEntity* entity);
  // Registers an entity just read from a file; when that fails, frees it
  // before the error leaves.
  void RegisterLoadedEntity(CGdEntity* entity);
  void UnregisterEntity(CGdEntity* entity);

  // Never the world.
  CGdEntity* GetEntity(uint32_t id) const {
    if (id < kDirectIds) return id < m_direct.size() ? m_direct[id] : nullptr;
    return GetEntityBeyondDirect(id);
  }
  // By the reference's id only.
  CGdEntity* GetEntityByRef(const SGdEntityRef& ref) const { return GetEntity(ref.id); }
  bool EntityExists(uint32_t id) const { return GetEntity(id) != nullptr; }
  // The entity exists and its whole reference matches.
  bool IsRefValid(const SGdEntityRef& ref) const;
  CGdWorld* GetWorld() const;
  CGdEntity* GetWorldEntity() const { return m_world; }

  // Tags are found regardless of letter case; the maps hold them upper-cased.
  // Several entities may carry one tag (repeated spawns): the lowest id among
  // them holds it, and when the holder stops carrying it the next lowest
  // takes over. The holder so depends only on who carries the tag, never on
  // the order they entered it in: a running game and one loaded from its
  // savegame (which enters the carriers in load order) resolve alike.
  CGdEntity* GetEntityByScriptTag(const std::string& tag) const;
  // The id holding the tag, also of an entity that is gone; 0 when none.
  uint32_t GetScriptTagId(const std::string& tag) const;
  // Enters the id as a carrier of the tag (a lower id keeps holding it);
  // listeners are told in either case.
  void AddScriptTag(const std::string& tag, uint32_t id);
  // Enters the id as a carrier of the tag, as written (listeners are given
  // that text); listeners are told only when the id becomes the holder.
  void EnterScriptTag(const std::string& tag, uint32_t id);
  // The id no longer carries the tag. When it held it, the lowest remaining
  // carrier takes over and listeners are told, as if it entered now; when
  // none remains, the tag goes.
  void LeaveScriptTag(const std::string& tag, uint32_t id);
  // The tag goes with all its carriers; no notification.
  void RemoveScriptTag(const std::string& tag);
  // Gives the entity tagged `oldTag` a new NPC tag aspect with `newTag` in
  // place of its old one, and renames every player-kit aspect that named
  // `oldTag` (exactly): a kit is renamed with its members.
  void RenameScriptTag(const std::string& oldTag, const std::string& newTag);
  void AddPlayerTag(const std::string& tag);
  TagMap GetPlayerTags() const { return m_playerTags; }
  const TagMap& GetScriptTags() const { return m_scriptTags; }
  // Changes whenever a tag names another entity (or none) or a group's
  // members change; unique across registries, so a cache of resolved tags
  // kept beside it can never be mistaken for another game's.
  uint64_t GetScriptTagStamp() const { return m_scriptTagStamp; }
  void NoteScriptTagsChanged();

  // Copies; the category is created empty on first use.
  EntityMap GetCategoryEntities(uint32_t category);
  EntityMap GetFigures() { return GetCategoryEntities(kGdCategoryFigure); }
  uint32_t GetCategoryCount(uint32_t category) const;
  // The live entities of a category without a copy (ascending ids).
  const EntityMap* FindCategory(uint32_t category) const;
  // The live entities of a category in id order as a flat array, kept until
  // the category changes: for read-only walks (no entity may come or go
  // while one runs).
  const std::vector<CGdEntity*>& GetCategoryWalk(uint32_t category) const;
  const EntityMap& GetIdMap() const { return m_ids; }

  CGdFigure* FindLiveFigureOfUnit(uint32_t unitId, uint32_t unitKind) const;
  uint8_t GetHumanPlayerRPGByte() const;

  CGdTeamManager* GetTeamManager() { return &m_teams; }
  const CGdTeamManager* GetTeamManager() const { return &m_teams; }

  uint32_t GetState() const { return m_state; }
  // Listeners are told also when the state does not change.
  void SetState(uint32_t state);

  void AddListener(CGdIdAdministrationListener* listener, const char* tag) { m_listeners.Add(listener, tag); }
  void RemoveListener(CGdIdAdministrationListener* listener) { m_listeners.Remove(listener); }
  bool HasListener(const CGdIdAdministrationListener* listener) const { return m_listeners.Contains(listener); }
  const CGdListenerList<CGdIdAdministrationListener>& GetListeners() const { return m_listeners; }
  CGdListenerList<CGdIdAdministrationListener>& GetListeners() { return m_listeners; }

  void NotifyPlayerLeavesMap(CGdPlayerBase* player);
  void NotifyPlayerTeleport(CGdPlayerBase* player);
  void NotifySkipCutscene();
  void NotifyBuildingOwnerChanged(CGdBuilding* building);
  void NotifyTeamChanged(CGdEntity* entity, uint32_t oldTeam);
  void NotifyLootChanged(CGdEntity* entity);
  void NotifyFigureOwnerChanged(CGdFigure* figure);
  void NotifyHeroDeathExpired(CGdPlayerBase* player);
  // The end-of-game check has defeated the player.
  void NotifyPlayerGameOver(CGdPlayerBase* player);
  void NotifySpellHit(CGdEntity* source, CGdEntity* target, uint32_t spellId);
  void NotifySpellStarted(CGdEntity* target, CGdEntity* source, uint32_t spellId);
  void NotifySpellHitSecondary(CGdEntity* source, CGdEntity* target, uint32_t spellId);
  void NotifySpellImpact(uint32_t spellId, float x, float y, float z);
  void NotifyEntityEffect(CGdEntity* source, CGdEntity* target, uint32_t spellId);
  void NotifySpellOnFigure(CGdFigure* figure, CGdEntity* spell);
  void NotifySpellCast(CGdEntity* caster, uint32_t spellId);
  void NotifyShakingEarth(float a, float b, float c, double d);

  // The checksum of every entity of the category, for the sync check.
  void WriteCategoryCrc(CBaseStreamOutput& out, uint32_t category) const;
  // Deletes the spells that ended during this step.
  void DeleteFlaggedEntities();
  void DeleteAllEntities();

  // The entity part of the world state (GdWorldSaveLoad.cpp): party relations,
  // every entity in the chunk of its category, and in savegames the next id
  // and the registry's listener links. Loaded entities are registered as read.
  void Save(CCnkFileOutput& container, uint32_t mode, CGdListenerLoadSaveSave* save);
  void Load(CCnkFileInput& container, uint32_t mode, CGdListenerLoadSaveLoad* load,
            CGtLoadProgressListener* progress);
  void ValidateBuildingPoints();

  // The dump of every entity of a category, in registry order.
  void DumpCategory(CBaseStreamTextOutput& out, uint32_t category) const;
  // Figures: before each dump its checksum goes into one running checksum,
  // written after the last one as "Total Crc: ".
  void DumpFigures(CBaseStreamTextOutput& out) const;
  // One file per category (and the world) in the diagnostics folder, named
  // after the dump and the step: "DesyncFigureDump120.txt".
  void WriteDesyncDumps(uint32_t step) const;

 private:
  CGdEntity* GetEntityBeyondDirect(uint32_t id) const;
  // Keeps the table below in step with m_ids.
  void SetDirect(uint32_t id, CGdEntity* entity);

  uint32_t m_nextId;
  EntityMap m_ids;
  // The entries of m_ids with ids below kDirectIds by id (null for none):
  // entities are looked up by id far more often than they come and go.
  static constexpr uint32_t kDirectIds = 1u << 20;
  std::vector<CGdEntity*> m_direct;
  std::map<uint32_t, EntityMap> m_categories;
  // The entities of a category in id order as a flat array, for the walk of
  // the per-step checksums; rebuilt from m_categories after any change of
  // that category (registering, unregistering, clearing).
  struct SCategoryWalk {
    std::vector<CGdEntity*> entities;
    bool valid = false;
  };
  mutable std::map<uint32_t, SCategoryWalk> m_categoryWalks;
  void InvalidateCategoryWalk(uint32_t category) {
    if (auto it = m_categoryWalks.find(category); it != m_categoryWalks.end()) it->second.valid = false;
  }
  CGdEntity* m_world = nullptr;  // the registered category-8 entity
  CGdListenerList<CGdIdAdministrationListener> m_listeners;
  // The holder of each tag (its lowest carrier), and every carrier with the
  // tag as it wrote it, which a takeover passes on to listeners.
  TagMap m_scriptTags;
  std::map<std::string, std::map<uint32_t, std::string>> m_tagCarriers;
  // Enters the carrier; true when it became the holder.
  bool EnterCarrier(const std::string& key, const std::string& tag, uint32_t id);
  void NotifyScriptTagAdded(const std::string& tag, uint32_t id);
  TagMap m_playerTags;
  uint64_t m_scriptTagStamp = 0;
  uint32_t m_state = kGdStateRunning;
  CGdTeamManager m_teams;
};

// Walks a snapshot of one category in ascending id order. Entities created
// after the snapshot are not visited; deleted ones are skipped.
class CGdEntityIterator {
 public:
  explicit CGdEntityIterator(uint32_t category);
  CGdEntityIterator(CGdIdAdministration& registry, uint32_t category);
  void Restart(uint32_t category);
  CGdEntity* Next();

 private:
  CGdIdAdministration* m_registry;
  uint32_t m_category = 0;
  std::vector<std::pair<uint32_t, CGdEntity*>> m_snapshot;
  size_t m_cursor = 0;
};

// Lists of entity ids kept by command groups and computer players.
using CGdEntityIdList = std::vector<uint32_t>;
inline uint32_t GdIdListCount(const CGdEntityIdList& list) { return static_cast<uint32_t>(list.size()); }
bool GdIdListContains(const CGdEntityIdList& list, uint32_t id);
// Removes every occurrence; true when there was one.
bool GdIdListRemove(CGdEntityIdList& list, uint32_t id);
void GdIdListAppend(CGdEntityIdList& list, const CGdEntityIdList& other);
