/*
 * Shows a switchable game object as a mesh, posed by a skeletal clip when it has one, and keeps
 * picture, usable mark, sound and terrain coverage in step with the object's lever aspect. The
 * factory at the end builds it for objects that carry that aspect; the constructor then builds the
 * model and listens to the object. Notifications change state and start the clip, while the frame
 * update only turns elapsed time into a clip position. Barriers also write their shape into the
 * terrain's coverage map. The node deletes itself when its object is destroyed.
 */
#include "vis/object/VisLever.h"

#include <algorithm>
#include <exception>

#include "base/DbgAssert.h"
#include "dsp/DrwResource.h"
#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderScene.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/entity/GdObject.h"
#include "res/ResObject.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnMain.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisTime.h"
#include "vis/base/VisWorld.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/figure/VisFigureLinks.h"
#include "vis/sound/VisSound.h"
#include "vis/sound/VisSoundNode.h"
#include "vis/scene/VisScene.h"
#include "vis/view/VisTerrain.h"

namespace {

constexpr uint8_t kLeverMainKind = 1;
constexpr uint8_t kLeverDecalKind = 2;
constexpr uint8_t kLeverSoundKind = 54;
constexpr float kSwitchSoundRange = 10.0f;
constexpr float kSwitchSoundSecondDistance = 20.0f;

double LeverTime(const IDrwRenderScene* scene) {
  const CVisTime* time = VisTimeOf(scene);
  return time ? time->GetTime() : 0.0;
}

// Prefers the reference box and falls back to the drawn one while no reference box is valid. The
// result refers into the node's own bounds, so it must not outlive the node.
const CGeoBox& LeverBox(const CDrwNode& node) {
  const CDrwBounds& b = node.GetBounds();
  return b.valid[kDrwBoundsReference] ? b.box[kDrwBoundsReference] : b.box[kDrwBoundsDrawn];
}

}  // namespace

// The model is built first because marking the lever as enabled measures its box and tints its
// main node. An object without a record gets no model but still listens.
CVisLever::CVisLever(IDrwRenderScene* context, CGdObject* object, uint32_t switchState, bool barrier,
                     CVisTerrain* terrain)
    : CVisNotificationNode(context, object),
      m_object(object),
      m_terrain(terrain),
      m_switchState(switchState),
      m_switchTime(LeverTime(context)),
      m_barrier(barrier ? 1 : 0) {
  object->AddListener(static_cast<CGdObjectListener*>(this), kListenerTag);
  const CResObject* record = object->GetRecord();
  if (record) {
    m_nodeKind = static_cast<uint8_t>(record->GetVisualFlag());
    BuildModel(record->GetModels());
  }
  if (const auto* lever = static_cast<const CGdAspectLever*>(object->GetAspect(kGdAspectTypeLever))) {
    // The aspect's state replaces the one passed in. The clip parameter set while building the
    // model came from the passed state, so it is set again below.
    m_switchState = lever->GetSwitchState();
    if (lever->IsEnabled() && !m_barrier) {
      const auto* tag = static_cast<const CGdAspectNPCTag*>(object->GetAspect(kGdAspectTypeNPCTag));
      // An enabled lever whose tag contains this text is never marked as usable: the flag also
      // blocks later enable notifications.
      m_suppressed = tag && tag->GetTag().find("TafelHack_") != std::string::npos ? 1 : 0;
      if (!m_suppressed) OnLeverEnabled(object);
    }
    if (m_element) m_element->parameter = m_switchState == 0 ? 1.0f : 0.0f;
  }
  AddFlags(kDrwNodeFogMayHide);
}

