/*
 * Runs the host's side of a preparation room: the table of places is decided here, and clients
 * only send wishes. A joiner gets the first open place and the table goes out to the others; a
 * client's place info passes a budget per player, is filtered, applied and broadcast. HostSession
 * has to come first, since the senders do nothing without a session. At the start BuildGameSetups
 * fills the start list, which StartHostedGame then needs. The room listens to both connection and
 * session: the destructor leaves the connection, UnbindHostedSession or CloseSession the session.
 */
#include "pg/PGMultiplayerHostBase.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "gui/GUIPregameChat.h"
#include "net/NetConnection.h"
#include "net/NetJoinedSession.h"
#include "net/NetMsg.h"
#include "net/NetPlayer.h"
#include "pg/PGMain.h"
#include "pg/PGMultiplayerTexts.h"
#include "log/LogTeamSetup.h"
#include "pg/PGSetupRecords.h"
#include "ui/UIButton.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"
#include "gui/GUILocalization.h"

CPGMultiplayerHostBase::CPGMultiplayerHostBase(CUIWidget* desktop, CPGLayoutFile&& layout, CPGMain* main,
                                               int32_t previousMenuId)
    : CPGMultiplayerBase(desktop, std::move(layout), main, previousMenuId) {
  if (CUIWidget* kick = FindChild(kKickButton)) BindClick(*kick, &CPGMultiplayerHostBase::OnKickClicked);
  if (CUIWidget* ban = FindChild(kBanButton)) BindClick(*ban, &CPGMultiplayerHostBase::OnBanClicked);
  if (CUIWidget* close = FindChild(kCloseButton)) close->SetVisible(0);
  if (CNetConnection* connection = main ? main->GetConnection() : nullptr) {
    connection->AddListener(this, "CPGMultiplayerHostBase");
    // Remembered so that the destructor can tell whether the main object still has the connection
    // this room registered with.
    m_registered = connection;
  }
}

CPGMultiplayerHostBase::~CPGMultiplayerHostBase() {
  // Cells replaced since the last Update are still waiting here and would otherwise leak.
  for (CUIWidget* widget : m_deferredDelete) delete widget;
  CPGMain* main = GetMain();
  // The pointer is compared before it is used: when main holds another connection by now, the
  // registered one may be gone and is not touched.
  if (m_registered && main && main->GetConnection() == m_registered) m_registered->RemoveListener(this);
}

bool CPGMultiplayerHostBase::CanEditSlot(const SPlayerSlot& slot) const {
  // The preset is tested, not the current fraction: after a pick Info no longer says random, yet
  // the place has to stay editable.
  return slot.Preset.Fraction == kPGFractionRandom && (slot.HostOwn != 0 || slot.Info.Type == kSlotComputer);
}

// The result points into m_slots, so it holds only as long as the vector is not resized or
// refilled.
SPlayerSlot* CPGMultiplayerHostBase::FindSlotOfPlayer(uint32_t playerId) {
  if (playerId == 0) return nullptr;  // 0 is "no human"
  for (SPlayerSlot& slot : m_slots) {
    if (slot.Info.PlayerId == playerId) return &slot;
  }
  return nullptr;
}

bool CPGMultiplayerHostBase::AddJoinedPlayer(uint32_t playerId) {
  SPlayerJoinData joinData;
  CNetPlayer* player = GetJoinData(playerId, joinData);
  const bool own = m_session && playerId == m_session->GetLocalPlayerId();
  // Owner ids a peer may claim: none, or the value of a versus game's places.
  const uint32_t owner = joinData.OwnerId == kPGPvPOwnerValue ? kPGPvPOwnerValue : 0;
  // The player test stands first, so a joiner whose data did not read takes up no place. For the
  // host itself a failure only returns false, without a removal.
  if (!player || !AssignFreeSlot(own ? 1 : 0, playerId, owner, kSlotHuman)) {
    // A joiner whose data does not read gets no place either.
    if (!own && m_session) KickPlayer(m_session->FindPlayer(playerId), kRemovedNoPlace);
    return false;
  }
  // Stored only once a place was given, so a refused joiner leaves no party behind.
  // BuildGameSetups looks the party up by this player id.
  m_avatars.insert_or_assign(playerId, std::move(joinData.RPGData));
  // The whole table is sent, not just the new place, because the joiner knows none of the others
  // yet.
  if (!own) SendSlotsToAll();
  return true;
}

