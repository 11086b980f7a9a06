/*
 * Takes a figure through one spell cast as a run of jobs in which the end of one job picks the
 * next. Start checks the target, attaches a listener to it and either sets a walking job or goes
 * straight to StartCasting; OnJobEnded then looks at the finished job's type and moves on to
 * casting, to a second job or to the end. m_target is the shared state: ReleaseTarget finds the
 * watched entity through it, so it must keep naming that entity until the listener is off.
 * EndAttack is the regular way out, reporting to combat before it finishes the chain.
 */
#include "gd/job/GdJobChainCastSpell.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "base/BaseStream.h"
#include "gd/ability/GdAbilityShadowCreature.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdEntityPositionList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobCast.h"
#include "gd/job/GdJobChainGoto.h"
#include "gd/job/GdJobHitTargetMelee.h"
#include "gd/job/GdJobHitTargetRanged.h"
#include "gd/job/GdPathFollower.h"
#include "gd/spell/GdCastSpell.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellLaunch.h"
#include "gd/world/GdWorld.h"
#include "res/ResMain.h"

namespace {
constexpr const char* kCastTag = "CGdJobChainCastSpell::Start";
constexpr uint32_t kCastRunMode = 1;
constexpr uint8_t kSelfCastFlag = 0x80;

// Ground targets, invalid targets and a missing registry give null, so callers can put the result
// straight into a dynamic_cast and test just once.
CGdEntity* CastTargetEntity(const CGdTarget& target) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry || !target.IsValid() || target.ref.category == kGdCategoryWorld) return nullptr;
  return registry->GetEntityByRef(target.ref);
}

// Null when the game data is absent or does not hold the id; WalkToRange then works with zero
// parameters, while ShadowBlow gives up.
const CResSpell* CastSpellSpellRecord(uint32_t spell) {
  const CResMain* data = CResMain::Instance();
  return data && data->SpellExists(spell) ? &data->SpellGet(spell) : nullptr;
}

// An owner id of 0, or an owner that does not resolve to a player, counts as not leaving.
// OnTargetDestroyed cancels the cast when this is true.
bool OwnerIsLeavingPlayer(const CGdEntity* entity) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry || !entity || entity->GetOwner() == 0) return false;
  const auto* player = dynamic_cast<const CGdPlayerBase*>(registry->GetEntity(entity->GetOwner()));
  return player && player->GetState() == 2;
}

bool IsShuttingDown() {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry && registry->GetState() == kGdStateShuttingDown;
}
}  // namespace

// With percent 50 and minCap 15, a minimum of 40 would gain 20 but gets 15 and becomes 55; with
// minCap 30 it gains the full 20 and becomes 60. Both ends are capped separately, and entries of
// other damage types stay as they are.
void GdApplyBlowBonus(CGtAttack& attack, float minCap, float maxCap, float percent) {
  const float share = percent * 0.01f;
  for (SGtAttackDamage& d : attack.Damage) {
    if (d.DamageType != kGdDamageWeapon) continue;
    d.MinDamage += std::min(minCap, d.MinDamage * share);
    d.MaxDamage += std::min(maxCap, d.MaxDamage * share);
  }
}

CGdJobChainCastSpell::CGdJobChainCastSpell(CGdFigure* figure, const CGdTarget& target, uint32_t spell,
                                           bool useForceGoto)
    : CGdJobChainCombatBase(kGdJobChainCastSpell, figure), m_target(target), m_spell(spell), m_useForceGoto(useForceGoto) {}

