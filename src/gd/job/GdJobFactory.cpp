/*
 * Maps the type byte at the head of a savegame record to the function that builds the object.
 * CoreChains and CoreJobs fill fresh tables with the core classes, and the Register functions add
 * single entries under a checked type. The Create functions do not use those tables directly: they
 * look the type up in the record from GdGetPlugins, so a class must have been entered there before
 * a savegame that contains it is loaded.
 */
#include "gd/job/GdJobFactory.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/DbgAssert.h"
#include "gd/GdPlugins.h"
#include "gd/entity/GdEntity.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobChainAttackMelee.h"
#include "gd/job/GdJobChainCriticalHit.h"
#include "gd/job/GdJobChainDie.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobChainLoot.h"
#include "gd/job/GdJobChainSwitchLever.h"
#include "gd/job/GdJobChainTalk.h"
#include "gd/job/GdJobChainWalkToMerchant.h"
#include "gd/job/GdJobChainIdle.h"
#include "gd/job/GdJobHitTargetMelee.h"

// The table sizes are plain numbers in the header. These checks stop the build when a type count
// changes and its table does not, which would otherwise let an accepted type index past the end.
static_assert(std::tuple_size_v<CGdJobFactory::ChainTable> == kGdJobChainTypeCount);
static_assert(std::tuple_size_v<CGdJobFactory::JobTable> == kGdJobTypeCount);
static_assert(std::tuple_size_v<CGdJobFactory::FollowerTable> == kGdPathFollowerKindCount);

// Type 0 is no chain, so slot 0 of the table stays unused.
bool CGdJobFactory::IsChainType(uint32_t type) { return type >= 1 && type < kGdJobChainTypeCount; }

bool CGdJobFactory::IsJobType(uint32_t type) {
  // The gaps 18-22 and 24-27 have slots in the table but are refused both when registering and
  // when loading.
  return (type >= 1 && type <= 17) || type == 23 || (type >= 28 && type < kGdJobTypeCount);
}

void CGdJobFactory::RegisterChain(ChainTable& table, uint32_t type, GdJobChainLoader load) {
  if (!IsChainType(type)) {
    BaseAssertMsg(__FILE__, __LINE__, "IsChainType(type)", "CGdJobFactory::RegisterChain: no chain type %u", type);
    return;
  }
  // A second registration of the same type replaces the first.
  table[type] = load;
}

void CGdJobFactory::RegisterJob(JobTable& table, uint32_t type, GdJobLoader load) {
  if (!IsJobType(type)) {
    BaseAssertMsg(__FILE__, __LINE__, "IsJobType(type)", "CGdJobFactory::RegisterJob: no job type %u", type);
    return;
  }
  table[type] = load;
}

void CGdJobFactory::RegisterFollower(FollowerTable& table, uint32_t kind, const SFollowerClass& cls) {
  // Only an upper bound is needed, since kind 0 is a valid follower.
  if (kind >= kGdPathFollowerKindCount) {
    BaseAssertMsg(__FILE__, __LINE__, "kind < kGdPathFollowerKindCount",
                  "CGdJobFactory::RegisterFollower: no follower kind %u", kind);
    return;
  }
  table[kind] = cls;
}

CGdJobFactory::ChainTable CGdJobFactory::CoreChains() {
  // The braces set every slot to null, which the Create functions take as a type without a class.
  ChainTable table{};
  table[kGdJobChainIdle] = &LoadChain<CGdJobChainIdle>;
  table[kGdJobChainGoto] = &LoadChain<CGdJobChainGoto>;
  table[kGdJobChainDie] = &LoadChain<CGdJobChainDie>;
  table[kGdJobChainCriticalHit] = &LoadChain<CGdJobChainCriticalHit>;
  table[kGdJobChainAttackMelee] = &LoadChain<CGdJobChainAttackMelee>;
  table[kGdJobChainTalk] = &LoadChain<CGdJobChainTalk>;
  table[kGdJobChainLoot] = &LoadChain<CGdJobChainLoot>;
  table[kGdJobChainSwitchLever] = &LoadChain<CGdJobChainSwitchLever>;
  table[kGdJobChainScriptTalk] = &LoadChain<CGdJobChainScriptTalk>;
  table[kGdJobChainWalkToPortal] = &LoadChain<CGdJobChainWalkToPortal>;
  table[kGdJobChainWalkToMerchant] = &LoadChain<CGdJobChainWalkToMerchant>;
  return table;
}

