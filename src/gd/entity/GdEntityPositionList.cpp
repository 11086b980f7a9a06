/*
 * Manages the places around a building where figures can stand, and the plain list of points used
 * for ranged positions. Locators given relative to the building become world transforms first;
 * ValidatePositions then moves blocked points and looks for points with room for larger figures.
 * Afterwards figures search for a place, occupy it by index and release it by their id. A zero
 * translation marks a missing point throughout, and entity 0 marks a free place. Saving and
 * checksums share the same record writer, so its layout matters to both.
 */
#include "gd/entity/GdEntityPositionList.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTerrain.h"
#include "gd/entity/GdVectorIO.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdSpatialQuery.h"

namespace {
constexpr float kZero = 1.1920929e-7f;
// Start value of the searches. The comparisons are strict, so a place that scores 9999 or more is
// never chosen.
constexpr float kNoScore = 9999.0f;
constexpr float kCrowdRadius = 5.0f;
// Each figure already on its way to a place counts like 5 m of extra distance.
constexpr float kIncomingWeight = 5.0f;
// The class-1 point moves out by this much per sample up to 2 m; the larger
// classes look out by 0.3 m up to 8 m.
constexpr float kRelocateStep = 0.2f;
constexpr float kRelocateReach = 2.0f;
constexpr float kOutwardStep = 0.3f;
constexpr float kOutwardReach = 8.0f;

float GroundDistance(float ax, float az, float bx, float bz) {
  const float dx = bx - ax;
  const float dz = bz - az;
  return std::sqrt(dx * dx + dz * dz);
}

SGdPoint2 Ground(const CGeoVector3& p) { return {p.x, p.z}; }

// Sector 0 means that a point is not on usable ground. Without a path grid the answer is 1, so all
// points pass as lying in one valid sector.
uint32_t Sector(const CGeoVector3& p) {
  const IGdPathGrid* grid = GetGdPathGrid();
  return grid ? grid->GetSector(p) : 1;
}

// Without a path grid the largest value is returned, so no size class is turned away for lack of
// room.
uint8_t Clearance(const CGeoVector3& p) {
  const IGdPathGrid* grid = GetGdPathGrid();
  return grid ? grid->GetClearance(p) : 255;
}

// Both points lie in one region of the path grid.
bool Reachable(const SGdPoint2& a, const SGdPoint2& b) {
  const IGdPathGrid* grid = GetGdPathGrid();
  return !grid || grid->IsLineWalkable(a, b);
}

CGeoVector3 EntityPositionListOnTerrain(const CGeoVector3& p) { return {p.x, GdTerrainHeightAt(p.x, p.z), p.z}; }

void LogSector(const CGeoVector3& p) {
  CDbgLogger::Instance()->LogFormatted(kLogError, "GD", "[%i] Locator of RTS Building has invalid Sector. Pos:%.2f %.2f",
                                       static_cast<int>(GdCurrentStep()), static_cast<double>(p.x),
                                       static_cast<double>(p.z));
}

// The outward direction of a place on the ground: against the locator's
// third axis. False when that axis has no ground part.
bool Outward(const CGdEntityPositionList::SPosition& position, float& dx, float& dz) {
  const CGeoVector3 axis = position.transform1.rotation.Row(2);
  const float length = std::sqrt(axis.x * axis.x + axis.z * axis.z);
  // Written as a negation so that a length that is not a number is refused too. It also keeps the
  // divisions below from a divisor near zero. An axis of (0, 0, 1) gives dx 0 and dz -1.
  if (!(length > kZero)) return false;
  dx = -axis.x / length;
  dz = -axis.z / length;
  return true;
}

void DumpPoint(CBaseStreamTextOutput& out, const std::string& label, uint32_t i, const CGeoVector3& p) {
  out.Write(label + ": " + std::to_string(i) + ": " + GdFormatVector(p) + "\n");
  out.Write(label + " U: " + std::to_string(i) + ": " + GdFormatVectorBits(p) + "\n");
}

// Load reads the fields in this very order: 13 bytes of plain fields, then three transforms of 48
// bytes, 157 in all. The checksum runs over the same bytes, so a change here alters both the
// savegame and the checksum.
void WritePosition(CBaseStreamOutput& out, const CGdEntityPositionList::SPosition& p) {
  StreamWriteRun<uint32_t, float, uint8_t, uint16_t, uint16_t>(out, p.entity, p.radius, p.radiusType, p.incomingEnemy,
                                                                p.incomingSelf);
  GdWriteTransform(out, p.transform1);
  GdWriteTransform(out, p.transform2);
  GdWriteTransform(out, p.transform3);
}

// Stops at zero. A wrap to 65535 would add 327675 to the score, far above kNoScore, and the place
// would never be chosen again.
void Decrement(uint16_t& count) {
  if (count > 0) --count;
}
}  // namespace

