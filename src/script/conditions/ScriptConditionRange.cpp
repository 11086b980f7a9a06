/*
 * Evaluates area conditions on the ground plane and saves, restores, prints and binds them to Lua.
 * Evaluation takes one of two paths. The tag conditions walk the entities of a script tag and feed
 * one result per entity into the tag loop of their base, while the circle queries share a single
 * Update that calls Prepare, asks the spatial index for candidates, filters them through Passes
 * and hands the first match to Decide. Both paths normally end in CScriptDelayedCondition::Update,
 * and an early return that skips it is deliberate. Each stream constructor must read its fields in
 * the order its WriteFields writes them.
 */
#include "script/conditions/ScriptConditionRange.h"

#include <cmath>

#include "base/BaseStream.h"
#include "gd/command/GdCommandsScriptCommon.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdScriptGroup.h"
#include "gd/world/GdEntityZone.h"
#include "gd/world/GdSpatialQuery.h"
#include "script/LuaBind.h"
#include "script/ScriptTagEntities.h"

namespace {
// Null stands both for a tag without an entity and for a missing id administration, so callers
// need only one null check.
CGdEntity* RangeTagged(const std::string& tag) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? registry->GetEntityByScriptTag(tag) : nullptr;
}

// The ground position (world x, z) of the tag's entity; false when it has
// none or is no positioned entity.
bool TaggedPosition(const std::string& tag, float& x, float& y) {
  const CGdEntityPositioned* positioned = GdAsPositioned(RangeTagged(tag));
  // x and y are written only on success. Callers pass their own m_x and m_y, so a vanished target
  // leaves the last known centre in place.
  if (!positioned) return false;
  x = positioned->GetWorldPosition().x;
  y = positioned->GetWorldPosition().z;
  return true;
}

// The order range, x, y is part of the saved record and mirrors WriteCircle; changing one without
// the other makes existing records load with swapped values.
void ReadCircle(CBaseStreamInput& in, float& range, float& x, float& y) {
  range = StreamRead<float>(in);
  x = StreamRead<float>(in);
  y = StreamRead<float>(in);
}

void WriteCircle(CBaseStreamOutput& out, float range, float x, float y) {
  StreamWrite<float>(out, range);
  StreamWrite<float>(out, x);
  StreamWrite<float>(out, y);
}

// Alive, and not an avatar when those are left out.
bool CountsAsMember(const CGdFigure& figure, int32_t excludeAvatar) {
  // Any nonzero excludeAvatar leaves avatars out, not just 1. With 0 the task is never asked for
  // and being alive is enough.
  return figure.IsAlive() && !(excludeAvatar != 0 && figure.GetTask() == CGdFigure::kTaskAvatar);
}
}  // namespace

// --- ScriptTagInCircleRange -----------------------------------------------------------

CScriptConditionScriptTagInCircleRange::CScriptConditionScriptTagInCircleRange(const std::string& tag,
                                                                               const std::string& zoneTag)
    : CScriptRangeConditionBase(kScriptConditionScriptTagInCircleRange),
      m_tag(tag),
      m_targetTag(zoneTag),
      m_followTarget(0) {
  // The zone is looked up once, here, so it has to be registered before the script builds the
  // condition. If the tag names something that is not a zone, the cast gives null and the centre
  // and radius keep their zero defaults. m_followTarget is 0, so Update never moves the centre,
  // although m_targetTag is kept and still selects the target form in ToString.
  if (const auto* zone = dynamic_cast<const CGdEntityZone*>(RangeTagged(zoneTag))) {
    m_x = zone->GetWorldPosition().x;
    m_y = zone->GetWorldPosition().z;
    m_range = zone->GetSphere().radius;
  }
}

// m_followTarget keeps its default of 1 here, which has no effect because Update follows only when
// m_targetTag is not empty.
CScriptConditionScriptTagInCircleRange::CScriptConditionScriptTagInCircleRange(const std::string& tag, float range,
                                                                               float x, float y)
    : CScriptRangeConditionBase(kScriptConditionScriptTagInCircleRange), m_range(range), m_x(x), m_y(y), m_tag(tag) {}

// The centre stays at (0, 0) until the first evaluation that finds the target; GetX and GetY
// return zeros before that.
CScriptConditionScriptTagInCircleRange::CScriptConditionScriptTagInCircleRange(const std::string& tag,
                                                                               const std::string& targetTag,
                                                                               float range)
    : CScriptRangeConditionBase(kScriptConditionScriptTagInCircleRange),
      m_range(range),
      m_tag(tag),
      m_targetTag(targetTag) {}

