/*
 * Runs typed Lua lines in a state of the console's own and shows what comes of them as a list of
 * buttons. The constructor finds the edit and the output view, wires the delegates and the print
 * sink and loads the history. An entered line is then echoed, run and remembered, and what it
 * prints comes back through the sink. The setters wrap the game's objects and bind each wrapper to
 * a Lua global; SetGameWidget has to come before SetVisMain for "Script" to be bound. The game's
 * objects are not owned, so ReleaseTargets must run before they go.
 */
#include "gui/GUIGameConsole.h"

#include <lua.hpp>

#include <algorithm>

#include "base/BaseConstants.h"
#include "base/DbgLogger.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "base/XmlHandle.h"
#include "gui/GUIConsoleHistory.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIHelpers.h"
#include "gui/GUIVisualWorld.h"
#include "log/LogTypeBase.h"
#include "script/LuaBind.h"
#include "script/LuaHost.h"
#include "script/ScriptMain.h"
#include "ui/BaseDelegate.h"
#include "ui/UIButton.h"
#include "ui/UICanvas.h"
#include "ui/UIDropDown.h"
#include "ui/UIEdit.h"
#include "ui/UIEvent.h"
#include "ui/UIFont.h"
#include "ui/UIFontManager.h"
#include "ui/UILayoutFile.h"
#include "ui/UIScrollView.h"

namespace {

constexpr int32_t kKeyEscape = 48;
constexpr int32_t kKeyUp = 81;
constexpr int32_t kKeyDown = 82;
// Height of one text line before the font's own factor; it is also the fallback when no font is
// found.
constexpr float kLineHeight = 20.0f;

// `math.random` and `math.randomseed` over the console's own generator, with
// the bounds of the scripts' one.
int ConsoleRandom(lua_State* L) {
  return CLuaHost::DrawRandom(L, *static_cast<CGtRandom*>(lua_touserdata(L, lua_upvalueindex(1))));
}

// A value that is no number raises a Lua error. The cast keeps the low 32 bits, so a 64-bit value
// of 4294967297 seeds with 1.
int ConsoleRandomSeed(lua_State* L) {
  auto* random = static_cast<CGtRandom*>(lua_touserdata(L, lua_upvalueindex(1)));
  random->Reseed(static_cast<uint32_t>(LuaToInteger<int64_t>(luaL_checknumber(L, 1))));
  return 0;
}

// Runs under lua_cpcall, so a Lua memory error reaches InstallRandom as a status. The generator
// arrives as light userdata and becomes the first upvalue of both closures, where the two
// functions above read it; Lua does not own it.
int InstallRandomImpl(lua_State* L) {
  void* random = lua_touserdata(L, 1);
  lua_getglobal(L, "math");
  // A state without the math library gets no generator, and the call still counts as a success.
  if (!lua_istable(L, -1)) return 0;
  lua_pushlightuserdata(L, random);
  // The closure takes the pointer off the stack, which leaves the math table at -2 for
  // lua_setfield.
  lua_pushcclosure(L, &ConsoleRandom, 1);
  lua_setfield(L, -2, "random");
  lua_pushlightuserdata(L, random);
  lua_pushcclosure(L, &ConsoleRandomSeed, 1);
  lua_setfield(L, -2, "randomseed");
  return 0;
}

int ClearGlobalImpl(lua_State* L) {
  const char* name = static_cast<const char*>(lua_touserdata(L, 1));
  lua_pushnil(L);
  lua_setglobal(L, name);
  return 0;
}

}  // namespace

// The layout is loaded once into a temporary, which the base class and the private constructor's
// body both read.
CGUIGameConsole::CGUIGameConsole(CUIWidget* parent) : CGUIGameConsole(parent, CUILayoutFile(kLayout, false, "GUI")) {}

