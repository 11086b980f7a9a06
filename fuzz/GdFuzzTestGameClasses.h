#pragma once
// The test game's classes as GdGameLoadFuzz reads its maps and savegames
// (see there), which the seeds' test installs too: positioned objects with
// their aspects and abilities, script groups, no-build areas, charms,
// buildings, computer players and the players' role-playing records as the
// test game stores them; human players, kits and figures the game's own,
// with the test kit's idle and die chains and straight followers.
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureListener.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdIdAdministrationListener.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdRPGRecord.h"
#include "gd/spell/GdSpellBase.h"
#include "support/GdTestCombat.h"
#include "content/GdTestGameRecords.h"
#include "support/GdTestJobs.h"

namespace game_load_classes {
// A stored entity of the test game: its block, a sink link, u32 values, and
// in savegames the ids of the entities it listens to. Its actors listen to
// entities, figures and the registry.
template <class TBase, uint32_t Values>
class CStored : public TBase, public CGdFigureListener, public CGdIdAdministrationListener {
 public:
  CStored(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
          CGdListenerLoadSaveLoad* load)
      : TBase(category, subCategory, in, mode, load) {
    if (load) load->ReadSinkPointer(this, "stored");
    for (uint32_t i = 0; i < Values; ++i) StreamRead<uint32_t>(in);
    // Savegames add the ids of the entities it listens to.
    if (mode == 2) {
      const uint16_t subjects = StreamRead<uint16_t>(in);
      StreamCheckRemaining(in, uint64_t(subjects) * 4);
      for (uint16_t i = 0; i < subjects; ++i) StreamRead<uint32_t>(in);
    }
  }
  // Listening objects take themselves out of the lists they are in.
  ~CStored() override {
    CGdIdAdministration* registry = GetGdIdAdministration();
    if (!registry) return;
    while (registry->GetListeners().Contains(this)) registry->RemoveListener(this);
    for (const auto& [id, e] : registry->GetIdMap()) {
      // A restored link may stand in either list alone.
      while (e->GetListeners().Contains(this)) e->RemoveListener(static_cast<CGdEntityListener*>(this));
      auto* positioned = dynamic_cast<CGdEntityPositioned*>(e);
      while (positioned && positioned->HasListener(this)) positioned->RemoveListener(this);
      auto* figure = dynamic_cast<CGdFigure*>(e);
      auto* figureListener = static_cast<CGdFigureListener*>(this);
      while (figure && figure->HasListener(figureListener)) figure->RemoveListener(figureListener);
    }
  }
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return {}; }
};

// A building of the test game: its positioned block, then owner, type and
// flags (a stand-in without the building's own block or bookkeeping).
class CStoredBuilding : public CGdBuilding {
 public:
  CStoredBuilding(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdBuilding(in, mode, load, SBare{}) {
    SetOwnerField(StreamRead<uint32_t>(in));
    SetType(static_cast<uint16_t>(StreamRead<uint32_t>(in)), true);
    SetBuildingFlags(static_cast<uint8_t>(StreamRead<uint32_t>(in)));
  }
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return {}; }
};

