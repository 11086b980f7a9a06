// The interaction chains and commands: reaching merchants and portals, levers
// thrown by whoever the check allows, the first looter opening, talks and
// their answers, and the group commands that start them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/world/GdPortalPoint.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobChainLoot.h"
#include "gd/job/GdJobChainSwitchLever.h"
#include "gd/job/GdJobChainTalk.h"
#include "gd/job/GdJobChainWalkToMerchant.h"
#include "gd/job/GdJobFactory.h"
#include "gd/job/GdJobManager.h"
#include "content/GdSimHarness.h"
#include "support/GdTestCombat.h"
#include "content/GdTestGameData.h"
#include "support/GdTestJobs.h"
#include "support/GdTestTradeRecord.h"

namespace {

// Every follower asked for, by kind and range; a figure already within the
// range's end is there at once, any other arrives on its first step.
struct SAskedFollower {
  uint8_t kind;
  SGdRange range;
};
// The creators are registered as plain function pointers and can't carry a fixture with them, so
// they reach the list through this global. It is set only while a fixture lives; with null,
// followers are still made but not recorded.
std::vector<SAskedFollower>* g_asked = nullptr;

class CJumpFollower : public IGdPathFollower {
 public:
  // Only the upper end of the range decides whether the figure is already there; the lower end is
  // ignored. The target is a point on the ground, so its y is the world's z.
  CJumpFollower(uint8_t kind, CGdFigure* figure, const CGdTarget& target, const SGdRange& range)
      : IGdPathFollower(kind), m_figure(figure), m_x(target.x), m_z(target.y) {
    const CGeoVector3& at = figure->GetWorldPosition();
    const float dx = at.x - m_x, dz = at.z - m_z;
    // Both sides are squared, which spares a root. A talker at x 40 with a partner at x 20 and a
    // range up to 4 gives 400 against 16, so it has to walk.
    m_done = dx * dx + dz * dz <= range.maximum * range.maximum;
  }
  bool IsFinished() const override { return m_done; }
  uint32_t Update() override {
    // One metre beside the target rather than on it, so the two figures don't share a spot. This
    // jump replaces the whole walk: tests need just a few steps, whatever the distance.
    m_figure->SetPosition(CGeoVector3{m_x + 1.0f, 0.0f, m_z});
    m_done = true;
    return kGdPathFollowArrived;
  }
  float GetRemainingPathLength() override { return -1.0f; }
  uint32_t GetState() const override { return kGdPathStateFollow; }
  void BeginSwap(const CGeoVector3&) override {}
  void Save(CBaseStreamOutput& out, uint32_t) override { StreamWrite<uint8_t>(out, GetKind()); }
  void WriteCrc(CBaseStreamOutput&) override {}
  void Dump(CBaseStreamTextOutput&) override {}

