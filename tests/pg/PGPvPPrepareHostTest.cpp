// The LAN versus host room over the real network layer on loopback: places by
// type, the player-type choice, a joiner and a leaver, the start's checks in
// order, the team-ordered game set-ups with short teams filled from closed
// places, and a start that reaches the client.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetJoinPendingSession.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGPvPPrepareHost.h"
#include "resbuild/ResGameDataWriter.h"
#include "support/NetTestKit.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

constexpr const char* kPvPMap = ".\\base\\map\\PVP\\Four.map";

struct SPlace {
  uint32_t type;
  uint32_t fraction;
  uint8_t color;
};

CLogTeamSetup PvPTeams(const std::vector<std::vector<SPlace>>& teams) {
  CLogTeamSetup setup;
  for (size_t t = 0; t < teams.size(); ++t) {
    const uint8_t number = setup.AddTeam("Team" + std::to_string(t + 1), static_cast<uint8_t>(t + 1));
    for (const SPlace& p : teams[t]) setup.TeamGet(number).Slots.push_back({"", p.fraction, p.type, p.color, ""});
  }
  return setup;
}

// North: the host's place (any player, free fraction) and a human place;
// South: a place for a human or a computer and a closed one.
CLogTeamSetup FourPlaces() {
  return PvPTeams({{{kSlotHumanOrComputer, kPGFractionRandom, 0}, {kSlotHuman, kPGFractionClan, 1}},
                   {{kSlotHumanOrComputer, kPGFractionRealm, 2}, {kSlotTypeClosed, kPGFractionPact, 3}}});
}

class PGPvPPrepareHostTest : public PgShellTest {
 protected:
  PGPvPPrepareHostTest() {
    // Player templates, each with a building plan of its own id, so that
    // the records tell their templates apart.
    resbuild::GameData data;
    for (uint32_t id : {46, 56, 57, 58, 108, 127}) {
      resbuild::PlayerTemplate t;
      t.id = id;
      t.buildingPlans.push_back({static_cast<uint16_t>(id), 0});
      data.playerTemplates.push_back(t);
    }
    game.WriteFile(resbuild::DataFile("base", "GameData.cff"), resbuild::GameDataFile(data));
    game.WriteMap("base/map/PVP/Four.map", "four");
    port = NetFreePort();
    pumpAlso = [this] {
      if (client) client->Update();
    };
    Start();
    Frames(2);
    shell->SetConnection(std::make_unique<CNetConnectionDPlay>(u"Host", false, NetTestOptions(port)));
  }
  ~PGPvPPrepareHostTest() override {
    CGUIGameWidget::SetStartHook(nullptr);
    if (clientSession) clientSession->RemoveListener(&clientMessages);
    client.reset();
    Stop();
  }

