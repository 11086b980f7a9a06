/*
 * Checks how CGdEntityFactory::CreateFromStream turns stored bytes into registered entities. Most
 * tests register a creator for a category, let Record write a test entity to bytes and let Load
 * feed those bytes to the factory, then compare class, id and registry entry. The fixture's plugin
 * scope and simulation harness supply the creator table and the id registry that both helpers work
 * on. The last two tests drive the factory directly, since their loads have to throw and must
 * leave nothing registered.
 */
#include "gd/entity/GdEntityFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "base/BaseMemoryStream.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdIdAdministration.h"
#include "content/GdSimHarness.h"
#include "content/GdTestPlugins.h"
#include "support/GdTestStoredEntity.h"

namespace {

// Expands the index sequence into one instantiation of GdTestCreateStoredEntity per index, so the
// creator for category c sits at kStoredCreators[c].
template <size_t... I>
constexpr std::array<GdEntityStreamCreator, sizeof...(I)> StoredCreators(std::index_sequence<I...>) {
  return {&GdTestCreateStoredEntity<I>...};
}
constexpr auto kStoredCreators = StoredCreators(std::make_index_sequence<kGdCategoryCount>());

class GdEntityFactoryTest : public ::testing::Test {
 protected:
  // The entity lives only for this call. It takes an id while it exists, which is the id a
  // savegame record carries. The string is built with an explicit length because the bytes contain
  // zeros.
  std::string Record(uint32_t category, uint32_t subCategory, uint32_t value, uint32_t mode) {
    CTestStoredEntity entity(category, subCategory, value);
    CBaseMemoryStreamOutput out;
    entity.Save(out, mode, nullptr);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  }
  // The caller gets the entity and has to delete it if the registry must be empty again. Reaching
  // the end of the stream shows that the creator read exactly what was saved. Pass 1 as
  // noSubCategory for records without those four bytes.
  CGdEntity* Load(const std::string& record, uint32_t mode, uint32_t noSubCategory = 0) {
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    CGdEntity* e = CGdEntityFactory::CreateFromStream(in, mode, nullptr, noSubCategory);
    EXPECT_TRUE(in.IsEof());
    return e;
  }

  // Declared before the harness, so it is set up first and torn down last. The reference and the
  // pointer below reach into game and must stay after it.
  CTestPluginScope plugins;
  CGdSimHarness game{CGdSimHarness::RegistryOnly()};
  CGdTriggerManager& tm = game.Scheduler();
  CGdIdAdministration* ids = &game.Registry();
};

TEST_F(GdEntityFactoryTest, EveryRegisteredCategoryBuildsItsClassAndRegistersIt) {
  // Projectiles are not filed by category: their real classes are tested
  // with the spells.
  plugins.Edit([](SGdPlugins& p) { p.entities[kGdCategoryProjectile] = {}; });
  for (uint32_t c = 0; c < kGdCategoryCount; ++c) {
    if (CGdEntityFactory::IsBuiltCategory(c) && c != kGdCategoryProjectile) {
      plugins.RegisterEntity(c, {kStoredCreators[c], nullptr});
    }
  }
  for (uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
    for (uint32_t c = 0; c < kGdCategoryCount; ++c) {
      if (!CGdEntityFactory::IsRegistered(c)) continue;
      SCOPED_TRACE("category " + std::to_string(c) + " mode " + std::to_string(mode));
      // Read before Record runs, because the temporary entity in there takes this id and writes it
      // into a savegame record.
      const uint32_t storedId = ids->GetNextID();
      // The value differs for each category, so a creator filed under the wrong one would show.
      const std::string record = Record(c, 7, 1000 + c, mode);
      const uint32_t freshId = ids->GetNextID();
      auto* e = dynamic_cast<CTestStoredEntity*>(Load(record, mode));
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->GetCategory(), c);
      EXPECT_EQ(e->GetSubCategory(), 7u);
      EXPECT_EQ(e->GetValue(), 1000 + c);
      // Savegames keep the stored id, maps take the next one.
      EXPECT_EQ(e->GetId(), mode == kGdModeSavegame ? storedId : freshId);
      // The at() call throws when the id is not filed under this category, so a missing
      // registration fails here too.
      EXPECT_EQ(ids->GetCategoryEntities(c).at(e->GetId()), e);
      delete e;
    }
  }
  EXPECT_TRUE(ids->GetIdMap().empty());
}

