/*
 * Reads, writes and dumps the four values of a research, and enters or removes a building
 * listener. Read and Write must keep the same field order, four u32 or 16 bytes, and since Write
 * also feeds the checksum, a change there alters both.
 */
#include "gd/aspect/GdAspectResearch.h"

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdBuilding.h"

void SGdResearch::Read(CBaseStreamInput& in) {
  player = StreamRead<uint32_t>(in);
  running = StreamRead<uint32_t>(in);
  startStep = StreamRead<uint32_t>(in);
  endStep = StreamRead<uint32_t>(in);
}

void SGdResearch::Write(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, player);
  StreamWrite<uint32_t>(out, running);
  StreamWrite<uint32_t>(out, startStep);
  StreamWrite<uint32_t>(out, endStep);
}

void SGdResearch::Dump(CBaseStreamTextOutput& out) const {
  GdDumpLine(out, "Player", player);
  GdDumpLine(out, "RunningUpgrader", running);
  GdDumpLine(out, "StartStep", startStep);
  GdDumpLine(out, "EndStep", endStep);
}

void GdListenToBuilding(CGdEntity* owner, CGdBuildingListener* listener, const char* tag, bool on) {
  auto* building = dynamic_cast<CGdBuilding*>(owner);
  // An owner that is null or no building is passed over silently.
  if (!building) return;
  if (on) {
    building->AddListener(listener, tag);
  } else {
    building->RemoveListener(listener);
  }
}
