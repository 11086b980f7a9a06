/*
 * Tests how a military chief's factory moves figures between its pool and groups, and how groups
 * and their activities behave once they hold them. SGroupWorld builds a game with one activated
 * clan; a test then adds figures, which land in the pool, makes a group registered with the chief,
 * and fills it by composition, at random or by hand. What groups do by themselves, such as
 * shedding surplus members or dissolving, shows only after the game has run some steps.
 */
#include "ai/AiGroup.h"

#include <gtest/gtest.h>

#include "ai/AiActivity.h"
#include "ai/AiChiefBase.h"
#include "ai/AiClan.h"
#include "ai/AiGroupFactory.h"
#include "ai/AiMain.h"
#include "ai/GdAspectClanMember.h"
#include "base/BaseMemoryStream.h"
#include "gd/GdMain.h"
#include "gd/job/GdJobManager.h"
#include <map>
#include "support/AiTestKit.h"
#include "content/GdTestEntities.h"
#include "support/TestTextOutput.h"

namespace {

// Each composition lists categories with a percentage of the requested size, worked through in
// order: 50 of a size of 10 asks for 5 figures. "Random" and "Stop" are no categories but change
// how the filling goes on.
aitest::SDataFiles CompositionFiles() {
  aitest::SDataFiles files;
  files.groups = {{"AirMage", {{"Airborn", 50}, {"Mage", 50}}},
                  {"AirMageStop", {{"Airborn", 50}, {"Mage", 50}, {"Stop", 0}}},
                  {"BeforeRandom", {{"Airborn", 10}, {"Random", 0}, {"Ranged", 50}}},
                  {"Tiny", {{"Mage", 5}}}};
  return files;
}

// A clan with a (recording) military chief whose pool holds the figures made
// with Add.
struct SGroupWorld {
  // The value is set under the same name that AddClan gets, and before the clan exists. The chief
  // is fetched only after Activate.
  explicit SGroupWorld(const aitest::SDataFiles& files = CompositionFiles()) : game(Options(files)) {
    team = game.AddTeam("tm_Own");
    game.Ai().SetValue("grouper", 5, 1);  // clockwork: a military chief only
    clan = game.AddClan("grouper", team);
    clan->Activate();
    chief = clan->GetMilitary();
  }
  static CAiTestGame::SOptions Options(const aitest::SDataFiles& files) {
    CAiTestGame::SOptions options;
    options.files = files;
    return options;
  }
  // Returns the ids in the order of creation, so that a test can name single figures by index.
  std::vector<uint32_t> Add(uint32_t unit, int count, float x = 20.0f, float z = 20.0f) {
    std::vector<uint32_t> ids;
    for (int n = 0; n < count; ++n) ids.push_back(game.AddFigure(clan->GetId(), team, 4, x, z, unit)->GetId());
    return ids;
  }
  CAiGroup* NewGroup(uint32_t type, uint32_t size = 0) {
    CAiGroup* group = AiCreateGroup(std::make_unique<CAiActivityNone>(clan->GetRef()), clan->GetRef(), type, size);
    chief->RegisterGroup(*group, "test");
    return group;
  }
  // Looks every member up in the registry without a null check, so all members must still exist
  // when it is called.
  uint32_t Count(const CAiGroup& group, uint32_t unit) {
    uint32_t n = 0;
    for (const uint32_t id : group.GetFigures()) {
      n += static_cast<CGdFigure*>(game.Main().GetIdAdministration().GetEntity(id))->GetUnitId() == unit;
    }
    return n;
  }
  CAiGroupFactory& Factory() { return chief->GetFactory(); }

