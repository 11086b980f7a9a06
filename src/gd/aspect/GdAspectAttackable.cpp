/*
 * Saves, restores, checksums and dumps the number of attackers engaging an entity. The aspect base
 * writes its part first, so the count follows the common head both in the record and in the
 * checksum.
 */
#include "gd/aspect/GdAspectAttackable.h"

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdEntity.h"

CGdAspectAttackable::CGdAspectAttackable(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                         CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeAttackable, in, mode, load) {
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    GdThrowRecordVersion("CGdAspectAttackable::CGdAspectAttackable", kGdModeSavegame, version, kVersion, "\n");
  }
  // When SavesBody refuses the mode, this is not reached and the count keeps its initial 0.
  m_attackers = StreamRead<uint32_t>(in);
}

void CGdAspectAttackable::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_attackers);
}

void CGdAspectAttackable::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  // Included so that two simulations which disagree on the attackers also differ in their
  // checksums.
  StreamWrite<uint32_t>(out, m_attackers);
}

void CGdAspectAttackable::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectAttackableBase #\n");
  GdDumpLine(out, "Crc", ComputeCrc());
  CGdAspect::Dump(out);
  GdDumpLine(out, "Attacker", m_attackers);
  out.Write("# \\AspectAttackableBase #\n");
}
