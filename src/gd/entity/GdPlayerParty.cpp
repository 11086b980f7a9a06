// The party's avatar and heroes (spawning them from the role-playing record,
// party follow) and the end-of-game check that watches them.
#include <cmath>
#include <string>

#include "gd/ability/GdAbilityFactory.h"
#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectDialog.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/aspect/GdAspectMana.h"
#include "gd/aspect/GdAspectNPCTag.h"
#include "gd/aspect/GdAspectSpellMemory.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdRPGData.h"
#include "gd/entity/GdRPGParty.h"
#include "gd/job/GdJobManager.h"
#include "gd/world/GdFreeSpot.h"
#include "res/ResMain.h"
#include "res/ResSkill.h"
#include "res/ResUnitAvatar.h"
#include "res/ResUnitHero.h"

namespace {
// A dead party figure left this long ends a campaign.
constexpr uint32_t kCampaignDeathSteps = 1800;
// A respawned figure comes back weak.
constexpr uint8_t kRespawnHealthPercent = 10;
constexpr uint8_t kFlyingFlag = 0x2;

// Without a trigger manager the step is 0.
uint32_t CurrentStep() {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  return triggers ? triggers->GetCurrentStep() : 0;
}

// The player's tag followed by the suffix, when the player has a tag.
void TagPartyFigure(const CGdPlayerBase& player, CGdFigure& figure, const std::string& suffix) {
  if (const auto* tag = static_cast<const CGdAspectNPCTag*>(player.GetAspect(kGdAspectTypeNPCTag))) {
    new CGdAspectNPCTag(&figure, tag->GetTag() + suffix);
  }
}

// Extends a spell memory the figure already has and creates one only when it is missing, so
// earlier spells are kept.
void AddSpellMemory(CGdFigure& figure, const IGdRPGParty::SpellMemory& spells) {
  auto* memory = static_cast<CGdAspectSpellMemory*>(figure.GetAspect(kGdAspectTypeSpellMemory));
  if (!memory) memory = new CGdAspectSpellMemory(&figure, nullptr);
  for (const auto& [spell, recast] : spells) memory->AddSpell(spell, 1.0f, recast);
}

void WeakenRespawned(CGdFigure& figure) {
  if (CGdAspectHealth* health = figure.GetAspectHealth()) health->SetCurrentPercent(kRespawnHealthPercent);
  if (CGdAspectMana* mana = figure.GetAspectMana()) mana->SetCurrentPercent(0);
}

// The job chains are aborted while the figure still exists; the pointer is dead afterwards.
void DeleteFigure(CGdFigure* figure) {
  figure->GetJobManager().AbortJobChains();
  delete figure;
}

// The first own figure of the task (and, for heroes, party position).
template <class Match>
CGdFigure* FindOwnFigure(const CGdPlayerBase& player, uint32_t task, Match&& match) {
  // Does not ask whether the figure is alive, so a dead one still in the registry is found too.
  // The match runs last, on figures whose task and owner already fit.
  CGdEntityIterator figures(kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    auto* figure = static_cast<CGdFigure*>(e);
    if (figure->GetTask() == task && figure->GetOwner() == player.GetId() && match(*figure)) return figure;
  }
  return nullptr;
}

bool NearZero(float v) { return std::fabs(v) < 1.1920929e-7f; }
}  // namespace

IGdRPGParty* GdRPGParty(const CGdPlayerBase* player) {
  // Gives null for a null player and also when the player's role-playing data is absent or no
  // party, so callers need one test only.
  return player ? dynamic_cast<IGdRPGParty*>(player->GetRPGData()) : nullptr;
}

