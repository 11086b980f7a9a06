#pragma once
// What spawning the party's avatar and heroes reads of a player's
// role-playing record: the unit templates, the female flag, the spells each
// campaign figure remembers with their recast steps, the avatar's skills and
// the heroes' tags. The role-playing subsystem implements it beside
// IGdRPGRecord; the core reaches it with GdRPGParty. Figure index: 0 the
// avatar, 1 + position a hero.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CGdPlayerBase;

class IGdRPGParty {
 public:
  // {spell id, recast step}, ascending by spell id.
  using SpellMemory = std::vector<std::pair<uint32_t, uint32_t>>;

  virtual ~IGdRPGParty() = default;

  // Whether the record holds that campaign figure (the avatar always).
  virtual bool HasPartyFigure(uint8_t figureIndex) const = 0;
  // The unit template of the campaign figure; 0 when it holds none.
  virtual uint32_t GetPartyTemplate(uint8_t figureIndex) const = 0;
  virtual bool IsPartyFigureFemale(uint8_t figureIndex) const = 0;
  virtual SpellMemory GetPartySpellMemory(uint8_t figureIndex) const = 0;
  // The skill ids the avatar has learnt, ascending.
  virtual std::vector<uint32_t> GetAvatarSkills() const = 0;
  // The hero's NPC tag; empty for an empty position.
  virtual std::string GetHeroNPCTag(uint16_t position) const = 0;
};

// The party part of the player's record, or null.
IGdRPGParty* GdRPGParty(const CGdPlayerBase* player);
