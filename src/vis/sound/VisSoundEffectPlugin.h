#pragma once
// Sounds of visual effects (fire, magic, explosions): an effect node whose
// definition names sounds gets a positioned sound node below it; every frame
// the plug-in hands the listener point to all sound nodes of the scene so
// each can start, move or stop its sound.

#include <cstdint>
#include <string>

#include "base/Config.h"
#include "base/GeoVector3.h"
#include "snd/SndMain.h"

class CDrwNode;
class CFxNodeMaster;
class CVisScene;
class CVisSound;
class CVisSoundNode;

class CVisSoundEffectPlugin final : public CSndPlugin, public CConfigListener {
 public:
  CVisSoundEffectPlugin(CSndMain& sound, CVisSound& owner, CVisScene* scene);
  ~CVisSoundEffectPlugin() override;

  void Update() override;
  // "VisSound"/"OptionEffectPlugin" switches the plug-in as its value says.
  void OnConfigChanged(const std::string& section, const std::string& key, const SConfigValue& value) override;

  // Null when the effect carries no sound; the node is owned by the scene
  // below the given node.
  CVisSoundNode* CreateSoundSphere(uint32_t tag, const CFxNodeMaster& effect, CDrwNode& node);
  void SetListenerPoint(const CGeoVector3& point) {
    m_listener = point;
    m_listenerKnown = 1;
  }
  bool IsEnabled() const { return m_enabled != 0; }

 private:
  CSndMain& m_sound;
  CVisSound& m_owner;
  CGeoVector3 m_listener;
  int32_t m_listenerKnown = 0;
  int32_t m_enabled = 1;
  CVisScene* m_scene;
};