// The base constructor takes the stream first, so the version byte read below follows whatever the
// base consumes. WriteFields does not write that byte itself; the class reports its value through
// RecordVersion.
CScriptConditionScriptTagInCircleRange::CScriptConditionScriptTagInCircleRange(CBaseStreamInput& in)
    : CScriptRangeConditionBase(kScriptConditionScriptTagInCircleRange, in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  ReadCircle(in, m_range, m_x, m_y);
  StreamReadString(in, m_tag);
  StreamReadString(in, m_targetTag);
  // Without this field the member default of 1 stands, so changing that default would change how
  // version 0 records behave.
  if (version > 0) m_followTarget = StreamRead<uint32_t>(in);
}

void CScriptConditionScriptTagInCircleRange::WriteFields(CBaseStreamOutput& out) const {
  WriteCircle(out, m_range, m_x, m_y);
  StreamWriteString(out, m_tag);
  StreamWriteString(out, m_targetTag);
  StreamWrite<uint32_t>(out, m_followTarget);
}

void CScriptConditionScriptTagInCircleRange::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  if (m_targetTag.empty()) {
    out.Write("(Tag = '" + m_tag + "', X = " + ScriptConditionFloat(m_x) + ", Y = " + ScriptConditionFloat(m_y) +
              ", Range = " + ScriptConditionFloat(m_range) + ")");
  } else {
    // The range is cut to a whole number in this form: 7.9 prints as 7. The other form prints it
    // as a float.
    out.Write("(Tag = '" + m_tag + "', TargetTag = '" + m_targetTag +
              "', Range = " + std::to_string(static_cast<uint32_t>(static_cast<int64_t>(m_range))) + ")");
  }
}

// Only a due update evaluates; the base update at the end runs on the other updates as well.
void CScriptConditionScriptTagInCircleRange::Update() {
  if (IsDue()) {
    BeginTagLoop();
    // The centre has to be refreshed before any distance is taken. Only the value 1 follows the
    // target: 0, as set by the zone constructor, or any other number read from a record leaves m_x
    // and m_y alone and never looks the tag up.
    if (!m_targetTag.empty() && m_followTarget == 1 && !TaggedPosition(m_targetTag, m_x, m_y)) {
      // The target is gone: unfulfilled, and this update is not counted.
      m_fulfilled = 0;
      return;
    }
    uint32_t entities = 0;
    if (GetGdIdAdministration()) {
      CScriptTagEntities it(m_tag);
      while (CGdEntity* entity = it.Next()) {
        // Dead entities and those without a position are skipped before the count goes up, so they
        // neither contribute a result nor appear in the number given to EndTagLoop.
        if (!entity->IsAlive()) continue;
        const CGdEntityPositioned* positioned = GdAsPositioned(entity);
        if (!positioned) continue;
        ++entities;
        const float dx = positioned->GetWorldPosition().x - m_x;
        const float dy = positioned->GetWorldPosition().z - m_y;
        // The height is ignored. With the centre at (10, 10) and an entity at x 13, z 14, dx is 3,
        // dy is 4 and the distance is 5; a range of 5 still holds because the edge belongs to the
        // circle.
        const float distance = std::sqrt(dx * dx + dy * dy);
        // A true return from ApplyResult ends the walk early, and entities then counts only those
        // visited so far: stopping at the third qualifying entity gives 3, even if the tag has
        // ten.
        if (ApplyResult(m_range >= distance ? 1 : 0)) break;
      }
    }
    // This is reached with 0 when no entity of the tag qualifies or there is no id administration,
    // so the loop is closed for an empty tag too.
    EndTagLoop(entities);
  }
  CScriptDelayedCondition::Update();
}

// --- ScriptTagInRectRange -------------------------------------------------------------

CScriptConditionScriptTagInRectRange::CScriptConditionScriptTagInRectRange(const std::string& tag, float x1, float y1,
                                                                           float x2, float y2)
    : CScriptRangeConditionBase(kScriptConditionScriptTagInRectRange),
      m_left(std::fmin(x1, x2)),
      m_top(std::fmin(y1, y2)),
      m_right(std::fmax(x1, x2)),
      m_bottom(std::fmax(y1, y2)),
      m_tag(tag) {}

