#pragma once
// The minimap's picture of the terrain: land in the terrain's colours shaded
// by its slope, water and blocked ground in two fixed colours. The top row
// of the picture is the far end of the map (the largest z).

#include <cstdint>
#include <memory>

// What the painter reads of the terrain at height-field cells.
class IVisMinimapTerrainSource {
 public:
  virtual ~IVisMinimapTerrainSource() = default;
  virtual float GetHeight(float x, float z) const = 0;
  // The unit normal at an integer cell.
  virtual void GetNormal(int32_t x, int32_t z, float (&out)[3]) const = 0;
  // Red, green, blue in 0-1.
  virtual void GetColour(float x, float z, float (&out)[3]) const = 0;
  // The world's cell flags; bits 0 and 1 mark blocked ground.
  virtual uint8_t GetCellFlags(int32_t x, int32_t z) const = 0;
};

class CVisMinimapTerrainPainter {
 public:
  static constexpr uint32_t kBlockedColour = 0xFF122531;  // 18, 37, 49
  static constexpr uint32_t kWaterColour = 0xFF1D316E;    // 29, 49, 110

  struct SRect {
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
  };

  // Width and height of the height field in cells; 0 when there is none.
  CVisMinimapTerrainPainter(const IVisMinimapTerrainSource* terrain, float waterLevel, uint32_t width, uint32_t height);

  void SetLightDirection(float x, float y, float z);

  // Paints the rectangle of 32-bit texels (rows `pitch` texels apart). The
  // rectangle is first filled with the fill byte; a terrain without a height
  // field leaves it so (there is nothing to sample), as does a rectangle
  // outside the texels or a zero light direction.
  void Paint(uint32_t* texels, uint32_t pitch, uint32_t rows, const SRect& rect, uint8_t fill) const;

  // The colour of one sample: flagged ground is blocked even under water.
  uint32_t SampleColour(float x, float z) const;

 private:
  const IVisMinimapTerrainSource* m_terrain;
  float m_light[3] = {0.0f, 0.0f, 0.0f};
  uint32_t m_width;
  uint32_t m_height;
  float m_waterLevel;
};

class CDspTexturedMaterial;
class CGdWorld;
class CTrnMain;
class CVisMain;

// The painter's view of a running game: the world's height field and cell
// flags, the terrain's ground colours (white without a terrain view).
class CVisMinimapWorldTerrain : public IVisMinimapTerrainSource {
 public:
  CVisMinimapWorldTerrain(const CGdWorld& world, const CTrnMain* terrain) : m_world(world), m_terrain(terrain) {}
  float GetHeight(float x, float z) const override;
  void GetNormal(int32_t x, int32_t z, float (&out)[3]) const override;
  void GetColour(float x, float z, float (&out)[3]) const override;
  uint8_t GetCellFlags(int32_t x, int32_t z) const override;

 private:
  const CGdWorld& m_world;
  const CTrnMain* m_terrain;
};

// The minimap's terrain: a material over a new 256 x 256 texture (owned by
// the material) with the picture painted into the inclusive texel rectangle
// and the rest filled white. Null without a game world or a lockable texture.
std::unique_ptr<CDspTexturedMaterial> VisCreateMinimapTerrainMaterial(const CVisMain& vis, const int32_t (&texels)[4]);
// The minimap's fog layer: the terrain's coverage texture (not owned; a
// texture the material owned is deleted) and 1 - the coverage's fade.
void VisApplyMinimapFogOfWar(const CVisMain& vis, CDspTexturedMaterial& material);
