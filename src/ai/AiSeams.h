#pragma once
// What the computer player reads of the world's resource deposits, no-build
// and defence areas, the rally points and position lists of buildings, its
// paths and the scripts' variables, through one narrow interface: every AI
// manager gets the game's own (AiWorldSeamGame.h), tests install a fake.
// Without any, the world has no deposits and areas, and a headquarters has
// its own position as rally point and a single position record there.

#include <cstdint>
#include <string>
#include <vector>

#include "ai/AiGridMap.h"
#include "gd/entity/GdEntityRef.h"

// A resource deposit as the AI sees it.
struct SAiDeposit {
  uint32_t id = 0;
  float x = 0.0f;  // ground position in metres
  float z = 0.0f;
  uint32_t good = 0;
  uint16_t amount = 0;      // ResourceAmountCurrent
  uint16_t amountFree = 0;  // amount less 10 per incoming worker
};

class IAiWorldSeam {
 public:
  virtual ~IAiWorldSeam() = default;
  // Every registered deposit, in the registry's order.
  virtual std::vector<SAiDeposit> GetDeposits() const = 0;
  // Whether the ground point lies strictly inside a no-build area.
  virtual bool IsInNoBuildArea(float /*x*/, float /*z*/) const { return false; }
  // The defence areas (category 20) whose name is exactly the profile name,
  // in registry order.
  virtual std::vector<SGdEntityRef> GetDefenseAreas(const std::string& /*name*/) const { return {}; }
  // A defence area's Priority and Troupsize; false when the entity is none.
  virtual bool GetDefenseAreaValues(uint32_t /*areaId*/, int32_t& /*priority*/, uint32_t& /*troupsize*/) const {
    return false;
  }
  // Whether the running scripts hold a variable of that name ("mf_Dom_Map").
  virtual bool HasScriptVariable(const std::string& /*name*/) const { return false; }
  // The computer player's path from one ground point to another for the
  // clan (its influence maps weighting the areas), in walking order; empty
  // without a path. Without a seam the path is the straight line.
  virtual std::vector<SAiPoint> FindAiPath(const SAiPoint& from, const SAiPoint& to, uint32_t /*clanId*/) const {
    return {from, to};
  }
  // The building's rally point (ground x, z); false when it has none.
  virtual bool GetRallyPoint(uint32_t buildingId, SAiPoint& point) const = 0;
  // The ground points of the building's position records for clearance
  // class 1, in list order; a record without one gives (0, 0).
  virtual std::vector<SAiPoint> GetPositionPoints(uint32_t buildingId) const = 0;
  // One deposit by id; false when the id names none.
  virtual bool FindDeposit(uint32_t id, SAiDeposit& deposit) const {
    for (const SAiDeposit& d : GetDeposits()) {
      if (d.id == id) {
        deposit = d;
        return true;
      }
    }
    return false;
  }
  // Where workers of the size class deliver at the building: its first
  // position record wide enough for them and, unless 0, in the sector.
  // False when it has none. Without a game, the first set class-1 point.
  virtual bool GetDeliveryPoint(uint32_t buildingId, uint8_t /*sizeClass*/, uint32_t /*sector*/,
                                SAiPoint& point) const {
    for (const SAiPoint& p : GetPositionPoints(buildingId)) {
      if (p.x != 0.0f || p.z != 0.0f) {
        point = p;
        return true;
      }
    }
    return false;
  }
};