// The edges are taken as stored, without the fmin and fmax of the other constructor. This relies
// on the record holding ordered edges, as WriteFields writes them.
CScriptConditionScriptTagInRectRange::CScriptConditionScriptTagInRectRange(CBaseStreamInput& in)
    : CScriptRangeConditionBase(kScriptConditionScriptTagInRectRange, in) {
  // The version byte is read only to move past it; the layout does not depend on it.
  StreamRead<uint8_t>(in);
  m_left = StreamRead<float>(in);
  m_top = StreamRead<float>(in);
  m_right = StreamRead<float>(in);
  m_bottom = StreamRead<float>(in);
  StreamReadString(in, m_tag);
}

void CScriptConditionScriptTagInRectRange::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<float>(out, m_left);
  StreamWrite<float>(out, m_top);
  StreamWrite<float>(out, m_right);
  StreamWrite<float>(out, m_bottom);
  StreamWriteString(out, m_tag);
}

void CScriptConditionScriptTagInRectRange::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Tag = '" + m_tag + "', Left = " + ScriptConditionFloat(m_left) + ", Top = " +
            ScriptConditionFloat(m_top) + ", Right = " + ScriptConditionFloat(m_right) +
            ", Bottom = " + ScriptConditionFloat(m_bottom) + ")");
}

// Follows the same tag loop as the circle version, but the area is fixed, so there is no target to
// resolve and no early return.
void CScriptConditionScriptTagInRectRange::Update() {
  if (IsDue()) {
    BeginTagLoop();
    uint32_t entities = 0;
    if (GetGdIdAdministration()) {
      CScriptTagEntities it(m_tag);
      while (CGdEntity* entity = it.Next()) {
        const uint32_t category = entity->GetCategory();
        // Figures and buildings must live; objects always qualify.
        if (category == kGdCategoryFigure || category == kGdCategoryBuilding) {
          if (!entity->IsAlive()) continue;
        } else if (category != kGdCategoryObject) {
          // Entities of other categories are passed over without being counted.
          continue;
        }
        const CGdEntityPositioned* positioned = GdAsPositioned(entity);
        if (!positioned) continue;
        ++entities;
        const float x = positioned->GetWorldPosition().x;
        const float z = positioned->GetWorldPosition().z;
        // All four edges belong to the rectangle. Corners (8, 2) and (3, 6) are stored as left 3,
        // top 2, right 8, bottom 6; an entity at x 3, z 6 is inside, and one at x 3, z 7 is
        // outside. The conditional applies to the whole chain of comparisons, so each entity
        // yields a single 1 or 0.
        if (ApplyResult(m_left <= x && m_top <= z && x <= m_right && z <= m_bottom ? 1 : 0)) break;
      }
    }
    EndTagLoop(entities);
  }
  CScriptDelayedCondition::Update();
}

// --- circle queries -------------------------------------------------------------------

bool CScriptConditionCircleQuery::FollowTarget() {
  // An empty tag means a fixed centre and counts as success without a lookup. On failure the old
  // centre stays, but the false result tells the caller not to query around it.
  return m_targetTag.empty() || TaggedPosition(m_targetTag, m_x, m_y);
}

CScriptConditionCircleQuery::EPrepare CScriptConditionCircleQuery::Prepare() {
  return FollowTarget() ? EPrepare::kQuery : EPrepare::kUnfulfilled;
}

// Subclasses whose Passes expects something other than a figure must override this as well, since
// the query returns only entities of this category.
uint32_t CScriptConditionCircleQuery::QueryCategory() const { return kGdCategoryFigure; }

// For a condition with a target this shows the centre found last, not the tag; before the first
// successful lookup it shows the coordinates given at construction.
std::string CScriptConditionCircleQuery::CentreText() const {
  return "X = " + ScriptConditionFloat(m_x) + ", Y = " + ScriptConditionFloat(m_y) +
         ", Range = " + ScriptConditionFloat(m_range);
}

