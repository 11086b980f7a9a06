/*
 * Flies arrows and spell projectiles from a shooter to a target and applies their effect on
 * landing. A constructor schedules the step trigger and calls Launch to set both ends of the path;
 * each Trigger then moves the projectile with FlyStraight or FlyLobbed and calls CheckArrival,
 * which runs OnImpact and deletes the object. Shooter and target are held by id and reference and
 * looked up again when needed, because either may vanish during the flight. Each class level saves
 * its own versioned block after that of its base, and the loading constructors read the blocks
 * back in the same order.
 */
#include "gd/spell/GdProjectile.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseChecksum32.h"
#include "base/GeoTransform.h"
#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityEffectBonus.h"
#include "gd/ability/GdAbilityShadowCreature.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/entity/GdTerrain.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "gd/world/GdSpatialQuery.h"
#include "res/ResBuildingBase.h"
#include "res/ResMain.h"
#include "res/ResUnitNPC.h"
#include "res/ResUnitRTS.h"

namespace {
// Flight time covered by one Trigger call: at speed 20 a projectile advances 2 units a step.
constexpr float kStepSeconds = 0.1f;
// One bit for each entity category, as the area searches below expect; other categories are left
// out of splash damage.
constexpr uint32_t kFiguresAndBuildings = (1u << kGdCategoryFigure) | (1u << kGdCategoryBuilding);
// Spells that, when active on the shooter of an arrow, take a fixed amount off the target's armour
// in CGdProjectileArrow::OnImpact.
constexpr uint32_t kPenetrationSpells[] = {91, 301};
constexpr uint32_t kProjectileAbilityShadowCreature = 101;

[[noreturn]] void ThrowUnhandled(const char* where, uint32_t version, uint32_t current) {
  throw std::runtime_error(std::string(where) + ": save, unhandled version! (Version: " + std::to_string(version) +
                           " / Current: " + std::to_string(current) + ")");
}

// World vectors have their height in y, while ground points are a pair (x, y) whose y is the world
// z. Conversions between the two pass through here to get the height.
float Ground(float x, float z) { return GdTerrainHeightAt(x, z); }

float Length(const CGeoVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// Leaves the height out, so a lobbed shot is measured along the ground however high its arc is.
float GroundDistance(const CGeoVector3& a, const CGeoVector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

void WriteVector(CBaseStreamOutput& out, const CGeoVector3& v) {
  StreamWrite<float>(out, v.x);
  StreamWrite<float>(out, v.y);
  StreamWrite<float>(out, v.z);
}
CGeoVector3 ReadVector(CBaseStreamInput& in) {
  CGeoVector3 v;
  v.x = StreamRead<float>(in);
  v.y = StreamRead<float>(in);
  v.z = StreamRead<float>(in);
  return v;
}
// Appended piece by piece: GCC 12 warns of a false -Wrestrict overlap, in
// Release, for a literal + std::string temporary.
std::string VectorText(const CGeoVector3& v) {
  std::string text = "(";
  text += GdFormatFloat(v.x);
  text += ", ";
  text += GdFormatFloat(v.y);
  text += ", ";
  text += GdFormatFloat(v.z);
  text += ") ";
  return text;
}

// Null when the target has no entity or one without a position. It does not test for life, so
// callers that need a living target ask IsAlive themselves.
CGdEntityPositioned* LivePositioned(const CGdTarget& target) {
  return dynamic_cast<CGdEntityPositioned*>(target.GetEntity());
}

// An entity without the armour aspect counts as having armour 0.
float ProjectileArmour(const CGdEntity& e) {
  const auto* ac = static_cast<const CGdAspectAttributesBase*>(e.GetAspect(kGdAspectTypeArmorClass));
  return ac ? ac->GetCurrent() : 0.0f;
}

}  // namespace

// --- base ---------------------------------------------------------------------

CGdProjectileBase::CGdProjectileBase(uint32_t kind, uint32_t source, uint8_t team, const CGdTarget& target,
                                     float speed)
    : CGdEntityPositioned(kGdCategoryProjectile, kind, CGeoVector3{}, 0.0f),
      m_source(source),
      m_sourceTeam(team),
      m_target(target),
      m_speed(speed) {
  // From here on the trigger manager calls Trigger on this object, so the destructor must take the
  // entry out again.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->ScheduleEveryStep(this, kTriggerFly);
}

CGdProjectileBase::CGdProjectileBase(uint32_t kind, CBaseStreamInputSeekable& in, uint32_t mode,
                                     CGdListenerLoadSaveLoad* load)
    : CGdEntityPositioned(kGdCategoryProjectile, kind, in, mode, load) {
  // Only a savegame holds this block. In any other mode reading on would eat bytes that belong to
  // something else. The reads below must follow the order of the writes in Save.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) ThrowUnhandled("CGdProjectileBase::CGdProjectileBase", version, kVersion);
  m_source = StreamRead<uint32_t>(in);
  m_sourceTeam = StreamRead<uint8_t>(in);
  m_target.Read(in);
  m_speed = StreamRead<float>(in);
  m_start = ReadVector(in);
  m_end = ReadVector(in);
  m_eyeHeight = StreamRead<float>(in);
}

CGdProjectileBase::~CGdProjectileBase() {
  // CheckArrival deletes the projectile during its own trigger; without this the manager would
  // keep calling a freed object.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveEveryStep(this, kTriggerFly);
}

void CGdProjectileBase::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntityPositioned::Save(out, mode, save);
  // Only savegames read the block back; maps carry no projectiles.
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_source);
  StreamWrite<uint8_t>(out, m_sourceTeam);
  m_target.Write(out);
  StreamWrite<float>(out, m_speed);
  WriteVector(out, m_start);
  WriteVector(out, m_end);
  StreamWrite<float>(out, m_eyeHeight);
}

