/*
 * Takes a player from the join request to the cooperative game and back to the browser. The
 * constructor sends the join; OnJoinSucceeded clears m_pending, and the next Update that finds the
 * client session attaches it, builds the places in OnSessionJoined and asks the host for their
 * state. ApplySlotInfo then mirrors what the host sends, and OnStatusSelected sends the player's
 * own choice back. m_pending, m_session and m_leaving together tell which phase the room is in,
 * and m_leaving keeps Update from attaching a session once the room is being left.
 */
#include "pg/PGMenuLANCoopPrepareClient.h"

#include "base/BaseMemoryStream.h"
#include "base/DbgLogger.h"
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

namespace {

constexpr float kClientRowHeight = 20.0f;
// The name is the row's own widget and takes no cell number, so fraction is cell 0, colour cell 1
// and status cell 2.
constexpr int32_t kClientStatusColumn = 2;
constexpr const char* kClientTag = "CPGMenuLANCoopPrepareClient::Update()";

}  // namespace

// Sends the join while the menu is still being built. Slots do not exist yet; they follow in
// OnSessionJoined, when the host's map is known.
CPGMenuLANCoopPrepareClient::CPGMenuLANCoopPrepareClient(CUIWidget* desktop, const SLANClientSetup& setup,
                                                         CPGMain* main, int32_t previousMenuId)
    : CPGMultiplayerClientBase(desktop, CPGLayoutFile(pglayout::kLanCoopPrepareClient, false), main, previousMenuId),
      m_setup(setup) {
  SetTitle(GetLocalizedText("PGLANPvPPrepareClnt"));
  m_chat = dynamic_cast<IGUIPregameChat*>(FindChild("pg_lan_coop_prepare_client_chat_widget"));
  GetQuickInfoBox()->SetRect({311, 679, 719, 737}, 0);
  // The avatar and name are written to a stream beforehand, because they travel with the join
  // request itself.
  SPlayerJoinData joinData;
  joinData.RPGData = m_setup.Avatar;
  joinData.OwnerId = 0;
  joinData.Name = m_setup.PlayerName;
  CBaseMemoryStreamOutput out;
  joinData.Write(out);
  BuildPlayerList({kPrefix, false, "main_listview_column_big2_up.tga", "main_listview_column_middle3_up.tga", false});
  m_minimapLabel = &Require("pg_menu_lan_coop_prepare_client_minimap_label");
  m_minimapLabel->SetVisible(0);
  // Thrown before a listener is registered. The destructor does not run for an object whose
  // constructor throws, so a registration made earlier would stay behind.
  if (!m_setup.Session) throw std::runtime_error("The LAN game cannot be joined: no session was chosen");
  m_pending = m_setup.Session->Join(m_setup.Password, CBaseMemoryStreamInput(out.GetData(), out.GetSize(), false), false);
  // The browser's listed session may go once the search stops: only the join uses it.
  m_setup.Session = nullptr;
  if (m_pending) m_pending->AddListener(this, "CPGMenuLANCoopPrepareClient::CPGMenuLANCoopPrepareClient()");
  // Stays 0 until the first game start, where OnGameStartReceived replaces it with the avatar's
  // level.
  m_levelAtStart = 0;
}

// Withdraws from whichever of the two is still held. The other methods set a pointer to null when
// they let go of it, so nothing is withdrawn twice.
CPGMenuLANCoopPrepareClient::~CPGMenuLANCoopPrepareClient() {
  if (m_pending) m_pending->RemoveListener(this);
  if (m_session) m_session->RemoveListener(this);
}