// Places the player's avatar and returns it, or null when the party, its unit record or a free
// spot is missing. Party index 0 is the avatar.
CGdFigure* CGdPlayerBase::SpawnAvatar(const SGdPoint2& at, uint32_t bySpell, uint32_t value) {
  const IGdRPGParty* party = GdRPGParty(this);
  if (!party || !CResMain::HasInstance() || !GetGdIdAdministration()) return nullptr;
  const CResMain& data = *CResMain::Instance();
  const uint32_t unitId = party->GetPartyTemplate(0);
  if (!data.UnitExistsAvatar(unitId)) return nullptr;
  // A copy, since the party's sex is written into it below. The create info points at it, so it
  // has to outlive CreateGdFigure.
  CResUnitAvatar record = data.UnitGetAvatar(unitId);

  // A map start without a place puts the avatar anywhere near the map's corner.
  const bool anywhere = NearZero(at.x) && NearZero(at.y);
  const SGdPoint2 centre = anywhere ? SGdPoint2{60.0f, 60.0f} : at;
  // A given place is searched up to 10 around it; without one the search reaches 200 around (60,
  // 60).
  const SGdPoint2 range{0.0f, anywhere ? 200.0f : 10.0f};
  SGdPoint2 spot;
  // Searched before the old avatar is deleted, so when no spot is found the old one stays.
  if (!FindFreeSpotForUnitType(centre, 0, range, record.GetSizeClass(), 0.0f, false, spot, true)) return nullptr;

  if (CGdFigure* old = FindOwnFigure(*this, CGdFigure::kTaskAvatar, [](const CGdFigure&) { return true; })) {
    DeleteFigure(old);
  }
  record.SetFemale(party->IsPartyFigureFemale(0));
  SGdFigureCreateInfo info;
  info.x = spot.x;
  info.z = spot.y;
  info.owner = GetId();
  info.unit = &record;
  info.task = CGdFigure::kTaskAvatar;
  info.team = GetTeam();
  CGdFigure* figure = CreateGdFigure(info);
  if (!figure) return nullptr;
  figure->NotifyFigurePlaced(bySpell ? 2 : 1, value);

  // Read before deathStep is cleared below; it decides later whether the figure is weakened.
  const bool wasDead = m_avatar.deathStep != 0;
  SetAvatarFigure(figure->GetId());
  m_avatar.deathStepPrevious = m_avatar.deathStep;
  m_avatar.deathStep = 0;
  m_avatar.resurrectStep = CurrentStep();
  m_rpgLink->ApplyAvatar();
  TagPartyFigure(*this, *figure, "Avatar");
  AddSpellMemory(*figure, party->GetPartySpellMemory(0));
  if (wasDead) WeakenRespawned(*figure);
  m_rpgLink->UpdateCombatModeFlag(0);
  NotifyAvatarSpawned(figure, bySpell);
  return figure;
}

// Fills one empty hero slot and returns the figure, or null when the slot is taken, out of range
// or cannot be filled.
CGdFigure* CGdPlayerBase::SpawnHero(const SGdPoint2& at, uint16_t position, uint32_t bySpell, uint32_t value) {
  if (position >= kHeroCount || GetHeroFigure(position) != 0) return nullptr;
  const IGdRPGParty* party = GdRPGParty(this);
  if (!party || !CResMain::HasInstance() || !GetGdIdAdministration()) return nullptr;
  // Heroes follow the avatar in the party, so slot 2 is party index 3. Calls on m_heroes,
  // ApplyHero and the hero tag take the position; template, spell memory and combat flag take the
  // index.
  const uint8_t index = static_cast<uint8_t>(position + 1);
  const CResMain& data = *CResMain::Instance();
  const uint32_t unitId = party->GetPartyTemplate(index);
  if (!party->HasPartyFigure(index) || !data.UnitExistsHero(unitId)) return nullptr;
  const CResUnitHero& record = data.UnitGetHero(unitId);

  // Only the figure being replaced decides whether the new one talks.
  bool dialogWasOn = false;
  // The slot holds no figure at this point, yet a figure with this hero position may still be in
  // the registry.
  CGdFigure* old = FindOwnFigure(*this, CGdFigure::kTaskHero, [position](const CGdFigure& f) {
    const auto* hero = static_cast<const CGdAspectHeroFigure*>(f.GetAspect(kGdAspectTypeHeroFigure));
    return hero && hero->GetHeroPosition() == position;
  });
  if (old) {
    const auto* dialog = static_cast<const CGdAspectDialog*>(old->GetAspect(kGdAspectTypeDialog));
    // Has to be read before the old figure is deleted, as its dialog aspect goes with it.
    dialogWasOn = dialog && dialog->IsEnabled();
    DeleteFigure(old);
  }

  SGdPoint2 spot;
  const bool flying = (record.GetFlags() & kFlyingFlag) != 0;
  if (!FindFreeSpotForUnitType(at, 0, {0.0f, 10.0f}, record.GetSizeClass(), 0.0f, flying, spot, true)) return nullptr;
  SGdFigureCreateInfo info;
  info.x = spot.x;
  info.z = spot.y;
  info.owner = GetId();
  info.unit = &record;
  info.task = CGdFigure::kTaskHero;
  info.team = GetTeam();
  info.heroPosition = position;
  CGdFigure* figure = CreateGdFigure(info);
  if (!figure) return nullptr;
  figure->NotifyFigurePlaced(bySpell ? 2 : 1, value);

  SPartyFigure& slot = m_heroes[position];
  // A slot that never recorded a death has deathStep 0, so a first spawn is not weakened.
  const bool wasDead = slot.deathStep != 0;
  slot.figure = figure->GetId();
  slot.deathStepPrevious = slot.deathStep;
  slot.deathStep = 0;
  slot.resurrectStep = CurrentStep();
  m_rpgLink->ApplyHero(position);
  TagPartyFigure(*this, *figure, party->GetHeroNPCTag(position));
  if (dialogWasOn) {
    auto* dialog = static_cast<CGdAspectDialog*>(figure->GetAspect(kGdAspectTypeDialog));
    // The new figure may come without a dialog aspect, so one is created before it is enabled.
    if (!dialog) dialog = new CGdAspectDialog(figure, 2);
    dialog->Enable();
  }
  AddSpellMemory(*figure, party->GetPartySpellMemory(index));
  // Heroes share in what the avatar has learnt.
  const auto& skills = data.GetSkillTable();
  for (uint32_t skillId : party->GetAvatarSkills()) {
    const auto skill = skills.find(skillId);
    // A skill id the table does not know is passed over and the others still apply.
    if (skill == skills.end()) continue;
    for (uint32_t ability : skill->second.GetAbilities()) CGdAbilityFactory::Create(figure, ability);
  }
  if (wasDead) WeakenRespawned(*figure);
  m_rpgLink->UpdateCombatModeFlag(index);
  NotifyHeroSpawned(figure, bySpell);
  return figure;
}

