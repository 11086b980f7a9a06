/*
 * Shows a game building as a scene node whose parts, effects, decal and fires come from the
 * building's record. The constructor builds everything the current game state calls for, then
 * building and upgrade events change it, while Update moves what depends on time: rising during
 * construction, sinking in a collapse, looping clips, night effects and the health bar. Parts live
 * in m_parts, apart from the construction model, which has its own pointer. Fires move between a
 * list of free locators and a list of burning ones. The node listens to the building and its
 * upgrade aspect, and deletes itself when the building is destroyed.
 */
#include "vis/building/VisBuilding.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/FastRandom.h"
#include "base/FsFileSystem.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/DspDiffSpecMaterials.h"
#include "dsp/drw/DrwRenderScene.h"
#include "fx/FxNodeMaster.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectBuildingBuild.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "log/LogCmdSender.h"
#include "res/ResBuildingRTS.h"
#include "res/ResBuildingUpgrade.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "vis/base/VisRoomScene.h"
#include "vis/building/VisBuildingUpgrade.h"
#include "vis/base/VisSettings.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisWorld.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisSupport.h"
#include "vis/base/VisTime.h"
#include "vis/scene/VisScene.h"
#include "vis/sound/VisSound.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/effect/VisPositionedFXNode.h"
#include "vis/figure/VisFigureLinks.h"
#include "gd/aspect/GdAspectRallyPoint.h"
#include "vis/overlay/VisConstructionRallyPoint.h"
#include "vis/node/VisOverlaySet.h"
#include "vis/node/VisStaticDecal.h"
#include "vis/view/VisTerrain.h"
#include "vis/overlay/VisHealthBar.h"
#include "vis/overlay/VisText.h"
#include "vis/object/VisAttachedEffect.h"

namespace {

constexpr uint32_t kMainKind = 1;
constexpr uint32_t kDecalKind = 2;
constexpr uint32_t kConstructionKind = 3;
constexpr uint32_t kNightKind = 42;
constexpr uint32_t kEffectAtLocatorsKind = 51;
constexpr uint16_t kPartMode = kVisPartRiseToo;
// Start and end step for parts that belong to the building from the beginning, in place of the
// step range of an upgrade.
constexpr uint32_t kShownAtOnce[2] = {0, 0};
constexpr float kConstructionFade = 1.0f;
// A night-effect change happens in one update out of this many.
constexpr uint32_t kNightChance = 200;


// The record stores twelve floats: three rotation rows, then the translation. Row 1 is t[3] to
// t[5], and t[9] to t[11] are the position.
CGeoTransform ToTransform(const CResBuildingBase::Transform& t) {
  CGeoTransform out;
  for (int r = 0; r < 3; ++r) out.rotation.SetRow(r, CGeoVector3(t[r * 3], t[r * 3 + 1], t[r * 3 + 2]));
  out.translation = CGeoVector3(t[9], t[10], t[11]);
  return out;
}

bool IsEffectFile(const std::string& file) { return PathGetExtension(file) == ".xml"; }

const CGdEntity* LocalPlayer(const CDrwNode& visual) {
  const CVisManager* manager = VisServicesOf(visual.GetContext());
  const CLogCmdSender* sender = manager ? manager->GetCmdSender() : nullptr;
  return sender ? sender->GetLocalPlayer() : nullptr;
}

// The sound system's effect player; none without sound.
ISndSfxManager* BuildingSfx() {
  CVisSound* sound = GetVisSound();
  return sound ? sound->GetSfx() : nullptr;
}

// A draw below n from the visual's world (or, without one, its services');
// 0 without either.
uint32_t RandomBelow(const CDrwNode& visual, uint32_t n) {
  CFastRandom* random = VisRandomOf(VisRoomContextOf(visual.GetContext()));
  // The test for n == 0 also keeps the modulo from dividing by zero. Callers cannot tell a drawn 0
  // from the 0 of a missing generator, so without one the first choice is taken each time.
  return n == 0 || !random ? 0 : random->NextRaw() % n;
}

float BuildingVisualTime(const CDrwNode& visual) {
  const CVisTime* time = VisTimeOf(visual.GetContext());
  return time ? time->GetTime() : 0.0f;
}

// The building's own effects (models, locators, night lights, site dust)
// carry their sound, which starts at the node they hang from.
CVisFxNodeBase* AttachSounding(const std::string& file, CDrwNode& parent, const CGeoVector3& offset = {}) {
  CVisFxNodeBase* effect = VisAttachEffect(file, parent, offset);
  if (effect) VisFxPlaySound(*effect, parent);
  return effect;
}

float DayHour(const CDrwNode& visual) {
  const CVisTime* time = VisTimeOf(visual.GetContext());
  // The clock gives a fraction of a day: 0.75 becomes hour 18. Without a clock it is noon.
  return time ? time->GetDayTime() * 24.0f : 12.0f;
}

}  // namespace

// --- rules ------------------------------------------------------------------------------------