 private:
  CGdFigure* m_figure;
  float m_x, m_z;
  bool m_done = false;
};

// The kind is a template argument so that each registered kind gets a function of its own, with
// the signature the factory expects, and the record shows which kind a chain asked for.
template <uint8_t Kind>
IGdPathFollower* CreateJump(CGdFigure* figure, const CGdTarget& target, const SGdRange& range) {
  if (g_asked) g_asked->push_back({Kind, range});
  return new CJumpFollower(Kind, figure, target, range);
}

// Collects what players report, in the order it arrives. It implements two listener interfaces,
// and a player keeps them apart, so it must be added and removed once for each.
class CReports : public CGdPlayerListener, public CGdPlayerBaseListener {
 public:
  void OnMerchantReached(CGdPlayerBase*, uint32_t id) override { merchants.push_back(id); }
  void OnPortalReached(CGdPlayerBase*, uint32_t id) override { portals.push_back(id); }
  void OnLootOpened(CGdPlayer*, uint32_t id) override { opened.push_back(id); }
  // Each loot change is noted under closed, whatever caused it, so a test that reads this list
  // must not change the loot in another way first.
  void OnLootChanged(CGdPlayer*, uint32_t id) override { closed.push_back(id); }
  void OnLootTakeResult(CGdPlayer*, uint32_t, uint32_t code) override { taken.push_back(code); }
  void OnDialogStarted(CGdPlayer*, const std::string&, const std::string&) override { ++dialogs; }
  void OnSwitchPlatform(CGdPlayerBase*, const std::string& map, const std::string& at) override {
    switches.push_back(map + "/" + at);
  }
  std::vector<std::string> switches;
  std::vector<uint32_t> merchants, portals, opened, closed, taken;
  int dialogs = 0;
};

class GdJobChainInteractionTest : public ::testing::Test {
 protected:
  // The followers have to be registered and the list connected before a chain is started, because
  // a chain asks for its follower while it is being pushed. The player comes last, as it needs the
  // running simulation.
  GdJobChainInteractionTest() : sim(Flat()) {
    g_asked = &asked;
    plugins.Edit(&GdTestRegisterJobKit);
    plugins.Edit([](SGdPlugins& p) {
      CGdJobFactory::RegisterFollower(p.pathFollowers, kGdPathFollowerGotoRangeOther,
                                      {&CreateJump<kGdPathFollowerGotoRangeOther>, nullptr});
      CGdJobFactory::RegisterFollower(p.pathFollowers, kGdPathFollowerFlytoRangeOther,
                                      {&CreateJump<kGdPathFollowerFlytoRangeOther>, nullptr});
    });
    player = Player(1, &reports);
  }
  // Members die in reverse order, so reports goes before the simulation that holds the players.
  // Without this removal the players would keep pointers to a dead listener. The loop touches each
  // entry of players, so a test that makes a player vanish must take it out of the list.
  ~GdJobChainInteractionTest() override {
    for (CGdPlayer* p : players) {
      p->RemoveListener(static_cast<CGdPlayerListener*>(&reports));
      p->RemoveListener(static_cast<CGdPlayerBaseListener*>(&reports));
    }
    g_asked = nullptr;
  }
  static CGdSimHarness::SOptions Flat() {
    CGdSimHarness::SOptions options;
    options.hills = 0.0f;
    return options;
  }
  // The listener may be null for a player whose reports don't matter. The casts are needed because
  // CReports fits both overloads of AddListener.
  CGdPlayer* Player(uint8_t team, CReports* listener) {
    CTestTradeRecord record;
    auto* p = sim.Spawn<CGdPlayer>(0, 1, 0, team, 0, record);
    if (listener) {
      p->AddListener(static_cast<CGdPlayerListener*>(listener), "test");
      p->AddListener(static_cast<CGdPlayerBaseListener*>(listener), "test");
    }
    players.push_back(p);
    return p;
  }
  // The owner is set before the figure gets any work, since chains report to the owning player.
  // EnsureChain must be called too: Running reads the current chain without a null check. An owner
  // of 0 means that the figure belongs to no player.
  CTestFigure* Figure(float x, float z, uint32_t owner) {
    auto* f = sim.Spawn<CTestFigure>(CGeoVector3{x, 0, z});
    f->SetOwnerId(owner);
    f->GetJobManager().EnsureChain();
    return f;
  }
  // The push starts the chain at once, so whatever needs no walk has already happened when this
  // returns; several tests check the result without a single step.
  void Give(CTestFigure* f, std::unique_ptr<CGdJobChain> chain) { f->GetJobManager().PushJobChain(std::move(chain)); }
  static uint16_t Running(CTestFigure* f) { return f->GetJobManager().GetCurrentJobChain()->GetType(); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) sim.Step();
  }

  // The order of these members matters: the game data and the plugin scope are built before the
  // simulation and outlive it, while the lists and reports below it are gone before it.
  CTestGameData data;
  CTestPluginScope plugins;
  CGdSimHarness sim;
  std::vector<SAskedFollower> asked;
  CReports reports;
  std::vector<CGdPlayer*> players;
  CGdPlayer* player = nullptr;
};

TEST_F(GdJobChainInteractionTest, AMerchantIsReachedAtOnceOrAfterTheWalkAndADeadOneCancels) {
  CTestFigure* merchant = Figure(20, 20, 0);
  CTestFigure* near = Figure(22, 20, player->GetId());
  Give(near, std::make_unique<CGdJobChainWalkToMerchant>(near, merchant->GetId()));
  // At 2 m the merchant is within range, so the report comes during the push and the figure is
  // idle again before any step is made.
  EXPECT_EQ(reports.merchants, std::vector<uint32_t>{merchant->GetId()});
  EXPECT_EQ(Running(near), kGdJobChainIdle);

  CTestFigure* far = Figure(40, 20, player->GetId());
  Give(far, std::make_unique<CGdJobChainWalkToMerchant>(far, merchant->GetId()));
  EXPECT_EQ(Running(far), kGdJobChainWalkToMerchant);
  // A running job shows that the figure 20 m away is really walking and that the chain did not
  // just fail to start.
  ASSERT_NE(far->GetJobManager().GetCurrentJobChain()->GetCurrentJob(), nullptr);
  Steps(3);
  EXPECT_EQ(reports.merchants.size(), 2u);
  EXPECT_EQ(Running(far), kGdJobChainIdle);

  // On the way the merchant dies: nothing is reported.
  far->SetPosition(CGeoVector3{40, 0, 20});
  Give(far, std::make_unique<CGdJobChainWalkToMerchant>(far, merchant->GetId()));
  // The death comes before the first step, while the follower still waits to jump. The count
  // therefore stays at the 2 of the earlier arrivals, and the chain ends without a report.
  merchant->NotifyFigureDied(1);
  Steps(3);
  EXPECT_EQ(reports.merchants.size(), 2u);
  EXPECT_EQ(Running(far), kGdJobChainIdle);
}

