/*
 * Places an entity in the world and keeps three things in step whenever it moves: the stored
 * positions, its entry in the spatial index and its listeners. Construction and loading end by
 * inserting the entity in the index, and the destructor takes it out again. A move works out the
 * box from the cached rotation or from the terrain, hands it to the index, stores the position and
 * only then notifies. Turning changes the angles alone, and the cache notices on its next use
 * because it compares their bits. Damage and kills are passed through the abilities first and the
 * spells second, while saving, checksums and dumps share the same state fields.
 */
#include "gd/entity/GdEntityPositioned.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdVectorIO.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdSpatialIndex.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kZeroLength = 1.1920929e-7f;

float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }

void Skip(CBaseStreamInput& in, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) StreamRead<uint8_t>(in);
}

// Angles of the old composition turned into the one everything else uses.
SGeoEulerAngles ToCurrentOrder(const SGeoEulerAngles& old) {
  // Going through the matrix keeps the orientation itself and changes only how it is split into
  // three angles.
  return EulerFromMatrix(MatrixFromEuler(old), kGeoEulerZXY);
}

// The terrain normal under a ground point; straight up off the field or
// without a world.
CGeoVector3 TerrainNormal(float x, float z) {
  const CGeoVector3 up(0.0f, 1.0f, 0.0f);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdWorld* world = registry ? registry->GetWorld() : nullptr;
  if (!world) return up;
  const CTrnHeightField& field = world->GetHeightField();
  const float column = x * field.GetInvCellSizeX();
  const float row = z * field.GetInvCellSizeY();
  // Written as a negated test so that a coordinate that is not a number also ends up with the
  // upright normal. The casts to unsigned below are only defined for values inside the field.
  if (!(column >= 0.0f && row >= 0.0f && column < static_cast<float>(field.GetColumns()) &&
        row < static_cast<float>(field.GetRows()))) {
    return up;
  }
  const CGeoVector3 n = field.GetNormal(static_cast<uint32_t>(column), static_cast<uint32_t>(row));
  return n == CGeoVector3() ? up : n;
}

// Beyond this a coordinate has no whole metre of float precision left, while
// the largest map spans some 46 km: the footprint, path and region cells of a
// usable position then fit every integer type they are converted to.
constexpr float kFarthestCoordinate = 16777216.0f;

bool IsUsable(const CGeoVector3& p) {
  // Not-a-number fails each test as well.
  return std::fabs(p.x) < kFarthestCoordinate && std::fabs(p.y) < kFarthestCoordinate &&
         std::fabs(p.z) < kFarthestCoordinate;
}

// The records whose position becomes footprint and blocker cells while they
// load; their reader is named in the error.
const char* CellRecordName(uint32_t category) {
  // Null for every other category, which makes the loading constructor skip the range check.
  switch (category) {
    case kGdCategoryBuilding:
      return "CGdBuilding::CGdBuilding";
    case kGdCategoryObject:
      return "CGdObject::CGdObject";
    case kGdCategoryObjectResource:
      return "CGdObjectResource::CGdObjectResource";
    default:
      return nullptr;
  }
}

// Null without a registry, and also when the id now names nothing or an entity that is no spell,
// so callers can simply pass over stale list entries.
CGdSpellBase* FindSpell(const CGdIdAdministration* registry, uint32_t id) {
  return registry ? dynamic_cast<CGdSpellBase*>(registry->GetEntity(id)) : nullptr;
}
}  // namespace

CGdEntityPositioned::CGdEntityPositioned(uint32_t category, uint32_t subCategory, const CGeoVector3& position,
                                         float yaw)
    : CGdEntityPositioned(category, subCategory, position, yaw, CGeoBox(-1.0f, 0.0f, -1.0f, 1.0f, 10.0f, 1.0f)) {}

