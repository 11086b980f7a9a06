/*
 * Answers the visuals' short questions from game state read at the moment of the call, with
 * nothing cached. The head and team-colour look-ups walk a chain of game objects and test the
 * links that can be missing before going on. The other functions are plain mappings or single
 * tests of an equipment slot or a file.
 */
#include "vis/base/VisSupport.h"

#include "base/FsFileSystem.h"

#include "gd/aspect/GdAspect.h"
#include "gd/aspect/GdAspectHeroFigure.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "log/LogCmdSender.h"
#include "rpg/RPGData.h"
#include "rpg/RPGInventoryBase.h"
#include "vis/base/VisManager.h"

namespace {

constexpr uint16_t kOffHandSlot = CRPGEquipment::kSlotSecondHand;

}  // namespace

void SetWeaponAnimationCode(uint8_t& state, uint8_t code) { state = code == 9 ? 5 : code; }

uint32_t AttachmentCodeFromChar(char c) {
  switch (c) {
    case '-':
      return 12;
    case '.':
      return 13;
    case '/':
      return 14;
    case '0':
      return 15;
    case '1':
      return 16;
    default:
      return 9;
  }
}

bool HasShieldInOffHand(const CRPGInventoryBase& equipment) { return equipment.GetSlot(kOffHandSlot).IsShield(); }

bool HasRangedInOffHand(const CRPGInventoryBase& equipment) { return equipment.GetSlot(kOffHandSlot).IsRanged(); }

uint16_t GetFigureHead(const CGdFigure& figure) {
  const CGdPlayerBase* player = figure.GetOwner() ? GdGetPlayerById(figure.GetOwner()) : nullptr;
  const auto* rpg = player ? dynamic_cast<const CRPGData*>(player->GetRPGData()) : nullptr;
  if (!rpg) return 0;
  // The avatar is answered before the hero aspect is looked up, so an avatar figure needs no such
  // aspect.
  if (figure.GetUnitKind() == CGdFigure::kUnitKindAvatar) return rpg->GetAvatar().GetHead();
  const auto* aspect = static_cast<const CGdAspectHeroFigure*>(figure.GetAspect(kGdAspectTypeHeroFigure));
  // A hero who left the party has no record: no head rather than a failed
  // lookup.
  const CRPGHero* hero = aspect ? rpg->FindHero(aspect->GetHeroPosition()) : nullptr;
  return hero ? hero->GetHead() : 0;
}

CMtlDiffuseSpecularMaskedColorRuntimeData* VisEntityTeamColor(const CVisManager* manager, const CGdEntity& entity) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!manager || !registry) return nullptr;
  const CGdTeamManager& teams = *registry->GetTeamManager();
  const CLogCmdSender* sender = manager->GetCmdSender();
  const CGdEntity* local = sender ? sender->GetLocalPlayer() : nullptr;
  // Without a local player the look-up goes on, with relations taken as seen from team 0.
  const uint8_t localTeam = local ? local->GetTeam() : 0;
  if (entity.GetOwner() != 0) {
    const CGdPlayerBase* owner = GdGetPlayerById(entity.GetOwner());
    if (!owner) return nullptr;
    return manager->GetTeamColorData(owner->GetColor(), teams.GetRelation(localTeam, owner->GetTeam()), true);
  }
  // The record is reached through its name: the team number gives the name, the name gives the
  // record, and its kind serves as colour index.
  const SGdTeam team = teams.GetTeamByName(teams.GetTeamName(entity.GetTeam()));
  return manager->GetTeamColorData(team.kind, teams.GetRelation(localTeam, entity.GetTeam()), true);
}

// HasInstance is tested first, so the switch reads as off while there is no file system to ask.
bool VisDebugSwitchOn() { return CFsFileSystem::HasInstance() && CFsFileSystem::Instance()->FileExists("./dbg.dat"); }
