/*
 * Turns the state of the game into requests to the music manager. Update handles what depends on
 * time, the opening track and the day track, while listener calls from the player and the battle
 * analyser start and stop death and battle music. The two paths meet in m_dayMusicAllowed, which a
 * death clears and a spawn sets again. The constructor registers with the config, the player and
 * the analyser, and the destructor undoes each registration.
 */
#include "vis/sound/VisSoundWorldPlugin.h"

#include "base/FsFileSystem.h"
#include "gd/GdMain.h"
#include "gd/world/GdWorld.h"
#include "snd/SndMusicManager.h"
#include "vis/base/VisTime.h"
#include "vis/sound/VisSound.h"

namespace {

// The order matters, because PickFightTrack cuts the table by length: two base tracks, then one of
// the first add-on, then two of the second. A new track must go into its group and the divisors
// must change with it.
constexpr const char* kVisBattleTracks[] = {
    "base/sound/00_music/mb2_battle_eternal.mp3", "base/sound/00_music/mb2_battle_evermore.mp3",
    "addon1/sound/00_music/cv_09_battle_the_evil.mp3", "addon2/sound/addon2/Battle.mp3",
    "addon2/sound/addon2/Prepare_For_The_Battle.mp3"};
// Grouped in the same way, with two tracks in each group.
constexpr const char* kVisCombatTracks[] = {
    "base/sound/00_music/mb2_combat_unending.mp3",       "base/sound/00_music/mb2_combat_forever.mp3",
    "addon1/sound/00_music/cv_08_combat_the_dark.mp3",   "addon1/sound/00_music/cv_10_combat_the_dark_var.mp3",
    "addon2/sound/addon2/Danger_&_Combat.mp3",           "addon2/sound/addon2/Fight.mp3"};
constexpr const char* kVisGameOverTrack = "addon2/sound/addon2/Lose_(Game_Over).mp3";
constexpr uint32_t kVisOpeningNearlyOverMs = 2000;
constexpr uint32_t kVisWorldMusicFadeMs = 3000;

}  // namespace

CVisSoundWorldPlugin::CVisSoundWorldPlugin(CSndMain& sound, CVisSound& owner, CGdMain* game,
                                           CLogCheckBattleAnalyser* analyser, CGdPlayerBase* localPlayer)
    : m_sound(sound), m_owner(owner), m_game(game), m_player(localPlayer), m_analyser(analyser) {
  CFsFileSystem* fs = CFsFileSystem::Instance();
  // One file stands for each add-on: if it exists, that add-on's tracks are taken to be there.
  m_firstAddOn = fs->FileExists("addon1/sound/00_music/cv_10_combat_the_dark_var.mp3") ? 1 : 0;
  m_secondAddOn = fs->FileExists("addon2/sound/addon2/Danger_&_Combat.mp3") ? 1 : 0;
  // Without a game or world both track names stay empty, and Update then requests neither of them.
  if (const CGdWorld* world = game ? game->GetWorld() : nullptr) {
    m_suspended = world->GetMusicWaitForCutScene();
    m_openingTrack = world->GetMusicOpener();
    m_dayTrack = world->GetMusicLoop();
  }
  if (CConfig* config = CConfig::Instance()) config->AddListener(this, "CVisSoundWorldPlugin::CVisSoundWorldPlugin");
  if (m_player) {
    // The cast picks the one listener base meant here, as the class has several; removal must pass
    // the same pointer.
    m_player->AddListener(static_cast<CGdPlayerBaseListener*>(this), "CVisSoundWorldPlugin::CVisSoundWorldPlugin()");
    m_registered = 1;
  }
  if (m_analyser) m_analyser->AddListener(this);
}

CVisSoundWorldPlugin::~CVisSoundWorldPlugin() {
  if (CConfig::HasInstance()) CConfig::Instance()->RemoveListener(this);
  if (m_registered && m_player) m_player->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
  if (m_analyser) m_analyser->RemoveListener(this);
}

