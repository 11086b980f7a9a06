/*
 * Builds a scene node for one figure or building, starts its idle, aims a camera at it and draws
 * it into a rectangle of a target. ShowEntity and ShowFigureDescription keep the node for later
 * UpdateAnimations and Render calls, while RenderEntityOnce and RenderPortrait run the same steps
 * in one call and drop the node. Both ways share one scene, animation system, camera and
 * rectangle, so a one-off picture changes what a kept node is drawn with. The rectangle's size
 * must be set before the camera is placed, because framing reads it. Living heroes and followed
 * buildings register listeners by owner or building id, which must be taken off before the node or
 * the manager goes.
 */
#include "vis/main/VisRenderManager.h"

#include <cmath>

#include "base/BaseTimer.h"
#include "base/FsFileSystem.h"
#include "base/GeoMatrix.h"
#include "dsp/DrwResource.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspView.h"
#include "dsp/drw/DrwLightSource.h"
#include "dsp/drw/DrwRenderList.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureAttackManager.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "log/LogCmdSender.h"
#include "res/GtAttack.h"
#include "res/ResBuildingBase.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "res/ResMain.h"
#include "res/ResModelList.h"
#include "res/ResUnitNPC.h"
#include "res/ResUnitRTS.h"
#include "rpg/RPGData.h"
#include "vis/anim/VisAnimationSystem.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisSupport.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/figure/VisFigureLinks.h"
#include "vis/object/VisAttachedEffect.h"
#include "vis/node/VisFileNode.h"
#include "vis/scene/VisScene.h"

namespace {

constexpr uint8_t kPreviewModelKind = 5;
constexpr uint8_t kMainModelKind = 1;
// The hand-placed cameras' horizontal scale; the vertical follows the view.
constexpr float kPreviewCameraScale = 2.37f;
constexpr uint16_t kRaisedCameraHero = 93;
constexpr float kRaisedCameraStep = 0.1f;
// The largest finite float, so the render list is finished with no nearer limit.
constexpr float kUnboundedDistance = 3.4028235e38f;
constexpr uint32_t kColorPass = 1;

SVisSceneSettings PreviewSceneSettings() {
  // One model near the origin.
  SVisSceneSettings settings;
  const float bounds[6] = {-64, -64, -64, 64, 64, 64};
  std::copy(bounds, bounds + 6, settings.bounds);
  return settings;
}

SVisRoomContext PreviewContext() {
  SVisRoomContext context;
  context.services = CVisManager::Instance();
  return context;
}

// The comparison is exact and includes the dot, so an entry without an extension counts as a mesh.
bool IsEffectFile(const std::string& path) { return PathGetExtension(path) == ".xml"; }

// Attachment kinds a preview leaves out: effects of blood, wrecks and
// never-shown parts; meshes that are the model itself or drawn elsewhere.
bool SkipsEffect(uint8_t kind) { return kind == 16 || kind == 24 || kind == 52; }
bool SkipsMesh(uint8_t kind) { return kind == 1 || kind == 3 || kind == 5 || kind == 16 || kind == 24; }
constexpr uint8_t kFirstTeamPartKind = 44, kLastTeamPartKind = 49;
// The building locators the team parts of kinds 44 to 49 stand at.
constexpr uint32_t kTeamPartLocator[] = {9, 12, 13, 14, 15, 16};

// A figure without an attack stands as one without a weapon.
constexpr uint8_t kNoAttackWeaponKind = 6;

}  // namespace

// Without a manager or an id administration the sender stays null, the cast of null yields null
// and the result is 1. The command sender is not asked for before the id administration exists.
uint8_t VisLocalPlayerColor() {
  CVisManager* manager = CVisManager::Instance();
  CLogCmdSender* sender = manager && GetGdIdAdministration() ? manager->GetCmdSender() : nullptr;
  const auto* local = dynamic_cast<const CGdPlayerBase*>(sender ? sender->GetLocalPlayer() : nullptr);
  return local ? local->GetColor() : 1;
}

const SResModel* VisPreviewMainModel(const CResModelList& models) {
  const SResModel* model = models.Find(kPreviewModelKind, 0);
  return model ? model : models.Find(kMainModelKind, 0);
}

// m_owner stays 0 here and no listener is added, so the equipment callbacks and Unregister return
// at once for such a node.
CVisRenderManagerAvatar::CVisRenderManagerAvatar(IDrwRenderScene* scene, const SVisFigureDescription& description,
                                                 CVisAnimationSystem* animation)
    : CVisNodeBase(scene), m_avatar(description.avatar), m_heroId(description.heroPosition) {
  // The player's own colour (relation 0: no other team is looked at).
  if (CVisManager* manager = CVisManager::Instance()) m_teamColor = manager->GetTeamColorData(description.color, 0, true);
  // The colour must be known by now, since the model takes it at construction; without a manager
  // it stays null.
  m_model = std::make_unique<CVisAvatarModel>(description.head, description.equipment, this, animation, m_teamColor,
                                              nullptr, description.female);
}

