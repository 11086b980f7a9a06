/*
 * Builds a host's set-up menu from a table of widget names and keeps two set-up records, versus
 * and cooperative, in step with what the player chooses. A game type sets the mode and then
 * rebuilds the map list; the first map listed, or one clicked later, fills the preview, the team
 * setups and the map path of both records. The avatar's level only colours the map entries. The
 * checks show their own refusals, and OpenHostRoom turns a failed switch to the next menu into a
 * message or a log entry. InitWidgets has to run before the other methods, because the widget
 * pointers are null until then.
 */
#include "pg/PGSetupHostMenu.h"

#include <exception>

#include "base/BaseFormat.h"
#include "base/Config.h"
#include "base/DbgAssert.h"
#include "base/DbgLogger.h"
#include "base/FsDirectoryListing.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gui/GUIBusy.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUILocalization.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "net/NetConnection.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGMenuSkirmishSetup.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGPrepareMessages.h"
#include "rpg/RPGFigureBase.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UILabel.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIScrollView.h"

namespace {

constexpr uint32_t kSetupGreyColor = 0xFF808080u;
// The escapes are the umlauts ä, Ä, ö, Ö, ü, Ü and the euro sign; written this way they do not
// depend on the encoding of the source file.
constexpr const char16_t* kSetupExcludedChars = u"&<>\u00E4\u00C4\u00F6\u00D6\u00FC\u00DC\u20AC";

}  // namespace

// Only stores its arguments: InitWidgets calls InitContent, which is pure virtual here and so
// cannot run before the derived class exists. The names table is kept by reference and must
// outlive the menu. The wide layout is taken only if the table has one and the screen is wide.
CPGSetupHostMenu::CPGSetupHostMenu(CUIWidget* desktop, const SPGSetupHostNames& names,
                                   const std::u16string& playerName, CPGMain* main, uint32_t gameMode,
                                   int32_t previousMenuId)
    : CPGMenuBase(desktop, CPGLayoutFile(names.layout, names.wideTwin && UIIsWideScreen() != 0), main,
                  previousMenuId),
      m_names(names),
      m_playerName(playerName),
      m_gameMode(gameMode) {}

CPGSetupHostMenu::~CPGSetupHostMenu() = default;

void CPGSetupHostMenu::ShowMinimapPreview(const SPGHostMapEntry& entry) {
  m_preview.Show(*m_minimap, entry.Folder, entry.FileName, true);
}

