#pragma once
// Small entity classes for simulation tests, standing in for the game's own
// entity classes: each is a plain instance of a simulation base class with
// the operations every concrete class must supply.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGParty.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/spell/GdSpellBase.h"

// The target every test entity gives: its reference and ground position.
inline CGdTarget GdTestTarget(const CGdEntity& e, float x = 0.0f, float y = 0.0f) {
  CGdTarget t;
  t.ref = e.GetRef();
  t.x = x;
  t.y = y;
  return t;
}

// An entity of any category (a new one takes the next id).
class CTestEntity : public CGdEntity {
 public:
  explicit CTestEntity(uint32_t category, uint32_t subCategory = 0) : CGdEntity(category, subCategory) {}
  CTestEntity(uint32_t category, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdEntity(category, 0, in, mode, load) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
};

// A role-playing record with settable product flags, avatar level and
// equipment: the ids each campaign figure (0 avatar, 1 + position a hero) has
// equipped, by slot. Its record is version 1, the flags, the avatar level and
// a free value; the equipment is not stored. The values of its campaign
// figures, their combat modes and the recast steps set on them are plain
// fields; Notify tells its observers. The party (templates by figure index,
// female figures, spell memories, the avatar's skills and hero tags) is
// plain fields too, not stored.
class CTestRPGRecord : public IGdRPGRecord, public IGdRPGParty {
 public:
  static constexpr uint8_t kVersion = 1;

  CTestRPGRecord() = default;
  explicit CTestRPGRecord(CBaseStreamInput& in) {
    const uint8_t version = StreamRead<uint8_t>(in);
    if (version != kVersion) {
      throw std::runtime_error("CTestRPGRecord: wrong version! (Version: " + std::to_string(version) + ")");
    }
    flags = StreamRead<uint8_t>(in);
    avatarLevel = StreamRead<uint16_t>(in);
    value = StreamRead<uint32_t>(in);
  }
  bool HasAvatar() const override { return hasAvatar; }
  std::unique_ptr<IGdRPGRecord> Clone() const override {
    auto copy = std::make_unique<CTestRPGRecord>(*this);
    copy->listeners.clear();
    return copy;
  }
  void Save(CBaseStreamOutput& out) const override {
    StreamWrite<uint8_t>(out, kVersion);
    StreamWrite<uint8_t>(out, flags);
    StreamWrite<uint16_t>(out, avatarLevel);
    StreamWrite<uint32_t>(out, value);
  }
  void WriteCrc(CBaseStreamOutput& out) const override {
    StreamWrite<uint8_t>(out, flags);
    StreamWrite<uint16_t>(out, avatarLevel);
    StreamWrite<uint32_t>(out, value);
  }
  void Dump(CBaseStreamTextOutput& out) const override {
    out.Write("# TestRPGRecord #\nFlags: " + std::to_string(flags) + "\nAvatarLevel: " + std::to_string(avatarLevel) +
              "\nValue: " + std::to_string(value) + "\n# \\TestRPGRecord #\n");
  }
  uint8_t GetFlags() const override { return flags; }
  int32_t FindEquipmentSlot(uint8_t figure, uint32_t id) const override {
    const auto it = equipment.find(figure);
    if (it == equipment.end()) return -1;
    for (const auto& [slot, listed] : it->second) {
      if (listed == id) return slot;
    }
    return -1;
  }
  uint16_t GetAvatarLevel() const override { return avatarLevel; }
  // The party's level rules by the avatar's level, unless a test sets its own.
  uint16_t GetHeroMinimumLevel() const override {
    return heroMinimumLevel ? *heroMinimumLevel : static_cast<uint16_t>((9u * avatarLevel + 2u) / 10u);
  }
  uint16_t GetUnitLevel() const override {
    return unitLevel ? *unitLevel : static_cast<uint16_t>(3u * (avatarLevel + 1u) / 5u);
  }
  void AddRecordListener(IGdRPGRecordListener* listener, const char* tag) override {
    listeners.push_back({listener, tag});
  }
  void RemoveRecordListener(IGdRPGRecordListener* listener) override {
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
      if (it->first == listener) {
        listeners.erase(it);
        return;
      }
    }
  }
  bool GetFigureStats(uint8_t figure, SGdRPGFigureStats& out) const override {
    const auto it = stats.find(figure);
    if (it == stats.end()) return false;
    out = it->second;
    return true;
  }
  bool HasCombatModeFlag(uint8_t figure) const override { return combatMode.count(figure) != 0; }
  void SetRecast(uint8_t figure, uint32_t spellId, uint32_t step) override { recasts[{figure, spellId}] = step; }
  bool HasPartyFigure(uint8_t figure) const override { return templates.count(figure) != 0; }
  uint32_t GetPartyTemplate(uint8_t figure) const override {
    const auto it = templates.find(figure);
    return it == templates.end() ? 0 : it->second;
  }
  bool IsPartyFigureFemale(uint8_t figure) const override { return female.count(figure) != 0; }
  SpellMemory GetPartySpellMemory(uint8_t figure) const override {
    const auto it = spellMemories.find(figure);
    return it == spellMemories.end() ? SpellMemory{} : it->second;
  }
  std::vector<uint32_t> GetAvatarSkills() const override { return avatarSkills; }
  std::string GetHeroNPCTag(uint16_t position) const override {
    const auto it = heroTags.find(position);
    return it == heroTags.end() ? std::string() : it->second;
  }

