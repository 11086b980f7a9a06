/*
 * Runs the host's side of a cooperative game room, from the list of places to the return to the
 * menus. The constructor builds the widgets and then the places, and the derived class starts the
 * session afterwards. Choices of the host and news from players change a place's Info first and
 * then rebuild the cells of its row from it. The start button runs the checks, builds the game
 * setups and starts the game; when the game widget closes, the avatar is saved, the session closed
 * and the derived class picks the next menu.
 */
#include "pg/PGCoopPrepareHost.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "gui/GUIPregameChat.h"
#include "net/NetConnection.h"
#include "net/NetJoinedSession.h"
#include "net/NetPlayer.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMain.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGMenuLANPvP.h"
#include "pg/PGMenuLANPvPSetupHost.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UILabel.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"

namespace {

constexpr float kCoopRowHeight = 20.0f;
// Columns count from the cell after the name: fraction is 0, colour 1, status 2. The name is the
// row's own widget and is exchanged through ReplaceRowWidget instead.
constexpr int32_t kStatusColumn = 2;

}  // namespace

// The values are matched to the fields of SPGCoopHostNames by position, and nearly all are plain
// strings, so two swapped lines would still compile and only fail when a widget is looked up.
const SPGCoopHostNames CPGMenuLANCoopPrepareHost::kNames = {
    pglayout::kLanCoopPrepareHost,
    "PGLANPvPPrepareHost",
    "pg_menu_lan_coop_prepare_host_chat_widget",
    "pg_menu_lan_coop_prepare_host_start_game_btn",
    "pg_menu_lan_coop_prepare_host_minimap_label",
    "pg_lan_coop_prepare_host",
    false,
    "pg_lan_coop_prepare_host_player_name_lbl",
    "pg_lan_coop_prepare_host_player_name_drop",
    "pg_lan_coop_prepare_host_fraction_lbl",
    "pg_lan_coop_prepare_host_color_lbl",
    "pg_lan_coop_prepare_host_status_lbl",
    "CPGMenuLANCoopPrepareHost::CPGMenuLANCoopPrepareHost()",
};

// The room keeps its own copy of the setup but only a reference to the names, which therefore have
// to outlive it; kNames is static for that reason.
CPGCoopPrepareHost::CPGCoopPrepareHost(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId,
                                       const SPGHostSetup& setup, const SPGCoopHostNames& names, bool internet)
    : CPGMultiplayerHostBase(desktop, CPGLayoutFile(names.layout, false), main, previousMenuId),
      m_names(names),
      m_setup(setup),
      m_internet(internet) {
  // Must come before CreateSlots: the rows go into the player list built here, and NewNameCell
  // reads the first entry of m_playerTypes, which would be empty.
  SetupWidgets();
  m_teamCount = m_setup.TeamSetup.GetTeamCount();
  m_teamManager = m_setup.TeamSetup.GetTeamManager();
  CreateSlots(m_setup.TeamSetup, true, m_teamNames);
}

CPGCoopPrepareHost::~CPGCoopPrepareHost() {
  UnbindHostedSession();
}

void CPGCoopPrepareHost::SetupWidgets() {
  SetTitle(GetLocalizedText(m_names.titleTag));
  // The order counts. NewNameCell selects entry 0 and gives an open place its text, and
  // OnPlayerTypeSelected uses the drop-down's index directly as an index into this list.
  m_playerTypes = {{GetLocalizedText("PGPlayerTypeHuman"), kSlotHuman},
                   {GetLocalizedText("PGPlayerTypeClosed"), kSlotTypeClosed}};
  // Unlike the start button and the minimap label, the chat is not required: a null or differently
  // typed child just leaves m_chat null.
  m_chat = dynamic_cast<IGUIPregameChat*>(FindChild(m_names.chat));
  m_startButton = &Require<CUIButton>(m_names.startButton);
  BindClick(*m_startButton, &CPGCoopPrepareHost::OnStartClicked);
  GetQuickInfoBox()->SetRect({311, 679, 719, 737}, 0);
  BuildPlayerList({m_names.columnPrefix, false, "main_listview_column_big2_up.tga",
                   "main_listview_column_middle3_up.tga", m_names.internetHeaderTags});
  m_levelAtStart = 0;
  m_minimapLabel = &Require(m_names.minimapLabel);
  UpdateMinimap(*m_minimapLabel, m_setup.MapPath, false, true);
}

