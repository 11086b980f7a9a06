#pragma once
// The terrain's sun shadow laid on the water grid: one texel per cell
// corner whose alpha is the light the terrain lets through there, so that
// the water and lava passes shade their surfaces from grid x and z with a
// scale and an offset. The terrain's own map lies in the sun's frame; this
// one is resampled from its last complete computation, a budget of texels a
// frame, and uploaded whole when a sweep ends.

#include <cstdint>
#include <memory>
#include <vector>

class CDspTexture;
class CTrnMain;
struct SVisSceneContext;

class CVisWaterShadow {
 public:
  static constexpr uint32_t kTexelsPerFrame = 4096;

  CVisWaterShadow();
  ~CVisWaterShadow();
  CVisWaterShadow(const CVisWaterShadow&) = delete;
  CVisWaterShadow& operator=(const CVisWaterShadow&) = delete;

  // Continues the sweep (a new one starts when the terrain's sun shadow
  // completed another computation) and hands the texture and its record to
  // the scene context once it holds a sweep. Null terrain: none.
  void Update(CTrnMain* terrain, SVisSceneContext& context);
  // The light bytes of the last complete sweep, row by row (tests).
  const std::vector<uint8_t>& GetLight() const { return m_light; }
  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  CDspTexture* GetTexture() const { return m_texture.get(); }

 private:
  void Upload();

  const CTrnMain* m_terrain = nullptr;
  uint32_t m_width = 0, m_height = 0;
  uint32_t m_source = ~0u;  // the computation the sweep resamples
  uint32_t m_next = 0;      // next texel of the sweep
  bool m_sweeping = false;
  bool m_ready = false;
  std::vector<uint8_t> m_pending;
  std::vector<uint8_t> m_light;
  std::unique_ptr<CDspTexture> m_texture;
};