void CPGMenuLANCoopPrepareClient::Update() {
  CNetConnection* connection = GetMain() ? GetMain()->GetConnection() : nullptr;
  // Polls for the session instead of taking it in OnJoinSucceeded. An attached session, an open
  // join or a room being left each stop the search, so the block runs once for a joined session.
  if (!m_session && !m_pending && !m_leaving && connection) {
    if (CNetJoinedSession* session = connection->GetClientSession()) {
      // Comes before OnSessionJoined, which reads the description through m_session.
      AttachSession(session);
      session->AddListener(this, kClientTag);
      if (m_chat) m_chat->SetJoinedSession(session);
      if (OnSessionJoined()) {
        // Players already in the session when the listener was added are reported by hand. Both
        // this and the slot request are left out when OnSessionJoined fails, as there are no
        // places to fill.
        for (CNetPlayer* player : session->GetPlayers()) OnPlayerJoined(player->GetId());
        RequestSlots();
      }
    }
  }
  CPGMultiplayerClientBase::Update();
}

// Clearing m_pending is what lets Update look for the client session.
void CPGMenuLANCoopPrepareClient::OnJoinSucceeded() {
  if (m_pending) m_pending->RemoveListener(this);
  m_pending = nullptr;
}

void CPGMenuLANCoopPrepareClient::OnJoinFailed(uint32_t reason) {
  if (m_pending) m_pending->RemoveListener(this);
  m_pending = nullptr;
  // Set before the box appears, so that updates running behind it attach nothing. Closing the box
  // calls Back, which finds m_pending already null and cancels nothing.
  m_leaving = true;
  auto* box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicConnecting"), GetNetErrorText(reason),
                                      kMessageBoxButtonsOk, 0,
                                      CBaseDelegateImpl2<CPGMenuLANCoopPrepareClient, CUIDialog*, EMessageBoxResult>(
                                          this, &CPGMenuLANCoopPrepareClient::OnJoinFailedClosed));
  box->SetModal(1);
}

void CPGMenuLANCoopPrepareClient::OnJoinFailedClosed(CUIDialog* /*dialog*/, EMessageBoxResult /*result*/) { Back(); }

void CPGMenuLANCoopPrepareClient::ShowErrorBox(const std::u16string& text) {
  m_leaving = true;
  auto* box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicError"), text, kMessageBoxButtonsOk, 0,
                                      CBaseDelegateImpl2<CPGMenuLANCoopPrepareClient, CUIDialog*, EMessageBoxResult>(
                                          this, &CPGMenuLANCoopPrepareClient::OnJoinFailedClosed));
  box->SetModal(1);
}

// Builds the places from two sources: the host's description names the map and the team setup, and
// the local copy of that map supplies the slots. On failure the error box is already up and its
// closing leads to Back, so the caller just stops.
bool CPGMenuLANCoopPrepareClient::OnSessionJoined() {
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
  // A refused path leaves the list empty, so the index check below also covers it and the player
  // gets the same message as for a missing map.
  if (PGIsValidRemoteMapPath(info.MapPath)) LoadMapTeamSetupList(info.MapPath, setups);
  // The negative test comes first, because the cast would turn -1 into a huge number. With 2
  // setups, indices 0 and 1 pass and 2 is refused.
  if (info.TeamSetupIndex < 0 || static_cast<uint32_t>(info.TeamSetupIndex) >= setups.GetCount()) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The host's map \"%s\" (team setup %d) is not here",
                                         info.MapPath.c_str(), info.TeamSetupIndex);
    ShowErrorBox(GetLocalizedText("MBMessageMapNotFound"));
    return false;
  }
  m_setup.MapPath = info.MapPath;
  m_teamSetup = setups.GetTeam(static_cast<uint8_t>(info.TeamSetupIndex));
  // ApplySlotInfo indexes m_slots by the host's SlotIndex, so the slots have to exist before
  // RequestSlots is answered.
  CreateSlots(m_teamSetup, false, m_teamNames);
  UpdateMinimap(*m_minimapLabel, m_setup.MapPath, true);
  return true;
}

CUIWidget* CPGMenuLANCoopPrepareClient::NewCellLabel(const std::string& suffix, const std::u16string& text,
                                                     float width, bool centred) {
  auto* label = new CUILabel(std::string(kPrefix) + suffix, text, {0, 0, width, kClientRowHeight}, nullptr);
  label->SetFontColor(kTextColor);
  label->SetBackgroundColor(0);
  label->SetTextAlignHoriz(centred ? 1 : 0, 0);
  return label;
}

