/*
 * Puts model files into an effect: a static mesh drawn with one adjustable textured material, and
 * a skinned mesh posed by a clip. Parameter values arrive by id through ApplyFloat and
 * ApplyVector. Transform values gather in m_pendingLocal until Update passes them to
 * FxUpdateLocal, while material and pose values are written at once. Cloning loads the mesh again
 * by its resource name and then repeats the material or clip setup.
 */
#include "fx/FxNodeMesh.h"

#include "base/GeoVector3.h"
#include "dsp/DrwResource.h"
#include "dsp/DspMeshFile.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeletonPose.h"

CFxNodeMesh::CFxNodeMesh(SFxContext* context, const std::string& resource, IDrwRenderScene* scene,
                         CDrwNodeLink* link)
    : CFxNode(context), CDrwMeshFileNode(resource, scene, link) {
  TakeFirstMaterial();
  // A clone passes this name to its own mesh loader, so it must be the name the mesh was loaded
  // from.
  SetResourceName(resource);
}

CFxNodeMesh::CFxNodeMesh(const CFxNodeMesh& other, IDrwRenderScene* scene)
    : CFxNode(other), CDrwMeshFileNode(other.GetResourceName(), scene, nullptr) {
  TakeFirstMaterial();
}

void CFxNodeMesh::TakeFirstMaterial() {
  // An effect mesh casts no shadow and writes no depth, as billboards and
  // particles do not.
  SetPassMask(GetPassMask() & ~kDrwPassesOfSolids);
  const CDspMeshFile* file = GetResource() ? GetResource()->GetMeshFile() : nullptr;
  if (!file || file->GetPairs().empty()) return;
  // Only the first pair is looked at. With no pairs, no material or another material type, the
  // file's own materials stay, and values later written to m_override are not drawn.
  const CDspMaterial* first = file->GetPairs()[0].material.get();
  if (!first || first->GetTypeId() != kDspMtlTextured) return;
  // The settings are copied into a member, so tracks change this node's look and not the file's
  // material. The type check above is what makes the cast valid.
  m_override.CopySettings(static_cast<const CDspTexturedMaterial&>(*first));
  m_override.SetAlphaTest(0.01f);
  SetMaterial(&m_override);
  m_overrideDrawn = true;
}

CDrwNode* CFxNodeMesh::Clone(IDrwRenderScene* scene) const {
  return new CFxNodeMesh(*this, scene == OwnContext() ? GetContext() : scene);
}

bool CFxNodeMesh::Update(CDspView*) {
  FxUpdateLocal(*this, *this, m_pendingLocal);
  return true;
}

void CFxNodeMesh::ApplyFloat(uint32_t id, float value) {
  if (id == 5) m_override.block.factor = value;
  if (id == 44) m_override.SetAlphaTest(value);
}

void CFxNodeMesh::ApplyVector(uint32_t id, const CGeoVector3& v) {
  // Id 4 is the colour and returns early, so it never reaches the transform helper.
  if (id == 4) {
    m_override.block.color1[0] = v.x;
    m_override.block.color1[1] = v.y;
    m_override.block.color1[2] = v.z;
    m_override.block.useVertexColor = 0;  // else the mesh's own colours win
    return;
  }
  FxApplyTransform(m_pendingLocal, id, v, FxLinkScale(*this));
}

void CFxNodeMesh::DescribeParameters(SFxNodeDescription& d) {
  d.typeName = "Mesh";
  CFxNode::DescribeParameters(d);
  for (uint32_t id : {0u, 1u, 2u, 4u, 5u, 44u}) DescribeParameter(d.parameters, id);
}

// ---------------------------------------------------------------------------

CFxNodeAnimatedMesh::CFxNodeAnimatedMesh(SFxContext* context, const std::string& resource,
                                         const std::string& animation, IDrwRenderScene* scene, CDrwNodeLink* link)
    : CFxNode(context), CDrwAnimatedMeshFileNode(resource, scene, link), m_animationFile(animation) {
  // The clip has to exist before BindAnimation, which takes a raw pointer to it.
  if (!animation.empty()) m_animation = std::make_unique<CSkAnimation>(animation);
  BindAnimation();
  SetResourceName(resource);
}

CFxNodeAnimatedMesh::CFxNodeAnimatedMesh(const CFxNodeAnimatedMesh& other, IDrwRenderScene* scene)
    : CFxNode(other),
      CDrwAnimatedMeshFileNode(other.GetResourceName(), scene, nullptr),
      m_animationFile(other.m_animationFile) {
  // The clip opened for the prototype is read again for the copy.
  if (other.m_animation) m_animation = std::make_unique<CSkAnimation>(m_animationFile);
  // Creates m_leaf, which ApplyFloat writes through, so it comes before the constant tracks are
  // applied.
  BindAnimation();
  // The new element starts at phase 0: a constant Anim track poses it again.
  ApplyConstantTracks(3);
}

// Detaching in the body is early enough: m_leaf and m_animation are destroyed after it, and the
// base classes last.
CFxNodeAnimatedMesh::~CFxNodeAnimatedMesh() {
  // The pose keeps pointers into the tree and the clip.
  GetPose()->SetAnimation(nullptr);
}

void CFxNodeAnimatedMesh::BindAnimation() {
  // The leaf is created even without a clip, because GetPhase and ApplyFloat dereference it
  // unchecked. The pose then still gets null.
  m_leaf = std::make_unique<SSkAnimNode>();
  if (m_animation) {
    m_leaf->kind = kSkNodeSampler;
    m_leaf->clip = m_animation.get();
  }
  GetPose()->SetAnimation(m_animation ? m_leaf.get() : nullptr);
}

float CFxNodeAnimatedMesh::GetPhase() const { return m_leaf->parameter; }

CDrwNode* CFxNodeAnimatedMesh::Clone(IDrwRenderScene* scene) const {
  return new CFxNodeAnimatedMesh(*this, scene == OwnContext() ? GetContext() : scene);
}

bool CFxNodeAnimatedMesh::Update(CDspView* view) {
  FxUpdateLocal(*this, *this, m_pendingLocal);
  return CDrwAnimatedMeshFileNode::Update(view);
}

void CFxNodeAnimatedMesh::ApplyFloat(uint32_t id, float value) {
  if (id != 3) return;
  // The pose is recomputed here, not in Update, with the palette after the matrices it is built
  // from.
  m_leaf->parameter = value;
  GetPose()->UpdateMatrices();
  GetPose()->UpdatePalette();
}

void CFxNodeAnimatedMesh::ApplyVector(uint32_t id, const CGeoVector3& v) {
  // There is no override material here, so every vector id, 4 included, goes to the transform
  // helper.
  FxApplyTransform(m_pendingLocal, id, v, FxLinkScale(*this));
}

void CFxNodeAnimatedMesh::DescribeParameters(SFxNodeDescription& d) {
  d.typeName = "Anim Mesh";
  CFxNode::DescribeParameters(d);
  for (uint32_t id : {0u, 1u, 2u, 3u}) DescribeParameter(d.parameters, id);
}