uint32_t SVisBuildingRules::FireCount(uint32_t flames, uint32_t healthPercent) {
  if (healthPercent >= 100) return 0;
  const float damaged = 1.0f - static_cast<float>(healthPercent) * 0.01f;
  // The count is rounded down: 8 flames at 70 percent health give 8 * 0.3 = 2.4, so 2 fires.
  uint32_t want = static_cast<uint32_t>(std::floor(static_cast<float>(flames) * damaged));
  // Light damage still shows one fire: 8 flames at 97 percent give 0.24, which rounds to 0 and is
  // raised to 1. At 99 percent the damage is below the 0.02 threshold and nothing burns. The final
  // minimum keeps a building without flame locators at 0.
  if (damaged > 0.02f && want < 1) want = 1;
  return std::min(want, flames);
}

float SVisBuildingRules::FireSize(uint32_t healthPercent) {
  // Fires grow as health falls: 40 percent health gives 0.6, while 90 percent would give 0.1 and
  // is held at 0.25.
  return std::max(1.0f - static_cast<float>(healthPercent) * 0.01f, 0.25f);
}

// --- construction -----------------------------------------------------------------------------


CVisBuilding::CVisBuilding(IDrwRenderScene* context, CGdBuilding* building, CVisTerrain* terrain)
    : CVisNotificationNode(context, building), m_building(building), m_terrain(terrain) {
  building->AddListener(static_cast<CGdBuildingListener*>(this), kListenerTag);
  // A building of neither owner nor team has no team colour.
  CMtlDiffuseSpecularMaskedColorRuntimeData* teamColor =
      building->GetOwner() != 0 || building->GetTeam() != 0
          ? VisEntityTeamColor(VisServicesOf(GetContext()), *building)
          : nullptr;
  if (building->GetBuildingFlags() & kFlagRTS) {
    m_recordRTS = building->GetRecordRTS();
    m_nodeKind = kVisNodeKindStopsCamera;
  } else {
    m_nodeKind = kVisNodeKindFades;
  }
  m_record = building->GetRecord();
  const CResModelList* models = Models();
  // Only the position of the locator is used for the overlays; its rotation is dropped.
  if (m_record) SetOverlayOffset(ToTransform(m_record->GetLocator10()).translation);

  // The main model: a record without one has none.
  if (models) {
    if (const SResModel* main = models->FindByExtension(kMainKind, "")) {
      if (CVisBuildingUpgradeBase* part = MakePart(*main, kShownAtOnce, kPartMode)) {
        part->SetPartId(static_cast<int32_t>(main->Value));
        // From here m_parts is the list that upgrades and RemovePartVisual search, so a part left
        // out of it could not be faded or removed by them.
        m_parts.push_back(part);
        if (const SResModel* effect = models->FindByExtension(kMainKind, ".xml"))
          AttachSounding(effect->FileName, part->GetDrawNode());
      }
    }
  }
  // The transform is set before the node enters the scene index, because the index takes the
  // bounds as they are at that moment.
  SetLocalTransform(building->GetTransform());
  if (IDrwRenderScene* scene = GetContext()) {
    scene->AddIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
    // Remembers that the index holds this node, so that moves update the entry and the destructor
    // removes it.
    m_inQuadTree = 1;
  }

  if (models) {
    for (const SResModel& entry : models->Collect(0)) {
      // Effect files are attached straight to the building. The two kinds excluded here need
      // locators: one is handled further down, the other by UpdateNightEffects.
      if (IsEffectFile(entry.FileName) && entry.Kind != kEffectAtLocatorsKind && entry.Kind != kNightKind) {
        AttachSounding(entry.FileName, *this);
      } else if (entry.Kind == kDecalKind) {
        if (building->GetBuildingFlags() & kFlagDecal) CreateDecal(entry.FileName);
      } else if (entry.Kind >= 44 && entry.Kind <= 49) {
        // Kinds 44 to 49 index this table: kind 46 is entry 2, so its parts go to the locators of
        // kind 13. The range test above keeps the index within the six entries.
        static constexpr uint32_t kLocatorOf[] = {9, 12, 13, 14, 15, 16};
        // A building without a colour set, such as one with neither owner nor team, gets no
        // looping parts.
        if (teamColor) AddAnimatedParts(entry, kLocatorOf[entry.Kind - 44]);
      } else if (entry.Kind == kMainKind || entry.Kind == kConstructionKind || entry.Kind == kNightKind) {
        // Made above, below or at night.
      } else if (entry.Kind == kEffectAtLocatorsKind) {
        for (const auto& locator : m_record->GetLocators(kLocatorEffect)) {
          const CGeoTransform at = ToTransform(locator);
          AttachSounding(entry.FileName, *this, at.translation);
        }
      } else if (CVisBuildingUpgradeBase* part = MakePart(entry, kShownAtOnce, kPartMode)) {
        part->SetPartId(static_cast<int32_t>(entry.Value));
        m_parts.push_back(part);
      }
    }
    // Has to be set before the upgrades are replayed below: OnUpgradeStarted makes a construction
    // model only when this name is not empty.
    m_constructionFile = models->GetName(kConstructionKind);
  }

  if (m_recordRTS) {
    m_upgrades = static_cast<CGdAspectBuildingUpgrade*>(building->GetAspect(kGdAspectTypeBuildingUpgrade));
    if (m_upgrades) {
      m_upgrades->AddListener(this, kListenerTag);
      // Copied: a handler could change the map.
      const CGdAspectBuildingUpgrade::Upgrades upgrades = m_upgrades->GetUpgrades();
      // Upgrades the building already has are replayed through the event handler, so a visual made
      // late goes through the same part changes as one that saw them start.
      for (const auto& [id, status] : upgrades) OnUpgradeStarted(m_upgrades, id);
    }
  }
  if (!(building->GetBuildingFlags() & kFlagComplete)) {
    m_completed = 0;
    MakeConstructionModel();
  }
  if (m_record) {
    const auto flames = m_record->GetLocators(kLocatorFlame);
    // Locators beyond kMaxFlames are ignored. m_flameCount keeps the full number, since
    // m_freeFlames shrinks as fires are lit.
    for (size_t i = 0; i < flames.size() && i < SVisBuildingRules::kMaxFlames; ++i)
      m_freeFlames.push_back(ToTransform(flames[i]));
    m_flameCount = static_cast<uint32_t>(m_freeFlames.size());
  }
  // Needs the free locators filled in above; a building that is already damaged starts out
  // burning.
  UpdateFires(*building);
  // Comes after the parts are made, because SetTeamColor reaches just the children that exist when
  // it is called.
  if (teamColor) SetTeamColor(teamColor);
  if (const CGdEntity* local = LocalPlayer(*this)) {
    const CGdIdAdministration* registry = GetGdIdAdministration();
    const uint32_t commonSight = registry ? registry->GetTeamManager()->GetCommonSight(local->GetTeam()) : 0;
    // Fog can hide the building unless the local player owns it, or it belongs to the player's
    // team and that team has common sight.
    if (building->GetOwner() != local->GetId() && (commonSight == 0 || building->GetTeam() != local->GetTeam()))
      AddFlags(kDrwNodeFogHidden | kDrwNodeFogMayHide);
  }
}

