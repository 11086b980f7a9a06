/*
 * Checks how spell ids are mapped to spell classes, both when a spell is cast and when it is
 * rebuilt from a saved record. The fixture replaces the table of creators and loaders with stubs,
 * one pair for each class. A stub notes its arguments in g_call and returns a spell that remembers
 * its class, so the tests see what the factory passed on without running real spell code. Since
 * g_call holds just the latest call, it has to be read before the next cast or load.
 */
#include "gd/spell/GdSpellFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/BaseMemoryStream.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdIdAdministration.h"
#include "support/ChunkWriter.h"
#include "content/GdSimHarness.h"
#include "content/GdTestEntities.h"
#include "content/GdTestPlugins.h"

namespace {

// What the last creator or loader was given.
struct SCall {
  EGdSpellClass cls = EGdSpellClass::Count;
  uint32_t id = 0;
  uint32_t extra = 0;
  CGdTarget target;
  uint32_t position = 0;  // of the stream when the loader was called
};
// Stubs overwrite it whole, and nothing resets it between tests. A cast that reaches no stub
// leaves the previous values standing, so the tests make sure that a spell came back before they
// read it.
SCall g_call;

// Carries the class in the entity itself, so a test can check that the returned spell came from
// the expected stub.
class CRecordedSpell : public CTestSpell {
 public:
  explicit CRecordedSpell(EGdSpellClass c) : cls(c) {}
  EGdSpellClass cls;
};

// The table holds plain function pointers, which cannot carry state, so the class index has to be
// a template argument. Caster, team and level are ignored.
template <size_t I>
CGdEntity* Create(uint32_t, uint8_t, float, const CGdTarget& target, uint32_t id, uint32_t extra) {
  g_call = {static_cast<EGdSpellClass>(I), id, extra, target, 0};
  return new CRecordedSpell(static_cast<EGdSpellClass>(I));
}

template <size_t I>
CGdEntity* Load(CBaseStreamInputSeekable& in, uint32_t, CGdListenerLoadSaveLoad*, uint32_t id) {
  // The position is taken before the stub reads anything, so it tells how many bytes the factory
  // itself consumed.
  g_call = {static_cast<EGdSpellClass>(I), id, 0, {}, in.Tell()};
  StreamRead<uint32_t>(in);  // the class's own record
  return new CRecordedSpell(static_cast<EGdSpellClass>(I));
}

template <size_t... I>
CGdSpellFactory::Table RecordingTable(std::index_sequence<I...>) {
  return {CGdSpellFactory::SClass{&Create<I>, &Load<I>}...};
}

class GdSpellFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugins.Edit([](SGdPlugins& p) { p.spells = RecordingTable(std::make_index_sequence<kGdSpellClassCount>()); });
  }

  CTestPluginScope plugins;
  CGdSimHarness game{CGdSimHarness::RegistryOnly()};
  CGdTriggerManager& tm = game.Scheduler();
  // Points into the harness, so it must stay declared after it.
  CGdIdAdministration* ids = &game.Registry();
};

TEST_F(GdSpellFactoryTest, TablesCoverTheirIdsAndClasses) {
  std::set<EGdSpellClass> created, loaded;
  uint32_t createdIds = 0, loadedIds = 0;
  // Runs one id past the last, so that an entry beyond the end would raise the counts. The sets
  // collapse ids that share a class: 373 ids can be cast but lead to only 105 classes. Adding or
  // removing an id changes these totals.
  for (uint32_t id = 0; id <= kGdSpellIdLast + 1; ++id) {
    CGdSpellFactory::SCreation c;
    CGdSpellFactory::SLoading l;
    if (CGdSpellFactory::GetCreation(id, c)) {
      ++createdIds;
      created.insert(c.cls);
    }
    if (CGdSpellFactory::GetLoading(id, l)) {
      ++loadedIds;
      loaded.insert(l.cls);
    }
  }
  EXPECT_EQ(createdIds, 373u);
  EXPECT_EQ(created.size(), 105u);
  EXPECT_EQ(loadedIds, 198u);
  EXPECT_EQ(loaded.size(), 73u);
  EXPECT_STREQ(GdSpellClassName(EGdSpellClass::ResurrectionParty), "CGdSpellResurrectionParty");
}

