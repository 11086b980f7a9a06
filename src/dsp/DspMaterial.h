#pragma once
// What a mesh draw needs of a material: per pass code, the vertex elements it
// wants of the mesh (0: the mesh is not drawn in that pass). The material
// records, their factory and handlers build on this base.

#include <cstdint>

class CDspView;
struct SDspDrawParams;

// Per-instance data a material may carry for one drawn object.
class CDspMaterialDynamicData {
 public:
  virtual ~CDspMaterialDynamicData() = default;
  // Primitives to draw in place of the mesh's own count; -1: the mesh's.
  int32_t primitiveCount = -1;
};

class CDspMaterial {
 public:
  virtual ~CDspMaterial() = default;
  // The colour pass and every pass code without an operation of its own.
  virtual uint32_t Render(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data,
                          uint32_t passIndex) = 0;
  virtual uint32_t RenderToShadowmap(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) = 0;
  virtual uint32_t RenderDepth(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) = 0;
  virtual uint32_t RenderFlatshade(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) = 0;
  virtual uint32_t RenderFlatshade2(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) = 0;
  virtual uint32_t RenderNormals(CDspView* view, const SDspDrawParams* params, CDspMaterialDynamicData* data) = 0;
};
