/*
 * Runs the host's side of a player-versus-player room, from the list of places to the start of the
 * game. The constructor builds the widgets and then the slots; after that the host's choices
 * arrive in the selection handlers, and a new record for a place is merged by ApplySlotInfo. Each
 * SPlayerSlot holds both the data and the cells that show it, so the two are changed together. A
 * start click runs CheckStart, BuildGameSetups and StartHostedGame in that order.
 * CPGMenuLANPvPPrepareHost adds the LAN session, its player limit and the menus to return to.
 */
#include "pg/PGPvPPrepareHost.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "base/FastRandom.h"
#include "base/StringConversion.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "gui/GUIPregameChat.h"
#include "net/NetConnection.h"
#include "net/NetJoinedSession.h"
#include "net/NetPlayer.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMain.h"
#include "pg/PGMenuLANPvP.h"
#include "pg/PGMenuLANPvPSetupHost.h"
#include "pg/PGMultiplayerTexts.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UILabel.h"
#include "ui/UIListView.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"

namespace {

constexpr float kPvPRowHeight = 20.0f;
// Columns are counted without the name, which is the row's own widget: the fraction sits in column
// 0, the team in 1 and the status in 3. The colour's column comes from GetColorColumn().
constexpr int32_t kPvPTeamColumn = 1;
constexpr int32_t kPvPStatusColumn = 3;

}  // namespace

// Filled by position, so the entries must keep the order of the fields in SPGPvPHostNames.
const SPGPvPHostNames CPGMenuLANPvPPrepareHost::kNames = {
    pglayout::kLanPvPPrepareHost,
    true,
    "PGLANPvPPrepareHost",
    "pg_menu_lan_pvp_prepare_host_chat_widget",
    "pg_menu_lan_prepare_host_start_game_btn",
    "pg_menu_lan_pvp_prepare_host_minimap_label",
    "pg_lan_pvp_prepare_host",
    false,
    "main_listview_column_big2_up.tga",
    "main_listview_column_small2_up.tga",
    "CPGMenuLANPvPPrepareHost::CPGMenuLANPvPPrepareHost()",
};

CPGPvPPrepareHost::CPGPvPPrepareHost(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId,
                                     const SPGHostSetup& setup, const SPGPvPHostNames& names, bool internet)
    : CPGMultiplayerHostBase(desktop, CPGLayoutFile(names.layout, names.wideTwin && UIIsWideScreen() != 0), main,
                             previousMenuId),
      m_names(names),
      m_setup(setup),
      m_internet(internet) {
  // The player list and m_playerTypes, which AddPlayerRow works with, have to exist before
  // CreateSlots makes the places.
  SetupWidgets();
  m_teamManager = m_setup.TeamSetup.GetTeamManager();
  CreateSlots(m_setup.TeamSetup, false, m_teamNames);
}

CPGPvPPrepareHost::~CPGPvPPrepareHost() {
  // Done here because the slots and widgets this class handles are still usable; once the base
  // destructor runs, the members of this class are gone.
  UnbindHostedSession();
}

void CPGPvPPrepareHost::SetupWidgets() {
  SetTitle(GetLocalizedText(m_names.titleTag));
  // The order is part of the logic: a drop-down's index is used directly as an index into this
  // list, and NewNameCell counts on entry 1 being the human one. Index 2, for example, makes a
  // place a computer's.
  m_playerTypes = {{GetLocalizedText("PGPlayerTypeClosed"), kSlotTypeClosed},
                   {GetLocalizedText("PGPlayerTypeHuman"), kSlotHuman},
                   {GetLocalizedText("PGPlayerTypeComputer"), kSlotComputer}};
  // The cast gives null when the child found does not implement the chat interface, so m_chat may
  // be null.
  m_chat = dynamic_cast<IGUIPregameChat*>(FindChild(m_names.chat));
  m_startButton = &Require<CUIButton>(m_names.startButton);
  BindClick(*m_startButton, &CPGPvPPrepareHost::OnStartClicked);
  GetQuickInfoBox()->SetRect({311, 679, 719, 737}, 0);
  BuildPlayerList({m_names.columnPrefix, true, m_names.firstTexture, m_names.otherTexture, m_names.internetHeaderTags});
  m_minimapLabel = &Require(m_names.minimapLabel);
  UpdateMinimap(*m_minimapLabel, m_setup.MapPath, false, false);
}

