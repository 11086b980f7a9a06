/*
 * Runs a campaign menu: choose or make an avatar, then start anew or load one of its savegames.
 * The avatar widget's scan and choices call OnAvatarSelected, which lists the files named
 * "<avatar>~<rest>.sav" and shows the newest. SelectedSavegamePath turns the list's selection back
 * into a path for details, loading and deletion. A new start passes through an intro, and its
 * closing builds the game. Start and load both end in AddGameWidget, which hides this menu; when
 * the game closes, the credits or the main menu follow.
 */
#include "pg/PGMenuCampaignAddon2.h"

#include <algorithm>
#include <clocale>
#include <ctime>
#include <exception>
#include <memory>
#include <vector>

#include "base/BaseErrorText.h"
#include "base/BaseTimer.h"
#include "base/CnkFileInput.h"
#include "base/DbgLogger.h"
#include "base/FsDirectoryListing.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gui/GUIBusy.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogGenTeamStartup.h"
#include "log/LogSaveGame.h"
#include "pg/PGGameVisualWorld.h"
#include "pg/PGIntroLayer.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGLayoutNames.h"
#include "pg/PGMain.h"
#include "pg/PGMenuCredits.h"
#include "pg/PGMenuMain.h"
#include "pg/PGMenuSingleplayer.h"
#include "rpg/RPGData.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "ui/UILabel.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIDropDown.h"
#include "ui/UIEvent.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScrollView.h"

namespace {

constexpr int32_t kKeyBackspace = 51;
constexpr uint32_t kDropDownTextColor = 0xFFDCC09Bu;
constexpr float kEntryWidth = 150.0f;
constexpr float kWideEntryWidth = 112.5f;

// `name` is the widget's name, `tag` the key of its localized text. The order in the arrays below
// matters: the selection handlers work from the index, not from the name.
struct SDropDownEntry {
  const char* name;
  const char* tag;
};
constexpr SDropDownEntry kDifficulties[] = {
    {"pg_menu_campaign_addon2_difficulty_btn1", "PGSpCampaign_DifficultyEasy_Btn"},
    {"pg_menu_campaign_addon2_difficulty_btn2", "PGSpCampaign_DifficultyNormal_Btn"},
    {"pg_menu_campaign_addon2_difficulty_btn3", "PGSpCampaign_DifficultyHard_Btn"},
    {"pg_menu_campaign_addon2_difficulty_btn4", "PGSpCampaign_DifficultyVeryHard_Btn"},
};
// The second entry is named btn3 but has index 1, and that index is what m_tutorial stores.
constexpr SDropDownEntry kTutorials[] = {
    {"pg_singleplayer_newchar_tutorial_btn1", "PGSpCampaign_TutorialOff_Btn"},
    {"pg_singleplayer_newchar_tutorial_btn3", "PGSpCampaign_TutorialFull_Btn"},
};

// Relative to the save folder. The savegame loaders take such paths as they are; code that touches
// the file itself puts GetSaveFolder() in front and turns backslashes into slashes.
std::string CampaignFolder() { return GetCampaignSaveFolder(CPGMenuCampaignAddon2::kProduct); }

// The avatar's campaign savegames, newest first. The listing ignores case:
// "Al" must not take "AL"'s files.
std::vector<SFsDirectoryEntry> ListAvatarSavegames(const std::string& name) {
  std::string pattern = GetSaveFolder() + CampaignFolder() + "\\" + name + "~*.sav";
  std::replace(pattern.begin(), pattern.end(), '\\', '/');
  std::vector<SFsDirectoryEntry> entries = CFsDirectoryListing(pattern).GetEntries();
  // The comparison takes in the '~': for "Al" it keeps "Al~3.sav" and drops "AL~3.sav". A longer
  // name such as "Alf" already fails the pattern.
  std::erase_if(entries, [&](const SFsDirectoryEntry& e) {
    return e.isFolder || e.name.compare(0, name.size() + 1, name + "~") != 0;
  });
  std::stable_sort(entries.begin(), entries.end(), IsNewerFileEntry);
  return entries;
}

bool SaveFileExists(const std::string& relativePath) {
  std::string full = GetSaveFolder() + relativePath;
  std::replace(full.begin(), full.end(), '\\', '/');
  return CFsFileSystem::Instance()->FileExists(full);
}

// The map the savegame's party is on (its header chunk), checked like every
// map name that becomes part of a path.
std::string ReadSavegameMap(const std::string& fullPath) {
  CCnkFileInput savegame(fullPath);
  const CLogSaveGameHeader header = LogReadSaveGameHeader(savegame);
  LogCheckMapStateName(header.currentMap);
  // Stored as the map's file name: the title is looked up by its stem.
  std::string map = PathGetFileName(header.currentMap);
  // Only the part from the last dot on is cut; a name without a dot stays whole.
  // ShowSavegameDetails adds ".map" again for the title lookup.
  if (const size_t dot = map.rfind('.'); dot != std::string::npos) map.resize(dot);
  return map;
}

}  // namespace

