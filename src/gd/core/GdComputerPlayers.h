#pragma once
// The computer players of a running game as the simulation core sees them: a
// state switch (off stops them) and chunk 3000 in maps and savegames. The
// computer-player subsystem derives its class from this and plugs it into the
// plug-in record; a game without one has computer players that do nothing.

#include <cstdint>

class CCnkFileInput;
class CGdPlayerBase;
class CCnkFileOutput;
class CGdListenerLoadSaveLoad;
class CGdListenerLoadSaveSave;

inline constexpr uint16_t kGdChunkAi = 3000;

class CGdComputerPlayers {
 public:
  static constexpr uint32_t kStateOn = 1;
  static constexpr uint32_t kStateOff = 0;

  explicit CGdComputerPlayers(uint32_t state = kStateOn) : m_state(state) {}
  virtual ~CGdComputerPlayers() = default;
  CGdComputerPlayers(const CGdComputerPlayers&) = delete;
  CGdComputerPlayers& operator=(const CGdComputerPlayers&) = delete;

  uint32_t GetState() const { return m_state; }
  void SetState(uint32_t state) { m_state = state; }

  // Chunk 3000, both modes; a missing chunk is not an error.
  virtual void Load(CCnkFileInput& /*container*/, uint32_t /*mode*/, CGdListenerLoadSaveLoad* /*load*/) {}
  virtual void Save(CCnkFileOutput& /*container*/, uint32_t /*mode*/, CGdListenerLoadSaveSave* /*save*/) {}
  // The value of the key in the table of the computer player's profile
  // (key 5: listed for co-operative scaling, 10: gathering factor in
  // percent); -1 when there is none.
  virtual int32_t LookupValue(const CGdPlayerBase& /*player*/, uint32_t /*key*/) const { return -1; }

 private:
  uint32_t m_state;
};

// Of the running game's computer players; -1 outside a game.
int32_t GdAiLookupValue(const CGdPlayerBase& player, uint32_t key);
// Co-operative scaling applies to the player: its profile stores 0 under
// key 5 (a missing entry does not count).
bool GdAiEntityNotListed(const CGdPlayerBase& player);