// Reads head, sex and worn equipment once, then registers for changes if the owner has campaign
// data. Without an owner or campaign data the figure is still built, with head 0, and stays as it
// is.
CVisRenderManagerAvatar::CVisRenderManagerAvatar(IDrwRenderScene* scene, const CGdFigure& figure,
                                                 CVisAnimationSystem* animation)
    : CVisNodeBase(scene), m_animation(animation) {
  m_avatar = figure.GetTask() == CGdFigure::kTaskAvatar ? 1 : 0;
  // The hero id is looked up only for a non-avatar, and a figure without the hero aspect gets 0.
  // OnEquipmentChanged compares against this id.
  if (!m_avatar) {
    const auto* hero = static_cast<const CGdAspectHeroFigure*>(figure.GetAspect(kGdAspectTypeHeroFigure));
    m_heroId = hero ? hero->GetHeroPosition() : 0;
  }
  m_female = (figure.GetFlags() & CGdFigure::kFlagFemale) != 0 ? 1 : 0;
  uint16_t head = 0;
  CGdPlayerBase* owner = GdGetPlayerById(figure.GetOwner());
  auto* data = owner ? dynamic_cast<CRPGData*>(owner->GetRPGData()) : nullptr;
  if (data) {
    // The cast gives both arms of the choice the same pointer type. FindHero may yield null, which
    // leaves head at 0.
    const CRPGFigureBase* member =
        m_avatar ? static_cast<const CRPGFigureBase*>(&data->GetAvatar()) : data->FindHero(m_heroId);
    if (member) head = member->GetHead();
  }
  m_teamColor = VisEntityTeamColor(CVisManager::Instance(), figure);
  m_model = std::make_unique<CVisAvatarModel>(head, CollectFigureEquipment(figure), this, animation, m_teamColor,
                                              nullptr, m_female);
  // Registration comes last because a callback uses m_model. m_owner is set only together with
  // both listeners, so a nonzero value means there is something to take off.
  if (owner && data) {
    m_owner = owner->GetId();
    owner->AddListener(static_cast<CGdPlayerBaseListener*>(this), kListenerTag);
    data->AddListener(this, kListenerTag);
  }
}

// The listeners go first, so no equipment change can reach a node whose model is already gone. The
// model was given this node as its parent, so it is destroyed while the node is still whole.
CVisRenderManagerAvatar::~CVisRenderManagerAvatar() {
  Unregister();
  m_model.reset();
}

// The owner is found again by its id instead of through a kept pointer, so an owner that can no
// longer be found is simply passed over. Clearing m_owner makes a second call harmless, as when
// the destructor follows OnPlayerDestroyed.
void CVisRenderManagerAvatar::Unregister() {
  if (!m_owner) return;
  if (CGdPlayerBase* owner = GdGetPlayerById(m_owner)) {
    owner->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
    if (auto* data = dynamic_cast<CRPGData*>(owner->GetRPGData())) data->RemoveListener(this);
  }
  m_owner = 0;
}

// Only the changed slot is built again. m_rebuilt gets one entry per call, repeats included:
// changing slot 5 twice leaves 5, 5 and two idle restarts.
void CVisRenderManagerAvatar::Rebuild(uint16_t slot, const CRPGFigureBase& member) {
  m_model->UpdateSlot(slot, member.GetEquipment(), m_animation, nullptr, m_teamColor, member.IsFemale());
  m_rebuilt.push_back(slot);
  // The idle is chosen by weapon kind, so a change in either of these two slots can call for
  // another animation; other slots leave the running one alone.
  if ((slot == 5 || slot == 6) && m_animation) {
    m_animation->PlayAnimation(GetWeaponKindOfEquipment(member.GetEquipment()), 0, 0, 0.0f, 0, 1);
    ++m_idleRestarts;
  }
}

void CVisRenderManagerAvatar::OnAvatarEquipmentChanged(uint16_t slot, CRPGData& data) {
  if (m_avatar && m_owner) Rebuild(slot, data.GetAvatar());
}

void CVisRenderManagerAvatar::OnEquipmentChanged(uint16_t heroPosition, uint16_t slot, CRPGData& data) {
  // The owner's campaign data reports changes for all its heroes, so those of another hero
  // position are dropped here, as are all of them for an avatar preview.
  if (m_avatar || !m_owner || heroPosition != m_heroId) return;
  if (const CRPGHero* hero = data.FindHero(heroPosition)) Rebuild(slot, *hero);
}

void CVisRenderManagerAvatar::OnPlayerDestroyed(CGdPlayerBase* player) {
  // The model stays as last built; with m_owner at 0, later equipment callbacks do nothing.
  if (player && player->GetId() == m_owner) Unregister();
}

