/*
 * Lists the campaign savegames of the running game and deletes, loads or overwrites them. The
 * shared base dialog fills the list from the save folder and tracks the selected entry, and the
 * load and save dialogs add their own buttons to it. An entry's caption is the only link to its
 * file: RelativePath rebuilds the path from it each time, so captions must stay exactly what
 * FillList cut out of the file names. Loading is posted to the game widget as an event, while
 * saving calls the widget directly, after a question if the file exists. Files may vanish while a
 * dialog is open, so they are looked up again before details are shown or a load is requested.
 */
#include "gui/GUIDialogIngameCampaign.h"

#include <algorithm>
#include <clocale>
#include <ctime>
#include <exception>

#include "base/DbgLogger.h"
#include "base/FsDirectoryListing.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "gui/GUIBusy.h"
#include "gui/GUIDelegates.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogSaveGame.h"
#include "platform/PlatformFiles.h"
#include "rpg/RPGData.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UIEvent.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UILayoutFile.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIScrollView.h"

namespace {

constexpr uint32_t kEditColour = 0xFFE5A649;

void CampaignLogWarning(const char* what, const std::string& detail) {
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "%s: %s", what, detail.c_str());
}

// Called before listing and before saving by name, so that the first use creates the folder.
std::string MakeFolder(uint8_t product) {
  const std::string folder = GetSaveFolder() + GetCampaignSaveFolder(product);
  if (!CFsFileSystem::Instance()->DirectoryExists(folder)) plat::MakeDirectory(folder);
  return folder;
}

// The file's last write as local time in the user's own format.
std::u16string FormatFileTime(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[100] = {};
  // The locale is switched for the whole process, so it goes back to "C" right after the one call
  // that needs the user's format.
  std::setlocale(LC_TIME, "");
  const size_t length = std::strftime(text, sizeof text, "%c", &local);
  std::setlocale(LC_TIME, "C");
  // strftime returns 0 when the text does not fit, and the length then makes this an empty string.
  return Utf8ToWide(std::string(text, length));
}

}  // namespace

// ---- The shared list ------------------------------------------------------------------

CGUIDialogIngameCampaignFiles::CGUIDialogIngameCampaignFiles(CGUIGameWidget* widget, CUILayoutFile&& layout,
                                                             const std::string& prefix, const char* deleteCaption,
                                                             const char* deleteText)
    : CUIDialog(nullptr, layout.Root()), m_widget(widget), m_deleteCaption(deleteCaption), m_deleteText(deleteText) {
  // Fixed for the dialog's lifetime, as it selects both the folder and the savegame path. FillList
  // is left to the derived constructors, which call it once their own widgets are set up.
  m_product = HasParty() ? 4 : 1;
  const std::string& path = layout.GetPath();
  m_listView = &UIRequireWidget<CUIScrollView>(*this, path, prefix + "_files_view");
  m_listView->SetLayout(new CUILayoutList(0, -1));
  m_listView->SetSelectionDelegate(CBaseDelegateImpl2<CGUIDialogIngameCampaignFiles, CUIScrollView*, const CUIWidget*>(
      this, &CGUIDialogIngameCampaignFiles::OnSelection));
  m_deleteButton = &UIRequireWidget(*this, path, prefix + "_delete_btn");
  m_deleteButton->SetRecord<kRecClick>(GUIClickDelegate(this, &CGUIDialogIngameCampaignFiles::OnDeleteClicked));
  m_deleteButton->SetEnabled(0);
  m_mapLabel = &UIRequireWidget(*this, path, prefix + "_selected_map_mapname_lbl");
  m_dateLabel = &UIRequireWidget(*this, path, prefix + "_date_time_lbl");
}

// A missing widget counts as no party. Callers that get true may use m_widget without another
// test.
bool CGUIDialogIngameCampaignFiles::HasParty() const { return m_widget && m_widget->GetLocalRPGData(); }

// The "~" parts what stands before it from the player's own name for the save: "Gate" contributes
// "~Gate.sav". An empty result means that no file can be named. FillList passes "*" to get a
// search pattern.
std::string CGUIDialogIngameCampaignFiles::RelativePath(const std::u16string& saveName) const {
  return m_widget ? m_widget->MakeSavegamePath(m_product, "~" + WideToUtf8(saveName) + ".sav") : std::string();
}