CGdJobChainCastSpell::CGdJobChainCastSpell(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t mode,
                                           CGdListenerLoadSaveLoad* load)
    : CGdJobChainCombatBase(kGdJobChainCastSpell, figure, in, mode, load) {
  // Save writes nothing of this class in other modes, so nothing may be read here either.
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1 && version != kVersion) {
    throw std::runtime_error("CGdJobChainCastSpell::CGdJobChainCastSpell: savefile: wrong version!");
  }
  m_target.Read(in);
  m_spell = StreamRead<uint32_t>(in);
  m_combatSwitchedOff = StreamRead<uint32_t>(in);
  // Version 1 data ends before this field; the member keeps its default 0, which makes WalkToRange
  // choose kGdGotoFollow.
  if (version >= 2) m_useForceGoto = StreamRead<uint32_t>(in);
  // The listener parts live inside this object, so the links to them have to be rebuilt for the
  // new addresses. Figure comes first and building second, as in Save.
  if (load) {
    load->ReadSinkPointer(&m_figurePart, "CGdJobChainCastSpell::Load/Figure");
    load->ReadSinkPointer(&m_buildingPart, "CGdJobChainCastSpell::Load/Building");
  }
}

// The listeners are members of this chain, so the target must let go of them before their memory
// goes.
CGdJobChainCastSpell::~CGdJobChainCastSpell() { ReleaseTarget(); }

// The loading constructor reads the fields back in this order; a new field needs a higher kVersion
// and a branch for the older data there.
void CGdJobChainCastSpell::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdJobChain::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  m_target.Write(out);
  StreamWrite<uint32_t>(out, m_spell);
  StreamWrite<uint32_t>(out, m_combatSwitchedOff);
  StreamWrite<uint32_t>(out, m_useForceGoto);
  if (save) {
    save->SaveSinkInfo(&m_figurePart, "CGdJobChainCastSpell::Save/Figure");
    save->SaveSinkInfo(&m_buildingPart, "CGdJobChainCastSpell::Save/Building");
  }
}

// Covers the same fields as Save, but without the version byte and the listener records.
void CGdJobChainCastSpell::WriteCrc(CBaseStreamOutput& out) {
  CGdJobChain::WriteCrc(out);
  m_target.WriteCrc(out);
  StreamWrite<uint32_t>(out, m_spell);
  StreamWrite<uint32_t>(out, m_combatSwitchedOff);
  StreamWrite<uint32_t>(out, m_useForceGoto);
}

void CGdJobChainCastSpell::Dump(CBaseStreamTextOutput& out) {
  const uint32_t crc = ComputeCrc();
  out.Write("# CGdJobChainCastSpell #\n");
  GdDumpLine(out, "Crc", crc);
  CGdJobChain::Dump(out);
  m_target.Dump(out);
  GdDumpLine(out, "Spell", m_spell);
  GdDumpLine(out, "CombatTriggerSwitchedOff", m_combatSwitchedOff);
  GdDumpLine(out, "UseForceGoto", m_useForceGoto);
  out.Write("# \\CGdJobChainCastSpell #\n");
}

// A ground target has to lie inside the world; any other target has to resolve to a figure or a
// building, so other kinds of entity are refused.
bool CGdJobChainCastSpell::IsTargetValid() const {
  if (!m_target.IsValid()) return false;
  if (m_target.ref.category == kGdCategoryWorld) {
    // Works on a copy, so asking for the position cannot change m_target.
    CGdTarget ground = m_target;
    return GdIsInsideWorld(ground.GetPosition(true));
  }
  const CGdEntity* entity = CastTargetEntity(m_target);
  return dynamic_cast<const CGdFigure*>(entity) || dynamic_cast<const CGdBuilding*>(entity);
}

// Takes off whichever listener Start attached, then clears m_target. The order matters, because
// the entity is looked up through m_target.
void CGdJobChainCastSpell::ReleaseTarget() {
  CGdEntity* entity = CastTargetEntity(m_target);
  if (auto* figure = dynamic_cast<CGdFigure*>(entity)) {
    figure->RemoveListener(&m_figurePart);
  } else if (auto* building = dynamic_cast<CGdBuilding*>(entity)) {
    building->RemoveListener(&m_buildingPart);
  }
  m_target = CGdTarget();
}

// Undoes the AddIncomingSpell of Start, with the same pair of caster id and spell. Ground and
// building targets were not told, so they are passed over.
void CGdJobChainCastSpell::ForgetIncoming() {
  if (m_target.ref.category != kGdCategoryFigure) return;
  if (auto* figure = dynamic_cast<CGdFigure*>(CastTargetEntity(m_target))) {
    figure->RemoveIncomingSpell(GetOwner()->GetId(), m_spell);
  }
}

