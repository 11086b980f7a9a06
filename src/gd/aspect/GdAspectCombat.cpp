/*
 * Decides whom a positioned entity fights and with what, then starts a job chain for a figure or
 * casts a spell directly for a building. A scan trigger that renews itself enters through Trigger,
 * which runs Think for a choice of its own or AttackTarget for an order; both evaluate into
 * m_combat, commit to m_bestCombat and hand over to StartCombatJob. OnAttackEnded feeds job
 * results back into the same path. m_combat and the scan state are scratch data, while
 * m_bestCombat, m_userTarget and the blocked list last between scans.
 */
#include "gd/aspect/GdAspectCombat.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/DbgProfiler.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectAttackable.h"
#include "gd/aspect/GdAspectHate.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/aspect/GdCombatHelpers.h"
#include "gd/aspect/GdCombatValues.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/job/GdJobChainAttackMelee.h"
#include "gd/job/GdJobChainCombat.h"
#include "gd/job/GdJobManager.h"
#include "gd/spell/GdCastSpell.h"
#include "gd/world/GdPathGrid.h"
#include "res/ResMain.h"
#include "res/ResUnitBase.h"

namespace {
// Steps from Reset until the state is idle again.
constexpr uint32_t kIdleAgainDelay = 5;
// A target of this category is a spot on the map: it has coordinates but no entity behind it.
constexpr uint32_t kCategoryPoint = kGdCategoryWorld;
// The smallest stored entries: SightCache 8 bytes, m_vBlocked 16.
constexpr uint64_t kSightEntryBytes = 8;
constexpr uint64_t kBlockedEntryBytes = 16;
constexpr uint32_t kSpellUnattackableByTeams = 449;

// Values of a game without service set (tests of single operations).
const SGdCombatValues kDefaultValues;

// Two entity targets are equal by reference alone, so a figure that has moved is still the same
// target. As soon as one side is a point, both must be points with exactly equal coordinates.
bool SameTarget(const CGdTarget& a, const CGdTarget& b) {
  if (a.ref.category == kCategoryPoint || b.ref.category == kCategoryPoint) {
    return a.ref.category == b.ref.category && a.x == b.x && a.y == b.y;
  }
  return a.ref == b.ref;
}

// Null for a point and without a registry. Callers pass the result through dynamic_cast, which
// turns null into null, and test it once after that.
CGdEntity* EntityOf(const CGdTarget& target) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry && target.ref.category != kCategoryPoint ? registry->GetEntityByRef(target.ref) : nullptr;
}

uint32_t Now() { return GdCurrentStep(); }

// The categories whose classes are positioned entities.
bool IsPositionedCategory(uint32_t category) {
  switch (category) {
    case kGdCategoryFigure:
    case kGdCategoryBuilding:
    case kGdCategoryObject:
    case kGdCategoryObjectResource:
    case kGdCategoryWater:
    case kGdCategoryProjectile:
    case kGdCategoryAreaDefense:
    case kGdCategoryAreaNoBuild:
      return true;
    default:
      return false;
  }
}
}  // namespace

// --- construction ------------------------------------------------------------------

CGdAspectCombat::CGdAspectCombat(CGdEntity* owner) : CGdAspect(owner, kGdAspectTypeCombat) {
  // Throws for an owner that is no positioned entity, so the figure lookup below runs with an
  // accepted owner.
  Construct(true);
  // RTS units whose record asks for it perceive from their pet master.
  if (const CGdFigure* figure = OwnerFigure(); figure && figure->GetUnitKind() == CGdFigure::kUnitKindRTS) {
    const CResMain& data = *CResMain::Instance();
    // A unit id without a record keeps the default attributes; the existence test has to come
    // before the record is fetched.
    if (data.UnitExistsRTS(figure->GetUnitId())) {
      const uint8_t flags = data.UnitGetRTS(figure->GetUnitId()).GetFlags();
      // The two bits are independent: flags of 0x30 set both attributes, 0x20 sets the second
      // alone.
      if (flags & 0x10) m_attributeFlags |= kAttrPetPerception;
      if (flags & 0x20) m_attributeFlags |= kAttrPetPerceptionOwnHate;
    }
  }
}

CGdAspectCombat::CGdAspectCombat(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeCombat, in, mode, load) {
  // Leaves the aspect switched off with a count of 1 and no scan scheduled. A savegame record then
  // brings its own count; in other modes the aspect stays off until someone switches it on.
  Construct(false);
  // Records before version 4 do not carry this switch, so it starts from 0 and ReadBlock sets it
  // again where the record has it.
  if (SGdGameValues* values = GetGdGameValues()) values->combatTurnOffAll = 0;
  try {
    if (mode == kGdModeSavegame) ReadBlock(in);
  } catch (...) {
    // No destructor of this class runs: the aspect leaves the game's count here.
    Uncount();
    throw;
  }
  // Counterpart of the SaveSourceInfo call at the end of Save; it must stay behind the record so
  // that both sides run in the same order.
  if (load) load->ReadSourcePointer(&m_listeners, "CGdAspectCombat::Constructor");
}

// Takes the aspect out of the game's count once; m_counted makes a second call harmless to the
// count. When the count falls from 1 to 0 the constants are marked as not loaded, so the next
// aspect reads the file again, and the global off switch is released. From 2 to 1 neither happens.
void CGdAspectCombat::Uncount() {
  SGdGameValues* game = GetGdGameValues();
  if (m_counted && game && game->combat.liveAspects > 0 && --game->combat.liveAspects == 0) {
    game->combat.loaded = 0;
    game->combatTurnOffAll = 0;
  }
  m_counted = false;
}

