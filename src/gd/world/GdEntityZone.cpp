/*
 * Gives the zone entities their shape, their containment test and their stream records. A loading
 * constructor runs in record order: the positioned base reads its part, the zone class reads and
 * checks its own version byte, ReadShape takes the shape, and the remaining fields follow as that
 * version laid them out. Save writes the same sequence in the current layout, so an older record
 * is upgraded once it is saved again. ComputeChecksum feeds the same fields through the same
 * writers but leaves out the version byte, so a change to a writer alters both the file and the
 * checksum.
 */
#include "gd/world/GdEntityZone.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/GeoTransform.h"
#include "gd/entity/GdTarget.h"
#include "gd/entity/GdVectorIO.h"
#include "gd/entity/GdTerrain.h"

namespace {
// A cube around the origin that encloses the circle: radius 5 gives -5 to 5 on each axis.
CGeoBox SphereBox(float r) { return CGeoBox(-r, -r, -r, r, r, r); }

// An unlisted version cannot be read past: what follows would be misread as
// the next record.
[[noreturn]] void ThrowZoneVersion(const char* cls, uint32_t mode, uint32_t version) {
  // A mode other than kGdModeMap is reported as a savefile. A music zone of version 4 in a map
  // gives "CGdEntityMusicZone::CGdEntityMusicZone: mapfile: wrong version! (Version: 4)".
  throw std::runtime_error(std::string(cls) + "::" + cls + ": " + (mode == kGdModeMap ? "mapfile" : "savefile") +
                           ": wrong version! (Version: " + std::to_string(version) + ")");
}
}  // namespace

// --- shape ------------------------------------------------------------------------

CGdEntityZone::CGdEntityZone(uint32_t category, const CGeoVector3& position, const CGeoBox& box)
    : CGdEntityPositioned(category, 0, position, 0.0f, box), m_box(box) {}

// The bounding box comes from the parameter, since m_sphere is not yet initialised while the base
// is being built. m_box keeps its default of one unit per side and is still written with the
// record.
CGdEntityZone::CGdEntityZone(uint32_t category, const CGeoVector3& position, const SGdZoneSphere& sphere)
    : CGdEntityPositioned(category, 0, position, 0.0f, SphereBox(sphere.radius)), m_useSphere(1), m_sphere(sphere) {}

// Reads only the base's part. The version byte of the derived class stands between that and the
// shape, so the derived constructor has to call ReadShape itself once it has checked the version.
CGdEntityZone::CGdEntityZone(uint32_t category, CBaseStreamInputSeekable& in, uint32_t mode,
                             CGdListenerLoadSaveLoad* load)
    : CGdEntityPositioned(category, 0, in, mode, load) {}

// Takes 44 bytes in the order WriteShape puts them. Box and sphere are both present whichever one
// is in use, so neither may be skipped.
void CGdEntityZone::ReadShape(CBaseStreamInputSeekable& in) {
  m_useSphere = StreamRead<uint32_t>(in);
  m_box.min = GdReadVector(in);
  m_box.max = GdReadVector(in);
  m_sphere.radius = StreamRead<float>(in);
  m_sphere.x = StreamRead<float>(in);
  m_sphere.y = StreamRead<float>(in);
  m_sphere.z = StreamRead<float>(in);
  // Must come after all the reads, as it picks the shape by m_useSphere and may rewrite m_box.
  ApplyShape();
}

void CGdEntityZone::ApplyShape() {
  // Any value but 0 selects the circle. The box then stays exactly as it was read, not centred,
  // and is saved that way.
  if (m_useSphere) {
    SetBoundingBox(SphereBox(m_sphere.radius));
    return;
  }
  // The editor stored some boxes absolute: those are centred on the zone in x and z.
  if (m_box.min.x >= 0.0f && m_box.min.z >= 0.0f) {
    // A box from 10 to 30 in x has its centre at 20 and becomes -10 to 10. A box that starts at 0
    // is moved too: 0 to 4 becomes -2 to 2. Heights are left alone. Once centred, a box with any
    // extent has a negative minimum, so loading it again after a save does not shift it a second
    // time.
    const float cx = (m_box.min.x + m_box.max.x) * 0.5f;
    const float cz = (m_box.min.z + m_box.max.z) * 0.5f;
    m_box.min.x -= cx;
    m_box.max.x -= cx;
    m_box.min.z -= cz;
    m_box.max.z -= cz;
  }
  SetBoundingBox(m_box);
}

// Writes the box as ApplyShape left it, so a centred box is stored centred. The checksum is fed
// from here as well.
void CGdEntityZone::WriteShape(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, m_useSphere);
  GdWriteVector(out, m_box.min);
  GdWriteVector(out, m_box.max);
  StreamWrite<float>(out, m_sphere.radius);
  StreamWrite<float>(out, m_sphere.x);
  StreamWrite<float>(out, m_sphere.y);
  StreamWrite<float>(out, m_sphere.z);
}

