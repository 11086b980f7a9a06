/*
 * Keeps the point to which a building sends its units and tells listeners when it moves. A new
 * aspect takes the point from the building's record, a savegame restores the stored one, and
 * SetRallyPoint is the way by which later changes reach both the point and the listeners.
 * CheckRallyPoint repairs a point that lies off the path grid by going through that same setter.
 */
#include "gd/aspect/GdAspectRallyPoint.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTerrain.h"
#include "gd/entity/GdVectorIO.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "res/ResBuildingBase.h"
#include "res/ResBuildingRTS.h"

CGdAspectRallyPoint::CGdAspectRallyPoint(CGdEntity* building) : CGdAspect(building, kGdAspectTypeRallyPoint) {
  // The listener list is still empty here, so the notification inside SetRallyPoint reaches
  // nobody; a listener added later must read the starting point itself.
  SetToLocator();
}

CGdAspectRallyPoint::CGdAspectRallyPoint(CGdEntity* building, CBaseStreamInputSeekable& in, uint32_t mode,
                                         CGdListenerLoadSaveLoad* load)
    : CGdAspect(building, kGdAspectTypeRallyPoint, in, mode, load) {
  // Save writes nothing past the base record in these modes, so reading on would eat bytes that
  // belong to whatever follows in the stream.
  if (!SavesBody(mode)) {
    SetToLocator();
    return;
  }
  if (StreamRead<uint8_t>(in) != kVersion) throw std::runtime_error("CGdAspectRallyPoint: save-file wrong version!");
  m_point = GdReadVector(in);
  if (load) load->ReadSourcePointer(&m_listeners, "CGdAspectRallyPoint::Constructor");
}

void CGdAspectRallyPoint::SetToLocator() {
  const auto* building = dynamic_cast<const CGdBuilding*>(GetOwner());
  const CResBuildingBase* record = building ? building->GetRecordRTS() : nullptr;
  // Without a building or a record the point keeps its default value and no height is looked up.
  if (!record) return;
  const CResBuildingBase::Transform rally = record->GetRallyPoint();
  // Elements 9 to 11 serve as a position in the building's own space, which its transform turns
  // into a world position. Only x and z are kept, since SetRallyPoint takes the height from the
  // terrain.
  const CGeoVector3 p = building->GetTransform().TransformPoint(CGeoVector3(rally[9], rally[10], rally[11]));
  SetRallyPoint(p.x, p.z);
}

void CGdAspectRallyPoint::SetRallyPoint(float x, float z) {
  m_point = CGeoVector3(x, GdTerrainHeightAt(x, z), z);
  // The point is stored first, so a listener that calls GetRallyPoint() sees the same value as the
  // one passed to it.
  m_listeners.Notify([this](CGdAspectRallyPointListener& l) { l.OnRallyPointChanged(this, m_point); });
}

bool CGdAspectRallyPoint::CheckRallyPoint() {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const IGdPathGrid* grid = GetGdPathGrid();
  // Any sector but 0 counts as good. A missing registry or path grid also answers true, because
  // the point can't be judged then.
  if (!registry || !registry->EntityExists(GetOwnerRef().id) || !grid || grid->GetSector(m_point) != 0) return true;
  CDbgLogger* log = CDbgLogger::Instance();
  log->LogFormatted(kLogInfo, "GD",
                    "[%i] CGdAspectUnitProductionBase::CheckRallyPoint: position not valid! getting new one... (New "
                    "x, y: %.2f, %.2f)",
                    static_cast<int>(GdCurrentStep()), static_cast<double>(m_point.x), static_cast<double>(m_point.y));
  SGdPoint2 spot;
  if (FindFreeSpotForUnitType({m_point.x, m_point.z}, 0, {0.0f, kSearchRadius}, 1, 0.0f, false, spot, true)) {
    // The ground point is two-dimensional, so its y is the world's z. When no spot is found the
    // old point stays, yet the result is still false.
    SetRallyPoint(spot.x, spot.y);
  }
  log->LogFormatted(kLogInfo, "GD",
                    "[%i] CGdAspectUnitProductionBase::CheckRallyPoint: new position set to: (New x, y: %.2f, %.2f)",
                    static_cast<int>(GdCurrentStep()), static_cast<double>(m_point.x), static_cast<double>(m_point.y));
  return false;
}

void CGdAspectRallyPoint::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  GdWriteVector(out, m_point);
  if (!save) return;
  // The list is announced as a source before its links, each of which names that source; the
  // loading constructor registers the same list through ReadSourcePointer.
  save->SaveSourceInfo(&m_listeners, "CGdAspectRallyPoint::Save");
  for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, "CGdAspectRallyPoint::Save");
}

void CGdAspectRallyPoint::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  GdWriteVector(out, m_point);
}

void CGdAspectRallyPoint::Dump(CBaseStreamTextOutput& out) {
  out.Write("# CGdAspectRallyPoint #\n");
  CGdAspect::Dump(out);
  GdDumpLine(out, "RallyPoint x, y, z", GdFormatVector(m_point));
  GdDumpLine(out, "RallyPoint x, y, z", GdFormatVectorBits(m_point));
  out.Write("# \\CGdAspectRallyPoint #\n");
}
