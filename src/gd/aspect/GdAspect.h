#pragma once
// Base of the components of an entity (aspects): one per aspect type and
// entity. An aspect enters itself into its owner when constructed and leaves
// it when destroyed; the owner deletes its aspects with itself, always while
// it is still registered. The base writes the common head of every aspect
// record, checksum and desync dump.

#include <cstdint>

#include "gd/core/GdTriggerBase.h"
#include "gd/entity/GdEntityRef.h"

class CBaseStreamInputSeekable;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdEntity;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;

// The first field of every stored aspect record.
enum EGdAspectType : uint16_t {
  kGdAspectTypeClanMember = 0,
  kGdAspectTypeNPCTag = 1,
  kGdAspectTypeDialog = 2,
  kGdAspectTypeLever = 3,
  kGdAspectTypeUnitProductionRTS = 4,
  kGdAspectTypeCombat = 5,
  kGdAspectTypeLoot = 6,
  kGdAspectTypeHate = 7,
  kGdAspectTypeHealth = 8,
  kGdAspectTypeMana = 9,
  kGdAspectTypeArmorClass = 10,
  kGdAspectTypeCollision = 11,  // never restored: a saved record is skipped
  kGdAspectTypeUnused12 = 12,
  kGdAspectTypePlayerKit = 13,
  kGdAspectTypeInitialWorkerSpawn = 14,
  kGdAspectTypeAttackable = 15,
  kGdAspectTypeFollower = 16,
  kGdAspectTypeBuildingBuild = 17,
  kGdAspectTypeBuildingUpgrade = 18,
  kGdAspectTypeRallyPoint = 19,
  kGdAspectTypeSpellMemory = 20,
  kGdAspectTypeHeroFigure = 21,
  kGdAspectTypePortal = 22,
  kGdAspectTypeTravelStone = 23,
  kGdAspectTypeMerchant = 24,
  kGdAspectTypeRoam = 25,
  kGdAspectTypePet = 26,
  kGdAspectTypeUnitUpgrade = 27,
};
inline constexpr uint16_t kGdAspectTypeCount = 28;

class CGdAspect : public CGdTriggerBase {
 public:
  static constexpr uint8_t kVersion = 1;

  // A new aspect, entered into its owner (if any).
  CGdAspect(CGdEntity* owner, uint16_t type);
  // An aspect read from a record whose type the factory has read already. In
  // savegames (mode 2) the base block follows: u8 version 1 (else
  // std::runtime_error) and the pending triggers. The derived class reads
  // its own fields after this.
  CGdAspect(CGdEntity* owner, uint16_t type, CBaseStreamInputSeekable& in, uint32_t mode,
            CGdListenerLoadSaveLoad* load);
  // Forgets its triggers and leaves its owner.
  ~CGdAspect() override;

  CGdAspect(const CGdAspect&) = delete;
  CGdAspect& operator=(const CGdAspect&) = delete;

  // u16 type; in savegames the version and the pending triggers. Derived
  // classes call this first and append their fields only when SavesBody says
  // so: map files keep only the types that maps may set up.
  virtual void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save);
  // u16 type, then the owner reference (category, sub-category, id).
  virtual void WriteCrc(CBaseStreamOutput& out);
  // The base block of the desync dump.
  virtual void Dump(CBaseStreamTextOutput& out);

  bool SavesBody(uint32_t mode) const;

  // The owner; aspects never outlive it (it destroys them), so it is kept
  // directly and answers also while the owner is being loaded.
  CGdEntity* GetOwner() const { return m_owner; }
  const SGdEntityRef& GetOwnerRef() const { return m_ownerRef; }
  uint16_t GetAspectType() const { return m_type; }

 protected:
  // The CRC-32 of the aspect's own checksum values, for the "Crc: " lines of
  // the dumps (the most derived WriteCrc).
  uint32_t ComputeCrc();

 private:
  CGdEntity* m_owner;
  SGdEntityRef m_ownerRef;
  uint16_t m_type;
};