// A death stops the chain while the figure is still walking or has no job; a cast or blow already
// under way runs on.
void CGdJobChainCastSpell::OnTargetDied() {
  const CGdJob* job = GetCurrentJob();
  if (!job || job->GetType() == kGdJobGoto) RequestEnd();
}

void CGdJobChainCastSpell::OnTargetDestroyed(CGdFigure* figure, CGdBuilding* building) {
  const CGdJob* job = GetCurrentJob();
  // Walking counts for figure targets here; for buildings this stays false and the other two
  // conditions decide.
  const bool walking = figure && job && job->GetType() == kGdJobGoto;
  const CGdEntity* entity = figure ? static_cast<const CGdEntity*>(figure) : building;
  if (IsShuttingDown() || walking || OwnerIsLeavingPlayer(entity)) {
    Cancel();
    return;
  }
  // Keep casting at the stored position; only stop watching the entity.
  if (building) building->RemoveListener(&m_buildingPart);
  if (figure) figure->RemoveListener(&m_figurePart);
}

void CGdJobChainCastSpell::EndAttack() {
  TellCombat(0);
  Finish(kGdJobResultDone);
}

void CGdJobChainCastSpell::Start(CGdJobManager* manager) {
  CGdJobChain::Start(manager);
  // No listener is attached yet at this point, so the target is simply cleared before the chain
  // fails.
  if (!GetOwner() || !IsTargetValid()) {
    m_target = CGdTarget();
    Finish(kGdJobResultFailed);
    return;
  }
  CGdEntity* entity = CastTargetEntity(m_target);
  if (auto* figure = dynamic_cast<CGdFigure*>(entity)) {
    figure->AddIncomingSpell(GetOwner()->GetId(), m_spell);
    figure->AddListener(&m_figurePart, kCastTag);
    const CResSpell* record = CastSpellSpellRecord(m_spell);
    // A spell with the self-cast flag skips the walk. The others are cast from where the figure
    // stands if WalkToRange sets no walking job.
    if ((record && (record->GetTargetFlags() & kSelfCastFlag) != 0) || !WalkToRange()) StartCasting();
    return;
  }
  if (auto* building = dynamic_cast<CGdBuilding*>(entity)) {
    building->AddListener(&m_buildingPart, kCastTag);
    CGeoVector3 point;
    if (building->GetPositionListRanged().GetCount() != 0) {
      point = building->GetPositionListRanged().GetNearest(*GetOwner()).translation;
    }
    // The null vector stands for "no usable position", and the cast fails. The listener added
    // above is taken off later by ReleaseTarget.
    if (GdIsNullVector3(point)) {
      Finish(kGdJobResultFailed);
      return;
    }
  }
  if (!WalkToRange()) StartCasting();
}

// Parameters 4 and 5, taken at the caster's spell power, are the nearest and farthest casting
// distance. Values of 0 and 20 give a ranged path, 0 and 0 a melee one, and a missing record
// counts as 0 and 0. Flying figures get the matching fly path.
bool CGdJobChainCastSpell::WalkToRange() {
  CGdFigure* figure = GetOwner();
  const CResSpell* record = CastSpellSpellRecord(m_spell);
  const float power = figure->GetSpellPower(m_spell);
  const float lo = record ? record->GetParameter(4, power, 0) : 0.0f;
  const float hi = record ? record->GetParameter(5, power, 0) : 0.0f;
  const bool ranged = lo != 0.0f || hi != 0.0f;
  uint8_t kind = 0;
  if (figure->IsFlying()) {
    kind = ranged ? kGdPathFollowerFlytoRangeRange : kGdPathFollowerFlytoRangeMelee;
  } else {
    kind = ranged ? kGdPathFollowerGotoRangeRange : kGdPathFollowerGotoRangeMelee;
  }
  // No path follower means no job has been set; both callers in Start answer false by casting at
  // once.
  if (!CreatePathFollower(m_target, SGdRange{lo, hi}, kind)) return false;
  SetCurrentJob(std::make_unique<CGdJobGoto>(this, kCastRunMode, m_useForceGoto ? kGdGotoUndisturbed : kGdGotoFollow));
  return true;
}

