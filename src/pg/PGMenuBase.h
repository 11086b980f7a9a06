#pragma once
// The base of every pre-game screen: a screen layer built from the menu's
// layout, with the shared title, quick-info box, options and back buttons, a
// constant menu id, and the one way from one menu to the next (the current
// menu creates the next, puts it on the desktop, hides itself and has the
// desktop delete it on its next event pass).

#include <cstdint>
#include <string>
#include <vector>

#include "ui/BaseDelegate.h"
#include "ui/UIDialog.h"
#include "ui/UIScreenLayer.h"

class CGUICreateLoadAvatarWidget;
class CPGLayoutFile;
class CPGMain;
class CUIButton;
class CUILabel;

enum EPGMenuId : int32_t {
  kPGMenuNone = 0,
  kPGMenuMain = 1,
  kPGMenuCampaignAddon2 = 4,
  kPGMenuSingleplayer = 6,
  kPGMenuSkirmishSetup = 7,
  kPGMenuSkirmishPrepare = 8,
  kPGMenuLANPvP = 14,
  kPGMenuLANPvPSetupHost = 15,
  kPGMenuLANPvPPrepareHost = 16,
  kPGMenuLANPvPPrepareClient = 17,
  kPGMenuLANCoopPrepareHost = 20,
  kPGMenuLANCoopPrepareClient = 21,
  kPGMenuINetLobby = 22,
  kPGMenuINetSetupHost = 23,
  kPGMenuINetPvPPrepareHost = 26,
  kPGMenuINetPvPPrepareClient = 27,
  kPGMenuINetCoopPrepareHost = 30,
  kPGMenuINetCoopPrepareClient = 31,
  kPGMenuCredits = 33,
};

// Toolkit key codes the menus handle.
inline constexpr int32_t kPGKeyEscape = 48;
inline constexpr int32_t kPGKeySpace = 50;

// The text colour of every menu's buttons, labels and lists.
inline constexpr uint32_t kPGMenuTextColor = 0xFFBFB6A0u;

// A bound handler as plain data ({invoker, object, member}), for passing on.
template <class... A>
SBaseDelegateBinding CopyDelegateBinding(const CBaseDelegateN<A...>& delegate) {
  SBaseDelegateBinding binding;
  delegate.GetBinding(binding);
  return binding;
}

class CPGMenuBase : public CUIScreenLayer {
 public:
  static constexpr size_t kMaxTitleLength = 511;

  CPGMenuBase(CUIWidget* desktop, CPGLayoutFile&& layout, CPGMain* main, int32_t previousMenuId);
  ~CPGMenuBase() override;

  virtual int32_t GetMenuId() const = 0;
  // Back to the menu before this one; nothing in the base.
  virtual void Back() {}

  // The quick info of the widget under the pointer, then the layer's update.
  void Update() override;

  // Titles longer than 511 characters are cut there.
  void SetTitle(const std::u16string& title);
  // Puts `next` on the desktop, hides this menu and posts its close event.
  void SwitchToMenu(CPGMenuBase* next);

  void OnBackClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnOptionsClicked(CUIWidget* sender, const CUIMouseEvent* e);
  void OnOptionsClosed(CUIDialog* dialog, EMessageBoxResult result);

  // The party of an avatar savegame (a path below the save folder) into the
  // avatar widget, with its level. A savegame that does not read throws.
  static void LoadSavegameAvatar(CGUICreateLoadAvatarWidget& widget, const std::string& path);
  // The same; a savegame that does not read is logged and leaves the widget.
  static void TryLoadSavegameAvatar(CGUICreateLoadAvatarWidget& widget, const std::string& path);
  // A file chosen in the browsers' avatar widget: none puts a new avatar in
  // the campaign view and the template in the versus view (view 1); a name
  // loads "<co-op folder of the product>\\<name>.sav", logged when it fails.
  static void ChooseAvatarFile(CGUICreateLoadAvatarWidget& widget, const std::string& name, unsigned char product);
  // Why a new avatar's name (the widget in mode 0) is refused:
  // "MBMessageNoPlayerName" when empty, "MBMessageInvalidPlayerName" when
  // only blanks; null otherwise.
  static const char* NewAvatarNameRefusal(const CGUICreateLoadAvatarWidget& widget);
  // Player templates offered for a new avatar, by content.
  static void GetPlayerTemplatesBase(std::vector<uint32_t>& out);
  static void GetPlayerTemplatesAddon1(std::vector<uint32_t>& out);
  static void GetPlayerTemplatesAddon2(std::vector<uint32_t>& out);

  CPGMain* GetMain() const { return m_main; }
  int32_t GetPreviousMenuId() const { return m_previousMenuId; }
  const std::string& GetLayoutPath() const { return m_layoutPath; }
  CUILabel* GetTitleLabel() const { return m_title; }
  CUILabel* GetQuickInfoBox() const { return m_quickInfoBox; }
  CUILabel* GetQuickInfoText() const { return m_quickInfoText; }
  CUIButton* GetBackButton() const { return m_backButton; }

  // Logs why a screen or dialog cannot be shown and shows it in the toolkit's
  // message box (its answer to `closed` when given).
  static void LogScreenError(const char* what, const std::exception& e,
                             const CBaseDelegate2<CUIDialog*, EMessageBoxResult>* closed = nullptr);

 protected:
  // A widget of this menu's layout (see PGRequireWidget).
  template <class T = CUIWidget>
  T& Require(const std::string& name);
  template <class T>
  void BindClick(CUIWidget& widget, void (T::*handler)(CUIWidget*, const CUIMouseEvent*)) {
    widget.SetRecord<kRecClick>(
        CBaseDelegateImpl2<T, CUIWidget*, const CUIMouseEvent*>(static_cast<T*>(this), handler));
  }
  void HideBaseButtons();
  // A modal OK box over this menu: caption "MBTopicError", the text of `tag`.
  void ShowError(const char* tag);
  // Builds the next menu and switches to it. A menu that cannot be built (its
  // layout is missing or lacks a widget) is logged and this one stays.
  template <class F>
  void SwitchToNew(F make);

 private:
  void BuildBaseLayout();
  void UpdateQuickInfo();

  CPGMain* m_main;
  CUILabel* m_title = nullptr;
  CUILabel* m_quickInfoBox = nullptr;
  CUILabel* m_quickInfoText = nullptr;
  CUIButton* m_optionsButton = nullptr;
  CUIButton* m_backButton = nullptr;
  int32_t m_previousMenuId;
  std::string m_layoutPath;
};

#include "pg/PGLayoutFile.h"

template <class T>
T& CPGMenuBase::Require(const std::string& name) {
  return PGRequireWidget<T>(*this, m_layoutPath, name);
}

template <class F>
void CPGMenuBase::SwitchToNew(F make) {
  try {
    SwitchToMenu(make());
  } catch (const std::exception& e) {
    LogScreenError("The next menu cannot be shown", e);
  }
}