// Leaves the node without model and scene index entry when the main entry or its mesh is missing;
// the other methods therefore test for a main node, mesh or index entry first.
void CVisLever::BuildModel(const CResModelList& models) {
  const SResModel* main = models.Find(kLeverMainKind, 0);
  if (!main) return;
  CDrwResource* mesh = m_meshes.Take(main->FileName);
  if (!mesh) return;
  m_mainMesh = mesh;
  CDrwNode* model = nullptr;
  // Animation needs both a skeleton and a second name in the entry: "gate" there loads "gate.ska".
  // With either absent the mesh is shown as a plain one.
  if (mesh->GetSkeleton() && !main->Second.empty()) {
    auto* animated = new CDrwAnimatedMeshFileNode(mesh, GetContext(), new CDrwNodeLinkDefault(this));
    model = animated;
    const std::string clipFile = main->Second + ".ska";
    try {
      m_clip = std::make_unique<CSkAnimation>(clipFile);
    } catch (const std::exception&) {
      m_clip.reset();
    }
    if (!m_clip) {
      // Without its clip the lever stays a static model.
      BaseAssertMsg("VisLever", 71, "", "CVisLever::CVisLever() animation %s not found.", clipFile.c_str());
    } else {
      m_element = std::make_unique<SSkAnimNode>();
      m_element->kind = kSkNodeEmpty;
      m_element->Bind(m_clip.get());
      if (CSkSkeletonPose* pose = animated->GetPose()) pose->SetAnimation(m_element.get());
      m_runDuration = m_clip->GetLength();
      // State 0 rests at the clip's end (1), any other state at its start (0). Update and the
      // constructor use the same mapping.
      m_element->parameter = m_switchState == 0 ? 1.0f : 0.0f;
      m_animated = 1;
    }
  } else {
    model = new CDrwMeshFileNode(mesh, GetContext(), new CDrwNodeLinkDefault(this));
  }
  SetMainNode(model);

  const CGeoVector3 size = LeverBox(*model).GetSize();
  m_large = size.x * size.y * size.z > kLargeVolume ? 1 : 0;
  if (m_large) model->SetRenderClassMask(kBiasLarge);

  const CGeoTransform transform = m_object->GetTransform();
  for (const SResModel& entry : models.Collect(0)) {
    // No ground decal for levers; every other entry is tried as a mesh.
    if (entry.Kind == kLeverMainKind || entry.Kind == kLeverDecalKind) continue;
    CDrwResource* partMesh = m_meshes.Take(entry.FileName);
    if (!partMesh) continue;
    auto* part = new CDrwMeshFileNode(partMesh, GetContext(), new CDrwNodeLinkDefault(model));
    if (m_large) part->SetRenderClassMask(kBiasLarge);
    if (m_barrier) DrawCoverage(partMesh, BoxHeight());
  }

  // The transform has to be set before the node enters the scene index, since the box handed over
  // is read from the bounds at that moment.
  SetLocalTransform(transform);
  if (IDrwRenderScene* scene = GetContext()) {
    scene->AddIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
    m_inTree = 1;
  }
  if (m_barrier && m_object->GetCollisionMesh() && m_terrain && m_terrain->GetTerrainMain()) {
    m_terrain->GetTerrainMain()->GetCoverageMap().DrawMesh(*m_object->GetCollisionMesh(), transform, BoxHeight(),
                                                             kCoverageValue);
  }
}

CVisLever::~CVisLever() {
  if (m_object) m_object->RemoveListener(static_cast<CGdObjectListener*>(this));
  RemoveFromTree();
  // The pose points at the animation element owned here. Members are destroyed before the base
  // class part, so the pose must let go of it first.
  if (auto* model = dynamic_cast<CDrwAnimatedMeshFileNode*>(GetMainNode()))
    if (CSkSkeletonPose* pose = model->GetPose()) pose->SetAnimation(nullptr);
}

// The flag makes a second call harmless and covers levers that never entered the index.
void CVisLever::RemoveFromTree() {
  if (!m_inTree) return;
  m_inTree = 0;
  if (IDrwRenderScene* scene = GetContext()) scene->RemoveIndexItem(this, 0);
}

float CVisLever::BoxHeight() const {
  const CGeoBox& box = LeverBox(*this);
  return box.max.y - box.min.y;
}

void CVisLever::DrawCoverage(const CDrwResource* mesh, float height) {
  // A mesh without a collision shape draws nothing.
  const CGeoMesh* shape = mesh ? mesh->GetGeoMesh(static_cast<uint32_t>(mesh->GetCollisionShapeIndex())) : nullptr;
  CTrnMain* terrain = m_terrain ? m_terrain->GetTerrainMain() : nullptr;
  if (!shape || !terrain || !m_object || mesh->GetCollisionShapeIndex() < 0) return;
  terrain->GetCoverageMap().DrawMesh(*shape, m_object->GetTransform(), height, kCoverageValue);
}

// Example: with a clip of 2 seconds, 0.5 seconds after switching gives 0.25. State 0 uses that and
// runs forward to 1; another state uses 0.75 and runs back to 0. A clip of no length jumps
// straight to its end position.
bool CVisLever::Update(CDspView* view) {
  if (!IsVisFrameDue()) return true;
  CVisNode::Update(view);
  if (m_animated && m_animating && m_element) {
    const double d = LeverTime(GetContext()) - m_switchTime;
    float e = m_runDuration > 0.0f ? static_cast<float>(d / m_runDuration) : 1.0f;
    if (m_switchState != 0) e = 1.0f - e;
    m_element->parameter = std::clamp(e, 0.0f, 1.0f);
    // This frame still shows the clamped end.
    if (d > m_runDuration) m_animating = 0;
    MarkVisFrameDone();
    if (CDrwNode* model = GetMainNode()) model->Update(view);
  }
  return true;
}

