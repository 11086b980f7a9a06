/*
 * Joins a hosted game and mirrors the host's player places in a list until the game starts. The
 * LAN constructor sends the join request; OnJoinSucceeded only drops the pending object, and
 * Update then picks up the session from the connection, checks the host's description and builds
 * the places. Afterwards ApplySlotInfo redraws a row from the info it is given, while the player's
 * own choices are written to the slot and sent with SendOwnSlots. m_pending, m_session and
 * m_leaving tell the stages apart: once m_leaving is set, Update takes no further session and the
 * way out is Back.
 */
#include "pg/PGLANPrepareClient.h"

#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "gui/GUIPregameChat.h"
#include "gui/GUISessionNotices.h"
#include "log/LogTeamSetup.h"
#include "net/NetConnection.h"
#include "net/NetEnumeratedSession.h"
#include "net/NetJoinPendingSession.h"
#include "net/NetJoinedSession.h"
#include "net/NetPlayer.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMain.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGMenuLANPvP.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UILabel.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"

namespace {

constexpr float kClientRowHeight = 20.0f;
constexpr float kClientNameWidth = 308.0f;

}  // namespace

const SPGLANClientNames CPGMenuLANCoopPrepareClient::kNames = {
    pglayout::kLanCoopPrepareClient,
    false,
    "pg_lan_coop_prepare_client_chat_widget",
    "pg_menu_lan_coop_prepare_client_minimap_label",
    "pg_lan_coop_prepare_client",
    "CPGMenuLANCoopPrepareClient::CPGMenuLANCoopPrepareClient()",
    "CPGMenuLANCoopPrepareClient::Update()",
    "PGLANPvPPrepareClnt",
    false,
};

const SPGLANClientNames CPGMenuLANPvPPrepareClient::kNames = {
    pglayout::kLanPvPPrepareClient,
    true,
    "pg_lan_pvp_prepare_client_chat_widget",
    "pg_menu_lan_pvp_prepare_client_minimap_label",
    "pg_lan_pvp_prepare_client",
    "CPGMenuLANPvPPrepareClient::SetDefaultProperties()",
    "CPGMenuLANPvPPrepareClient::Update()",
    "PGLANPvPPrepareClnt",
    false,
};

CPGMenuLANCoopPrepareClient::CPGMenuLANCoopPrepareClient(CUIWidget* desktop, const SLANClientSetup& setup,
                                                         CPGMain* main, int32_t previousMenuId)
    : CPGLANPrepareClient(desktop, setup, main, previousMenuId, kNames, true) {}

CPGMenuLANPvPPrepareClient::CPGMenuLANPvPPrepareClient(CUIWidget* desktop, const SLANClientSetup& setup,
                                                       CPGMain* main, int32_t previousMenuId)
    : CPGLANPrepareClient(desktop, setup, main, previousMenuId, kNames, false) {}

// Sets up the widgets for both kinds of room, then sends the join request for a LAN room. The
// Internet variant returns before that step, so it ends the constructor with no pending join and
// does not need m_setup.Session. A LAN set-up without a chosen session throws.
CPGLANPrepareClient::CPGLANPrepareClient(CUIWidget* desktop, const SLANClientSetup& setup, CPGMain* main,
                                         int32_t previousMenuId, const SPGLANClientNames& names, bool coop)
    : CPGMultiplayerClientBase(desktop, CPGLayoutFile(names.layout, names.wideTwin && UIIsWideScreen() != 0), main,
                               previousMenuId),
      m_names(names),
      m_coop(coop),
      m_cellWidth(coop ? CPGMenuLANCoopPrepareClient::kCellWidth : CPGMenuLANPvPPrepareClient::kCellWidth),
      m_setup(setup) {
  SetTitle(GetLocalizedText(m_names.titleTag));
  m_chat = dynamic_cast<IGUIPregameChat*>(FindChild(m_names.chat));
  GetQuickInfoBox()->SetRect({311, 679, 719, 737}, 0);
  SPlayerJoinData joinData;
  joinData.RPGData = m_setup.Avatar;
  joinData.OwnerId = 0;
  joinData.Name = m_setup.PlayerName;
  CBaseMemoryStreamOutput out;
  joinData.Write(out);
  BuildPlayerList({m_names.prefix, !m_coop, "main_listview_column_big2_up.tga",
                   m_coop ? "main_listview_column_middle3_up.tga" : "main_listview_column_small2_up.tga", false});
  m_minimapLabel = &Require(m_names.minimapLabel);
  m_minimapLabel->SetVisible(0);
  m_levelAtStart = 0;
  if (m_names.internet) return;
  if (!m_setup.Session) throw std::runtime_error("The LAN game cannot be joined: no session was chosen");
  m_pending = m_setup.Session->Join(m_setup.Password, CBaseMemoryStreamInput(out.GetData(), out.GetSize(), false), false);
  // The browser's listed session may go once the search stops: only the join uses it.
  m_setup.Session = nullptr;
  if (m_pending) m_pending->AddListener(this, m_names.joinTag);
}

