/*
 * Keeps what every entity is made of: its id, aspects, abilities, the spells acting on it and its
 * listeners, and moves all this to and from records, checksums and dumps. Components enter
 * themselves through AddAspect and AddAbility and leave through RemoveAspect and
 * RemoveAbilityEntry, so deleting one changes the lists during the call. Spells are held by entity
 * id, not by pointer, and are looked up in the registry at each use. Save and ReadBlock mirror
 * each other field by field; a change to one needs the same change in the other and a new version.
 */
#include "gd/entity/GdEntity.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/world/GdSpatialIndex.h"
#include "res/ResMain.h"

namespace {
constexpr uint32_t kAbilityNotAttackable = 95;
constexpr uint32_t kSpellUnattackable = 85;
constexpr uint32_t kEntitySpellUnattackableByTeams = 449;

// Without a registry the id is 0, which IsAttackable refuses as soon as an attacker is given.
uint32_t NewId() {
  CGdIdAdministration* ids = GetGdIdAdministration();
  return ids ? ids->GetNewID() : 0;
}

// Shared by Save and ComputeChecksum, so a new field here changes the savegame format and the
// checksum together. ReadSpells expects the same three values in the same order.
void WriteSpells(CBaseStreamOutput& out, const std::vector<SGdSpellEntry>& spells) {
  for (const auto& s : spells) {
    StreamWriteRun<uint32_t, uint32_t, uint32_t>(out, s.spellEntityId, s.orderValue, s.spellId);
  }
}
}  // namespace

// Any mode but savegame is reported as a map. The text ends without its bracket, so the caller's
// `close` has to bring it.
void GdThrowRecordVersion(const char* where, uint32_t mode, uint32_t version, uint32_t current, const char* close) {
  throw std::runtime_error(std::string(where) + (mode == kGdModeSavegame ? ": save" : ": map") +
                           ", unhandled version! (Version: " + std::to_string(version) +
                           " / Current: " + std::to_string(current) + close);
}

void GdThrowUnhandledVersion(const char* where, uint32_t version, uint32_t current) {
  throw std::runtime_error(std::string(where) + ": unhandled version! (Version: " + std::to_string(version) +
                           " / Current: " + std::to_string(current) + ")");
}

CGdEntity::CGdEntity(uint32_t category, uint32_t subCategory) : CGdTriggerBase(kGdTriggerKindEntity) {
  m_ref.Set(category, subCategory, NewId());
}

CGdEntity::CGdEntity(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                     CGdListenerLoadSaveLoad* load)
    : CGdTriggerBase(kGdTriggerKindEntity) {
  // A constructor that throws runs no destructor: what was read so far is
  // freed here, and the scheduler forgets the entity.
  try {
    ReadBlock(category, subCategory, in, mode, load);
  } catch (...) {
    // Reading can fail after TriggerLoad has given the scheduler triggers that point to this
    // object, for instance on a bad aspect record. The registry needs no call, since an entity is
    // registered by its creator only once it is built.
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
    DestroyComponents();
    throw;
  }
}

// Starts behind the category and sub-category, which Save writes first and the caller has already
// read. Savegames hold the id, abilities, spells, triggers and aspects; map files hold aspects
// only, so an entity from a map starts without stored spells or pending triggers.
void CGdEntity::ReadBlock(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                          CGdListenerLoadSaveLoad* load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (mode == kGdModeSavegame) {
    if (version != kVersion) {
      throw std::runtime_error("CGdEntity::CGdEntity: savegame: wrong file version! (Version: " +
                               std::to_string(version) + ")\n");
    }
    // The identity comes before the components, because these receive `this` while they are built
    // and AddAspect may ask for the category.
    m_ref.Set(category, subCategory, StreamRead<uint32_t>(in));
    const uint16_t abilities = StreamRead<uint16_t>(in);
    for (uint16_t i = 0; i < abilities; ++i) CGdAbilityFactory::CreateFromStream(this, in, mode, load);
    ReadSpells(in);
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
      // The scheduler reads its own block from the middle of the record. Without a scheduler the
      // reader could not get past that block to the aspects, hence the error in the other branch.
      triggers->TriggerLoad(this, in);
    } else {
      throw std::runtime_error("CGdEntity::CGdEntity: no scheduler for the pending triggers");
    }
    if (load) load->ReadSourcePointer(&m_listeners, "CGdEntity::Constructor");
    ReadAspects(in, StreamRead<uint16_t>(in), mode, load);
    return;
  }
  if (version != 1 && version != 2) {
    throw std::runtime_error("CGdEntity::CGdEntity: mapfile: wrong file version! (Version: " +
                             std::to_string(version) + ")\n");
  }
  m_ref.Set(category, subCategory, NewId());
  // Version 1 stores the aspect count in four bytes, version 2 in two; reading the wrong width
  // would shift every aspect record behind it.
  ReadAspects(in, version == 2 ? StreamRead<uint16_t>(in) : StreamRead<uint32_t>(in), mode, load);
}