// Loads the main mesh, makes it the main node and hangs the record's other models below it. If the
// mesh cannot be had, there is no main node and nothing is attached, a state AddUpgrade checks
// for.
CVisPreviewModel::CVisPreviewModel(IDrwRenderScene* scene, const CResModelList& models, const SResModel& main,
                                   CVisAnimationSystem* animation, const CResBuildingBase* building,
                                   CMtlDiffuseSpecularMaskedColorRuntimeData* colour)
    : CVisNodeBase(scene), m_meshes(VisServicesOf(scene)), m_colour(colour) {
  CDrwResource* mesh = m_meshes.Take(main.FileName);
  if (!mesh) return;
  // A figure stands in its animation set's poses; a building is still.
  if (animation && mesh->GetSkeleton()) {
    // The pose must exist before the body node and the attachments, since both are built on it. It
    // stays null for a building or a mesh without a skeleton.
    m_pose = VisFigureCreateBodyPose(animation, mesh->GetSkeleton());
    SetMainNode(new CDrwAnimatedMeshFileNodeBase(mesh, m_pose, scene, new CDrwNodeLinkDefault(this)));
  } else {
    SetMainNode(new CDrwMeshFileNode(mesh, scene, new CDrwNodeLinkDefault(this)));
  }
  GetMainNode()->SetMaterialData(reinterpret_cast<CDspMaterialDynamicData*>(colour));
  // The main model may turn up again among these entries; Attach drops meshes of kinds 1 and 5, so
  // it is not drawn twice.
  for (const SResModel& entry : models.Collect(0)) Attach(entry, animation, building);
}

CVisPreviewModel::~CVisPreviewModel() {
  // The looping parts hang on the main node, so they are deleted while it still exists. m_meshes
  // is a member and is destroyed only after this body has run, which keeps the meshes until the
  // nodes are gone.
  VisDeleteLoopingParts(m_loops, VisServicesOf(GetContext()));
  // The attachments go with the model, before their meshes are given back.
  SetMainNode(nullptr);
}

CDrwNode* CVisPreviewModel::AddMesh(CDrwResource* mesh, CDrwNodeLink* link, bool animated) {
  CDrwNode* node;
  // A mesh sharing m_pose moves with the body. Without a shared pose the request falls through: a
  // mesh with a skeleton gets a skinned node of its own, any other a plain one.
  if (animated && m_pose) node = new CDrwAnimatedMeshFileNodeBase(mesh, m_pose, GetContext(), link);
  else if (mesh->GetSkeleton()) node = new CDrwAnimatedMeshFileNode(mesh, GetContext(), link);
  else node = new CDrwMeshFileNode(mesh, GetContext(), link);
  node->SetMaterialData(reinterpret_cast<CDspMaterialDynamicData*>(m_colour));
  ++m_attachedMeshes;
  return node;
}

void CVisPreviewModel::Attach(const SResModel& entry, CVisAnimationSystem* animation,
                              const CResBuildingBase* building) {
  CDrwNode* model = GetMainNode();
  // Effects are sorted out first because the two skip lists differ: a kind-3 effect is attached
  // while a kind-3 mesh is left out, and kind 52 is the other way round.
  if (IsEffectFile(entry.FileName)) {
    if (SkipsEffect(entry.Kind)) return;
    VisAttachEffect(entry.FileName, *model, {}, model, m_pose);
    ++m_attachedEffects;
    return;
  }
  if (SkipsMesh(entry.Kind)) return;
  // Kinds 44 to 49 index the locator table from 0: kind 46 gives index 2, so locator 13. The table
  // needs one entry per kind in this range.
  if (entry.Kind >= kFirstTeamPartKind && entry.Kind <= kLastTeamPartKind) {
    // A building's team parts: one looping copy at each locator of theirs.
    if (building && m_colour) {
      // Remembers where the new copies begin, so that only those added for this entry are given
      // the colour below.
      const size_t before = m_loops.size();
      VisAddLoopingParts(*building, entry, kTeamPartLocator[entry.Kind - kFirstTeamPartKind], *model, m_loops);
      for (size_t i = before; i < m_loops.size(); ++i)
        m_loops[i]->node->SetMaterialData(reinterpret_cast<CDspMaterialDynamicData*>(m_colour));
    }
    if (CDrwResource* mesh = m_meshes.Take(entry.FileName)) AddMesh(mesh, new CDrwNodeLinkDefault(model), false);
    return;
  }
  CDrwResource* mesh = m_meshes.Take(entry.FileName);
  if (!mesh) return;
  // These two kinds follow the body's own pose instead of hanging on a single bone.
  if (entry.Kind == 6 || entry.Kind == 12) {
    AddMesh(mesh, new CDrwNodeLinkDefault(model), true);
    return;
  }
  // Other parts sit on the bone the animation set names for their kind.
  const std::string bone = animation && m_pose ? VisFigureLinkBone(animation, entry.Kind) : std::string();
  // The name is empty without a pose or when the animation set names no bone for the kind; the
  // part then hangs on the model itself, without an offset.
  if (bone.empty()) {
    AddMesh(mesh, new CDrwNodeLinkDefault(model), false);
    return;
  }
  const CGeoVector3 offset = VisFigureLinkOffset(animation, entry.Kind);
  AddMesh(mesh, new CDrwNodeBoneLink(model, m_pose, bone, offset.x, offset.y, offset.z), false);
}