  CPGMenuLANPvPPrepareHost* Open(const CLogTeamSetup& teams = FourPlaces()) {
    SPGHostSetup setup;
    setup.PlayerName = u"Host";
    setup.SessionName = u"Versus";
    setup.MapPath = kPvPMap;
    setup.TeamSetupIndex = 0;
    setup.TeamSetup = teams;
    room = new CPGMenuLANPvPPrepareHost(&Desktop(), shell.get(), kPGMenuLANPvP, setup);
    Desktop().AddChild(room);
    EXPECT_TRUE(Pump([&] { return room->GetSlots()[0].HostOwn != 0; }));
    return room;
  }
  // A client (into `client`, or the one given) whose player and join data
  // carry the name asks to join: the host's refusal reason, 0 once joined,
  // or -1 without an answer.
  uint32_t Connect(const std::u16string& name) { return Connect(name, client); }
  uint32_t Connect(const std::u16string& name, std::unique_ptr<CNetConnectionDPlay>& into) {
    into = std::make_unique<CNetConnectionDPlay>(name, false, NetTestOptions(port));
    CNetConnectionDPlay* const connection = into.get();
    SPlayerJoinData joinData;
    joinData.Name = name;
    joinData.OwnerId = kPGPvPOwnerValue;
    CBaseMemoryStreamOutput out;
    joinData.Write(out);
    CNetJoinRecorder join;
    CNetJoinPendingSession* pending = connection->Connect(
        "127.0.0.1", port, u"", CBaseMemoryStreamInput(out.GetData(), out.GetSize(), false), false);
    pending->AddListener(&join, "test");
    if (!Pump([&] { return join.succeeded || !join.failed.empty(); })) return ~0u;
    return join.succeeded ? 0u : join.failed.front();
  }
  void JoinClient(const std::u16string& name = u"Guest") {
    ASSERT_EQ(Connect(name), 0u);
    clientSession = client->GetClientSession();
    clientSession->AddListener(&clientMessages, "test");
    ASSERT_TRUE(Pump([&] { return room->GetSlots()[1].Info.State == kSlotTaken; }));
    // The table the host sent with the join may have come before the
    // listener: ask for it, as a client room does.
    Pump([&] { return Heard(kNetMsgSlotInfo) >= 4; }, std::chrono::milliseconds(300));
    clientMessages.received.clear();
    PGSendSlotRequest(*clientSession, room->GetJoinedSession()->GetLocalPlayerId());
    ASSERT_TRUE(Pump([&] { return Heard(kNetMsgSlotInfo) >= 4; }));
  }
  size_t Heard(uint16_t kind) const {
    return static_cast<size_t>(std::count_if(clientMessages.received.begin(), clientMessages.received.end(),
                                             [&](const SNetReceived& r) { return r.kind == kind; }));
  }
  CUIMessageBoxDialog* Box() const {
    for (CUIWidget* child : room->GetChildren()) {
      if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) return box;
    }
    return nullptr;
  }

  uint16_t port = 0;
  CPGMenuLANPvPPrepareHost* room = nullptr;
  std::unique_ptr<CNetConnectionDPlay> client;
  CNetJoinedSession* clientSession = nullptr;
  CNetSessionRecorder clientMessages;
};

}  // namespace

TEST_F(PGPvPPrepareHostTest, PlacesByTypeAJoinerAndALeaverWhosePlaceReopensToAnyPlayer) {
  Open();
  CBaseMemoryStreamOutput published;
  shell->GetConnection()->GetApplicationData(published);
  SSessionInfo info;
  CBaseMemoryStreamInput in(published.GetData(), published.GetSize(), false);
  info.Read(in);
  EXPECT_EQ(info.GameMode, kPGGameModePvP);
  EXPECT_EQ(info.MapPath, kPvPMap);

  std::vector<SPlayerSlot>& slots = room->GetSlots();
  ASSERT_EQ(slots.size(), 4u);
  ASSERT_EQ(room->GetPlayerTypeChoices().size(), 3u);
  EXPECT_EQ(room->GetPlayerTypeChoices()[0].second, kSlotTypeClosed);
  // The host's place: its name, ready, its team a choice.
  EXPECT_EQ(slots[0].Info.GetName(), u"Host");
  EXPECT_EQ(slots[0].Info.Ready, 1u);
  EXPECT_NE(dynamic_cast<CUIDropDown*>(slots[0].TeamCell), nullptr);
  EXPECT_EQ(slots[1].NameCell->GetText(), GetLocalizedText("PGPlayerTypeHuman"));
  EXPECT_EQ(slots[1].TeamCell->GetText(), u"Team1");
  EXPECT_EQ(slots[2].Info.GetName(), GetLocalizedText("PGPlayerTypeHuman"));  // the choice's Human entry
  EXPECT_NE(dynamic_cast<CUIDropDown*>(slots[2].NameCell), nullptr);
  EXPECT_EQ(slots[3].Info.State, kSlotClosed);
  EXPECT_EQ(slots[3].StatusCell->GetText(), GetLocalizedText("PGPlayerStateReady"));

  // A name from a peer is shown without the direction marks that would turn
  // the row round.
  JoinClient(u"Gu\u202Eest\u2066");
  const uint32_t guest = clientSession->GetLocalPlayerId();
  EXPECT_EQ(slots[1].Info.PlayerId, guest);
  EXPECT_EQ(slots[1].NameCell->GetText(), u"Guest");
  EXPECT_EQ(slots[1].Info.GetName(), u"Guest");
  EXPECT_EQ(slots[1].Info.OwnerId, kPGPvPOwnerValue);
  EXPECT_EQ(dynamic_cast<CUIDropDown*>(slots[1].TeamCell), nullptr);  // only the host's own team is its choice

  // The guest leaves: on the LAN its place is open to any player.
  clientSession->RemoveListener(&clientMessages);
  clientSession = nullptr;
  client.reset();
  ASSERT_TRUE(Pump([&] { return slots[1].Info.PlayerId == 0; }));
  EXPECT_EQ(slots[1].Info.Type, kSlotHumanOrComputer);
  EXPECT_EQ(slots[1].Info.State, kSlotOpen);
  EXPECT_NE(dynamic_cast<CUIDropDown*>(slots[1].NameCell), nullptr);
  EXPECT_EQ(slots[1].Info.GetName(), GetLocalizedText("PGPlayerTypeHuman"));
  EXPECT_EQ(slots[1].TeamCell->GetText(), u"Team1");
}

