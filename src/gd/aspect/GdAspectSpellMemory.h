#pragma once
// The spells an entity can cast (aspect type 20): one entry per game-data
// spell id with its power factor and running cooldown, in steps. Casting
// starts the cooldown of the spell and a shared one of 2 seconds on every
// other spell. Spells a summon limit holds back count as cooling down; they
// are neither stored nor checksummed.

#include <cstdint>
#include <map>
#include <vector>

#include "gd/aspect/GdAspect.h"

class CResSpellManager;

struct SGdSpellMemoryEntry {
  float PowerFactor = 1.0f;
  uint32_t CooldownStart = 0;
  uint32_t CooldownEnd = 0;  // 0: never cooled down
  bool operator==(const SGdSpellMemoryEntry&) const = default;
};

class CGdAspectSpellMemory : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 1;
  // The shared cooldown every cast puts on the other spells.
  static constexpr uint32_t kGlobalCooldown = 20;
  // Cast flags of a spell record.
  static constexpr uint8_t kFlagOneInstance = 0x2;
  static constexpr uint8_t kFlagSharedCooldown = 0x4;
  using Spells = std::map<uint32_t, SGdSpellMemoryEntry>;

  // The spells of a unit's or building's record with their power factors,
  // never cooled down.
  CGdAspectSpellMemory(CGdEntity* owner, const CResSpellManager* spells);
  // Savegames: after the base record u8 version 1, u16 count and the
  // entries (a repeated id keeps the first); another version, or more
  // entries than the bytes left hold, throws std::runtime_error.
  CGdAspectSpellMemory(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  int Trigger(uint32_t /*reason*/) override { return 1; }
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  const Spells& GetSpells() const { return m_spells; }
  bool HasSpell(uint32_t spellId) const { return m_spells.count(spellId) != 0; }
  // A spell that is not memorised is a caller's fault (a failed assertion),
  // answered with an empty entry.
  const SGdSpellMemoryEntry& GetSpell(uint32_t spellId) const;
  // Cooling down from now to the end step; an existing entry stays as it is.
  void AddSpell(uint32_t spellId, float factor, uint32_t cooldownEnd);
  void RemoveSpell(uint32_t spellId) { m_spells.erase(spellId); }
  void ScaleFactors(float factor);
  // A figure that is the avatar, a hero or holds a spell.
  bool IsCaster() const;
  // One-instance spells already on the owner, shared-cooldown spells while
  // a summon of the owner is pending.
  bool IsSpellBlocked(uint32_t spellId) const;
  // Held back by a summon limit, or not yet past its cooldown end.
  bool IsCoolingDown(uint32_t spellId) const;
  bool IsRecharging(uint32_t spellId) const { return IsCoolingDown(spellId); }
  void SetSpellLocked(uint32_t spellId, bool locked);

  // Cooldown until the end step, shortened by the owner's recast bonuses and
  // at least one step; a shared-cooldown spell outside a global start puts
  // it on every such spell ending earlier. A global start also gives every
  // spell ending earlier the 2-second shared cooldown. Nothing while the
  // owner's player cheats mana.
  void SetRecast(uint32_t spellId, uint32_t endStep, bool global);
  // SetRecast to now + the spell's cooldown (parameter 7, ms) in steps.
  void StartRecast(uint32_t spellId, bool global);
  // The cooldown and the mana of a cast whose spell another part creates
  // (the cast chains): no memorised-spell and no mana test. Nothing for a
  // caster without a spell memory.
  static void PayForCast(uint32_t casterId, uint32_t spellId, float power);
  // What a cast costs the caster, whose spell memory this is: the cooldown
  // starts (global); a figure must have the mana when `testMana` is set
  // (false and nothing more when it lacks it), pays it unless its player
  // cheats mana, and a human player's hero or avatar records the end of the
  // cooldown in its campaign record.
  bool PayCast(uint32_t spellId, float power, bool testMana);

 private:
  Spells m_spells;
  std::vector<uint32_t> m_locked;
};

// The end of a cooldown of so many milliseconds from the step, as the
// campaign records it: now - trunc(ms x -0.01), so 5000 ms give now + 49.
uint32_t GdCampaignCooldownEnd(uint32_t now, float milliseconds);
// Whether the figure's owning player cheats mana (casts cost nothing and
// start no cooldown).
bool GdOwnerHasManaCheat(const CGdEntity& entity);