// The shared evaluation of all circle queries. Subclasses change it through Prepare,
// QueryCategory, Passes and Decide rather than by overriding Update, which keeps the handling of
// m_previous and of the base update the same for them all.
void CScriptConditionCircleQuery::Update() {
  if (IsDue()) {
    // Saved before any branch can change the result, so m_previous is the outcome before this
    // evaluation. With kKeep the two values end up equal.
    m_previous = m_fulfilled;
    switch (Prepare()) {
      case EPrepare::kUnfulfilledNoCount:
        m_fulfilled = 0;
        // Leaves before the base update, which is the one difference from kUnfulfilled below.
        return;
      case EPrepare::kUnfulfilled:
        m_fulfilled = 0;
        break;
      case EPrepare::kKeep:
        break;
      case EPrepare::kQuery: {
        CGdEntityPositioned* first = nullptr;
        // Without a spatial index first stays null and Decide is still called, so the condition is
        // settled as if the area were empty.
        if (GetGdSpatialIndex()) {
          CGdSpatialQuery query;
          query.QueryCircle({m_x, m_y}, m_range, SGdCategoryMask::Of(QueryCategory()));
          while (CGdEntityPositioned* entity = query.Next()) {
            if (Passes(*entity)) {
              first = entity;
              // One match is enough, so the search stops here. When several entities pass, the
              // order of the query determines which one Decide receives.
              break;
            }
          }
        }
        Decide(first);
        break;
      }
    }
  }
  CScriptDelayedCondition::Update();
}

// --- AnyFigureInCircleRange -----------------------------------------------------------

CScriptConditionAnyFigureInCircleRange::CScriptConditionAnyFigureInCircleRange(float range, float x, float y)
    : CScriptConditionCircleQuery(kScriptConditionAnyFigureInCircleRange, range, x, y, std::string()) {}

// The target tag passed to the base is empty and the record has no field for one, so this centre
// never moves.
CScriptConditionAnyFigureInCircleRange::CScriptConditionAnyFigureInCircleRange(CBaseStreamInput& in)
    : CScriptConditionCircleQuery(kScriptConditionAnyFigureInCircleRange, in) {
  StreamRead<uint8_t>(in);
  ReadCircle(in, m_range, m_x, m_y);
}

void CScriptConditionAnyFigureInCircleRange::WriteFields(CBaseStreamOutput& out) const {
  WriteCircle(out, m_range, m_x, m_y);
}

void CScriptConditionAnyFigureInCircleRange::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(" + CentreText() + ")");
}

// --- RaceInCircleRange ----------------------------------------------------------------

CScriptConditionRaceInCircleRange::CScriptConditionRaceInCircleRange(uint8_t race, float range, float x, float y,
                                                                     const std::string& targetTag)
    : CScriptConditionCircleQuery(kScriptConditionRaceInCircleRange, range, x, y, targetTag), m_race(race) {}

CScriptConditionRaceInCircleRange::CScriptConditionRaceInCircleRange(CBaseStreamInput& in)
    : CScriptConditionCircleQuery(kScriptConditionRaceInCircleRange, in) {
  // The byte has to be consumed to reach the circle, though its value is not used.
  StreamRead<uint8_t>(in);
  ReadCircle(in, m_range, m_x, m_y);
  m_race = StreamRead<uint8_t>(in);
  StreamReadString(in, m_targetTag);
}

// The race comes before the target tag, matching the stream constructor.
void CScriptConditionRaceInCircleRange::WriteFields(CBaseStreamOutput& out) const {
  WriteCircle(out, m_range, m_x, m_y);
  StreamWrite<uint8_t>(out, m_race);
  StreamWriteString(out, m_targetTag);
}

void CScriptConditionRaceInCircleRange::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Race = " + ScriptConditionByte(m_race) + ", " + CentreText() + ")");
}

bool CScriptConditionRaceInCircleRange::Passes(CGdEntityPositioned& entity) const {
  const CGdFigure* figure = GdAsFigure(&entity);
  // Unlike the condition for any figure, a dead figure of the race does not count.
  return figure && figure->GetRace() == m_race && figure->IsAlive();
}

// --- TeamInCircleRange ----------------------------------------------------------------

CScriptConditionTeamInCircleRange::CScriptConditionTeamInCircleRange(const std::string& team, float range, float x,
                                                                     float y, int32_t excludeAvatar,
                                                                     const std::string& targetTag)
    : CScriptConditionCircleQuery(kScriptConditionTeamInCircleRange, range, x, y, targetTag),
      m_team(team),
      m_excludeAvatar(excludeAvatar) {}

CScriptConditionTeamInCircleRange::CScriptConditionTeamInCircleRange(CBaseStreamInput& in)
    : CScriptConditionCircleQuery(kScriptConditionTeamInCircleRange, in) {
  StreamRead<uint8_t>(in);
  ReadCircle(in, m_range, m_x, m_y);
  StreamReadString(in, m_team);
  m_excludeAvatar = StreamRead<int32_t>(in);
  StreamReadString(in, m_targetTag);
}

