/*
 * Runs a mana pool that refills itself through a trigger which schedules its own successor, so one
 * missed rescheduling would stop regeneration for good. Two maxima are at work: the base class's
 * unreserved one sets the refill rate and caps the reservation, while the overridden GetMaximum
 * reports what the reservation leaves. Saving, loading and the checksum extend the base class's
 * data by that reservation.
 */
#include "gd/aspect/GdAspectMana.h"

#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellBase.h"

namespace {
constexpr uint32_t kTaskHero = 2;
constexpr uint32_t kTaskAvatar = 3;

// The factor of the figure's first live spell of that id (the newest), 1
// without one.
float LiveSpellFactor(const CGdEntity& figure, uint32_t spellId) {
  // An id of 0 or a null registry skips the lookup, and an entity that is not a spell fails the
  // cast. Each of these gives the neutral factor 1.
  const uint32_t id = figure.GetSpellEntityId(spellId);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const auto* spell = id && registry ? dynamic_cast<const CGdSpellBase*>(registry->GetEntity(id)) : nullptr;
  return spell ? spell->GetManaRegenFactor() : 1.0f;
}
}  // namespace

CGdAspectMana::CGdAspectMana(CGdEntity* owner, float base, float equip, float buff)
    : CGdAspectAttributesBase(owner, kGdAspectTypeMana, base, equip, buff) {
  // Only a newly made aspect starts the cycle here. The loading constructor must not do so too,
  // because its pending trigger is restored separately and a second one would double the
  // regeneration.
  ScheduleRegeneration(kTriggerRegenerate);
}

CGdAspectMana::CGdAspectMana(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                             CGdListenerLoadSaveLoad* load)
    : CGdAspectAttributesBase(owner, kGdAspectTypeMana, in, mode, load) {
  if (!SavesBody(mode)) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  // A version 1 record ends here, so the reservation keeps its default of 0.
  if (version == 2) {
    m_reservedPet = StreamRead<float>(in);
  } else if (version != 1) {
    GdThrowRecordVersion("CGdAspectMana::CGdAspectMana", kGdModeSavegame, version, kVersion, ")");
  }
}

int CGdAspectMana::Trigger(uint32_t /*reason*/) {
  Regenerate();
  // Scheduled even when Regenerate did nothing, so that mana flows again once a blocking spell has
  // ended.
  ScheduleRegeneration(kTriggerRegenerate);
  return 1;
}

void CGdAspectMana::Regenerate() {
  // Spells that drain or freeze mana switch its regeneration off while they
  // last, as they do for health.
  if (GetSwitchOffRegenCount() > 0) return;
  const auto* figure = dynamic_cast<const CGdFigure*>(GetOwner());
  if (!figure) return;
  const uint32_t task = figure->GetTask();
  // The base maximum is used on purpose of the formula: mana bound by pets still counts. A hero
  // with an unreserved maximum of 400 gains 10 per trigger before the factors, whatever is
  // reserved; another figure of level 10 gains 80.
  const float rate = task == kTaskHero || task == kTaskAvatar
                         ? CGdAspectAttributesBase::GetMaximum() * 0.025f
                         : static_cast<float>(figure->GetLevel()) * 8.0f;
  if (rate > 0.0f) {
    ModifyCurrent(RegenerationFactor(*figure, true) * rate * LiveSpellFactor(*figure, kSpellManaRegeneration));
  }
}

float CGdAspectMana::GetMaximum() const {
  // The unreserved maximum can be below a reservation made earlier: 60 less 80 would give -20,
  // which is reported as 0.
  const float maximum = CGdAspectAttributesBase::GetMaximum() - m_reservedPet;
  return maximum > 0.0f ? maximum : 0.0f;
}

float CGdAspectMana::ModifyReservedPet(float delta) {
  m_reservedPet += delta;
  // With an unreserved maximum of 100 and 80 reserved, a delta of 50 ends at 100 and a delta of
  // -90 at 0. The caller gets the clamped total, not the change that took effect.
  if (m_reservedPet < 0.0f) m_reservedPet = 0.0f;
  const float unreserved = CGdAspectAttributesBase::GetMaximum();
  if (m_reservedPet > unreserved) m_reservedPet = unreserved;
  return m_reservedPet;
}

void CGdAspectMana::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspectAttributesBase::Save(out, mode, save);
  if (!SavesBody(mode)) return;
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<float>(out, m_reservedPet);
}

void CGdAspectMana::WriteCrc(CBaseStreamOutput& out) {
  CGdAspectAttributesBase::WriteCrc(out);
  StreamWrite<float>(out, m_reservedPet);
}

void CGdAspectMana::Dump(CBaseStreamTextOutput& out) {
  out.Write("# AspectMana #\n");
  GdDumpLine(out, "Crc", ComputeCrc());
  CGdAspectAttributesBase::Dump(out);
  GdDumpLine(out, "ReservedPet", m_reservedPet);
  out.Write("# \\AspectMana #\n");
}
