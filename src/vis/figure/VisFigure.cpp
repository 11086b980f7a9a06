/*
 * Builds the visible model of a unit from its data record and changes it when the unit dies or is
 * placed. The constructor creates the body first, because its pose in m_animation is what the
 * further parts and their bone links refer to. Then come the parts, an attached second figure with
 * parts of its own, the placement in the world and, on request, the step into the running job.
 * Effects, at build time and later, go through VisStartFigureEffect with this visual as their
 * source. Without a record or a body mesh the node stays empty, and HasModel tells so.
 */
#include "vis/figure/VisFigure.h"

#include "base/FsFileSystem.h"
#include "dsp/DrwResource.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "gd/aspect/GdAspect.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureAttackManager.h"
#include "res/GtAttack.h"
#include "res/ResMain.h"
#include "res/ResModelList.h"
#include "res/ResUnitBase.h"
#include "res/ResUnitNPC.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/base/VisAttachedFigures.h"
#include "vis/figure/VisFigureLinks.h"

namespace {

// Bodies of these units sort after the other figure parts.
bool IsLargeBody(uint32_t unit) { return unit == 77 || unit == 697 || unit == 698; }

// Compared with SResModel::Kind; the rider kind also serves as the key of the bone and offset an
// attached figure hangs on.
constexpr uint32_t kKindRider = 55;
constexpr uint8_t kKindBody = 5;
constexpr uint8_t kKindWreck = 24;

bool IsEffectFile(const std::string& path) { return PathGetExtension(path) == ".xml"; }

// The model list names meshes without extension, so ".drs" is added here. Null without a visual
// manager; callers then leave the part out.
CDrwResource* MeshOf(const CDrwNode& visual, const std::string& path) {
  CVisManager* manager = VisServicesOf(visual.GetContext());
  return manager ? manager->CreateMeshNode(path + ".drs") : nullptr;
}

}  // namespace

CVisFigure::CVisFigure(IDrwRenderScene* context, CGdFigure* figure, uint32_t place)
    : CVisFigureBase(context, figure) {
  const CResUnitBase* record = figure ? GetUnitRecord(*figure) : nullptr;
  if (record) {
    VisFigureSetSoundSet(m_animation, record->GetSoundSet());
    m_animationSetName = record->GetAnimationSet();
  }
  // The body: the first kind-5 entry without an extension.
  const SResModel* body = record ? record->GetModels().FindByExtension(kKindBody, "") : nullptr;
  CDrwResource* mesh = body ? MeshOf(*this, body->FileName) : nullptr;
  if (mesh) {
    CDrwNode* node;
    // A skinned body gets its pose from m_animation, and GetBodyPose hands the same pose to the
    // parts created below. A body without a skeleton is a plain mesh node.
    if (mesh->GetSkeleton()) {
      CSkSkeletonPose* pose = VisFigureCreateBodyPose(m_animation, mesh->GetSkeleton());
      node = new CDrwAnimatedMeshFileNodeBase(mesh, pose, context, new CDrwNodeLinkDefault(this));
    } else {
      node = new CDrwMeshFileNode(mesh, context, new CDrwNodeLinkDefault(this));
    }
    node->SetMaterialData(reinterpret_cast<CDspMaterialDynamicData*>(m_teamColor));
    VisSetSortBias(*node, IsLargeBody(record->GetID()) ? 128 : 2);
    m_bodyNode = node;
    SetMainNode(node);
    VisFigureSetAnimationSet(m_animation, m_animationSetName + ".ams");
    ApplyOverlayLinks();
    // CreatePart drops body and wreck entries itself, so the list goes in unfiltered.
    for (const SResModel& entry : record->GetModels().Collect(0)) CreatePart(entry, this, GetBodyPose(), false);
    // Comes after the unit's own parts, since it may make the attached figure the main node;
    // m_bodyNode keeps pointing to the body.
    CreateAttachedFigure(static_cast<int32_t>(record->GetID()));
    UpdatePlacement();
  }
  // The first attack decides the weapon kind. It must be set before SyncJob, which picks its
  // animations by it.
  if (figure && figure->GetAttackManager().HasAttacks()) {
    const std::vector<CGtAttack>& attacks = figure->GetAttackManager().GetAttacks();
    if (!attacks.empty()) m_weaponKind = attacks.front().WeaponType;
  }
  // Virtual calls made from this constructor end at this class, so overrides of a derived class do
  // not run in this SyncJob.
  if (place && figure) SyncJob(figure);
}

