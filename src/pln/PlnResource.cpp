/*
 * Loads and computes a tree file once and turns its geometry into branch, frond and leaf meshes
 * that all instances of the tree share. The constructor works in a fixed order: load and compute,
 * then textures and materials, then the meshes, each copied out of a geometry record that the tree
 * refills on every GetGeometry call. If loading or computing fails, the resource stays unusable:
 * it makes no instances, reports no ray hits and skips the leaf update. Later the manager calls
 * UpdateLeafBillboards from its frame update to pass the tree's leaf table to the leaf material.
 */
#include "pln/PlnResource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>

#include "base/DbgAssert.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "base/GeoBox.h"
#include "base/GeoRay.h"
#include "base/GeoSphere.h"
#include "dsp/DspBuffer.h"
#include "dsp/DspTexture.h"
#include "pln/PlnGeometry.h"
#include "pln/PlnInstance.h"
#include "pln/PlnMain.h"
#include "pln/PlnMaterials.h"
#include "pln/TreeRT/TreeRT.h"

namespace {

// A failed lock leaves the buffer unfilled: a programming fault with a
// buffer manager; without one (a world with no display) the meshes simply
// stay empty while the tree still serves levels, boxes and ray tests.
template <class B, class T>
bool PlnLockAll(B& buffer, T*& data) {
  const bool ok = buffer.LockAll(data) && data;
  BASE_ASSERT(ok || !CDspBuffer::Get());
  return ok;
}

// The folder part of a path, with its separator; empty for a bare name.
std::string PlnFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What branch and frond vertices share: position, both coordinate sets and
// the wind pair.
// The runtime hands out no stream for data shorter than a word (a few
// frond vertices): those values are 0.
template <class V>
void PlnCopyStripVertex(const SGeometryStrips& g, uint32_t i, V& o) {
  auto take = [i](const float* stream, int n, float* out) {
    // Vertex i starts at n * i, so vertex 2 of a three-float stream reads floats 6 to 8.
    for (int k = 0; k < n; ++k) out[k] = stream ? stream[n * i + static_cast<uint32_t>(k)] : 0.0f;
  };
  take(g.positions, 3, o.position);
  take(g.texCoords, 2, o.tex1);
  take(g.shadowTexCoords, 2, o.tex2);
  o.wind[0] = g.windMatrixIndices ? static_cast<float>(g.windMatrixIndices[i]) : 0.0f;
  take(g.windWeights, 1, o.wind + 1);
}

// The index counts of every level (the first strip of each), then the
// level-0 strip as the mesh's indices.
template <class M>
void PlnInstallStrip(CTreeRT& tree, STreeGeometry& g, int kind, uint16_t levels, std::vector<uint16_t>& counts,
                     M& mesh) {
  counts.assign(levels, 0);
  // Picks the part of the record that belongs to this kind; what it holds changes with each
  // GetGeometry call below.
  auto part = [&g, kind]() -> const SGeometryStrips& { return kind == CTreeRT::kBranches ? g.branches : g.fronds; };
  for (uint16_t j = 0; j < levels; ++j) {
    if (kind == CTreeRT::kBranches) {
      tree.GetGeometry(g, kind, j, -1, -1);
    } else {
      tree.GetGeometry(g, kind, -1, j, -1);
    }
    counts[j] = part().stripCount > 0 ? part().stripLengths[0] : 0;
  }
  // The loop leaves the record at the last level, so level 0 is fetched again before its strip is
  // copied.
  if (kind == CTreeRT::kBranches) {
    tree.GetGeometry(g, kind, 0, -1, -1);
  } else {
    tree.GetGeometry(g, kind, -1, 0, -1);
  }
  // The test for an empty list comes first because counts[0] does not exist for a tree without
  // levels. With no level-0 indices the mesh gets no index buffer.
  if (counts.empty() || counts[0] == 0 || part().stripCount == 0) return;
  auto indices = std::make_unique<CDspStdIndices>(counts[0], kPlnVertexUsage);
  uint16_t* out = nullptr;
  if (PlnLockAll(*indices, out)) {
    std::copy(part().strips[0], part().strips[0] + counts[0], out);
    indices->Unlock();
  }
  mesh.SetIndices(std::move(indices));
}

}  // namespace

