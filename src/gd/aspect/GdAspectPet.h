#pragma once
// The pet aspect (type 26): makes a figure the pet of its master, a figure or
// a building. The pet walks after its master, takes on the master's owner and
// team whenever they change, and when it goes the master's recast of the pet
// spell starts. It listens to its master through a figure and a building
// listener part, which a savegame links again after loading.

#include <cstdint>

#include "gd/aspect/GdAspect.h"
#include "gd/entity/GdBuildingListener.h"
#include "gd/entity/GdFigureListener.h"

class CGdEntityPositioned;
struct SGdPlugins;

class CGdAspectPet : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 2;
  static constexpr uint32_t kTriggerFirst = 83;
  static constexpr uint32_t kTriggerFollow = 33;
  static constexpr uint32_t kFollowPeriod = 10;

  // Enters itself into the pet and listens to the master; a master that is
  // missing or neither figure nor building is logged and listened to by
  // nobody (savegames can bring one).
  CGdAspectPet(CGdEntity* pet, uint32_t spellId, uint32_t masterId);
  // Savegames: after the base record u8 version 2, u32 Master, u32 SpellID,
  // u8 PetType; another version throws std::runtime_error.
  CGdAspectPet(CGdEntity* pet, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);
  // Stops listening and starts the master's recast of the pet spell.
  ~CGdAspectPet() override;

  // The follow check: an idle pet sets off after a master too far away.
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  // 2 for a spell record with flag bit 1, else 1: pets of type 1 gain a
  // tenth of the hate others would, other types none.
  uint32_t GetPetType() const { return m_petType; }
  uint32_t GetMasterId() const { return m_master; }
  uint32_t GetSpellId() const { return m_spellId; }
  // The master, null when no entity has its id.
  CGdEntityPositioned* GetMaster() const;
  // The master changed hands: the pet follows.
  void OnMasterOwnerChanged();

 private:
  struct SFigurePart : CGdFigureListener {
    CGdAspectPet* pet = nullptr;
    void OnOwnerChanged(CGdFigure* /*figure*/, uint32_t /*oldOwner*/) override { pet->OnMasterOwnerChanged(); }
  };
  struct SBuildingPart : CGdBuildingListener {
    CGdAspectPet* pet = nullptr;
    void OnOwnerChanged(CGdBuilding* /*building*/, uint32_t /*oldOwner*/) override { pet->OnMasterOwnerChanged(); }
  };

  void WriteFields(CBaseStreamOutput& out) const;

  uint32_t m_master = 0;
  uint32_t m_spellId = 0;
  uint32_t m_petType = 1;
  SFigurePart m_figurePart;
  SBuildingPart m_buildingPart;
};

// Enters the aspect's loader into the plug-in record and makes it the pet
// aspect of the pets that spells summon.
void GdRegisterPetAspect(SGdPlugins& plugins);