TEST_F(GdJobChainInteractionTest, EachArrivingFigureThrowsTheLeverTheCheckAllows) {
  CGdObject* object = sim.Spawn<CGdObject>(gdtest::kSwitchType, CGeoVector3{20, 0, 20}, 0.0f);
  auto* lever = static_cast<CGdAspectLever*>(object->GetAspect(kGdAspectTypeLever));
  ASSERT_NE(lever, nullptr);
  CTestFigure* a = Figure(21, 20, player->GetId());
  CTestFigure* b = Figure(20, 21, player->GetId());
  // Each throw flips the lever: the first figure leaves it at 1, and the second, arriving on its
  // own, puts it back to 0. Both stand 1 m away, so neither needs a step.
  Give(a, std::make_unique<CGdJobChainSwitchLever>(a, object->GetId()));
  EXPECT_EQ(lever->GetSwitchState(), 1u);
  Give(b, std::make_unique<CGdJobChainSwitchLever>(b, object->GetId()));
  EXPECT_EQ(lever->GetSwitchState(), 0u);
  // A flier flies; the check wants a walker within reach, so it throws nothing.
  CTestFigure* flier = Figure(40, 20, player->GetId());
  flier->SetFlags(flier->GetFlags() | CGdFigure::kFlagFlying);
  // The two walkers above have left their own requests in the list; without clearing it, the count
  // of one and the index 0 below would not belong to the flier.
  asked.clear();
  Give(flier, std::make_unique<CGdJobChainSwitchLever>(flier, object->GetId()));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, kGdPathFollowerFlytoRangeOther);
  EXPECT_EQ(CGdCommands::CheckCmdGroupSwitchLever(player->GetId(), {flier->GetId()}, object->GetId()),
            CGdCommands::kAtOnce);
}

TEST_F(GdJobChainInteractionTest, TheFirstLooterOpensAndACancelledWalkClosesTheLoot) {
  CGdObject* chest = sim.Spawn<CGdObject>(gdtest::kObjectType, CGeoVector3{20, 0, 20}, 0.0f);
  auto* loot = new CGdAspectLoot(chest);
  std::vector<CTestFigure*> looters;
  for (float x : {30.0f, 32.0f, 34.0f}) looters.push_back(Figure(x, 20, player->GetId()));
  for (CTestFigure* f : looters) Give(f, std::make_unique<CGdJobChainLoot>(f, chest->GetId()));
  // All three walks end within these steps, yet the chest is opened once. The later arrivals find
  // it opened for their player and go idle without a second report.
  Steps(3);
  EXPECT_EQ(reports.opened, std::vector<uint32_t>{chest->GetId()});
  // The looter is noted as the player's id, not the id of the figure that opened the loot.
  EXPECT_EQ(loot->GetCurrentLooter(), player->GetId());
  EXPECT_EQ(player->GetCurrentLootTarget(), chest->GetId());
  for (CTestFigure* f : looters) EXPECT_EQ(Running(f), kGdJobChainIdle);

  // A looter whose walk is cancelled closes what its player has open.
  CTestFigure* late = Figure(40, 20, player->GetId());
  Give(late, std::make_unique<CGdJobChainLoot>(late, chest->GetId()));
  // The cancel comes before any step, so this figure never reached the chest. The loot it closes
  // was opened by another figure of the same player, which is why both the player's target and the
  // looter fall back to 0.
  late->GetJobManager().GetCurrentJobChain()->Cancel();
  EXPECT_EQ(player->GetCurrentLootTarget(), 0u);
  EXPECT_EQ(loot->GetCurrentLooter(), 0u);
  EXPECT_EQ(reports.closed, std::vector<uint32_t>{chest->GetId()});
}