CPGLANPrepareClient::~CPGLANPrepareClient() {
  if (m_pending) m_pending->RemoveListener(this);
  if (m_session) m_session->RemoveListener(this);
}

// Polls for the hand-over from join request to session. The block is skipped while a join is
// pending, a session is held or the room is leaving, so a session is attached only once.
void CPGLANPrepareClient::Update() {
  CNetConnection* connection = GetMain() ? GetMain()->GetConnection() : nullptr;
  if (!m_session && !m_pending && !m_leaving && connection) {
    if (CNetJoinedSession* session = connection->GetClientSession()) {
      AttachSession(session);
      session->AddListener(this, m_names.updateTag);
      if (m_chat) m_chat->SetJoinedSession(session);
      if (OnSessionJoined()) {
        // Players already in the session joined before this room was listening, so they are
        // reported by hand. Slots are requested only after CreateSlots in OnSessionJoined has made
        // the places to fill.
        for (CNetPlayer* player : session->GetPlayers()) OnPlayerJoined(player->GetId());
        RequestSlots();
      }
    }
  }
  CPGMultiplayerClientBase::Update();
}

void CPGLANPrepareClient::OnJoinSucceeded() {
  if (m_pending) m_pending->RemoveListener(this);
  // Clearing m_pending is what lets Update look for the session.
  m_pending = nullptr;
}

void CPGLANPrepareClient::OnJoinFailed(uint32_t reason) {
  if (m_pending) m_pending->RemoveListener(this);
  m_pending = nullptr;
  // Set before the box opens, so Update does not pick up a session while the message is on screen;
  // closing the box leads to Back.
  m_leaving = true;
  auto* box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicConnecting"), GetNetErrorText(reason),
                                      kMessageBoxButtonsOk, 0,
                                      CBaseDelegateImpl2<CPGLANPrepareClient, CUIDialog*, EMessageBoxResult>(
                                          this, &CPGLANPrepareClient::OnJoinFailedClosed));
  box->SetModal(1);
}

void CPGLANPrepareClient::OnJoinFailedClosed(CUIDialog* /*dialog*/, EMessageBoxResult /*result*/) { Back(); }

// Shares OnJoinFailedClosed with the failed join, so closing this box leads to Back too, which
// also leaves a session that was already joined.
void CPGLANPrepareClient::ShowErrorBox(const std::u16string& text) {
  m_leaving = true;
  auto* box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicError"), text, kMessageBoxButtonsOk, 0,
                                      CBaseDelegateImpl2<CPGLANPrepareClient, CUIDialog*, EMessageBoxResult>(
                                          this, &CPGLANPrepareClient::OnJoinFailedClosed));
  box->SetModal(1);
}

// Turns the host's session description into the map, team setup, places and minimap. On false an
// error box is already open and m_leaving is set, so the caller must not go on to request slots;
// the session stays attached until Back leaves it.
bool CPGLANPrepareClient::OnSessionJoined() {
  CBaseMemoryStreamOutput data;
  m_session->GetApplicationData(data);
  SSessionInfo info;
  try {
    CBaseMemoryStreamInput in(data.GetData(), data.GetSize(), false);
    info.Read(in);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The host's session description does not read: %s",
                                         e.what());
    ShowErrorBox(GetLocalizedText("MBMessageJoinFailed"));
    return false;
  }
  // The host names the map: only a map of the game's own map folders is opened.
  CLogTeamSetupList setups;
  // The host's word must not take the room down: a map here that does not
  // read (no team setups, damaged) is refused below as one that is not here.
  if (PGIsValidRemoteMapPath(info.MapPath)) PGReadMapTeamSetups(info.MapPath, setups);
  // setups stays empty when the path is refused, so this one test covers a refused path and a bad
  // index alike. With 2 setups the indices 0 and 1 pass, while 2 and -1 are refused.
  if (info.TeamSetupIndex < 0 || static_cast<uint32_t>(info.TeamSetupIndex) >= setups.GetCount()) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The host's map \"%s\" (team setup %d) is not here",
                                         info.MapPath.c_str(), info.TeamSetupIndex);
    ShowErrorBox(GetLocalizedText("MBMessageMapNotFound"));
    return false;
  }
  m_setup.MapPath = info.MapPath;
  m_teamSetup = setups.GetTeam(static_cast<uint8_t>(info.TeamSetupIndex));
  CreateSlots(m_teamSetup, false, m_teamNames);
  UpdateMinimap(*m_minimapLabel, m_setup.MapPath, true, m_coop);
  return true;
}