void CGUIDialogIngameCampaignFiles::FillList() {
  std::vector<SFsDirectoryEntry> entries;
  try {
    MakeFolder(m_product);
    const std::string pattern = RelativePath(u"*");
    // Thrown only to reach the handler below, so that this case is logged like a failed listing
    // and leaves the list empty.
    if (pattern.empty()) throw std::runtime_error("the avatar's name cannot name a savegame");
    const CFsDirectoryListing listing(GetSaveFolder() + pattern);
    for (const SFsDirectoryEntry& e : listing.GetEntries()) {
      if (!e.isFolder) entries.push_back(e);
    }
    // Stable, so entries that compare equal keep the order of the listing.
    std::stable_sort(entries.begin(), entries.end(), IsNewerFileEntry);
  } catch (const std::exception& e) {
    CampaignLogWarning("The savegames cannot be listed", e.what());
  }
  m_fileNames.clear();
  // The selection points at one of the widgets removed below, so it has to be given up first.
  m_selected = nullptr;
  m_listView->ClearSelection();
  // Iterates over a copy, because RemoveChild changes the list of children.
  for (CUIWidget* child : std::vector<CUIWidget*>(m_listView->GetContent()->GetChildren()))
    m_listView->GetContent()->RemoveChild(child, 1);
  for (const SFsDirectoryEntry& e : entries) {
    std::string name = PathGetFileName(e.name);
    // Cuts at the last dot only, so dots inside a name survive: "Hero~Gate.v2.sav" becomes
    // "Hero~Gate.v2".
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    m_fileNames.push_back(name);
    const size_t tilde = name.find('~');
    auto* entry = new CUIButton(kEntryButton, u"", SUIRect{0, 0, 340, 20}, nullptr);
    entry->SetFontColor(kEntryColour);
    entry->SetTextAlignHoriz(0, 0);
    // The caption starts after the first "~", here "Gate.v2"; further tildes belong to the name. A
    // file without one shows its whole name.
    entry->SetText(Utf8ToWide(tilde == std::string::npos ? name : name.substr(tilde + 1)));
    entry->SetRecord<kRecDoubleClick>(GUIClickDelegate(this, &CGUIDialogIngameCampaignFiles::OnEntryDoubleClicked));
    m_listView->AddChild(entry);
  }
}

void CGUIDialogIngameCampaignFiles::EnableSelectionButtons(bool on) { m_deleteButton->SetEnabled(on ? 1 : 0); }

void CGUIDialogIngameCampaignFiles::ClearDetails() {
  m_mapLabel->SetText(u"");
  m_dateLabel->SetText(u"");
}

void CGUIDialogIngameCampaignFiles::OnSelection(CUIScrollView* /*view*/, const CUIWidget* entry) {
  const CGUIBusy busy;
  // Set before the virtual call, since the handlers compare against it and FillList may reset it
  // to null on the way.
  m_selected = entry;
  OnEntrySelected(entry);
}

void CGUIDialogIngameCampaignFiles::OnEntrySelected(const CUIWidget* entry) {
  // Null means that the selection was cleared.
  if (entry == nullptr) {
    ClearDetails();
    EnableSelectionButtons(false);
    return;
  }
  EnableSelectionButtons(true);
  // Without a party the buttons still follow the selection, but no details are read.
  if (!HasParty()) return;
  const std::string relative = RelativePath(entry->GetText());
  const std::string full = GetSaveFolder() + relative;
  // The file has gone since the listing. FillList removes the widgets, so entry must not be used
  // after it.
  if (relative.empty() || !CFsFileSystem::Instance()->FileExists(full)) {
    FillList();
    ClearDetails();
    EnableSelectionButtons(false);
    return;
  }
  ShowDetails(relative, full);
}

void CGUIDialogIngameCampaignFiles::ShowDetails(const std::string& relative, const std::string& full) {
  try {
    // Listing the single file is how its write time is obtained; an empty listing leaves the date
    // blank.
    const CFsDirectoryListing listing(full);
    m_dateLabel->SetText(listing.GetEntries().empty() ? u"" : FormatFileTime(listing.GetEntries().front().lastWriteTime));
    CLogSaveGame save(relative);
    std::string map = PathGetFileName(save.GetCurrentMap());
    // Folder and extension are dropped and ".map" is put on again, so a current map "a/b/gate.xyz"
    // is looked up as "gate.map".
    if (const size_t dot = map.rfind('.'); dot != std::string::npos) map.resize(dot);
    m_mapLabel->SetText(GetMapTitle(map + ".map", kMapFolderAddon2Campaign));
    save.Close();
  } catch (const std::exception& e) {
    // A damaged file shows nothing of itself; the list stays usable.
    CampaignLogWarning("The savegame cannot be read", e.what());
    // Also takes back the date, which may already be set when reading the savegame fails.
    ClearDetails();
  }
}

