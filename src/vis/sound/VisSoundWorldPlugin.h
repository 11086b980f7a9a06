#pragma once
// The map-wide music of a running game: the opening track at the start, the
// day track in the day hours, battle or combat music while the battle
// analyser reports a fight, and the game-over track while the player's
// avatar or a hero is dead. The music player decides which request wins.

#include <cstdint>
#include <string>

#include "base/Config.h"
#include "gd/entity/GdPlayerBase.h"
#include "log/LogCheckBattleAnalyser.h"
#include "snd/SndMain.h"

class CGdMain;
class CVisSound;

class CVisSoundWorldPlugin final : public CSndPlugin,
                                   public CConfigListener,
                                   public CGdPlayerBaseListener,
                                   public CLogCheckBattleAnalyserListener {
 public:
  // Battle music runs at least this long before a calm report ends it.
  static constexpr uint32_t kBattleHoldMs = 15000;

  CVisSoundWorldPlugin(CSndMain& sound, CVisSound& owner, CGdMain* game, CLogCheckBattleAnalyser* analyser,
                       CGdPlayerBase* localPlayer);
  ~CVisSoundWorldPlugin() override;

  void Update() override;
  void OnConfigChanged(const std::string&, const std::string&, const SConfigValue&) override {}
  void OnAvatarSpawned(CGdPlayerBase*, CGdFigure*, uint32_t) override { OnFigureAlive(); }
  void OnHeroSpawned(CGdPlayerBase*, CGdFigure*, uint32_t) override { OnFigureAlive(); }
  void OnAvatarDied(CGdPlayerBase* player, CGdFigure*) override { OnFigureDead(player); }
  void OnHeroDied(CGdPlayerBase* player, CGdFigure*) override { OnFigureDead(player); }
  void OnPlayerDestroyed(CGdPlayerBase* player) override;
  void OnBattleState(CLogCheckBattleAnalyser*, const SLogBattleSide& own, const SLogBattleSide& enemy) override {
    OnBattleAnalysed(own.figureCount, own.healthSum, enemy.figureCount, enemy.healthSum);
  }

  // Counts and strengths (summed health) of the player's side and its attackers.
  void OnBattleAnalysed(uint32_t ownCount, uint32_t ownStrength, uint32_t enemyCount, uint32_t enemyStrength);
  void OnFigureDead(CGdPlayerBase* player);
  void OnFigureAlive();
  // The battle (true) or combat track for a draw, by which add-on music is there.
  const char* PickFightTrack(bool battle, uint32_t draw) const;

  bool IsOpeningNearlyOver() const { return m_openingNearlyOver != 0; }
  void Resume() { m_suspended = 0; }
  bool IsSuspended() const { return m_suspended != 0; }
  void SetAddOns(bool first, bool second) {
    m_firstAddOn = first;
    m_secondAddOn = second;
  }

 private:
  CSndMain& m_sound;
  CVisSound& m_owner;
  int32_t m_firstAddOn = 0;
  int32_t m_secondAddOn = 0;
  int32_t m_openingPending = 1;
  int32_t m_suspended = 0;
  CGdMain* m_game;
  int32_t m_enabled = 1;
  std::string m_openingTrack;
  std::string m_dayTrack;
  CGdPlayerBase* m_player;
  CLogCheckBattleAnalyser* m_analyser;
  int32_t m_registered = 0;
  int32_t m_dayMusicAllowed = 1;
  int32_t m_openingNearlyOver = 0;
  uint32_t m_battleEndMs = 0;
};