CUILabel* CPGPvPPrepareHost::NewLabel(const char* name, const std::u16string& text, float width, bool centred) {
  auto* label = new CUILabel(name, text, {0, 0, width, kPvPRowHeight}, nullptr);
  label->SetFontColor(kTextColor);
  label->SetBackgroundColor(0);
  label->SetTextAlignHoriz(centred ? 1 : 0, 0);
  return label;
}

CUILabel* CPGPvPPrepareHost::NewStatusLabel(bool ready) {
  return NewLabel(kStatusLabel, GetLocalizedText(ready ? "PGPlayerStateReady" : "PGPlayerStateNotReady"), kCellWidth,
                  true);
}

// Looks a team up by its number, not by its position in the list, and gives null for an unknown
// number. The pointer leads into m_teamNames and must not be kept across a change to that list.
const SPGTeamName* CPGPvPPrepareHost::FindTeamName(uint8_t team) const {
  for (const SPGTeamName& name : m_teamNames) {
    if (name.Number == team) return &name;
  }
  return nullptr;
}

CUILabel* CPGPvPPrepareHost::NewTeamLabel(uint8_t team) {
  const SPGTeamName* name = FindTeamName(team);
  // An unknown team number shows as an empty label.
  return NewLabel(kTeamLabel, name ? name->Name : u"", kCellWidth, true);
}

CUIWidget* CPGPvPPrepareHost::NewTeamDropDown(uint8_t team) {
  auto* drop = new CUIDropDownStatic("", u"", {0, 0, kCellWidth, kPvPRowHeight}, nullptr);
  drop->SetTextAlignHoriz(1, 0);
  drop->SetListBackgroundColor(kListColor);
  drop->SetFontColor(kTextColor);
  int32_t selected = -1;
  // One entry per team in the order of m_teamNames, which OnTeamSelected needs to turn an index
  // back into a number. With team numbers 1 and 4, a place of team 4 selects index 1.
  for (size_t i = 0; i < m_teamNames.size(); ++i) {
    auto* entry = new CUILabel("", m_teamNames[i].Name, {0, 0, kCellWidth - 15, kPvPRowHeight}, nullptr);
    entry->SetFontColor(kTextColor);
    entry->SetTextAlignHoriz(1, 0);
    if (!m_internet) entry->SetBackgroundColor(0);
    drop->AddChild(entry);
    if (m_teamNames[i].Number == team && selected < 0) selected = static_cast<int32_t>(i);
  }
  drop->SetDropDownHeight(static_cast<float>(m_teamNames.size()) * kPvPRowHeight);
  // With an unknown team nothing is preselected. The delegate is attached only after this step, so
  // the initial choice cannot reach OnTeamSelected as if the host had made it.
  if (selected >= 0) drop->SetSelectedIndex(selected);
  drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGPvPPrepareHost, CUIDropDown*, const CUIWidget*>(
      this, &CPGPvPPrepareHost::OnTeamSelected));
  return drop;
}