CGdJobFactory::JobTable CGdJobFactory::CoreJobs() {
  JobTable table{};
  table[kGdJobIdle] = &LoadJob<CGdJobIdle>;
  table[kGdJobGoto] = &LoadJob<CGdJobGoto>;
  table[kGdJobDie] = &LoadJob<CGdJobDie>;
  table[kGdJobCorpseRot] = &LoadJob<CGdJobCorpseRot>;
  table[kGdJobCriticalHit] = &LoadJob<CGdJobCriticalHit>;
  table[kGdJobTalk] = &LoadJob<CGdJobTalk>;
  // One blow class under two types; it keeps the type it was read with.
  for (uint32_t type : {uint32_t{kGdJobHitTargetMelee}, uint32_t{kGdJobHitTargetMeleeSpecial}}) {
    // LoadJob does not fit here because this constructor also takes the type. The lambda captures
    // nothing, as it must to convert to the plain function pointer in the table.
    table[type] = [](CGdJobChain* chain, uint32_t t, CBaseStreamInputSeekable& in, uint32_t mode,
                     CGdListenerLoadSaveLoad* load) -> CGdJob* { return new CGdJobHitTargetMelee(chain, t, in, mode, load); };
  }
  return table;
}

CGdJobChain* CreateJobChainFromStream(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                      CGdListenerLoadSaveLoad* load) {
  // Leaves before the type byte is read, so the stream position is unchanged.
  if (mode != kGdModeSavegame) return nullptr;
  const uint8_t type = StreamRead<uint8_t>(in);
  // The range check has to come before the index: the byte can be as high as 255 while the table
  // has 18 slots.
  const GdJobChainLoader loader = CGdJobFactory::IsChainType(type) ? GdGetPlugins().chains[type] : nullptr;
  // The chain's record cannot be skipped: the rest of the figure would be
  // read as the next entity.
  if (!loader) {
    throw std::runtime_error(
        "CGdJobChain::CreateJobChainFromStream: unhandled chain type! (Type: " + std::to_string(type) + ")\n");
  }
  return loader(figure, type, in, mode, load);
}

CGdJob* CreateJobFromStream(CGdJobChain* chain, CBaseStreamInputSeekable& in, uint32_t mode,
                            CGdListenerLoadSaveLoad* load) {
  if (mode != kGdModeSavegame) return nullptr;
  const uint8_t type = StreamRead<uint8_t>(in);
  // Type 20, for example, lies inside the table but is no job type, so it ends in the throw below
  // just like a free slot.
  const GdJobLoader loader = CGdJobFactory::IsJobType(type) ? GdGetPlugins().jobs[type] : nullptr;
  if (!loader) {
    throw std::runtime_error("CGdJob::CreateJobFromStream: unhandled job type! (Type: " + std::to_string(type) + ")\n");
  }
  return loader(chain, type, in, mode, load);
}

IGdPathFollower* CreatePathFollowerFromStream(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode) {
  if (mode != kGdModeSavegame) return nullptr;
  const uint8_t kind = StreamRead<uint8_t>(in);
  const GdPathFollowerLoader loader =
      kind < kGdPathFollowerKindCount ? GdGetPlugins().pathFollowers[kind].load : nullptr;
  if (!loader) {
    throw std::runtime_error("IGdPathFollower::CreatePathFollowerFromStream: unhandled follower kind! (Kind: " +
                             std::to_string(kind) + ")\n");
  }
  // The loader is not told the kind, so a class registered under several kinds needs a separate
  // loader for each if it must tell them apart.
  return loader(figure, in, mode);
}

IGdPathFollower* CreatePathFollowerOfKind(uint8_t kind, CGdFigure* figure, const CGdTarget& target,
                                              const SGdRange& range) {
  // No record is being read here, so an unknown kind or an empty slot gives null instead of a
  // throw, and the caller has to expect it.
  if (kind >= kGdPathFollowerKindCount) return nullptr;
  const GdPathFollowerCreator create = GdGetPlugins().pathFollowers[kind].create;
  return create ? create(figure, target, range) : nullptr;
}