// m_teamNumber is left out because Prepare works it out again from the name before each query.
void CScriptConditionTeamInCircleRange::WriteFields(CBaseStreamOutput& out) const {
  WriteCircle(out, m_range, m_x, m_y);
  StreamWriteString(out, m_team);
  StreamWrite<int32_t>(out, m_excludeAvatar);
  StreamWriteString(out, m_targetTag);
}

void CScriptConditionTeamInCircleRange::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Team = '" + m_team + "', " + CentreText() + ", ExcludeAvatar = " + std::to_string(m_excludeAvatar) +
            ")");
}

CScriptConditionCircleQuery::EPrepare CScriptConditionTeamInCircleRange::Prepare() {
  m_teamNumber = gdscript::TeamNumber(m_team);
  // Without this check a team name that resolves to 0 would match every living figure whose team
  // is 0. It also returns before the target is followed, so the centre is not moved in that case.
  if (m_teamNumber == 0) return EPrepare::kUnfulfilled;
  return CScriptConditionCircleQuery::Prepare();
}

bool CScriptConditionTeamInCircleRange::Passes(CGdEntityPositioned& entity) const {
  const CGdFigure* figure = GdAsFigure(&entity);
  // Compares against the number Prepare stored, so Passes is meaningful only after Prepare has
  // returned kQuery.
  return figure && figure->GetTeam() == m_teamNumber && CountsAsMember(*figure, m_excludeAvatar);
}

// --- PlayerInCircleRange --------------------------------------------------------------

CScriptConditionPlayerInCircleRange::CScriptConditionPlayerInCircleRange(const std::string& player, float range,
                                                                         float x, float y, int32_t excludeAvatar,
                                                                         const std::string& targetTag)
    : CScriptConditionCircleQuery(kScriptConditionPlayerInCircleRange, range, x, y, targetTag),
      m_player(player),
      m_excludeAvatar(excludeAvatar) {}

CScriptConditionPlayerInCircleRange::CScriptConditionPlayerInCircleRange(CBaseStreamInput& in)
    : CScriptConditionCircleQuery(kScriptConditionPlayerInCircleRange, in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  ReadCircle(in, m_range, m_x, m_y);
  StreamReadString(in, m_player);
  m_excludeAvatar = StreamRead<int32_t>(in);
  // In a version 0 record the tag stays empty and the stored centre is used as it is.
  if (version > 0) StreamReadString(in, m_targetTag);
}

void CScriptConditionPlayerInCircleRange::WriteFields(CBaseStreamOutput& out) const {
  WriteCircle(out, m_range, m_x, m_y);
  StreamWriteString(out, m_player);
  StreamWrite<int32_t>(out, m_excludeAvatar);
  StreamWriteString(out, m_targetTag);
}

void CScriptConditionPlayerInCircleRange::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(Player = '" + m_player + "', " + CentreText() + ")");
}

// The order of the checks matters. The player is looked up first but tested last, so a centre of
// (0, 0) skips the base update even when the player is missing too.
CScriptConditionCircleQuery::EPrepare CScriptConditionPlayerInCircleRange::Prepare() {
  const CGdEntity* player = RangeTagged(m_player);
  // The result is ignored on purpose: if the target is gone, m_x and m_y still hold its last
  // position and the query goes on around it. The other circle queries with a target become
  // unfulfilled instead.
  if (!m_targetTag.empty()) TaggedPosition(m_targetTag, m_x, m_y);
  // This catches a condition built from a target tag that has not been found yet, since it starts
  // at (0, 0). A target standing exactly there, or a fixed centre given as (0, 0), is treated the
  // same way; (0, 5) is queried normally.
  if (m_x == 0.0f && m_y == 0.0f) return EPrepare::kUnfulfilledNoCount;
  if (!player) return EPrepare::kUnfulfilled;
  m_playerId = player->GetId();
  return EPrepare::kQuery;
}

bool CScriptConditionPlayerInCircleRange::Passes(CGdEntityPositioned& entity) const {
  const CGdFigure* figure = GdAsFigure(&entity);
  // Ownership is compared by the id of the tagged player entity, not by the tag itself.
  return figure && figure->GetOwner() == m_playerId && CountsAsMember(*figure, m_excludeAvatar);
}

// --- UnitInCircleRange ----------------------------------------------------------------

CScriptConditionUnitInCircleRange::CScriptConditionUnitInCircleRange(const std::string& player, uint32_t unitType,
                                                                     uint32_t unitId, float range, float x, float y,
                                                                     const std::string& targetTag)
    : CScriptConditionUnitInCircleRange(kScriptConditionUnitInCircleRange, player, unitType, unitId, range, x, y,
                                        targetTag) {}

