/*
 * Holds what all computer players share: named entries of tuning values, unit and building
 * classification, the grid and the resource map. Construction reads the data files, and the group
 * file decides which unit categories exist. GetUnitFlags later fills those categories as units are
 * asked about. The grid and the resource map are built on first use, the map on top of the grid.
 * Load and Save move the entries, and in savegames the state, through one chunk, with an older
 * chunk layout still read from map files.
 */
#include "ai/AiMain.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <memory>

#include <tinyxml.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/AiClan.h"
#include "ai/AiGridMap.h"
#include "ai/AiInfluenceMapResource.h"
#include "ai/AiMilitary.h"
#include "ai/AiWorldSeamGame.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/FsException.h"
#include "base/FsFile.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GtGameSettings.h"
#include "gd/core/GdServices.h"
#include "res/ResBuildingRTS.h"
#include "res/ResFactionTables.h"
#include "res/ResMain.h"
#include "res/ResSpell.h"
#include "res/ResUnitRTS.h"
#include "script/LuaHost.h"

namespace {
// Two versions are written: this one heads the chunk, and Load passes over a chunk with another
// value. The entry version heads every entry, where 2 adds the List block that version 1 lacks.
constexpr uint8_t kMainVersion = 1;
constexpr uint8_t kEntryVersion = 2;
constexpr uint16_t kChunkTypeCurrent = 1;
constexpr uint16_t kChunkTypeOld = 3000;
constexpr uint32_t kChunkCapacity = 262144;

bool Contains(std::initializer_list<uint32_t> list, uint32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Reads a u32 count whose elements take at least `elementSize` bytes each.
uint32_t ReadCount(CBaseStreamInput& in, uint32_t elementSize) { return StreamReadCount(in, elementSize); }
}  // namespace

CAiMain::CAiMain()
    : CGdComputerPlayers(kStateOn),
      m_world(std::make_unique<CAiWorldSeamGame>()),
      m_chiefs(std::make_unique<CAiChiefFactory>()) {
  // The first two loaders swallow a CFsException and leave their tables as they are. LoadRanking
  // lets its exceptions out, so a ranking script that does not compile makes the construction
  // fail.
  LoadGroups();
  LoadBuildingBlackList();
  LoadRanking();
}

CAiMain::~CAiMain() {
  // The resource map holds a reference to the grid, so it has to go first.
  m_resourceMap.reset();
  m_grid.reset();
}

// --- data files ------------------------------------------------------------------

void CAiMain::LoadGroups() {
  try {
    CXmlFile xml(kGroupsFile);
    if (!xml.IsLoaded()) return;
    CXmlHandle group(xml);
    if (!group.GetNode() || !group.ToFirstChild()) return;
    do {
      // In a do-while loop, continue jumps to the condition, so ToNext still runs and a skipped
      // comment or text node cannot stall the loop.
      if (group.IsComment() || group.GetNode()->ToElement() == nullptr) continue;
      std::string name;
      group.GetAttribute("Name", name);
      GroupTemplate categories;
      if (!name.empty()) {
        // A second handle walks the children, so the outer one keeps its place among the groups.
        CXmlHandle entry(group);
        if (entry.ToFirstChild()) {
          do {
            if (entry.IsComment() || entry.GetNode()->ToElement() == nullptr) continue;
            std::string category;
            int32_t percent = 0;
            entry.GetAttribute("Category", category);
            entry.GetAttribute("Percent", percent);
            categories.emplace(category, static_cast<uint8_t>(percent));
            // This registers the category with an empty unit list. AddUnitToCategory fills only
            // names found here, and "Random" and "Stop" get no list from this loop.
            if (category != "Random" && category != "Stop") m_categories.emplace(category, std::vector<uint32_t>());
          } while (entry.ToNext());
        }
      }
      // A group without a name never had its entries read, so it is dropped here together with the
      // empty ones.
      if (!categories.empty()) m_groups.emplace(name, std::move(categories));
    } while (group.ToNext());
  } catch (const CFsException&) {
    // An unreadable file is a file without groups.
  }
}

void CAiMain::LoadBuildingBlackList() {
  try {
    CXmlFile xml(kBlackListFile);
    if (!xml.IsLoaded()) return;
    CXmlHandle entry(xml);
    if (!entry.GetNode() || !entry.ToFirstChild()) return;
    do {
      if (entry.IsComment() || entry.GetNode()->ToElement() == nullptr) continue;
      int32_t id = 0;
      entry.GetAttribute("Id", id);
      // IsBuildingAllowed compares these ids with the 16-bit building type, so a negative or
      // larger id matches no building, and a repeated one changes nothing.
      m_blackList.push_back(static_cast<uint32_t>(id));
    } while (entry.ToNext());
  } catch (const CFsException&) {
    // An unreadable file is an empty list.
  }
}

void CAiMain::LoadRanking() {
  // Nothing runs the script; it must only compile. Compiled once and closed.
  CFsFileInput file(kRankingFile);
  const uint32_t size = file.GetSize();
  std::string text(size, '\0');
  if (size != 0) file.Read(text.data(), size);
  // Precompiled chunks bypass the compiler's checks: game data may only ship
  // source text.
  if (!text.empty() && text[0] == '\x1b') throw CLuaException(LUA_ERRSYNTAX, "");
  lua_State* state = luaL_newstate();
  if (!state) throw CLuaException(CLuaHost::kCodeNoState, "");
  luaopen_base(state);
  luaopen_math(state);
  // Loading only compiles the text and leaves the function on the stack uncalled. The result is
  // kept in a local so that the state can be closed before a failure throws, which would otherwise
  // leak it.
  const int result = luaL_loadbuffer(state, text.data(), text.size(), kRankingFile);
  lua_close(state);
  if (result != 0) throw CLuaException(result, "");
}

// --- entries -----------------------------------------------------------------------

int32_t CAiMain::LookupValue(const std::string& name, uint32_t selector) const {
  const auto entry = m_entries.find(name);
  if (entry == m_entries.end()) return -1;
  const auto value = entry->second.Values.find(selector);
  // -1 stands for a missing entry or selector. A stored 0xFFFFFFFF comes back as -1 too, so
  // callers cannot tell the two apart; GetValues can.
  return value == entry->second.Values.end() ? -1 : static_cast<int32_t>(value->second);
}

// Only a CAiClan has a profile name to look up; for other kinds of player the result is -1.
int32_t CAiMain::LookupValue(const CGdPlayerBase& player, uint32_t selector) const {
  const auto* clan = dynamic_cast<const CAiClan*>(&player);
  return clan ? LookupValue(clan->GetProfileName(), selector) : -1;
}

const std::map<uint32_t, uint32_t>* CAiMain::GetValues(const std::string& name) const {
  const SAiMainEntry* entry = GetEntry(name);
  return entry ? &entry->Values : nullptr;
}

// The pointer leads into m_entries itself, so later changes to the entry show through it.
const SAiMainEntry* CAiMain::GetEntry(const std::string& name) const {
  const auto entry = m_entries.find(name);
  return entry == m_entries.end() ? nullptr : &entry->second;
}

// Writing to an unknown name or selector creates it, as AddTag, AddSetValue and AddPair also do
// for the name.
void CAiMain::SetValue(const std::string& name, uint32_t selector, uint32_t value) {
  m_entries[name].Values[selector] = value;
}

void CAiMain::AddTag(const std::string& name, const std::string& tag) { m_entries[name].EnemyTags.push_back(tag); }

void CAiMain::AddSetValue(const std::string& name, uint32_t value) { m_entries[name].Set.insert(value); }

void CAiMain::AddPair(const std::string& name, uint32_t first, uint32_t second) {
  SAiMainEntry& entry = m_entries[name];
  // Pairs are ordered: (1, 2) and (2, 1) are two different pairs, while a second (1, 2) is
  // ignored.
  if (!HasPair(name, first, second)) entry.Pairs.emplace_back(first, second);
}

bool CAiMain::HasPair(const std::string& name, uint32_t first, uint32_t second) const {
  const SAiMainEntry* entry = GetEntry(name);
  if (!entry) return false;
  return std::find(entry->Pairs.begin(), entry->Pairs.end(), std::make_pair(first, second)) != entry->Pairs.end();
}

const std::vector<std::pair<uint32_t, uint32_t>>* CAiMain::GetPairs(const std::string& name) const {
  const SAiMainEntry* entry = GetEntry(name);
  return entry ? &entry->Pairs : nullptr;
}

bool CAiMain::HasListValue(const std::string& name, uint32_t value) const {
  const SAiMainEntry* entry = GetEntry(name);
  return entry && std::find(entry->List.begin(), entry->List.end(), value) != entry->List.end();
}

// --- classification ------------------------------------------------------------------

bool CAiMain::IsBuildingAllowed(const CResBuildingRTS& building) const {
  const uint16_t type = building.GetBuildingType();
  if (type == 184) return false;
  const CGtGameSettings* settings = GetGdGameSettings();
  // Without game settings the mode counts as 0, so the types listed below are refused then as
  // well.
  const uint32_t mode = settings ? settings->GetGameMode() : 0;
  if (mode != 3 && Contains({122, 140, 156, 185, 196, 211}, type)) return false;
  if (std::find(m_blackList.begin(), m_blackList.end(), type) != m_blackList.end()) return false;
  const uint32_t kind = ClassifyFactionTypeId(type, building.GetFraction());
  // Kind 0 ties the building to no resource kind and passes. Any other kind has to be among
  // m_resourceKinds.
  return kind == 0 || m_resourceKinds.count(kind) != 0;
}

// Computes a unit's flag word once and caches it under kind and id, since the id alone does not
// tell an avatar or hero from an ordinary unit. The first call also enters the unit into its
// categories, so a unit nobody has asked about is missing from them. -1 means the identity has no
// flags at all, unlike 0, which is a cached result without traits.
int32_t CAiMain::GetUnitFlags(const CResUnitID& unit) {
  if (unit.GetKind() == CResUnitID::kKindNone || unit.GetID() == 0 || unit.GetKind() == CResUnitID::kKindNPC) {
    return -1;
  }
  const std::pair<uint32_t, uint32_t> key(unit.GetKind(), unit.GetID());
  const auto cached = m_unitFlags.find(key);
  if (cached != m_unitFlags.end()) return static_cast<int32_t>(cached->second);
  const uint32_t word = ComputeUnitFlags(unit);
  m_unitFlags.emplace(key, word);
  if (word != 0) AssignUnitCategories(unit.GetID(), word);
  return static_cast<int32_t>(word);
}

// Avatars and heroes get their single flag and return before the unit table is consulted. For
// other units the word is gathered from the record's flags, abilities, spells and attacks.
uint32_t CAiMain::ComputeUnitFlags(const CResUnitID& unit) const {
  if (unit.GetKind() == CResUnitID::kKindAvatar) return kFlagAvatar;
  if (unit.GetKind() == CResUnitID::kKindHero) return kFlagHero;
  const CResMain& res = *CResMain::Instance();
  // Identities come from the game data; one that is not there has no traits.
  if (!res.UnitExistsRTS(unit.GetID())) return 0;
  const CResUnitRTS& record = res.UnitGetRTS(unit.GetID());
  uint32_t word = Contains({80, 95, 107, 177, 194}, unit.GetID()) ? kFlagSpecial : 0;
  if (record.GetFlags() & 0x2) word |= kFlagAirborn;
  if (record.GetFlags() & 0x8) word |= kFlagRecordBit3;
  for (const uint32_t ability : record.GetAbilities()) {
    if (ability == 93) word |= kFlagCatapult;
    if (ability == 92) word |= kFlagRider;
    if (ability == 102) word |= kFlagAbility102;
    if (ability == 101) word |= kFlagAbility101;
  }
  // An id without a spell record gives kind 0, which never matches the tests for kind 1 and avoids
  // fetching a missing record.
  const auto spellKind = [&res](uint32_t id) -> uint32_t {
    return res.SpellExists(id) ? res.SpellGet(id).GetKind() : 0;
  };
  // The order of the spells matters, as the last one with a say decides: 107 followed by 117 ends
  // false, 117 followed by 107 ends true. Spells that are neither listed nor of kind 1 leave it
  // alone.
  bool rangedBySpell = false;
  for (const SResSpellEntry& entry : record.GetSpellManager().GetSpells()) {
    word |= kFlagSpellUser;
    if (spellKind(entry.SpellID) == 1) rangedBySpell = true;
    const uint32_t id = entry.SpellID;
    if (Contains({107, 109, 202, 267}, id)) {
      rangedBySpell = true;
    } else if (id == 117 || id == 118) {
      // This also overrides the kind test above, which ran earlier in the same round.
      rangedBySpell = false;
    } else if (Contains({2, 52, 53, 66, 264, 271, 337, 338, 401}, id)) {
      word |= kFlagHealer;
    }
  }
  bool spellAttack = false, spellAttackKind1 = false;
  for (const CGtAttack& attack : record.GetAttackManager().GetAttacks()) {
    if (attack.WeaponType == 3 || attack.WeaponType == 4 || attack.WeaponType == 10) word |= kFlagRanged;
    // Attacks of weapon type 9 act through their rod spell, so that spell's kind and id are
    // examined here just as the unit's own spells were.
    if (attack.WeaponType == 9) {
      word |= kFlagSpellUser;
      spellAttack = true;
      if (spellKind(attack.RodSpell) == 1) spellAttackKind1 = true;
      if (attack.RodSpell == 199) word |= kFlagHealer;
    }
  }
  // The two sources are kept apart until here: spell 117 clears rangedBySpell, but an attack of
  // weapon type 9 whose rod spell is of kind 1 still sets the flag.
  if (rangedBySpell || (spellAttack && spellAttackKind1)) word |= kFlagRangedBySpell;
  return word;
}

// Healer comes first and Catapult second, and either one shuts out the rest. Airborn and Rider can
// be combined with one of Ranged and Mage, where Ranged wins: an airborne spell user with a ranged
// weapon goes into Airborn and Ranged, but a flying healer only into Healer.
void CAiMain::AssignUnitCategories(uint32_t unitId, uint32_t word) {
  if (word & kFlagHealer) {
    AddUnitToCategory("Healer", unitId);
  } else if (word & kFlagCatapult) {
    AddUnitToCategory("Catapult", unitId);
  } else {
    if (word & kFlagAirborn) AddUnitToCategory("Airborn", unitId);
    if (word & kFlagRider) AddUnitToCategory("Rider", unitId);
    if (word & (kFlagRanged | kFlagRangedBySpell)) {
      AddUnitToCategory("Ranged", unitId);
    } else if (word & kFlagSpellUser) {
      AddUnitToCategory("Mage", unitId);
    }
  }
}

void CAiMain::AddUnitToCategory(const std::string& category, uint32_t unitId) {
  const auto it = m_categories.find(category);
  // A category that no group in the file mentions has no list, and the unit is left out without an
  // error.
  if (it == m_categories.end()) return;
  if (std::find(it->second.begin(), it->second.end(), unitId) == it->second.end()) it->second.push_back(unitId);
}

// --- shared objects ------------------------------------------------------------------

CAiGridMap& CAiMain::GetGridMap() {
  if (!m_grid) m_grid = std::make_unique<CAiGridMap>(CAiGridMap::FromRunningWorld());
  return *m_grid;
}

void CAiMain::UseGrid(const CAiGridMap& grid) {
  // The resource map refers to the old grid and must be gone before that is replaced;
  // GetResourceMap builds a new one on demand. References obtained earlier from GetGridMap or
  // GetResourceMap are dead after this call.
  m_resourceMap.reset();
  m_grid = std::make_unique<CAiGridMap>(grid);
}

CAiInfluenceMapResource& CAiMain::GetResourceMap() {
  // GetGridMap creates the grid if needed, so the map always has one to refer to.
  if (!m_resourceMap) m_resourceMap = std::make_unique<CAiInfluenceMapResource>(*this, GetGridMap());
  return *m_resourceMap;
}

// --- chunk 3000 ------------------------------------------------------------------------

void CAiMain::SaveEntry(CBaseStreamOutput& out, const SAiMainEntry& entry) {
  // LoadEntry reads the blocks in exactly this order, each as a count followed by its elements. A
  // change here needs a new entry version and a matching branch there.
  StreamWrite<uint8_t>(out, kEntryVersion);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(entry.Values.size()));
  for (const auto& [selector, value] : entry.Values) {
    StreamWrite<uint32_t>(out, selector);
    StreamWrite<uint32_t>(out, value);
  }
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(entry.EnemyTags.size()));
  for (const std::string& tag : entry.EnemyTags) StreamWriteString(out, tag);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(entry.Pairs.size()));
  for (const auto& [first, second] : entry.Pairs) {
    StreamWrite<uint32_t>(out, first);
    StreamWrite<uint32_t>(out, second);
  }
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(entry.List.size()));
  for (const uint32_t value : entry.List) StreamWrite<uint32_t>(out, value);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(entry.Set.size()));
  for (const uint32_t value : entry.Set) StreamWrite<uint32_t>(out, value);
}

