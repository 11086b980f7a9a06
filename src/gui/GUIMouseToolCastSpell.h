#pragma once
// Chooses the target of a spell that one selected figure is to cast: the
// cursor and a selection mark say whether the entity or ground under the
// cursor is a valid target, a left click sends the cast, and a right click,
// Escape, the caster leaving the selection or a change of the caster's
// spell memory for that spell end it. Once left, and while another tool is
// current, it marks, sends and switches nothing.

#include <cstdint>

#include "gd/entity/GdEntityRef.h"
#include "gui/GUIMouseToolScroll.h"
#include "rpg/RPGDataListener.h"

class CGdEntity;
class CRPGData;

class CGUIMouseToolCastSpell : public CGUIMouseToolScroll, public CRPGDataListener {
 public:
  // Invisibility: a hostile spell shows the disabled cursor over it.
  static constexpr uint32_t kInvisibilitySpell = 449;

  explicit CGUIMouseToolCastSpell(CGUIGameControls* controls);
  ~CGUIMouseToolCastSpell() override;

  void SetSpell(const SGdEntityRef& caster, uint32_t spell);
  const SGdEntityRef& GetCaster() const { return m_caster; }
  uint32_t GetSpell() const { return m_spell; }
  uint32_t GetHoveredTarget() const { return m_hovered.id; }

  // Kind 1 hostile, 2 allied, 3 neutral targets by the player's relation
  // to the entity's team.
  static bool CanTarget(uint32_t spellKind, int8_t relation);
  // 6 hostile, 10 neutral, 1 allied.
  static uint32_t GetTargetMarkKind(int8_t relation);
  // The relation of the local player's team to the entity's.
  int8_t GetRelation(const CGdEntity& entity) const;

  // Removes the target's mark and stops listening to the party's data.
  void Leave();

  void Update() override;
  int32_t OnKeyUp(const CUIKeyboardEvent* e) override;
  int32_t OnClick(const CUIMouseEvent* e) override;
  void Activate() override;
  void OnSpellMemoryChanged(uint8_t figureIndex, uint32_t removed, uint32_t added) override;

 private:
  // Entered and not left, and current.
  bool IsLive() const;
  bool CasterSelected() const;
  void MarkTarget(const SGdEntityRef& ref, uint32_t kind, uint32_t on);
  void End();
  CRPGData* LocalRPGData() const;

  SGdEntityRef m_caster;
  uint32_t m_spell = 0;
  uint8_t m_spellKind = 0;
  uint8_t m_targetFlags = 0;
  SGdEntityRef m_hovered;
  CRPGData* m_listened = nullptr;
  bool m_entered = false;
};