// Takes the condition type from the caller so that the building condition can reuse the fields,
// the record layout and the text of this class.
CScriptConditionUnitInCircleRange::CScriptConditionUnitInCircleRange(uint32_t type, const std::string& player,
                                                                     uint32_t unitType, uint32_t unitId, float range,
                                                                     float x, float y, const std::string& targetTag)
    : CScriptConditionCircleQuery(type, range, x, y, targetTag),
      m_player(player),
      m_unitType(unitType),
      m_unitId(unitId) {}

CScriptConditionUnitInCircleRange::CScriptConditionUnitInCircleRange(CBaseStreamInput& in)
    : CScriptConditionUnitInCircleRange(kScriptConditionUnitInCircleRange, in) {}

// The building condition loads through here too, so a change to this layout changes both kinds of
// record.
CScriptConditionUnitInCircleRange::CScriptConditionUnitInCircleRange(uint32_t type, CBaseStreamInput& in)
    : CScriptConditionCircleQuery(type, in) {
  StreamRead<uint8_t>(in);
  ReadCircle(in, m_range, m_x, m_y);
  StreamReadString(in, m_player);
  StreamReadString(in, m_targetTag);
  m_unitType = StreamRead<uint32_t>(in);
  m_unitId = StreamRead<uint32_t>(in);
}

// Both tags come before the two numbers here, whereas the race, team and player records place the
// target tag last. m_playerId is not saved because Prepare resolves it.
void CScriptConditionUnitInCircleRange::WriteFields(CBaseStreamOutput& out) const {
  WriteCircle(out, m_range, m_x, m_y);
  StreamWriteString(out, m_player);
  StreamWriteString(out, m_targetTag);
  StreamWrite<uint32_t>(out, m_unitType);
  StreamWrite<uint32_t>(out, m_unitId);
}

void CScriptConditionUnitInCircleRange::ToString(CBaseStreamTextOutput& out) const {
  CScriptCondition::ToString(out);
  out.Write("(UnitID = " + std::to_string(m_unitId) + ", UnitType = " + std::to_string(m_unitType) + ", " +
            CentreText() + ")");
}

CScriptConditionCircleQuery::EPrepare CScriptConditionUnitInCircleRange::Prepare() {
  if (!FollowTarget()) return EPrepare::kUnfulfilled;
  // Cleared first because 0 means any owner in Passes, and an empty player tag must not leave an
  // earlier id behind.
  m_playerId = 0;
  if (!m_player.empty()) {
    const CGdEntity* player = RangeTagged(m_player);
    // Stopping here keeps a tag that names nobody apart from an empty one; going on with
    // m_playerId at 0 would accept figures of every owner.
    if (!player) return EPrepare::kUnfulfilled;
    m_playerId = player->GetId();
  }
  return EPrepare::kQuery;
}

bool CScriptConditionUnitInCircleRange::Passes(CGdEntityPositioned& entity) const {
  const CGdFigure* figure = GdAsFigure(&entity);
  // Only the id has a wildcard. Unit type 1 with id 0 accepts every living figure of kind 1, while
  // unit type 1 with id 7 also requires the unit id to be 7. A unit type of 0 is compared like any
  // other value.
  return figure && figure->IsAlive() && (m_unitId == 0 || m_unitId == figure->GetUnitId()) &&
         m_unitType == figure->GetUnitKind() && (m_playerId == 0 || figure->GetOwner() == m_playerId);
}

// --- PlayerBuildingInCircleRange ------------------------------------------------------

CScriptConditionPlayerBuildingInCircleRange::CScriptConditionPlayerBuildingInCircleRange(
    const std::string& player, uint32_t unitType, uint32_t unitId, float range, float x, float y,
    const std::string& targetTag)
    : CScriptConditionUnitInCircleRange(kScriptConditionPlayerBuildingInCircleRange, player, unitType, unitId, range,
                                        x, y, targetTag) {}

CScriptConditionPlayerBuildingInCircleRange::CScriptConditionPlayerBuildingInCircleRange(CBaseStreamInput& in)
    : CScriptConditionUnitInCircleRange(kScriptConditionPlayerBuildingInCircleRange, in) {}

