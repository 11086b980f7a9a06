#pragma once
// An axis-aligned box drawn in one colour, as wire edges or solid faces: the
// display core's marker for bounds, selections and probes.

#include <cstdint>
#include <memory>

#include "dsp/DspDrawParams.h"
#include "dsp/DspMesh.h"
#include "dsp/DspStdMaterials.h"

class CDspSimpleVertices;
class CDspStdIndices;
class CGeoTransform;
class CDspView;

class CDspQuadMesh final : public CDspMesh {
 public:
  // Wire: 12 edges as a line list; solid: 12 triangles facing outwards.
  explicit CDspQuadMesh(bool solid);
  ~CDspQuadMesh() override;

  CDspVertices* GetVertices(uint32_t stream) override;
  CDspIndices* GetIndices() override;

  // Rewrites the eight corners and the local box from two opposite corners.
  void SetBox(const float corner0[3], const float corner1[3]);
  void SetColor(const float color[3]);
  // Sets the view's world transform and draws the box with its own material.
  bool Draw(CDspView* view, const CGeoTransform& world);

  CDspMonoColorMaterial& GetMaterial() { return m_material; }

 private:
  std::unique_ptr<CDspSimpleVertices> m_vertices;
  std::unique_ptr<CDspStdIndices> m_indices;
  SDspDrawParams m_params;
  CDspMonoColorMaterial m_material;
};