CGUIGameConsole::CGUIGameConsole(CUIWidget* parent, CUILayoutFile&& layout)
    : CUIScreenLayer(parent, layout.Root()), m_lua(std::make_unique<CLuaHost>()) {
  layout.Root().ToRoot();
  if (!layout.Root().GetAttribute("Console_Font", m_fontName)) m_fontName.clear();
  // The two strings are joined as they are, so the folder has to end in its separator.
  m_historyPath = CFsFileSystem::Instance()->GetUserFolder(std::string(kUserFolderName)) + kHistoryFile;
  m_dropDown = &UIRequireWidget<CUIDropDownEdit>(*this, layout.GetPath(), "gui_game_console_drop_down_edit");
  m_output = &UIRequireWidget<CUIScrollView>(*this, layout.GetPath(), "gui_game_console_output");
  CUIEdit* edit = m_dropDown->GetEdit();
  edit->SetSubmitDelegate(
      CBaseDelegateImpl2<CGUIGameConsole, CUIEdit*, const std::u16string&>(this, &CGUIGameConsole::OnCommandEntered));
  edit->SetRecord<kRecKeyDown>(
      CBaseDelegateImpl2<CGUIGameConsole, CUIWidget*, const CUIKeyboardEvent*>(this, &CGUIGameConsole::OnEditKeyDown));
  m_output->SetLayout(new CUILayoutList(0, -1));
  // One output line per print, without the line end print adds.
  m_lua->SetPrintSink([this](const std::string& text) {
    AddOutputLine(!text.empty() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text);
  });
  m_lua->RegisterPackage(m_package);
  InstallRandom();
  LoadHistory();
  RebuildHistoryList();
}

// m_random and the wrappers are declared after m_lua, so by member order they would be destroyed
// while the Lua state still pointed at them; hence the explicit reset.
CGUIGameConsole::~CGUIGameConsole() {
  SaveHistory();
  // The state goes first: nothing in Lua may outlive the objects it names.
  m_lua.reset();
}

void CGUIGameConsole::InstallRandom() {
  // On failure the error value lies on the stack and is popped before the exception leaves.
  if (lua_cpcall(m_lua->GetState(), &InstallRandomImpl, &m_random) != 0) {
    lua_pop(m_lua->GetState(), 1);
    throw std::runtime_error("CGUIGameConsole: no memory for the console's random generator");
  }
}

// ---- Globals ---------------------------------------------------------------------

void CGUIGameConsole::SetGlobal(const char* name, CLuaBound* object) {
  lua_State* L = m_lua->GetState();
  CLuaBindings& b = m_lua->GetBindings();
  // Binding needs the concrete type at compile time, hence one branch per wrapper class. An object
  // of another class binds nothing, so a new wrapper needs a branch here.
  if (auto* o = dynamic_cast<CGUIConsoleVisMain*>(object)) b.SetGlobalObject(L, name, o);
  else if (auto* o = dynamic_cast<CGUIConsoleDebugMain*>(object)) b.SetGlobalObject(L, name, o);
  else if (auto* o = dynamic_cast<CGUIConsoleScriptMain*>(object)) b.SetGlobalObject(L, name, o);
  else if (auto* o = dynamic_cast<CGUIConsoleGameWidget*>(object)) b.SetGlobalObject(L, name, o);
  else if (auto* o = dynamic_cast<CGUIConsoleLogSender*>(object)) b.SetGlobalObject(L, name, o);
}

// Setting a global can itself raise a memory error, which the protected call turns into a status.
// The error value is just dropped, because the setters have already destroyed the object behind
// the name.
void CGUIGameConsole::ClearGlobal(const char* name) {
  lua_State* L = m_lua->GetState();
  if (lua_cpcall(L, &ClearGlobalImpl, const_cast<char*>(name)) != 0) lua_pop(L, 1);
}

// Rebuilds three globals from one world. "Vis" is bound for every world that is not null, even
// without a game widget, while "Script" needs the widget's script main at this moment: a widget
// set later does not add it.
void CGUIGameConsole::SetVisMain(IGUIVisualWorld* world) {
  m_visMain = world;
  // A destroyed object makes every Lua reference to it an error.
  m_vis.reset();
  m_script.reset();
  m_debug.reset();
  ClearGlobal("Vis");
  ClearGlobal("Script");
  ClearGlobal("Debug");
  if (!world) return;
  m_vis = std::make_unique<CGUIConsoleVisMain>(m_gameWidget, world->GetConsoleVisual());
  SetGlobal("Vis", m_vis.get());
  if (CScriptMain* script = m_gameWidget ? m_gameWidget->GetScriptMain() : nullptr) {
    m_script = std::make_unique<CGUIConsoleScriptMain>(script, m_gameWidget);
    SetGlobal("Script", m_script.get());
  }
  if (IGUIConsoleDebug* debug = world->GetConsoleDebug()) {
    m_debug = std::make_unique<CGUIConsoleDebugMain>(debug);
    SetGlobal("Debug", m_debug.get());
  }
}

