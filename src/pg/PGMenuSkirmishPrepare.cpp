/*
 * Turns the chosen skirmish map into a table of player rows, lets the user edit them, and starts
 * the game from the result. BuildSlots fills m_slots and m_teams from the map's team setup, and
 * the Build...Cell methods make the widgets of each row. The selection handlers find their slot by
 * its cell widget, write the choice into it and call CheckStart, which enables or blocks the start
 * button. Colour changes only raise m_refreshColors, and Update then rebuilds the colour cells. A
 * start click runs BuildGameSetup, FillTeams and NumberTeamPositions in that order before the map
 * is loaded.
 */
#include "pg/PGMenuSkirmishPrepare.h"

#include <exception>

#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "base/FastRandom.h"
#include "base/StringConversion.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "pg/PGGameVisualWorld.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMain.h"
#include "pg/PGMenuBase.h"
#include "pg/PGMenuSkirmishSetup.h"
#include "pg/PGSetupRecords.h"
#include "rpg/RPGGameData.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIListView.h"
#include "ui/UIScreenLayout.h"

// Maps a race number to the player template a computer player of that race starts from. A race
// without a template, including a random one that was not drawn yet, gives 0, which
// PGTemplateRecord answers with an empty record.
uint32_t PGFractionTemplate(uint32_t race) {
  switch (race) {
    case 3: return 56;
    case 2: return 57;
    case 1: return 58;
    case 8: return 108;
    case 9: return 127;
    default: return 0;
  }
}

// Builds a character record from a template with one fixed seed. Id 0 or an unknown template is
// logged and yields a default record, so callers get a usable object and need not handle an error.
CRPGData PGTemplateRecord(uint32_t templateId) {
  if (templateId == 0 || !RPGFindPlayerTemplate(templateId)) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Player template %u is missing.", templateId);
    return CRPGData();
  }
  return CRPGData(templateId, kPGTemplateSeed);
}

// Adds buildings and upgrades through the same call: the first loop fills the first argument and
// leaves the second 0, the second loop does the reverse for the seven numbers 58 to 64.
// BuildGameSetup applies it to race 9 only.
void PGAddDemonicPlans(CRPGData& data) {
  for (uint16_t plan : {205, 209, 206, 207, 208, 211, 210}) data.AddBuildingPlan(plan, 0);
  for (uint16_t upgrade = 58; upgrade <= 64; ++upgrade) data.AddBuildingPlan(0, upgrade);
}

namespace {

constexpr uint32_t kListColor = 0xA0120F08;
// An index past the colour table gives opaque black instead of a read outside it. The OR forces
// the top byte to 0xFF, so a table value of 0x00123456 comes out as 0xFF123456.
uint32_t PlayerColor(uint8_t index) {
  const uint32_t* c = index < GetPlayerColorCount() ? GetPlayerColor(index) : nullptr;
  return (c ? *c : 0u) | 0xFF000000u;
}

}  // namespace

CPGMenuSkirmishPrepare::CPGMenuSkirmishPrepare(CUIWidget* desktop, const SSkirmishSettings& settings, CPGMain* main,
                                               int32_t previousMenuId)
    : CPGMenuSkirmishPrepare(desktop, settings, main, previousMenuId, false) {}

CPGMenuSkirmishPrepare::CPGMenuSkirmishPrepare(CUIWidget* desktop, const SSkirmishSettings& settings, CPGMain* main,
                                               int32_t previousMenuId, EPGWideLayout)
    : CPGMenuSkirmishPrepare(desktop, settings, main, previousMenuId, true) {}

// Both public constructors end here. The flag picks the layout file and the matching cell sizes
// together; they have to agree, since the rows are built in code from m_metrics and not read from
// the layout.
CPGMenuSkirmishPrepare::CPGMenuSkirmishPrepare(CUIWidget* desktop, const SSkirmishSettings& settings, CPGMain* main,
                                               int32_t previousMenuId, bool wide)
    : CPGMenuBase(desktop, CPGLayoutFile(pglayout::kSkirmishPrepareMenu, wide), main, previousMenuId),
      m_metrics(wide ? SMetrics{147.5f, 117.75f, 35.25f, 27.75f, 20.0f} : SMetrics{197.0f, 157.0f, 47.0f, 37.0f, 20.0f}),
      m_settings(settings) {
  // The order matters: BuildSlots adds rows to the list view and reads the choice tables that
  // InitWidgets sets up, and CheckStart needs both the start button and the finished slots.
  InitWidgets();
  BuildSlots();
  // At once, not only after the first change: a map whose table cannot be
  // played must not offer its start.
  CheckStart();
}

