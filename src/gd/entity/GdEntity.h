#pragma once
// Base of every persistent simulation object: its identity, its observers and
// the common head of its record, dump and checksum. New entities take their
// id from the registry; whoever creates an entity registers it, and the
// entity unregisters itself when destroyed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "gd/core/GdListenerList.h"
#include "gd/core/GdTriggerBase.h"
#include "gd/entity/GdEntityListener.h"
#include "gd/entity/GdEntityRef.h"
#include "gd/entity/GdTarget.h"

class CBaseStreamInputSeekable;
class CGdAbilityBase;
class CGdAspect;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;

// Stored modes of entity records.
inline constexpr uint32_t kGdModeMap = 1;
inline constexpr uint32_t kGdModeSavegame = 2;

// The error of a stored record whose version the reader does not know:
// "<where>: save, unhandled version! (Version: N / Current: C" ("map" in
// place of "save" for map files), then `close`.
[[noreturn]] void GdThrowRecordVersion(const char* where, uint32_t mode, uint32_t version, uint32_t current,
                                       const char* close);
// "<where>: unhandled version! (Version: N / Current: C)", in either mode.
[[noreturn]] void GdThrowUnhandledVersion(const char* where, uint32_t version, uint32_t current);

// A spell entity acting on an entity.
struct SGdSpellEntry {
  uint32_t spellEntityId = 0;
  uint32_t orderValue = 0;
  uint32_t spellId = 0;

  bool operator==(const SGdSpellEntry&) const = default;
};

class CGdEntity : public CGdTriggerBase {
 public:
  static constexpr uint8_t kVersion = 2;

  // A new entity with a new id.
  CGdEntity(uint32_t category, uint32_t subCategory);
  // An entity read from a record after its category and sub-category: a new
  // id in map files (mode 1), the stored id in savegames (mode 2).
  CGdEntity(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
            CGdListenerLoadSaveLoad* load);
  ~CGdEntity() override;

