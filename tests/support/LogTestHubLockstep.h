#pragma once
// Two peers of a network game on the in-process hub, as the visual tests
// run them: a fresh documents folder, the hub, the network map with a human
// slot per peer, and the lockstep harness started on it (peer 0 hosts).

#include <cstdint>

#include "base/GeoVector3.h"

#include "support/LogTestLockstep.h"
#include "support/NetTestHub.h"
#include "content/TempFolder.h"

class CGdFigure;

class CTestHubLockstep {
 public:
  // A quiet map has no figures or actors the test did not add.
  explicit CTestHubLockstep(uint32_t peers = 2, uint32_t mapSeed = 1, bool quiet = false);

  // The hub's part of a frame for peer i; the hub's frame advances with
  // peer 0's.
  CTestLockstep::Update Update();
  // One lockstep frame over the hub.
  void Frame(float dt = 0.1f) { lockstep.Frame(Update(), dt); }
  // Makes peer i's game the current one.
  void MakeCurrent(size_t i);
  // Makes peer i current and gives the player entity `owner` a new avatar
  // figure at the point; null when there is no such player.
  CGdFigure* SpawnAvatar(size_t i, uint32_t owner, const CGeoVector3& at);

  CTestTempFolder folder{true};
  CNetTestHub hub{1};
  CTestLockstep lockstep;
};
