// What preparation-room peers send. The first byte picks the run:
//  - 0 to 5, one reader with the rest as its payload (0 a place, 1 a start
//    entry, 2 join data, 3 the session description, 4 a removal reason, 5 a
//    place request): a reader refuses what does not read whole, never
//    crashes, asserts or allocates past the payload;
//  - 6 to 9, a room (the versus host, the co-op host, the versus client, the
//    co-op client) in a session of a host and two clients, fed a sequence of
//    messages: a sender pick, a channel, a kind pick, a u16 length, the
//    payload. Any sender, channel, kind and payload leaves the room's places
//    sound: each player in at most one place, a place's index its own, and a
//    host's places only what the host may accept (a fraction the product
//    offers or the preset one, a colour and team of the room, ready 0 or 1);
//    a client starts at most one game.
// Seeds are written by the messages' own writers (see LLVMFuzzerInitialize).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FuzzQuietLogger.h"
#include "FuzzScratch.h"
#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gui/GUIGameWidget.h"
#include "log/LogTeamSetup.h"
#include "net/NetMsg.h"
#include "pg/PGCoopPrepareHost.h"
#include "pg/PGLANPrepareClient.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGPrepareMessages.h"
#include "pg/PGPvPPrepareHost.h"
#include "pg/PGSetupRecords.h"
#include "net/NetEnumeratedSession.h"
#include "support/NetTestHub.h"
#include "ui/UIDesktop.h"
#include "ui/UIToolkit.h"

