#pragma once
// Spell buttons of the avatar and the heroes: the quick-slot spell of a
// selected figure (cast at once on the caster, or handed to the cast-spell
// tool), the command-and-fight spell against the selected target, and the
// mounted avatar's fire breath. All show the cool-down as a sweep and refuse
// a cast that lacks mana, the right weapon or the required equipment.

#include <cstdint>
#include <string>

#include "gd/entity/GdEntityRef.h"
#include "gui/GUIActionCnF.h"

class CGdEntity;
class CRPGFigureBase;
class CResSpell;

// What the three spell actions share: the caster's mana, weapon, equipment
// and the spell's own rules.
struct SGUISpellCast {
  const CResSpell* spell = nullptr;
  const CRPGFigureBase* figure = nullptr;
  const CGdEntity* caster = nullptr;
  // The spell's mana cost for the caster's power and level, and its mana
  // (0 without a mana aspect, which `hasMana` tells).
  float cost = 0.0f;
  float mana = 0.0f;
  bool hasMana = false;
  bool weaponFits = false;
  bool equipmentFits = false;
  // Rule 0x04 with a summon pending or the spell running; rule 0x02 with
  // the spell already living on the caster or running.
  bool pendingBlock = false;
  bool repeatBlock = false;
  // The cool-down of the caster's spell memory: ready once the visual step
  // passes its end (an entry never cooled down is ready).
  bool hasMemory = false;
  float progressEnd = 0.0f;
  float progressStart = 0.0f;
  bool ready = true;
};
// `now` is the visual clock in steps: the cool-down is over past its end.
SGUISpellCast GUIReadSpellCast(uint32_t spellId, const CRPGFigureBase* figure, const SGdEntityRef& caster,
                               bool running, float now);

class CGUIActionCastSpell : public CGUIAction {
 public:
  static constexpr uint8_t kTargetsSelf = 0x80;

  CGUIActionCastSpell(CGUIActionMain* owner, const CRPGFigureBase* figure, const SGdEntityRef& caster,
                      uint32_t spellId);

  int Execute() override;
  // 0 while the spell cannot be cast (the list makes it anew, disabled).
  int Update() override;
  int IsEqual(const CGUIAction& other) const override;
  std::string GetIconTexture() const override;
  float GetProgress() const override { return m_progressEnd; }
  float GetProgressMax() const override { return m_progressStart; }
  int IsEnabled() const override;
  int IsSelected() const override;
  int IsRunning() const override;

  uint32_t GetSpellID() const { return m_spellId; }

 private:
  float m_progressEnd = 0.0f;
  float m_progressStart = 0.0f;
  uint32_t m_spellId;
  SGdEntityRef m_caster;
  const CRPGFigureBase* m_figure;
};

class CGUIActionCnFCastSpell : public CGUIActionCnF {
 public:
  CGUIActionCnFCastSpell(CGUIActionMain* owner, const CRPGFigureBase* figure, const SGdEntityRef& actor,
                         const SGdEntityRef& target, uint16_t orderValue, uint32_t spellId)
      : CGUIActionCnFCastSpell(owner, kGUIActionCnFCastSpell, figure, actor, target, orderValue, spellId) {}

  int Execute() override;
  int Update() override;
  int IsEqual(const CGUIAction& other) const override;
  std::string GetIconTexture() const override;
  float GetProgress() const override { return m_progressEnd; }
  float GetProgressMax() const override { return m_progressStart; }
  int IsEnabled() const override;
  int IsRunning() const override;
  // Spells by quick slot, before the other commands by kind.
  bool IsLess(const CGUIAction& other) const override;

  uint32_t GetSpellID() const { return m_spellId; }

 protected:
  CGUIActionCnFCastSpell(CGUIActionMain* owner, uint32_t kind, const CRPGFigureBase* figure, const SGdEntityRef& actor,
                         const SGdEntityRef& target, uint16_t orderValue, uint32_t spellId);
  // The fire breath has no cool-down.
  virtual bool ReadsMemory() const { return true; }

  float m_progressEnd = 0.0f;
  float m_progressStart = 0.0f;
  uint16_t m_orderValue;
  uint32_t m_spellId;
  const CRPGFigureBase* m_figure;
};

class CGUIActionCnFFireBreath : public CGUIActionCnFCastSpell {
 public:
  CGUIActionCnFFireBreath(CGUIActionMain* owner, const CRPGFigureBase* figure, const SGdEntityRef& actor,
                          const SGdEntityRef& target, uint16_t orderValue, uint32_t spellId)
      : CGUIActionCnFCastSpell(owner, kGUIActionCnFFireBreath, figure, actor, target, orderValue, spellId) {}

 protected:
  bool ReadsMemory() const override { return false; }
};
