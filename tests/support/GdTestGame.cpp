#include "support/GdTestGame.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectAttackable.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GdWeatherManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdPlayerKit.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdCastSpell.h"
#include "gd/spell/GdSpellClasses.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/world/GdEntityZone.h"
#include "gd/world/GdPortalPoint.h"
#include "gd/world/GdWater.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "res/ResMain.h"
#include "support/GdTestCombat.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "support/GdTestStoredEntity.h"
#include "support/TestTextOutput.h"

namespace {
constexpr uint32_t kReasonStep = 1;
constexpr uint32_t kReasonOnce = 2;
constexpr uint32_t kReasonClan = 3;
// The clan acts every five steps and takes over the kit "pk_test" at step 30.
constexpr uint32_t kClanPeriod = 5;
constexpr uint32_t kKitStep = 30;
constexpr const char* kKitName = "pk_test";
constexpr uint32_t kClanFaction = 2;
constexpr uint16_t kClanHeadquarters = 163;
constexpr uint16_t kClanStoneDropOff = 149;
constexpr uint32_t kCharmSpell = 168;
// The figures the actors keep in the game, of the human's team and of the
// beasts' team, which are hostile to each other.
constexpr uint32_t kMaxFigures = 40;
// The actors that make the figures fight.
constexpr uint32_t kActors = 2;
constexpr uint8_t kTeamHuman = 1;
constexpr uint8_t kTeamBeasts = 2;
// The ability each actor gets by its value: immunity to fire, protection
// from arrows, vulnerability to the mind, a ghost, melee resistance, a bonus
// to all its damage, kill results, the catapult's alignment, regeneration;
// some get none.
constexpr uint32_t kActorAbilities[] = {83, 71, 80, 438, 72, 210, 251, 93, 240, 0};

CGdTriggerManager& Scheduler() { return *GetGdTriggerManager(); }

CGeoVector3 GroundAt(float x, float z) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdWorld* world = registry ? registry->GetWorld() : nullptr;
  return {x, world ? world->GetHeightAt(x, z) : 0.0f, z};
}

// A new figure of a team: the human player's warrior, or a wolf of no one.
CGdFigure* SpawnFigure(uint8_t team, uint32_t /*r*/, float x, float z) {
  const CResMain& data = *CResMain::Instance();
  SGdFigureCreateInfo info;
  info.x = x;
  info.z = z;
  info.team = team;
  info.task = CGdFigure::kTaskUnit;
  if (team == kTeamHuman) {
    info.unit = &data.UnitGetRTS(gdtest::kUnitWarrior);
    if (CGdEntity* human = CGdEntityIterator(kGdCategoryPlayer).Next()) info.owner = human->GetId();
  } else {
    // Not birds: they could not bite the warriors, nor these reach them.
    info.unit = &data.UnitGetNPC(gdtest::kUnitWolf);
  }
  return CreateGdFigure(info);
}

// The team with fewer living figures (the human's on a tie).
uint8_t WeakerTeam(const std::vector<CGdFigure*>& figures) {
  const auto humans = std::count_if(figures.begin(), figures.end(),
                                    [](const CGdFigure* f) { return f->GetTeam() == kTeamHuman; });
  return 2 * humans > static_cast<std::ptrdiff_t>(figures.size()) ? kTeamBeasts : kTeamHuman;
}

// The living figures, by id.
// Into the caller's storage: the actors ask every step.
void LivingFigures(std::vector<CGdFigure*>& figures) {
  figures.clear();
  if (const auto* all = GetGdIdAdministration()->FindCategory(kGdCategoryFigure)) {
    for (const auto& [id, e] : *all) {
      if (e->IsAlive()) figures.push_back(static_cast<CGdFigure*>(e));
    }
  }
}

// An object that acts every step: it draws from the game's generator, walks
// the terrain, orders one figure to attack a figure of the other team (the
// figures fight by their combat aspects; the actor counts the steps figures
// spend stunned), lets a figure cast, brings new figures into the game, casts a spell on
// itself that ends a few steps later, or schedules a one-off. It listens to
// a figure, and one actor listens to the registry and counts the entities
// created.
class CTestActor : public CGdEntityPositioned, public CGdFigureListener, public CGdIdAdministrationListener {
 public:
  // The game's own objects (sub-category 0) share the category: a running
  // game may hold both, and each record is read back by its own class.
  static constexpr uint32_t kSubCategory = 1;

