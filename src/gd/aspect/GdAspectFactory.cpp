/*
 * Turns a stored type number into a call of the matching aspect constructor. CoreClasses fills a
 * table of creator functions indexed by type, Register adds further ones, and CreateFromStream
 * looks the type up in the table held by the plug-in record. Records follow one another in the
 * stream without a length, so each path that returns has to leave the stream exactly behind its
 * record; where that is impossible, it throws.
 */
#include "gd/aspect/GdAspectFactory.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/DbgAssert.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectAttackable.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectFollower.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/aspect/GdAspectLoot.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectMerchant.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/aspect/GdAspectRoam.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/aspect/GdAspectTravelStone.h"
#include "gd/entity/GdEntity.h"

namespace {
// Gives the constructors one plain function signature, so that their addresses fit into the table.
// TAspect must have the four-argument loading constructor.
template <class TAspect>
CGdAspect* CreateAspect(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  return new TAspect(owner, in, mode, load);
}

}  // namespace

CGdAspectFactory::Table CGdAspectFactory::CoreClasses() {
  // The braces set each slot to null, and a slot left null makes CreateFromStream throw. Lever and
  // initial worker spawn are map types without an entry here, so their records need a class added
  // through Register.
  CGdAspectFactory::Table table{};
  table[kGdAspectTypeNPCTag] = &CreateAspect<CGdAspectNPCTag>;
  table[kGdAspectTypeLoot] = &CreateAspect<CGdAspectLoot>;
  table[kGdAspectTypeHealth] = &CreateAspect<CGdAspectHealth>;
  table[kGdAspectTypeMana] = &CreateAspect<CGdAspectMana>;
  table[kGdAspectTypeArmorClass] = &CreateAspect<CGdAspectArmorClass>;
  table[kGdAspectTypePlayerKit] = &CreateAspect<CGdAspectPlayerKit>;
  table[kGdAspectTypeAttackable] = &CreateAspect<CGdAspectAttackable>;
  table[kGdAspectTypeHeroFigure] = &CreateAspect<CGdAspectHeroFigure>;
  table[kGdAspectTypeFollower] = &CreateAspect<CGdAspectFollower>;
  table[kGdAspectTypeRoam] = &CreateAspect<CGdAspectRoam>;
  table[kGdAspectTypeHate] = &CreateAspect<CGdAspectHate>;
  table[kGdAspectTypeSpellMemory] = &CreateAspect<CGdAspectSpellMemory>;
  table[kGdAspectTypeCombat] = &CreateAspect<CGdAspectCombat>;
  table[kGdAspectTypePortal] = &CreateAspect<CGdAspectPortal>;
  table[kGdAspectTypeTravelStone] = &CreateAspect<CGdAspectTravelStone>;
  table[kGdAspectTypeMerchant] = &CreateAspect<CGdAspectMerchant>;
  return table;
}

namespace {
const CGdAspectFactory::Table& AspectClasses() { return GdGetPlugins().aspects; }

[[noreturn]] void ThrowUnhandled(const char* kind, uint16_t type) {
  throw std::runtime_error(std::string("CGdAspectFactory::CreateFromStream: ") + kind + ", unhandled type! (Type: " +
                           std::to_string(type) + ")\n");
}

// The collision aspect's saved record: u8, u8, u16 n, n x {u32, u8}.
void SkipCollisionRecord(CBaseStreamInputSeekable& in) {
  StreamRead<uint8_t>(in);
  StreamRead<uint8_t>(in);
  const uint16_t count = StreamRead<uint16_t>(in);
  // An entry takes 4 + 1 bytes, so a count of 3 needs 15 bytes left.
  StreamCheckRemaining(in, uint64_t(count) * 5);
  // The values are dropped; reading them moves the stream on to the next record.
  for (uint16_t i = 0; i < count; ++i) {
    StreamRead<uint32_t>(in);
    StreamRead<uint8_t>(in);
  }
}
}  // namespace

bool CGdAspectFactory::IsMapType(uint16_t type) {
  switch (type) {
    case kGdAspectTypeNPCTag:
    case kGdAspectTypeLever:
    case kGdAspectTypeLoot:
    case kGdAspectTypePlayerKit:
    case kGdAspectTypeInitialWorkerSpawn:
    case kGdAspectTypePortal:
    case kGdAspectTypeTravelStone:
    case kGdAspectTypeMerchant:
    case kGdAspectTypeRoam:
      return true;
    default:
      return false;
  }
}

bool CGdAspectFactory::IsBuiltType(uint16_t type) {
  return type < kGdAspectTypeCount && type != kGdAspectTypeCollision && type != kGdAspectTypeUnused12;
}

void CGdAspectFactory::Register(Table& table, uint16_t type, GdAspectStreamCreator create) {
  // Tested before the table is indexed: a type of kGdAspectTypeCount or more would write past the
  // array. A refused type leaves the table as it was, while an accepted one replaces an earlier
  // entry.
  if (!IsBuiltType(type)) {
    BaseAssertMsg(__FILE__, __LINE__, "IsBuiltType(type)",
                  "CGdAspectFactory::Register: aspect type %u takes no class", unsigned(type));
    return;
  }
  table[type] = create;
}

// The range test has to come first, as it guards the array index.
bool CGdAspectFactory::IsRegistered(uint16_t type) { return type < kGdAspectTypeCount && AspectClasses()[type]; }

CGdAspect* CGdAspectFactory::CreateFromStream(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                              CGdListenerLoadSaveLoad* load) {
  const uint16_t type = StreamRead<uint16_t>(in);
  const bool map = mode == kGdModeMap;
  const char* kind = map ? "Map" : "SaveGame";
  // Comes before the map test, so an unknown type throws in a map too instead of passing as a
  // skipped one.
  if (type == kGdAspectTypeUnused12 || type >= kGdAspectTypeCount) ThrowUnhandled(kind, type);
  // Nothing but the type is stored for these in a map, so the stream already stands at the next
  // record.
  if (map && !IsMapType(type)) return nullptr;
  // Reached outside maps only, since IsMapType refuses the collision type.
  if (type == kGdAspectTypeCollision) {
    SkipCollisionRecord(in);
    return nullptr;
  }
  // A known type whose class is missing cannot be read past: the rest of the
  // entity would be misread.
  if (!AspectClasses()[type]) ThrowUnhandled(kind, type);
  return AspectClasses()[type](owner, in, mode, load);
}