CPGMenuSkirmishPrepare::~CPGMenuSkirmishPrepare() = default;

void CPGMenuSkirmishPrepare::InitWidgets() {
  m_addon1 = IsAddon1Installed();
  m_addon2 = IsAddon2Installed();
  GetQuickInfoBox()->SetRect({311, 679, 719, 737}, 0);
  m_playerTypeChoices = {{GetLocalizedText("PGPlayerTypeClosed"), kKindClosed},
                         {GetLocalizedText("PGPlayerTypeComputer"), kKindComputer}};
  // BuildRaceCell picks from this table by position, so the order is fixed: 0 is random, 4 needs
  // the first add-on and 5 the second. The numbers beside the texts are the race values stored in
  // a slot.
  m_raceChoices = {{GetLocalizedText("PGSkrmshPrepareFractionRandom"), kRaceRandom},
                   {GetLocalizedText("PGFractionRealm"), 1},
                   {GetLocalizedText("PGFractionPact"), 3},
                   {GetLocalizedText("PGFractionClan"), 2},
                   {GetLocalizedText("PGFractionDraveth"), 8},
                   {GetLocalizedText("PGFractionDemonic"), 9}};
  SetTitle(GetLocalizedText("PGSkrmshPrepareTitle"));
  m_list = &Require<CUIListView>("pg_skirmish_prepare_host_player_listview");
  m_mapLabel = &Require("pg_menu_skirmishprepare_map_selection_label");
  // Selects the kind of folder the map title is looked up in. A community map wins over the
  // product bits, and bit 2 wins over bit 4: a product of 6 counts as the first add-on.
  int32_t kind = kMapFolderBasePvp;
  if (m_settings.community) {
    kind = kMapFolderCaller;
  } else if (m_settings.product & 2) {
    kind = kMapFolderAddon1Pvp;
  } else if (m_settings.product & 4) {
    kind = kMapFolderAddon2Pvp;
  }
  m_mapLabel->SetText(GetMapTitle(m_settings.mapFile, kind, m_settings.folder));
  m_start = &Require<CUIButton>("pg_skirmish_prepare_host_start_game_btn");
  BindClick(*m_start, &CPGMenuSkirmishPrepare::OnStartClicked);
  InitPlayerListColumns();
  m_minimap = &Require("pg_menu_skirmishprepare_host_minimap_label");
  ShowMapPreview();
}

// Creates the four list columns, whose widths must match the cells built later. The first column
// holds the widget given to AddRow; the other three are addressed by SetCell and RemoveCell as 0
// for race, 1 for team and 2 for colour.
void CPGMenuSkirmishPrepare::InitPlayerListColumns() {
  struct SColumn {
    const char* button;
    const char* caption;
    float width;
    const char* texture;
  };
  const SColumn columns[] = {
      {"pg_lan_pvp_prepare_host_player_listview_player_column_btn", "PGSkrmshPreparePlayerCol", m_metrics.playerWidth,
       "base/gfx/ui/main_menu/main_listview_column_big_up.tga"},
      {"pg_lan_pvp_prepare_host_player_listview_fraction_column_btn", "PGSkrmshPrepareFractionCol",
       m_metrics.columnWidth, "base/gfx/ui/main_menu/main_listview_column_middle2_up.tga"},
      {"pg_lan_pvp_prepare_host_player_listview_team_column_btn", "PGSkrmshPrepareTeamCol", m_metrics.columnWidth,
       "base/gfx/ui/main_menu/main_listview_column_middle2_up.tga"},
      {"pg_lan_pvp_prepare_host_player_listview_color_column_btn", "PGSkrmshPrepareColorCol", m_metrics.columnWidth,
       "base/gfx/ui/main_menu/main_listview_column_middle2_up.tga"},
  };
  for (const SColumn& c : columns) {
    auto* column = new CUIWidget("pg_lan_pvp_prepare_host_player_listview_player_column_widget", u"",
                                 {0, 0, c.width, m_metrics.headerHeight}, nullptr);
    column->SetBackgroundColor(0);
    auto* button = new CUIButton(c.button, GetLocalizedText(c.caption), {0, 0, c.width, m_metrics.buttonHeight}, nullptr);
    button->SetBackgroundColor(0xFFFFFFFF);
    button->SetFontColor(kPGMenuTextColor);
    button->SetTexture(c.texture, 0);
    column->AddChild(button);
    m_list->AddColumn(column);
  }
}

