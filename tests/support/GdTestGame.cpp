#include "support/GdTestGame.h"

#include <algorithm>

#include "base/BaseChecksum32.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GdWeatherManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/world/GdWorld.h"
#include "support/GdTestStoredEntity.h"
#include "support/TestTextOutput.h"
#include "trn/geo/TrnHeightField.h"

namespace {
constexpr uint32_t kReasonStep = 1;
constexpr uint32_t kReasonOnce = 2;
constexpr uint32_t kCharmSpell = 168;
constexpr uint32_t kMaxActors = 48;

CGdTriggerManager& Scheduler() { return *GetGdTriggerManager(); }

// An object that acts every step: it draws from the game's generator, wanders,
// now and then spawns another actor (which listens to it), casts a spell
// that ends a few steps later, or schedules a one-off. One actor listens to
// the registry and counts the entities created.
class CTestActor : public CTestStoredEntity {
 public:
  CTestActor(uint32_t value, float x, float z) : CTestStoredEntity(kGdCategoryObject, 0, value), m_x(x), m_z(z) {
    Scheduler().ScheduleEveryStep(this, kReasonStep);
  }
  CTestActor(uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CTestStoredEntity(kGdCategoryObject, subCategory, in, mode, load) {
    m_x = StreamRead<float>(in);
    m_z = StreamRead<float>(in);
    m_created = StreamRead<uint32_t>(in);
    // Maps carry no triggers: a map's actor starts acting when it is loaded.
    if (mode == kGdModeMap) Scheduler().ScheduleEveryStep(this, kReasonStep);
  }

  int Trigger(uint32_t reason) override {
    if (reason == kReasonOnce) {
      SetValue(GetValue() ^ 0xFFu);
      return 1;
    }
    const uint16_t r = GetGdRandom()->Next(99);
    SetValue(GetValue() * 31u + r);
    m_x = std::clamp(m_x + (static_cast<float>(r) - 49.0f) * 0.125f, 0.0f, 40.0f);
    m_z = m_z * 0.5f + static_cast<float>(r) * 0.25f;
    CGdIdAdministration* registry = GetGdIdAdministration();
    if (r < 2 && registry->GetCategoryCount(kGdCategoryObject) < kMaxActors) {
      auto* child = new CTestActor(r, m_x, m_z);
      registry->RegisterEntity(child);
      child->ListenTo(this, "spawn");
    }
    if (r >= 96) {
      if (CGdEntity* spell = GdCreateSpellById(GetId(), GetTeam(), 1, kCharmSpell, GetTarget())) {
        Scheduler().Schedule(spell, 1u + r % 4u, CTestStoredSpell::kEndReason);
      }
    }
    if (r == 50) Scheduler().Schedule(this, 10, kReasonOnce);
    return 1;
  }

  void OnEntityCreate(CGdEntity* /*entity*/) override { ++m_created; }

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CTestStoredEntity::Save(out, mode, save);
    StreamWrite<float>(out, m_x);
    StreamWrite<float>(out, m_z);
    StreamWrite<uint32_t>(out, m_created);
  }
  void ComputeChecksum(CBaseStreamOutput& out) override {
    CTestStoredEntity::ComputeChecksum(out);
    StreamWrite<float>(out, m_x);
    StreamWrite<float>(out, m_z);
    StreamWrite<uint32_t>(out, m_created);
  }
  void DumpDesync(CBaseStreamTextOutput& out) override {
    CTestStoredEntity::DumpDesync(out);
    GdDumpLine(out, "X", m_x);
    GdDumpLine(out, "Z", m_z);
    GdDumpLine(out, "Created", m_created);
  }

 private:
  float m_x = 0.0f;
  float m_z = 0.0f;
  uint32_t m_created = 0;
};

CGdEntity* CreateActor(uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                       CGdListenerLoadSaveLoad* load) {
  return new CTestActor(subCategory, in, mode, load);
}

void RegisterContent(SGdPlugins& plugins) {
  GdTestRegisterGameClasses(plugins);
  CGdEntityFactory::Register(plugins.entities, kGdCategoryObject, {&CreateActor, nullptr});
}

void DumpListeners(CBaseStreamTextOutput& out, const CGdEntity& entity) {
  std::string line = "Listeners:";
  for (const auto& e : entity.GetListeners().GetEntries()) {
    const auto* listener = dynamic_cast<const CGdEntity*>(e.listener);
    line += " " + (listener ? std::to_string(listener->GetId()) : std::string("?"));
  }
  out.Write(line + "\n");
}

void DumpTriggers(CBaseStreamTextOutput& out, const CGdTriggerBase* object) {
  std::string line = "Triggers:";
  for (const auto& t : Scheduler().GetObjectTriggers(object)) {
    line += " " + std::to_string(t.step) + "/" + std::to_string(t.reason);
  }
  out.Write(line + "\n");
}
}  // namespace