void CGdAspectCombat::Construct(bool fresh) {
  // Savegames may put a combat record on any entity: only positioned ones can
  // fight. A stored aspect is read inside the entity's base constructor, where
  // only its category tells what it will be.
  const CGdEntity* owner = GetOwner();
  const bool positioned = fresh ? OwnerPositioned() != nullptr : owner && IsPositionedCategory(owner->GetCategory());
  // Thrown before the aspect is counted, so a refused one needs no Uncount.
  if (!positioned) throw std::runtime_error("CGdAspectCombat: Only entity positioned can have Combat");
  // The count starts at one switch-off. For a fresh aspect the SwitchOn(true) below takes it to 0,
  // which turns the aspect on and schedules its first scan.
  m_switchOffCount = 1;
  if (SGdCombatValues* values = MutableValues()) {
    ++values->liveAspects;
    m_counted = true;
  }
  ClearScanState();
  SetState(kStateIdle);
  if (fresh) SwitchOn(true);
  if (SGdCombatValues* values = MutableValues(); values && !values->loaded) {
    // Marked before the file is read, so the aspects created after this one do not read it again.
    values->loaded = 1;
    GdReadCombatValues(kGdCombatValuesFile, *values);
  }
}

CGdAspectCombat::~CGdAspectCombat() {
  // Listeners are told first, while the members of the aspect still exist and it is still in the
  // count.
  Notify([this](CGdAspectCombatStateChangeListener& l) { l.OnCombatAspectDestroyed(this); });
  Uncount();
}

const SGdCombatValues& CGdAspectCombat::Values() const {
  const SGdGameValues* game = GetGdGameValues();
  return game ? game->combat : kDefaultValues;
}

SGdCombatValues* CGdAspectCombat::MutableValues() const {
  SGdGameValues* game = GetGdGameValues();
  return game ? &game->combat : nullptr;
}

uint32_t CGdAspectCombat::CombatAllOff() const {
  const SGdGameValues* game = GetGdGameValues();
  return game ? game->combatTurnOffAll : 0;
}

// Both casts are made together and kept once the positioned one succeeds. During construction a
// dynamic_cast sees just the part of the owner built so far, so a first call from the positioned
// base constructor would store a null figure for good. That is why Construct goes by the category
// when it loads.
CGdEntityPositioned* CGdAspectCombat::OwnerPositioned() const {
  if (!m_ownerPositioned) {
    m_ownerPositioned = dynamic_cast<CGdEntityPositioned*>(GetOwner());
    m_ownerFigure = dynamic_cast<CGdFigure*>(m_ownerPositioned);
  }
  return m_ownerPositioned;
}

CGdFigure* CGdAspectCombat::OwnerFigure() const {
  OwnerPositioned();
  return m_ownerFigure;
}

// The static_cast relies on the hate type number being used by that class alone. The result can be
// null, and callers test it.
CGdAspectHate* CGdAspectCombat::OwnerHate() const {
  return GetOwner() ? static_cast<CGdAspectHate*>(GetOwner()->GetAspect(kGdAspectTypeHate)) : nullptr;
}

// --- record ---------------------------------------------------------------------------

void CGdAspectCombat::ReadBlock(CBaseStreamInputSeekable& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // Another version would misread the rest of the entity.
  if (version < 1 || version > kVersion) GdThrowRecordVersion("CGdAspectCombat::CGdAspectCombat", kGdModeSavegame, version, kVersion, ")");
  // The fields must be read in the order Save writes them. Later versions added fields in the
  // middle as well as at the end: the forced-attack flag from 2, the blocked list from 3, the
  // global switch from 4. A version 1 record therefore goes from m_on straight to the rank and
  // ends with the sight entries.
  m_trigger = StreamRead<uint32_t>(in);
  m_triggerActive = StreamRead<uint32_t>(in);
  m_switchOffCount = StreamRead<int32_t>(in);
  m_attributeFlags = StreamRead<uint32_t>(in);
  m_stateFlags = StreamRead<uint32_t>(in);
  m_bestTargetSet = StreamRead<uint32_t>(in);
  m_bestAttackSet = StreamRead<uint32_t>(in);
  m_manualAttack = StreamRead<uint32_t>(in);
  m_on = StreamRead<uint32_t>(in);
  if (version >= 4) {
    const uint32_t allOff = StreamRead<uint32_t>(in);
    // The switch belongs to the whole game, yet it is stored with the aspect; the last record
    // loaded decides its value.
    if (SGdGameValues* values = GetGdGameValues()) values->combatTurnOffAll = allOff;
  }
  m_bestCombat.Rank = StreamRead<float>(in);
  m_bestCombat.Spell = StreamRead<uint32_t>(in);
  m_bestCombat.Attack = CGtAttack();
  m_bestCombat.Attack.Load(in);
  m_bestCombat.Target.Read(in);
  m_userTarget.Read(in);
  if (version >= 2) m_userForceAttack = StreamRead<uint32_t>(in);
  const uint32_t sights = StreamReadCount(in, kSightEntryBytes);
  for (uint32_t i = 0; i < sights; ++i) {
    // The id is read in a statement of its own because C++ does not fix the order in which
    // arguments are evaluated; two reads inside one call could swap id and step.
    const uint32_t id = StreamRead<uint32_t>(in);
    m_sightCache.Set(id, StreamRead<uint32_t>(in));
  }
  if (version >= 3) {
    const uint32_t blocked = StreamReadCount(in, kBlockedEntryBytes);
    m_blocked.reserve(blocked);
    for (uint32_t i = 0; i < blocked; ++i) {
      SGdBlockedTarget b;
      b.ref.Read(in);
      b.step = StreamRead<uint32_t>(in);
      m_blocked.push_back(b);
    }
  }
}

