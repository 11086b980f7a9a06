#pragma once
// The sea of a map: one water surface at the map's water level over every
// part of the map whose ground dips below it, continued far beyond the map's
// edges to the horizon. Its grid is fine over the map and a band around it,
// coarser in a ring and coarsest in one far ring; triangles over dry land
// inside the map are left out. The render passes draw it with the water
// material; as the world's default water it lends its level and wave set to
// what lies over open sea.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dsp/DspTemplateMesh.h"
#include "dsp/drw/DrwNode.h"
#include "mtl/MtlWater.h"
#include "mtl/MtlWaterParameters.h"
#include "vis/view/VisWaterVertex.h"

class CDspView;
class CGeoCamera;
class CGdIdAdministration;
class CGdWorld;
class CTrnHeightField;
struct SDspDrawParams;

class CVisOcean final : public CDrwNode, public CMtlWaterParametersProvider {
 public:
  static constexpr float kDefaultLevel = 5.0f;
  static constexpr const char* kDefaultSet = "Ocean1";
  // The depth bias and slope-scaled bias of the wireframe pass (-2^-15, -2^-13).
  static constexpr float kExtraPassBias = -3.0517578e-05f;
  static constexpr float kExtraPassSlopeBias = -0.00012207031f;

  // `world` gives the heights and the lakes' cells (null: flat ground at 0,
  // no lakes); while `ids` is in the map editor's state 8 (never in a game)
  // one row of depths is refreshed a frame, as the terrain may change.
  CVisOcean(uint32_t cellsX, uint32_t cellsZ, float cellSize, float level, CGdWorld* world = nullptr,
            const CGdIdAdministration* ids = nullptr);
  ~CVisOcean() override;

  // Draws the sea into the view: rebuilds what is due, then modes 0 and 1,
  // and with the extra pass a wireframe over it.
  void Render(CDspView* view, const SDspDrawParams& params, bool reflects);

  void SetColorParameters(const std::string& name);
  void SetWaveParameters(const std::string& name);
  // The same level changes nothing; another moves the plane and rebuilds the
  // whole grid at the next draw.
  void SetWaterLevel(float level);
  void SetExtraPass(bool on) { m_extraPass = on ? 1 : 0; }
  bool GetExtraPass() const { return m_extraPass != 0; }

  // One grid row of depths and fades (the row at the next vertex); after the
  // last row the vertices go to the buffer.
  void UpdateRow();
  // The triangle list: every quad outside the map, and the wet ones inside.
  void BuildIndices();

  // Whether the camera sees open sea: the band beyond the map's border, or
  // the map's box while some block of it is wet (after the last index build).
  bool IsInView(const CGeoCamera& camera) const;
  float GetWaterLevel() const { return m_level; }
  const float* GetWaterPlane() const { return m_plane; }
  uint32_t GetColumns() const { return m_columns; }
  uint32_t GetRows() const { return m_rows; }
  bool IsRebuildNeeded() const { return m_rebuild != 0; }
  const std::vector<SVisWaterVertex>& GetVertices() const { return m_vertices; }
  const std::vector<uint32_t>& GetIndices() const { return m_indices; }
  // Whether the 4 x 4-cell block holds water (after the last index build).
  bool IsBlockWet(uint32_t bx, uint32_t bz) const;
  CMtlWater& GetMaterial() { return m_material; }

  // CMtlWaterParametersProvider: open sea (no lake's cell, and ground below
  // the level or beyond the map) under the box's centre.
  bool CoversBox(const CGeoBox& box) const override;
  float GetWaterHeight() const override { return m_level; }
  const std::string& GetWaveSetName() const override { return m_waveName; }

 private:
  float TerrainHeight(int32_t x, int32_t z) const;
  void UploadVertices();
  void UploadIndices();

  uint8_t m_extraPass = 0;
  CDspTemplateMesh<SVisWaterVertex> m_mesh;
  CMtlWater m_material;
  float m_extent[4] = {0, 0, 0, 0};  // min x, min z, max x, max z (metres)
  uint32_t m_cellsX, m_cellsZ;
  uint32_t m_columns, m_rows;
  float m_cellSize;
  uint32_t m_nextVertex = 0;
  float m_plane[4] = {0, 1, 0, 0};
  std::string m_colorName = kDefaultSet;
  std::string m_waveName = kDefaultSet;
  float m_level;
  uint8_t m_rebuild = 0;
  std::vector<uint32_t> m_wetBlocks;  // one bit per 4 x 4 cells, rows of 32-bit words
  uint32_t m_wetWordsPerRow = 0;
  std::vector<SVisWaterVertex> m_vertices;
  std::vector<uint32_t> m_indices;
  bool m_anyWet = false;
  CGdWorld* m_world;
  const CTrnHeightField* m_heights = nullptr;
  const CGdIdAdministration* m_ids;
};
