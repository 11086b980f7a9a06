// The visual main's effect operations: the simulation's spell, impact,
// resist, buff, map-change and loot events become effect nodes on the
// visuals of the entities involved (the nodes belong to the scene and their
// parents; the visual main keeps no pointer to them); an earthquake shakes
// the camera.

#include "fx/FxCache.h"
#include "fx/FxNodeMaster.h"
#include "gd/GdMain.h"
#include "gd/GdPlugins.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/spell/GdSpellBase.h"
#include "vis/main/VisMain.h"
#include "vis/main/VisPlugins.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisEffectFiles.h"
#include "vis/main/VisEffectStarters.h"
#include "vis/base/VisTime.h"
#include "vis/effect/VisFxNodeBase.h"
#include "vis/effect/VisFxNodeMasterHelper.h"
#include "vis/effect/VisPositionedFXNode.h"
#include "vis/figure/VisFigureBase.h"
#include "vis/figure/VisFigureLinks.h"
#include "vis/node/VisNode.h"
#include "vis/scene/VisScene.h"

namespace {

constexpr const char* kResistEffect = "base\\gfx\\effects\\Effect_Misc_Resist.xml";
// How long an earthquake shakes the camera: the game's one shake length.
constexpr double kEarthquakeShakeSeconds = 1.5;

// Effect names of a spell record by slot.
enum : uint32_t { kSpellEffectCreated = 2, kSpellEffectHit = 3, kSpellEffectBuff = 4, kSpellEffectImpact = 5, kSpellEffectEvent = 6 };


// A timed effect on the visual of the entity with that id, found through the
// services of the scene.
void VisMainAttachToEntity(const CVisScene* scene, uint32_t entityId, CDrwNode* second, const std::string& file) {
  if (const CVisManager* services = scene ? scene->GetServices() : nullptr)
    CVisFXNode::CreateAttachedToEntity(*services, entityId, second, file, 0.0f);
}

CDrwNode* VisualOf(const CGdEntity* entity) {
  CVisManager* manager = CVisManager::Instance();
  return manager && entity ? manager->GetVisual(entity->GetRef()) : nullptr;
}

// An effect on a visual, played from and to it, optionally mapping its
// slots through the visual's animation set, with its sound.
void AttachToVisual(CDrwNode* visual, const std::string& file, bool figureSlots) {
  if (!visual) return;
  const CVisAnimationSet* set = figureSlots ? VisFxAnimationSetOf(visual) : nullptr;
  const auto* node = dynamic_cast<const CVisNode*>(visual);
  CSkSkeletonPose* pose = figureSlots && node ? node->GetBodyPose() : nullptr;
  CDrwNode* reference = figureSlots ? visual : nullptr;
  CVisFxNodeBase::Create(file, nullptr, visual, reference, reference, pose, pose, new CVisFxNodeMasterHelper(set, set),
                         {}, true);
}

}  // namespace

void CVisMain::InstallEffects() {
  // Timed instances end in the manager's sweep, not by themselves.
  CFxNodeMaster::s_deleteExpired = 0;
  if (CVisManager* manager = CVisManager::Instance()) {
    if (!manager->GetHooks().figureEffectStarter) {
      manager->GetHooks().figureEffectStarter = VisFxStartFigureEffect;
      m_ownsFigureEffects = 1;
    }
    manager->SetEffectStarter(VisFxStartScriptEffect);
  }
}

void CVisMain::UninstallEffects() {
  if (CVisManager* manager = CVisManager::Instance()) {
    if (m_ownsFigureEffects) manager->GetHooks().figureEffectStarter = nullptr;
    manager->SetEffectStarter(nullptr);
  }
  m_ownsFigureEffects = 0;
  CFxNodeMaster::s_deleteExpired = 1;
  // The prototypes point into this world (terrain, nodes): the next world
  // parses its own. Copies still alive stay valid.
  if (CFxCache::HasInstance()) CFxCache::Instance()->Clear();
}

