#include "gd/ability/GdAbilityBase.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"

CGdAbilityBase::CGdAbilityBase(CGdEntity* owner, uint32_t type)
    : CGdTriggerBase(kGdTriggerKindAbility), m_owner(owner), m_type(type) {
  if (m_owner) m_owner->AddAbility(this);
}

CGdAbilityBase::CGdAbilityBase(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t type)
    : CGdTriggerBase(kGdTriggerKindAbility), m_owner(owner), m_type(type) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    GdThrowRecordVersion("CGdAbilityBase::CGdAbilityBase", kGdModeSavegame, version, kVersion, "\n");
  }
  GdLoadComponentTriggers(this, in, "CGdAbilityBase::CGdAbilityBase");
  // Entered only once read: a constructor that throws leaves no trace.
  if (m_owner) m_owner->AddAbility(this);
}

CGdAbilityBase::~CGdAbilityBase() {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
  if (m_owner) m_owner->RemoveAbilityEntry(this);
}

void CGdAbilityBase::Save(CBaseStreamOutput& out, uint32_t /*mode*/, CGdListenerLoadSaveSave* /*save*/) {
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_type));
  StreamWrite<uint8_t>(out, kVersion);
  GdSaveComponentTriggers(this, out);
}

void CGdAbilityBase::WriteCrc(CBaseStreamOutput& out) { StreamWrite<uint32_t>(out, m_type); }

void CGdAbilityBase::Dump(CBaseStreamTextOutput& out) { GdDumpLine(out, "Ability type", m_type); }
