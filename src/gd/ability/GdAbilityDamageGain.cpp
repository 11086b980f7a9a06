/*
 * Scales the damage list of an outgoing hit in place when the victim fits the class named by the
 * Kind of the ability's parameter entry. OnDamageDealt fetches that entry by ability type and asks
 * Matches, which tests a building, an ability, flight, the owning player or the race. Without a
 * victim, an entry or a match the list stays as it was.
 */
#include "gd/ability/GdAbilityDamageGain.h"

#include <iterator>

#include "gd/core/GdServices.h"
#include "gd/entity/GdDamageList.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "res/ResMain.h"

namespace {
constexpr uint8_t kAnimalRaceFlag = 0x08;
constexpr uint32_t kBeastFraction = 6;

// The race each gain type from DEMON on names, 0 for the types matched otherwise.
constexpr uint8_t kRaceOfType[20] = {0, 0, 0, 0, 34, 0, 0, 35, 1, 3, 2, 5, 6, 7, 4, 0, 8, 28, 48, 50};

// Decided by the player who owns the figure, not by the figure's race; a missing registry or an
// owner that is no player gives false.
bool IsBeast(const CGdFigure& figure) {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  const auto* player = registry ? dynamic_cast<const CGdPlayerBase*>(registry->GetEntity(figure.GetOwner())) : nullptr;
  // Computer clans never count.
  return player && player->GetCategory() == kGdCategoryPlayer && !player->IsComputerPlayer() &&
         player->GetFraction() == kBeastFraction;
}

bool IsAnimal(const CGdFigure& figure) {
  const CResMain& data = *CResMain::Instance();
  // RaceExists is asked first so that RaceGet runs only for a race the data hold.
  return data.RaceExists(figure.GetRace()) && (data.RaceGet(figure.GetRace()).GetFlags() & kAnimalRaceFlag) != 0;
}
}  // namespace

bool CGdAbilityDamageGain::Matches(uint8_t gainType, const CGdEntityPositioned& victim) {
  const auto* figure = dynamic_cast<const CGdFigure*>(&victim);
  switch (gainType) {
    case 0:
      return victim.GetCategory() == kGdCategoryBuilding;
    case 1:
      return victim.HasAbility(92);
    case 2:
      return figure && figure->IsFlying();
    case 3:
      return victim.HasAbility(54);
    case 5:
      return figure && IsBeast(*figure);
    case 6:
      return figure && IsAnimal(*figure);
    case 15:
      return victim.HasAbility(101);
    default:
      // The size test must precede the indexing. Zero rows are refused, so a figure of race 0
      // cannot match through them; type 4, for example, matches race 34.
      return gainType < std::size(kRaceOfType) && kRaceOfType[gainType] != 0 && figure &&
             figure->GetRace() == kRaceOfType[gainType];
  }
}

void CGdAbilityDamageGain::OnDamageDealt(CGdEntityPositioned* victim, uint32_t /*attackKind*/,
                                         SGdDamageList& damage) {
  SResAbilityParameter p;
  if (!victim || !CResMain::Instance()->DamagegainParameterGet(GetType(), p) || !Matches(p.Kind, *victim)) return;
  const float multiplier = p.GetFloatA();
  // The value is a plain factor: 1.5 turns 40 into 60.
  for (SGdDamage& d : damage.damage) d.amount = multiplier * d.amount;
}
