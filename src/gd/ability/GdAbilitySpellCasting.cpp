/*
 * Most of these abilities end in the same step: the ability's type selects an entry of the game
 * data, and the entry's spell is cast with the owner as caster and its present team. The timed
 * ones keep themselves going by booking the next trigger before they cast, and their chain ends
 * when a trigger finds the owner gone or dead. The salvo classes cast nothing and only append
 * target ids to the caller's list, and death summoning creates figures directly. The two functions
 * at the end enter the classes into the ability table and offer the salvo and summoning methods
 * through plug-in slots.
 */
#include "gd/ability/GdAbilitySpellCasting.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/GdPlugins.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/spell/GdSpellBase.h"
#include "gd/spell/GdSpellFactory.h"
#include "gd/spell/GdSpellTargetCollector.h"
#include "gd/world/GdFreeSpot.h"
#include "gd/world/GdPathGrid.h"
#include "res/ResMain.h"

namespace {
using AC = EGdAbilityClass;
constexpr uint8_t kBlockVersion = 1;
constexpr float kSalvoSpellArc = 45.0f;
constexpr float kSalvoShotArc = 12.5f;
constexpr float kSalvoShotRadius = 5.0f;
constexpr uint32_t kShotMask = 6;
constexpr float kSummonRing = 3.5f;

const CResMain& Data() { return *CResMain::Instance(); }

// The level serves as spell power, so level 12 gives 12.0. A null entity or one without a position
// gives 0.
float LevelPower(const CGdEntity* e) {
  auto* p = dynamic_cast<const CGdEntityPositioned*>(e);
  return p ? static_cast<float>(p->GetLevel()) : 0.0f;
}

// Casts with the owner as caster and its current team.
void Cast(const CGdEntity& owner, uint32_t spellId, float power, const CGdTarget& target) {
  GdCreateSpellById(owner.GetId(), owner.GetTeam(), power, spellId, target);
}

// Drops the height: the point's y holds the world's z. Without a position the result is a default
// point.
SGdPoint2 Ground(const CGdEntity* e) {
  auto* p = dynamic_cast<const CGdEntityPositioned*>(e);
  return p ? SGdPoint2{p->GetPosition().x, p->GetPosition().z} : SGdPoint2{};
}

bool IsFigureOrBuilding(const CGdEntity* e) {
  return e && (e->GetRef().category == kGdCategoryFigure || e->GetRef().category == kGdCategoryBuilding);
}

// Category mask of a spell's target flags: figures for bit 0, buildings for
// bit 1.
uint32_t MaskOf(const CResSpell& spell) {
  // Flags 3 give 2 | 4 = 6, the same mask as kShotMask. Other flag bits are ignored, and with
  // neither bit set the mask is 0.
  return ((spell.GetTargetFlags() & 0x1) ? 2u : 0u) | ((spell.GetTargetFlags() & 0x2) ? 4u : 0u);
}

// Keeps ids instead of pointers, so a caller can look each entity up again after a cast that may
// have ended it.
std::vector<uint32_t> Ids(const std::vector<SGdSpellTarget>& found) {
  std::vector<uint32_t> ids;
  ids.reserve(found.size());
  for (const SGdSpellTarget& t : found) ids.push_back(t.entity->GetId());
  return ids;
}

void DumpMarker(CGdAbilityBase& ability, CBaseStreamTextOutput& out, const char* name) {
  CBaseChecksum32 crc;
  ability.WriteCrc(crc);
  out.Write(std::string("# ") + name + " #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  out.Write(std::string("# \\") + name + " #\n");
}

// Writes one byte under the same mode test as ReadMarker. The two must stay in step, or whatever
// is read next would start a byte off.
void SaveMarker(CBaseStreamOutput& out, uint32_t mode) {
  if (mode == kGdModeSavegame) StreamWrite<uint8_t>(out, kBlockVersion);
}

void ReadMarker(CBaseStreamInputSeekable& in, uint32_t mode) {
  // The block's version is read and not looked at.
  if (mode == kGdModeSavegame) StreamRead<uint8_t>(in);
}
}  // namespace

// --- hitback ---

void CGdAbilityHitBack::OnDamageReceived(CGdEntityPositioned* attacker, uint32_t attackKind,
                                         SGdDamageList& damage) {
  // The negated comparison also turns away a sum that is NaN.
  if (!attacker || !(damage.Sum() > 0.0f) || attackKind != kGdAttackKindMelee ||
      attacker->GetRef().category != kGdCategoryFigure) {
    return;
  }
  SResAbilityParameter p;
  CGdEntity* owner = GetOwner();
  if (!Data().HitbackParameterGet(GetType(), p) || !owner || !attacker->IsAttackable()) return;
  // The spell goes to the attacker, but its power is the owner's level.
  Cast(*owner, p.B, LevelPower(owner), attacker->GetTarget());
}

// --- on figure die, on building crush ---

CGdAbilityOnFigureDie::CGdAbilityOnFigureDie(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in,
                                             uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdAbilityBase(owner, type, in, mode, load) {
  ReadMarker(in, mode);
}

void CGdAbilityOnFigureDie::OnFigureDie(uint32_t deathKind) {
  if (deathKind != 1) return;
  SResAbilityParameter p;
  Data().OnFigureDieParameterGet(GetType(), p);
  if (CGdEntity* owner = GetOwner()) Cast(*owner, p.B, LevelPower(owner), owner->GetTarget());
}

void CGdAbilityOnFigureDie::Dump(CBaseStreamTextOutput& out) { DumpMarker(*this, out, "CGdAbilityOnFigureDie"); }

void CGdAbilityOnFigureDie::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  // The base record comes first because the loading constructor lets its base class read before it
  // takes the marker.
  CGdAbilityBase::Save(out, mode, save);
  SaveMarker(out, mode);
}

CGdAbilityOnBuildingCrush::CGdAbilityOnBuildingCrush(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in,
                                                     uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdAbilityBase(owner, type, in, mode, load) {
  ReadMarker(in, mode);
}

// The owner is both caster and target, with its level as power. Unlike OnFigureDie, this does not
// look at a cause.
void CGdAbilityOnBuildingCrush::OnBuildingCrush() {
  SResAbilityParameter p;
  Data().OnBuildingCrushParameterGet(GetType(), p);
  if (CGdEntity* owner = GetOwner()) Cast(*owner, p.B, LevelPower(owner), owner->GetTarget());
}

void CGdAbilityOnBuildingCrush::Dump(CBaseStreamTextOutput& out) {
  DumpMarker(*this, out, "CGdAbilityOnBuildingCrush");
}

void CGdAbilityOnBuildingCrush::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAbilityBase::Save(out, mode, save);
  SaveMarker(out, mode);
}

// --- perma spells ---

CGdAbilityPermaSpells::CGdAbilityPermaSpells(CGdEntity* owner, uint32_t type) : CGdAbilityBase(owner, type) {
  Data().PermaSpellParameterGet(type, m_entry);
  // The first cast comes a step later, through the trigger, and not from within the constructor.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, 1, kTriggerFirst);
}

CGdAbilityPermaSpells::CGdAbilityPermaSpells(CGdEntity* owner, uint32_t type, CBaseStreamInputSeekable& in,
                                             uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdAbilityBase(owner, type, in, mode, load) {
  // The entry is not part of the saved record, so it is looked up again by type.
  Data().PermaSpellParameterGet(type, m_entry);
}

int CGdAbilityPermaSpells::Trigger(uint32_t /*reason*/) {
  auto* owner = dynamic_cast<CGdEntityPositioned*>(GetOwner());
  // Returning before the next trigger is booked ends the chain for good once the owner is dead.
  if (!owner || !owner->IsAlive()) return 1;
  const uint32_t spellId = m_entry.B;
  // Parameter 21 is in milliseconds at ten steps to the second: 1550 gives 15 steps, while 50
  // gives 0 and is raised to 1. A spell that does not exist counts as 0 and so also gets one step.
  const float p21 = Data().SpellExists(spellId) ? Data().SpellGet(spellId).GetParameter(21, 1.0f, 1) : 0.0f;
  // A period below one step would drop the chain: at least one.
  const uint32_t delay = std::max<uint32_t>(GdParamToCount(static_cast<double>(p21) * static_cast<double>(0.01f)), 1);
  // Booked before the cast, so this object's members are not needed once the spell has taken
  // effect.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, delay, kTriggerNext);
  Cast(*owner, spellId, owner->GetSpellPower(spellId), owner->GetTarget());
  return 1;
}

// --- aura spells ---

namespace {
// The low half of A is in seconds: 3 gives 30 steps, and 0 is raised to 1 so that the trigger
// still lies ahead.
uint32_t AuraDelay(const SResAbilityParameter& p) { return std::max<uint32_t>(uint32_t{p.GetLowA()} * 10, 1); }
}  // namespace

CGdAbilityAuraSpells::CGdAbilityAuraSpells(CGdEntity* owner, uint32_t type) : CGdAbilityBase(owner, type) {
  SResAbilityParameter p;
  // Without an entry no trigger is booked, so the aura never starts.
  if (!Data().AuraSpellParameterGet(type, p)) return;
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, AuraDelay(p), kTrigger);
}

int CGdAbilityAuraSpells::Trigger(uint32_t /*reason*/) {
  auto* owner = dynamic_cast<CGdEntityPositioned*>(GetOwner());
  SResAbilityParameter p;
  if (!owner || !owner->IsAlive() || !Data().AuraSpellParameterGet(GetType(), p)) return 1;
  // Booked before the checks below, so a pulse that finds no spell to cast does not end the aura;
  // the next one looks again.
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, AuraDelay(p), kTrigger);
  const auto* memory = static_cast<const CGdAspectSpellMemory*>(owner->GetAspect(kGdAspectTypeSpellMemory));
  if (!memory) return 1;
  uint32_t spellId = p.B;
  // An entry without a spell falls back to the one in the owner's spell memory, but only if that
  // holds exactly one. With none or several the pulse casts nothing.
  if (spellId == 0 && memory->GetSpells().size() == 1) spellId = memory->GetSpells().begin()->first;
  if (spellId == 0 || !Data().SpellExists(spellId)) return 1;
  const CResSpell& spell = Data().SpellGet(spellId);
  std::vector<SGdSpellTarget> found;
  const SGdPoint2 centre = Ground(owner);
  const float range = static_cast<float>(p.GetHighA());
  // Kind 1 collects enemies of the owner's team, kind 2 its friends. Another kind leaves the list
  // empty, and nothing is cast.
  if (spell.GetKind() == 1) {
    CCollectorEnemy(owner->GetTeam()).Collect(centre, range, 0, found, MaskOf(spell));
  } else if (spell.GetKind() == 2) {
    CCollectorFriend(owner).Collect(centre, range, 0, found, MaskOf(spell));
  }
  // Read once before the loop, so each target of a pulse is hit with the same power.
  const float power = owner->GetSpellPower(spellId);
  CGdIdAdministration* registry = GetGdIdAdministration();
  for (uint32_t id : Ids(found)) {
    // An earlier cast of this pulse may have killed or removed a later target, so each id is
    // looked up just before its cast.
    CGdEntity* e = registry->GetEntity(id);
    if (e && e->IsAlive()) Cast(*owner, spellId, power, e->GetTarget());
  }
  return 1;
}