void CPGMenuLANCoopPrepareClient::AddPlayerRow(SPlayerSlot& slot) {
  // Computer places of a campaign map play along unlisted.
  if (slot.Info.Type == kSlotComputer) return;
  // Leaves State as it is, while the two branches below set it to open or closed.
  if (slot.Info.Type == kSlotHumanOrComputer) {
    slot.Info.SetName(u"Any");
  } else if (slot.Info.Type == kSlotHuman) {
    slot.Info.SetName(GetLocalizedText("PGPlayerTypeHuman"));
    slot.Info.State = kSlotOpen;
  } else {
    slot.Info.SetName(GetLocalizedText("PGPlayerTypeClosed"));
    slot.Info.State = kSlotClosed;
  }
  slot.NameCell = NewCellLabel("_player_name_lbl", slot.Info.GetName(), 308, false);
  // The row id is kept in the slot for later replacements. ApplySlotInfo takes a negative id as a
  // place without a row.
  slot.RowId = GetPlayerList()->AddRow(slot.NameCell);
  std::u16string fraction;
  GetFractionName(slot.Info.Fraction, fraction, GetProduct());
  slot.FractionCell = NewCellLabel("_player_fraction_lbl", fraction, kCellWidth, true);
  GetPlayerList()->SetCell(slot.FractionCell, slot.RowId, 0);
  BuildColorCell(slot);
  slot.StatusCell = NewCellLabel(
      "_status_lbl", GetLocalizedText(slot.Info.Ready ? "PGPlayerStateReady" : "PGPlayerStateNotReady"), kCellWidth,
      true);
  GetPlayerList()->SetCell(slot.StatusCell, slot.RowId, kClientStatusColumn);
}

// Copies one place from the host and rebuilds its cells. Each value is stored in slot.Info before
// its cell is built, because BuildFractionCell and BuildColorCell are given nothing but the slot.
void CPGMenuLANCoopPrepareClient::ApplySlotInfo(const SPlayerSlotInfo& info) {
  // The host's index names one of the map's places; computer places have no row.
  if (info.SlotIndex >= m_slots.size() || info.Type == kSlotComputer) return;
  SPlayerSlot& slot = m_slots[info.SlotIndex];
  if (slot.RowId < 0) return;
  slot.Info.PlayerId = info.PlayerId;
  slot.Info.OwnerId = 0;
  slot.Info.State = info.State;
  slot.Info.Type = info.Type;
  CNetPlayer* player = m_session && info.PlayerId != 0 ? m_session->FindPlayer(info.PlayerId) : nullptr;
  // The session's own record of the player wins; the name the host sent serves for an empty place
  // (id 0) or a player not found here.
  slot.Info.SetName(player ? player->GetName() : info.GetName());
  CUIWidget* name = NewCellLabel("_player_name_lbl", slot.Info.GetName(), 308, false);
  // ReplaceRowWidget hands the old name widget back, and it is deleted here; the slot then points
  // to the new one.
  delete GetPlayerList()->ReplaceRowWidget(slot.RowId, name);
  slot.NameCell = name;
  slot.Info.Fraction = info.Fraction;
  BuildFractionCell(slot);
  slot.Info.Color = info.Color;
  BuildColorCell(slot);
  slot.Info.Ready = info.Ready;
  const bool own = m_session && info.PlayerId != 0 && info.PlayerId == m_session->GetLocalPlayerId();
  CUIWidget* status = nullptr;
  // The player's own row gets a drop-down in place of the label the others have.
  if (own) {
    auto* drop = new CUIDropDownStatic("", u"", {0, 0, kCellWidth, kClientRowHeight}, nullptr);
    drop->SetTextAlignHoriz(1, 0);
    drop->SetListBackgroundColor(kListColor);
    drop->SetFontColor(kTextColor);
    // The order matters: entry 0 is "not ready" and entry 1 "ready", as SetSelectedIndex below and
    // OnStatusSelected both assume.
    for (const char* tag : {"PGPlayerStateNotReady", "PGPlayerStateReady"}) {
      auto* entry = new CUILabel("", GetLocalizedText(tag), {0, 0, kCellWidth - 15, kClientRowHeight}, nullptr);
      entry->SetFontColor(kTextColor);
      entry->SetTextAlignHoriz(1, 0);
      drop->AddChild(entry);
    }
    drop->SetDropDownHeight(2 * kClientRowHeight);
    drop->SetSelectedIndex(slot.Info.Ready ? 1 : 0);
    // Bound after the index is set, so that showing the host's value does not count as a choice
    // and send the slots back.
    drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGMenuLANCoopPrepareClient, CUIDropDown*, const CUIWidget*>(
        this, &CPGMenuLANCoopPrepareClient::OnStatusSelected));
    status = drop;
  } else {
    status = NewCellLabel("_status_lbl",
                          GetLocalizedText(slot.Info.Ready ? "PGPlayerStateReady" : "PGPlayerStateNotReady"),
                          kCellWidth, true);
  }
  PutCell(slot, &SPlayerSlot::StatusCell, status, kClientStatusColumn);
}

