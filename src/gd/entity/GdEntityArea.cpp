/*
 * Implements two round areas of the map, each a centre and a radius: one carries a name and
 * settings for defence, the other answers whether a point lies within it. Both build on the
 * positioned entity, whose part comes first in records, checksums and dumps, followed by their own
 * fields. Reading a record and SetRadius both derive the bounding box from the radius, while
 * SetPosition puts the centre on the ground.
 */
#include "gd/entity/GdEntityArea.h"

#include <stdexcept>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdTerrain.h"

namespace {
// The height passed in is dropped and replaced by that of the terrain at x and z. Only SetPosition
// uses this; the constructors hand their position on as given.
CGeoVector3 OnTerrain(const CGeoVector3& p) { return {p.x, GdTerrainHeightAt(p.x, p.z), p.z}; }

CGdTarget AreaTarget(const CGdEntityPositioned& area) {
  CGdTarget target;
  target.InitEntity(area.GetCategory(), area.GetId(), area.GetWorldPosition().x, area.GetWorldPosition().z);
  return target;
}
}  // namespace

// A cube around the origin: radius 5 spans -5 to 5 on each axis. It encloses the circle, so its
// corners lie outside the area.
CGeoBox GdAreaBox(float radius) { return CGeoBox(-radius, -radius, -radius, radius, radius, radius); }

// --- defence area -------------------------------------------------------------------

CGdEntityAreaDefense::CGdEntityAreaDefense(const CGeoVector3& position, float radius, const std::string& name)
    : CGdEntityPositioned(kGdCategoryAreaDefense, 0, position, 0.0f), m_radius(radius), m_name(name) {}

// An error thrown here, unlike one in the base constructor, does run the base destructors, since
// the base part is already complete.
CGdEntityAreaDefense::CGdEntityAreaDefense(CBaseStreamInputSeekable& in, uint32_t mode,
                                           CGdListenerLoadSaveLoad* load)
    : CGdEntityPositioned(kGdCategoryAreaDefense, 0, in, mode, load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  const bool map = mode == kGdModeMap;
  // Savegame version 1 holds what map version 2 holds.
  const uint8_t form = map ? version : static_cast<uint8_t>(version + 1);
  if ((map && (version < 1 || version > 3)) || (!map && version != 1 && version != 2)) {
    throw std::runtime_error(map ? "CGdEntityAreaDefense::CGdEntityAreaDefense: mapfile: wrong version!"
                                 : "CGdEntityAreaDefense::CGdEntityAreaDefense: savefile: wrong version!");
  }
  m_radius = StreamRead<float>(in);
  StreamReadString(in, m_name);
  if (form == 3) {
    m_troupsize = StreamRead<uint32_t>(in);
    m_tower = StreamRead<uint32_t>(in);
  }
  // Read after the form 3 fields, because the priority stands last in both layouts. Fields an
  // older form lacks keep their defaults.
  if (form >= 2) m_priority = StreamRead<uint32_t>(in);
  SetBoundingBox(GdAreaBox(m_radius));
}

// Radius and box have to change together, so the radius should not be set past this method.
void CGdEntityAreaDefense::SetRadius(float radius) {
  m_radius = radius;
  SetBoundingBox(GdAreaBox(radius));
}

void CGdEntityAreaDefense::SetPosition(const CGeoVector3& position) {
  CGdEntityPositioned::SetPosition(OnTerrain(position));
}

CGdTarget CGdEntityAreaDefense::GetTarget() const { return AreaTarget(*this); }

// Writes the layout of form 3, which the version bytes in Save must match. ComputeChecksum uses it
// too, so even a changed name gives another checksum.
void CGdEntityAreaDefense::WriteFields(CBaseStreamOutput& out) const {
  StreamWrite<float>(out, m_radius);
  StreamWriteString(out, m_name);
  StreamWrite<uint32_t>(out, m_troupsize);
  StreamWrite<uint32_t>(out, m_tower);
  StreamWrite<uint32_t>(out, m_priority);
}