void CVisPreviewModel::AddUpgrade(uint32_t id, const CResBuildingUpgrade& upgrade) {
  CDrwNode* model = GetMainNode();
  // insert reports false for an id already present, so a repeated call adds nothing. This is what
  // lets ApplyBuildingUpgrades pass every finished upgrade each time. The model is tested first,
  // so without one the id is not recorded.
  if (!model || !m_upgrades.insert(id).second) return;
  for (const SResModel& entry : upgrade.GetModels().GetEntries()) {
    if (IsEffectFile(entry.FileName)) continue;
    CDrwResource* mesh = m_meshes.Take(entry.FileName);
    if (!mesh) continue;
    // A part naming an animation is a skinned node (its file has the skeleton).
    AddMesh(mesh, new CDrwNodeLinkDefault(model), false);
  }
}

void CVisPreviewModel::UpdateLoops(float seconds) { VisAdvanceLoopingParts(m_loops, seconds); }

CVisRenderManager::CVisRenderManager(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t kind)
    : m_scene(std::make_unique<CVisScene>(PreviewSceneSettings())) {
  // The models built on the preview scene take their meshes from the
  // manager's cache through the scene, as in the world's scene.
  m_scene->SetRoomContext(CVisManager::Instance(), nullptr);
  m_animation = std::make_unique<CVisAnimationSystem>(nullptr, 0.0f, CVisAnimationSystem::kFigurePoolSize,
                                                      PreviewContext());
  m_rect[0] = x;
  m_rect[1] = y;
  m_rect[2] = width;
  m_rect[3] = height;
  if (kind != 0) SetRendererKind(kind);
}

CVisRenderManager::~CVisRenderManager() {
  // The building listeners are taken off while the manager is still complete, so no upgrade
  // callback can find its node or scene half gone.
  ReleaseEntity();
  // Nodes leave the scene and give their poses back before both go.
  m_pointLight.reset();
  m_node.reset();
  m_animation.reset();
  m_scene.reset();
  if (m_view) m_view->Release();
}

// A kind outside 1 to 4 leaves no renderer but is still remembered, so asking for it again returns
// at once. Without a renderer PlaceCamera frames the node's box and ApplyLights leaves the scene's
// lights alone. A camera already placed does not move until PlaceCamera runs again.
void CVisRenderManager::SetRendererKind(uint32_t kind) {
  if (kind == m_kind) return;
  m_renderer.reset();
  if (kind >= 1 && kind <= 4) {
    SVisPreviewRenderers all = VisReadPreviewRenderers();
    // Kind 3 takes the renderer at index 2; the other ones are destroyed with the local set.
    m_renderer = std::move(all.renderers[kind - 1]);
  }
  m_kind = kind;
}

// Set the viewport before showing an entity: a framed camera is fitted to the width and height
// known at that moment and is not fitted again here. The target is kept as a plain pointer and
// must outlive its use in Render.
void CVisRenderManager::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, CDspTexture* target) {
  m_rect[0] = x;
  m_rect[1] = y;
  m_rect[2] = width;
  m_rect[3] = height;
  m_target = target;
}

void CVisRenderManager::SetClearColor(float red, float green, float blue, float alpha) {
  m_clear[0] = red;
  m_clear[1] = green;
  m_clear[2] = blue;
  m_clear[3] = alpha;
}

