/*
 * Keeps the player table of a networked game's menu and starts the game from it. CreateSlots turns
 * a map's team setup into slots and list rows, whose fraction and colour cells are drop-downs
 * where CanEditSlot allows it and labels elsewhere. A choice in a drop-down is traced back to its
 * slot by the cell pointer, written to the slot's Info and passed to SendSlot. StartGame creates
 * the game widget and hides the menu, and closing that widget leads to Back. SaveCoopAvatar stands
 * apart from the table and writes the avatar savegames that the skirmish setup menu looks for.
 */
#include "pg/PGMultiplayerBase.h"

#include <algorithm>

#include "base/BaseTimer.h"
#include "base/DbgLogger.h"
#include "base/FastRandom.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "base/CnkFileOutput.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "pg/PGGameVisualWorld.h"
#include "pg/PGMenuSkirmishSetup.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIButton.h"
#include "pg/PGMain.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGSetupRecords.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UILabel.h"
#include "ui/UIListView.h"

namespace {

CUILabel* NewSlotCellLabel(const std::u16string& text, float width, float height) {
  auto* label = new CUILabel("", text, {0, 0, width, height}, nullptr);
  label->SetFontColor(CPGMultiplayerBase::kTextColor);
  label->SetBackgroundColor(0);
  return label;
}

}  // namespace

// Entries are added in the order of table.offered, so an entry's index is a position and not a
// fraction value. OnFractionChanged turns it back with GetFractionAt, which has to be given the
// same product.
CUIDropDown* BuildFractionDropDown(float width, float height, uint32_t fraction, uint8_t product) {
  const SPGFractionTable table = GetFractionTable(product);
  auto* drop = new CUIDropDownStatic("", u"", {0, 0, width, height}, nullptr);
  drop->SetTextAlignHoriz(2, 0);
  drop->SetListBackgroundColor(CPGMultiplayerBase::kListColor);
  drop->SetFontColor(CPGMultiplayerBase::kTextColor);
  drop->SetBackgroundColor(0);
  for (uint32_t offered : table.offered) drop->AddChild(NewSlotCellLabel(table.names.at(offered), width - 15, height));
  // The open list gets one row height per entry: six entries of height 20 make 120.
  drop->SetDropDownHeight(static_cast<float>(table.offered.size()) * height);
  // Entries follow the offered order: random, Realm, Pact, Clan, Draveth, Demonic.
  int32_t selected = 0;
  // Index 0 stays selected for the random fraction and also for a value that this product does not
  // offer.
  for (size_t i = 0; i < table.offered.size(); ++i) {
    if (table.offered[i] == fraction && fraction != kPGFractionRandom) selected = static_cast<int32_t>(i);
  }
  drop->SetSelectedIndex(selected);
  return drop;
}

// Lists the free colours and the slot's own one, even when that is marked as taken. With colours 0
// and 2 taken and 2 as the own colour, 0 is left out and the entries begin 1, 2, 3. No entry is
// selected here; BuildColorCell paints the current colour on the closed box.
CUIDropDown* BuildColorDropDown(float width, float height, const std::vector<uint8_t>& takenColors, uint8_t color,
                                bool coop) {
  auto* drop = new CUIDropDownStatic("", u"", {0, 0, width, height}, nullptr);
  drop->SetListBackgroundColor(CPGMultiplayerBase::kListColor);
  drop->SetFontColor(CPGMultiplayerBase::kTextColor);
  const uint32_t count = coop ? 3 : GetPlayerColorCount();
  if (coop) drop->SetDropDownHeight(3 * height);
  for (uint32_t i = 0; i < count; ++i) {
    const bool taken = std::find(takenColors.begin(), takenColors.end(), i) != takenColors.end();
    if (taken && i != color) continue;
    auto* entry = new CUILabel("", u"", {0, 0, coop ? width : width - 15, height}, nullptr);
    entry->SetBackgroundColor(*GetPlayerColor(i));
    entry->SetStateBackgroundColor(0, *GetPlayerColor(i));
    // Left-out colours shift the positions, so each entry carries its colour index as user id, and
    // OnColorChanged reads that instead of the entry's index.
    entry->SetUserId(static_cast<int32_t>(i));
    drop->AddChild(entry);
  }
  return drop;
}

