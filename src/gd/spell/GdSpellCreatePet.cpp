/*
 * Runs a summoned pet and the two limits placed on summoned units: how many a caster may have and
 * how long one may live. The pet spell adds the pet, then either reserves mana for it or, for an
 * assist pet, gives it an end step; ending the spell kills the pet and frees the mana. The count
 * limit listens to its units and locks the tracked spell in the bearer's spell memory while no
 * place is free. Pets and units are kept by id and looked up when needed, and listeners are
 * detached before their spell goes away.
 */
#include "gd/spell/GdSpellCreatePet.h"

#include <algorithm>

#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellRegister.h"
#include "res/ResMain.h"
#include "res/ResUnitID.h"

namespace {
using C = EGdSpellClass;
// Version 1 savegames carry no reserved mana amount; the load constructor still accepts them.
constexpr uint8_t kOldVersion = 1;
constexpr float kCreatePetKillDamage = 300000.0f;
constexpr float kLifetimeDamage = 64000.0f;
constexpr const char* kPetTag = "CGdSpellCreatePet::CreatePet";
constexpr const char* kLimitTag = "CGdSpellLimitUnitCountEffect";

CGdIdAdministration* CreatePetRegistry() { return GetGdIdAdministration(); }

// Id 0 stands for no entity. A null result passes through the dynamic_casts of the callers, so one
// check there covers a missing registry, entity and type.
CGdEntity* CreatePetLookup(uint32_t id) {
  CGdIdAdministration* registry = CreatePetRegistry();
  return registry && id ? registry->GetEntity(id) : nullptr;
}

// True also proves that the registry exists, which End relies on when it uses the pointer without
// a check of its own.
bool Running() {
  CGdIdAdministration* registry = CreatePetRegistry();
  return registry && registry->GetState() == kGdStateRunning;
}

CGdAspectMana* Mana(CGdEntity* e) {
  return e ? static_cast<CGdAspectMana*>(e->GetAspect(kGdAspectTypeMana)) : nullptr;
}

// An entity without a position, or none at all, counts as level 0.
uint16_t CreatePetLevelOf(const CGdEntity* e) {
  auto* p = dynamic_cast<const CGdEntityPositioned*>(e);
  return p ? p->GetLevel() : 0;
}
}  // namespace

// --- pet spell ---

CGdSpellCreatePet::CGdSpellCreatePet(uint32_t source, uint8_t team, float power, const CGdTarget& master,
                                     uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, master, true) {
  // The listener part needs its way back to the spell before it is attached to a pet, so both
  // constructors set it first.
  m_figurePart.spell = this;
  const CResSpell* record = GetRecord();
  m_petAssist = record && (record->GetCastFlags() & kPetFlagAssist) ? 1 : 0;
  CGdIdAdministration* registry = CreatePetRegistry();
  auto* masterFigure = dynamic_cast<CGdFigure*>(registry ? registry->GetEntityByRef(master.ref) : nullptr);
  if (!masterFigure) {
    End();
    return;
  }
  // Param 29 names the unit to create, always as an RTS unit. Without a pet the spell ends before
  // any mana is reserved.
  CGdFigure* pet = CGdFigureToolBox::AddPet(masterFigure, CResUnitID(GetParamCount(29), CGdFigure::kUnitKindRTS),
                                            spellId);
  if (!pet) {
    End();
    return;
  }
  if (m_petAssist) {
    // The lifetime is param 30 times ten, counted in steps from now: a value of 20 ends the pet
    // 200 steps after the current one. The limit receives the absolute step, not the duration.
    const uint32_t end = GdCurrentStep() + GdParamToCount(static_cast<double>(GetParam(30)) * 10.0);
    GdCreateSpellLimitLifetimeEffect(GetSource(), GetTeam(), GetSpellPower(), pet->GetTarget(), end);
    // The pet itself is both source and target of the spell named by param 19.
    GdCreateSpellById(pet->GetId(), pet->GetTeam(), GetSpellPower(), GetParamCount(19), pet->GetTarget());
    pet->DeleteAspect(kGdAspectTypeAttackable);
    pet->SetFlags(pet->GetFlags() | CGdFigure::kFlagSummoned);
  } else if (CGdAspectMana* mana = Mana(GetSourceEntity())) {
    // The reserved amount is kept because the caster's level can change while the pet lives, and a
    // fresh StartAmount would then differ. Assist pets reserve nothing, so End skips the return
    // for them.
    m_held = StartAmount();
    mana->ModifyReservedPet(m_held);
  }
  // From here on End finds the pet. Until m_pet is set, 0 tells it that there is none to kill or
  // to stop listening to.
  m_pet = pet->GetId();
  pet->AddListener(&m_figurePart, kPetTag);
  m_listening = 1;
}

