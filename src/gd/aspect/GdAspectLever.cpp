/*
 * Holds a lever's type, enabled flag and switch state, and carries a gate's state over to the
 * world. SetSwitchState is where the work happens: for a gate it updates the path grid, the
 * object's blocked flag and bounding box, and the collision aspect together, then tells the
 * object. Loading sets the fields directly and runs none of this.
 */
#include "gd/aspect/GdAspectLever.h"

#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/GeoBox.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdObject.h"
#include "gd/world/GdPathGrid.h"
#include "geo/GeoMesh.h"
#include "res/ResObject.h"

CGdAspectLever::CGdAspectLever(CGdEntity* object, uint32_t leverType)
    : CGdAspect(object, kGdAspectTypeLever), m_type(leverType) {}

CGdAspectLever::CGdAspectLever(CGdEntity* object, CBaseStreamInputSeekable& in, uint32_t mode,
                               CGdListenerLoadSaveLoad* load)
    : CGdAspect(object, kGdAspectTypeLever, in, mode, load), m_type(0) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) GdThrowUnhandledVersion("CGdAspectLever::CGdAspectLever", version, kVersion);
  // The type takes one byte in the record but 32 bits in memory, so only values up to 255 survive
  // saving and loading.
  m_type = StreamRead<uint8_t>(in);
  m_enabled = StreamRead<uint32_t>(in);
  m_state = StreamRead<uint32_t>(in);
}

void CGdAspectLever::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_type));
  StreamWrite<uint32_t>(out, m_enabled);
  StreamWrite<uint32_t>(out, m_state);
}

void CGdAspectLever::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_type));
  StreamWrite<uint32_t>(out, m_enabled);
  StreamWrite<uint32_t>(out, m_state);
}

void CGdAspectLever::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdAspectLever #\n");
  GdDumpLine(out, "Crc", crc);
  CGdAspect::Dump(out);
  GdDumpLine(out, "Type", m_type);
  GdDumpLine(out, "Enabled", static_cast<int32_t>(m_enabled));
  GdDumpLine(out, "SwitchState", static_cast<int32_t>(m_state));
  out.Write("# \\CGdAspectLever #\n");
}

// The flag is set before the object is told, so listeners already see the new value. Unlike
// SetSwitchState, this notifies even when nothing changed.
void CGdAspectLever::Enable() {
  m_enabled = 1;
  if (auto* object = dynamic_cast<CGdObject*>(GetOwner())) object->NotifyLeverEnabled();
}

void CGdAspectLever::Disable() {
  m_enabled = 0;
  if (auto* object = dynamic_cast<CGdObject*>(GetOwner())) object->NotifyLeverDisabled();
}

void CGdAspectLever::SetSwitchState(uint32_t state) {
  const uint32_t previous = m_state;
  m_state = state;
  // The state is stored by now, so an owner that is no map object still keeps it, though nothing
  // else happens.
  if (state == previous) return;
  auto* object = dynamic_cast<CGdObject*>(GetOwner());
  if (!object) return;
  const CResObject* record = object->GetRecord();
  if (m_type == kTypeGate && record) {
    const CGeoMesh* mesh = record->GetModels().GetMainMesh();
    IGdPathGrid* grid = GetGdPathGrid();
    if (state == 0) {
      // Only a shape that is in the grid can leave it.
      if (object->GetPathBlocked() && grid) grid->RemoveBlocker(*object, mesh);
      object->SetPathBlocked(0);
      object->DeleteAspect(kGdAspectTypeCollision);
    } else if (mesh) {
      if (grid) grid->AddBlocker(*object, mesh, nullptr);
      object->SetPathBlocked(1);
      object->SetBoundingBox(mesh->GetBoundingBox());
      // The mesh's box is in the object's own space and has to be transformed to find figures
      // standing where the gate closes.
      CGdFigureToolBox::MoveStuckFigures(BoundingBoxTransform(mesh->GetBoundingBox(), object->GetTransform()));
      // The old collision aspect goes before the new one is made, so the object does not hold two.
      // The bounding box must already be set, because its top is passed to the new aspect.
      object->DeleteAspect(kGdAspectTypeCollision);
      new CGdAspectCollisionMesh(object, object->GetBoundingBoxTop(), mesh, record->GetModels().GetMainShape1());
    }
  }
  // Sent last, so listeners find grid and collision up to date. Plain switches, and gates without
  // a record or mesh, come here too.
  object->NotifyLeverSwitched();
}