  CTestActor(uint32_t value, float x, float z)
      : CGdEntityPositioned(kGdCategoryObject, kSubCategory, Ground(x, z), 0.0f, Box()), m_value(value) {
    SetUp();
    Scheduler().ScheduleEveryStep(this, kReasonStep);
  }
  CTestActor(uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdEntityPositioned(kGdCategoryObject, subCategory, in, mode, load) {
    if (load) load->ReadSinkPointer(this, "CTestActor");
    m_value = StreamRead<uint32_t>(in);
    m_created = StreamRead<uint32_t>(in);
    m_orders = StreamRead<uint32_t>(in);
    m_stuns = StreamRead<uint32_t>(in);
    m_subjects.Load(in, mode);
    // Maps keep neither aspects nor abilities nor triggers: the actor is set
    // up anew when it is loaded. The collision shape is always built anew.
    if (mode == kGdModeMap) {
      SetBoundingBox(Box());
      SetUp();
      Scheduler().ScheduleEveryStep(this, kReasonStep);
    } else {
      new CGdAspectCollisionCylinder(this, 0.5f, 2.0f);
    }
  }
  ~CTestActor() override { m_subjects.Unlisten(this, this); }

  // Enters this actor into the figure's listener lists.
  void ListenTo(CGdFigure* subject, const char* tag) {
    subject->AddListener(static_cast<CGdFigureListener*>(this), tag);
    m_subjects.Add(subject->GetId());
  }
  void OnEntityPositionedDestroyed(CGdEntityPositioned* subject) override { m_subjects.Forget(subject->GetId()); }
  void OnFigureDied(CGdFigure* /*figure*/, uint32_t kind) override { m_value += kind; }

  int Trigger(uint32_t reason) override {
    if (reason == kReasonOnce) {
      m_value ^= 0xFFu;
      return 1;
    }
    const uint16_t r = GetGdRandom()->Next(99);
    m_value = m_value * 31u + r;
    const CGeoVector3& p = GetWorldPosition();
    const float x = std::clamp(p.x + (static_cast<float>(r) - 49.0f) * 0.125f, 0.0f, 40.0f);
    const float z = p.z * 0.5f + static_cast<float>(r) * 0.25f;
    SetPosition(Ground(x, z));
    LivingFigures(m_figures);
    const std::vector<CGdFigure*>& figures = m_figures;
    if (r < 8 && figures.size() < kMaxFigures) SpawnFigure(WeakerTeam(figures), r, x, z);
    if (r >= 20 && r < 24) Order(figures, r);
    for (const CGdFigure* figure : figures) {
      const CGdJobChain* chain = figure->GetJobManager().GetCurrentJobChain();
      if (chain && chain->GetType() == kGdJobChainCriticalHit) ++m_stuns;
    }
    if (r >= 60 && r < 64 && !figures.empty()) {
      CGdFigure* caster = figures[r % figures.size()];
      GdCastSpell(caster->GetId(), gdtest::kSpellCast, 1.0f, caster->GetTarget(), 1);
    }
    if (r >= 64 && r < 67 && !figures.empty()) {
      CGdFigure* target = figures[r % figures.size()];
      if (target->GetIncomingSpells().empty()) {
        target->AddIncomingSpell(GetId(), gdtest::kSpellCast);
      } else {
        target->RemoveIncomingSpell(GetId(), gdtest::kSpellCast);
      }
    }
    if (r == 70 && m_subjects.Empty() && !figures.empty()) ListenTo(figures[m_value % figures.size()], "actor");
    if (r >= 96) {
      if (auto* spell =
              dynamic_cast<CGdSpellBase*>(GdCreateSpellById(GetId(), GetTeam(), 1, kCharmSpell, GetTarget()))) {
        spell->AttachToTarget(*this);
        Scheduler().Schedule(spell, 1u + r % 4u, CTestStoredSpell::kEndReason);
      }
    }
    if (r == 50) Scheduler().Schedule(this, 10, kReasonOnce);
    return 1;
  }

  void OnEntityCreate(CGdEntity* /*entity*/) override { ++m_created; }

  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdEntityPositioned::Save(out, mode, save);
    if (save) save->SaveSinkInfo(this, "CTestActor");
    StreamWrite<uint32_t>(out, m_value);
    StreamWrite<uint32_t>(out, m_created);
    StreamWrite<uint32_t>(out, m_orders);
    StreamWrite<uint32_t>(out, m_stuns);
    m_subjects.Save(out, mode);
  }
  void ComputeChecksum(CBaseStreamOutput& out) override {
    CGdEntityPositioned::ComputeChecksum(out);
    StreamWrite<uint32_t>(out, m_value);
    StreamWrite<uint32_t>(out, m_created);
    StreamWrite<uint32_t>(out, m_orders);
    StreamWrite<uint32_t>(out, m_stuns);
  }
  void DumpDesync(CBaseStreamTextOutput& out) override {
    CGdEntityPositioned::DumpDesync(out);
    GdDumpLine(out, "Value", m_value);
    GdDumpLine(out, "Created", m_created);
    GdDumpLine(out, "Orders", m_orders);
    GdDumpLine(out, "Stuns", m_stuns);
  }

