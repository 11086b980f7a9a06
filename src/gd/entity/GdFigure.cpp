/*
 * Builds figures from a creation record, a map or a savegame, and afterwards keeps level, owner,
 * size class, height and listeners in step. New figures and map figures go through
 * InitFromUnitRecord, which makes the aspects and then has ApplyUnitRecord scale them by level; a
 * savegame restores its fields, attacks and jobs from the stream instead. The level has three
 * sources that feed each other: the figure's own base, the avatar's level and, for owned units and
 * pets, the owner or master. Savegame and checksum share one field writer, so its order is bound
 * to the reader of saved records.
 */
#include "gd/entity/GdFigure.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectArmorClass.h"
#include "gd/aspect/GdAspectAttackable.h"
#include "gd/aspect/GdAspectCollision.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectPet.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/command/GdCommandsScript.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntityFactory.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "gd/world/GdWorld.h"
#include "geo/TrnHeightField.h"
#include "res/ResMain.h"

namespace {
constexpr float kFigureDegreesToRadians = 0.017453292f;
// Height of a flyer above the aviatic height field, which is a separate field from the one walkers
// stand on.
constexpr float kFlyingHeight = 7.0f;
constexpr const char* kAvatarTag = "pl_HumanAvatar";

// Units whose mana starts empty and does not come back on its own.
bool StartsWithoutMana(uint32_t kind, uint32_t id) {
  // Each kind numbers its units separately, so an id means something here only together with its
  // kind.
  if (kind == CGdFigure::kUnitKindRTS) return id == 167;
  if (kind == CGdFigure::kUnitKindNPC) return id == 1120 || id == 1251 || id == 1252 || id == 1372 || id == 1375;
  return false;
}

// Being noreturn lets UnitRecord end in this call without a return value of its own.
[[noreturn]] void ThrowMissingUnit(uint32_t id, uint32_t kind) {
  throw std::runtime_error("CGdFigure: no unit record! (ID: " + std::to_string(id) +
                           " / Category: " + std::to_string(kind) + ")");
}

// The unit record of an identity; a record the game data lacks ends what
// asked for it (a map or savegame being read, or a figure being made).
const CResUnitBase& UnitRecord(uint32_t id, uint32_t kind) {
  const CResMain& data = *CResMain::Instance();
  // Each kind has its own table. The existence test comes before the get, so a missing id, like an
  // unknown kind, leaves the switch and reaches the throw.
  switch (kind) {
    case CGdFigure::kUnitKindNPC:
      if (data.UnitExistsNPC(id)) return data.UnitGetNPC(id);
      break;
    case CGdFigure::kUnitKindRTS:
      if (data.UnitExistsRTS(id)) return data.UnitGetRTS(id);
      break;
    case CGdFigure::kUnitKindHero:
      if (data.UnitExistsHero(id)) return data.UnitGetHero(id);
      break;
    case CGdFigure::kUnitKindAvatar:
      if (data.UnitExistsAvatar(id)) return data.UnitGetAvatar(id);
      break;
    default:
      break;
  }
  ThrowMissingUnit(id, kind);
}

// Only for NPC and RTS kinds: whatever is not RTS is looked up in the NPC table. Both callers test
// the kind first.
const std::vector<CGtAttack>& RecordAttacks(uint32_t id, uint32_t kind) {
  const CResMain& data = *CResMain::Instance();
  if (kind == CGdFigure::kUnitKindRTS) {
    // Called just for its exception when the record is missing; the attacks need the concrete RTS
    // type, which the base reference does not offer.
    static_cast<void>(UnitRecord(id, kind));
    return data.UnitGetRTS(id).GetAttackManager().GetAttacks();
  }
  static_cast<void>(UnitRecord(id, kind));
  return data.UnitGetNPC(id).GetAttackManager().GetAttacks();
}

// Decides which attacks count towards the dual wield flag; types 3 and 4, for example, do not.
bool IsMeleeWeapon(uint8_t weaponType) {
  return weaponType == 1 || weaponType == 2 || weaponType == 5 || weaponType == 6 || weaponType == 7;
}
}  // namespace

// --- construction ------------------------------------------------------------------

CGdFigure::CGdFigure(const CGeoVector3& position, float yaw, const CGeoBox& box)
    : CGdEntityPositioned(kGdCategoryFigure, 0, position, yaw, box),
      m_attacks(*this),
      m_jobs(std::make_unique<CGdJobManager>(this)) {}

// Team, owner, task and level have to be in place before InitFromUnitRecord, which reads them to
// choose the aspects, find the owner's level and scale the values. A missing record throws before
// any of this.
CGdFigure::CGdFigure(const SGdFigureCreateInfo& info)
    : CGdEntityPositioned(kGdCategoryFigure, 0, CGeoVector3(info.x, info.y, info.z), 0.0f),
      m_attacks(*this),
      m_jobs(std::make_unique<CGdJobManager>(this)) {
  if (!info.unit) throw std::runtime_error("CGdFigure::CGdFigure: no unit record");
  m_team = info.team;
  m_owner = info.owner;
  m_unitId = info.unit->GetID();
  m_unitKind = info.unit->GetKind();
  m_task = info.task;
  m_level = 1;
  InitFromUnitRecord(*info.unit);
  if (m_task == kTaskHero) new CGdAspectHeroFigure(this, info.heroPosition);
  // Keeps the radius the collision cylinder was made with. This value goes into the checksum and
  // the dump, while GetCylinderRadius answers from the current size class and may be smaller.
  if (const auto* c = static_cast<const CGdAspectCollisionCylinder*>(GetAspect(kGdAspectTypeCollision))) {
    m_cylinderRadius = c->GetRadius();
  }
}