void CGdAspectCombat::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  // Other modes carry the base record alone, which matches the mode test in the loading
  // constructor.
  if (mode != kGdModeSavegame) return;
  // Writes the newest layout, so the fields below are written without conditions. A new field
  // needs a higher kVersion and a matching test in ReadBlock.
  StreamWrite<uint8_t>(out, kVersion);
  for (uint32_t v : {m_trigger, m_triggerActive}) StreamWrite<uint32_t>(out, v);
  StreamWrite<int32_t>(out, m_switchOffCount);
  for (uint32_t v : {m_attributeFlags, m_stateFlags, m_bestTargetSet, m_bestAttackSet, m_manualAttack, m_on}) {
    StreamWrite<uint32_t>(out, v);
  }
  StreamWrite<uint32_t>(out, CombatAllOff());
  StreamWrite<float>(out, m_bestCombat.Rank);
  StreamWrite<uint32_t>(out, m_bestCombat.Spell);
  m_bestCombat.Attack.Save(out);
  m_bestCombat.Target.Write(out);
  m_userTarget.Write(out);
  StreamWrite<uint32_t>(out, m_userForceAttack);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_sightCache.size()));
  for (const auto& [id, step] : m_sightCache) {
    StreamWrite<uint32_t>(out, id);
    StreamWrite<uint32_t>(out, step);
  }
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_blocked.size()));
  for (const SGdBlockedTarget& b : m_blocked) {
    b.ref.Write(out);
    StreamWrite<uint32_t>(out, b.step);
  }
  if (save) {
    // The listener list is registered as a source first and its listeners are then linked to that
    // source.
    save->SaveSourceInfo(&m_listeners, "CGdAspectCombat::Save");
    for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, "CGdAspectCombat::Save");
  }
}

void CGdAspectCombat::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  // Both lists are stored as their fields in write order: copied whole.
  using SightEntry = CGdSightCache::Entry;
  // Guards the bulk copy: a field added, moved or padded stops the build instead of changing the
  // checksum unnoticed.
  static_assert(sizeof(SightEntry) == 8 && offsetof(SightEntry, first) == 0 && offsetof(SightEntry, second) == 4);
  // Dereferencing begin() of an empty container is undefined, hence the null. Taking the address
  // of the first entry also requires the cache to keep its entries in one contiguous block.
  StreamWriteRecords(out, m_sightCache.empty() ? nullptr : &*m_sightCache.begin(), m_sightCache.size(),
                     [](CBaseStreamOutput& o, const SightEntry& e) { StreamWriteRun<uint32_t, uint32_t>(o, e.first, e.second); });
  static_assert(sizeof(SGdBlockedTarget) == 16 && offsetof(SGdBlockedTarget, ref) == 0 &&
                offsetof(SGdEntityRef, category) == 0 && offsetof(SGdEntityRef, subCategory) == 4 &&
                offsetof(SGdEntityRef, id) == 8 && offsetof(SGdBlockedTarget, step) == 12);
  StreamWriteRecords(out, m_blocked.data(), m_blocked.size(), [](CBaseStreamOutput& o, const SGdBlockedTarget& b) {
    StreamWriteRun<uint32_t, uint32_t, uint32_t, uint32_t>(o, b.ref.category, b.ref.subCategory, b.ref.id, b.step);
  });
  StreamWriteRun<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>(
      out, m_trigger, m_triggerActive, static_cast<uint32_t>(m_switchOffCount), m_attributeFlags, m_stateFlags,
      m_styleFlags, m_bestTargetSet, m_bestAttackSet, m_manualAttack, m_on);
  StreamWriteRun<float, uint32_t>(out, m_bestCombat.Rank, m_bestCombat.Spell);
  m_bestCombat.Attack.WriteCrc(out);
  m_bestCombat.Target.WriteCrc(out);
  m_userTarget.WriteCrc(out);
  // The sequence itself decides the checksum, including m_manualAttack entering a second time and
  // the cache size following its entries. Reordering or tidying it gives another value for the
  // same state.
  StreamWriteRun<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>(
      out, m_userForceAttack, m_manualAttack, m_changeJobChain, static_cast<uint32_t>(m_sightCache.size()), m_scanLock);
  // The shared constants go in too, so two games with different combat values differ in the
  // checksum even if their aspects are equal.
  const SGdCombatValues& values = Values();
  StreamWrite<uint32_t>(out, values.loaded);
  StreamWriteArray(out, values.values.data(), values.values.size());
  StreamWrite<uint32_t>(out, values.avatarThirdPerson);
}

void CGdAspectCombat::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# AspectCombat #\n");
  GdDumpLine(out, "Crc", crc);
  CGdAspect::Dump(out);
  out.Write("# AspectCombat #\n");
  GdDumpLine(out, "Trigger", m_trigger);
  GdDumpLine(out, "TriggerActive", m_triggerActive);
  GdDumpLine(out, "SwitchOffCount", m_switchOffCount);
  GdDumpLine(out, "AttributeFlags", m_attributeFlags);
  GdDumpLine(out, "StateFlags", m_stateFlags);
  GdDumpLine(out, "StyleFlags", m_styleFlags);
  GdDumpLine(out, "BestTargetSet", m_bestTargetSet);
  GdDumpLine(out, "BestAttackSet", m_bestAttackSet);
  GdDumpLine(out, "ManualAttack", m_manualAttack);
  GdDumpLine(out, "On", m_on);
  out.Write("BestCombat \n");
  GdDumpLine(out, "Rank", m_bestCombat.Rank);
  GdDumpLine(out, "Spell", m_bestCombat.Spell);
  out.Write("Attack : \n");
  m_bestCombat.Attack.Dump(out);
  out.Write("Target : \n");
  m_bestCombat.Target.Dump(out);
  out.Write("UserTarget : \n");
  m_userTarget.Dump(out);
  GdDumpLine(out, "UserForceAttack", m_userForceAttack);
  GdDumpLine(out, "ManualAttack", m_manualAttack);
  GdDumpLine(out, "ChangeJobChain", m_changeJobChain);
  GdDumpLine(out, "Size m_vBlocked", static_cast<uint32_t>(m_blocked.size()));
  for (const SGdBlockedTarget& b : m_blocked) {
    out.Write("\t Entity: " + std::to_string(b.ref.id) + " " + std::to_string(b.ref.category) + " " +
              std::to_string(b.step) + "\n");
  }
  const SGdCombatValues& values = Values();
  GdDumpLine(out, "kGdCombatValueLoaded", values.loaded);
  for (uint32_t i = 0; i < kGdCombatValueCount; ++i) GdDumpLine(out, GdCombatValueConstant(i), values.values[i]);
  GdDumpLine(out, "kGdCombatValueAvatarThirdPerson", values.avatarThirdPerson);
  out.Write("# \\AspectCombat #\n");
}