void CPGSetupHostMenu::InitWidgets() {
  SetTitle(GetLocalizedText(m_names.titleTag));
  m_ok = &Require<CUIButton>(m_names.okButton);
  BindClick(*m_ok, &CPGSetupHostMenu::OnHostClicked);
  // Shown, so that the host reads which places the map offers (its name says
  // how many humans it takes), but not offered: the host plays the map's first
  // team setup.
  m_teamSetups = &Require<CUIDropDown>(m_names.teamSetups);
  m_teamSetups->SetEnabled(0);
  m_gameName = &Require<CUIEdit>(m_names.gameNameEdit);
  m_gameName->SetExcludedChars(kSetupExcludedChars);
  // An edit draws its text in its own colour, not the widget's font colour.
  m_gameName->SetFontColor(kPGMenuTextColor);
  m_gameName->SetTextColor(kPGMenuTextColor);
  m_gameName->SetText(GetLocalizedText("PGDefaultSessionName"));
  m_gameName->SetMaxLength(20);
  // The game has no password: its edit and label stay hidden.
  if (auto* password = dynamic_cast<CUIEdit*>(FindChild(m_names.passwordEdit))) {
    password->SetExcludedChars(kSetupExcludedChars);
    password->SetFontColor(kPGMenuTextColor);
    password->SetTextColor(kPGMenuTextColor);
    password->SetMaxLength(20);
    password->SetVisible(0);
  }
  if (CUIWidget* label = FindChild(m_names.passwordLabel)) label->SetVisible(0);
  GetQuickInfoBox()->SetRect({311, 679, 719, 737}, 0);
  m_mapView = &Require<CUIScrollView>(m_names.mapsView);
  // The entries are built at the top left: the list stacks them.
  m_mapView->SetLayout(new CUILayoutList(0, -1));
  m_gameType = &Require<CUIDropDown>(m_names.gameTypeDrop);
  struct SType {
    const char* tag;
    void (CPGSetupHostMenu::*click)(CUIWidget*, const CUIMouseEvent*);
  };
  // The order is fixed by two other places: gameTypeEntries names the entries in the same order,
  // and SetCurrentGameMode selects them by index, 0 for versus, 1 for cooperative and 2 for
  // domination.
  static constexpr SType kTypes[] = {
      {"PGInetPvPSetupGameModePvP", &CPGSetupHostMenu::OnGameTypePvP},
      {"PGInetPvPSetupGameModeCoop", &CPGSetupHostMenu::OnGameTypeCoop},
      {"PGInetPvPSetupGameModeDomination", &CPGSetupHostMenu::OnGameTypeDomination},
  };
  for (size_t i = 0; i < 3; ++i) {
    auto* entry = new CUIButton(m_names.gameTypeEntries[i], u"", {0, 0, 150, 20}, nullptr);
    entry->SetTextAlignHoriz(0, 0);
    entry->SetFontColor(kPGMenuTextColor);
    entry->SetText(GetLocalizedText(kTypes[i].tag));
    BindClick(*entry, kTypes[i].click);
    m_gameType->AddChild(entry);
  }
  // Just a starting choice, whatever mode the constructor was given; SetCurrentGameMode selects
  // the entry that belongs to the mode.
  m_gameType->SetSelectedIndex(0);
  m_minimap = &Require(m_names.minimapLabel);
  m_mapName = &Require(m_names.mapNameLabel);
  m_avatar = &Require<CGUICreateLoadAvatarWidget>(m_names.avatarWidget);
  m_avatar->SetAvatarSelectedDelegate(CBaseDelegateImpl3<CPGSetupHostMenu, CUIWidget*, std::string, unsigned char>(
      this, &CPGSetupHostMenu::OnAvatarFileChosen));
  m_avatar->SetAvatarChangedDelegate(CBaseDelegateImpl2<CPGSetupHostMenu, CUIWidget*, unsigned char>(
      this, &CPGSetupHostMenu::OnAvatarChanged));
  // Unlike the required widgets, the two tabs may be missing from a layout; the menu then stays
  // without that switch.
  if (CUIWidget* official = FindChild(m_names.officialTab)) BindClick(*official, &CPGSetupHostMenu::OnOfficialMaps);
  if (CUIWidget* community = FindChild(m_names.communityTab)) {
    BindClick(*community, &CPGSetupHostMenu::OnCommunityMaps);
  }
  // Comes last so that the derived class finds every widget pointer set; ApplyContent, for one,
  // uses the avatar widget at once.
  InitContent();
}

// An empty template list leaves the widget's present templates in place. Filter, view and product
// are set before the avatars are scanned and the preview is drawn. Both records get the product,
// so a later change of game type needs no second call.
void CPGSetupHostMenu::ApplyContent(const std::vector<uint32_t>& templates, uint8_t product, bool import) {
  if (!templates.empty()) m_avatar->SetTemplateIds(templates);
  UpdateAvatarFilter();
  if (m_gameMode == kPGGameModePvP) {
    m_avatar->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
    m_avatar->SetView(1);
  } else {
    m_avatar->SetView(2);
  }
  m_avatar->SetActiveProduct(product);
  m_pvpSetup.Product = product;
  m_coopSetup.Product = product;
  m_avatar->ScanAvatars();
  m_avatar->UpdatePreview();
  m_avatar->EnableImport(import);
}