void CVisSoundWorldPlugin::Update() {
  if (!m_enabled || m_suspended) return;
  CSndMusicManager& music = m_sound.GetMusicManager();
  // The opening is requested once. Returning at once leaves the test of its remaining time to a
  // later update, when the request has been made.
  if (m_openingPending && !m_openingTrack.empty()) {
    music.PlayOpeningMusic(CSndPlaylist::Single(m_openingTrack), 0);
    m_openingPending = 0;
    return;
  }
  // Once set, this stays set, even if another opening track plays later.
  if (!m_openingNearlyOver && music.GetOpeningMusicRemaining() < kVisOpeningNearlyOverMs) m_openingNearlyOver = 1;
  const CVisTime* clock = m_owner.GetClock();
  const float hour = (clock ? clock->GetDayTime() : 0.5f) * 24.0f;
  // Hours strictly between 4 and 21 count as day. A day time of 0.5 gives hour 12 and the day
  // track; 0.9 gives 21.6, and running platform music fades over 3000 ms.
  if (!(hour > 4.0f && hour < 21.0f)) {
    if (music.IsPlatformMusicPlaying()) music.StopPlatformMusic(kVisWorldMusicFadeMs);
    return;
  }
  if (m_dayMusicAllowed && !m_dayTrack.empty()) music.PlayPlatformMusic(CSndPlaylist::Single(m_dayTrack));
}

const char* CVisSoundWorldPlugin::PickFightTrack(bool battle, uint32_t draw) const {
  // The remainder keeps the index inside the tracks available. For a battle with draw 7, the
  // second add-on gives index 2, while the first alone or neither gives index 1.
  if (m_secondAddOn) return battle ? kVisBattleTracks[draw % 5] : kVisCombatTracks[draw % 6];
  if (m_firstAddOn) return battle ? kVisBattleTracks[draw % 3] : kVisCombatTracks[draw % 4];
  return battle ? kVisBattleTracks[draw % 2] : kVisCombatTracks[draw % 2];
}

void CVisSoundWorldPlugin::OnBattleAnalysed(uint32_t ownCount, uint32_t ownStrength, uint32_t enemyCount,
                                            uint32_t enemyStrength) {
  bool battle = false, combat = false;
  // A fight needs more than three figures and health on both sides. 8 against 9 makes 72 and so a
  // battle, as does a stronger enemy; 5 against 3 weaker ones is combat, and 5 against 2 weaker
  // ones is neither.
  if (ownCount + enemyCount > 3 && ownStrength > 0 && enemyStrength > 0) {
    if (ownCount * enemyCount > 70 || enemyStrength > ownStrength) battle = true;
    else if (enemyCount >= 3) combat = true;
  }
  CSndMusicManager& music = m_sound.GetMusicManager();
  const uint32_t now = m_sound.GetTime().Now();
  // While battle music plays no new track is chosen, so a combat that grows into a battle keeps
  // its track.
  if (music.IsBattleMusicPlaying()) {
    // The end time stays while the fight goes on: a calm report after it ends the music.
    if (!battle && !combat && now > m_battleEndMs) music.StopBattleMusic(kVisWorldMusicFadeMs);
    return;
  }
  if (!battle && !combat) return;
  const uint32_t draw = static_cast<uint32_t>(m_owner.GetRandom().NextInt(0, 0x7fff));
  music.PlayBattleMusic(CSndPlaylist::Single(PickFightTrack(battle, draw)));
  // Started at 20000, the music may end from 35001 on, since the calm report must come after the
  // end time, not at it.
  m_battleEndMs = now + kBattleHoldMs;
}

void CVisSoundWorldPlugin::OnFigureDead(CGdPlayerBase* player) {
  // Figures lost because their player has left the game do not count as a defeat. A null player
  // does not stop the track.
  if (player && player->GetState() == CGdPlayerBase::kStateLeft) return;
  m_dayMusicAllowed = 0;
  m_sound.GetMusicManager().PlayDeathMusic(CSndPlaylist::Single(kVisGameOverTrack));
}

void CVisSoundWorldPlugin::OnFigureAlive() {
  m_dayMusicAllowed = 1;
  m_sound.GetMusicManager().StopDeathMusic(0);
}

void CVisSoundWorldPlugin::OnPlayerDestroyed(CGdPlayerBase* /*player*/) {
  // Clearing m_registered keeps the destructor from calling into a player that is already
  // destroyed.
  if (m_registered && m_player) {
    m_player->RemoveListener(static_cast<CGdPlayerBaseListener*>(this));
    m_registered = 0;
  }
}