// Inserting is the last step because the index then finds position, angles and box already set.
// The derived class is not built yet at this point, so virtual calls made on the entity during the
// insertion stop at this class.
CGdEntityPositioned::CGdEntityPositioned(uint32_t category, uint32_t subCategory, const CGeoVector3& position,
                                         float yaw, const CGeoBox& box)
    : CGdEntity(category, subCategory),
      m_worldPosition(position),
      m_visPosition(position),
      m_angle{0.0f, yaw, 0.0f, kGeoEulerZXY},
      m_box(box) {
  if (CGdSpatialIndex* index = GetGdSpatialIndex()) index->Insert(this);
}

// The half-metre box set here is what a map record keeps, since maps store no box; a savegame
// overwrites it in ReadBlock. The range check must come before the insertion: when a constructor
// throws, its destructor does not run, and an entry already filed would be left pointing at a dead
// object.
CGdEntityPositioned::CGdEntityPositioned(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in,
                                         uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntity(category, subCategory, in, mode, load), m_box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f) {
  ReadBlock(in, mode);
  if (const char* record = CellRecordName(category);
      record && (!IsUsable(m_worldPosition) || !IsUsable(m_visPosition))) {
    // The world position is reported when both are bad.
    const CGeoVector3& bad = IsUsable(m_worldPosition) ? m_visPosition : m_worldPosition;
    char where[96];
    std::snprintf(where, sizeof where, " (%g, %g, %g)", static_cast<double>(bad.x), static_cast<double>(bad.y),
                  static_cast<double>(bad.z));
    throw std::runtime_error(std::string(record) + ": position out of range" + where);
  }
  // Counterpart of SaveSourceInfo in Save: the same list, at the same place right after the
  // positioned block.
  if (mode == kGdModeSavegame && load) load->ReadSourcePointer(&m_listeners, "CGdEntityPositioned::Constructor");
  if (CGdSpatialIndex* index = GetGdSpatialIndex()) index->Insert(this);
}

// The order is only recorded, nothing is converted; callers that read the old order have to
// convert afterwards.
void CGdEntityPositioned::ReadAngles(CBaseStreamInputSeekable& in, uint32_t order) {
  m_angle.a0 = StreamRead<float>(in);
  m_angle.a1 = StreamRead<float>(in);
  m_angle.a2 = StreamRead<float>(in);
  m_angle.order = order;
}

// Maps and savegames number their versions separately, so the same number can mean different
// layouts: 7 carries a visual position in a savegame but 12 skipped bytes in a map. All versions
// share the version byte and the world position, which also serves as the visual position where
// none is read.
void CGdEntityPositioned::ReadBlock(CBaseStreamInputSeekable& in, uint32_t mode) {
  const uint8_t version = StreamRead<uint8_t>(in);
  m_angle = SGeoEulerAngles{};
  m_worldPosition = GdReadVector(in);
  m_visPosition = m_worldPosition;
  if (mode == kGdModeSavegame) {
    switch (version) {
      case 7:
        m_visPosition = GdReadVector(in);
        ReadAngles(in, kGeoEulerZXY);
        break;
      case 5:
        // These 12 bytes sit where version 7 has the visual position; they are read past, and the
        // visual position stays equal to the world position.
        Skip(in, 12);
        ReadAngles(in, kGeoEulerZXY);
        break;
      case 6:
      case 4:
        ReadAngles(in, kGeoEulerZXY);
        break;
      case 3:
        ReadAngles(in, kGeoEulerZXY);
        Skip(in, 4);
        break;
      case 2:
        ReadAngles(in, kGeoEulerXYZ);
        // Must follow ReadAngles directly, as it needs the angles still tagged with the old order.
        m_angle = ToCurrentOrder(m_angle);
        Skip(in, 4);
        break;
      default:
        throw std::runtime_error("CGdEntity::CGdEntityPositioned: savegame: wrong version!");
    }
    m_box.min = GdReadVector(in);
    m_box.max = GdReadVector(in);
    // Version 2 ends after the box. Reading a flags byte there would eat the first byte of the
    // next record, so the flags stay 0.
    if (version != 2) m_flags = StreamRead<uint8_t>(in);
    return;
  }
  switch (version) {
    case 9:
      m_visPosition = GdReadVector(in);
      ReadAngles(in, kGeoEulerZXY);
      break;
    case 8:
    case 6:
      ReadAngles(in, kGeoEulerZXY);
      break;
    case 7:
      Skip(in, 12);
      ReadAngles(in, kGeoEulerZXY);
      break;
    case 5:
      ReadAngles(in, kGeoEulerZXY);
      Skip(in, 4);
      break;
    case 4:
      ReadAngles(in, kGeoEulerXYZ);
      m_angle = ToCurrentOrder(m_angle);
      Skip(in, 4);
      break;
    case 3:
      ReadAngles(in, kGeoEulerXYZ);
      Skip(in, 4);
      // The oldest maps kept the heading in the first angle; a value that
      // is not a number counts as set.
      if (!(m_angle.a0 == 0.0f)) {
        // The previous second angle is lost: (1.5, 0.2, 0) becomes (0, 1.5, 0).
        m_angle.a1 = m_angle.a0;
        m_angle.a0 = 0.0f;
      }
      break;
    case 2:
      m_angle.a1 = StreamRead<float>(in);
      break;
    case 1:
      // The heading is stored in whole degrees here, so 90 becomes about 1.5708 radians.
      m_angle.a1 = static_cast<float>(StreamRead<uint16_t>(in)) * kDegreesToRadians;
      break;
    default:
      throw std::runtime_error("CGdEntity::CGdEntityPositioned: mapfile: wrong version!");
  }
}