SAiMainEntry CAiMain::LoadEntry(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != 2) {
    throw std::runtime_error("CAiMain::LoadEntry: wrong file version! (Version: " + std::to_string(version) + ")");
  }
  SAiMainEntry entry;
  // The second argument is the least number of bytes an element takes, here two u32 for selector
  // and value. A selector that appears twice keeps its last value.
  for (uint32_t n = ReadCount(in, 8); n > 0; --n) {
    const uint32_t selector = StreamRead<uint32_t>(in);
    entry.Values[selector] = StreamRead<uint32_t>(in);
  }
  for (uint32_t n = ReadCount(in, 4); n > 0; --n) {
    std::string tag;
    StreamReadString(in, tag);
    entry.EnemyTags.push_back(std::move(tag));
  }
  for (uint32_t n = ReadCount(in, 8); n > 0; --n) {
    // The first half is read in its own statement because the order in which function arguments
    // are evaluated is not fixed; two reads in one call could swap the halves.
    const uint32_t first = StreamRead<uint32_t>(in);
    entry.Pairs.emplace_back(first, StreamRead<uint32_t>(in));
  }
  if (version >= 2) {
    for (uint32_t n = ReadCount(in, 4); n > 0; --n) entry.List.push_back(StreamRead<uint32_t>(in));
  }
  for (uint32_t n = ReadCount(in, 4); n > 0; --n) entry.Set.insert(StreamRead<uint32_t>(in));
  return entry;
}