 private:
  static CGeoBox Box() { return CGeoBox(-0.5f, 0.0f, -0.5f, 0.5f, 2.0f, 0.5f); }
  static CGeoVector3 Ground(float x, float z) { return GroundAt(x, z); }

  void SetUp() {
    new CGdAspectHealth(this, static_cast<float>(60 + m_value % 50), 0.0f, 0.0f);
    new CGdAspectMana(this, 50.0f, 0.0f, 0.0f);
    new CGdAspectArmorClass(this, static_cast<float>(m_value % 4), 0.0f, 0.0f);
    new CGdAspectAttackable(this);
    if (const uint32_t ability = kActorAbilities[m_value % std::size(kActorAbilities)]) {
      CGdAbilityFactory::Create(this, ability);
    }
    new CGdAspectCollisionCylinder(this, 0.5f, 2.0f);
  }

  // A figure is ordered to attack the next figure of the other team (after
  // it by id, round the end), now and then with force, as a script orders
  // it; its combat carries the order out.
  void Order(const std::vector<CGdFigure*>& figures, uint16_t r) {
    if (figures.size() < 2) return;
    const size_t a = r % figures.size();
    CGdFigure* attacker = figures[a];
    CGdAspectCombat* combat = attacker->GetAspectCombat();
    if (!combat) return;
    const CGdTeamManager& teams = *GetGdIdAdministration()->GetTeamManager();
    for (size_t k = 1; k < figures.size(); ++k) {
      CGdFigure* victim = figures[(a + k) % figures.size()];
      if (!teams.IsHostile(attacker->GetTeam(), victim->GetTeam()) || !victim->IsAttackable(attacker)) continue;
      combat->CommandAttack(victim->GetTarget(), r % 4 == 0);
      ++m_orders;
      return;
    }
  }

  uint32_t m_value = 0;
  uint32_t m_created = 0;
  uint32_t m_orders = 0;
  uint32_t m_stuns = 0;
  CTestSubjects m_subjects;
  std::vector<CGdFigure*> m_figures;  // scratch of one step
};

// An actor's record, or one of the game's objects (a prop, a travel stone)
// that a test put into the game.
CGdEntity* CreateActorOrObject(uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                               CGdListenerLoadSaveLoad* load) {
  if (subCategory == CTestActor::kSubCategory) return new CTestActor(subCategory, in, mode, load);
  return new CGdObject(in, mode, load);
}

// The charm the actors cast on themselves; it keeps its target with it.
class CTestActorSpell : public CTestStoredSpell {
 public:
  explicit CTestActorSpell(uint32_t spellId) : CTestStoredSpell(spellId, 0) {}
  CTestActorSpell(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load, uint32_t spellId)
      : CTestStoredSpell(in, mode, load, spellId) {
    SetTargetId(StreamRead<uint32_t>(in));
  }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CTestStoredSpell::Save(out, mode, save);
    StreamWrite<uint32_t>(out, GetTargetId());
  }
  void ComputeChecksum(CBaseStreamOutput& out) override {
    CTestStoredSpell::ComputeChecksum(out);
    StreamWrite<uint32_t>(out, GetTargetId());
  }
};