void CPGMenuSkirmishPrepare::ShowMapPreview() { m_preview.Show(*m_minimap, m_settings.folder, m_settings.mapFile, true); }

// Works in passes: first it collects all slots, then it repairs their colours, and only then
// builds the widgets. A colour cell compares its slot with all the others, so no row may be built
// while slots or colours are still incomplete.
void CPGMenuSkirmishPrepare::BuildSlots() {
  m_slots.clear();
  m_teams.clear();
  m_teamManager = m_settings.teamSetup.GetTeamManager();
  bool firstHuman = true;
  for (const SLogTeam& team : m_settings.teamSetup.GetTeams()) {
    // A team without slots gets no entry in m_teams. It would otherwise be offered in the team
    // cells and lower the places per team that CheckStart and FillTeams compute.
    if (team.Slots.empty()) continue;
    m_teams.push_back({AnsiToWide(team.Name), team.Number});
    for (const SLogTeamSlot& entry : team.Slots) {
      SSkirmishSlot slot;
      // The first human or open place in map order becomes the local player and takes the
      // character from the settings. Later open places stay open here and turn into computer
      // players in BuildPlayerCell.
      if (firstHuman && (entry.Type == kKindHuman || entry.Type == kKindOpen)) {
        slot.kind = kKindHuman;
        slot.rpgData = m_settings.rpgData;
        // Taken before the push_back, so the current size is the index this slot is about to get.
        // BuildGameSetup derives the local player's id from it.
        m_localSlot = m_slots.size();
        firstHuman = false;
      } else {
        // A kind the menu does not know takes no part, as a closed slot.
        slot.kind = entry.Type >= kKindHuman && entry.Type <= kKindClosed ? entry.Type : kKindClosed;
        slot.rpgData = PGTemplateRecord(kPGPlaceTemplate);
      }
      slot.race = entry.Fraction;
      slot.color = entry.Color;
      slot.team = team.Number;
      m_slots.push_back(std::move(slot));
    }
  }
  // The map's player numbers index the 8 colours; one past them takes the
  // lowest free colour instead of reading past the table.
  const uint32_t colors = GetPlayerColorCount() ? GetPlayerColorCount() : 8;
  for (SSkirmishSlot& slot : m_slots) {
    if (slot.color >= colors) {
      slot.color = SSkirmishSlot::kNoColor;
      // The slot was set to kNoColor first, so its invalid number is gone before the search. Slots
      // are repaired one after another, and each sees the colours given before it: two bad slots
      // beside colours 0 and 1 get 2 and 3.
      if (slot.kind != kKindClosed) slot.color = LowestFreeColor(&slot);
    }
  }
  for (SSkirmishSlot& slot : m_slots) BuildRow(slot);
  Require("pg_menu_skirmishprepare_playercount_num_label").SetTextA(std::to_string(m_slots.size()));
  Require("pg_menu_skirmishprepare_teamcount_num_label").SetTextA(std::to_string(m_teams.size()));
}

// The player cell has to come first: AddRow returns the row id the other three cells need, and an
// open slot becomes a computer player there, which decides what the race and colour cells show.
void CPGMenuSkirmishPrepare::BuildRow(SSkirmishSlot& slot) {
  BuildPlayerCell(slot);
  BuildRaceCell(slot);
  BuildTeamCell(slot);
  BuildColorCell(slot);
}

CUIDropDown* CPGMenuSkirmishPrepare::NewDropDown(float width) {
  auto* drop = new CUIDropDownStatic("", u"", {0, 0, width, m_metrics.rowHeight}, nullptr);
  drop->SetTextAlignHoriz(2, 0);
  drop->SetListBackgroundColor(kListColor);
  drop->SetFontColor(kPGMenuTextColor);
  return drop;
}

