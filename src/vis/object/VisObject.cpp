/*
 * Builds the scene node for a map object or deposit from its record's model list and keeps that
 * node in step with the entity through listener callbacks. The constructors register as listener,
 * choose a main node (tree, mesh, animated mesh or effect), set the transform and enter the bounds
 * in the scene's index. Portals and travel stones run the plain object's construction first and
 * then add an effect and a fog-of-war reveal. Update drives the clip, the night effect and the
 * deposit's stage from the current time or amount. When the entity is destroyed, the callback
 * detaches, clears the entity pointer and deletes the node, so nothing may use the node
 * afterwards.
 */
#include "vis/object/VisObject.h"

#include <cmath>
#include <stdexcept>

#include "dsp/DrwResource.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderScene.h"
#include "fx/FxNodeMaster.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/aspect/GdAspectTravelStone.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "log/LogCmdSender.h"
#include "pln/PlnNode.h"
#include "res/ResMain.h"
#include "res/ResObject.h"
#include "res/ResResource.h"
#include "trn/TrnCoverageMap.h"
#include "trn/TrnMain.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisWorld.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisTime.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/figure/VisFigureLinks.h"
#include "vis/scene/VisScene.h"
#include "vis/node/VisOverlaySet.h"
#include "vis/node/VisStaticDecal.h"
#include "vis/object/VisAttachedEffect.h"
#include "vis/render/VisFOW.h"
#include "vis/render/VisRenderState.h"
#include "vis/view/VisTerrain.h"

