#pragma once
// The sky's radiance over the upper hemisphere as a latitude-longitude table,
// computed a few rows a frame under a cycle budget. Three sky slots form a
// ring: one is being computed while the two before it hold complete tables,
// and every reader (the dome's two textures, Sample, Blend) interpolates
// between those by the progress of the one in course, so the sky changes
// smoothly, one generation behind its input.
//
// Rows crowd towards the horizon: row r stands for the elevation
// s((r + 0.5) / height) x pi/2 with s(t) = t|t|; column c for the azimuth
// (c + 0.5) / width x 2 pi. Texels hold a shared multiplier in alpha:
// channel = 4 x alpha^2 x colour^2, so radiances up to 4 fit in 8 bits.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/GeoVector3.h"
#include "trn/TrnSkyParameters.h"

class CDspDynamicTexture;
class CDspTexturedMaterial;

class CTrnSkyRadianceMap {
 public:
  static constexpr float kMaxRadiance = 3.995f;
  static constexpr uint64_t kFrameBudget = 500000;
  static constexpr uint64_t kForcedBudget = 1000000;

  CTrnSkyRadianceMap();
  ~CTrnSkyRadianceMap();
  CTrnSkyRadianceMap(const CTrnSkyRadianceMap&) = delete;
  CTrnSkyRadianceMap& operator=(const CTrnSkyRadianceMap&) = delete;

  // width: azimuth samples, a power of two; height: elevation rows.
  void Init(uint32_t width, uint32_t height);
  // Continues the generation in course for at most `budget` cycles of the
  // installed cycle counter; at least one row per call.
  void Generate(uint64_t budget);
  // Uploads the table just completed and starts the next from sky.
  void Finish(const STrnSkyParameters& sky, float scale, float slotScale);
  // True when a Finish with these inputs, and the generation after it,
  // would change nothing anyone reads: none runs, all three slots were
  // completed from exactly these inputs, and both textures hold their
  // uploads since the display's last reset. The map then stays as it is.
  bool Holds(const STrnSkyParameters& sky, float scale, float slotScale) const;
  // The sky interpolated between the two complete snapshots, derived.
  void Blend(STrnSkyParameters& result) const;
  // Radiance for an azimuth (atan2(z, x)) and an elevation, in radians.
  CGeoVector3 Sample(float azimuth, float elevation) const;

  // The texel of a radiance (alpha in the top byte, then red, green, blue).
  static uint32_t Encode(const CGeoVector3& radiance);
  // Direction of the centre of a cell.
  CGeoVector3 CellDirection(uint32_t row, uint32_t column) const;

  bool IsGenerating() const { return m_generating != 0; }
  uint32_t GetRowsDone() const { return m_rowsDone; }
  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }
  uint32_t GetCurrentSlot() const { return m_currentSlot; }
  // The newer (p) and older (1 - p) complete snapshots.
  uint32_t NewerSlot() const { return (m_currentSlot + 2) % 3; }
  uint32_t OlderSlot() const { return (m_currentSlot + 1) % 3; }
  float GetProgress() const;
  float GetSlotScale(uint32_t slot) const { return m_slotScale[slot]; }
  // Generations completed since Init.
  uint32_t GetGenerations() const { return m_generations; }
  const STrnSkyParameters& GetSlot(uint32_t slot) const { return m_slots[slot]; }
  const float* GetBuffer(uint32_t slot) const { return m_buffers[slot].data(); }
  // The dome's material: first texture the older upload, second the newer.
  CDspTexturedMaterial* GetMaterial() const { return m_material.get(); }

 private:
  void ComputeRow(uint32_t row);
  static uint32_t DeviceResets();

  STrnSkyParameters m_slots[3];
  uint32_t m_generating = 0;
  uint32_t m_currentSlot = 0;
  uint32_t m_textureToggle = 0;
  float m_generationScale = 1.0f;
  uint32_t m_rowsDone = 0;
  std::vector<float> m_buffers[3];
  float m_slotScale[3] = {1.0f, 1.0f, 1.0f};
  // What each slot's table was computed from, for Holds.
  float m_slotGenerationScale[3] = {1.0f, 1.0f, 1.0f};
  bool m_slotComplete[3] = {false, false, false};
  // The display's reset count at each texture's last upload (dynamic
  // textures come back empty from a reset).
  bool m_textureUploaded[2] = {false, false};
  uint32_t m_textureResets[2] = {0, 0};
  uint32_t m_generations = 0;
  std::unique_ptr<CDspDynamicTexture> m_textures[2];
  std::unique_ptr<CDspTexturedMaterial> m_material;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  uint32_t m_widthMask = 0;
  float m_columnsPerRadian = 0.0f;
  float m_maxRow = 0.0f;
};