  // Tells every observer, over a copy of the list.
  template <class Fn>
  void Notify(Fn&& fn) {
    const auto copy = listeners;
    for (const auto& [listener, tag] : copy) fn(*listener);
  }

  uint8_t flags = 1;
  uint16_t avatarLevel = 0;
  std::optional<uint16_t> heroMinimumLevel, unitLevel;  // not stored
  uint32_t value = 0;
  bool hasAvatar = false;  // not stored
  std::map<uint8_t, std::map<int32_t, uint32_t>> equipment;
  std::vector<std::pair<IGdRPGRecordListener*, const char*>> listeners;
  std::map<uint8_t, SGdRPGFigureStats> stats;
  std::set<uint8_t> combatMode;
  std::map<std::pair<uint8_t, uint32_t>, uint32_t> recasts;
  std::map<uint8_t, uint32_t> templates;
  std::set<uint8_t> female;
  std::map<uint8_t, SpellMemory> spellMemories;
  std::vector<uint32_t> avatarSkills;
  std::map<uint16_t, std::string> heroTags;
};

// Players get CTestRPGRecord for their role-playing records.
inline void GdTestRegisterRPGRecord(SGdPlugins& plugins) {
  plugins.createRPGRecord = []() -> std::unique_ptr<IGdRPGRecord> { return std::make_unique<CTestRPGRecord>(); };
  plugins.loadRPGRecord = [](CBaseStreamInput& in) -> std::unique_ptr<IGdRPGRecord> {
    return std::make_unique<CTestRPGRecord>(in);
  };
}

// A new player of the type with a copy of the record (an empty test record
// for none), of team 255 unless given.
class CTestPlayer : public CGdPlayerBase {
 public:
  explicit CTestPlayer(uint32_t type, const IGdRPGRecord* rpgData = nullptr, uint8_t team = 255)
      : CGdPlayerBase(kGdCategoryPlayer, 0, type, 0, team, 0, rpgData ? *rpgData : EmptyRecord()) {}
  // The player's own copy of the record.
  CTestRPGRecord& Record() { return static_cast<CTestRPGRecord&>(*GetRPGData()); }

 private:
  static const IGdRPGRecord& EmptyRecord() {
    static const CTestRPGRecord empty;
    return empty;
  }
};

class CTestSpell : public CGdSpellBase {
 public:
  using CGdSpellBase::CGdSpellBase;
  int Trigger(uint32_t reason) override {
    if (reason == kEndReason) End();
    return 1;
  }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
  static constexpr uint32_t kEndReason = 1;
};