// --- helpers --------------------------------------------------------------------

bool GdIsNullVector3(const CGeoVector3& v) {
  // All three parts must be near zero, so a point at height 3 above the origin still counts as
  // present.
  return std::fabs(v.x) < kZero && std::fabs(v.y) < kZero && std::fabs(v.z) < kZero;
}

// The locator holds twelve floats: the rotation row by row in 0 to 8, the translation in 9 to 11.
// The order of the product matters: the local transform stands on the left, the building's on the
// right.
CGeoTransform GdLocatorToWorld(const CResBuildingBase::Transform& locator, const CGeoTransform& base) {
  CGeoTransform local;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) local.rotation.m[r][c] = locator[static_cast<size_t>(r * 3 + c)];
  }
  local.translation = CGeoVector3(locator[9], locator[10], locator[11]);
  return local * base;
}

// Twelve floats, 48 bytes, rotation rows before translation. GdReadTransform depends on this
// order.
void GdWriteTransform(CBaseStreamOutput& out, const CGeoTransform& t) {
  const auto& m = t.rotation.m;
  StreamWriteRun<float, float, float, float, float, float, float, float, float, float, float, float>(
      out, m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2], t.translation.x,
      t.translation.y, t.translation.z);
}

CGeoTransform GdReadTransform(CBaseStreamInput& in) {
  CGeoTransform t;
  for (int r = 0; r < 3; ++r) t.rotation.SetRow(r, GdReadVector(in));
  t.translation = GdReadVector(in);
  return t;
}

// --- one place --------------------------------------------------------------------

CGeoTransform CGdEntityPositionList::SPosition::GetTransform(uint8_t sizeClass) const {
  switch (sizeClass) {
    case 1:
      return transform1;
    case 2:
      return transform2;
    case 3:
      return transform3;
    default:
      return CGeoTransform();
  }
}

bool CGdEntityPositionList::SPosition::HasTransform(uint8_t sizeClass) const {
  // Classes outside 1 to 3 have no stored point that could be missing, so they are not refused
  // here.
  if (sizeClass < 1 || sizeClass > 3) return true;
  return !GdIsNullVector3(GetTransform(sizeClass).translation);
}

// --- the work list ------------------------------------------------------------------

void CGdEntityPositionList::InitFromLocators(const std::vector<CResBuildingBase::Transform>& locators) {
  // Needs m_base to be set already, as the world transforms are worked out once, here. Places are
  // appended, and locators beyond kMaxPositions are dropped.
  for (const CResBuildingBase::Transform& locator : locators) {
    if (m_positions.size() >= kMaxPositions) break;
    m_positions.emplace_back(GdLocatorToWorld(locator, m_base), 0, 0.0f, 0);
  }
}

// Tries to move a blocked place outward onto the first sample with a clearance of exactly 1. A
// sector of 0 accepts any sector. If nothing fits, the place stays where it was.
void CGdEntityPositionList::Relocate(SPosition& position, uint32_t sector) const {
  float dx = 0.0f;
  float dz = 0.0f;
  // A locator without a ground direction has nowhere to move to.
  if (!Outward(position, dx, dz)) return;
  CGeoVector3 sample = position.transform1.translation;
  for (float distance = kRelocateStep; distance <= kRelocateReach; distance += kRelocateStep) {
    sample.x += kRelocateStep * dx;
    sample.z += kRelocateStep * dz;
    if (Clearance(sample) != 1) continue;
    // The first sample with the right clearance decides: if it lies in another sector, the search
    // ends instead of looking further out, where the ground may belong to a different region.
    if (sector != 0 && Sector(sample) != sector) {
      LogSector(sample);
      return;
    }
    // The walk changes x and z only, so the height is taken from the terrain once the point is
    // settled.
    position.transform1.translation = EntityPositionListOnTerrain(sample);
    return;
  }
}

