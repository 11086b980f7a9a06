/*
 * Builds the first skirmish menu from its layout and gathers the player's choices in one settings
 * record, m_settings, which OK copies into the prepare menu. InitWidgets runs once from the
 * constructor and fetches the widgets that the later handlers use. FillMapList lists the playable
 * maps, and Choose stores the picked one with its team setup. The avatar stays in the avatar
 * widget until OK copies it into the record. Directory and savegame errors are caught and logged
 * here, so a failed list or load leaves the menu open, with OK disabled.
 */
#include "pg/PGMenuSkirmishSetup.h"

#include <algorithm>
#include <exception>

#include "base/CnkFileInput.h"
#include "base/DbgLogger.h"
#include "base/FsDirectoryListing.h"
#include "base/FsFileSystem.h"
#include "gui/GUIBusy.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogSaveGame.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMenuSingleplayer.h"
#include "pg/PGMenuSkirmishPrepare.h"
#include "pg/PGMultiplayerTexts.h"
#include "rpg/RPGData.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIScrollView.h"

namespace {

constexpr int32_t kKeyBackspace = 51;

// Cuts at the last dot, so "a.b.map" becomes "a.b" and a name without a dot comes back whole. Pass
// a bare file name: in a path such as ".\dir\file" the last dot is the leading one.
std::string StripExtension(const std::string& file) {
  const size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace

// For the folder ".\base\map\PVP" and the file "Arena_1vs1.map" this tests
// ".\base\map\PVP\Arena_1vs1\UI\minimappregame.jpg".
std::string PGFindMapPreviewPicture(const std::string& folder, const std::string& mapFile) {
  const std::string picture = folder + "\\" + StripExtension(mapFile) + "\\UI\\minimappregame.jpg";
  return CFsFileSystem::Instance()->FileExists(picture) ? picture : std::string();
}

CPGMenuSkirmishSetup::CPGMenuSkirmishSetup(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId,
                                           uint8_t domination)
    : CPGMenuSkirmishSetup(desktop, main, previousMenuId, domination, false) {}

CPGMenuSkirmishSetup::CPGMenuSkirmishSetup(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId,
                                           uint8_t domination, EPGWideLayout)
    : CPGMenuSkirmishSetup(desktop, main, previousMenuId, domination, true) {}

// Both public constructors end here and differ only in the layout variant. m_domination has to be
// set before InitWidgets, which reads it for the title and the map folders.
CPGMenuSkirmishSetup::CPGMenuSkirmishSetup(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId,
                                           uint8_t domination, bool wide)
    : CPGMenuBase(desktop, CPGLayoutFile(pglayout::kSkirmishSetupMenu, wide), main, previousMenuId),
      m_domination(domination) {
  InitWidgets();
}

CPGMenuSkirmishSetup::~CPGMenuSkirmishSetup() = default;

// The order matters: FillMapList chooses the first map at once and so needs the OK button, the map
// view, the selection label and the minimap label to be fetched before it.
void CPGMenuSkirmishSetup::InitWidgets() {
  SetTitle(GetLocalizedText(m_domination ? "PGInetPvPSetupGameModeDomination" : "PGSkrmshSetupTitle"));
  GetQuickInfoBox()->SetRect({311, 679, 719, 737}, 0);
  m_ok = &Require<CUIButton>("pg_menu_skirmishsetup_ok_btn");
  BindClick(*m_ok, &CPGMenuSkirmishSetup::OnOkClicked);
  m_ok->SetEnabled(0);
  // The last argument is the index of the preselected entry, and "on" is added first. So 0 starts
  // the creeps with "on", and 1 below starts the map reveal with "off".
  FillDropDown("pg_menu_skirmishsetup_creatures_drop_down_static", &CPGMenuSkirmishSetup::OnCreepsSelected,
               "pg_menu_skirmish_setup_creeps_on_btn", "PGSkrmshSetupCreepsOn", "pg_menu_skirmish_setup_creeps_off_btn",
               "PGSkrmshSetupCreepsOff", 0);
  FillDropDown("pg_menu_skirmishsetup_revealmap_drop_down_static", &CPGMenuSkirmishSetup::OnRevealMapSelected,
               "pg_menu_skirmish_setup_revealmap_on_btn", "PGSkrmshSetupRevealMapOn",
               "pg_menu_skirmish_setup_revealmap_off_btn", "PGSkrmshSetupRevealMapOff", 1);
  m_mapView = &Require<CUIScrollView>("pg_menu_skirmishsetup_pvp_setup_host_maps_view");
  m_mapView->SetLayout(new CUILayoutList(0, -1));
  m_selectedMap = &Require("pg_menu_skirmishsetup_map_selection_label");
  m_minimap = &Require("pg_menu_skirmishsetup_host_minimap_label");
  BindClick(Require("pg_skirmish_official_maps_btn"), &CPGMenuSkirmishSetup::OnOfficialMapsClicked);
  BindClick(Require("pg_skirmish_user_maps_btn"), &CPGMenuSkirmishSetup::OnUserMapsClicked);
  // The avatar widget is still null here. UpdateOkButton, which FillMapList calls, allows for
  // that, and the call after InitAvatarWidget sets the final state.
  FillMapList(0);
  InitAvatarWidget();
  UpdateOkButton();
}

void CPGMenuSkirmishSetup::InitAvatarWidget() {
  m_avatarWidget = &Require<CGUICreateLoadAvatarWidget>("pg_skirmish_createloadavatar_widget");
  m_avatarWidget->SetAvatarSelectedDelegate(CBaseDelegateImpl3<CPGMenuSkirmishSetup, CUIWidget*, std::string, unsigned char>(
      this, &CPGMenuSkirmishSetup::OnAvatarSelected));
  const bool addon1 = IsAddon1Installed();
  const bool addon2 = IsAddon2Installed();
  m_avatarWidget->SetActiveProduct(addon2 ? 4 : 1);
  std::vector<uint32_t> templates;
  // The second add-on is tested first, so with both installed its templates are used. The same
  // precedence decides the valid products below.
  if (addon2) {
    GetPlayerTemplatesAddon2(templates);
  } else if (addon1) {
    GetPlayerTemplatesAddon1(templates);
  } else {
    GetPlayerTemplatesBase(templates);
  }
  m_avatarWidget->SetTemplateIds(templates);
  m_avatarWidget->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
  m_avatarWidget->SetView(1);
  if (addon2) {
    m_avatarWidget->RemoveValidProduct(1);
    m_avatarWidget->AddValidProduct(2);
    m_avatarWidget->AddValidProduct(4);
  } else if (addon1) {
    m_avatarWidget->RemoveValidProduct(1);
    m_avatarWidget->AddValidProduct(2);
  }
  // Scanned last, once the templates, the mode and the valid products are all set.
  m_avatarWidget->ScanAvatars();
}

void CPGMenuSkirmishSetup::Update() {
  CPGMenuBase::Update();
  UpdateOkButton();
}

// Lists the savegames in the product's coop folder, keeps those whose name starts with the
// avatar's name and a tilde, and loads the most recent one. No match and a failed listing both end
// in AvatarLoadFailed, which clears the avatar.
void CPGMenuSkirmishSetup::OnAvatarSelected(CUIWidget* /*sender*/, std::string name, unsigned char product) {
  // An empty name is not an error: the panel goes back to its template mode and no file is looked
  // for.
  if (name.empty()) {
    m_avatarWidget->SetMode(CGUICreateLoadAvatarWidget::kModeTemplateIfNone);
    return;
  }
  // The newest of the avatar's coop savegames ("<name>~*.sav"); a file named
  // after the avatar alone is written by nothing.
  const std::string folder = GetCoopSaveFolder(product);
  std::string base = GetSaveFolder() + folder;
  std::replace(base.begin(), base.end(), '\\', '/');
  // Points into files, which is filled once before the loop and must not change while this pointer
  // is in use.
  const SFsDirectoryEntry* newest = nullptr;
  std::vector<SFsDirectoryEntry> files;
  try {
    files = CFsDirectoryListing(base + "/*.sav").GetEntries();
  } catch (const std::exception& e) {
    AvatarLoadFailed(e.what());
    return;
  }
  for (const SFsDirectoryEntry& file : files) {
    // The tilde keeps longer names apart: "Hero" matches "Hero~12.sav" but neither "Heroine~3.sav"
    // nor "Hero.sav".
    if (file.isFolder || !file.name.starts_with(name + "~")) continue;
    if (!newest || IsNewerFileEntry(file, *newest)) newest = &file;
  }
  if (!newest) {
    AvatarLoadFailed("no savegame of " + name);
    return;
  }
  // The path is built from folder and not from base, because LoadAvatarFile expects it relative to
  // the save folder.
  LoadAvatarFile(folder + "/" + newest->name);
}

void CPGMenuSkirmishSetup::LoadAvatarFile(const std::string& path) {
  CGUIBusy busy;
  try {
    LoadSavegameAvatar(*m_avatarWidget, path);
  } catch (const std::exception& e) {
    AvatarLoadFailed(path + ": " + e.what());
  }
  UpdateOkButton();
}

// The details go to the log only, while the player sees a general message. The avatar is cleared
// before the button update, so OK is disabled by the time the box appears.
void CPGMenuSkirmishSetup::AvatarLoadFailed(const std::string& why) {
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The avatar cannot be loaded: %s", why.c_str());
  m_avatarWidget->SetAvatar(nullptr);
  UpdateOkButton();
  auto* box = new CUIMessageBoxDialog(CUIDesktop::Instance(), GetLocalizedText("MBTopicError"),
                                      GetLocalizedText("PGSkrmshAvatarLoadError"), kMessageBoxButtonsOk, 0);
  box->SetModal(1);
}

void CPGMenuSkirmishSetup::FillDropDown(const std::string& name,
                                        void (CPGMenuSkirmishSetup::*handler)(CUIDropDown*, const CUIWidget*),
                                        const char* onButton, const char* onTag, const char* offButton,
                                        const char* offTag, int32_t selected) {
  auto& drop = Require<CUIDropDown>(name);
  drop.SetSelectionDelegate(CBaseDelegateImpl2<CPGMenuSkirmishSetup, CUIDropDown*, const CUIWidget*>(this, handler));
  for (auto [button, tag] : {std::pair{onButton, onTag}, std::pair{offButton, offTag}}) {
    auto* entry = new CUIButton(button, u"", {0, 0, 100, 20}, nullptr);
    entry->SetText(GetLocalizedText(tag));
    entry->SetTextAlignHoriz(2, 0);
    drop.AddChild(entry);
  }
  drop.SetSelectedIndex(selected);
  drop.SetVisible(0);
}

// Reads the folders into a plain list first and creates the buttons afterwards. Any nonzero
// community value picks the community folder, except in domination mode, which has one folder for
// both values.
void CPGMenuSkirmishSetup::FillMapList(uint32_t community) {
  CGUIBusy busy;
  m_community = community;
  m_settings.community = community;
  ++m_fillCount;
  // The buttons are the keys of m_entries, so the map is emptied together with the view. A
  // leftover key would name a button that is no longer listed.
  m_entries.clear();
  m_mapView->RemoveAllChildren(1);
  // Reset before the folders are read, so an empty or failed list leaves OK disabled.
  m_mapChosen = false;
  struct SFolder {
    const char* folder;
    int32_t kind;
    uint8_t product;
  };
  std::vector<SFolder> folders;
  if (m_domination) {
    folders.push_back({kDominationFolder, kMapFolderAddon2Dom, 4});
  } else {
    folders.push_back(community ? SFolder{kCommunityFolder, kMapFolderCaller, 1} : SFolder{kBasePvpFolder, kMapFolderBasePvp, 1});
    if (!community && IsAddon2Installed()) folders.push_back({kAddon2PvpFolder, kMapFolderAddon2Pvp, 4});
  }
  std::vector<SSkirmishMapEntry> collected;
  try {
    for (const SFolder& f : folders) {
      const CFsDirectoryListing listing(std::string(f.folder) + "\\*.map");
      for (const SFsDirectoryEntry& file : listing.GetEntries()) {
        if (file.isFolder) continue;
        // The base game's list already has the arena.
        if (f.kind == kMapFolderAddon2Pvp && file.name == "Arena_1vs1.map") continue;
        // A map without a team setup cannot be played here.
        CLogTeamSetupList teams;
        if (!PGReadMapTeamSetups(std::string(f.folder) + "\\" + file.name, teams) || teams.GetCount() == 0) continue;
        collected.push_back({file.name, f.folder, GetMapTitle(file.name, f.kind, f.folder), f.product});
      }
    }
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The map list cannot be filled: %s", e.what());
    // An error in a later folder also drops the maps already collected, so the list is shown whole
    // or not at all.
    collected.clear();
  }
  for (const SSkirmishMapEntry& entry : collected) {
    auto* button = new CUIButton(kMapEntryButton, u"", {0, 0, 385, 20}, nullptr);
    button->SetTextAlignHoriz(0, 0);
    BindClick(*button, &CPGMenuSkirmishSetup::OnMapClicked);
    button->SetText(entry.displayName);
    button->SetFontColor(kPGMenuTextColor);
    m_mapView->AddChild(button);
    // The button's address leads OnMapClicked from the sender back to its map.
    m_entries.emplace(button, entry);
  }
  const std::vector<CUIWidget*> buttons = GetMapButtons();
  if (buttons.empty()) {
    m_selectedMap->SetText(u"");
  } else {
    m_mapView->SelectEntry(buttons.front());
    // Does for the first map what a click would do. The lookup cannot fail, since GetMapButtons
    // returns only widgets that are keys of m_entries.
    Choose(m_entries.at(buttons.front()));
  }
  UpdateOkButton();
}

// m_entries is sorted by pointer value, which says nothing about the display order, so the order
// is taken from the view's children.
std::vector<CUIWidget*> CPGMenuSkirmishSetup::GetMapButtons() const {
  std::vector<CUIWidget*> buttons;
  for (CUIWidget* child : m_mapView->GetContent()->GetChildren()) {
    if (m_entries.count(child)) buttons.push_back(child);
  }
  return buttons;
}

// The file, folder and product are stored only after LoadMapTeamSetup has stored the team setup,
// so these four values in m_settings describe the same map.
void CPGMenuSkirmishSetup::Choose(const SSkirmishMapEntry& entry) {
  ShowMapPreview(entry);
  m_selectedMap->SetText(entry.displayName);
  if (!LoadMapTeamSetup(entry)) return;
  m_settings.mapFile = entry.fileName;
  m_settings.folder = entry.folder;
  m_settings.product = entry.product;
  m_mapChosen = true;
}

void CPGMenuSkirmishSetup::ShowMapPreview(const SSkirmishMapEntry& entry) {
  std::string folder;
  if (m_domination) {
    folder = kDominationFolder;
  } else if (m_community) {
    folder = kCommunityFolder;
  } else {
    // Official entries from FillMapList carry product 1 for the base folder or 4 for the second
    // add-on's folder.
    folder = entry.product == 1 ? kBasePvpFolder : entry.product == 2 ? ".\\addon1\\map\\pvp" : kAddon2PvpFolder;
  }
  m_previewTexture = m_preview.Show(*m_minimap, folder, entry.fileName, true);
}

bool CPGMenuSkirmishSetup::LoadMapTeamSetup(const SSkirmishMapEntry& entry) {
  // The count is tested before GetTeam(0) because the list may be empty. Only the first team setup
  // is used.
  CLogTeamSetupList teams;
  // The map may have changed since it was listed.
  if (!PGReadMapTeamSetups(entry.folder + "\\" + entry.fileName, teams) || teams.GetCount() == 0) return false;
  m_settings.teamSetup = teams.GetTeam(0);
  return true;
}

void CPGMenuSkirmishSetup::OnMapClicked(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  CGUIBusy busy;
  const auto it = m_entries.find(sender);
  if (it != m_entries.end()) Choose(it->second);
  UpdateOkButton();
}

void CPGMenuSkirmishSetup::UpdateOkButton() {
  // The widget pointer is tested before GetAvatar because the first map list is filled before the
  // avatar widget has been fetched.
  m_ok->SetEnabled(m_mapChosen && m_avatarWidget && m_avatarWidget->GetAvatar() ? 1 : 0);
}

void CPGMenuSkirmishSetup::OnOkClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // The file may have vanished since the map was chosen. In that case the click does nothing.
  if (!CFsFileSystem::Instance()->FileExists(m_settings.folder + "\\" + m_settings.mapFile)) return;
  CRPGData* avatar = m_avatarWidget->GetAvatar();
  if (!avatar) return;
  // These additions change the widget's own avatar and have to come before the copy into
  // m_settings, or the prepare menu would receive an avatar without them. The second loop includes
  // both ends and adds seven entries, 58 to 64.
  for (uint16_t plan : {205, 209, 206, 207, 208, 211, 198}) avatar->AddBuildingPlan(plan, 0);
  for (uint16_t upgrade = 58; upgrade <= 64; ++upgrade) avatar->AddBuildingPlan(0, upgrade);
  m_settings.rpgData = *avatar;
  // The next menu is built from this local copy and not from the member of the menu being left.
  const SSkirmishSettings settings = m_settings;
  SwitchToNew([&] {
    return PGCreateForScreen<CPGMenuSkirmishPrepare>(static_cast<CUIWidget*>(nullptr), settings, GetMain(),
                                                     int32_t{kPGMenuSkirmishSetup});
  });
}

void CPGMenuSkirmishSetup::OnOfficialMapsClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Refills only on a change of list. Clicking the list already shown keeps the chosen map, where
  // a refill would jump back to the first one.
  if (m_community) FillMapList(0);
}

void CPGMenuSkirmishSetup::OnUserMapsClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (!m_community) FillMapList(1);
}

void CPGMenuSkirmishSetup::OnCreepsSelected(CUIDropDown* /*dropDown*/, const CUIWidget* /*entry*/) {}
void CPGMenuSkirmishSetup::OnRevealMapSelected(CUIDropDown* /*dropDown*/, const CUIWidget* /*entry*/) {}

void CPGMenuSkirmishSetup::Back() {
  SwitchToNew([&] { return CPGMenuSingleplayer::Create(CUIDesktop::Instance(), GetMain(), kPGMenuSkirmishSetup); });
}

// Returns 1 for the one key handled here, which acts like Back, and 0 for every other key.
int32_t CPGMenuSkirmishSetup::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() != kKeyBackspace) return 0;
  Back();
  return 1;
}
