// The LAN cooperative host room over the real network layer on loopback: it
// hosts with the session's description, gives the host and a joining client
// their places, opens and closes places, checks the start, sends the client
// its start and goes back to the browser when the game closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogTeamSetup.h"
#include "net/NetConnectionDPlay.h"
#include "net/NetJoinPendingSession.h"
#include "pg/PGCoopPrepareHost.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMultiplayerTexts.h"
#include "support/NetTestKit.h"
#include "support/PgSessionFakes.h"
#include "support/UiDialogKit.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIFactory.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

// The session must publish this text unchanged, and the start must use it as its path. The fixture
// writes the file itself as base/map/Coop/Two.map.
constexpr const char* kCoopMap = ".\\base\\map\\Coop\\Two.map";

// One team: two human places (the first with a free fraction), a closed one
// and a computer place.
CLogTeamSetup CoopTeams() {
  CLogTeamSetup setup;
  const uint8_t number = setup.AddTeam("Heroes", 1);
  std::vector<SLogTeamSlot>& places = setup.TeamGet(number).Slots;
  places.push_back({"", kPGFractionRandom, kSlotHuman, 0, ""});
  places.push_back({"", kPGFractionClan, kSlotHuman, 1, ""});
  // The closed place and the computer place below share colour 2. That must not block a start,
  // because a closed place does not count when colours are compared.
  places.push_back({"", kPGFractionRealm, kSlotTypeClosed, 2, ""});
  places.push_back({"", kPGFractionPact, kSlotComputer, 2, ""});
  return setup;
}

// Builds a small layout in code, with the widgets these tests look up or click through the room:
// the player list, the chat, the map preview and the start button. The names have to match those
// the room searches for.
std::string CoopHostLayout() {
  CUiDialogElement children("Children");
  children.Child(CUiDialogElement("UIListView")
                     .Attr("name", CPGMultiplayerBase::kPlayerListName)
                     .Attr("width", 900.0)
                     .Attr("height", 300.0));
  // The element carries the class name of the chat interface, so the desktop's factory decides
  // which chat is created. That lets the fixture put in a recording one.
  children.Child(CUiDialogElement(IGUIPregameChat::kClassName)
                     .Attr("name", "pg_menu_lan_coop_prepare_host_chat_widget")
                     .Attr("pos_y", 320.0)
                     .Attr("width", 300.0)
                     .Attr("height", 100.0));
  children.Child(CUiDialogElement("UILabel")
                     .Attr("name", "pg_menu_lan_coop_prepare_host_minimap_label")
                     .Attr("pos_x", 800.0)
                     .Attr("pos_y", 450.0)
                     .Attr("width", 128.0)
                     .Attr("height", 128.0));
  children.Child(CUiDialogElement("UIButton")
                     .Attr("name", "pg_menu_lan_coop_prepare_host_start_game_btn")
                     .Attr("pos_x", 800.0)
                     .Attr("pos_y", 690.0)
                     .Attr("width", 200.0)
                     .Attr("height", 40.0));
  return UiDialogDocument(CUiDialogElement("UIScreenLayer")
                              .Attr("name", "pg_menu_lan_coop_prepare_host")
                              .Attr("width", 1024.0)
                              .Attr("height", 768.0)
                              .Child(children));
}

// Here the shell is the host, and a bare connection held by the test plays the guest. Open has to
// come before JoinClient, because the guest needs a session to join and the room's id to send to.
// Both helpers wait until the network has caught up, and so must each check of something the other
// side sent.
class PGCoopPrepareHostTest : public PgShellTest {
 protected:
  PGCoopPrepareHostTest() {
    game.WriteFile("base/ui/dialogs/pg_menu_lan_coop_prepare_host.xml", CoopHostLayout());
    // Any content will do, as the room just computes a checksum of the file.
    game.WriteFile("base/data/Gamedata.cff", "game data");
    game.WriteMap("base/map/Coop/Two.map", "two");
    port = NetFreePort();
    pumpAlso = [this] {
      // The guest exists from JoinClient until it leaves, so frames also run without one.
      if (client) client->Update();
    };
    Start();
    Frames(2);
    // Needs the desktop of a running shell and has to come before Open, because the room creates
    // its chat from the layout while it is built.
    CPgRecordingPregameChat::Install(Desktop().GetFactory());
    shell->SetConnection(std::make_unique<CNetConnectionDPlay>(u"Host", false, NetTestOptions(port)));
  }
  ~PGCoopPrepareHostTest() override {
    CGUIGameWidget::SetStartHook(nullptr);
    // The session belongs to the client connection, so the pointer is dropped together with its
    // owner, before the shell with the host goes down.
    clientSession = nullptr;
    client.reset();
    Stop();
  }