  virtual bool IsInterruptible() const { return true; }
  virtual void DumpDesync(CBaseStreamTextOutput& out);
  // The record head: category, sub-category and the entity block.
  virtual void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save);
  virtual void ComputeChecksum(CBaseStreamOutput& out);
  virtual uint8_t GetTeam() const { return 255; }
  virtual uint32_t GetOwner() const { return 0; }
  virtual void SetTeam(uint8_t /*team*/) {}
  virtual bool IsAlive() const { return true; }
  virtual CGdTarget GetTarget() const = 0;

  const SGdEntityRef& GetRef() const { return m_ref; }
  uint32_t GetCategory() const { return m_ref.category; }
  uint32_t GetSubCategory() const { return m_ref.subCategory; }
  uint32_t GetId() const { return m_ref.id; }

  // A listener added twice is in the list twice.
  void AddListener(CGdEntityListener* listener, const char* tag) { m_listeners.Add(listener, tag); }
  void RemoveListener(CGdEntityListener* listener) { m_listeners.Remove(listener); }
  const CGdListenerList<CGdEntityListener>& GetListeners() const { return m_listeners; }

  const std::vector<SGdSpellEntry>& GetSpellList() const { return m_spells; }
  // Enters a spell entity acting on the entity, ascending by the ordering
  // value of its game-data record; of equal values the newest comes first.
  void AddSpell(uint32_t spellEntityId, uint32_t spellId);
  // Takes out the first entry of the spell entity, keeping the order.
  void RemoveSpell(uint32_t spellEntityId);
  // Whether a spell entity of the game-data spell id that still exists is in
  // the spell list, and the id of the first such entity (0 for none).
  bool HasSpell(uint32_t spellId) const { return GetSpellEntityId(spellId) != 0; }
  uint32_t GetSpellEntityId(uint32_t spellId) const;
  // Appends the spell entity id of every entry of the spell id, live or not;
  // true when `ids` is not empty afterwards.
  bool GetSpellsById(uint32_t spellId, std::vector<uint32_t>& ids) const;
  // One of the live spells is a summoning whose figures are still to come.
  bool HasPendingSummonSpell() const;
  // One of the live spells forces the entity's behaviour (amok, peace and
  // the like), which orders must not override.
  bool HasForcedBehaviourSpell() const;
  // End the live spells of the id, or all of them (over a copy of the list).
  void EndSpellsById(uint32_t spellId);
  void EndAllSpells();

  // Whether the entity may be attacked, by no one in particular or by the
  // attacker: alive, with an Attackable aspect, without ability 95 and spells
  // 85 and 449. Attackers that are not figures may attack anything with an
  // id; figures of teams 2 and 3 ignore spell 449.
  bool IsAttackable(const CGdEntity* attacker = nullptr) const;
  // The ids, in their order, of registered entities of the category.
  static std::vector<uint32_t> FilterIdsByCategory(const std::vector<uint32_t>& ids, uint32_t category);

  // The entity's aspects and abilities, owned, in order of adding. Their base
  // classes add themselves when constructed and leave when destroyed. At most
  // one aspect per type is found by type: of two, the first added.
  void AddAspect(CGdAspect* aspect);
  void RemoveAspect(CGdAspect* aspect);
  CGdAspect* GetAspect(uint16_t type) const {
    return type < kAspectSlots ? m_aspectByType[type] : GetAspectBeyondSlots(type);
  }
  const CGdAspect* GetAspectConst(uint16_t type) const { return GetAspect(type); }
  bool HasAspect(uint16_t type) const { return GetAspect(type) != nullptr; }
  // Destroys the aspect of the type, if there is one.
  void DeleteAspect(uint16_t type);
  const std::vector<CGdAspect*>& GetAspects() const { return m_aspects; }
  void AddAbility(CGdAbilityBase* ability);
  void RemoveAbilityEntry(CGdAbilityBase* ability);
  const std::vector<CGdAbilityBase*>& GetAbilities() const { return m_abilities; }
  bool HasAbility(uint32_t type) const { return GetAbility(type) != nullptr; }
  // The first ability of the type, or null. Asked for abilities that few
  // entities have, for every entity a fighter sees: the bits answer most
  // questions without looking at the abilities.
  CGdAbilityBase* GetAbility(uint32_t type) const {
    return (m_abilityTypeBits >> (type & 63u) & 1u) != 0 ? FindAbility(type) : nullptr;
  }
  const CGdAbilityBase* GetAbilityConst(uint32_t type) const { return GetAbility(type); }
  std::vector<CGdAbilityBase*> GetAbilitiesOfType(uint32_t type) const;
  // Destroys the first ability of the type, if there is one.
  void RemoveAbility(uint32_t type);

 private:
  void ReadBlock(uint32_t category, uint32_t subCategory, CBaseStreamInputSeekable& in, uint32_t mode,
                 CGdListenerLoadSaveLoad* load);
  void ReadAspects(CBaseStreamInputSeekable& in, uint32_t count, uint32_t mode, CGdListenerLoadSaveLoad* load);
  void DestroyComponents();
  void ReadSpells(CBaseStreamInputSeekable& in);
  void EndSpells(bool all, uint32_t spellId);
  // Whether a spell entity of the list that still exists answers true.
  template <class Pred>
  bool AnyLiveSpell(Pred pred) const;

  CGdAbilityBase* FindAbility(uint32_t type) const;

  SGdEntityRef m_ref;
  std::vector<CGdAbilityBase*> m_abilities;
  // Bit (type mod 64) set for the type of every ability in the list (and
  // perhaps others): a clear bit means none of that type.
  uint64_t m_abilityTypeBits = 0;
  std::vector<CGdAspect*> m_aspects;
  static constexpr size_t kNoSkippedCollision = static_cast<size_t>(-1);
  // Where a savegame's collision record stood among the aspects.
  size_t m_skippedCollision = kNoSkippedCollision;
  // The aspect found by type: a table for the types the game knows (asked in
  // every scan of every fighter), a map for any others a record may carry.
  static constexpr uint16_t kAspectSlots = 32;
  CGdAspect* GetAspectBeyondSlots(uint16_t type) const;
  void SetFoundAspect(uint16_t type, CGdAspect* aspect);
  void NoteAspectChanged(uint16_t type) const;
  std::array<CGdAspect*, kAspectSlots> m_aspectByType{};
  std::map<uint16_t, CGdAspect*> m_aspectMap;
  std::vector<SGdSpellEntry> m_spells;
  CGdListenerList<CGdEntityListener> m_listeners;
};