// The base class consumes its part of the stream in the initialiser list, so the version byte read
// in the body is the first byte of the figure's own part, just as Save writes it.
CGdFigure::CGdFigure(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntityPositioned(kGdCategoryFigure, 0, in, mode, load),
      m_attacks(*this),
      m_jobs(std::make_unique<CGdJobManager>(this)) {
  // Stands for map versions 1 and 2, which carry no team.
  m_team = 1;
  m_radiusType = 0;
  m_sizeClassCurrent = 0;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (mode == kGdModeSavegame) {
    ReadSavegameBlock(in, version);
    // Jobs follow the fields and attacks, in the order of Save.
    m_jobs->Load(in, mode, load);
    // Counterpart of SaveSourceInfo in Save: it ties the saved listener list to this one so that
    // saved links can find it. Both sides leave this part out when they have no helper object.
    if (load) load->ReadSourcePointer(&m_listeners, "CGdFigure::Constructor");
    // The radius is not part of the saved record and is fetched from the unit data by id and kind;
    // the height was read into m_size. Both must therefore be loaded by now.
    SetShape(GetRecordRadius());
    // A pet without attacks stays a pet: made a unit, it would lose its
    // place beside its master after every load.
    if (!m_attacks.HasAttacks() && m_task != kTaskPet) {
      if (m_unitKind == kUnitKindNPC) m_task = kTaskUnit;
      // Figures of the hero and avatar kinds keep the task that was read, even without attacks.
      if (m_unitKind == kUnitKindRTS) m_task = IsWorkerUnit(m_unitId) ? kTaskWorker : kTaskUnit;
    }
    // A record without chains (a damaged one) would leave the figure idle
    // without an idle chain.
    m_jobs->EnsureChain();
  } else {
    ReadMapBlock(in, version);
  }
  if (const auto* c = static_cast<const CGdAspectCollisionCylinder*>(GetAspect(kGdAspectTypeCollision))) {
    m_cylinderRadius = c->GetRadius();
  }
  // Copied before SetPosition so that the saved drawn position can be put back after it.
  const CGeoVector3 vis = GetVisPosition();
  SetPosition(GetWorldPosition());
  // A figure saved while it swaps places walks on from where it was drawn:
  // the swap steps from the visual position towards the world position.
  if (mode == kGdModeSavegame) CGdEntityPositioned::SetVisPosition(vis);
}

// Id and kind come first in each version. Version 1 has nothing more, version 2 adds two bytes,
// version 3 a team, and version 4 a team and a level, which is the layout Save writes for maps.
// Other versions throw before anything else is read.
void CGdFigure::ReadMapBlock(CBaseStreamInputSeekable& in, uint8_t version) {
  if (version < 1 || version > kMapVersion) {
    throw std::runtime_error("CGdFigure::CGdFigure: mapfile: unhandled version (Version: " + std::to_string(version) +
                             ")");
  }
  const uint32_t id = StreamRead<uint32_t>(in);
  const uint32_t kind = StreamRead<uint32_t>(in);
  if (version >= 3) m_team = StreamRead<uint8_t>(in);
  // Read and dropped, to move the stream past the two bytes.
  if (version == 2) StreamRead<uint16_t>(in);
  if (version == 4) {
    m_level = StreamRead<uint16_t>(in);
    // A level given by the map becomes the base that AdaptLevelToAvatar later measures against the
    // avatar.
    m_baseLevel = m_level;
    m_baseLevelSet = 1;
  } else if (version == 3) {
    m_level = 1;
  }
  // Maps may place NPC and RTS units only; heroes and avatars are refused here, before their
  // records are looked up.
  if (kind != kUnitKindNPC && kind != kUnitKindRTS) {
    throw std::runtime_error("CGdFigure::CGdFigure: cant create this type of unit out of a map! (ID: " +
                             std::to_string(id) + " / Category: " + std::to_string(kind) + ")");
  }
  InitFromUnitRecord(UnitRecord(id, kind));
  // Assigned after InitFromUnitRecord, which for map figures therefore runs with the task's
  // initial value.
  m_task = kind == kUnitKindRTS && IsWorkerUnit(id) ? kTaskWorker : kTaskUnit;
}

// Reads what WriteFields writes for a record, field by field in the same order; a change to one
// side needs the other and a new version. Version 6 has its own base level and the charmed value,
// version 4 takes the level as base, and version 3 leaves the base as it was.
void CGdFigure::ReadSavegameBlock(CBaseStreamInputSeekable& in, uint8_t version) {
  if (version != 6 && version != 4 && version != 3) {
    throw std::runtime_error("CGdFigure::CGdFigure: savegame: unhandled version (Version: " + std::to_string(version) +
                             ")");
  }
  m_basePoint.x = StreamRead<float>(in);
  m_basePoint.y = StreamRead<float>(in);
  m_flags = StreamRead<uint32_t>(in);
  m_race = StreamRead<uint8_t>(in);
  m_team = StreamRead<uint8_t>(in);
  m_level = StreamRead<uint16_t>(in);
  if (version == 6) {
    m_baseLevelSet = StreamRead<uint32_t>(in);
    m_baseLevel = StreamRead<uint16_t>(in);
  } else if (version == 4) {
    m_baseLevel = m_level;
    m_baseLevelSet = 1;
  }
  m_owner = StreamRead<uint32_t>(in);
  if (version == 6) m_charmed = StreamRead<uint32_t>(in);
  m_unitId = StreamRead<uint32_t>(in);
  m_unitKind = StreamRead<uint32_t>(in);
  m_task = StreamRead<uint8_t>(in);
  m_walkSpeedCurrent = StreamRead<float>(in);
  m_walkSpeedLastStep = StreamRead<float>(in);
  m_walkSpeedModifier = StreamRead<float>(in);
  m_walkSpeedRun = StreamRead<float>(in);
  m_walkSpeedWalk = StreamRead<float>(in);
  m_acceleration = StreamRead<float>(in);
  m_rotationSpeed = StreamRead<float>(in);
  // One byte in the stream, though the member is set from 32 bits; WriteFields narrows it the same
  // way.
  m_good = StreamRead<uint8_t>(in);
  m_scaling = StreamRead<float>(in);
  m_size = StreamRead<float>(in);
  m_animType = StreamRead<uint8_t>(in);
  m_radiusType = StreamRead<uint8_t>(in);
  m_sizeClassCurrent = StreamRead<uint8_t>(in);
  if (version == 3) {
    // Version 3 has twelve more bytes at this place; they are skipped so that the spell count is
    // read from the right position.
    for (int i = 0; i < 12; ++i) StreamRead<uint8_t>(in);
  }
  const uint16_t incoming = StreamRead<uint16_t>(in);
  // An entry takes 8 bytes, so a count of 3 needs 24 more bytes. The count is held against the
  // rest of the stream before memory is reserved for it.
  StreamCheckRemaining(in, uint64_t(incoming) * 8);
  m_incomingSpells.reserve(incoming);
  for (uint16_t i = 0; i < incoming; ++i) {
    const uint32_t caster = StreamRead<uint32_t>(in);
    const uint32_t spell = StreamRead<uint32_t>(in);
    m_incomingSpells.emplace_back(caster, spell);
  }
  m_attacks.Load(in);
}

// Listeners hear of the end first, while jobs, listener list and incoming spells still exist. The
// jobs are destroyed before the list is cleared, so the list is still there while they go.
CGdFigure::~CGdFigure() {
  Notify([this](CGdFigureListener& l) { l.OnFigureDestroyed(this); });
  m_jobs.reset();
  m_listeners.Clear();
  m_incomingSpells.clear();
}

// Leaves the choice of the class to the plugin's creator and gives null when none is installed;
// GdCreateFigure, in contrast, makes a plain CGdFigure and registers it itself.
CGdFigure* CreateGdFigure(const SGdFigureCreateInfo& info) {
  const GdFigureCreator creator = GdGetPlugins().createFigure;
  return creator ? creator(info) : nullptr;
}

CGdFigure* GdCreateFigure(const SGdFigureCreateInfo& info) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  auto* figure = new CGdFigure(info);
  // If registration throws, the figure is deleted here and the exception passed on, so a caller
  // gets a registered figure, null when there is no registry, or an exception.
  try {
    registry->RegisterEntity(figure);
  } catch (...) {
    delete figure;
    throw;
  }
  return figure;
}

