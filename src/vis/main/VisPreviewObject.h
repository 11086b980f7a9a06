#pragma once
// The ghost of a building while the player places it: the mesh of its
// display file in one flat colour, which the interface tints to say whether
// the place is valid.

#include <cstdint>
#include <memory>
#include <string>

#include "vis/node/VisFileNode.h"

class CDspSingleColorMaterial;
class CVisScene;

class CVisPreviewObject : public CVisFileNode {
 public:
  // Black until the first SetColour.
  CVisPreviewObject(CVisScene& scene, const std::string& file);
  ~CVisPreviewObject() override;

  // A flat colour (0..1 channels); the alpha counts only with `useAlpha`,
  // else the ghost is opaque.
  void SetColour(float alpha, float red, float green, float blue, uint32_t useAlpha);
  // Takes the transform and moves the node's entry in the scene's tree.
  void SetTransform(const CGeoTransform& transform);
  const CDspSingleColorMaterial& GetMaterial() const { return *m_material; }
  // "PREVIEW OBJECT DEBUG" with the position and the bounding box.
  std::string GetDebugText() const;

 private:
  std::unique_ptr<CDspSingleColorMaterial> m_material;
};