// A joiner whose name is a present player's once the lists have dropped its
// marks or invisible spaces would look the same in every list: it is refused
// (4) as that very name is, while a name that differs in letter case joins.
TEST_F(PGPvPPrepareHostTest, AJoinerNamedAsAPresentPlayerWithMarksAddedIsRefused) {
  Open();
  std::vector<SPlayerSlot>& slots = room->GetSlots();
  for (const char16_t* name : {u"Host\u200E", u"\u202AHo\u061Cst\u202C", u"\u2067Host\u2069", u"Host\u200B",
                               u"H\u200Cos\u200Dt", u"\uFEFFHo\u2060st"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(name)));
    EXPECT_EQ(Connect(name), 4u);
  }
  client.reset();
  EXPECT_EQ(slots[1].Info.State, kSlotOpen);
  JoinClient(u"host\u200E");
  EXPECT_EQ(slots[1].Info.GetName(), u"host");
  // A joiner is held against every present player, not the host alone.
  std::unique_ptr<CNetConnectionDPlay> second;
  pumpAlso = [&] {
    client->Update();
    second->Update();
  };
  EXPECT_EQ(Connect(u"\u200Fhost", second), 4u);
  pumpAlso = [this] { client->Update(); };
}

TEST_F(PGPvPPrepareHostTest, ThePlayerTypeChoiceChangesTheRowAndReachesTheClient) {
  Open();
  JoinClient();
  SPlayerSlot& slot = room->GetSlots()[2];
  auto* drop = dynamic_cast<CUIDropDown*>(slot.NameCell);
  ASSERT_NE(drop, nullptr);
  clientMessages.received.clear();

  drop->SetSelectedIndex(2);  // Computer
  EXPECT_EQ(slot.Info.Type, kSlotComputer);
  EXPECT_EQ(slot.Info.State, kSlotTaken);
  EXPECT_EQ(slot.Info.Ready, 1u);
  EXPECT_EQ(slot.Info.GetName(), GetLocalizedText("PGPlayerTypeComputer"));
  EXPECT_EQ(slot.StatusCell->GetText(), GetLocalizedText("PGPlayerStateReady"));
  EXPECT_NE(dynamic_cast<CUIDropDown*>(slot.TeamCell), nullptr);
  EXPECT_NE(dynamic_cast<CUIDropDown*>(slot.ColorCell), nullptr);
  EXPECT_EQ(dynamic_cast<CUIDropDown*>(slot.FractionCell), nullptr);  // the map fixed its fraction
  // The replaced cells wait for the next update: the drop-down's event still runs.
  EXPECT_EQ(room->GetDeferredDeleteCount(), 2u);
  Frame();
  EXPECT_EQ(room->GetDeferredDeleteCount(), 0u);
  // Its team is the host's to choose.
  auto* team = dynamic_cast<CUIDropDown*>(slot.TeamCell);
  team->SetSelectedIndex(0);
  EXPECT_EQ(slot.Info.Team, room->GetTeamNames()[0].Number);
  // Humans may take one place fewer now.
  EXPECT_EQ(room->CountHumanSlots(), 2u);

  drop->SetSelectedIndex(0);  // Closed
  EXPECT_EQ(slot.Info.State, kSlotClosed);
  EXPECT_EQ(slot.Info.Ready, 1u);
  drop->SetSelectedIndex(1);  // Human
  EXPECT_EQ(slot.Info.State, kSlotOpen);
  EXPECT_EQ(slot.Info.Ready, 0u);
  EXPECT_EQ(slot.StatusCell->GetText(), GetLocalizedText("PGPlayerStateNotReady"));
  ASSERT_TRUE(Pump([&] { return Heard(kNetMsgSlotInfo) >= 4; }));
  std::vector<uint32_t> states;
  for (const SNetReceived& r : clientMessages.received) {
    if (r.kind != kNetMsgSlotInfo) continue;
    SPlayerSlotInfo heard;
    CBaseMemoryStreamInput in(r.payload.data(), static_cast<uint32_t>(r.payload.size()), false);
    heard.Read(in);
    EXPECT_EQ(heard.SlotIndex, 2u);
    states.push_back(heard.State);
  }
  EXPECT_EQ(states, (std::vector<uint32_t>{kSlotTaken, kSlotTaken, kSlotClosed, kSlotOpen}));
}