CPGMenuCampaignAddon2::CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId)
    : CPGMenuCampaignAddon2(desktop, main, previousMenuId, false) {}

CPGMenuCampaignAddon2::CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId,
                                             EPGWideLayout)
    : CPGMenuCampaignAddon2(desktop, main, previousMenuId, true) {}

// m_entryWidth is set before the body because BindWidgets fills the drop-downs with entries of
// that width. The two public constructors differ only in the `wide` they pass.
CPGMenuCampaignAddon2::CPGMenuCampaignAddon2(CUIWidget* desktop, CPGMain* main, int32_t previousMenuId, bool wide)
    : CPGMenuBase(desktop, CPGLayoutFile(pglayout::kCampaignAddon2Menu, wide), main, previousMenuId),
      m_entryWidth(wide ? kWideEntryWidth : kEntryWidth) {
  BindWidgets();
}

CPGMenuCampaignAddon2::~CPGMenuCampaignAddon2() = default;

// The order matters: ScanAvatars near the end calls OnAvatarSelected at once, which uses the
// panels, the list, the labels and the avatar widget. These pointers and the delegates must be set
// before it.
void CPGMenuCampaignAddon2::BindWidgets() {
  SetTitle(GetLocalizedText("PGSpCampaignAddon2Title"));
  BindClick(Require("pg_menu_campaign_addon2_start_button"), &CPGMenuCampaignAddon2::OnStartClicked);
  BindClick(Require("pg_menu_campaign_addon2_load_campaign_load_btn"), &CPGMenuCampaignAddon2::OnLoadClicked);
  BindClick(Require("pg_menu_campaign_addon2_load_campaign_delete_btn"), &CPGMenuCampaignAddon2::OnDeleteClicked);
  // The box keeps its size of 408 by 58 and moves down by 109.
  GetQuickInfoBox()->SetRect({311, 679, 719, 737}, 0);
  InitDifficultyDropDown();
  InitTutorialDropDown();
  m_settingsPanel = &Require("pg_menu_campaign_addon2_settings_widget");
  m_settingsPanel->SetVisible(0);
  m_savegamePanel = &Require("pg_menu_campaign_addon2_load_char_widget");
  m_savegamePanel->SetVisible(0);
  m_savegameList = &Require<CUIScrollView>("pg_menu_campaign_addon2_load_campaign_files_view");
  m_savegameList->SetLayout(new CUILayoutList(0, -1));
  m_mapLabel = &Require("pg_menu_campaign_addon2_map_lbl");
  m_levelLabel = &Require("pg_menu_campaign_addon2_level_lbl");
  m_dateLabel = &Require("pg_menu_campaign_addon2_date_lbl");
  m_avatarWidget = &Require<CGUICreateLoadAvatarWidget>("pg_menu_campaign_addon2_createloadavatar_widget");
  m_avatarWidget->SetAvatarChangedDelegate(CBaseDelegateImpl2<CPGMenuCampaignAddon2, CUIWidget*, unsigned char>(
      this, &CPGMenuCampaignAddon2::OnAvatarChanged));
  m_avatarWidget->SetAvatarSelectedDelegate(
      CBaseDelegateImpl3<CPGMenuCampaignAddon2, CUIWidget*, std::string, unsigned char>(
          this, &CPGMenuCampaignAddon2::OnAvatarSelected));
  m_avatarWidget->SetView(0);
  // Fires OnAvatarSelected: the first avatar's savegames are listed now.
  m_avatarWidget->ScanAvatars();
  // If the scan reported an empty name, OnAvatarSelected has put the widget in new mode and the
  // settings show; with an avatar found, its savegames do.
  ShowPanels(m_avatarWidget->GetMode() != CGUICreateLoadAvatarWidget::kModeNew);
}