void CGUIGameConsole::SetGameWidget(CGUIGameWidget* widget) {
  m_gameWidget = widget;
  m_ui.reset();
  ClearGlobal("UI");
  if (!widget) return;
  m_ui = std::make_unique<CGUIConsoleGameWidget>(widget);
  SetGlobal("UI", m_ui.get());
}

// A session without a command sender leaves "LogSender" cleared, just as a null session does.
void CGUIGameConsole::SetSession(CLogTypeBase* session) {
  m_session = session;
  m_logSender.reset();
  ClearGlobal("LogSender");
  CLogCmdSender* sender = session ? session->GetCmdSender() : nullptr;
  if (!sender) return;
  m_logSender = std::make_unique<CGUIConsoleLogSender>(sender);
  SetGlobal("LogSender", m_logSender.get());
}

// The wrappers behind "Vis" and "Script" were given the game widget too, so they go before it is
// dropped.
void CGUIGameConsole::ReleaseTargets() {
  SetVisMain(nullptr);
  SetSession(nullptr);
  SetGameWidget(nullptr);
}

// ---- Opening ---------------------------------------------------------------------

bool CGUIGameConsole::Open() {
  SetVisible(1);
  SetInputCapture(1);
  return true;
}

void CGUIGameConsole::Close() {
  SetVisible(0);
  SetInputCapture(0);
}

int32_t CGUIGameConsole::OnKeyUp(const CUIKeyboardEvent* e) {
  if (e->GetKey() != kKeyEscape) return 0;
  Close();
  return 1;
}

// Showing starts with an empty, focused edit. Hiding hands the focus to the parent by way of the
// grandparent, and without a grandparent the focus is left as it is.
void CGUIGameConsole::OnVisibleChanged(int32_t visible) {
  if (visible) {
    GetEdit()->SetText(u"");
    m_dropDown->FocusChild(GetEdit());
  } else if (CUIWidget* parent = GetParent(); parent && parent->GetParent()) {
    parent->GetParent()->SetFocus(parent);
  }
  CUIScreenLayer::OnVisibleChanged(visible);
}

CUIEdit* CGUIGameConsole::GetEdit() const { return m_dropDown->GetEdit(); }

// ---- Lines -----------------------------------------------------------------------

void CGUIGameConsole::OnCommandEntered(CUIEdit* /*edit*/, const std::u16string& text) {
  const std::string line = WideToUtf8(text);
  if (line.empty()) return;
  // Echoed before the run, so that the line's own prints and errors appear below it.
  AddOutputLine("> " + line);
  GetEdit()->SetText(u"");
  try {
    m_lua->RunString(line);
  } catch (const CLuaException& e) {
    AddOutputLine(e.GetMessage());
  } catch (const std::exception& e) {
    // Nothing a line does may stop the console.
    AddOutputLine(e.what());
  }
  // A repeated line moves to the end instead of appearing twice: a, b, c followed by a becomes b,
  // c, a. This happens for failed lines too, so they can be recalled and corrected.
  m_history.erase(std::remove(m_history.begin(), m_history.end(), line), m_history.end());
  m_history.push_back(line);
  m_historyIndex = -1;
  RebuildHistoryList();
}

