#pragma once
// The message log dialog: a modal snapshot of the game's message log, one
// coloured line per entry, scrolled to the newest. It holds the game while
// it is open; its close button and closing keys resume before the opener
// closes it.

#include <cstdint>

#include "ui/UIDialog.h"

class CGUIGameWidget;
class CUILayoutFile;
class CUIMouseEvent;
class CUIScrollView;

class CGUIDialogIngameLog : public CUIDialog {
 public:
  static constexpr const char* kName = "gui_dialog_ingame_log";
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_dialog_ingame_log.xml";
  static constexpr const char* kCloseButton = "gui_dialog_ingame_log_close";
  static constexpr const char* kScrollView = "gui_dialog_ingame_log_scrollview";

  explicit CGUIDialogIngameLog(CGUIGameWidget* widget);
  CGUIDialogIngameLog(CGUIGameWidget* widget, uint32_t wide);
  ~CGUIDialogIngameLog() override;

  // Opens the dialog (its wide form with the wide-screen layouts) as a modal
  // child of the game widget; any result closes it. Null when the layout
  // cannot be read (a log line says why).
  static CGUIDialogIngameLog* Open(CGUIGameWidget* widget);

  // L, Escape, Return and keypad Enter report 1 and resume; Home, End, Page
  // Up and Page Down scroll.
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;

  CUIScrollView* GetListView() const { return m_list; }

 private:
  CGUIDialogIngameLog(CGUIGameWidget* widget, CUILayoutFile&& layout);
  void OnCloseClicked(CUIWidget* sender, const CUIMouseEvent* e);
  // Any result closes the dialog.
  void OnResult(CUIDialog* dialog, EMessageBoxResult result);

  CGUIGameWidget* m_widget;  // not owned
  CUIWidget* m_close = nullptr;
  CUIScrollView* m_list = nullptr;
};
