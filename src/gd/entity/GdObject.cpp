/*
 * Places map objects in the world: the type selects a resource record, whose flags and models
 * decide the aspects, bounding box and path-grid shape. Whether built from values or from a
 * stream, an object ends in SetupObject, which needs m_type to be set already. Later changes of
 * position, height offset or scale take the shape out of the path grid and put it back, guarded by
 * m_pathBlocked. Save and ReadBlock share one field order, and lever, portal, scale and
 * destruction events go out through m_listeners.
 */
#include "gd/entity/GdObject.h"

#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectLever.h"
#include "gd/aspect/GdAspectPortal.h"
#include "gd/aspect/GdAspectTravelStone.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTerrain.h"
#include "gd/world/GdPathGrid.h"
#include "geo/GeoMesh.h"
#include "res/ResMain.h"

namespace {
// Without a shape an object is a small box.
const CGeoBox kShapelessBox(-0.5f, 0.0f, -0.5f, 0.5f, 0.5f, 0.5f);

// The result points at the table's own entry, so the caller must not free it. An unknown type
// gives null.
const CResObject* ObjectRecord(uint32_t type) {
  const auto& table = CResMain::Instance()->GetObjectTable();
  const auto it = table.find(type);
  return it == table.end() ? nullptr : &it->second;
}

// A type without a record would be looked up, and fault, on every use.
void RequireRecord(uint32_t category, uint32_t type) {
  const CResMain& data = *CResMain::Instance();
  const bool known = category == kGdCategoryObjectResource ? data.ResourceExists(type) : ObjectRecord(type) != nullptr;
  if (known) return;
  throw std::runtime_error(std::string(category == kGdCategoryObjectResource ? "CGdObjectResource" : "CGdObject") +
                           "::CGdObject: unknown type (Type: " + std::to_string(type) + ")");
}

// An object that already has the aspect, as one read from a stream may, is left alone, so
// SetupObject can run after loading without adding a second.
void CreateRoleAspect(CGdEntity* object, uint16_t type) {
  if (object->HasAspect(type)) return;
  if (type == kGdAspectTypePortal) new CGdAspectPortal(object);
  if (type == kGdAspectTypeTravelStone) new CGdAspectTravelStone(object);
}
}  // namespace

CGdObject::CGdObject(uint32_t category, uint32_t type, const CGeoVector3& position, float yaw)
    : CGdEntityPositioned(category, 0, position, yaw), m_type(type) {
  // The height is settled first, so that SetupObject enters the shape into the path grid at the
  // final position.
  PlaceOnGround(GetWorldPosition());
  SetupObject();
}

CGdObject::CGdObject(uint32_t type, const CGeoVector3& position, float yaw)
    : CGdObject(kGdCategoryObject, type, position, yaw) {}