// Leaves the listeners and the scene index first, then frees what this class owns. After
// OnBuildingDestroyed both listened-to pointers are null, so no listener is removed through a
// pointer to a building that has gone.
CVisBuilding::~CVisBuilding() {
  if (m_building) m_building->RemoveListener(static_cast<CGdBuildingListener*>(this));
  if (m_upgrades) m_upgrades->RemoveListener(this);
  if (m_inQuadTree)
    if (IDrwRenderScene* scene = GetContext()) scene->RemoveIndexItem(this, 0);
  // Fires are reached through handles, whose Get can give null; the other uses in this class test
  // for that too.
  for (SVisBuildingFire& fire : m_fires) VisDeleteEffect(fire.effect.Get());
  m_fires.clear();
  // The banner goes with the building: with the visual world torn down no
  // later update would end it.
  if (CVisConstructionRallyPoint* banner = m_rallyPoint) {
    // The banner was copied to a local pointer first, so the delete does not depend on what the
    // release does to m_rallyPoint. The release still needs m_building to find the aspect.
    ShowRallyPoint(0);
    delete banner;
  }
  VisDeleteLoopingParts(m_animatedParts, VisServicesOf(GetContext()));
  delete m_constructionModel;
  m_constructionModel = nullptr;
  DeleteDecals();
}

const CResModelList* CVisBuilding::Models() const { return m_record ? &m_record->GetModels() : nullptr; }

// Builds a part for one model entry: an entry with a second file name, the clip, becomes an
// animated part, one without it a static part. Returns null when loading throws, so callers test
// the result before they store it.
CVisBuildingUpgradeBase* CVisBuilding::MakePart(const SResModel& entry, const uint32_t* steps, uint16_t mode) {
  try {
    if (entry.Second.empty()) {
      if (steps) return new CVisStaticBuildingUpgrade(this, entry.FileName, steps[0], steps[1], mode);
      return new CVisStaticBuildingUpgrade(this, entry.FileName, kConstructionFade, mode);
    }
    if (steps) return new CVisAnimatedBuildingUpgrade(this, entry.FileName, entry.Second, steps[0], steps[1], mode);
    return new CVisAnimatedBuildingUpgrade(this, entry.FileName, entry.Second, kConstructionFade, mode);
  } catch (const std::runtime_error&) {
    // A missing mesh or clip leaves the part out, as a missing file does.
    return nullptr;
  }
}

void CVisBuilding::MakeConstructionModel() {
  if (m_constructionFile.empty()) return;
  try {
    // A fade by opacity alone, unlike kPartMode, which the building's ordinary parts use.
    m_constructionModel = new CVisStaticBuildingUpgrade(this, m_constructionFile, kConstructionFade, kVisPartOpacity);
  } catch (const std::runtime_error&) {
    m_constructionModel = nullptr;
    return;
  }
  // The dust hangs from the model, not from the building, so it stays at ground level with the
  // model while the building rises.
  if (CVisFxNodeBase* dust = AttachSounding(kDustEffect, *m_constructionModel)) VisMakeEffectEndless(*dust);
}

void CVisBuilding::AddAnimatedParts(const SResModel& entry, uint32_t locatorKind) {
  VisAddLoopingParts(*m_record, entry, locatorKind, *this, m_animatedParts);
}

