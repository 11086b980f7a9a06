/*
 * Hands a named bundle of buildings, figures and goods to a player, and reads and writes the kit
 * entity that stands for it. A kit stores its goods and the start-workers value itself, but holds
 * no list of members: TransferPlayerKit finds the kit by its script tag, then walks the registry's
 * buildings and figures for those whose kit aspect carries the same name. Members change owner and
 * lose that aspect, the goods are added to the player, and the kit is deleted last. Save and the
 * loading constructor must keep the same field order.
 */
#include "gd/entity/GdPlayerKit.h"

#include <algorithm>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"

namespace {
// One byte for the good and two for the amount, as Save writes them.
constexpr uint32_t kPlayerKitGoodBytes = 3;
}  // namespace

// No field keeps the name: it lives in the tag aspect, where GetName looks it up.
CGdPlayerKit::CGdPlayerKit(const std::string& name) : CGdEntity(kGdCategoryPlayerKit, 0) {
  new CGdAspectNPCTag(this, name);
}

CGdPlayerKit::CGdPlayerKit(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntity(kGdCategoryPlayerKit, 0, in, mode, load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // Savegames and maps number their versions separately. A savegame record of version 1 holds
  // goods and start workers, while a map record of version 1 holds neither.
  if (mode == kGdModeSavegame) {
    if (version != kSaveVersion) throw std::runtime_error("CGdPlayerKit::CGdPlayerKit: savegame: wrong version!");
    ReadGoods(in);
    m_startWorkers = StreamRead<uint32_t>(in);
    return;
  }
  if (version < 1 || version > kMapVersion) {
    throw std::runtime_error("CGdPlayerKit::CGdPlayerKit: mapfile: wrong version!");
  }
  if (version >= 2) ReadGoods(in);
  if (version >= 3) m_startWorkers = StreamRead<uint32_t>(in);
}

void CGdPlayerKit::ReadGoods(CBaseStreamInput& in) {
  const uint8_t count = StreamRead<uint8_t>(in);
  // Checked before reserving and reading, so a short stream is met before any entry is read: a
  // count of 4 asks for 12 more bytes.
  StreamCheckRemaining(in, uint64_t(count) * kPlayerKitGoodBytes);
  m_goods.reserve(count);
  for (uint8_t i = 0; i < count; ++i) {
    SGood g;
    g.good = StreamRead<uint8_t>(in);
    g.amount = StreamRead<uint16_t>(in);
    m_goods.push_back(g);
  }
}

CGdPlayerKit* CGdPlayerKit::Create(const std::string& name) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) throw std::logic_error("CGdPlayerKit::Create: no running game");
  auto* kit = new CGdPlayerKit(name);
  // The constructor leaves registration to its caller. The registry is tested before the kit is
  // allocated, so a failed Create leaves nothing behind.
  registry->RegisterLoadedEntity(kit);
  return kit;
}

// Both modes write the same layout and differ only in the version byte. After the base entity's
// data, a kit with two goods takes 1 + 1 + 2 * 3 + 4 = 12 bytes.
void CGdPlayerKit::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntity::Save(out, mode, save);
  StreamWrite<uint8_t>(out, mode == kGdModeSavegame ? kSaveVersion : kMapVersion);
  // The count is a byte: a longer list keeps its first 255 entries rather
  // than a record that reads back misaligned.
  const size_t count = std::min(m_goods.size(), kMaxGoods);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_goods[i].good));
    StreamWrite<uint16_t>(out, m_goods[i].amount);
  }
  StreamWrite<uint32_t>(out, m_startWorkers);
}

CGdTarget CGdPlayerKit::GetTarget() const {
  CGdTarget target;
  target.ref.Set(kGdCategoryPlayerKit, 0, GetId());
  return target;
}

std::string CGdPlayerKit::GetName() const {
  const auto* tag = static_cast<const CGdAspectNPCTag*>(GetAspectConst(kGdAspectTypeNPCTag));
  return tag ? tag->GetTag() : std::string();
}

void CGdPlayerKit::RemoveGood(uint32_t good) {
  // AddGood does not merge entries, so a good can occur twice: with (3, 10) and (3, 5), removing
  // good 3 leaves (3, 5). An absent good changes nothing.
  auto it = std::find_if(m_goods.begin(), m_goods.end(), [good](const SGood& g) { return g.good == good; });
  if (it != m_goods.end()) m_goods.erase(it);
}

// ---------------------------------------------------------------------------

namespace {
// The entity's kit aspect, when it names the kit exactly.
bool IsKitMember(const CGdEntity& entity, const std::string& name) {
  const auto* kit = static_cast<const CGdAspectPlayerKit*>(entity.GetAspectConst(kGdAspectTypePlayerKit));
  return kit && entity.IsAlive() && kit->GetName() == name;
}
}  // namespace

void CGdPlayerBase::TransferPlayerKit(const std::string& name, uint32_t refresh) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  // Only a kit: another entity carrying the tag is no bundle to hand over,
  // and must not be deleted below.
  auto* kit = dynamic_cast<CGdPlayerKit*>(registry->GetEntityByScriptTag(name));
  if (!kit) return;
  // Must come before the building loop, which asks GetInitialWorkersStarted again to decide
  // whether each building starts its own spawn.
  if (GetInitialWorkersStarted() == 0 && kit->GetStartWorkers() != 0) StartInitialWorkerSpawn();

  CGdEntityIterator buildings(*registry, kGdCategoryBuilding);
  while (CGdEntity* e = buildings.Next()) {
    auto* building = dynamic_cast<CGdBuilding*>(e);
    if (!building || !IsKitMember(*building, name)) continue;
    const uint16_t type = building->GetTypeId();
    // The old owner is looked up through the building, so this has to happen before SetOwner
    // overwrites it. A building without an owning player skips the removal.
    if (CGdPlayerBase* old = GetPlayerById(building->GetOwner())) old->RemoveBuilding(building->GetId(), type);
    building->SetOwner(GetId());
    building->SetTeam(GetTeam());
    AddBuilding(building->GetId(), type);
    if (refresh) building->UpdateAttributes();
    if (building->HasAspect(kGdAspectTypeInitialWorkerSpawn) && GetInitialWorkersStarted() != 0) {
      building->StartInitialWorkerSpawn();
    }
    if (building->HasAspect(kGdAspectTypeBuildingUpgrade)) building->SetBuildingUpgradePlayer(GetId());
    if (building->HasAspect(kGdAspectTypeUnitUpgrade)) building->SetUnitUpgradePlayer(GetId());
    // Ends the membership, so a later transfer under the same name passes this building by.
    building->DeleteAspect(kGdAspectTypePlayerKit);
  }

  CGdEntityIterator figures(*registry, kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    auto* figure = dynamic_cast<CGdFigure*>(e);
    if (!figure || !IsKitMember(*figure, name)) continue;
    figure->SetOwner(GetId(), 0);
    figure->SetTeam(GetTeam());
    if (refresh) figure->ApplyUnitRecord();
    GdFigureAddToPlayerCounts(figure);
    figure->DeleteAspect(kGdAspectTypePlayerKit);
  }

  for (const CGdPlayerKit::SGood& g : kit->GetGoods()) {
    if (g.amount != 0) AddGood(g.good, g.amount);
  }
  // Last, because the goods above are read from the kit itself.
  delete kit;
}