void CPGMenuCampaignAddon2::AddDropDownEntry(CUIDropDown& dropDown, const char* name, const char* tag) {
  auto* entry = new CUIButton(name, u"", {0, 0, m_entryWidth, 20}, nullptr);
  entry->SetTextAlignHoriz(2, 0);
  entry->SetText(GetLocalizedText(tag));
  entry->SetFontColor(kDropDownTextColor);
  dropDown.AddChild(entry);
}

void CPGMenuCampaignAddon2::InitDifficultyDropDown() {
  auto& drop = Require<CUIDropDown>("pg_menu_campaign_addon2_difficulty_dropdown");
  drop.SetSelectionDelegate(CBaseDelegateImpl2<CPGMenuCampaignAddon2, CUIDropDown*, const CUIWidget*>(
      this, &CPGMenuCampaignAddon2::OnDifficultySelected));
  drop.SetTextAlignHoriz(2, 0);
  for (const SDropDownEntry& e : kDifficulties) AddDropDownEntry(drop, e.name, e.tag);
  // Index 1 is the second entry, which OnDifficultySelected maps to difficulty 2.
  drop.SetSelectedIndex(1);
}

void CPGMenuCampaignAddon2::InitTutorialDropDown() {
  m_tutorialDropDown = &Require<CUIDropDown>("pg_singleplayer_new_char_tutorial_dropdown");
  m_tutorialDropDown->SetTextAlignHoriz(2, 0);
  for (const SDropDownEntry& e : kTutorials) AddDropDownEntry(*m_tutorialDropDown, e.name, e.tag);
  m_tutorialDropDown->SetSelectedIndex(1);
  // Set by hand since the delegate is bound only afterwards; it must match the index selected
  // above.
  m_tutorial = 1;
  m_tutorialDropDown->SetSelectionDelegate(CBaseDelegateImpl2<CPGMenuCampaignAddon2, CUIDropDown*, const CUIWidget*>(
      this, &CPGMenuCampaignAddon2::OnTutorialSelected));
}

// Indexes 0 to 3 become difficulties 1 to 4. A null drop-down counts as -1, and an index out of
// range leaves the last choice in place.
void CPGMenuCampaignAddon2::OnDifficultySelected(CUIDropDown* dropDown, const CUIWidget* /*entry*/) {
  const int32_t index = dropDown ? dropDown->GetSelectedIndex() : -1;
  if (index >= 0 && index <= 3) m_difficulty = static_cast<uint32_t>(index + 1);
}

void CPGMenuCampaignAddon2::OnTutorialSelected(CUIDropDown* /*dropDown*/, const CUIWidget* /*entry*/) {
  const int32_t index = m_tutorialDropDown->GetSelectedIndex();
  if (index == 0 || index == 1) m_tutorial = static_cast<uint8_t>(index);
}

void CPGMenuCampaignAddon2::ShowPanels(bool savegames) {
  m_settingsPanel->SetVisible(savegames ? 0 : 1);
  m_savegamePanel->SetVisible(savegames ? 1 : 0);
}

std::string CPGMenuCampaignAddon2::CurrentAvatarName() const {
  return PathGetFileName(m_avatarWidget->GetAvatarSavePath(kProduct));
}

// Reads the files anew by the same way as an avatar choice, so the newest savegame is selected,
// whatever was selected before.
void CPGMenuCampaignAddon2::RebuildList() { OnAvatarSelected(m_avatarWidget, CurrentAvatarName(), kProduct); }

// Tab 0 holds the settings of a new avatar; another tab lists the savegames again, since files may
// have changed meanwhile.
void CPGMenuCampaignAddon2::OnAvatarChanged(CUIWidget* /*sender*/, unsigned char tab) {
  ShowPanels(tab != 0);
  if (tab != 0) RebuildList();
}

