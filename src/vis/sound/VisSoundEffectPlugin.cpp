/*
 * Creates sound nodes below effect nodes and drives them on each update. CreateSoundSphere draws
 * one sound variant of the effect and hands the scene a node for it; Update later finds the nodes
 * again through the scene's index, so the plug-in keeps no list of them. Nothing is updated until
 * SetListenerPoint has been called once.
 */
#include "vis/sound/VisSoundEffectPlugin.h"

#include <vector>

#include "fx/FxNodeMaster.h"
#include "geo/TrnQuadTree.h"
#include "vis/scene/VisScene.h"
#include "vis/sound/VisSound.h"
#include "vis/sound/VisSoundNode.h"

CVisSoundEffectPlugin::CVisSoundEffectPlugin(CSndMain& sound, CVisSound& owner, CVisScene* scene)
    : m_sound(sound), m_owner(owner), m_scene(scene) {
  if (CConfig* config = CConfig::Instance())
    config->AddListener(this, "CVisSoundEffectPlugin::CVisSoundEffectPlugin");
}

CVisSoundEffectPlugin::~CVisSoundEffectPlugin() {
  if (CConfig::HasInstance()) CConfig::Instance()->RemoveListener(this);
}

void CVisSoundEffectPlugin::OnConfigChanged(const std::string& section, const std::string& key,
                                            const SConfigValue& value) {
  if (section == "VisSound" && key == "OptionEffectPlugin") m_enabled = value.intValue != 0 ? 1 : 0;
}

CVisSoundNode* CVisSoundEffectPlugin::CreateSoundSphere(uint32_t tag, const CFxNodeMaster& effect, CDrwNode& node) {
  // Both tests come before the draw, so GetRandom is asked only when there is at least one variant
  // to choose from.
  if (effect.GetSoundFile().empty() || effect.GetVariants().GetVariants().empty()) return nullptr;
  const std::string file = effect.GetVariants().GetRandom(m_owner.GetRandom());
  auto* sphere = new CVisSoundSphere(m_scene, &m_sound, &node, file, tag, effect.GetSoundDistanceMax(),
                                     effect.GetSoundDistanceMin(), effect.GetSoundLoop());
  sphere->SetVolume(effect.GetSoundVolume());
  return sphere;
}

void CVisSoundEffectPlugin::Update() {
  if (!m_listenerKnown || !m_enabled || !m_scene) return;
  // Every emitter of every cell, wherever it stands: the listener decides
  // what sounds, not the view. Collected first: a node may delete itself
  // while it is updated.
  std::vector<CDrwNode*> nodes;
  // The mask has one bit per index list: list 2 gives 1 << 2 = 4. The one is widened first so that
  // the shift is done in 64 bits.
  m_scene->GetTree().CollectItems(uint64_t(1) << CVisSoundNode::kIndexList, nodes);
  for (CDrwNode* node : nodes)
    if (auto* sound = dynamic_cast<CVisSoundNode*>(node)) sound->UpdateSound(m_listener);
}