// --- set-up from the unit record ----------------------------------------------------

void CGdFigure::SetShape(float radius) {
  // m_size has to be set before, as it is the height of both box and cylinder. The origin is at
  // the feet: radius 0.5 and size 2 give a box from -0.5 to 0.5 sideways and from 0 to 2 upwards.
  SetBoundingBox(CGeoBox(-radius, 0.0f, -radius, radius, m_size, radius));
  new CGdAspectCollisionCylinder(this, radius, m_size);
}

void CGdFigure::InitFromUnitRecordBase(const CResUnitBase& record) {
  const CResMain& data = *CResMain::Instance();
  m_unitId = record.GetID();
  m_unitKind = record.GetKind();
  SResWalkSpeed speed;
  // Handed in beforehand, so the member keeps its value should the lookup leave this field alone.
  speed.Acceleration = m_acceleration;
  data.WalkSpeedGet(kWalkTypeNormal, speed);
  m_walkSpeedWalk = speed.Walk;
  m_walkSpeedRun = speed.Run;
  m_acceleration = speed.Acceleration;
  // The old speed is kept as that of the last step before the current one is cleared; the other
  // order would lose it.
  m_walkSpeedLastStep = m_walkSpeedCurrent;
  m_walkSpeedCurrent = 0.0f;
  // The record holds degrees: 180 becomes about 3.14.
  m_rotationSpeed = static_cast<float>(record.GetRotationSpeed()) * kFigureDegreesToRadians;
  // An avatar's level comes from its own record; the other kinds keep the level their constructor
  // or map block has set.
  if (m_unitKind == kUnitKindAvatar) {
    if (const auto* avatar = dynamic_cast<const CResUnitAvatar*>(&record)) {
      m_level = avatar->GetLevel();
      if (m_level != 1) {
        if (m_baseLevel == 1 || m_baseLevelSet == 0) {
          m_baseLevelSet = 1;
          m_baseLevel = m_level;
        }
        AdaptLevelToAvatar();
      }
    }
  }
  m_race = record.GetRace();
  // Tested before the race's abilities are read, so an unknown race ends the set-up with its
  // number in the message.
  if (!data.RaceExists(m_race)) {
    throw std::runtime_error("CGdFigure: no race record! (Race: " + std::to_string(m_race) + ")");
  }
  for (uint32_t ability : data.RaceGet(m_race).GetAbilities()) CGdAbilityFactory::Create(this, ability);
  float health = static_cast<float>(record.GetHealth());
  float mana = static_cast<float>(record.GetMana());
  // Health grows with the level, mana with its square root: level 4 with 100 health and 50 mana
  // starts at 400 and 100. InitFromUnitRecord then sets both bases anew through ApplyUnitRecord,
  // where mana grows linearly too.
  if (m_unitKind == kUnitKindRTS) {
    health = static_cast<float>(m_level) * health;
    mana = static_cast<float>(std::sqrt(static_cast<double>(m_level)) * static_cast<double>(mana));
  }
  // An aspect the figure already has is left alone, so its values are not reset; the same holds
  // for health and mana.
  if (!HasAspect(kGdAspectTypeArmorClass)) {
    new CGdAspectArmorClass(this, static_cast<float>(uint32_t(m_level) * record.GetAC()), 0.0f, 0.0f);
  }
  if (!HasAspect(kGdAspectTypeHealth)) new CGdAspectHealth(this, health, 0.0f, 0.0f);
  if (!HasAspect(kGdAspectTypeMana)) new CGdAspectMana(this, mana, 0.0f, 0.0f);
  m_scaling = record.GetScaling();
  // Flags are only added here. A bit the figure already had stays set even if the record lacks it.
  if (record.GetFlags() & 0x1) m_flags |= kFlagFemale;
  if (record.GetFlags() & 0x2) m_flags |= kFlagFlying;
  m_jobs->EnsureChain();
  const float radius = record.GetRadius();
  m_size = record.GetSize();
  // Both start equal, which means full size. ShrinkSizeClass and Trigger take a difference between
  // them as the sign that the figure is still squeezed.
  m_radiusType = m_sizeClassCurrent = record.GetSizeClass();
  SetShape(radius);
}

