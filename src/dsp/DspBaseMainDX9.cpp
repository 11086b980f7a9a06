/*
 * Keeps the state of a display device without drawing. The factory functions own the single
 * driver, CreateDevice records the mode, and a frame runs from GetValidDevice to EndFrame, which
 * paces it. A loss only sets a flag, which the next GetValidDevice clears while reporting a reset.
 * The adapter override is copied when a driver is constructed, but the failure switch is read at
 * each CreateDevice.
 */
#include "dsp/DspBaseMainDX9.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "base/DbgLogger.h"
#include "platform/window/Window.h"

namespace {

CDspBaseMainDX9* g_driver = nullptr;
std::optional<SHwAdapterInfo> g_adapterOverride;
bool g_creationFails = false;

// Frames are paced to this rate, as a vertical sync would.
constexpr auto kFramePeriod = std::chrono::microseconds(1000000 / 60);

SHwAdapterInfo HostAdapter() {
  SHwAdapterInfo a;
  a.description = std::string("Generic display (") + plat::GetVideoDriverName() + ")";
  a.deviceName = "display0";
  return a;
}

}  // namespace

CDspBaseMainDX9::CDspBaseMainDX9(plat::CWindow* window, uint32_t maxShader)
    : m_window(window), m_maxShader(maxShader), m_adapter(g_adapterOverride ? *g_adapterOverride : HostAdapter()) {}

CDspBaseMainDX9::~CDspBaseMainDX9() {
  if (m_hasDevice && m_fullscreen && m_window) m_window->SetFullscreen(false, 0, 0, 0);
}

int CDspBaseMainDX9::CreateDevice(uint32_t format, uint32_t width, uint32_t height, uint32_t refreshRate,
                                  uint32_t fullscreen) {
  if (g_creationFails || !m_window || format != kFormatX8R8G8B8 || width == 0 || height == 0) return 0;
  // The window switches first and the members follow only on success, so a failed call leaves the
  // recorded mode and device state as they were.
  if (fullscreen && !m_window->SetFullscreen(true, width, height, refreshRate)) return 0;
  m_width = width;
  m_height = height;
  m_refreshRate = refreshRate;
  m_fullscreen = fullscreen;
  m_hasDevice = true;
  m_lost = false;
  CDbgLogger::Instance()->LogFormatted(kLogInfo, "Create Device", "Adapter: %s, driver version %s",
                                       m_adapter.description.c_str(), m_adapter.driverVersion.ToString().c_str());
  return 1;
}

void CDspBaseMainDX9::SetGamma(float gamma) { m_gamma = gamma; }

bool CDspBaseMainDX9::GetValidDevice(bool& reset) {
  reset = false;
  if (!m_hasDevice) return false;
  if (m_lost) {
    // A lost device can be reset on the next try.
    m_lost = false;
    ++m_resetCount;
    reset = true;
  }
  return true;
}

int CDspBaseMainDX9::EndFrame() {
  ++m_frameCounter;
  const auto now = std::chrono::steady_clock::now();
  if (m_nextPresent > now) std::this_thread::sleep_until(m_nextPresent);
  // Counted from the later of now and the old deadline: a frame in time keeps the steady grid, a
  // late one starts it anew instead of rushing to catch up. With the deadline at 100 ms, now at 90
  // gives 116.666 and now at 130 gives 146.666.
  m_nextPresent = std::max(now, m_nextPresent) + kFramePeriod;
  return m_lost ? 0 : 1;
}

void CDspBaseMainDX9::OnWindowResized() {
  // In fullscreen the size stays the one given to CreateDevice.
  if (!m_hasDevice || m_fullscreen || !m_window) return;
  const plat::SRect client = m_window->GetClientRect();
  m_width = static_cast<uint32_t>(client.Width());
  m_height = static_cast<uint32_t>(client.Height());
  ++m_resetCount;
}

const SHwAdapterInfo& CDspBaseMainDX9::GetAdapterInfo(uint32_t /*adapter*/) const { return m_adapter; }

void CDspBaseMainDX9::SetAdapterOverride(const SHwAdapterInfo* adapter) {
  if (adapter) g_adapterOverride = *adapter;
  else g_adapterOverride.reset();
}

void CDspBaseMainDX9::SetDeviceCreationFails(bool fails) { g_creationFails = fails; }

bool CreateDisplayDriver(uint32_t kind, plat::CWindow* window, uint32_t maxShader) {
  // A further call keeps the existing driver, ignores the new window and shader limit, and still
  // returns true.
  if (kind == 0 && !g_driver) g_driver = new CDspBaseMainDX9(window, maxShader);
  return g_driver != nullptr;
}

void DestroyDisplayDriver() {
  delete g_driver;
  g_driver = nullptr;
}

CDspBaseMainDX9* GetDisplayDriver() { return g_driver; }