void CAiMain::ReadEntries(CBaseStreamInput& in) {
  // Read whole before anything changes: a bad record loads nothing.
  std::vector<std::pair<std::string, SAiMainEntry>> read;
  for (uint32_t n = ReadCount(in, 5); n > 0; --n) {
    std::string name;
    StreamReadString(in, name);
    SAiMainEntry entry = LoadEntry(in);
    read.emplace_back(std::move(name), std::move(entry));
  }
  // emplace leaves an existing entry alone, so a name that is already present keeps its old
  // content and the one from the file is dropped whole.
  for (auto& [name, entry] : read) m_entries.emplace(std::move(name), std::move(entry));
}

void CAiMain::ReadOldEntries(CBaseStreamInput& in) {
  struct SOld {
    std::string name;
    std::vector<std::pair<uint32_t, uint32_t>> values;
    std::vector<std::string> tags;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
  };
  std::vector<SOld> read;
  // 16 bytes are the least a record can take: the name's length and three counts, 4 bytes each.
  for (uint32_t n = ReadCount(in, 16); n > 0; --n) {
    SOld old;
    StreamReadString(in, old.name);
    for (uint32_t k = ReadCount(in, 8); k > 0; --k) {
      const uint32_t selector = StreamRead<uint32_t>(in);
      old.values.emplace_back(selector, StreamRead<uint32_t>(in));
    }
    for (uint32_t k = ReadCount(in, 4); k > 0; --k) {
      std::string tag;
      StreamReadString(in, tag);
      old.tags.push_back(std::move(tag));
    }
    for (uint32_t k = ReadCount(in, 8); k > 0; --k) {
      const uint32_t first = StreamRead<uint32_t>(in);
      old.pairs.emplace_back(first, StreamRead<uint32_t>(in));
    }
    read.push_back(std::move(old));
  }
  // Unlike ReadEntries, this merges into entries that already exist: values are overwritten, tags
  // appended and pairs added unless present. As above, nothing is applied until every record has
  // been read. A record without values, tags or pairs creates no entry.
  for (const SOld& old : read) {
    for (const auto& [selector, value] : old.values) SetValue(old.name, selector, value);
    for (const std::string& tag : old.tags) AddTag(old.name, tag);
    for (const auto& [first, second] : old.pairs) AddPair(old.name, first, second);
  }
}

