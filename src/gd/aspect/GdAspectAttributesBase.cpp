/*
 * Keeps the current value of an attribute in proportion to a maximum that is computed afresh from
 * its three parts instead of being stored. Every setter and modifier of a part goes through
 * ChangePart, which notes the old maximum, writes the part and lets RescaleCurrent carry the
 * fraction over. Regeneration is only prepared here, for derived classes: a count of switch-offs,
 * a helper that schedules the trigger and a factor taken from the owner's abilities.
 */
#include "gd/aspect/GdAspectAttributesBase.h"

#include <string>

#include "base/BaseStream.h"
#include "gd/ability/GdAbilityRegeneration.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"

CGdAspectAttributesBase::CGdAspectAttributesBase(CGdEntity* owner, uint16_t type, float base, float equip, float buff)
    : CGdAspect(owner, type), m_current((base + equip) + buff), m_base(base), m_equip(equip), m_buff(buff) {}

CGdAspectAttributesBase::CGdAspectAttributesBase(CGdEntity* owner, uint16_t type, CBaseStreamInputSeekable& in,
                                                 uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, type, in, mode, load), m_current(0.0f), m_base(0.0f), m_equip(0.0f), m_buff(0.0f) {
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  // Version 1 records lack the switch-off count, which then stays 0.
  if (version != 1 && version != 2) {
    GdThrowRecordVersion("CGdAspectAttributesBase::CGdAspectAttributesBase", kGdModeSavegame, version, kVersion, "\n");
  }
  m_current = StreamRead<float>(in);
  m_base = StreamRead<float>(in);
  m_equip = StreamRead<float>(in);
  m_buff = StreamRead<float>(in);
  // The count is kept: the spells that switched regeneration off are restored
  // without switching it off again, and switch it on when they end.
  if (version == 2) m_switchOffRegenCount = StreamRead<uint32_t>(in);
  const float sum = m_base + m_equip + m_buff;
  // The stored parts are already in force, so the old and new maximum agree apart from rounding
  // and in effect only the upper clamp acts: 120 with a maximum of 100 becomes 100. During
  // construction the virtual GetMaximum resolves to the version of this class, even if a derived
  // class overrides it.
  RescaleCurrent(sum > 0.0f ? sum : 0.0f);
}

void CGdAspectAttributesBase::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<float>(out, m_current);
  StreamWrite<float>(out, m_base);
  StreamWrite<float>(out, m_equip);
  StreamWrite<float>(out, m_buff);
  StreamWrite<uint32_t>(out, m_switchOffRegenCount);
}

void CGdAspectAttributesBase::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  StreamWriteRun<float, float, float, float, uint32_t>(out, m_current, m_base, m_equip, m_buff, m_switchOffRegenCount);
}

void CGdAspectAttributesBase::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectAttributesBase #\n");
  GdDumpLine(out, "Crc", ComputeCrc());
  CGdAspect::Dump(out);
  GdDumpLine(out, "Current", m_current);
  GdDumpLine(out, "Base", m_base);
  GdDumpLine(out, "Equip", m_equip);
  GdDumpLine(out, "Buff", m_buff);
  GdDumpLine(out, "SwitchOffRegenCount", m_switchOffRegenCount);
  out.Write("# \\AspectAttributesBase #\n");
}

float CGdAspectAttributesBase::GetMaximum() const {
  // Float addition rounds after each step, so another order could change the last bit of the
  // maximum, and through RescaleCurrent the checksummed current value.
  const float sum = (m_buff + m_equip) + m_base;
  return sum > 0.0f ? sum : 0.0f;
}

float CGdAspectAttributesBase::ModifyCurrent(float delta) {
  m_current += delta;
  if (m_current < 0.0f) m_current = 0.0f;
  const float maximum = GetMaximum();
  if (maximum < m_current) m_current = maximum;
  return m_current;
}

void CGdAspectAttributesBase::SetCurrentPercent(uint8_t percent) {
  // Double precision, as the simulation's floating-point mode computes it.
  m_current = static_cast<float>(static_cast<double>(GetMaximum()) * percent * static_cast<double>(0.01f));
}

void CGdAspectAttributesBase::SwitchOffRegen(bool on) {
  // Two overlapping effects that each pass false bring the count to 2, and it takes two calls with
  // true to reach 0 again.
  if (!on) {
    ++m_switchOffRegenCount;
  } else if (m_switchOffRegenCount > 0) {
    --m_switchOffRegenCount;
  }
}

float CGdAspectAttributesBase::ChangePart(float& part, float value) {
  // Has to be read before the write, since part refers to a member that GetMaximum adds up. With a
  // current value of 50 and a maximum of 100, raising the base by 100 gives 100 of 200.
  const float oldMaximum = GetMaximum();
  part = value;
  RescaleCurrent(oldMaximum);
  return part;
}

void CGdAspectAttributesBase::SetBase(float value) { ChangePart(m_base, value); }
void CGdAspectAttributesBase::SetEquip(float value) { ChangePart(m_equip, value); }
void CGdAspectAttributesBase::SetBuff(float value) { ChangePart(m_buff, value); }
float CGdAspectAttributesBase::ModifyBase(float delta) { return ChangePart(m_base, m_base + delta); }
float CGdAspectAttributesBase::ModifyEquip(float delta) { return ChangePart(m_equip, m_equip + delta); }
float CGdAspectAttributesBase::ModifyBuff(float delta) { return ChangePart(m_buff, m_buff + delta); }

void CGdAspectAttributesBase::RescaleCurrent(float oldMaximum) {
  const float maximum = GetMaximum();
  // Without an old maximum there is no fraction to keep, and the division below would be by zero.
  if (oldMaximum == 0.0f) {
    m_current = maximum;
    return;
  }
  // The quotient is taken in double (the simulation's floating-point mode
  // rounds to 53 bits) so that an unchanged maximum gives back the same value.
  m_current = static_cast<float>(static_cast<double>(m_current) / oldMaximum * maximum);
  // Needed when the current value was above the old maximum, as SetCurrent can leave it: 150 of
  // 100 would become 300 of 200 and is cut to 200.
  if (m_current > maximum) m_current = maximum;
}

void CGdAspectAttributesBase::ScheduleRegeneration(uint32_t triggerId) {
  // Without a trigger manager nothing is scheduled.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kRegenerationPeriod, triggerId);
}

float CGdAspectAttributesBase::RegenerationFactor(const CGdEntity& owner, bool mana) {
  // The bonuses add up and do not multiply: abilities worth 0.5 and 0.25 give 1.75, and an owner
  // without any gives 1.
  float factor = 1.0f;
  for (const CGdAbilityBase* ability : owner.GetAbilities()) {
    // Only regeneration classes answer true: the cast is made for those.
    if (!ability->IsRegeneration()) continue;
    const auto* regeneration = dynamic_cast<const CGdAbilityRegeneration*>(ability);
    if (!regeneration) continue;
    factor += mana ? regeneration->GetManaRegeneration() : regeneration->GetHealthRegeneration();
  }
  return factor;
}