namespace {

// Kinds by which model-list entries are told apart. An object still uses entries of unnamed kinds:
// as an effect if the file ends in ".xml", else as a mesh part once there is a main node.
constexpr uint8_t kMainKind = 1;
constexpr uint8_t kDecalKind = 2;
constexpr uint8_t kTreeKind = 13;
// First of four consecutive kinds: deposit stages 0 to 3 look up kinds 19 to 22.
constexpr uint8_t kStageKind = 19;
constexpr uint8_t kViewKind = 41;
constexpr uint8_t kNightKind = 42;
constexpr uint8_t kPortalKind = 43;
// Record flag: a large model may join the background's large models.
constexpr uint8_t kRecordLargeModel = 0x08;
constexpr uint8_t kRecordCoverage = 0x40;  // the collision shape marks the terrain's coverage
constexpr uint8_t kCoverageValue = 128;
// Compared with the bounding box's volume, and must be exceeded: a 2 x 2 x 2 model (8) is not
// large, a 2 x 2 x 2.5 one (10) is.
constexpr float kLargeVolume = 8.0f;
// Render classes (sort biases): the background's large models and trees,
// and the highlight.
constexpr uint32_t kBiasLarge = 4;
constexpr uint32_t kBiasHighlight = 2;
// A reveal's two values as the fog of war reads them.
constexpr float kRevealRadius = 10.0f;
constexpr float kRevealHeight = 20.0f;

// The length test comes first because `size() - 4` would wrap around for a shorter name. The
// comparison is case-sensitive, so "a.XML" counts as a mesh.
bool IsEffectFile(const std::string& file) { return file.size() >= 4 && file.compare(file.size() - 4, 4, ".xml") == 0; }

// Without a clock both the creation time and later readings are 0, which holds a clip at parameter
// 0.
double VisualTime(const IDrwRenderScene* scene) {
  const CVisTime* time = VisTimeOf(scene);
  return time ? time->GetTime() : 0.0;
}

// The clock gives the day as a fraction: 0.25 becomes 6 h, which counts as night. Without a clock
// it is noon, so no night effect is lit.
float DayHour(const IDrwRenderScene* scene) {
  const CVisTime* time = VisTimeOf(scene);
  return time ? time->GetDayTime() * 24.0f : 12.0f;
}

// Null when any link of the chain is missing; Reveal and Unreveal then do nothing.
CVisFOW* FogOfWar(const CDrwNode& visual) {
  IVisWorld* main = VisWorldOf(visual.GetContext());
  CVisRenderState* render = main ? main->GetRenderState() : nullptr;
  return render ? render->GetFOW() : nullptr;
}

// A reveal key of the visual main (the first key without one).
uint32_t NextRevealKey(const CDrwNode& visual) {
  IVisWorld* main = VisWorldOf(visual.GetContext());
  return main ? main->NextRevealKey() : 1001;
}

// The key is the only handle on the reveal: whoever wants to take it back must keep it and pass
// the same one to Unreveal.
void Reveal(const CDrwNode& visual, uint32_t key, const CGeoVector3& at) {
  if (CVisFOW* fow = FogOfWar(visual)) fow->AddReveal(key, at, kRevealRadius, kRevealHeight);
}

void Unreveal(const CDrwNode& visual, uint32_t key) {
  if (CVisFOW* fow = FogOfWar(visual)) fow->RemoveReveal(key);
}

// Leaves the visual main's registry of twins (if it holds this one) and
// deletes it.
void UnregisterAndDelete(CDrwNode* visual, const SGdEntityRef& ref) {
  CVisManager* manager = VisServicesOf(visual->GetContext());
  // Another visual registered under the same ref stays registered. The manager is fetched before
  // the delete because it is reached through the visual's context.
  if (manager && manager->GetVisual(ref) == visual) manager->UnregisterVisual(ref);
  delete visual;
}

// The tree of a record: a plant node of its file + ".spt" (seed 1) hung
// below the visual, swaying in the world's wind. None without a vegetation
// main (a scene outside a visual world).
CDrwNode* VisObjectTree(CDrwNode& visual, const std::string& file) {
  IVisWorld* world = VisWorldOf(visual.GetContext());
  CVisRenderState* render = world ? world->GetRenderState() : nullptr;
  CPlnMain* plants = render ? render->GetVegetation() : nullptr;
  if (!plants) return nullptr;
  auto* tree = new CPlnNode(*plants, file + ".spt", 1, render->GetWind(), visual.GetContext(),
                            new CDrwNodeLinkDefault(&visual));
  VisSetSortBias(*tree, kBiasLarge);
  return tree;
}

float ModelVolume(const CDrwNode& model) {
  const CDrwBounds& b = model.GetBounds();
  // The drawn box is used only when the reference box is not valid. The result is a plain product
  // of edges, so a flat model stays small however wide it is: 20 x 0.1 x 3 gives 6.
  const CGeoVector3 size =
      (b.valid[kDrwBoundsReference] ? b.box[kDrwBoundsReference] : b.box[kDrwBoundsDrawn]).GetSize();
  return size.x * size.y * size.z;
}

// Points into the object's record and copies nothing. The visual keeps the pointer in m_models, so
// the record has to outlive it.
const CResModelList* ObjectModels(const CGdObject& object) {
  const CResObject* record = object.GetRecord();
  return record ? &record->GetModels() : nullptr;
}

}  // namespace

// --- object -----------------------------------------------------------------------------------