// Only asks; the file is deleted in OnDeleteAnswered.
void CGUIDialogIngameCampaignFiles::OnDeleteClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  const auto answer = GUIResultDelegate(this, &CGUIDialogIngameCampaignFiles::OnDeleteAnswered);
  GUIShowMessageBox(GetLocalizedText(m_deleteCaption), GetLocalizedText(m_deleteText), kMessageBoxButtonsOkCancel,
                    &answer);
}

void CGUIDialogIngameCampaignFiles::OnDeleteAnswered(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  // Tested again because the answer arrives later, when the selection may have changed.
  if (result != kMessageBoxOk || m_selected == nullptr || !HasParty()) return;
  const std::string relative = RelativePath(m_selected->GetText());
  if (!relative.empty()) CFsFileSystem::Instance()->DeleteFile(GetSaveFolder() + relative);
  // The list is read anew whether or not a file was removed, so it shows what is really there. The
  // old selection is gone with it, hence the cleared details and disabled buttons.
  FillList();
  ClearDetails();
  EnableSelectionButtons(false);
}

// ---- Load -------------------------------------------------------------------------------

CGUIDialogIngameLoadCampaign::CGUIDialogIngameLoadCampaign(CGUIGameWidget* widget)
    : CGUIDialogIngameLoadCampaign(widget, CUILayoutFile(kLayout, UIIsWideScreen() != 0, "GUI")) {}

CGUIDialogIngameLoadCampaign::CGUIDialogIngameLoadCampaign(CGUIGameWidget* widget, CUILayoutFile&& layout)
    : CGUIDialogIngameCampaignFiles(widget, std::move(layout), kName, "IGMenuLoad_MBDeleteCaption",
                                    "IGMenuLoad_MBDeleteText") {
  UIRequireWidget(*this, kLayout, kBackButton)
      .SetRecord<kRecClick>(GUIClickDelegate(this, &CGUIDialogIngameLoadCampaign::OnBackClicked));
  m_loadButton = &UIRequireWidget(*this, kLayout, kLoadButton);
  m_loadButton->SetRecord<kRecClick>(GUIClickDelegate(this, &CGUIDialogIngameLoadCampaign::OnLoadClicked));
  // Nothing is selected yet; EnableSelectionButtons turns it on later.
  m_loadButton->SetEnabled(0);
  FillList();
  m_loading = 0;
}

// The base class calls this on each change of selection, which keeps both buttons in step.
void CGUIDialogIngameLoadCampaign::EnableSelectionButtons(bool on) {
  CGUIDialogIngameCampaignFiles::EnableSelectionButtons(on);
  m_loadButton->SetEnabled(on ? 1 : 0);
}

void CGUIDialogIngameLoadCampaign::OnBackClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  FireResult(kMessageBoxCancel);
}

void CGUIDialogIngameLoadCampaign::OnLoadClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // m_loading blocks a second request once a load has been posted.
  if (m_loading || GetSelected() == nullptr || !HasParty()) return;
  const std::string relative = RelativePath(GetSelected()->GetText());
  if (relative.empty() || !CFsFileSystem::Instance()->FileExists(GetSaveFolder() + relative)) {
    FillList();
    return;
  }
  RequestLoad(relative);
}

void CGUIDialogIngameLoadCampaign::OnEntryDoubleClicked(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  if (m_loading || !HasParty()) return;
  // The selected entry wins over the clicked one, which serves only when nothing is selected.
  const CUIWidget* entry = GetSelected() ? GetSelected() : sender;
  if (entry == nullptr) return;
  const std::string relative = RelativePath(entry->GetText());
  // A savegame gone since the listing: the list anew, as the load button does.
  if (relative.empty() || !CFsFileSystem::Instance()->FileExists(GetSaveFolder() + relative)) {
    FillList();
    return;
  }
  RequestLoad(relative);
}

// Callers must have checked HasParty, as m_widget is used untested. m_loading is set before the
// result is fired, so a click that still arrives before the close event is handled cannot post a
// second load.
void CGUIDialogIngameLoadCampaign::RequestLoad(const std::string& relative) {
  m_widget->PostEvent(new CGUIEventLoadSavegame(relative, 0));
  m_loading = 1;
  FireResult(kMessageBoxOk);
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(this));
}

// ---- Save -------------------------------------------------------------------------------

CGUIDialogIngameSaveCampaign::CGUIDialogIngameSaveCampaign(CGUIGameWidget* widget)
    : CGUIDialogIngameSaveCampaign(widget, CUILayoutFile(kLayout, UIIsWideScreen() != 0, "GUI")) {}

