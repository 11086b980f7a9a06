/*
 * Carries changes of a player's role-playing record onto the figures of its party. Level,
 * equipment and skill changes run through Apply, which looks the figure up, reads its stats from
 * the record and hands them to ApplyFigureStats; combat mode and spell memory are updated on their
 * own. Nothing but the player pointer is kept here, so each call reads the record and resolves the
 * figure by id again. The player must already have its record when this object is constructed,
 * because registration does not check for one.
 */
#include "gd/entity/GdRPGData.h"

#include "gd/GdPlugins.h"
#include "gd/ability/GdAbilityBase.h"
#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspectAttributesBase.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/job/GdJobChain.h"
#include "gd/job/GdJobManager.h"
#include "res/ResMain.h"

namespace {
constexpr const char* kRPGDataTag = "CGdRPGData::CGdRPGData";

// Base and equipment values go in as separate parts, so one can change without touching the other.
// A figure without the aspect is skipped. The static_cast means that only types whose aspect
// derives from CGdAspectAttributesBase may be passed.
void SetParts(CGdFigure& figure, uint16_t aspectType, uint16_t base, uint16_t equip) {
  if (auto* a = static_cast<CGdAspectAttributesBase*>(figure.GetAspect(aspectType))) {
    a->SetBase(static_cast<float>(base));
    a->SetEquip(static_cast<float>(equip));
  }
}
}  // namespace

CGdRPGData::CGdRPGData(CGdPlayerBase* player) : m_player(player) {
  m_player->GetRPGData()->AddRecordListener(this, kRPGDataTag);
}

CGdRPGData::~CGdRPGData() {
  // The record may already be gone at this point, but the player itself must still exist.
  if (IGdRPGRecord* record = m_player->GetRPGData()) record->RemoveRecordListener(this);
}

CGdFigure* CGdRPGData::FindFigure(uint8_t figureIndex) const {
  // Index 3 asks for hero position 2. An id of 0 means no figure, and the dynamic_cast turns an
  // entity of another class into null as well.
  const uint32_t id = figureIndex == 0 ? m_player->GetAvatarFigure() : m_player->GetHeroFigure(figureIndex - 1u);
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return id && registry ? dynamic_cast<CGdFigure*>(registry->GetEntity(id)) : nullptr;
}

void CGdRPGData::Apply(uint8_t figureIndex) {
  CGdFigure* figure = FindFigure(figureIndex);
  // A dead figure is not changed: the next spawn takes the current values.
  if (!figure || !figure->IsAlive()) return;
  SGdRPGFigureStats stats;
  // An empty hero position gives no stats, and the figure then keeps what it has.
  if (!m_player->GetRPGData()->GetFigureStats(figureIndex, stats)) return;
  figure->SetLevel(stats.level);
  ApplyFigureStats(*figure, stats);
}

void CGdRPGData::ApplyAvatar() { Apply(0); }

void CGdRPGData::ApplyHero(uint16_t position) {
  // The range check comes before the narrowing cast, so a large position is ignored instead of
  // wrapping to another index. Position 2 becomes index 3.
  if (position < CGdPlayerBase::kHeroCount) Apply(static_cast<uint8_t>(position + 1));
}

// Attacks and abilities are replaced, not merged, so repeated calls with the same stats do not
// pile them up. The loop that deletes the last ability ends only because a deleted ability leaves
// the figure's list.
void CGdRPGData::ApplyFigureStats(CGdFigure& figure, const SGdRPGFigureStats& stats) {
  SetParts(figure, kGdAspectTypeArmorClass, stats.armour, stats.armourBonus);
  SetParts(figure, kGdAspectTypeHealth, stats.health, stats.healthBonus);
  SetParts(figure, kGdAspectTypeMana, stats.mana, stats.manaBonus);
  figure.GetAttackManager().Clear();
  figure.GetAttackManager().SetAttacks(stats.attacks);
  while (!figure.GetAbilities().empty()) delete figure.GetAbilities().back();
  for (uint32_t type : stats.abilities) CGdAbilityFactory::Create(&figure, type);
  figure.UpdateDualWieldFlag();
}

// Unlike Apply, this has no check for life, so a dead figure's flag is updated too.
void CGdRPGData::UpdateCombatModeFlag(uint8_t figureIndex) {
  CGdFigure* figure = FindFigure(figureIndex);
  if (!figure) return;
  if (m_player->GetRPGData()->HasCombatModeFlag(figureIndex)) {
    // The current flags are merged in so that the other bits survive.
    figure->SetFlags(figure->GetFlags() | CGdFigure::kFlagCombatMode);
  } else {
    figure->ClearFlags(CGdFigure::kFlagCombatMode);
  }
}

