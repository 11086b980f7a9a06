// The LAN cooperative client room over the real network layer on loopback,
// against a host the test plays: it joins the listed session, builds the
// places from the map the session names, mirrors the host's places, sends its
// readiness to the host alone, starts with the host's entry and goes back to
// the browser; a session naming a map it may not open is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "base/CnkFileOutput.h"
#include "base/DbgLogger.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetEnumeratedSession.h"
#include "pg/PGLANPrepareClient.h"
#include "pg/PGMultiplayerTexts.h"
#include "support/NetTestKit.h"
#include "support/PgSessionFakes.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

// Written the way a session names a map, with a leading dot and backslashes. The fixture stores
// the same map under its temporary folder as base/map/Coop/Two.map, so the two have to change
// together.
constexpr const char* kClientMap = ".\\base\\map\\Coop\\Two.map";

// The shell holds the client's connection and the test holds the host's, both on one port. The map
// is on disk before the shell starts, and Join then opens the session and the room. Since nothing
// arrives unless both ends are updated, the tests wait with Pump instead of checking right after a
// send.
class PGCoopPrepareClientTest : public PgShellTest {
 protected:
  PGCoopPrepareClientTest() {
    teams = CLogTeamSetup();
    const uint8_t number = teams.AddTeam("Heroes", 1);
    std::vector<SLogTeamSlot>& places = teams.TeamGet(number).Slots;
    // The order matters: places 0 and 1 are for humans, 2 is closed and 3 belongs to the computer.
    // SendPlace derives the type from these indexes, and the guest's fraction can be chosen
    // because place 1 is the random one.
    places.push_back({"", kPGFractionClan, kSlotHuman, 0, ""});
    places.push_back({"", kPGFractionRandom, kSlotHuman, 1, ""});
    places.push_back({"", kPGFractionRealm, kSlotTypeClosed, 2, ""});
    places.push_back({"", kPGFractionPact, kSlotComputer, 2, ""});
    const std::string map = game.Tmp().Path() + "/base/map/Coop/Two.map";
    std::filesystem::create_directories(std::filesystem::path(map).parent_path());
    CCnkFileOutput out(map, 0, 1, false);
    CLogTeamSetupList list;
    list.Add(teams);
    list.Save(out);
    // Closing completes the file before a room can read it. EXPECT is used because the ASSERT
    // macros return from the function and do not compile in a constructor.
    EXPECT_TRUE(out.Close());
    port = NetFreePort();
    pumpAlso = [this] {
      // The host exists from Join onwards, while frames already run before that.
      if (host) host->Update();
    };
    Start();
    Frames(2);
    shell->SetConnection(std::make_unique<CNetConnectionDPlay>(u"Guest", false, NetTestOptions(port)));
  }
  ~PGCoopPrepareClientTest() override {
    CGUIGameWidget::SetStartHook(nullptr);
    // The recorder is taken off while the session still exists. A test that has ended the session
    // itself must have set the pointer to null.
    if (hostSession) hostSession->RemoveListener(&heard);
    host.reset();
    Stop();
  }