// Order matters: the base part sets identity, flags and the value aspects, then attacks are loaded
// since they help decide on a combat aspect, and ApplyUnitRecord comes late because it can scale
// only aspects that exist.
void CGdFigure::InitFromUnitRecord(const CResUnitBase& record) {
  InitFromUnitRecordBase(record);
  SetPosition(GetWorldPosition());
  for (uint32_t ability : record.GetAbilities()) CGdAbilityFactory::Create(this, ability);
  GdFigureAddToPlayerCounts(this);
  const CResSpellManager* spells = nullptr;
  // For heroes and avatars no attacks are set here and spells stays null, which also means they
  // get no spell memory below.
  if (m_unitKind == kUnitKindNPC || m_unitKind == kUnitKindRTS) {
    const CResUnitBase& own = UnitRecord(m_unitId, m_unitKind);
    m_attacks.SetAttacks(RecordAttacks(m_unitId, m_unitKind));
    spells = &own.GetSpellManager();
    if (own.GetFlags() & 0x8) m_flags |= kFlagCombatMode;
  }
  new CGdAspectAttackable(this);
  new CGdAspectHate(this);
  // One reason is enough for the fighting aspects. A worker with neither attacks nor spells gets
  // no combat aspect and no spell memory.
  if (m_attacks.HasAttacks() || m_task == kTaskUnit || m_task == kTaskAvatar || (spells && spells->HasSpells())) {
    const SGdPlugins& plugins = GdGetPlugins();
    // Combat and shadowing come from plugins that may be absent; the figure is then built without
    // them.
    if (plugins.createCombatAspect) plugins.createCombatAspect(this);
    if (HasAbility(101)) {
      m_flags |= kFlagShadow;
      if (plugins.startShadowing) plugins.startShadowing(*this);
    }
    if (spells) new CGdAspectSpellMemory(this, spells);
  }
  ApplyUnitRecord();
  // Done after ApplyUnitRecord has set the mana base, so that emptying the mana is the last step.
  if (StartsWithoutMana(m_unitKind, m_unitId)) {
    if (CGdAspectMana* mana = GetAspectMana()) {
      mana->SetCurrent(0.0f);
      mana->SwitchOffRegen(false);
    }
  }
}

// Derives level, value bases and attacks afresh from the record. It may run again at any level
// change, because it multiplies the record's values and not the already scaled ones. Kinds other
// than NPC and RTS are left untouched.
void CGdFigure::ApplyUnitRecord() {
  if (m_unitKind != kUnitKindNPC && m_unitKind != kUnitKindRTS) return;
  uint32_t level = m_level;
  const CResUnitBase& record = UnitRecord(m_unitId, m_unitKind);
  const float health = record.GetHealth();
  const float mana = record.GetMana();
  const float armour = record.GetAC();
  // Attacks are reloaded unscaled, otherwise ScaleByLevel at the end would multiply earlier
  // scaling once more.
  m_attacks.Clear();
  m_attacks.SetAttacks(RecordAttacks(m_unitId, m_unitKind));
  if (m_unitKind == kUnitKindRTS) {
    // An RTS unit follows its owner's level, with special types taking the owner's avatar level.
    // Without such a player the figure's own level stands.
    if (const CGdPlayerBase* owner = GdGetPlayerById(m_owner)) {
      level = IsSpecialUnitType() ? owner->GetAvatarLevel() : owner->GetUnitLevel();
    }
  }
  // A level of 0 would make health, mana, armour and attacks 0.
  if (level == 0) level = 1;
  if (m_task == kTaskPet) {
    const auto* pet = static_cast<const CGdAspectPet*>(GetAspect(kGdAspectTypePet));
    const CGdEntityPositioned* master = pet ? GetEntityPositioned(pet->GetMasterId()) : nullptr;
    if (master) {
      // A building passes its full level to its pet, other masters 80 percent, rounded: level 12
      // gives 9.6 + 0.5, cut to 10, and level 7 gives 5.6 + 0.5, cut to 6.
      level = master->GetCategory() == kGdCategoryBuilding
                  ? master->GetLevel()
                  : static_cast<uint32_t>(static_cast<double>(master->GetLevel()) * 0.8 + 0.5);
    }
  }
  // An NPC's level is written directly, because SetLevel would call AdaptLevelToAvatar, which
  // calls this method again for an NPC and might not come to an end. For an RTS unit
  // AdaptLevelToAvatar returns early, so SetLevel can be used.
  if (m_unitKind == kUnitKindNPC) {
    m_level = static_cast<uint16_t>(level);
  } else {
    SetLevel(static_cast<uint16_t>(level));
  }
  const float l = static_cast<float>(static_cast<uint16_t>(level));
  // Linear in the level: 50 health in the record at level 10 gives a base of 500. An aspect the
  // figure lacks is passed over.
  if (auto* a = static_cast<CGdAspectAttributesBase*>(GetAspect(kGdAspectTypeHealth))) a->SetBase(l * health);
  if (auto* a = static_cast<CGdAspectAttributesBase*>(GetAspect(kGdAspectTypeMana))) a->SetBase(l * mana);
  if (auto* a = static_cast<CGdAspectAttributesBase*>(GetAspect(kGdAspectTypeArmorClass))) a->SetBase(l * armour);
  m_attacks.ScaleByLevel(l);
  UpdateDualWieldFlag();
}