void CGdEntity::ReadSpells(CBaseStreamInputSeekable& in) {
  const uint16_t count = StreamRead<uint16_t>(in);
  // Each entry takes three 4-byte values, so a count of 5 must be backed by 60 bytes. Checked
  // before the reserve, so that a damaged count does not lead to a large allocation.
  StreamCheckRemaining(in, uint64_t(count) * 12);
  const CResMain& data = *CResMain::Instance();
  m_spells.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    SGdSpellEntry s;
    s.spellEntityId = StreamRead<uint32_t>(in);
    s.orderValue = StreamRead<uint32_t>(in);
    s.spellId = StreamRead<uint32_t>(in);
    // The list is looked up in the game data later on (ordering, casting):
    // an id it lacks would be a failed assertion in the middle of a step.
    if (!data.SpellExists(s.spellId)) {
      throw std::runtime_error("CGdEntity::CGdEntity: savegame: unknown spell! (SpellId: " +
                               std::to_string(s.spellId) + ")\n");
    }
    // AddSpell looks for its place in this list, and the order also enters the checksum, so a
    // reloaded entity must keep it exactly.
    m_spells.push_back(s);  // in the stored order, not sorted again
  }
}

// The aspects are not pushed here: the factory is given the entity, and each aspect enters itself
// through AddAspect while it is built.
void CGdEntity::ReadAspects(CBaseStreamInputSeekable& in, uint32_t count, uint32_t mode,
                            CGdListenerLoadSaveLoad* load) {
  // Each record is at least its type.
  StreamCheckRemaining(in, uint64_t(count) * 2);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t before = m_aspects.size();
    // In savegames only a collision record builds nothing: its place is kept
    // for the shape the class builds anew.
    if (!CGdAspectFactory::CreateFromStream(this, in, mode, load) && mode == kGdModeSavegame) {
      // With two aspects built before the skipped record the place is 2. If a third follows in the
      // file, AddAspect later puts the new shape between the second and the third.
      m_skippedCollision = before;
    }
  }
}

// Listeners hear of the end first, while aspects, abilities and spells are still in place. The
// derived classes are already gone by then, so virtual calls reach the versions of this class.
CGdEntity::~CGdEntity() {
  m_listeners.Notify([this](CGdEntityListener& l) { l.OnEntityDestroyed(this); });
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
  DestroyComponents();
  // Ending a spell takes its entry out; an entry that stays (a spell that
  // ended before, or one that acts on another entity by its own account) is
  // taken out here, or this would never end.
  CGdIdAdministration* registry = GetGdIdAdministration();
  while (!m_spells.empty()) {
    // A copy, because End may take the entry out of the vector and a reference would then point to
    // another entry or to nothing.
    const SGdSpellEntry first = m_spells.front();
    auto* spell = registry ? dynamic_cast<CGdSpellBase*>(registry->GetEntity(first.spellEntityId)) : nullptr;
    if (spell) spell->End();
    // Only an unchanged front entry is dropped. If End already removed it, the front is now the
    // next spell, which has to get its own End in the next round.
    if (!m_spells.empty() && m_spells.front() == first) m_spells.erase(m_spells.begin());
  }
  // Comes last, so the registry still finds this entity by its id while components are deleted and
  // spells end.
  if (registry) registry->UnregisterEntity(this);
}

// Used by the destructor and by the constructor that failed halfway. Aspects go before abilities,
// so an ability's destructor finds no aspects left on its owner. Iterating over the lists would
// not work, as each delete shortens them.
void CGdEntity::DestroyComponents() {
  // Each destructor takes its component out of the lists; the first one goes
  // until none is left.
  while (!m_aspects.empty()) {
    CGdAspect* first = m_aspects.front();
    delete first;
    if (!m_aspects.empty() && m_aspects.front() == first) RemoveAspect(first);
  }
  while (!m_abilities.empty()) {
    CGdAbilityBase* first = m_abilities.front();
    delete first;
    if (!m_abilities.empty() && m_abilities.front() == first) RemoveAbilityEntry(first);
  }
}

