#pragma once
// The range query of every area spell: a collector decides which entities
// qualify, Collect runs one circle query, measures the accepted ones and
// returns them nearest first, cut to a maximum count. Collectors are small
// values built on the stack for one query.

#include <cstdint>
#include <vector>

#include "gd/core/GdPoint2.h"

class CGdEntity;
class CGdEntityPositioned;

// atan2 from IEEE arithmetic and square roots alone, so that peers on other
// C libraries compute the same angle (in radians, -pi..pi).
float GdAtan2(float y, float x);

// How many Collect calls this process has made: a profiling figure for
// benchmarks, never read by the simulation.
uint64_t GdSpellCollectCalls();

struct SGdSpellTarget {
  CGdEntityPositioned* entity = nullptr;
  float distance = 0.0f;
};

class CGdSpellTargetCollector {
 public:
  virtual ~CGdSpellTargetCollector() = default;
  // `offset` holds (centre - entity) on the ground; a collector may replace
  // it, and the distance is measured from what it leaves there.
  virtual bool Accept(CGdEntityPositioned& entity, SGdPoint2& offset) = 0;

  struct SFilter {
    bool skipAbility442 = false;
    uint32_t excludedId = 0;
    bool skipMarkedFigures = false;    // flying figures
    bool skipUnmarkedFigures = false;  // figures on the ground
  };
  // Appends the accepted entities within the radius of the centre (of the
  // categories of the mask), sorts the whole result by distance (stable: the
  // query's order breaks ties) and cuts it to `maximum` (0: no limit). A
  // seeded first entry is not appended a second time.
  void Collect(const SGdPoint2& centre, float radius, uint32_t maximum, std::vector<SGdSpellTarget>& result,
               uint32_t maskLow, uint32_t maskHigh, const SFilter& filter);
  void Collect(const SGdPoint2& centre, float radius, uint32_t maximum, std::vector<SGdSpellTarget>& result,
               uint32_t maskLow) {
    Collect(centre, radius, maximum, result, maskLow, 0, SFilter{});
  }

 protected:
  SGdPoint2 m_centre;
};

// Live, hostile to the team and attackable.
class CCollectorEnemy : public CGdSpellTargetCollector {
 public:
  explicit CCollectorEnemy(uint8_t team) : m_team(team) {}
  bool Accept(CGdEntityPositioned& entity, SGdPoint2& offset) override;

 private:
  uint8_t m_team;
};

// Live, allied to the caster's team and with health.
class CCollectorFriend : public CGdSpellTargetCollector {
 public:
  explicit CCollectorFriend(const CGdEntity* caster) : m_caster(caster) {}
  bool Accept(CGdEntityPositioned& entity, SGdPoint2& offset) override;

 private:
  const CGdEntity* m_caster;
};

class CCollectorFriendHero : public CCollectorFriend {
 public:
  using CCollectorFriend::CCollectorFriend;
};

// Live figures and buildings of the owner entity's player.
class CCollectorOwn : public CGdSpellTargetCollector {
 public:
  explicit CCollectorOwn(const CGdEntity* owner);
  bool Accept(CGdEntityPositioned& entity, SGdPoint2& offset) override;

 private:
  const CGdEntity* m_owner;
  // An owner entity that is neither figure nor building has no player: it
  // matches nothing.
  bool m_hasOwner = false;
  uint32_t m_ownerId = 0;
};

// Corpses of units (not heroes or avatars); with a reference entity only
// those of allied (friendly) or hostile teams.
class CCollectorCorpse : public CGdSpellTargetCollector {
 public:
  CCollectorCorpse(const CGdEntity* reference, bool friendly) : m_reference(reference), m_friendly(friendly) {}
  bool Accept(CGdEntityPositioned& entity, SGdPoint2& offset) override;

 private:
  const CGdEntity* m_reference;
  bool m_friendly;
};

// Allies (friends) or attackable enemies within a half angle of the
// direction from the origin to the aim point; distances are measured from
// the origin. No wrap-around at plus or minus pi.
class CCollectorArc : public CGdSpellTargetCollector {
 public:
  CCollectorArc(uint8_t team, const SGdPoint2& origin, const SGdPoint2& aim, float halfAngleDegrees, bool friends);
  bool Accept(CGdEntityPositioned& entity, SGdPoint2& offset) override;

 private:
  uint8_t m_team;
  bool m_friends;
  SGdPoint2 m_origin;
  float m_referenceAngle;
  float m_halfAngle;
};

// Hostile, attackable and at most the level.
class CCollectorHypnosis : public CGdSpellTargetCollector {
 public:
  CCollectorHypnosis(uint8_t team, uint32_t maximumLevel) : m_team(team), m_maximumLevel(maximumLevel) {}
  bool Accept(CGdEntityPositioned& entity, SGdPoint2& offset) override;

 private:
  uint8_t m_team;
  uint32_t m_maximumLevel;
};