// Only an open place gets a drop-down for the player type. Human, computer and closed places from
// the map get a plain label, so their kind cannot be changed in this menu.
void CPGMenuSkirmishPrepare::BuildPlayerCell(SSkirmishSlot& slot) {
  const float width = m_metrics.playerWidth;
  CUIWidget* cell = nullptr;
  if (slot.kind == kKindOpen) {
    auto* drop = new CUIDropDownStatic("pg_lan_pvp_prepare_host_player_name_drop", u"", {0, 0, width, m_metrics.rowHeight},
                                       nullptr);
    drop->SetListBackgroundColor(kListColor);
    drop->SetFontColor(kPGMenuTextColor);
    for (const SSkirmishChoice& choice : m_playerTypeChoices) {
      auto* entry = new CUIButton("", choice.text, {0, 0, width - 15, m_metrics.rowHeight}, nullptr);
      entry->SetFontColor(kPGMenuTextColor);
      entry->SetBackgroundColor(0);
      drop->AddChild(entry);
    }
    // An open slot starts as a computer player.
    slot.kind = kKindComputer;
    // Index 1 is the computer entry of m_playerTypeChoices and must agree with the kind set above.
    // The delegate is attached afterwards, so this preset does not reach the handler.
    drop->SetSelectedIndex(1);
    drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGMenuSkirmishPrepare, CUIDropDown*, const CUIWidget*>(
        this, &CPGMenuSkirmishPrepare::OnPlayerTypeSelected));
    cell = drop;
  } else {
    const char* tag = slot.kind == kKindHuman      ? "PGPlayerTypeHuman"
                      : slot.kind == kKindComputer ? "PGPlayerTypeComputer"
                                                   : "PGPlayerTypeClosed";
    auto* label = new CUILabel("pg_lan_pvp_prepare_host_player_name_lbl", GetLocalizedText(tag),
                               {0, 0, width, m_metrics.rowHeight}, nullptr);
    label->SetTextAlignHoriz(0, 0);
    label->SetFontColor(kPGMenuTextColor);
    label->SetBackgroundColor(0);
    cell = label;
  }
  slot.playerCell = cell;
  slot.rowId = m_list->AddRow(cell);
}

void CPGMenuSkirmishPrepare::BuildRaceCell(SSkirmishSlot& slot) {
  // An existing cell is removed before its successor is set, which lets this method serve both the
  // first build and a reopened slot. After a close the pointer is null, because that path has
  // already removed the cell.
  if (slot.raceCell) m_list->RemoveCell(slot.rowId, 0);
  slot.raceCell = nullptr;
  slot.offeredRaces.clear();
  const float width = m_metrics.columnWidth;
  if (slot.kind == kKindClosed) {
    std::u16string text;
    // A closed slot shows its race as fixed text. A random race leaves the text empty, since
    // nothing will be drawn for a place that does not play.
    for (const SSkirmishChoice& choice : m_raceChoices) {
      if (choice.value == slot.race && choice.value != kRaceRandom) text = choice.text;
    }
    auto* label = new CUILabel("", text, {0, 0, width, m_metrics.rowHeight}, nullptr);
    label->SetTextAlignHoriz(2, 0);
    label->SetFontColor(kPGMenuTextColor);
    label->SetBackgroundColor(0);
    slot.raceCell = label;
    m_list->SetCell(label, slot.rowId, 0);
    return;
  }
  CUIDropDown* drop = NewDropDown(width);
  // These are positions in m_raceChoices, not race values. With only the second add-on the list is
  // 0, 1, 2, 3, 5, so the fifth entry of the drop-down stands for race 9.
  std::vector<size_t> offered = {0, 1, 2, 3};
  if (m_addon1 && IsAddon1Installed()) offered.push_back(4);
  if (m_addon2 && IsAddon2Installed()) offered.push_back(5);
  for (size_t index : offered) {
    auto* entry = new CUIButton("", m_raceChoices[index].text, {0, 0, width - 15, m_metrics.rowHeight}, nullptr);
    entry->SetFontColor(kPGMenuTextColor);
    entry->SetBackgroundColor(0);
    drop->AddChild(entry);
    // Filled in step with the drop-down's entries, so that OnRaceSelected can turn the selected
    // index into a race even when entries are left out.
    slot.offeredRaces.push_back(m_raceChoices[index].value);
  }
  // The cell shows the slot's race; a race this content does not offer
  // becomes a random one, so that what is shown is what is played.
  int32_t selected = 0;
  for (size_t i = 0; i < slot.offeredRaces.size(); ++i) {
    if (slot.offeredRaces[i] == slot.race) selected = static_cast<int32_t>(i);
  }
  slot.race = slot.offeredRaces[static_cast<size_t>(selected)];
  drop->SetSelectedIndex(selected);
  drop->SetDropDownHeight(m_metrics.rowHeight * (m_addon2 ? 6.0f : 5.0f));
  drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGMenuSkirmishPrepare, CUIDropDown*, const CUIWidget*>(
      this, &CPGMenuSkirmishPrepare::OnRaceSelected));
  slot.raceCell = drop;
  m_list->SetCell(drop, slot.rowId, 0);
}