// Leaves the map list as it is, so the game type handlers call RefreshMapList afterwards.
// m_domination must be set before the call, since it decides which versus entry is selected.
void CPGSetupHostMenu::SetCurrentGameMode(uint32_t gameMode) {
  // Every mode comes from the program: the menu's own game types, the host
  // rooms going back with theirs, and the openers, which turn their
  // configuration text into 2 or 3 before. Another is a fault of the program;
  // going on past the report sets up a versus game.
  BASE_ASSERT_MSG(gameMode == kPGGameModeCoop || gameMode == kPGGameModePvP,
                  "%s::SetCurrentGameMode(): Invalid game mode (%d)!", m_names.className, static_cast<int>(gameMode));
  m_gameMode = gameMode == kPGGameModeCoop ? kPGGameModeCoop : kPGGameModePvP;
  UpdateAvatarFilter();
  if (m_gameMode == kPGGameModePvP) {
    m_avatar->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
    m_avatar->SetView(1);
    m_avatar->ScanAvatars();
    m_avatar->UpdatePreview();
    m_gameType->SetSelectedIndex(m_domination ? 2 : 0);
    // Domination is stored as "pvp" too: the key tells only the two modes apart, not the
    // domination flag.
    CConfig::Instance()->SetString("pregame", m_names.modeKey, "pvp");
  } else {
    m_avatar->SetView(2);
    m_avatar->UpdatePreview();
    m_gameType->SetSelectedIndex(1);
    CConfig::Instance()->SetString("pregame", m_names.modeKey, "coop");
  }
  // The LAN menu's add-on 1 switch is always off: its import ends disabled.
  m_avatar->EnableImport(m_addon1);
}

void CPGSetupHostMenu::OnGameTypePvP(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  m_domination = false;
  SetCurrentGameMode(kPGGameModePvP);
  RefreshMapList(m_community);
}

void CPGSetupHostMenu::OnGameTypeCoop(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  m_domination = false;
  SetCurrentGameMode(kPGGameModeCoop);
  RefreshMapList(m_community);
}

// Domination is no mode of its own but versus with a flag, which RefreshMapList passes on in the
// map query.
void CPGSetupHostMenu::OnGameTypeDomination(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  m_domination = true;
  SetCurrentGameMode(kPGGameModePvP);
  RefreshMapList(m_community);
}

void CPGSetupHostMenu::OnOfficialMaps(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // 0 stands for the official maps and any other value for the community maps. A click on the tab
  // already shown does nothing, which keeps the chosen map and saves a new search.
  if (m_community != 0) RefreshMapList(0);
}

void CPGSetupHostMenu::OnCommunityMaps(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_community == 0) RefreshMapList(1);
}

// Buttons and m_entries are emptied together, because the map's keys are the button pointers and
// would otherwise name removed widgets. Rebuilding also drops the player's choice: the first
// listed map becomes the chosen one.
void CPGSetupHostMenu::RefreshMapList(uint32_t community) {
  CGUIBusy busy;
  m_community = community;
  m_mapView->RemoveAllChildren(1);
  m_entries.clear();
  SPGHostMapQuery query;
  query.GameMode = static_cast<uint8_t>(m_gameMode);
  query.Community = community;
  query.Domination = m_domination;
  query.Addon1 = SearchesAddon1Maps();
  CUIWidget* first = nullptr;
  for (const SPGHostMapEntry& entry : PGCollectHostMaps(query)) {
    if (!PGIsHostMapListed(entry, query.GameMode, community)) continue;
    auto* button = new CUIButton(kMapEntryButton, u"", {0, 0, 300, 20}, nullptr);
    button->SetTextAlignHoriz(0, 0);
    BindClick(*button, &CPGSetupHostMenu::OnMapEntryClicked);
    button->SetFontColor(kPGMenuTextColor);
    button->SetText(PGHostMapEntryText(entry, query.GameMode));
    m_mapView->AddChild(button);
    // Stores a copy, as the collected list ends with the loop. The button as key lets
    // OnMapEntryClicked find the map from its sender.
    m_entries.emplace(button, entry);
    if (!first) first = button;
  }
  // With no map listed this passes null, so nothing is selected.
  m_mapView->SelectEntry(first);
  if (first) {
    const SPGHostMapEntry& entry = m_entries.at(first);
    m_mapName->SetText(entry.DisplayName);
    FillTeamSetups(entry);
    ShowMinimapPreview(entry);
    m_pvpSetup.MapPath = m_coopSetup.MapPath = entry.GetPath();
  } else {
    m_mapName->SetText(u"");
  }
  // An empty list leaves the path of the earlier map in both records, so OK must be off.
  m_ok->SetEnabled(first ? 1 : 0);
  UpdateMapEntryColors();
}