TEST_F(GdJobChainInteractionTest, TalksStopFarFromTheGiantAndTheAnswerReportsNothing) {
  CTestFigure* partner = Figure(20, 20, 0);
  new CGdAspectDialog(partner, 1);
  CTestFigure* talker = Figure(40, 20, player->GetId());
  // The talker stands 20 m off, beyond the 4 m end of the range, so the dialog can start only
  // after the follower's first step.
  Give(talker, std::make_unique<CGdJobChainTalk>(talker, partner->GetId(), 1, 1));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].range, (SGdRange{2.0f, 4.0f}));
  Steps(3);
  EXPECT_EQ(reports.dialogs, 1);
  auto* talk = dynamic_cast<CGdJobChainTalk*>(talker->GetJobManager().GetCurrentJobChain());
  ASSERT_NE(talk, nullptr);
  EXPECT_EQ(talk->GetCurrentJob()->GetType(), kGdJobTalk);
  // The partner answers with a talk of its own that reports nothing.
  Steps(2);
  auto* answer = dynamic_cast<CGdJobChainTalk*>(partner->GetJobManager().GetCurrentJobChain());
  ASSERT_NE(answer, nullptr);
  // A signal event of 0 keeps the answering talk silent. If it signalled as well, the same
  // conversation would be reported twice and the dialog count would be 2.
  EXPECT_EQ(answer->GetSignalEvent(), 0u);
  EXPECT_EQ(reports.dialogs, 1);
  const std::vector<uint32_t> talkers{talker->GetId()};
  EXPECT_EQ(static_cast<CGdAspectDialog*>(partner->GetAspect(kGdAspectTypeDialog))->GetParticipants(), talkers);

  // The saved job of version 1 had no weapon flag: the weapon is hidden.
  CBaseMemoryStreamOutput out;
  talk->GetCurrentJob()->Save(out, kGdModeSavegame, nullptr);
  std::string bytes(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  // This turns the current record into an old one. The last four bytes are the weapon flag; once
  // they are cut, the four bytes of the partner end the record and the version byte sits just
  // before them, five from the end.
  bytes.resize(bytes.size() - 4);
  bytes[bytes.size() - 5] = 1;
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  std::unique_ptr<CGdJob> old(CreateJobFromStream(talk, in, kGdModeSavegame, nullptr));
  // The missing flag has to be filled with 1 by the loader, while the partner in front of it is
  // still read as saved.
  EXPECT_EQ(static_cast<CGdJobTalk*>(old.get())->GetHideWeapon(), 1u);
  EXPECT_EQ(static_cast<CGdJobTalk*>(old.get())->GetPartner(), partner->GetId());
}

TEST_F(GdJobChainInteractionTest, TheGiantIsTalkedToFromTwelveToThirteenMetres) {
  CTestFigure* giant = Figure(20, 20, 0);
  // The unit must be set before the talk is pushed, because the range is chosen when the chain
  // asks for its follower. With any ordinary unit the request would be 2 to 4 m, as in the test
  // above.
  giant->SetUnit(CGdJobChainTalk::kFarTalkUnit, 1);
  CTestFigure* talker = Figure(60, 20, player->GetId());
  Give(talker, std::make_unique<CGdJobChainTalk>(talker, giant->GetId(), 1, 1));
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].range, (SGdRange{12.0f, 13.0f}));
}

TEST_F(GdJobChainInteractionTest, LootCommands) {
  CTestFigure* corpse = Figure(20, 20, 0);
  auto* loot = new CGdAspectLoot(corpse);
  CTestFigure* looter = Figure(21, 20, player->GetId());
  // A living figure is no loot.
  EXPECT_EQ(CGdCommands::CheckCmdGroupLootRequest(player->GetId(), {looter->GetId()}, corpse->GetId()),
            CGdCommands::kWalkFirst);
  corpse->alive = false;
  EXPECT_EQ(CGdCommands::CheckCmdGroupLootRequest(player->GetId(), {looter->GetId()}, corpse->GetId()),
            CGdCommands::kAtOnce);
  // The looter is 1 m away, so the command opens the loot within the call and no step is needed.
  CGdCommands::DoCmdGroupLoot(player->GetId(), {looter->GetId()}, corpse->GetId());
  EXPECT_EQ(loot->GetCurrentLooter(), player->GetId());
  // Only the looter takes.
  CGdPlayer* other = Player(1, nullptr);
  // The second player is on the same team, so it is the player and not the team that decides who
  // may take. The same holds for closing: the other player's close leaves the looter as it was.
  EXPECT_EQ(CGdCommands::CheckCmdLootTake(other->GetId(), corpse->GetId(), 0, 1), 0);
  EXPECT_EQ(CGdCommands::CheckCmdLootTake(player->GetId(), corpse->GetId(), 0, 1), 1);
  CGdCommands::DoCmdLootClose(other->GetId(), corpse->GetId());
  EXPECT_EQ(loot->GetCurrentLooter(), player->GetId());
}
}  // namespace