// Makes one looping part for each locator of the given kind, all from the same mesh and clip
// names. Each part owns its clip and its node, while the mesh belongs to the manager and has to be
// given back through ReleaseMeshNode.
void VisAddLoopingParts(const CResBuildingBase& record, const SResModel& entry, uint32_t locatorKind, CDrwNode& parent,
                        std::vector<std::unique_ptr<SVisAnimatedPart>>& parts) {
  CVisManager* manager = VisServicesOf(parent.GetContext());
  if (!manager) return;
  for (const auto& locator : record.GetLocators(locatorKind)) {
    CDrwResource* mesh = manager->CreateMeshNode(entry.FileName + ".drs");
    if (!mesh) continue;
    auto part = std::make_unique<SVisAnimatedPart>();
    try {
      part->clip = std::make_unique<CSkAnimation>(entry.Second + ".ska");
    } catch (const std::runtime_error&) {
      // The mesh was already taken from the manager, so it is given back before this locator is
      // skipped.
      manager->ReleaseMeshNode(mesh);
      continue;
    }
    part->node = new CDrwAnimatedMeshFileNode(mesh, parent.GetContext(), new CDrwNodeLinkDefault(&parent));
    part->node->SetLocalTransform(ToTransform(locator));
    part->element.kind = kSkNodeSampler;
    part->element.clip = part->clip.get();
    // The pose keeps the address of the element, and VisAdvanceLoopingParts later writes to it.
    // Holding each part by unique_ptr keeps that address valid when the vector grows.
    if (CSkSkeletonPose* pose = part->node->GetPose()) pose->SetAnimation(&part->element);
    parts.push_back(std::move(part));
  }
}

void VisAdvanceLoopingParts(std::vector<std::unique_ptr<SVisAnimatedPart>>& parts, float seconds) {
  for (auto& part : parts) {
    const float length = part->clip->GetLength();
    // The position comes from absolute time, so no error builds up and parts with the same clip
    // stay in phase. At 7.5 s a clip of 3 s has run 2.5 cycles and gets parameter 0.5; a clip of
    // length 0 stays at 0.
    const float cycles = length > 0.0f ? seconds / length : 0.0f;
    part->element.parameter = cycles - std::floor(cycles);
  }
}

// The order matters: the pose lets go of the element before the part is freed, and the mesh is
// read from the node before the node is deleted. The mesh is released last, when this node no
// longer uses it.
void VisDeleteLoopingParts(std::vector<std::unique_ptr<SVisAnimatedPart>>& parts, CVisManager* manager) {
  for (auto& part : parts) {
    if (CSkSkeletonPose* pose = part->node->GetPose()) pose->SetAnimation(nullptr);
    const CDrwResource* mesh = part->node->GetResource();
    delete part->node;
    if (manager) manager->ReleaseMeshNode(mesh);
  }
  parts.clear();
}

// --- frame ------------------------------------------------------------------------------------

void CVisBuilding::SetTransformAt(const CGeoVector3& position, float lower) {
  // Keeps the rotation and replaces just the position, so lowering the building does not turn it.
  // A positive `lower` moves it down.
  CGeoTransform local = GetLocalTransform();
  local.translation = CGeoVector3(position.x, position.y - lower, position.z);
  SetLocalTransform(local);
}

bool CVisBuilding::Update(CDspView* view) {
  // Guards against a second update in the same frame; MarkVisFrameDone at the end closes the
  // frame.
  if (!IsVisFrameDue()) return true;
  const float now = BuildingVisualTime(*this);
  const CGeoVector3 position = m_building ? m_building->GetWorldPosition() : GetLocalTransform().translation;
  if (!m_completed && m_building) {
    float lower = 0.0f;
    const auto* build = static_cast<const CGdAspectBuildingBuild*>(m_building->GetAspect(kGdAspectTypeBuildingBuild));
    if (build && build->GetTotal() != 0) {
      // The building rises out of the ground as work goes on. With a top of 4 and 30 of 40 units
      // remaining it stands 3 lower, and with 0 remaining it is at full height. A total of 0 is
      // kept out of the division, and the building then stands at its normal height.
      lower = m_building->GetBoundingBoxTop() * static_cast<float>(build->GetRemaining()) /
              static_cast<float>(build->GetTotal());
      // The construction model and the ring stay on the ground.
      CGeoTransform raised;
      // Children move with the building, so raising them by the same amount cancels the lowering.
      raised.translation = CGeoVector3(0.0f, lower, 0.0f);
      if (m_constructionModel) m_constructionModel->SetLocalTransform(raised);
      if (CVisOverlaySet* overlays = GetOverlaySet())
        if (overlays->donutDecal) overlays->donutDecal->SetLocalTransform(raised);
    }
    SetTransformAt(position, lower);
  } else if (m_collapsing && m_collapse && m_building) {
    const float dt = now - static_cast<float>(m_collapseClock);
    m_collapseClock = now;
    // Speed is a share of the height per second. In a 10 s collapse it is 0.1, so a frame of 0.5 s
    // adds 0.05, and a building with a top of 4 sinks a further 0.2. The target caps the sum after
    // a long frame.
    m_collapse->current = std::min(m_collapse->target, m_collapse->current + m_collapse->speed * dt);
    const float lower = m_building->GetBoundingBoxTop() * m_collapse->current;
    SetTransformAt(position, lower);
    if (CVisFxNodeBase* dust = m_collapseDust.Get()) {
      CGeoTransform raised;
      raised.translation = CGeoVector3(0.0f, lower, 0.0f);
      dust->SetLocalTransform(raised);
    }
  }
  VisAdvanceLoopingParts(m_animatedParts, now);
  const float hour = DayHour(*this);
  // Tests what is shown against what the hour asks for, so a change that UpdateNightEffects puts
  // off is tried again at the next update.
  if (!m_nightEffects.empty() && !SVisBuildingRules::IsNight(hour)) {
    UpdateNightEffects(0);
  } else if (m_nightEffects.empty() && SVisBuildingRules::IsNight(hour)) {
    UpdateNightEffects(1);
  }
  if (CVisOverlaySet* overlays = GetOverlaySet()) {
    float fill = 0.0f;
    if (overlays->healthBar && GetHealthFill(fill)) static_cast<CVisHealthBar*>(overlays->healthBar)->SetHealth(fill);
  }
  CVisNode::Update(view);
  MarkVisFrameDone();
  return true;
}