// --- state, switch, triggers ----------------------------------------------------------

void CGdAspectCombat::SetState(uint32_t state) {
  // Listeners know three situations: leaving is reported as idle and pursuing as engaged. They are
  // told even when the state stays the same; ChangeState is the variant that keeps quiet then.
  switch (state) {
    case kStateIdle:
    case kStateLeaving:
      Notify([this](CGdAspectCombatStateChangeListener& l) { l.OnCombatIdle(this); });
      break;
    case kStateAlert:
      Notify([this](CGdAspectCombatStateChangeListener& l) { l.OnCombatAlert(this); });
      break;
    case kStateEngaged:
    case kStatePursuing:
      NotifyEngaged();
      break;
    default:
      break;
  }
  // Set after the notifications, so a listener that asks for the state during its call still sees
  // the old one.
  m_stateFlags = state;
}

void CGdAspectCombat::NotifyEngaged() {
  Notify([this](CGdAspectCombatStateChangeListener& l) { l.OnCombatEngaged(this); });
}

// Used for scans that find nothing usable: without the comparison, listeners would hear the same
// state again at each of those scans.
void CGdAspectCombat::ChangeState(uint32_t state) {
  if (state != m_stateFlags) SetState(state);
}

void CGdAspectCombat::ScheduleScan(uint32_t delay) {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, delay, kTriggerScan);
}

// Switch-offs nest: after two of them the count is 2, and the first switch-on lowers it to 1
// without effect; the second reaches 0 and restarts the scans.
void CGdAspectCombat::SwitchOn(bool on) {
  if (!on) {
    // The first switch-off alone stops the scans; further ones just raise the count.
    if (m_switchOffCount == 0) {
      m_on = 0;
      if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Remove(this, kTriggerScan);
      m_trigger = 0;
    }
    ++m_switchOffCount;
    return;
  }
  // A switch-on without its switch-off changes nothing: the count never
  // goes below 0, so the next switch-off still stops the scans.
  if (m_switchOffCount <= 0) return;
  if (--m_switchOffCount != 0) return;
  m_on = 1;
  // The delay of 1 to 10 steps spreads the first scans of many entities: id 37 waits 8 steps, id
  // 40 waits 1. Inside a running trigger nothing is scheduled, because Trigger does so itself at
  // its end when it finds m_trigger set; otherwise two scans would be pending.
  if (!m_triggerActive) ScheduleScan(GetOwnerRef().id % 10 + 1);
  m_trigger = 1;
}

// Ends a fight in two stages: the state becomes leaving at once and idle when the delayed trigger
// arrives. Removing an older trigger first restarts the delay instead of leaving two pending. The
// order and the current choice are dropped even if no fight was on.
void CGdAspectCombat::Reset() {
  if (IsFighting()) {
    SetState(kStateLeaving);
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
      triggers->Remove(this, kTriggerIdleAgain);
      triggers->Schedule(this, kIdleAgainDelay, kTriggerIdleAgain);
    }
  }
  m_userTarget = CGdTarget();
  m_userForceAttack = 0;
  m_bestCombat.Clear();
}

int CGdAspectCombat::Trigger(uint32_t reason) {
  CDbgProfileScope sample(kDbgProfCombat);
  if (reason == kTriggerIdleAgain) {
    // A fight that began during the delay has changed the state, and this late trigger must not
    // end it.
    if (m_stateFlags == kStateLeaving) SetState(kStateIdle);
  } else if (reason == kTriggerScan && OwnerPositioned()) {
    // Tells the methods called below that they run inside a scan: SwitchOn leaves the scheduling
    // to this method, and StartCombatJob chooses another way to queue its chain.
    m_triggerActive = 1;
    Refresh(true);
    // The validity test clears the order if its target is gone, so the scan falls through to a
    // free choice.
    if (m_manualAttack && IsUserTargetValid(m_userTarget)) {
      auto* target = dynamic_cast<CGdEntityPositioned*>(EntityOf(m_userTarget));
      const CGdFigure* figure = OwnerFigure();
      if (target && target->GetCategory() == kGdCategoryBuilding && m_bestCombat.Attack.IsMelee() && figure) {
        // A melee order against a building is decided anew rather than repeated. The hint is true
        // when the building has no melee place for this figure's size and sector. Think ends the
        // manual mode but keeps m_userTarget, so it can still return to the order.
        Think(!MeleePlaceFor(*target, *figure));
      } else {
        AttackTarget(m_userTarget, m_userForceAttack != 0);
      }
    } else {
      Think(false);
    }
    // Tested after the work, since a switch-off during the scan has set m_trigger to 0 and must
    // end the chain of scans.
    if (m_trigger) ScheduleScan(kScanPeriod);
    m_triggerActive = 0;
  }
  ClearScanState();
  return 1;
}

// --- notifications and orders ---------------------------------------------------------

void CGdAspectCombat::ForgetEntity(const SGdEntityRef& entity) {
  // The own choice and the order are tested separately because they can point to different
  // entities.
  if (m_bestCombat.Target.ref == entity) m_bestCombat.Clear();
  if (m_userTarget.ref == entity) m_userTarget = CGdTarget();
}

// More than a test: a failure clears m_userTarget and the force flag, even if the target passed in
// was another one. Callers that still need the order must copy what they want first. Points fail
// here, and a corpse passes only with the corpse style, for a figure that is neither hero nor
// avatar.
bool CGdAspectCombat::IsUserTargetValid(const CGdTarget& target) {
  bool valid = false;
  if (target.IsValid() && target.ref.category != kCategoryPoint) {
    if (const auto* entity = dynamic_cast<const CGdEntityPositioned*>(EntityOf(target))) {
      if (entity->IsAlive()) {
        valid = true;
      } else if ((m_styleFlags & kStyleCorpses) && m_userTarget.ref.category == kGdCategoryFigure && entity->IsCorpse()) {
        const auto* figure = dynamic_cast<const CGdFigure*>(entity);
        valid = figure && figure->GetTask() != CGdFigure::kTaskHero && figure->GetTask() != CGdFigure::kTaskAvatar;
      }
    }
  }
  if (!valid) {
    m_userTarget = CGdTarget();
    m_userForceAttack = 0;
  }
  return valid;
}