CGUIDialogIngameSaveCampaign::CGUIDialogIngameSaveCampaign(CGUIGameWidget* widget, CUILayoutFile&& layout)
    : CGUIDialogIngameCampaignFiles(widget, std::move(layout), kName, "IGMenuSave_MBDeleteCaption",
                                    "IGMenuSave_MBDeleteText") {
  UIRequireWidget(*this, kLayout, kBackButton)
      .SetRecord<kRecClick>(GUIClickDelegate(this, &CGUIDialogIngameSaveCampaign::OnBackClicked));
  m_saveButton = &UIRequireWidget(*this, kLayout, kSaveButton);
  m_saveButton->SetRecord<kRecClick>(GUIClickDelegate(this, &CGUIDialogIngameSaveCampaign::OnSaveClicked));
  m_edit = &UIRequireWidget<CUIEdit>(*this, kLayout, kNameEdit);
  m_edit->SetChangedDelegate(CBaseDelegateImpl2<CGUIDialogIngameSaveCampaign, CUIEdit*, const std::u16string&>(
      this, &CGUIDialogIngameSaveCampaign::OnNameChanged));
  m_edit->SetTextColor(kEditColour);
  // The filter and the length come before the first name, so that a map's
  // name cannot bring in a character a typed name may not hold.
  m_edit->SetExcludedChars(kExcludedChars);
  m_edit->SetMaxLength(kMaxNameLength);
  // The suggested name is the current map's title. Without a widget the path is empty and ".map"
  // is looked up.
  std::string map = PathGetFileName(m_widget ? m_widget->GetMapPath() : std::string());
  if (const size_t dot = map.rfind('.'); dot != std::string::npos) map.resize(dot);
  m_edit->SetText(GetMapTitle(map + ".map", HasParty() ? kMapFolderAddon2Campaign : kMapFolderBaseCampaign));
  // Called directly so that the save button fits the suggested name, whether or not SetText
  // reports a change.
  OnNameChanged(m_edit, m_edit->GetText());
  FillList();
}

void CGUIDialogIngameSaveCampaign::OnNameChanged(CUIEdit* /*edit*/, const std::u16string& text) {
  // Only the space counts as blank: an empty text or three spaces disable the button, " a" enables
  // it.
  const bool blank = text.find_first_not_of(u' ') == std::u16string::npos;
  m_saveButton->SetEnabled(blank ? 0 : 1);
}

void CGUIDialogIngameSaveCampaign::OnEntrySelected(const CUIWidget* entry) {
  CGUIDialogIngameCampaignFiles::OnEntrySelected(entry);
  // If the file was missing, the base call has rebuilt the list and the selection is null. The
  // comparison comes before GetText, so a removed entry is not read.
  if (entry && GetSelected() == entry && HasParty()) m_edit->SetText(entry->GetText());
}

void CGUIDialogIngameSaveCampaign::OnBackClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  FireResult(kMessageBoxOk);
}

void CGUIDialogIngameSaveCampaign::OnSaveClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  const std::u16string text = m_edit->GetText();
  if (text.find_first_not_of(u' ') == std::u16string::npos) return;
  MakeFolder(m_product);
  // Kept in a member because the overwrite question is answered in a later call.
  m_pendingPath = RelativePath(text);
  SavePending();
}

// Saves under the clicked entry's name, whatever the edit field holds, and goes through the same
// overwrite question.
void CGUIDialogIngameSaveCampaign::OnEntryDoubleClicked(CUIWidget* sender, const CUIMouseEvent* /*e*/) {
  if (!HasParty() || sender == nullptr) return;
  m_pendingPath = RelativePath(sender->GetText());
  SavePending();
}

void CGUIDialogIngameSaveCampaign::SavePending() {
  // An empty path skips the question and goes straight to SaveNow, where the widget reports it.
  if (!m_pendingPath.empty() && CFsFileSystem::Instance()->FileExists(GetSaveFolder() + m_pendingPath)) {
    const auto answer = GUIResultDelegate(this, &CGUIDialogIngameSaveCampaign::OnOverwriteAnswered);
    GUIShowMessageBox(GetLocalizedText("IGMenuSave_MBOverwriteCaption"), GetLocalizedText("IGMenuSave_MBOverwriteText"),
                      kMessageBoxButtonsOkCancel, &answer);
    return;
  }
  SaveNow();
}

void CGUIDialogIngameSaveCampaign::OnOverwriteAnswered(CUIDialog* /*dialog*/, EMessageBoxResult result) {
  // Any other answer leaves the dialog open, so another name can be tried.
  if (result == kMessageBoxOk) SaveNow();
}

void CGUIDialogIngameSaveCampaign::SaveNow() {
  // Without a widget no result is fired either, so the dialog is not reported as finished.
  if (!m_widget) return;
  // The widget reports its own failure, an empty path (a name that cannot
  // name a file) too.
  (void)m_widget->Save(m_pendingPath);
  FireResult(kMessageBoxOk);
}
