#pragma once
// Base of the components of an entity (aspects): one per aspect type and
// entity. An aspect enters itself into its owner when constructed and leaves
// it when destroyed; the owner deletes its aspects with itself. Only what the
// simulation core needs of them so far: the aspect classes derive from it.

#include <cstdint>

#include "gd/GdTriggerBase.h"

class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdEntity;
class CGdListenerLoadSaveSave;

// The first field of every stored aspect record.
enum EGdAspectType : uint16_t {
  kGdAspectClanMember = 0,
  kGdAspectNPCTag = 1,
  kGdAspectDialog = 2,
  kGdAspectLever = 3,
  kGdAspectUnitProductionRTS = 4,
  kGdAspectCombat = 5,
  kGdAspectLoot = 6,
  kGdAspectHate = 7,
  kGdAspectHealth = 8,
  kGdAspectMana = 9,
  kGdAspectArmorClass = 10,
  kGdAspectCollision = 11,  // no longer built: a saved record is skipped
  kGdAspectUnused12 = 12,
  kGdAspectPlayerKit = 13,
  kGdAspectInitialWorkerSpawn = 14,
  kGdAspectAttackable = 15,
  kGdAspectFollower = 16,
  kGdAspectBuildingBuild = 17,
  kGdAspectBuildingUpgrade = 18,
  kGdAspectRallyPoint = 19,
  kGdAspectSpellMemory = 20,
  kGdAspectHeroFigure = 21,
  kGdAspectPortal = 22,
  kGdAspectTravelStone = 23,
  kGdAspectMerchant = 24,
  kGdAspectRoam = 25,
  kGdAspectPet = 26,
  kGdAspectUnitUpgrade = 27,
};
inline constexpr uint16_t kGdAspectTypeCount = 28;

class CGdAspect : public CGdTriggerBase {
 public:
  // Enters the aspect into its owner (if any).
  CGdAspect(CGdEntity* owner, uint16_t type);
  // Forgets its triggers and leaves its owner.
  ~CGdAspect() override;

  // The record begins with the u16 type; the classes append their own data
  // (in map files only the types that maps keep).
  virtual void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save);
  virtual void WriteCrc(CBaseStreamOutput& out);
  virtual void Dump(CBaseStreamTextOutput& out);

  CGdEntity* GetOwner() const { return m_owner; }
  uint16_t GetAspectType() const { return m_type; }

 private:
  CGdEntity* m_owner;
  uint16_t m_type;
};