void CGdAspectCombat::AddBlocked(const SGdEntityRef& ref, uint32_t step) {
  // Category 0 means that no target was set, so there is nothing to block.
  if (ref.category == 0) return;
  for (SGdBlockedTarget& b : m_blocked) {
    if (b.ref == ref) {
      // An entity blocked before gets a new step instead of a second entry, which keeps one entry
      // per reference.
      b.step = step;
      return;
    }
  }
  m_blocked.push_back({ref, step});
}

void CGdAspectCombat::AddAttackerCount(CGdEntity* target) {
  auto* figure = dynamic_cast<CGdFigure*>(target);
  // Buildings and missing targets end here through the failed cast; dead figures and those under
  // the spell are not counted either.
  if (!figure || !figure->IsAlive() || figure->HasSpell(kSpellUnattackableByTeams)) return;
  if (auto* attackable = static_cast<CGdAspectAttackable*>(figure->GetAspect(kGdAspectTypeAttackable))) {
    attackable->AddAttackers(1);
  }
}

// Makes a free choice of target. A true hint says that the previous choice is in doubt: finding
// the same target again then leads to pursuing instead of a new commitment. Nothing happens while
// fighting is off for the game, a scan is locked or the preparation fails.
void CGdAspectCombat::Think(bool hint) {
  if (CombatAllOff() || m_scanLock || !PrepareScan(true)) return;
  m_manualAttack = 0;
  if (m_attributeFlags & kAttrHateOnly) {
    ScanHateOnly(hint);
  } else {
    Scan(hint);
  }
  CGdFigure* figure = OwnerFigure();
  // Nothing usable was found, so just the state is settled. Without candidates it is idle, or
  // alert if something stood beyond the aggro range and the owner is no human unit. With
  // candidates it is pursuing when their weights add up to something other than 0, and idle
  // otherwise.
  if (!m_combat.HoldsUsableAttack() && !m_combat.IsSpellRecord() && m_combat.Attack.WeaponType == 0) {
    uint32_t state = kStateIdle;
    if (m_candidateCount == 0) {
      if (m_beyondAggroCount != 0 && !(m_attributeFlags & kAttrHumanUnit)) state = kStateAlert;
    } else if (m_weightSum != 0.0f) {
      state = kStatePursuing;
    }
    ChangeState(state);
  }
  if (m_combat.Target.IsValid() && (m_combat.HoldsUsableAttack() || m_combat.IsSpellRecord())) {
    const bool humanUnit = (m_attributeFlags & kAttrHumanUnit) != 0;
    const bool forcedMove = figure && (m_attributeFlags & kAttrFigure) && figure->IsGotoWalkModeThreeOrFive();
    // A first contact, with no weight from earlier hate, plants some hate for the target. Human
    // units are left out unless their walk mode asks for it.
    if (m_weightSum == 0.0f && (!humanUnit || forcedMove)) {
      if (CGdAspectHate* hate = OwnerHate()) hate->AddHate(m_combat.Target.ref, 10.0f);
    }
    if (!m_manualAttack && figure && !figure->IsFlying() && m_combat.Target.ref.category != kCategoryPoint &&
        m_combat.Attack.IsMelee()) {
      if (auto* target = dynamic_cast<CGdEntityPositioned*>(EntityOf(m_combat.Target))) {
        IGdPathGrid* grid = GetGdPathGrid();
        bool haveDestination = true;
        CGeoVector3 destination = target->GetWorldPosition();
        // For a building the way is measured to the place where a figure of this size would stand.
        // If there is no such place, the path test is skipped and the choice stands.
        if (target->GetCategory() == kGdCategoryBuilding) {
          const auto* building = dynamic_cast<const CGdBuilding*>(target);
          const uint8_t cls = figure->GetRadiusClass();
          const CGdEntityPositionList::SPosition place =
              building ? building->GetPositionList().GetFirstPosition(cls, OwnerSector())
                       : CGdEntityPositionList::SPosition();
          haveDestination = building && place.HasTransform(cls);
          destination = place.GetTransform(cls).translation;
        }
        const CGeoVector3& p = figure->GetWorldPosition();
        if (grid && haveDestination &&
            grid->IsLineWalkable({p.x, p.z}, {destination.x, destination.z})) {
          const float length = grid->GetPathLength({p.x, p.z}, {destination.x, destination.z}, 0);
          // A target can be close and still need a long detour. With a limit of 30 and a path of
          // 45, it is blocked, both combat records are cleared and the method returns before a job
          // is started.
          if (GetMaxPathLength() < length) {
            SetState(kStatePursuing);
            AddBlocked(m_combat.Target.ref, m_refreshStep);
            m_bestCombat.Clear();
            m_combat.Clear();
            ClearScanState();
            return;
          }
        }
      }
    }
  }
  if (m_combat.Target.IsValid()) {
    if (hint && m_bestCombat.Target.ref.category != 0 && SameTarget(m_combat.Target, m_bestCombat.Target)) {
      SetState(kStatePursuing);
    }
    // While pursuing, the find is not committed and m_bestCombat keeps its contents; this is how a
    // repeated target under a true hint is held back.
    if (m_manualAttack || m_stateFlags != kStatePursuing) {
      m_bestCombat = m_combat;
      m_bestTargetSet = 1;
      m_bestAttackSet = 1;
      SetState(kStateEngaged);
    }
  }
  // The home the figure walks back to: set once when a fight starts (a
  // base point already set stays, so that the leash holds).
  if (!m_manualAttack && figure && !(m_attributeFlags & kAttrAiUnit) && IsFighting() && figure->IsAlive() &&
      figure->GetTask() != CGdFigure::kTaskWorker && IsNullVector2(figure->GetBasePoint())) {
    const CGeoVector3& p = figure->GetWorldPosition();
    figure->SetBasePoint(p.x, p.z);
  }
  // Three ways on: a committed choice starts its job; a broken leash without a fight calls
  // StartCombatJob merely to end the running attack; otherwise a pending order is taken up again.
  // AttackTarget does not call Think, so this cannot loop.
  if (m_bestAttackSet && m_bestTargetSet) {
    // Must be cleared before the call, or StartCombatJob would end the running attack instead of
    // starting the new one.
    m_leashExceeded = 0;
    StartCombatJob();
  } else if (m_leashExceeded && (m_stateFlags == kStateIdle || m_stateFlags == kStateLeaving)) {
    StartCombatJob();
  } else if (m_userTarget.IsValid() && IsUserTargetValid(m_userTarget)) {
    AttackTarget(m_userTarget, m_userForceAttack != 0);
  }
  m_combat.Clear();
  ClearScanState();
}