CPGMultiplayerBase::CPGMultiplayerBase(CUIWidget* desktop, CPGLayoutFile&& layout, CPGMain* main,
                                       int32_t previousMenuId)
    : CPGMenuBase(desktop, std::move(layout), main, previousMenuId) {
  m_playerList = dynamic_cast<CUIListView*>(FindChild(kPlayerListName));
  // The cast gives null both for a missing widget and for one of another type. The other methods
  // use m_playerList without a test, so the constructor must not finish without it.
  if (!m_playerList) PGThrowMissingWidget(GetLayoutPath(), kPlayerListName, "CUIListView");
  const float time = CBaseTimer::Instance()->GetTime();
  // The cast drops the fraction: a time of 12.7 seeds with 12.
  m_random = std::make_unique<CFastRandom>(static_cast<uint32_t>(time), CFastRandom::kMultiplier);
}

CPGMultiplayerBase::~CPGMultiplayerBase() = default;

// Compares pointers, so it finds only a widget that is currently a cell of a slot. The result
// points into m_slots and does not survive the adding of slots. A null widget would match a slot
// whose cell is null, which both handlers rule out by also requiring a selection.
SPlayerSlot* CPGMultiplayerBase::FindSlotByWidget(const CUIWidget* widget, int32_t cellKind) {
  CUIWidget* SPlayerSlot::*cell = nullptr;
  switch (cellKind) {
    case kCellName: cell = &SPlayerSlot::NameCell; break;
    case kCellFraction: cell = &SPlayerSlot::FractionCell; break;
    case kCellColor: cell = &SPlayerSlot::ColorCell; break;
    case kCellTeam: cell = &SPlayerSlot::TeamCell; break;
    default: return nullptr;
  }
  for (SPlayerSlot& slot : m_slots) {
    if (slot.*cell == widget) return &slot;
  }
  return nullptr;
}

// Stores the new widget in the slot and puts it into the list. The old widget is deleted only
// after ReplaceCell has taken it out of the row, so the list does not hold a deleted cell. After
// that, no other pointer to the old widget may be used.
void CPGMultiplayerBase::PutCell(SPlayerSlot& slot, CUIWidget* SPlayerSlot::*cell, CUIWidget* widget,
                                 int32_t column) {
  CUIWidget* previous = slot.*cell;
  slot.*cell = widget;
  if (previous && m_playerList->ReplaceCell(slot.RowId, column, widget)) {
    delete previous;
    return;
  }
  m_playerList->SetCell(widget, slot.RowId, column);
}

void CPGMultiplayerBase::BuildFractionCell(SPlayerSlot& slot) {
  const float width = GetFractionColumnWidth();
  const float height = GetRowHeight();
  CUIWidget* widget = nullptr;
  if (CanEditSlot(slot)) {
    CUIDropDown* drop = BuildFractionDropDown(width, height, slot.Info.Fraction, GetProduct());
    drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGMultiplayerBase, CUIDropDown*, const CUIWidget*>(
        this, &CPGMultiplayerBase::OnFractionChanged));
    widget = drop;
  } else {
    std::u16string name;
    GetFractionName(slot.Info.Fraction, name, GetProduct());
    widget = new CUILabel("", name, {0, 0, width, height}, nullptr);
  }
  widget->SetFontColor(kTextColor);
  widget->SetBackgroundColor(0);
  // Column 0 is the first one after the name, which enters the row through AddRow and not through
  // PutCell.
  PutCell(slot, &SPlayerSlot::FractionCell, widget, 0);
}

