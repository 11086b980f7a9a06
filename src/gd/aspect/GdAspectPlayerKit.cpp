/*
 * Carries a kit name through saving, loading and the checksum, and does nothing else with it. The
 * loading constructor expects the version byte and then the name, in the order Save writes them.
 */
#include "gd/aspect/GdAspectPlayerKit.h"

#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/entity/GdEntity.h"

CGdAspectPlayerKit::CGdAspectPlayerKit(CGdEntity* owner, const std::string& name)
    : CGdAspect(owner, kGdAspectTypePlayerKit), m_name(name) {}

CGdAspectPlayerKit::CGdAspectPlayerKit(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                                       CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypePlayerKit, in, mode, load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  // Checked before the name is read, so the string is taken only from a known layout.
  if (version != kRecordVersion) {
    GdThrowRecordVersion("CGdAspectPlayerKit::CGdAspectPlayerKit", mode, version, kRecordVersion, ")");
  }
  StreamReadString(in, m_name);
}

void CGdAspectPlayerKit::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kRecordVersion);
  StreamWriteString(out, m_name);
}

void CGdAspectPlayerKit::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  // The name is part of the checksum, so renaming a kit with SetName changes the data it is
  // computed from.
  StreamWriteString(out, m_name);
}

void CGdAspectPlayerKit::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectPlayerKit #\n");
  CGdAspect::Dump(out);
  out.Write("PlayerKit: " + m_name + "\n");
  out.Write("# \\AspectPlayerKit #\n");
}