CUIWidget* CPGLANPrepareClient::NewCellLabel(const std::string& suffix, const std::u16string& text,
                                                     float width, bool centred) {
  auto* label = new CUILabel(std::string(m_names.prefix) + suffix, text, {0, 0, width, kClientRowHeight}, nullptr);
  label->SetFontColor(kTextColor);
  label->SetBackgroundColor(0);
  label->SetTextAlignHoriz(centred ? 1 : 0, 0);
  return label;
}

// Fills the row with first texts chosen by the place's type; ApplySlotInfo later replaces them
// with the host's values. The type sets the state too, except for a place open to human or
// computer, which keeps the state it came with.
void CPGLANPrepareClient::AddPlayerRow(SPlayerSlot& slot) {
  if (slot.Info.Type == kSlotComputer) {
    // Computer places of a campaign map play along unlisted.
    if (m_coop) return;
    slot.Info.SetName(GetLocalizedText("PGPlayerTypeComputer"));
    slot.Info.State = kSlotTaken;
  } else if (slot.Info.Type == kSlotHumanOrComputer) {
    slot.Info.SetName(u"Any");
  } else if (slot.Info.Type == kSlotHuman) {
    slot.Info.SetName(GetLocalizedText("PGPlayerTypeHuman"));
    slot.Info.State = kSlotOpen;
  } else {
    slot.Info.SetName(GetLocalizedText("PGPlayerTypeClosed"));
    slot.Info.State = kSlotClosed;
  }
  slot.NameCell = NewCellLabel("_player_name_lbl", slot.Info.GetName(), kClientNameWidth, false);
  slot.RowId = GetPlayerList()->AddRow(slot.NameCell);
  std::u16string fraction;
  GetFractionName(slot.Info.Fraction, fraction, GetProduct());
  slot.FractionCell = NewCellLabel("_player_fraction_lbl", fraction, m_cellWidth, true);
  // The name cell makes the row itself and the other cells are numbered after it: fraction is 0,
  // team is 1 in versus rooms, and status comes right after the colour column.
  GetPlayerList()->SetCell(slot.FractionCell, slot.RowId, 0);
  if (!m_coop) {
    slot.TeamCell = NewCellLabel("_team_lbl", AnsiToWide(std::to_string(slot.Info.Team)), m_cellWidth, true);
    GetPlayerList()->SetCell(slot.TeamCell, slot.RowId, 1);
  }
  BuildColorCell(slot);
  slot.StatusCell = NewCellLabel(
      "_status_lbl", GetLocalizedText(slot.Info.Ready ? "PGPlayerStateReady" : "PGPlayerStateNotReady"), m_cellWidth,
      true);
  GetPlayerList()->SetCell(slot.StatusCell, slot.RowId, GetColorColumn() + 1);
}

// Builds a drop-down whose entries keep the given order, so a selected index can be used as an
// index into the caller's list. A negative selected sets no choice. The height has room for all
// entries: 3 entries of 20 make 60.
CUIWidget* CPGLANPrepareClient::NewChoice(const std::vector<std::u16string>& entries, int32_t selected,
                                          void (CPGLANPrepareClient::*delegate)(CUIDropDown*, const CUIWidget*)) {
  auto* drop = new CUIDropDownStatic("", u"", {0, 0, m_cellWidth, kClientRowHeight}, nullptr);
  drop->SetTextAlignHoriz(1, 0);
  drop->SetListBackgroundColor(kListColor);
  drop->SetFontColor(kTextColor);
  for (const std::u16string& text : entries) {
    auto* entry = new CUILabel("", text, {0, 0, m_cellWidth - 15, kClientRowHeight}, nullptr);
    entry->SetFontColor(kTextColor);
    entry->SetTextAlignHoriz(1, 0);
    drop->AddChild(entry);
  }
  drop->SetDropDownHeight(static_cast<float>(entries.size()) * kClientRowHeight);
  if (selected >= 0) drop->SetSelectedIndex(selected);
  // Attached after the selection is set, so showing the current value cannot be taken for a choice
  // by the player and sent to the host.
  drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGLANPrepareClient, CUIDropDown*, const CUIWidget*>(this, delegate));
  return drop;
}