CTestGame::CTestGame(const SOptions& options) {
  m_plugins.Edit(&RegisterContent);
  m_main = std::make_unique<CGdMain>(options.width, options.height, false);
  CGdIdAdministration& registry = m_main->GetIdAdministration();
  registry.GetTeamManager()->AddStandardTeams();
  // The map is drawn from a generator of its own, as a map editor would.
  CGtRandom map(options.seed);
  CGdWorld& world = *m_main->GetWorld();
  world.GetHeightField().Generate(12.0f, 0.5f, 2, 1.0f, static_cast<int32_t>(options.seed));
  CGdWeatherManager& weather = m_main->GetWeatherManager();
  weather.AddWeatherEntry({"sunny", 60});
  weather.AddWeatherEntry({"rain", 30});
  weather.AddWeatherEntry({"storm", 5});
  m_main->GetTriggerManager().Schedule(&weather, CGdWeatherManager::kPeriod, CGdWeatherManager::kReasonCheck);
  for (uint32_t i = 0; i < options.actors; ++i) {
    const float x = static_cast<float>(map.Next(400)) * 0.1f;
    const float z = static_cast<float>(map.Next(400)) * 0.1f;
    registry.RegisterEntity(new CTestActor(map.Next(0xFFFF), x, z));
  }
  registry.RegisterEntity(new CTestStoredEntity(kGdCategoryScriptGroup, 2, map.Next(0xFFFF)));
  registry.RegisterEntity(new CTestStoredEntity(kGdCategoryAreaNoBuild, 1, map.Next(0xFFFF)));
  if (CGdEntity* first = CGdEntityIterator(registry, kGdCategoryObject).Next()) {
    registry.AddListener(static_cast<CTestActor*>(first), "test");
  }
  // As the session does when it starts a map.
  m_main->GetGameSettings().GetRandom().Reseed(options.seed);
}

CTestGame::CTestGame(const std::string& path, uint32_t mode, uint16_t seed) {
  m_plugins.Edit(&RegisterContent);
  CCnkFileInput container(path);
  m_main = std::make_unique<CGdMain>(container, mode, 1, nullptr, seed);
}

CTestGame::~CTestGame() { m_main.reset(); }

uint32_t CTestGame::GetStep() {
  m_main->MakeCurrent();
  return m_main->GetTriggerManager().GetCurrentStep();
}

uint32_t CTestGame::Step() {
  m_main->Step(GetStep() + 1);
  return Checksum();
}

std::vector<uint32_t> CTestGame::Run(uint32_t steps) {
  std::vector<uint32_t> sums;
  sums.reserve(steps);
  for (uint32_t i = 0; i < steps; ++i) sums.push_back(Step());
  return sums;
}

void CTestGame::Save(const std::string& path, uint32_t mode) {
  CCnkFileOutput out(path, 0, 1, false);
  m_main->Save(out, mode);
  if (!out.Close()) throw std::runtime_error("CTestGame::Save: could not write " + path);
}

uint32_t CTestGame::Checksum() {
  m_main->MakeCurrent();
  CBaseChecksum32 crc;
  CGdIdAdministration& registry = m_main->GetIdAdministration();
  StreamWrite<uint32_t>(crc, m_main->GetTriggerManager().GetCurrentStep());
  m_main->GetGameSettings().GetRandom().WriteCrc(crc);
  m_main->GetWeatherManager().WriteState(crc);
  registry.GetTeamManager()->Save(crc);
  for (uint32_t c = 0; c < kGdCategoryCount; ++c) {
    if (c != kGdCategoryWorld) registry.WriteCategoryCrc(crc, c);
  }
  if (CGdEntity* world = registry.GetWorldEntity()) world->ComputeChecksum(crc);
  StreamWrite<uint32_t>(crc, registry.GetNextID());
  return crc.GetValue();
}

std::string CTestGame::Dump(bool withRandom) {
  m_main->MakeCurrent();
  CTestTextOutput out;
  CGdIdAdministration& registry = m_main->GetIdAdministration();
  GdDumpLine(out, "Step", m_main->GetTriggerManager().GetCurrentStep());
  GdDumpLine(out, "NextId", registry.GetNextID());
  if (withRandom) m_main->GetGameSettings().GetRandom().Dump(out);
  const CGdWeatherManager& weather = m_main->GetWeatherManager();
  GdDumpLine(out, "Weather", weather.GetCurrentWeather() + " <- " + weather.GetPreviousWeather());
  DumpTriggers(out, &weather);
  for (const auto& [name, team] : registry.GetTeamManager()->GetTeams()) {
    GdDumpLine(out, "Team", name + " " + std::to_string(team.number));
  }
  std::string line = "Registry listeners:";
  for (const auto& e : registry.GetListeners().GetEntries()) {
    const auto* listener = dynamic_cast<const CGdEntity*>(e.listener);
    line += " " + (listener ? std::to_string(listener->GetId()) : std::string("?"));
  }
  out.Write(line + "\n");
  auto dumpEntity = [&](CGdEntity& e) {
    e.DumpDesync(out);
    DumpListeners(out, e);
    DumpTriggers(out, &e);
  };
  if (CGdEntity* world = registry.GetWorldEntity()) dumpEntity(*world);
  for (const auto& [id, e] : registry.GetIdMap()) dumpEntity(*e);
  return out.Text();
}

uint32_t CTestGame::CountActors() {
  return m_main->GetIdAdministration().GetCategoryCount(kGdCategoryObject);
}

uint32_t CTestGame::CountSpells() { return m_main->GetIdAdministration().GetCategoryCount(kGdCategorySpell); }

std::map<uint16_t, STestChunk> GdTestReadChunks(const std::string& path) {
  CCnkFileInput in(path);
  std::map<uint16_t, STestChunk> chunks;
  for (uint32_t i = 0; i < in.GetChunkCount(); ++i) {
    const SCnkHeader header = in.GetChunkHeader(i);
    CBaseMemoryStreamInput* data = in.GetChunk(header.id, header.subId, header.type);
    chunks[header.id] = {header.type, std::string(reinterpret_cast<const char*>(data->GetData()), data->GetSize())};
    in.CloseChunk();
  }
  return chunks;
}

std::vector<uint16_t> GdTestChunkOrder(const std::string& path) {
  CCnkFileInput in(path);
  std::vector<uint16_t> order;
  for (uint32_t i = 0; i < in.GetChunkCount(); ++i) order.push_back(in.GetChunkHeader(i).id);
  return order;
}