// Walks outward from the class-1 point and fills in the points for classes 2 and 3. With
// clearances of 1, 2, 3 and 4 at 0.3, 0.6, 0.9 and 1.2 m, class 2 gets the point at 0.9 m and
// class 3 the one at 1.2 m.
void CGdEntityPositionList::FindLargerPoints(SPosition& position, uint32_t sector) const {
  float dx = 0.0f;
  float dz = 0.0f;
  if (!Outward(position, dx, dz)) return;
  CGeoVector3 sample = position.transform1.translation;
  // Tells the two phases apart. Before the class-2 point is found, narrow ground is walked over
  // and blocked ground ends the search; afterwards the very next sample must have a clearance of
  // at least 3, or class 3 gets no point.
  bool second = false;
  for (float distance = kOutwardStep; distance <= kOutwardReach; distance += kOutwardStep) {
    sample.x += kOutwardStep * dx;
    sample.z += kOutwardStep * dz;
    const uint8_t c = Clearance(sample);
    if (!second) {
      if (c == 0) return;
      if (c < 3) continue;
    } else if (c < 3) {
      return;
    }
    if (sector != 0 && Sector(sample) != sector) {
      LogSector(sample);
      return;
    }
    if (second) {
      position.transform3.translation = EntityPositionListOnTerrain(sample);
      return;
    }
    position.transform2.translation = EntityPositionListOnTerrain(sample);
    second = true;
  }
}

// Returns false as soon as one place started out in sector 0, even if Relocate then found a spot
// for it. A place dropped for lying in a different sector does not change the result.
bool CGdEntityPositionList::ValidatePositions(bool sameSector) {
  bool result = true;
  uint32_t baseSector = 0;
  for (SPosition& p : m_positions) {
    if (Sector(p.transform1.translation) == 0) {
      result = false;
      // Until a first valid place has set baseSector it is 0, so the move may end in any sector.
      Relocate(p, baseSector);
      if (Sector(p.transform1.translation) == 0) continue;
    }
    if (!sameSector) {
      FindLargerPoints(p, 0);
      continue;
    }
    const uint32_t sector = Sector(p.transform1.translation);
    // The first valid place sets the sector for the rest, so the order of the locators matters.
    // With sectors 4, 4 and 7 the third place is logged and loses its point.
    if (baseSector == 0) baseSector = sector;
    if (sector == baseSector) {
      FindLargerPoints(p, baseSector);
      continue;
    }
    LogSector(p.transform1.translation);
    // The point is zeroed but the entry stays, so the indices of the other places do not shift.
    p.transform1.translation = CGeoVector3();
  }
  return result;
}

const CGdEntityPositionList::SPosition& CGdEntityPositionList::GetPosition(uint8_t index) const {
  // A static object, so that the returned reference stays valid for an index past the end.
  static const SPosition kEmpty;
  return index < m_positions.size() ? m_positions[index] : kEmpty;
}