CVisFigure::~CVisFigure() = default;

void CVisFigure::ApplyOverlayLinks() {
  SetOverlayOffset(VisFigureOverlayOffset(m_animation));
  if (m_figure && m_figure->HasAspect(kGdAspectTypeMerchant)) {
    // Works on a copy: the raise of 0.5 goes to the merchant's sign and does not add up when this
    // method runs again for an attached figure.
    CGeoVector3 offset = GetOverlayOffset();
    offset.y += 0.5f;
    ShowDialogState(3, offset);
  }
  SetOverlayBone(VisFigureOverlayBone(m_animation));
}

void CVisFigure::DecoratePart(CDrwNode* node) {
  VisSetSortBias(*node, 2);
  node->SetMaterialData(reinterpret_cast<CDspMaterialDynamicData*>(m_teamColor));
}

void CVisFigure::CreatePart(const SResModel& entry, CDrwNode* parent, CSkSkeletonPose* bonePose, bool attached) {
  const uint32_t kind = entry.Kind;
  if (IsEffectFile(entry.FileName)) {
    // Not started while building: the base class looks up 52 for hits and 53 for the death of a
    // flying figure.
    if (kind == 16 || kind == 52 || kind == 53) return;
    // Effects hang below the visual, also for the attached figure's entries.
    SVisFigureEffect effect;
    effect.file = entry.FileName;
    effect.source = this;
    effect.target = this;
    VisStartFigureEffect(GetContext(), effect);
    return;
  }
  // The body already exists, and the wreck is loaded in OnFigureDied.
  if (kind == kKindBody || kind == 16 || kind == kKindWreck) return;
  CDrwResource* mesh = MeshOf(*this, entry.FileName);
  if (!mesh) return;
  IDrwRenderScene* context = GetContext();
  CDrwNode* node = nullptr;
  if (kind == 6 || kind == 12) {
    // Kinds 6 and 12 share the pose of the figure they belong to, so they bend with it and need no
    // bone link.
    CSkSkeletonPose* pose = attached ? GetSecondPose() : GetBodyPose();
    node = new CDrwAnimatedMeshFileNodeBase(mesh, pose, context, new CDrwNodeLinkDefault(parent));
  } else if (kind == 55) {
    // A rider: posed by the second pose, on the body's "AttachedBody" bone.
    VisFigureSetAnimationSet(m_animation, m_animationSetName + ".ams");
    std::string bone = VisFigureLinkBone(m_animation, kKindRider);
    CGeoVector3 offset = VisFigureLinkOffset(m_animation, kKindRider);
    // Without a link bone for riders the fallback bone is used, with 1 on each axis as offset.
    if (bone.empty()) {
      bone = visfigure::kFallbackBone;
      offset = CGeoVector3(1.0f, 1.0f, 1.0f);
    }
    CSkSkeletonPose* second = VisFigureCreateSecondPose(m_animation, mesh->GetSkeleton());
    node = new CDrwAnimatedMeshFileNodeBase(
        mesh, second, context, new CDrwNodeBoneLink(parent, GetBodyPose(), bone, offset.x, offset.y, offset.z));
  } else {
    const std::string bone = VisFigureLinkBone(m_animation, kind);
    const CGeoVector3 offset = VisFigureLinkOffset(m_animation, kind);
    // No bone named for this kind: the part hangs on the parent node itself and does not follow
    // the pose.
    CDrwNodeLink* nodeLink = bone.empty()
                                 ? static_cast<CDrwNodeLink*>(new CDrwNodeLinkDefault(parent))
                                 : new CDrwNodeBoneLink(parent, bonePose, bone, offset.x, offset.y, offset.z);
    if (mesh->GetSkeleton())
      node = new CDrwAnimatedMeshFileNode(mesh, context, nodeLink);
    else
      node = new CDrwMeshFileNode(mesh, context, nodeLink);
    // Remembered so that HideWeaponNodes and ShowWeaponNodes can switch them.
    if (kind == 7 || kind == 8 || kind == 10) m_weaponNodes.push_back(node);
  }
  DecoratePart(node);
}

