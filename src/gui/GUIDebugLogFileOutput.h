#pragma once
// The log lines the logger keeps for the console output ("CONSOLE" of the
// log rules, such as the computer players' messages), shown over the game in
// a small scrolling list, with a button that switches autoscrolling. Only
// with debug controls; F10 shows and hides it. It takes the logger's lines
// every frame, shown or not, so each line appears once.

#include <cstdint>
#include <vector>

#include "ui/UIScreenLayer.h"

class CUIButton;
class CUILabel;
class CUIMouseEvent;
class CUIScrollView;

class CGUIDebugLogFileOutput : public CUIScreenLayer {
 public:
  static constexpr const char* kName = "ai_console_label";
  static constexpr size_t kMaxLines = 50;

  CGUIDebugLogFileOutput(const std::string& name, const std::u16string& text, const SUIRect& rect, CUIWidget* parent);
  ~CGUIDebugLogFileOutput() override;

  void Update() override;
  void OnAutoscrollClicked(CUIWidget* sender, const CUIMouseEvent* e);

  const std::vector<CUILabel*>& GetLines() const { return m_lines; }
  CUIScrollView* GetOutputView() const { return m_output; }
  CUIButton* GetAutoscrollButton() const { return m_autoscrollButton; }
  bool IsAutoscrolling() const { return m_autoscroll != 0; }

 private:
  std::vector<CUILabel*> m_lines;  // oldest first
  CUIScrollView* m_output = nullptr;
  CUIButton* m_autoscrollButton = nullptr;
  uint32_t m_autoscroll = 1;
};
