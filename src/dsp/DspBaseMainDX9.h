#pragma once
// The display driver as the application frame drives it: one per process,
// created with the window; it brings up the device in the chosen display mode,
// brackets every frame, presents it, and survives lost devices by resets.
//
// This driver keeps the settings and draws nothing; presenting only paces the
// frames as a vertical sync would. The renderer takes its place later.

#include <chrono>
#include <cstdint>

#include "base/HwDatabase.h"

namespace plat {
class CWindow;
}

class CDspBaseMainDX9 {
 public:
  // Display format codes of the device.
  static constexpr uint32_t kFormatX8R8G8B8 = 2;

  CDspBaseMainDX9(plat::CWindow* window, uint32_t maxShader);
  virtual ~CDspBaseMainDX9();
  CDspBaseMainDX9(const CDspBaseMainDX9&) = delete;
  CDspBaseMainDX9& operator=(const CDspBaseMainDX9&) = delete;

  // Creates the device for the window in the given mode (refresh 0: any; in a
  // window the desktop's). Returns 0 on failure, else 1.
  virtual int CreateDevice(uint32_t format, uint32_t width, uint32_t height, uint32_t refreshRate,
                           uint32_t fullscreen);
  // Remembers the gamma and applies it to the device when there is one.
  virtual void SetGamma(float gamma);
  float GetGamma() const { return m_gamma; }
  // False while there is no device or it is lost; resets a lost device when it
  // can be reset (and says so through `reset`); true when drawing may start.
  virtual bool GetValidDevice(bool& reset);
  // Ends the frame and presents it; 0 when the device was lost meanwhile.
  virtual int EndFrame();
  // A window's client size changed: the device follows it.
  virtual void OnWindowResized();

  // The adapter record taken when the driver was created.
  const SHwAdapterInfo& GetAdapterInfo(uint32_t adapter) const;

  bool HasDevice() const { return m_hasDevice; }
  uint32_t GetMaxShader() const { return m_maxShader; }
  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  uint32_t GetRefreshRate() const { return m_refreshRate; }
  uint32_t IsFullscreen() const { return m_fullscreen; }
  uint64_t GetFrameCounter() const { return m_frameCounter; }
  uint32_t GetResetCount() const { return m_resetCount; }

  // Loses the device, as a screen-mode change or a locked desktop does.
  void LoseDevice() { m_lost = true; }

  // The adapter the next drivers report instead of the host's (null: the
  // host's), and whether their device creation fails.
  static void SetAdapterOverride(const SHwAdapterInfo* adapter);
  static void SetDeviceCreationFails(bool fails);

 private:
  plat::CWindow* m_window;
  uint32_t m_maxShader;
  SHwAdapterInfo m_adapter;
  float m_gamma = 1.0f;
  bool m_hasDevice = false;
  bool m_lost = false;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint32_t m_refreshRate = 0;
  uint32_t m_fullscreen = 0;
  uint64_t m_frameCounter = 0;
  uint32_t m_resetCount = 0;
  std::chrono::steady_clock::time_point m_nextPresent{};
};

// Creates the display driver of kind 0 unless one exists; other kinds create
// nothing. True when a driver exists afterwards.
bool CreateDisplayDriver(uint32_t kind, plat::CWindow* window, uint32_t maxShader);
void DestroyDisplayDriver();
// The driver, or null.
CDspBaseMainDX9* GetDisplayDriver();