// Listeners are told first, while position, angles and index entry are still there to be queried.
// The derived parts are already gone, so a cast to a derived class fails by now and virtual calls
// reach this class.
CGdEntityPositioned::~CGdEntityPositioned() {
  m_listeners.Notify([this](CGdEntityPositionedListener& l) { l.OnEntityPositionedDestroyed(this); });
  if (CGdSpatialIndex* index = GetGdSpatialIndex()) index->Remove(this);
  m_listeners.Clear();
}

// The field order is the file format: it has to match what ReadBlock expects for map version 9 and
// savegame version 7. The angle order is not written, because the reader assumes ZXY for both. A
// change here also changes every checksum.
void CGdEntityPositioned::WriteState(CBaseStreamOutput& out, bool boxAndFlags) const {
  StreamWriteRun<float, float, float, float, float, float, float, float, float>(
      out, m_worldPosition.x, m_worldPosition.y, m_worldPosition.z, m_visPosition.x, m_visPosition.y,
      m_visPosition.z, m_angle.a0, m_angle.a1, m_angle.a2);
  if (!boxAndFlags) return;
  StreamWriteRun<float, float, float, float, float, float, uint8_t>(out, m_box.min.x, m_box.min.y, m_box.min.z,
                                                                     m_box.max.x, m_box.max.y, m_box.max.z, m_flags);
}

void CGdEntityPositioned::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntity::Save(out, mode, save);
  const bool savegame = mode == kGdModeSavegame;
  StreamWrite<uint8_t>(out, savegame ? kSaveVersion : kMapVersion);
  WriteState(out, savegame);
  // Listener links go only into savegames written with a save helper; each is recorded as a pair
  // of this list and the listener's pointer.
  if (!savegame || !save) return;
  save->SaveSourceInfo(&m_listeners, "CGdEntityPositioned::Save");
  for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, "CGdEntityPositioned::Save");
}

// Box and flags are always included, unlike in a map record, since both influence the simulation.
// The rotation cache is left out because it only repeats the angles and the box.
void CGdEntityPositioned::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntity::ComputeChecksum(out);
  WriteState(out, true);
}