// Scores the places that pass all tests and takes the lowest. The result is a copy: changing it
// does not touch the list, so the caller needs the index to occupy the place. With no match the
// index is kNone and the copy is an empty place.
CGdEntityPositionList::SPosition CGdEntityPositionList::FindPosition(const CGdFigure& figure, bool onlyFree,
                                                                     uint8_t& index, bool checkCrowd) const {
  bool hostile = false;
  // Decides which of the two incoming counters is used. Without a building or a registry the
  // figure is treated as not hostile.
  if (m_building) {
    const CGdIdAdministration* registry = GetGdIdAdministration();
    if (registry) hostile = registry->GetTeamManager()->IsHostile(m_building->GetTeam(), figure.GetTeam());
  }
  const uint8_t sizeClass = figure.GetRadiusClass();
  const CGeoVector3& f = figure.GetPosition();
  float best = kNoScore;
  uint8_t chosen = kNone;
  for (size_t k = 0; k < m_positions.size(); ++k) {
    const SPosition& position = m_positions[k];
    const CGeoVector3 p = position.GetTransform(sizeClass).translation;
    if (sizeClass >= 1 && sizeClass <= 3 && GdIsNullVector3(p)) continue;
    if (!Reachable(Ground(f), Ground(p))) continue;
    if (Clearance(p) < sizeClass) continue;
    // Without a spatial index the crowd test is left out and the place stays a candidate.
    if (checkCrowd && GetGdSpatialIndex()) {
      bool crowded = false;
      CGdSpatialQuery query;
      query.QueryCircle(Ground(p), kCrowdRadius, SGdCategoryMask::Of(kGdCategoryFigure));
      while (CGdEntityPositioned* e = query.Next()) {
        // The unchecked cast relies on the category mask of the query, which lets through figures
        // alone.
        const auto* t = static_cast<const CGdFigure*>(e);
        const bool passOver = (t->GetFlags() & CGdFigure::kFlagIdleJob) != 0 ||
                              (figure.GetFlags() & CGdFigure::kFlagGotoJob) != 0;
        // Idle figures do not block a place, and nobody does for a figure that carries the goto
        // flag. If the searching figure is unswappable, neither exception applies.
        if (passOver && (figure.GetFlags() & CGdFigure::kFlagUnswappable) == 0) continue;
        const float dx = t->GetPosition().x - p.x;
        const float dz = t->GetPosition().z - p.z;
        const float r1 = figure.GetCylinderRadius();
        const float r2 = t->GetCylinderRadius();
        // Compares the sum of the squared radii with the squared distance. Two figures of radius
        // 0.5 give 0.25 + 0.25 = 0.5, so they crowd each other below about 0.71, which still
        // allows some overlap.
        if (r1 * r1 + r2 * r2 > dx * dx + dz * dz) {
          crowded = true;
          break;
        }
      }
      if (crowded) continue;
    }
    if (onlyFree && position.entity != 0) continue;
    // A place 12 m away with one figure on its way scores 5 + 12 = 17 and loses to an unclaimed
    // one at 16 m.
    const float score = kIncomingWeight * static_cast<float>(hostile ? position.incomingEnemy : position.incomingSelf) +
                        GroundDistance(f.x, f.z, p.x, p.z);
    // On equal scores the lower index wins, which keeps the choice the same for the same list.
    if (score < best) {
      best = score;
      chosen = static_cast<uint8_t>(k);
    }
  }
  index = chosen;
  return chosen == kNone ? SPosition() : m_positions[chosen];
}

CGdEntityPositionList::SPosition CGdEntityPositionList::GetPositionFor(const CGdFigure& figure, bool onlyFree) const {
  uint8_t index = kNone;
  return FindPosition(figure, onlyFree, index, false);
}

// Looks at ground distance alone: occupied places and those with figures on their way are
// candidates too.
CGdEntityPositionList::SPosition CGdEntityPositionList::GetNearestPosition(uint8_t sizeClass, float x, float z) const {
  float best = kNoScore;
  const SPosition* chosen = nullptr;
  for (const SPosition& position : m_positions) {
    const CGeoVector3 p = position.GetTransform(sizeClass).translation;
    if (sizeClass >= 1 && sizeClass <= 3 && GdIsNullVector3(p)) continue;
    if (!Reachable({x, z}, Ground(p)) || Clearance(p) < sizeClass) continue;
    const float d = GroundDistance(x, z, p.x, p.z);
    if (d < best) {
      best = d;
      chosen = &position;
    }
  }
  return chosen ? *chosen : SPosition();
}

// Takes the first match in list order and ignores occupancy. A sector of 0 accepts any sector.
CGdEntityPositionList::SPosition CGdEntityPositionList::GetFirstPosition(uint8_t sizeClass, uint32_t sector) const {
  for (const SPosition& position : m_positions) {
    const CGeoVector3 p = position.GetTransform(sizeClass).translation;
    if (sizeClass >= 1 && sizeClass <= 3 && GdIsNullVector3(p)) continue;
    if (Clearance(p) < sizeClass) continue;
    if (sector != 0 && Sector(p) != sector) continue;
    return position;
  }
  return SPosition();
}

