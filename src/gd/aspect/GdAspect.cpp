/*
 * An aspect enters itself into its owner when built and takes itself and its triggers out again
 * when destroyed. Save writes the type first, and in savegames a version and the triggers; the
 * loading constructor gets the type as an argument and reads on from the version, so the type must
 * already have been taken from the stream. The checksum covers only the type and the owner's
 * reference.
 */
#include "gd/aspect/GdAspect.h"

#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/aspect/GdAspectFactory.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"

namespace {
SGdEntityRef AspectRefOf(const CGdEntity* owner) { return owner ? owner->GetRef() : SGdEntityRef{}; }
}  // namespace

CGdAspect::CGdAspect(CGdEntity* owner, uint16_t type)
    : CGdTriggerBase(kGdTriggerKindAspect), m_owner(owner), m_ownerRef(AspectRefOf(owner)), m_type(type) {
  // This runs while only the base part exists, so a virtual call made from here would not reach a
  // derived class.
  if (m_owner) m_owner->AddAspect(this);
}

CGdAspect::CGdAspect(CGdEntity* owner, uint16_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                     CGdListenerLoadSaveLoad* /*load*/)
    : CGdTriggerBase(kGdTriggerKindAspect), m_owner(owner), m_ownerRef(AspectRefOf(owner)), m_type(type) {
  if (mode == kGdModeSavegame) {
    const uint8_t version = StreamRead<uint8_t>(in);
    if (version != kVersion) {
      GdThrowRecordVersion("CGdAspect::CGdAspect", mode, version, kVersion, "\n");
    }
    GdLoadComponentTriggers(this, in, "CGdAspect::CGdAspect");
  }
  // Entered last: a base block that throws leaves no trace in the owner. A
  // derived constructor that throws is undone by this class's destructor.
  if (m_owner) m_owner->AddAspect(this);
}

CGdAspect::~CGdAspect() {
  if (m_owner) m_owner->RemoveAspect(this);
  // A trigger left pending would still refer to the destroyed aspect.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
}

bool CGdAspect::SavesBody(uint32_t mode) const {
  // Savegames take the body of each aspect, other modes only that of map types.
  return mode == kGdModeSavegame || CGdAspectFactory::IsMapType(m_type);
}

void CGdAspect::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* /*save*/) {
  StreamWrite<uint16_t>(out, m_type);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  GdSaveComponentTriggers(this, out);
}

void CGdAspect::WriteCrc(CBaseStreamOutput& out) {
  StreamWriteRun<uint16_t, uint32_t, uint32_t, uint32_t>(out, m_type, m_ownerRef.category, m_ownerRef.subCategory,
                                                         m_ownerRef.id);
}

uint32_t CGdAspect::ComputeCrc() {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  return crc.GetValue();
}

void CGdAspect::Dump(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // The qualified call limits the dumped checksum to this class's fields, even if a derived class
  // has its own WriteCrc.
  CGdAspect::WriteCrc(crc);
  out.Write("# CGdAspect #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  GdDumpLine(out, "Type", uint32_t{m_type});
  // The label says "Type" first, but the first value is the id.
  out.Write("Owner (Type, Category, SubCategory): " + std::to_string(m_ownerRef.id) + ", " +
            std::to_string(m_ownerRef.category) + ", " + std::to_string(m_ownerRef.subCategory) + "\n");
  out.Write("# \\CGdAspect #\n");
}