void CGdEntityPositioned::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // The qualified call bypasses overrides, so this checksum covers the base and positioned state
  // only and a difference can be pinned to this level.
  CGdEntityPositioned::ComputeChecksum(crc);
  out.Write("# EntityPositioned #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdEntity::DumpDesync(out);
  GdDumpLine(out, "WorldPosition x, y, z", GdFormatVector(m_worldPosition));
  GdDumpLine(out, "WorldPosition x, y, z", GdFormatVectorBits(m_worldPosition));
  GdDumpLine(out, "VisPosition x, y, z", GdFormatVector(m_visPosition));
  GdDumpLine(out, "VisPosition x, y, z", GdFormatVectorBits(m_visPosition));
  out.Write("Angle: " + GdFormatFloat(m_angle.a0) + " / " + GdFormatFloat(m_angle.a1) + " / " +
            GdFormatFloat(m_angle.a2) + "\n");
  GdDumpLine(out, "BoundingBox minimum (x, y, z)", GdFormatVector(m_box.min));
  GdDumpLine(out, "BoundingBox maximum (x, y, z)", GdFormatVector(m_box.max));
  GdDumpLine(out, "BoundingBox minimum U (x, y, z)", GdFormatVectorBits(m_box.min));
  GdDumpLine(out, "BoundingBox maximum U (x, y, z)", GdFormatVectorBits(m_box.max));
  GdDumpLine(out, "Flags", static_cast<uint32_t>(m_flags));
  out.Write("# \\EntityPositioned #\n");
}

CGdTarget CGdEntityPositioned::GetTarget() const {
  CGdTarget target;
  target.ref.id = GetId();
  target.x = m_worldPosition.x;
  // The target is a point on the ground plane, so its y takes the world z; height is dropped.
  target.y = m_worldPosition.z;
  return target;
}

// All hooks receive the same damage list by reference, so what one changes the next one sees,
// starting with the attacker's. Life is tested before each hook, and the chain stops as soon as
// one of them kills this entity. The attacker passed on may be null.
float CGdEntityPositioned::TakeDamage(uint32_t attackerId, uint32_t attackKind, SGdDamageList& damage) {
  CGdEntityPositioned* attacker = GetEntityPositioned(attackerId);
  if (attacker) attacker->OnDamageDealt(this, attackKind, damage);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // A hook may add or remove abilities and spells: the lists are read anew
  // at every step.
  for (size_t i = 0; i < GetAbilities().size() && IsAlive(); ++i) {
    GetAbilities()[i]->OnDamageReceived(attacker, attackKind, damage);
  }
  for (size_t i = 0; i < GetSpellList().size() && IsAlive(); ++i) {
    if (CGdSpellBase* spell = FindSpell(registry, GetSpellList()[i].spellEntityId)) {
      spell->OnTargetTakesDamage(attacker, attackKind, damage);
    }
  }
  return 0.0f;
}

// The victim is dereferenced without a test and must not be null; TakeDamage passes itself. The
// loops watch the victim's life, not the attacker's, so a dead attacker's hooks still run.
void CGdEntityPositioned::OnDamageDealt(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  for (size_t i = 0; i < GetAbilities().size() && victim->IsAlive(); ++i) {
    GetAbilities()[i]->OnDamageDealt(victim, attackKind, damage);
  }
  for (size_t i = 0; i < GetSpellList().size() && victim->IsAlive(); ++i) {
    if (CGdSpellBase* spell = FindSpell(registry, GetSpellList()[i].spellEntityId)) {
      spell->OnTargetDealsDamage(victim, attackKind, damage);
    }
  }
}

void CGdEntityPositioned::OnKill(CGdEntityPositioned* victim) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // Abilities run even if the killer is dead itself, whereas the spells below stop once it is.
  for (size_t i = 0; i < GetAbilities().size(); ++i) GetAbilities()[i]->OnKill(victim);
  for (size_t i = 0; i < GetSpellList().size() && IsAlive(); ++i) {
    if (CGdSpellBase* spell = FindSpell(registry, GetSpellList()[i].spellEntityId)) spell->OnTargetKills(victim);
  }
}

// The projectile test comes before the list, so it answers even for an empty one. After that a
// single matching entry is enough: with ability 83, a list of ice and then fire gives 1 at the
// fire entry. Types without a case never count as immune.
uint32_t CGdEntityPositioned::IsImmune(uint32_t attackKind, const SGdDamageList& damage) const {
  if (attackKind == kGdAttackKindProjectile && HasAbility(86)) return 1;
  for (const SGdDamage& d : damage.damage) {
    bool immune = false;
    switch (d.type) {
      case kGdDamageMental:
        immune = HasAbility(85) || HasAbility(442);
        break;
      case kGdDamageFire:
        immune = HasAbility(83);
        break;
      case kGdDamageIce:
        immune = HasAbility(84);
        break;
      case kGdDamageBlack:
        immune = HasAbility(82);
        break;
      default:
        break;
    }
    if (immune) return 1;
  }
  return 0;
}

