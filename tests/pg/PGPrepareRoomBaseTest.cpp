// The host and client bases of the preparation rooms over the in-process hub:
// places given to joiners, the host's checks of a client's wishes, the name
// check of a join, kicks and bans with their reasons, leavers, messages only
// from the host, one start, and the order of a client's host addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "net/NetMsg.h"
#include "pg/PGMultiplayerClientBase.h"
#include "pg/PGMultiplayerHostBase.h"
#include "pg/PGSetupRecords.h"
#include "support/NetTestHub.h"
#include "support/UiDialogKit.h"
#include "ui/UIDesktop.h"
#include "ui/UILabel.h"
#include "ui/UIListView.h"

namespace {

// Both paths must name the documents the fixture's constructor writes into the game folder, so a
// renamed layout has to change there as well.
constexpr const char* kHostLayout = "base\\ui\\dialogs\\pg_test_host_room.xml";
constexpr const char* kClientLayout = "base\\ui\\dialogs\\pg_test_client_room.xml";

// The bytes are copied into a vector because the stream is local, while the hub and the name check
// need them after it has ended.
std::vector<uint8_t> JoinData(const std::u16string& name) {
  SPlayerJoinData data;
  data.Name = name;
  CBaseMemoryStreamOutput out;
  data.Write(out);
  return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

// Places of two teams (0 and 1) of two places each, fraction free.
template <class Room>
void AddPlaces(Room& room, std::vector<SPlayerSlot>& slots, const std::vector<uint8_t>& teams) {
  // Each place takes its number and color from its position in the list. For teams {0, 0, 1, 1}
  // the third place gets index 2, color 2 and team 1. The list may have any length, and tests here
  // use two, four and five places.
  for (uint8_t team : teams) {
    SPlayerSlot& slot = slots.emplace_back();
    // The new place is already in the vector, so its index is the size less one.
    slot.Info.SlotIndex = static_cast<uint32_t>(slots.size() - 1);
    slot.Info.Type = kSlotHumanOrComputer;
    slot.Info.Team = team;
    slot.Info.Color = static_cast<uint8_t>(slots.size() - 1);
    // The preset is copied once the info is filled, because OnSlotPlayerLeft puts this copy back.
    // Taken earlier, it would give a left place the wrong index, team or color.
    slot.Preset = slot.Info;
    slot.NameCell = new CUILabel("", u"", {0, 0, 100, 20}, nullptr);
    // The name cell stands for the row later on: tests pass it to SelectEntry to choose the player
    // to remove.
    slot.RowId = room.GetPlayerList()->AddRow(slot.NameCell);
  }
}

class CTestHostRoom final : public CPGMultiplayerHostBase {
 public:
  CTestHostRoom(CUIWidget* desktop, CPGMain* main)
      : CPGMultiplayerHostBase(desktop, CPGLayoutFile(kHostLayout, false), main, kPGMenuLANPvP) {}
  int32_t GetMenuId() const override { return kPGMenuLANPvPPrepareHost; }
  uint8_t GetProduct() const override { return kProductAddon1; }
  float GetFractionColumnWidth() const override { return 133; }
  float GetColorColumnWidth() const override { return 133; }
  int32_t GetColorColumn() const override { return 2; }
  bool IsMapSetupValid() override { return true; }
  // The place keeps its own index even when the info names another one, so a message cannot make
  // two places carry the same number. The counter lets a test prove that a refused message did not
  // get as far as a place.
  void ApplySlotInfo(const SPlayerSlotInfo& info, SPlayerSlot& slot) override {
    const uint32_t index = slot.Info.SlotIndex;
    slot.Info = info;
    slot.Info.SlotIndex = index;
    ++applied;
  }
  // Restoring the preset clears the player's id and opens the place again, which the kick test
  // reads back. HostOwn lies outside the info and has to be reset by itself.
  void OnSlotPlayerLeft(SPlayerSlot& slot, uint32_t /*playerId*/) override {
    slot.Info = slot.Preset;
    slot.HostOwn = 0;
  }
  // The leading :: is needed because this member hides the template of the same name.
  void AddPlaces(const std::vector<uint8_t>& teams) { ::AddPlaces(*this, m_slots, teams); }
  int applied = 0;
};

class CTestClientRoom final : public CPGMultiplayerClientBase {
 public:
  CTestClientRoom(CUIWidget* desktop, CPGMain* main)
      : CPGMultiplayerClientBase(desktop, CPGLayoutFile(kClientLayout, false), main, kPGMenuLANPvP) {}
  int32_t GetMenuId() const override { return kPGMenuLANPvPPrepareClient; }
  uint8_t GetProduct() const override { return kProductAddon1; }
  float GetFractionColumnWidth() const override { return 133; }
  float GetColorColumnWidth() const override { return 133; }
  int32_t GetColorColumn() const override { return 2; }
  // The index comes out of the message, so one beyond the table is dropped before it can address
  // the vector. The place then takes over the whole info as the host sent it.
  void ApplySlotInfo(const SPlayerSlotInfo& info) override {
    if (info.SlotIndex < m_slots.size()) m_slots[info.SlotIndex].Info = info;
  }
  // Every entry is kept instead of a flag, so a test can tell one start from two.
  void OnGameStartReceived(const SPlayerStartEntry& entry) override { starts.push_back(entry); }
  void AddPlaces(const std::vector<uint8_t>& teams) { ::AddPlaces(*this, m_slots, teams); }
  std::vector<SPlayerStartEntry> starts;
};

// Messages a peer received, recorded beside the room.
class CRecorder : public CNetJoinedSessionListener {
 public:
  void OnMessage(uint32_t sender, const CNetMsg& msg) override {
    SPlayerSlotInfo info;
    // A message is decoded when it is slot info of the exact wire size. Anything else is still
    // recorded with its sender and kind, but with a default info, so counts stay right.
    if (msg.GetKind() == kNetMsgSlotInfo && msg.GetSize() == SPlayerSlotInfo::kWireSize) {
      CBaseMemoryStreamInput in(msg.GetData(), msg.GetSize(), false);
      info.Read(in);
    }
    received.push_back({sender, msg.GetKind(), info});
  }
  struct SReceived {
    uint32_t sender;
    uint16_t kind;
    SPlayerSlotInfo info;
  };
  std::vector<SReceived> received;
};

// The element names come from the constants of the room bases, so a changed constant reaches the
// layouts too. The host's layout has the three buttons in addition to the player list.
std::string RoomLayout(const std::string& name, bool host) {
  CUiDialogElement children("Children");
  children.Child(CUiDialogElement("UIListView")
                     .Attr("name", CPGMultiplayerBase::kPlayerListName)
                     .Attr("width", 600.0)
                     .Attr("height", 300.0));
  if (host) {
    for (const char* button : {CPGMultiplayerHostBase::kKickButton, CPGMultiplayerHostBase::kBanButton,
                               CPGMultiplayerHostBase::kCloseButton}) {
      children.Child(CUiDialogElement("UIButton").Attr("name", button).Attr("pos_y", 400.0).Attr("width", 50.0));
    }
  }
  return UiDialogDocument(
      CUiDialogElement("UIScreenLayer").Attr("name", name).Attr("width", 1024.0).Attr("height", 768.0).Child(children));
}

class PGRoomBasesTest : public PgShellTest {
 protected:
  // The layouts are written before Start, so they are on disk before the shell comes up and well
  // before a room is built from them.
  PGRoomBasesTest() {
    game.WriteFile("base/ui/dialogs/pg_test_host_room.xml", RoomLayout("pg_test_host_room", true));
    game.WriteFile("base/ui/dialogs/pg_test_client_room.xml", RoomLayout("pg_test_client_room", false));
    Start();
    Frames(2);
  }
  // Places come first, because AddJoinedPlayer needs an open one to give away, and the session is
  // attached before its own player is seated. Call this before Join: the host then takes the first
  // id of the hub and the first place, and both are relied on by the tests.
  CTestHostRoom* HostRoom(const std::vector<uint8_t>& teams = {0, 0, 1, 1}) {
    auto* room = new CTestHostRoom(&Desktop(), shell.get());
    Desktop().AddChild(room);
    room->AddPlaces(teams);
    host = hub.AddPeer(JoinData(u"Host"));
    room->AttachSession(host);
    host->AddListener(room, "test");
    room->AddJoinedPlayer(host->GetLocalPlayerId());
    return room;
  }
  // Adding a peer to the hub does not seat it, so the room is told of the player by hand. The
  // listener is in place before that, so the table sent because of the join is recorded.
  CNetTestHubSession* Join(const std::u16string& name, CNetJoinedSessionListener* listener, CPGMultiplayerHostBase* room) {
    CNetTestHubSession* peer = hub.AddPeer(JoinData(name));
    peer->AddListener(listener, "test");
    room->AddJoinedPlayer(peer->GetLocalPlayerId());
    return peer;
  }
  // Several rounds let a whole exchange settle in one call: a client's wish reaches the host in
  // one round and the host's message about it reaches the clients in a later one.
  void Deliver() {
    for (int i = 0; i < 3; ++i) {
      for (uint32_t id : hub.PeerIds()) hub.Update(id);
      hub.NextFrame();
    }
  }
  void SendInfo(CNetTestHubSession* from, uint32_t to, const SPlayerSlotInfo& info) {
    PGSendSlotInfo(*from, to, info);
    Deliver();
  }

  CNetTestHub hub;
  // Null until HostRoom has run, so tests that send to the host must call that first.
  CNetTestHubSession* host = nullptr;
};

}  // namespace

TEST_F(PGRoomBasesTest, JoinersTakeTheFirstOpenPlaceAndHearTheTable) {
  CTestHostRoom* room = HostRoom();
  const std::vector<SPlayerSlot>& slots = room->GetSlots();
  EXPECT_EQ(slots[0].HostOwn, 1u);
  EXPECT_EQ(slots[0].Info.PlayerId, host->GetLocalPlayerId());
  EXPECT_EQ(slots[0].Info.State, kSlotTaken);
  EXPECT_EQ(slots[0].Info.Type, kSlotHuman);
  EXPECT_EQ(hub.GetMessageCount(), 0u);  // the host's own join sends nothing
  // The host's place is now human and the other three are human or computer. Both types count,
  // whether taken or open, which gives 4.
  EXPECT_EQ(room->CountHumanSlots(), 4u);

  CRecorder guest;
  CNetTestHubSession* peer = Join(u"Guest", &guest, room);
  Deliver();
  EXPECT_EQ(slots[1].Info.PlayerId, peer->GetLocalPlayerId());
  EXPECT_EQ(slots[1].HostOwn, 0u);
  ASSERT_EQ(guest.received.size(), 4u);
  // A joiner hears of every place, empty ones too, one message each and in the order of their
  // index.
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(guest.received[i].info.SlotIndex, i);

  // Computer and closed places do not count for the player limit.
  room->GetSlots()[3].Info.Type = kSlotComputer;
  EXPECT_EQ(room->CountHumanSlots(), 3u);
}

TEST_F(PGRoomBasesTest, AJoinerWithoutAPlaceIsRemovedWithReasonZero) {
  // With two places the host takes the first and A the second, so nothing is left for B.
  CTestHostRoom* room = HostRoom({0, 1});
  CRecorder a, b;
  Join(u"A", &a, room);
  CNetTestHubSession* late = Join(u"B", &b, room);
  ASSERT_EQ(hub.GetRemovals().size(), 1u);
  // The hub numbers its peers from 1: the host is 1, A is 2 and B is 3. The pointer serves as a
  // null check alone, since its peer was removed inside Join.
  EXPECT_EQ(hub.GetRemovals()[0].id, late ? 3u : 0u);
  EXPECT_EQ(hub.GetRemovals()[0].data, (std::vector<uint8_t>{0, 0}));
  EXPECT_FALSE(hub.GetRemovals()[0].ban);
}

TEST_F(PGRoomBasesTest, AClientChangesOnlyWhatItMayOfItsOwnPlace) {
  CTestHostRoom* room = HostRoom();
  CRecorder p, q;
  CNetTestHubSession* sender = Join(u"P", &p, room);
  CNetTestHubSession* other = Join(u"Q", &q, room);
  Deliver();
  // These are copies on purpose. The reference taken further down follows the live place, so the
  // values before the wish must be kept apart from it.
  const SPlayerSlot before = room->GetSlots()[1];
  const SPlayerSlot otherBefore = room->GetSlots()[2];

  SPlayerSlotInfo wish = room->GetSlots()[2].Info;  // names Q's place
  wish.Type = kSlotComputer;
  wish.State = kSlotClosed;
  wish.OwnerId = 99;
  wish.Fraction = 5;
  wish.Color = 9;
  wish.Team = 7;
  p.received.clear();
  q.received.clear();
  SendInfo(sender, host->GetLocalPlayerId(), wish);
  // The host finds the place by the sender, not by the index or player id in the message. P sits
  // at index 1, so a wish naming Q's place is weighed against place 1, and place 2 stays as it
  // was.
  const SPlayerSlot& mine = room->GetSlots()[1];
  EXPECT_EQ(mine.Info.PlayerId, sender->GetLocalPlayerId());
  EXPECT_EQ(mine.Info.Type, before.Info.Type);
  EXPECT_EQ(mine.Info.State, before.Info.State);
  EXPECT_EQ(mine.Info.OwnerId, before.Info.OwnerId);
  EXPECT_EQ(mine.Info.Fraction, before.Info.Fraction);
  EXPECT_EQ(mine.Info.Color, before.Info.Color);
  EXPECT_EQ(mine.Info.Team, before.Info.Team);
  EXPECT_EQ(room->GetSlots()[2].Info.Type, otherBefore.Info.Type);
  EXPECT_EQ(room->GetSlots()[2].Info.PlayerId, other->GetLocalPlayerId());
  // The sender's place goes to every client, whatever it asked.
  ASSERT_EQ(q.received.size(), 1u);
  EXPECT_EQ(q.received[0].info.SlotIndex, 1u);

  // The wish starts again from the sender's own place, so it differs just in the five fields set
  // below, all of which the host accepts.
  wish = mine.Info;
  wish.Fraction = 8;
  wish.Color = 6;
  wish.Team = 1;
  wish.Ready = 1;
  wish.OwnerId = kPGPvPOwnerValue;
  SendInfo(sender, host->GetLocalPlayerId(), wish);
  EXPECT_EQ(mine.Info.Fraction, 8u);
  EXPECT_EQ(mine.Info.Color, 6);
  EXPECT_EQ(mine.Info.Team, 1);
  EXPECT_EQ(mine.Info.Ready, 1u);
  EXPECT_EQ(mine.Info.OwnerId, kPGPvPOwnerValue);
  // A fraction the product does not offer, a ready flag of 2 and a fixed fraction stay refused.
  wish.Fraction = 9;
  wish.Ready = 2;
  SendInfo(sender, host->GetLocalPlayerId(), wish);
  EXPECT_EQ(mine.Info.Fraction, 8u);
  EXPECT_EQ(mine.Info.Ready, 1u);
  // A fixed fraction is recognized by the preset, not by the current value. With 2 in the preset
  // the wish for 1 is refused, and the 8 picked earlier stays rather than turning into 2.
  room->GetSlots()[1].Preset.Fraction = 2;
  wish.Fraction = 1;
  SendInfo(sender, host->GetLocalPlayerId(), wish);
  EXPECT_EQ(mine.Info.Fraction, 8u);
}

TEST_F(PGRoomBasesTest, RequestsAndBadPayloadsOfClients) {
  CTestHostRoom* room = HostRoom();
  CRecorder p;
  CNetTestHubSession* sender = Join(u"P", &p, room);
  Deliver();
  p.received.clear();
  // Seating the players may already have applied infos, so the count is compared with this value
  // and not with zero.
  const int applied = room->applied;
  PGSendSlotRequest(*sender, host->GetLocalPlayerId());
  Deliver();
  EXPECT_EQ(p.received.size(), 4u);
  const std::vector<uint8_t> junk(124, 0);
  CBaseMemoryStreamInput view(junk.data(), 124, false);
  sender->SendTo(host->GetLocalPlayerId(), kNetChannelPregame, kNetMsgSlotInfo, view, 0);
  // A slot request that carries a byte of payload is not answered with the table, unlike the
  // proper one above, which brought all four places.
  CBaseMemoryStreamInput one(junk.data(), 1, false);
  sender->SendTo(host->GetLocalPlayerId(), kNetChannelPregame, kNetMsgSlotRequest, one, 0);
  // The list is cleared after both sends but before Deliver, so an answer to either of them would
  // still be recorded.
  p.received.clear();
  Deliver();
  EXPECT_TRUE(p.received.empty());
  EXPECT_EQ(room->applied, applied);
}

TEST_F(PGRoomBasesTest, TheNameCheckOfAJoin) {
  CTestHostRoom* room = HostRoom();
  CRecorder p;
  // This player has no name, so the last case below really meets a second unnamed one.
  Join(u"", &p, room);
  // The reason 4 stands for a name already in the room and 0 for an accepted join. The comparison
  // heeds case, so "host" may join beside "Host". Three bytes cannot be read as join data and give
  // 1.
  const struct {
    std::vector<uint8_t> data;
    uint32_t reason;
  } cases[] = {{JoinData(u"Host"), 4}, {JoinData(u"host"), 0}, {JoinData(u"Guest"), 0}, {{1, 2, 3}, 1},
               // Internet joiners publish no name: a second one is no double.
               {JoinData(u""), 0}};
  for (const auto& c : cases) {
    CBaseMemoryStreamInput in(c.data.data(), static_cast<uint32_t>(c.data.size()), false);
    // The odd start value shows that the call writes a reason itself, also when it accepts the
    // joiner with 0.
    uint32_t reason = 77;
    room->OnConnectRequest(in, reason);
    EXPECT_EQ(reason, c.reason);
  }
}

TEST_F(PGRoomBasesTest, KickAndBanTheSelectedHumanWithTheirReasons) {
  CTestHostRoom* room = HostRoom();
  CRecorder p, q;
  CNetTestHubSession* kicked = Join(u"P", &p, room);
  // The id is read now because the session is gone from the hub after the kick, where it is looked
  // up once more.
  const uint32_t kickedId = kicked->GetLocalPlayerId();
  Join(u"Q", &q, room);
  Deliver();
  CUIListView* list = room->GetPlayerList();
  // The host's own place and a computer place are never removed.
  list->SelectEntry(room->GetSlots()[0].NameCell);
  room->RemoveSelectedPlayer(false);
  room->GetSlots()[3].Info.Type = kSlotComputer;
  room->GetSlots()[3].Info.State = kSlotTaken;
  list->SelectEntry(room->GetSlots()[3].NameCell);
  room->RemoveSelectedPlayer(true);
  EXPECT_TRUE(hub.GetRemovals().empty());

  list->SelectEntry(room->GetSlots()[1].NameCell);
  room->RemoveSelectedPlayer(false);
  ASSERT_EQ(hub.GetRemovals().size(), 1u);
  // The reason travels as two bytes with the low one first: 4 for a kick is {4, 0}, and 5 for a
  // ban is {5, 0}.
  EXPECT_EQ(hub.GetRemovals()[0].data, (std::vector<uint8_t>{4, 0}));
  // The leaver's place went back to its preset and the others heard the table.
  EXPECT_EQ(room->GetSlots()[1].Info.PlayerId, 0u);
  EXPECT_EQ(room->GetSlots()[1].Info.State, kSlotOpen);
  EXPECT_FALSE(hub.Peer(kickedId));
  // The table sent on the removal is still waiting in the hub, so clearing here leaves exactly
  // those four messages to be counted.
  q.received.clear();
  Deliver();
  EXPECT_EQ(q.received.size(), 4u);

  list->SelectEntry(room->GetSlots()[2].NameCell);
  room->RemoveSelectedPlayer(true);
  ASSERT_EQ(hub.GetRemovals().size(), 2u);
  EXPECT_EQ(hub.GetRemovals()[1].data, (std::vector<uint8_t>{5, 0}));
  EXPECT_TRUE(hub.GetRemovals()[1].ban);
}

TEST_F(PGRoomBasesTest, StartEntriesGoToTheirPlayersOnly) {
  CTestHostRoom* room = HostRoom();
  CRecorder p, q;
  CNetTestHubSession* a = Join(u"P", &p, room);
  Join(u"Q", &q, room);
  Deliver();
  p.received.clear();
  q.received.clear();
  SPlayerStartEntry entry;
  entry.PlayerId = a->GetLocalPlayerId();
  // The list is filled by hand, without BuildGameSetups, so it holds one entry. Q has none and
  // must hear nothing, not even a start meant for P.
  room->GetStartList().push_back(entry);
  room->SendGameStart();
  Deliver();
  ASSERT_EQ(p.received.size(), 1u);
  EXPECT_EQ(p.received[0].kind, kNetMsgGameStart);
  EXPECT_TRUE(q.received.empty());
}

TEST_F(PGRoomBasesTest, AClientTakesPreparationMessagesOnlyFromTheHostAndStartsOnce) {
  CTestHostRoom* hostRoom = HostRoom();
  // The Join helper does not fit here: it would seat the player before the client room could
  // attach the session it listens to.
  auto* client = new CTestClientRoom(&Desktop(), shell.get());
  Desktop().AddChild(client);
  client->AddPlaces({0, 0, 1, 1});
  CRecorder third;
  CNetTestHubSession* peer = hub.AddPeer(JoinData(u"Guest"));
  client->AttachSession(peer);
  peer->AddListener(client, "test");
  hostRoom->AddJoinedPlayer(peer->GetLocalPlayerId());
  CNetTestHubSession* other = Join(u"Other", &third, hostRoom);
  client->RequestSlots();
  Deliver();
  EXPECT_EQ(client->GetSlots()[1].Info.PlayerId, peer->GetLocalPlayerId());
  EXPECT_EQ(client->GetSlots()[2].Info.PlayerId, other->GetLocalPlayerId());

  // Its own place is editable when the fraction is free; another's never.
  EXPECT_TRUE(client->CanEditSlot(client->GetSlots()[1]));
  EXPECT_FALSE(client->CanEditSlot(client->GetSlots()[2]));

  // A fellow client's 707 (what a client's send to everyone looks like) is dropped.
  SPlayerSlotInfo forged = client->GetSlots()[1].Info;
  // An info without a player would empty the client's place if it were taken, so the id checked
  // below shows whether it was.
  forged.PlayerId = 0;
  PGSendSlotInfo(*other, peer->GetLocalPlayerId(), forged);
  SPlayerStartEntry start;
  start.PlayerId = peer->GetLocalPlayerId();
  // The same entry is sent by the host at the end and accepted then, so the sender alone decides
  // here.
  PGSendGameStart(*other, peer->GetLocalPlayerId(), start);
  Deliver();
  EXPECT_EQ(client->GetSlots()[1].Info.PlayerId, peer->GetLocalPlayerId());
  EXPECT_TRUE(client->starts.empty());

  // The client's change goes to the host alone.
  client->GetSlots()[1].Info.Fraction = 3;
  third.received.clear();
  client->SendOwnSlots();
  Deliver();
  EXPECT_EQ(hostRoom->GetSlots()[1].Info.Fraction, 3u);
  ASSERT_EQ(third.received.size(), 1u);  // the host passed it on
  EXPECT_EQ(third.received[0].sender, host->GetLocalPlayerId());

  hostRoom->GetStartList().push_back(start);
  hostRoom->SendGameStart();
  // The second call must not bring a second start. The test looks at the result on the client,
  // whichever side holds the repeat back.
  hostRoom->SendGameStart();
  Deliver();
  ASSERT_EQ(client->starts.size(), 1u);
  EXPECT_TRUE(client->HasGameStarted());
}

TEST(PGConnectCandidates, PublishedAddressesFirst) {
  using C = SPGConnectCandidate;
  // A listed address is cut at its last colon and its own port is ignored: "A:1" becomes A with
  // 2802, unless a published entry for A gives the port. Published hosts that are not listed come
  // first, so "A:6073 B:6073" yields B and then A, both with 6073. Extra spaces are skipped, an
  // unreadable port becomes 0, and one too large for 16 bits, such as 99999, drops its entry.
  const struct {
    std::vector<std::string> listed;
    std::string published;
    std::vector<C> expected;
  } cases[] = {
      {{"A:1"}, "A:6073 B:6073", {{"B", 6073}, {"A", 6073}}},
      {{"A:1"}, "", {{"A", 2802}}},
      {{"A:1"}, "B:7 ", {{"B", 7}, {"A", 2802}}},
      {{"A:1"}, "B:7  C:x", {{"B", 7}, {"C", 0}, {"A", 2802}}},
      {{"nocolon"}, "D:99999 E:80", {{"E", 80}}},
      {{std::string(32, 'h') + ":1"}, std::string(31, 'h') + ":5", {{std::string(31, 'h'), 5}}},
      {{"10.0.0.1:5:6"}, "", {{"10.0.0.1:5", 2802}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.published);
    // The list starts with an entry to show that candidates are appended and earlier ones stay.
    std::vector<C> out = {{"kept", 1}};
    CPGMultiplayerClientBase::BuildConnectCandidates(c.listed, c.published, out);
    std::vector<C> expected = {{"kept", 1}};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected);
  }
}

TEST(PGHostAddresses, AsManyAsStayBelowTheLimit) {
  EXPECT_EQ(CPGMultiplayerHostBase::FormatAddresses({u"1.2.3.4:2802", u"5.6.7.8:9"}, 256), "1.2.3.4:2802 5.6.7.8:9");
  // The text must stay below the limit, so 256 characters do not fit into 256. The first address
  // that does not fit ends the list: the short "b" after it is left out too, here and in the next
  // case.
  EXPECT_EQ(CPGMultiplayerHostBase::FormatAddresses({std::u16string(256, u'a'), u"b"}, 256), "");
  EXPECT_EQ(CPGMultiplayerHostBase::FormatAddresses({u"abc", std::u16string(300, u'a'), u"b"}, 256), "abc");
  // The character turns into two bytes of UTF-8, which is still below 3.
  EXPECT_EQ(CPGMultiplayerHostBase::FormatAddresses({u"\u00e9"}, 3), "\xc3\xa9");
}

TEST_F(PGRoomBasesTest, HostAndClientStartTheSameGame) {
  CTestHostRoom* hostRoom = HostRoom({0, 0, 0, 1, 1});
  auto* client = new CTestClientRoom(&Desktop(), shell.get());
  Desktop().AddChild(client);
  client->AddPlaces({0, 0, 0, 1, 1});
  CNetTestHubSession* peer = hub.AddPeer(JoinData(u"Guest"));
  client->AttachSession(peer);
  peer->AddListener(client, "test");
  hostRoom->AddJoinedPlayer(peer->GetLocalPlayerId());
  std::vector<SPlayerSlot>& slots = hostRoom->GetSlots();
  // Places 0 and 1 belong to the host and the client. The rest become computers, so all five
  // places are taken when the setups are built.
  for (size_t i = 2; i < slots.size(); ++i) {
    slots[i].Info.Type = kSlotComputer;
    slots[i].Info.State = kSlotTaken;
  }
  slots[1].Info.Fraction = 8;
  // This fills the start list that SendGameStart sends from, so it has to come first.
  hostRoom->BuildGameSetups(4242, kPGGameModePvP, CGdTeamManager(), 0);
  hostRoom->SendGameStart();
  Deliver();
  ASSERT_EQ(client->starts.size(), 1u);
  const SPlayerStartEntry* own = hostRoom->FindOwnStartEntry();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Setup.LocalPlayer, host->GetLocalPlayerId());
  // A copy, so its local player can be overwritten for the comparison without touching what the
  // client received.
  SGameSetup clientSetup = client->starts[0].Setup;
  EXPECT_EQ(clientSetup.LocalPlayer, peer->GetLocalPlayerId());