void CPGMenuCampaignAddon2::OnAvatarSelected(CUIWidget* /*sender*/, std::string name, unsigned char /*product*/) {
  if (name.empty()) {
    m_avatarWidget->SetMode(CGUICreateLoadAvatarWidget::kModeNew);
    ShowPanels(false);
    return;
  }
  try {
    m_savegameList->RemoveAllChildren(1);
    const std::vector<SFsDirectoryEntry> entries = ListAvatarSavegames(name);
    CUIWidget* first = nullptr;
    for (const SFsDirectoryEntry& entry : entries) {
      const std::string stem = PathGetFileName(entry.name);
      // The entries share one widget name, so the handlers ask the list for its selected entry
      // instead of finding one by name.
      auto* button = new CUIButton(kEntryButton, u"", {0, 0, 341, 20}, nullptr);
      button->SetTextAlignHoriz(0, 0);
      button->SetFontColor(kPGMenuTextColor);
      BindClick(*button, &CPGMenuCampaignAddon2::OnSavegameClicked);
      button->SetRecord<kRecDoubleClick>(CBaseDelegateImpl2<CPGMenuCampaignAddon2, CUIWidget*, const CUIMouseEvent*>(
          this, &CPGMenuCampaignAddon2::OnSavegameDoubleClicked));
      // The text is what follows the first '~'. It is more than a label: SelectedSavegamePath
      // builds the file name from it, so another format here would break loading and deleting.
      button->SetText(Utf8ToWide(stem.substr(stem.find('~') + 1)));
      // Only for the first, newest entry. Nothing is selected yet, so the path comes from the
      // directory entry. This also puts that savegame's party into the avatar widget.
      if (!first) ShowSavegameDetails(CampaignFolder() + "\\" + entry.name);
      m_savegameList->AddChild(button);
      if (!first) first = button;
    }
    if (first) {
      m_savegameList->SelectEntry(first);
    } else if (!m_rescanning) {
      // The avatar's last savegame is gone: the scan drops it and reports the next.
      m_rescanning = true;
      // The scan calls this method again before it returns. The flag keeps a second empty list
      // from starting yet another scan, which could go on without end.
      m_avatarWidget->ScanAvatars();
      m_rescanning = false;
    }
  } catch (const std::exception& e) {
    // The throw can come out of the scan, past the line that clears the flag; left set, it would
    // block later rescans.
    m_rescanning = false;
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The savegames of %s cannot be listed: %s",
                                         name.c_str(), e.what());
  }
}

std::vector<std::u16string> CPGMenuCampaignAddon2::GetSavegameTexts() const {
  std::vector<std::u16string> texts;
  for (const CUIWidget* child : m_savegameList->GetContent()->GetChildren()) texts.push_back(child->GetText());
  return texts;
}

// With the avatar "Al" shown and the entry "3" selected this gives the campaign folder followed by
// "\Al~3.sav". The list must therefore belong to the avatar the widget shows. Empty means no
// selection, and callers then do nothing.
std::string CPGMenuCampaignAddon2::SelectedSavegamePath() const {
  const CUIWidget* selected = m_savegameList->GetSelectedEntry();
  if (!selected) return {};
  const std::u16string file = m_avatarWidget->GetShownAvatarName() + u"~" + selected->GetText() + u".sav";
  return CampaignFolder() + "\\" + WideToUtf8(file);
}

void CPGMenuCampaignAddon2::OnSavegameClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  const std::string path = SelectedSavegamePath();
  if (!path.empty()) ShowSavegameDetails(path);
}

// Shows map, level and date and, as a side effect, loads the savegame's party into the avatar
// widget. The header is read first, so a file that fails there leaves the widget's avatar alone.
void CPGMenuCampaignAddon2::ShowSavegameDetails(const std::string& relativePath) {
  CGUIBusy busy;
  try {
    std::string full = GetSaveFolder() + relativePath;
    std::replace(full.begin(), full.end(), '\\', '/');
    const std::string map = ReadSavegameMap(full);
    // The throwing form is used, not TryLoadSavegameAvatar, so that a bad party reaches the catch
    // below and clears the labels.
    LoadSavegameAvatar(*m_avatarWidget, relativePath);
    ShowSavegameDate(relativePath);
    // A party that has visited no map yet names none.
    m_mapLabel->SetText(map.empty() ? std::u16string() : GetMapTitle(map + ".map", kMapFolderAddon2Campaign));
    const CRPGData* avatar = m_avatarWidget->GetAvatar();
    m_levelLabel->SetTextA(std::to_string(avatar ? avatar->GetAvatarLevel() : 0));
  } catch (const std::exception& e) {
    // A damaged savegame shows no details; the menu stays usable.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The savegame %s cannot be read: %s",
                                         relativePath.c_str(), e.what());
    m_mapLabel->SetText(u"");
    m_levelLabel->SetText(u"");
    m_dateLabel->SetText(u"");
  }
}

