/*
 * Turns named widget actions into pointer, button, key and text events, and runs frames between
 * them so that the interface can react. Click and Drag first ask CanClick, then go through MoveTo,
 * Button and Frames; the lowest methods either call the test input or queue an SDL event,
 * depending on whether m_input is set. The driver keeps its own pointer position in pixels, which
 * the SDL events need. CUiScriptRunner lets such a script run inside a foreign loop by passing one
 * turn flag between two threads, with Step on the loop's side and Yield on the script's.
 */
#include "support/UiDriver.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/BaseConstants.h"
#include "base/StringConversion.h"
#include "platform/PlatformFiles.h"
#include "platform/window/Window.h"
#include "support/UiTestInput.h"
#include "ui/UIDesktop.h"
#include "ui/UIToolkit.h"

namespace {

// Frames of a drag between press and release: enough for a drag to start.
constexpr int kDragSteps = 4;

// An enabled widget below a disabled ancestor counts as disabled, so the walk goes up to the root.
bool EnabledInHierarchy(const CUIWidget& w) {
  for (const CUIWidget* p = &w; p; p = p->GetParent()) {
    if (!p->IsEnabled()) return false;
  }
  return true;
}

// A null w gives false, which CanClick relies on when nothing lies under the point.
bool Within(const CUIWidget* outer, const CUIWidget* w) { return w && (outer == w || outer->FindDescendant(w)); }

std::string Quote(const std::string& name) { return "\"" + name + "\""; }

// Lists each child before its own children; the parent passed in gets no entry, so the desktop
// itself does not appear.
void Dump(const CUIWidget& parent, int depth, std::vector<SUiWidgetDump>& out) {
  for (const CUIWidget* child : parent.GetChildren()) {
    out.push_back({child->GetName(), child->IsVisibleInHierarchy(), EnabledInHierarchy(*child),
                   WideToUtf8(child->GetText()), depth});
    Dump(*child, depth + 1, out);
  }
}

// The virtual point in window pixels.
void ToPixels(float x, float y, int32_t& px, int32_t& py) {
  const SUIScreenScale& s = UIGetScreenScale();
  // Floor rounds down where a bare cast rounds toward zero: -0.5 becomes pixel -1, not 0.
  px = static_cast<int32_t>(std::floor(x * s.virtualToPixelX));
  py = static_cast<int32_t>(std::floor(y * s.virtualToPixelY));
}

}  // namespace

// Starts from the position the input already has. A set m_input is what selects device mode in the
// sending methods.
CUiDriver::CUiDriver(CUiTestInput& input, FFrame frame) : m_input(&input), m_frame(std::move(frame)) {
  m_x = input.GetX();
  m_y = input.GetY();
}

// The pointer is taken to be at 0, 0 until the first move, and the first relative motion counts
// from there.
CUiDriver::CUiDriver(plat::CWindow* window, FFrame frame) : m_window(window), m_frame(std::move(frame)) {}

// ---- Reads ----

CUIWidget* CUiDriver::Find(const std::string& name) {
  CUIDesktop* desktop = CUIDesktop::Instance();
  return desktop ? desktop->FindChild(name) : nullptr;
}

std::vector<SUiWidgetDump> CUiDriver::DumpTree() {
  std::vector<SUiWidgetDump> out;
  if (CUIDesktop* desktop = CUIDesktop::Instance()) Dump(*desktop, 1, out);
  return out;
}

std::string CUiDriver::DumpTreeText() {
  std::ostringstream text;
  for (const SUiWidgetDump& w : DumpTree()) {
    text << std::string(2 * static_cast<size_t>(w.depth), ' ') << w.name << (w.visible ? "" : " [hidden]")
         << (w.enabled ? "" : " [disabled]");
    if (!w.text.empty()) text << " " << Quote(w.text);
    text << "\n";
  }
  return text.str();
}

std::string CUiDriver::UserFolder() {
  const std::string documents = plat::DocumentsFolder();
  return documents.empty() ? std::string() : documents + "/" + std::string(kUserFolderName) + "/";
}

std::string CUiDriver::ReadConfig() { return ReadUserFile("config.xml"); }