// Returns a node owned by the caller, or null without game data, for another entity type or unit
// kind, or for a record with no preview model. On a null result the idle and the camera are left
// as they were.
std::unique_ptr<CVisNodeBase> CVisRenderManager::MeshGet(CGdEntity& entity, uint32_t useDetailView, bool follow) {
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  if (!data) return nullptr;
  CMtlDiffuseSpecularMaskedColorRuntimeData* colour = VisEntityTeamColor(CVisManager::Instance(), entity);
  std::unique_ptr<CVisNodeBase> node;
  if (auto* figure = dynamic_cast<CGdFigure*>(&entity)) {
    const uint32_t kind = figure->GetUnitKind();
    if (kind == CGdFigure::kUnitKindHero || kind == CGdFigure::kUnitKindAvatar) {
      node = std::make_unique<CVisRenderManagerAvatar>(m_scene.get(), *figure, m_animation.get());
      StartIdle(GetWeaponKindOfSlots(CollectFigureEquipment(*figure)), 1.0f);
    } else {
      // Any other unit kind gets no record and so ends in the null return below.
      const CResUnitBase* record = kind == CGdFigure::kUnitKindNPC || kind == CGdFigure::kUnitKindRTS
                                       ? CVisFigureBase::GetUnitRecord(*figure)
                                       : nullptr;
      const SResModel* model = record ? VisPreviewMainModel(record->GetModels()) : nullptr;
      if (!model) return nullptr;
      // The set must be chosen before the model is built, because the model's constructor takes
      // its pose and bone links from the animation system.
      VisFigureSetAnimationSet(m_animation.get(), record->GetAnimationSet() + ".ams");
      node = std::make_unique<CVisPreviewModel>(m_scene.get(), record->GetModels(), *model, m_animation.get(), nullptr,
                                                colour);
      uint8_t weapon = kNoAttackWeaponKind;
      // The first attack decides the weapon kind and with it the idle; a figure with no attacks
      // keeps the default.
      if (figure->GetAttackManager().HasAttacks() && !figure->GetAttackManager().GetAttacks().empty())
        weapon = figure->GetAttackManager().GetAttacks().front().WeaponType;
      StartIdle(weapon, 1.0f);
    }
  } else if (auto* building = dynamic_cast<CGdBuilding*>(&entity)) {
    const CResBuildingBase* record = building->GetRecord();
    const SResModel* model = record ? VisPreviewMainModel(record->GetModels()) : nullptr;
    if (!model) return nullptr;
    // Passing no animation makes the model a plain mesh node; the record is passed for its
    // locators, where the team parts stand.
    node = std::make_unique<CVisPreviewModel>(m_scene.get(), record->GetModels(), *model, nullptr, record, colour);
    if (auto* upgrades = static_cast<CGdAspectBuildingUpgrade*>(building->GetAspect(kGdAspectTypeBuildingUpgrade))) {
      // A node drawn once is gone before an upgrade could finish, so only a kept node registers.
      // m_followed holds the id by which the listeners are later found and removed.
      if (follow) {
        building->AddListener(static_cast<CGdBuildingListener*>(this), kBuildingListenerTag);
        upgrades->AddListener(this, kUpgradeListenerTag);
        m_followed = building->GetId();
      }
      // Upgrades finished before this moment send no further event, so they are put on now; later
      // ones arrive through OnUpgradeFinished.
      ApplyBuildingUpgrades(*building, *upgrades, *node);
    }
  } else {
    return nullptr;
  }
  // The camera comes last because framing needs the node and its bounds.
  PlaceEntityCamera(entity, node.get(), useDetailView);
  return node;
}

void CVisRenderManager::ApplyBuildingUpgrades(const CGdBuilding& building, const CGdAspectBuildingUpgrade& upgrades,
                                              CVisNodeBase& node) {
  const CResBuildingRTS* record = building.IsRTSBuilding() ? building.GetRecordRTS() : nullptr;
  auto* preview = dynamic_cast<CVisPreviewModel*>(&node);
  // Anything but an RTS building shown as a preview model is left unchanged.
  if (!record || !preview) return;
  for (const auto& [id, status] : upgrades.GetUpgrades())
    if (status == CGdAspectBuildingUpgrade::kStatusFinished)
      preview->AddUpgrade(id, record->FindBuildingUpgrade(static_cast<uint16_t>(id)));
}

void CVisRenderManager::OnUpgradeFinished(CGdAspectBuildingUpgrade* /*aspect*/) {
  const CGdIdAdministration* ids = GetGdIdAdministration();
  // The building is looked up by the followed id, so nothing happens when none is followed or it
  // can no longer be found.
  auto* building = ids && m_followed ? dynamic_cast<CGdBuilding*>(ids->GetEntity(m_followed)) : nullptr;
  auto* upgrades =
      building ? static_cast<CGdAspectBuildingUpgrade*>(building->GetAspect(kGdAspectTypeBuildingUpgrade)) : nullptr;
  // All finished upgrades are passed again: with 3 already shown and 8 just finished, both go to
  // AddUpgrade and only 8 adds meshes.
  if (upgrades && m_node) ApplyBuildingUpgrades(*building, *upgrades, *m_node);
}

// Also called by ReleaseEntity to stop following a living building. It leaves the node alone, so
// the last picture can still be drawn.
void CVisRenderManager::OnBuildingDestroyed(CGdBuilding* building) {
  if (!building || building->GetId() != m_followed) return;
  building->RemoveListener(static_cast<CGdBuildingListener*>(this));
  if (auto* upgrades = static_cast<CGdAspectBuildingUpgrade*>(building->GetAspect(kGdAspectTypeBuildingUpgrade)))
    upgrades->RemoveListener(this);
  m_followed = 0;
}

