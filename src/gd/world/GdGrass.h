#pragma once
// The map's grass as the simulation keeps it: three layers with their blade
// settings and a density byte per 4 x 4 world cells each, and a stencil bit
// per world cell where grass may grow. The visual grass draws from it.

#include <cstdint>
#include <string>

#include "gd/world/GdBitGrid.h"
#include "gd/world/GdByteGrid.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

struct SGdGrassLayer {
  std::string BladeTextureFilename;
  uint32_t LayerValue = 0;
  float Width = 0.0f;
  float HeightScale = 0.0f;
  float HeightVariance = 0.0f;
  float WindWobbelRadius = 0.0f;
  float WindWobbelSpeed = 0.0f;
  float WindLuminanceModulator = 0.0f;
  float ColorVariance = 0.0f;
  float LuminanceFactorMin = 0.0f;
  float LuminanceFactorMax = 0.0f;
  float BladeColorRed = 1.0f;
  float BladeColorGreen = 0.0f;
  float BladeColorBlue = 1.0f;
  float BladeColorWeightUpper = 1.0f;
  float BladeColorWeightLower = 0.0f;

  // The settings of a layer of new grass.
  static SGdGrassLayer MakeDefault();
  bool operator==(const SGdGrassLayer&) const = default;
};

class CGdGrass {
 public:
  static constexpr uint32_t kLayerCount = 3;
  static constexpr uint8_t kVersion = 4;
  // World cells per density cell along each axis.
  static constexpr uint32_t kDensityCell = 4;

  // New grass for a map of x × y world cells: grass may grow everywhere, no
  // density, default layers.
  CGdGrass(uint32_t sizeX, uint32_t sizeY);
  // A stored record of versions 1 to 4.
  explicit CGdGrass(CBaseStreamInput& in);
  virtual ~CGdGrass() = default;

  virtual void Dump(CBaseStreamTextOutput& out) const;
  virtual void ComputeChecksum(CBaseStreamOutput& out) const;
  // Writes version 4.
  virtual void Save(CBaseStreamOutput& out) const;

  SGdGrassLayer GetLayer(uint32_t index) const { return m_layers[index]; }
  void SetLayer(uint32_t index, const SGdGrassLayer& layer) { m_layers[index] = layer; }
  CGdByteGrid& GetDensityGrid(uint32_t index) { return m_density[index]; }
  const CGdByteGrid& GetDensityGrid(uint32_t index) const { return m_density[index]; }
  CGdBitGrid& GetStencil() { return m_stencil; }
  const CGdBitGrid& GetStencil() const { return m_stencil; }

 private:
  SGdGrassLayer m_layers[kLayerCount];
  CGdByteGrid m_density[kLayerCount];
  CGdBitGrid m_stencil;
};
