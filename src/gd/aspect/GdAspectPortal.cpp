/*
 * Holds a portal's disable counter with its target and UI strings, and carries them through files,
 * checksum and dump in one fixed order. The loading constructor, Save and WriteCrc must stay in
 * step: a field added to one shifts what the others read or compare. Disable and Enable move the
 * counter and tell the owner only when it is a CGdObject.
 */
#include "gd/aspect/GdAspectPortal.h"

#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/entity/GdObject.h"

CGdAspectPortal::CGdAspectPortal(CGdEntity* object) : CGdAspect(object, kGdAspectTypePortal) {}

CGdAspectPortal::CGdAspectPortal(CGdEntity* object, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load)
    : CGdAspect(object, kGdAspectTypePortal, in, mode, load) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version == 1) {
    // Version 1 held an enabled flag, so its sense is turned round: a stored 0 becomes one pending
    // disable, and any other value becomes counter 0, a working portal.
    m_disableCounter = StreamRead<uint32_t>(in) == 0 ? 1 : 0;
  } else if (version == kVersion) {
    m_disableCounter = StreamRead<uint32_t>(in);
  } else {
    throw std::runtime_error(mode == kGdModeMap ? "CGdAspectPortal: map-file wrong version!"
                                                : "CGdAspectPortal: save-file wrong version!");
  }
  StreamReadString(in, m_targetMap);
  StreamReadString(in, m_targetPoint);
  StreamReadString(in, m_uiString);
}

void CGdAspectPortal::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint32_t>(out, m_disableCounter);
  StreamWriteString(out, m_targetMap);
  StreamWriteString(out, m_targetPoint);
  StreamWriteString(out, m_uiString);
}

void CGdAspectPortal::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWrite<uint32_t>(out, m_disableCounter);
  StreamWriteString(out, m_targetMap);
  StreamWriteString(out, m_targetPoint);
  StreamWriteString(out, m_uiString);
}

void CGdAspectPortal::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# AspectPortal #\n");
  GdDumpLine(out, "Crc", crc);
  CGdAspect::Dump(out);
  GdDumpLine(out, "DisableCounter", m_disableCounter);
  GdDumpLine(out, "TargetMap", m_targetMap);
  GdDumpLine(out, "TargetPoint", m_targetPoint);
  GdDumpLine(out, "UIString", m_uiString);
  out.Write("# \\AspectPortal #\n");
}

void CGdAspectPortal::Disable() {
  // Only the step from 0 to 1 notifies, and it does so before the count rises, so a listener
  // asking IsEnabled() here still gets true. Two disables and two enables notify on the first and
  // the last call.
  if (m_disableCounter == 0) {
    if (auto* object = dynamic_cast<CGdObject*>(GetOwner())) object->NotifyPortalDisabled();
  }
  ++m_disableCounter;
}

void CGdAspectPortal::Enable() {
  // An enable without a disable would wrap the counter and switch the
  // portal off for good.
  if (m_disableCounter == 0) return;
  if (--m_disableCounter == 0) {
    if (auto* object = dynamic_cast<CGdObject*>(GetOwner())) object->NotifyPortalEnabled();
  }
}
