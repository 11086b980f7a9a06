#include "snd/SndMain.h"

#include "snd/SndMusicManager.h"
#include "snd/SndVolumeControl.h"

CSndCrossFadeTable::CSndCrossFadeTable(const std::string& /*path*/) { m_fades.fill(kDefaultFade); }

CSndMain::CSndMain()
    : m_music(std::make_unique<CSndMusicManager>(*this)), m_volumes(std::make_unique<CSndVolumeControl>()) {}

CSndMain::~CSndMain() = default;

void CSndMain::Startup(const SSndStartupParams& params, const CSndCrossFadeTable& fades) {
  m_params = params;
  m_fades = fades.GetAll();
  m_started = true;
  Record("Startup");
}

void CSndMain::Shutdown() {
  if (!m_started) return;
  m_started = false;
  Record("Shutdown");
}

void CSndMain::Update() { ++m_updates; }

void CSndMain::Pause(uint32_t reasons) {
  m_pauseReasons |= reasons;
  Record("Pause " + std::to_string(reasons));
}

void CSndMain::Resume(uint32_t reasons) {
  m_pauseReasons &= ~reasons;
  Record("Resume " + std::to_string(reasons));
}

uint32_t CSndMain::PlaySound2D(const std::string& file, int32_t /*loops*/) {
  Record("PlaySound2D " + file);
  return 0;
}
