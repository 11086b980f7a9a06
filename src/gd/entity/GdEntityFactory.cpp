/*
 * Dispatches a saved record to the creator function listed under its category, and keeps a
 * player's worker and warrior counters in step with its figures. The creator table is looked up in
 * the plug-in record at load time, so a class can be built only after its category has been
 * entered there. CreateFromStream reads the head of the record, checks it, runs the creator,
 * registers the entity and last runs the optional hook. The two counter functions mirror each
 * other and share the same test of which figures count.
 */
#include "gd/entity/GdEntityFactory.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/DbgAssert.h"
#include "gd/GdPlugins.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayer.h"
#include "gd/entity/GdPlayerKit.h"
#include "gd/spell/GdSpellCharm.h"
#include "gd/world/GdEntityZone.h"
#include "gd/world/GdPortalPoint.h"
#include "gd/world/GdWater.h"
#include "gd/world/GdWorld.h"
#include "res/ResMain.h"

namespace {
// Gives a constructor that has no use for the sub-category the signature the table expects. The
// template argument alone decides the class, so one function serves several table entries.
template <class TEntity>
CGdEntity* CreateMarker(uint32_t, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  return new TEntity(in, mode, load);
}
}  // namespace

// Entries not set here keep a null creator, which IsRegistered reports as false and
// CreateFromStream refuses.
CGdEntityFactory::Table CGdEntityFactory::CoreClasses() {
  CGdEntityFactory::Table table{};
  table[kGdCategoryWorld].create = [](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                      CGdListenerLoadSaveLoad* load) -> CGdEntity* {
    return new CGdWorld(in, mode, load);
  };
  table[kGdCategoryPlayer].create = [](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                       CGdListenerLoadSaveLoad* load) -> CGdEntity* {
    return new CGdPlayer(in, mode, load);
  };
  table[kGdCategoryFigure].create = [](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                       CGdListenerLoadSaveLoad* load) -> CGdEntity* {
    return new CGdFigure(in, mode, load);
  };
  table[kGdCategoryPlayerKit].create = [](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                          CGdListenerLoadSaveLoad* load) -> CGdEntity* {
    return new CGdPlayerKit(in, mode, load);
  };
  table[kGdCategoryWater].create = &CreateMarker<CGdWater>;
  table[kGdCategoryAtmoZone].create = &CreateMarker<CGdEntityAtmoZone>;
  table[kGdCategoryMusicZone].create = &CreateMarker<CGdEntityMusicZone>;
  table[kGdCategoryPortalPoint].create = &CreateMarker<CGdPortalPoint>;
  table[kGdCategoryScriptZone].create = &CreateMarker<CGdEntityScriptZone>;
  return table;
}

namespace {
constexpr uint32_t kLimitedUnitType = 193;

// The owner is passed in, not taken from the figure, because a removal may have to be charged to a
// previous owner. Owner 0 has no counters.
bool IsCounted(const CGdFigure& figure, uint32_t owner) {
  return owner != 0 && figure.GetUnitKind() == CGdFigure::kUnitKindRTS &&
         (figure.GetFlags() & CGdFigure::kFlagUncounted) == 0;
}

uint16_t UnitSlots(const CGdFigure& figure) {
  return CResMain::Instance()->UnitGetRTS(figure.GetUnitId()).GetUnitSlots();
}

const CGdEntityFactory::Table& EntityClasses() { return GdGetPlugins().entities; }
}  // namespace

// The upper bound also guards the table: callers test this before they index it with a category
// read from a stream.
bool CGdEntityFactory::IsBuiltCategory(uint32_t category) {
  return category >= kGdCategoryFigure && category < kGdCategoryCount && category != 9 && category != 12 &&
         category != kGdCategorySpell;
}

// A refused category leaves the table unchanged. Registering a category twice keeps the later
// class.
void CGdEntityFactory::Register(Table& table, uint32_t category, const SClass& cls) {
  if (!IsBuiltCategory(category)) {
    BaseAssertMsg(__FILE__, __LINE__, "IsBuiltCategory(category)",
                  "CGdEntityFactory::Register: category %u is not built by the entity factory", category);
    return;
  }
  table[category] = cls;
}

bool CGdEntityFactory::IsRegistered(uint32_t category) {
  return category < kGdCategoryCount && EntityClasses()[category].create != nullptr;
}

