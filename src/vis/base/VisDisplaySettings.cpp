#include "vis/base/VisDisplaySettings.h"

#include <algorithm>
#include <climits>

#include "dsp/DspBaseMain.h"
#include "dsp/DspTexture.h"

namespace {

// The render settings: with a display main, its enabled settings, since
// they are what the terrain and the materials read (a feature the device
// lacks stays off); without one (tests, headless), kept here.
class CVisLocalDisplaySettings final : public IVisDisplaySettings {
 public:
  SVisRenderSettings GetRenderSettings() const override {
    SVisRenderSettings s = m_settings;
    if (const CDspBaseMain* display = GetDisplayDriver()) {
      const SDspSettings& enabled = display->GetEnabledSettings();
      s.flags = enabled.features;
      s.textureSizeBias = enabled.textureDetailBias;
      s.shadowMapFilter = static_cast<uint32_t>(enabled.shadowFilterMode);
      s.waterQuality = static_cast<uint32_t>(enabled.waterQuality);
    }
    return s;
  }
  void ApplyRenderSettings(const SVisRenderSettings& settings) override {
    m_settings = settings;
    if (CDspBaseMain* display = GetDisplayDriver()) {
      SDspSettings request = display->GetEnabledSettings();
      request.features = settings.flags;
      request.textureDetailBias = settings.textureSizeBias;
      request.shadowFilterMode = static_cast<int32_t>(std::min<uint32_t>(settings.shadowMapFilter, INT32_MAX));
      request.waterQuality = static_cast<int32_t>(std::min<uint32_t>(settings.waterQuality, INT32_MAX));
      display->ApplySettings(request);
    }
  }
  // The gamma ramp is the display's: without one there is nothing to set.
  void SetGamma(float gamma) override {
    if (CDspBaseMain* display = GetDisplayDriver()) display->SetGamma(gamma);
  }
  // Every loaded texture anew at the display's present detail bias.
  void ReloadAllTextures() override {
    if (CDspBaseTextures* textures = CDspBaseTextures::Get()) textures->ReloadAllTextures();
  }
  // The display's back buffer; without a display (tests, headless) a
  // 1024 x 768 stand-in.
  void GetBackBufferSize(uint32_t& width, uint32_t& height) const override {
    width = 1024;
    height = 768;
    if (CDspBaseMain* display = GetDisplayDriver()) {
      uint32_t w = 0, h = 0;
      display->GetBackBufferSize(w, h);
      if (w != 0 && h != 0) {
        width = w;
        height = h;
      }
    }
  }

 private:
  SVisRenderSettings m_settings;
};


}  // namespace

// The stand-in lives as long as the process; what is installed is the
// app's or a test's and outlives its installation.
IVisDisplaySettings* CVisDisplaySettings::s_installed = nullptr;

void CVisDisplaySettings::Install(IVisDisplaySettings* display) { s_installed = display; }

IVisDisplaySettings* CVisDisplaySettings::Get() {
  static CVisLocalDisplaySettings local;
  return s_installed ? s_installed : &local;
}

bool VisFogOfWarDisplayed() {
  return (CVisDisplaySettings::Get()->GetRenderSettings().flags & kVisFlagFOWDisplay) != 0;
}