// Writes the choice into the first slot that carries the local player's id, then SendOwnSlots
// passes it on. A negative index means nothing is selected and sends nothing.
void CPGMenuLANCoopPrepareClient::OnStatusSelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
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

void CPGMenuLANCoopPrepareClient::SaveAvatarOfGame() {
  CGUIGameWidget* game = GetGameWidget();
  if (const CRPGData* party = game ? game->GetLocalRPGData() : nullptr) {
    SaveCoopAvatar(*party, GetProduct(), m_levelAtStart);
  }
}

// The first save runs before m_levelAtStart is renewed. For an avatar of level 12, the save at the
// first start passes 0 and the save at the closing of the game passes 12.
void CPGMenuLANCoopPrepareClient::OnGameStartReceived(const SPlayerStartEntry& entry) {
  StartGame(m_setup.MapPath, entry.Setup, false);
  SaveAvatarOfGame();
  m_levelAtStart = m_setup.Avatar.GetAvatar().GetLevel();
}

void CPGMenuLANCoopPrepareClient::OnGameWidgetClosed(CUIWidget* /*sender*/, const CUICloseEvent* /*e*/) {
  // Has to precede Back, which releases the game widget that the avatar's data is read from.
  SaveAvatarOfGame();
  Back();
}

void CPGMenuLANCoopPrepareClient::OnSessionTerminated(uint32_t /*result*/) {
  if (!m_session) return;
  m_session->RemoveListener(this);
  // With m_session null, a later Back does not call Leave on the ended session. A running game
  // stays open with a notice; without one the room closes at once.
  m_session = nullptr;
  m_leaving = true;
  if (GetGameWidget()) {
    GetNotices().OnSessionTerminated();
  } else {
    Back();
  }
}

// Works from each phase. The listener is removed before Cancel and Leave, and m_session is cleared
// before Leave, so a call made while they run does not come back into this menu.
void CPGMenuLANCoopPrepareClient::Back() {
  m_leaving = true;
  if (m_pending) {
    m_pending->RemoveListener(this);
    m_pending->Cancel();
    m_pending = nullptr;
  }
  if (m_session) {
    if (m_chat) m_chat->SetJoinedSession(nullptr);
    m_session->RemoveListener(this);
    CNetJoinedSession* session = m_session;
    m_session = nullptr;
    session->Leave();
  }
  ReleaseGameWidget(true);
  SwitchToNew([&] { return new CPGMenuLANPvP(CUIDesktop::Instance(), m_setup.PlayerName, GetMain(), GetMenuId()); });
}
