#pragma once
// The Lua classes of the developers' console: "CVisMain", "CDebugMythbinder2Main",
// "CScriptMain", "CGUIGameWidget" and "CLogSender", each with the methods a
// developer may call on the console's globals "Vis", "Debug", "Script", "UI"
// and "LogSender".
//
// The globals hold small console objects of their own, not the game's
// objects: the console destroys them when the game's objects go (a map
// load, the end of a game), so a line that still names one gets a Lua
// error, never a dangling pointer. Whatever changes game state goes out as a
// command executed in a later step, so the console keeps the lockstep.

#include <cstdint>
#include <string>

#include "script/LuaBind.h"
#include "script/LuaHost.h"

class CGUIGameWidget;
class CLogCmdSender;
class CScriptMain;
class IGUIVisualWorld;

// What the console asks of the visual world beyond the interface's door;
// the visual world hands one out when it has these operations.
class IGUIConsoleVisual {
 public:
  virtual ~IGUIConsoleVisual() = default;
  virtual void ReloadCrossFadeDurations() {}
  virtual void SetMaxDistance(float /*distance*/) {}
  // Of one day: 0 midnight, 0.5 noon.
  virtual void SetDayTime(float /*dayFraction*/) {}
  virtual void SetOption(const std::string& /*key*/, const std::string& /*value*/) {}
  // The dialog-state markers over figures, the fading of objects near the
  // camera.
  virtual void SetDialogStateMarkers(bool /*on*/) {}
  virtual void SetCameraDistanceFade(bool /*on*/) {}
  virtual void EnableFlatShades(bool /*on*/) {}
  virtual void SetDayTimeSpeedUp(float /*factor*/) {}
  virtual void EnableAutoTerrainLighting(bool /*on*/) {}
  virtual void DumpCache() {}
  virtual void PlayAvatarEmote(const std::string& /*emote*/) {}
  virtual void EditorModeSet(int32_t /*on*/) {}
  // The debug overlay's text origin.
  virtual void DebugRefPoint(uint16_t /*x*/, uint16_t /*y*/) {}
};

// The debug overlay's console operations.
class IGUIConsoleDebug {
 public:
  virtual ~IGUIConsoleDebug() = default;
  // The script page at the named state machine (the first for an unknown name).
  virtual void ShowScript(const std::string& /*machine*/) {}
  virtual void SoundReport() {}
};

// "Vis": the visual world, its options and the display settings.
class CGUIConsoleVisMain : public CLuaBound {
 public:
  CGUIConsoleVisMain(CGUIGameWidget* widget, IGUIConsoleVisual* visual) : m_widget(widget), m_visual(visual) {}
  IGUIConsoleVisual& Visual();
  // The running game's mode (1 single player, 2 co-operative, 3 versus).
  uint32_t GameMode() const;

 private:
  CGUIGameWidget* m_widget;     // not owned
  IGUIConsoleVisual* m_visual;  // not owned; null: a visual world without these operations
};

// "Debug": the debug overlay.
class CGUIConsoleDebugMain : public CLuaBound {
 public:
  explicit CGUIConsoleDebugMain(IGUIConsoleDebug* debug) : m_debug(debug) {}
  IGUIConsoleDebug& Debug() { return *m_debug; }

 private:
  IGUIConsoleDebug* m_debug;  // not owned
};

// "Script": the script runtime. Its diagnostics run at once; a quest state
// and a machine's state are commands (4043), refused in co-operative and
// versus games like every cheat.
class CGUIConsoleScriptMain : public CLuaBound {
 public:
  CGUIConsoleScriptMain(CScriptMain* script, CGUIGameWidget* widget) : m_script(script), m_widget(widget) {}
  CScriptMain& Script() { return *m_script; }
  void SetQuestState(const std::string& playerTag, const std::string& quest, uint32_t state);
  void SetState(const std::string& machine, const std::string& state);

 private:
  CScriptMain* m_script;     // not owned
  CGUIGameWidget* m_widget;  // not owned: its command sender
};

// "UI": the game widget.
class CGUIConsoleGameWidget : public CLuaBound {
 public:
  explicit CGUIConsoleGameWidget(CGUIGameWidget* widget) : m_widget(widget) {}
  CGUIGameWidget& Widget() { return *m_widget; }

 private:
  CGUIGameWidget* m_widget;  // not owned
};

// "LogSender": the session's command sender.
class CGUIConsoleLogSender : public CLuaBound {
 public:
  explicit CGUIConsoleLogSender(CLogCmdSender* sender) : m_sender(sender) {}
  CLogCmdSender& Sender() { return *m_sender; }

 private:
  CLogCmdSender* m_sender;  // not owned
};

class CGUIGameConsolePackage : public CLuaPackage {
 public:
  void Register(lua_State* state) override;
};