// Runs after the walk or in place of it. Combat is switched off first, and m_combatSwitchedOff
// records that for saves and checksums.
void CGdJobChainCastSpell::StartCasting() {
  CGdFigure* figure = GetOwner();
  if (CGdAspectCombat* combat = figure->GetAspectCombat()) {
    combat->SwitchOn(false);
    m_combatSwitchedOff = 1;
  }
  if (auto* building = dynamic_cast<CGdBuilding*>(CastTargetEntity(m_target))) {
    if (building->GetPositionListRanged().GetCount() != 0) {
      const CGeoVector3 point = building->GetPositionListRanged().GetNearest(*figure).translation;
      if (!GdIsNullVector3(point)) {
        // Aims at the ranged position nearest to the caster instead of the building's own point.
        // The target still refers to the building, so ReleaseTarget can find it; the world's z
        // becomes the target's y.
        m_target = building->GetTarget();
        m_target.x = point.x;
        m_target.y = point.z;
      }
    }
  }
  const CResSpell* record = CastSpellSpellRecord(m_spell);
  if (record && record->GetInstantCast() != 0) {
    DispatchInstant();
  } else {
    SetCurrentJob(std::make_unique<CGdJobCastTimed>(this, kGdJobCast, m_target, m_spell));
  }
}

// The wind-up has taken time, so the target is checked again; if it no longer holds, nothing is
// released here.
void CGdJobChainCastSpell::CastNow() {
  if (m_spell == 0 || !IsTargetValid()) return;
  CGdFigure* figure = GetOwner();
  GdCastSpell(figure->GetId(), m_spell, figure->GetSpellPower(m_spell), m_target, 1);
}

void CGdJobChainCastSpell::AvatarSpellHit() {
  // The avatar's spell 397 hits its target once as the resolve starts, on
  // every peer alike, whether or not anything is drawn.
  constexpr uint32_t kAvatarTask = 3;
  constexpr uint32_t kHitSpell = 397;
  constexpr uint32_t kHitAttackKind = 5;
  CGdFigure* figure = GetOwner();
  if (m_spell != kHitSpell || !figure || figure->GetTask() != kAvatarTask) return;
  // A target that yields no positioned entity takes no hit.
  auto* victim = dynamic_cast<CGdEntityPositioned*>(m_target.GetEntity());
  if (!victim) return;
  SGdDamageList damage;
  damage.damage.push_back(SGdDamage{kGdDamageFire, 800.0f});
  victim->TakeDamage(figure->GetId(), kHitAttackKind, damage);
}

// Picks the job by spell id. The spells not listed fall through to the default handling at the
// end, where parameter 6 decides.
void CGdJobChainCastSpell::DispatchInstant() {
  CGdFigure* figure = GetOwner();
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->NotifySpellCast(figure, m_spell);
  switch (m_spell) {
    case 46:
    case 255:
      // The war cry gets an empty target, so its job does not aim at m_target.
      SetCurrentJob(std::make_unique<CGdJobCastTimed>(this, kGdJobWarCry, CGdTarget(), m_spell));
      return;
    case 96:
    case 127:
    case 164:
    case 279:
    case 280:
    case 383:
      SetCurrentJob(std::make_unique<CGdJobCastTimed>(this, kGdJobSpecialAbilityCast, m_target, m_spell));
      return;
    case 125:
      // No spell object is made on this path, so the cost is paid here by hand; the job gets spell
      // 0.
      GdPaySpellCost(figure->GetId(), m_spell, figure->GetSpellPower(m_spell));
      SetCurrentJob(std::make_unique<CGdJobCastTimed>(this, kGdJobEvisceration, m_target, 0));
      return;
    case 136:
    case 298:
      Salvo();
      return;
    case 347:
    case 68:
    case 355:
    case 67:
    case 71:
    case 128:
    case 130:
    case 259:
    case 281:
    case 294:
    case 129:
    case 291:
      SpecialBlow();
      return;
    case 115:
    case 116:
    case 117:
    case 232:
    case 233:
      ShadowBlow();
      return;
    default:
      break;
  }
  const CResSpell* record = CastSpellSpellRecord(m_spell);
  const float release = record ? record->GetParameter(6, 1.0f, 1) : 0.0f;
  // With parameter 6 at zero the spell is released right now and the job just follows it, with
  // spell id 0. Otherwise the ordinary cast job runs first, and OnJobEnded releases the spell when
  // it is done.
  if (release == 0.0f) {
    GdCastSpell(figure->GetId(), m_spell, figure->GetSpellPower(m_spell), m_target, 1);
    SetCurrentJob(std::make_unique<CGdJobCastTimed>(this, kGdJobInstantCast, m_target, 0));
  } else {
    SetCurrentJob(std::make_unique<CGdJobCastTimed>(this, kGdJobCast, m_target, m_spell));
  }
}