void CPGMenuSkirmishPrepare::BuildTeamCell(SSkirmishSlot& slot) {
  if (slot.teamCell) m_list->RemoveCell(slot.rowId, 1);
  const float width = m_metrics.columnWidth;
  CUIDropDown* drop = NewDropDown(width);
  // Stays -1 when no listed team has the slot's number, and the drop-down then gets no
  // preselection. Entries follow the order of m_teams, which is how OnTeamSelected maps an index
  // back to a team number.
  int32_t selected = -1;
  for (size_t i = 0; i < m_teams.size(); ++i) {
    auto* entry = new CUILabel("", m_teams[i].name, {0, 0, width - 15, m_metrics.rowHeight}, nullptr);
    entry->SetFontColor(kPGMenuTextColor);
    entry->SetBackgroundColor(0);
    drop->AddChild(entry);
    if (m_teams[i].number == slot.team) selected = static_cast<int32_t>(i);
  }
  if (selected >= 0) drop->SetSelectedIndex(selected);
  drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGMenuSkirmishPrepare, CUIDropDown*, const CUIWidget*>(
      this, &CPGMenuSkirmishPrepare::OnTeamSelected));
  slot.teamCell = drop;
  m_list->SetCell(drop, slot.rowId, 1);
}

// Offers the slot's own colour and those no other slot holds. Because the offer depends on the
// other slots, a change in one row makes the cells of the others stale until Update rebuilds them.
// A closed slot ends up without a cell.
void CPGMenuSkirmishPrepare::BuildColorCell(SSkirmishSlot& slot) {
  if (slot.colorCell) m_list->RemoveCell(slot.rowId, 2);
  slot.colorCell = nullptr;
  slot.offeredColors.clear();
  if (slot.kind == kKindClosed) return;
  const float width = m_metrics.columnWidth;
  auto* drop = new CUIDropDownStatic("", u"", {0, 0, width, m_metrics.rowHeight}, nullptr);
  int32_t selected = -1;
  const uint32_t count = GetPlayerColorCount();
  for (uint32_t c = 0; c < count; ++c) {
    bool taken = false;
    for (const SSkirmishSlot& other : m_slots) taken |= &other != &slot && other.color == c;
    // The slot's own colour is kept even if another slot holds it too, so the current choice does
    // not vanish from the list.
    if (c != slot.color && taken) continue;
    auto* entry = new CUILabel("", u"", {0, 0, width - 15, m_metrics.rowHeight}, nullptr);
    entry->SetBackgroundColor(PlayerColor(static_cast<uint8_t>(c)));
    drop->AddChild(entry);
    if (c == slot.color) selected = static_cast<int32_t>(slot.offeredColors.size());
    // Maps the entry's position to its colour number. If the slot has colour 2 and others hold 0
    // and 1, the first entry is colour 2 and index 0 must lead to 2.
    slot.offeredColors.push_back(static_cast<uint8_t>(c));
  }
  drop->SetBackgroundColor(PlayerColor(slot.color));
  if (selected >= 0) drop->SetSelectedIndex(selected);
  drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGMenuSkirmishPrepare, CUIDropDown*, const CUIWidget*>(
      this, &CPGMenuSkirmishPrepare::OnColorSelected));
  m_list->SetCell(drop, slot.rowId, 2);
  slot.colorCell = drop;
  drop->SetStateBackgroundColor(0, drop->GetBackgroundColor());
}

