#pragma once
// Works the interface by widget name the way a player does: the pointer moves
// to the centre of the widget's absolute rectangle, a button goes down and up
// there, keys and text arrive through the input devices, so that capture,
// modality and inactive areas apply. A click that could not reach its widget
// fails with the widget's name instead (missing, hidden, disabled, covered,
// behind a modal layer).
//
// Two ways in. Device mode (interface tests): host events are translated at
// once on the test's manual clock (CUiTestInput) and `frame` runs one frame of
// the desktop. Full-stack mode (the game under a display server): SDL events
// are queued for the game's window and the game's own message pump translates
// them; `frame` hands control back to the game for one frame (see
// CUiScriptRunner). The same script gives the same events in either mode.
//
//   CUiTestDesktop ui;
//   CUiDriver driver(ui.Input(), [&] { ui.Frame(); });
//   ASSERT_TRUE(driver.Click("ok_button"));

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CUiTestInput;
class CUIWidget;
namespace plat {
class CWindow;
}

// One widget of a tree dump, in depth-first order below the desktop.
struct SUiWidgetDump {
  std::string name;
  bool visible = false;  // in the hierarchy
  bool enabled = false;  // itself and every ancestor
  std::string text;      // UTF-8
  int depth = 0;         // 1 for the desktop's children
  bool operator==(const SUiWidgetDump&) const = default;
};

// What a game widget was asked to start, until the game widget exists: the
// pre-game's stand-in hands its calls here.
class CUiGameWidgetSeam {
 public:
  enum class EKind { LoadMapFile, LoadSavegame, StartReplay };
  struct SCall {
    EKind kind;
    std::string path;
    bool operator==(const SCall&) const = default;
  };
  void LoadMapFile(const std::string& path) { m_calls.push_back({EKind::LoadMapFile, path}); }
  void LoadSavegame(const std::string& path) { m_calls.push_back({EKind::LoadSavegame, path}); }
  void StartReplay(const std::string& path) { m_calls.push_back({EKind::StartReplay, path}); }
  const std::vector<SCall>& Calls() const { return m_calls; }
  void Clear() { m_calls.clear(); }

 private:
  std::vector<SCall> m_calls;
};

class CUiDriver {
 public:
  using FFrame = std::function<void()>;

  // Device mode over the test's input devices.
  CUiDriver(CUiTestInput& input, FFrame frame);
  // Full-stack mode: SDL events for `window`, whose client area shows the
  // virtual 1024 x 768 screen scaled by the toolkit's screen scale.
  CUiDriver(plat::CWindow* window, FFrame frame);
  // Full-stack mode: the window the application made anew (a restart).
  void SetWindow(plat::CWindow* window) { m_window = window; }

  // Move, press and release at the widget's centre, each followed by a frame.
  ::testing::AssertionResult Click(const std::string& name, uint8_t button = SDL_BUTTON_LEFT);
  // Whether a click on the widget would reach it (the checks of Click alone).
  ::testing::AssertionResult CanClick(const std::string& name) const;
  // A key pressed and released, then a frame.
  void Key(SDL_Scancode scan);
  // A key pressed and released while the modifier (Left Ctrl) is held, then
  // a frame.
  void Chord(SDL_Scancode modifier, SDL_Scancode scan);
  // The key held down for that many frames, then released.
  void Hold(SDL_Scancode scan, int frames);
  // The key held down until the predicate holds (checked before each frame,
  // at most `frameLimit` frames), then `heldPast` frames more, then released:
  // a hold that must reach a state costs only the frames it needs.
  ::testing::AssertionResult HoldUntil(SDL_Scancode scan, const std::function<bool()>& predicate, int frameLimit,
                                       int heldPast, const std::string& what);
  // Text typed (UTF-8), then a frame.
  void Type(const std::string& utf8);
  // Press on the first widget's centre, move there in steps of a frame each,
  // release on the second's (or at a virtual point).
  ::testing::AssertionResult Drag(const std::string& from, const std::string& to);
  ::testing::AssertionResult Drag(const std::string& from, float toX, float toY);
  // Moves the pointer to a virtual point, then a frame.
  void MoveTo(float x, float y);
  // Press and release at a virtual point, whatever lies there, each
  // followed by a frame (the game's world takes clicks no widget names).
  void ClickAt(float x, float y, uint8_t button = SDL_BUTTON_LEFT);
  // A left-button drag between two virtual points, a frame a step.
  void DragBetween(float x0, float y0, float x1, float y1);
  void Frames(int n);
  // Runs frames until the predicate holds (checked before each), at most
  // `frameLimit` of them; the failure names `what` and the tree.
  ::testing::AssertionResult WaitFor(const std::function<bool()>& predicate, int frameLimit,
                                     const std::string& what = "the condition");
  int GetFramesRun() const { return m_framesRun; }

  // Reads.
  // The current menu id through the hook the application gives (-1 without one).
  void SetMenuIdHook(std::function<int32_t()> hook) { m_menuId = std::move(hook); }
  int32_t GetMenuId() const { return m_menuId ? m_menuId() : -1; }
  // The widget of that name below the desktop, or null.
  static CUIWidget* Find(const std::string& name);
  static std::vector<SUiWidgetDump> DumpTree();
  // One line a widget, indented by depth: name [hidden] [disabled] "text".
  static std::string DumpTreeText();
  // The user folder (documents folder + "Mythbinder2/"), its config.xml and
  // any file below it ("" when missing).
  static std::string UserFolder();
  static std::string ReadConfig();
  static std::string ReadUserFile(const std::string& relativePath);

  CUiGameWidgetSeam& GameWidget() { return m_gameWidget; }

 private:
  void MovePixels(int32_t x, int32_t y);
  void Button(uint8_t button, bool down);
  void PushSdl(SDL_Event& event);
  void KeyEdge(SDL_Scancode scan, bool down);
  ::testing::AssertionResult DragTo(const std::string& from, float toX, float toY, const std::string& toText);

  CUiTestInput* m_input = nullptr;
  plat::CWindow* m_window = nullptr;
  FFrame m_frame;
  int32_t m_x = 0;
  int32_t m_y = 0;
  // A right or middle press was sent: the game may have held the system
  // pointer for a camera drag.
  bool m_pointerHeld = false;
  int m_framesRun = 0;
  std::function<int32_t()> m_menuId;
  CUiGameWidgetSeam m_gameWidget;
};

// Plays a driver script inside a frame loop it does not own (the game's frame
// hook): the script runs on its own thread, but only while the loop waits in
// Step, so the two never run at once. The script's frame function yields back
// to the loop for one frame.
class CUiScriptRunner {
 public:
  using FScript = std::function<void(CUiScriptRunner& runner)>;
  explicit CUiScriptRunner(FScript script);
  ~CUiScriptRunner();
  CUiScriptRunner(const CUiScriptRunner&) = delete;
  CUiScriptRunner& operator=(const CUiScriptRunner&) = delete;

  // From the loop, once a frame: runs the script until it yields or ends.
  // False once the script has ended.
  bool Step();
  bool Finished() const;
  // What an exception that ended the script said ("" when none did).
  std::string Error() const;
  // From the script: back to the loop for one frame.
  void Yield();
  // A frame function for CUiDriver.
  CUiDriver::FFrame FrameFunction() {
    return [this] { Yield(); };
  }

 private:
  struct SState;
  SState* m_state;
};