// A building of the test game: a strategy building whose owner (in
// savegames), type and flags follow its positioned block as u32 values.
class CTestGameBuilding : public CGdBuilding {
 public:
  CTestGameBuilding(float x, float z, uint16_t type, uint8_t flags) : CGdBuilding(GroundAt(x, z), 0.0f, Box()) {
    SetType(type, true);
    SetBuildingFlags(flags);
  }
  CTestGameBuilding(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdBuilding(in, mode, load, SBare{}) {
    SetOwnerField(StreamRead<uint32_t>(in));
    SetType(static_cast<uint16_t>(StreamRead<uint32_t>(in)), true);
    SetBuildingFlags(static_cast<uint8_t>(StreamRead<uint32_t>(in)));
    if (mode == kGdModeMap) SetBoundingBox(Box());
  }
  int Trigger(uint32_t /*reason*/) override { return 1; }
  CGdTarget GetTarget() const override { return GdTestTarget(*this); }
  // The stand-in has no health, slots, upgrades or footprint of its own:
  // it lives, is hit and moves as a plain positioned entity, and only the
  // owner changes.
  void SetOwner(uint32_t owner) override { SetOwnerField(owner); }
  bool IsAlive() const override { return CGdEntityPositioned::IsAlive(); }
  float TakeDamage(uint32_t attackerId, uint32_t attackKind, SGdDamageList& damage) override {
    return CGdEntityPositioned::TakeDamage(attackerId, attackKind, damage);
  }
  void SetPosition(const CGeoVector3& position) override { CGdEntityPositioned::SetPosition(position); }
  // Only the positioned blocks of the building class: the type and flags
  // follow as its own fields.
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdEntityPositioned::Save(out, mode, save);
    // Map files give their players new ids.
    StreamWrite<uint32_t>(out, mode == kGdModeSavegame ? GetOwner() : 0);
    StreamWrite<uint32_t>(out, GetTypeId());
    StreamWrite<uint32_t>(out, GetBuildingFlags());
  }
  void ComputeChecksum(CBaseStreamOutput& out) override {
    CGdEntityPositioned::ComputeChecksum(out);
    StreamWrite<uint32_t>(out, GetOwner());
    StreamWrite<uint32_t>(out, GetTypeId());
    StreamWrite<uint32_t>(out, GetBuildingFlags());
  }
  void DumpDesync(CBaseStreamTextOutput& out) override {
    CGdEntityPositioned::DumpDesync(out);
    GdDumpLine(out, "Owner", GetOwner());
    GdDumpLine(out, "Type", static_cast<uint32_t>(GetTypeId()));
    GdDumpLine(out, "Flags", static_cast<uint32_t>(GetBuildingFlags()));
  }

 private:
  static CGeoBox Box() { return CGeoBox(-2.0f, 0.0f, -2.0f, 2.0f, 5.0f, 2.0f); }
};

// The computer player of the test game. Every five steps it draws from the
// game's generator and deals with goods, buildings, upgrades and counters of
// both players, and it takes over the kit "pk_test" at step 30. It listens to
// the human player's own list and to its own player list (a listener entered
// twice into one entity list could not be saved), and counts what it hears.
class CTestClan : public CGdPlayerBase, public CGdPlayerListener, public CGdPlayerBaseListener {
 public:
  explicit CTestClan(uint8_t team)
      : CGdPlayerBase(kGdCategoryAiClan, 2, kTypeComputer, kClanFaction, team, 2, CTestRPGRecord()) {
    Scheduler().Schedule(this, kClanPeriod, kReasonClan);
    AddListener(static_cast<CGdPlayerBaseListener*>(this), "self");
  }
  CTestClan(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdPlayerBase(kGdCategoryAiClan, in, mode, load) {
    if (load) load->ReadSinkPointer(this, "CTestClan");
    m_human = StreamRead<uint32_t>(in);
    m_heard = StreamRead<uint32_t>(in);
    if (mode == kGdModeMap) {
      Scheduler().Schedule(this, kClanPeriod, kReasonClan);
      AddListener(static_cast<CGdPlayerBaseListener*>(this), "self");
    }
  }
  // Listeners leave the lists they are in, its own among them.
  ~CTestClan() override {
    while (GetPlayerBaseListeners().Contains(this)) RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
    if (auto* human = dynamic_cast<CGdPlayer*>(GdGetPlayerById(m_human))) {
      human->RemoveListener(static_cast<CGdPlayerListener*>(this));
    }
  }

  void Listen(CGdPlayer* human) {
    human->AddListener(static_cast<CGdPlayerListener*>(this), "clan");
    m_human = human->GetId();
  }
  using CGdPlayerBaseListener::OnPlayerDestroyed;
  void OnPlayerDestroyed(CGdPlayer* /*player*/) override { m_human = 0; }
  void OnDialogAnswer(CGdPlayer* /*player*/, const std::string& /*answer*/, uint32_t value) override {
    m_heard += value;
  }
  void OnPortalReached(CGdPlayerBase* /*player*/, uint32_t portal) override { m_heard += 1000 * portal; }

  int Trigger(uint32_t id) override {
    if (id != kReasonClan) return CGdPlayerBase::Trigger(id);
    Act();
    Scheduler().Schedule(this, kClanPeriod, kReasonClan);
    return 1;
  }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdPlayerBase::Save(out, mode, save);
    if (save) save->SaveSinkInfo(this, "CTestClan");
    StreamWrite<uint32_t>(out, mode == kGdModeSavegame ? m_human : 0);
    StreamWrite<uint32_t>(out, m_heard);
  }
  void ComputeChecksum(CBaseStreamOutput& out) override {
    CGdPlayerBase::ComputeChecksum(out);
    StreamWrite<uint32_t>(out, m_heard);
  }
  void DumpDesync(CBaseStreamTextOutput& out) override {
    CGdPlayerBase::DumpDesync(out);
    GdDumpLine(out, "Human", m_human);
    GdDumpLine(out, "Heard", m_heard);
  }

