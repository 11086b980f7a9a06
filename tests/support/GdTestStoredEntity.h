#pragma once
// An entity that can be saved and loaded: its record is the common entity
// block followed by one u32 value. It stands in for the game's entity classes
// in load tests; the factory builds it for any category it is registered
// under. It can listen to other entities (ListenTo) and to the registry, and
// carries those links across a savegame as every listening object does: it
// keeps the ids of the entities it listens to (saved in savegames), so that
// it takes itself out of exactly their lists when it goes.

#include <cstdint>
#include <vector>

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
#include "content/GdTestEntities.h"

// The entities a test object listens to, by id: saved in savegames with the
// object's record, so that the object takes itself out of exactly their lists
// when it goes (a link restored after a load may stand in the entity list,
// the positioned list or the figure list of its subject).
class CTestSubjects {
 public:
  void Add(uint32_t id) { m_ids.push_back(id); }
  void Forget(uint32_t id) { std::erase(m_ids, id); }
  bool Empty() const { return m_ids.empty(); }
  void Save(CBaseStreamOutput& out, uint32_t mode) const {
    if (mode != kGdModeSavegame) return;
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_ids.size()));
    for (uint32_t id : m_ids) StreamWrite<uint32_t>(out, id);
  }
  void Load(CBaseStreamInput& in, uint32_t mode) {
    if (mode != kGdModeSavegame) return;
    const uint16_t count = StreamRead<uint16_t>(in);
    StreamCheckRemaining(in, uint64_t(count) * 4);
    m_ids.resize(count);
    for (uint32_t& id : m_ids) id = StreamRead<uint32_t>(in);
  }
  // Leaves the registry's list and the lists of every subject still there.
  void Unlisten(CGdEntityListener* listener, CGdIdAdministrationListener* registryListener) const {
    CGdIdAdministration* registry = GetGdIdAdministration();
    if (!registry) return;
    registry->RemoveListener(registryListener);
    auto* positionedListener = dynamic_cast<CGdEntityPositionedListener*>(listener);
    for (uint32_t id : m_ids) {
      CGdEntity* subject = registry->GetEntity(id);
      CGdEntity* world = registry->GetWorldEntity();
      if (!subject && world && world->GetId() == id) subject = world;
      if (!subject) continue;
      subject->RemoveListener(listener);
      auto* positioned = dynamic_cast<CGdEntityPositioned*>(subject);
      if (positioned && positionedListener) positioned->RemoveListener(positionedListener);
      auto* figure = dynamic_cast<CGdFigure*>(subject);
      auto* figureListener = dynamic_cast<CGdFigureListener*>(listener);
      if (figure && figureListener) figure->RemoveListener(figureListener);
    }
  }

 private:
  std::vector<uint32_t> m_ids;  // one entry per list entry
};

class CTestStoredEntity : public CGdEntity, public CGdEntityListener, public CGdIdAdministrationListener {
 public:
  CTestStoredEntity(uint32_t category, uint32_t subCategory, uint32_t value)
      : CGdEntity(category, subCategory), m_value(value) {}
  CTestStoredEntity(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                    CGdListenerLoadSaveLoad* load)
      : CGdEntity(category, subCategory, in, mode, load) {
    if (load) load->ReadSinkPointer(this, "CTestStoredEntity");
    m_value = StreamRead<uint32_t>(in);
    m_subjects.Load(in, mode);
  }
  // Takes itself out of every list it is in, as listening objects must.
  ~CTestStoredEntity() override { m_subjects.Unlisten(this, this); }

  // Enters this entity into the subject's listener list.
  void ListenTo(CGdEntity* subject, const char* tag) {
    subject->AddListener(this, tag);
    m_subjects.Add(subject->GetId());
  }
  void OnEntityDestroyed(CGdEntity* subject) override { m_subjects.Forget(subject->GetId()); }

  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdEntity::Save(out, mode, save);
    if (save) save->SaveSinkInfo(this, "CTestStoredEntity");
    StreamWrite<uint32_t>(out, m_value);
    m_subjects.Save(out, mode);
  }
  void ComputeChecksum(CBaseStreamOutput& out) override {
    CGdEntity::ComputeChecksum(out);
    StreamWrite<uint32_t>(out, m_value);
  }

  uint32_t GetValue() const { return m_value; }
  void SetValue(uint32_t value) { m_value = value; }

 private:
  uint32_t m_value = 0;
  CTestSubjects m_subjects;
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

// Registers the stored stand-ins: CTestRPGRecord as the players' record,
// CTestStoredEntity for every category the
// entity factory builds (projectiles register themselves in their creator),
// CTestStoredSpell as the charm spell class (ids 168 and 319),
// CTestStoredAspect for the loot aspect (type 6, kept in maps) and the
// health aspect (type 8, savegames only), CTestStoredAbility as the walk-speed
// class (ability types 42, 44, 45, 46).
void GdTestRegisterStoredClasses(SGdPlugins& plugins);
// The same for whole games: the world, human players, player kits, figures,
// water, zones and portal points keep their own classes, and buildings and computer clans get none,
// since the registry and the players treat their entities as the game's own
// classes.
void GdTestRegisterGameClasses(SGdPlugins& plugins);