void CVisFigure::CreateAttachedFigure(int32_t unitId) {
  CVisManager* services = VisServicesOf(GetContext());
  const int32_t attachedUnit = services ? services->GetAttachedFigures().GetAttachedUnit(unitId) : 0;
  const CResMain* data = CResMain::Instance();
  // 0 stands for no attached figure; any other number must be a known NPC unit, whichever table
  // the carrier's own record comes from.
  if (attachedUnit == 0 || !data || !data->UnitExistsNPC(static_cast<uint32_t>(attachedUnit))) return;
  const CResUnitBase& record = data->UnitGetNPC(static_cast<uint32_t>(attachedUnit));
  const SResModel* body = record.GetModels().FindByExtension(kKindBody, "");
  CDrwResource* mesh = body ? MeshOf(*this, body->FileName) : nullptr;
  if (!mesh) return;
  std::string bone = VisFigureLinkBone(m_animation, kKindRider);
  CGeoVector3 offset = VisFigureLinkOffset(m_animation, kKindRider);
  if (bone.empty()) {
    bone = visfigure::kFallbackBone;
    offset = CGeoVector3(1.0f, 1.0f, 1.0f);
  }
  CDrwNode* node;
  if (mesh->GetSkeleton()) {
    CSkSkeletonPose* second = VisFigureCreateSecondPose(m_animation, mesh->GetSkeleton());
    node = new CDrwAnimatedMeshFileNodeBase(
        mesh, second, GetContext(), new CDrwNodeBoneLink(this, GetBodyPose(), bone, offset.x, offset.y, offset.z));
  } else {
    node = new CDrwMeshFileNode(mesh, GetContext(), new CDrwNodeLinkDefault(this));
  }
  // The body stays below the visual; the attached node becomes the main one.
  ReleaseMainNode();
  SetMainNode(node);
  DecoratePart(node);
  ApplyOverlayLinks();
  // These parts hang below the attached node and look up their bones in the second pose, not in
  // the carrier's.
  for (const SResModel& entry : record.GetModels().Collect(0)) CreatePart(entry, node, GetSecondPose(), true);
}

void CVisFigure::OnFigureDied(CGdFigure* figure, uint32_t alreadyDead) {
  if (figure != m_figure || !m_figure) return;
  CVisFigureBase::OnFigureDied(figure, alreadyDead);
  if (!m_figure) return;
  const CResMain* data = CResMain::Instance();
  const uint32_t unit = m_figure->GetUnitId();
  // Which numbers count depends on the table: a unit known as RTS unit must be 190, any other
  // 1656, 1659 or 1722. An RTS unit numbered 1656 therefore gets no mage effect.
  const bool mage = data && data->UnitExistsRTS(unit) ? unit == 190 : (unit == 1656 || unit == 1659 || unit == 1722);
  if (mage) {
    SVisFigureEffect effect;
    effect.file = visfigure::kDemonicMageDie;
    effect.source = this;
    effect.parentOnly = true;
    VisStartFigureEffect(GetContext(), effect);
  }
  const CResUnitBase* record = GetUnitRecord(*m_figure);
  const SResModel* wreck = record ? record->GetModels().Find(kKindWreck, 0) : nullptr;
  // Units without a wreck entry keep their body as the corpse.
  if (!wreck) return;
  CDrwResource* mesh = MeshOf(*this, wreck->FileName);
  if (!mesh) return;
  CDrwNode* node = new CDrwMeshFileNode(mesh, GetContext(), new CDrwNodeLinkDefault(this));
  // SetMainNode puts the wreck in the main node's place, so a body that held it must not be
  // referred to any longer. With an attached figure as main node the body pointer stays.
  if (GetMainNode() == m_bodyNode) m_bodyNode = nullptr;
  SetMainNode(node);
  UpdateWorldTransform();
  SVisFigureEffect effect;
  effect.file = visfigure::kCatapultDestruction;
  effect.source = this;
  effect.parentOnly = true;
  VisStartFigureEffect(GetContext(), effect);
}

void CVisFigure::OnFigurePlaced(CGdFigure* figure, uint32_t /*value1*/, uint32_t value2) {
  // A zero value2 means placing without the spawn effect.
  if (figure != m_figure || value2 == 0) return;
  SVisFigureEffect effect;
  effect.file = visfigure::kSpawnUnit;
  effect.source = this;
  effect.target = this;
  VisStartFigureEffect(GetContext(), effect);
}