// The note names the category, not the entity. Categories the index calls fast are left out.
void CGdEntityPositioned::NoteTurned() {
  if (CGdSpatialIndex::IsFastCategory(GetCategory())) return;
  if (CGdSpatialIndex* index = GetGdSpatialIndex()) index->NoteShapeChanged(GetCategory());
}

void CGdEntityPositioned::TellAngle() {
  m_listeners.Notify([this](CGdEntityPositionedListener& l) { l.OnAngleChanged(this, m_angle); });
}

void CGdEntityPositioned::TurnTo(float x, float z) {
  const float dx = x - m_worldPosition.x;
  const float dz = z - m_worldPosition.z;
  // Without this the arctangent of (0, 0), which is 0, would turn the entity to yaw pi.
  if (dx == 0.0f && dz == 0.0f) return;
  // Yaw 0 looks towards negative z: a point at dz = -1 gives pi - pi = 0, one at dx = 1 gives pi/2
  // and one at dz = 1 gives pi. The result lies between 0 and two pi.
  m_angle.a1 = kPi - Atan2(dx, dz);
  NoteTurned();
  TellAngle();
}

// Listeners are called twice: first with the new yaw and the old pitch, then with both new. Unlike
// TurnTo, it does not return early for the entity's own position.
void CGdEntityPositioned::LookAt(const CGeoVector3& point) {
  const CGeoVector3 d = point - m_worldPosition;
  m_angle.a1 = kPi - Atan2(d.x, d.z);
  NoteTurned();
  TellAngle();
  const float ground = static_cast<float>(std::sqrt(static_cast<double>(d.x * d.x + d.z * d.z)));
  // A point above gives a negative pitch: one metre up and one metre away is about -0.785.
  m_angle.a0 = -Atan2(d.y, ground);
  NoteTurned();
  TellAngle();
}

// Quiet silences only the listeners; NoteTurned runs regardless. The value is stored as given,
// without wrapping it into one turn, and the same holds for the other two setters.
void CGdEntityPositioned::SetAngleX(float value, bool quiet) {
  m_angle.a0 = value;
  NoteTurned();
  if (!quiet) TellAngle();
}

void CGdEntityPositioned::SetAngle(float yaw, bool quiet) {
  m_angle.a1 = yaw;
  NoteTurned();
  if (!quiet) TellAngle();
}

void CGdEntityPositioned::SetAngleZ(float value, bool quiet) {
  m_angle.a2 = value;
  NoteTurned();
  if (!quiet) TellAngle();
}

CGeoTransform CGdEntityPositioned::GetTransform() const {
  return CGeoTransform(MatrixFromEuler(m_angle), m_worldPosition);
}

CGeoTransform CGdEntityPositioned::TerrainAlignedTransform(const CGeoVector3& point) const {
  CGeoTransform t = GetTransform();
  t.translation = point;
  const CGeoVector3 n = TerrainNormal(point.x, point.z);
  const CGeoVector3 forward = t.rotation.Row(2);
  CGeoVector3 up = n;
  // The heading bit wins when both bits are set. It keeps only the slope along the heading, so the
  // entity pitches but does not roll. Facing (0, 0, 1), a normal of (0.6, 0.8, 0) gives d = 0 and
  // an upright entity, while (0, 0.8, 0.6) gives d = 0.6 and the full tilt.
  if (m_flags & kGdPositionedFlagAlignHeading) {
    CGeoVector3 f(forward.x, 0.0f, forward.z);
    const float length = f.Length();
    // An entity facing straight up or down has almost no ground heading; leaving it unscaled
    // avoids dividing by zero.
    if (length > kZeroLength) f = f * (1.0f / length);
    const float d = n.Dot(f);
    up = VectorNormalize(CGeoVector3(f.x * d, n.y, f.z * d));
  }
  const CGeoVector3 right = VectorNormalize(up.Cross(forward));
  t.rotation.SetRow(0, right);
  t.rotation.SetRow(1, up);
  // Forward is rebuilt from the other two axes, because the old one is generally not perpendicular
  // to the new up. The order of both cross products keeps the handedness: y cross z is x, and x
  // cross y is z.
  t.rotation.SetRow(2, right.Cross(up));
  return t;
}