CVisObject::CVisObject(IDrwRenderScene* context, CGdObject* object, CVisTerrain* terrain, bool view)
    : CVisNotificationNode(context, object), m_object(object), m_creationTime(VisualTime(context)) {
  // The cast selects the listener base, and each RemoveListener uses the same cast, so both calls
  // pass the same address.
  object->AddListener(static_cast<CGdObjectListener*>(this), kListenerTag);
  const CResObject* record = object->GetRecord();
  m_models = ObjectModels(*object);
  if (record) m_nodeKind = static_cast<uint8_t>(record->GetVisualFlag());

  bool large = false;
  bool decal = false;
  // A tree entry rules out the kind-41 and kind-1 models, but the loop further down still runs and
  // can add decals and effects.
  if (m_models && !m_models->GetName(kTreeKind).empty()) {
    // Only the tree: no other main model is built.
    SetMainNode(VisObjectTree(*this, m_models->GetName(kTreeKind)));
  } else if (m_models) {
    // With a view a kind-41 entry wins; if there is none, the kind-1 entry is taken. `main` can
    // still be null after both lookups.
    const SResModel* main = view ? m_models->Find(kViewKind, 0) : nullptr;
    if (!main) main = m_models->Find(kMainKind, 0);
    if (main && IsEffectFile(main->FileName)) {
      AddEffect(main->FileName);
    } else if (main) {
      // If no mesh is returned there is no main node: the kind-1 effect is not added, and the loop
      // below skips mesh parts until an effect has become the main node.
      if (CDrwResource* mesh = m_meshes.Take(main->FileName)) {
        CDrwNode* model = MakeModel(*main, mesh, *this);
        SetMainNode(model);
        // `record` cannot be null here, since m_models was taken from it. Both the flag and the
        // volume are needed.
        large = (record->GetObjectFlags() & kRecordLargeModel) != 0 && ModelVolume(*model) > kLargeVolume;
        // Added after SetMainNode on purpose: AddEffect makes the effect the main node when the
        // slot is still empty.
        if (const SResModel* effect = m_models->FindByExtension(kMainKind, ".xml")) AddEffect(effect->FileName);
        if (large) VisSetSortBias(*model, kBiasLarge);
      }
    }
  }
  if (m_models) {
    // List order matters. An effect met while there is no main node becomes it, and mesh parts
    // listed later then hang below that effect.
    for (const SResModel& entry : m_models->Collect(0)) {
      if (entry.Kind == kDecalKind) {
        // The call stands left of `||`, so every decal entry is created even after one has
        // succeeded.
        decal = VisCreateStaticDecal(*this, terrain, entry.FileName) != nullptr || decal;
      } else if (entry.Kind == kNightKind) {
        // Only noted here; Update looks up and lights the effect when night comes.
        m_nightWanted = 1;
      } else if (entry.Kind == kMainKind || entry.Kind == kPortalKind) {
        // The model above; portal effects come with their events.
      } else if (IsEffectFile(entry.FileName)) {
        AddEffect(entry.FileName);
      } else if (GetMainNode()) {
        CDrwResource* mesh = m_meshes.Take(entry.FileName);
        if (!mesh) continue;
        if (mesh->GetSkeleton() && !entry.Second.empty()) {
          // The last animated part becomes the model; the earlier model
          // stays a child of the visual, standing in its first pose: its
          // clip goes with the new one.
          if (auto* previous = dynamic_cast<CDrwAnimatedMeshFileNode*>(ReleaseMainNode()))
            if (CSkSkeletonPose* pose = previous->GetPose()) pose->SetAnimation(nullptr);
          SetMainNode(MakeModel(entry, mesh, *this));
          VisSetSortBias(*this, kBiasLarge);
        } else {
          // A rigid part hangs below the main node, so it follows that node. An animated part
          // instead replaces the main node and hangs below the visual.
          auto* part = new CDrwMeshFileNode(mesh, GetContext(), new CDrwNodeLinkDefault(GetMainNode()));
          if (large) VisSetSortBias(*part, kBiasLarge);
        }
      }
    }
  }
  // A decal without a model lies where the object stands, too.
  if (GetMainNode() || decal) {
    // The transform has to be set first, because the coverage height and the index box below are
    // both read from the bounds.
    SetLocalTransform(object->GetTransform());
    CTrnMain* ground = terrain ? terrain->GetTerrainMain() : nullptr;
    if (ground && record && (record->GetObjectFlags() & kRecordCoverage) &&
        object->HasAspect(kGdAspectTypeCollision) && object->GetCollisionMesh()) {
      // Kept so that OnObjectDestroyed can redraw the same collision mesh at height 0 in the same
      // map.
      m_coverage = ground;
      const CDrwBounds& b = GetBounds();
      const CGeoBox& box = b.valid[kDrwBoundsReference] ? b.box[kDrwBoundsReference] : b.box[kDrwBoundsDrawn];
      // The height is the box's vertical extent: a box from y = 1 to y = 4 is drawn 3 high.
      m_coverage->GetCoverageMap().DrawMesh(*object->GetCollisionMesh(), object->GetTransform(),
                                            box.max.y - box.min.y, kCoverageValue);
    }
    if (IDrwRenderScene* scene = GetContext()) {
      // The flag is set only when the item was really added; later moves and the removal depend on
      // it.
      scene->AddIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
      m_inTree = 1;
    }
  }
  // Called by hand to show the marker of a dialog that is already enabled at creation. It comes
  // after the model is built and placed because the marker's height is taken from the bounds.
  OnDialogChanged(object);
  if (object->HasAspect(kGdAspectTypeLoot)) {
    m_lootEffect = VisAttachEffect(kLootEffect, *this);
    CVisManager* manager = VisServicesOf(GetContext());
    SetMaterialDataAll(manager ? manager->GetObjectColorData(0) : nullptr);
  }
  AddFlags(kDrwNodeFogMayHide);
  // The render list reads the fog of war at the node it is offered, this
  // visual: at the pivot the model's file gives, as for the model itself.
  if (const CDrwNode* model = GetMainNode()) SetProbeOffset(model->GetProbeOffset());
}

