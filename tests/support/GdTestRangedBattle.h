#pragma once
// A ranged battle in a test game: each step, in id order, archers shoot
// arrows at the nearest enemy, casters cast fire balls, ice comets, burns
// and frost at theirs, and the first building serves as a tower that shoots
// tower arrows, so that projectiles fly and damage ticks all the time.
// Everything it starts is the game's own (spells and projectiles are saved
// with the game); the battle itself holds nothing and may be rebuilt after
// a load.

#include <cstdint>

class CTestGame;

class CTestRangedBattle {
 public:
  explicit CTestRangedBattle(CTestGame& game) : m_game(&game) {}
  // Orders of this step, then the game's step; the checksum after it.
  uint32_t Step();
  // The orders of a step alone, in the running game (for harness games
  // without a game root).
  static void Orders(uint32_t step);

 private:
  CTestGame* m_game;
};