void CAiMain::Load(CCnkFileInput& container, uint32_t mode, CGdListenerLoadSaveLoad* /*load*/) {
  if (container.FindChunk(kAiChunkMain, 0, kChunkTypeCurrent)) {
    CBaseMemoryStreamInput* in = container.GetChunk(kAiChunkMain, 0, kChunkTypeCurrent);
    if (StreamRead<uint8_t>(*in) == kMainVersion) {
      uint32_t state = GetState();
      // Only savegames carry the state in front of the entries, so the mode must be the one the
      // chunk was written with, or the entry count would be read from the wrong place. Otherwise
      // the present state is kept.
      if (mode == kGdModeSavegame) state = StreamRead<uint32_t>(*in);
      ReadEntries(*in);
      // The state is set last, so a bad entry that throws in ReadEntries leaves it unchanged.
      SetState(state);
    }
    container.CloseChunk();
  } else if (mode == kGdModeMap && container.FindChunk(kAiChunkMain, 0, kChunkTypeOld)) {
    CBaseMemoryStreamInput* in = container.GetChunk(kAiChunkMain, 0, kChunkTypeOld);
    ReadOldEntries(*in);
    container.CloseChunk();
  }
}

void CAiMain::Save(CCnkFileOutput& container, uint32_t mode, CGdListenerLoadSaveSave* /*save*/) {
  CBaseMemoryStreamOutput* out = container.BeginChunk(kAiChunkMain, 0, kChunkTypeCurrent, kChunkCapacity);
  if (!out) throw std::runtime_error("CAiMain::Save: cannot begin chunk 3000");
  StreamWrite<uint8_t>(*out, kMainVersion);
  // Load expects this field under the same condition; in other modes the entry count follows the
  // version byte directly.
  if (mode == kGdModeSavegame) StreamWrite<uint32_t>(*out, GetState());
  StreamWrite<uint32_t>(*out, static_cast<uint32_t>(m_entries.size()));
  for (const auto& [name, entry] : m_entries) {
    StreamWriteString(*out, name);
    SaveEntry(*out, entry);
  }
  container.EndChunk();
}

// ---------------------------------------------------------------------------------------

CAiMain* AiGetMain() {
  CGdMain* game = CGdMain::GetCurrent();
  // The result is null without a running game, and also when the game's computer players are not a
  // CAiMain, so callers have to check it.
  return game ? dynamic_cast<CAiMain*>(game->GetAiMain()) : nullptr;
}

void AiRegisterPlugins(SGdPlugins& plugins) {
  // The game creates its computer players through this hook, each call giving a new CAiMain that
  // the caller owns.
  plugins.createComputerPlayers = []() -> std::unique_ptr<CGdComputerPlayers> { return std::make_unique<CAiMain>(); };
  AiRegisterEntityClasses(plugins);
}