// Finds the slot whose given cell is this very widget; the member pointer lets one search serve
// all four columns. The null check is needed because a closed slot has null cells, which a null
// argument would match.
SSkirmishSlot* CPGMenuSkirmishPrepare::FindSlot(const CUIDropDown* dropDown, CUIWidget* SSkirmishSlot::*cell) {
  if (!dropDown) return nullptr;
  for (SSkirmishSlot& slot : m_slots) {
    if (slot.*cell == dropDown) return &slot;
  }
  return nullptr;
}

// Looks for the smallest colour number no slot but the excepted one holds: with 0, 1 and 3 in use
// it returns 2. If none is free, the excepted slot keeps what it has, or kNoColor comes back when
// no slot was given.
uint8_t CPGMenuSkirmishPrepare::LowestFreeColor(const SSkirmishSlot* except) const {
  const uint32_t count = GetPlayerColorCount() ? GetPlayerColorCount() : 8;
  for (uint32_t c = 0; c < count; ++c) {
    bool taken = false;
    for (const SSkirmishSlot& other : m_slots) taken |= &other != except && other.color == c;
    if (!taken) return static_cast<uint8_t>(c);
  }
  return except ? except->color : SSkirmishSlot::kNoColor;
}

void CPGMenuSkirmishPrepare::OnPlayerTypeSelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  SSkirmishSlot* slot = FindSlot(dropDown, &SSkirmishSlot::playerCell);
  const int32_t index = dropDown ? dropDown->GetSelectedIndex() : -1;
  if (slot && index >= 0 && static_cast<size_t>(index) < m_playerTypeChoices.size()) {
    const uint32_t value = m_playerTypeChoices[static_cast<size_t>(index)].value;
    // Selecting the current kind again must not rebuild the row, which would replace the slot's
    // colour with the lowest free one.
    if (value == slot->kind) return;
    slot->kind = value;
    slot->rpgData = m_settings.rpgData;
    if (value == kKindClosed) {
      // The handler runs for the player cell, so that one stays and can reopen the place; only
      // race, team and colour go. Clearing the pointers keeps a later build from removing these
      // cells a second time.
      for (int32_t cell = 0; cell < 3; ++cell) m_list->RemoveCell(slot->rowId, cell);
      slot->raceCell = slot->teamCell = slot->colorCell = nullptr;
      slot->offeredRaces.clear();
      slot->offeredColors.clear();
      // Gives the colour back, so the other rows can offer it after the next Update.
      slot->color = SSkirmishSlot::kNoColor;
      m_refreshColors = true;
    } else {
      BuildRaceCell(*slot);
      BuildTeamCell(*slot);
      // Must precede BuildColorCell, which paints and preselects by slot.color. A reopened slot
      // still holds kNoColor from its closing, while its race and team were kept.
      slot->color = LowestFreeColor(slot);
      m_refreshColors = true;
      BuildColorCell(*slot);
    }
  }
  CheckStart();
}

void CPGMenuSkirmishPrepare::OnRaceSelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  SSkirmishSlot* slot = FindSlot(dropDown, &SSkirmishSlot::raceCell);
  const int32_t index = dropDown ? dropDown->GetSelectedIndex() : -1;
  // The index is checked against this slot's own offer, not the full race table. With no selection
  // the race stays as it was, and the start check still runs.
  if (slot && index >= 0 && static_cast<size_t>(index) < slot->offeredRaces.size()) {
    slot->race = slot->offeredRaces[static_cast<size_t>(index)];
  }
  CheckStart();
}

void CPGMenuSkirmishPrepare::OnTeamSelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  SSkirmishSlot* slot = FindSlot(dropDown, &SSkirmishSlot::teamCell);
  const int32_t index = dropDown ? dropDown->GetSelectedIndex() : -1;
  if (slot && index >= 0 && static_cast<size_t>(index) < m_teams.size()) {
    slot->team = m_teams[static_cast<size_t>(index)].number;
  }
  CheckStart();
}

void CPGMenuSkirmishPrepare::OnColorSelected(CUIDropDown* dropDown, const CUIWidget* entry) {
  SSkirmishSlot* slot = FindSlot(dropDown, &SSkirmishSlot::colorCell);
  const int32_t index = dropDown ? dropDown->GetSelectedIndex() : -1;
  if (slot && index >= 0 && static_cast<size_t>(index) < slot->offeredColors.size()) {
    slot->color = slot->offeredColors[static_cast<size_t>(index)];
    // The rebuild waits for Update, because it replaces the colour cells, among them the drop-down
    // whose callback is running now. Until then the lines below give this cell its new colour.
    m_refreshColors = true;
    if (entry) {
      dropDown->SetBackgroundColor(entry->GetBackgroundColor());
      dropDown->SetStateBackgroundColor(0, entry->GetBackgroundColor());
    }
  }
  CheckStart();
}