// --- salvos ---

void CGdAbilitySalvoSpells::CollectSalvoTargets(CGdEntity* target, const CResSpell& spell,
                                                std::vector<uint32_t>& targets) {
  SResAbilityParameter p;
  auto* owner = dynamic_cast<CGdEntityPositioned*>(GetOwner());
  auto* aim = dynamic_cast<CGdEntityPositioned*>(target);
  if (!aim || !IsFigureOrBuilding(aim) || !Data().SalvoSpellParameterGet(GetType(), p) || !owner) return;
  const SGdPoint2 from = Ground(owner);
  // The arc opens from the owner towards the target; the last argument makes it collect friends
  // for spells of kind 2.
  CCollectorArc arc(owner->GetTeam(), from, Ground(aim), kSalvoSpellArc, spell.GetKind() == 2);
  // Putting the chosen target in beforehand gives it the first place, also when the arc holds
  // nobody else.
  std::vector<SGdSpellTarget> found{{aim, 0.0f}};
  arc.Collect(from, spell.GetParameter(5, 1.0f, 1), p.A, found, MaskOf(spell));
  for (uint32_t id : Ids(found)) targets.push_back(id);
}

void CGdAbilitySalvoProjectiles::CollectSalvoTargets(CGdEntity* target, std::vector<uint32_t>& targets) {
  SResAbilityParameter p;
  auto* owner = dynamic_cast<CGdEntityPositioned*>(GetOwner());
  if (!IsFigureOrBuilding(target) || !Data().SalvoProjectilesParameterGet(GetType(), p) || !owner) return;
  const SGdPoint2 at = Ground(target);
  CCollectorArc arc(owner->GetTeam(), Ground(owner), at, kSalvoShotArc, false);
  std::vector<SGdSpellTarget> found;
  // The circle lies around the target, though the arc still starts at the owner. The list is not
  // seeded here, so the extra one leaves room for the target itself: an entry of 2 allows three
  // ids, and 0 allows one instead of lifting the limit.
  arc.Collect(at, kSalvoShotRadius, p.A + 1, found, kShotMask);
  for (uint32_t id : Ids(found)) targets.push_back(id);
}

