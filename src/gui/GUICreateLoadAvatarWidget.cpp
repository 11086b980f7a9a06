/*
 * Runs the panel on which a player makes, picks, deletes or imports an avatar. The constructor
 * builds the state in a fixed order; afterwards clicks on the bound controls and calls such as
 * SetView and SetMode drive it. ScanAvatars is the centre: it turns the savegames of the products
 * in m_validProducts into m_avatars, chooses the panel and the mode, and tells the listener which
 * entry is selected. m_avatar holds the one avatar that the preview shows. During an import
 * m_validProducts is narrowed, and its old value waits in m_savedValidProducts.
 */
#include "gui/GUICreateLoadAvatarWidget.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "base/BaseConstants.h"
#include "base/DbgLogger.h"
#include "base/FsDirectoryListing.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "gui/GUIBusy.h"
#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogSaveGame.h"
#include "platform/PlatformFiles.h"
#include "res/ResMain.h"
#include "rpg/RPGData.h"
#include "rpg/RPGFigureBase.h"
#include "rpg/RPGGameData.h"
#include "rpg/RPGInventoryBase.h"
#include "res/ResItemSlot.h"
#include "ui/UIDesktop.h"
#include "ui/UIEdit.h"
#include "ui/UILabel.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"

namespace {

using Self = CGUICreateLoadAvatarWidget;

// Product bits in the order of m_saveFolders: product 4 stands third, so its folder is slot 2.
constexpr uint8_t kProducts[4] = {1, 2, 4, 8};
constexpr uint32_t kNewAvatarSeed = 0xF0F0;
// Characters that would make a name a path or a pattern, refused in names.
constexpr const char16_t* kExcludedNameChars = u"\"'?*#|~/\\<>.,;:&";
constexpr int32_t kMaxNameLength = 20;
constexpr uint32_t kNameColor = 0xFFBFB6A0;
constexpr uint16_t kMinFilteredLevel = 30;

// Rows are indexed by EBackground and must keep its order; the second column is for the small
// layout.
constexpr const char* kBackgrounds[5][2] = {
    {"base/gfx/ui/main_menu/main_character_screen_back_left.tga",
     "base/gfx/ui/main_menu/main_character_screen_back_left_small.tga"},
    {"base/gfx/ui/main_menu/main_character_screen_saved_back_left.tga",
     "base/gfx/ui/main_menu/main_character_screen_saved_back_left_small.tga"},
    {"base/gfx/ui/main_menu/main_character_screen_template_back_left.tga",
     "base/gfx/ui/main_menu/main_character_screen_template_back_left_small.tga"},
    {"base/gfx/ui/main_menu/main_character_screen_back_left_import.tga",
     "base/gfx/ui/main_menu/main_character_screen_back_left_import_small.tga"},
    {"base/gfx/ui/main_menu/main_character_screen_empty_back_left.tga",
     "base/gfx/ui/main_menu/main_character_screen_empty_back_left_small.tga"},
};

// Turns a product bit into its folder slot: 8 gives 3. Anything that is not exactly one known bit,
// such as 3, gives 4, which callers must test before indexing.
size_t ProductSlot(uint8_t product) {
  for (size_t i = 0; i < 4; ++i) {
    if (kProducts[i] == product) return i;
  }
  return 4;
}

// A number attribute: read as a float and truncated toward zero; values a
// u32 cannot hold are ignored.
bool ReadNumber(CXmlHandle& element, const char* name, uint32_t& out) {
  // On failure out keeps its value, so a default set earlier survives a missing or bad attribute.
  // 2.9 gives 2 and -0.5 gives 0, while -1 is refused. Whole numbers above 16777216 may be rounded
  // by the float.
  float value = 0;
  if (!element.GetAttribute(name, value) || !std::isfinite(value) || value <= -1.0f || value >= 4294967296.0f) {
    return false;
  }
  out = value < 0 ? 0 : static_cast<uint32_t>(value);
  return true;
}

// Save-folder paths as the file layer takes them.
std::string SavePath(const std::string& relative) {
  // Folder names from the layout may be written with either slash. The replacement keeps the
  // length, so offsets measured in GetSaveFolder() stay valid in the result.
  std::string path = GetSaveFolder() + relative;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// A folder below the save folder, with the folders above it.
void MakeSaveFolder(const std::string& relative) {
  const std::string path = SavePath(relative);
  if (CFsFileSystem::Instance()->DirectoryExists(path)) return;
  // The first cut is the save folder itself, the next ones are at each slash below it. With a save
  // folder S/ and the path S/a/b this makes S/, then S/a; the last folder, S/a/b, follows after
  // the loop.
  for (size_t cut = GetSaveFolder().size(); cut != std::string::npos; cut = path.find('/', cut + 1)) {
    plat::MakeDirectory(path.substr(0, cut));
  }
  plat::MakeDirectory(path);
}

// The savegames of a folder (relative to the save folder) that match the
// pattern, sorted by name: the disk's own order differs between machines.
std::vector<std::string> ListSavegames(const std::string& folder, const std::string& pattern) {
  CFsDirectoryListing listing(SavePath(folder) + "/" + pattern);
  std::vector<std::string> names;
  for (const SFsDirectoryEntry& e : listing.GetEntries()) {
    if (!e.isFolder) names.push_back(e.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The savegames of one avatar: "<name>~*.sav", the name matched exactly (the
// listing ignores case, and "Al" must not take "AL"'s files).
std::vector<std::string> AvatarSavegames(const std::string& folder, const std::string& name) {
  std::vector<std::string> names = ListSavegames(folder, name + "~*.sav");
  std::erase_if(names, [&](const std::string& file) { return file.compare(0, name.size() + 1, name + "~") != 0; });
  return names;
}

// A name that can become part of a file name: not empty, none of the refused
// characters, no control characters.
bool IsValidAvatarName(const std::u16string& name) {
  // The tilde matters most among the refused characters: ScanAvatars takes the part of a file name
  // before the first tilde as the avatar's name, so a name with one in it would come back
  // shortened.
  if (name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) {
    return c < 0x20 || c == 0x7F || std::u16string_view(kExcludedNameChars).find(c) != std::u16string_view::npos;
  });
}

void ShowMessageBox(const std::string& caption, const std::string& message, int32_t buttons,
                    const CBaseDelegate2<CUIDialog*, EMessageBoxResult>* result) {
  GUIShowMessageBox(GetLocalizedText(caption), GetLocalizedText(message), buttons, result);
}

template <class T>
T* FindTyped(const CUIWidget* in, const std::string& name, bool required) {
  // A null parent counts as not found. An optional control that is missing or of the wrong class
  // gives null, so its user must check; a required one throws instead and ends the construction of
  // the widget.
  CUIWidget* w = in ? in->FindChild(name) : nullptr;
  T* typed = dynamic_cast<T*>(w);
  if (required && !typed) {
    // The panel cannot work without it: say which control the layout lacks.
    throw std::runtime_error(std::string(Self::kName) + ": the layout has no " +
                             (w ? std::string("control of the needed class named \"") : std::string("widget \"")) +
                             name + "\"");
  }
  return typed;
}

}  // namespace

// The order matters. Reset makes the labels and defaults, ReadAttributes loads the layout and the
// template ids, MakeNewAvatar needs the label and the ids, and BindControls shows that avatar in
// the preview. ScanAvatars writes to the panels that BindControls found. BuildHeadLists comes last
// and puts the first head of the fitting list on the avatar.
CGUICreateLoadAvatarWidget::CGUICreateLoadAvatarWidget(CUIWidget* parent, CXmlHandle& element)
    : CUIWidget(parent, element) {
  CGUIBusy busy;
  Reset();
  try {
    ReadAttributes(element);
    MakeNewAvatar();
    BindControls();
    ScanAvatars();
    BuildHeadLists();
  } catch (...) {
    // Labels not yet handed to the preview are still the widget's.
    if (m_productLabel && !m_productLabel->GetParent()) delete m_productLabel;
    if (m_headProductLabel && !m_headProductLabel->GetParent()) delete m_headProductLabel;
    throw;
  }
}

CGUICreateLoadAvatarWidget::~CGUICreateLoadAvatarWidget() {
  // BindControls hands both labels to the preview; one that has a parent is no longer this
  // widget's to delete.
  if (m_productLabel && !m_productLabel->GetParent()) delete m_productLabel;
  if (m_headProductLabel && !m_headProductLabel->GetParent()) delete m_headProductLabel;
}

void CGUICreateLoadAvatarWidget::Reset() {
  m_avatar.reset();
  m_templateBase = 0;
  m_templateAddon1 = 0;
  m_templateAddon2 = 128;
  m_templateIndex = 0;
  m_small = 0;
  m_templateIds.clear();
  m_listIndex = 0;
  const float w = UIIsWideScreen() ? 30.0f : 40.0f;
  // Both labels are made without freeing earlier ones, so Reset may run only once per widget.
  m_productLabel = new CUILabel("create_load_avatar_product_lbl", u"", {0, 0, w, 40}, nullptr);
  m_productLabel->AddInactiveArea({0, 0, w, 40});
  m_productLabel->SetBackgroundColor(0xFFFFFFFF);
  m_productLabel->SetTexture("base/gfx/ui/icon/icon_cindervault_big.tga", 0);
  m_headProductLabel = new CUILabel("create_load_avatar_head_product_lbl", u"", {0, 40, 50, 60}, nullptr);
  m_headProductLabel->AddInactiveArea({0, 0, w, 40});
  m_headProductLabel->AddInactiveArea({0, 0, 50, 20});
  m_headProductLabel->SetBackgroundColor(0x00FFFFFF);
  m_headProductLabel->SetFontColor(0xFFFFFFFF);
  m_headProductLabel->SetVisible(0);
  m_activeProduct = 1;
  m_validProducts = 1;
}

void CGUICreateLoadAvatarWidget::ReadAttributes(CXmlHandle& element) {
  std::string text;
  if (element.GetAttribute("extern_xml", text)) {
    const std::string path = text;
    CXmlFile file(path);
    if (!file.IsLoaded()) throw std::runtime_error(std::string(kName) + ": layout file missing or no XML: " + path);
    CXmlHandle root(file);
    m_layout = new CUIWidget(this, root);
    AddChild(m_layout);
  }
  if (element.GetAttribute("savedir", text)) m_saveFolders[0] = text;
  if (element.GetAttribute("savedir_addon1", text)) m_saveFolders[1] = text;
  if (element.GetAttribute("savedir_addon2", text)) m_saveFolders[2] = text;
  // Both add-on 2 attributes fill the same slot; where both are present the pvp one, read last,
  // wins.
  if (element.GetAttribute("savedir_addon2_pvp", text)) m_saveFolders[2] = text;
  if (element.GetAttribute("savedir_mod", text)) m_saveFolders[3] = text;
  ReadNumber(element, "playertemplateid", m_templateBase);
  ReadNumber(element, "playertemplateid_addon1", m_templateAddon1);
  // The second add-on has no attribute of its own: it follows the first's.
  ReadNumber(element, "playertemplateid_addon1", m_templateAddon2);
  uint32_t number = 0;
  // Zero selects kModeNew and any other number kModeShown; without the attribute the mode stays as
  // it was.
  if (ReadNumber(element, "createnewavatar", number)) m_mode = number ? kModeShown : kModeNew;
  if (ReadNumber(element, "small_one", number) && number) m_small = 1;
  if (element.GetAttribute("active_product", text)) {
    static constexpr std::pair<const char*, uint8_t> kWords[] = {{"base", 1}, {"addon1", 2}, {"addon2", 4}, {"mod", 8}};
    for (const auto& [word, bit] : kWords) {
      // The first word of the table that occurs in the text wins, wherever it stands there:
      // "addon2 base" gives 1.
      if (text.find(word) != std::string::npos) {
        m_activeProduct = bit;
        break;
      }
    }
  }
  if (element.GetAttribute("valid_products", text)) {
    // Here the words add up: "base addon2" gives 1 | 4 = 5. The default of 1 is dropped first, so
    // a text without a known word leaves 0 and ScanAvatars finds nothing to list.
    m_validProducts = 0;
    if (text.find("base") != std::string::npos) m_validProducts |= 1;
    if (text.find("addon1") != std::string::npos) m_validProducts |= 2;
    if (text.find("addon2") != std::string::npos) m_validProducts |= 4;
    if (text.find("mod") != std::string::npos) m_validProducts |= 8;
  }
}

void CGUICreateLoadAvatarWidget::BindControls() {
  const auto click = [this](CUIWidget* button, void (Self::*handler)(CUIWidget*, const CUIMouseEvent*)) {
    if (button) button->SetRecord<kRecClick>(CBaseDelegateImpl2<Self, CUIWidget*, const CUIMouseEvent*>(this, handler));
  };
  const auto nameEdit = [](CUIEdit* edit) {
    edit->SetTextColor(kNameColor);
    edit->SetExcludedChars(kExcludedNameChars);
    edit->SetMaxLength(kMaxNameLength);
  };
  m_background = FindTyped<CUIWidget>(this, "pg_dialog_avatarcreateloadsave", true);
  m_newPanel = FindTyped<CUIWidget>(m_layout, "dlg_create_load_avatar_new_character_widget", true);
  m_listPanel = FindTyped<CUIWidget>(m_layout, "dlg_create_load_avatar_select_character_widget", true);
  m_templatePanel = FindTyped<CUIWidget>(m_layout, "dlg_create_load_avatar_select_template_widget", true);
  m_preview = FindTyped<CGUIEntityPreviewWidget>(m_layout, "dlg_create_load_avatar_3d_preview", true);
  m_importPanel = FindTyped<CUIWidget>(this, "dlg_create_load_avatar_select_character_import_widget", false);
  if (m_importPanel) m_importPanel->SetVisible(0);
  m_nameEdit = FindTyped<CUIEdit>(m_layout, "dlg_create_load_avatar_name_edit", true);
  m_currentLabel = FindTyped<CUIWidget>(m_layout, "dlg_create_load_avatar_curr_avatar_lbl", true);
  m_levelLabel = FindTyped<CUIWidget>(m_layout, "dlg_create_load_avatar_show_level_lbl", true);
  m_templateNameLabel = FindTyped<CUIWidget>(m_templatePanel, "dlg_create_load_avatar_curr_templateavatar_lbl", true);
  m_templateLevelLabel = FindTyped<CUIWidget>(m_templatePanel, "dlg_create_load_avatar_show_templatelevel_lbl", true);
  click(FindTyped<CUIWidget>(this, "dlg_create_load_avatar_prev_avatar_btn", true), &Self::OnPrevAvatar);
  click(FindTyped<CUIWidget>(this, "dlg_create_load_avatar_next_avatar_btn", true), &Self::OnNextAvatar);
  click(FindTyped<CUIWidget>(this, "dlg_create_load_avatar_prev_avatar_import_btn", false), &Self::OnPrevAvatar);
  click(FindTyped<CUIWidget>(this, "dlg_create_load_avatar_next_avatar_import_btn", false), &Self::OnNextAvatar);
  click(FindTyped<CUIWidget>(this, "dlg_create_load_avatar_prev_templateavatar_btn", true), &Self::OnPrevTemplate);
  click(FindTyped<CUIWidget>(this, "dlg_create_load_avatar_next_templateavatar_btn", true), &Self::OnNextTemplate);
  click(FindTyped<CUIWidget>(this, "dlg_create_load_avatar_prev_head_btn", true), &Self::OnPrevHead);
  click(FindTyped<CUIWidget>(this, "dlg_create_load_avatar_next_head_btn", true), &Self::OnNextHead);
  m_newButton = FindTyped<CUIWidget>(this, "dlg_create_load_avatar_new_avatar_btn", true);
  click(m_newButton, &Self::OnNewAvatarTab);
  m_listButton = FindTyped<CUIWidget>(this, "dlg_create_load_avatar_character_list_btn", true);
  click(m_listButton, &Self::OnCharacterListTab);
  m_templatesButton = FindTyped<CUIWidget>(this, "dlg_create_load_avatar_templates_btn", true);
  click(m_templatesButton, &Self::OnTemplatesTab);
  m_deleteButton = FindTyped<CUIWidget>(this, "dlg_create_load_avatar_delete_avatar_btn", true);
  click(m_deleteButton, &Self::OnDeleteClicked);
  m_importButton = FindTyped<CUIWidget>(this, "dlg_create_load_avatar_import_btn", false);
  click(m_importButton, &Self::OnImportClicked);
  if (m_importPanel) {
    // Once the panel exists its three controls are required. StepAvatar, OnImportClicked and
    // Import rely on this: they test m_importPanel alone and then use the name label and the edit.
    m_importNameLabel = FindTyped<CUIWidget>(m_importPanel, "dlg_create_load_avatar_curr_avatar_import_lbl", true);
    m_importLevelLabel = FindTyped<CUIWidget>(m_importPanel, "dlg_create_load_avatar_show_level_import_lbl", true);
    m_importNameEdit = FindTyped<CUIEdit>(m_importPanel, "dlg_create_load_avatar_name_import_edit", true);
  } else if (m_importButton) {
    throw std::runtime_error(std::string(kName) + ": the layout has an import button but no import panel");
  }
  nameEdit(m_nameEdit);
  if (m_importNameEdit) nameEdit(m_importNameEdit);
  for (const char* name : {"dlg_create_load_avatar_male_btn", "dlg_create_load_avatar_female_btn"}) {
    // The gender cannot be chosen.
    FindTyped<CUIWidget>(this, name, true)->SetVisible(0);
  }

  m_preview->SetRecord<kRecMouseMove>(
      CBaseDelegateImpl2<Self, CUIWidget*, const CUIMouseEvent*>(this, &Self::OnPreviewMouseMove));
  // From here on the labels have a parent, and neither the destructor nor the constructor's
  // cleanup deletes them.
  m_preview->AddChild(m_productLabel);
  m_preview->AddChild(m_headProductLabel);
  m_preview->SetSceneType(m_small ? 3 : 4);
  UpdatePreview();
  if (m_importButton) {
    m_importButton->SetText(GetLocalizedText("PGAvatarControl_AvatarImportBtn"));
    m_importButton->SetQuickInfoText(GetLocalizedText("PGAvatarControl_AvatarImportBtnQI"));
    m_importButton->SetEnabled(IsAddon1Installed() && CoopSavegameExists() ? 1 : 0);
  }
}

void CGUICreateLoadAvatarWidget::BuildHeadLists() {
  for (auto& list : m_heads) list.clear();
  if (const CResMain* res = CResMain::Instance()) {
    for (const auto& [id, head] : res->GetHeadTable()) {
      if (!head.IsSelectable()) continue;
      const uint8_t kind = head.GetKindFlags();
      // Flag 4 is tested before flag 2, so a head with both goes to add-on 2. The index is the
      // product times 2, plus 1 for a male head: a male head with flag 2 alone lands in list 1 * 2
      // + 1 = 3. EHeadList must keep this order.
      const int product = (kind & 4) ? 2 : (kind & 2) ? 1 : 0;
      m_heads[product * 2 + (head.IsFemale() ? 0 : 1)].push_back(id);
    }
  }
  if (!m_heads[kMaleBase].empty()) m_maleHead = m_heads[kMaleBase].front();
  if (!m_heads[kFemaleBase].empty()) m_femaleHead = m_heads[kFemaleBase].front();
  if (m_avatar) {
    CRPGAvatar& avatar = m_avatar->GetAvatar();
    avatar.SetHead(static_cast<uint16_t>(avatar.IsFemale() ? m_femaleHead : m_maleHead));
  }
}

// Never returns null: an unknown template id is logged and gives a default avatar, so callers use
// the result without a test.
std::unique_ptr<CRPGData> CGUICreateLoadAvatarWidget::MakeFromTemplate(uint32_t templateId) const {
  std::unique_ptr<CRPGData> data;
  if (RPGFindPlayerTemplate(templateId)) {
    data = std::make_unique<CRPGData>(templateId, kNewAvatarSeed);
  } else {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "%s: no player template %u in the game data", kName,
                                         templateId);
    data = std::make_unique<CRPGData>();
  }
  // The low four flags are the product bits. They are cleared together before the active one is
  // set, so nothing of the template's own product remains.
  data->ClearFlags(0xF);
  data->SetFlags(m_activeProduct);
  return data;
}

void CGUICreateLoadAvatarWidget::MakeNewAvatar() {
  m_avatar.reset();
  const uint32_t templateId = m_activeProduct == 2   ? m_templateAddon1
                              : m_activeProduct == 4 ? m_templateAddon2
                                                     : m_templateBase;
  m_avatar = MakeFromTemplate(templateId);
  m_avatar->GetAvatar().SetFemale(0);
  m_productLabel->SetVisible(1);
  // The lists are still empty when the constructor calls this; BuildHeadLists chooses the heads
  // then. Later calls take the template's own head as the current one.
  if (!m_heads[kMaleBase].empty() && !m_heads[kFemaleBase].empty()) {
    m_femaleHead = m_heads[kFemaleBase].front();
    m_maleHead = m_avatar->GetAvatar().GetHead();
  }
}

// Takes ownership and deletes the avatar held before, so the argument must not be the pointer
// already held. Null only drops the avatar; the preview keeps its figure.
void CGUICreateLoadAvatarWidget::SetAvatar(CRPGData* avatar) {
  m_avatar.reset(avatar);
  if (!avatar) return;
  ShowPreviewFigure(0);
  m_productLabel->SetVisible(1);
}

void CGUICreateLoadAvatarWidget::UpdatePreview() { ShowPreviewFigure(1); }

void CGUICreateLoadAvatarWidget::ShowPreviewFigure(uint32_t animated) {
  if (!m_preview || !m_avatar) return;
  const CRPGAvatar& avatar = m_avatar->GetAvatar();
  const GUIPreviewEquipment equipment = avatar.GetEquipment().GetSlots(0, 9);
  // A loaded avatar stands still at first; a changed one moves.
  if (animated) m_preview->SetFigure(equipment, avatar.GetHead(), avatar.IsFemale(), 1);
  else m_preview->SetFigureDirect(equipment, avatar.GetHead(), avatar.IsFemale(), 1);
}

void CGUICreateLoadAvatarWidget::StopPreview() {
  if (m_preview) m_preview->Clear();
}

// Values above kModeImport leave the mode alone, yet still end a running import. kModeNew always
// replaces m_avatar with a fresh one, so changes to the old avatar are gone.
void CGUICreateLoadAvatarWidget::SetMode(uint8_t mode) {
  const uint8_t previous = m_mode;
  if (mode == kModeNew) {
    m_mode = kModeNew;
    MakeNewAvatar();
  } else if (mode <= kModeImport) {
    m_mode = mode;
  }
  // m_mode has changed by now; a scan started by EndImport would otherwise still see kModeImport
  // and end the import a second time. Only kModeShown asks for that scan: ScanAvatars itself calls
  // SetMode(kModeNew) and must not be entered again from here.
  if (previous == kModeImport && mode != kModeImport) EndImport(mode == kModeShown);
}

void CGUICreateLoadAvatarWidget::EndImport(bool rescan) {
  // Must run once per import: the saved value is set to 0, so a second run would leave no valid
  // products. The products are restored before the scan, which reads them.
  m_validProducts = m_savedValidProducts;
  m_savedValidProducts = 0;
  if (rescan) ScanAvatars();
  if (m_importButton) m_importButton->SetText(GetLocalizedText("PGAvatarControl_AvatarImportBtn"));
}

// Sets which tabs and panels are on offer: 0 keeps the current panel, 1 shows the templates, 2
// only the new avatar and 3 nothing. A larger value is stored but changes no control. The stored
// view also matters later, in the level filter of ScanAvatars and in GetHeadCandidates.
void CGUICreateLoadAvatarWidget::SetView(uint32_t view) {
  m_view = view;
  if (view > 3) return;
  const auto show = [](CUIWidget* w, bool on) {
    if (w) w->SetVisible(on ? 1 : 0);
  };
  const auto offer = [](CUIWidget* w, bool on) {
    if (!w) return;
    w->SetEnabled(on ? 1 : 0);
    w->SetVisible(on ? 1 : 0);
  };
  HideImportPanel();
  offer(m_importButton, false);
  switch (view) {
    case 0:
      offer(m_newButton, true);
      offer(m_templatesButton, false);
      show(m_preview, true);
      show(m_deleteButton, true);
      break;
    case 1:
      offer(m_newButton, false);
      offer(m_templatesButton, true);
      offer(m_listButton, true);
      ShowPanels(false, false, true);
      show(m_preview, true);
      show(m_deleteButton, false);
      SetBackground(kBackTemplate);
      // ShowTemplateAvatar ignores an index out of range, so it is brought back to 0 first.
      ClampTemplateIndex();
      ShowTemplateAvatar();
      break;
    case 2:
      offer(m_newButton, false);
      offer(m_templatesButton, false);
      offer(m_listButton, false);
      show(m_preview, true);
      show(m_deleteButton, true);
      OnNewAvatarTab(nullptr, nullptr);
      break;
    default:
      SetBackground(kBackEmpty);
      show(m_newButton, false);
      show(m_templatesButton, false);
      ShowPanels(false, false, false);
      show(m_preview, false);
      break;
  }
}

const std::string& CGUICreateLoadAvatarWidget::GetSaveFolderName(uint8_t product) const {
  static const std::string kNone;
  const size_t slot = ProductSlot(product);
  return slot < 4 ? m_saveFolders[slot] : kNone;
}

uint32_t CGUICreateLoadAvatarWidget::GetPlayerTemplateId(uint8_t product) const {
  return product == 2 ? m_templateAddon1 : product == 4 ? m_templateAddon2 : m_templateBase;
}

std::u16string CGUICreateLoadAvatarWidget::GetAvatarName() const {
  return m_nameEdit ? m_nameEdit->GetText() : std::u16string();
}

std::u16string CGUICreateLoadAvatarWidget::GetShownAvatarName() const {
  return m_currentLabel ? m_currentLabel->GetText() : std::u16string();
}

std::string CGUICreateLoadAvatarWidget::GetAvatarSavePath(uint8_t product) const {
  // A new avatar is named by the edit, in any other mode the label of the shown entry gives the
  // name. For the name Al the path ends in \Al.sav.
  const std::u16string name = m_mode == kModeNew ? GetAvatarName() : GetShownAvatarName();
  return GetSaveFolder() + GetSaveFolderName(product) + "\\" + WideToUtf8(name) + ".sav";
}

std::u16string CGUICreateLoadAvatarWidget::LevelText(uint16_t level) const {
  std::u16string text = GetLocalizedText("PGAvatarControl_LevelLbl") + u": ";
  for (const char c : std::to_string(level)) text += static_cast<char16_t>(c);
  return text;
}

void CGUICreateLoadAvatarWidget::SetLevel(uint16_t level) {
  if (m_levelLabel) m_levelLabel->SetText(LevelText(level));
  if (m_importLevelLabel) m_importLevelLabel->SetText(LevelText(level));
}

void CGUICreateLoadAvatarWidget::SetBackground(EBackground background) {
  if (m_background) m_background->SetTexture(kBackgrounds[background][m_small ? 1 : 0], 0);
}

void CGUICreateLoadAvatarWidget::ShowPanels(bool newPanel, bool listPanel, bool templatePanel) {
  if (m_newPanel) m_newPanel->SetVisible(newPanel ? 1 : 0);
  if (m_listPanel) m_listPanel->SetVisible(listPanel ? 1 : 0);
  if (m_templatePanel) m_templatePanel->SetVisible(templatePanel ? 1 : 0);
}

void CGUICreateLoadAvatarWidget::HideImportPanel() {
  if (m_importPanel) m_importPanel->SetVisible(0);
}

void CGUICreateLoadAvatarWidget::ClampTemplateIndex() {
  if (m_templateIndex >= m_templateIds.size()) m_templateIndex = 0;
}

void CGUICreateLoadAvatarWidget::ShowTemplateAvatar() {
  // An empty list shows nothing new.
  if (m_templateIndex >= m_templateIds.size()) return;
  SetAvatar(MakeFromTemplate(m_templateIds[m_templateIndex]).release());
  if (m_templateNameLabel) m_templateNameLabel->SetText(m_avatar->GetAvatar().GetName());
  if (m_templateLevelLabel) m_templateLevelLabel->SetText(LevelText(m_avatar->GetAvatarLevel()));
}

void CGUICreateLoadAvatarWidget::FireSelected() {
  if (m_listIndex < m_avatars.size()) {
    const SAvatarEntry& entry = m_avatars[m_listIndex];
    InvokeBinding<CUIWidget*, std::string, unsigned char>(m_onSelected, this, entry.name, entry.product);
  } else {
    // An empty list is reported too, with an empty name and product 1, so the listener learns that
    // nothing is selected.
    InvokeBinding<CUIWidget*, std::string, unsigned char>(m_onSelected, this, std::string(), 1);
  }
}

void CGUICreateLoadAvatarWidget::SelectCurrentEntry() {
  if (m_listIndex < m_avatars.size()) {
    // The labels change before FireSelected, so a listener that asks for the shown name gets the
    // new one.
    const std::u16string name = Utf8ToWide(m_avatars[m_listIndex].name);
    if (m_currentLabel) m_currentLabel->SetText(name);
    if (m_importNameLabel) m_importNameLabel->SetText(name);
  }
  FireSelected();
}

// --- the avatar list -----------------------------------------------------------------------

bool CGUICreateLoadAvatarWidget::ReadsAsAvatar(const std::string& relativePath) const {
  try {
    LogReadSaveGameParty(SavePath(relativePath));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

uint16_t CGUICreateLoadAvatarWidget::ReadLevel(const std::string& relativePath) const {
  return LogReadSaveGameParty(SavePath(relativePath))->GetAvatarLevel();
}

// Works in three steps: collect the file names of the valid products, choose panel and mode by
// whether there are any, then reduce the files to one entry per avatar. It may change m_mode and
// replace m_avatar, so a caller that needs a certain mode sets it afterwards, as OnImportClicked
// does. A standard exception ends the scan with a log entry and does not reach the caller.
void CGUICreateLoadAvatarWidget::ScanAvatars() {
  CGUIBusy busy;
  ShowPanels(false, false, false);
  HideImportPanel();
  try {
    // Whole file names first, then one entry per avatar.
    std::vector<SAvatarEntry> working;
    for (const uint8_t product : kProducts) {
      if (!(m_validProducts & product)) continue;
      const std::string& folder = GetSaveFolderName(product);
      MakeSaveFolder(folder);
      std::vector<std::string> files = ListSavegames(folder, "*.sav");
      // In view 1 a product other than 4 loses its files below level 30: 29 goes and 30 stays.
      if (m_view == 1 && product != 4) {
        const std::string coop = GetCoopSaveFolder(product);
        std::erase_if(files, [&](const std::string& file) {
          // A savegame whose level cannot be read is filtered out with the low ones.
          try {
            return ReadLevel(coop + "/" + file) < kMinFilteredLevel;
          } catch (const std::exception&) {
            return true;
          }
        });
      }
      for (std::string& file : files) {
        // Only names with a tilde are taken as savegames of an avatar: "Al~3.sav" is, "Al.sav" is
        // not.
        if (file.find('~') != std::string::npos) working.push_back({std::move(file), folder, product});
      }
    }

    if (!working.empty()) {
      m_listPanel->SetVisible(1);
      SetBackground(m_view == 1 ? kBackTemplate : kBackSaved);
      // Has to come before the mode is overwritten; afterwards nothing would show that products
      // still wait in m_savedValidProducts. No rescan, since one is running.
      if (m_mode == kModeImport) EndImport(false);
      m_mode = kModeShown;
    } else if (m_mode == kModeTemplateIfNone) {
      SetBackground(kBackTemplate);
      m_templatePanel->SetVisible(1);
      // Makes a plain new avatar first, which stays if there is no template; otherwise the
      // selected template replaces it. As the mode is now kModeNew, the next scan does not take
      // this branch unless the mode is set again.
      SetMode(kModeNew);
      ClampTemplateIndex();
      if (m_templateIndex < m_templateIds.size()) SetAvatar(MakeFromTemplate(m_templateIds[m_templateIndex]).release());
      UpdatePreview();
    } else {
      m_newPanel->SetVisible(1);
      SetBackground(kBackNew);
      SetMode(kModeNew);  // makes the new avatar
      UpdatePreview();
    }

    m_avatars.clear();
    for (const SAvatarEntry& file : working) {
      SAvatarEntry entry{file.name.substr(0, file.name.find('~')), file.folder, file.product};
      // Known avatars are skipped before the savegame is read, so one readable file per avatar is
      // enough: once Al~1.sav has given the entry Al, Al~2.sav is not read here.
      if (std::find(m_avatars.begin(), m_avatars.end(), entry) != m_avatars.end()) continue;
      // A later file of the same avatar is tried when an earlier one was unreadable.
      if (ReadsAsAvatar(file.folder + "/" + file.name)) m_avatars.push_back(std::move(entry));
    }
    // The index survives a scan as long as it fits, so the selection is kept by position, not by
    // name. After deleting the first of three avatars, index 0 is the one that was second; after
    // deleting the third, index 2 no longer fits and becomes 0.
    if (m_listIndex >= m_avatars.size()) m_listIndex = 0;
    SelectCurrentEntry();
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "%s: the avatar scan ended: %s", kName, e.what());
  }
}

void CGUICreateLoadAvatarWidget::StepAvatar(int direction) {
  CGUIBusy busy;
  if (m_avatars.empty()) return;
  const size_t n = m_avatars.size();
  // Wraps at both ends: with three entries, back from 0 gives 2 and on from 2 gives 0.
  m_listIndex = direction < 0 ? (m_listIndex == 0 ? n - 1 : m_listIndex - 1) : (m_listIndex + 1 >= n ? 0 : m_listIndex + 1);
  FireSelected();
  const std::u16string name = Utf8ToWide(m_avatars[m_listIndex].name);
  if (m_currentLabel) m_currentLabel->SetText(name);
  if (m_importPanel) {
    m_importNameLabel->SetText(name);
    m_importNameEdit->SetText(m_importNameLabel->GetText());
  }
}

void CGUICreateLoadAvatarWidget::OnPrevAvatar(CUIWidget*, const CUIMouseEvent*) { StepAvatar(-1); }
void CGUICreateLoadAvatarWidget::OnNextAvatar(CUIWidget*, const CUIMouseEvent*) { StepAvatar(1); }

void CGUICreateLoadAvatarWidget::OnPrevTemplate(CUIWidget*, const CUIMouseEvent*) {
  CGUIBusy busy;
  if (m_templateIds.empty()) return;
  // An index left over from a longer list leads to the last template: with four templates 6
  // becomes 3, and so does 4, by plain subtraction.
  m_templateIndex = m_templateIndex == 0 || m_templateIndex > m_templateIds.size() ? m_templateIds.size() - 1
                                                                                   : m_templateIndex - 1;
  ShowTemplateAvatar();
}

void CGUICreateLoadAvatarWidget::OnNextTemplate(CUIWidget*, const CUIMouseEvent*) {
  CGUIBusy busy;
  if (m_templateIds.empty()) return;
  m_templateIndex = m_templateIndex + 1 >= m_templateIds.size() ? 0 : m_templateIndex + 1;
  ShowTemplateAvatar();
}

// --- heads -----------------------------------------------------------------------------

std::vector<uint32_t> CGUICreateLoadAvatarWidget::GetHeadCandidates() const {
  std::vector<uint32_t> out;
  const auto add = [&](EHeadList list) { out.insert(out.end(), m_heads[list].begin(), m_heads[list].end()); };
  // Base heads are offered for every product, add-on heads only for their own; product 8 adds
  // none. In view 0 the female lists are left out altogether.
  const auto addGender = [&](EHeadList base, EHeadList addon1, EHeadList addon2) {
    add(base);
    if (m_activeProduct == 2) add(addon1);
    if (m_activeProduct == 4) add(addon2);
  };
  addGender(kMaleBase, kMaleAddon1, kMaleAddon2);
  if (m_view != 0) addGender(kFemaleBase, kFemaleAddon1, kFemaleAddon2);
  return out;
}

void CGUICreateLoadAvatarWidget::StepHead(int direction) {
  CGUIBusy busy;
  const std::vector<uint32_t> heads = GetHeadCandidates();
  if (heads.empty()) return;
  // m_maleHead holds the current head whichever list it came from. If it is not among the
  // candidates, say after a change of product, going back starts at the last head and going on at
  // the first.
  const auto it = std::find(heads.begin(), heads.end(), m_maleHead);
  size_t next;
  if (direction < 0) {
    next = it == heads.end() || it == heads.begin() ? heads.size() - 1 : static_cast<size_t>(it - heads.begin()) - 1;
  } else {
    next = it == heads.end() || it + 1 == heads.end() ? 0 : static_cast<size_t>(it - heads.begin()) + 1;
  }
  m_maleHead = heads[next];
  if (m_avatar) m_avatar->GetAvatar().SetHead(static_cast<uint16_t>(m_maleHead));
  UpdatePreview();
}

void CGUICreateLoadAvatarWidget::OnPrevHead(CUIWidget*, const CUIMouseEvent*) { StepHead(-1); }
void CGUICreateLoadAvatarWidget::OnNextHead(CUIWidget*, const CUIMouseEvent*) { StepHead(1); }

void CGUICreateLoadAvatarWidget::OnPreviewMouseMove(CUIWidget*, const CUIMouseEvent* e) {
  if (e && e->GetButtons() == 1 && m_preview) m_preview->Rotate(2 * e->GetDX());
}

// --- tabs --------------------------------------------------------------------------------

void CGUICreateLoadAvatarWidget::OnNewAvatarTab(CUIWidget*, const CUIMouseEvent*) {
  CGUIBusy busy;
  SetBackground(kBackNew);
  ShowPanels(true, false, false);
  HideImportPanel();
  SetMode(kModeNew);
  // SetMode has just replaced m_avatar, so head and gender are set after it, and the preview is
  // refreshed last.
  m_avatar->GetAvatar().SetHead(static_cast<uint16_t>(m_maleHead));
  m_avatar->GetAvatar().SetFemale(0);
  UpdatePreview();
  InvokeBinding<CUIWidget*, unsigned char>(m_onChanged, this, 0);
}

void CGUICreateLoadAvatarWidget::OnCharacterListTab(CUIWidget*, const CUIMouseEvent*) {
  if (m_avatars.empty()) return;
  CGUIBusy busy;
  SetBackground(m_view == 1 ? kBackTemplate : kBackSaved);
  ShowPanels(false, true, false);
  HideImportPanel();
  SetMode(kModeShown);
  ScanAvatars();
  FireSelected();
  InvokeBinding<CUIWidget*, unsigned char>(m_onChanged, this, 1);
}

void CGUICreateLoadAvatarWidget::OnTemplatesTab(CUIWidget*, const CUIMouseEvent*) {
  SetBackground(kBackTemplate);
  ShowPanels(false, false, true);
  HideImportPanel();
  const bool importing = m_mode == kModeImport;
  // The mode is changed directly, without SetMode, but before EndImport for the same reason as
  // there: the scan must not find kModeImport.
  m_mode = kModeShown;
  if (importing) EndImport(true);
  ClampTemplateIndex();
  ShowTemplateAvatar();
  InvokeBinding<CUIWidget*, unsigned char>(m_onChanged, this, 2);
}

// --- deleting ----------------------------------------------------------------------------

void CGUICreateLoadAvatarWidget::OnDeleteClicked(CUIWidget*, const CUIMouseEvent*) {
  const CBaseDelegateImpl2<Self, CUIDialog*, EMessageBoxResult> answer(this, &Self::OnDeleteAnswer);
  ShowMessageBox("MBTopicAvatarDelete", "MBMessageDeleteAvatar", kMessageBoxButtonsOkCancel, &answer);
}

void CGUICreateLoadAvatarWidget::OnDeleteAnswer(CUIDialog*, EMessageBoxResult result) {
  if (result != kMessageBoxOk) return;
  // The entry is looked up when the answer comes, and the index is tested because the list may be
  // empty.
  if (m_listIndex < m_avatars.size()) DeleteEntry(m_avatars[m_listIndex]);
  ScanAvatars();
}

void CGUICreateLoadAvatarWidget::DeleteEntry(const SAvatarEntry& entry) {
  std::vector<std::string> files;
  try {
    files = AvatarSavegames(entry.folder, entry.name);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "%s: cannot list the savegames of %s: %s", kName,
                                         entry.name.c_str(), e.what());
  }
  // A file that cannot be deleted is passed over.
  for (const std::string& file : files) CFsFileSystem::Instance()->DeleteFile(SavePath(entry.folder + "/" + file));
}

// --- importing ---------------------------------------------------------------------------

bool CGUICreateLoadAvatarWidget::CoopSavegameExists() const {
  try {
    return !ListSavegames(GetCoopSaveFolder(kProductBase), "*.sav").empty();
  } catch (const std::exception&) {
    return false;
  }
}

void CGUICreateLoadAvatarWidget::EnableImport(bool allowed) {
  if (m_importButton) m_importButton->SetEnabled(allowed && CoopSavegameExists() ? 1 : 0);
}

void CGUICreateLoadAvatarWidget::OnImportClicked(CUIWidget*, const CUIMouseEvent*) {
  if (m_mode == kModeImport) {
    const CBaseDelegateImpl2<Self, CUIDialog*, EMessageBoxResult> answer(this, &Self::OnImportAnswer);
    ShowMessageBox("MBTopicImportKeepParty", "MBMessageImportKeepParty", kMessageBoxButtonsYesNo, &answer);
    return;
  }
  m_savedValidProducts = m_validProducts;
  // Adds the base product and removes add-on 1: 7 becomes 5, and 2 becomes 1. Other bits stay.
  m_validProducts = static_cast<uint8_t>((m_validProducts & ~2u) | 1u);
  ScanAvatars();
  if (m_avatars.empty()) {
    // The scan has already emptied the list and may have turned to a new avatar, so the old
    // products need a scan of their own.
    m_validProducts = m_savedValidProducts;
    m_savedValidProducts = 0;
    ScanAvatars();
    return;
  }
  // Set after the scan, which would have overwritten it and, on finding it set, ended the import
  // at once.
  m_mode = kModeImport;
  SetBackground(kBackImport);
  ShowPanels(false, false, false);
  if (m_importPanel) {
    m_importNameEdit->SetText(m_importNameLabel->GetText());
    m_importPanel->SetVisible(1);
  }
  if (m_importButton) {
    m_importButton->SetText(GetLocalizedText("PGAvatarControl_AvatarImportConfirmBtn"));
    m_importButton->SetQuickInfoText(GetLocalizedText("PGAvatarControl_AvatarImportConfirmBtnQI"));
  }
}

void CGUICreateLoadAvatarWidget::OnImportAnswer(CUIDialog*, EMessageBoxResult result) {
  // Every answer but Yes imports as well, only without the heroes.
  Import(result == kMessageBoxYes);
}

// Copies the savegames of the listed avatar to add-on 1 under the new name. A refused name, a name
// in use or a standard exception returns early and leaves the import mode on, so the player can
// try again.
void CGUICreateLoadAvatarWidget::Import(bool withHeroes) {
  if (!m_importPanel) return;
  const std::u16string oldName = m_importNameLabel->GetText();
  const std::u16string newName = m_importNameEdit->GetText();
  // A name with path or pattern characters is refused like an empty one:
  // names become file names.
  if (!IsValidAvatarName(newName)) {
    ShowMessageBox("MBTopicImportAvatar", "MBMessageImportAvatarEmptyName", kMessageBoxButtonsOk, nullptr);
    return;
  }
  const std::string oldUtf8 = WideToUtf8(oldName);
  const std::string newUtf8 = WideToUtf8(newName);
  const std::string source = GetCoopSaveFolder(kProductBase);
  const std::string target = GetCoopSaveFolder(kProductAddon1);
  try {
    MakeSaveFolder(source);
    // This listing ignores case and is not filtered afterwards, so an existing AL also blocks the
    // name Al.
    if (!ListSavegames(target, newUtf8 + "~*.sav").empty()) {
      ShowMessageBox("MBTopicImportAvatar", "MBMessageImportAvatarAlreadyExists", kMessageBoxButtonsOk, nullptr);
      return;
    }
    // Every source is read and converted before anything is written.
    std::vector<std::pair<std::string, std::unique_ptr<CRPGData>>> converted;
    for (const std::string& file : AvatarSavegames(source, oldUtf8)) {
      std::unique_ptr<CRPGData> data = LogReadSaveGameParty(SavePath(source + "/" + file));
      // Moves the savegame from the base product to add-on 1; without this its flags would still
      // name the base.
      data->ClearFlags(kProductBase);
      data->SetFlags(kProductAddon1);
      data->GetAvatar().SetName(newName);
      // The loops include both ends: plans 191 to 201 are eleven, and 202 is left out before 203
      // and 204. In each AddBuildingPlan call one of the two arguments is 0 and the other names
      // what is added.
      for (uint16_t building = 191; building <= 201; ++building) data->AddBuildingPlan(building, 0);
      data->AddBuildingPlan(203, 0);
      data->AddBuildingPlan(204, 0);
      for (uint32_t upgrade = 45; upgrade <= 57; ++upgrade) data->AddBuildingPlan(0, upgrade);
      for (uint32_t upgrade = 9; upgrade <= 18; ++upgrade) data->AddUnitUpgrade(upgrade);
      if (!withHeroes) {
        // The equipment is added to the savegame's items before its hero is removed, or it would
        // go with him; the hero pointer is not used after RemoveHero. Positions without a hero are
        // passed over.
        for (uint16_t position = 0; position <= 4; ++position) {
          const CRPGHero* hero = data->FindHero(position);
          if (!hero) continue;
          for (uint16_t slot = 0; slot <= 8; ++slot) {
            const CResItemSlot item = hero->GetEquipment().GetSlot(slot);
            if (!RPGIsEmptyItem(item)) data->AddItem(item);
          }
          data->RemoveHero(position);
        }
      }
      // Only the name part is exchanged: with the new name Bo, Al~3.sav becomes Bo~3.sav.
      // AvatarSavegames has made sure that each file begins with the old name.
      converted.emplace_back(target + "/" + newUtf8 + file.substr(oldUtf8.size()), std::move(data));
    }
    // Each file appears whole; a failure takes back the files written before it.
    std::vector<std::string> written;
    try {
      for (const auto& [path, data] : converted) {
        LogWriteSaveGameParty(*data, SavePath(path));
        written.push_back(path);
      }
    } catch (...) {
      for (const std::string& path : written) CFsFileSystem::Instance()->DeleteFile(SavePath(path));
      throw;
    }
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "%s: importing %s failed: %s", kName,
                                         oldUtf8.c_str(), e.what());
    return;
  }
  if (m_importButton) m_importButton->SetText(GetLocalizedText("PGAvatarControl_AvatarImportBtn"));
  m_mode = kModeShown;
  // The old products must be back before the scan: the import had taken add-on 1 out, and the
  // imported avatar now belongs to it.
  m_validProducts = m_savedValidProducts;
  m_savedValidProducts = 0;
  ScanAvatars();
}