CGdSpellCreatePet::CGdSpellCreatePet(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                                     uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId) {
  m_figurePart.spell = this;
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  // Both versions share the first three fields. For the old one m_heldKnown becomes false, and End
  // and Save then work the amount out through StartAmount.
  if (version != kVersion && version != kOldVersion) ThrowWrongVersion("CGdSpellCreatePet");
  m_pet = StreamRead<uint32_t>(in);
  m_petAssist = StreamRead<uint32_t>(in);
  m_listening = StreamRead<uint32_t>(in);
  if (version == kVersion) {
    m_held = StreamRead<float>(in);
  } else {
    m_heldKnown = false;
  }
  // This pairs with SaveSinkInfo in Save and stands at the same place in the stream, after the
  // fields.
  if (load) load->ReadSinkPointer(&m_figurePart, "CGdSpellCreatePet::Load/Figure");
}

CGdSpellCreatePet::~CGdSpellCreatePet() {
  // In a destructor this call runs the End of this class, and it does nothing when the spell has
  // already ended.
  End();
  if (auto* pet = dynamic_cast<CGdFigure*>(CreatePetLookup(m_pet))) pet->RemoveListener(&m_figurePart);
}

float CGdSpellCreatePet::StartAmount() const {
  // The caster's level is scaled to an index into param 3: level 10 gives about 8.5 before
  // GdParamToCount converts it. The factor is the float 0.8 widened to double, which lies slightly
  // above 0.8.
  const double index = static_cast<double>(CreatePetLevelOf(GetSourceEntity())) * static_cast<double>(0.8f) + 0.5;
  return GetParam(3, GdParamToCount(index));
}

void CGdSpellCreatePet::End() {
  if (IsEnded()) return;
  if (m_pet != 0) {
    auto* pet = dynamic_cast<CGdFigure*>(CreatePetLookup(m_pet));
    // The id is cleared and the listener removed before the kill, so the pet's death does not come
    // back to this spell as news while it is ending.
    m_pet = 0;
    if (pet) {
      if (m_listening) {
        pet->RemoveListener(&m_figurePart);
        m_listening = 0;
      }
      // The kill is dealt only while the game state is running, so ending the spell in another
      // state leaves the pet alone.
      if (pet->IsAlive() && Running()) {
        SGdDamageList kill{{{kGdDamageHoly, kCreatePetKillDamage}}};
        pet->TakeDamage(0, kGdAttackKindMelee, kill);
      }
    }
  }
  CGdIdAdministration* registry = CreatePetRegistry();
  CGdEntity* master = Running() ? registry->GetEntityByRef(GetSpellTarget().ref) : nullptr;
  // What the start held back goes back, not an amount read anew.
  if (master && m_petAssist == 0) {
    if (CGdAspectMana* mana = Mana(master)) mana->ModifyReservedPet(-(m_heldKnown ? m_held : StartAmount()));
  }
  m_held = 0.0f;
  CGdSpellBase::End();
}

void CGdSpellCreatePet::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_pet);
  StreamWrite<uint32_t>(out, m_petAssist);
  StreamWrite<uint32_t>(out, m_listening);
  // Save writes the current version even for a spell loaded from an old one, so an amount that was
  // unknown is worked out here and is fixed from the next load on.
  StreamWrite<float>(out, m_heldKnown ? m_held : StartAmount());
  if (save) save->SaveSinkInfo(&m_figurePart, "CGdSpellCreatePet::Save/Figure");
}

void CGdSpellCreatePet::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_pet);
  StreamWrite<uint32_t>(out, m_petAssist);
  StreamWrite<uint32_t>(out, m_listening);
}

void CGdSpellCreatePet::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, "CGdSpellCreatePet");
  GdDumpLine(out, "Pet", m_pet);
  GdDumpLine(out, "PetAssist", m_petAssist);
  GdDumpLine(out, "Listening", m_listening);
  DumpClose(out, "CGdSpellCreatePet");
}

// --- unit-count limit ---

CGdSpellLimitUnitCountEffect::CGdSpellLimitUnitCountEffect(uint32_t source, uint8_t team, float power,
                                                           const CGdTarget& caster, uint32_t count,
                                                           uint32_t trackedSpell)
    : CGdSpellBase(source, team, kSpellId, power, caster, true),
      m_trackedSpell(trackedSpell),
      m_possibleUnits(count + 1) {
  // m_possibleUnits holds the free places and starts one above the count: a count of 2 gives 3
  // places, and the third AddUnit brings it to 0 and locks the spell.
  m_figurePart.spell = this;
  if (!GetSpellTarget().GetEntity()) End();
}

