#pragma once
// A battle of spells in a running game: each step, in id order, every
// seventh living figure casts the next spell of a mix at itself, at its
// nearest enemy or at that enemy's ground point, as the spell is aimed.
// Everything it starts is the game's own; the battle holds nothing but the
// mix and draws nothing from the generator. Summons bring in figures that
// cast and summon in turn: a cap on the living figures keeps the battle at
// the size of a game (uncapped it grows past 800 figures and 5,000 spells).

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CTestGame;

struct SGdTestSpellUse {
  enum EAim : uint8_t { kSelf, kEnemy, kPoint };
  uint32_t spellId;
  EAim aim;
  // Summons, raises or resurrects figures.
  bool bringsFigures = false;
};

namespace gdtest {
// Area, breath and storm spells, damage and attack modifiers, special
// attacks, trances, lasting and resource effects, degeneration and peace.
const std::vector<SGdTestSpellUse>& SpellMixArea();
// Shields and retaliation, take-over and forced attack, pets and summons.
const std::vector<SGdTestSpellUse>& SpellMixSummon();
}  // namespace gdtest

class CTestSpellBattle {
 public:
  // While `figureCap` figures (0: any number) or more live, a spell that
  // brings figures is not cast; the figure's turn passes.
  CTestSpellBattle(CTestGame& game, const std::vector<SGdTestSpellUse>& mix, uint32_t figureCap = 0)
      : m_game(&game), m_mix(&mix), m_figureCap(figureCap) {}
  // Orders of this step, then the game's step; the checksum after it.
  uint32_t Step();
  // The orders of a step alone, in the running game (for harness games
  // without a game root).
  static void Orders(uint32_t step, const std::vector<SGdTestSpellUse>& mix, uint32_t figureCap = 0);
  // Orders at play's pace, for timing: each living figure, in id order,
  // casts when the recast of its last spell is over (the spell's cooldown,
  // parameter 7 in milliseconds, or `defaultRecast` steps where the data
  // gives none); the next spell of the mix by the figure's own count. A
  // figure without an enemy in sight looks again a second later. The first
  // casts are spread over the first `defaultRecast` steps by id. `next`
  // holds each figure's next step (and count) from call to call.
  struct SPace {
    uint32_t defaultRecast = 100;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> next;  // id -> step, casts
  };
  static void PacedOrders(uint32_t step, const std::vector<SGdTestSpellUse>& mix, SPace& pace);

 private:
  CTestGame* m_game;
  const std::vector<SGdTestSpellUse>* m_mix;
  uint32_t m_figureCap;
};