// Attacks one given target without comparing others. The reference may be m_userTarget or
// m_bestCombat.Target itself, as callers in this class pass them directly, so neither may be
// cleared before the last use of target.
void CGdAspectCombat::AttackTarget(const CGdTarget& target, bool force) {
  m_manualAttack = 1;
  m_userForceAttack = force ? 1 : 0;
  m_combat.Clear();
  CGdEntityPositioned* owner = OwnerPositioned();
  auto* entity = dynamic_cast<CGdEntityPositioned*>(EntityOf(target));
  bool attackable = entity && entity->IsAttackable(owner);
  if (attackable) {
    const auto* figure = dynamic_cast<const CGdFigure*>(entity);
    const auto* self = dynamic_cast<const CGdFigure*>(owner);
    // A figure with ability 101 and the shadow flag can be attacked just by an owner that has
    // ability 102 or is a figure in shadow itself.
    const bool shadow = figure && figure->HasAbility(101) && (figure->GetFlags() & CGdFigure::kFlagShadow);
    const bool seesShadow = owner->HasAbility(102) || (self && (self->GetFlags() & CGdFigure::kFlagShadow));
    attackable = !shadow || seesShadow;
  }
  if (attackable) {
    m_bestCombat.Target = target;
    m_bestTargetSet = 1;
    SGdCombatRecord r;
    r.ResetTo100();
    EvaluateHostileTarget(*entity, r, true, false, false);
    // The evaluation leaves its find in m_combat, which was cleared above; a valid target here
    // therefore comes from this call.
    if (m_combat.Target.IsValid()) {
      SetState(kStateEngaged);
      if (m_attributeFlags & kAttrHateOnly) {
        if (CGdAspectHate* hate = OwnerHate()) hate->SetLastHateSource(target.ref);
      }
      m_bestCombat = m_combat;
      m_bestAttackSet = 1;
      SetState(kStateEngaged);
    } else {
      SetState(kStateIdle);
    }
  } else {
    SetState(kStateIdle);
  }
  // An explicit attack overrides the leash; with the flag still set, a running attack would be
  // ended instead.
  m_leashExceeded = 0;
  StartCombatJob();
  m_combat.Clear();
  ClearScanState();
}

void CGdAspectCombat::CommandAttack(const CGdTarget& target, bool force) {
  if (CanAttackTargetAs(target, true)) {
    // Raised for this call alone: chains created meanwhile are built and queued as a change of
    // job, while later scans go back to the ordinary ways of queuing.
    m_changeJobChain = 1;
    Refresh(true);
    // Stored after the acceptance test, so a refused command leaves an earlier order in place.
    m_userTarget = target;
    m_userForceAttack = force ? 1 : 0;
    AttackTarget(target, force);
    m_changeJobChain = 0;
  }
  ClearScanState();
}

bool CGdAspectCombat::CanAttackTarget(const CGdTarget& target) { return CanAttackTargetAs(target, false); }

// Shared by the check and the order; execution tells them apart. A figure without attacks but with
// a spell memory may go for a hostile living entity of whatever category. With attacks, the target
// must be a figure or a building, and a building needs a place that suits one of them.
bool CGdAspectCombat::CanAttackTargetAs(const CGdTarget& target, bool execution) {
  CGdFigure* figure = OwnerFigure();
  if (!figure || !figure->IsAlive() || figure->GetTask() == CGdFigure::kTaskPet || !CGdCommands::IsCommandable(figure)) {
    return false;
  }
  auto* entity = dynamic_cast<CGdEntityPositioned*>(EntityOf(target));
  const bool memory = figure->HasAspect(kGdAspectTypeSpellMemory);
  const std::vector<CGtAttack>& attacks = figure->GetAttackManager().GetAttacks();
  if (attacks.empty()) {
    if (memory) return entity && IsHostileTo(*entity, *figure) && entity->IsAlive();
    // An order finds the attacks the record gives; a check changes nothing.
    if (execution) figure->ApplyUnitRecord();
    return false;
  }
  if (!entity) return false;
  if (entity->GetCategory() == kGdCategoryFigure) {
    return entity->IsAttackable(figure) && entity->IsAlive() && IsHostileTo(*entity, *figure);
  }
  if (entity->GetCategory() != kGdCategoryBuilding || !entity->IsAlive() || !IsHostileTo(*entity, *figure)) return false;
  const bool melee = MeleePlaceFor(*entity, *figure);
  // A ranged place of any size class will do: the ranged chain walks to the
  // nearest one whatever the figure's size.
  const bool ranged = HasRangedPlace(*entity);
  for (const CGtAttack& a : attacks) {
    // Weapon type 9 stands at a melee place although IsMelee need not hold for it.
    if ((a.IsMelee() || a.WeaponType == 9) && melee) return true;
    if (a.IsRanged() && ranged) return true;
  }
  if (memory && ranged) {
    const auto* spells = static_cast<const CGdAspectSpellMemory*>(figure->GetAspect(kGdAspectTypeSpellMemory));
    const CResMain& data = *CResMain::Instance();
    for (const auto& [id, entry] : spells->GetSpells()) {
      // One known spell whose target flags contain 0x02 is enough; ids without a record are
      // skipped.
      if (data.SpellExists(id) && (data.SpellGet(id).GetTargetFlags() & 0x02)) return true;
    }
  }
  return false;
}

