#pragma once
// A textured quad that faces the camera, or turns only about the world's
// up axis when locked upright. Its four vertices are staged every draw and
// appended to the shared dynamic mesh; the owner sets the material's texture.

#include <memory>

#include "dsp/DspDynamicMesh.h"
#include "dsp/drw/DrwNode.h"

class CDspTexturedMaterial;

class CDrwBillboardNode : public CDrwNode {
 public:
  using SBillboardVertex = SDspVertex_XYZ_Tex1;

  CDrwBillboardNode(const float textureOffset[2], const float textureSize[2], IDrwRenderScene* context,
                    CDrwNodeLink* link);
  CDrwBillboardNode(const CDrwBillboardNode& source, IDrwRenderScene* context);
  ~CDrwBillboardNode() override;

  CDrwNode* Clone(IDrwRenderScene* context) const override;
  // A cube around the node holding the quad at any turn; kind 3 the position.
  void UpdateBoundingBox() override;
  // Places the vertices from the view's camera axes and adds the quad.
  void Render(CDrwRenderList& list, float farDepth) override;

  // Rewrite the texture coordinates only when the pair changes.
  void SetTextureOffset(float u, float v);
  void SetTextureSize(float du, float dv);
  const float* GetTextureOffset() const { return m_offset; }
  const float* GetTextureSize() const { return m_size; }

  CDspTexturedMaterial& GetMaterial() const { return *m_material; }
  const CDspStreamMesh<SBillboardVertex>& GetMesh() const { return m_mesh; }
  CDspStreamMesh<SBillboardVertex>& GetMesh() { return m_mesh; }

  float angle = 0.0f;  // radians, in the quad's plane
  float width = 1.0f;  // half extents along the quad's two axes
  float height = 1.0f;
  uint32_t upLock = 0;  // nonzero: the second axis is the world's y axis

 private:
  void WriteTextureCoordinates();

  float m_offset[2];
  float m_size[2];
  CDspStreamMesh<SBillboardVertex> m_mesh;
  std::unique_ptr<CDspTexturedMaterial> m_material;
};