  CPGMenuLANCoopPrepareHost* Open() {
    SPGHostSetup setup;
    setup.PlayerName = u"Host";
    setup.SessionName = u"Coop";
    setup.MapPath = kCoopMap;
    setup.TeamSetupIndex = 0;
    // The room gets its teams from here and not from the map file, which is why a map without team
    // setups is enough for most of these tests.
    setup.TeamSetup = CoopTeams();
    room = new CPGMenuLANCoopPrepareHost(&Desktop(), shell.get(), kPGMenuLANPvP, setup);
    Desktop().AddChild(room);
    // The host receives its place once its own session is up, so the room is handed out when place
    // 0 is marked as the host's.
    EXPECT_TRUE(Pump([&] { return room->GetSlots()[0].HostOwn != 0; }));
    return room;
  }
  // Frames of the shell (which runs the host's connection) and the client's
  // updates until `done`, for at most ten seconds.
  void JoinClient() {
    client = std::make_unique<CNetConnectionDPlay>(u"Guest", false, NetTestOptions(port));
    SPlayerJoinData joinData;
    // The name travels with the join request, and the host later shows it in the guest's place.
    joinData.Name = u"Guest";
    CBaseMemoryStreamOutput out;
    joinData.Write(out);
    CNetJoinRecorder join;
    CNetJoinPendingSession* pending =
        client->Connect("127.0.0.1", port, u"", CBaseMemoryStreamInput(out.GetData(), out.GetSize(), false), false);
    pending->AddListener(&join, "test");
    // Waits for either outcome, so a refused join ends the wait at once and the check below
    // reports it.
    ASSERT_TRUE(Pump([&] { return join.succeeded || !join.failed.empty(); }));
    ASSERT_EQ(join.succeeded, 1);
    clientSession = client->GetClientSession();
    clientSession->AddListener(&clientMessages, "test");
    // The table the host sent with the join may have come before the
    // listener: ask for it, as a client room does.
    Pump([&] { return SlotsHeard().size() >= 4; }, std::chrono::milliseconds(300));
    // Whatever came with the join is thrown away first, and a full table is then requested. The
    // messages counted afterwards start at place 0, so entry i of SlotsHeard is place i.
    clientMessages.received.clear();
    PGSendSlotRequest(*clientSession, room->GetJoinedSession()->GetLocalPlayerId());
  }
  // Decodes the place messages since the last clear, in the order of their arrival, and skips the
  // other kinds. It decodes them again on each call, so a condition given to Pump sees new ones.
  std::vector<SPlayerSlotInfo> SlotsHeard() const {
    std::vector<SPlayerSlotInfo> out;
    for (const SNetReceived& r : clientMessages.received) {
      if (r.kind != kNetMsgSlotInfo) continue;
      CBaseMemoryStreamInput in(r.payload.data(), static_cast<uint32_t>(r.payload.size()), false);
      out.emplace_back().Read(in);
    }
    return out;
  }
  CUIMessageBoxDialog* Box() const {
    for (CUIWidget* child : room->GetChildren()) {
      if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) return box;
    }
    return nullptr;
  }
  // Writes out the description that the connection publishes and reads it back, as a browser on
  // the other side would get it. It is read anew each time, so a change such as Running going from
  // 0 to 1 shows.
  SSessionInfo PublishedInfo() const {
    CBaseMemoryStreamOutput out;
    shell->GetConnection()->GetApplicationData(out);
    SSessionInfo info;
    CBaseMemoryStreamInput in(out.GetData(), out.GetSize(), false);
    info.Read(in);
    return info;
  }

  uint16_t port = 0;
  CPGMenuLANCoopPrepareHost* room = nullptr;
  std::unique_ptr<CNetConnectionDPlay> client;
  CNetJoinedSession* clientSession = nullptr;
  CNetSessionRecorder clientMessages;
};

}  // namespace