CGdSpellLimitUnitCountEffect::CGdSpellLimitUnitCountEffect(CBaseStreamInputSeekable& in, uint32_t mode,
                                                           CGdListenerLoadSaveLoad* load, uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId) {
  m_figurePart.spell = this;
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kVersion) ThrowWrongVersion("CGdSpellLimitUnitCountEffect");
  m_trackedSpell = StreamRead<uint32_t>(in);
  m_possibleUnits = StreamRead<uint32_t>(in);
  const uint32_t n = StreamReadCount(in, sizeof(uint32_t));
  m_tracked.reserve(n);
  for (uint32_t i = 0; i < n; ++i) m_tracked.push_back(StreamRead<uint32_t>(in));
  // The block itself is not saved with the bearer's spell memory: it comes
  // back from the count, once the bearer (perhaps stored later) exists.
  if (load) {
    load->ReadSinkPointer(&m_figurePart, "CGdSpellLimitUnitCountEffect::Load/Figure");
    // The callback captures this, so the spell has to stay alive until loading has finished.
    load->WhenAllLoaded([this] { UpdateBlock(); });
  } else {
    UpdateBlock();
  }
}

// The units were given the address of m_figurePart, so they must drop it before it is destroyed,
// also when End never ran.
CGdSpellLimitUnitCountEffect::~CGdSpellLimitUnitCountEffect() { ReleaseUnits(); }

void CGdSpellLimitUnitCountEffect::AddUnit(CGdFigure& unit) {
  // A unit made past the limit (a cast already under way) is not counted:
  // taking it would wrap the count, and its going would lift the limit by one
  // for good.
  if (m_possibleUnits == 0) {
    UpdateBlock();
    return;
  }
  unit.AddListener(&m_figurePart, kLimitTag);
  // Each counted unit takes one place and adds one id, so free places and tracked ids together
  // stay at the starting number.
  --m_possibleUnits;
  m_tracked.push_back(unit.GetId());
  UpdateBlock();
}

// Undoes AddUnit for one unit. When the count goes from 0 to 1, UpdateBlock unlocks the tracked
// spell again.
void CGdSpellLimitUnitCountEffect::UnitGone(CGdFigure& figure) {
  figure.RemoveListener(&m_figurePart);
  const auto it = std::find(m_tracked.begin(), m_tracked.end(), figure.GetId());
  if (it != m_tracked.end()) m_tracked.erase(it);
  ++m_possibleUnits;
  UpdateBlock();
}

// The lock is derived from the count each time, so calling this more often than needed does no
// harm. A bearer that is gone or has no spell memory is passed over.
void CGdSpellLimitUnitCountEffect::UpdateBlock() {
  CGdEntity* bearer = GetSpellTarget().GetEntity();
  auto* memory = bearer ? static_cast<CGdAspectSpellMemory*>(bearer->GetAspect(kGdAspectTypeSpellMemory)) : nullptr;
  if (memory) memory->SetSpellLocked(m_trackedSpell, m_possibleUnits == 0);
}

void CGdSpellLimitUnitCountEffect::ReleaseUnits() {
  // Looking the ids up again skips units that no longer exist.
  for (uint32_t id : m_tracked) {
    if (auto* figure = dynamic_cast<CGdFigure*>(CreatePetLookup(id))) figure->RemoveListener(&m_figurePart);
  }
  m_tracked.clear();
}

void CGdSpellLimitUnitCountEffect::End() {
  if (IsEnded()) return;
  ReleaseUnits();
  CGdSpellBase::End();
}

void CGdSpellLimitUnitCountEffect::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_trackedSpell);
  StreamWrite<uint32_t>(out, m_possibleUnits);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_tracked.size()));
  for (uint32_t id : m_tracked) StreamWrite<uint32_t>(out, id);
  if (save) save->SaveSinkInfo(&m_figurePart, "CGdSpellLimitUnitCountEffect::Save/Figure");
}

void CGdSpellLimitUnitCountEffect::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_trackedSpell);
  StreamWrite<uint32_t>(out, m_possibleUnits);
  // The ids go in as m_tracked holds them, so equal checksums need the units added and removed in
  // the same order.
  for (uint32_t id : m_tracked) StreamWrite<uint32_t>(out, id);
}

