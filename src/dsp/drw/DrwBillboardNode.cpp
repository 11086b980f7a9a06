/*
 * Draws a textured quad whose four corners are worked out anew in each Render from the camera's
 * right and up axes. Indices are fixed at construction, and texture coordinates are rewritten only
 * when their offset or size changes. Corner order ties the index list, the coordinate table and
 * the positions together, so the three must change as one.
 */
#include "dsp/drw/DrwBillboardNode.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspStdMaterials.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwRenderList.h"

namespace {

constexpr uint32_t kBillboardRenderClass = 16;

}  // namespace

CDrwBillboardNode::CDrwBillboardNode(const float textureOffset[2], const float textureSize[2],
                                     IDrwRenderScene* context, CDrwNodeLink* link)
    : CDrwNode(context, link),
      m_offset{textureOffset[0], textureOffset[1]},
      m_size{textureSize[0], textureSize[1]},
      m_material(std::make_unique<CDspTexturedMaterial>(static_cast<CDspTexture*>(nullptr))) {
  AddFlags(kDrwNodeDrawableFlags);
  // Comes after AddFlags so that the bit ends up clear whatever the drawable flags contain.
  RemoveFlags(kDrwNodeRayTestable);
  SetPassMask(GetPassMask() & ~kDrwPassesOfSolids);
  SetRenderClassMask(kBillboardRenderClass);
  SDspTexturedBlock& b = m_material->block;
  b.noDepthTest = 0;
  b.disableDepthWrite = 1;
  b.useVertexColor = 0;
  b.byte1 = 1;
  // WriteTextureCoordinates indexes all four vertices, so they must exist first.
  m_mesh.vertices.Resize(4);
  WriteTextureCoordinates();
  // Two triangles, 0-2-1 and 0-3-2, share the diagonal from corner 0 to corner 2.
  for (uint16_t i : {0, 2, 1, 0, 3, 2}) m_mesh.indices.Add(i);
  SetLocalTransform(GetLocalTransform());
}

CDrwBillboardNode::CDrwBillboardNode(const CDrwBillboardNode& source, IDrwRenderScene* context)
    : CDrwNode(source, context),
      angle(source.angle),
      width(source.width),
      height(source.height),
      upLock(source.upLock),
      m_offset{source.m_offset[0], source.m_offset[1]},
      m_size{source.m_size[0], source.m_size[1]},
      m_material(std::make_unique<CDspTexturedMaterial>(source.m_material->block.texture)) {
  for (const SBillboardVertex& v : source.m_mesh.vertices) m_mesh.vertices.Add(v);
  for (uint16_t i : source.m_mesh.indices) m_mesh.indices.Add(i);
  const CDspTexturedMaterial& from = *source.m_material;
  m_material->flags = from.flags;
  std::copy(std::begin(from.priorities), std::end(from.priorities), std::begin(m_material->priorities));
  m_material->passCount = from.passCount;
  m_material->alphaRef = from.alphaRef;
  // This also copies the source's ownsTexture, so the flag has to be cleared afterwards. A texture
  // the source owns must outlive this copy's use of it.
  m_material->block = from.block;
  // The texture stays the source's.
  m_material->block.ownsTexture = false;
  UpdateBoundingBox();
}

CDrwBillboardNode::~CDrwBillboardNode() = default;

CDrwNode* CDrwBillboardNode::Clone(IDrwRenderScene* context) const {
  // OwnContext() is a marker for the source's own context; any other value is passed on as given.
  return new CDrwBillboardNode(*this, context == OwnContext() ? GetContext() : context);
}

void CDrwBillboardNode::WriteTextureCoordinates() {
  const float u = m_offset[0], v = m_offset[1], du = m_size[0], dv = m_size[1];
  // Offset (0.5, 0) and size (0.25, 0.5) give corner 0 (0.5, 0.5) and corner 2 (0.75, 0).
  const float uv[4][2] = {{u, v + dv}, {u + du, v + dv}, {u + du, v}, {u, v}};
  for (uint32_t i = 0; i < 4; ++i) {
    m_mesh.vertices[i].uv[0] = uv[i][0];
    m_mesh.vertices[i].uv[1] = uv[i][1];
  }
}

void CDrwBillboardNode::SetTextureOffset(float u, float v) {
  if (u == m_offset[0] && v == m_offset[1]) return;
  m_offset[0] = u;
  m_offset[1] = v;
  WriteTextureCoordinates();
}

void CDrwBillboardNode::SetTextureSize(float du, float dv) {
  if (du == m_size[0] && dv == m_size[1]) return;
  m_size[0] = du;
  m_size[1] = dv;
  WriteTextureCoordinates();
}

void CDrwBillboardNode::UpdateBoundingBox() {
  // For perpendicular axes, half extents 3 and 4 reach 5 from the centre, and e is about 5.66.
  // Width and height are plain fields, so a change shows in the bounds only at the next refresh.
  const float e = std::sqrt(2.0f) * std::max(std::fabs(width), std::fabs(height));
  Bounds().Clear();
  Bounds().SetBox(kDrwBoundsDrawn, BoundingBoxTransform(CGeoBox(-e, -e, -e, e, e, e), GetWorldTransform()));
  Bounds().SetBox(kDrwBoundsReference, BoundingBoxTransform(CGeoBox(), GetWorldTransform()));
}

void CDrwBillboardNode::Render(CDrwRenderList& list, float farDepth) {
  CGeoVector3 right(1, 0, 0), up(0, 1, 0);
  if (const CDspView* view = list.GetView()) {
    right = view->GetSetup().camera.rotation.Row(0);
    up = view->GetSetup().camera.rotation.Row(1);
  }
  if (upLock) up = CGeoVector3(0, 1, 0);
  const CGeoTransform& world = GetWorldTransform();
  // The corners are stored in local space, so the camera axes must lose the node's own rotation
  // first.
  const CGeoVector3 r = DrwToLocal(world, right), u = DrwToLocal(world, up);
  const float s = std::sin(angle), c = std::cos(angle);
  // At a quarter turn s is 1 and c is 0, so x runs along up and y against right.
  const CGeoVector3 x = (r * c + u * s) * width;
  const CGeoVector3 y = (u * c - r * s) * height;
  const CGeoVector3 corners[4] = {-x - y, x - y, x + y, -x + y};
  for (uint32_t i = 0; i < 4; ++i) {
    m_mesh.vertices[i].position[0] = corners[i].x;
    m_mesh.vertices[i].position[1] = corners[i].y;
    m_mesh.vertices[i].position[2] = corners[i].z;
  }
  list.AddMesh(this, &m_mesh, m_material.get(), nullptr, farDepth, nullptr);
}
