/*
 * Keeps the registry of a game's entities: it gives out ids, finds entities by id, category or
 * script tag, and tells its listeners what happens to them. An entity is entered after its id is
 * known and taken out again by its own destructor, so deleting it is enough. The id map is the
 * reference; the direct table and the category walks are faster copies that must change with it.
 * The world stands apart, found through its own pointer and its category but not the id map. Walks
 * go in id order, which checksums and dumps rely on, and CGdEntityIterator allows deletions during
 * a walk.
 */
#include "gd/entity/GdIdAdministration.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseConstants.h"
#include "base/DbgAssert.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/world/GdWorld.h"

// The first stamp is taken at once, so that even an empty registry differs from the one before it.
CGdIdAdministration::CGdIdAdministration(uint32_t firstId) : m_nextId(firstId) { NoteScriptTagsChanged(); }

// Gives the tags a new stamp whenever a tag may resolve to something else; whoever keeps a
// resolved tag can compare stamps to see whether it still holds.
void CGdIdAdministration::NoteScriptTagsChanged() {
  // Process-wide, so that two registries (a game and the next one loaded in
  // its place) never share a stamp.
  static std::atomic<uint64_t> s_stamps{0};
  m_scriptTagStamp = ++s_stamps;
}

// Listeners hear of the end while all entities still exist. The deletions come after that and are
// still announced one by one.
CGdIdAdministration::~CGdIdAdministration() {
  SetState(kGdStateShuttingDown);
  m_listeners.Notify([](CGdIdAdministrationListener& l) { l.OnAdministrationDestroyed(); });
  DeleteAllEntities();
}

// Gives 0 when the ids have run out, the value that also stands for no entity in the tag lookups.
uint32_t CGdIdAdministration::GetNewID() {
  if (m_nextId < kIdLimit) return m_nextId++;
  BaseAssertMsg("GdIdAdministration", 288, "m_nextId < kIdLimit", "CGdIdAdministration::GetNewID: no more ID's left...");
  return m_nextId < kIdLimit ? m_nextId++ : 0;
}

uint32_t CGdIdAdministration::GetHighestId() const {
  uint32_t highest = m_ids.empty() ? 0 : m_ids.rbegin()->first;
  // The world is not in the id map, so its id is compared separately.
  if (m_world) highest = std::max(highest, m_world->GetId());
  return highest;
}

// Both checks come before the first change, so a throw leaves the registry as it was. If id 7
// belongs to one entity, a second entity with id 7 throws, while the same entity may be entered
// again.
void CGdIdAdministration::RegisterEntity(CGdEntity* entity) {
  const uint32_t category = entity->GetCategory();
  const uint32_t id = entity->GetId();
  const CGdEntity* holder = GetEntity(id);
  if (!holder && m_world && m_world->GetId() == id) holder = m_world;
  if (holder && holder != entity) {
    throw std::runtime_error("CGdIdAdministration::RegisterEntity: duplicate id " + std::to_string(id));
  }
  if (category == kGdCategoryWorld && m_world && m_world != entity) {
    throw std::runtime_error("CGdIdAdministration::RegisterEntity: a second world (id " + std::to_string(id) + ")");
  }
  if (category != kGdCategoryWorld) {
    m_ids[id] = entity;
    SetDirect(id, entity);
    // A tag entered before its carrier was registered resolves only now.
    NoteScriptTagsChanged();
  }
  m_categories[category][id] = entity;
  // The cached walk lacks the new entity and has to be rebuilt before its next use.
  InvalidateCategoryWalk(category);
  if (category == kGdCategoryWorld) m_world = entity;
  // Told last, so that a listener can already find the entity by id and category.
  m_listeners.Notify([entity](CGdIdAdministrationListener& l) { l.OnEntityCreate(entity); });
}

// Takes the entity over: on failure it is deleted and the exception passed on, so the caller must
// not touch it again. Its destructor leaves the rightful holder of the id alone, as
// UnregisterEntity compares the pointers.
void CGdIdAdministration::RegisterLoadedEntity(CGdEntity* entity) {
  try {
    RegisterEntity(entity);
  } catch (...) {
    delete entity;
    throw;
  }
}