 private:
  void Act() {
    const uint32_t step = Scheduler().GetCurrentStep();
    if (step == kKitStep) TransferPlayerKit(kKitName, 1);
    auto* human = dynamic_cast<CGdPlayer*>(GdGetPlayerById(m_human));
    const uint16_t r = GetGdRandom()->Next(99);
    if (r < 25) {
      AddGood(kGoodSilver, r);
      if (human) human->AddGood(kGoodStone, r);
    } else if (r < 45) {
      TakeGood(kGoodSilver, r - 20u, 0, 0);
      if (human) human->TakeGood(kGoodStone, r, 0, 0);
    } else if (r < 55) {
      // One of its buildings is finished or falls back under construction;
      // never a headquarters, so that it always has a finished building and
      // stays in the game.
      std::vector<uint32_t> ids;
      for (uint32_t id : GetAllBuildings()) {
        const auto* b = dynamic_cast<const CGdBuilding*>(GetGdIdAdministration()->GetEntity(id));
        if (!b || b->GetTypeId() != kClanHeadquarters) ids.push_back(id);
      }
      if (ids.empty()) return;
      if (auto* b = dynamic_cast<CGdBuilding*>(GetGdIdAdministration()->GetEntity(ids[r % ids.size()]))) {
        b->SetBuildingFlags(b->GetBuildingFlags() ^ CGdBuilding::kFlagComplete);
        UpdateGoodBonus(b->GetTypeId());
      }
    } else if (r < 65) {
      AddUnitUpgrade(r % 2 ? gdtest::kUnitUpgradeA : gdtest::kUnitUpgradeB);
    } else if (r < 72) {
      CompleteUnitUpgrade(r % 2 ? gdtest::kUnitUpgradeA : gdtest::kUnitUpgradeB);
    } else if (r < 80) {
      if (!human) return;
      human->NotifyDialogAnswer("yes", r);
      human->SetHeroDeathStep(r % 8, step);
      NotifyPortalReached(r % 3);
    } else if (r < 90) {
      AddWarriorCountQueue(1);
      if (human) human->AddWorkerCountQueue(-1);
    } else if (human) {
      // (The loot target and the mana cheat are never stored: a loaded
      // game would differ.)
      human->SetTitanActive(r % 2);
      human->SetState(r % 2 + 1);
      if (r == 99) human->SetGameOverWithTexts("", "");
    }
  }

  uint32_t m_human = 0;
  uint32_t m_heard = 0;
};

