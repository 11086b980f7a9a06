#pragma once
// The grass view: the map's three grass layers as vegetation layer nodes
// hung below one scene node that spans the world. The terrain view owns it;
// the visual main keeps the layers centred on the camera each frame, and
// terrain edits refresh them. The layers read the world's grass record (its
// settings, density grids and stencil) and never write it.

#include <array>
#include <cstdint>

#include "base/GeoBox.h"
#include "pln/PlnGrass.h"
#include "pln/PlnGrassMaterial.h"
#include "dsp/drw/DrwNode.h"

class CGdGrass;
class CGdWorld;
class CTrnMain;
struct SGdGrassLayer;

// A plain draw node: it shows no entity, and neither the fog of war nor the
// near-camera fade of the visual nodes applies to a node spanning the map.
class CVisGrass final : public CDrwNode {
 public:
  static constexpr uint32_t kLayers = 3;
  static constexpr float kNear = 95.0f;
  static constexpr float kFar = 120.0f;
  static constexpr float kDebugNear = 800.0f;
  static constexpr float kDebugFar = 900.0f;

  // A layer's 17 words: its record's fields in order as words 0-5 and 8-16,
  // the fade distances as words 6 and 7. Word 0, the blade count, is the
  // layer's kind: a change of it makes new blade templates.
  static SPlnGrassParameters LayerParameters(const SGdGrassLayer& layer, bool debugDistances);
  // The far grass of debug mode: the debug switch file exists and
  // "VisMain" / "debugmode" is not 0.
  static bool DebugDistances();

  // The world's grass, height field and the terrain's ground colours must
  // outlive the node. Without a context the node stays out of any scene.
  CVisGrass(IDrwRenderScene* context, CGdWorld& world, CTrnMain& terrain);
  ~CVisGrass() override;

  // The world's layer settings into the layers; a layer whose kind changed
  // is rebuilt, the others keep their blades.
  void ApplyLayerSettings();
  // After terrain edits: the settings, then every layer's blades again.
  void RefreshAll();
  // Each layer's window follows the camera.
  void UpdateCamera(const CGeoTransform& camera);
  // The terrain display's maps and their transforms for this frame's grass
  // draws; without a drawing terrain the grass is not drawn.
  void UpdateTerrainMaps();
  void SetEnabled(bool on);
  bool IsEnabled() const { return (GetFlags() & kDrwNodeEnabled) != 0; }

  void UpdateBoundingBox() override;

  CPlnGrassNode& GetLayer(uint32_t i) const { return *m_layers.at(i); }
  const SPlnGrassTerrain& GetTerrainMaps() const { return m_maps; }

 private:
  CGdGrass& m_grass;
  CTrnMain& m_terrain;
  CGeoBox m_box;
  // Seed counter and colour randomiser of this visual main's grass.
  CPlnGrassShared m_shared;
  SPlnGrassTerrain m_maps;
  bool m_mapsReady = false;
  // Children of this node: deleted in the destructor, before the shared
  // state they count in.
  std::array<CPlnGrassNode*, kLayers> m_layers{};
  uint32_t m_inTree = 0;
};
