/*
 * Enters an aspect into its owner, takes it out again, and writes the type that heads its records.
 */
#include "gd/GdAspect.h"

#include "base/BaseStream.h"
#include "gd/GdDump.h"
#include "gd/GdEntity.h"
#include "gd/GdServices.h"
#include "gd/GdTriggerManager.h"

CGdAspect::CGdAspect(CGdEntity* owner, uint16_t type)
    : CGdTriggerBase(kGdTriggerKindAspect), m_owner(owner), m_type(type) {
  // The derived part does not exist yet, so AddAspect can rely on the owner and type only.
  if (m_owner) m_owner->AddAspect(this);
}

CGdAspect::~CGdAspect() {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
  if (m_owner) m_owner->RemoveAspect(this);
}

void CGdAspect::Save(CBaseStreamOutput& out, uint32_t /*mode*/, CGdListenerLoadSaveSave* /*save*/) {
  StreamWrite<uint16_t>(out, m_type);
}

void CGdAspect::WriteCrc(CBaseStreamOutput& out) { StreamWrite<uint32_t>(out, m_type); }

void CGdAspect::Dump(CBaseStreamTextOutput& out) { GdDumpLine(out, "Aspect type", uint32_t{m_type}); }
