#pragma once
// The bridge between a player's campaign role-playing record and the
// party's figures on the map: it observes the record and, on each change,
// recomputes the avatar's or a hero's figure from it (level, attributes,
// attacks, abilities, combat mode, spells). Every player owns one; it is
// never stored. Figure index: 0 the avatar, 1 + position a hero.

#include <cstdint>

#include "gd/entity/GdRPGRecord.h"

class CGdFigure;
class CGdPlayerBase;

class CGdRPGData : public IGdRPGRecordListener {
 public:
  // Registers with the player's record.
  explicit CGdRPGData(CGdPlayerBase* player);
  ~CGdRPGData() override;
  CGdRPGData(const CGdRPGData&) = delete;
  CGdRPGData& operator=(const CGdRPGData&) = delete;

  void OnAvatarLevelUp(uint16_t level) override;
  void OnAvatarChanged() override;
  void OnEquipmentChanged(uint8_t heroPosition) override;
  void OnCombatModeChanged(uint8_t figureIndex) override { UpdateCombatModeFlag(figureIndex); }
  void OnPartyFollowChanged(uint32_t on) override;
  void OnSpellMemoryChanged(uint8_t figureIndex, uint32_t removed, uint32_t added) override;
  void OnSkillsChanged(uint8_t figureIndex) override;

  // The avatar's (a hero's) level and values onto its figure, when it exists.
  void ApplyAvatar();
  void ApplyHero(uint16_t position);
  // Attributes (keeping each current value's fraction), attacks, abilities
  // and the dual-wield flag of the figure from the campaign values.
  static void ApplyFigureStats(CGdFigure& figure, const SGdRPGFigureStats& stats);
  void UpdateCombatModeFlag(uint8_t figureIndex);

 private:
  // The living or dead figure of a campaign figure, or null.
  CGdFigure* FindFigure(uint8_t figureIndex) const;
  void Apply(uint8_t figureIndex);

  CGdPlayerBase* m_player;
};