// Gives the filled share of the health bar. When it returns false, `fill` is left as it was.
bool CVisBuilding::GetHealthFill(float& fill) const {
  if (!m_building) return false;
  const CGdAspectHealth* health = m_building->GetAspectHealth();
  if (!health) return false;
  float maximum = health->GetMaximum();
  if (m_building->HasAspect(kGdAspectTypeBuildingBuild) && m_record)
    maximum = m_record->GetHealth() * static_cast<float>(m_building->GetLevel());
  // For a building with a build aspect the maximum is the record's health times the level: 500 at
  // level 2 makes 1000, so a current health of 250 fills 0.25. A maximum of 0 gives an empty bar,
  // not a division by zero.
  fill = maximum > 0.0f ? health->GetCurrent() / maximum : 0.0f;
  return true;
}

CVisOverlayNode* CVisBuilding::CreateHealthBar() {
  if (!m_building || !m_building->IsAlive()) return nullptr;
  // The starting value comes from the health percentage; Update then replaces it with the value
  // from GetHealthFill.
  return VisCreateHealthBar(*this, static_cast<float>(m_building->GetHealthPercent()) * 0.01f);
}

void CVisBuilding::UpdateNightEffects(uint32_t create) {
  // Most calls end here, so buildings switch at scattered moments after dusk or dawn and not all
  // in one frame. Without a random generator the draw is 0 and the change happens at once.
  if (RandomBelow(*this, kNightChance) != 0) return;
  if (!create) {
    for (const CVisFxHandle& effect : m_nightEffects) VisDeleteEffect(effect.Get());
    m_nightEffects.clear();
    return;
  }
  if (!m_recordRTS) return;
  const SResModel* night = m_recordRTS->GetModels().Find(kNightKind, 0);
  if (!night) return;
  for (const auto& locator : m_recordRTS->GetLocators(kLocatorNight)) {
    if (CVisFxNodeBase* effect = AttachSounding(night->FileName, *this, ToTransform(locator).translation))
      m_nightEffects.emplace_back(effect);
  }
}

// --- parts, decals, team colour -----------------------------------------------------------------

void CVisBuilding::SetTeamColor(CMtlDiffuseSpecularMaskedColorRuntimeData* data) {
  m_teamColor = data;
  for (uint32_t i = 0; i < GetChildren().GetCount(); ++i) GetChildren()[i]->SetMaterialData(data);
}

void CVisBuilding::RemovePartVisual(CVisBuildingUpgradeBase* part) {
  if (!part) return;
  // The construction model is not in m_parts, so it is tested separately. Its pointer is cleared
  // before the delete to leave no dangling member.
  if (part == m_constructionModel) {
    m_constructionModel = nullptr;
    delete part;
    return;
  }
  auto it = std::find(m_parts.begin(), m_parts.end(), part);
  // A part this building does not list is left alone and not deleted.
  if (it == m_parts.end()) return;
  m_parts.erase(it);
  delete part;
}

void CVisBuilding::HideAnimatedParts(uint32_t hide) {
  for (auto& part : m_animatedParts) {
    if (hide)
      part->node->RemoveFlags(kDrwNodeEnabled);
    else
      part->node->AddFlags(kDrwNodeEnabled);
  }
}

// Lays a new ground decal and keeps the one it replaces, so at most two exist: the one shown and
// the one before. When the mesh cannot be made, m_decal stays null and the old decal is still kept
// for a cancel.
CDrwNode* CVisBuilding::CreateDecal(const std::string& path) {
  if (m_decal) {
    // Kept for an upgrade cancel; one kept before goes now (it leaked).
    delete m_previousDecal;
    // Unhooked from the building, the old decal is no longer part of its node tree and belongs to
    // m_previousDecal alone.
    m_decal->SetParentLink(nullptr);
    m_previousDecal = m_decal;
    m_decal = nullptr;
  }
  CVisManager* manager = VisServicesOf(GetContext());
  CDrwResource* mesh = manager ? manager->CreateMeshNode(path + ".drs") : nullptr;
  if (!mesh) return nullptr;
  const auto& maker = manager->GetHooks().decalMaker;
  // A decal maker set in the manager's hooks takes precedence, and the terrain is then not looked
  // at.
  if (maker) {
    m_decal = maker(*this, mesh);
    return m_decal;
  }
  // A world without terrain has no ground to lay the decal on.
  CTrnMain* terrain = m_terrain ? m_terrain->GetTerrainMain() : nullptr;
  if (!terrain) {
    // No decal will take the mesh over, so it goes back to the manager.
    manager->ReleaseMeshNode(mesh);
    return nullptr;
  }
  m_decal = new CVisStaticDecal(*terrain, *mesh, *this);
  return m_decal;
}

