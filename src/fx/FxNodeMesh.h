#pragma once
// Mesh files shown by an effect: a static one, whose textured look tracks
// may change, and a skinned one posed by a clip whose phase a track drives.

#include <cstdint>
#include <memory>
#include <string>

#include "base/GeoTransform.h"
#include "dsp/DspStdMaterials.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "fx/FxNode.h"

class CSkAnimation;
struct SSkAnimNode;

class CFxNodeMesh : public CFxNode, public CDrwMeshFileNode {
 public:
  // The first material of a file is taken over (and drawn for every
  // sub-mesh) only when it is a textured one; a missing file throws as the
  // resource pool does.
  CFxNodeMesh(SFxContext* context, const std::string& resource, IDrwRenderScene* scene, CDrwNodeLink* link);
  // Loads the resource again by name, without a link.
  CFxNodeMesh(const CFxNodeMesh& other, IDrwRenderScene* scene);

  CDrwNode* Clone(IDrwRenderScene* scene) const override;
  bool Update(CDspView* view) override;
  void ApplyFloat(uint32_t id, float value) override;
  void ApplyVector(uint32_t id, const CGeoVector3& value) override;
  void DescribeParameters(SFxNodeDescription& description) override;

  const CDspTexturedMaterial& GetOverrideMaterial() const { return m_override; }
  // Whether the override material is the one drawn.
  bool DrawsOverride() const { return m_overrideDrawn; }

 private:
  void TakeFirstMaterial();

  CDspTexturedMaterial m_override{static_cast<CDspTexture*>(nullptr)};
  bool m_overrideDrawn = false;
  CGeoTransform m_pendingLocal;
};

class CFxNodeAnimatedMesh : public CFxNode, public CDrwAnimatedMeshFileNode {
 public:
  // An empty animation name leaves the pose in its bind pose; a named clip
  // that cannot be opened throws CFsException.
  CFxNodeAnimatedMesh(SFxContext* context, const std::string& resource, const std::string& animation,
                      IDrwRenderScene* scene, CDrwNodeLink* link);
  CFxNodeAnimatedMesh(const CFxNodeAnimatedMesh& other, IDrwRenderScene* scene);
  ~CFxNodeAnimatedMesh() override;

  CDrwNode* Clone(IDrwRenderScene* scene) const override;
  bool Update(CDspView* view) override;
  void ApplyFloat(uint32_t id, float value) override;
  void ApplyVector(uint32_t id, const CGeoVector3& value) override;
  void DescribeParameters(SFxNodeDescription& description) override;

  const std::string& GetAnimationFile() const { return m_animationFile; }
  const CSkAnimation* GetAnimation() const { return m_animation.get(); }
  float GetPhase() const;

 private:
  void BindAnimation();

  std::unique_ptr<CSkAnimation> m_animation;
  std::unique_ptr<SSkAnimNode> m_leaf;
  std::string m_animationFile;
  CGeoTransform m_pendingLocal;
};
