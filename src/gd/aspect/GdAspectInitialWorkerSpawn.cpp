/*
 * Places a main building's first workers once and then deletes itself. The amount comes from the
 * constructor or a record; Start turns the building type into a unit through WorkerUnitOf, looks
 * for a free spot for each worker and creates the figures for the building's owner.
 */
#include "gd/aspect/GdAspectInitialWorkerSpawn.h"

#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/world/GdFreeSpot.h"
#include "res/ResMain.h"

CGdAspectInitialWorkerSpawn::CGdAspectInitialWorkerSpawn(CGdEntity* building, uint16_t workerAmount)
    : CGdAspect(building, kGdAspectTypeInitialWorkerSpawn), m_workerAmount(workerAmount) {}

CGdAspectInitialWorkerSpawn::CGdAspectInitialWorkerSpawn(CGdEntity* building, CBaseStreamInputSeekable& in,
                                                         uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdAspect(building, kGdAspectTypeInitialWorkerSpawn, in, mode, load) {
  // The version numbers of the two modes are independent: 1 is the current savegame version but an
  // older map version. Both are followed directly by the amount.
  const uint8_t version = StreamRead<uint8_t>(in);
  if (mode == kGdModeSavegame) {
    if (version != kSaveVersion) throw std::runtime_error("CGdAspectInitialWorkerSpwan: save-game wrong version!");
  } else if (version == 2) {
    // Read just to move past it; otherwise the amount would be taken from the first two bytes of
    // this value.
    StreamRead<uint32_t>(in);
  } else if (version != 1 && version != 3) {
    throw std::runtime_error("CGdAspectInitialWorkerSpwan: map-file wrong version!");
  }
  m_workerAmount = StreamRead<uint16_t>(in);
}

void CGdAspectInitialWorkerSpawn::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  StreamWrite<uint8_t>(out, mode == kGdModeSavegame ? kSaveVersion : kMapVersion);
  StreamWrite<uint16_t>(out, m_workerAmount);
}

void CGdAspectInitialWorkerSpawn::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<uint16_t>(out, m_workerAmount);
}

void CGdAspectInitialWorkerSpawn::Dump(CBaseStreamTextOutput& out) {
  out.Write("# CGdAspectInitialWorkerSpawn #\n");
  CGdAspect::Dump(out);
  GdDumpLine(out, "WorkerAmount", static_cast<uint32_t>(m_workerAmount));
  out.Write("# \\CGdAspectInitialWorkerSpawn #\n");
}

uint32_t CGdAspectInitialWorkerSpawn::WorkerUnitOf(uint16_t buildingType) {
  static constexpr std::pair<uint16_t, uint32_t> kWorkers[] = {{131, 69},  {147, 82},  {163, 83}, {168, 125},
                                                               {177, 126}, {191, 158}, {205, 188}};
  // Building type 147, for example, gives unit 82. A type not in the table falls through to 0,
  // which makes Start place nobody.
  for (const auto& [type, unit] : kWorkers) {
    if (type == buildingType) return unit;
  }
  return 0;
}

void CGdAspectInitialWorkerSpawn::Start() {
  auto* building = dynamic_cast<CGdBuilding*>(GetOwner());
  const CResBuildingBase* record = building ? building->GetRecord() : nullptr;
  const uint32_t unit = building ? WorkerUnitOf(building->GetTypeId()) : 0;
  const CResMain& data = *CResMain::Instance();
  if (record && unit != 0 && data.UnitExistsRTS(unit)) {
    const CResUnitRTS& worker = data.UnitGetRTS(unit);
    // The spawn locator's offset, not turned with the building.
    const CResBuildingBase::Transform spawn = record->GetSpawnPosition();
    // Elements 9 and 11 of the transform are used as the x and z offsets. The 2D point carries the
    // world's z in its y, which is why spot.y goes into info.z below.
    const SGdPoint2 centre{building->GetPosition().x + spawn[9], building->GetPosition().z + spawn[11]};
    for (uint16_t i = 0; i < m_workerAmount; ++i) {
      SGdPoint2 spot;
      // A worker that finds no spot within the radius is skipped and not tried again, so fewer
      // than m_workerAmount may appear.
      if (!FindFreeSpotForUnitType(centre, 0, {0.0f, kSpawnRadius}, worker.GetSizeClass(), 0.0f, false, spot, true)) {
        continue;
      }
      CGdPlayerBase* owner = GdGetPlayerById(building->GetOwner());
      if (!owner) continue;
      SGdFigureCreateInfo info;
      info.x = spot.x;
      info.z = spot.y;
      info.owner = owner->GetId();
      info.unit = &worker;
      info.task = CGdFigure::kTaskWorker;
      info.team = owner->GetTeam();
      if (CGdFigure* figure = CreateGdFigure(info)) figure->NotifyFigurePlaced(1, 1);
    }
  }
  // Reached on every normal path, also when no worker could be placed, so there is no second
  // attempt. The aspect must therefore have been created with new.
  delete this;
}
