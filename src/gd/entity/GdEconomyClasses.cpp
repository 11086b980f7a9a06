/*
 * Connects the ids of economy entities, aspects, job chains and jobs with functions that build the
 * matching object from an input stream. Small templates wrap each class's loading constructor in
 * the signature its factory expects, and one registration function enters them in the tables of
 * the plugins object it is given. A class added here needs a constructor with the parameters its
 * template passes on.
 */
#include "gd/entity/GdEconomyClasses.h"

#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectBuildingBuild.h"
#include "gd/aspect/GdAspectBuildingUpgrade.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectInitialWorkerSpawn.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectRallyPoint.h"
#include "gd/aspect/GdAspectUnitProductionRTS.h"
#include "gd/aspect/GdAspectUnitUpgrade.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityArea.h"
#include "gd/entity/GdEntityImpostor.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdObjectResource.h"
#include "gd/entity/GdScriptGroup.h"
#include "gd/job/GdJobChainBuildHouse.h"
#include "gd/job/GdJobChainCollectResource.h"

namespace {
template <class TEntity>
CGdEntity* CreateEntity(uint32_t, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  // The unnamed id is not needed, as the template argument already fixes the class. The object
  // comes from new and is handed over as a raw pointer, so whoever receives it has to see to its
  // deletion.
  return new TEntity(in, mode, load);
}

template <class TAspect>
CGdAspect* EconomyClassesCreateAspect(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  // Unlike the other three templates this one gets no id; the owning entity is passed first, so it
  // must exist before its aspects are loaded.
  return new TAspect(owner, in, mode, load);
}

template <class TChain>
CGdJobChain* LoadChain(CGdFigure* figure, uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                       CGdListenerLoadSaveLoad* load) {
  // The chain is built for a given figure, whereas LoadJob below builds a job for a given chain,
  // so a chain has to exist before its jobs.
  return new TChain(figure, in, mode, load);
}

template <class TJob>
CGdJob* LoadJob(CGdJobChain* chain, uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                CGdListenerLoadSaveLoad* load) {
  return new TJob(chain, in, mode, load);
}
}  // namespace

void GdRegisterEconomyClasses(SGdPlugins& plugins) {
  CGdEntityFactory::Register(plugins.entities, kGdCategoryBuilding,
                             {&CreateEntity<CGdBuilding>, [](CGdEntity* e) {
                                // The cast is sound because this function is registered together
                                // with the creator of CGdBuilding under the same category.
                                // ApplyFootprint reads the record, position, angle and flags, so
                                // the building must be loaded by then; while a savegame loads it
                                // returns without touching the ground.
                                CGdBuilding::ApplyFootprint(static_cast<CGdBuilding*>(e));
                              }});
  // The remaining entities have no second function, as none of them levels terrain or clears grass
  // through this table.
  CGdEntityFactory::Register(plugins.entities, kGdCategoryObject, {&CreateEntity<CGdObject>, nullptr});
  CGdEntityFactory::Register(plugins.entities, kGdCategoryScriptGroup, {&CreateEntity<CGdScriptGroup>, nullptr});
  CGdEntityFactory::Register(plugins.entities, kGdCategoryObjectResource, {&CreateEntity<CGdObjectResource>, nullptr});
  CGdEntityFactory::Register(plugins.entities, kGdCategoryImpostor, {&CreateEntity<CGdEntityImpostor>, nullptr});
  CGdEntityFactory::Register(plugins.entities, kGdCategoryAreaDefense, {&CreateEntity<CGdEntityAreaDefense>, nullptr});
  CGdEntityFactory::Register(plugins.entities, kGdCategoryAreaNoBuild, {&CreateEntity<CGdEntityAreaNoBuild>, nullptr});

  // Each type id must be paired with the class that wrote the data: the compiler accepts any
  // aspect class here, and a wrong pair would read the stream with the wrong constructor.
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeDialog, &EconomyClassesCreateAspect<CGdAspectDialog>);
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeLever, &EconomyClassesCreateAspect<CGdAspectLever>);
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeUnitProductionRTS, &EconomyClassesCreateAspect<CGdAspectUnitProductionRTS>);
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeInitialWorkerSpawn,
                             &EconomyClassesCreateAspect<CGdAspectInitialWorkerSpawn>);
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeBuildingBuild, &EconomyClassesCreateAspect<CGdAspectBuildingBuild>);
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeBuildingUpgrade, &EconomyClassesCreateAspect<CGdAspectBuildingUpgrade>);
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeRallyPoint, &EconomyClassesCreateAspect<CGdAspectRallyPoint>);
  CGdAspectFactory::Register(plugins.aspects, kGdAspectTypeUnitUpgrade, &EconomyClassesCreateAspect<CGdAspectUnitUpgrade>);

  // Chains and jobs go into separate tables, so a new chain needs its own entry here and one for
  // each job class it brings along.
  CGdJobFactory::RegisterChain(plugins.chains, kGdJobChainBuildHouse, &LoadChain<CGdJobChainBuildHouse>);
  CGdJobFactory::RegisterChain(plugins.chains, kGdJobChainCollectResource, &LoadChain<CGdJobChainCollectResource>);
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobCollectResource, &LoadJob<CGdJobCollectResource>);
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobBuild, &LoadJob<CGdJobBuild>);
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobPauseWork, &LoadJob<CGdJobPauseWork>);
  CGdJobFactory::RegisterJob(plugins.jobs, kGdJobBuildDemonic, &LoadJob<CGdJobBuildDemonic>);
}