void CPGMenuCampaignAddon2::ShowSavegameDate(const std::string& relativePath) {
  if (!SaveFileExists(relativePath)) return;
  std::string full = GetSaveFolder() + relativePath;
  std::replace(full.begin(), full.end(), '\\', '/');
  const std::vector<SFsDirectoryEntry> entries = CFsDirectoryListing(full).GetEntries();
  if (entries.empty()) return;
  const std::time_t written = static_cast<std::time_t>(entries.front().lastWriteTime);
  std::tm local{};
  localtime_r(&written, &local);
  char text[100] = {};
  // The long date and time of the player's locale; the rest of the program keeps "C".
  std::setlocale(LC_TIME, "");
  // setlocale acts on the whole process, so only the formatting stands between the two calls; a
  // return or throw in between would leave the player's locale set.
  std::strftime(text, sizeof text, "%c", &local);
  std::setlocale(LC_TIME, "C");
  m_dateLabel->SetTextA(text);
}

void CPGMenuCampaignAddon2::OnDeleteClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (!m_savegameList->GetSelectedEntry()) return;
  auto* box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicSavegameDelete"),
                                      GetLocalizedText("MBMessageDeleteSavegame"), kMessageBoxButtonsOkCancel, 0);
  box->SetResultDelegate(CBaseDelegateImpl2<CPGMenuCampaignAddon2, CUIDialog*, EMessageBoxResult>(
      this, &CPGMenuCampaignAddon2::OnDeleteAnswer));
  box->SetModal(1);
}

void CPGMenuCampaignAddon2::OnDeleteAnswer(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  if (result != kMessageBoxOk) return;
  // Worked out from the selection at the time of the answer. A file already gone is no error: the
  // list is rebuilt either way, and an emptied list leads on to a new avatar scan.
  const std::string path = SelectedSavegamePath();
  if (path.empty()) return;
  if (SaveFileExists(path)) {
    std::string full = GetSaveFolder() + path;
    std::replace(full.begin(), full.end(), '\\', '/');
    CFsFileSystem::Instance()->DeleteFile(full);
  }
  RebuildList();
}

int32_t CPGMenuCampaignAddon2::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() != kKeyBackspace) return 0;
  Back();
  return 1;
}

void CPGMenuCampaignAddon2::Back() {
  SwitchToNew([&] { return CPGMenuSingleplayer::Create(CUIDesktop::Instance(), GetMain(), kPGMenuCampaignAddon2); });
}

void CPGMenuCampaignAddon2::OnStartClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // A new avatar may not take a name that already has savegames: both would share the files
  // "<name>~*.sav" and be listed as one.
  if (m_avatarWidget->GetMode() == CGUICreateLoadAvatarWidget::kModeNew &&
      !ListAvatarSavegames(CurrentAvatarName()).empty()) {
    ShowError("MBMessageAvatarExists");
    return;
  }
  const std::u16string name = m_avatarWidget->GetAvatarName();
  if (name.empty()) {
    ShowError("MBMessageNoPlayerName");
    return;
  }
  if (name.find_first_not_of(u' ') == std::u16string::npos) {
    ShowError("MBMessageInvalidPlayerName");
    return;
  }
  if (CSndMain* sound = GetMain() ? GetMain()->GetSound() : nullptr) sound->GetMusicManager().StopMenuMusic(0);
  try {
    auto* intro = new CPGIntroLayer(this, {SIntroVideo{kIntroVideo, 1}});
    // The campaign itself starts in OnIntroClosed, when the intro's close event arrives; this
    // method ends with the menu merely hidden.
    intro->SetRecord<kRecClose>(CBaseDelegateImpl2<CPGMenuCampaignAddon2, CUIWidget*, const CUICloseEvent*>(
        this, &CPGMenuCampaignAddon2::OnIntroClosed));
    intro->SetInputCapture(1);
    CUIDesktop::Instance()->AddChild(intro);
  } catch (const std::exception& e) {
    // Without the intro's layout the campaign starts at once.
    CDbgLogger::Instance()->LogFormatted(kLogError, "PREGAME", "The intro cannot be shown: %s", e.what());
    // Hidden before the call because OnIntroClosed shows the menu again when the start fails; the
    // other order would hide it once more. Null arguments will do, as the handler ignores both.
    SetVisible(0);
    OnIntroClosed(nullptr, nullptr);
    return;
  }
  SetVisible(0);
}