void CPGSetupHostMenu::FillTeamSetups(const SPGHostMapEntry& entry) {
  m_teamSetups->RemoveAllChildren(1);
  CLogTeamSetupList list;
  // A map that does not read offers no team setup: OK cannot host it.
  PGReadMapTeamSetups(entry.GetPath(), list);
  // GetTeam takes an 8-bit index, so the loop ends after index 255; a 257th setup would wrap round
  // to 0.
  for (uint32_t i = 0; i < list.GetCount() && i < 256; ++i) {
    const CLogTeamSetup& setup = list.GetTeam(static_cast<uint8_t>(i));
    auto* button = new CUIButton(m_names.teamSetupEntry, u"", {0, 0, 150, 20}, nullptr);
    button->SetTextAlignHoriz(0, 0);
    button->SetText(AnsiToWide(setup.GetName()));
    button->SetFontColor(kPGMenuTextColor);
    m_teamSetups->AddChild(button);
  }
  if (m_teamSetups->GetItemCount() > 0) {
    m_teamSetups->SetSelectedIndex(0);
    // The records hold the setup itself, not just its index; CheckTeamSetup reads its places from
    // there.
    m_pvpSetup.TeamSetup = m_coopSetup.TeamSetup = list.GetTeam(0);
  }
}

// Without an avatar, or with a new one whose level does not count, level 1 applies. The comparison
// is strict: at level 12 a map with MinLevel 12 keeps the normal colour and one with 13 turns
// grey. Grey is a hint only, as the entry can still be clicked.
void CPGSetupHostMenu::UpdateMapEntryColors() {
  uint32_t level = 1;
  if (const CRPGData* avatar = m_avatar->GetAvatar();
      avatar && (NewAvatarLevelCounts() || m_avatar->GetMode() != CGUICreateLoadAvatarWidget::kModeNew)) {
    level = avatar->GetAvatar().GetLevel();
  }
  for (const auto& [button, entry] : m_entries) {
    button->SetFontColor(entry.MinLevel > level ? kSetupGreyColor : kPGMenuTextColor);
  }
}

void CPGSetupHostMenu::OnMapEntryClicked(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  const auto it = m_entries.find(sender);
  if (it == m_entries.end()) return;
  CGUIBusy busy;
  const SPGHostMapEntry& entry = it->second;
  ShowMinimapPreview(entry);
  FillTeamSetups(entry);
  m_pvpSetup.MapPath = m_coopSetup.MapPath = entry.GetPath();
  // A name of up to 25 UTF-16 units is shown whole; one of 26 is cut to its first 20 plus three
  // dots, 23 in all.
  m_mapName->SetText(entry.DisplayName.size() > 25 ? entry.DisplayName.substr(0, 20) + u"..." : entry.DisplayName);
}

void CPGSetupHostMenu::OnAvatarChanged(CUIWidget* /*sender*/, unsigned char /*value*/) { UpdateMapEntryColors(); }

// An empty name means no savegame was chosen and puts the widget back to its template mode.
// Otherwise the avatar comes from the product's co-op folder, and the map colours are worked out
// again because its level may differ.
void CPGSetupHostMenu::OnAvatarFileChosen(CUIWidget* /*sender*/, std::string name, unsigned char product) {
  if (name.empty()) {
    m_avatar->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
    return;
  }
  CGUIBusy busy;
  const std::string path = GetCoopSaveFolder(product) + "\\" + name + ".sav";
  TryLoadSavegameAvatar(*m_avatar, path);
  UpdateMapEntryColors();
}