// Runs while the aspect is being constructed. The entity takes ownership, and a second aspect of a
// type is stored and saved but stays hidden from GetAspect until the first one leaves.
void CGdEntity::AddAspect(CGdAspect* aspect) {
  NoteAspectChanged(aspect->GetAspectType());
  if (aspect->GetAspectType() == kGdAspectTypeCombat) {
    // Sent before the aspect is entered: a listener that calls GetAspect here does not find it
    // yet.
    m_listeners.Notify([this](CGdEntityListener& l) { l.OnCombatAspectAdded(this); });
  }
  // The collision shape a savegame skipped comes back in its old place, so
  // that the entity saves and checksums its aspects in the same order.
  if (aspect->GetAspectType() == kGdAspectTypeCollision && m_skippedCollision <= m_aspects.size()) {
    m_aspects.insert(m_aspects.begin() + static_cast<ptrdiff_t>(m_skippedCollision), aspect);
    m_skippedCollision = kNoSkippedCollision;
  } else {
    m_aspects.push_back(aspect);
  }
  if (!GetAspect(aspect->GetAspectType())) SetFoundAspect(aspect->GetAspectType(), aspect);
}

void CGdEntity::NoteAspectChanged(uint16_t type) const {
  // A collision body blocks lines of fire: the index's stamps change with it.
  if (type != kGdAspectTypeCollision) return;
  if (CGdSpatialIndex* index = GetGdSpatialIndex()) index->NoteShapeChanged(GetCategory());
}

// A null aspect clears the type. Beyond the table the map entry is erased instead of set to null,
// so the map holds only types that are present.
void CGdEntity::SetFoundAspect(uint16_t type, CGdAspect* aspect) {
  if (type < kAspectSlots) {
    m_aspectByType[type] = aspect;
  } else if (aspect) {
    m_aspectMap[type] = aspect;
  } else {
    m_aspectMap.erase(type);
  }
}

// Takes the aspect out of the list without freeing it. The lookup by type is repaired only if it
// pointed to this aspect; removing a hidden second one leaves it alone.
void CGdEntity::RemoveAspect(CGdAspect* aspect) {
  NoteAspectChanged(aspect->GetAspectType());
  auto it = std::find(m_aspects.begin(), m_aspects.end(), aspect);
  if (it != m_aspects.end()) m_aspects.erase(it);
  const uint16_t type = aspect->GetAspectType();
  if (GetAspect(type) != aspect) return;
  // A second aspect of the type, if any, is found from now on.
  CGdAspect* next = nullptr;
  for (CGdAspect* other : m_aspects) {
    if (other->GetAspectType() == type) {
      next = other;
      break;
    }
  }
  SetFoundAspect(type, next);
}

CGdAspect* CGdEntity::GetAspectBeyondSlots(uint16_t type) const {
  auto it = m_aspectMap.find(type);
  return it == m_aspectMap.end() ? nullptr : it->second;
}

// Deleting null does nothing, so a missing type is fine. If a second aspect of the type exists, it
// takes over the lookup and HasAspect stays true.
void CGdEntity::DeleteAspect(uint16_t type) { delete GetAspect(type); }

// The spell id must exist in the game data. With ordering values 10, 20, 20, 30 in the list, a new
// spell of value 20 goes to index 1, ahead of both equal ones.
void CGdEntity::AddSpell(uint32_t spellEntityId, uint32_t spellId) {
  const CResMain& data = *CResMain::Instance();
  const uint32_t order = data.SpellGet(spellId).GetOrderingValue();
  // The stored order values are looked up anew, as the records say.
  auto at = std::find_if(m_spells.begin(), m_spells.end(), [&](const SGdSpellEntry& s) {
    // Stops at the first value not below the new one; this is what puts the newest of equal spells
    // in front. Using > would put it last.
    return data.SpellGet(s.spellId).GetOrderingValue() >= order;
  });
  m_spells.insert(at, {spellEntityId, order, spellId});
}

