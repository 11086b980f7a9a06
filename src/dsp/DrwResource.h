#pragma once
// Everything one drawable model needs, loaded from one ".drs" file: mesh
// file, joint map, skin information, up to eight collision meshes and box
// trees, the locator list and the pivot offset. Two file forms: the old
// chunk form ("srrd") and the resource container.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class CBaseStreamInputSeekable;
class CGeoResourceFile;
class CDspJointMap;
class CDspMeshFile;
class CGeoLocatorList;
class CGeoMesh;
class CGeoOBBTree;
class CSkSkeleton;
class CSkSkinInfo;

class CDrwResource {
 public:
  static constexpr uint32_t kMarker = 0x64727273;  // "srrd"
  static constexpr uint32_t kMaxShapes = 8;

  // Never throws for a damaged file: it is reported and the resource stays
  // empty. A missing file and a container of the wrong version throw.
  CDrwResource(const std::string& path, uint32_t flags);
  // The chunk form from a stream standing just behind the marker.
  CDrwResource(CBaseStreamInputSeekable& stream, uint32_t flags);
  ~CDrwResource();
  CDrwResource(const CDrwResource&) = delete;
  CDrwResource& operator=(const CDrwResource&) = delete;

  // Level 0 on either side accepts everything.
  static bool IsLevelAccepted(uint32_t itemLevel, uint32_t resourceLevel);

  uint32_t GetLevel() const { return m_flags & 7; }
  CDspMeshFile* GetMeshFile() const { return m_meshFile.get(); }
  CDspJointMap* GetJointMap() const { return m_jointMap.get(); }
  CSkSkinInfo* GetSkinInfo() const { return m_skinInfo.get(); }
  // Null when the file has none or its record could not be read.
  CSkSkeleton* GetSkeleton() const { return m_skeleton.get(); }
  CGeoLocatorList* GetLocatorList() const { return m_locators.get(); }
  uint32_t GetGeoMeshCount() const { return m_geoMeshCount; }
  CGeoMesh* GetGeoMesh(uint32_t i) const { return i < kMaxShapes ? m_geoMeshes[i].get() : nullptr; }
  CGeoOBBTree* GetOBBTree(uint32_t i) const { return i < kMaxShapes ? m_trees[i].get() : nullptr; }
  int32_t GetCollisionShapeIndex() const { return m_collisionIndex; }
  int32_t GetOcclusionShapeIndex() const { return m_occlusionIndex; }
  const float* GetPivotOffset() const { return m_pivot; }
  // True only the first time: faults its users find in it are reported once.
  bool FirstFaultReport() const { return !std::exchange(m_faultReported, true); }

 private:
  void Clear();
  void SetLevel(uint32_t flags);
  void ReadChunks(CBaseStreamInputSeekable& in);
  void ReadContainer(const CGeoResourceFile& file);
  void ReadMeshFile(CBaseStreamInputSeekable& in);
  void ReadJointMap(CBaseStreamInputSeekable& in);
  void ReadSkinInfo(CBaseStreamInputSeekable& in);
  void ReadLocators(CBaseStreamInputSeekable& in);
  void ReadGeoMesh(CBaseStreamInputSeekable& in, uint32_t slot);
  // The skeleton record ('skel' chunk, "CSkSkeleton" entry); the first one
  // read wins.
  void ReadSkeleton(CBaseStreamInputSeekable& in);

  uint32_t m_flags = 0;
  std::unique_ptr<CDspJointMap> m_jointMap;
  std::unique_ptr<CDspMeshFile> m_meshFile;
  std::unique_ptr<CGeoMesh> m_geoMeshes[kMaxShapes];
  uint32_t m_geoMeshCount = 0;
  std::unique_ptr<CGeoOBBTree> m_trees[kMaxShapes];
  int32_t m_collisionIndex = -1;
  int32_t m_occlusionIndex = -1;
  std::unique_ptr<CSkSkinInfo> m_skinInfo;
  std::unique_ptr<CSkSkeleton> m_skeleton;
  std::unique_ptr<CGeoLocatorList> m_locators;
  float m_pivot[3] = {0, 0, 0};
  mutable bool m_faultReported = false;
};