// The name cell of a place nobody holds, as its type has it: the player-type
// choice of a place humans or computers may take, else a label. Sets the
// place's name and state to match.
CUIWidget* CPGPvPPrepareHost::NewNameCell(SPlayerSlot& slot) {
  if (slot.Info.Type == kSlotHumanOrComputer) {
    auto* drop = new CUIDropDownStatic(kNameDrop, u"", {0, 0, kNameWidth, kPvPRowHeight}, nullptr);
    drop->SetListBackgroundColor(kListColor);
    drop->SetFontColor(kTextColor);
    drop->SetBackgroundColor(0);
    for (const auto& [text, type] : m_playerTypes) {
      auto* entry = new CUIButton("", text, {0, 0, kNameWidth - 15, kPvPRowHeight}, nullptr);
      entry->SetFontColor(kTextColor);
      if (!m_internet) entry->SetBackgroundColor(0);
      drop->AddChild(entry);
    }
    drop->SetDropDownHeight(static_cast<float>(m_playerTypes.size()) * kPvPRowHeight);
    // Index 1 is the human entry, the same one whose text becomes the place's name below. As with
    // the team choice, the delegate follows later so that this selection does not run the handler.
    drop->SetSelectedIndex(1);
    drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGPvPPrepareHost, CUIDropDown*, const CUIWidget*>(
        this, &CPGPvPPrepareHost::OnPlayerTypeSelected));
    slot.Info.SetName(m_playerTypes[1].first);
    slot.Info.State = kSlotOpen;
    return drop;
  }
  // The host's own place and computer places belong to the host and count as taken and ready at
  // once. The name is not touched in this branch, so callers must have set it before; AddPlayerRow
  // and OnSlotPlayerLeft do so for computers.
  if (slot.HostOwn != 0 || slot.Info.Type == kSlotComputer) {
    slot.Info.OwnerId = m_setup.LocalPlayerId;
    slot.Info.RPGData = m_setup.Avatar;
    slot.Info.Ready = 1;
    slot.Info.State = kSlotTaken;
  } else if (slot.Info.Type == kSlotTypeClosed) {
    slot.Info.SetName(GetLocalizedText("PGPlayerTypeClosed"));
    slot.Info.State = kSlotClosed;
  } else {
    slot.Info.SetName(GetLocalizedText("PGPlayerTypeHuman"));
    slot.Info.State = kSlotOpen;
  }
  return NewLabel(kNameLabel, slot.Info.GetName(), kNameWidth, false);
}

void CPGPvPPrepareHost::AddPlayerRow(SPlayerSlot& slot) {
  if (slot.Info.Type == kSlotComputer) slot.Info.SetName(GetLocalizedText("PGPlayerTypeComputer"));
  // The name cell comes first because adding it creates the row, and every later cell needs the
  // row id. It also settles the place's name and state.
  slot.NameCell = NewNameCell(slot);
  slot.RowId = GetPlayerList()->AddRow(slot.NameCell);
  BuildFractionCell(slot);
  slot.TeamCell = NewTeamLabel(slot.Info.Team);
  GetPlayerList()->SetCell(slot.TeamCell, slot.RowId, kPvPTeamColumn);
  BuildColorCell(slot);
  // NewNameCell marks taken places ready but not closed ones, so closed places get their flag
  // here. A place open to a human stays not ready.
  const bool ready = slot.HostOwn != 0 || slot.Info.Type == kSlotComputer || slot.Info.Type == kSlotTypeClosed;
  if (ready) slot.Info.Ready = 1;
  slot.StatusCell = NewStatusLabel(ready);
  GetPlayerList()->SetCell(slot.StatusCell, slot.RowId, kPvPStatusColumn);
}

