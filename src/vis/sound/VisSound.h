#pragma once
// The world sound layer of a running game: joins the visual world to the
// sound system. One instance per game behind a process-wide pointer. It owns
// the four world plug-ins (location music, world music, atmosphere, effect
// sounds), the weapon sound table, the character sound files and the voice
// acknowledgements; every frame it places the 3D listener between the camera
// and what it looks at. Without a sound system every operation does nothing.
// Sound draws from its own generator, never from the game's or the visual
// main's, so a peer with sound and one without stay in step.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Config.h"
#include "base/FastRandom.h"
#include "base/GeoVector3.h"
#include "vis/sound/VisSoundAcknowledgement.h"
#include "vis/sound/VisSoundWeighted.h"

class CDrwNode;
class CFxNodeMaster;
class CGdEntity;
class CGdMain;
class CGdPlayerBase;
class CLogCheckBattleAnalyser;
class CSndMain;
class CVisCameraController;
class CVisCharacterSoundFile;
class CVisScene;
class CVisTime;
class CVisSoundAtmospherePlugin;
class CVisSoundEffectPlugin;
class CVisSoundLocationPlugin;
class CVisSoundWorldPlugin;
class ISndSfxManager;

// Weapon material types 0-17 name the elements of the weapon file; an
// unknown name files its list under 18, which no caller asks for.
inline constexpr uint32_t kVisWeaponMaterialTypeCount = 18;
enum EVisWeaponAction : uint32_t { kVisWeaponActionHit = 0, kVisWeaponActionOther = 1 };

// What the sound layer needs of the game beyond the world itself; the
// visual main fills it.
struct SVisSoundContext {
  CSndMain* sound = nullptr;
  CGdMain* game = nullptr;
  CVisScene* scene = nullptr;
  CLogCheckBattleAnalyser* analyser = nullptr;
  CGdPlayerBase* localPlayer = nullptr;
  // The running game's mode (1 single player: the second add-on's voices),
  // which the visual main takes from the game's settings.
  uint32_t gameMode = 0;
};

class CVisSound : public CConfigListener {
 public:
  static constexpr float kHearingRange = 80.0f;

  explicit CVisSound(const SVisSoundContext& context);
  ~CVisSound() override;
  CVisSound(const CVisSound&) = delete;
  CVisSound& operator=(const CVisSound&) = delete;

  // Every change is ignored: options count from the next game on.
  void OnConfigChanged(const std::string&, const std::string&, const SConfigValue&) override {}

  // The visual main's step: the plug-ins join the sound system's update in
  // the order location, world, atmosphere, effect.
  void AddPluginsToSoundSystem();
  // Every frame while the sound system runs.
  void UpdateListener(const CVisCameraController& camera);
  // The eye and focus given directly (the camera's rows right, up, forward).
  void UpdateListener(const CGeoVector3& eye, const CGeoVector3& focus, const float rows[9]);
  void SetAvatarPoint(const CGeoVector3& point) { m_avatar = point; }
  // The local player's avatar figure's place, when it has one.
  void UpdateAvatarPoint();
  // Strictly less than 80 m from the listener point.
  bool IsInHearingRange(float x, float y, float z) const;
  // Material type 0-17 and action (0 hit); positioned under "weap".
  void PlayWeaponSound(const CGeoVector3& position, uint32_t materialType, uint32_t action);
  // An effect node that carries a sound: a positioned sound node under it.
  void CreateEffectSound(uint32_t tag, const CFxNodeMaster& effect, CDrwNode& node);
  // The answer to a walk (set kind 1) or attack (0) order of the selection;
  // targetVisible: the fog of war shows the target (or its display is off).
  void PlayOrderAcknowledgement(const std::vector<uint32_t>& selection, const CGeoVector3& target, uint32_t setKind,
                                bool targetVisible = true);
  uint32_t GetFigureStrength(const CGdEntity& entity, bool hostile) const;
  // The parsed file (empty: the default worker file), cached for the game.
  // The figures' sound sets share it: they may outlive this layer.
  std::shared_ptr<const CVisCharacterSoundFile> ShareCharacterSoundFile(const std::string& path);
  // True without a world-music plug-in.
  bool IsOpeningMusicDone() const;
  void ResumeMusicPlugins();
  // The sound debug page; empty without a sound system.
  std::string GetDebugPageText() const;
  std::string GetStatisticsText() const;
  // Whether the sound zones' debug shapes are drawn; off at the start.
  bool IsDebugShapesOn() const { return m_debugShapes != 0; }
  void SetDebugShapes(bool on) { m_debugShapes = on ? 1 : 0; }