void RegisterContent(SGdPlugins& plugins) {
  GdTestRegisterGameClasses(plugins);
  // The game's own aspects, abilities, chains and jobs, not the stored
  // stand-ins, with the kit's idle chain, death hand-off and combat.
  plugins.aspects = CGdAspectFactory::CoreClasses();
  plugins.abilities = CGdAbilityFactory::CoreClasses();
  plugins.chains = CGdJobFactory::CoreChains();
  plugins.jobs = CGdJobFactory::CoreJobs();
  // Its savegames may hold the spells' chains and jobs.
  GdRegisterSpellJobs(plugins);
  plugins.createFigure = &GdCreateFigure;
  GdTestRegisterJobKit(plugins);
  // Without path finding the fighters walk straight at their targets.
  GdTestRegisterStraightFollowers(plugins);
  CGdEntityFactory::Register(plugins.entities, kGdCategoryObject, {&CreateActorOrObject, nullptr});
  CGdEntityFactory::Register(
      plugins.entities, kGdCategoryBuilding,
      {[](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load) -> CGdEntity* {
         return new CTestGameBuilding(in, mode, load);
       },
       nullptr});
  CGdEntityFactory::Register(plugins.entities, kGdCategoryAiClan,
                             {[](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load) -> CGdEntity* { return new CTestClan(in, mode, load); },
                              nullptr});
  CGdSpellFactory::Register(plugins.spells, EGdSpellClass::Charm,
                            {[](uint32_t, uint8_t, float, const CGdTarget&, uint32_t id, uint32_t) -> CGdEntity* {
                               return new CTestActorSpell(id);
                             },
                             [](CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                uint32_t id) -> CGdEntity* { return new CTestActorSpell(in, mode, load, id); }});
}