// Overwrites whoever held the place, so a caller that must not displace a figure has to check the
// entity first. It fails if the place has no point for the figure's size class.
bool CGdEntityPositionList::Occupy(uint8_t index, const CGdFigure& figure) {
  SPosition* p = At(index);
  if (!p || !p->HasTransform(figure.GetRadiusClass())) return false;
  p->entity = figure.GetId();
  p->radius = figure.GetCylinderRadius();
  p->radiusType = figure.GetRadiusClass();
  return true;
}

// Frees the first place held by the figure and stops there. The incoming counters are separate and
// stay as they are.
bool CGdEntityPositionList::Release(uint32_t figureId) {
  for (SPosition& p : m_positions) {
    if (p.entity != figureId) continue;
    p.entity = 0;
    p.radius = 0.0f;
    p.radiusType = 0;
    return true;
  }
  return false;
}

// The four counter functions ignore an index for which At gives no place. An increment without its
// later decrement would make the place look busier than it is and push figures elsewhere.
void CGdEntityPositionList::IncIncomingEnemy(uint8_t index) {
  if (SPosition* p = At(index)) ++p->incomingEnemy;
}
void CGdEntityPositionList::DecIncomingEnemy(uint8_t index) {
  if (SPosition* p = At(index)) Decrement(p->incomingEnemy);
}
void CGdEntityPositionList::IncIncomingSelf(uint8_t index) {
  if (SPosition* p = At(index)) ++p->incomingSelf;
}
void CGdEntityPositionList::DecIncomingSelf(uint8_t index) {
  if (SPosition* p = At(index)) Decrement(p->incomingSelf);
}

void CGdEntityPositionList::Save(CBaseStreamOutput& out, uint32_t /*mode*/) const {
  StreamWrite<uint8_t>(out, kVersion);
  GdWriteTransform(out, m_base);
  StreamWrite<uint32_t>(out, GetCount());
  for (const SPosition& p : m_positions) WritePosition(out, p);
}

void CGdEntityPositionList::Load(CBaseStreamInput& in, uint32_t /*mode*/) {
  // Any other version would leave the rest of the building misread.
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    throw std::runtime_error("CGdEntityPositionList::Load: unhandled version! (Version: " + std::to_string(version) +
                             " / Current: 1)");
  }
  m_base = GdReadTransform(in);
  const uint32_t count = StreamReadCount(in, kRecordBytes);
  // Tested before the reserve, so an excessive count ends the load before memory is set aside for
  // it.
  if (count > kMaxPositions) {
    throw std::runtime_error("CGdEntityPositionList::Load: too many positions (Count: " + std::to_string(count) + ")");
  }
  // Loaded places are added behind existing ones, so the list should be empty beforehand if it is
  // to match the saved one.
  m_positions.reserve(m_positions.size() + count);
  for (uint32_t i = 0; i < count; ++i) {
    SPosition p;
    p.entity = StreamRead<uint32_t>(in);
    p.radius = StreamRead<float>(in);
    p.radiusType = StreamRead<uint8_t>(in);
    p.incomingEnemy = StreamRead<uint16_t>(in);
    p.incomingSelf = StreamRead<uint16_t>(in);
    p.transform1 = GdReadTransform(in);
    p.transform2 = GdReadTransform(in);
    p.transform3 = GdReadTransform(in);
    m_positions.push_back(p);
  }
}

// Covers the base by its translation only, whereas Save writes the whole transform. The places
// themselves go in completely, counters included.
void CGdEntityPositionList::WriteCrc(CBaseStreamOutput& out) const {
  GdWriteVector(out, m_base.translation);
  StreamWrite<uint32_t>(out, GetCount());
  for (const SPosition& p : m_positions) WritePosition(out, p);
}

