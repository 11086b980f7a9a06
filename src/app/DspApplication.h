#pragma once
// Base of the application object: owns the one window of the process, its
// message handling and the frame loop, and brings the display driver and the
// input devices up and down around a run. The game fills in the per-frame
// update, the drawing and the shell through the virtual operations.

#include <cstdint>
#include <string>

#include "dsp/DspBaseMain.h"
#include "platform/window/WindowMessages.h"

class CDspApplication {
 public:
  // Results of the frame loop and the pump.
  static constexpr int kRunQuit = 0;
  static constexpr int kRunContinue = 1;
  static constexpr int kRunRestart = 2;
  static constexpr int kRunNoDevice = -1;

  // The refresh rate only counts in full screen. A width or height of 0 takes
  // the desktop mode of the first display (its refresh rate too).
  CDspApplication(uint32_t width, uint32_t height, int fullscreen, uint32_t maxShader, uint32_t refreshRate);
  virtual ~CDspApplication();
  CDspApplication(const CDspApplication&) = delete;
  CDspApplication& operator=(const CDspApplication&) = delete;

  // The application object, or null.
  static CDspApplication* GetCurrent();

  // The device the display main draws with (before Create).
  void SetDisplayDevice(const SDspDeviceChoice& device) { m_displayDevice = device; }

  // Opens the window (hidden) and creates the input devices and the display
  // main: 1, or -1 when the window cannot be created.
  int Create(uint32_t restarted);
  // Creates the display device, shows the window and runs the frame loop,
  // then tears the cycle's objects down: the loop's result (0 quit, 2 restart,
  // 1 no shell), or -1 when the display device cannot be created.
  int Run();
  // One frame per pass until the pump says otherwise.
  int MainLoop();
  // Handles the queued messages and draws the frame: 1 go on, 0 quit, 2 restart.
  int PumpMessages();

  virtual void Update() {}
  virtual void Render() {}
  virtual bool CreateShell() { return true; }
  virtual void DestroyShell() {}
  virtual plat::LResult OnWindowMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam);
  virtual std::string GetName() const { return "Tallowen Application"; }
  virtual std::u16string GetTitle() const { return u"Tallowen Application"; }
  virtual int GetIconId() const { return -1; }
  virtual void OnActivate(bool active);
  virtual void OnDisplayChange();
  virtual void OnDeviceRestored() {}
  // True while the shell has work that must go on in the background (network,
  // matchmaking): the loop then keeps updating while the window is inactive.
  virtual bool IsShellActive() const { return false; }

  plat::CWindow* GetWindow() const { return m_window; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  uint32_t GetRefreshRate() const { return m_refreshRate; }
  uint32_t IsWideScreen() const { return m_wideScreen; }
  uint32_t IsFullscreen() const { return m_fullscreen; }
  uint32_t IsRestarted() const { return m_restarted; }
  bool IsActive() const { return m_active != 0; }
  bool IsRunning() const { return m_running != 0; }
  bool IsCreated() const { return m_created != 0; }
  const plat::SRect& GetClientRect() const { return m_clientRect; }
  float GetSavedGamma() const { return m_savedGamma; }

 protected:
  // Windowed: sizes the window to the stored client rectangle at its place.
  void ApplyWindowRect();
  // Windowed: re-reads the rectangles; a client size other than the one the
  // window was made with is taken back (the window is of a fixed size), and
  // the device and the input devices hear of a new client size.
  void OnSize();

 private:
  static plat::LResult WindowProcThunk(plat::CWindow* window, uint32_t message, plat::WParam wParam,
                                       plat::LParam lParam);
  plat::LResult OnActivateApp(bool active);
  void ReadRects();
  // Deletes what Create made, where Run did not.
  void DestroyWindowObjects();

  uint32_t m_restarted = 0;
  int32_t m_width;
  int32_t m_height;
  uint32_t m_wideScreen = 0;
  plat::CWindow* m_window = nullptr;
  uint32_t m_style = 0;
  plat::SRect m_windowRect;
  plat::SRect m_clientRect;
  uint32_t m_active = 0;
  uint32_t m_closeRequested = 0;
  uint32_t m_fullscreen;
  uint32_t m_maxShader;
  uint32_t m_refreshRate;
  float m_savedGamma = 1.0f;
  SDspDeviceChoice m_displayDevice;
  uint8_t m_running = 0;
  uint8_t m_created = 0;
};