void CPGPvPPrepareHost::OnPlayerTypeSelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  // A missing drop-down gives -1, which fails the range check below just like an empty selection.
  const int32_t index = dropDown ? dropDown->GetSelectedIndex() : -1;
  SPlayerSlot* slot = FindSlotByWidget(dropDown, kCellName);
  // A place a player holds is not the host's to give away.
  if (index >= 0 && static_cast<size_t>(index) < m_playerTypes.size() && slot && slot->Info.PlayerId == 0) {
    const auto& [text, type] = m_playerTypes[static_cast<size_t>(index)];
    slot->Info.SetName(text);
    slot->Info.Type = type;
    // An opened place waits for a player and is not ready. A computer or closed place belongs to
    // the host and is ready, so it cannot hold up CheckStart.
    if (type == kSlotHuman) {
      slot->Info.State = kSlotOpen;
      slot->Info.Ready = 0;
    } else {
      slot->Info.OwnerId = m_setup.LocalPlayerId;
      slot->Info.State = type == kSlotComputer ? kSlotTaken : kSlotClosed;
      slot->Info.Ready = 1;
    }
    slot->StatusCell->SetText(
        GetLocalizedText(slot->Info.Ready ? "PGPlayerStateReady" : "PGPlayerStateNotReady"));
    // The drop-down's own event is still running: what it replaces is deleted later.
    CUIWidget* fraction = nullptr;
    // Three cases: a computer whose preset fraction is random gets a choice, a computer with a
    // fixed preset keeps the cell it has, and a human or closed place gets a plain label.
    if (type == kSlotComputer && slot->Preset.Fraction == kPGFractionRandom) {
      CUIDropDown* drop = BuildFractionDropDown(kCellWidth, kPvPRowHeight, slot->Info.Fraction, GetProduct());
      drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGMultiplayerBase, CUIDropDown*, const CUIWidget*>(
          this, &CPGMultiplayerBase::OnFractionChanged));
      fraction = drop;
    } else if (type != kSlotComputer) {
      std::u16string name;
      GetFractionName(slot->Info.Fraction, name, GetProduct());
      fraction = NewLabel(kFractionLabel, name, kCellWidth, false);
    }
    if (fraction) ReplaceCellLater(*slot, &SPlayerSlot::FractionCell, fraction, 0);
    ReplaceCellLater(*slot, &SPlayerSlot::TeamCell,
                     type == kSlotHuman ? NewTeamLabel(slot->Info.Team) : NewTeamDropDown(slot->Info.Team),
                     kPvPTeamColumn);
    // The colour number is capped for the table lookup only: with 8 colours, a stored 12 would
    // show entry 7 while the slot keeps 12.
    const uint32_t* color = GetPlayerColor(std::min<uint32_t>(slot->Info.Color, GetPlayerColorCount() - 1));
    CUIWidget* colorCell = nullptr;
    if (type == kSlotComputer) {
      CUIDropDown* drop = BuildColorDropDown(kCellWidth, kPvPRowHeight, {}, slot->Info.Color, false);
      // Nothing is taken: the entries are the colours in order.
      if (slot->Info.Color < drop->GetItemCount()) drop->SetSelectedIndex(slot->Info.Color);
      drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGMultiplayerBase, CUIDropDown*, const CUIWidget*>(
          this, &CPGMultiplayerBase::OnColorChanged));
      colorCell = drop;
    } else {
      colorCell = new CUILabel(kColorLabel, u"", {0, 0, kCellWidth, kPvPRowHeight}, nullptr);
    }
    // The cell shows its colour as background, so both the drop-down and the empty label are
    // painted here.
    colorCell->SetBackgroundColor(*color);
    colorCell->SetStateBackgroundColor(0, *color);
    ReplaceCellLater(*slot, &SPlayerSlot::ColorCell, colorCell, GetColorColumn());
    // Sent last, when type, name, owner, state and ready flag all agree.
    BroadcastSlot(*slot);
  }
  // A change of type can alter the number of places for humans, and on the LAN that number is the
  // session's player limit.
  PublishHumanPlaces();
}

void CPGPvPPrepareHost::OnTeamSelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  const int32_t index = dropDown ? dropDown->GetSelectedIndex() : -1;
  SPlayerSlot* slot = FindSlotByWidget(dropDown, kCellTeam);
  if (index < 0 || static_cast<size_t>(index) >= m_teamNames.size() || !slot) return;
  // The index is a position in the list while the slot stores the team's number: with teams 1 and
  // 4, index 1 stores 4.
  slot->Info.Team = m_teamNames[static_cast<size_t>(index)].Number;
  BroadcastSlot(*slot);
}