void CPGMultiplayerBase::BuildColorCell(SPlayerSlot& slot) {
  const float width = GetColorColumnWidth();
  const float height = GetRowHeight();
  CUIWidget* widget = nullptr;
  if (CanEditSlot(slot)) {
    // The list of taken colours is empty here, so every colour is offered, or the first three in a
    // coop game.
    CUIDropDown* drop = BuildColorDropDown(width, height, {}, slot.Info.Color, IsCoop());
    drop->SetSelectionDelegate(CBaseDelegateImpl2<CPGMultiplayerBase, CUIDropDown*, const CUIWidget*>(
        this, &CPGMultiplayerBase::OnColorChanged));
    widget = drop;
  } else {
    widget = new CUILabel("", u"", {0, 0, width, height}, nullptr);
  }
  // Colours past the table (a peer's value) show the last one.
  const uint32_t color = std::min<uint32_t>(slot.Info.Color, GetPlayerColorCount() - 1);
  widget->SetBackgroundColor(*GetPlayerColor(color));
  widget->SetStateBackgroundColor(0, *GetPlayerColor(color));
  PutCell(slot, &SPlayerSlot::ColorCell, widget, GetColorColumn());
}

void CPGMultiplayerBase::OnFractionChanged(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  // A missing drop-down counts as no selection, so the test below covers both cases.
  const int32_t index = dropDown ? dropDown->GetSelectedIndex() : -1;
  SPlayerSlot* slot = FindSlotByWidget(dropDown, kCellFraction);
  if (index < 0 || !slot) return;
  // GetFractionAt receives the slot's own field to fill in. If it returns false, nothing is sent.
  if (!GetFractionAt(static_cast<uint32_t>(index), slot->Info.Fraction, GetProduct())) return;
  SendSlot(*slot);
}

void CPGMultiplayerBase::OnColorChanged(CUIDropDown* dropDown, const CUIWidget* entry) {
  const CUIWidget* selected = dropDown ? dropDown->GetSelected() : nullptr;
  SPlayerSlot* slot = FindSlotByWidget(dropDown, kCellColor);
  if (!selected || !slot) return;
  slot->Info.Color = static_cast<uint8_t>(selected->GetUserId());
  SendSlot(*slot);
  // The closed box was painted with the old colour when the cell was built, so it is repainted
  // here. The drop-down is used after SendSlot and therefore has to outlive that call.
  if (entry) {
    dropDown->SetBackgroundColor(entry->GetBackgroundColor());
    dropDown->SetStateBackgroundColor(0, entry->GetBackgroundColor());
  }
}

uint32_t CPGMultiplayerBase::PickRandomFraction(uint8_t product) {
  static constexpr uint32_t kCandidates[] = {kPGFractionClan, kPGFractionRealm, kPGFractionPact, kPGFractionDraveth,
                                             kPGFractionDemonic};
  // A larger upper bound brings later table entries into reach. The bound of 2 keeps Draveth and
  // Demonic, at indexes 3 and 4, out of the draw, so the add-on fractions must stay at the end of
  // the table.
  const int32_t upper = product == kProductAddon1 ? 3 : product == kProductAddon2 ? 4 : 2;
  return kCandidates[m_random->NextInt(0, upper)];
}

// Matters only while a game widget exists. It passes on the name of the first slot with this id
// and leaves the slot itself unchanged. Id 0 matches no slot.
void CPGMultiplayerBase::OnPlayerLeft(uint32_t playerId) {
  if (!m_gameWidget) return;
  for (const SPlayerSlot& slot : m_slots) {
    if (slot.Info.PlayerId == playerId && playerId != 0) {
      m_gameWidget->OnPlayerLeftSession(slot.Info.GetName());
      return;
    }
  }
}