bool CPGLANPrepareClient::IsOwn(const SPlayerSlotInfo& info) const {
  // Id 0 marks a place without a player, so it is ruled out before the comparison.
  return m_session && info.PlayerId != 0 && info.PlayerId == m_session->GetLocalPlayerId();
}

// Brings one place in line with the received info and rebuilds its cells. BuildFractionCell and
// BuildColorCell get nothing but the slot, so its Fraction and Color have to be set before each
// call.
void CPGLANPrepareClient::ApplySlotInfo(const SPlayerSlotInfo& info) {
  // The host's index names one of the map's places; a campaign's computer places have no row.
  if (info.SlotIndex >= m_slots.size() || (m_coop && info.Type == kSlotComputer)) return;
  SPlayerSlot& slot = m_slots[info.SlotIndex];
  if (slot.RowId < 0) return;
  const bool own = IsOwn(info);
  slot.Info.PlayerId = info.PlayerId;
  if (m_coop) {
    // The Internet room keeps the host's owner of another player's place.
    slot.Info.OwnerId = m_names.internet && !own ? info.OwnerId : 0;
  } else if (own) {
    // For the own place the local owner value and avatar win over what the host reports.
    slot.Info.OwnerId = m_setup.OwnerValue;
    slot.Info.RPGData = m_setup.Avatar;
  } else {
    slot.Info.OwnerId = info.OwnerId;
  }
  slot.Info.State = info.State;
  slot.Info.Type = info.Type;
  CNetPlayer* player = m_session && info.PlayerId != 0 ? m_session->FindPlayer(info.PlayerId) : nullptr;
  // The session's name for the player goes before the one in the info, which serves for places
  // without a known player.
  slot.Info.SetName(player ? player->GetName() : info.GetName());
  CUIWidget* name = NewCellLabel("_player_name_lbl", slot.Info.GetName(), kClientNameWidth, false);
  delete GetPlayerList()->ReplaceRowWidget(slot.RowId, name);
  slot.NameCell = name;
  slot.Info.Fraction = info.Fraction;
  BuildFractionCell(slot);
  if (!m_coop) {
    slot.Info.Team = info.Team;
    if (own) {
      std::vector<std::u16string> names;
      int32_t selected = -1;
      for (const SPGTeamName& team : m_teamNames) {
        // Only the first entry with the place's team number is selected, should two share it: for
        // the numbers 1, 2, 2 and team 2 the index is 1.
        if (team.Number == slot.Info.Team && selected < 0) selected = static_cast<int32_t>(names.size());
        names.push_back(team.Name);
      }
      PutCell(slot, &SPlayerSlot::TeamCell, NewChoice(names, selected, &CPGLANPrepareClient::OnTeamSelected), 1);
    } else {
      for (const SPGTeamName& team : m_teamNames) {
        if (team.Number != slot.Info.Team) continue;
        // The cell may still be the own place's choice from before.
        if (dynamic_cast<CUIDropDown*>(slot.TeamCell)) {
          PutCell(slot, &SPlayerSlot::TeamCell, NewCellLabel("_team_lbl", team.Name, m_cellWidth, true), 1);
        } else {
          slot.TeamCell->SetText(team.Name);
        }
        break;
      }
    }
  }
  slot.Info.Color = info.Color;
  BuildColorCell(slot);
  slot.Info.Ready = info.Ready;
  CUIWidget* status = nullptr;
  if (own) {
    // OnStatusSelected relies on this entry order: index 0 is not ready, index 1 is ready.
    status = NewChoice({GetLocalizedText("PGPlayerStateNotReady"), GetLocalizedText("PGPlayerStateReady")},
                       slot.Info.Ready ? 1 : 0, &CPGLANPrepareClient::OnStatusSelected);
  } else {
    status = NewCellLabel("_status_lbl",
                          GetLocalizedText(slot.Info.Ready ? "PGPlayerStateReady" : "PGPlayerStateNotReady"),
                          m_cellWidth, true);
  }
  PutCell(slot, &SPlayerSlot::StatusCell, status, GetColorColumn() + 1);
}