void CVisRenderManager::ReleaseEntity() {
  if (!m_followed) return;
  const CGdIdAdministration* ids = GetGdIdAdministration();
  // A building no longer known to the id administration has no listeners left to remove here; then
  // only the id is cleared.
  if (auto* building = ids ? dynamic_cast<CGdBuilding*>(ids->GetEntity(m_followed)) : nullptr)
    OnBuildingDestroyed(building);
  m_followed = 0;
}

void CVisRenderManager::PlaceEntityCamera(const CGdEntity& entity, const CVisNodeBase* node, uint32_t useDetailView) {
  // The renderer's hand-placed cameras are for the campaign figures, one
  // per race and sex; other units and buildings take their record's detail
  // view, else are framed.
  if (const auto* figure = dynamic_cast<const CGdFigure*>(&entity)) {
    const uint32_t kind = figure->GetUnitKind();
    if (kind == CGdFigure::kUnitKindHero || kind == CGdFigure::kUnitKindAvatar) {
      // Race 0 would make PlaceCamera skip the renderer's cameras, so it is treated as race 1.
      const uint8_t race = figure->GetRace() == 0 ? 1 : figure->GetRace();
      PlaceCamera(node, race, (figure->GetFlags() & CGdFigure::kFlagFemale) ? 1 : 0, 0);
      return;
    }
  }
  // PlaceDetailViewCamera moves the camera only when it returns true. Otherwise race 0 is passed,
  // which forces the framed camera.
  if (!useDetailView || !PlaceDetailViewCamera(entity)) PlaceCamera(node, 0, 0, 0);
}

void CVisRenderManager::StartIdle(uint8_t weaponKind, float start) {
  m_animation->PlayAnimation(weaponKind, 0, 0, 0.0f, 0, 1);
  // Only zero matters: 0 holds the idle just requested, while 0.5 or 1 both let it run. This also
  // replaces any earlier SetFrozen.
  m_animation->SetFrozen(start == 0.0f ? 1 : 0);
}

void CVisRenderManager::ShowEntity(const SGdEntityRef& ref, uint32_t useDetailView) {
  // Only the id is compared. An id whose entity gave no node is remembered as well, so it is not
  // tried again until something else is shown.
  if (m_hasEntity && ref.id == m_entity.id) {
    m_shown = 1;
    return;
  }
  ReleaseEntity();
  // The old node goes before the new one is built, since both would use the same animation system.
  m_node.reset();
  m_entity = ref;
  m_hasEntity = 1;
  const CGdIdAdministration* ids = GetGdIdAdministration();
  CGdEntity* entity = ids ? ids->GetEntityByRef(ref) : nullptr;
  if (entity) m_node = MeshGet(*entity, useDetailView, true);
  // Render passes this on to choose between the renderer's building lights and its figure lights.
  m_nodeIsBuilding = dynamic_cast<CGdBuilding*>(entity) ? 1 : 0;
  if (m_node) ++m_builds;
  m_shown = 1;
}

// Uses the renderer's camera for the race and sex if there is one, else fits the view to the
// node's box. Race 0 asks for the fit directly.
void CVisRenderManager::PlaceCamera(const CVisNodeBase* node, uint8_t race, uint32_t female, uint16_t heroId) {
  SVisPreviewCamera entry;
  if (m_renderer && race != 0 && m_renderer->FindCamera(race, female, entry)) {
    CGeoVector3 eye(entry.position[0], entry.position[1], entry.position[2]);
    CGeoVector3 at(entry.lookAt[0], entry.lookAt[1], entry.lookAt[2]);
    // Eye and target rise together, so the height between them is unchanged, and the eye moves
    // along z. With eye (0, 1.5, 3) and target height 1.2, the result is eye (0, 1.6, 2.9) and
    // target height 1.3.
    if (heroId == kRaisedCameraHero) {
      eye.y += kRaisedCameraStep;
      eye.z -= kRaisedCameraStep;
      at.y += kRaisedCameraStep;
    }
    m_camera.LookAt(eye, at, CGeoVector3(0.0f, 1.0f, 0.0f));
    m_scaleX = kPreviewCameraScale;
    m_scaleY = -1.0f;
    return;
  }
  // No hand-placed camera: the node's box framed.
  CGeoBox box(CGeoVector3(-0.5f, 0.0f, -0.5f), CGeoVector3(0.5f, 2.0f, 0.5f));
  // Without a node or valid bounds the default box stays: 1 wide, 1 deep and 2 high, standing on y
  // = 0.
  if (node && node->GetBounds().IsValid(0)) box = node->GetBounds().box[0];
  // A height of 0 or less is passed as 1, so the fit never gets a zero height.
  const SVisPreviewFit fit =
      VisFitPreviewCamera(box, static_cast<float>(m_rect[2]), static_cast<float>(std::max(m_rect[3], 1)));
  m_camera.LookAt(CGeoVector3(fit.eye[0], fit.eye[1], fit.eye[2]),
                  CGeoVector3(fit.target[0], fit.target[1], fit.target[2]), CGeoVector3(0.0f, 1.0f, 0.0f));
  m_scaleX = fit.scaleX;
  m_scaleY = fit.scaleY;
}