CScriptConditionCircleQuery::EPrepare CScriptConditionPlayerBuildingInCircleRange::Prepare() {
  // The target is checked before the player, so a missing target makes the condition unfulfilled
  // even when the missing player alone would have kept the old result.
  if (!FollowTarget()) return EPrepare::kUnfulfilled;
  const CGdEntity* player = RangeTagged(m_player);
  // kKeep leaves m_fulfilled alone but still goes on to the base update.
  if (!player) return EPrepare::kKeep;
  m_playerId = player->GetId();
  return EPrepare::kQuery;
}

// Passes and Decide both work on buildings, so the query has to deliver that category.
uint32_t CScriptConditionPlayerBuildingInCircleRange::QueryCategory() const { return kGdCategoryBuilding; }

// The owner must always match; there is no any-owner case as there is for units. Neither life nor
// m_unitType is tested here, the latter being left to Decide. The id is compared by its low 16
// bits, so 65541 matches type id 5, while the wildcard test looks at the full value.
bool CScriptConditionPlayerBuildingInCircleRange::Passes(CGdEntityPositioned& entity) const {
  const CGdBuilding* building = GdAsBuilding(&entity);
  return building && (m_unitId == 0 || static_cast<uint16_t>(m_unitId) == building->GetTypeId()) &&
         building->GetOwner() == m_playerId;
}

// Replaces the plain found or not found rule. Only the first matching building is judged; if its
// flag does not suit, no other building is tried.
void CScriptConditionPlayerBuildingInCircleRange::Decide(CGdEntityPositioned* first) {
  if (!first) {
    m_fulfilled = 0;
    return;
  }
  // The cast needs no null check because Passes has already required it to succeed for this
  // entity.
  const bool flag = (GdAsBuilding(first)->GetBuildingFlags() & 2u) != 0;
  // With flags 6, 6 & 2 is nonzero: unit type 2 gives 1 and any other type gives 0. With flags 4
  // the results are reversed.
  m_fulfilled = (m_unitType == 2 ? flag : !flag) ? 1 : 0;
}

// --- factory and Lua ------------------------------------------------------------------

std::unique_ptr<CScriptCondition> CreateScriptConditionRange(uint32_t id, CBaseStreamInput& in) {
  // The id is passed in separately, and the chosen constructor reads the record from the stream's
  // current position. A new condition type needs a case here to be loadable and a binding below to
  // be created from Lua.
  switch (id) {
    case kScriptConditionScriptTagInCircleRange:
      return std::make_unique<CScriptConditionScriptTagInCircleRange>(in);
    case kScriptConditionScriptTagInRectRange:
      return std::make_unique<CScriptConditionScriptTagInRectRange>(in);
    case kScriptConditionAnyFigureInCircleRange:
      return std::make_unique<CScriptConditionAnyFigureInCircleRange>(in);
    case kScriptConditionRaceInCircleRange:
      return std::make_unique<CScriptConditionRaceInCircleRange>(in);
    case kScriptConditionTeamInCircleRange:
      return std::make_unique<CScriptConditionTeamInCircleRange>(in);
    case kScriptConditionPlayerInCircleRange:
      return std::make_unique<CScriptConditionPlayerInCircleRange>(in);
    case kScriptConditionUnitInCircleRange:
      return std::make_unique<CScriptConditionUnitInCircleRange>(in);
    case kScriptConditionPlayerBuildingInCircleRange:
      return std::make_unique<CScriptConditionPlayerBuildingInCircleRange>(in);
    default:
      // Nothing has been read from the stream at this point, so the caller can still try the id
      // elsewhere.
      return nullptr;
  }
}