void CVisMain::StartEffectAtTag(const std::string& tag, const std::string& file) {
  CGdMain* main = GetGdMain();
  const auto* entity =
      main ? dynamic_cast<const CGdEntityPositioned*>(main->GetIdAdministration().GetEntityByScriptTag(tag)) : nullptr;
  if (!entity || !m_scene) return;
  new CVisPositionedFXNode(m_scene.get(), file, CGeoBox(-5, -5, -5, 5, 5, 5), entity->GetWorldPosition(), 0.0f, 0);
}

void CVisMain::OnPlayerLeavesMap(CGdPlayerBase* player) {
  CGdMain* main = GetGdMain();
  if (!player || !main) return;
  const CGdEntity* avatar = main->GetIdAdministration().GetEntity(player->GetAvatarFigure());
  if (avatar && avatar->GetRef().category == kGdCategoryFigure) AttachToVisual(VisualOf(avatar), kVisSpawnEffect, true);
}

void CVisMain::OnLootChanged(CGdEntity* entity) {
  if (entity && entity->GetRef().category == kGdCategoryObject) AttachToVisual(VisualOf(entity), kVisLootEffect, false);
}

void CVisMain::OnSpellHit(CGdEntity* /*source*/, CGdEntity* target, uint32_t spellId) {
  const std::string file = VisSpellEffectName(spellId, kSpellEffectHit);
  if (!file.empty() && target) VisMainAttachToEntity(m_scene.get(), target->GetId(), nullptr, file);
}

void CVisMain::OnSpellStarted(CGdEntity* target, CGdEntity* source, uint32_t spellId) {
  // From the target towards the one who put the spell on it.
  const std::string file = VisSpellEffectName(spellId, kSpellEffectCreated);
  if (!file.empty() && target) VisMainAttachToEntity(m_scene.get(), target->GetId(), VisualOf(source), file);
}

void CVisMain::OnSpellImpact(uint32_t spellId, float x, float y, float z) {
  const std::string file = VisSpellEffectName(spellId, kSpellEffectImpact);
  if (!file.empty() && m_scene) new CVisImpactFXNode(m_scene.get(), file, CGeoBox(-1, -1, -1, 1, 1, 1), {x, y, z});
}

void CVisMain::OnEntityEffect(CGdEntity* /*source*/, CGdEntity* target, uint32_t /*spellId*/) {
  if (target && target->GetRef().category == kGdCategoryFigure) AttachToVisual(VisualOf(target), kResistEffect, true);
}

void CVisMain::OnSpellOnFigure(CGdFigure* figure, CGdEntity* spell) {
  const auto* spellBase = dynamic_cast<const CGdSpellBase*>(spell);
  CDrwNode* visual = VisualOf(figure);
  if (!spellBase || !visual) return;
  const std::string file = VisSpellEffectName(spellBase->GetSpellId(), kSpellEffectBuff);
  if (!file.empty()) new CVisSpellBuffFXNode(spell, file, m_scene.get(), visual);
}

void CVisMain::OnSpellCast(CGdEntity* caster, uint32_t spellId) {
  const std::string file = VisSpellEffectName(spellId, kSpellEffectEvent);
  if (!file.empty() && caster) VisMainAttachToEntity(m_scene.get(), caster->GetId(), nullptr, file);
}

// The camera shakes wherever the earthquake strikes: the shake has no place
// and one strength, so only its length is set.
void CVisMain::OnShakingEarth(float /*x*/, float /*y*/, float /*z*/, double /*strength*/) {
  m_cameraShake.Start(kEarthquakeShakeSeconds, CVisTime::Instance());
}

void VisRegisterPlugins(SGdPlugins& plugins) {
  // On the running game's twin of the figure; nothing when it has none.
  plugins.attachFigureEffect = [](CGdFigure& figure, const char* effectFile) {
    if (const CVisManager* services = CVisManager::Instance()) {
      CVisFXNode::CreateAttachedToEntity(*services, figure.GetId(), nullptr, effectFile, 0.0f);
    }
  };
}
