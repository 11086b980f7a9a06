#pragma once
// A running game without the interface: what the game widget does for each
// start path (a map, a replay, a savegame, the empty map), for tools and
// tests now and for the game widget later. It owns the step trigger and the
// session; Tick runs the steps that are due.

#include <cstdint>
#include <memory>
#include <string>

#include "log/LogGameSetup.h"
#include "log/LogMovie.h"
#include "log/LogSync.h"
#include "log/LogTrigger.h"
#include "log/LogTriggerMultiPlayer.h"
#include "log/LogTypeBase.h"

class CCnkFileInput;
class CCnkFileOutput;
class CGtLoadProgressListener;
class CNetJoinedSession;
class ILogClock;

class CLogGameStart {
 public:
  // The default replay file, "movie.zrv" in the user folder.
  static std::string DefaultMoviePath();

  // Every start path tells `progress` (a load screen) after each loading step.
  // `wide` is what the map scripts read as "mf_P500_Wide": whether the display
  // runs the wide-screen layouts.

  // A map with the setup; records to `moviePath` unless it is empty.
  // With `carryOn`, a running trigger goes on instead of a new one (a map
  // change into a map not visited before).
  static std::unique_ptr<CLogGameStart> StartMap(const std::string& mapPath, const SGameSetup& setup,
                                                 const std::string& moviePath, ILogClock* clock = nullptr,
                                                 std::unique_ptr<CLogTriggerBase> carryOn = nullptr,
                                                 CGtLoadProgressListener* progress = nullptr, bool wide = false);
  // A replay: the map named in its header, with its setup. The map's name is
  // refused unless it is a relative path without "..", and it is found below
  // `mapFolder`.
  static std::unique_ptr<CLogGameStart> StartReplay(const std::string& replayPath, const std::string& mapFolder,
                                                    ILogClock* clock = nullptr,
                                                    CGtLoadProgressListener* progress = nullptr, bool wide = false);
  // A savegame's map state with its session chunk 9009. With `carryOn`, a
  // running trigger goes on instead of the saved one (a map change).
  static std::unique_ptr<CLogGameStart> QuickLoad(const std::string& path, const SGameSetup& setup,
                                                  ILogClock* clock = nullptr,
                                                  std::unique_ptr<CLogTriggerBase> carryOn = nullptr,
                                                  bool mapChange = false, CGtLoadProgressListener* progress = nullptr,
                                                  bool wide = false);
  // The same from an open map state (a savegame's stored map).
  static std::unique_ptr<CLogGameStart> QuickLoad(CCnkFileInput& container, const SGameSetup& setup,
                                                  ILogClock* clock = nullptr,
                                                  std::unique_ptr<CLogTriggerBase> carryOn = nullptr,
                                                  bool mapChange = false, CGtLoadProgressListener* progress = nullptr,
                                                  bool wide = false);
  // The empty 128 x 128 map; `carryOn` as for StartMap.
  static std::unique_ptr<CLogGameStart> StartEmptyMap(ILogClock* clock = nullptr,
                                                      std::unique_ptr<CLogTriggerBase> carryOn = nullptr,
                                                      CGtLoadProgressListener* progress = nullptr);
  // A player-versus-player game on the joined or hosted session: the
  // lockstep's client trigger, on the host also the host object, and the
  // sync check with the given settings (full check 0, period 8 in the game).
  // Every player's global player is its network id; the setup's local player
  // must be this peer's. Reports the map loaded to the host at once.
  // The host's limits are read from the network settings unless given.
  // With a movie path every step the peer runs is recorded there, as in a
  // game of one player.
  static std::unique_ptr<CLogGameStart> StartNetwork(const std::string& mapPath, const SGameSetup& setup,
                                                     CNetJoinedSession* session, const SLogSyncSettings& sync,
                                                     ILogClock* clock = nullptr,
                                                     CGtLoadProgressListener* progress = nullptr,
                                                     const SLogHostLimits* hostLimits = nullptr,
                                                     const std::string& moviePath = {});

  ~CLogGameStart();
  CLogGameStart(const CLogGameStart&) = delete;
  CLogGameStart& operator=(const CLogGameStart&) = delete;

  // On the host the host object's frame work comes first.
  void Tick();
  // Writes a savegame's map state with the session chunk.
  void Save(const std::string& path, uint32_t mode);
  // The same into an open chunk file (a savegame's map state).
  void Save(CCnkFileOutput& container, uint32_t mode);
  // Saving and quick loading are offered only for the single-player trigger.
  bool CanQuickLoad() const;

  CLogTriggerBase& GetTrigger() { return *m_trigger; }
  CLogTypeBase& GetSession() { return *m_session; }
  // Null unless this peer hosts a network game.
  CLogTriggerMultiPlayerHost* GetHost() { return m_host.get(); }
  // Hands the trigger over to the next map's game (the session goes).
  std::unique_ptr<CLogTriggerBase> ReleaseTrigger();

 private:
  CLogGameStart() = default;

  SGameSetup m_setup;
  // The session goes before the triggers it was given.
  std::unique_ptr<CLogTriggerBase> m_trigger;
  std::unique_ptr<CLogTriggerMultiPlayerHost> m_host;
  std::unique_ptr<CLogTypeBase> m_session;
};