CUILabel* CPGCoopPrepareHost::NewStatusLabel(bool ready) {
  auto* label = new CUILabel(m_names.statusLabel,
                             GetLocalizedText(ready ? "PGPlayerStateReady" : "PGPlayerStateNotReady"),
                             {0, 0, kCellWidth, kCoopRowHeight}, nullptr);
  label->SetFontColor(kTextColor);
  label->SetBackgroundColor(0);
  return label;
}

// The name cell of a place as its type has it: the Human/Closed choice of an
// open human place, else a label. Sets the place's name and state to match.
CUIWidget* CPGCoopPrepareHost::NewNameCell(SPlayerSlot& slot) {
  CUIWidget* cell = nullptr;
  // Places of type 3 are offered to humans like type 1; type 5 is closed.
  if (slot.Info.Type == kSlotHuman || slot.Info.Type == kSlotHumanOrComputer) {
    auto* drop = new CUIDropDownStatic(m_names.nameDrop, u"", {0, 0, kNameWidth, kCoopRowHeight}, nullptr);
    drop->SetListBackgroundColor(kListColor);
    for (const auto& [text, type] : m_playerTypes) {
      auto* entry = new CUIButton("", text, {0, 0, kNameWidth - 15, kCoopRowHeight}, nullptr);
      entry->SetFontColor(kTextColor);
      if (!m_internet) entry->SetBackgroundColor(0);
      drop->AddChild(entry);
    }
    // Exactly high enough for all choices: two entries of 20 give 40.
    drop->SetDropDownHeight(static_cast<float>(m_playerTypes.size()) * kCoopRowHeight);
    // Selected before the delegate is attached, so this call cannot itself reach
    // OnPlayerTypeSelected while the cell is not yet stored in its place.
    drop->SetSelectedIndex(0);
    drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGCoopPrepareHost, CUIDropDown*, const CUIWidget*>(
        this, &CPGCoopPrepareHost::OnPlayerTypeSelected));
    // Info.Type stays untouched here: a kSlotHumanOrComputer place keeps that type, though it
    // shows "Human", until the host picks an entry or a player takes it.
    slot.Info.SetName(m_playerTypes.front().first);
    slot.Info.State = kSlotOpen;
    cell = drop;
  } else if (slot.Info.Type == kSlotComputer) {
    cell = new CUILabel(m_names.nameLabel, GetLocalizedText("PGPlayerTypeComputer"), {0, 0, kNameWidth, kCoopRowHeight},
                        nullptr);
    slot.Info.SetName(cell->GetText());
    slot.Info.OwnerId = 0;
    slot.Info.Ready = 1;
    slot.Info.State = kSlotTaken;
  } else {
    cell = new CUILabel(m_names.nameLabel, GetLocalizedText("PGPlayerTypeClosed"), {0, 0, kNameWidth, kCoopRowHeight},
                        nullptr);
    slot.Info.SetName(cell->GetText());
    slot.Info.State = kSlotClosed;
  }
  cell->SetFontColor(kTextColor);
  cell->SetBackgroundColor(0);
  if (m_internet) cell->SetTextAlignHoriz(0, 0);
  return cell;
}

