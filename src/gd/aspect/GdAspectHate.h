#pragma once
// Whom a figure or building hates (aspect type 7): a short list of entities
// with hate values, and the entity against which hate was raised last, which
// the combat aspect prefers. Damage, spells, melee hits, healing of enemies
// and building work raise hate; it decays by itself every 63 steps; deaths,
// shadows, owner changes and scripts take entries out of every list.

#include <cstdint>

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdHateList.h"

class CGdEntity;

class CGdAspectHate : public CGdAspect {
 public:
  static constexpr uint8_t kVersion = 1;
  static constexpr uint32_t kTriggerDecay = 20;
  static constexpr uint32_t kDecayPeriod = 63;

  // A new aspect; its first decay comes after (owner id mod 10) + 1 steps.
  explicit CGdAspectHate(CGdEntity* owner);
  // Savegames: after the base record u8 version 1, the list and the last
  // source; another version, or a damaged list, throws std::runtime_error.
  CGdAspectHate(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load);

  // Decay: every value of 100 or more loses a hundredth.
  int Trigger(uint32_t reason) override;
  void Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) override;
  void WriteCrc(CBaseStreamOutput& out) override;
  void Dump(CBaseStreamTextOutput& out) override;

  // The amount replaces the entity's value. Pets of type 1 take a tenth,
  // other pets and figures on a walk that must not be interrupted nothing;
  // amounts between 0 and 1 count as 1 (or -1), and the owner's hate
  // modifiers scale them. The owner's combat becomes engaged.
  void AddHate(const SGdEntityRef& entity, float amount);
  // Each records the entity as the last source first.
  void AddAttacker(const SGdEntityRef& entity, float fraction);  // fraction x 100, at least 1
  void AddHate1(const SGdEntityRef& entity);
  void AddHate10(const SGdEntityRef& entity);
  void AddHate20(const SGdEntityRef& entity);
  void AddHate50(const SGdEntityRef& entity);
  // Hate of max(1, x x 100), recorded as the last source.
  void AddScaledHate(const SGdEntityRef& entity, float x);
  // 30 for spells 86, 208, 260, 261 and 321; nothing for others.
  void AddHateForSpell(const SGdEntityRef& entity, uint32_t spellId);
  // Hate of an attacker for its victim (amount x 10, at least 1), not
  // recorded as the source; nothing for the figures and buildings of human
  // players.
  void AddVictim(const SGdEntityRef& entity, float amount);

  float GetHate(const SGdEntityRef& entity) const { return static_cast<float>(m_list.GetHate(entity)); }
  void RemoveEntry(const SGdEntityRef& entity) { m_list.Remove(entity); }
  bool HasHate() const { return m_list.GetCount() != 0; }
  // Clears the list and the last source.
  void ClearHate();
  const CGdHateList& GetList() const { return m_list; }
  const SGdEntityRef& GetLastHateSource() const { return m_lastSource; }
  void SetLastHateSource(const SGdEntityRef& entity) { m_lastSource = entity; }

  // Over every living building and then every living figure with a hate
  // aspect: take the entity out of every list / of the lists of its allies.
  static void RemoveFromAllHateLists(const SGdEntityRef& entity);
  static void RemoveFromAlliedHateLists(const CGdEntity& entity);
  // Everyone who hates `source` hates `target` too, by that hate times the
  // factor: a worker building (100) or a healer healing (1.5) its friend.
  static void SpreadHate(const SGdEntityRef& target, const SGdEntityRef& source, float factor);
  static void SpreadHateOnBuild(const SGdEntityRef& worker, const SGdEntityRef& building) {
    SpreadHate(worker, building, 100.0f);
  }
  static void SpreadHateOnHeal(const SGdEntityRef& healer, const SGdEntityRef& healed) {
    SpreadHate(healer, healed, 1.5f);
  }

 private:
  CGdHateList m_list;
  SGdEntityRef m_lastSource;
};