TEST_F(PGCoopPrepareHostTest, HostsAndGivesHostAndJoinerTheirPlaces) {
  Open();
  const SSessionInfo info = PublishedInfo();
  EXPECT_EQ(info.GameMode, kPGGameModeCoop);
  EXPECT_EQ(info.MapPath, kCoopMap);
  // Computed here from the same file. A guest can compare the sum with its own copy of the map.
  EXPECT_EQ(info.MapCrc, ComputeFileCrc(kCoopMap));
  EXPECT_EQ(info.GameDataCrc, ComputeFilesCrc({kPGGameDataBase}));
  EXPECT_EQ(info.Running, 0);
  auto* chat = dynamic_cast<CPgRecordingPregameChat*>(room->FindChild("pg_menu_lan_coop_prepare_host_chat_widget"));
  ASSERT_NE(chat, nullptr);
  // Comparing the whole list also shows that the chat was given the session exactly once.
  EXPECT_EQ(chat->sessions, std::vector<CNetJoinedSession*>{room->GetJoinedSession()});

  const std::vector<SPlayerSlot>& slots = room->GetSlots();
  ASSERT_EQ(slots.size(), 4u);
  // The host's own place: its session name, always ready, its fraction free to change.
  EXPECT_EQ(slots[0].Info.GetName(), u"Host");
  EXPECT_EQ(slots[0].Info.Ready, 1u);
  // The drop-down shows that the fraction can be chosen, because place 0 is set up as random.
  EXPECT_NE(dynamic_cast<CUIDropDown*>(slots[0].FractionCell), nullptr);
  EXPECT_EQ(slots[1].Info.State, kSlotOpen);
  // An open place has a drop-down for its name, through which the host closes or reopens it. With
  // a player in it, the cell is plain text.
  EXPECT_NE(dynamic_cast<CUIDropDown*>(slots[1].NameCell), nullptr);
  EXPECT_EQ(slots[1].Info.GetName(), GetLocalizedText("PGPlayerTypeHuman"));
  EXPECT_EQ(slots[2].Info.State, kSlotClosed);
  // Closed places and the computer's are ready from the start; otherwise the check for readiness
  // would wait for a player who never comes.
  EXPECT_EQ(slots[2].Info.Ready, 1u);
  // The computer place plays along without a row.
  EXPECT_EQ(slots[3].Info.State, kSlotTaken);
  EXPECT_EQ(slots[3].Info.Ready, 1u);
  EXPECT_EQ(slots[3].RowId, -1);

  JoinClient();
  const uint32_t guest = clientSession->GetLocalPlayerId();
  ASSERT_TRUE(Pump([&] { return SlotsHeard().size() >= 4; }));
  EXPECT_EQ(slots[1].Info.PlayerId, guest);
  EXPECT_EQ(slots[1].Info.GetName(), u"Guest");
  EXPECT_EQ(slots[1].NameCell->GetText(), u"Guest");
  // The avatars are kept by player id, so the entry has to appear with the guest and go away with
  // it.
  EXPECT_EQ(room->GetAvatars().count(guest), 1u);
  const std::vector<SPlayerSlotInfo> heard = SlotsHeard();
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(heard[i].SlotIndex, i);

  // The guest leaves: its place is an open human place again.
  clientSession->RemoveListener(&clientMessages);
  clientSession = nullptr;
  client.reset();
  // Player 0 means that nobody holds the place. The host learns of the departure over the network,
  // hence the wait.
  ASSERT_TRUE(Pump([&] { return slots[1].Info.PlayerId == 0; }));
  EXPECT_EQ(slots[1].Info.State, kSlotOpen);
  EXPECT_NE(dynamic_cast<CUIDropDown*>(slots[1].NameCell), nullptr);
  EXPECT_EQ(room->GetAvatars().count(guest), 0u);
}