// Makes the list row of a new place. A computer place gets no cells and no row, only the state
// that lets CheckStart pass it; its team and colour still count there.
void CPGCoopPrepareHost::AddPlayerRow(SPlayerSlot& slot) {
  if (slot.Info.Type == kSlotComputer) {
    // Computer places of a campaign map play along unlisted.
    slot.Info.OwnerId = 0;
    slot.Info.Ready = 1;
    slot.Info.State = kSlotTaken;
    return;
  }
  slot.NameCell = NewNameCell(slot);
  // The id has to be stored before the status cell is set, and ReplaceRowWidget later finds the
  // row by it.
  slot.RowId = GetPlayerList()->AddRow(slot.NameCell);
  BuildFractionCell(slot);
  BuildColorCell(slot);
  // Evaluated after NewNameCell, which has just set State. The host's own place and closed places
  // have nobody to wait for, so they count as ready; an open human place shows "not ready".
  const bool ready = slot.HostOwn != 0 || slot.Info.Type == kSlotComputer || slot.Info.Type == kSlotTypeClosed ||
                     slot.Info.State == kSlotClosed;
  if (ready) slot.Info.Ready = 1;
  slot.StatusCell = NewStatusLabel(ready);
  GetPlayerList()->SetCell(slot.StatusCell, slot.RowId, kStatusColumn);
}

// Applies the host's choice to the place, redraws its cells and only then sends it out, so that
// BroadcastSlot sees the finished Info. A null drop-down gives index -1 and is turned away with
// unknown widgets and indices out of range.
void CPGCoopPrepareHost::OnPlayerTypeSelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  const int32_t index = dropDown ? dropDown->GetSelectedIndex() : -1;
  SPlayerSlot* slot = FindSlotByWidget(dropDown, kCellName);
  if (index < 0 || static_cast<size_t>(index) >= m_playerTypes.size() || !slot) return;
  // A place a player holds is not the host's to reopen or close.
  if (slot->Info.State == kSlotTaken) return;
  const auto& [text, type] = m_playerTypes[static_cast<size_t>(index)];
  slot->Info.SetName(text);
  slot->Info.Type = type;
  // Entry 0 reopens the place, and CheckStart then refuses to start until someone takes it. Entry
  // 1 closes it: Closed, ready and without owner, it passes the open and ready checks and is left
  // out of the colour check.
  if (type == kSlotHuman) {
    slot->Info.State = kSlotOpen;
    slot->Info.Ready = 0;
  } else {
    slot->Info.State = kSlotClosed;
    slot->Info.Ready = 1;
    slot->Info.OwnerId = 0;
  }
  if (slot->StatusCell) {
    slot->StatusCell->SetText(GetLocalizedText(slot->Info.Ready ? "PGPlayerStateReady" : "PGPlayerStateNotReady"));
  }
  // The drop-down's own event is still running: what it replaces is deleted later.
  std::u16string fractionName;
  GetFractionName(slot->Info.Fraction, fractionName, GetProduct());
  auto* fraction = new CUILabel(m_names.fractionLabel, fractionName, {0, 0, kCellWidth, kCoopRowHeight}, nullptr);
  fraction->SetFontColor(kTextColor);
  if (!m_internet) fraction->SetBackgroundColor(0);
  auto* color = new CUILabel(m_names.colorLabel, u"", {0, 0, kCellWidth, kCoopRowHeight}, nullptr);
  // Clamps to the last colour, so an index beyond the table never reaches GetPlayerColor: with 8
  // colours, 9 becomes 7. At least one colour must exist.
  const uint32_t colorIndex = std::min<uint32_t>(slot->Info.Color, GetPlayerColorCount() - 1);
  color->SetBackgroundColor(*GetPlayerColor(colorIndex));
  color->SetStateBackgroundColor(0, *GetPlayerColor(colorIndex));
  ReplaceCellLater(*slot, &SPlayerSlot::FractionCell, fraction, 0);
  ReplaceCellLater(*slot, &SPlayerSlot::ColorCell, color, 1);
  BroadcastSlot(*slot);
  PublishHumanPlaces();
}