void CPGMultiplayerBase::BuildPlayerList(const SPGPlayerListLook& look) {
  struct SColumn {
    const char* key;
    const char* lanTag;
    const char* internetTag;
  };
  static constexpr SColumn kColumns[] = {
      {"player", "PGLANPvPPrepareHostPlayerCol", "PGInetPvPHostPreparePlayerCol"},
      {"fraction", "PGLANPvPPrepareHostFractionCol", "PGInetPvPHostPrepareFractionCol"},
      {"team", "PGLANPvPPrepareHostTeamCol", "PGInetPvPHostPrepareTeamCol"},
      {"color", "PGLANPvPPrepareHostColorCol", "PGInetPvPHostPrepareColorCol"},
      {"status", "PGLANPvPPrepareHostStatusCol", "PGInetPvPHostPrepareStatusCol"},
  };
  const std::string textures = "base/gfx/ui/main_menu/";
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    const SColumn& c = kColumns[i];
    const bool first = i == 0;
    // Index 2 is the team entry of kColumns, so this test has to follow any change in the table's
    // order.
    if (!look.teamColumn && i == 2) continue;
    // 308 is also the width of the name label in AddPlayerRow, and the two have to agree. All
    // other columns take the fraction column's width.
    const float width = first ? 308.0f : GetFractionColumnWidth();
    const std::string name = std::string(look.prefix) + "_player_listview_" + c.key;
    auto* column = new CUIWidget(name + "_column_widget", u"", {0, 0, width, 47}, nullptr);
    column->SetBackgroundColor(0);
    auto* button = new CUIButton(name + "_column_btn", GetLocalizedText(look.internetHostTags ? c.internetTag : c.lanTag),
                                 {0, 0, width, 37}, nullptr);
    button->SetBackgroundColor(0xFFFFFFFFu);
    button->SetFontColor(kTextColor);
    button->SetTexture(textures + (first ? look.firstTexture : look.otherTexture), 0);
    column->AddChild(button);
    m_playerList->AddColumn(column);
  }
}

// Walks the teams in order and numbers the slots across them: teams with 2, 0 and 3 slots give the
// indexes 0 to 1 and 2 to 4, and the empty team adds no name. The numbering restarts at 0 on each
// call while m_slots is not cleared, so m_slots must be empty beforehand.
void CPGMultiplayerBase::CreateSlots(const CLogTeamSetup& setup, bool onlyHumansOpen,
                                     std::vector<SPGTeamName>& teamNames) {
  uint32_t index = 0;
  for (const SLogTeam& team : setup.GetTeams()) {
    if (team.Slots.empty()) continue;
    teamNames.push_back({AnsiToWide(team.Name), team.Number});
    for (const SLogTeamSlot& place : team.Slots) {
      SPlayerSlot slot;
      slot.Info.SlotIndex = index++;
      slot.Info.Type = place.Type;
      slot.Info.Fraction = place.Fraction;
      slot.Info.Color = place.Color;
      slot.Info.Team = team.Number;
      // Computer slots count as ready from the start, and all others begin as not ready.
      slot.Info.Ready = place.Type == kSlotComputer ? 1 : 0;
      // A human slot is always open. One for a human or a computer is open only if onlyHumansOpen
      // is false, and every other type starts closed.
      const bool open = place.Type == kSlotHuman || (!onlyHumansOpen && place.Type == kSlotHumanOrComputer);
      slot.Info.State = open ? kSlotOpen : kSlotClosed;
      // Copied once all the fields above are set, so the preset holds the map's own values
      // whatever is chosen later.
      slot.Preset = slot.Info;
      // The row is built before the slot enters m_slots, so CanEditSlot must not rely on finding
      // it there. The row id and cell pointers move along with the slot.
      AddPlayerRow(slot);
      m_slots.push_back(std::move(slot));
    }
  }
}

void CPGMultiplayerBase::AddPlayerRow(SPlayerSlot& slot) {
  slot.NameCell = NewSlotCellLabel(slot.Info.GetName(), 308, GetRowHeight());
  // AddRow has to come first: the cells below are placed by the RowId it returns.
  slot.RowId = m_playerList->AddRow(slot.NameCell);
  BuildFractionCell(slot);
  BuildColorCell(slot);
}