bool CVisRenderManager::PlaceDetailViewCamera(const CGdEntity& entity) {
  const CResMain* data = CResMain::HasInstance() ? CResMain::Instance() : nullptr;
  if (!data) return false;
  uint32_t id = 0;
  if (const auto* figure = dynamic_cast<const CGdFigure*>(&entity)) {
    const uint32_t unit = figure->GetUnitId();
    // The existence test comes before each lookup, so an unknown unit leaves id at 0.
    if (figure->GetUnitKind() == CGdFigure::kUnitKindNPC && data->UnitExistsNPC(unit))
      id = data->UnitGetNPC(unit).GetDetailViewID();
    else if (figure->GetUnitKind() == CGdFigure::kUnitKindRTS && data->UnitExistsRTS(unit))
      id = data->UnitGetRTS(unit).GetDetailViewID();
  } else if (const auto* building = dynamic_cast<const CGdBuilding*>(&entity)) {
    if (const CResBuildingBase* record = building->GetRecord()) id = record->GetDetailViewID();
  }
  // Id 0 means the record names no detail view. The camera has not been touched yet, so the caller
  // can still frame the node.
  if (id == 0) return false;
  const SResUIDetailView& view = data->UIDetailViewGet(id);
  const auto eye = view.GetCameraPosition();
  const auto at = view.GetCameraTarget();
  m_camera.LookAt(CGeoVector3(eye[0], eye[1], eye[2]), CGeoVector3(at[0], at[1], at[2]), CGeoVector3(0.0f, 1.0f, 0.0f));
  m_scaleX = kPreviewCameraScale;
  m_scaleY = -1.0f;
  return true;
}

void CVisRenderManager::ShowFigureDescription(const SVisFigureDescription& description) {
  CGeoTransform kept;
  // Once a first figure has placed the camera, the old node's transform is carried over, so a
  // change of equipment does not undo the viewer's rotation.
  if (m_cameraPlaced && m_node) kept = m_node->GetLocalTransform();
  m_node.reset();
  // Forgetting the entity makes the next ShowEntity build again, even for the same id.
  m_hasEntity = 0;
  m_nodeIsBuilding = 0;
  m_node = std::make_unique<CVisRenderManagerAvatar>(m_scene.get(), description, m_animation.get());
  m_node->SetLocalTransform(kept);
  ++m_builds;
  if (!m_cameraPlaced) {
    // Race 0 counts as 1 here too. An avatar passes hero id 0, so the raised camera can only apply
    // to a hero.
    PlaceCamera(m_node.get(), description.race == 0 ? 1 : description.race, description.female,
                description.avatar ? 0 : description.heroPosition);
    m_cameraPlaced = 1;
  }
  StartIdle(GetWeaponKindOfSlots(description.equipment), description.start);
  m_shown = 1;
}

void CVisRenderManager::RotateNode(const CGeoVector3& axis, float angle) {
  if (!m_node) return;
  const CGeoTransform turn(MatrixRotationAroundAxis(axis, angle), CGeoVector3());
  // Turns add up in the node's transform: two calls of 0.1 about the same axis leave it turned by
  // 0.2.
  m_node->SetLocalTransform(turn * m_node->GetLocalTransform());
}

void CVisRenderManager::SetFrozen(uint32_t frozen) { m_animation->SetFrozen(frozen); }

void CVisRenderManager::UpdateAnimations(float /*seconds*/) {
  if (!m_node) return;
  // Only a unit's or building's model has looping parts; for an avatar node the cast gives null.
  // The loops take the timer's running time, not a step, and 0 without a timer.
  if (auto* model = dynamic_cast<CVisPreviewModel*>(m_node.get()))
    model->UpdateLoops(CBaseTimer::HasInstance() ? CBaseTimer::Instance()->GetTime() : 0.0f);
  m_animation->Update(CGeoVector3(), 0.0f, 0);
}

const float* CVisRenderManager::GetSceneLights() const { return m_scene->GetDirectionalLights(); }

