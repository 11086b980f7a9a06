#pragma once
// While one lives on a thread, checksums leave out what a savegame load
// builds anew from the rest of the game: a computer player's influence maps
// (every figure and building entered and spread again) and the units its
// blackboard finds possible (worked out afresh, where the saved game may
// still list a producer lost since its last update). A test then compares
// a loaded game with the game it was saved from in every category, and the
// parts left out between two loads.
class CGdChecksumWithoutRebuilt {
 public:
  CGdChecksumWithoutRebuilt();
  ~CGdChecksumWithoutRebuilt();
  CGdChecksumWithoutRebuilt(const CGdChecksumWithoutRebuilt&) = delete;
  CGdChecksumWithoutRebuilt& operator=(const CGdChecksumWithoutRebuilt&) = delete;

  static bool IsActive();
};