// Keeps the position exactly as the base class read it, while the constructor below works out the
// height anew from the terrain.
CGdObject::CGdObject(uint32_t category, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntityPositioned(category, 0, in, mode, load) {
  ReadBlock(in, mode, load);
  // Must come before SetupObject. A throw here leaves the constructor unfinished, so ~CGdObject
  // does not run and only the bases and members are destroyed.
  RequireRecord(category, m_type);
  SetupObject();
}

CGdObject::CGdObject(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntityPositioned(kGdCategoryObject, 0, in, mode, load) {
  ReadBlock(in, mode, load);
  RequireRecord(kGdCategoryObject, m_type);
  // Has to follow ReadBlock, because the height is the terrain plus the m_heightDelta just read.
  PlaceOnGround(GetWorldPosition());
  SetupObject();
}

CGdObject::~CGdObject() {
  // Any derived part is already gone at this point, so virtual calls a listener makes on the
  // object end at CGdObject.
  m_listeners.Notify([this](CGdObjectListener& l) { l.OnObjectDestroyed(this); });
  if (GetCategory() == kGdCategoryObject && m_pathBlocked) {
    if (IGdPathGrid* grid = GetGdPathGrid()) grid->RemoveBlocker(*this, m_collisionMesh);
  }
  m_listeners.Clear();
}

void CGdObject::ReadBlock(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (mode == kGdModeSavegame) {
    if (version != kSaveVersion) throw std::runtime_error("CGdObject::CGdObject: savefile: wrong version!");
    m_type = StreamRead<uint32_t>(in);
    m_heightDelta = StreamRead<float>(in);
    m_scale = StreamRead<float>(in);
    // Counterpart of SaveSourceInfo in Save, and so kept at the same place, after the scale.
    if (load) load->ReadSourcePointer(&m_listeners, "CGdObject::CreateFromStream");
    return;
  }
  // Older map layouts are shorter: version 3 has no scale, version 2 only the type, version 1 the
  // type in 16 bits. Fields a version lacks keep the values they had before the read.
  switch (version) {
    case 4:
    case 3:
      m_type = StreamRead<uint32_t>(in);
      m_heightDelta = StreamRead<float>(in);
      if (version == 4) m_scale = StreamRead<float>(in);
      break;
    case 2:
      m_type = StreamRead<uint32_t>(in);
      break;
    case 1:
      m_type = StreamRead<uint16_t>(in);
      break;
    default:
      throw std::runtime_error("CGdObject::CGdObject: mapfile: wrong version!");
  }
}

const CResObject* CGdObject::GetRecord() const { return ObjectRecord(m_type); }

void CGdObject::SetupObject() {
  if (GetCategory() != kGdCategoryObject) return;
  const CResObject* record = GetRecord();
  // The constructors that take a position do not check the type, so an object without a record can
  // get here; it stays without aspects and shape.
  if (!record) return;
  const uint8_t flags = record->GetObjectFlags();
  // Decides whether the object gets a shape below: 1 unless it is a gate, which puts its switch
  // state here.
  uint32_t block = 1;
  // A lever that is already there wins over the record's flags, so a loaded gate keeps its own
  // state. Without one, the switch flag is tested before the gate flag and a record with both
  // becomes a switch.
  if (auto* lever = static_cast<CGdAspectLever*>(GetAspect(kGdAspectTypeLever))) {
    if (lever->GetLeverType() == CGdAspectLever::kTypeGate) {
      block = lever->GetSwitchState();
      m_pathBlocked = block;
    }
  } else if (flags & kRecordSwitch) {
    new CGdAspectLever(this, CGdAspectLever::kTypeSwitch);
  } else if (flags & kRecordGate) {
    block = (new CGdAspectLever(this, CGdAspectLever::kTypeGate))->GetSwitchState();
    m_pathBlocked = block;
  }
  if (flags & kRecordPortal) CreateRoleAspect(this, kGdAspectTypePortal);
  if (flags & kRecordTravelStone) CreateRoleAspect(this, kGdAspectTypeTravelStone);
  m_collisionMesh = record->GetModels().GetMainMesh();
  // A gate in state 0 stops here, with its mesh remembered but no box, blocker or collision
  // aspect.
  if (block == 0) return;
  if (!m_collisionMesh) {
    SetBoundingBox(kShapelessBox);
    return;
  }
  if (IGdPathGrid* grid = GetGdPathGrid()) grid->AddBlocker(*this, m_collisionMesh, nullptr);
  // From now on PlaceOnGround, SetScale and the destructor know there is a shape to take out of
  // the grid.
  m_pathBlocked = 1;
  if (const CGeoOBBTree* tree = record->GetModels().GetMainShape1()) {
    // The box comes first because the aspect is built with GetBoundingBoxTop(). A mesh without a
    // tree still blocks paths but gets neither.
    SetBoundingBox(m_collisionMesh->GetBoundingBox());
    new CGdAspectCollisionMesh(this, GetBoundingBoxTop(), m_collisionMesh, tree);
  }
}

void CGdObject::SetPosition(const CGeoVector3& position) { PlaceOnGround(position); }

// Only x and z of the argument count. The shape leaves the grid before the move, while the object
// still stands where it was entered, and returns afterwards.
void CGdObject::PlaceOnGround(const CGeoVector3& position) {
  IGdPathGrid* grid = GetGdPathGrid();
  if (m_pathBlocked && grid) grid->RemoveBlocker(*this, m_collisionMesh);
  const float ground = GdTerrainHeightAt(position.x, position.z);
  float y = m_heightDelta + ground;
  if (!(y > 0.0f)) y = 0.0f;
  // Keeps the offset in line with the clamped height. With ground 3 and offset -5, y would be -2,
  // so it becomes 0 and the offset -3.
  if (y == 0.0f) m_heightDelta = -ground;
  // Calls the base version by name: this class's SetPosition leads back here and would recurse
  // without end.
  CGdEntityPositioned::SetPosition(CGeoVector3(position.x, y, position.z));
  if (m_pathBlocked && grid) grid->AddBlocker(*this, m_collisionMesh, nullptr);
}

CGeoTransform CGdObject::GetTransform() const {
  CGeoTransform t = CGdEntityPositioned::GetTransform();
  // The scale goes into the rotation part only, so the object grows around its own origin and its
  // position stays put.
  if (m_scale != 1.0f) {
    for (auto& row : t.rotation.m) {
      for (float& v : row) v *= m_scale;
    }
  }
  return t;
}

void CGdObject::SetHeightDelta(float delta) {
  m_heightDelta = delta;
  // Placing again applies the new offset, and may replace it when the height is clamped at 0.
  SetPosition(GetWorldPosition());
}

void CGdObject::SetScale(float scale) {
  // The blocked area follows the scale: the shape leaves the grid at the old
  // one and comes back at the new.
  IGdPathGrid* grid = GetGdPathGrid();
  if (m_pathBlocked && grid) grid->RemoveBlocker(*this, m_collisionMesh);
  m_scale = scale;
  if (m_pathBlocked && grid) grid->AddBlocker(*this, m_collisionMesh, nullptr);
  // Sent last, so listeners find the new scale set and the grid already updated.
  m_listeners.Notify([this](CGdObjectListener& l) { l.OnScaleChanged(this); });
}

CGdTarget CGdObject::GetTarget() const {
  CGdTarget target;
  target.InitEntity(GetCategory(), GetId(), GetWorldPosition().x, GetWorldPosition().z);
  return target;
}

// The listener enters two lists, the base class's and this one. RemoveListener must leave both, or
// one would keep a pointer to a listener that may be gone.
void CGdObject::AddListener(CGdObjectListener* listener, const char* tag) {
  CGdEntityPositioned::AddListener(listener, tag);
  m_listeners.Add(listener, tag);
}

void CGdObject::RemoveListener(CGdObjectListener* listener) {
  CGdEntityPositioned::RemoveListener(listener);
  m_listeners.Remove(listener);
}

// Only passes the event on; no lever or portal state changes here or in the four notifications
// below.
void CGdObject::NotifyLeverEnabled() {
  m_listeners.Notify([this](CGdObjectListener& l) { l.OnLeverEnabled(this); });
}
void CGdObject::NotifyLeverDisabled() {
  m_listeners.Notify([this](CGdObjectListener& l) { l.OnLeverDisabled(this); });
}
void CGdObject::NotifyLeverSwitched() {
  m_listeners.Notify([this](CGdObjectListener& l) { l.OnLeverSwitched(this); });
}
void CGdObject::NotifyPortalEnabled() {
  m_listeners.Notify([this](CGdObjectListener& l) { l.OnPortalEnabled(this); });
}
void CGdObject::NotifyPortalDisabled() {
  m_listeners.Notify([this](CGdObjectListener& l) { l.OnPortalDisabled(this); });
}

void CGdObject::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntityPositioned::Save(out, mode, save);
  const bool savegame = mode == kGdModeSavegame;
  // Both modes write the same fields, scale included, which ReadBlock takes from a map only under
  // version 4. m_pathBlocked is not written, as SetupObject works it out again.
  StreamWrite<uint8_t>(out, savegame ? kSaveVersion : kMapVersion);
  StreamWrite<uint32_t>(out, m_type);
  StreamWrite<float>(out, m_heightDelta);
  StreamWrite<float>(out, m_scale);
  if (!savegame || !save) return;
  save->SaveSourceInfo(&m_listeners, "CGdObject::Save");
  for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, "CGdObject::Save");
}