CGdEntity* CGdEntityFactory::CreateFromStream(CBaseStreamInputSeekable& in, uint32_t mode,
                                              CGdListenerLoadSaveLoad* load, uint32_t noSubCategory,
                                              uint32_t expectedCategory) {
  // Both numbers must be read before the checks and in this order. With noSubCategory set, the
  // stream stays right behind the category, where the entity's own data begins.
  const uint32_t category = StreamRead<uint32_t>(in);
  const uint32_t subCategory = noSubCategory ? 0 : StreamRead<uint32_t>(in);
  // The category test has to stand first, since the lookup behind it has no bounds check of its
  // own.
  if (!IsBuiltCategory(category) || !EntityClasses()[category].create) {
    throw std::runtime_error("CGdEntityFactory::CreateFromStream: unhandled category (Category: " +
                             std::to_string(category) + ")");
  }
  // A record in another category's chunk would load a second world, or a
  // game without one.
  if (expectedCategory != kGdCategoryCount && category != expectedCategory) {
    throw std::runtime_error("CGdEntityFactory::CreateFromStream: category " + std::to_string(category) +
                             " in the chunk of category " + std::to_string(expectedCategory));
  }
  // Checked before the creator runs, so that a missing registry ends the load before an entity
  // exists.
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) throw std::runtime_error("CGdEntityFactory::CreateFromStream: no entity registry");
  const SClass& cls = EntityClasses()[category];
  CGdEntity* entity = cls.create(subCategory, in, mode, load);
  // A projectile is already registered by its creator; going on would register it a second time.
  // The hook is skipped for it as well.
  if (category == kGdCategoryProjectile) return entity;
  registry->RegisterLoadedEntity(entity);
  // The hook comes after the registration because it may rely on the entity being found in the
  // registry.
  if (cls.onRegistered) cls.onRegistered(entity);
  return entity;
}

// A worker raises the worker count by one and returns, so it never reaches the warrior, titan or
// limited-unit counters. A warrior whose unit takes 2 slots raises the warrior count by 2. A
// charmed figure is left out entirely.
void GdFigureAddToPlayerCounts(CGdFigure* figure) {
  if (figure->GetCharmed()) return;
  const uint32_t owner = figure->GetOwner();
  if (!IsCounted(*figure, owner)) return;
  CGdPlayerBase* player = GdGetPlayerById(owner);
  if (!player) return;
  if (figure->GetTask() == CGdFigure::kTaskWorker) {
    player->AddWorkerCount(1);
    return;
  }
  player->AddWarriorCount(static_cast<int16_t>(UnitSlots(*figure)));
  if (figure->IsSpecialUnitType()) player->SetTitanActive(1);
  if (figure->GetUnitId() == kLimitedUnitType) player->AddLimitedUnitCount(1);
}

// Must take away exactly what the adding function put in, or the counters drift. The one
// difference is the owner: a figure now owned by player 3 under a charm whose previous owner is
// player 1 is taken from the counters of player 1.
void GdFigureRemoveFromPlayerCounts(CGdFigure* figure) {
  if (figure->GetCharmed()) return;
  uint32_t owner = figure->GetOwner();
  // The later charm wins.
  for (uint32_t charmId : {CGdSpellCharm::kSpellCharm, CGdSpellCharm::kSpellCharmLater}) {
    if (!figure->HasSpell(charmId)) continue;
    // If the spell entity is not a charm of this class, the cast gives null and the owner found so
    // far stands.
    const auto* charm =
        dynamic_cast<const CGdSpellCharm*>(GetGdIdAdministration()->GetEntity(figure->GetSpellEntityId(charmId)));
    if (charm) owner = charm->GetPrevOwner();
  }
  if (!IsCounted(*figure, owner)) return;
  CGdPlayerBase* player = GdGetPlayerById(owner);
  if (!player) return;
  if (figure->GetTask() == CGdFigure::kTaskWorker) {
    player->DecreaseWorkerCount(1);
    return;
  }
  player->DecreaseWarriorCount(UnitSlots(*figure));
  if (figure->IsSpecialUnitType()) player->SetTitanActive(0);
  if (figure->GetUnitId() == kLimitedUnitType) player->RemoveLimitedUnitCount(1);
}