// An empty text gives false here, so that CheckGameName can answer it with a message of its own.
bool CPGSetupHostMenu::IsOnlyBlanks(const std::u16string& text) {
  return !text.empty() && text.find_first_not_of(u' ') == std::u16string::npos;
}

std::string CPGSetupHostMenu::AvatarSaveStem() const {
  const std::string file = PathGetFileName(m_avatar->GetAvatarSavePath(kProductBase));
  // Cuts at the last dot only: "a.b.sav" gives "a.b". Without a dot rfind returns npos and the
  // whole name is kept.
  return file.substr(0, file.rfind('.'));
}

bool PGHasCoopSavegames(const std::string& stem, uint32_t product) {
  const std::string pattern = GetSaveFolder() + GetCoopSaveFolder(product) + "\\" + stem + "~*.sav";
  // The stem is tested first, so an empty one never reaches the directory. "Hero" matches
  // "Hero~1.sav" but not "Hero.sav".
  return !stem.empty() && !CFsDirectoryListing(pattern).GetEntries().empty();
}

// Writes both records, so it does not matter which mode is hosted. The index may be negative when
// no setup is selected; CheckTeamSetup refuses that case.
std::u16string CPGSetupHostMenu::StoreNameAndTeamSetup() {
  const std::u16string name = m_gameName->GetText();
  const int32_t index = m_teamSetups->GetSelectedIndex();
  for (SPGHostSetup* setup : {&m_pvpSetup, &m_coopSetup}) {
    setup->SessionName = name;
    setup->TeamSetupIndex = index;
  }
  return name;
}

bool CPGSetupHostMenu::CheckGameName(const std::u16string& name) {
  if (name.empty()) {
    ShowError("MBMessageNoSessionName");
    return false;
  }
  if (IsOnlyBlanks(name)) {
    ShowError("MBMessageInvalidSessionName");
    return false;
  }
  return true;
}

bool CPGSetupHostMenu::CheckTeamSetup() {
  bool humanPlace = false;
  // Without a selection the record is not read, since it may still hold the setup of a map chosen
  // earlier.
  if (m_teamSetups->GetSelectedIndex() >= 0) {
    // The game starts only with the host in a place: humans must be able to play the setup.
    for (const SLogTeam& team : SetupOfMode().TeamSetup.GetTeams()) {
      for (const SLogTeamSlot& slot : team.Slots) {
        humanPlace |= slot.Type == kSlotHuman || slot.Type == kSlotHumanOrComputer;
      }
    }
  }
  if (!humanPlace) ShowError("MBMessageNoTeamsetup");
  return humanPlace;
}

bool CPGSetupHostMenu::CheckNewAvatarName() {
  const char* refusal = NewAvatarNameRefusal(*m_avatar);
  if (refusal) ShowError(refusal);
  return !refusal;
}

// Takes a function rather than a finished menu so that the room is built inside the try block: an
// exception from its constructor is caught here, before SwitchToMenu is called.
bool CPGSetupHostMenu::OpenHostRoom(const std::function<CPGMenuBase*()>& make) {
  try {
    SwitchToMenu(make());
    return true;
  } catch (const CNetHostError& e) {
    // The log gets the technical detail, with result code and port, that the player's message
    // leaves out.
    CDbgLogger::Instance()->LogFormatted(kLogError, "PREGAME", "The game cannot be hosted: %s (result 0x%08X, port %u)",
                                         e.what(), e.GetResult(), e.GetPort());
    // The transport's own words mean nothing to a player: what holds the
    // port and what to do about it.
    ShowHostFailure(e.GetResult() == kNetErrAddressInUse
                        ? FormatPositional(GetLocalizedText("MBMessageHostPortInUse"), {e.GetPort()})
                        : GetLocalizedText("MBMessageHostFailed"));
  } catch (const std::exception& e) {
    LogScreenError("The next menu cannot be shown", e);
  }
  return false;
}

void CPGSetupHostMenu::ShowHostFailure(const std::u16string& text) {
  auto* box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicError"), text, kMessageBoxButtonsOk, 0);
  box->SetModal(1);
}