void CGdEntityPositionList::Dump(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  // The checksum object serves as the output stream, so the dumped value comes from the same bytes
  // as WriteCrc. Rotations and incoming counters have no dump line of their own; if two dumps
  // differ only in the Crc, look there.
  WriteCrc(crc);
  out.Write("# CGdEntityPositionList #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  GdDumpLine(out, "BasePos", GdFormatVector(m_base.translation));
  GdDumpLine(out, "BasePos U", GdFormatVectorBits(m_base.translation));
  GdDumpLine(out, "ListSize", GetCount());
  for (uint32_t i = 0; i < m_positions.size(); ++i) {
    const SPosition& p = m_positions[i];
    DumpPoint(out, "ListPosition RadiusType1", i, p.transform1.translation);
    DumpPoint(out, "ListPosition RadiusType2", i, p.transform2.translation);
    DumpPoint(out, "ListPosition RadiusType3", i, p.transform3.translation);
    GdDumpLine(out, "Entity", p.entity);
    GdDumpLine(out, "Radius", p.radius);
    GdDumpLine(out, "RadiusType", static_cast<uint32_t>(p.radiusType));
  }
  out.Write("# \\CGdEntityPositionList #\n");
}

// --- the ranged list ----------------------------------------------------------------

void CGdEntityPositionListRanged::InitFromLocators(const std::vector<CResBuildingBase::Transform>& locators) {
  // No upper limit applies here, but FindNearest can only reach entries whose index lies below
  // kNone.
  for (const CResBuildingBase::Transform& locator : locators) m_positions.push_back(GdLocatorToWorld(locator, m_base));
}

// Measures the full distance in space, height included, unlike the ground distance used for the
// work places.
CGeoTransform CGdEntityPositionListRanged::FindNearest(const CGdEntityPositioned& entity, uint8_t& index) const {
  const CGeoVector3& e = entity.GetWorldPosition();
  float best = kNoScore;
  index = CGdEntityPositionList::kNone;
  // The second bound keeps a real index from being mistaken for kNone once it is narrowed to a
  // byte.
  for (size_t k = 0; k < m_positions.size() && k < CGdEntityPositionList::kNone; ++k) {
    const float d = (m_positions[k].translation - e).Length();
    if (d < best) {
      best = d;
      index = static_cast<uint8_t>(k);
    }
  }
  return index == CGdEntityPositionList::kNone ? CGeoTransform() : m_positions[index];
}

CGeoTransform CGdEntityPositionListRanged::GetNearest(const CGdEntityPositioned& entity) const {
  uint8_t index = 0;
  return FindNearest(entity, index);
}

// This block carries no version byte; it starts directly with the base transform, and Load expects
// it so.
void CGdEntityPositionListRanged::Save(CBaseStreamOutput& out, uint32_t /*mode*/) const {
  GdWriteTransform(out, m_base);
  StreamWrite<uint32_t>(out, GetCount());
  for (const CGeoTransform& t : m_positions) GdWriteTransform(out, t);
}

void CGdEntityPositionListRanged::Load(CBaseStreamInput& in, uint32_t /*mode*/) {
  m_base = GdReadTransform(in);
  // 48 is the size of one stored transform, twelve floats of 4 bytes.
  const uint32_t count = StreamReadCount(in, 48);
  m_positions.reserve(m_positions.size() + count);
  for (uint32_t i = 0; i < count; ++i) m_positions.push_back(GdReadTransform(in));
}

void CGdEntityPositionListRanged::WriteCrc(CBaseStreamOutput& out) const {
  GdWriteVector(out, m_base.translation);
  StreamWrite<uint32_t>(out, GetCount());
  for (const CGeoTransform& t : m_positions) GdWriteTransform(out, t);
}

void CGdEntityPositionListRanged::Dump(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CGdEntityPositionListRanged #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  GdDumpLine(out, "BasePos", GdFormatVector(m_base.translation));
  GdDumpLine(out, "BasePos U", GdFormatVectorBits(m_base.translation));
  GdDumpLine(out, "ListSize", GetCount());
  // Shows the translations only; a difference in rotation appears in the Crc line alone.
  for (uint32_t i = 0; i < m_positions.size(); ++i) DumpPoint(out, "ListPosition", i, m_positions[i].translation);
  out.Write("# \\CGdEntityPositionListRanged #\n");
}
