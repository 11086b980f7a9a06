#include "res/ResMeshCache.h"

#include <exception>
#include <locale>
#include <sstream>

#include "base/FsFile.h"
#include "geo/GeoMesh.h"
#include "geo/GeoOBBTree.h"
#include "geo/GeoResourceFile.h"

SResShapeSet::SResShapeSet() = default;
SResShapeSet::SResShapeSet(SResShapeSet&&) noexcept = default;
SResShapeSet& SResShapeSet::operator=(SResShapeSet&&) noexcept = default;
SResShapeSet::~SResShapeSet() = default;

namespace {

// Builds a shape from a container entry; null when the entry is missing or
// empty or its data is not a valid shape.
template <class Shape>
std::unique_ptr<Shape> ReadShape(const CGeoResourceFile& container, const char* path) {
  try {
    const uint32_t index = container.Find(path);
    if (index == 0 || container.GetEntry(index).dataSize == 0) return nullptr;
    const std::unique_ptr<CBaseStreamInputSeekable> in = container.OpenStream(index);
    return std::make_unique<Shape>(*in);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

CResMeshCache::~CResMeshCache() = default;

const SResShapeSet& CResMeshCache::Find(const std::string& name) {
  const auto it = m_table.find(name);
  return it != m_table.end() ? it->second : Load(name);
}

const CGeoMesh* CResMeshCache::Get(const std::string& name) { return Find(name).collisionMesh.get(); }

const CGeoOBBTree* CResMeshCache::GetCollisionOBBTree(const std::string& name) {
  return Find(name).collisionTree.get();
}

const CGeoMesh* CResMeshCache::GetPlacementMesh(const std::string& name) { return Find(name).placementMesh.get(); }

const CGeoOBBTree* CResMeshCache::GetPlacementOBBTree(const std::string& name) {
  return Find(name).placementTree.get();
}

const SResShapeSet& CResMeshCache::Load(const std::string& name) {
  SResShapeSet shapes;
  if (!name.empty()) {
    try {
      CFsFileInput file(name + ".drs");
      if (!file.IsEof()) {
        const CGeoResourceFile container(file);
        shapes.collisionMesh = ReadShape<CGeoMesh>(container, "CGeoMesh/collisionShape");
        shapes.collisionTree = ReadShape<CGeoOBBTree>(container, "CGeoOBBTree/collisionShape");
        shapes.placementMesh = ReadShape<CGeoMesh>(container, "CGeoMesh/placementShape");
        shapes.placementTree = ReadShape<CGeoOBBTree>(container, "CGeoOBBTree/placementShape");
      }
    } catch (const std::exception&) {
      // A missing or broken file leaves the shapes read so far; the name is
      // remembered either way, so the file is not tried again.
    }
  }
  // An entry that is already there stays: handed-out shapes remain valid.
  return m_table.try_emplace(name, std::move(shapes)).first->second;
}

const CGeoMesh* CResMeshCache::GetGeneric(float size, float height) {
  std::ostringstream key;
  key.imbue(std::locale::classic());
  key << "Generic_" << std::fixed << size << height;
  const auto it = m_table.find(key.str());
  if (it != m_table.end()) return it->second.collisionMesh.get();

  auto box = std::make_unique<CGeoMesh>();
  const float half = size / 2;
  const SGeoMeshVertex vertices[8] = {
      {-half, height, -half, 0}, {half, height, -half, 0}, {half, height, half, 0}, {-half, height, half, 0},
      {-half, 0, -half, 0},      {half, 0, -half, 0},      {half, 0, half, 0},      {-half, 0, half, 0},
  };
  // Two triangles for each upright side; top and bottom stay open.
  const uint16_t indices[24] = {0, 4, 1, 1, 4, 5, 1, 2, 5, 5, 2, 6, 2, 7, 6, 3, 7, 2, 3, 4, 7, 0, 4, 3};
  for (const SGeoMeshVertex& v : vertices) box->GetVertices().Add(v);
  for (uint16_t i : indices) box->GetIndices().Add(i);

  SResShapeSet shapes;
  shapes.collisionMesh = std::move(box);
  return m_table.emplace(key.str(), std::move(shapes)).first->second.collisionMesh.get();
}
