#pragma once
// The ghost of a building while the player places it: the mesh of its
// display file in one flat colour, which the interface tints to say whether
// the place is valid. It stands in the scene's node tree like any marker.

#include <cstdint>
#include <memory>
#include <string>

#include "vis/core/VisGridMarkers.h"

class CDspSingleColorMaterial;

class CVisPreviewObject : public CVisMarkerFileNode {
 public:
  // Black until the first SetColour.
  CVisPreviewObject(CVisScene& scene, const std::string& file);
  ~CVisPreviewObject() override;

  // A flat colour (0..1 channels); the alpha counts only with `useAlpha`,
  // else the ghost is opaque.
  void SetColour(float alpha, float red, float green, float blue, uint32_t useAlpha);
  const CDspSingleColorMaterial& GetMaterial() const { return *m_material; }
  // "PREVIEW OBJECT DEBUG" with the position and the bounding box.
  std::string GetDebugText() const;

 private:
  std::unique_ptr<CDspSingleColorMaterial> m_material;
};