void CPGPvPPrepareHost::ApplySlotInfo(const SPlayerSlotInfo& info, SPlayerSlot& slot) {
  if (slot.HostOwn != 0 || info.Type == kSlotComputer || info.Type == kSlotTypeClosed) {
    slot.Info.OwnerId = m_setup.LocalPlayerId;
    slot.Info.RPGData = m_setup.Avatar;
  } else {
    slot.Info.OwnerId = info.OwnerId;
  }
  // Whatever type and state the record carries, the place ends up as one taken by a human; the
  // record's type only decides the owner above.
  slot.Info.Type = kSlotHuman;
  slot.Info.State = kSlotTaken;
  CNetPlayer* player = m_session ? m_session->FindPlayer(info.PlayerId) : nullptr;
  // The session's name for the player wins; the name in the record serves only when there is no
  // session or the session does not know the id.
  slot.Info.SetName(player ? player->GetName() : info.GetName());
  CUIWidget* name = NewLabel(kNameLabel, slot.Info.GetName(), kNameWidth, false);
  // ReplaceRowWidget returns the old widget, which is deleted on the spot. OnPlayerTypeSelected
  // has to defer this instead, because it runs inside an event of the widget being replaced.
  delete GetPlayerList()->ReplaceRowWidget(slot.RowId, name);
  slot.NameCell = name;
  slot.Info.Fraction = info.Fraction;
  BuildFractionCell(slot);
  slot.Info.Team = info.Team;
  // Only the host's own row gets a team choice; other rows just change their text. A team number
  // without a name leaves the old text standing.
  if (slot.HostOwn != 0) {
    PutCell(slot, &SPlayerSlot::TeamCell, NewTeamDropDown(slot.Info.Team), kPvPTeamColumn);
  } else if (const SPGTeamName* team = FindTeamName(slot.Info.Team)) {
    slot.TeamCell->SetText(team->Name);
  }
  slot.Info.Color = info.Color;
  BuildColorCell(slot);
  // The host's place is ready regardless of the record, since the host shows readiness by clicking
  // start.
  slot.Info.Ready = slot.HostOwn != 0 ? 1 : info.Ready;
  PutCell(slot, &SPlayerSlot::StatusCell, NewStatusLabel(slot.Info.Ready != 0), kPvPStatusColumn);
}

void CPGPvPPrepareHost::OnSlotPlayerLeft(SPlayerSlot& slot, uint32_t /*playerId*/) {
  // Restoring the preset drops the leaver's id, name, owner and role-playing data in one step. It
  // must come first, because the type and the cells below build on the preset values.
  slot.Info = slot.Preset;
  slot.HostOwn = 0;
  // On the LAN a leaver's place is open to humans and computers alike.
  if (!m_internet) slot.Info.Type = kSlotHumanOrComputer;
  if (slot.Info.Type == kSlotComputer) slot.Info.SetName(GetLocalizedText("PGPlayerTypeComputer"));
  CUIWidget* name = NewNameCell(slot);
  delete GetPlayerList()->ReplaceRowWidget(slot.RowId, name);
  slot.NameCell = name;
  BuildFractionCell(slot);
  PutCell(slot, &SPlayerSlot::TeamCell, NewTeamLabel(slot.Info.Team), kPvPTeamColumn);
  BuildColorCell(slot);
  // On the LAN the type has just become open to both, so the place is not ready; otherwise a
  // computer or closed preset is ready again at once.
  const bool ready = slot.Info.Type == kSlotComputer || slot.Info.Type == kSlotTypeClosed;
  if (ready) slot.Info.Ready = 1;
  PutCell(slot, &SPlayerSlot::StatusCell, NewStatusLabel(ready), kPvPStatusColumn);
  PublishHumanPlaces();
}

bool CPGPvPPrepareHost::CheckStart() {
  for (const SPlayerSlot& slot : m_slots) {
    // A place left open to humans or computers is in this state too, so the host must fill or
    // close each one before starting.
    if (slot.Info.State == kSlotOpen) {
      ShowWarning("MBMessageOpenSlots", m_internet);
      return false;
    }
    if (slot.Info.State == kSlotTaken && slot.Info.Ready == 0) {
      ShowWarning("MBMessageNotReady", m_internet);
      return false;
    }
  }
  std::set<uint8_t> colors;
  // Players by team number (not by position: a map's numbers need not be dense).
  std::map<uint8_t, uint32_t> members;
  for (const SPlayerSlot& slot : m_slots) {
    // Closed places take part in neither the colour check nor the team counts, so they may share a
    // colour with a player.
    if (slot.Info.Type == kSlotTypeClosed) continue;
    if (!colors.insert(slot.Info.Color).second) {
      ShowWarning("MBMessageDuplicateColors", m_internet);
      return false;
    }
    ++members[slot.Info.Team];
  }
  // Counts teams that have at least one player: three players all in team 4 are one team and are
  // refused, while one in team 1 and one in team 4 will do.
  if (members.size() < 2) {
    ShowWarning("PGSkrmshPrepareErrorReasonNoEnemys", m_internet);
    return false;
  }
  for (const SLogTeam& team : m_setup.TeamSetup.GetTeams()) {
    const auto it = members.find(team.Number);
    // A team may not hold more players than the map gives it slots: with 2 slots, a third member
    // stops the start. Teams without players are skipped.
    if (it != members.end() && it->second > team.Slots.size()) {
      ShowWarning("MBMessageTooManyPlayers", m_internet);
      return false;
    }
  }
  return true;
}