void CGdIdAdministration::UnregisterEntity(CGdEntity* entity) {
  const uint32_t category = entity->GetCategory();
  const uint32_t id = entity->GetId();
  // Only the entries of this very entity go: another one registered under the
  // same id (a replaced entry) stays.
  bool registered = false;
  if (category != kGdCategoryWorld) {
    auto it = m_ids.find(id);
    if (it != m_ids.end() && it->second == entity) {
      m_ids.erase(it);
      SetDirect(id, nullptr);
      NoteScriptTagsChanged();
    }
  }
  if (auto cat = m_categories.find(category); cat != m_categories.end()) {
    auto it = cat->second.find(id);
    if (it != cat->second.end() && it->second == entity) {
      cat->second.erase(it);
      // Otherwise the cached walk would keep a pointer to a deleted entity.
      InvalidateCategoryWalk(category);
      registered = true;
    }
  }
  if (m_world == entity) m_world = nullptr;
  // An entity whose construction failed before its creator registered it
  // was never announced, so its end is not either.
  if (registered) m_listeners.Notify([entity](CGdIdAdministrationListener& l) { l.OnEntityDestroy(entity); });
}

// Null until a world is registered. The cast rests on RegisterEntity, which sets the pointer only
// for the world category.
CGdWorld* CGdIdAdministration::GetWorld() const { return static_cast<CGdWorld*>(m_world); }

// The slower way through the id map, which holds the ids too high for the direct table as well.
CGdEntity* CGdIdAdministration::GetEntityBeyondDirect(uint32_t id) const {
  auto it = m_ids.find(id);
  return it == m_ids.end() ? nullptr : it->second;
}

// Keeps the table in step with the id map for ids below kDirectIds; each change of the map needs
// the matching call.
void CGdIdAdministration::SetDirect(uint32_t id, CGdEntity* entity) {
  if (id >= kDirectIds) return;
  if (id >= m_direct.size()) {
    // Beyond the table's end there is nothing to clear, so it does not grow for a null.
    if (!entity) return;
    // Grows at least twofold, so that rising ids do not resize it each time: with 100 places, id
    // 100 makes it 200 and id 500 makes it 501.
    m_direct.resize(std::max<size_t>(id + 1, 2 * m_direct.size()), nullptr);
  }
  m_direct[id] = entity;
}

bool CGdIdAdministration::IsRefValid(const SGdEntityRef& ref) const {
  const CGdEntity* e = GetEntity(ref.id);
  // The whole reference is compared, not just the id, so another entity under the same id does not
  // pass for the one meant.
  return e && e->GetRef() == ref;
}

// Script tags are keyed by their upper-case form: scripts and maps write
// them in any letter case.
CGdEntity* CGdIdAdministration::GetEntityByScriptTag(const std::string& tag) const {
  const uint32_t id = GetScriptTagId(tag);
  // A tag may be entered before its carrier is registered; until then the id is known but the
  // entity is null.
  return id ? GetEntity(id) : nullptr;
}

uint32_t CGdIdAdministration::GetScriptTagId(const std::string& tag) const {
  auto it = m_scriptTags.find(StringToUpper(tag));
  return it == m_scriptTags.end() ? 0 : it->second;
}

// Several entities may carry one tag, and it resolves to the lowest id among those entered.
// Carried by 40 and then by 25, it moves to 25 and the result is true; 60 after that is only noted
// as a carrier and the result is false.
bool CGdIdAdministration::EnterCarrier(const std::string& key, const std::string& tag, uint32_t id) {
  m_tagCarriers[key].insert({id, tag});
  auto [holder, added] = m_scriptTags.insert({key, id});
  if (!added) {
    if (id >= holder->second) return false;
    holder->second = id;
  }
  NoteScriptTagsChanged();
  return true;
}

void CGdIdAdministration::NotifyScriptTagAdded(const std::string& tag, uint32_t id) {
  m_listeners.Notify([&tag, id](CGdIdAdministrationListener& l) { l.OnScriptTagAdded(tag.c_str(), id); });
}