// Between the two calls, world listeners still see the old visual position and, with an alignment
// bit, the old angles.
void CGdEntityPositioned::SetPosition(const CGeoVector3& position) {
  SetWorldPosition(position);
  SetVisPosition(position);
}

// Nothing has to invalidate the cache when an angle or the box changes, since every call compares
// all nine values with the key. The reference returned points into the entity and is overwritten
// by a later call.
const CGdEntityPositioned::STurned& CGdEntityPositioned::Turned() {
  uint32_t key[9];
  const float values[9] = {m_angle.a0, m_angle.a1, m_angle.a2, m_box.min.x, m_box.min.y,
                           m_box.min.z, m_box.max.x, m_box.max.y, m_box.max.z};
  // Bits are compared instead of floats so that a value that is not a number still matches itself,
  // and -0 and +0 count as different.
  for (int i = 0; i < 9; ++i) key[i] = std::bit_cast<uint32_t>(values[i]);
  if (m_turned.known && std::equal(key, key + 9, m_turned.key)) return m_turned;
  std::copy(key, key + 9, m_turned.key);
  m_turned.known = true;
  for (uint32_t i = 0; i < 3; ++i) {
    // A change of yaw alone rebuilds only the middle matrix; the other two are reused in the
    // product below.
    if (m_turned.axisKnown[i] && m_turned.axisKey[i] == key[i]) continue;
    m_turned.axis[i] = MatrixRotationAxis(i, values[i]);
    m_turned.axisKey[i] = key[i];
    m_turned.axisKnown[i] = true;
  }
  m_turned.rotation = (m_turned.axis[0] * m_turned.axis[1]) * m_turned.axis[2];
  const CGeoMatrix33& r = m_turned.rotation;
  bool finite = true;
  for (int i = 0; i < 9; ++i) finite = finite && std::isfinite(r.m[i / 3][i % 3]) && std::isfinite(values[i]);
  if (finite) {
    // Each coordinate of a turned corner is ((x r0 + y r1) + z r2) + 0, and
    // the rounded sums grow with each term: the least (greatest) over the
    // eight corners takes the least (greatest) of each term. Zeros come out
    // +0 either way (the added +0).
    for (int j = 0; j < 3; ++j) {
      // For example, a box of x -1 to 1 and z -2 to 2, turned so that x has factor 0 and z factor
      // 1 in this column, gets the bounds -2 to 2.
      const float a[2] = {m_box.min.x * r.m[0][j], m_box.max.x * r.m[0][j]};
      const float b[2] = {m_box.min.y * r.m[1][j], m_box.max.y * r.m[1][j]};
      const float c[2] = {m_box.min.z * r.m[2][j], m_box.max.z * r.m[2][j]};
      m_turned.box.min[j] = ((std::min(a[0], a[1]) + std::min(b[0], b[1])) + std::min(c[0], c[1])) + 0.0f;
      m_turned.box.max[j] = ((std::max(a[0], a[1]) + std::max(b[0], b[1])) + std::max(c[0], c[1])) + 0.0f;
    }
  } else {
    // With values that are not finite, the result of min and max depends on the order of their
    // arguments, so the shortcut above does not hold and the general routine is used.
    m_turned.box = BoundingBoxTransform(m_box, CGeoTransform(m_turned.rotation, CGeoVector3()));
  }
  m_turned.finite = true;
  for (int i = 0; i < 3; ++i) {
    // Tested on the result, since finite inputs can still overflow to infinity in the sums.
    m_turned.finite = m_turned.finite && std::isfinite(m_turned.box.min[i]) && std::isfinite(m_turned.box.max[i]);
  }
  return m_turned;
}