void CGdRPGData::OnAvatarChanged() {
  ApplyAvatar();
  UpdateCombatModeFlag(0);
}

void CGdRPGData::OnEquipmentChanged(uint8_t heroPosition) {
  ApplyHero(heroPosition);
  UpdateCombatModeFlag(static_cast<uint8_t>(heroPosition + 1));
}

void CGdRPGData::OnPartyFollowChanged(uint32_t on) { m_player->SetPartyFollow(on); }

void CGdRPGData::OnSkillsChanged(uint8_t figureIndex) {
  if (figureIndex == 0) {
    ApplyAvatar();
  } else {
    ApplyHero(static_cast<uint16_t>(figureIndex - 1));
  }
}

// The avatar's figure goes first, then living NPC figures of whatever owner, then the player's own
// units, and the heroes last.
void CGdRPGData::OnAvatarLevelUp(uint16_t level) {
  if (CGdFigure* avatar = FindFigure(0)) {
    // ApplyAvatar skips a dead figure, so this line alone gives a dead avatar its new level. A
    // living one then takes the level held by the record.
    avatar->SetLevel(level);
    ApplyAvatar();
  }
  CGdEntityIterator npcs(kGdCategoryFigure);
  while (CGdEntity* e = npcs.Next()) {
    auto* figure = static_cast<CGdFigure*>(e);
    if (figure->IsAlive() && figure->GetUnitKind() == CGdFigure::kUnitKindNPC) figure->AdaptLevelToAvatar();
  }
  // The player is notified at most once per call, by the first unit found below the unit level.
  // The comparison has to come before ApplyUnitRecord, which may change the level being compared.
  bool told = false;
  CGdEntityIterator units(kGdCategoryFigure);
  while (CGdEntity* e = units.Next()) {
    auto* figure = static_cast<CGdFigure*>(e);
    if (!figure->IsAlive() || figure->GetOwner() != m_player->GetId() ||
        figure->GetTask() == CGdFigure::kTaskAvatar || figure->GetTask() == CGdFigure::kTaskHero ||
        figure->GetUnitKind() != CGdFigure::kUnitKindRTS) {
      continue;
    }
    if (!told && figure->GetLevel() < m_player->GetUnitLevel()) {
      m_player->NotifyUnitLevelRaised();
      told = true;
    }
    figure->ApplyUnitRecord();
  }
  // The record lifted its heroes to the minimum before telling of the
  // level-up, so the hero's own level that ApplyHero sets last is never below
  // the minimum set first: nothing of the lift is lost.
  for (uint16_t position = 0; position < CGdPlayerBase::kHeroCount; ++position) {
    CGdFigure* hero = FindFigure(static_cast<uint8_t>(position + 1));
    if (!hero) continue;
    // For a dead hero this is the whole update, as ApplyHero leaves dead figures alone.
    hero->SetLevel(m_player->GetHeroMinimumLevel());
    ApplyHero(position);
  }
}

void CGdRPGData::OnSpellMemoryChanged(uint8_t figureIndex, uint32_t removed, uint32_t added) {
  CGdFigure* figure = FindFigure(figureIndex);
  if (!figure || !figure->IsAlive()) return;
  if (auto* memory = static_cast<CGdAspectSpellMemory*>(figure->GetAspect(kGdAspectTypeSpellMemory))) {
    if (removed != 0) memory->RemoveSpell(removed);
    if (added != 0) {
      const CResMain& data = *CResMain::Instance();
      // A spell id missing from the resource data gets a cooldown of 0 rather than a lookup.
      const float cooldown = data.SpellExists(added) ? data.SpellGet(added).GetParameter(7, 1.0f, 0) : 0.0f;
      // A newly memorised spell starts cooling down.
      const uint32_t step = GdCampaignCooldownEnd(GdCurrentStep(), cooldown);
      // The same step goes to the figure's memory and to the record, so both agree on when the
      // spell can be cast again.
      memory->AddSpell(added, 1.0f, step);
      m_player->GetRPGData()->SetRecast(figureIndex, added, step);
    }
  }
  // A figure in the middle of a cast gets an idle chain as its next one, since the spell being
  // cast may be the one that changed. This happens even without a spell memory aspect, but not
  // when no idle chain creator is plugged in.
  CGdJobManager& jobs = figure->GetJobManager();
  const CGdJobChain* current = jobs.GetCurrentJobChain();
  const GdIdleChainCreator create = GdGetPlugins().createIdleChain;
  if (current && current->GetType() == kGdJobChainCastSpell && create) jobs.SetNextJobChain(create(*figure), false);
}