bool CGdAspectCombat::CanAttack(CGdEntity* entity, bool force) {
  auto* target = dynamic_cast<CGdEntityPositioned*>(entity);
  CGdEntityPositioned* owner = OwnerPositioned();
  Refresh(false);
  bool result = false;
  if (target && PrepareScan(false)) {
    // The evaluation reads these two flags, so they are borrowed for the trial and put back. The
    // find is read from m_combat and then cleared; no job is started and m_bestCombat is not
    // written here.
    const uint32_t manual = m_manualAttack;
    const uint32_t userForce = m_userForceAttack;
    m_manualAttack = 1;
    m_userForceAttack = force ? 1 : 0;
    SGdCombatRecord r;
    r.ResetTo100();
    const bool hostile = IsHostileTo(*target, *owner);
    if (!m_spellList.empty()) EvaluateSpells(*target, r, hostile ? 1 : 2, true, false, true);
    EvaluateAttacks(*target, r, true, false, hostile, true);
    m_manualAttack = manual;
    m_userForceAttack = userForce;
    result = m_combat.IsSpellRecord() || m_combat.HoldsUsableAttack() || m_combat.Attack.WeaponType == 9;
    CGdFigure* figure = OwnerFigure();
    if (result && !m_combat.IsSpellRecord() && m_combat.Attack.IsMelee() && figure) {
      result = IsReachableMelee(*figure, *target);
    }
    // Without force, a figure in combat mode or a worker answers no even if it has a usable
    // attack.
    if (result && !force && figure &&
        ((figure->GetFlags() & CGdFigure::kFlagCombatMode) || figure->GetTask() == CGdFigure::kTaskWorker)) {
      result = false;
    }
  }
  m_combat.Clear();
  ClearScanState();
  return result;
}

// A building is reachable when it has a place for the figure. For other targets, flying figures
// and games without a path grid pass untested; the rest need a walkable straight line for their
// size class and sector.
bool CGdAspectCombat::IsReachableMelee(CGdFigure& figure, CGdEntityPositioned& target) {
  if (target.GetCategory() == kGdCategoryBuilding) return MeleePlaceFor(target, figure);
  const IGdPathGrid* grid = GetGdPathGrid();
  if (!grid || figure.IsFlying()) return true;
  const CGeoVector3& a = figure.GetWorldPosition();
  const CGeoVector3& b = target.GetWorldPosition();
  return grid->IsLineWalkable({a.x, a.z}, {b.x, b.z}, figure.GetRadiusClass(), figure.GetSector());
}

bool CGdAspectCombat::MeleePlaceFor(CGdEntityPositioned& building, const CGdFigure& figure) const {
  const auto* site = dynamic_cast<const CGdBuilding*>(&building);
  if (!site) return false;
  const uint8_t cls = figure.GetRadiusClass();
  // The position list can return a place that lacks a point for this class, so finding a place is
  // not enough and its transform is tested as well.
  return site->GetPositionList().GetFirstPosition(cls, figure.GetSector()).HasTransform(cls);
}

// Finds the first ranged place that fits the owner's size class; owners that are no figures count
// as class 1. The point is written just when the result is true.
bool CGdAspectCombat::RangedPlaceFor(CGdEntityPositioned& building, const CGdEntityPositioned& owner,
                                     CGeoVector3& point) const {
  const auto* site = dynamic_cast<const CGdBuilding*>(&building);
  const auto* figure = dynamic_cast<const CGdFigure*>(&owner);
  const uint8_t cls = figure ? figure->GetRadiusClass() : 1;
  if (!site) return false;
  // A ranged place is a place whose only point is the class-1 one.
  for (const CGeoTransform& t : site->GetPositionListRanged().GetPositions()) {
    const CGdEntityPositionList::SPosition place(t, 0, 0.0f, 0);
    if (place.HasTransform(cls)) {
      point = place.GetTransform(cls).translation;
      return true;
    }
  }
  return false;
}

// Asks whether the list has a place at all, whatever the size: a zero translation marks an empty
// slot.
bool CGdAspectCombat::HasRangedPlace(const CGdEntityPositioned& building) {
  const auto* site = dynamic_cast<const CGdBuilding*>(&building);
  if (!site) return false;
  const std::vector<CGeoTransform>& places = site->GetPositionListRanged().GetPositions();
  return std::any_of(places.begin(), places.end(),
                     [](const CGeoTransform& t) { return !GdIsNullVector3(t.translation); });
}

// Keeps a scan from restarting what the figure already does. Weapon chains match by target and
// attack, spell chains by target and spell, so a change of weapon against the same target counts
// as something new. Without a current chain the cast yields null and the answer is false.
bool CGdAspectCombat::IsRunningChainFor(const CGdFigure& figure) const {
  const CGdJobChain* chain = figure.GetJobManager().GetCurrentJobChain();
  const auto* combat = dynamic_cast<const IGdJobChainCombat*>(chain);
  if (!combat) return false;
  switch (chain->GetType()) {
    case kGdJobChainAttackMelee:
    case kGdJobChainAttackRanged:
    case kGdJobChainRod:
      return SameTarget(combat->GetCombatTarget(), m_bestCombat.Target) && combat->GetCombatAttack() == m_bestCombat.Attack;
    case kGdJobChainCastSpell:
      return SameTarget(combat->GetCombatTarget(), m_bestCombat.Target) && combat->GetCombatSpell() == m_bestCombat.Spell;
    default:
      return false;
  }
}

