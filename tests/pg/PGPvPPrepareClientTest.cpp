// The LAN versus client room over the real network layer on loopback, against
// a host the test plays: every place listed with its team (the number until
// the host names it), the own team and readiness as choices that go to the
// host with the versus owner value, and the start with the host's entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "base/CnkFileOutput.h"
#include "base/StringConversion.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetEnumeratedSession.h"
#include "pg/PGLANPrepareClient.h"
#include "pg/PGMultiplayerTexts.h"
#include "support/NetTestKit.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIListView.h"

namespace {

// The constructor writes the map to this same path below the test's folder, and Join names it in
// the session info. The two must agree for the room to find its places.
constexpr const char* kVersusMap = ".\\base\\map\\PVP\\Four.map";

class PGPvPPrepareClientTest : public PgShellTest {
 protected:
  // The map gets two teams of two places. The colors run on across them: 0 and 1 for the first
  // team, 2 and 3 for the second. The last place of the second team is the computer that the test
  // finds at index 3.
  PGPvPPrepareClientTest() {
    for (uint8_t t = 1; t <= 2; ++t) {
      // The team is fetched by the number AddTeam returns, not by t, as the list gives out its own
      // numbers.
      const uint8_t number = teams.AddTeam(t == 1 ? "North" : "South", t);
      std::vector<SLogTeamSlot>& places = teams.TeamGet(number).Slots;
      places.push_back({"", kPGFractionRandom, kSlotHumanOrComputer, static_cast<uint8_t>(2 * t - 2), ""});
      places.push_back({"", kPGFractionClan, t == 1 ? kSlotHuman : kSlotComputer, static_cast<uint8_t>(2 * t - 1), ""});
    }
    const std::string map = game.Tmp().Path() + "/base/map/PVP/Four.map";
    std::filesystem::create_directories(std::filesystem::path(map).parent_path());
    CCnkFileOutput out(map, 0, 1, false);
    CLogTeamSetupList list;
    list.Add(teams);
    list.Save(out);
    EXPECT_TRUE(out.Close());
    // Host and client are both built with this port, which is how they meet on loopback.
    port = NetFreePort();
    // Both ends run in one thread, so the host must be updated while Pump waits for the client, or
    // it would not answer. It is null until Join, hence the check.
    pumpAlso = [this] {
      if (host) host->Update();
    };
    Start();
    Frames(2);
    shell->SetConnection(std::make_unique<CNetConnectionDPlay>(u"Guest", false, NetTestOptions(port)));
  }
  // The hook goes first, since it refers to locals of the test that have ended by now. The
  // recorder is taken off while the host session can still be used, which is before the host is
  // reset.
  ~PGPvPPrepareClientTest() override {
    CGUIGameWidget::SetStartHook(nullptr);
    if (hostSession) hostSession->RemoveListener(&heard);
    host.reset();
    Stop();
  }

  // A failed ASSERT leaves just this method and not the test, so room stays null and the caller
  // has to check it.
  void Join() {
    host = std::make_unique<CNetConnectionDPlay>(u"Host", false, NetTestOptions(port));
    SSessionInfo info;
    info.MapPath = kVersusMap;
    info.TeamSetupIndex = 0;
    info.GameMode = kPGGameModePvP;
    CBaseMemoryStreamOutput infoBytes, joinBytes;
    info.Write(infoBytes);
    SPlayerJoinData().Write(joinBytes);
    hostSession = host->StartHost(u"Versus", u"", 4, CBaseMemoryStreamInput(infoBytes.GetData(), infoBytes.GetSize(), false),
                                  CBaseMemoryStreamInput(joinBytes.GetData(), joinBytes.GetSize(), false));
    ASSERT_NE(hostSession, nullptr);
    hostSession->AddListener(&heard, "test");
    CNetConnection* connection = shell->GetConnection();
    ASSERT_TRUE(connection->EnumSessions("", "", false));
    // Sessions are found over the network, so the list fills some time after the request and has
    // to be waited for.
    ASSERT_TRUE(Pump([&] { return !connection->GetEnumeratedSessions().empty(); }));
    SLANClientSetup setup;
    setup.Session = connection->FindEnumeratedSession(connection->GetEnumeratedSessions().at(0).session->GetInstance());
    setup.PlayerName = u"Guest";
    setup.OwnerValue = kPGPvPOwnerValue;
    room = new CPGMenuLANPvPPrepareClient(&Desktop(), setup, shell.get(), kPGMenuLANPvP);
    Desktop().AddChild(room);
  }
  // The messages are decoded anew on each call and returned in order of arrival, so the result
  // grows as long as the test pumps.
  std::vector<SPlayerSlotInfo> PlacesHeard() const {
    std::vector<SPlayerSlotInfo> out;
    for (const SNetReceived& r : heard.received) {
      if (r.kind != kNetMsgSlotInfo) continue;
      CBaseMemoryStreamInput in(r.payload.data(), static_cast<uint32_t>(r.payload.size()), false);
      out.emplace_back().Read(in);
    }
    return out;
  }
  size_t Heard(uint16_t kind) const {
    return static_cast<size_t>(std::count_if(heard.received.begin(), heard.received.end(),
                                             [&](const SNetReceived& r) { return r.kind == kind; }));
  }

  CLogTeamSetup teams;
  uint16_t port = 0;
  std::unique_ptr<CNetConnectionDPlay> host;
  CNetJoinedSession* hostSession = nullptr;
  CNetSessionRecorder heard;
  CPGMenuLANPvPPrepareClient* room = nullptr;
};

}  // namespace