// Kept apart from the virtual ComputeChecksum so that derived classes and DumpBase can take the
// base part alone. The qualified call keeps it from running a derived override.
void CGdProjectileBase::ComputeBaseChecksum(CBaseStreamOutput& out) {
  CGdEntityPositioned::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_source);
  StreamWrite<uint8_t>(out, m_sourceTeam);
  m_target.WriteCrc(out);
  StreamWrite<float>(out, m_speed);
  WriteVector(out, m_start);
  WriteVector(out, m_end);
  StreamWrite<float>(out, m_eyeHeight);
}

void CGdProjectileBase::ComputeChecksum(CBaseStreamOutput& out) { ComputeBaseChecksum(out); }

void CGdProjectileBase::DumpBase(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // The checksum covers the same base state that is printed below, so two dumps can first be
  // compared by this one number.
  ComputeBaseChecksum(crc);
  out.Write("# CGdProjectileBase #\n");
  GdDumpLine(out, "Crc", static_cast<int32_t>(crc.GetValue()));
  CGdEntityPositioned::DumpDesync(out);
  GdDumpLine(out, "Source", m_source);
  GdDumpLine(out, "SourceTeam", static_cast<uint32_t>(m_sourceTeam));
  GdDumpLine(out, "Speed", m_speed);
  GdDumpLine(out, "StartPosition", VectorText(m_start));
  GdDumpLine(out, "EndPosition", VectorText(m_end));
  GdDumpLine(out, "TargetEyeHeight", m_eyeHeight);
  m_target.Dump(out);
  out.Write("# \\CGdProjectileBase #\n");
}

void CGdProjectileBase::DumpDesync(CBaseStreamTextOutput& out) { DumpBase(out); }

// Sets where the shot is to land. The default is the target's ground position; a building may
// replace it with its nearest ranged position, and a figure raises it to its target height. Later
// corrections are left to UpdateEndPosition.
void CGdProjectileBase::InitEndPosition() {
  const SGdPoint2 ground = m_target.GetPosition(true);
  // The second ground coordinate goes into z, and y comes from the terrain: a ground point (30,
  // 40) over terrain of height 5 becomes (30, 5, 40).
  m_end = {ground.x, Ground(ground.x, ground.y), ground.y};
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* entity = registry ? registry->GetEntityByRef(m_target.ref) : nullptr;
  if (m_target.ref.category == kGdCategoryBuilding && entity) {
    auto* building = static_cast<CGdBuilding*>(entity);
    auto* shooter = dynamic_cast<CGdEntityPositioned*>(registry->GetEntity(m_source));
    if (shooter && building->GetPositionListRanged().GetCount() != 0) {
      uint8_t index = 0;
      const CGeoVector3 aim = building->GetPositionListRanged().FindNearest(*shooter, index).translation;
      // A zero vector is taken as no usable position, and the ground position set above stays.
      if (!(aim == CGeoVector3{})) m_end = aim;
    }
  }
  if (m_target.ref.category == kGdCategoryFigure && entity) {
    const auto* collision = static_cast<const CGdAspectCollisionBase*>(entity->GetAspect(kGdAspectTypeCollision));
    // Kept in a member because UpdateEndPosition has to add the same height again in each step.
    m_eyeHeight = collision ? collision->GetTargetPointHeight().y : 0.0f;
    m_end.y += m_eyeHeight;
  }
}

// Follows a moving figure, so that a shot homes in on it. Buildings and world points keep the end
// that InitEndPosition chose, including a building's ranged position, which would be lost if it
// were computed anew here.
void CGdProjectileBase::UpdateEndPosition() {
  if (m_target.ref.category != kGdCategoryFigure) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  auto* entity = registry ? dynamic_cast<CGdEntityPositioned*>(registry->GetEntityByRef(m_target.ref)) : nullptr;
  if (entity) {
    m_end = entity->GetWorldPosition();
  } else {
    // The figure is gone: the shot flies on to the point held by the target itself, set on the
    // terrain.
    const SGdPoint2 p = m_target.GetPoint();
    m_end = {p.x, Ground(p.x, p.y), p.y};
  }
  // Both branches have assigned m_end afresh, so the height is added once and does not pile up
  // from step to step.
  m_end.y += m_eyeHeight;
}