// Creates an entity and registers it with the running game's registry, as
// the game's creators do.
template <class T, class... Args>
T* GdTestSpawn(Args&&... args) {
  T* entity = new T(std::forward<Args>(args)...);
  GetGdIdAdministration()->RegisterEntity(entity);
  return entity;
}

#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/world/GdPathGrid.h"

// A figure with a settable life (besides its dead flag); its box is a column
// of the given radius and height around its position.
class CTestFigure : public CGdFigure {
 public:
  explicit CTestFigure(const CGeoVector3& position, float radius = 0.5f, float height = 2.0f)
      : CGdFigure(position, 0.0f, CGeoBox(-radius, 0.0f, -radius, radius, height, radius)) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this, GetPosition().x, GetPosition().z); }
  bool IsAlive() const override { return alive && CGdFigure::IsAlive(); }
  void ApplyUnitRecord() override { ++unitRecordApplied; }
  bool alive = true;
  int unitRecordApplied = 0;
};

// A positioned entity of any category with a given local box.
class CTestPositioned : public CGdEntityPositioned {
 public:
  CTestPositioned(uint32_t category, const CGeoBox& localBox, const CGeoVector3& position)
      : CGdEntityPositioned(category, 0, position, 0.0f, localBox) {}
  CTestPositioned(uint32_t category, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdEntityPositioned(category, 0, in, mode, load) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
};

// A building of a type and flags that records what the players ask of it
// through the seams of the building class, in call order ("owner 7",
// "attributes", "workers", "upgrade player 7", "unit upgrade player 7",
// "cancel type 12", "cancel upgrade 11"). It holds the finished building
// upgrades in `upgrades`; whether it has the aspects the players look for is
// up to the aspects it is given.
class CTestBuilding : public CGdBuilding {
 public:
  explicit CTestBuilding(const CGeoVector3& position, uint16_t type = 0, uint8_t flags = 0)
      : CGdBuilding(position, 0.0f, CGeoBox(-2, 0, -2, 2, 5, 2)) {
    SetType(type, false);
    SetBuildingFlags(flags);
  }
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
  bool IsAlive() const override { return alive; }
  bool ValidatePositions() override {
    ++validated;
    return true;
  }
  void SetOwner(uint32_t owner) override {
    SetOwnerField(owner);
    calls.push_back("owner " + std::to_string(owner));
  }
  void UpdateAttributes() override { calls.push_back("attributes"); }
  void StartInitialWorkerSpawn() override { calls.push_back("workers"); }
  void SetBuildingUpgradePlayer(uint32_t player) override {
    calls.push_back("upgrade player " + std::to_string(player));
  }
  bool HasBuildingUpgrade(uint32_t upgrade) const override { return upgrades.count(upgrade) != 0; }
  uint16_t GetCurrentBuildingUpgrade() const override { return currentUpgrade; }
  void SetUnitUpgradePlayer(uint32_t player) override {
    calls.push_back("unit upgrade player " + std::to_string(player));
  }
  void CancelProductionRequiringBuildingType(uint16_t type) override {
    calls.push_back("cancel type " + std::to_string(type));
  }
  void CancelProductionRequiringUpgrade(uint16_t upgrade) override {
    calls.push_back("cancel upgrade " + std::to_string(upgrade));
  }

  int validated = 0;
  bool alive = true;
  std::vector<std::string> calls;
  std::set<uint32_t> upgrades;
  uint16_t currentUpgrade = 0;
};

// A path grid that records the blocking changes and blockers it is told and
// answers sectors and clearances from settable functions (one sector, full
// clearance by default); the other questions get plain answers.
class CTestPathGrid : public IGdPathGrid {
 public:
  struct SUpdate {
    int32_t x0, y0, x1, y1;
    uint32_t blocked;
    bool operator==(const SUpdate&) const = default;
  };

