#pragma once
// A skinned display resource posed by a skeleton pose: every (sub-mesh,
// material) pair draws with its bone palette (the joint map's bone list of
// that sub-mesh over the pose's palette), and ray tests run against the
// collision mesh skinned by the pose. The base leaves the pose to its owner;
// `CDrwAnimatedMeshFileNode` owns one and updates it every frame.

#include <string>
#include <vector>

#include "base/SkDriverTable.h"
#include "dsp/DspDrawParams.h"
#include "dsp/drw/DrwNode.h"

class CDrwResource;
class CDspJointMap;
class CDspMeshFile;
class CGeoMesh;
class CSkSkeleton;
class CSkSkeletonPose;
class CSkSkinInfo;

class CDrwAnimatedMeshFileNodeBase : public CDrwNode {
 public:
  // Uses the resource without a pool reference; the pose is not owned.
  CDrwAnimatedMeshFileNodeBase(CDrwResource* resource, CSkSkeletonPose* pose, IDrwRenderScene* context,
                               CDrwNodeLink* link);
  // Holds a pool reference for its life.
  CDrwAnimatedMeshFileNodeBase(const std::string& fileName, CSkSkeletonPose* pose, IDrwRenderScene* context,
                               CDrwNodeLink* link);
  ~CDrwAnimatedMeshFileNodeBase() override;

  bool IntersectRay(SGeoHit& out, const CGeoRay& ray, float limit) const override;
  void SetMaterialData(CDspMaterialDynamicData* data) override { m_data = data; }
  CDspMaterialDynamicData* GetMaterialData() const { return m_data; }
  void SetMaterial(CDspMaterial* material) override { m_replacement = material; }
  // The mesh file's static box: posing does not move the bounds.
  void UpdateBoundingBox() override;
  void Render(CDrwRenderList& list, float farDepth) override;

  CSkSkeletonPose* GetPose() const { return m_pose; }
  CDrwResource* GetResource() const { return m_resource; }
  const std::vector<SDspBonePalette>& GetBonePalettes() const { return m_palettes; }

 private:
  void Init(CDrwResource* resource);
  // Bone lists and skin records checked against the skeleton once: an index
  // past it reads bone 0, reported once per resource.
  void CheckBones();

  CSkSkeletonPose* m_pose;
  CDspMaterialDynamicData* m_data = nullptr;
  CDspMaterial* m_replacement = nullptr;
  CDrwResource* m_resource = nullptr;
  bool m_holdsReference = false;
  CDspMeshFile* m_meshFile = nullptr;
  CDspJointMap* m_jointMap = nullptr;
  CSkSkeleton* m_skeleton = nullptr;
  CGeoMesh* m_geometry = nullptr;
  CSkSkinInfo* m_skinInfo = nullptr;
  std::vector<SDspBonePalette> m_palettes;
  // The joint map's lists, with indices past the skeleton read as bone 0.
  std::vector<std::vector<uint16_t>> m_boneLists;
  // Per collision vertex with a skin record, in the skinning routines' form.
  std::vector<SSkVertexWeights> m_weights;
};

class CDrwAnimatedMeshFileNode : public CDrwAnimatedMeshFileNodeBase {
 public:
  // Makes its own pose for the resource's skeleton.
  CDrwAnimatedMeshFileNode(CDrwResource* resource, IDrwRenderScene* context, CDrwNodeLink* link);
  // Takes the resource once more for the pose (released at destruction).
  CDrwAnimatedMeshFileNode(const std::string& fileName, IDrwRenderScene* context, CDrwNodeLink* link);
  ~CDrwAnimatedMeshFileNode() override;

  // Bone matrices and palette of the pose for this frame.
  bool Update(CDspView* view) override;

 private:
  static CSkSkeletonPose* PoseFor(const CDrwResource* resource);
  static CSkSkeletonPose* PoseFor(const std::string& fileName);

  bool m_extraReference = false;
};