void CPGPvPPrepareHost::BuildGameSetups() {
  // The result lists are members, so they are emptied first; otherwise a second start would add
  // its players to those of the first.
  m_startList.clear();
  m_closed.clear();
  m_buckets.clear();
  // Gives each team a bucket even when nobody plays in it, so that closed places can be moved
  // there and an unknown team number can be told apart.
  for (const SPGTeamName& team : m_teamNames) m_buckets[team.Number];
  const uint16_t seed = static_cast<uint16_t>(CBaseTimer::Instance()->GetCounter());
  // The ids run parallel to m_slots: ids[i] belongs to place i here and again when the start
  // entries are made.
  const std::vector<uint32_t> ids = AssignPlaceIds();
  for (size_t i = 0; i < m_slots.size(); ++i) {
    SPlayerSlot& slot = m_slots[i];
    // Settled before the template is chosen, as that depends on the fraction. The pick is written
    // into the slot itself, so it stays if the game is started again.
    if (slot.Info.Fraction == kPGFractionRandom) slot.Info.Fraction = PickRandomFraction(GetProduct());
    CRPGData party;
    if (slot.Info.Type == kSlotHuman) {
      // A player without a stored avatar keeps the default-constructed party.
      if (const auto it = m_avatars.find(slot.Info.PlayerId); it != m_avatars.end()) party = it->second;
    } else {
      const uint32_t templateId = PGFractionTemplate(slot.Info.Fraction);
      // A fraction without a template of its own, reported as 0, falls back to the common place
      // template.
      party = PGTemplateRecord(templateId != 0 ? templateId : kPGPlaceTemplate);
    }
    if (!m_internet && slot.Info.Fraction == kPGFractionDemonic) PGAddDemonicPlans(party);
    // The setup's colours are one higher than the slot's, so slot colour 0 is sent as 1.
    SGameSetupPlayer player(WideToUtf8(slot.Info.GetName()), ids[i], static_cast<uint8_t>(slot.Info.Color + 1),
                            slot.Info.Team, 0, slot.Info.Fraction, slot.Info.Type, party);
    if (slot.Info.Type == kSlotTypeClosed) {
      m_closed.push_back(std::move(player));
    } else if (const auto bucket = m_buckets.find(slot.Info.Team); bucket != m_buckets.end()) {
      bucket->second.push_back(std::move(player));
    } else {
      CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Place %u of team %u plays no part: no such team",
                                           slot.Info.SlotIndex, slot.Info.Team);
    }
  }
  // The even share of places per team, rounded down: 8 places and 3 teams give 2. Without teams
  // the share is 0, which also avoids dividing by zero.
  const uint8_t target =
      m_teamNames.empty() ? 0 : static_cast<uint8_t>(m_slots.size() / m_teamNames.size());
  size_t nextClosed = 0;
  for (auto& [team, players] : m_buckets) {
    // Closed places fill up short teams. With 4 places in 2 teams, where team 1 has two players,
    // team 2 has one and one place is closed, the closed place moves to team 2. Teams at or above
    // the share get none.
    while (players.size() < target && nextClosed < m_closed.size()) {
      SGameSetupPlayer moved = m_closed[nextClosed++];
      moved.Team = team;
      players.push_back(std::move(moved));
    }
  }
  // Drops the closed places that were moved into a team, so m_closed keeps only those left over.
  m_closed.erase(m_closed.begin(), m_closed.begin() + static_cast<std::ptrdiff_t>(nextClosed));
  SGameSetup setup;
  setup.Seed = seed;
  setup.GameMode = kPGGameModePvP;
  setup.SetupFlag = 0;
  setup.TeamSetupIndex = 0;
  setup.TeamManager = m_teamManager;
  for (auto& [team, players] : m_buckets) {
    // The order goes to every peer with its start: the room's generator will do.
    for (size_t i = players.size(); i > 1; --i) {
      // Walks from the last player down and swaps each with one drawn from the positions up to its
      // own, which shuffles the team in place.
      const auto j = static_cast<size_t>(GetRandom().NextInt(0, static_cast<int32_t>(i - 1)));
      std::swap(players[i - 1], players[j]);
    }
    for (size_t i = 0; i < players.size(); ++i) {
      SGameSetupPlayer player = players[i];
      // The position is given after the shuffle, so it is the player's place in the shuffled team,
      // counted from 0.
      player.TeamPosition = static_cast<uint8_t>(i);
      setup.Players.push_back(std::move(player));
    }
  }
  for (size_t i = 0; i < m_slots.size(); ++i) {
    const SPlayerSlot& slot = m_slots[i];
    SPlayerStartEntry& entry = m_startList.emplace_back();
    entry.PlayerId = ids[i];
    entry.HostOwn = slot.HostOwn;
    entry.OwnerId = slot.Info.OwnerId;
    // Each place, closed ones included, gets a full copy of the same setup, so seed, players and
    // positions agree everywhere. Only LocalPlayer differs from copy to copy.
    entry.Setup = setup;
    entry.Setup.LocalPlayer = ids[i];
  }
}