void CGdEntityAreaDefense::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntityPositioned::Save(out, mode, save);
  // The modes count their versions separately; a new field needs both raised and the form mapping
  // in the reading constructor adjusted.
  StreamWrite<uint8_t>(out, mode == kGdModeMap ? kMapVersion : kSaveVersion);
  WriteFields(out);
}

void CGdEntityAreaDefense::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntityPositioned::ComputeChecksum(out);
  WriteFields(out);
}

void CGdEntityAreaDefense::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // A virtual call, so the value covers the positioned base and the fields of this class.
  ComputeChecksum(crc);
  out.Write("# CGdEntityAreaDefense #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdEntityPositioned::DumpDesync(out);
  GdDumpLine(out, "Radius", m_radius);
  GdDumpLine(out, "Name", m_name);
  GdDumpLine(out, "Troupsize", m_troupsize);
  GdDumpLine(out, "Tower y/n", m_tower);
  GdDumpLine(out, "Priority", m_priority);
  out.Write("# \\CGdEntityAreaDefense #\n");
}

// --- no-build area --------------------------------------------------------------------

CGdEntityAreaNoBuild::CGdEntityAreaNoBuild(const CGeoVector3& position, float radius)
    : CGdEntityPositioned(kGdCategoryAreaNoBuild, 0, position, 0.0f, GdAreaBox(radius)), m_radius(radius) {}

CGdEntityAreaNoBuild::CGdEntityAreaNoBuild(CBaseStreamInputSeekable& in, uint32_t mode,
                                           CGdListenerLoadSaveLoad* load)
    : CGdEntityPositioned(kGdCategoryAreaNoBuild, 0, in, mode, load) {
  // Both modes share one version number here; the mode only selects the error text.
  if (StreamRead<uint8_t>(in) != kVersion) {
    throw std::runtime_error(mode == kGdModeMap ? "CGdEntityAreaNoBuild::CGdEntityAreaNoBuild: mapfile: wrong version!"
                                                : "CGdEntityAreaNoBuild::CGdEntityAreaNoBuild: savefile: wrong version!");
  }
  m_radius = StreamRead<float>(in);
  SetBoundingBox(GdAreaBox(m_radius));
}

void CGdEntityAreaNoBuild::SetRadius(float radius) {
  m_radius = radius;
  SetBoundingBox(GdAreaBox(radius));
}

// Measured on the ground plane, without height, and by squares to spare the root. The edge is
// outside: with radius 5 an offset of 3 and 4 gives 25 < 25, false, while 3 and 3 gives 18 < 25,
// true. A radius of 0 contains nothing.
bool CGdEntityAreaNoBuild::Contains(float x, float z) const {
  const float dx = x - GetWorldPosition().x;
  const float dz = z - GetWorldPosition().z;
  return dx * dx + dz * dz < m_radius * m_radius;
}

void CGdEntityAreaNoBuild::SetPosition(const CGeoVector3& position) {
  CGdEntityPositioned::SetPosition(OnTerrain(position));
}

CGdTarget CGdEntityAreaNoBuild::GetTarget() const { return AreaTarget(*this); }

// Map files and savegames get the same fields from this class; only the base part depends on the
// mode.
void CGdEntityAreaNoBuild::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntityPositioned::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<float>(out, m_radius);
}

// The radius is written after the base part, as in Save, but without the version byte.
void CGdEntityAreaNoBuild::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntityPositioned::ComputeChecksum(out);
  StreamWrite<float>(out, m_radius);
}

void CGdEntityAreaNoBuild::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  ComputeChecksum(crc);
  out.Write("# CGdEntityAreaNoBuild #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdEntityPositioned::DumpDesync(out);
  GdDumpLine(out, "Radius", m_radius);
  out.Write("# \\CGdEntityAreaNoBuild #\n");
}
