/*
 * Describes to Lua the five classes behind the console's globals. Register has one function per
 * class add its methods to the state's bindings and then publishes them; the console binds the
 * actual objects later. Each method is a small lambda that takes the wrapper and the converted
 * arguments and forwards them by one of three routes: a direct call on a local object, a value
 * written to the configuration, or a command given to the sender. Construction from Lua is refused
 * for all five, so scripts reach only the objects the console has bound.
 */
#include "gui/GUIGameConsolePackage.h"

#include <stdexcept>

#include "base/Config.h"
#include "base/ThrTaskScheduler.h"
#include "gd/core/GtGameSettings.h"
#include "gui/GUIEvents.h"
#include "gui/GUIGameWidget.h"
#include "log/LogCmdSender.h"
#include "script/ScriptMain.h"

namespace {

// Script cheat codes of command 4043 the console sends.
constexpr uint8_t kScriptCheatQuestState = 2;
constexpr uint8_t kScriptCheatMachineState = 5;

// Tells the modes with several peers apart, where a change made on one machine alone would set it
// apart from the others.
bool IsNetworkMode(uint32_t mode) { return mode == kGdGameModeCoop || mode == kGdGameModeVersus; }

// A visual world without the console's operations ignores them.
IGUIConsoleVisual g_noVisual;  // stateless

void RegisterVis(CLuaBindings& b) {
  using V = CGUIConsoleVisMain;
  // Makes a method that writes one integer option and leaves the wrapper untouched. The lambda
  // stores the bare pointer, so the key must be a string literal or otherwise outlive the
  // bindings.
  const auto config = [](const char* key) {
    return [key](V&, int32_t value) { CConfig::Instance()->SetInt("VisMain", key, value); };
  };
  // Lua says "hide" while the option says "render", so the value is turned round: HideDonuts(1)
  // stores "0" and HideDonuts(0) stores "1". As above, the option name is kept as a pointer.
  const auto renderFlag = [](const char* option) {
    return [option](V& v, int32_t hide) { v.Visual().SetOption(option, hide != 0 ? "0" : "1"); };
  };
  // The template arguments of each Method are the Lua parameters in order and must match the
  // lambda's. SetDayTime takes hours and passes on a fraction of a day, so 18 becomes 0.75; the
  // hour is not wrapped, and 36 becomes 1.5. HideDialogStates is turned round like the render
  // flags.
  b.Class<V>("CVisMain")
      .RefuseConstruction("CVisMain: use the global Vis")
      .Method<>("ReloadCrossFadeDurations", [](V& v) { v.Visual().ReloadCrossFadeDurations(); })
      .Method<float>("SetMaxDistance", [](V& v, float d) { v.Visual().SetMaxDistance(d); })
      .Method<int32_t>("SetUltraHighQuality", config("OptionShadowObjects"))
      .Method<int32_t>("SetLighting", config("OptionLighting"))
      .Method<int32_t>("SetShadowMap", config("OptionShadowMap"))
      // The visual main reads these two as unsigned and float: stored as int they read back 0.
      .Method<uint32_t>("SetShadowMapFilter",
                        [](V&, uint32_t value) { CConfig::Instance()->SetUInt("VisMain", "OptionShadowMapFilter", value); })
      .Method<float>("SetTextureSizeBias",
                     [](V&, float value) { CConfig::Instance()->SetFloat("VisMain", "OptionTextureSizeBias", value); })
      .Method<float>("SetDayTime",
                     [](V& v, float hour) {
                       // The day time is the same on every peer: no one may turn it alone.
                       if (!IsNetworkMode(v.GameMode())) v.Visual().SetDayTime(hour / 24.0f);
                     })
      .Method<int32_t>("HideDonuts", renderFlag("OptionRenderDonuts"))
      .Method<int32_t>("HideHealthbars", renderFlag("OptionRenderHealthbars"))
      .Method<int32_t>("HideDigits", renderFlag("OptionRenderDigits"))
      .Method<int32_t>("HideDialogStates", [](V& v, int32_t hide) { v.Visual().SetDialogStateMarkers(hide == 0); })
      .Method<int32_t>("EnableCameraDistanceFade",
                       [](V& v, int32_t on) { v.Visual().SetCameraDistanceFade(on != 0); })
      .Method<int32_t>("EnableFlatShades", [](V& v, int32_t on) { v.Visual().EnableFlatShades(on != 0); })
      .Method<float>("DayTimeSpeedUpSet", [](V& v, float factor) { v.Visual().SetDayTimeSpeedUp(factor); })
      .Method<int32_t>("EnableAutoTerrainLighting",
                       [](V& v, int32_t on) { v.Visual().EnableAutoTerrainLighting(on != 0); })
      .Method<int32_t>("SetThreadCount", [](V&, int32_t n) { CThrTaskScheduler::Instance()->SetThreadCount(n); })
      .Method<std::string, std::string>(
          "SetOption", [](V& v, const std::string& key, const std::string& value) { v.Visual().SetOption(key, value); })
      .Method<>("DumpCache", [](V& v) { v.Visual().DumpCache(); })
      .Method<std::string>("PlayAvatarEmote", [](V& v, const std::string& emote) { v.Visual().PlayAvatarEmote(emote); })
      .Method<int32_t>("EditorModeSet", [](V& v, int32_t on) { v.Visual().EditorModeSet(on); })
      .Method<uint32_t, uint32_t>("DebugRefPoint", [](V& v, uint32_t x, uint32_t y) {
        // Coordinates are cut to 16 bits without a range check: 70000 arrives as 4464.
        v.Visual().DebugRefPoint(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
      });
}

// The console creates this wrapper only when the world offers a debug interface, so there is no
// fallback object as there is for the visual one. Otherwise "Debug" stays unset.
void RegisterDebug(CLuaBindings& b) {
  using D = CGUIConsoleDebugMain;
  b.Class<D>("CDebugMythbinder2Main")
      .RefuseConstruction("CDebugMythbinder2Main: use the global Debug")
      .Method<std::string>("ShowScript", [](D& d, const std::string& machine) { d.Debug().ShowScript(machine); })
      .Method<>("SoundReport", [](D& d) { d.Debug().SoundReport(); });
}

void RegisterScript(CLuaBindings& b) {
  using S = CGUIConsoleScriptMain;
  // The dumps, the variable mask and the machine logs act directly on the local script main.
  // SetQuestState and SetState call the wrapper's own methods instead, which send a command, so
  // their effect does not come from this call itself.
  b.Class<S>("CScriptMain")
      .RefuseConstruction("CScriptMain: use the global Script")
      .Method<std::string>("Dump", [](S& s, const std::string& m) { s.Script().DumpStateMachineGraph(m); })
      .Method<>("DumpAll", [](S& s) { s.Script().DumpAll(); })
      .Method<>("DumpVars", [](S& s) { s.Script().DumpVars(); })
      .Method<std::string>("DumpSubVars", [](S& s, const std::string& f) { s.Script().DumpSubVars(f); })
      .Method<std::string>("DumpQuestStates", [](S& s, const std::string& t) { s.Script().DumpQuestStates(t); })
      // The mask of the masked dump: neither saved nor summed.
      .Method<std::string>("AddVar", [](S& s, const std::string& mask) { s.Script().AddVariableMask(mask); })
      .Method<>("ClearVars", [](S& s) { s.Script().ClearVariableMask(); })
      .Method<std::string>("StartLog", [](S& s, const std::string& m) { s.Script().SetMachineLog(m, 1); })
      .Method<std::string>("EndLog", [](S& s, const std::string& m) { s.Script().SetMachineLog(m, 0); })
      .Method<std::string, std::string, uint32_t>(
          "SetQuestState",
          [](S& s, const std::string& tag, const std::string& quest, uint32_t state) { s.SetQuestState(tag, quest, state); })
      .Method<std::string, std::string>(
          "SetState", [](S& s, const std::string& machine, const std::string& state) { s.SetState(machine, state); });
}

void RegisterGameWidget(CLuaBindings& b) {
  using U = CGUIConsoleGameWidget;
  // These methods act on the live game widget through the wrapper, with integer switches turned
  // into booleans where the widget wants them.
  b.Class<U>("CGUIGameWidget")
      .RefuseConstruction("CGUIGameWidget: use the global UI")
      .Method<int32_t>("ShowUI", [](U& u, int32_t on) { u.Widget().ShowUI(on != 0); })
      .Method<>("DumpAtlases", [](U& u) { u.Widget().DumpAtlases(); })
      .Method<std::string, int32_t>("Screenshot", [](U& u, const std::string& file, int32_t size) {
        u.Widget().ConsoleScreenshot(file, size);
      })
      .Method<float, float, float>("SetIsoCameraParam", [](U& u, float fov, float distance, float pitch) {
        u.Widget().SetIsoCameraParam(fov, distance, pitch);
      })
      .Method<>("DumpIsoCameraPosition", [](U& u) { u.Widget().DumpIsoCameraPosition(); })
      .Method<int32_t>("StartMovieRecording", [](U& u, int32_t withHud) { u.Widget().StartMovieRecording(withHud); })
      .Method<>("StopMovieRecording", [](U& u) { u.Widget().StopMovieRecording(); })
      .Method<float>("SetCamMoveSpeed", [](U& u, float v) { u.Widget().SetCamMoveSpeed(v); })
      .Method<float>("SetCamZoomSpeed", [](U& u, float v) { u.Widget().SetCamZoomSpeed(v); })
      .Method<float>("SetCamRotationSpeed", [](U& u, float v) { u.Widget().SetCamRotationSpeed(v); })
      .Method<std::string>("Save", [](U& u, const std::string& name) { u.Widget().ConsoleSave(name); })
      .Method<std::string>("Load", [](U& u, const std::string& name) {
        // Loading is posted to the widget as an event, unlike Save above, which calls the widget
        // directly.
        u.Widget().PostEvent(new CGUIEventLoadSavegame(name, 0));
      })
      // The take aims at the target tag; the parameter has no use in the track camera.
      .Method<std::string, std::string, float>("AddCameraTake",
                                               [](U& u, const std::string& take, const std::string& target, float) {
                                                 // The second argument is left empty and the tag goes
                                                 // third, so swapping them would change what the take
                                                 // refers to. The float stays in the signature for
                                                 // scripts that pass it.
                                                 u.Widget().OnAddCameraTake(take, "", target);
                                               })
      .Method<>("CameraTrackBegin", [](U& u) { u.Widget().OnCameraTrackBegin(); })
      .Method<>("CameraTrackEnd", [](U& u) { u.Widget().OnCameraTrackEnd(); })
      .Method<std::string, uint32_t, std::string, std::string, uint32_t, uint32_t>(
          "PlaceUnit", [](U& u, const std::string& kind, uint32_t unit, const std::string& owner,
                          const std::string& team, uint32_t level, uint32_t count) {
            // The braces fill the choice by position, so the order must follow the fields of its
            // type. The level is cut to 16 bits, which makes 65537 a 1, while the count keeps all
            // 32.
            u.Widget().SetPlaceUnitChoice({kind, unit, owner, team, static_cast<uint16_t>(level), count});
          })
      // The widget keeps the fog in co-operative and versus games.
      .Method<int32_t>("FOWEnable", [](U& u, int32_t on) { u.Widget().FOWEnable(on != 0); })
      .Method<float>("SetCameraFOV", [](U& u, float fov) { u.Widget().SetCameraFOV(fov); });
}

void RegisterLogSender(CLuaBindings& b) {
  using L = CGUIConsoleLogSender;
  // The class handle is kept in a variable because the loop below adds to the same class twice,
  // once per prefix.
  auto cls = b.Class<L>("CLogSender");
  cls.RefuseConstruction("CLogSender: use the global LogSender");
  // Every entry under its long and its short name; the script entries add
  // "Script" to the long one.
  for (const std::string prefix : {"SendConsoleCmd", ""}) {
    // SetVar thus becomes "SendConsoleCmdScriptSetVar" and "SetVar", while AddMoney becomes
    // "SendConsoleCmdAddMoney" and "AddMoney".
    const std::string script = prefix.empty() ? "" : "Script";
    // ScriptReset spells "Script" out in its own name rather than using the variable, so its short
    // form is "ScriptReset" and not a bare "Reset". GodMode and NoManaUsage cut their flag to 8
    // bits, so 256 arrives as 0.
    cls.Method<uint32_t>(prefix + "AddMoney", [](L& l, uint32_t n) { l.Sender().SendConsoleCmdAddMoney(n); })
        .Method<>(prefix + "ArenaClearAllUnits", [](L& l) { l.Sender().SendConsoleCmdArenaClearAllUnits(); })
        .Method<>(prefix + "ArenaStart", [](L& l) { l.Sender().SendConsoleCmdArenaStart(); })
        .Method<uint32_t>(prefix + "GiveGood", [](L& l, uint32_t n) { l.Sender().SendConsoleCmdGiveGood(n); })
        .Method<uint32_t>(prefix + "GodMode",
                          [](L& l, uint32_t f) { l.Sender().SendConsoleCmdGodMode(static_cast<uint8_t>(f)); })
        .Method<uint32_t>(prefix + "NoManaUsage",
                          [](L& l, uint32_t f) { l.Sender().SendConsoleCmdNoManaUsage(static_cast<uint8_t>(f)); })
        .Method<uint32_t>(prefix + "AddXP", [](L& l, uint32_t n) { l.Sender().SendConsoleCmdAddXP(n); })
        .Method<std::string, std::string>(prefix + script + "SetQuestState",
                                          [](L& l, const std::string& a, const std::string& c) {
                                            // Both arguments are text here and there is no player
                                            // tag, whereas SetQuestState on "Script" takes a tag,
                                            // a quest and a number.
                                            l.Sender().SendConsoleCmdScriptSetQuestState(a, c);
                                          })
        .Method<std::string, std::string>(
            prefix + script + "SetVar",
            [](L& l, const std::string& a, const std::string& c) { l.Sender().SendConsoleCmdScriptSetVar(a, c); })
        .Method<std::string, std::string>(prefix + script + "SetPlatformVar",
                                          [](L& l, const std::string& a, const std::string& c) {
                                            l.Sender().SendConsoleCmdScriptSetPlatformVar(a, c);
                                          })
        .Method<>(prefix + "ScriptReset", [](L& l) { l.Sender().SendConsoleCmdScriptReset(); })
        .Method<uint32_t>(prefix + "SetPathRevs", [](L& l, uint32_t n) { l.Sender().SendConsoleCmdSetPathRevs(n); });
  }
}

}  // namespace

// Never fails for want of a target: when the world gave no console visual, calls go to the shared
// object that ignores them. The methods registered above can therefore use the result unchecked.
IGUIConsoleVisual& CGUIConsoleVisMain::Visual() { return m_visual ? *m_visual : g_noVisual; }

// Asked of the widget on every call, so a change of mode counts at once. Without a widget the mode
// is 0.
uint32_t CGUIConsoleVisMain::GameMode() const { return m_widget ? m_widget->GetGameMode() : 0; }

void CGUIConsoleScriptMain::SetQuestState(const std::string& /*playerTag*/, const std::string& quest, uint32_t state) {
  // The receiver sets it for the sending player's own tag: a peer changes
  // only its own quests.
  if (CLogCmdSender* sender = m_widget ? m_widget->GetCmdSender() : nullptr) {
    // The state travels in 8 bits, so 258 is sent as 2. The quest fills the first text field and
    // the second stays empty. Without a widget or a sender nothing is sent and Lua gets no error.
    sender->SendCmdScriptCheat(kScriptCheatQuestState, state & 0xFF, quest, "");
  }
}

// Uses the same command as the quest state but fills both text fields, machine first, and leaves
// the number at 0. Here too a missing widget or sender makes the call do nothing.
void CGUIConsoleScriptMain::SetState(const std::string& machine, const std::string& state) {
  if (CLogCmdSender* sender = m_widget ? m_widget->GetCmdSender() : nullptr) {
    sender->SendCmdScriptCheat(kScriptCheatMachineState, 0, machine, state);
  }
}

void CGUIGameConsolePackage::Register(lua_State* state) {
  // The state must already carry its bindings; a plain Lua state is a programming error and throws
  // before anything has been registered.
  CLuaBindings* bindings = CLuaBindings::FromState(state);
  if (!bindings) throw std::logic_error("CGUIGameConsolePackage::Register: a state without bindings");
  RegisterVis(*bindings);
  RegisterDebug(*bindings);
  RegisterScript(*bindings);
  RegisterGameWidget(*bindings);
  RegisterLogSender(*bindings);
  // Comes last so that all five classes are complete when they are published.
  bindings->Publish(state);
}
