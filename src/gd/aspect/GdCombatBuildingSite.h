#pragma once
// What fighters use of a building they attack: its melee places (the
// building's position list: a place per locator with a point for each
// figure size class 1 to 3, an occupant and counts of figures heading
// there), its ranged places, and word of its end. A building offers them by
// implementing this interface; fighters find it with a dynamic_cast, and a
// building without it offers no places and no word (figures then never
// strike it in melee). The operations keep the names and rules of the
// building's position lists.

#include <cstdint>
#include <vector>

#include "base/GeoTransform.h"
#include "gd/core/GdListenerList.h"

class CGdBuilding;
class CGdEntityPositioned;
class CGdFigure;

// One melee place: its occupant and one transform per size class (the
// identity transform where the class has no point).
struct SGdBuildingPlace {
  uint32_t entity = 0;
  CGeoTransform transforms[3];

  // Classes 1 to 3: the point is not (0, 0, 0); any other class: true.
  bool HasTransform(uint8_t sizeClass) const;
  // The transform of classes 1 to 3, else the identity.
  CGeoTransform GetTransform(uint8_t sizeClass) const;
};

// Told of the building a fighter attacks: it dies (and is removed the given
// number of steps later), or it is gone.
class IGdBuildingCombatListener : public virtual CGdListener {
 public:
  virtual void OnBuildingDying(CGdBuilding* /*building*/, uint32_t /*steps*/) {}
  virtual void OnBuildingDestroyed(CGdBuilding* /*building*/) {}
};

class IGdBuildingCombatSite {
 public:
  static constexpr uint8_t kNoPlace = 255;

  virtual ~IGdBuildingCombatSite() = default;

  // --- melee places --------------------------------------------------------------
  virtual uint32_t GetPlaceCount() const = 0;
  // The place of an index the site gave out; an empty place past the end.
  virtual SGdBuildingPlace GetPosition(uint8_t index) const = 0;
  // The best place for the figure by distance and crowding (only free ones
  // with `onlyFree`; `checkCrowd` skips places others stand on); an empty
  // place and index 255 when none qualifies.
  virtual SGdBuildingPlace FindPosition(const CGdFigure& figure, bool onlyFree, uint8_t& index, bool checkCrowd) = 0;
  // The first place with a point for the class on enough clearance, in the
  // sector (0: any); an empty place when none.
  virtual SGdBuildingPlace GetFirstPosition(uint8_t sizeClass, uint32_t sector) = 0;
  // The figure takes the place / leaves the place it has; false when nothing changed.
  virtual bool Occupy(uint8_t index, const CGdFigure& figure) = 0;
  virtual bool Release(uint32_t figureId) = 0;
  // Counts of hostile figures heading for a place; never below 0.
  virtual void IncIncomingEnemy(uint8_t index) = 0;
  virtual void DecIncomingEnemy(uint8_t index) = 0;

  // --- ranged places -------------------------------------------------------------
  // The transforms of the ranged places, in locator order.
  virtual std::vector<CGeoTransform> GetRangedPlaces() const = 0;

  // --- word of its end -------------------------------------------------------------
  virtual void AddCombatListener(IGdBuildingCombatListener* listener, const char* tag) = 0;
  virtual void RemoveCombatListener(IGdBuildingCombatListener* listener) = 0;
};

// The site of an entity that is a building offering one, else null.
IGdBuildingCombatSite* GdGetBuildingCombatSite(CGdEntityPositioned* entity);