// Entries can outlive their spell entity, so one with a matching spell id counts only while the
// registry knows its entity. Without a registry the answer is 0, and HasSpell says no.
uint32_t CGdEntity::GetSpellEntityId(uint32_t spellId) const {
  if (m_spells.empty()) return 0;
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return 0;
  for (const SGdSpellEntry& s : m_spells) {
    if (s.spellId == spellId && registry->EntityExists(s.spellEntityId)) return s.spellEntityId;
  }
  return 0;
}

void CGdEntity::RemoveSpell(uint32_t spellEntityId) {
  auto it = std::find_if(m_spells.begin(), m_spells.end(),
                         [spellEntityId](const SGdSpellEntry& s) { return s.spellEntityId == spellEntityId; });
  if (it != m_spells.end()) m_spells.erase(it);
}

bool CGdEntity::GetSpellsById(uint32_t spellId, std::vector<uint32_t>& ids) const {
  for (const SGdSpellEntry& s : m_spells) {
    if (s.spellId == spellId) ids.push_back(s.spellEntityId);
  }
  return !ids.empty();
}

// Entries whose entity is gone, or is not a spell, are passed over, since the cast then gives
// null.
template <class Pred>
bool CGdEntity::AnyLiveSpell(Pred pred) const {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return false;
  return std::any_of(m_spells.begin(), m_spells.end(), [registry, &pred](const SGdSpellEntry& s) {
    const auto* spell = dynamic_cast<const CGdSpellBase*>(registry->GetEntity(s.spellEntityId));
    return spell && pred(*spell);
  });
}

bool CGdEntity::HasPendingSummonSpell() const {
  return AnyLiveSpell([](const CGdSpellBase& spell) { return spell.IsSummonPending(); });
}

bool CGdEntity::HasForcedBehaviourSpell() const {
  return AnyLiveSpell([](const CGdSpellBase& spell) { return spell.IsForcedBehaviour(); });
}

void CGdEntity::EndSpells(bool all, uint32_t spellId) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  // End can remove entries from m_spells and so invalidate iterators into it. Each entity is
  // looked up only when its turn comes, so a spell that vanished through an earlier End is
  // skipped.
  const std::vector<SGdSpellEntry> copy = m_spells;
  for (const SGdSpellEntry& s : copy) {
    if (!all && s.spellId != spellId) continue;
    if (auto* spell = dynamic_cast<CGdSpellBase*>(registry->GetEntity(s.spellEntityId))) spell->End();
  }
}

void CGdEntity::EndSpellsById(uint32_t spellId) { EndSpells(false, spellId); }

void CGdEntity::EndAllSpells() { EndSpells(true, 0); }

// With no attacker the ids are not checked and spell 449 counts. A non-figure attacker gets its
// answer before the life, aspect, ability and spell tests, so for it even a target without the
// Attackable aspect passes.
bool CGdEntity::IsAttackable(const CGdEntity* attacker) const {
  bool ignore449 = false;
  if (attacker) {
    if (attacker->GetCategory() == 0 || attacker->GetId() == 0 || GetCategory() == 0 || GetId() == 0) return false;
    if (!GdAsFigure(attacker)) return true;
    const uint8_t team = attacker->GetTeam();
    // A figure of team 2 may thus attack a living target under spell 449, one of team 4 may not;
    // spell 85 stops both.
    ignore449 = team == 2 || team == 3;
  }
  return IsAlive() && HasAspect(kGdAspectTypeAttackable) && !HasAbility(kAbilityNotAttackable) &&
         !HasSpell(kSpellUnattackable) && (ignore449 || !HasSpell(kEntitySpellUnattackableByTeams));
}

// Ids the registry does not know are dropped; duplicates in the input stay duplicates. Without a
// registry the result is empty.
std::vector<uint32_t> CGdEntity::FilterIdsByCategory(const std::vector<uint32_t>& ids, uint32_t category) {
  std::vector<uint32_t> out;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return out;
  for (uint32_t id : ids) {
    const CGdEntity* e = registry->GetEntity(id);
    if (e && e->GetCategory() == category) out.push_back(id);
  }
  return out;
}

namespace {
// Types 64 apart share a bit: 31 and 95 both give bit 31. A set bit therefore only means that
// FindAbility has to look.
uint64_t AbilityTypeBit(uint32_t type) { return uint64_t{1} << (type & 63u); }
}  // namespace

void CGdEntity::AddAbility(CGdAbilityBase* ability) {
  m_abilities.push_back(ability);
  m_abilityTypeBits |= AbilityTypeBit(ability->GetType());
}