void CPGPvPPrepareHost::OnStartClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Without a session there is nobody to start with. CheckStart comes before the building, which
  // overwrites random fractions in the slots and so must not run for a refused start.
  if (!m_session || !CheckStart()) return;
  BuildGameSetups();
  StartHostedGame(m_setup.MapPath, m_internet ? nullptr : &m_setup, kPGGameModePvP);
}

void CPGPvPPrepareHost::OnGameWidgetClosed(CUIWidget* /*sender*/, const CUICloseEvent* /*e*/) {
  // The desktop deletes the closing widget itself.
  ReleaseGameWidget(true);
  // The session is closed before the menu changes, so LeaveAfterGame need not do it.
  CloseSession();
  LeaveAfterGame();
}

CPGMenuLANPvPPrepareHost::CPGMenuLANPvPPrepareHost(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId,
                                                   const SPGHostSetup& setup)
    : CPGPvPPrepareHost(desktop, main, previousMenuId, setup, kNames, false) {
  CNetConnection* connection = main ? main->GetConnection() : nullptr;
  // The base part is complete by now, so its destructor cleans up when this throws.
  if (!connection) throw std::runtime_error("The LAN game cannot be hosted: there is no LAN connection");
  HostSession(*connection, m_setup, kPGGameModePvP, m_setup.PlayerName, kNames.sessionListenerTag);
}

void CPGMenuLANPvPPrepareHost::PublishHumanPlaces() {
  // The session may not exist yet or may be closed already. The cap matters because the limit is
  // one byte: 256 places would otherwise turn into 0.
  if (m_session) m_session->SetMaxPlayers(static_cast<uint8_t>(std::min<uint32_t>(CountHumanSlots(), 255)));
}

void CPGMenuLANPvPPrepareHost::Back() {
  CloseSession();
  // The LAN connection stays for the next game.
  SwitchToNew([&] {
    return new CPGMenuLANPvPSetupHost(CUIDesktop::Instance(), m_setup.PlayerName, GetMain(), kPGGameModePvP, GetMenuId());
  });
}

void CPGMenuLANPvPPrepareHost::LeaveAfterGame() {
  // Returns to the LAN menu, unlike Back, which returns to the setup of a new game.
  SwitchToNew([&] { return new CPGMenuLANPvP(CUIDesktop::Instance(), m_setup.PlayerName, GetMain(), GetMenuId()); });
}