  CTestPathGrid(uint32_t x, uint32_t y, const CGdBitGrid* blockMerged) : sizeX(x), sizeY(y), grid(blockMerged) {}
  void AddBlocker(CGdEntityPositioned& e, const CGeoMesh*, const CGeoMesh*) override {
    blockers.push_back("add " + std::to_string(e.GetId()));
  }
  void RemoveBlocker(CGdEntityPositioned& e, const CGeoMesh*) override {
    blockers.push_back("remove " + std::to_string(e.GetId()));
  }
  void RemoveBlockerAt(CGdEntityPositioned& e, const CGeoMesh*, const CGeoTransform&) override {
    blockers.push_back("remove at " + std::to_string(e.GetId()));
  }
  void MoveBlocker(CGdEntityPositioned& e, const CGeoMesh*, const CGeoTransform&, const CGeoMesh*) override {
    blockers.push_back("move " + std::to_string(e.GetId()));
  }
  void FlushPendingBlockers(bool incremental) override { processed.push_back(incremental ? 1u : 0u); }
  void UpdateWorldArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool set) override {
    updates.push_back({x0, y0, x1, y1, set ? 1u : 0u});
  }
  uint32_t GetSector(const CGeoVector3& p) const override { return sector ? sector(p) : 1; }
  uint32_t GetSectorAtCell(const SGdPoint2& c) const override {
    return GetSector({c.x * 0.7f - 0.35f, 0.0f, c.y * 0.7f - 0.35f});
  }
  bool AreInSameSector(const SGdPoint2& a, const SGdPoint2& b) const override {
    return GetSector({a.x, 0.0f, a.y}) == GetSector({b.x, 0.0f, b.y});
  }
  uint8_t GetClearance(const CGeoVector3& p) const override { return clearance ? clearance(p) : 255; }
  uint8_t GetClearanceOfCell(uint32_t x, uint32_t y) const override {
    return GetClearance({static_cast<float>(x) * 0.7f, 0.0f, static_cast<float>(y) * 0.7f});
  }
  bool IsFootprintWalkable(std::span<const SGeoSpan>, int32_t, int32_t) const override { return true; }
  bool IsSpotTakenByFigure(const CGdFigure&, const SGdPoint2&) const override { return false; }
  void GetSchedulerLoad(uint32_t& nominal, uint32_t& used) const override {
    nominal = 10000;
    used = 0;
  }
  float GetPathLength(const SGdPoint2& a, const SGdPoint2& b, uint32_t) override {
    return GetRangePathLength(a.x, a.y, b.x, b.y, 0.0f, 0.0f);
  }
  // The settable function's length, else twice the straight distance (a
  // path is never shorter); the ranges asked for are recorded.
  float GetRangePathLength(float fromX, float fromZ, float toX, float toZ, float minimum, float maximum) override {
    ranges.push_back({minimum, maximum});
    if (pathLength) return pathLength(fromX, fromZ, toX, toZ);
    const float dx = toX - fromX;
    const float dz = toZ - fromZ;
    return 2.0f * std::sqrt(dx * dx + dz * dz);
  }
  using IGdPathGrid::IsLineWalkable;
  bool IsLineWalkable(const SGdPoint2&, const SGdPoint2&, uint8_t, uint32_t) const override { return true; }

  // The factory of the world's path grid, for the plug-in record.
  static std::unique_ptr<IGdPathGrid> Create(uint32_t x, uint32_t y, const CGdBitGrid& grid) {
    return std::make_unique<CTestPathGrid>(x, y, &grid);
  }

  uint32_t sizeX, sizeY;
  const CGdBitGrid* grid;
  std::vector<SUpdate> updates;
  std::vector<uint32_t> processed;
  std::function<uint32_t(const CGeoVector3&)> sector;
  std::function<uint8_t(const CGeoVector3&)> clearance;
  std::function<float(float, float, float, float)> pathLength;
  std::vector<std::pair<float, float>> ranges;
  // "add 5", "remove 5", "remove at 5", "move 5" in call order.
  std::vector<std::string> blockers;
};