namespace {
TEST_F(GdJobChainInteractionTest, ChainRecordsReadBackAndWrongVersionsEndTheLoad) {
  CTestFigure* f = Figure(20, 20, player->GetId());
  std::vector<std::unique_ptr<CGdJobChain>> chains;
  chains.push_back(std::make_unique<CGdJobChainWalkToMerchant>(f, 7));
  chains.push_back(std::make_unique<CGdJobChainWalkToPortal>(f, 8));
  chains.push_back(std::make_unique<CGdJobChainSwitchLever>(f, 9));
  auto loot = std::make_unique<CGdJobChainLoot>(f, 10);
  // With the signal event cleared, the loot chain is saved in a state other than the one it is
  // built with, so the comparison of bytes covers that field too.
  loot->ClearSignalEvent();
  chains.push_back(std::move(loot));
  chains.push_back(std::make_unique<CGdJobChainTalk>(f, 11, 1, 0));
  chains.push_back(std::make_unique<CGdJobChainScriptTalk>(f, 0));
  for (const auto& chain : chains) {
    SCOPED_TRACE(chain->GetType());
    CBaseMemoryStreamOutput out;
    chain->Save(out, kGdModeSavegame, nullptr);
    const std::string saved(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
    CBaseMemoryStreamInput in(saved.data(), static_cast<uint32_t>(saved.size()), false);
    // The factory hands over a raw pointer that the caller has to delete.
    std::unique_ptr<CGdJobChain> read(CreateJobChainFromStream(f, in, kGdModeSavegame, nullptr));
    ASSERT_NE(read, nullptr);
    CBaseMemoryStreamOutput again;
    read->Save(again, kGdModeSavegame, nullptr);
    // Comparing a second save with the first checks each saved field without a getter for it: a
    // field that is lost or misread on loading changes the bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.GetData()), again.GetSize()), saved);
    // The class's own block: its version, Target and its flags.
    const size_t own = chain->GetType() == kGdJobChainLoot   ? 9
                       : chain->GetType() == kGdJobChainTalk ? 13
                                                             : 5;
    std::string wrong = saved;
    // The version byte leads the block, so its distance from the end is 1 plus the fields behind
    // it: 1 + 4 = 5 with a target alone, 9 for the loot with one more field of four bytes, 13 for
    // the talk with two.
    wrong[saved.size() - own] = 9;
    CBaseMemoryStreamInput bad(wrong.data(), static_cast<uint32_t>(wrong.size()), false);
    // The delete matters only if the load wrongly succeeds; the chain is then freed and the test
    // fails without a leak.
    EXPECT_THROW(delete CreateJobChainFromStream(f, bad, kGdModeSavegame, nullptr), std::runtime_error);
  }
}
}  // namespace

namespace {
TEST_F(GdJobChainInteractionTest, PortalsAndWorldMapTravel) {
  CGtGameSettings settings;
  // The current services are copied and only the settings replaced. The scope puts the copy in
  // force until the test ends; settings is declared before it and so outlives it.
  SGdServices services = GdGetServices();
  services.settings = &settings;
  CGdServicesScope scope(services);
  CTestFigure* avatar = Figure(10, 10, player->GetId());
  player->SetAvatarFigure(avatar->GetId());
  CGdObject* gate = sim.Spawn<CGdObject>(gdtest::kPortalType, CGeoVector3{12, 0, 10}, 0.0f);
  auto* portal = static_cast<CGdAspectPortal*>(gate->GetAspect(kGdAspectTypePortal));
  portal->SetTargetMap("map2");
  portal->SetTargetPoint("Gate");
  // The registry tells its listeners (the visual world's leaving effect)
  // whenever the player's listeners are asked to change the map.
  struct CLeaveWatch : CGdIdAdministrationListener {
    void OnPlayerLeavesMap(CGdPlayerBase* who) override { players.push_back(who->GetId()); }
    std::vector<uint32_t> players;
  } leaving;
  sim.Registry().AddListener(&leaving, "test");
  // With platform travel off, neither the player's listeners nor the registry's may hear of a
  // change of map. The same command is then repeated with travel on.
  settings.SetPlatformTravelEnabled(0);
  CGdCommands::DoCmdChangeMap(player->GetId(), gate->GetId());
  EXPECT_TRUE(reports.switches.empty());
  EXPECT_TRUE(leaving.players.empty());
  settings.SetPlatformTravelEnabled(1);
  CGdCommands::DoCmdChangeMap(player->GetId(), gate->GetId());
  EXPECT_EQ(reports.switches, std::vector<std::string>{"map2/Gate"});
  EXPECT_EQ(leaving.players, std::vector<uint32_t>{player->GetId()});
  // The current map needs a name that differs from the destination, as travel to the same map is
  // handled without a platform switch.
  sim.World().SetMapName("Valley");
  CGdCommands::DoCmdWorldMapTravel(player->GetId(), "Hills", "Stone");
  EXPECT_EQ(reports.switches, (std::vector<std::string>{"map2/Gate", "Hills/Stone"}));
  EXPECT_EQ(leaving.players, (std::vector<uint32_t>{player->GetId(), player->GetId()}));
  sim.Registry().RemoveListener(&leaving);

  // Without a map: to the named point of this map.
  portal->SetTargetMap("");
  sim.Spawn<CGdPortalPoint>(CGeoVector3{50, 0, 50})->SetName("Gate", true);
  CGdCommands::DoCmdChangeMap(player->GetId(), gate->GetId());
  const CGeoVector3 at = avatar->GetWorldPosition();
  // The avatar is put on a free spot near the point, not exactly on it, so the test allows 10 m,
  // compared as 100 squared.
  EXPECT_LE((at.x - 50) * (at.x - 50) + (at.z - 50) * (at.z - 50), 100.0f);

  // World-map travel to this map needs no platform travel; an enemy near refuses it.
  settings.SetPlatformTravelEnabled(0);
  sim.World().SetMapName("Valley");
  // Map names are compared without regard to case, so this is the map the player is on. Hills is
  // another map and is refused while platform travel is off.
  EXPECT_EQ(CGdCommands::CheckCmdWorldMapTravel(player->GetId(), "VALLEY"), 1);
  EXPECT_EQ(CGdCommands::CheckCmdWorldMapTravel(player->GetId(), "Hills"), 0);
}
}  // namespace

namespace {
class CTeleportWatch : public CGdIdAdministrationListener {
 public:
  void OnPlayerTeleport(CGdPlayerBase* player) override { players.push_back(player->GetId()); }
  std::vector<uint32_t> players;
};

class CAvatarWatch : public CGdPlayerBaseListener {
 public:
  void OnFigureTeleported(CGdPlayerBase*, CGdFigure* figure) override { figures.push_back(figure->GetId()); }
  std::vector<uint32_t> figures;
};

// A teleport is told twice: the registry's listeners get the player's id, the player's own
// listeners get the id of the moved figure. Both watches are local to the test and have to be
// removed before it ends.
TEST_F(GdJobChainInteractionTest, APortalWithoutMapTeleportsOnlyToAFreeSpotAndTellsBothLists) {
  CTeleportWatch registryWatch;
  sim.Registry().AddListener(&registryWatch, "test");
  CAvatarWatch avatarWatch;
  player->AddListener(&avatarWatch, "test");
  CTestFigure* avatar = Figure(10, 10, player->GetId());
  player->SetAvatarFigure(avatar->GetId());
  CGdObject* gate = sim.Spawn<CGdObject>(gdtest::kPortalType, CGeoVector3{12, 0, 10}, 0.0f);
  auto* portal = static_cast<CGdAspectPortal*>(gate->GetAspect(kGdAspectTypePortal));
  portal->SetTargetMap("");
  // Far outside the world no spot is free: the avatar stays and nobody hears.
  sim.Spawn<CGdPortalPoint>(CGeoVector3{-500, 0, -500})->SetName("Nowhere", true);
  portal->SetTargetPoint("Nowhere");
  CGdCommands::DoCmdChangeMap(player->GetId(), gate->GetId());
  // The exact position is compared, since a refused teleport must not move the avatar even a
  // little.
  EXPECT_EQ(avatar->GetWorldPosition(), (CGeoVector3{10, 0, 10}));
  EXPECT_TRUE(registryWatch.players.empty());
  EXPECT_TRUE(avatarWatch.figures.empty());

  sim.Spawn<CGdPortalPoint>(CGeoVector3{40, 0, 30})->SetName("Yard", true);
  portal->SetTargetPoint("Yard");
  CGdCommands::DoCmdChangeMap(player->GetId(), gate->GetId());
  const CGeoVector3 at = avatar->GetWorldPosition();
  EXPECT_LE((at.x - 40) * (at.x - 40) + (at.z - 30) * (at.z - 30), 100.0f);
  EXPECT_EQ(registryWatch.players, std::vector<uint32_t>{player->GetId()});
  EXPECT_EQ(avatarWatch.figures, std::vector<uint32_t>{avatar->GetId()});
  // A disabled portal sends nobody.
  portal->Disable();
  // The avatar is put back beside the gate first; otherwise it would still stand at the yard and a
  // teleport there could go unnoticed.
  avatar->SetPosition(CGeoVector3{10, 0, 10});
  CGdCommands::DoCmdChangeMap(player->GetId(), gate->GetId());
  EXPECT_EQ(avatar->GetWorldPosition(), (CGeoVector3{10, 0, 10}));
  player->RemoveListener(&avatarWatch);
  sim.Registry().RemoveListener(&registryWatch);
}

TEST_F(GdJobChainInteractionTest, CoopLootReachesEveryPlayerOfTheTeam) {
  CGtGameSettings settings;
  SGdServices services = GdGetServices();
  services.settings = &settings;
  CGdServicesScope scope(services);
  CReports mateReports, foeReports;
  CGdPlayer* mate = Player(1, &mateReports);
  Player(2, &foeReports);
  // An inventory without room gives the mate an answer unlike the looter's 1, so the two results
  // can't be confused.
  dynamic_cast<CTestTradeRecord*>(mate->GetRPGData())->inventorySize = 0;
  for (uint32_t mode : {kGdGameModeSingle, kGdGameModeCoop}) {
    SCOPED_TRACE(mode);
    settings.SetGameMode(mode);
    // Both lists are emptied for each mode, or the results of the single game would be counted
    // again in the coop round. The player's items are kept on purpose and read after both rounds.
    reports.taken.clear();
    mateReports.taken.clear();
    CTestFigure* corpse = Figure(20, 20, 0);
    corpse->alive = false;
    auto* loot = new CGdAspectLoot(corpse);
    loot->AddLootEntry({100, 3, 32, 0, 0});
    loot->CreateLoot(0);
    CTestFigure* looter = Figure(21, 20, player->GetId());
    CGdCommands::DoCmdGroupLoot(player->GetId(), {looter->GetId()}, corpse->GetId());
    ASSERT_EQ(loot->GetCurrentLooter(), player->GetId());
    CGdCommands::DoCmdLootTake(player->GetId(), corpse->GetId(), 0, 1);
    EXPECT_EQ(reports.taken, std::vector<uint32_t>{1});
    // The mate's full inventory answers 2; the other team hears nothing.
    EXPECT_EQ(mateReports.taken, mode == kGdGameModeCoop ? std::vector<uint32_t>{2} : std::vector<uint32_t>{});
    EXPECT_TRUE(foeReports.taken.empty());
  }
  const auto* own = dynamic_cast<CTestTradeRecord*>(player->GetRPGData());
  EXPECT_EQ(own->GetItemSlot(2, 1).ItemID, 32u) << "one item a game mode";
}

TEST_F(GdJobChainInteractionTest, ASpotIsUnsafeNearAGuardedPointOrWhereADefenderIsFought) {
  // Relations have a direction, so hostility is set both ways.
  sim.Teams().SetRelation(1, 2, kGdRelationHostile);
  sim.Teams().SetRelation(2, 1, kGdRelationHostile);
  const uint32_t me = player->GetId();
  const SGdPoint2 spot{5, 5};
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, me), 1u);
  // A hostile 50 m away guards a point 9 m from the spot.
  CGdFigure* guard = GdTestCreateFighter(2, 55, 5, gdtest::kUnitWolf, 0);
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, me), 1u);
  guard->SetBasePoint(14, 5);
  // The guarded point counts, not where the guard stands: it stays 50 m away throughout. Its point
  // at x 14 is 9 m from the spot and makes it unsafe, and at x 16 it is 11 m off and no longer
  // does.
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, me), 0u);
  guard->SetBasePoint(16, 5);
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, me), 1u) << "11 m off";

  // A hostile 25 m away fighting one of the player's figures near the spot.
  CGdFigure* defender = GdTestCreateFighter(1, 5, 12, gdtest::kUnitWolf, me);
  CGdFigure* stranger = GdTestCreateFighter(3, 40, 40, gdtest::kUnitWolf, 0);
  CGdFigure* attacker = GdTestCreateFighter(2, 5, 30, gdtest::kUnitWolf, 0);
  auto* combat = static_cast<CGdAspectCombat*>(attacker->GetAspect(kGdAspectTypeCombat));
  ASSERT_NE(combat, nullptr);
  const struct {
    const CGdFigure* fought;
    uint32_t safe;
  } cases[] = {{stranger, 1}, {defender, 0}};
  // The stranger comes first, which shows that a hostile 25 m away is no danger merely by fighting
  // someone. The defender comes last, so that fight is still set when the attacker is moved to 35
  // m below.
  for (const auto& c : cases) {
    SGdCombatRecord r;
    r.Target = c.fought->GetTarget();
    r.Rank = 1.0f;
    combat->SetBestCombat(r);
    EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, me), c.safe) << c.fought->GetId();
  }
  // Beyond 30 m the fight does not count.
  attacker->SetPosition(CGeoVector3{5, 0, 40});
  EXPECT_EQ(CGdCommands::IsSpotSafeFromEnemies(spot, me), 1u);
}

