/*
 * Records whom an entity hates and how much, and lets that hate fade. The event methods turn an
 * attack, a spell or a victim into an amount and pass it to AddHate, which applies the pet,
 * interruption and modifier rules, updates the list and puts the owner's combat aspect into the
 * engaged state. Trigger lowers the entries periodically. The removing and spreading methods work
 * on the hate aspects of all living buildings and figures instead of a single one.
 */
#include "gd/aspect/GdAspectHate.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityHateModifier.h"
#include "gd/aspect/GdAspectCombat.h"
#include "gd/aspect/GdAspectPet.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"

namespace {
// Every living building and then every living figure with a hate aspect.
template <class Fn>
void ForEachHateAspect(Fn&& fn) {
  // The order is fixed, buildings before figures, and the callback runs while the iterator is
  // still open.
  for (uint32_t category : {kGdCategoryBuilding, kGdCategoryFigure}) {
    CGdEntityIterator it(category);
    while (CGdEntity* e = it.Next()) {
      if (!e->IsAlive()) continue;
      if (auto* hate = static_cast<CGdAspectHate*>(e->GetAspect(kGdAspectTypeHate))) fn(*e, *hate);
    }
  }
}
}  // namespace

CGdAspectHate::CGdAspectHate(CGdEntity* owner) : CGdAspect(owner, kGdAspectTypeHate) {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) {
    // The owner's id staggers the first decay over steps 1 to 10, so that not all lists are worked
    // in the same step. Id 27 starts after 8 steps.
    triggers->Schedule(this, (owner ? owner->GetId() % 10 : 0) + 1, kTriggerDecay);
  }
}

CGdAspectHate::CGdAspectHate(CGdEntity* owner, CBaseStreamInputSeekable& in, uint32_t mode,
                             CGdListenerLoadSaveLoad* load)
    : CGdAspect(owner, kGdAspectTypeHate, in, mode, load) {
  if (mode == kGdModeMap) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    throw std::runtime_error("CGdAspectHate::CGdAspectHate: savegame: unhandled version! (Version: " +
                             std::to_string(version) + ")\n");
  }
  // Same order as in Save: the list, then the last source.
  m_list.Load(in);
  m_lastSource.Read(in);
}

int CGdAspectHate::Trigger(uint32_t /*reason*/) {
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kDecayPeriod, kTriggerDecay);
  // AdjustHate works on the list itself, so the loop goes over a copy that it cannot disturb.
  const std::vector<CGdHateList::SEntry> copy = m_list.GetEntries();
  for (const CGdHateList::SEntry& e : copy) {
    if (e.value == 0) continue;
    // Single precision: 100 loses exactly 1, so values below 100 stay.
    const float delta = static_cast<float>(e.value) * 0.01f * 1.0f;
    m_list.AdjustHate(e.entity, -delta);
  }
  return 1;
}

void CGdAspectHate::AddHate(const SGdEntityRef& entity, float amount) {
  CGdEntity* owner = GetOwner();
  if (!owner) return;
  // A pet of type 1 takes a tenth of the amount; other pets take no hate at all.
  if (const auto* pet = dynamic_cast<const CGdAspectPet*>(owner->GetAspect(kGdAspectTypePet))) {
    if (pet->GetPetType() != 1) return;
    amount *= 0.1f;
  }
  if (!owner->IsInterruptible()) return;
  // Small amounts are pushed out to a full point: -0.3 becomes -1 and 0.3 becomes 1, while 0 stays
  // 0. This follows the pet scaling, so a pet's 5 becomes 0.5 and then 1.
  if (amount > -1.0f && amount < 0.0f) amount = -1.0f;
  if (amount > 0.0f && amount < 1.0f) amount = 1.0f;
  // Modifiers see the amount after that rounding, in the order of the ability list, and nothing
  // afterwards limits it again.
  for (size_t i = 0; i < owner->GetAbilities().size(); ++i) {
    const CGdAbilityBase* ability = owner->GetAbilities()[i];
    if (ability->IsHateModifier()) static_cast<const CGdAbilityHateModifier*>(ability)->ModifyHate(amount);
  }
  m_list.SetHate(entity, amount);
  // Reached with negative amounts as well, so lowering hate also engages the owner.
  if (auto* combat = dynamic_cast<CGdAspectCombat*>(owner->GetAspect(kGdAspectTypeCombat))) {
    combat->SetState(CGdAspectCombat::kStateEngaged);
  }
}