  CAiTestGame game;
  uint8_t team = 0;
  CAiClan* clan = nullptr;
  CAiChiefBase* chief = nullptr;
};

TEST(AiGroupTest, TheChiefDumpListsEachGroupOnOneLine) {
  SGroupWorld w;
  CAiGroup* group = w.NewGroup(CAiGroup::kTypeMilitary);
  CTestTextOutput dump;
  w.chief->DumpDesync(dump);
  // A search instead of a full comparison lets other text stand around the group's line. The line
  // spells kTypeMilitary as 4.
  EXPECT_NE(dump.Text().find("Size Groupslist: 1\n\t Grouptype : 4 Group ID : " + std::to_string(group->GetId()) +
                             " Group Category : 14\n"),
            std::string::npos);
}

TEST(AiGroupTest, CompositionsCollectByCategoryThenAtRandom) {
  {
    SGroupWorld w;
    w.Add(aitest::kUnitFlyer, 6);
    w.Add(aitest::kUnitMage, 3);
    w.Add(aitest::kUnitPlain, 4);
    ASSERT_EQ(w.Factory().GetPoolSize(), 13u);
    CAiGroup* group = w.NewGroup(CAiGroup::kTypeMilitary);
    // The composition asks for 5 flyers and 5 mages. Only 3 mages exist, so 2 figures are drawn at
    // random from the flyer and the 4 plain ones left over. That draw may take the sixth flyer,
    // hence "at least 5" below, and 13 - 10 = 3 figures stay in the pool.
    EXPECT_EQ(w.Factory().FillByComposition(group->GetRef(), 10, "AirMage", false), 1);
    EXPECT_EQ(group->GetFigures().size(), 10u);
    EXPECT_GE(w.Count(*group, aitest::kUnitFlyer), 5u);
    EXPECT_EQ(w.Count(*group, aitest::kUnitMage), 3u);
    EXPECT_EQ(w.Factory().GetPoolSize(), 3u);
    // Members carry the group's id; the figures left the pool.
    const auto* member = static_cast<const CGdAspectClanMember*>(
        w.game.Main().GetIdAdministration().GetEntity(group->GetFirstFigure())->GetAspectConst(kGdAspectTypeClanMember));
    EXPECT_EQ(member->GetGroupID(), group->GetId());

    // With "Stop" a shortfall moves nothing.
    CAiGroup* stopped = w.NewGroup(CAiGroup::kTypeMilitary);
    // The 3 figures left in the pool cannot give the 5 flyers and 5 mages asked for, and no random
    // draw makes up for them. An unknown composition name below also returns 0.
    EXPECT_EQ(w.Factory().FillByComposition(stopped->GetRef(), 10, "AirMageStop", false), 0);
    EXPECT_TRUE(stopped->GetFigures().empty());
    EXPECT_EQ(w.Factory().FillByComposition(stopped->GetRef(), 10, "Unknown", false), 0);
  }
  {
    // 5 % of 10 is 0: every match is collected, more than the size.
    SGroupWorld w;
    w.Add(aitest::kUnitMage, 12);
    w.Add(aitest::kUnitPlain, 2);
    CAiGroup* group = w.NewGroup(CAiGroup::kTypeMilitary);
    EXPECT_EQ(w.Factory().FillByComposition(group->GetRef(), 10, "Tiny", false), 1);
    EXPECT_EQ(group->GetFigures().size(), 12u);
    EXPECT_EQ(w.Count(*group, aitest::kUnitMage), 12u);
  }
  {
    // Entries after "Random" are never collected: the archers come only by
    // chance draws (pinned by the generator).
    SGroupWorld w;
    w.Add(aitest::kUnitFlyer, 2);
    w.Add(aitest::kUnitArcher, 5);
    w.Add(aitest::kUnitPlain, 20);
    CAiGroup* group = w.NewGroup(CAiGroup::kTypeMilitary);
    // 10 % of 10 brings 1 flyer, and the other 9 are drawn from the 26 figures left. Had the entry
    // after "Random" counted, its 50 % would have brought all 5 archers, which the last check
    // rules out.
    EXPECT_EQ(w.Factory().FillByComposition(group->GetRef(), 10, "BeforeRandom", false), 1);
    EXPECT_EQ(group->GetFigures().size(), 10u);
    EXPECT_LT(w.Count(*group, aitest::kUnitArcher), 5u);
  }
}

TEST(AiGroupTest, LockedGroupsRefuseActivitiesAndOversizedGroupsShed) {
  SGroupWorld w;
  w.Add(aitest::kUnitPlain, 5);
  for (const uint32_t type : {CAiGroup::kTypePool, CAiGroup::kTypeConstruction}) {
    CAiGroup* group = w.NewGroup(type);
    std::unique_ptr<CAiActivity> activity = std::make_unique<CAiActivityNone>(w.clan->GetRef());
    // SetActivity takes the pointer by reference, so a refusal can leave the activity with its
    // caller. An accepted one would change hands.
    EXPECT_EQ(group->SetActivity(activity, CAiGroup::kTypeMilitary), 0) << type;
    EXPECT_NE(activity, nullptr);  // the caller keeps it
  }
  CAiGroup* group = w.NewGroup(CAiGroup::kTypeConstruction, 3);
  // The group's size of 3 does not limit MoveRandom: all 5 figures go in, and the surplus is shed
  // only while the game runs.
  EXPECT_EQ(w.Factory().MoveRandom(group->GetRef(), 5), 1);
  // A copy, because the group's own list shrinks during the run. It shows that the first 3 members
  // stay, in their order.
  const std::vector<uint32_t> members = group->GetFigures();
  ASSERT_EQ(members.size(), 5u);
  w.game.Run(10);
  EXPECT_EQ(group->GetFigures(), std::vector<uint32_t>(members.begin(), members.begin() + 3));
  // The two last come back to the pool.
  EXPECT_EQ(w.Factory().GetPoolSize(), 2u);
  EXPECT_TRUE(w.Factory().GetPool()->HasFigure(members[4]));
}

TEST(AiGroupTest, AFigureRefusedByItsTargetGoesBackToThePool) {
  SGroupWorld w;
  const std::vector<uint32_t> near = w.Add(aitest::kUnitPlain, 1, 20.0f, 20.0f);
  const std::vector<uint32_t> far = w.Add(aitest::kUnitPlain, 1, 70.0f, 20.0f);
  // Splits the map at x = 50 into two sectors, so the figure at x = 70 stands in another sector
  // than the member at x = 20.
  w.game.PathGrid().sector = [](const CGeoVector3& p) -> uint32_t { return p.x > 50.0f ? 2 : 1; };
  CAiGroup* group = w.NewGroup(CAiGroup::kTypeMilitary);
  group->AddFigure(near[0]);
  // AddFigure is paired with RemoveFromPool when a group is filled by hand. This leaves the far
  // figure as the only one MoveRandom can draw, so the refusal is certain to be met.
  w.Factory().RemoveFromPool(near[0]);
  EXPECT_EQ(w.Factory().MoveRandom(group->GetRef(), 1), 0);
  EXPECT_EQ(group->GetFigures(), near);
  EXPECT_TRUE(w.Factory().GetPool()->HasFigure(far[0]));
}

TEST(AiGroupTest, DissolvingGroupsReturnTheirFiguresAndTellTheChief) {
  SGroupWorld w;
  w.Add(aitest::kUnitPlain, 3);
  CAiGroup* group = w.NewGroup(CAiGroup::kTypeMilitary);
  // The reference is kept because the group is gone after the run: it can still be looked up then,
  // while the plain pointer must no longer be used.
  const SGdEntityRef ref = group->GetRef();
  w.Factory().MoveRandom(ref, 3);
  EXPECT_EQ(w.chief->GetGroups().size(), 1u);
  // An idle group that is not persistent ends at its next trigger.
  w.game.Run(10);
  EXPECT_EQ(AiGetGroup(ref), nullptr);
  EXPECT_TRUE(w.chief->GetGroups().empty());
  EXPECT_EQ(w.Factory().GetPoolSize(), 3u);
}

TEST(AiActivityTest, TheIdleActivityIsItsBaseBlock) {
  SGroupWorld w;
  CAiActivityNone idle(w.clan->GetRef());
  idle.SetGotoTarget({3.0f, 4.0f});
  CBaseMemoryStreamOutput out;
  idle.Save(out);
  // The block has the same 29 bytes whatever the target is; the dumps compared below show that the
  // loaded activity equals the saved one.
  EXPECT_EQ(out.GetSize(), 29u);
  CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
  std::unique_ptr<CAiActivity> loaded = AiCreateActivityFromStream(kAiActivityNone, in);
  EXPECT_EQ(loaded->GetType(), kAiActivityNone);
  EXPECT_EQ(loaded->Update(1, SGdEntityRef()), CAiActivity::kRunning);
  CTestTextOutput a, b;
  idle.DumpDesync(a);
  loaded->DumpDesync(b);
  EXPECT_EQ(a.Text(), b.Text());
  // A new stream over the same bytes, as the first one has already been read. The unknown type 15
  // must throw instead of giving an activity.
  CBaseMemoryStreamInput again(out.GetData(), out.GetSize(), false);
  EXPECT_THROW(AiCreateActivityFromStream(15, again), std::runtime_error);
}

TEST(AiActivityTest, GatheringSendsTheIdleMembersBeyondTheFirstFarOne) {
  SGroupWorld w;
  const SAiPoint t{40.0f, 40.0f};
  // Distances to the target are 2 m for a, 30 m for b and 1 m for c. The order in the group
  // decides: a comes before the first far member and is left alone, while c is sent although it is
  // the nearest, because it comes after b.
  const uint32_t a = w.Add(aitest::kUnitPlain, 1, 42.0f, 40.0f)[0];
  const uint32_t b = w.Add(aitest::kUnitPlain, 1, 70.0f, 40.0f)[0];
  const uint32_t c = w.Add(aitest::kUnitPlain, 1, 41.0f, 40.0f)[0];
  CAiGroup* group = w.NewGroup(CAiGroup::kTypeConstruction);
  for (const uint32_t id : {a, b, c}) {
    w.Factory().RemoveFromPool(id);
    group->AddFigure(id);
    static_cast<CGdFigure*>(w.game.Main().GetIdAdministration().GetEntity(id))->GetJobManager().EnsureChain();
  }
  group->GetActivity()->SetGotoTarget(t);
  // Orders show as job chain changes of the figures.
  struct SOrders : CGdFigureListener {
    void OnJobChainChanged(CGdFigure* figure) override { ++changes[figure->GetId()]; }
    std::map<uint32_t, int> changes;
  } orders;
  for (const uint32_t id : {a, b, c}) {
    static_cast<CGdFigure*>(w.game.Main().GetIdAdministration().GetEntity(id))->AddListener(&orders, "test");
  }
  EXPECT_EQ(group->GetActivity()->GatherAtTarget(group->GetRef()), CAiActivity::kRunning);
  // Asks with count, since the index operator would add an entry for a figure that got no order.
  EXPECT_EQ(orders.changes.count(a), 0u);
  EXPECT_GT(orders.changes[b], 0);
  EXPECT_GT(orders.changes[c], 0);
  // Without a rally point and without a home: failed.
  CAiActivityNone homeless(w.clan->GetRef());
  // This activity never had SetGotoTarget called, unlike the group's own one above.
  EXPECT_EQ(homeless.GatherAtTarget(group->GetRef()), CAiActivity::kFailed);
  // The listener is declared after the world and so is destroyed before it. The figures would be
  // left with a pointer to a dead object if it stayed registered.
  for (const uint32_t id : {a, b, c}) {
    static_cast<CGdFigure*>(w.game.Main().GetIdAdministration().GetEntity(id))->RemoveListener(&orders);
  }
}

}  // namespace