// Listeners are told in any case, even if the tag goes on resolving to another carrier.
// EnterScriptTag tells them only if it now resolves to this id.
void CGdIdAdministration::AddScriptTag(const std::string& tag, uint32_t id) {
  EnterCarrier(StringToUpper(tag), tag, id);
  NotifyScriptTagAdded(tag, id);
}

void CGdIdAdministration::EnterScriptTag(const std::string& tag, uint32_t id) {
  if (EnterCarrier(StringToUpper(tag), tag, id)) NotifyScriptTagAdded(tag, id);
}

void CGdIdAdministration::LeaveScriptTag(const std::string& tag, uint32_t id) {
  const std::string key = StringToUpper(tag);
  auto carriers = m_tagCarriers.find(key);
  // Nothing happens for an id that does not carry the tag, so leaving twice does no harm.
  if (carriers == m_tagCarriers.end() || carriers->second.erase(id) == 0) return;
  auto holder = m_scriptTags.find(key);
  // A carrier the tag did not resolve to just drops out; the tag keeps its holder and the stamp
  // stays.
  if (holder == m_scriptTags.end() || holder->second != id) return;
  NoteScriptTagsChanged();
  if (carriers->second.empty()) {
    m_tagCarriers.erase(carriers);
    m_scriptTags.erase(holder);
    return;
  }
  // The first carrier left inherits the tag, in its own spelling: if 25 and 40 carry it and 25
  // leaves, it resolves to 40 and listeners hear of it as an added tag.
  const auto& [next, text] = *carriers->second.begin();
  holder->second = next;
  // Copied: a listener may change the carriers.
  NotifyScriptTagAdded(std::string(text), next);
}

// The tag goes with all its carriers, none inherits it, and listeners are not told.
void CGdIdAdministration::RemoveScriptTag(const std::string& tag) {
  const std::string key = StringToUpper(tag);
  m_scriptTags.erase(key);
  m_tagCarriers.erase(key);
  NoteScriptTagsChanged();
}

void CGdIdAdministration::RenameScriptTag(const std::string& oldTag, const std::string& newTag) {
  // Only the entity the old tag resolves to is renamed; other carriers keep the old tag.
  if (CGdEntity* entity = GetEntityByScriptTag(oldTag)) {
    entity->DeleteAspect(kGdAspectTypeNPCTag);
    // A tag entered without an aspect goes too.
    LeaveScriptTag(oldTag, entity->GetId());
    new CGdAspectNPCTag(entity, newTag);
  }
  // Player kits are matched by their exact name, and this happens even if no entity had the old
  // tag.
  for (const auto& [id, entity] : m_ids) {
    auto* kit = static_cast<CGdAspectPlayerKit*>(entity->GetAspect(kGdAspectTypePlayerKit));
    if (kit && kit->GetName() == oldTag) kit->SetName(newTag);
  }
}

void CGdIdAdministration::AddPlayerTag(const std::string& tag) {
  auto it = m_scriptTags.find(StringToUpper(tag));
  // The entry is copied as the tag resolves now, and an unknown tag is ignored. If the tag passes
  // to another carrier later, the copy does not follow.
  if (it != m_scriptTags.end()) m_playerTags.insert(*it);
}

CGdIdAdministration::EntityMap CGdIdAdministration::GetCategoryEntities(uint32_t category) {
  // The caller gets a copy and may delete entities while walking it, but the copy's pointers do
  // not notice that. Asking for an unused category creates it empty.
  return m_categories[category];
}

uint32_t CGdIdAdministration::GetCategoryCount(uint32_t category) const {
  const EntityMap* map = FindCategory(category);
  return map ? static_cast<uint32_t>(map->size()) : 0;
}

// Null only for a category that has no map yet; one whose entities are all gone gives an empty
// map.
const CGdIdAdministration::EntityMap* CGdIdAdministration::FindCategory(uint32_t category) const {
  auto it = m_categories.find(category);
  return it == m_categories.end() ? nullptr : &it->second;
}