// Finds the launch point by the kind of shooter: a race table for heroes and avatars, the unit
// record for other figures, and a raised world position for the rest. Without a shooter m_start is
// left as it was.
void CGdProjectileBase::InitStartPosition(uint32_t variant) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  auto* shooter = registry ? dynamic_cast<CGdEntityPositioned*>(registry->GetEntity(m_source)) : nullptr;
  if (!shooter) return;
  const CGeoTransform transform = shooter->GetTransform();
  if (shooter->GetRef().category == kGdCategoryFigure) {
    const auto* figure = static_cast<const CGdFigure*>(shooter);
    CGeoVector3 offset;
    const CResMain& data = *CResMain::Instance();
    if (figure->GetTask() == CGdFigure::kTaskHero || figure->GetTask() == CGdFigure::kTaskAvatar) {
      offset = data.ProjectileStartPositionGet(figure->GetRace(), (figure->GetFlags() & 0x40) != 0 ? 1 : 0,
                                               static_cast<uint8_t>(variant));
    } else {
      // Other figures carry their launch point in their unit record.
      const std::array<float, 3>* stored = nullptr;
      const uint32_t unit = figure->GetUnitId();
      if (figure->GetUnitKind() == CGdFigure::kUnitKindNPC && data.UnitExistsNPC(unit)) {
        stored = &data.UnitGetNPC(unit).GetVector();
      } else if (figure->GetUnitKind() == CGdFigure::kUnitKindRTS && data.UnitExistsRTS(unit)) {
        stored = &data.UnitGetRTS(unit).GetVector();
      }
      // With no unit record the offset stays as constructed, and the shot leaves from there.
      if (stored) offset = {(*stored)[0], (*stored)[1], (*stored)[2]};
    }
    const float s = figure->GetScaling();
    // The offset is scaled with the figure and its z is negated before the transform puts it into
    // the world. At scaling 1.5 an offset of (0, 2, 1) becomes (0, 3, -1.5).
    m_start = transform.TransformPoint({offset.x * s, offset.y * s, -offset.z * s});
    return;
  }
  m_start = shooter->GetWorldPosition();
  // A building shoots from its record's spawn point where it has one, else
  // from high up its collision body.
  if (const auto* building = dynamic_cast<const CGdBuilding*>(shooter)) {
    if (const CResBuildingBase* record = building->GetRecord()) {
      const CResBuildingBase::Transform spawn = record->GetSpawnPosition();
      // Any one of the three values marks a spawn point as present, but just the middle one is
      // used, as a height above the building's position.
      if (spawn[9] != 0.0f || spawn[10] != 0.0f || spawn[11] != 0.0f) {
        m_start.y += spawn[10];
        return;
      }
    }
  }
  if (const auto* collision = static_cast<const CGdAspectCollisionBase*>(shooter->GetAspect(kGdAspectTypeCollision))) {
    m_start.y += collision->GetEyeHeight().y;
  }
}

// Called by the constructors of the concrete kinds once the base has its source and target. It
// fixes both ends of the path and puts the projectile at the start. A lobbed kind passes its
// linear position in `last`, which has to begin at the same point.
void CGdProjectileBase::Launch(uint32_t variant, CGeoVector3* last) {
  const SGdPoint2 aim = m_target.GetPosition(true);
  TurnTo(aim.x, aim.y);
  InitEndPosition();
  InitStartPosition(variant);
  if (last) *last = m_start;
  SetPosition(m_start);
}

// Moves one step along the straight line from the present position to the end, which may itself
// have moved since the last step. The last step is shortened to end exactly on m_end, which
// CheckArrival relies on.
void CGdProjectileBase::FlyStraight() {
  UpdateEndPosition();
  const CGeoVector3 here = GetWorldPosition();
  const CGeoVector3 d = m_end - here;
  const float dist = Length(d);
  // Already there (or no way to go): land at once rather than divide 0 by 0.
  const CGeoVector3 p = dist <= m_speed * kStepSeconds || dist == 0.0f ? m_end : here + d * (m_speed * kStepSeconds / dist);
  // Turning comes before moving: after SetPosition the projectile would be looking at the point it
  // already stands on.
  LookAt(p);
  SetPosition(p);
}

// Moves `last` along the straight line and adds a parabola on top for the visible position. The
// two are kept apart because a step taken from the raised position would carry the arc into the
// line. The rise is (1 - u * u) * k * arc, where u runs from -1 at the start to 1 at the end, so
// it is zero at both ends.
void CGdProjectileBase::FlyLobbed(CGeoVector3& last, float arc, float reference, bool orientOnly) {
  UpdateEndPosition();
  const CGeoVector3 d = m_end - last;
  const float dist = Length(d);
  // With 10 units to go and 2 units a step, the point moves a fifth of the way. Within one step of
  // the end it takes the end itself.
  last = dist <= m_speed * kStepSeconds || dist == 0.0f ? m_end : last + d * (m_speed * kStepSeconds / dist);
  const float travelled = GroundDistance(m_start, last);
  const float total = GroundDistance(m_start, m_end);
  CGeoVector3 p = last;
  // The target has come closer than the ground already covered; u would pass 1 and push the shot
  // below the line, so it goes straight to the end.
  if (total < travelled) {
    p = m_end;
  } else if (total > 0.0f) {
    // A shot with no ground distance flies straight.
    float k = total / reference;
    // Longer shots rise higher, within limits. With arc 5 and reference 50, a shot over 100 units
    // has k = 2 and rises 10 halfway and 7.5 at a quarter; one over 2 units is lifted from k =
    // 0.04 to 0.1 and rises 0.5.
    k = k < 0.1f ? 0.1f : (k > 2.0f ? 2.0f : k);
    const float u = (travelled / total) * 2.0f - 1.0f;
    p.y = last.y + (1.0f - u * u) * k * arc;
  }
  LookAt(p);
  // With orientOnly the projectile only turns, yet `last` has still moved on. Callers have to set
  // it back to the start.
  if (!orientOnly) SetPosition(p);
}

// Lands the projectile once it is over its end point. When it returns true the object has been
// deleted, so the caller must not touch any member afterwards.
bool CGdProjectileBase::CheckArrival() {
  if (GroundDistance(m_end, GetWorldPosition()) >= 0.01f) return false;
  // A vertical shot is over the end point from the start: it arrives when it
  // reaches it.
  if (std::fabs(m_end.y - GetWorldPosition().y) >= 0.01f && GroundDistance(m_start, m_end) < 0.01f) return false;
  // The impact reads the target, source and spell from this object, so it has to come before the
  // delete.
  OnImpact();
  delete this;
  return true;
}

// Armour left after the shooter's piercing bonuses: armour 40 with a factor of 0.75 counts as 30.
float CGdProjectileBase::ReducedArmour(const CGdEntity& target) const { return ProjectileArmour(target) * PierceFactor(); }

// --- spell base -----------------------------------------------------------------