void CVisBuilding::DeleteDecals() {
  delete m_decal;
  delete m_previousDecal;
  // The building can live on after this call, as in OnBuildingFlagsChanged, so both pointers have
  // to be null for a later CreateDecal or for the destructor.
  m_decal = m_previousDecal = nullptr;
}

// Starts the construction model's way out but leaves m_constructionModel set; RemovePartVisual is
// what deletes it and clears the pointer.
void CVisBuilding::SinkConstructionModel() {
  if (!m_constructionModel) return;
  m_constructionModel->FadeOut();
  m_constructionModel->StartFade(kConstructionFade, kVisPartRise);
}

void CVisBuilding::AddUpgradeParts(const CResBuildingUpgrade& upgrade, const CGdAspectBuildingUpgrade& aspect) {
  // The new parts fade over the steps of the upgrade itself, so they are complete when the upgrade
  // ends.
  const uint32_t steps[2] = {aspect.GetStartStep(), aspect.GetEndStep()};
  for (const SResModel& entry : upgrade.GetModels().GetEntries()) {
    if (entry.Kind == kDecalKind) {
      CreateDecal(entry.FileName);
      continue;
    }
    if (IsEffectFile(entry.FileName) && entry.Second.empty()) continue;
    CVisBuildingUpgradeBase* part = MakePart(entry, steps, entry.Flags);
    if (!part) continue;
    part->SetPartId(static_cast<int32_t>(entry.Value));
    // Sets the direction of the fade; OnUpgradeCancelled later reads the state to turn it round.
    part->FadeIn();
    m_parts.push_back(part);
  }
}

void CVisBuilding::ShowRallyPoint(uint32_t show) {
  m_rallyPointShown = show;
  // Checked: the aspect of that type need not be the rally-point class (test
  // games store stand-ins under it).
  auto* aspect =
      m_building ? dynamic_cast<CGdAspectRallyPoint*>(m_building->GetAspect(kGdAspectTypeRallyPoint)) : nullptr;
  if (show) {
    // An existing banner is kept, so repeated calls with `show` set do not make a second one.
    if (!m_rallyPoint && aspect) m_rallyPoint = VisShowRallyPoint(GetContext(), m_building, this, aspect);
  } else {
    // The banner goes at its next update.
    VisReleaseRallyPoint(m_rallyPoint, aspect);
  }
}

// --- fires ------------------------------------------------------------------------------------

void CVisBuilding::DeleteFire(size_t index) {
  // The locator is copied back to the free list before the entry is erased, so a later fire can
  // burn there again.
  m_freeFlames.push_back(m_fires[index].locator);
  VisDeleteEffect(m_fires[index].effect.Get());
  m_fires.erase(m_fires.begin() + static_cast<std::ptrdiff_t>(index));
}

// Brings the number and size of the fires into line with the building's health. A locator is
// either free or burning, so two fires never share one.
void CVisBuilding::UpdateFires(CGdBuilding& building) {
  const uint32_t percent = building.GetHealthPercent();
  if (percent >= 100) return;
  const uint32_t want = SVisBuildingRules::FireCount(m_flameCount, percent);
  while (m_fires.size() < want && !m_freeFlames.empty()) {
    // Both the locator and the effect are picked by index i, and the entry is erased after its
    // last use, since erasing shifts the entries behind it.
    const size_t i = RandomBelow(*this, static_cast<uint32_t>(m_freeFlames.size()));
    SVisBuildingFire fire{m_freeFlames[i], VisAttachEffect(kFireEffect, *this, m_freeFlames[i].translation)};
    if (CVisFxNodeBase* effect = fire.effect.Get()) {
      VisMakeEffectEndless(*effect);
      // One crackle per building: the first fire's, which burns longest.
      if (m_fires.empty()) VisFxPlaySound(*effect, *effect);
    }
    // Stored even when the effect could not be made, so the fire still counts and the loop comes
    // to an end.
    m_fires.push_back(fire);
    m_freeFlames.erase(m_freeFlames.begin() + static_cast<std::ptrdiff_t>(i));
  }
  while (m_fires.size() > want) {
    // The first fire carries the sound: it goes last.
    DeleteFire(m_fires.size() == 1 ? 0 : 1 + RandomBelow(*this, static_cast<uint32_t>(m_fires.size() - 1)));
  }
  const float size = SVisBuildingRules::FireSize(percent);
  for (SVisBuildingFire& fire : m_fires) {
    CVisFxNodeBase* effect = fire.effect.Get();
    if (!effect) continue;
    effect->GetOwnContext().size = size;
    effect->GetOwnContext().power = size;
  }
}

// --- building events --------------------------------------------------------------------------