// --- death summoning ---

void CGdAbilityDeathSummoning::Summon(CGdFigure& dying) {
  SResAbilityParameter p;
  if (!Data().DeathSummoningParameterGet(GetType(), p)) return;
  const uint32_t count = p.GetHighA();
  const uint32_t unitId = p.GetLowA();
  // Leaving on a count of 0 also keeps the division for the angle step below from dividing by
  // zero.
  if (count == 0 || !Data().UnitExistsNPC(unitId)) return;
  const CResUnitBase& unit = Data().UnitGetNPC(unitId);
  // The ring grows with the dying figure: a cylinder radius of 0.5 puts it at 1.75.
  const float radius = dying.GetCylinderRadius() * kSummonRing;
  // A full turn shared evenly: four figures stand a quarter turn apart, the first along the x
  // axis.
  const float step = 6.2831855f / static_cast<float>(count);
  const CGeoVector3 at = dying.GetPosition();
  IGdPathGrid* grid = GetGdPathGrid();
  const uint32_t sector = grid ? grid->GetSector(at) : 0;
  float angle = 0.0f;
  // The angle advances in the loop header, so a point skipped by continue does not shift the
  // others. Skipped points are not made up for, and fewer than count figures may appear.
  for (uint32_t i = 0; i < count; ++i, angle += step) {
    const SGdPoint2 wanted{at.x + std::cos(angle) * radius, at.z + std::sin(angle) * radius};
    SGdPoint2 spot;
    if (!FindFreeSpotForUnitType(wanted, sector, {1.0f, 10.0f}, unit.GetSizeClass(), 0.0f, false, spot, true)) {
      continue;
    }
    SGdFigureCreateInfo info;
    info.x = spot.x;
    info.z = spot.y;
    info.owner = dying.GetOwner();
    info.unit = &unit;
    info.task = CGdFigure::kTaskUnit;
    info.team = dying.GetTeam();
    CGdFigure* summoned = CreateGdFigure(info);
    if (!summoned) continue;
    // The level is set before the unit record is applied, and the placement is reported last, when
    // the figure has both.
    summoned->SetLevel(dying.GetLevel());
    summoned->ApplyUnitRecord();
    summoned->NotifyFigurePlaced(1, 1);
  }
}