void CVisObject::SetMaterialDataAll(CDspMaterialDynamicData* data) {
  VisSetMaterialDataAll(*this, GetMainNode(), data, kBiasHighlight);
}

CDrwNode* CVisObject::MakeModel(const SResModel& entry, CDrwResource* mesh, CDrwNode& parent) {
  // Needs both a skeleton and a clip name; with either missing the mesh is built as a rigid one.
  // The clip name carries no extension: "open" loads "open.ska".
  if (mesh->GetSkeleton() && !entry.Second.empty()) {
    auto* model = new CDrwAnimatedMeshFileNode(mesh, GetContext(), new CDrwNodeLinkDefault(&parent));
    // A clip that cannot be read ends the construction, as a broken file
    // of the record would.
    m_animation = std::make_unique<CSkAnimation>(entry.Second + ".ska");
    // The pose gets a raw pointer to this element, and the element is bound to m_animation. Both
    // members must stay alive while the pose refers to them, so the pose is detached before they
    // are replaced or destroyed.
    m_element = std::make_unique<SSkAnimNode>();
    m_element->kind = kSkNodeEmpty;
    m_element->Bind(m_animation.get());
    if (CSkSkeletonPose* pose = model->GetPose()) pose->SetAnimation(m_element.get());
    m_animated = 1;
    // Address mode 1 repeats the clip; with any other mode Update stops it after one pass.
    m_looping = m_animation->GetAddressMode() == 1 ? 1 : 0;
    return model;
  }
  return new CDrwMeshFileNode(mesh, GetContext(), new CDrwNodeLinkDefault(&parent));
}

CVisObject::~CVisObject() {
  // m_object is null when the destructor was started by OnObjectDestroyed, which has already
  // detached.
  if (m_object) m_object->RemoveListener(static_cast<CGdObjectListener*>(this));
  RemoveFromTree();
  // m_element and m_animation are destroyed before the base class part, so the pose has to let go
  // of them here.
  if (auto* model = dynamic_cast<CDrwAnimatedMeshFileNode*>(GetMainNode()))
    if (CSkSkeletonPose* pose = model->GetPose()) pose->SetAnimation(nullptr);
}

void CVisObject::RemoveFromTree() {
  if (!m_inTree) return;
  // Cleared before the removal, so a second call does nothing.
  m_inTree = 0;
  if (IDrwRenderScene* scene = GetContext()) scene->RemoveIndexItem(this, 0);
}