// A file that cannot be opened leaves the string empty, so a caller cannot tell it from an empty
// file. Binary mode keeps line endings as stored.
std::string CUiDriver::ReadUserFile(const std::string& relativePath) {
  const std::string folder = UserFolder();
  if (folder.empty()) return {};
  std::ifstream in(folder + relativePath, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// ---- Input ----

void CUiDriver::PushSdl(SDL_Event& event) { SDL_PushEvent(&event); }

void CUiDriver::MovePixels(int32_t x, int32_t y) {
  if (m_input) {
    m_input->MoveTo(x, y);
  } else {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = m_window ? m_window->GetId() : 0;
    e.motion.x = x;
    e.motion.y = y;
    // Relative motion comes from the last position sent, so m_x and m_y may change only after the
    // event is filled: from 100, 50 to 130, 40 gives 30 and -10.
    e.motion.xrel = x - m_x;
    e.motion.yrel = y - m_y;
    PushSdl(e);
  }
  m_x = x;
  m_y = y;
}

void CUiDriver::Button(uint8_t button, bool down) {
  if (m_input) {
    m_input->Button(button, down);
    return;
  }
  SDL_Event e;
  SDL_zero(e);
  if (down && m_pointerHeld) {
    // The game freed the pointer it held: the X server then reports its own
    // pointer, which the driver's events never moved, and that report may
    // come after the driver's last move. The move again, one frame before
    // the press, puts the press where the driver's pointer is.
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = m_window ? m_window->GetId() : 0;
    e.motion.x = m_x;
    e.motion.y = m_y;
    PushSdl(e);
    Frames(1);
    // The event is a union, so the motion fields must be cleared before it is filled as a button
    // event.
    SDL_zero(e);
  }
  // Only a press changes the flag. A right or middle press sets it, the next press repeats the
  // move first, and a left press then clears it.
  if (down) m_pointerHeld = button == SDL_BUTTON_RIGHT || button == SDL_BUTTON_MIDDLE;
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = m_window ? m_window->GetId() : 0;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = m_x;
  e.button.y = m_y;
  PushSdl(e);
}

// Frames are counted even without a frame function; zero or a negative n runs none.
void CUiDriver::Frames(int n) {
  for (int i = 0; i < n; ++i) {
    ++m_framesRun;
    if (m_frame) m_frame();
  }
}

void CUiDriver::MoveTo(float x, float y) {
  int32_t px = 0, py = 0;
  ToPixels(x, y, px, py);
  MovePixels(px, py);
  Frames(1);
}

::testing::AssertionResult CUiDriver::CanClick(const std::string& name) const {
  CUIDesktop* desktop = CUIDesktop::Instance();
  CUIWidget* w = Find(name);
  const std::string who = Quote(name);
  // The checks run from general to specific and the first failure is reported, so a hidden widget
  // is not described as covered.
  if (!desktop || !w) return ::testing::AssertionFailure() << who << ": no widget of that name\n" << DumpTreeText();
  if (!w->IsVisibleInHierarchy()) return ::testing::AssertionFailure() << who << " is hidden";
  if (!EnabledInHierarchy(*w)) return ::testing::AssertionFailure() << who << " is disabled";
  const SUIRect& r = w->GetAbsoluteRect();
  // The same centre formula as in Click, so the point tested is the point clicked: edges 10 and
  // 131 give 70.
  const float x = std::floor((r.left + r.right) * 0.5f), y = std::floor((r.top + r.bottom) * 0.5f);
  const std::vector<CUIWidget*>& modal = desktop->GetModalLayers();
  // Only the front modal layer counts; a widget must be that layer or lie inside it.
  if (!modal.empty() && !Within(modal.front(), w)) {
    return ::testing::AssertionFailure() << who << " is behind the modal layer " << Quote(modal.front()->GetName());
  }
  CUIWidget* hit = desktop->GetWidgetAtPoint({x, y});
  // A hit on a descendant passes too, such as a label inside a button.
  if (!Within(w, hit)) {
    if (!hit) return ::testing::AssertionFailure() << who << " does not take the pointer at its centre";
    return ::testing::AssertionFailure() << who << " is covered by " << Quote(hit->GetName());
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult CUiDriver::Click(const std::string& name, uint8_t button) {
  if (::testing::AssertionResult can = CanClick(name); !can) return ::testing::AssertionFailure() << "Click: " << can.message();
  // Find cannot return null here: CanClick has just found the widget and no frame has run since.
  const SUIRect& r = Find(name)->GetAbsoluteRect();
  // The centre is computed before MoveTo runs its frame, so the press stays at this point even if
  // that frame moves the widget.
  MoveTo(std::floor((r.left + r.right) * 0.5f), std::floor((r.top + r.bottom) * 0.5f));
  Button(button, true);
  Frames(1);
  Button(button, false);
  Frames(1);
  return ::testing::AssertionSuccess();
}

void CUiDriver::ClickAt(float x, float y, uint8_t button) {
  MoveTo(x, y);
  Button(button, true);
  Frames(1);
  Button(button, false);
  Frames(1);
}

void CUiDriver::DragBetween(float x0, float y0, float x1, float y1) {
  MoveTo(x0, y0);
  Button(SDL_BUTTON_LEFT, true);
  Frames(1);
  // Starts at 1 because the pointer is already at the start point. From x 100 to 200 the four
  // steps go to 125, 150, 175 and 200, so the release happens at the end point.
  for (int i = 1; i <= kDragSteps; ++i) {
    const float t = static_cast<float>(i) / kDragSteps;
    MoveTo(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
  }
  Button(SDL_BUTTON_LEFT, false);
  Frames(1);
}

::testing::AssertionResult CUiDriver::Drag(const std::string& from, const std::string& to) {
  // The target only has to exist; its visibility and what covers it are not checked. Its centre is
  // read before the drag begins and is not followed if the target moves.
  CUIWidget* target = Find(to);
  if (!target) return ::testing::AssertionFailure() << "Drag: " << Quote(to) << ": no widget of that name";
  const SUIRect& r = target->GetAbsoluteRect();
  return DragTo(from, std::floor((r.left + r.right) * 0.5f), std::floor((r.top + r.bottom) * 0.5f), Quote(to));
}

::testing::AssertionResult CUiDriver::Drag(const std::string& from, float toX, float toY) {
  std::ostringstream where;
  where << "(" << toX << ", " << toY << ")";
  return DragTo(from, toX, toY, where.str());
}

::testing::AssertionResult CUiDriver::DragTo(const std::string& from, float toX, float toY, const std::string& toText) {
  // Only the start widget is checked, since the press has to reach it.
  if (::testing::AssertionResult can = CanClick(from); !can) {
    return ::testing::AssertionFailure() << "Drag to " << toText << ": " << can.message();
  }
  const SUIRect& r = Find(from)->GetAbsoluteRect();
  DragBetween(std::floor((r.left + r.right) * 0.5f), std::floor((r.top + r.bottom) * 0.5f), toX, toY);
  return ::testing::AssertionSuccess();
}

void CUiDriver::KeyEdge(SDL_Scancode scan, bool down) {
  if (m_input) {
    m_input->Key(scan, down);
    return;
  }
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = m_window ? m_window->GetId() : 0;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scan;
  e.key.keysym.sym = SDL_GetKeyFromScancode(scan);
  PushSdl(e);
}

// Both edges are sent before the frame, so a single frame receives the press and the release
// together.
void CUiDriver::Key(SDL_Scancode scan) {
  KeyEdge(scan, true);
  KeyEdge(scan, false);
  Frames(1);
}

void CUiDriver::Chord(SDL_Scancode modifier, SDL_Scancode scan) {
  // The modifier goes down first and up last, so that both edges of the other key fall while it is
  // held.
  KeyEdge(modifier, true);
  KeyEdge(scan, true);
  KeyEdge(scan, false);
  KeyEdge(modifier, false);
  Frames(1);
}

void CUiDriver::Hold(SDL_Scancode scan, int frames) {
  KeyEdge(scan, true);
  Frames(frames);
  KeyEdge(scan, false);
  Frames(1);
}

::testing::AssertionResult CUiDriver::HoldUntil(SDL_Scancode scan, const std::function<bool()>& predicate,
                                                int frameLimit, int heldPast, const std::string& what) {
  KeyEdge(scan, true);
  ::testing::AssertionResult reached = WaitFor(predicate, frameLimit, what);
  // A failed wait skips the extra frames, but the key is released either way, so it does not stay
  // down for the next step.
  if (reached) Frames(heldPast);
  KeyEdge(scan, false);
  Frames(1);
  return reached;
}

void CUiDriver::Type(const std::string& utf8) {
  // A text event carries at most 31 bytes: split between characters.
  size_t at = 0;
  while (at < utf8.size()) {
    // The text array is one byte longer than the limit, for the closing zero. The cut then moves
    // back while the next byte continues a UTF-8 character: with 30 ASCII letters and a two-byte
    // character, a cut at 31 would split it, so the chunk becomes 30 bytes.
    size_t n = std::min<size_t>(utf8.size() - at, sizeof(SDL_TextInputEvent::text) - 1);
    while (n > 0 && at + n < utf8.size() && (static_cast<uint8_t>(utf8[at + n]) & 0xC0) == 0x80) --n;
    const std::string chunk = utf8.substr(at, n);
    at += n;
    if (m_input) {
      m_input->Text(chunk);
      continue;
    }
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = m_window ? m_window->GetId() : 0;
    // No terminator is copied; SDL_zero has already put zeros after the chunk.
    std::memcpy(e.text.text, chunk.data(), chunk.size());
    PushSdl(e);
  }
  Frames(1);
}

::testing::AssertionResult CUiDriver::WaitFor(const std::function<bool()>& predicate, int frameLimit,
                                              const std::string& what) {
  // Checks once more than it runs frames: a limit of 3 checks after 0, 1, 2 and 3 frames, and a
  // limit of 0 checks once without running any.
  for (int i = 0; i <= frameLimit; ++i) {
    if (predicate()) return ::testing::AssertionSuccess() << "after " << i << " frames";
    if (i < frameLimit) Frames(1);
  }
  return ::testing::AssertionFailure() << what << " not reached within " << frameLimit << " frames; the tree:\n"
                                       << DumpTreeText();
}

// ---- Script runner ----

namespace {

// Thrown into a script whose loop has gone away, so that its thread unwinds.
struct SScriptAbandoned {};

}  // namespace

// Shared by the loop's thread and the script's thread. scriptTurn says which of them may run, and
// both wait for it on the one condition variable; started is used on the loop's side only.
struct CUiScriptRunner::SState {
  std::mutex mutex;
  std::condition_variable wake;
  bool scriptTurn = false;
  bool finished = false;
  bool abandoned = false;
  bool started = false;
  std::string error;
  FScript script;
  std::thread thread;
};

// No thread exists until the first Step, so a runner that is never stepped has nothing to join.
CUiScriptRunner::CUiScriptRunner(FScript script) : m_state(new SState) { m_state->script = std::move(script); }

CUiScriptRunner::~CUiScriptRunner() {
  if (m_state->started) {
    {
      std::unique_lock lock(m_state->mutex);
      m_state->abandoned = true;
      // A script asleep in Yield waits for scriptTurn alone, so the flag must be set as well as
      // abandoned, or the join would never return.
      m_state->scriptTurn = true;
    }
    m_state->wake.notify_all();
    m_state->thread.join();
  }
  // Only after the join, because the thread uses the state until it ends.
  delete m_state;
}

// The first call starts the thread, later calls hand the turn over, and each then sleeps until the
// turn comes back. The call during which the script ends already returns false.
bool CUiScriptRunner::Step() {
  SState& s = *m_state;
  if (!s.started) {
    s.started = true;
    s.scriptTurn = true;
    s.thread = std::thread([this] {
      SState& st = *m_state;
      {
        std::unique_lock lock(st.mutex);
        st.wake.wait(lock, [&] { return st.scriptTurn; });
      }
      try {
        if (!st.abandoned) st.script(*this);
      } catch (const SScriptAbandoned&) {
      } catch (const std::exception& e) {
        st.error = e.what();
      }
      std::unique_lock lock(st.mutex);
      // The end and the return of the turn are set under one lock, so Step wakes to see both.
      st.finished = true;
      st.scriptTurn = false;
      st.wake.notify_all();
    });
  } else {
    std::unique_lock lock(s.mutex);
    // An ended script can no longer give the turn back, so going on would wait forever.
    if (s.finished) return false;
    s.scriptTurn = true;
  }
  s.wake.notify_all();
  std::unique_lock lock(s.mutex);
  s.wake.wait(lock, [&] { return !s.scriptTurn; });
  return !s.finished;
}

std::string CUiScriptRunner::Error() const {
  std::unique_lock lock(m_state->mutex);
  return m_state->error;
}

bool CUiScriptRunner::Finished() const {
  std::unique_lock lock(m_state->mutex);
  return m_state->finished;
}

void CUiScriptRunner::Yield() {
  SState& s = *m_state;
  std::unique_lock lock(s.mutex);
  // The turn is given up before the wait, which releases the mutex while asleep. Because both
  // sides test the flag, a notification sent before the other side waits is not lost.
  s.scriptTurn = false;
  s.wake.notify_all();
  s.wake.wait(lock, [&] { return s.scriptTurn; });
  // Unwinds the script's stack so that its local objects are destroyed. The script must let this
  // pass: another Yield would wait for a turn that nobody gives.
  if (s.abandoned) throw SScriptAbandoned{};
}