void CGdJobChainCastSpell::SpecialBlow() {
  CGdFigure* figure = GetOwner();
  CGtAttack attack;
  // The blow is built on the figure's own first melee attack; without one the chain ends before
  // any cost is paid.
  if (!figure->GetAttackManager().GetFirstMeleeAttack(attack, false)) {
    EndAttack();
    return;
  }
  // Spell 68 is given up against a living figure in flight, again before its cost is paid.
  if (m_spell == 68) {
    const auto* victim = dynamic_cast<const CGdFigure*>(CastTargetEntity(m_target));
    if (victim && victim->IsAlive() && victim->IsFlying()) {
      EndAttack();
      return;
    }
  }
  const CResSpell* record = CastSpellSpellRecord(m_spell);
  const float power = figure->GetSpellPower(m_spell);
  // Parameters 9 and 23 are the caps for the minimum and maximum gain, and 31 is the percentage.
  if ((m_spell == 347 || m_spell == 68) && record) {
    GdApplyBlowBonus(attack, record->GetParameter(9, power, 0), record->GetParameter(23, power, 0),
                     record->GetParameter(31, power, 0));
  }
  // Removes the spread by lifting the minimum to the maximum: 10 to 30 becomes 30 to 30.
  if (m_spell == 129 || m_spell == 291) {
    for (SGtAttackDamage& d : attack.Damage) {
      if (d.DamageType == kGdDamageWeapon) d.MinDamage = d.MaxDamage;
    }
  }
  // Spell 68 is a bare blow: no spell object is made for it, only its cost.
  if (m_spell == 68) {
    GdPaySpellCost(figure->GetId(), m_spell, power);
  } else {
    // Spell 355 is cast on the victim, the others on the caster itself; the blow below goes to
    // m_target in both cases.
    GdCastSpell(figure->GetId(), m_spell, power, m_spell == 355 ? m_target : figure->GetTarget(), 1);
  }
  auto blow = std::make_unique<CGdJobHitTargetMelee>(this, m_target, attack, kGdJobHitTargetMeleeSpecial, 1);
  // Ties the spell object to the blow, so the job knows which spell to cancel with it; spell 68
  // has none.
  if (m_spell != 68) blow->SetCancelSpellToo(m_spell);
  SetCurrentJob(std::move(blow));
}

void CGdJobChainCastSpell::ShadowBlow() {
  CGdFigure* figure = GetOwner();
  const auto* shadow =
      dynamic_cast<const CGdAbilityShadowCreature*>(figure->GetAbility(CGdAbilityShadowCreature::kType));
  const CResSpell* record = CastSpellSpellRecord(m_spell);
  // Needs the shadow ability, the shadowed state and the spell record; if one is missing, the
  // chain ends without casting.
  if (!shadow || !shadow->IsOwnerShadowed() || !record) {
    EndAttack();
    return;
  }
  // The blow is the spell's own: its swing time and one holy damage entry.
  const float power = figure->GetSpellPower(m_spell);
  CGtAttack attack;
  attack.FightDuration = GdParamToCount(record->GetParameter(6, 1.0f, 1));
  // Here parameters 9 and 23 are the damage itself, while SpecialBlow uses the same numbers as
  // caps on a bonus.
  attack.Damage.push_back({kGdDamageHoly, record->GetParameter(9, power, 0), record->GetParameter(23, power, 0)});
  GdCastSpell(figure->GetId(), m_spell, power, figure->GetTarget(), 1);
  auto blow = std::make_unique<CGdJobHitTargetMelee>(this, m_target, attack, kGdJobHitTargetMeleeSpecial, 1);
  blow->SetCancelSpellToo(m_spell);
  SetCurrentJob(std::move(blow));
}

