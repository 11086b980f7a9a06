#pragma once
// The terrain view of the visual world: hands views and draw parameters to
// the terrain main and keeps the display mode, grass flag and anisotropy the
// visual main sets. Until the terrain main joins, it keeps the settings only.

#include <cstdint>

class CVisTerrain {
 public:
  CVisTerrain() = default;
  virtual ~CVisTerrain() = default;

  // 0, 1 or 2; the terrain data re-applies its settings.
  void SetDisplayMode(uint32_t mode) { m_displayMode = mode; }
  uint32_t GetDisplayMode() const { return m_displayMode; }
  void SetGrassFlag(bool on) { m_grass = on ? 1 : 0; }
  bool GetGrassFlag() const { return m_grass != 0; }
  void SetAnisotropy(uint32_t value) { m_anisotropy = value; }
  uint32_t GetAnisotropy() const { return m_anisotropy; }
  void SetTransition(bool on) { m_transition = on ? 1 : 0; }
  bool GetTransition() const { return m_transition != 0; }

 private:
  uint32_t m_displayMode = 0;
  uint32_t m_grass = 0;
  uint32_t m_anisotropy = 4;
  uint32_t m_transition = 0;
};
