#pragma once
// An entity that can be saved and loaded: its record is the common entity
// block followed by one u32 value. It stands in for the game's entity classes
// in load tests; the factory builds it for any category it is registered
// under. It can listen to other entities and to the registry, and carries
// those links across a savegame as every listening object does.

#include <cstdint>

#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/spell/GdSpellBase.h"
#include "support/GdTestEntities.h"

// Takes a listening object out of every list of the running game's registry
// and entities it may be in.
inline void GdTestUnlisten(CGdEntityListener* listener, CGdIdAdministrationListener* registryListener) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  registry->RemoveListener(registryListener);
  auto* positionedListener = dynamic_cast<CGdEntityPositionedListener*>(listener);
  auto unlisten = [listener, positionedListener](CGdEntity* e) {
    // A restored link may stand in either list alone.
    while (e->GetListeners().Contains(listener)) e->RemoveListener(listener);
    auto* positioned = dynamic_cast<CGdEntityPositioned*>(e);
    while (positioned && positionedListener && positioned->HasListener(positionedListener)) {
      positioned->RemoveListener(positionedListener);
    }
  };
  for (const auto& [id, e] : registry->GetIdMap()) unlisten(e);
  if (CGdEntity* world = registry->GetWorldEntity()) unlisten(world);
}

class CTestStoredEntity : public CGdEntity, public CGdEntityListener, public CGdIdAdministrationListener {
 public:
  CTestStoredEntity(uint32_t category, uint32_t subCategory, uint32_t value)
      : CGdEntity(category, subCategory), m_value(value) {}
  CTestStoredEntity(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                    CGdListenerLoadSaveLoad* load)
      : CGdEntity(category, subCategory, in, mode, load) {
    if (load) load->ReadSinkPointer(this, "CTestStoredEntity");
    m_value = StreamRead<uint32_t>(in);
  }
  // Takes itself out of every list it may be in, as listening objects must.
  ~CTestStoredEntity() override { GdTestUnlisten(this, this); }

  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdEntity::Save(out, mode, save);
    if (save) save->SaveSinkInfo(this, "CTestStoredEntity");
    StreamWrite<uint32_t>(out, m_value);
  }
  void ComputeChecksum(CBaseStreamOutput& out) override {
    CGdEntity::ComputeChecksum(out);
    StreamWrite<uint32_t>(out, m_value);
  }

  uint32_t GetValue() const { return m_value; }
  void SetValue(uint32_t value) { m_value = value; }

 private:
  uint32_t m_value = 0;
};

template <uint32_t Category>
CGdEntity* GdTestCreateStoredEntity(uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                                    CGdListenerLoadSaveLoad* load) {
  return new CTestStoredEntity(Category, subCategory, in, mode, load);
}

// A spell that can be saved and loaded: the spell's record followed by one
// u32 value. Ends when triggered with its end reason.
class CTestStoredSpell : public CGdSpellBase {
 public:
  static constexpr uint32_t kEndReason = 1;

  CTestStoredSpell(uint32_t spellId, uint32_t value) : CGdSpellBase(spellId), m_value(value) {}
  CTestStoredSpell(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
      : CGdSpellBase(in, mode, load, spellId), m_value(StreamRead<uint32_t>(in)) {}

  int Trigger(uint32_t reason) override {
    if (reason == kEndReason) End();
    return 1;
  }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdSpellBase::Save(out, mode, save);
    StreamWrite<uint32_t>(out, m_value);
  }
  void ComputeChecksum(CBaseStreamOutput& out) override {
    CGdEntity::ComputeChecksum(out);
    StreamWrite<uint32_t>(out, GetSpellId());
    StreamWrite<uint32_t>(out, m_value);
  }
  uint32_t GetValue() const { return m_value; }

 private:
  uint32_t m_value;
};

// An aspect whose record is its type followed by one u32 value; in map files,
// as every aspect, the type alone unless maps keep the type.
class CTestStoredAspect : public CGdAspect {
 public:
  CTestStoredAspect(CGdEntity* owner, uint16_t type, uint32_t value) : CGdAspect(owner, type), m_value(value) {}
  CTestStoredAspect(CGdEntity* owner, uint16_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                    CGdListenerLoadSaveLoad* load)
      : CGdAspect(owner, type, in, mode, load), m_value(StreamRead<uint32_t>(in)) {}
  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdAspect::Save(out, mode, save);
    if (SavesBody(mode)) StreamWrite<uint32_t>(out, m_value);
  }
  void WriteCrc(CBaseStreamOutput& out) override {
    CGdAspect::WriteCrc(out);
    StreamWrite<uint32_t>(out, m_value);
  }
  uint32_t GetValue() const { return m_value; }
  void SetValue(uint32_t value) { m_value = value; }

 private:
  uint32_t m_value;
};

// An ability that adds its step to a value every `period` steps; saved with
// its pending trigger and the value.
class CTestStoredAbility : public CGdAbilityBase {
 public:
  static constexpr uint32_t kReason = 3;

  CTestStoredAbility(CGdEntity* owner, uint32_t type, uint32_t period)
      : CGdAbilityBase(owner, type), m_period(period) {
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, m_period, kReason);
  }
  CTestStoredAbility(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t type)
      : CGdAbilityBase(owner, type, in, kGdModeSavegame, nullptr), m_period(StreamRead<uint32_t>(in)), m_value(StreamRead<uint32_t>(in)) {}
  int Trigger(uint32_t /*reason*/) override {
    m_value += GetGdTriggerManager()->GetCurrentStep();
    GetGdTriggerManager()->Schedule(this, m_period, kReason);
    return 1;
  }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdAbilityBase::Save(out, mode, save);
    StreamWrite<uint32_t>(out, m_period);
    StreamWrite<uint32_t>(out, m_value);
  }
  void WriteCrc(CBaseStreamOutput& out) override {
    CGdAbilityBase::WriteCrc(out);
    StreamWrite<uint32_t>(out, m_value);
  }
  uint32_t GetValue() const { return m_value; }

 private:
  uint32_t m_period;
  uint32_t m_value = 0;
};

// Registers the stored stand-ins: CTestStoredEntity for every category the
// entity factory builds (projectiles register themselves in their creator),
// CTestStoredSpell as the charm spell class (ids 168 and 319),
// CTestStoredAspect for the loot aspect (type 6, kept in maps) and the
// health aspect (type 8, savegames only), CTestStoredAbility as the walk-speed
// class (ability types 42, 44, 45, 46).
void GdTestRegisterStoredClasses(SGdPlugins& plugins);
// The same for whole games: the world and the player kits keep their own
// classes, and figures, buildings and players get none, since the registry
// treats their entities as the game's own classes.
void GdTestRegisterGameClasses(SGdPlugins& plugins);