// Goes through the entities in id order, so of several living figures the one with the lowest id
// is returned.
CGdFigure* CGdIdAdministration::FindLiveFigureOfUnit(uint32_t unitId, uint32_t unitKind) const {
  for (const auto& [id, entity] : m_ids) {
    if (entity->GetCategory() != kGdCategoryFigure || !entity->IsAlive()) continue;
    auto* figure = static_cast<CGdFigure*>(entity);
    if (figure->GetUnitId() == unitId && figure->GetUnitKind() == unitKind) return figure;
  }
  return nullptr;
}

void CGdIdAdministration::ValidateBuildingPoints() {
  const EntityMap* buildings = FindCategory(kGdCategoryBuilding);
  if (!buildings) return;
  // Walks a copy, so that buildings entered or removed during the validation do not upset the
  // loop.
  const EntityMap snapshot = *buildings;
  for (const auto& [id, entity] : snapshot) static_cast<CGdBuilding*>(entity)->ValidatePositions();
}

uint8_t CGdIdAdministration::GetHumanPlayerRPGByte() const {
  const EntityMap* players = FindCategory(kGdCategoryPlayer);
  if (!players) return 0;
  for (const auto& [id, entity] : *players) {
    auto* player = static_cast<CGdPlayerBase*>(entity);
    if (player->IsComputerPlayer()) continue;
    const IGdRPGRecord* data = player->GetRPGData();
    // The first human player in id order decides: without a record the result is 0, and later
    // players are not asked.
    return data ? data->GetFlags() : 0;
  }
  return 0;
}

// The new state is in place before listeners are told, so one that asks the registry sees it
// already.
void CGdIdAdministration::SetState(uint32_t state) {
  const uint32_t old = m_state;
  m_state = state;
  m_listeners.Notify([state, old](CGdIdAdministrationListener& l) { l.OnStateChanged(state, old); });
}

// This and the notifications below it, up to the shaking earth, only pass the event on to the
// listeners; nothing in the registry changes.
void CGdIdAdministration::NotifyPlayerLeavesMap(CGdPlayerBase* player) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnPlayerLeavesMap(player); });
}
void CGdIdAdministration::NotifySkipCutscene() {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnSkipCutscene(); });
}
void CGdIdAdministration::NotifyBuildingOwnerChanged(CGdBuilding* building) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnBuildingOwnerChanged(building); });
}
void CGdIdAdministration::NotifyTeamChanged(CGdEntity* entity, uint32_t oldTeam) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnTeamChanged(entity, oldTeam); });
}
void CGdIdAdministration::NotifyPlayerTeleport(CGdPlayerBase* player) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnPlayerTeleport(player); });
}
void CGdIdAdministration::NotifyLootChanged(CGdEntity* entity) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnLootChanged(entity); });
}
void CGdIdAdministration::NotifyFigureOwnerChanged(CGdFigure* figure) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnFigureOwnerChanged(figure); });
}
void CGdIdAdministration::NotifyHeroDeathExpired(CGdPlayerBase* player) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnHeroDeathExpired(player); });
}
void CGdIdAdministration::NotifyPlayerGameOver(CGdPlayerBase* player) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnPlayerGameOver(player); });
}
void CGdIdAdministration::NotifySpellHit(CGdEntity* source, CGdEntity* target, uint32_t spellId) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnSpellHit(source, target, spellId); });
}
// Here the target comes first and the source second, the reverse of NotifySpellHit; with both of
// the same type a mix-up would compile.
void CGdIdAdministration::NotifySpellStarted(CGdEntity* target, CGdEntity* source, uint32_t spellId) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnSpellStarted(target, source, spellId); });
}
void CGdIdAdministration::NotifySpellHitSecondary(CGdEntity* source, CGdEntity* target, uint32_t spellId) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnSpellHitSecondary(source, target, spellId); });
}
void CGdIdAdministration::NotifySpellImpact(uint32_t spellId, float x, float y, float z) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnSpellImpact(spellId, x, y, z); });
}
void CGdIdAdministration::NotifyEntityEffect(CGdEntity* source, CGdEntity* target, uint32_t spellId) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnEntityEffect(source, target, spellId); });
}
void CGdIdAdministration::NotifySpellOnFigure(CGdFigure* figure, CGdEntity* spell) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnSpellOnFigure(figure, spell); });
}
void CGdIdAdministration::NotifySpellCast(CGdEntity* caster, uint32_t spellId) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnSpellCast(caster, spellId); });
}
void CGdIdAdministration::NotifyShakingEarth(float a, float b, float c, double d) {
  m_listeners.Notify([&](CGdIdAdministrationListener& l) { l.OnShakingEarth(a, b, c, d); });
}