TEST_F(PGPvPPrepareHostTest, TheStartChecksInOrder) {
  Open();
  std::vector<SPlayerSlot>& slots = room->GetSlots();
  const struct {
    const char* what;
    std::function<void()> change;
    const char* warning;
  } cases[] = {
      {"an open place", [] {}, "MBMessageOpenSlots"},
      {"a human not ready",
       [&] {
         slots[1].Info.State = kSlotTaken;
         slots[1].Info.PlayerId = 99;
         slots[2].Info.State = kSlotTaken;
         slots[2].Info.Type = kSlotComputer;
         slots[2].Info.Ready = 1;
       },
       "MBMessageNotReady"},
      {"team mates of one colour",
       [&] {
         slots[1].Info.Ready = 1;
         slots[1].Info.Color = 0;
       },
       "MBMessageDuplicateColors"},
      {"a closed place shares a colour", [&] { slots[1].Info.Color = 3; }, nullptr},
      {"every player in one team", [&] { slots[2].Info.Team = slots[0].Info.Team; },
       "PGSkrmshPrepareErrorReasonNoEnemys"},
      {"a team over its places",
       [&] {
         slots[3].Info.Type = kSlotComputer;
         slots[3].Info.Color = 4;
       },
       "MBMessageTooManyPlayers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    const bool passed = room->CheckStart();
    CUIMessageBoxDialog* box = Box();
    EXPECT_EQ(passed, c.warning == nullptr);
    if (c.warning) {
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->GetMessage(), GetLocalizedText(c.warning));
      box->Close(kMessageBoxOk);
      Frames(1);
    } else {
      EXPECT_EQ(box, nullptr);
    }
  }
}