void CVisBuilding::AttachListener() {
  if (m_building) m_building->AddListener(static_cast<CGdBuildingListener*>(this), kListenerTag);
}

void CVisBuilding::DetachListener() {
  if (m_building) m_building->RemoveListener(static_cast<CGdBuildingListener*>(this));
}

void CVisBuilding::OnVisPositionChanged(CGdEntityPositioned* entity, const CGeoVector3&) {
  // This sets the full height again; while the building rises or sinks, the next Update lowers it
  // anew from the world position.
  SetLocalTransform(entity->GetTransform());
  if (m_inQuadTree)
    if (IDrwRenderScene* scene = GetContext()) scene->MoveIndexItem(this, 0, GetBounds().box[kDrwBoundsDrawn]);
}

void CVisBuilding::OnBuildingDying(CGdBuilding*, uint32_t steps) {
  // Update measures its first time difference from here, so the clock has to be set before the
  // collapse is first advanced.
  m_collapseClock = BuildingVisualTime(*this);
  const uint32_t seconds = SVisBuildingRules::CollapseSeconds(steps);
  m_collapsing = 1;
  m_collapse = std::make_unique<SCollapse>();
  m_collapse->duration = static_cast<float>(seconds);
  // A collapse of 0 seconds starts fully sunk, which also avoids the division below.
  if (seconds == 0) {
    m_collapse->current = 1.0f;
  } else {
    m_collapse->speed = 1.0f / static_cast<float>(seconds);
  }
  DeleteHealthBar();
  DeleteDonutDecal();
  // The dust hangs below the visual, held at ground level while it sinks:
  // a free positioned node would only go in a frame that draws it, and the
  // visual goes with the building when the dust is over.
  m_collapseDust = VisAttachEffect(kDustEffect, *this);
  if (CVisFxNodeBase* dust = m_collapseDust.Get()) {
    // The size comes from a fixed box of 2 x 2 x 2 units, so the dust does not vary with the
    // building.
    dust->GetOwnContext().size =
        VisFxSizeOfBox(CGeoBox(CGeoVector3(-1.0f, -1.0f, -1.0f), CGeoVector3(1.0f, 1.0f, 1.0f)));
    // The dust lasts the collapse (on the frame timer), and the timed sweep
    // ends it then; without one it keeps its file's window.
    if (seconds != 0) dust->SetWindow(static_cast<float>(seconds));
  }
  if (ISndSfxManager* sfx = BuildingSfx()) {
    const CGeoVector3 at = GetWorldTransform().translation;
    sfx->PlaySound3D(kVisEffectSoundCategory, kCollapseSound, at.x, at.y, at.z, 80.0f, 4.0f, 1, 1.0f, 1.0f, 2);
  }
}

void CVisBuilding::OnBuildingDestroyed(CGdBuilding* building) {
  // The building goes: the twin leaves the registry and deletes itself.
  DetachListener();
  // Cleared, as m_upgrades is below, so that the destructor run by the delete does not remove the
  // listeners again.
  m_building = nullptr;
  if (m_upgrades) m_upgrades->RemoveListener(this);
  m_upgrades = nullptr;
  CVisManager* manager = VisServicesOf(GetContext());
  // Unregisters only when the registry still names this node, so another visual entered for the
  // same building is not thrown out.
  if (manager && manager->GetVisual(building->GetRef()) == this) manager->UnregisterVisual(building->GetRef());
  // Nothing may touch a member after this line.
  delete this;
}

void CVisBuilding::OnBuildingDamaged(CGdBuilding* building, uint32_t, uint32_t attackKind, const SGdDamageList& damage,
                                     uint32_t extra) {
  // Weapon hits (melee, projectile, thrown) sound where they land.
  if (attackKind == 1 || attackKind == 2 || attackKind == 4)
    VisFigureImpactSound(GetWorldTransform().translation, damage.weaponType, extra);
  UpdateFires(*building);
}

void CVisBuilding::OnBuildingRepaired(CGdBuilding* building) { UpdateFires(*building); }

void CVisBuilding::OnGoodsDelivered(CGdBuilding* building, uint32_t, uint32_t amount, const CGeoVector3&) {
  const CGdEntity* local = LocalPlayer(*this);
  // The amounts appear just for the local player's own buildings, and only with the display
  // setting on.
  if (!local || building->GetOwner() != local->GetId() || !VisSettingsOf(GetContext()).overlay.buildingDeliverDigits) return;
  static constexpr uint32_t kGreen = 0xFF00FF00u;
  std::u16string text;
  // to_string of an unsigned number yields plain digits, so widening them one by one gives valid
  // UTF-16.
  for (char c : std::to_string(amount)) text.push_back(static_cast<char16_t>(c));
  // An overlay below this visual; it goes by itself after its lifetime.
  new CVisDigit(this, text, CVisDigit::kFont, &kGreen, 0.0f, 0.0f, 0.0f);
  ++m_deliveryDigits;
}

void CVisBuilding::OnBuildingDone(CGdBuilding* building) {
  // From now on Update no longer lowers the building, so the next line has to put it at full
  // height itself.
  m_completed = 1;
  SetTransformAt(building->GetWorldPosition(), 0.0f);
  SinkConstructionModel();
}