  // The same game on both sides: only the local player differs.
  clientSetup.LocalPlayer = own->Setup.LocalPlayer;
  CBaseMemoryStreamOutput a, b;
  // Comparing the saved bytes covers every field that Save writes, including ones added later. The
  // sizes are asserted first, so memcmp cannot read past the shorter buffer.
  own->Setup.Save(a);
  clientSetup.Save(b);
  ASSERT_EQ(a.GetSize(), b.GetSize());
  EXPECT_EQ(0, std::memcmp(a.GetData(), b.GetData(), a.GetSize()));

  const std::vector<SGameSetupPlayer>& players = own->Setup.Players;
  ASSERT_EQ(players.size(), 5u);
  // Positions count from 0 within each team, so teams {0, 0, 0, 1, 1} give 0, 1, 2 and then 0, 1.
  const uint8_t positions[] = {0, 1, 2, 0, 1};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(players[i].TeamPosition, positions[i]);
    EXPECT_NE(players[i].Fraction, 4u);
    EXPECT_EQ(players[i].Fraction, slots[i].Info.Fraction);  // the pick is kept in the place
    // Colors in the setup start at 1 while those of places start at 0: place 0 with color 0 plays
    // with color 1.
    EXPECT_EQ(players[i].Color, slots[i].Info.Color + 1);
  }
  EXPECT_EQ(players[1].Fraction, 8u);
  EXPECT_EQ(players[4].GlobalPlayer, 5u);  // a computer's id is its index + 1
  // Computers have an entry in the start list too, with their own id as the local player.
  EXPECT_EQ(hostRoom->GetStartList()[4].Setup.LocalPlayer, 5u);
  EXPECT_EQ(own->Setup.Seed, 4242);
}