void CPGMenuSkirmishPrepare::Update() {
  CPGMenuBase::Update();
  if (!m_refreshColors) return;
  // Rebuilds all rows, since one colour taken or freed changes the offer of the others.
  // BuildColorCell does not raise the flag itself, so one pass is enough.
  for (SSkirmishSlot& slot : m_slots) BuildColorCell(slot);
  m_refreshColors = false;
}

// Decides whether the table can be played and shows the outcome on the start button, as its state
// and its quick info text. A later test replaces the reason of an earlier one, so the last failing
// test is the one shown.
bool CPGMenuSkirmishPrepare::CheckStart() {
  const char* reason = nullptr;
  uint32_t playing = 0;
  for (const SSkirmishSlot& slot : m_slots) playing += slot.kind != kKindClosed ? 1 : 0;
  if (playing < 2) reason = "PGSkrmshPrepareErrorReasonNoEnemys";
  // Grouped by team number: the numbers need not run from 0 to the count.
  std::map<uint8_t, uint32_t> groups;
  for (const SSkirmishSlot& slot : m_slots) {
    if (slot.kind != kKindClosed) ++groups[slot.team];
  }
  if (!m_teams.empty()) {
    // Places per team come from all slots, closed ones included, by whole-number division. With 4
    // slots and 2 teams the limit is 2, so three players on one team block the start even if the
    // fourth plays on the other.
    const uint32_t perTeam = static_cast<uint8_t>(m_slots.size() / m_teams.size());
    for (const auto& [team, count] : groups) {
      if (count > perTeam) reason = "PGSkrmshPrepareErrorReasonWrongTeams";
    }
  }
  // Comes last on purpose of the result: when all players share one team, the missing enemy is
  // reported even if that team is also too full.
  if (groups.size() < 2) reason = "PGSkrmshPrepareErrorReasonNoEnemys";
  m_start->SetQuickInfoText(GetLocalizedText(reason ? reason : "PGSkrmshStartBtnQI"));
  m_start->SetEnabled(reason ? 0 : 1);
  return reason == nullptr;
}

// Converts the rows into the setup record that the game loads. It starts from empty player lists,
// so a second start after a closed or failed game does not add the players twice. Playing slots go
// straight into the setup and closed ones wait in m_fillPlayers for FillTeams.
void CPGMenuSkirmishPrepare::BuildGameSetup() {
  const int64_t counter = CBaseTimer::Instance()->GetCounter();
  m_setup.Players.clear();
  // The seed keeps the low 16 bits of the timer counter, while the race draw below is seeded with
  // the low 32 bits of the same reading.
  m_setup.Seed = static_cast<uint16_t>(counter);
  m_setup.GameMode = 3;
  m_setup.SetupFlag = 0;
  m_setup.TeamSetupIndex = 0;
  // The local player is the human's own row, wherever the map put it.
  m_setup.LocalPlayer = kFirstPlayerId + static_cast<uint32_t>(m_localSlot);
  m_setup.TeamManager = m_teamManager;
  CFastRandom random(static_cast<uint32_t>(counter), CFastRandom::kMultiplier);
  // Upper bound of the draw in the table below, which lists the add-on races last: without add-ons
  // it covers 2, 1 and 3, the first add-on adds 8, and the second extends it to 9.
  const int32_t last = m_addon2 ? 4 : m_addon1 ? 3 : 2;
  static constexpr uint32_t kRandomRaces[] = {2, 1, 3, 8, 9};
  m_teamPositions.clear();
  m_fillPlayers.clear();
  for (size_t k = 0; k < m_slots.size(); ++k) {
    SSkirmishSlot& slot = m_slots[k];
    uint32_t race = slot.race;
    // The draw goes into a local variable and slot.race stays random, so the row still shows
    // random after the game and the next start draws again.
    if (race == kRaceRandom) race = kRandomRaces[random.NextInt(0, last)];
    std::string name = "Closed";
    if (slot.kind == kKindHuman) {
      name = "Human";
      if (race == 9) PGAddDemonicPlans(slot.rpgData);
    } else if (slot.kind == kKindComputer) {
      name = "AI" + std::to_string(k);
      // A computer player's record is made anew from the drawn race at each start, replacing the
      // placeholder from BuildSlots. The human keeps the character that came with the settings.
      slot.rpgData = PGTemplateRecord(PGFractionTemplate(race));
      if (race == 9) PGAddDemonicPlans(slot.rpgData);
    }
    // The id follows the row number, not the position in the player list: row 2 gets
    // kFirstPlayerId + 2 even if a closed row before it is moved behind. LocalPlayer is computed
    // the same way and therefore still matches.
    SGameSetupPlayer player(name, kFirstPlayerId + static_cast<uint32_t>(k), static_cast<uint8_t>(slot.color + 1),
                            slot.team, 255, race, slot.kind, slot.rpgData);
    if (slot.kind == kKindClosed) {
      m_fillPlayers.push_back(std::move(player));
    } else {
      m_setup.Players.push_back(std::move(player));
    }
  }
  FillTeams();
  NumberTeamPositions();
}