// The index is moved first, then the position stored, then the listeners told, so they find both
// up to date and get the old position as an argument.
void CGdEntityPositioned::SetWorldPosition(const CGeoVector3& position) {
  const CGeoVector3 old = m_worldPosition;
  CGdSpatialIndex* index = GetGdSpatialIndex();
  if (m_flags & (kGdPositionedFlagAlignHeading | kGdPositionedFlagAlignNormal)) {
    // Only the box filed in the index is tilted here; the stored angles stay as they are until
    // SetVisPosition.
    const CGeoTransform t = TerrainAlignedTransform(position);
    if (index) index->Move(this, t);
  } else if (index) {
    const STurned& turned = Turned();
    // The box of the corners moved to the position is the turned box moved
    // there: adding the same term keeps the order of the corners' values.
    // With a finite term other than -0 every zero among the sums is +0 in
    // both (the turned box holds +0 for -0, as adding +0 gives).
    bool shift = turned.finite;
    for (int i = 0; i < 3; ++i) {
      shift = shift && std::isfinite(position[i]) && std::bit_cast<uint32_t>(position[i]) != 0x80000000u;
    }
    if (shift) {
      CGeoBox box;
      for (int i = 0; i < 3; ++i) {
        // A turned minimum of -2 at position 100 gives 98, with no corner computed again.
        box.min[i] = turned.box.min[i] + position[i];
        box.max[i] = turned.box.max[i] + position[i];
      }
      index->MoveBox(this, box);
    } else {
      index->Move(this, CGeoTransform(turned.rotation, position));
    }
  }
  m_worldPosition = position;
  m_listeners.Notify([this, &old](CGdEntityPositionedListener& l) { l.OnWorldPositionChanged(this, old); });
}

void CGdEntityPositioned::SetVisPosition(const CGeoVector3& position) {
  const CGeoVector3 old = m_visPosition;
  if (m_flags & (kGdPositionedFlagAlignHeading | kGdPositionedFlagAlignNormal)) {
    m_angle = EulerFromMatrix(TerrainAlignedTransform(position).rotation, kGeoEulerZXY);
    for (float* a : {&m_angle.a0, &m_angle.a1, &m_angle.a2}) {
      // One added turn is enough for angles taken from a matrix: -0.1 becomes about 6.183.
      if (*a < 0.0f) *a += kTwoPi;
    }
    NoteTurned();
  }
  m_visPosition = position;
  // Angles changed by the terrain are not announced separately; listeners have to read them during
  // this call.
  m_listeners.Notify([this, &old](CGdEntityPositionedListener& l) { l.OnVisPositionChanged(this, old); });
}

void CGdEntityPositioned::SetBoundingBox(const CGeoBox& box) {
  CGdSpatialIndex* index = GetGdSpatialIndex();
  // The entity leaves the index while the old box is still in place and returns under the new one;
  // changing the box in between keeps the two from disagreeing.
  if (index) index->Remove(this);
  m_box = box;
  if (index) index->Insert(this);
}

uint32_t CGdEntityPositioned::GetSector() const {
  const IGdPathGrid* grid = GetGdPathGrid();
  return grid ? grid->GetSector(m_worldPosition) : 0;
}

// The listener sits in two lists, so RemoveListener has to take it out of both, or one would keep
// calling a pointer that may be gone.
void CGdEntityPositioned::AddListener(CGdEntityPositionedListener* listener, const char* tag) {
  CGdEntity::AddListener(listener, tag);
  m_listeners.Add(listener, tag);
}

void CGdEntityPositioned::RemoveListener(CGdEntityPositionedListener* listener) {
  CGdEntity::RemoveListener(listener);
  m_listeners.Remove(listener);
}

CGdEntityPositioned* GetEntityPositioned(uint32_t id) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // Id 0 means no entity and is never looked up; an entity of another kind gives null through the
  // cast.
  return registry && id ? dynamic_cast<CGdEntityPositioned*>(registry->GetEntity(id)) : nullptr;
}

CGdEntityPositioned* GetEntityPositionedByRef(const SGdEntityRef& ref) { return GetEntityPositioned(ref.id); }
