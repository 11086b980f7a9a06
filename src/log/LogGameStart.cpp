/*
 * Builds a running game from a map, a replay, a savegame, an empty map or a network session. Each
 * start function copies the setup where it has one, obtains a trigger, creates the session on top
 * of it and then calls OnGameLoaded. The session works with plain pointers to the trigger and the
 * optional host, so those two must outlive it. Tick drives the finished game, and ReleaseTrigger
 * takes the trigger out so that the next start can carry it on.
 */
#include "log/LogGameStart.h"

#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "base/FsFileSystem.h"
#include "log/LogTeamSetup.h"
#include "log/LogTrigger.h"
#include "log/LogTriggerMoviePlayer.h"
#include "log/LogTypeNetworked.h"
#include "log/LogTypes.h"
#include "net/NetJoinedSession.h"
#include "net/NetPlayer.h"

std::string CLogGameStart::DefaultMoviePath() { return CFsFileSystem::MakeUserFilePath("movie.zrv"); }

// The session goes first because it was given pointers to the host and the trigger. The trigger is
// still alive here and is released with the members afterwards.
CLogGameStart::~CLogGameStart() {
  m_session.reset();
  m_host.reset();
}

std::unique_ptr<CLogGameStart> CLogGameStart::StartMap(const std::string& mapPath, const SGameSetup& setup,
                                                       const std::string& moviePath, ILogClock* clock,
                                                       std::unique_ptr<CLogTriggerBase> carryOn,
                                                       CGtLoadProgressListener* progress, bool wide) {
  std::unique_ptr<CLogGameStart> game(new CLogGameStart());
  // The copy comes first because movie.Setup points at it below, not at the caller's object.
  game->m_setup = setup;
  SLogMovieInfo movie;
  movie.FilePath = moviePath;
  movie.MapName = mapPath;
  movie.Setup = &game->m_setup;
  if (carryOn) {
    // A carried-on trigger is taken as it is: moviePath and clock then have no effect, so no new
    // recording is set up here.
    game->m_trigger = std::move(carryOn);
  } else {
    game->m_trigger =
        std::make_unique<CLogTriggerSinglePlayer>(kLogStepsPerSecond, moviePath.empty() ? nullptr : &movie, clock);
  }
  CCnkFileInput container(mapPath);
  game->m_session = std::make_unique<CLogTypeGameLoadTestMap>(game->m_trigger.get(), container, game->m_setup, progress,
                                                              wide);
  // Comes after the session's constructor has returned. If loading throws, this call is not
  // reached and the half-built game is destroyed.
  game->m_trigger->OnGameLoaded();
  return game;
}

std::unique_ptr<CLogGameStart> CLogGameStart::StartReplay(const std::string& replayPath, const std::string& mapFolder,
                                                          ILogClock* clock, CGtLoadProgressListener* progress,
                                                          bool wide) {
  std::unique_ptr<CLogGameStart> game(new CLogGameStart());
  SLogMovieInfo movie;
  movie.FilePath = replayPath;
  movie.Play = 1;
  auto trigger = std::make_unique<CLogTriggerMoviePlayer>(kLogStepsPerSecond, movie, clock);
  // The map name comes out of the replay file, so it is checked before it becomes part of a path
  // that is opened.
  const std::string mapName = trigger->GetPlayer().GetMapName();
  if (!LogIsSafeMapPath(mapName)) {
    throw std::runtime_error("CLogGameStart::StartReplay: refused map name (" + mapName + ")");
  }
  // Must stay above the move: afterwards the local trigger pointer is null.
  game->m_setup = trigger->GetPlayer().GetGameSetup();
  game->m_trigger = std::move(trigger);
  // With folder "maps" and name "a" this opens "maps/a"; with an empty folder the name is used
  // alone.
  CCnkFileInput container(mapFolder.empty() ? mapName : mapFolder + "/" + mapName);
  game->m_session = std::make_unique<CLogTypeGamePlayMovie>(game->m_trigger.get(), container, game->m_setup, progress,
                                                            wide);
  game->m_trigger->OnGameLoaded();
  return game;
}

std::unique_ptr<CLogGameStart> CLogGameStart::QuickLoad(const std::string& path, const SGameSetup& setup,
                                                        ILogClock* clock, std::unique_ptr<CLogTriggerBase> carryOn,
                                                        bool mapChange, CGtLoadProgressListener* progress,
                                                        bool wide) {
  CCnkFileInput container(path);
  return QuickLoad(container, setup, clock, std::move(carryOn), mapChange, progress, wide);
}

