/*
 * Builds the parts its derived menus share and gives them common services. The constructor adds
 * the title, quick-info box and two buttons to the layout, so a derived constructor can already
 * use them. Clicks arrive at handlers bound here, and since Back is virtual the back button
 * reaches the derived menu. Menus and the options dialog go away through posted close events, not
 * by direct deletion. The static avatar helpers read savegames into an avatar widget and check the
 * name of a new avatar.
 */
#include "pg/PGMenuBase.h"

#include <algorithm>
#include <exception>

#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "gui/GUICreateLoadAvatarWidget.h"
#include "gui/GUIDialogOptions.h"
#include "gui/GUIHelpers.h"
#include "gui/GUILocalization.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogSaveGame.h"
#include "pg/PGLayoutFile.h"
#include "pg/PGStandIns.h"
#include "rpg/RPGData.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILabel.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIScreenLayout.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

void SetButtonLook(CUIButton& button) {
  button.SetTexture("base/gfx/ui/main_menu/main_button_up.tga", 0);
  button.SetTexture("base/gfx/ui/main_menu/main_button_over.tga", 2);
  button.SetTexture("base/gfx/ui/main_menu/main_button_down.tga", 3);
  button.SetBackgroundColor(kWhite);
  button.SetFontColor(kPGMenuTextColor);
}

}  // namespace

CPGMenuBase::CPGMenuBase(CUIWidget* desktop, CPGLayoutFile&& layout, CPGMain* main, int32_t previousMenuId)
    : CUIScreenLayer(desktop, layout.Root()),
      m_main(main),
      m_previousMenuId(previousMenuId),
      m_layoutPath(layout.GetPath()) {
  BuildBaseLayout();
}

CPGMenuBase::~CPGMenuBase() = default;

// On a wide screen the title and buttons shrink to three quarters of their width: the title from
// 405 to 303.75, the buttons from 214 to 160.5. The quick-info box has one rectangle for both.
void CPGMenuBase::BuildBaseLayout() {
  const bool wide = UIIsWideScreen() != 0;
  m_title = new CUILabel("pg_menu_base_title_lbl", u"",
                         wide ? SUIRect{362, 10, 665.75f, 89} : SUIRect{322, 10, 727, 89}, nullptr);
  m_title->SetBackgroundColor(kWhite);
  m_title->SetText(u"No title!");
  m_title->SetFontColor(kPGMenuTextColor);
  m_title->SetTexture("base/gfx/ui/main_menu/main_headline_back.tga", 0);
  AddChild(m_title);

  m_quickInfoBox = new CUILabel("pg_menu_base_quickinfo_lbl", u"", SUIRect{311, 570, 719, 628}, nullptr);
  m_quickInfoBox->SetTexture("base/gfx/ui/main_menu/main_tooltipp_box.tga", 0);
  m_quickInfoBox->SetBackgroundColor(kWhite);
  m_quickInfoText = new CUILabel("pg_menu_base_quickinfo_lbl_ext", u"", SUIRect{4, 12, 404, 46}, nullptr);
  m_quickInfoText->SetBackgroundColor(0);
  m_quickInfoText->SetFontColor(kPGMenuTextColor);
  m_quickInfoBox->AddChild(m_quickInfoText);
  AddChild(m_quickInfoBox);

  m_optionsButton = new CUIButton("pg_menu_base_options_btn", u"",
                                  wide ? SUIRect{803, 35, 963.5f, 78} : SUIRect{773, 35, 987, 78}, nullptr);
  SetButtonLook(*m_optionsButton);
  m_optionsButton->SetText(GetLocalizedText("PGBtnOptions"));
  m_optionsButton->SetQuickInfoText(GetLocalizedText("PGBtnOptionsQI"));
  BindClick(*m_optionsButton, &CPGMenuBase::OnOptionsClicked);
  AddChild(m_optionsButton);

  m_backButton = new CUIButton("pg_menu_base_back_btn", u"Back",
                               wide ? SUIRect{35, 686, 195.5f, 729} : SUIRect{35, 686, 249, 729}, nullptr);
  SetButtonLook(*m_backButton);
  m_backButton->SetText(GetLocalizedText("PGBtnBack"));
  // Bound to the base handler, which calls the virtual Back() only at click time, when the derived
  // menu is complete.
  BindClick(*m_backButton, &CPGMenuBase::OnBackClicked);
  AddChild(m_backButton);
}

void CPGMenuBase::Update() {
  UpdateQuickInfo();
  CUIScreenLayer::Update();
}

void CPGMenuBase::UpdateQuickInfo() {
  const CUIDesktop* desktop = CUIDesktop::Instance();
  CUIWidget* hovered = desktop ? GetWidgetAtPoint({desktop->GetMouseX(), desktop->GetMouseY()}) : nullptr;
  // The label that shows the text is not asked for one, so pointing at it, at nothing or at a
  // widget without quick info clears the line. SetText runs only on a change, as this is repeated
  // on every update.
  const std::u16string text = hovered && hovered != m_quickInfoText ? hovered->GetQuickInfoText() : std::u16string();
  if (m_quickInfoText->GetText() != text) m_quickInfoText->SetText(text);
}

void CPGMenuBase::SetTitle(const std::u16string& title) {
  // A bounded copy: a translated title may be of any length.
  m_title->SetText(title.size() > kMaxTitleLength ? title.substr(0, kMaxTitleLength) : title);
}