// Puts a player's data into a place and turns its row into that of a taken place, with a plain
// label where the type choice was.
void CPGCoopPrepareHost::ApplySlotInfo(const SPlayerSlotInfo& info, SPlayerSlot& slot) {
  // The index is this room's own numbering, so the one in the received info must not replace it.
  const uint32_t index = slot.Info.SlotIndex;
  slot.Info = info;
  slot.Info.SlotIndex = index;
  // Tests the type in `info`, because the place's own type is overwritten two lines further down.
  // HostOwn is not part of Info and survives the copy.
  const bool noOwner = slot.HostOwn != 0 || info.Type == kSlotComputer || info.Type == kSlotTypeClosed;
  slot.Info.OwnerId = noOwner ? 0 : info.OwnerId;
  // Whatever type and state were sent, the place is now held by a human; State is what stops
  // OnPlayerTypeSelected from closing it.
  slot.Info.Type = kSlotHuman;
  slot.Info.State = kSlotTaken;
  // The session's name for the player wins; the name in the info is used only without a session or
  // when the player is not found in it.
  CNetPlayer* player = m_session ? m_session->FindPlayer(info.PlayerId) : nullptr;
  slot.Info.SetName(player ? player->GetName() : info.GetName());

  auto* name = new CUILabel(m_names.nameLabel, slot.Info.GetName(), {0, 0, kNameWidth, kCoopRowHeight}, nullptr);
  name->SetFontColor(kTextColor);
  name->SetBackgroundColor(0);
  name->SetTextAlignHoriz(0, 0);
  // The list hands back the old cell and this method deletes it. The place points to the new label
  // first, so neither list nor place is left with a deleted widget.
  CUIWidget* previous = GetPlayerList()->ReplaceRowWidget(slot.RowId, name);
  slot.NameCell = name;
  delete previous;
  BuildFractionCell(slot);
  BuildColorCell(slot);
  if (slot.HostOwn != 0) slot.Info.Ready = 1;
  PutCell(slot, &SPlayerSlot::StatusCell, NewStatusLabel(slot.Info.Ready != 0), kStatusColumn);
}

// Returns the place to its preset, dropping the fraction, colour and name the player brought. Info
// has to be reset before NewNameCell, which chooses the kind of cell by Info.Type: a human place
// gets its drop-down back and is open again.
void CPGCoopPrepareHost::OnSlotPlayerLeft(SPlayerSlot& slot, uint32_t /*playerId*/) {
  slot.Info = slot.Preset;
  slot.HostOwn = 0;
  CUIWidget* name = NewNameCell(slot);
  CUIWidget* previous = GetPlayerList()->ReplaceRowWidget(slot.RowId, name);
  slot.NameCell = name;
  delete previous;
  BuildFractionCell(slot);
  BuildColorCell(slot);
  const bool ready = slot.Info.Type == kSlotComputer || slot.Info.State == kSlotClosed;
  if (ready) slot.Info.Ready = 1;
  PutCell(slot, &SPlayerSlot::StatusCell, NewStatusLabel(ready), kStatusColumn);
  PublishHumanPlaces();
}

// Stops at the first failure, so the host sees one warning per click.
bool CPGCoopPrepareHost::CheckStart() {
  for (const SPlayerSlot& slot : m_slots) {
    if (slot.Info.State == kSlotOpen) {
      ShowWarning("MBMessageOpenSlots", true);
      return false;
    }
    if (slot.Info.State == kSlotTaken && slot.Info.Type != kSlotComputer && slot.Info.Ready == 0) {
      ShowWarning("MBMessageNotReady", true);
      return false;
    }
  }
  for (const SLogTeam& team : m_setup.TeamSetup.GetTeams()) {
    // Counts every place carrying the team's number, closed and computer ones included. Three such
    // places in a team with two Slots give 3 > 2 and the warning.
    const auto members = std::count_if(m_slots.begin(), m_slots.end(),
                                       [&](const SPlayerSlot& s) { return s.Info.Team == team.Number; });
    if (static_cast<size_t>(members) > team.Slots.size()) {
      ShowWarning("MBMessageTooManyPlayers", true);
      return false;
    }
  }
  std::set<uint8_t> colors;
  for (const SPlayerSlot& slot : m_slots) {
    if (slot.Info.Type == kSlotTypeClosed) continue;
    // insert reports false for a colour already in the set: with colours 1, 2, 1 the third place
    // fails. Unlisted computer places take part, closed ones do not.
    if (!colors.insert(slot.Info.Color).second) {
      ShowWarning("MBMessageDuplicateColors", true);
      return false;
    }
  }
  return true;
}

