#pragma once
// The display's render settings as the visual world sees them: what the
// visual main copies, edits and applies, and what the rooms below it read
// (the fog-of-war display, the sky dome). One place holds where they go.

#include <cstdint>

// The display's render settings the visual main copies, edits and applies.
struct SVisRenderSettings {
  uint32_t flags = 0;
  float textureSizeBias = -1.0f;
  uint32_t passThrough = 0;
  uint32_t shadowMapFilter = 0;
  uint32_t waterQuality = 2;
};

// The render-settings flags the visual main controls.
enum : uint32_t {
  kVisFlagLighting = 0x01,
  kVisFlagFog = 0x02,
  kVisFlagShadowMap = 0x04,
  kVisFlagShadowObjects = 0x08,
  kVisFlagFOWDisplay = 0x10,
  kVisFlagGlow = 0x20,
  kVisFlagAutoExposure = 0x80,
  kVisFlagSkyDome = 0x100,
  kVisFlagGrass = 0x200,
};

// Where the render settings go: the display main in the game, a recording
// stand-in in tests. Applying masks the flags with what the device offers.
class IVisDisplaySettings {
 public:
  virtual ~IVisDisplaySettings() = default;
  virtual SVisRenderSettings GetRenderSettings() const = 0;
  virtual void ApplyRenderSettings(const SVisRenderSettings& settings) = 0;
  virtual void SetGamma(float gamma) = 0;
  virtual void ReloadAllTextures() = 0;
  // Back-buffer size for the screen targets.
  virtual void GetBackBufferSize(uint32_t& width, uint32_t& height) const = 0;
};

// Where the render settings go, for the whole visual layer: the display
// main's in the game (the app installs it), else a stand-in that keeps
// them and reads the display driver when there is one.
class CVisDisplaySettings {
 public:
  // Null goes back to the stand-in.
  static void Install(IVisDisplaySettings* display);
  // Never null.
  static IVisDisplaySettings* Get();

 private:
  static IVisDisplaySettings* s_installed;
};

// Whether the fog of war is drawn (the render settings' flag).
bool VisFogOfWarDisplayed();