// `next` is already built when it gets here, so a failing constructor leaves this menu as it was
// (see SwitchToNew). This menu is closed by a posted event because the call can come from a
// handler of one of its own buttons, which has still to return.
void CPGMenuBase::SwitchToMenu(CPGMenuBase* next) {
  CUIDesktop* desktop = CUIDesktop::Instance();
  desktop->AddChild(next);
  SetVisible(0);
  desktop->PostEvent(new CUICloseEvent(this));
}

void CPGMenuBase::HideBaseButtons() {
  m_optionsButton->SetVisible(0);
  m_backButton->SetVisible(0);
}

void CPGMenuBase::OnBackClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) { Back(); }

void CPGMenuBase::OnOptionsClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  try {
    auto* dialog = UIIsWideScreen() ? new CGUIDialogOptions(this, 0, 1) : new CGUIDialogOptions(this, 0);
    dialog->SetResultDelegate(
        CBaseDelegateImpl2<CPGMenuBase, CUIDialog*, EMessageBoxResult>(this, &CPGMenuBase::OnOptionsClosed));
    dialog->SetModal(1);
    AddChild(dialog);
  } catch (const std::exception& e) {
    LogScreenError("The options cannot be shown", e);
  }
}

// The dialog is still calling this handler, so it is closed by a posted event and not deleted
// here.
void CPGMenuBase::OnOptionsClosed(CUIDialog* dialog, EMessageBoxResult /*result*/) {
  CUIDesktop::Instance()->PostEvent(new CUICloseEvent(dialog));
}

void CPGMenuBase::LogScreenError(const char* what, const std::exception& e,
                                 const CBaseDelegate2<CUIDialog*, EMessageBoxResult>* closed) {
  CDbgLogger::Instance()->LogFormatted(kLogError, "PREGAME", "%s: %s", what, e.what());
  // The player sees the log's reason over the screen that stays.
  GUIShowMessageBox(u"Error!", Utf8ToWide(std::string(what) + ": " + e.what()), kMessageBoxButtonsOk, closed);
}

// The assignment replaces whatever `out` held. This list and the next are equal; the third lacks
// 105.
void CPGMenuBase::GetPlayerTemplatesBase(std::vector<uint32_t>& out) {
  out = {97, 98, 99, 100, 101, 102, 103, 104, 109, 110, 111, 105};
}

void CPGMenuBase::GetPlayerTemplatesAddon1(std::vector<uint32_t>& out) {
  out = {97, 98, 99, 100, 101, 102, 103, 104, 109, 110, 111, 105};
}

void CPGMenuBase::GetPlayerTemplatesAddon2(std::vector<uint32_t>& out) {
  out = {97, 98, 99, 100, 101, 102, 103, 104, 109, 110, 111};
}

// `tag` is a key for GetLocalizedText, not the text itself. No answer comes back from the box, so
// a caller that must stop has to return by itself.
void CPGMenuBase::ShowError(const char* tag) {
  auto* box = new CUIMessageBoxDialog(this, GetLocalizedText("MBTopicError"), GetLocalizedText(tag),
                                      kMessageBoxButtonsOk, 0);
  box->SetModal(1);
}

void CPGMenuBase::TryLoadSavegameAvatar(CGUICreateLoadAvatarWidget& widget, const std::string& path) {
  try {
    LoadSavegameAvatar(widget, path);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "PREGAME", "The avatar cannot be loaded: %s: %s", path.c_str(),
                                         e.what());
  }
}

void CPGMenuBase::ChooseAvatarFile(CGUICreateLoadAvatarWidget& widget, const std::string& name,
                                   unsigned char product) {
  if (name.empty()) {
    widget.SetMode(widget.GetView() == 1 ? CGUICreateLoadAvatarWidget::kModeTemplateIfNone
                                         : CGUICreateLoadAvatarWidget::kModeNew);
    return;
  }
  TryLoadSavegameAvatar(widget, GetCoopSaveFolder(product) + "\\" + name + ".sav");
}

const char* CPGMenuBase::NewAvatarNameRefusal(const CGUICreateLoadAvatarWidget& widget) {
  if (widget.GetMode() != CGUICreateLoadAvatarWidget::kModeNew) return nullptr;
  const std::u16string name = widget.GetAvatarName();
  // Empty is tested first because find_first_not_of finds nothing in an empty string either, which
  // would give the wrong reason. Blanks around a name pass: " Al " is accepted, "  " is not. The
  // result is a key that ShowError takes.
  if (name.empty()) return "MBMessageNoPlayerName";
  if (name.find_first_not_of(u' ') == std::u16string::npos) return "MBMessageInvalidPlayerName";
  return nullptr;
}

void CPGMenuBase::LoadSavegameAvatar(CGUICreateLoadAvatarWidget& widget, const std::string& path) {
  std::string full = GetSaveFolder() + path;
  std::replace(full.begin(), full.end(), '\\', '/');
  // The read comes before the widget is touched, so a savegame that throws here leaves the shown
  // avatar as it was.
  std::unique_ptr<CRPGData> party = LogReadSaveGameParty(full);
  // The level is taken first: after release() the pointer is empty and the party has gone to the
  // widget.
  const uint16_t level = party->GetAvatarLevel();
  widget.SetAvatar(party.release());
  widget.SetLevel(level);
}