// The computer player of the test game: the player base's record, a sink
// link, then two u32 values. It listens to players through both lists.
class CStoredClan : public CGdPlayerBase, public CGdPlayerListener, public CGdPlayerBaseListener {
 public:
  CStoredClan(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdPlayerBase(kGdCategoryAiClan, in, mode, load) {
    if (load) load->ReadSinkPointer(this, "stored");
    StreamRead<uint32_t>(in);
    StreamRead<uint32_t>(in);
  }
  // A restored link may stand in any list of any entity, its own among them.
  ~CStoredClan() override {
    CGdIdAdministration* registry = GetGdIdAdministration();
    if (!registry) return;
    for (const auto& [id, e] : registry->GetIdMap()) {
      auto* entityListener = static_cast<CGdEntityListener*>(this);
      while (e->GetListeners().Contains(entityListener)) e->RemoveListener(entityListener);
      if (auto* player = dynamic_cast<CGdPlayerBase*>(e)) {
        while (player->GetPlayerBaseListeners().Contains(this)) {
          player->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
        }
      }
      if (auto* human = dynamic_cast<CGdPlayer*>(e)) {
        while (human->GetPlayerListeners().Contains(this)) human->RemoveListener(static_cast<CGdPlayerListener*>(this));
      }
    }
  }
  int Trigger(uint32_t id) override { return CGdPlayerBase::Trigger(id); }
};

// The test game's role-playing record: version 1, flags, avatar level, value.
class CStoredRecord : public IGdRPGRecord {
 public:
  CStoredRecord() = default;
  explicit CStoredRecord(CBaseStreamInput& in) {
    if (StreamRead<uint8_t>(in) != 1) throw std::runtime_error("CStoredRecord: wrong version!");
    m_flags = StreamRead<uint8_t>(in);
    m_level = StreamRead<uint16_t>(in);
    m_value = StreamRead<uint32_t>(in);
  }
  std::unique_ptr<IGdRPGRecord> Clone() const override { return std::make_unique<CStoredRecord>(*this); }
  void Save(CBaseStreamOutput& out) const override {
    StreamWrite<uint8_t>(out, 1);
    WriteCrc(out);
  }
  void WriteCrc(CBaseStreamOutput& out) const override {
    StreamWrite<uint8_t>(out, m_flags);
    StreamWrite<uint16_t>(out, m_level);
    StreamWrite<uint32_t>(out, m_value);
  }
  void Dump(CBaseStreamTextOutput&) const override {}
  uint8_t GetFlags() const override { return m_flags; }
  int32_t FindEquipmentSlot(uint8_t, uint32_t) const override { return -1; }
  uint16_t GetAvatarLevel() const override { return m_level; }
  // The stored level serves every level rule.
  uint16_t GetHeroMinimumLevel() const override { return m_level; }
  uint16_t GetUnitLevel() const override { return m_level; }
  bool HasAvatar() const override { return false; }
  void AddRecordListener(IGdRPGRecordListener*, const char*) override {}
  void RemoveRecordListener(IGdRPGRecordListener*) override {}
  bool GetFigureStats(uint8_t, SGdRPGFigureStats&) const override { return false; }
  bool HasCombatModeFlag(uint8_t) const override { return false; }
  void SetRecast(uint8_t, uint32_t, uint32_t) override {}

 private:
  uint8_t m_flags = 1;
  uint16_t m_level = 0;
  uint32_t m_value = 0;
};

class CCharm : public CGdSpellBase {
 public:
  CCharm(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
      : CGdSpellBase(in, mode, load, spellId) {
    StreamRead<uint32_t>(in);
    SetTargetId(StreamRead<uint32_t>(in));
  }
  int Trigger(uint32_t) override { return 1; }
  CGdTarget GetTarget() const override { return {}; }
};

}  // namespace game_load_classes

// The plug-in set the target installs.
inline SGdPlugins FuzzTestGameClasses() {
  using namespace game_load_classes;
  SGdPlugins plugins = GdCorePlugins();
  CGdEntityFactory::Register(plugins.entities, kGdCategoryObject,
                             {[](uint32_t sub, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load) -> CGdEntity* {
                                return new CStored<CGdEntityPositioned, 4>(kGdCategoryObject, sub, in, mode, load);
                              },
                              nullptr});
  for (uint32_t category : {kGdCategoryScriptGroup, kGdCategoryAreaNoBuild}) {
    CGdEntityFactory::Register(
        plugins.entities, category,
        {category == kGdCategoryScriptGroup
             ? +[](uint32_t sub, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
                   -> CGdEntity* { return new CStored<CGdEntity, 1>(kGdCategoryScriptGroup, sub, in, mode, load); }
             : +[](uint32_t sub, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
                   -> CGdEntity* { return new CStored<CGdEntity, 1>(kGdCategoryAreaNoBuild, sub, in, mode, load); },
         nullptr});
  }
  CGdEntityFactory::Register(plugins.entities, kGdCategoryBuilding,
                             {[](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load) -> CGdEntity* {
                                return new CStoredBuilding(in, mode, load);
                              },
                              nullptr});
  CGdEntityFactory::Register(plugins.entities, kGdCategoryAiClan,
                             {[](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load) -> CGdEntity* {
                                return new CStoredClan(in, mode, load);
                              },
                              nullptr});
  plugins.createRPGRecord = []() -> std::unique_ptr<IGdRPGRecord> { return std::make_unique<CStoredRecord>(); };
  plugins.loadRPGRecord = [](CBaseStreamInput& in) -> std::unique_ptr<IGdRPGRecord> {
    return std::make_unique<CStoredRecord>(in);
  };
  CGdSpellFactory::Register(plugins.spells, EGdSpellClass::Charm,
                            {nullptr, [](CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                         uint32_t id) -> CGdEntity* { return new CCharm(in, mode, load, id); }});
  GdTestRegisterJobKit(plugins);
  // Without path finding the test game's fighters walk straight at their
  // targets; its savegames hold those followers.
  GdTestRegisterStraightFollowers(plugins);
  return plugins;
}