TEST_F(GdSpellFactoryTest, IdsCreateTheirClassWithItsIdAndExtraValue) {
  CTestEntity caster(kGdCategoryFigure);
  CGdTarget target = caster.GetTarget();
  // Changed after the target was taken, so the comparison below covers the coordinates as well as
  // the reference.
  target.x = 3.0f;
  // The class id can differ from the id that was cast: 424 arrives as 38. Ids sharing a class can
  // be told apart by the extra value, as 453 and 234 are with 3 and 1.
  const struct {
    uint32_t id;
    EGdSpellClass cls;
    uint32_t classId;
    uint32_t extra;
  } cases[] = {
      {2, EGdSpellClass::Heal, 2, 0},
      {453, EGdSpellClass::SimpleDamage, 453, 3},
      {234, EGdSpellClass::SimpleDamage, 234, 1},
      {424, EGdSpellClass::ResurrectionParty, 38, 0},
      {16, EGdSpellClass::Meditate, 16, 0},
      {435, EGdSpellClass::Projectile, 435, 11},
      {39, EGdSpellClass::Projectile, 39, 5},
      {143, EGdSpellClass::AreaDecay, 143, 0},
      {452, EGdSpellClass::GrandMasterCharm, 452, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CGdEntity* spell = GdCreateSpellById(11, 2, 3, c.id, target);
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(static_cast<CRecordedSpell*>(spell)->cls, c.cls);
    EXPECT_EQ(g_call.id, c.classId);
    EXPECT_EQ(g_call.extra, c.extra);
    EXPECT_EQ(g_call.target, target);  // no ground position for these
    EXPECT_EQ(ids->GetEntity(spell->GetId()), spell);
  }
  // Both ids outside the table and unused ones within it give null. The count below stays at the
  // nine cases, so a refused id leaves no entity behind.
  for (uint32_t id : {0u, 1u, 3u, 10u, 454u, 0xFFFFFFFFu}) {
    EXPECT_EQ(GdCreateSpellById(11, 2, 3, id, target), nullptr) << id;
  }
  EXPECT_EQ(ids->GetCategoryCount(kGdCategorySpell), std::size(cases));
}

TEST_F(GdSpellFactoryTest, GroundSpellsAimAtTheWorldPositionOfABuildingTarget) {
  auto* world = GdTestSpawn<CTestEntity>(kGdCategoryWorld);
  CGdTarget building;
  // No entity is spawned for this building, so the expected position can only come from the
  // target's own coordinates.
  building.ref.Set(kGdCategoryBuilding, 0, 77);
  building.x = 12.5f;
  building.y = -4.0f;
  CGdTarget gone;
  gone.ref.Set(kGdCategoryFigure, 0, 999);
  // A nonzero x shows that the stale coordinate is dropped and not passed on.
  gone.x = 1.0f;
  for (uint32_t id : {144u, 372u, 97u, 312u, 420u, 53u, 87u, 451u, 145u, 373u}) {
    SCOPED_TRACE(id);
    ASSERT_NE(GdCreateSpellById(1, 1, 1, id, building), nullptr);
    EXPECT_EQ(g_call.target.ref, (SGdEntityRef{kGdCategoryWorld, 0, world->GetId()}));
    EXPECT_EQ(g_call.target.x, 12.5f);
    EXPECT_EQ(g_call.target.y, -4.0f);
    // A target whose entity is gone gives the origin.
    ASSERT_NE(GdCreateSpellById(1, 1, 1, id, gone), nullptr);
    EXPECT_EQ(g_call.target.x, 0.0f);
    EXPECT_EQ(g_call.target.y, 0.0f);
  }
  // Cast, 87 is the area form; loaded from a record, the same id gives Hypnotize.
  ASSERT_NE(GdCreateSpellById(1, 1, 1, 87, building), nullptr);
  EXPECT_EQ(g_call.cls, EGdSpellClass::AreaHypnotize);
  ASSERT_NE(GdCreateSpellById(1, 1, 1, 144, building), nullptr);
  EXPECT_EQ(g_call.extra, 6u);
}

TEST_F(GdSpellFactoryTest, GroundSpellsAimWhereAFigureStandsWhenCast) {
  auto* figure = GdTestSpawn<CTestFigure>(CGeoVector3(5.0f, 1.0f, 9.0f));
  CGdTarget target = figure->GetTarget();
  // Moving the figure after its target was taken separates the two positions: the spell must aim
  // at 6, -2 and not at the old 5, 9. The target's y is the world's z, and the height of 1 is left
  // out.
  figure->SetWorldPosition(CGeoVector3(6.0f, 1.0f, -2.0f));
  ASSERT_NE(GdCreateSpellById(1, 1, 1, 144, target), nullptr);
  EXPECT_EQ(g_call.target.ref.category, kGdCategoryWorld);
  EXPECT_EQ(g_call.target.x, 6.0f);
  EXPECT_EQ(g_call.target.y, -2.0f);
  // Without ground position the spell keeps the entity target as given.
  ASSERT_NE(GdCreateSpellById(1, 1, 1, 2, target), nullptr);
  EXPECT_EQ(g_call.target, target);
}

TEST_F(GdSpellFactoryTest, ClassesNotInThisBuildCreateNothing) {
  // An empty entry has no creator, so id 2, which maps to Heal, yields null and registers nothing.
  plugins.RegisterSpell(EGdSpellClass::Heal, {});
  EXPECT_EQ(GdCreateSpellById(1, 1, 1, 2, CGdTarget{}), nullptr);
  EXPECT_EQ(ids->GetCategoryCount(kGdCategorySpell), 0u);
}

// Three words of header make 12 bytes, and the fourth is the class's own part, which the Load stub
// reads.
std::string SpellRecord(uint32_t id) {
  return CTestChunkWriter::U32(id) + CTestChunkWriter::U32(kGdCategorySpell) + CTestChunkWriter::U32(0) +
         CTestChunkWriter::U32(0x5EED);
}

TEST_F(GdSpellFactoryTest, SavedIdsAreRebuiltByTheirLoader) {
  const struct {
    uint32_t id;
    EGdSpellClass cls;
    uint32_t classId;
  } cases[] = {
      {413, EGdSpellClass::SilenceEffect, 94},  // rebuilt with the effect's fixed id
      {87, EGdSpellClass::Hypnotize, 87},       // the area form saves the effect on each target
      {265, EGdSpellClass::IceCometDOT, 265},
      {134, EGdSpellClass::DieTooEffect, 134},
      {168, EGdSpellClass::Charm, 168},
      {98, EGdSpellClass::ACEffect, 98},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string record = SpellRecord(c.id);
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    CGdEntity* spell = GdLoadSpellFromStream(in, kGdModeSavegame, nullptr);
    EXPECT_EQ(static_cast<CRecordedSpell*>(spell)->cls, c.cls);
    EXPECT_EQ(g_call.id, c.classId);
    EXPECT_EQ(g_call.position, 12u);
    // The 12 header bytes and the stub's 4 use up the record, so the factory must read nothing
    // after the loader returns.
    EXPECT_TRUE(in.IsEof());
    EXPECT_EQ(ids->GetEntity(spell->GetId()), spell);
  }
}

TEST_F(GdSpellFactoryTest, ASavedIdWithoutLoaderEndsTheLoadNamingIt) {
  // 16 and 2 have no saved form, 3 is no spell, Charm is missing from this build.
  plugins.Edit([](SGdPlugins& p) { p.spells[static_cast<size_t>(EGdSpellClass::Charm)].load = nullptr; });
  // Unlike a cast, which returns null, a load throws for an id it cannot rebuild.
  for (uint32_t id : {16u, 2u, 3u, 168u, 454u}) {
    const std::string record = SpellRecord(id);
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    try {
      GdLoadSpellFromStream(in, kGdModeSavegame, nullptr);
      // ADD_FAILURE does not leave the test, so the remaining ids are still tried.
      ADD_FAILURE() << id << " was loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("(SpellId: " + std::to_string(id) + ")"), std::string::npos);
    }
  }
  EXPECT_EQ(ids->GetCategoryCount(kGdCategorySpell), 0u);
}

}  // namespace