// The flag needs a melee attack in each hand; other weapon types are ignored. It is cleared as
// well as set, so it follows a change of attacks.
void CGdFigure::UpdateDualWieldFlag() {
  bool right = false;
  bool left = false;
  for (const CGtAttack& a : m_attacks.GetAttacks()) {
    if (!IsMeleeWeapon(a.WeaponType)) continue;
    (a.RightHanded ? right : left) = true;
  }
  if (right && left) {
    m_flags |= kFlagDualWield;
  } else {
    m_flags &= ~kFlagDualWield;
  }
}

// The first level other than 1 becomes the base and later calls leave it: 12 and then 15 keep a
// base of 12. For an NPC that follows the avatar, the level is then worked out from that base and
// replaces the argument.
void CGdFigure::SetLevel(uint16_t level) {
  m_level = level;
  if (level == 1) return;
  if (m_baseLevel == 1 || m_baseLevelSet == 0) {
    m_baseLevelSet = 1;
    m_baseLevel = level;
  }
  AdaptLevelToAvatar();
}

void CGdFigure::AdaptLevelToAvatar() {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const auto* avatar = registry ? dynamic_cast<const CGdFigure*>(registry->GetEntityByScriptTag(kAvatarTag)) : nullptr;
  // Only living NPCs with a known base below 30 follow the avatar. Those of base 30 and above keep
  // their level, as does everyone while no avatar is registered under its tag.
  if (!avatar || !IsAlive() || m_unitKind != kUnitKindNPC || m_baseLevelSet == 0 || m_baseLevel >= 30) return;
  // Within 1 to 30: a low avatar beside a low map figure would give 0 or less.
  const int32_t level = std::clamp(int32_t(avatar->GetLevel()) + int32_t(m_baseLevel) - 10, 1, 30);
  // Base 10 matches the avatar exactly, and each base level above or below shifts the result by
  // one: avatar 20 with base 12 gives 22, avatar 3 with base 2 gives -5, raised to 1, and avatar
  // 28 with base 20 gives 38, cut to 30.
  m_level = static_cast<uint16_t>(level);
  if (m_baseLevel == 1) m_baseLevel = m_level;
  // Brings health, mana, armour and attacks to the new level.
  ApplyUnitRecord();
}

// --- queries --------------------------------------------------------------------------

bool CGdFigure::IsSpecialUnitId(uint32_t unitId) {
  switch (unitId) {
    case 80:
    case 95:
    case 107:
    case 177:
    case 194:
      return true;
    default:
      return false;
  }
}

// Follows the current size class, so a squeezed figure reports a smaller radius until Trigger has
// let it grow back.
float CGdFigure::GetCylinderRadius() const { return SizeClassToRadius(m_sizeClassCurrent); }

float CGdFigure::GetRecordRadius() const {
  // A kind outside this range gives 0 without a lookup; an id missing within a known kind still
  // throws in UnitRecord.
  if (m_unitKind < kUnitKindNPC || m_unitKind > kUnitKindAvatar) return 0.0f;
  return UnitRecord(m_unitId, m_unitKind).GetRadius();
}

CGdAspectHealth* CGdFigure::GetAspectHealth() const {
  return static_cast<CGdAspectHealth*>(GetAspect(kGdAspectTypeHealth));
}

CGdAspectMana* CGdFigure::GetAspectMana() const { return static_cast<CGdAspectMana*>(GetAspect(kGdAspectTypeMana)); }

CGdAspectCombat* CGdFigure::GetAspectCombat() const {
  // The combat aspect is made by a plugin, so its class is checked at run time; null means there
  // is none or it is of another class.
  return dynamic_cast<CGdAspectCombat*>(GetAspect(kGdAspectTypeCombat));
}

bool CGdFigure::IsCombatStateActive() const {
  const CGdAspectCombat* combat = GetAspectCombat();
  // Either of the two states is enough.
  return combat && (combat->GetStateFlags() & (CGdAspectCombat::kStateEngaged | CGdAspectCombat::kStatePursuing));
}

bool CGdFigure::IsGotoWalkModeThreeOrFive() const {
  const CGdJobChain* chain = m_jobs->GetCurrentJobChain();
  const CGdJob* job = chain && chain->GetType() == kGdJobChainGoto ? chain->GetCurrentJob() : nullptr;
  return job && (job->GetWalkMode() == 3 || job->GetWalkMode() == 5);
}

// Whatever is not a goto job may be broken off, as may a figure without a job. For a goto the walk
// mode decides: 2 and 4 run to their end, 1 yields only while combat is on, the others yield.
bool CGdFigure::IsInterruptible() const {
  const CGdJobChain* chain = m_jobs->GetCurrentJobChain();
  const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
  if (!job || !job->IsGoto()) return true;
  switch (job->GetWalkMode()) {
    case 2:
    case 4:
      return false;
    case 1: {
      const CGdAspectCombat* combat = GetAspectCombat();
      return combat && combat->IsOn();
    }
    default:
      return true;
  }
}