std::string PlnTextureKey(const char* name) {
  std::string s = name ? name : "";
  // The folder goes before the extension, so that a dot in a folder name cannot cut the result:
  // art.v2/Oak.tga gives oak. Only the last dot counts, and a null name gives an empty key.
  const size_t slash = s.find_last_of("/\\");
  if (slash != std::string::npos) s.erase(0, slash + 1);
  const size_t dot = s.find_last_of('.');
  if (dot != std::string::npos) s.erase(dot);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

CPlnResourceST::CPlnResourceST(CPlnMainST& main, const std::string& path, int seed, float treeSize)
    : m_geometry(std::make_unique<STreeGeometry>()), m_tree(std::make_unique<CTreeRT>(main.TreeContext())) {
  // PlnTextureKey strips the folders from the texture names used below, so the tree file's own
  // folder is set as a search path before any of them is loaded.
  if (CDspBaseTextures* textures = CDspBaseTextures::Get()) textures->SetSearchPath(PlnFolderOf(path), 1);
  m_usable = LoadAndCompute(path, seed, treeSize);
  if (!m_usable) return;
  m_tree->GetBoundingBox(m_box);
  m_tree->EnableLeafRocking(true);
  CTreeRT::SetFadeToBillboard(main.TreeContext(), false);

  STreeTextures names;
  m_tree->GetTextures(names);
  m_compositeName = PlnTextureKey(names.compositeTexture);
  m_branchTextureName = PlnTextureKey(names.branchTexture);
  // A tree without a composite registers no batch, and its frond and leaf materials get a null
  // texture.
  CDspTexture* composite = m_compositeName.empty() ? nullptr : main.RegisterBillboardTexture(m_compositeName);
  m_branchMaterial = std::make_unique<CPlnBranchMaterial>(m_branchTextureName);
  m_frondMaterial = std::make_unique<CPlnFrondMaterial>(composite);
  m_leafMaterial = std::make_unique<CPlnLeafMaterial>(composite);

  m_tree->SetLodDistances(10.0f, 25.0f);
  m_tree->SetLodLevel(1.0f);
  m_tree->GetGeometry(*m_geometry, 15, -1, -1, -1);
  m_tree->SetTreePosition(0, 0, 0);
  BuildBranchMesh();
  // BuildBranchMesh asks the tree for every branch level, so the branch geometry can be dropped
  // only after it returns; the same order holds for the fronds.
  m_tree->DeleteBranchGeometry();
  BuildFrondMesh();
  m_tree->DeleteFrondGeometry();
  BuildLeafMeshes();
}

// Members go in reverse order: meshes and materials, then the geometry record
// and last the tree it points into.
CPlnResourceST::~CPlnResourceST() = default;

bool CPlnResourceST::LoadAndCompute(const std::string& path, int seed, float treeSize) {
  CTreeRTContext& context = m_tree->Context();
  CTreeRT::SetInvertTextureT(context, true);
  std::string bytes;
  bool loaded = false;
  try {
    CFsFileInput file(path);
    bytes = file.ReadAll();
    loaded = m_tree->LoadTree(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  } catch (const std::exception& e) {
    // A file that cannot be read throws; its message goes into the context so that the log line
    // below can report it.
    context.SetLastErrorText(e.what());
  }
  if (!loaded) {
    CDbgLogger::Instance()->Log(kLogError, "PLN",
                                "Failed to load Tree data from TreeRT file! [" + path + "] " + m_tree->GetLastErrorText());
    return false;
  }
  m_tree->SetBranchLightingMethod(0);
  m_tree->SetLeafLightingMethod(0);
  m_tree->SetFrondLightingMethod(0);
  m_tree->SetBranchWindMethod(0);
  m_tree->SetLeafWindMethod(0);
  m_tree->SetFrondWindMethod(0);
  m_tree->SetNumLeafRockingGroups(1);
  // A size of 0 means no override. AcquireResource passes 0, so its trees keep the size they come
  // with.
  if (treeSize != 0.0f) m_tree->SetTreeSize(treeSize, 0.0f);
  if (!m_tree->Compute(nullptr, seed, true)) {
    char text[1024];
    std::snprintf(text, sizeof(text), "\nFatal Error, cannot compute tree [%s]\n\n", m_tree->GetLastErrorText().c_str());
    CDbgLogger::Instance()->Log(kLogError, "PLN", text);
    return false;
  }
  return true;
}

void CPlnResourceST::BuildBranchMesh() {
  const SGeometryStrips& b = m_geometry->branches;
  const uint16_t levels = m_tree->GetBranchLodCount();
  // One zero per level is stored before the early return, so the list matches the level count even
  // for a tree without branches.
  m_branchCounts.assign(levels, 0);
  if (b.vertexCount <= 0) return;
  const auto n = static_cast<uint32_t>(b.vertexCount);
  m_branchMesh = std::make_unique<CPlnBranchMesh>(n);
  SPlnBranchVertex* v = nullptr;
  if (PlnLockAll(m_branchMesh->Vertices(), v)) {
    for (uint32_t i = 0; i < n; ++i) {
      SPlnBranchVertex& o = v[i];
      PlnCopyStripVertex(b, i, o);
      std::copy_n(b.normals + 3 * i, 3, o.normal);
      std::copy_n(b.tangents + 3 * i, 3, o.tangent);
      std::copy_n(b.binormals + 3 * i, 3, o.binormal);
    }
    m_branchMesh->Vertices().Unlock();
  }
  // The vertices must be copied before this call, because it refills the record that b refers to
  // with one level after another.
  PlnInstallStrip(*m_tree, *m_geometry, CTreeRT::kBranches, levels, m_branchCounts, *m_branchMesh);
}

void CPlnResourceST::BuildFrondMesh() {
  m_tree->GetGeometry(*m_geometry, CTreeRT::kFronds, -1, 0, -1);
  const SGeometryStrips& f = m_geometry->fronds;
  const uint16_t levels = m_tree->GetFrondLodCount();
  m_frondCounts.assign(levels, 0);
  if (f.vertexCount < 2) return;
  const auto n = static_cast<uint32_t>(f.vertexCount);
  m_frondMesh = std::make_unique<CPlnFrondMesh>(n);
  SPlnFrondVertex* v = nullptr;
  if (PlnLockAll(m_frondMesh->Vertices(), v)) {
    for (uint32_t i = 0; i < n; ++i) {
      SPlnFrondVertex& o = v[i];
      PlnCopyStripVertex(f, i, o);
      const float* nr = f.normals + 3 * i;
      // The frond normal (x, y, z) is stored as (-x, -z, y), so (0, 1, 0) becomes (0, 0, 1);
      // branch normals are copied unchanged.
      o.normal[0] = -nr[0];
      o.normal[1] = -nr[2];
      o.normal[2] = nr[1];
    }
    m_frondMesh->Vertices().Unlock();
  }
  PlnInstallStrip(*m_tree, *m_geometry, CTreeRT::kFronds, levels, m_frondCounts, *m_frondMesh);
}

void CPlnResourceST::BuildLeafMeshes() {
  const uint16_t levels = m_tree->GetLeafLodCount();
  m_leafMeshes.clear();
  // Every level gets a slot and those without leaves stay null, so the position in the list is
  // always the leaf level.
  m_leafMeshes.resize(levels);
  const float* adjustments = m_tree->GetLeafLodSizeAdjustments();
  // A leaf card is written as two triangles without an index buffer, six vertices a leaf; leaf 3
  // fills vertices 18 to 23.
  static constexpr int kCorners[6] = {0, 1, 2, 0, 2, 3};
  for (uint16_t level = 0; level < levels; ++level) {
    m_tree->GetGeometry(*m_geometry, CTreeRT::kLeaves, -1, -1, level);
    const SLeafGeometry& l = m_geometry->leaves0;
    const uint32_t a = l.leafCount;
    if (a == 0) continue;
    auto mesh = std::make_unique<CPlnLeafMesh>(6 * a);
    SPlnLeafVertex* v = nullptr;
    if (PlnLockAll(mesh->Vertices(), v)) {
      const float size = adjustments ? adjustments[level] : 1.0f;
      for (uint32_t j = 0; j < a; ++j) {
        const int card = l.cardIndices ? l.cardIndices[j] : 0;
        for (int k = 0; k < 6; ++k) {
          SPlnLeafVertex& o = v[6 * j + static_cast<uint32_t>(k)];
          const int corner = kCorners[k];
          // Streams a tree does not carry (no wind, lit leaves, a card
          // without coordinates) give zeros.
          for (int c = 0; c < 3; ++c) {
            // All six vertices carry the same leaf position. They differ only in texture
            // coordinates and corner number, so spreading the card out is left to drawing.
            o.position[c] = l.positions[3 * j + static_cast<uint32_t>(c)];
            o.normal[c] = l.normals ? l.normals[3 * j + static_cast<uint32_t>(c)] : 0.0f;
          }
          const float* tex = l.texCoordPointers ? l.texCoordPointers[j] : nullptr;
          o.tex1[0] = tex ? tex[2 * corner] : 0.0f;
          o.tex1[1] = tex ? tex[2 * corner + 1] : 0.0f;
          o.wind[0] = l.windMatrixIndices ? static_cast<float>(l.windMatrixIndices[j]) : 0.0f;
          o.wind[1] = l.windWeights ? l.windWeights[j] : 0.0f;
          // Corners are numbered across all cards: card 5, corner 2 gives 22, and the low two bits
          // stored below give 1.
          o.corner[0] = static_cast<float>(4 * card + corner);
          o.corner[1] = size;
          o.corner[2] = static_cast<float>(card & 3);
        }
      }
      mesh->Vertices().Unlock();
    }
    m_leafMeshes[level] = std::move(mesh);
  }
}

CPlnLeafMesh* CPlnResourceST::GetLeafMesh(uint32_t level) const {
  // Null stands both for a level out of range and for one without leaves.
  return level < m_leafMeshes.size() ? m_leafMeshes[level].get() : nullptr;
}

void CPlnResourceST::GetBoundingBox(float box[6]) const { std::copy_n(m_box, 6, box); }

std::unique_ptr<CPlnInstance> CPlnResourceST::CreateInstance(const float position[3]) {
  if (!m_usable) return nullptr;
  // The raw pointer is owned from here on and then passed to the new instance. That instance also
  // keeps a reference to this resource, which must outlive it.
  std::unique_ptr<CTreeRT> tree(m_tree->MakeInstance());
  if (!tree) return nullptr;
  tree->SetTreePosition(position[0], position[1], position[2]);
  return std::make_unique<CPlnInstanceST>(*this, std::move(tree));
}

SGeoHit CPlnResourceST::IntersectRay(const CGeoRay& ray) const {
  if (!m_usable) return {};
  // The ray has to be in the tree's own space already, as CPlnNode::IntersectRay prepares it.
  // Objects are tried in list order and the first one hit ends the search.
  const int count = m_tree->GetCollisionObjectCount();
  for (int i = 0; i < count; ++i) {
    uint32_t kind = 0;
    float p[3] = {0, 0, 0};
    float d[3] = {0, 0, 0};
    m_tree->GetCollisionObject(i, kind, p, d);
    const CGeoVector3 c(p[0], p[1], p[2]);
    SGeoHit hit;
    if (kind == 0) {
      hit = ray.IntersectSphere(CGeoSphere(std::fabs(d[0]), c));
    } else if (kind == 1) {
      const float r = std::fabs(d[0]);
      // Kind 1 is tested as an upright box around p with half-width r and height d[1]: p (0, 5,
      // 0), r 1 and height 10 span (-1, 0, -1) to (1, 10, 1).
      hit = ray.IntersectBox(CGeoBox(CGeoVector3(p[0] - r, p[1] - d[1] / 2, p[2] - r),
                                     CGeoVector3(p[0] + r, p[1] + d[1] / 2, p[2] + r)));
    } else if (kind == 2) {
      const CGeoVector3 a(p[0] - d[0] / 2, p[1] - d[1] / 2, p[2] - d[2] / 2);
      const CGeoVector3 b(p[0] + d[0] / 2, p[1] + d[1] / 2, p[2] + d[2] / 2);
      // A negative extent in d would swap the two corners, so each axis is sorted before the box
      // is made.
      hit = ray.IntersectBox(CGeoBox(CGeoVector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
                                     CGeoVector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z))));
    }
    if (hit.IsHit()) return hit;
  }
  return {};
}

void CPlnResourceST::UpdateLeafBillboards() {
  if (!m_usable || !m_leafMaterial) return;
  // The leaf geometry is requested before the table is read. This refills the shared record, which
  // the meshes do not notice because they hold their own copies.
  m_tree->GetGeometry(Geometry(), CTreeRT::kLeaves, -1, -1, 0);
  uint32_t count = 0;
  const float* table = m_tree->GetLeafBillboardTable(count);
  // The count is in floats, not entries; one table serves every instance of this tree, since they
  // share the material.
  m_leafMaterial->SetBillboardTable(table, count);
}