void CGdAspectCombat::StartCombatJob() {
  // Read before the scan state is cleared, because the decision further down still needs it.
  const bool leash = m_leashExceeded != 0;
  ClearScanState();
  CGdEntity* owner = GetOwner();
  const bool acts = m_bestCombat.HoldsUsableAttack() || m_bestCombat.IsSpellRecord();
  // Buildings run no job chain here: they count as an attacker of their target and cast the chosen
  // spell at once. A choice without a spell ends with the count.
  if (owner && owner->GetCategory() == kGdCategoryBuilding) {
    if (m_bestTargetSet && m_bestAttackSet && acts) {
      AddAttackerCount(EntityOf(m_bestCombat.Target));
      if (m_bestCombat.Spell != 0 && owner->HasAspect(kGdAspectTypeSpellMemory)) {
        const float power = OwnerPositioned()->GetSpellPower(m_bestCombat.Spell);
        GdCastSpell(owner->GetId(), m_bestCombat.Spell, power, m_bestCombat.Target, 1);
      }
    }
    return;
  }
  CGdFigure* figure = OwnerFigure();
  if (!figure) return;
  CGdJobManager& jobs = figure->GetJobManager();
  // Beyond the leash the running chain is asked to end and nothing new is started in the same
  // call.
  if (leash && jobs.IsAttacking()) {
    jobs.GetCurrentJobChain()->RequestEnd();
    return;
  }
  if (!m_bestTargetSet || !m_bestAttackSet || !(acts || m_bestCombat.Attack.WeaponType == 9)) return;
  // Applies inside a scan alone; an order given from outside starts its chain even if it equals
  // the running one.
  if (m_triggerActive && IsRunningChainFor(*figure)) return;
  AddAttackerCount(EntityOf(m_bestCombat.Target));
  std::unique_ptr<CGdJobChain> chain;
  const GdCombatChainCreator create = GdGetPlugins().createCombatChain;
  const bool change = m_changeJobChain != 0;
  // The order of the tests matters: a spell wins over the attack stored beside it, and weapon type
  // 9 is singled out before the melee and ranged tests. Melee chains are built here, the others by
  // the registered creator; without one the chain stays null and the current job goes on.
  if (m_bestCombat.Spell != 0) {
    if (create) chain = create(kGdJobChainCastSpell, *figure, m_bestCombat.Target, m_bestCombat.Attack, m_bestCombat.Spell, change);
  } else if (m_bestCombat.Attack.WeaponType == 9) {
    if (create) chain = create(kGdJobChainRod, *figure, m_bestCombat.Target, m_bestCombat.Attack, 0, change);
  } else if (m_bestCombat.Attack.IsMelee()) {
    chain = std::make_unique<CGdJobChainAttackMelee>(figure, m_bestCombat.Target, m_bestCombat.Attack, change);
  } else if (m_bestCombat.Attack.IsRanged()) {
    if (create) chain = create(kGdJobChainAttackRanged, *figure, m_bestCombat.Target, m_bestCombat.Attack, 0, change);
  }
  if (!chain) return;
  // Four ways to queue: a command sets the next chain; a call from outside a scan inserts it as
  // the next one; a scan during an attack inserts it and cancels the running one; any other scan
  // pushes it.
  if (change) {
    jobs.SetNextJobChain(std::move(chain), false);
  } else if (!m_triggerActive) {
    jobs.InsertNextJobChain(std::move(chain));
  } else if (jobs.IsAttacking()) {
    jobs.InsertJobChainAndCancel(std::move(chain));
  } else {
    jobs.PushJobChain(std::move(chain));
  }
}

// Called with the result of an attack and decides what follows: failed or stuck blocks the target,
// unreachable also gives up the order and the hate, and other results go on with a manual attack
// or choose freely.
void CGdAspectCombat::OnAttackEnded(uint32_t reason) {
  Refresh(true);
  if (CombatAllOff()) {
    m_userTarget = CGdTarget();
    m_bestCombat.Target = CGdTarget();
  }
  if (!(m_attributeFlags & kAttrHumanUnit)) SetState(kStateEngaged);
  if (reason == kGdJobResultFailed || reason == kGdJobResultStuck) {
    AddBlocked(m_bestCombat.Target.ref, Now());
    // An order's target that is gone (left the registry, or dead) still
    // counts as the player's order here: its end is decided at once too.
    const bool ordered = m_userTarget.ref.category != 0;
    // The flag above is taken first because the validity test clears m_userTarget on failure. The
    // order is resumed if it names another target than the one just blocked; otherwise Think looks
    // for a substitute.
    if (m_userTarget.IsValid() && IsUserTargetValid(m_userTarget) && !SameTarget(m_bestCombat.Target, m_userTarget)) {
      AttackTarget(m_userTarget, m_userForceAttack != 0);
    } else if (ordered) {
      // The ordered target was blocked or is gone: decide anew at once,
      // avoiding the blocked one.
      Think(true);
    }
    // A target of the owner's own choice proved out of reach: the next scan
    // chooses another. Deciding at once let a fighter that could reach
    // nobody choose, walk and fail again every step.
  } else if (reason == kGdJobResultUnreachable) {
    // The reference is needed for the blocked list and the hate entry, so the target is cleared
    // last.
    AddBlocked(m_bestCombat.Target.ref, Now());
    m_userTarget = CGdTarget();
    if (CGdAspectHate* hate = OwnerHate()) hate->RemoveEntry(m_bestCombat.Target.ref);
    m_bestCombat.Target = CGdTarget();
  } else if (m_manualAttack && m_bestCombat.Target.IsValid() && IsUserTargetValid(m_bestCombat.Target)) {
    // A manual attack goes on with the current target as long as it is valid, and next with the
    // ordered one.
    AttackTarget(m_bestCombat.Target, m_userForceAttack != 0);
  } else if (m_manualAttack && m_userTarget.IsValid() && IsUserTargetValid(m_userTarget)) {
    AttackTarget(m_userTarget, m_userForceAttack != 0);
  } else {
    // An order whose targets are gone leaves the owner to decide anew.
    Think(false);
  }
  ClearScanState();
}