void CPGMultiplayerHostBase::Update() {
  for (CUIWidget* widget : m_deferredDelete) delete widget;
  m_deferredDelete.clear();
  // Rolling the windows here serves kept wishes and owed tables even when the player sends nothing
  // more.
  for (auto& [playerId, budget] : m_relayBudgets) RollRelayWindow(playerId, budget);
  CPGMultiplayerBase::Update();
}

// Takes one unit of the player's budget, or returns false when the window's units are used up; the
// caller then notes what is owed. An unknown player gets a fresh budget through the map's
// operator[]. The roll comes first, so an older kept wish is applied before the message now at
// hand.
bool CPGMultiplayerHostBase::TakeRelay(uint32_t playerId) {
  SRelayBudget& budget = m_relayBudgets[playerId];
  RollRelayWindow(playerId, budget);
  // A window starts with its first relay, not at fixed times, so a player who was quiet for long
  // gets the full span.
  if (budget.used == 0) budget.windowStart = CBaseTimer::Instance()->GetTime();
  if (budget.used >= kRelaysPerWindow) return false;
  ++budget.used;
  return true;
}

// Ends a window that has run its time and serves what was put off during it. However many messages
// were held back, that is at most one wish, the latest, and one table.
void CPGMultiplayerHostBase::RollRelayWindow(uint32_t playerId, SRelayBudget& budget) {
  if (budget.used == 0 || CBaseTimer::Instance()->GetTime() - budget.windowStart < kRelayWindowSeconds) return;
  budget.used = 0;
  if (!budget.wishKept && !budget.tableOwed) return;
  // What is served now counts against the new window: a kept wish and an owed table together leave
  // used at 2.
  budget.windowStart = CBaseTimer::Instance()->GetTime();
  if (budget.wishKept) {
    budget.wishKept = false;
    ++budget.used;
    // The wish goes before the table, so the table sent below already contains it.
    TakeSlotInfo(playerId, budget.wish);
  }
  if (budget.tableOwed) {
    budget.tableOwed = false;
    ++budget.used;
    SendSlotsTo(playerId);
  }
}

// Unlike a replacement that deletes at once, the old cell lives on until the next Update or the
// destructor, so a call that came from one of its own handlers can still return through it.
void CPGMultiplayerHostBase::ReplaceCellLater(SPlayerSlot& slot, CUIWidget* SPlayerSlot::*cell, CUIWidget* widget,
                                              int32_t column) {
  CUIWidget* previous = GetPlayerList()->ReplaceCell(slot.RowId, column, widget);
  // No previous cell means there was nothing to replace in that column, so the widget is put in
  // with SetCell instead.
  if (previous) m_deferredDelete.push_back(previous);
  else GetPlayerList()->SetCell(widget, slot.RowId, column);
  slot.*cell = widget;
}

void CPGMultiplayerHostBase::ShowWarning(const char* tag, bool withDelegate) {
  CUIMessageBoxDialog* box = nullptr;
  if (withDelegate) {
    box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicSettingsWarning"), GetLocalizedText(tag),
                                  kMessageBoxButtonsOk, 0,
                                  CBaseDelegateImpl2<CPGMultiplayerHostBase, CUIDialog*, EMessageBoxResult>(
                                      this, &CPGMultiplayerHostBase::OnWarningClosed));
  } else {
    box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicSettingsWarning"), GetLocalizedText(tag),
                                  kMessageBoxButtonsOk, 0);
  }
  box->SetModal(1);
}

void CPGMultiplayerHostBase::OnWarningClosed(CUIDialog* /*dialog*/, EMessageBoxResult /*result*/) {}

// Gives the first open place in table order to the player and returns false when none is open,
// leaving the table unchanged.
bool CPGMultiplayerHostBase::AssignFreeSlot(uint32_t hostOwn, uint32_t playerId, uint32_t ownerId, uint32_t type) {
  for (SPlayerSlot& slot : m_slots) {
    if (slot.Info.State != kSlotOpen) continue;
    slot.HostOwn = hostOwn;
    slot.Info.PlayerId = playerId;
    slot.Info.OwnerId = ownerId;
    slot.Info.Type = type;
    slot.Info.State = kSlotTaken;
    // The id has to be in the place by now, because UpdateSlotFromInfo finds the place by its
    // player id; for id 0 it finds none and does nothing.
    UpdateSlotFromInfo(slot.Info);
    return true;
  }
  return false;
}