// Rebuilt only when asked for after a change. The result refers to the cache itself, so it has to
// be fetched again once an entity of the category has come or gone.
const std::vector<CGdEntity*>& CGdIdAdministration::GetCategoryWalk(uint32_t category) const {
  SCategoryWalk& walk = m_categoryWalks[category];
  if (!walk.valid) {
    walk.entities.clear();
    if (const EntityMap* map = FindCategory(category)) {
      walk.entities.reserve(map->size());
      for (const auto& [id, entity] : *map) walk.entities.push_back(entity);
    }
    walk.valid = true;
  }
  return walk.entities;
}

void CGdIdAdministration::WriteCategoryCrc(CBaseStreamOutput& out, uint32_t category) const {
  if (!FindCategory(category)) return;
  // The order is part of the checksum, and id order makes it the same for equal game states.
  for (CGdEntity* entity : GetCategoryWalk(category)) entity->ComputeChecksum(out);
}

void CGdIdAdministration::DeleteFlaggedEntities() {
  const EntityMap* spells = FindCategory(kGdCategorySpell);
  if (!spells || spells->empty()) return;
  // The spells there when the pass begins, in id order (later ones have
  // higher ids). A spell's destructor may end or delete others, so after each
  // deletion the walk finds its place again.
  const uint32_t end = m_nextId;
  auto it = spells->begin();
  while (it != spells->end() && it->first < end) {
    CGdEntity* entity = it->second;
    if (!static_cast<CGdSpellBase*>(entity)->IsEnded()) {
      ++it;
      continue;
    }
    // Read before the deletion, which makes the iterator invalid. With spells 5, 8 and 9, if 5 has
    // ended and its destructor also deletes 8, the search from 6 goes on at 9.
    const uint32_t next = it->first + 1;
    delete entity;
    spells = FindCategory(kGdCategorySpell);
    if (!spells) return;
    it = spells->lower_bound(next);
  }
}

void CGdIdAdministration::DeleteAllEntities() {
  // Starts from the lowest id again each time, because a destructor may delete further entities
  // and no iterator would survive that.
  while (!m_ids.empty()) {
    const auto first = m_ids.begin();
    const uint32_t id = first->first;
    CGdEntity* entity = first->second;
    delete entity;
    // The destructor unregisters the entity; make sure the loop moves on even
    // if it was registered under an id it no longer carries.
    auto it = m_ids.find(id);
    if (it != m_ids.end() && it->second == entity) {
      m_ids.erase(it);
      SetDirect(id, nullptr);
    }
  }
  // The world goes last, so it is still there for the destructors of all the others.
  if (m_world) {
    CGdEntity* world = m_world;
    delete world;
    m_world = nullptr;
  }
  // Numbering begins at 1 again, whatever first id the constructor was given.
  m_nextId = 1;
  m_ids.clear();
  m_direct.clear();
  m_categories.clear();
  m_categoryWalks.clear();
  m_scriptTags.clear();
  m_tagCarriers.clear();
  // No tag resolves any more, so stamps kept from before must not match.
  NoteScriptTagsChanged();
}

void CGdIdAdministration::DumpCategory(CBaseStreamTextOutput& out, uint32_t category) const {
  const EntityMap* map = FindCategory(category);
  if (!map) return;
  for (const auto& [id, entity] : *map) entity->DumpDesync(out);
}