  // Hosts a session naming the map and opens the client room on it.
  CPGMenuLANCoopPrepareClient* Join(const std::string& mapPath, CNetConnectionListenerDPlay* gate = nullptr) {
    host = std::make_unique<CNetConnectionDPlay>(u"Host", false, NetTestOptions(port));
    // Has to listen before the session opens, because it answers the join request that the room
    // sends later.
    if (gate) host->AddListener(gate, "test");
    SSessionInfo info;
    info.MapPath = mapPath;
    info.TeamSetupIndex = 0;
    info.GameMode = kPGGameModeCoop;
    CBaseMemoryStreamOutput infoBytes, joinBytes;
    info.Write(infoBytes);
    SPlayerJoinData().Write(joinBytes);
    hostSession = host->StartHost(u"Coop", u"", 4, CBaseMemoryStreamInput(infoBytes.GetData(), infoBytes.GetSize(), false),
                                  CBaseMemoryStreamInput(joinBytes.GetData(), joinBytes.GetSize(), false));
    EXPECT_NE(hostSession, nullptr);
    // ASSERT cannot be used in a function that returns a value, so a failure comes back as null
    // and the tests assert on the result.
    if (!hostSession) return nullptr;
    hostSession->AddListener(&heard, "test");
    CNetConnection* connection = shell->GetConnection();
    EXPECT_TRUE(connection->EnumSessions("", "", false));
    // The search for sessions answers over the network, so the list stays empty until both sides
    // have been updated for a while.
    EXPECT_TRUE(Pump([&] { return !connection->GetEnumeratedSessions().empty(); }));
    SLANClientSetup setup;
    setup.Session = connection->FindEnumeratedSession(connection->GetEnumeratedSessions().at(0).session->GetInstance());
    setup.PlayerName = u"Guest";
    // The menu id is where the room leads back to, after a refusal as well as after a game.
    room = new CPGMenuLANCoopPrepareClient(&Desktop(), setup, shell.get(), kPGMenuLANPvP);
    Desktop().AddChild(room);
    return room;
  }
  void SendPlace(uint32_t to, uint32_t index, uint32_t player, uint32_t state, uint32_t ready, const char16_t* name) {
    SPlayerSlotInfo info;
    info.SlotIndex = index;
    info.PlayerId = player;
    info.SetName(name);
    info.State = state;
    // Repeats the types of the places in the map, by index. The state is passed separately, so a
    // human place can be sent as taken or as closed.
    info.Type = index == 3 ? kSlotComputer : index == 2 ? kSlotTypeClosed : kSlotHuman;
    info.Fraction = teams.GetTeams().back().Slots[index].Fraction;
    // Using the index as the colour gives the four places different colours.
    info.Color = static_cast<uint8_t>(index);
    info.Ready = ready;
    PGSendSlotInfo(*hostSession, to, info);
  }
  // Searches the room's own children, where the refusals appear. The message about a session that
  // ends during a game hangs on the desktop and is found by DesktopBox.
  CUIMessageBoxDialog* Box() const {
    for (CUIWidget* child : room->GetChildren()) {
      if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) return box;
    }
    return nullptr;
  }
  CUIMessageBoxDialog* DesktopBox() {
    for (CUIWidget* child : Desktop().GetChildren()) {
      if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) return box;
    }
    return nullptr;
  }
  // Counts all messages of the kind since the session opened, as the recorder is not cleared in
  // these tests. A count of 1 therefore also says that nothing was sent twice, and 0 that nothing
  // was sent at all.
  size_t Heard(uint16_t kind) const {
    return static_cast<size_t>(std::count_if(heard.received.begin(), heard.received.end(),
                                             [&](const SNetReceived& r) { return r.kind == kind; }));
  }

  CLogTeamSetup teams;
  uint16_t port = 0;
  std::unique_ptr<CNetConnectionDPlay> host;
  // Belongs to the host connection, so it must be set to null when the host is reset.
  CNetJoinedSession* hostSession = nullptr;
  CNetSessionRecorder heard;
  CPGMenuLANCoopPrepareClient* room = nullptr;
};

}  // namespace

TEST_F(PGCoopPrepareClientTest, MirrorsTheHostsPlacesAndStartsWithIt) {
  ASSERT_NE(Join(kClientMap), nullptr);
  // Once joined, the room asks the host for the table of places, and does so a single time.
  ASSERT_TRUE(Pump([&] { return Heard(kNetMsgSlotRequest) == 1; }));
  // A reference, not a copy: the conditions given to Pump below see the places change as messages
  // arrive.
  const std::vector<SPlayerSlot>& slots = room->GetSlots();
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_EQ(room->GetClientSetup().MapPath, kClientMap);
  EXPECT_EQ(slots[3].RowId, -1);  // the computer place plays along unlisted
  const uint32_t self = room->GetJoinedSession()->GetLocalPlayerId();
  const uint32_t hostId = hostSession->GetLocalPlayerId();

  // The session's name counts over the one the place carries.
  for (uint32_t i = 0; i < 4; ++i) {
    // Place 0 goes to the host, who is ready, and place 1 to this client, who is not. The others
    // have player 0, meaning nobody. Place 1 is sent with the name "Someone", but the cell must
    // show "Guest".
    const uint32_t player = i == 0 ? hostId : i == 1 ? self : 0;
    SendPlace(self, i, player, i < 2 ? kSlotTaken : kSlotClosed, i == 0 ? 1 : 0, i == 1 ? u"Someone" : u"Host");
  }
  ASSERT_TRUE(Pump([&] { return slots[1].Info.PlayerId == self; }));
  EXPECT_EQ(slots[1].NameCell->GetText(), u"Guest");
  EXPECT_EQ(slots[0].StatusCell->GetText(), GetLocalizedText("PGPlayerStateReady"));
  auto* status = dynamic_cast<CUIDropDown*>(slots[1].StatusCell);
  ASSERT_NE(status, nullptr);  // only the own place's readiness is a choice
  EXPECT_EQ(dynamic_cast<CUIDropDown*>(slots[0].StatusCell), nullptr);
  EXPECT_NE(dynamic_cast<CUIDropDown*>(slots[1].FractionCell), nullptr);  // its fraction is free

  // Setting the index runs the drop-down's delegate. Entry 1 means ready, and the room reports it
  // to the host as its whole place with Ready at 1.
  status->SetSelectedIndex(1);
  ASSERT_TRUE(Pump([&] { return Heard(kNetMsgSlotInfo) == 1; }));
  const auto sent = std::find_if(heard.received.begin(), heard.received.end(),
                                 [](const SNetReceived& r) { return r.kind == kNetMsgSlotInfo; });
  SPlayerSlotInfo mine;
  CBaseMemoryStreamInput in(sent->payload.data(), static_cast<uint32_t>(sent->payload.size()), false);
  mine.Read(in);
  EXPECT_EQ(mine.SlotIndex, 1u);
  EXPECT_EQ(mine.Ready, 1u);
  EXPECT_EQ(sent->sender, self);

  std::string startedPath;
  uint32_t startedLocal = 0;
  CGUIGameWidget::SetStartHook([&](CGUIGameWidget&, const SGUIGameStart& start) {
    startedPath = start.path;
    startedLocal = start.setup->LocalPlayer;
  });
  // No map is set in the entry. The path checked below therefore has to come from the description
  // of the session that the room joined.
  SPlayerStartEntry entry;
  entry.PlayerId = self;
  entry.Setup.LocalPlayer = self;
  entry.Setup.GameMode = kPGGameModeCoop;
  PGSendGameStart(*hostSession, self, entry);
  ASSERT_TRUE(Pump([&] { return !startedPath.empty(); }));
  EXPECT_EQ(startedPath, kClientMap);
  EXPECT_EQ(startedLocal, self);
  EXPECT_FALSE(room->IsVisible());

  // The host ends the session during the game: the game says so, and its
  // answer closes the game and leads back.
  hostSession->RemoveListener(&heard);
  hostSession = nullptr;
  host.reset();
  ASSERT_TRUE(Pump([&] { return DesktopBox() != nullptr; }));
  EXPECT_EQ(DesktopBox()->GetMessage(), GetLocalizedText("MBSessionTerminatedText"));
  EXPECT_NE(room->GetGameWidget(), nullptr);
  Click(DesktopBox()->GetFirstButton()->GetName());
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
}

