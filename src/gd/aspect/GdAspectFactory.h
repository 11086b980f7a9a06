#pragma once
// Rebuilds the aspects of an entity from their stored records. Each record
// begins with the u16 aspect type; the class built for a type is registered
// in the plug-in record (GdPlugins.h) by the aspect subsystem. Map files carry only the types a map may set
// up (NPC tag, lever, loot, player kit, initial worker spawn, portal, travel
// stone, merchant, roam); every other type is stored there as its type alone
// and builds nothing.

#include <array>
#include <cstdint>

#include "gd/aspect/GdAspect.h"

class CBaseStreamInputSeekable;
class CGdEntity;
class CGdListenerLoadSaveLoad;

// Reads the rest of an aspect record after its type; the aspect enters itself
// into its owner.
using GdAspectStreamCreator = CGdAspect* (*)(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                             CGdListenerLoadSaveLoad* load);

class CGdAspectFactory {
 public:
  using Table = std::array<GdAspectStreamCreator, kGdAspectTypeCount>;

  // Whether map files carry the type's record beyond the type.
  static bool IsMapType(uint16_t type);
  // Types 11 (collision, no longer built) and 12 and above 27 take no class.
  static bool IsBuiltType(uint16_t type);
  static void Register(Table& table, uint16_t type, GdAspectStreamCreator create);
  // Whether the installed plug-ins have a class for the type.
  static bool IsRegistered(uint16_t type);
  // The aspect classes of the simulation core.
  static Table CoreClasses();

  // Reads one aspect record for the owner; the aspect, or null when the record
  // builds none (a type that maps skip, a saved collision record). A type that
  // the kind of file refuses, or a type without a registered class, throws
  // std::runtime_error naming it.
  static CGdAspect* CreateFromStream(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                     CGdListenerLoadSaveLoad* load);
};