void CPGMultiplayerHostBase::UpdateSlotFromInfo(const SPlayerSlotInfo& info) {
  SPlayerSlot* slot = FindSlotOfPlayer(info.PlayerId);
  if (!slot) return;
  // The room may rebuild from the info it is given: pass a copy, not the place's own.
  const SPlayerSlotInfo copy = info;
  ApplySlotInfo(copy, *slot);
  // The limit follows the places a human can take, which may change with each applied info. It is
  // capped at 255 first, since the cast to 8 bits would turn 256 into 0.
  if (m_session) m_session->SetMaxPlayers(static_cast<uint8_t>(std::min<uint32_t>(CountHumanSlots(), 255)));
}

// Builds the info the host accepts from a client's wish. It starts from the host's own copy, so
// PlayerId, SlotIndex, Type and State cannot be changed by a client. Each field is judged alone: a
// refused fraction keeps the old one while a valid colour in the same wish is still taken.
SPlayerSlotInfo CPGMultiplayerHostBase::AcceptClientInfo(const SPlayerSlot& slot, const SPlayerSlotInfo& wish) const {
  SPlayerSlotInfo info = slot.Info;
  const SPGFractionTable fractions = GetFractionTable(GetProduct());
  const bool offered =
      std::find(fractions.offered.begin(), fractions.offered.end(), wish.Fraction) != fractions.offered.end();
  // An unchanged fraction passes without a check. A change needs a place whose preset is a free
  // choice and a fraction the product offers.
  if (wish.Fraction != info.Fraction && (slot.Preset.Fraction != kPGFractionRandom || !offered)) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Player %u may not play fraction %u", info.PlayerId,
                                         wish.Fraction);
  } else {
    info.Fraction = wish.Fraction;
  }
  // Colours count from 0, so 0 to 2 are valid in cooperative rooms and 0 to 7 in the others.
  const uint32_t colours = IsCoop() ? 3 : 8;
  if (wish.Color < colours) info.Color = wish.Color;
  else CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Player %u sent colour %u", info.PlayerId, wish.Color);
  // Only teams that occur in the presets exist on this map; with presets 1, 1 and 2, a wish for
  // team 3 is logged and the old team stays.
  std::set<uint8_t> teams;
  for (const SPlayerSlot& s : m_slots) teams.insert(s.Preset.Team);
  if (teams.count(wish.Team)) info.Team = wish.Team;
  else CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Player %u sent team %u", info.PlayerId, wish.Team);
  if (wish.Ready <= 1) info.Ready = wish.Ready;
  if (wish.OwnerId == 0 || wish.OwnerId == kPGPvPOwnerValue) info.OwnerId = wish.OwnerId;
  return info;
}

// Applies the wish at once while the budget lasts, else keeps it for RollRelayWindow. A later wish
// overwrites the kept one, since a wish describes the complete place and only the newest matters.
void CPGMultiplayerHostBase::OnSlotInfoReceived(uint32_t senderId, const SPlayerSlotInfo& info) {
  if (!FindSlotOfPlayer(senderId)) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Place of player %u dropped: the player has none",
                                         senderId);
    return;
  }
  if (TakeRelay(senderId)) {
    // A newer wish than the one kept.
    m_relayBudgets[senderId].wishKept = false;
    TakeSlotInfo(senderId, info);
  } else {
    SRelayBudget& budget = m_relayBudgets[senderId];
    budget.wish = info;
    budget.wishKept = true;
  }
}

void CPGMultiplayerHostBase::TakeSlotInfo(uint32_t senderId, const SPlayerSlotInfo& info) {
  SPlayerSlot* slot = FindSlotOfPlayer(senderId);
  if (!slot) return;
  // A mismatch is only logged. The place was found by the sender's id, so the wish can reach no
  // place but the sender's own.
  if (info.PlayerId != senderId || info.SlotIndex != slot->Info.SlotIndex) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Player %u sent the place of player %u (index %u)",
                                         senderId, info.PlayerId, info.SlotIndex);
  }
  UpdateSlotFromInfo(AcceptClientInfo(*slot, info));
  // The room may have rebuilt the table's rows, never its places.
  if (SPlayerSlot* own = FindSlotOfPlayer(senderId)) BroadcastSlot(*own);
}