CVisFxNodeBase* CVisObject::AddEffect(const std::string& file) {
  // Only an animated model and its pose are handed to the effect; for a rigid model both arguments
  // are null.
  CDrwNode* model = m_animated ? GetMainNode() : nullptr;
  auto* animated = dynamic_cast<CDrwAnimatedMeshFileNode*>(model);
  CVisFxNodeBase* effect = VisAttachEffect(file, *this, {}, model, animated ? animated->GetPose() : nullptr);
  if (!effect) return nullptr;
  // Without a model the effect is the model (it stays a child). The main
  // node slot is a plain pointer that this visual deletes: the sweep must
  // not end it first.
  if (!GetMainNode()) {
    SetMainNode(effect);
    if (CVisManager* manager = VisServicesOf(GetContext())) manager->KeepFxNode(effect);
  }
  return effect;
}

bool CVisObject::Update(CDspView* view) {
  CVisNode::Update(view);
  // The base update runs on every call, while the clip and night work wait until a frame is due.
  // MarkVisFrameDone at the end closes that frame.
  if (!IsVisFrameDue()) return true;
  if (m_animated && m_element && m_animation) {
    const float length = m_animation->GetLength();
    // Passes through the clip since creation. With length 2, created at 10 and now 15, this gives
    // 2.5, and the fraction 0.5 becomes the parameter. A clip of length 0 stays at 0.
    const double cycles = length > 0.0f ? (VisualTime(GetContext()) - m_creationTime) / length : 0.0;
    // Clearing m_animated ends this branch from the next due frame on, and AddEffect then no
    // longer passes on the model or its pose.
    if (!m_looping && cycles > 1.0) m_animated = 0;
    m_element->parameter = static_cast<float>(cycles - std::floor(cycles));
  }
  if (m_nightWanted) {
    const bool night = SVisObjectRules::IsNight(DayHour(GetContext()));
    // m_nightLit decides, not the handle: the handle may be empty because the effect has ended by
    // itself, and that must not light it again the same night.
    if (!m_nightLit && night) {
      const SResModel* entry = m_models ? m_models->FindByExtension(kNightKind, ".xml") : nullptr;
      if (entry) {
        m_nightEffect = VisAttachEffect(entry->FileName, *this);
        m_nightLit = 1;
      } else {
        // No effect file of the night kind exists, so the wish is dropped and the list is not
        // searched again each frame.
        m_nightWanted = 0;
      }
    } else if (m_nightLit && !night) {
      VisDeleteEffect(m_nightEffect.Get());
      m_nightEffect = nullptr;
      m_nightLit = 0;
    }
  }
  MarkVisFrameDone();
  return true;
}

void CVisObject::AttachListener() {
  // Once the object is destroyed m_object is null, and attaching or detaching does nothing.
  if (m_object) m_object->AddListener(static_cast<CGdObjectListener*>(this), kListenerTag);
}

void CVisObject::DetachListener() {
  if (m_object) m_object->RemoveListener(static_cast<CGdObjectListener*>(this));
}

void CVisObject::SetDonutDecal(uint32_t state) {
  // Must come before the base call, which would otherwise work with bounds from before the latest
  // move.
  UpdateWorldTransform();
  CVisNotificationNode::SetDonutDecal(state);
}

void CVisObject::OnDialogChanged(CGdEntityPositioned* entity) {
  // The cast relies on the aspect type naming the class. An object without a dialog aspect keeps
  // its marker state untouched.
  const auto* dialog = static_cast<const CGdAspectDialog*>(entity->GetAspect(kGdAspectTypeDialog));
  if (!dialog) return;
  if (dialog->IsEnabled()) {
    // The old marker goes first, since the dialog's type, and with it the marker, may have
    // changed.
    DeleteDialogState();
    UpdateWorldTransform();
    const CGeoBox& box = GetBounds().box[kDrwBoundsDrawn];
    // Half a unit above the model's height: a box from y = 1 to y = 3 gives an offset of 2.5.
    ShowDialogState(dialog->GetType(), CGeoVector3(0.0f, box.max.y - box.min.y + 0.5f, 0.0f));
  } else {
    HideDialogState();
  }
}

void CVisObject::OnLootRemoved(CGdEntity*) {
  VisDeleteEffect(m_lootEffect.Get());
  m_lootEffect = nullptr;
}

