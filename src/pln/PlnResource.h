#pragma once
// Everything the trees of one tree file share: the computed tree runtime
// object, the box, the branch and frond meshes with their per-level index
// counts, one leaf mesh per leaf level, the three materials and the names of
// the composite and branch textures. A file that cannot be loaded or computed
// gives an empty resource (logged once): its nodes draw nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/GeoTypes.h"

class CGeoRay;
class CPlnBranchMaterial;
class CPlnBranchMesh;
class CPlnFrondMaterial;
class CPlnFrondMesh;
class CPlnInstance;
class CPlnLeafMaterial;
class CPlnLeafMesh;
class CPlnMain;
class CPlnMainST;
class CTreeRT;
struct STreeGeometry;

class CPlnResource {
 public:
  virtual ~CPlnResource() = default;
  virtual std::unique_ptr<CPlnInstance> CreateInstance(const float position[3]) = 0;
  // The first collision object the ray (in the tree's own space) hits.
  virtual SGeoHit IntersectRay(const CGeoRay& ray) const = 0;
  virtual CPlnBranchMesh* GetBranchMesh() const = 0;
  virtual CPlnBranchMaterial* GetBranchMaterial() const = 0;
  virtual CPlnFrondMesh* GetFrondMesh() const = 0;
  virtual CPlnFrondMaterial* GetFrondMaterial() const = 0;
  virtual uint32_t GetLeafMeshCount() const = 0;
  virtual CPlnLeafMesh* GetLeafMesh(uint32_t level) const = 0;
  virtual CPlnLeafMaterial* GetLeafMaterial() const = 0;
  virtual void GetBoundingBox(float box[6]) const = 0;
};

class CPlnResourceST final : public CPlnResource {
 public:
  // `treeSize` 0 keeps the file's size.
  CPlnResourceST(CPlnMainST& main, const std::string& path, int seed, float treeSize);
  ~CPlnResourceST() override;

  std::unique_ptr<CPlnInstance> CreateInstance(const float position[3]) override;
  SGeoHit IntersectRay(const CGeoRay& ray) const override;
  CPlnBranchMesh* GetBranchMesh() const override { return m_branchMesh.get(); }
  CPlnBranchMaterial* GetBranchMaterial() const override { return m_branchMaterial.get(); }
  CPlnFrondMesh* GetFrondMesh() const override { return m_frondMesh.get(); }
  CPlnFrondMaterial* GetFrondMaterial() const override { return m_frondMaterial.get(); }
  uint32_t GetLeafMeshCount() const override { return static_cast<uint32_t>(m_leafMeshes.size()); }
  CPlnLeafMesh* GetLeafMesh(uint32_t level) const override;
  CPlnLeafMaterial* GetLeafMaterial() const override { return m_leafMaterial.get(); }
  void GetBoundingBox(float box[6]) const override;

  // Once a frame, after the manager has set the camera: the leaf billboard
  // table into the leaf material.
  void UpdateLeafBillboards();

  // False when the file could not be loaded or computed.
  bool IsUsable() const { return m_usable; }
  CTreeRT* GetTree() const { return m_tree.get(); }
  // The record every query of the instances fills; it holds the last one.
  // Taken to be filled, it no longer holds anyone's leaves.
  STreeGeometry& Geometry() {
    m_leavesOf = nullptr;
    return *m_geometry;
  }
  // The leaf parts of one instance's current level stay valid for all its
  // leaf levels until the record is filled again or the level changes.
  const STreeGeometry* LeavesOf(const void* instance) const {
    return instance && m_leavesOf == instance ? m_geometry.get() : nullptr;
  }
  void SetLeavesOf(const void* instance) { m_leavesOf = instance; }
  void ForgetLeavesOf(const void* instance) {
    if (m_leavesOf == instance) m_leavesOf = nullptr;
  }
  const std::vector<uint16_t>& GetBranchIndexCounts() const { return m_branchCounts; }
  const std::vector<uint16_t>& GetFrondIndexCounts() const { return m_frondCounts; }
  const std::string& GetCompositeName() const { return m_compositeName; }
  const std::string& GetBranchTextureName() const { return m_branchTextureName; }

 private:
  bool LoadAndCompute(const std::string& path, int seed, float treeSize);
  void BuildBranchMesh();
  void BuildFrondMesh();
  void BuildLeafMeshes();

  float m_box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  std::vector<uint16_t> m_branchCounts;
  std::unique_ptr<CPlnBranchMesh> m_branchMesh;
  std::unique_ptr<CPlnBranchMaterial> m_branchMaterial;
  std::vector<uint16_t> m_frondCounts;
  std::unique_ptr<CPlnFrondMesh> m_frondMesh;
  std::unique_ptr<CPlnFrondMaterial> m_frondMaterial;
  std::vector<std::unique_ptr<CPlnLeafMesh>> m_leafMeshes;
  std::unique_ptr<CPlnLeafMaterial> m_leafMaterial;
  std::string m_compositeName;
  std::string m_branchTextureName;
  std::unique_ptr<STreeGeometry> m_geometry;
  const void* m_leavesOf = nullptr;
  std::unique_ptr<CTreeRT> m_tree;
  bool m_usable = false;
};

// A texture named in a tree file as the resource keys it: file name without
// folder and extension, lower case.
std::string PlnTextureKey(const char* name);