// Takes the corners as given, in the zone's own frame, without the centring done on loading.
void CGdEntityZone::SetBox(const CGeoVector3& min, const CGeoVector3& max) {
  m_box = CGeoBox(min, max);
  SetBoundingBox(m_box);
}

void CGdEntityZone::SetRadius(float radius) {
  m_sphere.radius = radius;
  SetBoundingBox(SphereBox(radius));
}

// Works on the ground plane only; height plays no part. The edge differs by shape: with radius 5
// and margin 1 a point exactly 6 away is outside the circle, while a local x of 6 is still inside
// a box whose maximum is 5.
bool CGdEntityZone::Contains(float x, float z, float margin) const {
  const CGeoVector3& at = GetWorldPosition();
  if (m_useSphere) {
    // Compares squares, which avoids the square root.
    const float dx = x - at.x, dz = z - at.z;
    const float r = m_sphere.radius + margin;
    return dx * dx + dz * dz < r * r;
  }
  // Moves the point into the zone's frame, so that a turned box is tested along its own axes.
  // Using the zone's own height leaves no vertical offset in the transform.
  const CGeoVector3 local = GetTransform().InverseRigid().TransformPoint(CGeoVector3(x, at.y, z));
  return local.x >= m_box.min.x - margin && local.x <= m_box.max.x + margin && local.z >= m_box.min.z - margin &&
         local.z <= m_box.max.z + margin;
}

CGdTarget CGdEntityZone::GetTarget() const {
  CGdTarget target;
  target.InitEntity(GetCategory(), GetId(), GetWorldPosition().x, GetWorldPosition().z);
  return target;
}

// The height passed in is dropped and replaced by the terrain's. The constructors do not come
// through here and hand their position to the base unchanged.
void CGdEntityZone::SetPosition(const CGeoVector3& position) {
  CGdEntityPositioned::SetPosition({position.x, GdTerrainHeightAt(position.x, position.z), position.z});
}

// --- music zone ----------------------------------------------------------------------

bool SGdMusicSet::Equals(const SGdMusicSet& other) const {
  return DefaultOpening == other.DefaultOpening && AlternativeOpening == other.AlternativeOpening &&
         DefaultLoop == other.DefaultLoop && AlternativeLoop == other.AlternativeLoop;
}

CGdEntityMusicZone::CGdEntityMusicZone(const CGeoVector3& position, const SGdZoneSphere& sphere,
                                       const std::string& opening, const std::string& loop)
    : CGdEntityZone(kGdCategoryMusicZone, position, sphere) {
  // The braces follow the member order of SGdMusicSet, both openings before both loops. Both sets
  // start equal, so the choice between them makes no difference until SetMusicSet is called.
  m_sets[0] = m_sets[1] = {opening, opening, loop, loop};
}

CGdEntityMusicZone::CGdEntityMusicZone(const CGeoVector3& position, const CGeoBox& box, const std::string& opening,
                                       const std::string& loop)
    : CGdEntityZone(kGdCategoryMusicZone, position, box) {
  m_sets[0] = m_sets[1] = {opening, opening, loop, loop};
}

CGdEntityMusicZone::CGdEntityMusicZone(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntityZone(kGdCategoryMusicZone, in, mode, load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 1 || version > kVersion) ThrowZoneVersion("CGdEntityMusicZone", mode, version);
  ReadShape(in);
  // The stream pairs each opening with its loop, unlike the member order of the struct.
  // WriteFields uses this same order.
  auto readSet = [&in](SGdMusicSet& set) {
    StreamReadString(in, set.DefaultOpening);
    StreamReadString(in, set.DefaultLoop);
    StreamReadString(in, set.AlternativeOpening);
    StreamReadString(in, set.AlternativeLoop);
  };
  // Version 3 puts the day window and the chance before the two sets, whereas version 2 puts its
  // window after its single set.
  if (version == 3) {
    m_dayTimeStart = StreamRead<float>(in);
    m_dayTimeEnd = StreamRead<float>(in);
    m_secondSetChance = StreamRead<float>(in);
    readSet(m_sets[0]);
    readSet(m_sets[1]);
    return;
  }
  if (version == 2) {
    readSet(m_sets[0]);
    m_dayTimeStart = StreamRead<float>(in);
    m_dayTimeEnd = StreamRead<float>(in);
  } else {
    // Version 1 has one opening and one loop. They serve as the alternative pair too, and the day
    // window keeps its default of 0 to 1.
    StreamReadString(in, m_sets[0].DefaultOpening);
    StreamReadString(in, m_sets[0].DefaultLoop);
    m_sets[0].AlternativeOpening = m_sets[0].DefaultOpening;
    m_sets[0].AlternativeLoop = m_sets[0].DefaultLoop;
  }
  // Versions 1 and 2 know one set only. Copying it gives the second set valid music, which matters
  // because m_secondSetChance stays at its default of 1.
  m_sets[1] = m_sets[0];
}