void CVisObject::OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3&) {
  // The new transform comes first, so that the index item moves to the new bounds and not the old
  // ones.
  SetLocalTransform(entity->GetTransform());
  if (m_inTree)
    if (IDrwRenderScene* scene = GetContext()) scene->MoveIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
}

void CVisObject::OnAngleChanged(CGdEntityPositioned* entity, const SGeoEulerAngles&) {
  // Turning changes the drawn box too, so the index item has to follow. The position passed as the
  // old one is ignored by the handler.
  OnVisPositionChanged(entity, entity->GetVisPosition());
}

void CVisObject::OnScaleChanged(CGdObject* object) { SetLocalTransform(object->GetTransform()); }

void CVisObject::OnObjectDestroyed(CGdObject* object) {
  // The ground it covered is open again.
  if (m_coverage && object->GetCollisionMesh())
    m_coverage->GetCoverageMap().DrawMesh(*object->GetCollisionMesh(), object->GetTransform(), 0.0f, kCoverageValue);
  // Order matters: detaching needs m_object, and clearing it afterwards keeps the destructor from
  // detaching again. The ref is read from the parameter because the member is null by then, and
  // the delete comes last.
  DetachListener();
  m_object = nullptr;
  UnregisterAndDelete(this, object->GetRef());
}

// --- portal -----------------------------------------------------------------------------------

CVisPortal::CVisPortal(IDrwRenderScene* context, CGdObject* object, bool enabled, CVisTerrain* terrain, bool view)
    : CVisObject(context, object, terrain, view) {
  // A portal that is enabled at creation takes the same path as a later enabling event. The base
  // constructor has finished, so m_models is ready.
  if (enabled) OnPortalEnabled(object);
}

// m_object may be null here, which is fine because the handler ignores its argument. The reveal is
// withdrawn while the context can still be reached.
CVisPortal::~CVisPortal() { OnPortalDisabled(m_object); }

void CVisPortal::OnPortalEnabled(CGdObject* object) {
  m_revealKey = NextRevealKey(*this);
  m_revealed = 1;
  const CGeoVector3& at = object->GetVisPosition();
  // Height is dropped: a portal at (12, 5, 30) reveals around (12, 0, 30).
  Reveal(*this, m_revealKey, CGeoVector3(at.x, 0.0f, at.z));
  // A running effect is kept and not doubled. The reveal is made before this test, so a portal
  // without models still reveals.
  if (m_effect || !m_models) return;
  if (const SResModel* entry = m_models->FindByExtension(kPortalKind, ".xml"))
    m_effect = VisAttachEffect(entry->FileName, *this);
}

void CVisPortal::OnPortalDisabled(CGdObject*) {
  // The flag keeps a portal that was never enabled, or is disabled twice, from removing a reveal
  // it does not hold.
  if (m_revealed) Unreveal(*this, m_revealKey);
  m_revealed = 0;
  VisDeleteEffect(m_effect.Get());
  m_effect = nullptr;
}

// --- travel stone -----------------------------------------------------------------------------

CVisTravelStone::CVisTravelStone(IDrwRenderScene* context, CGdObject* object, bool activated, CVisTerrain* terrain,
                                 bool view)
    : CVisObject(context, object, terrain, view) {
  const CVisManager* manager = VisServicesOf(GetContext());
  const CLogCmdSender* sender = manager ? manager->GetCmdSender() : nullptr;
  m_player = sender ? dynamic_cast<CGdPlayer*>(sender->GetLocalPlayer()) : nullptr;
  // Without a local player the stone does not listen for activations and is not shown, even when
  // `activated` is true.
  if (!m_player) return;
  m_player->AddListener(static_cast<CGdPlayerListener*>(this), kPlayerTag);
  // Passes the handler's own checks, because the player and stone given are exactly the ones it
  // compares with.
  if (activated) OnTravelStoneActivated(m_player, object);
}