void CVisBuilding::OnBuildingFlagsChanged(CGdBuilding* building) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // Only in the map editor's registry state, which no session of the game
  // enters: a game's buildings keep the decals they were built with.
  if (!registry || registry->GetState() != kGdStateMapEditor || !m_record) return;
  for (const SResModel& entry : m_record->GetModels().Collect(0)) {
    if (entry.Kind != kDecalKind) continue;
    if (building->GetBuildingFlags() & kFlagDecal)
      CreateDecal(entry.FileName);
    else
      DeleteDecals();
  }
}

// --- upgrade events ---------------------------------------------------------------------------

void CVisBuilding::OnUpgradeStarted(CGdAspectBuildingUpgrade* aspect, uint32_t id) {
  // The look-up takes 16 bits, and the cast alone would turn id 0x10001 into 1 and find a
  // different upgrade.
  if (!m_recordRTS || id > 0xFFFF) return;
  const CResBuildingUpgrade upgrade = m_recordRTS->FindBuildingUpgrade(static_cast<uint16_t>(id));
  const uint32_t start = aspect->GetStartStep();
  const uint32_t end = aspect->GetEndStep();
  // Only an upgrade still running gets a construction model and hides the looping parts; one
  // replayed in another state just changes the parts. A model left from earlier is deleted first.
  if (aspect->GetUpgradeStatus(id) == CGdAspectBuildingUpgrade::kStatusRunning && !m_constructionFile.empty()) {
    delete m_constructionModel;
    m_constructionModel = nullptr;
    MakeConstructionModel();
    HideAnimatedParts(1);
  }
  for (const SResModel& removed : upgrade.GetModels2().GetEntries()) {
    for (CVisBuildingUpgradeBase* part : m_parts) {
      if (part->GetPartId() != static_cast<int32_t>(removed.Value)) continue;
      // The part stays in m_parts while it fades, which lets OnUpgradeCancelled bring it back. The
      // break limits each entry to one part.
      part->FadeOut();
      part->StartFadeSteps(start, end, removed.Flags);
      break;
    }
  }
  // New parts come after the loop above: if an upgrade swaps part 7 for another part 7, the search
  // has then met the old one alone.
  AddUpgradeParts(upgrade, *aspect);
  UpdateWorldTransform();
}

void CVisBuilding::OnUpgradeFinished(CGdAspectBuildingUpgrade*) {
  SinkConstructionModel();
  // Only the owner hears that an upgrade is ready.
  const CGdEntity* local = LocalPlayer(*this);
  if (local && m_building && m_building->GetOwner() == local->GetId())
    if (ISndSfxManager* sfx = BuildingSfx()) sfx->PlaySound2D(SndPackTag("uiui"), kUpgradeReadySound, 1);
  HideAnimatedParts(0);
  // A finished upgrade can no longer be cancelled, so the decal kept for that is dropped.
  delete m_previousDecal;
  m_previousDecal = nullptr;
}

void CVisBuilding::OnUpgradeCancelled(CGdAspectBuildingUpgrade*) {
  for (CVisBuildingUpgradeBase* part : m_parts) {
    // Turns the upgrade's fades round: parts on their way out come back and parts on their way in
    // leave. The else matters, as FadeIn may change the state that the second test reads.
    if (part->GetState() == CVisFadeNode::kStateFadingOut) {
      part->FadeIn();
    } else if (part->GetState() == CVisFadeNode::kStateFading) {
      part->FadeOut();
    }
    // The way back takes 1.0 instead of the upgrade's steps and keeps the mode the part was fading
    // in.
    part->Reverse(1.0f, part->GetMode());
  }
  if (m_previousDecal) {
    // The upgrade's decal goes and the kept one is hooked to the building again. If the new decal
    // was never made, m_decal is null and the delete does nothing.
    delete m_decal;
    m_decal = m_previousDecal;
    m_previousDecal = nullptr;
    m_decal->SetParentLink(new CDrwNodeLinkDefault(this));
  }
  SinkConstructionModel();
  HideAnimatedParts(0);
}

void CVisBuilding::OnUpgradeRemoved(CGdAspectBuildingUpgrade*, uint32_t id) {
  if (!m_recordRTS || id > 0xFFFF) return;
  const CResBuildingUpgrade upgrade = m_recordRTS->FindBuildingUpgrade(static_cast<uint16_t>(id));
  for (const SResModel& added : upgrade.GetModels().GetEntries()) {
    for (auto it = m_parts.begin(); it != m_parts.end(); ++it) {
      if ((*it)->GetPartId() != static_cast<int32_t>(added.Value)) continue;
      // The pointer is copied out first, because erasing makes the iterator invalid.
      CVisBuildingUpgradeBase* part = *it;
      m_parts.erase(it);
      delete part;
      return;
    }
  }
}

// --- twin creator -----------------------------------------------------------------------------

CDrwNode* VisCreateBuildingTwin(IVisWorld& world, CGdEntity& entity) {
  // An entity that is not a building gives null and nothing is made. The new node attaches itself
  // to the building as a listener and ends with it through OnBuildingDestroyed.
  auto* building = dynamic_cast<CGdBuilding*>(&entity);
  if (!building) return nullptr;
  return new CVisBuilding(world.GetScene(), building, world.GetTerrainView());
}
