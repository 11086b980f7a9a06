#pragma once
// A player's campaign role-playing record as the simulation core reads it.
// The role-playing subsystem implements it and plugs its constructors into
// the plug-in record (GdPlugins.h); the core owns one per player, stores,
// checksums and dumps it with the player, and otherwise only passes it on.

#include <cstdint>
#include <memory>

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;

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
};

// Constructors of records, filled in by the role-playing subsystem.
// An empty record, for players that come without one (map files).
using GdRPGRecordCreator = std::unique_ptr<IGdRPGRecord> (*)();
// A record read from a savegame; a damaged or unknown record throws.
using GdRPGRecordLoader = std::unique_ptr<IGdRPGRecord> (*)(CBaseStreamInput& in);
