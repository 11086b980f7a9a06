/*
 * Stores and dumps the armour class as a thin layer over the attributes base: the base block comes
 * first in the stream, then a version byte of this class, which adds no fields of its own.
 */
#include "gd/aspect/GdAspectArmorClass.h"

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdEntity.h"

CGdAspectArmorClass::CGdAspectArmorClass(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                         CGdListenerLoadSaveLoad* load)
    : CGdAspectAttributesBase(owner, kGdAspectTypeArmorClass, in, mode, load) {
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    GdThrowRecordVersion("CGdAspectArmorClass::CGdAspectArmorClass", kGdModeSavegame, version, kVersion, "\n");
  }
}

void CGdAspectArmorClass::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspectAttributesBase::Save(out, mode, save);
  // The byte is written although nothing follows it, because the constructor reads one whenever
  // SavesBody accepts the mode.
  if (SavesBody(mode)) StreamWrite<uint8_t>(out, kVersion);
}

void CGdAspectArmorClass::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectArmorClass #\n");
  GdDumpLine(out, "Crc", ComputeCrc());
  CGdAspectAttributesBase::Dump(out);
  out.Write("# \\AspectArmorClass #\n");
}