void CPGCoopPrepareHost::BuildGameSetups() {
  m_teamPlaceCounter.clear();
  // Only the low 16 bits of the counter are kept: 70000 becomes 4464.
  const uint16_t seed = static_cast<uint16_t>(CBaseTimer::Instance()->GetCounter());
  // The base method needs its class name here, because this class's BuildGameSetups without
  // parameters hides it.
  CPGMultiplayerHostBase::BuildGameSetups(seed, kPGGameModeCoop, m_teamManager, m_internet ? 0 : kDemonicTemplate);
}

void CPGCoopPrepareHost::OnStartClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // The setups are built only after all checks have passed, and must be ready before
  // StartHostedGame.
  if (!m_session || !CheckStart()) return;
  BuildGameSetups();
  if (!StartHostedGame(m_setup.MapPath, m_internet ? nullptr : &m_setup, kPGGameModeCoop)) return;
  // The LAN host keeps its avatar files as the Internet host and every co-op
  // client do, at the start and at the end: without them the host's avatar
  // would lose all it gained in a LAN game, and the next LAN game would
  // offer it as it was before.
  if (CGUIGameWidget* game = GetGameWidget()) {
    if (const CRPGData* party = game->GetLocalRPGData()) SaveCoopAvatar(*party, GetProduct(), m_levelAtStart);
  }
  // Set after the save above, which thus still gets the earlier value, 0 on the first start. The
  // save in OnGameWidgetClosed then gets the level the avatar had at the start.
  m_levelAtStart = m_setup.Avatar.GetAvatar().GetLevel();
}

// The order matters: the party's data is read from the game widget, so saving comes before the
// release, and LeaveAfterGame comes last because it relies on the session being closed.
void CPGCoopPrepareHost::OnGameWidgetClosed(CUIWidget* /*sender*/, const CUICloseEvent* /*e*/) {
  // The LAN host too, as at the start (OnStartClicked says why).
  if (CGUIGameWidget* game = GetGameWidget()) {
    if (const CRPGData* party = game->GetLocalRPGData()) SaveCoopAvatar(*party, GetProduct(), m_levelAtStart);
  }
  // The desktop deletes the closing widget itself.
  ReleaseGameWidget(true);
  CloseSession();
  LeaveAfterGame();
}

// The base has built the whole room by the time the connection is checked. If this body throws,
// the base destructor still runs and undoes its part.
CPGMenuLANCoopPrepareHost::CPGMenuLANCoopPrepareHost(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId,
                                                     const SPGHostSetup& setup)
    : CPGCoopPrepareHost(desktop, main, previousMenuId, setup, kNames, false) {
  CNetConnection* connection = main ? main->GetConnection() : nullptr;
  if (!connection) throw std::runtime_error("The LAN game cannot be hosted: there is no LAN connection");
  HostSession(*connection, m_setup, kPGGameModeCoop, u"", kNames.sessionListenerTag);
}

void CPGMenuLANCoopPrepareHost::Back() {
  CloseSession();
  // The LAN connection stays for the next game.
  SwitchToNew([&] {
    // The factory reads the player name and menu id from this room, so it has to run while the
    // room still exists.
    return new CPGMenuLANPvPSetupHost(CUIDesktop::Instance(), m_setup.PlayerName, GetMain(), kPGGameModeCoop, GetMenuId());
  });
}

// After a game the player lands in the LAN browser, not in the game setup that Back returns to.
void CPGMenuLANCoopPrepareHost::LeaveAfterGame() {
  SwitchToNew([&] { return new CPGMenuLANPvP(CUIDesktop::Instance(), m_setup.PlayerName, GetMain(), GetMenuId()); });
}