CGdProjectileSpellBase::CGdProjectileSpellBase(uint32_t kind, CBaseStreamInputSeekable& in, uint32_t mode,
                                               CGdListenerLoadSaveLoad* load)
    : CGdProjectileBase(kind, in, mode, load) {
  if (mode != kGdModeSavegame) return;
  // This block has its own version number, separate from the base's, so either can change without
  // the other.
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kSpellVersion) ThrowUnhandled("CGdProjectileSpellBase::CGdProjectileSpellBase", version, kSpellVersion);
  m_spell = StreamRead<uint32_t>(in);
  m_power = StreamRead<float>(in);
}

void CGdProjectileSpellBase::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdProjectileBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kSpellVersion);
  StreamWrite<uint32_t>(out, m_spell);
  StreamWrite<float>(out, m_power);
}

void CGdProjectileSpellBase::ComputeChecksum(CBaseStreamOutput& out) {
  ComputeBaseChecksum(out);
  StreamWrite<uint32_t>(out, m_spell);
  StreamWrite<float>(out, m_power);
}

void CGdProjectileSpellBase::DumpSpell(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // The qualified call takes the checksum of this level alone; the virtual one would run the
  // override of CGdProjectileSpellKind and mix in its fields.
  CGdProjectileSpellBase::ComputeChecksum(crc);
  out.Write("# CGdProjectileSpellBase #\n");
  GdDumpLine(out, "Crc", static_cast<int32_t>(crc.GetValue()));
  DumpBase(out);
  GdDumpLine(out, "Spell", m_spell);
  GdDumpLine(out, "SpellPower", m_power);
  out.Write("# \\CGdProjectileSpellBase #\n");
}

void CGdProjectileSpellBase::DumpDesync(CBaseStreamTextOutput& out) { DumpSpell(out); }

void CGdProjectileSpellBase::GetEffectName(std::string& name) const {
  const CResMain& data = *CResMain::Instance();
  name = data.SpellExists(m_spell) ? GetSpellEffectName(data.SpellGet(m_spell).GetEffectNames(), 7) : std::string();
}

float CGdProjectileSpellBase::Param(uint32_t key) const {
  const CResMain& data = *CResMain::Instance();
  // The key is narrowed to 8 bits below, so larger ones are refused: 256 would otherwise read
  // parameter 0.
  if (!data.SpellExists(m_spell) || key > 0xFF) return 0.0f;
  return data.SpellGet(m_spell).GetParameter(static_cast<uint8_t>(key), m_power, 0);
}

uint32_t CGdProjectileSpellBase::ParamSpellId(uint32_t key) const {
  const CResMain& data = *CResMain::Instance();
  if (!data.SpellExists(m_spell) || key > 0xFF) return 0;
  // Read at power 1 rather than m_power, because the value is a spell id and not an amount that
  // should follow the power.
  return GdParamToCount(data.SpellGet(m_spell).GetParameter(static_cast<uint8_t>(key), 1.0f, 0));
}

// Creates the spell through the factory in the shooter's name and with the projectile's power. It
// does not go through GdCastSpell, so no cooldown or mana is taken here for the follow-up.
void CGdProjectileSpellBase::CastAt(uint32_t spellId, const CGdTarget& target) {
  GdCreateSpellById(GetSource(), GetTeam(), m_power, spellId, target);
}

void CGdProjectileSpellBase::NotifyImpact(const CGeoVector3& point) {
  if (CGdIdAdministration* registry = GetGdIdAdministration()) {
    registry->NotifySpellImpact(m_spell, point.x, point.y, point.z);
  }
}

// Deals spell damage after immunity and a resistance roll. True means the damage was dealt, though
// the victim may have died of it; false means a missing victim or attacker, or a victim that was
// immune, dead or resisted.
bool CGdProjectileSpellBase::ApplySpellDamage(CGdEntityPositioned* victim, uint32_t attackKind, SGdDamageList& damage,
                                              CGdEntity* attacker) {
  if (!victim || !attacker) return false;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (victim->IsImmune(attackKind, damage) == 0 && victim->IsAlive()) {
    const uint32_t chance = GdSpellResistChance(attacker, victim);
    // With a chance of 30, a roll of 29 is resisted and a roll of 30 hits. The draw is made only
    // for a living victim without immunity, so moving it would change the sequence of random
    // numbers.
    if (GetGdRandom()->Next(100) >= chance) {
      registry->NotifySpellHit(attacker, victim, m_spell);
      victim->TakeDamage(attacker->GetId(), attackKind, damage);
      return true;
    }
  }
  // A failed attack still angers the victim and is told to the listeners, as an effect and not as
  // a hit.
  if (auto* hate = static_cast<CGdAspectHate*>(victim->GetAspect(kGdAspectTypeHate))) {
    hate->AddHate20(attacker->GetRef());
  }
  registry->NotifyEntityEffect(attacker, victim, m_spell);
  return false;
}

// --- kinds ------------------------------------------------------------------------