// Returns null when the player is not in the session or the data does not read; out is then left
// as it was, because reading goes into a local first.
CNetPlayer* CPGMultiplayerHostBase::GetJoinData(uint32_t playerId, SPlayerJoinData& out) {
  CNetPlayer* player = m_session ? m_session->FindPlayer(playerId) : nullptr;
  if (!player) return nullptr;
  CBaseMemoryStreamOutput data;
  player->GetPeerData(data);
  SPlayerJoinData joinData;
  if (!PGReadJoinData(data.GetData(), data.GetSize(), joinData)) return nullptr;
  out = std::move(joinData);
  return player;
}

void CPGMultiplayerHostBase::KickPlayer(CNetPlayer* player, uint16_t reason) { RemovePlayer(player, reason, false); }

void CPGMultiplayerHostBase::BanPlayer(CNetPlayer* player, uint16_t reason) { RemovePlayer(player, reason, true); }

void CPGMultiplayerHostBase::RemovePlayer(CNetPlayer* player, uint16_t reason, bool ban) {
  if (!m_session || !player) return;
  CBaseMemoryStreamOutput out;
  WriteRemovalReason(out, reason);
  const CBaseMemoryStreamInput data(out.GetData(), out.GetSize(), false);
  if (ban) m_session->BanPlayer(player, data);
  else m_session->KickPlayer(player, data);
}

void CPGMultiplayerHostBase::RemoveSelectedPlayer(bool ban) {
  CUIWidget* row = GetPlayerList()->GetSelectedEntry();
  SPlayerSlot* slot = row ? FindSlotByWidget(row, kCellName) : nullptr;
  // The host's own place is excluded twice, by its flag and by the local player id. Without a
  // selected row there is no place to act on.
  if (!slot || slot->HostOwn || !m_session || slot->Info.PlayerId == m_session->GetLocalPlayerId()) return;
  if (slot->Info.State != kSlotTaken || slot->Info.Type != kSlotHuman) return;
  // The session's player even when its join data does not read: it is removed all the same.
  CNetPlayer* player = m_session->FindPlayer(slot->Info.PlayerId);
  if (ban) BanPlayer(player, kRemovedBanned);
  else KickPlayer(player, kRemovedKicked);
}

void CPGMultiplayerHostBase::OnKickClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  RemoveSelectedPlayer(false);
}

void CPGMultiplayerHostBase::OnBanClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  RemoveSelectedPlayer(true);
}

// Sends one message per place, open and computer places included, so the receiver can fill its
// complete table.
void CPGMultiplayerHostBase::SendSlotsTo(uint32_t playerId) {
  if (!m_session) return;
  for (const SPlayerSlot& slot : m_slots) PGSendSlotInfo(*m_session, playerId, slot.Info);
}

void CPGMultiplayerHostBase::SendSlotsToAll() {
  if (!m_session) return;
  const uint32_t self = m_session->GetLocalPlayerId();
  for (CNetPlayer* player : m_session->GetPlayers()) {
    if (player->GetId() != self) SendSlotsTo(player->GetId());
  }
}

void CPGMultiplayerHostBase::BroadcastSlot(const SPlayerSlot& slot) {
  if (!m_session) return;
  const uint32_t self = m_session->GetLocalPlayerId();
  for (CNetPlayer* player : m_session->GetPlayers()) {
    if (player->GetId() != self) PGSendSlotInfo(*m_session, player->GetId(), slot.Info);
  }
}

// Each player gets the entry made for its own id, as LocalPlayer differs between entries. The host
// is skipped, since it starts from its own entry, and a player without a place is sent nothing.
void CPGMultiplayerHostBase::SendGameStart() {
  if (!m_session) return;
  const uint32_t self = m_session->GetLocalPlayerId();
  for (CNetPlayer* player : m_session->GetPlayers()) {
    if (player->GetId() == self) continue;
    for (const SPlayerStartEntry& entry : m_startList) {
      if (entry.PlayerId != player->GetId()) continue;
      PGSendGameStart(*m_session, player->GetId(), entry);
      break;
    }
  }
}

