#pragma once
// Producing a unit from a building's action bar: one action per unit the
// building's record offers, and for worker units one per good a worker can
// gather. Pressing the button queues the unit (command 4009).

#include <cstdint>
#include <string>
#include <vector>

#include "gd/entity/GdEntityRef.h"
#include "gui/GUIActionTechTree.h"

class CResUnitID;

// Units 80, 95, 107, 177 and 194.
bool IsTitanUnit(uint32_t unitId);
// The worker test of the simulation (IsWorkerUnit) on a unit identity's id.
bool IsWorkerUnitID(const CResUnitID& unit);
// The title colour of worker production by the workforce (living and queued).
uint32_t GetWorkerTitleColour(const CGdPlayerBase& player);

// What a building's queue and the player's titan and unit-193 state allow.
struct SGUIProductionState {
  bool queueFull = false;  // more than 10 entries
  bool titanQueued = false;  // a titan asked while one is queued
  bool titanAllowed = true;  // no titan asked while the player's titan is active
  bool grandMasterLimitReached = false;  // the player's unit-193 counter above 2
  bool limitedQueueFull = false;  // unit 193 asked with 3 - counter of them queued
  bool Allows(uint32_t unitId) const;
};
SGUIProductionState GetProductionState(uint32_t unitId, const std::vector<uint32_t>& queuedUnits, uint32_t titanActive,
                                       uint16_t limitedUnitCount);

class CGUIActionProduceUnit : public CGUIActionTechTree {
 public:
  static constexpr uint32_t kLimitedUnit = 193;

  CGUIActionProduceUnit(CGUIActionMain* owner, uint32_t unitId, const SGdEntityRef& building)
      : CGUIActionProduceUnit(owner, unitId, building, kGUIActionProduceUnit) {}
  CGUIActionProduceUnit(CGUIActionMain* owner, uint32_t unitId, const SGdEntityRef& building, uint32_t kind);

  int Execute() override;
  int Update() override;
  int IsEqual(const CGUIAction& other) const override;
  std::string GetIconTexture() const override;
  int IsSelected() const override;
  std::u16string GetTooltipHeader() const override;
  std::u16string GetTooltipBody() const override;
  std::u16string GetDescription() const override;

  uint32_t GetUnitID() const { return m_unitId; }
  uint32_t GetBaseUnitID() const { return m_baseUnitId; }
  const SGdEntityRef& GetBuilding() const { return m_building; }

 protected:
  // The good a queued worker gathers: 0 for plain units.
  virtual uint8_t GetQueueGood() const { return 0; }

  uint32_t m_unitId;
  uint32_t m_baseUnitId;
  SGdEntityRef m_building;
  uint32_t m_titanActive = 0;
  uint32_t m_grandMasterLimitReached = 0;
};

class CGUIActionProduceResourceWorker : public CGUIActionProduceUnit {
 public:
  CGUIActionProduceResourceWorker(CGUIActionMain* owner, uint32_t unitId, const SGdEntityRef& building, uint32_t good);

  int IsEqual(const CGUIAction& other) const override;
  std::string GetIconTexture() const override;
  std::u16string GetDescription() const override;
  uint32_t GetGood() const { return m_good; }

 protected:
  uint8_t GetQueueGood() const override { return static_cast<uint8_t>(m_good); }

 private:
  uint32_t m_good;
};