// A map of the game's own folders without team setups: the room refuses it
// as a map that is not here, and the log says what the reader found.
TEST_F(PGCoopPrepareClientTest, ASessionNamingAMapWithoutTeamSetupsIsRefused) {
  game.WriteMap("base/map/Coop/Bare.map", "bare");
  // Drops entries from earlier on, so the text looked for below must have been logged by this
  // refusal.
  CDbgLogger::Instance()->ClearHistory();
  ASSERT_NE(Join(".\\base\\map\\Coop\\Bare.map"), nullptr);
  ASSERT_TRUE(Pump([&] { return Box() != nullptr; }));
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageMapNotFound"));
  EXPECT_TRUE(room->GetSlots().empty());
  // The refusal comes before the room asks for its places, so the host hears no request.
  EXPECT_EQ(Heard(kNetMsgSlotRequest), 0u);
  std::string log;
  for (size_t i = 0; i < CDbgLogger::Instance()->GetHistoryCount(); ++i) {
    log += CDbgLogger::Instance()->GetHistoryLine(i) + "\n";
  }
  EXPECT_NE(log.find("Bare.map do not read: Chunk file exception (code 4: Chunk not found)"), std::string::npos) << log;
  Box()->Close(kMessageBoxOk);
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
}

TEST_F(PGCoopPrepareClientTest, ASessionNamingAMapItMayNotOpenIsRefused) {
  // Lies outside the game's folders and, on Linux, is a device that can be read without end. The
  // room has to turn the path down by its name, since reading it to the end would never finish.
  ASSERT_NE(Join("/dev/zero"), nullptr);
  ASSERT_TRUE(Pump([&] { return Box() != nullptr; }));
  EXPECT_EQ(Box()->GetMessage(), GetLocalizedText("MBMessageMapNotFound"));
  EXPECT_TRUE(room->GetSlots().empty());
  EXPECT_EQ(Heard(kNetMsgSlotRequest), 0u);
  Box()->Close(kMessageBoxOk);
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
}

TEST_F(PGCoopPrepareClientTest, ARefusedJoinShowsTheHostsReasonAndGoesBack) {
  CNetConnectionRecorder gate;
  gate.answer = 4;  // the name is taken
  ASSERT_NE(Join(kClientMap, &gate), nullptr);
  ASSERT_TRUE(Pump([&] { return Box() != nullptr; }));
  // The host's answer travels to the client as a number, and the room shows the text that belongs
  // to it: answer 4 gives the text for error 4.
  EXPECT_EQ(Box()->GetMessage(), GetNetErrorText(4));
  EXPECT_EQ(room->GetJoinedSession(), nullptr);
  Box()->Close(kMessageBoxOk);
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
  // The recorder is a local variable, while the host lives on until the fixture's destructor, so
  // it has to be detached before the test ends.
  host->RemoveListener(&gate);
}
