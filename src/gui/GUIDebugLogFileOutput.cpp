/*
 * Moves the logger's history into a scrolling list of labels, one for each non-empty line. Update
 * drains the history on each call and trims the list to its newest kMaxLines entries, while the
 * button decides whether new lines scroll the view to its end.
 */
#include "gui/GUIDebugLogFileOutput.h"

#include "base/DbgLogger.h"
#include "base/StringConversion.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UILabel.h"
#include "ui/UIScrollView.h"

CGUIDebugLogFileOutput::CGUIDebugLogFileOutput(const std::string& name, const std::u16string& text,
                                               const SUIRect& rect, CUIWidget* parent)
    : CUIScreenLayer(name, text, rect, parent) {
  SetBackgroundColor(0x80FFFFFF);
  m_output = new CUIScrollView(kName, u"", SUIRect{0, 20, 570, 120}, new CUILayoutList(0, -1), nullptr);
  AddChild(m_output);
  m_autoscrollButton = new CUIButton("", u"Autoscrolling ON", SUIRect{185, 0, 385, 20}, nullptr);
  m_autoscrollButton->SetBackgroundColor(0xFF808080);
  m_autoscrollButton->SetRecord<kRecClick>(CBaseDelegateImpl2<CGUIDebugLogFileOutput, CUIWidget*, const CUIMouseEvent*>(
      this, &CGUIDebugLogFileOutput::OnAutoscrollClicked));
  AddChild(m_autoscrollButton);
}

CGUIDebugLogFileOutput::~CGUIDebugLogFileOutput() = default;

void CGUIDebugLogFileOutput::OnAutoscrollClicked(CUIWidget* /*sender*/, const CUIMouseEvent* /*e*/) {
  // Switching back on does not scroll by itself; the view jumps to the end at the next Update that
  // finds new lines.
  m_autoscroll = m_autoscroll ? 0 : 1;
  m_autoscrollButton->SetText(m_autoscroll ? u"Autoscrolling ON" : u"Autoscrolling OFF");
}

void CGUIDebugLogFileOutput::Update() {
  CDbgLogger& logger = *CDbgLogger::Instance();
  const size_t count = logger.GetHistoryCount();
  if (count > 0) {
    for (size_t i = 0; i < count; ++i) {
      const std::string line = logger.GetHistoryLine(i);
      if (line.empty()) continue;
      auto* label = new CUILabel(kName, Utf8ToWide(line), SUIRect{0, 0, 100, 20}, nullptr);
      m_output->AddChild(label);
      m_lines.push_back(label);
      // With 50 lines shown, a 51st pushes out the oldest. Its pointer leaves m_lines before the
      // view removes the label, so the list holds no removed label.
      while (m_lines.size() > kMaxLines) {
        CUILabel* oldest = m_lines.front();
        m_lines.erase(m_lines.begin());
        m_output->RemoveChild(oldest, 1);
      }
    }
    if (m_autoscroll) m_output->ScrollToEnd();
    // Without this the same lines would be added again at the next Update.
    logger.ClearHistory();
  }
  CUIScreenLayer::Update();
}