bool CGdFigure::IsCorpse() const {
  if (IsAlive()) return false;
  const CGdJobChain* chain = m_jobs->GetCurrentJobChain();
  const CGdJob* job = chain ? chain->GetCurrentJob() : nullptr;
  // Being dead is not enough: the rot job must be running and no loot aspect may be left. Figures
  // with ability 93 or 54 do not count.
  return job && job->GetType() == kGdJobCorpseRot && !HasAbility(93) && !HasAbility(54) &&
         !HasAspect(kGdAspectTypeLoot);
}

CGdTarget CGdFigure::GetTarget() const {
  CGdTarget target;
  // The target takes x and z, the ground plane; the height is left out.
  target.InitEntity(kGdCategoryFigure, GetId(), GetWorldPosition().x, GetWorldPosition().z);
  return target;
}

float CGdFigure::GetSpellPower(uint32_t spellId) const {
  const auto* memory = static_cast<const CGdAspectSpellMemory*>(GetAspect(kGdAspectTypeSpellMemory));
  if (!memory) return 0.0f;
  const auto& spells = memory->GetSpells();
  const auto it = spells.find(spellId);
  // Level 10 with a factor of 1.5 gives 15. A spell missing from the memory counts with factor 1,
  // while a figure without spell memory has no power at all.
  return static_cast<float>(m_level) * (it == spells.end() ? 1.0f : it->second.PowerFactor);
}

// Without the flag neither abilities nor spells are looked at and the factor is 1. Among abilities
// 61 to 64 the factors are not multiplied: the last one in the list counts.
float CGdFigure::GetFightSpeedFactor() const {
  if ((m_flags & kFlagFightSpeed) == 0) return 1.0f;
  float factor = 1.0f;
  for (const CGdAbilityBase* ability : GetAbilities()) {
    switch (ability->GetType()) {
      case 61:
        factor = 2.0f;
        break;
      case 62:
        factor = 1.33f;
        break;
      case 63:
        factor = 0.8f;
        break;
      case 64:
        factor = 0.66f;
        break;
      default:
        break;
    }
  }
  constexpr uint32_t kSpellFrenzy = 360;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (const uint32_t id = GetSpellEntityId(kSpellFrenzy); id && registry) {
    if (const auto* frenzy = dynamic_cast<const CGdSpellBase*>(registry->GetEntity(id))) {
      // The spell's value is in hundredths and is subtracted after the ability's factor: 1.33 with
      // a value of 25 gives 1.08.
      factor -= frenzy->GetCurrentValue() * 0.01f;
    }
  }
  return factor;
}

float CGdFigure::GetHitSpeedFactor() const {
  const float factor = GetFightSpeedFactor();
  if ((m_flags & kFlagFightSpeed) && (HasSpell(123) || HasSpell(297)) && m_attacks.HasRangedAttack()) {
    // About one divided by 1.4, so a factor of 1 becomes 0.71. It applies once, even if both
    // spells are active, and needs a ranged attack.
    return factor * 0.7142857f;
  }
  return factor;
}

// --- owner, team, good, spells ----------------------------------------------------------

void CGdFigure::SetTeam(uint8_t team) {
  // Kept because the registry is told of the change with both the new team, read from the figure,
  // and the old one.
  const uint8_t old = m_team;
  m_team = team;
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->NotifyTeamChanged(this, old);
}

// A team of 0 means that the team stays as it is. Listeners and registry are told even if the
// owner is the same; hate lists are cleaned only when the owner has really changed.
void CGdFigure::SetOwner(uint32_t owner, uint8_t team) {
  const uint32_t old = m_owner;
  m_owner = owner;
  // The team first: listeners (a pet following its master) read both.
  if (team != 0) SetTeam(team);
  Notify([this, old](CGdFigureListener& l) { l.OnOwnerChanged(this, old); });
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->NotifyFigureOwnerChanged(this);
  if (old != owner) CGdAspectHate::RemoveFromAllHateLists(GetRef());
}

void CGdFigure::SetGood(uint32_t good) {
  m_good = good;
  Notify([this](CGdFigureListener& l) { l.OnGoodChanged(this); });
}

void CGdFigure::RemoveIncomingSpell(uint32_t caster, uint32_t spellId) {
  // Removes one entry per call, so two equal spells on their way from the same caster need two
  // calls. A pair that is not listed is ignored.
  const auto it = std::find(m_incomingSpells.begin(), m_incomingSpells.end(), SIncomingSpell(caster, spellId));
  if (it != m_incomingSpells.end()) m_incomingSpells.erase(it);
}

void CGdFigure::SetWalkSpeedCurrent(float speed, bool reset) {
  // A reset ignores the given speed and clears the last step as well, so nothing of the earlier
  // movement carries over.
  if (reset) {
    m_walkSpeedCurrent = 0.0f;
    m_walkSpeedLastStep = 0.0f;
    return;
  }
  m_walkSpeedLastStep = m_walkSpeedCurrent;
  m_walkSpeedCurrent = speed;
}

// --- position and size --------------------------------------------------------------------

float CGdFigure::StandingHeight(const CGeoVector3& point) const {
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdWorld* world = registry ? registry->GetWorld() : nullptr;
  // Without a world (tests of single parts) the height is kept.
  if (!world) return point.y;
  if (IsFlying()) return world->GetAviaticHeightField().GetHeightAtWorld(point) + kFlyingHeight;
  return world->GetHeightField().GetHeightAtWorld(point);
}