void CVisRenderManager::ApplyLights(bool building) {
  // Without a renderer both the directional lights and any point light stay as they were.
  if (!m_renderer) return;
  const SVisPreviewLights& lights = m_renderer->GetLights(building);
  float block[12];
  for (int c = 0; c < 3; ++c) {
    // Each pass fills one component of all four groups: for c = 1 these are entries 1, 4, 7 and
    // 10. The order is direction, colour, sky, ground.
    block[c] = lights.direction[c];
    block[3 + c] = lights.color[c];
    block[6 + c] = lights.ambientSky[c];
    block[9 + c] = lights.ambientGround[c];
  }
  m_scene->SetDirectionalLights(block);
  // The renderer's point light lights the figure from its place in the
  // scene: the render list finds it near the figure.
  m_pointLight.reset();
  if (!lights.point) return;
  SDspPointLight point;
  for (int c = 0; c < 3; ++c) {
    point.color[c] = lights.point->color[c];
    point.position[c] = lights.point->position[c];
  }
  point.range = lights.point->radius;
  point.intensity = lights.point->radiance;
  m_pointLight = std::make_unique<CDrwLightSourcePoint>(point, m_scene.get(), nullptr);
  CGeoTransform place;
  place.translation = CGeoVector3(point.position[0], point.position[1], point.position[2]);
  m_pointLight->SetLocalTransform(place);
  // The box has to follow the transform just set, or the light would be looked for at its former
  // place.
  m_pointLight->UpdateBoundingBox();
}

// Lights the scene, sets the view's rectangle and camera, clears and draws. Nothing is cleared or
// drawn without a display or for an empty rectangle. x and y must not be negative, as they are
// converted to unsigned.
void CVisRenderManager::RenderNode(CVisNodeBase* node, CDspTexture* target, int32_t x, int32_t y, int32_t width,
                                   int32_t height, bool building) {
  ApplyLights(building);
  CDspBaseMain* display = GetDisplayDriver();
  if (!display || width <= 0 || height <= 0) return;
  // One view for the manager's life: a fresh view clears its whole target
  // on first use, which would wipe the other portraits of a shared target.
  if (!m_view) m_view = display->CreateView("VisRenderManager", target, 0);
  CDspView* view = m_view;
  if (!view) return;
  view->SetTargetRect(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(width),
                      static_cast<uint32_t>(height), target, 0);
  view->SetPerspectiveCamera(m_camera, m_scaleX, m_scaleY);
  // EndScene is paired with a successful BeginScene, so both stay inside this test.
  if (view->BeginScene(kColorPass)) {
    // Clearing comes before the node test, which is how a null node still leaves a cleared
    // rectangle.
    display->ClearColor(m_clear, m_clear[3]);
    display->ClearDepth();
    if (node) {
      CDrwRenderList list(view);
      list.Begin(m_scene.get(), kColorPass);
      // The tree is brought up to date before it is added, so the list collects current
      // transforms.
      node->UpdateTree(view);
      list.AddNode(node);
      list.Finish(kUnboundedDistance);
      list.RenderAll();
    }
    view->EndScene();
  }
}

void CVisRenderManager::Render() {
  // A hidden manager leaves the target as it is; the rectangle is not even cleared.
  if (!m_node || !m_shown) return;
  RenderNode(m_node.get(), m_target, m_rect[0], m_rect[1], m_rect[2], m_rect[3], m_nodeIsBuilding != 0);
}

void CVisRenderManager::RenderEntityOnce(CDspTexture* target, CGdEntity& entity, int32_t x, int32_t y, int32_t width,
                                         int32_t height) {
  // Set before MeshGet, because a framed camera is fitted to this cell's size.
  m_rect[2] = width;
  m_rect[3] = height;
  // Detail view on, following off: the node ends with this call, so no listener may be left behind
  // for it.
  std::unique_ptr<CVisNodeBase> node = MeshGet(entity, 1, false);
  // An entity without a model still clears its cell: a target's first
  // picture is whatever the display left in it.
  if (node) m_animation->Update(CGeoVector3(), 0.0f, 0);
  RenderNode(node.get(), target, x, y, width, height, dynamic_cast<CGdBuilding*>(&entity) != nullptr);
}

void CVisRenderManager::RenderPortrait(CDspTexture* target, const SVisFigureDescription& description, int32_t x,
                                       int32_t y, int32_t width, int32_t height) {
  m_rect[2] = width;
  m_rect[3] = height;
  // The node lives on the stack and leaves the scene when the call returns, after it has been
  // drawn.
  CVisRenderManagerAvatar node(m_scene.get(), description, m_animation.get());
  PlaceCamera(&node, description.race == 0 ? 1 : description.race, description.female,
              description.avatar ? 0 : description.heroPosition);
  StartIdle(GetWeaponKindOfSlots(description.equipment), 1.0f);
  // One update after the idle starts, so the body is drawn in that idle's pose and not in the one
  // left by the previous portrait.
  m_animation->Update(CGeoVector3(), 0.0f, 0);
  RenderNode(&node, target, x, y, width, height, false);
}