TEST_F(PGCoopPrepareHostTest, ClosingAndReopeningAPlaceReachesTheClient) {
  Open();
  JoinClient();
  ASSERT_TRUE(Pump([&] { return SlotsHeard().size() >= 4; }));
  // The guest took place 1; a second open place to switch.
  room->GetSlots()[2].Info.Type = kSlotHuman;
  room->GetSlots()[2].Preset.Type = kSlotHuman;
  room->OnSlotPlayerLeft(room->GetSlots()[2], 0);
  SPlayerSlot& slot = room->GetSlots()[2];
  auto* drop = dynamic_cast<CUIDropDown*>(slot.NameCell);
  ASSERT_NE(drop, nullptr);
  // From here on the first two messages heard are the closing and the reopening.
  clientMessages.received.clear();

  drop->SetSelectedIndex(1);  // the choice's delegate
  EXPECT_EQ(slot.Info.State, kSlotClosed);
  EXPECT_EQ(slot.Info.Ready, 1u);
  EXPECT_EQ(slot.StatusCell->GetText(), GetLocalizedText("PGPlayerStateReady"));
  // The replaced cells wait for the next update: the drop-down's event still runs.
  EXPECT_EQ(room->GetDeferredDeleteCount(), 2u);
  Frame();
  EXPECT_EQ(room->GetDeferredDeleteCount(), 0u);

  // The same drop-down is used after the frame that deleted the replaced cells, so the name cell
  // itself has to survive the switch between open and closed.
  drop->SetSelectedIndex(0);
  EXPECT_EQ(slot.Info.State, kSlotOpen);
  EXPECT_EQ(slot.Info.Ready, 0u);
  EXPECT_EQ(slot.StatusCell->GetText(), GetLocalizedText("PGPlayerStateNotReady"));
  ASSERT_TRUE(Pump([&] { return SlotsHeard().size() >= 2; }));
  // Both changes arrive as separate messages in the order they were made, first closed and then
  // open, and not just the final state.
  const std::vector<SPlayerSlotInfo> heard = SlotsHeard();
  EXPECT_EQ(heard[0].SlotIndex, 2u);
  EXPECT_EQ(heard[0].State, kSlotClosed);
  EXPECT_EQ(heard[1].State, kSlotOpen);

  // A place a player holds keeps its player.
  auto* taken = dynamic_cast<CUIDropDown*>(room->GetSlots()[1].NameCell);
  EXPECT_EQ(taken, nullptr);
}

// The changes add up, so the order of the cases is part of the test. Each one removes the cause of
// the warning before it and, except for the one that passes, brings in the next. Moving a case
// would change what the later ones start from.
TEST_F(PGCoopPrepareHostTest, TheStartChecksInOrder) {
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
         // A made-up id; no client joins in this test. The place is now taken but its Ready is
         // still 0.
         slots[1].Info.PlayerId = 99;
       },
       "MBMessageNotReady"},
      {"two places of one colour",
       [&] {
         slots[1].Info.Ready = 1;
         // Place 0 has colour 0 too, so two taken places now share it.
         slots[1].Info.Color = 0;
       },
       "MBMessageDuplicateColors"},
      {"a closed place shares a colour", [&] { slots[1].Info.Color = 1; }, nullptr},
      {"a team over its places", [&] { slots.push_back(slots[3]); }, "MBMessageTooManyPlayers"},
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
      // Box returns the first message box it finds, so the old one has to be gone before the next
      // case looks for its own.
      box->Close(kMessageBoxOk);
      Frames(1);
    } else {
      EXPECT_EQ(box, nullptr);
    }
  }
}