void CGdFigure::SetWorldPosition(const CGeoVector3& position) {
  // The caller's height counts only while there is no world; otherwise it is replaced by the
  // standing height at x and z.
  CGdEntityPositioned::SetWorldPosition({position.x, StandingHeight(position), position.z});
}

void CGdFigure::SetVisPosition(const CGeoVector3& position) {
  // Same height rule as for the world position, so the drawn figure stays on the ground while it
  // moves between two points.
  CGdEntityPositioned::SetVisPosition({position.x, StandingHeight(position), position.z});
}

void CGdFigure::ShrinkSizeClass(uint8_t sizeClass) {
  // A trigger is started only from full size. A figure already squeezed has one pending, so
  // shrinking from 4 to 2 and then to 1 still leaves a single timer.
  if (m_sizeClassCurrent == m_radiusType) {
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
      triggers->Schedule(this, kSizeClassPeriod, kTriggerSizeClass);
    }
  }
  m_sizeClassCurrent = sizeClass;
}

// Lets a squeezed figure grow back by at most one class per period, until it has reached the class
// of its record. Other reasons are ignored.
int CGdFigure::Trigger(uint32_t reason) {
  if (reason != kTriggerSizeClass) return 1;
  const IGdPathGrid* grid = GetGdPathGrid();
  const CGeoVector3& p = GetWorldPosition();
  // Without a path grid the clearance is taken as 255, so that only other figures can hold back
  // the growth.
  const uint32_t clearance = grid ? grid->GetClearance(p) : 0xFFu;
  // The next class has to fit: class 2 needs a clearance of 3. The test for other figures uses the
  // present radius and leaves out this figure, which would otherwise block itself.
  if (clearance >= uint32_t(m_sizeClassCurrent) + 1 &&
      !GdIsSpotTakenByFigure({p.x, p.z}, GetCylinderRadius(), IsFlying(), this)) {
    ++m_sizeClassCurrent;
    // At full size no new trigger is set, which lets the next ShrinkSizeClass start one.
    if (m_sizeClassCurrent >= m_radiusType) return 1;
  }
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
    triggers->Schedule(this, kSizeClassPeriod, kTriggerSizeClass);
  }
  return 1;
}

// --- listeners ------------------------------------------------------------------------------

void CGdFigure::AddListener(CGdFigureListener* listener, const char* tag) {
  // Entered in both lists, so that it hears the events of the base class as well as those of
  // figures. RemoveListener has to undo both.
  CGdEntityPositioned::AddListener(listener, tag);
  m_listeners.Add(listener, tag);
}

void CGdFigure::RemoveListener(CGdFigureListener* listener) {
  CGdEntityPositioned::RemoveListener(listener);
  m_listeners.Remove(listener);
}

void CGdFigure::NotifyThirdPersonControl(uint32_t controller) {
  Notify([this, controller](CGdFigureListener& l) { l.OnThirdPersonControl(this, controller); });
}
void CGdFigure::NotifyCorpseRotted() {
  Notify([this](CGdFigureListener& l) { l.OnCorpseRotted(this); });
}
void CGdFigure::NotifyHealthChanged(uint32_t attackerId, uint32_t attackKind, const SGdDamageList& damage,
                                    uint32_t flag) {
  Notify([&](CGdFigureListener& l) { l.OnHealthChanged(this, attackerId, attackKind, damage, flag); });
}
void CGdFigure::NotifyInvisibilityChanged(uint32_t on) {
  Notify([this, on](CGdFigureListener& l) { l.OnInvisibilityChanged(this, on); });
}
void CGdFigure::NotifyJobChainChanged() {
  Notify([this](CGdFigureListener& l) { l.OnJobChainChanged(this); });
}
void CGdFigure::NotifyWorkCommand() {
  Notify([this](CGdFigureListener& l) { l.OnWorkCommand(this); });
}
void CGdFigure::NotifyCollectStarted(uint32_t good) {
  Notify([this, good](CGdFigureListener& l) { l.OnCollectStarted(this, good); });
}
void CGdFigure::NotifyCollectEnded() {
  Notify([this](CGdFigureListener& l) { l.OnCollectEnded(this); });
}
void CGdFigure::NotifyFigurePlaced(uint32_t value1, uint32_t value2) {
  Notify([=, this](CGdFigureListener& l) { l.OnFigurePlaced(this, value1, value2); });
}
void CGdFigure::NotifyWarCry(uint32_t spellId) {
  Notify([this, spellId](CGdFigureListener& l) { l.OnWarCry(this, spellId); });
}
void CGdFigure::NotifyConversationFocus(uint32_t partner, uint32_t avatarFocus, uint32_t depthOfFieldOff) {
  Notify([&](CGdFigureListener& l) { l.OnConversationFocus(this, partner, avatarFocus, depthOfFieldOff); });
}
void CGdFigure::NotifyFigureDied(uint32_t deathKind) {
  // A hook may add or remove abilities: the list is read anew at every step.
  for (size_t i = 0; i < GetAbilities().size(); ++i) GetAbilities()[i]->OnFigureDie(deathKind);
  // Told after the abilities' hooks, so listeners meet the figure with whatever those hooks have
  // changed.
  Notify([this, deathKind](CGdFigureListener& l) { l.OnFigureDied(this, deathKind); });
}

// --- records ------------------------------------------------------------------------------