void CPGMultiplayerBase::UpdateMinimap(CUIWidget& label, const std::string& mapPath, bool showLabel, bool coop) {
  // False leaves the label's visibility as it is and does not hide it.
  if (showLabel) label.SetVisible(1);
  m_minimapPreview.ShowPath(label, mapPath, !coop);
}

// The name becomes part of a file name, so path separators, wildcards and control characters are
// refused, as is any pair of dots. "a.b" passes while "a..b" does not. The length is counted in
// UTF-16 units, so a character outside the basic plane counts as two.
bool CPGMultiplayerBase::IsValidAvatarFileName(const std::u16string& name) {
  if (name.empty() || name.size() > SPlayerSlotInfo::kNameUnits || name == u"." || name.find(u"..") != name.npos) {
    return false;
  }
  for (char16_t c : name) {
    if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
        c == u'<' || c == u'>' || c == u'|') {
      return false;
    }
  }
  return true;
}

// Writes the same party to one or two files. For "Hero" at level 12 who started at 10, these are
// "Hero.sav" and "Hero~12.sav"; below the starting level only the first is written. The skirmish
// setup menu searches for names with the tilde.
void CPGMultiplayerBase::SaveCoopAvatar(const CRPGData& party, uint8_t product, uint16_t levelAtStart) {
  const CRPGFigureBase& avatar = party.GetAvatar();
  const std::u16string name = avatar.GetName();
  if (!IsValidAvatarFileName(name)) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "No avatar file for the name \"%s\"",
                                         WideToUtf8(name).c_str());
    return;
  }
  const std::string folder = GetCoopSaveFolder(product) + "\\";
  std::vector<std::string> files = {WideToUtf8(name) + ".sav"};
  const uint16_t level = avatar.GetLevel();
  if (level >= levelAtStart) files.push_back(WideToUtf8(name) + "~" + std::to_string(level) + ".sav");
  for (const std::string& file : files) {
    CLogSaveGameWriter writer(folder + file);
    CBaseMemoryStreamOutput* out =
        writer.GetRPGDataOutput()->BeginChunk(kLogChunkSaveGameRPGData, 0, 1, 0x40000);
    party.Save(*out);
    // The chunk has to be closed before Pack finishes the file.
    writer.GetRPGDataOutput()->EndChunk();
    writer.Pack();
  }
}

void CPGMultiplayerBase::CreateGameWidget() {
  m_gameWidget = PGCreateGameWidget();
}

// With keep set, the widget is only forgotten and lives on, so something else must own it. The
// pointer is cleared either way, which makes a second call harmless.
void CPGMultiplayerBase::ReleaseGameWidget(bool keep) {
  if (!m_gameWidget) return;
  if (!keep) delete m_gameWidget;
  m_gameWidget = nullptr;
}

// CreateGameWidget overwrites m_gameWidget, so an earlier widget has to be released first. The
// close handler is bound before the map is loaded. If loading throws, the new widget is deleted
// and the menu stays visible.
void CPGMultiplayerBase::StartGame(const std::string& mapPath, const SGameSetup& setup, bool host) {
  CreateGameWidget();
  m_gameWidget->SetRecord<kRecClose>(CBaseDelegateImpl2<CPGMultiplayerBase, CUIWidget*, const CUICloseEvent*>(
      this, &CPGMultiplayerBase::OnGameWidgetClosed));
  try {
    m_gameWidget->LoadMapFile(mapPath, setup, 0, 0, m_session, host ? 1 : 0);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogError, "PREGAME", "The networked game cannot start: %s", e.what());
    ReleaseGameWidget(false);
    return;
  }
  // The menu is hidden and not destroyed, because the widget's close handler still points to it.
  SetVisible(0);
}

void CPGMultiplayerBase::OnGameWidgetClosed(CUIWidget* /*sender*/, const CUICloseEvent* /*e*/) { Back(); }