TEST_F(GdJobChainInteractionTest, AvatarBehaviourAndControlAreKept) {
  CGdCommands::DoCmdSetAvatarBehaviour(player->GetId(), 2);
  EXPECT_EQ(dynamic_cast<CTestTradeRecord*>(player->GetRPGData())->behaviour, 2);
  CGdCommands::DoCmdSetAvatarBehaviour(999, 3);  // no such player: nothing

  CGdFigure* avatar = GdTestCreateFighter(1, 10, 10, gdtest::kUnitWolf, player->GetId());
  auto* combat = static_cast<CGdAspectCombat*>(avatar->GetAspect(kGdAspectTypeCombat));
  ASSERT_NE(combat, nullptr);
  CGdCommands::DoCmdThirdPersonControl(player->GetId(), avatar->GetId(), 1);
  EXPECT_EQ(combat->GetThirdPersonControl(), 1u);
  // Another player's command changes nothing.
  CGdCommands::DoCmdThirdPersonControl(player->GetId() + 1000, avatar->GetId(), 0);
  EXPECT_EQ(combat->GetThirdPersonControl(), 1u);
  CGdCommands::DoCmdThirdPersonControl(player->GetId(), avatar->GetId(), 0);
  EXPECT_EQ(combat->GetThirdPersonControl(), 0u);
}

