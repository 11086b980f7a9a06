#pragma once
// Rebuilds job chains, jobs and path followers from their savegame records
// and makes new path followers. Each record begins with the u8 type (or
// kind) that chooses the class; the classes are registered by type in the
// plug-in record (GdPlugins.h) by the subsystems that own them, as the
// entity classes are. A type without a class ends the load: the rest of the
// figure's record could not be read.

#include <array>
#include <cstdint>

class CBaseStreamInputSeekable;
class CGdFigure;
class CGdJob;
class CGdJobChain;
class CGdListenerLoadSaveLoad;
class IGdPathFollower;
class CGdTarget;
struct SGdRange;

// Reads the rest of a chain record after its type byte.
using GdJobChainLoader = CGdJobChain* (*)(CGdFigure* figure, uint32_t type, CBaseStreamInputSeekable& in,
                                          uint32_t mode, CGdListenerLoadSaveLoad* load);
// Reads the rest of a job record after its type byte; one class may stand
// under several types and keeps the type it was read with.
using GdJobLoader = CGdJob* (*)(CGdJobChain* chain, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                                CGdListenerLoadSaveLoad* load);
// A new follower for the figure toward the target; the range kinds use the range.
using GdPathFollowerCreator = IGdPathFollower* (*)(CGdFigure* figure, const CGdTarget& target,
                                                        const SGdRange& range);
// Reads the rest of a follower record after its kind byte.
using GdPathFollowerLoader = IGdPathFollower* (*)(CGdFigure* figure, CBaseStreamInputSeekable& in,
                                                       uint32_t mode);

class CGdJobFactory {
 public:
  using ChainTable = std::array<GdJobChainLoader, 18>;
  using JobTable = std::array<GdJobLoader, 32>;
  struct SFollowerClass {
    GdPathFollowerCreator create = nullptr;
    GdPathFollowerLoader load = nullptr;
  };
  using FollowerTable = std::array<SFollowerClass, 13>;

  // Chain types 1-17, job types 1-17, 23 and 28-31, follower kinds 0-12;
  // registering anything else is a programming error.
  static bool IsChainType(uint32_t type);
  static bool IsJobType(uint32_t type);
  static void RegisterChain(ChainTable& table, uint32_t type, GdJobChainLoader load);
  static void RegisterJob(JobTable& table, uint32_t type, GdJobLoader load);
  static void RegisterFollower(FollowerTable& table, uint32_t kind, const SFollowerClass& cls);
  // The chain and job classes of the simulation core (the critical hit).
  static ChainTable CoreChains();
  static JobTable CoreJobs();

  // The loader of a class whose stream constructor takes (owner, in, mode,
  // load).
  template <class TChain>
  static CGdJobChain* LoadChain(CGdFigure* figure, uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                CGdListenerLoadSaveLoad* load) {
    return new TChain(figure, in, mode, load);
  }
  template <class TJob>
  static CGdJob* LoadJob(CGdJobChain* chain, uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                         CGdListenerLoadSaveLoad* load) {
    return new TJob(chain, in, mode, load);
  }
};

// In savegames (mode 2) read one record (u8 type, then the class's block) and
// return the new object; in any other mode read nothing and return null. A
// type without a registered class throws std::runtime_error naming it.
CGdJobChain* CreateJobChainFromStream(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                      CGdListenerLoadSaveLoad* load);
CGdJob* CreateJobFromStream(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                            CGdListenerLoadSaveLoad* load);
IGdPathFollower* CreatePathFollowerFromStream(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode);
// A new follower of the kind; null when no class is plugged in for it.
IGdPathFollower* CreatePathFollowerOfKind(uint8_t kind, CGdFigure* figure, const CGdTarget& target,
                                              const SGdRange& range);