// The overloads choose between a fixed and a moving centre. Coordinate forms pass an empty target
// tag, so the centre stays put; target forms pass (0, 0) as a placeholder that the first
// successful lookup replaces.
void ScriptBindRangeConditions(CLuaBindings& b) {
  using S = std::string;
  using TagCircle = CScriptConditionScriptTagInCircleRange;
  // Two strings take the centre and radius from a zone once, a string and three floats give a
  // fixed circle, and two strings with a float follow the target.
  b.Class<TagCircle>("CScriptConditionScriptTagInCircleRange")
      .Base<CScriptDelayedCondition>()
      .Constructor<S, S>([](const S& tag, const S& zone) { return std::make_unique<TagCircle>(tag, zone); })
      .Constructor<S, float, float, float>(
          [](const S& tag, float range, float x, float y) { return std::make_unique<TagCircle>(tag, range, x, y); })
      .Constructor<S, S, float>(
          [](const S& tag, const S& target, float range) { return std::make_unique<TagCircle>(tag, target, range); });
  using Any = CScriptConditionAnyFigureInCircleRange;
  b.Class<Any>("CScriptConditionAnyFigureInCircleRange")
      .Base<CScriptDelayedCondition>()
      .Constructor<float, float, float>(
          [](float range, float x, float y) { return std::make_unique<Any>(range, x, y); });
  using Rect = CScriptConditionScriptTagInRectRange;
  // Any two opposite corners will do, because the constructor sorts them.
  b.Class<Rect>("CScriptConditionScriptTagInRectRange")
      .Base<CScriptDelayedCondition>()
      .Constructor<S, float, float, float, float>([](const S& tag, float x1, float y1, float x2, float y2) {
        return std::make_unique<Rect>(tag, x1, y1, x2, y2);
      });
  using Race = CScriptConditionRaceInCircleRange;
  b.Class<Race>("CScriptConditionRaceInCircleRange")
      .Base<CScriptDelayedCondition>()
      .Constructor<uint8_t, float, float, float>(
          [](uint8_t race, float range, float x, float y) { return std::make_unique<Race>(race, range, x, y, S()); })
      .Constructor<uint8_t, float, S>([](uint8_t race, float range, const S& target) {
        return std::make_unique<Race>(race, range, 0.0f, 0.0f, target);
      });
  using Team = CScriptConditionTeamInCircleRange;
  b.Class<Team>("CScriptConditionTeamInCircleRange")
      .Base<CScriptDelayedCondition>()
      .Constructor<S, float, float, float, int32_t>([](const S& team, float range, float x, float y, int32_t ex) {
        return std::make_unique<Team>(team, range, x, y, ex, S());
      })
      .Constructor<S, float, S, int32_t>([](const S& team, float range, const S& target, int32_t ex) {
        return std::make_unique<Team>(team, range, 0.0f, 0.0f, ex, target);
      });
  using Player = CScriptConditionPlayerInCircleRange;
  // In the target form the (0, 0) placeholder has a visible effect: until the target is first
  // found, due evaluations end without the base update.
  b.Class<Player>("CScriptConditionPlayerInCircleRange")
      .Base<CScriptDelayedCondition>()
      .Constructor<S, float, float, float, int32_t>([](const S& player, float range, float x, float y, int32_t ex) {
        return std::make_unique<Player>(player, range, x, y, ex, S());
      })
      .Constructor<S, float, S, int32_t>([](const S& player, float range, const S& target, int32_t ex) {
        return std::make_unique<Player>(player, range, 0.0f, 0.0f, ex, target);
      });
  using Unit = CScriptConditionUnitInCircleRange;
  // The forms without a player pass an empty player tag, which Prepare turns into any owner.
  b.Class<Unit>("CScriptConditionUnitInCircleRange")
      .Base<CScriptDelayedCondition>()
      .Constructor<uint32_t, uint32_t, float, float, float>([](uint32_t type, uint32_t id, float range, float x,
                                                               float y) {
        return std::make_unique<Unit>(S(), type, id, range, x, y, S());
      })
      .Constructor<S, uint32_t, uint32_t, float, float, float>(
          [](const S& player, uint32_t type, uint32_t id, float range, float x, float y) {
            return std::make_unique<Unit>(player, type, id, range, x, y, S());
          })
      .Constructor<uint32_t, uint32_t, float, S>([](uint32_t type, uint32_t id, float range, const S& target) {
        return std::make_unique<Unit>(S(), type, id, range, 0.0f, 0.0f, target);
      })
      .Constructor<S, uint32_t, uint32_t, float, S>(
          [](const S& player, uint32_t type, uint32_t id, float range, const S& target) {
            return std::make_unique<Unit>(player, type, id, range, 0.0f, 0.0f, target);
          });
  using Building = CScriptConditionPlayerBuildingInCircleRange;
  // Both forms take a player, since this condition has no any-owner case.
  b.Class<Building>("CScriptConditionPlayerBuildingInCircleRange")
      .Base<CScriptDelayedCondition>()
      .Constructor<S, uint32_t, uint32_t, float, float, float>(
          [](const S& player, uint32_t type, uint32_t id, float range, float x, float y) {
            return std::make_unique<Building>(player, type, id, range, x, y, S());
          })
      .Constructor<S, uint32_t, uint32_t, float, S>(
          [](const S& player, uint32_t type, uint32_t id, float range, const S& target) {
            return std::make_unique<Building>(player, type, id, range, 0.0f, 0.0f, target);
          });
}
