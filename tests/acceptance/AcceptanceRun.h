#pragma once
// The acceptance program's frame hook: it plays the steps of its command line
// through a CUiDriver in full-stack mode, one game frame per driver frame,
// and asks the game to quit once they are done (or one failed).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReplayCheck.h"
#include "gd/entity/GdEntityRef.h"
#include "platform/PlatformClock.h"

class CAppMB2;
class CTestCommandsRecorder;
class CUiDriver;
class CUiScriptRunner;
class CUIWidget;

struct SAcceptanceOptions {
  std::string outFolder;
  // Make a desktop with the button "probe" while the shell has none.
  bool probe = false;
  // A fixed frame step and the clock below: two runs of one script give the
  // same frames, seed and steps. The per-step checksums of the running game
  // go to DIR/checksums.txt.
  bool deterministic = false;
  // The per-step checksums without the fixed clock (a network game runs on
  // the real one): every step a frame saw, so two peers share most of them.
  bool sums = false;
};

// The platform clock of a deterministic run: it moves only when the frame
// hook advances it, one frame step a frame.
class CAcceptanceClock final : public plat::IPlatClock {
 public:
  int64_t GetCounter() override { return m_ms; }
  int64_t GetFrequency() override { return 1000; }
  void Advance(int64_t ms) { m_ms += ms; }

 private:
  int64_t m_ms = 1000000;
};

// Writes a windowed config.xml of that size into the user folder when it has none.
void AcceptanceSeedConfig(uint32_t width, uint32_t height);

// The current menu id of the pre-game shell, -1 without one. The pre-game's
// menus land with the shell: its menu id is read here.
int32_t AcceptanceMenuId(CAppMB2& app);

class CAcceptanceRun {
 public:
  CAcceptanceRun(SAcceptanceOptions options, std::vector<std::string> steps);
  ~CAcceptanceRun();

  // From the game's frame hook.
  void OnFrame(CAppMB2& app);
  // After the game's loop: the probe's desktop goes.
  void Finish();
  // The first failure of a step, then every golden that did not match ("" when
  // none): a golden's mismatch lets the script go on, so that one picture
  // does not hide the others. Whether every step ran.
  std::string Failure() const;
  bool Completed() const { return m_completed; }
  // The clock a deterministic run installs before the game starts.
  CAcceptanceClock& Clock() { return m_clock; }

 private:
  class CProbe;
  void Play(CUiDriver& driver);
  void RunStep(CUiDriver& driver, const std::string& step);
  bool Holds(const std::string& condition);
  // The steps on the running game's world (select, order).
  void RunWorldStep(CUiDriver& driver, const std::string& verb, const std::string& arg);
  void Capture(const std::string& name, bool golden);
  // The post-effect choice of a post: step on the running game's visuals
  // (every frame: a new game makes its visual main anew).
  void ApplyWorldPost();
  // The running game's sums once per new step (deterministic runs).
  void RecordSums();
  // A run: step's steps, on the frame loop's thread once the script yields.
  void RunGameSteps();
  // Calls of a game-data command seen so far (by name, "DoCmdPlayerQuit").
  int CommandCount(const std::string& name) const;
  std::string Out(const std::string& file) const { return m_options.outFolder + "/" + file; }
  // Processes of one test share the folder above their output folders: a
  // signal is a file there.
  std::string SignalPath(const std::string& name) const { return m_options.outFolder + "/../" + name + ".signal"; }

  SAcceptanceOptions m_options;
  std::vector<std::string> m_steps;
  std::unique_ptr<CUiScriptRunner> m_runner;
  // The runner's driver while it plays; it follows the window of each
  // application cycle (a restart makes a new one).
  CUiDriver* m_driver = nullptr;
  std::unique_ptr<CProbe> m_probe;
  std::unique_ptr<CTestCommandsRecorder> m_commands;
  CAcceptanceClock m_clock;
  // The frame step of a deterministic run, in milliseconds of the clock
  // (25 frames a second until the script says otherwise).
  int64_t m_frameMs = 40;
  std::string m_sums;
  uint32_t m_lastSumStep = 0;
  // run:N[=same] asked by the script: the step to stop at, and whether the
  // steps must match those that earlier runs recorded.
  struct SRunRequest {
    uint32_t to = 0;
    bool same = false;
  };
  std::optional<SRunRequest> m_runRequest;
  // Each step's sums as the run: steps recorded them, by step (any game of
  // the program: a loaded savegame's steps meet its own game's here).
  std::map<uint32_t, SReplaySums> m_stepSums;
  // Wall time of the frames while a game runs (reported, never compared).
  int64_t m_lastFrameNs = 0;
  int64_t m_gameFrameNs = 0;
  int64_t m_longestFrameNs = 0;
  int m_gameFrames = 0;
  CAppMB2* m_app = nullptr;
  // The last order on the ground: its point and the ordered figures with
  // their distances from it when it was given; the local player's workers
  // when the last entity was selected.
  float m_orderX = 0.0f;
  float m_orderZ = 0.0f;
  std::vector<std::pair<SGdEntityRef, float>> m_ordered;
  size_t m_workersAtSelection = 0;
  // Where the last aim put the pointer.
  float m_aimX = 0.0f;
  float m_aimY = 0.0f;
  bool m_aimed = false;
  // The health of each construction site when the script first saw it.
  std::map<uint32_t, float> m_siteHealth;
  // A capture the script asked for, taken by the loop side before the next step.
  std::string m_captureName;
  bool m_captureGolden = false;
  bool m_escapeSeen = false;
  enum class EWorldPost { Asis, Plain, Off };
  EWorldPost m_worldPost = EWorldPost::Asis;
  // Where the last camera condition found the camera (for its failure).
  std::string m_lastCamera;
  // The camera's bounds (a bit each) when the current step first asked, -1 before.
  int m_stepCameraBounds = -1;
  // A widget's background colour when the current step first asked, -1 before.
  int64_t m_stepColour = -1;
  bool m_quitPosted = false;
  bool m_completed = false;
  std::string m_failure;
  std::vector<std::string> m_goldenMismatches;
};