namespace {

// A weapon shot that carries a copy of the attack made at launch. It flies in a low arc and works
// out armour and damage only when it lands, from the state of shooter and target at that moment.
class CGdProjectileArrow : public CGdProjectileBase {
 public:
  static constexpr uint8_t kArrowVersion = 2;
  CGdProjectileArrow(uint32_t selector, uint32_t source, uint8_t team, const CGdTarget& target, float speed,
                     const CGtAttack& attack)
      : CGdProjectileBase(kGdProjectileArrow, source, team, target, speed), m_attack(attack) {
    Launch(selector == 1 ? 1 : 2, &m_last);
    // A trial step that turns the arrow into its climbing direction without moving it. It has
    // pushed m_last forward, so the next line puts it back; otherwise the first Trigger would
    // begin one step ahead.
    FlyLobbed(m_last, 5.0f, 50.0f, true);
    m_last = GetStartPosition();
  }
  CGdProjectileArrow(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdProjectileBase(kGdProjectileArrow, in, mode, load) {
    if (mode != kGdModeSavegame) return;
    const uint8_t version = StreamRead<uint8_t>(in);
    if (version != kArrowVersion) ThrowUnhandled("CGdProjectileArrow::CGdProjectileArrow", version, kArrowVersion);
    m_attack.Load(in);
    m_last = ReadVector(in);
  }
  int Trigger(uint32_t) override {
    FlyLobbed(m_last, 5.0f, 50.0f, false);
    CheckArrival();
    // The arrow may have been deleted by CheckArrival, so only a constant is returned.
    return 1;
  }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdProjectileBase::Save(out, mode, save);
    if (mode != kGdModeSavegame) return;
    StreamWrite<uint8_t>(out, kArrowVersion);
    m_attack.Save(out);
    WriteVector(out, m_last);
  }
  void ComputeChecksum(CBaseStreamOutput& out) override {
    m_attack.WriteCrc(out);
    WriteVector(out, m_last);
  }
  void DumpDesync(CBaseStreamTextOutput& out) override {
    CBaseChecksum32 crc;
    ComputeChecksum(crc);
    out.Write("# CGdProjectileArrow #\n");
    GdDumpLine(out, "Crc", static_cast<int32_t>(crc.GetValue()));
    DumpBase(out);
    m_attack.Dump(out);
    GdDumpLine(out, "LastLinearPosition", VectorText(m_last));
    out.Write("# \\CGdProjectileArrow #\n");
  }
  void OnImpact() override {
    const CGdTarget& t = GetProjectileTarget();
    CGdIdAdministration* registry = GetGdIdAdministration();
    // A target that was valid at launch can be gone by now; the arrow then lands without effect.
    auto* target = t.IsValid() ? dynamic_cast<CGdEntityPositioned*>(registry->GetEntityByRef(t.ref)) : nullptr;
    if (!target || !target->IsAttackable() || !target->IsAlive()) return;
    float armour = ProjectileArmour(*target);
    // The reductions depend on the shooter still being there. If it is gone, the target's full
    // armour counts.
    if (CGdEntity* shooter = registry->GetEntity(GetSource())) {
      for (uint32_t id : kPenetrationSpells) {
        std::vector<uint32_t> ids;
        if (!shooter->GetSpellsById(id, ids)) continue;
        registry->NotifySpellHit(shooter, target, id);
        if (auto* spell = dynamic_cast<CGdSpellBase*>(registry->GetEntity(ids.front()))) {
          // Fixed reductions come first, each stopped at 0, and the piercing factor then scales
          // what is left: armour 50 less 20 gives 30, and a factor of 0.9 makes it 27.
          armour -= spell->GetParam(32);
          if (armour < 0.0f) armour = 0.0f;
        }
      }
      armour *= PierceFactor();
    }
    const CGtAttack attack = m_attack;
    if (attack.ProcSpell != 0 && t.ref.category == kGdCategoryFigure &&
        GetGdRandom()->Next(100) <= attack.ProcChance) {
      GdCreateSpellById(GetSource(), GetTeam(), attack.ProcSpellPowerFactor, attack.ProcSpell, t);
    }
    // The spell created above may have killed the target, so it is tested again before the weapon
    // damage.
    if (!target->IsAlive()) return;
    SGdDamageList damage = SGdDamageList::FromAttack(attack, armour);
    target->TakeDamage(GetSource(), kGdAttackKindProjectile, damage);
  }