void CPGLANPrepareClient::OnStatusSelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  if (!dropDown || !m_session) return;
  const int32_t index = dropDown->GetSelectedIndex();
  if (index < 0) return;
  const uint32_t self = m_session->GetLocalPlayerId();
  for (SPlayerSlot& slot : m_slots) {
    if (slot.Info.PlayerId != self) continue;
    slot.Info.Ready = index == 1 ? 1 : 0;
    break;
  }
  SendOwnSlots();
}

// The drop-down was filled from m_teamNames in order, so the index picks the team number: with the
// numbers 3 and 5, index 1 gives 5. An index outside the list, or a drop-down that belongs to no
// slot, sends nothing.
void CPGLANPrepareClient::OnTeamSelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  const int32_t index = dropDown ? dropDown->GetSelectedIndex() : -1;
  if (index < 0 || static_cast<size_t>(index) >= m_teamNames.size()) return;
  SPlayerSlot* slot = FindSlotByWidget(dropDown, kCellTeam);
  if (!slot) return;
  slot->Info.Team = m_teamNames[static_cast<size_t>(index)].Number;
  SendOwnSlots();
}

void CPGLANPrepareClient::SaveAvatarOfGame() {
  if (!SavesAvatar()) return;
  CGUIGameWidget* game = GetGameWidget();
  if (const CRPGData* party = game ? game->GetLocalRPGData() : nullptr) {
    // A co-op game's avatar goes to the folder of the session's own content
    // (base game or first add-on): the avatar choice of a co-op session of
    // that content reads that folder, so a base-game avatar saved under the
    // add-on's would not be offered again. A versus game's avatar goes with
    // those of the second add-on.
    SaveCoopAvatar(*party, m_coop ? GetProduct() : static_cast<uint8_t>(kProductAddon2), m_levelAtStart);
  }
}

void CPGLANPrepareClient::OnGameStartReceived(const SPlayerStartEntry& entry) {
  StartGame(m_setup.MapPath, entry.Setup, false);
  if (m_coop) SaveAvatarOfGame();
  m_levelAtStart = m_setup.Avatar.GetAvatar().GetLevel();
}

void CPGLANPrepareClient::OnGameWidgetClosed(CUIWidget* /*sender*/, const CUICloseEvent* /*e*/) {
  // The avatar is read from the game widget, so it is saved before Back releases that widget.
  SaveAvatarOfGame();
  Back();
}

// Clearing m_session keeps a later Back from calling Leave on a session that has ended. With a
// game open the room stays until that widget closes, and OnGameWidgetClosed then saves the avatar
// and goes back.
void CPGLANPrepareClient::OnSessionTerminated(uint32_t /*result*/) {
  if (!m_session) return;
  m_session->RemoveListener(this);
  m_session = nullptr;
  m_leaving = true;
  if (GetGameWidget()) {
    GetGameWidget()->OnSessionTerminated();
  } else {
    Back();
  }
}

void CPGLANPrepareClient::ForgetPending() {
  if (!m_pending) return;
  m_pending->RemoveListener(this);
  m_pending = nullptr;
}

// Lets go of the pending join and the session without cancelling the one or leaving the other,
// unlike Back. The chat loses its session first, so it does not keep using one the room has
// dropped.
void CPGLANPrepareClient::DetachFromConnection() {
  ForgetPending();
  if (m_chat) m_chat->SetJoinedSession(nullptr);
  if (m_session) m_session->RemoveListener(this);
  m_session = nullptr;
}

CPGMenuBase* CPGLANPrepareClient::NewReturnMenu() {
  return new CPGMenuLANPvP(CUIDesktop::Instance(), m_setup.PlayerName, GetMain(), GetMenuId());
}

// Takes the room off the listener lists before Cancel and Leave, so neither call can report back
// to a room that is going away. The pointers are copied to locals because the members are cleared
// before these calls.
void CPGLANPrepareClient::Back() {
  m_leaving = true;
  if (m_pending) {
    CNetJoinPendingSession* pending = m_pending;
    ForgetPending();
    pending->Cancel();
  }
  if (m_session) {
    if (m_chat) m_chat->SetJoinedSession(nullptr);
    m_session->RemoveListener(this);
    CNetJoinedSession* session = m_session;
    m_session = nullptr;
    session->Leave();
  }
  ReleaseGameWidget(true);
  SwitchToNew([&] { return NewReturnMenu(); });
}