TEST_F(PGCoopPrepareHostTest, StartsHostAndClientAndGoesBackToTheBrowserAfterwards) {
  Open();
  JoinClient();
  ASSERT_TRUE(Pump([&] { return SlotsHeard().size() >= 4; }));
  const uint32_t guest = clientSession->GetLocalPlayerId();
  // Entry 1 is the guest's own place. It is sent back with nothing but Ready changed, the way a
  // client room reports its readiness.
  SPlayerSlotInfo ready = SlotsHeard()[1];
  ready.Ready = 1;
  PGSendSlotInfo(*clientSession, room->GetJoinedSession()->GetLocalPlayerId(), ready);
  ASSERT_TRUE(Pump([&] { return room->GetSlots()[1].Info.Ready == 1; }));

  std::string startedPath;
  SGameSetup started;
  CGUIGameWidget::SetStartHook([&](CGUIGameWidget&, const SGUIGameStart& start) {
    startedPath = start.path;
    // Copied inside the hook, because the start holds the set-up by pointer and the checks come
    // later.
    started = *start.setup;
  });
  clientMessages.received.clear();
  room->OnStartClicked(nullptr, nullptr);
  // Checked without pumping: the host's own game starts inside the click, while the guest's start
  // has to cross the network and is awaited further down.
  EXPECT_EQ(startedPath, kCoopMap);
  EXPECT_EQ(started.GameMode, kPGGameModeCoop);
  EXPECT_EQ(started.LocalPlayer, room->GetJoinedSession()->GetLocalPlayerId());
  // All four places go into the set-up, including the closed one, so the index of a player is
  // still the index of its place.
  ASSERT_EQ(started.Players.size(), 4u);
  // The random fraction is replaced by a real one before the start. Everyone has to get the same
  // pick, so it is stored in the room as well.
  EXPECT_NE(started.Players[0].Fraction, kPGFractionRandom);
  // These numbers start at 1: place 3 gives 4.
  EXPECT_EQ(started.Players[3].GlobalPlayer, 4u);
  EXPECT_EQ(room->GetSlots()[0].Info.Fraction, started.Players[0].Fraction);  // the pick is kept
  EXPECT_FALSE(room->IsVisible());
  // No one can join once the game runs, and the published description says so with Running at 1.
  EXPECT_TRUE(room->GetJoinedSession()->IsClosed());
  EXPECT_EQ(PublishedInfo().Running, 1);

  ASSERT_TRUE(Pump([&] {
    return std::any_of(clientMessages.received.begin(), clientMessages.received.end(),
                       [](const SNetReceived& r) { return r.kind == kNetMsgGameStart; });
  }));
  for (const SNetReceived& r : clientMessages.received) {
    if (r.kind != kNetMsgGameStart) continue;
    SPlayerStartEntry entry;
    CBaseMemoryStreamInput in(r.payload.data(), static_cast<uint32_t>(r.payload.size()), false);
    entry.Read(in);
    EXPECT_EQ(entry.PlayerId, guest);
    EXPECT_EQ(entry.Setup.LocalPlayer, guest);
    // Host and guest get the same seed, while LocalPlayer differs and names the one who receives
    // the entry.
    EXPECT_EQ(entry.Setup.Seed, started.Seed);
  }

  // The guest leaves the running game: the host's game names it.
  clientSession->RemoveListener(&clientMessages);
  clientSession = nullptr;
  client.reset();
  CUIMessageBoxDialog* left = nullptr;
  ASSERT_TRUE(Pump([&] {
    for (CUIWidget* child : Desktop().GetChildren()) {
      if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) left = box;
    }
    return left != nullptr;
  }));
  EXPECT_EQ(left->GetMessage(), u"Guest has left the session!");
  Click(left->GetFirstButton()->GetName());
  EXPECT_NE(room->GetGameWidget(), nullptr);  // the game goes on

  // The game ends: the LAN browser with the connection still there. (The
  // stand-in game data only had to be summed; the browser's avatars would read it.)
  std::filesystem::remove(game.Tmp().Path() + "/base/data/Gamedata.cff");
  // Called directly, as if the game widget had reported its end. The connection has to outlast the
  // room because the browser goes on using it, but the hosted session must be gone.
  room->OnGameWidgetClosed(room->GetGameWidget(), nullptr);
  Frames(2);
  EXPECT_EQ(MenuId(), kPGMenuLANPvP);
  EXPECT_NE(shell->GetConnection(), nullptr);
  EXPECT_EQ(shell->GetConnection()->GetHostSession(), nullptr);
}

TEST_F(PGCoopPrepareHostTest, TheRoomShowsThePreviewStoredInTheMapAndLooksForNoPictureBesideIt) {
  // Replaces the map from the constructor with one that stores a preview. This has to happen
  // before Open, as the room loads the preview while it is built.
  PgWriteTeamMap(game, "base/map/Coop/Two.map", CoopTeams(), 2, true);
  // A decoy beside the map: if the room looked for a picture there, the preview shown would no
  // longer be the stored one.
  game.WriteFile("base/map/Coop/Two/UI/minimappregame.jpg", "jpg");
  Open();
  const CUIWidget* label = room->FindChild("pg_menu_lan_coop_prepare_host_minimap_label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(PgShownPreview(*label, textures), "stored");
}
