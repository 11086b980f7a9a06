#pragma once
// The visual cache in its least form, until the visual main exists: the team
// colours the pre-game's player colour table reads, all unset.

#include <cstdint>

class CVisManager {
 public:
  // The colour every entry starts with before the team-colour file is read.
  static constexpr uint32_t kUnsetColor = 0x00FFFF00;

  static CVisManager* CreateInstance();
  static CVisManager* Instance();
  static void DestroyInstance();

  // ARGB of a team-colour entry (primary or secondary); an index beyond the
  // table gives entry 0.
  uint32_t GetTeamColor(uint32_t index, bool primary) const;
};
