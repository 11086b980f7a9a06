/*
 * Cuts a mesh out of the terrain grid for a parallelogram decal and queues it for drawing. A
 * resource or a ready-made source gives three corners and two textures; set-up turns the corners
 * into a centre and two half edges and runs the first update. Each update calls the build, which
 * compares the projection planes and the height field's change counter with those of the last
 * build and returns the cached box when nothing differs. Drawing and bounds use what the last
 * build left, so a moved decal needs an update first.
 */
#include "trn/TrnDecalNodeStatic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "base/GeoMatrix.h"
#include "base/GeoOBB.h"
#include "base/GeoRay.h"
#include "base/GeoTypes.h"
#include "dsp/DrwResource.h"
#include "dsp/DspMeshFile.h"
#include "dsp/DspTexture.h"
#include "dsp/drw/DrwRenderList.h"
#include "geo/TrnHeightField.h"
#include "trn/TrnData.h"
#include "trn/TrnMain.h"
#include "trn/TrnMainDisplay.h"

namespace {

// Start value of the material's planes. A real plane never matches it, because against zero the
// difference equals the sum.
constexpr float kNoPlane[4] = {0, 0, 0, 0};

// Within the relative tolerance of a moved decal that needs no new mesh.
bool SamePlane(const float a[4], const float b[4]) {
  float difference = 0.0f, sum = 0.0f;
  for (int i = 0; i < 4; ++i) {
    difference += (a[i] - b[i]) * (a[i] - b[i]);
    sum += (a[i] + b[i]) * (a[i] + b[i]);
  }
  return difference <= 1e-8f * sum;
}

void BorderSampling(CDspTexture* texture, const float (&border)[4]) {
  CDspBaseTextures* manager = CDspBaseTextures::Get();
  if (!texture || !manager || texture->GetHandle() == -1) return;
  const int32_t handle = texture->GetHandle();
  // The states are set by texture handle, not by node, so they go with the texture.
  manager->SetUseOwnSamplerStates(handle, true);
  manager->SetSamplerState(handle, kDspSamplerFilters, 0x603);
  manager->SetSamplerState(handle, kDspSamplerAddress, 0x503);
  manager->SetSamplerColor(handle, kDspSamplerBorderColor, border);
}

// A row's span of columns [first, end); empty spans are (0, 0).
struct SStaticDecalSpan {
  // The bounds start crossed over, so the first Take replaces both without a special case.
  int32_t first = INT32_MAX;
  int32_t end = INT32_MIN;
  void Take(int32_t from, int32_t to) {
    first = std::min(first, from);
    end = std::max(end, to);
  }
  // Must run before a span's length is taken: on an untouched span end - first would overflow.
  void Settle() {
    if (first >= end) first = end = 0;
  }
};

// Grid columns and rows must fit the vertex's 16-bit fields.
constexpr int32_t kStaticDecalLimit = 32767;

}  // namespace

// Without a mesh file the defaults stay: a unit square in the xz plane and no textures. The
// texture pointers are borrowed from the resource's material. A file that is present must hold at
// least three records.
CTrnDecalNodeStatic::SDecalSource CTrnDecalNodeStatic::SourceOf(const CDrwResource& resource) {
  SDecalSource source;
  const CDspMeshFile* file = resource.GetMeshFile();
  if (!file) return source;
  for (int i = 0; i < 3; ++i) {
    const float* r = file->GetRecord(static_cast<uint32_t>(i));
    source.corners[i] = CGeoVector3(r[0], r[1], r[2]);
  }
  if (!file->GetPairs().empty() && file->GetPairs().front().material) {
    source.first = file->GetPairs().front().material->texture;
    source.second = file->GetPairs().front().material->texture2;
  }
  return source;
}

namespace {

// Null while the terrain has no data; Build then leaves the mesh empty.
const CTrnHeightField* HeightsOf(const CTrnMain& terrain) {
  return terrain.GetData() ? &terrain.GetData()->GetHeightField() : nullptr;
}
const CTrnDisplay* DisplayOf(const CTrnMain& terrain) {
  return terrain.GetDisplay() ? terrain.GetDisplay()->GetTerrainDisplay() : nullptr;
}

}  // namespace

CTrnDecalNodeStatic::CTrnDecalNodeStatic(CTrnMain& terrain, const CDrwResource& resource, IDrwRenderScene* context,
                                         CDrwNodeLink* link)
    : CTrnDecalNodeStatic(HeightsOf(terrain), DisplayOf(terrain), SourceOf(resource), context, link) {}

