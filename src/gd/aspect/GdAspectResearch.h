#pragma once
// What the building-upgrade and unit-upgrade aspects keep alike of a
// research: the player it is for, the upgrade running (0 none) and its
// start and end steps, stored, checksummed and dumped in that order; and the
// building listener part each enters while a research runs.

#include <cstdint>

class CBaseStreamInput;
class CBaseStreamOutput;
class CBaseStreamTextOutput;
class CGdBuildingListener;
class CGdEntity;

struct SGdResearch {
  uint32_t player = 0;
  uint32_t running = 0;
  uint32_t startStep = 0;
  uint32_t endStep = 0;

  void Read(CBaseStreamInput& in);
  // Also the checksum's part.
  void Write(CBaseStreamOutput& out) const;
  void Dump(CBaseStreamTextOutput& out) const;
  // Nothing runs any more.
  void Stop() { running = startStep = endStep = 0; }
};

// Enters the listener into (or takes it out of) the lists of the owner, when
// the owner is a building.
void GdListenToBuilding(CGdEntity* owner, CGdBuildingListener* listener, const char* tag, bool on);