// Drops only the player registration; the base destructor that runs next takes care of the
// object's.
CVisTravelStone::~CVisTravelStone() {
  if (m_player) m_player->RemoveListener(static_cast<CGdPlayerListener*>(this));
}

void CVisTravelStone::OnTravelStoneActivated(CGdPlayer* player, CGdEntity* stone) {
  // Lets through only the local player and this stone. Stones are compared by ref, not by pointer,
  // and m_object is null once the object is gone.
  if (!player || player != m_player || !stone || !m_object || !(stone->GetRef() == m_object->GetRef())) return;
  // Each activation its own key: they no longer share key 0 with each
  // other and with scripts.
  m_revealKey = NextRevealKey(*this);
  const CGeoVector3& at = m_object->GetVisPosition();
  Reveal(*this, m_revealKey, CGeoVector3(at.x, 0.0f, at.z));
  if (m_models)
    if (const SResModel* entry = m_models->FindByExtension(kPortalKind, ".xml")) VisAttachEffect(entry->FileName, *this);
  // Set even when the list has no effect for the stone, since the reveal alone counts as shown.
  m_shown = 1;
}

void CVisTravelStone::OnPlayerDestroyed(CGdPlayer* player) {
  if (!player || player != m_player) return;
  m_player->RemoveListener(static_cast<CGdPlayerListener*>(this));
  // Keeps the destructor from calling into a player that no longer exists.
  m_player = nullptr;
}

// --- deposit ----------------------------------------------------------------------------------

CVisObjectResource::CVisObjectResource(IDrwRenderScene* context, CGdObjectResource* deposit, CVisTerrain* terrain)
    : CVisNotificationNode(context, deposit), m_deposit(deposit) {
  deposit->AddListener(static_cast<CGdObjectResourceListener*>(this), kListenerTag);
  const CResMain* data = CResMain::Instance();
  // An unknown type leaves m_models null, and SetStage then only records the stage. Otherwise the
  // pointer refers to the resource data, which must outlive the visual.
  if (data && data->ResourceExists(deposit->GetType())) m_models = &data->ResourceGet(deposit->GetType()).GetModels();
  if (m_models && !m_models->GetName(kTreeKind).empty()) {
    // Keeps Update from replacing the tree when the amount changes, and makes GetNodeKind return
    // the fading kind.
    m_staged = 0;
    SetMainNode(VisObjectTree(*this, m_models->GetName(kTreeKind)));
  } else {
    // With 200 left this is stage 2, so the model of kind 21 is looked up.
    SetStage(SVisObjectRules::DepositStage(deposit->GetResourceAmountCurrent()));
  }
  AddFlags(kDrwNodeFogMayHide);
  if (CDrwNode* model = GetMainNode()) {
    // Only the first model: a later stage's model keeps the default bias.
    VisSetSortBias(*model, kBiasLarge);
    // Placed before the index item is added, so that the item gets the deposit's real bounds.
    SetLocalTransform(deposit->GetTransform());
    if (IDrwRenderScene* scene = GetContext()) {
      scene->AddIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
      m_inTree = 1;
    }
  }
  if (m_models) {
    for (const SResModel& entry : m_models->Collect(0))
      if (entry.Kind == kDecalKind) VisCreateStaticDecal(*this, terrain, entry.FileName);
  }
  // As for an object: the fog of war is read at the model's pivot.
  if (const CDrwNode* model = GetMainNode()) SetProbeOffset(model->GetProbeOffset());
}

CVisObjectResource::~CVisObjectResource() {
  if (m_deposit) m_deposit->RemoveListener(static_cast<CGdObjectResourceListener*>(this));
  if (m_inTree)
    if (IDrwRenderScene* scene = GetContext()) scene->RemoveIndexItem(this, 0);
}

