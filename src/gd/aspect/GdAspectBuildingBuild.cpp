/*
 * Counts down the work left on a building under construction and hands over to the building when
 * none is left. Remaining and total work go into savegame, checksum and dump in that same order.
 * Work arrives through DoWork, whose last call leads to FinishConstruction and so to the deletion
 * of this object.
 */
#include "gd/aspect/GdAspectBuildingBuild.h"

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdBuilding.h"

CGdAspectBuildingBuild::CGdAspectBuildingBuild(CGdEntity* building, uint32_t total)
    : CGdAspect(building, kGdAspectTypeBuildingBuild), m_remaining(total), m_total(total) {}

CGdAspectBuildingBuild::CGdAspectBuildingBuild(CGdEntity* building, CBaseStreamInputSeekable& in, uint32_t mode,
                                               CGdListenerLoadSaveLoad* load)
    : CGdAspect(building, kGdAspectTypeBuildingBuild, in, mode, load), m_remaining(0), m_total(0) {
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    GdThrowRecordVersion("CGdAspectBuildingBuild::CGdAspectBuildingBuild", mode, version, kVersion, "\n");
  }
  m_remaining = StreamRead<uint32_t>(in);
  m_total = StreamRead<uint32_t>(in);
}

void CGdAspectBuildingBuild::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_remaining);
  StreamWrite<uint32_t>(out, m_total);
}

void CGdAspectBuildingBuild::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_remaining);
  StreamWrite<uint32_t>(out, m_total);
}

void CGdAspectBuildingBuild::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectBuildingBuild #\n");
  CGdAspect::Dump(out);
  GdDumpLine(out, "Remaining", m_remaining);
  GdDumpLine(out, "Total", m_total);
  out.Write("# \\AspectBuildingBuild #\n");
}

uint32_t CGdAspectBuildingBuild::GetProgressPercent() const {
  // Avoids dividing by zero below.
  if (m_total == 0) return 100;
  // In 64 bits: a saved Remaining above Total must not wrap the percentage.
  const uint64_t done = m_remaining < m_total ? m_total - m_remaining : 0;
  // Rounds down: with 2 of 3 remaining the result is 33, and for a nonzero total 100 appears only
  // once nothing remains.
  return static_cast<uint32_t>(done * 100 / m_total);
}

void CGdAspectBuildingBuild::DoWork(uint32_t amount) {
  // Compared before subtracting because the unsigned difference would wrap: 3 remaining and an
  // amount of 5 give 0.
  m_remaining = m_remaining < amount ? 0 : m_remaining - amount;
  if (m_remaining != 0) return;
  // Has to stay the last statement, as no member may be touched once the aspect is deleted. A
  // total of 0 gets here on the first call, even with an amount of 0.
  if (auto* building = dynamic_cast<CGdBuilding*>(GetOwner())) building->FinishConstruction({});
}