// Fills m_startList with one entry per place, in table order. All entries carry the same setup
// except for LocalPlayer, so every machine starts from the same seed, players and fractions. The
// drawn fractions are written back into the places and replace the free choice there.
void CPGMultiplayerHostBase::BuildGameSetups(uint16_t seed, uint32_t gameMode, const CGdTeamManager& teams,
                                             uint32_t templateOfDemonic) {
  m_startList.clear();
  // Free fractions are drawn once, for every entry alike.
  for (SPlayerSlot& slot : m_slots) {
    if (slot.Info.Fraction == kPGFractionRandom) slot.Info.Fraction = PickRandomFraction(GetProduct());
  }
  SGameSetup setup;
  setup.Seed = seed;
  setup.GameMode = gameMode;
  setup.SetupFlag = 0;
  setup.TeamSetupIndex = 0;
  setup.TeamManager = teams;
  std::map<uint8_t, uint8_t> positions;
  const std::vector<uint32_t> ids = AssignPlaceIds();
  for (size_t i = 0; i < m_slots.size(); ++i) {
    const SPlayerSlot& slot = m_slots[i];
    const uint32_t id = ids[i];
    // The position counts from 0 within each team in table order: places of teams 1, 2, 1 get the
    // positions 0, 0, 1.
    const uint8_t position = positions[slot.Info.Team]++;
    CRPGData party;
    // A template takes precedence over the party the player brought. A place with neither keeps an
    // empty default party.
    if (templateOfDemonic != 0 && slot.Info.Fraction == kPGFractionDemonic) {
      party = CRPGData(templateOfDemonic, 0xF0F0);
    } else if (const auto it = m_avatars.find(slot.Info.PlayerId); it != m_avatars.end()) {
      party = it->second;
    }
    // The room counts colours from 0 and the setup gets them one higher, so colour 0 is passed as
    // 1.
    setup.Players.emplace_back(WideToUtf8(slot.Info.GetName()), id, static_cast<uint8_t>(slot.Info.Color + 1),
                               slot.Info.Team, position, slot.Info.Fraction, slot.Info.Type, party);
  }
  // A second pass is needed because every entry copies the setup, which has to hold all players
  // before the first copy.
  for (size_t i = 0; i < m_slots.size(); ++i) {
    const SPlayerSlot& slot = m_slots[i];
    SPlayerStartEntry& entry = m_startList.emplace_back();
    entry.PlayerId = slot.Info.PlayerId;
    entry.HostOwn = slot.HostOwn;
    entry.OwnerId = slot.Info.OwnerId;
    entry.Setup = setup;
    entry.Setup.LocalPlayer = ids[i];
  }
}

// Returns one id per place, parallel to m_slots and without clashes between humans and the rest.
// Humans keep their session id; other places get their index plus 1, or the lowest unused id when
// that is taken. With human id 2 at index 0 and no humans at indexes 1 and 2, index 1 wants 2,
// gets 1, and index 2 gets 3.
std::vector<uint32_t> CPGMultiplayerHostBase::AssignPlaceIds() const {
  std::set<uint32_t> used;
  for (const SPlayerSlot& slot : m_slots) {
    // All human ids are collected before any other id is given, or a computer place could take the
    // id of a human further down the table.
    if (slot.Info.PlayerId != 0) used.insert(slot.Info.PlayerId);
  }
  std::vector<uint32_t> ids;
  ids.reserve(m_slots.size());
  uint32_t spare = 1;
  for (const SPlayerSlot& slot : m_slots) {
    if (slot.Info.PlayerId != 0) {
      ids.push_back(slot.Info.PlayerId);
      continue;
    }
    uint32_t id = slot.Info.SlotIndex + 1;
    if (used.count(id)) {
      while (used.count(spare)) ++spare;
      id = spare;
    }
    used.insert(id);
    ids.push_back(id);
  }
  return ids;
}

