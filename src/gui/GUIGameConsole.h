#pragma once
// The developers' console over a running game: a line of Lua runs at once in
// a Lua state of the console's own, reaching the game through the globals
// "UI", "Vis", "Script", "Debug" and "LogSender". What a line prints, and
// every Lua error, becomes an output line. Entered lines form a history
// that Up and Down recall, that a drop-down offers and that
// "ConsoleHistory.xml" in the user folder keeps between runs. It opens only
// in debug mode.
//
// Text is UTF-8 in the lines and the history, converted to wide text for the
// widgets.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gd/core/GtRandom.h"
#include "gui/GUIGameConsolePackage.h"
#include "ui/UIScreenLayer.h"

class CGUIGameWidget;
class CLogTypeBase;
class CLuaHost;
class CUIButton;
class CUIDropDownEdit;
class CUIEdit;
class CUIKeyboardEvent;
class CUILayoutFile;
class CUIMouseEvent;
class CUIScrollView;
class IGUIVisualWorld;

class CGUIGameConsole : public CUIScreenLayer {
 public:
  static constexpr const char* kName = "gui_game_console";
  static constexpr const char* kLayout = "base\\ui\\dialogs\\gui_game_console.xml";
  static constexpr const char* kHistoryFile = "ConsoleHistory.xml";
  static constexpr size_t kMaxOutputLines = 100;

  // Loads the layout (throws std::runtime_error naming it when it cannot be
  // read or lacks the edit or the output view) and the history.
  explicit CGUIGameConsole(CUIWidget* parent);
  // Saves the history.
  ~CGUIGameConsole() override;

  // The objects the globals reach; null clears the globals bound by that
  // setter, so a line that names one fails with a Lua error. The visual
  // world binds "Vis", and "Script" and "Debug" where they exist.
  void SetVisMain(IGUIVisualWorld* world);
  void SetGameWidget(CGUIGameWidget* widget);
  void SetSession(CLogTypeBase* session);
  // All five globals cleared (the game's objects are about to go).
  void ReleaseTargets();

  // Shows the console and takes the input first; false when it cannot open.
  bool Open();
  // Hides it and gives the input back.
  void Close();

  void AddOutputLine(const std::string& text);
  void OnCommandEntered(CUIEdit* edit, const std::u16string& text);
  void OnEditKeyDown(CUIWidget* widget, const CUIKeyboardEvent* e);
  void OnOutputLineClicked(CUIWidget* widget, const CUIMouseEvent* e);

  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  void OnVisibleChanged(int32_t visible) override;

  const std::vector<std::string>& GetHistory() const { return m_history; }
  const std::deque<CUIButton*>& GetOutputLines() const { return m_outputLines; }
  CUIDropDownEdit* GetDropDown() const { return m_dropDown; }
  CUIEdit* GetEdit() const;

 private:
  CGUIGameConsole(CUIWidget* parent, CUILayoutFile&& layout);
  void LoadHistory();
  void SaveHistory() const;
  void RebuildHistoryList();
  void ShowHistoryEntry();
  void SetGlobal(const char* name, CLuaBound* object);
  void ClearGlobal(const char* name);
  void InstallRandom();

  CGUIGameWidget* m_gameWidget = nullptr;  // not owned
  IGUIVisualWorld* m_visMain = nullptr;    // not owned
  CLogTypeBase* m_session = nullptr;       // not owned
  CUIDropDownEdit* m_dropDown = nullptr;   // a child
  CUIScrollView* m_output = nullptr;       // a child
  std::string m_fontName;
  std::unique_ptr<CLuaHost> m_lua;
  CGUIGameConsolePackage m_package;
  std::vector<std::string> m_history;  // oldest first, no duplicates
  int16_t m_historyIndex = -1;
  std::deque<CUIButton*> m_outputLines;  // oldest first
  std::string m_historyPath;
  // The objects behind the globals (null: unset).
  std::unique_ptr<CGUIConsoleVisMain> m_vis;
  std::unique_ptr<CGUIConsoleDebugMain> m_debug;
  std::unique_ptr<CGUIConsoleScriptMain> m_script;
  std::unique_ptr<CGUIConsoleGameWidget> m_ui;
  std::unique_ptr<CGUIConsoleLogSender> m_logSender;
  // What `math.random` draws from in the console: never the game's.
  CGtRandom m_random;
};