// The ids of the entities in a listener list ("?" for other listeners).
template <class TListener>
void DumpListenerIds(CBaseStreamTextOutput& out, const char* label, const CGdListenerList<TListener>& list) {
  std::string line = label;
  for (const auto& e : list.GetEntries()) {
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

namespace {
// A human and a computer player with goods, buildings and upgrades, and a kit
// with goods and a headquarters that the computer player takes over.
CGdPlayerBase* AddPlayers(CGdIdAdministration& registry, CGtRandom& map) {
  using namespace gdtest;
  CTestRPGRecord record;
  record.avatarLevel = 5;
  auto* human = new CGdPlayer(1, 1, kFaction, 1, 1, record);
  registry.RegisterEntity(human);
  auto* clan = new CTestClan(2);
  registry.RegisterEntity(clan);
  clan->Listen(human);
  auto place = [&](CGdPlayerBase* owner, uint16_t type, uint8_t flags) {
    const float x = static_cast<float>(map.Next(400)) * 0.1f;
    const float z = static_cast<float>(map.Next(400)) * 0.1f;
    auto* b = new CTestGameBuilding(x, z, type, flags);
    registry.RegisterEntity(b);
    if (owner) {
      b->SetOwner(owner->GetId());
      b->SetTeam(owner->GetTeam());
      owner->AddBuilding(b->GetId(), type);
    }
    return b;
  };
  place(human, kHeadquarters, CGdBuilding::kFlagComplete);
  place(human, kStoneDropOff, CGdBuilding::kFlagComplete);
  place(human, kSilverDropOff, 0);
  place(clan, kClanStoneDropOff, CGdBuilding::kFlagComplete);
  human->AddGood(CGdPlayerBase::kGoodStone, 200);
  human->AddBuildingUpgrade(kLimitUpgrade1);
  human->AddWarriorLimit(40);
  human->AddUnitUpgrade(kUnitUpgradeC);
  human->CompleteUnitUpgrade(kUnitUpgradeC);
  clan->AddGood(CGdPlayerBase::kGoodVerdin, 30);
  CGdPlayerKit* kit = CGdPlayerKit::Create(kKitName);
  kit->AddGood(CGdPlayerBase::kGoodStone, 100);
  kit->AddGood(CGdPlayerBase::kGoodSilver, 50);
  kit->AddGood(CGdPlayerBase::kGoodVerdin, 0);
  new CGdAspectPlayerKit(place(nullptr, kClanHeadquarters, CGdBuilding::kFlagComplete), kKitName);
  return clan;
}

// The computer player's own finished headquarters, made last so that the
// ids of everything else stay as they were.
void AddClanHeadquarters(CGdIdAdministration& registry, CGdPlayerBase& clan) {
  auto* b = new CTestGameBuilding(20.0f, 20.0f, kClanHeadquarters, CGdBuilding::kFlagComplete);
  registry.RegisterEntity(b);
  b->SetOwner(clan.GetId());
  b->SetTeam(clan.GetTeam());
  clan.AddBuilding(b->GetId(), kClanHeadquarters);
}

// Water in a hollow dug at one sample of the generated field: the four cells
// around it lie below the level, their neighbours above.
void AddWater(CGdIdAdministration& registry, CGdWorld& world, uint32_t column, uint32_t row) {
  CTrnHeightField& field = world.EditHeightField();
  float lowest = field.Sample(column, row);
  for (uint32_t j = row - 1; j <= row + 1; ++j) {
    for (uint32_t i = column - 1; i <= column + 1; ++i) {
      if (i != column || j != row) lowest = std::min(lowest, field.Sample(i, j));
    }
  }
  field.Sample(column, row) = lowest - 1.0f;
  SGdWaterDescription water;
  water.WaterLevel = lowest - 0.4f;
  water.ColorParameterSet = "Lake1";
  water.WaveParameterSet = "default";
  const float x = (static_cast<float>(column) - 0.5f) * CGdWorld::kCellMetres;
  const float z = (static_cast<float>(row) - 0.5f) * CGdWorld::kCellMetres;
  if (!CGdWater::IsPlacable(x, z, water.WaterLevel, CGdWater::kVersion)) {
    throw std::runtime_error("CTestGame: the water's hollow is not placable");
  }
  registry.RegisterEntity(new CGdWater(CGeoVector3{x, 0.0f, z}, water, CGdWater::kVersion));
}

void AddInteractions(CGdMain& main) {
  main.MakeCurrent();
  CGdIdAdministration& registry = main.GetIdAdministration();
  auto* music = new CGdEntityMusicZone(CGeoVector3{8, 0, 8}, SGdZoneSphere{4.0f}, "open", "loop");
  music->SetMusicSet(1, {"o2", "a2", "l2", "al2"});
  music->SetDayTimeWindow(0.25f, 0.75f);
  registry.RegisterEntity(music);
  auto* atmo = new CGdEntityAtmoZone(CGeoVector3{20, 0, 8}, CGeoBox{-3, 0, -2, 3, 4, 2}, "forest");
  atmo->SetAtmoTypes("forest", "night");
  registry.RegisterEntity(atmo);
  registry.RegisterEntity(new CGdEntityScriptZone(CGeoVector3{8, 0, 20}, CGeoBox{-2, 0, -2, 2, 3, 2}));
  auto* point = new CGdPortalPoint(CGeoVector3{30, 0, 30});
  registry.RegisterEntity(point);
  point->SetName("Gate", true);
  AddWater(registry, *main.GetWorld(), 10, 10);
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
  world.EditHeightField().Generate(12.0f, 0.5f, 2, 1.0f, static_cast<int32_t>(options.seed));
  CGdWeatherManager& weather = m_main->GetWeatherManager();
  weather.AddWeatherEntry({"sunny", 60});
  weather.AddWeatherEntry({"rain", 30});
  weather.AddWeatherEntry({"storm", 5});
  m_main->GetTriggerManager().Schedule(&weather, CGdWeatherManager::kPeriod, CGdWeatherManager::kReasonCheck);
  for (uint32_t i = 0; options.standIns && i < kActors; ++i) {
    const float x = static_cast<float>(map.Next(400)) * 0.1f;
    const float z = static_cast<float>(map.Next(400)) * 0.1f;
    registry.RegisterEntity(new CTestActor(map.Next(0xFFFF), x, z));
  }
  registry.RegisterEntity(new CTestStoredEntity(kGdCategoryScriptGroup, 2, map.Next(0xFFFF)));
  registry.RegisterEntity(new CTestStoredEntity(kGdCategoryAreaNoBuild, 1, map.Next(0xFFFF)));
  if (CGdEntity* first = CGdEntityIterator(registry, kGdCategoryObject).Next()) {
    registry.AddListener(static_cast<CTestActor*>(first), "test");
  }
  CGdPlayerBase* clan = AddPlayers(registry, map);
  // The two parties of the fight: the human's warriors and the beasts.
  CGdTeamManager& teams = *registry.GetTeamManager();
  teams.SetRelation(kTeamHuman, kTeamBeasts, kGdRelationHostile);
  teams.SetRelation(kTeamBeasts, kTeamHuman, kGdRelationHostile);
  const float scale = options.spread / 40.0f;
  for (uint32_t i = 0; i < options.actors; ++i) {
    const float x = static_cast<float>(map.Next(400)) * 0.1f * scale;
    const float z = static_cast<float>(map.Next(400)) * 0.1f * scale;
    SpawnFigure(i % 2 ? kTeamBeasts : kTeamHuman, map.Next(99), x, z);
  }
  AddClanHeadquarters(registry, *clan);
  if (options.interactions) AddInteractions(*m_main);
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

uint32_t CTestGame::Checksum() { return Checksum(*m_main); }

uint32_t CTestGame::Checksum(CGdMain& main) {
  main.MakeCurrent();
  CBaseChecksum32 crc;
  CGdIdAdministration& registry = main.GetIdAdministration();
  StreamWrite<uint32_t>(crc, main.GetTriggerManager().GetCurrentStep());
  main.GetGameSettings().GetRandom().WriteCrc(crc);
  main.GetWeatherManager().WriteState(crc);
  registry.GetTeamManager()->Save(crc);
  for (uint32_t c = 0; c < kGdCategoryCount; ++c) {
    if (c != kGdCategoryWorld) registry.WriteCategoryCrc(crc, c);
  }
  if (CGdEntity* world = registry.GetWorldEntity()) world->ComputeChecksum(crc);
  StreamWrite<uint32_t>(crc, registry.GetNextID());
  return crc.GetValue();
}

std::string CTestGame::Dump(bool withRandom) { return Dump(*m_main, withRandom); }

std::string CTestGame::Dump(CGdMain& main, bool withRandom) {
  main.MakeCurrent();
  CTestTextOutput out;
  CGdIdAdministration& registry = main.GetIdAdministration();
  GdDumpLine(out, "Step", main.GetTriggerManager().GetCurrentStep());
  GdDumpLine(out, "NextId", registry.GetNextID());
  if (withRandom) main.GetGameSettings().GetRandom().Dump(out);
  const CGdWeatherManager& weather = main.GetWeatherManager();
  GdDumpLine(out, "Weather", weather.GetCurrentWeather() + " <- " + weather.GetPreviousWeather());
  DumpTriggers(out, &weather);
  for (const auto& [name, team] : registry.GetTeamManager()->GetTeams()) {
    GdDumpLine(out, "Team", name + " " + std::to_string(team.number));
  }
  DumpListenerIds(out, "Registry listeners:", registry.GetListeners());
  auto dumpEntity = [&](CGdEntity& e) {
    e.DumpDesync(out);
    DumpListenerIds(out, "Listeners:", e.GetListeners());
    if (const auto* player = dynamic_cast<const CGdPlayerBase*>(&e)) {
      DumpListenerIds(out, "Player listeners:", player->GetPlayerBaseListeners());
    }
    if (const auto* human = dynamic_cast<const CGdPlayer*>(&e)) {
      DumpListenerIds(out, "Human listeners:", human->GetPlayerListeners());
    }
    DumpTriggers(out, &e);
  };
  if (CGdEntity* world = registry.GetWorldEntity()) dumpEntity(*world);
  for (const auto& [id, e] : registry.GetIdMap()) dumpEntity(*e);
  return out.Text();
}

uint32_t CTestGame::CountActors() { return m_main->GetIdAdministration().GetCategoryCount(kGdCategoryObject); }

uint32_t CTestGame::CountFigures() { return m_main->GetIdAdministration().GetCategoryCount(kGdCategoryFigure); }

uint32_t CTestGame::CountSpells() { return m_main->GetIdAdministration().GetCategoryCount(kGdCategorySpell); }

void GdTestRegisterGameContent(SGdPlugins& plugins) { RegisterContent(plugins); }

CGdBuilding* GdTestGameBuilding(float x, float z, uint16_t type, uint8_t flags) {
  auto* b = new CTestGameBuilding(x, z, type, flags);
  GetGdIdAdministration()->RegisterEntity(b);
  return b;
}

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

std::map<std::pair<std::string, std::string>, uint32_t> GdTestListenerLinkCounts(const std::string& path) {
  const std::string links = GdTestReadChunks(path).at(2001).content;
  CBaseMemoryStreamInput in(links.data(), static_cast<uint32_t>(links.size()), false);
  std::map<std::pair<std::string, std::string>, uint32_t> counts;
  while (!in.IsEof()) {
    std::string source, sink;
    StreamReadString(in, source);
    StreamRead<uint32_t>(in);
    StreamReadString(in, sink);
    StreamRead<uint32_t>(in);
    ++counts[{source, sink}];
  }
  return counts;
}

std::vector<uint16_t> GdTestChunkOrder(const std::string& path) {
  CCnkFileInput in(path);
  std::vector<uint16_t> order;
  for (uint32_t i = 0; i < in.GetChunkCount(); ++i) order.push_back(in.GetChunkHeader(i).id);
  return order;
}