TEST_F(GdJobChainInteractionTest, ALeavingPartyIsParkedInAKitAnotherTakesOver) {
  const uint32_t me = player->GetId();
  CTestFigure* avatar = Figure(10, 10, me);
  avatar->SetTask(CGdFigure::kTaskAvatar);
  CTestFigure* hero = Figure(12, 10, me);
  hero->SetTask(CGdFigure::kTaskHero);
  CTestFigure* soldier = Figure(14, 10, me);
  soldier->SetTask(4);
  CTestFigure* stranger = Figure(16, 10, 0);
  // The ids are read now because the avatar, the hero and the player are gone after the
  // conversion, and their pointers may not be used again.
  const uint32_t avatarId = avatar->GetId(), heroId = hero->GetId();
  EXPECT_EQ(CGdCommands::ConvertPlayerToPlayerKit(999), 0);
  EXPECT_EQ(CGdCommands::ConvertPlayerToPlayerKit(me), 1);
  // The converted player no longer exists, and the fixture's destructor would otherwise call it to
  // remove the listeners.
  players.erase(std::find(players.begin(), players.end(), player));
  EXPECT_EQ(CGdPlayerBase::GetPlayerById(me), nullptr);
  EXPECT_EQ(EntityById(avatarId), nullptr);
  EXPECT_EQ(EntityById(heroId), nullptr);
  // The soldier outlives its player: it stays in the world without an owner and carries the kit's
  // name. Avatar and hero are removed instead, and a figure that never belonged to the player gets
  // no kit.
  EXPECT_EQ(soldier->GetOwner(), 0u);
  const auto* kit = static_cast<const CGdAspectPlayerKit*>(soldier->GetAspect(kGdAspectTypePlayerKit));
  ASSERT_NE(kit, nullptr);
  EXPECT_EQ(kit->GetName(), "gd_Test");
  EXPECT_EQ(stranger->GetAspect(kGdAspectTypePlayerKit), nullptr);
  // The kit goes to the next party that asks for it by name.
  CGdPlayer* next = Player(1, nullptr);
  // Taking over matches the name in the kit, gives the figure its new owner and removes the kit
  // aspect, so the same figure can't be claimed by that name a second time.
  next->TransferPlayerKit("gd_Test", 0);
  EXPECT_EQ(soldier->GetOwner(), next->GetId());
  EXPECT_EQ(soldier->GetAspect(kGdAspectTypePlayerKit), nullptr);
}
}  // namespace