TEST_F(PGPvPPrepareHostTest, StartsTheClientWithItsEntryAndGoesBackToTheBrowserAfterwards) {
  Open();
  JoinClient();
  const uint32_t guest = clientSession->GetLocalPlayerId();
  const uint32_t hostId = room->GetJoinedSession()->GetLocalPlayerId();
  SPlayerSlotInfo ready = room->GetSlots()[1].Info;
  ready.Ready = 1;
  PGSendSlotInfo(*clientSession, hostId, ready);
  ASSERT_TRUE(Pump([&] { return room->GetSlots()[1].Info.Ready == 1; }));
  auto* drop = dynamic_cast<CUIDropDown*>(room->GetSlots()[2].NameCell);
  ASSERT_NE(drop, nullptr);
  drop->SetSelectedIndex(2);  // a computer opponent

  SGameSetup started;
  CGUIGameWidget::SetStartHook([&](CGUIGameWidget&, const SGUIGameStart& start) { started = *start.setup; });
  clientMessages.received.clear();
  room->OnStartClicked(nullptr, nullptr);
  EXPECT_EQ(started.GameMode, kPGGameModePvP);
  EXPECT_EQ(started.LocalPlayer, hostId);
  EXPECT_FALSE(room->IsVisible());
  // Team 1 (host and guest), then team 2 (the computer; the closed place fills it).
  ASSERT_EQ(started.Players.size(), 4u);
  const uint8_t north = room->GetTeamNames()[0].Number;
  const uint8_t south = room->GetTeamNames()[1].Number;
  EXPECT_EQ(started.Players[0].Team, north);
  EXPECT_EQ(started.Players[1].Team, north);
  EXPECT_EQ(started.Players[2].Team, south);
  EXPECT_EQ(started.Players[3].Team, south);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(started.Players[i].TeamPosition, i % 2);
  // Session ids count from 1: the places without a player take ids nobody has.
  std::set<uint32_t> ids;
  for (const SGameSetupPlayer& p : started.Players) ids.insert(p.GlobalPlayer);
  EXPECT_EQ(ids.size(), 4u);

  ASSERT_TRUE(Pump([&] { return Heard(kNetMsgGameStart) == 1; }));
  for (const SNetReceived& r : clientMessages.received) {
    if (r.kind != kNetMsgGameStart) continue;
    EXPECT_EQ(r.sender, hostId);
    SPlayerStartEntry entry;
    CBaseMemoryStreamInput in(r.payload.data(), static_cast<uint32_t>(r.payload.size()), false);
    entry.Read(in);
    EXPECT_EQ(entry.PlayerId, guest);
    EXPECT_EQ(entry.Setup.LocalPlayer, guest);
    EXPECT_EQ(entry.Setup.Seed, started.Seed);
    EXPECT_EQ(entry.Setup.Players.size(), 4u);
  }

  room->OnGameWidgetClosed(room->GetGameWidget(), nullptr);
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
  EXPECT_EQ(shell->GetConnection()->GetHostSession(), nullptr);
}

// A person's few changes a second each go to the others at once; a client
// flooding its place gets its last wish relayed once its window ends, not a
// copy per message, and a flood of table requests the table once.
TEST_F(PGPvPPrepareHostTest, AFloodOfPlaceWishesIsRelayedAsItsLastWishOncePerWindow) {
  Open();
  JoinClient();
  const uint32_t hostId = room->GetJoinedSession()->GetLocalPlayerId();
  const SPlayerSlot& mine = room->GetSlots()[1];
  SPlayerSlotInfo wish = mine.Info;
  clientMessages.received.clear();
  const auto heardPlace = [&](uint32_t index) {
    std::vector<SPlayerSlotInfo> heard;
    for (const SNetReceived& r : clientMessages.received) {
      if (r.kind != kNetMsgSlotInfo) continue;
      SPlayerSlotInfo info;
      CBaseMemoryStreamInput in(r.payload.data(), static_cast<uint32_t>(r.payload.size()), false);
      info.Read(in);
      if (info.SlotIndex == index) heard.push_back(info);
    }
    return heard;
  };
  for (uint32_t ready : {1u, 0u, 1u}) {
    wish.Ready = ready;
    PGSendSlotInfo(*clientSession, hostId, wish);
    ASSERT_TRUE(Pump([&] { return !heardPlace(1).empty() && heardPlace(1).back().Ready == ready; }));
    EXPECT_EQ(mine.Info.Ready, ready);
  }
  EXPECT_EQ(heardPlace(1).size(), 3u);

  constexpr int kFlood = 2000;
  const uint8_t last = (kFlood - 1) % 8;
  ASSERT_NE(mine.Info.Color, last);
  clientMessages.received.clear();
  const float start = CBaseTimer::Instance()->GetTime();
  for (int i = 0; i < kFlood; ++i) {
    wish.Color = static_cast<uint8_t>(i % 8);
    PGSendSlotInfo(*clientSession, hostId, wish);
    if (i % 100 == 0) PGSendSlotRequest(*clientSession, hostId);
  }
  ASSERT_TRUE(Pump([&] { return !heardPlace(1).empty() && heardPlace(1).back().Color == last; }));
  EXPECT_EQ(mine.Info.Color, last);
  EXPECT_FALSE(heardPlace(0).empty()) << "the table came";
  EXPECT_FALSE(heardPlace(3).empty());
  // Every window sent at most its budget (the first window partly spent).
  const float seconds = CBaseTimer::Instance()->GetTime() - start;
  const size_t windows = static_cast<size_t>(seconds / CPGMultiplayerHostBase::kRelayWindowSeconds) + 2;
  EXPECT_LE(Heard(kNetMsgSlotInfo), windows * CPGMultiplayerHostBase::kRelaysPerWindow * 4)
      << seconds << " s";
  EXPECT_LE(heardPlace(1).size(), windows * CPGMultiplayerHostBase::kRelaysPerWindow);
}