// Needs the list from BuildGameSetups. Returns false, with nothing published or sent, when the
// host has no entry in it.
bool CPGMultiplayerHostBase::StartHostedGame(const std::string& mapPath, const SPGHostSetup* lanSetup,
                                             uint8_t gameMode) {
  const SPlayerStartEntry* own = FindOwnStartEntry();
  if (!own) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The game does not start: the host (player %u) has no place",
                                         m_session ? m_session->GetLocalPlayerId() : 0u);
    return false;
  }
  // Comes before Close, as it reads and rewrites the data of the session. An entry was found, so
  // m_session is known to be set here.
  if (lanSetup) PublishRunning(*lanSetup, gameMode);
  OnHostedGameStarting();
  m_session->Close();
  SendGameStart();
  // A copy, because own points into m_startList and StartGame should not depend on that list
  // staying unchanged.
  const SGameSetup setup = own->Setup;
  StartGame(mapPath, setup, true);
  return true;
}

const SPlayerStartEntry* CPGMultiplayerHostBase::FindOwnStartEntry() const {
  if (!m_session) return nullptr;
  const uint32_t self = m_session->GetLocalPlayerId();
  for (const SPlayerStartEntry& entry : m_startList) {
    if (entry.PlayerId == self) return &entry;
  }
  return nullptr;
}

uint32_t CPGMultiplayerHostBase::CountHumanSlots() const {
  return static_cast<uint32_t>(std::count_if(m_slots.begin(), m_slots.end(), [](const SPlayerSlot& s) {
    return s.Info.Type == kSlotHuman || s.Info.Type == kSlotHumanOrComputer;
  }));
}

bool CPGMultiplayerHostBase::IsNameTaken(const SPlayerJoinData& joinData) {
  // Names are held against each other as the player lists show them, without
  // controls and direction marks: a joiner never looks like a present player.
  // Internet joiners and cooperative hosts publish no name: only names clash.
  const std::u16string name = WideDropDisplayControls(joinData.Name);
  // A name that is empty after the controls are dropped clashes with nobody, so several nameless
  // players can be present.
  if (!m_session || name.empty()) return false;
  for (CNetPlayer* player : m_session->GetPlayers()) {
    CBaseMemoryStreamOutput data;
    player->GetPeerData(data);
    SPlayerJoinData present;
    if (PGReadJoinData(data.GetData(), data.GetSize(), present) && WideDropDisplayControls(present.Name) == name) {
      return true;
    }
  }
  return false;
}

void CPGMultiplayerHostBase::OnConnectRequest(CBaseMemoryStreamInput& connectData, uint32_t& reason) {
  reason = 0;
  SPlayerJoinData joinData;
  // Reading begins at the stream's current position, so what was consumed before this call is not
  // parsed again. The reason stays 0 for an accepted joiner, is 1 for unreadable data and 4 for a
  // taken name.
  const uint32_t at = connectData.Tell();
  if (!PGReadJoinData(connectData.GetData() + at, connectData.GetSize() - at, joinData)) {
    reason = 1;
    return;
  }
  if (IsNameTaken(joinData)) reason = 4;
}

std::string CPGMultiplayerHostBase::FormatAddresses(const std::vector<std::u16string>& addresses, size_t limit) {
  std::string out;
  for (const std::u16string& address : addresses) {
    const std::string text = WideToUtf8(address);
    std::string candidate = out.empty() ? text : out + " " + text;
    // The result stays shorter than the limit and holds whole addresses only. With limit 32 and
    // texts of 14, 14 and 5 bytes the lengths grow to 14, 29 and 35, so the third is left out;
    // later ones are not tried.
    if (candidate.size() >= limit) break;
    out = std::move(candidate);
  }
  return out;
}

void CPGMultiplayerHostBase::OnPlayerLeft(uint32_t playerId) {
  CPGMultiplayerBase::OnPlayerLeft(playerId);
  m_avatars.erase(playerId);
  m_relayBudgets.erase(playerId);
  // A joiner that was refused for want of a place leaves too, and then there is no place to reset
  // and nothing to send.
  SPlayerSlot* slot = FindSlotOfPlayer(playerId);
  if (!slot) return;
  OnSlotPlayerLeft(*slot, playerId);
  if (!m_session || playerId != m_session->GetLocalPlayerId()) SendSlotsToAll();
}

void CPGMultiplayerHostBase::OnMessage(uint32_t senderId, const CNetMsg& msg) {
  if (msg.GetChannel() != kNetChannelPregame) return;
  if (msg.GetKind() == kNetMsgSlotInfo) {
    SPlayerSlotInfo info;
    if (PGReadSlotInfoMessage(senderId, msg, info)) OnSlotInfoReceived(senderId, info);
  } else if (msg.GetKind() == kNetMsgSlotRequest) {
    if (!PGCheckSlotRequestMessage(senderId, msg)) return;
    if (TakeRelay(senderId)) SendSlotsTo(senderId);
    else m_relayBudgets[senderId].tableOwed = true;
  }
}