 private:
  CGtAttack m_attack;
  CGeoVector3 m_last;
};

// The six spell projectiles, told apart by their kind.
class CGdProjectileSpellKind : public CGdProjectileSpellBase {
 public:
  CGdProjectileSpellKind(uint32_t kind, uint32_t source, uint8_t team, const CGdTarget& target, float speed,
                         uint32_t spell, float power, uint32_t variant, uint32_t flying)
      : CGdProjectileSpellBase(kind, source, team, target, speed, spell, power), m_flying(flying) {
    const bool lobbedStart = kind == kGdProjectileTowerArrow;
    // These three kinds launch with variant 0 whatever the caller passes; the others use the
    // caller's variant.
    Launch(kind == kGdProjectileElemental || kind == kGdProjectileUncoverShadow || lobbedStart ? 0 : variant,
           &m_last);
    if (lobbedStart) {
      FlyLobbed(m_last, 5.0f, 50.0f, true);
      // Undoes the advance of the trial step, as in the arrow's constructor.
      m_last = GetStartPosition();
    }
  }
  CGdProjectileSpellKind(uint32_t kind, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
      : CGdProjectileSpellBase(kind, in, mode, load) {
    if (mode != kGdModeSavegame) return;
    const uint8_t version = StreamRead<uint8_t>(in);
    const uint8_t current = Version();
    // Older versions carried nothing; newer ones would be misread.
    if (version > current || (GetKind() == kGdProjectileTowerArrow && version != current)) {
      const std::string name = ClassName();
      ThrowUnhandled((name + "::" + name).c_str(), version, current);
    }
    // An older block ends with its version number, so nothing more may be read and both members
    // keep their initial values.
    if (version != current) return;
    // Which fields follow depends on the kind, and the tests must match those in Save: a fire ball
    // has both, a rock or tower arrow has just the position, and the others have neither.
    if (IsFireBall()) m_flying = StreamRead<uint32_t>(in);
    if (HasLast()) m_last = ReadVector(in);
  }

  int Trigger(uint32_t) override {
    if (IsLobbed()) {
      // Tower arrows fly with the low arc of ordinary arrows, while rocks and lobbed fire balls
      // rise four times as high over the same distance.
      FlyLobbed(m_last, GetKind() == kGdProjectileTowerArrow ? 5.0f : 20.0f, 50.0f, false);
    } else {
      FlyStraight();
    }
    CheckArrival();
    return 1;
  }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override {
    CGdProjectileSpellBase::Save(out, mode, save);
    if (mode != kGdModeSavegame) return;
    StreamWrite<uint8_t>(out, Version());
    if (IsFireBall()) StreamWrite<uint32_t>(out, m_flying);
    if (HasLast()) WriteVector(out, m_last);
  }
  void ComputeChecksum(CBaseStreamOutput& out) override {
    // The fields covered depend on the kind: without a linear position it is the spell level's
    // checksum, a fire ball adds its flag and position, and rocks and tower arrows add the
    // position to the base part alone.
    if (!HasLast()) {
      CGdProjectileSpellBase::ComputeChecksum(out);
      return;
    }
    if (IsFireBall()) {
      CGdProjectileSpellBase::ComputeChecksum(out);
      StreamWrite<uint32_t>(out, m_flying);
    } else {
      ComputeBaseChecksum(out);
    }
    WriteVector(out, m_last);
  }
  void DumpDesync(CBaseStreamTextOutput& out) override {
    if (!HasLast()) {
      DumpSpell(out);
      return;
    }
    CBaseChecksum32 crc;
    ComputeChecksum(crc);
    const std::string name = ClassName();
    out.Write("# " + name + " #\n");
    GdDumpLine(out, "Crc", static_cast<int32_t>(crc.GetValue()));
    DumpSpell(out);
    if (IsFireBall()) GdDumpLine(out, "FlyingTarget", m_flying);
    GdDumpLine(out, "LastLinearPosition", VectorText(m_last));
    out.Write("# \\" + name + " #\n");
  }
  void OnImpact() override {
    switch (GetKind()) {
      case kGdProjectileTowerArrow:
        TowerArrowImpact();
        break;
      case kGdProjectileRockBullet:
      case kGdProjectileRockBulletLarge:
        RockImpact();
        break;
      case kGdProjectileFireBall:
      case kGdProjectileFireBallLobbed:
        FireBallImpact();
        break;
      case kGdProjectileElemental:
        // The follow-up spell needs an entity to land on; if the target is gone, there is neither
        // notice nor spell.
        if (CGdEntityPositioned* target = LivePositioned(GetProjectileTarget())) {
          NotifyImpact(target->GetWorldPosition());
          CastAt(ParamSpellId(19), GetProjectileTarget());
        }
        break;
      case kGdProjectileIceComet:
        IceCometImpact();
        break;
      case kGdProjectileUncoverShadow:
        UncoverImpact();
        break;
      default:
        break;
    }
  }

 private:
  // The kind is not stored a second time: it is the sub-category of the entity's own reference,
  // which also selects the class on loading.
  uint32_t GetKind() const { return GetRef().subCategory; }
  bool IsFireBall() const { return GetKind() == kGdProjectileFireBall || GetKind() == kGdProjectileFireBallLobbed; }
  bool IsRock() const { return GetKind() == kGdProjectileRockBullet || GetKind() == kGdProjectileRockBulletLarge; }
  bool HasLast() const { return IsFireBall() || IsRock() || GetKind() == kGdProjectileTowerArrow; }
  // For a fire ball the spell id decides the path, not the kind: 145 and 147 are lobbed, and the
  // rest fly straight even if their kind is kGdProjectileFireBallLobbed.
  bool IsLobbed() const {
    return IsRock() || GetKind() == kGdProjectileTowerArrow ||
           (IsFireBall() && (GetSpell() == 145 || GetSpell() == 147));
  }
  uint8_t Version() const { return GetKind() == kGdProjectileTowerArrow ? 1 : 2; }
  // Names used in dumps and version errors. Two kinds can share one name, and the tower arrow
  // falls under the default.
  const char* ClassName() const {
    if (IsFireBall()) return "CGdProjectileFireBall";
    if (IsRock()) return "CGdProjectileRockBullet";
    switch (GetKind()) {
      case kGdProjectileElemental:
        return "CGdProjectileElemental";
      case kGdProjectileIceComet:
        return "CGdProjectileIceComet";
      case kGdProjectileUncoverShadow:
        return "CGdProjectileUncoverShadow";
      default:
        return "CGdProjectileTowerArrow";
    }
  }
  CGdEntity* Shooter() const {
    CGdIdAdministration* registry = GetGdIdAdministration();
    return registry ? registry->GetEntity(GetSource()) : nullptr;
  }
  // Takes the pierced armour off a damage value and stops at 0: a value of 30 against armour 40
  // does no damage, rather than a negative amount.
  float Reduced(const CGdEntity& target, float value) const {
    if (!target.HasAspect(kGdAspectTypeArmorClass)) return value;
    return std::max(0.0f, value - ReducedArmour(target));
  }

  void TowerArrowImpact() {
    CGdEntityPositioned* target = LivePositioned(GetProjectileTarget());
    if (!target || !target->IsAttackable() || !target->IsAlive()) return;
    const float value = Reduced(*target, Param(9));
    GetGdIdAdministration()->NotifySpellHit(Shooter(), target, GetSpell());
    SGdDamageList damage = SGdDamageList::Single(kGdDamageWeapon, value);
    target->TakeDamage(GetSource(), kGdAttackKindProjectile, damage);
  }

  // A rock aimed at the ground damages enemies around the point; one aimed at a figure or building
  // hits that target alone and has no splash.
  void RockImpact() {
    const float direct = Param(9);
    CGdTarget t = GetProjectileTarget();
    CGdEntityPositioned* target = LivePositioned(t);
    // With the target gone, the impact is still reported, at the end point of the flight.
    NotifyImpact(target ? target->GetWorldPosition() : GetEndPosition());
    if (t.ref.category == kGdCategoryWorld) {
      const float splash = Param(2);
      CCollectorEnemy enemies(GetTeam());
      std::vector<SGdSpellTarget> found;
      // One more than the parameter is asked for, which leaves room for a direct hit beside the
      // splash victims.
      enemies.Collect(t.GetPosition(true), Param(10), GdParamToCount(Param(17)) + 1, found, kFiguresAndBuildings);
      for (size_t i = 0; i < found.size(); ++i) {
        CGdEntityPositioned* e = found[i].entity;
        if (!e->IsAlive()) continue;
        // Only the first entity found can be the direct hit, and only within 1 unit of the point;
        // the others take the splash value.
        const bool hitDirect = i == 0 && found[i].distance < 1.0f;
        float base = Reduced(*e, hitDirect ? direct : splash);
        // The tripling comes after armour: 50 against armour 20 gives 30 and then 90, where
        // tripling first would give 130.
        if (hitDirect) base *= 3.0f;
        SGdDamageList damage = SGdDamageList::Single(kGdDamageWeapon, base);
        e->TakeDamage(GetSource(), kGdAttackKindThrown, damage);
      }
      return;
    }
    if ((t.ref.category == kGdCategoryFigure || t.ref.category == kGdCategoryBuilding) && target &&
        target->IsAttackable() && target->IsAlive()) {
      SGdDamageList damage = SGdDamageList::Single(kGdDamageWeapon, Reduced(*target, direct) * 3.0f);
      target->TakeDamage(GetSource(), kGdAttackKindThrown, damage);
    }
  }

  // Collects victims sorted by distance, shares the total damage among them and casts the
  // follow-up spell on the one hit directly. Without a direct hit no one is entered, so the ball
  // has no effect beyond the reported impact.
  void FireBallImpact() {
    NotifyImpact(GetEndPosition());
    CGdIdAdministration* registry = GetGdIdAdministration();
    CGdTarget t = GetProjectileTarget();
    CGdEntityPositioned* direct = nullptr;
    // Nearest first; an entry at a distance already taken is refused.
    std::vector<SGdSpellTarget> hits;
    auto enter = [&hits](CGdEntityPositioned* e, float d) {
      if (!e->IsAlive()) return;
      auto it = hits.begin();
      while (it != hits.end() && it->distance < d) ++it;
      if (it != hits.end() && it->distance == d) return;
      hits.insert(it, {e, d});
    };
    if (registry->IsRefValid(t.ref)) {
      direct = dynamic_cast<CGdEntityPositioned*>(registry->GetEntityByRef(t.ref));
      // The aimed entity enters at distance 0, ahead of the others, and needs no test of relation
      // or flight.
      if (direct) enter(direct, 0.0f);
    }
    CGdSpatialQuery query;
    query.QueryCircle(t.GetPosition(true), Param(10), SGdCategoryMask{kFiguresAndBuildings, 0});
    const CGdTeamManager& teams = *registry->GetTeamManager();
    for (CGdEntityPositioned* e : query.GetResults()) {
      // The relation is read as a signed byte, and only negative values pass; entities with 0 or
      // more are spared.
      if (static_cast<int8_t>(teams.GetRelation(e->GetTeam(), GetTeam())) >= 0 || !e->IsAttackable()) continue;
      const float d = GroundDistance(e->GetWorldPosition(), GetWorldPosition());
      // No aimed entity: the first attackable enemy less than 1 unit away becomes the direct hit,
      // and those met before it are passed over.
      if (!direct) {
        if (d < 1.0f) {
          direct = e;
          enter(e, d);
        }
        continue;
      }
      // The direct hit is already in the list, and entering it again at its real distance would
      // make it take two shares.
      if (e == direct) continue;
      const bool flying = e->GetRef().category == kGdCategoryFigure && static_cast<CGdFigure*>(e)->IsFlying();
      // The flag selects one layer: when set, only flying figures are added; when zero, only those
      // not flying, buildings included.
      if (m_flying != 0 ? flying : !flying) enter(e, d);
    }
    const float total = Param(8);
    const uint32_t maximum = GdParamToCount(Param(17));
    const size_t n = hits.size();
    // Leaves before the division by n below.
    if (n == 0) return;
    float share;
    if (n <= maximum) {
      // Few victims get larger shares, up to a cap: a total of 100 over four hits gives 25 each,
      // and a cap of 20 brings that down to 20.
      share = total / static_cast<float>(n);
      const float cap = Param(2);
      if (share > cap) share = cap;
    } else {
      share = CGdSpellBase::DivideAmount(total, maximum, 0.0f);
    }
    if (direct) CastAt(ParamSpellId(19), direct->GetTarget());
    CGdEntity* shooter = Shooter();
    // The list is sorted by distance, so when there are more victims than the maximum the nearest
    // ones are hit.
    for (size_t i = 0; i < n && i < maximum; ++i) {
      // Built anew for each victim, because ApplySpellDamage takes the list by non-const reference
      // and passes it on.
      SGdDamageList damage = SGdDamageList::Single(kGdDamageFire, share);
      ApplySpellDamage(hits[i].entity, kGdAttackKindSpell, damage, shooter);
    }
  }

  // Bursts at the target's present position, so a comet whose target is gone does nothing. The
  // damage is shared among the enemies found there, and the spells cast afterwards go only to
  // those who survive it.
  void IceCometImpact() {
    CGdEntityPositioned* target = LivePositioned(GetProjectileTarget());
    if (!target) return;
    NotifyImpact(target->GetWorldPosition());
    const CGeoVector3& at = target->GetWorldPosition();
    CCollectorEnemy enemies(GetTeam());
    std::vector<SGdSpellTarget> found;
    enemies.Collect({at.x, at.z}, Param(10), GdParamToCount(Param(17)), found, kFiguresAndBuildings);
    // The share is fixed by the number collected; victims found dead in the loop do not raise it
    // for the others.
    const float share = CGdSpellBase::DivideAmount(Param(8), static_cast<uint32_t>(found.size()), Param(2));
    const uint32_t followUp = ParamSpellId(49);
    CGdEntity* shooter = Shooter();
    for (const SGdSpellTarget& f : found) {
      if (!f.entity->IsAlive()) continue;
      SGdDamageList damage = SGdDamageList::Single(kGdDamageIce, share);
      // The follow-up goes only to figures that were really hit and outlived it. Immune or
      // resisting victims do not get it, nor do buildings.
      if (ApplySpellDamage(f.entity, kGdAttackKindSpell, damage, shooter) && f.entity->IsAlive() &&
          f.entity->GetRef().category == kGdCategoryFigure) {
        CastAt(followUp, f.entity->GetTarget());
      }
    }
    // This comes after the damage loop, in which the target itself may have died.
    if (target->IsAlive()) CastAt(ParamSpellId(19), GetProjectileTarget());
  }

  void UncoverImpact() {
    CGdEntityPositioned* target = LivePositioned(GetProjectileTarget());
    if (!target) return;
    auto* shadow = static_cast<CGdAbilityShadowCreature*>(target->GetAbility(kProjectileAbilityShadowCreature));
    // The parameter is the highest level that can be uncovered: at 10, a target of level 10 loses
    // its shadow and one of level 11 keeps it. A target without the ability is left alone.
    if (!shadow || target->GetLevel() > GdParamToCount(Param(22))) return;
    shadow->LeaveShadow();
    CGdEntity* shooter = Shooter();
    auto* hate = static_cast<CGdAspectHate*>(target->GetAspect(kGdAspectTypeHate));
    if (shooter && hate) hate->AddHate20(shooter->GetRef());
  }

  // Used by fire balls alone; other kinds accept the value at launch but neither save nor read it.
  uint32_t m_flying = 0;
  // Position on the straight line, without the arc. It has to be saved, since the raised world
  // position cannot stand in for it when the flight goes on.
  CGeoVector3 m_last;
};

}  // namespace

// The share of armour that still counts against this shooter. Bonuses are summed and not
// multiplied: 0.1 and 0.2 leave 0.7, so armour 50 counts as 35. A shooter that is gone pierces
// nothing.
float CGdProjectileBase::PierceFactor() const {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdEntity* shooter = registry ? registry->GetEntity(m_source) : nullptr;
  float factor = 1.0f;
  if (!shooter) return factor;
  for (CGdAbilityBase* a : shooter->GetAbilities()) {
    if (a->IsEffectBonus()) factor -= static_cast<CGdAbilityEffectBonus*>(a)->GetArmorPierceBonus();
  }
  return factor;
}

// Installs the reader that turns a saved projectile back into the right class. Each kind listed
// has to go to the class that wrote it, since the two classes lay out their blocks differently.
void GdRegisterProjectiles(SGdPlugins& plugins) {
  CGdEntityFactory::Register(
      plugins.entities, kGdCategoryProjectile,
      {[](uint32_t kind, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load) -> CGdEntity* {
         // Projectiles register themselves once read, as their creators do.
         CGdEntity* loaded = nullptr;
         switch (kind) {
           case kGdProjectileArrow:
             loaded = new CGdProjectileArrow(in, mode, load);
             break;
           case kGdProjectileFireBall:
           case kGdProjectileFireBallLobbed:
           case kGdProjectileRockBullet:
           case kGdProjectileRockBulletLarge:
           case kGdProjectileElemental:
           case kGdProjectileIceComet:
           case kGdProjectileUncoverShadow:
           case kGdProjectileTowerArrow:
             loaded = new CGdProjectileSpellKind(kind, in, mode, load);
             break;
           default:
             // The rest of the chunk would be misread.
             throw std::runtime_error("CGdProjectileBase: unknown projectile kind " + std::to_string(kind));
         }
         // Only a fully read projectile is registered; if a constructor throws on a bad version,
         // the registry never hears of it.
         GetGdIdAdministration()->RegisterLoadedEntity(loaded);
         return loaded;
       },
       nullptr});
}

// Creates and registers an arrow at the fixed speed of 20. The arrow deletes itself on landing, so
// the caller must neither delete the returned pointer nor keep it across steps. Null means there
// is no registry.
CGdEntity* GdLaunchArrow(uint32_t selector, uint32_t shooter, uint8_t team, const CGdTarget& target,
                         const CGtAttack& attack) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  auto* arrow = new CGdProjectileArrow(selector, shooter, team, target, 20.0f, attack);
  registry->RegisterEntity(arrow);
  return arrow;
}

CGdEntity* GdLaunchSpellProjectile(uint32_t kind, uint32_t source, uint8_t team, const CGdTarget& target,
                                   float speed, uint32_t spell, float power, uint32_t variant, uint32_t extra) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  // The range test relies on the spell kinds lying together between these two enumerators; a new
  // kind has to be placed between them and added to the loader's switch.
  if (!registry || kind < kGdProjectileFireBall || kind > kGdProjectileTowerArrow) return nullptr;
  // `extra` ends up as the flying flag of a fire ball. As with arrows, the new projectile deletes
  // itself on landing, and the returned pointer is good only until then.
  auto* p = new CGdProjectileSpellKind(kind, source, team, target, speed, spell, power, variant, extra);
  registry->RegisterEntity(p);
  return p;
}
