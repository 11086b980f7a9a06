#pragma once
// The places around a building: where figures stand to build, repair,
// deliver or strike it in melee (CGdEntityPositionList), and where ranged
// attackers shoot at it from (CGdEntityPositionListRanged). Both are made
// from the locators of the building's model carried into the world. A work
// place has one point for each of the three size classes of figures: the
// locator itself for small figures, points further out for larger ones. The
// list counts the friends and foes heading for each place and remembers who
// stands there, and chooses for a figure the best reachable place by
// distance and crowding.

#include <cstdint>
#include <vector>

#include "base/GeoTransform.h"
#include "res/ResBuildingBase.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdBuilding;
class CGdEntityPositioned;
class CGdFigure;

class CGdEntityPositionList {
 public:
  static constexpr uint8_t kVersion = 1;
  // Indexes are 8-bit; this one means none, so a list holds at most 255.
  static constexpr uint8_t kNone = 255;
  static constexpr uint32_t kMaxPositions = 255;
  // The stored size of one place.
  static constexpr uint32_t kRecordBytes = 157;

  struct SPosition {
    uint32_t entity = 0;  // the figure standing there, 0 free
    float radius = 0.0f;
    uint8_t radiusType = 0;
    uint16_t incomingEnemy = 0;
    uint16_t incomingSelf = 0;
    CGeoTransform transform1;  // size class 1
    CGeoTransform transform2;
    CGeoTransform transform3;

    SPosition() = default;
    // Class 1 at the transform, the others none.
    SPosition(const CGeoTransform& transform, uint32_t entityId, float entityRadius, uint8_t entityRadiusType)
        : entity(entityId), radius(entityRadius), radiusType(entityRadiusType), transform1(transform) {}
    // Of class 1, 2 or 3; the identity for any other class.
    CGeoTransform GetTransform(uint8_t sizeClass) const;
    // The class's point is set; true for classes other than 1 to 3.
    bool HasTransform(uint8_t sizeClass) const;
  };

  explicit CGdEntityPositionList(const CGeoTransform& base) : m_base(base) {}

  void SetBuilding(const CGdBuilding* building) { m_building = building; }
  void SetBaseTransform(const CGeoTransform& base) { m_base = base; }
  void Clear() { m_positions.clear(); }
  // Appends one place per locator (beyond 255 none), carried into the world
  // by the base transform.
  void InitFromLocators(const std::vector<CResBuildingBase::Transform>& locators);
  // Moves class-1 points off cells without a sector and finds the points of
  // the larger classes; with `sameSector` (strategy buildings) every place
  // must lie in the sector of the first, and one that does not is dropped
  // (its class-1 point becomes zero, logged). False when a class-1 point lay
  // on a cell without a sector.
  bool ValidatePositions(bool sameSector);

  uint32_t GetCount() const { return static_cast<uint32_t>(m_positions.size()); }
  const std::vector<SPosition>& GetPositions() const { return m_positions; }
  // An index past the list gives an empty place (indexes come from savegames).
  const SPosition& GetPosition(uint8_t index) const;

  // The best place for the figure: reachable, wide enough, with `onlyFree`
  // not taken, with `checkCrowd` not crowded; the lowest of distance plus 5
  // per figure of its side heading there. Index 255 and an empty place for none.
  SPosition FindPosition(const CGdFigure& figure, bool onlyFree, uint8_t& index, bool checkCrowd) const;
  SPosition GetPositionFor(const CGdFigure& figure, bool onlyFree) const;
  // The nearest reachable place of the class to the point.
  SPosition GetNearestPosition(uint8_t sizeClass, float x, float z) const;
  // The first place of the class wide enough and, unless 0, in the sector.
  SPosition GetFirstPosition(uint8_t sizeClass, uint32_t sector) const;
  // The figure takes the place when it has a point for its class.
  bool Occupy(uint8_t index, const CGdFigure& figure);
  // The first place the figure holds becomes free.
  bool Release(uint32_t figureId);
  // Counts of figures heading for a place; past the list, and below 0,
  // nothing changes.
  void IncIncomingEnemy(uint8_t index);
  void DecIncomingEnemy(uint8_t index);
  void IncIncomingSelf(uint8_t index);
  void DecIncomingSelf(uint8_t index);

  // Version 1, the base transform, u32 count, 157 bytes per place.
  void Save(CBaseStreamOutput& out, uint32_t mode) const;
  // Another version, a count over 255 or one the bytes left cannot hold
  // throws std::runtime_error.
  void Load(CBaseStreamInput& in, uint32_t mode);
  void WriteCrc(CBaseStreamOutput& out) const;
  void Dump(CBaseStreamTextOutput& out) const;

 private:
  SPosition* At(uint8_t index) { return index < m_positions.size() ? &m_positions[index] : nullptr; }
  void Relocate(SPosition& position, uint32_t sector) const;
  void FindLargerPoints(SPosition& position, uint32_t sector) const;

  CGeoTransform m_base;
  std::vector<SPosition> m_positions;
  const CGdBuilding* m_building = nullptr;
};

class CGdEntityPositionListRanged {
 public:
  explicit CGdEntityPositionListRanged(const CGeoTransform& base) : m_base(base) {}

  void SetBaseTransform(const CGeoTransform& base) { m_base = base; }
  void Clear() { m_positions.clear(); }
  void InitFromLocators(const std::vector<CResBuildingBase::Transform>& locators);
  uint32_t GetCount() const { return static_cast<uint32_t>(m_positions.size()); }
  const std::vector<CGeoTransform>& GetPositions() const { return m_positions; }

  // The place nearest to the entity in three dimensions; the identity and
  // index 255 for none.
  CGeoTransform FindNearest(const CGdEntityPositioned& entity, uint8_t& index) const;
  CGeoTransform GetNearest(const CGdEntityPositioned& entity) const;

  // The base transform, u32 count and the transforms, without a version.
  void Save(CBaseStreamOutput& out, uint32_t mode) const;
  // A count the bytes left cannot hold throws std::runtime_error.
  void Load(CBaseStreamInput& in, uint32_t mode);
  void WriteCrc(CBaseStreamOutput& out) const;
  void Dump(CBaseStreamTextOutput& out) const;

 private:
  CGeoTransform m_base;
  std::vector<CGeoTransform> m_positions;
};

// A locator carried into the world by a base transform.
CGeoTransform GdLocatorToWorld(const CResBuildingBase::Transform& locator, const CGeoTransform& base);
// Transforms in records: the 3x3 orientation by rows, then the point.
void GdWriteTransform(CBaseStreamOutput& out, const CGeoTransform& t);
CGeoTransform GdReadTransform(CBaseStreamInput& in);
// All three coordinates below 1.1920929e-7 in magnitude.
bool GdIsNullVector3(const CGeoVector3& v);