// The unit box is what Build returns when there are no heights. The zero planes and kNoBuild make
// the first build with heights run in full.
CTrnDecalNodeStatic::CTrnDecalNodeStatic(const CTrnHeightField* heights, const CTrnDisplay* display,
                                         const SDecalSource& source, IDrwRenderScene* context, CDrwNodeLink* link)
    : CDrwNode(context, link),
      m_heights(heights),
      m_box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f),
      m_material(display, source.first, source.second, kNoPlane, kNoPlane) {
  SetUp(source);
}

void CTrnDecalNodeStatic::SetUp(const SDecalSource& source) {
  // Half edges, so the centre is P0 + a + b. Corners (0,0,0), (4,0,0), (0,0,2) give a = (2,0,0), b
  // = (0,0,1) and the centre (2,0,1).
  const CGeoVector3 a = (source.corners[1] - source.corners[0]) * 0.5f;
  const CGeoVector3 b = (source.corners[2] - source.corners[0]) * 0.5f;
  m_decal.rotation.SetRow(0, a);
  // The decal has no thickness. Build reads rows 0 and 2 only, while IntersectRay takes all three
  // as the half axes of a flat box.
  m_decal.rotation.SetRow(1, CGeoVector3());
  m_decal.rotation.SetRow(2, b);
  m_decal.translation = source.corners[0] + a + b;
  // Outside the parallelogram the border hides the decal (the second
  // texture's zero alpha takes the ambient term away too).
  static constexpr float kGreyBorder[4] = {0.5f, 0.5f, 0.5f, 0.0f};
  static constexpr float kZeroBorder[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  BorderSampling(source.first, kGreyBorder);
  BorderSampling(source.second, kZeroBorder);
  SetPassMask(GetPassMask() & ~kHiddenPasses);
  RemoveFlags(kDrwNodeTerrainLit | kDrwNodeFogDarkened);
  AddFlags(kDrwNodeDrawableClass | kDrwNodeDrawable);
  CTrnDecalNodeStatic::UpdateBoundingBox();
}

CTrnDecalNodeStatic::~CTrnDecalNodeStatic() = default;

// Zeroing the counts matters as much as freeing the buffers: Render looks at indexCount to decide
// whether there is anything to draw.
void CTrnDecalNodeStatic::ClearMesh() {
  m_mesh.Vertices().reset();
  m_mesh.Indices().reset();
  m_mesh.vertexCount = 0;
  m_mesh.indexCount = 0;
}

// Inverts the decal's frame to get planes giving u and v for a world point, takes the grid cells
// whose centres fall inside, and makes vertices and triangles for them. The result is the world
// box, which is also kept in m_box for calls that find nothing changed.
CGeoBox CTrnDecalNodeStatic::Build() {
  if (!m_heights) return m_box;
  const CGeoVector3 a = m_decal.rotation.Row(0), b = m_decal.rotation.Row(2);
  // Back from the centre to corner P0, where u and v are both 0.
  const CGeoVector3 origin = m_decal.translation - a - b;
  CGeoMatrix44 l;
  // With row vectors this takes (u, v, height, 1) to the owner's space: (1, 0, 0, 1) lands on P1
  // and (0, 1, 0, 1) on P2. The third row is straight up, so in that space height does not change
  // u or v.
  const float rows[4][4] = {{2 * a.x, 2 * a.y, 2 * a.z, 0}, {2 * b.x, 2 * b.y, 2 * b.z, 0}, {0, 1, 0, 0},
                            {origin.x, origin.y, origin.z, 1}};
  for (int r = 0; r < 4; ++r) std::copy(rows[r], rows[r] + 4, l.m[r]);
  const CGeoMatrix44 m = l * MatrixFrom4x3(GetWorldTransform());
  const CGeoMatrix44 inverse = m.Inverse();
  float u[4], v[4];
  bool finite = true;
  for (int r = 0; r < 4; ++r) {
    // Columns 0 and 1 of the inverse are the planes: the dot product of a world point (x, y, z, 1)
    // with them gives its u and v.
    u[r] = inverse.m[r][0];
    v[r] = inverse.m[r][1];
    finite = finite && std::isfinite(u[r]) && std::isfinite(v[r]);
  }
  const uint64_t counter = m_heights->GetChangeCounter();
  if (!finite) {
    // A flattened decal (or owner) projects nowhere: nothing to draw.
    ClearMesh();
    // Forgets the last build, so that a decal coming back with its former planes is not taken for
    // unchanged while its mesh is gone.
    m_heightCounter = kNoBuild;
    m_box = CGeoBox(0, 0, 0, 0, 0, 0);
    return m_box;
  }
  // Both tests are needed: the planes catch a moved decal, the counter catches edited ground under
  // a still one.
  if (counter == m_heightCounter && SamePlane(u, m_material.uPlane) && SamePlane(v, m_material.vPlane)) return m_box;
  m_heightCounter = counter;
  std::copy(u, u + 4, m_material.uPlane);
  std::copy(v, v + 4, m_material.vPlane);
  ++m_builds;

  const float cellX = m_heights->GetCellSizeX(), cellY = m_heights->GetCellSizeY();
  const float invX = m_heights->GetInvCellSizeX(), invY = m_heights->GetInvCellSizeY();
  float minX = 3.4028235e38f, maxX = -3.4028235e38f, minY = 3.4028235e38f, maxY = -3.4028235e38f;
  // The world positions of the four corners, in cells, give the range of columns and rows to look
  // at.
  for (const float cu : {0.0f, 1.0f}) {
    for (const float cv : {0.0f, 1.0f}) {
      float p[4];
      for (int c = 0; c < 4; ++c) p[c] = cu * m.m[0][c] + cv * m.m[1][c] + m.m[3][c];
      const float gx = p[0] / p[3] * invX, gy = p[2] / p[3] * invY;
      minX = std::min(minX, gx);
      maxX = std::max(maxX, gx);
      minY = std::min(minY, gy);
      maxY = std::max(maxY, gy);
    }
  }
  const float lowX = std::floor(minX), highX = std::ceil(maxX), lowY = std::floor(minY), highY = std::ceil(maxY);
  std::vector<SDecalVertex> vertices;
  std::vector<uint32_t> indices;
  // Tested as floats before the casts, since converting an out-of-range float to an integer is
  // undefined. A decal beyond the limit takes no cells and ends with an empty mesh.
  if (lowX >= -kStaticDecalLimit && highX <= kStaticDecalLimit && lowY >= -kStaticDecalLimit &&
      highY <= kStaticDecalLimit) {
    const auto x0 = static_cast<int32_t>(lowX), x1 = static_cast<int32_t>(highX);
    const auto y0 = static_cast<int32_t>(lowY), y1 = static_cast<int32_t>(highY);
    const int32_t rowCount = y1 - y0;
    const float mu = (std::fabs(u[0]) + std::fabs(u[2])) * 0.5f;
    const float mv = (std::fabs(v[0]) + std::fabs(v[2])) * 0.5f;

    // Cells whose centre lies in the parallelogram widened by the margins.
    std::vector<SStaticDecalSpan> vertexRows(static_cast<size_t>(rowCount) + 1), cellRows(rowCount);
    for (int32_t i = 0; i < rowCount; ++i) {
      const float z = (static_cast<float>(y0 + i) + 0.5f) * cellY;
      for (int32_t c = x0; c < x1; ++c) {
        const float x = (static_cast<float>(c) + 0.5f) * cellX;
        const float cu = u[0] * x + u[2] * z + u[3];
        const float cv = v[0] * x + v[2] * z + v[3];
        // Inside means 0 <= u < 1 and 0 <= v < 1, with each range widened by its margin on both
        // sides.
        if (cu + mu >= 0.0f && cu - mu < 1.0f && cv + mv >= 0.0f && cv - mv < 1.0f) {
          // Cell c uses vertices c and c + 1 in this row and the next, hence the end at c + 2. A
          // vertex row collects from the cell rows on both sides, so neighbouring cells share
          // vertices.
          vertexRows[i].Take(c, c + 2);
          vertexRows[i + 1].Take(c, c + 2);
          cellRows[i].Take(c, c + 1);
        }
      }
    }
    // Running totals: vertex rows of 3, 4 and 4 give 0, 3, 7, 11. Entry i is the index of row i's
    // first vertex and the last entry is the total.
    std::vector<uint32_t> firstVertex(vertexRows.size() + 1, 0);
    for (size_t i = 0; i < vertexRows.size(); ++i) {
      vertexRows[i].Settle();
      firstVertex[i + 1] = firstVertex[i] + static_cast<uint32_t>(vertexRows[i].end - vertexRows[i].first);
    }
    for (SStaticDecalSpan& span : cellRows) span.Settle();

    // Vertices with the terrain's normal; the map wraps at its edges.
    const uint32_t width = m_heights->GetLevelWidth(0), height = m_heights->GetLevelHeight(0);
    const float* samples = m_heights->GetLevel(0);
    const auto h = [&](int32_t c, int32_t r) {
      // The casts turn negative cells into large numbers that the masks wrap, which needs
      // power-of-two map sizes.
      return samples[(static_cast<uint32_t>(r) & (height - 1)) * width + (static_cast<uint32_t>(c) & (width - 1))];
    };
    vertices.reserve(firstVertex.back());
    for (int32_t i = 0; i <= rowCount; ++i) {
      const int32_t r = y0 + i;
      for (int32_t c = vertexRows[i].first; c < vertexRows[i].end; ++c) {
        // The neighbours come from the height field and not from the mesh, so vertices at the
        // mesh's border get the same normals as inner ones.
        const float nx = (h(c - 1, r) - h(c + 1, r)) / cellX;
        const float nz = (h(c, r - 1) - h(c, r + 1)) / cellY;
        const float k = 1.0f / std::sqrt(nx * nx + nz * nz + 2.0f);
        // Columns and rows are grid numbers, not world positions; the limit check above makes the
        // narrowing lossless.
        vertices.push_back({static_cast<int16_t>(c), static_cast<int16_t>(r), k * nx, k * nz, h(c, r)});
      }
    }
    // The height field's own split: even cells along (0, 0)-(1, 1).
    for (int32_t i = 0; i < rowCount; ++i) {
      for (int32_t c = cellRows[i].first; c < cellRows[i].end; ++c) {
        // Each vertex row starts at its own column, so the offset is taken from that row's first
        // and not from x0.
        const uint32_t ia = firstVertex[i] + static_cast<uint32_t>(c - vertexRows[i].first);
        const uint32_t ib = firstVertex[i + 1] + static_cast<uint32_t>(c - vertexRows[i + 1].first);
        // The parity uses the map's column and row, so a cell keeps its split wherever the mesh
        // begins. Even cells share the edge ia to ib + 1, odd ones ib to ia + 1.
        if (((c + y0 + i) & 1) == 0) {
          indices.insert(indices.end(), {ia, ib, ib + 1, ia, ib + 1, ia + 1});
        } else {
          indices.insert(indices.end(), {ia, ib, ia + 1, ia + 1, ib, ib + 1});
        }
      }
    }
    if (!indices.empty()) {
      float lowest = 3.4028235e38f, highest = -3.4028235e38f;
      for (const SDecalVertex& vertex : vertices) {
        lowest = std::min(lowest, vertex.height);
        highest = std::max(highest, vertex.height);
      }
      // The box spans the whole column and row range searched, while its heights come from the
      // vertices actually taken.
      m_box = CGeoBox(static_cast<float>(x0) * cellX, lowest, static_cast<float>(y0) * cellY,
                      static_cast<float>(x1) * cellX, highest, static_cast<float>(y1) * cellY);
    }
  }
  if (indices.empty()) {
    // No cell taken: the old mesh would lie where the decal no longer is.
    ClearMesh();
    m_box = CGeoBox(0, 0, 0, 0, 0, 0);
    return m_box;
  }

  // Past 65,535 vertices the indices need 32 bits.
  if (vertices.size() > 0xFFFF) {
    DspFillTemplateMesh(m_mesh, vertices, indices);
  } else {
    // At most 65,535 vertices get here, so the highest index is 65,534 and fits.
    DspFillTemplateMesh(m_mesh, vertices, std::vector<uint16_t>(indices.begin(), indices.end()));
  }
  return m_box;
}

void CTrnDecalNodeStatic::UpdateBoundingBox() {
  // The mesh is rebuilt as part of the bounds update; Render itself never builds.
  const CGeoBox box = Build();
  Bounds().Clear();
  Bounds().SetBox(kDrwBoundsDrawn, box);
  Bounds().SetBox(kDrwBoundsReference, box);
}

void CTrnDecalNodeStatic::Render(CDrwRenderList& list, float farDepth) {
  if (m_mesh.indexCount == 0) return;
  list.AddMesh(this, &m_mesh, &m_material, nullptr, farDepth, nullptr);
}

bool CTrnDecalNodeStatic::IntersectRay(SGeoHit& out, const CGeoRay& ray, float) const {
  // Cleared first, so the early returns leave a miss behind.
  out = SGeoHit();
  if (!(GetFlags() & kDrwNodeRayTestable) || !m_heights) return false;
  const CGeoTransform toLocal = GetWorldTransform().InverseRigid();
  const CGeoVector3 origin = toLocal.TransformPoint(ray.origin);
  const CGeoVector3 delta = toLocal.TransformVector(ray.direction);
  CGeoOBB box;
  box.axis[0] = m_decal.rotation.Row(0);
  box.axis[1] = m_decal.rotation.Row(1);
  box.axis[2] = m_decal.rotation.Row(2);
  box.center = m_decal.translation;
  // The flat box, tested in the owner's space, only decides whether the ray counts. The distance
  // then comes from the terrain along the world ray, and a ray that misses the ground is a miss.
  if (!box.IntersectSegment(origin, delta).hit) return false;
  const STrnRayHit ground = m_heights->IntersectRay(ray, 0);
  out.hit = ground.hit;
  out.numerator = ground.t;
  out.denominator = 1.0f;
  return out.IsHit();
}