namespace {

constexpr uint8_t kFirstRoomRun = 6;

void RunReader(uint8_t pick, const uint8_t* payload, uint32_t n) {
  CBaseMemoryStreamInput view(payload, n, false);
  const CNetMsg msg(static_cast<uint16_t>(kNetMsgSlotInfo + pick % 3), kNetChannelPregame, 0, view);
  switch (pick) {
    case 0: {
      SPlayerSlotInfo info;
      PGReadSlotInfoMessage(1, msg, info);
      break;
    }
    case 1: {
      SPlayerStartEntry entry;
      PGReadGameStartMessage(1, msg, entry);
      break;
    }
    case 2: {
      SPlayerJoinData joinData;
      PGReadJoinData(payload, n, joinData);
      break;
    }
    case 3:
      try {
        SSessionInfo info;
        info.Read(view);
      } catch (const CBaseStreamException&) {
      }
      break;
    case 4:
      try {
        ReadRemovalReason(view);
      } catch (const CBaseStreamException&) {
      }
      break;
    default:
      PGCheckSlotRequestMessage(1, msg);
      break;
  }
}

// The rooms' layouts are the dev game folder's, copied below the scratch
// folder, which becomes the working folder (the game folder).
void SetUpGameFolder() {
  static CFuzzScratch scratch("PgPrepareMsgFuzz");
  for (const char* layout : {pglayout::kLanPvPPrepareHost, pglayout::kLanCoopPrepareHost,
                             pglayout::kLanPvPPrepareClient, pglayout::kLanCoopPrepareClient}) {
    std::string path = layout;
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string text = FuzzDataFile(path);
    if (text.empty()) std::abort();  // the dev layouts are part of the repository
    std::filesystem::create_directories((scratch.Path() / path).parent_path());
    FuzzWriteFile(scratch.Path() / path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  std::filesystem::current_path(scratch.Path());
  InitUIToolkit(1024, 768, false, "", nullptr, nullptr, nullptr);
  // A started game goes nowhere: the room's part ends with the start.
  CGUIGameWidget::SetStartHook([](CGUIGameWidget&, const SGUIGameStart&) {});
}

// Two teams: one for the host or a computer with a free fraction, one for a
// human; the second a human, a computer of fixed fraction and a closed place.
CLogTeamSetup RoomTeams() {
  CLogTeamSetup setup;
  const uint8_t north = setup.AddTeam("North", 1);
  setup.TeamGet(north).Slots.push_back({"", kPGFractionRandom, kSlotHumanOrComputer, 0, ""});
  setup.TeamGet(north).Slots.push_back({"", kPGFractionRandom, kSlotHuman, 1, ""});
  const uint8_t south = setup.AddTeam("South", 2);
  setup.TeamGet(south).Slots.push_back({"", kPGFractionRandom, kSlotHuman, 2, ""});
  setup.TeamGet(south).Slots.push_back({"", kPGFractionRealm, kSlotComputer, 3, ""});
  setup.TeamGet(south).Slots.push_back({"", kPGFractionPact, kSlotTypeClosed, 4, ""});
  return setup;
}

SPGHostSetup RoomHostSetup() {
  SPGHostSetup setup;
  setup.PlayerName = u"Host";
  setup.SessionName = u"Fuzz";
  setup.MapPath = ".\\base\\map\\PVP\\Fuzz.map";
  setup.TeamSetupIndex = 0;
  setup.TeamSetup = RoomTeams();
  setup.Product = kProductAddon1;
  return setup;
}

// The host rooms as their LAN twins build them, without hosting: the room
// is given the fuzz session instead.
class CFuzzPvPHost final : public CPGPvPPrepareHost {
 public:
  CFuzzPvPHost()
      : CPGPvPPrepareHost(CUIDesktop::Instance(), nullptr, kPGMenuLANPvP, RoomHostSetup(),
                          CPGMenuLANPvPPrepareHost::kNames, false) {}
  int32_t GetMenuId() const override { return kPGMenuLANPvPPrepareHost; }

 protected:
  void PublishHumanPlaces() override {}
  void LeaveAfterGame() override {}
};

class CFuzzCoopHost final : public CPGCoopPrepareHost {
 public:
  CFuzzCoopHost()
      : CPGCoopPrepareHost(CUIDesktop::Instance(), nullptr, kPGMenuLANPvP, RoomHostSetup(),
                           CPGMenuLANCoopPrepareHost::kNames, false) {}
  int32_t GetMenuId() const override { return kPGMenuLANCoopPrepareHost; }

 protected:
  void LeaveAfterGame() override {}
};

// The browser's session: the client room's join goes nowhere, the fuzz
// session is attached in its place.
class CFuzzListedSession final : public CNetEnumeratedSession {
 public:
  CNetJoinPendingSession* Join(const std::u16string&, const CBaseMemoryStreamInput&, bool) override { return nullptr; }
  uint32_t GetMaxPlayers() const override { return 5; }
  uint32_t GetCurrentPlayers() const override { return 1; }
  std::u16string GetName() const override { return u"Fuzz"; }
  uint32_t IsPasswordRequired() const override { return 0; }
  void GetApplicationData(CBaseStreamOutput&) const override {}
  SNetGuid GetInstance() const override { return {}; }
};

std::vector<uint8_t> JoinDataOf(const std::u16string& name, uint32_t owner) {
  SPlayerJoinData data;
  data.Name = name;
  data.OwnerId = owner;
  CBaseMemoryStreamOutput out;
  data.Write(out);
  return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

// One room over a hub of the host (id 1) and clients A (2) and B (3).
struct SRoomRun {
  CNetTestHub hub;
  CNetTestHubSession* host = hub.AddPeer(JoinDataOf(u"Host", 0));
  CNetTestHubSession* a = hub.AddPeer(JoinDataOf(u"A", kPGPvPOwnerValue));
  CNetTestHubSession* b = hub.AddPeer(JoinDataOf(u"B", 0));
  std::unique_ptr<CPGMultiplayerBase> room;
  CPGMultiplayerHostBase* hostRoom = nullptr;

  explicit SRoomRun(uint8_t kind) {
    if (kind < 2) {
      if (kind == 0) room = std::make_unique<CFuzzPvPHost>();
      else room = std::make_unique<CFuzzCoopHost>();
      hostRoom = static_cast<CPGMultiplayerHostBase*>(room.get());
      hostRoom->AttachSession(host);
      for (CNetTestHubSession* peer : {host, a, b}) hostRoom->AddJoinedPlayer(peer->GetLocalPlayerId());
      return;
    }
    CFuzzListedSession listed;
    SLANClientSetup setup;
    setup.Session = &listed;
    setup.PlayerName = u"A";
    setup.OwnerValue = kPGPvPOwnerValue;
    setup.Product = kProductAddon1;
    setup.MapPath = ".\\base\\map\\PVP\\Fuzz.map";
    CPGLANPrepareClient* client = nullptr;
    if (kind == 2) client = new CPGMenuLANPvPPrepareClient(CUIDesktop::Instance(), setup, nullptr, kPGMenuLANPvP);
    else client = new CPGMenuLANCoopPrepareClient(CUIDesktop::Instance(), setup, nullptr, kPGMenuLANPvP);
    room.reset(client);
    client->AttachSession(a);
    client->GetTeamSetup() = RoomTeams();
    client->CreateSlots(client->GetTeamSetup(), false, client->GetTeamNames());
  }
  ~SRoomRun() {
    room.reset();
    // A started game's widget stays on the desktop (the room hands it over).
    while (CUIWidget* game = CUIDesktop::Instance()->FindChild(CGUIGameWidget::kName)) delete game;
  }

  uint32_t Sender(uint8_t pick) const {
    switch (pick % 5) {
      case 0:
        return 0;
      case 1:
        return host->GetLocalPlayerId();
      case 2:
        return a->GetLocalPlayerId();
      case 3:
        return b->GetLocalPlayerId();
      default:
        return 100u + pick;
    }
  }

  // What no message may break.
  void Check() const {
    const std::vector<SPlayerSlot>& slots = room->GetSlots();
    std::set<uint32_t> holders;
    std::set<uint8_t> teams;
    for (const SPlayerSlot& slot : slots) teams.insert(slot.Preset.Team);
    const SPGFractionTable fractions = GetFractionTable(room->GetProduct());
    for (size_t i = 0; i < slots.size(); ++i) {
      const SPlayerSlotInfo& info = slots[i].Info;
      if (info.SlotIndex != i) std::abort();
      if (info.PlayerId != 0 && info.State == kSlotTaken && !holders.insert(info.PlayerId).second) std::abort();
      if (!hostRoom) continue;
      // A field keeps the map's preset or holds what a client may choose.
      const SPlayerSlotInfo& preset = slots[i].Preset;
      const bool offered =
          std::find(fractions.offered.begin(), fractions.offered.end(), info.Fraction) != fractions.offered.end();
      if (info.Fraction != preset.Fraction && !offered) std::abort();
      if (info.Color != preset.Color && info.Color >= (room->IsCoop() ? 3u : 8u)) std::abort();
      if (info.Ready > 1 || !teams.count(info.Team)) std::abort();
      if (info.OwnerId != preset.OwnerId && info.OwnerId != 0 && info.OwnerId != kPGPvPOwnerValue) std::abort();
    }
    size_t games = 0;
    for (CUIWidget* child : CUIDesktop::Instance()->GetChildren()) {
      if (child->GetName() == CGUIGameWidget::kName) ++games;
    }
    if (games > 1) std::abort();
  }
};

void RunRoom(uint8_t kind, const uint8_t* data, size_t size) {
  SRoomRun run(kind);
  size_t at = 0;
  while (at + 5 <= size) {
    const uint32_t sender = run.Sender(data[at]);
    const uint8_t channel = data[at + 1] % 3;
    const uint8_t kindPick = data[at + 2];
    const uint16_t kinds[] = {kNetMsgSlotInfo, kNetMsgSlotRequest, kNetMsgGameStart};
    const uint16_t msgKind = kindPick < 0xF0 ? kinds[kindPick % 3] : static_cast<uint16_t>(700 + kindPick % 16);
    const size_t length = std::min<size_t>(size - at - 5, data[at + 3] | (size_t(data[at + 4]) << 8));
    const CBaseMemoryStreamInput payload(data + at + 5, static_cast<uint32_t>(length), false);
    run.room->OnMessage(sender, CNetMsg(msgKind, channel, 0, payload));
    run.Check();
    at += 5 + length;
  }
}

std::string Bytes(const CBaseMemoryStreamOutput& out) {
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// One message of a room run as the run reads it: sender pick, channel, kind
// pick (0 707, 1 708, 2 709), length, payload.
std::string Framed(uint8_t sender, uint8_t kindPick, const std::string& payload) {
  std::string m;
  m += static_cast<char>(sender);
  m += static_cast<char>(kNetChannelPregame);
  m += static_cast<char>(kindPick);
  m += static_cast<char>(payload.size() & 0xFF);
  m += static_cast<char>(payload.size() >> 8);
  return m + payload;
}

std::string Room(uint8_t kind) { return std::string(1, static_cast<char>(kFirstRoomRun + kind)); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzQuietLogger("PgPrepareMsgFuzz");
  SetUpGameFolder();
  // A place of the goldens: slot 2, player 7, "Ayla", taken, a human of
  // fraction 8, team 2, colour 3, ready.
  SPlayerSlotInfo ayla;
  ayla.SlotIndex = 2;
  ayla.PlayerId = 7;
  ayla.SetName(u"Ayla");
  ayla.State = kSlotTaken;
  ayla.Type = kSlotHuman;
  ayla.Fraction = 8;
  ayla.Team = 2;
  ayla.Color = 3;
  ayla.Ready = 1;
  CBaseMemoryStreamOutput place;
  ayla.Write(place);
  // Client A's own wish (index 1, player 2) and the host's table entry for it.
  SPlayerSlotInfo wish = ayla;
  wish.SlotIndex = 1;
  wish.PlayerId = 2;
  wish.OwnerId = kPGPvPOwnerValue;
  wish.Team = 1;
  CBaseMemoryStreamOutput wishBytes;
  wish.Write(wishBytes);
  SPlayerStartEntry entry;
  entry.PlayerId = 2;
  entry.OwnerId = kPGPvPOwnerValue;
  entry.Setup.GameMode = kPGGameModePvP;
  entry.Setup.LocalPlayer = 2;
  entry.Setup.Players.emplace_back("A", 2, 1, 1, 0, 8, 1, CRPGData());
  CBaseMemoryStreamOutput start;
  entry.Write(start);
  SPlayerJoinData join;
  join.Name = u"Ayla";
  join.OwnerId = kPGPvPOwnerValue;
  CBaseMemoryStreamOutput joinBytes;
  join.Write(joinBytes);
  SSessionInfo session;
  session.MapPath = ".\\base\\map\\PVP\\Four_2vs2.map";
  session.Password = u"secret";
  session.Product = kProductAddon1;
  CBaseMemoryStreamOutput sessionBytes;
  session.Write(sessionBytes);
  CBaseMemoryStreamOutput removal;
  WriteRemovalReason(removal, kRemovedKicked);
  const std::string empty;
  FuzzWriteSeeds(*argc, *argv,
                 {
                     {"place", std::string(1, '\0') + Bytes(place)},
                     {"start", std::string(1, '\1') + Bytes(start)},
                     {"join", std::string(1, '\2') + Bytes(joinBytes)},
                     {"session", std::string(1, '\3') + Bytes(sessionBytes)},
                     {"removal", std::string(1, '\4') + Bytes(removal)},
                     {"request", std::string(1, '\5')},
                     // Client A asks for the table and sends its wish; B
                     // sends A's place; the host itself sends one.
                     {"pvp-host", Room(0) + Framed(2, 1, empty) + Framed(2, 0, Bytes(wishBytes)) +
                                      Framed(3, 0, Bytes(wishBytes)) + Framed(1, 0, Bytes(place))},
                     {"coop-host", Room(1) + Framed(2, 0, Bytes(wishBytes)) + Framed(3, 1, empty)},
                     // The host's table entry, a request, the start twice;
                     // a client's start in between.
                     {"pvp-client", Room(2) + Framed(1, 0, Bytes(wishBytes)) + Framed(1, 1, empty) +
                                        Framed(3, 2, Bytes(start)) + Framed(1, 2, Bytes(start)) +
                                        Framed(1, 2, Bytes(start))},
                     {"coop-client", Room(3) + Framed(1, 0, Bytes(place)) + Framed(1, 2, Bytes(start))},
                 });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size - 1 > CNetMsg::kMaxPayload) return 0;
  if (data[0] < kFirstRoomRun) {
    RunReader(data[0], data + 1, static_cast<uint32_t>(size - 1));
  } else {
    RunRoom(static_cast<uint8_t>((data[0] - kFirstRoomRun) % 4), data + 1, size - 1);
  }
  return 0;
}
