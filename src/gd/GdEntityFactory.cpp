/*
 * Builds entities from stored records through a table indexed by category. CreateFromStream reads
 * the category, calls the creator found there, then registers the result and runs the optional
 * hook. Further classes have to be entered with Register before a record of theirs is read, since
 * an empty slot is an error.
 */
#include "gd/GdEntityFactory.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/DbgAssert.h"
#include "gd/GdEntity.h"
#include "gd/GdIdAdministration.h"
#include "gd/GdPlayerKit.h"
#include "gd/GdServices.h"
#include "gd/GdWorld.h"

namespace {
// The classes of the simulation core itself are there from the start.
CGdEntityFactory::Table CoreClasses() {
  CGdEntityFactory::Table table{};
  table[kGdCategoryWorld].create = [](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                      CGdListenerLoadSaveLoad* load) -> CGdEntity* {
    return new CGdWorld(in, mode, load);
  };
  table[kGdCategoryPlayerKit].create = [](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                          CGdListenerLoadSaveLoad* load) -> CGdEntity* {
    return new CGdPlayerKit(in, mode, load);
  };
  return table;
}

CGdEntityFactory::Table& Classes() {
  // Built on first use, so Register also works from static initialisers of other files.
  static CGdEntityFactory::Table table = CoreClasses();
  return table;
}
}  // namespace

// Besides the range, 9, 12 and the spell category are refused.
bool CGdEntityFactory::IsBuiltCategory(uint32_t category) {
  return category >= kGdCategoryFigure && category < kGdCategoryCount && category != 9 && category != 12 &&
         category != kGdCategorySpell;
}

void CGdEntityFactory::Register(uint32_t category, const SClass& cls) {
  if (!IsBuiltCategory(category)) {
    BaseAssertMsg(__FILE__, __LINE__, "IsBuiltCategory(category)",
                  "CGdEntityFactory::Register: category %u is not built by the entity factory", category);
    return;
  }
  Classes()[category] = cls;
}

bool CGdEntityFactory::IsRegistered(uint32_t category) {
  return category < kGdCategoryCount && Classes()[category].create != nullptr;
}

CGdEntityFactory::Table CGdEntityFactory::GetTable() { return Classes(); }

// Replaces the whole table, core classes included; a copy from GetTable can be put back this way.
void CGdEntityFactory::SetTable(const Table& table) { Classes() = table; }

CGdEntity* CGdEntityFactory::CreateFromStream(CBaseStreamInputSeekable& in, uint32_t mode,
                                              CGdListenerLoadSaveLoad* load, uint32_t noSubCategory) {
  const uint32_t category = StreamRead<uint32_t>(in);
  // With the flag set the record has no subcategory, and reading one would swallow the first four
  // bytes of the entity's own data.
  const uint32_t subCategory = noSubCategory ? 0 : StreamRead<uint32_t>(in);
  if (!IsBuiltCategory(category) || !Classes()[category].create) {
    throw std::runtime_error("CGdEntityFactory::CreateFromStream: unhandled category (Category: " +
                             std::to_string(category) + ")");
  }
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Checked before anything is built, so this failure leaves no entity behind.
  if (!registry) throw std::runtime_error("CGdEntityFactory::CreateFromStream: no entity registry");
  const SClass& cls = Classes()[category];
  CGdEntity* entity = cls.create(subCategory, in, mode, load);
  // Projectiles go back to the caller unregistered and without the hook.
  if (category == kGdCategoryProjectile) return entity;
  registry->RegisterEntity(entity);
  if (cls.onRegistered) cls.onRegistered(entity);
  return entity;
}