void CGdSpellLimitUnitCountEffect::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, "CGdSpellLimitUnitCountEffect");
  GdDumpLine(out, "TrackedSpell", m_trackedSpell);
  GdDumpLine(out, "PossibleUnits", m_possibleUnits);
  DumpClose(out, "CGdSpellLimitUnitCountEffect");
}

CGdSpellLimitUnitCountEffect* GdCreateSpellLimitUnitCountEffect(uint32_t source, uint8_t team, float power,
                                                                const CGdTarget& caster, uint32_t count,
                                                                uint32_t trackedSpell) {
  // The registry is checked before the allocation, so a null result leaves nothing behind. A limit
  // whose bearer is missing has already ended in its constructor but is still registered and
  // returned.
  CGdIdAdministration* registry = CreatePetRegistry();
  if (!registry) return nullptr;
  auto* limit = new CGdSpellLimitUnitCountEffect(source, team, power, caster, count, trackedSpell);
  registry->RegisterEntity(limit);
  return limit;
}

void CGdSpellBase::AddToUnitCountLimit(CGdFigure& unit) {
  CGdEntity* caster = GetSourceEntity();
  if (!caster) return;
  std::vector<uint32_t> ids;
  // The first unit a caster makes under a limit finds none on it and creates it from param 46.
  // With a value of 2 the new limit starts at 3 places and has 2 left after this unit.
  if (!caster->GetSpellsById(CGdSpellLimitUnitCountEffect::kSpellId, ids)) {
    if (auto* limit = GdCreateSpellLimitUnitCountEffect(GetSource(), GetTeam(), GetSpellPower(), caster->GetTarget(),
                                                        GetParamCount(46), GetSpellId())) {
      limit->AddUnit(unit);
    }
    return;
  }
  for (uint32_t id : ids) {
    auto* limit = dynamic_cast<CGdSpellLimitUnitCountEffect*>(CreatePetLookup(id));
    // A caster can carry limits for several spells, all under the same spell id; the tracked spell
    // tells which one counts this unit.
    if (limit && limit->GetTrackedSpell() == GetSpellId()) {
      limit->AddUnit(unit);
      return;
    }
  }
}

// --- lifetime limit ---

CGdSpellLimitLifetimeEffect::CGdSpellLimitLifetimeEffect(uint32_t source, uint8_t team, float power,
                                                         const CGdTarget& target, uint32_t endStep)
    : CGdSpellBase(source, team, kSpellId, power, target, true) {
  CGdIdAdministration* registry = CreatePetRegistry();
  // The end step is absolute, hence ScheduleTriggerAt. Without a bearer there is nothing to wait
  // for and the spell ends at once.
  if (registry && registry->GetEntityByRef(target.ref)) {
    ScheduleTriggerAt(endStep, kTrigger);
  } else {
    End();
  }
}

int CGdSpellLimitLifetimeEffect::Trigger(uint32_t /*reason*/) {
  // The bearer is looked up only now, since it may have died or vanished since the start. The
  // damage names the caster as its source, whereas the pet spell's own kill uses source 0.
  auto* bearer = dynamic_cast<CGdEntityPositioned*>(CreatePetLookup(GetTargetId()));
  if (bearer && bearer->IsAlive()) {
    SGdDamageList kill{{{kGdDamageHoly, kLifetimeDamage}}};
    bearer->TakeDamage(GetSource(), kGdAttackKindSpell, kill);
  }
  return 1;
}

CGdSpellLimitLifetimeEffect* GdCreateSpellLimitLifetimeEffect(uint32_t source, uint8_t team, float power,
                                                              const CGdTarget& target, uint32_t endStep) {
  CGdIdAdministration* registry = CreatePetRegistry();
  if (!registry) return nullptr;
  auto* limit = new CGdSpellLimitLifetimeEffect(source, team, power, target, endStep);
  registry->RegisterEntity(limit);
  return limit;
}

void GdRegisterPetSpells(CGdSpellFactory::Table& table) {
  GdSpellRegister<CGdSpellCreatePet>(table, C::CreatePet);
  // The two limits take arguments of their own, a count with a tracked spell or an end step, and
  // are made by the GdCreate functions above. Their creation entry is therefore null and the table
  // serves only to load them.
  CGdSpellFactory::Register(table, C::LimitUnitCountEffect, {nullptr, &GdSpellLoad<CGdSpellLimitUnitCountEffect>});
  CGdSpellFactory::Register(table, C::LimitLifetimeEffect, {nullptr, &GdSpellLoad<CGdSpellLimitLifetimeEffect>});
}