// Works on a container the caller has already opened and leaves it open. The overload taking a
// path opens one and ends up here.
std::unique_ptr<CLogGameStart> CLogGameStart::QuickLoad(CCnkFileInput& container, const SGameSetup& setup,
                                                        ILogClock* clock, std::unique_ptr<CLogTriggerBase> carryOn,
                                                        bool mapChange, CGtLoadProgressListener* progress,
                                                        bool wide) {
  std::unique_ptr<CLogGameStart> game(new CLogGameStart());
  game->m_setup = setup;
  if (!container.FindChunk(kLogChunkLoadSaveLogic, 0, 1)) {
    throw std::runtime_error("CGUIGameWidget::QuickLoad: Chunk kLogChunkLoadSaveLogic (" +
                             std::to_string(kLogChunkLoadSaveLogic) + ") does not exist.");
  }
  CBaseMemoryStreamInput* chunk = container.GetChunk(kLogChunkLoadSaveLogic, 0, 1);
  uint32_t localPlayer = 0;
  try {
    // The player id stands in front of the trigger's state, so it has to be read first. With a
    // carried-on trigger the rest of the chunk stays unread.
    localPlayer = StreamRead<uint32_t>(*chunk);
    if (carryOn) {
      game->m_trigger = std::move(carryOn);
    } else {
      game->m_trigger = std::make_unique<CLogTriggerSinglePlayer>(*chunk, nullptr, clock);
    }
  } catch (...) {
    // The chunk is closed on the error path too, and the exception then goes on to the caller.
    container.CloseChunk();
    throw;
  }
  // Closed before the session is created, since the session reads further from the same container.
  container.CloseChunk();
  game->m_session = std::make_unique<CLogTypeGameLoadSavegameSinglePlayer>(game->m_trigger.get(), container,
                                                                          localPlayer, game->m_setup, mapChange,
                                                                          progress, wide);
  game->m_trigger->OnGameLoaded();
  return game;
}

std::unique_ptr<CLogGameStart> CLogGameStart::StartEmptyMap(ILogClock* clock, std::unique_ptr<CLogTriggerBase> carryOn,
                                                            CGtLoadProgressListener* progress) {
  std::unique_ptr<CLogGameStart> game(new CLogGameStart());
  if (carryOn) {
    game->m_trigger = std::move(carryOn);
  } else {
    game->m_trigger = std::make_unique<CLogTriggerSinglePlayer>(kLogStepsPerSecond, nullptr, clock);
  }
  game->m_session = std::make_unique<CLogTypeGameEmptyMap>(game->m_trigger.get(), 128, 128, progress);
  game->m_trigger->OnGameLoaded();
  return game;
}

std::unique_ptr<CLogGameStart> CLogGameStart::StartNetwork(const std::string& mapPath, const SGameSetup& setup,
                                                           CNetJoinedSession* session, const SLogSyncSettings& sync,
                                                           ILogClock* clock, CGtLoadProgressListener* progress,
                                                           const SLogHostLimits* hostLimits,
                                                           const std::string& moviePath) {
  if (!session) throw std::runtime_error("CLogGameStart::StartNetwork: no network session");
  std::unique_ptr<CLogGameStart> game(new CLogGameStart());
  game->m_setup = setup;
  SLogMovieInfo movie;
  movie.FilePath = moviePath;
  movie.MapName = mapPath;
  movie.Setup = &game->m_setup;
  game->m_trigger = std::make_unique<CLogTriggerMultiPlayer>(session, kLogStepsPerSecond,
                                                             moviePath.empty() ? nullptr : &movie, clock);
  // Only the hosting machine gets a host trigger, in addition to its own player trigger. Elsewhere
  // m_host stays null, and the session is given that null.
  if (session->IsHost()) {
    std::vector<uint32_t> players;
    // The host receives the ids of the players present at this moment; the list is not refreshed
    // here later.
    for (CNetPlayer* p : session->GetPlayers()) players.push_back(p->GetId());
    game->m_host =
        std::make_unique<CLogTriggerMultiPlayerHost>(session, players, kLogStepsPerSecond, clock, hostLimits);
  }
  CCnkFileInput container(mapPath);
  game->m_session = std::make_unique<CLogTypeGameStartPvP>(game->m_trigger.get(), game->m_host.get(), session,
                                                           container, game->m_setup, sync, progress);
  game->m_trigger->OnGameLoaded();
  return game;
}

void CLogGameStart::Tick() {
  // On the hosting machine the host is updated before the session in every tick; other games have
  // no host and go straight on.
  if (m_host) m_host->Update();
  m_session->Tick();
}

void CLogGameStart::Save(const std::string& path, uint32_t mode) {
  CCnkFileOutput out(path, 0, 1, false);
  m_session->Save(out, mode);
  // Close reports whether the file was written, so a failed save ends in an exception instead of
  // passing unnoticed.
  if (!out.Close()) throw std::runtime_error("CLogGameStart::Save: could not write " + path);
}

// Writes into the caller's container and does not close it, so checking the result of Close is
// left to the caller.
void CLogGameStart::Save(CCnkFileOutput& container, uint32_t mode) { m_session->Save(container, mode); }

bool CLogGameStart::CanQuickLoad() const {
  bool atEnd = false;
  // Only the return value of GetReplayEnd counts; what it puts into atEnd is ignored. A trigger
  // that cannot save therefore still allows loading when that call returns true.
  return m_trigger->CanSave() || m_trigger->GetReplayEnd(atEnd);
}

std::unique_ptr<CLogTriggerBase> CLogGameStart::ReleaseTrigger() {
  // Session and host are destroyed while the trigger they point to still exists. Afterwards
  // m_session and m_trigger are null, so Tick, Save and CanQuickLoad must not be called again; the
  // object is only good for destruction.
  m_session.reset();
  m_host.reset();
  // The next map is a new replay's business: this file ends here.
  m_trigger->StopRecording();
  return std::move(m_trigger);
}
