/*
 * Keeps an area around the caster calm by searching it at intervals and giving each figure found a
 * peace effect. The constructor fixes the end step once, from the enemies then in range, and makes
 * the first search itself. From then on each search schedules the next, until the end step is
 * reached or the caster is gone. The caster is frozen for the same number of steps.
 */
#include "gd/spell/GdSpellPeace.h"

#include <vector>

#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellRegister.h"
#include "gd/spell/GdSpellTrance.h"

namespace {
constexpr uint32_t kPeaceFigures = 1u << kGdCategoryFigure;
constexpr uint32_t kSpellPeaceEffect = 85;

SGdPoint2 Ground(const CGdEntityPositioned& e) { return {e.GetPosition().x, e.GetPosition().z}; }
}  // namespace

// Figures that already carry the effect are passed over, so repeated searches do not stack it and
// only newcomers are added.
bool CGdSpellPeace::CCollectorPeace::Accept(CGdEntityPositioned& entity, SGdPoint2& /*offset*/) {
  return entity.IsAlive() && !entity.HasSpell(kSpellPeaceEffect);
}

CGdSpellPeace::CGdSpellPeace(uint32_t source, uint8_t team, float power, const CGdTarget& target, uint32_t spellId)
    : CGdSpellBase(source, team, spellId, power, target, true) {
  auto* caster = dynamic_cast<CGdEntityPositioned*>(GetSourceEntity());
  if (!caster) {
    End();
    return;
  }
  m_checkSteps = GetParamCount(26);
  m_range = GetParam(10);
  std::vector<SGdSpellTarget> enemies;
  CCollectorEnemy collector(GetTeam());
  collector.Collect(Ground(*caster), m_range, 0, enemies, kPeaceFigures);
  // Stays in force when no enemy is near, which also avoids dividing by an empty list below.
  uint32_t steps = kNoEnemySteps;
  if (!enemies.empty()) {
    // Shorter against stronger enemies: p21 ms x p25 / their average level.
    float levels = 0.0f;
    for (const SGdSpellTarget& e : enemies) levels += static_cast<float>(e.entity->GetLevel());
    const float average = levels / static_cast<float>(enemies.size());
    // With parameter 21 at 10000 and parameter 25 at 10, enemies of levels 5 and 15 average 10 and
    // give 10000 ms, while an average of 20 gives 5000 ms.
    steps = GdMsToSteps(GetParam(21) * (static_cast<float>(GetParamCount(25)) / average));
    // Zero steps would make the first search end the spell before it calmed anyone.
    if (steps == 0) steps = 1;
  }
  if (steps > kMostSteps) steps = kMostSteps;
  // Must be set before Search, which measures the remaining time from it and hands it to the
  // effects.
  m_endTime = GdCurrentStep() + steps;
  Search();
  FreezeFigure(dynamic_cast<CGdFigure*>(caster), steps);
}

CGdSpellPeace::CGdSpellPeace(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
                             uint32_t spellId)
    : CGdSpellBase(in, mode, load, spellId) {
  if (mode != kGdModeSavegame) return;
  if (StreamRead<uint8_t>(in) != kPeaceVersion) ThrowWrongVersion("CGdSpellPeace");
  m_endTime = StreamRead<uint32_t>(in);
  m_checkSteps = StreamRead<uint32_t>(in);
  m_range = StreamRead<float>(in);
}

void CGdSpellPeace::Search() {
  // Unsigned, so this relies on no search running after the end step: a late one would wrap to a
  // huge remainder.
  const uint32_t remaining = m_endTime - GdCurrentStep();
  auto* caster = dynamic_cast<CGdEntityPositioned*>(GetSourceEntity());
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Without its caster the calm has no centre: it ends.
  if (remaining == 0 || !caster || !registry) {
    End();
    return;
  }
  // The last search falls exactly on the end step.
  ScheduleTrigger(remaining < m_checkSteps ? remaining : m_checkSteps, kTriggerSearch);
  std::vector<SGdSpellTarget> found;
  CCollectorPeace collector(caster->GetRef());
  collector.Collect(Ground(*caster), m_range, 0, found, kPeaceFigures);
  for (const SGdSpellTarget& t : found) {
    CGdEntityPositioned* figure = t.entity;
    // Checked again because the earlier figures in the list have been handled since the collector
    // tested this one.
    if (!figure->IsAlive()) continue;
    // Effects receive the common end step, not a duration. A figure caught 20 steps into a calm of
    // 25 is therefore held for only the last 5.
    GdCreateSpellPeaceEffect(GetSource(), GetTeam(), GetSpellPower(), figure->GetTarget(), m_endTime);
    registry->NotifySpellHit(caster, figure, GetSpellId());
  }
}

int CGdSpellPeace::Trigger(uint32_t /*reason*/) {
  Search();
  return 1;
}

void CGdSpellPeace::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdSpellBase::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  // Same order as the loading constructor reads. The pending trigger is not among these fields.
  StreamWrite<uint8_t>(out, kPeaceVersion);
  StreamWrite<uint32_t>(out, m_endTime);
  StreamWrite<uint32_t>(out, m_checkSteps);
  StreamWrite<float>(out, m_range);
}

// Written in every mode, unlike the savegame fields, so the end step, interval and range count
// towards the checksum.
void CGdSpellPeace::ComputeChecksum(CBaseStreamOutput& out) {
  CGdSpellBase::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_endTime);
  StreamWrite<uint32_t>(out, m_checkSteps);
  StreamWrite<float>(out, m_range);
}

void CGdSpellPeace::DumpDesync(CBaseStreamTextOutput& out) {
  DumpOpen(out, "CGdSpellPeace");
  GdDumpLine(out, "EndTime", m_endTime);
  GdDumpLine(out, "CheckSteps", m_checkSteps);
  GdDumpLine(out, "Range", m_range);
  DumpClose(out, "CGdSpellPeace");
}

void GdRegisterPeaceSpell(CGdSpellFactory::Table& table) {
  GdSpellRegister<CGdSpellPeace>(table, EGdSpellClass::Peace);
}