// Pads teams with closed players up to the places per team, in the order of m_teams. With 4 slots,
// 2 teams and one player on each, both teams receive one closed player.
void CPGMenuSkirmishPrepare::FillTeams() {
  if (m_teams.empty()) return;
  const uint32_t perTeam = static_cast<uint8_t>(m_slots.size() / m_teams.size());
  for (const SSkirmishTeam& team : m_teams) {
    uint32_t count = 0;
    for (const SGameSetupPlayer& p : m_setup.Players) count += p.Team == team.number ? 1 : 0;
    while (count < perTeam && !m_fillPlayers.empty()) {
      SGameSetupPlayer player = std::move(m_fillPlayers.front());
      m_fillPlayers.erase(m_fillPlayers.begin());
      // The filler joins the team that has room, whatever team its row belonged to.
      player.Team = team.number;
      m_setup.Players.push_back(std::move(player));
      ++count;
    }
  }
}

// Numbers the players of each team from 0 in list order. It must run after FillTeams, so that the
// closed players, which stand behind the playing ones, get positions too.
void CPGMenuSkirmishPrepare::NumberTeamPositions() {
  m_teamPositions.clear();
  for (SGameSetupPlayer& p : m_setup.Players) {
    auto it = m_teamPositions.find(p.Team);
    if (it == m_teamPositions.end()) {
      m_teamPositions.emplace(p.Team, 0);
      p.TeamPosition = 0;
    } else {
      // The map holds the last position given in the team, so it is raised before use: a team's
      // players get 0, 1, 2 and so on.
      p.TeamPosition = ++it->second;
    }
  }
}

void CPGMenuSkirmishPrepare::OnStartClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Checked again at the click, so the start depends on the slots as they are now and not only on
  // the button's last state.
  if (!CheckStart()) return;
  BuildGameSetup();
  CGUIGameWidget* game = PGCreateGameWidget();
  try {
    game->LoadMapFile(m_settings.folder + "\\" + m_settings.mapFile, m_setup, 0, 0, nullptr, 0);
  } catch (const std::exception& e) {
    // The menu stays usable: the half-made game goes.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Exception caught during skirmish start. Message: %s",
                                         e.what());
    delete game;
    return;
  }
  // Reached only after the map was loaded. The menu is hidden, not destroyed, because the close
  // delegate points back to it and OnGameWidgetClosed shows it again with the rows unchanged.
  game->SetRecord<kRecClose>(CBaseDelegateImpl2<CPGMenuSkirmishPrepare, CUIWidget*, const CUICloseEvent*>(
      this, &CPGMenuSkirmishPrepare::OnGameWidgetClosed));
  SetVisible(0);
}

void CPGMenuSkirmishPrepare::OnGameWidgetClosed(CUIWidget* /*sender*/, const CUICloseEvent* /*e*/) { SetVisible(1); }

void CPGMenuSkirmishPrepare::Back() {
  // The setup menu receives the main object, this menu's id and a 0; the choices made in the rows
  // are not passed on.
  SwitchToNew([&] { return new CPGMenuSkirmishSetup(nullptr, GetMain(), kPGMenuSkirmishPrepare, 0); });
}
