#pragma once
// Editor views of the world grid: a marker mesh on every cell that carries a
// blocking bit (hand-placed blocks, no-flood water), and a marker 7 m above
// the flying units' height field on every cell. Each listens to the world
// and keeps its markers in step while shown. Only an editor source reaches
// them; a game never builds them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "gd/world/GdWorldListener.h"

class CDrwNode;
class CGdWorld;
class CVisScene;
class CGeoVector3;

// Cells ordered by x, then y.
using VisCellKey = std::pair<float, float>;

// A file node of a marker mesh at a world position, entered in the scene's
// tree; markers show the ground under them, so they are no draw entry of
// their own and never hidden by the fog.
std::unique_ptr<CDrwNode> VisCreateMarker(CVisScene& scene, const std::string& file, const CGeoVector3& position);
// Moves a node and its entry in the scene's tree.
void VisMoveMarker(CVisScene& scene, CDrwNode& marker, const CGeoVector3& position);

// What both views share: their markers by cell, shown or hidden as a whole,
// and their registration with the world.
class CVisGridMarkerView : public CGdWorldListener {
 public:
  ~CVisGridMarkerView() override;
  CVisGridMarkerView(const CVisGridMarkerView&) = delete;
  CVisGridMarkerView& operator=(const CVisGridMarkerView&) = delete;

  // A change builds all markers (shown) or deletes them all (hidden).
  void SetShown(uint32_t shown);
  bool IsShown() const { return m_shown != 0; }
  const std::map<VisCellKey, std::unique_ptr<CDrwNode>>& GetMarkers() const { return m_markers; }
  const CDrwNode* FindMarker(int32_t x, int32_t y) const;

 protected:
  // Registers with the world under `name`.
  CVisGridMarkerView(CVisScene& scene, CGdWorld& world, const char* name, uint32_t shown);
  virtual void BuildAll() = 0;

  std::map<VisCellKey, std::unique_ptr<CDrwNode>> m_markers;
  uint32_t m_shown;
  CVisScene& m_scene;
  CGdWorld* m_world;
};

class CVisBlockBits : public CVisGridMarkerView {
 public:
  // Registers with the world under `name` and builds every marker.
  CVisBlockBits(CVisScene& scene, CGdWorld& world, uint8_t mask, const std::string& markerFile, const char* name);


  void OnWorldFlagsChanged(CGdWorld* world, int32_t x, int32_t y, uint32_t set, uint32_t bits) override;

 private:
  void BuildAll() override;
  void AddMarker(int32_t x, int32_t y);

  uint8_t m_mask;
  std::string m_markerFile;
};

class CVisHandBlockBits : public CVisBlockBits {
 public:
  static constexpr uint8_t kMask = 4;
  static constexpr const char* kMarkerFile = "base/gfx/objects/editor_dummy_blockbit.drs";
  CVisHandBlockBits(CVisScene& scene, CGdWorld& world);
};

class CVisWaterBlockBits : public CVisBlockBits {
 public:
  static constexpr uint8_t kMask = 8;
  static constexpr const char* kMarkerFile = "base/gfx/objects/editor_dummy_blockbit_blue.drs";
  CVisWaterBlockBits(CVisScene& scene, CGdWorld& world);
};

class CVisAviaticHeightmapView : public CVisGridMarkerView {
 public:
  static constexpr const char* kMarkerFile = "base/gfx/objects/editor_dummy_heightfield.drs";
  static constexpr float kLift = 7.0f;
  // Edits move the markers this many cells around the edited rectangle.
  static constexpr int32_t kReach = 10;

  // Registers with the world; starts hidden.
  CVisAviaticHeightmapView(CVisScene& scene, CGdWorld& world);

  // A height edit (types unchanged) moves the markers near the rectangle.
  void OnRegionChanged(CGdWorld* world, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       uint32_t typesChanged) override;

 private:
  void BuildAll() override;
  void Place(CDrwNode& marker, int32_t x, int32_t y) const;
};