void CGdJobChainCastSpell::Salvo() {
  CGdFigure* figure = GetOwner();
  CGtAttack attack;
  // Asked before paying, so a figure without a ranged attack loses nothing.
  if (!figure->GetAttackManager().GetFirstRangedAttack(attack)) {
    EndAttack();
    return;
  }
  GdPaySpellCost(figure->GetId(), m_spell, figure->GetSpellPower(m_spell));
  GdCreateSpellSalvoEffect(figure->GetId(), figure->GetTeam(), figure->GetSpellPower(m_spell), figure->GetTarget(),
                           m_spell == 298 ? 299 : 139);
  // Read again after the effect has been made, so the shot carries the attack values in force at
  // that moment.
  if (!figure->GetAttackManager().GetFirstRangedAttack(attack)) {
    EndAttack();
    return;
  }
  SetCurrentJob(std::make_unique<CGdJobHitTargetRanged1>(this, m_target, attack));
}

// An interrupted cast is not kept for later: it is cancelled, and Resume finishes the chain
// instead of casting again.
void CGdJobChainCastSpell::Interrupt() {
  CGdJobChain::Interrupt();
  Cancel();
}

void CGdJobChainCastSpell::Resume() {
  CGdJobChain::Resume();
  TellCombat(0);
  Finish(kGdJobResultDone);
}

void CGdJobChainCastSpell::OnJobEnded(uint32_t result) {
  // The type has to be taken before DeleteCurrentJob, since the job is gone afterwards.
  const uint32_t ended = GetCurrentJob() ? GetCurrentJob()->GetType() : kGdJobIdle;
  DeleteCurrentJob();
  if (IsCancelled() || result != kGdJobResultDone) {
    if (ended == kGdJobGoto) DeletePathFollower();
    ForgetIncoming();
    // Combat hears of real failures; a plain cancellation ends the chain without a report.
    if (result == kGdJobResultFailed || result == kGdJobResultStuck || result == kGdJobResultUnreachable) {
      TellCombat(result);
    }
    Finish(kGdJobResultEndedEarly);
    return;
  }
  switch (ended) {
    case kGdJobGoto:
      DeletePathFollower();
      if (IsTargetValid()) {
        const SGdPoint2 p = m_target.GetPosition(true);
        GetOwner()->TurnTo(p.x, p.y);
        StartCasting();
      } else {
        EndAttack();
      }
      break;
    case kGdJobHitTargetRanged1:
      // The ranged shot has two jobs: the first leads to this one, whose end closes the attack.
      SetCurrentJob(std::make_unique<CGdJobHitTargetRanged2>(this, m_target));
      break;
    case kGdJobCast:
      ForgetIncoming();
      // The resolve job must be current before the hit. If the hit kills the target, OnTargetDied
      // then sees a job that is not a walk and lets the chain go on to CastNow; without a job it
      // would request the end.
      SetCurrentJob(std::make_unique<CGdJobCastTimed>(this, kGdJobCastResolve, m_target, m_spell));
      AvatarSpellHit();
      CastNow();
      break;
    case kGdJobHitTargetRanged2:
    case kGdJobCastResolve:
    case kGdJobWarCry:
    case kGdJobEvisceration:
    case kGdJobHitTargetMeleeSpecial:
    case kGdJobSpecialAbilityCast:
    case kGdJobInstantCast:
      ForgetIncoming();
      EndAttack();
      break;
    default:
      Finish(kGdJobResultDone);
      break;
  }
}
