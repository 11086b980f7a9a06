// Areas, script groups and impostors: records of both modes read back to the
// same bytes, wrong versions end the load, and group members compare in any
// letter case, also when a record stored them in lower case.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdEntityImpostor.h"
#include "gd/entity/GdScriptGroup.h"
#include "content/GdSimHarness.h"
#include "support/GdTestEntityRecord.h"
#include "content/TestBytes.h"

namespace {

class GdAreaGroupImpostorTest : public ::testing::Test {
 protected:
  CGdSimHarness sim;
};

TEST_F(GdAreaGroupImpostorTest, RecordsOfBothModesReadBackToTheSameBytes) {
  SGdImpostorDesc desc;
  desc.Name = "far_hills";
  desc.Radius = 30.0f;
  desc.DrawKind = 2;
  auto* group = sim.Spawn<CGdScriptGroup>("guards");
  group->AddTag("tower_a");
  // A new defence area keeps the default box; one read back gets its
  // radius's cube, as SetRadius gives it.
  auto* defence = sim.Spawn<CGdEntityAreaDefense>(CGeoVector3{10, 0, 10}, 12.0f, "clan_north");
  defence->SetRadius(12.0f);
  CGdEntity* entities[] = {
      group,
      sim.Spawn<CGdEntityImpostor>(desc),
      defence,
      sim.Spawn<CGdEntityAreaNoBuild>(CGeoVector3{20, 0, 20}, 8.0f),
  };
  for (CGdEntity* e : entities) {
    for (uint32_t mode : {kGdModeMap, kGdModeSavegame}) {
      SCOPED_TRACE(std::to_string(e->GetCategory()) + " mode " + std::to_string(mode));
      const std::string saved = GdTestSaveEntity(*e, mode);
      // The id is taken in savegames: the copy must not meet its original.
      const uint32_t id = e->GetId();
      std::unique_ptr<CGdEntity> copy;
      if (mode == kGdModeSavegame) sim.Registry().UnregisterEntity(e);
      const SGdTestLoadedEntity loaded = GdTestLoadEntity(saved, mode);
      copy.reset(loaded.entity);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(loaded.read, saved.size());
      EXPECT_EQ(GdTestSaveEntity(*copy, mode), saved);
      copy.reset();
      if (mode == kGdModeSavegame) {
        ASSERT_EQ(sim.Registry().GetEntity(id), nullptr);
        sim.Registry().RegisterEntity(e);
      }
    }
  }
}

TEST_F(GdAreaGroupImpostorTest, MembersAreAddedInUpperCaseAndMatchedAsStored) {
  auto* group = sim.Spawn<CGdScriptGroup>("guards");
  group->AddTag("Tower_A");
  EXPECT_EQ(group->GetTags(), std::vector<std::string>{"TOWER_A"});
  group->AddTag("tower_a");
  EXPECT_EQ(group->GetTags().size(), 1u);
  EXPECT_TRUE(group->HasTag("tower_A"));
  // A record may hold a member in lower case: no query matches it, so adding
  // it appends the upper-case form and removing it takes nothing out.
  std::string saved = GdTestSaveEntity(*group, kGdModeMap);
  const size_t at = saved.rfind("TOWER_A");
  ASSERT_NE(at, std::string::npos);
  saved.replace(at, 7, "tower_a");
  std::unique_ptr<CGdEntity> loaded(GdTestLoadEntity(saved, kGdModeMap).entity);
  auto* read = dynamic_cast<CGdScriptGroup*>(loaded.get());
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->HasTag("tower_a"));
  EXPECT_FALSE(read->HasTag("TOWER_A"));
  read->RemoveTag("tower_a");
  EXPECT_EQ(read->GetTags(), std::vector<std::string>{"tower_a"});
  read->AddTag("tower_a");
  EXPECT_EQ(read->GetTags(), (std::vector<std::string>{"tower_a", "TOWER_A"}));
  read->RemoveTag("Tower_a");
  EXPECT_EQ(read->GetTags(), std::vector<std::string>{"tower_a"});
}

TEST_F(GdAreaGroupImpostorTest, WrongVersionsEndTheLoad) {
  SGdImpostorDesc desc;
  desc.Name = "x";
  const struct {
    CGdEntity* entity;
    size_t blockBytes;  // the class's own block, led by its version
    uint8_t version;
  } cases[] = {
      {sim.Spawn<CGdScriptGroup>("g"), 3, 2},
      {sim.Spawn<CGdEntityImpostor>(desc), 60, 3},
      {sim.Spawn<CGdEntityAreaNoBuild>(CGeoVector3{20, 0, 20}, 8.0f), 5, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity->GetCategory());
    std::string saved = GdTestSaveEntity(*c.entity, kGdModeMap);
    ASSERT_EQ(GdTestEntityLoadError(saved, kGdModeMap), "");
    saved[saved.size() - c.blockBytes] = static_cast<char>(c.version);
    EXPECT_NE(GdTestEntityLoadError(saved, kGdModeMap).find("ersion"), std::string::npos);
  }
}

}  // namespace