void CVisObjectResource::SetStage(uint8_t stage) {
  if (!m_models) {
    // Recorded even without models, so that Update does not call again on every frame.
    m_stage = stage;
    return;
  }
  const SResModel* entry = m_models->Find(static_cast<uint8_t>(kStageKind + stage), 0);
  // The kind-1 name stands in when the list has no entry for this stage.
  const std::string file = entry ? entry->FileName : m_models->GetName(kMainKind);
  // If no mesh is returned, the previous model and m_modelFile stay. The stage is still stored
  // below, so the next attempt comes only when the amount reaches another stage.
  if (CDrwResource* mesh = m_meshes.Take(file)) {
    SetMainNode(new CDrwMeshFileNode(mesh, GetContext(), new CDrwNodeLinkDefault(this)));
    m_modelFile = file;
  }
  m_stage = stage;
}

bool CVisObjectResource::Update(CDspView* view) {
  CVisNode::Update(view);
  if (m_staged && m_deposit) {
    // The amount is polled, not announced by an event. Falling from 150 to 149 changes stage 2 to
    // 1, and SetStage then swaps the model once.
    const uint8_t stage = SVisObjectRules::DepositStage(m_deposit->GetResourceAmountCurrent());
    if (stage != m_stage) SetStage(stage);
  }
  return true;
}

void CVisObjectResource::AttachListener() {
  if (m_deposit) m_deposit->AddListener(static_cast<CGdObjectResourceListener*>(this), kListenerTag);
}

void CVisObjectResource::DetachListener() {
  if (m_deposit) m_deposit->RemoveListener(static_cast<CGdObjectResourceListener*>(this));
}

void CVisObjectResource::SetDonutDecal(uint32_t state) {
  UpdateWorldTransform();
  CVisNotificationNode::SetDonutDecal(state);
}

void CVisObjectResource::OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3&) {
  SetLocalTransform(entity->GetTransform());
  if (m_inTree)
    if (IDrwRenderScene* scene = GetContext()) scene->MoveIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
}

void CVisObjectResource::OnObjectResourceDestroyed(CGdObjectResource* deposit) {
  // Same order as for an object: detach while m_deposit is set, clear it so that the destructor
  // skips the listener, and delete last.
  DetachListener();
  m_deposit = nullptr;
  UnregisterAndDelete(this, deposit->GetRef());
}

// --- twin creators ----------------------------------------------------------------------------

CDrwNode* VisCreateObjectTwin(IVisWorld& world, CGdEntity& entity) {
  auto* object = dynamic_cast<CGdObject*>(&entity);
  // An entity of another class gets no twin; callers must expect null.
  if (!object) return nullptr;
  return new CVisObject(world.GetScene(), object, world.GetTerrainView(), true);
}

CDrwNode* VisCreatePortalTwin(IVisWorld& world, CGdEntity& entity) {
  auto* object = dynamic_cast<CGdObject*>(&entity);
  if (!object) return nullptr;
  const auto* portal = static_cast<const CGdAspectPortal*>(object->GetAspect(kGdAspectTypePortal));
  // A missing portal aspect counts as disabled, so the twin is still built, without effect or
  // reveal.
  return new CVisPortal(world.GetScene(), object, portal && portal->IsEnabled(), world.GetTerrainView(), true);
}

CDrwNode* VisCreateTravelStoneTwin(IVisWorld& world, CGdEntity& entity) {
  auto* object = dynamic_cast<CGdObject*>(&entity);
  if (!object) return nullptr;
  const auto* stone = static_cast<const CGdAspectTravelStone*>(object->GetAspect(kGdAspectTypeTravelStone));
  // A stone already claimed is passed as activated, so its effect and reveal appear at creation
  // and need no new event.
  return new CVisTravelStone(world.GetScene(), object, stone && stone->IsClaimed(), world.GetTerrainView(), true);
}

CDrwNode* VisCreateDepositTwin(IVisWorld& world, CGdEntity& entity) {
  auto* deposit = dynamic_cast<CGdObjectResource*>(&entity);
  if (!deposit) return nullptr;
  return new CVisObjectResource(world.GetScene(), deposit, world.GetTerrainView());
}