// Builds the game from the widget's avatar. The failures handled here end with SetVisible(1),
// because the menu was hidden for the intro and the player would otherwise have no menu to return
// to.
void CPGMenuCampaignAddon2::OnIntroClosed(CUIWidget* /*sender*/, const CUICloseEvent* /*e*/) {
  m_avatarWidget->StopPreview();
  CRPGData* avatar = m_avatarWidget->GetAvatar();
  if (!avatar) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The campaign cannot start: no avatar");
    SetVisible(1);
    return;
  }
  const std::u16string name = m_avatarWidget->GetAvatarName();
  avatar->GetAvatar().SetName(name);
  SaveLastUsedAvatar(name, false);
  // Declared outside the try so the catch can delete it; if the generator throws first it is still
  // null, and deleting null does nothing.
  CGUIGameWidget* game = nullptr;
  try {
    CLogGenTeamStartupCampaign generator(kStartMap, *avatar, "");
    SGameSetup setup = generator.GetGameSetup();
    setup.Difficulty = m_difficulty;
    // The list index is shifted by one: 0 (off) becomes 1 and 1 (full) becomes 2.
    if (m_tutorial == 0) setup.Tutorial = 1;
    if (m_tutorial == 1) setup.Tutorial = 2;
    m_avatarWidget->StopPreview();
    game = PGCreateGameWidget();
    game->LoadMapFile(kStartMap, setup, 0, 0, nullptr, 0);
  } catch (const std::exception& e) {
    // The menu comes back: the half-made game goes.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Exception caught during campaign start. Message: %s",
                                         BaseDescribeError(e).c_str());
    delete game;
    SetVisible(1);
    return;
  }
  AddGameWidget(game);
}

// Called only once the map or savegame has loaded. The menu stays alive but hidden, since it is
// the target of the game's close handler.
void CPGMenuCampaignAddon2::AddGameWidget(CGUIGameWidget* game) {
  game->SetRecord<kRecClose>(CBaseDelegateImpl2<CPGMenuCampaignAddon2, CUIWidget*, const CUICloseEvent*>(
      this, &CPGMenuCampaignAddon2::OnGameWidgetClosed));
  SetVisible(0);
}

void CPGMenuCampaignAddon2::OnLoadClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  CBaseTimer::Instance()->SetTimeScale(1.0f);
  const std::string path = SelectedSavegamePath();
  if (path.empty()) return;
  if (!SaveFileExists(path)) {
    RebuildList();
    return;
  }
  SaveLastUsedAvatar(m_avatarWidget->GetShownAvatarName(), false);
  LoadSelected(path);
}

void CPGMenuCampaignAddon2::OnSavegameDoubleClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  const std::string path = SelectedSavegamePath();
  if (path.empty()) return;
  // A savegame deleted meanwhile rebuilds the list, as the load button does.
  if (!SaveFileExists(path)) {
    RebuildList();
    return;
  }
  LoadSelected(path);
}

void CPGMenuCampaignAddon2::LoadSelected(const std::string& relativePath) {
  m_avatarWidget->StopPreview();
  // Created before the try so that the catch can delete it. The menu is still visible here, so a
  // failed load needs no SetVisible(1), unlike OnIntroClosed.
  CGUIGameWidget* game = PGCreateGameWidget();
  try {
    game->LoadSavegame(relativePath);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "Exception caught during savegame load. Message: %s",
                                         e.what());
    delete game;
    return;
  }
  AddGameWidget(game);
}

void CPGMenuCampaignAddon2::OnGameWidgetClosed(CUIWidget* /*sender*/, const CUICloseEvent* /*e*/) {
  m_avatarWidget->UpdatePreview();
  CUIDesktop* desktop = CUIDesktop::Instance();
  if (desktop->m_creditsPending) {
    // Cleared before the credits are built, so the request is served once and a later closed game
    // leads to the main menu.
    desktop->m_creditsPending = 0;
    SwitchToNew([&] { return new CPGMenuCredits(desktop, GetMain(), kPGMenuCampaignAddon2); });
    return;
  }
  SwitchToNew([&] { return CPGMenuMain::Create(desktop, GetMain(), kPGMenuCampaignAddon2); });
}