void CGdAspectHate::AddAttacker(const SGdEntityRef& entity, float fraction) {
  // Set before AddHate, so the source is remembered even if the owner turns the hate away.
  m_lastSource = entity;
  // A fraction of 0.25 gives 25; 0.005 gives 0.5, which is raised to 1.
  AddHate(entity, std::max(fraction * 100.0f, 1.0f));
}

void CGdAspectHate::AddHate1(const SGdEntityRef& entity) {
  m_lastSource = entity;
  AddHate(entity, 1.0f);
}

void CGdAspectHate::AddHate10(const SGdEntityRef& entity) {
  m_lastSource = entity;
  AddHate(entity, 10.0f);
}

void CGdAspectHate::AddHate20(const SGdEntityRef& entity) {
  m_lastSource = entity;
  AddHate(entity, 20.0f);
}

void CGdAspectHate::AddHate50(const SGdEntityRef& entity) {
  m_lastSource = entity;
  AddHate(entity, 50.0f);
}

void CGdAspectHate::AddScaledHate(const SGdEntityRef& entity, float x) {
  m_lastSource = entity;
  AddHate(entity, std::max(1.0f, x * 100.0f));
}

void CGdAspectHate::AddHateForSpell(const SGdEntityRef& entity, uint32_t spellId) {
  m_lastSource = entity;
  // Five spells add 30. For the rest, just the last source changes.
  switch (spellId) {
    case 86:
    case 208:
    case 260:
    case 261:
    case 321:
      AddHate(entity, 30.0f);
      break;
    default:
      break;
  }
}

void CGdAspectHate::AddVictim(const SGdEntityRef& entity, float amount) {
  const CGdEntity* owner = GetOwner();
  if (!owner) return;
  // A figure or building that belongs to a player gets no hate from its victims. If the registry
  // is absent, the player cannot be found and the hate is added.
  if (owner->GetCategory() == kGdCategoryFigure || owner->GetCategory() == kGdCategoryBuilding) {
    const CGdIdAdministration* registry = GetGdIdAdministration();
    const CGdEntity* player = registry ? registry->GetEntity(owner->GetOwner()) : nullptr;
    if (player && player->GetCategory() == kGdCategoryPlayer) return;
  }
  // An amount of 3 gives 30, and 0.05 is raised to 1. Unlike the other event methods, this one
  // leaves m_lastSource alone.
  AddHate(entity, std::max(amount * 10.0f, 1.0f));
}

void CGdAspectHate::ClearHate() {
  m_list.Clear();
  m_lastSource = SGdEntityRef{};
}

void CGdAspectHate::RemoveFromAllHateLists(const SGdEntityRef& entity) {
  ForEachHateAspect([&](CGdEntity&, CGdAspectHate& hate) { hate.RemoveEntry(entity); });
}

void CGdAspectHate::RemoveFromAlliedHateLists(const CGdEntity& entity) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  const CGdTeamManager& teams = *registry->GetTeamManager();
  const SGdEntityRef ref = entity.GetRef();
  const uint8_t team = entity.GetTeam();
  ForEachHateAspect([&](CGdEntity& e, CGdAspectHate& hate) {
    // The cast makes the relation signed: a stored 255 counts as -1 and not as a positive value.
    // Entities with a relation of 0 or below keep their entry.
    if (static_cast<int8_t>(teams.GetRelation(e.GetTeam(), team)) > 0) hate.RemoveEntry(ref);
  });
}

void CGdAspectHate::SpreadHate(const SGdEntityRef& target, const SGdEntityRef& source, float factor) {
  ForEachHateAspect([&](CGdEntity&, CGdAspectHate& hate) {
    // An entity with 40 hate for the source and a factor of 0.5 gets 20 passed to AddHate for the
    // target, with all rules there applied. Those without hate for the source are skipped.
    const float h = hate.GetHate(source);
    if (h > 0.0f) hate.AddHate(target, h * factor);
  });
}

void CGdAspectHate::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdAspect::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  m_list.Save(out);
  m_lastSource.Write(out);
}

void CGdAspectHate::WriteCrc(CBaseStreamOutput& out) {
  CGdAspect::WriteCrc(out);
  m_list.WriteCrc(out);
  // The last source is part of the checksum, so two aspects with equal lists can still differ.
  m_lastSource.Write(out);
}

void CGdAspectHate::Dump(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  CGdAspect::WriteCrc(crc);
  out.Write("# CGdAspectHate #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdAspect::Dump(out);
  m_list.Dump(out);
  out.Write("# \\CGdAspectHate #\n");
}