struct SBucketCase {
  const char* what;
  std::vector<std::vector<SPlace>> teams;
  std::vector<size_t> bucketSizes;  // after filling
  size_t closedLeft;
};

class PGPvPGameSetupTest : public PGPvPPrepareHostTest, public ::testing::WithParamInterface<SBucketCase> {};

TEST_P(PGPvPGameSetupTest, TeamsInOrderShortOnesFilledFromClosedPlaces) {
  const SBucketCase& c = GetParam();
  Open(PvPTeams(c.teams));
  room->BuildGameSetups();
  std::vector<size_t> sizes;
  for (const auto& [team, players] : room->GetTeamBuckets()) sizes.push_back(players.size());
  EXPECT_EQ(sizes, c.bucketSizes);
  EXPECT_EQ(room->GetClosedList().size(), c.closedLeft);
  const std::vector<SPlayerStartEntry>& entries = room->GetStartList();
  ASSERT_EQ(entries.size(), room->GetSlots().size());
  const std::vector<SGameSetupPlayer>& players = entries[0].Setup.Players;
  for (const SPlayerStartEntry& entry : entries) {
    EXPECT_EQ(entry.Setup.Seed, entries[0].Setup.Seed);
    EXPECT_EQ(entry.Setup.GameMode, kPGGameModePvP);
    ASSERT_EQ(entry.Setup.Players.size(), players.size());
    for (size_t i = 0; i < players.size(); ++i) EXPECT_EQ(entry.Setup.Players[i].GlobalPlayer, players[i].GlobalPlayer);
  }
  // Ordered by team, positions counted within each team, no random fraction left.
  for (size_t i = 1; i < players.size(); ++i) EXPECT_LE(players[i - 1].Team, players[i].Team);
  for (size_t i = 0; i < players.size(); ++i) {
    const uint8_t expected = i == 0 || players[i - 1].Team != players[i].Team ? 0 : players[i - 1].TeamPosition + 1;
    EXPECT_EQ(players[i].TeamPosition, expected);
    EXPECT_NE(players[i].Fraction, kPGFractionRandom);
  }
  EXPECT_NE(room->GetSlots()[0].Info.Fraction, kPGFractionRandom);  // the pick stays in the place
  // A place without a player plays under its index + 1 (the host, id 1, holds the first).
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_EQ(entries[i].Setup.LocalPlayer, i + 1);
}

constexpr SPlace kAny{kSlotHumanOrComputer, kPGFractionRandom, 0};
constexpr SPlace kClosed{kSlotTypeClosed, kPGFractionRealm, 0};
constexpr SPlace kCpu{kSlotComputer, kPGFractionPact, 0};

INSTANTIATE_TEST_SUITE_P(
    Buckets, PGPvPGameSetupTest,
    ::testing::Values(SBucketCase{"two teams of four, two of the first closed",
                                  {{kAny, kAny, kClosed, kClosed}, {kCpu, kCpu, kCpu, kCpu}},
                                  {4, 4},
                                  0},
                      SBucketCase{"three, three and two, one closed",
                                  {{kAny, kCpu, kClosed}, {kCpu, kCpu, kCpu}, {kCpu, kCpu}},
                                  {2, 3, 2},
                                  1}));
