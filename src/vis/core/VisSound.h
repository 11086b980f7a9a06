#pragma once
// The world sound layer of a running game, as far as the visual world needs
// it before the sound plug-ins exist: one instance per game behind a
// process-wide pointer, the listener and avatar points, the hearing range,
// and every play request recorded in order (nothing is played). The sound
// plug-ins replace the recording with output.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Config.h"
#include "base/GeoVector3.h"

class CDrwNode;
class CFxNodeMaster;
class CGdMain;
class CLogCheckBattleAnalyser;
class CSndMain;
class CVisCameraController;
class CVisScene;

class CVisSound : public CConfigListener {
 public:
  static constexpr float kHearingRange = 80.0f;

  // A null sound system is allowed (no output at all).
  CVisSound(CSndMain* sound, CGdMain* game, CVisScene* scene, CLogCheckBattleAnalyser* analyser);
  ~CVisSound() override;
  CVisSound(const CVisSound&) = delete;
  CVisSound& operator=(const CVisSound&) = delete;

  // Every change is ignored.
  void OnConfigChanged(const std::string&, const std::string&, const SConfigValue&) override {}

  // The 3D listener stands at the camera's eye.
  void UpdateListener(const CVisCameraController& camera);
  void SetAvatarPoint(const CGeoVector3& point) { m_avatar = point; }
  // Strictly less than 80 m from the listener point.
  bool IsInHearingRange(float x, float y, float z) const;
  void PlayWeaponSound(const CGeoVector3& position, uint32_t materialType, uint32_t action);
  // The weapon impact sound of the kind on a target kind, positioned.
  void PlayImpactSound(const CGeoVector3& position, uint32_t soundKind, uint32_t targetKind);
  void CreateEffectSound(const std::string& tag, const std::string& description);
  // An effect instance's sound at a node: one variant of the instance's
  // sound set, drawn from the visual main's generator; an effect without a
  // sound set (or whose set has no variant) starts nothing. Recorded as
  // "effect <category hex> <variant> at <x y z>".
  void PlayEffectSound(uint32_t category, const CFxNodeMaster& effect, const CDrwNode& node);
  void PlayOrderAcknowledgement(const std::vector<uint32_t>& selection, const CGeoVector3& target, uint32_t setKind);
  // True without a world-music plug-in.
  bool IsOpeningMusicDone() const { return true; }
  void ResumeMusicPlugins();

  CSndMain* GetSoundMain() const { return m_sound; }
  const CGeoVector3& GetListenerPoint() const { return m_listener; }
  const CGeoVector3& GetAvatarPoint() const { return m_avatar; }
  // The requests so far, one line each ("weapon 1 0 at 10 0 5", ...).
  const std::vector<std::string>& GetCalls() const { return m_calls; }

 private:
  CSndMain* m_sound;
  CGdMain* m_game;
  CVisScene* m_scene;
  CLogCheckBattleAnalyser* m_analyser;
  CGeoVector3 m_listener;
  CGeoVector3 m_avatar;
  std::vector<std::string> m_calls;
};

// The process-wide world sound layer: made by the visual main with the
// visual world, deleted with it.
CVisSound* CreateVisSound(CSndMain* sound, CGdMain* game, CVisScene* scene, CLogCheckBattleAnalyser* analyser);
void DestroyVisSound();
CVisSound* GetVisSound();