CGdAbilityBase* CGdEntity::FindAbility(uint32_t type) const {
  for (CGdAbilityBase* ability : m_abilities) {
    if (ability->GetType() == type) return ability;
  }
  return nullptr;
}

std::vector<CGdAbilityBase*> CGdEntity::GetAbilitiesOfType(uint32_t type) const {
  std::vector<CGdAbilityBase*> out;
  for (CGdAbilityBase* ability : m_abilities) {
    if (ability->GetType() == type) out.push_back(ability);
  }
  return out;
}

void CGdEntity::RemoveAbility(uint32_t type) { delete GetAbility(type); }

void CGdEntity::RemoveAbilityEntry(CGdAbilityBase* ability) {
  auto it = std::find(m_abilities.begin(), m_abilities.end(), ability);
  if (it == m_abilities.end()) return;
  m_abilities.erase(it);
  // The bit cannot simply be cleared, because another ability may share it: with types 31 and 95
  // present, removing 95 must leave bit 31 set. So the bits are built again from what remains.
  m_abilityTypeBits = 0;
  for (const CGdAbilityBase* a : m_abilities) m_abilityTypeBits |= AbilityTypeBit(a->GetType());
}

// Derived classes call this first and append their own fields. In map mode the id, abilities,
// spells and triggers are left out, and the entity gets a new id when it is read.
void CGdEntity::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  StreamWrite<uint32_t>(out, m_ref.category);
  StreamWrite<uint32_t>(out, m_ref.subCategory);
  StreamWrite<uint8_t>(out, kVersion);
  if (mode == kGdModeSavegame) {
    StreamWrite<uint32_t>(out, m_ref.id);
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_abilities.size()));
    for (CGdAbilityBase* ability : m_abilities) ability->Save(out, mode, save);
    StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_spells.size()));
    WriteSpells(out, m_spells);
    if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
      triggers->SaveObjectTriggers(this, out);
    } else {
      // Fills the place of the scheduler's block, so that the aspect count does not directly
      // follow the spells.
      StreamWrite<uint8_t>(out, 1);
      StreamWrite<uint16_t>(out, 0);
    }
    if (save) {
      save->SaveSourceInfo(&m_listeners, "CGdEntity::Save");
      for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, "CGdEntity::Save");
    }
  }
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_aspects.size()));
  for (CGdAspect* aspect : m_aspects) aspect->Save(out, mode, save);
}

// Covers identity, abilities, aspects and spells in list order, so two entities with the same
// contents in different order give different checksums. Listeners and pending triggers are not
// part of it.
void CGdEntity::ComputeChecksum(CBaseStreamOutput& out) {
  StreamWriteRun<uint32_t, uint32_t, uint32_t, uint32_t>(out, m_ref.category, m_ref.subCategory, m_ref.id,
                                                         static_cast<uint32_t>(m_abilities.size()));
  for (CGdAbilityBase* ability : m_abilities) ability->WriteCrc(out);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_aspects.size()));
  for (CGdAspect* aspect : m_aspects) aspect->WriteCrc(out);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_spells.size()));
  WriteSpells(out, m_spells);
}

void CGdEntity::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // Named with its class to bypass the virtual call: the value covers this base part only, so a
  // difference can be narrowed down to the base or to a derived class.
  CGdEntity::ComputeChecksum(crc);
  out.Write("# Entity #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  GdDumpLine(out, "ID", m_ref.id);
  out.Write("Category/SubCategory: " + std::to_string(m_ref.category) + ", " + std::to_string(m_ref.subCategory) +
            "\n");
  GdDumpLine(out, "vAbility size", static_cast<uint32_t>(m_abilities.size()));
  for (CGdAbilityBase* ability : m_abilities) ability->Dump(out);
  GdDumpLine(out, "vAspect size", static_cast<uint32_t>(m_aspects.size()));
  for (CGdAspect* aspect : m_aspects) aspect->Dump(out);
  GdDumpLine(out, "vSpell size", static_cast<uint32_t>(m_spells.size()));
  for (size_t i = 0; i < m_spells.size(); ++i) {
    const auto& s = m_spells[i];
    out.Write("vSpell[" + std::to_string(i) + "]: " + std::to_string(s.spellEntityId) + "/" +
              std::to_string(s.orderValue) + "/" + std::to_string(s.spellId) + "\n");
  }
  out.Write("# \\Entity #\n");
}