SSessionInfo CPGMultiplayerHostBase::BuildSessionInfo(const SPGHostSetup& setup, uint8_t gameMode) {
  std::vector<std::string> gameData = {kPGGameDataBase};
  if (setup.Product == kProductAddon1) gameData.push_back(kPGGameDataAddon1);
  SSessionInfo info;
  info.MapPath = setup.MapPath.substr(0, SSessionInfo::kMapPathBytes);
  // The checksum is taken over the file at the full path, while the published path above may be
  // cut to its field size.
  info.MapCrc = ComputeFileCrc(setup.MapPath);
  info.GameDataCrc = ComputeFilesCrc(gameData);
  info.TeamSetupIndex = setup.TeamSetupIndex;
  info.GameMode = gameMode;
  info.Password = setup.Password.substr(0, SSessionInfo::kPasswordUnits);
  info.Running = 0;
  info.Product = setup.Product;
  return info;
}

void CPGMultiplayerHostBase::HostSession(CNetConnection& connection, const SPGHostSetup& setup, uint8_t gameMode,
                                         const std::u16string& joinName, const char* listenerTag) {
  CBaseMemoryStreamOutput sessionInfo;
  BuildSessionInfo(setup, gameMode).Write(sessionInfo);
  uint32_t maxPlayers = 0;
  // Counts every place of every team, computer places too; UpdateSlotFromInfo later lowers the
  // limit to the human ones.
  for (const SLogTeam& team : setup.TeamSetup.GetTeams()) maxPlayers += static_cast<uint32_t>(team.Slots.size());
  SPlayerJoinData own;
  own.RPGData = setup.Avatar;
  own.OwnerId = 0;
  own.Name = joinName;
  CBaseMemoryStreamOutput joinData;
  own.Write(joinData);
  const CBaseMemoryStreamInput infoView(sessionInfo.GetData(), sessionInfo.GetSize(), false);
  const CBaseMemoryStreamInput joinView(joinData.GetData(), joinData.GetSize(), false);
  CNetJoinedSession* session =
      connection.StartHost(setup.SessionName, setup.Password, maxPlayers, infoView, joinView);
  // Without a session nothing of the room could work: the set-up menu shows why.
  if (!session) throw std::runtime_error("The game cannot be hosted: the connection hosts or joins another session");
  AttachSession(session);
  session->AddListener(this, listenerTag);
  if (m_chat) m_chat->SetJoinedSession(session);
}

// Takes the room and chat off the session but leaves the session running and m_session set, unlike
// CloseSession.
void CPGMultiplayerHostBase::UnbindHostedSession() {
  if (m_session) m_session->RemoveListener(this);
  if (m_chat && m_session) m_chat->SetJoinedSession(nullptr);
}

void CPGMultiplayerHostBase::CloseSession() {
  if (!m_session) return;
  if (m_chat) m_chat->SetJoinedSession(nullptr);
  m_session->RemoveListener(this);
  CNetJoinedSession* session = m_session;
  // Cleared before Stop, so anything that runs during the stop finds no session and returns early.
  // A second CloseSession does nothing for the same reason.
  m_session = nullptr;
  session->Stop();
}

void CPGMultiplayerHostBase::PublishRunning(const SPGHostSetup& setup, uint8_t gameMode) {
  if (!m_session) return;
  CBaseMemoryStreamOutput current;
  m_session->GetApplicationData(current);
  SSessionInfo info;
  try {
    CBaseMemoryStreamInput in(current.GetData(), current.GetSize(), false);
    info.Read(in);
  } catch (const std::exception&) {
    // The published data is reused when it reads, which keeps its fields as they are and saves
    // computing the checksums again; only unreadable data is rebuilt from the setup.
    info = BuildSessionInfo(setup, gameMode);
  }
  info.Running = 1;
  CBaseMemoryStreamOutput updated;
  info.Write(updated);
  m_session->SetApplicationData(CBaseMemoryStreamInput(updated.GetData(), updated.GetSize(), false));
}