// The comparison yields 0 or 1, so no index can leave the array: 257 has the low byte 1 and picks
// the second set, while 2 and 256 pick the first.
const SGdMusicSet& CGdEntityMusicZone::GetMusicSet(uint32_t index) const { return m_sets[(index & 0xFF) == 1]; }

void CGdEntityMusicZone::SetMusicSet(uint32_t index, const SGdMusicSet& set) { m_sets[(index & 0xFF) == 1] = set; }

// The version 3 layout after the version byte; it has to match the version 3 branch of the loading
// constructor.
void CGdEntityMusicZone::WriteFields(CBaseStreamOutput& out) const {
  WriteShape(out);
  StreamWrite<float>(out, m_dayTimeStart);
  StreamWrite<float>(out, m_dayTimeEnd);
  StreamWrite<float>(out, m_secondSetChance);
  for (const SGdMusicSet& set : m_sets) {
    StreamWriteString(out, set.DefaultOpening);
    StreamWriteString(out, set.DefaultLoop);
    StreamWriteString(out, set.AlternativeOpening);
    StreamWriteString(out, set.AlternativeLoop);
  }
}

// The mode goes to the base only; the zone's own fields are the same for maps and savegames.
void CGdEntityMusicZone::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntityPositioned::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  WriteFields(out);
}

void CGdEntityMusicZone::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntityPositioned::ComputeChecksum(out);
  WriteFields(out);
}

// --- atmosphere zone -----------------------------------------------------------------

CGdEntityAtmoZone::CGdEntityAtmoZone(const CGeoVector3& position, const CGeoBox& box, const std::string& type)
    : CGdEntityZone(kGdCategoryAtmoZone, position, box), m_atmoType(type), m_atmoTypeAlternative(type) {}

CGdEntityAtmoZone::CGdEntityAtmoZone(const CGeoVector3& position, const SGdZoneSphere& sphere,
                                     const std::string& type)
    : CGdEntityZone(kGdCategoryAtmoZone, position, sphere), m_atmoType(type), m_atmoTypeAlternative(type) {}

CGdEntityAtmoZone::CGdEntityAtmoZone(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntityZone(kGdCategoryAtmoZone, in, mode, load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 1 || version > kVersion) ThrowZoneVersion("CGdEntityAtmoZone", mode, version);
  ReadShape(in);
  StreamReadString(in, m_atmoType);
  // Version 1 ends after the first type. The alternative becomes a copy of it, and the hour window
  // stays 0 to 1.
  if (version == 1) {
    m_atmoTypeAlternative = m_atmoType;
    return;
  }
  StreamReadString(in, m_atmoTypeAlternative);
  m_hourStart = StreamRead<float>(in);
  m_hourEnd = StreamRead<float>(in);
}

// Has to match what the loading constructor reads for version 2 after the version byte.
void CGdEntityAtmoZone::WriteFields(CBaseStreamOutput& out) const {
  WriteShape(out);
  StreamWriteString(out, m_atmoType);
  StreamWriteString(out, m_atmoTypeAlternative);
  StreamWrite<float>(out, m_hourStart);
  StreamWrite<float>(out, m_hourEnd);
}

void CGdEntityAtmoZone::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntityPositioned::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  WriteFields(out);
}

void CGdEntityAtmoZone::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntityPositioned::ComputeChecksum(out);
  WriteFields(out);
}

// --- script zone ---------------------------------------------------------------------

CGdEntityScriptZone::CGdEntityScriptZone(const CGeoVector3& position, const CGeoBox& box)
    : CGdEntityZone(kGdCategoryScriptZone, position, box) {}

CGdEntityScriptZone::CGdEntityScriptZone(const CGeoVector3& position, const SGdZoneSphere& sphere)
    : CGdEntityZone(kGdCategoryScriptZone, position, sphere) {}

CGdEntityScriptZone::CGdEntityScriptZone(CBaseStreamInputSeekable& in, uint32_t mode,
                                         CGdListenerLoadSaveLoad* load)
    : CGdEntityZone(kGdCategoryScriptZone, in, mode, load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // With a single known version an exact comparison is enough. The shape is the whole record after
  // it, so Save and ComputeChecksum call WriteShape directly.
  if (version != kVersion) ThrowZoneVersion("CGdEntityScriptZone", mode, version);
  ReadShape(in);
}

void CGdEntityScriptZone::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntityPositioned::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  WriteShape(out);
}

void CGdEntityScriptZone::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntityPositioned::ComputeChecksum(out);
  WriteShape(out);
}