void CGdFigure::WriteFields(CBaseStreamOutput& out, bool record) const {
  // With record set this writes the savegame layout that ReadSavegameBlock expects; without it the
  // checksum's input, which leaves out base level, charmed value, current size class and spell
  // count.
  StreamWriteRun<float, float, uint32_t, uint8_t, uint8_t, uint16_t>(out, m_basePoint.x, m_basePoint.y, m_flags,
                                                                     m_race, m_team, m_level);
  if (record) StreamWriteRun<uint32_t, uint16_t>(out, m_baseLevelSet, m_baseLevel);
  StreamWrite<uint32_t>(out, m_owner);
  if (record) StreamWrite<uint32_t>(out, m_charmed);
  StreamWriteRun<uint32_t, uint32_t, uint8_t, float, float, float, float, float, float, float, uint8_t, float, float,
                 uint8_t>(out, m_unitId, m_unitKind, static_cast<uint8_t>(m_task), m_walkSpeedCurrent,
                          m_walkSpeedLastStep, m_walkSpeedModifier, m_walkSpeedRun, m_walkSpeedWalk, m_acceleration,
                          m_rotationSpeed, static_cast<uint8_t>(m_good), m_scaling, m_size, m_animType);
  // Goes into the checksum alone; after loading, the radius is taken from the collision aspect
  // again.
  if (!record) StreamWrite<float>(out, m_cylinderRadius);
  StreamWrite<uint8_t>(out, m_radiusType);
  if (record) {
    StreamWrite<uint8_t>(out, m_sizeClassCurrent);
    // 70000 entries would be stored as 4464, and the loop below is cut to the same number, so
    // count and pairs agree for the reader.
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_incomingSpells.size()));
  }
  // The record's count is 16 bits wide; the checksum takes every entry.
  const size_t n = record ? static_cast<uint16_t>(m_incomingSpells.size()) : m_incomingSpells.size();
  for (size_t i = 0; i < n; ++i) {
    StreamWriteRun<uint32_t, uint32_t>(out, m_incomingSpells[i].first, m_incomingSpells[i].second);
  }
}

void CGdFigure::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntityPositioned::Save(out, mode, save);
  // A map keeps only identity, team and level, besides the base part; ReadMapBlock rebuilds the
  // rest from the unit record.
  if (mode != kGdModeSavegame) {
    StreamWrite<uint8_t>(out, kMapVersion);
    StreamWrite<uint32_t>(out, m_unitId);
    StreamWrite<uint32_t>(out, m_unitKind);
    StreamWrite<uint8_t>(out, m_team);
    StreamWrite<uint16_t>(out, m_level);
    return;
  }
  StreamWrite<uint8_t>(out, kSaveVersion);
  WriteFields(out, true);
  // Attacks and then jobs, the order in which the loading constructor takes them.
  m_attacks.Save(out);
  m_jobs->Save(out, mode, save);
  if (!save) return;
  save->SaveSourceInfo(&m_listeners, "CGdFigure::Save");
  // One link for each listener of this list, so that loading can join them to it again.
  for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, "CGdFigure::Save");
}

// The parts are fed in a fixed order, since the same values in another order would give another
// checksum.
void CGdFigure::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntityPositioned::ComputeChecksum(out);
  WriteFields(out, false);
  m_attacks.WriteCrc(out);
  m_jobs->WriteCrc(out);
}

void CGdFigure::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // The checksum object is itself an output stream, so the value is computed by the same method as
  // elsewhere. The text below then lists the figure's fields that went into it, which shows where
  // two dumps differ.
  ComputeChecksum(crc);
  out.Write("# CGdFigure #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdEntityPositioned::DumpDesync(out);
  GdDumpLine(out, "BasePoint: x, y", GdFormatFloat(m_basePoint.x) + ", " + GdFormatFloat(m_basePoint.y));
  GdDumpLine(out, "Flags", m_flags);
  GdDumpLine(out, "Race", uint32_t(m_race));
  GdDumpLine(out, "Team", uint32_t(m_team));
  GdDumpLine(out, "Level", uint32_t(m_level));
  GdDumpLine(out, "Owner", m_owner);
  GdDumpLine(out, "UnitID: id, category", std::to_string(m_unitId) + ", " + std::to_string(m_unitKind));
  GdDumpLine(out, "Task", m_task);
  GdDumpLine(out, "WalkSpeedCurrent", m_walkSpeedCurrent);
  GdDumpLine(out, "WalkSpeedLastStep", m_walkSpeedLastStep);
  GdDumpLine(out, "WalkSpeedModifier", m_walkSpeedModifier);
  GdDumpLine(out, "WalkSpeedRun", m_walkSpeedRun);
  GdDumpLine(out, "WalkSpeedWalk", m_walkSpeedWalk);
  GdDumpLine(out, "Acceleration", m_acceleration);
  GdDumpLine(out, "RotationSpeed", m_rotationSpeed);
  m_attacks.Dump(out);
  GdDumpLine(out, "Good", m_good);
  GdDumpLine(out, "Scaling", m_scaling);
  GdDumpLine(out, "Size", m_size);
  GdDumpLine(out, "AnimType", uint32_t(m_animType));
  GdDumpLine(out, "CylinderRadius", m_cylinderRadius);
  GdDumpLine(out, "RadiusType", uint32_t(m_radiusType));
  m_jobs->Dump(out);
  GdDumpLine(out, "incoming spells #", static_cast<uint32_t>(m_incomingSpells.size()));
  for (const SIncomingSpell& s : m_incomingSpells) {
    GdDumpLine(out, "Figure", s.first);
    GdDumpLine(out, "Spell", s.second);
  }
  out.Write("# \\CGdFigure #\n");
  out.Write(std::string(89, '-') + "\n");
}

bool CGdFigure::IsHostileTeam(uint8_t team) const {
  CGdIdAdministration* registry = GetGdIdAdministration();
  const CGdTeamManager* teams = registry ? registry->GetTeamManager() : nullptr;
  // Without a registry or team manager no team is hostile. The question is put from this figure's
  // team towards the given one.
  return teams && teams->IsHostile(m_team, team);
}
