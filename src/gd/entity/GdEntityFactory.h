#pragma once
// Rebuilds entities from the records of map files and savegames. Each record
// begins with the entity's category; the class built for a category is
// registered in the plug-in record (GdPlugins.h) by the subsystem that owns
// it, so the loader needs to know none of them; the world, the human players,
// the player kits and the figures are the core's own classes.

#include <array>
#include <cstdint>

#include "gd/entity/GdEntityRef.h"

class CBaseStreamInputSeekable;
class CGdEntity;
class CGdFigure;
class CGdListenerLoadSaveLoad;

// Reads the rest of a record after its category and sub-category and returns
// the new entity, not yet registered.
using GdEntityStreamCreator = CGdEntity* (*)(uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                                             CGdListenerLoadSaveLoad* load);
// Runs once the new entity is in the registry (buildings block their
// footprint in the world's walk map).
using GdEntityRegisteredHook = void (*)(CGdEntity* entity);

class CGdEntityFactory {
 public:
  struct SClass {
    GdEntityStreamCreator create = nullptr;
    GdEntityRegisteredHook onRegistered = nullptr;
  };
  using Table = std::array<SClass, kGdCategoryCount>;

  // Categories built by the factory: 1-8, 10, 11, 13-15 and 17-22. Spells
  // (16) come from their own chunk and are never built here. Projectiles (15)
  // register themselves in their creator, which chooses the class by the
  // sub-category; every other entity is registered by the factory.
  static bool IsBuiltCategory(uint32_t category);
  // Registering a category outside that set is a programming error.
  static void Register(Table& table, uint32_t category, const SClass& cls);
  // Whether the installed plug-ins have a class for the category.
  static bool IsRegistered(uint32_t category);
  // The classes of the simulation core itself.
  static Table CoreClasses();

  // Reads one entity record and returns the registered entity. The record
  // lacks the u32 sub-category when `noSubCategory` is set (older chunk
  // types); it is then taken as 0. A category without a class ends the load
  // with std::runtime_error naming it, since the rest of the record cannot be
  // read; so does a record of another category than `expectedCategory` (the
  // category of the chunk that holds it; kGdCategoryCount takes any). An
  // entity whose constructor or registration throws is freed before the
  // error leaves.
  static CGdEntity* CreateFromStream(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                     uint32_t noSubCategory, uint32_t expectedCategory = kGdCategoryCount);
};

// Keep a player's figure counters in step with its figures: called when a
// figure comes into being for a player, and when it dies or is removed. Only
// RTS units are counted, unless flagged out or taken over for good. Workers
// count one each, warriors their unit slots; the titans and the limited unit
// type have counters of their own. A charmed figure is taken out of the
// counters of the player it was charmed away from, where it was counted.
void GdFigureAddToPlayerCounts(CGdFigure* figure);
void GdFigureRemoveFromPlayerCounts(CGdFigure* figure);
