/*
 * Ties an ability to its owner and to the trigger manager for its lifetime, and writes and reads
 * its base record. Save puts the type first, and the loading constructor receives it as an
 * argument, so the caller must have read it already. Version and pending triggers follow in
 * savegames, in the same order on both sides.
 */
#include "gd/ability/GdAbilityBase.h"

#include <string>

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"

namespace {
// Without an owner the reference is a default one, so the checksum and the dump need no null
// check.
SGdEntityRef RefOf(const CGdEntity* owner) { return owner ? owner->GetRef() : SGdEntityRef{}; }
}  // namespace

CGdAbilityBase::CGdAbilityBase(CGdEntity* owner, uint32_t type)
    : CGdTriggerBase(kGdTriggerKindAbility), m_owner(owner), m_ownerRef(RefOf(owner)), m_type(type) {
  if (m_owner) m_owner->AddAbility(this);
}

CGdAbilityBase::CGdAbilityBase(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in, uint32_t mode,
                               CGdListenerLoadSaveLoad* /*load*/)
    : CGdTriggerBase(kGdTriggerKindAbility), m_owner(owner), m_ownerRef(RefOf(owner)), m_type(type) {
  if (mode == kGdModeSavegame) {
    const uint8_t version = StreamRead<uint8_t>(in);
    if (version != kVersion) {
      GdThrowRecordVersion("CGdAbilityBase::CGdAbilityBase", kGdModeSavegame, version, kVersion, "\n");
    }
    GdLoadComponentTriggers(this, in, "CGdAbilityBase::CGdAbilityBase");
  }
  // Entered only once read: a base block that throws leaves no trace; a
  // derived constructor that throws is undone by this class's destructor.
  if (m_owner) m_owner->AddAbility(this);
}

CGdAbilityBase::~CGdAbilityBase() {
  if (m_owner) m_owner->RemoveAbilityEntry(this);
  // Leaves no pending trigger aimed at a destroyed ability; with no trigger manager the step is
  // skipped.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->RemoveAll(this);
}

void CGdAbilityBase::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* /*save*/) {
  // The type is cut to 16 bits here and in the checksum: 65537 would be written as 1, so types
  // must stay within 65535.
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_type));
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  GdSaveComponentTriggers(this, out);
}

void CGdAbilityBase::WriteCrc(CBaseStreamOutput& out) {
  StreamWriteRun<uint16_t, uint32_t, uint32_t, uint32_t>(out, static_cast<uint16_t>(m_type), m_ownerRef.category,
                                                         m_ownerRef.subCategory, m_ownerRef.id);
}

void CGdAbilityBase::Dump(CBaseStreamTextOutput& out) {
  out.Write("# CGdAbilityBase #\n");
  GdDumpLine(out, " Type", uint32_t{m_type});
  out.Write(" Owner (ID, Category): " + std::to_string(m_ownerRef.id) + ", " + std::to_string(m_ownerRef.category) +
            "\n");
  out.Write("# \\CGdAbilityBase #\n");
}