void GdRegisterSpellCastingAbilities(CGdAbilityFactory::Table& table) {
  // One call enters both ways of creating a class, so T needs a fresh and a loading constructor.
  // The table passes the type last when loading, while the constructors take it second.
  auto reg = [&table]<class T>(AC cls) {
    CGdAbilityFactory::Register(
        table, cls,
        {[](CGdEntity* owner, uint32_t type) -> CGdAbilityBase* { return new T(owner, type); },
         [](CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load,
            uint32_t type) -> CGdAbilityBase* { return new T(owner, type, in, mode, load); }});
  };
  // T appears in no argument and cannot be deduced, hence the explicit operator() call.
  reg.operator()<CGdAbilityHitBack>(AC::HitBack);
  reg.operator()<CGdAbilityOnFigureDie>(AC::OnFigureDie);
  reg.operator()<CGdAbilityOnBuildingCrush>(AC::OnBuildingCrush);
  reg.operator()<CGdAbilityPermaSpells>(AC::PermaSpells);
  reg.operator()<CGdAbilityAuraSpells>(AC::AuraSpells);
  reg.operator()<CGdAbilitySalvoSpells>(AC::SalvoSpells);
  reg.operator()<CGdAbilitySalvoProjectiles>(AC::SalvoProjectiles);
  reg.operator()<CGdAbilityDeathSummoning>(AC::DeathSummoning);
}

void GdRegisterSpellCastingSlots(SGdPlugins& plugins) {
  plugins.deathSummon = [](CGdAbilityBase& ability, CGdFigure& figure) {
    // An ability of another class is ignored.
    if (auto* summoning = dynamic_cast<CGdAbilityDeathSummoning*>(&ability)) summoning->Summon(figure);
  };
  plugins.collectSalvoTargets = [](CGdAbilityBase& ability, CGdEntity* victim, uint32_t spellId,
                                   std::vector<uint32_t>& targets) {
    // Projectile salvos need no spell, so spellId counts only in the other branch, where an
    // unknown id leaves the targets as they were.
    if (auto* shots = dynamic_cast<CGdAbilitySalvoProjectiles*>(&ability)) {
      shots->CollectSalvoTargets(victim, targets);
    } else if (auto* spells = dynamic_cast<CGdAbilitySalvoSpells*>(&ability); spells && Data().SpellExists(spellId)) {
      spells->CollectSalvoTargets(victim, Data().SpellGet(spellId), targets);
    }
  };
}