TEST_F(GdEntityFactoryTest, BuildingsAreHookedAfterRegistration) {
  // The hook below captures nothing and reports through these statics. They outlive a test run and
  // are therefore reset first.
  static CGdEntity* s_hooked;
  static bool s_wasRegistered;
  s_hooked = nullptr;
  plugins.RegisterEntity(kGdCategoryBuilding, {kStoredCreators[kGdCategoryBuilding], [](CGdEntity* e) {
                                                     s_hooked = e;
                                                     // The lookup by id finds the entity only if it was
                                                     // registered before the hook was called.
                                                     s_wasRegistered = GetGdIdAdministration()->GetEntity(e->GetId()) == e;
                                                   }});
  CGdEntity* e = Load(Record(kGdCategoryBuilding, 0, 1, kGdModeMap), kGdModeMap);
  EXPECT_EQ(s_hooked, e);
  EXPECT_TRUE(s_wasRegistered);
}

TEST_F(GdEntityFactoryTest, ProjectilesChooseTheirClassBySubCategoryAndRegisterThemselves) {
  static uint32_t s_kind;
  plugins.RegisterEntity(kGdCategoryProjectile,
                             {[](uint32_t sub, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load) -> CGdEntity* {
                                s_kind = sub;
                                auto* e = new CTestStoredEntity(kGdCategoryProjectile, sub, in, mode, load);
                                // The creator files the projectile itself; the count of 1 checked
                                // below comes from this call.
                                GetGdIdAdministration()->RegisterEntity(e);
                                return e;
                              },
                              nullptr});
  const std::string record = Record(kGdCategoryProjectile, 8, 5, kGdModeMap);
  CGdEntity* e = Load(record, kGdModeMap);
  EXPECT_EQ(s_kind, 8u);
  EXPECT_EQ(ids->GetCategoryCount(kGdCategoryProjectile), 1u);
  delete e;

  // The older chunk types store no sub-category: the projectile gets kind 0.
  std::string old = record.substr(0, 4) + record.substr(8);
  // The cut keeps bytes 0 to 3, the category, and drops bytes 4 to 7, which held sub-category 8.
  // With 1 as the last argument the factory does not look for them, and s_kind goes from 8 to 0.
  e = Load(old, kGdModeMap, 1);
  EXPECT_EQ(s_kind, 0u);
  EXPECT_EQ(e->GetSubCategory(), 0u);
}

TEST_F(GdEntityFactoryTest, CategoriesWithoutClassEndTheLoadNamingThem) {
  plugins.RegisterEntity(kGdCategoryFigure, {kStoredCreators[kGdCategoryFigure], nullptr});
  // Spells (16) come only from their own chunk; 0, 9, 12 and above 22 are not
  // used; 14 is known but has no class of the core.
  for (uint32_t c : {0u, 14u, 9u, 12u, 16u, 23u, 0xFFFFFFFFu}) {
    std::string record = Record(kGdCategoryFigure, 0, 1, kGdModeSavegame);
    // Only the category in the first four bytes changes; the rest stays a valid figure record, so
    // the refusal can only come from the number.
    record.replace(0, 4, std::string(reinterpret_cast<const char*>(&c), 4));
    // Load is not used here because it expects the stream to be read to its end.
    CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
    try {
      CGdEntityFactory::CreateFromStream(in, kGdModeSavegame, nullptr, 0);
      ADD_FAILURE() << "category " << c << " was accepted";
    } catch (const std::runtime_error& e) {
      // The category has to appear in unsigned decimal: 0xFFFFFFFF is searched as "(Category:
      // 4294967295)".
      EXPECT_NE(std::string(e.what()).find("(Category: " + std::to_string(c) + ")"), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(ids->GetIdMap().empty());
}

TEST_F(GdEntityFactoryTest, AShortRecordFreesTheHalfBuiltEntity) {
  plugins.RegisterEntity(kGdCategoryObject, {kStoredCreators[kGdCategoryObject], nullptr});
  std::string record = Record(kGdCategoryObject, 0, 1, kGdModeSavegame);
  // Only the last two bytes go, so the beginning still reads well and the entity is already under
  // construction when the stream throws.
  record.resize(record.size() - 2);
  CBaseMemoryStreamInput in(record.data(), static_cast<uint32_t>(record.size()), false);
  EXPECT_THROW(CGdEntityFactory::CreateFromStream(in, kGdModeSavegame, nullptr, 0), CBaseStreamException);
  EXPECT_EQ(ids->GetCategoryCount(kGdCategoryObject), 0u);
}

}  // namespace