// Order and widths feed the checksum, so changing either changes the checksum of every object.
void CGdObject::WriteObjectFields(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_type);
  StreamWrite<float>(out, m_heightDelta);
  StreamWrite<uint32_t>(out, m_pathBlocked);
  StreamWrite<float>(out, m_scale);
}

void CGdObject::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntityPositioned::ComputeChecksum(out);
  WriteObjectFields(out);
}

void CGdObject::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // The checksum object serves as the output stream: the fields are written into it as into a
  // file, and GetValue gives the result.
  ComputeChecksum(crc);  // a deposit's whole checksum
  out.Write("# CGdObject #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdEntityPositioned::DumpDesync(out);
  GdDumpLine(out, "Type", m_type);
  GdDumpLine(out, "PathBlocked", m_pathBlocked);
  GdDumpLine(out, "HeightDelta", m_heightDelta);
  GdDumpLine(out, "Scale", m_scale);
  out.Write("# \\CGdObject #\n");
}

// Compares the stone's target map, regardless of letter case. Objects are visited by ascending id,
// so the lowest id wins when several match; null when none does or there is no registry.
CGdObject* CGdObject::FindTravelStoneByName(const std::string& name) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  const std::string wanted = StringToUpper(name);
  CGdEntityIterator it(*registry, kGdCategoryObject);
  while (CGdEntity* e = it.Next()) {
    const auto* stone = static_cast<const CGdAspectTravelStone*>(e->GetAspect(kGdAspectTypeTravelStone));
    if (stone && StringToUpper(stone->GetTargetMap()) == wanted) return static_cast<CGdObject*>(e);
  }
  return nullptr;
}