  // The weapon file's table; reading a new file keeps keys already present.
  void LoadWeaponSoundSets(const std::string& path);
  const TVisWeightedFiles* FindWeaponSounds(uint32_t materialType, uint32_t action) const;

  CSndMain* GetSoundMain() const { return m_sound; }
  // Where effects play: the sound system's effect player, or a replacement.
  ISndSfxManager* GetSfx() const { return m_sfx; }
  void SetSfx(ISndSfxManager* sfx) { m_sfx = sfx; }
  CFastRandom& GetRandom() { return m_random; }
  CGdMain* GetGdMain() const { return m_game; }
  // The visual clock of the scene's services; null without a scene or clock.
  const CVisTime* GetClock() const;
  CGdPlayerBase* GetLocalPlayer() const { return m_localPlayer; }
  const CGeoVector3& GetListenerPoint() const { return m_listener; }
  const CVisSoundAcknowledgementInformation& GetAcknowledgements() const { return m_acks; }
  CVisSoundWorldPlugin* GetWorldPlugin() const { return m_world.get(); }
  CVisSoundAtmospherePlugin* GetAtmospherePlugin() const { return m_atmosphere.get(); }
  CVisSoundLocationPlugin* GetLocationPlugin() const { return m_location.get(); }
  CVisSoundEffectPlugin* GetEffectPlugin() const { return m_effect.get(); }
  float GetWeaponVolume() const { return m_weaponVolume; }
  float GetWeaponMin() const { return m_weaponMin; }
  float GetWeaponMax() const { return m_weaponMax; }

 private:
  friend CVisSound* CreateVisSound(const SVisSoundContext& context);
  friend void DestroyVisSound();
  friend CVisSound* GetVisSound();
  // The one layer of the running visual world (see CreateVisSound).
  static std::unique_ptr<CVisSound> s_instance;

  CSndMain* m_sound;
  ISndSfxManager* m_sfx = nullptr;
  CGdMain* m_game;
  CVisScene* m_scene;
  CLogCheckBattleAnalyser* m_analyser;
  CGdPlayerBase* m_localPlayer;
  std::unique_ptr<CVisSoundWorldPlugin> m_world;
  std::unique_ptr<CVisSoundAtmospherePlugin> m_atmosphere;
  std::unique_ptr<CVisSoundLocationPlugin> m_location;
  std::unique_ptr<CVisSoundEffectPlugin> m_effect;
  std::map<std::string, std::shared_ptr<CVisCharacterSoundFile>> m_characterFiles;
  int32_t m_ackOff = 0;
  uint32_t m_debugShapes = 0;
  std::map<std::pair<uint32_t, uint32_t>, TVisWeightedFiles> m_weapons;
  CGeoVector3 m_listener;
  CGeoVector3 m_avatar;
  float m_weaponVolume = 4.0f;
  float m_weaponMin = 2.0f;
  float m_weaponMax = 80.0f;
  float m_weaponPitchRandom = 1.0f;
  CVisSoundAcknowledgementInformation m_acks;
  CFastRandom m_random{0x50554e44u};
};

// The process-wide world sound layer: made by the visual main with the
// visual world, deleted with it.
CVisSound* CreateVisSound(const SVisSoundContext& context);
void DestroyVisSound();
CVisSound* GetVisSound();
