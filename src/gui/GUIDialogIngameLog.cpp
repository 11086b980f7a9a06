/*
 * Shows the game's message log as a scrollable list of coloured lines and pauses the game
 * meanwhile. Open picks the normal or wide layout, makes the dialog modal and sets the dialog
 * itself as receiver of its own result. The constructor copies the entries into labels once. The
 * close button and the closing keys both resume the game and fire a result, which OnResult turns
 * into a posted close event; the destructor does not touch the pause.
 */
#include "gui/GUIDialogIngameLog.h"

#include <exception>
#include <iterator>
#include <string>

#include "base/DbgLogger.h"
#include "base/BaseFormat.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMessageLog.h"
#include "ui/UICanvas.h"
#include "ui/UIDesktop.h"
#include "ui/UIEvent.h"
#include "ui/UILabelExt.h"
#include "ui/UILayoutFile.h"
#include "ui/UIScreenLayout.h"
#include "ui/UIScrollView.h"

namespace {

// Key codes as the keyboard event's GetKey reports them; OnKeyUp compares against these.
constexpr int32_t kLogKeyL = 21;
constexpr int32_t kLogKeyEscape = 48;
constexpr int32_t kLogKeyReturn = 55;
constexpr int32_t kLogKeyHome = 60;
constexpr int32_t kLogKeyEnd = 61;
constexpr int32_t kLogKeyPageUp = 85;
constexpr int32_t kLogKeyPageDown = 86;
constexpr int32_t kLogKeyPadEnter = 101;

// One colour per entry kind; a kind outside them shows like kind 0.
constexpr const char16_t* kLogLineTemplates[] = {
    u"<body><span style=\"color:#ffFFB361\">%1%</span></body>",
    u"<body><span style=\"color:#ffE3E3E3\">%1%</span></body>",
    u"<body><span style=\"color:#ffffffff\">%1%</span></body>",
    u"<body><span style=\"color:#ffFFEB61\">%1%</span></body>",
};

std::u16string LogLineMarkup(const SGUIMessageLogEntry& entry) {
  // Keeps the index inside the four templates: kind 3 takes the last one, kind 4 falls back to 0.
  const size_t kind = entry.m_kind < std::size(kLogLineTemplates) ? entry.m_kind : 0;
  const char16_t* pattern = kLogLineTemplates[kind];
  return FormatPositional(pattern, {entry.m_text});
}

}  // namespace

CGUIDialogIngameLog::CGUIDialogIngameLog(CGUIGameWidget* widget)
    : CGUIDialogIngameLog(widget, CUILayoutFile(kLayout, false, "GUI")) {}

// The second parameter only selects this overload; its value is ignored.
CGUIDialogIngameLog::CGUIDialogIngameLog(CGUIGameWidget* widget, uint32_t /*wide*/)
    : CGUIDialogIngameLog(widget, CUILayoutFile(kLayout, true, "GUI")) {}

CGUIDialogIngameLog::CGUIDialogIngameLog(CGUIGameWidget* widget, CUILayoutFile&& layout)
    : CUIDialog(nullptr, layout.Root()), m_widget(widget) {
  SetName(kName);
  m_close = &UIRequireWidget(*this, layout.GetPath(), kCloseButton);
  m_list = &UIRequireWidget<CUIScrollView>(*this, layout.GetPath(), kScrollView);
  m_close->SetRecord<kRecClick>(CBaseDelegateImpl2<CGUIDialogIngameLog, CUIWidget*, const CUIMouseEvent*>(
      this, &CGUIDialogIngameLog::OnCloseClicked));
  m_list->SetLayout(new CUILayoutList(0, -1));
  // A snapshot: lines written while the dialog is open show the next time.
  const SUIRect& area = m_list->GetAbsoluteRect();
  // The line is as wide as the view less its scroll bar: a view from x = 100 to 500 gives 400 -
  // kBar. The rectangle starts at 0, 0 because the list layout places the lines.
  const SUIRect line{0, 0, (area.right - area.left) - CUIScrollView::kBar, 8};
  if (const CGUIMessageLog* log = m_widget ? m_widget->GetMessageLog() : nullptr) {
    for (const SGUIMessageLogEntry& entry : log->GetEntries()) {
      auto* label = new CUILabelExt("", u"", line, nullptr);
      label->SetText(LogLineMarkup(entry));
      m_list->AddChild(label);
    }
  }
  // Must follow the loop, since the end is only known once all lines are in.
  m_list->ScrollToEnd();
  // Pausing comes last: if a required widget is missing, the constructor has already thrown and
  // the game keeps running. The destructor would not run then to undo a pause.
  if (m_widget) m_widget->SetPaused(true);
}

// Resuming is the closing paths' work, before the opener closes the dialog.
CGUIDialogIngameLog::~CGUIDialogIngameLog() = default;

CGUIDialogIngameLog* CGUIDialogIngameLog::Open(CGUIGameWidget* widget) {
  if (!widget) return nullptr;
  CGUIDialogIngameLog* dialog = nullptr;
  try {
    // A failed layout or widget lookup arrives here as an exception, before the dialog has been
    // added to the game widget.
    dialog = UIIsWideScreen() ? new CGUIDialogIngameLog(widget, 1) : new CGUIDialogIngameLog(widget);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->Log(kLogError, "GUI", std::string("The message log cannot be shown: ") + e.what());
    return nullptr;
  }
  dialog->SetResultDelegate(CBaseDelegateImpl2<CGUIDialogIngameLog, CUIDialog*, EMessageBoxResult>(
      dialog, &CGUIDialogIngameLog::OnResult));
  dialog->SetModal(1);
  widget->AddChild(dialog);
  return dialog;
}

void CGUIDialogIngameLog::OnResult(CUIDialog* dialog, EMessageBoxResult /*result*/) {
  // The close is posted, not carried out here, because the handlers that fire the result still use
  // the dialog afterwards.
  if (CUIDesktop* desktop = CUIDesktop::Instance()) desktop->PostEvent(new CUICloseEvent(dialog));
}

void CGUIDialogIngameLog::OnCloseClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  if (m_widget) m_widget->SetPaused(false);
  FireResult(kMessageBoxOk);
}

int32_t CGUIDialogIngameLog::OnKeyUp(const CUIKeyboardEvent* e) {
  switch (e->GetKey()) {
    case kLogKeyL:
    case kLogKeyEscape:
    case kLogKeyReturn:
    case kLogKeyPadEnter:
      // The result is fired before the resume, so m_widget is read after OnResult has run. That
      // works because OnResult only posts the close; deleting the dialog there would break this
      // line order.
      FireResult(kMessageBoxCancel);
      if (m_widget) m_widget->SetPaused(false);
      return 1;
    case kLogKeyHome:
      m_list->ScrollToStart();
      return 1;
    case kLogKeyEnd:
      m_list->ScrollToEnd();
      return 1;
    case kLogKeyPageUp:
      m_list->PageUp();
      return 1;
    case kLogKeyPageDown:
      m_list->PageDown();
      return 1;
    default:
      // Keys not handled here keep the base dialog's behaviour.
      return CUIDialog::OnKeyUp(e);
  }
}