void CGUIGameConsole::AddOutputLine(const std::string& text) {
  // With a font the height grows with the text: three lines at a line factor of 1 give 60, and the
  // button is 65 high.
  float height = kLineHeight;
  if (CUIFontManager* fonts = CUIFontManager::Instance(); fonts && !m_fontName.empty()) {
    if (const CUIFont* font = fonts->GetFont(m_fontName)) {
      height = kLineHeight * static_cast<float>(CUIFont::GetLineCount(text)) * font->GetLineFactor();
    }
  }
  auto* line = new CUIButton("", Utf8ToWide(text), SUIRect{0, 0, m_output->GetRect().Width(), height + 5}, nullptr);
  line->SetTextAlignHoriz(kAlignLeft, 0);
  line->SetTextAlignVert(kAlignCenter, 0);
  line->SetBackgroundColor(m_output->GetBackgroundColor());
  if (!m_fontName.empty()) line->SetFontByName(m_fontName);
  line->SetRecord<kRecClick>(
      CBaseDelegateImpl2<CGUIGameConsole, CUIWidget*, const CUIMouseEvent*>(this, &CGUIGameConsole::OnOutputLineClicked));
  m_output->AddChild(line);
  m_outputLines.push_back(line);
  // The deque points at children of the output view, so both are trimmed together and no pointer
  // to a removed button stays behind. The 101st line drops the first.
  while (m_outputLines.size() > kMaxOutputLines) {
    CUIButton* oldest = m_outputLines.front();
    m_outputLines.pop_front();
    m_output->RemoveChild(oldest, 1);
  }
  m_output->ScrollToEnd();
}

void CGUIGameConsole::OnOutputLineClicked(CUIWidget* widget, const CUIMouseEvent* /*e*/) {
  std::u16string text = widget->GetText();
  // Only a leading echo mark is cut: "> x = 1" gives "x = 1", and a "> " further on stays.
  if (text.rfind(u"> ", 0) == 0) text.erase(0, 2);
  GetEdit()->SetText(text);
  m_dropDown->FocusChild(GetEdit());
}

// ---- History ---------------------------------------------------------------------

void CGUIGameConsole::OnEditKeyDown(CUIWidget* /*widget*/, const CUIKeyboardEvent* e) {
  if (m_history.empty()) return;
  const int32_t last = static_cast<int32_t>(m_history.size()) - 1;
  // An index of -1 means that nothing has been recalled since the last entered line. With three
  // entries Up then shows 0, 1, 2 and stays at 2, while Down shows 2, 1, 0 and stays at 0.
  int32_t index = m_historyIndex;
  if (e->GetKey() == kKeyUp) {
    index = index < 0 ? 0 : std::min(index + 1, last);
  } else if (e->GetKey() == kKeyDown) {
    index = index == -1 ? last : (index > 0 ? index - 1 : 0);
  } else {
    return;
  }
  // A history longer than the index can count keeps to its newest part.
  m_historyIndex = static_cast<int16_t>(std::min(index, 0x7FFF));
  ShowHistoryEntry();
}

void CGUIGameConsole::ShowHistoryEntry() {
  if (m_historyIndex >= 0 && static_cast<size_t>(m_historyIndex) < m_history.size()) {
    GetEdit()->SetText(Utf8ToWide(m_history[static_cast<size_t>(m_historyIndex)]));
  }
}

// The history is walked backwards, so the newest line heads the list.
void CGUIGameConsole::RebuildHistoryList() {
  m_dropDown->GetList()->RemoveAllChildren(1);
  const float width = m_dropDown->GetRect().Width() - 15;
  for (auto it = m_history.rbegin(); it != m_history.rend(); ++it) {
    auto* entry = new CUIButton("command_history_entry_btn", Utf8ToWide(*it), SUIRect{0, 0, width, 20}, nullptr);
    entry->SetBackgroundColor(0x00FFFFFF);
    entry->SetTextAlignHoriz(kAlignLeft, 0);
    m_dropDown->AddChild(entry);
  }
}

// A missing file leaves the history empty. An unreadable one is logged and deleted, and neither
// case keeps the console from being built.
void CGUIGameConsole::LoadHistory() {
  CFsFileSystem& fs = *CFsFileSystem::Instance();
  try {
    if (!fs.FileExists(m_historyPath)) return;
    m_history = GUIReadConsoleHistory(m_historyPath);
  } catch (const std::exception& e) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "GUI", "The console history %s cannot be read (%s): deleted",
                                         m_historyPath.c_str(), e.what());
    try {
      fs.DeleteFile(m_historyPath);
    } catch (const std::exception&) {
      // A file that cannot be deleted is read again next time, and fails again.
    }
  }
}

// An empty history is not written, so it never replaces an existing file.
void CGUIGameConsole::SaveHistory() const {
  if (!m_history.empty()) GUIWriteConsoleHistory(m_historyPath, m_history);
}