void CGdPlayerBase::SetPartyFollow(uint32_t on) {
  m_partyFollow = on;
  for (const SPartyFigure& hero : m_heroes) {
    // Empty slots are skipped, and the avatar is not touched.
    if (hero.figure != 0) ApplyPartyFollow(hero.figure);
  }
}

// --- end of game ---------------------------------------------------------------------

void CGdPlayerBase::CheckGameOver() {
  const CGtGameSettings* settings = GetGdGameSettings();
  const uint32_t mode = settings ? settings->GetGameMode() : kGdGameModeSingle;
  const uint32_t now = CurrentStep();
  CGdIdAdministration* registry = GetGdIdAdministration();
  // A campaign party lost to a death left too long tells the registry so
  // before it tells of the defeat.
  const auto lose = [&](bool deathExpired) {
    // The game over is set even without a registry; only the notifications need one.
    SetGameOverWithTexts({}, {});
    if (!registry) return;
    if (deathExpired) registry->NotifyHeroDeathExpired(this);
    registry->NotifyPlayerGameOver(this);
  };
  const auto deadTooLong = [&](const SPartyFigure& f) {
    // The figure id must be 0 as well, so a respawned member no longer counts. A death at step
    // 1000 is still tolerated at step 2800 and loses at 2801. A deathStep of 0 means no death.
    return f.figure == 0 && f.deathStep != 0 && now - f.deathStep > kCampaignDeathSteps && m_gameOver == 0;
  };

  if (mode == kGdGameModeSingle && !IsComputerPlayer()) {
    if (deadTooLong(m_avatar)) lose(true);
    for (const SPartyFigure& hero : m_heroes) {
      if (deadTooLong(hero)) lose(true);
    }
  } else if (!(mode == kGdGameModeCoop && !IsComputerPlayer())) {
    // Reached by computer players in any mode and by humans outside single and coop. A human in
    // coop passes neither defeat test.
    if (!HasForces() && m_gameOver == 0) lose(false);
  }

  // A player who has just lost stops here and cannot win in the same check.
  if (m_gameOver != 0 || mode != kGdGameModeVersus || !registry) return;
  // The teams still in the game; two are enough to know nobody has won.
  bool seen = false;
  uint8_t team = 0;
  for (uint32_t category : {kGdCategoryPlayer, kGdCategoryAiClan}) {
    CGdEntityIterator players(*registry, category);
    while (CGdEntity* e = players.Next()) {
      const auto* player = dynamic_cast<const CGdPlayerBase*>(e);
      // Players who have already lost or won are left out of the comparison.
      if (!player || player->GetGameOver() != 0 || player->GetGameWon() != 0) continue;
      if (!seen) {
        seen = true;
        team = player->GetTeam();
      } else if (player->GetTeam() != team) {
        // With teams 1, 1 and 2 still playing, the third player ends the check without a winner.
        return;
      }
    }
  }
  // Allies win together, each through its own check: if only players of team 1 remain, this player
  // wins when its team is 1.
  if (seen && team == GetTeam()) SetGameWon();
}

// True at the first sign of remaining strength: a complete building, an avatar or hero in its
// slot, or a living figure of a special unit type. Unfinished buildings and ordinary figures do
// not keep a player in the game.
bool CGdPlayerBase::HasForces() const {
  for (uint32_t id : GetAllBuildings()) {
    const CGdBuilding* building = FindOwnBuilding(id);
    if (building && building->IsComplete()) return true;
  }
  if (m_avatar.figure != 0) return true;
  for (const SPartyFigure& hero : m_heroes) {
    if (hero.figure != 0) return true;
  }
  // The walk over all figures comes last, after the player's own lists have given no answer.
  CGdEntityIterator figures(kGdCategoryFigure);
  while (CGdEntity* e = figures.Next()) {
    const auto* figure = static_cast<const CGdFigure*>(e);
    if (figure->IsAlive() && figure->GetOwner() == GetId() && figure->IsSpecialUnitType()) return true;
  }
  return false;
}