void CVisLever::AttachListener() {
  if (m_object) m_object->AddListener(static_cast<CGdObjectListener*>(this), kListenerTag);
}

void CVisLever::DetachListener() {
  if (m_object) m_object->RemoveListener(static_cast<CGdObjectListener*>(this));
}

void CVisLever::SetHighlight(bool on) {
  const uint32_t bias = on ? kBiasHighlight : kBiasPlain;
  // The usable tint: the highlight entry of colour record 0.
  CVisManager* services = on ? VisServicesOf(GetContext()) : nullptr;
  CDspMaterialDynamicData* tint = services ? services->GetObjectColorData(0) : nullptr;
  VisSetMaterialDataAll(*this, GetMainNode(), tint, bias);
}

// The old dialog state goes first, so repeated notifications don't stack marks. The new one sits
// half a unit above the box height: a box from 0 to 1.5 puts it at 2.0.
void CVisLever::OnLeverEnabled(CGdObject*) {
  if (m_barrier || m_suppressed) return;
  DeleteDialogState();
  UpdateWorldTransform();
  const CGeoBox& box = LeverBox(*this);
  ShowDialogState(0, CGeoVector3(0.0f, box.max.y - box.min.y + 0.5f, 0.0f));
  SetHighlight(true);
  m_marked = 1;
}

void CVisLever::OnLeverDisabled(CGdObject*) {
  DeleteDialogState();
  SetHighlight(false);
  m_marked = 0;
}

// The sound plays on each notification, even if the state turns out unchanged; the clip starts
// only on a real change.
void CVisLever::OnLeverSwitched(CGdObject* object) {
  const CResObject* record = object ? object->GetRecord() : nullptr;
  const SResModel* sound = record ? record->GetModels().Find(kLeverSoundKind, 0) : nullptr;
  CVisSound* sounds = GetVisSound();
  if (sound && sounds && sounds->GetSoundMain()) {
    // One shot below the lever: it deletes itself when it ends or is out of
    // range at its first update; the lever does not keep it.
    new CVisSoundSphere(GetContext(), sounds->GetSoundMain(), this, sound->FileName, kVisEffectSoundCategory,
                        kSwitchSoundRange, kSwitchSoundSecondDistance, 1);
  }
  const auto* lever = object ? static_cast<const CGdAspectLever*>(object->GetAspect(kGdAspectTypeLever)) : nullptr;
  if (!lever) return;
  if (lever->GetSwitchState() != m_switchState) {
    m_switchState = lever->GetSwitchState();
    m_animating = 1;
  }
  // A barrier's main mesh is drawn into the coverage map with height 0 in a non-zero state and
  // with its full box height in state 0.
  if (m_barrier && m_mainMesh) DrawCoverage(m_mainMesh, m_switchState != 0 ? 0.0f : BoxHeight());
  m_switchTime = LeverTime(GetContext());
}

void CVisLever::OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3&) {
  SetLocalTransform(entity->GetTransform());
  // Picks and culling find the lever where it now stands.
  if (m_inTree)
    if (IDrwRenderScene* scene = GetContext()) scene->MoveIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
}

// Order matters: drawing the coverage and removing the listener both need the object pointer, so
// it is cleared after them. Clearing it also keeps the destructor from touching the dying object.
// The registry entry is dropped only if it still names this node, and nothing may touch the node
// after the delete.
void CVisLever::OnObjectDestroyed(CGdObject* object) {
  if (m_barrier && GetMainNode() && m_mainMesh) DrawCoverage(m_mainMesh, 0.0f);
  DetachListener();
  m_object = nullptr;
  CVisManager* manager = VisServicesOf(GetContext());
  if (manager && manager->GetVisual(object->GetRef()) == this) manager->UnregisterVisual(object->GetRef());
  delete this;
}

// Returns null for entities that are not objects or have no lever aspect. The gate type is what
// makes a lever a barrier, which writes coverage and is never marked as usable.
CDrwNode* VisCreateLeverTwin(IVisWorld& world, CGdEntity& entity) {
  auto* object = dynamic_cast<CGdObject*>(&entity);
  if (!object) return nullptr;
  const auto* lever = static_cast<const CGdAspectLever*>(object->GetAspect(kGdAspectTypeLever));
  if (!lever) return nullptr;
  return new CVisLever(world.GetScene(), object, lever->GetSwitchState(),
                       lever->GetLeverType() == CGdAspectLever::kTypeGate, world.GetTerrainView());
}
