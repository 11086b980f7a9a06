#pragma once
// A player's campaign role-playing record as the simulation core reads it.
// The role-playing subsystem implements it and plugs its constructors into
// the plug-in record (GdPlugins.h); the core owns one per player, stores,
// checksums and dumps it with the player, carries its changes onto the
// party's figures (CGdRPGData) and records the spells they cast.

#include <cstdint>
#include <memory>
#include <vector>

#include "res/GtAttack.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

// What a campaign figure (0 the avatar, 1 + position a hero) gives its figure
// on the map.
struct SGdRPGFigureStats {
  uint16_t level = 0;
  uint16_t health = 0;
  uint16_t healthBonus = 0;  // equipment
  uint16_t armour = 0;
  uint16_t armourBonus = 0;
  uint16_t mana = 0;
  uint16_t manaBonus = 0;
  std::vector<CGtAttack> attacks;
  std::vector<uint32_t> abilities;  // ability types, duplicates possible
};

// The changes of a record that its party's figures follow. Figure index: 0
// the avatar, 1 + position a hero. Every operation is empty by default.
class IGdRPGRecordListener {
 public:
  virtual ~IGdRPGRecordListener() = default;
  virtual void OnAvatarLevelUp(uint16_t /*level*/) {}
  // The avatar's template or equipment.
  virtual void OnAvatarChanged() {}
  virtual void OnEquipmentChanged(uint8_t /*heroPosition*/) {}
  virtual void OnCombatModeChanged(uint8_t /*figureIndex*/) {}
  virtual void OnPartyFollowChanged(uint32_t /*on*/) {}
  // Spells removed and added, 0 for none.
  virtual void OnSpellMemoryChanged(uint8_t /*figureIndex*/, uint32_t /*removed*/, uint32_t /*added*/) {}
  virtual void OnSkillsChanged(uint8_t /*figureIndex*/) {}
};

class IGdRPGRecord {
 public:
  virtual ~IGdRPGRecord() = default;

  // A copy for a new player; a copy has no observers of its own.
  virtual std::unique_ptr<IGdRPGRecord> Clone() const = 0;
  // The record that follows the player block in savegames; the reader is
  // the plug-in record's loadRPGRecord.
  virtual void Save(CBaseStreamOutput& out) const = 0;
  // Appends the record's checksum values to the player's checksum stream.
  virtual void WriteCrc(CBaseStreamOutput& out) const = 0;
  virtual void Dump(CBaseStreamTextOutput& out) const = 0;

  // Product bits of the content the party belongs to (1 base game, 2 first
  // add-on, 4 second add-on, 8 mod), passed on to loot rolls.
  virtual uint8_t GetFlags() const = 0;
  // The equipment slot of the campaign figure (0 the avatar, 1 + position a
  // hero) whose equipped item lists the id, or -1 when none does (or the
  // figure is unknown). Skill-bound abilities count only while it is found.
  virtual int32_t FindEquipmentSlot(uint8_t figure, uint32_t id) const = 0;
  // The level of the party's avatar, from which the levels of its units and
  // heroes follow.
  virtual uint16_t GetAvatarLevel() const = 0;
  // The level below which no hero of the party stays, and the level of the
  // player's units, both following the avatar's level by the party's rules.
  virtual uint16_t GetHeroMinimumLevel() const = 0;
  virtual uint16_t GetUnitLevel() const = 0;
  // Whether the record holds an avatar made from an avatar unit (a player who
  // came with a party): in a single-player game that avatar's death ends the
  // game for its player.
  virtual bool HasAvatar() const = 0;

  // Observers of the record's changes; a copy has none. The tag names the
  // registering site.
  virtual void AddRecordListener(IGdRPGRecordListener* listener, const char* tag) = 0;
  virtual void RemoveRecordListener(IGdRPGRecordListener* listener) = 0;
  // The values of a campaign figure; false for a hero position that holds none.
  virtual bool GetFigureStats(uint8_t figureIndex, SGdRPGFigureStats& stats) const = 0;
  // Whether the figure fights from a distance, by its equipment and modes.
  virtual bool HasCombatModeFlag(uint8_t figureIndex) const = 0;
  // The step from which a campaign figure may cast the spell again, kept
  // across maps; nothing when the figure does not hold the spell.
  virtual void SetRecast(uint8_t figureIndex, uint32_t spellId, uint32_t step) = 0;
  // How the avatar fights in the third-person view (1 as in the isometric
  // view, 2 and 3 restricted), 3 unless the campaign data says otherwise.
  virtual uint32_t GetAvatarThirdPersonAttackMode() const { return 3; }
};

// Constructors of records, filled in by the role-playing subsystem.
// An empty record, for players that come without one (map files).
using GdRPGRecordCreator = std::unique_ptr<IGdRPGRecord> (*)();
// A record read from a savegame; a damaged or unknown record throws.
using GdRPGRecordLoader = std::unique_ptr<IGdRPGRecord> (*)(CBaseStreamInput& in);
