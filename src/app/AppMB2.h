#pragma once
// The game's application: reads the "Application" settings, starts the
// process-wide services of a cycle and runs the pre-game shell, the root of
// everything the player sees.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DspApplication.h"
#include "snd/SndDevice.h"

class CPGMain;
class CUIDialog;
class CUIDspDrawSurfaceInstall;
struct SHwDeferredQuestion;
enum EMessageBoxResult : int32_t;

struct SAppSettings {
  // The smallest screen the interface can be laid out on.
  static constexpr uint32_t kMinScreenWidth = 640;
  static constexpr uint32_t kMinScreenHeight = 480;

  uint32_t screenRefresh = 0;
  uint32_t maxShader = 0;
  int32_t fullscreen = 1;
  uint32_t screenHeight = 0;
  uint32_t screenWidth = 0;

  // Reads the keys of section "Application", writing the missing ones. A
  // screen size outside what the display offers (from the smallest the
  // interface takes to the display's largest mode) would end every start or
  // give an unusable window: it is replaced by the default, the desktop's
  // size, with a warning naming "config.xml"; the file keeps what it holds.
  static SAppSettings Read();
};

class CAppMB2 : public CDspApplication {
 public:
  static constexpr uint32_t kBuildNumber = 85918;

  // `commandLine` and `restarted` go to the shell.
  CAppMB2(const std::string& commandLine, uint32_t restarted);
  ~CAppMB2() override;

  void Update() override;
  void Render() override;
  bool CreateShell() override;
  void DestroyShell() override;
  plat::LResult OnWindowMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam) override;
  std::u16string GetTitle() const override { return u"Mythbinder 2"; }
  void OnActivate(bool active) override;
  void OnDeviceRestored() override;
  bool IsShellActive() const override;

  CPGMain* GetShell() const { return m_shell; }

  // After this many updates the application asks to quit (0: never).
  void SetFrameLimit(uint64_t frames) { m_frameLimit = frames; }
  void SetSoundDevice(ESndDevice device) { m_soundDevice = device; }
  // Called at the end of every update (diagnostics and tests).
  void SetFrameHook(std::function<void(CAppMB2&)> hook) { m_frameHook = std::move(hook); }
  uint64_t GetFrameCount() const { return m_frames; }
  // The start-up check's questions that no platform dialog could ask: put
  // to the player with the game's own box, one after the other, from the
  // first frame whose desktop is up with no intro playing.
  void SetDeferredQuestions(std::vector<SHwDeferredQuestion> questions);

 private:
  CAppMB2(const SAppSettings& settings, const std::string& commandLine, uint32_t restarted);
  void AskDeferredQuestion();
  void OnDeferredAnswer(CUIDialog* dialog, EMessageBoxResult result);

  CPGMain* m_shell = nullptr;
  ESndDevice m_soundDevice = ESndDevice::Default;
  // The interface draws through the display main while the shell lives.
  std::unique_ptr<CUIDspDrawSurfaceInstall> m_uiSurface;
  std::string m_commandLine;
  uint32_t m_shellRestarted;
  uint64_t m_frames = 0;
  uint64_t m_frameLimit = 0;
  std::function<void(CAppMB2&)> m_frameHook;
  std::vector<SHwDeferredQuestion> m_deferred;
  bool m_asking = false;
};