void CGdIdAdministration::DumpFigures(CBaseStreamTextOutput& out) const {
  // One checksum runs on through all figures in id order, and its final value closes the dump.
  CBaseChecksum32 total;
  if (const EntityMap* map = FindCategory(kGdCategoryFigure)) {
    for (const auto& [id, entity] : *map) {
      entity->ComputeChecksum(total);
      entity->DumpDesync(out);
    }
  }
  GdDumpLine(out, "Total Crc", total.GetValue());
}

void CGdIdAdministration::WriteDesyncDumps(uint32_t step) const {
  // The dumps go to the diagnostics folder of the user folder, never the
  // working folder.
  if (!CFsFileSystem::HasDiagnosticsFolder()) CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName));
  // The step becomes part of the name: step 1200 gives DesyncFigureDump1200.txt.
  const std::string suffix = std::to_string(step) + ".txt";
  auto write = [&](const char* name, auto&& body) {
    // The file is closed when the lambda ends, so each dump is complete before the next begins.
    CFsFileTextOutput out(CFsFileSystem::MakeUserFilePath(name + suffix), false);
    body(out);
  };
  const struct {
    const char* name;
    uint32_t category;
  } dumps[] = {{"DesyncAIGroupDump", kGdCategoryAiGroup}, {"DesyncClanDump", kGdCategoryAiClan}};
  for (const auto& d : dumps) write(d.name, [&](CBaseStreamTextOutput& out) { DumpCategory(out, d.category); });
  // Figures do not go through the tables because their dump also ends with the total checksum.
  write("DesyncFigureDump", [&](CBaseStreamTextOutput& out) { DumpFigures(out); });
  const struct {
    const char* name;
    uint32_t category;
  } rest[] = {{"DesyncBuildingDump", kGdCategoryBuilding},
              {"DesyncObjectDump", kGdCategoryObject},
              {"DesyncObjectResourceDump", kGdCategoryObjectResource},
              {"DesyncPlayerDump", kGdCategoryPlayer},
              {"DesyncProjectileDump", kGdCategoryProjectile},
              {"DesyncSpellDump", kGdCategorySpell}};
  for (const auto& d : rest) write(d.name, [&](CBaseStreamTextOutput& out) { DumpCategory(out, d.category); });
  write("DesyncWoldDump", [&](CBaseStreamTextOutput& out) {
    // Without a world the file is still made but stays empty.
    if (m_world) m_world->DumpDesync(out);
  });
}

// ---------------------------------------------------------------------------

CGdEntityIterator::CGdEntityIterator(uint32_t category) : m_registry(GetGdIdAdministration()) { Restart(category); }

CGdEntityIterator::CGdEntityIterator(CGdIdAdministration& registry, uint32_t category) : m_registry(&registry) {
  Restart(category);
}

// Copies ids and pointers, so the walk covers the entities there at this moment. Without a
// registry the copy is empty and Next gives null at once.
void CGdEntityIterator::Restart(uint32_t category) {
  m_category = category;
  m_snapshot.clear();
  m_cursor = 0;
  if (!m_registry) return;
  if (const auto* map = m_registry->FindCategory(category)) m_snapshot.assign(map->begin(), map->end());
}

CGdEntity* CGdEntityIterator::Next() {
  while (m_cursor < m_snapshot.size()) {
    const auto [id, entity] = m_snapshot[m_cursor++];
    const auto* map = m_registry->FindCategory(m_category);
    if (!map) return nullptr;
    auto it = map->find(id);
    // The pointer is handed out only if the category still holds this entity under this id. With
    // 3, 5 and 9 copied and 5 deleted after 3 was returned, the next one is 9. The stored pointer
    // is compared but not followed before that.
    if (it != map->end() && it->second == entity) return entity;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------

bool GdIdListContains(const CGdEntityIdList& list, uint32_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Removes each occurrence of the id and tells whether there was one.
bool GdIdListRemove(CGdEntityIdList& list, uint32_t id) { return std::erase(list, id) != 0; }

// Ids already in the list are added again; duplicates are not filtered.
void GdIdListAppend(CGdEntityIdList& list, const CGdEntityIdList& other) {
  list.insert(list.end(), other.begin(), other.end());
}
