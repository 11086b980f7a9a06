/*
 * Puts a flag at a building's rally point and manages its end in two stages. VisShowRallyPoint
 * creates the banner, marks it shown and registers it with the aspect, whose change reports move
 * it. VisReleaseRallyPoint only marks and unregisters it, then parks it in a pending set; the
 * banner's next due Update deletes it. VisDeleteReleasedRallyPoints deletes those still in the
 * set, and the destructor takes each banner out of it, so neither way deletes one twice.
 */
#include "vis/overlay/VisConstructionRallyPoint.h"

#include <set>

#include "dsp/DspDiffSpecMaterials.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"
#include "vis/node/VisNode.h"

namespace {

constexpr uint32_t kFractionClan = 2;
constexpr uint32_t kFractionPact = 3;

// Answers 0 for a missing building, registry or owner, which selects the realm flag. The category
// test must precede the static_cast, as that cast checks nothing itself.
uint32_t OwnerFraction(const CGdEntityPositioned* building) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* owner = building && registry ? registry->GetEntity(building->GetOwner()) : nullptr;
  if (!owner || owner->GetCategory() != kGdCategoryPlayer) return 0;
  return static_cast<const CGdPlayerBase*>(owner)->GetFraction();
}

}  // namespace

SVisFlagFiles VisRallyPointFiles(uint32_t fraction) {
  switch (fraction) {
    case kFractionClan:
      return {"base\\gfx\\objects\\prop\\object_prop_misc_clan_flag_pc.drs",
              "base\\gfx\\objects\\prop\\object_prop_misc_clan_flag_animation.ska"};
    case kFractionPact:
      return {"base\\gfx\\objects\\prop\\object_prop_misc_pact_flag_pc.drs",
              "base\\gfx\\objects\\prop\\object_prop_misc_pact_flag_animation.ska"};
    default:
      return {"base\\gfx\\objects\\prop\\object_prop_misc_realm_flag_pc.drs",
              "base\\gfx\\objects\\prop\\object_prop_misc_realm_flag_animation.ska"};
  }
}

std::string CVisConstructionRallyPoint::SelectFlagFiles(const CGdEntityPositioned* building) {
  return VisRallyPointFiles(OwnerFraction(building)).mesh;
}

CVisConstructionRallyPoint::CVisConstructionRallyPoint(IDrwRenderScene* context, CGdEntityPositioned* building,
                                                       CVisNode* buildingVisual, CGdAspectRallyPoint* aspect)
    : CVisFlagNode(context, SelectFlagFiles(building), VisRallyPointFiles(OwnerFraction(building)).clip),
      m_building(building),
      m_aspect(aspect) {
  // The banner starts with m_shown at 0 and unregistered. A due Update before SetShown(1) would
  // delete it, so creation belongs in VisShowRallyPoint.
  MoveToRallyPoint();
  if (CDrwNode* main = GetMainNode(); main && buildingVisual) main->SetMaterialData(buildingVisual->GetTeamColor());
}

namespace {
// Released banners waiting for the update that ends them: a visual world torn
// down first would otherwise leave them behind.
std::set<CVisConstructionRallyPoint*>& PendingBanners() {
  static std::set<CVisConstructionRallyPoint*> pending;
  return pending;
}
}  // namespace

CVisConstructionRallyPoint::~CVisConstructionRallyPoint() { PendingBanners().erase(this); }

CGdEntity* CVisConstructionRallyPoint::GetEntity() const { return m_building; }

void CVisConstructionRallyPoint::MoveToRallyPoint() {
  if (!m_aspect) return;
  const CGeoVector3& point = m_aspect->GetRallyPoint();
  const CTrnHeightField* heights = VisHeightFieldOf(GetContext());
  // Without the game's terrain the aspect's own height stands.
  const float h = heights ? VisTerrainHeightAt(heights, point.x, point.z) : point.y;
  SetLocalTransform(CGeoTransform(GetWorldTransform().rotation, CGeoVector3(point.x, h, point.z)));
  MoveInTree();
}

bool CVisConstructionRallyPoint::Update(CDspView* view) {
  if (IsVisFrameDue() && !m_shown) {
    // Nothing may touch a member after this, hence the immediate return.
    delete this;
    return false;
  }
  return CVisFlagNode::Update(view);
}

void CVisConstructionRallyPoint::OnRallyPointChanged(CGdAspectRallyPoint* /*aspect*/,
                                                     const CGeoVector3& /*position*/) {
  MoveToRallyPoint();
}

CVisConstructionRallyPoint* VisShowRallyPoint(IDrwRenderScene* context, CGdEntityPositioned* building,
                                              CVisNode* buildingVisual, CGdAspectRallyPoint* aspect) {
  auto* banner = new CVisConstructionRallyPoint(context, building, buildingVisual, aspect);
  banner->SetShown(1);
  if (aspect) aspect->AddListener(banner, CVisConstructionRallyPoint::kListenerTag);
  return banner;
}

void VisReleaseRallyPoint(CVisConstructionRallyPoint*& banner, CGdAspectRallyPoint* aspect) {
  if (!banner) return;
  banner->SetShown(0);
  if (aspect) aspect->RemoveListener(banner);
  // The caller's pointer is cleared next, so this set is what still leads to the banner if no
  // further update comes.
  PendingBanners().insert(banner);
  banner = nullptr;
}

void VisDeleteReleasedRallyPoints() {
  std::set<CVisConstructionRallyPoint*> pending;
  // The destructor erases from the shared set. Swapping its contents into a local one first keeps
  // that erase from invalidating the loop's iterator.
  pending.swap(PendingBanners());
  for (CVisConstructionRallyPoint* banner : pending) delete banner;
}