TEST_F(PGPvPPrepareClientTest, ListsEveryPlaceWithItsTeamAndSendsTheOwnChoicesToTheHost) {
  Join();
  ASSERT_NE(room, nullptr);
  // The room asks for the table by itself. The host played here does not reply on its own, so the
  // places are sent by hand further down.
  ASSERT_TRUE(Pump([&] { return Heard(kNetMsgSlotRequest) == 1; }));
  std::vector<SPlayerSlot>& slots = room->GetSlots();
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_EQ(room->GetMenuId(), kPGMenuLANPvPPrepareClient);
  EXPECT_EQ(room->GetClientSetup().MapPath, kVersusMap);
  // The computer place has a row; team cells show the number until the host names them.
  EXPECT_GE(slots[3].RowId, 0);
  EXPECT_EQ(slots[3].NameCell->GetText(), GetLocalizedText("PGPlayerTypeComputer"));
  const uint8_t south = teams.GetTeams().back().Number;
  EXPECT_EQ(slots[2].TeamCell->GetText(), AnsiToWide(std::to_string(south)));

  // Teams are counted from the end of the list, so entries ahead of the two added here would do no
  // harm.
  const uint8_t north = teams.GetTeams()[teams.GetTeamCount() - 2].Number;
  const uint32_t self = room->GetJoinedSession()->GetLocalPlayerId();
  const uint32_t hostId = hostSession->GetLocalPlayerId();
  for (uint32_t i = 0; i < 4; ++i) {
    SPlayerSlotInfo info;
    info.SlotIndex = i;
    // Place 0 is the host, 1 the client, 2 stays open and 3 is the computer. The client's own
    // place is sent as not ready, so choosing ready later is a real change.
    info.PlayerId = i == 0 ? hostId : i == 1 ? self : 0;
    // The host's names drop what a chat line drops.
    info.SetName(i == 3 ? u"So\u202Eme\u200Bone\u2066" : u"Someone");
    info.State = i < 2 || i == 3 ? kSlotTaken : kSlotOpen;
    info.Type = i == 3 ? kSlotComputer : kSlotHuman;
    info.Fraction = i == 1 ? kPGFractionClan : kPGFractionRealm;
    info.Team = i < 2 ? north : south;
    info.Color = static_cast<uint8_t>(i);
    info.Ready = i != 1 ? 1 : 0;
    PGSendSlotInfo(*hostSession, self, info);
  }
  // Place 3 is sent last, so once its team has a name the earlier places have arrived as well.
  ASSERT_TRUE(Pump([&] { return slots[3].TeamCell->GetText() == u"South"; }));
  EXPECT_EQ(slots[1].NameCell->GetText(), u"Guest");  // the session's name counts
  EXPECT_EQ(slots[3].NameCell->GetText(), u"Someone");
  // The host's info set no owner value, so the room has put it into its own place itself.
  EXPECT_EQ(slots[1].Info.OwnerId, kPGPvPOwnerValue);
  EXPECT_EQ(slots[0].TeamCell->GetText(), u"North");
  auto* team = dynamic_cast<CUIDropDown*>(slots[1].TeamCell);
  auto* status = dynamic_cast<CUIDropDown*>(slots[1].StatusCell);
  ASSERT_NE(team, nullptr);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(team->GetSelectedIndex(), 0);
  // Just the player's own team is a choice; the host's place shows plain text.
  EXPECT_EQ(dynamic_cast<CUIDropDown*>(slots[0].TeamCell), nullptr);

  team->SetSelectedIndex(1);
  status->SetSelectedIndex(1);
  // Each choice sends the whole place at once, so two choices make two messages. The first already
  // carries the new team, and the second carries the team and the readiness.
  ASSERT_TRUE(Pump([&] { return PlacesHeard().size() == 2; }));
  const SPlayerSlotInfo last = PlacesHeard().back();
  EXPECT_EQ(last.SlotIndex, 1u);
  EXPECT_EQ(last.Team, south);
  EXPECT_EQ(last.Ready, 1u);
  EXPECT_EQ(last.OwnerId, kPGPvPOwnerValue);
  EXPECT_EQ(PlacesHeard().front().Team, south);

  uint32_t startedLocal = 0;
  std::vector<std::string> startedNames;
  // The hook writes into these locals by reference, which is why the fixture's destructor clears
  // it.
  CGUIGameWidget::SetStartHook([&](CGUIGameWidget&, const SGUIGameStart& start) {
    startedLocal = start.setup->LocalPlayer;
    for (const SGameSetupPlayer& player : start.setup->Players) startedNames.push_back(player.Name);
  });
  SPlayerStartEntry entry;
  entry.PlayerId = self;
  entry.Setup.LocalPlayer = self;
  entry.Setup.GameMode = kPGGameModePvP;
  // The game's chat names its senders as the start's players are named.
  entry.Setup.Players.emplace_back(WideToUtf8(u"\u202EHo\u200Fst\u2066\uFEFF"), hostId, 1, north, 0, kPGFractionRealm,
                                   kSlotHuman, CRPGData());
  entry.Setup.Players.emplace_back("Guest", self, 2, north, 1, kPGFractionClan, kSlotHuman, CRPGData());
  PGSendGameStart(*hostSession, self, entry);
  ASSERT_TRUE(Pump([&] { return startedLocal == self; }));
  EXPECT_EQ(startedNames, (std::vector<std::string>{"Host", "Guest"}));
  EXPECT_FALSE(room->IsVisible());
  // The end of the game is reported by hand. The room then leads back to the menu that Join gave
  // it as its last argument.
  room->OnGameWidgetClosed(room->GetGameWidget(), nullptr);
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
}
